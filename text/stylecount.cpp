#include "text/stylecount.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "text/roads.h"
#include "text/text.h"
#include "text/textchr.h"

namespace {

constexpr int SOME_LINES = 51;
constexpr int PAPER_WIDTH = 40;  // 20 full-width characters, in half widths
constexpr uint32_t SELMODE_NOCOUNT1 = 1740, SELMODE_NOCOUNT2 = 3156;

// The bytes of a logical range as one piece: straight from the buffer when the gap does not
// split it, else a NUL-ended copy. phys is the physical start of a direct piece, -1 for a copy.
struct Piece {
    const char* p = nullptr;
    int64_t n = 0;
    int64_t phys = -1;
    std::string copy;
};

void take(HTEXT t, int64_t start, int64_t end, Piece& pc) {
    pc.n = end - start;
    int64_t ps = text_physpos(t, start);
    if (pc.n <= 0 || text_physpos(t, end - 1) == ps + pc.n - 1) {
        pc.p = t->buf + ps;
        pc.phys = ps;
        return;
    }
    pc.copy.resize(static_cast<size_t>(pc.n));
    for (int64_t i = 0; i < pc.n; i++) pc.copy[static_cast<size_t>(i)] = t->buf[text_physpos(t, start + i)];
    pc.p = pc.copy.c_str();
}

int width_of(uint32_t cl) {
    switch (cl) {
    case CK_HIRA:
    case CK_KATA:
    case CK_KANJI:
    case CK_ZSYM:
    case CK_ZALNUM:
    case CK_ZSPACE:
        return 2;
    case CK_LF:
        return 0;
    default:
        return 1;
    }
}

bool is_lineend(uint32_t cl) { return cl == CK_LF; }

HTEXT text_of(HVIEW v) { return text_road_or<HTEXT>(nullptr, text_roads.view_text, v); }

// The text's first view when it shows this text.
HVIEW own_view(HTEXT t) { return t->view && text_of(t->view) == t ? t->view : nullptr; }

// Whether the text's first view interprets tags: then tags and ruby readings are not text.
HVIEW tag_view(HTEXT t) {
    HVIEW v = own_view(t);
    return v && text_road_or(0, text_roads.view_markup, v) ? v : nullptr;
}

void count_piece(HTEXT t, const Piece& pc, uint32_t c[11]) {
    HVIEW tv = tag_view(t);
    HVIEW bv = own_view(t);
    const uint8_t* w = t->weights;
    const char* p = pc.p;
    const int64_t n = pc.n;
    bool prev_word = false, reading = false;
    auto skip_tag = [&](int64_t i, int64_t* len) -> bool {
        if (!tv) return false;
        int64_t tl = 0;
        int ruby = 0;
        if (!text_road_or(0, text_roads.tag_at, t, p + i, &tl, &ruby) || tl <= 0) return false;
        c[LC_STATE] += 2;
        if (ruby) reading = ruby > 0;
        *len = std::min<int64_t>(tl, n - i);
        return true;
    };
    for (int64_t i = 0; i < n;) {
        int64_t tl;
        if (skip_tag(i, &tl)) {
            i += tl;
            continue;
        }
        int len = std::max(1, std::min<int>(text_chrlen(p + i), static_cast<int>(n - i)));
        if (reading) {
            i += len;
            continue;
        }
        uint32_t cl = text_chrclass(p + i);
        if (len >= 3) c[LC_EXT]++;
        bool word = cl == CK_ALNUM;
        if (word && !prev_word) c[LC_WORDS]++;
        prev_word = word;
        if (!is_lineend(cl)) c[LC_CHARS]++;
        switch (cl) {
        case CK_LF: c[LC_WEIGHT] += w[2]; break;
        case CK_SPACE: c[LC_WEIGHT] += p[i] == '\t' ? w[3] : w[4]; break;
        case CK_ZSPACE: c[LC_WEIGHT] += w[5]; break;
        default:
            c[LC_VISIBLE]++;
            if (cl == CK_HIRA || cl == CK_KATA || cl == CK_KANJI) {
                c[cl == CK_HIRA ? LC_HIRA : cl == CK_KATA ? LC_KATA : LC_KANJI]++;
                c[LC_WEIGHT] += w[1];
            } else if (cl == CK_KANA) {
                c[LC_HKANA]++;
                c[LC_WEIGHT] += w[0];
            } else if (cl == CK_ZSYM || cl == CK_ZALNUM) {
                c[LC_WEIGHT] += w[6];
            } else {
                c[LC_WEIGHT] += w[0];
            }
        }
        i += len;
    }

    // Manuscript lines: a row ends before the character that would pass the width; the
    // view's line-break rules may move the break back.
    reading = false;
    uint32_t lines = n > 0 ? 1 : 0;  // an empty last line is no line of paper
    int width = 0;
    int64_t row = 0;  // start of the current row
    const bool canbreak = bv && pc.phys >= 0;
    uint32_t tagstate = c[LC_STATE];
    for (int64_t i = 0; i < n;) {
        int64_t tl;
        if (skip_tag(i, &tl)) {
            i += tl;
            continue;
        }
        int len = std::max(1, std::min<int>(text_chrlen(p + i), static_cast<int>(n - i)));
        if (reading) {
            i += len;
            continue;
        }
        const uint32_t cl = text_chrclass(p + i);
        if (is_lineend(cl)) {
            // A range of several lines starts each line on a new row.
            i += len;
            if (i < n) {
                lines++;
                width = 0;
                row = i;
            }
            continue;
        }
        int cw = width_of(cl);
        if (width + cw > PAPER_WIDTH) {
            int64_t brk = i;
            if (canbreak) {
                int64_t got = text_road_or<int64_t>(0, text_roads.view_break, bv, pc.phys + row, i - row);
                if (got > 0 && got < i - row) brk = row + got;
            }
            row = brk;
            if (row < n && is_lineend(text_chrclass(p + row))) row += std::max(1, text_chrlen(p + row));
            if (row >= n) break;
            lines++;
            // The width restarts from the break: measure what moved onto the new row.
            width = 0;
            for (int64_t q = row; q < i;) {
                int ql = std::max(1, text_chrlen(p + q));
                width += width_of(text_chrclass(p + q));
                q += ql;
            }
            if (row > i) {
                i = row;
                continue;
            }
        }
        width += cw;
        i += len;
    }
    c[LC_STATE] = tagstate;  // the second pass saw the same tags
    c[LC_MLINES] += lines;
}

// Counts of a logical range straight from the bytes.
void count_range(HTEXT t, int64_t start, int64_t end, uint32_t c[11]) {
    if (end <= start) return;
    Piece pc;
    take(t, start, end, pc);
    count_piece(t, pc, c);
}

bool too_big(const uint32_t c[11]) {
    for (int i = 0; i < 11; i++)
        if (c[i] > (i == LC_STATE ? 0xFFFEu : 0xFFFFu)) return true;
    return false;
}

void add_counts(STATTOTALS* s, const uint32_t c[11]) {
    s->tags += c[LC_STATE] / 2;
    s->mlines += c[LC_MLINES];
    s->chars += c[LC_CHARS];
    s->visible += c[LC_VISIBLE];
    s->words += c[LC_WORDS];
    s->kanji += c[LC_KANJI];
    s->hira += c[LC_HIRA];
    s->kata += c[LC_KATA];
    s->hkana += c[LC_HKANA];
    s->ext += c[LC_EXT];
    s->weighted += c[LC_WEIGHT];
}

// Adds one record: cached counters, or the line itself when it is too large to cache.
// false when its counters are missing.
bool add_rec(STATTOTALS* s, HTEXT t, LINEREC* r) {
    LINECOUNT* lc = text_linerec_counts(t, r);
    if (!lc || !(lc->counts[LC_STATE] & LINECOUNT_VALID)) return false;
    uint32_t c[11] = {};
    if (lc->counts[LC_STATE] == LC_DIRECT) {
        count_range(t, r->start, std::min(linerec_end(r), text_len(t)), c);
    } else {
        for (int i = 0; i < 11; i++) c[i] = lc->counts[i];
        c[LC_STATE] &= ~uint32_t(LINECOUNT_VALID);
    }
    add_counts(s, c);
    return true;
}

void clear(STATTOTALS* s) { memset(s, 0, sizeof *s); }

void prepare(HTEXT t) {
    t->ltext = 1;
    text_linetabinit(t);
}


bool is_heading(HTEXT t, int64_t n) {
    LINEREC* r = text_linerec(t, n, 1);
    return r && linerec_len(r) && text_road_or(0, text_roads.heading_level, t, text_physpos(t, r->start)) > 0;
}

// A range [a, b) by partial first and last lines counted directly and whole lines between
// from the cache.
int count_span(STATTOTALS* s, HTEXT t, int64_t a, int64_t b) {
    s->flags = STAT_COMPLETE;
    if (b <= a) return 1;
    int64_t la = text_linenumof(t, a), lb = text_linenumof(t, b);
    uint32_t c[11] = {};
    if (!la || !lb || la == lb) {
        count_range(t, a, b, c);
        add_counts(s, c);
        return 1;
    }
    LINEREC* ra = text_linerec(t, la, 1);
    LINEREC* rb = text_linerec(t, lb, 1);
    if (!ra || !rb) {
        count_range(t, a, b, c);
        add_counts(s, c);
        return 1;
    }
    const int64_t aend = linerec_end(ra), bstart = rb->start;
    count_range(t, a, aend, c);
    count_range(t, bstart, b, c);
    add_counts(s, c);
    if (la + 1 <= lb - 1 && !style_count_lines(s, t, la + 1, lb - 1)) s->flags &= ~STAT_COMPLETE;
    return 1;
}

}  // namespace

