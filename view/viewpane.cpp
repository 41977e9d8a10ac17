#include "view/viewpane.h"

#include <algorithm>

#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/geom.h"
#include "view/viewkind.h"
#include "draw/drawlist.h"

namespace {

bool is_bar(HVIEW v) { return v->kind == 613533 || v->kind == 22087196; }

// Each line of the text, as one row: its width in pixels.
template <typename F> int for_each_row(HVIEW v, F f) {
    HTEXT t = v->text;
    if (!t) return 0;
    TextLocked lk(t);
    int rows = 0;
    int64_t save = text_getcur(t);
    text_rewind(t);
    const int64_t end = text_len(t);
    while (text_getcur(t) < end) {
        int64_t len = 0;
        const char* line = text_line(t, &len);
        int64_t n = len;
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) n--;
        f(line, n);
        rows++;
        if (!text_linedown(t)) break;
    }
    text_setcur(t, save);
    return rows;
}

int text_width(HVIEW v, const char* s, int64_t n) {
    HWND w = v->hwnd;
    if (!w || n <= 0) return 0;
    SIZE size{};
    GetTextExtentPoint(w, s, int(n), &size);
    int scale = w->posscale > 0 ? w->posscale : 1;
    return (size.cx + scale - 1) / scale;
}

}  // namespace

int view_get_layout(HVIEW v, PANELAYOUT* pl) {
    if (!v || !pl) return 0;
    *pl = v->pane.layout;
    if (is_bar(v) && !pl->side && !pl->marker) {
        pl->side = 26476;
        if (!pl->height) {
            SIZE s{v->hwnd ? v->hwnd->width : 0, 0};
            view_fit_content(v, &s, 1);
            pl->height = s.cy;
        }
    }
    return 1;
}

void view_set_layout(HVIEW v, const PANELAYOUT* pl) {
    if (v && pl) v->pane.layout = *pl;
}

void view_set_insets(HVIEW v, int left, int top, int right, int bottom) {
    if (!v) return;
    v->pane.inset[0] = left;
    v->pane.inset[1] = top;
    v->pane.inset[2] = right;
    v->pane.inset[3] = bottom;
}

void view_set_bits(HVIEW v, uint8_t bits, int on) {
    if (v) v->pane.bits = on ? (v->pane.bits | bits) : (v->pane.bits & ~bits);
}

void view_set_fixed_rect(HVIEW v, int left, int top, int right, int bottom) {
    if (!v) return;
    v->pane.fixed[0] = left;
    v->pane.fixed[1] = top;
    v->pane.fixed[2] = right;
    v->pane.fixed[3] = bottom;
}

int view_line_height(HVIEW v) {
    if (!v) return 0;
    if (v->lineheight > 0) return v->lineheight;
    return v->hwnd ? mac_line_height(v->hwnd) : 0;
}

namespace {
// Rows stand one pitch apart; a list sized by the font's line height alone comes out short and
// scrolls its last row into view.
int row_pitch(HVIEW v) { return v->linepitch > 0 ? v->linepitch : view_line_height(v); }

}  // namespace

int view_fit_content(HVIEW v, SIZE* size, int flag) {
    if (!v || !size) return 0;
    // Items side by side flow into the bands they need at the given width.
    if (flag && draw_list_side_by_side(v)) {
        // The menu bar is as high as its font's lines; other lists a row pitch a band.
        const int h = uint32_t(v->kind) == VIEWKIND_MENUBAR ? view_line_height(v) : row_pitch(v);
        size->cy = draw_list_bands(v, int32_t(size->cx) - v->rd.leftmargin) * h;
        return 1;
    }
    int widest = 0;
    int rows = for_each_row(v, [&](const char* s, int64_t n) { widest = std::max(widest, text_width(v, s, n)); });
    int extent = rows * row_pitch(v);
    if (v->vertical) {
        size->cx = extent;
        if (!flag) size->cy = widest;
    } else {
        size->cy = extent;
        if (!flag) size->cx = widest;
    }
    return 1;
}

int view_pane_move(HVIEW v) {
    if (!v || !v->hwnd) return 0;
    RECT r{};
    GetWindowRect(v->hwnd, &r);
    int cw = r.right - r.left, ch = r.bottom - r.top;
    SetWindowPos(v->hwnd, nullptr, -cw, -ch, cw, ch, SWP_NOZORDER);
    return 1;
}

namespace {
int range_index(uint32_t id) {
    switch (id) {
    case VI_RANGE_X:
    case VI_RANGE_XFIRST: return 0;
    case VI_RANGE_XLAST: return 1;
    case VI_RANGE_Y:
    case VI_RANGE_YFIRST: return 2;
    case VI_RANGE_YLAST: return 3;
    default: return -1;
    }
}
}  // namespace

int64_t view_pane_get_info(HVIEW v, uint32_t id) {
    if (!v) return 0;
    if (id == VI_PANEACTIVE) return v->pane.paneactive;
    int i = range_index(id);
    return i < 0 ? 0 : v->pane.range[i];
}

int view_pane_set_info(HVIEW v, uint32_t id, int64_t value) {
    if (!v) return 0;
    if (id == VI_PANEACTIVE) {
        v->pane.paneactive = value ? 1 : 0;
        return 1;
    }
    int i = range_index(id);
    if (i < 0) return 0;
    v->pane.range[i] = int32_t(value);
    return 1;
}

int view_pane_take_range(HVIEW v, uint32_t axis) {
    if (!v || (axis != VI_RANGE_X && axis != VI_RANGE_Y)) return 0;
    int vertical = axis == VI_RANGE_Y;
    VIEWBAR& bar = v->bars[vertical];  // [0] the bar dragged across x, [1] across y
    view_pane_drag_range(v, vertical, &bar.dragstart, &bar.dragend);
    return 1;
}

void view_pane_drag_range(HVIEW v, int vertical, int32_t* first, int32_t* last) {
    int32_t a = 0, b = 0;
    if (v) {
        a = v->pane.range[vertical ? 2 : 0];
        b = v->pane.range[vertical ? 3 : 1];
    }
    if (first) *first = a;
    if (last) *last = b;
}

void view_pane_activated(HVIEW v) {
    if (!v) return;
    uint32_t t = GetTickCount();
    v->pane.activetick = t ? t : 1;  // 0 means never
}

HVIEW view_last_active(HWND w, int flag) {
    if (!w) return nullptr;
    HVIEW best = nullptr;
    for (HWND p = mac_window_list; p; p = p->next) {
        if ((p->bits2 & WND2_DESTROYED) || !p->view || !IsChild(w, p)) continue;
        HVIEW v = p->view;
        if (!v->pane.activetick || (flag == 1 && v->kind != 0)) continue;
        if (!best || int32_t(v->pane.activetick - best->pane.activetick) > 0) best = v;
    }
    return best;
}
