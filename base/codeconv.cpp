// Conversion between the internal code and the outside codes.
// Every converter reads its input once, front to back, and writes straight into a
// block reserved at once for the most the input can give, so the block never moves
// while it is written (ISO-2022-JP alone may grow it); what is left over is given back
// at the end, and the text layer takes the block as a text's buffer without a copy.
// The hot loops take runs of ASCII a vector at a time and double-byte characters and
// UTF-16 units by one lookup in tables built on first use, with no call per character.
#include "base/codeconv.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Vectors of SSE2, there on every x86-64 (VV_NO_SIMD builds the word-at-a-time way).
#if defined(__SSE2__) && defined(__x86_64__) && !defined(VV_NO_SIMD)
#define VV_CONV_SSE2 1
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "base/chr.h"
#include "base/code.h"
#include "base/cp932.h"
#include "base/trace.h"

namespace {

constexpr size_t SINK_SLACK = 64;           // more than one character of any writer
constexpr size_t SINK_MINSTEP = 64 * 1024;  // growth at least, however short the input
constexpr int64_t BLOCK = 16 * 1024;        // input taken between two checks of the room
constexpr size_t BLOCK_SLACK = 128;         // characters across a block's end, vector stores
constexpr size_t HUGE_FROM = 8u << 20;      // buffers from this size ask for large pages
constexpr int64_t SPEND_STEP = 1 << 20;     // spent input given back in steps of this much

constexpr unsigned char ESC = 0x1B, SO = 0x0E, SI = 0x0F;

inline unsigned char ub(const char* p, int64_t i) { return static_cast<unsigned char>(p[i]); }

// The byte classes of the internal code, constant so no conversion depends on the order
// of start-up (the same classes chr_class holds).
enum : uint8_t { C_LEAD = 1, C_TRAIL = 2, C_KANA = 4, C_EXLEAD = 8 };
constexpr struct ByteClass {
    uint8_t v[256] = {};
    constexpr ByteClass() {
        for (int c = 0x81; c <= 0x9F; c++) v[c] |= C_LEAD;
        for (int c = 0xE0; c <= 0xFC; c++) v[c] |= C_LEAD;
        for (int c = 0x40; c <= 0x7E; c++) v[c] |= C_TRAIL;
        for (int c = 0x80; c <= 0xFC; c++) v[c] |= C_TRAIL;
        for (int c = 0xA1; c <= 0xDF; c++) v[c] |= C_KANA;
        v[0x80] |= C_EXLEAD;
        v[0xA0] |= C_EXLEAD;
    }
} byte_class;

inline bool is_lead(unsigned char c) { return byte_class.v[c] & C_LEAD; }
inline bool is_trail(unsigned char c) { return byte_class.v[c] & C_TRAIL; }
inline bool is_kana(unsigned char c) { return byte_class.v[c] & C_KANA; }
inline bool is_exlead(unsigned char c) { return byte_class.v[c] & C_EXLEAD; }

// The output: a block the converter fills directly, laid out as a text's buffer (content
// at the front, the gap behind it, two spare bytes), so no byte is copied twice. The buffer is reserved at once
// for the most the input can give (pages never written cost nothing), large ones with
// large pages, and given back down to a small gap at the end; when that much cannot be
// had, it starts at the input's size and grows by half of it. When memory runs out the
// writers stop (or go on into a scratch area) and the result is null.
class Sink {
public:
    Sink(int64_t len, int64_t most) {
        init_ = static_cast<uint32_t>(std::clamp<int64_t>(len, 0, 0x7FFFFFF0));
        step_ = std::max<size_t>(init_ / 2, SINK_MINSTEP);
        size_t want = std::max<size_t>(static_cast<size_t>(std::max<int64_t>(most, 0)) + BLOCK_SLACK, 2 * SINK_SLACK);
        size_t least = std::max<size_t>(init_, 2 * SINK_SLACK);
        whole_ = take(want);
        if (!whole_ && !take(least)) {
            fail();
            return;
        }
        advise_large_pages(buf_, cap_);
    }
    ~Sink() { free(block_); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    bool ok() const { return ok_; }
    // The input is a buffer its owner drops after the conversion: the pages the reader has
    // left behind go back as it goes, so that the input and the output are not both whole
    // in memory at once. Only with the whole reservation, which cannot fail later.
    void spend_input(const void* base) {
        if (whole_) spent_ = released_ = static_cast<const char*>(base);
    }
    // The reader has taken the input up to q.
    void spent(const void* q) {
#if defined(__linux__)
        if (!spent_ || static_cast<const char*>(q) - released_ < SPEND_STEP) return;
        static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const uintptr_t from = (reinterpret_cast<uintptr_t>(released_) + page - 1) & ~(page - 1);
        const uintptr_t to = reinterpret_cast<uintptr_t>(q) & ~(page - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        released_ = reinterpret_cast<const char*>(to);
#else
        (void)q;
#endif
    }
    // Makes room for at least SINK_SLACK bytes at ptr().
    void reserve() {
        if (n_ + SINK_SLACK > cap_) grow(SINK_SLACK);
    }
    char* ptr() { return buf_ + n_; }
    void advance(size_t k) { n_ += k; }
    // Writing through a cursor of one's own: ensure() gives a cursor with at least k
    // bytes of room at it, the bytes up to o kept (null when memory ran out: the writer
    // stops), done() takes the bytes up to o.
    char* ensure(char* o, size_t k) {
        if (static_cast<size_t>(buf_ + cap_ - o) >= k) return o;
        done(o);
        if (!ok_ || !resize(n_ + std::max(k, step_))) {
            fail();
            return nullptr;
        }
        return buf_ + n_;
    }
    void done(char* o) { n_ = static_cast<size_t>(o - buf_); }
    void put(unsigned char c) {
        reserve();
        buf_[n_++] = static_cast<char>(c);
    }
    void put2(unsigned a, unsigned b) {
        reserve();
        buf_[n_++] = static_cast<char>(a);
        buf_[n_++] = static_cast<char>(b);
    }
    void bytes(const char* p, size_t k) {
        if (n_ + k > cap_) grow(k);
        if (!ok_) return;
        memcpy(buf_ + n_, p, k);
        n_ += k;
    }
    // The finished block, or an empty one when memory ran out.
    CODEBUF finish() {
        if (!ok_) return {};
        // What the reservation left unused goes back but for a gap to type into.
        if (cap_ > n_ + SINK_MINSTEP) {
            if (auto* b = static_cast<char*>(realloc(block_, n_ + SINK_MINSTEP + 2))) {
                block_ = buf_ = b;
                cap_ = n_ + SINK_MINSTEP;
            }
        }
        CODEBUF r{block_, n_, cap_, init_};
        block_ = nullptr;
        r.buf[n_] = 0;
        r.buf[cap_] = 0;
        r.buf[cap_ + 1] = 0;
        return r;
    }

private:
    // Large pages for a large buffer: a fault per 2 MB instead of per 4 KB, which is most
    // of the time a long conversion would otherwise take. Only a hint; nothing changes
    // where the system does not take it. The advice covers the pages the block touches
    // whole: advice on part of a mapping splits it, and a split mapping cannot grow in
    // place, so that a later realloc would copy the document.
    static void advise_large_pages(char* b, size_t k) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (k < HUGE_FROM) return;
        static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        uintptr_t from = reinterpret_cast<uintptr_t>(b) & ~(page - 1);
        uintptr_t to = (reinterpret_cast<uintptr_t>(b) + k + 2 + page - 1) & ~(page - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
        (void)b;
        (void)k;
#endif
    }
    void grow(size_t k) {
        if (ok_ && resize(n_ + std::max(k, step_))) return;
        n_ = 0;  // the scratch area takes what comes until the end
    }
    // A first block of n bytes and the two spare ones.
    bool take(size_t n) {
        auto* b = static_cast<char*>(malloc(n + 2));
        if (!b) return false;
        b[0] = b[n] = b[n + 1] = 0;
        block_ = buf_ = b;
        cap_ = n;
        return true;
    }
    bool resize(size_t cap) {
        auto* b = static_cast<char*>(realloc(block_, cap + 2));  // the text's two spare bytes
        if (!b) {
            fail();
            return false;
        }
        block_ = buf_ = b;
        cap_ = cap;
        return true;
    }
    void fail() {
        ok_ = false;
        buf_ = scratch_;
        cap_ = sizeof scratch_;
        n_ = 0;
    }

    char* block_ = nullptr;
    uint32_t init_ = 0;
    char* buf_ = scratch_;
    size_t n_ = 0, cap_ = sizeof scratch_, step_ = SINK_MINSTEP;
    bool ok_ = true, whole_ = false;
    const char *spent_ = nullptr, *released_ = nullptr;
    char scratch_[4 * SINK_SLACK];
};

// The room a writer needs for k input bytes it turns into at most f bytes each: with
// the reservation the code's most, the room is always there and the buffer never grows.
constexpr size_t room_for(double f, int64_t k) { return static_cast<size_t>(f * static_cast<double>(k)) + BLOCK_SLACK; }

int64_t length_of(const void* bytes, int64_t len) {
    if (!bytes) return 0;
    return len < 0 ? static_cast<int64_t>(strlen(static_cast<const char*>(bytes))) : len;
}

// A whole three-byte form at p[i], as chr_seqlen reads it.
inline bool ex_char(const char* p, int64_t i, int64_t n) {
    return is_exlead(ub(p, i)) && i + 2 < n && code_extail(p + i, 3);
}

// The code page's single bytes for U+F8F0-U+F8F3 are a three-byte lead and bytes that
// start no character in the internal code; their units always take the three-byte form.
inline bool is_sjis_single(unsigned char c) { return c == 0xA0 || c >= 0xFD; }
inline uint16_t sjis_single_unit(unsigned char c) { return static_cast<uint16_t>(c == 0xA0 ? 0xF8F0 : 0xF8F1 + (c - 0xFD)); }

inline uint16_t ex_unit(const char* p) {
    uint32_t v = (ub(p, 1) - 0x40u) * 188u + (ub(p, 2) - 0x40u);
    return static_cast<uint16_t>(ub(p, 0) == 0xA0 ? v + 0x8000u : v);
}
inline uint16_t ex_unit(const unsigned char* p) { return ex_unit(reinterpret_cast<const char*>(p)); }

static_assert(std::endian::native == std::endian::little, "the tables are stored for little-endian writes");

inline void store4(char* o, uint32_t v) { memcpy(o, &v, 4); }
inline void store2(char* o, uint16_t v) { memcpy(o, &v, 2); }
inline uint16_t load2(const unsigned char* q) {
    uint16_t v;
    memcpy(&v, q, 2);
    return v;
}

// ---- Tables built on first use ----

// The internal-code bytes of every UTF-16 unit, as code_wtomb1 writes them: the bytes
// in the low three bytes, their count in the top one.
const uint32_t* unit_bytes() {
    static const uint32_t* table = [] {
        static uint32_t t[65536];
        for (uint32_t u = 0; u < 65536; u++) {
            unsigned char b[4] = {};
            int k;
            uint16_t e = u < 0x80 ? 0 : cp932_fromwide(static_cast<uint16_t>(u));
            if (u < 0x80) {
                b[0] = static_cast<unsigned char>(u);
                k = 1;
            } else if (e & CP932_DOUBLE) {
                b[0] = static_cast<unsigned char>(e >> 8);
                b[1] = static_cast<unsigned char>(e);
                k = 2;
            } else if (e && is_kana(static_cast<unsigned char>(e))) {
                b[0] = static_cast<unsigned char>(e);
                k = 1;
            } else {
                unsigned v = u & 0x7FFFu;
                b[0] = u < 0x8000 ? 0x80 : 0xA0;
                b[1] = static_cast<unsigned char>(0x40 + v / 188);
                b[2] = static_cast<unsigned char>(0x40 + v % 188);
                k = 3;
            }
            t[u] = static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | k << 24);
        }
        return t;
    }();
    return table;
}

inline uint32_t utf8_of(uint32_t u) {  // u below 0x10000: the bytes, their count on top
    if (u < 0x80) return u | 1u << 24;
    if (u < 0x800) return (0xC0 | u >> 6) | (0x80 | (u & 0x3F)) << 8 | 2u << 24;
    return (0xE0 | u >> 12) | (0x80 | ((u >> 6) & 0x3F)) << 8 | (0x80 | (u & 0x3F)) << 16 | 3u << 24;
}

// The double-byte characters by lead and second byte (lead << 8 | byte), as UTF-16 units
// and as UTF-8 bytes (the bytes in the low three bytes, their count in the top one); 0
// where the second byte is no trail byte (the lead is then dropped alone) and for every
// index whose first byte is no lead. The kana bytes as UTF-8 by the same rule.
struct PairTables {
    uint16_t unit[65536];
    uint32_t utf8[65536];
    uint32_t kana_utf8[256];
};

const PairTables& pair_tables() {
    static const PairTables* table = [] {
        static PairTables t;
        for (unsigned c = 0; c < 256; c++) {
            if (is_kana(static_cast<unsigned char>(c))) t.kana_utf8[c] = utf8_of(0xFF61u + (c - 0xA1u));
            if (!is_lead(static_cast<unsigned char>(c))) continue;
            for (unsigned b = 0; b < 256; b++) {
                uint32_t u = is_trail(static_cast<unsigned char>(b)) ? cp932_towide(c, b) : 0;
                t.unit[c << 8 | b] = static_cast<uint16_t>(u);
                t.utf8[c << 8 | b] = u ? utf8_of(u) : 0;
            }
        }
        return &t;
    }();
    return *table;
}

// ---- Runs of ASCII ----

enum class Utf { U8, U16LE, U16BE };

// Copies the ASCII bytes from q on, up to end; may write up to 16 bytes beyond the
// bytes it copies.
inline void copy_ascii(const unsigned char*& q, const unsigned char* end, char*& o) {
#if defined(VV_CONV_SSE2)
    while (end - q >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
        unsigned m = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (m) {
            unsigned k = static_cast<unsigned>(std::countr_zero(m));
            q += k;
            o += k;
            return;
        }
        q += 16;
        o += 16;
    }
#else
    while (end - q >= 8) {
        uint64_t v;
        memcpy(&v, q, 8);
        memcpy(o, &v, 8);
        if (uint64_t m = v & 0x8080808080808080ull) {
            unsigned k = static_cast<unsigned>(std::countr_zero(m)) / 8;
            q += k;
            o += k;
            return;
        }
        q += 8;
        o += 8;
    }
#endif
    while (q < end && *q < 0x80) *o++ = static_cast<char>(*q++);
}

// The same into UTF-16 units of the byte order, where there are no vectors.
template <bool BIG>
inline void widen_ascii(const unsigned char*& q, const unsigned char* end, char*& o) {
    while (q < end && *q < 0x80) {
        o[BIG ? 1 : 0] = static_cast<char>(*q++);
        o[BIG ? 0 : 1] = 0;
        o += 2;
    }
}

// An ASCII run at q, where at least 16 bytes are left before the input's end: vectors
// until one holds a byte that is not ASCII, while q is before be. Writes up to 32 bytes
// beyond and may read and take up to 15 bytes beyond be.
template <Utf F>
inline void ascii_block(const unsigned char*& q, const unsigned char* be, char*& o) {
    constexpr bool WIDE = F != Utf::U8, BIG = F == Utf::U16BE;
#if defined(VV_CONV_SSE2)
    const __m128i zero = _mm_setzero_si128();
    do {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        if (WIDE) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), BIG ? _mm_unpacklo_epi8(zero, v) : _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), BIG ? _mm_unpackhi_epi8(zero, v) : _mm_unpackhi_epi8(v, zero));
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
        }
        if (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(v))) {
            unsigned k = static_cast<unsigned>(std::countr_zero(m));
            q += k;
            o += WIDE ? 2 * k : k;
            return;
        }
        q += 16;
        o += WIDE ? 32 : 16;
    } while (q < be);
