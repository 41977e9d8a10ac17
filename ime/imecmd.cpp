#include "ime/imecmd.h"
#include "ime/imekana.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "host/ime.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "ime/comp.h"
#include "ime/dic.h"
#include "ime/ime.h"
#include "ime/imecand.h"
#include "ime/imedic.h"
#include "ime/imekeys.h"
#include "ime/imepool.h"
#include "ime/imeseg.h"
#include "ime/roma.h"
#include "settings/prefs.h"
#include "text/linetab.h"
#include "ui/menu.h"
#include "edit/typed.h"
#include "host/focus.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewlist.h"
#include "view/viewnotify.h"
#include "view/viewwnd.h"

HTEXT ime_typed = nullptr;
HTEXT ime_lastread = nullptr;
HTEXT ime_kanakeys = nullptr;
int ime_rubymode = 0;
int64_t ime_inputstart = 0;

namespace {

constexpr uint32_t kEventTitle = 34038581;
constexpr int kShift = 0x10;
constexpr uint32_t kSmartCandidates = 568803388;
constexpr uint32_t IMEF_CANCELCAND = 1u << 18;

bool composing(HVIEW v) { return v && v->text && v->imemode && v->imestate && v->imecomplen; }

int64_t caret_pos(HVIEW v) {
    int64_t c = caret_offset(v);
    return c >= 0 ? c : text_getcur(v->text);
}

// The list's cursor to its next line; false at the last.
bool next_line(HTEXT t) {
    int64_t cur = text_getcur(t), n = text_nextlinelog(t, cur);
    if (n <= cur || n >= text_len(t)) return false;
    text_setcur(t, n);
    return true;
}

LINEANA* block(HTEXT t, LINEREC* r) { return t && r ? text_linerec_attr(t, r) : nullptr; }

const char* at(HTEXT t, int64_t pos) { return text_physptr(t, text_physpos(t, pos)); }

std::string bytes(HTEXT t, int64_t a, int64_t b) {
    std::string s;
    for (int64_t i = a; i < b; i++) s += *at(t, i);
    return s;
}

int chlen(HTEXT t, int64_t pos) {
    int n = text_chrlen(at(t, pos));
    return n > 0 ? n : 1;
}

// Start of the character before pos, stepping from from.
int64_t char_before(HTEXT t, int64_t from, int64_t pos) {
    int64_t p = from, last = from;
    while (p < pos) {
        last = p;
        p += chlen(t, p);
    }
    return last;
}

void set_text(HTEXT& w, const std::string& s) {
    if (!w) w = text_new();
    if (!w) return;
    text_empty0(w);
    if (!s.empty()) text_insert(w, s.c_str(), 0);
}

std::string comp_text(HVIEW v) { return bytes(v->text, v->imecompstart, v->imecompstart + v->imecomplen); }

// The converted segment at the caret and its paragraph record.
WORDSEG* seg_at_caret(HVIEW v, LINEREC** rec) {
    WORDSEG* g = ime_segment_at(v->text, caret_pos(v), rec);
    return g && g->kind == WS_COMPOSE ? g : nullptr;
}

// The kind-4 segment that starts at pos, or null.
WORDSEG* seg_starting(LINEANA* a, LINEREC* r, int64_t pos) {
    for (int i = 0; a && a->segs && i < a->nsegs; i++)
        if (a->segs[i].kind == WS_COMPOSE && r->start + a->segs[i].offset == pos && a->segs[i].len) return &a->segs[i];
    return nullptr;
}

// Ends keeping the caret line with the caret where the command left it.
void release_line(HVIEW v) {
    v->keepoffset = text_getcur(v->text);
    view_keep_line(v, 0);
}

void end_nest(HVIEW v) {
    if (v->imenest) v->imenest--;
    if (!v->imenest && v->deferfreeze) {
        view_lock_redraw(v, VLR_END);
        v->deferfreeze = 0;
    }
}

void block_nest(LINEANA* a, int d) {
    if (!a) return;
    int n = ((a->state & LINEANA_NESTING) >> 2) + d;
    a->state = uint8_t((a->state & ~LINEANA_NESTING) | ((n & 3) << 2));
}

// A tagged word's value in the hidden first field of a candidate line, up to its blank.
std::string tag(const char* line, const char* name) {
    if (!line) return {};
    const char* tab = strchr(line, '\t');
    size_t n = strlen(name);
    for (const char* p = line; *p && (!tab || p < tab); p++) {
        if ((p == line || p[-1] == ' ') && strncmp(p, name, n) == 0) {
            const char* q = p + n;
            const char* e = q;
            while (*e && *e != ' ' && *e != '\t') e++;
            return std::string(q, size_t(e - q));
        }
    }
    return {};
}

// The entry the line's "k:" names, when it lies in a loaded dictionary of the text's chain.
const DICENTRY* named_entry(HTEXT t, const char* line) {
    std::string k = tag(line, "k:");
    if (k.empty()) return nullptr;
    auto* e = reinterpret_cast<const DICENTRY*>(uintptr_t(strtoull(k.c_str(), nullptr, 10)));
    for (int i = 0; e; i++) {
        IMEDIC* d = ime_dic_chain(t, i);
        if (!d) break;
        if ((e >= d->byreading && e < d->byreading_end) || (e >= d->byword && e < d->byword_end)) return e;
    }
    return nullptr;
}


void caret_by_char(HVIEW v, int dir) {
    HTEXT t = v->text;
    int64_t c = caret_pos(v);
    int64_t bol = text_bol(t, c);
    if (dir < 0) {
        if (c > bol) c = char_before(t, bol, c);
    } else if (c < text_len(t)) {
        c += chlen(t, c);
    }
    text_setcur(t, c);
    caret_sync(v);
}

bool is_returned(uint32_t c) {
    switch (c) {
    case IMECMD_INRUBY: case IMECMD_RIGHT: case IMECMD_ALPHA: case IMECMD_LEFT: case IMECMD_KATA:
    case IMECMD_KANA: case IMECMD_HIRA: case IMECMD_LEFTA: case IMECMD_LEFTS: case IMECMD_RIGHTA:
    case IMECMD_RIGHTS: return true;
    default: return false;
    }
}

// The segment at the caret in another kana form.
void kana_form(HVIEW v, uint32_t mode) {
    LINEREC* r = nullptr;
    WORDSEG* g = seg_at_caret(v, &r);
    LINEANA* a = block(v->text, r);
    if (!g || !a) return;
    HTEXT out = text_new();
    if (!out) return;
    bool kanakb = cfg_prefs.imef & IMEF_KANAKEYS;
    if (ime_kanakeys && text_len(ime_kanakeys) && !kanakb && ime_typed) {
        HTEXT half = text_new();
        if (half) {
            ime_reading_tohalf(half, text_cstr(ime_typed), text_len(ime_typed));
            ime_pool_remove(v->text, r, g);
            ime_pool_store(a, g, text_cstr(half), int(text_len(half)));
            if (mode == IMECMD_KANA)
                text_insert(out, text_cstr(half), 0);
            else
                ime_widen_kana(out, text_cstr(half), text_len(half), (mode == IMECMD_KATA ? 1 : 0) | 2);
            text_free(half);
        }
    } else if (mode == IMECMD_KANA) {
        if (g->reading && a->pool) text_insert(out, a->pool + g->reading, 0);
    } else {
        ime_reading_text(out, a, g, mode == IMECMD_HIRA ? IMECMD_HIRA : IMECMD_KATA);
    }
    std::string s = text_cstr(out);
    text_free(out);
    if (!s.empty()) ime_seg_replace(v->text, r, g, s.data(), int64_t(s.size()));
    ime_redraw_caret_para(v);
}

// Ruby lookup before a commit: each converted segment takes its annotated first candidate.
void ruby_lookup(HVIEW v) {
    if (ime_rubymode) return;
    ime_rubymode = 1;
    HTEXT t = v->text;
    int64_t n = text_linenumof(t, v->imecompstart);
    LINEREC* r = n ? text_linerec(t, n, 0) : nullptr;
    LINEANA* a = block(t, r);
    if (!a || !a->segs) return;
    int64_t end = v->imecompstart + v->imecomplen;
    for (int i = 0; i < a->nsegs; i++) {
        WORDSEG* g = &a->segs[i];
        int64_t s = r->start + g->offset;
        if (s < v->imecompstart || s >= end) continue;
        if (g->kind != WS_COMPOSE) break;
        if (!g->reading || !a->pool) continue;
        std::string cur = bytes(t, s, s + g->len);
        HTEXT list = ime_candidates(t, a->pool + g->reading, 1, g);
        if (!list) continue;
        for (text_rewind(list); text_getcur(list) < text_len(list);) {
            std::string w = ime_list_word(list);
            std::string bare = w;
            ime_strip_ruby(bare.data());
            bare.resize(strlen(bare.c_str()));
            if (bare == cur) {
                ime_seg_replace(t, r, g, w.data(), int64_t(w.size()));
                a = block(t, r);
                break;
            }
            if (!next_line(list)) break;
        }
        text_free(list);
    }
}

void commit(HVIEW v) {
    set_text(ime_lastread, comp_text(v));
    ime_comp_commit(v);
}

int converting_command(HVIEW v, uint32_t id) {
    HTEXT t = v->text;
    switch (id) {
    case IMECMD_BS:
    case IMECMD_ESC:
        ime_back_to_reading(v);
        if (id == IMECMD_ESC && (cfg_prefs.imef & IMEF_CANCELCAND) && v->hwnd)
            PostMessage(v->hwnd, WM_DOCOMMAND, kSmartCandidates, 0);
        return 1;
    case IMECMD_LFF:
    case IMECMD_INRUBY:
        ruby_lookup(v);
        ime_comp_commit(v);
        return 1;
    case IMECMD_ENTER: ime_comp_commit(v); return 1;
    case IMECMD_HIRA:
    case IMECMD_KANA:
    case IMECMD_KATA: kana_form(v, id); return 1;
    case IMECMD_LEFT: {
        LINEREC* r = nullptr;
        WORDSEG* g = seg_at_caret(v, &r);
        if (!g) return 1;
        int64_t s = r->start + g->offset, p = s;
        if (p > r->start) p = char_before(t, r->start, p);
        LINEREC* r2 = nullptr;
        WORDSEG* h = ime_segment_at(t, p, &r2);
        text_setcur(t, h && h->kind == WS_COMPOSE && h->len ? r2->start + h->offset : s);
        caret_sync(v);
        return 1;
    }
    case IMECMD_RIGHT: {
        LINEREC* r = nullptr;
        WORDSEG* g = seg_at_caret(v, &r);
        if (!g) return 1;
        int64_t s = r->start + g->offset, e = s + g->len;
        text_setcur(t, seg_starting(block(t, r), r, e) ? e : s);
        caret_sync(v);
        return 1;
    }
    case IMECMD_RUBY:
        ime_rubymode = !ime_rubymode;
        ime_back_to_reading(v);
        ime_convert(v, IMECONV_FIRST);
        return 1;
    case IMECMD_CONVERT: ime_convert(v, IMECONV_FIRST); return 1;
    case IMECMD_ALPHA:
        ime_back_to_reading(v);
        ime_convert(v, IMECONV_TYPED);
        return 1;
    case IMECMD_LEFTA:
    case IMECMD_RIGHTA:
    case IMECMD_LEFTS:
    case IMECMD_RIGHTS: ime_resize_segment(v, id); return 1;
    case IMECMD_OKURI: {
        LINEREC* r = nullptr;
        WORDSEG* g = seg_at_caret(v, &r);
        LINEANA* a = block(t, r);
        if (!g || !a || !g->reading || !a->pool) return 1;
        std::string cur = bytes(t, r->start + g->offset, r->start + g->offset + g->len);
        HTEXT list = ime_candidates(t, a->pool + g->reading, 1, g);
        if (!list) return 1;
        // The candidate whose form is the word less its last character.
        std::string pick;
        for (text_rewind(list); text_getcur(list) < text_len(list);) {
            std::string w = ime_list_word(list);
            if (!w.empty() && w.size() < cur.size() && cur.compare(0, w.size(), w) == 0) {
                int64_t rest = int64_t(cur.size() - w.size());
                if (text_chrlen(cur.c_str() + w.size()) == rest) {
                    pick = w;
                    break;
                }
            }
            if (!next_line(list)) break;
        }
        text_free(list);
        if (!pick.empty()) {
            ime_seg_replace(t, r, g, pick.data(), int64_t(pick.size()));
            ime_redraw_caret_para(v);
        }
        return 1;
    }
    default: return 0;
    }
}

// Backspace and Delete inside a composition.
int erase(HVIEW v, bool back) {
    HTEXT t = v->text;
    caret_to_text(v);
    ime_comp_restart_if_moved(v, 0);
    if (!v->imestate || !v->imecomplen) return 0;
    int64_t cur = text_getcur(t), s = v->imecompstart, e = s + v->imecomplen;
    int64_t from = -1, n = 0;
    if (back && cur > s && cur <= e) {
        from = char_before(t, s, cur);
        n = cur - from;
        if (cur == e && ime_typed && text_len(ime_typed)) {
            text_gotoend(ime_typed);
            int64_t L = text_len(ime_typed);
            text_setcur(ime_typed, char_before(ime_typed, 0, L));
            text_delete(ime_typed, L - text_getcur(ime_typed));
        }
    } else if (!back && cur >= s && cur < e) {
        from = cur;
        n = chlen(t, cur);
    }
    if (from >= 0) {
        text_setcur(t, from);
        text_delete(t, n);
        v->imecomplen = uint16_t(v->imecomplen - n);
    }
    caret_sync(v);
    ime_reanalyse_caret_para(v);
    if (!v->imecomplen)
        ime_comp_end(v, COMP_ABANDON);
    else
        ime_redraw_caret_para(v);
    return 1;
}

int composing_command(HVIEW v, uint32_t id) {
    HTEXT t = v->text;
    switch (id) {
    case IMECMD_BS: return erase(v, true);
    case IMECMD_DELETE: return erase(v, false);
    case IMECMD_ESC:
        text_setcur(t, v->imecompstart);
        text_delete(t, v->imecomplen);
        v->imecomplen = 0;
        if (ime_typed) text_empty0(ime_typed);
        caret_sync(v);
        ime_unmark_clean(v);
        ime_reanalyse_caret_para(v);
        ime_redraw_caret_para(v);
        return 1;
    case IMECMD_LFF: return ime_restore_typed(v);
    case IMECMD_HIRA:
    case IMECMD_KANA:
    case IMECMD_KATA:
    case IMECMD_ALPHA:
        if (ime_compose_update(v, IMECU_FINISH)) ime_convert(v, id);
        return 1;
    case IMECMD_LEFT:
    case IMECMD_RIGHT: caret_by_char(v, id == IMECMD_LEFT ? -1 : 1); return 1;
    case IMECMD_RUBY:
    case IMECMD_CONVERT:
        ime_rubymode = id == IMECMD_RUBY;
        qin_popup_close(1);
        if (v->imeresized || ime_compose_update(v, IMECU_FINISH)) ime_convert(v, IMECONV_FIRST);
        return 1;
    case IMECMD_ENTER:
    case IMECMD_INRUBY: commit(v); return 1;
    case IMECMD_LEFTA:
    case IMECMD_LEFTS:
    case IMECMD_RIGHTA:
    case IMECMD_RIGHTS:
        ime_resize_segment(v, id);
        v->imeresized = 1;
        view_input_timer_start(v);
        return 1;
    default: return 0;
    }
}

}  // namespace

