// Text-or-string operations.
#include "text/textstr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/str.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"

namespace {

struct Field {
    const char* p;
    size_t n;
};

Field field_of(const void* x) {
    int64_t l = 0;
    const char* p = text_fieldptr(x, &l);
    return {p, static_cast<size_t>(l)};
}

Field line_of(const void* x) {
    int64_t l = 0;
    const char* p = text_line(x, &l);
    return {p, p ? static_cast<size_t>(l) : 0};
}

// Length of the character at i of a counted field (tolerant rule), within the field.
size_t chr_in(Field f, size_t i) {
    size_t left = f.n - i;
    char tmp[10] = {};
    const char* p = f.p + i;
    if (left < 9) {
        memcpy(tmp, p, left);
        p = tmp;
    }
    int k = chr_seqlen(p, 0);
    return std::min<size_t>(k > 0 ? static_cast<size_t>(k) : 1, left);
}

inline bool is_ident(unsigned char c) { return (chr_class[c] & CHR_IDENT) != 0; }

char* dup_bytes(const char* p, size_t n) {
    auto* d = static_cast<char*>(malloc(n + 1));
    if (!d) return nullptr;
    if (n) memcpy(d, p, n);
    d[n] = 0;
    return d;
}

inline unsigned char byte_at(HTEXT t, int64_t log) {
    return static_cast<unsigned char>(t->buf[text_physpos(t, log)]);
}

// Order of two counted fields over the shorter length (how: 0 bytes, 1 case folded,
// 2 path order), then the shorter first.
int cmp_counted(Field a, Field b, int how) {
    size_t m = std::min(a.n, b.n);
    int r = 0;
    if (m) {
        // Both fields hold at least m bytes, so the string comparisons stop in them.
        if (how == 2) r = str_pathncmp(a.p, b.p, m);
        else if (how == 1) r = str_nicmp(a.p, b.p, m);
        else
            for (size_t i = 0; i < m && !r; i++)
                r = static_cast<int>(static_cast<unsigned char>(a.p[i])) - static_cast<unsigned char>(b.p[i]);
    }
    if (r) return r;
    if (a.n == b.n) return 0;
    return a.n < b.n ? -1 : 1;
}

bool equal_at(const char* p, Field b, bool nocase) {
    return nocase ? str_nicmp(p, b.p, b.n) == 0 : memcmp(p, b.p, b.n) == 0;
}

// Little-endian value of the n bytes before the cursor, the cursor moved back over them.
uint32_t pop_bytes(HTEXT t, int n) {
    if (!t || !t->buf) return 0;
    int64_t cur = text_getcur(t);
    if (cur < n) return 0;
    uint32_t v = 0;
    for (int i = 0; i < n; i++) v |= static_cast<uint32_t>(byte_at(t, cur - n + i)) << (8 * i);
    text_setcur(t, cur - n);
    return v;
}

int64_t ptr_count(HTEXT a) { return a ? text_len(a) / 8 : 0; }

// Record k (0-based) read across the gap.
void* ptr_at(HTEXT a, int64_t k) {
    unsigned char b[8];
    for (int i = 0; i < 8; i++) b[i] = byte_at(a, k * 8 + i);
    void* p;
    memcpy(&p, b, sizeof p);
    return p;
}

}  // namespace

// ---- Forms and copies ----

const char* text_lineptr_cur(const void* x) { return text_line(x, nullptr); }

const char* text_fieldptr(const void* x, int64_t* len) {
    if (len) *len = 0;
    if (!x) return nullptr;
    if (text_ishandle(x)) {
        auto* t = static_cast<HTEXT>(const_cast<void*>(x));
        return text_fieldat(t, static_cast<int64_t>(t->cur), len);
    }
    auto* s = static_cast<const char*>(x);
    if (len) *len = static_cast<int64_t>(strcspn(s, "\t\r\n"));
    return s;
}

const char* text_fieldat(HTEXT t, int64_t phys, int64_t* len) {
    if (len) *len = 0;
    if (!t || !t->buf || phys < 0 || static_cast<uint64_t>(phys) > t->buffsize) return nullptr;
    uint64_t p = static_cast<uint64_t>(phys);
    bool gap = t->gapstart != t->gapend;
    // Inside the gap means the content that follows it; at its end, the end of content.
    if (gap && p >= t->gapstart && p < t->gapend) p = t->gapend == t->buffsize ? t->gapstart : t->gapend;
    uint64_t piece_end = (gap && p <= t->gapstart) ? t->gapstart : t->buffsize;
    uint64_t start = static_cast<uint64_t>(text_linestart(t, static_cast<int64_t>(p)));
    if (p > start)
        if (auto* tab = static_cast<const char*>(memrchr(t->buf + start, '\t', p - start)))
            start = static_cast<uint64_t>(tab - t->buf) + 1;
    const char* s = t->buf + start;
    size_t n = piece_end - start;
    if (auto* lf = static_cast<const char*>(memchr(s, '\n', n))) {
        n = static_cast<size_t>(lf - s);
        if (n && s[n - 1] == '\r') n--;
    }
    if (auto* tab = static_cast<const char*>(memchr(s, '\t', n))) n = static_cast<size_t>(tab - s);
    if (len) *len = static_cast<int64_t>(n);
    return s;
}

