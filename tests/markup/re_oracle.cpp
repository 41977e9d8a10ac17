#include "re_oracle.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/chr.h"
#include "base/code.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "text/text.h"

namespace reo {

namespace {

const char WORD[] = "[0-9A-Za-z_$]";
const char NOTWORD[] = "[^0-9A-Za-z_$]";

Chr sj(const char* s) { return Chr{s}; }

// A three-byte character of the internal code from its UTF-16 unit.
Chr ex(uint16_t u) {
    char b[3];
    int n = code_wtomb1(u, b);
    return Chr{std::string(b, static_cast<size_t>(n))};
}

// The pools of the test: characters, and ranges within one script.
const std::vector<Chr>& pool() {
    static std::vector<Chr> p = [] {
        std::vector<Chr> v;
        for (const char* s : {"a", "b", "c", "x", "A", "B", "Z", "0", "1", "9", "$", "_", "-", " ", "\t", ".", "]", "\\",
                              "^", "{", "*", "\x1a"})
            v.push_back(sj(s));
        for (const char* s : {"\x82\xa0", "\x82\xa2", "\x82\xf1", "\x83\x41", "\x83\x5c", "\x95\x5c", "\x93\xfa", "\x96\x7b",
                              "\x8c\xea", "\x82\x4f", "\x82\x50", "\x82\x58", "\x81\x40", "\xb1", "\xbf"})
            v.push_back(sj(s));
        for (uint16_t u : {0x00E9, 0x00D8, 0xAC00}) v.push_back(ex(u));
        return v;
    }();
    return p;
}

struct RangeDef {
    Chr lo, hi;
};
const std::vector<RangeDef>& ranges() {
    static std::vector<RangeDef> r = {
        {sj("a"), sj("c")},
        {sj("x"), sj("z")},
        {sj("A"), sj("C")},
        {sj("0"), sj("5")},
        {sj("\x82\x9f"), sj("\x82\xf1")},  // hiragana
        {sj("\x82\xa0"), sj("\x82\xa8")},
        {sj("\x83\x40"), sj("\x83\x96")},  // katakana
        {sj("\x83\x41"), sj("\x83\x5c")},
        {sj("\x93\xfa"), sj("\x96\x7b")},  // kanji in code order, not in Unicode order
        {sj("\x88\x9f"), sj("\x8c\xea")},
        {sj("\x82\x4f"), sj("\x82\x54")},  // full-width digits
        {sj("\xb1"), sj("\xbf")},          // half-width kana
        {ex(0x00D8), ex(0x00E9)},
    };
    return r;
}

void utf8_put(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code points of internal-code bytes, through our own conversion.
std::vector<uint32_t> units_of(const std::string& mb) {
    std::vector<uint16_t> w(mb.size() + 1);
    int64_t n = code_mbtow(mb.data(), static_cast<int64_t>(mb.size()), w.data(), static_cast<int64_t>(w.size()));
    std::vector<uint32_t> cps;
    for (int64_t i = 0; i < n; i++) {
        uint32_t u = w[static_cast<size_t>(i)];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < n) u = 0x10000 + ((u - 0xD800) << 10) + (w[static_cast<size_t>(++i)] - 0xDC00);
        cps.push_back(u);
    }
    return cps;
}

std::string utf8_of(const std::vector<uint32_t>& cps) {
    std::string s;
    for (uint32_t c : cps) utf8_put(s, c);
    return s;
}

// One code point written for a Python pattern, inside a class or outside.
std::string py_cp(uint32_t c) {
    if (c < 0x80) {
        if (isalnum(static_cast<int>(c))) return std::string(1, static_cast<char>(c));
        if (c < 0x20 || c == 0x7F) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            return b;
        }
        return std::string("\\") + static_cast<char>(c);
    }
    std::string s;
    utf8_put(s, c);
    return s;
}

uint32_t cp_of(const Chr& c) {
    std::vector<uint32_t> u = units_of(c.mb);
    return u.empty() ? 0 : u[0];
}

// The code points of a range of our values: only characters whose twin converts back to the
// same bytes can stand in a subject.
void range_cps(uint32_t lo, uint32_t hi, std::set<uint32_t>& out) {
    for (uint32_t v = lo; v <= hi; v++) {
        std::string mb;
        if (v < 0x100) {
            mb = std::string(1, static_cast<char>(v));
        } else if (v < 0x10000) {
            mb = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
        } else {
            Chr e = ex(static_cast<uint16_t>(v - 0x10000));
            if (e.mb.size() != 3) continue;
            mb = e.mb;
        }
        std::vector<uint32_t> u = units_of(mb);
        if (u.size() != 1) continue;
        char back[3];
        int n = code_wtomb1(static_cast<uint16_t>(u[0]), back);
        if (std::string(back, static_cast<size_t>(n)) == mb) out.insert(u[0]);
    }
}

std::string py_set(const std::set<uint32_t>& cps) {
    std::string s;
    for (auto it = cps.begin(); it != cps.end();) {
        uint32_t a = *it, b = a;
        auto j = std::next(it);
        while (j != cps.end() && *j == b + 1) b = *j++;
        s += py_cp(a);
        if (b > a + 1) s += "-";
        if (b > a) s += py_cp(b);
        it = j;
    }
    return s;
}

// Python for one of our meta atoms; every consuming form takes CR LF whole.
std::string py_meta(const std::string& m) {
    if (m == ".") return "(?:[^\\n\\r\\x1a]|\\r(?!\\n)|\\Z)";
    if (m == "\\d") return "[0-9]";
    if (m == "\\D") return "(?:\\r\\n|(?!\\r\\n)[^0-9]|\\Z)";
    if (m == "\\s") return "(?:[\\t \u3000\\n]|\\r\\n)";
    if (m == "\\S") return "(?:(?!\\r\\n)[^\\t \u3000\\n]|\\Z)";
    if (m == "\\w") return WORD;
    if (m == "\\W") return std::string("(?:\\r\\n|(?!\\r\\n)") + NOTWORD + "|\\Z)";
    if (m == "\\n") return "(?:\\n|\\r\\n)";
    if (m == "\\t") return "\\t";
    if (m == "\\r") return "\\r(?!\\n)";
    if (m == "\\\x82\x63") return "[\uff10-\uff19]";
    if (m == "$") return "(?=\\r|\\n|\\x1a|\\Z)";
    if (m == "<") return std::string("(?<!") + WORD + ")";
    if (m == ">") return std::string("(?!") + WORD + ")";
    if (m == "\\b") return std::string("(?:(?<!") + WORD + ")|(?!" + WORD + "))";
    if (m == "\\B") return std::string("(?<=") + WORD + ")(?=" + WORD + ")";
    if (m == "^") return "(?:^|(?<=\\n))";
    return "(?!)";
}

std::string py_lit(const Chr& c) {
    if (c.mb == "\r") return "\\r(?!\\n)";
    if (c.mb == "\n") return "\\n";
    return py_cp(cp_of(c));
}

// Our text of a literal character.
std::string ours_lit(const Chr& c) {
    if (c.mb == "\r") return "\\r";
    if (c.mb == "\n") return "\\x0a";
    if (c.ascii() && std::string("|()*+?{.^$<>[\\").find(c.mb[0]) != std::string::npos) return "\\" + c.mb;
    return c.mb;
}

std::string ours_member_char(const Chr& c) {
    if (c.ascii() && std::string("]\\-^").find(c.mb[0]) != std::string::npos) return "\\" + c.mb;
    return c.mb;
}

std::string hex2(int v, bool upper) {
    char b[8];
    std::snprintf(b, sizeof b, upper ? "%02X" : "%02x", v);
    return b;
}

std::string ours_class(const Node& n) {
    std::string s = n.neg ? "[^" : "[";
    for (const Member& m : n.members) {
        switch (m.k) {
        case Member::Char: s += ours_member_char(m.a); break;
        case Member::Range: s += ours_member_char(m.a) + "-" + ours_member_char(m.b); break;
        case Member::Esc: s += std::string("\\") + m.esc; break;
        case Member::Hex: s += "\\x" + hex2(m.x, m.x & 1); break;
        case Member::HexRange: s += "\\x" + hex2(m.x, false) + "-\\x" + hex2(m.y, true); break;
        }
    }
    return s + "]";
}

// Python for a bracket class: the members' union; a negated class refuses line ends and
// takes anything else one character at a time, or the end.
std::string py_class(const Node& n) {
    std::set<uint32_t> set;
    std::vector<std::string> frags;
    bool crlf = false;
    for (const Member& m : n.members) {
        switch (m.k) {
        case Member::Char: set.insert(cp_of(m.a)); break;
        case Member::Range: range_cps(m.a.value(), m.b.value(), set); break;
        case Member::Hex: set.insert(static_cast<uint32_t>(m.x)); break;
        case Member::HexRange: range_cps(static_cast<uint32_t>(m.x), static_cast<uint32_t>(m.y), set); break;
        case Member::Esc:
            switch (m.esc) {
            case 'd': for (uint32_t c = '0'; c <= '9'; c++) set.insert(c); break;
            case 'w':
                for (uint32_t c = 0; c < 0x80; c++)
                    if (isalnum(static_cast<int>(c)) || c == '_' || c == '$') set.insert(c);
                break;
            case 't': set.insert('\t'); break;
            case 'n': set.insert('\n'), set.insert(0x1A), crlf = true; break;
            case 's': for (uint32_t c : {0x09u, 0x20u, 0x3000u, 0x0Au, 0x1Au}) set.insert(c); crlf = true; break;
            case 'D': frags.push_back("\\r\\n|(?!\\r\\n)[^0-9]|\\Z"); break;
            case 'S': frags.push_back("(?!\\r\\n)[^\\t \u3000\\n\\x1a]|\\Z"); break;
            case 'W': frags.push_back(std::string("\\r\\n|(?!\\r\\n)") + NOTWORD + "|\\Z"); break;
            default: set.insert(static_cast<unsigned char>(m.esc)); break;
            }
            break;
        }
    }
    std::vector<std::string> alts;
    if (!set.empty()) alts.push_back("[" + py_set(set) + "]");
    if (crlf) alts.push_back("\\r\\n");
    for (std::string& f : frags) alts.push_back(f);
    std::string members;
    for (size_t i = 0; i < alts.size(); i++) members += (i ? "|" : "") + alts[i];
    if (!n.neg) return alts.empty() ? "(?!)" : "(?:" + members + ")";
    std::string s = "(?![\\n\\x1a]|\\r\\n)";
    if (!alts.empty()) s += "(?!" + members + ")";
    return s + "(?:(?s:.)|\\Z)";
}

// Our pattern text. A "$" or a back-reference followed by a digit would read otherwise: that
// digit is written as an octal escape.
std::string ours_of(const Node& n);
std::string ours_cat(const std::vector<Node>& kids) {
    std::string s;
    for (size_t i = 0; i < kids.size(); i++) {
        std::string t = ours_of(kids[i]);
        const Node* before = i ? &kids[i - 1] : nullptr;
        bool reads_digit = before && ((before->k == Node::Anchor && before->meta == "$") || before->k == Node::Ref);
        if (reads_digit && !t.empty() && t[0] >= '0' && t[0] <= '9') {
            char b[8];
            std::snprintf(b, sizeof b, "\\0%o", static_cast<unsigned char>(t[0]) & 077);
            t = b + t.substr(1);
        }
        s += t;
    }
    return s;
}

std::string ours_of(const Node& n) {
    switch (n.k) {
    case Node::Lit: return ours_lit(n.ch);
    case Node::Meta:
    case Node::Anchor: return n.meta;
    case Node::Class: return ours_class(n);
    case Node::Group: {
        static const char* pre[] = {"", "", "?!", "?<!", "?=", "?<="};
        return std::string("(") + pre[n.look] + ours_of(n.kids[0]) + ")";
    }
    case Node::Cat: return ours_cat(n.kids);
    case Node::Alt: {
        std::string s;
        for (size_t i = 0; i < n.kids.size(); i++) s += (i ? "|" : "") + ours_of(n.kids[i]);
        return s;
    }
    case Node::Quant: {
        std::string s = ours_of(n.kids[0]);
        if (n.q != "{}") return s + n.q;
        s += "{" + std::to_string(n.n);
        if (n.comma) s += "," + (n.m >= 0 ? std::to_string(n.m) : "");
        return s + "}";
    }
    case Node::Ref: return (n.dollar ? "$" : "\\") + std::to_string(n.tag + 1);
    case Node::Empty: return "";
    }
    return "";
}

// Python text; cap false writes the groups without capturing (the further copies of a
// repeated body: only one copy may carry the group's number).
std::string py_of(const Node& n, bool cap, bool nocase);
std::string py_group(const Node& n, bool cap, bool nocase) { return "(?:" + py_of(n, cap, nocase) + ")"; }

std::string py_of(const Node& n, bool cap, bool nocase) {
    switch (n.k) {
    case Node::Lit: return py_lit(n.ch);
    case Node::Meta:
    case Node::Anchor: return py_meta(n.meta);
    case Node::Class: return py_class(n);
    case Node::Group: {
        static const char* pre[] = {"", "", "?!", "?<!", "?=", "?<="};
        std::string body = py_of(n.kids[0], cap, nocase);
        std::string inner = (cap ? "(" : "(?:") + body + ")";
        if (n.look == 0) return inner;
        return std::string("(") + pre[n.look] + inner + ")";
    }
    case Node::Cat: {
        std::string s;
        for (const Node& k : n.kids) s += py_of(k, cap, nocase);
        return s;
    }
    case Node::Alt: {
        std::string s;
        for (size_t i = 0; i < n.kids.size(); i++) s += (i ? "|" : "") + py_of(n.kids[i], cap, nocase);
        return s;
    }
    case Node::Quant: {
        const Node& b = n.kids[0];
        if (n.q != "{}") return py_group(b, cap, nocase) + n.q;
        // n copies, then one choice of 1 to m-n further copies before none.
        int lo = n.n, hi = !n.comma ? n.n : n.m < 0 ? n.n : std::max(n.m, n.n);
        std::string s;
        bool first = cap;
        for (int i = 0; i < lo; i++) s += py_group(b, first, nocase), first = false;
        if (first && hi == lo) s += "(?:(?!)" + py_group(b, true, nocase) + ")?";  // keeps the numbering
        if (hi > lo) {
            s += "(?:";
            for (int k = 1; k <= hi - lo; k++) {
                for (int i = 0; i < k; i++) s += py_group(b, first, nocase), first = false;
                s += "|";
            }
            s += ")";
        }
        return s;
    }
    case Node::Ref: return std::string(nocase ? "(?-i:\\" : "(?:\\") + std::to_string(n.tag + 1) + ")";
    case Node::Empty: return "";
    }
    return "";
}

bool holds(const Node& n, bool (*f)(const Node&)) {
    if (f(n)) return true;
    for (const Node& k : n.kids)
        if (holds(k, f)) return true;
    return false;
}

// ---- Generation ----

struct Gen {
    std::mt19937& rng;
    Pattern& p;
    std::vector<Chr> letters;        // the pattern's own small alphabet
    std::vector<int> closed;         // fixed-length plain groups outside quantifiers, closed
    int quant = 0, look = 0;         // nesting of quantifiers and lookarounds here

    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    bool chance(int pct) { return pick(100) < pct; }