#else
    if (WIDE)
        widen_ascii<BIG>(q, be, o);
    else
        copy_ascii(q, be, o);
#endif
}

#if defined(VV_CONV_SSE2)
// The lead bytes among the 16 of v, as a mask: 0x81-0x9F and 0xE0-0xFC lie together
// once bit 5 is flipped, at 0xA1-0xDC.
inline uint32_t lead_mask(__m128i v) {
    __m128i x = _mm_sub_epi8(_mm_xor_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(static_cast<char>(0xA1)));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x3B)), x)));
}
#endif

// Of 16 bytes from a character start whose lead bytes are the mask b: the bytes that are
// not leads yet the second byte of a pair (those after a run of leads of odd length, as
// the leads of a run pair up from its start), and bit 16 when the last byte is a lead
// whose second byte lies beyond. A run starting at an even bit ends at an odd one when
// its length is odd, and the other way round; the sum carries each run's start to the
// bit after it.
constexpr uint32_t second_bytes(uint32_t b) {
    uint32_t starts = b & ~(b << 1);
    uint32_t after_even = (b + (starts & 0x5555u)) & ~b, after_odd = (b + (starts & 0xAAAAu)) & ~b;
    return (after_even & 0xAAAAu) | (after_odd & 0x15555u);
}
static_assert(second_bytes(0) == 0 && second_bytes(1) == 2 && second_bytes(3) == 0 && second_bytes(0x8000) == 0x10000 &&
              second_bytes(0xFFFF) == 0 && second_bytes(0x7FFF) == 0x8000 && second_bytes(0x0E) == 0x10);

