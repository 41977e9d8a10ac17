// Structure layouts against gcc and against a model of the layout rules, and the
// structure, union and enumeration edge cases.
#include "tests/macro/ccdeclfixture.h"

#include <fstream>

#include "tests/shell.h"

namespace {

struct Layout {
    const char* src;
    const char* tag;
    const char* expect;
};

const Layout LAYOUTS[] = {
    {"struct S { char c; int i; };", "S", "size 8 nat 4 align 4: c@0 i@4"},
    {"#pragma pack(1)\nstruct S { char c; int i; };", "S", "size 8 nat 4 align 1: c@0 i@1"},
    {"#pragma pack(2)\nstruct S { char c; int i; char d; };", "S", "size 8 nat 4 align 2: c@0 i@2 d@6"},
    {"struct I { int a, b, c; }; struct O { char x; struct I i; };", "O", "size 16 nat 8 align 4: x@0 i@4"},
    {"struct S { int a : 3; int b : 6; char c; };", "S", "size 8 nat 4 align 4: a@0:3.0 b@0:6.3 c@4"},
    {"struct S { int a : 32; _int64 b : 64; };", "S", "size 16 nat 8 align 8: a@0:32.0 b@8:64.0"},
    {"struct S { int a : 30; int b : 3; };", "S", "size 8 nat 4 align 4: a@0:30.0 b@4:3.0"},
    {"struct S { char a : 3; int b : 3; };", "S", "size 8 nat 4 align 4: a@0:3.0 b@4:3.0"},
    {"union U { char c; double d; };", "U", "size 8 nat 1 align 0: c@0 d@0"},
    {"union U { char c[3]; short s; };", "U", "size 3 nat 1 align 0: c@0 s@0"},
    {"struct S { char c; union { int a; double d; }; };", "S", "size 16 nat 8 align 8: c@0 { a@8 d@8 }@8"},
    {"struct S { char c; struct { char x; struct { int y; }; }; };", "S",
     "size 16 nat 8 align 4: c@0 { x@4 { y@8 }@8 }@4"},
    {"struct S { int *p; char c; };", "S", "size 16 nat 8 align 8: p@0 c@8"},
    {"#pragma pack(3)\nstruct S { char c; double d; };", "S", "size 16 nat 8 align 1: c@0 d@1"},
    {"struct S { char c; struct S *next; };", "S", "size 16 nat 8 align 8: c@0 next@8"},
    {"struct T { int x; }; struct S { char c; struct T; int; char d; };", "S", "size 12 nat 4 align 4: c@0 @4 d@8"},
    // A typedef of an untagged structure shares its record as a tag does.
    {"typedef struct { int x; } T; struct S { char c; T; T t; };", "S", "size 8 nat 4 align 4: c@0 t@4"},
    {"typedef struct { int x; } T; struct S { char c; T; }; struct U { T t; };", "U", "size 4 nat 4 align 4: t@0"},
    {"struct S; struct S { int a; };", "S", "size 4 nat 4 align 4: a@0"},
};

// The lines of cclayout.py for the tags T0 to Tn-1.
void dump(CCSTRUCT* s, const std::string& tag, std::string& out) {
    for (CCMEMBER* m = s->first; m; m = m->next) {
        if (!m->namelen) {
            dump(static_cast<CCSTRUCT*>(m->type.link), tag, out);
            continue;
        }
        out += tag + " " + std::string(m->name, size_t(m->namelen)) + " " + std::to_string(m->offset) + " " +
               std::to_string(cc_type_size(&m->type));
        if (m->type.flags & CCT_BITFIELD)
            out += " " + std::to_string(m->type.extra >> 8) + "." + std::to_string(m->type.extra & 0xFF);
        out += "\n";
    }
}

}  // namespace

class StructTest : public DeclTest {
protected:
    // The generated source and what follows its "----" line.
    void generate(const char* mode, int seed, int count, std::string* src, std::string* rest) {
        std::string out = testshell::output(std::string("python3 ") + VV_SOURCE_DIR "/tests/macro/cclayout.py " + mode + " " +
                              std::to_string(seed) + " " + std::to_string(count));
        size_t sep = out.find("\n----\n");
        ASSERT_NE(sep, std::string::npos) << out;
        *src = out.substr(0, sep + 1);
        *rest = out.substr(sep + 6);
    }

    std::string tables(int count) {
        std::string out;
        for (int i = 0; i < count; i++) {
            std::string tag = "T" + std::to_string(i);
            CCSTRUCT* s = DeclTest::tag(tag.c_str());
            if (!s) return out + tag + " missing\n";
            out += tag + " - " + std::to_string(s->size) + "\n";
            dump(s, tag, out);
        }
        return out;
    }
};

TEST_F(StructTest, Layouts) {
    for (const Layout& c : LAYOUTS) {
        SCOPED_TRACE(c.src);
        cc_init();
        cc_state.options &= ~CCO_LINEREC;
        ASSERT_EQ(compile(c.src), 0) << trace();
        EXPECT_EQ(layout(tag(c.tag)), c.expect);
    }
}

