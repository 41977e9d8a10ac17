#include "macro/ccpre.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "macro/ccerror.h"
#include "macro/cclex.h"
#include "macro/cclist.h"
#include "macro/ccph.h"
#include "macro/compile.h"
#include "macro/mpexec.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

CCSTATE& S = cc_state;

const char* const g_months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The token was made here rather than read from bytes of an input.
bool g_synth = false;

inline bool is_idstart(uint8_t c) { return c == '_' || (c < 0x80 && (chr_class[c] & CHR_ALPHA)); }
inline bool is_idchar(uint8_t c) { return c == '_' || (c < 0x80 && (chr_class[c] & CHR_ALNUM)); }
inline int char_len(const char* p, const char* e) {
    uint8_t c = uint8_t(*p);
    int n = (chr_class[c] & CHR_SJISLEAD) ? 2 : (chr_class[c] & CHR_EXLEAD) ? 3 : 1;
    return n > e - p ? int(e - p) : n;
}

CCINPUT* top() { return S.ninputs ? &S.inputs[S.ninputs - 1] : nullptr; }
bool in_ph() { return top() && top()->ph; }

bool active() { return !S.ncond || S.conds[S.ncond - 1].active; }
bool making() { return S.phout != nullptr; }
bool copying() { return S.phout && (S.options & CCO_PHCOPY); }

void skip_blanks() {
    while (S.rp < S.ep && (*S.rp == ' ' || *S.rp == '\t')) S.rp++;
}

// To the line end (CR, LF or 0x1A, not consumed); a backslash before a line end joins.
void skip_line() {
    if (in_ph()) {
        uint32_t keep = S.flags;
        S.flags |= CCF_LINEMODE;
        int c;
        do c = cc_ph_next(); while (c != 66 && c != 62);
        S.flags = keep;
        return;
    }
    while (S.rp < S.ep && *S.rp != '\n' && *S.rp != '\r' && *S.rp != 0x1A && *S.rp != 0) {
        if (*S.rp == '\\' && S.rp + 1 < S.ep && (S.rp[1] == '\n' || S.rp[1] == '\r')) {
            S.rp += 2;
            if (S.rp[-1] == '\r' && S.rp < S.ep && *S.rp == '\n') S.rp++;
            continue;
        }
        S.rp += char_len(S.rp, S.ep);
    }
}

int push_text(const char* p, size_t n, CCMACRO* m) {
    HTEXT t = text_new();
    if (t && n) text_addbytes(t, p, int64_t(n));
    if (!t || !cc_open_ph(t)) return cc_macro_error(43);
    top()->macro = m;
    return 0;
}

// A macro being expanded is not expanded again inside its expansion.
bool expanding(const CCMACRO* m) {
    for (int i = 0; i < S.ninputs; i++)
        if (S.inputs[i].macro == m) return true;
    return false;
}

// The bytes of the token just read, spelled back.
std::string spell() {
    const CCTOKEN& t = S.tok;
    if (!g_synth && !in_ph() && S.tokstart && S.rp >= S.tokstart) return std::string(S.tokstart, size_t(S.rp - S.tokstart));
    switch (t.code) {
    case 59: return std::string(t.name, t.namelen);
    case 56: case 57: return std::to_string(t.value);
    case 58: {
        std::string s = "\\\"";
        if (t.pool < S.data.size()) s += S.data.c_str() + t.pool;
        return s + "\"";
    }
    default:
        return t.code > 0 && t.code < 74 ? cc_token_names[t.code] : "";
    }
}

void drop_pool() {
    if (S.tok.code == 58 || S.tok.code == 75 || S.tok.code == 76) cc_data_cut(S.tok.pool);
}

// The failed-directive token for the error code already reported.
int failed(int code) {
    S.tok.code = CC_TOKEN_FAILED;
    S.tok.value = code;
    g_synth = true;
    return CC_TOKEN_FAILED;
}

// A string token of the bytes, into the data segment like a literal.
int string_token(const std::string& s) {
    S.tok.pool = uint32_t(S.data.size());
    cc_data_add(s.c_str(), s.size() + 1);
    S.tok.code = 58;
    g_synth = true;
    return 58;
}

