// Files dropped from other applications onto a view window. A window takes drops only once window
// option 210508 has registered its view; a drop sends WM_DROPPATHS with a work text of the paths
// (each followed by CR LF, in the internal code) as wParam, and frees the text afterwards.
#pragma once

struct tagWND;
typedef tagWND* HWND;

// Registers the window's view for file drops and marks the window a drop target; 1, or 0 for a
// window without a native view.
int mac_drop_register(HWND w);
