#include "base/codeb64.h"

#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/mem.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of an alphabet byte, -1 for every other byte.
struct DecodeTable {
    signed char v[256];
    constexpr DecodeTable() : v() {
        for (int i = 0; i < 256; i++) v[i] = -1;
        for (int i = 0; i < 64; i++) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    }
};
constexpr DecodeTable kDecode;

}  // namespace

char* code_base64encode(const void* src, int64_t n, int64_t* outlen, const B64OPTIONS* opt) {
    static const B64OPTIONS kDefault = {0, 0, 19, 0, 1, {}};
    if (!opt) opt = &kDefault;
    if (n < 0 || (n > 0 && !src)) n = 0;
    const unsigned char* p = static_cast<const unsigned char*>(src);
    uint64_t full = static_cast<uint64_t>(n) / 3;
    uint64_t rest = static_cast<uint64_t>(n) % 3;
    uint64_t first = opt->firstgroups ? opt->firstgroups : opt->linegroups;

    // Line breaks follow full groups only: after `first` groups, then every `linegroups`.
    uint64_t breaks = 0;
    if (first && full >= first) {
        breaks = 1;
        if (opt->linegroups) breaks += (full - first) / opt->linegroups;
    }
    uint64_t size = opt->firstindent + full * 4 + (rest ? 4 : 0) + breaks * (2 + opt->indent) +
                    (opt->blankend ? 4 : 0);
    if (size >= UINT32_MAX) return nullptr;
    char* out = static_cast<char*>(mem_new(static_cast<uint32_t>(size + 1)));
    if (!out) return nullptr;

    char* q = out;
    memset(q, ' ', opt->firstindent);
    q += opt->firstindent;
    uint64_t limit = first, count = 0;
    for (uint64_t g = 0; g < full; g++, p += 3) {
        uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
        q[0] = kAlphabet[v >> 18];
        q[1] = kAlphabet[v >> 12 & 63];
        q[2] = kAlphabet[v >> 6 & 63];
        q[3] = kAlphabet[v & 63];
        q += 4;
        if (limit && ++count == limit) {
            *q++ = '\r';
            *q++ = '\n';
            memset(q, ' ', opt->indent);
            q += opt->indent;
            count = 0;
            limit = opt->linegroups;
        }
    }
    if (rest) {
        uint32_t v = static_cast<uint32_t>(p[0]) << 16 | (rest == 2 ? static_cast<uint32_t>(p[1]) << 8 : 0);
        q[0] = kAlphabet[v >> 18];
        q[1] = kAlphabet[v >> 12 & 63];
        q[2] = rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
        q[3] = '=';
        q += 4;
    }
    if (opt->blankend) {
        memcpy(q, "\r\n\r\n", 4);
        q += 4;
    }
    *q = 0;
    if (outlen) *outlen = q - out;
    return out;
}

char* code_base64encodestr(const void* p, int64_t n) {
    B64OPTIONS none = {};
    return code_base64encode(p, n, nullptr, &none);
}

int64_t code_base64decode(const void* src, int64_t n, void* out) {
    if (!out || !src || n <= 0) return 0;
    const unsigned char* s = static_cast<const unsigned char*>(src);
    unsigned char* o = static_cast<unsigned char*>(out);
    int64_t w = 0;
    uint32_t acc = 0;
    int have = 0;
    for (int64_t i = 0; i < n; i++) {
        unsigned char c = s[i];
        if (c == '=') break;
        // An empty line after a CR LF line end ends the data.
        if (c == '\n' && i + 2 < n && s[i + 1] == '\r' && s[i + 2] == '\n') break;
        int v = kDecode.v[c];
        if (v < 0) continue;
        acc = acc << 6 | static_cast<uint32_t>(v);
        if (++have == 4) {
            o[w++] = static_cast<unsigned char>(acc >> 16);
            o[w++] = static_cast<unsigned char>(acc >> 8);
            o[w++] = static_cast<unsigned char>(acc);
            acc = 0;
            have = 0;
        }
    }
    // A last group of one character holds no whole byte: it gives nothing.
    if (have == 2) {
        o[w++] = static_cast<unsigned char>(acc >> 4);
    } else if (have == 3) {
        o[w++] = static_cast<unsigned char>(acc >> 10);
        o[w++] = static_cast<unsigned char>(acc >> 2);
    }
    return w;
}

char* code_base64decodedup(const void* src, int64_t n, int64_t* outlen) {
    if (n < 0 || (n > 0 && !src)) n = 0;
    if (outlen) *outlen = 0;
    if (static_cast<uint64_t>(n) >= UINT32_MAX) return nullptr;
    // Every decoded byte takes more than one input byte, so n + 1 holds them and a NUL.
    char* out = static_cast<char*>(mem_new(static_cast<uint32_t>(n + 1)));
    if (!out) return nullptr;
    int64_t k = code_base64decode(src, n, out);
    out[k] = 0;
    if (outlen) *outlen = k;
    return out;
}
