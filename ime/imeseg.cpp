#include "ime/imeseg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "edit/caret.h"
#include "frame/editframe.h"
#include "edit/viewinfo.h"
#include "edit/caretrect.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "ime/candwin.h"
#include "ime/comp.h"
#include "ime/ime.h"
#include "ime/imecand.h"
#include "ime/imecmd.h"
#include "ime/imekeys.h"
#include "ime/imepool.h"
#include "ime/imeruby.h"
#include "ime/roma.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/format.h"
#include "settings/prefs.h"
#include "ui/hooks.h"
#include "ui/framecmd.h"
#include "ui/menu.h"
#include "view/dizaro.h"
#include "view/viewlist.h"
#include "view/viewnotify.h"

int ime_candwin_open = 0;
HVIEW ime_candwin_view = nullptr;

namespace {

constexpr uint32_t kListMarked = 810558014;
constexpr uint32_t kOpCaretPlaced = 32161660;
constexpr uint32_t kCmdCentre = 190475910;

HWND g_list = nullptr;  // the candidate window's list view while its loop runs

LINEANA* block(HTEXT t, LINEREC* r) { return t && r ? text_linerec_attr(t, r) : nullptr; }

int index_of(LINEANA* a, const WORDSEG* g) {
    if (!a || !a->segs || !g || g < a->segs || g >= a->segs + a->nsegs) return -1;
    return int(g - a->segs);
}


}  // namespace

std::string ime_list_word(HTEXT list) {
    text_cstr(list);  // the gap out of the line
    int64_t len = 0;
    const char* s = text_line(list, &len);
    if (!s) return {};
    const char* e = s + len;
    const char* tab = static_cast<const char*>(memchr(s, '\t', size_t(len)));
    if (!tab) return {};
    const char* p = tab + 1;
    const char* q = p;
    while (q < e && *q != '\t' && *q != '\r' && *q != '\n') q++;
    return std::string(p, size_t(q - p));
}

int ime_convert_segments(HVIEW v, LINEREC* rec, uint32_t mode, HTEXT t) {
    LINEANA* a = block(t, rec);
    if (!v || !a) return 0;
    free(v->imesaved);
    v->imesaved = nullptr;
    v->imensaved = 0;
    if ((cfg_prefs.imef & IMEF_HISTORY) && a->nsegs) {
        v->imesaved = static_cast<WORDSEG*>(calloc(size_t(a->nsegs) + 100, sizeof(WORDSEG)));
        if (v->imesaved) v->imensaved = a->nsegs + 100;
    }
    int64_t first = -1;
    bool typed_done = false;
    for (int i = 0; a->segs && i < a->nsegs; i++) {
        WORDSEG* g = &a->segs[i];
        if (g->kind != WS_COMPOSE) continue;
        if (first < 0) first = rec->start + g->offset;
        if (!g->reading || !a->pool) continue;
        HTEXT cand = nullptr;
        switch (mode) {
        case IMECONV_HIRA:
        case IMECONV_KANA:
        case IMECONV_KATA:
            if ((cand = text_new())) {
                text_addtext(cand, "\t");
                // The reading is half-width katakana already.
                if (mode == IMECONV_KANA)
                    text_addtext(cand, a->pool + g->reading);
                else
                    ime_reading_text(cand, a, g, mode);
                text_rewind(cand);
            }
            break;
        case IMECONV_TYPED:
            if (typed_done) {
                // The rest of the composition goes: its keys are in the first segment.
                ime_seg_replace(t, rec, g, nullptr, 0);
                ime_seg_remove(t, rec, g);
                a = block(t, rec);
                i--;
                continue;
            }
            typed_done = true;
            ime_pool_remove(t, rec, g);
            if (ime_lastread && text_len(ime_lastread))
                ime_pool_store(a, g, text_cstr(ime_lastread), int(text_len(ime_lastread)));
            if ((cand = text_new())) {
                text_addtext(cand, "\t");
                HTEXT keys = ime_kanakeys && text_len(ime_kanakeys) ? ime_kanakeys : ime_typed;
                if (keys) text_addtext(cand, text_cstr(keys));
                text_rewind(cand);
            }
            break;
        default: cand = ime_candidates(t, a->pool + g->reading, 1, g); break;
        }
        if (!cand) continue;
        text_rewind(cand);
        std::string w = ime_list_word(cand);
        int64_t len = 0;
        const char* line = text_line(cand, &len);
        std::string l = line ? std::string(line, size_t(len)) : std::string();
        if (!w.empty()) {
            ime_seg_replace(t, rec, g, w.data(), int64_t(w.size()));
            ime_note_choice(v, g, l.c_str());
        }
        text_free(cand);
        a = block(t, rec);
    }
    if (first < 0) return 0;
    text_setcur(t, first);
    return 1;
}

