// The built-in input method.
#pragma once
#include <cstdint>

#include "host/thr.h"
#include "text/linetab.h"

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
// command keeps it, and decides whether smart input's popup stays; 29078825 toggles the
// built-in input method.
void ime_on_command(HVIEW v, uint32_t command);

// ---- Word segments of the analysis (read by word edges and the word at the cursor) ----

struct LINEREC;
// WORDSEG: text/linetab.h, whose analysis blocks hold them.

// The line record of paragraph para (from 1), analysed on demand, or null when the text's
// analysis option is off or para is beyond the last paragraph. Its segs, nsegs and pool stay
// valid until the next edit of that paragraph.
LINEREC* ime_para_analysis(HTEXT t, int64_t para);
// Analyses one paragraph (the text locked by the caller) into rec's analysis block.
void ime_analyse_para(HTEXT t, LINEREC* rec, int64_t para);
// The first segment that covers the logical position (a segment's end belongs to the next)
// and, through rec, its line record; null when none.
WORDSEG* ime_segment_at(HTEXT t, int64_t pos, LINEREC** rec);
// The segment at the position when it is of the composition (kind 4), else null.
WORDSEG* ime_composed_at(HTEXT t, int64_t pos);
// The first composition segment (kind 4) of the paragraph, or null.
WORDSEG* ime_first_composed(HTEXT t, LINEREC* rec);
// Moves the view's caret to the first composition segment of its text; 1 when found.
int ime_goto_composed(HVIEW v);
// The line record of the caret's paragraph, neither extending the table nor analysing it.
LINEREC* ime_caret_para(HVIEW v);
// Analyses the caret's paragraph when needed and learns its words (timer 157).
void ime_learn_caret_para(HVIEW v);
// 1 when the text's first view composes and its composition range lies inside the paragraph.
int ime_para_in_composition(HTEXT t, LINEREC* rec);

// Segment kinds.
enum : uint8_t {
    WS_PLAIN = 0,    // no reading
    WS_ASCII = 1,    // a run of ASCII word characters
    WS_KANJI = 2,    // a dictionary word beginning with a kanji, or a kanji numeral run
    WS_KATA = 3,     // a katakana run
    WS_COMPOSE = 4,  // a segment of the composition range
    WS_KANA = 6,     // a kana word
    WS_COPY = 7,     // a view's segment copy during composition
};
// Segment flags.
enum : uint16_t {
    WSF_PREFIX = 0x0003,   // length of a prefix inside the segment
    WSF_NOUN = 0x0004,
    WSF_STARRED = 0x0008,  // an ASCII word between asterisks
    WSF_OKURI = 0x0010,
    WSF_NOMATCH = 0x0040,
    WSF_WRITTEN = 0x0080,  // the pool string is the text in written form
    WSF_PARTICLE = 0x0100,
    WSF_ADDED = 0x0200,
};
