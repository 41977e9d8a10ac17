#include "edit/caretscroll.h"

#include <algorithm>
#include <cstdlib>

#include "draw/drawpaint.h"
#include "draw/drawprim.h"
#include "draw/pagegeom.h"
#include "edit/caret.h"
#include "edit/caretdate.h"
#include "edit/caretrect.h"
#include "view/linetext.h"
#include "edit/caretstop.h"
#include "edit/scrollbar.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/viewscroll.h"
#include "edit/viewutil.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/timer.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewkind.h"

namespace {

CARETSCROLLOPTS g_opts{};

enum : int { kLButton = 1, kRButton = 2 };

DISPLINE* line(HVIEW v, int64_t n) { return n > 0 ? view_line(v, n, 1) : nullptr; }
bool shown(const DISPLINE* r) { return r && !(r->flags & (DLF_HIDDEN | DLF_INFOLD)); }
int32_t lh(HVIEW v) { return v->lineheight > 0 ? v->lineheight : v->linepitch > 0 ? v->linepitch : 16; }
// One text column across the lines, as the paint walk measures it.
int32_t area(HVIEW v) { return v->rd.rowheight > 0 ? v->rd.rowheight : view_usable_extent(v); }
int cols(HVIEW v) { return std::max(view_column_count(v), 1); }
bool fold_view(HVIEW v) { return vcmd_is_fold_view(v, nullptr) != 0; }
// A heading the fold display keeps shown.
bool fold_head(HVIEW v, const DISPLINE* r) {
    if (!r || !r->level) return false;
    return v->foldlevel ? r->level <= v->foldlevel : true;
}
bool smooth(HVIEW v) { return v->scrollunit == 1 && !v->printdc; }
bool frozen(HVIEW v) { return v->redrawlock || (v->text && v->text->freeze); }
bool deferred(HVIEW v) { return g_opts.deferred || v->scrolldefer; }

void set_toppx(HVIEW v, int32_t px) { caret_set_top_px(v, px); }

void redraw(HVIEW v) {
    view_scroll_log_add(VSL_REDRAW);
    view_redraw(v);
}

void client(HVIEW v, int32_t* w, int32_t* h) {
    RECT r{};
    if (v->hwnd) GetClientRect(v->hwnd, &r);
    *w = r.right - r.left;
    *h = r.bottom - r.top;
}

int32_t header(HVIEW v) { return v->rd.topmargin + draw_top_offset(v); }

// Heights of the visible lines from lo up to hi (hi excluded); stops early past limit.
int64_t span(HVIEW v, int64_t lo, int64_t hi, int64_t limit, bool* foldhead) {
    int64_t sum = 0;
    for (int64_t k = lo; k < hi; k++) {
        DISPLINE* r = line(v, k);
        if (!r) break;
        if (!shown(r)) continue;
        if (foldhead && fold_view(v) && fold_head(v, r)) *foldhead = true;
        sum += r->height;
        if (sum > limit) break;
    }
    return sum;
}

// Moves the window content by d px along the stacking direction (positive: the text moves down,
// or left in vertical writing); the rectangle is computed for the given top line.
void scroll_content(HVIEW v, int32_t d, int64_t top) {
    if (deferred(v)) {
        caret_scroll_deferred(v);
        return;
    }
    RECT rc{};
    const RECT* p = nullptr;
    if (header(v) > 0 || v->dirmode == 1) {
        caret_scroll_rect(v, &rc, top);
        p = &rc;
    }
    if (v->vertical)
        view_scroll_window(v, -d, 0, p);
    else
        view_scroll_window(v, 0, d, p);
    caret_invalidate_header(v);
    view_scroll_invalidate(v, p, 1);
}

void offset_apply(HVIEW v) {
    int32_t diff = v->savedtoppx - v->vc.toppx;
    if (!diff) return;
    if (fold_view(v) || frozen(v) || v->dirmode == 2) {
        redraw(v);
        return;
    }
    scroll_content(v, diff, v->toprow);
    caret_show(v);
}

// caret_scroll_to_top with the pixel offset the old top line had.
void scroll_to_top(HVIEW v, int64_t old, int32_t oldpx) {
    if (!v || v->pagelayout) return;
    int64_t top = v->toprow;
    bool full = (old && v->vc.toppx) || !old || v->dirmode == 2;
    int64_t dist = 0;
    if (!full && old != top) {
        int32_t w, h;
        client(v, &w, &h);
        int32_t ch = v->vertical ? w : h;
        bool fh = false;
        int64_t sum = span(v, std::min(old, top), std::max(old, top), int64_t(ch) * 2 / 3, &fh);
        if (fh || sum > int64_t(ch) * 2 / 3) full = true;
        dist = top < old ? sum : -sum;
    }
    if (!full) {
        // The hidden part of the old top line comes into view as well.
        dist += oldpx;
        int32_t w, h;
        client(v, &w, &h);
        if (std::abs(dist) * 3 > int64_t(v->vertical ? w : h) * 2) full = true;
    }
    if (full) {
        redraw(v);
        return;
    }
    if (dist && !frozen(v)) scroll_content(v, int32_t(dist), old);
    caret_show(v);
    if (v->bands) draw_repaint_top(v);
}

}  // namespace

