// Declarations read over small sources: specifiers, declarators, functions with their
// parameters, variables with their storage, and the import records of extern blocks.
#include "tests/macro/ccdeclfixture.h"

#include "macro/pcmod.h"

namespace {

struct Case {
    const char* src;
    int code;            // what the source's items return first
    const char* name;    // a global ("g:x"), a local ("l:x") or a tag; null: nothing to read
    const char* expect;
};

const Case CASES[] = {
    // base words and their descriptors
    {"unsigned u;", 0, "g:u", "c3 @0/154 n0 F0 i0 k0 p0 w4 s4"},
    {"unsigned char c;", 0, "g:c", "c3 @0/154 n0 F0 i0 k0 p0 w1 s1"},
    {"long l; long int m; short int s;", 0, "g:s", "c3 @8/154 n0 F0 i0 k1 p0 w2 s2"},
    {"float f;", 0, "g:f", "c3 @0/154 n0 F0 i0 k4 p0 w8 s8 f100"},
    {"_int64 q; LPARAM lp;", 0, "g:lp", "c3 @8/154 n0 F0 i0 k1 p0 w8 s8 f80"},
    {"HTEXT h;", 0, "g:h", "c3 @0/154 n0 F0 i0 k5 p1 w8 s8"},
    {"yxstr y;", 0, "g:y", "c3 @0/154 n0 F0 i0 k5 p1 w8 s8 f800"},
    {"YX x;", 0, "g:x", "c3 @0/154 n0 F0 i0 k5 p0 w8 s8"},
    {"YX *px;", 0, "g:px", "c3 @0/154 n0 F0 i0 k5 p1 w8 s8"},
    {"HVIEW v; HWND w; STR s; CLM c;", 0, "g:c", "c3 @24/154 n0 F0 i0 k9 p1 w8 s8"},
    {"char c;", 0, "g:c", "c3 @0/154 n0 F0 i0 k1 p0 w1 s1"},
    {"#pragma char=unsigned\nchar c;", 0, "g:c", "c3 @0/154 n0 F0 i0 k0 p0 w1 s1"},
    {"#pragma char=unsigned\nsigned char c;", 0, "g:c", "c3 @0/154 n0 F0 i0 k1 p0 w1 s1"},
    {"static x;", 0, "g:x", "c1 @0/154 n0 F0 i0 k1 p0 w4 s4"},
    {"register int r;", 0, "g:r", "c3 @0/154 n0 F0 i0 k1 p0 w4 s4"},
    {"const int a;", 0, "g:a", "c3 @0/154 n0 F0 i0 k1 p0 w4 s4 f1"},
    {"int const a;", 0, "g:a", "c3 @0/154 n0 F0 i0 k1 p0 w4 s4 f1"},
    {"typedef char T; T t;", 0, "g:t", "c3 @0/154 n0 F0 i0 k1 p0 w1 s1"},
    // arrays and bss placement
    {"char c; int i;", 0, "g:i", "c3 @1/154 n0 F0 i0 k1 p0 w4 s4"},
    {"int a[2][3]; int *b[4]; char z;", 0, "g:z", "c3 @56/154 n0 F0 i0 k1 p0 w1 s1"},
    {"int a[2][3][4];", 0, "g:a", "c3 @0/154 n0 F0 i0 k1 p0 w4 s4 [2,3,4]"},
    {"int a[];", 29, nullptr, nullptr},
    {"int a[3][];", 29, nullptr, nullptr},
    {"extern int a[];", 0, "g:a", "c5 @0/0 n0 F1 i0 k1 p0 w4 s4 [0]"},
    {"void f() { int a[]; }", 29, nullptr, nullptr},
    {"void f() { int a[2][]; }", 29, nullptr, nullptr},
    {"int a[65536][65536][2];", 41, nullptr, nullptr},
    {"char a[2147483647][2147483647][2147483647];", 41, nullptr, nullptr},
    {"int a[-1 ];", 29, nullptr, nullptr},
    {"int a[1][2][3][4];", 13, nullptr, nullptr},
    {"int a[0];", 29, nullptr, nullptr},
    {"int n; int a[n];", 28, nullptr, nullptr},
    {"int a[2 * 5];", 0, "g:a", "c3 @0/154 n0 F0 i0 k1 p0 w4 s4 [10]"},
    {"enum { K = 3 }; int a[K << 1][sizeof(int[2])];", 0, "g:a", "c3 @0/154 n0 F0 i0 k1 p0 w4 s4 [6,8]"},
    {"int a[3;", 37, nullptr, nullptr},
    // typedef names
    {"typedef int T; typedef int T;", 0, "g:T", "c0 @0/0 n0 F2 i0 k1 p0 w4 s4"},
    {"typedef int T; typedef char T;", 16, nullptr, nullptr},
    {"int T; typedef int T;", 16, nullptr, nullptr},
    {"#pragma multidef+\nint T; typedef int T;", 16, nullptr, nullptr},
    {"typedef int F(int, char *); typedef int F(int, char *);", 0, "g:F", "c0 @0/0 n0 F2 i0 k3 p0 w8 s8"},
    {"typedef int F(int); typedef int F(char *);", 16, nullptr, nullptr},
    {"typedef int F(int); typedef char F(int);", 16, nullptr, nullptr},
    {"#pragma multidef+\ntypedef int T; typedef char T;", 0, "g:T", "c0 @0/0 n0 F2 i0 k1 p0 w4 s4"},
    {"#pragma windowsh+\ntypedef void *HWND; HWND w;", 0, "g:HWND", "none"},
    {"#pragma windowsh+\ntypedef void *HWND; HWND w;", 0, "g:w", "c3 @0/154 n0 F0 i0 k7 p1 w8 s8"},
    {"typedef void *HWND;", 0, "g:HWND", "c0 @0/0 n0 F2 i0 k2 p1 w0 s0"},
    {"typedef int F(int); F *fp;", 0, "g:F", "c0 @0/0 n0 F2 i0 k3 p0 w8 s8"},
    // function pointers
    {"int (*f)(int);", 0, "g:f", "c3 @0/154 n0 F0 i0 k3 p0 w8 s8"},
    {"int (**g)(void);", 0, "g:g", "c3 @0/154 n0 F0 i0 k3 p1 w8 s8"},
    {"int (*a[3])(int);", 0, "g:a", "c3 @0/154 n0 F0 i0 k3 p0 w8 s8 [3]"},
    {"int *p;", 0, "g:p", "c3 @0/154 n0 F0 i0 k1 p1 w4 s4"},
    {"int (*f)(int x, int pascal y);", 3, nullptr, nullptr},
    {"int (int) = 5;", 3, nullptr, nullptr},  // a type word names nothing
    {"int (*int)(void);", 3, nullptr, nullptr},
    // functions and their parameter lists
    {"int f(void);", 0, "g:f", "c2 @0/0 n0 F45 i0 k1 p0 w4 s4"},
    {"int f();", 0, "g:f", "c2 @0/0 n0 F45 i0 k1 p0 w4 s4"},
    {"int f(int, void);", 3, nullptr, nullptr},
    {"int f(int) {}", 3, nullptr, nullptr},
    {"int f(int a b);", 34, nullptr, nullptr},
    {"int f int;", 31, nullptr, nullptr},
    {"int f(int a, ..);", 3, nullptr, nullptr},
    {"static int f(int a);", 0, "g:f", "c0 @0/0 n1 F45 i0 k1 p0 w4 s4"},
    {"int pascal f(int a, ...);", 0, "g:f", "c2 @0/0 n1 F4d i0 k1 p0 w4 s4"},
    {"int pascal f(int a);", 0, "g:f", "c2 @0/0 n1 F41 i0 k1 p0 w4 s4"},
    {"int _varyarg f(int a);", 0, "g:f", "c2 @0/0 n1 F55 i0 k1 p0 w4 s4"},
    {"#pragma yxc-\nint _varyarg f(int a);", 75, nullptr, nullptr},
    {"int textapi(12) f(int a);", 0, "g:f", "c8 @0/0 n1 F45 i12 k1 p0 w4 s4"},
    {"int textapi 12 f(int a);", 3, nullptr, nullptr},
    {"int newobj _thread f(int a);", 0, "g:f", "c2 @0/0 n1 F3045 i0 k1 p0 w4 s4"},
    {"void f(int a, int b) {}", 0, "l:a", "@16/146 k1 p0 w4 s4"},
    {"void f(int a, int b) {}", 0, "l:b", "@24/146 k1 p0 w4 s4"},
    {"void pascal f(int a, int b) {}", 0, "l:a", "@24/146 k1 p0 w4 s4"},
    {"void pascal f(int a, int b) {}", 0, "l:b", "@16/146 k1 p0 w4 s4"},
    {"void pascal f(int a, ...) {}", 0, "l:a", "@16/146 k1 p0 w4 s4"},
    {"void f(int m[2][3]) {}", 0, "l:m", "@16/146 k1 p1 w4 s4"},
    {"void f(a, b) int b; char *a; {}", 0, "l:b", "@24/146 k1 p0 w4 s4"},
    {"void f(a, b) int b; char *a; {}", 0, "l:a", "@16/146 k1 p1 w1 s1"},
    {"void f(a) int z; {}", 3, nullptr, nullptr},
    {"void f(a, b) int a; int a; {}", 16, nullptr, nullptr},
    {"void f(a, b) int b; {}", 51, nullptr, nullptr},
    {"void f(a, int b) {}", 3, nullptr, nullptr},
    {"void f(int b, a) {}", 3, nullptr, nullptr},
    {"void f(a) int a = 1; {}", 3, nullptr, nullptr},
    {"void f(a) typedef int a; {}", 3, nullptr, nullptr},
    // re-declarations
    {"int f(int); static int f(int x) {}", 24, nullptr, nullptr},
    {"int f(int); int pascal f(int x) {}", 24, nullptr, nullptr},
    {"int f(int); int f(int a, int b) {}", 24, nullptr, nullptr},
    {"int f(int, ...); int f(int a) {}", 24, nullptr, nullptr},
    {"int newobj f(int); int f(int a) {}", 24, nullptr, nullptr},
    {"int f(int); int f(int a) {}", 0, "g:f", "c2 @0/0 n1 F44 i0 k1 p0 w4 s4"},
    {"int f(a) int a; {} int f(a, b) int a; int b; {}", 51, nullptr, nullptr},
    {"int g; int g;", 0, "g:g", "c3 @0/154 n0 F0 i0 k1 p0 w4 s4"},
    {"int g; int g = 1;", 31, nullptr, nullptr},
    {"int g; static int g;", 16, nullptr, nullptr},
    {"struct A { int x; } g; int *g;", 24, nullptr, nullptr},
    {"extern int v; int v;", 0, "g:v", "c3 @0/154 n0 F0 i0 k1 p0 w4 s4"},
    {"extern int v;", 0, "g:v", "c5 @0/0 n0 F1 i0 k1 p0 w4 s4"},
    {"extern int v; static int v;", 24, nullptr, nullptr},
    {"int x = 1;", 0, "g:x", "c3 @0/152 n0 F0 i0 k1 p0 w4 s4"},
    // block declarations
    {"void f() { char c; double d; }", 0, "l:c", "@-16/146 k1 p0 w1 s1"},
    {"void f() { char c; double d; }", 0, "l:d", "@-24/146 k4 p0 w8 s8 f100"},
    {"void f() { int a[3]; char c; }", 0, "l:c", "@-32/146 k1 p0 w1 s1"},
    {"void f() { int a; int a; }", 16, nullptr, nullptr},
    {"void f(int a) { int a; }", 0, "l:a", "@-16/146 k1 p0 w4 s4"},
    {"void f() { int a, b; }", 0, "l:b", "@-24/146 k1 p0 w4 s4"},
    {"void f() { int a b; }", 31, nullptr, nullptr},
    {"void f() { static int s; }", 0, "l:s", "@0/154 k1 p0 w4 s4"},
    {"char pad; void f() { static int s; }", 0, "g:s", "c1 @1/154 n0 F0 i0 k1 p0 w4 s4"},
    {"void f() { extern int e; }", 0, "g:e", "c5 @0/0 n0 F1 i0 k1 p0 w4 s4"},
    {"void f() { int g(int); }", 0, "g:g", "c2 @0/0 n1 F45 i0 k1 p0 w4 s4"},
    {"void f() { int g(int x) {} }", 3, nullptr, nullptr},
    {"void f() { extern \"m.yxc\" int v; }", 3, nullptr, nullptr},
    {"extern \"a.yxc\" extern \"b.yxc\" int f(int);", 3, nullptr, nullptr},
    {"void f() { int x = 1; }", 0, "l:x", "@-16/146 k1 p0 w4 s4"},
    {"void f() { int *pascal x; }", 3, nullptr, nullptr},
    {"void f() { typedef int T; T t; }", 0, "l:t", "@-16/146 k1 p0 w4 s4"},
};

}  // namespace