int ime_command(HVIEW v, uint32_t id) {
    if (!v || !v->text) return 0;
    if (v->imestage) return converting_command(v, id);
    if (!composing(v)) return 0;
    return composing_command(v, id);
}

void ime_convert(HVIEW v, uint32_t mode) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    caret_to_text(v);
    view_keep_line(v, 1);
    if (v->imestage) {
        LINEREC* r = nullptr;
        WORDSEG* g = seg_at_caret(v, &r);
        LINEANA* a = block(t, r);
        if (g && a && g->reading && a->pool) {
            HTEXT list = ime_candidates(t, a->pool + g->reading, 1, g);
            int64_t s = r->start + g->offset;
            text_setcur(t, s);
            if (list && v->imereconv) {
                std::string cur = bytes(t, s, s + g->len);
                bool found = false;
                for (text_rewind(list); text_getcur(list) < text_len(list);) {
                    if (ime_list_word(list) == cur) found = true;
                    if (found || !next_line(list)) break;
                }
                text_rewind(list);
                if (!found) text_insert(list, ("\t" + cur + "\r\n").c_str(), 0);
                text_rewind(list);
            }
            if (list) {
                int64_t res = ime_open_candwin(list, v);
                if (res > 0)
                    ime_comp_commit(v);
                else if (res < 0 && is_returned(uint32_t(-res)))
                    ime_command(v, uint32_t(-res));
                text_free(list);
            }
            ime_redraw_caret_para(v);
        }
    } else {
        v->imenest++;
        LINEREC* r = ime_reanalyse_caret_para(v);
        if (r && ime_convert_segments(v, r, mode, t)) {
            caret_sync(v);
            v->imestage = 1;
        }
        ime_redraw_caret_para(v);
        end_nest(v);
    }
    release_line(v);
}

