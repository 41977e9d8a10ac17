#include "view/ovw.h"

#include <cstring>

#include "base/mem.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/searchroads.h"
#include "edit/vcmd.h"
#include "markup/heading.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/outline.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/redraw.h"
#include "view/viewapply.h"

namespace {

constexpr int32_t kKindListView = 572240;
constexpr uint32_t kClearOnUnhide = DLK_KEPT | DLK_OPENERTESTED | DLK_BLOCKFOLD;

DISPLINE* row(HVIEW v, int64_t n) { return view_line(v, n, 1); }

int64_t row_of_pos(HVIEW v, int64_t pos) { return pos <= 0 ? 1 : view_line_of_pos(v, pos); }

int64_t row_of_ptr(HVIEW v, const char* p) {
    if (!v || !v->text || !p) return 0;
    return row_of_pos(v, text_ptrlog(v->text, p));
}

// A row that reaches the text's end without ending its line stays shown when hiding: the caret
// needs one row to stand on.
bool end_stop(HVIEW v, const DISPLINE* r) {
    return !(r->flags & DLF_EOL) && int64_t(r->pos + r->len) >= text_len(v->text);
}

// Hides or shows row n on and stops after the paragraph's last row. Hiding keeps the end stop.
void para_walk(HVIEW v, int64_t n, int hide, uint32_t setk, uint32_t clear) {
    if (!n) return;
    for (DISPLINE* r; (r = row(v, n)); n++) {
        r->kindbits = (r->kindbits & ~clear) | setk;
        if (hide && end_stop(v, r)) return;
        ovw_line_hide(v, r, hide);
        if (r->flags & DLF_EOL) return;
    }
}

// The first and last rows of the paragraph holding row n.
bool para_bounds(HVIEW v, int64_t n, int64_t* first, int64_t* last) {
    DISPLINE* r = view_line(v, n, 1);
    if (!r) return false;
    int64_t a = n;
    while (a > 1 && !(view_line(v, a, 0)->flags & DLF_HEAD)) a--;
    int64_t b = n;
    for (DISPLINE* q = r; q && !(q->flags & DLF_EOL); q = view_line(v, b, 1)) {
        if (!view_line(v, b + 1, 1)) break;
        b++;
    }
    *first = a, *last = b;
    return true;
}

bool row_hidden(const DISPLINE* r) { return r->flags & (DLF_HIDDEN | DLF_INFOLD); }

// Missing, hidden or kept: no context shown from that paragraph.
bool no_context(const DISPLINE* r) { return !r || row_hidden(r) || (r->kindbits & DLK_KEPT); }

}  // namespace

OVWSTATE* ovw_new(HVIEW v) {
    auto* o = static_cast<OVWSTATE*>(mem_zalloc(sizeof(OVWSTATE)));
    if (!o) return nullptr;
    if (v && v->text) {
        o->saved_caret = uint64_t(text_getcur(v->text));
        o->saved_row = uint32_t(caret_row(v));
    }
    return o;
}

void ovw_free(OVWSTATE* o) {
    if (!o) return;
    text_patfree(o->pattern);
    text_free(o->pattern_text);
    text_free(o->list);
    mem_free(o->ruby_pattern);
    mem_free(o->ruby_first);
    mem_free(o->same_text);
    mem_free(o->kw_pos);
    mem_free(o);
}

void ovw_release(HVIEW v) {
    if (!v || !v->ovw) return;
    OVWSTATE* o = v->ovw;
    v->ovw = nullptr;
    ovw_free(o);
    vcmd_send_event(v, VEV_OVERVIEW_GONE, 0);
}

void ovw_pattern_refresh(HVIEW v) {
    OVWSTATE* o = v ? v->ovw : nullptr;
    if (!o) return;
    o->pattern_str = o->pattern_text ? text_cstr(o->pattern_text) : nullptr;
    o->pattern_len = o->pattern_text ? int32_t(text_len(o->pattern_text)) : 0;
    text_patfree(o->pattern);
    o->pattern = o->pattern_str ? text_patnew(v->text, o->pattern_str, o->search_flags) : nullptr;
    // The words of an overview's pattern are alternatives, not words that must all occur.
    if (o->pattern && (o->search_flags & SRCH_AND)) text_patopt(o->pattern, SPO_INORDER, 1);
}

const OVWSTATE* view_overview_state(HVIEW v) { return v ? v->ovw : nullptr; }

void ovw_line_hide(HVIEW v, DISPLINE* line, int hide) {
    if (!v || !line || bool(line->flags & DLF_HIDDEN) == bool(hide)) return;
    // A row inside a folded heading is not counted as shown either way.
    const bool infold = line->flags & DLF_INFOLD;
    if (hide) {
        line->flags |= DLF_HIDDEN;
        if (!infold) v->layout.shownrows--;
    } else {
        line->flags &= ~DLF_HIDDEN;
        if (!infold) v->layout.shownrows++;
    }
}

