// Heap blocks and unaligned little-endian access.
// Blocks come from the C allocator, so a block of mem_new may be released with free()
// and a string the text core frees with free() may come from here.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// New uninitialised block; null when the allocator fails.
void* mem_new(uint32_t size);
// New block of zero bytes; null on failure.
void* mem_zalloc(uint32_t size);
// New copy of size bytes; null for a null source or on failure.
void* mem_dup(const void* src, size_t size);
// Releases a block; null is ignored.
void mem_free(void* p);

// First occurrence of the pattern bytes at any byte of the range; null when absent,
// for null arguments and for an empty pattern. A text handle as range or pattern
// stands for its current line (clamped to its contiguous bytes).
void* mem_find(const void* range, size_t len, const void* pat, size_t patlen);

// Order of two counted byte strings: strncmp over the shorter length, then the
// shorter first (-1 or 1). A text handle stands for its current line.
int mem_cmplen(const void* a, size_t alen, const void* b, size_t blen);

// Stores little-endian, without alignment.
void mem_put16(void* p, uint16_t v);
void mem_put32(void* p, uint32_t v);
void mem_put64(void* p, uint64_t v);
// Loads little-endian, without alignment.
uint32_t mem_getu16(const void* p);
int32_t mem_get16(const void* p);  // sign-extended
uint32_t mem_getu32(const void* p);
int32_t mem_get32(const void* p);
uint64_t mem_get64(const void* p);

// Byte operations that take the text they work for first and ignore it.
void* mem_copy(HTEXT t, void* dst, const void* src, size_t n);  // overlap allowed; returns dst
void mem_putbyte(HTEXT t, void* p, int byte);
