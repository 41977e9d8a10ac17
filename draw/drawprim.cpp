#include "draw/drawprim.h"
#include "ui/dlg.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "base/code.h"
#include "draw/draw.h"
#include "draw/drawtag.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "markup/synrule.h"
#include "view/pdfroads.h"
#include "text/text.h"
#include "text/textchr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/fontmetrics.h"

namespace {

constexpr uint32_t kZoomOption = 841829;  // window option: zoom per mille
constexpr uint32_t kSizeMarkup = 5370;
constexpr uint16_t kEllipsis = 0x2026;

int32_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
HDC dc_of(HVIEW v) { return v->paintdc ? v->paintdc : v->hwnd; }
VIEWFONT* font_of(HVIEW v) { return v->measurefont ? v->measurefont : v->curfont; }

// Position units of the context per x unit of the view (both 1000 on screen, 1 when printing).
int64_t to_dc(HVIEW v, HDC dc, int64_t x) {
    int32_t ps = dc && dc->posscale ? dc->posscale : 1, us = scale_of(v);
    return ps == us ? x : x * ps / us;
}

bool suppressed(HVIEW v) { return v->rd.capture || v->hidedraw || v->rd.cellclip == CELLCLIP_HIDDEN; }

bool is_high(uint16_t u) { return u >= 0xD800 && u < 0xDC00; }

// A rectangle of client pixels through the window's Rectangle. In vertical writing the window
// places a rectangle from its bottom edge (its y runs the other way there): the rectangle is
// mirrored about its top so that it covers [top, bottom) all the same.
int rect_out(HVIEW v, int32_t l, int32_t t, int32_t r, int32_t b) {
    HWND w = v->hwnd;
    if ((w->bits2 & WND2_VERTICAL) && b > t) {
        int32_t pen = w->selpen && w->selpen->width == 0 ? 1 : 0;
        int32_t nb = t + 1 + pen;
        t = nb - (b - t);
        b = nb;
    }
    return Rectangle(w, l, t, r, b);
}

}  // namespace

// ---------------- PDF output ----------------

HTEXT draw_pdf_doc(HVIEW v) { return v && v->pdfdc && v->exportdoc && v->exportdoc->pdf ? v->exportdoc : nullptr; }

namespace {

// A text run into the page writer, measured by the writer's own widths: the width in x units.
int32_t pdf_textout(HVIEW v, HTEXT doc, int32_t x, int32_t y, const uint16_t* s, int count, bool draw) {
    const int32_t u = scale_of(v), px = x / u;
    text_road(pdf_roads.text_out, v, px, y, s, count, draw ? 0 : PDFT_MEASURE);
    if (draw) text_road(pdf_roads.begin_text, doc, 0);
    return int32_t(std::clamp<int64_t>(int64_t(text_road_or(0, pdf_roads.run_end, doc) - px) * u, 0, INT32_MAX));
}

}  // namespace

// ---------------- Text ----------------

int32_t draw_wtext_width(HVIEW v, HDC dc, const uint16_t* s, int len, int32_t* out, int32_t spacing) {
    if (out) *out = 0;
    if (!v || !s || len <= 0) return 0;
    if (!dc) dc = dc_of(v);
    std::vector<char> mb(size_t(len) * 3 + 4);
    int64_t n = code_wtomb(s, len, mb.data(), int64_t(mb.size()));
    SIZE sz{};
    if (dc) GetTextExtentPoint(dc, mb.data(), int(n), &sz);
    int chars = 0;
    for (int i = 0; i < len; i++) chars += !(i > 0 && is_high(s[i - 1]) && !is_high(s[i]) && s[i] >= 0xDC00 && s[i] < 0xE000);
    int32_t ps = dc && dc->posscale ? dc->posscale : 1, us = scale_of(v);
    int64_t w = ps == us ? sz.cx : int64_t(sz.cx) * us / ps;
    w += int64_t(spacing) * chars;
    int32_t r = int32_t(std::clamp<int64_t>(w, 0, INT32_MAX));
    if (out) *out = r;
    return r;
}

