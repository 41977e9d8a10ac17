// Decoders that change a text in place: Base64, quoted-printable, backslash-hex, tags.
#include "text/textdecode.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/codeb64.h"
#include "base/htmlscan.h"
#include "base/mem.h"
#include "text/text.h"

namespace {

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
