// Outline folding on the rows of an outline-editing view, the fold lists, and the heading child
// test on a text.
#include <gtest/gtest.h>

#include "tests/view/layoutfixture.h"
#include "view/fold.h"

using namespace layouttest;

namespace {

// Lines starting with "#" are headings of the level the marks count.
int marks(HTEXT t, int64_t pos) {
    const char* p = text_posptr(t, pos);
    int n = 0;
    while (p && p[n] == '#') n++;
    return n;
}

std::string fold_list(HVIEW v) {
    HTEXT l = view_folds_save(v);
    std::string s(text_cstr(l), size_t(text_len(l)));
    text_free(l);
    return s;
}

}  // namespace

class FoldTest : public LayoutTest {
protected:
    void SetUp() override { layout_set_heading_proc(marks); }
    // An outline-editing view: headings take their level, body lines the default level 7.
    HVIEW outline(const std::string& text) {
        HVIEW v = view(text);
        v->role = 53;
        all(v);
        return v;
    }
    static std::string hidden(HVIEW v) {
        std::string s;
        for (int64_t n = 1; n <= view_line_total(v); n++) s += view_lineno_visible(v, n) ? '.' : 'x';
        return s;
    }
};

TEST_F(FoldTest, FoldingHidesTheSectionOfAHeading) {
    HVIEW v = outline("# A\nbody\n## B\nb1\n### C\nc1\n## D\nd1\n# E\ne1\n");
    ASSERT_EQ(view_line_total(v), 11);
    int32_t shown = v->layout.shownrows;
    EXPECT_EQ(view_parent_heading(v, 6), 5);
    EXPECT_EQ(view_parent_heading(v, 5), 3);
    EXPECT_EQ(view_parent_heading(v, 3), 1);
    EXPECT_EQ(view_parent_heading(v, 1), 0);
    EXPECT_EQ(view_has_children(v, 3), 1);
    EXPECT_EQ(view_has_children(v, 6), 0);

    EXPECT_NE(view_fold(v, 3, FOLD_ON), 0);
    EXPECT_EQ(hidden(v), "...xxx.....");
    EXPECT_EQ(v->layout.shownrows, shown - 3);
    EXPECT_TRUE(view_line(v, 3, 0)->flags & DLF_FOLDED);
    EXPECT_EQ(view_in_folded_section(v, 6), 1);
    EXPECT_EQ(view_in_folded_section(v, 8), 0);

    // Unfolding the parent of a folded child leaves the child's section hidden.
    view_fold(v, 1, FOLD_ON);
    EXPECT_EQ(hidden(v), ".xxxxxxx...");
    view_fold(v, 1, 0);
    EXPECT_EQ(hidden(v), "...xxx.....");
    view_fold(v, 3, 0);
    EXPECT_EQ(hidden(v), "...........");
    EXPECT_EQ(v->layout.shownrows, shown);

    EXPECT_EQ(view_next_shown_row(v, 3), 4);
    EXPECT_EQ(view_next_shown_row(v, 11), 0);
    EXPECT_EQ(view_fold(v, 99, FOLD_ON), 0);
    v->searchflags = 0x8000;  // a filtered view refuses folding and says it did
    EXPECT_NE(view_fold(v, 3, FOLD_ON), 0);
    EXPECT_EQ(hidden(v), "...........");
}

TEST_F(FoldTest, ANonHeadingRowDoesNotFold) {
    HVIEW v = view("# A\nbody\n## B\n");
    v->outlinedisp = 1;
    all(v);
    EXPECT_EQ(view_fold(v, 2, FOLD_ON), 0);
    EXPECT_EQ(view_line(v, 2, 0)->flags & (DLF_FOLDED | DLF_INFOLD), 0u);
}

TEST_F(FoldTest, FoldListsAreWrittenAndApplied) {
    std::string text;
    for (int line = 1; line <= 22; line++)
        text += line == 3 ? "# one\n" : line == 10 ? "## two\n" : line == 20 ? "# three\n" : "text\n";
    HVIEW v = outline(text);
    EXPECT_EQ(fold_list(v), "20:0,10:0,3:0");
    view_fold(v, 20, FOLD_ON);
    view_fold(v, 10, FOLD_ON);
    view_fold(v, 3, FOLD_ON);
    EXPECT_EQ(fold_list(v), "20,10,3");
    HTEXT sub = view_folds_list(v, 5, text_lineoffset(v->text, 20), 2);
    EXPECT_EQ(std::string(text_cstr(sub), size_t(text_len(sub))), "8");  // rows 5 to 19, lines less 2
    text_free(sub);

    // The list rebuilds the folds of a fresh layout.
    HVIEW w = outline(text);
    w->caretdisp = 2;
    view_folds_restore(w, "20,10,3", 0);
    EXPECT_EQ(hidden(w), hidden(v));
    EXPECT_EQ(w->caretdisp, 2);
    // "10:0" unfolds line 10 and the folded heading it lies in.
    view_folds_restore(w, "10:0", 0);
    EXPECT_EQ(hidden(w), std::string(20, '.') + "xx.");
    EXPECT_EQ(fold_list(w), "20,10:0,3:0");
    // A list that does not start with a digit applies nothing.
    view_folds_restore(w, "x,20:0", 0);
    EXPECT_EQ(fold_list(w), "20,10:0,3:0");
    view_folds_restore(w, "", 0);
    EXPECT_EQ(fold_list(w), "20,10:0,3:0");
}

// Numbers too long for a line or a flag refuse their item; the items after them still apply.
TEST_F(FoldTest, OverLongNumbersInAFoldListAreRefused) {
    std::string text;
    for (int line = 1; line <= 22; line++) text += line == 3 ? "# one\n" : line == 20 ? "# three\n" : "text\n";
    HVIEW v = outline(text);
    const char* lists[] = {"99999999999999999999999,20", "1:99999999999,20", "20,3:99999999999999999999999",
                           "18446744073709551636,20"};
    for (const char* l : lists) {
        SCOPED_TRACE(l);
        view_folds_restore(v, "20:0,3:0", 0);
        view_folds_restore(v, l, 0);
        EXPECT_EQ(fold_list(v), "20,3:0");
    }
}

TEST_F(FoldTest, AHeadingHasChildrenWhenTheNextHeadingIsDeeper) {
    HVIEW v = view("# A\nbody\n## B\nx\n# C\nend\n");
    HTEXT t = v->text;
    auto at = [&](int line) { return text_physpos(t, text_lineoffset(t, line)); };
    EXPECT_EQ(outline_has_children(t, at(1), 0), 1);
    EXPECT_EQ(outline_has_children(t, at(3), 0), 0);  // followed by a level-1 heading
    EXPECT_EQ(outline_has_children(t, at(5), 0), 0);  // the last heading
    EXPECT_EQ(outline_has_children(t, at(2), 0), 0);  // a body line
    EXPECT_EQ(outline_has_children(t, at(2), 1), 1);  // with a level given
    all(v);
    DISPLINE r = *view_line(v, 1, 0);
    EXPECT_EQ(outline_line_has_children(&r, t), 0);  // no outline level on the row
    r.level = 1;
    EXPECT_EQ(outline_line_has_children(&r, t), 1);
    EXPECT_EQ(outline_line_has_children(nullptr, t), 0);
}
