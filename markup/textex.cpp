#include "markup/textex.h"

#include <cstring>
#include <string>
#include <vector>

#include "markup/tagbytes.h"

using namespace tagb;

namespace {

struct ROW {
    const char* word;
    const char16_t* repl;
};

// In search order: the first entry of a word wins, so the second "ell" and "downarrow" are
// never found. Characters code page 932 lacks come out in the three-byte form.
constexpr ROW kRows[] = {
    {"item", u"・"}, {"TeX", u"TeX"}, {"LaTeX", u"LaTeX"},
    {"{", u"{"}, {"}", u"}"}, {"$", u"$"}, {"#", u"#"}, {"%", u"%"}, {"&", u"&"},
    {"lfloor", u"\u230A"}, {"rfloor", u"\u230B"}, {"lceil", u"\u2308"}, {"rceil", u"\u2309"},
    {"langle", u"<"}, {"rangle", u">"},
    {"circ", u"○"}, {"cdots", u"…"}, {"cdot", u"・"},
    {"sum", u"Σ"}, {"int", u"∫"}, {"oint", u"∮"}, {"sqrt", u"√"},
    {"neg", u"\uFFE2"}, {"times", u"×"}, {"ast", u"＊"}, {"star", u"☆"}, {"div", u"÷"},
    {"equiv", u"≡"}, {"neq", u"≠"}, {"doteq", u"≒"}, {"infty", u"∞"},
    {"forall", u"∀"}, {"exists", u"∃"}, {"ell", u"\u2113"}, {"surd", u"√"},
    {"partial", u"∂"}, {"angle", u"∠"}, {"backslash", u"＼"},
    {"clubsuit", u"\u2663"}, {"diamondsuit", u"\u2662"}, {"heartsuit", u"\u2661"}, {"spadesuit", u"\u2660"},
    {"emptyset", u"\u2205"}, {"flat", u"♭"}, {"natural", u"\u266E"}, {"sharp", u"♯"},
    {"in", u"∈"}, {"ni", u"∋"}, {"subset", u"⊂"}, {"supset", u"⊃"}, {"subseteq", u"⊆"}, {"supseteq", u"⊇"},
    {"sqsubset", u"\u228F"}, {"sqsubseteq", u"\u2291"}, {"sqsupset", u"\u2290"}, {"sqsupseteq", u"\u2292"},
    {"vdash", u"\u22A2"}, {"dashv", u"\u22A3"}, {"sim", u"～"}, {"simeq", u"\u2243"}, {"asymp", u"\u224D"},
    {"cap", u"∩"}, {"cup", u"∪"}, {"uplus", u"\u228E"}, {"sqcap", u"\u2293"}, {"sqcup", u"\u2294"},
    {"vee", u"∨"}, {"wedge", u"∧"}, {"setminus", u"\u2216"}, {"wr", u"\u2240"},
    {"diamond", u"◇"}, {"bigtriangleup", u"△"}, {"bigtriangledown", u"▽"},
    {"triangleleft", u"\u25C1"}, {"triangleright", u"\u25B7"},
    {"propto", u"∝"}, {"models", u"\u22A8"}, {"perp", u"⊥"}, {"mid", u"｜"}, {"parallel", u"||"},
    {"bowtie", u"\u22C8"}, {"join", u"\u2A1D"}, {"smile", u"\u2323"}, {"frown", u"⌒"},
    {"prec", u"\u227A"}, {"preceq", u"\u227C"},
    {"leftarrow", u"←"}, {"longleftarrow", u"←‥"}, {"Leftarrow", u"\u21D0"}, {"Longleftarrow", u"\u21D0‥"},
    {"rightarrow", u"→"}, {"longrightarrow", u"‥→"}, {"Longrightarrow", u"‥⇒"},
    {"leftrightarrow", u"\u2194"}, {"longleftrightarrow", u"←‥→"},
    {"Leftrightarrow", u"⇔"}, {"Longleftrightarrow", u"‥⇔"},
    {"uparrow", u"↑"}, {"Uparrow", u"\u21D1"}, {"downarrow", u"↓"}, {"downarrow", u"↓"}, {"Downarrow", u"\u21D3"},
    {"mapsto", u"\u21A6"}, {"hookleftarrow", u"\u21A9"},
    {"leftharpoonup", u"\u21BC"}, {"leftharpoondown", u"\u21BD"},
    {"rightharpoondown", u"\u21C1"}, {"rightharpoonup", u"\u21C0"},
    {"aleph", u"\u2135"}, {"hbar", u"\u210F"}, {"imath", u"i"}, {"jmath", u"j"}, {"ell", u"l"},
    {"prime", u"'"}, {"nabla", u"∇"}, {"top", u"T"}, {"bot", u"⊥"}, {"triangle", u"△"},
    {"oplus", u"\u2295"}, {"ominus", u"\u2296"}, {"otimes", u"\u2297"}, {"oslash", u"\u2298"}, {"odot", u"\u2299"},
    {"bigcirc", u"O"}, {"amalg", u"II"}, {"dagger", u"†"}, {"ddagger", u"‡"},
    {"leq", u"\u2264"}, {"geq", u"\u2265"}, {"ll", u"≪"}, {"gg", u"≫"}, {"pm", u"±"}, {"mp", u"\u2213"},
    {"copyright", u"\u00A9"},
    {"alpha", u"α"}, {"beta", u"β"}, {"gamma", u"γ"}, {"delta", u"δ"}, {"epsilon", u"ε"}, {"zeta", u"ζ"},
    {"eta", u"η"}, {"theta", u"θ"}, {"iota", u"ι"}, {"kappa", u"κ"}, {"lambda", u"λ"}, {"mu", u"μ"},
    {"nu", u"ν"}, {"xi", u"ξ"}, {"o", u"ο"}, {"pi", u"π"}, {"rho", u"ρ"}, {"sigma", u"σ"},
    {"tau", u"τ"}, {"upsilon", u"υ"}, {"phi", u"φ"}, {"chi", u"χ"}, {"psi", u"ψ"}, {"omega", u"ω"},
    {"Gamma", u"Γ"}, {"Delta", u"Δ"}, {"Theta", u"Θ"}, {"Lambda", u"Λ"}, {"Xi", u"Ξ"}, {"Pi", u"Π"},
    {"Sigma", u"Σ"}, {"Upsilon", u"Υ"}, {"Phi", u"Φ"}, {"Psi", u"Ψ"}, {"Omega", u"Ω"},
};
constexpr int kCount = int(sizeof kRows / sizeof kRows[0]);
static_assert(kCount == 169);

struct TABLE {
    std::vector<std::string> repl;
    std::vector<TEXCMD> rows;
    TABLE() {
        repl.reserve(kCount);
        for (const ROW& r : kRows) repl.push_back(sj(r.repl));
        for (int i = 0; i < kCount; i++) rows.push_back({uint32_t(strlen(kRows[i].word)), kRows[i].word, repl[size_t(i)].c_str()});
    }
};

const TABLE& table() {
    static const TABLE t;
    return t;
}

inline bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool blank(char c) { return c == ' ' || c == '\t'; }

const char* skip_blanks(const char* p) {
    while (blank(*p)) p++;
    return p;
}

}  // namespace

