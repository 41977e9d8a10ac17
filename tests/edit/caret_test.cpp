// The caret and the text cursor in step on a wrapped Japanese text with a folded heading: the
// seam of a wrapped line, a cursor in the fold, the caret bounds, a frozen caret and a bulk
// change; a randomised round trip over every character boundary; the edit range.
#include <gtest/gtest.h>

#include <random>

#include "tests/edit/editfixture.h"
#include "text/linetab.h"
#include "view/fold.h"
#include "view/viewkind.h"

using namespace edittest;

class CaretTest : public EditTest {
protected:
    // Rows at 80 px: 1 "# 見\n" (0, 5), 2-4 the body in parts of five characters (5, 15, 25),
    // 5 "# 次\n" (30), 6 "たちつ\n" (35), 7 the empty last row (42).
    HVIEW fixture(bool folded) {
        layout_set_heading_proc(heading_marks);
        HVIEW v = edit_view(sjis("# 見\nあいうえおかきくけこさし\n# 次\nたちつ\n"), 80, false);
        v->hidelines = 1;
        if (folded) {
            // The first heading folded: its section's rows are not shown.
            view_line(v, 1, 0)->flags |= DLF_FOLDED;
            for (int64_t n = 2; n <= 4; n++) view_line(v, n, 0)->flags |= DLF_INFOLD;
        }
        return v;
    }
};

TEST_F(CaretTest, TheFixtureIsLaidOutAsTheTableExpects) {
    HVIEW v = fixture(true);
    std::vector<std::pair<uint64_t, bool>> rows;
    for (int64_t n = 1; n <= view_line_total(v); n++) rows.push_back({view_line(v, n, 0)->pos, view_lineno_visible(v, n) != 0});
    EXPECT_EQ(rows, (std::vector<std::pair<uint64_t, bool>>{
                        {0, true}, {5, false}, {15, false}, {25, false}, {30, true}, {35, true}, {42, true}}));
}

TEST_F(CaretTest, CaretFromTextPlacesTheCaretByTheTable) {
    struct Case {
        const char* name;
        bool folded;
        int64_t cursor;
        int flags;
        int64_t bstart, bend;  // caret bounds (equal: none)
        int64_t line, column;  // expected caret
    } cases[] = {
        {"seam without 0x01", false, 15, 0, 0, 0, 3, 0},
        {"seam with 0x01", false, 15, CFT_SEAM, 0, 0, 2, 10},
        {"inside a row with 0x01", false, 17, CFT_SEAM, 0, 0, 3, 2},
        {"hard line start with 0x01", false, 30, CFT_SEAM, 0, 0, 5, 0},
        {"text start", false, 0, 0, 0, 0, 1, 0},
        {"text end", false, 42, 0, 0, 0, 7, 0},
        {"in the fold", true, 17, 0, 0, 0, 5, 0},
        {"in the fold, 0x04", true, 17, CFT_ABOVE, 0, 0, 1, 4},
        {"keep the line", false, 17, CFT_KEEPLINE, 0, 0, 1, 17},
        {"bounds: at the end", false, 25, 0, 5, 25, 4, 0},
        {"bounds: one past the end", false, 27, 0, 5, 25, 3, 8},
        {"bounds: before the start", false, 2, 0, 5, 25, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = fixture(c.folded);
        v->text->boundstart = c.bstart;
        v->text->boundend = c.bend;
        text_setcur(v->text, c.cursor);
        caret_from_text(v, c.flags);
        EXPECT_EQ(v->caretdisp, c.line);
        EXPECT_EQ(int64_t(v->vc.column), c.column);
        EXPECT_EQ(v->vc.insync, 0u);
        EXPECT_EQ(v->vc.pagecache, -1);
    }
}

TEST_F(CaretTest, AFrozenCaretOrABulkChangeLeavesTheCaret) {
    HVIEW v = fixture(false);
    v->caretdisp = 2;
    v->vc.column = 4;
    text_setcur(v->text, 35);
    v->cb.flags |= CB_CARETFREEZE1;
    caret_sync(v);
    EXPECT_EQ(v->caretdisp, 2);
    v->cb.flags &= uint16_t(~CB_CARETFREEZE);
    v->text->bulk = 1;
    caret_sync(v);
    EXPECT_EQ(v->caretdisp, 2);
    v->text->bulk = 0;
    caret_sync(v);
    EXPECT_EQ(v->caretdisp, 6);
    EXPECT_EQ(caret_offset(v), 35);
    caret_sync(nullptr);
    EXPECT_EQ(caret_offset(nullptr), -1);
}

TEST_F(CaretTest, EveryBoundaryOfAVisibleRowComesBack) {
    HVIEW v = fixture(true);
    std::mt19937 rng(25);
    std::string bytes = text_of(v->text);
    std::vector<bool> starts = layouttest::char_starts(bytes);
    std::vector<int64_t> cursors;
    for (int64_t n = 1; n <= view_line_total(v); n++) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!view_line_visible(v, r)) continue;
        // The boundary after a line break belongs to the next row.
        uint64_t last = r->pos + r->len - ((r->flags & DLF_EOL) ? 1 : 0);
        for (uint64_t p = r->pos; p <= last; p++)
            if (p < starts.size() && starts[p]) cursors.push_back(int64_t(p));
    }
    std::shuffle(cursors.begin(), cursors.end(), rng);
    ASSERT_GT(cursors.size(), 10u);
    const int flagsets[] = {0, CFT_SEAM, CFT_ABOVE, CFT_SEAM | CFT_ABOVE};
    for (int64_t p : cursors) {
        int flags = flagsets[rng() % 4];
        SCOPED_TRACE(testing::Message() << "cursor " << p << " flags " << flags);
        text_setcur(v->text, p);
        caret_from_text(v, flags);
        EXPECT_EQ(caret_offset(v), p);
        text_setcur(v->text, 0);
        EXPECT_EQ(caret_to_text(v), 1);
        EXPECT_EQ(text_getcur(v->text), p);
    }
    // The caret on a hidden row has no offset.
    v->caretdisp = 3;
    EXPECT_EQ(caret_offset(v), -1);
    EXPECT_EQ(caret_goto_line(v, 99), 0);
    EXPECT_EQ(v->caretdisp, 0);
    EXPECT_EQ(caret_to_text(v), 0);
}