int64_t ime_open_candwin(HTEXT list, HVIEW v) {
    if (!list || !v || !v->hwnd) return 0;
    HWND w = reinterpret_cast<HWND>(menu_popup(list, v->hwnd, MENU_IMEFONT | MENU_CANDIDATE | MENU_LIST));
    HWND lw = w ? GetDlgItem(w, MENU_LIST_ID) : nullptr;
    HVIEW lv = lw ? lw->view : nullptr;
    if (!lv) return 0;
    // The menu layer has placed it beside the word segment, as the completion popup stands.
    const int64_t at = text_getcur(v->text);
    // The list opens on its first candidate, so that Down shows the second; a list with a heading
    // line has its first candidate further down.
    view_list_set_row(lv, 0);
    view_list_step(lv, 1);
    ime_load_keys();
    SendMessage(lw, WM_HOOKPREPEND, reinterpret_cast<uint64_t>(v), reinterpret_cast<int64_t>(&ime_cand_hook));
    view_set_info(lv, kListMarked, 1);
    if (!(lv->imemode & 0x8)) SendMessage(lw, WM_VIEWOP, kOpCaretPlaced, 0);
    PostMessage(lw, WM_DOCOMMAND, kCmdCentre, 0);
    // The kept line comes back with the caret on the segment: a preview inserts at its start,
    // which would carry a kept offset past it.
    view_keep_line(v, 0);
    text_setcur(v->text, at);
    caret_sync(v);
    ime_candwin_open = 1;
    ime_candwin_view = v;
    qin_popup_close(1);
    // The list takes the keys that reach its window; those that reach the document go on to it.
    g_list = lw;
    SetFocus(lw);
    int64_t r = menu_loop();
    g_list = nullptr;
    ime_candwin_open = 0;
    ime_candwin_view = nullptr;
    if (IsWindow(v->hwnd)) SetFocus(v->hwnd);
    return r;
}

int ime_candwin_key(HVIEW v, uint32_t msg, uint64_t key) {
    if (!v || !ime_candwin_open || v != ime_candwin_view || !g_list || !IsWindow(g_list)) return 0;
    if (msg != WM_KEYDOWN && msg != WM_CHAR && msg != WM_SYSKEYDOWN) return 0;
    SendMessage(g_list, msg, key, 0);
    return 1;
}

int ime_seg_remove(HTEXT t, LINEREC* rec, WORDSEG* seg) {
    LINEANA* a = block(t, rec);
    int i = index_of(a, seg);
    if (i < 0) return 0;
    if (!ime_pool_remove(t, rec, seg)) return 0;
    memmove(&a->segs[i], &a->segs[i + 1], sizeof(WORDSEG) * size_t(a->nsegs - i - 1));
    a->nsegs--;
    return 1;
}

int ime_seg_restore(HTEXT t, LINEREC* rec, WORDSEG* seg) {
    LINEANA* a = block(t, rec);
    if (index_of(a, seg) < 0) return 0;
    if (!seg->len) return ime_seg_remove(t, rec, seg);
    ime_pool_remove(t, rec, seg);
    std::string s(text_physptr(t, text_physpos(t, rec->start + seg->offset)), seg->len);
    return ime_pool_store(a, seg, s.data(), int(s.size()));
}

