#include "markup/headsrc.h"

#include <cstring>

#include "markup/headrule.h"
#include "base/chr.h"
#include "base/id.h"
#include "text/textline.h"
#include "markup/heading.h"

namespace {

constexpr uint32_t kDo = 159, kIf = 330, kFor = 8334, kWhile = 39016517, kReturn = 1097750246,
                   kSwitch = 1187934452, kThrows = 1223620543, kConst = 5757536, kTry = 26593,
                   kEnum = 252193, kStruct = 1183316816, kClass = 5600719;

// One line of bytes: reads past the end answer NUL, so the scanners never leave the line.
struct Line {
    const char* p;
    int64_t n;
    unsigned char at(int64_t i) const { return i >= 0 && i < n ? static_cast<unsigned char>(p[i]) : 0; }
    bool ends(int64_t i) const {
        unsigned char c = at(i);
        return i >= n || c == 0 || c == '\r' || c == '\n';
    }
    bool word(int64_t i) const { return i < n && (chr_class[at(i)] & CHR_IDENT); }
    bool letter(int64_t i) const { return i < n && ((chr_class[at(i)] & CHR_ALPHA) || at(i) == '_'); }
    bool blank(int64_t i) const { return at(i) == ' ' || at(i) == '\t'; }
    bool lead(int64_t i) const { return i < n && (chr_class[at(i)] & (CHR_SJISLEAD | CHR_EXLEAD)); }
    // Length of the character at i, never reaching past the line.
    int64_t step(int64_t i) const { return headrule_charlen(p, i, n); }
    int64_t wordend(int64_t i) const {
        while (word(i)) i++;
        return i;
    }
    uint32_t pack(int64_t s, int64_t e) const {
        char buf[8];
        if (e - s < 1 || e - s > 6) return 0;
        memcpy(buf, p + s, size_t(e - s));
        buf[e - s] = 0;
        for (int64_t k = 0; k < e - s; k++)
            if (!(chr_class[static_cast<unsigned char>(buf[k])] & CHR_ALNUM)) return 0;
        return id_pack(buf);
    }
    bool is(int64_t s, int64_t e, const char* w) const {
        size_t k = strlen(w);
        return e - s == int64_t(k) && memcmp(p + s, w, k) == 0;
    }
    bool isnocase(int64_t s, int64_t e, const char* w) const {
        size_t k = strlen(w);
        if (e - s != int64_t(k)) return false;
        for (size_t j = 0; j < k; j++) {
            unsigned char c = at(s + int64_t(j));
            if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
            if (c != static_cast<unsigned char>(w[j])) return false;
        }
        return true;
    }
    // After "/*" at i: the position after the closing "*/", or the line end.
    int64_t skipcomment(int64_t i) const {
        for (i += 2; i < n; i += step(i))
            if (at(i) == '*' && at(i + 1) == '/') return i + 2;
        return n;
    }
    // From i past blanks and block comments to the next character that counts.
    int64_t skip(int64_t i) const {
        while (!ends(i)) {
            if (blank(i)) i++;
            else if (at(i) == '/' && at(i + 1) == '*') i = skipcomment(i);
            else break;
        }
        return i;
    }
    bool linecomment(int64_t i) const { return at(i) == '/' && at(i + 1) == '/'; }
};


bool ascii_symbol(unsigned char c) { return c > ' ' && c < 0x7F && !(chr_class[c] & CHR_IDENT) && c != '('; }

bool line_of(HTEXT t, int64_t phys, Line* l) {
    const char* p = text_physptr(t, phys);
    int64_t e = p ? text_lineend(t, phys) : -1;
    if (!p || e < phys) return false;
    *l = Line{p, e - phys};
    return true;
}

// A line without "(": a word at its very start, blanks, "{", then only blanks and comments.
int c_block_line(const Line& l, HEADRANGE* r) {
    int64_t e = l.wordend(0);
    if (e == 0) return 0;
    int64_t i = e;
    while (l.blank(i)) i++;
    if (l.at(i) != '{') return 0;
    for (i++; !l.ends(i);) {
        if (l.blank(i)) i++;
        else if (l.at(i) == '/' && l.at(i + 1) == '/') break;
        else if (l.at(i) == '/' && l.at(i + 1) == '*') i = l.skipcomment(i);
        else return 0;
    }
    if (l.is(0, e, "pretext")) return 0;
    uint32_t id = l.pack(0, e);
    if (id == kTry || id == kEnum || id == kStruct) return 0;
    return headrange_fill(r, 0, e, 6);
}

enum class After { Accept, Reject, Resume };

// The rest of the line after a parameter list's ")" at i; *resume gets where step 3 goes on.
After c_after_params(const Line& l, int64_t i, int mode, int64_t* resume) {
    while (!l.ends(i)) {
        unsigned char c = l.at(i);
        if (l.blank(i)) {
            i++;
        } else if (c == '/' && l.at(i + 1) == '*') {
            i = l.skipcomment(i);
        } else if (c == '/' && l.at(i + 1) == '/') {
            return After::Accept;
        } else if (c == ';') {
            return After::Reject;
        } else if (c == '{') {
            return After::Accept;
        } else if (l.word(i)) {
            int64_t e = l.wordend(i);
            uint32_t id = l.pack(i, e);
            if (mode == 1 && id == kThrows) return After::Accept;
            if (id != kConst) {
                *resume = i;
                return After::Resume;
            }
            i = e;
        } else {
            i += l.step(i);
        }
    }
    return After::Accept;
}

// The parameter list after "(" at open: Accept (the list ends the line or a definition
// follows), Reject, or Resume (the parentheses were no parameter list).
After c_params(const Line& l, int64_t open, int mode, int64_t* resume) {
    int depth = 1, seen = 0;
    for (int64_t i = open + 1; !l.ends(i);) {
        unsigned char c = l.at(i);
        if (c == '/' && l.at(i + 1) == '*') {
            i = l.skipcomment(i);
            continue;
        }
        if (c == '"' || c == '#' || c == '+' || c == '-' || c == '/' || l.lead(i)) return After::Reject;
        if (c == '&' && l.at(i - 1) == '(' && l.at(i + 2) == ')') return After::Reject;
        if (c == '(') {
            depth++;
        } else if (c == ')') {
            if (depth == 1) return c_after_params(l, i + 1, mode, resume);
            depth--;
        } else if (!l.blank(i)) {
            if (depth == 1 && seen == 0 && c == '*') return After::Reject;  // a pointer declarator
            if (depth == 1) seen++;
        }
        i++;
    }
    return After::Accept;  // the list goes on on the next line
}

int c_accept(const Line& l, int64_t ws, int64_t we, int64_t open, HEADRANGE* r) {
    uint32_t id = l.pack(ws, we);
    if (id == kDo || id == kIf || id == kFor || id == kWhile || id == kReturn || id == kSwitch) return 0;
    if (l.is(ws, we, "int")) return headrange_fill(r, open, 0, 6);
    return headrange_fill(r, ws, we - ws, 6);
}

}  // namespace

