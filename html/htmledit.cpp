// Structure editing of HTML texts at the cursor, and the markup commands of the view.
#include "html/htmledit.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "html/doctype.h"
#include "html/html.h"
#include "html/tagdlg.h"
#include "html/snip.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/redraw.h"

namespace {

constexpr uint32_t E_P = 16, E_DL = 156, E_DT = 164, E_DD = 148, E_LI = 441, E_OL = 552, E_UL = 768, E_TD = 724,
                   E_TH = 728, E_TR = 738, E_TABLE = 33642005;
constexpr uint32_t kDocType = 517955060;

bool is_name(unsigned char c) { return std::isalnum(c) || c == ':'; }
int name_len(const char* p) {
    int n = 0;
    while (p && is_name(static_cast<unsigned char>(p[n]))) n++;
    return n;
}
bool is_eol(char c) { return c == '\r' || c == '\n' || c == 0; }

uint32_t id_of_name(const char* p, int n) {
    char buf[16];
    if (n <= 0 || n > 15) return 0;
    for (int i = 0; i < n; i++) buf[i] = char(std::tolower(static_cast<unsigned char>(p[i])));
    buf[n] = 0;
    return id_pack(buf);
}

// The tag's element identifier (p at "<"), the closing flag into *closing.
uint32_t tag_elem(const char* p, bool* closing) {
    const bool c = p[1] == '/';
    if (closing) *closing = c;
    const char* q = p + (c ? 2 : 1);
    return id_of_name(q, name_len(q));
}

bool same_name_ci(const char* a, int an, const char* b, int bn) { return an == bn && strncasecmp(a, b, size_t(an)) == 0; }

const char* base_of(HTEXT t) { return text_cstr(t); }
int64_t cur(HTEXT t) { return text_getcur(t); }
std::string nl_of(HTEXT t) { return t->lfmode ? "\n" : "\r\n"; }

// Inserts at the cursor; the cursor ends after the bytes.
void ins(HTEXT t, const std::string& s) {
    if (s.empty()) return;
    const int64_t c = text_getcur(t);
    text_insbytes(t, s.data(), int64_t(s.size()));
    text_setcur(t, c + int64_t(s.size()));
}
void ins_at(HTEXT t, int64_t at, const std::string& s) {
    text_setcur(t, at);
    ins(t, s);
}
void del_range(HTEXT t, int64_t a, int64_t b) {
    if (b <= a) return;
    text_setcur(t, a);
    text_delete(t, b - a);
}

int64_t line_start(HTEXT t, int64_t pos) { return text_bol(t, pos); }
int64_t line_end(HTEXT t, int64_t pos) { return text_eolpos(t, pos); }
bool at_line_start(HTEXT t, int64_t pos) { return line_start(t, pos) == pos; }
bool at_line_end(HTEXT t, int64_t pos) { return line_end(t, pos) == pos; }

bool starts(const char* p, const char* s) { return strncmp(p, s, strlen(s)) == 0; }
bool starts_ci(const char* p, const char* s) { return strncasecmp(p, s, strlen(s)) == 0; }

bool in_set(uint32_t id, std::initializer_list<uint32_t> set) {
    for (uint32_t x : set)
        if (x == id) return true;
    return false;
}

bool is_continued(uint32_t id) { return in_set(id, {E_P, E_DD, E_DL, E_DT, E_LI, E_OL, E_TD, E_TR, E_UL, E_TABLE}); }
bool is_list(uint32_t id) { return id == E_OL || id == E_UL; }

// A selection of any extent (sel_nonempty asks for one within a line).
bool has_sel(HVIEW v) { return v->selmode && sel_start(v) != sel_end(v); }

bool doc_mode(HVIEW v) { return view_get_info(v, kDocType) != 0; }

void msg(const char* u8) { statmsg_printf("%s", cfg_u8(u8).c_str()); }

}  // namespace

bool html_is_block_id(uint32_t id) {
    return in_set(id, {16, 90, 148, 164, 316, 317, 318, 319, 320, 321, 441, 5530});
}

bool html_is_block_name(const char* name) { return name && html_is_block_id(id_of_name(name, name_len(name))); }

uint32_t html_charset_id(const char* name) {
    if (!name) return 0;
    size_t n = 0;
    while (name[n] && name[n] != '\t' && name[n] != ' ' && name[n] != '\r' && name[n] != '\n' && name[n] != ';' &&
           name[n] != '"')
        n++;
    static const struct {
        const char* name;
        uint32_t id;
    } codes[] = {{"shift_jis", 899767}, {"iso-2022-jp", 13303}, {"euc-jp", 7239}, {"utf-8", 27942}};
    for (const auto& c : codes)
        if (n == strlen(c.name) && strncasecmp(name, c.name, n) == 0) return c.id;
    return 0;
}

int html_blank_len(const char* at) {
    int n = 0;
    while (at && (at[n] == ' ' || at[n] == '\t')) n++;
    return n;
}

int html_quoted_len(const char* at) {
    if (!at || (*at != '"' && *at != '\'')) return 0;
    int n = 1;
    while (!is_eol(at[n]) && at[n] != *at) n++;
    return at[n] == *at ? n + 1 : n;
}

