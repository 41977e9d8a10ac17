// Ruled lines, the column grid and the caret-line underline of a display line, and the switch of
// the renderer's colour state that every painter makes before drawing in a new state. The line
// renderer draws the rules after a span's background, so that text drawn afterwards lies over
// them. x values are in x units unless marked px; y values in pixels.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HDC;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Selects old back into dc in place of obj; when there was none, obj is unselected, so that it
// can be deleted.
void draw_unselect(HDC dc, void* old, void* obj);

// Makes state the view's current colour state and applies its colours to the view's context,
// with the same-as-neighbour mark.
void draw_set_color_state(HVIEW v, int state);
// The rules of the span of the current line: colleft (px) the column's left, right the end (-1:
// the column's right end), [from, to) the span being painted (-1: no limit), left out of a
// horizontal rule on the underline row.
void draw_rule_lines(HVIEW v, int32_t colleft, int32_t right, int32_t from, int32_t to);
// 1 when the number occurs in the view's ruled-lines list.
int draw_line_in_rule_list(HVIEW v, int64_t n);
// y of the caret-line underline row of the current line.
int32_t draw_underline_y(HVIEW v);
// The caret-line underline of the current line from the column's left (0 in role 19) to xend,
// leaving out [gapstart, gapend) when the view has no line gap (gapend -1: the pen x).
void draw_caret_underline(HVIEW v, int32_t xend, int32_t gapstart, int32_t gapend, int32_t y);