bool has_macro_name(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        if (is_idstart(c)) {
            size_t j = i;
            while (j < s.size() && is_idchar(uint8_t(s[j]))) j++;
            if (cc_find_macro(s.data() + i, uint32_t(j - i))) return true;
            i = j;
        } else {
            i++;
        }
    }
    return false;
}

// An argument expanded alone, as C expands it before it is put in the body: 0, or the code
// of a directive or expansion inside it that failed (already reported).
int expand_arg(const std::string& arg, std::string* out) {
    if (!has_macro_name(arg)) {
        *out = arg;
        return 0;
    }
    int depth = S.ninputs;
    if (int r = push_text(arg.data(), arg.size(), nullptr)) return r;
    top()->barrier = 1;
    out->clear();
    for (;;) {
        int code = cc_preprocess();
        if (S.ninputs <= depth) break;  // an error took the input away
        if (code == 62 && S.ninputs == depth + 1) {
            cc_pop_input();
            break;
        }
        if (code == 62) break;
        if (code == 66) {
            // A line end inside an argument (a double-byte lead before a line feed took it into a
            // macro body) is where a condition stops reading: it never moves past it.
            while (S.ninputs > depth) cc_pop_input();
            return cc_macro_error(3);
        }
        if (code == CC_TOKEN_FAILED) {
            while (S.ninputs > depth) cc_pop_input();
            return int(S.tok.value);
        }
        if (!out->empty()) *out += ' ';
        *out += spell();
        drop_pool();
    }
    return 0;
}

// The end of an argument expanded alone: a function-like name there is no call, as in C,
// and stays for the expansion to call.
bool argument_ends() {
    const CCINPUT* in = top();
    return in && in->barrier && !in->ph && S.rp >= S.ep;
}

// The identifier at p (at most 63 characters, else code 20).
int ident_at(const char* p, const char* e, size_t* n) {
    size_t k = 0;
    while (p + k < e && is_idchar(uint8_t(p[k]))) k++;
    *n = k;
    return k > 63 ? 20 : 0;
}

// -1: the name stands for itself.
int expand_function(CCMACRO* m) {
    skip_blanks();
    if (argument_ends()) return -1;
    int code = cc_scan();
    if (code != 1) return cc_macro_error(3);
    std::vector<std::string> args;
    std::string cur;
    int depth = 1;
    for (;;) {
        code = cc_scan();
        // A line end too: a call in a condition cannot go on to the next line.
        if (code == 62 || code == 60 || code == 61 || code == 66) return cc_macro_error(3);
        if (code == 1) depth++;
        bool end = code == 2 && --depth == 0;
        if (end || (code == 46 && depth == 1)) {
            if (!cur.empty()) {
                if (args.size() == 20) return cc_macro_error(53);
                args.push_back(cur);
            }
            cur.clear();
            if (end) break;
            continue;
        }
        if (!cur.empty() && S.blankbefore) cur += ' ';
        g_synth = false;
        cur += spell();
        drop_pool();
    }
    // The parameter list of the body.
    const char* b = m->body;
    const char* be = b + m->bodylen;
    if (be > b && be[-1] == 0) be--;
    const char* p = b + 1;
    std::vector<std::string> params;
    for (;;) {
        while (p < be && (*p == ' ' || *p == '\t')) p++;
        if (p >= be) return cc_macro_error(3);
        if (*p == ')') { p++; break; }
        if (*p == ',') { p++; continue; }
        if (!is_idstart(uint8_t(*p))) return cc_macro_error(3);
        size_t n;
        if (ident_at(p, be, &n)) return cc_macro_error(20);
        if (params.size() == 20) return cc_macro_error(53);
        params.emplace_back(p, n);
        p += n;
    }
    if (params.size() != args.size()) return cc_macro_error(51);
    std::vector<std::string> expanded(args.size());
    std::vector<bool> done(args.size());
    std::string out;
    bool ex = m->defineex, instr = false, inchr = false;
    const char* q = p;
    while (q < be) {
        uint8_t c = uint8_t(*q);
        if (is_idstart(c) && ((!instr && !inchr) || ex) && (q == p || !is_idchar(uint8_t(q[-1])))) {
            size_t n;
            if (ident_at(q, be, &n)) return cc_macro_error(20);
            int hit = -1;
            for (int i = int(params.size()) - 1; i >= 0; i--)
                if (params[size_t(i)].size() == n && !memcmp(params[size_t(i)].data(), q, n)) { hit = i; break; }
            if (hit < 0) {
                out.append(q, n);
            } else {
                // Next to "##" the argument goes in as written.
                bool paste = (q - p >= 2 && q[-1] == '#' && q[-2] == '#') || (q + n + 1 < be && q[n] == '#' && q[n + 1] == '#');
                size_t h = size_t(hit);
                if (paste) {
                    out += args[h];
                } else {
                    if (!done[h]) {
                        if (int r = expand_arg(args[h], &expanded[h])) return r;
                        done[h] = true;
                    }
                    out += expanded[h];
                }
            }
            q += n;
        } else if (c == '#' && q + 1 < be && q[1] == '#') {
            q += 2;
        } else {
            if (!ex && c == '"' && !inchr) instr = !instr;
            if (!ex && c == '\'' && !instr) inchr = !inchr;
            if (c == '\\' && (instr || inchr) && q + 1 < be) {
                out.append(q, 2);
                q += 2;
                continue;
            }
            int k = char_len(q, be);
            out.append(q, size_t(k));
            q += k;
        }
        if (out.size() >= 2048) return cc_macro_error(67);
    }
    return push_text(out.data(), out.size(), m);
}

