#include "draw/pagegeom.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/code.h"
#include "base/mem.h"

#include "draw/draw.h"
#include "draw/drawframe.h"
#include "draw/drawlist.h"
#include "draw/drawrule.h"
#include "draw/drawsheet.h"
#include "draw/drawtab.h"
#include "edit/viewstr.h"
#include "draw/drawprim.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "view/dizaro.h"

namespace {
constexpr int32_t kDiaryKind = 5101250;

int32_t unit(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }

// Client width and height of the view's window, 0 without one.
// The client's width and height on the screen. A vertical window answers its client rectangle in
// its turned frame (x down the column), so its two sides are swapped back here.
void client(HVIEW v, int32_t* w, int32_t* h) {
    RECT r{};
    if (v->hwnd) GetClientRect(v->hwnd, &r);
    *w = r.right - r.left;
    *h = r.bottom - r.top;
    if (v->hwnd && (v->hwnd->bits2 & WND2_VERTICAL)) std::swap(*w, *h);
}

// Extent of the window along the lines (client width, or height in vertical writing).
int32_t along_extent(HVIEW v) {
    int32_t w, h;
    client(v, &w, &h);
    return v->vertical ? h : w;
}

// The width of one column (px): the wrap width (or the window's text width when the view wraps
// at the window edge) less the gaps, shared out.
int32_t column_width(HVIEW v, int count) {
    int32_t base = v->wrapwidth > 0 ? v->wrapwidth : along_extent(v) - v->rd.leftmargin;
    if (count <= 1) return std::max(base, 0);
    return std::max((base - v->columngap * (count - 1)) / count, 0);
}
}  // namespace

int view_column_count(HVIEW v) {
    if (!v) return 1;
    if (v->rd.override) return v->rd.override;
    return std::max(v->columns, 1);
}

int32_t view_text_extent(HVIEW v) {
    if (!v) return 0;
    int32_t w, h;
    client(v, &w, &h);
    return v->vertical ? w : h;
}

int32_t view_usable_extent(HVIEW v) {
    if (!v) return 0;
    return std::max(view_text_extent(v) - v->rd.topmargin, 0);
}

int32_t draw_column_x(HVIEW v, int c) {
    if (!v || c <= 0) return 0;
    if (draw_list_side_by_side(v)) return draw_list_item_x(v, c, 0);
    int count = view_column_count(v);
    if (c >= count) {
        if (v->printjob && v->rd.paperw) return v->rd.paperw - v->rd.printright;
        // The text's right edge: the window's text area, or the columns' end when wider.
        int32_t end = count * column_width(v, count) + (count - 1) * v->columngap;
        return std::max(end, along_extent(v) - v->rd.leftmargin);
    }
    return c * (column_width(v, count) + v->columngap);
}

int32_t draw_column_right(HVIEW v, int c) {
    if (!v) return 0;
    if (draw_list_side_by_side(v)) return draw_list_item_right(v, c);
    int count = view_column_count(v);
    if (c >= count) return draw_column_x(v, count);
    return draw_column_x(v, c) + column_width(v, count);
}

void draw_column_enter(HVIEW v, int fill) {
    if (!v) return;
    v->drawcolx = draw_column_x(v, v->rd.colindex);
    if (view_is_mirror_page(v) && !v->vertical) v->drawcolx += v->rd.printright - v->rd.printleft;
    v->drawtop = 0;
    if (v->rd.listpaging) {
        int32_t pitch = draw_list_band_pitch(v);
        int32_t span = draw_list_band_width(v);
        int32_t band = draw_list_item_band(v, v->rd.colindex);
        v->drawtop = band * pitch - (v->rd.listbands ? v->rd.bandofs : 0);
        v->drawcolx %= span;
        if (fill && v->drawcolx == 0)
            draw_fill_frames(v, 0, v->drawtop, v->rd.leftmargin * unit(v), v->drawtop + pitch, 1);
    } else if (v->rd.listbands) {
        v->drawtop -= v->rd.bandofs;
    }
}

int32_t view_column_y(HVIEW v, int c) {
    if (!v) return 0;
    if (v->pagelayout && !v->rd.pagemodes) return c * view_usable_extent(v);
    int32_t rh = v->rd.rowheight > 0 ? v->rd.rowheight : view_usable_extent(v);
    return c * rh;
}

int32_t view_row_y(HVIEW v, int r) {
    if (!v) return 0;
    int rows = std::max(v->rd.rows, 1);
    if (v->kind == kDiaryKind) return r * (view_usable_extent(v) / rows);
    return std::min(r, rows) * (v->rd.rowheight + v->rd.rowgap);
}

