#include "ime/comp.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "edit/caret.h"
#include "frame/hist.h"
#include "ime/qinroads.h"
#include "edit/vcmd.h"
#include "host/ime.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "ime/ime.h"
#include "ime/imecmd.h"
#include "ime/imeruby.h"
#include "ime/imeidle.h"
#include "ime/imeseg.h"
#include "ime/roma.h"
#include "text/linetab.h"
#include "text/textline.h"
#include "text/text.h"
#include "text/undo.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewtimer.h"
#include "view/viewwnd.h"

const char kImeHistory[] = "qkcfg://idQKIME.hst";

namespace {

constexpr uint32_t kHistoryList = 29078825;   // "QKIME": idQKIME.hst
constexpr uint32_t kEventDecided = 250414565;
constexpr uint32_t kEventEdited = 238808;
constexpr uint32_t kEventTitle = 34038581;  // the title shows the modified mark
constexpr uint32_t kMsgRange = 4987;
constexpr uint32_t kMsgSelRange = 5084;
constexpr int32_t kPopupCloseTimer = 101;

// The last committed conversion: its view, text, range and the text's length after it.
struct {
    HVIEW view;
    HTEXT text;
    int64_t start, end, len;
} g_commit;

bool ascii_word(int c) { return c >= 0 && c < 128 && (chr_class[c] & (CHR_UPPER | CHR_LOWER | CHR_DIGIT) || c == '_'); }

int byte_at(HTEXT t, int64_t pos) {
    if (pos < 0 || pos >= text_len(t)) return -1;
    const char* p = text_physptr(t, text_physpos(t, pos));
    return p ? static_cast<unsigned char>(*p) : -1;
}

HTEXT ensure_work(HTEXT& t) {
    if (!t) t = text_new();
    else text_empty0(t);
    return t;
}

// The analysis option on, so that the composition is segmented like any paragraph.
void analysis_on(HTEXT t) {
    if (t->ltattr && t->linetab && t->linetab->ltattr) return;
    t->ltattr = 1;
    text_linetabfree(t);
    text_linetabinit(t);
}

// This view becomes the first of its text's views: the analysis reads the first view's range.
void make_first(HVIEW v) {
    HTEXT t = v->text;
    if (t->view == v) return;
    for (HVIEW* p = &t->view; *p; p = &(*p)->nextview)
        if (*p == v) {
            *p = v->nextview;
            v->nextview = t->view;
            t->view = v;
            return;
        }
}

int64_t caret_or_cursor(HVIEW v) {
    int64_t c = caret_offset(v);
    return c >= 0 ? c : text_getcur(v->text);
}

LINEANA* block(HTEXT t, LINEREC* r) { return t && r ? text_linerec_attr(t, r) : nullptr; }

void clear_caret_para(HVIEW v) {
    HTEXT t = v->text;
    int64_t n = text_linenumof(t, caret_or_cursor(v));
    LINEREC* r = n ? text_linerec(t, n, 0) : nullptr;
    if (LINEANA* a = block(t, r)) {
        text_linerec_freeattr(a);
        a->state = uint8_t(a->state & ~LINEANA_STATE);
    }
}

// One undoable insertion of the range, with the range messages. A commit changes the document
// whatever the composition's own edits left of the modified mark.
void record_range(HVIEW v, int64_t a, int64_t b) {
    if (b <= a) return;
    HTEXT t = v->text;
    undo_group(t, 0);
    undo_record(t, text_physpos(t, a), b - a, 0);
    undo_group(t, 1);
    if (!t->modified) {
        t->modified = 1;
        vcmd_send_event(v, kEventTitle, 0);
    }
    if (v->hwnd) {
        SendMessage(v->hwnd, kMsgRange, uint64_t(a), b);
        if (v->selmode) SendMessage(v->hwnd, kMsgSelRange, uint64_t(a), b);
    }
}

// The line of a converted segment for the history: its copy updated from the segment, the
// okurigana kept in the copy's firstchar widened at the end of the word.
void history_line(HTEXT list, HTEXT t, LINEREC* r, WORDSEG* copy, const WORDSEG* g) {
    uint16_t okuri = copy->kind == WS_COPY ? copy->firstchar : 0;
    copy->kind = WS_COPY;
    copy->reading = g->reading;
    copy->flags = uint16_t(copy->flags | g->flags);
    copy->dicflags = g->dicflags;
    copy->offset = g->offset;
    copy->len = g->len;
    HTEXT line = text_new();
    if (!line) return;
    ime_segment_line(line, t, r, copy, 0);
    if (okuri >> 8) {
        char k[3] = {char(okuri >> 8), char(okuri & 0xFF), 0};
        int64_t n = k[1] ? 2 : 1;
        text_rewind(line);
        int64_t len = 0;
        const char* s = text_line(line, &len);
        const char* tab = s ? static_cast<const char*>(memchr(s, '\t', size_t(len))) : nullptr;
        text_setcur(line, tab ? tab - s : len);
        HTEXT wide = text_new();
        if (wide) {
            ime_widen_kana(wide, k, n, 0);
            text_insert(line, text_cstr(wide), 0);
            text_free(wide);
        }
    }
    hist_add_ex(list, text_cstr(line), HA_WHOLE);
    text_free(line);
}

}  // namespace