int expand(CCMACRO* m) {
    if (m->bodylen && m->body[0] == '(') return expand_function(m);
    return push_text(m->body, m->bodylen, m);
}

// defined(name) from the bytes of the input, or from a pre-compiled header's replay.
int read_defined() {
    CCTOKEN keep = S.tok;
    bool found;
    if (in_ph()) {
        if (cc_ph_next() != 1) return cc_macro_error(3);
        if (cc_ph_next() != 59) return cc_macro_error(3);
        found = cc_find_macro(S.tok.name, S.tok.namelen) != nullptr;
        if (cc_ph_next() != 2) return cc_macro_error(3);
    } else {
        skip_blanks();
        if (S.rp >= S.ep || *S.rp != '(') return cc_macro_error(3);
        S.rp++;
        skip_blanks();
        size_t n;
        if (S.rp >= S.ep || !is_idstart(uint8_t(*S.rp))) return cc_macro_error(3);
        if (ident_at(S.rp, S.ep, &n)) return cc_macro_error(20);
        found = cc_find_macro(S.rp, uint32_t(n)) != nullptr;
        S.rp += n;
        skip_blanks();
        if (S.rp >= S.ep || *S.rp != ')') return cc_macro_error(3);
        S.rp++;
    }
    S.tok = keep;
    S.tok.code = 56;
    S.tok.value = found;
    g_synth = true;
    return 56;
}

// The condition of #if or #elif, evaluated; -1 when it is not constant (code 28).
int64_t condition(bool* ok) {
    size_t mark = S.code.size();
    S.flags |= CCF_LINEMODE;
    int r = cc_if_expr(0);
    S.flags &= ~CCF_LINEMODE;
    S.pushback = 0;
    if (r) {
        cc_macro_error(r);
        cc_macro_error(3);
    }
    cc_emit_byte(129);
    int64_t v = 0;
    *ok = cc_eval_const(uint32_t(mark), &v, 0) != 0;
    S.code.resize(mark);
    return v;
}

// Symbol listing reads every branch: a condition is 1, unless it starts with a decimal
// number, which is then its value (and only then does an #else count).
int64_t listing_condition(bool* numeric) {
    while (S.rp < S.ep && (*S.rp == ' ' || *S.rp == '\t')) S.rp++;
    int64_t v = 1;
    *numeric = S.rp < S.ep && *S.rp >= '0' && *S.rp <= '9';
    if (*numeric)
        for (v = 0; S.rp < S.ep && *S.rp >= '0' && *S.rp <= '9' && v < (int64_t(1) << 40); S.rp++) v = v * 10 + (*S.rp - '0');
    skip_line();
    return v;
}

