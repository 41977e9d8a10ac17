#include "draw/drawframe.h"

#include <algorithm>
#include <climits>

#include "draw/drawhelp.h"
#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "draw/drawhead.h"
#include "draw/headstyle.h"
#include "draw/pagegeom.h"
#include "edit/viewutil.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "view/pdfroads.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/geom.h"

namespace {

constexpr uint32_t kFillOption = 846416;   // the window draws its rectangle fills while it is 1
constexpr uint32_t kPageBreak = 0x40;      // display-line flag: a forced page break before the line
constexpr int kOutlineRole = 53;
constexpr uint32_t kSpare = DVR_INCLUSIVE;            // fills that spare the underline row
constexpr uint32_t kBand = DVR_INCLUSIVE | DVR_PRINTJOB;  // bands are printed too

int32_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
HDC dc_of(HVIEW v) { return v->paintdc ? v->paintdc : v->hwnd; }
int32_t char_width(HVIEW v) { return v->halfwidth > 0 ? v->halfwidth : 8; }
int32_t line_height(HVIEW v) { return v->lineheight > 0 ? v->lineheight : 16; }

int32_t clamp32(int64_t a) { return int32_t(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX)); }

// A one-pixel line from (x1, y1) towards (x2, y2) (px), its end point left out, with a pen of the
// colour and width.
void pen_line(HDC dc, uint32_t colour, int width, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!dc) return;
    HPEN pen = CreatePen(0, std::max(width, 1), colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    draw_unselect(dc, old, pen);
    DeleteObject(pen);
}

// The window's fill option on for the length of a frame, then as it was.
struct FillsOn {
    HWND w;
    int64_t was;
    explicit FillsOn(HVIEW v) : w(v->hwnd), was(w ? mac_get_window_option(w, kFillOption) : 0) {
        if (w) mac_set_window_option(w, kFillOption, 1);
    }
    ~FillsOn() {
        if (w) mac_set_window_option(w, kFillOption, was);
    }
};

// Width of the frame pen: one pixel, one point at the device resolution when printing.
int frame_pen_width(HVIEW v) {
    if (!v->printjob) return 1;
    return std::max(1, v->devres / 72);
}

uint32_t frame_colour(HVIEW v) { return v->rd.framecolored ? v->rd.framecolor : v->textfg; }

}  // namespace

int view_column_frame(HVIEW v, int c, RECT* out, int flag) {
    if (!v || !out) return 0;
    const int32_t cw = char_width(v), lh = line_height(v);
    const int32_t x = draw_column_x(v, c);
    const int32_t w = std::max(0, draw_column_right(v, c) - x);
    out->left = x - cw;
    out->right = clamp32(int64_t(x) + w + cw);
    out->top = -(lh / 2 + 3);
    out->bottom = clamp32(int64_t(view_rows_extent(v)) + lh / 2 + 3);
    if (flag & 1) {
        out->left += v->rd.rowx0;
        out->right += v->rd.rowx0;
        out->top += v->rd.rowy0;
        out->bottom += v->rd.rowy0;
    }
    return 1;
}