WORDSEG* ime_seg_insert(HTEXT t, LINEREC* rec, WORDSEG* seg, const WORDSEG* add) {
    LINEANA* a = block(t, rec);
    int i = index_of(a, seg);
    if (i < 0 || !add) return nullptr;
    WORDSEG copy = *add;
    auto* n = static_cast<WORDSEG*>(malloc(sizeof(WORDSEG) * (size_t(a->nsegs) + 1)));
    if (!n) return nullptr;
    memcpy(n, a->segs, sizeof(WORDSEG) * size_t(i));
    n[i] = copy;
    memcpy(n + i + 1, a->segs + i, sizeof(WORDSEG) * size_t(a->nsegs - i));
    free(a->segs);
    a->segs = n;
    a->nsegs++;
    return &n[i];
}

int ime_tab_indent(HTEXT t) {
    if (!t) return 0;
    int64_t len = 0;
    const char* s = text_line(t, &len);
    int n = 0;
    while (s && n < len && s[n] == '\t') n++;
    return n;
}

std::string ime_dic_ending(uint32_t cls, uint32_t row, int onekana) {
    static const char* const kRows[3][13] = {
        {"\xB3", "\xB8", "\xB8\xDE", "\xBD", "\xBD\xDE", "\xC2", "\xC2\xDE", "\xC7", "\xCC", "\xCC\xDE", "\xD1",
         "\xD9", "\xB3"},
        {"\xB2", "\xB7", "\xB7\xDE", "\xBC", "\xBC\xDE", "\xC1", "\xC1\xDE", "\xC6", "\xCB", "\xCB\xDE", "\xD0",
         "\xD8", "\xB2"},
        {"\xB4", "\xB9", "\xB9\xDE", "\xBE", "\xBE\xDE", "\xC3", "\xC3\xDE", "\xC8", "\xCD", "\xCD\xDE", "\xD2",
         "\xDA", "\xB4"},
    };
    if ((cls == 6 || cls == 7) && onekana) return "\xD9";  // ﾙ alone
    // An adjective's ending is cut whatever its row, so it comes back whatever its row.
    if (cls == 2) return "\xB2";
    if (row < 1 || row > 13) return {};
    if (cls == 5) return kRows[0][row - 1];
    if (cls == 6 || cls == 7) return std::string(kRows[cls - 5][row - 1]) + "\xD9";
    return {};
}

namespace {

// The verbose form's words for the segment's flags and kind.
constexpr const char kPrefixWord[] = "\x90\xDA\x93\xAA ";              // 接頭
constexpr const char kNounWord[] = "\x96\xBC\x8E\x8C ";                // 名詞
constexpr const char kOkuriWord[] = "\x91\x97\x82\xE8 ";               // 送り
constexpr const char kParticleWord[] = "\x8A\x69\x8F\x95\x8E\x8C ";    // 格助詞
constexpr const char kKanjiWord[] = "\x82\xA9\x82\xC8\x8A\xBF\x8E\x9A ";  // かな漢字

// Class (the low nibble minus 1) and row (the high nibble) of a packed attribute.
uint32_t packed_class(uint8_t attr) { return attr ? uint32_t((attr & 0xF) - 1) & 0xF : 0; }
uint32_t packed_row(uint8_t attr) { return attr ? uint32_t(attr >> 4) : 0; }

}  // namespace

