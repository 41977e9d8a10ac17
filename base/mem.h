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
