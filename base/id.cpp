#include "base/id.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/chr.h"

namespace {

// One packer for both widths; arithmetic wraps in the unsigned type of the width.
template <typename U>
U pack(const char* name, int maxlen, U high) {
    if (!name) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    if ((p[0] == 'I' || p[0] == 'i') && (p[1] == 'D' || p[1] == 'd') && p[2] == '_') p += 3;
    U offset = 0;
    if (*p == '_') {
        offset = high;
        p++;
    }
    U a = 0;
    for (int n = 0; n < maxlen; n++, p++) {
        unsigned c = *p;
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        if (c >= 'A' && c <= 'Z') {
            a = a * 36 + (c - 'A' + 1);
        } else if (c >= '0' && c <= '9') {
            a = a * 36 + (c - '0' + 27);
        } else {
            return c == '_' ? 0 : a + offset;
        }
    }
    // Six (twelve) characters taken: a further name character means the name is too long.
    if (chr_classof(*p) & CHR_ALNUM || *p == '_') return 0;
    return a + offset;
}

template <typename U>
char* name(U a, U high, int maxlen, char* buf) {
    char* out = buf;
    if (a == 0) {
        *out = 0;
        return buf;
    }
    if (a > high) {
        a -= high;
        *out++ = '_';
    }
    char rev[12];
    int n = 0;
    while (a != 0 && n < maxlen) {
        unsigned c = static_cast<unsigned>((a - 1) % 36);
        rev[n++] = static_cast<char>(c < 26 ? 'A' + c : '0' + (c - 26));
        a = (a - 1) / 36;
    }
    while (n > 0) *out++ = rev[--n];
    *out = 0;
    return buf;
}

}  // namespace

uint32_t id_pack(const char* s) { return pack<uint32_t>(s, 6, ID_HIGHBASE); }

int64_t id_pack64(const char* s) {
    return static_cast<int64_t>(pack<uint64_t>(s, 12, static_cast<uint64_t>(ID_HIGHBASE64)));
}

char* id_name(uint32_t id, char* buf) { return name<uint32_t>(id, ID_HIGHBASE, 6, buf); }

char* id_name64(int64_t id, char* buf) {
    // The "_" range is found by signed comparison; a name past it never occurs.
    if (id > ID_HIGHBASE64) {
        buf[0] = '_';
        name<uint64_t>(static_cast<uint64_t>(id - ID_HIGHBASE64), UINT64_MAX, 12, buf + 1);
        return buf;
    }
    return name<uint64_t>(static_cast<uint64_t>(id), UINT64_MAX, 12, buf);
}
