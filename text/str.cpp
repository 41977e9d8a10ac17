// String, search and number helpers over the internal code.
#include "text/str.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include "base/chr.h"
#include "text/services.h"
#include "text/winfile.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textstr.h"

namespace {

// A form of a text-or-string argument: n bytes at p, or, with n == NT, a string that
// ends at its NUL. Bytes past n read as NUL, so every scan stops at the form's end.
constexpr size_t NT = SIZE_MAX;
struct Span {
    const char* p;
    size_t n;
};

inline unsigned at(Span s, size_t i) { return i < s.n ? static_cast<unsigned char>(s.p[i]) : 0u; }

Span line_span(const void* x) {
    if (!x) return {nullptr, 0};
    if (!text_ishandle(x)) return {static_cast<const char*>(x), NT};
    int64_t l = 0;
    const char* p = text_line(x, &l);
    return p ? Span{p, static_cast<size_t>(l)} : Span{nullptr, 0};
}

// Line form with its length counted.
Span line_len(const void* x) {
    Span s = line_span(x);
    if (s.n == NT) s.n = strlen(s.p);
    return s;
}

Span field_span(const void* x) {
    int64_t l = 0;
    const char* p = text_fieldptr(x, &l);
    return p ? Span{p, static_cast<size_t>(l)} : Span{nullptr, 0};
}

// A pointer and a count: a text stands for its current line's start, the count
// clamped to the bytes that lie contiguous there.
Span range_span(const void* x, size_t n) {
    if (!x) return {nullptr, 0};
    if (!text_ishandle(x)) return {static_cast<const char*>(x), n};
    auto* t = static_cast<HTEXT>(const_cast<void*>(x));
    int64_t l = 0;
    const char* p = text_line(x, &l);
    if (!p) return {nullptr, 0};
    const char* end = (t->gapstart != t->gapend && p < t->buf + t->gapstart) ? t->buf + t->gapstart
                                                                               : t->buf + t->buffsize;
    return {p, std::min<size_t>(n, static_cast<size_t>(end - p))};
}

// Length of the character at i (tolerant rule), never past the form's end.
size_t clen(Span s, size_t i) {
    size_t left = s.n == NT ? NT : s.n - i;
    if (left >= 9) {
        int k = chr_seqlen(s.p + i, 0);
        return k > 0 ? static_cast<size_t>(k) : 1;
    }
    char tmp[10] = {};
    memcpy(tmp, s.p + i, left);
    int k = chr_seqlen(tmp, 0);
    return std::min<size_t>(k > 0 ? static_cast<size_t>(k) : 1, left);
}

inline unsigned upper(unsigned c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// The walk of str_nicmp: the class of a's byte decides for both strings.
int nicmp(Span a, Span b, size_t n, bool path) {
    size_t i = 0;
    auto exact = [&](int bytes, int* r) -> bool {  // false: the comparison is over with *r
        for (int k = 0; k < bytes; k++) {
            if (i >= n) return *r = 0, false;
            unsigned ca = at(a, i), cb = at(b, i);
            if (ca != cb) return *r = static_cast<int>(ca) - static_cast<int>(cb), false;
            if (!ca) return *r = 0, false;
            i++;
        }
        return true;
    };
    while (i < n) {
        unsigned ca = at(a, i);
        uint32_t cl = chr_class[ca];
        int r = 0;
        if (cl & CHR_SJISLEAD) {
            if (!exact(2, &r)) return r;
        } else if (cl & CHR_EXLEAD) {
            if (!exact(3, &r)) return r;
        } else {
            unsigned cb = at(b, i);
            ca = upper(ca);
            cb = upper(cb);
            if (path) {
                if (ca == '\\') ca = '/';
                if (cb == '\\') cb = '/';
            }
            if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
            if (!ca) return 0;
            i++;
        }
    }
    return 0;
}

inline bool is_ident(unsigned c) { return (chr_class[c & 0xFF] & CHR_IDENT) != 0; }

// Bytes of a character code, high first; returns the count.
size_t code_bytes(uint32_t code, char* out) {
    chr_tobytes(code, out);
    return code >= 0x10000 ? 3 : (code & 0xFF00) ? 2 : 1;
}

// The first character start i of r (at or after from) where match(i) holds and the
// pattern of m bytes fits.
template <class F>
const char* find_at_chars(Span r, size_t m, F match) {
    if (!r.p || m == 0 || m > r.n) return nullptr;
    for (size_t i = 0; i + m <= r.n; i += clen(r, i))
        if (match(i)) return r.p + i;
    return nullptr;
}

const char* memfind(Span r, Span p) {
    if (!p.p) return nullptr;
    return find_at_chars(r, p.n, [&](size_t i) { return memcmp(r.p + i, p.p, p.n) == 0; });
}

const char* nifindn(Span r, Span p) {
    if (!p.p) return nullptr;
    return find_at_chars(r, p.n, [&](size_t i) { return nicmp(Span{r.p + i, r.n - i}, p, p.n, false) == 0; });
}

// The word's length up to a NUL within its count.
size_t word_len(Span w) {
    if (!w.p) return 0;
    if (w.n == NT) return strlen(w.p);
    const void* z = memchr(w.p, 0, w.n);
    return z ? static_cast<size_t>(static_cast<const char*>(z) - w.p) : w.n;
}

size_t startword(Span t, Span w, bool fold) {
    size_t m = word_len(w);
    if (!t.p || m == 0) return 0;
    for (size_t i = 0; i < m; i++)
        if (at(t, i) == 0) return 0;  // the text ends inside the word
    if (fold ? nicmp(t, Span{w.p, m}, m, false) != 0 : memcmp(t.p, w.p, m) != 0) return 0;
    return is_ident(at(t, m)) ? 0 : m;
}

template <class F>
size_t leading(const void* s, F ok) {
    Span sp = line_span(s);
    size_t i = 0;
    while (at(sp, i) && ok(at(sp, i))) i++;
    return i;
}

// Digits of base 36 while they last, at most max of them.
size_t b36(Span s, size_t max, uint64_t* value) {
    uint64_t v = 0;
    size_t i = 0;
    for (; i < max; i++) {
        unsigned c = at(s, i);
        unsigned d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
        else break;
        v = v * 36 + d;
    }
    *value = v;
    return i;
}

int64_t atofix(const void* x, int scale) {
    Span s = line_span(x);
    if (!s.p || (chr_class[at(s, 0)] & CHR_BLANK)) return 0;
    size_t i = 0;
    bool neg = false;
    if (at(s, 0) == '+' || at(s, 0) == '-') {
        neg = at(s, 0) == '-';
        i++;
    }
    uint64_t v = 0;
    while (chr_class[at(s, i)] & CHR_DIGIT) v = v * 10 + (at(s, i++) - '0');
    uint64_t frac = 0;
    if (at(s, i) == '.') {
        i++;
        for (int f = scale / 10; f >= 1; f /= 10) {
            unsigned c = at(s, i);
            if (!(chr_class[c] & CHR_DIGIT)) break;  // missing digits count 0
            frac += (c - '0') * f;
            i++;
        }
    }
    uint64_t r = v * scale + frac;
    return neg ? -static_cast<int64_t>(r) : static_cast<int64_t>(r);
}

void change_case(void* x, bool up) {
    Span s = line_span(x);
    if (!s.p) return;
    char* p = const_cast<char*>(s.p);
    for (size_t i = 0; at(s, i);) {
        size_t k = clen(s, i);
        if (k == 1) {
            unsigned c = at(s, i);
            if (up && c >= 'a' && c <= 'z') p[i] = static_cast<char>(c - 32);
            if (!up && c >= 'A' && c <= 'Z') p[i] = static_cast<char>(c + 32);
        }
        i += k;
    }
}

locale_t c_locale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}

// ---- str_rangetitle ----

// Byte i of a text's content (logical), across the gap.
struct Content {
    HTEXT t = nullptr;
    const char* s = nullptr;
    int64_t len = 0;
    char operator[](int64_t i) const {
        if (!t) return s[i];
        uint64_t g = t->gapend - t->gapstart;
        return t->buf[static_cast<uint64_t>(i) < t->gapstart ? i : i + g];
    }
};

bool is_wide_kind(uint32_t k) { return k == CK_KATA || k == CK_HIRA || k == CK_KANJI; }

// ---- str_skipcomment ----

void append(HTEXT out, const char* p, size_t n, int64_t* gained) {
    if (n == 0) return;
    *gained += text_addbytes(out, p, static_cast<int64_t>(n));
}

int64_t comment_forward(HTEXT out, const char* q, const char* end) {
    enum { NONE, LINE, BLOCK } kind = NONE;
    bool linestart = true;
    const char* run = nullptr;
    int64_t entry = text_getcur(out);
    int64_t gained = 0;
    auto skip_spaces = [&] {
        while (q < end && *q == ' ') q++;
    };
    while (q < end) {
        const char* step = q;
        unsigned char c = static_cast<unsigned char>(*q);
        int sep = 0;  // 1 a separator, 2 a blank separator
        if (c == 0 || c == 0x1A) break;
        if (c == ' ' || c == '\t') {
            sep = 2;
            q++;
        } else if (c == '\r') {
            sep = 1;
            q++;
        } else if (kind != NONE) {
            if (c == '\n') {
                sep = 1;
                linestart = true;
                q++;
                if (kind == LINE) kind = NONE;
                if (q < end && (*q == '\r' || *q == '\n')) {
                    append(out, run, run ? step - run : 0, &gained);
                    run = nullptr;
                    break;
                }
                skip_spaces();
            } else if (kind == BLOCK && c == '*' && q + 1 < end && q[1] == '/') {
                sep = 1;
                kind = NONE;
                q += 2;
            } else {
                if (!run) {
                    if (linestart && gained > 0) append(out, "\r", 1, &gained);
                    linestart = false;
                    run = q;
                }
                Span s{q, static_cast<size_t>(end - q)};
                q += clen(s, 0);
            }
        } else if (c == '/' && q + 1 < end && q[1] == '/') {
            sep = 1;
            kind = LINE;
            q += 2;
            skip_spaces();
        } else if (c == '/' && q + 1 < end && q[1] == '*') {
            sep = 1;
            kind = BLOCK;
            q += 2;
        } else if (c == '\n') {
            q++;
            if (q < end && (*q == '\r' || *q == '\n')) break;
        } else if (c == '{') {
            q++;
        } else {
            break;  // program text
        }
        if (sep && run) {
            append(out, run, step - run, &gained);
            run = nullptr;
            if (sep == 2) append(out, " ", 1, &gained);
        }
    }
    // The pending run goes in before the marker, so that a comment cut off by the end
    // of the buffer still starts with "//".
    if (run) append(out, run, q - run, &gained);
    if (gained > 0) {
        text_setcur(out, entry);
        int64_t k = text_insert(out, "//", 0);
        gained += k;
        text_setcur(out, entry + gained);
    }
    return gained;
}

const char* find_in(const char* a, const char* b, const char* what) {
    size_t m = strlen(what);
    if (b - a < static_cast<ptrdiff_t>(m)) return nullptr;
    return static_cast<const char*>(memmem(a, b - a, what, m));
}

const char* skip_sp(const char* p, const char* e) {
    while (p < e && *p == ' ') p++;
    return p;
}

int64_t comment_backward(HTEXT out, const char* pos, const char* start, int mode) {
    const char* p = pos;
    while (p > start && p[-1] != '\n') p--;
    if (p == start) return 0;  // no line above
    int limit = mode == 2 ? 1 : 0;
    std::vector<std::string> pieces;  // nearest first
    bool block = false;
    const char* lf = p - 1;  // the LF that ends the line above
    for (int i = 0;; i++) {
        const char* le = (lf > start && lf[-1] == '\r') ? lf - 1 : lf;
        const char* ls = le;
        while (ls > start && ls[-1] != '\n') ls--;
        if (ls == le) break;  // an empty line
        const char* close = find_in(ls, le, "*/");
        if (i == limit && close) {
            const char* open = find_in(ls, close, "/*");
            if (open) {
                pieces.emplace_back(skip_sp(open + 2, close), close);
                break;
            }
            pieces.emplace_back(skip_sp(ls, close), close);
            block = true;
        } else if (block) {
            const char* open = find_in(ls, le, "/*");
            if (open) {
                pieces.emplace_back(skip_sp(open + 2, le), le);
                break;
            }
            pieces.emplace_back(skip_sp(ls, le), le);
        } else if (const char* sl = find_in(ls, le, "//")) {
            if (le - sl >= 5 && sl[2] == '#' && sl[3] == '#' && sl[4] != ' ') break;
            bool blanks_before = true;
            for (const char* q = ls; q < sl; q++)
                if (*q != ' ' && *q != '\t') blanks_before = false;
            if (!blanks_before) break;
            pieces.emplace_back(skip_sp(sl + 2, le), le);
        } else if (i >= limit) {
            break;
        }
        if (ls == start) break;  // the first line of the buffer
        lf = ls - 1;
    }
    if (pieces.empty()) return 0;
    std::string s = "//";
    for (size_t k = pieces.size(); k-- > 0;) {
        s += pieces[k];
        if (k) s += '\r';
    }
    for (char& c : s)
        if (c == '\t') c = ' ';
    int64_t gained = 0;
    append(out, s.data(), s.size(), &gained);
    return gained;
}

}  // namespace

