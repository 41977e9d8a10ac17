// Hiding display lines of a view: random hide, show, split and close steps against a recount of
// the shown rows; the end-of-text stop; splitting a row at a match; the paragraph operations; the
// outline fold commands; the heading move over hidden headings; revealing the caret's row; and the
// overview record's life.
#include "view/ovw.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/mem.h"
#include "draw/drawfold.h"
#include "edit/viewstr.h"
#include "tests/view/layoutfixture.h"
#include "text/search.h"
#include "ui/outline.h"
#include "view/fold.h"

using namespace layouttest;

namespace {

// Lines starting with "." are headings of the level the dots count.
int dots(HTEXT t, int64_t pos) {
    const char* p = text_posptr(t, pos);
    int n = 0;
    while (p && p[n] == '.') n++;
    return n;
}

int64_t recount(HVIEW v) {
    int64_t n = 0;
    for (int64_t k = 1; k <= view_line_total(v); k++)
        if (!(view_line(v, k, 0)->flags & (DLF_HIDDEN | DLF_INFOLD))) n++;
    return n;
}

// '.' a shown row, 'x' a hidden one.
std::string shown(HVIEW v) {
    std::string s;
    for (int64_t n = 1; n <= view_line_total(v); n++) s += (view_line(v, n, 0)->flags & DLF_HIDDEN) ? 'x' : '.';
    return s;
}

}  // namespace

class OvwTest : public LayoutTest {
protected:
    HVIEW linked(const std::string& text, uint8_t role = 0) {
        HVIEW v = view(text);
        v->role = role;
        v->text->view = v;
        all(v);
        return v;
    }
    void TearDown() override {
        for (HVIEW v : views) {
            ovw_release(v);
            v->text->view = nullptr;
        }
        LayoutTest::TearDown();
    }
    const char* ptr(HVIEW v, int64_t pos) { return text_physptr(v->text, text_physpos(v->text, pos)); }
};

TEST_F(OvwTest, RandomStepsKeepTheShownCount) {
    std::mt19937 rng(72);
    for (int round = 0; round < 30; round++) {
        std::string s;
        const int lines = 2 + int(rng() % 12);
        for (int i = 0; i < lines; i++) s += std::string(1 + rng() % 9, char('a' + i)) + (i + 1 < lines || rng() % 2 ? "\n" : "");
        HVIEW v = linked(s);
        for (int step = 0; step < 40; step++) {
            const int64_t total = view_line_total(v);
            const int64_t n = 1 + int64_t(rng() % uint64_t(total));
            DISPLINE* r = view_line(v, n, 0);
            const int64_t at = int64_t(rng() % uint64_t(text_len(v->text) + 1));
            switch (rng() % 7) {
            case 0: ovw_line_hide(v, r, int(rng() % 2)); break;
            case 1: ovw_unhide_from(v, at, int(rng() % 2)); break;
            case 2: ovw_para_set(v, ptr(v, at), int(rng() % 2)); break;
            case 3: ovw_hide_before(v, at, int(rng() % 2)); break;
            case 4: ovw_para_around(v, n, int(rng() % 2)); break;
            case 5:
                if (r->len > 1) ovw_line_split(v, r, int64_t(r->pos) + 1 + int64_t(rng() % (r->len - 1)));
                break;
            case 6: ovw_para_drop(v, ptr(v, at), int(rng() % 2)); break;
            }
            ASSERT_EQ(v->layout.shownrows, recount(v)) << "round " << round << " step " << step;
            // The rows still partition the text.
            uint64_t end = 0;
            for (int64_t k = 1; k <= view_line_total(v); k++) {
                ASSERT_EQ(view_line(v, k, 0)->pos, end);
                end += view_line(v, k, 0)->len;
            }
            ASSERT_EQ(int64_t(end), text_len(v->text));
        }
        ovw_close(v, 0);
        EXPECT_EQ(shown(v).find('x'), std::string::npos);
        EXPECT_EQ(v->layout.shownrows, recount(v));
    }
}