    Chr letter() { return letters[static_cast<size_t>(pick(static_cast<int>(letters.size())))]; }

    Node lit(Chr c) {
        Node n;
        n.k = Node::Lit;
        n.ch = std::move(c);
        return n;
    }

    Node klass(bool simple) {
        Node n;
        n.k = Node::Class;
        n.neg = !simple && chance(30);
        int count = 1 + pick(3);
        for (int i = 0; i < count; i++) {
            Member m{};
            int r = pick(simple ? 8 : 10);
            if (r < 3) {
                m.k = Member::Char;
                m.a = letter();
                if (m.a.mb == "\r" || m.a.mb == "\n" || m.a.mb == "\r\n") m.a = sj("a");
            } else if (r < 6) {
                const RangeDef& d = ranges()[static_cast<size_t>(pick(static_cast<int>(ranges().size())))];
                m.k = Member::Range;
                m.a = d.lo;
                m.b = d.hi;
            } else if (r == 6) {
                static const int hx[] = {0x24, 0x2d, 0x30, 0x3a, 0x5f, 0x5d};
                m.k = Member::Hex;
                m.x = hx[pick(6)];
            } else if (r == 7) {
                m.k = simple || chance(50) ? Member::Esc : Member::HexRange;
                m.esc = "dwt"[pick(3)];
                m.x = 0x30, m.y = 0x35 + pick(5);
            } else {
                m.k = Member::Esc;
                m.esc = "nsDSW]-\\^"[pick(9)];
            }
            n.members.push_back(m);
        }
        return n;
    }

