#include "frame/indexview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/clip.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "host/focus.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "text/roads.h"
#include "markup/styleview.h"
#include "markup/cond.h"
#include "markup/heading.h"
#include "settings/cfgres.h"
#include "view/smartroads.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/outline.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewapply.h"

namespace {

constexpr uint32_t kPageProp = 20903441;
constexpr int kLevelGroup = 2, kLevelTerm = 3, kLevelOcc = 4;
constexpr uint16_t kFlagAfterMark = 0x10;  // a segment that takes the following character
constexpr uint16_t kFlagSeg2Mark = 0x20;

struct IXSTATE {
    int options = 0;        // creation options: bit 0 terms only, bit 1 readings
    int32_t modcount = -1;  // of the document at the last collection
    std::string pending;    // a term to select after the refresh
    int replacing = 0;
    bool separate = false;  // every occurrence on a line of its own, below its term line
};
std::map<HVIEW, IXSTATE>& states() {
    static std::map<HVIEW, IXSTATE> m;
    return m;
}

int64_t rows(HVIEW v) { return v && v->displines ? view_line_total(v) : 0; }
DISPLINE* row(HVIEW v, int64_t n) { return v && v->displines ? view_line(v, n, 0) : nullptr; }

const char* own_text(const DISPLINE* e) { return e && e->cellw ? reinterpret_cast<const char*>(e->cellw) : nullptr; }

unsigned char fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

DISPLINE entry(HVIEW v, HTEXT doc, int level, const std::string& own, int64_t pos, int64_t len) {
    DISPLINE e{};
    e.flags = DLF_HEAD | DLF_EOL;
    e.level = uint32_t(level);
    e.pos = uint64_t(std::max<int64_t>(pos, 0));
    e.len = uint64_t(std::max<int64_t>(len, 0));
    e.height = uint16_t(std::clamp(v->lineheight, 0, 0xFFFF));
    e.extra = reinterpret_cast<uint64_t>(doc);
    e.kindbits = (OLT_OWNTEXT << DLK_SPECIAL_SHIFT) & DLK_SPECIAL;
    e.cellw = static_cast<int32_t*>(mem_dup(own.c_str(), own.size() + 1));
    return e;
}

// The term part of a term line's own text (a reading follows a blank with creation option 2).
std::string term_of(HVIEW v, const DISPLINE* e) {
    (void)v;
    std::string s = own_text(e) ? own_text(e) : "";
    if (e->len && e->len < s.size()) s.resize(size_t(e->len));
    return s;
}

std::string u8(const char* s) { return cfg_u8(s); }

int64_t para_count(HTEXT t) { return t ? text_linenum(t, text_len(t)) : 0; }

// The segment's term length: the second length byte when the first is 0, plus the following
// character when the segment takes it.
int seg_len(const WORDSEG& w, const char* para, int64_t plen) {
    int n = w.len ? w.len : w.wordlen;
    if ((w.flags & kFlagAfterMark) && w.offset + n < plen) n += std::max(1, code_charlen(para + w.offset + n));
    return n;
}

struct PARA {
    int64_t start = 0;
    std::string bytes;
    const WORDSEG* segs = nullptr;
    int nsegs = 0;
    const WORDSEG* segs2 = nullptr;
    int nsegs2 = 0;
    const char* pool = nullptr;
};

bool para_of(HTEXT doc, int64_t n, PARA* p) {
    LINEREC* r = text_road_or<LINEREC*>(nullptr, text_roads.para_analysis, doc, n);
    if (!r) return false;
    p->start = r->start;
    const int64_t end = text_nextlinelog(doc, r->start);
    p->bytes = text_range_string(doc, r->start, end);
    if (LINEANA* a = text_linerec_attr(doc, r)) {
        p->segs = a->segs;
        p->nsegs = a->nsegs;
        p->segs2 = a->marks;
        p->nsegs2 = a->nmarks;
        p->pool = a->pool;
    }
    return true;
}

}  // namespace

