#include "ime/candwin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "text/strfield.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "frame/keytab.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "ime/comp.h"
#include "ime/dic.h"
#include "ime/ime.h"
#include "ime/imecand.h"
#include "ime/imecmd.h"
#include "ime/imekeys.h"
#include "ime/imeruby.h"
#include "ime/imeseg.h"
#include "ime/roma.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/menu.h"
#include "ui/menudef.h"
#include "ime/qinroads.h"
#include "ui/tagjump.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewlist.h"
#include "view/viewnotify.h"

namespace {

constexpr int kRepostMs = 20;
constexpr uint32_t kLineChanged = 32161660;  // the list's current line changed
constexpr uint32_t kContextMenu = 801833342; // the list asks for its context menu
constexpr uint32_t kMenuCommand = 1225197376;
constexpr uint32_t kCmdCfgIme = 191814953;   // goes to the document view
constexpr uint32_t kGroupByLength = 11;      // a group key whose lines also keep one length
constexpr int kVkF10 = VK_F1 + 9;

bool held(int vk) { return GetKeyState(vk) < 0; }

// The line of the text at the logical position, without its break.
std::string line_at(HTEXT t, int64_t bol) {
    int64_t eol = text_eolpos(t, bol);
    return eol >= bol ? text_range_string(t, bol, eol) : std::string();
}

// The value of a tagged word of the line up to the next blank, empty when absent.
std::string tag_word(const std::string& line, const char* name) {
    const char* v = str_tagfield(line.c_str(), id_pack(name), STRF_WORDS);
    if (!v) return {};
    size_t n = strcspn(v, " \t\r\n");
    return std::string(v, n);
}

// The dictionary entry a line names ("k:", written by "%p": decimal), or null.
const DICENTRY* entry_of(const std::string& line) {
    std::string k = tag_word(line, "k");
    if (k.empty()) return nullptr;
    return reinterpret_cast<const DICENTRY*>(uintptr_t(std::strtoull(k.c_str(), nullptr, 10)));
}

// The list view's text lines from the start, without breaks.
std::vector<std::string> list_lines(HTEXT t) {
    std::vector<std::string> v;
    std::string s = text_string(t);
    for (size_t at = 0; at < s.size();) {
        size_t nl = s.find('\n', at);
        size_t end = nl == std::string::npos ? s.size() : nl;
        std::string l = s.substr(at, end - at);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        v.push_back(l);
        at = end + 1;
    }
    return v;
}

// The list view's current text line (from 0), -1 for none.
int64_t current_index(HVIEW lv) {
    int64_t log = view_list_current(lv);
    return log < 0 ? -1 : text_linenum(lv->text, log) - 1;
}

void set_current_index(HVIEW lv, int64_t i) {
    int64_t log = text_lineoffset(lv->text, i + 1);
    if (log < 0) return;
    int64_t row = menu_row_of_line(lv, log);
    if (row > 0) view_list_set_row(lv, row);
}

// Lines of one dictionary entry form a group. The entry is named by its address in decimal,
// which packs to no identifier: the value itself is the key.
bool same_group(const std::string& a, const std::string& b) {
    std::string ka = tag_word(a, "k");
    if (ka != tag_word(b, "k")) return false;
    return id_oftext(ka.c_str()) != kGroupByLength || ime_qin_candidate(a).size() == ime_qin_candidate(b).size();
}

// Control+Space: to the first line of the next group, or with Shift of the group above.
void jump_group(HVIEW lv, bool back) {
    std::vector<std::string> lines = list_lines(lv->text);
    int64_t n = int64_t(lines.size()), i = current_index(lv);
    if (i < 0 || i >= n) return;
    int64_t j;
    if (!back) {
        j = i + 1;
        while (j < n && same_group(lines[size_t(j)], lines[size_t(i)])) j++;
        if (j >= n) j = n - 1;
    } else {
        if (i == 0) return;
        int64_t g = i - 1;
        j = g;
        while (j >= 0 && same_group(lines[size_t(j)], lines[size_t(g)])) j--;
        j++;
    }
    set_current_index(lv, j);
}

// The caret of the document view, or its text cursor when the caret is not laid out.
int64_t doc_caret(HVIEW v) {
    int64_t c = caret_offset(v);
    return c >= 0 ? c : text_getcur(v->text);
}

// Shows the highlighted candidate in the document in place of the caret's segment.
void preview(HVIEW lv, HVIEW doc) {
    if (!lv || !lv->text || !doc || !doc->text) return;
    HTEXT t = doc->text;
    LINEREC* rec = nullptr;
    WORDSEG* seg = ime_segment_at(t, doc_caret(doc), &rec);
    if (!seg || !rec || seg->kind != WS_COMPOSE) return;
    int64_t log = view_list_current(lv);
    if (log < 0) return;
    std::string line = line_at(lv->text, log);
    std::string cand = ime_qin_candidate(line);
    if (line.find('\t') == std::string::npos) return;
    view_keep_line(doc, 1);
    ime_seg_replace(t, rec, seg, cand.data(), int64_t(cand.size()));
    ime_note_choice(doc, seg, line.c_str());
    ime_redraw_caret_para(doc);
}

// The n-th line shown from the list's top row (a list line has hidden rows around its caption)
// becomes the highlighted one and ends the loop as chosen (-1, as the conversion reads it).
int pick_visible(HVIEW lv, HVIEW doc, int n) {
    if (!lv || n < 1) return 1;
    for (int64_t row = lv->toprow > 0 ? lv->toprow : 1; DISPLINE* r = view_line(lv, row, 1); row++) {
        if ((r->flags & DLF_HIDDEN) || r->height <= 0 || --n > 0) continue;
        view_list_set_row(lv, row);
        preview(lv, doc);
        menu_end(-1);
        break;
    }
    return 1;
}

// The caret segment's reading, empty without one.
std::string caret_reading(HVIEW doc, WORDSEG** segout) {
    LINEREC* rec = nullptr;
    WORDSEG* seg = doc && doc->text ? ime_segment_at(doc->text, doc_caret(doc), &rec) : nullptr;
    LINEANA* a = seg && rec ? text_linerec_attr(doc->text, rec) : nullptr;
    if (!a || !a->pool || !seg->reading || seg->reading >= a->poolused) return {};
    *segout = seg;
    return std::string(a->pool + seg->reading, strnlen(a->pool + seg->reading, size_t(a->poolused - seg->reading)));
}

// "RUBY": the mode turns and the list is made again for the caret segment's reading, its
// current line and its place on screen kept.
void toggle_ruby(HVIEW lv, HVIEW doc) {
    ime_rubymode = !ime_rubymode;
    WORDSEG* seg = nullptr;
    std::string reading = caret_reading(doc, &seg);
    if (reading.empty() || !lv || !lv->text) return;
    HTEXT fresh = ime_candidates(doc->text, reading.c_str(), 1, seg);
    if (!fresh) return;
    int64_t i = current_index(lv);
    int32_t top = lv->toprow;
    std::string s = text_string(fresh);
    text_free(fresh);
    text_rewind(lv->text);
    text_delete(lv->text, text_len(lv->text));
    text_insert(lv->text, s.data(), TI_BYTES | uint32_t(s.size()));
    view_list_command(lv, LIST_CMD_REFRESH);
    lv->toprow = top;
    if (i >= 0) set_current_index(lv, i);
    preview(lv, doc);
}

// The input method's own context menu over the list; its choice goes back to the list window.
void context_menu(HWND list, HVIEW doc) {
    HTEXT m = menu_get_def(int(MENUSET_IME), id_pack("MENU"));
    if (!m) return;
    ime_load_keys();
    if (ime_keys && ime_keys->table) id_keylist_annotate(m, ime_keys->table, 0);
    int open = ime_candwin_open;
    ime_candwin_open = 0;
    int64_t r = menu_popup(m, list, 0);
    ime_candwin_open = open;
    text_free(m);
    if (r == int64_t(kCmdCfgIme) && doc && doc->hwnd)
        PostMessage(doc->hwnd, WM_DOCOMMAND, uint64_t(r), 0);
    else if (r > 0)
        PostMessage(list, WM_DOCOMMAND, uint64_t(r), 0);
}


bool has_filter(HVIEW lv) { return lv && (lv->filterpat || (lv->narrowstr && *lv->narrowstr)); }

// A character that fixes the candidate and goes on into the document.
bool typed_char(uint64_t ch) { return (ch > 32 && ch < 127) || (ch >= 0xA1 && ch <= 0xDF); }

int64_t key_down(HWND list, HVIEW lv, HVIEW doc, int vk) {
    const bool shift = held(16), ctrl = held(17);
    if ((lv && lv->vertical) || mac_get_window_option(list, id_pack("VERT"))) vk = int(ime_turn_key(uint64_t(vk)));
    if (vk >= '0' && vk <= '9') {
        id_keyswallow(list);
        return pick_visible(lv, doc, vk == '0' ? 10 : vk - '0');
    }
    if (vk >= VK_F1 && vk < VK_F1 + 12) return pick_visible(lv, doc, vk - VK_F1 + 1);
    switch (vk) {
    case VK_BACK:
        if (has_filter(lv)) return 0;
        menu_end(0);
        return 1;
    case VK_RETURN:
        if (!shift) return 0;
        id_keyswallow(list);
        menu_end(IMEK_SHIFTENTER);
        return 1;
    case VK_SPACE:
        id_keyswallow(list);
        if (ctrl)
            jump_group(lv, shift);
        else
            view_list_step(lv, shift ? -1 : 1);  // round the ends
        preview(lv, doc);
        return 1;
    case VK_LEFT:
        menu_end(shift ? IMEK_SHRINK : ctrl ? IMEK_LEFTC : IMEK_LEFT);
        return 1;
    case VK_RIGHT:
        menu_end(shift ? IMEK_GROW : ctrl ? IMEK_RIGHTC : IMEK_RIGHT);
        return 1;
    case VK_UP:
    case VK_DOWN:
        view_list_step(lv, vk == VK_UP ? -1 : 1);
        preview(lv, doc);
        return 1;
    default:
        return 0;
    }
}

// Fixes the highlighted candidate; the character reaches the document once, by timer 128.
int64_t fix_and_pass(HWND list, HVIEW doc, uint64_t ch, int64_t value) {
    if (doc && doc->hwnd) SetTimer(doc->hwnd, int32_t(IME_REPOST_TIMER), kRepostMs);
    ime_held_key = IMEHELDKEY{WM_CHAR, ch, value};
    id_keyswallow(list);
    menu_end(1);
    return 1;
}

int64_t do_command(HWND list, HVIEW lv, HVIEW doc, uint32_t cmd) {
    if (cmd == id_pack("HIRA") || cmd == id_pack("KATA") || cmd == id_pack("ALPHA") || cmd == IMECMD_KANA ||
        cmd == IMECMD_INRUBY) {
        menu_end(-int64_t(cmd));
        return 1;
    }
    if (cmd == id_pack("MENU") || cmd == id_pack("CMENU") || cmd == kMenuCommand) {
        context_menu(list, doc);
        return 1;
    }
    if (cmd == id_pack("RUBY")) {
        toggle_ruby(lv, doc);
        return 1;
    }
    if (cmd == IMECMD_OKURI && lv && lv->text) {
        int64_t log = view_list_current(lv);
        if (log >= 0) text_setcur(lv->text, log);
        if (ime_cand_okuri(lv->text)) preview(lv, doc);
        return 1;
    }
    return 0;
}

}  // namespace