class DeclCases : public DeclTest {};

TEST_F(DeclCases, TablesAfterEachSource) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.src);
        cc_init();
        cc_state.options &= ~CCO_LINEREC;
        EXPECT_EQ(compile(c.src), c.code) << trace();
        if (!c.name) continue;
        std::string got = c.name[0] == 'l' ? locdesc(c.name + 2) : symdesc(c.name + 2);
        EXPECT_EQ(got, c.expect);
        cc_free_state();
    }
}

TEST_F(DeclTest, FunctionPointerHoldsItsListAsAnAnonymousSymbol) {
    ASSERT_EQ(compile("int (*f)(int, char *);\nint (pascal *g)(int);\n"), 0);
    CCSYM* f = reinterpret_cast<CCSYM*>(uintptr_t(sym("f")->type.extra));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->namelen, 0u);
    EXPECT_EQ(f->nparams, 2);
    EXPECT_EQ(f->flags & CCS_CALLERCLEAN, CCS_CALLERCLEAN);
    EXPECT_EQ(desc(f->type), "k1 p0 w4 s4");
    EXPECT_EQ(desc(cc_state.ptypes[f->value + 1]), "k1 p1 w1 s1");
    CCSYM* g = reinterpret_cast<CCSYM*>(uintptr_t(sym("g")->type.extra));
    EXPECT_EQ(g->flags & CCS_CALLERCLEAN, 0);
    EXPECT_EQ(cc_state.locals, nullptr);  // a list of a pointer makes no parameters
}

