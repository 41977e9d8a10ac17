// Expressions, operands and calls compiled from sources and run.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "macro/compile.h"
#include "tests/macro/vmfixture.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

class ExprTest : public MacroTest {
public:
    // Compiles the source as a file of the name; the module or null.
    PCMODULE* compile(const std::string& src, const std::string& name = "e.c") {
        HTEXT t = text_new();
        text_addbytes(t, src.data(), int64_t(src.size()));
        t->filename = strdup(file(name).c_str());
        PCMODULE* m = cc_compile(t, 0);
        text_free(t);
        return m;
    }
    // The value the exported function returns.
    int64_t value(PCMODULE* m, const char* fn, uint64_t arg = 0) {
        uint64_t r = 0;
        run(m, fn, arg, &r);
        return int64_t(r);
    }
};

// Each case is one function returning the expression, over variables set by a prologue.
struct ValueCase {
    const char* expr;
    int64_t value;
};

const char* const PROLOGUE =
    "int i, j, k; unsigned u; char c; unsigned char uc; short s; _int64 big; int a[10]; int m2[3][4];\n"
    "int *p, *q; char *str; struct S { int x; char y; short z[3]; struct S *next; } st, st2, *sp;\n"
    "short half() { k = 99; return 1; }\n"
    "void set() { int n; i = -7; j = 3; k = 0; u = 5; c = -3; uc = 250; s = 300; big = 0x123456789;\n"
    "  for (n = 0; n < 10; n++) a[n] = n * n;\n"
    "  for (n = 0; n < 12; n++) m2[n / 4][n % 4] = n;\n"
    "  p = &a[2]; q = &a[7]; str = \"hello\"; st.x = 11; st.y = 'q'; st.z[1] = -2; st.next = &st2; st2.x = 22; sp = &st; }\n";

std::string functions(const std::vector<ValueCase>& cases) {
    std::string src = PROLOGUE;
    for (size_t n = 0; n < cases.size(); n++)
        src += "_int64 f" + std::to_string(n) + "() { " + (strstr(cases[n].expr, "return") ? "" : "set(); return ") +
               cases[n].expr + "; }\n";
    return src;
}

void check(ExprTest* t, PCMODULE* m, const std::vector<ValueCase>& cases);

TEST_F(ExprTest, IntegerOperators) {
    std::vector<ValueCase> cases = {
        {"i + j * 2", -1}, {"(i + j) * 2", -8}, {"i - j - 1", -11}, {"i / j", -2}, {"i % j", -1},
        {"u / 2", 2}, {"-i", 7}, {"- -i", -7}, {"~j", -4}, {"!j", 0}, {"!k", 1},
        {"j << 4 | 1", 49}, {"big >> 4", 0x12345678}, {"j & 6 ^ 1", 3},
        {"i < j", 1}, {"i > j", 0}, {"j <= 3", 1}, {"j >= 4", 0}, {"j == 3", 1}, {"j != 3", 0},
        {"i < u", 0}, {"c", -3}, {"uc", 250}, {"s", 300}, {"c + uc", 247},
        {"i && j", 1}, {"k && j", 0}, {"k || j", 1}, {"k || k", 0}, {"j || (k = 9), k", 0},
        {"j ? i : k", -7}, {"k ? i : j", 3}, {"j ? k ? 1 : 2 : 3", 2}, {"k ? 1 : j ? 2 : 3", 2},
        {"i = j = 4, i + j", 8}, {"j += 2, j", 5}, {"j -= 5", -2}, {"j *= i", -21}, {"i /= 2", -3},
        {"i %= 4", -3}, {"j <<= 2", 12}, {"u >>= 1", 2}, {"(i = -1) < 0", 1}, {"c += 1", -2}, {"c--", -3}, {"j &= 2", 2}, {"j ^= 1", 2}, {"j |= 4", 7},
        {"j++ + j", 7}, {"++j + j", 8}, {"j--, j", 2}, {"--j", 2}, {"c = 200, c", -56}, {"uc += 10", 4},
        {"s = 70000, s", 4464}, {"(char)300", 44}, {"(unsigned char)-1", 255}, {"(short)65535", -1},
        {"(unsigned)-1", 4294967295}, {"(int)big", 0x23456789}, {"(_int64)i", -7}, {"(int)", 0},
        {"sizeof(c)", 1}, {"sizeof(int)", 4}, {"sizeof(char *)", 8}, {"sizeof(int[10])", 40},
        {"sizeof(a)", 40}, {"sizeof(\"abc\")", 4}, {"sizeof(i + 1)", 4}, {"sizeof(st)", 24},
        {"sizeof(m2[1])", 16}, {"sizeof(half()) + k", 2}, {"sizeof(s) + sizeof(big)", 10},
    };
    PCMODULE* m = compile(functions(cases));
    ASSERT_TRUE(m) << trace();
    check(this, m, cases);
}

