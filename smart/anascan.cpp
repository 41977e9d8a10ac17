// Line scanners of JavaScript, PHP, Java and C# sources into analysis texts: one pass, one line
// at a time, headings through the outline's recognisers, fields and properties from token
// patterns. Unbalanced braces and marks inside string literals are taken as they come.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "text/str.h"
#include "markup/heading.h"
#include "markup/headsrc.h"
#include "settings/cfgres.h"
#include "smart/ana.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/window.h"

namespace {

bool ident(unsigned char c) { return chr_class[c] & CHR_IDENT; }
bool digit(unsigned char c) { return chr_class[c] & CHR_DIGIT; }
int step(const char* p) {
    int k = code_charlen(p);
    return k > 0 ? k : 1;
}

// The source's content as one run, walked by lines.
struct Src {
    HTEXT t;
    const char* s;
    const char* e;
    explicit Src(HTEXT text) : t(text) {
        s = text_cstr(text) - text_rangestart(text);
        e = s + text_len(text);
    }
    // The end of the line starting at p (before its CR LF or LF) and the next line's start.
    const char* eol(const char* p) const {
        const char* q = static_cast<const char*>(memchr(p, '\n', size_t(e - p)));
        if (!q) return e;
        return (q > p && q[-1] == '\r') ? q - 1 : q;
    }
    const char* next(const char* p) const {
        const char* q = static_cast<const char*>(memchr(p, '\n', size_t(e - p)));
        return q ? q + 1 : e;
    }
    int64_t off(const char* p) const { return p - s; }
};

HTEXT to_text(const std::string& s) {
    HTEXT t = text_newdoc();
    if (!t) return nullptr;
    if (!s.empty()) text_addbytes(t, s.data(), int64_t(s.size()));
    t->modified = 0;
    text_rewind(t);
    return t;
}

// Appends to s what an HTEXT writer appends.
template <class F>
void through_text(std::string& s, F&& write) {
    HTEXT t = text_new();
    if (!t) return;
    write(t);
    s += text_string(t);
    text_free(t);
}

std::string comment(const Src& src, const char* line, const char* after) {
    std::string c;
    through_text(c, [&](HTEXT t) { ana_add_comment(t, src.t, line, after); });
    return c;
}

std::string decl(const char* a, const char* b, int mode) {
    std::string d;
    through_text(d, [&](HTEXT t) { ana_add_decl(t, a, b, mode); });
    return d;
}

std::string adr(const Src& src, const char* line, const char* after) {
    return "//adr:" + std::to_string(src.off(line)) + comment(src, line, after) + "\r\n";
}

// A function or class line: name TAB TAB TAB address.
std::string plain_line(const Src& src, const char* line, const char* name, size_t len, bool cls) {
    return (cls ? ".." : "") + std::string(name, len) + "\t\t\t" + adr(src, line, name + len);
}

// A method line: name, the declaration in front of it, the parameter list.
std::string method_line(const Src& src, const char* line, const char* name, size_t len) {
    return std::string(name, len) + "\t" + decl(line, name, 0) + "\t" + decl(name + len, src.e, 1) + "\t" +
           adr(src, line, name + len);
}

std::string field_line(const Src& src, const char* line, const std::string& name, const std::string& type,
                       const char* after) {
    return name + "\t" + type + "\t\t" + adr(src, line, after);
}

// Steps over the comment marks at p: updates the block state and answers how far to go; a
// "//" outside a block ends the line (returns e).
const char* comment_step(const char* p, const char* e, bool& block) {
    if (block) {
        if (p + 1 < e && p[0] == '*' && p[1] == '/') {
            block = false;
            return p + 2;
        }
        return p + step(p);
    }
    if (p + 1 < e && p[0] == '/' && p[1] == '*') {
        block = true;
        return p + 2;
    }
    if (p + 1 < e && p[0] == '/' && p[1] == '/') return e;
    return nullptr;
}

// Field finder of a line: the last two identifiers, and at "=" or ";" a field.
struct Fields {
    std::string a, b;  // earlier, later
    bool init = false;  // inside an initializer: up to "," or ";" at depth 0
    int depth = 0;
    // Feeds the character at p (not a comment mark); returns the new position and sets
    // found when a field ends there.
    const char* feed(const char* p, const char* e, bool& found) {
        found = false;
        unsigned char c = static_cast<unsigned char>(*p);
        if (init) {
            if (c == '(' || c == '[' || c == '{') depth++;
            else if ((c == ')' || c == ']' || c == '}') && depth > 0) depth--;
            else if (depth == 0 && (c == ',' || c == ';')) init = false;
            return p + step(p);
        }
        if (ident(c) && !digit(c)) {
            const char* q = p;
            while (q < e && ident(static_cast<unsigned char>(*q))) q++;
            a = b;
            b.assign(p, q);
            return q;
        }
        if (c == '=' || c == ';') {
            if (!a.empty() && !b.empty()) found = true;
            if (c == '=') {
                init = true;
                depth = 0;
            }
            return p + 1;
        }
        if (c == '(' || c == ')' || c == ',') {
            a.clear();
            b.clear();
        }
        return p + step(p);
    }
    void reset() {
        a.clear();
        b.clear();
        init = false;
        depth = 0;
    }
};

}  // namespace

