// DOCTYPE, XML declaration and charset lines of HTML texts.
#include "html/doctype.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "base/code.h"
#include "base/id.h"
#include "text/textid.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/vcmddo.h"
#include "edit/viewinfo.h"
#include "host/clip.h"
#include "markup/htmltag.h"
#include "settings/cfgres.h"
#include "text/load.h"
#include "text/textline.h"
#include "ui/propdlg.h"
#include "view/dizaro.h"
#include "html/html.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {

struct Doctype {
    uint32_t id;
    const char* pub;     // public-identifier text
    const char* system;  // system identifier, null for none
    bool xhtml;
};

const Doctype kDoctypes[] = {
    {DOCTYPE_X11, "XHTML 1.1", "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd", true},
    {DOCTYPE_X10BA, "XHTML Basic 1.0", "http://www.w3.org/TR/xhtml-basic/xhtml-basic10.dtd", true},
    {DOCTYPE_X10ST, "XHTML 1.0 Strict", "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd", true},
    {DOCTYPE_X10TR, "XHTML 1.0 Transitional", "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd", true},
    {DOCTYPE_X10FR, "XHTML 1.0 Frameset", "http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd", true},
    {DOCTYPE_H401ST, "HTML 4.01", nullptr, false},
    {DOCTYPE_H401TR, "HTML 4.01 Transitional", nullptr, false},
    {DOCTYPE_H401FR, "HTML 4.01 Frameset", nullptr, false},
};

int lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

bool starts_nocase(std::string_view s, size_t at, std::string_view w) {
    if (at + w.size() > s.size()) return false;
    for (size_t i = 0; i < w.size(); i++)
        if (lower(static_cast<unsigned char>(s[at + i])) != lower(static_cast<unsigned char>(w[i]))) return false;
    return true;
}

size_t find_nocase(std::string_view s, std::string_view w, size_t from = 0) {
    for (size_t i = from; i + w.size() <= s.size(); i++)
        if (starts_nocase(s, i, w)) return i;
    return std::string_view::npos;
}

size_t line_start(std::string_view s, size_t at) {
    while (at > 0 && s[at - 1] != '\n' && s[at - 1] != '\r') at--;
    return at;
}

// Offset after the line break of the line holding at.
size_t line_next(std::string_view s, size_t at) {
    while (at < s.size() && s[at] != '\n' && s[at] != '\r') at++;
    if (at < s.size() && s[at] == '\r') at++;
    if (at < s.size() && s[at] == '\n') at++;
    return at;
}

bool ident_chr(unsigned char c) { return std::isalnum(c) || c == '$' || c == '_'; }

uint32_t charset_by_name(std::string_view v) {
    static const std::pair<const char*, uint32_t> names[] = {
        {"shift_jis", CODE_SJIS}, {"iso-2022-jp", CODE_JIS}, {"euc-jp", CODE_EUC}, {"utf-8", CODE_UTF}};
    for (auto [n, c] : names)
        if (v.size() == std::string_view(n).size() && starts_nocase(v, 0, n)) return c;
    return 0;
}

// Offset of the first "<meta" tag of s whose http-equiv is Content-Type, npos for none.
size_t content_type_meta(std::string_view s, const char* base) {
    for (size_t at = find_nocase(s, "<meta"); at != std::string_view::npos; at = find_nocase(s, "<meta", at + 5)) {
        int64_t n = 0;
        const char* v = html_tag_attr(base + at, "http-equiv", &n);
        if (v && n == 12 && starts_nocase(std::string_view(v, 12), 0, "content-type")) return at;
    }
    return std::string_view::npos;
}

}  // namespace

const char* html_charset_name(uint32_t charset) {
    switch (charset) {
    case CODE_JIS: return "iso-2022-jp";
    case CODE_EUC: return "euc-jp";
    case CODE_UTF: return "utf-8";
    case CODE_SJIS: return "shift_jis";
    default: return nullptr;
    }
}

