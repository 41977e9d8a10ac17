// The expression compiler: a hand-written lexer and a recursive-descent parser build a
// syntax tree, which becomes a program of numbered states whose transitions are kept in
// the order they were added (that order is the matcher's priority). Syntax errors are
// shown in the status popup; only a tree that cannot be built fails the compilation, and a
// failed compilation never leaves a program that could be searched.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "markup/reint.h"
#include "ui/statmsg.h"

using namespace reint;

namespace {

const char kMsgBrace[] = "\x90\xB3\x8BK\x95\x5C\x8C\xBB: {}\x82\xAA\x95\xC2\x82\xB6\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";  // 正規表現: {}が閉じていません
const char kMsgBracket[] = "\x90\xB3\x8BK\x95\x5C\x8C\xBB: [ \x82\xC9\x91\xCE\x89\x9E\x82\xB7\x82\xE9 ] \x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // 正規表現: [ に対応する ] がありません
const char kMsgNest[] = "\x90\xB3\x8BK\x95\x5C\x8C\xBB: \x83^\x83O\x82\xCC\x83l\x83X\x83g\x82\xAA\x90[\x82\xB7\x82\xAC\x82\xDC\x82\xB7";  // 正規表現: タグのネストが深すぎます
const char kMsgParen[] = "\x90\xB3\x8BK\x95\x5C\x8C\xBB: ()\x82\xAA\x95\xC2\x82\xB6\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";  // 正規表現: ()が閉じていません
const char kMsgAtom[] = "\x90\xB3\x8BK\x95\x5C\x8C\xBB: *\x82\xE2.\x82\xCC\x91O\x82\xC9\x95\xB6\x8E\x9A\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";  // 正規表現: *や.の前に文字を指定してください
const char kMsgTree[] = "\x90\xB3\x8BK\x95\x5C\x8C\xBB: \x8D\x5C\x95\xB6\x96\xD8\x83G\x83\x89\x81[";  // 正規表現: 構文木エラー
const char kMsgComplex[] = "\x90\xB3\x8BK\x95\x5C\x8C\xBB\x82\xAA\x95\xA1\x8EG\x82\xB7\x82\xAC\x82\xDC\x82\xB7";  // 正規表現が複雑すぎます

std::atomic<void (*)(const char*)> g_sink{nullptr};

// Tree nodes live in an arena for one compilation, so a failed parse frees everything at once.
enum { N_EMPTY, N_ATOM, N_CAT, N_ALT, N_STAR, N_LAZY };
struct RENODE {
    int kind;
    int64_t value;
    RENODE* left;
    RENODE* right;
};

// Copies of a bounded repetition beyond which the program cannot fit in its states.
constexpr int kMaxCopies = 1300;
constexpr size_t kMaxNodes = 200000;

enum Tok { T_ATOM, T_ALT, T_LP, T_RP, T_PLUS, T_LPLUS, T_QUEST, T_END, T_LSTAR, T_STAR, T_BOUND };

struct Compiler {
    REGEX* re;
    const char* lp;
    Tok tok;
    int64_t val;
    int bn, bm;
    int gtag[kMaxGroups], gstage[kMaxGroups];  // stage 0 opened, 1 inside, 2 closed
    int gdepth, gcount;
    bool failed;
    std::vector<RENODE*> arena;