int draw_wtext_fit(HVIEW v, HDC dc, const uint16_t* s, int len, int32_t width) {
    if (!v || !s || len <= 0 || width <= 0) return 0;
    int fit = 0;
    for (int i = 0; i < len;) {
        int n = (is_high(s[i]) && i + 1 < len) ? 2 : 1;
        if (draw_wtext_width(v, dc, s, i + n, nullptr, 0) > width) break;
        i += n;
        fit = i;
    }
    return fit;
}

int draw_textout(HVIEW v, HDC dc, int32_t x, int32_t y, const uint16_t* s, int count, int32_t* out, int mode) {
    if (out) *out = 0;
    if (!v || count <= 0 || !s) return 0;
    if (HTEXT doc = draw_pdf_doc(v)) {
        const bool draw = !suppressed(v) && !(v->rd.clipy && y < v->rd.frameclipy);
        const int32_t w = pdf_textout(v, doc, x, y, s, count, draw);
        if (out) *out = w;
        return draw ? 1 : 0;
    }
    if (!dc) dc = dc_of(v);
    int32_t w = draw_wtext_width(v, dc, s, count, nullptr, 0);
    if (out) *out = w;
    if (!dc || suppressed(v)) return 0;
    // The cell's clip, and the column frame's edge the painter keeps text inside.
    int64_t limit = v->rd.cellclip == CELLCLIP_TEXT ? v->rd.clipright : INT64_MAX;
    if (v->rd.clipx) limit = std::min<int64_t>(limit, int64_t(v->rd.frameclipx) * scale_of(v));
    if (v->rd.clipy && y < v->rd.frameclipy) return 0;
    if (int64_t(x) + w > limit) {
        count = draw_wtext_fit(v, dc, s, count, int32_t(std::clamp<int64_t>(limit - x, INT32_MIN, INT32_MAX)));
        if (out) *out = draw_wtext_width(v, dc, s, count, nullptr, 0);
        if (count <= 0) return 0;
    }
    bool opened = !(dc->bits2 & WND2_BATCH);
    if (opened) mac_textout_batch(dc, TOB_OPEN);
    int r = TextOut(dc, int(to_dc(v, dc, x)), y, 0, nullptr, s, count);
    if (opened)
        mac_textout_batch(dc, TOB_END);
    else if (mode & 1)
        mac_textout_batch(dc, TOB_FLUSH);
    return r;
}

int32_t draw_wtext_clipped(HVIEW v, HDC dc, int32_t x, int32_t y, const uint16_t* s, int len, void*, int mode) {
    if (!v || !s || len <= 0) return x;
    if (!dc) dc = dc_of(v);
    int32_t w = draw_wtext_width(v, dc, s, len, nullptr, 0);
    int n = len;
    bool cut = false;
    const uint16_t dots[] = {kEllipsis};
    if (v->rd.clipright > 0 && int64_t(x) + w > v->rd.clipright) {
        int32_t ew = draw_wtext_width(v, dc, dots, 1, nullptr, 0);
        n = draw_wtext_fit(v, dc, s, len, v->rd.clipright - x - ew);
        cut = true;
    }
    int32_t dx = 0;
    if (n > 0) {
        draw_textout(v, dc, x, y, s, n, &dx, 1);
        if (mode == 3) {
            // The second pass one pixel on makes the strokes bold.
            v->rd.secondpass = 1;
            draw_textout(v, dc, x + scale_of(v), y, s, n, nullptr, 1);
            v->rd.secondpass = 0;
        }
    }
    int32_t ew = 0;
    if (cut) draw_textout(v, dc, x + dx, y, dots, 1, &ew, 1);
    return x + dx + ew;
}

int32_t draw_char_width(HVIEW v, const char* p) {
    if (!v || !p || v->rd.cellclip == CELLCLIP_HIDDEN) return 0;
    VIEWFONT* f = font_of(v);
    FONTMETRICS* m = font_metrics_get(v, f, 1);
    return chr_width(p, m, dc_of(v), f ? f->handle : nullptr) + v->charspacing * scale_of(v);
}

