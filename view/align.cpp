#include "view/align.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawstate.h"
#include "edit/caret.h"
#include "host/timer.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/geom.h"
#include "view/layout.h"
#include "edit/caretscroll.h"
#include "view/lineindent.h"
#include "edit/vcmd.h"
#include "view/redraw.h"

namespace {

constexpr uint32_t kKindPropList = 32292632, kKindOutline = 943213586, kKindColumns = 741623592;
constexpr uint32_t kEventAligned = 912440;

uint32_t cell_state(const DISPLINE* r) { return (r->flags & DLF_CELLS) >> DLF_CELLS_SHIFT; }

void set_cell_state(DISPLINE* r, uint32_t s) { r->flags = (r->flags & ~DLF_CELLS) | (s << DLF_CELLS_SHIFT); }

// A row takes part in alignment when it has a separator, that is two cells or more: a lone cell
// has no column to line up with.
bool has_cells(const DISPLINE* r) { return r && r->cellw && r->cellw[0] >= 2; }

const int32_t* applied(const DISPLINE* r) {
    return cell_state(r) && r->extra ? reinterpret_cast<const int32_t*>(uintptr_t(r->extra)) : nullptr;
}

// A waiting row that the block left alone is done waiting.
void settle(DISPLINE* r) {
    if (cell_state(r) == 2) set_cell_state(r, r->extra ? 1 : 0);
}

// 1 when laying the row out with the widths would store other applied widths than it has.
bool differs(const DISPLINE* r, const int32_t* w) {
    const int32_t* e = applied(r);
    if (!e) return true;
    int32_t n = std::min(r->cellw[0], w[0]);
    return e[0] != n || memcmp(e + 1, w + 1, size_t(n) * 4) != 0;
}

int64_t head_of(HVIEW v, int64_t n) {
    while (n > 1) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!r || (r->flags & DLF_HEAD)) break;
        n--;
    }
    return n;
}

// The last row of the text line that row n belongs to, among the rows built.
int64_t line_end_row(HVIEW v, int64_t n) {
    int64_t total = view_line_total(v);
    while (n < total) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!r || (r->flags & DLF_EOL)) break;
        const DISPLINE* next = view_line(v, n + 1, 0);
        if (!next || (next->flags & DLF_HEAD)) break;
        n++;
    }
    return n;
}

// The text line of the record as a pointer into the buffer.
const char* line_of(HVIEW v, const DISPLINE* r) {
    HTEXT t = v->text;
    if (!t || !t->buf || int64_t(r->pos) > text_len(t)) return nullptr;
    return t->buf + text_linestart(t, text_physpos(t, int64_t(r->pos)));
}

// The natural cell list of a row, as the renderer reported it: the x of every cell start, then
// the row's end.
HTEXT cell_starts(const DISPLINE* r) {
    HTEXT c = layout_new_cell_list();
    if (!c) return nullptr;
    int32_t x = 0;
    layout_cell_push(c, 0);
    for (int32_t i = 1; i <= r->cellw[0]; i++) layout_cell_push(c, x += r->cellw[i]);
    return c;
}

// Lays out the text line of row h (its head) again with the view's current widths; answers the
// row that follows the line.
int64_t relay_line(HVIEW v, int64_t h) {
    DISPLINE* head = view_line(v, h, 0);
    DISPLINE* last = view_line(v, line_end_row(v, h), 0);
    int64_t from = int64_t(head->pos), to = int64_t(last->pos + last->len);
    // The measured cells go along, so that the relayout need not measure them again; a view
    // that aligns every row measures each row of the line itself.
    if (!v->alignall && has_cells(head)) v->savedcells = cell_starts(head);
    v->alignrelayout = 1;
    int64_t inner = std::max<int64_t>(0, to - from - 1);
    int64_t built = layout_replace_lines(v, from, inner, inner);
    v->alignrelayout = 0;
    text_free(v->savedcells);
    v->savedcells = nullptr;
    if (built <= 0) {
        // Left as it is; it waits no longer, or the timer would find it for ever.
        for (int64_t k = h, e = line_end_row(v, h); k <= e; k++) settle(view_line(v, k, 0));
        return line_end_row(v, h) + 1;
    }
    int64_t k = h, total = view_line_total(v);
    while (k <= total) {
        const DISPLINE* r = view_line(v, k, 0);
        if (!r || int64_t(r->pos) >= to || (k > h && r->len == 0)) break;
        k++;
    }
    return k;
}

