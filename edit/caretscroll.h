// Scrolling after the caret moved: which display line stands at the top of the window and how the
// window gets there (moving the pixels that stay and repainting the strip that comes into view,
// or redrawing when the jump is large); putting a line at the top or the caret at a row; counting
// visible rows; the post-move work of the caret.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagRECT;
typedef tagRECT RECT;

// Flags of caret_update.
enum : int {
    CU_NOREDRAW = 0x1,  // do not redraw
    CU_PAGE = 0x2,      // page layout: recompute the page from the caret
};
// caret_set_row's id that centres the caret line.
enum : int32_t { CARET_ROW_CENTER = 190475910 };
// Timer of the deferred scroll: a repaint instead of moving pixels now.
enum : int32_t { VIEW_TIMER_SCROLL = 155 };

void caret_update(HVIEW v, int flags);
void caret_refresh(HVIEW v);
void caret_show(HVIEW v);
void caret_show_update(HVIEW v, int norepaint);
void caret_set_top(HVIEW v, int64_t line);
int64_t caret_top_line(HVIEW v);
int caret_set_row(HVIEW v, int32_t n);
// Puts the caret line at 1/n of the window's height, n the found-line preference (a stored 1
// counts as 2); nothing when n is 0.
void caret_row_by_pref(HVIEW v);
void caret_center(HVIEW v);
int caret_place_row(HVIEW v, int32_t pixels, int redraw);
void caret_to_bottom(HVIEW v);
int64_t caret_top_for_offset(HVIEW v, int64_t line, int32_t pixels);
int64_t caret_line_add(HVIEW v, int64_t line, int64_t n);
int32_t caret_row(HVIEW v);
int32_t caret_rows_to(HVIEW v, int64_t line);
int64_t caret_visible_count(HVIEW v, int64_t n, int mode);
int view_allows_partial_top(HVIEW v);
// Sets the top-line pixel offset for the caret code and the painter alike; every change of the
// offset goes through here, or the paint shows the top line unshifted.
void caret_set_top_px(HVIEW v, int32_t px);
void caret_scroll_offset_step(HVIEW v, int begin);
void caret_scroll_deferred(HVIEW v);
void caret_scroll_rect(HVIEW v, RECT* out, int64_t top);
void caret_invalidate_header(HVIEW v);
void view_redraw_span(HVIEW v, int64_t a, int64_t b);
// After the top line changed from old: scrolls the window by the rows between, or redraws.
void caret_scroll_to_top(HVIEW v, int64_t old);
// Timer 155: the deferred scroll repaints the view.
void caret_scroll_timer(HVIEW v);

// Program options of the scroll decision.
struct CARETSCROLLOPTS {
    int centre;      // keep the caret centred
    int placement;   // scrolling down: 0 just enough, 1 half the window, 2-3 the window less the upper margin
    int deferred;    // deferred scrolling
};
void caret_scroll_set_options(const CARETSCROLLOPTS* o);
const CARETSCROLLOPTS* caret_scroll_options();
