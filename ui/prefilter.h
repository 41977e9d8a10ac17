// The message pre-filter: every input message the dispatcher takes from the queue passes
// win_prefilter before its window procedure. It keeps popup menus and guide tips modal,
// records the mouse for hover tips, drives a frame's menu bar from the keyboard (Option alone,
// arrows, letters) and offers Option-letters to the fields of the window in front. It may
// rewrite the message's window and key; the dispatcher delivers what it leaves. UI thread only.
#pragma once
#include <cstdint>

#include "base/inert.h"

struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
typedef struct tagMSG MSG;

// Messages the pre-filter reads besides those of the emulation.
enum : uint32_t {
    PF_SYSKEYUP = 261,
    PF_NCLBUTTONDOWN = 161,
    PF_FIELDACCEL = 4903,  // hook message: an Option-letter offered to a field
};
// lParam of PF_FIELDACCEL.
enum : int64_t { PFA_ACT = 0, PFA_QUERY = 1, PFA_CYCLE = 2 };
// Commands the pre-filter posts.
enum : uint32_t {
    PF_CMD_CLOSE_PANE = 793202995,  // Control-F4
    PF_CMD_OPTION_MENU = 568789173, // Option alone, with the command-menu option on
    PF_EVENT_SUBMENU = 32665727,    // sent to the remaining view when a submenu closes
    PF_EVENT_SUBMENU_VALUE = 572045,
};

// Module-wide input flags.
// The last input was a key (1) or a mouse click or move (0); popup menus open at the caret on 1.
extern uint8_t win_prefilter_keyinput;
// An Option key-down without the repeat bit; a button press clears it; the Option key-up that
// finds it set toggles the menu bar.
extern uint8_t win_option_alone;
// A view showed its hover tip; every mouse button, move and key clears it.
extern uint8_t win_hover_tip_shown;
// Option alone opens the command menu (WM_DOCOMMAND 568789173) instead of the menu bar.
extern uint8_t win_option_cmdmenu;
// The cursor position saved when a key went to a menu: a later move exactly there is no move.
extern POINT win_menu_key_pos;

int win_last_input_key();

// 1 when the message is consumed (the dispatcher drops it), 0 when it is to be dispatched to the
// window and with the key the record then holds.
int win_prefilter(MSG* msg);
// The key part; which 0 uses the menu bar 30005 of the frame's key target, 1 the second menu
// 30011.
int win_prefilter_keys(HWND frame, int which, MSG* msg);
// Offers the Option-letter to the children of the frame's active view window through
// PF_FIELDACCEL: one claimant acts, several take turns after the focus. 1 when one accepted.
// Backspace, Down and F4 are never accelerators.
int win_alt_accel_fields(HWND frame, int key);

// The keyboard menu mode of a menu-bar view: on highlights the first item, off none. While the
// list command runs, the frame's focus_lock is raised so the active pane stays.
void menubar_toggle(HVIEW v);
// A letter in keyboard menu mode: the item of that letter; the mode ends unless a submenu opened.
void menubar_key(HVIEW v, int key);
// 1 for a frame's menu bar (id 30005 with a view, its parent a frame), 2 for the menu list of a
// dialog pane, else 0.
int menubar_kind(HWND w);
// The window whose menu bar and keys a frame uses: its active view window when that is a pane
// with a body, else the frame.
HWND win_key_target(HWND frame);
// 1 for a frame made by kind that is neither a document frame nor a tool frame.
int win_is_dialog_frame(HWND w);
// The innermost view of the open submenu chain below the view; with open_only the last view that
// still has an open submenu (null when the view has none).
HVIEW menu_deepest(HVIEW v, int open_only);
// Closes the innermost open submenu below the view: 1, or 0 when there is none, or when it is the
// view's own while no modal popup is open.
int submenu_close_deepest(HVIEW v);
// The first menu view of the chain the view belongs to (following the parent menus up).
HVIEW menu_chain_root(HVIEW v);