const char* html_find_closing(HTEXT t, const char* name, int flag) {
    if (!t || !name) return nullptr;
    const int n = name_len(name);
    if (n == 0) return nullptr;
    int depth = 0;
    for (const char* p = name + n; *p; p++) {
        if (*p != '<') continue;
        const bool closing = p[1] == '/';
        const char* q = p + (closing ? 2 : 1);
        if (name_len(q) != n || strncmp(q, name, size_t(n)) != 0) continue;
        if (flag == 0) return closing ? p : nullptr;
        if (!closing) {
            depth++;
        } else if (depth == 0) {
            return p;
        } else {
            depth--;
        }
    }
    return nullptr;
}

const char* html_open_elem(HTEXT t, const char* at, int flags) {
    if (!t || !at) return nullptr;
    const char* base = base_of(t);
    const char* want = nullptr;
    int wantn = 0;
    if (flags & HOE_SAMENAME) {
        if (at[0] != '<' || at[1] != '/') return nullptr;
        want = at + 2;
        wantn = name_len(want);
        if (!wantn) return nullptr;
    }
    std::vector<std::string> closed;
    for (int64_t i = (at - base) - 1; i >= 0; i--) {
        const char* p = base + i;
        if (*p != '<') continue;
        const int len = html_tag_len(p);
        if (len <= 0) continue;
        const bool closing = p[1] == '/';
        const char* nm = p + (closing ? 2 : 1);
        const int nn = name_len(nm);
        if (nn == 0) continue;
        std::string lname(nm, size_t(nn));
        for (char& c : lname) c = char(std::tolower(static_cast<unsigned char>(c)));
        const uint32_t id = id_of_name(nm, nn);
        if (closing) {
            if (!(flags & HOE_SAMENAME) || same_name_ci(nm, nn, want, wantn)) closed.push_back(lname);
        } else if (!html_is_single(nm) && !html_tag_selfclosed(p)) {
            bool was_closed = false;
            for (size_t i = closed.size(); i-- > 0;)
                if (closed[i] == lname) {
                    closed.erase(closed.begin() + long(i));
                    was_closed = true;
                    break;
                }
            if (!was_closed) {
                bool match;
                if (flags & HOE_SAMENAME)
                    match = same_name_ci(nm, nn, want, wantn);
                else if (flags & HOE_ANY)
                    match = true;
                else if (flags & HOE_CONTINUED)
                    match = is_continued(id);
                else if (flags & HOE_TABLE)
                    match = id == E_TABLE;
                else if (flags & HOE_CELL)
                    match = id == E_TD;
                else if (flags & HOE_LIST)
                    match = is_list(id);
                else if (flags & HOE_DEFLIST)
                    match = id == E_DL;
                else {
                    if (html_find_closing(t, nm, 1)) return nullptr;
                    match = true;
                }
                if (match) return p;
                // An open block that does not match: the search does not leave it.
                if (!(flags & HOE_SAMENAME) && (html_is_block_id(id) || id == E_TABLE)) return nullptr;
            }
        }
    }
    return nullptr;
}

int64_t html_skip_tags(HTEXT t, int flags) {
    if (!t) return 0;
    const char* base = base_of(t);
    const int64_t start = cur(t);
    const char* p = base + start;
    while (*p == '<') {
        const int len = html_tag_len(p);
        if (len <= 0) break;
        const bool closing = p[1] == '/';
        if (closing ? !(flags & 2) : !(flags & 1)) break;
        p += len;
    }
    if (p == base + start) return 0;
    if ((flags & 4) && !is_eol(*p)) return 0;
    text_setcur(t, p - base);
    return p - (base + start);
}

HTEXT html_split_line(HTEXT t, int64_t at, int flags) {
    if (!t) return nullptr;
    if (at_line_start(t, at)) return text_newstr("");
    const char* base = base_of(t);
    const int64_t le = line_end(t, at);
    const std::string line(base + at, size_t(le - at));
    size_t e = line.size();
    auto first = [&](const char* s) { return line.find(s); };
    if (flags & 1) {
        size_t f = first("</td");
        if (f == std::string::npos) f = first("</th");
        if (f == std::string::npos) f = first("</tr");
        if (f != std::string::npos) e = f;
    } else if (flags & 2) {
        const size_t f = first("</dt");
        if (f != std::string::npos) e = f;
    }
    std::string moved, kept;
    std::vector<std::string> opened;
    for (size_t i = 0; i < e;) {
        if (line[i] != '<') {
            moved += line[i++];
            continue;
        }
        const size_t gt = line.find('>', i);
        if (gt == std::string::npos || gt >= e) {
            kept += line.substr(i, e - i);
            break;
        }
        const std::string tag = line.substr(i, gt + 1 - i);
        const bool closing = tag.size() > 1 && tag[1] == '/';
        const char* nm = tag.c_str() + (closing ? 2 : 1);
        std::string lname(nm, size_t(name_len(nm)));
        for (char& c : lname) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (!closing) {
            if (!lname.empty()) opened.push_back(lname);
            moved += tag;
        } else {
            bool mine = false;
            for (size_t k = opened.size(); k-- > 0;)
                if (opened[k] == lname) {
                    opened.erase(opened.begin() + long(k));
                    mine = true;
                    break;
                }
            (mine ? moved : kept) += tag;
        }
        i = gt + 1;
    }
    del_range(t, at, at + int64_t(e));
    ins_at(t, at, kept);
    text_setcur(t, at + int64_t(kept.size()));
    return text_newstr(moved.c_str());
}

