#include "base/codeb64.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/htmlscan.h"
#include "base/mem.h"
#include "text/text.h"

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

int hexval(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text's content made contiguous and NUL-terminated; null without a buffer.
const char* contiguous(HTEXT t, int64_t* len) {
    *len = 0;
    if (!t || !t->buf) return nullptr;
    text_movegap(t, -1);
    *len = static_cast<int64_t>(t->gapstart);
    return t->buf;
}

// Inserts at the cursor in pieces the insertion core takes, leaving the cursor behind.
bool insert_bytes(HTEXT t, const char* p, int64_t n) {
    while (n > 0) {
        int64_t k = n < static_cast<int64_t>(TI_LENMASK) ? n : static_cast<int64_t>(TI_LENMASK);
        int64_t at = text_getcur(t);
        if (text_insert(t, p, TI_BYTES | static_cast<uint32_t>(k)) != k) return false;
        text_setcur(t, at + k);
        p += k;
        n -= k;
    }
    return true;
}

// Copies the character at i unchanged, cut at the end of the input.
void pass_char(std::string& out, const char* s, int64_t& i, int64_t n) {
    int64_t k = code_charlen(s + i);
    if (k > n - i) k = n - i;
    out.append(s + i, static_cast<size_t>(k));
    i += k;
}

// Replaces the content from the first byte where it differs from `to` up to the end.
// The walks below decode into a copy and write the change back with one insert and one
// delete: byte-by-byte edits would shift the rest of a long line for every escape. The
// new bytes go in before the old ones go, so running out of memory loses nothing.
void write_back(HTEXT t, const char* from, int64_t fromlen, const std::string& to) {
    int64_t same = 0;
    int64_t lim = fromlen < static_cast<int64_t>(to.size()) ? fromlen : static_cast<int64_t>(to.size());
    while (same < lim && from[same] == to[same]) same++;
    if (same == fromlen && same == static_cast<int64_t>(to.size())) return;
    text_setcur(t, fromlen);
    if (!insert_bytes(t, to.data() + same, static_cast<int64_t>(to.size()) - same)) {
        int64_t extra = text_len(t) - fromlen;
        text_setcur(t, fromlen);
        text_delete(t, extra);
        return;
    }
    text_setcur(t, same);
    text_delete(t, fromlen - same);
}

// The escape walk shared by quoted-printable and backslash-hex decoding: `esc` and two
// hexadecimal digits become the byte; with softbreaks, `esc` CR LF is removed.
int decode_escapes(HTEXT t, char esc, bool softbreaks) {
    int64_t n = 0;
    const char* s = contiguous(t, &n);
    if (!s) return 1;
    std::string out;
    out.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n;) {
        if (s[i] == esc && i + 2 < n) {
            int hi = hexval(static_cast<unsigned char>(s[i + 1]));
            int lo = hexval(static_cast<unsigned char>(s[i + 2]));
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi << 4 | lo));
                i += 3;
                continue;
            }
            if (softbreaks && s[i + 1] == '\r' && s[i + 2] == '\n') {
                i += 3;
                continue;
            }
        }
        // Anything else is passed by one character, so a trail byte that looks like
        // the escape is never taken for one.
        pass_char(out, s, i, n);
    }
    write_back(t, s, n, out);
    return 1;
}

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

int code_base64decodetext(HTEXT t) {
    if (!t) return 0;
    int64_t n = 0;
    const char* s = contiguous(t, &n);
    if (!s) return 0;
    int64_t k = 0;
    char* dec = code_base64decodedup(s, n, &k);
    if (!dec) return 0;
    // Content that gives no byte at all is not Base64 (damaged, or some other encoding): it
    // stays as it is. Only blanks and line breaks decode to nothing.
    if (k == 0 && std::any_of(s, s + n, [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; })) {
        mem_free(dec);
        return 0;
    }
    // In front of the old content first: when the insert fails the text keeps it.
    text_setcur(t, 0);
    bool ok = insert_bytes(t, dec, k);
    if (ok) {
        text_setcur(t, k);
        text_delete(t, n);
    } else {
        int64_t extra = text_len(t) - n;
        text_setcur(t, 0);
        text_delete(t, extra);
    }
    text_setcur(t, 0);
    mem_free(dec);
    return ok ? 1 : 0;
}

int code_qpdecodetext(HTEXT t) {
    if (!t) return 0;
    return decode_escapes(t, '=', true);
}

int code_hexescdecode(HTEXT t) {
    if (!t) return 0;
    return decode_escapes(t, '\\', false);
}

int code_striptags(HTEXT t) {
    if (!t) return 0;
    int64_t n = 0;
    const char* s = contiguous(t, &n);
    if (!s) return 1;
    std::string out;
    out.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n;) {
        // The scanners stop at the NUL the contiguous content ends with.
        if (s[i] == '<') {
            int k = html_tag_len(s + i);
            if (k > 0 && k <= n - i) {
                if (html_tag_id(s + i, 0) == 724) out.push_back('\t');  // "td": cells stay apart
                i += k;
                continue;
            }
        } else if (s[i] == '&') {
            char ch[16] = {};
            int k = html_entity_decode(s + i, ch);
            if (k > 0 && k <= n - i) {
                out.append(ch);
                i += k;
                continue;
            }
        }
        pass_char(out, s, i, n);
    }
    write_back(t, s, n, out);
    return 1;
}
