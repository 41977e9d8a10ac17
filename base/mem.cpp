// Heap blocks and unaligned little-endian access.
#include "base/mem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>


namespace {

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
