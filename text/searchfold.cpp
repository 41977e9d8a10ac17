#include "text/searchfold.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/chr.h"
#include "text/search.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VV_FOLDSCAN_AVX2 1
#endif

// Length of the pattern character at p, never past end (as the matcher steps the pattern).
int search_pat_chrlen(const char* p, const char* end) {
    if (p >= end) return 0;
    char tmp[10] = {};
    size_t left = static_cast<size_t>(end - p);
    memcpy(tmp, p, std::min<size_t>(left, 9));
    int n = chr_seqlen(tmp, 0);
    return static_cast<int>(std::min<size_t>(n > 0 ? n : 1, left));
}

namespace {

std::atomic<int> g_reference{0};
std::atomic<int> g_vector{1};

inline unsigned ub(const char* p) { return static_cast<unsigned char>(*p); }
inline unsigned upper(unsigned c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
inline bool letter(unsigned c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline void addbit(uint8_t* set, unsigned b) { set[b >> 3] = static_cast<uint8_t>(set[b >> 3] | (1u << (b & 7))); }
inline bool hasbit(const uint8_t* set, unsigned b) { return set[b >> 3] & (1u << (b & 7)); }
inline void add(FOLDSCAN* fs, int pos, unsigned b) { addbit(fs->set[pos], b); }
inline bool has(const FOLDSCAN* fs, int pos, unsigned b) { return hasbit(fs->set[pos], b); }

// A guess at how often a byte occurs in Japanese prose mixed with ASCII: lead bytes of
// kana and common kanji first, then lower-case letters, blanks and line ends.
int byte_weight(unsigned b) {
    if (b >= 0x81 && b <= 0x83) return 120;
    if (b == ' ' || b == 'e' || b == 't' || b == 'a' || b == 'o' || b == 'i' || b == 'n' || b == 's') return 60;
    int w = 0;
    if (b >= 'a' && b <= 'z') w += 25;
    if (b == '\r' || b == '\n') w += 20;
    if ((b >= 0x88 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA)) w += 25;
    if ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC)) w += 12;  // trail bytes
    if (b >= 0x9F && b <= 0xF1) w += 8;                                   // hiragana trails
    if (b >= 'A' && b <= 'Z') w += 6;
    if (b >= '0' && b <= '9') w += 6;
    return w + 1;
}

// Nibble tables for one offset: each distinct row of low nibbles (one per high nibble)
// gets a bit; past eight rows the last bit takes the union, which only lets more through.
void build_nibbles(FOLDSCAN* fs, int pos) {
    uint16_t rows[16] = {};
    for (unsigned w = 0; w < 32; w++)
        for (unsigned bits = fs->set[pos][w]; bits; bits &= bits - 1) {
            unsigned b = w * 8 + static_cast<unsigned>(__builtin_ctz(bits));
            rows[b >> 4] = static_cast<uint16_t>(rows[b >> 4] | (1u << (b & 15)));
        }
    uint16_t kinds[8] = {};
    int nk = 0;
    memset(fs->lo[pos], 0, 16);
    memset(fs->hi[pos], 0, 16);
    for (int h = 0; h < 16; h++) {
        if (!rows[h]) continue;
        int k = 0;
        while (k < nk && kinds[k] != rows[h]) k++;
        if (k == nk) {
            if (nk < 8) {
                kinds[nk++] = rows[h];
            } else {
                k = 7;
                kinds[7] = static_cast<uint16_t>(kinds[7] | rows[h]);
            }
        }
        fs->hi[pos][h] = static_cast<uint8_t>(fs->hi[pos][h] | (1u << k));
    }
    for (int k = 0; k < nk; k++)
        for (uint16_t r = kinds[k]; r; r = static_cast<uint16_t>(r & (r - 1)))
            fs->lo[pos][__builtin_ctz(r)] = static_cast<uint8_t>(fs->lo[pos][__builtin_ctz(r)] | (1u << k));
}

void finish(FOLDSCAN* fs) {
    fs->maxoff = fs->pairs ? 2 : 0;
    fs->nsets = fs->pairs ? 4 : fs->npos;
    for (int i = 0; i < fs->nsets; i++) build_nibbles(fs, i);
    for (int i = 0; i < fs->npos; i++) fs->maxoff = std::max(fs->maxoff, fs->off[i]);
}

// Two-byte characters that have a half-width form, by the form's low byte: as it is and
// upper-cased. Built once, after chr_init (chr_tohalfwidth reads the class table).
struct HalfPairs {
    std::vector<uint16_t> plain[256], upcase[256];
};

const HalfPairs& half_pairs() {
    static HalfPairs hp;
    static std::once_flag once;
    std::call_once(once, [] {
        for (unsigned lead = 0x81; lead <= 0x83; lead++)
            for (unsigned trail = 0x40; trail <= 0xFC; trail++) {
                if (trail == 0x7F) continue;  // not a trail byte
                char p[3] = {static_cast<char>(lead), static_cast<char>(trail), 0};
                uint16_t h = chr_tohalfwidth(p);
                if (!h) continue;
                unsigned v = h & 0xFF;
                uint16_t pair = static_cast<uint16_t>(lead << 8 | trail);
                hp.plain[v].push_back(pair);
                hp.upcase[upper(v)].push_back(pair);
            }
    });
    return hp;
}

// Single bytes matching the pattern byte pc: itself and, with nocase, its other case.
void add_singles(uint8_t* set, unsigned pc, bool nocase) {
    addbit(set, pc);
    unsigned f = nocase ? upper(pc) : pc;
    addbit(set, f);
    if (nocase && letter(f)) addbit(set, f | 0x20);
}

// Bytes that can begin a text character matching the pattern byte pc: those single
// bytes and the lead bytes of two-byte forms folding to it.
void add_starts(uint8_t* set, unsigned pc, bool nocase, bool nowidth) {
    add_singles(set, pc, nocase);
    if (nowidth) {
        const HalfPairs& hp = half_pairs();
        for (uint16_t pair : (nocase ? hp.upcase : hp.plain)[nocase ? upper(pc) : pc]) addbit(set, pair >> 8);
    }
}

#ifdef VV_FOLDSCAN_AVX2

bool have_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes && g_vector.load(std::memory_order_relaxed);
}

