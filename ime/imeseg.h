// Conversion segment operations: converting a composition's kind-4 segments in place, the
// candidate window of one segment, edits of a paragraph's segment array, and the plain line a
// segment writes to the conversion history.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct LINEREC;
struct WORDSEG;

// Modes of ime_convert_segments (and ime_convert): the command identifiers.
enum : uint32_t {
    IMECONV_FIRST = 0,        // first candidates
    IMECONV_HIRA = 385561,    // the reading as hiragana
    IMECONV_KANA = 515017,    // as half-width katakana
    IMECONV_KATA = 515233,    // as katakana
    IMECONV_TYPED = 2260513,  // the whole composition back to the keys as typed
};

// Runtime bit of the input-method flags: conversions keep segment copies for the history.
constexpr uint32_t IMEF_HISTORY = 1u << 19;

// The candidate window: open while its menu loop runs, with the document view it serves.
extern int ime_candwin_open;
extern HVIEW ime_candwin_view;

// Converts every kind-4 segment of the paragraph that has a reading; 1 when the paragraph had
// a kind-4 segment, else 0. t is the view's text.
int ime_convert_segments(HVIEW v, LINEREC* rec, uint32_t mode, HTEXT t);
// Shows the candidate list as the candidate window at the caret and runs its loop: the chosen
// result, or 0 when the window has no list view.
int64_t ime_open_candwin(HTEXT list, HVIEW v);
// While the view's candidate window is open its keys go to the window's list: 1 when sent.
int ime_candwin_key(HVIEW v, uint32_t msg, uint64_t key);
// Field 2 of the list's current line: a candidate's written form.
std::string ime_list_word(HTEXT list);
// Removes the segment's reading and its record; 1, or 0 when it is not in the array.
int ime_seg_remove(HTEXT t, LINEREC* rec, WORDSEG* seg);
// A segment of length 0 is removed; else its reading becomes its current text. 1 when done.
int ime_seg_restore(HTEXT t, LINEREC* rec, WORDSEG* seg);
// Inserts a copy of add in front of seg; the inserted record, or null when seg is not in the
// array or memory is short. The array is reallocated: earlier segment pointers go stale.
WORDSEG* ime_seg_insert(HTEXT t, LINEREC* rec, WORDSEG* seg, const WORDSEG* add);
// The number of TABs at the start of the text's current line.
int ime_tab_indent(HTEXT t);
// Appends the segment's line (word, TAB, half-width reading, and TAB and its attribute
// number when not 0) at out's cursor, no line break. Mode bit 0: the verbose form of the dump
// (the trailing bytes, flags, kind and part-of-speech words); bit 1: with the dictionary-form
// endings.
void ime_segment_line(HTEXT out, HTEXT t, LINEREC* rec, const WORDSEG* seg, int mode);
// The dictionary-form ending, half-width, of a word of the class and conjugation row (one-kana
// stems of classes 6 and 7 end in ﾙ alone); empty for none.
std::string ime_dic_ending(uint32_t cls, uint32_t row, int onekana);
// The dump of an analysed paragraph: the paragraph with its line break, then in segment order a
// line for each stretch between segments and each segment's verbose line; a new document text,
// or null when the record has no analysis.
HTEXT ime_dump_text(HTEXT t, LINEREC* rec);
// Frame command 84053419: the caret paragraph analysed afresh, shown in a modal viewer with its
// segments' verbose lines and the stretches between them; nothing when it has no record.
void ime_dump_para(HVIEW v);