// ---- Copies and duplicates ----

char* str_copynlen(char* dst, const void* src, size_t srclen, size_t n) {
    if (!dst || n == 0) return dst;
    Span s = range_span(src, srclen);
    if (!s.p) s.n = 0;
    if (s.n < n) {
        if (s.n) memmove(dst, s.p, s.n);
        dst[s.n] = 0;
        return dst;
    }
    // Cut back to the last character of the source that fits whole: a character is
    // judged as it stands in the source, so a pair, a selector sequence or CR LF never
    // loses its tail and a broken byte does not end the copy early.
    size_t room = n - 1, k = 0;
    while (k < room) {
        size_t c = clen(s, k);
        if (k + c > room) break;
        k += c;
    }
    memmove(dst, s.p, k);
    dst[k] = 0;
    return dst;
}

char* str_copyn(char* dst, const void* src, size_t n) {
    if (!dst || n == 0) return dst;
    Span s = line_span(src);
    if (!s.p) {
        dst[0] = 0;
        return dst;
    }
    // A string is measured only as far as the copy can reach, plus one character.
    size_t len = s.n == NT ? strnlen(s.p, n > NT - 9 ? NT : n + 9) : s.n;
    return str_copynlen(dst, s.p, len, n);
}

char* str_copyfield(char* dst, const void* src, size_t n) {
    Span f = field_span(src);
    return str_copynlen(dst, f.p, f.n, n);
}

