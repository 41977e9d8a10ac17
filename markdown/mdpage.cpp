// Pages of a rendering: directives, split, table of contents, footnotes, and the page files.
#include "markdown/mdpage.h"
#include "html/htmlchr.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <chrono>
#include <string>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "html/doctype.h"
#include "html/html.h"
#include "markdown/css.h"
#include "markdown/mdblock.h"
#include "mail/ftpq.h"
#include "markdown/mdinline.h"
#include "markup/styletype.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "host/modal.h"
#include "text/textline.h"

namespace {

constexpr uint32_t KEY_DOCTYPE = 5727, KEY_MDOPTS = 793506534;
constexpr uint32_t DEFAULT_DOCTYPE = 537094242;
constexpr char DATE_LINE[] = "<meta http-equiv=\"zavu-output-date\" content=\"";

// 保存できませんでした。\n%s
const char kSaveFailed[] = "\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42\n%s";
// 出力先のHTMLファイルは編集されているか、当ソフトウェアで作成されたファイルではありません。\n%s\n出力しますか？\n
const char kOverwriteAsk[] =
    "\x8Fo\x97\xCD\x90\xE6\x82\xCCHTML\x83t\x83@\x83\x43\x83\x8B\x82\xCD\x95\xD2\x8FW\x82\xB3\x82\xEA\x82\xC4\x82\xA2"
    "\x82\xE9\x82\xA9\x81\x41\x93\x96\x83\x5C\x83t\x83g\x83\x45\x83\x46\x83\x41\x82\xC5\x8D\xEC\x90\xAC\x82\xB3\x82\xEA"
    "\x82\xBD\x83t\x83@\x83\x43\x83\x8B\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42\n%s\n\x8Fo\x97\xCD"
    "\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n";
// HTML出力をスキップしました。\n%s\n
const char kSkipped[] = "HTML\x8Fo\x97\xCD\x82\xF0\x83X\x83L\x83\x62\x83v\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n%s\n";
// 出力済: %s / 更新なし: %s\n
const char kWrittenStatus[] = "\x8Fo\x97\xCD\x8D\xCF: %s";
const char kWritten[] = "\x8Fo\x97\xCD\x8D\xCF: %s\n";
const char kUnchanged[] = "\x8DX\x90V\x82\xC8\x82\xB5: %s\n";
// （カーソル位置へジャンプ）
const char kCaretLink[] = "\x81i\x83J\x81[\x83\x5C\x83\x8B\x88\xCA\x92u\x82\xD6\x83W\x83\x83\x83\x93\x83v\x81j";

HTEXT page_rec(HTEXT page, bool create) {
    if (!page) return nullptr;
    if (create) tobj_propsetint(page, TP_PROPS, 1);
    return tobj_props(page);
}

std::string page_name(HTEXT page) {
    const char* n = page ? tobj_getstr(page, TP_NAME) : nullptr;
    return n ? n : "";
}

std::string rec_str(HTEXT rec, uint32_t id) {
    char* p = rec ? rec_getdup(rec, id) : nullptr;
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

std::string file_part(const std::string& path) {
    const size_t s = path.rfind('/');
    return s == std::string::npos ? path : path.substr(s + 1);
}

// The bytes of the document's file, or false when it cannot be read.
bool read_file(const std::string& path, std::string* out) {
    std::ifstream f(file_native_utf8(path.c_str()), std::ios::binary);
    if (!f) return false;
    std::stringstream s;
    s << f.rdbuf();
    *out = s.str();
    return true;
}

std::string no_cr(const std::string& s) {
    std::string o;
    o.reserve(s.size());
    for (char c : s)
        if (c != '\r') o += c;
    return o;
}

std::string utc_stamp(time_t now) {
    struct tm tm {};
    gmtime_r(&now, &tm);
    char b[32];
    snprintf(b, sizeof b, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
             tm.tm_min, tm.tm_sec);
    return b;
}

// The date of the output-date line as UTC seconds, -1 without one.
int64_t stamp_of(const std::string& s) {
    const size_t at = s.find(DATE_LINE);
    if (at == std::string::npos) return -1;
    const char* p = s.c_str() + at + strlen(DATE_LINE);
    int f[6]{};
    const char seps[] = "// ::";
    for (int k = 0; k < 6; k++) {
        int v = 0;
        while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
        f[k] = v;
        if (k < 5) {
            if (*p != seps[k]) break;
            p++;
        }
    }
    struct tm tm {};
    tm.tm_year = f[0] - 1900, tm.tm_mon = f[1] - 1, tm.tm_mday = f[2];
    tm.tm_hour = f[3], tm.tm_min = f[4], tm.tm_sec = f[5];
    return int64_t(timegm(&tm));
}

// The text of the table-of-contents title: tags left out, "&nbsp;" a space, the rest escaped.
std::string toc_title(const std::string& s) {
    std::string o;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '<' && i + 1 < s.size() &&
            (std::isalpha(static_cast<unsigned char>(s[i + 1])) ||
             (s[i + 1] == '/' && i + 2 < s.size() && std::isalpha(static_cast<unsigned char>(s[i + 2]))))) {
            const int n = html_tag_len(s.c_str() + i);
            if (n > 0) {
                i += size_t(n);
                continue;
            }
        }
        if (c == '&' && s.compare(i, 6, "&nbsp;") == 0) {
            o += ' ';
            i += 6;
            continue;
        }
        if (c == '&') o += "&amp;";
        else if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else o += c;
        i++;
    }
    return o;
}

