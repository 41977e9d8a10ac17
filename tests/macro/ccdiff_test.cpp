// Generated integer programs compiled here and by gcc: both must print the same values.
//
// The generator keeps to forms whose C meaning is the machine's (it computes in 64 bits):
// each candidate expression is evaluated twice, by C's rules for int, unsigned and
// _int64 and by the machine's 64-bit arithmetic on sign- or zero-extended slots, and is
// kept only when both agree at every node and C defines it.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "macro/compile.h"
#include "tests/macro/vmfixture.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

enum Ty { CHAR, UCHAR, SHORT, INT, UINT, I64 };
const char* const TYNAME[] = {"char", "unsigned char", "short", "int", "unsigned", "_int64"};
const char* const VARS[] = {"c0", "h0", "s0", "i0", "u0", "b0", "i1", "b1", "s1", "u1"};
const Ty VARTY[] = {CHAR, UCHAR, SHORT, INT, UINT, I64, INT, I64, SHORT, UINT};
constexpr int NVARS = 10;

int64_t wrap(int64_t v, Ty t) {
    switch (t) {
    case CHAR: return int8_t(v);
    case UCHAR: return uint8_t(v);
    case SHORT: return int16_t(v);
    case INT: return int32_t(v);
    case UINT: return uint32_t(v);
    default: return v;
    }
}
bool is_unsigned(Ty t) { return t == UCHAR || t == UINT; }

// A value of an expression: its C type and value, and the machine's slot and kind.
struct Val {
    Ty ty;
    int64_t c;     // C's value, as its type holds it
    int64_t m;     // the machine's 64-bit slot
    bool munsig;   // the machine's descriptor is unsigned
};

struct Gen {
    std::mt19937_64 rng;
    int64_t vars[NVARS];
    explicit Gen(uint64_t seed) : rng(seed) {}

    int pick(int n) { return int(rng() % uint64_t(n)); }

    int64_t small_const() {
        static const int64_t K[] = {0, 1, 2, 3, 5, 7, 10, 31, 100, 127, 255, 1000, 65535, 123456, 2147483647};
        return K[pick(15)];
    }

    // Promotion of a variable's type to the C type of a value.
    static Ty promoted(Ty t) { return t == CHAR || t == UCHAR || t == SHORT ? INT : t; }

    bool leaf(std::string* s, Val* v) {
        if (pick(3)) {
            int k = pick(NVARS);
            *s = VARS[k];
            Ty t = VARTY[k];
            *v = Val{promoted(t), vars[k], vars[k], is_unsigned(t)};
            return true;
        }
        int64_t k = small_const();
        *s = std::to_string(k);
        *v = Val{INT, k, k, false};
        return true;
    }

    // C's arithmetic type of a binary operation, or false when the mix is kept out.
    static bool common(const Val& a, const Val& b, Ty* t) {
        if (a.ty == I64 || b.ty == I64) {
            *t = I64;
            return true;
        }
        if (a.ty == UINT && b.ty == UINT) {
            *t = UINT;
            return true;
        }
        if (a.ty == INT && b.ty == INT) {
            *t = INT;
            return true;
        }
        return false;  // int with unsigned: C converts the int, the machine does not
    }

    // Fits the exact result into the type, or refuses it (signed overflow, unsigned wrap).
    static bool exact(__int128 x, Ty t, int64_t* out) {
        if (t == INT && (x < INT32_MIN || x > INT32_MAX)) return false;
        if (t == UINT && (x < 0 || x > UINT32_MAX)) return false;
        if (t == I64 && (x < INT64_MIN || x > INT64_MAX)) return false;
        *out = int64_t(x);
        return true;
    }