int html_token_len(const char* p) {
    int n = 0;
    if (!p) return 0;
    while (ident_chr(static_cast<unsigned char>(p[n])) || p[n] == ':') n++;
    return n;
}

void html_write_doctype(HTEXT t, uint32_t doctype, uint32_t charset) {
    if (!t) return;
    const std::string s = text_string(t);
    std::string_view v(s);
    // Byte ranges to delete, in order; cut from the last one so offsets hold.
    size_t cut[3][2]{};
    int ncut = 0;
    size_t at = 0;
    size_t x = find_nocase(v, "<?xml ");
    if (x != std::string_view::npos) {
        at = line_start(v, x);
        cut[ncut][0] = at, cut[ncut][1] = line_next(v, x), ncut++;
    }
    size_t d = find_nocase(v, "<!DOCTYPE");
    if (d != std::string_view::npos && (ncut == 0 || line_start(v, d) >= cut[0][1])) {
        at = line_start(v, d);
        cut[ncut][0] = at, cut[ncut][1] = line_next(v, d), ncut++;
    }
    size_t cur = ncut ? cut[ncut - 1][1] : 0;
    if (starts_nocase(v, cur, "<html lang=")) {
        size_t e = line_next(v, cur);
        cut[ncut][0] = cur, cut[ncut][1] = e, ncut++;
        cur = e;
    }
    if (starts_nocase(v, cur, "<html") && ncut < 3) cut[ncut][0] = cur, cut[ncut][1] = line_next(v, cur), ncut++;
    for (int i = ncut - 1; i >= 0; i--) {
        text_setcur(t, int64_t(cut[i][0]));
        text_delete(t, int64_t(cut[i][1] - cut[i][0]));
    }
    // Write where the last removed line stood (the cursor's place after the deletions).
    size_t where = 0;
    if (ncut) {
        where = cut[ncut - 1][0];
        for (int i = 0; i < ncut - 1; i++) where -= cut[i][1] - cut[i][0];
    }
    text_setcur(t, int64_t(where));
    const char* cs = html_charset_name(charset);
    if (!cs) cs = "";
    if (doctype == DOCTYPE_H500) {
        text_addstr(t, "<!DOCTYPE html>\n");
        text_addstr(t, "<html lang=\"ja\">\n");
        return;
    }
    for (const Doctype& k : kDoctypes) {
        if (k.id != doctype) continue;
        std::string o;
        if (k.xhtml) {
            o = std::string("<?xml version=\"1.0\" encoding=\"") + cs + "\"?>\n";
            o += std::string("<!DOCTYPE html PUBLIC \"-//W3C//DTD ") + k.pub + "//EN\" \"" + k.system + "\">\n";
            o += "<html lang=\"ja\" xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\">\n";
        } else {
            o = std::string("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD ") + k.pub + "//EN\">\n";
            o += "<html lang=\"ja\">\n";
        }
        text_addstr(t, o.c_str());
        return;
    }
}

