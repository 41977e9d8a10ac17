// Ruled tables drawn from box-drawing characters: one row per text line, cells separated by
// TABs, each cell opening with a frame character whose arms are the rules meeting at the cell's
// top-left corner. A right arm is the rule along the top of the next cell, a down arm the rule
// on the cell's left through the whole row; the line above draws the up arm with its own down
// arm, so there is none, and a left arm is covered by the right arm before it.
#pragma once
#include <cstdint>

#include "draw/drawstate.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Frame characters that close a row at its bottom right; the corner joint is drawn after them.
enum : uint32_t {
    BOX_UL = 0x84A3,    // ┘
    BOX_UHL = 0x84AE,   // ┛
    BOX_ULLH = 0x8072A1,  // ┙: up light, left heavy
    BOX_UHLL = 0x8072A2,  // ┚: up heavy, left light
    BOX_CROSS = 0x8072FB, // ╳: holds a cell's place, draws nothing
};

// Modes of rtable_draw_cell.
enum : int { RTD_CELL = 0, RTD_LINEEND = 1, RTD_WRAPEND = 2 };

// 1 when code is one of the 41 frame characters. The left arm and the spare bits are cleared
// first for any code; a frame character then sets its left arm always and its down and right
// arms where it has them, so arms pending from an earlier character stay until drawn.
int rtable_box_class(uint32_t code, DRAWSTATE* ds);
// The character code at p (one byte, two bytes, or the three bytes of the extended form).
uint32_t rtable_chrcode(const char* p);
// For a frame character at p: its code into ds and its byte length (2 or 3); else 0.
int rtable_box_len(HTEXT t, const char* p, DRAWSTATE* ds);
// One straight frame line, horizontal when y1 equals y2, else vertical.
void rtable_draw_rule(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int heavy);
// Draws the pending arms of the last frame character and clears them: mode RTD_CELL at a cell
// boundary, RTD_LINEEND at the end of a table line, RTD_WRAPEND at the end of a display line of
// a wrapped or block-mode row.
void rtable_draw_cell(HVIEW v, DRAWSTATE* ds, int mode);
// Thickness in device dots of a rule of that weight: 0 on screen (one pixel is drawn).
int32_t rtable_rule_thickness(HVIEW v, int heavy);