char* str_copybytes(char* dst, const void* src, size_t len) {
    if (!dst) return dst;
    Span s = range_span(src, len);
    if (s.p && s.n) memmove(dst, s.p, s.n);
    dst[s.p ? s.n : 0] = 0;
    return dst;
}

char* str_dup(const void* x) {
    if (!x) return nullptr;
    Span s = line_len(x);
    return str_dupn(s.p ? s.p : "", s.n);
}

char* str_dupn(const void* src, size_t len) {
    Span s = range_span(src, len);
    auto* d = static_cast<char*>(malloc(s.n + 1));
    if (!d) return nullptr;
    if (s.p && s.n) memcpy(d, s.p, s.n);
    d[s.p ? s.n : 0] = 0;
    return d;
}

int64_t str_len(const void* x) { return static_cast<int64_t>(field_span(x).n); }

void* str_memrchr(const void* range, int byte, size_t len) {
    Span s = range_span(range, len);
    if (!s.p || !s.n) return nullptr;
    return const_cast<void*>(memrchr(s.p, byte, s.n));
}

// ---- Comparisons ----

int str_nicmp(const void* a, const void* b, size_t n) { return nicmp(line_span(a), line_span(b), n, false); }

int str_icmp(const void* a, const void* b) { return nicmp(line_span(a), line_span(b), SIZE_MAX, false); }