// ---- Options ----

void caret_scroll_set_options(const CARETSCROLLOPTS* o) { g_opts = o ? *o : CARETSCROLLOPTS{}; }
const CARETSCROLLOPTS* caret_scroll_options() { return &g_opts; }

// ---- Small operations ----

// The painter reads the same offset (draw_paint's row origin).
void caret_set_top_px(HVIEW v, int32_t px) {
    if (v) v->vc.toppx = px;
}

int view_allows_partial_top(HVIEW v) { return v && v->role != 53 ? 1 : 0; }

int64_t caret_top_line(HVIEW v) { return v ? v->toprow : 0; }

int64_t caret_line_add(HVIEW v, int64_t a, int64_t n) { return v ? caret_step_lines(v, a, n, 0) : a; }

int32_t caret_rows_to(HVIEW v, int64_t to) {
    if (!v) return 0;
    int32_t n = 0;
    for (int64_t k = v->toprow; k < to; k++) {
        DISPLINE* r = line(v, k);
        if (!r) break;
        if (shown(r)) n++;
    }
    return n;
}

int32_t caret_row(HVIEW v) { return v ? caret_rows_to(v, v->caretdisp) : 0; }

int64_t caret_visible_count(HVIEW v, int64_t n, int mode) {
    if (!v || n == 0 || (mode != 0 && mode != 1)) return n;
    int64_t count = 0, k = 1;
    for (;; k++) {
        if (mode == 0 && k > n) break;
        DISPLINE* r = line(v, k);
        if (!r) break;
        if (!shown(r)) continue;
        if (++count == n && mode == 1) return k;
    }
    return mode == 0 ? count : view_line_total(v);
}

void caret_set_top(HVIEW v, int64_t n) {
    if (!v || !v->caretdisp || v->pagelayout || (v->cb.flags & CB_CARETFREEZE) || n <= 0) return;
    int64_t old = v->toprow;
    int32_t oldpx = v->vc.toppx;
    v->toprow = int32_t(n);
    if (oldpx) set_toppx(v, 0);
    if (old != n || oldpx) scroll_to_top(v, old, oldpx);
}

int caret_set_row(HVIEW v, int32_t n) {
    if (!v || !v->caretdisp || v->pagelayout || (v->cb.flags & CB_CARETFREEZE) || fold_view(v)) return 0;
    if (n == CARET_ROW_CENTER) {
        caret_center(v);
        return 1;
    }
    int64_t top = caret_line_add(v, v->caretdisp, -int64_t(n));
    if (top != v->toprow) {
        v->toprow = int32_t(top);
        redraw(v);
    }
    return 1;
}

void caret_row_by_pref(HVIEW v) {
    int n = int(cfg_prefs.scrjmp & 7);
    if (!v || n == 0) return;
    if (n == 1) n = 2;  // the top row would hide the lines above the match
    caret_set_row(v, int32_t(view_page_lines(v) / n));
}

