#include "draw/drawseam.h"

#include "view/dizaro.h"

namespace {
int g_realigns = 0;
int64_t g_first = 0, g_last = 0;
}  // namespace

void view_realign_lines(HVIEW v, int64_t first, int64_t last) {
    if (!v) return;
    g_realigns++;
    g_first = first;
    g_last = last;
}

int drawseam_realign_count() { return g_realigns; }

void drawseam_realign_last(int64_t* first, int64_t* last) {
    if (first) *first = g_first;
    if (last) *last = g_last;
}

void drawseam_clear() { g_realigns = 0, g_first = g_last = 0; }
