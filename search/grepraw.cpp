#include "search/grepraw.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__) && !defined(VV_NO_SIMD)
#define VV_RAW_SSE2 1
#include <emmintrin.h>
#endif

#include "text/fileutil.h"
#include "text/search.h"

namespace {

constexpr size_t kReadLimit = size_t(64) << 20;
constexpr uint32_t kUnsafeFlags = SRCH_FUZZY | SRCH_NOCASE | SRCH_NOWIDTH | SRCH_SKIPSYM | SRCH_AND | SRCH_ESCAPES |
                                  SRCH_FIELDTEXT | SRCH_REGEX | SRCH_REGEXOBJ | SRCH_NEAREST;
constexpr uint16_t kUnsafeState = SPS_OBJNUM | SPS_OBJSTR | SPS_OTHERCHR | SPS_ANDRANGE | SPS_INORDER;

// "?" stands for characters a code cannot hold, and "\" and "~" are what the yen sign and the
// overline become in the internal code.
bool plain_ascii(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '?' && c != '\\' && c != '~'; }

// Length of the well-formed UTF-8 sequence at p (2 to 4), or 0.
size_t utf8_len(const unsigned char* p, size_t left) {
    const unsigned c = p[0];
    size_t n;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (left < n || p[1] < lo || p[1] > hi) return 0;
    for (size_t k = 2; k < n; k++)
        if ((p[k] & 0xC0) != 0x80) return 0;
    return n;
}

// Which bytes a scan tells apart: those a decoder may move ASCII for, and for lines also those
// that make line ends or loading differ.
enum : unsigned { KIND_SPECIAL = 1, KIND_HIGH = 2 };

bool special_byte(unsigned char c, bool lines) { return c == 0 || c == 0x1B || (lines && (c == '\r' || c == 26)); }

// KIND_SPECIAL when one of NUL and ESC (and with lines CR and byte 26) stands in the bytes,
// KIND_HIGH when a byte of 0x80 up does: one pass instead of one per byte.
unsigned byte_kinds(const char* s, size_t n, bool lines) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    size_t i = 0;
    unsigned kinds = 0;
#if defined(VV_RAW_SSE2)
    const __m128i nul = _mm_setzero_si128(), esc = _mm_set1_epi8(0x1B);
    const __m128i cr = lines ? _mm_set1_epi8('\r') : nul, sub = lines ? _mm_set1_epi8(26) : nul;
    __m128i special = _mm_setzero_si128(), high = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        special = _mm_or_si128(special, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, esc)),
                                                     _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, sub))));
        high = _mm_or_si128(high, v);
    }
    if (_mm_movemask_epi8(special)) kinds |= KIND_SPECIAL;
    if (_mm_movemask_epi8(high)) kinds |= KIND_HIGH;
#endif
    for (; i < n; i++) {
        if (special_byte(p[i], lines)) kinds |= KIND_SPECIAL;
        if (p[i] >= 0x80) kinds |= KIND_HIGH;
    }
    return kinds;
}

// Whether the bytes from a byte of 0x80 up on are well-formed UTF-8 (ASCII passed in bulk).
bool utf8_well_formed(const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n;) {
        uint64_t w;
        while (i + 8 <= n && (memcpy(&w, p + i, 8), (w & 0x8080808080808080ull) == 0)) i += 8;
        while (i < n && p[i] < 0x80) i++;
        if (i >= n) break;
        const size_t k = utf8_len(p + i, n - i);
        if (!k) return false;
        i += k;
    }
    return true;
}

#if defined(VV_RAW_SSE2)
// The literal (two bytes or more) found by its first and last byte, 16 places at a time, and
// the bytes between compared only where both stand; *tried says how many places were tried.
const char* find_sse2(const char* p, size_t n, const char* lit, size_t len, size_t* tried) {
    const __m128i first = _mm_set1_epi8(lit[0]), last = _mm_set1_epi8(lit[len - 1]);
    size_t i = 0;
    for (; i + 16 + len - 1 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + len - 1));
        for (auto m = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last)))); m;
             m &= m - 1) {
            const size_t k = i + size_t(std::countr_zero(m));
            if (memcmp(p + k + 1, lit + 1, len - 2) == 0) return p + k;
        }
    }
    *tried = i;
    return nullptr;
}
#endif

}  // namespace

