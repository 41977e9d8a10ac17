#include "view/displine.h"

#include <algorithm>
#include <cstring>

#include "base/mem.h"
#include "host/geom.h"
#include "host/timer.h"
#include "markup/synset.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/outline.h"
#include "view/dizaro.h"
#include "view/layout.h"
#include "view/linefilter.h"
#include "view/rowslist.h"
#include "view/rowsmail.h"
#include "view/viewkind.h"

namespace {

constexpr uint32_t kKindIndexList = 15775116, kKindNoAlignTimer = 27644236, kKindForeignCells = 795393336;

uint32_t hex_width(HVIEW v) { return v->hexbytes == 1 ? 16u : v->hexbytes; }

uint32_t rs_of(HTEXT tab) { return tab->recsize ? tab->recsize : DISPLINE_SIZE; }

int64_t nrecs(HTEXT tab) { return tab ? text_len(tab) / rs_of(tab) : 0; }

// Record n (from 1) of the table, skipping the gap; the caller checks n.
DISPLINE* rec_at(HTEXT tab, int64_t n) {
    uint64_t log = uint64_t(n - 1) * rs_of(tab);
    uint64_t phys = log < tab->gapstart ? log : log + (tab->gapend - tab->gapstart);
    return reinterpret_cast<DISPLINE*>(tab->buf + phys);
}

// The row number (from 1) of a record pointer into the table, 0 when it is not one.
int64_t index_of(HTEXT tab, const DISPLINE* rec) {
    if (!tab || !tab->buf || !rec) return 0;
    const char* p = reinterpret_cast<const char*>(rec);
    if (p < tab->buf || p >= tab->buf + tab->buffsize) return 0;
    uint64_t phys = uint64_t(p - tab->buf);
    if (phys >= tab->gapstart && phys < tab->gapend) return 0;
    uint64_t log = phys < tab->gapstart ? phys : phys - (tab->gapend - tab->gapstart);
    return int64_t(log / rs_of(tab)) + 1;
}

DISPLINE* hex_row(HVIEW v, int64_t n) {
    uint64_t w = hex_width(v), len = uint64_t(text_len(v->text));
    if (uint64_t(n - 1) >= len / w + 1) return nullptr;
    if (!v->hexring) v->hexring = static_cast<DISPLINE*>(mem_zalloc(4 * sizeof(DISPLINE)));
    if (!v->hexring) return nullptr;
    DISPLINE* r = &v->hexring[v->hexidx];
    v->hexidx = (v->hexidx + 1) & 3;
    memset(r, 0, sizeof *r);
    r->pos = uint64_t(n - 1) * w;
    r->len = std::min<uint64_t>(w, len - r->pos);
    r->height = uint16_t(std::clamp(v->linepitch ? v->linepitch : v->lineheight, 0, 0xFFFF));
    return r;
}

int insert_rec(HVIEW v, const DISPLINE* rec) {
    HTEXT tab = v->displines;
    if (!tab) return 0;
    uint32_t rs = rs_of(tab);
    int64_t at = text_getcur(tab);
    int64_t hole = text_makeroom(tab, int64_t(tab->cur), rs);
    if (hole < 0) return 0;
    memcpy(tab->buf + hole, rec, rs);
    text_setcur(tab, at + rs);
    return 1;
}

// Rows first..last leave the table: released, uncounted, deleted; the cursor stays at first.
void remove_rows(HVIEW v, int64_t first, int64_t last) {
    HTEXT tab = v->displines;
    for (int64_t k = first; k <= last; k++) {
        const DISPLINE* r = rec_at(tab, k);
        if (r->flags & (DLF_HIDDEN | DLF_INFOLD)) continue;
        v->layout.shownrows--;
        if ((r->flags & DLF_EOL) || (r->len && view_is_outline_kind(v))) v->layout.shownlines--;
    }
    layout_release_range(v, first, last - first + 1);
    uint32_t rs = rs_of(tab);
    text_setcur(tab, (first - 1) * int64_t(rs));
    text_delete(tab, (last - first + 1) * int64_t(rs));
}

// Rebuilds the rows from row first to the end of the text line of row last (with the final row
// when it follows), whose text grew by delta bytes: answers the rows built, and how many rows follow
// them into after.
int64_t rebuild(HVIEW v, int64_t first, int64_t last, int64_t delta, int64_t* after) {
    HTEXT tab = v->displines, t = v->text;
    int64_t count = nrecs(tab);
    while (last < count && !(rec_at(tab, last)->flags & DLF_EOL)) last++;
    if (last + 1 == count && rec_at(tab, count)->len == 0) last = count;
    *after = count - last;
    int64_t a = int64_t(rec_at(tab, first)->pos);
    int64_t b = int64_t(rec_at(tab, last)->pos + rec_at(tab, last)->len) + delta;
    bool tail = last == count;
    // The text lines of the stretch, counted in the text as it is now.
    int64_t lines = 0;
    for (int64_t q = a; q < b;) {
        char* p = text_posptr(t, q);
        int64_t pe = text_logpos(t, layout_piece_end(t, text_physpos(t, q)));
        if (!p || pe <= q) break;
        int64_t n = std::min(b, pe) - q;
        for (const char* s = p; (s = static_cast<const char*>(memchr(s, '\n', size_t(p + n - s)))); s++) lines++;
        q += n;
    }
    if (tail) lines++;  // an unterminated last line, or the final row
    remove_rows(v, first, last);
    if (tail) v->layoutstate &= uint16_t(~LS_END);
    return layout_build(v, text_physpos(t, a), first, -std::max<int64_t>(lines, 1));
}

}  // namespace

