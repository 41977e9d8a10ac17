// TAB-separated fields and tagged words of a line.
//
// A line runs to CR LF, LF or the end; a field runs from the line start or a TAB to the
// next TAB, CR, LF or NUL. Fields are numbered from 1 and an empty line has one empty
// field. Scans step by whole characters, and over a text they never leave the text's
// current line.
//
// A field selector below 100 is a field number; from 100 up it is the packed identifier
// of a tag name. A tagged word is NAME:value; three line layouts carry them, chosen by
// STRF_ flags: the word layout (words of the first field), the field layout (TAB fields
// from field 6, or from field 4) and the plain layout (every field). A text's layout
// follows its document kind: 'f' word layout, 'g' field layout from 6, else plain.
//
// Text or string (`const void*`): a text handle stands for its current line, or where
// said, for the field under its cursor; anything else is a NUL-terminated string.
// Changing routines take a text handle and edit through the text's ordinary delete and
// insert, with undo and change hooks.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : int {
    STRF_PLAIN = 0,
    STRF_WORDS = 1,   // the first field's space-separated words
    STRF_FIELDS = 2,  // TAB fields from field 6
    STRF_FROM4 = 4,   // with STRF_FIELDS: from field 4
};

enum : uint32_t { STRF_SELMIN = 100 };  // selectors from here on are tag identifiers

// ---- Words and field ends ----

// After the leading spaces and TABs; null for null.
const char* str_skipblanks(const char* s);
// Bytes up to the first CHR_BLANK byte or NUL, by whole characters; 0 for null.
int64_t str_wordlen(const char* s);
// Past the current word and the spaces and TABs after it.
const char* str_nextword(const char* s);
// The NUL, TAB, CR or LF that ends the field at p; null for null.
const char* str_fieldend(const char* p);
// Field n of a line as a string (empty when the line has no such field).
std::string str_fieldstr(const std::string& line, int n);
// A string's first field length; for a text the bytes from its cursor to the end of the
// field there. 0 for null.
int64_t str_fieldlen(const void* x);
// Length of the field (a text: the field at its cursor) up to the first space in it.
int64_t str_fieldlenword(const void* x);

// ---- Reading fields ----

// First byte of field n of the text's current line or the string's first line; null
// for null, for n = 0 and when the line has fewer than n fields.
const char* str_field(const void* x, int n);
const char* str_textfield(HTEXT t, int n);
// New NUL-terminated copy of field n (mem_free); null when there is no such field.
char* str_fielddup(const void* x, int n);
// Number of the field of line that holds p (a TAB or the line's end belongs to the field
// it ends); 0 when p lies before line or beyond the line's end.
int str_fieldindex(const char* line, const char* p);
// str_field for a selector below 100, str_tagvalue from 100 up.
const char* str_fieldorlabel(const void* x, uint32_t sel);

// ---- Tagged words ----
// Values point into the line: a word-layout value runs to the next space
// (str_fieldlenword), a field value to the field's end (str_len).

// The value of the tagged word named by id in the line, null when absent. With id 0: the
// word layout gives the first field's end, the plain layout the first field without a
// colon, the field layout null.
const char* str_tagfield(const char* line, uint32_t id, int flags);
// str_tagfield on the text's current line with the text's layout, or on the string with
// the plain layout; null for null.
const char* str_tagvalue(const void* x, uint32_t id);
// The value as a decimal number (optional "-" and digits), as a packed identifier, as a
// base-36 number; 0 when absent.
int64_t str_tagint(const void* x, uint32_t id);
uint32_t str_tagid(const void* x, uint32_t id);
int64_t str_tagb36(const void* x, uint32_t id);

// ---- Changing the fields of a text's current line ----

// Cursor to the start of field n; 1, or 0 when there is no such field.
int str_gotofield(HTEXT t, int n);
// Cursor forward to the end of the field at the cursor (its TAB, CR, LF or the end); 1.
int str_skipfield(HTEXT t);
// Cursor to the end of field n; 1, or 0 when there is no such field.
int str_gotofieldend(HTEXT t, int n);
// Deletes field n with the TAB after it (the last field keeps the TAB before it); the
// bytes deleted, 0 when there is no such field or nothing to delete.
int64_t str_deletefield(HTEXT t, int n);
// Deletes field n's content, keeping its TABs; cursor at its start. 1 on success (also
// when already empty), 0 when there is no such field or the deletion fails.
int str_clearfield(HTEXT t, int n);
// Deletes field n and every field after it, and for n above 1 the TAB before field n;
// the bytes deleted, 0 when there is no such field.
int64_t str_cutfields(HTEXT t, int n);
// Replaces field n by the first field of s, first extending a shorter line with TABs;
// cursor after the value. 1, or 0 when the field cannot be cleared or the value not
// inserted.
int str_setfield(HTEXT t, int n, const void* s);
int str_setfieldint(HTEXT t, int n, int32_t value);
// Replaces the field at t's cursor by the first field of s (a text: its field at its
// cursor); the cursor stays before the new bytes. t, or null when t is not a text or the
// field cannot be replaced.
HTEXT str_replacetext(HTEXT t, const void* s);

// ---- Splitting and joining whole texts ----
// Line breaks written here are CR LF, or LF in a text that keeps LF.

// Every occurrence of the one-character separator becomes a line break, and a non-empty
// text gets one more line break at its end.
void str_splitlines(HTEXT t, const char* sep);
void str_splitsemi(HTEXT t);
void str_splitcomma(HTEXT t);
// Every line break becomes ";" (runs of them one ";"); a line break at the very end goes.
void str_joinsemi(HTEXT t);