__attribute__((target("avx2"))) inline __m256i miss_of(__m256i lo, __m256i hi, __m256i v) {
    const __m256i nib = _mm256_set1_epi8(0x0F);
    __m256i l = _mm256_shuffle_epi8(lo, _mm256_and_si256(v, nib));
    __m256i h = _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(v, 4), nib));
    return _mm256_cmpeq_epi8(_mm256_and_si256(l, h), _mm256_setzero_si256());
}

inline __attribute__((target("avx2"))) __m256i load_at(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Bit i set when position x + i may pass, for the 32 positions from x. KIND is the
// number of plain offsets (1 or 2), or 3 for the folding filter.
template <int KIND>
__attribute__((target("avx2"))) inline uint32_t block_mask(const FOLDSCAN* fs, const __m256i* lo, const __m256i* hi,
                                                           const char* at) {
    if constexpr (KIND == 3) {
        __m256i v0 = load_at(at), v1 = load_at(at + 1), v2 = load_at(at + 2);
        __m256i single = _mm256_or_si256(miss_of(lo[0], hi[0], v0), miss_of(lo[1], hi[1], v1));
        __m256i form = _mm256_or_si256(_mm256_or_si256(miss_of(lo[2], hi[2], v0), miss_of(lo[3], hi[3], v1)),
                                       miss_of(lo[1], hi[1], v2));
        // The pattern's own first bytes are in sets 0 and 1, so they pass as a single byte.
        uint32_t pass = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(single, form)));
        if (fs->accent0)
            pass |= static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v0, _mm256_set1_epi8(char(0x80)))));
        return pass;
    } else if constexpr (KIND == 2) {
        __m256i miss = _mm256_or_si256(miss_of(lo[0], hi[0], load_at(at + fs->off[0])),
                                       miss_of(lo[1], hi[1], load_at(at + fs->off[1])));
        return ~static_cast<uint32_t>(_mm256_movemask_epi8(miss));
    } else {
        return ~static_cast<uint32_t>(_mm256_movemask_epi8(miss_of(lo[0], hi[0], load_at(at + fs->off[0]))));
    }
}