void draw_column_frame_clip(HVIEW v, int code) {
    if (!v) return;
    // A clip left standing would cut the text of every later line: clearing always clears.
    if (code == CFC_CLEAR || ((code & 0x100) && v->printjob)) {
        v->rd.clipx = v->rd.clipy = 0;
        return;
    }
    const bool screen = !v->printdc && !v->printjob;
    if (!v->rd.colframes || !(screen || v->pagelayout)) return;
    RECT f{};
    view_column_frame(v, v->rd.colindex, &f, 0);
    HDC dc = dc_of(v);
    switch (code) {
    case CFC_FRAME: {
        if (!dc) return;
        HPEN pen = CreatePen(0, frame_pen_width(v), frame_colour(v));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, f.left, f.top, nullptr);
        LineTo(dc, f.right, f.top);
        MoveToEx(dc, f.left, f.bottom, nullptr);
        LineTo(dc, f.right, f.bottom);
        MoveToEx(dc, f.left, f.top, nullptr);
        LineTo(dc, f.left, f.bottom);
        MoveToEx(dc, f.right, f.top, nullptr);
        LineTo(dc, f.right, f.bottom + 1);
        draw_unselect(dc, old, pen);
        DeleteObject(pen);
        return;
    }
    case CFC_SIDES: {
        if (!dc) return;
        const int32_t t = v->drawtop, b = clamp32(int64_t(v->drawtop) + v->drawheight);
        const int w = frame_pen_width(v);
        const uint32_t col = frame_colour(v);
        pen_line(dc, col, w, f.right, t, f.right, b);
        const int c = v->rd.colindex;
        if (c + 1 < view_column_count(v)) {
            const int32_t colw = std::max(0, draw_column_right(v, c) - draw_column_x(v, c));
            const int32_t x = clamp32(int64_t(f.left) + colw + v->columngap);
            pen_line(dc, col, w, x, t, x, b);
        } else if (v->rd.twopages && v->rd.spread == 0 && !v->vertical) {
            // The left side of the first column frame of the spread's second page.
            RECT f0{};
            view_column_frame(v, 0, &f0, 0);
            const int32_t x = clamp32(int64_t(f0.left) + view_lineheight_n(v, 1));
            pen_line(dc, col, w, x, t, x, b);
        }
        return;
    }
    case CFC_CLIPRIGHT:
        // Client coordinates run along the line in both writings (the window turns them).
        v->rd.frameclipx = f.right;
        v->rd.clipx = 1;
        return;
    case CFC_CLIPTOP:
        v->rd.frameclipy = f.top;
        v->rd.clipy = 1;
        return;
    default:
        return;
    }
}

