// The thing at the caret as a search text: the selection when it lies in one line, else the
// word around the cursor, a phrase of the search history around it, or the name before a
// call's arguments. The view keeps the range it came from (searchrange), empty when none.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Caller ids of vcmd_search_from_caret that choose what is written besides the text.
enum : uint32_t {
    CSEARCH_CALL = 1552402122,        // the name before "(...)"; the cursor stays; range fields
    CSEARCH_IMMEDIATE = 43122281,     // range fields; whole words by the text's kind
    CSEARCH_HOVER = 822236098,        // the word at the cursor the caller set; text only
    CSEARCH_TEXT_ONLY = 1097828,      // text only
    CSEARCH_REFER = 30474342,         // whole words, flags 0x20100
    CSEARCH_OVERVIEW = 128687152,     // no word match, flags 256
    CSEARCH_LIST = 1154279344,        // whole words, flags 0x20000
};

// Fields of the conditions record written here besides the search text.
enum : uint32_t {
    SCF_RANGE_START = 32265772,
    SCF_RANGE_END = 32246284,
};

// Writes the search text (and what id asks for) into the record: 1 when a text was taken, 0
// when there was nothing but blanks to take; the record is then untouched.
int vcmd_search_from_caret(HTEXT cond, HVIEW v, uint32_t id);
// 1 when a search-history entry covers the character at p (a pointer into the view's text)
// within its line; that occurrence becomes the view's search range.
int vcmd_search_history_match(HVIEW v, const char* p);
// Starts completion of the word at the caret: 1 when smart input took it.
int vcmd_complete_word(HVIEW v, uint32_t flags);
// 1 when the character at p, or the one before it, is an ASCII word character.
int vcmd_at_word_class(HTEXT t, const char* p);
// The view's search range; 0 when it is empty.
int vcmd_search_range(HVIEW v, int64_t* start, int64_t* end);
void vcmd_search_range_forget(HVIEW v);
