#include "ime/proof.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "edit/zenkaku.h"
#include "host/focus.h"
#include "markup/re.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"

namespace {

// Packed identifiers of the option words.
constexpr uint32_t kOptRegex = 653, kOptClause = 672773, kOptLength = 579823, kOptExact = 1581182258u,
                   kOptNoBound = 872813884, kOptNarrow = 34302578, kOptWiden = 34326050;

constexpr const char kProgress[] = "%d\x8D\x73\x82\xF0\x8F\x88\x97\x9D\x92\x86";       // %d行を処理中
constexpr const char kStopped[] = "\x92\x86\x8E\x7E\x82\xB5\x82\xDC\x82\xB5\x82\xBD";    // 中止しました
constexpr const char kParaLen[] = "%d\t%d\t\t%d\t\t<\x92\x69\x97\x8E\x95\xB6\x8E\x9A\x90\x94 %d>\n";  // <段落文字数 %d>

bool word_code(uint32_t c) {
    return c < 0x80 && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '$' ||
                        c == '_');
}

uint32_t lower_ascii(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
bool letter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A full-width digit or Latin letter as ASCII unless exact.
uint32_t fold(uint32_t c, bool exact) {
    if (exact || (c >> 8) != 0x82) return c;
    const uint32_t t = c & 0xFF;
    if (t >= 0x4F && t <= 0x58) return '0' + (t - 0x4F);
    if (t >= 0x60 && t <= 0x79) return 'A' + (t - 0x60);
    if (t >= 0x81 && t <= 0x9A) return 'a' + (t - 0x81);
    return c;
}

int clen(const char* p) {
    int n = text_chrlen(p);
    return n > 0 ? n : 1;
}

bool line_end_at(const char* p) { return *p == '\n' || (p[0] == '\r' && p[1] == '\n'); }

// Whether the class at p (after "[") accepts c; *end gets the position after the class.
bool class_accepts(const char* p, uint32_t c, const char** end) {
    bool neg = false;
    if (*p == '^') {
        neg = true;
        p++;
    }
    bool hit = false;
    while (*p && *p != ']' && !line_end_at(p)) {
        if (*p == '\\' && p[1]) {
            p++;
            const uint32_t e = text_chrcode(p);
            switch (e) {
            case 'd': hit |= c >= '0' && c <= '9'; break;
            case 'w': hit |= word_code(c); break;
            case 0x824F: hit |= c >= 0x824F && c <= 0x8258; break;   // ０
            case 0x82A0: hit |= c >= 0x829F && c <= 0x82F1; break;   // あ
            case 0x8341: hit |= c >= 0x8340 && c <= 0x8396; break;   // ア
            case 0x8ABF: {                                            // 漢
                char b[4] = {char(c >> 8), char(c & 0xFF), 0, 0};
                hit |= c >= 0x889F && c <= 0xFFFF && text_chrclass(b) == CK_KANJI;
                break;
            }
            default: hit |= c == e; break;
            }
        } else {
            hit |= text_chrcode(p) == c;
        }
        p += clen(p);
    }
    if (*p == ']') p++;
    *end = p;
    return hit != neg;
}

bool pattern_ends(const char* p) { return !*p || *p == '|' || *p == '<'; }

// One element at *pp against c; *pp moves past it.
bool element_accepts(const char** pp, uint32_t c, int opt) {
    const char* p = *pp;
    if (*p == '[') {
        bool r = class_accepts(p + 1, c, pp);
        return r;
    }
    const uint32_t pc = proof_getc(p, opt & PM_EXACT);
    *pp = p + clen(p);
    return pc == c || ((opt & PM_NOCASE) && letter(pc) && letter(c) && lower_ascii(pc) == lower_ascii(c));
}

// The record array of a rule text.
PROOFRULE* rules_of(HTEXT rules, int* n) {
    *n = rules ? int(text_len(rules) / int64_t(sizeof(PROOFRULE))) : 0;
    return *n ? reinterpret_cast<PROOFRULE*>(const_cast<char*>(text_cstr(rules))) : nullptr;
}

int match_options(const PROOFRULE& r) {
    return ((r.kind & PROOF_EXACT) ? PM_EXACT : 0) | ((r.kind & PROOF_NOBOUND) ? PM_NOBOUND : 0);
}

// A with its group references replaced by the last match's groups.
HTEXT expand(const PROOFRULE& r) {
    HTEXT e = text_new();
    if (!e) return nullptr;
    std::string s;
    for (int i = 0; i < r.alen; i++) {
        const char c = r.a[i];
        if ((c == '\\' || c == '$') && i + 1 < r.alen && r.a[i + 1] >= '1' && r.a[i + 1] <= '9') {
            int64_t len = 0;
            const char* g = re_get_tag(r.re, r.a[i + 1] - '1', &len, 1);
            if (g && len > 0) s.append(g, size_t(len));
            i++;
            continue;
        }
        s += c;
    }
    text_addbytes(e, s.data(), int64_t(s.size()));
    return e;
}

// The finding for a sentence, a clause or a paragraph: position, length, line and the message.
void add_message(HTEXT out, int64_t at, int64_t len, int64_t line, const char* msg, int msglen) {
    text_printf(out, "%d\t%d\t\t%d\t\t%ns\n", int(at), int(len), int(line), msg, msglen);
}

bool is_separator(uint32_t c, bool clause) {
    return c == 0x8142 || c == 0x8144 || (clause && (c == 0x8141 || c == 0x8143));
}

}  // namespace

