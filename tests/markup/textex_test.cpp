// TeX commands: the replacement table (order, first match, lengths, the forms code page 932
// lacks) and the three scanners, against glib's CP932 converter as the oracle of the
// replacements that the code page holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "markup/textex.h"
#include "tests/markup/tagfixture.h"

using tagtest::sj;

namespace {

std::string utf16_of(const char* p) {
    uint16_t w[16] = {};
    int64_t n = code_mbtow(p, int64_t(strlen(p)), w, 16);
    return std::string(reinterpret_cast<const char*>(w), size_t(n) * 2);
}

TEST(TexCommandTest, CommandsWithTheirReplacementsAndLengths) {
    chr_init();
    struct Case {
        std::string text;
        int len;
        std::string repl;
    } cases[] = {
        {"\\alpha", 6, sj("α")},
        {"\\alpha{}x", 8, sj("α")},
        {"\\alpha  b", 8, sj("α")},
        {"\\alpha{ }", 6, sj("α")},  // only an empty pair is taken
        {"\\Alpha", 0, ""},
        {"\\alphabet", 0, ""},       // the whole letter run is the word
        {"\\%", 2, "%"},
        {"\\% x", 3, "%"},
        {"\\%\\", 0, ""},
        {"\\{", 2, "{"},
        {"\\hspace{3cm}", 12, " "},
        {"\\hspace{3cm}  x", 14, " "},
        {"\\hspace x", 7, " "},
        {"\\hspace{3cm\r\n", 11, " "},  // no close: up to the line end
        {"\\item", 5, sj("・")},
        {"\\LaTeX", 6, "LaTeX"},
        {"\\cdots", 6, sj("…")},
        {"\\backslash", 10, sj("＼")},
        {"\\times\\div", 6, sj("×")},
        {"\\Omega", 6, sj("Ω")},
        {"\\o", 2, sj("ο")},
        {"\\parallel", 9, "||"},
        {"\\longrightarrow", 15, sj("‥→")},
        {"\\Longrightarrow", 15, sj("‥⇒")},
        {"\\", 0, ""},
        {"\\\r\n", 0, ""},
        {"alpha", 0, ""},
    };
    for (const Case& c : cases) {
        char buf[TEX_BUFSIZE];
        memset(buf, 'x', sizeof buf);
        buf[0] = 0;
        std::string text = c.text;
        EXPECT_EQ(tag_tex_command(text.c_str(), buf), c.len) << c.text;
        if (c.len) EXPECT_EQ(std::string(buf), c.repl) << c.text;
        EXPECT_EQ(tag_tex_command(text.c_str(), nullptr), c.len) << c.text;
    }
}

TEST(TexCommandTest, TableOrderFirstMatchAndOutsideForms) {
    chr_init();
    int n = 0;
    const TEXCMD* t = tag_tex_table(&n);
    ASSERT_EQ(n, 169);
    EXPECT_STREQ(t[0].word, "item");
    EXPECT_STREQ(t[168].word, "Omega");
    std::set<std::string> seen;
    for (int i = 0; i < n; i++) {
        ASSERT_EQ(t[i].len, strlen(t[i].word));
        const size_t m = strlen(t[i].repl);
        EXPECT_GT(m, 0u) << t[i].word;
        EXPECT_LE(m, size_t(TEX_MAXREPL)) << t[i].word;
        // Every replacement is canonical internal code: it converts back to the same bytes.
        std::string w = utf16_of(t[i].repl);
        char back[32] = {};
        code_wtomb(reinterpret_cast<const uint16_t*>(w.data()), int64_t(w.size() / 2), back, sizeof back);
        EXPECT_STREQ(back, t[i].repl) << t[i].word;
        const bool first = seen.insert(t[i].word).second;
        std::string cmd = std::string("\\") + t[i].word;
        char buf[TEX_BUFSIZE] = {};
        EXPECT_EQ(tag_tex_command(cmd.c_str(), buf), int(cmd.size())) << cmd;
        if (first) EXPECT_STREQ(buf, t[i].repl) << cmd;
    }
    // The two words that occur twice.
    EXPECT_EQ(seen.size(), 167u);
    char buf[TEX_BUFSIZE] = {};
    ASSERT_EQ(tag_tex_command("\\ell", buf), 4);
    EXPECT_EQ(utf16_of(buf), std::string("\x13\x21", 2));  // U+2113, in the three-byte form
    EXPECT_EQ(strlen(buf), 3u);
    // What the code page lacks takes the three-byte form.
    for (const char* w : {"leq", "geq", "mp", "copyright", "lfloor", "clubsuit", "oplus", "hbar", "Leftarrow", "models"}) {
        std::string cmd = std::string("\\") + w;
        ASSERT_GT(tag_tex_command(cmd.c_str(), buf), 0) << w;
        EXPECT_EQ(strlen(buf), 3u) << w;
        EXPECT_TRUE(uint8_t(buf[0]) == 0x80 || uint8_t(buf[0]) == 0xA0) << w;
    }
    ASSERT_EQ(tag_tex_command("\\leq", buf), 4);
    EXPECT_EQ(utf16_of(buf), std::string("\x64\x22", 2));  // U+2264
}

TEST(TexCommandTest, CommandLengthsAndBracedGroups) {
    chr_init();
    struct Case {
        const char* text;
        int cmdlen;
    } cases[] = {
        {"\\begin{tabular}{ll}x", 19},
        {"\\end{tabular}", 13},
        {"\\begin{tabular}", 15},
        {"\\begin{document}{x}", 16},  // only a tabular takes the column group
        {"\\begin{tabular", 6},         // no close: the word alone
        {"\\section{}x", 10},
        {"\\section{x}", 8},
        {"\\\\", 2},
        {"\\{", 1},
        {"\\", 1},
        {"x", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(tag_tex_cmdlen(c.text), c.cmdlen) << c.text;

    const std::string ma = sj("マ");  // its trail byte is "}"
    ASSERT_EQ(ma[1], '}');
    struct Brace {
        std::string text;
        int len;
    } braces[] = {
        {"{abc}", 5}, {"{a{b}c}", 5}, {"{ab\r\n}", 0}, {"{ab", 0}, {"{" + ma + "}", 4}, {"}", 1}, {"", 0},
    };
    for (const Brace& b : braces) EXPECT_EQ(tag_brace_len(b.text.c_str()), b.len) << b.text;
}

}  // namespace

namespace {

// Random lines of the bytes the scanners look at: every length stays inside the line, and
// nothing reads past the terminating NUL (the sanitizer build watches the exact-size copy).
TEST(TexCommandTest, RandomLinesStayInsideTheirLine) {
    chr_init();
    const char alphabet[] = {'\\', '\\', '{', '}', ' ', '\t', 'a', 'l', 'p', 'h', 'b', 'e', 'g', 'i', 'n',
                             's', 'c', '%', '\r', '\n', '\x82', '\xA0', '\x80', '\x7D', '\x40'};
    uint32_t seed = 12345;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int i = 0; i < 20000; i++) {
        std::string s;
        for (uint32_t n = rnd(24); n; n--) s += alphabet[rnd(sizeof alphabet)];
        if (rnd(4) == 0) s = "\\" + std::string(rnd(2) ? "hspace" : "begin") + s;
        std::unique_ptr<char[]> buf(new char[s.size() + 1]);
        memcpy(buf.get(), s.c_str(), s.size() + 1);
        const char* p = buf.get();
        size_t line = 0;
        while (p[line] && p[line] != '\r' && p[line] != '\n') line++;
        char out[TEX_BUFSIZE];
        const int a = tag_tex_command(p, out), b = tag_tex_cmdlen(p), c = tag_brace_len(p);
        EXPECT_LE(size_t(a), line) << s;
        EXPECT_LE(size_t(b), std::max<size_t>(line, 1)) << s;
        EXPECT_LE(size_t(c), line) << s;
        if (a) EXPECT_LE(strlen(out), size_t(TEX_MAXREPL));
    }
}

}  // namespace
