#include "view/fold.h"

#include <cstdio>
#include <cstring>

#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "edit/caretscroll.h"
#include "view/layout.h"
#include "view/redraw.h"
#include "view/viewkind.h"

namespace {

constexpr uint32_t kRole53 = 53;

DISPLINE* row_of(HVIEW v, int64_t n, bool extend) { return view_line(v, n, extend && !v->freeze); }

bool role53(HVIEW v) { return v->role == kRole53; }

// The last row of the text line that row n belongs to (n itself when it ends its line or the
// table ends).
int64_t line_last(HVIEW v, int64_t n) {
    for (DISPLINE* r = row_of(v, n, true); r && !(r->flags & DLF_EOL);) {
        DISPLINE* q = row_of(v, n + 1, true);
        if (!q) break;
        n++;
        r = q;
    }
    return n;
}

// Sets DLF_INFOLD of one row to f, keeping the count of shown rows in step.
void set_infold(HVIEW v, DISPLINE* r, int f) {
    if (bool(r->flags & DLF_INFOLD) == bool(f)) return;
    if (f) {
        r->flags |= DLF_INFOLD;
        if (!(r->flags & DLF_HIDDEN)) v->layout.shownrows--;
    } else {
        r->flags &= ~DLF_INFOLD;
        if (!(r->flags & DLF_HIDDEN)) v->layout.shownrows++;
    }
}

bool has_children(HVIEW v, int64_t row, bool extend) {
    DISPLINE* r = row_of(v, row, extend);
    if (!r) return false;
    uint32_t c = r->level;
    for (int64_t k = row + 1;; k++) {
        DISPLINE* q = row_of(v, k, extend);
        if (!q) return false;
        if (v->wrapheads ? !(q->flags & DLF_HEAD) : bool(q->flags & DLF_HIDDEN)) continue;
        return q->level > c;
    }
}

}  // namespace

int64_t view_parent_heading(HVIEW v, int64_t row) {
    if (!v) return 0;
    DISPLINE* r = row_of(v, row, true);
    uint32_t c = r ? r->level : 0;
    for (int64_t k = row - 1; k >= 1; k--) {
        DISPLINE* q = row_of(v, k, false);
        if (!q) return 0;
        if ((q->flags & DLF_HIDDEN) || q->level >= c) continue;
        if (v->wrapheads && q->level == 3 && !(q->flags & DLF_HEAD)) return k - 1;
        return k;
    }
    return 0;
}

int view_has_children(HVIEW v, int64_t row) { return v && has_children(v, row, true) ? 1 : 0; }

void view_fold_set(HVIEW v, int64_t row, int fold) {
    if (!v) return;
    DISPLINE* h = row_of(v, row, true);
    if (!h) return;
    int f = fold ? 1 : 0;
    uint32_t c = h->level;
    int64_t head = row, last = line_last(v, row);
    if (role53(v)) {
        while (head > 1 && !(row_of(v, head, false)->flags & DLF_HEAD)) head--;
        for (int64_t k = head; k <= last; k++) {
            DISPLINE* q = row_of(v, k, false);
            q->flags = f ? q->flags | DLF_FOLDED : q->flags & ~DLF_FOLDED;
        }
    } else {
        h->flags = f ? h->flags | DLF_FOLDED : h->flags & ~DLF_FOLDED;
    }
    for (int64_t k = last + 1;;) {
        DISPLINE* q = row_of(v, k, true);
        if (!q) break;
        if ((q->flags & DLF_HIDDEN) || q->level == 0) {
            k++;
            continue;
        }
        if (q->level <= c) break;
        int64_t end = role53(v) ? line_last(v, k) : k;
        for (int64_t j = k; j <= end; j++) set_infold(v, row_of(v, j, false), f);
        DISPLINE* e = row_of(v, end, false);
        k = end + 1;
        if (!f && (e->flags & DLF_FOLDED)) {
            // A folded heading inside keeps its own section hidden.
            uint32_t d = e->level;
            for (DISPLINE* s = row_of(v, k, true); s && ((s->flags & DLF_HIDDEN) || s->level > d); s = row_of(v, k, true)) k++;
        }
    }
}

int view_fold(HVIEW v, int64_t row, int flags) {
    if (!v) return 0;
    DISPLINE* r = row_of(v, row, true);
    if (!r || (r->flags & DLF_HIDDEN) || r->level == 0) return 0;
    if (v->searchflags & 0x8000) return 1;
    bool fold = flags & FOLD_ON;
    bool inside = r->flags & DLF_INFOLD;
    view_fold_set(v, row, fold);
    if (!fold && !(flags & FOLD_KEEPUP) && inside) {
        for (int64_t p = view_parent_heading(v, row); p; p = view_parent_heading(v, p)) {
            DISPLINE* q = row_of(v, p, false);
            if (!q || !(q->flags & (DLF_FOLDED | DLF_INFOLD))) break;
            view_fold_set(v, p, 0);
        }
    }
    if (!v->redrawlock) {
        caret_show(v);
        view_redraw(v);
    }
    return 1;
}

