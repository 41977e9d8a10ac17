// Moving between the tabs of a frame's split panes 30020 to 30023 by keyboard, wrapping around,
// and handing the current tab of the second pane (30021) back to the frame's own pane when the
// second pane is given up. Tabs are the children 40000 to 49999 of a pane's tab bar (30001), in
// id order. UI thread only.
#pragma once

#include "base/inert.h"

// Within one pane: activates the tab after (backward: before) the current one, or with no
// current tab the first (last) tab: 1 when one was activated.
int pane_tab_step(HWND pane, HWND current, int backward);
// Activates the next (backward: previous) tab of the frame, going on through the following
// panes and wrapping around: 1 when a tab was activated, 0 when the frame has no tab.
int frame_tab_step(HWND frame, int backward);
// Hands pane 30021's current tab back to the frame's own pane (a blank one is destroyed
// instead): 1 when given back or destroyed. Unless force is set nothing happens while that pane
// still has another tab to go back to.
int frame_give_back_tab(HWND frame, int force);
// 1 when the tab shows an untitled, empty and unmodified text and no menu or modal window is
// open.
int tab_is_blank(HWND tab);
