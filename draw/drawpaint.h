// Painting a view: the one walk over its visible display lines. The same walk paints (all, a
// rectangle, a range of lines, the tail) and answers what depends on what the window shows: how
// many lines fit, where a line lies, which line is under a point. Lines are stacked into the
// columns, rows and spread pages of the view's page geometry (draw/pagegeom.h) and handed to
// draw_line one by one. Nothing of a walk outlives the call but the paint fields of the view
// (tagDIZARO::rd); every call rewrites them.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagPOINT;
typedef tagPOINT POINT;
struct tagRECT;
typedef tagRECT RECT;

// Codes of draw_paint. Extra arguments are read in order: first integer a, second integer b,
// pointer p; PAINT_RECT reads a as the pointer to the update rectangle, PAINT_HIT_LINE (a, b) as
// the point, both in the window's client coordinates (a vertical view's are turned: x down the
// column, y leftwards from the right edge); the point of a zoomed page as the window's mouse
// messages give it, divided by the zoom.
enum : int {
    PAINT_ALL = 0,          // everything; result: display lines walked from the top line
    PAINT_COUNT = 1,        // nothing drawn; lines from the top line to the last that fits
    PAINT_LINE_Y = 2,       // a = n: offset of line top + n in its column; not shown: columns x height
    PAINT_LINES = 3,        // a = first, b = last (unsigned: -1 to the end of the window)
    PAINT_TAIL = 6,         // as PAINT_LINES, and always the fills below the last line
    PAINT_COUNT_FULL = 7,   // visible lines of nonzero height whose bottom is within the column
    PAINT_COUNT_DIARY = 8,  // as PAINT_COUNT, a month diary counting its weeks to the month's end
    PAINT_HIT_LINE = 11,    // a = x, b = y, p = POINT*: the line under (x, y), 0 none
    PAINT_RECT = 12,        // the lines and fills meeting the rectangle
    PAINT_PRINT = 13,       // nothing drawn; every walked line coloured as if drawn
};

// The walk; 0 for a null view, a view without a text, a text in a bulk change, a view whose
// layout is busy, the suppress bit, and a paint refused by a redraw lock, a text freeze or a
// paint-block bit (which leaves the repaint-pending bit for the unlock).
int64_t draw_paint(HVIEW v, int code, intptr_t a = 0, intptr_t b = 0, void* p = nullptr);

// Row kind bits (DISPLINE::kindbits) the walk reads and writes: a break comes before the row, the
// row is a page-break line (both read in page modes), the row began its column in the last walk.
enum : uint32_t { DLK_BREAKBEFORE = 1u << 22, DLK_PAGEBREAK = 1u << 23, DLK_COLTOP = 1u << 24 };

// draw_line's drawing operations get arg = the column's x in x units; the row's origin (margins,
// scroll shifts, row and spread offsets) is the device context's viewport origin, and
// tagDIZARO::drawtop the line's top y relative to it.

// ---- Queries over the walk ----
// y (px, within its column) of the display line k lines below the top line (PAINT_LINE_Y).
int32_t view_line_y(HVIEW v, int64_t k);
// The display line under the window point, 0 when none; out (may be null) gets the point
// relative to the line, its y -1 right of the column's text edge. flags are not read.
int64_t view_hittest(HVIEW v, const POINT* pt, POINT* out, int flags);
// Display lines of the page that starts at the top line; a month diary counts its week rows to
// the end of the month first.
int64_t view_month_linecount(HVIEW v);

// ---- Tests ----
// Called for every line the walk hands to draw_line to be drawn (DRAWOP_DRAW), with its number
// and its top y in the row and its column; null removes the hook.
typedef void (*PAINTLINEHOOK)(HVIEW v, int64_t n, int32_t column, int32_t y);
void draw_paint_set_hook(PAINTLINEHOOK hook);