// Outline entries need the whole record (document, title offset) in every mode.
uint32_t view_line_size(HVIEW v) { return v && v->largedoc && !v->outlinelist ? DISPLINE_SHORT : DISPLINE_SIZE; }

int64_t layout_text_end(HTEXT t) {
    if (!t) return 0;
    return t->restricted ? std::min(text_rangeend(t), text_len(t)) : text_len(t);
}

int64_t layout_piece_end(HTEXT t, int64_t phys) {
    if (!t || !t->buf || phys < 0) return 0;
    uint64_t p = uint64_t(phys);
    if (t->gapend > t->gapstart) {
        if (p < t->gapstart) return int64_t(t->gapstart);
        if (p < t->gapend) return phys;
    }
    return int64_t(t->buffsize);
}

const char* layout_char_bytes(const char* p, int64_t left, char* tmp) {
    if (left >= 9) return p;
    memset(tmp, 0, 10);
    if (left > 0) memcpy(tmp, p, size_t(left));
    return tmp;
}

// ---- Row access ----

DISPLINE* view_line(HVIEW v, int64_t n, int extend) {
    if (!v || n <= 0) return nullptr;
    if (v->hexbytes) return v->text ? hex_row(v, n) : nullptr;
    HTEXT tab = v->displines;
    if (!tab) return nullptr;
    if (n > nrecs(tab)) {
        if (!extend) return nullptr;
        layout_extend(v, n);
        if (n > nrecs(tab)) return nullptr;
    }
    return rec_at(tab, n);
}

int64_t view_line_total(HVIEW v) {
    if (!v) return 0;
    if (v->hexbytes) return text_len(v->text) / hex_width(v) + 1;
    return nrecs(v->displines);
}

