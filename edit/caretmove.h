// Caret moves by display lines and pages, and the scroll requests of a view's scroll bars and
// wheel: the request codes of the bar across the lines and of the other bar, the page-move row a
// run of page moves keeps, and the notice a one-line field with a list sends instead of moving.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Flags of caret_move_lines.
enum : int {
    CML_PAGE = 0x1,     // n = +-1 a page, +-2 half a page
    CML_KEY = 0x2,      // a line move by key: smooth scrolling applies, the caret keeps its row
    CML_DAY = 0x4,      // a day step in the month calendar
    CML_TEST = 0x8,     // only answer whether the caret would move
    CML_SCROLL = 0x10,  // the view scrolls along with the caret
    CML_SMOOTH = 0x20,  // smooth scrolling without moving the caret (the bar's own requests)
};
// Request codes of caret_scrollbar (low 16 bits; the high 16 bits carry the thumb's percentage
// for SBR_THUMB). caret_hscroll reads the same codes as: one character towards the start, towards
// the end, a window width towards the start, towards the end, thumb, the start.
enum : int {
    SBR_LINEUP = 1,
    SBR_LINEDOWN = 2,
    SBR_PAGEUP = 3,
    SBR_PAGEDOWN = 4,
    SBR_THUMB = 5,
    SBR_TOP = 6,
    SBR_BOTTOM = 7,
};
// Command ids the moves send to their own view, and the view operations of a field's lists.
enum : uint32_t {
    VCMD_TOP = 26476,
    VCMD_END = 6988,
    VIEWOP_HISTORY = 385616,
    VIEWOP_DROPDOWN = 272850314,
};

// The display lines moved (absolute), 0 when nothing moved; with CML_TEST 1 when a move is
// possible.
int64_t caret_move_lines(HVIEW v, int64_t n, int flags);
// A request of the bar across the lines (the vertical one, the horizontal one in vertical
// writing) or of the wheel; count: lines for the line codes, 0 for one.
int caret_scrollbar(HVIEW v, uint64_t request, int64_t unused, int count);
// A request of the other bar.
int caret_hscroll(HVIEW v, uint64_t request, int64_t unused);
// Posts the field's drop-down (VIEWOP_DROPDOWN, 0) or its history list (VIEWOP_HISTORY, id) to
// the view's window; 1 when posted.
int vcmd_notify_control(HVIEW v);
// Sends WM_DOCOMMAND (id, 0) to the view's window at once; its answer, 0 for a null view.
int64_t vcmd_send(HVIEW v, uint32_t id);
// A line step count times, inside a redraw freeze from two steps on; dir < 0 upwards.
void vcmd_line_step_n(HVIEW v, uint32_t id, int dir, int64_t count);
int view_has_line_scrollbar(HVIEW v);
// With the caret-line repaint bit, repaints the caret line once.
void caret_line_repaint(HVIEW v);
// The visible display line under the pixel distance y from the top line.
int64_t caret_line_at_y(HVIEW v, int32_t y);
// After a smooth scroll: the caret line keeps its pixel distance from the top.
void caret_keep_row_px(HVIEW v, int64_t oldtop, int32_t oldpx);
// line, unless only hidden, folded-away or empty lines follow from it: the last line before
// them.
int64_t caret_top_clamp_tail(HVIEW v, int64_t line);
// The n-th visible display line from a line; the built lines when they run out.
int64_t caret_nth_visible(HVIEW v, int64_t n, int64_t from);
// The line when it exists (laid out as needed), else the number of built lines.
int64_t caret_line_or_last(HVIEW v, int64_t line);

// Run-time options: the scroll bar and the wheel move the caret along.
struct CARETMOVEOPTS {
    uint8_t barmoves;
    uint8_t wheelmoves;
};
extern CARETMOVEOPTS caret_move_opts;
