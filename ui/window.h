// The trace: diagnostics and internal inconsistencies, written from any thread.
#pragma once
#include <string>

void win_trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void win_trace_off(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void win_trace_show(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Everything traced so far in this process (until the trace text exists, the trace lives here).
std::string win_trace_contents();
void win_trace_clear();

// ---- What the window-system emulation uses of the window layer ----
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;
typedef struct tagMSG MSG;

// Work texts created at start-up: the status tool window's text, and the trace text bound
// to "qkcfg://idREPORT.txt". Null before the start-up has made them.
extern HTEXT win_status_text;
extern HTEXT win_trace_text;

// The pre-filter of every input message (popup menus, tips, keys, accelerators); it may
// change the record before the procedure is called. Nonzero in the low byte when it
// consumed the message. Until the window layer exists it consumes nothing.
int win_prefilter(MSG* msg);
// The open popup window and popup-menu window; null when none (none exist yet).
extern HWND win_popup;
extern HWND win_popup_menu;
// The window whose list line is highlighted under the mouse; cleared at its teardown.
extern HWND win_hover_window;
// The modifier keys held now: 1 Shift, 2 Control, 4 Option (Command is not included).
int win_shift_state();
// The outermost window that contains the window, climbing parents and stopping at owned
// windows; null for null. (Dialog panes are not told apart until dialogs exist.)
HWND win_get_frame(HWND w);
// 1 when the window's class is the frame class "Vu64ZO10", alone or followed by ":".
int win_is_frame_class(HWND w);
// The count of open frames; the start-up lowers it by one for the first frame.
extern int win_frame_count;
// Sizes a frame or pane to its stored placement and shows it. No placements are kept
// yet: the window is shown where it is.
int win_show_placed(HWND w, const void* placement);
// A new frame window of the frame class (top-level, style 0x24020000) with its timer 5 of
// 100 ms, or null. Until frames exist it is a plain window titled "vorevovo", centred on
// the main screen, and closing the last such window quits the application.
HWND win_open_first_frame();
// The hidden main timer window "YXMAINTIMER"; null until mtimer_start has made it.
extern HWND win_mtimer_window;
// The UI base size in twips: the user's value when set, else 110 (no user value is kept yet).
int win_ui_size();