TEST_F(OvwTest, HidingToTheEndKeepsAnUnendedLastLine) {
    // Without a final line break the last line is the caret's only place.
    HVIEW v = linked("aa\nbb\ncc");
    ovw_unhide_from(v, 0, 1);
    EXPECT_EQ(shown(v), "xx.");
    // With one, the empty final row stays instead.
    HVIEW w = linked("aa\nbb\n");
    ovw_unhide_from(w, 0, 1);
    EXPECT_EQ(shown(w), "xx.");
    ovw_para_set(w, ptr(w, 6), 1);
    EXPECT_EQ(shown(w), "xx.");
    ovw_unhide_from(w, 3, 0);
    EXPECT_EQ(shown(w), "x..");
    EXPECT_EQ(w->layout.shownrows, recount(w));
}

TEST_F(OvwTest, SplitAtAMatch) {
    HVIEW v = linked("abcdef\nxyz\n");
    ASSERT_EQ(view_line_total(v), 3);
    // At the row's start only the mark is set.
    EXPECT_EQ(ovw_line_split(v, view_line(v, 2, 0), 7), 0);
    EXPECT_TRUE(view_line(v, 2, 0)->kindbits & DLK_MATCHPART);
    EXPECT_EQ(view_line_total(v), 3);

    view_line(v, 1, 0)->kindbits |= DLK_BREAK;
    const int32_t before = v->layout.shownrows;
    EXPECT_EQ(ovw_line_split(v, view_line(v, 1, 0), 2), 1);
    ASSERT_EQ(view_line_total(v), 4);
    EXPECT_EQ(v->layout.shownrows, before + 1);
    const DISPLINE* a = view_line(v, 1, 0);
    const DISPLINE* b = view_line(v, 2, 0);
    EXPECT_EQ(row(v, 1), "ab");
    EXPECT_EQ(row(v, 2), "cdef\n");
    EXPECT_TRUE(a->flags & DLF_HEAD);
    EXPECT_FALSE(a->flags & DLF_EOL);
    EXPECT_FALSE(a->kindbits & (DLK_BREAK | DLK_MATCHPART));
    EXPECT_FALSE(b->flags & DLF_HEAD);
    EXPECT_TRUE(b->flags & DLF_EOL);
    EXPECT_TRUE(b->kindbits & DLK_MATCHPART);
    EXPECT_EQ(view_line_of_pos(v, 3), 2);

    // A paragraph walk takes both parts; the matched part always shows around a match.
    ovw_para_around(v, 1, 1);
    EXPECT_EQ(shown(v), "x...");
    EXPECT_EQ(ovw_line_has_hidden(v, 2), 1);
    EXPECT_EQ(ovw_line_has_hidden(v, 3), 0);

    // Closing a split overview lays the text out afresh.
    v->ovw = ovw_new(v);
    v->ovw->split_mode = 1;
    ovw_close(v, 0);
    EXPECT_EQ(v->ovw, nullptr);
    all(v);
    EXPECT_EQ(rows(v), (std::vector<std::string>{"abcdef\n", "xyz\n", ""}));
    EXPECT_EQ(v->layout.shownrows, recount(v));
}

TEST_F(OvwTest, KeptLinesAndIsolation) {
    HVIEW v = linked("a\nb\nc\nd\n");
    ovw_unhide_from(v, 0, 1);
    ovw_para_keep(v, ptr(v, 2));  // "b"
    EXPECT_EQ(shown(v), "x.xx.");
    const DISPLINE* b = view_line(v, 2, 0);
    EXPECT_TRUE(b->kindbits & DLK_KEPT);
    EXPECT_EQ(ovw_line_is_isolated(v, b), 1);
    // A shown neighbour is context; a kept one is not.
    ovw_line_hide(v, view_line(v, 3, 0), 0);
    EXPECT_EQ(ovw_line_is_isolated(v, b), 0);
    ovw_para_keep(v, ptr(v, 4));
    EXPECT_EQ(ovw_line_is_isolated(v, b), 1);
    EXPECT_EQ(ovw_line_is_isolated(v, view_line(v, 1, 0)), 0);  // hidden
    EXPECT_EQ(ovw_line_is_isolated(v, nullptr), 0);
    ovw_para_drop(v, ptr(v, 2), 1);
    EXPECT_FALSE(view_line(v, 2, 0)->kindbits & DLK_KEPT);
    EXPECT_EQ(shown(v), "xx.x.");
    ovw_hide_before(v, 4, 0);
    EXPECT_EQ(shown(v), "...x.");
    ovw_unhide_from(v, 0, 0);
    for (int64_t n = 1; n <= view_line_total(v); n++) EXPECT_FALSE(view_line(v, n, 0)->kindbits & DLK_KEPT);
}

