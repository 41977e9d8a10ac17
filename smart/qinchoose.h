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
