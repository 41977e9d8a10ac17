// Inline marks of Markdown lines, written by hand per byte; links and images as records,
// reference definitions, fence kinds and formulas.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "text/fileutil.h"
#include "text/recfield.h"
#include "cp932.h"
#include "markdown/mdblock.h"
#include "markdown/mdinline.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"

namespace {
using testcp932::from_utf8;

class MdInline : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

HTEXT md_text(const std::string& u8, int dialect = 2, int kind = 14) {
    HTEXT t = text_new();
    t->dockind = uint8_t(kind);
    t->mddialect = uint32_t(dialect);
    t->notypeauto = 1;
    const std::string s = from_utf8(u8);
    text_insert(t, s.c_str(), 0);
    text_linetabinit(t);
    return t;
}

// The marks of line n (from 1) as "offset:value" pairs.
std::string marks(HTEXT t, int n) {
    const char* buf = text_cstr(t);
    int64_t pos = 0;
    for (int k = 1; k < n; k++) pos = text_nextlinelog(t, pos);
    const uint32_t* a = nullptr;
    const char* ls = md_para_attrs(t, buf + pos, &a);
    if (!ls) return "(none)";
    if (!a) return "(no array)";
    std::string r;
    const int64_t len = t->paraattr->end - t->paraattr->start;
    for (int64_t i = 0; i <= len && t->paraattr->end; i++) {
        if (!a[i]) continue;
        char b[32];
        snprintf(b, sizeof b, "%s%lld:%X", r.empty() ? "" : " ", static_cast<long long>(i), a[i]);
        r += b;
    }
    return r;
}

TEST_F(MdInline, MarksPerByte) {
    struct Case {
        const char* line;
        const char* want;
    } cases[] = {
        {"a * b * c", ""},                                // spaced stars stay literal
        {"a*b*c", "1:9 3:8574107D"},                      // between letters they mark
        {"**s** and *e*", "0:2 3:85741076 10:9 12:8574107D"},
        {"snake_case_word", ""},                          // underscores between letters
        {"`a``b` c", "0:4F5245 3:85C362B9"},              // a run of two passes one byte
        {"``x``", "0:4F5245 1:A638C 3:85C362B9 4:A638C"},
        {"\\# not a heading", "0:1BFF"},
        {"\\a", ""},
        {"x [t](http://a) y", "2:559D93 4:85C9AE07 5:C0A28CA 14:917E393E"},
        {"![alt](i.png)", "0:2F6B 1:2522B 5:8576629F 6:538E2D 12:85C79EA1"},
        {"[t][nolabel]", ""},                             // no definition anywhere: no marks
        {"a[^12]b", "1:A40C45 2:A638C 3:A638C 4:A638C 5:A638C"},
        {"漢字《かんじ》", "0:5B6B 4:29C 12:85741310"},
        {"｜漢字《かんじ》", "0:28A 6:29C 14:85741310"},
        {"x <b>y</b> z", "2:656B 6:656B"},
        {"a < b > c", "2:1C4 6:110"},
        {"a &amp; b & c", "10:6F4"},
        {"a<br>b", "1:5A"},
        {"|a|-|", "0:2D4 2:2D4 4:2D4"},
        {"x $e=mc^2$ y", "2:172D5B01 9:49405"},
        {"$a$ b", ""},                                    // never at the line start
        {"end  ", "3:1A2F8D76"},
        {"end ", "3:8A64C"},
    };
    for (const Case& c : cases) {
        HTEXT t = md_text(std::string(c.line) + "\r\n");
        EXPECT_EQ(marks(t, 1), c.want) << c.line;
        text_free(t);
    }
}

// What the tag recogniser of the text's Markdown style answers at each marked byte of line 1.
std::string kinds(HTEXT t, const std::string& marked) {
    std::string r;
    std::istringstream in(marked);
    for (std::string m; in >> m;) {
        const int64_t off = std::strtoll(m.c_str(), nullptr, 10);
        int64_t n = 0;
        const uint32_t k = tag_at(t, text_cstr(t) + off, &n);
        char b[48];
        snprintf(b, sizeof b, "%s%lld:%X/%lld", r.empty() ? "" : " ", static_cast<long long>(off), k,
                 static_cast<long long>(n));
        r += b;
    }
    return r;
}

// The data file's cases in both dialects: the marks, then the recogniser's kinds there.
TEST_F(MdInline, MarksAsDataFiles) {
    std::ifstream in(std::string(VV_TEST_DATA) + "/markdown/inline/marks.mdi");
    ASSERT_TRUE(in.good());
    int dialect = 2, cases = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#= dialect=", 0) == 0) {
            dialect = std::atoi(line.c_str() + 11);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        ASSERT_NE(b, std::string::npos) << line;
        const std::string text = line.substr(0, a), want = line.substr(a + 1, b - a - 1), kind = line.substr(b + 1);
        SCOPED_TRACE(text + " dialect " + std::to_string(dialect));
        HTEXT t = md_text(text + "\r\n", dialect);
        TEXTSTYLE st{};
        st.notation = NOTATION_MARKDOWN;
        st.flags = uint32_t(dialect) << STYLEF_MDDIALECT_SHIFT;
        t->style = style_copy(&st);
        const std::string got = marks(t, 1);
        EXPECT_EQ(got.empty() ? "-" : got, want);
        EXPECT_EQ(want == "-" ? "-" : kinds(t, want), kind);
        ++cases;
        text_free(t);
    }
    EXPECT_GT(cases, 30);
}

