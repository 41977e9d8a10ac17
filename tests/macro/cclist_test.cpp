#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "base/id.h"
#include "macro/cclist.h"
#include "text/text.h"
#include "text/textadd.h"
#include "vmfixture.h"

namespace {

std::string lower_id(uint32_t id) {
    char b[16];
    std::string s = id_name(id, b);
    for (char& c : s) c = char(tolower(uint8_t(c)));
    return s;
}

}  // namespace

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
        if (at == std::string::npos) return "(none)";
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
    EXPECT_EQ(l.substr(0, 21 + lower_id(250554893).size()), ".incgl\nb.h\nstdio.h\n." + lower_id(250554893) + "\n") << l;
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

TEST_F(CcListTest, PositionsCommentsAndHeaders) {
    // No macros: the macro section's line still stands; ".yxc" adds text.h.
    const std::string l = listing("/* the count */\nint n;\nint m;\n", "a.yxc");
    EXPECT_EQ(l.substr(0, 15), ".incgl\ntext.h\n.") << l;
    EXPECT_NE(l.find("n\tint\t\t//adr:20the count\n"), std::string::npos) << l;
    EXPECT_NE(l.find("m\tint\t\t//adr:27\n"), std::string::npos) << l;
}
