// What the host's non-client parts, mouse and input-method bridge call in the editing view that
// is not built yet. Each function has the name the editing view gives it and does the least that
// is true, on the text cursor and the window's caret. When the editing view defines one of them,
// its seam here goes.
#pragma once
#include <cstdint>

#include "edit/caretrect.h"  // caret_place and caret_char_rect
#include "edit/caretmove.h"  // vcmd_notify_control
#include "edit/typed.h"  // sel_delete
#include "host/wnd.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- split bars and the drop-down strip ----
// The end of a split-bar drag is the edge drag's (edit/yxpane.h).
// The ruler of a text column is the view's (view/ruler.h).