TEST_F(ExprTest, PointersArraysAndMembers) {
    std::vector<ValueCase> cases = {
        {"*p", 4}, {"p[3]", 25}, {"*(p + 1)", 9}, {"q - p", 5}, {"p - q", -5}, {"*p++", 4}, {"*++p", 9},
        {"(p += 2, *p)", 16}, {"(q -= 1, *q)", 36}, {"p < q", 1}, {"p == q", 0}, {"&a[3] - a", 3},
        {"m2[2][3]", 11}, {"*m2[1]", 4}, {"st.x", 11}, {"st.y", 'q'}, {"st.z[1]", -2},
        {"sp->next->x", 22}, {"(*sp).x", 11}, {"sp->z[1] = 5, st.z[1]", 5}, {"str[1]", 'e'},
        {"*str + 1", 'h' + 1}, {"set(); st2 = st; return st2.x", 11}, {"&st.z[2] - &st.z[0]", 2},
        {"a[a[2]]", 16}, {"(a[1] = 7) + a[1]", 14}, {"a[3]++, a[3]", 10}, {"p[-1]", 1},
    };
    PCMODULE* m = compile(functions(cases));
    ASSERT_TRUE(m) << trace();
    check(this, m, cases);
}

void check(ExprTest* t, PCMODULE* m, const std::vector<ValueCase>& cases) {
    for (size_t n = 0; n < cases.size(); n++) {
        std::string fn = "f" + std::to_string(n);
        EXPECT_EQ(t->value(m, fn.c_str()), cases[n].value) << cases[n].expr;
    }
}

TEST_F(ExprTest, DoublesAndConversions) {
    std::vector<ValueCase> cases = {
        {"(int)(1.5 * 4)", 6}, {"(int)(7 / 2.0 * 10)", 35}, {"(int)(i * 0.5 * 10)", -35}, {"(int)(i + 0.25 + i)", -13},
        {"(int)(-2.5 * 2)", -5}, {"1.5 < 2", 1}, {"i < 0.5", 1}, {"2.0 == 2", 1}, {"!0.0", 1}, {"0.5 ? 3 : 4", 4}, {"1.5 ? 3 : 4", 3},  // a double condition is its integer part
       
        {"double d; set(); d = 3; d += 1.5; d *= 2; return (int)d", 9}, {"double d; set(); d = i; return d < -6.5", 1},
        {"(int)(double)j", 3}, {"(int)1e3", 1000},
        // A pointer to double steps by 8 bytes like any pointer.
        {"double v[3]; double *dp; set(); v[1] = 2.5; dp = v; dp++; return (int)(*dp * 2)", 5},
        {"double v[3]; double *dp; set(); dp = v + 2; return dp - v", 2},
    };
    PCMODULE* m = compile(functions(cases));
    ASSERT_TRUE(m) << trace();
    check(this, m, cases);
}

}  // namespace


TEST_F(ExprTest, StringsAndTexts) {
    std::vector<ValueCase> cases = {
        {"yxstr a; set(); a = \"ab\"; a += \"cd\"; return a == \"abcd\"", 1},
        {"yxstr a; set(); a = \"ab\"; return a == \"abc\"", 0},
        {"yxstr a; set(); a = \"ab\"; return a[1]", 'b'},
        {"yxstr a; set(); a = str + \"!\"; return a == \"hello!\"", 1},
        {"yxstr a, b; set(); a = \"x\"; b = a + a; return b == \"xx\"", 1},
        {"yxstr a; set(); a = \"q\"; return str == \"hello\"", 0},  // no yxstr: the pointers
    };
    PCMODULE* m = compile(functions(cases));
    ASSERT_TRUE(m) << trace();
    check(this, m, cases);
}

TEST_F(ExprTest, CommandFunctionsGetTheCallersText) {
    // Called without its argument, a command function receives the caller's `text`, or 0
    // when the caller has none.
    PCMODULE* m = compile("cmd { return text ? 2 : 1; }\n"
                          "int none() { return cmd(); }\n"
                          "int with(HTEXT text) { return cmd(); }\n");
    ASSERT_TRUE(m) << trace();
    EXPECT_EQ(value(m, "none"), 1);
    EXPECT_EQ(value(m, "with", 0), 1);
    EXPECT_EQ(value(m, "with", 0x1000), 2);
}

