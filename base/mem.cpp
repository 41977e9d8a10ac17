// Heap blocks and unaligned little-endian access.
#include "base/mem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "text/text.h"

namespace {

// A text handle given as a byte range stands for its current line's start; the count
// is clamped to the bytes that lie contiguous from there.
const char* range_of(const void* x, size_t* n) {
    if (!x) {
        *n = 0;
        return nullptr;
    }
    if (!text_ishandle(x)) return static_cast<const char*>(x);
    auto* t = static_cast<HTEXT>(const_cast<void*>(x));
    int64_t l = 0;
    const char* p = text_line(x, &l);
    if (!p) {
        *n = 0;
        return nullptr;
    }
    const char* end = (t->gapstart != t->gapend && p < t->buf + t->gapstart) ? t->buf + t->gapstart
                                                                               : t->buf + t->buffsize;
    *n = std::min<size_t>(*n, static_cast<size_t>(end - p));
    return p;
}

inline const unsigned char* ubp(const void* p) { return static_cast<const unsigned char*>(p); }

}  // namespace

void* mem_new(uint32_t size) { return malloc(size ? size : 1); }

void* mem_zalloc(uint32_t size) { return calloc(size ? size : 1, 1); }

void* mem_dup(const void* src, size_t size) {
    if (!src) return nullptr;
    void* p = malloc(size ? size : 1);
    if (p && size) memcpy(p, src, size);
    return p;
}

void mem_free(void* p) { free(p); }

void* mem_find(const void* range, size_t len, const void* pat, size_t patlen) {
    const char* r = range_of(range, &len);
    const char* p = range_of(pat, &patlen);
    if (!r || !p || patlen == 0 || patlen > len) return nullptr;
    return memmem(r, len, p, patlen);
}

int mem_cmplen(const void* a, size_t alen, const void* b, size_t blen) {
    const char* pa = range_of(a, &alen);
    const char* pb = range_of(b, &blen);
    size_t n = std::min(alen, blen);
    // strncmp semantics over the counted bytes: a NUL in both ends the comparison.
    for (size_t i = 0; i < n; i++) {
        unsigned ca = ubp(pa)[i], cb = ubp(pb)[i];
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
    if (alen == blen) return 0;
    return alen < blen ? -1 : 1;
}

void mem_put16(void* p, uint16_t v) {
    auto* b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
}

void mem_put32(void* p, uint32_t v) {
    auto* b = static_cast<unsigned char*>(p);
    for (int i = 0; i < 4; i++) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

void mem_put64(void* p, uint64_t v) {
    auto* b = static_cast<unsigned char*>(p);
    for (int i = 0; i < 8; i++) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t mem_getu16(const void* p) { return ubp(p)[0] | (ubp(p)[1] << 8); }

int32_t mem_get16(const void* p) { return static_cast<int16_t>(mem_getu16(p)); }

uint32_t mem_getu32(const void* p) {
    const unsigned char* b = ubp(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

int32_t mem_get32(const void* p) { return static_cast<int32_t>(mem_getu32(p)); }

uint64_t mem_get64(const void* p) {
    return mem_getu32(p) | (static_cast<uint64_t>(mem_getu32(ubp(p) + 4)) << 32);
}

void* mem_copy(HTEXT, void* dst, const void* src, size_t n) {
    if (dst && src && n) memmove(dst, src, n);
    return dst;
}

void mem_putbyte(HTEXT, void* p, int byte) {
    if (p) *static_cast<unsigned char*>(p) = static_cast<unsigned char>(byte);
}