void caret_center(HVIEW v) {
    if (!v) return;
    caret_place_row(v, view_text_extent(v) / 2, 1);
}

int64_t caret_top_for_offset(HVIEW v, int64_t target, int32_t pixels) {
    if (!v || v->pagelayout || target <= 0) return 0;
    bool fv = fold_view(v);
    if (fv && fold_head(v, line(v, target))) return target;
    caret_scroll_offset_step(v, 1);
    set_toppx(v, 0);
    int64_t n = 0;
    for (int64_t k = target - 1; k >= 1; k--) {
        DISPLINE* r = line(v, k);
        if (!r || !shown(r)) continue;
        if (fv && fold_head(v, r)) {
            n = k;
            break;
        }
        pixels -= r->height;
        if (pixels > 0) continue;
        n = k;
        if (pixels < 0) {
            int64_t c = k + 1;
            while (c < target && !shown(line(v, c))) c++;
            if (c < target) {
                if (smooth(v) && r->height >= 2 * lh(v) && view_allows_partial_top(v))
                    set_toppx(v, -pixels);
                else
                    n = c;
            }
        }
        break;
    }
    caret_scroll_offset_step(v, 0);
    return n;
}

int caret_place_row(HVIEW v, int32_t pixels, int redraw_) {
    if (!v || v->pagelayout || (v->placebits & 0x8)) return 0;
    int64_t old = v->toprow;
    int32_t oldpx = v->vc.toppx;
    // The offset change is part of the one scroll below.
    caret_scroll_offset_step(v, 1);
    int64_t c = caret_top_for_offset(v, v->caretdisp, pixels);
    v->savedtoppx = v->vc.toppx;
    caret_scroll_offset_step(v, 0);
    v->toprow = int32_t(c ? c : caret_snap_line(v, 1, 0));
    if (redraw_ && (v->toprow != old || v->vc.toppx != oldpx)) scroll_to_top(v, old, oldpx);
    return c ? 1 : 0;
}

void caret_to_bottom(HVIEW v) {
    if (!v || !v->caretdisp || v->pagelayout || (v->cb.flags & CB_CARETFREEZE)) return;
    int32_t w, h;
    client(v, &w, &h);
    DISPLINE* r = line(v, v->caretdisp);
    int32_t ch = r ? r->height : 0;
    int64_t old = v->toprow;
    int32_t oldpx = v->vc.toppx;
    caret_scroll_offset_step(v, 1);
    int64_t t = caret_top_for_offset(v, v->caretdisp, (v->vertical ? w : h) - ch - lh(v) - header(v));
    if (!t) {
        t = 1;
        set_toppx(v, 0);
    }
    v->savedtoppx = v->vc.toppx;
    caret_scroll_offset_step(v, 0);
    v->toprow = int32_t(t);
    if (old != t || oldpx != v->vc.toppx) scroll_to_top(v, old, oldpx);
}

void caret_scroll_to_top(HVIEW v, int64_t old) { scroll_to_top(v, old, 0); }

void caret_scroll_offset_step(HVIEW v, int begin) {
    if (!v || v->printdc) return;
    if (begin) {
        if (v->offsetnest == 0) v->savedtoppx = v->vc.toppx;
        if (v->offsetnest < 3) v->offsetnest++;
        return;
    }
    if (v->offsetnest == 0) return;
    if (--v->offsetnest == 0) offset_apply(v);
}

void caret_scroll_deferred(HVIEW v) {
    if (!v || !v->hwnd) return;
    view_scroll_log_add(VSL_DEFER);
    SetTimer(v->hwnd, VIEW_TIMER_SCROLL, 10);
}

void caret_scroll_timer(HVIEW v) {
    if (!v || !v->hwnd) return;
    KillTimer(v->hwnd, VIEW_TIMER_SCROLL);
    view_redraw(v);
}