TEST_F(DeclTest, KnrParametersTakeTheirListOrder) {
    ASSERT_EQ(compile("int f(a, b, c) char *c; int a; HTEXT b; {}"), 0);
    CCSYM* f = sym("f");
    ASSERT_EQ(f->nparams, 3);
    EXPECT_EQ(desc(cc_state.ptypes[f->value]), "k1 p0 w4 s4");
    EXPECT_EQ(desc(cc_state.ptypes[f->value + 1]), "k5 p1 w8 s8");
    EXPECT_EQ(desc(cc_state.ptypes[f->value + 2]), "k1 p1 w1 s1");
    EXPECT_EQ(local("a")->offset, 16);
    EXPECT_EQ(local("c")->offset, 32);
    // A re-declaration is checked position by position.
    cc_init();
    EXPECT_EQ(compile("struct A { int x; }; struct B { int y; };\n"
                      "int g(struct A *, struct B *); int g(a, b) struct B *b; struct A *a; {}"),
              0)
        << trace();
}

TEST_F(DeclTest, FailedParameterListsLeaveNoLocals) {
    for (const char* src : {"void f(int a, int b c) {}", "void f(int a, int b);x", "void f(a, b) int a; {}"}) {
        cc_init();
        EXPECT_NE(compile(src), 0) << src;
        EXPECT_EQ(cc_state.locals, nullptr) << src;
    }
}