int ana_prefixlen(const char* s, const char* prefix) {
    if (!s || !prefix) return 0;
    size_t n = strlen(prefix);
    return strncmp(s, prefix, n) == 0 ? int(n) : 0;
}

void ana_count_prop(std::map<std::string, int>& table, const char* a, const char* b) {
    if (a && b > a) table[std::string(a, b)]++;
}

void ana_add_comment(HTEXT out, HTEXT src, const char* line, const char* after_name) {
    if (!out || !src || !line || !after_name) return;
    const char* s = text_cstr(src) - text_rangestart(src);
    const char* e = s + text_len(src);
    if (line < s || after_name > e || line > after_name) return;
    const char* le = static_cast<const char*>(memchr(line, '\n', size_t(e - line)));
    if (!le) le = e;
    if (after_name > le) return;
    const char* tail = static_cast<const char*>(memmem(after_name, size_t(le - after_name), "//", 2));
    text_gotoend(out);
    if (tail) {
        str_skipcomment(out, tail, s, le, 0);
        return;
    }
    if (str_skipcomment(out, line, s, e, 1) > 0) return;
    if (le < e) {
        const char* next = le + 1;
        const char* q = next;
        while (q < e && (*q == ' ' || *q == '\t')) q++;
        if (q + 1 < e && q[0] == '/' && (q[1] == '/' || q[1] == '*')) {
            const char* ne = static_cast<const char*>(memchr(q, '\n', size_t(e - q)));
            str_skipcomment(out, q, s, (q[1] == '/' && ne) ? ne : e, 0);
        }
    }
}

void ana_add_decl(HTEXT out, const char* a, const char* b, int mode) {
    if (!out || !a || !b || b <= a) return;
    std::string w;
    const char* p = a;
    if (mode == 1) {
        while (p < b && *p != '(') p += step(p);
        if (p >= b) return;
    }
    int depth = 0;
    // A run of blanks becomes one blank; the blanks on the two sides of a removed comment
    // both stay, so only runs that meet without a comment between them merge.
    bool blank_pending = false, after_comment = false;
    auto put_blank = [&] {
        if (!w.empty() && (w.back() != ' ' || after_comment)) w += ' ';
        after_comment = false;
    };
    while (p < b) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' && p + 1 < b && (p[1] == '*' || p[1] == '/')) {
            if (blank_pending) put_blank();
            blank_pending = false;
            if (p[1] == '*') {
                const char* q = static_cast<const char*>(memmem(p + 2, size_t(b - p - 2), "*/", 2));
                p = q ? q + 2 : b;
            } else {
                while (p < b && *p != '\n') p++;
            }
            after_comment = !w.empty() && w.back() == ' ';
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank_pending = true;
            p++;
            continue;
        }
        if (blank_pending) {
            put_blank();
            blank_pending = false;
        }
        after_comment = false;
        if (mode == 0 && ident(c)) {
            const char* q = p;
            while (q < b && ident(static_cast<unsigned char>(*q))) q++;
            std::string word(p, q);
            if (word != "public" && word != "static" && word != "private") w += word;
            else if (!w.empty() && w.back() == ' ') w.pop_back();  // the dropped word's blank goes with it
            p = q;
            continue;
        }
        int k = step(p);
        w.append(p, size_t(std::min<int64_t>(k, b - p)));
        p += k;
        if (mode == 1) {
            if (c == '(') depth++;
            else if (c == ')' && --depth == 0) break;
        }
    }
    // Blanks at the start of what is written and at the end position are not kept.
    size_t from = w.find_first_not_of(' ');
    if (from == std::string::npos) return;
    w.erase(0, from);
    while (!w.empty() && w.back() == ' ') w.pop_back();
    text_gotoend(out);
    text_addbytes(out, w.data(), int64_t(w.size()));
}

