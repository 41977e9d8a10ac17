#include "draw/drawfold.h"

#include <algorithm>

#include "draw/drawprim.h"
#include "draw/drawtag.h"
#include "host/gdi.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "view/dizaro.h"
#include "view/font.h"

int32_t draw_fold_box_size(HVIEW v) { return v && v->halfwidth >= 10 ? 11 : 9; }

int32_t draw_fold_column_width(HVIEW v) { return draw_fold_box_size(v) + 4; }

int32_t draw_fold_mark(HVIEW v, int32_t x, uint32_t flags) {
    if (!v) return x - 3;
    const bool folded = flags & 1;
    if (v->rd.capture) {
        v->capsign = folded ? 2 : 1;
        return x - 3;
    }
    if (!v->rd.drawing) return x - 3;
    const int32_t size = draw_fold_box_size(v), left = x - (size + 4) + 1;
    const int32_t scale = v->unitscale > 0 ? v->unitscale : 1;
    const bool upright = v->hwnd && (v->hwnd->bits2 & WND2_VERTICAL);
    const uint16_t glyph = upright ? (folded ? 0x25BC : 0x25C0) : (folded ? 0x25B6 : 0x25BC);
    MARKFONT mf(v, 80);
    const uint32_t oldcolor = draw_set_text_color(v, v->rd.foldcolor);
    int32_t gw = draw_wtext_width(v, nullptr, &glyph, 1, nullptr, 0);
    int32_t gx = left * scale + std::max(0, (size * scale - gw) / 2);
    draw_textout(v, nullptr, gx, v->drawtop + v->rd.textofs + (mf.oldheight - mf.height) / 2, &glyph, 1, nullptr, 1);
    draw_set_text_color(v, oldcolor);
    return x - 3;
}
