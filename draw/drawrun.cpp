#include "draw/drawrun.h"

#include "view/dizaro.h"

// Least bodies until the cells are drawn: the pen stays where the cell starts.
int32_t draw_run(HVIEW v, int32_t x, const char*, int64_t code, int64_t) {
    if (!v) return x;
    if (code != CELL_EOF) v->drawcurx = x;
    return v->drawcurx;
}

int32_t draw_text(HVIEW v, int32_t x, const char* text, int64_t length) {
    return draw_run(v, x, text, CELL_TEXT, length);
}

int32_t draw_tagged_text(HVIEW v, int32_t x, const char*, int64_t, int32_t, int32_t, int) {
    if (v) v->drawcurx = x;
    return x;
}
