// The formatter: printf-like output that always goes into a new text, never into a
// caller's buffer, so nothing it prints is cut short.
//
// Besides the usual integer, character and string conversions it knows the system's
// own vocabulary: fields ("%cs"), counted bytes ("%ns"), whole texts ("%ts"), UTF-16
// ("%ws"), escaped bytes ("%es"), menu paths ("%ms"), identifier names ("%id", "%Id",
// "%ID"), base 36 ("%zd", "%zp"), fixed point ("%.d", "%..d"), record identifiers
// ("%m"), dates ("%t", "%gt", "%yt"), 64-bit values ("%p", "%xp"), and in PDF mode
// "%Ld", "%Rd", "%xd", "%S", "%WS", "%Ws", "%Cs".
//
// Arguments: integer conversions take an int, "%p" "%xp" "%zp" a 64-bit value, the
// others a pointer; "%e" and "%f" take a pointer to a double; "%ns" takes a pointer and
// an int length; a "*" width takes an int before the conversion's own argument. From an
// array every argument is one 64-bit slot, of which integers use the low 32 bits.
// A text argument where a string is expected stands for its current line ("%cs": its
// field at the cursor), and so does a text given as the format.
//
// Widths pad with spaces, or "0" after a leading zero, on the left only; strings and
// texts are never padded. Nothing fails: an unknown conversion prints nothing and takes
// no argument, a null pointer prints nothing.
#pragma once
#include <cstdarg>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Mode bits; the two may be combined.
enum : int {
    TFMT_PDF = 1,   // PDF conversions too; the result keeps LF line ends (lfmode 1)
    TFMT_ARGS = 2,  // the arguments are an array of 64-bit slots
};

// Widths above this are cut to it (a wild width from a macro stays small).
constexpr int TFMT_MAXWIDTH = 4096;

// New work text (one reference, the caller's) holding the output; null only when no
// text can be had. A format that is a text is read as its current line.
// From a variadic list (TFMT_ARGS is ignored here).
HTEXT text_vformat(const void* format, va_list ap, int mode);
// From an array of 64-bit slots (TFMT_ARGS is implied). With nslots >= 0, arguments
// beyond the array read as 0 (nothing for pointers), so a format that asks for more
// than a macro gave cannot read past its slots; -1 trusts the format.
HTEXT text_vformat(const void* format, const uint64_t* slots, int mode, int64_t nslots = -1);

// Mode 0 over a variadic list.
HTEXT text_vformatf(const void* format, va_list ap);
// Mode 0, respectively mode 1, over its own arguments.
HTEXT text_newf(const void* format, ...);
HTEXT text_newfpdf(const void* format, ...);
// Formats in mode 1 when t keeps LF line ends (lfmode 1), else mode 0, inserts the
// output at t's cursor and moves the cursor past it; returns the bytes inserted.
int64_t text_printf(HTEXT t, const void* format, ...);