char* text_linedup(const void* x) {
    Field f = line_of(x);
    return f.p ? dup_bytes(f.p, f.n) : nullptr;
}

char* text_fielddup(const void* x) {
    Field f = field_of(x);
    return f.p ? dup_bytes(f.p, f.n) : nullptr;
}

uint16_t* text_linedupw(const void* x) {
    Field f = line_of(x);
    return f.p ? code_mbtowdupn(f.p, static_cast<int64_t>(f.n)) : nullptr;
}

uint16_t* text_fieldw(const void* x) {
    Field f = field_of(x);
    return f.p ? code_mbtowdupn(f.p, static_cast<int64_t>(f.n)) : nullptr;
}

int64_t text_anylen(const void* x) {
    if (!x) return 0;
    if (text_ishandle(x)) return text_len(static_cast<HTEXT>(const_cast<void*>(x)));
    return static_cast<int64_t>(strlen(static_cast<const char*>(x)));
}

char* text_topptr(HTEXT t) {
    int64_t ph = text_topphys(t);
    return ph < 0 ? nullptr : t->buf + ph;
}

char* text_dupbytes(HTEXT t) {
    if (!t || !t->buf) return nullptr;
    uint64_t a = t->gapstart, b = t->buffsize - t->gapend;
    auto* d = static_cast<char*>(malloc(a + b + 1));
    if (!d) return nullptr;
    memcpy(d, t->buf, a);
    memcpy(d + a, t->buf + t->gapend, b);
    if (!t->recsize) d[a + b] = 0;
    return d;
}

char* text_contigat(HTEXT t, int64_t log) {
    if (!t || !t->buf || log < 0 || log > text_len(t)) return nullptr;
    if (t->gapend < t->buffsize) text_movegap(t, -1);
    return t->buf + log;
}

char* text_posptr(HTEXT t, int64_t log) {
    if (!t || !t->buf || log < 0 || log > text_len(t)) return nullptr;
    return t->buf + text_physpos(t, log);
}

int64_t text_fieldcol(const void* x, int64_t n) {
    Field f = field_of(x);
    if (n <= 0) return 0;
    for (size_t i = 0; i < f.n;) {
        size_t k = chr_in(f, i);
        if (static_cast<uint64_t>(n) < i + k) return static_cast<int64_t>(i);
        i += k;
    }
    return static_cast<int64_t>(f.n);
}

int text_bufinfo(HTEXT t, int64_t* rec) {
    if (!t || !rec) return 0;
    rec[2] = 0;
    rec[3] = static_cast<int64_t>(t->gapstart);
    rec[4] = static_cast<int64_t>(t->gapend);
    rec[5] = static_cast<int64_t>(t->buffsize);
    return 1;
}

// ---- Comparison and matching ----

int text_cmp(const void* a, const void* b) { return cmp_counted(field_of(a), field_of(b), 0); }

int text_cmpi(const void* a, const void* b) { return cmp_counted(field_of(a), field_of(b), 1); }

int text_cmpfieldsf(const void* a, const void* b, uint32_t flags) {
    int how = (flags & TCF_PATH) ? 2 : (flags & TCF_NOCASE) ? 1 : 0;
    return cmp_counted(field_of(a), field_of(b), how);
}

int text_cmpfields(const void* a, const void* b, int64_t maxlen, uint32_t flags) {
    Field fa = field_of(a), fb = field_of(b);
    if (maxlen >= 0) {
        fa.n = std::min<size_t>(fa.n, static_cast<size_t>(maxlen));
        fb.n = std::min<size_t>(fb.n, static_cast<size_t>(maxlen));
    }
    return cmp_counted(fa, fb, (flags & TCF_NOCASE) ? 1 : 0);
}

int text_fieldmatch(const void* a, const void* b, uint32_t flags) {
    if (!a || !b) return 0;
    Field f = field_of(a), w = line_of(b);
    if (!f.p || !w.p) return 0;
    bool nocase = flags & TCF_NOCASE;
    if (w.n == f.n) return (w.n == 0 || equal_at(f.p, w, nocase)) ? 1 : 0;
    if (!(flags & TCF_WORD) || w.n == 0 || w.n > f.n) return 0;
    // The character before a match is judged by its first byte, so a trail byte that
    // happens to be a letter does not hide a word after a double-byte character.
    size_t prev = SIZE_MAX;
    for (size_t i = 0; i + w.n <= f.n; prev = i, i += chr_in(f, i)) {
        if (prev != SIZE_MAX && is_ident(static_cast<unsigned char>(f.p[prev]))) continue;
        if (i + w.n < f.n && is_ident(static_cast<unsigned char>(f.p[i + w.n]))) continue;
        if (equal_at(f.p + i, w, nocase)) return 1;
    }
    return 0;
}

// ---- Reading back from the cursor ----

int text_popbyte(HTEXT t) { return static_cast<int>(pop_bytes(t, 1)); }

int text_popword16(HTEXT t) { return static_cast<int>(pop_bytes(t, 2)); }

