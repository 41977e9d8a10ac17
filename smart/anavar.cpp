// The type of the object in front of a member access, found backwards in the source or in
// the variable sections of the analyses, the two block commands of program sources and the
// symbol list.
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "frame/frameopen.h"
#include "frame/hist.h"
#include "markup/synchar.h"
#include "markup/cond.h"
#include "search/olblock.h"
#include "search/searchcmd.h"
#include "settings/cfgres.h"
#include "smart/ana.h"
#include "smart/qinline.h"
#include "text/load.h"
#include "text/sort.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/word.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t kBlockIdents = 1115834800;  // the command and its history list
constexpr uint32_t kFileNameField = 10732649;   // the symbol list's source file

bool ident(unsigned char c) { return chr_class[c] & CHR_IDENT; }
bool blank(char c) { return c == ' ' || c == '\t'; }

// The whole content, indexed by logical position.
struct Body {
    const char* b;
    int64_t n;
    explicit Body(HTEXT t) {
        b = text_cstr(t) - text_rangestart(t);
        n = text_len(t);
    }
    char at(int64_t i) const { return i >= 0 && i < n ? b[i] : 0; }
};

// The start of the character before pos (steps over double-byte characters whole).
int64_t char_before(const Body& s, int64_t pos) {
    int64_t ls = pos;
    while (ls > 0 && s.b[ls - 1] != '\n') ls--;
    int64_t i = ls, prev = -1;
    while (i < pos) {
        prev = i;
        i += std::max(1, code_charlen(s.b + i));
    }
    return prev;
}

// The identifier that ends at pos, from its start; empty when none.
std::string word_before(const Body& s, int64_t pos, int64_t* start) {
    int64_t a = pos;
    for (;;) {
        int64_t c = char_before(s, a);
        if (c < 0 || a - c != 1 || !ident(uint8_t(s.b[c]))) break;
        a = c;
    }
    if (start) *start = a;
    return std::string(s.b + a, size_t(pos - a));
}

// The view has a selection (of any extent).
bool selected(HVIEW v) { return v && v->selmode && sel_start(v) != sel_end(v); }

bool source_kind(uint8_t k) { return k == 13 || (k >= 17 && k <= 20); }

HTEXT new_word_text(const std::string& w) {
    if (w.empty()) return nullptr;
    HTEXT t = text_new();
    if (t) text_addbytes(t, w.data(), int64_t(w.size()));
    return t;
}

void status(const char* utf8) { statmsg_printf("%s", cfg_u8(utf8).c_str()); }

// Whole-word occurrences of w before limit, nearest first.
template <class F>
bool each_back(const Body& s, const std::string& w, int64_t limit, F&& take) {
    if (w.empty()) return false;
    for (int64_t at = limit - int64_t(w.size()); at >= 0; at--) {
        if (memcmp(s.b + at, w.data(), w.size()) != 0) continue;
        if (at > 0 && ident(uint8_t(s.b[at - 1]))) continue;
        if (ident(uint8_t(s.at(at + int64_t(w.size()))))) continue;
        // A trail byte that looks like a letter is no word start.
        int64_t c = char_before(s, at);
        if (c >= 0 && at - c != int64_t(std::max(1, code_charlen(s.b + c)))) continue;
        if (take(at)) return true;
    }
    return false;
}

}  // namespace

const char* ana_after_assign(const char* p) {
    if (!p) return nullptr;
    while (blank(*p)) p++;
    return *p == '=' && p[1] != '=' ? p + 1 : nullptr;
}

int ana_decl_follows(const char* p) {
    if (!p) return 0;
    while (blank(*p)) p++;
    if (*p == '=') return p[1] != '=';
    return *p == ',' || *p == ';' || *p == ')';
}

int64_t ana_skip_blanks_back(HTEXT t) {
    if (!t) return 0;
    Body s(t);
    int64_t c = text_getcur(t), from = c;
    while (c > 0 && blank(s.b[c - 1])) c--;
    text_setcur(t, c);
    return from - c;
}

int64_t ana_skip_ptrmarks_back(HTEXT t) {
    if (!t) return 0;
    Body s(t);
    int64_t c = text_getcur(t), from = c;
    while (c > 0 && (s.b[c - 1] == '*' || s.b[c - 1] == '&')) c--;
    text_setcur(t, c);
    return from - c;
}

int ana_member_target(HTEXT t) {
    if (!t) return 0;
    Body s(t);
    int64_t c = text_getcur(t);
    while (c > 0 && blank(s.b[c - 1])) c--;
    if (c > 0 && s.b[c - 1] == '.') c -= 1;
    else if (c > 1 && s.b[c - 1] == '>' && s.b[c - 2] == '-') c -= 2;
    else return 0;
    while (c > 0 && blank(s.b[c - 1])) c--;
    if (c > 0 && s.b[c - 1] == ')') {
        int depth = 0;
        int64_t i = c - 1;
        for (; i >= 0; i--) {
            if (s.b[i] == ')') depth++;
            else if (s.b[i] == '(' && --depth == 0) break;
            else if (s.b[i] == '\n') break;
        }
        if (i >= 0 && s.b[i] == '(') c = i;
    }
    text_setcur(t, c);
    return 1;
}