HTEXT ana_scan_js(HTEXT t) {
    if (!t) return nullptr;
    Src src(t);
    std::string funcs;
    std::map<std::string, int> props;
    bool block = false;
    for (const char* p = src.s; p < src.e; p = src.next(p)) {
        const char* le = src.eol(p);
        HEADRANGE r{};
        if (!block && outline_js_heading_at(p, le - p, &r) && r.len)
            funcs += plain_line(src, p, p + r.start, size_t(r.len), false);
        bool dot = false;  // a "." after an identifier: the next identifier is a property
        const char* last = nullptr;
        const char* lastend = nullptr;
        for (const char* q = p; q < le;) {
            if (const char* n = comment_step(q, le, block)) {
                q = n;
                continue;
            }
            unsigned char c = static_cast<unsigned char>(*q);
            if (c == ' ' || c == '\t') {
                q++;
                continue;
            }
            if (ident(c) && !digit(c)) {
                const char* w = q;
                while (q < le && ident(static_cast<unsigned char>(*q))) q++;
                if (dot) ana_count_prop(props, w, q);
                dot = false;
                last = w;
                lastend = q;
                continue;
            }
            if (c == ':' && last && !(q + 1 < le && q[1] == ':')) ana_count_prop(props, last, lastend);
            dot = c == '.' && last;
            last = nullptr;
            q += step(q);
        }
    }
    std::string out;
    if (!funcs.empty()) out = ".func\r\n" + funcs;
    out += ".prop\r\n";
    // Most used first; names of one count in byte order.
    std::vector<std::pair<std::string, int>> sorted(props.begin(), props.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [name, n] : sorted) out += name + "\t" + std::to_string(n) + "\r\n";
    return to_text(out);
}

HTEXT ana_scan_php(HTEXT t) {
    if (!t) return nullptr;
    Src src(t);
    std::string funcs, classes;
    for (const char* p = src.s; p < src.e; p = src.next(p)) {
        const char* le = src.eol(p);
        HEADRANGE r{};
        if (outline_keyword_heading_at(p, le - p, &r, 0) && r.len) {
            (classes.empty() ? funcs : classes) += plain_line(src, p, p + r.start, size_t(r.len), false);
        } else if (outline_keyword_heading_at(p, le - p, &r, 1) && r.len) {
            if (classes.empty()) classes = ".class\r\n";
            classes += plain_line(src, p, p + r.start, size_t(r.len), true);
        }
    }
    if (!funcs.empty()) funcs.insert(0, ".func\r\n");
    return to_text(funcs + classes);
}

