// Line and page moves and the scroll requests: the page-move row kept across page moves, the end
// of the text with and without smooth scrolling, the four-line page of a list without a bar, the
// thumb by line share, by byte share from 500,000 bytes and to the end from 97 %, the reversed
// thumb of vertical writing, sideways scrolling that never goes positive, and the fields that
// open their list instead of moving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/drawpaint.h"
#include "edit/caretmove.h"
#include "edit/caretstop.h"
#include "edit/scrollbar.h"
#include "edit/typedtext.h"
#include "edit/viewutil.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "tests/edit/editfixture.h"
#include "view/viewkind.h"

using namespace edittest;

namespace {

struct Sent {
    uint32_t msg;
    uint64_t id;
    int64_t value;
};

int64_t record_all(HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) {
    auto* out = static_cast<std::vector<Sent>*>(data);
    if (msg == WM_DOCOMMAND) {
        out->push_back({msg, wp, lp});
        return 77;  // handled: the executor does not run
    }
    if (msg == WM_VIEWOP) out->push_back({msg, wp, lp});
    return 0;
}

std::string numbered_lines(int n) {
    std::string s;
    for (int i = 1; i <= n; i++) s += "L" + std::to_string(i) + "\n";
    return s;
}

uint64_t request(int code, int percent = 0) { return uint64_t(code) | uint64_t(percent) << 16; }

}  // namespace

class CaretMoveTest : public EditTest {
protected:
    std::vector<Sent> sent;
    HVIEW lines_view(int n, int32_t wrap = 0) {
        HVIEW v = edit_view(numbered_lines(n), wrap, true);
        view_set_hook(v, record_all, &sent);
        v->vc.pagecache = -1;
        return v;
    }
    int commands(uint32_t id) const {
        int k = 0;
        for (const Sent& s : sent) k += s.msg == WM_DOCOMMAND && s.id == id;
        return k;
    }
    static int64_t row_of_caret(HVIEW v) { return v->caretdisp - v->toprow; }
};

TEST_F(CaretMoveTest, PageDownKeepsTheRowAndStopsAtTheEnd) {
    HVIEW v = lines_view(60);
    int64_t fit = view_page_lines(v);
    ASSERT_GE(fit, 3);
    // The caret on the third row of the window.
    v->caretdisp = 3;
    caret_to_text(v);
    int64_t moved = caret_move_lines(v, 1, CML_PAGE);
    EXPECT_EQ(v->toprow, 1 + fit);
    EXPECT_EQ(row_of_caret(v), 2);
    EXPECT_EQ(moved, fit);
    caret_move_lines(v, 1, CML_PAGE);
    EXPECT_EQ(v->toprow, 1 + 2 * fit);
    EXPECT_EQ(row_of_caret(v), 2) << "two page moves keep one screen row";
    // Up again: back to the first page, same row.
    caret_move_lines(v, -1, CML_PAGE);
    caret_move_lines(v, -1, CML_PAGE);
    EXPECT_EQ(v->toprow, 1);
    EXPECT_EQ(v->caretdisp, 3);
    // At the end without smooth scrolling nothing sends END and the caret stays within the text.
    for (int i = 0; i < 10; i++) caret_move_lines(v, 1, CML_PAGE);
    EXPECT_EQ(commands(VCMD_END), 0);
    int64_t top = v->toprow, caret = v->caretdisp;
    caret_move_lines(v, 1, CML_PAGE);
    EXPECT_EQ(v->toprow, top);
    EXPECT_EQ(v->caretdisp, caret);
    EXPECT_GE(v->caretdisp, v->toprow);
    EXPECT_LE(v->caretdisp, view_line_total(v));
}

