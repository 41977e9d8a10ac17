#include "text/word.h"

#include <algorithm>
#include <string>

#include "text/linetab.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"

namespace {

// Work in logical positions: a character never crosses the gap.
const char* ptr_at(HTEXT t, int64_t log) { return t->buf + text_physpos(t, log); }
int len_at(HTEXT t, int64_t log) {
    int n = text_chrlenat(t, text_physpos(t, log));
    return n > 0 ? n : 1;
}

uint32_t kind_of(HTEXT t, int64_t log, uint32_t f) {
    const char* p = ptr_at(t, log);
    uint32_t k = text_chrclass(p);
    if (f & WE_SENTENCE) {
        if (k == CK_ZSYM) return text_chrcode(p) == 0x8142 ? CK_ZSYM : CK_SENTSYM;
        if (k == CK_LF) return k;
        return CK_SPACE;
    }
    if ((f & WE_NOBLANKS) && (f & WE_NOSYMS) && k == CK_SYMBOL) return CK_SPACE;
    return k;
}

// An edge lies before the character at log, whose kind is ck, after one of kind pk.
bool edge_before(HTEXT t, int64_t log, uint32_t pk, uint32_t ck, uint32_t f) {
    if (f & WE_NOBLANKS) {
        char c = *ptr_at(t, log);
        if (c == ' ' || c == '\t') return false;
        if ((f & WE_NOSYMS) && ck == CK_SPACE) return false;
    }
    return pk == CK_LF || pk == CK_ZSYM || (!(f & WE_NOSYMS) && pk == CK_SYMBOL) || pk != ck;
}

int64_t line_start(HTEXT t, int64_t log) { return text_logpos(t, text_linestart(t, text_physpos(t, log))); }

// Word segments of the paragraph holding log: the edge as a logical position, or -1
// when no segment decides.
int64_t segment_edge(HTEXT t, int64_t log, uint32_t f) {
    int64_t n = text_linenumof(t, log);
    LINEREC* r = n ? text_road_or<LINEREC*>(nullptr, text_roads.para_analysis, t, n) : nullptr;
    LINEANA* a = r ? text_linerec_attr(t, r) : nullptr;
    if (!a) return -1;
    int64_t d = log - r->start;
    for (int i = 0; i < a->nsegs; i++) {
        const WORDSEG& w = a->segs[i];
        int64_t s = w.offset, e = w.offset + w.len;
        if (s > d) break;
        bool twoparts = w.wordlen && w.wordlen < w.len;
        if (!(f & WE_BACK)) {
            if (d >= e) continue;
            if ((f & WE_NOSYMS) && !(f & (WE_SELF | WE_SEGPART)) && i + 1 < a->nsegs) return r->start + a->segs[i + 1].offset;
            if (f & (WE_SELF | WE_SEGPART)) {
                int64_t part = (twoparts && d < s + w.wordlen) ? w.wordlen : w.len;
                return r->start + s + text_tagtrim(t, r->start + s, part);
            }
            return r->start + e;
        }
        if (e < d) continue;
        if (d > s) {
            if ((f & WE_SELF) && d == e) return log;
            int64_t second = s + w.wordlen;
            if ((f & (WE_SELF | WE_SEGPART)) && w.wordlen < w.len && (d > second || ((f & WE_SELF) && d == second)))
                return r->start + second;
            return r->start + s;
        }
        if (f & WE_SELF) return log;
        if (i > 0 && (f & WE_NOSYMS)) return r->start + a->segs[i - 1].offset;
        return -1;
    }
    return -1;
}

int64_t kind_edge(HTEXT t, int64_t log, uint32_t f) {
    int64_t len = text_len(t);
    if (!(f & WE_BACK)) {
        if (log >= len) return len;
        uint32_t pk = kind_of(t, log, f);
        for (int64_t q = log + len_at(t, log); q < len; q += len_at(t, q)) {
            uint32_t ck = kind_of(t, q, f);
            if (edge_before(t, q, pk, ck, f)) return (f & WE_SENTENCE) ? q + len_at(t, q) : q;
            pk = ck;
        }
        return len;
    }
    int64_t ls = line_start(t, log);
    if (ls == log) {
        if ((f & WE_SELF) || log == 0) return log;
        int64_t prev = line_start(t, log - 1);
        int64_t q = prev;
        while (q + len_at(t, q) < log) q += len_at(t, q);
        return q;
    }
    int64_t best = ls;
    uint32_t pk = kind_of(t, ls, f);
    for (int64_t q = ls + len_at(t, ls); q < len && (q < log || ((f & WE_SELF) && q == log)); q += len_at(t, q)) {
        uint32_t ck = kind_of(t, q, f);
        if (edge_before(t, q, pk, ck, f)) best = q;
        pk = ck;
    }
    return best;
}

bool is_jpkind(uint32_t k) { return k == CK_KATA || k == CK_HIRA || k == CK_KANJI; }

}  // namespace

int64_t text_wordedge(HTEXT t, int64_t phys, uint32_t flags) {
    if (!t || !t->buf || phys < 0) return 0;
    int64_t log = text_logpos(t, phys);
    int64_t len = text_len(t);
    if (log > len) log = len;
    int64_t r = -1;
    if ((flags & WE_SEGMENTS) && t->ltattr && !(flags & WE_SENTENCE)) r = segment_edge(t, log, flags);
    if (r < 0) r = kind_edge(t, log, flags);
    return text_physpos(t, r);
}

int text_wordnext(HTEXT t) {
    if (!t || !t->buf) return 0;
    t->cur = static_cast<uint64_t>(text_wordedge(t, static_cast<int64_t>(t->cur), 0));
    return 1;
}