uint32_t text_popint32(HTEXT t) { return pop_bytes(t, 4); }

uint32_t text_popint32b(HTEXT t) { return pop_bytes(t, 4); }

// ---- Whole-text assignment ----

int text_assign(HTEXT dst, const void* src) {
    if (!dst || !src) return 0;
    if (src == dst) return 1;
    // Refused before emptying: a target that cannot take the content keeps its own.
    if (!text_editable(dst) || !text_road_or(1, text_roads.can_edit_view, dst->view)) return 0;
    if (!text_ishandle(src)) {
        text_clearall(dst);
        size_t n = strlen(static_cast<const char*>(src));
        return text_insert(dst, src, TI_WHOLE) == static_cast<int64_t>(n) ? 1 : 0;
    }
    auto* s = static_cast<HTEXT>(const_cast<void*>(src));
    int64_t a = text_rangestart(s), b = text_rangeend(s);
    int64_t n = b > a ? b - a : 0;
    int64_t cur = text_getcur(s);
    text_clearall(dst);
    int64_t in = 0;
    if (n && s->buf) {
        if (!s->restricted) {
            in = text_insert(dst, s, TI_WHOLE);
        } else {
            std::string copy;
            copy.reserve(static_cast<size_t>(n));
            for (int64_t i = a; i < b; i++) copy += static_cast<char>(byte_at(s, i));
            for (size_t off = 0; off < copy.size();) {
                size_t k = std::min<size_t>(copy.size() - off, TI_LENMASK);
                text_setcur(dst, static_cast<int64_t>(off));
                int64_t got = text_insert(dst, copy.data() + off, TI_BYTES | static_cast<uint32_t>(k));
                if (got != static_cast<int64_t>(k)) break;
                in += got;
                off += k;
            }
        }
        if (in != n) return 0;
    }
    // The source's cursor, counted from the start of what was copied.
    text_setcur(dst, std::clamp<int64_t>(cur - a, 0, n));
    if (s->filename) {
        char* name = strdup(s->filename);
        if (name) {
            free(dst->filename);
            free(dst->wfilename);
            dst->wfilename = nullptr;
            dst->filename = name;
        }
    }
    dst->hasname = s->hasname;
    dst->filetime[0] = s->filetime[0];
    dst->filetime[1] = s->filetime[1];
    dst->textheader = s->textheader;
    dst->code = s->code;
    dst->newline = s->newline;
    return 1;
}

// ---- Pointer arrays ----

int64_t text_pushptr(HTEXT a, const void* p) {
    if (!a) return 0;
    text_setcur(a, text_len(a));
    int64_t n = text_insert(a, &p, TI_BYTES | sizeof p);
    text_setcur(a, text_len(a));
    return n;
}

int64_t text_unshiftptr(HTEXT a, const void* p) {
    if (!a) return 0;
    text_setcur(a, 0);
    return text_insert(a, &p, TI_BYTES | sizeof p);
}

void* text_ptrrec(HTEXT a, int64_t n) {
    if (n < 1 || n > ptr_count(a)) return nullptr;
    return ptr_at(a, n - 1);
}

void* text_ptrfromend(HTEXT a, int64_t k) {
    int64_t c = ptr_count(a);
    if (k < 0 || k >= c) return nullptr;
    return ptr_at(a, c - 1 - k);
}

int text_delptr(HTEXT a, int64_t n) {
    if (n < 1 || n > ptr_count(a)) return 0;
    text_setcur(a, (n - 1) * 8);
    return text_delete(a, 8) == 8 ? 8 : 0;
}

int text_popptr(HTEXT a, int64_t k) {
    int64_t c = ptr_count(a);
    if (k < 0 || k >= c) return 0;
    return text_delptr(a, c - k);
}

int text_removeptr(HTEXT a, const void* p) {
    int64_t c = ptr_count(a);
    for (int64_t k = 0; k < c; k++)
        if (ptr_at(a, k) == p) return text_delptr(a, k + 1);
    return 0;
}

int text_freeptrs(HTEXT a) {
    if (!a) return 0;
    for (int64_t k = ptr_count(a); k-- > 0;) text_free(static_cast<HTEXT>(ptr_at(a, k)));
    return 1;
}

std::string text_range_string(HTEXT t, int64_t from, int64_t to) {
    std::string s;
    int64_t pc[4];
    if (!t || !t->buf || from >= to) return s;
    for (int i = 0, n = text_splitrange(t, from, to, pc); i < n; i++)
        s.append(t->buf + pc[2 * i], size_t(pc[2 * i + 1] - pc[2 * i]));
    return s;
}

std::string text_string(HTEXT t) {
    const char* s = t ? text_cstr(t) : nullptr;
    const int64_t n = s ? text_len(t) : 0;
    return n > 0 ? std::string(s, size_t(n)) : std::string();
}

HTEXT text_encode_copy(HTEXT t) {
    if (!t) return nullptr;
    HTEXT copy = text_dup(t);
    if (copy && !code_textencode(copy, t->code ? t->code : CODE_SJIS)) {
        text_free(copy);
        copy = nullptr;
    }
    return copy;
}
