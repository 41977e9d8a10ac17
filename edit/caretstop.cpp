#include "edit/caretstop.h"

#include <cstdlib>

#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/vcmdunit.h"
#include "markup/htmltag.h"
#include "edit/vcmd.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/menu.h"
#include "view/viewkind.h"
#include "view/rowtext.h"

namespace {

bool hex16(HVIEW v) { return v->hexbytes == 1 || v->hexbytes == 16; }

// A heading the fold level (or the outline display) keeps visible: a page boundary of the
// paging form.
bool fold_head(HVIEW v, const DISPLINE* r) {
    if (!r || !r->level) return false;
    return v->foldlevel ? r->level <= v->foldlevel : v->outlinedisp != 0;
}

char first_byte(HVIEW v, const DISPLINE* r) {
    if (!r->len) return 0;
    const char* p = text_posptr(v->text, int64_t(r->pos));
    return p ? *p : 0;
}

int64_t caret_line_start(HVIEW v) {
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    return r ? int64_t(r->pos) : text_bol(v->text, text_getcur(v->text));
}

}  // namespace

int caret_line_is_stop(HVIEW v, const DISPLINE* r, int lenient) {
    if (!v || !v->text || !r) return 0;
    ROWTEXT lend(v, r);
    HTEXT t = v->text;
    if (r->height == 0 || caret_outside_bounds(t, int64_t(r->pos))) return 0;
    uint32_t kind = uint32_t(v->kind);
    if (kind == VIEWKIND_MENU || kind == VIEWKIND_MENUBAR) {
        if (first_byte(v, r) == '-' || (menu_line_state(t, int64_t(r->pos)) & MS_GREYED)) return 0;
    } else if (kind != VIEWKIND_PROPLIST) {
        if (v->ownlines || !v->formdisp || lenient) return 1;
        if (first_byte(v, r) == '<') {
            const char* p = text_posptr(t, int64_t(r->pos));
            int64_t n = vcmd_unit_len(v, p, 0);
            uint64_t after = r->pos + uint64_t(n > 0 ? n : 1);
            const char* q = after < r->pos + r->len ? text_posptr(t, int64_t(after)) : nullptr;
            bool brk = q && (*q == '\n' || *q == '\r');
            if (!html_tag_is(p, "input") && !html_tag_is(p, "textarea") && brk) return 0;
        }
    } else if (v->proplevels && r->level) {
        return 0;
    }
    return 1;
}

int caret_is_stop(HVIEW v, int64_t n, int flags) {
    if (!v || !v->text) return 0;
    const DISPLINE* r = view_line(v, n, 1);
    if (!r || !view_line_visible(v, r) || caret_outside_bounds(v->text, int64_t(r->pos))) return 0;
    if (flags & CIS_VISIBLE) return 1;
    return caret_line_is_stop(v, r, flags & CIS_LENIENT);
}

int caret_outline_paging(HVIEW v) {
    return v && vcmd_is_fold_view(v, nullptr) && v->outlinedisp && v->outlinepaging ? 1 : 0;
}

int64_t caret_step_lines(HVIEW v, int64_t a, int64_t n, int check) {
    if (!v) return a;
    bool down = n >= 0, paging = caret_outline_paging(v) != 0;
    int64_t k = n < 0 ? -n : n;
    auto line = [&](int64_t i) { return i >= 1 ? view_line(v, i, 1) : nullptr; };
    auto below_mark = [&](int64_t i) {
        const DISPLINE* b = line(i - 1);
        return b && b->height == 1 && v->outlinedisp;
    };
    if (!down && paging && (fold_head(v, line(a)) || below_mark(a))) return a;
    if (k == 0 && !caret_is_stop(v, a, check ? 0 : CIS_VISIBLE)) k = 1;
    int64_t result = a;
    for (int64_t cur = a; k > 0;) {
        int64_t next = down ? cur + 1 : cur - 1;
        const DISPLINE* r = line(next);
        if (!r) break;
        if (down && paging && fold_head(v, r)) break;
        cur = next;
        if (uint32_t(v->kind) == VIEWKIND_PROPLIST && v->proplevels && r->level) continue;
        if ((r->flags & (DLF_HIDDEN | DLF_INFOLD)) || (check && !caret_line_is_stop(v, r, 0))) {
            if (!down && paging && fold_head(v, r)) break;
            continue;
        }
        result = cur;
        k--;
        if (!down && paging && (fold_head(v, r) || below_mark(cur))) break;
    }
    return result;
}

