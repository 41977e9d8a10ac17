#include "pdf/lzw.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "pdf/pdf.h"
#include "text/text.h"

namespace {

constexpr int kClear = 256, kEnd = 257, kFirst = 258, kLimit = 4096;

// The whole content of t, contiguous (the gap moved to the end).
std::string_view whole(HTEXT t) {
    if (!t || !t->buf) return {};
    text_movegap(t, -1);
    return {t->buf, size_t(t->buffsize - (t->gapend - t->gapstart))};
}

HTEXT bufOf(const std::vector<unsigned char>& out) {
    HTEXT r = pdf_buf_new();
    if (!r) return nullptr;
    // One insertion holds at most TI_LENMASK bytes.
    size_t at = 0;
    while (at < out.size()) {
        size_t n = std::min<size_t>(out.size() - at, TI_LENMASK);
        text_insert(r, out.data() + at, TI_BYTES | uint32_t(n));
        text_skip(r, int64_t(n));
        at += n;
    }
    text_rewind(r);
    return r;
}

struct BitWriter {
    std::vector<unsigned char>& out;
    uint32_t acc = 0;
    int pending = 0;
    void put(int code, int width) {
        acc = (acc << width) | uint32_t(code);
        pending += width;
        while (pending >= 8) {
            pending -= 8;
            out.push_back(static_cast<unsigned char>(acc >> pending));
        }
        acc &= (1u << pending) - 1;
    }
    void flush() {
        if (pending) out.push_back(static_cast<unsigned char>(acc << (8 - pending)));
        pending = 0;
        acc = 0;
    }
};

// The width of the codes read or written while next is the next free code.
int widthFor(int next) { return next < 512 ? 9 : next < 1024 ? 10 : next < 2048 ? 11 : 12; }

}  // namespace

HTEXT lzw_encode(HTEXT t) {
    if (!t) return nullptr;
    std::string_view in = whole(t);
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    std::vector<unsigned char> out;
    out.reserve(n + n / 2 + 10);
    BitWriter bw{out};

    // Strings by position and length in the input; entries that share their first two bytes are
    // chained from the head of that key, newest first.
    struct Entry {
        size_t pos;
        size_t len;
        int chain;
    };
    std::vector<Entry> table(kLimit);
    std::vector<int> head(65536, 0);
    std::vector<uint16_t> keys(kLimit, 0);
    int next = kFirst;
    int width = 9;
    auto reset = [&] {
        for (int c = kFirst; c < next; c++) head[keys[size_t(c)]] = 0;
        next = kFirst;
        width = 9;
    };

    bw.put(kClear, 9);
    size_t i = 0;
    while (i < n) {
        int code = s[i];
        size_t len = 1;
        if (i + 1 < n) {
            uint16_t key = uint16_t(s[i] << 8 | s[i + 1]);
            for (int c = head[key]; c; c = table[size_t(c)].chain) {
                const Entry& e = table[size_t(c)];
                if (e.len <= len || e.len > n - i) continue;
                if (std::memcmp(s + e.pos + 2, s + i + 2, e.len - 2) == 0) {
                    code = c;
                    len = e.len;
                }
            }
        }
        bw.put(code, width);
        if (i + len < n) {
            uint16_t key = uint16_t(s[i] << 8 | s[i + 1]);
            table[size_t(next)] = {i, len + 1, head[key]};
            keys[size_t(next)] = key;
            head[key] = next;
            next++;
            if (next == kLimit) {
                bw.put(kClear, 12);
                reset();
            } else {
                width = widthFor(next);
            }
        }
        i += len;
    }
    bw.put(kEnd, width);
    bw.flush();
    return bufOf(out);
}

HTEXT lzw_decode(HTEXT t) {
    if (!t) return nullptr;
    std::string_view in = whole(t);
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const size_t nbits = in.size() * 8;
    std::vector<unsigned char> out;
    struct Entry {
        size_t pos, len;
    };
    std::vector<Entry> table(kLimit);
    int next = kFirst;
    size_t bit = 0;
    for (;;) {
        int width = widthFor(next);
        if (bit + size_t(width) > nbits) break;
        int code = 0;
        for (int k = 0; k < width; k++, bit++) code = code << 1 | ((s[bit >> 3] >> (7 - (bit & 7))) & 1);
        if (code == kEnd) break;
        if (code == kClear) {
            next = kFirst;
            continue;
        }
        size_t start = out.size();
        if (code < 256) {
            out.push_back(static_cast<unsigned char>(code));
        } else if (code < next) {
            // The entry being defined reads its last byte from its own first: copy forward.
            Entry e = table[size_t(code)];
            for (size_t k = 0; k < e.len; k++) {
                const unsigned char b = out[e.pos + k];
                out.push_back(b);
            }
        } else {
            break;  // names no entry
        }
        if (next < kLimit) table[size_t(next++)] = {start, out.size() - start + 1};
    }
    return bufOf(out);
}

HTEXT packbits_encode(HTEXT t) {
    if (!t) return nullptr;
    std::string_view in = whole(t);
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    std::vector<unsigned char> out;
    out.reserve(n + n / 128 + 2);
    size_t lit = 0;  // start of the pending literal bytes
    auto flushLiterals = [&](size_t end) {
        while (lit < end) {
            size_t k = std::min<size_t>(end - lit, 128);
            out.push_back(static_cast<unsigned char>(k - 1));
            out.insert(out.end(), s + lit, s + lit + k);
            lit += k;
        }
    };
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && s[i + run] == s[i]) run++;
        if (run >= 2) {
            flushLiterals(i);
            out.push_back(static_cast<unsigned char>(257 - run));
            out.push_back(s[i]);
            i += run;
            lit = i;
        } else {
            i++;
        }
    }
    flushLiterals(n);
    out.push_back(128);
    return bufOf(out);
}