int ime_compose_update(HVIEW v, uint32_t flags) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    if ((flags & IMECU_BEFORE) && v->imestage) {
        ime_comp_commit(v);
        ime_comp_begin(v);
    }
    if (flags & IMECU_FINISH) {
        // Such a view's composition is final as typed: no last romaji pass, nothing noted.
        if (v->imeasis) return 1;
        if (sel_covers_line(v)) return 0;
    }
    ime_load_keys();
    if (flags & IMECU_BEFORE) {
        // A letter typed with no composition begins one.
        if (v->imemode && !v->imestate)
            ime_comp_begin(v);
        else
            ime_comp_restart_if_moved(v, 1);
        ime_inputstart = caret_pos(v);
    } else {
        TextLocked lk(t);
        int64_t caret = caret_pos(v);
        if (!(flags & IMECU_FINISH) && v->imestate && v->imewordstart >= 0 && v->imewordstart < caret) {
            int64_t oldend = v->imecompstart + v->imecomplen;
            int64_t end = std::max(caret, oldend + (caret - ime_inputstart));
            v->imecompstart = v->imewordstart;
            v->imecomplen = uint16_t(std::min<int64_t>(end - v->imecompstart, 0xFFFF));
        }
        if (v->imestate && v->imecomplen) {
            int64_t s = v->imecompstart, end = s + v->imecomplen;
            int64_t limit = std::min(caret, end);
            int64_t n = text_linenumof(t, s);
            LINEANA* a = block(t, n ? text_linerec(t, n, 0) : nullptr);
            block_nest(a, 1);
            ime_roma_rules();
            if (!(flags & IMECU_FINISH) && ime_inputstart < limit && !(flags & IMECU_KANA)) {
                if (!ime_typed) ime_typed = text_new();
                if (ime_typed) {
                    text_gotoend(ime_typed);
                    text_insert(ime_typed, bytes(t, std::max(ime_inputstart, s), limit).c_str(), 0);
                }
            }
            bool casecmp = (cfg_prefs.imef & IMEF_CASE) && (cfg_prefs.imef & IMEF_USERMASK);
            if (v->imecomplen == 1) {
                int c = uint8_t(*at(t, s));
                if (c >= 'A' && c <= 'Z' && GetKeyState(kShift) < 0 && !casecmp) v->imealpha = 1;
            }
            int64_t p = s;
            while (!v->imealpha && p < limit) {
                int c = uint8_t(*at(t, p));
                bool letter = c < 128 && (chr_class[c] & (CHR_UPPER | CHR_LOWER));
                if (letter || (c > 32 && c < 128 && ime_roma_char_used(uint32_t(c)))) {
                    int64_t q = p;
                    while (q < limit) {
                        int d = uint8_t(*at(t, q));
                        bool l = d < 128 && (chr_class[d] & (CHR_UPPER | CHR_LOWER));
                        if (!l && !(d > 32 && d < 128 && ime_roma_char_used(uint32_t(d)))) break;
                        q++;
                    }
                    std::string run = bytes(t, p, q);
                    HTEXT half = text_new();
                    const char* rest = ime_romaji_convert(half, run.c_str(), int64_t(run.size()), !(flags & IMECU_FINISH));
                    int64_t used = rest ? rest - run.c_str() : 0;
                    if (half && text_len(half) && used > 0) {
                        HTEXT wide = text_new();
                        ime_widen_kana(wide, text_cstr(half), text_len(half), 2 | (v->imekata ? 1 : 0));
                        std::string k = text_cstr(wide);
                        text_free(wide);
                        text_setcur(t, p);
                        text_delete(t, used);
                        text_insert(t, k.c_str(), 0);
                        int64_t d = int64_t(k.size()) - used;
                        end += d;
                        if (caret >= p + used) caret += d;
                        limit = std::min(caret, end);
                        p += int64_t(k.size());
                    } else {
                        p++;  // this letter starts nothing: the ones after it may still convert
                    }
                    text_free(half);
                    continue;
                }
                int len = chlen(t, p);
                bool fresh = p >= ime_inputstart && !(flags & IMECU_FINISH);
                if (fresh && !(c == ' ' && (v->imespace || GetKeyState(kShift) < 0))) {  // a blank kept half-width stays
                    std::string rep;
                    if (c == '-') {
                        rep = "\x81\x5B";  // ー
                    } else if (!(c >= '0' && c <= '9') && !(c >= 0xA1 && c <= 0xDF)) {
                        HVIEW cv = ime_candidate_view(v);
                        std::string ch = bytes(t, p, p + len);
                        if (HTEXT list = ime_candidates(cv && cv->text ? cv->text : t, ch.c_str(), 0, nullptr)) {
                            text_rewind(list);
                            std::string w = ime_list_word(list);
                            text_free(list);
                            if (!w.empty()) {
                                int wl = std::max(1, text_chrlen(w.c_str()));
                                rep = w.substr(0, size_t(wl));
                            }
                            if (rep == ch) rep.clear();
                        }
                    }
                    if (!rep.empty()) {
                        text_setcur(t, p);
                        text_delete(t, len);
                        text_insert(t, rep.c_str(), 0);
                        int64_t d = int64_t(rep.size()) - len;
                        end += d;
                        if (caret > p) caret += d;
                        limit = std::min(caret, end);
                        len = int(rep.size());
                    }
                }
                p += len;
            }
            text_setcur(t, caret);
            caret_sync(v);
            v->imecomplen = uint16_t(std::clamp<int64_t>(end - s, 0, 0xFFFF));
            block_nest(a, -1);
            ime_reanalyse_caret_para(v);
            ime_redraw_caret_para(v);
        }
    }
    vcmd_send_event(v, VIEWEVENT_SYSIME, 0);
    if (!(flags & IMECU_FINISH)) return 0;
    set_text(ime_lastread, "");
    if (!v->imestate || !v->imecomplen) return 0;
    set_text(ime_lastread, comp_text(v));
    return 1;
}

