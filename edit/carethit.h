// Hit testing a display line by x: the text boundary under a pixel x, with the view's rules for
// rounding, the visible area, the end of a row and the Markdown hard break; and the text position
// under a window point.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagPOINT;
typedef tagPOINT POINT;

enum : int {
    CHX_VISIBLE = 1,  // a boundary left of the visible area steps one character right
    CHX_CARET = 2,    // the result becomes the caret column; the caret's end-of-row rule
    CHX_ROUND = 4,    // a hit in the right part of a character goes after it (bar carets)
    CHX_LEFTOF = 8,   // answer whether x lies left of the text
};

// The physical text offset of the boundary at pixel x on display line line; -1 when the line
// does not exist. With CHX_LEFTOF 1 or 0 instead. x is in device units (pixels on screen) from the
// row's origin, the text column's left edge after the horizontal scroll (negative in a left
// margin), as view_hittest answers it and as the caret x is kept; this is where it turns into the
// renderer's x units (x times the view's unit scale, one pixel further right on screen).
int64_t caret_hit_x(HVIEW v, int64_t line, int32_t x, int flags);
// Puts the caret column of line under the desired x (vertical moves).
int64_t caret_hit_desired_x(HVIEW v, int64_t line, int rounding);
// 1 when the caret stands between characters.
int caret_is_bar(HVIEW v);
// Width units of the characters of a byte range: 2 for the wide classes, else 1.
int64_t caret_char_units(const char* bytes, int64_t length);
int64_t caret_units_before_last(const char* bytes, int64_t length);
// The logical text position under a window point (client coordinates), -1 when none.
int64_t view_pos_from_point(HVIEW v, const POINT* pt);
// The value of the attribute with that letter in an inline tag's text (0x1D letter '=' value), or
// of the unnamed one (0x1D '=' right after the name) for letter 0; null when absent. *len (may be
// null) gets the value's length.
const char* tag_attr_value(const char* tag, const char* end, char letter, int64_t* len);