    Node meta(bool simple) {
        Node n;
        n.k = Node::Meta;
        static const char* all[] = {".", "\\d", "\\D", "\\s", "\\S", "\\w", "\\W", "\\n", "\\t", "\\r", "\\\x82\x63"};
        static const char* fixed[] = {"\\d", "\\w", "\\t", "\\\x82\x63"};
        n.meta = simple ? fixed[pick(4)] : all[pick(11)];
        return n;
    }

    Node anchor() {
        Node n;
        n.k = Node::Anchor;
        static const char* a[] = {"$", "<", ">", "\\b", "\\B"};
        n.meta = a[pick(5)];
        return n;
    }

    // A fixed run of one to three characters, for a look-behind body.
    Node behind_body() {
        Node alt;
        alt.k = Node::Alt;
        int len = 1 + pick(3), alts = chance(25) ? 2 : 1;
        for (int a = 0; a < alts; a++) {
            Node cat;
            cat.k = Node::Cat;
            for (int i = 0; i < len; i++) {
                int r = pick(10);
                if (r < 6) {
                    Chr c = letter();
                    if (c.mb == "\r" || c.mb == "\n" || c.mb == "\r\n") c = sj("b");
                    cat.kids.push_back(lit(c));
                } else if (r < 8) {
                    cat.kids.push_back(klass(true));
                } else {
                    cat.kids.push_back(meta(true));
                }
            }
            alt.kids.push_back(cat);
        }
        return alts == 1 ? alt.kids[0] : alt;
    }