uint32_t html_detect_doctype(HTEXT t) {
    if (!t) return 0;
    const std::string s = text_string(t);
    std::string_view v(s);
    size_t d = find_nocase(v, "<!DOCTYPE");
    if (d == std::string_view::npos) return 0;
    size_t end = v.find('>', d);
    if (end == std::string_view::npos) end = v.size();
    std::string_view decl = v.substr(d, end - d);
    for (size_t i = 0; i < decl.size(); i++) {
        if (!starts_nocase(decl, i, "-//W3C//DTD") || (i > 0 && ident_chr(static_cast<unsigned char>(decl[i - 1]))))
            continue;
        size_t p = i + 11;
        auto blanks = [&] {
            while (p < decl.size() && (decl[p] == ' ' || decl[p] == '\t')) p++;
        };
        auto word = [&] {
            size_t a = p;
            while (p < decl.size() && std::isalnum(static_cast<unsigned char>(decl[p]))) p++;
            return decl.substr(a, p - a);
        };
        blanks();
        const uint32_t lang = id_pack(std::string(word()).c_str());
        blanks();
        bool basic = false;
        size_t save = p;
        if (id_pack(std::string(word()).c_str()) == 3430839) basic = true, blanks();
        else p = save;
        int version = 0;
        if (p < decl.size() && std::isdigit(static_cast<unsigned char>(decl[p]))) {
            version = 100 * (decl[p++] - '0');
            if (p < decl.size() && decl[p] == '.') {
                p++;
                if (p < decl.size() && std::isdigit(static_cast<unsigned char>(decl[p]))) version += 10 * (decl[p++] - '0');
                if (p < decl.size() && std::isdigit(static_cast<unsigned char>(decl[p]))) version += decl[p++] - '0';
            }
        }
        blanks();
        const std::string_view flavour = word();
        const bool frameset = starts_nocase(flavour, 0, "Frameset") && flavour.size() == 8;
        const bool strict = starts_nocase(flavour, 0, "Strict") && flavour.size() == 6;
        if (lang == 399648) return frameset ? DOCTYPE_H401FR : strict ? DOCTYPE_H401ST : DOCTYPE_H401TR;
        if (lang == 40710432) {
            if (version == 110) return DOCTYPE_X11;
            return frameset ? DOCTYPE_X10FR : strict ? DOCTYPE_X10ST : basic ? DOCTYPE_X10BA : DOCTYPE_X10TR;
        }
        return DOCTYPE_H401TR;
    }
    for (size_t i = 0; i + 4 <= decl.size(); i++)
        if (starts_nocase(decl, i, "html") && (i == 0 || !ident_chr(static_cast<unsigned char>(decl[i - 1]))) &&
            (i + 4 == decl.size() || !ident_chr(static_cast<unsigned char>(decl[i + 4]))))
            return DOCTYPE_H500;
    return 0;
}

uint32_t html_detect_charset(HTEXT t) {
    if (!t) return CODE_SJIS;
    const std::string s = text_string(t);
    std::string_view v(s);
    uint32_t c = 0;
    size_t x = find_nocase(v, "<?xml");
    if (x != std::string_view::npos) {
        int64_t n = 0;
        const char* e = html_tag_attr(s.c_str() + x, "encoding", &n);
        if (e) c = charset_by_name(std::string_view(e, size_t(n)));
    }
    if (!c) {
        size_t m = content_type_meta(v, s.c_str());
        if (m != std::string_view::npos) {
            int64_t n = 0;
            const char* e = html_tag_attr(s.c_str() + m, "content", &n);
            std::string_view ct = e ? std::string_view(e, size_t(n)) : std::string_view();
            size_t k = find_nocase(ct, "charset=");
            if (k != std::string_view::npos) {
                size_t a = k + 8, b = a;
                while (b < ct.size() && ct[b] != ';' && ct[b] != ' ' && ct[b] != '"') b++;
                c = charset_by_name(ct.substr(a, b - a));
            }
        }
    }
    if (!c) c = t->code;
    return c ? c : CODE_SJIS;
}

// ---- The document information dialog ----

