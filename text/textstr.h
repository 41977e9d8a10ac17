// Text-or-string operations: the forms a text or string argument takes, copies,
// comparisons, reading back from the cursor, whole-text assignment, pointer arrays.
//
// Forms (a null argument has every form empty: null pointer, length 0):
// - line form (text_line): a text's cursor line without its line break; a string whole;
// - field form: the TAB field that holds a text's cursor, ending before the next TAB,
//   CR LF or LF; a string up to its first TAB, CR, LF or NUL;
// - whole form: all of a text's content, or a string whole.
// Pointers into a text's buffer stay valid until the text changes. No locks are taken
// here: a text shared between threads is locked by its user.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// ---- Forms and copies ----

// New text: a copy of the content converted to the text's own code (Shift-JIS when it has
// none), as a save would write it; null when the conversion fails.
HTEXT text_encode_copy(HTEXT t);

const char* text_lineptr_cur(const void* x);
// Field form; its length through len (optional).
const char* text_fieldptr(const void* x, int64_t* len);
// The field that holds a physical position; null and 0 without a buffer.
const char* text_fieldat(HTEXT t, int64_t phys, int64_t* len);
// The whole text as bytes; empty for a null text.
std::string text_string(HTEXT t);
// The logical bytes [from, to) without moving the gap (physical positions others hold stay).
std::string text_range_string(HTEXT t, int64_t from, int64_t to);
// New NUL-terminated copies (mem_free); null when the form is null.
char* text_linedup(const void* x);
char* text_fielddup(const void* x);
// New UTF-16 copies (mem_free).
uint16_t* text_linedupw(const void* x);
uint16_t* text_fieldw(const void* x);
// Whole length of a text, strlen of a string, 0 for null.
int64_t text_anylen(const void* x);
// First visible byte; null when none.
char* text_topptr(HTEXT t);
// New copy of all the content (both sides of the gap, the visible range not applied),
// NUL-terminated unless the text has a record size; null without buffer or memory.
char* text_dupbytes(HTEXT t);
// Makes the content contiguous (gap to the end) and returns the pointer for a logical
// position; null without buffer or beyond the end.
char* text_contigat(HTEXT t, int64_t log);
// Pointer into the buffer for a logical position; null for -1, without buffer or
// beyond the end.
char* text_posptr(HTEXT t, int64_t log);
// n aligned back to the start of the character holding it within the field form; the
// field's length when n is at or beyond it.
int64_t text_fieldcol(const void* x, int64_t n);
// Words 3 to 6 (rec[2] to rec[5]) of the macro API's layout record: 0, the gap
// start, the gap end, the buffer size. 1, or 0 for a null text.
int text_bufinfo(HTEXT t, int64_t* rec);

// ---- Comparison and matching of field forms ----

enum : uint32_t {
    TCF_PATH = 0x1,         // path order: case ignored, "\" equal to "/"
    TCF_NOCASE = 0x100,     // ASCII case ignored
    TCF_WORD = 0x20000,     // text_fieldmatch: b may occur as a whole word
};
// Byte order over the shorter length, then the shorter field first. Null sorts as
// an empty field.
int text_cmp(const void* a, const void* b);
int text_cmpi(const void* a, const void* b);
int text_cmpfieldsf(const void* a, const void* b, uint32_t flags);
// Each field first cut to maxlen bytes (negative: no limit); TCF_NOCASE only.
int text_cmpfields(const void* a, const void* b, int64_t maxlen, uint32_t flags);
// 1 when a's field equals b's line form; with TCF_WORD and b shorter, 1 when b occurs
// in the field as a whole word.
int text_fieldmatch(const void* a, const void* b, uint32_t flags);

// ---- Reading back from the cursor (little-endian; 0 when too few bytes precede,
// the cursor then unmoved) ----

int text_popbyte(HTEXT t);
int text_popword16(HTEXT t);
uint32_t text_popint32(HTEXT t);
uint32_t text_popint32b(HTEXT t);

// ---- Whole-text assignment ----

// Empties dst (fresh 250-byte buffer), inserts src's content (its visible range when
// restricted), takes src's cursor, file name, hasname, filetime, textheader, code and
// newline. 0 when the insert fails, else 1.
int text_assign(HTEXT dst, const void* src);

// ---- Pointer arrays: texts of 8-byte records holding pointers (record n is 1-based) ----

int64_t text_pushptr(HTEXT a, const void* p);
int64_t text_unshiftptr(HTEXT a, const void* p);
void* text_ptrrec(HTEXT a, int64_t n);
// k records before the last (0 = last); null when k is not below the count.
void* text_ptrfromend(HTEXT a, int64_t k);
// 8 when record n was removed, else 0.
int text_delptr(HTEXT a, int64_t n);
int text_popptr(HTEXT a, int64_t k);
int text_removeptr(HTEXT a, const void* p);
// text_free of every text held, last record first; the array stays. 0 for null.
int text_freeptrs(HTEXT a);
