#include <gtest/gtest.h>

#include <string>

#include "macro/vmlist.h"
#include "text/text.h"
#include "vmfixture.h"

class VmListTest : public MacroTest {
protected:
    std::string listing(const std::string& src) {
        PCMODULE* m = load(src);
        if (!m) return "(no module)";
        HTEXT t = vm_listing(m);
        std::string s(text_cstr(t), size_t(text_len(t)));
        text_free(t);
        for (size_t at; (at = s.find("\r\n")) != std::string::npos;) s.erase(at, 1);
        return s;
    }
};

TEST_F(VmListTest, LinesAndOperands) {
    const struct {
        const char* src;
        const char* want;
    } cases[] = {
        {"func f 0\nentry 0 8\nk16 1\n;\nret 0\n", "0\tentry[8] \n6\t1 ;\n10\tret[0] \n12\tend\n"},
        {"func f 0\nentry 0 8\nbase -16\nbase 16\n+\n;\nretc\n", "0\tentry[8] \n6\tbase-16 base+16 + ;\n14\tretc \n15\tend\n"},
        {"func f 0\nentry 0 8\nk32 654953\n;\nretc\n", "0\tentry[8] \n6\t654953(name) ;\n12\tretc \n13\tend\n"},
        {"func f 0\nentry 0 8\nk64 -1\n++n 4\nop 12 4\ncmptext\nsetz\n;\nretc\n",
         "0\tentry[8] \n6\t-1(FFFFFFFFFFFFFFFF) 4++n 4++ cmptextsetz ;\n22\tretc \n23\tend\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(listing(c.src), c.want) << c.src;
}

TEST_F(VmListTest, SourceLinesStandAboveTheirInstructions) {
    const std::string l = listing("func f 0\nentry 0 8\nline 3\nk16 1\n;\nline 4\nk16 2\n;\nretc\n");
    const std::string path = file("m1.yxp");
    EXPECT_EQ(l, "0\tentry[8] \n" + path + "(3)\n6\t1 ;\n" + path + "(4)\n15\t2 ;\n24\tretc \n25\tend\n");
}
