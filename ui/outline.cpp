#include "ui/outline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "ui/olpane.h"
#include "edit/viewstr.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/redraw.h"
#include "view/viewkind.h"
#include "view/viewlist.h"
#include "markup/heading.h"
#include "view/ovw.h"

namespace {

constexpr uint32_t kKindIndex = 15775116, kInfoBuilding = 94994942;
constexpr char kBuilding[] = "\x8D\xF5\x88\xF8\x82\xCC\x8D\xEC\x90\xAC\x92\x86";  // "索引の作成中"
constexpr int kPaneFirst = 30020, kPaneLast = 30025, kTabBar = 30001, kTabView = 30200, kTabView2 = 30201;
constexpr int kTabFirst = 40000, kTabLast = 49999;

// ---- The watch registry ----

struct Watch {
    HTEXT doc;
    HVIEW view;
};
std::vector<Watch>& registry() {
    static std::vector<Watch> r;
    return r;
}

// ---- Table access ----

int64_t total(HVIEW v) { return v->displines ? view_line_total(v) : 0; }
DISPLINE* rec(HVIEW v, int64_t n) { return view_line(v, n, 0); }
HTEXT doc_of(HVIEW v, const DISPLINE* e) { return v->olmulti ? outline_entry_doc(e) : v->text; }

bool shown(const DISPLINE* e) { return !(e->flags & (DLF_HIDDEN | DLF_INFOLD)); }

// Inserts a copy of e before row at (total + 1 appends).
bool insert_at(HVIEW v, int64_t at, const DISPLINE& e) {
    if (!v->displines) return false;
    text_setcur(v->displines, (at - 1) * int64_t(view_line_size(v)));
    return view_line_insert(v, &e) != 0;
}

// Rows first..last leave the table, released and uncounted.
void remove_rows(HVIEW v, int64_t first, int64_t last) {
    if (!v->displines || first > last) return;
    for (int64_t k = first; k <= last; k++) {
        const DISPLINE* e = rec(v, k);
        if (e && shown(e)) {
            v->layout.shownrows--;
            v->olcount--;
        }
    }
    layout_release_range(v, first, last - first + 1);
    int64_t rs = view_line_size(v);
    text_setcur(v->displines, (first - 1) * rs);
    text_delete(v->displines, (last - first + 1) * rs);
}

// The rows [a, b) of the document's entries; false when it has none.
bool run_of(HVIEW v, HTEXT doc, int64_t* a, int64_t* b) {
    int64_t n = total(v);
    if (!v->olmulti) {
        *a = 1;
        *b = n + 1;
        return doc == v->text;
    }
    int64_t k = 1;
    while (k <= n && outline_entry_doc(rec(v, k)) != doc) k++;
    if (k > n) return false;
    int64_t e = k;
    while (e <= n && outline_entry_doc(rec(v, e)) == doc) e++;
    *a = k;
    *b = e;
    return true;
}

// ---- Document list of a multi-document outline ----

int64_t ndocs(HVIEW v) { return v->oldocs ? text_len(v->oldocs) / int64_t(sizeof(OUTLINEDOC)) : 0; }

OUTLINEDOC* doc_rec(HTEXT list, int64_t i) {
    return reinterpret_cast<OUTLINEDOC*>(text_posptr(list, i * int64_t(sizeof(OUTLINEDOC))));
}

int64_t doc_index(HTEXT list, HTEXT doc) {
    int64_t n = list ? text_len(list) / int64_t(sizeof(OUTLINEDOC)) : 0;
    for (int64_t i = 0; i < n; i++)
        if (doc_rec(list, i)->doc == doc) return i;
    return -1;
}

void doc_append(HTEXT list, HTEXT doc) {
    OUTLINEDOC d{doc, 0};
    text_gotoend(list);
    text_insert(list, &d, TI_BYTES | uint32_t(sizeof d));
}

HTEXT new_list() {
    HTEXT l = text_new();
    if (l) text_setrecsize(l, sizeof(OUTLINEDOC));
    return l;
}

// The scan position of the document in this view, null when it is not listed.
uint64_t* scanpos_of(HVIEW v, HTEXT doc) {
    if (!v->olmulti) return doc == v->text ? reinterpret_cast<uint64_t*>(&v->olscanpos) : nullptr;
    int64_t i = doc_index(v->oldocs, doc);
    return i < 0 ? nullptr : &doc_rec(v->oldocs, i)->scanpos;
}

// ---- Lines of a document (logical positions) ----

// The start of the line after the one that holds pos, or the length.
int64_t next_line(HTEXT t, int64_t pos) {
    int64_t len = text_len(t);
    for (int64_t q = pos; q < len;) {
        const char* p = text_posptr(t, q);
        int64_t pe = text_logpos(t, layout_piece_end(t, text_physpos(t, q)));
        if (!p || pe <= q) break;
        const char* nl = static_cast<const char*>(memchr(p, '\n', size_t(pe - q)));
        if (nl) return q + (nl - p) + 1;
        q = pe;
    }
    return len;
}

int64_t line_start(HTEXT t, int64_t pos) { return pos <= 0 ? 0 : text_bol(t, std::min(pos, text_len(t))); }

// ---- Entries ----

bool has_filter(HVIEW v) { return v->filterpat || v->markkind; }

bool passes_filter(HVIEW v, const DISPLINE* e) {
    if (!has_filter(v)) return true;
    uint32_t type = outline_entry_type(e);
    if (type == OLT_OWNTEXT) return e->level != 2;  // index group lines go under a filter
    if (type) return true;
    HTEXT t = doc_of(v, e);
    if (!t) return true;
    int64_t a = int64_t(e->pos), b = int64_t(e->pos + e->len);
    return view_line_filter_match(v, t, text_physpos(t, a), text_physpos(t, b)) >= 0;
}

DISPLINE make_entry(HVIEW v, HTEXT doc, int64_t pos, int64_t len, int level, int64_t titleoff, uint32_t type) {
    DISPLINE e{};
    e.flags = DLF_HEAD | DLF_EOL;  // every entry is a whole line of the list
    e.pos = uint64_t(pos);
    e.len = uint64_t(len);
    e.level = uint32_t(std::clamp(level, 0, 255));
    e.height = uint16_t(std::clamp(v->lineheight, 0, 0xFFFF));
    e.tabx = uint16_t(std::clamp<int64_t>(titleoff, 0, 0xFFFF));
    e.extra = reinterpret_cast<uint64_t>(doc);
    e.kindbits = (type << DLK_SPECIAL_SHIFT) & DLK_SPECIAL;
    return e;
}

bool add_entry(HVIEW v, int64_t at, DISPLINE e) {
    if (!passes_filter(v, &e)) e.flags |= DLF_HIDDEN;
    if (!insert_at(v, at, e)) return false;
    if (shown(&e)) v->olcount++;
    if (!v->ollowlevel || e.level < v->ollowlevel) v->ollowlevel = uint8_t(e.level);
    return true;
}

// Whether a parent heading of the row is folded. The walk back stops once no lower level can
// come, so that an outline of one level asks nothing of the rows before.
bool under_fold(HVIEW v, int64_t row) {
    const DISPLINE* r = rec(v, row);
    uint32_t c = r ? r->level : 0;
    for (int64_t k = row - 1; k >= 1 && c > v->ollowlevel; k--) {
        const DISPLINE* q = rec(v, k);
        if (!q || (q->flags & DLF_HIDDEN) || q->level >= c) continue;
        if (q->flags & DLF_FOLDED) return true;
        c = q->level;
    }
    return false;
}

// A heading's title as logical positions.
struct TITLE {
    int64_t start, len;
};

int heading(HTEXT t, int64_t ls, TITLE* r) {
    *r = TITLE{};
    HEADRANGE h{};
    int level = outline_heading_level(t, text_physpos(t, ls), &h);
    if (level <= 0) return 0;
    const int64_t len = text_len(t);
    r->start = ls + int64_t(std::min<uint64_t>(h.start, uint64_t(len - ls)));
    r->len = int64_t(std::min<uint64_t>(h.len, uint64_t(len - r->start)));
    return level;
}

// Entries of the lines from from to end (never beyond the document), inserted from row at on.
// Answers the count added; *stop is where the scan stopped.
int64_t scan_lines(HVIEW v, HTEXT doc, int64_t from, int64_t end, int64_t at, int64_t* stop) {
    int64_t len = text_len(doc);
    end = std::min(end, len);
    int64_t q = line_start(doc, from), added = 0;
    bool section = v->olmarker && v->olmarkpat && !v->olmarktext;
    bool lines = v->olmarker && v->olmarkpat && v->olmarktext;
    while (q < end) {
        int64_t nl = next_line(doc, q);
        if (nl <= q) break;
        TITLE r;
        if (uint32_t(v->kind) == kKindIndex) {
            // The index view's terms come from the index module; none yet.
            q = nl;
            continue;
        }
        if (section) {
            int level = heading(doc, q, &r);
            if (!level) {
                q = nl;
                continue;
            }
            int64_t secend = len, after = -1;
            for (int64_t p = nl; p < len; p = next_line(doc, p)) {
                TITLE r2;
                int l2 = heading(doc, p, &r2);
                if (!l2) continue;
                if (after < 0) after = p;
                if (l2 <= level) {
                    secend = p;
                    break;
                }
            }
            // The search begins after the heading line's first character.
            if (text_find(doc, q, secend, v->olmarkpat, SRCH_COMPILED, nullptr) >= 0 &&
                add_entry(v, at + added, make_entry(v, doc, r.start, r.len, level + 1, r.start - q, OLT_HEADING)))
                added++;
            q = after < 0 ? len : after;
            continue;
        }
        if (lines) {
            if (text_find(doc, q, nl, v->olmarkpat, SRCH_COMPILED | SRCH_ATSTART, nullptr) >= 0 &&
                add_entry(v, at + added, make_entry(v, doc, q, nl - q, 2, 0, OLT_HEADING)))
                added++;
        } else if (int level = heading(doc, q, &r)) {
            DISPLINE e = make_entry(v, doc, r.start, r.len, level + 1, r.start - q, OLT_HEADING);
            if (add_entry(v, at + added, e)) added++;
        }
        q = nl;
    }
    if (stop) *stop = std::max(q, from);
    // New entries under folded headings are hidden at once.
    if (added && view_is_outline_kind(v) && !has_filter(v)) {
        uint32_t minseen = 0x100;
        bool folded = false;
        for (int64_t k = at; k < at + added; k++) {
            DISPLINE* e = rec(v, k);
            if (!e || (e->flags & DLF_HIDDEN)) continue;
            if (e->level < minseen) {
                minseen = e->level;
                folded = under_fold(v, k);
            }
            if (folded && !(e->flags & DLF_INFOLD)) {
                e->flags |= DLF_INFOLD;
                v->olcount--;
                v->layout.shownrows--;
            }
        }
    }
    return added;
}

void start_sync_timer(HVIEW v) {
    if (v->hwnd && !v->notimers) SetTimer(v->hwnd, OUTLINE_TIMER_SYNC, OUTLINE_TIMER_MS);
}

// One scan step of the document from its scan position: the entries added, or 1 when none was
// added but text remains.
int64_t scan_step(HVIEW v, HTEXT doc, uint64_t* scanpos, int all) {
    int64_t len = text_len(doc);
    if (int64_t(*scanpos) >= len) return 0;
    int64_t at;
    if (v->olmulti) {
        int64_t a, b;
        if (!run_of(v, doc, &a, &b)) return 0;
        at = b;
    } else {
        at = total(v) + 1;
    }
    int64_t saved = text_getcur(doc);
    int64_t from = line_start(doc, int64_t(*scanpos));
    int64_t end = all ? len : std::min<int64_t>(from + OUTLINE_STEP, len);
    int64_t stop = from;
    int64_t added = scan_lines(v, doc, from, end, at, &stop);
    *scanpos = uint64_t(std::min(stop, len));
    text_setcur(doc, std::min(saved, text_len(doc)));
    if (added) return added;
    return int64_t(*scanpos) < len ? 1 : 0;
}

void shift_entries(HVIEW v, int64_t from, int64_t to, int64_t delta) {
    for (int64_t k = from; k < to; k++) {
        DISPLINE* e = rec(v, k);
        if (e && outline_entry_type(e) != OLT_DOCLINE) e->pos = uint64_t(int64_t(e->pos) + delta);
    }
}

// The first row in [a, b) that is no document line and whose paragraph starts at or after s.
int64_t first_from(HVIEW v, int64_t a, int64_t b, int64_t s) {
    for (int64_t k = a; k < b; k++) {
        const DISPLINE* e = rec(v, k);
        if (outline_entry_type(e) == OLT_DOCLINE) continue;
        if (outline_entry_parastart(e) >= s) return k;
    }
    return b;
}

void free_marker(HVIEW v) {
    free(v->olmarker);
    v->olmarker = nullptr;
    text_patfree(v->olmarkpat);
    v->olmarkpat = nullptr;
}

HVIEW view_of(HWND w) { return w ? win_get_view(w) : nullptr; }

// A view that shows the document in the same top-level window as the list, not an outline.
HVIEW doc_view_near(HVIEW v, HTEXT doc) {
    if (!doc) return nullptr;
    HWND top = v->hwnd ? win_get_toplevel(v->hwnd) : nullptr;
    for (HVIEW d = doc->view; d; d = d->nextview) {
        if (d == v || d->outlinelist) continue;
        if (!top || (d->hwnd && win_get_toplevel(d->hwnd) == top)) return d;
    }
    return nullptr;
}

HVIEW find_doc_view(HVIEW v) {
    if (!v->olmulti) {
        if (HVIEW d = outline_find_docview(v)) return d;
        return doc_view_near(v, v->text);
    }
    HWND frame = v->hwnd ? win_get_frame(v->hwnd) : nullptr;
    HWND pane = frame ? frame_get_viewwnd(frame) : nullptr;
    HVIEW d = view_of(pane);
    // In a frame of tabs the pane is the current tab, whose text view is a child of it.
    if (!d && pane) d = view_of(GetDlgItem(pane, kTabView));
    if (d && doc_index(v->oldocs, d->text) >= 0) return d;
    for (int64_t i = 0, n = ndocs(v); i < n; i++)
        if (HVIEW d = doc_view_near(v, doc_rec(v->oldocs, i)->doc)) return d;
    return nullptr;
}

void centre_caret(HVIEW v) {
    int64_t page = std::max<int64_t>(view_page_lines(v), 1);
    v->toprow = int32_t(std::max<int64_t>(1, v->caretdisp - page / 2));
}

// Takes away every entry of the document in a multi-document outline, its document line too.
void drop_entries(HVIEW v, HTEXT doc) {
    int64_t a, b;
    if (run_of(v, doc, &a, &b)) remove_rows(v, a, b - 1);
}

}  // namespace

