// Merging and sorting of candidate lists: duplicates of one candidate text become one line with
// their hits summed, then the list is ordered by the mode.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : int {
    QIN_SORT_IME = 0,    // length ascending, then fit descending, then hit ascending
    QIN_SORT_WORDS = 1,  // hit descending, fit ascending, then t: and the equal-hit runs
    QIN_SORT_NONE = 3,   // merge only
};

// Merges and sorts the list's lines by the mode; the cursor ends at the start.
void qin_sort_candidates(HTEXT list, int mode);

// In the list's current line, sets the number of the tagged word `name` (a packed identifier)
// to value, or inserts "name:value " at the line start when the word is missing and value is
// not 0. 1, or 0 when nothing was written.
int qin_set_tag_int(HTEXT list, uint32_t name, int64_t value);
// The number or the packed identifier of the tagged word `name` in a list line (the words
// before its first TAB); 0 when absent.
int64_t qin_tag_int(const char* line, uint32_t name);
uint32_t qin_tag_id(const char* line, uint32_t name);
// The candidate text of a list line: its second field up to its end.
std::string qin_candidate_of(const std::string& line);
