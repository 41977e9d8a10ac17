// XML lines: detection, pretty-printing and the line lookups.
#include "html/xml.h"

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "markup/htmltag.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {

int lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

bool eq_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Line breaks go; a break that stood between two words (single-byte characters, neither a
// blank) becomes one blank, so that "foo\nbar" and "<a\nhref" keep their two words. Between
// double-byte characters a break separates nothing.
std::string no_breaks(std::string_view s) {
    std::string o;
    bool lastword = false;  // the last character copied is a single-byte non-blank
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '\r' || s[i] == '\n') {
            while (i < s.size() && (s[i] == '\r' || s[i] == '\n')) i++;
            const unsigned char next = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
            const bool nextword = next && next != ' ' && next != '\t' &&
                                  code_charlen(s.data() + i) == 1 && next < 0x80;
            if (lastword && nextword) o += ' ';
            continue;
        }
        size_t n = std::min(s.size() - i, size_t(std::max(1, code_charlen(s.data() + i))));
        // A character cut short by a line break ends before it: the break still goes.
        for (size_t k = 1; k < n; k++)
            if (s[i + k] == '\r' || s[i + k] == '\n') n = k;
        lastword = n == 1 && s[i] != ' ' && s[i] != '\t' && static_cast<unsigned char>(s[i]) < 0x80;
        o.append(s.substr(i, n));
        i += n;
    }
    return o;
}

// A run of text as a line: without line breaks and without the blanks around it (the indents of
// the lines it came from).
std::string text_run(std::string_view s) {
    std::string o = no_breaks(s);
    size_t a = o.find_first_not_of(" \t"), b = o.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : o.substr(a, b - a + 1);
}

// The element name after "<" or "</" of a tag line: letters and digits, optionally ":" and more.
std::string_view tag_name(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && line[i] == '\t') i++;
    if (i >= line.size() || line[i] != '<') return {};
    i++;
    if (i < line.size() && line[i] == '/') i++;
    size_t a = i;
    auto name = [&] {
        while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '-' ||
                                   line[i] == '_' || line[i] == '.'))
            i++;
    };
    name();
    if (i < line.size() && line[i] == ':' && i > a) {
        i++;
        name();
    }
    return line.substr(a, i - a);
}

struct Lines {
    std::string s;
    std::vector<std::pair<size_t, size_t>> at;  // [start, end) without the break
    explicit Lines(HTEXT t) : s(text_string(t)) {
        size_t i = 0;
        while (i < s.size()) {
            size_t e = i;
            while (e < s.size() && s[e] != '\r' && s[e] != '\n') e++;
            at.push_back({i, e});
            if (e < s.size() && s[e] == '\r') e++;
            if (e < s.size() && s[e] == '\n') e++;
            i = e;
        }
    }
    std::string_view line(size_t n) const { return std::string_view(s).substr(at[n].first, at[n].second - at[n].first); }
    // Index of the line holding the logical offset.
    size_t index_of(int64_t pos) const {
        size_t n = 0;
        while (n + 1 < at.size() && int64_t(at[n + 1].first) <= pos) n++;
        return n;
    }
};

int depth_of(std::string_view line) {
    int d = 0;
    while (size_t(d) < line.size() && line[d] == '\t') d++;
    return d;
}

std::string_view body(std::string_view line) { return line.substr(size_t(depth_of(line))); }

bool is_container(std::string_view line) {
    std::string_view b = body(line);
    if (b.size() < 2 || b[0] != '<' || b[1] == '/' || b[1] == '?' || b[1] == '!') return false;
    if (b.back() != '>' || (b.size() >= 2 && b[b.size() - 2] == '/')) return false;
    return b.find('>') == b.size() - 1;
}

// The line of the first child of [from, ...) at depth d whose name matches, or npos.
size_t find_at_depth(const Lines& L, size_t from, std::string_view name) {
    if (from >= L.at.size()) return std::string_view::npos;
    const int d = depth_of(L.line(from));
    for (size_t n = from; n < L.at.size(); n++) {
        std::string_view ln = L.line(n);
        const int dn = depth_of(ln);
        if (dn < d) break;
        if (dn == d && body(ln).size() > 1 && body(ln)[1] != '/' && eq_nocase(tag_name(ln), name)) return n;
    }
    return std::string_view::npos;
}

void write_record(HTEXT rec, std::string_view name, std::string_view line) {
    text_clear(rec);
    std::string head = "<";
    head.append(name);
    head += ">\r\n";
    if (!name.empty() && name[0] == '<') head = std::string(name) + "\r\n";
    text_addbytes(rec, head.data(), int64_t(head.size()));
    std::string tag(body(line));
    if (HTEXT attrs = html_tag_record(tag.c_str(), REC_TEXTKEY)) {
        text_addtext(rec, attrs);
        text_free(attrs);
    }
    text_rewind(rec);
}

}  // namespace