    Node group(int depth) {
        Node g;
        g.k = Node::Group;
        g.tag = p.tags++;
        int r = pick(10);
        g.look = r < 6 ? 0 : r == 6 ? 4 : r == 7 ? 2 : r == 8 ? 5 : 3;
        p.compared.push_back(g.look == 0 && quant == 0 && look == 0);
        if (g.look == 3 || g.look == 5) {
            look++;
            g.kids.push_back(behind_body());
            look--;
        } else {
            if (g.look) look++;
            g.kids.push_back(alt(depth + 1));
            if (g.look) look--;
        }
        if (g.look == 0 && quant == 0 && look == 0 && fixed_len(g.kids[0]) >= 0) closed.push_back(g.tag);
        return g;
    }

    // Characters a node always takes; -1 when it may take a varying number.
    static int fixed_len(const Node& n) {
        switch (n.k) {
        case Node::Lit: return 1;
        case Node::Meta: return n.meta == "." || n.meta == "\\D" || n.meta == "\\S" || n.meta == "\\W" ? -1 : 1;
        case Node::Anchor: return 0;
        case Node::Class: {
            if (n.neg) return -1;
            for (const Member& m : n.members)
                if (m.k == Member::Esc && std::string("DSW").find(m.esc) != std::string::npos) return -1;
            return 1;
        }
        case Node::Group: return n.look ? 0 : fixed_len(n.kids[0]);
        case Node::Cat: {
            int t = 0;
            for (const Node& k : n.kids) {
                int l = fixed_len(k);
                if (l < 0) return -1;
                t += l;
            }
            return t;
        }
        case Node::Alt: {
            int l = fixed_len(n.kids[0]);
            for (const Node& k : n.kids)
                if (fixed_len(k) != l) return -1;
            return l;
        }
        case Node::Quant: return -1;
        case Node::Ref: return -1;
        case Node::Empty: return 0;
        }
        return -1;
    }

    Node primary(int depth) {
        int r = pick(100);
        if (depth < 4 && p.tags < 8 && r < 22) return group(depth);
        if (r < 60) return lit(letter());
        if (r < 78) return meta(false);
        return klass(false);
    }

    Node factor(int depth) {
        int r = pick(100);
        if (r < 8) return anchor();
        if (r < 12 && !closed.empty() && quant == 0 && look == 0) {
            Node n;
            n.k = Node::Ref;
            n.tag = closed[static_cast<size_t>(pick(static_cast<int>(closed.size())))];
            n.dollar = chance(30);
            return n;
        }
        if (r < 40 && depth < 4) {
            Node q;
            q.k = Node::Quant;
            static const char* qs[] = {"*", "*?", "+", "+?", "?", "{}", "{}"};
            q.q = qs[pick(7)];
            if (q.q == "{}") {
                q.n = pick(4);
                q.comma = chance(70);
                q.m = q.comma ? (chance(20) ? -1 : pick(4)) : q.n;
            }
            quant++;
            size_t before = closed.size();
            q.kids.push_back(primary(depth + 1));
            closed.resize(before);
            quant--;
            // A lookaround is never repeated: its entry stays outside the repetition.
            if (q.kids[0].k == Node::Group && q.kids[0].look) return q.kids[0];
            return q;
        }
        return primary(depth);
    }

    Node term(int depth) {
        Node c;
        c.k = Node::Cat;
        int count = 1 + pick(depth == 0 ? 5 : 3);
        for (int i = 0; i < count; i++) c.kids.push_back(factor(depth));
        return c;
    }