// ---- Decoders ----

void copy_ascii_run(Sink& s, const char* p, int64_t& i, int64_t n) {
    int64_t j = i;
    while (j < n && ub(p, j) < 0x80) j++;
    s.bytes(p + i, static_cast<size_t>(j - i));
    i = j;
}

// EUC-JP: the double-byte characters by their seven-bit code (row << 8 | cell) as
// Shift-JIS codes in the order of their bytes. A character the end cuts off keeps its bytes
// as UTF-8's reader keeps a stray byte, so a save writes them back. At most one byte for one
// but for those last two.
void decode_euc(Sink& s, const char* p, int64_t n) {
    static const uint16_t* sjis_of = [] {
        static uint16_t t[0x8000];
        for (unsigned j = 0; j < 0x8000; j++) {
            uint16_t sj = code_jistosjis(static_cast<uint16_t>(j));
            t[j] = static_cast<uint16_t>(sj >> 8 | sj << 8);
        }
        return t;
    }();
    const uint32_t* ub3 = unit_bytes();
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    const auto* end = q + n;
    char* o = s.ptr();
    // The block's room has BLOCK_SLACK for these few bytes.
    auto keep_rest = [&] {
        for (; q < end; q++) {
            uint32_t e = ub3[0xDC00u + *q];
            store4(o, e);
            o += e >> 24;
        }
    };
    while (q < end) {
        const unsigned char* be = q + std::min<int64_t>(BLOCK, end - q);
        s.spent(q);
        if (!(o = s.ensure(o, room_for(1, be - q)))) return;
        while (q < be) {
            unsigned char c = *q;
            if (c < 0x80) {
                copy_ascii(q, be, o);
                continue;
            }
            if (q + 1 >= end) {
                keep_rest();
                break;
            }
            if (c == 0x8E) {
                *o++ = static_cast<char>(q[1]);  // half-width katakana
                q += 2;
            } else if (q[1] < 0x80 || (c == 0x8F && q + 2 < end && q[2] < 0x80)) {
                q++;  // an ASCII byte is no second byte: the first is dropped, a line end stays
            } else if (c == 0x8F) {
                // A JIS X 0212 character: three bytes, none of whose characters the internal
                // code has a table for. Read as a pair, it would shift every pair after it.
                if (q + 2 >= end) {
                    keep_rest();
                    break;
                }
                o[0] = static_cast<char>(0x81);  // U+30FB, as for an undefined code
                o[1] = 0x45;
                o += 2;
                q += 3;
            } else {
                store2(o, sjis_of[(c & 0x7Fu) << 8 | (q[1] & 0x7Fu)]);
                o += 2;
                q += 2;
            }
        }
    }
    s.done(o);
}

// False when a double-byte pair is cut off by the end.
bool decode_jis(Sink& s, const char* p, int64_t n) {
    bool dbl = false, kana = false;
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(p, i);
        if (c == ESC) {
            if (i + 2 < n && p[i + 1] == '$') {
                dbl = true;
                kana = false;
                i += 3;
            } else if (i + 2 < n && p[i + 1] == '(') {
                dbl = false;
                kana = p[i + 2] == 'I';
                i += 3;
            } else {
                i++;  // any other escape is dropped
            }
        } else if (c == '\r' || c == '\n') {
            s.put(c);
            dbl = kana = false;
            i++;
        } else if (c == SO) {
            kana = true;
            i++;
        } else if (c == SI) {
            kana = false;
            i++;
        } else if (dbl) {
            if (i + 1 >= n) return false;
            unsigned char t = ub(p, i + 1);
            if (t == ESC || t == '\r' || t == '\n' || t == SO || t == SI) {
                i++;  // a byte the reader acts on is no second byte: the first is dropped
                continue;
            }
            uint16_t sj = code_jistosjis(static_cast<uint16_t>((c << 8) | ub(p, i + 1)));
            s.put2(sj >> 8, sj & 0xFF);
            i += 2;
        } else {
            s.put(kana && c >= 0x21 && c <= 0x5F ? c + 0x80 : c);
            i++;
        }
    }
    return true;
}