int xml_text_detect(HTEXT t) {
    if (!t || text_len(t) == 0) return 0;
    std::string s = text_range_string(t, 0, std::min<int64_t>(text_len(t), 4096));
    bool utf8 = false;
    size_t skip = 0;
    if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF && static_cast<unsigned char>(s[1]) == 0xBB &&
        static_cast<unsigned char>(s[2]) == 0xBF)
        utf8 = true, skip = 3;
    std::string_view v = std::string_view(s).substr(skip);
    const bool decl = v.substr(0, 5) == "<?xml";
    if (decl) {
        size_t end = v.find("?>");
        std::string_view d = v.substr(0, end == std::string_view::npos ? v.size() : end);
        size_t enc = d.find("encoding");
        if (enc == std::string_view::npos) utf8 = true;  // XML's default
        else {
            std::string_view val = d.substr(enc + 8);
            size_t q = val.find_first_of("\"'");
            if (q != std::string_view::npos && val.size() > q + 6 && eq_nocase(val.substr(q + 1, 5), "UTF-8") &&
                (val[q + 6] == '"' || val[q + 6] == '\''))
                utf8 = true;
        }
    }
    if (!utf8) return 0;
    if (skip) {
        text_setcur(t, 0);
        text_delete(t, 3);
    }
    if (decl) t->newline = 2;
    // Only valid UTF-8 is converted; anything else is left to the ordinary detection.
    if (!code_isutf8(t)) return decl ? 1 : 0;
    t->code = CODE_UTF;
    text_droplinetab(t);
    code_textdecode(t, CODE_UTF);
    text_rewind(t);
    return 1;
}

int xml_pretty(HTEXT t) {
    if (!t) return 0;
    const std::string s = text_string(t);
    // Pass 1: one tag or run of text per line.
    std::vector<std::string> lines;
    std::string pending;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            pending += s[i++];
            continue;
        }
        std::string text = text_run(pending);
        if (!text.empty()) lines.push_back(text);
        pending.clear();
        size_t e;
        if (s.compare(i, 4, "<!--") == 0) {
            e = s.find("-->", i + 4);
            e = e == std::string::npos ? s.size() : e + 3;
        } else if (s.compare(i, 9, "<![CDATA[") == 0) {
            e = s.find("]]>", i + 9);
            e = e == std::string::npos ? s.size() : e + 3;
        } else {
            bool quote = false;
            char q = 0;
            e = i + 1;
            while (e < s.size()) {
                char c = s[e];
                if (quote) {
                    if (c == q) quote = false;
                } else if (c == '"' || c == '\'') {
                    quote = true, q = c;
                } else if (c == '>') {
                    break;
                }
                e++;
            }
            e = e < s.size() ? e + 1 : s.size();
        }
        lines.push_back(no_breaks(std::string_view(s).substr(i, e - i)));
        i = e;
    }
    std::string text = text_run(pending);
    if (!text.empty()) lines.push_back(text);
    // Pass 2: indent, joining an element that holds nothing or only text.
    auto opening = [](const std::string& l) {
        return l.size() > 1 && l[0] == '<' && std::isalnum(static_cast<unsigned char>(l[1])) &&
               !(l.size() >= 2 && l.compare(l.size() - 2, 2, "/>") == 0);
    };
    auto closes = [](const std::string& l, std::string_view name) {
        return l.size() > 2 && l[0] == '<' && l[1] == '/' && eq_nocase(tag_name(l), name);
    };
    auto textline = [](const std::string& l) { return l.empty() || l[0] != '<'; };
    std::string out;
    int depth = 0;
    for (size_t n = 0; n < lines.size(); n++) {
        const std::string& l = lines[n];
        std::string put = l;
        if (l.size() > 1 && l[0] == '<' && l[1] == '/') {
            if (depth > 0) depth--;
        } else if (opening(l)) {
            const std::string_view name = tag_name(l);
            if (n + 1 < lines.size() && closes(lines[n + 1], name)) {
                put = l + lines[n + 1];
                n += 1;
            } else if (n + 2 < lines.size() && textline(lines[n + 1]) && closes(lines[n + 2], name)) {
                put = l + lines[n + 1] + lines[n + 2];
                n += 2;
            } else {
                out.append(size_t(depth), '\t');
                out += put + "\r\n";
                depth++;
                continue;
            }
        }
        out.append(size_t(depth), '\t');
        out += put + "\r\n";
    }
    text_clear(t);
    text_addbytes(t, out.data(), int64_t(out.size()));
    text_rewind(t);
    return 1;
}

int xml_line_depth(HTEXT t) {
    if (!t) return 0;
    Lines L(t);
    if (L.at.empty()) return 0;
    return depth_of(L.line(L.index_of(text_getcur(t))));
}

int xml_line_is_open(HTEXT t) {
    if (!t) return 0;
    Lines L(t);
    if (L.at.empty()) return 0;
    return is_container(L.line(L.index_of(text_getcur(t)))) ? 1 : 0;
}

int xml_find_child(HTEXT t, const char* name) {
    if (!t || !name) return 0;
    Lines L(t);
    if (L.at.empty()) return 0;
    size_t n = L.index_of(text_getcur(t));
    if (is_container(L.line(n))) n++;
    size_t f = find_at_depth(L, n, name);
    if (f == std::string_view::npos) return 0;
    text_setcur(t, int64_t(L.at[f].first));
    return 1;
}

int xml_get_element(HTEXT t, const char* name, HTEXT rec) {
    if (!t || !rec) return 0;
    text_clear(rec);
    Lines L(t);
    if (L.at.empty()) return 0;
    size_t n = L.index_of(text_getcur(t));
    if (!name) {
        std::string_view b = body(L.line(n));
        if (b.size() < 2 || b[0] != '<' || !std::isalnum(static_cast<unsigned char>(b[1]))) return 0;
        write_record(rec, tag_name(L.line(n)), L.line(n));
        return 1;
    }
    if (is_container(L.line(n))) {
        n++;
    } else {
        size_t k = n;
        while (k > 0 && !is_container(L.line(k - 1))) k--;
        n = k > 0 ? k : 0;
    }
    size_t f = find_at_depth(L, n, name);
    if (f == std::string_view::npos) return 0;
    write_record(rec, name, L.line(f));
    return 1;
}
