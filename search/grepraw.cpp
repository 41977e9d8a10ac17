#include "search/grepraw.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/fileutil.h"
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

}  // namespace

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
    if (memchr(s, 0, n) || memchr(s, 0x1B, n)) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    for (size_t i = 0; i < n;) {
        // Eight ASCII bytes at a time: the common case of a text file.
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

int grepraw_screen(const char* path, const std::vector<std::string>& literals, std::string* bytes) {
    return literals.empty() ? -1 : grepraw_screen_native(file_native_utf8(path), literals, bytes);
}

int grepraw_screen_native(const std::string& native, const std::vector<std::string>& literals, std::string* bytes) {
    if (literals.empty() || !grepraw_read_native(native, bytes, kReadLimit)) return -1;
    for (const std::string& lit : literals)
        if (memmem(bytes->data(), bytes->size(), lit.data(), lit.size())) return 1;
    return grepraw_decode_keeps_ascii(bytes->data(), bytes->size()) ? 0 : -1;
}

GrepRawLines grepraw_lines(const char* s, size_t n) {
    // The line end is told by the first 8,192 bytes of the decoded text: decoding makes UTF-8
    // at most half as long again, and past them it is the text type's, which may drop LFs.
    constexpr size_t kEolProbe = 8192, kEolProbeUtf8 = 8192 * 2 / 3 - 4;
    if (memchr(s, 0, n) || memchr(s, 0x1B, n) || memchr(s, '\r', n) || memchr(s, 26, n)) return GREPRAW_OTHER;
    const char* lf = static_cast<const char*>(memchr(s, '\n', n));
    const size_t first_lf = lf ? size_t(lf - s) : 0;
    if (first_lf >= kEolProbe) return GREPRAW_OTHER;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    size_t i = 0;
    uint64_t w, any = 0;
    for (; i + 8 <= n; i += 8) {
        memcpy(&w, p + i, 8);
        any |= w;
    }
    for (; i < n; i++) any |= p[i];
    if ((any & 0x8080808080808080ull) == 0) return GREPRAW_ASCII;
    if (first_lf >= kEolProbeUtf8 || (n >= 3 && memcmp(s, "\xEF\xBB\xBF", 3) == 0)) return GREPRAW_OTHER;
    return grepraw_decode_keeps_ascii(s, n) ? GREPRAW_UTF8 : GREPRAW_OTHER;
}
