// View operations by id: the table of vcmd_do, lines turned into their displayed form (with a
// selection, and over folds without one), and the commands that carry a value.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "edit/caretscroll.h"
#include "edit/sel.h"
#include "edit/vcmddo.h"
#include "edit/viewinfo.h"
#include "host/winmsg.h"
#include "tests/edit/editfixture.h"
#include "view/fold.h"

using namespace edittest;

class VcmdDoTest : public EditTest {
protected:
    std::string text(HVIEW v) { return text_of(v->text); }
};

TEST_F(VcmdDoTest, SmallOperations) {
    HVIEW v = edit_view("ab\ncd\nef\n");
    EXPECT_EQ(vcmd_do(nullptr, VDO_REDRAW, 0), 0);
    EXPECT_EQ(vcmd_do(v, 4711, 0), 0);

    // Offsets of display lines; past the last line -1.
    EXPECT_EQ(vcmd_do(v, VDO_LINE_OFFSET, 1), 0);
    EXPECT_EQ(vcmd_do(v, VDO_LINE_OFFSET, 3), 6);
    EXPECT_EQ(vcmd_do(v, VDO_LINE_OFFSET, view_line_total(v) + 1), -1);
    EXPECT_EQ(vcmd_do(v, VDO_LINE_OFFSET, 0), -1);

    // The horizontal offsets go back to 0; with both at 0 nothing changes.
    EXPECT_EQ(vcmd_do(v, VDO_HOME_X, 0), 1);
    EXPECT_EQ(v->scrollx, 0);
    v->scrollx = -40;
    v->rd.hshift = 40;
    EXPECT_EQ(vcmd_do(v, VDO_HOME_X, 0), 1);
    EXPECT_EQ(v->scrollx, 0);
    EXPECT_EQ(v->rd.hshift, 0);

    // Marked offsets: ten at most.
    for (int i = 0; i < 10; i++) EXPECT_EQ(vcmd_do(v, VDO_MARK_OFFSET, i * 2), 1);
    EXPECT_EQ(vcmd_do(v, VDO_MARK_OFFSET, 99), 0);
    ASSERT_NE(v->vi.marked, nullptr);
    EXPECT_EQ(v->vi.marked[0], 10);
    EXPECT_EQ(v->vi.marked[10], 18);

    // The caret line from the text cursor; the paragraph event.
    text_setcur(v->text, 7);
    EXPECT_EQ(vcmd_do(v, VDO_CARET_LINE, 1), 1);
    EXPECT_EQ(v->caretdisp, 3);
    events.clear();
    EXPECT_EQ(vcmd_do0(v, VDO_PARA_EVENT), 1);
    EXPECT_EQ(events, (std::vector<Event>{{VEV_PARA_CHANGED, 0}}));
    // The scroll freeze answers whether a bracket is open.
    EXPECT_EQ(vcmd_do(v, VDO_SCROLL_FREEZE, 0), 0);
    vcmd_begin(v);
    EXPECT_EQ(vcmd_do(v, VDO_SCROLL_FREEZE, 0), 1);
    vcmd_end(v, 0);
}

TEST_F(VcmdDoTest, ViewerModeInTwoSteps) {
    HVIEW v = edit_view("ab\n");
    int lock = v->redrawlock;
    EXPECT_EQ(vcmd_do(v, VDO_VIEWER, 21389), 1);
    EXPECT_TRUE(v->vi.w[VIW_INPUT] & VIN_VIEWER);
    EXPECT_EQ(v->vi.viewer, uint32_t(VI_VIEWER));
    EXPECT_EQ(v->redrawlock, lock + 1);
    EXPECT_EQ((v->cb.flags & CB_CARETFREEZE) / CB_CARETFREEZE1, 1);
    EXPECT_EQ(vcmd_do(v, VDO_VIEWER, 766640), 1);
    EXPECT_EQ(v->redrawlock, lock);
    EXPECT_EQ(v->cb.flags & CB_CARETFREEZE, 0);
    EXPECT_EQ(view_get_info(v, VI_READ), 1);
    // Other values do nothing.
    EXPECT_EQ(vcmd_do(v, VDO_VIEWER, 5), 1);
    EXPECT_EQ(v->redrawlock, lock);
}