    ~Compiler() {
        for (RENODE* n : arena) delete n;
    }
    void fail(const char* msg) {
        if (!failed && msg) message(msg);
        failed = true;
    }
    RENODE* mk(int kind, int64_t v = 0, RENODE* l = nullptr, RENODE* r = nullptr) {
        if (failed) return nullptr;
        if (arena.size() >= kMaxNodes) {
            fail(kMsgComplex);
            return nullptr;
        }
        RENODE* n = new (std::nothrow) RENODE{kind, v, l, r};
        if (!n) {
            fail(nullptr);
            return nullptr;
        }
        arena.push_back(n);
        return n;
    }
};

inline unsigned char ub(const char* p, int i = 0) { return static_cast<unsigned char>(p[i]); }
inline bool is_lead(unsigned char b) { return chr_class[b] & CHR_SJISLEAD; }
inline bool is_exlead(unsigned char b) { return chr_class[b] & CHR_EXLEAD; }
int64_t upcase(REGEX* re, int64_t c) { return re->nocase && c >= 'a' && c <= 'z' ? c - 32 : c; }

// One pattern character; a pair or a three-byte form outside byte mode.
int64_t pat_getc(REGEX* re, const char** pp) {
    const char* p = *pp;
    if (!*p) return 0;
    if (!re->bytes) {
        if (is_lead(ub(p)) && p[1]) {
            *pp += 2;
            return (ub(p) << 8) | ub(p, 1);
        }
        if (is_exlead(ub(p)) && p[1] && p[2]) {
            *pp += 3;
            return ex_value(reinterpret_cast<const unsigned char*>(p));
        }
    }
    *pp += 1;
    return ub(p);
}

int read_dec(const char** pp) {
    int n = 0;
    while (**pp >= '0' && **pp <= '9') {
        if (n < 100000) n = n * 10 + (**pp - '0');
        (*pp)++;
    }
    return n;
}

int hexval(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void lex(Compiler& k);

void lex_open(Compiler& k) {
    REGEX* re = k.re;
    if (k.gcount >= kMaxGroups || k.gdepth >= kMaxGroups) {
        // The group stack would no longer follow the parentheses: the pattern fails.
        k.fail(kMsgNest);
        k.tok = T_END;
        return;
    }
    int n = k.gcount++;
    k.gtag[k.gdepth] = n;
    k.gstage[k.gdepth] = 0;
    k.gdepth++;
    int kind = 0;
    const char* p = k.lp;
    if (p[0] == '?' && p[1] == '!') kind = 2, k.lp += 2;
    else if (p[0] == '?' && p[1] == '=') kind = 4, k.lp += 2;
    else if (p[0] == '?' && p[1] == '<' && p[2] == '!') kind = 3, k.lp += 3;
    else if (p[0] == '?' && p[1] == '<' && p[2] == '=') kind = 5, k.lp += 3;
    re->look[n] = kind;
    k.tok = T_ATOM;
    k.val = V_OPEN + n;
}

void lex_close(Compiler& k) {
    if (k.gdepth > 0 && k.gstage[k.gdepth - 1] == 1) k.gstage[k.gdepth - 1] = 2;
    k.tok = T_RP;
}

void lex_class(Compiler& k) {
    REGEX* re = k.re;
    const char* p = k.lp;  // after "["
    const char* q = p;
    if (*q == ']') q++;
    while (*q && *q != ']') {
        if (!re->bytes && is_lead(ub(q)) && q[1]) q += 2;
        else if (!re->bytes && is_exlead(ub(q)) && q[1] && q[2]) q += 3;
        else if (*q == '\\' && q[1]) q += 2;
        else q++;
    }
    if (!*q) {
        message(kMsgBracket);
        k.lp = q;
        k.tok = T_END;
        return;
    }
    size_t n = size_t(q - p);
    char* s = static_cast<char*>(malloc(n + 1));
    if (!s) {
        k.fail(nullptr);
        k.tok = T_END;
        return;
    }
    memcpy(s, p, n);
    s[n] = 0;
    if (re->nocase) {
        // The letter after "\" keeps its case: an escape means what was written.
        for (char* x = s; *x;) {
            if (!re->bytes && is_lead(ub(x)) && x[1]) x += 2;
            else if (!re->bytes && is_exlead(ub(x)) && x[1] && x[2]) x += 3;
            else if (*x == '\\' && x[1]) {
                x++;
                x += (!re->bytes && is_lead(ub(x)) && x[1]) ? 2 : 1;
            } else {
                if (*x >= 'a' && *x <= 'z') *x = char(*x - 32);
                x++;
            }
        }
    }
    re->classes.push_back(s);
    k.lp = q + 1;
    k.tok = T_ATOM;
    k.val = int64_t(uint64_t(reinterpret_cast<uintptr_t>(s)) | kClassBit);
}

void lex_escape(Compiler& k) {
    REGEX* re = k.re;
    const char* p = k.lp;  // after "\"
    auto atom = [&](int64_t v, int used) {
        k.tok = T_ATOM;
        k.val = v;
        k.lp = p + used;
    };
    if (!*p) {
        k.tok = T_END;
        return;
    }
    unsigned char c = ub(p);
    auto dig = [](char x) { return x >= '0' && x <= '9'; };
    if (dig(p[0]) && dig(p[1]) && dig(p[2])) {
        // Digits 8 and 9 count as they stand.
        return atom(upcase(re, (p[0] - '0') * 64 + (p[1] - '0') * 8 + (p[2] - '0')), 3);
    }
    if (c >= '1' && c <= '9') return atom(V_BACKREF + (c - '1'), 1);
    switch (c) {
    case '0': return atom('0', 1);
    case 'n': return atom(V_NL, 1);
    case 'r': return atom('\r', 1);
    case 't': return atom('\t', 1);
    case 's': return atom(V_SPACE, 1);
    case 'S': return atom(V_NSPACE, 1);
    case 'd': return atom(V_DIGIT, 1);
    case 'D': return atom(V_NDIGIT, 1);
    case 'w': return atom(V_WORD, 1);
    case 'W': return atom(V_NWORD, 1);
    case 'b': return atom(V_WB, 1);
    case 'B': return atom(V_NWB, 1);
    case 'x': {
        if (!p[1] || !p[2]) {
            k.lp = p + strlen(p);
            k.tok = T_END;
            return;
        }
        int h = hexval(ub(p, 1)), l = hexval(ub(p, 2));
        if (h < 0 || l < 0) return atom(upcase(re, 'x'), 1);
        return atom(upcase(re, h * 16 + l), 3);
    }
    default: break;
    }
    if (c == 0x82 && ub(p, 1) == 0x63) return atom(V_FWDIGIT, 2);  // full-width "Ｄ"
    const char* x = p;
    int64_t v = pat_getc(re, &x);
    return atom(upcase(re, v), int(x - p));
}

void lex(Compiler& k) {
    REGEX* re = k.re;
    if (k.failed) {
        k.tok = T_END;
        return;
    }
    if (k.gdepth > 0) {
        int top = k.gdepth - 1;
        if (k.gstage[top] == 0) {
            k.gstage[top] = 1;
            k.tok = T_LP;
            return;
        }
        if (k.gstage[top] == 2) {
            k.gdepth--;
            k.tok = T_ATOM;
            k.val = V_CLOSE + k.gtag[top];
            return;
        }
    }
    const char* p = k.lp;
    if (!*p) {
        k.tok = T_END;
        return;
    }
    unsigned char b = ub(p);
    if (!re->bytes && ((is_lead(b) && p[1]) || (is_exlead(b) && p[1] && p[2]))) {
        k.tok = T_ATOM;
        k.val = pat_getc(re, &k.lp);
        return;
    }
    k.lp++;
    switch (b) {
    case '|': k.tok = T_ALT; return;
    case '(': lex_open(k); return;
    case ')': lex_close(k); return;
    case '*':
        if (*k.lp == '?') k.lp++, k.tok = T_LSTAR;
        else k.tok = T_STAR;
        return;
    case '+':
        if (*k.lp == '?') k.lp++, k.tok = T_LPLUS;
        else k.tok = T_PLUS;
        return;
    case '?': k.tok = T_QUEST; return;
    case '{': {
        int n = read_dec(&k.lp), m = n;
        if (*k.lp == ',') {
            k.lp++;
            m = read_dec(&k.lp);
        }
        if (*k.lp == '}') k.lp++;
        else message(kMsgBrace);
        if (n > 255 || m > 255) {
            k.fail(kMsgComplex);
            k.tok = T_END;
            return;
        }
        k.tok = T_BOUND;
        k.bn = n;
        k.bm = m;
        k.val = 4096 + n * 256 + m;
        return;
    }
    case '.': k.tok = T_ATOM, k.val = V_ANY; return;
    case '^': k.tok = T_ATOM, k.val = V_BOL, re->has_anchor = 1; return;
    case '$':
        k.tok = T_ATOM;
        if (*k.lp >= '1' && *k.lp <= '9') {
            k.val = V_BACKREF + (*k.lp - '1');
            k.lp++;
        } else {
            k.val = V_EOL;
            re->has_anchor = 1;
        }
        return;
    case '<': k.tok = T_ATOM, k.val = V_WBEG, re->has_anchor = 1; return;
    case '>': k.tok = T_ATOM, k.val = V_WEND, re->has_anchor = 1; return;
    case '[': lex_class(k); return;
    case '\\': lex_escape(k); return;
    default: k.tok = T_ATOM, k.val = upcase(re, b); return;
    }
}

// A deep copy; left spines of one kind are walked in a loop so long sequences and lists of
// alternatives never nest the recursion.
RENODE* copy(Compiler& k, RENODE* n) {
    if (!n || k.failed) return nullptr;
    if (n->kind == N_CAT || n->kind == N_ALT) {
        std::vector<RENODE*> spine;
        RENODE* x = n;
        while (x && x->kind == n->kind) {
            spine.push_back(x);
            x = x->left;
        }
        RENODE* acc = copy(k, x);
        for (size_t i = spine.size(); i-- > 0;) acc = k.mk(n->kind, 0, acc, copy(k, spine[i]->right));
        return acc;
    }
    if (n->kind == N_STAR || n->kind == N_LAZY) return k.mk(n->kind, 0, copy(k, n->left));
    return k.mk(n->kind, n->value);
}

RENODE* parse_alt(Compiler& k);

RENODE* parse_primary(Compiler& k) {
    if (k.tok == T_ATOM) {
        RENODE* n = k.mk(N_ATOM, k.val);
        lex(k);
        return n;
    }
    if (k.tok == T_LP) {
        lex(k);
        RENODE* body = parse_alt(k);
        if (!body) return nullptr;
        if (k.tok != T_RP) message(kMsgParen);
        lex(k);
        if (k.tok == T_ATOM && k.val >= V_CLOSE && k.val < V_CLOSE + kTags) {
            RENODE* close = k.mk(N_ATOM, k.val);
            lex(k);
            return k.mk(N_CAT, 0, body, close);
        }
        return body;
    }
    k.fail(kMsgAtom);
    return nullptr;
}

RENODE* parse_factor(Compiler& k) {
    RENODE* p = parse_primary(k);
    if (!p) return nullptr;
    switch (k.tok) {
    case T_STAR: lex(k); return k.mk(N_STAR, 0, p);
    case T_LSTAR: k.re->opt |= OPT_LAZY; lex(k); return k.mk(N_LAZY, 0, p);
    case T_PLUS: lex(k); return k.mk(N_CAT, 0, p, k.mk(N_STAR, 0, copy(k, p)));
    case T_LPLUS: k.re->opt |= OPT_LAZY; lex(k); return k.mk(N_CAT, 0, p, k.mk(N_LAZY, 0, copy(k, p)));
    case T_QUEST: lex(k); return k.mk(N_ALT, 0, p, k.mk(N_EMPTY));
    case T_BOUND: {
        int n = k.bn, m = k.bm;
        lex(k);
        int extra = m > n ? m - n : 0;
        if (n + extra * (extra + 1) / 2 > kMaxCopies) {
            k.fail(kMsgComplex);
            return nullptr;
        }
        bool used = false;
        auto take = [&]() {
            if (!used) {
                used = true;
                return p;
            }
            return copy(k, p);
        };
        RENODE* r = nullptr;
        for (int i = 0; i < n; i++) r = r ? k.mk(N_CAT, 0, r, take()) : take();
        if (extra) {
            RENODE* ch = nullptr;
            for (int c = 1; c <= extra; c++) {
                RENODE* seq = nullptr;
                for (int i = 0; i < c; i++) seq = seq ? k.mk(N_CAT, 0, seq, take()) : take();
                ch = ch ? k.mk(N_ALT, 0, ch, seq) : seq;
            }
            ch = k.mk(N_ALT, 0, ch, k.mk(N_EMPTY));
            r = r ? k.mk(N_CAT, 0, r, ch) : ch;
        }
        return r ? r : k.mk(N_EMPTY);
    }
    default: return p;
    }
}

RENODE* parse_term(Compiler& k) {
    if (k.tok == T_ALT || k.tok == T_RP || k.tok == T_END) return k.mk(N_EMPTY);
    RENODE* t = parse_factor(k);
    while (t && !k.failed && k.tok != T_ALT && k.tok != T_RP && k.tok != T_END) {
        RENODE* f = parse_factor(k);
        t = f ? k.mk(N_CAT, 0, t, f) : nullptr;
    }
    return k.failed ? nullptr : t;
}

RENODE* parse_alt(Compiler& k) {
    RENODE* t = parse_term(k);
    while (t && !k.failed && k.tok == T_ALT) {
        lex(k);
        RENODE* u = parse_term(k);
        t = u ? k.mk(N_ALT, 0, t, u) : nullptr;
    }
    return k.failed ? nullptr : t;
}

RENODE* re_parse(Compiler& k, const char* pattern) {
    k.lp = pattern;
    k.gdepth = k.gcount = 0;
    lex(k);
    RENODE* t = parse_alt(k);
    if (t && !k.failed && k.tok != T_END) message(kMsgTree);  // the tree so far stands
    k.re->tag_count = k.gcount;
    return k.failed ? nullptr : t;
}

int new_state(REGEX* re) {
    if (re->state_count >= kStates) {
        message(kMsgComplex);
        return -1;
    }
    int s = re->state_count++;
    re->head[s] = re->tail[s] = -1;
    return s;
}

bool add_arc(REGEX* re, int from, int to, int64_t v) {
    try {
        re->arcs.push_back(REARC{-1, to, v, -1});
    } catch (...) {
        return false;
    }
    int i = int(re->arcs.size()) - 1;
    if (re->tail[from] < 0) re->head[from] = i;
    else re->arcs[size_t(re->tail[from])].next = i;
    re->tail[from] = i;
    return true;
}

bool re_gen(REGEX* re, RENODE* n, int from, int to) {
    if (!n) return false;
    switch (n->kind) {
    case N_EMPTY: return add_arc(re, from, to, V_EMPTY);
    case N_ATOM: {
        int64_t v = n->value;
        if (v >= V_OPEN && v < V_OPEN + kTags) {
            int t = int(v - V_OPEN);
            re->tag_open[t] = to;
            if (!re->look[t]) return add_arc(re, from, to, V_EMPTY);
            // A quantifier copies the group: each copy's entry goes on after its own end.
            re->la_arc[t] = int(re->arcs.size());
            return add_arc(re, from, to, V_LAENTRY - t);
        }
        if (v >= V_CLOSE && v < V_CLOSE + kTags) {
            int t = int(v - V_CLOSE);
            re->tag_close[t] = from;
            if (!re->look[t]) return add_arc(re, from, to, V_EMPTY);
            if (re->la_arc[t] >= 0) re->arcs[size_t(re->la_arc[t])].after = to;
            return add_arc(re, from, to, V_LAEND);
        }
        return add_arc(re, from, to, v);
    }
    case N_CAT: {
        // States are handed out from the top of the spine down, as the nested calls would.
        std::vector<RENODE*> spine;
        RENODE* x = n;
        while (x && x->kind == N_CAT) {
            spine.push_back(x);
            x = x->left;
        }
        std::vector<int> mid(spine.size());
        for (size_t i = 0; i < spine.size(); i++)
            if ((mid[i] = new_state(re)) < 0) return false;
        // spine[i] runs from `from` to (i ? mid[i-1] : to) through mid[i].
        if (!re_gen(re, x, from, mid.back())) return false;
        for (size_t i = spine.size(); i-- > 0;)
            if (!re_gen(re, spine[i]->right, mid[i], i ? mid[i - 1] : to)) return false;
        return true;
    }
    case N_ALT: {
        std::vector<RENODE*> spine;
        RENODE* x = n;
        while (x && x->kind == N_ALT) {
            spine.push_back(x);
            x = x->left;
        }
        if (!re_gen(re, x, from, to)) return false;
        for (size_t i = spine.size(); i-- > 0;)
            if (!re_gen(re, spine[i]->right, from, to)) return false;
        return true;
    }
    case N_STAR:
    case N_LAZY: {
        if (!n->left) return false;
        int s1 = new_state(re), s2 = s1 < 0 ? -1 : new_state(re);
        if (s2 < 0) return false;
        if (!add_arc(re, from, s1, V_EMPTY)) return false;
        if (n->kind == N_LAZY && !add_arc(re, s1, to, V_EMPTY)) return false;
        if (!re_gen(re, n->left, s1, s2) || !add_arc(re, s2, s1, V_LOOP - to)) return false;
        return n->kind == N_LAZY || add_arc(re, s1, to, V_EMPTY);
    }
    default: return false;
    }
}

bool re_build(REGEX* re, RENODE* tree) {
    re->state_count = 0;
    re->arcs.clear();
    new_state(re);
    new_state(re);
    return re_gen(re, tree, 0, 1);
}

void free_program(REGEX* re) {
    std::vector<REARC>().swap(re->arcs);
    for (char* c : re->classes) free(c);
    re->classes.clear();
    re->class_progs.clear();
    re->state_count = 0;
    re->compiled = 0;
}

// Format of the replacement number: one "%d" conversion with at most two width and two
// precision digits, "%%" as a literal; it goes to snprintf with one argument.
bool format_sound(const char* f) {
    int conv = 0;
    for (const char* p = f; *p; p++) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            p++;
            continue;
        }
        if (conv) return false;
        const char* q = p + 1;
        while (*q && strchr("-+ 0#", *q)) q++;
        int d = 0;
        while (*q >= '0' && *q <= '9') q++, d++;
        if (d > 2) return false;
        if (*q == '.') {
            q++;
            d = 0;
            while (*q >= '0' && *q <= '9') q++, d++;
            if (d > 2) return false;
        }
        if (*q != 'd') return false;
        conv = 1;
        p = q;
    }
    return conv == 1;
}

