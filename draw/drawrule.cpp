#include "draw/drawrule.h"

#include <algorithm>
#include <climits>

#include "draw/draw.h"
#include "draw/drawprim.h"
#include "draw/pagegeom.h"
#include "host/gdi.h"
#include "host/textout.h"
#include "view/pdfroads.h"
#include "text/textchr.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/fontmetrics.h"

namespace {
constexpr int kRoleList19 = 19;

int32_t unit(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
HDC dc_of(HVIEW v) { return v->paintdc ? v->paintdc : v->hwnd; }

// Full-width advance of the base font in x units.
int32_t full_advance(HVIEW v) {
    VIEWFONT* f = v->measurefont ? v->measurefont : v->curfont;
    if (f && f->metrics && f->metrics->fullwidth > 0) return f->metrics->fullwidth;
    return (v->fullwidth > 0 ? v->fullwidth : 16) * unit(v);
}

// A one-pixel run of pixels [a, b) at the fixed coordinate: along the line (y fixed) or across it
// (x fixed, px). Dotted draws every other pixel, leaving the gaps to the background under it. PDF
// output gets one hairline, dotted by its dash.
void run(HVIEW v, HDC dc, bool across, int32_t fixed, int32_t a, int32_t b, bool dotted) {
    if (draw_pdf_doc(v)) {
        if (b <= a) return;
        const uint32_t colour = dc && dc->selpen ? dc->selpen->color : 0;
        const uint32_t flags = PDFL_THIN | (dotted ? uint32_t(PDFL_DOT) : 0u);
        if (across) text_road(pdf_roads.draw_line, v, fixed, a, fixed, b, colour, flags);
        else text_road(pdf_roads.draw_line, v, a, fixed, b, fixed, colour, flags);
        return;
    }
    for (int32_t p = dotted ? a + (a & 1) : a; p < b; p += dotted ? 2 : b - a) {
        int32_t e = dotted ? p + 1 : b;
        MoveToEx(dc, across ? fixed : p, across ? p : fixed, nullptr);
        LineTo(dc, across ? fixed : e, across ? e : fixed);
    }
}

// A rule along the line from x0 to x1 (x units, x1 exclusive) on row y.
void hline(HVIEW v, HDC dc, int32_t x0, int32_t x1, int32_t y, bool dotted) {
    run(v, dc, false, y, x0 / unit(v), x1 / unit(v), dotted);
}

// The same, leaving out [from, to) when the rule lies on the underline row.
void hline_around(HVIEW v, HDC dc, int32_t x0, int32_t x1, int32_t y, bool dotted, int32_t under, int32_t from,
                  int32_t to) {
    if (y != under || (from < 0 && to < 0)) return hline(v, dc, x0, x1, y, dotted);
    int32_t f = from < 0 ? x0 : from, t = to < 0 ? x1 : to;
    hline(v, dc, x0, std::min(f, x1), y, dotted);
    hline(v, dc, std::max(t, x0), x1, y, dotted);
}

// A grid line across the line at x (x units) from y0 to y1 (exclusive).
void vline(HVIEW v, HDC dc, int32_t x, int32_t y0, int32_t y1, bool dotted) { run(v, dc, true, x / unit(v), y0, y1, dotted); }
}  // namespace

void draw_unselect(HDC dc, void* old, void* obj) {
    if (!dc) return;
    if (old) {
        SelectObject(dc, old);
        return;
    }
    if (dc->selpen == obj) dc->selpen = nullptr;
    if (dc->selbrush == obj) dc->selbrush = nullptr;
}

void draw_set_color_state(HVIEW v, int state) {
    if (!v) return;
    v->rd.colorstate = state;
    HDC dc = dc_of(v);
    if (dc) draw_apply_color_state(v, dc, state, v->rd.same);
}

void draw_rule_lines(HVIEW v, int32_t colleft, int32_t right, int32_t from, int32_t to) {
    if (!v) return;
    if ((v->printjob && !v->pagelayout) || (!v->rd.hrule && !v->rd.vrule)) return;
    HDC dc = dc_of(v);
    if (!dc) return;
    int32_t u = unit(v);
    int32_t width = 1;
    if (v->printjob) width = std::max(draw_pt_to_dev(v, 1, nullptr), 1);
    HPEN pen = CreatePen(0, width, v->rd.pagedesc ? v->rd.pdfrulecolor : v->rulecolor);
    HGDIOBJ old = SelectObject(dc, pen);

    int32_t x0 = colleft * u + draw_number_width(v);
    if (right == -1) {
        int c = v->rd.colindex;
        right = (colleft + draw_column_right(v, c) - draw_column_x(v, c)) * u;
    }
    int32_t top = v->drawtop + v->rd.textofs;
    int32_t bottom = v->drawtop + v->drawheight - 1;
    int32_t under = draw_underline_y(v);
    int32_t vend = v->drawtop + v->drawheight;  // grid lines reach the line's last row

    if (v->rd.vrule) {
        if (v->rd.hrule) {
            from = std::min(from, right);
            to = std::min(to, right);
            bool dotted = v->rd.hrule == 1;
            SetBkMode(dc, 1);
            if ((v->rd.pflags & (PF_COLTOP | PF_PHANTOM)) || v->drawgap > 2)
                hline_around(v, dc, x0, right + u, top, dotted, under, from, to);
            hline_around(v, dc, x0, right + u, bottom, dotted, under, from, to);
            SetBkMode(dc, 2);
            vend = bottom;  // they stop at the rule of the bottom row
        }
        bool dotted = v->rd.vrule == 1;
        SetBkMode(dc, 1);
        int32_t space = v->printjob ? v->rd.devspacing : v->charspacing;
        if (v->rd.listedcols && v->rd.cols) {
            int32_t half = v->printjob ? v->rd.devhalf + space : (full_advance(v) + 2 * space) / 2;
            for (const char* p = v->rd.cols; *p;) {
                if (*p < '0' || *p > '9') {
                    p++;
                    continue;
                }
                int64_t n = 0;
                while (*p >= '0' && *p <= '9') n = std::min<int64_t>(n * 10 + (*p++ - '0'), INT32_MAX);
                int64_t x = x0 + n * half;
                if (x > INT32_MAX) continue;
                if ((from < 0 || x >= from) && (to < 0 || x <= to)) vline(v, dc, int32_t(x), top, vend, dotted);
            }
        } else {
            int32_t step = v->printjob ? v->rd.devfull + 2 * space : full_advance(v) + 2 * space;
            if (step > 0)
                for (int64_t x = x0; x <= right; x += step) vline(v, dc, int32_t(x), top, vend, dotted);
        }
        SetBkMode(dc, 2);
    } else {
        SetBkMode(dc, 1);
        hline_around(v, dc, x0, right, bottom, v->rd.hrule == 1, under, from, to);
        SetBkMode(dc, 2);
    }
    draw_unselect(dc, old, pen);
    DeleteObject(pen);
}

int draw_line_in_rule_list(HVIEW v, int64_t n) {
    if (!v || !v->rd.rulelines) return 0;
    for (const char* p = v->rd.rulelines; *p;) {
        if (*p >= '0' && *p <= '9') {
            int64_t k = 0;
            while (*p >= '0' && *p <= '9') k = std::min<int64_t>(k * 10 + (*p++ - '0'), INT64_MAX / 10);
            if (k == n) return 1;
            continue;
        }
        int len = text_chrlen(p);
        // A lead byte at the string's end is one character of its own.
        p += (len == 2 && !p[1]) ? 1 : std::max(len, 1);
    }
    return 0;
}

int32_t draw_underline_y(HVIEW v) {
    if (!v) return 0;
    int64_t y = int64_t(v->drawtop) + v->drawheight + v->rd.spaceabove - v->drawgap - v->rd.spacebelow + v->rd.textofs;
    if (v->rd.pagedesc) return int32_t(y + 120);
    int64_t bottom = int64_t(v->drawtop) + v->drawheight;
    if (y >= bottom) return int32_t(bottom - 1);
    if (v->drawgap == 0 || (v->drawgap == 1 && v->rd.caretunder)) y--;
    return int32_t(y);
}

void draw_caret_underline(HVIEW v, int32_t xend, int32_t gapstart, int32_t gapend, int32_t y) {
    if (!v) return;
    HDC dc = dc_of(v);
    if (!dc) return;
    HPEN pen = CreatePen(0, 1, v->rd.undercolor);
    HGDIOBJ old = SelectObject(dc, pen);
    bool list19 = v->role == kRoleList19;
    int32_t start = list19 ? 0 : v->drawcolx * unit(v);
    if (v->drawgap || gapstart < 0) {
        hline(v, dc, start, xend, y, false);
    } else {
        hline(v, dc, start, gapstart, y, false);
        hline(v, dc, gapend < 0 ? v->drawcurx : gapend, xend, y, false);
    }
    if (list19) hline(v, dc, start, xend, y - 1, false);
    draw_unselect(dc, old, pen);
    DeleteObject(pen);
}
