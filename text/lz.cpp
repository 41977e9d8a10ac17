#include "text/lz.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/chr.h"
#include "base/mem.h"
#include "text/textstr.h"

namespace {

constexpr size_t kWindow = 4098;   // farthest distance
constexpr size_t kMinMatch = 3;    // also the nearest distance
constexpr size_t kMaxMatch = 18;
constexpr int kMaxCandidates = 257;
constexpr size_t kSlack = 36;      // spare bytes after the unpacked ones
// Worst case 9 bits a byte plus the head and the stored +1 must fit the 32-bit field.
constexpr int64_t kMaxInput = (int64_t{UINT32_MAX} - LZ_HEADSIZE - 2) / 9 * 8;

// The scrambler's constants. Documents protected by another implementation do not open
// here. Every protected file written so far depends on these values: never change them.
struct XorWindow {
    int start;  // first bit offset
    int step;   // added after every use
    int last;   // highest offset; beyond it the offset wraps and the other word is used
    int width;  // bits taken
    int word;   // word used first
};
constexpr XorWindow kLiteralXor = {5, 3, 24, 8, 0};
constexpr XorWindow kDistanceXor = {11, 5, 20, 12, 1};
constexpr uint32_t kFoldBase = 97;    // password fold: word = word * base + (char - offset)
constexpr uint32_t kFoldOffset = 32;
constexpr int kFoldPerWord = 6;       // characters folded into each word
static_assert(kLiteralXor.last + kLiteralXor.width <= 32 && kDistanceXor.last + kDistanceXor.width <= 32);

// One XOR window walking over the two key words; without keys it gives 0.
struct Scrambler {
    const uint32_t* keys;
    const XorWindow& c;
    int off = c.start;
    int word = c.word;
    uint32_t next() {
        if (!keys) return 0;
        uint32_t v = (keys[word] >> off) & ((1u << c.width) - 1);
        off += c.step;
        if (off > c.last) {
            off -= c.last + 1;
            word ^= 1;
        }
        return v;
    }
};

// Tokens most significant bit first; bits above the count in acc are stale.
struct BitWriter {
    unsigned char* p;
    uint64_t acc = 0;
    int n = 0;
    void put(uint32_t v, int bits) {
        acc = (acc << bits) | v;
        n += bits;
        while (n >= 8) {
            n -= 8;
            *p++ = static_cast<unsigned char>(acc >> n);
        }
    }
    void flush() {
        if (n) *p++ = static_cast<unsigned char>(acc << (8 - n));
        n = 0;
    }
};

// The search window with a count of each byte value in it, so that the byte search
// runs on whichever of a match's first three bytes is rarest there.
struct Window {
    const unsigned char* in;
    size_t n;
    uint32_t count[256] = {};
    size_t p = 0;  // the window is the bytes before p, at most kWindow of them

    void advance(size_t len) {
        for (; len; len--, p++) {
            count[in[p]]++;
            if (p >= kWindow) count[in[p - kWindow]]--;
        }
    }

    // Longest match at p, candidates taken from the oldest on; among equal lengths the
    // oldest wins, and a match never runs beyond its own distance.
    size_t find(size_t* dist) const {
        if (n - p < kMinMatch || p < kMinMatch) return 0;
        const unsigned char* cur = in + p;
        size_t k = 0;
        for (size_t j = 1; j < kMinMatch; j++)
            if (count[cur[j]] < count[cur[k]]) k = j;
        const unsigned char* s = in + (p > kWindow ? p - kWindow : 0) + k;
        const unsigned char* last = in + p - kMinMatch + k;
        size_t best = 0;
        int candidates = 0;
        for (; s <= last; s++) {
            s = static_cast<const unsigned char*>(memchr(s, cur[k], static_cast<size_t>(last - s) + 1));
            if (!s) break;
            const unsigned char* q = s - k;
            if (q[0] != cur[0] || q[1] != cur[1] || q[2] != cur[2]) continue;
            size_t d = static_cast<size_t>(cur - q);
            size_t limit = std::min({kMaxMatch, d, n - p});
            size_t len = kMinMatch;
            while (len < limit && q[len] == cur[len]) len++;
            if (len > best) {
                best = len;
                *dist = d;
            }
            // Nearer candidates cannot go further than this one's limit.
            if (len == limit || ++candidates == kMaxCandidates) break;
        }
        return best;
    }
};

}  // namespace

char* put_u32_le(char* p, uint32_t v) {
    mem_put32(p, v);
    return p + 4;
}

char* put_u16_le(char* p, uint16_t v) {
    mem_put16(p, v);
    return p + 2;
}

uint32_t get_u32_le_next(const char** cursor) {
    uint32_t v = mem_getu32(*cursor);
    *cursor += 4;
    return v;
}

uint16_t get_u16_le_next(const char** cursor) {
    uint16_t v = static_cast<uint16_t>(mem_getu16(*cursor));
    *cursor += 2;
    return v;
}

uint32_t get_u32_le(const void* p) { return mem_getu32(p); }

uint16_t get_u16_le(const void* p) { return static_cast<uint16_t>(mem_getu16(p)); }