__attribute__((target("avx2"))) inline __m256i in_range(__m256i v, char a, char b) {
    __m256i lo = _mm256_set1_epi8(a), hi = _mm256_set1_epi8(b);
    return _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(v, lo), v), _mm256_cmpeq_epi8(_mm256_min_epu8(v, hi), v));
}

__attribute__((target("avx2"))) inline __m256i lead(__m256i v) {
    return _mm256_or_si256(in_range(v, static_cast<char>(0x81), static_cast<char>(0x9F)),
                           in_range(v, static_cast<char>(0xE0), static_cast<char>(0xFC)));
}

// Bits of the 32 positions from at that are surely the trail byte of a two-byte
// character: a lead-range byte before, and before that a byte that ends a character (as
// start_by_run in the matcher reasons). No extended-form byte (0x80, 0xA0) may be near,
// or nothing is told. Ten bytes before at must be in the piece.
__attribute__((target("avx2"))) inline uint32_t trail_mask(const char* at) {
    __m256i early = load_at(at - 10), v0 = load_at(at), v1 = load_at(at - 1), v2 = load_at(at - 2);
    __m256i ex = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(early, _mm256_set1_epi8(static_cast<char>(0x80))),
                        _mm256_cmpeq_epi8(early, _mm256_set1_epi8(static_cast<char>(0xA0)))),
        _mm256_or_si256(_mm256_cmpeq_epi8(v0, _mm256_set1_epi8(static_cast<char>(0x80))),
                        _mm256_cmpeq_epi8(v0, _mm256_set1_epi8(static_cast<char>(0xA0)))));
    if (!_mm256_testz_si256(ex, ex)) return 0;
    __m256i trail = _mm256_or_si256(in_range(v0, 0x40, 0x7E), in_range(v0, static_cast<char>(0x80), static_cast<char>(0xFC)));
    __m256i inside = _mm256_and_si256(_mm256_andnot_si256(lead(v2), lead(v1)), trail);
    return static_cast<uint32_t>(_mm256_movemask_epi8(inside));
}

__attribute__((target("avx2"))) void load_tables(const FOLDSCAN* fs, __m256i* lo, __m256i* hi) {
    for (int i = 0; i < fs->nsets; i++) {
        __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fs->lo[i]));
        __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fs->hi[i]));
        lo[i] = _mm256_broadcastsi128_si256(l);
        hi[i] = _mm256_broadcastsi128_si256(h);
    }
}

#endif

// Whether the character at y can match the second pattern byte: a single byte, a form
// of it, or (its first byte being that byte) a longer character.
inline bool next_matches(const FOLDSCAN* fs, const char* buf, int64_t y, int64_t limit) {
    if (y >= limit) return true;
    unsigned b = ub(buf + y);
    if (hasbit(fs->singles1, b)) return true;
    if (b < 0x81 || b > 0x83) return false;
    return y + 1 >= limit || hasbit(fs->trails1[b - 0x81], ub(buf + y + 1));
}

// Whether position x passes, exactly by the bit sets.
inline bool passes(const FOLDSCAN* fs, const char* buf, int64_t x, int64_t limit) {
    if (fs->pairs) {
        if (x + 1 >= limit) return true;
        unsigned b0 = ub(buf + x), b1 = ub(buf + x + 1);
        if (has(fs, 0, b0) && next_matches(fs, buf, x + 1, limit)) return true;
        if (b0 >= 0x81 && b0 <= 0x83 && hasbit(fs->trails[b0 - 0x81], b1) && next_matches(fs, buf, x + 2, limit))
            return true;
        if (b0 == 0x80 && fs->accent0 && next_matches(fs, buf, x + 3, limit)) return true;
        return b0 == fs->p0 && b1 == fs->p1;
    }
    for (int i = 0; i < fs->npos; i++) {
        int64_t q = x + fs->off[i];
        if (q < limit && !has(fs, i, ub(buf + q))) return false;
    }
    return true;
}

