// The head of an HTML document: the DOCTYPE with its XML declaration and html start line,
// the charset names of those lines and of the Content-Type meta line, and reading both back.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// DOCTYPE choices (packed names of the choices).
enum : uint32_t {
    DOCTYPE_X11 = 32140,
    DOCTYPE_X10BA = 41652217,
    DOCTYPE_X10ST = 41652848,
    DOCTYPE_X10TR = 41652882,
    DOCTYPE_X10FR = 41652378,
    DOCTYPE_H401ST = 537094208,
    DOCTYPE_H401TR = 537094242,
    DOCTYPE_H401FR = 537093738,
    DOCTYPE_H500 = 415719,
};

// Removes the text's XML declaration, DOCTYPE and html start lines (from the top) and writes
// those of doctype in their place with the charset's name; an unknown doctype writes nothing.
void html_write_doctype(HTEXT t, uint32_t doctype, uint32_t charset);
// "iso-2022-jp", "euc-jp", "utf-8" or "shift_jis"; null for any other code.
const char* html_charset_name(uint32_t charset);
// The DOCTYPE choice the text declares, 0 without a declaration.
uint32_t html_detect_doctype(HTEXT t);
// The character code the text declares (XML declaration, then Content-Type meta, then the
// text's own code); SJIS when none gives one.
uint32_t html_detect_charset(HTEXT t);
// Length of the run of letters, digits, "$", "_" and ":" at p.
int html_token_len(const char* p);