    bool expr(int depth, std::string* s, Val* v) {
        if (depth <= 0 || pick(4) == 0) return leaf(s, v);
        int form = pick(10);
        std::string a, b, c;
        Val x, y, z;
        if (form == 0) {  // unary
            if (!expr(depth - 1, &a, &x)) return false;
            int op = pick(3);
            if (op == 0) {
                if (x.ty == UINT) return false;
                int64_t r;
                if (!exact(-__int128(x.c), x.ty, &r)) return false;
                *s = "-(" + a + ")";
                *v = Val{x.ty, r, int64_t(0 - uint64_t(x.m)), x.munsig};
            } else if (op == 1) {
                if (x.ty == UINT) return false;  // ~ of an unsigned keeps 32 bits in C
                *s = "~(" + a + ")";
                *v = Val{x.ty, ~x.c, ~x.m, x.munsig};
            } else {
                *s = "!(" + a + ")";
                *v = Val{INT, x.c == 0, x.m == 0, false};
            }
            return v->c == v->m;
        }
        if (form == 1) {  // cast
            if (!expr(depth - 1, &a, &x)) return false;
            Ty t = Ty(pick(6));
            *s = std::string("(") + TYNAME[t] + ")(" + a + ")";
            int64_t r = wrap(x.c, t);
            *v = Val{promoted(t), r, r, is_unsigned(t)};
            return true;
        }
        if (form == 2) {  // conditional
            if (!expr(depth - 1, &a, &x) || !expr(depth - 1, &b, &y) || !expr(depth - 1, &c, &z)) return false;
            Ty t;
            if (!common(y, z, &t) || y.ty != z.ty) return false;
            *s = "(" + a + ") ? (" + b + ") : (" + c + ")";
            *v = x.c ? y : z;
            v->munsig = z.munsig;  // the machine's result is described by the last operand
            return true;
        }
        if (!expr(depth - 1, &a, &x) || !expr(depth - 1, &b, &y)) return false;
        static const char* const OPS[] = {"+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^",
                                          "<", ">", "<=", ">=", "==", "!=", "&&", "||"};
        int op = pick(18);
        *s = "(" + a + ") " + OPS[op] + " (" + b + ")";
        if (op >= 16) {
            bool r = op == 16 ? (x.c && y.c) : (x.c || y.c);
            *v = Val{INT, r, r, false};
            return true;
        }
        if (op >= 10) {
            // Both of one signedness: C's conversions and the machine's compare agree.
            bool us = x.ty == UINT || y.ty == UINT;
            if (us && !(x.ty == UINT && y.ty == UINT)) return false;
            int64_t l = x.c, r = y.c;
            bool res;
            switch (op) {
            case 10: res = us ? uint64_t(l) < uint64_t(r) : l < r; break;
            case 11: res = us ? uint64_t(l) > uint64_t(r) : l > r; break;
            case 12: res = us ? uint64_t(l) <= uint64_t(r) : l <= r; break;
            case 13: res = us ? uint64_t(l) >= uint64_t(r) : l >= r; break;
            case 14: res = l == r; break;
            default: res = l != r; break;
            }
            bool mu = x.munsig || y.munsig;
            bool mres;
            uint64_t ml = uint64_t(x.m), mr = uint64_t(y.m);
            switch (op) {
            case 10: mres = mu ? ml < mr : x.m < y.m; break;
            case 11: mres = mu ? ml > mr : x.m > y.m; break;
            case 12: mres = mu ? ml <= mr : x.m <= y.m; break;
            case 13: mres = mu ? ml >= mr : x.m >= y.m; break;
            case 14: mres = ml == mr; break;
            default: mres = ml != mr; break;
            }
            if (res != mres) return false;
            *v = Val{INT, res, res, false};
            return true;
        }
        if (op == 5 || op == 6) {  // shifts: the left operand's type
            if (y.c < 0 || y.c > (x.ty == I64 ? 63 : 31) || x.c < 0) return false;
            __int128 r = op == 5 ? (__int128(x.c) << y.c) : (__int128(x.c) >> y.c);
            int64_t out;
            if (!exact(r, x.ty, &out)) return false;
            *v = Val{x.ty, out, out, x.munsig || y.munsig};
            return true;
        }
        Ty t;
        if (!common(x, y, &t)) return false;
        // The machine's kind: the left's, unsigned when a signed left meets an unsigned right.
        bool mu = x.munsig || y.munsig;
        __int128 l = x.c, r = y.c, res;
        switch (op) {
        case 0: res = l + r; break;
        case 1: res = l - r; break;
        case 2: res = l * r; break;
        case 3: case 4:
            if (r == 0 || (l == INT64_MIN && r == -1) || (t == INT && l == INT32_MIN && r == -1)) return false;
            if (x.munsig != (t == UINT)) return false;  // the machine divides by the left's kind
            res = op == 3 ? l / r : l % r;
            break;
        case 7: res = l & r; break;
        case 8: res = l | r; break;
        default: res = l ^ r; break;
        }
        int64_t out;
        if (!exact(res, t, &out)) return false;
        *v = Val{t, out, out, mu};
        return true;
    }