int64_t view_line_find(HVIEW v, int64_t pos, int flag) {
    if (!v || v->listsrc || pos < 0) return 0;
    int64_t len = text_len(v->text);
    if (v->hexbytes) return pos > len ? 0 : pos / hex_width(v) + 1;
    HTEXT tab = v->displines;
    int64_t count = nrecs(tab);
    if (count == 0) return 0;
    // The last row that starts at or before pos.
    int64_t lo = 1, hi = count;
    if (int64_t(rec_at(tab, 1)->pos) > pos) return 0;
    while (lo < hi) {
        int64_t mid = lo + (hi - lo + 1) / 2;
        if (int64_t(rec_at(tab, mid)->pos) <= pos) lo = mid;
        else hi = mid - 1;
    }
    const DISPLINE* r = rec_at(tab, lo);
    int64_t end = int64_t(r->pos + r->len);
    if (pos < end) return lo;
    if (pos == end && lo == count && (flag == 0 || pos == layout_text_end(v->text))) return lo;
    return 0;
}

int64_t view_line_of_pos(HVIEW v, int64_t pos) {
    if (!v || !v->text || v->listsrc || pos < 0 || pos > text_len(v->text)) return 0;
    for (;;) {
        if (int64_t n = view_line_find(v, pos, 1)) {
            if (v->hexbytes || !is_unbuilt(rec_at(v->displines, n))) return n;
            if (layout_fill_unbuilt(v, n, pos) <= 0) return n;
            continue;
        }
        if (layout_extend(v, view_line_total(v) + 10) <= 0) return 0;
    }
}

// ---- Skip rows for the lines a jump skipped ----

namespace {

// The logical start of the text line after the one that holds log, when an LF ends that line
// (not a gap, a CR or the text's end); -1 else.
int64_t line_after(HTEXT t, int64_t log) {
    const int64_t n = text_nextlinelog(t, log);
    if (n <= log || n > text_len(t)) return -1;
    const char* c = text_posptr(t, n - 1);
    return c && *c == '\n' ? n : -1;
}

// A skip row for the logical bytes [a, b); b starts a text line.
DISPLINE skip_row(HTEXT t, int64_t a, int64_t b) {
    DISPLINE r{};
    r.flags = DLF_HIDDEN | DLF_EOL;
    if (a == 0 || a == line_after(t, a - 1)) r.flags |= DLF_HEAD;
    r.kindbits = DLK_UNBUILT;
    r.len = uint64_t(b - a);
    return r;
}

// Views whose rows are the text's own rows, read by offset: the only ones that take skip rows. A
// view that shows row numbers or pages (margin, status bar) counts every row before the caret.
bool may_skip(HVIEW v) {
    return v && v->text && v->displines && v->largedoc && !v->hexbytes && !v->listsrc && !v->outlinelist &&
           !v->ownlines && !v->recfield && !v->text->restricted && !v->layingout && v->text->buf && !v->hiderest &&
           !v->filtercond && !v->filterpat && !v->markkind && !v->filtermacro && !(v->mg.numbering & 3) &&
           !v->pageframes && !v->rd.pagemodes && v->rd.linesperpage <= 0 && !v->printdc && !v->printjob;
}

}  // namespace

bool is_unbuilt(const DISPLINE* r) { return r && (r->kindbits & DLK_UNBUILT); }

int layout_skip_to(HVIEW v, int64_t pos) {
    if (!may_skip(v) || (v->layoutstate & LS_END)) return 0;
    HTEXT tab = v->displines, t = v->text;
    const int64_t count = nrecs(tab);
    const DISPLINE* last = count ? rec_at(tab, count) : nullptr;
    const int64_t next = last ? int64_t(last->pos + last->len) : 0;
    pos = std::min(pos, text_len(t));
    if (pos - next < LAYOUT_SKIP_BYTES) return 0;
    // The skip row ends at a line start well before the goal, so that the goal has lines above it.
    const int64_t s = line_after(t, pos - LAYOUT_NEAR_BYTES);
    if (s <= next || s > pos) return 0;
    DISPLINE r = skip_row(t, next, s);
    text_gotoend(tab);
    if (!view_line_append(v, &r, next)) return 0;
    layout_extend(v, 0);
    return 1;
}