TEST_F(MdInline, LinkRecordsAndReferences) {
    HTEXT t = md_text("see [Text][] and [x](a.png \"The title\") or [y](a\"b)\r\n\r\n[TEXT]: http://d/ \"T\"\r\n");
    const char* buf = text_cstr(t);
    const uint32_t* a = nullptr;
    const char* ls = md_para_attrs(t, buf, &a);
    ASSERT_TRUE(ls && a);
    // The reference with empty second brackets uses its text as label, case ignored.
    EXPECT_EQ(a[4], uint32_t(MDA_LINK));
    HTEXT r = md_link_record(t, ls, buf + 4, buf + t->paraattr->end);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::string(rec_gettext(r, 25275)).substr(0, 9), "http://d/");
    EXPECT_EQ(rec_getint(r, 15746), 8);
    text_free(r);
    const int64_t x = int64_t(std::string(buf).find("[x]"));
    r = md_link_record(t, ls, buf + x, buf + t->paraattr->end);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::string(rec_gettext(r, 25275)).substr(0, 5), "a.png");
    EXPECT_EQ(std::string(rec_gettext(r, 34038581)).substr(0, 9), "The title");
    text_free(r);
    const int64_t y = int64_t(std::string(buf).find("[y]"));
    r = md_link_record(t, ls, buf + y, buf + t->paraattr->end);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::string(rec_gettext(r, 25275)).substr(0, 3), "a\"b");
    text_free(r);
    text_free(t);
}

TEST_F(MdInline, FenceKindsFormulasAndFolders) {
    HTEXT t = md_text("```c\r\nx\r\n```\r\n~~~{Mermaid}\r\ny\r\n~~~\r\n```@py\r\n```\r\n");
    auto kind = [&](int n) { return md_fence_kind_at(t, md_line_attrs(t, n)); };
    EXPECT_EQ(kind(2), 3u);         // "c"
    EXPECT_EQ(kind(5), 613669u);    // the diagram name, any case
    EXPECT_EQ(md_fence_kind(t, md_line_attrs(t, 7)), 601u);  // "py" after "@"
    text_free(t);

    // The same kinds from the text alone, for Markdown texts that keep no block records: a block
    // runs from its opening line to its closing one; a fence closes only by its own character,
    // at least as long, with nothing after it.
    const struct {
        const char* text;
        std::vector<MDFENCEBLOCK> blocks;
    } cases[] = {
        {"a\n```c\nx\n```\nb\n", {{2, 9, 3}}},
        {"```c\r\n~~~\r\n```` x\r\n````\r\n", {{0, 19, 3}}},   // "~~~" and "```` x" are inside
        {"   ~~~{Mermaid}\ny\n", {{0, 18, 613669}}},             // unclosed: to the end
        {"    ```c\nx\n", {}},                                   // four spaces: no fence
        {"``` c`d\nx\n```\n", {}},                              // a backtick in the info
        {"```\nx\n```\n```py\ny", {{10, 17, 601}}},            // no name: no block of a kind
    };
    for (const auto& c : cases) {
        std::vector<MDFENCEBLOCK> got;
        md_fence_blocks(c.text, &got);
        ASSERT_EQ(got.size(), c.blocks.size()) << c.text;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].start, c.blocks[i].start) << c.text;
            EXPECT_EQ(got[i].end, c.blocks[i].end) << c.text;
            EXPECT_EQ(got[i].kind, c.blocks[i].kind) << c.text;
        }
    }

    // Two inline formulas: the record made at the first "$" holds the first source only.
    t = md_text("a $x+1$ b $y$ c\r\n");
    const char* buf = text_cstr(t);
    const uint32_t* a = nullptr;
    const char* ls = md_para_attrs(t, buf, &a);
    ASSERT_TRUE(ls && a && a[2] == uint32_t(MDA_FORMULA));
    HTEXT rec = text_new();
    md_formula_record(t, a, ls, buf + 2, rec, 1);
    EXPECT_EQ(std::string(rec_gettext(rec, 22781148)).substr(0, 3), "x+1");
    EXPECT_EQ(rec_getint(rec, 15746), 5);
    EXPECT_NE(std::string(rec_gettext(rec, 27876)).find("/chart?cht="), std::string::npos);
    EXPECT_NE(std::string(rec_gettext(rec, 27876)).find("&chl=x%2B1"), std::string::npos);
    text_free(rec);
    text_free(t);

    char dir[] = "/tmp/vv-mdfold-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string deep = std::string(dir) + "/a/b/c/page.html";
    path_make_folders(deep.c_str());
    EXPECT_TRUE(file_is_dir((std::string(dir) + "/a/b/c").c_str()));
    EXPECT_EQ(system(("rm -rf " + std::string(dir)).c_str()), 0);
}

}  // namespace
