// The advanced search: a list of patterns arranged by nesting level, compiled into a matcher
// text of fixed records {level + 1, pattern}, and the walk that decides whether a paragraph
// matches. Siblings are alternatives; a record's deeper followers must match as well.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/mem.h"
#include "text/rec.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "markup/cond.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"

namespace {

struct MATCHREC {
    int32_t level;  // the pattern's nesting level + 1
    int32_t pad;
    SEARCHPAT* pat;  // owned
};
static_assert(sizeof(MATCHREC) == 16, "a matcher record is 16 bytes");

// The block the matcher's data slot points to.
struct MATCHDATA {
    char* summary;  // owned
};

constexpr size_t kSummaryShort = 30;
// Nesting deeper than this is not followed: the walk recurses once per level.
constexpr int kMaxDepth = 256;
// Bits of a single search call, never of a stored pattern (see search_cond_flags' callers).
constexpr uint32_t kCallBits = SRCH_COMPILED | SRCH_BACKWARD | SRCH_ATSTART | SRCH_WHOLETEXT | SRCH_SETCUR |
                               SRCH_REGEXOBJ | SRCH_COUNTED | SRCH_PHYS;

// The records in place: the matcher's bytes are made contiguous when it is compiled (and again
// should anything have moved its gap).
const MATCHREC* records(HTEXT m, int64_t* n) {
    *n = 0;
    if (!m || !m->buf || m->recsize != sizeof(MATCHREC)) return nullptr;
    const int64_t len = text_len(m);
    if (m->gapstart != uint64_t(len)) text_movegap(m, -1);
    *n = len / int64_t(sizeof(MATCHREC));
    return reinterpret_cast<const MATCHREC*>(m->buf);
}

// The logical end of the header of the record text t: the start of its body, or its length
// when no empty line ends the header. Read line by line, so the gap stays where it is.
int64_t header_end(HTEXT t) {
    const int64_t len = text_len(t);
    for (int64_t pos = 0; pos < len;) {
        int64_t ph = text_physpos(t, pos);
        const char* p = text_physptr(t, ph);
        if (p && (*p == '\n' || (*p == '\r' && pos + 1 < len && p[1] == '\n'))) return pos + (*p == '\r' ? 2 : 1);
        int64_t next = text_nextlinelog(t, pos);
        if (next <= pos) break;
        pos = next;
    }
    return len;
}

// Whether the group of records starting at i (level L = its level) matches in [from, to).
bool match_group(const MATCHREC* r, int64_t n, int64_t i, HTEXT t, int64_t from, int64_t to, int64_t hdrend,
                 int depth) {
    if (depth > kMaxDepth) return false;
    const int32_t level = r[i].level;
    for (int64_t k = i; k < n && r[k].level >= level; k++) {
        if (r[k].level != level || !r[k].pat) continue;
        SEARCHPAT* sp = r[k].pat;
        if (sp->flags & SRCH_HEADER) text_pathdrend(sp, hdrend);
        if (text_find(t, from, to, sp, SRCH_PHYS | SRCH_ATSTART | SRCH_COMPILED, nullptr) < 0) continue;
        if (k + 1 >= n || r[k + 1].level <= r[k].level) return true;
        if (match_group(r, n, k + 1, t, from, to, hdrend, depth + 1)) return true;
    }
    return false;
}

bool any_header_pattern(const MATCHREC* r, int64_t n) {
    for (int64_t k = 0; k < n; k++)
        if (r[k].pat && (r[k].pat->flags & SRCH_HEADER)) return true;
    return false;
}

intptr_t matcher_proc(HTEXT m, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    switch (msg) {
    case TM_DESTROY: {
        int64_t n = 0;
        if (const MATCHREC* r = records(m, &n))
            for (int64_t k = 0; k < n; k++) text_patfree(r[k].pat);
        text_clear(m);
        if (auto* d = static_cast<MATCHDATA*>(m->procdata)) {
            free(d->summary);
            free(d);
        }
        m->procdata = nullptr;
        return 0;
    }
    case TM_QUERY:
        if (uint32_t(wparam) == MATCHER_QUERY) {
            HTEXT t = reinterpret_cast<HTEXT>(lparam);
            if (!t || !text_islive(t)) return 0;
            // One paragraph from 0 to the length: gathered, so the physical range is that.
            text_movegap(t, -1);
            return search_match_para(m, t, text_physpos(t, 0), text_physpos(t, text_len(t)));
        }
        return 0;
    case TM_GETSTR:
        if (uint32_t(wparam) == MATCHER_SUMMARY) {
            auto* d = static_cast<MATCHDATA*>(m->procdata);
            return reinterpret_cast<intptr_t>(d && d->summary ? d->summary : "");
        }
        return 0;
    default: return 0;
    }
}

}  // namespace

