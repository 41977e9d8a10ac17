// The trace: diagnostics and internal inconsistencies, written from any thread.
#pragma once
#include <cstdint>
#include <string>

#include "base/inert.h"
#include "base/trace.h"
#include "host/winstate.h"

// Where the trace's entry points send their lines: the trace text, or the queue off the UI thread.
void win_trace_proc(const char* fmt, va_list ap, int show);
// Everything traced so far in this process: the trace text, then what waits for it. Lines of
// other threads show once timer 99 has flushed the trace queue.
std::string win_trace_contents();
void win_trace_clear();

// "(left,top)-(right,bottom)".
void win_trace_rect(const RECT* r);
// Appends the line to the trace text (UI thread); before the text exists it waits and moves
// in with the next line. Starts the main timer's timer 93, which brings the output into view.
void win_trace_append(const char* line);
// The trace queue of other threads' lines.
enum : uint32_t { WQ_APPEND = 1444, WQ_FLUSH = 10665476, WQ_FREE = 250829861 };
void win_queue_line(uint32_t op, const char* line);

// ---- What the window-system emulation uses of the window layer ----
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;
typedef struct tagMSG MSG;

// The status and trace texts, the popups, the hover and capture windows: host/winstate.h.

// The pre-filter of every input message (popup menus, tips, keys, accelerators); it may
// change the record before the procedure is called. Nonzero in the low byte when it
// consumed the message. Until the window layer exists it consumes nothing.
int win_prefilter(MSG* msg);
// win_get_capture is win_capture_window, null when none; win_release_capture makes the
// program give it up (the release still reaches the window).
HWND win_get_capture();
void win_release_capture();
// The hidden main timer window "YXMAINTIMER"; null until mtimer_start has made it.
extern HWND win_mtimer_window;
// The pre-filter's keyboard-input flag: popup menus open at the caret rather than at the
// mouse. Frames set and clear it on activation.
extern uint8_t win_prefilter_keyinput;

// ---- Window creation and lookup ----
// Registers "TEXTPANE", "TEXTTABPANE", the frame class "Vu64ZO10", "TEXTMENUBASE" and
// "TEXTTIPBASE" once; a later call returns at once. It loads the window layer's settings
// (win_uiset) when it registers.
void win_register_classes();
// CreateWindowEx through one wrapper: the class and the title are texts or strings taken
// in field form; rect gives x, y, width, height (a right or bottom of 0x80000000 passes
// through as the width or height; null is all 0). Null for a null class.
HWND win_create(const void* cls, HWND parent, uint32_t exstyle, uint32_t style, int id, const void* title,
                const RECT* rect);
HWND win_create_child(const void* cls, HWND parent, uint32_t style, int id);
// 1 when the window's class name is exactly the name.
int win_class_is(HWND w, const char16_t* name);
// 1 when the class name is "Vu64ZO10" alone or followed by ":" (not the function-key guide).
int win_is_frame_class(HWND w);
int win_is_menubase(HWND w);
int win_is_tabbar(HWND w);
int win_is_kind912440_view(HWND w);

// Climbing. The top-level window: up the parents to the first window that has an owner or
// no parent. win_get_frame also stops at a tool pane.
HWND win_get_toplevel(HWND w);
HWND win_get_frame(HWND w);
HWND win_root(HWND w);
// The owner set for dialogs and new frames, else the active window.
HWND win_first_frame();
HWND win_top_owner();
void win_set_owner(HWND w);
// 1 while an owner is set with win_set_owner.
int win_owner_set();

// Frames and panes.
HWND frame_split_pane(HWND frame, int id);
HWND frame_active_split(HWND frame);
HWND win_get_textpane(HWND w);
HWND frame_get_viewwnd(HWND frame);
HWND frame_find_by_id(uint32_t id);
void frame_sync_title(HWND w);
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
HVIEW win_get_view(HWND w);
void win_set_view(HWND w, HVIEW v);
HVIEW win_focus_view();
// The window of that view, or null.
HWND win_focus_window();
HTEXT win_focus_text();
// The title in the internal code (mem_free); null for an empty title.
char* win_text_dup(HWND w);
int win_get_rect_in_parent(HWND w, RECT* r);
int win_rect_in_parent(HWND w, RECT* r);  // its macro name
// Moves the window to the point of its parent's client area (the screen for a top-level
// window), keeping its size; win_move takes the point as two numbers, as macros pass it.
int win_move_to(HWND w, POINT p);
int win_move(HWND w, int32_t x, int32_t y);
// The second size-state test: always 0 on this platform.
int win_is_zoomed(HWND w);
// The pointer-sized window value at index 8, and setting it (the previous value).
int64_t win_get_data8(HWND w);
int64_t win_set_data8(HWND w, int64_t value);
// 1 while a modal loop (a dialog, a popup menu, a message box) runs or a match count is at
// work, when a macro had better not start what waits for the user.
int win_busy();
// Sets field n (from 1) of the line at a list view's caret to the first field of value; the caret
// stays on its line. 1, or 0 when there is no such view or the field could not be set.
int list_set_field(HVIEW v, int n, const void* value);
int64_t win_send_ptr(HWND w, uint32_t msg, uint64_t wparam, const void* p);
// The administrator record "REG.REG" of the application folder as a new text (a missing file
// gives an empty record); null when it cannot be loaded.
HTEXT win_read_admin_record();

// Fields: the window of a field id, and the focus moved to the first field of a range that
// exists, is a focus view (style 0x1000000) and takes the focus.
HWND win_field_window(HWND w, int id);
int win_try_focus(HWND w);
int win_focus_first_in(HWND w, int low, int high);
int win_focus_last_in(HWND w, int high, int low);
// The common searches by packed key; null when a step finds nothing.
HWND win_find(HWND w, uint32_t key);
// Applies the settings again to the window's views and every view below it (the window
// layer's own settings too).
void win_apply_settings_all(HWND w);

// ---- Texts the window layer looks at ----
#include "ui/tagjump.h"  // tagjump_cursor: the file reference on the text's cursor line

// ---- The rest of the window layer ----
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/panelayout.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/textpane.h"
#include "ui/uimetrics.h"
#include "ui/menu.h"
#include "ui/tip.h"
#include "view/viewwnd.h"
#include "frame/frameopen.h"
