#include "view/draw.h"

#include "ui/window.h"
#include "view/dizaro.h"

namespace {
constexpr int kComboKind = 47601293;
}

int draw_bar_width(HVIEW v) {
    if (v && v->thinbar) return 2;
    return win_ui_size() / 20;
}

int draw_has_dropdown(HVIEW v) {
    if (!v) return 0;
    return (v->kind == kComboKind && v->strip) || v->dropdown ? 1 : 0;
}

// ---- cursor rectangles of the hosting view ----

int draw_column_x(HVIEW, int) { return 0; }
int draw_number_width(HVIEW) { return 0; }
