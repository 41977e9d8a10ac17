#include "edit/sel.h"

#include <algorithm>

#include "edit/caret.h"
#include "edit/caretsearch.h"
#include "markup/synlink.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/word.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "edit/typed.h"
#include "view/layout.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewkind.h"

namespace {

constexpr uint32_t kOutlineList = 741623592;

int64_t clamp_len(HTEXT t, int64_t p) { return std::clamp<int64_t>(p, 0, text_len(t)); }

// Start of the text line after the one holding pos; the text length on the last line.
int64_t next_line_start(HTEXT t, int64_t pos) {
    int64_t n = text_nextlinelog(t, pos);
    return n < 0 || n <= pos ? text_len(t) : n;
}

int64_t line_start(HTEXT t, int64_t pos) { return std::max<int64_t>(0, text_bol(t, pos)); }

// End of the text line holding pos, before its line break.
int64_t line_end(HTEXT t, int64_t pos) {
    int64_t e = text_eolpos(t, pos);
    return e < 0 ? text_len(t) : e;
}

// Offsets of lines whose stored line number is the same.
bool same_text_line(HTEXT t, int64_t a, int64_t b) { return text_linenum(t, a) == text_linenum(t, b); }

int64_t word_bound(HTEXT t, int64_t pos, uint32_t option, int which) {
    int64_t phys = text_physpos(t, clamp_len(t, pos));
    int64_t r = text_wordedge(t, phys, which ? option : option | WE_BACK);
    return clamp_len(t, text_logpos(t, r));
}

// The display line that holds pos, laid out as needed; 0 when none.
int64_t disp_of(HVIEW v, int64_t pos) { return view_line_of_pos(v, pos); }

// SELMODE_LINE and SELMODE_PARA end at a line start: after hidden lines, at the end of the last
// visible line before them so that the hidden run stays out.
int64_t end_at_line(HVIEW v, int64_t n, int64_t at) {
    int64_t e = sel_fold_end_before(v, n);
    return e >= 0 ? e : at;
}

int64_t section_end(HVIEW v, int64_t pos) {
    HTEXT t = v->text;
    int64_t keep = text_getcur(t);
    text_setcur(t, pos);
    int64_t ls = line_start(t, pos);
    int level = layout_heading_level(t, ls);
    int64_t end;
    if (level > 0) {
        end = text_len(t);
        for (int64_t p = next_line_start(t, ls); p < text_len(t); p = next_line_start(t, p)) {
            int l = layout_heading_level(t, p);
            if (l >= 1 && l <= level) {
                end = p;
                break;
            }
        }
    } else {
        end = next_line_start(t, ls);
    }
    text_setcur(t, keep);
    return end;
}

void redraw_between(HVIEW v, int64_t a, int64_t b) {
    if (a > b) std::swap(a, b);
    int64_t la = disp_of(v, a), lb = disp_of(v, b);
    if (la <= 0) la = 1;
    if (lb <= 0) lb = view_line_total(v);
    if (lb >= la) view_invalidate_lines(v, la, lb);
}

}  // namespace

