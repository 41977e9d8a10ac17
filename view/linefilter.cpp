#include "view/linefilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/mem.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "markup/cond.h"
#include "edit/filter.h"
#include "text/roads.h"
#include "text/linetab.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/geom.h"
#include "view/layout.h"

namespace {

constexpr uint32_t kKindNoRecordSteps = 33648600;
constexpr uint8_t kRoleOdd = 55;
constexpr int kPassLevel = 4;
// Bits of the stored flags that are the callers' and the filter's, never the line search's.
constexpr uint32_t kNotSearch = LF_SECTIONS | 0x20000000u | LF_PARENTS | VFF_WORDREC | VFF_LISTMARK | SRCH_SETCUR |
                                SRCH_BACKWARD | SRCH_WHOLETEXT | SRCH_PHYS | SRCH_ATSTART | SRCH_REGEXOBJ;

int b36(char c) {
    c = char(c | 0x20);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return -1;
}

// The bytes of a line (one buffer piece), bounded: the buffer is not NUL-terminated there.
std::string line_bytes(HTEXT t, int64_t ls, int64_t le) {
    const char* p = text_physptr(t, ls);
    if (!p || le <= ls) return std::string();
    return std::string(p, size_t(le - ls));
}

bool has_condition_text(HVIEW v) {
    return v->filtercond && text_len(v->filtercond) > 0 && !v->filterword && !v->markkind && !v->filtermatcher;
}

uint32_t search_flags(HVIEW v) {
    return (v->searchflags & ~kNotSearch) | (v->readmatch == 2 ? uint32_t(SRCH_NOWIDTH) : 0u);
}

SEARCHPAT* compile_text(HVIEW v, HTEXT src, uint32_t flags) {
    if (!src || text_len(src) <= 0) return nullptr;
    const char* s = text_cstr(src);
    return s ? text_patnew(v->text, s, flags, text_len(src)) : nullptr;
}

void compile(HVIEW v) {
    text_patfree(v->filtersp);
    text_patfree(v->filtersp2);
    v->filtersp = v->filtersp2 = nullptr;
    if (!has_condition_text(v)) return;
    v->filtersp = compile_text(v, v->filtercond, search_flags(v));
    v->filtersp2 = compile_text(v, v->filtermatch, v->readmatch == 2 ? uint32_t(SRCH_NOWIDTH) : 0u);
}

// The pattern searches stay inside buffer pieces, so the gap never moves under the layout.
int64_t find(HTEXT t, int64_t from, int64_t to, SEARCHPAT* sp) {
    if (!sp || to < from) return -1;
    return text_findparts(t, from, to, sp, uint32_t(SRCH_COMPILED) | uint32_t(LF_SEARCHBITS), nullptr);
}

// Logical start of the record's body: the line after the first empty line, which must end with
// its line break; -1 when there is none. Read line by line, without gathering the text.
int64_t body_start(HTEXT t) {
    int64_t n = text_len(t);
    for (int64_t q = 0; q < n;) {
        int64_t e = text_eolpos(t, q);
        int64_t next = text_nextlinelog(t, q);
        if (e < 0 || next < 0 || next <= q) return -1;
        if (e == q) {
            const char* lf = text_posptr(t, next - 1);
            return lf && *lf == '\n' ? next : -1;
        }
        q = next;
    }
    return -1;
}

bool starts_with(HTEXT t, int64_t ls, int64_t le, const char* name) {
    if (!name || !*name) return false;
    size_t n = strlen(name);
    const char* p = text_physptr(t, ls);
    return p && size_t(le - ls) >= n && strncasecmp(p, name, n) == 0;
}

// Logical start of the next heading line after the line at log, or the text's end.
int64_t next_heading(HTEXT t, int64_t log) {
    int64_t n = text_len(t);
    for (int64_t q = text_nextlinelog(t, log); q >= 0 && q < n;) {
        if (layout_heading_level(t, q) > 0) return q;
        int64_t next = text_nextlinelog(t, q);
        if (next <= q) break;
        q = next;
    }
    return n;
}

// A shown level-4 heading opens the pass-through: its whole section is shown untested.
bool section_shown(HVIEW v, HTEXT t, int64_t log) {
    int64_t ls = text_physpos(t, log);
    int64_t end = text_physpos(t, next_heading(t, log));
    return layout_line_match(v, t, ls, end) >= 0;
}

// The pass-through level at the line that starts at log: the nearest heading of level 1 to 4
// before it decides.
int pass_level_at(HVIEW v, HTEXT t, int64_t log) {
    for (int64_t q = text_prevlinelog(t, log); q >= 0;) {
        int level = layout_heading_level(t, q);
        if (level >= 1 && level <= kPassLevel) return level == kPassLevel && section_shown(v, t, q) ? kPassLevel : 0;
        if (q == 0) break;
        int64_t prev = text_prevlinelog(t, q);
        if (prev < 0 || prev >= q) break;
        q = prev;
    }
    return 0;
}

bool word_in_paragraph(HVIEW v, HTEXT t, int64_t ls) {
    const FILTERWORD* w = v->filterword;
    LINEREC* rec = text_road_or<LINEREC*>(nullptr, text_roads.para_analysis, t, text_linenumof(t, text_logpos(t, ls)));
    if (!rec) return false;
    LINEANA* a = text_linerec_attr(t, rec);
    if (!a || !a->segs || w->len == 0) return false;
    std::string word;
    for (int i = 0; i < w->len; i++) {
        const char* c = text_posptr(t, w->pos + i);
        if (!c) return false;
        word += *c;
    }
    for (int i = 0; i < a->nsegs; i++) {
        const WORDSEG& s = a->segs[i];
        if (s.len != w->len) continue;
        bool same = true;
        for (int k = 0; k < s.len && same; k++) {
            const char* c = text_posptr(t, rec->start + s.offset + k);
            same = c && *c == word[size_t(k)];
        }
        if (same) return true;
    }
    return false;
}

bool field_filtered(HVIEW v, HTEXT t, int64_t ls, int64_t le) {
    const char* base = text_physptr(t, ls);
    if (!base) return true;
    int64_t start = ls;
    for (int j = 0; j < 32; j++) {
        const void* tab = memchr(base + (start - ls), '\t', size_t(le - start));
        int64_t fe = tab ? ls + (static_cast<const char*>(tab) - base) : le;
        if ((v->fieldmask >> j) & 1u) {
            if (layout_line_match(v, t, start, fe) >= 0) return false;
        }
        if (!tab) break;
        start = fe + 1;
    }
    return true;
}

// Pattern filters 1 to 7 for the line [ls, le); the first that applies decides.
bool pattern_filtered(HVIEW v, HTEXT t, int64_t ls, int64_t le, int* out) {
    const uint32_t f = v->searchflags;
    const int64_t log = text_logpos(t, ls);
    const int level = (f & (LF_SECTIONS | LF_PARENTS)) ? layout_heading_level(t, log) : 0;
    if (v->passlevel) {
        if (level < 1 || level > kPassLevel) {
            *out |= LFR_GIVEBACK;
            return false;
        }
        v->passlevel = 0;
    }
    if ((f & LF_SECTIONS) && level > 0) {
        int64_t end = text_physpos(t, next_heading(t, log));
        bool filtered = layout_line_match(v, t, ls, end) < 0;
        if (!filtered && level == kPassLevel) {
            v->passlevel = kPassLevel;
            *out |= LFR_GIVEBACK;
        }
        return filtered;
    }
    if (f & LF_PARENTS) return level > 0 && !outline_has_children(t, ls, 0);
    if (v->filtermatcher) return !search_match_para(v->filtermatcher, t, ls, le);
    if (v->filterword) return !word_in_paragraph(v, t, ls);
    if (v->fieldmask) {
        if (v->markkind) return layout_line_match(v, t, ls, le) < 0;
        return field_filtered(v, t, ls, le);
    }
    if (!v->markkind && !v->filtersp && !v->filtersp2 && !v->filterpat && !has_condition_text(v)) return false;
    return layout_line_match(v, t, ls, le) < 0;
}

// A record-field view filters its lines in one of its two modes: the header field, or (the
// field-search bit) the body field; without either it shows the whole record.
bool record_filter(HVIEW v) { return v->recfield && (v->recheadmode || v->fieldsearch); }

bool record_filtered(HVIEW v, HTEXT t, int64_t ls, int64_t le) {
    char name[REC_NAMEBUF] = {};
    const int64_t log = text_logpos(t, ls), body = v->filterbody;
    const bool before_body = body < 0 || log < body;
    if (v->fieldsearch) {
        if (before_body) return true;
        return !starts_with(t, ls, le, rec_fieldname(name, v->recfield, REC_IDKEY));
    }
    if (before_body) return !starts_with(t, ls, le, rec_fieldname(name, v->recfield, REC_MAILNAME));
    if (log > body) v->hiderest = 1;
    return true;
}

bool tagword_set(HTEXT t, int64_t ls, int64_t le) {
    std::string line = line_bytes(t, ls, le);
    const char* val = str_tagfield(line.c_str(), LF_TAGWORD, STRF_WORDS);
    if (!val) return false;
    const char* p = val;
    if (*p == '-') p++;
    bool nonzero = false;
    for (; *p >= '0' && *p <= '9'; p++) nonzero = nonzero || *p != '0';
    return nonzero;
}

bool odd_number(HTEXT t, int64_t ls, int64_t le) {
    const char* p = text_physptr(t, ls);
    int last = -1;
    for (int64_t i = 0; p && ls + i < le; i++) {
        int d = b36(p[i]);
        if (d < 0) break;
        last = d;
    }
    // 36 is even: the number's parity is its last digit's.
    return last >= 0 && (last & 1);
}

}  // namespace