TEST_F(OvwTest, OutlineFoldCommands) {
    layout_set_heading_proc(dots);
    HVIEW v = linked(".A\na\n..B\nb\n...C\nc\n.D\nd\n", 53);
    EXPECT_EQ(outline_fold_all(v), 1);
    EXPECT_EQ(outline_fold_all(v), 0);  // all folded already
    EXPECT_EQ(outline_unfold_all(v), 1);
    EXPECT_EQ(outline_unfold_all(v), 0);
    EXPECT_EQ(v->layout.shownrows, recount(v));
    // Level 1: deeper headings with children fold, level-1 ones stay open.
    EXPECT_EQ(outline_fold_level(v, 1), 1);
    EXPECT_FALSE(view_line(v, 1, 0)->flags & DLF_FOLDED);
    EXPECT_TRUE(view_line(v, 3, 0)->flags & DLF_FOLDED);
    EXPECT_FALSE(view_line(v, 7, 0)->flags & DLF_FOLDED);
    EXPECT_EQ(outline_fold_level(v, 1), 0);
    EXPECT_EQ(outline_fold_level(v, 6), 1);
    EXPECT_FALSE(view_line(v, 3, 0)->flags & DLF_FOLDED);
    EXPECT_EQ(v->layout.shownrows, recount(v));
    // The fold mark's state in an overview: a folded heading, or one with children whose next row
    // is out of the overview. The margin's fold-mark bit, which a split overview's rows use for
    // their own, decides nothing.
    EXPECT_EQ(outline_fold_level(v, 1), 1);
    EXPECT_EQ(ovw_block_folded(v, 3), 1);
    EXPECT_EQ(ovw_block_folded(v, 1), 0);
    ovw_line_hide(v, view_line(v, 2, 0), 1);
    EXPECT_EQ(ovw_block_folded(v, 1), 1);
    view_line(v, 7, 0)->kindbits |= DLK_MATCHPART;
    ovw_line_hide(v, view_line(v, 8, 0), 1);
    EXPECT_EQ(ovw_block_folded(v, 7), 0) << "a heading without deeper ones cannot fold";
    EXPECT_EQ(ovw_block_folded(v, 99), 0);
}

// The fold marks of an overview's rows (captured: 2 folded, 1 open). A split overview's row that
// starts at a match shows a mark for the rest of its text line, folded while that is hidden;
// other rows show one when they head a block, folded while its next row is hidden.
TEST_F(OvwTest, FoldMarksOfOverviewRows) {
    layout_set_heading_proc(dots);
    HVIEW v = linked(".A\na\n..B\nb\nabcdef\n", 53);
    v->ovw = ovw_new(v);
    HTEXT cap = text_new();
    auto mark = [&](int64_t n) {
        v->rd.capture = cap;
        v->capsign = 0;
        draw_fold_mark_of_line(v, 30, n, view_line(v, n, 0), 0);
        v->rd.capture = nullptr;
        return int(v->capsign);
    };
    ovw_line_hide(v, view_line(v, 2, 0), 1);
    EXPECT_EQ(ovw_row_can_fold(v, view_line(v, 1, 0)), 1);
    EXPECT_EQ(mark(1), 2) << "its block is out of the overview";
    EXPECT_EQ(mark(3), 1);
    EXPECT_EQ(ovw_row_can_fold(v, view_line(v, 2, 0)), 0);
    // Split at the match "def": the row of "abc" is hidden, the match's row keeps its mark.
    v->ovw->split_mode = 1;
    ASSERT_EQ(ovw_line_split(v, view_line(v, 5, 0), 14), 1);
    ovw_line_hide(v, view_line(v, 5, 0), 1);
    const DISPLINE* match = view_line(v, 6, 0);
    ASSERT_TRUE(match->kindbits & DLK_MATCHPART);
    EXPECT_EQ(ovw_split_row(v, match), 1);
    EXPECT_EQ(mark(6), 2) << "the rest of its text line is hidden";
    ovw_line_hide(v, view_line(v, 5, 0), 0);
    EXPECT_EQ(mark(6), 1);
    text_free(cap);
}

