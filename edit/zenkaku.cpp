#include "edit/zenkaku.h"

#include <cstdio>
#include <string>

#include "base/chr.h"
#include "text/text.h"
#include "text/textadd.h"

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
