// Byte-range search and order where a range may be a text handle.
#include "text/textmem.h"

#include <algorithm>
#include <cstring>

#include "text/text.h"

namespace {

// A text handle given as a byte range stands for its current line's start; the count
// is clamped to the bytes that lie contiguous from there.
const char* range_of(const void* x, size_t* n) {
    if (!x) {
        *n = 0;
        return nullptr;
    }
    if (!text_ishandle(x)) return static_cast<const char*>(x);
    auto* t = static_cast<HTEXT>(const_cast<void*>(x));
    int64_t l = 0;
    const char* p = text_line(x, &l);
    if (!p) {
        *n = 0;
        return nullptr;
    }
    const char* end = (t->gapstart != t->gapend && p < t->buf + t->gapstart) ? t->buf + t->gapstart
                                                                               : t->buf + t->buffsize;
    *n = std::min<size_t>(*n, static_cast<size_t>(end - p));
    return p;
}

inline const unsigned char* ubp(const void* p) { return static_cast<const unsigned char*>(p); }

}  // namespace

void* mem_find(const void* range, size_t len, const void* pat, size_t patlen) {
    const char* r = range_of(range, &len);
    const char* p = range_of(pat, &patlen);
    if (!r || !p || patlen == 0 || patlen > len) return nullptr;
    return memmem(r, len, p, patlen);
}

int mem_cmplen(const void* a, size_t alen, const void* b, size_t blen) {
    const char* pa = range_of(a, &alen);
    const char* pb = range_of(b, &blen);
    size_t n = std::min(alen, blen);
    // strncmp semantics over the counted bytes: a NUL in both ends the comparison.
    for (size_t i = 0; i < n; i++) {
        unsigned ca = ubp(pa)[i], cb = ubp(pb)[i];
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
    if (alen == blen) return 0;
    return alen < blen ? -1 : 1;
}