int ime_view_composition(HVIEW v, int64_t* start, int64_t* len) {
    if (start) *start = 0;
    if (len) *len = 0;
    if (!v || !v->imestate || v->imecompstart < 0) return 0;
    if (start) *start = v->imecompstart;
    if (len) *len = v->imecomplen;
    return 1;
}

int ime_undo_hold(HVIEW v, int on) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return 0;
    if (on) {
        if (v->imeundoheld) return 0;
        v->imeundoheld = 1;
        v->imeundowas = t->modified;
        undo_suspend(t, 1);
        return 1;
    }
    if (!v->imeundoheld) return 0;
    v->imeundoheld = 0;
    undo_suspend(t, 0);
    return 1;
}

void ime_comp_prepare(HVIEW v) {
    if (!v || !v->text) return;
    analysis_on(v->text);
    make_first(v);
    ime_learn_history(v->text);  // the conversions chosen in earlier runs rank first
}

void ime_comp_begin(HVIEW v) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return;
    TextLocked lk(t);
    if (v->imemarked || (v->sysimebits & SYSIME_SHOWN) || v->imestate) return;
    ime_rubymode = 0;
    int64_t c = caret_or_cursor(v);
    if (v->imemode) {
        ime_comp_prepare(v);
        v->imestate = 1;
        ime_undo_hold(v, 1);
        v->imealpha = 0;
        v->imecompstart = v->imewordstart = c;
        v->imecomplen = 0;
        ensure_work(ime_typed);
        ensure_work(ime_lastread);
        if (ime_kanakeys) text_empty0(ime_kanakeys);
        return;
    }
    if (c < 0 || c > text_len(t)) return;
    v->imestate = 1;
    v->imewordbit = 0;
    bool inside = false;
    if (ascii_word(byte_at(t, c))) {
        int64_t bol = text_bol(t, c);
        if (c > bol && ascii_word(byte_at(t, c - 1))) {
            v->imewordstart = -1;
            inside = true;
        } else {
            v->imewordbit = 1;
        }
    }
    if (!inside) v->imewordstart = c;
}