HTEXT html_split_rest(HTEXT t) {
    if (!t) return nullptr;
    HTEXT r = html_split_line(t, cur(t), 0);
    const int64_t c = cur(t);
    if (!at_line_start(t, c)) {
        const int64_t next = text_nextlinelog(t, c);
        if (next >= 0 && next > c) {
            text_setcur(t, next);
        } else {
            text_setcur(t, text_len(t));
            ins(t, nl_of(t));
        }
    }
    return r;
}

bool html_in_table(HTEXT t) { return t && html_open_elem(t, base_of(t) + cur(t), HOE_TABLE) != nullptr; }

void html_skip_tag(HTEXT t) {
    if (!t) return;
    const int len = html_tag_len(base_of(t) + cur(t));
    if (len > 0) text_setcur(t, cur(t) + len);
}

int html_complete_tag(HTEXT t) {
    if (!t) return 0;
    const char* base = base_of(t);
    const int64_t c = cur(t);
    auto word = [](unsigned char ch) { return std::isalnum(ch) || ch == '$' || ch == '_'; };
    int64_t a = c, e = c;
    const int64_t ls = line_start(t, c);
    while (a > ls && word(static_cast<unsigned char>(base[a - 1]))) a--;
    while (word(static_cast<unsigned char>(base[e]))) e++;
    if (a == e || !html_is_tag_name(base + a)) return 0;
    const std::string name(base + a, size_t(e - a));
    const bool single = html_is_single(base + a);
    int64_t lt = a;
    if (lt > ls && base[lt - 1] == '/') lt--;
    int64_t shift = 0;
    if (!(lt > ls && base[lt - 1] == '<')) {
        ins_at(t, lt, "<");
        shift = 1;
    }
    text_setcur(t, e + shift);
    std::string tail = (single && html_is_xhtml(t)) ? " />" : ">";
    ins(t, tail);
    if (HVIEW v = t->view) caret_sync(v);
    return 1;
}

namespace {

// Inserts s at the cursor, the cursor after it.
void put(HTEXT t, const std::string& s) { ins(t, s); }

// Inserts after the cursor, the cursor staying.
void put_after(HTEXT t, const std::string& s) {
    const int64_t c = cur(t);
    ins(t, s);
    text_setcur(t, c);
}

std::string name_at(const char* lt) {
    const char* nm = lt + (lt[1] == '/' ? 2 : 1);
    return std::string(nm, size_t(name_len(nm)));
}

}  // namespace

int html_smart_enter(HVIEW v) {
    if (!v || !v->text) return 1;
    HTEXT t = v->text;
    vcmd_send_event(v, 566276041, 0);
    caret_to_text(v);
    const bool doc = doc_mode(v);
    if (has_sel(v)) {
        if (!doc) {
            const int64_t a = sel_start(v), e = sel_end(v);
            ins_at(t, e, "</p>");
            ins_at(t, a, "<p>");
            sel_clear(v);
            view_set_info(v, 155860, 194905927);
            text_setcur(t, a);
            caret_sync(v);
        }
        return 1;
    }
    if (html_complete_tag(t)) {
        caret_sync(v);
        return 1;
    }
    const char* base = base_of(t);
    const int64_t c = cur(t);
    if (const char* open = html_open_elem(t, base + c, 0)) {
        const uint32_t id = tag_elem(open, nullptr);
        const std::string name = name_at(open);
        if (id == E_DL) {
            if (doc) {
                put(t, nl_of(t) + "<dt>");
                put_after(t, "</dt><dd></dd>" + nl_of(t) + "</dl>");
            } else {
                html_newline_indent(t, 1);
                put(t, "<dt>");
                const int64_t mark = cur(t);
                put(t, "</dt>");
                html_newline_indent(t, -1);
                put(t, "</dl>");
                text_setcur(t, mark);
            }
        } else if (is_list(id)) {
            if (doc)
                html_newline(t);
            else
                html_newline_indent(t, 1);
            put(t, "<li>");
            const int64_t mark = cur(t);
            put(t, "</li>");
            html_newline_indent(t, -1);
            put(t, "</" + name + ">");
            text_setcur(t, mark);
        } else if (id == E_TABLE) {
            html_newline_indent(t, doc ? 0 : 1);
            put(t, "<tr>");
            const int64_t mark = cur(t);
            put(t, "</tr>");
            html_newline_indent(t, doc ? 0 : -1);
            put(t, "</table>");
            text_setcur(t, mark);
        } else {
            put(t, "</" + name + ">");
        }
        caret_sync(v);
        return 1;
    }
    if (doc) {
        if (!at_line_start(t, c) && starts(base + c, "</")) html_skip_tags(t, 2);
        put(t, nl_of(t));
        caret_sync(v);
        return 1;
    }
    const char* open = html_open_elem(t, base + c, HOE_CONTINUED);
    const uint32_t id = open ? tag_elem(open, nullptr) : 0;
    const std::string name = open ? name_at(open) : std::string();
    auto to_eol = [&] { text_setcur(t, line_end(t, cur(t))); };
    if (!open) {
        if (!at_line_start(t, c)) {
            html_newline(t);
            html_newline(t);
        }
        put(t, "<p>");
        put_after(t, "</p>");
        vcmd_send_event(v, 432599094, 1);
    } else if (id == E_P) {
        put(t, "</p>");
        html_newline(t);
        html_newline(t);
        put(t, "<p>");
        vcmd_send_event(v, 432599094, 1);
    } else if (id == E_DD || id == E_DL) {
        to_eol();
        html_newline_indent(t, -1);
        html_newline(t);
        put(t, "<dt>");
        put_after(t, "</dt>");
    } else if (id == E_DT) {
        to_eol();
        html_newline_indent(t, 1);
        put(t, "<dd>");
        put_after(t, "</dd>");
    } else if (id == E_LI || id == E_TD) {
        put(t, "</" + name + ">");
        html_newline(t);
        put(t, "<" + name + ">");
    } else if (id == E_TR) {
        if (starts_ci(base_of(t) + cur(t), "</tr>")) {
            put(t, nl_of(t));
            text_setcur(t, line_start(t, text_prevlinelog(t, cur(t))));
        }
        to_eol();
        html_newline_indent(t, 1);
        put(t, "<td>");
        put_after(t, "</td>");
    } else if (id == E_TABLE) {
        to_eol();
        html_newline(t);
        put(t, "<tr>");
        put_after(t, "</tr>");
    }
    caret_sync(v);
    return 1;
}

