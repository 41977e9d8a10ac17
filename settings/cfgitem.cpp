// Settings item definitions of a kind, the searches over definition texts, and the API
// lists of smart input.
#include "settings/cfgitem.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/chr.h"
#include "text/rec.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "settings/cfg.h"
#include "settings/cfgres.h"
#include "text/format.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/window.h"

namespace {

constexpr uint32_t KIND_ENV = 33972521;
constexpr uint32_t ITEM_WEBDIR = 1399218966;
constexpr uint32_t ITEM_FTP = 8512;
constexpr uint32_t REF_QUOTEINDENT = 568710784;  // the indent item of the quote paragraph style
constexpr uint32_t ID_NESTINDENT = 568384191;    // base of the nested-indent items

std::recursive_mutex g_lock;
HTEXT g_defs = nullptr;     // the patched settings definitions
HTEXT g_missing = nullptr;  // API lists reported missing

std::string_view cur_line(HTEXT t) {
    int64_t n = 0;
    const char* p = text_line(t, &n);
    return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

// The TAB-separated fields of a line.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> v;
    for (size_t a = 0;;) {
        size_t b = line.find('\t', a);
        v.push_back(line.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
        if (b == std::string_view::npos) return v;
        a = b + 1;
    }
}

std::string_view field(std::string_view line, size_t k) {
    std::vector<std::string_view> v = fields(line);
    return k >= 1 && k <= v.size() ? v[k - 1] : std::string_view();
}

uint32_t pack(std::string_view word) {
    char buf[16];
    size_t n = std::min<size_t>(word.size(), 15);
    if (n) memcpy(buf, word.data(), n);
    buf[n] = 0;
    return id_pack(buf);
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number of a "bit:" field ("bit:5" or "bit:6,2"), -1 when the line has none.
int bit_of(std::string_view line) {
    std::vector<std::string_view> v = fields(line);
    for (size_t k = 2; k < v.size(); k++)
        if (v[k].substr(0, 4) == "bit:") return atoi(std::string(v[k].substr(4)).c_str());
    return -1;
}

enum class Match { Item, Bit, Any };

// Searches the lines from the top, or with at_cursor those that begin at or after the cursor.
int find_line(HTEXT t, uint32_t id, Match m, int bit, bool at_cursor) {
    if (!t || !id) return 0;
    if (!at_cursor) {
        text_rewind(t);
    } else if (!text_isbolpos(t, text_getcur(t)) && !text_linedown(t)) {
        return 0;
    }
    if (text_getcur(t) >= text_len(t)) return 0;
    do {
        std::string_view l = cur_line(t);
        if (l.empty()) continue;
        bool head = m == Match::Any ? l[0] != '/' : (is_letter(l[0]) || (m == Match::Bit && is_digit(l[0])));
        if (!head || pack(field(l, 2)) != id) continue;
        if (m == Match::Bit && bit_of(l) != bit) continue;
        text_setcur(t, text_bol(t, text_getcur(t)));
        return 1;
    } while (text_linedown(t));
    text_gotoend(t);
    return 0;
}

int dots_of(std::string_view l) {
    int n = 0;
    while (static_cast<size_t>(n) < l.size() && l[n] == '.') n++;
    return n;
}

// The title without a leading "[n]" or "[nn]"; count gets n, or -1 when there is none.
std::string_view strip_count(std::string_view title, int* count) {
    *count = -1;
    if (title.size() >= 3 && title[0] == '[' && is_digit(title[1])) {
        size_t k = is_digit(title[2]) ? 3 : 2;
        if (k < title.size() && title[k] == ']') {
            *count = atoi(std::string(title.substr(1, k - 1)).c_str());
            return title.substr(k + 1);
        }
    }
    return title;
}

std::string upper_name(uint32_t id) {
    char buf[16];
    return id_name(id, buf);
}

// The numbered copy of an item line for repeat i, and after the quote style's indent
// item the nested-indent item.
void write_numbered(HTEXT out, std::string_view l, uint32_t key, int i, bool quote) {
    std::vector<std::string_view> v = fields(l);
    uint32_t k = key + static_cast<uint32_t>(i - 1);
    std::string s(v[0]);
    s += '\t' + upper_name(k) + '\t';
    bool indent = k == REF_QUOTEINDENT;
    for (size_t f = 2; f < v.size(); f++) {
        uint32_t ref = v[f].substr(0, 4) == "ref:" ? pack(v[f].substr(4)) : 0;
        if (ref) {
            uint32_t r = ref + static_cast<uint32_t>(i - 1);
            s += "ref:" + upper_name(r);
            indent = indent || r == REF_QUOTEINDENT;
        } else {
            s += v[f];
        }
        s += '\t';
    }
    s += '\n';
    text_addstr(out, s.c_str());
    if (quote && indent) {
        std::string fmt = cfg_u8("int\t%id\tネストの字下げ\t文字（全角）\tstriid:indpa0\n");
        text_printf(out, fmt.c_str(), ID_NESTINDENT + static_cast<uint32_t>(i));
    }
}

HTEXT defs_cached() {
    std::lock_guard lk(g_lock);
    if (!g_defs) {
        HTEXT t = text_new();
        if (t && !cfg_load_resource(t, CFGRES_DEFS)) text_clear(t);
        g_defs = t;
    }
    return g_defs;
}

}  // namespace

// ---- Item definitions of a kind ----

HTEXT cfg_item_defs_of(HTEXT defs, uint32_t kind) {
    HTEXT out = text_new();
    if (!out || !defs || !kind) return out;
    // The section's heading.
    int L = 0;
    text_rewind(defs);
    if (text_len(defs) > 0) {
        do {
            std::string_view l = cur_line(defs);
            int c = dots_of(l);
            if (c && pack(l.substr(static_cast<size_t>(c))) == kind) {
                L = c;
                break;
            }
        } while (text_linedown(defs));
    }
    if (!L || !text_linedown(defs)) return out;

    const std::string quote = cfg_u8("／引用"), code = cfg_u8("／コード"), parastyle = cfg_u8("段落スタイル");
    bool repeating = false, quoteopen = false, resumed = false;
    int64_t rstart = 0;
    int rlevel = 0, count = 0, i = 0;
    for (;;) {
        bool end = text_getcur(defs) >= text_len(defs);
        std::string_view l = end ? std::string_view() : cur_line(defs);
        int c = end ? 0 : dots_of(l);
        if (end || c) {
            if (repeating && !resumed && c <= rlevel) {
                if (++i > count) {
                    repeating = quoteopen = false;
                } else {
                    text_setcur(defs, rstart);
                    resumed = true;
                    continue;
                }
            }
            resumed = false;
            if (end || c <= L) break;
            std::string_view raw = l.substr(static_cast<size_t>(c));
            int n = -1;
            std::string_view title = strip_count(raw, &n);
            int64_t here = text_bol(defs, text_getcur(defs));
            if (!raw.empty() && raw[0] == '[' && !repeating) {
                repeating = true;
                rstart = here;
                rlevel = c;
                count = n < 0 ? 0 : n;
                i = 1;
            }
            std::string s(static_cast<size_t>(c - L), '.');
            if (repeating && here == rstart) {
                std::string t(title);
                size_t at = t.find("[]");
                if (at != std::string::npos) t.replace(at, 2, std::to_string(i));
                else t += std::to_string(i);
                if (t.compare(0, parastyle.size(), parastyle) == 0) {
                    if (i == 5) t += quote, quoteopen = true;
                    else if (i == 6) t += code;
                }
                s += t;
            } else {
                s += raw;
            }
            s += '\n';
            text_addstr(out, s.c_str());
        } else if (!l.empty() && (l[0] == '#' || l[0] == '/' || l[0] == '\t')) {
            // A comment.
        } else {
            uint32_t key = pack(field(l, 2));
            if (repeating && i > 1 && key) {
                write_numbered(out, l, key, i, quoteopen);
            } else {
                text_addbytes(out, l.data(), static_cast<int64_t>(l.size()));
                text_addnl(out);
            }
        }
        if (!text_linedown(defs)) text_gotoend(defs);
    }
    text_rewind(out);
    return out;
}

HTEXT cfg_item_defs(uint32_t kind) {
    std::lock_guard lk(g_lock);
    HTEXT out = cfg_item_defs_of(defs_cached(), kind);
    if (out && kind == KIND_ENV && (cfg_program_flags & CFG_PF_NOENVITEMS)) {
        if (cfg_item_find(out, ITEM_WEBDIR)) text_delline(out);
        if (cfg_item_find(out, ITEM_FTP)) text_dellines(out, 3);
        text_rewind(out);
    }
    return out;
}

void cfg_defs_release() {
    std::lock_guard lk(g_lock);
    text_free(g_defs);
    g_defs = nullptr;
}

// ---- Searches ----

int cfg_item_find(HTEXT t, uint32_t id) { return find_line(t, id, Match::Item, 0, false); }
int cfg_item_find_bit(HTEXT t, uint32_t id, int bit) { return find_line(t, id, Match::Bit, bit, false); }
int cfg_item_find_any(HTEXT t, uint32_t id) { return find_line(t, id, Match::Any, 0, false); }
int cfg_item_find_next(HTEXT t, uint32_t id) { return find_line(t, id, Match::Item, 0, true); }

uint32_t cfg_heading_id(HTEXT t) {
    if (!t) return 0;
    std::string_view l = cur_line(t);
    int c = dots_of(l);
    return c ? pack(l.substr(static_cast<size_t>(c))) : 0;
}

// ---- API lists ----

HTEXT cfg_load_api_files(uint32_t id) {
    std::string path;
    switch (id) {
    case 30146: path = "qk://windows.api"; break;
    case 1085280: path = "qk://windowsx.api"; break;
    case 166548: path = "qk://commctrl.api"; break;
    default: {
        char buf[16];
        std::string name = id_name(id, buf);
        for (char& ch : name)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        path = "qk://" + name + ".api";
    }
    }
    HTEXT t = text_newdoc();
    if (t && text_loadfile(t, path.c_str(), 0)) {
        text_rewind(t);
        t->modified = 0;
        return t;
    }
    text_free(t);
    std::lock_guard lk(g_lock);
    if (!g_missing) g_missing = text_new();
    if (g_missing && !rec_getint(g_missing, id)) {
        rec_setint(g_missing, id, 1);
        std::string msg = cfg_u8("APIファイル「%s」がありません。\n解決するにはヘルプの「APIファイルの組み込み」をご覧ください。\n");
        win_trace_show(msg.c_str(), path_filename(path.c_str()));
    }
    return nullptr;
}

void cfg_api_missing_release() {
    std::lock_guard lk(g_lock);
    text_free(g_missing);
    g_missing = nullptr;
}

uint32_t cfg_recid_item(const RECID* id) {
    return id && id->d && rec_idisspecial(id, id->d) ? id->d : 0;
}
