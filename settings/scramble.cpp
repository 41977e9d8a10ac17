#include "settings/scramble.h"

#include <cstring>
#include <string>

#include "base/mem.h"
#include "text/recfield.h"
#include "text/str.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

// The key material held by the program. Every scrambled value in the users' settings files
// depends on these six words: they must never change.
constexpr uint32_t kMask[4] = {0x5A3C96E1u, 0x2B7D14C9u, 0x93E6A05Fu, 0x6C1F8B37u};
constexpr uint32_t kFallback1 = 0x3D9A7C15u;
constexpr uint32_t kFallback2 = 0x71E4B2A9u;

struct Key {
    uint32_t k1, k2;
};

Key key_of(HTEXT record) {
    RECID id{0, 0, 0, 0};
    if (record) rec_getmsgid(record, nullptr, &id);
    const uint32_t w[4] = {id.a, id.b, id.c, id.d};
    Key k{0, 0};
    for (int i = 0; i < 4; i++) {
        uint32_t v = (w[i] & 1) ? w[i] : w[i] ^ kMask[i];
        k.k1 += v;
        k.k2 += v ^ kMask[3 - i];
    }
    if (!k.k1) k.k1 = kFallback1;
    if (!k.k2) k.k2 = kFallback2;
    return k;
}

bool scramble_into(HTEXT out, const unsigned char* p, int64_t n, Key k) {
    for (int64_t i = 0; i < n; i += 4) {
        uint32_t b[4] = {0, 0, 0, 0};
        for (int j = 0; j < 4 && i + j < n; j++) b[j] = p[i + j];
        uint32_t word = (b[2] << 24) | (b[0] << 16) | (b[3] << 8) | b[1];
        word = (word + k.k1) ^ k.k2;
        if (i && text_addbytes(out, "-", 1) != 1) return false;
        if (text_addb36(out, word) <= 0) return false;
    }
    return true;
}

bool unscramble_into(HTEXT out, const std::string& s, Key k) {
    size_t i = 0;
    while (i < s.size()) {
        int32_t n = 0;
        size_t used = size_t(str_atoi36n(s.c_str() + i, &n));
        uint32_t v = (uint32_t(n) ^ k.k2) - k.k1;
        const char group[4] = {char(v >> 16), char(v), char(v >> 24), char(v >> 8)};
        int len = 0;
        while (len < 4 && group[len]) len++;
        if (len && text_addbytes(out, group, len) != len) return false;
        size_t dash = s.find('-', i + used);
        if (dash == std::string::npos) break;
        i = dash + 1;
    }
    return true;
}

void replace_field(HTEXT record, uint32_t key, int flags) {
    if (!record || !rec_has(record, key)) return;
    char* value = rec_getdup(record, key);
    if (!value) return;  // empty: the same in both forms
    HTEXT t = cfg_scramble(record, value, flags);
    mem_free(value);
    if (!t) return;
    rec_setraw(record, key, text_cstr(t));
    text_free(t);
}

}  // namespace

HTEXT cfg_scramble(HTEXT record, const void* value, int flags) {
    HTEXT out = text_new();
    if (!out) return nullptr;
    int64_t n = 0;
    const char* p = value ? text_line(value, &n) : nullptr;
    Key k = key_of(record);
    bool ok = true;
    if (p && n > 0) {
        if (flags & 1) {
            // A zero byte ends the plain string, as it would end a C string.
            n = int64_t(strnlen(p, size_t(n)));
            ok = scramble_into(out, reinterpret_cast<const unsigned char*>(p), n, k);
        } else {
            ok = unscramble_into(out, std::string(p, size_t(n)), k);
        }
    }
    if (!ok) {
        text_free(out);
        return nullptr;
    }
    text_rewind(out);
    return out;
}

void cfg_unscramble_field(HTEXT record, uint32_t key) { replace_field(record, key, 0); }

void cfg_scramble_field(HTEXT record, uint32_t key) { replace_field(record, key, 1); }

void cfg_field_encode(HTEXT record, uint32_t key) { cfg_scramble_field(record, key); }
void cfg_field_decode(HTEXT record, uint32_t key) { cfg_unscramble_field(record, key); }
