#include "view/rowsoutline.h"

#include <algorithm>
#include <cstring>

#include "base/mem.h"
#include "draw/drawline.h"
#include "edit/vcmd.h"
#include "markup/heading.h"
#include "markup/htmltag.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/geom.h"
#include "view/layout.h"
#include "view/viewlist.h"

namespace {

ROWSHEADPROC g_headproc = nullptr;

constexpr int64_t kLookBack = 65535;
constexpr uint8_t kDescTagLen = 14;  // "</description>"

uint16_t pitch(HVIEW v) {
    return uint16_t(std::clamp(v->linepitch ? v->linepitch : v->lineheight ? v->lineheight : 16, 0, 0xFFFF));
}

// The logical start of the line after the one holding log, or the text's length.
int64_t next_line(HTEXT t, int64_t log) {
    int64_t n = text_len(t);
    for (int64_t q = log; q < n;) {
        int64_t ph = text_physpos(t, q);
        int64_t end = ph < int64_t(t->gapstart) ? int64_t(t->gapstart) : int64_t(t->buffsize);
        const void* lf = memchr(t->buf + ph, '\n', size_t(end - ph));
        if (lf) return q + (static_cast<const char*>(lf) - (t->buf + ph)) + 1;
        q += end - ph;
    }
    return n;
}

char byte_log(HTEXT t, int64_t log) { return t->buf[text_physpos(t, log)]; }

bool has_pattern(HVIEW v) {
    if (!v->olpattern) return false;
    int32_t n = 0;
    return text_patstr(v->olpattern, &n) && n > 0;
}

int64_t find_pattern(HVIEW v, int64_t from, int64_t to, int64_t* mlen) {
    *mlen = 0;
    if (from >= to) return -1;
    int64_t at = text_find(v->text, from, to, v->olpattern, SRCH_COMPILED, mlen);
    if (at >= 0 && *mlen <= 0) *mlen = 1;  // an empty match still shows a byte
    return at;
}

struct Rows {
    HVIEW v;
    HTEXT t;
    int64_t p;  // physical position of the next row
    ROWSTEP st{};
    explicit Rows(HVIEW view, int64_t phys) : v(view), t(view->text), p(phys) {}

    void eol(DISPLINE& r) const {
        if (r.len && t->buf[p + int64_t(r.len) - 1] == '\n') r.flags |= DLF_EOL;
    }
    void add(DISPLINE& r) {
        eol(r);
        if (view_line_append(v, &r, text_logpos(t, p))) st.rows++;
        else layout_line_release(v, &r);
        p += int64_t(r.len);
        st.taken += int64_t(r.len);
    }
    void hidden(int64_t len, uint32_t flags = 0) {
        if (len <= 0) return;
        DISPLINE r{};
        r.len = uint64_t(len);
        r.flags = DLF_HIDDEN | flags;
        add(r);
    }
};

// Numbered paragraphs: the level of a body line is one below the nearest heading before it.
// A build going on line by line knows that heading from the lines it passed.
int numbered_level(HVIEW v, OUTLINESTATE* st, int64_t ls) {
    HTEXT t = v->text;
    if (st->expect == ls && st->prevhead >= 0)
        return ls - st->prevhead > kLookBack ? 2 : std::min(st->prevlevel + 1, 255);
    if (st->expect != ls || !st->nohead) {
        st->nohead = 0;
        for (int64_t q = ls; q > 0;) {
            q = text_bol(t, q - 1);
            if (ls - q > kLookBack) return 2;
            if (int l = rows_heading(t, text_physpos(t, q), nullptr)) {
                st->prevhead = q;
                st->prevlevel = l;
                return std::min(l + 1, 255);
            }
        }
        st->nohead = 1;
    }
    // Nothing before it: the nearest heading after it, found once per build.
    if (st->nexthead < 0 || st->nexthead < ls) {
        st->nexthead = text_len(t);
        st->nextlevel = 0;
        for (int64_t q = next_line(t, ls), n = text_len(t); q < n; q = next_line(t, q))
            if (int l = rows_heading(t, text_physpos(t, q), nullptr)) {
                st->nexthead = q;
                st->nextlevel = l;
                break;
            }
    }
    return st->nextlevel ? std::min(st->nextlevel + 1, 255) : 1;
}

// Whether the outline pattern occurs in the section of the heading at ls.
bool section_matches(HVIEW v, int64_t ls, int level) {
    HTEXT t = v->text;
    int64_t end = text_len(t);
    for (int64_t q = next_line(t, ls); q < end; q = next_line(t, q)) {
        int l = rows_heading(t, text_physpos(t, q), nullptr);
        if (l && l <= level) {
            end = q;
            break;
        }
    }
    int64_t mlen = 0;
    return find_pattern(v, ls, end, &mlen) >= 0;
}

// The level a pattern heading takes: one below the nearest real heading row before it, or the
// level of the nearest pattern heading.
int pattern_level(HVIEW v) {
    for (DISPLINE* q = view_row_before_cursor(v); q; q = layout_prev_rec(v, q))
        if (q->level) return std::min<int>(q->level + ((q->kindbits & DLK_PATHEAD) ? 0 : 1), 255);
    return 1;
}

bool first_line_of_document(HVIEW v, int64_t p) {
    return text_logpos(v->text, p) == 0 && !view_row_before_cursor(v);
}

}  // namespace