TEST_F(DeclTest, ArrayOfFunctionPointersKeepsTheReturnType) {
    ASSERT_EQ(compile("int (*a[3])(int);"), 0);
    CCSYM* fs = reinterpret_cast<CCSYM*>(uintptr_t(sym("a")->type.extra));
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(desc(fs->type), "k1 p0 w4 s4");
    cc_init();
    EXPECT_EQ(compile("int " + std::string(200, '*') + "(" + std::string(100, '*') + "p);"), 3);
}

TEST_F(DeclTest, ParameterCountLimit) {
    auto list = [](int n) {
        std::string s = "void f(";
        for (int i = 0; i < n; i++) s += (i ? ", int p" : "int p") + std::to_string(i);
        return s + ") {}";
    };
    EXPECT_EQ(compile(list(31)), 0);
    EXPECT_EQ(local("p30")->offset, 16 + 30 * 8);
    cc_init();
    EXPECT_EQ(compile(list(32)), 53);
}

TEST_F(DeclTest, MismatchedRedefinitionWarnsAndGoesOn) {
    win_trace_clear();
    EXPECT_EQ(compile("int f(int); int f(char *p) {}"), 0);
    EXPECT_NE(trace().find("warning[50]"), std::string::npos) << trace();
    EXPECT_NE(trace().find("warning[24]"), std::string::npos) << trace();
    win_trace_clear();
    cc_init();
    EXPECT_EQ(compile("int f(int); char *f(int a) {}"), 0);
    EXPECT_NE(trace().find("warning[24]"), std::string::npos) << trace();
}