    Node alt(int depth) {
        if (!chance(25)) return term(depth);
        Node a;
        a.k = Node::Alt;
        int count = 2 + pick(2);
        for (int i = 0; i < count; i++) {
            if (chance(10)) {
                a.kids.push_back(Node{});
                continue;
            }
            a.kids.push_back(term(depth));
        }
        return a;
    }
};

// The states a tree takes, roughly: the engine refuses more than 1,024.
int weight(const Node& n) {
    int w = 2;
    for (const Node& k : n.kids) w += weight(k);
    if (n.k == Node::Quant && n.q == "{}") {
        int hi = !n.comma ? n.n : n.m < 0 ? n.n : std::max(n.m, n.n);
        int copies = n.n + (hi - n.n) * (hi - n.n + 1) / 2;
        w = 2 + weight(n.kids[0]) * std::max(copies, 1) * 2;
    } else if (n.k == Node::Quant && n.q[0] == '+') {
        w *= 2;
    }
    return w;
}

void collect_letters(const Node& n, std::vector<Chr>& out) {
    if (n.k == Node::Lit) out.push_back(n.ch);
    for (const Member& m : n.members)
        if (m.k == Member::Char || m.k == Member::Range) out.push_back(m.a), out.push_back(m.b.mb.empty() ? m.a : m.b);
    for (const Node& k : n.kids) collect_letters(k, out);
}

}  // namespace

uint32_t Chr::value() const {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(mb.data());
    if (mb == "\r\n") return 0x0D0A;
    if (mb.size() == 1) return b[0];
    if (mb.size() == 2) return b[0] * 256u + b[1];
    std::vector<uint32_t> u = units_of(mb);
    return u.empty() ? 0 : 0x10000 + u[0];
}

std::string Chr::utf8() const { return utf8_of(units_of(mb)); }

std::string Pattern::ours() const { return !text.empty() ? text : (caret ? "^" : "") + ours_of(root); }

std::string Pattern::python() const { return (caret ? py_meta("^") : "") + py_of(root, true, nocase); }

bool Pattern::anchor() const {
    return caret || holds(root, [](const Node& n) { return n.k == Node::Anchor && (n.meta == "$" || n.meta == "<" || n.meta == ">"); });
}

namespace {

bool any_node(const Node& n, const std::function<bool(const Node&)>& f) {
    if (f(n)) return true;
    for (const Node& k : n.kids)
        if (any_node(k, f)) return true;
    return false;
}

}  // namespace

bool Pattern::has_ref() const {
    return any_node(root, [](const Node& n) { return n.k == Node::Ref; });
}

bool Pattern::lazy() const {
    return holds(root, [](const Node& n) { return n.k == Node::Quant && (n.q == "*?" || n.q == "+?"); });
}

Pattern random_pattern(std::mt19937& rng) {
    for (;;) {
        Pattern p;
        Gen g{rng, p, {}, {}};
        int k = 2 + g.pick(5);
        for (int i = 0; i < k; i++) g.letters.push_back(pool()[static_cast<size_t>(g.pick(static_cast<int>(pool().size())))]);
        if (g.chance(10)) g.letters.push_back(sj("\r"));
        if (g.chance(10)) g.letters.push_back(sj("\n"));
        p.nocase = g.chance(50);
        p.caret = g.chance(15);
        p.root = g.alt(0);
        // "^" before alternatives would stand in the first one only.
        if (p.root.k == Node::Alt) p.caret = false;
        std::string text = p.ours();
        if (text.empty() || weight(p.root) > 700) continue;
        p.alphabet = g.letters;
        collect_letters(p.root, p.alphabet);
        return p;
    }
}

namespace {

// Reads back what the generator writes (and a few spellings of the same: octal and hex
// escapes, "$N").
struct Reader {
    const std::string& s;
    Pattern& p;
    size_t i = 0;
    int quant = 0, look = 0;
    std::string why;

    bool at_end() const { return i >= s.size(); }
    char cur() const { return at_end() ? 0 : s[i]; }

    Chr next_chr() {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = (chr_class[c] & CHR_EXLEAD) ? 3 : (chr_class[c] & CHR_SJISLEAD) ? 2 : 1;
        n = std::min(n, s.size() - i);
        Chr r{s.substr(i, n)};
        i += n;
        return r;
    }

    static bool hex(char c) { return isxdigit(static_cast<unsigned char>(c)) != 0; }

    Node lit(const Chr& c) {
        Node n;
        n.k = Node::Lit;
        n.ch = c;
        return n;
    }

    bool escape(Node& out) {
        i++;  // the backslash
        if (at_end()) return why = "trailing backslash", false;
        char c = s[i];
        if (isdigit(static_cast<unsigned char>(c)) && i + 2 < s.size() && isdigit(static_cast<unsigned char>(s[i + 1])) &&
            isdigit(static_cast<unsigned char>(s[i + 2]))) {
            int v = (c - '0') * 64 + (s[i + 1] - '0') * 8 + (s[i + 2] - '0');
            i += 3;
            out = lit(Chr{std::string(1, static_cast<char>(v))});
            return true;
        }
        if (c >= '1' && c <= '9') {
            i++;
            out.k = Node::Ref;
            out.tag = c - '1';
            return true;
        }
        if (c == 'x') {
            if (i + 2 < s.size() && hex(s[i + 1]) && hex(s[i + 2])) {
                int v = std::stoi(s.substr(i + 1, 2), nullptr, 16);
                i += 3;
                out = lit(Chr{std::string(1, static_cast<char>(v))});
            } else {
                i++;
                out = lit(Chr{"x"});
            }
            return true;
        }
        if (std::string("nrtsSdDwW").find(c) != std::string::npos) {
            out.k = Node::Meta;
            out.meta = std::string("\\") + c;
            i++;
            return true;
        }
        if (c == 'b' || c == 'B') {
            out.k = Node::Anchor;
            out.meta = std::string("\\") + c;
            i++;
            return true;
        }
        if (s.compare(i, 2, "\x82\x63") == 0) {
            out.k = Node::Meta;
            out.meta = "\\\x82\x63";
            i += 2;
            return true;
        }
        if (isalpha(static_cast<unsigned char>(c))) return why = std::string("escaped letter ") + c, false;
        out = lit(next_chr());
        return true;
    }

