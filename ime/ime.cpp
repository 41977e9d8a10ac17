#include "ime/ime.h"

#include <cstdlib>
#include <cstring>

#include "base/mem.h"
#include "edit/caret.h"
#include "ime/ana.h"
#include "ime/anastats.h"
#include "ime/anacache.h"
#include "ime/comp.h"
#include "ime/imecmd.h"
#include "ime/imeidle.h"
#include "ime/imemarkup.h"
#include "ime/imeseg.h"
#include "ime/qinroads.h"
#include "host/wnd.h"
#include "ime/tdic.h"
#include "ime/wcache.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/window.h"
#include "view/dizaro.h"

THRMUTEX ime_mutex;

namespace {
bool g_ready = false;
}

void ime_text_detach(HTEXT t) {
    if (!t || !t->imestate) return;
    wcache_free(t);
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
    ime_apply_options();
}

void ime_on_command(HVIEW v, uint32_t command) {
    if (!v) return;
    if (v->imestate) {
        bool keep = false;
        switch (command) {
        case IMECMD_BS:
        case IMECMD_DELETE:
        case IMECMD_UNDO:
        case 43122281:
        case IMECMD_CONVERT:
        case 568789173:
        case 568803388: keep = true; break;
        case IMECMD_POST: keep = v->imewordstart == -1 || v->imewordstart < caret_offset(v); break;
        default: break;
        }
        if (!keep) {
            ime_comp_end(v, COMP_ABANDON);
            if (v->imemode) v->imecompstart = -1;
        }
    }
    // The host follows the system's input source through this command.
    if (command == IMECMD_TOGGLE) v->imemode = v->imemode ? 0 : 1;
    HWND popup = text_road_or<HWND>(nullptr, qin_roads.popup);
    if (!popup || uint32_t(v->kind) == 102 || (v->text && v->text->dockind == 102) || ime_candwin_open) return;
    // The popup's own list moves and chooses in it.
    HWND list = GetDlgItem(popup, 30200);
    if (list && v->hwnd == list) return;
    if (command != IMECMD_BS && command != IMECMD_POST) {
        qin_popup_close(1);
        return;
    }
    HVIEW lv = list ? list->view : nullptr;
    bool empty = !lv || !lv->text || !text_len(lv->text);
    if (empty && v->cb.lastcmd == int32_t(IMECMD_BS)) qin_popup_close(1);
}

// ---- Word segments ----

namespace {

// "段落の単語数が%dを越えました\n"
constexpr const char kTooManySegs[] =
    "\x92i\x97\x8E\x82\xCC\x92P\x8C\xEA\x90\x94\x82\xAA%d\x82\xF0\x89z\x82\xA6\x82\xDC\x82\xB5\x82\xBD\n";

LINEANA* block_of(HTEXT t, LINEREC* r) { return t && r ? text_linerec_attr(t, r) : nullptr; }

bool analysing(HTEXT t) { return t && t->linetab && t->linetab->ltattr; }

void set_state(LINEANA* a, uint8_t st) { a->state = uint8_t((a->state & ~LINEANA_STATE) | st); }

}  // namespace

void ime_keep_segments(LINEANA* a, const ANAWORK* w) {
    if (!a || !w) return;
    set_state(a, 1);
    int n = int(w->cur - w->room);
    a->nsegs = 0;
    if (n <= 0) return;
    // The terminator goes into the copy: a full room has no place for it.
    auto* segs = static_cast<WORDSEG*>(malloc(sizeof(WORDSEG) * size_t(n + 1)));
    if (!segs) return;
    memcpy(segs, w->room, sizeof(WORDSEG) * size_t(n));
    memset(&segs[n], 0, sizeof(WORDSEG));
    free(a->segs);
    a->segs = segs;
    a->nsegs = uint16_t(n);
    if (n == ANA_MAXSEGS) win_trace(kTooManySegs, ANA_MAXSEGS);
}

