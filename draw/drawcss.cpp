// The line renderer's style-sheet path. The paragraph's record gives the space its elements take
// on the left and right (text inset and narrower wrap) and the items drawn in the row's band:
// left and right fills and borders run down the band, markers stand before the first row's
// text, a rule crosses the column in the middle of the band. Everything goes through the
// view's rectangle primitive, so printing and PDF output draw it too.
#include "draw/drawcss.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "draw/drawwalk.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "markdown/css.h"
#include "markup/tagrec.h"
#include "text/linetab.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"

using drawwalk::scale_of;

namespace {

// The insets of the last paragraph asked for, while the text and the sheet stay the same.
struct InsetCache {
    HVIEW v = nullptr;
    HTEXT sheet = nullptr;
    int64_t line = 0;
    int32_t modcount = -1;
    int32_t left = 0, right = 0;
};
thread_local InsetCache g_insets;

int32_t c32(int64_t x) { return int32_t(std::clamp<int64_t>(x, INT32_MIN / 2, INT32_MAX / 2)); }

void fill(HVIEW v, uint32_t color, int64_t x1, int32_t y1, int64_t x2, int32_t y2) {
    if (x2 <= x1 || y2 <= y1) return;
    HBRUSH b = CreateSolidBrush(color & 0xFFFFFF);
    if (!b) return;
    HGDIOBJ old = SelectObject(v->hwnd, b);
    draw_view_rect(v, c32(x1), y1, c32(x2), y2, DVR_PRINTJOB);
    draw_unselect(v->hwnd, old, b);
    DeleteObject(b);
}

bool active(HVIEW v) { return v && v->cssdraw && v->text && !v->rd.capture; }

}  // namespace

void draw_css_forget(HVIEW v) {
    if (g_insets.v == v) g_insets = InsetCache{};
}

void draw_css_insets(HVIEW v, int64_t linestart, int32_t* left, int32_t* right) {
    *left = *right = 0;
    if (!active(v)) return;
    const int64_t n = text_linenumof(v->text, linestart);
    if (n <= 0) return;
    InsetCache& c = g_insets;
    if (c.v == v && c.sheet == v->csssheet && c.line == n && c.modcount == v->text->modcount && v->csssheet) {
        *left = c.left;
        *right = c.right;
        return;
    }
    const int32_t keep = v->cssparano;
    v->cssparano = int32_t(std::min<int64_t>(n, INT32_MAX));
    const HEADSTYLE* hs = md_css_parse(v, n, 0, nullptr);
    v->cssparano = keep;
    if (hs) {
        *left = std::max(0, hs->box[HSIDE_LEFT].margin + hs->box[HSIDE_LEFT].padding);
        *right = std::max(0, hs->box[HSIDE_RIGHT].margin + hs->box[HSIDE_RIGHT].padding);
    }
    c = InsetCache{v, v->csssheet, n, v->text->modcount, *left, *right};
}

int32_t draw_css_lead(HVIEW v, const DISPLINE* rec) {
    if (!active(v) || !rec) return 0;
    int32_t l = 0, r = 0;
    draw_css_insets(v, int64_t(rec->pos), &l, &r);
    return c32(int64_t(l) * scale_of(v));
}

int64_t draw_css_row(HVIEW v, int64_t phys, int64_t linestart, const DISPLINE* rec, int64_t x) {
    if (!active(v) || !rec) return x;
    HTEXT t = v->text;
    const int64_t ls = text_logpos(t, linestart >= 0 ? linestart : text_linestart(t, phys));
    const int64_t n = text_linenumof(t, ls);
    if (n <= 0) return x;
    const bool first = text_logpos(t, phys) == ls;
    // Rows past the text's end belong to no paragraph.
    if (text_logpos(t, phys) >= text_len(t)) return x;
    v->cssparano = int32_t(std::min<int64_t>(n, INT32_MAX));
    HEADSTYLE* hs = md_css_parse(v, n, first ? CSSP_FIRSTROW : 0, nullptr);
    if (!hs) return x;
    const int64_t u = scale_of(v);
    const int32_t ytop = v->drawtop, ybot = v->drawtop + (v->drawheight ? v->drawheight : v->lineheight);
    // The column's far edge: the wrap width, else the window's.
    int64_t width = v->wrapwidth;
    if (width <= 0 && v->hwnd) {
        RECT cr{};
        GetClientRect(v->hwnd, &cr);
        width = std::max<int64_t>(0, (cr.right - cr.left) - x / u);
    }
    const int64_t right = x + width * u;
    const int32_t left = hs->box[HSIDE_LEFT].margin, rightin = hs->box[HSIDE_RIGHT].margin;
    const uint32_t pagebg = v->csspage ? v->csspage->bgcolor : v->textbg;
    const bool drawing = v->rd.drawing;
    v->rd.drawing = 1;
    // The content's own background, between the insets.
    if ((hs->bgcolor & 0xFFFFFF) != (pagebg & 0xFFFFFF)) fill(v, hs->bgcolor, x + left * u, ytop, right - rightin * u, ybot);
    if (v->csspara && &v->csspara->hs == hs) {
        const CSSPARA* para = v->csspara;
        for (int i = 0; i < para->nitems; ++i) {
            const STYLEBOX& b = para->items[i];
            switch (b.side) {
            case SBS_LEFT:
                if (b.kind == SBK_FILL) fill(v, b.color, x + b.pos * u, ytop, x + (int64_t(b.pos) + b.thick) * u, ybot);
                else if (first) {
                    // A marker: a square bullet, a wider bar for a number, on the first row's middle.
                    const int32_t s = std::max(2, b.thick);
                    const int32_t ym = (ytop + ybot) / 2;
                    const int64_t w = b.kind == SBK_NUMBER ? 2 * s : s;
                    fill(v, b.color, x + b.pos * u, ym - s / 2, x + b.pos * u + w * u, ym - s / 2 + s);
                }
                break;
            case SBS_RIGHT:
                if (b.kind == SBK_FILL) fill(v, b.color, right - (int64_t(b.pos) + b.thick) * u, ytop, right - b.pos * u, ybot);
                break;
            case SBS_RULE: {
                const int32_t ym = (ytop + ybot) / 2;
                fill(v, hs->textcolor, x + left * u, ym, right - rightin * u, ym + 1);
                break;
            }
            default: break;  // top and bottom items need the layout's space above and below
            }
        }
    }
    v->rd.drawing = drawing;
    if (hs->textcolor != v->textfg) draw_set_text_color(v, hs->textcolor);
    return x + int64_t(left + std::max(0, hs->box[HSIDE_LEFT].padding)) * u;
}

int draw_css_inline(HVIEW v, uint32_t kind, int64_t* color, int* bold) {
    if (!active(v) || !kind || !v->csssheet) return 0;
    if (kind >= TAG_CLOSEBASE) {
        // The element ends: the paragraph's colour and weight come back.
        if (!css_inline_element(kind - TAG_CLOSEBASE)) return 0;
        *color = -1;
        *bold = v->csspara && (v->csspara->hs.flags & HSF_BOLD) ? 1 : 0;
        return 1;
    }
    if (!css_inline_element(kind)) return 0;
    const HEADSTYLE* hs = css_inline_style(v, kind);
    if (!hs) return 0;
    const uint32_t para = v->csspara ? v->csspara->hs.textcolor : v->textfg;
    *color = (hs->textcolor & 0xFFFFFF) == (para & 0xFFFFFF) ? -1 : int64_t(hs->textcolor & 0xFFFFFF);
    *bold = (hs->flags & HSF_BOLD) ? 1 : 0;
    return 1;
}
