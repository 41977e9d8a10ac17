#include "edit/caretmove.h"

#include <algorithm>
#include <cstdlib>

#include "draw/drawpaint.h"
#include "edit/caret.h"
#include "edit/typed.h"
#include "edit/caretdate.h"
#include "edit/carethit.h"
#include "edit/caretscroll.h"
#include "edit/viewscroll.h"
#include "edit/caretstop.h"
#include "edit/newline.h"
#include "edit/vcmdexec.h"
#include "edit/scrollbar.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/redraw.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"
#include "edit/viewutil.h"


CARETMOVEOPTS caret_move_opts{};

namespace {

// The diary display mode that lists days without a calendar walk.
constexpr uint32_t kDiaryList = 188645;

const DISPLINE* line_at(HVIEW v, int64_t n) { return n >= 1 ? view_line(v, n, 1) : nullptr; }

bool shown(HVIEW v, const DISPLINE* r) { return r && view_line_visible(v, r) && r->height; }

// The display line n lines (no stop check) away.
int64_t line_add(HVIEW v, int64_t line, int64_t n) { return caret_step_lines(v, line, n, 0); }

int32_t client_px(HVIEW v, bool across) {
    RECT r{};
    if (!v->hwnd || !GetClientRect(v->hwnd, &r)) return 0;
    return across != (v->vertical != 0) ? r.bottom - r.top : r.right - r.left;
}

// Height of the text area across the lines, and the columns it holds.
int32_t area_px(HVIEW v) { return client_px(v, true); }
int32_t columns_of(HVIEW v) { return std::max(1, v->columns); }
int32_t pitch_of(HVIEW v) {
    return v->linepitch ? v->linepitch : v->lineheight ? v->lineheight : 16;
}
int32_t height_of(HVIEW v, const DISPLINE* r) { return r && r->height ? r->height : pitch_of(v); }

// Lines that fit the window, a month diary counting its weeks to the month's end.
int64_t lines_fit(HVIEW v) {
    int64_t n = view_month_linecount(v);
    return n > 0 ? n : std::max<int64_t>(1, view_page_lines(v));
}

// The top line that puts `line` px below the top: the lines above it that fill px.
int64_t top_for_px(HVIEW v, int64_t line, int32_t px) {
    int64_t top = line;
    int32_t sum = 0;
    for (int64_t k = line - 1; k >= 1; k--) {
        const DISPLINE* r = line_at(v, k);
        if (!r) break;
        if (!shown(v, r)) continue;
        if (sum + height_of(v, r) > px) break;
        sum += height_of(v, r);
        top = k;
    }
    return top;
}

// The caret's byte column in its new line, from the desired x.
void hit_desired(HVIEW v) { caret_hit_desired_x(v, v->caretdisp, 0); }

void scroll_to_top(HVIEW v, int64_t oldtop) { caret_scroll_to_top(v, oldtop); }

// The move changed the top: the caret row is no longer remembered.
void forget_row(HVIEW v) { v->vc.pagecache = -1; }

int64_t last_caret_line(HVIEW v) {
    while (layout_extend(v, 0) > 0) {
    }
    return caret_snap_line(v, view_line_total(v), 1);
}

// The smooth walk of caret_move_lines: returns n, or 0 when it did not apply.
int64_t smooth_move(HVIEW v, int64_t n, int flags) {
    caret_scroll_offset_step(v, 1);
    int32_t pitch = pitch_of(v), cols = columns_of(v);
    int64_t an = std::llabs(n);
    int32_t d;
    if (flags & CML_PAGE) {
        int32_t page = (area_px(v) - pitch) * cols;
        if (page < 0) page = pitch * cols;
        d = int32_t(page / an);
    } else {
        d = int32_t(an * pitch);
    }
    int64_t oldtop = v->toprow;
    int32_t oldpx = v->vc.toppx;
    auto is_mark = [&](const DISPLINE* r) { return r && r->height == 1 && v->outlinedisp; };
    if (n > 0) {
        int64_t t = std::max<int64_t>(1, v->toprow);
        const DISPLINE* top = line_at(v, t);
        if (v->vc.toppx && top) {
            int32_t rest = height_of(v, top) - v->vc.toppx;
            if (d < rest) {
                v->vc.toppx += d;
                if (!(flags & CML_SMOOTH)) caret_keep_row_px(v, oldtop, oldpx);
                view_redraw(v);
                caret_scroll_offset_step(v, 0);
                return n;
            }
            d -= rest;
            t++;
            v->vc.toppx = 0;
        }
        bool ran_out = true;
        for (int64_t k = t;; k++) {
            const DISPLINE* r = line_at(v, k);
            if (!r) break;
            if (!shown(v, r)) continue;
            if (is_mark(r) && k > t) break;
            int32_t h = height_of(v, r);
            if (d < h) {
                if (h >= 2 * pitch && caret_pixel_scroll_on(v)) {
                    v->toprow = int32_t(k);
                    v->vc.toppx = d;
                    view_redraw(v);
                } else {
                    int64_t next = caret_step_lines(v, k, d ? 1 : 0, 0);
                    v->toprow = int32_t(next);
                    if (oldpx) view_redraw(v);
                    else scroll_to_top(v, oldtop);
                }
                ran_out = false;
                break;
            }
            d -= h;
        }
        if (ran_out) vcmd_send(v, VCMD_END);
    } else {
        if (v->vc.toppx) {
            int32_t take = std::min(d, v->vc.toppx);
            v->vc.toppx -= take;
            d -= take;
        }
        bool ran_out = d > 0;
        int64_t t = v->toprow;
        if (d > 0 && !is_mark(line_at(v, t))) {
            for (int64_t k = t - 1; k >= 1; k--) {
                const DISPLINE* r = line_at(v, k);
                if (!r) break;
                if (!shown(v, r)) continue;
                if (is_mark(r)) break;
                int32_t h = height_of(v, r);
                v->toprow = int32_t(k);
                if (d <= h) {
                    v->vc.toppx = h >= 2 * pitch && caret_pixel_scroll_on(v) ? h - d : 0;
                    ran_out = false;
                    break;
                }
                d -= h;
            }
        }
        if (!(flags & CML_SMOOTH)) caret_keep_row_px(v, oldtop, oldpx);
        if (v->toprow != oldtop || v->vc.toppx != oldpx) view_redraw(v);
        if (ran_out) vcmd_send(v, VCMD_TOP);
    }
    caret_scroll_offset_step(v, 0);
    return n;
}

}  // namespace

