// The expansion of a replacement text for one match: escapes, the running number and the
// references to the match, its groups and the rest of its line.
#include <cstring>
#include <string>

#include "markup/re.h"
#include "search/replace.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"

namespace {

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The logical range [a, b) of the text, clipped to its length, appended to out.
void append_range(std::string& out, HTEXT t, int64_t a, int64_t b) {
    if (!t) return;
    int64_t n = text_len(t);
    if (a < 0) a = 0;
    if (b > n) b = n;
    if (a >= b) return;
    int64_t pc[4];
    int k = text_splitrange(t, a, b, pc);
    if (k >= 1) out.append(t->buf + pc[0], size_t(pc[1] - pc[0]));
    if (k == 2) out.append(t->buf + pc[2], size_t(pc[3] - pc[2]));
}

struct Match {
    HTEXT src;
    REGEX* re;
    const SEARCHGROUPS* groups;
    int64_t pos;  // logical
    int64_t len;
};

// Group n (1-based; 0 the whole match, -1 the last group) of the match into out.
void append_group(std::string& out, const Match& m, int n) {
    if (n == 0) {
        append_range(out, m.src, m.pos, m.pos + m.len);
        return;
    }
    if (m.groups) {
        // A macro's record comes from outside: a group beyond it, or outside the source, adds nothing.
        const SEARCHGROUPS& g = *m.groups;
        if (g.count <= 0 || !g.start || !g.len) return;
        int i = n < 0 ? g.count - 1 : n - 1;
        if (i >= g.count) return;
        int64_t s = g.start[i], l = g.len[i];
        if (s < 0 || l <= 0 || s >= text_len(m.src)) return;
        append_range(out, m.src, s, l > text_len(m.src) - s ? text_len(m.src) : s + l);
        return;
    }
    if (!m.re) return;
    int64_t glen = 0;
    const char* p = re_get_tag(m.re, n < 0 ? RE_LASTTAG : n - 1, &glen, 1);
    if (p && glen > 0) out.append(p, size_t(glen));
}

// The match's line around it: before (which 0) or after (1) the match.
void append_line_part(std::string& out, const Match& m, int which) {
    HTEXT t = m.src;
    int64_t phys = text_physpos(t, m.pos);
    if (which == 0) {
        int64_t ls = text_linestart(t, phys);
        if (ls < 0) return;
        append_range(out, t, text_logpos(t, ls), m.pos);
        return;
    }
    int64_t le = text_lineend(t, phys);
    if (le < 0) return;
    int64_t lend = text_logpos(t, le);
    if (m.pos + m.len < lend) append_range(out, t, m.pos + m.len, lend);
}

}  // namespace

int64_t search_expand_replace(HTEXT target, HTEXT source, const void* match, const char* replacement,
                              int64_t pos, int64_t len, int mode) {
    if (!target || !replacement) return 0;
    const bool refs = source && source != target;
    Match m{source, nullptr, nullptr, 0, len < 0 ? 0 : len};
    if (mode == EXPAND_REGEX)
        m.re = static_cast<REGEX*>(const_cast<void*>(match));
    else if (mode == EXPAND_PATTERN)
        m.re = text_patregex(static_cast<const SEARCHPAT*>(match));
    else if (mode == EXPAND_GROUPS)
        m.groups = static_cast<const SEARCHGROUPS*>(match);
    if (refs) {
        m.pos = text_logpos(source, pos);
        if (m.pos < 0) m.pos = 0;
        if (m.pos + m.len > text_len(source)) m.len = text_len(source) - m.pos > 0 ? text_len(source) - m.pos : 0;
    }
    const std::string nl = target->lfmode == 0 ? "\r\n" : "\n";
    std::string out;
    const char* p = replacement;
    for (;;) {
        const char* bs = strchr(p, '\\');
        if (!bs) {
            out.append(p);
            break;
        }
        out.append(p, size_t(bs - p));
        p = bs + 1;
        char c = *p;
        if (!c) break;
        p++;
        switch (c) {
        case '\\': out += '\\'; continue;
        case 'n': out += nl; continue;
        case 't': out += '\t'; continue;
        case 'x':
            if (*p == 'x') {
                p++;
                while (hexval(p[0]) >= 0 && hexval(p[1]) >= 0) {
                    out += char(hexval(p[0]) * 16 + hexval(p[1]));
                    p += 2;
                }
                if (hexval(*p) >= 0) p++;  // an odd last digit is dropped
            } else if (hexval(p[0]) >= 0 && hexval(p[1]) >= 0) {
                out += char(hexval(p[0]) * 16 + hexval(p[1]));
                p += 2;
            }
            continue;
        case 'i': {
            REGEX* re = m.re;
            if (!re) continue;
            const char* spec = *p == '{' ? p : nullptr;
            char num[64];
            int k = re_number_print(re, re_number_next(re, spec), num, sizeof num);
            if (k > 0) out.append(num, size_t(k) < sizeof num ? size_t(k) : sizeof num - 1);
            if (spec) {
                const char* e = strchr(p, '}');
                p = e ? e + 1 : p + strlen(p);
            }
            continue;
        }
        default: break;
        }
        if (refs) {
            if (c == '&' || c == '0') {
                append_group(out, m, 0);
                continue;
            }
            if (c >= '1' && c <= '9') {
                append_group(out, m, c - '0');
                continue;
            }
            if (c == '+') {
                append_group(out, m, -1);
                continue;
            }
            if (c == '\'') {
                append_line_part(out, m, 1);
                continue;
            }
            if (c == '`') {
                append_line_part(out, m, 0);
                continue;
            }
        }
        out += c;
    }
    if (out.empty()) return 0;
    return text_addbytes(target, out.data(), int64_t(out.size()));
}
