// What the window layer keeps of the windows that the host reads and clears as well.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

// Work texts created at start-up: the status tool window's text, and the trace text bound
// to "qkcfg://idREPORT.txt". Null before the start-up has made them.
extern HTEXT win_status_text;
extern HTEXT win_trace_text;
// The open popup window and popup-menu window; null when none.
extern HWND win_popup;
extern HWND win_popup_menu;
// The window whose list line is highlighted under the mouse; cleared at its teardown.
extern HWND win_hover_window;
// The mouse capture. The platform sends the drags and the release of a press to the window that
// took the press, so that window holds the capture from the press to its release (or teardown);
// the host records it here.
extern HWND win_capture_window;