TEST_F(CaretTest, GotoLineAndLineEnd) {
    HVIEW v = fixture(false);
    EXPECT_EQ(caret_goto_line(v, 3), 1);
    EXPECT_EQ(v->caretdisp, 3);
    EXPECT_EQ(text_getcur(v->text), 15);
    EXPECT_EQ(caret_at_line_end(v), 0);
    text_setcur(v->text, 25);
    EXPECT_EQ(caret_at_line_end(v), 1);
    EXPECT_EQ(caret_goto_line(nullptr, 1), 0);
}

TEST_F(CaretTest, CaretBoundsHelpers) {
    HVIEW v = fixture(false);
    HTEXT t = v->text;
    EXPECT_EQ(caret_clamp_bounds(t, 40), 40);
    EXPECT_EQ(caret_outside_bounds(t, 40), 0);
    t->boundstart = 5;
    t->boundend = 25;
    EXPECT_EQ(caret_bounds_last(t), 23);
    EXPECT_EQ(caret_clamp_bounds(t, 26), 23);
    EXPECT_EQ(caret_clamp_bounds(t, 24), 24);
    EXPECT_EQ(caret_outside_bounds(t, 25), 1);
    EXPECT_EQ(caret_outside_bounds(t, 24), 0);
    EXPECT_EQ(caret_outside_bounds(t, 4), 1);
}

