// Link finding: the URL, mail address, quoted name of an existing file, tag target, markup
// segment, field link or file-reference line on the text line that holds a position.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Link kinds.
enum : uint32_t {
    LINK_URL = 27876,
    LINK_MAIL = 9006240,
    LINK_QUOTEDFILE = 10732649,
    LINK_TAGTARGET = 4360,
    LINK_SEGMENT = 17736644,
    LINK_TAG1 = 29197,         // inline tag of identifier 1
    LINK_TAG4360 = 37842376,   // inline tag of identifier 4360
    LINK_TAGX = 1187873573,    // inline tag of that identifier
    LINK_FIELD = 2251667,
    LINK_FILEREF = 627269227,
};

// Options of syn_find_link.
enum : int {
    SYNL_ANYWHERE = 1,  // a link anywhere on the line, not only one holding the position
    SYNL_NOFILEREF = 2,  // never the file-reference line
    SYNL_SCHEME = 4,    // only: does a scheme and "://" start at the position
};

// The first byte of the link at (or with SYNL_ANYWHERE, on the line of) the physical buffer
// offset phys; its length and kind stored; null (outputs untouched) when there is none.
const char* syn_find_link(HTEXT t, int64_t phys, int64_t* len, uint32_t* kind, int options);
// Where a URL or mail address that continues at start ends, before eol at the latest. Full-
// width brackets nest, an ideographic space ends it, "," ends a mail address; an at sign
// sets *mail.
const char* syn_url_end(const char* start, const char* eol, int* mail);
// The closing double quote when a quoted name starts at p (the byte before p is the opening
// quote) and names an existing file; null otherwise. With skipdrive a name that resolves to
// "A:" is never probed.
const char* syn_quoted_file(HTEXT t, const char* linestart, const char* p, int skipdrive);
// A new text with the name resolved against the text's file path ("/" without one).
HTEXT syn_link_path(HTEXT t, const char* name);
// Macro function 158: mode 0 appends the link at the cursor to out and answers its kind;
// mode 572051 asks the HTML layer for the markup link at the cursor (LINK_URL when found).
uint32_t syn_macro_link(HTEXT t, HTEXT out, uint32_t mode);
uint32_t syn_open_link(HTEXT t, HTEXT out, uint32_t mode);  // its macro name
// The length of a scheme, "://" and the URL characters after it at p; 0 without "://".
int64_t syn_scheme_len(const char* p);