int vcmd_notify_control(HVIEW v) {
    if (!v || !v->hwnd || (!v->dropdown && !v->historyid)) return 0;
    if (v->dropdown) PostMessage(v->hwnd, WM_VIEWOP, VIEWOP_DROPDOWN, 0);
    else PostMessage(v->hwnd, WM_VIEWOP, VIEWOP_HISTORY, v->historyid);
    return 1;
}

int64_t vcmd_send(HVIEW v, uint32_t id) {
    if (!v || !v->hwnd) return 0;
    return SendMessage(v->hwnd, WM_DOCOMMAND, id, 0);
}

void vcmd_line_step_n(HVIEW v, uint32_t id, int dir, int64_t count) {
    if (!v) return;
    if (count >= 2) view_lock_redraw(v, VLR_BEGIN);
    // A request without a count is one step.
    for (int64_t i = 0; i < std::max<int64_t>(count, 1); i++) vcmd_line_step(v, id, dir < 0 ? 0 : LS_DOWN);
    if (count >= 2) view_lock_redraw(v, VLR_END);
}

int view_has_line_scrollbar(HVIEW v) {
    return v && (view_scrollbar_style(v) & view_linebar_bit(v)) ? 1 : 0;
}

void caret_line_repaint(HVIEW v) {
    if (!v || !v->caretlinerepaint) return;
    v->caretlinerepaint = 0;
    caret_redraw_lines(v, v->caretdisp);
    v->caretlinerepaint = 1;
}

int64_t caret_line_at_y(HVIEW v, int32_t y) {
    if (!v) return 0;
    int64_t top = std::max(1, v->toprow);
    if (v->pagelayout) return top;
    int32_t at = -v->vc.toppx;
    int64_t last = 0;
    for (int64_t k = top;; k++) {
        const DISPLINE* r = line_at(v, k);
        if (!r) break;
        if (!shown(v, r)) continue;
        if (at >= y) return y < at && last ? last : k;
        last = k;
        at += height_of(v, r);
        if (at > y) return k;
    }
    return last ? last : top;
}