int64_t layout_fill_unbuilt(HVIEW v, int64_t row, int64_t at) {
    if (!v || !v->displines || !v->text || v->layingout || row < 1 || row > nrecs(v->displines)) return 0;
    HTEXT tab = v->displines, t = v->text;
    const DISPLINE* r = rec_at(tab, row);
    if (!is_unbuilt(r)) return 0;
    const int64_t a = int64_t(r->pos), b = int64_t(r->pos + r->len);
    at = std::clamp(at, a, b);
    // Line starts around at; a skip row left shorter than a quarter step is laid out as well.
    int64_t from = at - LAYOUT_NEAR_BYTES <= a + LAYOUT_NEAR_BYTES / 4 ? a : line_after(t, at - LAYOUT_NEAR_BYTES);
    if (from < a || from > at) from = a;
    int64_t to = at + LAYOUT_NEAR_BYTES >= b - LAYOUT_NEAR_BYTES / 4 ? b : line_after(t, at + LAYOUT_NEAR_BYTES);
    if (to < at || to > b) to = b;
    if (to <= from) return 0;
    const int64_t before = nrecs(tab);
    const int64_t lines = std::max<int64_t>(text_countlf(t, from, to - from), 1);
    const uint32_t rs = rs_of(tab);
    remove_rows(v, row, row);
    int64_t first = row;
    if (from > a) {
        DISPLINE h = skip_row(t, a, from);
        if (!view_line_append(v, &h, a)) return 0;
        first++;
    }
    const int64_t built = layout_build(v, text_physpos(t, from), first, -lines);
    if (built <= 0) {
        // Nothing was built: the bytes stay covered.
        text_setcur(tab, (first - 1) * int64_t(rs));
        DISPLINE h = skip_row(t, from, b);
        view_line_append(v, &h, from);
        text_gotoend(tab);
        return 0;
    }
    if (to < b) {
        text_setcur(tab, (first + built - 1) * int64_t(rs));
        DISPLINE h = skip_row(t, to, b);
        view_line_append(v, &h, to);
    }
    text_gotoend(tab);
    const int64_t grown = nrecs(tab) - before;
    // The rows after the skip row moved down; the row numbers the view keeps move with them.
    auto follow = [&](int32_t& n) {
        if (n > row) n = int32_t(std::min<int64_t>(n + grown, INT32_MAX));
        else if (n == row) n = int32_t(first);
    };
    follow(v->caretdisp);
    follow(v->toprow);
    if (v->colorstart > row) v->colorstart = int32_t(row);
    v->vc.pagecache = -1;
    return grown;
}

int64_t layout_fill_near(HVIEW v) {
    if (!v || !v->displines || !v->largedoc || v->layingout || v->hexbytes) return 0;
    const int64_t page = std::max<int64_t>(view_page_lines(v), 20), total = nrecs(v->displines);
    const int64_t top = std::clamp<int64_t>(std::min(v->toprow, v->caretdisp > 0 ? v->caretdisp : v->toprow), 1, total);
    const int64_t bottom = std::clamp<int64_t>(std::max(v->toprow, v->caretdisp) + page, 1, total);
    int64_t grown = 0;
    for (int64_t k = std::max<int64_t>(1, top - 4 * page); k <= std::min(total, bottom + 4 * page); k++) {
        const DISPLINE* r = rec_at(v->displines, k);
        if (!is_unbuilt(r)) continue;
        // From the side that faces the window.
        const int64_t at = k < top ? int64_t(r->pos + r->len) : int64_t(r->pos);
        const int64_t n = layout_fill_unbuilt(v, k, at);
        if (n <= 0) break;
        grown += n;
        break;
    }
    return grown;
}