// A text line whose head row is r belongs to the block of the analysed line head.
bool joins(HVIEW v, const DISPLINE* r, const DRAWSTATE* head) {
    return has_cells(r) && !view_block_boundary(v, r, head);
}

}  // namespace

int view_block_boundary(HVIEW v, const DISPLINE* rec, const DRAWSTATE* head) {
    if (!v || !rec || !head) return 1;
    DRAWSTATE ds{};
    layout_line_indent(v, line_of(v, rec), &ds);
    return ds.headlen != head->headlen || ds.listhead != head->listhead || ds.item != head->item ||
                   ds.headrow != head->headrow
               ? 1
               : 0;
}

void layout_remeasure_cells(HVIEW v, int64_t n, DISPLINE* rec) {
    if (!v || !v->text || !rec || v->largedoc) return;
    if (uint32_t(v->kind) != 795393336 && !v->listsrc) mem_free(rec->cellw);
    rec->cellw = nullptr;
    if (rec->len >= 65536) return;
    HTEXT cells = layout_new_cell_list();
    if (!cells) return;
    int64_t phys = text_physpos(v->text, int64_t(rec->pos));
    int32_t* kept = v->curwidths;
    v->curwidths = nullptr;
    draw_get_dc(v);
    draw_line(v, phys, text_linestart(v->text, phys), DRAWOP_CELLS, n, rec, reinterpret_cast<intptr_t>(cells));
    draw_release_dc(v);
    layout_store_cells(rec, cells, v);
    v->curwidths = kept;
    text_free(cells);
}

int64_t view_align_block(HVIEW v, int64_t n, int flags, ALIGNBLOCK* out) {
    if (out) *out = ALIGNBLOCK{0, n};
    if (!v || !v->text || v->curwidths || v->alignrelayout) return 0;
    DISPLINE* r = view_line(v, n, flags & VAB_EXTEND);
    if (!r) return 0;
    if ((flags & VAB_REMEASURE) && cell_state(r) == 2) layout_remeasure_cells(v, n, r);
    if (cell_state(r) == 1 && !(flags & VAB_FORCE)) return n;
    if (!has_cells(r) && !v->singleblock) {
        settle(r);
        return n;
    }

    // The block: whole text lines around row n's line that carry cells and the same line head.
    int64_t total = view_line_total(v);
    int64_t a = head_of(v, n), b = line_end_row(v, n);
    if (v->singleblock) {
        a = 1;
        b = total;
    } else {
        DRAWSTATE head{};
        layout_line_indent(v, line_of(v, view_line(v, a, 0)), &head);
        while (a > 1) {
            int64_t h = head_of(v, a - 1);
            if (!joins(v, view_line(v, h, 0), &head)) break;
            a = h;
        }
        while (b < total) {
            const DISPLINE* next = view_line(v, b + 1, 0);
            if (!joins(v, next, &head)) break;
            b = line_end_row(v, b + 1);
        }
    }
    for (int64_t k = a; k <= b; k++) {
        DISPLINE* q = view_line(v, k, 0);
        if ((flags & VAB_REMEASURE) && k != n && cell_state(q) == 2) layout_remeasure_cells(v, k, q);
    }
    std::vector<int32_t> widths;
    for (int64_t k = a; k <= b; k++) {
        const DISPLINE* q = view_line(v, k, 0);
        if (!has_cells(q)) continue;
        int32_t m = q->cellw[0];
        if (size_t(m) > widths.size()) widths.resize(size_t(m), 0);
        for (int32_t i = 0; i < m; i++) widths[size_t(i)] = std::max(widths[size_t(i)], q->cellw[i + 1]);
    }
    const DISPLINE* lastrec = view_line(v, b, 0);
    const int64_t endpos = int64_t(lastrec->pos + lastrec->len);
    const bool endsempty = lastrec->len == 0;
    if (widths.empty()) {
        for (int64_t k = a; k <= b; k++) settle(view_line(v, k, 0));
        if (out) out->first = a;
        return b;
    }

    auto* cur = static_cast<int32_t*>(mem_new(uint32_t(widths.size() + 1) * 4));
    if (!cur) return b;
    cur[0] = int32_t(widths.size());
    memcpy(cur + 1, widths.data(), widths.size() * 4);
    v->curwidths = cur;
    // The relayout of the last row built lays out the next text line too: with the block's
    // widths, which it never took part in. Such rows are left as the layout builds them.
    const DISPLINE* built = view_line(v, view_line_total(v), 0);
    const int64_t builtend = int64_t(built->pos + built->len);
    bool moved = false, hid = false;
    for (int64_t k = a; k <= view_line_total(v);) {
        DISPLINE* q = view_line(v, k, 0);
        if (!q || (k > a && int64_t(q->pos) >= endpos)) break;
        if (!has_cells(q) || !differs(q, cur)) {
            if (has_cells(q) && cell_state(q) == 2) set_cell_state(q, 1);
            else settle(q);
            k++;
            continue;
        }
        if (!moved) {
            moved = true;
            v->paintcount++;
            if (!(flags & VAB_KEEPCARET) && v->caretshown) {
                hid = true;
                v->caretshown = 0;
            }
        }
        k = relay_line(v, head_of(v, k));
    }
    v->curwidths = nullptr;
    mem_free(cur);
    for (int64_t k = view_line_total(v); k > b; k--) {
        DISPLINE* q = view_line(v, k, 0);
        if (int64_t(q->pos) < builtend || (q->len == 0 && int64_t(q->pos) == builtend)) break;
        if (cell_state(q) && q->extra) mem_free(reinterpret_cast<void*>(q->extra));
        q->extra = 0;
        set_cell_state(q, 0);
    }
    if (moved) {
        v->paintcount--;
        if (hid) v->caretshown = 1;
    }
    int64_t last = endsempty ? view_line_find(v, endpos, 0) : view_line_find(v, endpos - 1, 0);
    if (out) {
        out->first = a;
        out->flags = moved ? uint32_t(ALB_MOVED) : 0u;
    }
    return last ? last : b;
}

