// Caret movement and scrolling commands: every id answers itself with one command-done event;
// line scrolls and their wrap-around, sideways scrolling by five characters and by half the text
// width, word, line-end, paragraph and text moves, rows and centring, saved positions.
#include <gtest/gtest.h>

#include "edit/caretmove.h"
#include "edit/caretrect.h"
#include "text/linetab.h"
#include "edit/filter.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdmove.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "platform/platform.h"
#include "view/geom.h"
#include "draw/pagegeom.h"
#include "edit/caretscroll.h"
#include "edit/caretstop.h"
#include "view/displine.h"
#include "view/viewkind.h"
#include "tests/edit/cmdfixture.h"

using namespace edittest;

namespace {

class MoveTest : public CommandTest {
protected:
    int repaints(HVIEW v) {
        h().pump();
        int n = 0;
        for (const auto& c : h().calls())
            if (c.name == "setNeedsDisplayInRect" && c.view == v->hwnd->nsview) n++;
        h().clearRecords();
        return n;
    }
};

const std::string kLines = "ab\ncd\nef\ngh\nij\nkl\n";  // rows 1 to 7, offsets 0, 3, 6, ... 18

}  // namespace

TEST_F(MoveTest, EveryIdAnswersItselfOnce) {
    struct Case {
        const char* name;
        uint32_t id;
        std::string text;
        int64_t at;
        int64_t caret;
        bool selection;
    } cases[] = {
        {"UPR", VCMD_UPR, kLines, 9, 6, false},
        {"UP4", VCMD_UP4, kLines, 15, 3, false},
        {"UPH", VCMD_UPH, kLines, 9, 3, false},
        {"DOWNR", VCMD_DOWNR, kLines, 0, 3, false},
        {"DOWN4", VCMD_DOWN4, kLines, 0, 12, false},
        {"DOWNH", VCMD_DOWNH, kLines, 0, 6, false},
        {"scroll left", VCMD_SCROLL_LEFT, "abc", 1, 1, false},
        {"scroll right", VCMD_SCROLL_RIGHT, "abc", 1, 1, false},
        {"page left", VCMD_LEFT_PAGEMODE, "abc", 1, 1, false},
        {"page right", VCMD_RIGHT_PAGEMODE, "abc", 1, 3, false},
        {"WLEFT", VCMD_WLEFT, "abc def", 6, 4, false},
        {"RLEFT", VCMD_WLEFT_BLANKS, "abc def", 6, 4, false},
        {"WLEFTS", VCMD_WLEFTS, "abc def", 6, 4, true},
        {"WRIGHT", VCMD_WRIGHT, "abc def", 0, 3, false},
        {"RRIGHT", VCMD_WRIGHT_BLANKS, "abc def", 0, 4, false},
        {"WRIGHS", VCMD_WRIGHS, "abc def", 0, 3, true},
        {"LTOP", VCMD_LTOP, "ab\ncde", 5, 3, false},
        {"LTOPS", VCMD_LTOPS, "ab\ncde", 5, 3, true},
        {"LEND", VCMD_LEND, "abc\nde", 1, 3, false},
        {"LENDS", VCMD_LENDS, "abc\nde", 1, 3, true},
        {"PARTOP", VCMD_PARTOP, "ab\ncde", 5, 3, false},
        {"PAREND", VCMD_PAREND, "ab\ncde\n", 4, 6, false},
        {"UPPAR", VCMD_UPPAR, kLines, 7, 3, false},
        {"DNPAR", VCMD_DNPAR, kLines, 7, 9, false},
        {"TOP", VCMD_TOP, kLines, 10, 0, false},
        {"HOME", VCMD_HOME, kLines, 10, 0, false},
        {"TOPS", VCMD_TOPS, kLines, 10, 0, true},
        {"END", VCMD_END, kLines, 4, 18, false},
        {"ENDS", VCMD_ENDS, kLines, 4, 18, true},
        {"row top", VCMD_ROW_TOP, kLines, 10, 1, false},
        {"row end", VCMD_ROW_END, kLines, 1, 18, false},
        {"CENTER", VCMD_CENTER, kLines, 4, 4, false},
        {"scroll option", VCMD_SCROLL_OPTION, kLines, 4, 4, false},
        {"row cycle", VCMD_ROW_CYCLE, kLines, 4, 4, false},
        {"jump to the saved place", VCMD_JUMP_SAVE, kLines, 4, 0, false},
        {"jump back", VCMD_JUMP_BACK, kLines, 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc(c.text);
        go(v, c.at);
        events.clear();
        EXPECT_EQ(vcmd_exec(v, c.id), c.id);
        EXPECT_EQ(caret_offset(v), c.caret);
        EXPECT_EQ(text_getcur(v->text), c.caret);
        EXPECT_EQ(v->selmode && sel_start(v) != sel_end(v), c.selection);
        EXPECT_EQ(done(), std::vector<int64_t>{int64_t(c.id)});
        EXPECT_EQ(v->cb.nest, 0);
        EXPECT_EQ(v->movebyte, 0);
        EXPECT_EQ(v->onelinelock, 0u);
    }
}


TEST_F(MoveTest, SidewaysScrollsFiveCharactersOrHalfTheTextWidth) {
    HVIEW v = doc(std::string(100, 'a') + "\nb\n");
    v->halfwidth = 8;
    go(v, 0);
    repaints(v);
    RECT area{};
    view_text_area(v, &area);
    const int32_t half = (area.right - area.left) / 2;
    ASSERT_GT(half, 0);
    vcmd_exec(v, VCMD_SCROLL_RIGHT);
    EXPECT_EQ(v->scrollx, -40);  // five characters of 8 px
    EXPECT_EQ(caret_offset(v), 0);
    EXPECT_GT(repaints(v), 0);
    vcmd_exec(v, VCMD_SCROLL_LEFT);
    EXPECT_EQ(v->scrollx, 0);
    EXPECT_GT(repaints(v), 0);
    // At offset 0 there is no further to go: nothing changes and nothing is drawn.
    vcmd_exec(v, VCMD_SCROLL_LEFT);
    EXPECT_EQ(v->scrollx, 0);
    EXPECT_EQ(repaints(v), 0);
    // A page keeps the caret where it stands in the window: it moves on by the page in the text.
    go(v, 2);
    vcmd_exec(v, VCMD_RIGHT_PAGEMODE);
    EXPECT_EQ(v->scrollx, -half);
    EXPECT_EQ(caret_offset(v), 2 + half / 8);
    EXPECT_EQ(v->onelinelock, 0u);
    const int64_t x = v->vc.caretx;
    vcmd_exec(v, VCMD_LEFT_PAGEMODE);
    EXPECT_EQ(v->scrollx, 0);
    EXPECT_EQ(caret_offset(v), (x - half) / 8);
    repaints(v);
    // The page move towards the start at offset 0 leaves the caret and the window alone.
    go(v, 2);
    repaints(v);
    vcmd_exec(v, VCMD_LEFT_PAGEMODE);
    EXPECT_EQ(caret_offset(v), 2);
    EXPECT_EQ(repaints(v), 0);
}

TEST_F(MoveTest, LineEndStopsBeforeTheBreakOrAtTheWrapPoint) {
    struct Case {
        const char* name;
        std::string text;
        int32_t wrap;  // px, 8 a character
        uint8_t kind;  // the text's format byte
        uint16_t hex;
        int64_t at, end, row;
    } cases[] = {
        {"before CR LF", "abc\r\nde", 0, 0, 0, 1, 3, 1},
        {"before LF", "abc\nde", 0, 0, 0, 0, 3, 1},
        {"before a lone CR", "ab\rcd", 0, 0, 0, 0, 2, 1},
        {"the last line", "ab\ncd", 0, 0, 0, 3, 5, 2},
        {"an empty last line", "ab\n", 0, 0, 0, 3, 3, 2},
        {"at the wrap point, still on the row", "abcdefghij\nk", 40, 0, 0, 1, 5, 1},
        {"the second part of a wrapped line", "abcdefghij\nk", 40, 0, 0, 6, 10, 2},
        {"before a Markdown hard break", "ab  \ncd", 0, 14, 0, 0, 2, 1},
        {"two blanks in plain text stay", "ab  \ncd", 0, 0, 0, 0, 4, 1},
        {"a hex row: its last byte", "0123456789abcdefXYZ", 0, 0, 16, 2, 15, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc(c.text, c.wrap);
        v->text->dockind = c.kind;
        if (c.hex) {
            v->hexbytes = c.hex;
            grid_layout(v, 0);
        }
        go(v, c.at);
        v->hexhalf = c.hex ? 1 : 0;
        EXPECT_EQ(vcmd_exec(v, VCMD_LEND), VCMD_LEND);
        EXPECT_EQ(text_getcur(v->text), c.end);
        EXPECT_EQ(v->caretdisp, c.row);
        EXPECT_EQ(v->hexhalf, 0u);
    }
}

TEST_F(MoveTest, LineTopAndParagraphEnds) {
    // A wrapped line: LTOP and LEND keep to the row, PARTOP and PAREND take the whole line.
    HVIEW v = doc("abcdefghij\nk", 40);
    go(v, 7);
    ASSERT_EQ(v->caretdisp, 2);
    vcmd_exec(v, VCMD_LTOP);
    EXPECT_EQ(text_getcur(v->text), 5);
    EXPECT_EQ(v->caretdisp, 2);
    vcmd_exec(v, VCMD_PARTOP);
    EXPECT_EQ(text_getcur(v->text), 0);
    vcmd_exec(v, VCMD_PAREND);
    EXPECT_EQ(text_getcur(v->text), 10);
    EXPECT_EQ(v->caretdisp, 2);
    HVIEW w = doc("ab\r\ncd\r\n");
    go(w, 0);
    vcmd_exec(w, VCMD_PAREND);
    EXPECT_EQ(text_getcur(w->text), 2);
}

TEST_F(MoveTest, ParagraphStepsPassHiddenLines) {
    HVIEW v = doc("abcdefghij\nk\nl\nm\n", 40);
    v->hidelines = 1;
    // Rows: 1-2 the wrapped line, 3 "k", 4 "l", 5 "m", 6 the empty end.
    view_line(v, 4, 0)->flags |= DLF_HIDDEN;
    go(v, 7);
    vcmd_exec(v, VCMD_DNPAR);
    EXPECT_EQ(text_getcur(v->text), 11);
    vcmd_exec(v, VCMD_DNPAR);
    EXPECT_EQ(text_getcur(v->text), 15);  // over the hidden "l"
    vcmd_exec(v, VCMD_UPPAR);
    EXPECT_EQ(text_getcur(v->text), 11);
    vcmd_exec(v, VCMD_UPPAR);
    EXPECT_EQ(text_getcur(v->text), 0);
    vcmd_exec(v, VCMD_UPPAR);
    EXPECT_EQ(text_getcur(v->text), 0);
}

TEST_F(MoveTest, WordMovesStayInTheEditRange) {
    HVIEW v = doc("abc def\nghi");
    v->linelimit = 1;
    go(v, 4);
    vcmd_exec(v, VCMD_WRIGHT);
    EXPECT_EQ(text_getcur(v->text), 7);
    vcmd_exec(v, VCMD_WRIGHT);
    EXPECT_EQ(text_getcur(v->text), 7);
    // With 16 and 32 a run of blanks and symbols belongs to the word before it.
    HVIEW w = doc("ab, cd");
    go(w, 0);
    vcmd_exec(w, VCMD_WRIGHT);
    EXPECT_EQ(text_getcur(w->text), 2);
    go(w, 0);
    vcmd_exec(w, VCMD_WRIGHT_BLANKS);
    EXPECT_EQ(text_getcur(w->text), 4);
}

TEST_F(MoveTest, OneLineScrollsWrapAroundWhenTheViewDoes) {
    struct Case {
        const char* name;
        uint32_t id;
        bool wrap;
        int64_t at, caret;
    } cases[] = {
        {"up at the first line runs END", VCMD_UPR, true, 0, 11},
        {"down at the last line runs TOP", VCMD_DOWNR, true, 9, 0},
        {"no wrap-around flag: stays", VCMD_UPR, false, 0, 0},
        {"four lines do not wrap", VCMD_UP4, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc("ab\ncd\nef\ngh");
        v->wraplist = c.wrap;
        go(v, c.at);
        EXPECT_EQ(vcmd_exec(v, c.id), c.id);
        EXPECT_EQ(caret_offset(v), c.caret);
    }
}

TEST_F(MoveTest, HomeClearsTheFilterTopDoesNot) {
    HVIEW v = doc("apple\nberry\napricot\n");
    for (uint32_t id : {uint32_t(VCMD_TOP), uint32_t(VCMD_HOME)}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(vcmd_set_filter(v, "ap", VFF_NOCASE), 1);
        ASSERT_NE(vcmd_filter(v), nullptr);
        go(v, 12);
        EXPECT_EQ(vcmd_exec(v, id), id);
        EXPECT_EQ(text_getcur(v->text), 0);
        EXPECT_EQ(vcmd_filter(v) != nullptr, id == VCMD_TOP);
    }
}

TEST_F(MoveTest, TextStartAndEndSaveThePlaceAndTellTheFrame) {
    HVIEW v = doc(kLines);
    go(v, 7);
    events.clear();
    vcmd_exec(v, VCMD_END);
    EXPECT_EQ(v->vc.saved[0], 7);
    EXPECT_NE(std::find(events.begin(), events.end(), Event{VEV_JUMP_PUSH, 0}), events.end());
    EXPECT_EQ(caret_offset(v), 18);
    vcmd_exec(v, VCMD_TOP);
    EXPECT_EQ(v->vc.saved[0], 18);
    // The saved place and back again.
    vcmd_exec(v, VCMD_JUMP_SAVE);
    EXPECT_EQ(caret_offset(v), 18);
    EXPECT_EQ(v->vc.saved[0], 0);
    vcmd_exec(v, VCMD_JUMP_BACK);
    EXPECT_EQ(caret_offset(v), 0);
    EXPECT_EQ(v->vc.saved[0], 18);
}

TEST_F(MoveTest, TheEndOfALargeDocumentIsReachedWithoutLayingOutTheRest) {
    std::string s;
    int lines = 0;
    while (s.size() < size_t(LAYOUT_SKIP_BYTES) + (1 << 20)) {
        lines++;
        s += "L" + std::to_string(lines) + std::string(size_t(lines % 50), 'q') + "\n";
    }
    HVIEW v = doc(s);
    const int64_t whole = view_line_total(v);
    text_linetabinit(v->text);  // line numbers from the line table, as a loaded document has
    v->largedoc = 1;
    view_layout_reset(v);
    layout_extend(v, 0);
    vcmd_exec(v, VCMD_END);
    EXPECT_EQ(caret_offset(v), int64_t(s.size()));
    EXPECT_EQ(row(v, v->caretdisp), "");
    EXPECT_LT(view_line_total(v), whole / 10);
    // Four lines a step back up, past the lines laid out at first: each is the line a whole
    // layout shows there.
    const int steps = int(LAYOUT_NEAR_BYTES / 25 / 4) * 3;
    for (int i = 1; i <= steps; i++) {
        vcmd_exec(v, VCMD_UP4);
        const int k = lines + 1 - 4 * i;
        const std::string want = "L" + std::to_string(k) + (k % 50 ? "q" : "\n");
        ASSERT_EQ(row(v, v->caretdisp).substr(0, want.size()), want) << i;
        ASSERT_LE(v->toprow, v->caretdisp);
    }
    vcmd_exec(v, VCMD_TOP);
    EXPECT_EQ(caret_offset(v), 0);
    EXPECT_EQ(v->caretdisp, 1);
}

TEST_F(MoveTest, FixedTopViewsGoToTheFirstAndLastVisibleLine) {
    HVIEW v = doc(kLines);
    v->fixedtop = 1;
    go(v, 7);
    vcmd_exec(v, VCMD_END);
    EXPECT_EQ(v->caretdisp, 7);
    EXPECT_EQ(v->vc.saved[0], 0);  // no place is saved in a view that never scrolls
    vcmd_exec(v, VCMD_TOP);
    EXPECT_EQ(v->caretdisp, 1);
    EXPECT_EQ(v->toprow, 1);
    EXPECT_EQ(text_getcur(v->text), 0);
}

TEST_F(MoveTest, TheOutlinePagingFormStepsToHeadings) {
    layout_set_heading_proc(heading_marks);
    HVIEW v = doc("# A\nx\ny\n# B\nz\n");
    v->foldlevel = 1;
    v->outlinedisp = 1;
    v->outlinepaging = 1;
    view_line(v, 1, 0)->level = 1;
    view_line(v, 4, 0)->level = 1;
    ASSERT_EQ(caret_outline_paging(v), 1);
    struct Case {
        uint32_t id;
        int64_t from, to;
    } cases[] = {
        {VCMD_TOP, 3, 1},   // up to the heading above
        {VCMD_TOP, 5, 4},
        {VCMD_TOP, 4, 4},   // a heading itself stays
        {VCMD_HOME, 5, 1},  // HOME always goes to the text start
        {VCMD_END, 2, 4},   // down to the next heading
        {VCMD_END, 4, 6},   // none after it: the text end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " from " << c.from);
        caret_goto_line(v, c.from);
        ASSERT_EQ(v->caretdisp, c.from);
        vcmd_exec(v, c.id);
        EXPECT_EQ(v->caretdisp, c.to);
    }
}

TEST_F(MoveTest, RowMovesAndTheirRepeat) {
    std::string text;
    for (int i = 0; i < 30; i++) text += "line\n";
    HVIEW v = doc(text);
    static std::vector<std::pair<uint64_t, int64_t>> posted;
    posted.clear();
    view_set_hook(
        v,
        [](HWND, uint32_t msg, uint64_t wp, int64_t lp, void*) -> int64_t {
            if (msg == WM_DOCOMMAND && wp == VCMD_AUTOREAD) posted.emplace_back(wp, lp);
            return 0;
        },
        nullptr);
    const int64_t fit = view_page_lines(v);
    ASSERT_GT(fit, 2);
    caret_goto_line(v, 3);
    vcmd_exec(v, VCMD_ROW_END);
    EXPECT_EQ(v->caretdisp, fit);
    vcmd_exec(v, VCMD_ROW_TOP);
    EXPECT_EQ(v->caretdisp, 1);
    h().pump();
    EXPECT_TRUE(posted.empty());
    // Repeated with the option on, the next or previous page is asked for.
    vcmd_move_opts.repeatpages = 1;
    vcmd_exec(v, VCMD_ROW_TOP);
    vcmd_exec(v, VCMD_ROW_END);
    vcmd_exec(v, VCMD_ROW_END);
    h().pump();
    EXPECT_EQ(posted, (std::vector<std::pair<uint64_t, int64_t>>{{VCMD_AUTOREAD, VCMD_PREV}, {VCMD_AUTOREAD, VCMD_NEXT}}));
}

TEST_F(MoveTest, TheRowCycleGoesTopCentreBottom) {
    std::string text;
    for (int i = 0; i < 40; i++) text += "line\n";
    HVIEW v = doc(text);
    caret_goto_line(v, 20);
    caret_set_top(v, 12);
    vcmd_exec(v, VCMD_ROW_CYCLE);
    EXPECT_EQ(caret_row(v), 1);
    EXPECT_EQ(v->toprow, 19);
    vcmd_exec(v, VCMD_ROW_CYCLE);
    const int64_t centred = v->toprow;
    EXPECT_LT(centred, 19);
    EXPECT_EQ(centred, caret_top_for_offset(v, 20, view_text_extent(v) / 2));
    vcmd_exec(v, VCMD_ROW_CYCLE);
    EXPECT_LT(v->toprow, centred);  // the caret line at the bottom
    vcmd_exec(v, VCMD_ROW_CYCLE);
    EXPECT_EQ(v->toprow, 19);
    EXPECT_EQ(v->caretdisp, 20);
}

TEST_F(MoveTest, AnOverviewWithBlocksTakesTheArrows) {
    HVIEW v = doc("ab\ncd\n");
    v->ovwblock = 1;
    go(v, 4);
    for (uint32_t id : {uint32_t(VCMD_UP), uint32_t(VCMD_DOWN), uint32_t(VCMD_LEFT), uint32_t(VCMD_RIGHT)}) {
        EXPECT_EQ(vcmd_exec(v, id), id);
        EXPECT_EQ(caret_offset(v), 4);  // the overview has no blocks to step between yet
    }
}

TEST_F(MoveTest, LeftBeyondTheLineEndScrollsBack) {
    struct Case {
        uint8_t mode;  // horizontal-scroll mode
        int32_t scrollx;
    } cases[] = {
        {0, -72},  // one character towards the start, never above 0
        {2, 0},    // back to the start of the lines at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        HVIEW v = doc("abcdefghijklmnopqrst\ncd\n");
        v->halfwidth = 8;
        v->freecaretset = 1;
        v->hscrollmode = c.mode;
        go(v, 20);
        ASSERT_EQ(caret_past_eol(v), 1);
        v->scrollx = v->rd.hshift = -80;
        EXPECT_EQ(vcmd_exec(v, VCMD_LEFT), VCMD_LEFT);
        EXPECT_EQ(v->scrollx, c.scrollx);
        EXPECT_EQ(caret_offset(v), 19);
        EXPECT_EQ(v->vc.desiredx, v->vc.caretx);
    }
}

TEST_F(MoveTest, TextEndsStepOffLinesThatHoldNoCaret) {
    HVIEW v = doc("-\nA\nB\n-");
    v->kind = int32_t(VIEWKIND_MENU);
    caret_goto_line(v, 3);
    vcmd_exec(v, VCMD_TOP);
    EXPECT_EQ(v->caretdisp, 2);  // past the separator at the top
    vcmd_exec(v, VCMD_END);
    EXPECT_EQ(v->caretdisp, 3);  // and the one at the end
    v->kind = 0;
}