int64_t layout_extend(HVIEW v, int64_t n) {
    if (!v || !v->displines || !v->text) return 0;
    if (v->listsrc) return 0;  // the list builder fills the rows of list-source views
    if (v->outlinelist) {
        // Outline lists: entries are collected by scan steps until row n exists.
        int64_t before = nrecs(v->displines);
        if (!n) return outline_extend(v, 0) ? std::max<int64_t>(nrecs(v->displines) - before, 1) : 0;
        while (nrecs(v->displines) < n && outline_extend(v, 0)) {
        }
        return nrecs(v->displines) - before;
    }
    HTEXT tab = v->displines;
    int64_t count = nrecs(tab);
    int64_t next = 0, len = text_len(v->text);
    if (count) {
        const DISPLINE* b = rec_at(tab, count);
        next = int64_t(b->pos + b->len);
        if (next > len) {
            // The table no longer fits the text: start again from the top.
            remove_rows(v, 1, count);
            v->layoutstate &= uint16_t(~LS_END);
            count = 0;
            next = 0;
        }
    }
    if (n && count >= n) return 0;
    if (count && next >= layout_text_end(v->text)) return 0;
    int64_t want = n ? std::max<int64_t>(n - count, 50) : 100;
    text_gotoend(tab);
    return layout_build(v, text_physpos(v->text, next), count + 1, want);
}

// ---- Life cycle ----

void view_layout_reset(HVIEW v) {
    if (!v) return;
    bool keep = v->listsrc && v->displines;
    layout_drop_lines(v, 0);
    text_rewind(v->text);
    v->layoutstate = 0;
    view_bitmap_free(v);
    v->sblinesok = 0;  // the text may have been replaced under the view
    if (!keep) v->layout.shownrows = 0;
    v->layout.shownlines = 0;
    v->layout.alignrow = 0;
    v->layout.bodytotal = v->layout.bodycount = v->layout.bodyline = 0;
    v->minheading = 6;
    v->selmode = 0;
    v->toprow = 1;
    v->caretdisp = 1;
    v->scrollx = v->scrolly = 0;
    if (!v->tablelffixed) v->tablelf = 0;
    if (uint32_t(v->kind) != 32292632) v->entrycount = 0;
    v->groupmatch = 0;
    v->grouplevel = 0;
    v->listextentok = 0;
    if (!keep) {
        int64_t len = text_len(v->text);
        uint32_t init, step;
        if (v->listsrc) {
            init = step = uint32_t(v->kind) == kKindIndexList ? 100000 : 2000;
        } else if (v->recfield) {
            init = step = 100;
        } else {
            init = uint32_t(std::clamp<int64_t>(len / 30, 1, INT32_MAX / DISPLINE_SIZE));
            step = len >= 100000 ? 2000 : 500;
        }
        HTEXT tab = text_new();
        if (tab) {
            text_setrecsize(tab, view_line_size(v));
            text_reset(tab, init, step);
            tab->lineflags[2] = uint16_t((tab->lineflags[2] & ~TLF2_FORVIEW) | (view_is_outline_kind(v) ? 0x40 : 0x20));
            tab->owner = v;
        }
        v->displines = tab;
    }
    syn_clear_line_states(v);
    if (!v->notimers && v->hwnd) {
        KillTimer(v->hwnd, VIEW_TIMER_ALIGN);
        if (v->alignmode && uint32_t(v->kind) != kKindNoAlignTimer) SetTimer(v->hwnd, VIEW_TIMER_RELAYOUT, 100);
        else KillTimer(v->hwnd, VIEW_TIMER_RELAYOUT);
    }
}

void layout_truncate_rows(HVIEW v, int64_t n) {
    if (!v || !v->displines || v->hexbytes) return;
    int64_t count = nrecs(v->displines);
    n = std::max<int64_t>(n, 1);
    if (n <= count) remove_rows(v, n, count);
    text_gotoend(v->displines);
    v->layoutstate &= uint16_t(~LS_END);
}

