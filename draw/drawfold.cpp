#include "draw/drawfold.h"

#include <algorithm>

#include "draw/drawprim.h"
#include "draw/drawtag.h"
#include "edit/viewutil.h"
#include "host/gdi.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "view/ovw.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/font.h"
#include "view/geom.h"

namespace {

constexpr uint8_t kOutlineRole = 53;
constexpr int32_t kOutlineListKind = 15775116;

int32_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }

bool shown(const DISPLINE* r) { return r && r->height && !(r->flags & (DLF_HIDDEN | DLF_INFOLD)); }

// Forms that leave level-3 rows without marks.
bool form_owner(HVIEW v) { return v->formkind == 890575 || v->formkind == 890824 || v->formkind == 32916278; }

}  // namespace

int32_t draw_fold_box_size(HVIEW v) { return v && v->halfwidth >= 10 ? 11 : 9; }

int32_t draw_fold_column_width(HVIEW v) { return draw_fold_box_size(v) + 4; }

int32_t draw_tree_level_x(HVIEW v, int level) {
    if (!v || !v->tr.on) return 0;
    const int32_t cw = v->halfwidth > 0 ? v->halfwidth : 8;
    const int64_t step = v->role == kOutlineRole ? 0 : int64_t(std::max(level, 0)) * cw;
    return int32_t(std::min<int64_t>(draw_fold_column_width(v) + step, INT32_MAX / 4));
}

int draw_next_line_hidden(HVIEW v, int64_t n) {
    if (!v || n < 1) return 0;
    const DISPLINE* next = view_line(v, n + 1, !v->freeze);
    return next && (next->flags & DLF_INFOLD) ? 1 : 0;
}

int64_t draw_next_sibling(HVIEW v, int64_t n, int level) {
    if (!v || n < 1) return 0;
    const DISPLINE* self = view_line(v, n, 0);
    if (!self || self->level < level) return 0;
    for (int64_t k = n + 1;; k++) {
        const DISPLINE* r = view_line(v, k, !v->freeze);
        if (!r) return 0;
        if (!shown(r)) continue;
        if (r->level < level) return 0;
        if (r->level == level) return k;
    }
}

int32_t draw_fold_mark(HVIEW v, int32_t x, uint32_t flags) {
    if (!v) return x - 3;
    const bool folded = flags & 1;
    if (v->rd.capture) {
        v->capsign = folded ? 2 : 1;
        return x - 3;
    }
    if (!v->rd.drawing) return x - 3;
    const int32_t size = draw_fold_box_size(v), left = x - (size + 4) + 1;
    const int32_t scale = scale_of(v);
    const bool upright = v->hwnd && (v->hwnd->bits2 & WND2_VERTICAL);
    const uint16_t glyph = upright ? (folded ? 0x25BC : 0x25C0) : (folded ? 0x25B6 : 0x25BC);
    MARKFONT mf(v, 80);
    const uint32_t oldcolor = draw_set_text_color(v, v->rd.foldcolor);
    int32_t gw = draw_wtext_width(v, nullptr, &glyph, 1, nullptr, 0);
    // Centred in the mark's box [left, x - 3].
    int32_t gx = left * scale + std::max(0, (size * scale - gw) / 2);
    draw_textout(v, nullptr, gx, v->drawtop + v->rd.textofs + (mf.oldheight - mf.height) / 2, &glyph, 1, nullptr, 1);
    draw_set_text_color(v, oldcolor);
    return x - 3;
}

int32_t draw_fold_mark_of_line(HVIEW v, int32_t x, int64_t n, const DISPLINE*, uint32_t flags) {
    if (!v) return x - 3;
    // Without an overview a block fold shows as folded when the next row is hidden; in an
    // overview, a split row's mark is folded while the rest of its text line is out of the
    // overview, any other row's while the block it heads is.
    if (draw_next_line_hidden(v, n)) flags |= 1;
    else if (v->ovw) {
        const DISPLINE* r = view_line(v, n, 0);
        if (ovw_split_row(v, r) ? ovw_line_has_hidden(v, n) : ovw_block_folded(v, n)) flags |= 1;
    } else if (const DISPLINE* next = view_line(v, n + 1, !v->freeze); next && (next->flags & DLF_HIDDEN)) {
        flags |= 1;
    }
    return draw_fold_mark(v, x, flags);
}

void draw_outline_tree(HVIEW v, int64_t n, const DISPLINE* rec, int drawing) {
    if (!v || !rec) return;
    const int32_t u = scale_of(v);
    const int32_t a = v->drawcurx / u;
    const int L = rec->level;
    const int32_t e = a + draw_tree_level_x(v, L);
    if (!drawing || !v->tr.on || v->rd.capture) {
        if (v->rd.capture && v->tr.on && view_has_children(v, n)) draw_fold_mark(v, e, (rec->flags & DLF_FOLDED) ? 1 : 0);
        v->drawcurx = e * u;
        return;
    }
    // The painter has cleared the row's band: the fold columns need no fill of their own.
    HDC dc = v->paintdc ? v->paintdc : v->hwnd;
    // Stems reach one row past the band, which the next row paints over: no gaps between rows.
    const int32_t top = v->drawtop, bottom = v->drawtop + v->drawheight;
    const int32_t mid = top + v->drawheight / 2;
    const int32_t size = draw_fold_box_size(v), fcw = draw_fold_column_width(v);
    auto xat = [&](int i) {
        int32_t x = a + draw_tree_level_x(v, i) - fcw + size / 2;
        return x + (x & 1);
    };
    const bool listrule = v->kind == kOutlineListKind && L > 1;
    const bool head = rec->flags & DLF_HEAD;
    // Arm.
    bool arm = true;
    if (v->role == kOutlineRole) {
        int deepest = v->defaultlevel ? v->defaultlevel : 7;
        if (L == deepest && draw_next_sibling(v, n, L)) arm = false;
    } else if (v->tr.three && (L > 3 || (L == 3 && !head))) {
        arm = false;
    }
    if (arm) draw_grey_segment(dc, xat(L), mid, e - 1, mid);
    // Stems.
    if (!v->tr.linked || v->tr.whole || listrule) {
        int from = v->tr.from2 ? 2 : listrule ? 3 : std::max<int>(v->tr.firstlevel, 1);
        for (int i = from; i <= L; i++) {
            if (v->tr.three && i > 3) break;
            bool cont = draw_next_sibling(v, n, i) != 0;
            if (v->tr.three && i == 3 && !head) {
                const DISPLINE* next = view_line(v, n + 1, 0);
                cont = next && !(next->flags & DLF_HEAD);
            }
            const int32_t x = xat(i);
            if (i == L) {
                if (v->tr.three && i == 3 && !head && !cont) continue;
                if (view_prev_visible_line(v, n) || view_parent_heading(v, n))
                    draw_grey_segment(dc, x, top, x, cont ? bottom + 1 : mid + 1);
                else if (cont)
                    draw_grey_segment(dc, x, mid, x, bottom + 1);
            } else if (cont) {
                draw_grey_segment(dc, x, top, x, bottom + 1);
            }
        }
    }
    // The mark goes over the lines.
    if (!(L == 3 && form_owner(v)) && view_has_children(v, n) &&
        (!v->tr.linked || listrule || (v->tr.level1 && L == 1)))
        draw_fold_mark(v, e, (rec->flags & DLF_FOLDED) ? 1 : 0);
    v->drawcurx = e * u;
}
