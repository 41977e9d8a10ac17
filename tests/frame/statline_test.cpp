// The text of a smart status bar from its definition: literals, fields and the blank between
// them, line breaks, command buttons, the count forms, and the bar view's text and record.
#include <gtest/gtest.h>

#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "frame/statline.h"
#include "tests/edit/editfixture.h"
#include "text/stylecount.h"
#include "text/textstr.h"
#include "view/displine.h"
#include "view/viewwnd.h"

namespace {

using viewtest::sjis;

class StatLine : public edittest::EditTest {
protected:
    // A view of n lines "line k" (the last one without a line end), laid out to the end, the caret on line `caret`.
    HVIEW lines_view(int n, int caret) {
        std::string s;
        for (int k = 1; k <= n; k++) s += "line " + std::to_string(k) + (k < n ? "\n" : "");
        HVIEW v = edit_view(s);
        go(v, text_linepos(v->text, caret));
        return v;
    }
    static int64_t text_linepos(HTEXT t, int line) {
        const std::string all = text_string(t);
        size_t at = 0;
        for (int k = 1; k < line && at != std::string::npos; k++) at = all.find('\n', at) + 1;
        return int64_t(at);
    }
};

TEST_F(StatLine, DefinitionsGiveTheirText) {
    HVIEW v = lines_view(340, 12);
    ASSERT_NE(v->layoutstate & LS_END, 0) << "the fixture lays the text out to its end";
    struct Case {
        const char* def;
        std::string text;
    };
    const Case cases[] = {
        {"\"Ln \" LINEP", "Ln 12/340" + sjis("行")},
        {"INSOVR FEDIT", sjis("挿入 編集")},                         // one blank between two fields
        {"INSOVR \"|\" FEDIT", sjis("挿入|編集")},                    // a literal takes its place
        {"   insovr    fedit  ", sjis("挿入 編集")},                  // blanks around words, names in any case
        {"INSOVR XYZZY FEDIT", sjis("挿入 編集")},                    // a word that is no field writes nothing
        {"\"a\" LF \"b\"", "a\r\nb"},                                // a line break does not reset the blank
        {"INSOVR LF FEDIT", sjis("挿入\r\n 編集")},
        {"\"a\"\t\"b\"", "a"},                                       // the definition ends at its TAB
        {"\"to the end", "to the end"},                               // a literal left open
        {"\"[\" LFCODE \"]\"", "[LF]"},
        {"\"[\" CHCODE \"]\"", "[SJIS]"},
        {"LINE \",\" LOCATE", "12,1"},                                // LINE the line, LOCATE the column
        {"IME", "\x1F" "box\x1E" "A\x1F/box\x1E"},
        {"cmd://SAVE", "\x1F" "cmd\x1D=save\x1D" "d=save\x1E"},
        {"\"x\" cmd://SAVE\"Keep it\" \"y\"", "x \x1F" "cmd\x1D=save\x1D" "d=Keep it\x1Ey"},
        {"cmd://", ""},                                               // no command: skipped
    };
    v->text->newline = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.def);
        int lines = 0;
        EXPECT_EQ(statline_text(v, nullptr, c.def, &lines), c.text);
        EXPECT_EQ(lines, 1 + int(std::count(c.text.begin(), c.text.end(), '\n')));
    }
    // A command with a check state gets a check-box icon before its button, as the menu checks it.
    char name[16];
    const std::string button = std::string("cmd://") + id_name(846328, name);
    const std::string off = statline_text(v, nullptr, button.c_str(), nullptr);
    v->itemmode = 1;
    const std::string on = statline_text(v, nullptr, button.c_str(), nullptr);
    v->itemmode = 0;
    EXPECT_EQ(off.rfind("\x1Fg\x1D=", 0), 0u) << off;
    EXPECT_EQ(on.rfind("\x1Fg\x1D=", 0), 0u) << on;
    EXPECT_NE(on, off);
    EXPECT_EQ(on.substr(on.find("\x1E") + 1), off.substr(off.find("\x1E") + 1));  // the same button
    // While the layout runs the totals are being counted.
    v->layoutstate &= uint16_t(~LS_END);
    EXPECT_EQ(statline_text(v, nullptr, "\"Ln \" LINEP", nullptr), "Ln 12/" + sjis("計算中"));
    EXPECT_EQ(statline_text(v, nullptr, "PAGES", nullptr), sjis("計算中"));
    v->layoutstate |= LS_END;
    EXPECT_EQ(statline_text(v, nullptr, "PAGES", nullptr), sjis("---頁"));
}