void layout_drop_lines(HVIEW v, int force) {
    if (!v) return;
    if (v->displines && (force || !v->listsrc)) {
        layout_release_range(v, 1, nrecs(v->displines));
        text_free(v->displines);
        v->displines = nullptr;
        outline_table_dropped(v);  // outline lists: entries are collected again
    }
    v->contentwidth = 0;
}

void layout_release_range(HVIEW v, int64_t first, int64_t count) {
    if (!v || !v->displines || first < 1) return;
    int64_t last = std::min(first + count - 1, nrecs(v->displines));
    for (int64_t k = first; k <= last; k++) layout_line_release(v, rec_at(v->displines, k));
}

void layout_line_release(HVIEW v, DISPLINE* rec) {
    if (!v || !rec || v->keeprowcache) return;
    mem_free(rec->runs);
    rec->runs = nullptr;
    if (v->largedoc) return;  // the short record ends before the cell fields
    menu_child_park(v, rec);
    if (uint32_t(v->kind) != kKindForeignCells && !v->listsrc) mem_free(rec->cellw);
    rec->cellw = nullptr;
    if ((rec->flags & DLF_CELLS) && rec->extra) {
        mem_free(reinterpret_cast<void*>(rec->extra));
        rec->extra = 0;
    }
}

int view_line_append(HVIEW v, DISPLINE* rec, int64_t pos) {
    if (!v || !rec || pos < 0) return 0;
    rec->pos = uint64_t(pos);
    if (!insert_rec(v, rec)) return 0;
    if (!(rec->flags & (DLF_HIDDEN | DLF_INFOLD))) {
        v->layout.shownrows++;
        if ((rec->flags & DLF_EOL) || view_is_outline_kind(v)) v->layout.shownlines++;
    }
    return 1;
}

int view_line_insert(HVIEW v, const DISPLINE* rec) {
    if (!v || !rec || !insert_rec(v, rec)) return 0;
    if (!(rec->flags & (DLF_HIDDEN | DLF_INFOLD))) v->layout.shownrows++;
    return 1;
}

void layout_line_classify(DISPLINE* rec, int64_t pos, HTEXT runs, int64_t linestart) {
    if (!rec || (rec->flags & DLF_RUNS)) return;
    rec->flags |= DLF_RUNS;
    if (!runs || !runs->buf) return;
    constexpr int64_t kEntry = 32;
    int64_t n = text_len(runs) / kEntry;
    int64_t off = pos - linestart, end = off + int64_t(rec->len);
    auto entry = [&](int64_t i) {
        uint64_t log = uint64_t(i) * kEntry;
        uint64_t phys = log < runs->gapstart ? log : log + (runs->gapend - runs->gapstart);
        return runs->buf + phys;
    };
    int64_t i = 0;
    while (i < n && int64_t(mem_get64(entry(i)) + mem_get64(entry(i) + 8)) <= off) i++;
    int64_t j = i;
    while (j < n && int64_t(mem_get64(entry(j))) < end) j++;
    if (j == i) return;
    auto* block = static_cast<char*>(mem_zalloc(uint32_t((j - i + 1) * kEntry)));
    if (!block) return;
    mem_put64(block + 8, uint64_t(j - i));
    for (int64_t k = i; k < j; k++) {
        char* e = block + (k - i + 1) * kEntry;
        memcpy(e, entry(k), kEntry);
        int64_t s = int64_t(mem_get64(e)), l = int64_t(mem_get64(e + 8));
        if (s < off) {
            mem_put64(e, 0);
            mem_put64(e + 8, uint64_t(std::max<int64_t>(0, std::min(s + l, end) - off)));
        } else {
            mem_put64(e, uint64_t(s - off));
        }
    }
    rec->runs = block;
}

int64_t view_page_lines(HVIEW v) {
    if (!v || !v->hwnd) return 0;
    RECT r{};
    GetClientRect(v->hwnd, &r);
    int32_t pitch = v->linepitch ? v->linepitch : v->lineheight ? v->lineheight : 16;
    return std::max<int64_t>(0, (r.bottom - r.top) / pitch);
}

