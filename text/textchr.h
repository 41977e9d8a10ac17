// Characters at a pointer and at the cursor, character kinds, per-line keys.
// A character is a whole sequence of the internal code: CR LF, a surrogate pair and a
// character with its ideographic variation selector each count as one.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Character kinds: packed identifiers, compared as numbers.
enum : uint32_t {
    CK_NONE = 0,
    CK_ALNUM = 2258401,      // ASCII letters, digits, "$", "_"; Latin-like extended forms
    CK_SPACE = 32660609,     // TAB, space
    CK_LF = 438,             // LF, form feed, CR, Ctrl-Z
    CK_SYMBOL = 1191457416,  // other ASCII; extended units 128-191
    CK_ZSPACE = 1604781185,  // full-width space
    CK_KATA = 515233,
    CK_HIRA = 385561,
    CK_ZALNUM = 1574378977,  // full-width letters and digits
    CK_ZSYM = 1238593,       // other double-byte characters below 0x889F
    CK_KANJI = 18540945,
    CK_KANA = 515017,        // half-width katakana
};

// At a pointer.
int text_chrlen(const char* p);         // invalid sequences count one byte; 0 for null
uint32_t text_chrcode(const char* p);   // 0 for bytes that start no valid character
uint32_t text_chrclass(const char* p);  // CK_ kind
int text_iswordchr(const char* p);
int text_chrlenat(HTEXT t, int64_t phys);

// At the cursor.
char* text_curptr(HTEXT t);
char* text_lineptr(HTEXT t);
int text_iseof(HTEXT t);
int text_isbol(HTEXT t);
int text_gotobol(HTEXT t);
int text_nextchar(HTEXT t);
int64_t text_delchar(HTEXT t);
int64_t text_inschar(HTEXT t, uint32_t code);
int64_t text_addchar(HTEXT t, uint32_t code);
// text_addchar for a code of one to three bytes; 0 (nothing added) for a larger one.
int64_t text_addcode(HTEXT t, uint32_t code);
// Before bytes that start with next go in at the cursor: when the character before it is a
// lone lead byte that next would pair with, that byte becomes its kept form (U+DC00 + byte), so
// that it stays one character and what comes after it stays itself; the cursor stays behind
// it. 1 when it changed.
int text_keeplead(HTEXT t, unsigned char next);
// The same before the n bytes at the cursor are deleted, for the byte after them; the cursor
// stays before the bytes. 1 when it changed.
int text_keeplead_over(HTEXT t, int64_t n);
int64_t text_nbcount(HTEXT t);
int text_gotonbcol(HTEXT t, int64_t n);

// Line keys for a line record of t's line table (rec points at the record's first byte).
// Both store into the record and return what they stored.
int32_t text_lineheadid(HTEXT t, void* rec);
int text_linefence(HTEXT t, void* rec);
