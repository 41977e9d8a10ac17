// The trace: diagnostics and internal inconsistencies, written from any thread.
#pragma once
#include <cstdint>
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

// ---- Message hooks of windows ----
// A hook sees a window's messages before its procedure; it answers 0 to let the message
// pass, anything else stops the chain with that answer.
typedef int64_t (*WINHOOKPROC)(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// Adds the hook at the front of the window's chain; 1, or 0 for a null window or procedure.
int win_hook_add(HWND w, WINHOOKPROC proc, void* data);
// Takes the first hook of the window with that procedure and data out of its chain; 1 when
// there was one. A hook taken out while the chain runs is not called any more.
int win_hook_remove(HWND w, WINHOOKPROC proc, void* data);
// Runs the window's chain, front first, and returns the first nonzero answer (0 when every
// hook let the message pass). After WM_DESTROY the window's chain is gone. The window
// layer's procedures call this; no procedure of the emulation does.
int64_t win_hooks_run(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam);
// The hook-chain messages of a window, for the window layer's procedures: message 4900
// (wParam the user data, lParam a macro function) adds the macro function at the front of
// the chain, called through the macro engine with the user data; 1. Other messages: 0.
enum : uint32_t { WM_ADDMACROHOOK = 4900 };
int64_t win_hooks_msg(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam);

// ---- Frames, tabs and tool windows of the window layer ----
// Until frames exist there is no frame window of any kind, no tab pane, no tool window and
// no frame command; these answer that.
// Creates the frame window for the kind (kind 0: the first frame). Null; a test may hand
// out its own windows through win_setframeforkind.
HWND win_frame_for_kind(uint32_t kind);
typedef HWND (*WINFRAMEPROC)(uint32_t kind);
// Sets the procedure win_frame_for_kind answers with (null: none); returns the old one.
WINFRAMEPROC win_setframeforkind(WINFRAMEPROC proc);
// Opens a tool window of the kind in a tab of the main frame or in a frame of its own. Null.
HWND frame_open_tool(uint32_t kind);
// For a main window of kind 309495726: the tool window or a new tool tab. Null: there is
// no main frame.
HWND frame_tool_tab(uint32_t kind);
// Adds a new tab pane to the frame's tab pane (child 30001), activates it and returns it.
// Null: tab panes are not built.
HWND tab_new(HWND frame);
// Runs a frame command (899069 re-lays out the panes). No frame commands exist: 0.
int64_t frame_cmd(HWND w, uint32_t cmd, intptr_t arg);
// Places, shows and focuses the frame; flag 1 places it without showing it, flag 2 keeps
// its position. No placement is kept, so the window stays where it is; 1 for a window.
int frame_show(HWND w, int flags);

// ---- Texts the window layer looks at ----
// The line end guessed from the first 8,192 bytes: 163734 (CR LF), 438 (LF) or 126 (CR);
// without a line end there, the text's own setting in those terms.
uint32_t text_detect_eol(HTEXT t);
// Opens the file reference on the text's cursor line. Nothing opens files yet: 0.
int tagjump_cursor(HTEXT t);
// A new work text with the editing-tools procedure. Not built yet: null.
HTEXT edtools_new();
