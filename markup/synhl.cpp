#include "markup/synhl.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "text/recfield.h"
#include "edit/caret.h"
#include "markup/cond.h"
#include "text/linetab.h"
#include "text/roads.h"
#include "markup/syncolor.h"
#include "markup/synrule.h"
#include "markup/synset.h"
#include "markup/re.h"
#include "frame/sidepane.h"
#include "settings/prefs.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/view_undo.h"

namespace {

constexpr int32_t KIND_NOHIGHLIGHT = 15775116;
constexpr uint32_t COND_TEXT = 292108, COND_FLAGS = 10369804, COND_OFF = 373312952;

void set_mode(HVIEW v, int mode) {
    v->colorflags = static_cast<uint16_t>((v->colorflags & ~SYNF_HLMODE) | ((mode << SYNF_HLSHIFT) & SYNF_HLMODE));
}

bool has_highlight_rule(HVIEW v) {
    for (COLORRULE* r = v->rules; r; r = r->next)
        if (r->kind == RULE_HIGHLIGHT) return true;
    return false;
}

// A filtered view lays itself out again around the caret, which keeps its text offset and
// its row in the window.
void refilter(HVIEW v) {
    view_lock_redraw(v, 1);
    HTEXT t = v->text;
    int64_t offset = t ? text_getcur(t) : 0;
    int32_t winrow = v->caretdisp - v->toprow;
    v->colorflags ^= SYNF_FLIP;
    view_layout_reset(v);
    v->colorflags ^= SYNF_FLIP;
    if (t) {
        text_setcur(t, offset);
        int64_t row = view_line_of_pos(v, offset);
        if (row > 0) {
            v->caretdisp = static_cast<int32_t>(row);
            v->toprow = static_cast<int32_t>(row - winrow > 1 ? row - winrow : 1);
        }
        caret_sync(v);
    }
    view_lock_redraw(v, 0);
}

void outline_pane_highlight(HVIEW v) {
    // The outline pane follows the view's highlight when the preference says so.
    if (!v->outlinehl || !(cfg_prefs.olf & 0x4)) return;
    HVIEW pane = outline_find_pane(v);
    if (!pane) return;
    text_patfree(pane->hlpat);
    pane->hlpat = nullptr;
    if (!v->markpat && v->hlstr) pane->hlpat = text_patnew(pane->text, v->hlstr, v->hlflags);
    if (pane->hlpat && v->hlpat) pane->hlpat->tag = v->hlpat->tag;
    view_redraw(pane);
}

// kind 0 leaves the tag kind the pattern itself names.
int set_highlight(HVIEW v, const char* s, uint32_t flags, uint32_t kind) {
    if (!v || v->kind == KIND_NOHIGHLIGHT) return 0;
    flags &= ~SYNHL_SAME;
    const bool samekind = !kind || (v->hlpat && uint32_t(v->hlpat->tag) == kind);
    if (samekind && flags == v->hlflags && ((!s && !v->hlstr) || (s && v->hlstr && strcmp(s, v->hlstr) == 0)))
        return 0;
    syn_highlight_free(v);
    v->hlflags = flags;
    bool filter = v->colorflags & SYNF_FILTER;
    if (s) {
        int mode = 1;
        v->hlstr = strdup(s);
        if (flags & SYNHL_REGEX) v->hlregex = re_new(s, flags & SYNHL_NOCASE, 0, 0);
        else if ((flags & SYNHL_LINEBREAKS) && strstr(s, "\\n")) mode = 2;
        set_mode(v, mode);
        v->hlpat = v->hlregex ? text_patnew(v->text, v->hlregex, SRCH_REGEXOBJ) : text_patnew(v->text, s, flags);
        if (kind && v->hlpat) v->hlpat->tag = int32_t(kind);
        if (filter) text_patopt(v->hlpat, SPO_INORDER, 1);
        if (!filter && !v->rules && syn_applies(v)) {
            v->rules = syn_parse_rules(v, nullptr);
            v->currules = v->rules;
        }
    } else {
        set_mode(v, 0);
    }
    if (filter) {
        refilter(v);
    } else {
        syn_clear_runs(v);
        view_redraw(v);
    }
    outline_pane_highlight(v);
    return 1;
}

}  // namespace

