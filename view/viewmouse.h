// The mouse in a "DIZARO" window: a left press places the caret (Shift extends the selection,
// Alt starts a box), a drag selects, the release and double click become view events, a move
// without a button reports the pointer, the right button asks for the context menu, the wheels
// scroll and dropped files go to the view's drop operations.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The context-menu request a right-button release posts to the view (WM_ASYNCNOTIFY).
enum : uint32_t { VIEW_CMENU = 5652381 };
// Drag states of the mouse and host flag word (VHF_DRAG, edit/viewop.h).
enum : uint32_t {
    VHF_DRAG_TEXT = 0x10,  // the left button went down over the text
};

// A point of the view events: x in the low 16 bits, y in the next 16, each signed and clamped.
int64_t view_event_point(int32_t x, int32_t y);

// The view's handling of WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_MOUSEMOVE, WM_LBUTTONUP,
// WM_RBUTTONUP, WM_VWHEEL, WM_HWHEEL and WM_DROPPATHS (lParam of the buttons and moves:
// x | y << 32 in client coordinates); 0 for other messages.
int64_t view_mouse(HVIEW v, uint32_t msg, uint64_t wparam, int64_t lparam);