int ime_back_to_reading(HVIEW v) {
    if (!v || !v->text || !vcmd_can_edit_text(v->text, v)) return 0;
    HTEXT t = v->text;
    LINEREC* r = nullptr;
    int64_t n = text_linenumof(t, v->imestate ? v->imecompstart : caret_pos(v));
    r = n ? text_linerec(t, n, 0) : nullptr;
    LINEANA* a = block(t, r);
    if (v->imestage) {
        int64_t first = -1, last = -1;
        for (int i = 0; a && a->segs && i < a->nsegs; i++) {
            WORDSEG* g = &a->segs[i];
            if (g->kind != WS_COMPOSE) continue;
            ime_segment_to_reading(v, r, g);
            a = block(t, r);
            g = &a->segs[i];
            if (first < 0) first = r->start + g->offset;
            last = r->start + g->offset + g->len;
        }
        if (first >= 0) {
            v->imecompstart = v->imewordstart = first;
            v->imecomplen = uint16_t(last - first);
            text_setcur(t, last);
            caret_sync(v);
        }
        v->imestage = 0;
        v->imeresized = 0;
        ime_redraw_caret_para(v);
        return 1;
    }
    for (int i = 0; a && a->segs && i < a->nsegs; i++) {
        WORDSEG* g = &a->segs[i];
        if (g->kind != WS_COMPOSE) continue;
        ime_seg_replace(t, r, g, nullptr, 0);
        a = block(t, r);
    }
    ime_comp_end(v, COMP_ABANDON);
    return 1;
}

