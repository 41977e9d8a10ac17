// A grid font for benchmarks of the layout: half-width characters 8 px, full-width ones 16 px,
// in view units of 1,000 per pixel, so that measuring costs what the lookup costs.
#pragma once
#include "base/mem.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/fontmetrics.h"

struct BenchGrid {
    FONTMETRICS m{};
    VIEWFONT f{};
    BenchGrid() {
        for (int i = 0; i < FM_WIDTHS; i++) m.widths[i] = (i >= FM_SJIS && i < FM_KANA ? 16 : 8) * 1000;
        m.fullwidth = 16000;
        m.fullwidthpx = 16;
        m.defwidth = 8000;
        f.metrics = &m;
    }
};

// A view record measured with the grid font, rows wrapped at 80 half-width characters; no text.
inline HVIEW bench_grid_view() {
    static BenchGrid grid;
    HVIEW v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->unitscale = 1000;
    v->measurefont = &grid.f;
    v->linepitch = v->lineheight = 20;
    v->wrapwidth = 80 * 8;
    return v;
}
