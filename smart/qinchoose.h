// Acting on the candidate at the popup list's cursor: second-level lists in a nested popup.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct LINEREC;
struct WORDSEG;

// Acts on the list view's current line by its kind and the command (626621 deeper, 720770
// OPEN, 22558368/812101267/22558375 the occurrence context): the conversions of a Japanese
// word, the occurrences of a document word. 1 when an occurrence counter changed, else 0.
int qin_choose(HVIEW listview, uint32_t cmd);
// From p: the end of a call that starts there (the byte after the ")" closing the first
// "("), else the line end, a TAB, a ";" or a ")" that closes nothing.
const char* qin_call_end(const char* p, const char* end);
// One line per match of the pattern (searched as a word): TAB, the text from the match to
// the end of its call.
void qin_add_matches(HTEXT list, HTEXT text, const char* pattern);
// TAB and the piece of the paragraph around the segment: from the segment `before` segments
// earlier to the start of the one `after` segments later, or the line end.
void qin_add_segment_range(HTEXT list, HTEXT text, LINEREC* para, const WORDSEG* seg);

// Describes or jumps to a symbol candidate (the list's current line, of the kind): 1 after
// showing a description, 626621 after a jump or after filling the view's result record, 0 for
// other kinds. view is the list view when its result record is set, else null.
int qin_describe(HTEXT list, uint32_t kind, uint32_t cmd, HVIEW view);
// Appends the remarks of a comment part [p, end) (flag 0x1 one line per piece, 0x2 no "q:rem"
// prefixes and nothing left when no piece was written); the bytes appended.
int64_t qin_put_remarks(HTEXT text, const char* p, const char* end, uint32_t flags);
// Opens the file in an editor frame and jumps to value: flag 0x100 a line number, else a byte
// address; 0x2 through a new launch; 0x1 through the work pane that shows the file. 1 when a
// frame or pane was told to jump.
int qin_open_at(const char* file, int64_t value, uint32_t flags);
// Jumps to the place of the current line of the popup's list in slot (0 the current popup,
// 1 the outer one), opening the file with open.
int qin_jump_to_candidate(const char* file, int slot, int open);
// Appends the link to the candidate's file (the list's current line), the address taken from a
// comment part beginning "\t//adr:".
void qin_put_source_link(HTEXT text, HTEXT list, const char* comment, int markdown);
