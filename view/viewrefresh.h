// Laying a view out again without losing the reader's place: its folds and the caret's window
// row survive the new layout. A caller that changes the view in between saves first (flag 1)
// and applies afterwards (flag 2); both flags at once do the whole round trip. UI thread only.
#pragma once

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

enum : int {
    VRL_SAVE = 1,     // keep the folds (and with VRL_KEEPROW the caret row) for a later apply
    VRL_APPLY = 2,    // lay out again and restore what was kept
    VRL_KEEPROW = 4,  // the caret goes back to its window row
};

// 1 when something was kept or applied; 0 for a null view or an apply with nothing kept and
// no save in the same call.
int view_refresh_layout(HVIEW v, int flags);