int str_pathncmp(const void* a, const void* b, size_t n) { return nicmp(line_span(a), line_span(b), n, true); }

size_t str_istartword(const void* text, const void* word) { return startword(line_span(text), line_span(word), true); }

size_t str_istartwordn(const void* text, const void* word, size_t wordlen) {
    return startword(line_span(text), range_span(word, wordlen), true);
}

size_t str_startword(const void* text, const void* word) { return startword(line_span(text), line_span(word), false); }

int str_ncmptext(const void* a, const void* b, size_t n) {
    Span sa = line_span(a), sb = line_span(b);
    for (size_t i = 0; i < n; i++) {
        unsigned ca = at(sa, i), cb = at(sb, i);
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        if (!ca) return 0;
    }
    return 0;
}

int str_nicmptext(const void* a, const void* b, size_t n) { return nicmp(line_span(a), line_span(b), n, false); }

int str_icmptext(const void* a, const void* b) {
    Span sa = line_len(a), sb = line_len(b);
    if (sa.n != sb.n) return sa.n < sb.n ? -1 : 1;
    return nicmp(sa, sb, sa.n, false);
}

// ---- Leading runs ----

size_t str_identlen(const void* s) {
    return leading(s, [](unsigned c) { return is_ident(c); });
}

size_t str_identlen2(const void* s) {
    return leading(s, [](unsigned c) { return is_ident(c) || c == '-'; });
}