int64_t ime_cand_hook(HWND list, uint32_t msg, uint64_t key, int64_t value, void* data) {
    HVIEW doc = static_cast<HVIEW>(data);
    HVIEW lv = list ? list->view : nullptr;
    switch (msg) {
    case WM_KEYDOWN:
        if (key >= 'A' && key <= 'Z' && !held(17)) return fix_and_pass(list, doc, held(16) ? key : key + 32, value);
        return key_down(list, lv, doc, int(key));
    case WM_CHAR:
        if (!held(17) && typed_char(key)) return fix_and_pass(list, doc, key, value);
        return 0;
    case WM_DESTROY:
        ime_candwin_open = 0;
        ime_candwin_view = nullptr;
        return 0;
    case WM_SYSKEYDOWN:
        if (int(key) == kVkF10 && !held(17)) return pick_visible(lv, doc, 10);
        return 0;
    case WM_VIEWOP:
        if (uint32_t(key) == kLineChanged) {
            preview(lv, doc);
            return 0;
        }
        if (uint32_t(key) == kContextMenu) {
            PostMessage(list, WM_DOCOMMAND, id_pack("MENU"), 0);
            return 1;
        }
        return 0;
    case WM_DOCOMMAND:
        return do_command(list, lv, doc, uint32_t(key));
    default:
        return 0;
    }
}