void style_count_chars(HTEXT t, uint32_t counts[11], int64_t start, int64_t end) {
    if (!t || !t->buf || !counts) return;
    TextLocked lk(t);
    start = std::clamp<int64_t>(start, 0, text_len(t));
    end = std::clamp<int64_t>(end, start, text_len(t));
    count_range(t, start, end, counts);
}

void style_count_line(HTEXT t, LINEREC* r) {
    LINECOUNT* lc = t && r ? text_linerec_counts(t, r) : nullptr;
    if (!lc) return;
    uint32_t c[11] = {};
    if (t->buf) count_range(t, r->start, std::min(linerec_end(r), text_len(t)), c);
    if (too_big(c)) {
        memset(lc, 0, sizeof *lc);
        lc->counts[LC_STATE] = LC_DIRECT;
        return;
    }
    for (int i = 0; i < 11; i++) lc->counts[i] = static_cast<uint16_t>(c[i]);
    lc->counts[LC_STATE] |= LINECOUNT_VALID;
}

void style_count_add(STATTOTALS* s, const uint32_t counts[11]) {
    if (s && counts) add_counts(s, counts);
}

int style_count_lines(STATTOTALS* s, HTEXT t, int64_t first, int64_t last) {
    if (!s || !t) return 0;
    TextLocked lk(t);
    bool all = true;
    if (first < 1) first = 1;
    if (last >= first) text_linerec(t, last, 1);
    const int64_t h = text_linetabcount(t);
    if (last > h) {
        last = h;
        all = false;
    }
    for (int64_t n = first; n <= last; n++)
        if (!add_rec(s, t, text_linerec(t, n, 0))) all = false;
    return all ? 1 : 0;
}

