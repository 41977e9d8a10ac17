// The behaviour of every editor frame window: a hook at the front of the frame window's chain
// that closes and destroys the frame, runs its timers, answers value queries, runs string
// commands, routes commands to the command handlers and the view, reacts to its children's
// notices, runs the chain that closes or saves every frame one after another, and turns
// dragged pane dividers into stored pane sizes. UI thread only.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct EDITFRAME;

// Messages of the frame window.
enum : uint32_t {
    WM_SASHMOVEV = 4983,  // wParam the pointer's vertical screen position, lParam the divider window
    WM_SASHMOVEH = 4984,  // the same across x
    WM_MENUSTATE = 4985,  // wParam the menu view, lParam the menu text
};

// WM_CLOSE's lParam: how the frame closes.
enum : int64_t {
    FCM_ASK = 0,             // ask to save, then close
    FCM_SILENT = 6988,       // close without questions
    FCM_NO_SESSION = 264728, // ask, the session file is not written over
    FCM_ONLY_ASK = 680844,   // only the save questions, the frame stays: 2 agreed, 1 cancelled
};

// Events of the close and save chain (WM_ASYNCNOTIFY wParam).
enum : uint32_t {
    FCHAIN_CLOSE = 155568,          // close every frame, asking to save
    FCHAIN_CLOSE_NOSESSION = 343087536,
    FCHAIN_SAVE_CLOSE = 1150692528, // save every frame's modified texts, then close them
    FCHAIN_SAVE = 1151569920,       // save every frame's modified texts, close none
};

// The hook procedure; its data is the frame's EDITFRAME. 0 passes the message on; the record is
// freed by the frame window's WM_DESTROY.
int64_t frame_wndproc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);

// A divider drag's share in percent (64-bit, truncated toward zero, kept in 0 to 100): the pointer
// position between the divider's range ends, counted from the far end for a pane on the sides
// 30662372 and 147086185, from the near end for 26476 and 566588, and 0 for any other side
// (side 26476 is also the side of the panes without one). 0 for an empty range.
int32_t frame_drag_percent(uint32_t side, int64_t pos, int64_t first, int64_t last);