// A directive's value: after the first ":" following the name, blanks skipped, to the line end.
std::string value_after(const char* p, const char* colon) {
    const char* v = colon + 1;
    while (*v == ' ' || *v == '\t') v++;
    const char* e = v;
    while (*e && *e != '\r' && *e != '\n') e++;
    while (e > v && (e[-1] == ' ' || e[-1] == '\t')) e--;
    (void)p;
    return std::string(v, size_t(e - v));
}

// A page name a directive may give: relative and inside the document's folder.
bool name_ok(const std::string& n) {
    if (n.empty() || n[0] == '/' || html_haschr(n.data(), n.data() + n.size(), "\\:")) return false;
    for (size_t a = 0; a <= n.size();) {
        size_t b = n.find('/', a);
        if (b == std::string::npos) b = n.size();
        if (n.compare(a, b - a, "..") == 0 && b - a == 2) return false;
        a = b + 1;
    }
    return true;
}

void set_toc_levels(MDHTMLOUT* st, const std::string& v) {
    for (int& l : st->toc_levels) l = 0;
    bool any = false;
    for (size_t i = 0; i < v.size();) {
        if (!std::isdigit(static_cast<unsigned char>(v[i]))) {
            i++;
            continue;
        }
        int a = 0;
        while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) a = a * 10 + (v[i++] - '0');
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) i++;
        int b = a;
        if (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) {
            b = 0;
            while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) b = b * 10 + (v[i++] - '0');
        } else if (i < v.size() && (v[i] == '-' || v[i] == '.')) {
            b = 6;
            i++;
        }
        for (int l = a; l <= b && l < 10; l++)
            if (l >= 0) st->toc_levels[l] = 1, any = true;
    }
    if (!any)
        for (int l = 2; l <= 6; l++) st->toc_levels[l] = 1;
}

}  // namespace

void md_toc_anchor(MDHTMLOUT* st, int level, int mode) {
    if (level < 1 || level > 9) return;
    st->toc_counters[level]++;
    if (mode == 2) return;
    std::string s = mode == 1 ? "<a name=\"toc-" : "<a href=\"#toc-";
    for (int l = 1; l <= level; l++) {
        if (l > 1) s += '-';
        s += std::to_string(st->toc_counters[l]);
    }
    s += mode == 1 ? "\"></a>" : "\">";
    md_put(md_target(st), s.c_str());
}

void md_page_set_name(HTEXT page, const char* name, int folder) {
    if (!page || !name) return;
    HTEXT p = text_newstr(page_name(page).c_str());
    if (!p) return;
    path_join(p, name);
    std::string s = text_string(p);
    text_free(p);
    const std::string leaf = file_part(s);
    if (leaf.empty() || (folder && file_is_dir(s.c_str()))) {
        if (!s.empty() && s.back() != '/') s += '/';
        s += "index";
    }
    const std::string last = file_part(s);
    if (last.find('.') == std::string::npos) s += ".html";
    path_make_folders(s.c_str());
    tobj_setstr(page, TP_NAME, s.c_str());
}

