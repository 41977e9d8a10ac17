// UTF-16 string routines. Lengths and counts are in 16-bit units; a string ends at a
// 0 unit. A null string reads as empty; null as the main argument gives null or 0.
#pragma once
#include <cstddef>
#include <cstdint>

// Copies count units and a 0 when count is below size; else, when size is not 0,
// size - 1 units and a 0. Never writes beyond size units. Returns dst.
uint16_t* wstr_ncpy(uint16_t* dst, const uint16_t* src, size_t count, size_t size);
// wstr_ncpy with the source's length.
uint16_t* wstr_cpyn(uint16_t* dst, const uint16_t* src, size_t size);
// Copies count units and a 0; the caller gives room for count + 1.
uint16_t* wstr_copyn(uint16_t* dst, const uint16_t* src, size_t count);
// Copy, respectively append, with the terminator; unbounded.
uint16_t* wstr_cpy(uint16_t* dst, const uint16_t* src);
uint16_t* wstr_cat(uint16_t* dst, const uint16_t* src);
// New copy (mem_free); null for null or when the allocation fails.
uint16_t* wstr_dup(const uint16_t* src);
int lstrlenW(const uint16_t* s);

// a - b of the first differing units, over at most count units, stopping after a 0.
int wstr_ncmp(const uint16_t* a, const uint16_t* b, size_t count);
// Full comparison with "a" to "z" folded to capitals.
int wstr_icmp(const uint16_t* a, const uint16_t* b);
int wstr_nicmp(const uint16_t* a, const uint16_t* b, size_t count);

// First unit equal to u (the terminator itself for 0); null when absent.
uint16_t* wstr_chr(const uint16_t* s, uint16_t u);
// First place where sub starts (exactly, respectively with ASCII case folded); an
// empty sub matches at the start; null when absent.
uint16_t* wstr_str(const uint16_t* s, const uint16_t* sub);
uint16_t* wstr_istr(const uint16_t* s, const uint16_t* sub);