TEST_F(VcmdDoTest, DisplayedFormOfTheSelectedLines) {
    struct Case {
        const char* name;
        int64_t anchor, caret;
        const char* after;  // regular expression over the whole text
    } cases[] = {
        // The selection ends at the start of line 3: line 3 keeps its TAB.
        {"ends at a line start", 1, 8, "a +b\r\nc +d\r\ne\tf\n"},
        {"inside one line", 5, 6, "a\tb\nc +d\r\ne\tf\n"},
        {"to the end", 0, 12, "a +b\r\nc +d\r\ne +f\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view("a\tb\nc\td\ne\tf\n");
        sel_set_range(v, c.caret, c.anchor);
        ASSERT_LT(sel_start(v), sel_end(v));
        EXPECT_EQ(vcmd_do(v, VDO_AS_DISPLAYED, 0), 1);
        std::string s = text(v);
        EXPECT_TRUE(std::regex_match(s, std::regex(c.after))) << s;
        EXPECT_EQ(v->selmode, uint32_t(SELMODE_CHAR));
        // The cursor stands behind the converted lines.
        int64_t behind = c.caret == 12 ? int64_t(s.size()) : int64_t(s.find(c.caret == 8 ? "e\t" : "e\tf"));
        EXPECT_EQ(text_getcur(v->text), behind);
    }
}

TEST_F(VcmdDoTest, DisplayedFormLeavesFoldedLinesOut) {
    layout_set_heading_proc(heading_marks);
    HVIEW v = edit_view("# A\na\tx\n# B\nb\ty\nplain\n# C\n");
    v->role = 53;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    ASSERT_NE(view_fold(v, 1, FOLD_ON), 0);
    text_setcur(v->text, 10);  // line 3, "# B"
    caret_sync(v);
    int32_t row = caret_row(v);
    EXPECT_EQ(vcmd_do(v, VDO_AS_DISPLAYED, 0), 1);
    std::string s = text(v);
    EXPECT_TRUE(std::regex_match(s, std::regex("# A\n# B\nb +y\r\nplain\n# C\n"))) << s;
    // The caret goes back to its logical line and row.
    EXPECT_EQ(text_curline(v->text), 3);
    EXPECT_EQ(caret_row(v), row);
}

TEST_F(VcmdDoTest, DisplayedFormChangesNoReadOnlyText) {
    HVIEW v = edit_view("a\tb\n");
    v->text->rdonly = 1;
    EXPECT_EQ(vcmd_do(v, VDO_AS_DISPLAYED, 0), 0);
    v->text->rdonly = 0;
    v->readonly = 1;
    EXPECT_EQ(vcmd_do(v, VDO_AS_DISPLAYED, 0), 0);
    EXPECT_EQ(text(v), "a\tb\n");
}

TEST_F(VcmdDoTest, LineHasTab) {
    HVIEW v = edit_view("a\tb\ncd\n");
    EXPECT_EQ(vcmd_line_has_tab(view_line(v, 1, 0), v->text), 1);
    EXPECT_EQ(vcmd_line_has_tab(view_line(v, 2, 0), v->text), 0);
    EXPECT_EQ(vcmd_line_has_tab(nullptr, v->text), 0);
}

TEST_F(VcmdDoTest, CommandsWithAValue) {
    const std::string doc = sjis("ab漢字\nline2\nline3\n");
    HVIEW v = edit_view(doc);
    struct Case {
        uint32_t cmd;
        int64_t value;
        int64_t start;  // cursor before
        int64_t want;   // cursor after
    } cases[] = {
        {VXV_GOTO_POS, 3, 0, 2},     // the middle of 漢 goes to its start
        {VXV_GOTO_POS, 4, 0, 4},
        {VXV_GOTO_POS, 999, 0, int64_t(doc.size())},
        {VXV_GOTO_POS, -5, 4, 0},
        {VXV_FORWARD, 3, 0, 2},      // forward into 漢, back to its start
        {VXV_FORWARD, 2, 4, 6},
        {VXV_GOTO_LINE, 2, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        text_setcur(v->text, c.start);
        caret_sync(v);
        EXPECT_EQ(vcmd_exec_value(v, c.cmd, c.value), 1);
        EXPECT_EQ(text_getcur(v->text), c.want);
        EXPECT_EQ(caret_offset(v), c.want);
        EXPECT_EQ(v->cb.nest, 0);
    }
    // Not its own: 0, and the bracket is closed again.
    EXPECT_EQ(vcmd_exec_value(v, 4711, 1), 0);
    EXPECT_EQ(v->cb.nest, 0);
    EXPECT_EQ(vcmd_exec_value(nullptr, VXV_ROW, 1), 0);
}

TEST_F(VcmdDoTest, CommandGroupsNestBracketAndFreeze) {
    HVIEW v = edit_view("ab\n");
    int lock = v->redrawlock;
    EXPECT_EQ(vcmd_exec_value(v, VXV_GROUP_BEGIN, 0), 1);
    EXPECT_EQ(v->cb.nest, 1);
    EXPECT_EQ(v->groupcount, 1u);
    EXPECT_EQ(v->redrawlock, lock + 1);
    EXPECT_EQ(vcmd_exec_value(v, VXV_GROUP_BEGIN, 0), 1);
    EXPECT_EQ(v->cb.nest, 2);
    EXPECT_EQ(vcmd_exec_value(v, VXV_GROUP_END, 0), 1);
    EXPECT_EQ(vcmd_exec_value(v, VXV_GROUP_END, 0), 1);
    EXPECT_EQ(v->cb.nest, 0);
    EXPECT_EQ(v->groupcount, 0u);
    EXPECT_EQ(v->redrawlock, lock);
    // An end without a begin wraps the counter and closes nothing that is not open.
    EXPECT_EQ(vcmd_exec_value(v, VXV_GROUP_END, 0), 1);
    EXPECT_EQ(v->groupcount, 3u);
    EXPECT_EQ(v->cb.nest, 0);
    EXPECT_EQ(v->redrawlock, lock);
}

TEST_F(VcmdDoTest, ChildCommandsGoToTheParentWithTheirValue) {
    HVIEW v = edit_view("ab\n");
    HWND parent = GetParent(v->hwnd);
    ASSERT_NE(parent, nullptr);
    struct Seen {
        uint64_t cmd = 0;
        int64_t arg = 0;
        int64_t pending = -1;
    } seen;
    auto keep = wndtest::log().hook;
    wndtest::log().hook = [&](HWND w, uint32_t msg, uint64_t wp, int64_t lp) {
        if (w == parent && msg == WM_CHILDCMD) {
            HWND child = reinterpret_cast<HWND>(uintptr_t(lp));
            seen = {wp, lp, child && child->view ? child->view->pendingarg : -1};
        }
        if (keep) keep(w, msg, wp, lp);
    };
    struct Case {
        uint32_t cmd;
        uint64_t frame;
    } cases[] = {{VXV_CHILD1, 1211351128}, {VXV_CHILD2, 1038299}, {VXV_CHILD3, 207254059}};
    for (const Case& c : cases) {
        seen = {};
        EXPECT_EQ(vcmd_exec_value(v, c.cmd, 77), 1);
        EXPECT_EQ(seen.cmd, c.frame);
        EXPECT_EQ(seen.arg, int64_t(uintptr_t(v->hwnd)));
        EXPECT_EQ(seen.pending, 77);
        EXPECT_EQ(v->pendingarg, 0);
    }
    wndtest::log().hook = keep;
}

TEST_F(VcmdDoTest, CaretRowByValue) {
    std::string doc;
    for (int i = 1; i <= 40; i++) doc += "line " + std::to_string(i) + "\n";
    HVIEW v = edit_view(doc);
    ASSERT_TRUE(caret_goto_line(v, 20));
    EXPECT_EQ(vcmd_exec_value(v, VXV_ROW, 3), 1);
    EXPECT_EQ(caret_row(v), 3);
    EXPECT_EQ(v->caretdisp, 20);
    EXPECT_EQ(vcmd_exec_value(v, VXV_ROW, VDO_CENTER), 1);
    EXPECT_GT(caret_row(v), 3);
    EXPECT_EQ(v->caretdisp, 20);
}