const char* grepraw_find(const char* p, size_t n, const char* lit, size_t len) {
    if (len == 0) return p;
    if (len > n) return nullptr;
    if (len == 1) return static_cast<const char*>(memchr(p, lit[0], n));
    size_t tried = 0;
#if defined(VV_RAW_SSE2)
    if (const char* m = find_sse2(p, n, lit, len, &tried)) return m;
#endif
    // The last places, fewer than a vector's width.
    return static_cast<const char*>(memmem(p + tried, n - tried, lit, len));
}

size_t grepraw_count_lf(const char* s, size_t n) {
    size_t count = 0, i = 0;
#if defined(VV_RAW_SSE2)
    // Each LF adds one to its lane's byte, for at most 255 vectors before the bytes are summed:
    // no bit count per vector (a call where the processor's own is not assumed).
    const __m128i lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    __m128i total = zero;
    while (i + 16 <= n) {
        __m128i lanes = zero;
        for (const size_t end = std::min(n, i + 255 * 16); i + 16 <= end; i += 16)
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), lf));
        total = _mm_add_epi64(total, _mm_sad_epu8(lanes, zero));
    }
    count = size_t(_mm_cvtsi128_si64(total)) + size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
#endif
    for (; i < n; i++) count += s[i] == '\n';
    return count;
}

bool grepraw_literal(const SEARCHPAT* sp, std::string* literal) {
    if (!sp || !sp->pattern || sp->next || sp->re || (sp->flags & kUnsafeFlags) || (sp->state & kUnsafeState)) return false;
    const size_t n = sp->len > 0 ? size_t(sp->len) : strlen(sp->pattern);
    if (n == 0) return false;
    for (size_t i = 0; i < n; i++)
        if (!plain_ascii(static_cast<unsigned char>(sp->pattern[i]))) return false;
    literal->assign(sp->pattern, n);
    return true;
}

bool grepraw_read(const char* path, std::string* bytes, size_t limit) {
    return grepraw_read_native(file_native_utf8(path), bytes, limit);
}

bool grepraw_read_native(const std::string& native, std::string* bytes, size_t limit) {
    if (native.empty()) return false;
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= limit;
    if (ok) {
        bytes->resize(size_t(st.st_size));
        size_t got = 0;
        while (got < bytes->size()) {
            const ssize_t r = read(fd, bytes->data() + got, bytes->size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += size_t(r);
        }
        // A file that shrank while it was read is read as far as it went.
        bytes->resize(got);
    }
    close(fd);
    return ok;
}

bool grepraw_decode_keeps_ascii(const char* s, size_t n) {
    const unsigned kinds = byte_kinds(s, n, false);
    if (kinds & KIND_SPECIAL) return false;
    return !(kinds & KIND_HIGH) || utf8_well_formed(reinterpret_cast<const unsigned char*>(s), n);
}

int grepraw_screen(const char* path, const std::vector<std::string>& literals, std::string* bytes) {
    return literals.empty() ? -1 : grepraw_screen_native(file_native_utf8(path), literals, bytes);
}

int grepraw_screen_native(const std::string& native, const std::vector<std::string>& literals, std::string* bytes) {
    if (literals.empty() || !grepraw_read_native(native, bytes, kReadLimit)) return -1;
    for (const std::string& lit : literals)
        if (grepraw_find(bytes->data(), bytes->size(), lit.data(), lit.size())) return 1;
    return grepraw_decode_keeps_ascii(bytes->data(), bytes->size()) ? 0 : -1;
}

GrepRawLines grepraw_lines(const char* s, size_t n) {
    // The line end is told by the first 8,192 bytes of the decoded text: decoding makes UTF-8
    // at most half as long again, and past them it is the text type's, which may drop LFs.
    constexpr size_t kEolProbe = 8192, kEolProbeUtf8 = 8192 * 2 / 3 - 4;
    const unsigned kinds = byte_kinds(s, n, true);
    if (kinds & KIND_SPECIAL) return GREPRAW_OTHER;
    const char* lf = static_cast<const char*>(memchr(s, '\n', n));
    const size_t first_lf = lf ? size_t(lf - s) : 0;
    if (first_lf >= kEolProbe) return GREPRAW_OTHER;
    if (!(kinds & KIND_HIGH)) return GREPRAW_ASCII;
    if (first_lf >= kEolProbeUtf8 || (n >= 3 && memcmp(s, "\xEF\xBB\xBF", 3) == 0)) return GREPRAW_OTHER;
    return utf8_well_formed(reinterpret_cast<const unsigned char*>(s), n) ? GREPRAW_UTF8 : GREPRAW_OTHER;
}
