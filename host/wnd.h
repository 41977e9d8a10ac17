// Window records and classes of the window-system emulation. Least part until window
// records are built: no window exists yet.
#pragma once

struct tagWND;
typedef tagWND* HWND;

// The first live ordinary top-level window; null while there is none.
HWND GetActiveWindow();
