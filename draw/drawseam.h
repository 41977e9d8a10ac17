// What the frame routines of ruled tables and the table commands call of the line renderer's
// drawing side and of the view's relayout before they exist. Each function has the name its
// module gives it and does the least that is true of it; that module replaces them (the linker
// names any that stayed behind).
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Flags of draw_view_rect.
enum : uint32_t {
    DVR_INCLUSIVE = 0x1,   // one more pixel right and below
    DVR_PRINTJOB = 0x10,   // draw also while a print job lays the view out
    DVR_ALWAYS = 0x200,    // draw even when the view's drawing is suppressed
};

// Fills the rectangle with the brush selected into the view's window. x is in view units
// (divided by the unit scale here), y in pixels. Nothing while a print job lays the view out
// unless DVR_PRINTJOB is given; 1 when something was filled.
int draw_view_rect(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t flags);
// 1 when the text line at the logical position carries no column-alignment marker. Until the
// line-head analysis exists, a line carries one when it is a row by the view's alignment mode:
// every line in mode 2, a line holding "|" in mode 4, a TAB after the leading TABs in the other
// non-zero modes; nothing in mode 0, or beyond the text.
int view_line_unaligned(HVIEW v, int64_t pos, int mode);
// Realigns display lines first..last at once. Until display lines exist the call is only
// counted; the text cursor stays where it is.
void view_realign_lines(HVIEW v, int64_t first, int64_t last);

// Tests: the realignment calls since the last clear, and the rows of the last one.
int drawseam_realign_count();
void drawseam_realign_last(int64_t* first, int64_t* last);
void drawseam_clear();