void caret_keep_row_px(HVIEW v, int64_t oldtop, int32_t oldpx) {
    if (!v) return;
    // Pixels from the old top down to the caret line.
    int32_t c = -oldpx;
    for (int64_t k = std::max<int64_t>(1, oldtop); k < v->caretdisp; k++) {
        const DISPLINE* r = line_at(v, k);
        if (!r) break;
        if (shown(v, r)) c += height_of(v, r);
    }
    int64_t top = std::max(1, v->toprow);
    const DISPLINE* t = line_at(v, top);
    if (!t || (t->height == 1 && v->outlinedisp)) return;
    int32_t at = -v->vc.toppx;
    for (int64_t k = top;; k++) {
        const DISPLINE* r = line_at(v, k);
        if (!r) break;
        if (!shown(v, r)) continue;
        int32_t h = height_of(v, r);
        if (c >= at && c < at + h) {
            v->caretdisp = int32_t(k);
            break;
        }
        at += h;
        if (c == at) {
            v->caretdisp = int32_t(caret_next_visible(v, k, 1));
            break;
        }
    }
    hit_desired(v);
    caret_to_text(v);
}

int64_t caret_top_clamp_tail(HVIEW v, int64_t line) {
    if (!v || !v->text || line < 1) return line;
    // Hidden, folded away (no filter active) or no more than a line break.
    auto empty = [&](const DISPLINE* r) {
        if (!view_line_visible(v, r) || ((r->flags & DLF_INFOLD) && !v->filterpat)) return true;
        if (r->len == 0) return true;
        if (r->len > 2) return false;
        const char* p = text_posptr(v->text, int64_t(r->pos));
        return p && (*p == '\n' || *p == '\r');
    };
    // Anything worth showing from line on keeps it.
    for (int64_t k = line;; k++) {
        const DISPLINE* r = line_at(v, k);
        if (!r) break;
        if (!empty(r)) return line;
    }
    for (int64_t k = line - 1; k >= 1; k--) {
        const DISPLINE* r = line_at(v, k);
        if (r && !empty(r)) return k;
    }
    return line;
}

int64_t caret_nth_visible(HVIEW v, int64_t n, int64_t from) {
    if (!v) return 0;
    // Counted like the walk below: the first visible line is from itself.
    if (!view_may_hide_lines(v)) return std::max<int64_t>(from, n + from - 1);
    int64_t k = from, last = from;
    for (; n > 0; k++) {
        const DISPLINE* r = line_at(v, k);
        if (!r) return view_line_total(v);
        if ((r->flags & (DLF_HIDDEN | DLF_INFOLD)) && !(v->filterpat && (r->flags & DLF_INFOLD))) continue;
        if (!view_line_visible(v, r)) continue;
        last = k;
        n--;
    }
    return last;
}

int64_t caret_line_or_last(HVIEW v, int64_t line) {
    if (!v) return 0;
    return line_at(v, line) ? line : view_line_total(v);
}

