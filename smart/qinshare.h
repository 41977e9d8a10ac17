// Small functions that completion shares with its collector, the source analysis and the input
// method, and the word-part dialog.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct WORDSEG;

// The view command 568789245: a one-line dialog "スマート入力" in which completion offers the
// words of the document for a part of a word; chosen candidates go to the view. 0 when the
// dialog already runs, else 1 after it ends.
int qin_cmd_wordpart(HVIEW v);
// For the word segment of the paragraph starting at line: the byte distance from the word to
// the closing mark of the quote that opens just before it (before limit), 0 when none.
int64_t qin_quote_span(const char* line, const char* limit, const WORDSEG* seg);
// The first byte at or after p that is no blank, TAB or full-width space.
const char* qin_skip_blanks(const char* p);
// The priority of a symbol kind at a level (low four bits; bit 0x10 the whole-text order).
int qin_kind_priority(uint32_t kind, uint32_t level);
// 1 when the text is a program source of the C family, JavaScript, PHP, Java or C#.
int text_is_source_kind(HTEXT t);
// A work text of one-byte records for the input method's byte arrays.
HTEXT qin_new_worktext();
// Raises every position of the table greater than pos by delta.
void ime_shift_offsets(int64_t* table, int64_t count, int64_t pos, int64_t delta);