    bool klass(Node& out) {
        out.k = Node::Class;
        i++;
        if (cur() == '^') out.neg = true, i++;
        bool first = true;
        while (!at_end() && (cur() != ']' || first)) {
            first = false;
            Member m{};
            if (cur() == '\\' && i + 1 < s.size()) {
                char e = s[i + 1];
                if (e == 'x' && i + 3 < s.size() && hex(s[i + 2]) && hex(s[i + 3])) {
                    m.k = Member::Hex;
                    m.x = std::stoi(s.substr(i + 2, 2), nullptr, 16);
                    i += 4;
                    if (s.compare(i, 2, "-\\") == 0 && i + 5 < s.size() && (s[i + 2] == 'x' || s[i + 2] == 'X')) {
                        m.k = Member::HexRange;
                        m.y = std::stoi(s.substr(i + 3, 2), nullptr, 16);
                        i += 5;
                    }
                } else {
                    if (isalpha(static_cast<unsigned char>(e)) && std::string("dDsSwWnt").find(e) == std::string::npos)
                        return why = std::string("class escape ") + e, false;
                    m.k = Member::Esc;
                    m.esc = e;
                    i += 2;
                }
            } else {
                m.k = Member::Char;
                m.a = next_chr();
                if (cur() == '-' && i + 1 < s.size() && s[i + 1] != ']') {
                    i++;
                    m.k = Member::Range;
                    m.b = next_chr();
                }
            }
            out.members.push_back(m);
        }
        if (at_end()) return why = "open class", false;
        i++;
        return true;
    }

    bool primary(Node& out) {
        char c = cur();
        if (c == '(') {
            i++;
            out.k = Node::Group;
            out.tag = p.tags++;
            static const struct {
                const char* pre;
                int kind;
            } looks[] = {{"?<!", 3}, {"?<=", 5}, {"?!", 2}, {"?=", 4}};
            for (const auto& l : looks)
                if (s.compare(i, strlen(l.pre), l.pre) == 0) {
                    out.look = l.kind;
                    i += strlen(l.pre);
                    break;
                }
            p.compared.push_back(out.look == 0 && quant == 0 && look == 0);
            if (out.look) look++;
            Node body;
            if (!alt(body)) return false;
            if (out.look) look--;
            if (cur() != ')') return why = "open group", false;
            i++;
            out.kids.push_back(body);
            return true;
        }
        if (c == '[') return klass(out);
        if (c == '\\') return escape(out);
        if (c == '.') {
            i++;
            out.k = Node::Meta;
            out.meta = ".";
            return true;
        }
        if (c == '$' && i + 1 < s.size() && s[i + 1] >= '1' && s[i + 1] <= '9') {
            out.k = Node::Ref;
            out.tag = s[i + 1] - '1';
            out.dollar = true;
            i += 2;
            return true;
        }
        if (c == '$' || c == '<' || c == '>') {
            i++;
            out.k = Node::Anchor;
            out.meta = std::string(1, c);
            return true;
        }
        if (std::string("^*+?{").find(c) != std::string::npos) return why = std::string("unexpected ") + c, false;
        out = lit(next_chr());
        return true;
    }

    bool factor(Node& out) {
        int t0 = p.tags;
        Node prim;
        if (!primary(prim)) return false;
        char c = cur();
        if (c != '*' && c != '+' && c != '?' && c != '{') {
            out = prim;
            return true;
        }
        for (int t = t0; t < p.tags; t++) p.compared[static_cast<size_t>(t)] = false;
        out.k = Node::Quant;
        i++;
        if (c == '{') {
            out.q = "{}";
            size_t j = i;
            while (j < s.size() && isdigit(static_cast<unsigned char>(s[j]))) j++;
            out.n = std::stoi(s.substr(i, j - i));
            out.m = out.n;
            if (j < s.size() && s[j] == ',') {
                out.comma = true;
                size_t k = ++j;
                while (j < s.size() && isdigit(static_cast<unsigned char>(s[j]))) j++;
                out.m = j > k ? std::stoi(s.substr(k, j - k)) : -1;
            }
            if (j >= s.size() || s[j] != '}') return why = "open bound", false;
            i = j + 1;
        } else {
            out.q = std::string(1, c);
            if ((c == '*' || c == '+') && cur() == '?') out.q += '?', i++;
        }
        out.kids.push_back(prim);
        return true;
    }

    bool alt(Node& out) {
        std::vector<Node> terms;
        for (;;) {
            Node cat;
            cat.k = Node::Cat;
            while (!at_end() && cur() != '|' && cur() != ')') {
                Node f;
                if (!factor(f)) return false;
                cat.kids.push_back(f);
            }
            terms.push_back(cat.kids.empty() ? Node{} : cat);
            if (cur() != '|') break;
            i++;
        }
        if (terms.size() == 1) {
            out = terms[0];
        } else {
            out.k = Node::Alt;
            out.kids = terms;
        }
        return true;
    }
};

}  // namespace