// ---------------- code shapes and messages ----------------

#include "macro/ccexpr.h"
#include "macro/pcode.h"
#include "tests/macro/ccdeclfixture.h"

namespace {

class ExprCode : public DeclTest {
protected:
    // Declares decls, then compiles expr alone: its code spelled "op" or "op:operand", or
    // "error N".
    std::string code(const std::string& decls, const std::string& expr) {
        cc_init();
        cc_state.options &= ~CCO_LINEREC;
        win_trace_clear();
        if (int r = compile(decls)) return "decls " + std::to_string(r);
        cc_state.code.clear();
        open(expr, "x.c", false);
        CCTYPE t{};
        int r = cc_expr(&t, 0);
        if (r) return "error " + std::to_string(r);
        std::string out;
        const std::string& c = cc_state.code;
        for (size_t at = 0; at < c.size();) {
            uint8_t op = uint8_t(c[at++]);
            if (!out.empty()) out += ' ';
            out += std::to_string(op);
            size_t n = pcode_oplen[op];
            if (!n || at + n > c.size()) continue;
            uint64_t v = 0;
            memcpy(&v, c.data() + at, n);
            if (op == OP_REFER || op == OP_REFERLOCAL) v = 0;  // a pointer
            out += ":" + std::to_string(n == 2 && (op == OP_BASE16 || op == OP_BASEI16) ? int64_t(int16_t(v)) : int64_t(v));
            at += n;
        }
        return out;
    }
};

TEST_F(ExprCode, Shapes) {
    const char* const G = "int i, j; unsigned u; int *p; char *str; HTEXT h; HVIEW v; HWND w; yxstr s, s2; double d;";
    struct {
        const char* expr;
        const char* code;
    } cases[] = {
        // i, or to the end, ;, j, and +2: always 0 or 1, j not computed when i decides
        {"i || j", "154:0 69 142 165:11 131 154:4 69 142 166:2"},
        {"i && j", "154:0 69 142 166:11 131 154:4 69 142 165:2"},
        // c, ;use, jz L1, a, setnz, L1: jnz L2, b, L2
        {"i ? 1 : 2", "154:0 69 142 132 163:6 144:1 134 164:5 144:2"},
        {"i / j", "154:0 69 142 154:4 69 142 7 16"},
        {"u / j", "154:8 69 154:4 69 142 16"},
        {"i < u", "154:0 69 142 154:8 69 52"},
        {"p + 1", "154:12 70 144:1 144:4 15 18"},
        {"1 + p", "144:1 154:12 70 18"},
        {"p - p", "154:12 70 154:12 70 19 144:4 7 16"},
        {"*p++", "154:12 144:4 48:8 69 142"},
        {"i = j = 3", "154:0 154:4 144:3 73 142 73 142"},
        {"sizeof(i + j)", "144:4"},
        {"(char)i", "154:0 69 142 135"},
        {"(int)", "144:0 142"},
        {"h.x", "154:28 70 144:12188 144:24 192"},
        {"h.text", "154:28 70 145:940484 145:940484 192"},
        {"v.x", "154:36 70 144:12188 144:24 195"},
        {"w.x", "154:44 70 144:12188 144:24 198"},
        {"h.x = 5", "154:28 70 144:12188 144:24 144:5 193"},
        {"h.textFoo", "154:28 70 145:940484 144:8331 192"},
        {"h.clm", "154:28 70 144:4333 144:4333 192"},
        {"h.V.x", "154:28 70 144:22 144:22 192 144:12188 144:24 195"},  // V: the text's view
        // Methods: the identifier, the argument, its type code; "new" gives a text.
        {"h.x(5)", "154:28 70 144:24 144:5 144:12188 194"},
        {"h.x()", "154:28 70 144:24 144:0 144:12188 194"},
        {"v.x(h)", "154:36 70 144:24 154:28 70 145:940484 197"},
        {"w.x(1)", "154:44 70 144:24 144:1 200"},
        {"h.new(1).x", "154:28 70 144:18347 144:1 144:12188 194 144:12188 144:24 192"},
        {"h->lfEditProp", "154:28 70 131 144:1"},
        {"h->fOverWrite", "154:28 70 144:22 144:22 192 144:12188 145:568603820 195 10"},
        {"h->szfilename", "154:28 70 144:4333 156:-2045258531 192"},
        {"s += \"x\"", "154:52 152:0 203"},
        {"s = str", "154:52 154:20 70 202"},
        {"s == str", "154:52 70 154:20 70 204 10"},
        {"str + str", "154:20 70 154:20 70 205"},
        {"str[2]", "154:20 70 144:2 18 67 135"},
        {"h[2]", "154:28 144:2 206 67"},
        {"i + d", "154:0 69 142 213 154:68 208"},
        {"d < 2", "154:68 144:2 213 218:22"},
        {"NULL", "144:0"},
        {"ID_ABC", "144:1371"},
    };
    for (auto& c : cases) EXPECT_EQ(code(G, c.expr), c.code) << c.expr;
}


TEST_F(ExprCode, Messages) {
    const char* const G =
        "typedef int T; int i, j; int *p; char *str; HTEXT h; HWND w; yxstr s; double d; struct S { int x; } st;\n"
        "struct R { int y; } rt; struct B { int f : 3; } b; int two(int a, int b); int one(struct S *q);\n"
        "int many(int, ...); int ptr(int *q);";
    struct {
        const char* expr;
        int code;
        const char* trace;  // a line the trace must hold
    } cases[] = {
        {"i +", 3, nullptr},
        {"", 3, nullptr},
        {"(i", 3, nullptr},
        {"T + 1", 15, nullptr},
        {"i[2]", 19, nullptr},
        {"two(1, 2)[0]", 19, nullptr},
        {"5 = i", 21, nullptr},
        {"*i", 21, nullptr},
        {"p + p", 22, nullptr},
        {"p * 2", 22, nullptr},
        {"(int 5)", 32, nullptr},
        {"st.z", 27, nullptr},
        {"i.x", 25, nullptr},
        {"p.x", 79, nullptr},
        {"i->x", 80, nullptr},
        {"two(1, 2)->x", 21, nullptr},
        {"p->x", 25, nullptr},
        {"h.sz", 27, nullptr},
        {"h->fEdit = 1", 21, nullptr},
        {"h->nothing", 27, nullptr},
        {"h.x(1, 2)", 51, nullptr},
        {"w.x(h)", 52, nullptr},
        {"h.x(st)", 52, nullptr},
        {"st + 1", 49, nullptr},
        {"st += st", 49, nullptr},
        {"p < str", 50, nullptr},
        {"s = 5", 50, nullptr},
        {"nothing + 1", 58, nullptr},
        {"ID_ABCDEFGHIJ", 58, "ID値の指定が間違っています: ID_ABCDEFGHIJ\n"},
        {"&b.f", 88, nullptr},
        {"b.f += 1", 88, nullptr},
        {"d % 2", 95, nullptr},
        {"d++", 95, nullptr},
        {"d <<= 1", 95, nullptr},
        {"i ? 1.5 : 2", 96, nullptr},
        {"h += 1", 3, "htextでは+=などは使えません\n"},
        {"h++", 3, "HTEXTでは++,--は使えません\n"},
        {"two(1)", 51, nullptr},
        {"two(1, 2, 3)", 51, nullptr},
        {"one(&rt)", 52, "(引数1でエラー)\n"},
        {"many(1, 2, 3, 4, 5)", 0, nullptr},
        {"ptr(0)", 0, nullptr},
        {"ptr(5)", 0, "warning[52]"},
    };
    for (auto& c : cases) {
        std::string got = code(G, c.expr);
        if (c.code) EXPECT_EQ(got, "error " + std::to_string(c.code)) << c.expr;
        else EXPECT_EQ(got.find("error"), std::string::npos) << c.expr << ": " << got;
        if (c.trace) EXPECT_NE(trace().find(c.trace), std::string::npos) << c.expr << "\n" << trace();
    }
}

TEST_F(ExprCode, CallsPushAndClean) {
    EXPECT_EQ(code("struct S { int x; } st;", "st.zz"), "error 27");
    EXPECT_STREQ(cc_state.errname, "zz");
    const char* const G =
        "int many(int, ...); int _varyarg vy(int a, int b); int pascal pas(int a, int b);"
        "int dbl(double x); int in(int n); int f31(int, int, int, int, int, int, int, int, int, int, int, int,"
        " int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int);"
        "int f32(int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int,"
        " int, int, int, int, int, int, int, int, int, int, int, int, int, int); double d;";
    // Five arguments for one declared: last first, 40 bytes removed after the call.
    EXPECT_EQ(code(G, "many(1, 2, 3, 4, 5)"), "160:0 144:5 144:4 144:3 144:2 144:1 169:40 176:40");
    // A zero word behind the last argument, then the second, then the first: 24 bytes.
    EXPECT_EQ(code(G, "vy(1, 2)"), "160:0 144:0 144:2 144:1 169:24 176:24");
    // The callee removes its arguments: first to last, no delarg.
    EXPECT_EQ(code(G, "pas(1, 2)"), "160:0 144:1 144:2 169:16");
    EXPECT_EQ(code(G, "dbl(1)"), "160:0 144:1 213 169:8 176:8");
    EXPECT_EQ(code(G, "in(d)"), "160:0 154:0 215 169:8 176:8");
    EXPECT_EQ(code(G, "dbl(d)"), "160:0 154:0 216 169:8 176:8");
    std::string args31 = "f31(1";
    for (int k = 1; k < 31; k++) args31 += ", 1";
    EXPECT_EQ(code(G, args31 + ")").find("error"), std::string::npos);
    std::string args32 = "f32(1";
    for (int k = 1; k < 32; k++) args32 += ", 1";
    EXPECT_EQ(code(G, args32 + ")"), "error 53");
}

TEST_F(ExprCode, ReaderLimitsAndEnds) {
    // 2,999 tokens are one expression; past 3,000 the reader stops with 39.
    std::string e = "1";
    for (int k = 0; k < 1499; k++) e += "+1";
    EXPECT_EQ(code("int i;", e).find("error"), std::string::npos);
    EXPECT_EQ(code("int i;", e + "+1+1"), "error 39");
    // An expression ends at an unmatched ')' or a lone ':', and at a top-level comma only
    // with the switch.
    code("int i; int two(int a, int b);", "i + 1) x");
    EXPECT_EQ(cc_state.tok.code, 2);
    EXPECT_TRUE(cc_state.pushback);
    code("int i;", "i : x");
    EXPECT_EQ(cc_state.tok.code, 34);
    cc_init();
    ASSERT_EQ(compile("int i; int two(int a, int b);"), 0);
    open("two(i, i), i", "x.c", false);
    CCTYPE t{};
    EXPECT_EQ(cc_expr(&t, 1), 0);
    EXPECT_EQ(cc_state.tok.code, 46);
    // A directive between the tokens of an expression: 91, the expression goes on.
    EXPECT_EQ(code("int i;", "i +\n#if 1\n2\n#endif\n"), "error 3");
    EXPECT_NE(trace().find("error[91]"), std::string::npos) << trace();
    // Deep nesting ends in a message, never at the end of the stack.
    std::string deep(1400, '(');
    deep += "i" + std::string(1400, ')');
    EXPECT_EQ(code("int i;", deep), "154:0 69 142");
    std::string neg, negs;
    for (int k = 0; k < 2000; k++) {
        neg += "- ";
        negs += " 9";
    }
    EXPECT_EQ(code("int i;", neg + "i"), "154:0 69 142" + negs);
    // Adjacent strings are one literal inside an expression.
    code("char *str;", "str = \"ab\" \"cd\"");
    EXPECT_EQ(std::string(cc_state.data.c_str()), "abcd");
}

// Token soup: whatever the tokens, a message or code, never a fault of memory or stack.
TEST_F(ExprCode, RandomTokensEndInACodeOrAMessage) {
    static const char* const WORDS[] = {
        "i", "p", "h", "v", "w", "s", "d", "st", "bf", "T", "two", "ID_A", "NULL", "sizeof", "1", "0", "7u",
        "2.5", "\"ab\"", "(", ")", "[", "]", ".", "->", "!", "~", "++", "--", "*", "/", "%", "+", "-", ">>",
        "<<", "<", ">", "<=", ">=", "==", "!=", "&", "^", "|", "&&", "||", "?", ":", "=", "+=", "-=", "*=",
        "%=", "<<=", "&=", ",", "int", "char", "x", "text", "fOverWrite", "new", "(int)", "(char *)"};
    const int n = int(sizeof WORDS / sizeof *WORDS);
    const char* const G =
        "typedef int T; int i; int *p; HTEXT h; HVIEW v; HWND w; yxstr s; double d; struct S { int x; } st;"
        " struct B { int f : 3; } bf; int two(int a, int b);";
    std::mt19937 rng(83);
    for (int k = 0; k < 3000; k++) {
        std::string e;
        int len = 1 + int(rng() % 24);
        for (int t = 0; t < len; t++) {
            e += WORDS[rng() % unsigned(n)];
            e += ' ';
        }
        std::string got = code(G, e);
        EXPECT_FALSE(got.empty() && !cc_state.code.empty()) << e;
        EXPECT_EQ(cc_state.exprdepth, 0) << e;
        EXPECT_EQ(cc_state.tokused, 0) << e;
    }
}

}  // namespace
