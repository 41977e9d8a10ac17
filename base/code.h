// Conversion between the internal code and UTF-16.
// Internal code: ASCII, code page 932 double-byte and half-width kana bytes, and the
// three-byte form for every other UTF-16 unit (lead 0x80 below 0x8000, else 0xA0; then
// 0x40 + (u & 0x7FFF) / 188 and 0x40 + (u & 0x7FFF) % 188).
#pragma once
#include <cstddef>
#include <cstdint>

// UTF-16 units to internal code. count -1 converts up to and including the 0 unit;
// size 0 only counts. Returns the bytes written (or counted), 0 when out runs out of room.
int64_t code_wtomb(const uint16_t* w, int64_t count, char* out, int64_t size);
// Internal code to UTF-16. count -1 converts up to and including the NUL; size (in
// units) 0 only counts. Returns the units written (or counted), 0 when out runs out of
// room. Bytes that start no character are dropped.
int64_t code_mbtow(const char* mb, int64_t count, uint16_t* out, int64_t size);
// New 0-terminated UTF-16 string (mem_free) of len bytes (-1: up to the NUL); null for
// null or when the allocation fails.
uint16_t* code_mbtowdupn(const char* mb, int64_t len);
