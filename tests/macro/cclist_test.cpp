#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "base/id.h"
#include "macro/cclist.h"
#include "text/text.h"
#include "text/textadd.h"
#include "tests/macro/ccstmtfixture.h"

class CcListTest : public MacroTest {
protected:
    // The listing of the source, read as a file of the name.
    std::string listing(const std::string& src, const std::string& name = "a.c") {
        HTEXT t = text_new();
        text_addbytes(t, src.data(), int64_t(src.size()));
        t->filename = strdup(file(name).c_str());
        text_setcur(t, 3);
        HTEXT l = cc_list_symbols(t);
        EXPECT_EQ(text_getcur(t), 3);
        text_free(t);
        if (!l) return "(null)";
        std::string s(text_cstr(l), size_t(text_len(l)));
        text_free(l);
        return s;
    }
    // The lines of the section, without positions.
    std::string section(const std::string& all, uint32_t id) {
        const std::string head = "." + lower_id(id) + "\n";
        size_t at = all.find(head);
        if (at == std::string::npos) return "";
        std::string out;
        for (at += head.size(); at < all.size();) {
            size_t e = all.find('\n', at);
            std::string line = all.substr(at, e - at);
            if (line[0] == '.' && line[1] != '.') break;
            if (size_t p = line.find("\t//adr:"); p != std::string::npos) line.resize(p);
            while (!line.empty() && line.back() == '\t') line.pop_back();
            out += line + "\n";
            at = e == std::string::npos ? all.size() : e + 1;
        }
        return out;
    }
};

TEST_F(CcListTest, SectionsByKind) {
    const std::string src =
        "#include \"b.h\"\n#include <stdio.h>\n"
        "#define  MAX   ( 10 +\t2 )\n"
        "typedef struct { int a; char *b; } point;\n"
        "typedef struct { int z; } *pp;\n"
        "struct node { struct node *next; long v; };\n"
        "typedef unsigned short word;\n"
        "enum color { RED, GREEN = 4 };\n"
        "int count;\nstatic int hidden;\nextern char *names[];\n"
        "int add(int x, int y) { return x + y; }\n"
        "static void helper(void) {}\n"
        "int printf(const char *fmt, ...);\n"
        "static int never(int);\n"
        "FILE *open_it(const char *path);\n";
    const std::string l = listing(src);
    // Quoted includes apart from angle-bracketed ones, each list in its order.
    EXPECT_EQ(l.substr(0, 26 + lower_id(250554893).size()), ".inc\nb.h\n.incgl\nstdio.h\n." + lower_id(250554893) + "\n") << l;
    EXPECT_NE(section(l, 250554893).find("MAX\t( 10 + 2 )\n"), std::string::npos) << l;
    EXPECT_EQ(section(l, 1183316816), "..node\nnext\tnode\nv\tint\n") << l;
    EXPECT_NE(section(l, 32851194).find("..point\na\tint\nb\tchar\n"), std::string::npos) << l;
    EXPECT_NE(section(l, 938490).find("word\t" + lower_id(1093180) + "\n"), std::string::npos) << l;
    EXPECT_EQ(section(l, 307659), "add\tint\t(int x,int y)\n") << l;
    EXPECT_EQ(section(l, 20463051), "helper\tvoid\t()\n") << l;
    const std::string decl = section(l, 250570443);
    EXPECT_NE(decl.find("printf\tint\t(char* fmt...)\n"), std::string::npos) << l;
    EXPECT_NE(decl.find("open_it\tFILE*\t(char* path)\n"), std::string::npos) << l;
    EXPECT_EQ(decl.find("never"), std::string::npos) << l;
    EXPECT_EQ(section(l, 588438), "hidden\tint\n") << l;
    EXPECT_NE(section(l, 28566).find("count\tint\n"), std::string::npos) << l;
    EXPECT_NE(section(l, 252193).find("RED\n"), std::string::npos) << l;
}

TEST_F(CcListTest, MacroWordsBeforeDeclarations) {
    const std::string l = listing("BEGIN_DECLS\n\nAPI_PUBLIC int\nversion (void);\nAPI_PUBLIC const char*\nname (void);\n"
                                  "API_PUBLIC unsigned char *get_data(img_t *image);\n");
    EXPECT_EQ(section(l, 250570443), "name\tchar*\t()\nversion\tint\t()\nget_data\tchar*\t(img_t* image)\n") << l;
    // Macro words between the type and the name.
    const std::string z = listing("EXTERN int EXPORT deflate(z_streamp strm, int flush);\n"
                                  "EXTERN const char * EXPORT version(void);\nunsigned long long big;\nint *p, q;\n");
    const std::string fns = section(z, 250570443);
    EXPECT_NE(fns.find("deflate\tint\t(z_streamp strm,int flush)\n"), std::string::npos) << z;
    EXPECT_NE(fns.find("version\tchar*\t()\n"), std::string::npos) << z;
    const std::string vars = section(z, 28566);
    EXPECT_NE(vars.find("big\tint\n"), std::string::npos) << z;
    EXPECT_NE(vars.find("p\tint*\n"), std::string::npos) << z;
    EXPECT_NE(vars.find("q\tint\n"), std::string::npos) << z;
}