int draw_text_width(HVIEW v, const char* s, int64_t len, int32_t* out) {
    if (!out) return 0;
    out[0] = out[1] = 0;
    if (!v) return 1;
    int64_t w = 0;
    char tmp[10];
    for (int64_t i = 0; s && i < len;) {
        const char* c = layout_char_bytes(s + i, len - i, tmp);
        w += draw_char_width(v, c);
        i += std::clamp<int64_t>(text_chrlen(c), 1, len - i);
    }
    VIEWFONT* f = font_of(v);
    out[0] = int32_t(std::clamp<int64_t>(w, 0, INT32_MAX));
    out[1] = f && f->lineheight ? f->lineheight : v->lineheight;
    return 1;
}

void draw_to_utf16(HVIEW v, int64_t from, int64_t to, uint16_t* out, int* count, int max) {
    *count = 0;
    if (!v || !v->text || !v->text->buf || from >= to || max <= 0) return;
    int64_t end = std::min<int64_t>(to, layout_piece_end(v->text, from));
    const char* b = v->text->buf;
    char tmp[10];
    for (int64_t q = from; q < end && *count < max;) {
        const char* c = layout_char_bytes(b + q, end - q, tmp);
        int64_t n = std::clamp<int64_t>(text_chrlen(c), 1, end - q);
        uint16_t u[2];
        int64_t k = code_mbtow(c, n, u, 2);
        for (int64_t i = 0; i < k && *count < max; i++) out[(*count)++] = u[i];
        q += n;
    }
}

int32_t draw_flush_run(HVIEW v, int32_t x, int64_t off, int mode) {
    if (!v) return x;
    if (mode == 1 && v->text && off > v->runstart) {
        int64_t n = off - v->runstart;
        std::vector<uint16_t> u(size_t(std::min<int64_t>(n, 1 << 20)) + 2);
        int count = 0;
        draw_to_utf16(v, v->runstart, off, u.data(), &count, int(u.size()));
        int32_t w = 0;
        draw_textout(v, nullptr, v->runx, v->drawtop + v->rd.textofs, u.data(), count, &w, 1);
        x = v->runx + w;
        draw_run_rules(v, v->runx, x);
    }
    v->runstart = off;
    v->runx = x;
    return x;
}

int64_t draw_tcy_length(HVIEW v, HTEXT t, const char* p, const char* end, int64_t linestart) {
    if (!v || !v->vertical || !t || !t->buf || !p || p >= end) return 0;
    auto upright = [](char c) { return (c >= '0' && c <= '9') || c == '!' || c == '?'; };
    if (p > t->buf + std::max<int64_t>(linestart, 0) && upright(p[-1])) return 0;
    int64_t n = 0;
    while (p + n < end && upright(p[n])) n++;
    return n >= 1 && n <= 2 ? n : 0;
}

// ---------------- Colours and fonts ----------------

uint32_t draw_set_text_color(HVIEW v, uint32_t color) {
    if (draw_pdf_doc(v)) text_road(pdf_roads.fill_colour, v, color);
    HDC dc = v ? dc_of(v) : nullptr;
    return dc ? SetTextColor(dc, color) : 0;
}

void draw_setup_colors(HVIEW v) {
    if (!v) return;
    v->textfg = 0x000000;
    v->textbg = dlg_is_button_row(v) ? DLG_FACE_COLOUR : 0xFFFFFF;
    v->selfg = 0xFFFFFF;
    v->selbg = 0xC07830;
    v->hlbg = 0x00FFFF;  // yellow
    v->heldfg = 0x800080;
    v->taskfg = 0x0000C0;
    v->sendfg = 0x008000;
    v->newfg = 0xC00000;
    if (v->theme) {
        uint32_t hl = static_cast<const SYNTHEME*>(v->theme)->highlight;
        if (hl) v->hlbg = hl;
    }
    v->colorsok = 1;
}

void draw_apply_color_state(HVIEW v, HDC dc, int state, int arg) {
    if (!v) return;
    if (!v->colorsok) draw_setup_colors(v);
    if (!dc) dc = dc_of(v);
    uint32_t fg = v->textfg, bg = v->textbg;
    if (state == CS_SELECTED) {
        fg = v->selfg;
        bg = v->selbg;
    } else if (state == CS_FIELD) {
        fg = v->rd.fieldfg;
        bg = v->rd.fieldbg;
    }
    v->rd.colorstate = state;
    v->rd.colorarg = arg;
    if (!dc) return;
    SetTextColor(dc, fg);
    SetBkColor(dc, bg);
}