int64_t sel_mode_bound(HVIEW v, uint32_t mode, int64_t lo, int64_t hi, int which) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    int64_t len = text_len(t);
    lo = clamp_len(t, lo);
    hi = clamp_len(t, hi);
    int64_t pos = which ? hi : lo;
    if (mode == SELMODE_AUTO_PARA) {
        int64_t a = clamp_len(t, int64_t(v->sel.anchor)), m = clamp_len(t, int64_t(v->sel.moving));
        mode = !same_text_line(t, a, m) && (v->sel.flags & SELF_WHOLE) ? SELMODE_PARA : SELMODE_CHAR;
    } else if (mode == SELMODE_AUTO_LINE) {
        mode = (v->sel.flags & SELF_WHOLE) ? SELMODE_LINE : SELMODE_CHAR;
    }
    if (!which) {
        if (mode == SELMODE_BOX || mode == SELMODE_LINE_INCL) mode = SELMODE_LINE;
        else if (mode == SELMODE_CHAR_CELL) mode = SELMODE_CHAR;
        else if (mode == SELMODE_PARA_INCL) mode = SELMODE_PARA;
    }
    bool hex = v->hexbytes != 0;
    if (hex && mode != SELMODE_WORD) mode = SELMODE_CHAR;
    switch (mode) {
    case SELMODE_SECTION:
        return which ? section_end(v, pos) : line_start(t, pos);
    case SELMODE_LINE:
    case SELMODE_LINE_INCL:
    case SELMODE_BOX: {
        int64_t n = disp_of(v, pos);
        const DISPLINE* r = n > 0 ? view_line(v, n, 0) : nullptr;
        if (!r) break;
        if (which && mode != SELMODE_LINE) return clamp_len(t, int64_t(r->pos + r->len));
        if (which) return end_at_line(v, n, int64_t(r->pos));
        return int64_t(r->pos);
    }
    case SELMODE_PARA:
    case SELMODE_PARA_INCL: {
        if (text_linenum(t, pos) <= 0) break;
        int64_t ls = line_start(t, pos);
        if (which && mode == SELMODE_PARA_INCL) return next_line_start(t, ls);
        if (which) return end_at_line(v, disp_of(v, ls), ls);
        return ls;
    }
    case SELMODE_WORD:
        if (hex) {
            if (which) return std::min(len, (hi & ~int64_t(1)) + 2);
            return lo & ~int64_t(1);
        }
        if (lo == hi) {
            int64_t ll = 0;
            uint32_t kind = 0;
            const char* p = syn_find_link(t, text_physpos(t, pos), &ll, &kind, 0);
            if (p && (kind == LINK_URL || kind == LINK_MAIL)) {
                int64_t s = text_logpos(t, p - t->buf);
                return which ? clamp_len(t, s + ll) : s;
            }
        }
        return word_bound(t, pos, WE_SELF, which);
    case SELMODE_PHRASE:
        return word_bound(t, pos, 2, which);
    default:
        break;
    }
    if (hex) return which ? std::min(len, hi + 1) : lo;
    if (which && mode == SELMODE_CHAR_CELL && lo == hi && hi < len) {
        int n = text_chrlenat(t, text_physpos(t, hi));
        return std::min(len, hi + std::max(1, n));
    }
    return pos;
}

void sel_all_range(HVIEW v, int64_t out[2]) {
    out[0] = out[1] = 0;
    if (!v || !v->text) return;
    HTEXT t = v->text;
    int64_t len = text_len(t);
    if (!v->outlinedisp) {
        int64_t s = 0, e = len;
        if (t->markstart != t->markend) {
            s = int64_t(std::min(t->markstart, t->markend));
            e = int64_t(std::max(t->markstart, t->markend));
        } else if (t->restricted) {
            s = text_rangestart(t);
            e = text_rangeend(t);
        }
        out[0] = clamp_len(t, s);
        out[1] = std::max(out[0], clamp_len(t, e));
        return;
    }
    int64_t keep = text_getcur(t);
    int64_t cur = caret_offset(v);
    if (cur < 0) cur = keep;
    int64_t cl = line_start(t, cur);
    int64_t s = 0;
    for (int64_t p = cl;;) {
        if (layout_heading_level(t, p) > 0) {
            s = next_line_start(t, p);
            break;
        }
        if (p == 0) break;
        int64_t q = line_start(t, p - 1);
        if (q >= p) break;
        p = q;
    }
    int64_t e = len;
    for (int64_t p = next_line_start(t, cl); p < len; p = next_line_start(t, p)) {
        if (layout_heading_level(t, p) > 0) {
            int64_t back = line_start(t, std::max<int64_t>(0, p - 1));
            e = layout_heading_level(t, back) > 0 ? s : line_end(t, back);
            break;
        }
    }
    text_setcur(t, keep);
    out[0] = s;
    out[1] = std::max(s, e);
}

HVIEW sel_normalise(HVIEW v) {
    if (!v || !v->text) return v;
    VIEWSEL& s = v->sel;
    if ((s.flags & (SELF_FROZEN | SELF_PROPFROZEN)) || v->mlinput) return v;
    if (!v->selmode) {
        s.start = s.end = 0;
        return v;
    }
    int64_t a, b;
    if (v->selmode == SELMODE_ALL) {
        int64_t r[2];
        sel_all_range(v, r);
        a = r[0];
        b = r[1];
    } else {
        int64_t lo = int64_t(std::min(s.anchor, s.moving)), hi = int64_t(std::max(s.anchor, s.moving));
        a = sel_mode_bound(v, v->selmode, lo, hi, 0);
        b = sel_mode_bound(v, v->selmode, lo, hi, 1);
    }
    int64_t rs = 0, re = 0;
    view_edit_range(v, &rs, &re);
    a = std::max(a, rs);
    b = std::min(b, re);
    if (a > b) a = b = 0;
    s.start = uint64_t(a);
    s.end = uint64_t(b);
    return v;
}