int ime_cand_okuri(HTEXT list) {
    if (!list) return 0;
    int64_t bol = text_bol(list, text_getcur(list));
    if (bol < 0) return 0;
    std::string line = line_at(list, bol);
    const DICENTRY* e = entry_of(line);
    if (!e || !(e->eflags & DE_OKURI) || !e->word) return 0;
    std::string pre = tag_word(line, "a");
    std::string word(e->word, e->wordlen);
    const char* k = dic_last_kana(e);
    std::string kana = k ? ime_widened(k, e->reading + e->readlen - k, 0) : std::string();
    std::string rest = tag_word(line, "o");
    std::string after = ime_widened(rest.data(), int64_t(rest.size()), 2);
    std::string now = ime_qin_candidate(line);
    std::vector<char> plain(now.begin(), now.end());
    plain.push_back(0);
    ime_strip_ruby(plain.data());
    bool add = !kana.empty() && pre + word + kana + after != std::string(plain.data());
    HTEXT c = text_new();
    if (!c) return 0;
    std::string head = pre + word;
    text_addbytes(c, head.data(), int64_t(head.size()));
    text_gotoend(c);
    ime_cand_ruby(c, e, add ? 1 : 0);
    std::string tail = (add ? kana : std::string()) + after;
    text_gotoend(c);
    text_addbytes(c, tail.data(), int64_t(tail.size()));
    std::string cand = text_string(c);
    text_free(c);
    text_setcur(list, bol);
    int ok = str_setfield(list, 2, cand.c_str());
    text_setcur(list, bol);
    return ok;
}