void ime_segment_line(HTEXT out, HTEXT t, LINEREC* rec, const WORDSEG* seg, int mode) {
    LINEANA* a = block(t, rec);
    if (!out || !a || !seg) return;
    const char* para = text_physptr(t, text_physpos(t, rec->start));
    if (!para) return;
    const bool verbose = mode & 1;
    int prefix = seg->flags & WSF_PREFIX;
    bool copy = seg->kind == WS_COPY;
    const uint32_t cls = packed_class(seg->attr), row = packed_row(seg->attr);
    const bool onekana = (cls == 6 || cls == 7) && (seg->dicflags & 2);
    // A word length of 0 (no dictionary entry chosen) is the whole segment.
    int wl = seg->wordlen ? seg->wordlen + (copy ? 0 : prefix) : seg->len;
    if (wl > seg->len) wl = seg->len;
    std::string line(para + seg->offset, size_t(wl));
    const std::string ending = (mode & 2) && seg->attr ? ime_dic_ending(cls, row, onekana) : std::string();
    auto put_ending = [&](const std::string& e) {
        if (e.empty()) return;
        if (verbose) line += '[';
        line += e;
        if (verbose) line += ']';
    };
    put_ending(ime_widened(ending.data(), int64_t(ending.size()), 0));
    if (verbose) {
        if (seg->len > wl) line += ':' + std::string(para + seg->offset + wl, size_t(seg->len - wl));
        line += '\r';
    }
    line += '\t';
    if (seg->reading && a->pool) {
        std::string r = a->pool + seg->reading;
        if (copy) {
            if (prefix && !r.empty()) {
                size_t k = 1;
                if (r.size() > 1 && (uint8_t(r[1]) == 0xDE || uint8_t(r[1]) == 0xDF)) k = 2;
                r.erase(0, k);
            }
            if (seg->lattice && seg->lattice <= r.size()) r.resize(r.size() - seg->lattice);
        } else if (prefix && (memcmp(para + seg->offset, "\x82\xA8", 2) == 0 ||
                              memcmp(para + seg->offset, "\x82\xB2", 2) == 0)) {
            HTEXT h = text_new();
            if (h) {
                ime_reading_tohalf(h, para + seg->offset, prefix);
                r = std::string(text_cstr(h)) + r;
                text_free(h);
            }
        }
        line += r;
    }
    put_ending(ending);
    char b[32];
    if (verbose) {
        snprintf(b, sizeof b, "\t(%X)(%d) ", unsigned(seg->flags), int(seg->kind));
        line += b;
        if (prefix) line += kPrefixWord;
        if (seg->flags & WSF_NOUN) line += kNounWord;
        if (seg->flags & WSF_OKURI) line += kOkuriWord;
        if (seg->flags & WSF_PARTICLE) line += kParticleWord;
        if (seg->flags & WSF_ADDED) line += "W_ADD ";
        if (seg->kind == WS_KANJI) line += kKanjiWord;
    }
    if (seg->attr) {
        uint32_t n = (uint32_t((seg->attr & 0xF) - 1) & 0xFF) | row << 8 | ((seg->dicflags & 1) ? 0x4000u : 0u);
        if (onekana) n |= 0x80000000u;
        if (verbose)
            snprintf(b, sizeof b, "0x%X ", n);
        else
            snprintf(b, sizeof b, "\t%d", int32_t(n));
        line += b;
    }
    text_addtext(out, line.c_str());
}

HTEXT ime_dump_text(HTEXT t, LINEREC* rec) {
    LINEANA* a = block(t, rec);
    if (!a) return nullptr;
    HTEXT out = text_newdoc();
    if (!out) return nullptr;
    {
        TextLocked lk(t);
        text_cstr(t);  // the gap out of the paragraph
        const char* para = text_physptr(t, text_physpos(t, rec->start));
        const int64_t len = std::min<int64_t>(rec->lenmark & LINEREC_LENMASK, text_len(t) - rec->start);
        int64_t body = len;
        while (body > 0 && (para[body - 1] == '\n' || para[body - 1] == '\r')) body--;
        text_addbytes(out, para, len);
        if (body == len) text_printf(out, "\n");
        int64_t at = 0;
        for (int i = 0; a->segs && i < a->nsegs; i++) {
            const WORDSEG& g = a->segs[i];
            if (g.offset > at && g.offset <= body) text_printf(out, "%ns\n", para + at, int(g.offset - at));
            ime_segment_line(out, t, rec, &g, 3);
            text_printf(out, "\n");
            at = std::max<int64_t>(at, int64_t(g.offset) + g.len);
        }
        if (at < body) text_printf(out, "%ns\n", para + at, int(body - at));
    }
    text_rewind(out);
    out->modified = 0;
    return out;
}

void ime_dump_para(HVIEW v) {
    if (!v || !v->text || !ime_caret_para(v)) return;
    HTEXT out = ime_dump_text(v->text, ime_reanalyse_caret_para(v));
    if (!out) return;
    frame_show_modal(out);
    text_free(out);
}