// Shift-JIS: the bytes are the internal code's but for the four single bytes above.
// Every byte is read as the Shift-JIS writer will read the result, so an unchanged save
// gives back the same bytes, whatever they are. At most three bytes for one.
void decode_sjis(Sink& s, const char* p, int64_t n) {
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    const auto* end = q + n;
    const uint32_t* ub3 = unit_bytes();
    char* o = s.ptr();
    // One character at q; an ASCII run up to lim.
    auto one = [&](const unsigned char* lim) {
        unsigned char c = *q;
        if (c < 0x80) {
            copy_ascii(q, lim, o);
        } else if (is_lead(c)) {
            // The byte after a lead goes with it, whatever it is, as the writer takes it.
            if (q + 1 < end) {
                memcpy(o, q, 2);
                o += 2;
                q += 2;
            } else {
                *o++ = static_cast<char>(c);
                q++;
            }
        } else if (is_sjis_single(c)) {
            uint32_t e = ub3[sjis_single_unit(c)];
            store4(o, e);
            o += e >> 24;
            q++;
        } else if (is_exlead(c)) {
            // 0x80 with a tail reads as a three-byte form, and its tail goes with it; a
            // single byte after it stays as it is, or its form would become that tail.
            int64_t left = end - q;
            int k = left > 2 && q[1] >= 0x40 && q[2] >= 0x40 ? 3 : left > 1 && is_sjis_single(q[1]) ? 2 : 1;
            memcpy(o, q, static_cast<size_t>(k));
            o += k;
            q += k;
        } else {
            *o++ = static_cast<char>(c);
            q++;
        }
    };
    while (q < end) {
        const unsigned char* be = q + std::min<int64_t>(BLOCK, end - q);
        if (!(o = s.ensure(o, room_for(3, be - q)))) return;
        while (q < be) {
#if defined(VV_CONV_SSE2)
            if (end - q >= 16) {
                // Sixteen bytes copied whole unless 0x80, 0xA0 or 0xFD-0xFF starts a
                // character among them.
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                __m128i sp = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0x80))),
                                                       _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xA0)))),
                                          _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xFD))), v));
                uint32_t sec = second_bytes(lead_mask(v));
                if (!(static_cast<uint32_t>(_mm_movemask_epi8(sp)) & ~sec)) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
                    unsigned k = 16 - (sec >> 16);  // a lead at the end waits for its pair
                    q += k;
                    o += k;
                    continue;
                }
                for (const unsigned char* stop = q + 16; q < stop;) one(stop);
                continue;
            }
#endif
            one(be);
        }
    }
    s.done(o);
}

// UTF-16: eight units at a time while they are ASCII, else each by one lookup. At most
// three bytes for two (and for an odd last byte).
template <bool BIG>
void decode_utf16(Sink& s, const char* p, int64_t n, bool head = true) {
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    if (head && n >= 2 && q[0] == (BIG ? 0xFE : 0xFF) && q[1] == (BIG ? 0xFF : 0xFE)) q += 2;
    const auto* end = q + ((reinterpret_cast<const unsigned char*>(p) + n - q) & ~int64_t{1});
    const uint32_t* ub3 = unit_bytes();
    char* o = s.ptr();
    while (q < end) {
        const unsigned char* be = q + std::min<int64_t>(BLOCK, end - q);
        s.spent(q);
        if (!(o = s.ensure(o, room_for(1.5, be - q)))) return;
        while (q < be) {
            auto put = [&](uint16_t u) {
                uint32_t e = ub3[u];
                store4(o, e);
                o += e >> 24;
            };
#if defined(VV_CONV_SSE2)
            // Eight units read at once before any is written: a read never waits on a
            // write to an address that looks the same in its low bits.
            if (be - q >= 16) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                if (BIG) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
                q += 16;
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                                      _mm_setzero_si128())) == 0xFFFF) {
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
                    o += 8;
                    continue;
                }
                auto lo = static_cast<uint64_t>(_mm_cvtsi128_si64(v));
                auto hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
                for (int k = 0; k < 64; k += 16) put(static_cast<uint16_t>(lo >> k));
                for (int k = 0; k < 64; k += 16) put(static_cast<uint16_t>(hi >> k));
                continue;
            }
#endif
            uint16_t u = load2(q);
            put(BIG ? static_cast<uint16_t>(u >> 8 | u << 8) : u);
            q += 2;
        }
    }
    // An odd last byte is kept, read as a unit whose missing byte is 0, so that a save
    // writes it back instead of losing it.
    if (q < reinterpret_cast<const unsigned char*>(p) + n) {
        if (!(o = s.ensure(o, 8))) return;
        uint32_t e = ub3[BIG ? uint16_t(*q << 8) : uint16_t(*q)];
        store4(o, e);
        o += e >> 24;
    }
    s.done(o);
}

// UTF-8: ASCII runs a vector at a time, each other character by one lookup of its unit.
// A byte that starts no well-formed character (a stray or cut-off byte, an overlong form, a
// surrogate, a point above U+10FFFF) becomes the unit U+DC00 + byte, which the writer turns
// back into the byte: a save keeps what does not decode. At most three bytes for one.
inline bool utf8_unit_ok(uint32_t u, uint32_t least) { return u >= least && (u < 0xD800 || u >= 0xE000); }