size_t str_digitlen(const void* s) {
    return leading(s, [](unsigned c) { return (chr_class[c] & CHR_DIGIT) != 0; });
}

size_t str_blanklen(const void* s) {
    return leading(s, [](unsigned c) { return c == ' ' || c == '\t'; });
}

// ---- Searches ----

const char* str_memfind(const void* range, const void* pat, size_t len, size_t patlen) {
    return memfind(range_span(range, len), range_span(pat, patlen));
}

const char* str_strfind(const void* s, const void* sub) { return memfind(line_len(s), line_len(sub)); }

const char* str_nifindn(const void* range, const void* pat, size_t len, size_t patlen) {
    return nifindn(range_span(range, len), range_span(pat, patlen));
}

const char* str_istrfind(const void* s, const void* sub) { return nifindn(line_len(s), line_len(sub)); }

const char* str_nifind(const void* range, size_t len, const void* pat, size_t patlen) {
    Span r = range_span(range, len), p = range_span(pat, patlen);
    if (!r.p || !p.p || r.n == 0 || p.n == 0) return nullptr;
    unsigned first = at(p, 0);
    bool letter = (chr_class[first] & CHR_ALPHA) != 0;
    unsigned other = letter ? (first ^ 0x20) : first;
    for (size_t from = 0; from < r.n;) {
        auto* h1 = static_cast<const char*>(memchr(r.p + from, static_cast<int>(first), r.n - from));
        const char* h = h1;
        if (letter) {
            size_t lim = h1 ? static_cast<size_t>(h1 - r.p) - from : r.n - from;
            auto* h2 = static_cast<const char*>(memchr(r.p + from, static_cast<int>(other), lim));
            if (h2) h = h2;
        }
        if (!h) return nullptr;
        size_t i = static_cast<size_t>(h - r.p);
        if (r.n - i >= p.n && nicmp(Span{h, r.n - i}, p, p.n, false) == 0) return h;
        from = i + 1;
    }
    return nullptr;
}