void layout_filter_begin(HVIEW v, int64_t phys) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    compile(v);
    v->hiderest = 0;
    v->filterbody = record_filter(v) ? body_start(t) : -1;
    v->passlevel = 0;
    if ((v->searchflags & LF_SECTIONS) && phys > 0 && layout_has_line_filter(v)) {
        int64_t log = text_bol(t, text_logpos(t, phys));
        if (log > 0) v->passlevel = uint32_t(pass_level_at(v, t, log));
    }
}

int layout_has_line_filter(HVIEW v) {
    if (!v) return 0;
    return record_filter(v) || v->filtercond || v->filterpat || v->markkind || v->filtermacro || v->role == kRoleOdd ||
                   v->hidetagopt || layout_linepat_on(v)
               ? 1
               : 0;
}

int layout_line_filter(HVIEW v, int64_t linestart) {
    if (!v || !v->text || !v->text->buf || linestart < 0) return 0;
    HTEXT t = v->text;
    if (v->hiderest) return LFR_FILTERED | LFR_HIDEREST;
    const int64_t ls = linestart, le = std::max(ls, text_lineend(t, ls));
    const bool steps = uint32_t(v->kind) != kKindNoRecordSteps;
    int out = 0;
    bool filtered = false;
    if (steps && record_filter(v)) {
        filtered = record_filtered(v, t, ls, le);
        if (v->hiderest) out |= LFR_HIDEREST;
    } else if (steps && (v->filtercond || v->filterpat || v->markkind || v->filtermacro || v->role == kRoleOdd)) {
        if (v->role == kRoleOdd) filtered = odd_number(t, ls, le);
        if (!filtered && v->filtermacro)
            filtered = view_call_filter(uint64_t(uintptr_t(v->filtermacro)), v, ls, intptr_t(v->filterdata)) != 0;
        const bool pattern = v->filtercond || v->filterpat || v->markkind;
        if (!filtered && pattern) filtered = pattern_filtered(v, t, ls, le, &out);
        // A narrowing pattern beside a filter condition: the line must also hold it.
        if (!filtered && v->filterpat && v->filtercond) filtered = find(t, ls, le, v->filterpat) < 0;
    }
    if (v->hidetagopt && !filtered) filtered = tagword_set(t, ls, le);
    return (filtered ? LFR_FILTERED : 0) | out;
}

