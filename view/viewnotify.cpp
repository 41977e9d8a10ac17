#include "view/viewnotify.h"

#include <algorithm>
#include <vector>

#include "draw/drawlist.h"
#include "edit/caret.h"
#include "edit/scrollbar.h"
#include "edit/vcmd.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "edit/searchroads.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/olpane.h"
#include "ui/outline.h"
#include "ui/window.h"
#include "view/align.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "edit/caretscroll.h"
#include "view/redraw.h"

namespace {

constexpr int kCounterMax = 15;         // the text's bulk and freeze counters are 4 bits wide
constexpr int64_t kExactRows = 50;      // longer stretches repaint the whole view

// The views of the text now; a view destroyed while the list is walked leaves the chain, so
// each is checked again before it is told anything.
std::vector<HVIEW> views_of(HTEXT t) {
    std::vector<HVIEW> out;
    for (HVIEW v = t ? t->view : nullptr; v; v = v->nextview) out.push_back(v);
    return out;
}

bool still_linked(HTEXT t, HVIEW v) {
    for (HVIEW p = t->view; p; p = p->nextview)
        if (p == v) return true;
    return false;
}

// The head row of the text line that holds row n.
int64_t line_head(HVIEW v, int64_t n) {
    while (n > 1) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!r || (r->flags & DLF_HEAD)) break;
        n--;
    }
    return n;
}

// Logical end of the rows built so far.
int64_t built_end(HVIEW v) {
    int64_t n = view_line_total(v);
    const DISPLINE* r = n ? view_line(v, n, 0) : nullptr;
    return r ? int64_t(r->pos + r->len) : 0;
}

// At logical pos, oldlen bytes became newlen bytes: the touched text lines are laid out again.
int64_t relayout(HVIEW v, int64_t pos, int64_t oldlen, int64_t newlen) {
    if (!v->displines || v->hexbytes || v->listsrc) return 0;
    int64_t first = view_line_find(v, pos, 0);
    if (!first) return 0;  // beyond the rows built: they are made later from the new text
    first = line_head(v, first);
    if (!(v->layoutstate & LS_END) && pos + oldlen > built_end(v)) {
        // The edit reaches past the rows built: they go from its line on and are built again.
        layout_truncate_rows(v, first);
        view_invalidate_lines(v, first, INT32_MAX);
        return 0;
    }
    int64_t before = view_line_total(v);
    int64_t from = 0;
    int64_t built = layout_replace_lines(v, pos, oldlen, newlen, &from);
    first = line_head(v, std::max<int64_t>(1, view_line_find(v, pos, 0)));
    from = std::max(from, first);
    // Aligned rows rebuilt here and the rows of their block wait for the alignment again.
    view_mark_align(v, first, first + std::max<int64_t>(built, 1) - 1);
    v->relayoutrows += built;
    v->relayoutfirst = int32_t(std::min<int64_t>(first, INT32_MAX));
    // Rows from here on are coloured again.
    if (v->colorstart > first) v->colorstart = int32_t(first);
    if (v->hwnd && v->rules) SetTimer(v->hwnd, 105, 100);
    int64_t last = view_line_total(v) == before ? from + std::max<int64_t>(built, 1) - 1 : INT32_MAX;
    view_invalidate_lines(v, first, last);
    return built;
}

// The positions the view remembers move with the edit: insertions at or after them push them on,
// deletions pull them back (to the deletion's start when they were inside it).
int64_t shifted(int64_t p, int64_t pos, int64_t delta) {
    if (delta >= 0) return p >= pos ? p + delta : p;
    return p >= pos - delta ? p + delta : p > pos ? pos : p;
}

void shift_u(uint64_t& p, int64_t pos, int64_t delta) { p = uint64_t(std::max<int64_t>(0, shifted(int64_t(p), pos, delta))); }

// The text offset at the start of row n, or at column col in it; -1 when the row is not built.
int64_t row_offset(HVIEW v, int64_t n, uint64_t col) {
    const DISPLINE* r = n > 0 ? view_line(v, n, 0) : nullptr;
    return r ? int64_t(r->pos + std::min<uint64_t>(col, r->len)) : -1;
}

// The row that holds the offset, extending the layout to it; 0 when there is none.
int64_t row_holding(HVIEW v, int64_t p) {
    return std::max<int64_t>(view_line_of_pos(v, std::clamp<int64_t>(p, 0, text_len(v->text))), 0);
}

// Views whose rows map onto the text's offsets carry a caret and a top line by offset.
bool rows_by_offset(HVIEW v) { return v->displines && !v->hexbytes && !v->listsrc && !v->ownlines; }