int outline_c_heading_at(const char* p, int64_t n, HEADRANGE* r, int mode) {
    if (!p || n < 0) return 0;
    Line l{p, n};
    int64_t i = 0;
    while (l.blank(i)) i++;
    if (l.ends(i) || (chr_class[l.at(i)] & CHR_BLANK)) return 0;
    if (!memchr(p, '(', size_t(n))) return c_block_line(l, r);

    int64_t ws = -1, we = -1;  // the candidate word; we >= 0 once it has ended
    int words = 0;
    for (i = 0; !l.ends(i);) {
        unsigned char c = l.at(i);
        if (ws >= 0 && we < 0 && !l.word(i)) {
            we = i;
            if (l.isnocase(ws, we, "operator")) {
                int64_t k = i;
                while (l.blank(k)) k++;
                int64_t s = k;
                while (k < n && ascii_symbol(l.at(k))) k++;
                if (k > s) we = i = k;
                c = l.at(i);
                if (l.ends(i)) break;
            }
        }
        if (c == '/' && l.at(i + 1) == '/') return 0;
        if (c == '/' && l.at(i + 1) == '*') {
            i = l.skipcomment(i);
            continue;
        }
        if (c == '"' || c == '#' || c == '+' || c == '-' || c == '/' || c == '=' || c == '{' || c == '}') return 0;
        if (c == '&' && l.at(i + 1) == '&') return 0;
        if (c == '|' || c == '.' || l.lead(i)) return 0;
        if (ws >= 0 && we >= 0) {
            if (l.blank(i)) {
                i++;
                continue;
            }
            if (c == '(') {
                if (words < 2) return 0;
                int64_t resume = -1;
                After a = c_params(l, i, mode, &resume);
                if (a == After::Reject) return 0;
                if (a == After::Accept) return c_accept(l, ws, we, i, r);
                ws = we = -1;
                i = resume;
                continue;
            }
            ws = we = -1;
            if (l.letter(i)) {
                ws = i++;
                words++;
                continue;
            }
            i += l.step(i);
            continue;
        }
        if (ws >= 0) {  // inside the open word
            i++;
            continue;
        }
        if (l.letter(i)) {
            int64_t e = l.wordend(i);
            if (l.isnocase(i, e, "_declspec") || l.isnocase(i, e, "__declspec")) {
                i = e;
                continue;
            }
            ws = i++;
            words++;
            continue;
        }
        i += l.step(i);
    }
    return 0;
}