int draw_apply_markup(HVIEW v, uint32_t code, const int32_t* rec) {
    if (!v || code != kSizeMarkup || !rec || rec[0] <= 0) return 0;
    VIEWFONT* cur = v->curfont;
    VIEWFONT* f = font_select(v, cur ? cur->face : nullptr, rec[0], 0, cur ? (cur->flags & 0xFFFF00) : 0);
    if (!f) return 0;
    view_use_font(v, f);
    return 1;
}

VIEWFONT* draw_font_variant(HVIEW v) {
    if (!v) return nullptr;
    VIEWFONT* cur = v->curfont;
    uint32_t want = (v->rd.bold ? uint32_t(VF_BOLD) : 0u) | (v->rd.underl ? uint32_t(VF_UNDERLINE) : 0u) | (v->rd.italic ? uint32_t(VF_ITALIC) : 0u);
    if (!cur || !want || (cur->flags & want) == want) return cur;
    VIEWFONT* f = font_select(v, cur->face, cur->size, 0, (cur->flags & 0xFFFF00) | want);
    return f ? f : cur;
}

int draw_is_bright(uint32_t color, int) {
    return (color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF) >= 512 ? 1 : 0;
}

HTEXT draw_style_runs_new() {
    HTEXT t = text_new();
    if (t) text_setrecsize(t, 12);
    return t;
}

// ---------------- Zoom and geometry ----------------

int32_t draw_zoom_permille(HVIEW v) {
    if (!v) return 0;
    // The page layout scales its device pages by its own zoom.
    if (v->pagelayout && v->printzoom > 0) return v->printzoom;
    return v->zoom * 10;
}

void draw_set_zoom(HVIEW v, HDC dc) {
    if (!v || !dc) return;
    bool output = v->printjob || v->pdfdc;
    mac_set_window_option(dc, kZoomOption, output ? 0 : draw_zoom_permille(v));
}

int32_t draw_zoom(HVIEW v, int32_t a) {
    const int32_t z = draw_zoom_permille(v);
    if (!z || z == 1000) return a;
    return int32_t(int64_t(a) * z / 1000);
}

int32_t draw_unzoom(HVIEW v, int32_t a) {
    const int32_t z = draw_zoom_permille(v);
    if (!z || z == 1000) return a;
    return int32_t(int64_t(a) * 1000 / z);
}

int32_t draw_flip_x(HVIEW v, int32_t x) {
    if (!v) return x;
    int64_t ref = 0;
    if ((v->printdc || v->pdfdc) && v->rd.paperw > 0) {
        ref = v->rd.paperw;
    } else if (v->hwnd) {
        RECT r{};
        GetClientRect(v->hwnd, &r);
        ref = int64_t(r.right - r.left) * scale_of(v);
    }
    return int32_t(std::clamp<int64_t>(ref - x, INT32_MIN, INT32_MAX));
}

// The across-y edge bar along the top edge of a horizontal view: the text starts below it.
int32_t draw_topbar_height(HVIEW v) {
    if (!v || v->vertical || !v->edgebar[1] || !(v->vi.edge[1].bits & VIE_MINSET)) return 0;
    return draw_bar_width(v);
}

int32_t draw_top_offset(HVIEW v) { return draw_topbar_height(v); }

int32_t draw_pt_to_dev(HVIEW v, int32_t points, int32_t* rem) { return view_points_to_dots(v, points, rem); }

// ---------------- Shapes ----------------

