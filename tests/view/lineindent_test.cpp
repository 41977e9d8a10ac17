// Line heads: the analysis of a line's head, Enter in an item line, and the line-head commands,
// as tables of (line, command or Enter, resulting text).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "draw/drawstate.h"
#include "settings/prefs.h"
#include "settings/presettext.h"
#include "tests/view/layoutfixture.h"
#include "text/linetab.h"
#include "text/textstr.h"
#include "view/lineindent.h"
#include "view/view.h"

using namespace layouttest;

namespace {

class LineIndentTest : public LayoutTest {
protected:
    void TearDown() override {
        cfg_prefs = {};
        for (HVIEW v : views) view_clear_selection(v, 1);
        LayoutTest::TearDown();
    }
    // A view on the bytes whose text never looks for a type of its own.
    HVIEW plain(const std::string& bytes) {
        HVIEW v = view(bytes);
        v->text->notypeauto = 1;
        v->autoindent = 1;
        return v;
    }
    static std::string text_of(HVIEW v) { return std::string(text_cstr(v->text), size_t(text_len(v->text))); }
    // The analysis of the line that starts at the logical position.
    static int analyse(HVIEW v, int64_t pos, DRAWSTATE* ds) {
        return layout_line_indent(v, v->text->buf + text_physpos(v->text, pos), ds);
    }
};

}  // namespace