int64_t caret_move_lines(HVIEW v, int64_t n, int flags) {
    if (!v || !v->text) return 0;
    // One-line fields open their list instead.
    if (v->historyid || v->dropdown) {
        vcmd_notify_control(v);
        return 0;
    }
    // Smooth scrolling.
    if (v->scrollunit == 1 && !v->printdc && (flags & (CML_PAGE | CML_KEY)) && !(flags & CML_TEST))
        return smooth_move(v, n, flags);
    caret_track_begin(v, v->caretdisp);
    caret_scroll_offset_step(v, 1);
    if ((flags & CML_PAGE) && !view_has_line_scrollbar(v) && !view_is_plain_kind(v)) {
        n = n < 0 ? -4 : 4;
        flags &= ~CML_PAGE;
    }
    bool page = (flags & CML_PAGE) != 0;
    int64_t a = v->caretdisp, b = a;
    // The target line.
    bool diary = uint32_t(v->kind) == VIEWKIND_DIARY;
    if (flags & CML_DAY) {
        for (int64_t k = a + (n < 0 ? -1 : 1); k >= 1; k += n < 0 ? -1 : 1) {
            const DISPLINE* r = line_at(v, k);
            if (!r) break;
            if ((r->flags & DLF_DAY) && !(n < 0 && k == a - 1 && !(line_at(v, a)->flags & DLF_DAY))) {
                b = k;
                break;
            }
        }
    } else if (diary && !page && (n == 1 || n == -1) && v->diarylayout != kDiaryList) {
        // A step over a day heading goes a week.
        auto day = [&](int64_t k) { return line_at(v, k) && (line_at(v, k)->flags & DLF_DAY); };
        int64_t next = caret_next_visible(v, a, n);
        if (n < 0 ? day(a) : day(next)) {
            b = diary_week_step(v, a, int(n));
            if (n < 0 && b != a) {
                // On down to the last line of that day.
                for (int64_t k = b;;) {
                    int64_t c = caret_next_visible(v, k, 1);
                    if (c == k || day(c)) break;
                    k = b = c;
                }
            }
        } else {
            b = next;
        }
    } else if (diary && !page && n != 1 && n != -1) {
        int64_t dir = n < 0 ? -1 : 1;
        for (b = caret_next_visible(v, a, dir); b != a;) {
            const DISPLINE* r = line_at(v, b);
            if (!r || !(r->flags & DLF_DAY)) break;
            int64_t next = caret_next_visible(v, b, dir);
            if (next == b) break;
            b = next;
        }
    } else if (!page || !v->pagelayout || (flags & CML_SCROLL)) {
        b = caret_next_visible(v, a, page ? (n < 0 ? -1 : 1) : n);
    }
    // Page layout goes by pages.
    if (page && v->pagelayout && !(flags & CML_SCROLL)) {
        if (n < 0) b = caret_page_top(v, v->toprow > 1 ? v->toprow - 1 : 1, 0);
        else if (line_at(v, v->toprow + lines_fit(v))) b = v->toprow + lines_fit(v);
    }
    if (flags & CML_TEST) {
        caret_track_end(v);
        caret_scroll_offset_step(v, 0);
        return b != a ? 1 : 0;
    }
    if (b != a) caret_line_repaint(v);
    if (page && v->pagelayout) {
        v->caretdisp = int32_t(b);
        v->toprow = int32_t(b);
        hit_desired(v);
        caret_to_text(v);
        caret_update(v, 1);
        view_redraw(v);
    } else if (b != a || page) {
        int32_t r = -1;
        if (flags & (CML_PAGE | CML_KEY)) {
            r = v->vc.pagecache;
            if (r < 0 && a >= v->toprow && a < v->toprow + lines_fit(v)) {
                r = view_line_y(v, a - v->toprow);
                v->vc.pagecache = r;
            }
        } else {
            forget_row(v);
        }
        int64_t e = v->toprow;
        if (page) {
            int32_t area = area_px(v) * columns_of(v);
            int64_t tail = 0;  // the caret line a page down that the top could not follow, 0 none
            if (n < 0) {
                if (!(caret_outline_paging(v) && line_at(v, e) && line_at(v, e)->level))
                    v->toprow = int32_t(top_for_px(v, e, n == -2 || n == 2 ? area / 2 : area));
            } else {
                int64_t t = e;
                if (n == 2) {
                    t = caret_line_at_y(v, area / 2);
                    if (t == e) t = e + lines_fit(v);
                } else {
                    t = e + lines_fit(v);
                }
                const int64_t step = std::max<int64_t>(t - e, 1);
                if (!line_at(v, t)) t = last_caret_line(v);
                if (!line_at(v, t + lines_fit(v) - 1) && !caret_outline_paging(v)) {
                    // The last page: the text's last line stands at the window's bottom, not
                    // above an empty window; the caret goes a page on, to that line at most.
                    const int64_t last = last_caret_line(v);
                    const int64_t low = top_for_px(v, last, area - height_of(v, line_at(v, last)));
                    if (t > low) {
                        t = std::max(e, low);
                        tail = std::min(caret_next_visible(v, a, step), last);
                    }
                }
                v->toprow = int32_t(std::max<int64_t>(1, t));
            }
            if (v->toprow == e || tail) {
                forget_row(v);
                r = -1;
            }
            int64_t c = tail ? tail : r >= 0 ? caret_line_at_y(v, r) : v->toprow;
            c = caret_snap_line(v, c, n < 0 ? 1 : 0);
            if (!caret_is_stop(v, c, 0)) c = caret_next_visible(v, c, 0);
            v->caretdisp = int32_t(c);
            b = c;
            hit_desired(v);
            caret_to_text(v);
            scroll_to_top(v, e);
        } else {
            bool topchanged = false;
            if ((flags & CML_SCROLL) && !v->filterpat) {
                int64_t fit = lines_fit(v);
                if (b >= v->toprow + fit) {
                    v->toprow = int32_t(b);
                    topchanged = true;
                } else if (b < v->toprow) {
                    v->caretdisp = int32_t(b);
                    v->toprow = int32_t(top_for_px(v, b, area_px(v) - height_of(v, line_at(v, b))));
                    topchanged = v->toprow != e;
                }
            }
            v->caretdisp = int32_t(b);
            hit_desired(v);
            caret_to_text(v);
            if (topchanged) view_redraw(v);
            else if (v->vc.pagecache < 0) caret_refresh(v);
            else if (!caret_place_row(v, v->vc.pagecache, 1)) forget_row(v);
        }
    }
    caret_track_end(v);
    v->sel.flags |= SELF_WHOLE;
    sel_auto_show(v);
    caret_scroll_offset_step(v, 0);
    return std::llabs(b - a);
}