TEST_F(CaretTest, TheEditRangeNarrowsInItsOrder) {
    struct Case {
        const char* name;
        void (*setup)(HVIEW v, HVIEW main);
        int64_t start, end;
    } cases[] = {
        {"whole text", [](HVIEW, HVIEW) {}, 0, 42},
        {"caret bounds", [](HVIEW v, HVIEW) { v->text->boundstart = 5, v->text->boundend = 25; }, 5, 23},
        {"line limit", [](HVIEW v, HVIEW) { v->linelimit = 2; }, 5, 29},
        {"missing line", [](HVIEW v, HVIEW) { v->linelimit = 9; }, 0, 0},
        {"field view", [](HVIEW v, HVIEW) { v->kind = int32_t(VIEWKIND_FIELD); }, 5, 15},
        {"field view, last row of its line", [](HVIEW v, HVIEW) { v->kind = int32_t(VIEWKIND_FIELD), v->caretdisp = 4; }, 25, 29},
        {"a document with a main view", [](HVIEW, HVIEW m) { m->mainview = 1; }, 0, 42},
        {"a mail message with a main view", [](HVIEW v, HVIEW m) { m->mainview = 1, v->mailmsg = 1; }, 42, 42},
        {"property list", [](HVIEW v, HVIEW) { v->kind = int32_t(VIEWKIND_PROPLIST); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = fixture(false);
        HVIEW main = view(false);
        main->text = v->text;
        v->nextview = main;
        v->caretdisp = 2;
        c.setup(v, main);
        int64_t s = -1, e = -1;
        EXPECT_EQ(view_edit_range(v, &s, &e), c.start);
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(e, c.end);
        main->text = nullptr;
        v->nextview = nullptr;
    }
}

TEST_F(CaretTest, ClearingTheLimitsDropsBoth) {
    HVIEW v = fixture(false);
    v->fieldlimit = 2;
    caret_edit_limit_clear(v);
    EXPECT_EQ(v->fieldlimit, 2u);  // only a line limit is cleared, with the field limit
    v->linelimit = 2;
    caret_edit_limit_clear(v);
    EXPECT_EQ(v->linelimit, 0u);
    EXPECT_EQ(v->fieldlimit, 0u);
}

TEST_F(CaretTest, SnapLineFindsTheNearestVisibleRow) {
    HVIEW v = fixture(true);
    EXPECT_EQ(caret_snap_line(v, 3, 0), 5);
    EXPECT_EQ(caret_snap_line(v, 3, 1), 1);
    EXPECT_EQ(caret_snap_line(v, 5, 1), 5);
    v->hidelines = 0;
    EXPECT_EQ(caret_snap_line(v, 3, 0), 3);  // no line can be hidden: as asked
}

TEST_F(CaretTest, InOutlineModeTheRangeIsTheCaretSection) {
    HVIEW v = fixture(false);
    view_line(v, 1, 0)->level = 1;
    view_line(v, 5, 0)->level = 1;
    v->outlinemode = 1;
    v->caretdisp = 3;
    int64_t s, e;
    view_edit_range(v, &s, &e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 29);  // before the line break ahead of the next heading
    v->caretdisp = 5;
    view_edit_range(v, &s, &e);
    EXPECT_EQ(s, 30);
    EXPECT_EQ(e, 42);  // no heading follows: the start of the last row
}

TEST_F(CaretTest, AnOutlineViewUnfoldsForTheCursorAndTakesTheLineHead) {
    layout_set_heading_proc(heading_marks);
    HVIEW v = edit_view("# A\nbody\n# B\nb\n", 0, false);
    v->role = 53;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    v->toprow = v->caretdisp = 1;
    ASSERT_NE(view_fold(v, 1, FOLD_ON), 0);
    ASSERT_FALSE(view_lineno_visible(v, 2));
    text_setcur(v->text, 6);
    caret_from_text(v, 0);
    EXPECT_EQ(v->caretdisp, 2);
    EXPECT_TRUE(view_lineno_visible(v, 2));
    EXPECT_EQ(v->vc.column, 2u);  // role 53 keeps the column
    v->role = 0;
    v->kind = 943213586;          // an outline list: the caret goes to the line head
    text_setcur(v->text, 7);
    caret_from_text(v, 0);
    EXPECT_EQ(v->caretdisp, 2);
    EXPECT_EQ(v->vc.column, 0u);
}

TEST_F(CaretTest, CaretBoundsFollowEdits) {
    HVIEW v = fixture(false);
    HTEXT t = v->text;
    ASSERT_NE(text_linetabinit(t), nullptr);  // edits are told to the text's line table
    t->boundstart = 5;
    t->boundend = 25;
    put(t, 2, "ab");  // before the bounds
    EXPECT_EQ(t->boundstart, 7);
    EXPECT_EQ(t->boundend, 27);
    put(t, 10, "x");  // inside
    EXPECT_EQ(t->boundstart, 7);
    EXPECT_EQ(t->boundend, 28);
    text_setcur(t, 0);
    text_delete(t, 9);  // across the start
    EXPECT_EQ(t->boundstart, 0);
    EXPECT_EQ(t->boundend, 19);
}

TEST_F(CaretTest, ADiaryDayStartTakesTheLastLineAtItsOffset) {
    HVIEW v = edit_view("ab\n\n\ncd\n", 0, false);
    // Two empty day headings before the day's entry, all three starting at offset 3.
    for (int64_t n : {2, 3}) {
        DISPLINE* r = view_line(v, n, 0);
        r->pos = 3, r->len = 0, r->flags = DLF_DAY;
    }
    DISPLINE* entry = view_line(v, 4, 0);
    entry->pos = 3, entry->len = 5;
    v->kind = int32_t(VIEWKIND_DIARY);
    text_setcur(v->text, 3);
    caret_from_text(v, 0);
    EXPECT_EQ(v->caretdisp, 4);
    EXPECT_EQ(caret_goto_line(v, 2), 1);  // onto a day heading: the caret stays there
    EXPECT_EQ(v->caretdisp, 2);
    EXPECT_EQ(caret_offset(v), 3);
    text_setcur(v->text, 0);
    caret_from_text(v, 0);
    EXPECT_EQ(v->caretdisp, 1);
}

TEST_F(CaretTest, AFieldLimitKeepsTheRangeToOneTabField) {
    HVIEW v = edit_view("a\tbc\td\nnext\n", 0, false);
    v->fieldlimit = 2;
    int64_t s, e;
    view_edit_range(v, &s, &e);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 4);
    v->fieldlimit = 5;  // no such field: the caret's line
    view_edit_range(v, &s, &e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 6);
}
