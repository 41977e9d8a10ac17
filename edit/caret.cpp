#include "edit/caret.h"

#include <algorithm>

#include "text/rec.h"
#include "text/strfield.h"
#include "edit/caretscroll.h"
#include "edit/caretrect.h"
#include "edit/sel.h"
#include "edit/vmail.h"
#include "view/linetext.h"
#include "edit/vcmd.h"
#include "edit/viewutil.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/propchoice.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/fold.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"
#include "text/str.h"
#include "host/geom.h"

namespace {

enum : uint32_t { KIND_OWNOBJECTS = 795393336 };

DISPLINE* line_at(HVIEW v, int64_t n) { return n > 0 ? view_line(v, n, !v->freeze) : nullptr; }


// The logical start of the character before the logical position, -1 when none.
int64_t prev_char(HTEXT t, int64_t log) {
    if (log <= 0) return -1;
    int64_t phys = text_physpos(t, log);
    int64_t r = text_prevchr(t, phys, phys);
    return r < 0 ? -1 : text_logpos(t, r);
}

// Bytes of the line break that ends [pos, end): CR LF 2, LF or CR 1, else 0.
int64_t break_len(HTEXT t, int64_t pos, int64_t end) {
    if (end <= pos) return 0;
    const char* p = text_posptr(t, end - 1);
    if (!p) return 0;
    if (*p == '\n') {
        const char* q = end - 2 >= pos ? text_posptr(t, end - 2) : nullptr;
        return q && *q == '\r' ? 2 : 1;
    }
    return *p == '\r' ? 1 : 0;
}

bool bounds_set(HTEXT t) { return t && t->boundstart != t->boundend; }

// The caret-row program option (3 bits, 0 off); no preference carries it yet.
int caret_row_option() { return 0; }

}  // namespace

// ---- Caret bounds ----

int64_t caret_bounds_last(HTEXT t) {
    if (!bounds_set(t)) return t ? text_len(t) : 0;
    int64_t end = std::min<int64_t>(t->boundend, text_len(t));
    int64_t p = prev_char(t, end);
    return std::max<int64_t>(p, text_bol(t, end));
}

int64_t caret_clamp_bounds(HTEXT t, int64_t pos) {
    if (!bounds_set(t)) return pos;
    if (pos < t->boundstart) return t->boundstart;
    if (pos > t->boundend) {
        int64_t last = caret_bounds_last(t);
        return last < pos ? last : pos;
    }
    return pos;
}

int caret_outside_bounds(HTEXT t, int64_t pos) {
    return bounds_set(t) && (pos < t->boundstart || pos >= t->boundend) ? 1 : 0;
}

// ---- Tracking ----

void caret_track_begin(HVIEW v, int64_t line) {
    if (!v) return;
    if (v->cb.tracknest == 0) v->cb.trackline = int32_t(line);
    if (v->cb.tracknest < 7) v->cb.tracknest++;
}

void caret_track_end(HVIEW v) {
    if (!v || v->cb.tracknest == 0) return;
    if (--v->cb.tracknest == 0 && v->caretdisp != v->cb.trackline) caret_redraw_lines(v, v->cb.trackline);
}

void caret_redraw_lines(HVIEW v, int64_t old) {
    if (!v || (v->paintstate & 3) || v->redrawlock || (v->text && v->text->freeze) || v->cb.tracknest) return;
    int64_t lo = std::min<int64_t>(old, v->caretdisp), hi = std::max<int64_t>(old, v->caretdisp);
    if (hi - lo >= 5 || v->filterpat)
        view_redraw(v);
    else
        view_invalidate_lines(v, lo, hi);
}

void caret_scroll_option(HVIEW v) {
    int n = caret_row_option();
    if (!v || n <= 0 || !v->hwnd) return;
    RECT r{};
    GetClientRect(v->hwnd, &r);
    caret_place_row(v, (r.bottom - r.top) / n, 1);
}

// ---- Navigation ----