TEST_F(LineIndentTest, TheHeadOfALine) {
    const std::string box = sjis("┃");
    struct Case {
        const char* name;
        std::string line;
        uint32_t mode;
        bool list, keep, boxes, sub;
        uint8_t kind;
        int result, headlen, row, item;
        int64_t seppos;
        int quiet;
    } cases[] = {
        {"two TABs, column mode 1", "a\tb\tc\n", 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0},
        {"two TABs, no column mode", "a\tb\tc\n", 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
        {"two bars in mode 4", "a|b|c\n", 4, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0},
        {"TABs are no bars", "a\tb\tc\n", 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"a trail byte is no bar", sjis("aポb") + "\n", 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"bars after a trail byte", sjis("aポ|b|c") + "\n", 4, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0},
        {"every line in mode 2", "plain\n", 2, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0},
        {"leading TABs are the head", "\t\ta\tb\tc\n", 1, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0, 0},
        {"kept leading TABs separate", "\t\tx\n", 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0},
        {"one TAB is a row without list heads", "\ta\tb\n", 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0},
        {"and without a column mode", "a\tb\n", 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
        {"an item line", "\t" + sjis("・") + "\twords\n", 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 3, 0},
        {"a frame after the TAB", "x\t" + box + "y\n", 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0},
        {"frames not recognised", "x\t" + box + "y\n", 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},
        {"kind 103: many TABs, one item", "a\tb\tc\n", 1, 1, 0, 0, 0, 103, 0, 0, 0, 1, 1, 0},
        {"blank line of a secondary view", "\t  \r\n", 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1},
        {"blank line of a plain view", "\t  \r\n", 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {"words are not blank", " x\n", 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = plain(c.line);
        v->alignmode = c.mode;
        v->listhead = c.list;
        v->keeptabs = c.keep;
        v->boxframe = c.boxes;
        v->subkind = c.sub ? 1 : 0;
        v->text->dockind = c.kind;
        DRAWSTATE ds{};
        EXPECT_EQ(analyse(v, 0, &ds), c.result);
        EXPECT_EQ(ds.headlen, c.headlen);
        EXPECT_EQ(int(ds.headrow), c.row);
        EXPECT_EQ(int(ds.item), c.item);
        EXPECT_EQ(ds.seppos, c.seppos);
        EXPECT_EQ(int(ds.quiet), c.quiet);
        EXPECT_EQ(analyse(v, 0, nullptr), c.result);
    }
}

TEST_F(LineIndentTest, FencedBlocksOfAJTextDocument) {
    // The word on the fence is the kind: "g" a diagram block, "rem" the quiet kind; a bare fence has none.
    const char* lines[] = {"```g", "A\tB\tC", "```", "D\tE\tF", "```rem", "Q\tR\tS", "```", "```", "X\tY\tZ"};
    // result, in fence, quiet
    const int want[][3] = {{0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1},
                           {0, 1, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\n";
    HVIEW v = plain("");
    v->alignmode = 1;
    v->text->dockind = 21;
    text_insert(v->text, text.data(), TI_BYTES | uint32_t(text.size()));
    text_cstr(v->text);
    int64_t pos = 0;
    for (size_t i = 0; i < std::size(lines); i++) {
        SCOPED_TRACE(lines[i]);
        DRAWSTATE ds{};
        EXPECT_EQ(analyse(v, pos, &ds), want[i][0]);
        EXPECT_EQ(int(ds.infence), want[i][1]);
        EXPECT_EQ(int(ds.quiet), want[i][2]);
        pos += int64_t(strlen(lines[i])) + 1;
    }
    // Outside J-text the fences mean nothing.
    v->text->dockind = 0;
    DRAWSTATE ds{};
    EXPECT_EQ(analyse(v, 5, &ds), 1);  // the line "A TAB B TAB C"
    EXPECT_EQ(ds.infence, 0u);
}

TEST_F(LineIndentTest, EnterContinuesTheLeadingTabsOfAnItem) {
    const std::string item = "\t" + sjis("・") + "\twords here\r\n";
    struct Case {
        const char* name;
        std::string text;
        int64_t cur;
        bool list, lf, pref, off;
        uint32_t mode;
        int handled;
        std::string after;
    } cases[] = {
        {"inside the words", item, 9, 1, 0, 0, 0, 1, 1, "\t" + sjis("・") + "\twords\r\n\t here\r\n"},
        {"a text of LF lines", "\t\t" + sjis("・") + "\tab\n", 7, 1, 1, 0, 0, 1, 1,
         "\t\t" + sjis("・") + "\tab\n\t\t\n"},
        {"before the leading TABs", item, 0, 1, 0, 0, 0, 1, 0, item},
        {"not an item line", "\tplain\r\n", 3, 1, 0, 0, 0, 1, 0, "\tplain\r\n"},
        {"without list heads", item, 9, 0, 0, 0, 0, 1, 0, item},
        {"the preference stops it", item, 9, 1, 0, 1, 0, 1, 0, item},
        {"no auto-indent", item, 9, 1, 0, 0, 1, 1, 0, item},
        {"a bar is no TAB", sjis("・") + "|x\r\n", 4, 1, 0, 0, 0, 4, 0, sjis("・") + "|x\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = plain(c.text);
        v->listhead = c.list;
        v->alignmode = c.mode;
        v->text->lfmode = c.lf ? 1 : 0;
        v->autoindent = !c.off;
        cfg_prefs.atform = c.pref ? 1 : 0;
        text_setcur(v->text, c.cur);
        EXPECT_EQ(layout_auto_indent(v, LHC_ENTER), c.handled);
        EXPECT_EQ(text_of(v), c.after);
        if (c.handled) EXPECT_EQ(text_getcur(v->text), c.cur + int64_t(c.after.size() - c.text.size()));
    }
}

TEST_F(LineIndentTest, LineHeadCommands) {
    const std::string dot = sjis("・"), sp = sjis("　");
    struct Case {
        const char* name;
        std::string text;
        int64_t from, to;  // selection, or the cursor at to when from is -1
        uint32_t cmd;
        std::string after;
        int64_t selfrom, selto;  // -1: no selection
    } cases[] = {
        {"a TAB at the line start", "abc\r\n", -1, 2, LHC_TAB, "\tabc\r\n", -1, -1},
        {"indent level 2 of four TABs", "\t\t\t\tabc\r\n", -1, 5, LHC_INDENT0 + 2, "\t\tabc\r\n", -1, -1},
        {"indent level 3 of one", "\tabc\r\n", -1, 0, LHC_INDENT0 + 3, "\t\t\tabc\r\n", -1, -1},
        {"indent level kept", "\t\tabc\r\n", -1, 4, LHC_INDENT0 + 2, "\t\tabc\r\n", -1, -1},
        {"a bullet replaces an item's head", "\tlabel\ttext\r\n", -1, 3, LHC_BULLET, "\t" + dot + "text\r\n", -1, -1},
        {"a bullet on a plain line", "\ttext\r\n", -1, 3, LHC_BULLET, "\t" + dot + "text\r\n", -1, -1},
        {"space and TAB, the space selected", "abc\r\n", -1, 1, LHC_SPACETAB, sp + "\tabc\r\n", 0, 2},
        {"a number", "\tone\r\n", -1, 1, LHC_NUMBER, "\t1.one\r\n", -1, -1},
        {"numbers over three lines", "\ta\tx\r\n\tb\ty\r\n\tc\tz\r\n", 0, 18, LHC_NUMBER,
         "\t1.x\r\n\t2.y\r\n\t3.z\r\n", 0, 18},
        {"numbering again", "\t1.\tx\r\n\t2.\ty\r\n", 0, 14, LHC_NUMBER, "\t1.x\r\n\t2.y\r\n", 0, 12},
        {"the end line is left out", "a\r\nb\r\nc\r\n", 1, 6, LHC_BULLET,
         dot + "a\r\n" + dot + "b\r\nc\r\n", 0, 10},
        {"an unterminated last line", "a\r\nb", 0, 4, LHC_BULLET, dot + "a\r\n" + dot + "b", 0, 8},
        {"a selection of the caret line", "ab\r\ncd\r\n", 2, 0, LHC_SPACETAB, sp + "\tab\r\ncd\r\n", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = plain(c.text);
        v->listhead = 1;
        if (c.from < 0) text_setcur(v->text, c.to);
        else sel_set_range(v, c.to, c.from);
        EXPECT_EQ(layout_auto_indent(v, c.cmd), 1);
        EXPECT_EQ(text_of(v), c.after);
        if (c.selfrom < 0) {
            EXPECT_EQ(v->selmode, 0u);
        } else {
            EXPECT_NE(v->selmode, 0u);
            EXPECT_EQ(sel_start(v), c.selfrom);
            EXPECT_EQ(sel_end(v), c.selto);
        }
    }
    HVIEW v = plain("abc\r\n");
    EXPECT_EQ(layout_auto_indent(v, 12345), 0);  // not a line-head command
    v->autoindent = 0;
    EXPECT_EQ(layout_auto_indent(v, LHC_TAB), 0);
    EXPECT_EQ(text_of(v), "abc\r\n");
}

TEST_F(LineIndentTest, HeadingMarksComeFromTheTextType) {
    HVIEW v = plain("abc\r\n");
    text_setcur(v->text, 2);
    EXPECT_EQ(layout_auto_indent(v, LHC_HEADING1 + 1), 1);  // no patterns: nothing
    EXPECT_EQ(text_of(v), "abc\r\n");
    v->text->texttype = preset_jtext_record();
    v->text->dockind = 21;
    EXPECT_EQ(layout_auto_indent(v, LHC_HEADING1 + 1), 1);
    EXPECT_EQ(text_of(v), "2:abc\r\n");
}

TEST_F(LineIndentTest, IncrementingTheFirstNumber) {
    struct {
        const char* in;
        int result;
        const char* out;
    } cases[] = {{"1.", 1, "2."}, {"a9b", 1, "a10b"}, {"v1.99", 1, "v2.99"}, {"999", 1, "1000"},
                 {"99999999999999999999", 1, "100000000000000000000"}, {"x", 0, "x"}, {"", 0, ""}};
    for (const auto& c : cases) {
        HTEXT t = text_newstr(c.in);
        EXPECT_EQ(text_incnumber(t), c.result) << c.in;
        EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), c.out);
        text_free(t);
    }
    HTEXT t = text_newstr("ab");
    text_setcur(t, 1);
    EXPECT_EQ(text_addtabs(t, 2), 0);
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), "a\t\tb");
    EXPECT_EQ(text_getcur(t), 3);
    text_free(t);
}
