// Reading a text's bytes by logical position without moving its gap (the edit tracker runs
// inside an insertion, where the caller still holds physical positions), and the line
// steps the PDF modules share. Every read is bounded by the text's length.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "text/text.h"

namespace pdfx {

struct Bytes {
    HTEXT t;
    int64_t len = 0;
    bool crmode = false;  // a lone CR ends a line too

    explicit Bytes(HTEXT text, bool cr = false) : t(text), crmode(cr) {
        if (t && t->buf) len = int64_t(t->buffsize - (t->gapend - t->gapstart));
    }
    int64_t phys(int64_t i) const {
        return uint64_t(i) < t->gapstart ? i : i + int64_t(t->gapend - t->gapstart);
    }
    // The byte at i, or -1 outside the content.
    int at(int64_t i) const { return i < 0 || i >= len ? -1 : static_cast<unsigned char>(t->buf[phys(i)]); }
    void put(int64_t i, char c) const {
        if (i >= 0 && i < len) t->buf[phys(i)] = c;
    }
    bool digit(int64_t i) const {
        int c = at(i);
        return c >= '0' && c <= '9';
    }
    // Where the line break of the line holding i starts (len when the text ends first).
    int64_t eol(int64_t i) const {
        for (; i < len; i++) {
            int c = at(i);
            if (c == '\n') return i > 0 && at(i - 1) == '\r' ? i - 1 : i;
            if (c == '\r' && (crmode || at(i + 1) == '\n')) return i;
        }
        return len;
    }
    // The start of the next line, -1 when the line holding i is the last.
    int64_t next(int64_t i) const {
        int64_t e = eol(i);
        if (e >= len) return -1;
        if (at(e) == '\r' && at(e + 1) == '\n') return e + 2;
        return e + 1;
    }
    bool isbreak(int64_t i) const {
        int c = at(i);
        if (c == '\n') return true;
        return c == '\r' && (crmode || at(i + 1) == '\n');
    }
    // The start of the line holding i.
    int64_t bol(int64_t i) const {
        if (i > len) i = len;
        while (i > 0) {
            int c = at(i - 1);
            if (c == '\n') break;
            if (c == '\r' && crmode && at(i) != '\n') break;
            i--;
        }
        return i;
    }
    // The start of the line before the one starting at i, -1 when none.
    int64_t prev(int64_t i) const {
        i = bol(i);
        if (i <= 0) return -1;
        return bol(i - 1);
    }
    int64_t linelen(int64_t i) const { return eol(i) - i; }
    bool starts(int64_t i, const char* w) const {
        for (int64_t k = 0; w[k]; k++)
            if (at(i + k) != static_cast<unsigned char>(w[k])) return false;
        return true;
    }
    // The line at i is exactly w followed by a line break.
    bool line_is(int64_t i, const char* w) const {
        int64_t n = int64_t(strlen(w));
        return starts(i, w) && i + n < len && isbreak(i + n);
    }
    std::string str(int64_t a, int64_t b) const {
        std::string s;
        if (a < 0) a = 0;
        if (b > len) b = len;
        for (int64_t i = a; i < b; i++) s += char(at(i));
        return s;
    }
    std::string line(int64_t i) const { return str(i, eol(i)); }
    // A decimal number of at most 18 digits at i; -1 when no digit stands there.
    int64_t num(int64_t i, int64_t* end = nullptr) const {
        int64_t v = 0, k = i;
        if (!digit(k)) return -1;
        while (digit(k) && k - i < 18) v = v * 10 + (at(k++) - '0');
        while (digit(k)) k++;
        if (end) *end = k;
        return v;
    }
    void put10(int64_t i, int64_t v) const {
        char d[11];
        snprintf(d, sizeof d, "%010lld", static_cast<long long>(v % 10000000000LL));
        for (int k = 0; k < 10; k++) put(i + k, d[k]);
    }
    bool ten_digits(int64_t i) const {
        for (int k = 0; k < 10; k++)
            if (!digit(i + k)) return false;
        return true;
    }
};

// The form of a 20-byte entry at i: 'n' in use, 'f' free, 0 not an entry. An entry is a line
// of 18 bytes before its break: ten digits, blank, five digits, blank, "n" or "f".
inline char entry_kind(const Bytes& b, int64_t i) {
    if (b.linelen(i) != 18) return 0;
    if (!b.ten_digits(i) || b.at(i + 10) != ' ' || b.at(i + 16) != ' ') return 0;
    for (int k = 11; k < 16; k++)
        if (!b.digit(i + k)) return 0;
    int c = b.at(i + 17);
    return c == 'n' || c == 'f' ? char(c) : 0;
}

inline std::string num10(int64_t v) {
    char d[24];
    snprintf(d, sizeof d, "%010lld", static_cast<long long>(v));
    return d;
}

// Inserts bytes at the text's cursor and moves the cursor past them.
int64_t add(HTEXT t, const std::string& s);
// Inserts bytes at the logical position; the cursor is left after them.
int64_t insert_at(HTEXT t, int64_t pos, const std::string& s);
// Deletes [a, b); the cursor is left at a.
int64_t delete_range(HTEXT t, int64_t a, int64_t b);

}  // namespace pdfx
