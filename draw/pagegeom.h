// Page and column geometry of painting: where the columns, rows and spread pages of a view lie,
// and the backgrounds and frames painted around its lines. x runs along the lines and y across
// them in both writing directions; vertical writing gets the same numbers and the window's
// vertical mode turns them at the device. Column x values are pixels from the text's left edge;
// the fill routines take x in x units, as draw_view_rect does.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Geometry ----
// Columns in force: the override of a block with its own count, else the view's (at least 1).
int view_column_count(HVIEW v);
// The text extent across lines (client height, or width in vertical writing) and the usable
// part of it (without the top margin).
int32_t view_text_extent(HVIEW v);
int32_t view_usable_extent(HVIEW v);
// x (px) of text column c; for c at or beyond the column count the text's right edge (printing:
// paper width less the right print margin; spread page 1: after the gap).
int32_t draw_column_x(HVIEW v, int c);
// Right edge (px) of column c's text: its x plus the column width.
int32_t draw_column_right(HVIEW v, int c);
// Enters the view's current column (rd.colindex): its x into drawcolx and y 0 into drawtop; in
// horizontal list paging the band's y, and with fill the band's left strip is filled.
void draw_column_enter(HVIEW v, int fill);
// Offset of column c across lines: c x row height (page layout without page modes: c x the
// usable extent).
int32_t view_column_y(HVIEW v, int c);
// Offset of row r: min(r, rows) x (row height + row gap).
int32_t view_row_y(HVIEW v, int r);
// rows x row height + (rows - 1) x row gap.
int32_t view_rows_extent(HVIEW v);
// Offset of spread page k: k x (page extent + spread gap); with a printer and no page layout,
// k x half the paper width.
int32_t view_lineheight_n(HVIEW v, int k);
// Horizontal list paging: maps a column's x range into the window band; 1 when it mapped.
int view_column_span(HVIEW v, int32_t* x0, int32_t* x1);
// A printing view, or a print preview with the print-layout option.
int view_is_print_layout(HVIEW v);
// With mirrored margins in print layout: spread page 1 of two, or an even single page.
int view_is_mirror_page(HVIEW v);
// Week rows of a month diary; other views: the row count unchanged.
int32_t view_diary_weeks(HVIEW v, int tomonthend);

// ---- Fills and frames ----
// Fills the rectangle (x in x units, y px) with the background of the current colour state.
// Flags: bit 0 plain fill; 4 spans rows; 0x10 repeats on spread page 1; 32 the last row.
int draw_fill_frames(HVIEW v, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t flags);
// As draw_fill_frames, the part past the current column's frame first.
int draw_fill_columns(HVIEW v, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t flags);
// The frame of the current column, or of every column, when column frames are on.
void draw_column_frame(HVIEW v);
void draw_column_frames(HVIEW v);
// The area above the text (the top margin) in the normal colour state.
void draw_top_area(HVIEW v);
// Header and footer lines of the page (page layout with a header or footer set).
void draw_header_footer(HVIEW v, int64_t n);