    // One statement: a store, a compound store, a step, a printed expression, or a switch.
    std::string statement() {
        for (int tries = 0; tries < 200; tries++) {
            std::string s;
            Val v;
            if (!expr(3, &s, &v)) continue;
            int form = pick(6);
            if (form <= 1) {
                int k = pick(NVARS);
                vars[k] = wrap(v.c, VARTY[k]);
                return std::string(VARS[k]) + " = " + s + ";\n";
            }
            if (form == 2) {  // compound store: + - * & | ^ keep their low bits
                static const char* const OPS[] = {"+=", "-=", "*=", "&=", "|=", "^="};
                int k = pick(NVARS), op = pick(6);
                int64_t cur = vars[k], r;
                switch (op) {
                case 0: r = int64_t(uint64_t(cur) + uint64_t(v.c)); break;
                case 1: r = int64_t(uint64_t(cur) - uint64_t(v.c)); break;
                case 2: r = int64_t(uint64_t(cur) * uint64_t(v.c)); break;
                case 3: r = cur & v.c; break;
                case 4: r = cur | v.c; break;
                default: r = cur ^ v.c; break;
                }
                vars[k] = wrap(r, VARTY[k]);
                return std::string(VARS[k]) + " " + OPS[op] + " " + s + ";\n";
            }
            if (form == 3) {
                int k = pick(NVARS);
                bool inc = pick(2), post = pick(2);
                int64_t old = vars[k];
                vars[k] = wrap(inc ? int64_t(uint64_t(old) + 1) : int64_t(uint64_t(old) - 1), VARTY[k]);
                std::string step = inc ? "++" : "--";
                std::string e = post ? std::string(VARS[k]) + step : step + VARS[k];
                // The value of the step itself, through a store into a variable of its own type.
                return "emit(" + e + ");\n";
            }
            if (form == 4 && v.ty != I64 && v.ty != UINT) {
                std::string out = "switch (" + s + ") {\n";
                int64_t cases[3] = {v.c, v.c + 1, -v.c};
                for (int i = 0; i < 3; i++) {
                    if (i && (cases[i] == cases[0] || (i == 2 && cases[2] == cases[1]))) continue;
                    if (cases[i] < INT32_MIN || cases[i] > INT32_MAX) continue;
                    out += "case " + std::to_string(cases[i]) + ": emit(" + std::to_string(i + 1) + ");\n";
                    if (pick(2)) out += "break;\n";  // else it falls through
                }
                out += "default: emit(99);\n}\n";
                return out;
            }
            return "emit(" + s + ");\n";
        }
        return "emit(0);\n";
    }

    std::string program(int statements) {
        std::string src;
        std::string body;
        for (int k = 0; k < NVARS; k++) {
            vars[k] = wrap(int64_t(rng()) >> (pick(60) + 1), VARTY[k]);
            if (VARTY[k] == UINT || VARTY[k] == INT) vars[k] = wrap(int64_t(rng() % 200000) - 100000, VARTY[k]);
            body += std::string(VARS[k]) + " = " + (vars[k] < 0 ? "-" : "") +
                    std::to_string(vars[k] < 0 ? uint64_t(0) - uint64_t(vars[k]) : uint64_t(vars[k])) +
                    (VARTY[k] == I64 ? "" : "") + ";\n";
        }
        for (int i = 0; i < statements; i++) body += statement();
        for (int k = 0; k < NVARS; k++) body += std::string("emit(") + VARS[k] + ");\n";
        src += "char c0; unsigned char h0; short s0, s1; int i0, i1; unsigned u0, u1; _int64 b0, b1;\n";
        src += "_int64 out[2000]; int n;\n";
        src += "void emit(_int64 v) { out[n++] = v; }\n";
        src += "_int64 get(int k) { return out[k]; }\n";
        src += "int run() {\nn = 0;\n" + body + "return n;\n}\n";
        return src;
    }
};

// Programs of initialised variables and structure copies. Every variable is read back
// leaf by leaf, so gcc is the oracle for where each value lands: short braced elements,
// elided inner braces, string rows, structures of 1 to 24 bytes (odd sizes too) and
// function-pointer tables, in static data, as locals and as block statics.
struct InitGen {
    // A type: a scalar, an array, a structure or a pointer to int (int).
    struct TD {
        int k;  // 0 scalar, 1 array, 2 structure, 3 function pointer
        Ty s = INT;
        int len = 0;
        const TD* elem = nullptr;
        std::string tag;
        std::vector<std::pair<std::string, const TD*>> mem;
    };
    std::mt19937_64 rng;
    std::deque<TD> pool;
    std::vector<const TD*> structs;
    explicit InitGen(uint64_t seed) : rng(seed) {}
    int pick(int n) { return int(rng() % uint64_t(n)); }

