// Code page 932 conversion tables and their lookups.
// The tables are generated (scripts/gen_cp932) and constant, so every lookup is pure
// and any thread may call it.
#pragma once
#include <cstdint>

enum : uint16_t {
    CP932_NOCHAR = 0x30FB,  // what an undefined or invalid code decodes to
    CP932_DOUBLE = 0x8000,  // in an encode entry: a double-byte code, lead << 8 | trail
};

// UTF-16 unit of the double-byte code lead, trail (lead 0x81-0x9F or 0xE0-0xFC,
// trail 0x40-0xFC); CP932_NOCHAR for codes the code page leaves undefined and for
// bytes outside those ranges.
uint16_t cp932_towide(unsigned lead, unsigned trail);

// UTF-16 unit of the half-width katakana byte 0xA1-0xDF (U+FF61-U+FF9F); CP932_NOCHAR
// for any other byte.
uint16_t cp932_kanatowide(unsigned char b);

// Encode entry of a UTF-16 unit: 0 when the code page has no code for it (units 0-127
// included: they stand for themselves and carry no entry), CP932_DOUBLE set for a
// double-byte code, otherwise the single byte (0xA1-0xDF, or 0xA0, 0xFD-0xFF for
// U+F8F0-U+F8F3). Characters that stand twice get one code: the JIS X 0208 code before
// NEC row 13, that before the IBM extensions 0xFA-0xFC, that before the NEC-selected
// copies in rows 0xED-0xEE. One-way mappings (U+301C, U+00A5...) have no code.
uint16_t cp932_fromwide(uint16_t unit);
