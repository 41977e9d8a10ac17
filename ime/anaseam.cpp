// The lattice search is not built yet: every run is written as one whose search records
// nothing, so a run of the composition is one composition segment and any other run is split
// only where katakana begins or ends.
#include <algorithm>

#include "ime/ana.h"
#include "ime/imepool.h"
#include "text/textchr.h"

void ana_run(ANACTX* c, ANAWORK* w, const uint8_t* s, const uint8_t* e) {
    if (!c || !w || !s || !e || e <= s) return;
    const char* src = ana_source_pos(c, reinterpret_cast<const char*>(s));
    const char* end = ana_source_pos(c, reinterpret_cast<const char*>(e));
    if (!src || !end || end <= src) return;
    if (ana_in_composition(c, src)) {
        for (const char* p = src; p < end;) {
            int n = int(std::min<int64_t>(255, end - p));
            WORDSEG* g = ana_new_segment(w, p, n);
            if (!g) return;
            g->kind = WS_COMPOSE;
            g->flags = WSF_WRITTEN;
            ime_pool_store(w->block, g, p, n);
            p += n;
        }
        return;
    }
    const char* from = src;
    bool kata = text_chrclass(src) == CK_KATA;
    for (const char* p = src; p < end;) {
        bool k = text_chrclass(p) == CK_KATA;
        if (k != kata) {
            ana_plain_segment(c, w, from, p, kata);
            from = p;
            kata = k;
        }
        int n = text_chrlen(p);
        p += n > 0 ? std::min<int64_t>(n, end - p) : 1;
    }
    ana_plain_segment(c, w, from, end, kata);
}