int draw_view_rect(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t flags) {
    if (!v) return 0;
    if (v->printjob && !(flags & DVR_PRINTJOB)) return 0;
    if (v->rd.capture) return 0;
    if ((v->hidedraw || v->rd.cellclip == CELLCLIP_HIDDEN) && !(flags & DVR_ALWAYS)) return 0;
    int32_t u = scale_of(v);
    int32_t l = x1 / u, r = x2 / u, t = y1, b = y2;
    if (flags & DVR_INCLUSIVE) {
        r++;
        b++;
    }
    if (draw_pdf_doc(v)) {
        // The page itself is the background: only fills of another colour are written.
        const tagBRUSH* br = v->hwnd ? v->hwnd->selbrush : nullptr;
        if (!br || (br->flags & BRUSH_HOLLOW) || br->color == v->textbg || r <= l || b <= t) return 0;
        text_road(pdf_roads.draw_box, v, l, t, r, b, br->color, 1);
        return 1;
    }
    if (!v->hwnd) return 0;
    // The context zooms text and lines but not rectangles: they are zoomed here to stay with them.
    return rect_out(v, draw_zoom(v, l), draw_zoom(v, t), draw_zoom(v, r), draw_zoom(v, b));
}

int draw_fill_around_text(HVIEW v, int32_t x1, int32_t x2) { return view_fill_text_band(v, x1, x2); }

int view_fill_text_band(HVIEW v, int32_t x1, int32_t x2) {
    if (!v || x2 <= x1 || suppressed(v)) return 0;
    VIEWFONT* f = font_of(v);
    const int32_t top = v->drawtop, bottom = v->drawtop + v->drawheight;
    const int32_t texttop = top + std::max(0, v->rd.textofs) + std::max(0, v->rd.spaceabove);
    const int32_t textbottom = texttop + (f && f->lineheight ? f->lineheight : v->lineheight);
    int r = 0;
    if (texttop > top) r |= draw_view_rect(v, x1, top, x2, std::min(texttop, bottom), 0);
    if (textbottom < bottom) r |= draw_view_rect(v, x1, std::max(textbottom, top), x2, bottom, 0);
    return r;
}

int draw_segment(HWND w, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!w) return 0;
    MoveToEx(w, x1, y1, nullptr);
    return LineTo(w, x2, y2);
}

int draw_view_segment(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!v || suppressed(v)) return 0;
    int32_t u = scale_of(v);
    if (draw_pdf_doc(v)) {
        HDC dc = dc_of(v);
        const tagPEN* pen = dc ? dc->selpen : nullptr;
        text_road(pdf_roads.draw_line, v, x1 / u, y1, x2 / u, y2, pen ? pen->color : 0,
                  pen && pen->width >= 2 ? uint32_t(PDFL_HEAVY) : 0u);
        return 1;
    }
    return draw_segment(dc_of(v), x1 / u, y1, x2 / u, y2);
}

int draw_dot(HVIEW v, int32_t x, int32_t y) {
    if (!v || !v->hwnd || suppressed(v)) return 0;
    int32_t px = draw_zoom(v, x / scale_of(v)), py = draw_zoom(v, y);
    int n = v->zoom > 100 ? v->zoom / 100 : 1;
    int r = 0;
    for (int i = 0; i < n; i++) r |= rect_out(v, px + i, py + i, px + i + 1, py + i + 1);
    return r;
}

void draw_check_mark(HVIEW v, int32_t x, int32_t y, int32_t size, int bar) {
    if (!v || size <= 0) return;
    int32_t u = scale_of(v);
    auto dot = [&](int32_t px, int32_t py) { draw_view_rect(v, x + px * u, y + py, x + (px + 1) * u, y + py + 1, 0); };
    if (bar) {
        for (int s = 0; s < 3; s++)
            for (int32_t i = size / 4; i < size - size / 4; i++) dot(i, size / 2 - 1 + s);
        return;
    }
    // The short stroke down to the bottom third, then the long one up to the top right; three
    // strokes one pixel apart.
    int32_t ax = size / 6, ay = size / 2, bx = size * 2 / 5, by = size * 5 / 6, cx = size * 5 / 6, cy = size / 6;
    for (int s = 0; s < 3; s++) {
        for (int32_t i = ax; i <= bx; i++) dot(i, ay + (i - ax) * (by - ay) / std::max(1, bx - ax) + s - 1);
        for (int32_t i = bx; i <= cx; i++) dot(i, by - (i - bx) * (by - cy) / std::max(1, cx - bx) + s - 1);
    }
}