int text_gotowordedge(HTEXT t) {
    if (!t || !t->buf) return 0;
    t->cur = static_cast<uint64_t>(text_wordedge(t, static_cast<int64_t>(t->cur), WE_BACK));
    return 1;
}

int64_t text_delword(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t a = text_getcur(t);
    int64_t b = text_logpos(t, text_wordedge(t, static_cast<int64_t>(t->cur), 0));
    return b > a ? text_delete(t, b - a) : 0;
}

namespace {

constexpr uint32_t SELMODE_WHOLE = 1740;  // the whole text is selected

// The first view's selection when it lies within the line of the cursor (GW_NONEMPTYSEL: and
// is not empty); the cursor's line is compared, so the text cursor is left where it is.
bool selection_on_line(HTEXT t, int64_t cur, uint32_t flags, int64_t* a, int64_t* b) {
    HVIEW v = t->view;
    if ((flags & GW_NOSEL) || !v) return false;
    const uint32_t mode = text_road_or(0u, text_roads.sel_mode, v);
    if (!mode || mode == SELMODE_WHOLE) return false;
    const int64_t s = text_road_or<int64_t>(0, text_roads.sel_start, v), e = text_road_or<int64_t>(0, text_roads.sel_end, v);
    if (s < line_start(t, cur) || e > text_eolpos(t, cur)) return false;
    if ((flags & GW_NONEMPTYSEL) && s == e) return false;
    *a = s;
    *b = e;
    return true;
}

}  // namespace

intptr_t text_getwordx(HTEXT t, uint32_t flags) {
    if (!t || !t->buf) return 0;
    int64_t cur = text_getcur(t), len = text_len(t);
    int64_t a = -1, b = -1;
    if (selection_on_line(t, cur, flags, &a, &b)) {
        if (a == b) return 0;
    } else if ((flags & GW_SEGMENTS) && t->ltattr) {
        LINEREC* r = nullptr;
        int64_t at = cur;
        WORDSEG* w = text_road_or<WORDSEG*>(nullptr, text_roads.segment_at, t, cur, &r);
        if (!w && line_start(t, cur) != cur && cur > 0) {
            at = cur - 1;
            w = text_road_or<WORDSEG*>(nullptr, text_roads.segment_at, t, at, &r);
        }
        if (!w) return 0;
        a = r->start + w->offset;
        b = a + w->len;
        if (w->wordlen && w->wordlen < w->len) {
            if (cur < a + w->wordlen)
                b = a + w->wordlen;
            else
                a += w->wordlen;
        }
    } else {
        int64_t at = cur;
        uint32_t k = cur < len ? text_chrclass(ptr_at(t, cur)) : CK_NONE;
        bool ok = (flags & GW_JAPANESE) && is_jpkind(k);
        if (!ok && k != CK_ALNUM && cur > 0 && line_start(t, cur) != cur) {
            at = text_logpos(t, text_chrstart(t, text_physpos(t, cur - 1)));
            k = text_chrclass(ptr_at(t, at));
        }
        if (!ok && !(k == CK_ALNUM || ((flags & GW_JAPANESE) && is_jpkind(k)))) return 0;
        int64_t p = text_physpos(t, at);
        a = text_logpos(t, text_wordedge(t, p, WE_BACK | WE_SELF));
        b = text_logpos(t, text_wordedge(t, p, WE_SELF));
    }
    if (flags & GW_TOSTART) {
        text_setcur(t, a);
        return 1;
    }
    if (flags & GW_TOEND) {
        text_setcur(t, b);
        return 1;
    }
    HTEXT w = text_new();
    if (!w) return 0;
    std::string bytes;
    for (int64_t q = a; q < b; q++) bytes += *ptr_at(t, q);
    if (!bytes.empty()) text_insert(w, bytes.data(), TI_BYTES | static_cast<uint32_t>(bytes.size()));
    return reinterpret_cast<intptr_t>(w);
}

intptr_t text_getword(HTEXT t) { return text_getwordx(t, 0); }
intptr_t text_gotowordstart(HTEXT t) { return text_getwordx(t, GW_TOSTART | GW_NOSEL); }
intptr_t text_gotowordend(HTEXT t) { return text_getwordx(t, GW_TOEND | GW_NOSEL); }
intptr_t text_getword257(HTEXT t) { return text_gotowordstart(t); }
intptr_t text_getword513(HTEXT t) { return text_gotowordend(t); }

int64_t text_wordat(HTEXT t, int64_t phys) {
    if (!t || !t->buf) return -1;
    uint64_t saved = t->cur;
    int64_t r = static_cast<int64_t>(saved);
    if (phys >= 0 && text_setcur(t, text_logpos(t, phys)) && text_getwordx(t, GW_TOSTART | GW_NOSEL) == 1)
        r = static_cast<int64_t>(t->cur);
    t->cur = saved;
    return r;
}

int64_t text_tagtrim(HTEXT t, int64_t pos, int64_t len) {
    if (!t) return 0;
    const char* p = t->style && len > 0 ? text_posptr(t, pos) : nullptr;
    if (!p) return len;
    // The run is cut before the tags (of more than one byte) that end it.
    int64_t trail = -1;
    for (int64_t i = 0; i < len;) {
        int64_t n = 0;
        if (text_road_or(0, text_roads.tag_at, t, p + i, &n, static_cast<int*>(nullptr)) && n > 1 && i + n <= len) {
            if (trail < 0) trail = i;
            i += n;
            continue;
        }
        trail = -1;
        i += std::max(1, text_chrlen(p + i));
    }
    return trail >= 0 ? trail : len;
}
