// Tabs and the tab list. A tab bar ("TEXTTABPANE", child 30001 of a pane or frame) holds its
// tabs, "TEXTPANE" windows with control ids 40000 to 49999, and one list view, child 30007,
// whose text has one line per tab in id order with its cursor on the current tab's line.
// Tab order is id order; child order is the live window list's, so the first tab in child
// order is the one activated last. Every change of the tab set ends in a rebuild of the list,
// which also closes the pane or frame that lost its last tab. UI thread only.
#pragma once
#include <cstdint>

#include "base/inert.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Operation codes of tab_op; the numbers are the ones other windows pass by message.
enum : uint32_t {
    TABOP_FIRST = 26476,       // the first tab in child order (the current one)
    TABOP_SECOND = 12017219,   // the second in child order (the one current before)
    TABOP_LAST = 6988,         // the last in child order
    TABOP_COUNT = 5766428,     // the number of tabs
    TABOP_NEIGHBOUR = 660548,  // next id above the first child's, else the highest below it
    TABOP_REBUILD = 10665476,  // rebuild the list, renumbering in editor frames
    TABOP_REFRESH = 579352,    // rebuild the list without renumbering
};

// The tab options of the system settings. The preference block does not carry them yet, so
// they live here, all off and both sides at the top until the settings load them.
struct TABSETTINGS {
    uint8_t mark_modified;  // "\tb" after the title of a modified document
    uint8_t keep_window;    // a window stays when its last tab goes
    uint8_t keep_focus;     // activating a tab leaves the focus where it is
    uint8_t close_mode;     // 3: tab lists show a close button
    uint32_t side;          // side of tab lists outside the tool pane (26476, 566588, 30662372, 147086185)
    uint32_t side_tool;     // side of tab lists in the tool pane 30024
};
extern TABSETTINGS tab_settings;

// While a session is restored: the pane into which new tabs go; null otherwise.
extern HWND tab_restore_target;

// Bits of tagDIZARO::tablistside.
enum : uint8_t { TLS_VERTICAL = 0x1, TLS_FARSIDE = 0x2 };

// The operation on the tab bar: a window, a count or null, as an integer.
intptr_t tab_op(HWND tabbar, uint32_t op);
// The id of the n-th tab (from 1) in id order; 0 when n is 0 or beyond the last.
uint32_t tab_id_at(HWND tabbar, int n);
// The position (from 1) of the tab with that id in id order; 0 when there is none.
int tab_index_of(HWND tabbar, uint32_t id);
// The tab of the id among the tab bar's children; null when none.
HWND tab_by_id(HWND tabbar, uint32_t id);
// Shows the tab and hides the previous one (null or the tab itself: nothing hidden).
void tab_activate(HWND tabbar, HWND tab, HWND previous);
void tab_activate_id(HWND tabbar, uint32_t id);
// The rectangle the tab list takes in the tab bar's client area: 1, or 0 without a list.
int tab_list_rect(HWND tabbar, RECT* out);
// A list with room for every tab line shows them from the first.
void tab_list_show_all(HVIEW list);
// Sets the list's orientation bits and its close-button caption from the settings.
void tab_list_orient(HVIEW list);
// The hook on the tab list view: nonzero when it handled the message.
int64_t tab_list_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// A tab in the pane (or the active split of a frame); flag 1 adds it without activating it.
// Null when the tab bar has no free id.
HWND tab_new_ex(HWND pane, int flags);
HWND tab_new(HWND pane);
// A tab for a tool body (body kind 1888); hidden outside session restore, and unless flag 1
// it asks for the focus by a posted notice.
HWND tab_new_tool(HWND pane, int flags);
// For a frame its active split pane (the frame itself for pane 0), with focus made the active
// one; any other window as it is.
HWND frame_active_pane(HWND w, int focus);
// Activates the tab with the tab's id in the tab bar of the frame's active split: 1, or 0.
int frame_activate_tab(HWND frame, HWND tab);
int frame_select_tab(HWND frame, HWND tab);
// 1 when the view's frame was not made by frame_new (an editor frame); else 0.
int view_in_editor_frame(HVIEW v);
// The frame's FI_BY_KIND bit as 1 or 0; 0 for other windows.
int frame_by_kind(HWND frame);
// frame_give_back_tab is the pane navigation's (ui/tabnav.h).
