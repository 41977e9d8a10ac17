// Caret stops and unit steps: menu separators and disabled items, a tag-only line in form display,
// property-list levels, hidden rows, n = 0, the paging form of the outline, wrapped rows and
// CR LF, the edit range and the mark pair, half bytes of a hex view.
#include <gtest/gtest.h>

#include "base/mem.h"
#include "edit/caretstop.h"
#include "tests/edit/editfixture.h"
#include "view/fold.h"
#include "view/viewkind.h"

using namespace edittest;

class CaretStopTest : public EditTest {};

TEST_F(CaretStopTest, VerticalStepsPassOverLinesThatHoldNoCaret) {
    struct Case {
        const char* name;
        int32_t kind;
        const char* text;
        int form, proplevels;
        int64_t from, n, check, expect;
    };
    const Case cases[] = {
        {"menu down skips - and disabled", VIEWKIND_MENU, "NEW\ta\n-\nOPEN(2)\tb\nSAVE\tc\n", 0, 0, 1, 1, 1, 4},
        {"menu up", VIEWKIND_MENU, "NEW\ta\n-\nOPEN(2)\tb\nSAVE\tc\n", 0, 0, 4, -1, 1, 1},
        {"menu two stops down", VIEWKIND_MENU, "A\n-\nB\n-\nC\n", 0, 0, 1, 2, 1, 5},
        {"without the check every shown line", VIEWKIND_MENU, "NEW\ta\n-\nOPEN(2)\tb\n", 0, 0, 1, 1, 0, 2},
        {"beyond the last line stays", 0, "a\nb\n", 0, 0, 2, 5, 1, 3},
        {"up not below line 1", 0, "a\nb\n", 2, 0, 2, -5, 1, 1},
        {"n 0 on a stop", VIEWKIND_MENU, "A\n-\nB\n", 0, 0, 1, 0, 1, 1},
        {"n 0 off a stop: the next one", VIEWKIND_MENU, "A\n-\nB\n", 0, 0, 2, 0, 1, 3},
        {"form display: a tag alone is no stop", 0, "a\n<\nb\n", 1, 0, 1, 1, 1, 3},
        {"form display off", 0, "a\n<\nb\n", 0, 0, 1, 1, 1, 2},
        {"property list levels", VIEWKIND_PROPLIST, "a\n\tb\nc\n", 0, 1, 1, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view(c.text, 0, false);
        v->kind = c.kind;
        v->formdisp = c.form;
        v->proplevels = c.proplevels;
        if (c.proplevels) view_line(v, 2, 0)->level = 1;
        EXPECT_EQ(caret_step_lines(v, c.from, c.n, int(c.check)), c.expect);
    }
}

TEST_F(CaretStopTest, HiddenRowsBoundsAndTheLenientFlag) {
    HVIEW v = edit_view("a\nb\nc\nd\n", 0, false);
    v->hidelines = 1;
    view_line(v, 2, 0)->flags |= DLF_INFOLD;
    view_line(v, 3, 0)->flags |= DLF_HIDDEN;
    EXPECT_EQ(caret_step_lines(v, 1, 1, 0), 4);
    EXPECT_EQ(caret_step_lines(v, 4, -1, 1), 1);
    EXPECT_EQ(caret_next_visible(v, 2, 0), 4);
    EXPECT_EQ(caret_is_stop(v, 2, CIS_VISIBLE), 0);
    // Caret bounds of the text keep line 4 out.
    v->text->boundstart = 0;
    v->text->boundend = 6;
    EXPECT_EQ(caret_is_stop(v, 4, 0), 0);
    EXPECT_EQ(caret_step_lines(v, 1, 1, 1), 1);
    v->text->boundstart = v->text->boundend = 0;
    // Height 0 is no stop; a lenient form-display check takes the tag line.
    HVIEW f = edit_view("<\nb\n", 0, false);
    f->formdisp = 1;
    EXPECT_EQ(caret_line_is_stop(f, view_line(f, 1, 0), 0), 0);
    EXPECT_EQ(caret_line_is_stop(f, view_line(f, 1, 0), 1), 1);
    EXPECT_EQ(caret_is_stop(f, 1, CIS_LENIENT), 1);
    view_line(f, 2, 0)->height = 0;
    EXPECT_EQ(caret_line_is_stop(f, view_line(f, 2, 0), 1), 0);
}

TEST_F(CaretStopTest, ThePagingFormStopsAtVisibleHeadings) {
    layout_set_heading_proc(heading_marks);
    HVIEW v = edit_view("# A\nx\ny\n# B\nz\n", 0, false);
    v->foldlevel = 1;
    v->outlinedisp = 1;
    v->outlinepaging = 1;
    view_line(v, 1, 0)->level = 1;
    view_line(v, 4, 0)->level = 1;
    ASSERT_EQ(caret_outline_paging(v), 1);
    EXPECT_EQ(caret_step_lines(v, 2, 5, 1), 3);   // down ends before the next heading
    EXPECT_EQ(caret_step_lines(v, 3, -5, 1), 1);  // up ends at the heading
    EXPECT_EQ(caret_step_lines(v, 4, -1, 1), 4);  // on a heading: stays
    v->outlinepaging = 0;
    EXPECT_EQ(caret_step_lines(v, 2, 5, 1), 6);
}

TEST_F(CaretStopTest, UnitStepsOverWrappedRowsAndLineBreaks) {
    // Rows at 80 px: "あいうえお" (0), "かき\r\n" (10), "ab\n" (16), "" (19).
    HVIEW v = edit_view(sjis("あいうえおかき\r\nab\n"), 80, false);
    HTEXT t = v->text;
    ASSERT_EQ(view_line(v, 2, 0)->pos, 10u);
    // Left at the start of a continuation row goes back one character into the row before.
    text_setcur(t, 10);
    caret_from_text(v, 0);
    ASSERT_EQ(v->caretdisp, 2);
    EXPECT_EQ(caret_step_left(v, 0), 2);
    EXPECT_EQ(text_getcur(t), 8);
    // With flag 2 the caret stays inside its row.
    text_setcur(t, 10);
    caret_from_text(v, 0);
    EXPECT_EQ(caret_step_left(v, CSTEP_INLINE), 0);
    // CR LF is one step both ways, and flag 2 does not cross it.
    text_setcur(t, 14);
    caret_from_text(v, 0);
    EXPECT_EQ(caret_step_right(v, CSTEP_INLINE), 0);
    EXPECT_EQ(caret_step_right(v, 0), 2);
    EXPECT_EQ(text_getcur(t), 16);
    EXPECT_EQ(caret_step_left(v, 0), 2);
    EXPECT_EQ(text_getcur(t), 14);
    // Nothing to the left of the text start or right of its end.
    text_setcur(t, 0);
    caret_from_text(v, 0);
    EXPECT_EQ(caret_step_left(v, 0), 0);
    text_setcur(t, text_len(t));
    caret_from_text(v, 0);
    EXPECT_EQ(caret_step_right(v, 0), 0);
    EXPECT_EQ(caret_prev_unit_pos(v, text_physpos(t, 0), text_physpos(t, 0), 0), -1);
}

TEST_F(CaretStopTest, TheEditRangeTheMarkPairAndHeadingBoundaries) {
    HVIEW v = edit_view("ab\ncd\nef\n", 0, false);
    HTEXT t = v->text;
    v->linelimit = 2;  // editing kept to "cd"
    text_setcur(t, 3);
    caret_from_text(v, 0);
    EXPECT_EQ(caret_step_left(v, 0), 0);
    EXPECT_EQ(caret_step_right(v, 0), 1);
    EXPECT_EQ(caret_step_right(v, 0), 1);
    EXPECT_EQ(caret_step_right(v, 0), 0);  // at the range end
    v->linelimit = 0;
    // A mark pair: no step onto the end of the range.
    t->markstart = 1;
    t->markend = 2;
    text_setcur(t, 7);
    caret_from_text(v, 0);
    EXPECT_EQ(caret_step_right(v, 0), 1);
    EXPECT_EQ(caret_step_right(v, 0), 0);
    t->markstart = t->markend = 0;
    // The outline display does not step back over a heading boundary.
    v->outlinedisp = 1;
    view_line(v, 2, 0)->level = 1;
    text_setcur(t, 3);
    caret_from_text(v, 0);
    EXPECT_EQ(caret_step_left(v, 0), 0);
    v->outlinedisp = 0;
    EXPECT_EQ(caret_step_left(v, 0), 1);
}

TEST_F(CaretStopTest, HexViewsStepByHalfBytes) {
    HVIEW v = edit_view("ABCDEFGHIJKLMNOPQR", 0, false);
    v->hexbytes = 1;
    view_layout_reset(v);
    HTEXT t = v->text;
    text_setcur(t, 0);
    caret_from_text(v, 0);
    struct Step {
        bool right;
        int flags;
        int64_t moved, cur;
        int half;
    };
    const Step steps[] = {
        {true, 0, 1, 0, 1},   // high to low nibble
        {true, 0, 1, 1, 0},   // the next byte's high nibble
        {true, 0, 1, 1, 1},
        {false, 0, 1, 1, 0},  // back to the high nibble
        {false, 0, 1, 0, 1},  // the previous byte's low nibble
        {false, 0, 1, 0, 0},
        {false, 0, 0, 0, 0},  // at the start: nothing, the nibble unchanged
        {true, 0, 1, 0, 1},
        {true, 0, 1, 1, 0},
        {false, CSTEP_NOHALF, 1, 0, 0},  // whole bytes
    };
    for (const Step& s : steps) {
        int64_t moved = s.right ? caret_step_right(v, s.flags) : caret_step_left(v, s.flags);
        EXPECT_EQ(moved, s.moved);
        EXPECT_EQ(text_getcur(t), s.cur);
        EXPECT_EQ(int(v->hexhalf), s.half);
    }
    EXPECT_EQ(caret_prev_unit_pos(v, text_physpos(t, 5), 0, 0), text_physpos(t, 4));
    view_layout_reset(v);
    v->hexbytes = 0;
    mem_free(v->hexring);
    v->hexring = nullptr;
}