void decode_utf8(Sink& s, const char* p, int64_t n, bool head = true) {
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    const auto* end = q + n;
    if (head && n >= 3 && q[0] == 0xEF && q[1] == 0xBB && q[2] == 0xBF) q += 3;
    const uint32_t* ub3 = unit_bytes();
    auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    auto put = [&](char*& o, uint32_t u) {
        uint32_t e = ub3[u];
        store4(o, e);
        o += e >> 24;
    };
    // One character at q, whatever it is, within the end.
    auto one = [&](char*& o) {
        unsigned char c = *q;
        int64_t left = end - q;
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            q++;
            return;
        }
        if (c >= 0xE0 && c < 0xF0) {
            if (left > 2 && cont(q[1]) && cont(q[2])) {
                uint32_t u = (c & 0x0Fu) << 12 | (q[1] & 0x3Fu) << 6 | (q[2] & 0x3Fu);
                if (utf8_unit_ok(u, 0x800)) {
                    put(o, u);
                    q += 3;
                    return;
                }
            }
        } else if (c >= 0xC0 && c < 0xE0) {
            if (left > 1 && cont(q[1]) && c >= 0xC2) {
                put(o, (c & 0x1Fu) << 6 | (q[1] & 0x3Fu));
                q += 2;
                return;
            }
        } else if (c >= 0xF0 && c < 0xF8 && left > 3 && cont(q[1]) && cont(q[2]) && cont(q[3])) {
            uint32_t cp = (c & 0x07u) << 18 | (q[1] & 0x3Fu) << 12 | (q[2] & 0x3Fu) << 6 | (q[3] & 0x3Fu);
            if (cp >= 0x10000 && cp <= 0x10FFFF) {
                cp -= 0x10000;
                put(o, (0xD800 + (cp >> 10)) & 0xFFFF);
                put(o, 0xDC00 + (cp & 0x3FF));
                q += 4;
                return;
            }
        }
        put(o, 0xDC00u + c);  // kept as the byte it is; the bytes after it stay
        q++;
    };
    char* o = s.ptr();
    // Up to 16 bytes before the end a character's bytes and a vector can be read whole.
    const unsigned char* fast_end = n > 16 ? end - 16 : q;
    while (q < fast_end) {
        const unsigned char* be = q + std::min<int64_t>(BLOCK, fast_end - q);
        s.spent(q);
        if (!(o = s.ensure(o, room_for(3, be - q)))) return;
        while (q < be) {
            uint64_t w;
            memcpy(&w, q, 8);
            auto unit3 = [](uint64_t x) {
                return static_cast<uint32_t>((x & 0x0Fu) << 12 | (x & 0x3F00u) >> 2 | (x & 0x3F0000u) >> 16);
            };
            if ((w & 0xC0C0F0C0C0F0ull) == 0x8080E08080E0ull && utf8_unit_ok(unit3(w), 0x800) &&
                utf8_unit_ok(unit3(w >> 24), 0x800)) {  // two of 1110xxxx 10xxxxxx 10xxxxxx
                put(o, unit3(w));
                put(o, unit3(w >> 24));
                q += 6;
            } else if ((w & 0xC0C0F0u) == 0x8080E0u && utf8_unit_ok(unit3(w), 0x800)) {
                put(o, unit3(w));
                q += 3;
            } else if (!(w & 0x80)) {
                ascii_block<Utf::U8>(q, be, o);
            } else {
                one(o);
            }
        }
    }
    if (!(o = s.ensure(o, room_for(3, end - q)))) return;
    while (q < end) one(o);
    s.done(o);
}

// 8-bit Latin: the bytes 0x80-0xFF are the units U+0080-U+00FF. At most three bytes for one.
void decode_latin(Sink& s, const char* p, int64_t n) {
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    const auto* end = q + n;
    const uint32_t* ub3 = unit_bytes();
    char* o = s.ptr();
    while (q < end) {
        const unsigned char* be = q + std::min<int64_t>(BLOCK, end - q);
        if (!(o = s.ensure(o, room_for(3, be - q)))) return;
        while (q < be) {
            if (*q < 0x80) {
                copy_ascii(q, be, o);
                continue;
            }
            uint32_t e = ub3[*q++];
            store4(o, e);
            o += e >> 24;
        }
    }
    s.done(o);
}

// ---- Encoders ----

// The code page's single bytes for U+F8F0-U+F8F3, which the internal code holds in the
// three-byte form; 0 for any other unit.
unsigned char sjis_single(uint16_t u) {
    uint16_t e = cp932_fromwide(u);
    return (e && !(e & CP932_DOUBLE) && !is_kana(static_cast<unsigned char>(e))) ? static_cast<unsigned char>(e) : 0;
}

// The byte a reader kept as the unit U+DC00 + byte (one that starts no character where it
// stands), written back as that byte; 0 for any other unit.
inline unsigned char kept_byte(uint16_t u) { return u >= 0xDC80 && u <= 0xDCFF ? static_cast<unsigned char>(u) : 0; }

// The single byte the Shift-JIS writer puts for a three-byte form: 0xA0, 0xFD-0xFF or a kept
// byte; 0 when the form has none.
inline unsigned char sjis_form_byte(uint16_t u) {
    const unsigned char k = kept_byte(u);
    return k ? k : sjis_single(u);
}

// False when the input ends with a lone lead byte, unless asis. At most one byte for one.
bool encode_sjis(Sink& s, const char* p, int64_t n, bool asis) {
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    const auto* end = q + n;
    char* o = s.ptr();
    // One character at q, an ASCII run up to lim; false for a lone lead at the end,
    // unless asis.
    auto one = [&](const unsigned char* lim) {
        unsigned char c = *q;
        if (c < 0x80) {
            copy_ascii(q, lim, o);
        } else if (is_lead(c)) {
            if (q + 1 >= end) {
                if (!asis) return false;
                *o++ = static_cast<char>(c);
                q++;
                return true;
            }
            memcpy(o, q, 2);
            o += 2;
            q += 2;
        } else if (is_exlead(c) && end - q > 2 && q[1] >= 0x40 && q[2] >= 0x40) {
            // Only a save writes kept bytes back; other conversions want characters.
            unsigned char b = asis ? sjis_form_byte(ex_unit(q)) : sjis_single(ex_unit(q));
            if (b) {
                *o++ = static_cast<char>(b);
            } else if (asis) {
                memcpy(o, q, 3);
                o += 3;
            } else {
                *o++ = '?';
            }
            q += 3;
        } else {
            *o++ = static_cast<char>(c);
            q++;
        }
        return true;
    };
    while (q < end) {
        const unsigned char* be = q + std::min<int64_t>(BLOCK, end - q);
        if (!(o = s.ensure(o, room_for(1, be - q)))) return true;
        while (q < be) {
#if defined(VV_CONV_SSE2)
            if (end - q >= 16) {
                // Sixteen bytes copied whole unless a three-byte form starts among them.
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                __m128i sp = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0x80))),
                                          _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xA0))));
                uint32_t sec = second_bytes(lead_mask(v));
                if (!(static_cast<uint32_t>(_mm_movemask_epi8(sp)) & ~sec)) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
                    unsigned k = 16 - (sec >> 16);  // a lead at the end waits for its pair
                    q += k;
                    o += k;
                    continue;
                }
                for (const unsigned char* stop = q + 16; q < stop;)
                    if (!one(stop)) return false;
                continue;
            }
#endif
            if (!one(be)) return false;
        }
    }
    s.done(o);
    return true;
}

// The code of a double-byte character for the JIS X 0208 based writers. The IBM
// extensions (leads 0xFA-0xFC) lie beyond row 94; the same character's code in the
// NEC rows stands in for them. 0 when the character has no place in rows 1 to 94.
uint16_t jis_code(unsigned char lead, unsigned char trail) {
    if (lead >= 0xF0) {
        if (lead < 0xFA) return 0;  // user-defined rows
        static const uint16_t* nec = [] {
            // IBM code (lead 0xFA-0xFC) -> the first code below 0xF000 of the same unit.
            static uint16_t map[3 * 256];
            std::vector<uint16_t> first(0x10000, 0);
            for (unsigned a = 0x81; a < 0xF0; a++) {
                if (a >= 0xA0 && a < 0xE0) continue;
                for (unsigned b = 0x40; b <= 0xFC; b++) {
                    uint16_t u = cp932_towide(a, b);
                    if (b != 0x7F && u != CP932_NOCHAR && !first[u]) first[u] = static_cast<uint16_t>(a << 8 | b);
                }
            }
            for (unsigned l = 0xFA; l <= 0xFC; l++)
                for (unsigned t = 0x40; t <= 0xFC; t++) {
                    uint16_t u = cp932_towide(l, t);
                    if (u != CP932_NOCHAR) map[(l - 0xFA) * 256 + t] = first[u];
                }
            return map;
        }();
        uint16_t sj = nec[(lead - 0xFA) * 256 + trail];
        if (!sj) return 0;
        lead = static_cast<unsigned char>(sj >> 8);
        trail = static_cast<unsigned char>(sj);
    }
    return code_sjistojis(static_cast<uint16_t>(lead << 8 | trail));
}

