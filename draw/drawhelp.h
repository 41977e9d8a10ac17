// Small helpers of the line renderer that belong to no larger drawing family: fills that spare
// the caret-underline row, the heading style of a level, predicates over list and menu lines,
// neighbour comparison of grouped lists, label prefixes, and the two answers of the per-line
// buffer that is not used (every line is drawn straight into the view's context).
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HDC;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;
struct HEADSTYLE;

// What the renderer reads of a form field when it draws the field's value area: its kind and two
// colour pairs (background, text).
struct FORMFIELD {
    uint32_t kind;
    uint32_t bg1, fg1;
    uint32_t bg2, fg2;
};
// Flags of draw_field_color_mode: every renderer call passes FFC_DRAW, plus FFC_CARET on the
// caret line.
enum : uint32_t { FFC_DRAW = 0x100, FFC_CARET = 0x200 };

// The line gap of texts that carry a structure record: the view's own line gap.
int32_t draw_record_line_gap(HVIEW v);
// TAB bytes of the line (logical offset, length).
int64_t draw_count_tabs(HTEXT t, int64_t off, int64_t len);
// Fills like draw_view_rect, leaving out the one-pixel row when it lies in [y1, y2).
void draw_fill_sparing_underline(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t row, uint32_t flags);
// The heading style of a level from the view's six (levels above 5 take the sixth); null for
// level 0, without styles, or when the view turns heading styles off.
const HEADSTYLE* draw_head_style(HVIEW v, int level);
// how 1: selects a new solid brush of the style's band colour, keeping the brush it replaced in
// the style; how 2: the same with the view's background colour; how 0: selects the kept brush
// back and deletes the one made.
void draw_head_brush(HVIEW v, HEADSTYLE* hs, int how);
// The colour state for drawing a form field's value area (the given state while measuring or
// without a field).
int draw_field_color_mode(HVIEW v, const FORMFIELD* f, int state, uint32_t flags);
// 1 when the selection is shown and the logical position lies in [start, end).
int draw_in_selection(HVIEW v, int64_t pos);
// BitBlt of the bitmap into the target; nothing is buffered.
int draw_copy_bitmap(HVIEW v, HDC target, int x, int y, int w, int h, HDC source, int sx, int sy, uint32_t rop);
// 1 in role 33 when the packed id of the line's first word is one of the six short entries
// (indented 9/30 of a digit instead of 9/10).
int draw_is_short_entry(HVIEW v, int64_t lineoff);
// The menu line's state bits, with bit 30 following the caret line in views that mark it.
uint32_t draw_menu_line_state(HVIEW v, int64_t lineoff, int64_t n);
// Pixel x of the current column's right end (the window's text width in roles and kinds that
// have no columns).
int32_t draw_text_column_right(HVIEW v);
// Display line n, n-1, ... 1 that starts at the logical position; null when none.
DISPLINE* draw_find_displine(HVIEW v, int64_t n, int64_t pos);
// 1 when the line (logical offset of its start) starts with a TAB, or a table-cell tag (packed
// ids 148, 441) starts before its line break.
int draw_line_has_cells(HTEXT t, int64_t lineoff);
// which 1: the previous line, 0: the next; 1 when it equals the line at lineoff in the view's
// group column (255: the whole line).
int draw_same_as_neighbour(HVIEW v, int64_t lineoff, int which);
// flag set: the number at the string or the packed id of its first word; flag clear: the length
// of a leading digit run or word of at most 6 characters with its colon, else 0.
int64_t draw_label_prefix_len(const char* s, int flag);
// Edge bar width when the view shows its edge bar, else 0.
int draw_edge_bar_width(HVIEW v);
// The entry of the view's list-style table with the key (438219 + n styles list level n): the
// value of that display setting of the view's style, null when the style has none. It lives in
// the view's settings record, until their next reset.
enum : uint32_t { LISTSTYLE_KEY0 = 438219 };
const char* view_list_style(HVIEW v, uint32_t key);
// Per-line buffers are not used: 0, and no buffer.
int draw_line_buffer_available(HVIEW v);
HDC draw_line_buffer_create(HVIEW v, HDC dc, int w, int h);
// Sets the font size of the drawing to the view's base size plus step points (a negative sum
// takes a tenth of the base size); 1 when the font changed.
int draw_size_step(HVIEW v, int step);
// The outline level of a text line's first row that the outline or fold display keeps visible
// as a heading; 0 for any other row.
int draw_fold_level(HVIEW v, const DISPLINE* rec);
