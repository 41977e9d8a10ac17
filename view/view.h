// The "DIZARO" view: the record of a window that shows a text, as the layers below the view
// (texts, the window system) reach it. The window itself is view/viewwnd.h, the notices
// view/viewnotify.h, the settings view/viewapply.h, the key maps view/keymap.h.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Tells every view of the text about an edit at physical position phys: phase 0 after an
// insertion of len bytes, 1 before a deletion of len bytes, 3 after it; phase 0 with length 0
// re-splits the display line at phys. Each view lays out the touched text lines again.
void view_text_changed(HTEXT t, int64_t phys, int64_t len, int phase);
// Discards the view's layout and starts a new display-line table (view/displine.h).
void view_layout_reset(HVIEW v);
// The next view of the same text (null after the last), and the text a view shows.
HVIEW view_nextview(HVIEW v);
HTEXT view_gettext(HVIEW v);
// Sends a message to the window that shows the view; the window procedure's answer goes
// through result (optional). 1 when the view has a window, else 0 and nothing is sent.
int view_sendmessage(HVIEW v, uint32_t msg, uint64_t wparam, intptr_t lparam, intptr_t* result);
// Milliseconds of a running clock, never 0 (0 means "consumed" to those who keep ticks).
uint32_t view_tick();

// ---- What the window-system emulation uses of views ----
struct tagWND;
typedef tagWND* HWND;

// Registers the window class "DIZARO" with the view window procedure and 16 window extra
// bytes, once per process.
void view_register_class();
// The view record of a "DIZARO" window, or null; the text its view shows, or null.
HVIEW view_of_window(HWND w);
HTEXT view_text_of_window(HWND w);
// Marks display lines first..last for repainting (view/viewnotify.h).
void view_invalidate_lines(HVIEW v, int64_t first, int64_t last);

// ---- What the keyboard input of the host asks of views ----
// view_get_info (674730704: the pending key prefix) is edit/viewinfo.h's.
#include "edit/viewinfo.h"
void view_clear_selection(HVIEW v, int flags);
// Inserts the bytes at the view's caret as a paste made in the selection mode (the id that
// travels with clipboard data; 0 or an id that is no selection mode pastes characters), as one
// undoable change; 1 when inserted. 0 for a null view, a view without a text, or a text that
// may not be edited.
int view_insert_data(HVIEW v, const char* bytes, int64_t n, uint32_t mode, uint32_t flags);