void rows_set_heading_proc(ROWSHEADPROC proc) { g_headproc = proc; }

int rows_heading(HTEXT t, int64_t phys, HEADRANGE* range) {
    HEADRANGE local{};
    if (!range) range = &local;
    *range = HEADRANGE{};
    if (!t || phys < 0) return 0;
    return g_headproc ? g_headproc(t, phys, range) : outline_heading_level(t, phys, range);
}

void outline_state_init(OUTLINESTATE* st) {
    if (!st) return;
    st->desc = 0;
    st->nexthead = -1;
    st->nextlevel = 0;
    st->expect = 0;
    st->prevhead = -1;
    st->prevlevel = 0;
    st->nohead = 1;  // nothing lies before the text's start
}

ROWSTEP layout_outline_line(HVIEW v, OUTLINESTATE* st, int64_t p, int64_t whole, int hidden) {
    Rows b(v, p);
    if (!v || !v->text || !st || whole <= 0) return b.st;
    HTEXT t = v->text;
    const int64_t ls = text_logpos(t, p);

    if (v->titlerow && first_line_of_document(v, p)) {
        DISPLINE r{};
        r.level = 1;
        r.height = pitch(v);
        r.kindbits = 4u << DLK_SPECIAL_SHIFT;
        b.add(r);
    }

    int level = 0;
    int64_t toff = 0, tlen = 0;
    uint8_t kind = 0;
    uint32_t kindbits = 0;
    bool desc = st->desc != 0;
    struct Expect {
        OUTLINESTATE* st;
        int64_t next;
        ~Expect() { st->expect = next; }
    } expect{st, ls + whole};
    if (desc) {
        level = 4;
        tlen = whole;
        if (v->numberpars)
            if (int l = rows_heading(t, p, nullptr)) st->prevhead = ls, st->prevlevel = l;
        int64_t n = whole;
        while (n > 0 && (t->buf[p + n - 1] == '\n' || t->buf[p + n - 1] == '\r')) n--;
        if (n >= kDescTagLen && html_tag_is(t->buf + p + n - kDescTagLen, "description") == 2) st->desc = 0;
    } else {
        HEADRANGE hr{};
        level = rows_heading(t, p, &hr);
        if (level) {
            st->prevhead = ls;
            st->prevlevel = level;
            toff = int64_t(hr.start);
            tlen = int64_t(hr.len);
            kind = hr.kind;
        } else if (v->numberpars) {
            level = numbered_level(v, st, ls);
            tlen = whole;
        }
        if (v->maxoutline && level > int(v->maxoutline)) level = 0;
        if (level && (v->olkeep || v->ollevel) && has_pattern(v) && !section_matches(v, ls, level)) level = 0;
        if (!level && has_pattern(v) && (v->ollevel || v->ol7)) {
            int64_t mlen = 0, at = find_pattern(v, ls, ls + whole, &mlen);
            if (at >= 0) {
                if (v->ollevel) {
                    kindbits |= DLK_PATHEAD;
                    level = pattern_level(v);
                    kind = 1;
                } else {
                    level = 7;
                    kind = 12;
                }
                toff = at - ls;
                tlen = mlen;
            }
        }
    }

    if (!level) {
        b.hidden(whole);
        b.st.stop = t->buf[p + whole - 1] != '\n' && p + whole >= int64_t(t->buffsize);
        return b.st;
    }

    if (v->wholeheads) toff = 0, tlen = whole;
    toff = std::clamp<int64_t>(toff, 0, whole - 1);
    // A heading without a title shows the rest of its line.
    if (tlen <= 0 || toff + tlen > whole) tlen = whole - toff;
    b.hidden(toff, DLF_PREFIX);

    DISPLINE r{};
    r.level = uint32_t(std::min(level, 255));
    r.kindbits = kindbits;
    r.flags = hidden ? DLF_HIDDEN : DLF_HEAD;
    // A one-byte opening row; every other title row (kind 8 too) covers its title.
    r.len = uint64_t(kind == HEADK_RECORD ? 1 : tlen);
    if (kind == HEADK_RECORD) r.flags |= DLF_OPEN;
    if (kind == HEADK_RSSDESC) st->desc = 1;
    if (kind == 12) r.kindbits |= 1;
    if (!hidden) {
        r.height = pitch(v);
        v->minheading = std::min(v->minheading, int32_t(r.level));
        int64_t ph = text_linestart(t, p);
        if (v->alignmode && kind != HEADK_RECORD) {
            HTEXT cells = layout_new_cell_list();
            draw_line(v, b.p, ph, DRAWOP_CELLS, view_line_total(v) + 1, &r, reinterpret_cast<intptr_t>(cells));
            layout_store_cells(&r, cells, v);
            text_free(cells);
        }
        if (v->titlewidth) {
            r.tabx = uint16_t(std::clamp<int64_t>(
                draw_line(v, b.p, ph, DRAWOP_OFFSET_X, view_line_total(v) + 1, &r, intptr_t(r.len)), 0, 0xFFFF));
            // A visible row never takes a height the measuring left at 0.
            if (v->rowheight > 0) r.height = uint16_t(std::min(v->rowheight, 0xFFFF));
        }
    }
    b.add(r);

    int64_t end = p + whole;
    if (kind == 12) {
        // Further matches of the pattern in the rest of the line are headings of their own.
        for (;;) {
            int64_t mlen = 0, from = text_logpos(t, b.p), at = find_pattern(v, from, ls + whole, &mlen);
            if (at < 0 || at + mlen > ls + whole) break;
            b.hidden(at - from, DLF_PREFIX);
            DISPLINE m{};
            m.level = 7;
            m.kindbits = 1;
            m.len = uint64_t(mlen);
            m.flags = hidden ? DLF_HIDDEN : DLF_HEAD;
            if (!hidden) m.height = pitch(v);
            b.add(m);
        }
    }
    b.hidden(end - b.p);
    b.st.stop = t->buf[end - 1] != '\n' && end >= int64_t(t->buffsize);
    return b.st;
}