// False when the input ends with a lone lead byte. At most two bytes for one.
bool encode_euc(Sink& s, const char* p, int64_t n) {
    // The EUC-JP bytes of every lead and trail in the order of their bytes; 0 for "?".
    static const uint16_t* euc_of = [] {
        static uint16_t t[65536];
        for (unsigned c = 0; c < 256; c++)
            for (unsigned b = 0; b < 256; b++)
                if (is_lead(static_cast<unsigned char>(c)) && is_trail(static_cast<unsigned char>(b)))
                    if (uint16_t j = jis_code(static_cast<unsigned char>(c), static_cast<unsigned char>(b)))
                        t[c << 8 | b] = static_cast<uint16_t>(((j >> 8) | 0x80) | ((j & 0xFF) | 0x80) << 8);
        return t;
    }();
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    const auto* end = q + n;
    char* o = s.ptr();
    while (q < end) {
        const unsigned char* be = q + std::min<int64_t>(BLOCK, end - q);
        if (!(o = s.ensure(o, room_for(2, be - q)))) return true;
        while (q < be) {
            unsigned char c = *q;
            if (c < 0x80) {
                copy_ascii(q, be, o);
            } else if (is_lead(c)) {
                if (q + 1 >= end) return false;
                unsigned char t = q[1];
                if (!is_trail(t)) {
                    q++;  // a lead without its trail is dropped
                    continue;
                }
                if (uint16_t e = euc_of[c << 8 | t]) {
                    store2(o, e);
                    o += 2;
                } else {
                    *o++ = '?';
                }
                q += 2;
            } else if (is_kana(c)) {
                o[0] = static_cast<char>(0x8E);
                o[1] = static_cast<char>(c);
                o += 2;
                q++;
            } else if (is_exlead(c) && end - q > 2 && q[1] >= 0x40 && q[2] >= 0x40) {
                const unsigned char k = kept_byte(ex_unit(q));  // a byte the reader kept
                *o++ = static_cast<char>(k ? k : '?');
                q += 3;
            } else {
                q++;  // starts no character
            }
        }
    }
    s.done(o);
    return true;
}

// The full-width character of the half-width kana at p[i] as a Shift-JIS code; a sound
// mark after it is taken into it where the pair has a precomposed form (ｶﾞ -> ガ,
// ｳﾞ -> ヴ, ﾊﾟ -> パ), otherwise left to be widened on its own (ｱﾞ -> ア゛).
uint16_t widen_kana(const char* p, int64_t& i, int64_t n) {
    unsigned char c = ub(p, i);
    unsigned k = c - 0xA0u;
    i++;
    unsigned char m = i < n ? ub(p, i) : 0;
    if (m == 0xDE) {
        if ((c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE)) {
            k += 42;
            i++;
        } else if (c == 0xB3) {
            k = 89;
            i++;
        }
    } else if (m == 0xDF && c >= 0xCA && c <= 0xCE) {
        k += 37;
        i++;
    }
    return static_cast<uint16_t>(chr_fullwidth_table[2 * k] << 8 | chr_fullwidth_table[2 * k + 1]);
}

// False when the input ends with a lone lead byte.
bool encode_jis(Sink& s, const char* p, int64_t n) {
    bool dbl = false;
    auto enter = [&] {
        if (!dbl) s.bytes("\x1B$B", 3);
        dbl = true;
    };
    auto leave = [&] {
        if (dbl) s.bytes("\x1B(J", 3);
        dbl = false;
    };
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(p, i);
        uint16_t j = 0;
        if (is_lead(c)) {
            if (i + 1 >= n) return false;
            unsigned char t = ub(p, i + 1);
            if (!is_trail(t)) {
                i++;  // a lead without its trail is dropped
                continue;
            }
            j = jis_code(c, t);
            i += 2;
            if (!j) {
                leave();
                s.put('?');
                continue;
            }
        } else if (is_kana(c)) {
            uint16_t sj = widen_kana(p, i, n);
            j = code_sjistojis(sj);
        } else if (c < 0x80) {
            leave();
            s.put(c);
            i++;
            continue;
        } else if (ex_char(p, i, n)) {
            leave();
            s.put('?');
            i += 3;
            continue;
        } else {
            i++;  // starts no character
            continue;
        }
        enter();
        s.put2(j >> 8, j & 0xFF);
    }
    leave();
    return true;
}

inline char* put_utf8(char* o, uint32_t cp) {
    if (cp < 0x80) {
        *o++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *o++ = static_cast<char>(0xC0 | cp >> 6);
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *o++ = static_cast<char>(0xE0 | cp >> 12);
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *o++ = static_cast<char>(0xF0 | cp >> 18);
        *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return o;
}

// One character at q read by the rules of code_mbtow and written in the form; for UTF-8
// a high surrogate waits in high for its low one. False when the end cuts the character
// off, which ends the conversion.
template <Utf F>
inline bool utf_char(const unsigned char*& q, const unsigned char* end, char*& o, int32_t& high) {
    unsigned char c = *q;
    uint32_t u;
    if (c < 0x80) {
        u = c;
        q++;
    } else if (is_lead(c)) {
        if (q + 1 >= end) return false;  // a lead byte the end cuts off
        if (!is_trail(q[1])) {
            q++;  // a lead without its trail starts no character: the next byte stays
            return true;
        }
        u = pair_tables().unit[c << 8 | q[1]];
        q += 2;
    } else if (is_kana(c)) {
        u = 0xFF61u + (c - 0xA1u);
        q++;
    } else if (is_exlead(c)) {
        if (!code_extail(reinterpret_cast<const char*>(q), end - q)) {
            q++;  // no tail: it starts no character
            return true;
        }
        if (q + 2 >= end) return false;
        u = ex_unit(q);
        q += 3;
    } else {
        q++;  // 0xFD-0xFF start no character
        return true;
    }
    if (F == Utf::U16LE) {
        *o++ = static_cast<char>(u & 0xFF);
        *o++ = static_cast<char>(u >> 8);
    } else if (F == Utf::U16BE) {
        *o++ = static_cast<char>(u >> 8);
        *o++ = static_cast<char>(u & 0xFF);
    } else {
        if (high >= 0) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                o = put_utf8(o, 0x10000 + ((static_cast<uint32_t>(high) & 0x3FF) << 10) + (u & 0x3FF));
                high = -1;
                return true;
            }
            o = put_utf8(o, static_cast<uint32_t>(high));
            high = -1;
        }
        if (u >= 0xD800 && u <= 0xDBFF)
            high = static_cast<int32_t>(u);
        else if (u >= 0xDC80 && u <= 0xDCFF)
            *o++ = static_cast<char>(u & 0xFF);  // a byte the reader kept: written back as it was
        else
            o = put_utf8(o, u);
    }
    return true;
}