TEST_F(StructTest, UnnamedMembersAreFoundThroughTheStructure) {
    ASSERT_EQ(compile("struct S { char c; union { int a; struct { short b; double d; }; }; } s;"), 0);
    CCSTRUCT* s = tag("S");
    CCMEMBER* d = cc_struct_find_member(s, "d", 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->offset, 16u);
    EXPECT_EQ(cc_struct_find_member(s, "b", 1)->offset, 8u);
    EXPECT_EQ(cc_struct_find_member(s, "z", 1), nullptr);
    EXPECT_EQ(symdesc("s"), "c3 @0/154 n0 F0 i0 k4 p0 w24 s24");
}

TEST_F(StructTest, DefinitionErrors) {
    struct {
        const char* src;
        int code;
    } cases[] = {
        {"struct S { int a; }; struct S { int a; };", 16},
        {"#pragma multidef+\nstruct S { int a; }; struct S { char b; };", 0},
        {"struct S { int a; char a; };", 16},
        {"struct S { union { char a; }; int a; };", 16},
        {"struct S { int a : b; };", 3},
        {"struct S { int a int b; };", 31},
        {"struct S { int a;", 3},
        {"struct S { foo a; };", 3},
        {"struct S { int pascal a; };", 3},
        {"struct S { int a; }; union S u;", 24},
        {"union U; struct U { int a; };", 24},
        {"struct S { int a : 40; };", 0},  // cut to the unit's bits
        {"struct S { char a : 9; };", 0},
        {"struct S { int a : -1; };", 3},
        {"struct S { int *p : 3; };", 3},
        {"struct S { double d : 3; };", 3},
        {"struct T { int x; }; struct S { struct T t : 3; };", 3},
        {"struct S { int a[2] : 3; };", 3},
        {"struct S { struct T t; };", 58},
        {"struct S { struct S s; };", 58},
        {"struct S { struct T *p; struct T a[2]; };", 58},
        {"struct S { char a[2147483647][2147483647]; };", 12},
        {"struct S { char a[2147483647]; char b[2147483647]; char c[2147483647]; };", 12},
        {"union U { char a[2147483647][3]; };", 12},
        {"struct S { struct T; int a; }; struct T { int x; } t;", 0},
    };
    for (auto& c : cases) {
        cc_init();
        cc_state.options &= ~CCO_LINEREC;
        EXPECT_EQ(compile(c.src), c.code) << c.src << "\n" << trace();
    }
    // Under multidef the second body is read and left out.
    EXPECT_EQ(layout(tag("T")), "size 4 nat 4 align 4: x@0");
    cc_init();
    ASSERT_EQ(compile("#pragma multidef+\nstruct S { int a; }; struct S { char b; double c; };"), 0);
    EXPECT_EQ(layout(tag("S")), "size 4 nat 4 align 4: a@0");
}

TEST_F(StructTest, ClassesOnlyInSymbolListings) {
    EXPECT_EQ(compile("class C { int a; };"), 1) << "no declaration starts here";
    struct {
        const char* src;
        int code;
        const char* layout;
    } cases[] = {
        {"class C { public: int a; private: char b; };", 0, "size 0 nat 4 align 4: public:@0 a@0 private:@0 b@0"},
        {"class C : public B, D { protected: int a; };", 0, "size 0 nat 4 align 4: B@0 D@0 protected:@0 a@0"},
        {"class C { public int a; };", 3, "size 0 nat 0 align 0:"},
        {"class C : B", 3, "size 0 nat 0 align 0: B@0"},
    };
    for (auto& c : cases) {
        cc_init();
        cc_state.options &= ~CCO_LINEREC;
        cc_state.flags |= CCF_SYMLIST;
        EXPECT_EQ(compile(c.src), c.code) << c.src;
        EXPECT_EQ(layout(tag("C")), c.layout) << c.src;
    }
}

TEST_F(StructTest, AgainstTheModel) {
    for (int seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(seed);
        std::string src, expect;
        generate("model", seed, 60, &src, &expect);
        cc_init();
        cc_state.options &= ~CCO_LINEREC;
        ASSERT_EQ(compile(src), 0) << trace();
        EXPECT_EQ(tables(60), expect);
    }
}

TEST_F(StructTest, AgainstGcc) {
    if (system("cc --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no C compiler";
    const int count = 1000;
    std::string src, program;
    generate("gcc", 20261230, count, &src, &program);
    std::string c = file("layout.c"), exe = file("layout");
    std::ofstream(c) << program;
    std::string out = testshell::output("cc -std=c11 -o " + exe + " " + c + " && " + exe + " && echo @end");
    ASSERT_TRUE(out.size() > 5 && out.compare(out.size() - 5, 5, "@end\n") == 0) << out;
    out.resize(out.size() - 5);
    ASSERT_EQ(compile(src), 0) << trace();
    EXPECT_EQ(tables(count), out);
}
