// What the log objects ask of views, until the view window and its commands are built.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Flag 1 begins a nested redraw freeze of the view (its redraw-lock counter goes up);
// flag 0 ends one, and the last end redraws the view once; flag 2 ends one without the
// redraw. Null is ignored.
void view_lock_redraw(HVIEW v, int flag);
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