DISPLINE* ovw_line_of_ptr(HVIEW v, const char* p) {
    int64_t n = row_of_ptr(v, p);
    return n ? row(v, n) : nullptr;
}

int ovw_line_split(HVIEW v, DISPLINE* line, int64_t pos) {
    if (!v || !line || !v->displines) return 0;
    if (int64_t(line->pos) >= pos) {
        line->kindbits |= DLK_MATCHPART;
        return 0;
    }
    if (pos >= int64_t(line->pos + line->len)) return 0;
    const int64_t n = view_line_find(v, int64_t(line->pos), 0);
    if (n < 1 || view_line(v, n, 0) != line) return 0;
    layout_line_release(v, line);
    DISPLINE before = *line;
    before.len = uint64_t(pos) - line->pos;
    before.flags &= ~DLF_EOL;
    before.kindbits &= ~DLK_BREAK;
    // The copy goes in first: the table may move, and when it cannot grow the row stays whole.
    HTEXT tab = v->displines;
    const int64_t rs = view_line_size(v), saved = text_getcur(tab), at = (n - 1) * rs;
    text_setcur(tab, at);
    const int ok = view_line_insert(v, &before);
    text_setcur(tab, ok && saved >= at ? saved + rs : saved);
    if (!ok) return 0;
    DISPLINE* from = view_line(v, n + 1, 0);
    from->len -= before.len;
    from->pos = uint64_t(pos);
    from->flags &= ~DLF_HEAD;
    from->kindbits |= DLK_MATCHPART;
    return 1;
}

void ovw_unhide_from(HVIEW v, int64_t pos, int hide) {
    if (!v || !v->text) return;
    int64_t n = row_of_pos(v, pos);
    if (!n) return;
    for (DISPLINE* r; (r = row(v, n)); n++) {
        r->kindbits &= ~kClearOnUnhide;
        if (hide && end_stop(v, r)) return;
        ovw_line_hide(v, r, hide);
    }
}

void ovw_para_set(HVIEW v, const char* p, int hide) { para_walk(v, row_of_ptr(v, p), hide, 0, 0); }

void ovw_para_keep(HVIEW v, const char* p) { para_walk(v, row_of_ptr(v, p), 0, DLK_KEPT, 0); }

void ovw_para_drop(HVIEW v, const char* p, int hide) { para_walk(v, row_of_ptr(v, p), hide, 0, DLK_KEPT); }

void ovw_hide_before(HVIEW v, int64_t pos, int hide) {
    if (!v || !v->text) return;
    const int64_t end = row_of_pos(v, pos);
    for (int64_t n = 1; n < end; n++) {
        DISPLINE* r = row(v, n);
        if (!r) return;
        r->kindbits &= ~DLK_KEPT;
        if (hide && end_stop(v, r)) return;
        ovw_line_hide(v, r, hide);
    }
}

void ovw_para_around(HVIEW v, int64_t n, int hide) {
    int64_t a = 0, b = 0;
    if (!v || !para_bounds(v, n, &a, &b)) return;
    for (int64_t k = a; k <= b; k++) {
        DISPLINE* r = view_line(v, k, 0);
        ovw_line_hide(v, r, (r->kindbits & DLK_MATCHPART) ? 0 : hide);
    }
    view_redraw(v);
}

int ovw_line_has_hidden(HVIEW v, int64_t n) {
    int64_t a = 0, b = 0;
    if (!v || !para_bounds(v, n, &a, &b)) return 0;
    for (int64_t k = a; k <= b; k++)
        if (view_line(v, k, 0)->flags & DLF_HIDDEN) return 1;
    return 0;
}

int ovw_row_can_fold(HVIEW v, const DISPLINE* r) {
    if (!v || !v->text || !r || !(r->flags & DLF_HEAD)) return 0;
    HTEXT t = v->text;
    if (outline_line_has_children(r, t)) return 1;
    return text_road_or(0, search_roads.row_opens_block, t, int64_t(r->pos)) ? 1 : 0;
}

int ovw_split_row(HVIEW v, const DISPLINE* r) {
    return v && v->ovw && v->ovw->split_mode && r && (r->kindbits & DLK_MATCHPART) ? 1 : 0;
}

int ovw_block_folded(HVIEW v, int64_t n) {
    const DISPLINE* r = v && n >= 1 ? view_line(v, n, 0) : nullptr;
    if (!r) return 0;
    if (r->flags & DLF_FOLDED) return 1;
    // The overview's rows share the margin's fold-mark bit: whether the row can fold is asked
    // of its heading and its block.
    if (!ovw_row_can_fold(v, r)) return 0;
    const DISPLINE* next = view_line(v, n + 1, 0);
    return next && row_hidden(next) ? 1 : 0;
}

