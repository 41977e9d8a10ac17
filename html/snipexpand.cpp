// Expansion of the HTML or CSS abbreviation that ends at the cursor: finding it, laying built
// HTML out on lines with the line's indentation, resolving the caret mark, placeholders and
// variables, and the CSS passes chained with "+".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "html/html.h"
#include "html/snip.h"
#include "html/snipint.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"

namespace {

bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool hexdigit(unsigned char c) { return digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
int hexval(char c) { return digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// The start of the ASCII run that ends at cur on its line: after the line's last multi-byte
// character, so that a trail byte is never read as a letter or a bracket.
const char* ascii_start(const char* ls, const char* cur) {
    const char* run = ls;
    for (const char* p = ls; p < cur;) {
        const int n = snip_charlen(p, cur);
        p += n;
        if (n > 1 || static_cast<unsigned char>(p[-1]) >= 0x80) run = p;
    }
    return run;
}

// ---- Finding the CSS value ----

std::string snip_css_color(SNIPSCAN* sc) {
    const char* e = sc->cursor;
    const char* ls = sc->linestart;
    std::string suffix;
    const char* d = e;
    while (d > ls && digit(d[-1])) d--;
    if (d < e && d > ls && d[-1] == '.') {
        suffix.assign(d - 1, size_t(e - d + 1));
        e = d - 1;
    }
    const char* h = e;
    while (h > ls && hexdigit(h[-1])) h--;
    if (h <= ls || h[-1] != '#') return {};
    const size_t n = size_t(e - h);
    std::string c;
    if (n >= 6) c.assign(h, 6);
    else if (n == 0) c = "000";
    else if (n == 1) c.assign(3, h[0]);
    else if (n == 2) c = std::string(h, 2) + std::string(h, 2) + std::string(h, 2);
    else c.assign(h, 3);
    sc->abbrstart = h - 1;
    if (suffix.empty()) return "#" + c;
    int rgb[3];
    for (int i = 0; i < 3; i++)
        rgb[i] = c.size() == 3 ? hexval(c[size_t(i)]) * 17 : hexval(c[size_t(2 * i)]) * 16 + hexval(c[size_t(2 * i + 1)]);
    char buf[96];
    snprintf(buf, sizeof buf, "rgba(%d,%d,%d,0%.*s)", rgb[0], rgb[1], rgb[2], int(suffix.size() > 40 ? 40 : suffix.size()),
             suffix.c_str());
    return buf;
}

std::string snip_css_number(SNIPSCAN* sc) {
    const char* ls = sc->linestart;
    const char* end = sc->cursor;
    std::vector<std::string> vals;
    const char* leftmost = nullptr;
    bool minus = false;
    while (end > ls) {
        const char l = end[-1];
        const bool prevdigit = end - 1 > ls && digit(end[-2]);
        std::string unit;
        const char* ne = end;
        const char* ds;
        std::string value;
        if (l == 'a' && !(end - 1 > ls && snip_alnum(end[-2]))) {
            ds = end - 1;
            value = "auto";
        } else {
            if ((l == 'p' || l == 'e' || l == '.') && prevdigit) {
                unit = l == 'p' ? "%" : "em";
                ne = end - 1;
            } else if (digit(l)) {
                unit = "px";
            } else {
                break;
            }
            ds = ne;
            while (ds > ls && digit(ds[-1])) ds--;
            if (ds > ls && ds[-1] == '.') {
                ds--;
                while (ds > ls && digit(ds[-1])) ds--;
                unit = "em";
            }
            value.assign(ds, size_t(ne - ds));
            if (value != "0") value += unit;
        }
        vals.push_back(std::move(value));
        leftmost = ds;
        if (ds > ls && ds[-1] == '-') {
            // The next value must end at the "-"; without one, the "-" is a sign of all values.
            const char* m = ds - 1;
            const bool more = m > ls && (digit(m[-1]) || ((m[-1] == 'p' || m[-1] == 'e' || m[-1] == '.') && m - 1 > ls &&
                                                          digit(m[-2])) ||
                                         (m[-1] == 'a' && !(m - 1 > ls && snip_alnum(m[-2]))));
            if (!more) {
                minus = true;
                leftmost = m;
                break;
            }
            end = m;
            continue;
        }
        break;
    }
    if (vals.empty()) return {};
    // The values were read from the right.
    std::reverse(vals.begin(), vals.end());
    std::string out;
    for (const std::string& v : vals) {
        if (!out.empty()) out += ' ';
        if (minus) out += '-';
        out += v;
    }
    sc->abbrstart = leftmost;
    return out;
}

// ---- The edit buffer of one insertion: positions that follow its edits ----

struct Buf {
    std::string s;
    int64_t target = -1;
    int64_t sel0 = -1, sel1 = -1;
    void erase(size_t at, size_t n) {
        s.erase(at, n);
        for (int64_t* p : {&target, &sel0, &sel1})
            if (*p > int64_t(at)) *p = std::max(int64_t(at), *p - int64_t(n));
    }
    void insert(size_t at, const std::string& x) {
        s.insert(at, x);
        for (int64_t* p : {&target, &sel0, &sel1})
            if (*p > int64_t(at)) *p += int64_t(x.size());
    }
};

// ---- Layout of built HTML ----

bool newline_elem(uint32_t id) { return id == 112921 || id == 379768 || id == 399648; }

struct OpenTag {
    size_t pos;
    int depth;
    bool block;
};

std::string tag_name(const std::string& x, size_t at) {
    size_t i = at + 1;
    if (i < x.size() && x[i] == '/') i++;
    const size_t s = i;
    while (i < x.size() && (snip_alnum(x[i]) || x[i] == '*' || x[i] == '-' || x[i] == ':' || x[i] == '_' || x[i] == '$'))
        i++;
    return x.substr(s, i - s);
}

uint32_t pack_name(const std::string& n) {
    std::string k = n;
    if (!k.empty() && k[0] == '*') k.erase(0, 1);
    return id_pack(k.c_str());
}

// True when the line before pos holds no more than the indent followed by TABs.
bool at_indent(const std::string& s, size_t pos, const std::string& indent) {
    size_t ls = pos;
    while (ls > 0 && s[ls - 1] != '\n') ls--;
    std::string_view before(s.data() + ls, pos - ls);
    if (before.substr(0, indent.size()) != indent) return false;
    before.remove_prefix(indent.size());
    return before.find_first_not_of('\t') == std::string_view::npos;
}

struct Layout {
    Buf& b;
    const std::string& nl;
    const std::string& indent;
    std::vector<OpenTag> tags;

    std::string brk(int tabs) const { return nl + indent + std::string(size_t(std::max(tabs, 0)), '\t'); }
    void insert_at(size_t at, const std::string& x, size_t from_record) {
        b.insert(at, x);
        for (size_t k = from_record; k < tags.size(); k++)
            if (tags[k].pos >= at) tags[k].pos += x.size();
    }
    void break_run(const std::vector<size_t>& run, int d, int weight) {
        int c = 0;
        for (size_t idx : run) {
            c++;
            const OpenTag& r = tags[idx];
            if (d == 0 && c == 1) continue;
            if (at_indent(b.s, r.pos, indent)) continue;
            insert_at(r.pos, brk(d), idx);
            if (d <= 0 || idx != run.back()) continue;
            (void)weight;
            // The run's last element: its parent's closing tag goes onto a line of its own.
            const size_t gt = b.s.find('>', tags[idx].pos);
            if (gt == std::string::npos || gt + 2 > b.s.size() || b.s.compare(gt + 1, 2, "</") != 0) continue;
            const size_t close = b.s.find('>', gt + 1);
            if (close == std::string::npos) continue;
            const size_t after = close + 1;
            if (b.s.compare(after, nl.size(), nl) == 0 || after >= b.s.size()) continue;
            if (b.s.compare(after, 2, "</") != 0) continue;
            insert_at(after, brk(d - 1), idx + 1);
        }
    }
    void siblings(int d) {
        if (d > SNIP_MAXDEPTH) return;
        std::vector<size_t> run;
        int weight = 0;
        bool deeper = false;
        auto end_run = [&]() {
            if (weight > 2) break_run(run, d, weight);
            run.clear();
            weight = 0;
        };
        for (size_t k = 0; k < tags.size(); k++) {
            if (tags[k].depth < d) end_run();
            else if (tags[k].depth == d) {
                run.push_back(k);
                weight += tags[k].block ? 2 : 1;
            } else {
                deeper = true;
            }
        }
        end_run();
        if (deeper) siblings(d + 1);
    }
};

void layout(Buf& b, const std::string& x, const std::string& nl, const std::string& indent, bool dialog) {
    Layout L{b, nl, indent, {}};
    int depth = 0, greatest = 0;
    std::vector<int> stack;
    size_t i = 0;
    while (i < x.size()) {
        const int len = x[i] == '<' ? html_tag_len(x.c_str() + i) : 0;
        if (len <= 0) {
            b.s += x[i++];
            continue;
        }
        const bool closing = x[i + 1] == '/';
        const std::string name = tag_name(x, i);
        const uint32_t id = pack_name(name);
        const bool nlelem = newline_elem(id);
        const std::string bare = !name.empty() && name[0] == '*' ? name.substr(1) : name;
        const bool block = snip_is_block_elem(bare.c_str(), int(bare.size()));
        if (nlelem) {
            if (!b.s.empty()) b.s += L.brk(0);
        } else if (!closing && block && depth > 0) {
            if ((stack.empty() || stack.back() != depth) && stack.size() < 99) {
                b.s += L.brk(depth);
                stack.push_back(depth);
            }
        } else if (closing && !stack.empty() && stack.back() == depth) {
            b.s += L.brk(depth - 1);
            stack.pop_back();
        }
        if (!closing) L.tags.push_back({b.s.size(), depth, block});
        if (closing) {
            if (b.target < 0) b.target = int64_t(b.s.size());
            if (!nlelem && depth > 0) depth--;
        } else if (!nlelem && !snip_is_void_elem(bare.c_str())) {
            depth++;
        }
        const std::string tag = x.substr(i, size_t(len));
        if (id == 3) {
            b.s += closing ? " -->" : "<!-- ";
        } else {
            const size_t q = tag.find("\"\"");
            if (b.target < 0 && q != std::string::npos) b.target = int64_t(b.s.size() + q + 1);
            b.s += tag;
        }
        if (dialog && depth > greatest) {
            greatest = depth;
            b.target = int64_t(b.s.size());
        }
        i += size_t(len);
    }
    L.siblings(0);
}

// Caret mark, placeholders and variables of the insertion.
void resolve_fields(Buf& b) {
    const size_t bar = b.s.find('|');
    if (bar != std::string::npos) {
        b.erase(bar, 1);
        b.target = int64_t(bar);
    }
    size_t pos = 0;
    int vars = 0;
    while (true) {
        const size_t m = b.s.find(SNIP_FIELD, pos);
        if (m == std::string::npos) break;
        const size_t c = b.s.find('}', m + 2);
        if (c == std::string::npos) break;
        if (c >= m + 4 && digit(b.s[m + 2]) && b.s[m + 3] == ':') {
            b.erase(c, 1);
            b.erase(m, 4);
            const size_t e = c - 4;
            if (b.sel0 < 0) {
                b.sel0 = int64_t(m);
                b.sel1 = int64_t(e);
            }
            pos = e;
            continue;
        }
        const std::string name = b.s.substr(m + 2, c - m - 2);
        b.erase(m, c + 1 - m);
        if (++vars <= SNIP_MAXALIAS) {
            if (const int size = snip_variable(name.c_str(), int(name.size()))) {
                HTEXT r = snip_resource();
                b.insert(m, snip_decode(text_cstr(r) + text_getcur(r), size_t(size - 1)));
            }
        }
        pos = m;
    }
}

void put(HTEXT t, int64_t at, const std::string& s) {
    text_setcur(t, at);
    if (!s.empty()) text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
}

// What one pass found: the expansion, its start in the source and how it is inserted.
struct Found {
    std::string x;      // snippet or built HTML
    std::string value;  // CSS value
    bool built = false;
    bool have = false;
    int64_t start = -1;  // logical position in the source
    uint32_t filter = 0;
};

std::string value_at(int size) {
    HTEXT r = snip_resource();
    return snip_decode(text_cstr(r) + text_getcur(r), size_t(size - 1));
}

Found find_css(const char* ls, const char* cur, const char* base) {
    Found f;
    SNIPSCAN sc{ls, cur, nullptr, 0};
    std::string value = snip_css_color(&sc);
    if (value.empty()) {
        SNIPMATCH m{};
        m.avail = int(cur - ls);
        if (const int size = snip_css_lookup(cur, 4, &m)) {
            f.x = value_at(size);
            f.start = cur - m.matched - base;
            f.have = true;
            return f;
        }
        value = snip_css_number(&sc);
    }
    if (!value.empty()) {
        const char* at = sc.abbrstart;
        SNIPMATCH m{};
        m.avail = int(at - ls);
        int size = snip_css_lookup(at, 4, &m);
        if (!size) {
            m = SNIPMATCH{};
            m.avail = int(at - ls);
            size = snip_css_fuzzy(at, &m);
        }
        if (!size) return f;
        f.x = value_at(size);
        f.value = value;
        f.start = at - m.matched - base;
        f.have = true;
        return f;
    }
    SNIPMATCH m{};
    m.avail = int(cur - ls);
    if (const int size = snip_css_fuzzy(cur, &m)) {
        f.x = value_at(size);
        f.start = cur - m.matched - base;
        f.have = true;
    }
    return f;
}

Found find_html(HVIEW v, const char* ls, const char* cur, const char* base, int flags) {
    Found f;
    SNIPMATCH m{};
    m.avail = int(cur - ls);
    const int size = snip_html_lookup(cur, 4, &m);
    const char* snipstart = size ? cur - m.matched : nullptr;
    SNIPSCAN sc{ls, cur, nullptr, 0};
    snip_scan(&sc, flags);
    if (size && !(sc.abbrstart && sc.abbrstart < snipstart)) {
        f.x = value_at(size);
        f.start = snipstart - base;
        f.have = true;
        return f;
    }
    if (!sc.abbrstart) return f;
    std::string abbr(sc.abbrstart, size_t(cur - sc.abbrstart));
    if (sc.filter && abbr.size() >= 2 && abbr[abbr.size() - 2] == '|') abbr.resize(abbr.size() - 2);
    SnipToks tk;
    SnipProg prog;
    std::string out;
    if (!snip_parse_str(abbr, flags, tk) || !snip_lines_str(tk, prog) || !snip_build_str(v, prog, out) || out.empty())
        return f;
    f.x = out;
    f.built = true;
    f.start = sc.abbrstart - base;
    f.filter = sc.filter;
    f.have = true;
    return f;
}

}  // namespace

bool snip_is_newline_elem(uint32_t id) { return newline_elem(id); }

bool snip_is_block_elem(const char* name, int len) {
    if (!name || len <= 0) return false;
    std::string n(name, size_t(len));
    auto eq = [&](const char* w) {
        if (strlen(w) != n.size()) return false;
        for (size_t i = 0; i < n.size(); i++)
            if ((n[i] | 0x20) != w[i]) return false;
        return true;
    };
    if (eq("picture") || eq("colgroup")) return true;
    switch (id_pack(n.c_str())) {
    case 16: case 90: case 148: case 156: case 164: case 316: case 317: case 318: case 319: case 320: case 321:
    case 441: case 724: case 738: case 768: case 4440: case 5530: case 16900: case 18202: case 70165: case 112921:
    case 379768: case 399648: case 613729: case 33642005: case 34038581: case 388717254: case 492179526:
    case 934811834: case 1157821904:
        return true;
    default:
        return false;
    }
}

void snip_addtabs(HTEXT t, int n) {
    if (!t || n <= 0) return;
    const std::string s(size_t(n), '\t');
    text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
}

void snip_addzeros(HTEXT t, int n) {
    if (!t || n <= 0) return;
    const std::string s(size_t(n), '0');
    text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
}

int snip_expand(HVIEW v, HTEXT source, int flags) {
    if (!v || !v->text || !text_editable(v->text)) return 0;
    HTEXT dst = v->text;
    HTEXT src = source ? source : dst;
    const bool own = src == dst;
    const std::string nl = dst->lfmode == 0 ? "\r\n" : "\n";
    std::string indent;
    {
        const char* p = text_cstr(dst);
        const int64_t c = text_getcur(dst);
        for (int64_t i = text_bol(dst, c); p && i < c && (p[i] == ' ' || p[i] == '\t'); i++) indent += p[i];
    }
    int passes = 0;
    int64_t firstE = -1, firstLen = 0;
    while (true) {
        const char* base = text_cstr(src);
        if (!base) break;
        const int64_t cur = text_getcur(src);
        const char* cp = base + cur;
        const char* ls = ascii_start(base + text_bol(src, cur), cp);
        const Found f = flags & SNIP_CSS ? find_css(ls, cp, base) : find_html(v, ls, cp, base, flags);
        if (!f.have) break;
        // The abbreviation leaves the source.
        text_setcur(src, f.start);
        if (own) text_delete(src, cur - f.start);
        if (passes > 0) {
            if (own && text_cstr(src)[text_getcur(src)] == '+') text_delete(src, 1);
            const int64_t at = text_getcur(dst);
            put(dst, at, nl + indent);
            text_setcur(dst, at);
        }
        const int64_t I = text_getcur(dst);
        Buf b;
        if (f.filter == 47601293) {
            b.s = f.x;
        } else if (f.built) {
            layout(b, f.x, nl, indent, flags & SNIP_DIALOG);
        } else {
            size_t p = 0;
            while (true) {
                const size_t lf = f.x.find('\n', p);
                b.s.append(f.x, p, lf == std::string::npos ? std::string::npos : lf - p);
                if (lf == std::string::npos) break;
                b.s += nl + indent;
                p = lf + 1;
            }
        }
        resolve_fields(b);
        put(dst, I, b.s);
        int64_t E = I + int64_t(b.s.size());
        text_setcur(dst, b.target >= 0 ? I + b.target : E);
        caret_sync(v);
        if (b.sel0 >= 0) sel_set_range(v, I + b.sel1, I + b.sel0);
        if (!f.value.empty()) {
            if (b.sel0 >= 0) {
                text_setcur(dst, I + b.sel0);
                text_delete(dst, b.sel1 - b.sel0);
                E -= b.sel1 - b.sel0;
                sel_begin(v, 0);
                text_setcur(dst, I + b.sel0);
            }
            int64_t at = text_getcur(dst);
            const char* d = text_cstr(dst);
            if (at > 0 && d[at - 1] == '#' && (f.value[0] == '#' || id_pack(f.value.c_str()) == 848953)) {
                text_setcur(dst, at - 1);
                text_delete(dst, 1);
                at--;
                E--;
            }
            put(dst, at, f.value);
            E += int64_t(f.value.size());
            text_setcur(dst, E);
            caret_sync(v);
        }
        if (passes == 0) {
            firstE = E;
            firstLen = text_len(dst);
        }
        passes++;
        if (!(flags & SNIP_CSS) || passes > SNIP_MAXALIAS) break;
        // A "+" before the expanded abbreviation chains another one, expanded above this.
        const int64_t sc = own ? I : f.start;
        if (sc <= 0 || text_cstr(src)[sc - 1] != '+') break;
        text_setcur(dst, I);
        text_setcur(src, sc - 1);
    }
    if (passes > 1) {
        const int64_t c = text_getcur(dst);
        if (c >= text_eolpos(dst, c)) text_setcur(dst, firstE + text_len(dst) - firstLen);
        caret_sync(v);
    }
    return passes;
}

int snip_in_braces(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    const char* p = text_cstr(t);
    if (!p) return 0;
    int64_t end = text_getcur(t);
    for (int lines = 0; lines <= 50; lines++) {
        const int64_t ls = text_bol(t, end);
        // The last brace before end on this line, read forward so trail bytes never count.
        char last = 0;
        for (int64_t i = ls; i < end;) {
            if (p[i] == '{' || p[i] == '}') last = p[i];
            i += snip_charlen(p + i, p + end);
        }
        if (last) return last == '{' ? 1 : 0;
        if (ls == 0) return 0;
        end = ls;
        // Step over the line break before the line (CR LF once).
        if (end > 0 && p[end - 1] == '\n') end--;
        if (end > 0 && p[end - 1] == '\r') end--;
    }
    return 0;
}

int snip_tab_key(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    // With a selection TAB keeps its own work (indenting the selected lines).
    if (sel_mode(v) && sel_start(v) < sel_end(v)) return 0;
    if (t->dockind == 1) return snip_expand(v, nullptr, snip_in_braces(v));
    const char* name = t->filename;
    const size_t n = name ? strlen(name) : 0;
    if (n >= 4 && name[n - 4] == '.' && (name[n - 3] | 0x20) == 'c' && (name[n - 2] | 0x20) == 's' &&
        (name[n - 1] | 0x20) == 's')
        return snip_expand(v, nullptr, SNIP_CSS);  // a style sheet expands CSS everywhere
    return 0;
}