ROWSTEP layout_paragraph_line(HVIEW v, int64_t p, int64_t whole, int hidden) {
    Rows b(v, p);
    if (!v || !v->text || whole <= 0) return b.st;
    HTEXT t = v->text;
    const int64_t ls = text_logpos(t, p);
    const char c = t->buf[p];
    bool empty = whole <= 2 && (c == '\r' || c == '\n');
    bool starts = ls == 0 || (ls >= 2 && byte_log(t, ls - 1) == '\n' &&
                              (byte_log(t, ls - 2) == '\n' ||
                               (ls >= 3 && byte_log(t, ls - 2) == '\r' && byte_log(t, ls - 3) == '\n')));
    if (starts && !empty) {
        DISPLINE r{};
        r.len = uint64_t(whole);
        r.level = 1;
        r.flags = hidden ? DLF_HIDDEN : DLF_HEAD;
        if (!hidden) r.height = pitch(v);
        v->minheading = 1;
        b.add(r);
    } else {
        b.hidden(whole);
    }
    return b.st;
}

int layout_set_outline_pattern(HVIEW v, const char* pattern, uint32_t flags) {
    if (!v) return 0;
    text_patfree(v->olpattern);
    mem_free(v->olpatsrc);
    v->olpattern = nullptr;
    v->olpatsrc = nullptr;
    if (!pattern || !*pattern || !v->text) return 1;
    size_t n = strlen(pattern);
    v->olpatsrc = static_cast<char*>(mem_dup(pattern, n + 1));
    v->olpattern = text_patnew(v->text, pattern, flags, int64_t(n));
    return v->olpattern ? 1 : 0;
}