// Internal code to UTF-8 or UTF-16 in one pass, reading the characters by the rules of
// code_mbtow. In UTF-8 a high surrogate waits for its low one; one that finds none is
// written on its own, as a lone low surrogate is, so no unit is lost. ASCII runs go a
// vector at a time and double-byte characters by one lookup while no surrogate waits;
// everything else one character at a time. At most three bytes for one in UTF-8, two
// in UTF-16.
template <Utf F>
void encode_utf(Sink& s, const char* p, int64_t n) {
    const PairTables& tb = pair_tables();
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    const auto* end = q + n;
    int32_t high = -1;
    char* o = s.ptr();
    // Up to 16 bytes before the end every character has its bytes and a vector can be
    // read whole; the last ones go one at a time.
    const unsigned char* fast_end = n > 16 ? end - 16 : q;
    while (q < fast_end) {
        const unsigned char* be = q + std::min<int64_t>(BLOCK, fast_end - q);
        if (!(o = s.ensure(o, room_for(F == Utf::U8 ? 3 : 2, be - q)))) return;
        while (q < be) {
            unsigned char c = *q;
            if (F != Utf::U8 || high < 0) {
                // A lead and a trail: the table's entry, and 0 for every other pair. A run
                // of pairs usually goes on: the next three are looked up ahead, each once
                // the one before it has proved a pair, and taken while the run lasts.
                auto look = [&tb](const unsigned char* at) {
                    unsigned k = static_cast<uint16_t>(load2(at) << 8 | load2(at) >> 8);
                    if constexpr (F == Utf::U8)
                        return tb.utf8[k];
                    else
                        return tb.unit[k];
                };
                auto put = [&o](auto e) {
                    if constexpr (F == Utf::U8) {
                        store4(o, e);  // the bytes in order, the count last
                        o += e >> 24;
                    } else {
                        store2(o, F == Utf::U16LE ? e : static_cast<uint16_t>(e >> 8 | e << 8));
                        o += 2;
                    }
                };
                if (auto e = look(q)) {
                    auto e2 = look(q + 2);
                    put(e);
                    q += 2;
                    if (e2) {
                        auto e3 = look(q + 2);
                        put(e2);
                        q += 2;
                        if (e3) {
                            auto e4 = look(q + 2);
                            put(e3);
                            q += 2;
                            if (e4) {
                                put(e4);
                                q += 2;
                            }
                        }
                    }
                    continue;
                }
                if (c < 0x80) {
                    ascii_block<F>(q, be, o);
                    continue;
                }
                if (F == Utf::U8 && is_kana(c)) {
                    uint32_t e = tb.kana_utf8[c];
                    store4(o, e);
                    o += 3;
                    q++;
                    continue;
                }
            }
            if (!utf_char<F>(q, end, o, high)) goto out;
        }
    }
    if (!(o = s.ensure(o, room_for(F == Utf::U8 ? 3 : 2, end - q)))) return;
    while (q < end)
        if (!utf_char<F>(q, end, o, high)) break;
out:
    if (F == Utf::U8 && high >= 0) o = put_utf8(o, static_cast<uint32_t>(high));
    s.done(o);
}

// Length of the character at p[i] (text_chrlen's grouping) within n bytes.
int char_len(const char* p, int64_t i, int64_t n) {
    int64_t left = n - i;
    if (left >= 9) return chr_seqlen(p + i, 0);
    char tmp[10] = {};
    memcpy(tmp, p + i, static_cast<size_t>(left));
    return static_cast<int>(std::min<int64_t>(chr_seqlen(tmp, 0), left));
}

void encode_latin(Sink& s, const char* p, int64_t n) {
    bool lost = false;
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(p, i);
        if (c < 0x80) {
            copy_ascii_run(s, p, i, n);
            continue;
        }
        int len = char_len(p, i, n);
        uint16_t u[16];
        int64_t k = code_mbtow(p + i, len, u, 16);
        if (k == 1 && u[0] < 256)
            s.put(static_cast<unsigned char>(u[0]));
        else
            lost = true;
        i += len;
    }
    // 欧文に変換できない文字があり、削除しました。
    if (lost)
        win_trace_show("%s", "\x89\xA2\x95\xB6\x82\xC9\x95\xCF\x8A\xB7\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x95\xB6\x8E\x9A"
                             "\x82\xAA\x82\xA0\x82\xE8\x81\x41\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n");
}

}  // namespace

bool code_holds_sjis_single(const char* p, int64_t n) {
    int64_t i = 0;
#if defined(VV_CONV_SSE2)
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xA0))),
                                   _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xFD))), v));
        if (_mm_movemask_epi8(hit)) return true;
    }
#endif
    for (; i < n; i++)
        if (is_sjis_single(ub(p, i))) return true;
    return false;
}

namespace {

// With spend, the input is a buffer dropped afterwards, given back while it is read (by the
// readers that take it in blocks); the output is then reserved for the worst, so that it
// never has to grow once the input has begun to go.
// The most each reader can give from n bytes; with whole, all a reader can ever give, so
// that the reservation never grows.
int64_t decoded_most(uint32_t code, int64_t n, bool whole) {
    switch (code) {
    case CODE_UNI:
    case CODE_UNIB:
    case CODE_UNIBE: return n + n / 2 + 2;  // an odd last byte gives up to three
    case CODE_UTF:
    case CODE_UTFB: return whole ? 3 * n : n + n / 2;  // a stray byte gives three
    case CODE_EURO:
    case CODE_SJIS: return 3 * n;
    default: return n;
    }
}

// The reader of the code over n bytes; head: they start the input (a byte-order mark is read
// only there). False when the input cannot be read.
bool decode_into(Sink& s, uint32_t code, const char* p, int64_t n, bool head) {
    switch (code) {
    case CODE_EUC: decode_euc(s, p, n); break;
    case CODE_JIS: return decode_jis(s, p, n);
    case CODE_UNI:
    case CODE_UNIB: decode_utf16<false>(s, p, n, head); break;
    case CODE_UNIBE: decode_utf16<true>(s, p, n, head); break;
    case CODE_UTF:
    case CODE_UTFB: decode_utf8(s, p, n, head); break;
    case CODE_EURO: decode_latin(s, p, n); break;
    case CODE_SJIS: decode_sjis(s, p, n); break;
    default:
        if (n) s.bytes(p, static_cast<size_t>(n));
        break;
    }
    return true;
}

}  // namespace

CODEBUF code_decodebuf(const void* bytes, int64_t len, uint32_t code, bool spend) {
    auto* p = static_cast<const char*>(bytes);
    int64_t n = length_of(bytes, len);
    Sink s(n, decoded_most(code, n, spend));
    if (!s.ok()) return {};
    if (spend && code != CODE_JIS) s.spend_input(p);
    if (!decode_into(s, code, p, n, true)) return {};
    return s.finish();
}

// The pieces are cut where the reader is at rest: UTF-16 between two units, the others after
// an ASCII byte, which each of them reads alone and never looks past; the bytes after the
// last such place wait for the next piece.
struct CODESTREAM {
    uint32_t code;
    Sink sink;
    std::string carry;
    bool head = true, ok = true;
    CODESTREAM(uint32_t c, int64_t total) : code(c), sink(total, decoded_most(c, total, true)) { ok = sink.ok(); }
};

