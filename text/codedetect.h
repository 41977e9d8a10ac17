// Detection of the code of loaded bytes: byte-order marks, the LF-NUL pattern of UTF-16,
// then a scan of byte patterns that tells ASCII, ISO-2022-JP, Shift-JIS, EUC-JP, UTF-8
// and 8-bit Latin apart. The whole content of the text is read, across its gap; a
// byte 26 (Ctrl-Z) reads as the end.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Scan classes of code_scan and code_scanbytes.
enum : int {
    CODE_SCAN_ASCII = 1,
    CODE_SCAN_UNSURE = 2,  // Shift-JIS or EUC-JP
    CODE_SCAN_JIS = 3,
    CODE_SCAN_SJIS = 4,
    CODE_SCAN_EUC = 5,
    CODE_SCAN_UTF8 = 6,
    CODE_SCAN_LATIN = 7,
};

// The code id the text's bytes are in; 0 when empty or undecided.
uint32_t code_detect(HTEXT t);
// CODE_UNI, CODE_UNIBE, CODE_UNIB, or 0.
uint32_t code_detectutf16(HTEXT t);
// Whether the first LF in the buffer stretch [start, end) is directly followed, within
// it, by a NUL byte.
bool code_nulafterlf(HTEXT t, int64_t start, int64_t end);
// Scan class 1-7; the cursor is put back.
int code_scan(HTEXT t);
// Scan class from byte patterns alone; moves the cursor.
int code_scanbytes(HTEXT t);
// Whether the bytes are UTF-8 (sequences of two to four bytes) throughout, or at least
// up to their 101st three-byte sequence; moves the cursor.
bool code_isutf8(HTEXT t);
// The byte at the cursor, the cursor then advanced; 26 at the end.
int code_getbyte(HTEXT t);
// The byte at the cursor plus offset; 26 beyond the end.
int code_peekbyte(HTEXT t, int64_t offset);