#ifdef VV_FOLDSCAN_AVX2
template <int KIND>
__attribute__((target("avx2"))) int64_t next_avx2(const FOLDSCAN* fs, const char* buf, int64_t x, int64_t hi,
                                                  int64_t limit, int64_t floor, FOLDTAKE take, void* ctx) {
    __m256i lo_t[4], hi_t[4];
    load_tables(fs, lo_t, hi_t);
    // Blocks whose every read lies below limit.
    while (x + 32 <= hi && x + 32 + fs->maxoff <= limit) {
        uint32_t m = block_mask<KIND>(fs, lo_t, hi_t, buf + x);
        if (m && floor >= 0 && x - 10 >= floor) m &= ~trail_mask(buf + x);
        while (m) {
            int i = __builtin_ctz(m);
            if (passes(fs, buf, x + i, limit) && take(ctx, x + i)) return x + i;
            m &= m - 1;
        }
        x += 32;
    }
    for (; x < hi; x++)
        if (passes(fs, buf, x, limit) && take(ctx, x)) return x;
    return -1;
}

template <int KIND>
__attribute__((target("avx2"))) int64_t prev_avx2(const FOLDSCAN* fs, const char* buf, int64_t lo, int64_t x,
                                                  int64_t limit, int64_t floor, FOLDTAKE take, void* ctx) {
    __m256i lo_t[4], hi_t[4];
    load_tables(fs, lo_t, hi_t);
    // Positions whose reads reach limit are tried one by one first.
    while (x > lo && x - 1 + fs->maxoff >= limit) {
        x--;
        if (passes(fs, buf, x, limit) && take(ctx, x)) return x;
    }
    while (x - 32 >= lo) {
        uint32_t m = block_mask<KIND>(fs, lo_t, hi_t, buf + x - 32);
        if (m && floor >= 0 && x - 42 >= floor) m &= ~trail_mask(buf + x - 32);
        while (m) {
            int i = 31 - __builtin_clz(m);
            if (passes(fs, buf, x - 32 + i, limit) && take(ctx, x - 32 + i)) return x - 32 + i;
            m &= ~(1u << i);
        }
        x -= 32;
    }
    while (x > lo) {
        x--;
        if (passes(fs, buf, x, limit) && take(ctx, x)) return x;
    }
    return -1;
}

int kind_of(const FOLDSCAN* fs) { return fs->pairs ? 3 : fs->npos == 2 ? 2 : 1; }
#endif

}  // namespace

void foldscan_exact(FOLDSCAN* fs, const char* pat, int64_t n, bool nocase) {
    memset(fs, 0, sizeof(*fs));
    if (!pat || n <= 0) {
        fs->npos = 1;  // every byte passes at offset 0
        memset(fs->set[0], 0xFF, 32);
        finish(fs);
        return;
    }
    // The allowed bytes at every offset, then the two that let the least through.
    int best[2] = {-1, -1}, bw[2] = {0, 0};
    const char* end = pat + n;
    for (const char* p = pat; p < end;) {
        int k = search_pat_chrlen(p, end);
        for (int j = 0; j < k; j++) {
            unsigned c = ub(p + j);
            int w = byte_weight(c);
            if (k == 1 && nocase && letter(c)) w += byte_weight(c ^ 0x20);
            int off = static_cast<int>(p + j - pat);
            if (best[0] < 0 || w < bw[0]) {
                best[1] = best[0];
                bw[1] = bw[0];
                best[0] = off;
                bw[0] = w;
            } else if (best[1] < 0 || w < bw[1]) {
                best[1] = off;
                bw[1] = w;
            }
        }
        p += k;
    }
    fs->verbatim = true;
    for (const char* p = pat; p < end;) {
        int k = search_pat_chrlen(p, end);
        if (k == 1 && nocase && letter(ub(p))) fs->verbatim = false;
        p += k;
    }
    fs->npos = best[1] < 0 ? 1 : 2;
    for (int i = 0; i < fs->npos; i++) {
        int off = best[i];
        fs->off[i] = off;
        // The character that holds the offset decides whether its case may differ.
        const char* p = pat;
        int k = 1;
        while (p < end) {
            k = search_pat_chrlen(p, end);
            if (p + k > pat + off) break;
            p += k;
        }
        unsigned c = ub(pat + off);
        add(fs, i, c);
        if (k == 1 && nocase && letter(c)) add(fs, i, c ^ 0x20);
    }
    finish(fs);
}

