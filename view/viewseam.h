// What the view window and the log objects ask of the editing view (caret, typed input, the
// command executor, painting) before it is built. Each function has the name its own module
// gives it and answers "not handled" (0) until that module replaces it.
#pragma once
#include <cstdint>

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
// A key-down (WM_KEYDOWN, WM_SYSKEYDOWN) through the view's key map and its commands; 1 when
// taken.
int vcmd_keydown(HVIEW v, uint32_t msg, uint64_t wparam, int64_t lparam);
// Brings the frame's status line up to date before a key or command runs.
void vcmd_update_status(HVIEW v);
// A command by packed id (WM_DOCOMMAND): first the commands that take a value, then the rest;
// 1 when taken.
int vcmd_exec_value(HVIEW v, uint32_t id, int64_t value);
int vcmd_exec(HVIEW v, uint32_t id, int64_t value);
// A view operation or view event (WM_VIEWOP): its result, 0 when not handled.
int64_t vcmd_viewop(HVIEW v, uint32_t op, int64_t value);
// A view event with bytes (typed input: 1 to 3 internal-code bytes); 1 when taken.
int vcmd_send_event(HVIEW v, uint32_t op, const char* bytes, int n);
// The scroll bars: the one across the lines, and the other.
int caret_scrollbar(HVIEW v, uint64_t wparam, int64_t lparam, int flags);
int caret_hscroll(HVIEW v, uint64_t wparam, int64_t lparam);

// View operations and events the window procedure names.
enum : uint32_t {
    VIEWOP_RUN_COMMAND = 5651084,
    VIEWOP_INSERT_TYPED = 15791240,
    VEV_VIEW_READY = 15318928,
    VEV_BULK_BEGIN = 385172,  // with value 1: a bulk change of the view's text began
    VEV_CARET_MOVED = 893379,
};