void draw_paragraph_frame(HVIEW v, HEADSTYLE* hs, DRAWSTATE* ds, int32_t x1, int32_t x2, int32_t top, int32_t under,
                          int first) {
    if (!v || !hs || !ds || (hs->flags & HSF_NOFRAME) || v->rd.noframes) return;
    FillsOn fills(v);
    const int64_t u = scale_of(v);
    auto xu = [&](int64_t px) { return clamp32(px * u); };
    const HEADSIDE &left = hs->side[0], &right = hs->side[1], &above = hs->side[2], &below = hs->side[3];
    const int32_t R = xu(draw_text_column_right(v));
    const int32_t L = clamp32(int64_t(x1) + int64_t(left.margin) * u);
    const bool split = hs->flags & HSF_SPLITGAP;
    const int32_t topgap = split ? v->rd.textofs / 2 : 0, bottomgap = split ? v->drawgap / 2 : 0;
    const bool keepwidth = ds->md_bits & 1;

    // Spacing above and below the paragraph in the view's background.
    draw_head_brush(v, hs, 2);
    int32_t y0 = top, y1 = clamp32(int64_t(top) + v->drawheight);
    if (ds->space_above) {
        const int32_t sa = clamp32(int64_t(above.margin) + topgap);
        if (sa) {
            draw_fill_sparing_underline(v, x1, top, x2, clamp32(int64_t(top) + sa), under, kSpare);
            y0 = clamp32(int64_t(top) + sa);
        }
    }
    if (ds->space_below) {
        const int32_t sb = clamp32(int64_t(below.margin) + bottomgap);
        if (sb) {
            draw_fill_sparing_underline(v, x1, clamp32(int64_t(y1) - sb), x2, y1, under, kSpare);
            y1 = clamp32(int64_t(y1) - sb);
        }
    }

    // The rule under the paragraph.
    if (hs->flags & HSF_RULE) {
        if (v->rd.pagedesc) text_road(pdf_roads.draw_line, v, L / int32_t(u), y1, R / int32_t(u), y1, hs->rulecolor, 2);
        else pen_line(dc_of(v), hs->rulecolor, 1, L / int32_t(u), y1, R / int32_t(u), y1);
    }

    // The right margin, and the frames above and below inside the spacing.
    const int32_t rm = xu(right.margin);
    int32_t uend = R;
    const int32_t bottom = clamp32(int64_t(top) + v->drawheight);
    if (v->pagelayout) {
        if (right.margin) {
            if (!keepwidth) draw_fill_sparing_underline(v, R - rm, top, x2, bottom, under, kSpare);
            uend = R - rm;
        }
        RECT area{};
        const int32_t r = keepwidth && view_text_area(v, &area) ? xu(area.right - area.left) : uend;
        if (ds->space_above && above.frame)
            draw_view_rect(v, L, y0, r, clamp32(int64_t(y0) + above.frame - above.inset), DVR_INCLUSIVE);
        if (ds->space_below && below.frame)
            draw_view_rect(v, L, clamp32(int64_t(y1) + below.inset - below.frame), r, y1, DVR_INCLUSIVE);
    } else if (right.margin || R < x2) {
        draw_fill_sparing_underline(v, R - rm, top, x2, bottom, under, kSpare);
        uend = R - rm;
    }
    draw_head_brush(v, hs, 0);
    if (!keepwidth) draw_head_bands(v, hs, first, x2, HISIDE_RIGHT, ds);

    // Bands in the band colour.
    draw_head_brush(v, hs, 1);
    if (right.band)
        draw_fill_sparing_underline(v, clamp32(int64_t(uend) - int64_t(right.band) * u), y0, uend, y1, under, kBand);
    if (ds->space_above && above.band) draw_view_rect(v, L, y0, uend, clamp32(int64_t(y0) + above.band), kBand);
    if (v->role == kOutlineRole) x1 = clamp32(int64_t(ds->head_x) - u);
    if (ds->space_above) draw_head_bands(v, hs, x1, R, HISIDE_TOP, ds);
    if (ds->space_below) draw_head_bands(v, hs, x1, R, HISIDE_BOTTOM, ds);
    draw_head_bands(v, hs, x1, R, HISIDE_RULE, ds);
    if (ds->space_below && below.band) draw_view_rect(v, L, clamp32(int64_t(y1) - below.band), uend, y1, kBand);
    draw_head_brush(v, hs, 0);
    if (v->rd.printpreview && hs->paint[0]) draw_head_paint(v, hs);
}

void draw_wrap_guide(HVIEW v, int32_t textx, int32_t top) {
    if (!v || !v->rd.wrapguide || v->wrapchars <= 0 || v->rd.capture || v->hidedraw) return;
    const int64_t u = scale_of(v);
    int64_t x;
    if (v->printjob || u == 1) {
        x = int64_t(textx) + int64_t(v->wrapchars) * char_width(v);
    } else {
        const int64_t full = int64_t(v->fullwidth > 0 ? v->fullwidth : 2 * char_width(v)) * u;
        x = int64_t(textx) + (full + 2 * int64_t(v->charspacing) * u) * v->wrapchars / 2;
    }
    const int32_t px = clamp32(x / u);
    pen_line(dc_of(v), v->rd.auxcolor, 1, px, top, px, clamp32(int64_t(top) + v->drawheight));
}

void draw_line_separator(HVIEW v, int kind, int32_t x1, int32_t x2, int32_t top, int32_t under) {
    if (!v || v->rd.capture || v->hidedraw) return;
    int32_t y = clamp32(int64_t(top) + v->drawheight - 2);
    if (v->drawgap < 2) y++;
    if (y == under) y--;
    const int c = v->rd.colindex;
    const int32_t colx = draw_column_x(v, c);
    if (kind == SEP_GROUP) {
        view_tree_line(v, std::max(colx, x1), y, x2, y);
    } else if (kind == SEP_PAGE) {
        const int32_t e = view_dev_to_screen(v, view_screen_to_dev(v, clamp32(int64_t(draw_column_right(v, c)) + char_width(v))));
        HDC dc = dc_of(v);
        pen_line(dc, v->rd.undercolor, 1, colx, y, e, y);
        pen_line(dc, v->rd.undercolor, 1, e, y - line_height(v) / 2, e, y);
    }
}