HTEXT ana_scan_java(HTEXT t) {
    if (!t) return nullptr;
    Src src(t);
    std::string out;
    size_t at = std::string::npos;  // where lines go: npos the end, else inside a continued class
    auto put = [&](const std::string& line) {
        if (at == std::string::npos) {
            out += line;
        } else {
            out.insert(at, line);
            at += line.size();
        }
    };
    bool block = false, inclass = false;
    Fields f;
    for (const char* p = src.s; p < src.e; p = src.next(p)) {
        const char* le = src.eol(p);
        HEADRANGE r{};
        const bool open = block;
        if (!open && outline_java_class_at(p, le - p, &r) && r.len) {
            inclass = true;
            if (out.empty()) out = ".class\r\n";
            const std::string name(p + r.start, size_t(r.len));
            const std::string head = ".." + name + "\t";
            size_t found = out.rfind("\n" + head);
            if (out.compare(0, head.size(), head) == 0) found = 0;
            else if (found != std::string::npos) found++;
            if (found != std::string::npos) {
                size_t next = out.find("\n..", found);
                at = next == std::string::npos ? std::string::npos : next + 1;
            } else {
                at = std::string::npos;
                out += plain_line(src, p, p + r.start, size_t(r.len), true);
            }
        } else if (!open && outline_c_heading_at(p, le - p, &r, 1) && r.len) {
            inclass = false;
            put(method_line(src, p, p + r.start, size_t(r.len)));
        } else {
            f.reset();
            for (const char* q = p; q < le;) {
                if (const char* n = comment_step(q, le, block)) {
                    q = n;
                    continue;
                }
                bool found = false;
                const char* n = f.feed(q, le, found);
                if (found && inclass) put(field_line(src, p, f.b, f.a, n));
                if (found) f.a.clear(), f.b.clear();
                q = n;
            }
            continue;
        }
        // A heading line still carries comment marks.
        for (const char* q = p; q < le;) {
            const char* n = comment_step(q, le, block);
            q = n ? n : q + step(q);
        }
    }
    return to_text(out);
}

HTEXT ana_scan_cs(HTEXT t) {
    if (!t) return nullptr;
    constexpr int kSlots = 100;
    Src src(t);
    std::string out = ".class\r\n";
    std::vector<std::string> slot(kSlots);
    std::vector<bool> used(kSlots, false);
    int depth = 0;
    auto nearest = [&]() -> int {
        for (int i = std::min(depth + 1, kSlots - 1); i >= 0; i--)
            if (used[size_t(i)]) return i;
        return -1;
    };
    auto flush = [&](int i) {
        if (i < 0 || i >= kSlots || !used[size_t(i)]) return;
        out += slot[size_t(i)];
        slot[size_t(i)].clear();
        used[size_t(i)] = false;
    };
    bool block = false;
    for (const char* p = src.s; p < src.e; p = src.next(p)) {
        const char* le = src.eol(p);
        HEADRANGE r{};
        const char* rest = p;
        bool heading = false;
        if (!block && outline_keyword_heading_at(p, le - p, &r, 2) && r.len) {
            heading = true;
            rest = p + r.start + r.len;
            if (depth + 1 >= kSlots) {
                win_trace("%s", cfg_u8("C# 解析 ブロックのネスティングが深すぎます。\n").c_str());
            } else {
                flush(depth + 1);
                slot[size_t(depth + 1)] = plain_line(src, p, p + r.start, size_t(r.len), true);
                used[size_t(depth + 1)] = true;
            }
        } else if (!block && outline_c_heading_at(p, le - p, &r, 0) && r.len) {
            heading = true;
            rest = p + r.start + r.len;
            int i = nearest();
            if (i >= 0) slot[size_t(i)] += method_line(src, p, p + r.start, size_t(r.len));
        }
        bool fieldmode = false;
        Fields f;
        for (const char* q = rest; q < le;) {
            if (const char* n = comment_step(q, le, block)) {
                q = n;
                continue;
            }
            unsigned char c = static_cast<unsigned char>(*q);
            if (c == '{') {
                depth++;
                q++;
                continue;
            }
            if (c == '}') {
                if (depth > 0) {
                    flush(depth);
                    depth--;
                }
                q++;
                continue;
            }
            if (!heading && int(le - q) >= 6 && memcmp(q, "public", 6) == 0) {
                fieldmode = true;
                q += 6;
                continue;
            }
            if (fieldmode) {
                bool found = false;
                const char* n = f.feed(q, le, found);
                if (found) {
                    int i = nearest();
                    if (i >= 0) slot[size_t(i)] += field_line(src, p, f.b, f.a, n);
                    f.a.clear();
                    f.b.clear();
                }
                q = n;
                continue;
            }
            q += step(q);
        }
    }
    for (int i = std::min(depth, kSlots - 1); i >= 0; i--) flush(i);
    // Blocks opened but never closed at depth 0 (a class heading whose brace never came).
    for (int i = 0; i < kSlots; i++) flush(i);
    return to_text(out);
}