void ime_analyse_para(HTEXT t, LINEREC* rec, int64_t para) {
    LINEANA* a = block_of(t, rec);
    if (!a) return;
    TextLocked lk(t);
    text_linerec_freeattr(a);
    int64_t len = linerec_len(rec);
    if (len > ANA_MAXPARA) {
        set_state(a, 1);
        return;
    }
    const char* p = len ? text_physptr(t, text_physpos(t, rec->start)) : "";
    auto* w = static_cast<ANAWORK*>(malloc(sizeof(ANAWORK)));
    if (!w || !p) {
        free(w);
        set_state(a, 1);
        return;
    }
    w->block = a;
    w->para = p;
    w->cur = w->room;
    w->limit = w->room + ANA_MAXSEGS;
    w->text = t;
    w->line = para;
    w->wflags = 0;
    ime_analyse_engine(t, rec, p, p + len, w);
    ime_keep_segments(a, w);
    free(w);
    a->stats = ana_para_stats(p, len);
    // The markup pass may assign the text its type (and a new line table): the record is
    // fetched again for the cache.
    ime_build_markup(t, rec);
    if (LINEREC* r = text_linerec(t, para, 0)) ana_cache_store(t, r);
}

LINEREC* ime_para_analysis(HTEXT t, int64_t para) {
    if (!t || para <= 0) return nullptr;
    TextLocked lk(t);
    if (!analysing(t)) return nullptr;
    LINEREC* r = text_linerec(t, para, 1);
    LINEANA* a = block_of(t, r);
    if (!a) return nullptr;
    if (!(a->state & LINEANA_STATE)) ime_cache_restore(t, r);
    if (!(a->state & LINEANA_STATE)) {
        ime_analyse_para(t, r, para);
        r = text_linerec(t, para, 0);
    }
    return r;
}

WORDSEG* ime_segment_at(HTEXT t, int64_t pos, LINEREC** rec) {
    if (rec) *rec = nullptr;
    if (!t || pos < 0) return nullptr;
    TextLocked lk(t);
    int64_t n = text_linenumof(t, pos);
    LINEREC* r = n ? ime_para_analysis(t, n) : nullptr;
    LINEANA* a = block_of(t, r);
    if (!a || !a->segs) return nullptr;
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

WORDSEG* ime_composed_at(HTEXT t, int64_t pos) {
    WORDSEG* w = ime_segment_at(t, pos, nullptr);
    return w && w->kind == WS_COMPOSE ? w : nullptr;
}

WORDSEG* ime_first_composed(HTEXT t, LINEREC* rec) {
    LINEANA* a = block_of(t, rec);
    if (!a || !a->segs) return nullptr;
    for (int i = 0; i < a->nsegs; i++)
        if (a->segs[i].kind == WS_COMPOSE) return &a->segs[i];
    return nullptr;
}

int ime_goto_composed(HVIEW v) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return 0;
    TextLocked lk(t);
    int64_t cs = 0, cl = 0;
    int64_t from = 1, to = INT64_MAX;
    if (ime_view_composition(v, &cs, &cl)) {
        from = to = text_linenumof(t, cs);
        if (!from) return 0;
    }
    for (int64_t n = from; n <= to; n++) {
        LINEREC* r = ime_para_analysis(t, n);
        if (!r) break;
        if (WORDSEG* w = ime_first_composed(t, r)) {
            text_setcur(t, r->start + w->offset);
            caret_sync(v);
            return 1;
        }
    }
    return 0;
}

LINEREC* ime_caret_para(HVIEW v) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return nullptr;
    TextLocked lk(t);
    int64_t pos = caret_offset(v);
    int64_t n = pos >= 0 ? text_linenumof(t, pos) : 0;
    return n ? text_linerec(t, n, 0) : nullptr;
}

void ime_learn_caret_para(HVIEW v) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return;
    TextLocked lk(t);
    if (!analysing(t)) return;
    LINEREC* r = ime_caret_para(v);
    LINEANA* a = block_of(t, r);
    if (!a) return;
    if (!(a->state & LINEANA_STATE)) {
        int64_t n = text_linenumof(t, r->start);
        ime_analyse_para(t, r, n);
        r = text_linerec(t, n, 0);
        a = block_of(t, r);
        if (!a) return;
    }
    if ((a->state & LINEANA_STATE) == 1) tdic_learn_para(t, t, r, 0);
}

int ime_para_in_composition(HTEXT t, LINEREC* rec) {
    if (!t || !rec || !t->view || !t->view->imemode) return 0;
    int64_t cs = 0, cl = 0;
    if (!ime_view_composition(t->view, &cs, &cl)) return 0;
    return cs >= rec->start && cs + cl <= linerec_end(rec) ? 1 : 0;
}