int32_t view_rows_extent(HVIEW v) {
    if (!v) return 0;
    if (v->kind == kDiaryKind) return view_usable_extent(v);
    int rows = std::max(v->rd.rows, 1);
    int32_t rh = v->rd.rowheight > 0 ? v->rd.rowheight : view_usable_extent(v);
    return rows * rh + (rows - 1) * v->rd.rowgap;
}

int32_t view_lineheight_n(HVIEW v, int k) {
    if (!v || k <= 0) return 0;
    if (v->printdc && !v->pagelayout) return k * (v->rd.paperw / 2);
    int32_t page = v->vertical ? view_rows_extent(v) : draw_column_x(v, view_column_count(v));
    return k * (page + v->rd.spreadgap);
}

int view_column_span(HVIEW v, int32_t* x0, int32_t* x1) {
    if (!v || !v->rd.listpaging || !x0 || !x1) return 0;
    int32_t span = draw_list_band_width(v);
    if (span <= 0) return 0;
    int32_t w = *x1 - *x0;
    *x0 %= span;
    *x1 = *x0 + w;
    return 1;
}

int view_is_print_layout(HVIEW v) {
    if (!v) return 0;
    return v->printjob || (v->rd.printpreview && v->printlayout) ? 1 : 0;
}

int view_is_mirror_page(HVIEW v) {
    if (!v || !v->rd.mirrored || !view_is_print_layout(v)) return 0;
    if (v->rd.twopages) return v->rd.spread == 1 ? 1 : 0;
    return ((v->rd.pagebase + v->rd.pageparity) & 1) == 0 ? 1 : 0;
}

int32_t view_diary_weeks(HVIEW v, int) {
    // The month grid of a diary comes with the diary's dates; until then a diary keeps its rows.
    return v ? std::max(v->rd.rows, 1) : 0;
}

int draw_fill_frames(HVIEW v, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t flags) {
    if (!v || !v->hwnd || v->nobgfill || x1 <= x0 || y1 <= y0) return 0;
    // The background of the colour state in force, as the state set it into the context.
    HDC dc = v->hwnd;
    HBRUSH b = CreateSolidBrush(GetBkColor(dc));
    HGDIOBJ old = SelectObject(dc, b);
    int r = draw_view_rect(v, x0, y0, x1, y1, (flags & 1) ? uint32_t(DVR_INCLUSIVE) : 0u);
    draw_unselect(dc, old, b);
    DeleteObject(b);
    return r;
}

int draw_fill_columns(HVIEW v, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t flags) {
    return draw_fill_frames(v, x0, y0, x1, y1, flags);
}

void draw_column_frame(HVIEW v) {
    if (v && v->rd.colframes) draw_column_frame_clip(v, CFC_FRAME);
}

void draw_column_frames(HVIEW v) {
    if (!v || !v->rd.colframes) return;
    const int keep = v->rd.colindex;
    for (int c = 0, n = view_column_count(v); c < n; c++) {
        v->rd.colindex = c;
        draw_column_frame_clip(v, CFC_FRAME);
    }
    v->rd.colindex = keep;
}

namespace {

// The titles of a list's columns, each over its column, in the band above the first row.
void draw_column_titles(HVIEW v, HDC dc) {
    const VIEWCOLUMNS* c = v->columnlayout;
    if (!c || !view_column_titles(v)) return;
    const uint8_t keepclip = v->rd.cellclip;
    v->rd.cellclip = 0;
    const int32_t y = std::max(0, (v->rd.topmargin - v->lineheight) / 2);
    int32_t x = v->rd.rowx0 * unit(v);
    for (int i = 0; i < c->count; i++) {
        const int32_t right = draw_list_column_right(v, x, i + 1, 0);
        if (c->col[i].header && right != x) {
            if (uint16_t* w = code_mbtowdupn(c->col[i].header, int64_t(strlen(c->col[i].header)))) {
                int n = 0;
                while (w[n]) n++;
                draw_textout(v, dc, x, y, w, n, nullptr, 1);
                mem_free(w);
            }
        }
        x = right;
    }
    v->rd.cellclip = keepclip;
}

}  // namespace

void draw_top_area(HVIEW v) {
    if (!v || v->rd.topmargin <= 0 || !v->hwnd) return;
    // Drawn in window coordinates: the band above the first row's origin.
    POINT old{};
    HDC dc = draw_get_dc(v);
    SetViewportOrgEx(dc, 0, 0, &old);
    draw_set_color_state(v, 0);
    int32_t w = along_extent(v) + v->rd.leftmargin;
    draw_fill_frames(v, 0, 0, w * unit(v), v->rd.topmargin, 1);
    if (!v->vertical) draw_column_titles(v, dc);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
    draw_release_dc(v);
}

void draw_header_footer(HVIEW v, int64_t) {
    // Only pages laid out for print or preview carry them.
    if (v && (v->pagelayout || v->printjob)) draw_header_footer_page(v);
}