int ana_section_has(HTEXT ana, const char* section, const char* name) {
    if (!ana || !section || !name) return 0;
    Body s(ana);
    const size_t sl = strlen(section), nl = strlen(name);
    int64_t i = 0;
    bool in = false;
    while (i < s.n) {
        int64_t e = i;
        while (e < s.n && s.b[e] != '\n') e++;
        int64_t ce = (e > i && s.b[e - 1] == '\r') ? e - 1 : e;
        const char* l = s.b + i;
        const int64_t len = ce - i;
        const bool sec = len > 0 && l[0] == '.' && !(len > 1 && l[1] == '.');
        if (!in) {
            in = sec && size_t(len) == sl && memcmp(l, section, sl) == 0;
        } else {
            if (sec) return 0;
            if (size_t(len) >= nl && memcmp(l, name, nl) == 0 && (size_t(len) == nl || l[nl] == '\t')) {
                text_setcur(ana, i);
                return 1;
            }
        }
        i = e + 1;
    }
    return 0;
}

HTEXT ana_var_in_cache(HTEXT src, const char* name, HTEXT visited) {
    if (!src || !name) return nullptr;
    HTEXT ana = ana_analyse_file(src, ANA_SYMBOLS);
    if (!ana) return nullptr;
    HTEXT result = nullptr;
    if (ana_section_has(ana, ".lvar", name) || ana_section_has(ana, ".var", name)) {
        int64_t len = 0;
        const char* line = text_line(ana, &len);
        std::string l(line, size_t(len));
        l = l.substr(0, l.find_first_of("\r\n"));
        size_t a = l.find('\t');
        std::string type = a == std::string::npos ? std::string() : l.substr(a + 1, l.find('\t', a + 1) - a - 1);
        result = new_word_text(type);
        if (!result) result = text_new();
    } else {
        // The quoted includes, each once; the compiler's listing writes them under ".incgl"
        // with the others, so there one that lies beside the source counts.
        int section = 0;  // 1 ".inc", 2 ".incgl"
        for (const ANALINE& line : ana_lines(text_string(ana))) {
            if (result) break;
            std::string h = line.s;
            if (h.rfind("..", 0) != 0 && !h.empty() && h[0] == '.') {
                section = h == ".inc" ? 1 : h == ".incgl" ? 2 : 0;
                continue;
            }
            if (!section || h.empty()) continue;
            h = h.substr(0, h.find('\t'));
            HTEXT p = section == 1 ? ana_include_path(src, h.c_str(), 0) : ana_include_beside(src, h);
            if (!p) continue;
            const std::string seen = visited ? "\n" + text_string(visited) : std::string();
            if (seen.find("\n" + h + "\r\n") != std::string::npos) {
                text_free(p);
                continue;
            }
            if (visited) {
                text_gotoend(visited);
                text_addbytes(visited, h.data(), int64_t(h.size()));
                text_addbytes(visited, "\r\n", 2);
            }
            HTEXT inc = text_newdoc();
            if (inc) {
                text_loadfile(inc, text_cstr(p), TL_NOOPEN);
                inc->dockind = src->dockind;
                result = ana_var_in_cache(inc, name, visited);
                text_free(inc);
            }
            text_free(p);
        }
    }
    text_free(ana);
    return result;
}

HTEXT ana_var_type(HTEXT t, int64_t pos) {
    if (!t || !source_kind(t->dockind)) return nullptr;
    if (t->view && selected(t->view)) return nullptr;
    const int64_t saved = text_getcur(t);
    text_setcur(t, pos);
    HTEXT result = nullptr;
    if (ana_member_target(t)) {
        Body s(t);
        const int64_t cur = text_getcur(t);
        int64_t wstart = cur;
        const std::string word = word_before(s, cur, &wstart);
        const uint8_t kind = t->dockind;
        std::string type;
        if (!word.empty()) {
            each_back(s, word, wstart, [&](int64_t at) {
                const int64_t behind = at + int64_t(word.size());
                if (kind == 17 || kind == 18 || kind == 20) {
                    const char* q = ana_after_assign(s.b + behind);
                    if (!q) return false;
                    const char* le = static_cast<const char*>(memchr(q, '\n', size_t(s.b + s.n - q)));
                    if (!le) le = s.b + s.n;
                    for (const char* n = q; n + 3 <= le; n++) {
                        if (memcmp(n, "new", 3) != 0) continue;
                        if ((n > q && ident(uint8_t(n[-1]))) || (n + 3 < le && ident(uint8_t(n[3])))) continue;
                        const char* w = n + 3;
                        while (w < le && blank(*w)) w++;
                        const char* we = w;
                        while (we < le && ident(uint8_t(*we))) we++;
                        if (we == w) return false;
                        type.assign(w, we);
                        return true;
                    }
                    return false;
                }
                if (!ana_decl_follows(s.b + behind)) return false;
                if (at == 0 || !blank(s.b[at - 1])) return false;
                int64_t c = at;
                while (c > 0 && blank(s.b[c - 1])) c--;
                while (c > 0 && (s.b[c - 1] == '*' || s.b[c - 1] == '&')) c--;
                while (c > 0 && blank(s.b[c - 1])) c--;
                const std::string w = word_before(s, c, nullptr);
                if (w.empty() || w == "return") return false;
                type = w;
                return true;
            });
        }
        if (!type.empty()) {
            result = new_word_text(type);
        } else if (kind == 17 || kind == 20) {
            result = new_word_text(word);
        } else if (!word.empty()) {
            HTEXT visited = text_new();
            result = ana_var_in_cache(t, word.c_str(), visited);
            text_free(visited);
        }
    }
    text_setcur(t, saved);
    return result;
}