int64_t layout_title_rows(HVIEW v) {
    if (!v || !v->text || !v->text->buf) return 0;
    HTEXT t = v->text;
    layout_truncate_rows(v, 1);
    const int64_t n = text_len(t);
    int64_t made = 0;
    auto put = [&](int64_t from, int64_t len, uint32_t flags, uint16_t height, bool last = false) {
        if (len <= 0 && !last) return;
        DISPLINE r{};
        r.pos = uint64_t(from);
        r.len = uint64_t(len);
        r.flags = flags;
        r.height = height;
        if (len > 0 && byte_log(t, from + len - 1) == '\n') r.flags |= DLF_EOL;
        if (view_line_insert(v, &r)) made++;
    };
    const int64_t s = std::clamp<int64_t>(v->startoff, 0, n);
    if (s > 0) put(0, s, DLF_HEAD | DLF_EOL | DLF_HIDDEN, 0);
    if (s < n) {
        const int64_t le = next_line(t, s);
        const int64_t ph = text_physpos(t, s);
        HEADRANGE hr{};
        int level = rows_heading(t, ph, &hr);
        int64_t from = s, tend = -1;
        if (level && hr.start > 0 && int64_t(hr.start) < le - s) {
            if (t->dockind == TEXTK_TEX) {
                put(s, int64_t(hr.start), DLF_HEAD | DLF_HIDDEN, 0);
                from = s + int64_t(hr.start);
                tend = std::min(le, from + int64_t(hr.len));
            } else if (v->titlemark && hr.kind == HEADK_MARK) {
                put(s, int64_t(hr.start), DLF_HEAD | DLF_HIDDEN, 0);
                from = s + int64_t(hr.start);
            }
        }
        int64_t e = le;
        // The stamp is sought in the line's own piece: a line is split only by the gap.
        if (const char* stamp = vcmd_find_datestamp(t, ph)) {
            int64_t at = text_ptrlog(t, stamp);
            if (at > from && at < le) e = at;
        } else if (tend > from) {
            e = tend;
        }
        if (e <= from) e = le;
        put(from, e - from, from == s ? uint32_t(DLF_HEAD) : 0u, pitch(v));
        put(e, le - e, DLF_HIDDEN, 0);
        put(le, n - le, DLF_HEAD | DLF_HIDDEN, 0);
    }
    put(n, 0, DLF_HIDDEN, 0, true);
    v->layout.shownrows = 1;
    v->layoutstate |= LS_END;
    return made;
}
