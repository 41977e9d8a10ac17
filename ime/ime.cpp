#include "ime/ime.h"

#include "base/mem.h"
#include "ime/tdic.h"
#include "text/linetab.h"
#include "text/text.h"

THRMUTEX ime_mutex;

namespace {
bool g_ready = false;
}

void ime_text_detach(HTEXT t) {
    if (!t || !t->imestate) return;
    tdic_free(t);
    ime_module_init();
    thr_lock(&ime_mutex);
    mem_free(t->imestate);
    t->imestate = nullptr;
    thr_unlock(&ime_mutex);
}

void ime_module_init() {
    if (g_ready) return;
    g_ready = thr_mutex_init(&ime_mutex) == 1;
}

void ime_on_command(HVIEW, uint32_t) {}

// ---- Word segments ----


LINEREC* ime_para_analysis(HTEXT t, int64_t para) {
    if (!t || !t->ltattr || para <= 0) return nullptr;
    LINEREC* r = text_linerec(t, para, 1);
    LINEANA* a = r ? text_linerec_attr(t, r) : nullptr;
    return a && a->segs && a->nsegs ? r : nullptr;
}

WORDSEG* ime_segment_at(HTEXT t, int64_t pos, LINEREC** rec) {
    if (rec) *rec = nullptr;
    if (!t || pos < 0) return nullptr;
    int64_t n = text_linenumof(t, pos);
    LINEREC* r = n ? ime_para_analysis(t, n) : nullptr;
    if (!r) return nullptr;
    LINEANA* a = text_linerec_attr(t, r);
    int64_t d = pos - r->start;
    for (int i = 0; i < a->nsegs; i++) {
        WORDSEG* w = &a->segs[i];
        if (w->offset > d) break;
        if (d < w->offset + w->len) {
            if (rec) *rec = r;
            return w;
        }
    }
    return nullptr;
}
