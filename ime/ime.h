// The built-in input method.
#pragma once
#include <cstdint>

#include "host/thr.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Guards the input method's shared state; made by ime_module_init at start-up.
extern THRMUTEX ime_mutex;

// Releases the analysis state kept for the text and stops work on it.
void ime_text_detach(HTEXT t);
// Creates the input method's recursive mutex (once).
void ime_module_init();
// Called before a view command or key: ends the view's in-text composition unless the
// command keeps it; 29078825 toggles the built-in input method. No composition exists yet.
void ime_on_command(HVIEW v, uint32_t command);

// ---- Word segments of the analysis (read by word edges and the word at the cursor) ----

struct LINEREC;

#pragma pack(push, 1)
struct WORDSEG {
    uint16_t offset;  // of the word in its paragraph
    uint16_t flags;
    uint8_t kind;
    uint8_t wordlen;  // the word proper; a segment with 0 < wordlen < len has two parts
    uint8_t len;      // byte length
    uint8_t attr;     // packed attribute of the dictionary entry
    uint8_t lattice;
    uint8_t dicflags;
    uint16_t reading;    // offset of its string in the pool, 0: none
    uint16_t firstchar;  // lead byte * 256 + trail byte
};
#pragma pack(pop)
static_assert(sizeof(WORDSEG) == 14, "a word segment is 14 bytes");

// The line record of paragraph para (from 1) with its analysis block, or null. No
// analyser runs yet: only an analysis already stored in the text's line table is given.
LINEREC* ime_para_analysis(HTEXT t, int64_t para);
// The segment of the paragraph that covers the logical position and, through rec, its
// line record; null when none.
WORDSEG* ime_segment_at(HTEXT t, int64_t pos, LINEREC** rec);
