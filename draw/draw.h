// The line renderer's small measures of a view: its device context for measuring, the widths
// of its margins, bars and text column, and the predicates the window-system emulation asks.
// x values are in view units (x units: view units per pixel times pixels) unless marked px.
#pragma once
#include <cstdint>

#include "draw/pagegeom.h"  // draw_column_x

struct tagWND;
typedef tagWND* HDC;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct HEADSTYLE;

// 1 for a UTF-16 unit (low 16 bits) from 128 (192 with flag) to 8191: the non-CJK letters that
// are measured with proportional widths.
int chr_is_western(uint32_t unit, int flag);

// The view's device context, nested: the first call selects the view's zoom and its measuring
// font; draw_release_dc gives it up when the count returns to 0.
HDC draw_get_dc(HVIEW v);
void draw_release_dc(HVIEW v);

// Thickness in pixels of the view's edge bars: 2 with the thin-bar flag, else the UI base size
// divided by 20.
int draw_bar_width(HVIEW v);
// 1 when the view shows a drop-down strip at its right edge, else 0 (also for null).
int draw_has_dropdown(HVIEW v);
// The line-number margin in x units: the number area of the view's digits and one digit more
// for the separator, 0 when the view shows no numbers.
int draw_number_width(HVIEW v);
// Gap before the text column (px): none, half a character, or the configured gap.
int draw_left_gap(HVIEW v);
// Width available for the text (x units): the client width for list kinds, 2147483647 when
// the view has no wrap width.
int32_t draw_wrap_width(HVIEW v);
// The width of one text column (px): with 1 to 7 columns, the wrap width less the gaps between
// the columns, shared out; otherwise the wrap width.
int32_t view_column_width(HVIEW v);
// 1 when the text line at the logical position carries no column-alignment marker: the line-head
// analysis finds no column separators in it. 1 beyond the text.
int view_line_unaligned(HVIEW v, int64_t pos, int mode);
// n points in device dots: n x the device resolution / 72 (8640 dpi for PDF output, else the
// printer's), the remainder into rem (may be null); 0 for a view without a printer context.
int32_t view_points_to_dots(HVIEW v, int32_t n, int32_t* rem);
// Width in pixels of the string drawn in the view's current font (the second argument is
// unused, 0).
int32_t view_text_width(HVIEW v, int unused, const char* s, int64_t len);
// draw_head_style is draw/drawhelp.h's.