// The offset marks of the view that do not live in its rows.
void shift_offsets(HVIEW v, int64_t pos, int64_t delta) {
    if (v->keepcaret) v->keptoffset = shifted(v->keptoffset, pos, delta);
    if (v->keepingline) v->keepoffset = shifted(v->keepoffset, pos, delta);
    if (v->listsrc || v->ownlines) return;
    VIEWSEL& s = v->sel;
    for (uint64_t* p : {&s.anchor, &s.moving, &s.start, &s.end, &s.drawnstart, &s.drawnend}) shift_u(*p, pos, delta);
    // A docked view keeps a screen position in its first slot.
    for (size_t i = v->kind == 438 ? 1 : 0; i < std::size(v->vc.saved); i++)
        if (v->vc.saved[i] >= 0) v->vc.saved[i] = shifted(v->vc.saved[i], pos, delta);
}

void tell_view(HTEXT t, HVIEW v, int64_t pos, int64_t len, int phase) {
    v->changing = (v->changing + 1) & 3;
    if (phase == VTC_INSERTED || phase == VTC_DELETING) view_text_lines_edited(v, pos, len, phase == VTC_INSERTED);
    if (phase == VTC_INSERTED || phase == VTC_DELETED) {
        int64_t delta = phase == VTC_INSERTED ? len : -len;
        shift_offsets(v, pos, delta);
        if (v == t->view) v->lastedit = pos;
        // A bulk change lays the views out once, at its end (and puts caret and top line back).
        if (!t->bulk) {
            // The rows still describe the text before the edit: the caret and the top line are
            // taken as offsets from them, and put back on the rows the relayout leaves.
            bool byoff = rows_by_offset(v);
            int64_t caret = byoff ? row_offset(v, v->caretdisp, v->vc.column) : -1;
            int64_t top = byoff ? row_offset(v, v->toprow, 0) : -1;
            relayout(v, pos, phase == VTC_DELETED ? len : 0, phase == VTC_INSERTED ? len : 0);
            if (caret >= 0) {
                int64_t at = shifted(caret, pos, delta);
                if (int64_t n = row_holding(v, at)) {
                    v->caretdisp = int32_t(n);
                    v->vc.column = uint64_t(at - row_offset(v, n, 0));
                }
            }
            if (top >= 0) {
                int64_t at = shifted(top, pos, delta);
                if (int64_t n = row_holding(v, at)) {
                    if (row_offset(v, n, 0) != at) v->vc.toppx = 0;
                    v->toprow = int32_t(n);
                }
            }
        }
    }
    v->changing = (v->changing + 3) & 3;
}

}  // namespace

void view_text_changed(HTEXT t, int64_t phys, int64_t len, int phase) {
    if (!t || len < 0 || (!t->view && !outline_is_watched(t))) return;
    int64_t pos = text_logpos(t, phys);
    if (pos < 0) return;
    // Outline lists of the text and those watching it take the notice (with VTC_WHOLE), then the
    // heading bars and the overviews.
    outline_text_changed(t, pos, len, phase);
    for (HVIEW v : views_of(t))
        if (still_linked(t, v) && !v->outlinelist) tell_view(t, v, pos, len, phase & ~VTC_WHOLE);
    for (HVIEW v : views_of(t))
        if (still_linked(t, v) && v->role == OL_ROLE_HEADBAR) outline_on_text_changed(v, outline_headbar_caret(v));
    for (HVIEW v : views_of(t))
        if (still_linked(t, v) && v->ovw) text_road(search_roads.overview_text_change, v, phys, len, phase & ~VTC_WHOLE);
}

int view_text_bulk(HTEXT t, int on) {
    if (!t) return 0;
    int before = t->bulk;
    int now = text_linetab_bulk(t, on);
    if (on && now > before) {
        // Lines move under every view: the brackets open now send their line and paragraph
        // events at their close, whatever they compare.
        for (HVIEW v : views_of(t)) v->cb.flags |= CB_FORCE;
        for (HVIEW v : views_of(t))
            if (still_linked(t, v) && v->hwnd) SendMessage(v->hwnd, WM_VIEWOP, VEV_BULK_BEGIN, 1);
    } else if (!on && before && !now) {
        for (HVIEW v : views_of(t)) {
            if (!still_linked(t, v)) continue;
            view_layout_reset(v);
            view_redraw(v);
        }
    }
    return now;
}

int view_text_freeze(HTEXT t, int flags) {
    if (!t) return 0;
    if (flags & 1) {
        if (t->freeze >= kCounterMax) win_trace("redraw freeze nested too deep (%u)\n", unsigned(t->freeze));
        else t->freeze++;
        return t->freeze;
    }
    if (!t->freeze) return 0;
    if (--t->freeze == 0 && !(flags & 2)) {
        for (HVIEW v : views_of(t)) {
            if (!still_linked(t, v)) continue;
            caret_sync(v);
            view_redraw(v);
        }
    }
    return t->freeze;
}