const char* str_nifindword(const void* range, const void* word, size_t len, size_t wordlen) {
    Span r = range_span(range, len), w = range_span(word, wordlen);
    if (!r.p || !w.p || w.n == 0 || w.n > r.n) return nullptr;
    size_t prev = NT;  // start of the previous character
    for (size_t i = 0; i + w.n <= r.n; prev = i, i += clen(r, i)) {
        if (prev != NT && is_ident(at(r, prev))) continue;
        if (i + w.n < r.n && is_ident(at(r, i + w.n))) continue;
        if (nicmp(Span{r.p + i, r.n - i}, w, w.n, false) == 0) return r.p + i;
    }
    return nullptr;
}

const char* str_chrn(const void* range, size_t len, uint32_t code) {
    char b[4];
    size_t m = code_bytes(code, b);
    return memfind(range_span(range, len), Span{b, m});
}

const char* str_chr(const void* s, uint32_t code) {
    Span r = line_len(s);
    char b[4];
    size_t m = code_bytes(code, b);
    return memfind(r, Span{b, m});
}

const char* str_ichrn(const void* range, size_t len, uint32_t code) {
    char b[4];
    size_t m = code_bytes(code, b);
    return nifindn(range_span(range, len), Span{b, m});
}

const char* str_pbrk(const void* text, const void* set) {
    Span t = line_len(text), s = line_len(set);
    if (!t.p || !s.p || !s.n) return nullptr;
    // The set's characters, each a unit of 3 bytes after an extended lead, of 2 after a
    // double-byte lead or for CR LF, else of 1.
    std::vector<std::pair<size_t, size_t>> units;
    for (size_t i = 0; i < s.n;) {
        unsigned c = at(s, i);
        size_t k = 1;
        if (chr_class[c] & CHR_EXLEAD) k = 3;
        else if (chr_class[c] & CHR_SJISLEAD) k = 2;
        else if (c == '\r' && at(s, i + 1) == '\n') k = 2;
        k = std::min(k, s.n - i);
        units.emplace_back(i, k);
        i += k;
    }
    // Tried at character starts only: a trail byte equal to "\\" or "/" is no hit.
    for (size_t i = 0; i < t.n; i += clen(t, i))
        for (auto [off, k] : units)
            if (k <= t.n - i && memcmp(t.p + i, s.p + off, k) == 0) return t.p + i;
    return nullptr;
}

const char* str_findchr(const void* x, uint32_t code) {
    Span f = field_span(x);
    char b[4];
    size_t m = code_bytes(code, b);
    for (size_t i = 0; i < f.n;) {
        size_t k = clen(f, i);
        if (code >= 256 ? (k == m && memcmp(f.p + i, b, m) == 0) : (k == 1 && at(f, i) == code)) return f.p + i;
        i += k;
    }
    return nullptr;
}

const char* str_findany(const void* x, const void* set) {
    Span f = field_span(x), s = field_span(set);
    for (size_t i = 0; i < f.n;) {
        size_t k = clen(f, i);
        for (size_t j = 0; j < s.n;) {
            size_t m = clen(s, j);
            if (m == k && memcmp(f.p + i, s.p + j, k) == 0) return f.p + i;
            j += m;
        }
        i += k;
    }
    return nullptr;
}

const char* str_findstr(const void* x, const void* sub) { return memfind(field_span(x), field_span(sub)); }

const char* str_findistr(const void* x, const void* sub) { return nifindn(field_span(x), field_span(sub)); }

