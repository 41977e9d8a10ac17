// Conversion between half-width and full-width characters of the internal code.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The full-width Shift-JIS code (lead << 8 | trail) of the one-byte character a: ASCII 0x20 to
// 0x7F and half-width kana 0xA0 to 0xDF; 0 for any other byte. When a is a kana byte and b a
// voiced or semi-voiced mark, the result is negated: the caller drops the mark (combined or not).
int32_t chr_to_zenkaku(uint8_t a, uint8_t b);
// New work text: the text with its one-byte characters made full-width.
HTEXT text_to_zenkaku(HTEXT t);
// Appends the half-width forms of the characters of the first n bytes of s at out's cursor;
// a character without one is copied. The bytes written.
int64_t text_add_hankaku(HTEXT out, const char* s, int64_t n);
// New work text: the whole text made half-width.
HTEXT text_to_hankaku(HTEXT t);
// Appends n in full-width digits.
int64_t text_add_wide_number(HTEXT t, int32_t n);
