// Frame commands: the window-level commands by packed identifier that frames, panes, views
// and macro programs send (showing, z-order, relayout, split panes, field focus, activation),
// the active split pane, the creation of split panes, default placement and tool windows.
// Unknown commands answer 0 and do nothing. UI thread only.
#pragma once
#include <cstdint>

#include "base/inert.h"

// The process-wide tool target pane (set while a session is restored: tools open there).
extern HWND frame_tool_target;
// The tab-list move state: the keyboard moves through a tab list, from this tab pane.
extern uint8_t frame_tablist_moving;
extern HWND frame_tablist_from;

int32_t frame_cmd(HWND w, uint32_t cmd, intptr_t arg);
// Makes the split pane that holds the window active: flag 1 even when it is active already
// (and without showing an empty pane), flag 2 leaving the focus alone.
void frame_focus_pane(HWND w, int flags);
void frame_focus_pane0(HWND w);
// Split pane 30021 to 30025, made when missing (30024 starts collapsed); the frame for any
// other id.
HWND frame_split_create(HWND frame, int id);
int frame_show_toolpane(HWND frame);
int frame_toolpane_empty(HWND frame);
void frame_refresh_tablist(HWND w);
void frame_place_rows(HWND frame, RECT* rect);
// Places the window (a frame is marked placed): SetWindowPos to the rectangle.
int frame_set_rect(HWND w, const RECT* r);
// The frame at that size (at most the work area's), centred on the work area; 0 without one.
int frame_set_centred(HWND w, int width, int height);
int frame_place(HWND w, const RECT* r);
// frame_place, or a relayout without a rectangle.
int frame_place_default(HWND w, const RECT* r);
// The default frame size of the settings 171126 and 172422 in the work area; flag 1 takes
// 80 percent of both.
void frame_place_default_size(HWND frame, int flags);
// A tool window of the kind, in a frame of its own or a tool tab of the main frame; null
// when none was made.
HWND frame_open_tool(uint32_t kind);
