// The "DIZARO" view: the record of a window that shows a text.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Tells every view of the text about an edit: phase 0 after an insertion, 1 before a
// deletion, 3 after it; phase 0 with length 0 re-splits the display line at phys.
void view_text_changed(HTEXT t, int64_t phys, int64_t len, int phase);
// Discards the view's layout and starts a new display-line table.
void view_layout_reset(HVIEW v);
// The next view of the same text, and the text a view shows.
HVIEW view_nextview(HVIEW v);
HTEXT view_gettext(HVIEW v);
// Sends a message to the window that shows the view (the view record's first field);
// the window procedure's answer goes through result (optional). 1 when the view has a
// window, else 0 and nothing is sent.
int view_sendmessage(HVIEW v, uint32_t msg, uint64_t wparam, intptr_t lparam, intptr_t* result);

// ---- What the window-system emulation uses of views ----
struct tagWND;
typedef tagWND* HWND;

// Registers the window class "DIZARO" with the view window procedure and 16 window extra
// bytes, once per process. Until views exist its procedure only does what DefWindowProc
// does, and no view record is made.
void view_register_class();
// The view record of a "DIZARO" window, or null.
HVIEW view_of_window(HWND w);
// Marks display lines first..last for repainting.
void view_invalidate_lines(HVIEW v, int64_t first, int64_t last);


// ---- What the keyboard input of the host asks of views ----
// A property of the view by its packed id (674730704: non-zero for views whose keys are commands).
// Until views exist every property is 0.
intptr_t view_get_info(HVIEW v, uint32_t id);