int do_if(bool elif) {
    if (S.flags & CCF_SYMLIST) {
        bool numeric = false;
        if (elif) {
            if (!S.ncond) return cc_macro_error(47);
            CCCOND& c = S.conds[S.ncond - 1];
            if (c.elseseen) return cc_macro_error(47);
            c.active = c.taken = listing_condition(&numeric) != 0;
            c.numeric = numeric;
            return 0;
        }
        const int64_t v = listing_condition(&numeric);
        CCCOND* c = cc_cond_push();
        if (!c) return cc_macro_error(42);
        c->active = c->taken = v != 0;
        c->numeric = numeric;
        return 0;
    }
    if (elif) {
        if (!S.ncond) return cc_macro_error(47);
        CCCOND& c = S.conds[S.ncond - 1];
        if (c.parentoff) {
            skip_line();
            return 0;
        }
        if (c.elseseen) return cc_macro_error(47);
        c.active = 0;
        if (c.taken) {
            skip_line();
            return 0;
        }
        bool ok;
        c.active = 1;  // the condition is read in the enclosing, active region
        int64_t v = condition(&ok);
        CCCOND& e = S.conds[S.ncond - 1];
        e.active = e.taken = ok && v != 0;
        if (!ok) return cc_macro_error(28);
        return 0;
    }
    bool on = active();
    int64_t v = 0;
    bool ok = true;
    if (on) v = condition(&ok);
    else skip_line();
    CCCOND* c = cc_cond_push();
    if (!c) return cc_macro_error(42);
    if (!on) c->parentoff = 1;
    else c->active = c->taken = ok && v != 0;
    if (!ok) return cc_macro_error(28);
    return 0;
}

int do_ifdef(bool want) {
    if (S.flags & CCF_SYMLIST) {
        skip_line();
        CCCOND* c = cc_cond_push();
        if (!c) return cc_macro_error(42);
        c->active = c->taken = 1;
        return 0;
    }
    bool on = active();
    bool defined = false;
    if (on) {
        if (cc_scan() != 59) return cc_macro_error(3);
        defined = cc_find_macro(S.tok.name, S.tok.namelen) != nullptr;
    }
    CCCOND* c = cc_cond_push();
    if (!c) return cc_macro_error(42);
    if (!on) c->parentoff = 1;
    else c->active = c->taken = defined == want;
    return 0;
}

int do_else() {
    if (!S.ncond) return cc_macro_error(47);
    CCCOND& c = S.conds[S.ncond - 1];
    if ((S.flags & CCF_SYMLIST) && !c.numeric) return 0;
    if (c.parentoff) return 0;
    c.active = 0;
    if (c.taken) {
        if (c.elseseen) return cc_macro_error(47);
        c.elseseen = 1;
        return 0;
    }
    if (c.elseseen) return cc_macro_error(47);
    c.elseseen = c.active = 1;
    return 0;
}

int do_endif() {
    if (!S.ncond) return cc_macro_error(47);
    S.ncond--;
    if (S.flags & CCF_SYMLIST) skip_line();
    return 0;
}

int do_define(bool ex) {
    if (cc_scan() != 59) return cc_macro_error(3);
    CCTOKEN name = S.tok;
    while (S.rp < S.ep && (*S.rp == ' ' || *S.rp == '\t')) {
        if (S.rp + 1 < S.ep && S.rp[1] == '(') break;
        S.rp++;
    }
    std::string body;
    bool instr = false;
    while (S.rp < S.ep && *S.rp != '\r' && *S.rp != '\n' && *S.rp != 0x1A && *S.rp != 0) {
        char c = *S.rp;
        if (c == '\\' && S.rp + 1 < S.ep && (S.rp[1] == '\n' || (S.rp[1] == '\r' && S.rp + 2 < S.ep && S.rp[2] == '\n'))) {
            S.rp += S.rp[1] == '\n' ? 2 : 3;
            continue;
        }
        if (c == '"') instr = !instr;
        if (!instr && c == '/' && S.rp + 1 < S.ep && (S.rp[1] == '/' || S.rp[1] == '*')) break;
        int k = char_len(S.rp, S.ep);
        body.append(S.rp, size_t(k));
        S.rp += k;
        if (body.size() >= 2048) {
            skip_line();
            return cc_macro_error(57);
        }
    }
    if (making()) cc_ph_define(&name, body.data(), uint32_t(body.size()));
    if (copying()) return 0;
    int r = cc_define(&name, body.data(), uint32_t(body.size()));
    if (r) return r;
    if (ex) {
        if (CCMACRO* m = cc_find_macro(name.name, name.namelen)) m->defineex = 1;
    }
    return 0;
}