    const TD* scalar(Ty s) { return &pool.emplace_back(TD{0, s}); }
    const TD* fnptr() { return &pool.emplace_back(TD{3}); }
    const TD* array(const TD* e, int n) { return &pool.emplace_back(TD{1, INT, n, e}); }
    const TD* record(const char* tag, std::vector<std::pair<std::string, const TD*>> m) {
        TD& t = pool.emplace_back(TD{2});
        t.tag = tag;
        t.mem = std::move(m);
        structs.push_back(&t);
        return &t;
    }

    static bool chars(const TD* t) { return t->k == 1 && t->elem->k == 0 && t->elem->s == CHAR; }

    // The declaration of the name as the type.
    static std::string decl(const TD* t, const std::string& name) {
        std::string dims;
        for (; t->k == 1; t = t->elem) dims += "[" + std::to_string(t->len) + "]";
        if (t->k == 3) return "int (*" + name + dims + ")(int)";
        return (t->k == 2 ? "struct " + t->tag : std::string(TYNAME[t->s])) + " " + name + dims;
    }

    std::string value(Ty s) {
        static const uint64_t R[] = {127, 255, 32767, 2147483647, 2147483647, uint64_t(INT64_MAX)};
        int64_t v = pick(3) ? pick(10) : int64_t(rng() % R[s]);
        if (s == I64 && !pick(3)) v = int64_t(rng() >> 2);
        bool neg = s != UCHAR && s != UINT && pick(3) == 0;
        return (neg ? "-" : "") + std::to_string(v);
    }
    std::string fn() {
        static const char* const F[] = {"dbl", "inc", "neg", "&dbl", "&neg"};
        return F[pick(5)];
    }
    std::string str(int len) {
        std::string s = "\"";
        for (int n = pick(len); n > 0; n--) s += char('a' + pick(26));
        return s + "\"";
    }

    std::string sub(const TD* t, size_t i) { return t->k == 1 ? item(t->elem, true) : item(t->mem[i].second, true); }
    size_t subs(const TD* t) { return t->k == 1 ? size_t(t->len) : t->mem.size(); }

    // The elements of a braced list: often fewer than the aggregate has.
    std::string list(const TD* t) {
        size_t n = subs(t), k = pick(2) ? n : 1 + size_t(pick(int(n)));
        std::string out;
        for (size_t i = 0; i < k; i++) out += (i ? ", " : "") + (t->k == 1 ? item(t->elem, true) : item(t->mem[i].second, true));
        return out + (pick(4) ? "" : ", ");
    }
    // One element of a list. An aggregate without braces takes all its values from the list;
    // its first value cannot open a brace, which would be the aggregate's own.
    std::string item(const TD* t, bool brace) {
        if (t->k == 0) return value(t->s);
        if (t->k == 3) return fn();
        int form = pick(3);
        if (chars(t) && form == 0) return str(t->len);
        if (brace && form == 1) return "{" + list(t) + "}";
        std::string out;
        for (size_t i = 0; i < subs(t); i++)
            out += (i ? ", " : "") + (t->k == 1 ? item(t->elem, i > 0) : item(t->mem[i].second, i > 0));
        return out;
    }
    std::string init(const TD* t) {
        if (t->k == 0) return pick(6) ? value(t->s) : "{" + value(t->s) + "}";
        if (t->k == 3) return fn();
        if (chars(t) && pick(2)) return str(t->len);
        return "{" + list(t) + "}";
    }

    // Statements that emit every leaf of the object.
    static std::string leaves(const TD* t, const std::string& e) {
        if (t->k == 0) return "emit(" + e + ");\n";
        if (t->k == 3) return "if (" + e + ") emit(" + e + "(3)); else emit(-1);\n";
        std::string out;
        if (t->k == 1)
            for (int i = 0; i < t->len; i++) out += leaves(t->elem, e + "[" + std::to_string(i) + "]");
        else
            for (const auto& m : t->mem) out += leaves(m.second, e + "." + m.first);
        return out;
    }

    const TD* any_type() {
        const TD* base;
        switch (pick(5)) {
        case 0: base = scalar(Ty(pick(6))); break;
        case 1: base = fnptr(); break;
        case 2: base = array(scalar(CHAR), 2 + pick(7)); break;
        default: base = structs[size_t(pick(int(structs.size())))]; break;
        }
        if (pick(3)) base = array(base, 1 + pick(4));
        if (!pick(4)) base = array(base, 1 + pick(3));
        return base;
    }