uint32_t proof_getc(const char* p, int exact) { return p ? fold(text_chrcode(p), exact != 0) : 0; }

int proof_match(const char* subject, uint32_t ch, const char* pattern, int options) {
    if (!pattern) return 0;
    const bool exact = options & PM_EXACT;
    const char* p = pattern;
    if (!subject) {
        if (!ch || pattern_ends(p)) return 0;
        return element_accepts(&p, fold(ch, exact), options) ? 1 : 0;
    }
    const bool bounds = !(options & PM_NOBOUND);
    if (pattern_ends(p)) return 0;
    if (bounds && *p != '[' && word_code(proof_getc(p, exact)) && word_code(fold(ch, exact))) return 0;
    const char* s = subject;
    uint32_t last = 0;
    while (!pattern_ends(p)) {
        if (!*s || *s == '\r' || *s == '\n') return 0;  // a match stays on its line
        last = *p == '[' ? 0 : proof_getc(p, exact);
        if (!element_accepts(&p, proof_getc(s, exact), options)) return 0;
        s += clen(s);
    }
    if (bounds && word_code(last) && *s && word_code(proof_getc(s, exact))) return 0;
    return int(s - subject);
}

HTEXT proof_load_rules(HTEXT text) {
    HTEXT rules = text_new();
    if (!rules || !text) return rules;
    text_setrecsize(rules, sizeof(PROOFRULE));
    char* s = const_cast<char*>(text_cstr(text));
    const int64_t n = text_len(text);
    for (int64_t at = 0; at < n;) {
        int64_t e = at;
        while (e < n && s[e] != '\r' && s[e] != '\n') e++;
        const int64_t next = e < n ? (s[e] == '\r' && e + 1 < n && s[e + 1] == '\n' ? e + 2 : e + 1) : n;
        char* l = s + at;
        const int64_t len = e - at;
        at = next;
        if (!len || (len >= 2 && l[0] == '/' && l[1] == '/') || l[0] == '#' || (len >= 2 && l[0] == '.' && l[1] == '#'))
            continue;
        l[len] = 0;  // the line end (or the text's own terminator)
        PROOFRULE r{};
        // Fields by TAB, the third by ",".
        char* f[3] = {l, nullptr, nullptr};
        for (int k = 1; k < 3; k++) {
            char* t = f[k - 1] ? strchr(f[k - 1], '\t') : nullptr;
            if (t) {
                *t = 0;
                f[k] = t + 1;
            }
        }
        static char empty[1] = {0};
        r.a = f[0];
        r.b = f[1] ? f[1] : empty;
        char* cond = f[2];
        char* parts[3] = {empty, empty, empty};
        for (int k = 0; cond && k < 3; k++) {
            parts[k] = cond;
            char* c = k < 2 ? strchr(cond, ',') : nullptr;
            if (c) {
                *c = 0;
                cond = c + 1;
            } else {
                cond = nullptr;
            }
        }
        // The third field may hold a TAB of its own: the options end there.
        if (char* t = strchr(parts[2], '\t')) *t = 0;
        r.before = parts[0];
        r.after = parts[1];
        for (const char* o = parts[2]; *o;) {
            if (!letter(uint8_t(*o))) {
                o++;
                continue;
            }
            const char* w = o;
            while (*o && (letter(uint8_t(*o)) || (*o >= '0' && *o <= '9') || *o == '_')) o++;
            std::string word(w, size_t(o - w));
            if (strcasecmp(word.c_str(), "SENTENCE") == 0) {
                r.kind |= PROOF_SENTENCE;
                continue;
            }
            switch (id_pack(word.c_str())) {
            case kOptRegex: r.kind |= PROOF_REGEX; break;
            case kOptClause: r.kind |= PROOF_CLAUSE; break;
            case kOptLength: r.limit = atoi(r.b) * 2; break;
            case kOptExact: r.kind |= PROOF_EXACT; break;
            case kOptNoBound: r.kind |= PROOF_NOBOUND; break;
            case kOptNarrow: r.conv = PROOF_NARROW; break;
            case kOptWiden: r.conv = PROOF_WIDEN; break;
            default: break;
            }
        }
        r.alen = int32_t(strlen(r.a));
        r.blen = int32_t(strlen(r.b));
        r.beforelen = int32_t(strlen(r.before));
        r.afterlen = int32_t(strlen(r.after));
        if (r.kind & PROOF_REGEX) {
            // One that does not compile finds nothing.
            r.re = r.blen ? re_new(r.b, RE_NOCASE, 0, 0) : nullptr;
            for (int i = 0; i + 1 < r.alen; i++)
                if ((r.a[i] == '\\' || r.a[i] == '$') && r.a[i + 1] >= '0' && r.a[i + 1] <= '9') r.kind |= PROOF_TAGS;
        }
        text_addbytes(rules, &r, sizeof r);
    }
    return rules;
}

