// UTF-16 string routines.
#include "base/wstr.h"

#include <cstdlib>
#include <cstring>

namespace {

const uint16_t empty_w[1] = {0};

inline const uint16_t* orempty(const uint16_t* s) { return s ? s : empty_w; }

size_t wlen(const uint16_t* s) {
    size_t n = 0;
    if (s)
        while (s[n]) n++;
    return n;
}

inline uint16_t fold(uint16_t u) { return (u >= 'a' && u <= 'z') ? static_cast<uint16_t>(u - 32) : u; }

int ncmp(const uint16_t* a, const uint16_t* b, size_t count, bool nocase) {
    a = orempty(a);
    b = orempty(b);
    for (size_t i = 0; i < count; i++) {
        uint16_t ca = a[i], cb = b[i];
        if (nocase) {
            ca = fold(ca);
            cb = fold(cb);
        }
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        if (!ca) return 0;
    }
    return 0;
}

uint16_t* find(const uint16_t* s, const uint16_t* sub, bool nocase) {
    if (!s) return nullptr;
    size_t m = wlen(sub);
    if (m == 0) return const_cast<uint16_t*>(s);
    for (const uint16_t* p = s; *p; p++)
        if (ncmp(p, sub, m, nocase) == 0) return const_cast<uint16_t*>(p);
    return nullptr;
}

}  // namespace

uint16_t* wstr_ncpy(uint16_t* dst, const uint16_t* src, size_t count, size_t size) {
    if (!dst || size == 0) return dst;
    if (count >= size) count = size - 1;
    if (src && count) memmove(dst, src, count * sizeof(uint16_t));
    else count = 0;
    dst[count] = 0;
    return dst;
}

uint16_t* wstr_cpyn(uint16_t* dst, const uint16_t* src, size_t size) { return wstr_ncpy(dst, src, wlen(src), size); }

uint16_t* wstr_copyn(uint16_t* dst, const uint16_t* src, size_t count) {
    if (!dst) return dst;
    if (src && count) memmove(dst, src, count * sizeof(uint16_t));
    else count = 0;
    dst[count] = 0;
    return dst;
}

uint16_t* wstr_cpy(uint16_t* dst, const uint16_t* src) { return wstr_copyn(dst, src, wlen(src)); }

uint16_t* wstr_cat(uint16_t* dst, const uint16_t* src) {
    if (!dst) return dst;
    wstr_copyn(dst + wlen(dst), src, wlen(src));
    return dst;
}

uint16_t* wstr_dup(const uint16_t* src) {
    if (!src) return nullptr;
    size_t n = wlen(src);
    auto* d = static_cast<uint16_t*>(malloc((n + 1) * sizeof(uint16_t)));
    if (d) wstr_copyn(d, src, n);
    return d;
}

int wstr_ncmp(const uint16_t* a, const uint16_t* b, size_t count) { return ncmp(a, b, count, false); }

int wstr_icmp(const uint16_t* a, const uint16_t* b) { return ncmp(a, b, SIZE_MAX, true); }

int wstr_nicmp(const uint16_t* a, const uint16_t* b, size_t count) { return ncmp(a, b, count, true); }

uint16_t* wstr_chr(const uint16_t* s, uint16_t u) {
    if (!s) return nullptr;
    for (const uint16_t* p = s;; p++) {
        if (*p == u) return const_cast<uint16_t*>(p);
        if (!*p) return nullptr;
    }
}

uint16_t* wstr_str(const uint16_t* s, const uint16_t* sub) { return find(s, sub, false); }

uint16_t* wstr_istr(const uint16_t* s, const uint16_t* sub) { return find(s, sub, true); }

int lstrlenW(const uint16_t* s) {
    if (!s) return 0;
    int n = 0;
    while (s[n]) n++;
    return n;
}