int outline_keyword_heading_at(const char* p, int64_t n, HEADRANGE* r, int mode) {
    if (!p || n < 0) return 0;
    Line l{p, n};
    int64_t name = -1, nameend = -1;
    bool keyword = false;
    for (int64_t i = 0;;) {
        i = l.skip(i);
        if (l.ends(i) || l.linecomment(i)) return 0;
        unsigned char c = l.at(i);
        if (name >= 0) {  // mode 0: "(" must follow the name
            if (c == '(') return headrange_fill(r, name, nameend - name, 6);
            return 0;
        }
        if (!l.word(i)) {
            if (keyword) return 0;
            i += l.step(i);
            continue;
        }
        int64_t e = l.wordend(i);
        if (!keyword) {
            keyword = mode == 0 ? l.is(i, e, "function") : l.is(i, e, "class") || (mode == 2 && l.is(i, e, "struct"));
            if (!keyword) return 0;
        } else {
            if (mode != 0) return headrange_fill(r, i, e - i, 6);
            name = i;
            nameend = e;
        }
        i = e;
    }
}

int outline_js_heading_at(const char* p, int64_t n, HEADRANGE* r) {
    if (!p || n < 0) return 0;
    Line l{p, n};
    enum { Nothing, Keyword, Assigned } state = Nothing;
    int64_t ws = -1, we = -1, kw = -1;
    for (int64_t i = 0;;) {
        i = l.skip(i);
        if (l.ends(i) || l.linecomment(i)) return 0;
        unsigned char c = l.at(i);
        if (l.word(i)) {
            int64_t e = l.wordend(i);
            if (l.is(i, e, "function")) {
                if (state == Keyword) return 0;
                state = Keyword;
                kw = i;
            } else {
                ws = i;
                we = e;
            }
            i = e;
            continue;
        }
        if ((c == '=' || c == ':') && ws >= 0 && state == Nothing) {
            state = Assigned;
        } else if (c == '(' && state == Keyword) {
            if (ws >= 0) return headrange_fill(r, ws, we - ws, 6);
            return headrange_fill(r, kw, 8, 6);
        } else if (c != '(' && c != '.') {
            return 0;
        }
        i++;
    }
}

int outline_java_class_at(const char* p, int64_t n, HEADRANGE* r) {
    if (!p || n < 0) return 0;
    Line l{p, n};
    bool keyword = false;
    for (int64_t i = l.skip(0); !l.ends(i) && !l.linecomment(i); i = l.skip(i)) {
        unsigned char c = l.at(i);
        if (!l.word(i)) break;
        int64_t e = l.wordend(i);
        if (c == 'c' && l.pack(i, e) == kClass) keyword = true;
        else if (keyword) return headrange_fill(r, i, e - i, 1);
        i = e;
    }
    return 0;
}

int outline_c_heading(HTEXT t, int64_t phys, HEADRANGE* r, int mode) {
    Line l{};
    return line_of(t, phys, &l) ? outline_c_heading_at(l.p, l.n, r, mode) : 0;
}

int outline_keyword_heading(HTEXT t, int64_t phys, HEADRANGE* r, int mode) {
    Line l{};
    return line_of(t, phys, &l) ? outline_keyword_heading_at(l.p, l.n, r, mode) : 0;
}

int outline_js_heading(HTEXT t, int64_t phys, HEADRANGE* r) {
    Line l{};
    return line_of(t, phys, &l) ? outline_js_heading_at(l.p, l.n, r) : 0;
}

int outline_java_class(HTEXT t, int64_t phys, HEADRANGE* r) {
    Line l{};
    return line_of(t, phys, &l) ? outline_java_class_at(l.p, l.n, r) : 0;
}