int64_t caret_snap_line(HVIEW v, int64_t n, int direction) {
    if (!v || !view_may_hide_lines(v)) return n;
    DISPLINE* r = line_at(v, n);
    if (!r || (view_line_visible(v, r) && r->height)) return n;
    for (int pass = 0; pass < 2; pass++) {
        bool back = ((direction & 1) != 0) != (pass == 1);
        if (back) {
            for (int64_t k = n - 1; k >= 1; k--) {
                DISPLINE* q = line_at(v, k);
                if (q && view_line_visible(v, q) && q->height) return k;
            }
        } else {
            for (int64_t k = n + 1;; k++) {
                DISPLINE* q = line_at(v, k);
                if (!q) break;
                if (view_line_visible(v, q) && q->height) return k;
            }
        }
    }
    return n;
}

int caret_scroll_mode(HVIEW v) { return v && v->scrollmode >= 2 ? v->scrollmode - 1 : 0; }

// No text carries a layout record asking for pixel scrolling yet.
int caret_pixel_scroll_on(HVIEW) { return 0; }

// ---- Caret and text cursor ----

int caret_to_text(HVIEW v) {
    if (!v || !v->text) return 0;
    DISPLINE* r = line_at(v, v->caretdisp);
    if (!r) return 0;
    text_setcur(v->text, int64_t(r->pos + v->vc.column));
    return 1;
}

void caret_from_text(HVIEW v, int flags) {
    if (!v || v->ownlines || !v->text || v->text->bulk || (v->cb.flags & CB_CARETFREEZE) ||
        uint32_t(v->kind) == KIND_OWNOBJECTS)
        return;
    HTEXT t = v->text;
    v->vc.insync ^= 1;
    int64_t a = caret_clamp_bounds(t, text_getcur(t));
    int64_t old = v->caretdisp;
    // A jump far into a large document lays out only the lines near where it lands.
    if (a > 0) layout_skip_to(v, a);
    int64_t n = a == 0 ? 1 : view_line_of_pos(v, a);
    if (uint32_t(v->kind) == VIEWKIND_DIARY) {
        if (a == 0)
            n = 1;
        else
            while (n > 0) {
                DISPLINE* q = line_at(v, n + 1);
                if (!q || int64_t(q->pos) != a) break;
                n++;
            }
    }
    if (flags & CFT_KEEPLINE) n = v->caretdisp;
    if (n != 0) {
        if (!(flags & CFT_SILENT)) caret_track_begin(v, v->caretdisp);
        if (view_is_outline_kind(v) || v->role == 53) {
            DISPLINE* r = line_at(v, n);
            if (r && (r->flags & DLF_HIDDEN)) {
                if (r->flags & DLF_PREFIX)
                    n++;
                else
                    while (n > 1 && (!(r = line_at(v, n)) || (r->flags & DLF_HIDDEN))) n--;
            }
            if ((r = line_at(v, n))) {
                if (!view_line_visible(v, r)) {
                    view_fold(v, n, 0);
                    r = line_at(v, n);
                }
                if (r) {
                    if (v->role == 37 || v->role == 53 || (!v->readonly && v->freecaret))
                        a = std::clamp<int64_t>(a, int64_t(r->pos), int64_t(r->pos + r->len));
                    else
                        a = int64_t(r->pos);
                }
            }
            v->caretdisp = int32_t(n);
        } else {
            if ((flags & CFT_SEAM) && n >= 2) {
                // Only the seam of a wrapped line: a line that ends its text line keeps the caret
                // after its line break on the next line.
                DISPLINE* p = line_at(v, n - 1);
                if (!(p && (int64_t(p->pos + p->len) < a || (p->flags & DLF_EOL)))) n--;
            }
            v->caretdisp = int32_t(caret_snap_line(v, n, (flags & CFT_ABOVE) ? 1 : 0));
        }
        DISPLINE* r = line_at(v, v->caretdisp);
        if (!r || (r->flags & DLF_PREFIX)) {
            v->vc.column = 0;
        } else {
            uint64_t col = uint64_t(a) - r->pos;
            if (v->caretdisp != n) {
                if (col >= r->len && !(v->role == 40 && col == r->len)) col = 0;
                if ((flags & CFT_ABOVE) && r->len) {
                    int64_t last = prev_char(t, int64_t(r->pos + r->len));
                    col = last < 0 || last > a ? 0 : uint64_t(last) - r->pos;
                }
            }
            v->vc.column = col;
        }
        if (!(flags & CFT_SILENT)) {
            caret_refresh(v);
            caret_track_end(v);
        }
    }
    if (!(flags & CFT_SILENT) && !(v->paintstate & 3)) caret_measure_x(v);
    v->vc.desiredx = uint32_t(v->kind) == VIEWKIND_PROPLIST ? 0 : v->vc.caretx;
    v->vc.pagecache = -1;
    if (v->vc.toppx && v->toprow == v->caretdisp) {
        caret_scroll_offset_step(v, 1);
        v->vc.toppx = 0;
        caret_scroll_offset_step(v, 0);
    }
    if (flags & CFT_PARA) vcmd_send_event(v, VEV_PARA_CHANGED, old);
    if (v->ctlredraw || v->redrawall) view_redraw(v);
    if (v->bands) draw_repaint_top(v);
    v->vc.insync ^= 1;
}