int style_count_some(HTEXT t) {
    if (!t || !t->linetab || !t->ltext) return 0;
    TextLocked lk(t);
    int done = 0;
    int64_t n = text_linetab_countfrom(t);
    for (; done < SOME_LINES; n++) {
        LINEREC* r = text_linerec(t, n, 1);
        if (!r) break;
        LINECOUNT* lc = text_linerec_counts(t, r);
        if (!lc) break;
        if (!(lc->counts[LC_STATE] & LINECOUNT_VALID)) {
            style_count_line(t, r);
            done++;
        }
    }
    text_linetab_setcountfrom(t, n);
    return done;
}

STATTOTALS* style_count_range(HTEXT t, STATTOTALS* s, int64_t start, int64_t end) {
    if (!s) return nullptr;
    clear(s);
    s->flags = STAT_COMPLETE;
    if (!t || !t->buf) return s;
    uint32_t c[11] = {};
    style_count_chars(t, c, start, end);
    add_counts(s, c);
    return s;
}

void style_count_reset(HVIEW v) {
    HTEXT t = v ? text_of(v) : nullptr;
    if (!t || !t->linetab || !t->ltext) return;
    TextLocked lk(t);
    const int64_t h = text_linetabcount(t);
    for (int64_t n = 1; n <= h; n++)
        if (LINECOUNT* lc = text_linerec_counts(t, text_linerec(t, n, 0))) lc->counts[LC_STATE] = 0;
    text_linetab_setcountfrom(t, 1);
}