int ime_leave_check(HVIEW v) {
    if (!v || !v->text) return 0;
    if (!v->imestage && !composing(v)) return 0;
    int64_t c = caret_pos(v);
    if (c >= v->imecompstart && c <= v->imecompstart + v->imecomplen) return 0;
    if (ime_composed_at(v->text, c)) return 0;
    ime_goto_composed(v);
    ime_comp_commit(v);
    text_setcur(v->text, c);
    caret_sync(v);
    return 1;
}

int ime_restore_typed(HVIEW v) {
    if (!v || !v->text || !v->imemode || !v->imestate || !v->imecomplen) return 0;
    std::string keys = ime_typed ? text_cstr(ime_typed) : "";
    composing_command(v, IMECMD_ESC);
    ime_comp_end(v, COMP_ABANDON);
    if (!keys.empty()) {
        text_addtext(v->text, keys.c_str());
        caret_sync(v);
    }
    return 1;
}

int ime_reinput(HVIEW v, const char* s, int64_t len) {
    if (!v || !v->text || !s || len <= 0 || v->imestate || !vcmd_can_edit_text(v->text, v)) return 0;
    HTEXT t = v->text;
    if (!t->ltattr) return 0;
    if (!v->imemode) v->imemode = 1;
    ime_rubymode = 0;
    v->imestate = 1;
    ime_undo_hold(v, 1);
    int64_t c = caret_pos(v);
    v->imecompstart = v->imewordstart = c;
    std::string str(s, size_t(len));
    text_setcur(t, c);
    text_insert(t, str.c_str(), 0);
    v->imecomplen = uint16_t(len);
    text_setcur(t, c + len);
    caret_sync(v);
    set_text(ime_lastread, str);
    ime_reanalyse_caret_para(v);
    ime_convert(v, IMECONV_FIRST);
    return 1;
}