void caret_scroll_rect(HVIEW v, RECT* out, int64_t top) {
    if (!v || !out) return;
    int32_t w, h;
    client(v, &w, &h);
    int32_t a = header(v);
    if (v->vertical)
        *out = RECT{0, 0, w - a, h};
    else
        *out = RECT{0, a, w, h};
    if (v->dirmode != 1) return;
    int32_t keep = v->toprow;
    if (top > 0) v->toprow = int32_t(top);
    int64_t full = draw_paint(v, PAINT_COUNT_FULL);
    int64_t sum = 0;
    for (int64_t k = v->toprow, n = 0; n < full; k++) {
        DISPLINE* r = line(v, k);
        if (!r) break;
        if (!shown(r) || !r->height) continue;
        sum += r->height;
        n++;
    }
    sum -= v->vc.toppx;
    v->toprow = keep;
    int32_t end = a + int32_t(sum);
    if (v->vertical) {
        int32_t s = v->unitscale > 0 ? v->unitscale : 1;
        out->left = draw_flip_x(v, end * s) / s;
    } else {
        out->bottom = std::min(end, h);
    }
}

void caret_invalidate_header(HVIEW v) {
    if (!v || !v->hwnd || !v->headerrefresh) return;
    int32_t w, h;
    client(v, &w, &h);
    int32_t a = header(v);
    if (a <= 0) return;
    RECT r = v->vertical ? RECT{w - a, 0, w, h} : RECT{0, 0, w, a};
    InvalidateRect(v->hwnd, &r);
}

void view_redraw_span(HVIEW v, int64_t a, int64_t b) {
    if (!v) return;
    int64_t la = view_line_of_pos(v, std::min(a, b)), lb = view_line_of_pos(v, std::max(a, b));
    if (la && lb) view_invalidate_lines(v, la, lb);
}

// ---- Post-move work ----

void caret_show(HVIEW v) { caret_show_update(v, 0); }

void caret_show_update(HVIEW v, int norepaint) {
    if (!v || !v->text || v->measureonly) return;
    if (frozen(v)) {
        if (!norepaint) sel_follow_caret(v, 0);
        return;
    }
    if ((v->paintstate & 3) || v->inpaint || v->showbusy) return;
    v->showbusy = 1;
    int32_t sx = v->scrollx, hs = v->rd.hshift;
    caret_measure_x(v);
    if ((v->scrollx != sx || v->rd.hshift != hs) && !norepaint) {
        view_scroll_log_add(VSL_REDRAW);
        if (v->hwnd) InvalidateRect(v->hwnd, nullptr);
    }
    if (v->caretvisible) caret_place(v, nullptr);
    view_update_scrollbars(v, norepaint);
    if (!norepaint) sel_follow_caret(v, 0);
    v->showbusy = 0;
}

void caret_refresh(HVIEW v) { caret_update(v, 0); }

// ---- The scroll decision ----

