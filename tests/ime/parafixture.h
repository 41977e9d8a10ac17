// A paragraph whose analysis a test writes itself: segments with their readings (UTF-8 of the
// half-width form) stored as the analysis of the text's first paragraph.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cp932.h"
#include "ime/ime.h"
#include "ime/imepool.h"
#include "text/linetab.h"
#include "text/text.h"

namespace imepara {

struct SEGDEF {
    int offset, len, wordlen;
    uint16_t flags;
    uint8_t kind;
    const char* reading;  // null: none
    uint8_t attr = 1;
    uint8_t dicflags = 0;
};

// The first paragraph's analysis block with the segments (state 1); the text gets its line table.
inline LINEANA* para_segments(HTEXT t, const std::vector<SEGDEF>& segs) {
    t->ltattr = 1;
    text_linetabinit(t);
    LINEANA* a = text_linerec_attr(t, text_linerec(t, 1, 1));
    text_linerec_freeattr(a);
    a->segs = static_cast<WORDSEG*>(calloc(segs.size() + 1, sizeof(WORDSEG)));
    for (size_t i = 0; i < segs.size(); i++) {
        WORDSEG& g = a->segs[i];
        g.offset = uint16_t(segs[i].offset);
        g.len = uint8_t(segs[i].len);
        g.wordlen = uint8_t(segs[i].wordlen);
        g.flags = segs[i].flags;
        g.kind = segs[i].kind;
        g.attr = segs[i].attr;
        g.dicflags = segs[i].dicflags;
        if (segs[i].reading) {
            std::string r = testcp932::from_utf8(segs[i].reading);
            ime_pool_store(a, &g, r.data(), int(r.size()));
        }
    }
    a->nsegs = uint16_t(segs.size());
    a->state = 1;
    return a;
}

}  // namespace imepara