// Letters with accented forms, which fold to them (chr_fold_accent); those forms all begin
// with the three-byte lead 0x80.
bool has_accents(unsigned c) { return c >= 'A' && c <= 'Z' && !std::strchr("BFMPQVX", int(c)); }

void foldscan_fold(FOLDSCAN* fs, const SEARCHPAT* sp) {
    memset(fs, 0, sizeof(*fs));
    bool nocase = sp->flags & SRCH_NOCASE, nowidth = sp->flags & SRCH_NOWIDTH, skip = sp->flags & SRCH_SKIPSYM;
    const char* pat = sp->pattern;
    unsigned p0 = ub(pat);
    // A match begins with a single byte folding to the first pattern byte, a two-byte form
    // folding to it, or a longer character equal to the pattern's first bytes; after the
    // first two, the next character must start as one matching the second pattern byte.
    // Skipping symbols, anything may follow the first character.
    fs->npos = 1;
    fs->off[0] = 0;
    if (!(chr_class[0x81] & CHR_SJISLEAD)) {
        // The forms are found through the class table: before chr_init everything passes.
        memset(fs->set[0], 0xFF, 32);
        finish(fs);
        return;
    }
    const bool accents = nocase && nowidth;
    if (sp->len < 2 || skip) {
        add_starts(fs->set[0], p0, nocase, nowidth);
        if (accents && has_accents(upper(p0))) addbit(fs->set[0], 0x80);
        finish(fs);
        return;
    }
    // An accented first letter is a three-byte character: its next one starts three bytes on.
    fs->accent0 = accents && has_accents(upper(p0));
    unsigned p1 = ub(pat + 1);
    fs->pairs = true;
    fs->p0 = static_cast<uint8_t>(p0);
    fs->p1 = static_cast<uint8_t>(p1);
    add_singles(fs->set[0], p0, nocase);
    add_starts(fs->set[1], p1, nocase, nowidth);
    add_singles(fs->singles1, p1, nocase);
    if (accents && has_accents(upper(p1))) {
        addbit(fs->set[1], 0x80);
        addbit(fs->singles1, 0x80);
    }
    if (nowidth) {
        const HalfPairs& hp = half_pairs();
        for (uint16_t pair : (nocase ? hp.upcase : hp.plain)[nocase ? upper(p0) : p0]) {
            addbit(fs->set[2], pair >> 8);
            addbit(fs->set[3], pair & 0xFF);
            addbit(fs->trails[(pair >> 8) - 0x81], pair & 0xFF);
        }
        for (uint16_t pair : (nocase ? hp.upcase : hp.plain)[nocase ? upper(p1) : p1])
            addbit(fs->trails1[(pair >> 8) - 0x81], pair & 0xFF);
    }
    finish(fs);
}

namespace {

struct Kept {
    std::string key;
    FOLDSCAN fs;
};

thread_local Kept g_slots[4];
thread_local unsigned g_next = 0, g_last = 0;

bool key_is(const std::string& key, char kind, const char* bytes, size_t n) {
    return key.size() == n + 1 && key[0] == kind && memcmp(key.data() + 1, bytes, n) == 0;
}

// A few filters by their key (a kind and bytes), the oldest replaced first; the last one
// found is asked first.
template <typename Build>
const FOLDSCAN* kept(char kind, const char* bytes, size_t n, Build build) {
    if (key_is(g_slots[g_last].key, kind, bytes, n)) return &g_slots[g_last].fs;
    for (unsigned i = 0; i < 4; i++)
        if (key_is(g_slots[i].key, kind, bytes, n)) {
            g_last = i;
            return &g_slots[i].fs;
        }
    g_last = g_next++ % 4;
    Kept& k = g_slots[g_last];
    k.key.assign(1, kind);
    k.key.append(bytes, n);
    build(&k.fs);
    return &k.fs;
}

}  // namespace