void ime_comp_end(HVIEW v, uint32_t flags) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return;
    TextLocked lk(t);
    bool converted = false, was = v->imestate != 0;
    if (was) {
        converted = (flags & COMP_COMMIT) && v->imemode && v->imestage;
        v->imestate = 0;
        if (flags & COMP_COMMIT) ime_comp_ruby(v);
        ime_rubymode = 0;
    }
    if (!was || !v->imemode) {
        v->imereconv = 0;
        v->imemarked = 0;
        vcmd_send_event(v, VIEWEVENT_SYSIME, 0);
        return;
    }
    int64_t caret = caret_or_cursor(v);
    ime_undo_hold(v, 0);
    bool frozen = false;
    if (v->selmode) {
        view_lock_redraw(v, VLR_BEGIN);
        frozen = true;
    }
    int64_t first_end = -1, last_end = -1, fixed_a = -1, fixed_b = -1;
    if (v->imereconv) {
        fixed_a = v->imecompstart;
        fixed_b = caret;
        record_range(v, fixed_a, fixed_b);
    } else if (v->imestage || (flags & COMP_FIRST)) {
        int64_t n = text_linenumof(t, caret);
        LINEREC* r = n ? text_linerec(t, n, 0) : nullptr;
        LINEANA* a = block(t, r);
        HTEXT list = nullptr;
        if (a && a->segs) {
            for (int i = 0; i < a->nsegs; i++) {
                WORDSEG* g = &a->segs[i];
                if (g->kind != WS_COMPOSE) continue;
                int64_t s = r->start + g->offset, e = s + g->len;
                if (fixed_a < 0) {
                    fixed_a = s;
                    first_end = e;
                }
                last_end = e;
                if (v->imesaved && i < v->imensaved && v->imestage) {
                    if (!list) list = hist_open(kHistoryList, HO_CHANGE);
                    if (list) history_line(list, t, r, &v->imesaved[i], g);
                }
            }
        }
        if (list) text_free(list);
        if (fixed_a >= 0) {
            fixed_b = (flags & COMP_FIRST) ? first_end : last_end;
            record_range(v, fixed_a, fixed_b);
        }
    } else if (v->imecomplen) {
        fixed_a = v->imecompstart;
        fixed_b = fixed_a + v->imecomplen;
        record_range(v, fixed_a, fixed_b);
    }
    if (flags & COMP_FIRST) {
        int64_t at = first_end >= 0 ? first_end : caret;
        text_setcur(t, at);
        v->imecompstart = v->imewordstart = at;
        int64_t rest = last_end > at ? last_end - at : 0;
        v->imecomplen = uint16_t(rest);
        caret_sync(v);
        if (rest) {
            ime_undo_hold(v, 1);
            v->imestate = 1;
            view_input_timer_start(v);
        }
    } else {
        if (flags & COMP_COMMIT) {
            int64_t at = fixed_b >= 0 ? fixed_b : caret;
            text_setcur(t, at);
            v->imecompstart = at;
        } else {
            text_setcur(t, caret);
            v->imecompstart = -1;
        }
        caret_sync(v);
        v->imecomplen = 0;
    }
    bool keep = (flags & COMP_FIRST) && v->imecomplen;
    if (!keep) {
        v->imestage = 0;
        v->imeresized = 0;
        free(v->imesaved);
        v->imesaved = nullptr;
        v->imensaved = 0;
        clear_caret_para(v);
    } else {
        // The rest stays converted: its segments are kept, the fixed one leaves the composition.
        int64_t n = text_linenumof(t, v->imecompstart);
        LINEREC* r = n ? text_linerec(t, n, 0) : nullptr;
        LINEANA* a = block(t, r);
        for (int i = 0; a && a->segs && i < a->nsegs; i++)
            if (a->segs[i].kind == WS_COMPOSE && r->start + a->segs[i].offset < v->imecompstart)
                a->segs[i].kind = WS_PLAIN;
    }
    if (frozen)
        view_lock_redraw(v, VLR_END);
    else
        ime_redraw_caret_para(v);
    if (v->imereconv) {
        v->imecompstart = -1;
        undo_group(t, 1);
    } else if (flags & COMP_COMMIT) {
        vcmd_send_event(v, IMECMD_TOGGLE, kEventDecided);
    }
    vcmd_send_event(v, kEventEdited, 0);
    v->imereconv = 0;
    v->imemarked = 0;
    vcmd_send_event(v, VIEWEVENT_SYSIME, 0);
    if (converted && v->hwnd && !v->notimers) SetTimer(v->hwnd, VT_IMEPARA, 100);
    g_commit = {};
    if (converted && fixed_b > fixed_a && !(flags & COMP_FIRST)) g_commit = {v, t, fixed_a, fixed_b, text_len(t)};
}

