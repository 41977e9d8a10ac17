// The PDF font slots of screen faces: the slot (247411000 + n) a face maps to, the screen face
// of a slot and of a PDF font name, a slot's style and kind, the widths of the proportional
// standard fonts, and the advance of a unit by a font's PDF metrics. Every view font carries
// its two slots, and the layout measures and places its lines by them.
#pragma once
#include <cstdint>

struct FONTMETRICS;

constexpr uint32_t PDF_FONT_BASE = 247411000u;  // font slot identifiers 247411000 + n

// ---- Faces and font slots ----
// The style flag of font_* calls that asks for the Latin standard fonts.
constexpr uint32_t PDF_FACE_LATIN = 0x40000;
// The slot (247411000 + n) a screen face maps to; a leading "@" is skipped.
uint32_t pdf_font_slot(const char* face, uint32_t flags);
// The screen face of the slot the face maps to.
const char* pdf_font_face(const char* face, uint32_t flags);
// The screen face of a PDF font name; null stays null, unknown names are kept.
const char* pdf_font_screen_face(const char* name);
// 256 for the bold slots, 1024 for the italic and oblique ones, else 0.
uint32_t pdf_font_style_bits(uint32_t slot);
// 84 ('T') for the Japanese slots 20-25, else 73 ('I').
int pdf_font_kind(uint32_t slot);
// The 96 widths of the characters 32-127 in 1/330 of the size: Times-Roman and Times-Italic,
// the three Helvetica slots; null for every other slot.
const uint16_t* pdf_font_widths(uint32_t slot);
// The advance of a UTF-16 unit in device units: the em at 128 and above (half for combining
// marks U+0300-U+036F and half-width forms U+FF61-U+FF9F), below 128 the width table, 60 % for
// Courier, else half an em.
int32_t pdf_char_width(const FONTMETRICS* m, uint32_t unit);
