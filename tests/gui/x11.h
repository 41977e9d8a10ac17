// Xlib stays in its own file: its macros and its Window type clash with the platform layer's names.
#pragma once

// Sends WM_DELETE_WINDOW, what a window manager's close button sends. False without a display.
bool sendDeleteWindow(unsigned long xid);