int ime_reinput_last(HVIEW v) {
    if (!ime_lastread || !text_len(ime_lastread)) return 0;
    std::string s = text_cstr(ime_lastread);
    return ime_reinput(v, s.data(), int64_t(s.size()));
}

LINEREC* ime_reanalyse_caret_para(HVIEW v) {
    if (!v || !v->text) return nullptr;
    HTEXT t = v->text;
    TextLocked lk(t);
    int64_t n = text_linenumof(t, caret_pos(v));
    LINEREC* r = n ? text_linerec(t, n, 1) : nullptr;
    if (LINEANA* a = block(t, r)) {
        text_linerec_freeattr(a);
        a->state = uint8_t(a->state & ~LINEANA_STATE);
    }
    return n ? ime_para_analysis(t, n) : nullptr;
}

void ime_unmark_clean(HVIEW v) {
    if (!v || !v->text || !v->imeundoheld || v->imeundowas) return;
    HTEXT t = v->text;
    t->modified = 0;
    int64_t n = text_linenumof(t, caret_pos(v));
    if (LINEREC* r = n ? text_linerec(t, n, 0) : nullptr) r->lenmark &= ~LINEREC_MARK;
    vcmd_send_event(v, kEventTitle, 0);
}

int ime_segment_to_reading(HVIEW v, LINEREC* rec, WORDSEG* seg) {
    HTEXT t = v ? v->text : nullptr;
    LINEANA* a = block(t, rec);
    if (!a || !seg || !seg->reading || !a->pool) return 0;
    HTEXT out = text_new();
    if (!out) return 0;
    ime_reading_text(out, a, seg, IMECMD_HIRA);
    std::string s = text_cstr(out);
    text_free(out);
    ime_seg_replace(t, rec, seg, s.data(), int64_t(s.size()));
    return 1;
}

