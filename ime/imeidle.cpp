#include "ime/imeidle.h"

#include "host/ime.h"
#include "host/msg.h"
#include "ime/anacache.h"
#include "ime/ime.h"
#include "ime/imedic.h"
#include "ime/imekana.h"
#include "ime/tdic.h"
#include "ime/wcache.h"
#include "settings/prefs.h"
#include "text/linetab.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/viewtimer.h"

void ime_apply_options() {
    view_timer_app.preanalysis = (cfg_prefs.imef & IMEF_NOIDLE) ? 0 : 1;
    if (cfg_prefs.imef & IMEF_KANAKEYS) mac_ime_options |= IMEOPT_KANAKEYS;
    else mac_ime_options &= ~IMEOPT_KANAKEYS;
}

void ime_learn_history(HTEXT t) {
    if (!t) return;
    thr_lock(&ime_mutex);
    IMETEXTSTATE* st = ime_text_state(t, 1);
    const bool first = st && !(st->idleflags & IME_IDLE_HISTORY);
    if (first) st->idleflags |= IME_IDLE_HISTORY;
    thr_unlock(&ime_mutex);
    if (first) tdic_load_history(t);
}

void ime_idle_analysis(HVIEW v) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return;
    TextLocked lk(t);
    if (!t->linetab || !t->linetab->ltattr) return;
    const uint32_t began = GetTickCount();
    WCACHE* cache = wcache_get(t, 1);
    bool cachepass = false;
    if (v->imemode && cache) {
        thr_lock(&ime_mutex);
        IMETEXTSTATE* st = ime_text_state(t, 1);
        if (st && !(st->idleflags & IME_IDLE_CACHEPASS)) {
            st->idleflags |= IME_IDLE_CACHEPASS;
            cachepass = true;
        }
        thr_unlock(&ime_mutex);
        if (cachepass) ime_learn_history(t);
    }
    bool work = false;
    int restored = 0, light = 0;
    for (int64_t n = 1;; n++) {
        LINEREC* r = text_linerec(t, n, 1);
        LINEANA* a = r ? text_linerec_attr(t, r) : nullptr;
        if (!a) break;
        if (!(a->state & LINEANA_STATE)) {
            if (ime_cache_restore(t, r)) {
                restored++;
            } else if (!cachepass) {
                ime_analyse_para(t, r, n);
                r = text_linerec(t, n, 0);
                a = r ? text_linerec_attr(t, r) : nullptr;
                if (!a) break;
                if (linerec_len(r) > 6 && a->nsegs) work = true;
                else light++;
            }
        }
        if ((a->state & LINEANA_STATE) == 1) tdic_learn_para(t, t, r, 0);
        bool more = cachepass || (cache && !work && restored < IME_IDLE_MAXRESTORED && light < IME_IDLE_MAXLIGHT) ||
                    GetTickCount() - began <= IME_IDLE_BUDGET;
        if (!more) break;
    }
}
