// The tab bar "TEXTTABPANE" (child 30001): its record TABBARINFO at window long 8, the tab
// list it makes on WM_CREATE, its layout (the list on its side, the current tab in the rest),
// free tab ids, next and previous tab, activation by id and the routing of notifications
// from its children. Changes of the tab set arrive as WM_CHILDNOTIFY 1417834712 and are
// answered by one rebuild of the list 100 ms after the last of a burst. UI thread only.
#pragma once
#include <cstdint>

#include "base/inert.h"

struct TABBARINFO {
    HWND current;        // the tab shown
    uint8_t nesting;     // while nonzero activating a tab leaves the focus alone
    uint8_t tb_flags;    // TB_ bits
    uint32_t return_tab;  // the tab to go back to after one was closed from the list, 0 none
};

enum : uint8_t { TB_LIST_HIDDEN = 0x1 };  // no room for the list, except in the tool pane

// Messages and commands of the tab bar.
enum : uint32_t {
    TB_FREE_ID = 18347,          // WM_GETVAL: the lowest free tab id, 0 when all are taken
    TB_NEXT = 660548,            // WM_DOCOMMAND: next tab, wrapping
    TB_PREV = 770026,            // WM_DOCOMMAND: previous tab, wrapping
    TB_CURRENT = 432615724,      // WM_DOCOMMAND: lParam 0 the current tab, 1 the one to return to
    TB_ACTIVATE = 27595204,      // WM_DOCOMMAND: activate and focus the tab of id lParam
    TB_SELECT = 993427363,       // WM_DOCOMMAND: activate without moving the focus
    TB_TO_TOP = 993427350,       // WM_DOCOMMAND: the tab of id lParam to the top of the z-order
    TB_LIST_HIDE = 4041,         // WM_DOCOMMAND: TB_LIST_HIDDEN = bit 0 of lParam
    TB_FOCUS_LIST = 388159180,   // WM_DOCOMMAND: focus to the tab list
    TB_CHANGED = 1417834712,     // WM_CHILDNOTIFY: a tab was made or destroyed
    TB_TIMER_REBUILD = 99,
};

// The record of a tab bar; null for other windows.
TABBARINFO* tabbar_info(HWND w);
int64_t win_tabbar_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
// The lowest id from 40000 to 49999 that no child has; 0 when all are taken.
uint32_t tabbar_free_id(HWND tabbar);
// Layout on WM_SIZE: the tab list on its side, the current tab in what remains.
void tabbar_layout(HWND tabbar);