int ime_choose_visible(HVIEW cand, int n) {
    if (!cand || !cand->text || n <= 0) return 0;
    int64_t line = (cand->toprow > 0 ? cand->toprow : 1) + n - 1;
    if (!view_list_set_row(cand, line) && cand->caretdisp != line) return 0;
    caret_sync(cand);
    if (cand->hwnd) SendMessage(cand->hwnd, WM_VIEWOP, 32161660, 0);
    menu_end(-1);
    return 1;
}

void ime_note_choice(HVIEW v, const WORDSEG* seg, const char* line) {
    if (!v || !v->text || !v->imesaved || !seg || !line) return;
    HTEXT t = v->text;
    int64_t n = text_linenumof(t, text_getcur(t));
    LINEANA* a = block(t, n ? text_linerec(t, n, 0) : nullptr);
    if (!a || !a->segs || seg < a->segs || seg >= a->segs + a->nsegs) return;
    int i = int(seg - a->segs);
    if (i >= v->imensaved) return;
    WORDSEG& c = v->imesaved[i];
    const DICENTRY* e = named_entry(t, line);
    c.wordlen = e ? e->wordlen : 0;
    c.attr = e ? e->packed : 0;
    c.lattice = uint8_t(tag(line, "o:").size());
    c.flags = tag(line, "a:").empty() ? 0 : 2;
    c.firstchar = 0;
    if (e && tag(line, "ok:") == "1" && e->readlen > 0) {
        // The kana after the stem: one byte, or two with a voiced mark.
        const char* r = e->reading;
        int k = e->readlen;
        int m = (k >= 2 && (uint8_t(r[k - 1]) == 0xDE || uint8_t(r[k - 1]) == 0xDF)) ? 2 : 1;
        c.firstchar = uint16_t(m == 2 ? (uint8_t(r[k - 2]) << 8 | uint8_t(r[k - 1])) : uint8_t(r[k - 1]) << 8);
        c.kind = WS_COPY;
    }
}

int ime_common_prefix(const char* a, const char* b) {
    if (!a || !b) return 0;
    int n = 0;
    while (a[n] && a[n] == b[n] && a[n] != '\t' && a[n] != '\r' && a[n] != '\n') n++;
    return n;
}

char* ime_strip_ruby(char* s) {
    if (!s) return s;
    char* o = strstr(s, "\x1FRT\x1E");
    if (!o) return s;
    char* c = strstr(o, "\x1F/RT\x1E");
    if (!c) return s;
    c += 5;
    memmove(o, c, strlen(c) + 1);
    return s;
}