int64_t view_align_range(HVIEW v, int64_t first, int64_t last, int flags) {
    if (!v || !v->text) return first;
    HTEXT t = v->text;
    // What the window shows, to keep it and to tell whether a change showed.
    const int64_t top = std::max<int64_t>(1, v->toprow);
    const DISPLINE* tr = view_line(v, top, 0);
    const int64_t toppos = tr ? int64_t(tr->pos) : 0;
    const DISPLINE* br = view_line(v, top + view_page_lines(v), 0);
    const int64_t botpos = br ? int64_t(br->pos) : text_len(t);
    const int64_t offset = caret_offset(v);
    const int32_t caretrow = caret_row(v);
    const bool atrowend = caret_at_row_end(v) != 0;
    const bool atend = text_getcur(t) >= text_len(t);
    const bool shown = v->caretshown;
    v->caretshown = 0;
    v->paintcount++;
    view_lock_redraw(v, VLR_BEGIN);

    if (v->singleblock) first = 1;
    first = std::max<int64_t>(first, 1);
    bool moved = false, visible = false;
    int64_t result = first;
    for (int64_t row = first;;) {
        ALIGNBLOCK ab{};
        int64_t end = view_align_block(v, row, VAB_KEEPCARET | (flags & (VAB_EXTEND | VAB_FORCE)), &ab);
        if (ab.flags & ALB_MOVED) {
            moved = true;
            const DISPLINE* fr = view_line(v, ab.first, 0);
            const DISPLINE* lr = end ? view_line(v, end, 0) : nullptr;
            if (!visible && fr && lr) {
                visible = toppos < int64_t(fr->pos) ? botpos >= int64_t(fr->pos) : int64_t(lr->pos) >= toppos;
            }
        }
        if (end && end < last) {
            if (v->singleblock) break;
            row = end + 1;
            continue;
        }
        result = row;
        break;
    }

    v->paintcount--;
    v->caretshown = shown;
    bool topchanged = false;
    if (moved) {
        int64_t nt = std::max<int64_t>(1, view_line_find(v, toppos, 0));
        const DISPLINE* ntr = view_line(v, nt, 0);
        if (!ntr || int64_t(ntr->pos) != toppos) visible = true;
        topchanged = nt != v->toprow;
        v->toprow = int32_t(nt);
        bool rowend = atrowend;
        if (atend) {
            text_gotoend(t);
            rowend = false;
        } else {
            text_setcur(t, offset);
        }
        caret_sync(v);
        caret_set_row(v, caretrow);
        if (v->layoutmode) caret_update(v, 2);
        if (rowend) caret_from_text(v, 1);
        vcmd_send_event(v, kEventAligned, 0);
    }
    view_lock_redraw(v, visible || topchanged ? VLR_END : VLR_NOREDRAW);
    return result;
}

