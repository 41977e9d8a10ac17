// The ruler: a band along the text's line direction with a scale in character units, ticked at
// every unit (minor ticks) or at every interval, and numbered at the interval, so that the writer
// sees columns (horizontal writing) or positions down the line (vertical writing). The host's
// non-client painter calls ruler_draw once per text column with the band's rectangle.
//
// The ruler settings are the view style integer RULER_STYLE: bits 0-3 the interval (0: no
// ruler), bit 4 the minor ticks, bit 0x2000 a tick at position 0.
#pragma once
#include <cstdint>

#include "base/inert.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

enum : uint32_t {
    RULER_STYLE = 31228614,
    RULER_INTERVAL = 0xF,
    RULER_MINOR = 0x10,
    RULER_TICK0 = 0x2000,
    RULER_DIGIT0 = 680895,  // symbols 680895 to 680904: "0" to "9"
};
enum : int {
    RULER_DIGIT_W = 6,
    RULER_DIGIT_H = 10,
    RULER_MINOR_LEN = 3,
};

// Draws the ruler of text column `column` into the band rectangle of the view's window.
void ruler_draw(HVIEW v, HDC dc, int column, const RECT* band);
// One digit symbol at (x, y) in the current text colour.
void ruler_digit(HVIEW v, HDC dc, int32_t digit_symbol, int x, int y);