int64_t view_next_unhidden(HVIEW v, int64_t row, int extend) {
    if (!v) return 0;
    for (int64_t k = row + 1;; k++) {
        DISPLINE* q = view_line(v, k, extend);
        if (!q) return 0;
        if (!(q->flags & DLF_HIDDEN)) return k;
    }
}

int64_t view_next_shown_row(HVIEW v, int64_t row) { return v ? view_next_unhidden(v, row, !v->freeze) : 0; }

int view_in_folded_section(HVIEW v, int64_t row) {
    if (!v || v->filterpat || !(view_is_outline_kind(v) || role53(v))) return 0;
    for (int64_t p = view_parent_heading(v, row); p; p = view_parent_heading(v, p)) {
        DISPLINE* q = row_of(v, p, false);
        if (q && (q->flags & DLF_FOLDED)) return 1;
    }
    return 0;
}

int view_line_visible(HVIEW, const DISPLINE* rec) { return rec && !(rec->flags & (DLF_HIDDEN | DLF_INFOLD)) ? 1 : 0; }

int view_lineno_visible(HVIEW v, int64_t row) { return v ? view_line_visible(v, row_of(v, row, true)) : 0; }

// ---- Fold lists ----

HTEXT view_folds_list(HVIEW v, int64_t first, int64_t limit, int64_t offset) {
    HTEXT out = text_new();
    if (!v || !out || !v->text) return out;
    int64_t lastline = -1;
    for (int64_t k = first < 1 ? 1 : first;; k++) {
        DISPLINE* r = view_line(v, k, 0);
        if (!r || (limit >= 0 && int64_t(r->pos) >= limit)) break;
        if ((r->flags & DLF_HIDDEN) || r->level == 0 || !has_children(v, k, false)) continue;
        int64_t line = text_linenum(v->text, int64_t(r->pos));
        if (line == lastline) continue;
        lastline = line;
        char item[32];
        snprintf(item, sizeof item, (r->flags & DLF_FOLDED) ? "%lld" : "%lld:0", static_cast<long long>(line - offset));
        text_rewind(out);
        if (text_len(out)) text_insbytes(out, ",", 1);
        text_insbytes(out, item, int64_t(strlen(item)));
    }
    return out;
}

HTEXT view_folds_save(HVIEW v) { return view_folds_list(v, 1, -1, 0); }

namespace {

// The decimal number at p, p moved past its digits; one above `limit` sets *bad.
int64_t fold_number(const char*& p, int64_t limit, bool* bad) {
    int64_t n = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        n = n * 10 + (*p - '0');
        if (n > limit) {
            *bad = true;
            n = limit;
        }
    }
    return n;
}

}  // namespace

void view_folds_apply(HVIEW v, const void* list, int keepcaret, int64_t offset) {
    if (!v || !v->text || !list) return;
    int64_t n = 0;
    const char* s = text_ishandle(list) ? text_cstr(static_cast<HTEXT>(const_cast<void*>(list))) : static_cast<const char*>(list);
    n = s ? int64_t(strlen(s)) : 0;
    if (!n) return;
    HTEXT t = v->text;
    int32_t caret = v->caretdisp, winrow = keepcaret ? 0 : caret_row(v);
    int64_t cursor = text_getcur(t);
    view_lock_redraw(v, VLR_BEGIN);
    for (const char* p = s; *p >= '0' && *p <= '9';) {
        bool bad = false;
        int64_t line = fold_number(p, INT32_MAX, &bad);
        int flags = 1;
        if (*p == ':') {
            p++;
            flags = int(fold_number(p, INT32_MAX, &bad));
        }
        if (*p == ',') p++;
        // An over-long number is no line of this text: the item is refused.
        if (bad || !text_gotoline(t, line + offset)) continue;
        int64_t row = line + offset == 1 ? 1 : view_line_of_pos(v, text_getcur(t));
        DISPLINE* r = row ? view_line(v, row, !v->freeze) : nullptr;
        if (r && (r->flags & DLF_HIDDEN)) row = view_next_unhidden(v, row, !v->freeze);
        if (row) view_fold(v, row, flags);
    }
    if (!keepcaret) {
        text_setcur(t, cursor);
        v->caretdisp = caret;
        caret_set_row(v, winrow);
    }
    view_lock_redraw(v, VLR_END);
}

void view_folds_restore(HVIEW v, const void* list, int keepcaret) { view_folds_apply(v, list, keepcaret, 0); }

// ---- Heading child test ----

int outline_has_children(HTEXT t, int64_t pos, int level) {
    if (!t || pos < 0) return 0;
    int64_t ls = text_linestart(t, pos);
    if (!level) level = layout_heading_level(t, text_logpos(t, ls));
    if (!level) return 0;
    for (int64_t q = text_nextlinepos(t, ls); q >= 0; q = text_nextlinepos(t, q)) {
        if (int b = layout_heading_level(t, text_logpos(t, q))) return b > level ? 1 : 0;
    }
    return 0;
}

int outline_line_has_children(const DISPLINE* line, HTEXT t) {
    if (!line || !t || line->level == 0) return 0;
    return outline_has_children(t, text_physpos(t, int64_t(line->pos)), int(line->level));
}