int do_undef(bool type) {
    if (cc_scan() != 59) return cc_macro_error(3);
    if (making()) type ? cc_ph_untypedef(&S.tok) : cc_ph_undef(&S.tok);
    if (copying()) return 0;
    if (type) {
        cc_untypedef();
    } else if (CCMACRO* m = cc_find_macro(S.tok.name, S.tok.namelen)) {
        m->namelen = 0;
    }
    return 0;
}

int do_include() {
    std::string name;
    bool inside = false, quoted = true;
    while (S.rp < S.ep) {
        uint8_t c = uint8_t(*S.rp);
        if (c == '\r' || c == '\n' || c == 0x1A || c == 0) break;
        if (!inside && c == '/') break;
        if (c == '<') {
            if (inside) return cc_macro_error(3);
            inside = true;
            quoted = false;
            S.rp++;
            continue;
        }
        if (c == '>') {
            if (!inside) return cc_macro_error(3);
            inside = false;
            S.rp++;
            continue;
        }
        if (c == '"') {
            inside = !inside;
            S.rp++;
            continue;
        }
        int k = char_len(S.rp, S.ep);
        if (inside) name.append(S.rp, size_t(k));
        S.rp += k;
        if (name.size() > 299) {
            skip_line();
            return cc_macro_error(64);
        }
    }
    if (name.empty()) return 0;
    return cc_include(name.c_str(), quoted);
}

int sw(const char* after) { return *after == '-' ? 0 : 1; }

int do_pragma() {
    while (S.rp < S.ep && *S.rp != '\n' && *S.rp != '\r' && !is_idstart(uint8_t(*S.rp)) && *S.rp != '\\') S.rp++;
    char text[65] = {0};
    size_t n = 0;
    for (const char* p = S.rp; n < 64 && p < S.ep && *p != 0x1A && *p; p++) text[n++] = *p;
    text[n] = 0;
    auto is = [&](const char* w) { return !strncmp(text, w, strlen(w)); };
    auto after = [&](const char* w) { return text + strlen(w); };
    if (is("option")) {
        const char* p = after("option");
        while (*p == ' ' || *p == '\t') p++;
        if (*p == 'a' && p[1] == '-') S.align = 1;
        else if (*p == 'a' && p[1] == '.') S.align = S.defalign;
    } else if (is("pack(")) {
        const char* p = after("pack(");
        auto blanks = [&] { while (*p == ' ' || *p == '\t') p++; };
        // Digits past any useful alignment are read but no longer counted, so a long run cannot overflow.
        auto number = [&] {
            int v = 0;
            for (; *p >= '0' && *p <= '9'; p++)
                if (v < 100000000) v = v * 10 + (*p - '0');
            return v;
        };
        blanks();
        if (*p == ')') {
            cc_pragma_set(1, 0);
        } else if (!strncmp(p, "push", 4)) {
            p += 4;
            blanks();
            int v = 0;
            if (*p == ',') {
                p++;
                blanks();
                v = number();
            }
            cc_pragma_set(2, v);
        } else if (!strncmp(p, "pop", 3)) {
            cc_pragma_set(3, 0);
        } else {
            cc_pragma_set(4, number());
        }
    } else if (is("char=unsigned")) {
        cc_pragma_set(6, sw(after("char=unsigned")));
    } else if (is("\\n=0x0A")) {
        if (sw(after("\\n=0x0A"))) S.options |= CCO_LF; else S.options &= ~CCO_LF;
    } else if (is("multidef")) {
        cc_pragma_set(5, *after("multidef") == '+');
    } else if (is("yxc")) {
        if (sw(after("yxc"))) S.options |= CCO_EXT; else S.options &= ~CCO_EXT;
    } else if (is("debug")) {
        if (sw(after("debug"))) S.options |= CCO_DEBUG; else S.options &= ~CCO_DEBUG;
    } else if (is("phoutif")) {
        if (making()) {
            if (sw(after("phoutif"))) S.options |= CCO_PHCOPY; else S.options &= ~CCO_PHCOPY;
        }
    } else if (is("windowsce")) {
        if (sw(after("windowsce"))) S.options |= CCO_WINCE; else S.options &= ~CCO_WINCE;
    } else if (is("windowsh")) {
        cc_pragma_set(7, *after("windowsh") == '+');
    }
    skip_line();
    return 0;
}

