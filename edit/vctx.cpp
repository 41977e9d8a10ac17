#include "edit/vctx.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/filter.h"
#include "edit/keydown.h"
#include "edit/sel.h"
#include "edit/vpreview.h"
#include "frame/framelist.h"
#include "frame/framemenu.h"
#include "frame/keytab.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/styletype.h"
#include "markup/textstyle.h"
#include "markup/heading.h"
#include "settings/cfgres.h"
#include "view/pdfroads.h"
#include "settings/cfgset.h"
#include "settings/cfgstate.h"
#include "settings/cfgstyle.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/menudef.h"
#include "ui/proplist.h"
#include "ui/tip.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/keymap.h"
#include "view/menu.h"
#include "view/viewapply.h"
#include "view/viewkind.h"

namespace {

constexpr uint32_t kFkeySearch = 0xC10001;  // first field, whole field, whole text, cursor to it
constexpr uint32_t kSpecMenuA = 4360;
constexpr uint32_t kSpecMenuKind = 613533;  // VIEWKIND_MENU
constexpr uint32_t kSpecCommandA = 609795905;
constexpr uint32_t kAttrName = 654953;  // NAME

// The command field of the key-set line of the set in the key map, leading blanks skipped;
// empty when the map has no such line.
std::string fkey_labels(HVIEW v, int set) {
    static const char* const keys[4] = {"{FKEY}", "+{FKEY}", "^{FKEY}", "+^{FKEY}"};
    KEYSTATE* ks = view_keymap(v);
    if (!ks || !ks->table) return {};
    HTEXT t = ks->table;
    int64_t keep = text_getcur(t);
    std::string labels;
    if (text_search(t, keys[set], kFkeySearch) > 0) {
        text_setcur(t, text_bol(t, text_getcur(t)));
        int64_t n = 0;
        const char* p = text_line(t, &n);
        std::string line(p ? p : "", p ? size_t(n) : 0);
        line = line.substr(0, line.find_first_of("\r\n"));
        size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            labels = line.substr(tab + 1);
            labels = labels.substr(0, labels.find('\t'));
            labels.erase(0, labels.find_first_not_of(' '));
        }
    }
    text_setcur(t, keep);
    return labels;
}

// The next label from p: a blank-separated word, or the text between double quotes. A closing
// quote ends a quoted label, a missing one the string; a word's trailing quote is dropped.
std::string next_label(const std::string& s, size_t& p) {
    while (p < s.size() && s[p] == ' ') p++;
    if (p >= s.size()) return {};
    if (s[p] == '"') {
        size_t q = s.find('"', p + 1);
        std::string r = s.substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1);
        p = q == std::string::npos ? s.size() : q + 1;
        return r;
    }
    size_t q = s.find(' ', p);
    if (q == std::string::npos) q = s.size();
    std::string r = s.substr(p, q - p);
    p = q;
    if (!r.empty() && r.back() == '"') r.pop_back();
    return r;
}

// Link-tag attributes as name and value pairs: NAME, NAME=value or NAME="value".
std::vector<std::pair<std::string, std::string>> read_attrs(const char* s) {
    std::vector<std::pair<std::string, std::string>> out;
    const char* p = s;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
        if (!*p) break;
        const char* n = p;
        while (*p && *p != '=' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') p++;
        std::string name(n, size_t(p - n));
        std::string value;
        if (*p == '=') {
            p++;
            if (*p == '"' || *p == '\'') {
                char q = *p++;
                const char* e = std::strchr(p, q);
                if (!e) e = p + std::strlen(p);
                value.assign(p, size_t(e - p));
                p = *e ? e + 1 : e;
            } else {
                const char* e = p;
                while (*e && *e != ' ' && *e != '\t' && *e != '\r' && *e != '\n') e++;
                value.assign(p, size_t(e - p));
                p = e;
            }
        }
        if (!name.empty()) out.emplace_back(std::move(name), std::move(value));
    }
    return out;
}

bool is_integer(const std::string& s, int64_t* n) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size() || s.size() - i > 18) return false;
    for (size_t k = i; k < s.size(); k++)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    *n = std::strtoll(s.c_str(), nullptr, 10);
    return true;
}

}  // namespace