int64_t sel_start(HVIEW v) {
    if (!v) return 0;
    return int64_t(sel_normalise(v)->sel.start);
}

int64_t sel_end(HVIEW v) {
    if (!v) return 0;
    return int64_t(sel_normalise(v)->sel.end);
}

uint32_t sel_mode(HVIEW v) { return v ? v->selmode : 0; }

int sel_is_reversed(HVIEW v) {
    return v && v->selmode && v->selmode != SELMODE_ALL && v->sel.moving < v->sel.anchor ? 1 : 0;
}

int sel_covers_line(HVIEW v) {
    if (!v || !v->text || !v->selmode || v->selmode == SELMODE_ALL) return 0;
    caret_to_text(v);
    HTEXT t = v->text;
    int64_t cur = text_getcur(t);
    int64_t a = sel_start(v), b = sel_end(v);
    return line_start(t, cur) <= a && b <= line_end(t, cur) ? 1 : 0;
}

int sel_nonempty(HVIEW v) { return sel_covers_line(v) && sel_start(v) != sel_end(v) ? 1 : 0; }

int sel_is_partial(HVIEW v) { return v && v->selmode && !sel_covers_line(v) ? 1 : 0; }

int64_t sel_line_start(HVIEW v) {
    if (!v || !v->text) return 0;
    return line_start(v->text, sel_start(v));
}

int64_t sel_line_end(HVIEW v) {
    if (!v || !v->text) return 0;
    int64_t e = sel_end(v);
    return text_isbolpos(v->text, e) ? e : line_end(v->text, e);
}

int sel_covers_pos(HVIEW v, int64_t pos) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    if (!v->selmode) {
        int64_t c = caret_offset(v);
        if (c < 0) c = text_getcur(t);
        return line_start(t, c) <= pos && pos < line_end(t, c) ? 1 : 0;
    }
    int64_t n = disp_of(v, pos);
    const DISPLINE* r = n > 0 ? view_line(v, n, 0) : nullptr;
    if (v->selmode == SELMODE_MARKED) return r && (r->flags & DLF_MARKED) ? 1 : 0;
    if (r && !view_line_visible(v, r)) return 0;
    return int64_t(v->sel.start) <= pos && pos < int64_t(v->sel.end) ? 1 : 0;
}

int sel_kind_lines(HVIEW v) {
    switch (sel_mode(v)) {
    case SELMODE_SECTION:
    case SELMODE_LINE:
    case SELMODE_PARA:
    case SELMODE_LINE_INCL:
    case SELMODE_PARA_INCL: return 1;
    default: return 0;
    }
}

void sel_clear(HVIEW v) {
    if (!v) return;
    v->selmode = 0;
    v->sel.flags &= uint16_t(~(SELF_EXTEND | SELF_MOVED | SELF_SEARCH | SELF_PROPFROZEN));
}

void sel_begin(HVIEW v, uint32_t id) {
    if (!v) return;
    sel_clear(v);
    sel_set_by_id(v, id);
    if (id == SELMODE_CHAR_EXT || id == SELMODE_ALL_EXT) v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | 1);
}

void sel_set_range(HVIEW v, int64_t caret, int64_t anchor) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    text_setcur(t, clamp_len(t, anchor));
    sel_begin(v, SELMODE_CHAR_EXT);
    text_setcur(t, clamp_len(t, caret));
    caret_sync(v);
    // The caret is not shown from here yet, so the moving end is brought along now.
    sel_follow_caret(v, 0);
}

void sel_set_by_id(HVIEW v, uint32_t id) {
    if (!v) return;
    VIEWSEL& s = v->sel;
    bool had = v->selmode || (s.flags & SELF_EXTEND);
    s.flags &= uint16_t(~(SELF_EXTEND | SELF_MOVED | SELF_FROZEN | 0x40));
    s.flags |= 0x80;
    if (uint32_t(v->kind) == VIEWKIND_OUTLINE || uint32_t(v->kind) == kOutlineList) {
        if (id != 0 && id != SELMODE_ALL && id != SEL_CMD_CLEAR && id != SELMODE_CHAR_EXT && id != SELMODE_ALL_EXT &&
            id != SEL_CMD_END2)
            id = SELMODE_PARA_INCL;
    }
    if (v->mlinput && v->selmode) v->mlinput = 0;
    switch (id) {
    case SEL_CMD_END:
    case SEL_CMD_END2: sel_clear(v); return;
    case 0:
    case SEL_CMD_CLEAR:
        sel_clear(v);
        view_redraw(v);
        return;
    case SELMODE_ALL:
    case SELMODE_ALL_EXT:
        sel_clear(v);
        v->selmode = SELMODE_ALL;
        view_redraw(v);
        return;
    case SELMODE_MARKED: sel_invalidate(v, v->caretdisp, SELI_REBUILD); return;
    default: break;
    }
    if (had) {
        sel_clear(v);
        view_redraw(v);
        return;
    }
    v->selmode = id == SELMODE_CHAR_EXT ? SELMODE_CHAR : id;
    int64_t cur = v->text ? text_getcur(v->text) : 0;
    s.anchor = s.moving = uint64_t(std::max<int64_t>(0, cur));
    s.boxx = v->vc.caretx;
    s.drawnstart = s.drawnend = 0;
    view_redraw(v);
}