TEST_F(DeclTest, YxstrLocalGetsItsTextWhenDeclared) {
    ASSERT_EQ(compile("void f() { int a; yxstr s; yxstr *p; }"), 0);
    const std::string want = {char(146), char(-24 & 0xFF), char(0xFF), char(201), char(177), char(74), char(131)};
    EXPECT_EQ(cc_state.code, want);
}

TEST_F(DeclTest, BlockStaticIsAGlobalOnTheBlockList) {
    ASSERT_EQ(compile("int s; void f() { static char s; }"), 0);
    ASSERT_EQ(cc_state.blockstatics.size(), 1u);
    CCSYM* st = cc_state.blockstatics[0];
    EXPECT_EQ(sym("s"), st) << "the static hides the global";
    EXPECT_EQ(st->level, 1);
    EXPECT_EQ(st->address, 4u);
    EXPECT_EQ(locdesc("s"), "@4/154 k1 p0 w1 s1");
}

TEST_F(DeclTest, EnumeratorsAndTheirValues) {
    ASSERT_EQ(compile("enum E { A, B = 5, C, D = -1, }; E e; enum { Z };"), 0);
    EXPECT_EQ(sym("A")->value, 0);
    EXPECT_EQ(sym("B")->value, 5);
    EXPECT_EQ(sym("C")->value, 6);
    EXPECT_EQ(sym("D")->value, -1);
    EXPECT_EQ(sym("Z")->value, 0);
    EXPECT_EQ(symdesc("E"), "c0 @0/0 n0 F2 i0 k1 p0 w4 s4");
    EXPECT_EQ(symdesc("e"), "c3 @0/154 n0 F0 i0 k1 p0 w4 s4");
    for (const char* bad : {"enum E { A = B };", "enum { A B };", "enum E;", "enum 3"}) {
        cc_init();
        EXPECT_NE(compile(bad), 0) << bad;
    }
    struct {
        const char* src;
        int code;
    } errors[] = {
        {"enum { A = 2 * 3 };", 0},
        {"int n; enum { A = n };", 28},  // a load is no constant
        {"int B; enum { A, B };", 0},  // a new constant hides the older symbol
        {"enum { A, A };", 0},
        {"int E; enum E { A };", 16},
    };
    for (auto& e : errors) {
        cc_init();
        EXPECT_EQ(compile(e.src), e.code) << e.src;
    }
    cc_init();
    EXPECT_EQ(compile("enum E {};"), 0);
}

// Import segment: four zero bytes, then per module u16 length, source flag, loaded flag,
// zeros, the module pointer, the name length and the name.
static std::string import_record(const std::string& name, bool source, bool ce) {
    size_t len = name.size() + 32;
    if (ce) len = (len + 3) & ~size_t(3);
    std::string r(len, '\0');
    r[0] = char(len & 0xFF);
    r[1] = char(len >> 8);
    r[2] = source ? 1 : 0;
    r[24] = char(name.size());
    memcpy(&r[25], name.data(), name.size());
    return r;
}

