// Expressions, operands and calls compiled from sources and run.
#include <cstring>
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
        src += "_int64 f" + std::to_string(n) + "() { set(); " + (strstr(cases[n].expr, "return") ? "" : "return ") +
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
        {"*str + 1", 'h' + 1}, {"st2 = st; return st2.x", 11}, {"&st.z[2] - &st.z[0]", 2},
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

}  // namespace