void caret_update(HVIEW v, int flags) {
    if (!v || !v->text) return;
    const bool noredraw = (flags & CU_NOREDRAW) != 0, page = (flags & CU_PAGE) != 0;
    // 1. Margins.
    int32_t above = v->marginabove, below = v->marginbelow;
    if (v->hplacing || view_is_hover_list(v)) above = below = 0;
    // 2.
    if (v->scrollsuppress & 3) return;
    // 3. Centring.
    if (g_opts.centre && !v->pagelayout && cols(v) == 1 && !(v->sel.flags & SELF_EXTEND) && !v->fixedtop &&
        !v->bands && GetKeyState(kLButton) >= 0 && GetKeyState(kRButton) >= 0) {
        uint32_t k = uint32_t(v->kind);
        if (k != VIEWKIND_MENU && k != VIEWKIND_MENUBAR && k != VIEWKIND_FIELD) {
            caret_center(v);
            return;
        }
    }
    // 4.
    v->caretdisp = int32_t(caret_snap_line(v, v->caretdisp, 0));
    v->toprow = int32_t(caret_snap_line(v, v->toprow, 0));
    caret_track_begin(v, v->caretdisp);
    caret_to_text(v);
    const int64_t caret = v->caretdisp;
    const int32_t L = lh(v), H = area(v), C = cols(v);
    // 5.
    bool forcepage = false;
    if (fold_view(v)) {
        DISPLINE* cr = line(v, caret);
        DISPLINE* tr = line(v, v->toprow);
        if (fold_head(v, cr) && tr && cr && text_bol(v->text, int64_t(tr->pos)) != text_bol(v->text, int64_t(cr->pos)))
            forcepage = true;
    }
    if (v->fixedtop) {
        // 6.
        v->toprow = int32_t(caret);
    } else if (view_is_list_kind(v)) {
        // 7.
        caret_measure_x(v);
        if (!noredraw) redraw(v);
    } else if (v->pagelayout || forcepage) {
        // 8. Page layout.
        int64_t top = v->toprow;
        bool same = false;
        if (caret < top)
            top = 1;
        else if (caret >= top + view_page_lines(v))
            top = top + view_page_lines(v);
        else
            same = true;
        if (page) {
            top = caret_page_top(v, caret, 1);
            v->vc.pagecache = -1;
        } else if (!same) {
            top = caret_page_top(v, caret, 0);
        }
        bool changed = top != v->toprow || !same;
        if (top > 0) v->toprow = int32_t(top);
        int32_t o = v->rd.vshift;
        if (v->measureonly) {
            o = 0;
        } else if (!(v->paintstate & 3)) {
            DISPLINE* cr = line(v, caret);
            int32_t y = view_line_y(v, caret - v->toprow), h = cr ? cr->height : L;
            int32_t bottom = y + h, half = H / 2;
            bool diary = uint32_t(v->kind) == VIEWKIND_DIARY && !v->printdc;
            if (o + y < 0) {
                o = -y;
                if (diary && y >= half) o = half - y;
            }
            if (o + bottom > H) {
                o = H - bottom;
                if (diary && half > 2 * h) o -= half;
            }
            if (diary && o != 0 && bottom <= H) o = 0;
        }
        if (changed || o != v->rd.vshift) {
            v->rd.vshift = o;
            if (!noredraw) redraw(v);
        } else if (!noredraw) {
            caret_show(v);
        }
    } else {
        // 9. Continuous scrolling.
        int64_t top = v->toprow;
        int64_t Cl = caret_line_add(v, top, above);
        if (caret < Cl) {
            int64_t b = above < caret ? above : caret - 1;
            int64_t t = caret_line_add(v, caret, -b);
            bool freeze = false;
            if (smooth(v) && !v->vc.insync) {
                caret_scroll_offset_step(v, 1);
                int64_t f = b * L;
                // Only a caret inside the (partly hidden) top rows is brought into view by
                // uncovering the top line; a caret above the top needs the walk below.
                if (caret >= top && f > 0 && v->vc.toppx >= f) {
                    set_toppx(v, int32_t(v->vc.toppx - f));
                    caret_scroll_offset_step(v, 0);
                    caret_track_end(v);
                    return;
                }
                // The hidden part of the caret line itself is uncovered first.
                if (caret == top) f -= v->vc.toppx;
                set_toppx(v, 0);
                // Walks up until the margin's pixels are above the caret line; a line that is
                // met exactly keeps the margin in whole lines, as without smooth scrolling.
                for (int64_t n = caret - 1; n >= 1 && f > 0; n--) {
                    DISPLINE* r = line(v, n);
                    if (!r || (v->outlinemode && r->height == 1)) break;
                    if (!shown(r)) continue;
                    f -= r->height;
                    if (f <= 0) {
                        if (f < 0 && r->height >= 2 * L && view_allows_partial_top(v)) {
                            v->toprow = int32_t(n);
                            set_toppx(v, int32_t(-f));
                            v->savedtoppx = v->vc.toppx;
                            redraw(v);
                            caret_scroll_offset_step(v, 0);
                            caret_track_end(v);
                            return;
                        }
                        t = n;
                        break;
                    }
                }
                if (!noredraw) {
                    view_lock_redraw(v, VLR_BEGIN);
                    freeze = true;
                }
                caret_scroll_offset_step(v, 0);
            }
            if (caret_scroll_mode(v) == 0 && v->rd.inlinescroll) {
                v->rd.inlinescroll = 0;
                if (!noredraw && !freeze) {
                    view_lock_redraw(v, VLR_BEGIN);
                    freeze = true;
                }
            }
            int64_t d;
            if (v->dirmode == 2) {
                d = -1;
            } else {
                d = span(v, t, top, int64_t(H) * 2 / 3, nullptr);
                if (d > int64_t(H) * 2 / 3) d = -1;
            }
            if (fold_view(v)) {
                for (int64_t k = caret; k >= t; k--) {
                    DISPLINE* r = line(v, k);
                    if (shown(r) && fold_head(v, r)) {
                        t = k;
                        d = -1;
                        break;
                    }
                }
            }
            v->toprow = int32_t(t);
            if (d < 0 && !noredraw) redraw(v);
            if (d > 0 && !frozen(v) && !noredraw) scroll_content(v, int32_t(d), top);
            if (d >= 0 && !noredraw) caret_show(v);
            if (freeze) view_lock_redraw(v, VLR_END);
        } else {
            bool freeze = false;
            auto take = [&] {
                if (!freeze) {
                    view_lock_redraw(v, VLR_BEGIN);
                    freeze = true;
                }
            };
            if (noredraw) take();
            DISPLINE* tr = line(v, v->toprow);
            if (v->toprow <= 0 || !shown(tr)) v->toprow = int32_t(caret_line_add(v, 1, 0));
            DISPLINE* cr = line(v, caret);
            int32_t h = cr && cr->height ? cr->height : L;
            int32_t y = view_line_y(v, caret - v->toprow);
            int64_t bottom = int64_t(v->rd.colindex) * H + y + h;
            if (y >= H * C) bottom = int64_t(y) + h;  // not shown
            int64_t m = int64_t(C >= 2 ? below + 1 : below) * L;
            if (bottom + m > int64_t(H) * C) {
                int64_t D = (g_opts.placement == 0 || (v->placebits & 1)) ? h + m
                            : g_opts.placement == 1                      ? view_text_extent(v) / 2
                                                                         : view_text_extent(v) - int64_t(above) * L;
                int64_t f = int64_t(H) * C - D;
                if (f <= 0) {
                    int64_t old = v->toprow;
                    v->toprow = int32_t(caret);
                    if (old != caret && !noredraw) redraw(v);
                } else if (caret_scroll_mode(v) != 0 && C == 1) {
                    tr = line(v, v->toprow);
                    if (tr && bottom - tr->height <= H && tr->height > 2 * D) {
                        take();
                        v->rd.inlinescroll += int32_t(D);
                    } else {
                        if (v->rd.inlinescroll) {
                            take();
                            v->rd.inlinescroll = 0;
                        }
                        caret_place_row(v, int32_t(f), 1);
                    }
                } else {
                    caret_place_row(v, int32_t(f), 1);
                }
                if (C >= 2 && v->kind == 0) {
                    for (;;) {
                        int32_t yy = view_line_y(v, caret - v->toprow);
                        int64_t bt = int64_t(v->rd.colindex) * H + yy + h;
                        if (bt + int64_t(below) * L <= int64_t(H) * C) break;
                        int64_t next = caret_step_lines(v, v->toprow, 1, 1);
                        if (next == v->toprow || next > caret) break;
                        take();
                        v->toprow = int32_t(next);
                    }
                }
            } else {
                if (caret_scroll_mode(v) == 0 && caret == v->toprow && v->rd.inlinescroll) {
                    take();
                    v->rd.inlinescroll = 0;
                }
                caret_show(v);
            }
            if (freeze) view_lock_redraw(v, noredraw ? VLR_NOREDRAW : VLR_END);
        }
    }
    // 10.
    caret_track_end(v);
    // 11.
    if (v->linelimit) {
        int64_t s = 0, e = 0, cur = text_getcur(v->text);
        view_edit_range(v, &s, &e);
        if (cur < s || cur > e) caret_edit_limit_clear(v);
    }
}