int layout_line_hidden(HVIEW v, int64_t linestart) { return layout_line_filter(v, linestart) & LFR_FILTERED; }

uint32_t layout_mark_bit(uint32_t kind) {
    switch (kind) {
    case LISTMARK_NEW: return 4;
    case LISTMARK_ATTACHED: return 1024;
    case LISTMARK_SENT: return 16;
    case LISTMARK_TASK: return 8;
    case LISTMARK_MARKED: return 512;
    default: return 0;
    }
}

int64_t layout_line_match(HVIEW v, HTEXT t, int64_t from, int64_t to) {
    if (!v || !t || !t->buf || from < 0 || to < from) return -1;
    if (v->markkind) {
        // The third blank-separated word of the line's second field: the mark bits in base 36.
        int64_t ls = text_linestart(t, from), le = text_lineend(t, ls);
        std::string line = line_bytes(t, ls, le);
        size_t tab = line.find('\t');
        if (tab == std::string::npos) return -1;
        size_t f = tab + 1, fe = line.find('\t', f);
        if (fe == std::string::npos) fe = line.size();
        for (int word = 0; word < 2; word++) {
            while (f < fe && line[f] != ' ') f++;
            while (f < fe && line[f] == ' ') f++;
        }
        uint64_t bits = 0;
        for (; f < fe; f++) {
            int d = b36(line[f]);
            if (d < 0) break;
            bits = bits * 36 + uint64_t(d);
            if (bits >> 40) break;
        }
        if (!bits) return -1;
        return bits & layout_mark_bit(v->markkind) ? from : -1;
    }
    SEARCHPAT* first = nullptr;
    if (has_condition_text(v)) {
        if (!v->filtersp) compile(v);
        first = v->filtersp;
    } else {
        first = v->filterpat;
    }
    int64_t a = find(t, from, to, first);
    int64_t b = has_condition_text(v) ? find(t, from, to, v->filtersp2) : -1;
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

int layout_recfield_rows(HVIEW v) { return v && record_filter(v) && uint32_t(v->kind) != kKindNoRecordSteps ? 1 : 0; }

int64_t layout_recfield_label(HVIEW v, int64_t linestart) {
    if (!v || !v->text || !v->recfield || linestart < 0) return 0;
    HTEXT t = v->text;
    int64_t le = text_lineend(t, linestart);
    std::string line = line_bytes(t, linestart, le);
    int n = rec_fieldnamelen(line.c_str());
    if (n <= 0) return 0;
    const char* after = rec_skipsep(line.c_str() + n);
    return after ? int64_t(after - line.c_str()) : n;
}

int layout_linepat_on(HVIEW v) { return v && v->linepatmode && v->linepat ? 1 : 0; }

void layout_linepat_row(HVIEW v, int64_t linestart, int64_t whole, int filtered, DISPLINE* rec) {
    if (!v || !v->text || !rec) return;
    HTEXT t = v->text;
    rec->len = uint64_t(std::max<int64_t>(whole, 0));
    const int64_t end = text_lineend(t, linestart);
    bool hidden = filtered || text_findparts(t, linestart, end, v->linepat, 0x208000u | SRCH_PHYS, nullptr) < 0;
    if (hidden) {
        rec->flags = DLF_HIDDEN;
        rec->height = 0;
    } else {
        rec->flags = DLF_HEAD;
        int32_t pitch = v->linepitch ? v->linepitch : v->lineheight;
        rec->height = uint16_t(std::clamp(pitch, 0, 0xFFFF));
    }
    const char* last = whole > 0 ? text_physptr(t, linestart + whole - 1) : nullptr;
    if (last && *last == '\n') rec->flags |= DLF_EOL;
}

int layout_set_line_pattern(HVIEW v, const char* pattern, uint32_t flags) {
    if (!v) return 0;
    text_patfree(v->linepat);
    mem_free(v->linepatsrc);
    v->linepat = nullptr;
    v->linepatsrc = nullptr;
    v->linepatmode = 0;
    if (!pattern || !*pattern || !v->text) return 1;
    size_t n = strlen(pattern);
    v->linepatsrc = static_cast<char*>(mem_new(n + 1));
    if (v->linepatsrc) memcpy(v->linepatsrc, pattern, n + 1);
    v->linepat = text_patnew(v->text, pattern, flags & ~kNotSearch, int64_t(n));
    v->linepatmode = v->linepat ? 1 : 0;
    return v->linepat ? 1 : 0;
}

void layout_filter_free(HVIEW v) {
    if (!v) return;
    text_patfree(v->filtersp);
    text_patfree(v->filtersp2);
    v->filtersp = v->filtersp2 = nullptr;
    layout_set_line_pattern(v, nullptr, 0);
}