// Source annotations, with or without an argument, are neither names nor types; "__int64" and
// "__inline" are no annotations.
TEST_F(CcListTest, AnnotationsAreStepped) {
    const std::string l = listing("int __declspec(dllimport) open_file(_In_z_ const char* name, _Out_opt_ int* err);\n"
                                  "_Check_return_ _Ret_maybenull_ void* get(_In_reads_(n) int* v, int n);\n"
                                  "__int64 total;\n");
    EXPECT_EQ(section(l, 250570443), "get\tvoid*\t(int* v,int n)\nopen_file\tint\t(char* name,int* err)\n") << l;
    EXPECT_NE(section(l, 28566).find("total\t__int64"), std::string::npos) << l;
}

// Broken and unusual sources still list, whatever they declared before the fault.
TEST_F(CcListTest, BrokenSourcesStillList) {
    const char* const cases[][2] = {
        {"int a; /* never closed", "a"},
        {"int b;\n#if", "b"},
        {"int c; struct { int", "c"},
        {"int d; template <class T", "d"},
        {"extern \"C\" {\nint e(void);\n", "e"},
        {"int f; a::b::c x;", "f"},
        {"int g; typedef", "g"},
        {"int h; \"unterminated\n", "h"},
        {"int i; #define", "i"},
        {"int j; ((((((((((((((((((((", "j"},
        {"int k; class A { int f(int x", "k"},
        {"int l; class B : public", "l"},
        {"int l; class B : public X<Y<int", "l"},
        {"int l; class B { int f() const { return 1;", "l"},
        {"int l; class B { ~", "l"},
        {"int l; int f(a) x; { }", "l"},
        {"int l; class A { class A, , , , , , , , , , , , , , , , , , , , , , , , , , , , , ,", "l"},
        {"int m; class C { C(int x) : y(", "m"},
        {"int n; class D { int g((((((((((x));", "n"},
        {"int l; int f() { return (int x", "l"},  // a cast read on past the end
        // Structures that would contain themselves, at once or through a later definition.
        {"struct A { struct A x; } v = {0}; int o;", "o"},
        {"struct B; struct A { struct B b; }; struct B { struct A a; } w = {{{{0}}}}; int o;", "o"},
    };
    for (const auto& c : cases) {
        const std::string l = listing(c[0], c[0][0] == 'e' ? "a.cpp" : "a.c");
        EXPECT_NE(l.find("\n" + std::string(c[1]) + "\t"), std::string::npos) << c[0] << "\n" << l;
    }
}

// A class lists its bases, its access lines and its member functions with their signatures;
// a constructor defined with an initialiser list does not hide what follows it.
TEST_F(CcListTest, ClassesWithBasesAccessLinesAndMethods) {
    const std::string cls = lower_id(5600719);
    const std::string l = listing("class Shape : public Base, private Other {\n"
                                  "public:\n"
                                  "    Shape(int w, int h);\n"
                                  "    virtual const char *name(void);\n"
                                  "    int area(int scale, ...);\n"
                                  "    static Shape& make(int sides[], Shape* from);\n"
                                  "protected:\n"
                                  "    int w;\n"
                                  "    int (*hook)(int);\n"
                                  "};\n"
                                  "Shape::Shape(int w, int h) : w(w), h(h) { }\n"
                                  "int Shape::area(int scale, ...) { return w; }\n"
                                  "int after;\n",
                                  "a.cpp");
    EXPECT_EQ(section(l, 5600719), "..Shape\nBase\t" + cls + "\nOther\t" + cls + "\npublic:\t" + lower_id(1046200) +
                                       "\nShape\tShape\t(int w,int h)\nname\tvirtual const char *\t()\n"
                                       "area\tint\t(int scale...)\nmake\tstatic Shape &\t(int* sides,Shape* from)\n"
                                       "protected:\t" + lower_id(1046200) + "\nw\tint\nhook\tfuncptr\n")
        << l;
    // Definitions outside the class are listed by their own names.
    EXPECT_EQ(section(l, 307659), "area\tint\t(int scale...)\nShape\tShape\t(int w,int h)\n") << l;
    EXPECT_NE(section(l, 28566).find("after\tint\n"), std::string::npos) << l;
    // A method's position is its line's.
    EXPECT_NE(l.find("area\tint\t(int scale...)\t//adr:116"), std::string::npos) << l;
}

