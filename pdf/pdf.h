// The PDF state of a PDF text.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// After an insertion (phase 0) or deletion (phase 3) in a PDF text.
void pdf_track_edit(HTEXT t, int64_t phys, int64_t len, int phase);
// Frees the PDF state; the text's pdf field becomes null.
void pdf_detach(HTEXT t);
// The editable region of a PDF text (logical start and end); 0 when none is set.
int pdf_edit_region(HTEXT t, uint64_t* start, uint64_t* end);

// Writers of PDF syntax, used by the formatter's PDF mode.
// The value in decimal, padded on the left with "0" to 10 characters (not cut when
// longer); returns the end of what was written (not terminated).
char* pdf_putnum10(char* buf, int32_t value);
// Flags of pdf_putwstr.
enum : int {
    PDFW_TEXT = 0x1,     // a PDF text string: literal when it can be, else hexadecimal with "feff"
    PDFW_BYTES = 0x8,    // one byte per unit: literal when it can be, else "%02x" per unit
    PDFW_HEX4 = 0x400,   // with PDFW_BARE: four hexadecimal digits per unit
    PDFW_BARE = 0x800,   // no delimiters
};
// Writes count units (-1: up to the 0 unit) of a UTF-16 string at t's cursor as a PDF
// string and moves the cursor past it; returns the bytes written, 0 for a null string.
int64_t pdf_putwstr(HTEXT t, const uint16_t* w, int64_t count, int flags);

// At an object head ("12 0 obj": digits, spaces, digits, spaces, "obj" followed by no letter
// or digit) before end: its length through "obj", else 0.
int pdf_match_obj(const char* p, const char* end);