bool parse_pattern(const std::string& ours, bool nocase, Pattern& out, std::string& why) {
    out = Pattern{};
    out.nocase = nocase;
    out.text = ours;
    Reader r{ours, out, 0, 0, 0, {}};
    if (!ours.empty() && ours[0] == '^') out.caret = true, r.i = 1;
    if (!r.alt(out.root) || !r.at_end() || (out.caret && out.root.k == Node::Alt)) {
        why = r.why.empty() ? "stops at " + std::to_string(r.i) : r.why;
        return false;
    }
    if (out.root.k == Node::Empty) out.root.k = Node::Cat;
    collect_letters(out.root, out.alphabet);
    for (int k = 0; k < 3; k++) out.alphabet.push_back(pool()[static_cast<size_t>(k)]);
    return true;
}

std::vector<Chr> random_subject(std::mt19937& rng, const Pattern& p, int max) {
    std::vector<Chr> s;
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int len = pick(max + 1);
    static const std::vector<Chr> ends = {sj("\r\n"), sj("\n"), sj("\r"), sj("\x1a")};
    for (int i = 0; i < len; i++) {
        int r = pick(100);
        Chr c;
        if (r < 70 && !p.alphabet.empty())
            c = p.alphabet[static_cast<size_t>(pick(static_cast<int>(p.alphabet.size())))];
        else if (r < 85)
            c = ends[static_cast<size_t>(pick(4))];
        else
            c = pool()[static_cast<size_t>(pick(static_cast<int>(pool().size())))];
        // A lone CR before a lone LF is one CR LF: keep the pair one character.
        if (c.mb == "\n" && !s.empty() && s.back().mb == "\r")
            s.back().mb = "\r\n";
        else
            s.push_back(c);
    }
    if (p.nocase)
        for (Chr& c : s)
            if (c.ascii() && isalpha(static_cast<unsigned char>(c.mb[0])) && pick(2)) c.mb[0] ^= 0x20;
    return s;
}

std::string bytes_of(const std::vector<Chr>& s) {
    std::string b;
    for (const Chr& c : s) b += c.mb;
    return b;
}

std::string show(const std::string& internal) {
    std::string out;
    for (size_t i = 0; i < internal.size();) {
        unsigned char c = static_cast<unsigned char>(internal[i]);
        size_t n = 1;
        if (c >= 0x80) {
            uint32_t cls = chr_class[c];
            n = (cls & CHR_EXLEAD) ? 3 : (cls & CHR_SJISLEAD) ? 2 : 1;
            n = std::min(n, internal.size() - i);
        }
        std::string piece = internal.substr(i, n);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        } else if (c < 0x80)
            out += piece;
        else
            out += utf8_of(units_of(piece));
        i += n;
    }
    return out;
}

std::string show(const Found& f) {
    if (f.start < 0) return "none";
    std::string s = "at " + std::to_string(f.start) + " len " + std::to_string(f.len);
    for (size_t i = 0; i < f.tags.size(); i++)
        s += " tag" + std::to_string(i < f.ids.size() ? f.ids[i] : static_cast<int>(i)) +
             (f.tags[i].first < 0 ? "=unset" : "=" + std::to_string(f.tags[i].first) + "+" + std::to_string(f.tags[i].second));
    return s;
}

namespace {

std::string json_str(const std::string& utf8) {
    std::string s = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            s += b;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s + "\"";
}

struct Twin {
    std::string utf8;
    std::vector<int64_t> cp_byte;  // byte offset of every code point index (and the end)
    std::vector<int> starts;       // code point indices of character starts, then the end
};

Twin twin_of(const std::vector<Chr>& s) {
    Twin t;
    int64_t byte = 0;
    int cp = 0;
    for (const Chr& c : s) {
        std::vector<uint32_t> u = units_of(c.mb);
        t.starts.push_back(cp);
        for (size_t i = 0; i < u.size(); i++) {
            t.cp_byte.push_back(byte + (i == 0 ? 0 : static_cast<int64_t>(c.mb.size()) - 1));
            cp++;
        }
        t.utf8 += utf8_of(u);
        byte += static_cast<int64_t>(c.mb.size());
    }
    t.cp_byte.push_back(byte);
    t.starts.push_back(cp);
    return t;
}

struct Answer {
    int end = -1;
    std::vector<std::pair<int, int>> spans;
};

// Our walks over the oracle's answers, one per character start.
Found to_found(const Twin& t, const Pattern& p, int start, const Answer& a) {
    Found f;
    f.start = t.cp_byte[static_cast<size_t>(start)];
    f.len = t.cp_byte[static_cast<size_t>(a.end)] - f.start;
    for (int g = 0; g < p.tags; g++) {
        if (!p.compared[static_cast<size_t>(g)]) continue;
        f.ids.push_back(g);
        auto [a0, a1] = a.spans[static_cast<size_t>(g)];
        if (a0 < 0)
            f.tags.push_back({-1, -1});
        else
            f.tags.push_back({t.cp_byte[static_cast<size_t>(a0)], t.cp_byte[static_cast<size_t>(a1)] - t.cp_byte[static_cast<size_t>(a0)]});
    }
    return f;
}

void walk(Case& c, const Twin& t, const std::map<int, Answer>& at) {
    bool anchor = c.pat.anchor();
    int len = t.starts.back();
    c.want_fwd = Found{};
    for (size_t i = 0; i + 1 < t.starts.size(); i++) {
        int s = t.starts[i];
        auto it = at.find(s);
        if (it == at.end()) continue;
        if (it->second.end != s || anchor) {
            c.want_fwd = to_found(t, c.pat, s, it->second);
            break;
        }
    }
    // Backward: the match nearest the end, then the leftmost start ending at the same place.
    c.want_bwd = Found{};
    int have_end = -1;
    for (size_t i = t.starts.size() - 1; i-- > 0;) {
        int s = t.starts[i];
        auto it = at.find(s);
        if (it == at.end()) continue;
        int e = it->second.end;
        if (!(e != s || (anchor && e != len))) continue;
        if (have_end >= 0 && e != have_end) break;
        have_end = e;
        c.want_bwd = to_found(t, c.pat, s, it->second);
        // A match that began with a successful "^" ends the walk.
        if (c.pat.caret) break;
    }
}

}  // namespace

