#include "ime/tdic.h"

#include "base/mem.h"
#include "ime/dic.h"
#include "ime/ime.h"
#include "ime/imedic.h"

namespace {

void free_list(TDICENTRY* e) {
    while (e) {
        TDICENTRY* next = e->next;
        mem_free(const_cast<char*>(e->reading));
        mem_free(const_cast<char*>(e->word));
        mem_free(e);
        e = next;
    }
}

}  // namespace

int tdic_ensure(HTEXT t) {
    ime_module_init();
    thr_lock(&ime_mutex);
    IMETEXTSTATE* st = ime_text_state(t, 1);
    if (st && !st->tdic) {
        auto* d = static_cast<IMEDIC*>(mem_zalloc(sizeof(IMEDIC)));
        auto** heads = static_cast<DICENTRY**>(mem_zalloc(DIC_READBUCKETS * sizeof(DICENTRY*)));
        if (d && heads) {
            d->readbucket = heads;
            d->dflags = DD_TEXT;
            st->tdic = d;
        } else {
            mem_free(d);
            mem_free(heads);
        }
    }
    int ok = st && st->tdic ? 1 : 0;
    thr_unlock(&ime_mutex);
    return ok;
}

void tdic_free(HTEXT t) {
    ime_module_init();
    thr_lock(&ime_mutex);
    IMETEXTSTATE* st = ime_text_state(t, 0);
    if (IMEDIC* d = st ? st->tdic : nullptr) {
        for (uint32_t i = 0; d->readbucket && i < DIC_READBUCKETS; i++)
            free_list(static_cast<TDICENTRY*>(d->readbucket[i]));
        free_list(d->revlist);
        mem_free(d->readbucket);
        mem_free(d);
        st->tdic = nullptr;
    }
    thr_unlock(&ime_mutex);
}