void md_page_name_next(MDHTMLOUT* st) {
    if (!st->split_level || !st->out) return;
    md_page_set_name(st->out, ("page" + std::to_string(st->page_count + 1)).c_str(), 0);
}

void md_directive(MDHTMLOUT* st, const char* line) {
    if (!st || !line) return;
    const char* p = line;
    while (*p == ' ' || *p == '\t') p++;
    if (*p != '[') return;
    p++;
    auto word = [](const char*& q) {
        const char* a = q;
        while (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_') q++;
        return std::string(a, size_t(q - a));
    };
    const char* q = p;
    const std::string name = word(q);
    std::string second;
    if (*q == '-') {
        q++;
        second = word(q);
    }
    const char* colon = strchr(q, ':');
    const char* eol = strpbrk(q, "\r\n");
    if (colon && eol && colon > eol) colon = nullptr;
    const std::string value = colon ? value_after(p, colon) : std::string();
    const uint32_t n1 = id_pack(name.c_str()), n2 = second.empty() ? 0 : id_pack(second.c_str());
    if (n1 == 26463 && n2 == 0) {
        if (st->toc_line) return;
        st->toc_line = int(text_linenum(st->out, text_getcur(st->out)));
        if (st->toc_line <= 0) st->toc_line = 1;
        set_toc_levels(st, value);
        return;
    }
    if (n1 == 8512 && n2 == 943219208) {
        if ((st->mode & 3) == 0 && !value.empty()) {
            text_free(st->upload_folder);
            st->upload_folder = text_newstr(value.c_str());
        }
        return;
    }
    if (n1 == 109411 && n2 == 943219208) {
        if (value.empty()) return;
        if (!name_ok(value)) {
            win_trace("md: page name refused: %s\n", value.c_str());
            return;
        }
        st->site_flags |= 1;
        md_page_set_name(st->out, (value + (value.back() == '/' ? "" : "/") + "index.html").c_str(), 0);
        return;
    }
    if (n1 == 399648) {
        if (value.empty() && n2 != 32520972 && n2 != 872334237) return;
        switch (n2) {
        case MDP_LINK: rec_settext(page_rec(st->out, true), MDP_LINK, value.c_str()); return;
        case 32520972: rec_setint(page_rec(st->out, true), MDP_SMALL, 1); return;
        case MDR_SPLIT: {
            const uint32_t id = id_pack(value.c_str());
            if (id < 316 || id > 321) return;
            st->split_level = int(id - 315);
            md_page_name_next(st);
            text_free(st->toc_list);
            st->toc_list = text_new();
            for (int& c : st->toc_counters) c = 0;
            return;
        }
        case MDP_TITLE: rec_settext(page_rec(st->out, true), MDP_TITLE, value.c_str()); return;
        case 388556550:
        case 943219208:
            if (!name_ok(value)) {
                win_trace("md: page name refused: %s\n", value.c_str());
                return;
            }
            if (n2 == 388556550) md_page_set_name(st->out, (value + (value.back() == '/' ? "" : "/")).c_str(), 1);
            else md_page_set_name(st->out, value.c_str(), 0);
            return;
        case MDP_NOMENU: rec_setint(page_rec(st->out, true), MDP_NOMENU, 1); return;
        default: return;
        }
    }
    if (name.compare(0, 7, "pagetop") == 0 && !(name.size() > 8 && std::isalnum(static_cast<unsigned char>(p[8]))))
        md_put(md_target(st), "<div align=\"right\"><a href=\"#toc-top\">PageTop</a></div>\n");
}

int md_page_split(MDHTMLOUT* st, HTEXT out, const char* title, int64_t len) {
    if (!st->menu) st->menu = text_new();
    text_gotoend(st->menu);
    text_addbytes(st->menu, title, len);
    md_put(st->menu, "\n");
    if (st->page_count > 0 || (st->page_flags & 3)) {
        st->page_flags &= uint8_t(~3);
        st->block_flags &= uint8_t(~2);
        return 1;
    }
    text_free(st->common_header);
    st->common_header = text_new();
    text_addtext(st->common_header, out);
    md_put(st->common_header, "\n");
    text_clear(out);
    st->page_flags |= 1;
    return 0;
}

void md_toc_footnotes(MDHTMLOUT* st) {
    HTEXT o = st->out;
    if (st->toc_line) {
        text_gotoline(o, st->toc_line);
        const int64_t at = text_getcur(o);
        st->toc_line = 0;
        int counters[10];
        std::memcpy(counters, st->toc_counters, sizeof counters);
        for (int& c : st->toc_counters) c = 0;
        if (st->toc_list) {
            std::string toc = "\n<div class=\"toc\">\n";
            const std::string list = text_string(st->toc_list);
            int open = 0;  // deepest open list level
            auto counted = [&](int lev, bool link) {
                st->toc_counters[lev]++;
                if (!link) return std::string();
                std::string s = "<a href=\"#toc-";
                for (int l = 1; l <= lev; l++) s += (l > 1 ? "-" : "") + std::to_string(st->toc_counters[l]);
                return s + "\">";
            };
            int openlv[10]{};
            for (size_t a = 0; a <= list.size();) {
                size_t e = list.find('\n', a);
                const bool end = a >= list.size();
                std::string line = end ? "" : list.substr(a, e == std::string::npos ? std::string::npos : e - a);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                a = e == std::string::npos ? list.size() + 1 : e + 1;
                const size_t tab = line.find('\t');
                const int lev = end ? 0 : std::atoi(line.c_str());
                if (!end && (tab == std::string::npos || lev < 1 || lev > 9)) continue;
                if (end || st->toc_levels[lev]) {
                    while (open > 0 && (end || open > lev)) {
                        if (openlv[open]) toc += "</ul>\n", openlv[open] = 0;
                        open--;
                    }
                    if (end) break;
                    if (!openlv[lev]) toc += "<ul class=\"toc\">\n", openlv[lev] = 1;
                    if (lev > open) open = lev;
                    toc += "<li class=\"toc\">" + counted(lev, true) + toc_title(line.substr(tab + 1)) + "</a>\n";
                } else {
                    counted(lev, false);
                }
            }
            toc += "</div>\n";
            text_setcur(o, at);
            text_addstr(o, toc.c_str());
            text_gotoend(o);
            text_free(st->toc_list);
            st->toc_list = nullptr;
        }
        std::memcpy(st->toc_counters, counters, sizeof counters);
        for (int& c : st->toc_counters) c = 0;
    }
    if (st->footnote_text) {
        if (st->footnote_refs) {
            text_gotoend(o);
            std::string f = "<div class=\"footnotes\">\n<hr>\n<ol>\n";
            const std::string refs = no_cr(text_string(st->footnote_refs));
            const std::string defs = no_cr(text_string(st->footnote_text));
            for (size_t a = 0; a < refs.size();) {
                size_t e = refs.find('\n', a);
                const std::string ref = refs.substr(a, e == std::string::npos ? std::string::npos : e - a);
                a = e == std::string::npos ? refs.size() : e + 1;
                if (ref.size() < 2) continue;
                const std::string label = ref.substr(1);
                size_t d = 0;
                bool found = false;
                while (d < defs.size()) {
                    size_t de = defs.find('\n', d);
                    const std::string line = defs.substr(d, de == std::string::npos ? std::string::npos : de - d);
                    d = de == std::string::npos ? defs.size() : de + 1;
                    if (md_refdef_offset(line.c_str(), ref.c_str(), int64_t(ref.size())) > 0) {  // 0: another label
                        found = true;
                        break;
                    }
                }
                if (!found) continue;
                std::string body;
                while (d < defs.size()) {
                    size_t de = defs.find('\n', d);
                    const std::string line = defs.substr(d, de == std::string::npos ? std::string::npos : de - d);
                    if (line.compare(0, 2, "[^") == 0) break;
                    body += line + "\n";
                    d = de == std::string::npos ? defs.size() : de + 1;
                }
                const std::string back = "<a href=\"#fnref:" + label + "\" rev=\"footnote\">&#8617;</a>";
                if (body.size() >= 5 && body.compare(body.size() - 5, 5, "</p>\n") == 0)
                    body = body.substr(0, body.size() - 5) + back + "</p>\n";
                else
                    body += back + "\n";
                f += "<li id=\"fn:" + label + "\">" + body;
            }
            f += "</ol>\n</div>\n";
            text_addstr(o, f.c_str());
            text_free(st->footnote_refs);
            st->footnote_refs = nullptr;
        }
        text_free(st->footnote_text);
        st->footnote_text = nullptr;
    }
}

HTEXT md_page_end(MDHTMLOUT* st, HTEXT out, int next_line, HTEXT result, int* done) {
    text_gotoend(out);
    const int64_t cur = text_getcur(out);
    if (cur > 0) {
        const std::string last = text_range_string(out, cur - 1, cur);
        if (last != "\n") md_put(out, "\n");
    }
    st->out = out;
    md_toc_footnotes(st);
    if (!st->split_level) {
        *done = 1;
        return out;
    }
    if ((st->mode & 3) && result) rec_setint(result, MDR_PAGE_END + uint32_t(st->page_count), next_line);
    if (st->page_count < MDHTML_PAGES) st->pages[st->page_count] = out;
    st->page_count++;
    if (st->page_flags & 4) {
        *done = 1;
        return out;
    }
    HTEXT n = md_new_page();
    if (!n) {
        *done = 1;
        return out;
    }
    n->lineflags[3] = uint16_t((n->lineflags[3] & ~TLF3_FTPKIND) | (out->lineflags[3] & TLF3_FTPKIND));
    tobj_setstr(n, TP_NAME, page_name(out).c_str());
    if (HTEXT old = page_rec(out, false); old && rec_hasfield(old, MDP_TITLE, 0))
        rec_settext(page_rec(n, true), MDP_TITLE, rec_str(old, MDP_TITLE).c_str());
    st->out = n;
    md_page_name_next(st);
    return n;
}

HTEXT md_pages_finish(MDHTMLOUT* st, HTEXT last, HTEXT result) {
    if (!st->split_level) {
        st->page_count = 1;
        st->pages[0] = last;
    }
    const int count = st->page_count < MDHTML_PAGES ? st->page_count : MDHTML_PAGES;
    const int caret = st->caret_page < count ? st->caret_page : count - 1;
    std::string menu = st->menu ? no_cr(text_string(st->menu)) : std::string();
    std::vector<std::string> titles;
    for (size_t a = 0; a < menu.size();) {
        size_t e = menu.find('\n', a);
        titles.push_back(menu.substr(a, e == std::string::npos ? std::string::npos : e - a));
        a = e == std::string::npos ? menu.size() : e + 1;
    }
    for (int k = 0; k < count; k++) {
        HTEXT page = st->pages[k];
        if (!page) continue;
        if (st->split_level) {
            if (result) rec_setint(result, MDR_SPLIT, 1);
            std::string head = st->common_header ? text_string(st->common_header) : std::string();
            std::string m = "<div class=\"menu\">\n";
            for (size_t j = 0; j < titles.size() && int(j) < count; j++) {
                HTEXT pj = st->pages[j];
                HTEXT r = page_rec(pj, false);
                if (r && rec_hasfield(r, MDP_NOMENU, 0)) continue;
                const std::string cls = int(j) == k ? " class=\"menu-cur\"" : "";
                if (r && rec_hasfield(r, MDP_LINK, 0)) {
                    m += "<a href=\"" + rec_str(r, MDP_LINK) + "\"" + cls + ">";
                } else {
                    m += "<a href=\"" + file_part(page_name(pj)) + "\"" + cls +
                         (r && rec_hasfield(r, MDP_SMALL, 0) ? " style=\"font-size:90%;\"" : "") + ">";
                }
                m += titles[j] + "</a>";
            }
            m += "</div>\n";
            text_rewind(page);
            text_addstr(page, (head + m).c_str());
        }
        md_page_write(st, page, k == caret);
    }
    HTEXT res = nullptr;
    for (int k = 0; k < count; k++) {
        HTEXT page = st->pages[k];
        if (!page) continue;
        if (HTEXT r = page_rec(page, false)) rec_deletefield(r, MDP_LINK, 0);
        if ((st->mode & 3) && result) rec_settext(result, MDR_NAME + uint32_t(k), page_name(page).c_str());
        if (k == caret) res = page;
        else text_free(page);
        st->pages[k] = nullptr;
    }
    return res;
}

// ---- Page files ----

int md_page_guard(HTEXT page, MDHTMLOUT* st) {
    int ok = 1;
    const std::string name = page_name(page);
    std::string bytes;
    if (!name.empty() && read_file(name, &bytes)) {
        struct stat sb {};
        const int64_t mtime = ::stat(file_native_utf8(name.c_str()).c_str(), &sb) == 0 ? int64_t(sb.st_mtime) : 0;
        const int64_t stamp = stamp_of(bytes);
        if (stamp < 0 || mtime > stamp + 3) {
            if (st->mode & 3) {
                st->mode |= 4;
                ok = 0;
            } else if (msgbox_yesno(kOverwriteAsk, name.c_str()) != IDYES) {
                st->flags |= 4;
                win_trace(kSkipped, name.c_str());
                ok = 0;
            }
        }
    }
    md_put(page, (std::string(DATE_LINE) + utc_stamp(time(nullptr)) + "\">\n").c_str());
    return ok;
}

int md_page_changed(HTEXT page) {
    const std::string name = page_name(page);
    std::string bytes;
    if (name.empty() || !read_file(name, &bytes) || bytes.size() > 0xFFFFFFFFull) return 1;
    HTEXT d = code_decode(bytes.data(), int64_t(bytes.size()), page->code);
    const std::string disk = no_cr(d ? text_string(d) : bytes);
    text_free(d);
    const std::string mine = no_cr(text_string(page));
    if (disk.size() != mine.size()) return 1;
    const size_t a = disk.find(DATE_LINE), b = mine.find(DATE_LINE);
    if (a == std::string::npos || b == std::string::npos) return 1;
    const size_t na = disk.find('\n', a), nb = mine.find('\n', b);
    if (na != nb || na == std::string::npos) return 1;
    return disk.compare(na, std::string::npos, mine, nb, std::string::npos) == 0 ? 0 : 1;
}

void md_upload_record(MDHTMLOUT* st, HTEXT file, int changed, int caret_page) {
    if (!st->upload_folder || !(st->text->lineflags[3] & TLF3_FTPKIND) || !file) return;
    HTEXT rec = rec_new();
    if (!rec) return;
    std::string remote = text_string(st->upload_folder);
    if (!remote.empty() && remote.back() != '/') remote += '/';
    remote += file_part(page_name(file));
    rec_settext(rec, 10732649, remote.c_str());
    rec_settext(rec, 25275, page_name(file).c_str());
    rec_setint(rec, 1296852197, changed);
    rec_setint(rec, 4662, caret_page);
    text_free(file->ftpinfo);
    file->ftpinfo = rec;
    // The save queues a text only with a mode: the file goes up in the document's.
    file->lineflags[3] = uint16_t((file->lineflags[3] & ~TLF3_FTPKIND) | (st->text->lineflags[3] & TLF3_FTPKIND));
}

int md_page_frame(HTEXT page, MDHTMLOUT* st, int caret_page) {
    uint32_t code = st->text->code;
    const char* cs = html_charset_name(code);
    if (!cs) code = CODE_EUC, cs = "euc-jp";
    page->code = code;
    tobj_propsetint(page, TP_NEWLINE, 438);
    text_rewind(page);
    int32_t doctype = style_type_int(st->text, KEY_DOCTYPE);
    if (!doctype) doctype = int32_t(DEFAULT_DOCTYPE);
    html_write_doctype(page, uint32_t(doctype), code);
    const std::string name = page_name(page);
    if (code == CODE_EUC && name.size() > 4 && name.compare(name.size() - 4, 4, ".php") == 0) {
        const int64_t keep = text_getcur(page);
        text_rewind(page);
        const char php[] = "<?php header(\"Content-Type: text/html; charset=euc-jp\"); ?>\n";
        text_addstr(page, php);
        text_setcur(page, keep + int64_t(strlen(php)) + 1);
    }
    md_put(page, "<head>\n");
    md_put(page, (std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + cs + "\">\n").c_str());
    if (st->flags & 0x100)
        md_put(page, (std::string("<link rel=\"stylesheet\" type=\"text/css\" href=\"") + MD_SCRIPT_HOST +
                      "/npm/mermaid/dist/mermaid.min.css\">\n")
                         .c_str());
    if (st->flags & 0x200) {
        md_put(page, (std::string("<script type=\"text/javascript\" src=\"") + MD_SCRIPT_HOST2 +
                      "/ajax/libs/wavedrom/1.3.0/skins/default.js\"></script>\n")
                         .c_str());
        md_put(page, (std::string("<script type=\"text/javascript\" src=\"") + MD_SCRIPT_HOST2 +
                      "/ajax/libs/wavedrom/1.3.0/wavedrom.min.js\"></script>\n")
                         .c_str());
        md_put(page, "<script type=\"text/javascript\">window.onload = WaveDrom.ProcessAll;</script>\n");
    }
    const int ok = md_page_guard(page, st);
    std::string title = rec_str(page_rec(page, false), MDP_TITLE);
    if (title.empty()) {
        const char* dn = tobj_getstr(st->text, TP_NAME);
        title = file_part(dn ? dn : "");
    }
    md_put(page, ("<title>" + title + "</title>\n").c_str());
    if ((style_type_int(st->text, KEY_MDOPTS) & 0x100) || (st->flags & 0x400)) {
        md_put(page, "<META http-equiv=\"Content-Style-Type\" content=\"text/css\">\n<style type=\"text/css\"><!--\n");
        if (st->view) {
            css_view_sheet(st->view);
            if (st->view->csssheet) text_addtext(page, st->view->csssheet);
        }
        md_put(page, "--></style>\n");
    }
    md_put(page, "</head>\n<body>\n");
    md_put(page, (st->block_flags & 1) ? "<div class=\"text-content\">" : "<div class=\"markdown-content\">");
    md_put(page, "<a name=\"toc-top\"></a>\n");
    if (caret_page && st->cursor_para_line)
        md_put(page, (std::string("<a href=\"#cursor-para\">") + kCaretLink + "</a>\n").c_str());
    text_gotoend(page);
    md_put(page, "</div>\n");
    if (st->flags & 0x100) {
        md_put(page, (std::string("<script src=\"") + MD_SCRIPT_HOST +
                      "/npm/mermaid/dist/mermaid.min.js\" charset=\"UTF-8\"></script>\n")
                         .c_str());
        md_put(page, "<script>\n  mermaid.initialize({\n    startOnLoad:true\n  });\n</script>\n");
    }
    md_put(page, "</body>\n</html>\n");
    return ok;
}

void md_page_write(MDHTMLOUT* st, HTEXT page, int caret_page) {
    if (HTEXT r = page_rec(page, false); r && rec_hasfield(r, MDP_LINK, 0)) return;
    if (!md_page_frame(page, st, caret_page)) return;
    const int changed = md_page_changed(page);
    md_upload_record(st, page, changed, caret_page);
    const std::string name = page_name(page);
    const bool file_mode = (st->mode & 3) == 0;
    if (changed || st->text->mdopts == 2) {
        if (!name.empty() && text_saveas(page, name.c_str())) {
            if (file_mode) {
                statmsg_printf(kWrittenStatus, name.c_str());
                win_trace(kWritten, name.c_str());
            }
        } else {
            msgbox_ok(kSaveFailed, name.c_str());
            st->flags |= 4;
        }
    } else {
        if (file_mode) win_trace(kUnchanged, name.c_str());
        // The save queues changed pages; an unchanged one goes up as the file it left.
        if (page->ftpinfo) ftp_queue_upload(page, 0, 0, 1);
    }
}