int style_count(HVIEW v, STATTOTALS* s, int flags) {
    HTEXT t = v ? text_of(v) : nullptr;
    if (!t || !t->linetab) return 0;
    TextLocked lk(t);
    prepare(t);
    if (!t->linetab) return 0;
    if (!s) {
        style_count_some(t);
        return 0;
    }
    clear(s);
    const int64_t caret = std::clamp<int64_t>(text_road_or<int64_t>(0, text_roads.caret_offset, v), 0, text_len(t));
    const int64_t cline = text_linenumof(t, caret);

    if (flags & STATF_SECTION) {
        s->flags = STAT_COMPLETE;
        if (!cline) return 1;
        int64_t first = 1;
        for (int64_t n = cline; n >= 1; n--)
            if (is_heading(t, n)) {
                first = n + 1;
                break;
            }
        int64_t last = first;
        for (;; last++) {
            LINEREC* r = text_linerec(t, last + 1, 1);
            if (!r || is_heading(t, last + 1)) break;
        }
        if (!text_linerec(t, last, 1) || (last == first && is_heading(t, first))) return 1;
        if (!style_count_lines(s, t, first, last)) s->flags &= ~STAT_COMPLETE;
        return 1;
    }
    if (flags & (STATF_TOCARET | STATF_SELECTION)) {
        int64_t a, b;
        if (flags & STATF_TOCARET) {
            a = text_viewstart(t);
            b = caret;
        } else {
            const uint32_t mode = text_road_or(0u, text_roads.sel_mode, v);
            if (!mode || mode == SELMODE_NOCOUNT1 || mode == SELMODE_NOCOUNT2) return 0;
            a = text_road_or<int64_t>(0, text_roads.sel_start, v);
            b = text_road_or<int64_t>(0, text_roads.sel_end, v);
        }
        a = std::clamp<int64_t>(a, 0, text_len(t));
        b = std::clamp<int64_t>(b, a, text_len(t));
        return count_span(s, t, a, b);
    }
    if (flags & STATF_LINE) {
        s->flags = STAT_COMPLETE;
        LINEREC* r = cline ? text_linerec(t, cline, 1) : nullptr;
        if (!r) return 1;
        LINECOUNT* lc = text_linerec_counts(t, r);
        if (lc && !(lc->counts[LC_STATE] & LINECOUNT_VALID)) style_count_line(t, r);
        add_rec(s, t, r);
        const int64_t e = linerec_end(r);
        if (e > r->start && t->buf[text_physpos(t, e - 1)] == '\n') s->weighted -= std::min<uint32_t>(s->weighted, t->weights[2]);
        return 1;
    }
    // The shown part, line by line from the cache.
    s->flags = STAT_COMPLETE;
    if (text_len(t) == 0) return 1;
    int64_t first = text_linenumof(t, text_viewstart(t));
    int64_t last = text_linenumof(t, std::max<int64_t>(text_viewstart(t), text_viewend(t) - 1));
    if ((flags & STATF_TOLINE) && cline && cline < last) last = cline;
    if (!first || !last || !style_count_lines(s, t, first, last)) s->flags &= ~STAT_COMPLETE;
    return 1;
}
