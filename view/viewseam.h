// What the log objects ask of views, until the view window and its commands are built.
#pragma once
#include <cstdint>

#include "view/redraw.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// view_lock_redraw is the view's redraw lock (view/redraw.h).
// Inserts the bytes at the view's caret as a paste made in the selection mode (the id that
// travels with clipboard data), as one undoable change; 1 when inserted. Until the view
// commands exist the bytes go in at the cursor of the view's text, which the caret follows,
// and the mode is not looked at; 0 for a null view, a view without a text, or a text that
// may not be edited.
int view_insert_data(HVIEW v, const char* bytes, int64_t n, uint32_t mode, uint32_t flags);
// Re-applies the view's settings and layout, keeping caret and top line. Until the view
// window applies settings, the call is only counted; null is ignored.
void view_reload(HVIEW v);
// Tests: the view_reload calls for the view since the last view_reload_clear.
int view_reload_count(HVIEW v);
void view_reload_clear();
