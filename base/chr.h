// Character classes of the internal code and the scanners built on them.
// Invariant: every scan of internal-code bytes classifies through chr_class and
// steps by whole characters; chr_class is filled once at start-up, read-only after.
#pragma once
#include <cstdint>
#include <cstddef>

enum : uint32_t {
    CHR_SJISLEAD = 0x0001,
    CHR_SJISTRAIL = 0x0002,
    CHR_KANA = 0x0004,
    CHR_EXLEAD = 0x0008,
    CHR_DIGIT = 0x0010,
    CHR_UPPER = 0x0020,
    CHR_LOWER = 0x0040,
    CHR_BLANK = 0x0080,
    CHR_IDEXTRA = 0x1000,
    CHR_EOL = 0x2000,
    CHR_URL = 0x4000,
    CHR_ALPHA = 0x0060,  // letter
    CHR_ALNUM = 0x0070,  // letter or digit
    CHR_IDENT = 0x1070,  // identifier character
};

extern uint32_t chr_class[256];
extern const unsigned char chr_fullwidth_table[90 * 2 + 1];

void chr_init();
// Class of a character code held as an integer: only single-byte codes have one.
inline uint32_t chr_classof(uint32_t code) { return (code & 0xFFFF00u) ? 0 : chr_class[code & 0xFF]; }

int code_charlen(const char* p);
size_t str_validlen(const char* s);
const char* str_lastchar(const char* s);
char* chr_tobytes(uint32_t code, char* out);
bool chr_islineend(const char* p);
// Line scanners: positions are byte offsets from base. Backward scans read at most max
// bytes before pos and never before base; the byte at pos must be readable.
int64_t str_linestartback(const char* base, int64_t pos, int64_t max);
int64_t str_linestart(const char* base, int64_t pos, int64_t max, int64_t dflt);
int64_t str_lfback(const char* base, int64_t pos, int64_t max);
int64_t str_lfstart(const char* base, int64_t pos, int64_t max, int64_t dflt);
int64_t str_crback(const char* base, int64_t pos, int64_t max);
int64_t str_lineendpos(const char* base, int64_t start, int64_t count);
int64_t str_lfpos(const char* base, int64_t start, int64_t count);
uint16_t chr_tohalfwidth(const char* p);
// Offset of the first character of a Shift-JIS string equal to code, or -1.
int chr_findsjis(uint16_t code, const char* s);
bool chr_isnarrow(uint16_t unit);
int chr_fwdigit(uint32_t code);
// Length of the character at p (CR LF, surrogate pairs and variation selectors as one);
// an invalid sequence gives 0 when strict is 1, else 1.
int chr_seqlen(const char* p, int strict);
// The folding of the character at p for search and completion: an accented Latin letter in
// the three-byte form gives its upper-case base letter ("é" 'E', "ß" 'Z'), another three-byte
// character its lead byte, any other character its first byte with ASCII letters upper-cased.
unsigned chr_fold_accent(const char* p);
