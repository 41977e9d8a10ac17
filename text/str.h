// String, search and number helpers over the internal code.
//
// Text or string: an argument typed `const void*` is a text when text_ishandle says
// so, else a NUL-terminated string. Unless a routine says otherwise a text stands for
// its current line (line form, text_line); "field" routines read the TAB field at the
// text's cursor, or a string's first field up to NUL, TAB, CR or LF (text_fieldptr).
// Where a routine takes a pointer and a byte count, a text handle stands for the start
// of its current line and the count is clamped to the bytes that lie contiguous there.
// Nothing here reads past the end of a text's form.
//
// Every search and comparison steps by whole characters (chr_seqlen, tolerant rule)
// unless its comment says "at every byte". Null main arguments give 0, null or -1;
// number parsers never fail: a byte that cannot continue the number ends it.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// ---- Copies and duplicates (n counts the terminating NUL) ----

// Copies the source whole when it is shorter than n bytes; else as much as fits in
// n - 1 bytes without cutting a character; always terminates when n > 0. Returns dst.
char* str_copyn(char* dst, const void* src, size_t n);
// str_copyn with the source's length given (the source need not be terminated).
char* str_copynlen(char* dst, const void* src, size_t srclen, size_t n);
// str_copynlen of the source's field.
char* str_copyfield(char* dst, const void* src, size_t n);
// Exactly len bytes and a NUL; unbounded. Returns dst.
char* str_copybytes(char* dst, const void* src, size_t len);
// New copy with its NUL (mem_free); null for null or on failure.
char* str_dup(const void* s);
// New block of len + 1 bytes: the bytes and a NUL; null on failure.
char* str_dupn(const void* src, size_t len);
// Length of the field; 0 for null.
int64_t str_len(const void* x);

// Last occurrence of the byte within len bytes; null when absent.
void* str_memrchr(const void* range, int byte, size_t len);

// ---- Comparisons (only the sign of a result is meaningful) ----

// At most n bytes, ASCII case folded, double-byte and three-byte characters compared
// exactly; 0 at a NUL in both.
int str_nicmp(const void* a, const void* b, size_t n);
int str_icmp(const void* a, const void* b);
// As str_nicmp, with backslash and slash equal.
int str_pathncmp(const void* a, const void* b, size_t n);
// Length of the word when the text starts with it (case folded) and the byte after
// it is no identifier character (chr_class CHR_IDENT); else 0.
size_t str_istartword(const void* text, const void* word);
size_t str_istartwordn(const void* text, const void* word, size_t wordlen);
size_t str_startword(const void* text, const void* word);  // case-sensitive
// The current lines of two texts or strings: bytes, respectively str_nicmp, over at
// most n bytes; the end of a line compares as a NUL.
int str_ncmptext(const void* a, const void* b, size_t n);
int str_nicmptext(const void* a, const void* b, size_t n);
// The shorter line first (-1 or 1); lines of one length by str_nicmp.
int str_icmptext(const void* a, const void* b);

// ---- Leading runs ----

size_t str_identlen(const void* s);   // letters, digits, "$", "_"
size_t str_identlen2(const void* s);  // the same and "-"
size_t str_digitlen(const void* s);   // decimal digits
size_t str_blanklen(const void* s);   // spaces and TABs

// ---- Searches: pointers into the searched bytes, null when absent ----
// An empty pattern finds nothing.