const char* str_urlhost(const void* x, int64_t* len) {
    if (len) *len = 0;
    Span f = field_span(x);
    if (!f.p || f.n < 2) return nullptr;
    // "/" is never part of a longer character (trail bytes start at 0x40).
    auto* ss = static_cast<const char*>(memmem(f.p, f.n, "//", 2));
    if (!ss) return nullptr;
    const char* host = ss + 2;
    size_t left = f.n - static_cast<size_t>(host - f.p);
    auto* slash = static_cast<const char*>(memchr(host, '/', left));
    if (len) *len = slash ? slash - host : static_cast<int64_t>(left);
    return host;
}

// ---- A title from a range of a text ----

HTEXT str_rangetitle(const void* x, int64_t start, int64_t end, int flags) {
    if (!x) return nullptr;
    Content c;
    if (text_ishandle(x)) {
        c.t = static_cast<HTEXT>(const_cast<void*>(x));
        if (!c.t->buf) return nullptr;
        c.len = text_len(c.t);
    } else {
        c.s = static_cast<const char*>(x);
        c.len = static_cast<int64_t>(strlen(c.s));
    }
    if (start < 0 || end > c.len || start >= end) return nullptr;

    const bool name = flags & RT_NAME;
    const int namemax = (flags & RT_LONGNAME) ? 40 : 20;
    std::string title;
    int width = 0;
    for (int64_t ls = start; ls < end;) {
        int64_t le = ls;
        while (le < c.len && c[le] != '\n') le++;
        int64_t next = le + 1;
        int64_t cut = (le > ls && c[le - 1] == '\r' && le < c.len) ? le - 1 : le;
        std::string line;
        line.reserve(static_cast<size_t>(cut - ls) + 10);
        for (int64_t i = ls; i < cut; i++) line += c[i];
        size_t n = line.size();
        line.append(10, '\0');  // the character functions may look ahead

        size_t i = 0;
        auto kind_at = [&](size_t k) { return text_chrclass(line.data() + k); };
        while (i < n) {
            uint32_t kd = kind_at(i);
            if (kd != CK_SPACE && kd != CK_ZSPACE) break;
            i += std::min<size_t>(text_chrlen(line.data() + i), n - i);
        }
        bool blankline = i >= n;
        bool insep = false;
        while (i < n) {
            const char* p = line.data() + i;
            size_t k = std::min<size_t>(text_chrlen(p), n - i);
            uint32_t kd = kind_at(i);
            uint32_t code = text_chrcode(p);
            bool sep = kd == CK_SPACE || kd == CK_ZSPACE || (k == 1 && code < 32);
            if (sep) {
                if (!insep) {
                    if (!name) title += ' ';
                    else if (!title.empty()) title += '_';
                }
                insep = true;
            } else {
                insep = false;
                bool skip = name && (kd == CK_SYMBOL || kd == CK_ZSYM || (k == 1 && *p == '$'));
                if (!skip) {
                    title.append(p, k);
                    width += is_wide_kind(kd) ? 2 : 1;
                    if (name && width >= namemax) break;
                }
            }
            i += k;
        }
        if (next > c.len || next >= end) break;  // no further line begins before the end
        if (name && width < 20) {
            if (!blankline && !title.empty()) title += '_';
        } else if ((flags & RT_LINES) && width < 80) {
            if (!blankline && !title.empty()) title += ' ';
        } else {
            break;
        }
        ls = next;
    }
    if (name) {
        if (!title.empty() && title.back() == '_') title.pop_back();
        if (width == 0) title.clear();
    }
    if (title.empty()) return nullptr;
    HTEXT r = text_new();
    if (!r) return nullptr;
    if (text_insert(r, title.data(), TI_BYTES | static_cast<uint32_t>(title.size() & TI_LENMASK)) <= 0) {
        text_free(r);
        return nullptr;
    }
    return r;
}

// ---- Case, numbers and formatting ----

void* str_lower(void* s) {
    change_case(s, false);
    return s;
}

void* str_upper(void* s) {
    change_case(s, true);
    return s;
}