TEST_F(CaretMoveTest, PageDownOnTheLastPageKeepsTheWindowFull) {
    // 2.5 pages: the third Page Down finds less than a page below the top. The window then ends
    // with the text's last line instead of scrolling it to the top, and the caret goes a page on,
    // to that line at most.
    HVIEW probe = lines_view(10);
    const int64_t fit = view_page_lines(probe);
    ASSERT_GE(fit, 4);
    HVIEW v = lines_view(int(2 * fit + fit / 2));
    const int64_t total = view_line_total(v);  // with the empty line after the last break
    v->caretdisp = 2;
    caret_to_text(v);
    caret_move_lines(v, 1, CML_PAGE);
    caret_move_lines(v, 1, CML_PAGE);
    const int64_t before = v->caretdisp;
    caret_move_lines(v, 1, CML_PAGE);
    EXPECT_EQ(v->toprow, total - fit + 1) << "the last line stands on the window's last row";
    EXPECT_EQ(v->caretdisp, std::min(before + fit, total));
    // Again: the window stays, the caret reaches the last line.
    const int64_t top = v->toprow;
    caret_move_lines(v, 1, CML_PAGE);
    caret_move_lines(v, 1, CML_PAGE);
    EXPECT_EQ(v->toprow, top);
    EXPECT_EQ(v->caretdisp, total);
}

TEST_F(CaretMoveTest, SmoothPageDownOnTheLastPageSendsEnd) {
    HVIEW v = lines_view(12);
    v->scrollunit = 1;
    for (int i = 0; i < 4 && !commands(VCMD_END); i++) caret_move_lines(v, 1, CML_PAGE);
    EXPECT_EQ(commands(VCMD_END), 1);
    sent.clear();
    v->toprow = 1;
    v->vc.toppx = 0;
    caret_move_lines(v, -1, CML_PAGE);
    EXPECT_EQ(commands(VCMD_TOP), 1) << "nothing above the first line";
}

TEST_F(CaretMoveTest, LineMovesTestOnlyAndListPages) {
    HVIEW v = lines_view(20);
    // Test only: the answer, no move.
    EXPECT_EQ(caret_move_lines(v, 1, CML_TEST), 1);
    EXPECT_EQ(caret_move_lines(v, -1, CML_TEST), 0);
    EXPECT_EQ(v->caretdisp, 1);
    EXPECT_EQ(caret_move_lines(v, 3, 0), 3);
    EXPECT_EQ(v->caretdisp, 4);
    EXPECT_EQ(caret_move_lines(v, -10, 0), 3);
    EXPECT_EQ(v->caretdisp, 1);
    // A list view without the line-crossing bar pages by four lines (a list of rows: one of
    // items side by side shows them all at once).
    HVIEW l = lines_view(20);
    l->kind = 572240;
    ASSERT_EQ(view_has_line_scrollbar(l), 0);
    EXPECT_EQ(caret_move_lines(l, 1, CML_PAGE), 4);
    EXPECT_EQ(l->caretdisp, 5);
    // With the bar it pages by the window.
    l->barflags |= SBF_OWNLINE;
    ASSERT_NE(view_has_line_scrollbar(l), 0);
    l->caretdisp = l->toprow = 1;
    EXPECT_EQ(caret_move_lines(l, 1, CML_PAGE), view_page_lines(l));
}

TEST_F(CaretMoveTest, FieldsWithAListOpenItInsteadOfMoving) {
    HVIEW v = lines_view(5);
    v->historyid = 42;
    EXPECT_EQ(caret_move_lines(v, 1, 0), 0);
    v->historyid = 0;
    v->dropdown = 1;
    EXPECT_EQ(caret_move_lines(v, 1, CML_PAGE), 0);
    EXPECT_EQ(v->caretdisp, 1);
    EXPECT_EQ(mac_msg_count(v->hwnd), 2) << "posted, not sent";
    mac_drain_queue();
    // The drop-down opens on the view's own lines; nothing answers it, so it tells "none chosen".
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].id, VIEWOP_HISTORY);
    EXPECT_EQ(sent[0].value, 42);
    EXPECT_EQ(sent[1].id, VIEWOP_DROPDOWN);
    EXPECT_EQ(sent[1].value, 0);
    EXPECT_EQ(sent[2].id, VEV_DROPDOWN_CHOSEN);
    EXPECT_EQ(sent[2].value, 0);
    EXPECT_EQ(vcmd_send(v, 1234), 77);
    EXPECT_EQ(vcmd_send(nullptr, 1234), 0);
}