namespace {

// The identifier of the opening (closing 0) or closing (1) tag that begins the line of pos.
uint32_t line_head_tag(HTEXT t, int64_t pos, bool closing) {
    const char* p = base_of(t) + line_start(t, pos);
    if (*p != '<' || html_tag_len(p) <= 0) return 0;
    bool c;
    const uint32_t id = tag_elem(p, &c);
    return c == closing ? id : 0;
}

// The text of a view in HTML-document mode, its cursor at the caret; null in HTML source.
HTEXT doc_text(HVIEW v) {
    if (!v || !v->text || !doc_mode(v)) return nullptr;
    caret_to_text(v);
    return v->text;
}

std::string take(HTEXT r) {
    std::string s = r ? std::string(text_cstr(r), size_t(text_len(r))) : std::string();
    if (r) text_free(r);
    return s;
}

}  // namespace

int html_split_element(HVIEW v) {
    HTEXT t = doc_text(v);
    if (!t) return 0;
    const int64_t c = cur(t);
    const uint32_t A = line_head_tag(t, c, false), B = line_head_tag(t, c, true);
    const bool eol = at_line_end(t, c), bol = at_line_start(t, c);
    const std::string nl = nl_of(t);
    auto list_split = [&] {
        const std::string r = take(html_split_rest(t));
        const int64_t at = cur(t);
        ins(t, "<li>" + r + "</li>" + nl);
        text_setcur(t, at + 4);
        vcmd_send_event(v, 257888496, 0);
    };
    const char* here = base_of(t) + c;
    if (A == E_LI || (is_list(A) && eol)) {
        list_split();
    } else if ((B != E_OL || A != E_UL || !bol) && !html_open_elem(t, here, HOE_LIST)) {
        if (A == E_DT || (A == E_DL && eol) || (B == E_DL && bol) || html_open_elem(t, here, HOE_DEFLIST)) {
            std::string r = take(html_split_line(t, c, 0));
            const size_t dd = r.find("<dd");
            if (dd != std::string::npos) {
                text_setcur(t, line_end(t, cur(t)));
                ins(t, "<dd></dd>");
                r.insert(dd, "</dt>");
                r.insert(0, "<dt>");
            } else {
                r = "<dt></dt><dd>" + r + "</dd>";
            }
            if (!at_line_start(t, cur(t))) {
                const int64_t next = text_nextlinelog(t, cur(t));
                if (next > cur(t)) {
                    text_setcur(t, next);
                } else {
                    text_setcur(t, text_len(t));
                    ins(t, nl);
                }
            }
            const int64_t at = cur(t);
            ins(t, r + nl);
            text_setcur(t, at + 4);
        } else if (!html_in_table(t)) {
            const std::string r = take(html_split_rest(t));
            const int64_t at = cur(t);
            ins(t, "<p>" + r + "</p>" + nl);
            text_setcur(t, at + 3);
            vcmd_send_event(v, 432599094, 1);
        } else {
            std::string r = take(html_split_rest(t));
            size_t cell = r.find("<td");
            std::string kind = "td";
            if (cell == std::string::npos) {
                cell = r.find("<th");
                if (cell != std::string::npos) kind = "th";
            }
            if (cell == std::string::npos) cell = r.size();
            r.insert(cell, "</" + kind + ">");
            r.insert(0, "<" + kind + ">");
            const int64_t at = cur(t);
            ins(t, "<tr>" + r + "</tr>" + nl);
            text_setcur(t, at + 4 + int64_t(kind.size()) + 2);
        }
    } else {
        list_split();
    }
    caret_sync(v);
    return 1;
}