int ana_select_block(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    const int64_t caret = caret_offset(v);
    int64_t heading = -1;
    {
        const int64_t keep = text_getcur(t);
        text_setcur(t, caret);
        if (outline_prev_heading(t)) heading = text_getcur(t);
        text_setcur(t, keep);
    }
    Body s(t);
    int64_t from = caret;
    if (selected(v)) {
        from = sel_start(v);
        if (s.at(from) == '{') {
            int64_t c = char_before(s, from);
            from = c >= 0 ? c : (from > 0 ? from - 1 : from);
        }
    }
    text_setcur(t, from);
    int64_t open = -1, close = -1;
    if (syn_match_bracket(v, '}', '{', SMB_BACKWARD | SMB_QUIET | SMB_JUMP | SMB_BRACE | SMB_INSIDE)) {
        open = text_getcur(t);
        if (heading >= 0 && open <= heading) open = -1;
    }
    if (open >= 0) {
        text_setcur(t, open);
        if (syn_match_bracket(v, '{', '}', SMB_QUIET | SMB_JUMP | SMB_BRACE)) close = text_getcur(t);
    }
    if (open < 0 || close < open) {
        sel_clear(v);
        text_setcur(t, caret);
        caret_sync(v);
        status("ブロックが見つかりません");
        return 0;
    }
    text_setcur(t, close + 1);
    caret_sync(v);
    sel_set_range(v, close + 1, open);
    return 1;
}

int ana_block_idents(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    std::string word;
    {
        const int64_t keep = text_getcur(t);
        text_setcur(t, caret_offset(v));
        if (intptr_t w = text_getword(t)) {
            word = text_string(reinterpret_cast<HTEXT>(w));
            text_free(reinterpret_cast<HTEXT>(w));
        }
        text_setcur(t, keep);
    }
    if (!selected(v)) ana_select_block(v);
    if (!selected(v)) return 0;
    Body s(t);
    int64_t a = sel_start(v), b = sel_end(v);
    while (a > 0 && s.b[a - 1] != '\n') a--;
    while (b < s.n && s.b[b] != '\n') b++;
    HTEXT list = text_new();
    if (!list) return 0;
    for (int64_t i = a; i < b;) {
        if (ident(uint8_t(s.b[i])) && code_charlen(s.b + i) <= 1) {
            int64_t e = i;
            while (e < b && ident(uint8_t(s.b[e])) && code_charlen(s.b + e) <= 1) e++;
            qin_hit_count(list, s.b + i, e - i);
            i = e;
        } else {
            i += std::max(1, code_charlen(s.b + i));
        }
    }
    text_sort(list, 0, -1, SORT_NUM | SORT_DESC, id_pack("hit"), 0);
    std::string idents;
    for (const ANALINE& l : ana_lines(text_string(list))) {
        size_t tab = l.s.find('\t');
        if (tab != std::string::npos) idents += l.s.substr(tab + 1) + "\r\n";
    }
    text_free(list);
    if (word.empty()) word = idents.substr(0, idents.find('\r'));
    HTEXT cond = search_get_cond();
    if (cond) {
        rec_settext(cond, SCF_FIND, word.c_str());
        rec_setint(cond, SCF_FFINDM, int32_t(SMODE_WORD));
        rec_setint(cond, SCF_FFIND, 0x20000);
        rec_setint(cond, SCF_FTO, 6);
    }
    if (HTEXT h = hist_open(kBlockIdents, HO_CHANGE | HO_NOLOAD)) {
        text_gotoend(h);
        text_addbytes(h, idents.data(), int64_t(idents.size()));
        hist_close(h);
    }
    search_cmd(v, kBlockIdents, nullptr);
    return 1;
}

int ana_symbol_list(HVIEW v) {
    HTEXT t = v->text;
    if (!t || !(t->dockind == 13 || (t->dockind >= 17 && t->dockind <= 20))) {
        status("シンボル一覧の対象は、C／C++／C#／Java／JavaScript／PHPのプログラムファイルとなります");
        return 1;
    }
    HTEXT list = ana_analyse_file(t, ANA_SYMBOLS);
    if (!list) return 1;
    text_gotoend(list);
    text_addtext(list, "\n");
    rec_settext(list, kFileNameField, t->filename ? t->filename : "");
    list->modified = 0;
    frame_open_window(list, nullptr);
    text_free(list);
    return 1;
}