DISPLINE* layout_prev_rec(HVIEW v, DISPLINE* rec) {
    if (!v) return nullptr;
    int64_t n = index_of(v->displines, rec);
    return n > 1 ? rec_at(v->displines, n - 1) : nullptr;
}

DISPLINE* layout_next_rec(HVIEW v, DISPLINE* rec) {
    if (!v) return nullptr;
    int64_t n = index_of(v->displines, rec);
    return n && n < nrecs(v->displines) ? rec_at(v->displines, n + 1) : nullptr;
}

DISPLINE* view_row_before_cursor(HVIEW v) {
    if (!v || !v->displines) return nullptr;
    int64_t n = text_getcur(v->displines) / rs_of(v->displines);
    return n > 0 ? rec_at(v->displines, n) : nullptr;
}

// ---- Relayout after an edit ----

namespace {

constexpr int64_t kRowsBack = 3;

// Whether the rows of a line may be built again from one of its continuation rows: an ordinary
// document line, wrapped row by row, whose rows no builder of a view kind or alignment made.
bool resumes_mid_line(HVIEW v, const DISPLINE* head) {
    if (uint32_t(v->kind) != VIEWKIND_PLAIN || v->outlinedisp || v->headrows || v->alignmode || v->alignall ||
        v->markup || v->outlinelist || v->text->restricted)
        return false;
    if (layout_linepat_on(v) || layout_recfield_rows(v) || view_is_mail_message(v, 0)) return false;
    return !(head->flags & (DLF_HIDDEN | DLF_INFOLD));
}

}  // namespace

int64_t layout_replace_lines(HVIEW v, int64_t pos, int64_t oldlen, int64_t newlen, int64_t* from) {
    if (!v || !v->text || !v->displines || v->hexbytes || v->listsrc || pos < 0 || oldlen < 0 || newlen < 0) return 0;
    HTEXT tab = v->displines;
    // Before pos the rows still describe the text; the stretch starts at the head of pos's line.
    const int64_t at = view_line_find(v, pos, 0);
    if (!at) return 0;
    int64_t first = at;
    while (first > 1 && !(rec_at(tab, first)->flags & DLF_HEAD)) first--;
    // Deep in a long line the rows well before the edit keep their breaks: a row's break looks
    // no further than into the next row, so the stretch starts a few rows before the edit.
    if (at - first > kRowsBack && resumes_mid_line(v, rec_at(tab, first))) first = at - kRowsBack;
    int64_t last = view_line_find(v, pos + oldlen, 0);
    if (!last) last = nrecs(tab);
    last = std::max(last, first);
    int64_t after = 0;
    int64_t delta = newlen - oldlen;
    if (from) *from = first;
    int64_t built = rebuild(v, first, last, delta, &after);
    int64_t total = nrecs(tab);
    if (delta)
        for (int64_t k = total - after + 1; k <= total; k++) rec_at(tab, k)->pos = uint64_t(int64_t(rec_at(tab, k)->pos) + delta);
    // A changed style state at the stretch's end reaches into the lines after it.
    if (!v->largedoc && after > 0) {
        for (int64_t k = total - after + 1; k > 1 && k <= nrecs(tab);) {
            const DISPLINE* prev = rec_at(tab, k - 1);
            const DISPLINE* cur = rec_at(tab, k);
            if (!(cur->markup & 1) && cur->style == prev->style && (cur->style2 & 3) == (prev->style2 & 3)) break;
            int64_t rest = 0;
            int64_t n = rebuild(v, k, k, 0, &rest);
            if (n <= 0) break;
            built += n;
            k += n;
        }
    }
    return built;
}

int64_t layout_idle_tick(HVIEW v) {
    if (!v || !v->displines || (v->layoutstate & LS_END)) return 0;
    return layout_extend(v, view_line_total(v) + 100);
}