bool outline_row_insert(HVIEW v, int64_t at, const DISPLINE& e) { return insert_at(v, at, e); }

void outline_rows_remove(HVIEW v, int64_t first, int64_t last) { remove_rows(v, first, last); }

HTEXT outline_entry_doc(const DISPLINE* e) { return e ? reinterpret_cast<HTEXT>(e->extra) : nullptr; }
uint32_t outline_entry_type(const DISPLINE* e) { return e ? (e->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT : 0; }
int64_t outline_entry_parastart(const DISPLINE* e) { return e ? int64_t(e->pos) - int64_t(e->tabx) : 0; }

void outline_view_init(HVIEW v, uint32_t style) {
    if (!v || !(style & OUTLINE_STYLE_LIST)) return;
    v->outlinelist = 1;
    v->olpending = 0;
    if (!(style & OUTLINE_STYLE_MULTI)) return;
    v->olmulti = 1;
    // Its rows lie in other texts: the caret is a row number, not a place in the own text; and
    // the rows keep the list's line height, so a heading's own font would not fit them.
    v->ownlines = 1;
    v->noheadstyles = 1;
    if (!v->oldocs) v->oldocs = new_list();
    if (v->hwnd && !v->notimers) SetTimer(v->hwnd, OUTLINE_TIMER_DOCS, OUTLINE_TIMER_MS);
}

int outline_set_marker(HVIEW v, const char* marker, int textkind) {
    if (!v) return 0;
    free_marker(v);
    v->olmarktext = textkind ? 1 : 0;
    if (marker && *marker) {
        v->olmarker = strdup(marker);
        v->olmarkpat = text_patnew(v->olmulti ? nullptr : v->text, marker, 0);
        if (!v->olmarker || !v->olmarkpat) free_marker(v);
    }
    // The entries are collected again under the new marker.
    if (v->olmulti) {
        for (int64_t i = 0, n = ndocs(v); i < n; i++) outline_drop_doc(v, doc_rec(v->oldocs, i)->doc);
    } else {
        outline_drop_doc(v, v->text);
    }
    return 1;
}

int outline_extend(HVIEW v, int all) {
    if (!v || !v->outlinelist || !v->displines) return 0;
    int64_t progress = 0;
    if (!v->olmulti) {
        if (v->text) progress = scan_step(v, v->text, reinterpret_cast<uint64_t*>(&v->olscanpos), all);
    } else {
        for (int64_t i = 0, n = ndocs(v); i < n; i++) {
            OUTLINEDOC* d = doc_rec(v->oldocs, i);
            if (int64_t(d->scanpos) >= text_len(d->doc)) continue;
            uint64_t pos = d->scanpos;
            progress = scan_step(v, d->doc, &pos, all);
            doc_rec(v->oldocs, i)->scanpos = pos;
            break;
        }
    }
    if (progress) start_sync_timer(v);
    // The index view says while it is building.
    if (uint32_t(v->kind) == kKindIndex) view_set_info_str(v, kInfoBuilding, progress ? kBuilding : nullptr);
    return progress ? 1 : 0;
}

int64_t outline_scan(HVIEW v, HTEXT doc, int64_t end, int) {
    if (!v || !doc || !v->displines) return 0;
    int64_t at = text_getcur(v->displines) / int64_t(view_line_size(v)) + 1;
    int64_t stop = 0;
    int64_t added = scan_lines(v, doc, text_getcur(doc), end, at, &stop);
    text_setcur(doc, std::min(stop, text_len(doc)));
    return added;
}

void outline_on_edit(HVIEW v, HTEXT doc, int64_t length, int flags) {
    if (!v || !doc || !v->displines || uint32_t(v->kind) == kKindIndex || length < 0) return;
    uint64_t* sp = scanpos_of(v, doc);
    if (!sp) return;
    int64_t scan = int64_t(*sp);
    int64_t p = text_getcur(doc), s = line_start(doc, p);
    if (flags == OLE_DELETING) v->olpending = 0;
    if (s > scan) return;
    int64_t a = 1, b = total(v) + 1;
    if (v->olmulti && !run_of(v, doc, &a, &b)) return;
    if (flags == OLE_INSERTED) {
        int64_t k = first_from(v, a, b, s);
        if (k < b && outline_entry_parastart(rec(v, k)) == s) {
            remove_rows(v, k, k);
            b--;
        }
        shift_entries(v, k, b, length);
        int64_t end = next_line(doc, p + length);
        scan_lines(v, doc, s, end, k, nullptr);
        *scanpos_of(v, doc) = uint64_t(p < scan ? scan + length : end);
        start_sync_timer(v);
    } else if (flags == OLE_DELETING) {
        // The removal is remembered even when no entry goes, so that the second notice always
        // shifts, rescans the joined line and moves the scan position back.
        int64_t k = first_from(v, a, b, s);
        int64_t e = next_line(doc, p + length);
        int64_t stop = k;
        while (stop < b && outline_entry_parastart(rec(v, stop)) < e) stop++;
        if (stop > k) remove_rows(v, k, stop - 1);
        v->olpending = k;
    } else if (flags == OLE_DELETED && v->olpending > 0) {
        int64_t k = std::min(v->olpending, b);
        v->olpending = 0;
        shift_entries(v, k, b, -length);
        int64_t end = next_line(doc, s);
        scan_lines(v, doc, s, end, k, nullptr);
        *scanpos_of(v, doc) = uint64_t(p + length < scan ? scan - length : next_line(doc, p));
        start_sync_timer(v);
    }
}

void outline_drop_doc(HVIEW v, HTEXT doc) {
    if (!v || !doc) return;
    if (v->olmulti) {
        int64_t a, b;
        if (run_of(v, doc, &a, &b)) {
            int64_t first = a;
            if (outline_entry_type(rec(v, a)) == OLT_DOCLINE) first++;
            if (first < b) remove_rows(v, first, b - 1);
        }
        if (uint64_t* sp = scanpos_of(v, doc)) *sp = 0;
        return;
    }
    if (doc != v->text) return;
    if (int64_t n = total(v)) remove_rows(v, 1, n);
    v->olscanpos = 0;
    v->olcount = 0;
    v->ollowlevel = 0;
    v->olpending = 0;
}

void outline_refilter(HVIEW v) {
    if (!v || !v->displines) return;
    v->olcount = 0;
    for (int64_t k = 1, n = total(v); k <= n; k++) {
        DISPLINE* e = rec(v, k);
        bool was = shown(e);
        e->flags &= ~uint32_t(DLF_FOLDED | DLF_INFOLD | DLF_HIDDEN);
        if (!passes_filter(v, e)) e->flags |= DLF_HIDDEN;
        bool now = shown(e);
        if (was != now) v->layout.shownrows += now ? 1 : -1;
        if (now) v->olcount++;
    }
    v->toprow = 1;
    v->caretdisp = 1;
}

int outline_sync_caret(HVIEW v) {
    if (!v || !v->outlinelist || !v->displines) return 0;
    HVIEW d = find_doc_view(v);
    if (!d || !d->text) return 0;
    HTEXT doc = d->text;
    int64_t a, b;
    if (!run_of(v, doc, &a, &b) || a >= b) return 0;
    int64_t caret = text_getcur(doc);
    int64_t cur = v->caretdisp;
    const DISPLINE* ce = cur >= 1 ? rec(v, cur) : nullptr;
    bool same = ce && doc_of(v, ce) == doc;
    if (same && outline_entry_type(ce) != OLT_DOCLINE && outline_entry_parastart(ce) <= caret) {
        const DISPLINE* ne = cur + 1 <= total(v) ? rec(v, cur + 1) : nullptr;
        if (!ne || doc_of(v, ne) != doc || caret < outline_entry_parastart(ne)) return 0;
    }
    int64_t target = 0;
    if (uint32_t(v->kind) == kKindIndex) {
        target = a;
    } else {
        for (int64_t k = a; k < b; k++) {
            const DISPLINE* e = rec(v, k);
            if (outline_entry_type(e) == OLT_DOCLINE) {
                if (!target) target = k;
                continue;
            }
            if (outline_entry_parastart(e) <= caret) target = k;
            else break;
        }
        // Before the first heading: the line before it (the document line, or the first row).
        if (!target) target = std::max<int64_t>(a - 1, 1);
    }
    if (target == cur) return 0;
    view_lock_redraw(v, VLR_BEGIN);
    v->caretdisp = int32_t(target);
    // A hidden target opens the folds above it.
    for (int guard = 0; guard < 256 && view_in_folded_section(v, target); guard++) {
        int64_t p = view_parent_heading(v, target);
        while (p) {
            const DISPLINE* pe = rec(v, p);
            if (pe && (pe->flags & DLF_FOLDED)) break;
            p = view_parent_heading(v, p);
        }
        if (!p || !view_fold(v, p, 0)) break;
    }
    if (!same) {
        v->toprow = 1;
        centre_caret(v);
    }
    view_lock_redraw(v, VLR_END);
    return 1;
}

int outline_multidoc(HWND frame, HTEXT list) {
    if (!list) return 0;
    text_empty(list, 0);
    text_setrecsize(list, sizeof(OUTLINEDOC));
    if (!frame) return 0;
    for (int id = kPaneFirst; id <= kPaneLast; id++) {
        // The first split pane may be the frame window itself.
        HWND pane = GetDlgItem(frame, id);
        if (!pane && id == kPaneFirst) pane = frame;
        HWND bar = pane ? GetDlgItem(pane, kTabBar) : nullptr;
        if (!bar) continue;
        // The tabs in ascending id, by walking the bar's children.
        std::vector<std::pair<int, HWND>> tabs;
        for (HWND c = GetWindow(bar, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (c->id >= kTabFirst && c->id <= kTabLast) tabs.push_back({c->id, c});
        std::sort(tabs.begin(), tabs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (auto& [tid, tab] : tabs) {
            HVIEW tv = view_of(GetDlgItem(tab, kTabView));
            HVIEW tv2 = view_of(GetDlgItem(tab, kTabView2));
            if (tv && tv2 && tv->text == tv2->text) {
                // The view that comes first among the text's views stands for both.
                for (HVIEW q = tv->text->view; q; q = q->nextview) {
                    if (q == tv) break;
                    if (q == tv2) {
                        tv = tv2;
                        break;
                    }
                }
            }
            if (!tv) tv = tv2;
            if (!tv || !tv->text || tv->outlinelist) continue;
            if (doc_index(list, tv->text) < 0) doc_append(list, tv->text);
        }
    }
    return int(text_len(list) / int64_t(sizeof(OUTLINEDOC)));
}

void outline_docs_refresh(HVIEW v, int force) {
    if (!v || !v->olmulti) return;
    if (!v->oldocs) v->oldocs = new_list();
    HTEXT fresh = new_list();
    if (!fresh || !v->oldocs) {
        text_free(fresh);
        return;
    }
    HWND frame = v->hwnd ? win_get_frame(v->hwnd) : nullptr;
    if (!frame && v->hwnd) frame = win_get_toplevel(v->hwnd);
    outline_multidoc(frame, fresh);
    int64_t n = ndocs(v), m = text_len(fresh) / int64_t(sizeof(OUTLINEDOC));
    bool differs = n != m;
    for (int64_t i = 0; !differs && i < n; i++) differs = doc_rec(v->oldocs, i)->doc != doc_rec(fresh, i)->doc;
    if (force || differs) {
        if (!v->displines) view_layout_reset(v);
        // Documents no longer open leave with their entries.
        for (int64_t i = n - 1; i >= 0; i--) {
            HTEXT doc = doc_rec(v->oldocs, i)->doc;
            if (doc_index(fresh, doc) >= 0) continue;
            drop_entries(v, doc);
            outline_watch(doc, v, 0);
            text_setcur(v->oldocs, i * int64_t(sizeof(OUTLINEDOC)));
            text_delete(v->oldocs, sizeof(OUTLINEDOC));
            text_free(doc);
        }
        for (int64_t i = 0; i < m; i++) {
            HTEXT doc = doc_rec(fresh, i)->doc;
            if (doc_index(v->oldocs, doc) >= 0) continue;
            doc_append(v->oldocs, text_addref(doc));
            outline_watch(doc, v, 1);
            add_entry(v, total(v) + 1, make_entry(v, doc, 0, 0, 1, 0, OLT_DOCLINE));
        }
        v->ollowlevel = 1;
        view_redraw(v);
    }
    text_free(fresh);
}

void outline_docs_unregister(HVIEW v) {
    if (!v || !v->oldocs) return;
    for (int64_t i = 0, n = ndocs(v); i < n; i++) {
        HTEXT doc = doc_rec(v->oldocs, i)->doc;
        outline_watch(doc, v, 0);
        text_free(doc);
    }
    text_empty(v->oldocs, 0);
    text_setrecsize(v->oldocs, sizeof(OUTLINEDOC));
}

void outline_docs_release(HVIEW v) {
    if (!v) return;
    outline_docs_unregister(v);
    text_free(v->oldocs);
    v->oldocs = nullptr;
    free_marker(v);
    // A view gone from the registry by any path.
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [v](const Watch& w) { return w.view == v; }), r.end());
}

void outline_table_dropped(HVIEW v) {
    if (!v || !v->outlinelist) return;
    v->olcount = 0;
    v->ollowlevel = 0;
    v->olpending = 0;
    if (v->olmulti) outline_docs_unregister(v);
    else v->olscanpos = 0;
}

void outline_watch(HTEXT doc, HVIEW v, int add) {
    if (!doc || !v) return;
    auto& r = registry();
    auto it = std::find_if(r.begin(), r.end(), [&](const Watch& w) { return w.doc == doc && w.view == v; });
    if (add) {
        if (it == r.end()) r.push_back({doc, v});
    } else if (it != r.end()) {
        r.erase(it);
    }
}

int outline_is_watched(HTEXT doc) {
    for (const Watch& w : registry())
        if (w.doc == doc) return 1;
    return 0;
}

void outline_text_changed(HTEXT t, int64_t pos, int64_t len, int phase) {
    if (!t) return;
    std::vector<HVIEW> targets;
    for (HVIEW v = t->view; v; v = v->nextview)
        if (v->outlinelist && !v->olmulti) targets.push_back(v);
    for (const Watch& w : registry())
        if (w.doc == t && std::find(targets.begin(), targets.end(), w.view) == targets.end()) targets.push_back(w.view);
    if (targets.empty()) return;
    int64_t saved = text_getcur(t);
    for (HVIEW v : targets) {
        if (phase & 0x10) {
            outline_drop_doc(v, t);
            continue;
        }
        text_setcur(t, std::clamp<int64_t>(pos, 0, text_len(t)));
        outline_on_edit(v, t, len, phase & 3);
    }
    text_setcur(t, std::clamp<int64_t>(saved, 0, text_len(t)));
}

int ovw_expand_cursor(HVIEW v) {
    if (!v || !v->displines) return 0;
    int opened = 0;
    // A row an overview or a block fold hid shows again by itself.
    if (v->text) {
        const int64_t cur = text_getcur(v->text);
        const int64_t n = view_line_of_pos(v, cur);
        if (DISPLINE* r = n ? view_line(v, n, 1) : nullptr; r && (r->flags & DLF_HIDDEN)) {
            ovw_line_hide(v, r, 0);
            view_redraw(v);
            text_setcur(v->text, cur);
            opened = 1;
        }
    }
    int64_t row = v->caretdisp;
    for (int guard = 0; guard < 256 && view_in_folded_section(v, row); guard++) {
        int64_t p = view_parent_heading(v, row);
        while (p) {
            const DISPLINE* pe = view_line(v, p, 0);
            if (pe && (pe->flags & DLF_FOLDED)) break;
            p = view_parent_heading(v, p);
        }
        if (!p || !view_fold(v, p, 0)) break;
        opened = 1;
    }
    return opened;
}