int64_t caret_next_visible(HVIEW v, int64_t from, int64_t n) { return caret_step_lines(v, from, n, 1); }

int64_t caret_unit_len_at(HVIEW v, int64_t phys) {
    if (!v || !v->text || phys < 0) return 0;
    const char* p = text_posptr(v->text, text_logpos(v->text, phys));
    return p ? vcmd_unit_len(v, p, 0) : 0;
}

int64_t caret_last_unit_before(HVIEW v, int64_t from, int64_t limit, int tagmode) {
    if (!v || !v->text) return -1;
    HTEXT t = v->text;
    int64_t k = text_logpos(t, from), end = text_logpos(t, limit), last = -1;
    while (k < end) {
        last = k;
        const char* p = text_posptr(t, k);
        int64_t n = p ? vcmd_unit_len(v, p, tagmode ? 2 : 0) : 0;
        if (n <= 0) n = 1;
        k += n;
    }
    return last < 0 ? -1 : text_physpos(t, last);
}

int64_t caret_prev_unit_pos(HVIEW v, int64_t p, int64_t s, int tagmode) {
    if (!v || !v->text) return -1;
    HTEXT t = v->text;
    int64_t lp = text_logpos(t, p);
    if (v->hexbytes) return lp > 0 ? text_physpos(t, lp - 1) : -1;
    int64_t from = text_logpos(t, s);
    if (lp == from) {
        from = text_bol(t, lp);
        if (lp == from) {
            from = lp > 0 ? text_bol(t, lp - 1) : -1;
            if (from < 0) return -1;
        }
    }
    return caret_last_unit_before(v, text_physpos(t, from), p, tagmode);
}

int64_t caret_step_right(HVIEW v, int flags) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    int64_t cur = text_getcur(t), rs = 0, re = 0;
    view_edit_range(v, &rs, &re);
    if (cur >= re) return 0;
    if (v->hexbytes && hex16(v)) {
        if (!v->hexhalf) {
            v->hexhalf = 1;
            caret_show(v);
            return 1;
        }
        v->hexhalf = 0;
    }
    int64_t d = caret_unit_len_at(v, text_physpos(t, cur));
    if (d <= 0) return 0;
    if (flags & CSTEP_INLINE) {
        const DISPLINE* r = view_line(v, v->caretdisp, 0);
        int64_t end = r ? int64_t(r->pos + r->len) : -1;
        if (r && end < text_len(t) && cur + d >= end) return 0;
    }
    if (t->markstart != t->markend && cur + d >= re) return 0;
    text_setcur(t, cur + d);
    caret_sync(v);
    return d;
}

int64_t caret_step_left(HVIEW v, int flags) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    int64_t cur = text_getcur(t), ls = caret_line_start(v);
    int64_t qp = caret_prev_unit_pos(v, text_physpos(t, cur), text_physpos(t, ls), flags & CSTEP_NOHALF);
    int64_t q = qp < 0 ? -1 : text_logpos(t, qp);
    if ((flags & CSTEP_INLINE) && q < ls) return 0;
    if (v->outlinedisp && q >= 0 && q < ls) {
        const DISPLINE* r = view_line(v, v->caretdisp, 0);
        const DISPLINE* b = v->caretdisp > 1 ? view_line(v, v->caretdisp - 1, 0) : nullptr;
        if ((r && r->level) || (b && b->level)) return 0;
    }
    bool half = false;
    if (v->hexbytes && hex16(v) && !(flags & CSTEP_NOHALF)) {
        if (v->hexhalf) {
            v->hexhalf = 0;
            caret_show(v);
            return 1;
        }
        half = q >= 0;
    }
    int64_t rs = 0, re = 0;
    view_edit_range(v, &rs, &re);
    if (q < 0 || q < rs || q > re) return 0;
    // The low nibble is taken only with the move, so a refused step changes nothing.
    if (half) v->hexhalf = 1;
    text_setcur(t, q);
    caret_from_text(v, CFT_ABOVE);
    return cur - q;
}