int ime_after_commit(HVIEW v) {
    return v && v == g_commit.view && v->text == g_commit.text && text_len(v->text) == g_commit.len &&
                   caret_or_cursor(v) == g_commit.end && ime_lastread && text_len(ime_lastread)
               ? 1
               : 0;
}

int ime_commit_undone(HVIEW v) {
    return v && v == g_commit.view && v->text == g_commit.text &&
                   text_len(v->text) == g_commit.len - (g_commit.end - g_commit.start) &&
                   caret_or_cursor(v) == g_commit.start
               ? 1
               : 0;
}

void ime_comp_commit(HVIEW v) { ime_comp_end(v, COMP_COMMIT); }

int ime_comp_restart_if_moved(HVIEW v, int restart) {
    if (!v || !v->text || !v->imestate || !v->imecomplen) return 0;
    int64_t c = caret_or_cursor(v);
    if (c >= v->imecompstart && c <= v->imecompstart + v->imecomplen) return 0;
    ime_comp_commit(v);
    text_setcur(v->text, c);
    if (restart) ime_comp_begin(v);
    return 1;
}

int ime_seg_replace(HTEXT t, LINEREC* rec, WORDSEG* seg, const char* repl, int64_t len) {
    LINEANA* a = block(t, rec);
    if (!t || !rec || !seg) return 0;
    HVIEW v = t->view;
    // The edits keep the paragraph's analysis: only its markup table goes.
    auto nest = [a](int d) {
        if (!a) return;
        int n = ((a->state & LINEANA_NESTING) >> 2) + d;
        a->state = uint8_t((a->state & ~LINEANA_NESTING) | ((n & 3) << 2));
    };
    nest(1);
    if (v) v->imenest++;
    int64_t start = rec->start + seg->offset;
    int oldlen = seg->len;
    text_setcur(t, start);
    text_delete(t, oldlen);
    int newlen = 0;
    if (repl && len > 0) {
        if (len > 255) len = 255;
        std::string s(repl, size_t(len));
        text_insert(t, s.c_str(), 0);
        newlen = int(len);
    }
    int d = newlen - oldlen;
    if (d && a && a->segs)
        for (int i = 0; i < a->nsegs; i++)
            if (a->segs[i].offset > seg->offset) a->segs[i].offset = uint16_t(a->segs[i].offset + d);
    seg->len = uint8_t(newlen);
    text_setcur(t, start);
    // The ruby rewrite of a commit runs after the state went to 0: the range still counts.
    if (v && v->imecompstart >= 0 && start < v->imecompstart + v->imecomplen) {
        int64_t end = v->imecompstart + v->imecomplen + d;
        v->imecomplen = end <= v->imecompstart ? 0 : uint16_t(end - v->imecompstart);
    }
    if (v) {
        caret_sync(v);
        if (v->imenest) v->imenest--;
        if (!v->imenest && v->deferfreeze) {
            view_lock_redraw(v, VLR_END);
            v->deferfreeze = 0;
        }
    }
    nest(-1);
    return 1;
}

void qin_redraw_line(HVIEW v, int64_t pos) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || pos < 0) return;
    int64_t n = text_linenumof(t, pos);
    LINEREC* r = n ? text_linerec(t, n, 0) : nullptr;
    if (!r) return;
    int64_t end = linerec_end(r);
    int64_t a = view_line_of_pos(v, r->start), b = view_line_of_pos(v, end > r->start ? end - 1 : end);
    if (a <= 0) return;
    if (a > 1) a--;
    view_invalidate_lines(v, a, b > a ? b : a);
}

void ime_redraw_caret_para(HVIEW v) {
    if (v && v->text) qin_redraw_line(v, caret_or_cursor(v));
}

int qin_popup_close(int immediately) {
    HWND popup = text_road_or<HWND>(nullptr, qin_roads.popup);
    if (!popup) return 0;
    if (immediately) {
        PostMessage(popup, WM_CLOSE, 0, 0);
    } else {
        // With the keep-open preference the close timer only stops.
        KillTimer(popup, kPopupCloseTimer);
        if (!text_road_or(0, qin_roads.keep_open)) SetTimer(popup, kPopupCloseTimer, 300);
    }
    return 1;
}