// Sources and the section lines they list.
TEST_F(CcListTest, EdgeCases) {
    const std::string cls = lower_id(5600719), v = lower_id(1046200);
    const struct {
        const char* src;
        uint32_t section;
        std::string want;
    } cases[] = {
        // A member function's body with statements is stepped over whole: the class goes on.
        {"class A {\npublic:\n  int f(int a) { if (a) { return 1; } return 2; };\n  int x;\n};\nint after;\n", 5600719,
         "..A\npublic:\t" + v + "\nf\tint\t(int a)\nx\tint\n"},
        {"class A {\npublic:\n  int f(int a) { if (a) { return 1; } return 2; }\n  int x;\n};\nint after;\n", 28566,
         "after\tint\n"},
        // Qualifiers, pure and defaulted members, and a member that cannot be read.
        {"class A {\n  virtual int g(int) const = 0;\n  A() = default;\n  static const int k = 5;\n  operator int();\n"
         "  int y;\n};\n",
         5600719, "..A\ng\tvirtual int\t(int)\nA\tA\t()\nk\tint\ny\tint\n"},
        // A structure's member that cannot be read ends at its ';' or its body; the reading goes on.
        {"struct S { int f() { return 1; } int x; unsigned y : z; int w; };\n", 1183316816, "..S\nf\tint\nx\tint\nw\tint\n"},
        // Access and virtual words are no bases; a qualified base by its own name.
        {"class A : public virtual B, protected C, private ns::D<int, E> { int a; };\n", 5600719,
         "..A\nB\t" + cls + "\nC\t" + cls + "\nD\t" + cls + "\na\tint\n"},
        // A structure or class defined in both branches of a conditional keeps one set of members.
        {"#ifdef X\nclass A : B { public: int f(int); int g; };\n#else\nclass A : B { public: int f(int); int g; };\n#endif\n",
         5600719, "..A\nB\t" + cls + "\npublic:\t" + v + "\nf\tint\t(int)\ng\tint\n"},
        {"#if X\nstruct S { int a; int b; };\n#else\nstruct S { int a; int b; };\n#endif\n", 1183316816,
         "..S\na\tint\nb\tint\n"},
        // A constructor's type is its class; the destructor is listed by its own name.
        {"class A { public: A(int v) : v_(v) {} ~A(); int v_; };\nA::~A() {}\nA::A(int v) {}\n", 5600719,
         "..A\npublic:\t" + v + "\nA\tA\t(int v)\n~A\t" + v + "\t()\nv_\tint\n"},
        {"class A { public: A(int v) : v_(v) {} ~A(); int v_; };\nA::~A() {}\nA::A(int v) {}\n", 307659,
         "A\tA\t(int v)\n~A\t" + v + "\t()\n"},
        // References are marked as pointers are.
        {"class A { public: A(const A& o); int eq(const A& a, int&& b); };\n", 5600719,
         "..A\npublic:\t" + v + "\nA\tA\t(A* o)\neq\tint\t(A* a,int* b)\n"},
        // A macro word before a declaration is known by what follows it, past comments and
        // directives.
        {"BEGIN_DECLS\n/* the version */\nAPI int\nversion (int n);\n", 250570443, "version\tint\t(int n)\n"},
        {"BEGIN_DECLS\n\n#define V(a) \\\n  (a)\nAPI int\nversion (int n);\n", 250570443, "version\tint\t(int n)\n"},
        // An unnamed structure without a typedef.
        {"struct { int a; } v;\n", 28566, "v\ttypedef-struct\n"},
    };
    for (const auto& c : cases) {
        const std::string l = listing(c.src, "a.cpp");
        EXPECT_EQ(section(l, c.section), c.want) << c.src << "\n" << l;
    }
}

TEST_F(CcListTest, PositionsCommentsAndHeaders) {
    // No macros: the macro section's line still stands; ".yxc" adds text.h.
    const std::string l = listing("/* the count */\nint n;\nint m;\n", "a.yxc");
    EXPECT_EQ(l.substr(0, 15), ".incgl\ntext.h\n.") << l;
    EXPECT_EQ(listing("#include \"x.h\"\n", "b.yxc").substr(0, 24), ".inc\nx.h\n.incgl\ntext.h\n.");
    EXPECT_NE(l.find("n\tint\t\t//adr:20the count\n"), std::string::npos) << l;
    EXPECT_NE(l.find("m\tint\t\t//adr:27\n"), std::string::npos) << l;
}