HTEXT search_pattern_list(HTEXT cond) {
    HTEXT list = text_new();
    if (!list) return nullptr;
    list->kind = 2;
    text_addbytes(list, "\r\n", 2);  // the empty header
    int64_t n = 0;
    const char* form = cond ? rec_getraw(cond, SCF_FINDH, &n) : nullptr;
    if (form && n > 0) {
        if (form[0] == '[') {
            if (HTEXT lines = search_split_lines(form, n)) {
                text_addtext(list, lines);
                text_free(lines);
            }
        } else {
            // A list of one line is stored without brackets.
            text_addbytes(list, form, n);
        }
    }
    text_setcur(list, 0);
    return list;
}

HTEXT search_new_matcher(HTEXT cond) {
    HTEXT list = search_pattern_list(cond);
    HTEXT m = search_compile_patterns(list);
    text_free(list);
    return m;
}

HTEXT search_compile_patterns(HTEXT list) {
    if (!list) return nullptr;
    int64_t body = rec_bodypos(list);
    if (body < 0) return nullptr;
    HTEXT m = text_new();
    if (!m) return nullptr;
    text_setrecsize(m, sizeof(MATCHREC));
    auto* data = static_cast<MATCHDATA*>(calloc(1, sizeof(MATCHDATA)));
    if (!data) {
        text_free(m);
        return nullptr;
    }
    m->procdata = data;
    tobj_setproc(m, matcher_proc);

    std::string summary;
    bool cut = false;
    const int64_t len = text_len(list);
    for (int64_t pos = body; pos < len;) {
        int64_t next = text_nextlinelog(list, pos);
        if (next <= pos) next = len;
        text_setcur(list, pos);
        HTEXT rec = rec_fromattrstr(list, REC_BODY);
        pos = next;
        if (!rec) continue;  // an empty line holds no pattern
        uint32_t flags = search_cond_normalise(rec);
        MATCHREC r{};
        r.level = int32_t(std::clamp<int64_t>(int64_t(rec_getint(rec, SCF_LEVEL)) + 1, -(1 << 30), 1 << 30));
        char* find = rec_getdup(rec, SCF_FIND);
        if (find && *find && !cut) {
            if (summary.size() > kSummaryShort) {
                summary += ",...";
                cut = true;
            } else {
                if (!summary.empty()) summary += ',';
                summary += find;
            }
        }
        flags = (flags & ~kCallBits) | SRCH_FIELDTEXT;
        if (rec_getint(rec, SCF_MSGHDR)) flags |= SRCH_HEADER;
        // Never compiled against a context: the matcher outlives any text it is run on.
        r.pat = find ? text_patnew(nullptr, find, flags) : nullptr;
        free(find);
        text_free(rec);
        text_gotoend(m);
        if (text_insbytes(m, &r, sizeof r) != int64_t(sizeof r)) text_patfree(r.pat);
    }
    data->summary = strdup(summary.c_str());
    text_movegap(m, -1);
    return m;
}

int search_match_para(HTEXT matcher, HTEXT t, int64_t from, int64_t to, const int64_t* hdrend) {
    if (!matcher || !t || !t->buf || from < 0 || from > to) return 0;
    int64_t n = 0;
    const MATCHREC* r = records(matcher, &n);
    if (!r || n == 0) return 0;
    int64_t he = 0;
    if (any_header_pattern(r, n)) he = hdrend ? *hdrend : header_end(t);
    return match_group(r, n, 0, t, from, to, he, 0) ? 1 : 0;
}

int64_t search_match_next(HTEXT matcher, HTEXT t, uint32_t flags, int64_t limit) {
    if (!matcher || !t || !t->buf) return 0;
    const int64_t len = text_len(t);
    auto para_end = [&](int64_t s) {
        int64_t e = text_nextlinelog(t, s);
        return e <= s ? len : e;
    };
    // The header end once for the walk, not once a paragraph.
    int64_t n = 0;
    const MATCHREC* r = records(matcher, &n);
    const int64_t he = r && any_header_pattern(r, n) ? header_end(t) : 0;
    auto test = [&](int64_t s, int64_t e) {
        return search_match_para(matcher, t, text_physpos(t, s), text_physpos(t, e), &he) != 0;
    };
    int64_t s = text_bol(t, text_getcur(t));
    if (s < 0) return 0;
    if (flags & SRCH_BACKWARD) {
        if (!(flags & SRCH_ATSTART)) {
            if (s == 0) return 0;
            s = text_bol(t, s - 1);
        }
        for (; s >= 0; s = s > 0 ? text_bol(t, s - 1) : -1) {
            int64_t e = para_end(s);
            if (test(s, e)) {
                text_setcur(t, s);
                return e - s;
            }
        }
        return 0;
    }
    const int64_t end = (flags & SRCH_COUNTED) ? std::min(std::max<int64_t>(limit, 0), len) : len;
    if (!(flags & SRCH_ATSTART)) s = s < len ? para_end(s) : len;
    for (; s < end; s = para_end(s)) {
        int64_t e = para_end(s);
        if (test(s, e)) {
            text_setcur(t, s);
            return e - s;
        }
    }
    return 0;
}
