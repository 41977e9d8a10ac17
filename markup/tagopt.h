// Tag options: the option words a quoted link may put before its file name (and the
// renderer reads after some open tags), read into a record text and written back; and the
// small searches within one line that the tag layer uses.
//
// An option word is "-", a name, optionally ".es", and optionally a value in parentheses:
// a number, a word, or text in double quotes (hex-escaped after ".es"). Each option is a
// field of the record named by its packed identifier; the body (the first word that is no
// option) is field TAGOPT_BODY. Searches step by whole characters and stop at the end of
// the line (NUL, CR, LF, 0x1A).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : uint32_t {
    TAGOPT_BODY = 654953,  // record field of the body
    // How tag_option_form writes a value back.
    TAGOPT_NUMBER = 12188,   // -NAME(value)
    TAGOPT_ESCAPED = 199,    // -NAME.es("escaped value")
    TAGOPT_QUOTED = 25362,   // -NAME("value")
};

// The first occurrence of s at or after p before the end of the line; null when none (or
// for an empty s). Native function 585.
const char* tag_find_inline(const char* p, const char* s);
// The first single-byte character equal to byte before the end of the line.
const char* tag_find_byte(const char* p, int byte);
// The first occurrence of the NUL-terminated s lying within [p, p + len); null for a null s.
const char* tag_find_str(const char* p, int64_t len, const char* s);

// Reads option words from p (up to end when given) into rec (may be null) and returns the
// body: the first word that is no option, or with an end given everything from it to the
// end. The body goes into TAGOPT_BODY as well and its length into *len. Null when no body
// remains.
const char* tag_options_parse(const char* p, const char* end, HTEXT rec, int64_t* len);
// The same without the length. Native function 586.
const char* tag_options_read(const char* p, const char* end, HTEXT rec);
const char* tag_scan_words(const char* p, const char* end, HTEXT rec);  // its macro name
// TAGOPT_NUMBER, TAGOPT_ESCAPED or TAGOPT_QUOTED for a value (up to its line end).
uint32_t tag_option_form(const char* value);
// Writes the record's options, then its body, at the target's cursor as option words; the
// cursor stays before them. The bytes inserted (0 when either is null). Native function 587.
int64_t tag_options_write(HTEXT target, HTEXT rec);
int64_t tag_attrs_from_record(HTEXT target, HTEXT rec);  // its macro name
