// Moving the pixels of a view window: a rectangle of the window scrolled (in steps when the view
// or the program asks for an animated scroll), the area beyond a scrolled rectangle invalidated,
// and the system caret shown or hidden.
#pragma once
#include <cstdint>
#include <vector>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagRECT;
typedef tagRECT RECT;

// Scrolls the window content by (dx, dy) within the rectangle (null: the whole client area),
// in steps of the view's scroll step (or the program's when that is 0; 0 both: one move); the
// strip the move uncovered is invalidated. 1 when the view has a window.
int view_scroll_window(HVIEW v, int32_t dx, int32_t dy, const RECT* rect);
// Invalidates the part of the window beyond the rectangle: below it, or left of it in vertical
// writing. Nothing for a null rectangle.
void view_scroll_invalidate(HVIEW v, const RECT* rect, int flag);
// 1 shows the view's system caret (and shows the caret again), 0 hides it.
void view_caret_visible(HVIEW v, int flag);
// 1 when the view draws its caret line marked (underlined, or a menu marking it).
int view_draws_caret_line(HVIEW v);

// The program-wide scroll step (px), used by views whose own step is 0.
void view_set_scroll_step(int32_t px);

// The height of the top line when it is an image row taller than the client area across the
// lines, else 0.
int32_t view_top_line_tall(HVIEW v);

// ---- Tests: what the scroll decisions did to the window ----
enum : int { VSL_SCROLL = 1, VSL_REDRAW = 2, VSL_BEYOND = 3, VSL_DEFER = 4 };
struct VIEWSCROLLLOG {
    int kind;            // VSL_
    int32_t dx, dy;      // VSL_SCROLL: the whole move
    int32_t steps;       // VSL_SCROLL: platform scrolls it took
    int hasrect;         // a rectangle was given
};
void view_scroll_log_enable(int on);
std::vector<VIEWSCROLLLOG>& view_scroll_log();
void view_scroll_log_add(int kind);
