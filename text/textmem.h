// Byte-range search and order where a range may be a text handle.
#pragma once
#include <cstddef>

// First occurrence of the pattern bytes at any byte of the range; null when absent,
// for null arguments and for an empty pattern. A text handle as range or pattern
// stands for its current line (clamped to its contiguous bytes).
void* mem_find(const void* range, size_t len, const void* pat, size_t patlen);

// Order of two counted byte strings: strncmp over the shorter length, then the
// shorter first (-1 or 1). A text handle stands for its current line.
int mem_cmplen(const void* a, size_t alen, const void* b, size_t blen);
