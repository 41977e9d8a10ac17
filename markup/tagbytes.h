// Byte tests shared by the tag scanners (internal to the markup folder).
// Every scan stops at a byte of the line-end class (NUL, CR, LF, 0x1A), and a text's
// storage ends with a NUL, so a comparison that stops at its first mismatch never reads
// past the text. Double-byte characters are compared as codes, lead byte first.
#pragma once
#include <cstdint>
#include <string>

#include "base/chr.h"
#include "base/code.h"

struct tagTEXT;

namespace tagb {

inline unsigned ub(const char* p, int i = 0) { return static_cast<unsigned char>(p[i]); }
inline bool eol(const char* p) { return chr_class[ub(p)] & CHR_EOL; }
inline bool digit(const char* p) { return chr_class[ub(p)] & CHR_DIGIT; }
inline bool alpha(const char* p) { return chr_class[ub(p)] & CHR_ALPHA; }
inline bool alnum(const char* p) { return chr_class[ub(p)] & CHR_ALNUM; }

// The double-byte character of the code stands at p.
inline bool is2(const char* p, uint32_t code) { return ub(p) == (code >> 8) && ub(p, 1) == (code & 0xFF); }

// p starts with the NUL-terminated s.
inline bool starts(const char* p, const char* s) {
    for (; *s; p++, s++)
        if (*p != *s) return false;
    return true;
}
inline bool starts(const char* p, const std::string& s) { return starts(p, s.c_str()); }

// Length of the character at p, at least 1, so a walk always moves on.
inline int step(const char* p) {
    int n = chr_seqlen(p, 0);
    return n > 0 ? n : 1;
}

// The first single-byte c in [p, e), by whole characters.
inline const char* find_in(const char* p, const char* e, char c) {
    for (; p < e; p += step(p))
        if (*p == c) return p;
    return nullptr;
}

// The internal code of a UTF-16 literal (for tables built once on first use).
inline std::string sj(const char16_t* u) {
    std::string s;
    char b[4];
    for (; *u; u++) s.append(b, static_cast<size_t>(code_wtomb1(static_cast<uint16_t>(*u), b)));
    return s;
}

// A name of letters and digits at p packed, reading at most n bytes of it.
uint32_t packn(const char* p, int64_t n);
// The value of a record's field (empty when missing or empty).
std::string recvalue(tagTEXT* rec, uint32_t id);
// The text's file name, null for a text without one.
const char* filename(const tagTEXT* t);
// A new path text: the name joined to the text's file name (path_join); null without a name.
tagTEXT* joined(const tagTEXT* t, const char* name);

}  // namespace tagb