void view_align_columns(HVIEW v) {
    if (!v) return;
    if (v->hwnd) KillTimer(v->hwnd, VIEW_TIMER_ALIGN);
    if (!v->alignmode) return;
    // Blocks reach only over built rows: the whole text is laid out first.
    while (!(v->layoutstate & LS_END) && layout_extend(v, 0) > 0) {
    }
    v->layout.alignrow = int32_t(std::min<int64_t>(view_align_range(v, 1, INT64_MAX, VAB_EXTEND | VAB_FORCE), INT32_MAX));
}

void view_align_visible(HVIEW v) {
    if (!v || !v->alignmode) return;
    int64_t bottom = std::max<int64_t>(1, v->toprow) + view_page_lines(v);
    int64_t from = std::max<int64_t>(1, v->layout.alignrow);
    if (from >= bottom) return;
    v->layout.alignrow = int32_t(std::min<int64_t>(view_align_range(v, from, bottom, VAB_EXTEND), INT32_MAX));
}

void view_align_tick(HVIEW v) {
    if (!v) return;
    if (v->hwnd) KillTimer(v->hwnd, VIEW_TIMER_ALIGN);
    v->timeralign = 1;
    bool moved = false;
    if (v->singleblock) {
        view_align_columns(v);
    } else {
        // Aligning a block marks nothing before it: the search goes on from where it stopped.
        int64_t from = 1;
        uint32_t rounds = 0;
        for (; rounds < VIEW_ALIGN_BLOCKS; rounds++) {
            int64_t total = view_line_total(v), n = from;
            while (n <= total && cell_state(view_line(v, n, 0)) != 2) n++;
            if (n > total) break;
            ALIGNBLOCK ab{};
            int64_t end = view_align_block(v, n, VAB_REMEASURE, &ab);
            if (ab.flags & ALB_MOVED) moved = true;
            if (!end) break;
            from = std::max(ab.first, int64_t(1));
        }
        if (rounds == VIEW_ALIGN_BLOCKS && v->hwnd && !v->notimers) SetTimer(v->hwnd, VIEW_TIMER_ALIGN, VIEW_ALIGN_MS);
    }
    v->timeralign = 0;
    if (moved) {
        caret_sync(v);
        view_redraw(v);
    }
}

int64_t view_align_neighbour(HVIEW v, int64_t n, int dir) {
    if (!v || n < 1 || !view_line(v, n, 0)) return 0;
    int64_t h = 0;
    if (dir == 0) {
        int64_t e = line_end_row(v, n);
        h = e < view_line_total(v) ? e + 1 : 0;
    } else {
        int64_t s = head_of(v, n);
        h = s > 1 ? head_of(v, s - 1) : 0;
    }
    return h && has_cells(view_line(v, h, 0)) ? h : 0;
}

void view_mark_align(HVIEW v, int64_t first, int64_t last) {
    if (!v || v->largedoc || uint32_t(v->kind) == kKindPropList) return;
    bool any = false;
    auto mark = [&](int64_t k) {
        DISPLINE* r = view_line(v, k, 0);
        // extra may hold something else than widths in rows that were never aligned.
        if (!has_cells(r) || (!cell_state(r) && r->extra)) return;
        set_cell_state(r, 2);
        any = true;
    };
    first = std::max<int64_t>(first, 1);
    last = std::min(last, view_line_total(v));
    for (int64_t k = first; k <= last; k++) mark(k);
    if (uint32_t(v->kind) != kKindOutline && uint32_t(v->kind) != kKindColumns && first <= last) {
        if (int64_t k = view_align_neighbour(v, last, 0)) mark(k);
        if (int64_t k = view_align_neighbour(v, first, 1)) mark(k);
    }
    if (any && v->hwnd && !v->notimers) SetTimer(v->hwnd, VIEW_TIMER_ALIGN, VIEW_ALIGN_MS);
}
