// Key-down handling of a view: what a key press means before the view's key map sees it. A few
// keys act by themselves in dialog items, property lists, form fields and lists; Escape ends a
// filter; a bare arrow collapses a selection made by Shift; arrows turn a quarter in vertical
// writing; every other key goes through the view's key map and fires its command.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

enum : uint32_t {
    CTLID_BYTE = 23582,      // a dialog item holding a number 0 to 255
    CTLID_ALPHA = 848953,
    COLKIND_DROPDOWN = 37909488,
};

// Key codes the handling names.
enum : int {
    KD_ENTER = 13,
    KD_ESCAPE = 27,
    KD_SPACE = 32,
    KD_LEFT = 149,
    KD_UP = 150,
    KD_RIGHT = 151,
    KD_DOWN = 152,
};

// WM_KEYDOWN (256) or WM_SYSKEYDOWN (260) with the virtual key code: 1 when the key was consumed,
// 0 when the window procedure keeps its default handling. lparam is not read.
int vcmd_keydown(HVIEW v, uint32_t msg, uint64_t key, int64_t lparam = 0);
// The cursor to the drop-down column's field of the current line; 1 when the view has one.
int vcmd_col_choice(HVIEW v);
// Posts the drop-down list of the first column flagged for one; 1 when posted.
int vcmd_col_dropdown(HVIEW v);