int syn_set_highlight(HVIEW v, const char* s, uint32_t flags) { return set_highlight(v, s, flags, 0); }

// A search text or an index word is no tag kind: their matches lie anywhere.
int view_set_highlight(HVIEW v, const char* pattern, uint32_t kind, uint32_t flags) {
    return set_highlight(v, pattern, flags, kind == 292108 || kind == 15775116 ? 0 : kind);
}

int allmatch_hit(HVIEW v, int64_t pos, int64_t* start, int64_t* len) {
    if (!v || !v->text) return 0;
    const int mode = (v->colorflags & SYNF_HLMODE) >> SYNF_HLSHIFT;
    HTEXT t = v->text;
    if (!mode || pos < 0 || pos >= text_len(t)) return 0;
    int64_t a = -1, n = 0;
    if (v->hlflags & SYNHL_MARKWORD) {
        // The word segment at the position, when it is the marked word.
        LINEREC* rec = nullptr;
        const WORDSEG* w = text_road_or<WORDSEG*>(nullptr, text_roads.segment_at, t, pos, &rec);
        if (!w || !rec || !v->markword || w->len != v->marklen) return 0;
        a = rec->start + w->offset;
        if (text_range_string(t, a, a + w->len) != std::string(v->markword, size_t(v->marklen))) return 0;
        n = w->len;
    } else {
        SEARCHPAT* sp = v->hlpat;
        const int64_t bol = text_bol(t, pos), eol = text_eolpos(t, pos);
        if (!sp || bol < 0 || eol < bol) return 0;
        // The line's matches in order, as the painter finds them.
        int64_t at = bol, m = 0;
        while (at <= eol) {
            const int64_t r = text_find(t, at, eol, sp, SRCH_COMPILED | SRCH_ATSTART, &m);
            if (r < 0 || m <= 0) break;
            if (pos < r) return 0;
            if (pos < r + m) {
                a = r;
                n = m;
                break;
            }
            at = r + m;
        }
        if (a < 0 && mode == 2) {
            // A match that begins on the line and runs past its end.
            const int64_t r = text_find(t, at, text_len(t), sp, SRCH_COMPILED | SRCH_ATSTART, &m);
            if (r < 0 || r >= eol || m <= 0) return 0;
            a = r;
            n = m;
        }
        if (a < 0) return 0;
    }
    if (pos < a || pos >= a + n) return 0;
    if (start) *start = a;
    if (len) *len = n;
    return 1;
}

void syn_highlight_free(HVIEW v) {
    if (!v) return;
    free(v->hlstr);
    v->hlstr = nullptr;
    re_free(v->hlregex);
    v->hlregex = nullptr;
    text_patfree(v->hlpat);
    v->hlpat = nullptr;
}

void syn_clear_runs(HVIEW v) {
    if (!v) return;
    int64_t n = view_line_total(v);
    for (int64_t i = 1; i <= n; i++) {
        DISPLINE* d = view_line(v, i, 0);
        if (!d) break;
        free(d->runs);
        d->runs = nullptr;
        d->flags &= ~static_cast<uint32_t>(DLF_RUNS);
    }
}

// kind 0 leaves the tag kind the pattern itself names.

void syn_update_highlight(HVIEW v, int on) {
    if (!v || !has_highlight_rule(v)) return;
    HTEXT cond = on ? search_get_cond() : nullptr;
    if (!cond || rec_getint(cond, COND_OFF)) {
        syn_set_highlight(v, nullptr, 0);
        return;
    }
    char* text = rec_getdup(cond, COND_TEXT);
    syn_set_highlight(v, text, static_cast<uint32_t>(rec_getint(cond, COND_FLAGS)));
    free(text);
}