void sel_follow_caret(HVIEW v, int force) {
    if (!v || !v->text || !v->selmode || v->selmode == SELMODE_ALL) return;
    VIEWSEL& s = v->sel;
    if ((s.flags & (SELF_FROZEN | SELF_PROPFROZEN)) || v->mlinput || v->inpaint) return;
    int64_t p = caret_offset(v);
    if (p < 0) p = text_getcur(v->text);
    if (uint64_t(p) == s.moving && !force) return;
    s.moving = uint64_t(p);
    if (v->selmode == SELMODE_BOX) {
        view_redraw(v);
        return;
    }
    sel_normalise(v);
    if (s.drawnstart != s.start) {
        redraw_between(v, int64_t(s.drawnstart), int64_t(s.start));
        s.drawnstart = s.start;
    }
    if (s.drawnend != s.end) {
        redraw_between(v, int64_t(s.drawnend), int64_t(s.end));
        s.drawnend = s.end;
    }
}

void sel_invalidate(HVIEW v, int64_t n, uint32_t flags) {
    if (!v) return;
    if ((flags & SELI_REBUILD) && v->selmode != SELMODE_MARKED) {
        int64_t total = view_line_total(v);
        for (int64_t k = 1; k <= total; k++)
            if (DISPLINE* r = view_line(v, k, 0)) r->flags &= ~DLF_MARKED;
        if (v->selmode && v->text) {
            int64_t a = sel_start(v), b = sel_end(v);
            int64_t k = std::max<int64_t>(1, disp_of(v, a));
            for (DISPLINE* r; (r = view_line(v, k, 1)) && int64_t(r->pos) < b; k++) {
                r->flags |= DLF_MARKED;
                if (r->len == 0) break;
            }
        }
    }
    v->selmode = SELMODE_MARKED;
    if (!(flags & SELI_REBUILD)) {
        if (DISPLINE* r = view_line(v, n, 1)) {
            bool on = (flags & SELI_TOGGLE) ? !(r->flags & DLF_MARKED) : (flags & SELI_VALUE) != 0;
            if (on) r->flags |= DLF_MARKED;
            else r->flags &= ~DLF_MARKED;
        }
    }
    view_redraw(v);
}

void sel_auto_show(HVIEW v) {
    if (!v) return;
    vcmd_search_range_forget(v);
    if (v->selmode != SELMODE_AUTO_PARA && v->selmode != SELMODE_AUTO_LINE) return;
    uint16_t whole = (v->sel.flags & SELF_WHOLE) ? 1 : 0;
    if (((v->sel.flags & SELF_SHOWN) >> SELF_SHOWN_SHIFT) == whole) return;
    v->sel.flags = uint16_t((v->sel.flags & ~SELF_SHOWN) | (whole << SELF_SHOWN_SHIFT));
    sel_follow_caret(v, 1);
}

namespace {

int64_t next_line(HTEXT t, int64_t pos) {
    int64_t n = text_nextlinelog(t, pos);
    return n < 0 ? text_len(t) : n;
}

}  // namespace

int64_t sel_first_line_pos(HVIEW v) {
    if (!v || !v->text) return 0;
    if (!v->selmode) return std::max<int64_t>(0, text_bol(v->text, text_getcur(v->text)));
    return std::max<int64_t>(0, text_bol(v->text, sel_start(v)));
}

int64_t sel_end_line_pos(HVIEW v) {
    if (!v || !v->text) return 0;
    if (!v->selmode) return text_getcur(v->text);
    int64_t b = sel_end(v);
    return text_isbolpos(v->text, b) ? b : next_line(v->text, b);
}