namespace {
int leading_tabs(const std::string& s) {
    int n = 0;
    while (n < int(s.size()) && s[size_t(n)] == '\t') n++;
    return n;
}
}  // namespace

HTEXT ime_cand_block(const char* line) {
    if (!line) return nullptr;
    std::string l(line, strcspn(line, "\r\n"));
    HTEXT s = reinterpret_cast<HTEXT>(uintptr_t(std::strtoull(tag_word(l, "SRC").c_str(), nullptr, 10)));
    if (!s || !text_islive(s)) return nullptr;
    const int64_t keep = text_getcur(s), len = text_len(s);
    const int64_t para = std::clamp<int64_t>(ime_qin_tag(l.c_str(), id_pack("PARA")), 0, len);
    const bool snippet = ime_qin_tag(l.c_str(), id_pack("SNIPET")) != 0;
    int64_t bol = text_bol(s, para), eol = text_eolpos(s, bol);
    std::string first = text_range_string(s, bol, eol);
    if (snippet) {
        // The marks stand just before and just after the word.
        const int64_t off = ime_qin_tag(l.c_str(), id_pack("OFF")), wlen = ime_qin_tag(l.c_str(), id_pack("LEN"));
        for (int64_t at : {off - 1, off + wlen - 1})
            if (at >= 0 && at < int64_t(first.size())) first.erase(size_t(at), 1);
    }
    std::string out = first + "\r\n";
    int64_t next = text_nextlinelog(s, bol);
    int tabs = -1;
    while (next > eol && next < len) {
        const int64_t e = text_eolpos(s, next);
        std::string ln = text_range_string(s, next, e);
        if (snippet) {
            if (ln.empty()) break;
        } else {
            const int n = leading_tabs(ln);
            if (tabs < 0) tabs = n;
            if (tabs == 0 || n != tabs) break;
        }
        out += ln + "\r\n";
        eol = e;
        next = text_nextlinelog(s, next);
    }
    text_setcur(s, keep);
    HTEXT t = text_newstr(out.c_str());
    if (t) text_rewind(t);
    return t;
}

int ime_cand_jump(const char* line, int scroll) {
    if (!line) return 0;
    std::string l(line, strcspn(line, "\r\n"));
    std::string src = tag_word(l, "SRC");
    if (src.empty()) src = tag_word(l, "src");
    HTEXT s = reinterpret_cast<HTEXT>(uintptr_t(std::strtoull(src.c_str(), nullptr, 10)));
    if (!s || !text_islive(s) || !s->filename) return 0;
    int64_t at = ime_qin_tag(l.c_str(), id_pack("PARA")) + ime_qin_tag(l.c_str(), id_pack("OFF"));
    std::string jump = "\"" + std::string(s->filename) + "\"(a" + std::to_string(at) + ")";
    HTEXT t = text_newstr(jump.c_str());
    if (!t) return 0;
    text_rewind(t);
    int r = tagjump_cursor(t);
    text_free(t);
    if (r && scroll && s->view) caret_set_row(s->view, 1);
    return r;
}
