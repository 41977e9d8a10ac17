// Tables of a Markdown text's rendered display: the boundaries a row's bytes give, and which
// lines form one table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/chr.h"
#include "markdown/mdtable.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/tobj.h"

namespace {

class MdTableRows : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
    void TearDown() override {
        for (HTEXT t : owned) text_free(t);
    }
    HTEXT md(const std::string& bytes, uint8_t kind = 14) {
        HTEXT t = text_new();
        t->dockind = kind;
        t->mddialect = 2;
        t->notypeauto = 1;
        text_insert(t, bytes.c_str(), 0);
        text_linetabinit(t);
        owned.push_back(t);
        return t;
    }
    std::vector<HTEXT> owned;
};

TEST_F(MdTableRows, RowScanFindsTheBarsAndTheRuleRowsAlignment) {
    const struct {
        const char* row;
        std::vector<int64_t> bars;
        bool lead, rule;
        std::vector<uint8_t> align;
    } cases[] = {
        {"| a | b |", {0, 4, 8}, true, false, {}},
        {"a | b", {2}, false, false, {}},
        {"  | a |", {2, 6}, true, false, {}},
        {"| a \\| b |", {0, 9}, true, false, {}},           // an escaped bar is text
        {"| \x83\x7C | b |", {0, 5, 9}, true, false, {}},    // "ポ": its second byte is no bar
        {"|---|:--:|--:|:--|", {0, 4, 9, 13, 17}, true, true, {0, 1, 2, 0}},
        {"--- | :-:", {4}, false, true, {0, 1}},
        {"| -a- |", {0, 6}, true, false, {}},                // a letter makes it no rule
        {"no bars", {}, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        MDTABLEROW r;
        EXPECT_EQ(md_table_row_scan(c.row, int64_t(strlen(c.row)), &r), !c.bars.empty());
        EXPECT_EQ(r.bars, c.bars);
        if (c.bars.empty()) continue;
        EXPECT_EQ(r.lead, c.lead);
        EXPECT_EQ(r.rule, c.rule);
        EXPECT_EQ(r.align, c.align);
    }
}

TEST_F(MdTableRows, HtmlScanTakesCellTagsAsBoundaries) {
    MDTABLEROW r;
    const char* row = "<tr><th class=\"x\">a</th><td>b<b>c</b></td></tr>";
    ASSERT_TRUE(md_table_html_scan(row, int64_t(strlen(row)), &r));
    EXPECT_EQ(r.bars, (std::vector<int64_t>{4, 24, 42}));
    EXPECT_TRUE(r.head);
    EXPECT_EQ(r.tags.size(), 8u);
    // "<thead>" and "<tbody>" open no cell; a lone "</tr>" closes none.
    const char* other = "<thead><tbody></tr>";
    ASSERT_TRUE(md_table_html_scan(other, int64_t(strlen(other)), &r));
    EXPECT_TRUE(r.bars.empty());
    EXPECT_FALSE(md_table_html_scan("a < b", 5, &r)) << "an unclosed '<' is text";
}

// Which lines are one table: a Markdown table needs its rule row; an HTML table reaches from its
// "<table" line to its "</table>"; code and paragraphs with bars are none. In an HTML file bars
// make no table, its own tables stay.
TEST_F(MdTableRows, TheLinesOfATable) {
    const std::string bytes = "para\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nx | y\n\n<table>\n<tr><td>1</td></tr>\n</table>\n\n"
                              "    | code | c |\n    |---|---|\n";
    HTEXT t = md(bytes), html = md(bytes, 1);
    const struct {
        int64_t line;
        int kind;
        int64_t first, last;
    } cases[] = {{1, 0, 0, 0}, {3, 1, 3, 5}, {4, 1, 3, 5}, {5, 1, 3, 5}, {7, 0, 0, 0},
                 {9, 2, 9, 11}, {10, 2, 9, 11}, {11, 2, 9, 11}, {13, 0, 0, 0}, {14, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(md_table_of_line(html, c.line, nullptr, nullptr), c.kind == 2 ? 2 : 0) << "HTML file";
        int64_t a = 0, b = 0;
        EXPECT_EQ(md_table_of_line(t, c.line, &a, &b), c.kind);
        if (!c.kind) continue;
        EXPECT_EQ(a, c.first);
        EXPECT_EQ(b, c.last);
    }
}

}  // namespace
