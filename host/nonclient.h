// Non-client parts of a view window's native view: the bottom band, border, split bars, ruler
// band, scroll bars and drop-down strip around the client area. One routine draws them and
// tests points against them, so both always use the same geometry.
#pragma once
#include <cstdint>

#include "host/winview.h"
#include "host/wnd.h"

// Operations of mac_draw_nonclient besides NC_DRAW (host/winview.h); the point is in the view's
// coordinates.
enum : uint32_t { NC_DOWN = 822221436, NC_UP = 822222048, NC_HOVER = 822236098, NC_DRAG = 822236088 };
// Drag kinds (the window's WND2_NCDRAG field).
enum { NCDRAG_NONE = 0, NCDRAG_VTHUMB = 1, NCDRAG_HTHUMB = 2, NCDRAG_VSPLIT = 3, NCDRAG_HSPLIT = 4 };
enum { WND2_NCDRAG_SHIFT = 4 };

// The status messages of a split bar: the hint over it and the one while it is dragged.
extern const char mac_msg_resizable[], mac_msg_resizing[];
// Split-bar state: 0 idle, 1 the resize hint is shown, 2 a split bar is being dragged.
extern int mac_split_state;
// Where the pointer took the vertical and the horizontal scroll thumb, from the thumb's start.
extern int32_t mac_thumb_grab[2];

int mac_nc_drag_kind(HWND w);
void mac_nc_set_drag_kind(HWND w, int kind);

// One part's rectangle in the view's device orientation (origin top left, y downward), as the
// geometry places it; empty when the window has no such part. For tests and the mouse.
enum NCPART { NC_BAND, NC_VSPLIT, NC_HSPLIT, NC_RULER, NC_VBAR, NC_HBAR, NC_VTHUMB, NC_HTHUMB, NC_DROPDOWN };
RECT mac_nc_part(HWND w, NCPART part);
// Tests: idle split state, no grab offsets.
void mac_nc_reset();
