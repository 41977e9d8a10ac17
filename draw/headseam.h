// The heading decorations the paragraph frame calls before they exist: each function has the
// name and arguments its own module gives it and does nothing; when that module defines it, the
// function here goes.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct HEADSTYLE;
struct DRAWSTATE;

// Sides of a heading style's decoration items.
enum : uint32_t {
    HEADSIDE_RULE = 306,          // the etched rule
    HEADSIDE_TOP = 26476,
    HEADSIDE_LEFT = 566588,
    HEADSIDE_RIGHT = 30662372,
    HEADSIDE_BOTTOM = 147086185,
};

// The style's decoration items of one side for the current display line; a is the first-line
// flag for the left and right sides, the x start (x units) for the others. Nothing yet.
void draw_head_bands(HVIEW v, HEADSTYLE* hs, int32_t a, int32_t xend, uint32_t side, DRAWSTATE* ds);
// Runs the style's paint program over the current display line. Nothing yet.
void draw_head_paint(HVIEW v, HEADSTYLE* hs);
