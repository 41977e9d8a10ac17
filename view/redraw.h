// The redraw lock of a view and its one full redraw. Work that changes a view in several steps
// brackets itself with view_lock_redraw, so that the view redraws once, when the outermost bracket
// ends. The lock is a plain counter of the UI thread; every begin is matched by an end.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Flags of view_lock_redraw.
enum : int {
    VLR_END = 0,
    VLR_BEGIN = 1,
    VLR_NOREDRAW = 2,   // end: no redraw even when it was the last lock
    VLR_IDLE = 4,       // begin: a lock until the view's next tick, taken once while it is pending
    VLR_KEEPCARET = 8,  // begin (outermost only): the caret keeps its text offset and window row
};

// Begins (flag 1) or ends a lock; null does nothing. Ending a lock that is not held does nothing.
void view_lock_redraw(HVIEW v, int flags);
// The view's timer tick: ends a pending lock until idle.
void view_lock_idle_tick(HVIEW v);
// The full redraw: a list is laid out completely first; a printing view paints into its printer
// context, any other is invalidated whole; a styled document also gets its deferred paint.
void view_redraw(HVIEW v);

// Timer of the deferred paint of a styled document.
enum : int32_t { VIEW_TIMER_DEFERPAINT = 137 };