bool name_is(const CCTOKEN& t, const char* w) { return t.namelen == strlen(w) && !memcmp(t.name, w, t.namelen); }

// A predefined name: the token it becomes, or 0.
int predefined() {
    const CCTOKEN& t = S.tok;
    if (t.namelen < 8 || t.name[0] != '_' || t.name[1] != '_') return 0;
    char buf[64];
    if (name_is(t, "__LINE__")) {
        S.tok.code = 56;
        S.tok.value = cc_cur_line();
        g_synth = true;
        return 56;
    }
    if (name_is(t, "__FILE__")) return string_token(cc_cur_file());
    if (name_is(t, "__AUTHOR__")) return string_token(S.author);
    if (name_is(t, "__TIME__")) {
        snprintf(buf, sizeof buf, "%02d:%02d:%02d", S.hour, S.minute, S.second);
        return string_token(buf);
    }
    if (name_is(t, "__DATE__")) {
        int m = S.month >= 1 && S.month <= 12 ? S.month - 1 : 0;
        snprintf(buf, sizeof buf, "%s %2d %4d", g_months[m], S.day, S.year);
        return string_token(buf);
    }
    return 0;
}

}  // namespace

CCMACRO* cc_find_macro(const char* name, uint32_t len) {
    return static_cast<CCMACRO*>(cc_hash_find(S.macros, name, len));
}

CCCOND* cc_cond_push() {
    if (S.ncond >= CC_MAXCOND) return nullptr;
    CCCOND* c = &S.conds[S.ncond++];
    *c = CCCOND{};
    return c;
}

int cc_preprocess() {
    for (;;) {
        bool on = active();
        g_synth = false;
        int code = cc_scan();
        if (code == 62) return 62;
        // The end of a condition's line, whatever region the condition stands in.
        if (code == 66) return 66;
        if (copying()) on = true;
        // Inside a condition a "#" is no directive: one there would change the conditionals
        // while their condition is read.
        const bool directive = !(S.flags & CCF_LINEMODE) && !(!in_ph() && S.rp < S.ep && *S.rp == '#');
        if (code == 64 && directive) {
            int name = cc_scan();
            if (name == 62) return 62;
            if (name == 59) {
                const CCTOKEN& t = S.tok;
                bool cond = name_is(t, "if") || name_is(t, "elif") || name_is(t, "ifdef") || name_is(t, "ifndef") ||
                            name_is(t, "else") || name_is(t, "endif");
                if (copying() && cond) {
                    S.phout->push_back(char(64));
                    if (name_is(t, "if") || name_is(t, "elif")) S.phlf = 1;
                    return 59;
                }
                int r = -1;
                if (name_is(t, "if")) r = do_if(false);
                else if (name_is(t, "elif")) r = do_if(true);
                else if (name_is(t, "ifdef")) r = do_ifdef(true);
                else if (name_is(t, "ifndef")) r = do_ifdef(false);
                else if (name_is(t, "else")) r = do_else();
                else if (name_is(t, "endif")) r = do_endif();
                else if (!on && (name_is(t, "define") || name_is(t, "defineex") || name_is(t, "undef") ||
                                 name_is(t, "untypedef") || name_is(t, "include") || name_is(t, "pragma"))) {
                    skip_line();
                    continue;
                } else if (name_is(t, "define")) r = do_define(false);
                else if (name_is(t, "defineex")) r = do_define(true);
                else if (name_is(t, "undef")) r = do_undef(false);
                else if (name_is(t, "untypedef")) r = do_undef(true);
                else if (name_is(t, "include")) r = do_include();
                else if (name_is(t, "pragma")) r = do_pragma();
                if (r > 0) return failed(r);
                if (r == 0) continue;
            }
            code = name;  // no directive: the "#" alone is dropped
        }
        if (!on) {
            drop_pool();
            continue;
        }
        if (code != 59) return code;
        if (!copying()) {
            if (name_is(S.tok, "defined")) return read_defined();
            if (!(S.flags & CCF_SYMLIST)) {
                CCMACRO* m = cc_find_macro(S.tok.name, S.tok.namelen);
                if (m && !expanding(m)) {
                    const CCTOKEN name = S.tok;
                    int r = expand(m);
                    if (r > 0) return failed(r);
                    if (!r) continue;
                    S.tok = name;
                    g_synth = true;
                }
            }
        }
        if (int p = predefined()) return p;
        if (S.flags & CCF_LINEMODE) {
            S.tok.code = 56;
            S.tok.value = 0;
            return 56;
        }
        return 59;
    }
}