TEST_F(StatLine, LineEndAndCodeByTextAndNothingInHexViews) {
    HVIEW v = lines_view(3, 1);
    const struct {
        int newline;
        const char* name;
    } ends[] = {{0, "CR+LF"}, {1, "CR"}, {2, "LF"}, {3, "CR+LF"}};
    for (const auto& e : ends) {
        v->text->newline = uint32_t(e.newline) & 3;
        EXPECT_EQ(statline_text(v, nullptr, "LFCODE", nullptr), e.name) << e.newline;
    }
    v->text->code = 27942;
    EXPECT_EQ(statline_text(v, nullptr, "CHCODE", nullptr), "UTF8");
    v->hexbytes = 1;
    EXPECT_EQ(statline_text(v, nullptr, "\"[\" LFCODE \"|\" CHCODE \"]\"", nullptr), "[|]");
}

TEST_F(StatLine, CountForms) {
    auto pages = [](uint32_t mlines, bool complete) {
        STATTOTALS c{};
        c.mlines = mlines;
        c.flags = complete ? STAT_COMPLETE : 0;
        std::string s;
        count_pages_text(s, c);
        return s;
    };
    EXPECT_EQ(pages(0, true), "0");
    EXPECT_EQ(pages(25, true), "1.2");
    EXPECT_EQ(pages(40, true), "2");
    EXPECT_EQ(pages(2005, true), "100.2");
    EXPECT_EQ(pages(2025, true), "102");
    EXPECT_EQ(pages(21, true), "1.1");  // half of one line rounds up to a tenth
    EXPECT_EQ(pages(25, false), "1.2.");
    STATTOTALS c{};
    c.weighted = 7;
    c.chars = 12;
    c.words = 3;
    c.flags = STAT_COMPLETE;
    std::string s;
    count_text(s, SLF_CHC, c);
    EXPECT_EQ(s, "3.5");
    c.flags = 0;
    s.clear();
    count_text(s, SLF_CHC, c);
    EXPECT_EQ(s, "3.5.");
    s.clear();
    count_text(s, SLF_UNIS, c);
    count_text(s, SLF_WORDS, c);
    EXPECT_EQ(s, "12" + sjis("字") + "3" + sjis("語"));
}

TEST_F(StatLine, RenderSetsTheBarTextOnceAndStartsTheCountTimerOnce) {
    HVIEW v = lines_view(3, 2);
    HVIEW bar = view_create(nullptr, v->hwnd, 0x8007, 30200, 0);
    ASSERT_NE(bar, nullptr);
    view_set_info(bar, VI_READ, 1);
    statline_render(v, bar, "\"L\" LINE LF UNIS");
    const std::string shown = text_string(bar->text);
    EXPECT_EQ(shown.substr(0, 5), "L2\r\n ") << shown;
    ASSERT_NE(bar->datarec, nullptr);
    EXPECT_EQ(rec_getint(bar->datarec, STATLINE_KEY_LINES), 2);
    EXPECT_EQ(rec_getint(bar->datarec, STATLINE_KEY_COUNTED), 1);
    EXPECT_EQ(view_get_info(bar, VI_READ), 1) << "read-only again after the change";
    const int32_t changes = bar->text->modcount;
    statline_render(v, bar, "\"L\" LINE LF UNIS");
    EXPECT_EQ(bar->text->modcount, changes) << "an equal text is not set again";
    statline_render(v, nullptr, "\"L\"");
    statline_render(v, bar, nullptr);
    EXPECT_EQ(text_string(bar->text), shown);
    DestroyWindow(bar->hwnd);
}

}  // namespace
