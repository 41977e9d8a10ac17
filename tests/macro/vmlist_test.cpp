#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "macro/vmlist.h"
#include "text/text.h"
#include "tests/macro/ccstmtfixture.h"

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

// Every module of the compiler corpus lists with its lines starting where a linear decode by
// the instruction model puts them, each line holding mnemonics, and one end.
TEST_F(VmListTest, CorpusListingsAgreeWithTheModelsDecode) {
    const std::filesystem::path corpus = std::filesystem::path(VV_TEST_DATA).parent_path() / "macro" / "corpus";
    std::vector<std::string> names, listings;
    std::string hex;
    for (const auto& e : std::filesystem::directory_iterator(corpus)) {
        if (e.path().extension() != ".yxc" || e.path().stem() == "import") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string path = file(e.path().filename().string());
        std::ofstream(path, std::ios::binary) << ss.str();
        HTEXT t = text_new();
        ASSERT_TRUE(text_loadfile(t, path.c_str(), 0));
        PCMODULE* m = cc_compile(t, 0);
        text_free(t);
        ASSERT_TRUE(m) << e.path() << trace();
        HTEXT l = vm_listing(m);
        std::string s(text_cstr(l), size_t(text_len(l)));
        text_free(l);
        for (size_t at; (at = s.find('\r')) != std::string::npos;) s.erase(at, 1);
        names.push_back(e.path().filename().string());
        listings.push_back(s);
        static const char* const digits = "0123456789abcdef";
        for (uint32_t i = 0; i < m->codesize; i++) hex += {digits[m->code[i] >> 4], digits[m->code[i] & 15]};
        hex += "\n";
    }
    ASSERT_GE(names.size(), 4u);
    std::ofstream(file("codes.in")) << hex;
    const std::string cmd = "python3 " VV_SOURCE_DIR "/tests/macro/pcmodel.py --decode < " + file("codes.in") + " > " + file("codes.out");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream out(file("codes.out"));
    for (size_t k = 0; k < names.size(); k++) {
        SCOPED_TRACE(names[k]);
        std::string want;
        ASSERT_TRUE(std::getline(out, want));
        std::string got;
        int ends = 0;
        std::istringstream lines(listings[k]);
        for (std::string line; std::getline(lines, line);) {
            const size_t tab = line.find('\t');
            if (tab == std::string::npos || line.find_first_not_of("0123456789") != tab) continue;  // a source line
            got += (got.empty() ? "" : " ") + line.substr(0, tab);
            EXPECT_GT(line.size(), tab + 1) << "a line without instructions: " << line;
            ends += line.substr(tab + 1) == "end";
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(ends, 1);
    }
}
