// Lists whose items stand side by side, and the look of list and menu rows. In a horizontal list
// of the list kinds every visible display line is an item in a column of its own, as wide as its
// row's tabx; items that pass the band's width continue one band (a line pitch) lower. Item x
// values are virtual: band x band width + the x within the band, so that the paint walk's column
// span takes them into the band (x modulo the band width).
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// 1 for a view of the list kinds (view_is_list_kind) laid out side by side: horizontal, and not a
// tab list turned vertical.
int draw_list_side_by_side(HVIEW v);
// 1 for a list of one item a row (a candidate or word list, a tab list turned vertical): its caret
// row is its current item and is drawn in the selection's colours across the row, as a menu's is.
int draw_list_marks_caret_row(HVIEW v);
// The height of a band (px): the row pitch (a dialog's buttons have a pitch of their own).
int32_t draw_list_band_pitch(HVIEW v);
// The width of a band (px): the text's extent along the lines, at least 1.
int32_t draw_list_band_width(HVIEW v);
// x (px, virtual) of item n (from 0, counted from the view's top line). With n = 2147483647 and
// flags 4 the number of items; for n at or past the count the end of the last item's band.
int32_t draw_list_item_x(HVIEW v, int64_t n, int flags);
// The band of item n (from 0), and its right edge (virtual px: its x plus its width).
int32_t draw_list_item_band(HVIEW v, int64_t n);
int32_t draw_list_item_right(HVIEW v, int64_t n);
// While held (on 1 ... on 0, nested), the view's items are placed once: a paint walk holds them
// for its length. A hold for another view while one is held is ignored (its answers are fresh).
void draw_list_hold(HVIEW v, int on);
// The bands the items need at the given band width (px), at least 1.
int draw_list_bands(HVIEW v, int32_t width);
// The client rectangle (px) of display line n's item cell; 0 when it is no shown item.
int draw_list_item_rect(HVIEW v, int64_t n, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);

// ---- The look of rows ----
// 1 for the menu views (kinds 613533 and 22087196).
int draw_is_menu_view(HVIEW v);
// The width (px) of a menu caption as drawn: without the "&" of its access character, "&&" as
// one "&".
int32_t draw_menu_caption_width(HVIEW v, const char* p, int64_t n);
// The width (px) of a menu's check column when some shown entry carries a check or radio mark.
int32_t draw_menu_check_width(HVIEW v);
// Draws display line row of a menu view, or an item of a side-by-side list, over its band from
// x (x units) to the item's right edge: the current item in colour state 1, greyed entries in
// grey, check and radio marks, separators as a grey line, the access character underlined.
// 1 when it drew the row, 0 when the row is none of these (the caller draws it as text).
int draw_list_row(HVIEW v, int64_t phys, int64_t row, const DISPLINE* rec, intptr_t x);
// The frame of a popup menu's list: a grey line round its client area, drawn after each paint
// (the rows run from edge to edge). Nothing for other views.
void draw_list_frame(HVIEW v);
