// Conversion between the internal code and UTF-16.
#include "base/code.h"

#include <cstdlib>
#include <cstring>

#include "base/chr.h"
#include "base/cp932.h"

namespace {

inline unsigned char ub(const char* p, int64_t i) { return static_cast<unsigned char>(p[i]); }

}  // namespace

int64_t code_wtomb(const uint16_t* w, int64_t count, char* out, int64_t size) {
    if (!w) return 0;
    if (count < 0) {
        count = 0;
        while (w[count]) count++;
        count++;  // the terminator goes too
    }
    int64_t o = 0;
    for (int64_t i = 0; i < count; i++) {
        uint16_t u = w[i];
        uint16_t e = cp932_fromwide(u);
        unsigned char b[3];
        int k;
        if (e & CP932_DOUBLE) {
            b[0] = static_cast<unsigned char>(e >> 8);
            b[1] = static_cast<unsigned char>(e);
            k = 2;
        } else if (e) {
            b[0] = static_cast<unsigned char>(e);
            k = 1;
        } else if (u > 127) {
            unsigned v = u & 0x7FFFu;
            b[0] = u < 0x8000 ? 0x80 : 0xA0;
            b[1] = static_cast<unsigned char>(0x40 + v / 188);
            b[2] = static_cast<unsigned char>(0x40 + v % 188);
            k = 3;
        } else {
            b[0] = static_cast<unsigned char>(u);
            k = 1;
        }
        if (size > 0) {
            if (o + k > size) return 0;
            memcpy(out + o, b, k);
        }
        o += k;
    }
    return o;
}

int64_t code_mbtow(const char* mb, int64_t count, uint16_t* out, int64_t size) {
    if (!mb) return 0;
    // With -1 the content is converted up to the NUL and the NUL then written as a
    // unit of its own, so a lead byte just before it never swallows it.
    bool term = count < 0;
    int64_t n = term ? static_cast<int64_t>(strlen(mb)) : count;
    int64_t o = 0;
    auto put = [&](uint16_t u) -> bool {
        if (size > 0) {
            if (o >= size) return false;
            out[o] = u;
        }
        o++;
        return true;
    };
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(mb, i);
        uint32_t cl = chr_class[c];
        if (c < 0x80) {
            if (!put(c)) return 0;
            i++;
        } else if (cl & CHR_SJISLEAD) {
            if (i + 1 >= n) break;
            unsigned char t = ub(mb, i + 1);
            if ((chr_class[t] & CHR_SJISTRAIL) && !put(cp932_towide(c, t))) return 0;
            i += 2;
        } else if (cl & CHR_KANA) {
            if (!put(cp932_kanatowide(c))) return 0;
            i++;
        } else if (cl & CHR_EXLEAD) {
            if (i + 2 >= n) break;
            uint32_t v = (ub(mb, i + 1) - 0x40u) * 188u + (ub(mb, i + 2) - 0x40u);
            if (c == 0xA0) v += 0x8000u;
            if (!put(static_cast<uint16_t>(v))) return 0;
            i += 3;
        } else {
            i++;
        }
    }
    if (term && !put(0)) return 0;
    return o;
}

uint16_t* code_mbtowdupn(const char* mb, int64_t len) {
    if (!mb) return nullptr;
    if (len < 0) len = static_cast<int64_t>(strlen(mb));
    // One unit at most per byte, and the terminator.
    auto* w = static_cast<uint16_t*>(malloc((len + 1) * sizeof(uint16_t)));
    if (!w) return nullptr;
    int64_t k = len ? code_mbtow(mb, len, w, len) : 0;
    w[k] = 0;
    return w;
}
