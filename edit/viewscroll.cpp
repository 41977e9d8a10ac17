#include "edit/viewscroll.h"

#include <algorithm>
#include <cstdlib>

#include "edit/caretscroll.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/textout.h"
#include "view/dizaro.h"
#include "view/displine.h"

namespace {
int32_t g_step = 0;
bool g_log = false;
std::vector<VIEWSCROLLLOG> g_entries;

void log_add(const VIEWSCROLLLOG& e) {
    if (g_log) g_entries.push_back(e);
}
}  // namespace

void view_set_scroll_step(int32_t px) { g_step = std::max(px, 0); }

void view_scroll_log_enable(int on) {
    g_log = on != 0;
    g_entries.clear();
}
std::vector<VIEWSCROLLLOG>& view_scroll_log() { return g_entries; }
void view_scroll_log_add(int kind) { log_add({kind, 0, 0, 0, 0}); }

int view_scroll_window(HVIEW v, int32_t dx, int32_t dy, const RECT* rect) {
    if (!v || !v->hwnd) return 0;
    if (!dx && !dy) return 1;
    int32_t step = v->scrollstep ? v->scrollstep : g_step;
    int32_t total = std::max(std::abs(dx), std::abs(dy));
    int32_t steps = 0;
    if (step <= 0 || step >= total) {
        ScrollWindow(v->hwnd, dx, dy, rect, nullptr);
        steps = 1;
    } else {
        // Animated: the same move in steps of at most step px.
        int32_t done = 0;
        while (done < total) {
            int32_t n = std::min(step, total - done);
            ScrollWindow(v->hwnd, dx ? (dx < 0 ? -n : n) : 0, dy ? (dy < 0 ? -n : n) : 0, rect, nullptr);
            done += n;
            steps++;
        }
        // Each step uncovered only its own strip, and the later steps moved the earlier strips
        // before they were painted: the whole strip the move uncovered is painted afresh.
        RECT c{};
        GetClientRect(v->hwnd, &c);
        RECT r = rect ? *rect : c;
        if (dy > 0) r.bottom = std::min(r.bottom, r.top + dy);
        if (dy < 0) r.top = std::max(r.top, r.bottom + dy);
        if (dx > 0) r.right = std::min(r.right, r.left + dx);
        if (dx < 0) r.left = std::max(r.left, r.right + dx);
        InvalidateRect(v->hwnd, &r);
    }
    log_add({VSL_SCROLL, dx, dy, steps, rect ? 1 : 0});
    return 1;
}

void view_scroll_invalidate(HVIEW v, const RECT* rect, int) {
    if (!v || !v->hwnd || !rect) return;
    RECT c{};
    GetClientRect(v->hwnd, &c);
    RECT r = v->vertical ? RECT{c.left, c.top, rect->left, c.bottom} : RECT{c.left, rect->bottom, c.right, c.bottom};
    if (r.right <= r.left || r.bottom <= r.top) return;
    log_add({VSL_BEYOND, 0, 0, 0, 1});
    InvalidateRect(v->hwnd, &r);
}

void view_caret_visible(HVIEW v, int flag) {
    if (!v) return;
    v->caretvisible = flag ? 1 : 0;
    if (!v->hwnd) return;
    if (flag) {
        ShowCaret(v->hwnd);
        caret_show(v);
    } else {
        HideCaret(v->hwnd);
    }
}

int view_draws_caret_line(HVIEW v) { return v && (v->rd.caretunder || v->rd.markcaret) ? 1 : 0; }

int32_t view_top_line_tall(HVIEW v) {
    if (!v || !v->hwnd) return 0;
    const DISPLINE* r = view_line(v, v->toprow > 0 ? v->toprow : 1, 0);
    if (!r || ((r->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT) != 1) return 0;
    RECT c{};
    if (!GetClientRect(v->hwnd, &c)) return 0;
    const int32_t client = v->vertical ? c.right - c.left : c.bottom - c.top;
    return r->height > client ? r->height : 0;
}