int64_t layout_after_edit(HVIEW v, int64_t start, int64_t end, int) {
    if (!v || !v->text || start < 0 || end < start) return 0;
    int64_t a = text_logpos(v->text, start), b = text_logpos(v->text, end);
    if (a < 0 || b < a) return 0;
    return relayout(v, a, b - a, b - a);
}

// ---- Repainting ----

void view_invalidate_lines(HVIEW v, int64_t first, int64_t last) {
    if (!v || !v->hwnd || last < first) return;
    RECT client{};
    if (!GetClientRect(v->hwnd, &client)) return;
    int64_t top = std::max<int32_t>(v->toprow, 1);
    if (last < top) return;
    // A page on screen stands zoomed on its sheet and is painted whole: the rows' rectangles
    // measured below are not where it shows them.
    if (v->vertical || v->pagelayout || last - first >= kExactRows) {
        InvalidateRect(v->hwnd, nullptr);
        return;
    }
    if (draw_list_side_by_side(v)) {
        // Items side by side: the cells of the lines, not rows stacked down the view.
        RECT u{0, 0, 0, 0};
        for (int64_t n = std::max(first, top); n <= last; n++) {
            int32_t l = 0, t = 0, r = 0, b = 0;
            if (!draw_list_item_rect(v, n, &l, &t, &r, &b) || r <= l || b <= t) continue;
            if (u.right <= u.left) u = RECT{l, t, r, b};
            else u = RECT{std::min(u.left, l), std::min(u.top, t), std::max(u.right, r), std::max(u.bottom, b)};
        }
        u = RECT{std::max(client.left, u.left - 2), std::max(client.top, u.top - 2), std::min(client.right, u.right + 2),
                 std::min(client.bottom, u.bottom + 2)};
        if (u.right > u.left && u.bottom > u.top) InvalidateRect(v->hwnd, &u);
        return;
    }
    int32_t y = client.top, y1 = -1, y2 = -1;
    for (int64_t n = top; n <= last && y < client.bottom; n++) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!r) break;
        int32_t h = (r->flags & (DLF_HIDDEN | DLF_INFOLD)) ? 0 : r->height;
        if (n >= first) {
            if (y1 < 0) y1 = y;
            y2 = y + h;
        }
        y += h;
    }
    if (y1 < 0) return;
    // A range that reaches past the rows built also repaints what lies below them.
    if (!view_line(v, last, 0)) y2 = client.bottom;
    // Fills and the caret reach a pixel or two past their row: a little more keeps no stale row.
    constexpr int32_t kPad = 2;
    RECT r{client.left, std::max(client.top, y1 - kPad), client.right, std::min(y2 + kPad, client.bottom)};
    if (r.bottom > r.top) InvalidateRect(v->hwnd, &r);
}

void view_invalidate_line(HVIEW v, int64_t n) { view_invalidate_lines(v, n, n); }

void view_redraw_logline(HVIEW v, int64_t n) {
    if (!v || !v->text || n < 1) return;
    int64_t at = text_lineoffset(v->text, n);
    if (at < 0) return;
    int64_t first = view_line_find(v, at, 0);
    if (!first) return;
    int64_t last = first;
    for (const DISPLINE* r = view_line(v, last, 0); r && !(r->flags & DLF_EOL) && view_line(v, last + 1, 0);)
        r = view_line(v, ++last, 0);
    view_invalidate_lines(v, first, last);
}

void view_keep_line(HVIEW v, int on) {
    if (!v || !v->text) return;
    if (on) {
        v->keepoffset = text_getcur(v->text);
        v->keeprow = caret_row(v);
        v->keepingline = 1;
        return;
    }
    if (!v->keepingline) return;
    v->keepingline = 0;
    if (!text_setcur(v->text, v->keepoffset)) text_gotoend(v->text);
    caret_sync(v);
    caret_set_row(v, v->keeprow);
}

// ---- The table's extent ----

int64_t view_layout_more(HVIEW v, int) {
    if (!v) return 0;
    int64_t n = layout_idle_tick(v);
    if (v->hwnd && (!v->displines || (v->layoutstate & LS_END))) KillTimer(v->hwnd, VIEW_TIMER_RELAYOUT);
    return n;
}

void view_layout_truncate(HVIEW v, int64_t n) {
    if (!v) return;
    layout_truncate_rows(v, n);
    uint32_t now = GetTickCount();
    v->layoutcut = now ? now : 1;
}

int view_line_texts_release(HTEXT, int64_t, int64_t, int) { return 0; }

int64_t view_last_edit(HVIEW v) {
    if (!v || !v->text) return 0;
    // Only a text's views hear of its edits; without one, the cursor is where an edit left it.
    return v->text->view ? v->text->view->lastedit : text_getcur(v->text);
}