int64_t view_page_of_line(HVIEW v, int64_t n, int64_t* inpage) {
    if (inpage) *inpage = 0;
    if (!v) return 0;
    const int64_t start = int64_t(std::max(v->mg.dispbase, 0)) + 1;
    // In page frames every frame is a page of its own line count.
    const int32_t lpp = v->pageframes && v->framelines > 0 ? v->framelines : v->rd.linesperpage;
    if (n < start) return 1;
    if (lpp <= 0) {
        if (inpage) *inpage = n - start + 1;
        return 1;
    }
    int64_t page = 1, count = 0;
    for (int64_t k = start; k <= n; k++) {
        const DISPLINE* r = view_line(v, k, 1);
        if (!r) break;
        if (k > start && ((r->flags & kPageBreak) || count >= lpp)) {
            page++;
            count = 0;
        }
        count++;
    }
    if (inpage) *inpage = count;
    return page;
}

int64_t draw_page_of_line(HVIEW v, int64_t n, int64_t* inpage) {
    if (inpage) *inpage = 0;
    if (!v) return 0;
    const int32_t col = v->rd.colindex, top = v->drawtop;
    const uint8_t spread = v->rd.spread;
    v->rd.layoutbusy = (v->rd.layoutbusy + 1) & 3;
    const int64_t page = view_page_of_line(v, n, inpage);
    v->rd.layoutbusy = (v->rd.layoutbusy + 3) & 3;
    v->rd.colindex = col;
    v->drawcolx = draw_column_x(v, col);
    v->drawtop = top;
    v->rd.spread = spread;
    return page;
}

void draw_line_end_hook(HVIEW, int32_t) {}

void draw_line_surroundings(HVIEW v, int64_t n, const DISPLINE* rec, int64_t linex, int64_t textx) {
    if (!v || !rec || v->rd.capture || v->hidedraw || !v->text) return;
    const int64_t u = scale_of(v);
    const int c = v->rd.colindex;
    const int32_t top = v->drawtop, under = v->rd.underline;
    const bool first = rec->flags & DLF_HEAD, last = rec->flags & DLF_EOL;
    if (const HEADSTYLE* style = draw_head_style(v, rec->level)) {
        // The brush fields of a style are the renderer's scratch while it draws.
        auto* hs = const_cast<HEADSTYLE*>(style);
        DRAWSTATE ds{};
        if (!(hs->flags & HSF_NOFRAME)) {
            const HEADSIDE &a = hs->side[2], &b = hs->side[3];
            if (first) ds.space_above = clamp32(int64_t(a.margin) + a.band + a.frame);
            if (last) ds.space_below = clamp32(int64_t(b.margin) + b.band + b.frame);
        }
        ds.head_x = clamp32(textx);
        const int32_t x2 = clamp32(int64_t(draw_column_x(v, c + 1)) * u);
        draw_paragraph_frame(v, hs, &ds, clamp32(textx), x2, top, under, first ? 1 : 0);
    }
    if (v->rd.wrapguide) draw_wrap_guide(v, clamp32(textx), top);
    if (v->rd.groupcol && last) {
        const int64_t line = text_logpos(v->text, text_linestart(v->text, text_physpos(v->text, int64_t(rec->pos))));
        if (draw_same_as_neighbour(v, line, 1) && !draw_same_as_neighbour(v, line, 0))
            draw_line_separator(v, SEP_GROUP, clamp32(linex / u), draw_column_right(v, c), top, under);
    }
    if (v->pagelayout && v->rd.linesperpage > 0 && view_line(v, n + 1, 1)) {
        int64_t in = 0;
        draw_page_of_line(v, n + 1, &in);
        if (in == 1) draw_line_separator(v, SEP_PAGE, 0, 0, top, under);
    }
    draw_column_frame_clip(v, CFC_SIDES);
    draw_line_end_hook(v, top);
}
