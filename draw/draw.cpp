#include "draw/draw.h"

#include <algorithm>
#include <climits>

#include "draw/drawmargin.h"
#include "draw/drawprim.h"
#include "draw/drawstate.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "text/text.h"
#include "text/textchr.h"
#include "ui/uimetrics.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/fontmetrics.h"
#include "view/lineindent.h"
#include "view/viewkind.h"

namespace {
constexpr int kComboKind = 47601293;
constexpr int32_t kPdfDpi = 8640;

int32_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
}  // namespace

int chr_is_western(uint32_t unit, int flag) {
    uint32_t u = unit & 0xFFFF;
    return u >= (flag ? 192u : 128u) && u <= 8191 ? 1 : 0;
}

HDC draw_get_dc(HVIEW v) {
    if (!v) return nullptr;
    HDC dc = v->paintdc ? v->paintdc : v->hwnd;
    if (v->dcnest++ == 0 && dc) {
        draw_set_zoom(v, dc);
        VIEWFONT* f = v->measurefont ? v->measurefont : v->curfont;
        if (f && f->handle) SelectObject(dc, f->handle);
    }
    return dc;
}

void draw_release_dc(HVIEW v) {
    if (v && v->dcnest > 0) v->dcnest--;
}

int draw_bar_width(HVIEW v) {
    if (v && v->thinbar) return 2;
    return win_ui_size() / 20;
}

int draw_has_dropdown(HVIEW v) {
    if (!v) return 0;
    return (v->kind == kComboKind && v->strip) || v->dropdown ? 1 : 0;
}

int draw_number_width(HVIEW v) {
    if (!draw_shows_numbers(v)) return 0;
    // The number area and the gap after it: one digit, 2 px in diary layout.
    int64_t gap = v->mg.diary ? 2 : draw_number_digit_width(v);
    return int(std::min<int64_t>(int64_t(draw_number_area_width(v)) + gap * scale_of(v), INT_MAX));
}

int draw_left_gap(HVIEW v) {
    if (!v) return 0;
    switch (v->gapmode) {
    case 1: return (v->halfwidth > 0 ? v->halfwidth : v->fullwidth / 2) / 2;
    case 2: return std::max(v->gapwidth, 0);
    default: return 0;
    }
}

int32_t draw_wrap_width(HVIEW v) {
    if (!v) return 0;
    int64_t px = v->wrapwidth;
    if (view_is_list_kind(v) && v->hwnd) {
        RECT r{};
        GetClientRect(v->hwnd, &r);
        px = r.right - r.left;
    } else if (px == 0) {
        return INT32_MAX;
    }
    return int32_t(std::clamp<int64_t>(px * scale_of(v), 0, INT32_MAX));
}

int32_t view_column_width(HVIEW v) {
    if (!v) return 0;
    int32_t n = v->columns;
    if (n < 1 || n > 7) return v->wrapwidth;
    return (v->wrapwidth - v->columngap * (n - 1)) / n;
}

int view_line_unaligned(HVIEW v, int64_t pos, int) {
    if (!v || !v->text || !v->text->buf || pos < 0 || pos >= text_len(v->text)) return 1;
    HTEXT t = v->text;
    // Line-end bytes are never trail bytes, so the line starts after the last one before pos.
    int64_t ls = pos;
    while (ls > 0 && t->buf[text_physpos(t, ls - 1)] != '\n' && t->buf[text_physpos(t, ls - 1)] != '\r') ls--;
    DRAWSTATE ds{};
    return layout_line_indent(v, t->buf + text_physpos(t, ls), &ds) ? 0 : 1;
}

int32_t view_points_to_dots(HVIEW v, int32_t n, int32_t* rem) {
    if (rem) *rem = 0;
    if (!v || (!v->printdc && !v->hasprinter && !v->pdfdc)) return 0;
    // PDF output has its own resolution; a printer its horizontal dots per inch.
    int64_t p = int64_t(n) * (v->pdfdc || v->pdfout ? kPdfDpi : v->devres);
    if (rem) *rem = int32_t(p % 72);
    return int32_t(p / 72);
}

int32_t view_text_width(HVIEW v, int, const char* s, int64_t len) {
    if (!v || !s || len <= 0) return 0;
    VIEWFONT* f = v->curfont ? v->curfont : v->measurefont;
    FONTMETRICS* m = font_metrics_get(v, f, 1);
    HDC dc = v->paintdc ? v->paintdc : v->hwnd;
    int64_t w = 0;
    char tmp[10];
    for (int64_t i = 0; i < len;) {
        const char* c = layout_char_bytes(s + i, len - i, tmp);
        w += chr_width(c, m, dc, f ? f->handle : nullptr);
        i += std::clamp<int64_t>(text_chrlen(c), 1, len - i);
    }
    return int32_t(std::min<int64_t>(w / scale_of(v), INT32_MAX));
}