TEST_F(OvwTest, HeadingMovesAndTheCaretRow) {
    HVIEW v = linked(".A\na\n.B\nb\n.C\nc");
    v->text->notypeauto = 1;
    HTEXT t = v->text;
    struct Step {
        int64_t from;
        int flags;
        int want;
        int64_t at;
    } steps[] = {
        {0, 0, 1, 5},           // A to B
        {5, 0, 1, 10},          // B to C
        {10, 0, 0, 14},         // after the last heading: the end
        {10, OGH_BACK, 1, 5},
        {5, OGH_BACK, 1, 0},
        {0, OGH_BACK, 0, 0},    // before the first: position 0
    };
    for (const Step& s : steps) {
        text_setcur(t, s.from);
        EXPECT_EQ(outline_goto_heading(t, s.flags), s.want) << s.from << "/" << s.flags;
        EXPECT_EQ(text_getcur(t), s.at) << s.from << "/" << s.flags;
    }
    // A hidden heading is passed over with bit 2 and revealed without it.
    ovw_line_hide(v, view_line(v, view_line_of_pos(v, 5), 0), 1);
    const int32_t shown_before = v->layout.shownrows;
    text_setcur(t, 0);
    EXPECT_EQ(outline_goto_heading(t, OGH_SKIP_HIDDEN), 1);
    EXPECT_EQ(text_getcur(t), 10);
    text_setcur(t, 0);
    EXPECT_EQ(outline_goto_heading(t, OGH_REVEAL), 1);
    EXPECT_EQ(text_getcur(t), 5);
    EXPECT_EQ(v->layout.shownrows, shown_before + 1);
    EXPECT_EQ(ovw_expand_cursor(v), 0);  // shown already
    EXPECT_EQ(v->layout.shownrows, shown_before + 1);
}

TEST_F(OvwTest, RecordLife) {
    HVIEW v = linked("one two\nthree\n");
    text_setcur(v->text, 4);
    OVWSTATE* o = ovw_new(v);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->saved_caret, 4u);
    o->kind = OVW_KEYWORD;
    o->pattern_text = text_newstr("two");
    o->ruby_first = static_cast<char*>(mem_dup("x", 2));
    o->kw_pos = static_cast<uint64_t*>(mem_zalloc(16));
    v->ovw = o;
    EXPECT_EQ(view_overview_state(v), o);
    ovw_pattern_refresh(v);
    ASSERT_NE(o->pattern, nullptr);
    EXPECT_STREQ(o->pattern_str, "two");
    EXPECT_EQ(o->pattern_len, 3);
    EXPECT_STREQ(view_get_info_str(v, VIEWVAL_OVW_PATTERN), "two");
    EXPECT_STREQ(view_get_info_str(v, 668), "x");
    EXPECT_EQ(text_findpat(v->text, 0, text_len(v->text), o->pattern), 4);
    ovw_unhide_from(v, 0, 1);
    v->foldactive = 1;
    text_setcur(v->text, 10);
    ovw_close(v, 1);  // back to where it began
    EXPECT_EQ(text_getcur(v->text), 4);
    EXPECT_EQ(v->ovw, nullptr);
    EXPECT_EQ(v->foldactive, 0u);
    EXPECT_EQ(shown(v), "...");
    ovw_release(v);  // nothing left to release
    ovw_free(nullptr);
}
