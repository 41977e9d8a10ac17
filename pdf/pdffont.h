// The font objects of an exported document, one per font number, and PDF names.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Base-font names of the two Japanese families when the environment settings leave them empty.
constexpr const char* PDF_GOTHIC_DEFAULT = "KozGoPr6N-Medium";
constexpr const char* PDF_MINCHO_DEFAULT = "KozMinPr6N-Regular";

// Writes the font object of the identifier (247411000 + n) into a new object of the document and
// returns its number; 0 without writing for 9-19 and identifiers outside 0-25.
int32_t pdf_write_fonts(HTEXT t, uint32_t fontid);
// Writes "/" and the string as a PDF name at t's cursor; a character longer than two bytes ends it.
void pdf_put_name(HTEXT t, const char* s);
// Writes one byte of a name: "#%02x" for bytes up to 32, above 126 and "%()<>[]{}/#".
void pdf_put_name_byte(HTEXT t, uint8_t b);