int caret_scrollbar(HVIEW v, uint64_t request, int64_t, int count) {
    if (!v || !v->text) return 0;
    layout_fill_near(v);  // a scroll never lands on lines not laid out
    int code = int(request & 0xFFFF), p = int((request >> 16) & 0xFFFF);
    if (code == SBR_TOP) code = SBR_THUMB, p = 0;
    else if (code == SBR_BOTTOM) code = SBR_THUMB, p = 100;
    if (p > 100) p = 100;
    if (v->vertical && code >= 1 && code <= 4) code = (code & 1) ? code + 1 : code - 1;
    if (uint32_t(v->kind) == VIEWKIND_DIARY && (code == 1 || code == 2)) code += 2;
    bool m = v->kind == 0 && (v->inwheel ? caret_move_opts.wheelmoves : caret_move_opts.barmoves);
    bool smooth = v->scrollunit == 1 && !v->printdc;
    int32_t tall = view_top_line_tall(v), pitch = pitch_of(v), winh = area_px(v);
    int64_t t = std::max(1, v->toprow), c1 = std::max(count, 1);
    int32_t o = -v->vc.toppx;
    bool vmayhide = view_may_hide_lines(v) != 0;
    switch (code) {
    case SBR_LINEUP:
    case SBR_LINEDOWN: {
        bool up = code == SBR_LINEUP;
        if (smooth) {
            caret_move_lines(v, up ? -c1 : c1, CML_SMOOTH | CML_KEY);
            return 1;
        }
        if (tall > 0) {
            if (up) {
                o += pitch * int32_t(c1);
                if (o > 0) {
                    o = 0;
                    t = line_add(v, t, -1);
                }
            } else {
                o -= pitch * int32_t(c1);
                o = std::max(o, std::min(0, winh - tall));
            }
        } else if (v->pagelayout) {
            if (up) {
                if (o == 0) {
                    caret_goto_line(v, line_add(v, t, -1));
                    return 1;
                }
                o = std::min(0, o + pitch);
            } else {
                o -= pitch;
            }
        } else if (caret_pixel_scroll_on(v)) {
            vcmd_line_step_n(v, up ? VCMD_UP : VCMD_DOWN, up ? -1 : 1, count);
            return 1;
        } else if (m) {
            vcmd_begin(v);
            v->bigjump = 1;
            caret_move_lines(v, up ? -c1 : c1, CML_KEY);
            v->bigjump = 0;
            vcmd_end(v, 0);
            return 1;
        } else {
            t = line_add(v, t, up ? -(count ? count : 1) : (count ? count : 1));
            if (!up) t = caret_top_clamp_tail(v, t);
        }
        break;
    }
    case SBR_PAGEUP:
        if (smooth) {
            caret_move_lines(v, -1, CML_SMOOTH | CML_PAGE);
            return 1;
        }
        if (tall > 0) {
            o += winh;
            if (o >= 1) {
                o = 0;
                t = line_add(v, t, -1);
            }
        } else {
            if (v->pagelayout) {
                if (t > 1) t = caret_page_top(v, t - 1, 0);
            } else {
                t = top_for_px(v, t, winh);
            }
            o = 0;
        }
        break;
    case SBR_PAGEDOWN:
        if (smooth) {
            caret_move_lines(v, 1, CML_SMOOTH | CML_PAGE);
            return 1;
        }
        if (tall > 0) {
            o = std::max(o - winh, std::min(0, winh - tall));
        } else {
            t += lines_fit(v);
            o = 0;
        }
        break;
    case SBR_THUMB: {
        if (tall > 0) {
            o = -(tall * p / 100);
            break;
        }
        int64_t fit = lines_fit(v);
        if (vmayhide) {
            int64_t first = 1, s = std::max<int64_t>(1, caret_section_lines(v, &first, 1));
            int64_t k;
            if (v->vertical) k = std::max<int64_t>(1, s + 1 - fit - s * p / 100);
            else if (m) k = s * p / 100 + 1 + (p > 0 ? fit / 2 : 0);
            else k = s * p / 100 + 1;
            t = caret_nth_visible(v, k, std::max<int64_t>(1, first));
        } else {
            HTEXT tx = v->text;
            int64_t L = std::max<int64_t>(1, view_text_lines(v));
            if (p > 96 && !v->linelimit) {
                text_setcur(tx, text_len(tx));
                caret_sync(v);
                t = v->caretdisp;
            } else if (v->hexbytes || (text_len(tx) >= SB_BYTE_ESTIMATE && !v->showspdf)) {
                const int64_t share = v->vertical ? 100 - p : p, at = text_len(tx) / 100 * share;
                layout_skip_to(v, at);
                t = caret_snap_line(v, view_line_of_pos(v, at), 0);
            } else if (v->vertical) {
                t = caret_nth_visible(v, std::max<int64_t>(1, (v->pagelayout && p == 0) ? L : L - fit - L * p / 100 + 1), 1);
            } else if (m) {
                t = caret_nth_visible(v, L * p / 100 + 1 + (p > 0 ? fit / 2 : 0), 1);
            } else {
                t = caret_top_clamp_tail(v, caret_nth_visible(v, L * p / 100 + 1, 1));
            }
        }
        o = 0;
        break;
    }
    default:
        return 0;
    }
    t = caret_line_or_last(v, t);
    if (t == 0) t = 1;
    if (v->measureonly) return 1;
    if (v->pagelayout || tall > 0) {
        bool changed = -o != v->vc.toppx;
        v->vc.toppx = -o;
        if (t != v->toprow) {
            int64_t top = v->pagelayout ? caret_page_top(v, t, 0) : t;
            v->toprow = v->caretdisp = int32_t(top);
            changed = true;
            hit_desired(v);
            caret_to_text(v);
        }
        if (changed) view_redraw(v);
        return 1;
    }
    if (t != v->toprow) {
        int64_t old = v->toprow;
        v->bigjump = std::llabs(t - old) < 5 ? 1 : 2;
        v->toprow = int32_t(t);
        v->vc.toppx = 0;
        if (m) {
            view_lock_redraw(v, VLR_BEGIN);
            vcmd_begin(v);
            scroll_to_top(v, old);
            v->caretdisp = v->toprow;
            if (columns_of(v) == 1) {
                caret_move_lines(v, lines_fit(v) / 2, 0);
                // The window shows the end of the text: the caret goes there, centred.
                bool end = (v->layoutstate & LS_END) && v->toprow + draw_paint(v, PAINT_COUNT) > view_line_total(v);
                if (end && !view_may_hide_lines(v)) {
                    text_setcur(v->text, text_len(v->text));
                    caret_sync(v);
                    caret_center(v);
                }
            }
            caret_show(v);
            HWND w = v->hwnd;
            vcmd_end(v, 0);
            // A hook may have closed the view on the caret's move: its freeze went with it.
            if (!vcmd_view_lives(v, w)) return 1;
            view_lock_redraw(v, VLR_END);
        } else {
            scroll_to_top(v, old);
            if (v->caretlinerepaint) caret_redraw_lines(v, v->caretdisp);
        }
        v->bigjump = 0;
    } else if (m) {
        if (caret_snap_line(v, 1, 0) >= t) vcmd_send(v, VCMD_TOP);
    }
    return 1;
}