char* str_itoa(int32_t value, char* buf, int) { return str_ltoa_dec(value, buf, 10); }

int64_t str_atoi(const void* x) {
    Span s = line_span(x);
    if (!s.p || (chr_class[at(s, 0)] & CHR_BLANK)) return 0;
    size_t i = 0;
    bool neg = at(s, 0) == '-';
    if (neg) i++;
    uint64_t v = 0;
    while (chr_class[at(s, i)] & CHR_DIGIT) v = v * 10 + (at(s, i++) - '0');
    return neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

int64_t str_atol(const void* s) { return str_atoi(s); }

int str_atoi2(const void* p) {
    Span s = line_span(p);
    if (!s.p) return 0;
    return static_cast<int>(at(s, 0) * 10 + at(s, 1)) - 528;
}

int64_t str_atofix10(const void* s) { return atofix(s, 10); }

int64_t str_atofix100(const void* s) { return atofix(s, 100); }

int str_atoi36n(const void* x, int32_t* value) {
    uint64_t v = 0;
    size_t n = b36(line_span(x), NT, &v);
    if (value) *value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return static_cast<int>(n);
}

int64_t str_atol36n(const void* x, int count) {
    if (!x || count <= 0) return 0;
    uint64_t v = 0;
    b36(line_span(x), static_cast<size_t>(count), &v);
    return static_cast<int64_t>(v);
}

int64_t str_atol36(const void* x) {
    uint64_t v = 0;
    b36(line_span(x), NT, &v);
    return static_cast<int64_t>(v);
}

int chr_hexval(uint32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return 0;
}

int str_hexbyte(const void* p) {
    Span s = line_span(p);
    unsigned a = at(s, 0);
    if (!a) return -1;
    unsigned b = at(s, 1);
    if (!b) return -1;
    return chr_hexval(a) * 16 + chr_hexval(b);
}

bool str_atof(const void* x, double* out) {
    Span s = line_span(x);
    double v = 0;
    if (s.p && !(chr_class[at(s, 0)] & CHR_BLANK) && at(s, 0)) {
        // The C locale's parse, whatever locale the program runs in.
        std::string copy;
        const char* p = s.p;
        if (s.n != NT) {
            copy.assign(s.p, s.n);
            p = copy.c_str();
        }
        locale_t loc = c_locale();
        v = loc ? strtod_l(p, nullptr, loc) : strtod(p, nullptr);
    }
    if (out) *out = v;
    return v != 0;
}

double str_modf(const double* value, double* whole, double* frac) {
    double w = 0, f = 0;
    if (value) f = std::modf(*value, &w);
    if (whole) *whole = w;
    if (frac) *frac = f;
    return f;
}

char* str_sprintf(char* buf, const char* format, ...) {
    if (!buf || !format) return buf;
    // Formatted apart first: an argument may point into buf itself.
    va_list ap;
    va_start(ap, format);
    HTEXT r = text_vformatf(format, ap);
    va_end(ap);
    if (!r) return buf;
    size_t n = static_cast<size_t>(text_len(r));
    memcpy(buf, text_cstr(r), n + 1);
    text_free(r);
    return buf;
}

int64_t str_skipcomment(HTEXT out, const char* pos, const char* bufstart, const char* bufend, int mode) {
    if (!out || !pos || !bufend || pos > bufend) return 0;
    if (mode == 0) return comment_forward(out, pos, bufend);
    if (mode != 1 && mode != 2) return 0;
    if (!bufstart || bufstart > pos) return 0;
    return comment_backward(out, pos, bufstart, mode);
}

int str_regex_match(const char* s, const char* pattern) {
    const size_t n = pattern ? strlen(pattern) : 0;
    if (!s || n < 2 || pattern[0] != '(' || pattern[n - 1] != ')') return 0;
    return svc_regex_find(pattern, 0, s, int64_t(strlen(s)));
}