void vcmd_fkey_bar(HVIEW v, int force) {
    if (!v || !v->text) return;
    int set = 0;
    if (!force) {
        int m = win_shift_state();
        bool shift = m & 1, ctrl = (m & 2) || (m & 4);
        if (shift && ctrl) set = 3;
        else if (shift) set = 1;
        else if (ctrl) set = 2;
        if (set == (v->fkeystate & 3)) return;
    }
    v->fkeystate = uint8_t((v->fkeystate & ~3u) | unsigned(set));
    text_clear(v->text);
    std::string labels = fkey_labels(v, set);
    int count = (v->fkeystate & 4) ? 15 : 12;
    int group = count == 15 ? 5 : 4;
    std::string bar;
    size_t p = 0;
    size_t lastlabel = 0;  // the bar's length after the last key with a label (one-line form)
    for (int i = 1; i <= count; i++) {
        std::string label = next_label(labels, p);
        if (v->fkeyoneline) {
            if (i > 1) bar += '\t';
            if (!label.empty()) {
                bar += " " + label;
                lastlabel = bar.size();
            }
        } else {
            bar += "F" + std::to_string(i) + "\t" + label + "\n";
            if (i % group == 0 && i < count) bar += "--\n";
        }
    }
    if (v->fkeyoneline) bar.resize(lastlabel);
    if (!bar.empty()) text_addbytes(v->text, bar.data(), int64_t(bar.size()));
    caret_goto_line(v, 0);
}

int vcmd_run_spec(HVIEW v, const char* spec) {
    if (!v || !spec || !*spec) return 0;
    HWND w = v->hwnd;
    if (spec[0] == '.') {
        uint32_t a = id_oftext(spec + 1);
        const char* dot = std::strchr(spec + 1, '.');
        uint32_t b = dot ? id_oftext(dot + 1) : 0;
        if (!w) return 1;
        if (a == kSpecMenuA || a == kSpecMenuKind) SendMessage(w, WM_RUNCMD_VAL, b, 0);
        else if (a == kSpecCommandA) SendMessage(w, WM_DOCOMMAND, a, b);
        return 1;
    }
    if (std::isalpha(static_cast<unsigned char>(spec[0]))) {
        if (w) SendMessage(w, WM_RUNCMD_VAL, id_oftext(spec), 0);
        return 1;
    }
    for (auto& [name, value] : read_attrs(spec)) {
        uint32_t id = id_oftext(name.c_str());
        if (id == 0 || id == kAttrName || !w) continue;
        int64_t n = 0;
        if (value.empty()) SendMessage(w, WM_RUNCMD_VAL, id, 0);
        else if (is_integer(value, &n)) SendMessage(w, WM_RUNCMD_VAL, id, n);
        // The string lives through the call: the window copies what it keeps.
        else SendMessage(w, WM_RUNCMD_STR, id, reinterpret_cast<int64_t>(value.c_str()));
    }
    return 1;
}

int64_t vcmd_line_range(HVIEW v, int64_t* range, int64_t pos) {
    int64_t s = 0, e = 0;
    if (v && v->text) {
        s = text_bol(v->text, pos);
        e = text_nextlinelog(v->text, pos);
        if (e < s) e = text_len(v->text);
        int64_t es = 0, ee = 0;
        view_edit_range(v, &es, &ee);
        s = std::clamp(s, es, std::max(es, ee));
        e = std::clamp(e, s, std::max(s, ee));
    }
    if (range) {
        range[0] = s;
        range[1] = e;
    }
    return e;
}