const FOLDSCAN* foldscan_exactkept(const char* pat, int64_t n, bool nocase) {
    size_t len = pat && n > 0 ? static_cast<size_t>(n) : 0;
    return kept(nocase ? 'c' : 'e', pat, len, [&](FOLDSCAN* fs) { foldscan_exact(fs, pat, n, nocase); });
}

const FOLDSCAN* foldscan_foldkept(const SEARCHPAT* sp) {
    // Only the first two pattern bytes and three flags shape the filter.
    char k[3] = {static_cast<char>('0' + ((sp->flags & SRCH_NOCASE) ? 1 : 0) + ((sp->flags & SRCH_NOWIDTH) ? 2 : 0) +
                                   ((sp->flags & SRCH_SKIPSYM) ? 4 : 0) + (sp->len >= 2 ? 8 : 0)),
                 sp->pattern[0], sp->len >= 2 ? sp->pattern[1] : '\0'};
    return kept('f', k, 3, [&](FOLDSCAN* fs) { foldscan_fold(fs, sp); });
}

int64_t foldscan_first(const FOLDSCAN* fs, const char* buf, int64_t lo, int64_t hi, int64_t limit, int64_t floor,
                       FOLDTAKE take, void* ctx) {
    if (lo >= hi) return -1;
#ifdef VV_FOLDSCAN_AVX2
    if (have_avx2()) {
        switch (kind_of(fs)) {
        case 3: return next_avx2<3>(fs, buf, lo, hi, limit, floor, take, ctx);
        case 2: return next_avx2<2>(fs, buf, lo, hi, limit, floor, take, ctx);
        default: return next_avx2<1>(fs, buf, lo, hi, limit, floor, take, ctx);
        }
    }
#endif
    for (int64_t x = lo; x < hi; x++)
        if (passes(fs, buf, x, limit) && take(ctx, x)) return x;
    return -1;
}

int64_t foldscan_last(const FOLDSCAN* fs, const char* buf, int64_t lo, int64_t hi, int64_t limit, int64_t floor,
                      FOLDTAKE take, void* ctx) {
    if (lo >= hi) return -1;
#ifdef VV_FOLDSCAN_AVX2
    if (have_avx2()) {
        switch (kind_of(fs)) {
        case 3: return prev_avx2<3>(fs, buf, lo, hi, limit, floor, take, ctx);
        case 2: return prev_avx2<2>(fs, buf, lo, hi, limit, floor, take, ctx);
        default: return prev_avx2<1>(fs, buf, lo, hi, limit, floor, take, ctx);
        }
    }
#endif
    for (int64_t x = hi - 1; x >= lo; x--)
        if (passes(fs, buf, x, limit) && take(ctx, x)) return x;
    return -1;
}

namespace {
bool take_any(void*, int64_t) { return true; }
}  // namespace

int64_t foldscan_next(const FOLDSCAN* fs, const char* buf, int64_t lo, int64_t hi, int64_t limit) {
    return foldscan_first(fs, buf, lo, hi, limit, -1, take_any, nullptr);
}

int64_t foldscan_prev(const FOLDSCAN* fs, const char* buf, int64_t lo, int64_t hi, int64_t limit) {
    return foldscan_last(fs, buf, lo, hi, limit, -1, take_any, nullptr);
}

void text_foldscanref(int on) { g_reference.store(on ? 1 : 0, std::memory_order_relaxed); }

int text_foldscanrefon() { return g_reference.load(std::memory_order_relaxed); }

void foldscan_vector(int on) { g_vector.store(on ? 1 : 0, std::memory_order_relaxed); }

int foldscan_vectored() {
#ifdef VV_FOLDSCAN_AVX2
    return have_avx2();
#else
    return 0;
#endif
}