int cc_define(const CCTOKEN* name, const char* body, uint32_t len) {
    if (!(S.flags & CCF_SYMLIST)) {
        if (CCMACRO* m = cc_find_macro(name->name, name->namelen)) {
            if ((S.options & CCO_MULTIDEF) || (m->bodylen == len && !memcmp(m->body, body, len))) return 0;
            memcpy(S.errname, name->name, name->namelen);
            S.errname[name->namelen] = 0;
            return cc_macro_error(45);
        }
    }
    auto* m = static_cast<CCMACRO*>(cc_hash_add(S.macros, name->name, name->namelen));
    char* copy = static_cast<char*>(malloc(len + 1));
    if (!m || !copy) {
        free(copy);
        if (m) m->namelen = 0;
        return cc_macro_error(10);
    }
    memcpy(copy, body, len);
    copy[len] = 0;
    m->body = copy;
    m->bodylen = len;
    if (S.flags & CCF_SYMLIST) {
        m->defpos = cc_list_tokpos();
        m->cmtpos = int64_t(cc_comment_pos(1));
    }
    return 0;
}

void cc_predefine_one(const char* name, const char* value) {
    CCTOKEN t{};
    size_t n = strlen(name);
    if (n > 63) n = 63;
    memcpy(t.name, name, n);
    t.namelen = uint8_t(n);
    t.code = 59;
    // The body without its NUL: a source that defines the name again alike is no redefinition.
    cc_define(&t, value, uint32_t(strlen(value)));
}

void cc_predefine(int reset) {
    if (reset) {
        S.data.clear();
        S.code.clear();
        if (S.relocs) text_clear(S.relocs);
        if (S.link) {
            text_free(S.link);
            S.link = nullptr;
        }
        cc_hash_clear(S.globals);
        cc_hash_clear(S.macros);
        cc_hash_clear(S.tags);
    }
    S.align = S.defalign = 8;
    S.npack = 0;
    if (S.options & CCO_WINCE) cc_predefine_one("_WIN32_WCE", "500");
    if (!(S.flags & CCF_SYMLIST)) cc_predefine_one("_QUORC", "0x100");
    cc_predefine_one("_WIN64", "1");
    cc_predefine_one("UNIX", "1");
    cc_predefine_one("IOS", "0");
}

void cc_pragma_set(int kind, int value) {
    if (S.phout) cc_ph_pragma(kind, value);
    if (S.pushpending) {
        S.pushpending = 0;
        if (kind == 2) kind = 4;
    }
    switch (kind) {
    case 1: S.align = S.defalign; break;
    case 2:
        if (S.npack >= CC_MAXPACK) {
            cc_macro_error(87);
            break;
        }
        S.packstack[S.npack++] = S.align;
        if (value) {
            S.align = value;
        } else {
            S.align = 1;
            S.pushpending = 1;
        }
        break;
    case 3: S.align = S.npack ? S.packstack[--S.npack] : S.defalign; break;
    case 4: S.align = value; break;
    case 5: if (value & 1) S.options |= CCO_MULTIDEF; else S.options &= ~CCO_MULTIDEF; break;
    case 6: if (value & 1) S.options |= CCO_CHARUNS; else S.options &= ~CCO_CHARUNS; break;
    case 7:
        if (value & 1) S.options |= CCO_WINH; else S.options &= ~CCO_WINH;
        cc_predefine(0);
        break;
    default: break;
    }
}

int cc_eval_const(uint32_t pos, int64_t* result, int allow) {
    if (S.flags & CCF_SYMLIST) return 1;
    if (pos >= S.code.size()) return 0;
    uint64_t v = 0;
    int ok = vm_eval_const(reinterpret_cast<const uint8_t*>(S.code.data()) + pos, uint32_t(S.code.size() - pos), &v, allow);
    if (ok && result) *result = int64_t(v);
    return ok;
}