TEST_F(DeclTest, ExternBlocksWriteImportRecords) {
    for (bool ce : {false, true}) {
        SCOPED_TRACE(ce);
        cc_init();
        cc_state.options &= ~CCO_LINEREC;
        std::string src = std::string(ce ? "#pragma windowsce\n" : "") +
                          "extern \"B.YXC\" int f(int);\nextern \"tools\" int g(int);\n"
                          "extern \"b.yxc\" int v;\nextern \"x\\y.c\" int h();\n";
        ASSERT_EQ(compile(src), 0) << trace();
        std::string want = std::string(4, '\0') + import_record("B.YXC", true, ce) + import_record("tools", false, ce) +
                           import_record("x\\y.c", true, ce);
        EXPECT_EQ(cc_state.imports, want);
        uint32_t second = uint32_t(4 + import_record("B.YXC", true, ce).size());
        uint32_t third = second + uint32_t(import_record("tools", false, ce).size());
        EXPECT_EQ(symdesc("f"), "c7 @0/0 n1 F45 i4 k1 p0 w4 s4");
        EXPECT_EQ(symdesc("g"), "c9 @0/0 n1 F45 i" + std::to_string(second) + " k1 p0 w4 s4");
        EXPECT_EQ(symdesc("v"), "c6 @0/0 n0 F1 i4 k1 p0 w4 s4") << "names are compared without case";
        EXPECT_EQ(sym("h")->import, third) << "the string after extern is raw";
        EXPECT_EQ(cc_state.nextern, 0);
        EXPECT_EQ(cc_state.data, "") << "module names are no data";
    }
}

TEST_F(DeclTest, ExternBlocksNestFiveDeep) {
    open("\"a\" \"b\" \"c.c\" \"d\" \"e\" \"f\"", "src.yxc", false);
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(cc_next_token(), 58);
        ASSERT_EQ(cc_extern_module(), 0);
    }
    EXPECT_EQ(cc_state.extkind, 2);
    ASSERT_EQ(cc_next_token(), 58);
    EXPECT_EQ(cc_extern_module(), 61);
    cc_extern_pop();
    cc_extern_pop();
    EXPECT_EQ(cc_state.extkind, 1);
    EXPECT_EQ(cc_state.extpos, cc_import_find("C.C"));
    for (int i = 0; i < 4; i++) cc_extern_pop();  // one more than open
    EXPECT_EQ(cc_state.extkind, 0);
    EXPECT_EQ(cc_state.extpos, 0u);
    cc_state.options &= ~CCO_EXT;
    EXPECT_EQ(compile("extern \"m\" int f();"), 75);
}

TEST_F(DeclTest, NestingDepthIsBounded) {
    std::string deep;
    for (int i = 0; i < 300; i++) deep += "struct { ";
    deep += "int x;";
    for (int i = 0; i < 300; i++) deep += " } m;";
    EXPECT_EQ(compile(deep), 26);
    cc_init();
    std::string fp = "int ";
    for (int i = 0; i < 300; i++) fp += "(*f)(int ";
    for (int i = 0; i < 300; i++) fp += ")";
    EXPECT_EQ(compile(fp + ";"), 55);
}

TEST_F(DeclTest, AbstractDeclarators) {
    struct {
        const char* src;
        int code;
        int noname;
        const char* type;
    } cases[] = {
        {"*)", 0, 1, "k1 p1 w4 s4"},
        {"(*)(int))", 0, 1, "k3 p0 w8 s8"},
        {"[4])", 0, 1, "k1 p0 w4 s4 [4]"},
        {"x)", 3, 0, nullptr},
    };
    for (auto& c : cases) {
        cc_init();
        open(c.src, "src.yxc", false);
        CCTYPE t = cc_type_fresh();
        int noname = -1;
        EXPECT_EQ(cc_declarator_read(&t, nullptr, &noname, nullptr), c.code) << c.src;
        EXPECT_EQ(noname, c.noname) << c.src;
        if (!c.type) continue;
        EXPECT_EQ(desc(t), c.type) << c.src;
        EXPECT_EQ(cc_next_token(), 2) << c.src << ": the token after it is pushed back";
    }
}
