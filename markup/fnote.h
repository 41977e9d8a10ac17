// Footnotes: numbered marks in the body and, for each, a note line with the same number in
// the section's note area (the run of note lines that ends the section: directly before
// the heading that ends it, or at the end of the text). Marks and notes are plain text
// written after the two patterns of the text type; nothing else records them.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Footnote settings of a document view, from its text type.
struct FNOTESET {
    uint8_t mode : 2;      // 0 off, 1 a note area per section, 2 one at the end of the text
    uint8_t markdown : 1;  // the commands go to the Markdown handler
    uint8_t level;         // heading level that starts a section in mode 1; 0 every heading
    uint32_t marklen;
    char mark[32];
    uint32_t notelen;
    char note[32];
};

// Commands the executor hands over.
enum : uint32_t {
    FNCMD_INSERT = 10751045,
    FNCMD_JUMP = 386805940,
    FNCMD_NEXT = 386972228,
    FNCMD_MENU = 387037644,
    FNCMD_PREV = 387081706,
    FNCMD_RENUMBER = 387170401,
};

// Rebuilds the view's settings from its text's type (none for texts without footnotes);
// frees them with a null text.
void fnote_settings_apply(HVIEW v);
void fnote_settings_free(HVIEW v);
// Gives the view these settings (a view without a text type, or a test).
void fnote_settings_set(HVIEW v, const FNOTESET& fs);
FNOTESET* fnote_settings(HVIEW v);

// The number of the mark or note starting at p under the pattern and its length; 0 when it
// does not match, when the line ends first, or when the number is 0.
int fnote_match(const char* p, const char* pattern, int64_t* len);
// Writes the pattern with the number at the text's cursor and moves past it.
void fnote_put_number(HTEXT t, const char* pattern, int number);
// The pattern with the number, as bytes.
int fnote_format(char* out, int size, const char* pattern, int number);

void fnote_section_start(HVIEW v);
int fnote_goto_notes(HVIEW v);
int fnote_insert(HVIEW v);
int fnote_command(HVIEW v, uint32_t id);
void fnote_message(int code);

// The executor's entry: 1 when the id is a footnote command and was run (or handed to the
// Markdown handler, which took it), else 0.
int fnote_exec(HVIEW v, uint32_t id);
