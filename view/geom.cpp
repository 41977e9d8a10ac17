#include "view/geom.h"

#include <algorithm>

#include "base/id.h"
#include "draw/draw.h"
#include "host/geom.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/outline.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/layout.h"
#include "view/redraw.h"

namespace {
constexpr uint32_t kSubmenuName = 680844;
}

HTEXT layout_new_cell_list() {
    HTEXT c = text_new();
    if (!c) return nullptr;
    text_setrecsize(c, 4);
    text_reset(c, 100, 200);
    return c;
}

int view_text_linebreak_at(HTEXT t, int64_t pos) {
    if (!t || pos < 0 || pos >= text_len(t)) return 0;
    const char* p = text_posptr(t, pos);
    return p && (*p == '\r' || *p == '\n') ? 1 : 0;
}

intptr_t view_call_filter(uint64_t fn, HVIEW v, int64_t linestart, intptr_t data) {
    if (!fn) return 0;
    // The machine reads argument i at args[-i].
    intptr_t args[3] = {data, intptr_t(linestart), reinterpret_cast<intptr_t>(v)};
    return text_road_or<intptr_t>(0, text_roads.call_macro, fn, 3, &args[2]);
}

namespace {
bool defers_paint(HVIEW v) {
    return v->kind == 0 && v->text && layout_text_styled(v->text) && !v->deferoff && !v->printjob;
}
}  // namespace

void view_deferred_paint(HVIEW v, int32_t delay) {
    if (!v || !defers_paint(v)) return;
    v->deferpending = 1;
    if (v->hwnd) SetTimer(v->hwnd, VIEW_TIMER_DEFERPAINT, delay > 0 ? delay : 1000);
}

void view_analysis_timer(HVIEW v, int32_t ms) {
    if (!v || !v->text) return;
    // One timer serves the deferred paint and the re-analysis of the own input method.
    bool styled = defers_paint(v);
    if (!styled && !v->imemode) return;
    if (styled) v->deferpending = 1;
    if (v->hwnd) SetTimer(v->hwnd, VIEW_TIMER_DEFERPAINT, ms > 0 ? ms : 1000);
}

int64_t view_line_count(HVIEW v) {
    if (!v) return 0;
    if (v->outlinelist) {
        // An outline list collects every entry before counting.
        while (outline_extend(v, 1)) {
        }
        return view_line_total(v);
    }
    while (layout_extend(v, 0) > 0) {
    }
    return view_line_total(v);
}

int64_t view_prev_visible_line(HVIEW v, int64_t n) {
    if (!v) return 0;
    for (int64_t k = std::min(n - 1, view_line_total(v)); k >= 1; k--)
        if (view_line_visible(v, view_line(v, k, 0))) return k;
    return 0;
}

int view_caret_valid(HVIEW v) { return v && v->caretdisp > 0 && view_line(v, v->caretdisp, 0) ? 1 : 0; }

int view_is_submenu_marker(HTEXT t, int64_t linestart) {
    if (!t || !t->buf || linestart < 0 || uint64_t(linestart) >= t->buffsize) return 0;
    const char* p = t->buf + linestart;
    const char* e = t->buf + layout_piece_end(t, linestart);
    const char* q = p;
    while (q < e && *q == '.') q++;
    if (q == p || e - q < 3 || q[0] != '&' || q[1] != '(') return 0;
    // The name is read from a bounded copy: the piece may end right after it.
    char name[16] = {};
    for (int i = 0; i < 15 && q + 2 + i < e; i++) name[i] = q[2 + i];
    return id_pack(name) == kSubmenuName ? 1 : 0;
}

int view_text_area(HVIEW v, RECT* out) {
    if (!out) return 0;
    *out = RECT{};
    if (!v || !v->hwnd) return 0;
    RECT r{};
    GetClientRect(v->hwnd, &r);
    int32_t scale = v->unitscale > 0 ? v->unitscale : 1;
    r.left += draw_left_gap(v) + draw_number_width(v) / scale;
    r.left = std::min(r.left, r.right);
    *out = r;
    return 1;
}
