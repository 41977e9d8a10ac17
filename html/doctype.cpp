// DOCTYPE, XML declaration and charset lines of HTML texts.
#include "html/doctype.h"

#include <cctype>
#include <string>
#include <string_view>

#include "base/code.h"
#include "base/id.h"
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