    std::string program() {
        const TD* c = scalar(CHAR);
        const TD* h = scalar(UCHAR);
        const TD* sh = scalar(SHORT);
        const TD* i = scalar(INT);
        const TD* q = scalar(I64);
        record("s1", {{"a", c}});
        record("s2", {{"a", c}, {"b", h}});
        record("s2h", {{"h", sh}});
        record("s4", {{"h", sh}, {"c", c}});
        record("s8", {{"x", i}, {"y", i}});
        record("s8c", {{"c", c}, {"i", i}});
        record("s12", {{"x", i}, {"y", i}, {"z", i}});
        record("s16", {{"q", q}, {"c", c}});
        record("srow", {{"name", array(c, 6)}, {"v", sh}});
        record("snest", {{"p", structs[1]}, {"k", i}, {"r", array(structs[0], 2)}});
        record("sfn", {{"f", fnptr()}, {"k", i}});
        record("s3", {{"a", c}, {"b", c}, {"c", h}});
        record("s6", {{"x", sh}, {"y", sh}, {"z", sh}});
        record("s24", {{"q", q}, {"f", fnptr()}, {"t", array(c, 5)}});
        record("sfns", {{"t", array(fnptr(), 3)}, {"c", c}});
        std::string src = "int dbl(int v) { return v * 2; }\nint inc(int v) { return v + 1; }\nint neg(int v) { return -v; }\n";
        for (const TD* s : structs) {
            src += "struct " + s->tag + " {";
            for (const auto& m : s->mem) src += " " + decl(m.second, m.first) + ";";
            src += " };\n";
        }
        src += "_int64 out[2000]; int n;\nvoid emit(_int64 v) { out[n++] = v; }\n_int64 get(int k) { return out[k]; }\n";
        std::string locals, body;
        for (int v = 0; v < 8; v++) {
            const TD* t = any_type();
            std::string g = "g" + std::to_string(v), l = "l" + std::to_string(v), b = "b" + std::to_string(v);
            src += decl(t, g) + " = " + init(t) + ";\n";
            locals += decl(t, l) + " = " + init(t) + ";\n";
            locals += "static " + decl(t, b) + " = " + init(t) + ";\n";
            body += leaves(t, g) + leaves(t, l) + leaves(t, b);
        }
        // Copies of every structure: whole objects, through a pointer, into array elements,
        // and a local initialised from a global.
        for (size_t k = 0; k < structs.size(); k++) {
            const TD* s = structs[k];
            std::string n = std::to_string(k), a = "ca" + n, b = "cb" + n, arr = "cc" + n;
            src += decl(s, a) + " = " + init(s) + ";\n" + decl(s, b) + ";\n" + decl(s, arr + "[3]") + ";\n";
            locals += decl(s, "lc" + n) + " = " + a + ";\n" + decl(s, "*p" + n) + ";\n";
            body += b + " = " + a + ";\n" + arr + "[1] = " + b + ";\np" + n + " = &" + arr + "[2];\n*p" + n + " = " +
                    arr + "[1];\n";
            // A member assigned alone (an array member cannot be).
            const auto& m0 = s->mem[0];
            if (m0.second->k != 1) body += "lc" + n + "." + m0.first + " = " + arr + "[0]." + m0.first + ";\n";
            body += arr + "[0] = lc" + n + ";\n";
            body += leaves(s, b) + leaves(s, "lc" + n);
            for (int e = 0; e < 3; e++) body += leaves(s, arr + "[" + std::to_string(e) + "]");
        }
        return src + "int run() {\n" + locals + "n = 0;\n" + body + "return n;\n}\n";
    }
};

