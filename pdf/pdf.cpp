#include "pdf/pdf.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "text/text.h"

// No PDF state can be attached yet; these only see texts without one.
void pdf_track_edit(HTEXT, int64_t, int64_t, int) {}

void pdf_detach(HTEXT t) {
    if (t) t->pdf = nullptr;
}

int pdf_edit_region(HTEXT, uint64_t*, uint64_t*) { return 0; }

char* pdf_putnum10(char* buf, int32_t value) {
    if (!buf) return nullptr;
    int n = snprintf(buf, 16, "%010d", value);
    return buf + n;
}

namespace {

// Bytes that would end or escape a literal string, or change its line ends.
bool unsafe_in_literal(unsigned b) { return b == '(' || b == ')' || b == '\\' || b == '\r' || b == '\n'; }

}  // namespace

int64_t pdf_putwstr(HTEXT t, const uint16_t* w, int64_t count, int flags) {
    if (!t || !w) return 0;
    if (count < 0) {
        count = 0;
        while (w[count]) count++;
    }
    static const char hex[] = "0123456789abcdef";
    std::string out;
    auto hex2 = [&](unsigned b) {
        out += hex[(b >> 4) & 15];
        out += hex[b & 15];
    };
    if (flags & PDFW_BARE) {
        for (int64_t i = 0; i < count; i++) {
            if (flags & PDFW_HEX4) {
                hex2(w[i] >> 8);
                hex2(w[i] & 0xFF);
            } else {
                out += static_cast<char>(w[i] >> 8);
                out += static_cast<char>(w[i] & 0xFF);
            }
        }
    } else {
        // A literal string only when no byte of it needs an escape: a bare backslash
        // or parenthesis (also inside a UTF-16 unit) would change what the reader sees.
        bool ascii = true, safe1 = true, safe2 = true;
        for (int64_t i = 0; i < count; i++) {
            unsigned u = w[i];
            if (u >= 128) ascii = false;
            if (unsafe_in_literal(u & 0xFF) || u >= 256) safe1 = false;
            if (unsafe_in_literal(u >> 8) || unsafe_in_literal(u & 0xFF)) safe2 = false;
        }
        if ((flags & (PDFW_TEXT | PDFW_BYTES)) && ascii && safe1) {
            out += '(';
            for (int64_t i = 0; i < count; i++) out += static_cast<char>(w[i]);
            out += ')';
        } else if ((flags & PDFW_TEXT) && safe2) {
            out += "(\xFE\xFF";
            for (int64_t i = 0; i < count; i++) {
                out += static_cast<char>(w[i] >> 8);
                out += static_cast<char>(w[i] & 0xFF);
            }
            out += ')';
        } else {
            out += '<';
            if (!(flags & PDFW_BYTES) && (flags & PDFW_TEXT)) out += "feff";
            for (int64_t i = 0; i < count; i++) {
                if (flags & PDFW_BYTES) {
                    if (w[i] >= 256) hex2(w[i] >> 8);
                    hex2(w[i] & 0xFF);
                } else {
                    hex2(w[i] >> 8);
                    hex2(w[i] & 0xFF);
                }
            }
            out += '>';
        }
    }
    if (out.empty()) return 0;
    int64_t n = text_insert(t, out.data(), TI_BYTES | static_cast<uint32_t>(out.size()));
    text_skip(t, n);
    return n;
}

int pdf_match_obj(const char* p, const char* end) {
    if (!p || !end) return 0;
    const char* q = p;
    auto digits = [&] {
        const char* s = q;
        while (q < end && *q >= '0' && *q <= '9') q++;
        return q > s;
    };
    auto blanks = [&] {
        const char* s = q;
        while (q < end && *q == ' ') q++;
        return q > s;
    };
    if (!digits() || !blanks() || !digits() || !blanks()) return 0;
    if (end - q < 3 || memcmp(q, "obj", 3) != 0) return 0;
    q += 3;
    if (q < end && ((*q >= '0' && *q <= '9') || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z'))) return 0;
    return int(q - p);
}