char* lz_pack(const void* bytes, int64_t count, int64_t* packedsize, const uint32_t* keys) {
    if (packedsize) *packedsize = 0;
    if (count < 0 || count > kMaxInput || (count > 0 && !bytes)) return nullptr;
    size_t n = static_cast<size_t>(count);
    auto* block = static_cast<char*>(calloc(n * 12 / 10 + kSlack, 1));
    if (!block) return nullptr;
    put_u32_le(put_u16_le(block, LZ_MAGIC) + 4, static_cast<uint32_t>(n));
    const auto* in = static_cast<const unsigned char*>(bytes);
    BitWriter out{reinterpret_cast<unsigned char*>(block) + LZ_HEADSIZE};
    Scrambler lit{keys, kLiteralXor}, dis{keys, kDistanceXor};
    Window win{in, n};
    while (win.p < n) {
        size_t d = 0;
        size_t len = win.find(&d);
        if (len >= kMinMatch) {
            uint32_t field = static_cast<uint32_t>(d - kMinMatch) ^ dis.next();
            out.put((1u << 16) | static_cast<uint32_t>(len - kMinMatch) << 12 | field, 17);
        } else {
            out.put(in[win.p] ^ lit.next(), 9);
            len = 1;
        }
        win.advance(len);
    }
    out.flush();
    size_t used = static_cast<size_t>(reinterpret_cast<char*>(out.p) - block);
    put_u32_le(block + 2, static_cast<uint32_t>(used + 1));
    if (packedsize) *packedsize = static_cast<int64_t>(used);
    return block;
}

char* lz_unpack(const void* block, int64_t avail, int64_t* unpackedsize, const uint32_t* keys) {
    if (unpackedsize) *unpackedsize = 0;
    if (!block || avail < LZ_HEADSIZE) return nullptr;
    const char* c = static_cast<const char*>(block);
    if (get_u16_le_next(&c) != LZ_MAGIC) return nullptr;
    uint32_t stored = get_u32_le_next(&c);
    uint32_t size = get_u32_le_next(&c);
    // The sizes come from a file: check them against the bytes there before allocating.
    if (stored < LZ_HEADSIZE + 1u || stored - 1 > static_cast<uint64_t>(avail)) return nullptr;
    const auto* s = reinterpret_cast<const unsigned char*>(c);
    size_t slen = stored - 1 - LZ_HEADSIZE;
    uint64_t bits = uint64_t{slen} * 8;
    if (uint64_t{size} * 17 > bits * kMaxMatch) return nullptr;
    auto* out = static_cast<char*>(calloc(size_t{size} + kSlack, 1));
    if (!out) return nullptr;
    Scrambler lit{keys, kLiteralXor}, dis{keys, kDistanceXor};
    size_t produced = 0;
    uint64_t bi = 0;
    bool bad = false;
    // Padding is under 8 bits, so a token starts only where two bytes remain.
    while (!bad && slen - (bi >> 3) >= 2) {
        size_t at = static_cast<size_t>(bi >> 3);
        uint32_t w = 0;
        if (at + 4 <= slen) {
            memcpy(&w, s + at, 4);
            w = __builtin_bswap32(w);
        } else {
            for (size_t k = 0; k < 4; k++) w = w << 8 | (at + k < slen ? s[at + k] : 0u);
        }
        w <<= bi & 7;
        if (!(w >> 31)) {
            bad = produced >= size;
            if (!bad) out[produced++] = static_cast<char>((w >> 23 & 0xFF) ^ lit.next());
            bi += 9;
            continue;
        }
        size_t len = (w >> 27 & 0xF) + kMinMatch;
        size_t d = ((w >> 15 & 0xFFF) ^ dis.next()) + kMinMatch;
        bad = bits - bi < 17 || d > produced || len > d || len > size - produced;
        if (!bad) memcpy(out + produced, out + produced - d, len);
        produced += len;
        bi += 17;
    }
    if (bad || produced != size) {
        free(out);
        return nullptr;
    }
    if (unpackedsize) *unpackedsize = static_cast<int64_t>(size);
    return out;
}

uint32_t* lz_password_words(const void* password, uint32_t* words) {
    int64_t len = 0;
    const char* p = text_fieldptr(password, &len);
    if (!p || !words) return nullptr;
    uint32_t w[2] = {0, 0};
    int usable = 0;
    auto b = [&](int64_t k) { return k < len ? static_cast<unsigned char>(p[k]) : 0u; };
    for (int64_t i = 0; i < len; i++) {
        uint32_t cl = chr_class[b(i)];
        if (((cl & CHR_SJISLEAD) && (chr_class[b(i + 1)] & CHR_SJISTRAIL)) ||
            ((cl & CHR_EXLEAD) && b(i + 1) && b(i + 2)))
            return nullptr;
        if (b(i) <= 32) continue;
        if (usable < 2 * kFoldPerWord) {
            uint32_t& x = w[usable / kFoldPerWord];
            x = x * kFoldBase + (b(i) - kFoldOffset);
        }
        usable++;
    }
    if (usable <= 3 || w[0] == 0) return nullptr;
    words[0] = w[0];
    words[1] = usable <= kFoldPerWord ? w[0] : w[1];
    return words;
}
