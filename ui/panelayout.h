// Pane layout: how a pane (a "TEXTPANE" or a frame) places its view children. The docking
// layout packs the views against the sides of a rectangle from the layout record each view
// reports (WM_GETLAYOUT): F is the space still free, E how far the docked bars reach, S the
// open split region. The preferred size of a pane is the smallest rectangle at which the
// strict docking layout fits, found by coarse and then fine steps. The menu bar, the three
// bar rows and the split panes of a frame are placed here too. Client coordinates, pixels.
#pragma once
#include <cstdint>

#include "base/inert.h"
#include "view/viewpane.h"

// 1 when every child fitted; 0 when strict is set and one did not.
int pane_layout_children(HWND pane, const RECT* rect, int strict);
// Places the view's window at the slot less the view's insets.
void pane_place_view(HVIEW v, const RECT* slot);
// Without size: lays the children out in the client rectangle. With size: the preferred
// width and height into it (the tries place the children as they go). 1.
int pane_layout(HWND pane, SIZE* size);
// The menu bar (child 30005) at the top (or, vertical, at the left) of the rectangle, which
// gives up its room; a frame's separator position goes below it.
void pane_layout_menubar(HWND pane, RECT* rc);
// Whether the menu bar (which 0) or a bar row (which 1) of the pane shows vertically; a
// change of mode switches the view's kind and reloads it.
int pane_bar_mode(HVIEW v, const RECT* rc, int vertical_now, HWND pane, int which);
// Bar row id (30006, 30018 or 30019) at the top (or left) of the rectangle; null only tells
// the row whether its pane is the active view's frame.
void pane_layout_row(HWND pane, int id, RECT* rc);
// Split pane n (0 the frame's own content, 1 to 5 the children 30021 to 30025) with its
// content, percent p of the rectangle, stacked when vertical.
void frame_layout_split(HWND frame, int n, RECT* rc, int vertical, int percent);