namespace {

// ctags' names of one kind in the header; with static set, only those with (1) or without
// (0) the static property.
std::set<std::string> ctags_names(const std::string& path, const char* kind, int statics = -1) {
    std::set<std::string> out;
    const std::string cmd = "ctags -x --c-kinds=+px --fields-C=+{properties} --language-force=C "
                            "--_xformat='%N %K %{C.properties}' '" + path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[4096];
    while (fgets(line, sizeof line, p)) {
        char name[1024], k[64], props[256] = "";
        if (sscanf(line, "%1023s %63s %255s", name, k, props) < 2 || strcmp(k, kind)) continue;
        if (!strncmp(name, "__anon", 6)) continue;
        const bool st = strstr(props, "static");
        if (statics < 0 || st == bool(statics)) out.insert(name);
    }
    pclose(p);
    return out;
}

std::set<std::string> names_of(const std::string& section, bool heads) {
    std::set<std::string> out;
    size_t at = 0;
    while (at < section.size()) {
        size_t e = section.find('\n', at);
        std::string line = section.substr(at, e - at);
        at = e == std::string::npos ? section.size() : e + 1;
        const bool head = line.rfind("..", 0) == 0;
        if (heads != head) continue;
        if (head) line = line.substr(2);
        out.insert(line.substr(0, line.find('\t')));
    }
    return out;
}

std::set<std::string> unite(std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

std::string diff(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::string s;
    for (const auto& x : a)
        if (!b.count(x)) s += " -" + x;
    for (const auto& x : b)
        if (!a.count(x)) s += " +" + x;
    return s;
}

}  // namespace

// Headers of installed packages that name their declarations plainly: every section's names
// are ctags' names of the same kinds, less what the listing leaves out by its rules (static
// functions declared only, reserved names) and its own predefined macros. Both branches of
// every conditional are read, so a header that declares a name once per branch (pixman's
// integer types) is not among them, nor are those that write parameter lists as a macro's
// argument (zlib's OF, oniguruma's P_): the macro's name is taken for the function's.
TEST_F(CcListTest, HeadersAgreeWithCtags) {
    if (system("ctags --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "universal-ctags is not installed";
    for (const std::string path : {"/usr/include/cairo/cairo.h", "/usr/include/cairo/cairo-pdf.h",
                                   "/usr/include/cairo/cairo-script-interpreter.h"}) {
        SCOPED_TRACE(path);
        FILE* f = fopen(path.c_str(), "rb");
        if (!f) {
            ADD_FAILURE() << "missing; scripts/deps installs it";
            continue;
        }
        std::string src;
        char buf[65536];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) src.append(buf, n);
        fclose(f);
        const std::string l = listing(src, "h.h");
        auto names = [&](std::initializer_list<uint32_t> ids, bool heads) {
            std::set<std::string> out;
            for (uint32_t id : ids)
                for (const auto& n : names_of(section(l, id), heads)) out.insert(n);
            return out;
        };
        auto ctags = [&](std::initializer_list<const char*> kinds, int statics = -1) {
            std::set<std::string> out;
            for (const char* k : kinds)
                for (const auto& n : ctags_names(path, k, statics)) out.insert(n);
            return out;
        };
        std::set<std::string> macros = names({250554893}, false);
        for (const char* pre : {"_WIN64", "UNIX", "IOS"}) macros.erase(pre);
        EXPECT_EQ(diff(ctags({"macro"}), macros), "");
        EXPECT_EQ(diff(ctags({"enumerator"}), names({252193}, false)), "");
        // Enumeration tags are type names of the language: they stand with the typedefs.
        EXPECT_EQ(diff(ctags({"typedef", "enum"}), unite(names({938490}, false), names({32851194}, true))), "");
        EXPECT_EQ(diff(ctags({"struct", "union"}), names({1183316816}, true)), "");
        EXPECT_EQ(diff(ctags({"function"}), names({307659, 20463051}, false)), "");
        EXPECT_EQ(diff(ctags({"prototype"}, 0), names({250570443}, false)), "");
        std::set<std::string> vars = ctags({"variable", "externvar"});
        for (auto it = vars.begin(); it != vars.end();) it = cc_is_reserved(it->c_str()) ? vars.erase(it) : ++it;
        EXPECT_EQ(diff(vars, names({28566, 588438}, false)), "");
    }
}