class CcDiff : public MacroTest {
protected:
    std::string gcc_output(const std::string& src) {
        std::string c = file("g.c"), exe = file("g.out");
        std::ofstream(c) << "#include <stdio.h>\n#define _int64 long long\n" << src
                         << "int main() { int k, m = run(); for (k = 0; k < m; k++) printf(\"%lld\\n\", out[k]); return 0; }\n";
        std::string cmd = "gcc -w -fwrapv -o " + exe + " " + c + " && " + exe + " > " + file("g.txt");
        if (system(cmd.c_str()) != 0) return "gcc failed";
        std::ifstream in(file("g.txt"));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string own_output(const std::string& src, std::string* err) {
        HTEXT t = text_new();
        text_addbytes(t, src.data(), int64_t(src.size()));
        t->filename = strdup(file("d.c").c_str());
        PCMODULE* m = cc_compile(t, 0);
        text_free(t);
        if (!m) {
            *err = trace();
            return "compile failed";
        }
        uint64_t n = 0;
        run(m, "run", 0, &n);
        std::string out;
        for (uint64_t k = 0; k < n && k < 2000; k++) {
            uint64_t v = 0;
            run(m, "get", k, &v);
            out += std::to_string(int64_t(v)) + "\n";
        }
        return out;
    }

    // Our output against gcc's; on a difference, the first value that differs and the source.
    bool same_as_gcc(uint64_t seed, const std::string& src) {
        std::string err;
        std::string mine = own_output(src, &err);
        std::string theirs = gcc_output(src);
        win_trace_clear();
        if (mine == theirs) return true;
        std::istringstream a(mine), b(theirs);
        std::string la, lb;
        int line = 0;
        while (std::getline(a, la) && std::getline(b, lb) && la == lb) line++;
        ADD_FAILURE() << "seed " << seed << ": value " << line << " is " << la << ", gcc " << lb << "\n" << err << src;
        return false;
    }
};

TEST_F(CcDiff, GeneratedIntegerProgramsMatchGcc) {
    if (system("gcc --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gcc";
    for (uint64_t seed = 1; seed <= 40; seed++) {
        Gen g(seed * 7919);
        if (!same_as_gcc(seed, g.program(120))) break;
    }
}

TEST_F(CcDiff, GeneratedInitialisersAndCopiesMatchGcc) {
    if (system("gcc --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gcc";
    for (uint64_t seed = 1; seed <= 30; seed++) {
        InitGen g(seed * 104729);
        if (!same_as_gcc(seed, g.program())) break;
    }
}

// Locals of odd-sized structures initialised from globals, packed between character locals:
// the copy takes every byte of the structure and none of its neighbours.
TEST_F(CcDiff, OddSizedLocalCopiesKeepToTheirObjects) {
    if (system("gcc --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gcc";
    const std::string src =
        "struct s3 { char a; char b; char c; };\nstruct s5 { char t[5]; };\nstruct s6 { short x; short y; short z; };\n"
        "struct s7 { char t[7]; };\n"
        "struct s3 g3 = {1, 2, 3}; char f3 = 40;\nstruct s5 g5 = {\"abcd\"}; char f5 = 41;\n"
        "struct s6 g6 = {4, 5, 6}; char f6 = 42;\nstruct s7 g7 = {\"efghij\"}; char f7 = 43;\n"
        "_int64 out[100]; int n;\nvoid emit(_int64 v) { out[n++] = v; }\n_int64 get(int k) { return out[k]; }\n"
        "int run() {\nchar x0 = 10; struct s3 a = g3; char x1 = 11; struct s5 b = g5; char x2 = 12;\n"
        "struct s6 c = g6; char x3 = 13; struct s7 d = g7; char x4 = 14;\nint i;\nn = 0;\n"
        "emit(x0); emit(x1); emit(x2); emit(x3); emit(x4);\nemit(a.a); emit(a.b); emit(a.c);\n"
        "for (i = 0; i < 5; i++) emit(b.t[i]);\nemit(c.x); emit(c.y); emit(c.z);\n"
        "for (i = 0; i < 7; i++) emit(d.t[i]);\nreturn n;\n}\n";
    EXPECT_TRUE(same_as_gcc(0, src));
}

// String programs against the model of tests/macro/ccstrgen.py.
TEST_F(CcDiff, GeneratedStringProgramsMatchTheModel) {
    if (system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    for (int seed = 1; seed <= 20; seed++) {
        std::string src = file("s.c"), exp = file("s.txt");
        std::string cmd = "python3 " VV_SOURCE_DIR "/tests/macro/ccstrgen.py " + std::to_string(seed) + " 80 " + src + " " + exp;
        ASSERT_EQ(system(cmd.c_str()), 0);
        std::stringstream a, b;
        a << std::ifstream(src).rdbuf();
        b << std::ifstream(exp).rdbuf();
        std::string err;
        std::string mine = own_output(a.str(), &err);
        if (mine != b.str()) {
            ADD_FAILURE() << "seed " << seed << "\n" << err << a.str() << "\nours:\n" << mine << "model:\n" << b.str();
            break;
        }
        win_trace_clear();
    }
}

}  // namespace
