#include "edit/zenkaku.h"

#include <cstdio>
#include <string>

#include "base/chr.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

// Full-width forms of ASCII 0x21 to 0x7E that are neither digits nor letters, by byte - 0x21.
const uint16_t kWideSym[] = {
    0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143,
    0x817C, 0x8144, 0x815E,  // ! " # $ % & ' ( ) * + , - . /
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // digits
    0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197,  // : ; < = > ? @
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x8165,  // [ \ ] ^ _ `
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x816F, 0x8162, 0x8170, 0x8160,  // { | } ~
};
static_assert(sizeof(kWideSym) / sizeof(kWideSym[0]) == 0x7E - 0x21 + 1);

int32_t table_code(int k) { return chr_fullwidth_table[2 * k] << 8 | chr_fullwidth_table[2 * k + 1]; }

}  // namespace

int32_t chr_to_zenkaku(uint8_t a, uint8_t b) {
    if (a >= 0x20 && a <= 0x7F) {
        if (a == 0x20 || a == 0x7F) return 0x8140;
        if (a >= '0' && a <= '9') return 0x824F + (a - '0');
        if (a >= 'A' && a <= 'Z') return 0x8260 + (a - 'A');
        if (a >= 'a' && a <= 'z') return 0x8281 + (a - 'a');
        return kWideSym[a - 0x21];
    }
    if (a < 0xA0 || a > 0xDF) return 0;
    // The table holds the plain forms by byte - 0xA0, then the voiced ｶ to ﾄ, the semi-voiced
    // ﾊ to ﾎ, the voiced ﾊ to ﾎ and ヴ.
    // Only a mark that folds negates: one after a kana that takes none stays a character of its own.
    const int32_t code = table_code(a - 0xA0);
    if (b == 0xDE) {
        if (a >= 0xB6 && a <= 0xC4) return -table_code(64 + a - 0xB6);
        if (a >= 0xCA && a <= 0xCE) return -table_code(84 + a - 0xCA);
        if (a == 0xB3) return -table_code(89);
    }
    if (b == 0xDF && a >= 0xCA && a <= 0xCE) return -table_code(79 + a - 0xCA);
    return code;
}

HTEXT text_to_zenkaku(HTEXT t) {
    HTEXT out = text_new();
    if (!out || !t) return out;
    const char* p = text_cstr(t);
    const char* end = p + text_len(t);
    std::string s;
    while (p < end) {
        int n = code_charlen(p);
        if (n > end - p) n = int(end - p);
        if (n > 1) {
            s.append(p, size_t(n));
            p += n;
            continue;
        }
        uint8_t a = uint8_t(*p), b = p + 1 < end ? uint8_t(p[1]) : 0;
        int32_t c = chr_to_zenkaku(a, b);
        if (c < 0) {
            c = -c;
            p++;
        }
        if (c) {
            s += char(c >> 8);
            s += char(c & 0xFF);
        } else {
            s += char(a);
        }
        p++;
    }
    text_addbytes(out, s.data(), int64_t(s.size()));
    text_rewind(out);
    return out;
}

int64_t text_add_hankaku(HTEXT out, const char* s, int64_t n) {
    if (!out || !s || n <= 0) return 0;
    std::string o;
    const char* p = s;
    const char* end = s + n;
    while (p < end) {
        int k = code_charlen(p);
        if (k > end - p) k = int(end - p);
        uint16_t h = k == 2 ? chr_tohalfwidth(p) : 0;
        if (!h) {
            o.append(p, size_t(k));
        } else if (h >= 256) {
            // Kana with its mark: the kana byte is the low one.
            o += char(h & 0xFF);
            o += char(h >> 8);
        } else {
            o += char(h);
        }
        p += k;
    }
    return text_addbytes(out, o.data(), int64_t(o.size()));
}

HTEXT text_to_hankaku(HTEXT t) {
    HTEXT out = text_new();
    if (!out || !t) return out;
    text_add_hankaku(out, text_cstr(t), text_len(t));
    text_rewind(out);
    return out;
}

int64_t text_add_wide_number(HTEXT t, int32_t n) {
    char d[16];
    int k = std::snprintf(d, sizeof d, "%d", n);
    std::string o;
    for (int i = 0; i < k; i++) {
        if (d[i] >= '0' && d[i] <= '9') {
            int32_t c = d[i] + 33311;
            o += char(c >> 8);
            o += char(c & 0xFF);
        } else {
            o += d[i];
        }
    }
    return text_addbytes(t, o.data(), int64_t(o.size()));
}