namespace {

const char* kGenerator = "VoveRedoRuza";

// The dialog record's fields (packed item names).
uint32_t fid(const char* name) { return id_pack(name); }

struct BodyColour {
    const char* field;
    const char* attr;
    const char* def;
};
const BodyColour kBodyColours[] = {
    {"CTEXT", "text", "black"}, {"CBACK", "bgcolor", "white"}, {"CLINK", "link", "blue"},
    {"CLINKD", "vlink", "olive"}, {"CLINKA", "alink", "red"},
};

// An attribute of a tag's record (its attributes after the record's empty first line).
std::string tag_attr(HTEXT tagrec, const char* name) {
    const std::string key = std::string(name) + ":";
    char* v = reinterpret_cast<char*>(rec_get(tagrec, uintptr_t(key.c_str()), REC_BODY | REC_DUP, nullptr));
    std::string s = v ? v : "";
    free(v);
    return s;
}
void tag_set_attr(HTEXT tagrec, const char* name, const std::string& value) {
    const std::string key = std::string(name) + ":";
    if (value.empty()) rec_deletefield(tagrec, uintptr_t(key.c_str()), REC_BODY);
    else rec_set(tagrec, uintptr_t(key.c_str()), REC_BODY | REC_TEXT, intptr_t(value.c_str()));
}

bool equal_nocase(std::string_view a, std::string_view b) { return a.size() == b.size() && starts_nocase(a, 0, b); }

std::string nl(HTEXT t) { return t->lfmode ? "\n" : "\r\n"; }

void put_at(HTEXT t, int64_t at, const std::string& s) {
    text_setcur(t, at);
    if (!s.empty()) text_insbytes(t, s.data(), int64_t(s.size()));
}

// Offset of the first tag named name ("<name" followed by no identifier character), npos none.
size_t find_tag(std::string_view s, std::string_view name, size_t from = 0) {
    for (size_t at = find_nocase(s, name, from); at != std::string_view::npos; at = find_nocase(s, name, at + 1))
        if (at + name.size() >= s.size() || !ident_chr(static_cast<unsigned char>(s[at + name.size()]))) return at;
    return std::string_view::npos;
}

std::string attr_of(const char* tag, const char* name) {
    int64_t n = 0;
    const char* v = html_tag_attr(tag, name, &n);
    return v ? std::string(v, size_t(n)) : std::string();
}

std::string kb_text(int64_t bytes) {
    char buf[64];
    snprintf(buf, sizeof buf, "%lldKB (%lld", static_cast<long long>((bytes + 1023) / 1024), static_cast<long long>(bytes));
    return buf + cfg_u8("バイト)");
}

std::string code_text(uint32_t code) {
    switch (code) {
    case 0: case CODE_SJIS: case 1166098236: return cfg_u8("シフトJIS");
    case 27729: return "Unicode";
    case CODE_UTF: return "UTF-8";
    case 998246: return cfg_u8("Unicode(BOMなし)");
    default: {
        char buf[16];
        std::string s = id_name(code, buf);
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    }
}

}  // namespace

void html_body_color(HTEXT rec, uint32_t field, HTEXT tagrec, int direction) {
    if (!rec || !tagrec) return;
    for (const BodyColour& c : kBodyColours) {
        if (fid(c.field) != field) continue;
        if (direction == 0) {
            const std::string v = tag_attr(tagrec, c.attr);
            rec_settext(rec, field, v.empty() ? c.def : v.c_str());
        } else {
            const std::string v = rec_getstring(rec, field);
            tag_set_attr(tagrec, c.attr, equal_nocase(v, c.def) ? std::string() : v);
        }
        return;
    }
}

int html_find_content_type_meta(HTEXT t) {
    if (!t) return 0;
    const std::string s = text_string(t);
    const size_t at = content_type_meta(s, s.c_str());
    if (at == std::string_view::npos) return 0;
    text_setcur(t, int64_t(at));
    return 1;
}

int html_find_generator(HTEXT t) {
    if (!t) return 0;
    const std::string s = text_string(t);
    for (size_t at = find_tag(s, "<meta"); at != std::string_view::npos; at = find_tag(s, "<meta", at + 5)) {
        if (equal_nocase(attr_of(s.c_str() + at, "name"), "generator") &&
            equal_nocase(attr_of(s.c_str() + at, "content"), kGenerator)) {
            text_setcur(t, int64_t(at));
            return 1;
        }
    }
    return 0;
}

void html_delete_tag(HTEXT t) {
    if (!t) return;
    const int64_t c = text_getcur(t);
    const std::string s = text_range_string(t, c, std::min<int64_t>(text_len(t), c + 65536));
    const int n = html_tag_len(s.c_str());
    if (n > 0) {
        text_setcur(t, c);
        text_delete(t, n);
    }
}

void html_head_insert_point(HTEXT t) {
    if (!t) return;
    const int64_t from = text_getcur(t);
    const std::string s = text_string(t);
    size_t at = find_nocase(s, "</head", size_t(std::min<int64_t>(from, int64_t(s.size()))));
    if (at == std::string_view::npos) {
        put_at(t, text_len(t), nl(t) + "</head>" + nl(t));
        at = size_t(text_len(t)) - 7 - nl(t).size();
    } else if (line_start(s, at) != at) {
        put_at(t, int64_t(at), nl(t));
        at += nl(t).size();
    }
    // The break goes in after the cursor: text written next stands on a line of its own.
    put_at(t, int64_t(at), nl(t));
    text_setcur(t, int64_t(at));
}

int html_delete_empty_line(HTEXT t) {
    if (!t) return 0;
    const int64_t c = text_getcur(t);
    const std::string s = text_string(t);
    if (c < 0 || size_t(c) > s.size() || line_start(s, size_t(c)) != size_t(c)) return 0;
    const size_t next = line_next(s, size_t(c));
    if (next == size_t(c)) return 0;
    for (size_t i = size_t(c); i < next; i++)
        if (s[i] != '\r' && s[i] != '\n') return 0;
    text_setcur(t, c);
    text_delete(t, int64_t(next - size_t(c)));
    return 1;
}

HTEXT html_info_items(int newdoc) {
    std::string s;
    if (!newdoc)
        s += cfg_u8(".文書\nFNAME\tファイル名\tvoid\nDATE\t日付\tvoid\nFSIZE\tファイルサイズ\tvoid\nSIZE\t文書サイズ\tvoid\n"
                    "PARA\t段落数\tvoid\nKC\t文字コード\tvoid\n");
    s += cfg_u8(".HTMLヘッダ\nDOC\tDOCTYPE\tchoice;str=X11:XHTML 1.1,X10BA:XHTML BASIC,X10ST:XHTML 1.0 Strict,"
                "X10TR:XHTML 1.0 Transitional,X10FR:XHTML 1.0 Frameset,H401ST:HTML 4.01 Strict,H401TR:HTML 4.01 "
                "Transitional,H401FR:HTML 4.01 Frameset,H500:HTML5\n"
                "TITLE\tタイトル\tstr\nBASE\tベースURL\tstr\nHKC\t文字コード\tchoice;str=JIS:JIS,EUC:EUC,UTF:UTF-8,SJIS:シフトJIS\n");
    if (!newdoc)
        s += cfg_u8(".文書の色\nCTEXT\t文字色\trgbhtm\nCBACK\t背景色\trgbhtm\nCLINK\tリンク\trgbhtm\nCLINKD\t訪問済み\trgbhtm\n"
                    "CLINKA\tリンク中\trgbhtm\nBACK\t背景画像\tstr\n");
    return text_newstr(s.c_str());
}

HTEXT html_info_record(HVIEW v, int mode) {
    if (!v || !v->text) return nullptr;
    HTEXT t = v->text;
    const bool fresh = mode & 1;
    HTEXT rec = rec_new();
    const uint32_t choice_ids[4] = {CODE_JIS, CODE_EUC, CODE_UTF, CODE_SJIS};
    auto code_choice = [&](uint32_t c) {
        for (uint32_t k : choice_ids)
            if (k == c) return k;
        return uint32_t(CODE_SJIS);
    };
    char idbuf[16];
    const uint32_t doc = fresh ? DOCTYPE_H401TR : html_detect_doctype(t);
    const uint32_t hkc = fresh ? ((mode & 2) ? uint32_t(CODE_SJIS) : uint32_t(CODE_JIS)) : code_choice(html_detect_charset(t));
    rec_settext(rec, fid("DOC"), doc ? id_name(doc, idbuf) : "");
    rec_settext(rec, fid("HKC"), id_name(hkc, idbuf));
    rec_setint(rec, fid("HTMTXT"), 0);
    rec_settext(rec, fid("KC"), code_text(t->code).c_str());
    const std::string s = text_string(t);
    const char* b = s.c_str();
    if (size_t at = find_tag(s, "<base"); at != std::string::npos) rec_settext(rec, fid("BASE"), attr_of(b + at, "href").c_str());
    if (size_t at = find_tag(s, "<title"); at != std::string::npos) {
        size_t a = s.find('>', at);
        if (a != std::string::npos) {
            a++;
            size_t e = s.find('<', a);
            if (e == std::string::npos) e = line_next(s, a);
            while (e > a && (s[e - 1] == '\r' || s[e - 1] == '\n')) e--;
            rec_settext(rec, fid("TITLE"), s.substr(a, e - a).c_str());
        }
    }
    {
        const size_t at = find_tag(s, "<body");
        HTEXT body = at != std::string::npos ? html_tag_record(b + at, REC_BODY) : rec_new();
        for (const BodyColour& c : kBodyColours) html_body_color(rec, fid(c.field), body, 0);
        if (at != std::string::npos) rec_settext(rec, fid("BACK"), attr_of(b + at, "background").c_str());
        text_free(body);
    }
    struct stat st {};
    if (!fresh && t->filename && stat(t->filename, &st) == 0) {
        const char* slash = strrchr(t->filename, '/');
        rec_settext(rec, fid("FNAME"), slash ? slash + 1 : t->filename);
        struct tm tm {};
        localtime_r(&st.st_mtime, &tm);
        char date[40];
        snprintf(date, sizeof date, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                 tm.tm_min, tm.tm_sec);
        rec_settext(rec, fid("DATE"), date);
        rec_settext(rec, fid("FSIZE"), st.st_size > int64_t(UINT32_MAX) ? "4GB over" : kb_text(st.st_size).c_str());
    }
    rec_settext(rec, fid("SIZE"), kb_text(text_len(t)).c_str());
    {
        char n[24];
        snprintf(n, sizeof n, "%lld", static_cast<long long>(text_linecount(t)));
        rec_settext(rec, fid("PARA"), n);
    }
    return rec;
}

int html_header_make(HTEXT t) {
    if (!t || find_tag(text_string(t), "<html") != std::string_view::npos) return 0;
    HTEXT tpl = text_new();
    int made = 0;
    if (tpl && text_loadfile(tpl, "qk://template.htm", 0) > 0 && text_len(tpl) > 0) {
        put_at(t, 0, text_string(tpl));
        made = 1;
    }
    text_free(tpl);
    return made;
}

int html_doc_info_dialog(HVIEW v, int mode) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    const bool fresh = mode & 1;
    caret_to_text(v);
    const int64_t keep = text_getcur(t);
    HTEXT rec = html_info_record(v, mode);
    HTEXT items = html_info_items(fresh);
    HTEXT opts = rec_new();
    if (!fresh) {
        rec_settext(opts, PDO_BUTTON1, cfg_u8("CHCODE 文字コード(&H)").c_str());
        rec_settext(opts, 119765, cfg_u8("LFCODE 改行コード(&L)").c_str());
        rec_settext(opts, 119766, cfg_u8("COPYFN ファイル名のコピー(&C)").c_str());
    }
    const int r = prop_dialog(rec, cfg_u8("文書の情報").c_str(), text_cstr(items), opts);
    text_free(opts);
    text_free(items);
    int done = 0;
    if (r == int(fid("CHCODE")) || r == int(fid("LFCODE"))) {
        vcmd_send(v, uint32_t(r));
    } else if (r == int(fid("COPYFN"))) {
        if (t->filename) {
            HTEXT name = text_newstr(t->filename);
            mac_clip_set(name, 0, text_len(name), 0, 0);
            text_free(name);
        }
    } else if (r == 1) {
        done = 1;
        text_setcur(t, 0);
        if (fresh) {
            HTEXT tpl = text_new();
            if (text_loadfile(tpl, "qk://template.htm", 0) > 0) {
                const std::string body = text_string(tpl);
                put_at(t, 0, body);
            }
            text_free(tpl);
            t->modified = 0;
        }
        text_setcur(t, 0);
        const uint32_t charset = id_oftext(rec_getstring(rec, fid("HKC")).c_str());
        // Without a DOCTYPE chosen the page keeps its first lines: the rewrite would only take
        // its html start tag away.
        if (const uint32_t doc = id_oftext(rec_getstring(rec, fid("DOC")).c_str())) html_write_doctype(t, doc, charset);
        auto after = [&](const char* name) { return find_tag(text_string(t), name, size_t(text_getcur(t))) != std::string::npos; };
        if (!after("<head")) put_at(t, text_len(t), nl(t) + "<head>" + nl(t) + "</head>" + nl(t));
        if (!after("<body")) put_at(t, text_len(t), nl(t) + "<body>" + nl(t) + "</body>" + nl(t));
        if (!fresh) {
            const std::string now = text_string(t);
            if (size_t at = find_tag(now, "<body"); at != std::string::npos) {
                HTEXT body = html_tag_record(now.c_str() + at, REC_BODY);
                for (const BodyColour& c : kBodyColours) html_body_color(rec, fid(c.field), body, 1);
                tag_set_attr(body, "background", rec_getstring(rec, fid("BACK")));
                html_tag_set_attrs(text_cstr(t) + at, t, body, REC_BODY);
                text_free(body);
            }
        }
        // The Content-Type line in place of the old one, else before "</head".
        text_setcur(t, 0);
        if (html_find_content_type_meta(t)) html_delete_tag(t);
        else html_head_insert_point(t);
        const char* cs = html_charset_name(charset);
        const std::string meta = std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + (cs ? cs : "") + "\" />";
        put_at(t, text_getcur(t), meta);
        text_setcur(t, 0);
        if (html_find_generator(t)) html_delete_tag(t);
        else html_head_insert_point(t);
        html_delete_empty_line(t);
        const std::string base = rec_getstring(rec, fid("BASE"));
        {
            const std::string now = text_string(t);
            size_t at = find_tag(now, "<base");
            if (!base.empty()) {
                if (at == std::string::npos) {
                    text_setcur(t, 0);
                    html_head_insert_point(t);
                    at = size_t(text_getcur(t));
                    put_at(t, int64_t(at), "<base>");
                }
                HTEXT attrs = html_tag_record(text_cstr(t) + at, REC_BODY);
                tag_set_attr(attrs, "href", base);
                html_tag_set_attrs(text_cstr(t) + at, t, attrs, REC_BODY);
                text_free(attrs);
            } else if (at != std::string::npos) {
                text_setcur(t, int64_t(at));
                html_delete_tag(t);
                html_delete_empty_line(t);
            }
        }
        const std::string title = rec_getstring(rec, fid("TITLE"));
        {
            const std::string now = text_string(t);
            const size_t at = find_tag(now, "<title");
            if (at != std::string::npos) {
                size_t end = find_nocase(now, "</title", at);
                end = end == std::string::npos ? at + size_t(std::max(0, html_tag_len(now.c_str() + at)))
                                               : end + size_t(std::max(0, html_tag_len(now.c_str() + end)));
                text_setcur(t, int64_t(at));
                text_delete(t, int64_t(end - at));
            } else {
                text_setcur(t, 0);
                html_head_insert_point(t);
            }
            if (!title.empty()) put_at(t, text_getcur(t), "<title>" + title + "</title>");
            else html_delete_empty_line(t);
        }
        if (view_get_info(v, fid("HTMTXT"))) {
            view_set_info(v, 491305219, 0);
            vcmd_do0(v, 10665476);
        } else {
            text_setcur(t, std::min<int64_t>(keep, text_len(t)));
            caret_sync(v);
        }
    }
    text_free(rec);
    return done;
}