namespace {

// Standard menu sections of the context menus.
constexpr uint32_t kSecInput = 204431377;    // input views
constexpr uint32_t kSecPropList = 157411;    // property lists (its lines are replaced)
constexpr uint32_t kSecPreview = 157414;     // print and PDF previews
constexpr uint32_t kSecPlain = 121;          // pane views
constexpr uint32_t kSecSelection = 5670192;  // pane views with a selection
// Commands the menus drop or check.
constexpr uint32_t kCmdToBoard = 34295404;   // TOBRD
constexpr uint32_t kCmdJumpTag = 627269227;
constexpr uint32_t kCmdSelLines = 32161971;  // SELLC
constexpr uint32_t kCmdSelWord = 893399;
constexpr uint32_t kCmdSelAll = 1157817036;  // SELALL
constexpr uint32_t kCmdPaste = 26945861;     // PASTE
constexpr uint32_t kCmdProp = 770380;        // PROP
constexpr uint32_t kCmdMaximise = 1089996;
constexpr uint32_t kStatePairs = 33986971;   // a program state shown as a check
constexpr uint32_t kKindTabs = 25958;
constexpr uint8_t kRoleClear = 13;
// Scope commands of a style item (the first of five consecutive ids).
constexpr uint32_t kScopeFirst = 148024;

void add(HTEXT m, const char* utf8) {
    text_gotoend(m);
    std::string s = cfg_u8(utf8);
    text_addbytes(m, s.data(), int64_t(s.size()));
}

// Removes every line of the command.
void drop(HTEXT m, uint32_t id) {
    while (menu_find(m, id)) text_delline(m);
}

// The sections and the frame's lines may end on a separator, which would stand last in the menu.
void drop_trailing_separators(HTEXT m) {
    const char* s = text_cstr(m);
    const int64_t len = text_len(m);
    if (!s || len <= 0) return;
    const std::string_view all(s, size_t(len));
    size_t keep = all.size();
    while (keep > 0) {
        size_t end = keep;
        while (end > 0 && (all[end - 1] == '\n' || all[end - 1] == '\r')) end--;
        const size_t bol = all.find_last_of("\r\n", end ? end - 1 : 0);
        const size_t start = end == 0 || bol == std::string_view::npos || bol >= end ? 0 : bol + 1;
        if (end > start && all[start] != '-') break;
        keep = start;
    }
    if (keep == all.size()) return;
    text_setcur(m, keep);
    text_delete(m, len - int64_t(keep));
}

// A menu or list view shows the guide of the caret's line (its third TAB field) instead of a menu.
void caret_line_guide(HVIEW v) {
    if (!v->text || !caret_to_text(v)) return;
    HTEXT t = v->text;
    int64_t n = 0;
    text_setcur(t, text_bol(t, text_getcur(t)));
    const char* p = text_line(t, &n);
    if (!p) return;
    std::string_view line(p, size_t(std::max<int64_t>(0, n)));
    line = line.substr(0, line.find_first_of("\r\n"));
    size_t a = line.find('\t');
    size_t b = a == std::string_view::npos ? a : line.find('\t', a + 1);
    if (b == std::string_view::npos) return;
    tip_printf("%cs", std::string(line.substr(b + 1)).c_str());
}

// The scope entries of a style item (the per-file, per-style and common commands), the last
// one checked.
void style_item_lines(HVIEW v, HTEXT m, HTEXT rec) {
    const uint32_t id = uint32_t(prop_cur_int(v, PROPK_ID));
    if (!id) return;
    HTEXT perfile = rec_gethtext(rec, PROP_SET_PERFILE);
    HTEXT current = rec_gethtext(rec, PROP_SET_CURRENT);
    std::vector<std::pair<uint32_t, const char*>> lines;
    if (perfile && rec_has(perfile, id)) {
        lines.push_back({kScopeFirst, "ファイル別"});
        if (current) {
            lines.push_back({kScopeFirst + 1, "スタイル別にする"});
            lines.push_back({kScopeFirst + 2, "スタイル別に戻す"});
        }
    } else if (perfile) {
        lines.push_back({kScopeFirst, "ファイル別にする"});
    }
    HVIEW owner = static_cast<HVIEW>(tobj_getptr(rec, CFGSET_VIEW));
    if (owner && text_road_or(0, pdf_roads.has_main_text, owner->text))
        lines.push_back({kScopeFirst + 4, "項目を表紙～奥付で共通化..."});
    else lines.push_back({kScopeFirst + 3, "項目設定の共通化..."});
    for (auto& [cmd, label] : lines) {
        char name[16];
        text_gotoend(m);
        text_addtext(m, id_name(cmd, name));
        add(m, (std::string("\t") + label + "\n").c_str());
    }
    menu_check(m, lines.back().first, 1);
}

// A property list: copy, clear and paste, and for an item of a text-type or print-layout
// record its scope entries; a heading line has no menu.
HTEXT proplist_menu(HVIEW v) {
    HTEXT m = menu_get_std(kSecPropList);
    if (!m) return nullptr;
    text_clear(m);
    add(m, "COPY\tコピー(&C)\nCLEAR\tクリア(&A)\nPASTE\t貼り付け(&P)\n");
    HTEXT rec = static_cast<HTEXT>(const_cast<void*>(prop_cur_text(v, PROPK_RECORD)));
    const uint32_t kind = rec && text_islive(rec) ? uint32_t(tobj_getint(rec, CFGSET_KIND)) : 0;
    if (kind == CFGKIND_PRINT || kind == CFGKIND_FILE) {
        caret_to_text(v);
        if (outline_heading_cur(v->text)) {
            text_free(m);
            return nullptr;
        }
        add(m, "--\n");
        style_item_lines(v, m, rec);
    }
    menu_check(m, kStatePairs, cfg_get_state(kStatePairs) != 0);
    return m;
}

// A view outside a pane (a dialog item, an input field): the editing commands by hand.
HTEXT plain_menu(HVIEW v) {
    if (v->ctrlid == int32_t(CTLID_BYTE) || v->ctrlid == int32_t(CTLID_ALPHA)) return nullptr;
    HTEXT m = text_new();
    if (!m) return nullptr;
    if (sel_mode(v)) add(m, "COPY\tコピー(&C)\nCLEAR\tクリア(&A)\n");
    else add(m, "SELALL\t全選択(&A)\nDIALOG\tエディタで開く(&E)\n");
    add(m, "PASTE\t貼り付け(&P)\n");
    if (view_is_editor_view(v)) vcmd_link_menu_lines(m, v, 1);
    return m;
}

// A pane view without a selection: the standard section and the view's own lines.
HTEXT pane_menu(HVIEW v) {
    HTEXT m = menu_get_std(v->previewbyte ? kSecPreview : kSecPlain);
    if (!m) return nullptr;
    if (vcmd_filter(v)) add(m, "FILTEX\t絞り込みの解除(&Z)\n");
    if (vcmd_filter_saved_offset(v) >= 0) add(m, "FILTES\t絞り込み前位置に戻る(&X)\n");
    if (view_picks_items(v)) {
        for (uint32_t id : {kCmdSelLines, kCmdSelWord, kCmdSelAll, kCmdPaste, kCmdProp}) drop(m, id);
        const uint32_t kind = uint32_t(v->kind);
        if (kind != VIEWKIND_MENU && kind != VIEWKIND_LIST && kind != kKindTabs && !v->nofiltercount)
            add(m, "SELLU\t行選択(&S)\nDIALOG\tエディタで開く(&E)\n");
    }
    vcmd_link_menu_lines(m, v, 0);
    if (v->role == kRoleClear) add(m, "clear\tクリア(&C)\n");
    if (v->hwnd)
        if (EDITFRAME* f = frame_find(win_get_frame(v->hwnd))) frame_menu_states(f, m);
    drop(m, kCmdMaximise);
    text_rewind(m);
    return m;
}

}  // namespace