void caret_sync(HVIEW v) {
    if (!v) return;
    caret_from_text(v, vcmd_main_view(v) == v ? CFT_ABOVE : 0);
}

int64_t caret_offset(HVIEW v) {
    if (!v || !v->text) return -1;
    DISPLINE* r = line_at(v, v->caretdisp);
    if (!r || !view_line_visible(v, r)) return -1;
    return int64_t(r->pos + v->vc.column);
}

int caret_goto_line(HVIEW v, int64_t n) {
    if (!v) return 0;
    DISPLINE* r = line_at(v, n);
    if (!r) {
        if (v->role == 23 || v->role == 33) {
            v->caretdisp = 0;
            view_redraw(v);
        } else {
            caret_track_begin(v, v->caretdisp);
            v->caretdisp = 0;
            caret_track_end(v);
        }
        return 0;
    }
    if (v->ownlines) {
        v->caretdisp = int32_t(n);
        caret_update(v, 1);
        view_redraw(v);
        return 1;
    }
    if (!v->text) return 0;
    text_setcur(v->text, int64_t(r->pos));
    if (uint32_t(v->kind) == VIEWKIND_DIARY && (r->flags & DLF_DAY)) {
        v->caretdisp = int32_t(n);
        v->vc.column = 0;
        caret_to_text(v);
        caret_from_text(v, CFT_KEEPLINE);
    } else {
        caret_sync(v);
    }
    return 1;
}

int caret_at_line_end(HVIEW v) {
    if (!v || !v->text) return 0;
    DISPLINE* r = line_at(v, v->caretdisp);
    return r && text_getcur(v->text) == int64_t(r->pos + r->len) ? 1 : 0;
}

