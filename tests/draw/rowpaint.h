// Painting a view's rows with the renderer, one below the other from the window's top, as the
// view's painting does: a message hook on the view's window takes WM_PAINT, fills the client
// area with the view's background and draws every row that reaches into it.
#pragma once
#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawprim.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "text/text.h"
#include "ui/hooks.h"
#include "view/dizaro.h"
#include "view/displine.h"

namespace rowpaint {

// The x (x units) where the view's rows begin: the left gap.
inline int32_t text_x(HVIEW v) { return draw_left_gap(v) * (v->unitscale > 0 ? v->unitscale : 1) + 2 * v->unitscale; }

inline void paint_rows(HVIEW v, HDC dc) {
    RECT r{};
    GetClientRect(v->hwnd, &r);
    if (!v->colorsok) draw_setup_colors(v);
    v->paintdc = dc;
    draw_get_dc(v);
    HBRUSH back = CreateSolidBrush(v->textbg);
    HGDIOBJ old = SelectObject(dc, back);
    const int32_t u = v->unitscale > 0 ? v->unitscale : 1;
    // In vertical writing the client rectangle is already turned: x runs down the column.
    const int32_t along = r.right - r.left, across = r.bottom - r.top;
    draw_view_rect(v, 0, 0, along * u, across, DVR_ALWAYS);
    int32_t y = 0;
    for (int64_t n = 1; y < across; n++) {
        const DISPLINE* d = view_line(v, n, 1);
        if (!d) break;
        if (!d->height) continue;
        DISPLINE copy = *d;
        int64_t p = text_physpos(v->text, int64_t(copy.pos));
        v->drawtop = y;
        v->drawheight = copy.height;
        draw_line(v, p, text_linestart(v->text, p), DRAWOP_DRAW, n, &copy, text_x(v));
        y += copy.height;
    }
    if (old) SelectObject(dc, old);
    DeleteObject(back);
    draw_release_dc(v);
    v->paintdc = nullptr;
}

inline int64_t paint_hook(HWND w, uint32_t msg, uint64_t, int64_t, void* data) {
    if (msg != WM_PAINT) return 0;
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    if (dc) paint_rows(static_cast<HVIEW>(data), dc);
    EndPaint(w, &ps);
    return 1;
}

}  // namespace rowpaint
