// Accepting a candidate into the target view: the typed word replaced, markup the candidate
// repeats removed, the parameter list selected or the caret at "<>", snippets indented, and
// candidates of the same source keeping their positions while the popup stays open.
#include "smart/qinaccept.h"

#include <gtest/gtest.h>

#include <string>

#include "edit/sel.h"
#include "settings/prefs.h"
#include "smart/qin.h"
#include "tests/edit/editfixture.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/textline.h"
#include "text/textstr.h"

namespace {

using edittest::EditTest;

class QinAcceptTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        qin_pop = {};
    }
    void TearDown() override {
        qin_pop = {};
        cfg_prefs.qinopt = 0;
        EditTest::TearDown();
    }
    // A list view over the one candidate line.
    HVIEW list_view(const std::string& line) {
        HVIEW lv = edit_view(line + "\r\n");
        text_rewind(lv->text);
        return lv;
    }
};

TEST_F(QinAcceptTest, CandidatesReplaceTheTypedWord) {
    struct Case {
        const char* what;
        std::string before;
        int64_t word, len;  // the typed word's range
        std::string line;
        std::string after;
        int64_t caret, selfrom;  // selfrom -1: no selection
    } cases[] = {
        {"a plain word", "x sta y", 2, 3, "t:1\tstat_info", "x stat_info y", 11, -1},
        {"a symbol kind goes in as a field", "f(co)", 2, 2, "q:func type:c\tcount_items\tint", "f(count_items)", 13, -1},
        // "<d" typed: the word is "d" behind the "<" the candidate repeats.
        {"an html tag after a typed less-than sign", "a <d", 3, 1, "type:html\t<div>", "a <div>", 7, -1},
        {"two repeated markup bytes", "x </d", 4, 1, "t:95 f:2\t</div>", "x </div>", 8, -1},
        {"the caret at the mark with the parameters", "pr", 0, 2, "c:1\tprintf(<>)", "printf()", 7, -1},
        {"the arguments selected without a mark", "pr", 0, 2, "c:1\tprintf(fmt, n)", "printf(fmt, n)", 13, 7},
        {"no pending word: inserted at the caret", "ab", -1, 0, "t:1\tXY", "aXYb", 3, -1},
        {"a line without a candidate only removes the word", "x sta", 2, 3, "t:1", "x ", 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = edit_view(c.before);
        go(v, c.word >= 0 ? c.word + c.len : 1);
        v->imecompstart = c.word;
        v->imecomplen = uint16_t(c.len);
        qin_pop.target = v;
        HVIEW lv = list_view(c.line);
        EXPECT_EQ(qin_accept(lv, 0), v);
        EXPECT_EQ(text_of(v->text), c.after);
        EXPECT_EQ(text_getcur(v->text), c.caret);
        if (c.selfrom >= 0) {
            EXPECT_EQ(sel_start(v), c.selfrom);
            EXPECT_EQ(sel_end(v), c.caret);
        }
        EXPECT_EQ(v->imecompstart, -1);  // the pending range is cleared
        qin_pop = {};
    }
}

TEST_F(QinAcceptTest, SnippetLinesTakeTheIndentation) {
    HVIEW v = edit_view("\t\tif\nend\n");
    v->text->lfmode = 1;
    go(v, 4);
    v->imecompstart = 2;
    v->imecomplen = 2;
    qin_pop.target = v;
    HVIEW lv = list_view("t:1\tif (<>) {\r  body;\r}");
    qin_accept(lv, 0);
    EXPECT_EQ(text_of(v->text), "\t\tif () {\n\t\t  body;\n\t\t}\nend\n");
    EXPECT_EQ(text_getcur(v->text), 6);  // at the mark
}

TEST_F(QinAcceptTest, NothingWithoutATargetOrInWholeTextMode) {
    HVIEW lv = list_view("t:1\tword");
    EXPECT_EQ(qin_accept(lv, 0), nullptr);
    HVIEW v = edit_view("ab");
    v->qinwhole = 1;
    qin_pop.target = v;
    EXPECT_EQ(qin_accept(lv, 0), nullptr);
    EXPECT_EQ(text_of(v->text), "ab");
}

TEST_F(QinAcceptTest, KeptOpenCandidatesOfTheSourceMoveWithTheInsertion) {
    cfg_prefs.qinopt = QINO_KEEPOPEN;
    HVIEW v = edit_view("ab cd ef");
    text_linetabinit(v->text);  // documents have one; the change hooks run through it
    go(v, 1);
    v->imecompstart = 0;
    v->imecomplen = 1;
    qin_pop.target = v;
    const std::string src = std::to_string(int64_t(reinterpret_cast<intptr_t>(v->text)));
    HVIEW lv = edit_view("t:1\tabcdef\r\nt:1 src:" + src + " para:6\tef\r\n");
    text_rewind(lv->text);
    qin_accept(lv, 0);
    EXPECT_EQ(text_of(v->text), "abcdefb cd ef");
    // "ef" stood at 6 and now stands at 11.
    EXPECT_NE(text_of(lv->text).find("para:11"), std::string::npos) << text_of(lv->text);
}

}  // namespace