bool code_stream_takes(uint32_t code) {
    return code == CODE_UTF || code == CODE_UTFB || code == CODE_EUC || code == CODE_UNI || code == CODE_UNIBE ||
           code == CODE_UNIB || code == CODE_EURO;
}

CODESTREAM* code_stream_new(uint32_t code, int64_t total) {
    if (!code_stream_takes(code)) return nullptr;
    auto* s = new (std::nothrow) CODESTREAM(code, std::max<int64_t>(total, 0));
    if (s && !s->ok) {
        delete s;
        return nullptr;
    }
    return s;
}

int code_stream_put(CODESTREAM* s, const void* bytes, int64_t n) {
    if (!s || !s->ok) return 0;
    const char* p = static_cast<const char*>(bytes);
    const bool units = s->code == CODE_UNI || s->code == CODE_UNIB || s->code == CODE_UNIBE;
    auto feed = [s](const char* q, int64_t m) {
        if (m <= 0) return;
        decode_into(s->sink, s->code, q, m, s->head);
        s->head = false;
        s->ok = s->sink.ok();
    };
    auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (n > 0 && !s->carry.empty()) {
        // The bytes up to the first place of rest close the character that waits.
        // A unit waits for its second byte only.
        int64_t j = 1;
        if (!units) {
            j = 0;
            while (j < n && !ascii(p[j])) j++;
            if (j == n) {
                s->carry.append(p, static_cast<size_t>(n));
                return 1;
            }
            j++;
        }
        s->carry.append(p, static_cast<size_t>(j));
        feed(s->carry.data(), static_cast<int64_t>(s->carry.size()));
        s->carry.clear();
        p += j;
        n -= j;
    }
    if (n <= 0) return s->ok ? 1 : 0;
    int64_t k = n;
    if (units) k = n & ~int64_t{1};
    else if (s->code != CODE_EURO)
        while (k > 0 && !ascii(p[k - 1])) k--;
    feed(p, k);
    s->carry.assign(p + k, static_cast<size_t>(n - k));
    return s->ok ? 1 : 0;
}

CODEBUF code_stream_finish(CODESTREAM* s) {
    if (!s) return {};
    CODEBUF r;
    if (s->ok) {
        decode_into(s->sink, s->code, s->carry.data(), static_cast<int64_t>(s->carry.size()), s->head);
        r = s->sink.finish();
    }
    delete s;
    return r;
}

CODEBUF code_encodebuf(const void* bytes, int64_t len, uint32_t code, uint32_t options) {
    auto* p = static_cast<const char*>(bytes);
    int64_t n = length_of(bytes, len);
    // The most each writer can give from n bytes (ISO-2022-JP grows past twice when it
    // must, its escapes around single kana taking up to eight bytes for one).
    int64_t most = n;
    switch (code) {
    case CODE_EUC:
    case CODE_JIS: most = 2 * n; break;
    case CODE_UNI:
    case CODE_UNIB:
    case CODE_UNIBE: most = 2 * n + 2; break;
    case CODE_UTF:
    case CODE_UTFB: most = 3 * n + 3; break;
    default: break;
    }
    Sink s(n, most);
    if (!s.ok()) return {};
    bool bom = !(options & CODE_NOBOM);
    switch (code) {
    case CODE_EUC:
        if (!encode_euc(s, p, n)) return {};
        break;
    case CODE_JIS:
        if (!encode_jis(s, p, n)) return {};
        break;
    case CODE_SJIS:
        if (!encode_sjis(s, p, n, options & CODE_ASIS)) return {};
        break;
    case CODE_EURO: encode_latin(s, p, n); break;
    case CODE_UNI:
        if (bom) s.bytes("\xFF\xFE", 2);
        encode_utf<Utf::U16LE>(s, p, n);
        break;
    case CODE_UNIBE:
        if (bom) s.bytes("\xFE\xFF", 2);
        encode_utf<Utf::U16BE>(s, p, n);
        break;
    case CODE_UTFB:
        if (bom) s.bytes("\xEF\xBB\xBF", 3);
        encode_utf<Utf::U8>(s, p, n);
        break;
    case CODE_UNIB: encode_utf<Utf::U16LE>(s, p, n); break;
    case CODE_UTF: encode_utf<Utf::U8>(s, p, n); break;
    default:
        if (n) s.bytes(p, static_cast<size_t>(n));
        break;
    }
    return s.finish();
}

int64_t code_nextlost(const char* p, int64_t n, uint32_t code, int* len) {
    // A text without a code is written as Shift-JIS is.
    const bool sjis = code == CODE_SJIS || code == 0, latin = code == CODE_EURO;
    if (!sjis && !latin && code != CODE_EUC && code != CODE_JIS) return -1;
    for (int64_t i = 0; i < n;) {
        unsigned char c = ub(p, i);
        if (c < 0x80) {
            i++;
            continue;
        }
        int k = 1;
        bool kept;
        if (is_lead(c)) {
            bool pair = i + 1 < n && is_trail(ub(p, i + 1));
            if (pair) k = 2;
            if (sjis) kept = true;
            else if (!pair) kept = false;
            else if (latin) kept = cp932_towide(c, ub(p, i + 1)) < 0x100;
            else kept = jis_code(c, ub(p, i + 1)) != 0;
        } else if (is_kana(c)) {
            kept = !latin;
        } else if (ex_char(p, i, n)) {
            k = 3;
            uint16_t u = ex_unit(p + i);
            kept = sjis ? sjis_form_byte(u) != 0 : latin ? u < 0x100 : code == CODE_EUC && kept_byte(u);
            // A character beyond the first plane is a pair of forms: one character.
            if (u >= 0xD800 && u < 0xDC00 && ex_char(p, i + 3, n)) {
                uint16_t lo = ex_unit(p + i + 3);
                if (lo >= 0xDC00 && lo < 0xE000) k = 6;
            }
        } else {
            kept = sjis;  // starts no character: only the Shift-JIS writer keeps the byte
        }
        if (!kept) {
            if (len) *len = k;
            return i;
        }
        i += k;
    }
    return -1;
}

bool code_sjisforms(const char* a, int64_t na, const char* b, int64_t nb) {
    // Both kinds of form have the high-plane lead 0xA0.
    char form[3] = {};
    code_wtomb1(0xF8F0, form);
    const int64_t n = na + nb;
    auto at = [&](int64_t k) { return k < na ? ub(a, k) : ub(b, k - na); };
    auto piece = [&](const char* p, int64_t len, int64_t log0) {
        for (auto* q = static_cast<const char*>(memchr(p, form[0], static_cast<size_t>(len))); q;
             q = static_cast<const char*>(memchr(q + 1, form[0], static_cast<size_t>(p + len - q - 1)))) {
            int64_t k = log0 + (q - p);
            if (k + 2 >= n || at(k + 1) < 0x40 || at(k + 2) < 0x40) continue;
            const char f[3] = {form[0], static_cast<char>(at(k + 1)), static_cast<char>(at(k + 2))};
            if (sjis_form_byte(ex_unit(f))) return true;
        }
        return false;
    };
    return (na > 0 && piece(a, na, 0)) || (nb > 0 && piece(b, nb, na));
}
