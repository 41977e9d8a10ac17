// The application commands of an editor frame: the recent files, help and manual, settings
// dialogs, the bars, the split layout, moving tabs between split panes and frames, plain mode,
// the linked-view modes, resetting or re-running the set-up; and reloading a view's text by a
// new character code or open mode. UI thread only.
#pragma once
#include <cstdint>

struct EDITFRAME;
struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Commands of frame_app_cmd that other modules send.
enum : uint32_t {
    FAPP_RECENT_FIRST = 376679259,  // to 376679278: entry 1 to 20 of the recent files
    FAPP_RECENT_LAST = 376679278,
    FAPP_MENU_RESET = 7167,
    FAPP_TAB_OWN_FRAME = 24777,     // move the current tab into a frame of its own
    FAPP_TAB_COPY_FRAME = 891985,   // show it in a frame of its own too
    FAPP_SPLIT_SWITCH = 1098296,    // one pane or two
    FAPP_SPLIT_CYCLE = 1423397144,
    FAPP_MENUBAR = 27731018,
    FAPP_STATUS = 27739010,
    FAPP_TITLE_BORDER = 27739928,
    FAPP_TOOLBAR = 27740018,
    FAPP_PLAIN = 43127052,
    FAPP_TAB_OTHER_PANE = 812311468,
    FAPP_SWAP_TABS = 9548332,
    FAPP_OPEN = 856023590,
    FAPP_ZOOM_PANE = 1423398156,
    FAPP_LINK_A = 1423401416,
    FAPP_LINK_B = 1423406786,
    FAPP_KEY_LIST = 674708672,      // KEYLST: the key assignments of the view in front
};

// 1 when the command was taken (7167 and 856023590 may act and still answer 0, so that the
// next handler sees them too), else 0.
int frame_app_cmd(EDITFRAME* frame, uint32_t cmd, int64_t arg);
// The list of a key table's assignments, one a line: the keys as menus show them, a TAB, the
// command and, when a line of the menu (may be null) runs it, a TAB and that line's caption.
// Comments and keys bound again below their first line are left out. A new unmodified text.
HTEXT frame_key_list(HTEXT table, HTEXT menu);
// Sets the frame's split layout (1098316, 1098317, 1098319 or 39539434): the panes it needs,
// each with a tab bar, the active pane kept within the layout, the focus in its view.
void frame_set_split_layout(EDITFRAME* frame, uint32_t layout);
// Moves the tab into the first other frame that takes tabs and takes it: 1, or 0 when none did.
int frame_merge_target(EDITFRAME* frame, HWND tab);
// Reloads the view's text from its file (or binds it to its name again) with the character
// code and the open mode, -1 keeping the default of either; 1 when it loaded.
int view_reload_file(HVIEW view, int64_t code, int64_t mode);

// A tab-taking document frame: DOCUMENT without the single-document property.
int frame_takes_tabs(EDITFRAME* frame);
// 1 for a frame window that does not keep tabs.
int frame_is_single(HWND frame);
