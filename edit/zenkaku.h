// Conversion between half-width and full-width characters of the internal code.
#pragma once
#include <cstdint>

#include "text/widthconv.h"  // chr_to_zenkaku

struct tagTEXT;
typedef tagTEXT* HTEXT;

// New work text: the text with its one-byte characters made full-width.
HTEXT text_to_zenkaku(HTEXT t);
// Appends the half-width forms of the characters of the first n bytes of s at out's cursor;
// a character without one is copied. The bytes written.
int64_t text_add_hankaku(HTEXT out, const char* s, int64_t n);
// New work text: the whole text made half-width.
HTEXT text_to_hankaku(HTEXT t);
// Appends n in full-width digits.
int64_t text_add_wide_number(HTEXT t, int32_t n);
