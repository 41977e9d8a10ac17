// The internal code and its conversion to and from UTF-16; code identifiers and names.
// Internal code: ASCII, code page 932 double-byte and half-width kana bytes, and the
// three-byte form for every other UTF-16 unit (lead 0x80 below 0x8000, else 0xA0; then
// 0x40 + (u & 0x7FFF) / 188 and 0x40 + (u & 0x7FFF) % 188), so no unit is ever lost.
// No state is held and the tables are constant: any thread may convert.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/chr.h"
#include "base/cp932.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Character codes: packed identifiers of their names, used as plain numbers.
enum : uint32_t {
    CODE_NONE = 0,
    CODE_SJISEX = 1166098236u,  // the internal code
    CODE_SJIS = 899767,         // code page 932 without the three-byte form
    CODE_EUC = 7239,
    CODE_JIS = 13303,           // ISO-2022-JP
    CODE_UTF = 27942,           // UTF-8 without byte-order mark
    CODE_UTFB = 1005914,        // UTF-8 with byte-order mark
    CODE_UNI = 27729,           // UTF-16 little-endian with byte-order mark
    CODE_UNIB = 998246,         // UTF-16 little-endian without byte-order mark
    CODE_UNIBE = 35936861,      // UTF-16 big-endian with byte-order mark
    CODE_EURO = 261159,         // 8-bit Latin: bytes 0x80-0xFF are U+0080-U+00FF
    CODE_ASCII = 2570301,
};

// MIME types and transfer encodings (code_mimetypeid, code_transferencid).
enum : uint32_t {
    MIME_HTML = 399648,
    MIME_MIX = 17196,
    MIME_ALT = 1748,
    MIME_PLAIN = 27435362,
    MIME_STREAM = 1183296001,
    MIME_IMAGE = 15724625,
    MIME_RSS = 24031,
    MIME_XML = 31584,
    TENC_SEVEN = 32174690,
    TENC_BASE = 95297,
    TENC_QP = 628,
    TENC_UU = 777,
    TENC_EIGHT = 8827364,
};

// ---- UTF-16 and the internal code ----

// UTF-16 units to internal code. count -1 converts up to and including the 0 unit;
// size 0 only counts. Returns the bytes written (or counted), 0 when out runs out of room.
int64_t code_wtomb(const uint16_t* w, int64_t count, char* out, int64_t size);

// The internal-code bytes of one UTF-16 unit, as code_wtomb writes them; returns 1-3.
// Only the kana bytes are single-byte codes here: the code page's bytes 0xA0 and
// 0xFD-0xFF for U+F8F0-U+F8F3 are a three-byte lead and bytes that start no character
// in the internal code, so those four units take the three-byte form.
inline int code_wtomb1(uint16_t u, char* out) {
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    uint16_t e = cp932_fromwide(u);
    if (e & CP932_DOUBLE) {
        out[0] = static_cast<char>(e >> 8);
        out[1] = static_cast<char>(e);
        return 2;
    }
    if (e && (chr_class[e] & CHR_KANA)) {
        out[0] = static_cast<char>(e);
        return 1;
    }
    unsigned v = u & 0x7FFFu;
    out[0] = static_cast<char>(u < 0x8000 ? 0x80 : 0xA0);
    out[1] = static_cast<char>(0x40 + v / 188);
    out[2] = static_cast<char>(0x40 + v % 188);
    return 3;
}

// Whether the three-byte lead at p can start a character within n bytes: each of its
// tail bytes there is 0x40 or above, as chr_seqlen reads them (true when the count cuts
// the tail short after bytes that pass).
inline bool code_extail(const char* p, int64_t n) {
    return (n < 2 || static_cast<unsigned char>(p[1]) >= 0x40) && (n < 3 || static_cast<unsigned char>(p[2]) >= 0x40);
}

// Internal code to UTF-16. count -1 converts up to and including the NUL; size (in
// units) 0 only counts. Returns the units written (or counted), 0 when out runs out of
// room. Bytes that start no character are dropped (a three-byte lead among them when a
// tail byte is below 0x40, so it never takes a line end with it); a lead byte or a
// three-byte form cut off by the end of the count ends the conversion.
int64_t code_mbtow(const char* mb, int64_t count, uint16_t* out, int64_t size);
// New NUL-terminated internal-code string (mem_free) of count units, in a block of
// 3 * count + 3 bytes; null for null or when the allocation fails.
char* code_wtombdupn(const uint16_t* w, int64_t count);
char* code_wtombdup(const uint16_t* w);
// New 0-terminated UTF-16 string (mem_free) of len bytes (-1: up to the NUL), in a block
// of len + 1 units; null for null or when the allocation fails.
uint16_t* code_mbtowdupn(const char* mb, int64_t len);
uint16_t* code_mbtowdup(const char* mb);

// The arithmetic between a JIS X 0208 code (row byte << 8 | cell byte, each 0x21-0x7E)
// and its Shift-JIS code (lead << 8 | trail).
uint16_t code_jistosjis(uint16_t jis);
uint16_t code_sjistojis(uint16_t sjis);
