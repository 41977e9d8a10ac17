// Conversion of a whole text between full-width and half-width characters and between
// hiragana and katakana, by an options record or a packed 16-bit mode code.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Option keys of the conversion record (values: 0 leave, 1 and 2 as below).
enum : uint32_t {
    WCV_LETTERS = 2260513,      // 1 to half width, 2 to full width
    WCV_DIGITS = 18913,         // the same; 1 also takes the marks after a digit (code only)
    WCV_PUNCT = 1191457416,     // 1 half, 2 full, 3 half with 、。，．・「」 too
    WCV_BLANK = 32660609,       // 1 full-width blank to space, 2 space to full-width blank
    WCV_KATAKANA = 515233,      // 1 full to half width, 2 half to full width, 3 to hiragana
    WCV_HIRAGANA = 385561,      // 1 to half-width katakana, 2 to katakana
};

// The full-width Shift-JIS code (lead << 8 | trail) of the one-byte character a: ASCII 0x20 to
// 0x7F and half-width kana 0xA0 to 0xDF; 0 for any other byte. When a is a kana byte and b a
// voiced or semi-voiced mark, the result is negated: the caller drops the mark (combined or not).
int32_t chr_to_zenkaku(uint8_t a, uint8_t b);

// Converts the whole text in place and leaves its cursor at the end. code 0 takes the modes
// from options; otherwise bits 0-3 letters, 4-7 digits, 8-11 punctuation, 12-15 blank and
// no kana modes. The text itself is returned (null for none).
HTEXT text_convert_width(HTEXT t, HTEXT options, uint32_t code);
// Typed input by the text's input-conversion word (the same four fields as code): converts the
// characters of work in place; word 0 leaves them. The second argument is unused (null).
void text_conv_input(HTEXT work, void* unused, uint16_t word);

// 1 when start is the start of a line of t and end the start of the line after it.
int text_is_whole_line(HTEXT t, int64_t start, int64_t end);
