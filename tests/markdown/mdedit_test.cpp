// Markdown block editing as data cases: the text before with the caret, the operation, the text
// after.
#include <gtest/gtest.h>

#include <string>

#include "cp932.h"
#include "edit/editfixture.h"
#include "markdown/mdblock.h"
#include "markdown/mdedit.h"
#include "text/linetab.h"
#include "text/textstr.h"

namespace {
using testcp932::from_utf8;
using testcp932::to_utf8;

class MdEdit : public edittest::EditTest {
protected:
    // A Markdown view on the lines (UTF-8, \n), the caret at the "@" of the text.
    HVIEW md(const std::string& u8, int dialect = 2) {
        std::string s = from_utf8(u8);
        const size_t bar = s.find('@');
        if (bar != std::string::npos) s.erase(bar, 1);
        std::string crlf;
        for (char c : s) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        HVIEW v = edit_view(crlf, 0, false);
        v->text->dockind = 14;
        v->text->mddialect = uint32_t(dialect);
        v->text->notypeauto = 1;
        text_linetabinit(v->text);
        int64_t at = 0;
        if (bar != std::string::npos)
            for (size_t i = 0; i < bar; i++) at += s[i] == '\n' ? 2 : 1;
        text_setcur(v->text, at);
        return v;
    }
    static std::string text_of(HVIEW v) {
        std::string r;
        for (char c : to_utf8(text_string(v->text)))
            if (c != '\r') r += c;
        return r;
    }
};

TEST_F(MdEdit, NewLinesContinueLists) {
    HVIEW v = md("1. one@\n2. two\n");
    EXPECT_EQ(md_newline(v, 0), 1);
    EXPECT_EQ(text_of(v), "1. one\n2. \n3. two\n");
    v = md("- a\n    - item@\n");
    EXPECT_EQ(md_newline(v, 0), 1);
    EXPECT_EQ(text_of(v), "- a\n    - item\n    - \n");
    v = md("plain@\n");
    EXPECT_EQ(md_newline(v, 1), 0);
    EXPECT_EQ(md_newline(v, 0), 1);
    EXPECT_EQ(text_of(v), "plain\n\n");
    v = md("plain@\n", 1);
    md_newline(v, 0);
    EXPECT_EQ(text_of(v), "plain  \n\n");
}

TEST_F(MdEdit, RenumberingAndBreaks) {
    HVIEW v = md("3. a@\n7. b\n    1. inner\n1. c\n");
    EXPECT_EQ(md_renumber_list(v, 0), 1);
    EXPECT_EQ(text_of(v), "1. a\n2. b\n    1. inner\n3. c\n");
    v = md("not a list@\n");
    EXPECT_EQ(md_renumber_list(v, 0), 0);

    v = md("# head\npara one\npara two\n| a | b |\nends with >\n");
    md_convert_breaks(v, 0, text_len(v->text), 1);
    EXPECT_EQ(text_of(v), "# head\npara one  \npara two  \n| a | b |\nends with >\n");
    md_convert_breaks(v, 0, text_len(v->text), 2);
    EXPECT_EQ(text_of(v), ".head\npara one\npara two\n| a | b |\nends with >\n");
    md_convert_breaks(v, 0, text_len(v->text), 3);
    EXPECT_EQ(text_of(v).substr(0, 6), "# head");

    v = md("text@\n");
    md_hard_break(v);
    EXPECT_EQ(text_of(v), "text  \n\n");
}

TEST_F(MdEdit, TypedMarkers) {
    struct Case {
        const char* before;
        const char* typed;
        int dialect, handled;
        const char* after;
    } cases[] = {
        {"@x\n", "＃＃", 2, 1, "## x\n"},
        {"@x\n", "＃＃", 1, 1, "##x\n"},
        {"@x\n", "・", 2, 1, "* x\n"},
        {"@x\n", "：", 2, 1, ": x\n"},
        {"@x\n", "：", 1, 0, "x\n"},
        {"a@x\n", "‘", 2, 1, "a`x\n"},
        {"a@x\n", "・", 2, 0, "ax\n"},
    };
    for (const Case& c : cases) {
        HVIEW v = md(c.before, c.dialect);
        EXPECT_EQ(md_typed_text(v, from_utf8(c.typed).c_str()), c.handled) << c.before << c.typed;
        EXPECT_EQ(text_of(v), c.after) << c.before << c.typed;
    }
    HVIEW v = md("1. a\n@\n");
    EXPECT_EQ(md_typed_text(v, from_utf8("１．").c_str()), 1);
    EXPECT_EQ(text_of(v).substr(0, 10), "1. a\n2. \n");
}

}  // namespace

namespace {
class MdTable : public MdEdit {};

TEST_F(MdTable, TablesAboveTheCaretLine) {
    struct Case {
        int dialect, kind, cols, rows, align;
        bool head;
        const char* want;
    } cases[] = {
        {2, 14, 3, 2, 3, false, "|||\n---:|---:|---:|\n|||\n|||\n\nbelow\n"},
        {2, 14, 2, 1, 2, true, "||\n*:--:|:--:|\n||\n\nbelow\n"},
        {1, 14, 2, 1, 1, true, "||\n:---|:---|\n||\n\nbelow\n"},  // no heading column in the plain dialect
        {2, 14, 1, 1, 9, false, "|\n----|\n|\n\nbelow\n"},
        {2, 0, 3, 2, 0, false, "　\t\t\n　\t\t\n\nbelow\n"},
    };
    for (const Case& c : cases) {
        HVIEW v = md("bel@ow\n", c.dialect);
        v->text->dockind = uint8_t(c.kind);
        EXPECT_EQ(md_table_write(v, c.cols, c.rows, c.align, c.head), 1);
        EXPECT_EQ(text_of(v), c.want) << c.cols << "x" << c.rows;
        EXPECT_EQ(text_getcur(v->text), 0);
    }
    HVIEW v = md("x@\n");
    EXPECT_EQ(md_table_write(v, 0, 3, 0, false), 0);
    EXPECT_EQ(text_of(v), "x\n");

    const std::string items = to_utf8(md_table_items(v->text));
    EXPECT_EQ(items,
              "TABLEX\t列数\tint;str=1,2,3,4,5,6,7,8,9\t列\nTABLEY\t行数\tint;str=1,2,3,4,5,6,7,8,9\t行\n"
              "ALIGN\t配置\tchoice;str=0:標準,1:左寄せ,2:中央揃え,3:右揃え\nCLM1\t1桁目を見出し\tcheck\n");
    v->text->dockind = 0;
    EXPECT_EQ(to_utf8(md_table_items(v->text)).find("ALIGN"), std::string::npos);
}
}  // namespace
