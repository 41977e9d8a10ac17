// The caret on screen: its x, size and origin from the caret line's measurement, the horizontal
// scroll that keeps it in the text column, the platform caret's shape and place, and where a
// character stands on the screen (the input method's candidate window).
//
// Units: caret x, next x, the caret origin and the horizontal offset (v->scrollx, <= 0) are device
// units (pixels on screen), as draw_line's OFFSET_X answers them; the hit testing of
// edit/carethit.h turns a pixel x into the renderer's x units. Window points (the system caret,
// caret_char_rect) are in the window's frame, which a vertical window has turned (x down the
// column, y leftwards from the right edge); zoom scales them about the row origin, as the window
// draws the rows.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagPOINT;
typedef tagPOINT POINT;

enum : uint32_t {
    KEYSET_818 = 818,
    KEYSET_22262887 = 22262887,
    KEYSET_39543606 = 39543606,
    KEYSET_5743 = 5743,
    KEYSET_30146 = 30146,
    VIEWKIND_257044003 = 257044003,
    WOPT_HSCROLL = 40406081,   // window option: the horizontal offset
    WOPT_VERTICAL = 1033580,   // window option: vertical mode
    FRAMEPROP_CARETCOLOR = 15730106,
};

// The caret shape in force (0-7): the overwrite-mode shape in overwrite mode, else the insert one.
int caret_shape(HVIEW v);
// The caret's extent across lines for a full size of full (height in horizontal writing).
int32_t caret_shape_extent(HVIEW v, int32_t full);
// The caret's extent along the line for a measured size a.
int32_t caret_shape_width(HVIEW v, int32_t a);

// Measures the caret (x, next x, size, origin) on its line and scrolls horizontally.
void caret_measure_x(HVIEW v);
// 1 when the caret may stand beyond the end of its line and stands at it.
int caret_past_eol(HVIEW v);
// The caret's origin in client coordinates (device units).
void caret_client_point(HVIEW v, POINT* out);
// Places the caret cell in window coordinates and, when the view owns the system caret, moves it
// there; out (may be null) gets (x, y + extent). 1 when placed.
int caret_place(HVIEW v, POINT* out);
// The caret kind of the view's caret-colour mode (2 bits): 0 without one, else (the frame's caret
// colour property is set or the input method is on) exclusive-or (the mode is 2).
int caret_kind_flag(HVIEW v);
// CreateCaret with that kind flag.
int caret_create(HVIEW v, int32_t width, int32_t height);
// Screen point below the caret line at the x of the line's fourth TAB field (the value column of
// list and property lines; the line start without one), where a popup menu for the caret opens.
// 1 when the caret line is shown.
int caret_field_point(HVIEW v, POINT* out);
// Top-left corner of the character at the logical position in window coordinates (screen
// coordinates with flag bit 0). A vertical window's frame is turned (x down the column, y leftwards
// from the right edge), so there x is along the column and y across it, like the caret's; answers its display line, 0 when it lies above the top line or
// outside the laid-out rows (the point is left untouched then).
int64_t caret_char_rect(HVIEW v, int64_t pos, POINT* out, int flags);