int ime_resize_segment(HVIEW v, uint32_t cmd) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    int64_t n = text_linenumof(t, caret_pos(v));
    LINEREC* r = n ? text_linerec(t, n, 0) : nullptr;
    if (!r) return 0;
    LINEREC* r2 = nullptr;
    WORDSEG* g = seg_at_caret(v, &r2);
    view_keep_line(v, 1);
    LINEANA* a = block(t, r);
    block_nest(a, 1);
    if (g && r2 == r && ime_segment_to_reading(v, r, g)) {
        a = block(t, r);
        int gi = int(g - a->segs);
        g = &a->segs[gi];
        int64_t start = r->start + g->offset;
        g->attr = 0;
        if (cmd == IMECMD_LEFTS || cmd == IMECMD_RIGHTS) {
            WORDSEG* nx = seg_starting(a, r, start + g->len);
            if (nx) {
                int ni = int(nx - a->segs);
                ime_segment_to_reading(v, r, nx);
                a = block(t, r);
                g = &a->segs[gi];
                nx = &a->segs[ni];
                nx->attr = 0;
                if (cmd == IMECMD_LEFTS) {
                    int64_t last = char_before(t, start, start + g->len);
                    int k = int(start + g->len - last);
                    g->len = uint8_t(g->len - k);
                    nx->offset = uint16_t(nx->offset - k);
                    nx->len = uint8_t(nx->len + k);
                    ime_seg_restore(t, r, nx);
                    a = block(t, r);
                    ime_seg_restore(t, r, &a->segs[gi]);
                } else if (nx->len && g->len + chlen(t, r->start + nx->offset) <= 255) {
                    int k = chlen(t, r->start + nx->offset);
                    g->len = uint8_t(g->len + k);
                    nx->offset = uint16_t(nx->offset + k);
                    nx->len = uint8_t(nx->len - k);
                    ime_seg_restore(t, r, g);
                    a = block(t, r);
                    ime_seg_restore(t, r, &a->segs[ni]);
                }
            } else if (cmd == IMECMD_LEFTS) {
                int64_t last = char_before(t, start, start + g->len);
                int k = int(start + g->len - last);
                if (k < g->len) {
                    WORDSEG add = *g;
                    add.len = uint8_t(g->len - k);
                    add.reading = 0;
                    g->offset = uint16_t(g->offset + add.len);
                    g->len = uint8_t(k);
                    WORDSEG* ins = ime_seg_insert(t, r, g, &add);
                    a = block(t, r);
                    if (ins) {
                        ime_seg_restore(t, r, &a->segs[gi + 1]);
                        ime_seg_restore(t, r, &a->segs[gi]);
                    }
                }
            }
        }
        text_setcur(t, start);
    }
    caret_sync(v);
    ime_redraw_caret_para(v);
    block_nest(block(t, r), -1);
    release_line(v);
    return 1;
}

int64_t ime_reading_tohalf(HTEXT out, const char* s, int64_t len) {
    if (!out || !s) return 0;
    const char* end = len > 0 ? s + len : s + strlen(s);
    if (len == 0)
        for (const char* p = s; p < end; p++)
            if (*p == '\r' || *p == '\n') {
                end = p;
                break;
            }
    std::string h;
    for (const char* p = s; p < end;) {
        int n = text_chrlen(p);
        if (n != 2 || p + 2 > end) break;
        uint16_t code = uint16_t(uint8_t(p[0]) << 8 | uint8_t(p[1]));
        if (code != 0x815B && text_chrclass(p) != CK_HIRA) break;
        uint16_t hw = chr_tohalfwidth(p);
        if (!(hw & 0xFF)) break;
        h += char(hw & 0xFF);
        if (hw >> 8) h += char(hw >> 8);  // the voiced mark
        p += 2;
    }
    text_gotoend(out);
    if (!h.empty()) text_insert(out, h.c_str(), 0);
    return int64_t(h.size());
}

int64_t ime_reading_text(HTEXT out, LINEANA* a, const WORDSEG* seg, uint32_t mode) {
    if (!out || !a || !seg || !seg->reading || !a->pool) return 0;
    const char* r = a->pool + seg->reading;
    int64_t len = int64_t(strlen(r));
    if (!len) return 0;
    uint8_t b = uint8_t(*r);
    if (b >= 0xA1 && b <= 0xDF) return ime_widen_kana(out, r, len, (mode == IMECMD_KATA ? 1 : 0) | 2);
    text_gotoend(out);
    text_insert(out, r, 0);
    return len;
}
