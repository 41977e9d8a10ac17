// Detection of the code of loaded bytes.
#include "text/codedetect.h"

#include <cstring>

#include "base/code.h"
#include "text/text.h"

namespace {

constexpr int END = 26;  // what the readers give at the end of the text

// The first logical bytes of the text, END where there are fewer.
int byte_at(HTEXT t, int64_t log) {
    if (log < 0 || log >= text_len(t)) return END;
    return static_cast<unsigned char>(t->buf[text_physpos(t, log)]);
}

// Moves the reading position over the bytes below 0x80 that the scans pass over (all but the
// end mark and, with esc, the escape), past the gap as reading does.
void skip_plain(HTEXT t, bool esc) {
    uint64_t c = t->cur;
    if (c >= t->gapstart && c < t->gapend) c = t->gapend;
    const auto* b = reinterpret_cast<const unsigned char*>(t->buf);
    for (;;) {
        const uint64_t stop = c < t->gapstart ? t->gapstart : t->buffsize;
        while (c < stop) {
            const unsigned x = b[c];
            if (x >= 0x80 || x == END || (esc && x == 0x1B)) break;
            c++;
        }
        if (c != t->gapstart || t->gapend <= t->gapstart || t->gapend >= t->buffsize) break;
        c = t->gapend;
    }
    t->cur = c;
}

inline bool is_sjis_only_lead(int c) { return (c >= 0x81 && c <= 0x8D) || (c >= 0x8F && c <= 0x9F); }

}  // namespace

int code_getbyte(HTEXT t) {
    if (!t || !t->buf) return END;
    uint64_t c = t->cur;
    if (c >= t->gapstart && c < t->gapend) c = t->gapend;
    if (c >= t->buffsize) return END;
    int b = static_cast<unsigned char>(t->buf[c++]);
    // Past the gap at once, unless the gap closes the content.
    if (c == t->gapstart && t->gapend > t->gapstart && t->gapend < t->buffsize) c = t->gapend;
    t->cur = c;
    return b;
}

int code_peekbyte(HTEXT t, int64_t offset) {
    if (!t || !t->buf) return END;
    return byte_at(t, text_getcur(t) + offset);
}

bool code_nulafterlf(HTEXT t, int64_t start, int64_t end) {
    if (!t || !t->buf) return false;
    int64_t size = static_cast<int64_t>(t->buffsize);
    if (start < 0) start = 0;
    if (end > size) end = size;
    if (start >= end) return false;
    auto* lf = static_cast<const char*>(memchr(t->buf + start, '\n', static_cast<size_t>(end - start)));
    return lf && lf + 1 < t->buf + end && lf[1] == 0;
}

uint32_t code_detectutf16(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t n = text_len(t);
    if (n < 2) return 0;
    // A byte-order mark decides whatever the length: a file cut short by one byte is still
    // UTF-16, its odd last byte kept by the reader.
    int b0 = byte_at(t, 0), b1 = byte_at(t, 1);
    if (b0 == 0xFF && b1 == 0xFE) return CODE_UNI;
    if (b0 == 0xFE && b1 == 0xFF) return CODE_UNIBE;
    if (n % 2) return 0;
    if (code_nulafterlf(t, 0, static_cast<int64_t>(t->gapstart)) ||
        code_nulafterlf(t, static_cast<int64_t>(t->gapend), static_cast<int64_t>(t->buffsize)))
        return CODE_UNIB;
    return 0;
}