const TEXCMD* tag_tex_table(int* count) {
    if (count) *count = kCount;
    return table().rows.data();
}

int tag_tex_command(const char* pos, char* buf) {
    if (!pos || *pos != '\\') return 0;
    const char* w = pos + 1;
    const char* e = w;
    if (ascii_letter(*w)) {
        while (ascii_letter(*e)) e++;
    } else {
        // A line end is no word; a doubled backslash after the byte is its own command.
        if (eol(w) || w[1] == '\\') return 0;
        e = w + 1;
    }
    const size_t n = size_t(e - w);
    if (n == 6 && !memcmp(w, "hspace", 6)) {
        if (buf) memcpy(buf, " ", 2);
        if (*e != '{') return int(e - pos);
        const char* q = e;
        while (!eol(q) && *q != '}') q += step(q);
        if (*q == '}') q = skip_blanks(q + 1);
        return int(q - pos);
    }
    for (const TEXCMD& r : table().rows) {
        if (r.len != n || memcmp(r.word, w, n)) continue;
        if (buf) {
            size_t m = strlen(r.repl);
            memcpy(buf, r.repl, m + 1);
        }
        const char* q = (e[0] == '{' && e[1] == '}') ? e + 2 : skip_blanks(e);
        return int(q - pos);
    }
    return 0;
}

int tag_brace_len(const char* pos) {
    if (!pos) return 0;
    for (const char* q = pos; !eol(q); q += step(q))
        if (*q == '}') return int(q + 1 - pos);
    return 0;
}

int tag_tex_cmdlen(const char* pos) {
    if (!pos || *pos != '\\') return 0;
    if (pos[1] == '\\') return 2;
    if (!ascii_letter(pos[1])) return 1;
    const char* e = pos + 1;
    while (ascii_letter(*e)) e++;
    const size_t n = size_t(e - pos - 1);
    const bool group = (n == 5 && !memcmp(pos + 1, "begin", 5)) || (n == 3 && !memcmp(pos + 1, "end", 3));
    if (group && *e == '{') {
        int b = tag_brace_len(e);
        // The column group of a tabular belongs to its begin.
        if (b == 9 && !memcmp(e, "{tabular}", 9) && e[9] == '{') {
            e += b;
            b = tag_brace_len(e);
        }
        e += b;
    }
    if (e[0] == '{' && e[1] == '}') e += 2;
    return int(e - pos);
}
