#include "ime/imepool.h"

#include <cstdlib>
#include <cstring>

#include "base/chr.h"
#include "ime/ime.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/tobj.h"

namespace {

constexpr int kPoolStep = 256;
constexpr int kPoolSlack = 133;

// Grows the pool so that len more bytes and their NUL fit; false when it would pass the cap.
bool pool_grow(LINEANA* a, int len) {
    if (a->pool && len + a->poolused + 5 < a->poolsize) return true;
    int step = len + 5 > kPoolStep ? len + kPoolSlack : kPoolStep;
    int size = (a->pool ? a->poolsize : 0) + step;
    if (size > IME_POOLMAX) return false;
    char* p = static_cast<char*>(realloc(a->pool, size_t(size)));
    if (!p) return false;
    if (!a->pool) {
        p[0] = 0;
        a->poolused = 1;
    }
    a->pool = p;
    a->poolsize = uint16_t(size);
    return true;
}

}  // namespace

int ime_pool_store(LINEANA* a, WORDSEG* seg, const char* s, int len) {
    if (!a || !seg || (!s && len > 0) || len < 0) return 0;
    if (!pool_grow(a, len)) return 0;
    seg->reading = a->poolused;
    char* out = a->pool + a->poolused;
    int n = 0;
    for (int i = 0; i < len;) {
        int cl = text_chrlen(s + i);
        if (cl <= 0) cl = 1;
        if (cl > len - i) cl = len - i;
        uint32_t k = text_chrclass(s + i);
        if (cl == 2 && (k == CK_HIRA || k == CK_KATA)) {
            // Folded to the reading form; a kana without a half-width form ends the string.
            uint16_t h = chr_tohalfwidth(s + i);
            if (!(h & 0xFF)) break;
            out[n++] = char(h & 0xFF);
            if (h >> 8) out[n++] = char(h >> 8);
        } else {
            memcpy(out + n, s + i, size_t(cl));
            n += cl;
        }
        i += cl;
    }
    out[n] = 0;
    a->poolused = uint16_t(a->poolused + n + 1);
    return 1;
}

int ime_pool_remove(HTEXT t, LINEREC* rec, WORDSEG* seg) {
    if (!seg) return 1;
    LINEANA* a = t && rec ? text_linerec_attr(t, rec) : nullptr;
    uint16_t off = seg->reading;
    seg->reading = 0;
    if (!a || !a->pool || !off || off >= a->poolused) return 1;
    int n = int(strnlen(a->pool + off, size_t(a->poolused - off))) + 1;
    if (off + n > a->poolused) n = a->poolused - off;
    memmove(a->pool + off, a->pool + off + n, size_t(a->poolused - off - n));
    a->poolused = uint16_t(a->poolused - n);
    for (int i = 0; a->segs && i < a->nsegs; i++)
        if (&a->segs[i] != seg && a->segs[i].reading > off) a->segs[i].reading = uint16_t(a->segs[i].reading - n);
    return 1;
}

HTEXT ime_new_listtext() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    text_setsizes(t, 1000000, 500000);
    tobj_setint(t, TP_DOCKIND, 741623094);
    return t;
}