int code_scanbytes(HTEXT t) {
    int cls = CODE_SCAN_ASCII;
    if (!t || !t->buf) return cls;
    text_setcur(t, 0);
    bool seen10 = false, seen11 = false;  // first bytes of the forms 10xxxxxx, 11xxxxxx
    while (cls == CODE_SCAN_ASCII || cls == CODE_SCAN_UNSURE) {
        skip_plain(t, true);
        int c = code_getbyte(t);
        if (c == END) break;
        if ((c & 0xC0) == 0x80) seen10 = true;
        if ((c & 0xC0) == 0xC0) seen11 = true;
        if (c == 0x1B) {
            int d = code_peekbyte(t, 1);
            if (code_peekbyte(t, 0) == '$' && (d == 'B' || d == '@')) cls = CODE_SCAN_JIS;
        } else if (is_sjis_only_lead(c)) {
            cls = CODE_SCAN_SJIS;
        } else if (c == 0x8E) {
            int d = code_getbyte(t);
            if ((d >= 0x40 && d <= 0x7E) || (d >= 0x80 && d <= 0xA0) || (d >= 0xE0 && d <= 0xFC))
                cls = CODE_SCAN_SJIS;
            else if (d >= 0xA1 && d <= 0xDF)
                cls = CODE_SCAN_UNSURE;
        } else if (c >= 0xA1 && c <= 0xDF) {
            int d = code_getbyte(t);
            if (d >= 0xF0 && d <= 0xFE) {
                cls = CODE_SCAN_EUC;
            } else if (d >= 0xA1 && d <= 0xDF) {
                cls = CODE_SCAN_UNSURE;
            } else if (d >= 0xE0 && d <= 0xEF) {
                // Kana then a lead of either code: the bytes after it decide.
                cls = CODE_SCAN_UNSURE;
                while (cls == CODE_SCAN_UNSURE) {
                    int e = code_getbyte(t);
                    if (e < 0x40 || e == END) break;
                    if (is_sjis_only_lead(e))
                        cls = CODE_SCAN_SJIS;
                    else if (e == 0xFD || e == 0xFE)
                        cls = CODE_SCAN_EUC;
                }
            } else if (d <= 0x9F) {
                cls = CODE_SCAN_SJIS;
            }
        } else if (c >= 0xE0 && c <= 0xEF) {
            int d = code_getbyte(t);
            if ((d >= 0x40 && d <= 0x7E) || (d >= 0x80 && d <= 0xA0))
                cls = CODE_SCAN_SJIS;
            else if (d == 0xFD || d == 0xFE)
                cls = CODE_SCAN_EUC;
            else if (d >= 0xA1 && d <= 0xFC)
                cls = CODE_SCAN_UNSURE;
        } else if (c >= 0xF0 && c <= 0xFE) {
            cls = CODE_SCAN_EUC;
        }
    }
    // Lead-like bytes but never a continuation-like one: the 8-bit Latin code, unless one
    // comes within the first 256 bytes.
    if ((cls == CODE_SCAN_ASCII || cls == CODE_SCAN_UNSURE || cls == CODE_SCAN_SJIS) && seen11 && !seen10) {
        bool cont = false;
        while (text_getcur(t) < 256) {
            int c = code_getbyte(t);
            if (c == END) break;
            if ((c & 0xC0) == 0x80) {
                cont = true;
                break;
            }
        }
        if (!cont) cls = CODE_SCAN_LATIN;
    }
    return cls;
}

bool code_isutf8(HTEXT t) {
    if (!t) return false;
    text_setcur(t, 0);
    int threes = 0;
    for (;;) {
        skip_plain(t, false);
        int c = code_getbyte(t);
        if (c == END) return true;
        if (c < 0x80) continue;
        if ((c & 0xE0) == 0xC0) {
            if ((code_getbyte(t) & 0xC0) != 0x80) return false;
        } else if ((c & 0xF0) == 0xE0) {
            if ((code_getbyte(t) & 0xC0) != 0x80 || (code_getbyte(t) & 0xC0) != 0x80) return false;
            // Enough evidence: no other code gives this many such sequences.
            if (++threes > 100) return true;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // A character beyond the BMP: refusing it would send valid UTF-8 to a code
            // whose save rewrites it.
            for (int k = 0; k < 3; k++)
                if ((code_getbyte(t) & 0xC0) != 0x80) return false;
        } else {
            return false;
        }
    }
}

int code_scan(HTEXT t) {
    if (!t) return CODE_SCAN_ASCII;
    uint64_t cur = t->cur;
    int cls = code_scanbytes(t);
    if ((cls == CODE_SCAN_UNSURE || cls == CODE_SCAN_SJIS || cls == CODE_SCAN_EUC || cls == CODE_SCAN_LATIN) &&
        code_isutf8(t))
        cls = CODE_SCAN_UTF8;
    t->cur = cur;
    return cls;
}

uint32_t code_detect(HTEXT t) {
    if (!t || text_len(t) == 0) return 0;
    if (uint32_t u = code_detectutf16(t)) return u;
    if (text_len(t) > 2 && byte_at(t, 0) == 0xEF && byte_at(t, 1) == 0xBB && byte_at(t, 2) == 0xBF) return CODE_UTFB;
    switch (code_scan(t)) {
    case CODE_SCAN_ASCII: return CODE_ASCII;
    case CODE_SCAN_JIS: return CODE_JIS;
    case CODE_SCAN_SJIS: return CODE_SJIS;
    case CODE_SCAN_EUC: return CODE_EUC;
    case CODE_SCAN_UTF8: return CODE_UTF;
    case CODE_SCAN_LATIN: return CODE_EURO;
    default: return 0;
    }
}
