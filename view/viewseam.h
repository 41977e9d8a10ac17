// What the view window and the log objects ask of the editing view (caret, typed input, the
// command executor, painting) before it is built. Each function has the name its own module
// gives it and answers "not handled" (0) until that module replaces it.
#pragma once
#include <cstdint>

#include "edit/caretmove.h"  // caret_scrollbar, caret_hscroll
#include "edit/keydown.h"    // vcmd_keydown
#include "edit/vcmdexec.h"   // vcmd_exec
#include "edit/viewop.h"     // vcmd_viewop
#include "view/redraw.h"
#include "view/viewapply.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// view_lock_redraw is the view's redraw lock (view/redraw.h), view_reload the settings
// application's (view/viewapply.h).
// Inserts the bytes at the view's caret as a paste made in the selection mode (the id that
// travels with clipboard data), as one undoable change; 1 when inserted. Until the view
// commands exist the bytes go in at the cursor of the view's text, which the caret follows,
// and the mode is not looked at; 0 for a null view, a view without a text, or a text that
// may not be edited.
int view_insert_data(HVIEW v, const char* bytes, int64_t n, uint32_t mode, uint32_t flags);

// ---- The editing view, as the window procedure routes to it ----
// Brings the frame's status line up to date before a key or command runs.
void vcmd_update_status(HVIEW v);
// A command by packed id (WM_DOCOMMAND) that takes a value, before vcmd_exec; 1 when taken.
int vcmd_exec_value(HVIEW v, uint32_t id, int64_t value);

// View operations and events the window procedure names.
enum : uint32_t {
    VIEWOP_RUN_COMMAND = 5651084,
    VIEWOP_INSERT_TYPED = 15791240,
    VEV_VIEW_READY = 15318928,
    VEV_BULK_BEGIN = 385172,  // with value 1: a bulk change of the view's text began
    VEV_CARET_MOVED = 893379,
};
