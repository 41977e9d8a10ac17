#include "text/linetab.h"

#include "text/text.h"

// The table is made and freed here; its records are not built yet, so a table
// stays empty and an edit finds no record to update.
HTEXT text_linetabinit(HTEXT t) {
    if (!t || t->linetab) return t;
    HTEXT lt = text_new();
    if (!lt) return t;
    uint32_t rs = LINEREC_BASE + (t->ltattr ? LINEREC_ATTR : 0) + (t->ltext ? LINEREC_EXT : 0) +
                  (t->ltheadids ? LINEREC_HEADID : 0);
    lt->ltattr = t->ltattr;
    lt->ltext = t->ltext;
    lt->ltheadids = t->ltheadids;
    lt->lineflags[2] |= TLF2_FORTEXT;
    lt->owner = t;
    text_setrecsize(lt, rs);
    text_reset(lt, static_cast<uint32_t>(text_len(t) / 10), 2000);
    t->linetab = lt;
    t->dirtyline = 0;
    return t;
}

void text_linetabfree(HTEXT t) {
    if (!t || !t->linetab) return;
    HTEXT lt = t->linetab;
    t->linetab = nullptr;
    text_free(lt);
}

void text_linetabupdate(HTEXT, int64_t, int64_t, int, int64_t*) {}