int ovw_line_is_isolated(HVIEW v, const DISPLINE* line) {
    if (!v || !v->text || !line || row_hidden(line) || !(line->kindbits & DLK_KEPT)) return 0;
    HTEXT t = v->text;
    const int64_t at = text_physpos(t, int64_t(line->pos));
    const int64_t prev = text_prevlinepos(t, text_linestart(t, at));
    const int64_t next = text_nextlinepos(t, at);
    const DISPLINE* before = prev < 0 ? nullptr : ovw_line_of_ptr(v, text_physptr(t, prev));
    if (!no_context(before)) return 0;
    const DISPLINE* after = next < 0 ? nullptr : ovw_line_of_ptr(v, text_physptr(t, next));
    return no_context(after) ? 1 : 0;
}

int ovw_bulk_arm(HVIEW v) {
    if (!v || !v->ovw) return 0;
    v->ovw->flags |= OVWF_BULK_ARMED;
    return 1;
}

int ovw_refuses_edit(HVIEW v) {
    const OVWSTATE* o = v ? v->ovw : nullptr;
    return o && o->kw_pos && !(o->flags & OVWF_BULK_ARMED) ? 1 : 0;
}

const uint64_t* ovw_keyword_at(HVIEW v, int64_t pos) {
    const OVWSTATE* o = v ? v->ovw : nullptr;
    if (!o || !o->kw_pos) return nullptr;
    for (int i = 0; i < o->kw_count; i++)
        if (int64_t(o->kw_pos[i]) <= pos && pos < int64_t(o->kw_pos[i]) + o->same_len) return &o->kw_pos[i];
    return nullptr;
}

void ovw_close(HVIEW v, int restore) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    int64_t offset = text_getcur(t);
    int32_t caretrow = caret_row(v);
    if (restore && v->ovw) {
        offset = int64_t(v->ovw->saved_caret);
        caretrow = int32_t(v->ovw->saved_row);
    }
    view_lock_redraw(v, VLR_BEGIN);
    if (v->ovw && v->ovw->split_mode) {
        // Split rows are no layout of the text: only a new layout joins them again.
        ovw_release(v);
        view_layout_reset(v);
        view_reload(v);
    } else {
        ovw_release(v);
        ovw_unhide_from(v, 0, 0);
    }
    v->foldactive = 0;
    if (!text_setcur(t, offset)) text_gotoend(t);
    caret_sync(v);
    caret_set_row(v, caretrow);
    view_lock_redraw(v, VLR_END);
}

namespace {

// Walks the visible heading rows with children; want(row) says whether the row is to be folded.
template <class Want>
int fold_walk(HVIEW v, Want want) {
    if (!v) return 0;
    int changed = 0;
    for (int64_t n = 1;; n++) {
        DISPLINE* r = row(v, n);
        if (!r) break;
        if ((r->flags & DLF_HIDDEN) || !view_has_children(v, n)) continue;
        r = view_line(v, n, 0);
        const int fold = want(r);
        if (fold < 0 || bool(r->flags & DLF_FOLDED) == bool(fold)) continue;
        if (!changed) view_lock_redraw(v, VLR_BEGIN);
        changed = 1;
        view_fold(v, n, fold ? FOLD_ON : 0);
    }
    if (changed) view_lock_redraw(v, VLR_END);
    return changed;
}

}  // namespace

int outline_fold_all(HVIEW v) {
    return fold_walk(v, [](const DISPLINE*) { return 1; });
}

int outline_unfold_all(HVIEW v) {
    return fold_walk(v, [](const DISPLINE* r) { return (r->flags & DLF_FOLDED) ? 0 : -1; });
}

int outline_fold_level(HVIEW v, int n) {
    return fold_walk(v, [n](const DISPLINE* r) { return int(r->level) > n ? 1 : 0; });
}

int outline_goto_heading(HTEXT t, int flags) {
    if (!t) return 0;
    HVIEW v = t->view;
    const bool back = flags & OGH_BACK;
    int64_t phys = int64_t(t->cur);
    for (;;) {
        const int64_t next = back ? text_prevlinepos(t, phys) : text_nextlinepos(t, phys);
        if (next < 0) {
            if (back) {
                text_setcur(t, 0);
            } else {
                text_gotoend(t);
                if ((flags & OGH_REVEAL) && v && v->kind == kKindListView && text_lastlineempty(t)) text_lineup(t);
            }
            if (flags & OGH_REVEAL) ovw_expand_cursor(v);
            if (v) back ? caret_from_text(v, 4) : caret_sync(v);
            return 0;
        }
        phys = next;
        if (!outline_heading_level(t, phys, nullptr)) continue;
        const int64_t log = text_logpos(t, phys);
        text_setcur(t, log);
        if (!(flags & OGH_SKIP_HIDDEN) || !v) break;
        const int64_t n = view_line_of_pos(v, log);
        const DISPLINE* r = n ? view_line(v, n, 1) : nullptr;
        if (!r || !(r->flags & DLF_HIDDEN)) break;
    }
    if (flags & OGH_REVEAL) ovw_expand_cursor(v);
    caret_sync(v);
    return 1;
}
