// Tab views and their frame: the hook every tab's text view carries (paging read-only texts
// with Space, the frame's back stack, the caret kept around whitespace re-flows, the copy of
// the caret's line, the deleted-text log), fitting a frame to a fixed window size, the tab
// lines of a split pane and the switch between the text windows of all frames in the order of
// their last activation. The view's TABVIEWDATA (frame/editframe.h) lives as long as the view.
// UI thread only.
#pragma once
#include <cstdint>

struct EDITFRAME;
struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

enum : uint32_t {
    TV_SWITCH_DOWN = 123155644,  // WM_DOCOMMAND: the previously activated text window
    TV_SWITCH_UP = 388861564,    // WM_DOCOMMAND: the least recently activated one
    TV_OP_JUMPMENU = 160009,     // view operations the hook takes
    TV_OP_PUSH = 640561228,
    TV_OP_DONE = 203427148,
    TV_OP_SETTINGS = 1038299,
    TV_OP_KEEPCARET = 385172,
    TV_OP_PARA = 32161660,
    TV_OP_DELETE = 250829861,
    TV_SETTINGS_PANES = 238808,  // lParams of TV_OP_SETTINGS
    TV_SETTINGS_FIT = 26404,
};

// Tab-list formats of pane_tab_list besides the display one (any other value).
enum : uint32_t { PTL_SWITCH = 123155644, PTL_FILES = 12137, PTL_SIDELIST = 912422 };

enum : int {
    TV_BACK_MAX = 10,        // entries of a frame's back stack
    TV_LINE_MAX = 8192,      // bytes of the kept caret line
    TV_LOG_LIMIT = 32000,    // a longer deleted-text log is cut ...
    TV_LOG_KEEP = 16000,     // ... to the lines that begin within this many bytes
};

// The hook of every tab view; its data is the view's TABVIEWDATA.
int64_t tabview_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// Space (Shift: back) pages the frame's current view when it is read-only and not filtered:
// 1 when handled. key is the virtual key.
int tabview_browse_space(EDITFRAME* frame, uint32_t key);
// A frame that takes no tabs gets the window size its view's style fixes in columns and lines:
// 1 when resized.
int frame_fit_to_view(EDITFRAME* frame);
// The toolbar's button states from the view (the frame's current view when null). The frames
// have no toolbar yet: nothing.
void frame_update_jump_menu(EDITFRAME* frame, HVIEW view);
// Activates the text window before (descending) or after the view's in activation order.
void frame_switch_window(HVIEW view, int descending);
// The collecting dialog's hook: WM_COPYDATA 123155644 appends the bytes to its list text.
int64_t switch_collect_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// Appends one line per tab of the frame's split pane (30020 the frame itself, 30021 to 30025)
// in the format to out.
void pane_tab_list(HWND frame, int pane_id, HTEXT out, uint32_t format);

// The deleted-text log: newest entry first, one line each ("%d " flags, the bytes up to the
// first line break); null until something was deleted. tabview_log_free releases it.
HTEXT tabview_delete_log();
void tabview_log_free();
