#include "base/htmlscan.h"

#include <cstring>

#include "base/code.h"
#include "base/id.h"

namespace {

// Named entities beyond the five fixed ones: entry n stands for the character 161 + n.
const char* const kEntityNames[] = {
    "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",
    "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34",
    "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave",
    "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve",
    "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",
    "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",
    "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave", "uacute",
    "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
static_assert(sizeof(kEntityNames) / sizeof(kEntityNames[0]) == 255 - 161 + 1);

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A code point in the internal code; "" for none the internal code can hold.
void put_char(uint32_t cp, char* out) {
    out[0] = 0;
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return;
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        out[1] = 0;
        return;
    }
    uint16_t w[2];
    int n = 1;
    if (cp >= 0x10000) {
        cp -= 0x10000;
        w[0] = static_cast<uint16_t>(0xD800 + (cp >> 10));
        w[1] = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
        n = 2;
    } else {
        w[0] = static_cast<uint16_t>(cp);
    }
    int64_t k = code_wtomb(w, n, out, 9);
    out[k > 0 && k < 10 ? k : 0] = 0;
}

}  // namespace

int html_tag_len(const char* p) {
    if (!p || *p != '<') return 0;
    for (int n = 1;; n++) {
        char c = p[n];
        if (c == '>') return n + 1;
        if (c == 0 || c == '\r' || c == '\n' || c == 0x1A) return 0;
    }
}

uint32_t html_tag_id(const char* p, int flag) {
    if (!p) return 0;
    if (*p == '<') p++;
    bool closing = *p == '/';
    if (closing != (flag == 1)) return 0;
    if (closing) p++;
    return id_pack(p);  // stops at the name's end, without measuring the rest of the buffer
}

int html_entity_decode(const char* p, char* out) {
    if (!p || *p != '&') return 0;
    static const struct {
        const char* name;
        char ch;
    } fixed[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&nbsp;", ' '}};
    for (const auto& f : fixed) {
        size_t n = strlen(f.name);
        if (strncmp(p, f.name, n) == 0) {
            if (out) out[0] = f.ch, out[1] = 0;
            return static_cast<int>(n);
        }
    }
    if (p[1] == '#') {
        // Decimal: a digit and up to ten more; hexadecimal: up to nine digits.
        const bool hex = p[2] == 'x' || p[2] == 'X';
        if (!hex && !(p[2] >= '0' && p[2] <= '9')) return 0;
        const char* q = p + (hex ? 3 : 2);
        const int most = hex ? 9 : 11;
        uint64_t v = 0;
        int digits = 0;
        for (; digits < most; digits++, q++) {
            int d = hex ? hexval(*q) : (*q >= '0' && *q <= '9' ? *q - '0' : -1);
            if (d < 0) break;
            v = v * (hex ? 16 : 10) + uint64_t(d);
        }
        if (digits == 0 || *q != ';') return 0;
        if (out) put_char(v > 0x10FFFF ? 0 : static_cast<uint32_t>(v), out);
        return static_cast<int>(q + 1 - p);
    }
    int n = 0;
    while (n < 10 && is_alnum(p[1 + n])) n++;
    if (n == 0 || p[1 + n] != ';') return 0;
    if (!out) return n + 2;
    out[0] = 0;
    for (size_t i = 0; i < sizeof(kEntityNames) / sizeof(kEntityNames[0]); i++) {
        if (strlen(kEntityNames[i]) == static_cast<size_t>(n) && strncmp(p + 1, kEntityNames[i], n) == 0) {
            put_char(static_cast<uint32_t>(161 + i), out);
            break;
        }
    }
    return n + 2;
}