int caret_hscroll(HVIEW v, uint64_t request, int64_t) {
    if (!v) return 0;
    int code = int(request & 0xFFFF), p = int((request >> 16) & 0xFFFF);
    if (code == SBR_TOP) code = SBR_THUMB, p = 0;
    if (code == SBR_BOTTOM || code < 1 || code > 5) return 0;
    int32_t cw = v->halfwidth > 0 ? v->halfwidth : 8, ww = client_px(v, false);
    // The offset is kept as pixels scrolled towards the end, never below 0: h = -scrollx.
    int64_t h0 = -int64_t(v->scrollx), h = h0;
    switch (code) {
    case 1: h = h0 + cw; break;
    case 2: h = h0 - cw; break;
    case 3: h = h0 + ww; break;
    case 4: h = h0 - ww; break;
    default: {
        int64_t units = v->unitscale > 0 ? v->unitscale : 1000;
        h = -(int64_t(p) * (view_content_width(v) / units)) / 100;
    }
    }
    if (view_is_list_kind(v) && (v->layoutstate & LS_END) && !line_at(v, v->caretdisp))
        v->caretdisp = int32_t(caret_snap_line(v, 1, 0));
    if (h > 0) h = 0;
    if (v->measureonly || h == h0) return 0;
    v->scrollx = int32_t(-h);
    view_redraw(v);
    return 1;
}