TEST_F(CaretMoveTest, ThumbByLineShareByteShareAndToTheEnd) {
    struct Case {
        const char* name;
        int percent;
        bool big;       // a text of exactly 500,000 bytes
        int64_t expect;  // top line; -1: the caret at the text end
    };
    // 100 lines of 5,000 bytes: exactly 500,000 bytes; the short text has 100 short lines.
    std::string big;
    for (int i = 0; i < 100; i++) big += std::string(4999, 'a') + "\n";
    ASSERT_EQ(big.size(), 500000u);
    const Case cases[] = {
        {"line share 50", 50, false, 51},
        {"line share 96 stays", 96, false, -2},
        {"97 puts the caret at the end", 97, false, -1},
        {"byte share from 500,000 bytes", 50, true, 51},
        {"byte share 10", 10, true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = c.big ? edit_view(big, 0, true) : lines_view(100);
        v->vc.pagecache = -1;
        caret_scrollbar(v, request(SBR_THUMB, c.percent), 0, 0);
        if (c.expect == -1) {
            EXPECT_EQ(text_getcur(v->text), text_len(v->text));
            EXPECT_EQ(v->toprow, v->caretdisp);
        } else if (c.expect == -2) {
            EXPECT_LT(text_getcur(v->text), text_len(v->text));
            EXPECT_LE(v->toprow, 97);
        } else {
            EXPECT_EQ(v->toprow, c.expect);
        }
    }
    // One byte less than 500,000 goes by lines: the last line is shorter, the top the same line.
    std::string less = big.substr(0, big.size() - 2) + "\n";
    HVIEW v = edit_view(less, 0, true);
    caret_scrollbar(v, request(SBR_THUMB, 50), 0, 0);
    EXPECT_EQ(v->toprow, 51);
}

TEST_F(CaretMoveTest, LineAndPageRequestsMoveTheTopOnly) {
    HVIEW v = lines_view(50);
    int64_t fit = view_page_lines(v);
    caret_scrollbar(v, request(SBR_LINEDOWN), 0, 0);
    EXPECT_EQ(v->toprow, 2);
    caret_scrollbar(v, request(SBR_LINEDOWN), 0, 3);
    EXPECT_EQ(v->toprow, 5);
    caret_scrollbar(v, request(SBR_LINEUP), 0, 0);
    EXPECT_EQ(v->toprow, 4);
    caret_scrollbar(v, request(SBR_PAGEDOWN), 0, 0);
    EXPECT_EQ(v->toprow, 4 + fit);
    caret_scrollbar(v, request(SBR_TOP), 0, 0);
    EXPECT_EQ(v->toprow, 1);
    EXPECT_EQ(v->caretdisp, 1) << "the bar does not move the caret unless the option says so";
    // In vertical writing the line codes swap.
    v->vertical = 1;
    caret_scrollbar(v, request(SBR_LINEUP), 0, 0);
    EXPECT_EQ(v->toprow, 2);
    // A measure-only view changes nothing.
    v->vertical = 0;
    v->measureonly = 1;
    caret_scrollbar(v, request(SBR_LINEDOWN), 0, 0);
    EXPECT_EQ(v->toprow, 2);
}

TEST_F(CaretMoveTest, VerticalThumbRunsAgainstTheLineOrderWhenLinesCanHide) {
    HVIEW v = lines_view(60);
    v->vertical = 1;
    v->hidelines = 1;
    ASSERT_NE(view_may_hide_lines(v), 0);
    // The lines that fit across the window of vertical writing, as painting counts them.
    int64_t fit = view_month_linecount(v), first = 0, s = caret_section_lines(v, &first, 1);
    caret_scrollbar(v, request(SBR_BOTTOM), 0, 0);
    EXPECT_EQ(v->toprow, 1) << "percentage 100 shows the first lines";
    caret_scrollbar(v, request(SBR_TOP), 0, 0);
    EXPECT_EQ(v->toprow, s + 1 - fit) << "percentage 0 shows the last ones";
    EXPECT_GT(v->toprow, 40);
}

TEST_F(CaretMoveTest, SidewaysScrollNeverGoesPositive) {
    HVIEW v = lines_view(5);
    v->halfwidth = 8;
    EXPECT_EQ(caret_hscroll(v, request(1), 0), 0) << "towards the start at offset 0 changes nothing";
    EXPECT_EQ(v->scrollx, 0);
    EXPECT_EQ(caret_hscroll(v, request(2), 0), 1);
    EXPECT_EQ(v->scrollx, 8);
    EXPECT_EQ(caret_hscroll(v, request(3), 0), 1);
    EXPECT_EQ(v->scrollx, 0);
    EXPECT_EQ(caret_hscroll(v, request(7), 0), 0);
    v->scrollx = 40;
    EXPECT_EQ(caret_hscroll(v, request(6), 0), 1);
    EXPECT_EQ(v->scrollx, 0);
}

TEST_F(CaretMoveTest, TailClampNthVisibleAndLineAtY) {
    HVIEW v = nullptr;
    // Rows: "a\n" "b\n" "c\n" (hidden below) "\n" "\r\n" "" (the empty last row).
    HVIEW t = edit_view("a\nb\nc\n\n\r\n", 0, true);
    t->hidelines = 1;
    view_line(t, 3, 0)->flags |= DLF_HIDDEN;
    struct Case {
        int64_t line, expect;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 2}, Case{6, 2}}) {
        EXPECT_EQ(caret_top_clamp_tail(t, c.line), c.expect) << c.line;
    }
    // The n-th visible line from a line counts that line as the first.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{9, 6}}) {
        EXPECT_EQ(caret_nth_visible(t, c.line, 1), c.expect) << c.line;
    }
    t->hidelines = 0;
    view_line(t, 3, 0)->flags &= ~DLF_HIDDEN;
    if (!view_may_hide_lines(t)) {
        EXPECT_EQ(caret_nth_visible(t, 3, 2), 4);
    }
    // The line under a y: rows of 20 px from the top line.
    v = lines_view(10);
    for (const Case& c : {Case{0, 1}, Case{19, 1}, Case{20, 2}, Case{45, 3}}) {
        EXPECT_EQ(caret_line_at_y(v, int32_t(c.line)), c.expect) << "y " << c.line;
    }
}