int index_term_cmp(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        const int x = fold(uint8_t(a[i])), y = fold(uint8_t(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int index_view_is(HVIEW v) { return v && (v->createstyle & 0xFF) == 50 ? 1 : 0; }

std::string index_entry_text(HVIEW v, const DISPLINE* e) {
    if (!e) return {};
    if (outline_entry_type(e) == OLT_OWNTEXT && own_text(e)) return own_text(e);
    HTEXT doc = outline_entry_doc(e);
    if (!doc && v) doc = v->text;
    return doc ? text_range_string(doc, int64_t(e->pos), int64_t(e->pos + e->len)) : std::string();
}

// ---- Group characters ----

namespace {
const uint16_t kKanjiRows[44] = {0x889F, 0x88C8, 0x8945, 0x8960, 0x8997, 0x89BA, 0x8AE9, 0x8BE3, 0x8C57, 0x8CC1, 0x8DB1,
                                 0x8E64, 0x9079, 0x90A2, 0x9157, 0x91BC, 0x926C, 0x92C3, 0x92E0, 0x9366, 0x93DE, 0x93F1,
                                 0x9447, 0x9449, 0x9454, 0x9462, 0x94D9, 0x9573, 0x95B8, 0x95DB, 0x9680, 0x96A1, 0x96B1,
                                 0x96BB, 0x96CC, 0x96E7, 0x96F9, 0x975C, 0x9785, 0x9798, 0x97DA, 0x97DF, 0x9843, 0x9860};
constexpr uint16_t kLevel2 = 0x989F, kKanjiGroup = 0x8ABF;

std::string code_str(uint16_t c) {
    std::string s;
    if (c > 0xFF) s.push_back(char(c >> 8));
    s.push_back(char(c & 0xFF));
    return s;
}

// Hiragana (0x829F-0x82F1) and katakana (0x8340-0x8396) without voicing marks.
uint16_t unvoiced(uint16_t c) {
    if (c >= 0x829F && c <= 0x82F1) {
        // か..ぢ and つ..ど: voiced forms follow their plain forms.
        if ((c >= 0x82A9 && c <= 0x82C0 && (c - 0x82A9) % 2 == 1) || (c >= 0x82C3 && c <= 0x82C9 && (c - 0x82C3) % 2 == 1))
            return uint16_t(c - 1);
        if (c >= 0x82CD && c <= 0x82DB) return uint16_t(0x82CD + (c - 0x82CD) / 3 * 3);
        return c;
    }
    if (c >= 0x8340 && c <= 0x8396) {
        if (c == 0x8394) return 0x8345;  // ヴ: ウ
        if ((c >= 0x834A && c <= 0x8361 && (c - 0x834A) % 2 == 1) || (c >= 0x8364 && c <= 0x836A && (c - 0x8364) % 2 == 1))
            return uint16_t(c - 1);
        if (c >= 0x836E && c <= 0x837C) return uint16_t(0x836E + (c - 0x836E) / 3 * 3);
        return c;
    }
    return c;
}

uint16_t code_at(const char* p, int64_t len) {
    if (len <= 0) return 0;
    const int cl = code_charlen(p);
    if (cl == 2 && len >= 2) return uint16_t(uint8_t(p[0]) << 8 | uint8_t(p[1]));
    return uint8_t(p[0]);
}
}  // namespace

std::string index_group_char(const char* term, int64_t len, const char* reading) {
    if (!term || len <= 0) return {};
    const uint16_t c = code_at(term, len);
    if (c < 0x80) {
        if (c >= '0' && c <= '9') return "0";
        if (c >= 'a' && c <= 'z') return std::string(1, char(c - 32));
        return std::string(1, char(c));
    }
    if ((c >= 0x829F && c <= 0x82F1) || (c >= 0x8340 && c <= 0x8396)) return code_str(unvoiced(c));
    if (c >= 0x889F && c <= 0xEAA4) {
        (void)reading;
        if (c < kKanjiRows[0] || c >= kLevel2) return code_str(kKanjiGroup);
        int k = 0;
        while (k + 1 < 44 && kKanjiRows[k + 1] <= c) k++;
        return std::string(1, char(0xB1 + k));
    }
    return code_str(c);
}

std::string index_page_list(const int64_t* pages, int n) {
    std::string out;
    int64_t last = -1;
    for (int i = 0; i < n; i++) {
        if (pages[i] == last) continue;
        if (!out.empty()) out += ",";
        out += std::to_string(pages[i]);
        last = pages[i];
    }
    return out;
}

// ---- Terms ----

namespace {

// Adds one term; 1 when it was new.
int add_term(HVIEW v, HTEXT doc, const std::string& term, const std::string& reading, uint32_t flags, int64_t pos) {
    if (term.empty()) return 0;
    // The document's run: the whole table for a single document.
    int64_t a = 1, b = rows(v) + 1;
    if (v->olmulti) {
        while (a < b && outline_entry_doc(row(v, a)) != doc) a++;
        int64_t e = a;
        while (e < b && outline_entry_doc(row(v, e)) == doc) e++;
        b = e;
    }
    // Terms only: group and occurrence lines sit between them.
    std::vector<int64_t> terms;
    for (int64_t k = a; k < b; k++)
        if (const DISPLINE* e = row(v, k); e && e->level == kLevelTerm) terms.push_back(k);
    size_t lo = 0, hi = terms.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = index_term_cmp(term_of(v, row(v, terms[mid])), term);
        if (c == 0) return 0;
        if (c < 0) lo = mid + 1;
        else hi = mid;
    }
    int64_t at = lo < terms.size() ? terms[lo] : b;
    const bool with_reading = (states()[v].options & 2) != 0;
    std::string own = term;
    if (with_reading && !reading.empty()) own += " " + reading;
    DISPLINE e = entry(v, doc, kLevelTerm, own, pos, int64_t(term.size()));
    e.flags |= flags & IXF_SECONDARY;
    // The hidden bit from the neighbour above.
    if (const DISPLINE* prev = at > a ? row(v, at - 1) : nullptr) {
        if (prev->level == kLevelTerm) e.flags |= prev->flags & DLF_HIDDEN;
        else if (prev->level < kLevelTerm && (prev->flags & (DLF_FOLDED | DLF_HIDDEN))) e.flags |= DLF_HIDDEN;
    }
    if (!outline_row_insert(v, at, e)) {
        mem_free(e.cellw);
        return 0;
    }
    if (!(e.flags & (DLF_HIDDEN | DLF_INFOLD))) v->olcount++;
    if (!v->ollowlevel || e.level < v->ollowlevel) v->ollowlevel = uint8_t(e.level);
    return 1;
}

}  // namespace

int index_add_terms(HVIEW v, HTEXT doc, int64_t para_line) {
    PARA p;
    if (!v || !doc || !para_of(doc, para_line, &p)) return 0;
    const int64_t plen = int64_t(p.bytes.size());
    int added = 0;
    for (int i = 0; i < p.nsegs && p.segs; i++) {
        const WORDSEG& w = p.segs[i];
        if (!w.len && !w.wordlen) break;
        const int n = seg_len(w, p.bytes.data(), plen);
        if (w.offset + n > plen) continue;
        if (n > 2 || (w.kind & 7) == 2) {
            const std::string reading = w.reading && p.pool ? std::string(p.pool + w.reading) : std::string();
            added += add_term(v, doc, p.bytes.substr(w.offset, size_t(n)), reading, 0, p.start + w.offset);
        }
        // A quoted phrase that starts with the segment is a secondary term.
        const char* b = p.bytes.data();
        if (const int64_t q = text_road_or(0, smart_roads.quote_span, b, b + plen, &w); q > 0 && w.offset + q <= plen)
            added += add_term(v, doc, p.bytes.substr(w.offset, size_t(q)), {}, IXF_SECONDARY, p.start + w.offset);
    }
    for (int i = 0; i < p.nsegs2 && p.segs2; i++) {
        const WORDSEG& w = p.segs2[i];
        if ((w.kind & 7) == 5 || !w.len || w.offset + w.len > plen) continue;
        added += add_term(v, doc, p.bytes.substr(w.offset, w.len), {}, IXF_SECONDARY, p.start + w.offset);
    }
    return added;
}

std::string index_find_occurrences(HVIEW v, const DISPLINE* term, int all) {
    std::vector<INDEXOCC> out;
    HTEXT doc = term ? outline_entry_doc(term) : nullptr;
    if (!v || !term || !doc) return {};
    const std::string t = term_of(v, term);
    if (t.empty()) return {};
    const bool sections = (uint32_t(style_view_int(v, INDEX_OPTIONS)) & IXO_SECTIONS) != 0;
    bool mark_next = false;
    const int64_t first = std::max<int64_t>(1, text_linenum(doc, text_viewstart(doc)));
    const int64_t last = para_count(doc);
    auto have = [&](int64_t off) {
        for (INDEXOCC& o : out)
            if (o.offset == off) return &o;
        return static_cast<INDEXOCC*>(nullptr);
    };
    auto add = [&](int64_t off, uint32_t flags, int64_t para) {
        INDEXOCC o{};
        o.offset = off;
        o.len = int64_t(t.size());
        o.flags = flags | (term->flags & IXF_SECONDARY);
        o.para = uint32_t(para);
        if (mark_next) {
            o.flags |= IXF_SECTION;
            mark_next = false;
        }
        out.push_back(o);
    };
    for (int64_t n = first; n <= last && (all || int(out.size()) < INDEX_MAX_OCC); n++) {
        PARA p;
        if (!para_of(doc, n, &p)) {
            // Without analysis the paragraph is searched as bytes.
            LINEREC* r = text_linerec(doc, n, 1);
            if (!r) break;
            p.start = r->start;
            p.bytes = text_range_string(doc, r->start, text_nextlinelog(doc, r->start));
        }
        if (sections && !out.empty() && outline_heading_level(doc, text_physpos(doc, p.start), nullptr) > 0) mark_next = true;
        const int64_t plen = int64_t(p.bytes.size());
        for (int i = 0; i < p.nsegs && p.segs; i++) {
            const WORDSEG& w = p.segs[i];
            if (!w.len && !w.wordlen) break;
            if (w.offset + int64_t(t.size()) > plen) continue;
            const int len = seg_len(w, p.bytes.data(), plen);
            if (size_t(len) == t.size() && p.bytes.compare(w.offset, t.size(), t) == 0) add(p.start + w.offset, 0, n);
        }
        for (int i = 0; i < p.nsegs2 && p.segs2; i++) {
            const WORDSEG& w = p.segs2[i];
            if (size_t(w.len) != t.size() || w.offset + int64_t(t.size()) > plen ||
                p.bytes.compare(w.offset, t.size(), t) != 0)
                continue;
            const uint32_t f = (w.flags & kFlagSeg2Mark) ? uint32_t(IXF_SEG2) : 0u;
            if (INDEXOCC* o = have(p.start + w.offset)) o->flags |= f;
            else add(p.start + w.offset, f, n);
        }
        if ((term->flags & IXF_SECONDARY) || !p.segs) {
            for (size_t at = 0; (at = p.bytes.find(t, at)) != std::string::npos;) {
                if (!have(p.start + int64_t(at))) add(p.start + int64_t(at), 0, n);
                at += std::max<size_t>(1, t.size());
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const INDEXOCC& a, const INDEXOCC& b) { return a.offset < b.offset; });
    if (!all && out.size() > size_t(INDEX_MAX_OCC)) out.resize(INDEX_MAX_OCC);
    return std::string(reinterpret_cast<const char*>(out.data()), out.size() * sizeof(INDEXOCC));
}

// ---- The view ----

namespace {

std::vector<INDEXOCC> occurrences(HVIEW v, const DISPLINE* term, int all) {
    const std::string r = index_find_occurrences(v, term, all);
    std::vector<INDEXOCC> out(r.size() / sizeof(INDEXOCC));
    if (!out.empty()) std::memcpy(out.data(), r.data(), out.size() * sizeof(INDEXOCC));
    return out;
}

// Collects the terms of every paragraph of the document afresh when it changed.
int collect(HVIEW v, HTEXT doc) {
    IXSTATE& s = states()[v];
    if (!doc || s.modcount == doc->modcount) return 0;
    s.modcount = doc->modcount;
    int added = 0;
    for (int64_t n = 1, last = para_count(doc); n <= last; n++) added += index_add_terms(v, doc, n);
    return added;
}

}  // namespace

namespace {

bool row_shown(const DISPLINE* e) { return e && !(e->flags & (DLF_HIDDEN | DLF_INFOLD)); }

// Row edits that keep the top line and the caret on the rows they showed.
struct RowEdit {
    HVIEW v;
    bool changed = false;
    void insert(int64_t at, const DISPLINE& e) {
        if (!outline_row_insert(v, at, e)) {
            mem_free(e.cellw);
            return;
        }
        if (row_shown(&e)) v->olcount++;
        if (at <= v->toprow && v->toprow > 0) v->toprow++;
        if (at <= v->caretline && v->caretline > 0) v->caretline++, v->caretdisp = v->caretline;
        changed = true;
    }
    void remove(int64_t first, int64_t last) {
        if (first > last) return;
        outline_rows_remove(v, first, last);
        const int64_t n = last - first + 1;
        auto follow = [&](int32_t& r) {
            if (r > last) r = int32_t(r - n);
            else if (r >= first) r = int32_t(std::max<int64_t>(1, first - 1));
        };
        follow(v->toprow);
        follow(v->caretline);
        v->caretdisp = v->caretline;
        changed = true;
    }
};

// The group character of a term line (its reading follows a blank with creation option 2).
std::string group_of(HVIEW v, const DISPLINE* e) {
    const std::string term = term_of(v, e);
    const char* own = own_text(e);
    const std::string reading = own && std::strlen(own) > term.size() + 1 ? own + term.size() + 1 : "";
    return index_group_char(term.data(), int64_t(term.size()), reading.empty() ? nullptr : reading.c_str());
}

// Group lines where the groups change, none where they are off; occurrence lines outside
// [keep_a, *page_end] go.
void tidy(RowEdit& ed, bool groups, int64_t keep_a, int64_t* page_end) {
    HVIEW v = ed.v;
    std::string last;
    HTEXT lastdoc = nullptr;
    for (int64_t k = 1; k <= rows(v);) {
        const DISPLINE* e = row(v, k);
        if (!e) break;
        if (e->level == kLevelOcc && (k < keep_a || k > *page_end)) {
            ed.remove(k, k);
            if (k < keep_a) keep_a--, (*page_end)--;
            continue;
        }
        if (e->level == kLevelGroup) {
            const DISPLINE* next = row(v, k + 1);
            const bool wanted = groups && next && next->level == kLevelTerm && group_of(v, next) != last &&
                                own_text(e) && group_of(v, next) == own_text(e);
            if (!wanted) {
                ed.remove(k, k);
                if (k < keep_a) keep_a--, (*page_end)--;
                else if (k <= *page_end) (*page_end)--;
                continue;
            }
            last = own_text(e);
            lastdoc = outline_entry_doc(next);
            k++;
            continue;
        }
        if (e->level == kLevelTerm && groups) {
            HTEXT doc = outline_entry_doc(e);
            if (doc != lastdoc) last.clear(), lastdoc = doc;
            const std::string g = group_of(v, e);
            if (g != last) {
                DISPLINE gl = entry(v, doc, kLevelGroup, g, int64_t(e->pos), 0);
                gl.flags |= e->flags & DLF_HIDDEN;
                ed.insert(k, gl);
                if (k < keep_a) keep_a++, (*page_end)++;
                else if (k <= *page_end) (*page_end)++;
                last = g;
                k += 2;
                continue;
            }
        }
        k++;
    }
}

}  // namespace

void index_expand_visible(HVIEW v) {
    if (!v || !v->displines) return;
    const uint32_t opts = uint32_t(style_view_int(v, INDEX_OPTIONS));
    const bool all = (opts & IXO_ALL) != 0, groups = (opts & IXO_GROUPS) != 0;
    RowEdit ed{v};
    const bool terms_only = (states()[v].options & 1) != 0;
    const bool separate = states()[v].separate;
    const int64_t page = std::max<int64_t>(1, view_page_lines(v));
    int64_t top = std::max<int32_t>(1, v->toprow);
    if (terms_only || v->caretline < top || v->caretline > top + page) {
        // Nothing expands; terms whose occurrences are gone still leave the list, the others
        // start at their first one.
        for (int64_t k = 1; k <= rows(v);) {
            DISPLINE* e = row(v, k);
            if (!e || e->level != kLevelTerm) {
                k++;
                continue;
            }
            const std::vector<INDEXOCC> occ = occurrences(v, e, all);
            if (occ.empty()) {
                int64_t last = k;
                while (last + 1 <= rows(v) && row(v, last + 1) && row(v, last + 1)->level == kLevelOcc) last++;
                ed.remove(k, last);
                continue;
            }
            if (e->pos != uint64_t(occ[0].offset)) ed.changed = true;
            e->pos = uint64_t(occ[0].offset);
            k++;
        }
        if (ed.changed) view_redraw(v);
        return;
    }
    while (top > 1 && row(v, top) && row(v, top)->level == kLevelOcc) top--;
    int64_t end = top + page;
    while (end < rows(v) && row(v, end + 1) && row(v, end + 1)->level == kLevelOcc) end++;
    tidy(ed, groups, top, &end);
    top = std::max<int32_t>(1, v->toprow);
    while (top > 1 && row(v, top) && row(v, top)->level == kLevelOcc) top--;
    const int64_t doccaret = v->text ? text_getcur(v->text) : 0;
    for (int64_t k = top; k <= std::min(end, rows(v));) {
        DISPLINE* e = row(v, k);
        if (!e || e->level != kLevelTerm || !row_shown(e)) {
            k++;
            continue;
        }
        int64_t last = k;
        while (last + 1 <= rows(v) && row(v, last + 1) && row(v, last + 1)->level == kLevelOcc) last++;
        const std::vector<INDEXOCC> occ = occurrences(v, e, all);
        if (occ.empty()) {
            end -= last - k + 1;
            ed.remove(k, last);
            continue;
        }
        const bool caret_here = v->caretline >= k && v->caretline <= last;
        // Occurrences shown: without separate lines the term line stands for the first.
        const int64_t first_occ = separate ? k + 1 : k;
        const int64_t shown_now = last - first_occ + 1;
        const bool had_lines = shown_now > (separate ? 0 : 1);
        bool follow = caret_here;
        const uint32_t keep = IXF_SECTION | IXF_SEG2 | IXF_SECONDARY;
        if (size_t(shown_now) == occ.size()) {
            if (separate) row(v, k)->pos = uint64_t(occ[0].offset);
            for (int64_t i = 0; i < shown_now; i++) {
                DISPLINE* r = row(v, first_occ + i);
                if (r->pos != uint64_t(occ[size_t(i)].offset)) ed.changed = true;
                r->pos = uint64_t(occ[size_t(i)].offset);
                r->flags = (r->flags & ~keep) | (occ[size_t(i)].flags & keep);
            }
        } else {
            const bool fold = (e->flags & DLF_FOLDED) || !had_lines;
            if (separate && fold) follow = false;
            const std::string term = term_of(v, e);
            HTEXT doc = outline_entry_doc(e);
            ed.remove(k + 1, last);
            e = row(v, k);
            e->pos = uint64_t(occ[0].offset);
            e->flags = (e->flags & ~keep) | (occ[0].flags & keep);
            const size_t from = separate ? 0 : 1;
            if (fold && occ.size() > from) e->flags |= DLF_FOLDED;
            for (size_t i = from; i < occ.size(); i++) {
                DISPLINE o = entry(v, doc, kLevelOcc, term, occ[i].offset, int64_t(term.size()));
                o.flags |= occ[i].flags & keep;
                if (fold) o.flags |= DLF_HIDDEN;
                ed.insert(k + 1 + int64_t(i - from), o);
            }
            const int64_t lines = int64_t(occ.size() - from) + 1;
            end += lines - (last - k + 1);
            last = k + lines - 1;
            ed.changed = true;
        }
        // The list caret follows the document's caret among the term's occurrences it shows.
        // Beside its own lines a focused side pane's caret stays where the user put it.
        if (separate && (v->focusmark || !had_lines || (row(v, k)->flags & DLF_FOLDED))) follow = false;
        if (follow && !(row(v, k)->flags & DLF_FOLDED)) {
            int64_t to = k;
            for (int64_t i = k + 1; i <= last; i++)
                if (int64_t(row(v, i)->pos) < doccaret) to = i;
            if (to != v->caretline) {
                v->caretline = v->caretdisp = int32_t(to);
                ed.changed = true;
            }
        }
        k = last + 1;
    }
    if (ed.changed) view_redraw(v);
}

void index_refresh(HVIEW v) {
    if (!v || !index_view_is(v)) return;
    IXSTATE& s = states()[v];
    if (s.replacing) return;
    HTEXT doc = v->text;
    const int added = collect(v, doc);
    if (added || !s.pending.empty()) {
        const std::string term = s.pending;
        index_select_term(v, doc, term.empty() ? nullptr : term.c_str());
    }
    states()[v].pending.clear();
    index_expand_visible(v);
    if (v->hwnd) SetTimer(v->hwnd, INDEX_TIMER, GetFocus() == v->hwnd ? INDEX_TIMER_FOCUS_MS : INDEX_TIMER_MS);
}

void index_view_init(HVIEW v, int options) {
    if (!v) return;
    v->kind = int32_t(INDEX_KIND);
    states()[v].options = options;
    if (v->hwnd && !v->notimers) SetTimer(v->hwnd, INDEX_TIMER, INDEX_TIMER_MS);
}

void index_view_forget(HVIEW v) { states().erase(v); }

int index_select_term(HVIEW v, HTEXT doc, const char* term) {
    if (!v || !v->displines) return 0;
    for (int64_t k = 1; k <= rows(v); k++) {
        const DISPLINE* e = row(v, k);
        if (!e || (doc && outline_entry_doc(e) && outline_entry_doc(e) != doc)) continue;
        if (term && (e->level == kLevelTerm ? term_of(v, e) : index_entry_text(v, e)) != term) continue;
        v->caretline = int32_t(k);
        v->caretdisp = int32_t(k);
        view_redraw(v);
        return 1;
    }
    return 0;
}

int index_show_occurrence(HVIEW v, HVIEW docview) {
    const DISPLINE* e = v ? row(v, v->caretline) : nullptr;
    if (!e || !docview || !docview->text) return 0;
    text_setcur(docview->text, int64_t(e->pos));
    caret_sync(docview);
    sel_begin(docview, 0);
    caret_show(docview);
    return 1;
}

int index_replace(HVIEW v, HVIEW docview, HTEXT cond) {
    DISPLINE* e = v ? row(v, v->caretline) : nullptr;
    if (!e || !docview || !docview->text || !cond || !vcmd_can_edit_view(docview)) return 0;
    HTEXT doc = docview->text;
    const std::string find = rec_getstring(cond, SCF_FIND), repl = rec_getstring(cond, SCF_REPLACE);
    const std::string term = term_of(v, e);
    if (term != find || find.empty()) {
        statmsg_printf(u8("検索語が一致しません: %s").c_str(), find.c_str());
        return 0;
    }
    int64_t k = v->caretline;
    while (k > 1 && row(v, k) && row(v, k)->level > kLevelTerm) k--;
    if (!row(v, k)) return 0;
    const std::vector<INDEXOCC> occ = occurrences(v, row(v, k), 1);
    IXSTATE& s = states()[v];
    s.replacing++;
    int n = 0;
    bool mismatch = false;
    int64_t shift = 0;
    vcmd_begin(docview);
    for (const INDEXOCC& o : occ) {
        const int64_t at = o.offset + shift;
        if (text_range_string(doc, at, at + int64_t(find.size())) != find) {
            statmsg_printf(u8("検索語が一致しません: %s").c_str(), find.c_str());
            mismatch = true;
            break;
        }
        text_setcur(doc, at);
        text_delete(doc, int64_t(find.size()));
        text_insert(doc, repl.data(), TI_BYTES | uint32_t(repl.size()));
        shift += int64_t(repl.size()) - int64_t(find.size());
        n++;
    }
    vcmd_end(docview, 0);
    states()[v].replacing--;
    if (n) {
        states()[v].pending.clear();
        sel_begin(docview, 0);
        index_refresh(v);
        index_select_term(v, doc, repl.c_str());
        index_show_occurrence(v, docview);
        if (!mismatch) statmsg_printf(u8("%d個置換しました").c_str(), n);
    }
    return n;
}

HTEXT outline_index_build(HVIEW v, HVIEW docview) {
    if (!v) return nullptr;
    HTEXT out = text_new();
    if (!out) return nullptr;
    collect(v, v->text);
    HTEXT doc = docview ? docview->text : v->text;
    const int64_t saved = doc ? text_getcur(doc) : 0;
    const int64_t total = rows(v);
    int shown = -1;
    std::string s;
    for (int64_t k = 1; k <= total; k++) {
        const DISPLINE* e = row(v, k);
        if (!e || e->level != kLevelTerm) continue;
        const int pct = int(k * 100 / std::max<int64_t>(total, 1));
        if (pct != shown) {
            statmsg_printf("%d%%", pct);
            shown = pct;
        }
        const std::vector<INDEXOCC> occ = occurrences(v, e, 1);
        std::vector<int64_t> pages;
        for (const INDEXOCC& o : occ) {
            int64_t page = 0;
            if (docview && docview->text) {
                text_setcur(docview->text, o.offset);
                caret_sync(docview);
                page = view_get_info(docview, kPageProp);
            }
            if (page <= 0 && doc) page = text_linenum(doc, o.offset);
            pages.push_back(page);
        }
        s += term_of(v, e) + "\t" + index_page_list(pages.data(), int(pages.size())) + "\n";
    }
    if (doc) {
        text_setcur(doc, saved);
        if (docview) caret_sync(docview);
    }
    text_addtext(out, s.c_str());
    text_rewind(out);
    return out;
}

int index_copy(HVIEW v, HVIEW docview) {
    HTEXT t = outline_index_build(v, docview);
    if (!t) return 0;
    const int ok = clip_copy(t, 0, text_len(t), SELMODE_CHAR, 0) ? 1 : 0;
    text_free(t);
    if (ok) statmsg_printf("%s", u8("クリップボードに索引をコピーしました").c_str());
    return ok;
}

void index_view_set_separate(HVIEW v, int on) {
    if (v) states()[v].separate = on != 0;
}