namespace {

// Runs the script over in, writing out; the exit code.
int run_script(const std::string& in, const std::string& out, const char* mode) {
    std::string script = std::string(VV_SOURCE_DIR) + "/tests/markup/re_oracle.py";
    std::string cmd = "python3 '" + script + "' " + mode + " '" + in + "' '" + out + "'";
    return std::system(cmd.c_str());
}

}  // namespace

bool run_native(std::vector<Native>& rows, std::string& why) {
    namespace fs = std::filesystem;
    char dir[] = "/tmp/vv-renative-XXXXXX";
    if (!mkdtemp(dir)) {
        why = "no temporary folder";
        return false;
    }
    std::string in = std::string(dir) + "/in.jsonl", out = std::string(dir) + "/out.txt";
    {
        std::ofstream f(in, std::ios::binary);
        for (size_t i = 0; i < rows.size(); i++)
            f << "{\"id\":" << i << ",\"p\":" << json_str(Chr{rows[i].pattern}.utf8()) << ",\"i\":" << (rows[i].nocase ? 1 : 0)
              << ",\"s\":" << json_str(Chr{rows[i].subject}.utf8()) << "}\n";
    }
    int rc = run_script(in, out, "--native");
    std::ifstream r(out);
    std::string line;
    size_t answered = 0;
    while (std::getline(r, line)) {
        size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        size_t id = std::stoul(line.substr(0, bar));
        if (id < rows.size()) rows[id].answer = line.substr(bar + 1), answered++;
    }
    fs::remove_all(dir);
    if (answered != rows.size()) {
        why = "python3 answered " + std::to_string(answered) + " of " + std::to_string(rows.size()) + " (exit " + std::to_string(rc) + ")";
        return false;
    }
    return true;
}

bool run_oracle(std::vector<Case>& cases, std::string& why) {
    namespace fs = std::filesystem;
    char dir[] = "/tmp/vv-reoracle-XXXXXX";
    if (!mkdtemp(dir)) {
        why = "no temporary folder";
        return false;
    }
    std::string in = std::string(dir) + "/in.jsonl", out = std::string(dir) + "/out.txt";
    std::vector<Twin> twins;
    {
        std::ofstream f(in, std::ios::binary);
        for (size_t i = 0; i < cases.size(); i++) {
            Case& c = cases[i];
            twins.push_back(twin_of(c.subject));
            const Twin& t = twins.back();
            f << "{\"id\":" << i << ",\"p\":" << json_str(c.pat.python()) << ",\"i\":" << (c.pat.nocase ? 1 : 0)
              << ",\"lazy\":" << (c.pat.lazy() ? 1 : 0) << ",\"g\":" << c.pat.tags << ",\"s\":" << json_str(t.utf8)
              << ",\"b\":[";
            for (size_t k = 0; k < t.starts.size(); k++) f << (k ? "," : "") << t.starts[k];
            f << "]}\n";
        }
    }
    int rc = run_script(in, out, "--twin");
    std::ifstream r(out);
    std::string line;
    size_t answered = 0;
    std::vector<bool> seen(cases.size());
    while (std::getline(r, line)) {
        size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        size_t id = std::stoul(line.substr(0, bar));
        if (id >= cases.size()) continue;
        answered++;
        seen[id] = true;
        Case& c = cases[id];
        std::string rest = line.substr(bar + 1);
        if (!rest.empty() && rest[0] == '!') {
            c.oracle_error = rest.substr(1);
            continue;
        }
        // One answer per character start: "-" or the end and the spans of every group.
        std::map<int, Answer> at;
        std::stringstream ss(rest);
        std::string item;
        size_t k = 0;
        while (std::getline(ss, item, '|')) {
            int s = twins[id].starts[k++];
            if (item == "-") continue;
            std::stringstream is(item);
            Answer a;
            is >> a.end;
            for (int g = 0; g < c.pat.tags; g++) {
                int x = -1, y = -1;
                is >> x >> y;
                a.spans.push_back({x, y});
            }
            at[s] = a;
        }
        walk(c, twins[id], at);
    }
    fs::remove_all(dir);
    if (answered == 0) {
        why = "python3 answered nothing (exit " + std::to_string(rc) + ")";
        return false;
    }
    for (size_t i = 0; i < cases.size(); i++)
        if (!seen[i] && cases[i].oracle_error.empty()) cases[i].oracle_error = "no answer";
    return true;
}

}  // namespace reo

void reo::init_core() {
    static const bool done = [] {
        chr_init();
        text_poolinit();
        pf::init(pf::Backend::Headless);
        pf::headless()->reset();
        return true;
    }();
    (void)done;
}
