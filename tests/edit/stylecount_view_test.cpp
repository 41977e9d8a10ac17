// Statistics of a view: the ranges style_count's flags choose.
#include <string>

#include "edit/caret.h"
#include "edit/editfixture.h"
#include "edit/sel.h"
#include "text/stylecount.h"
#include "text/text.h"

namespace {

using edittest::EditTest;

class StyleCountViewTest : public EditTest {
protected:
    HVIEW open(const std::string& bytes, int64_t caret) {
        HVIEW v = edit_view(bytes);
        v->text->notypeauto = 1;  // headings by leading dots
        for (int i = 0; i < 7; i++) v->text->weights[i] = uint8_t(i + 1);
        text_setcur(v->text, caret);
        caret_sync(v);
        return v;
    }
    static STATTOTALS count(HVIEW v, int flags, int* answer = nullptr) {
        STATTOTALS s{};
        int r = style_count(v, &s, flags);
        if (answer) *answer = r;
        return s;
    }
};

TEST_F(StyleCountViewTest, TheFlagsChooseTheRange) {
    // ".a" heading, two body lines, ".b" heading, one line; the caret in "xyz".
    const std::string text = ".a\nab cd\nxyz\n.b\nq\n";
    HVIEW v = open(text, 9);
    text_linetabinit(v->text);
    style_count(v, nullptr, 0);  // a background step counts every line of this short text
    while (style_count_some(v->text)) {
    }

    STATTOTALS whole = count(v, 0);
    EXPECT_TRUE(whole.flags & STAT_COMPLETE);
    EXPECT_EQ(whole.chars, 13u);
    EXPECT_EQ(whole.words, 6u);  // a, ab, cd, xyz, b, q
    EXPECT_EQ(whole.weighted, 12u * 1 + 1u * 5 + 5u * 3);  // every line end counts W2

    STATTOTALS line = count(v, STATF_LINE);
    EXPECT_EQ(line.chars, 3u);
    EXPECT_EQ(line.weighted, 3u);  // without the line end

    STATTOTALS section = count(v, STATF_SECTION);
    EXPECT_TRUE(section.flags & STAT_COMPLETE);
    EXPECT_EQ(section.chars, 8u);  // "ab cd" and "xyz"
    EXPECT_EQ(section.mlines, 2u);

    STATTOTALS tocaret = count(v, STATF_TOCARET);
    EXPECT_EQ(tocaret.chars, 2u + 5u);
    STATTOTALS toline = count(v, STATF_TOLINE);
    EXPECT_EQ(toline.chars, 2u + 5u + 3u);

    int answer = -1;
    count(v, STATF_SELECTION, &answer);
    EXPECT_EQ(answer, 0);  // no selection
    sel_set_range(v, 7, 4);
    STATTOTALS sel = count(v, STATF_SELECTION, &answer);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(sel.chars, 3u);  // "b c"
    EXPECT_EQ(sel.words, 2u);
    for (uint32_t mode : {1740u, 3156u}) {
        v->selmode = mode;
        count(v, STATF_SELECTION, &answer);
        EXPECT_EQ(answer, 0) << mode;
    }
}

TEST_F(StyleCountViewTest, LinesNotCountedYetMakeTheTotalsIncomplete) {
    HVIEW v = open("one\ntwo\nthree\n", 0);
    text_linetabinit(v->text);
    STATTOTALS s = count(v, 0);
    EXPECT_FALSE(s.flags & STAT_COMPLETE);
    style_count(v, nullptr, 0);
    s = count(v, 0);
    EXPECT_TRUE(s.flags & STAT_COMPLETE);
    EXPECT_EQ(s.chars, 11u);
    // An edit leaves its line to count again.
    text_setcur(v->text, 4);
    text_insert(v->text, "X", 0);
    EXPECT_FALSE(count(v, 0).flags & STAT_COMPLETE);
    style_count_reset(v);
    style_count(v, nullptr, 0);
    s = count(v, 0);
    EXPECT_TRUE(s.flags & STAT_COMPLETE);
    EXPECT_EQ(s.chars, 12u);
}

}  // namespace