HTEXT vcmd_context_menu(HVIEW v) {
    if (!v) return nullptr;
    const uint32_t kind = uint32_t(v->kind);
    if (v->inputopts & 0xF) return menu_get_std(kSecInput);
    if (kind == VIEWKIND_MENU || kind == VIEWKIND_LIST) {
        caret_line_guide(v);
        return nullptr;
    }
    if (kind == VIEWKIND_PROPLIST) return proplist_menu(v);
    if (!v->paneview) return plain_menu(v);
    if (sel_mode(v)) return menu_get_std(kSecSelection);
    return pane_menu(v);
}

HTEXT vcmd_kind_menu(HVIEW v) {
    HTEXT m = vcmd_context_menu(v);
    if (!m) return nullptr;
    if (v->paneview) {
        frame_menu_context(v, m);
    } else {
        drop(m, kCmdToBoard);
        drop(m, kCmdJumpTag);
    }
    if (v->text && view_text_kind(v->text) == 5) add(m, "META\tTeX専用メニュー(&B)...\n");
    text_rewind(m);
    while (text_len(m) > 0 && text_curptr(m) && *text_curptr(m) == '-') text_delline(m);
    drop_trailing_separators(m);
    text_rewind(m);
    return m;
}

HTEXT vcmd_style_record(HVIEW v) {
    if (!v) return nullptr;
    if (!v->stylechoice) v->stylechoice = text_new();
    return v->stylechoice;
}

void vcmd_style_embed_save(HVIEW v) {
    if (!v || !v->text) return;
    if (HTEXT set = cfg_set_open_view(CFGKIND_FILE, v)) {
        cfg_embed_save(set, style_text_type(v->text));
        text_free(set);
    }
    style_reapply(v->text);
    view_reload(v);
}
