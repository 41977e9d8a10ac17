// Merging and sorting of candidate lists: duplicates of one candidate text become one line with
// their hits summed, then the list is ordered by the mode.
#pragma once
#include <cstdint>
#include <string>

#include "smart/qinline.h"  // the tag words the merge reads

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : int {
    QIN_SORT_IME = 0,    // length ascending, then fit descending, then hit ascending
    QIN_SORT_WORDS = 1,  // hit descending, fit ascending, then t: and the equal-hit runs
    QIN_SORT_NONE = 3,   // merge only
};

// Merges and sorts the list's lines by the mode; the cursor ends at the start.
void qin_sort_candidates(HTEXT list, int mode);