TEST_F(CaretMoveTest, TheMonthCalendarStepsAWeekOverDayHeadings) {
    // Twenty days of a heading row and two entry rows each: day d's heading is row 3d - 2.
    std::string s;
    for (int d = 1; d <= 20; d++) s += "D" + std::to_string(d) + "\na\nb\n";
    HVIEW v = edit_view(s, 0, true);
    v->kind = int32_t(VIEWKIND_DIARY);
    for (int d = 1; d <= 20; d++) view_line(v, 3 * d - 2, 0)->flags |= DLF_DAY;
    struct Case {
        int64_t from, n, expect;
    };
    const Case cases[] = {
        {28, -1, 9},   // Up on day 10's heading: day 3, on to its last line
        {9, 1, 28},    // Down onto a heading: a week on, day 10's heading
        {29, -1, 28},  // Up inside a day: one stop
        {29, 1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.n);
        v->caretdisp = int32_t(c.from);
        v->toprow = int32_t(std::max<int64_t>(1, c.from - 3));
        caret_to_text(v);
        caret_move_lines(v, c.n, 0);
        EXPECT_EQ(v->caretdisp, c.expect);
    }
}

TEST_F(CaretMoveTest, MovesThatScrollTheViewAlong) {
    HVIEW v = lines_view(50);
    int64_t fit = view_month_linecount(v);
    ASSERT_EQ(fit, 10);
    // Down past the last line that fits: the new line becomes the top.
    v->caretdisp = 10;
    caret_to_text(v);
    EXPECT_EQ(caret_move_lines(v, 1, CML_SCROLL), 1);
    EXPECT_EQ(v->caretdisp, 11);
    EXPECT_EQ(v->toprow, 11);
    // Up above the top: the caret row goes to the bottom of the window.
    EXPECT_EQ(caret_move_lines(v, -1, CML_SCROLL), 1);
    EXPECT_EQ(v->caretdisp, 10);
    EXPECT_EQ(v->toprow, 1);
    // Inside the window nothing scrolls.
    EXPECT_EQ(caret_move_lines(v, -3, CML_SCROLL), 3);
    EXPECT_EQ(v->toprow, 1);
}