int64_t view_edit_range(HVIEW v, int64_t* start, int64_t* end) {
    int64_t s = 0, e = 0;
    HTEXT t = v ? v->text : nullptr;
    if (t) {
        int64_t len = text_len(t);
        e = len;
        DISPLINE* cl = line_at(v, v->caretdisp);
        if (v->outlinemode && cl) {
            int64_t n = v->caretdisp;
            if (cl->level == 0) {
                int64_t k = n - 1;
                DISPLINE* q = nullptr;
                while (k >= 1 && (!(q = line_at(v, k)) || q->level == 0)) k--;
                s = k >= 1 && q ? int64_t(q->pos) : (line_at(v, 1) ? int64_t(line_at(v, 1)->pos) : 0);
            } else {
                s = int64_t(cl->pos);
            }
            for (int64_t k = n + 1;; k++) {
                DISPLINE* q = line_at(v, k);
                if (!q) break;
                e = int64_t(q->pos);
                if (q->level) {
                    int64_t p = prev_char(t, e);
                    if (p >= 0) e = p;
                    break;
                }
            }
        }
        HVIEW main = vcmd_main_view(v);
        if (view_is_field_kind(v)) {
            if (cl && !(cl->flags & DLF_HIDDEN)) {
                s = int64_t(cl->pos);
                e = int64_t(cl->pos + cl->len) - break_len(t, int64_t(cl->pos), int64_t(cl->pos + cl->len));
            } else {
                s = e = 0;
            }
        } else if (main && view_is_mail_message(v, 0)) {
            // Only a mail message narrows to the MIME part under its main view's caret.
            int64_t part[4] = {0, 0, 0, 0};
            if (mail_part_at_caret(main, part, 0)) {
                s = v->showheaders ? part[0] : part[1];
                e = part[2];
                if (e < len) e -= break_len(t, s, e);
            } else {
                s = e = len;
            }
        } else if (t->restricted) {
            s = text_rangestart(t);
            e = text_rangeend(t);
        } else if (t->recform && !v->showheaders) {
            s = std::clamp<int64_t>(rec_bodyptr2(t), 0, len);
            e = len;
        }
        if (uint32_t(v->kind) == VIEWKIND_PROPLIST) {
            // Only the value of an item typed in place is editable.
            int64_t ls = cl && !(cl->flags & DLF_HIDDEN) ? text_bol(t, int64_t(cl->pos)) : -1;
            s = e = 0;
            if (ls >= 0 && prop_item_keeps_right(v, ls)) caret_line_field(t, ls, 4, &s, &e);
        }
        if (v->linelimit) {
            int64_t ls = text_lineoffset(t, v->linelimit);
            if (ls < 0 || int64_t(v->linelimit) > text_linecount(t)) {
                s = e = 0;
            } else {
                int64_t le = text_eolpos(t, ls);
                s = ls;
                e = le;
            }
        }
        if (v->fieldlimit) {
            if (s == 0 && e == len) {
                if (cl && !(cl->flags & DLF_HIDDEN)) {
                    s = text_bol(t, int64_t(cl->pos));
                    e = text_eolpos(t, s);
                } else {
                    s = e = 0;
                }
            }
            if (!(s == 0 && e == 0)) caret_line_field(t, text_bol(t, s), int(v->fieldlimit), &s, &e);
        }
        // No text carries an attached range yet.
        if (bounds_set(t)) {
            s = std::max<int64_t>(s, t->boundstart);
            if (e >= t->boundend) e = caret_bounds_last(t);
        }
    }
    if (start) *start = s;
    if (end) *end = e;
    return s;
}

int caret_line_field(HTEXT t, int64_t ls, int k, int64_t* s, int64_t* e) {
    if (!t || ls < 0) return 0;
    int64_t keep = text_getcur(t);
    text_setcur(t, ls);
    const char* f = str_field(t, k);
    if (f) {
        *s = text_logpos(t, text_ptrphys(t, f));
        *e = *s + str_len(f);
    }
    text_setcur(t, keep);
    return f ? 1 : 0;
}

void caret_edit_limit_clear(HVIEW v) {
    if (!v || !v->linelimit) return;
    uint32_t line = v->linelimit;
    v->linelimit = v->fieldlimit = 0;
    view_caret_enable(v, 0);
    if (v->selmode)
        sel_set_by_id(v, 5605254);
    else
        view_redraw_logline(v, line);
}

void caret_flush(HVIEW v, int mode) {
    if (!v) return;
    if (v->imepending) {
        int64_t n = view_line_of_pos(v, v->imependpos);
        v->imepending = 0;
        v->imependpos = 0;
        if (n > 0) view_invalidate_lines(v, n, n);
    }
    v->imemode = uint32_t(mode) & 3;
    vcmd_send_event(v, VEV_STATE_CHANGED, 0);
    vcmd_update_status(v);
    if (v->caretdisp > 0) view_invalidate_lines(v, v->caretdisp, v->caretdisp);
    caret_show(v);
}

int caret_at_row_end(HVIEW v) {
    if (!v || !v->text) return 0;
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    if (!r) return 0;
    int64_t end = int64_t(r->pos + r->len);
    if ((r->flags & DLF_EOL) && r->len) {
        HTEXT t = v->text;
        end--;
        if (end > int64_t(r->pos)) {
            const char* p = text_posptr(t, end - 1);
            if (p && *p == '\r') end--;
        }
    }
    return text_getcur(v->text) == end ? 1 : 0;
}
