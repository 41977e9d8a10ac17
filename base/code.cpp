// The internal code and UTF-16.
#include "base/code.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/chr.h"
#include "base/cp932.h"
#include "base/wstr.h"

namespace {

inline unsigned char ub(const char* p, int64_t i) { return static_cast<unsigned char>(p[i]); }

}  // namespace

// ---- UTF-16 and the internal code ----

int64_t code_wtomb(const uint16_t* w, int64_t count, char* out, int64_t size) {
    if (!w) return 0;
    if (count < 0) {
        count = 0;
        while (w[count]) count++;
        count++;  // the terminator goes too
    }
    int64_t o = 0;
    char b[3];
    if (size <= 0) {
        for (int64_t i = 0; i < count; i++) o += code_wtomb1(w[i], b);
        return o;
    }
    for (int64_t i = 0; i < count; i++) {
        if (o + 3 <= size) {
            o += code_wtomb1(w[i], out + o);
            continue;
        }
        int k = code_wtomb1(w[i], b);
        if (o + k > size) return 0;
        memcpy(out + o, b, static_cast<size_t>(k));
        o += k;
    }
    return o;
}

namespace {

// Internal code to UTF-16 over count bytes. Writing (size > 0) stops before a unit that
// finds no room, and *used then tells how far the input was read; the counting mode
// (size 0) reads it all. The one-pass writers of the outside codes read characters by
// the same rules. Room is tested only when a unit is written, so an output sized
// by the counting mode always suffices, whatever dropped bytes follow its last unit.
int64_t mbtow_core(const char* mb, int64_t n, uint16_t* out, int64_t size, int64_t* used) {
    const bool write = size > 0;
    int64_t o = 0, i = 0;
    while (i < n) {
        unsigned char c = ub(mb, i);
        if (c < 0x80) {
            if (write) {
                if (o >= size) break;
                out[o] = c;
            }
            o++;
            i++;
            continue;
        }
        uint32_t cl = chr_class[c];
        uint16_t u;
        int k;
        if (cl & CHR_SJISLEAD) {
            if (i + 1 >= n) {
                i = n;  // a lead byte the count cuts off
                break;
            }
            unsigned char t = ub(mb, i + 1);
            if (!(chr_class[t] & CHR_SJISTRAIL)) {
                i += 2;  // both bytes are dropped
                continue;
            }
            u = cp932_towide(c, t);
            k = 2;
        } else if (cl & CHR_KANA) {
            u = cp932_kanatowide(c);
            k = 1;
        } else if (cl & CHR_EXLEAD) {
            if (!code_extail(mb + i, n - i)) {
                i++;  // no tail of two bytes of 0x40 or above: the bytes after it stay
                continue;
            }
            if (i + 2 >= n) {
                i = n;
                break;
            }
            uint32_t v = (ub(mb, i + 1) - 0x40u) * 188u + (ub(mb, i + 2) - 0x40u);
            u = static_cast<uint16_t>(c == 0xA0 ? v + 0x8000u : v);
            k = 3;
        } else {
            i++;  // 0xFD-0xFF start no character
            continue;
        }
        if (write) {
            if (o >= size) break;
            out[o] = u;
        }
        o++;
        i += k;
    }
    if (used) *used = i;
    return o;
}

}  // namespace

int64_t code_mbtow(const char* mb, int64_t count, uint16_t* out, int64_t size) {
    if (!mb) return 0;
    // With -1 the content is converted up to the NUL and the NUL then written as a
    // unit of its own, so a lead byte just before it never swallows it.
    bool term = count < 0;
    int64_t n = term ? static_cast<int64_t>(strlen(mb)) : count;
    if (size <= 0) return mbtow_core(mb, n, nullptr, 0, nullptr) + (term ? 1 : 0);
    int64_t used = 0;
    int64_t o = mbtow_core(mb, n, out, size, &used);
    if (used < n) return 0;
    if (term) {
        if (o >= size) return 0;
        out[o++] = 0;
    }
    return o;
}

char* code_wtombdupn(const uint16_t* w, int64_t count) {
    if (!w) return nullptr;
    if (count < 0) count = 0;
    auto* s = static_cast<char*>(malloc(static_cast<size_t>(3 * count + 3)));
    if (!s) return nullptr;
    int64_t k = count ? code_wtomb(w, count, s, 3 * count) : 0;
    s[k] = 0;
    return s;
}

char* code_wtombdup(const uint16_t* w) { return w ? code_wtombdupn(w, lstrlenW(w)) : nullptr; }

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

uint16_t* code_mbtowdup(const char* mb) { return code_mbtowdupn(mb, -1); }

uint16_t code_jistosjis(uint16_t jis) {
    unsigned j1 = jis >> 8, j2 = jis & 0xFF;
    unsigned s1 = ((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0);
    unsigned s2 = j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1F : 0x20) : 0x7E);
    return static_cast<uint16_t>(((s1 & 0xFF) << 8) | (s2 & 0xFF));
}

uint16_t code_sjistojis(uint16_t sjis) {
    unsigned s1 = sjis >> 8, s2 = sjis & 0xFF;
    unsigned j1 = (s1 - (s1 <= 0x9F ? 0x70 : 0xB0)) << 1;
    unsigned j2;
    if (s2 < 0x9F) {
        j1--;
        j2 = s2 - (s2 > 0x7F ? 0x20 : 0x1F);
    } else {
        j2 = s2 - 0x7E;
    }
    return static_cast<uint16_t>(((j1 & 0xFF) << 8) | (j2 & 0xFF));
}
