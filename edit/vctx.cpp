#include "edit/vctx.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/keytab.h"
#include "edit/caret.h"
#include "edit/keydown.h"
#include "edit/sel.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "ui/menudef.h"
#include "ui/uimetrics.h"
#include "view/dizaro.h"
#include "view/keymap.h"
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

std::string text_string(HTEXT t) {
    if (!t) return {};
    const char* p = text_cstr(t);
    return p ? std::string(p, size_t(std::max<int64_t>(0, text_len(t)))) : std::string();
}

// Removes the lines whose command field is the name.
void drop_command(std::string& m, const char* name) {
    std::string out;
    size_t p = 0;
    while (p < m.size()) {
        size_t e = m.find('\n', p);
        e = e == std::string::npos ? m.size() : e + 1;
        std::string line = m.substr(p, e - p);
        if (line.substr(0, line.find_first_of("\t\r\n")) != name) out += line;
        p = e;
    }
    m = out;
}

}  // namespace

HTEXT vcmd_context_menu(HVIEW v) {
    if (!v) return nullptr;
    uint32_t kind = uint32_t(v->kind);
    if (kind == VIEWKIND_MENU || kind == VIEWKIND_LIST) return nullptr;
    std::string m;
    if (!v->paneview) {
        if (v->ctrlid == int32_t(CTLID_BYTE) || v->ctrlid == int32_t(CTLID_ALPHA)) return nullptr;
        if (sel_mode(v)) m = "COPY\t\x83\x52\x83\x73\x81\x5B" "(&C)\nCLEAR\t\x83\x4E\x83\x8A\x83\x41" "(&A)\n";
        else m = "SELALL\t\x91\x53\x91\x49\x91\xF0" "(&A)\nDIALOG\t\x83\x47\x83\x66\x83\x42\x83\x5E\x82\xC5\x8A\x4A\x82\xAD" "(&E)\n";
        m += "PASTE\t\x93\x5C\x82\xE8\x95\x74\x82\xAF" "(&P)\n";
    } else {
        HTEXT std_menu = menu_get_std(sel_mode(v) ? 5670192 : 121);
        m = text_string(std_menu);
        if (std_menu) text_free(std_menu);
    }
    return text_newstr(m.c_str());
}

HTEXT vcmd_kind_menu(HVIEW v) {
    HTEXT base = vcmd_context_menu(v);
    if (!base) return nullptr;
    std::string m = text_string(base);
    text_free(base);
    if (!v->paneview) {
        drop_command(m, "TOBRD");
    }
    if (v->text && view_text_kind(v->text) == 5) m += "META\tTeX\x90\xEA\x97\x70\x83\x81\x83\x6A\x83\x85\x81\x5B" "(&B)...\n";
    while (!m.empty() && m[0] == '-') {
        size_t e = m.find('\n');
        m.erase(0, e == std::string::npos ? m.size() : e + 1);
    }
    HTEXT t = text_newstr(m.c_str());
    if (t) text_rewind(t);
    return t;
}

HTEXT vcmd_style_record(HVIEW v) {
    if (!v) return nullptr;
    if (!v->stylechoice) v->stylechoice = text_new();
    return v->stylechoice;
}