// Exact bytes at character starts.
const char* str_memfind(const void* range, const void* pat, size_t len, size_t patlen);
const char* str_strfind(const void* s, const void* sub);
// str_nicmp at character starts.
const char* str_nifindn(const void* range, const void* pat, size_t len, size_t patlen);
const char* str_istrfind(const void* s, const void* sub);
// str_nicmp at every byte, so a hit may start on a trail byte.
const char* str_nifind(const void* range, size_t len, const void* pat, size_t patlen);
// As str_nifindn, where neither the character before nor the byte after the match is
// an identifier character.
const char* str_nifindword(const void* range, const void* word, size_t len, size_t wordlen);
// The bytes of a character code (chr_tobytes), exactly, respectively case folded.
const char* str_chrn(const void* range, size_t len, uint32_t code);
const char* str_chr(const void* s, uint32_t code);
const char* str_ichrn(const void* range, size_t len, uint32_t code);
// Earliest character start where any character of the set stands.
const char* str_pbrk(const void* text, const void* set);
// Inside the field: a character equal to the code (a code below 256 only matches a
// one-byte character).
const char* str_findchr(const void* x, uint32_t code);
// Inside the field: the first character equal to any character of the set's field.
const char* str_findany(const void* x, const void* set);
// Inside the field, at character starts: the field of sub, exactly or case folded.
const char* str_findstr(const void* x, const void* sub);
const char* str_findistr(const void* x, const void* sub);
// Inside the field: just after "//", with the length up to the next "/" (or the
// field's end) stored through len; null without "//".
const char* str_urlhost(const void* x, int64_t* len);

// ---- A title from a range of a text ----

enum : int {
    RT_LINES = 1,     // join several lines
    RT_NAME = 2,      // name mode: "_" separators, no symbols
    RT_LONGNAME = 4,  // name mode up to width 40 instead of 20
};
// New work text holding a one-line title made from the lines of [start, end); null
// when start is not before end, a position is invalid or the title is empty.
HTEXT str_rangetitle(const void* t, int64_t start, int64_t end, int flags);

// ---- Case, numbers and formatting ----

// ASCII letters changed in place, trail bytes never touched; returns s. A text has
// its current line changed in place (without undo).
void* str_lower(void* s);
void* str_upper(void* s);

// Decimal with a leading "-" and a NUL (radix is not consulted); returns buf.
char* str_itoa(int32_t value, char* buf, int radix);
// 0 for null or a first byte of class CHR_BLANK; else an optional "-" and decimal
// digits up to the first non-digit.
int64_t str_atoi(const void* s);
int64_t str_atol(const void* s);
// Two decimal digits: p[0] * 10 + p[1] - 528, unvalidated.
int str_atoi2(const void* p);
// A decimal number (optional sign, digits, "." and fraction digits) times 10,
// respectively 100; further fraction digits are cut, not rounded.
int64_t str_atofix10(const void* s);
int64_t str_atofix100(const void* s);
// Base-36 digits ("0"-"9", letters of either case) while they last: the value is
// stored, the number of bytes read returned.
int str_atoi36n(const void* s, int32_t* value);
// At most count digits; 0 for null.
int64_t str_atol36n(const void* s, int count);
int64_t str_atol36(const void* s);
// 0-15 for a hexadecimal digit, 0 for anything else.
int chr_hexval(uint32_t code);
// Two hexadecimal digits; -1 when either byte is NUL.
int str_hexbyte(const void* p);
// Decimal floating point (C locale); false with 0 stored for null or a leading
// CHR_BLANK byte; else whether the value is not 0.
bool str_atof(const void* s, double* out);
// Integral part through whole, fraction through frac and returned, both signed.
double str_modf(const double* value, double* whole, double* frac);

// Formats with the system's formatter (text/format.h: "%id", "%p" ...) into buf,
// terminator included (unbounded: the caller gives room); a null format leaves buf
// untouched. A text as the format stands for its current line. Returns buf.
char* str_sprintf(char* buf, const char* format, ...);
// 1 when the string holds a match of the pattern, a regular expression written in parentheses
// ("(ab+c)"); 0 for no match, for a pattern not in parentheses and for one that does not compile.
int str_regex_match(const char* s, const char* pattern);

// Appends at out's cursor the comment that belongs to the declaration at pos within
// [bufstart, bufend): mode 0 the comment after it, modes 1 and 2 the comment lines
// above its line (mode 2 lets one line without comment stand between). The comment
// starts with "//". Returns the bytes appended, 0 when none.
int64_t str_skipcomment(HTEXT out, const char* pos, const char* bufstart, const char* bufend, int mode);