void proof_free_rules(HTEXT rules) {
    int n = 0;
    PROOFRULE* r = rules_of(rules, &n);
    for (int i = 0; i < n; i++) {
        re_free(r[i].re);
        text_free(r[i].expansion);
    }
    text_free(rules);
}

HTEXT proof_run(HTEXT t, const void* list) {
    if (!t || !text_islive(t) || !list) return nullptr;
    HTEXT copy = text_dup(list);
    HTEXT rules = proof_load_rules(copy);
    HTEXT out = text_new();
    if (!copy || !rules || !out) {
        proof_free_rules(rules);
        text_free(copy);
        text_free(out);
        return nullptr;
    }
    int nr = 0;
    PROOFRULE* rs = rules_of(rules, &nr);
    const int64_t saved = text_getcur(t);
    HVIEW v = t->view;
    const char* base = text_cstr(t);
    const int64_t total = text_len(t);
    int64_t from = 0, to = total;
    if (v && v->selmode) {
        // A selection of whole lines checks the whole text, any other only itself.
        const int64_t a = std::clamp<int64_t>(sel_start(v), 0, total), b = std::clamp<int64_t>(sel_end(v), a, total);
        const bool whole = text_isbolpos(t, a) && (b == total || text_isbolpos(t, b));
        if (a < b && !whole) from = a, to = b;
    }
    bool cancelled = false;
    uint32_t prev = 0;
    int64_t line = text_linenum(t, from);
    int64_t lineend = from;  // the current line's end, line end excluded
    for (int64_t p = from; p < to;) {
        if (p == from || base[p - 1] == '\n') {
            if (p != from) line++;
            int64_t e = p;
            while (e < total && base[e] != '\n') e++;
            const int64_t paraend = e < total ? e + 1 : total;
            lineend = e > p && base[e - 1] == '\r' && e < total ? e - 1 : e;
            const int64_t plen = paraend - p;
            statmsg_printf(kProgress, int(line));
            if (GetAsyncKeyState(0x1B) < 0) {
                statmsg_printf(kStopped);
                cancelled = true;
                break;
            }
            for (int i = 0; i < nr; i++) {
                const PROOFRULE& r = rs[i];
                if (r.kind & (PROOF_SENTENCE | PROOF_CLAUSE)) {
                    if (!r.re) continue;
                    const bool clause = r.kind & PROOF_CLAUSE;
                    for (int64_t a = p; a < paraend;) {
                        int64_t b = a;
                        while (b < paraend) {
                            const uint32_t c = text_chrcode(base + b);
                            b += clen(base + b);
                            if (is_separator(c, clause)) break;
                        }
                        b = std::min(b, paraend);
                        int64_t mlen = 0;
                        if (re_search(r.re, base + a, b - a, 0, &mlen)) add_message(out, a, b - a, line, r.a, r.alen);
                        a = b;
                    }
                } else if (r.limit > 0 && plen >= r.limit) {
                    text_printf(out, kParaLen, int(p), int(plen), int(line), int(plen / 2));
                }
            }
        }
        int best = 0;
        const PROOFRULE* bestrule = nullptr;
        const char* sugg = nullptr;
        int sugglen = 0;
        for (int i = 0; i < nr; i++) {
            PROOFRULE& r = rs[i];
            if ((r.kind & (PROOF_SENTENCE | PROOF_CLAUSE)) || r.limit > 0) continue;  // a length limit is no form
            text_free(r.expansion);
            r.expansion = nullptr;
            const int opt = match_options(r);
            if (r.beforelen && !proof_match(nullptr, prev, r.before, opt)) continue;
            auto consider = [&](int len) {
                if (len <= best) return;
                if (r.afterlen && !proof_match(nullptr, p + len < total ? text_chrcode(base + p + len) : 0, r.after, opt))
                    return;
                best = len;
                bestrule = &r;
                if (r.expansion) {
                    sugg = text_cstr(r.expansion);
                    sugglen = int(text_len(r.expansion));
                } else if (r.alen) {
                    sugg = r.a;
                    sugglen = r.alen;
                } else {
                    sugg = r.b;
                    sugglen = r.blen;
                }
            };
            if (r.kind & PROOF_REGEX) {
                if (!r.re || p >= lineend) continue;
                uint32_t f = RE_ANCHORED;
                if (p > 0 && base[p - 1] != '\n') f |= RE_NOTBOL;
                if (word_code(prev)) f |= RE_WORDBEFORE;
                int64_t mlen = 0;
                const char* m = re_search(r.re, base + p, lineend - p, f, &mlen);
                if (m != base + p || mlen <= 0) continue;
                if (r.kind & PROOF_TAGS) r.expansion = expand(r);
                consider(int(mlen));
            } else if (r.blen) {
                consider(proof_match(base + p, prev, r.a, opt));
                for (const char* q = r.b;;) {
                    consider(proof_match(base + p, prev, q, opt));
                    q = strchr(q, '|');
                    if (!q) break;
                    q++;
                }
            } else {
                consider(proof_match(base + p, prev, r.a, opt | PM_NOCASE));
            }
        }
        if (!bestrule || (sugglen == best && memcmp(base + p, sugg, size_t(best)) == 0)) {
            prev = text_chrcode(base + p);
            p += clen(base + p);
            continue;
        }
        text_printf(out, "%d\t%d\t\t%d\t", int(p), best, int(line));
        text_addbytes(out, base + p, best);
        text_addbytes(out, "\t", 1);
        if (bestrule->conv == PROOF_NARROW || bestrule->conv == PROOF_WIDEN) {
            HTEXT found = text_new();
            text_addbytes(found, base + p, best);
            HTEXT c = bestrule->conv == PROOF_NARROW ? text_to_hankaku(found) : text_to_zenkaku(found);
            if (c) text_addtext(out, c);
            text_free(c);
            text_free(found);
        } else {
            text_addbytes(out, sugg, sugglen);
        }
        text_printf(out, "\n");
        p += best;
        prev = 0;
    }
    proof_free_rules(rules);
    text_free(copy);
    text_rewind(out);
    text_setcur(t, saved);
    if (v) caret_sync(v);
    if (cancelled) {
        text_free(out);
        return nullptr;
    }
    return out;
}