int read_int(const char** pp) {
    const char* p = *pp;
    bool neg = false;
    if (*p == '-' || *p == '+') neg = *p++ == '-';
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v < 0x7FFFFFFF) v = v * 10 + (*p - '0');
        p++;
    }
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    *pp = p;
    return int(neg ? -v : v);
}

}  // namespace

namespace reint {

void message(const char* text) {
    if (auto sink = g_sink.load()) sink(text);
    else statmsg_printf("%s", text);
}

uint32_t ex_value(const unsigned char* p) {
    if (p[1] >= 0x40 && p[2] >= 0x40) {
        uint16_t u[4];
        if (code_mbtow(reinterpret_cast<const char*>(p), 3, u, 4) == 1) return 0x10000u + u[0];
    }
    // Not a form the code conversion reads: a value no pattern character can take.
    return 0x1000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

void tags_clear(REGEX* re) {
    for (int i = 0; i < kTags; i++) {
        re->tag_start[i] = re->tag_end[i] = re->tag_pos[i] = nullptr;
        re->tag_len[i] = 0;
        free(re->tag_copy[i]);
        re->tag_copy[i] = nullptr;
    }
}

}  // namespace reint

void re_set_message_sink(void (*sink)(const char* text)) { g_sink.store(sink); }

int re_compile(REGEX* re, const char* pattern, uint32_t options, uint32_t flags) {
    if (!re) return 0;
    free_program(re);
    tags_clear(re);
    re->has_anchor = 0;
    re->pattern_len = 0;
    re->opt &= uint8_t(~OPT_LAZY);
    re->anchored_match = 0;
    if (!pattern) {  // nothing to compile: matches nothing
        free(re->pattern);
        re->pattern = nullptr;
        return 0;
    }
    size_t n = strlen(pattern);
    char* copy = static_cast<char*>(malloc(n + 1));
    if (!copy) return 0;
    memcpy(copy, pattern, n + 1);
    free(re->pattern);
    re->pattern = copy;
    re->pattern_len = int(n > 0x7FFFFFFF ? 0x7FFFFFFF : n);
    re->nocase = (options & RE_NOCASE) ? 1 : 0;
    re->bytes = (flags & RE_BYTES) ? 1 : 0;
    re->flags = flags;
    re->options = options;
    re->tag_count = 0;
    for (int i = 0; i < kTags; i++) re->tag_open[i] = re->tag_close[i] = re->la_arc[i] = -1, re->look[i] = 0;
    bool ok;
    try {
        Compiler k{};
        k.re = re;
        RENODE* tree = re_parse(k, re->pattern);
        ok = tree && re_build(re, tree);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        free_program(re);
        return 0;
    }
    try {
        re->act_pos.assign(size_t(re->state_count), nullptr);
        re->act_run.assign(size_t(re->state_count), 0);
        re->mark_open.assign(size_t(re->state_count), 0);
        re->mark_close.assign(size_t(re->state_count), 0);
        // Lookaround groups keep no tag: their bodies are entered and left by their own steps.
        for (int t = 0; t < re->tag_count; t++) {
            if (re->look[t]) continue;
            if (re->tag_open[t] >= 0) re->mark_open[size_t(re->tag_open[t])] |= uint16_t(1u << t);
            if (re->tag_close[t] >= 0) re->mark_close[size_t(re->tag_close[t])] |= uint16_t(1u << t);
        }
    } catch (...) {
        free_program(re);
        return 0;
    }
    re->runs = 0;
    first_atoms(re);
    behind_bounds(re);
    scan_info(re);
    re->compiled = 1;
    return 1;
}

REGEX* re_new(const char* pattern, uint32_t options, uint32_t flags, uint32_t extra) {
    REGEX* re = new (std::nothrow) REGEX;
    if (!re) return nullptr;
    // The first number asked for starts the numbering.
    re->opt = OPT_RENUMBER;
    strcpy(re->number_format, "%d");
    if (!re_compile(re, pattern, options, flags)) {
        re_free(re);
        return nullptr;
    }
    if (extra & RE_SMALL) re->opt |= OPT_SMALL;
    return re;
}

int re_update(REGEX* re, const char* pattern, uint32_t options, uint32_t flags) {
    if (!re) return 0;
    re->anchored_match = 0;
    if (pattern && re->pattern && strcmp(pattern, re->pattern) == 0 &&
        int((options & RE_NOCASE) != 0) == re->nocase && int((flags & RE_BYTES) != 0) == re->bytes) {
        re->flags = flags;
        return re->compiled;
    }
    return re_compile(re, pattern, options, flags);
}

REGEX* re_copy(const REGEX* re, int small) {
    if (!re) return nullptr;
    return re_new(re->pattern, re->options, re->flags, (small || (re->opt & OPT_SMALL)) ? RE_SMALL : 0);
}

void re_free(REGEX* re) {
    if (!re) return;
    free_program(re);
    tags_clear(re);
    free(re->pattern);
    delete re;
}

const char* re_get_tag(REGEX* re, int n, int64_t* len, int option) {
    if (len) *len = 0;
    if (!re) return nullptr;
    if (n == RE_LASTTAG && re->tag_count > 0) n = re->tag_count - 1;
    if (n < 0 || n >= re->tag_count || re->look[n] || !re->tag_pos[n]) return nullptr;
    if (len) *len = re->tag_len[n];
    if (option & 1) return re->tag_pos[n];
    return re->tag_copy[n];
}

int re_tag_count(const REGEX* re) { return re ? re->tag_count : 0; }

void re_tags_shift(REGEX* re, const char* lo, const char* hi, int64_t delta) {
    if (!re) return;
    auto shift = [&](const char*& p) {
        if (p && p >= lo && p < hi) p += delta;
    };
    for (int t = 0; t < kTags; t++) {
        shift(re->tag_pos[t]);
        shift(re->tag_start[t]);
        shift(re->tag_end[t]);
    }
}
int re_anchored(const REGEX* re) { return re ? re->anchored_match : 0; }

void re_number_reset(REGEX* re) {
    if (re) re->opt |= OPT_RENUMBER;
}

int re_number_next(REGEX* re, const char* spec) {
    if (!re) return 0;
    if (!(re->opt & OPT_RENUMBER)) {
        re->number = int(uint32_t(re->number) + uint32_t(re->step));
        return re->number;
    }
    re->opt &= uint8_t(~OPT_RENUMBER);
    re->number = 1;
    re->step = 1;
    strcpy(re->number_format, "%d");
    if (spec && *spec == '{') {
        const char* p = spec + 1;
        for (;;) {
            if ((*p == 'I' || *p == 'i') && p[1] == '=') {
                p += 2;
                re->number = read_int(&p);
            } else if ((*p == 'D' || *p == 'd') && p[1] == '=') {
                p += 2;
                re->step = read_int(&p);
            } else if (*p == '%') {
                const char* q = p;
                while (*q && *q != ',' && *q != '}') q++;
                size_t n = size_t(q - p) > 19 ? 19 : size_t(q - p);
                char f[20];
                memcpy(f, p, n);
                f[n] = 0;
                for (char* x = f; *x; x++)
                    if (((*x >= 'a' && *x <= 'z') || (*x >= 'A' && *x <= 'Z')) && *x != 'd') *x = ' ';
                strcpy(re->number_format, f);  // kept as written; printing checks it
                p = q;
            }
            if (*p != ',') break;
            p++;
        }
    }
    return re->number;
}

const char* re_number_format(const REGEX* re) { return re ? re->number_format : nullptr; }

int re_number_print(const REGEX* re, int n, char* out, size_t size) {
    if (!out || !size) return 0;
    const char* f = re && format_sound(re->number_format) ? re->number_format : "%d";
    int k = snprintf(out, size, f, n);
    return k < 0 ? 0 : k;
}

uint64_t re_last_steps(const REGEX* re) { return re ? re->last_steps : 0; }
uint64_t re_last_max_attempt(const REGEX* re) { return re ? re->last_max : 0; }
int re_last_guarded(const REGEX* re) { return re ? re->last_guarded : 0; }