int html_next_cell(HVIEW v) {
    HTEXT t = doc_text(v);
    if (!t) return 0;
    if (has_sel(v)) return 1;
    const char* base = base_of(t);
    const int64_t c = cur(t);
    if (html_in_table(t)) {
        const std::string r = take(html_split_line(t, c, 1));
        base = base_of(t);
        const char* p = base + cur(t);
        uint32_t kind = 0;
        if (*p == '<' && p[1] == '/') {
            const uint32_t id = tag_elem(p, nullptr);
            if (id == E_TD || id == E_TH) {
                kind = id;
                html_skip_tag(t);
            } else if (id == E_TR) {
                const int64_t ls = line_start(t, cur(t));
                kind = text_range_string(t, ls, line_end(t, ls)).find("<th") != std::string::npos ? E_TH : E_TD;
            }
        }
        if (kind) {
            const std::string k = kind == E_TH ? "th" : "td";
            const int64_t at = cur(t);
            ins(t, "<" + k + ">" + r + "</" + k + ">");
            text_setcur(t, at + int64_t(k.size()) + 2);
        } else {
            put_after(t, r);
        }
    } else if (html_open_elem(t, base + c, HOE_DEFLIST)) {
        const int64_t ls = line_start(t, c);
        const std::string line = text_range_string(t, ls, line_end(t, ls));
        const size_t dd = line.find("<dd");
        if (dd != std::string::npos) {
            const int len = html_tag_len(base + ls + int64_t(dd));
            text_setcur(t, ls + int64_t(dd) + (len > 0 ? len : 3));
        } else {
            const std::string r = take(html_split_line(t, c, 2));
            text_setcur(t, line_end(t, cur(t)));
            const int64_t at = cur(t);
            ins(t, "<dd>" + r + "</dd>");
            text_setcur(t, at + 4);
        }
    } else {
        return 0;
    }
    caret_sync(v);
    return 1;
}

int html_doc_info_mode(HVIEW v, int mode) { return html_doc_info_dialog(v, 2 * mode + 1); }

int html_keep_in_block(HVIEW v) {
    HTEXT t = doc_text(v);
    if (!t) return 0;
    const char* base = base_of(t);
    const int64_t c = cur(t);
    if (at_line_start(t, c) && base[c] == '<' && base[c + 1] != '/' && html_tag_len(base + c) > 0 &&
        html_is_block_id(tag_elem(base + c, nullptr))) {
        html_skip_tags(t, 1);
    } else if (at_line_end(t, c) && c > 0 && base[c - 1] == '>') {
        const int64_t ls = line_start(t, c);
        int64_t lt = c - 1;
        while (lt >= ls && base[lt] != '<') lt--;
        if (lt >= ls) {
            bool closing;
            const uint32_t id = tag_elem(base + lt, &closing);
            if ((closing && html_is_block_id(id)) || (!closing && id == 90)) text_setcur(t, lt);
        }
    }
    caret_sync(v);
    return 0;
}

// ---- Markup commands ----

namespace {

constexpr uint32_t C_PARTNER = 1577646774, C_REMOVE = 43815360, C_TOGGLE = 1578305131, C_COMMENT = 43833505,
                   C_ENCLOSE = 43834800, C_NEXTGAP = 1577633054, C_PREVGAP = 1577633056, C_JOIN = 1577775475,
                   C_ATTRNEXT = 1578052814, C_ATTRPREV = 1578052816, C_UNIFY = 1578003823;

const char kNotTag[] = "カーソル位置がタグではありません。";
const char kNoPartner[] = "対応するタグが見つかりません";
const char kNoCommentEnd[] = "コメントの終了タグが段落内にありません。";

// The "<" of the tag the cursor is on or inside, or -1.
int64_t tag_at_cursor(HTEXT t, int64_t c) {
    const char* base = base_of(t);
    if (base[c] == '<') return c;
    for (const char* p = base + c; !is_eol(*p); p++) {
        if (*p == '<') return -1;
        if (*p == '>') {
            const int64_t ls = line_start(t, c);
            for (int64_t q = c - 1; q >= ls; q--) {
                if (base[q] == '>') return -1;
                if (base[q] == '<') return q;
            }
            return -1;
        }
    }
    return -1;
}

// The partner tag's "<" of the tag at lt, or -1.
int64_t partner_of(HTEXT t, int64_t lt) {
    const char* base = base_of(t);
    const char* p = base + lt;
    if (p[1] == '/') {
        const char* o = html_open_elem(t, p, HOE_SAMENAME);
        return o ? o - base : -1;
    }
    if (html_is_single(p + 1) || html_tag_selfclosed(p)) return -1;
    if (html_token_len(p + 1) == 0) return -1;
    const char* c = html_find_closing(t, p + 1, 1);
    return c ? c - base : -1;
}

int leading_tabs(HTEXT t, int64_t ls) {
    const char* p = base_of(t) + ls;
    int n = 0;
    while (p[n] == '\t') n++;
    return n;
}

// Deletes the line at ls when it holds only TABs (up to max of them; max < 0: any).
bool delete_if_blank(HTEXT t, int64_t ls, int max) {
    const char* p = base_of(t) + ls;
    int n = 0;
    while (p[n] == '\t') n++;
    if (max >= 0 && n > max) return false;
    if (!is_eol(p[n]) || (p[n] == 0 && n == 0 && ls == text_len(t))) return false;
    const int64_t next = text_nextlinelog(t, ls);
    del_range(t, ls, next > ls ? next : text_len(t));
    return true;
}

int remove_pair(HVIEW v, HTEXT t, int64_t c) {
    const int64_t lt = tag_at_cursor(t, c);
    if (lt < 0) {
        msg(kNotTag);
        return 0;
    }
    const int64_t other = partner_of(t, lt);
    const bool at_closing = base_of(t)[lt + 1] == '/';
    if (other < 0) {
        del_range(t, lt, lt + html_tag_len(base_of(t) + lt));
        text_setcur(t, lt);
        caret_sync(v);
        return 1;
    }
    const int64_t a = std::min(lt, other);
    int64_t b = std::max(lt, other);
    const int alen = html_tag_len(base_of(t) + a), blen = html_tag_len(base_of(t) + b);
    del_range(t, a, a + alen);
    b -= alen;
    del_range(t, b, b + blen);
    int64_t cursor_a = a;
    const int64_t als = line_start(t, a);
    int64_t bls = line_start(t, b);
    if (als != bls) {
        const int tabs = leading_tabs(t, als);
        int64_t walk;
        const int64_t before = text_len(t);
        if (delete_if_blank(t, als, tabs)) {
            const int64_t gone = before - text_len(t);
            bls -= gone;
            b -= gone;
            cursor_a = als;
            walk = als;
        } else {
            walk = text_nextlinelog(t, als);
        }
        if (walk >= 0 && walk < bls && leading_tabs(t, walk) > tabs) {
            for (int64_t ls = walk; ls >= 0 && ls < bls;) {
                if (base_of(t)[ls] == '\t') {
                    del_range(t, ls, ls + 1);
                    bls--;
                    b--;
                }
                const int64_t next = text_nextlinelog(t, ls);
                if (next <= ls) break;
                ls = next;
            }
        }
        if (delete_if_blank(t, bls, -1)) b = bls;
    }
    text_setcur(t, std::min(at_closing ? b : cursor_a, text_len(t)));
    caret_sync(v);
    return 1;
}

int toggle_empty(HVIEW v, HTEXT t, int64_t c) {
    const int64_t lt = tag_at_cursor(t, c);
    if (lt < 0) {
        msg(kNotTag);
        return 0;
    }
    const char* p = base_of(t) + lt;
    const int len = html_tag_len(p);
    if (html_tag_selfclosed(p)) {
        int64_t slash = lt + len - 2;
        int64_t from = slash;
        if (from > lt && base_of(t)[from - 1] == ' ') from--;
        const bool opening = p[1] != '/' && html_token_len(p + 1) > 0;
        const std::string name(p + 1, size_t(html_token_len(p + 1)));
        del_range(t, from, slash + 1);
        if (opening) ins_at(t, lt + len - (slash + 1 - from), "</" + name + ">");
        text_setcur(t, lt);
        caret_sync(v);
        return 1;
    }
    const int64_t other = partner_of(t, lt);
    if (other < 0) {
        msg(kNoPartner);
        return 0;
    }
    const int64_t open = std::min(lt, other), close = std::max(lt, other);
    del_range(t, close, close + html_tag_len(base_of(t) + close));
    const int olen = html_tag_len(base_of(t) + open);
    ins_at(t, open + olen - 1, "/");
    text_setcur(t, open);
    caret_sync(v);
    return 1;
}

int comment_toggle(HVIEW v, HTEXT t, int64_t c) {
    const int64_t ls = line_start(t, c), le = line_end(t, c);
    const std::string line = text_range_string(t, ls, le);
    const size_t o = line.find("<!--");
    if (o != std::string::npos) {
        const size_t e = line.find("-->", o + 4);
        if (e == std::string::npos) {
            msg(kNoCommentEnd);
            return 0;
        }
        int64_t keep = c;
        del_range(t, ls + int64_t(e), ls + int64_t(e) + 3);
        if (keep > ls + int64_t(e)) keep -= std::min<int64_t>(3, keep - (ls + int64_t(e)));
        del_range(t, ls + int64_t(o), ls + int64_t(o) + 4);
        if (keep > ls + int64_t(o)) keep -= std::min<int64_t>(4, keep - (ls + int64_t(o)));
        text_setcur(t, keep);
    } else {
        ins_at(t, le, "-->");
        ins_at(t, ls, "<!--");
        text_setcur(t, c + 4);
    }
    caret_sync(v);
    return 1;
}

// The selection history of the enclosing-element selection.
struct History {
    std::vector<std::pair<int64_t, int64_t>> lines;
    bool repeat = false;
    size_t step = 0;
} g_hist;

void select_range(HVIEW v, int64_t a, int64_t b) {
    text_setcur(v->text, b);
    sel_set_range(v, b, a);
    caret_sync(v);
}

int select_enclosing(HVIEW v, HTEXT t, int64_t c) {
    const bool had = has_sel(v);
    if (g_hist.repeat && !had) {
        g_hist = History{};
    }
    if (!had) g_hist.lines.clear();
    const int64_t s0 = had ? sel_start(v) : c, e0 = had ? sel_end(v) : c;
    if (g_hist.repeat) {
        if (g_hist.step == 0) {
            g_hist = History{};
            sel_clear(v);
            text_setcur(t, c);
            caret_sync(v);
            return 0;
        }
        g_hist.step--;
        const auto [a, b] = g_hist.lines[g_hist.step];
        select_range(v, a, b);
        return 1;
    }
    const char* base = base_of(t);
    int depth = 0;
    int64_t closing = -1;
    for (const char* p = base + e0; *p; p++) {
        if (*p != '<') continue;
        const int len = html_tag_len(p);
        if (len <= 0 || p[1] == '!' || p[1] == '?') continue;
        if (p[1] == '/') {
            if (depth == 0) {
                closing = p - base;
                break;
            }
            depth--;
        } else if (!html_is_single(p + 1) && !html_tag_selfclosed(p)) {
            depth++;
        }
        p += len - 1;
    }
    const char* open = closing >= 0 ? html_open_elem(t, base + closing, HOE_SAMENAME) : nullptr;
    if (open && open - base <= s0) {
        const int64_t oa = open - base, ob = oa + html_tag_len(open);
        const int64_t ca = closing, cb = ca + html_tag_len(base + closing);
        int64_t a = ob, b = ca;
        if (had && s0 == ob && e0 == ca) a = oa, b = cb;
        if (had && s0 <= a && e0 >= b && !(s0 == a && e0 == b)) a = oa, b = cb;
        select_range(v, a, b);
        g_hist.lines.push_back({a, b});
        return 1;
    }
    if (had && !g_hist.lines.empty() && g_hist.lines.back() == std::make_pair(s0, e0)) {
        g_hist.repeat = true;
        g_hist.step = g_hist.lines.size() - 1;
        if (g_hist.step == 0) {
            g_hist = History{};
            sel_clear(v);
            caret_sync(v);
            return 0;
        }
        g_hist.step--;
        const auto [a, b] = g_hist.lines[g_hist.step];
        select_range(v, a, b);
        return 1;
    }
    g_hist = History{};
    sel_clear(v);
    text_setcur(t, c);
    caret_sync(v);
    return 0;
}

int move_gap(HVIEW v, HTEXT t, int64_t c, bool forward) {
    const char* base = base_of(t);
    const int64_t n = text_len(t);
    auto stop = [&](int64_t q) {
        return q > 0 && q < n && ((base[q - 1] == '"' && base[q] == '"') || (base[q - 1] == '>' && base[q] == '<'));
    };
    int64_t q = c;
    for (;;) {
        q += forward ? 1 : -1;
        if (q <= 0 || q >= n) {
            text_setcur(t, c);
            caret_sync(v);
            return 0;
        }
        if (stop(q)) break;
    }
    text_setcur(t, q);
    sel_clear(v);
    caret_sync(v);
    return 1;
}

int join_lines(HVIEW v, HTEXT t) {
    if (!has_sel(v)) return 0;
    const int64_t a = sel_start(v);
    int64_t e = sel_end(v);
    if (line_start(t, a) == line_start(t, e)) return 0;
    while (line_start(t, a) != line_start(t, e)) {
        const int64_t le = line_end(t, a);
        const int64_t next = text_nextlinelog(t, a);
        if (next <= le) break;
        int64_t b = next + html_blank_len(base_of(t) + next);
        if (b > e) b = std::max(next, e);
        del_range(t, le, b);
        e -= b - le;
    }
    select_range(v, a, e);
    return 1;
}

bool word_ch(unsigned char ch) { return std::isalnum(ch) || ch == '-' || ch == '_' || ch == ':' || ch == '$'; }

int attr_select(HVIEW v, HTEXT t, int64_t c, bool next) {
    const char* base = base_of(t);
    int64_t s = c, e = c;
    if (sel_nonempty(v)) s = sel_start(v), e = sel_end(v);
    const bool selected = s != e;
    const int64_t lt = snip_find_tag(t, s);
    const char* tag = lt >= 0 ? base + lt : nullptr;
    const int64_t gt = lt >= 0 ? lt + html_tag_len(tag) - 1 : -1;
    if (lt >= 0 && gt > lt && s > lt && s <= gt) {
        // Exactly a quoted value's inside.
        if (selected && s > 0 && (base[s - 1] == '"' || base[s - 1] == '\'') && base[e] == base[s - 1]) {
            if (next) {
                const std::string val(base + s, size_t(e - s));
                const size_t sp = val.find(' ');
                if (sp != std::string::npos) {
                    select_range(v, s, s + int64_t(sp));
                    return 1;
                }
                s = e = e + 1;
            } else {
                int64_t q = s - 1;
                while (q > lt && (base[q - 1] == '=' || base[q - 1] == ' ')) q--;
                while (q > lt && word_ch(static_cast<unsigned char>(base[q - 1]))) q--;
                select_range(v, q, e + 1);
                return 1;
            }
        } else if (!next && s > lt + 1 && (base[s - 1] == '"' || base[s - 1] == '\'')) {
            int64_t q = s - 2;
            while (q > lt && base[q] != base[s - 1]) q--;
            if (q > lt) {
                select_range(v, q + 1, s - 1);
                return 1;
            }
        }
        if (next) {
            int64_t q = selected ? e : s;
            if (base[q] == '"' || base[q] == '\'') q += html_quoted_len(base + q);
            if (word_ch(static_cast<unsigned char>(base[q]))) {
                while (word_ch(static_cast<unsigned char>(base[q]))) q++;
                if (base[q] == '=') {
                    q++;
                    if (base[q] == '"' || base[q] == '\'') q += html_quoted_len(base + q);
                }
                while (base[q] == ' ') q++;
            }
            while (q < gt && !std::isalpha(static_cast<unsigned char>(base[q]))) {
                if (base[q] == '"' || base[q] == '\'') {
                    q += html_quoted_len(base + q);
                    continue;
                }
                q++;
            }
            if (q < gt) {
                int64_t b = q;
                while (word_ch(static_cast<unsigned char>(base[b]))) b++;
                if (base[b] == '=') {
                    b++;
                    if (base[b] == '"' || base[b] == '\'')
                        b += html_quoted_len(base + b);
                    else
                        while (b < gt && base[b] != ' ') b++;
                }
                select_range(v, q, b);
                return 1;
            }
        } else {
            int64_t q = s;
            while (q > lt + 1 && (base[q - 1] == ' ' || base[q - 1] == '"' || base[q - 1] == '\'' || base[q - 1] == '='))
                q--;
            const int64_t b = q;
            while (q > lt + 1 && word_ch(static_cast<unsigned char>(base[q - 1]))) q--;
            if (q < b && q > lt + 1) {
                select_range(v, q, b);
                return 1;
            }
        }
    }
    if (next) {
        int64_t q = gt >= 0 && s <= gt ? gt + 1 : e;
        for (; base[q]; q++)
            if (base[q] == '<' && std::isalpha(static_cast<unsigned char>(base[q + 1]))) {
                const int n = html_token_len(base + q + 1);
                select_range(v, q + 1, q + 1 + n);
                return 1;
            }
    } else {
        for (int64_t q = (lt >= 0 ? lt : s) - 1; q >= 0; q--) {
            if (base[q] != '<' || html_token_len(base + q + 1 + (base[q + 1] == '/')) == 0) continue;
            const int len = html_tag_len(base + q);
            if (len <= 0) continue;
            int64_t b = q + len - 1;
            while (b > q && (base[b - 1] == '/' || base[b - 1] == '"' || base[b - 1] == '\'' || base[b - 1] == ' ')) b--;
            int64_t a = b;
            while (a > q + 1 && word_ch(static_cast<unsigned char>(base[a - 1]))) a--;
            if (a < b) {
                select_range(v, a, b);
                return 1;
            }
        }
    }
    return 0;
}

int unify_css(HVIEW v, HTEXT t, int64_t c) {
    const char* base = base_of(t);
    int64_t open = c - 1;
    while (open >= 0 && base[open] != '{') open--;
    const char* close = strchr(base + c, '}');
    if (open < 0 || !close) return 0;
    const int64_t closepos = close - base;
    const int64_t ls = line_start(t, c), le = line_end(t, c);
    int64_t colon = -1;
    for (int64_t q = c; q >= ls; q--)
        if (base[q] == ':') {
            colon = q;
            break;
        }
    if (colon < 0)
        for (int64_t q = c; q < le; q++)
            if (base[q] == ':') {
                colon = q;
                break;
            }
    if (colon < 0) return 0;
    int64_t ve = colon + 1;
    while (ve < le && base[ve] != ';') ve++;
    const std::string value(base + colon + 1, size_t(ve - colon - 1));
    int64_t ne = colon;
    while (ne > ls && (base[ne - 1] == ' ' || base[ne - 1] == '\t')) ne--;
    int64_t ns = ne;
    while (ns > ls && (std::isalnum(static_cast<unsigned char>(base[ns - 1])) || base[ns - 1] == '-')) ns--;
    if (ns == ne) return 0;
    const std::string name(base + ns, size_t(ne - ns));
    int64_t keep = c;
    int64_t end = closepos;
    for (int64_t q = open + 1; q + int64_t(name.size()) <= end;) {
        base = base_of(t);
        const bool whole = strncmp(base + q, name.c_str(), name.size()) == 0 &&
                           !std::isalnum(static_cast<unsigned char>(base[q - 1])) && base[q - 1] != '-' &&
                           !std::isalnum(static_cast<unsigned char>(base[q + int64_t(name.size())])) &&
                           base[q + int64_t(name.size())] != '-';
        if (!whole) {
            q++;
            continue;
        }
        int64_t p = q + int64_t(name.size());
        while (base[p] == ' ' || base[p] == '\t') p++;
        if (base[p] != ':') {
            q++;
            continue;
        }
        const int64_t vs = p + 1, lend = line_end(t, vs);
        int64_t semi = vs;
        while (semi < lend && base[semi] != ';') semi++;
        if (semi >= lend) {
            q = vs;
            continue;
        }
        if (text_range_string(t, vs, semi) != value) {
            del_range(t, vs, semi);
            ins_at(t, vs, value);
            const int64_t d = int64_t(value.size()) - (semi - vs);
            if (keep > vs) keep = keep >= semi ? keep + d : std::min(keep, vs + int64_t(value.size()));
            end += d;
            semi += d;
        }
        q = semi + 1;
    }
    text_setcur(t, keep);
    caret_sync(v);
    return 1;
}

}  // namespace

int html_markup_command(HVIEW v, uint32_t id) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    caret_to_text(v);
    const int64_t c = cur(t);
    switch (id) {
    case C_PARTNER: {
        const int64_t lt = tag_at_cursor(t, c);
        int64_t to = -1;
        if (lt >= 0) {
            to = partner_of(t, lt);
        } else if (const char* o = html_open_elem(t, base_of(t) + c, HOE_ANY)) {
            to = o - base_of(t);
        }
        if (to < 0) {
            msg(kNoPartner);
            return 0;
        }
        text_setcur(t, to);
        caret_sync(v);
        return 1;
    }
    case C_REMOVE: return remove_pair(v, t, c);
    case C_TOGGLE: return toggle_empty(v, t, c);
    case C_COMMENT: return comment_toggle(v, t, c);
    case C_ENCLOSE: return select_enclosing(v, t, c);
    case C_NEXTGAP: return move_gap(v, t, c, true);
    case C_PREVGAP: return move_gap(v, t, c, false);
    case C_JOIN: return join_lines(v, t);
    case C_ATTRNEXT: return attr_select(v, t, c, true);
    case C_ATTRPREV: return attr_select(v, t, c, false);
    case C_UNIFY: return unify_css(v, t, c);
    default: return 0;
    }
}
