// New line with indents and list numbers, the saved positions, the line steps' wrap-around and
// the partial window's arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edit/caret.h"
#include "edit/newline.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "view/viewwnd.h"
#include "tests/edit/editfixture.h"
#include "text/load.h"
#include "text/text.h"
#include "view/viewkind.h"

using namespace edittest;

namespace {

class NewlineTest : public EditTest {
protected:
    // A view of the line with the caret at its end (or at `at`), numbering and indent mode set.
    HVIEW line_view(const std::string& s, int numbering, int indent, int64_t at = -1) {
        HVIEW v = edit_view(s);
        v->numbering = uint8_t(numbering);
        v->text->autoindent = uint32_t(indent);
        text_setcur(v->text, at < 0 ? int64_t(s.size()) : at);
        caret_sync(v);
        return v;
    }
};

}  // namespace

TEST_F(NewlineTest, ListNumbersContinue) {
    struct Case {
        std::string line, added;
    } cases[] = {
        {"1. item", "2. "},
        {"9) x", "10) "},
        {"a) x", "b) "},
        {"B. x", "C. "},
        {"z) x", "z) "},  // no letter after z: the mark is copied as it stands
        {sjis("⑳ x"), "(21)"},
        {sjis("① x"), sjis("②")},
        {sjis("⑲x"), sjis("⑳")},
        {sjis("９．x"), sjis("１０．")},
        {sjis("（３）x"), sjis("（４）")},
        {"  3. x", "  4. "},  // the indent is copied, then the number at its end
        {"plain", ""},
        {"3.5 kg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HVIEW v = line_view(c.line, 1, 1);
        vcmd_newline(v, VCMD_LF);
        EXPECT_EQ(text_of(v->text), c.line + "\r\n" + c.added);
        EXPECT_EQ(caret_offset(v), int64_t(c.line.size() + 2 + c.added.size()));
    }
}

TEST_F(NewlineTest, NoNumberWhenTheCaretIsInsideTheMarkOrNumberingIsOff) {
    HVIEW v = line_view("1. item", 1, 0, 1);
    vcmd_newline(v, VCMD_LF);
    EXPECT_EQ(text_of(v->text), "1\r\n. item");
    HVIEW w = line_view("1. item", 0, 0);
    vcmd_newline(w, VCMD_LF);
    EXPECT_EQ(text_of(w->text), "1. item\r\n");
}

TEST_F(NewlineTest, Bullets) {
    struct Case {
        std::string line, added;
        int numbering;
    } cases[] = {
        {sjis("・ item"), sjis("・ "), 1},
        {sjis("・1. item"), sjis("・"), 2},  // "・" never reads a number: the rest is text
        {"*1. item", "*2. ", 2},
        {"* 1. item", "* ", 2},  // a number only directly after the bullet
        {"* x", "* ", 1},
    };
    static std::string set;
    set = sjis("・") + "*";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HVIEW v = line_view(c.line, c.numbering, 0);
        v->bullets = set.c_str();
        vcmd_newline(v, VCMD_LF);
        EXPECT_EQ(text_of(v->text), c.line + "\r\n" + c.added);
        v->bullets = nullptr;
    }
}

TEST_F(NewlineTest, IndentModes) {
    const std::string wide = sjis("　");
    struct Case {
        int mode;
        std::string line;
        int64_t at;
        std::string after;
    } cases[] = {
        {0, " \tx", -1, " \tx\r\n"},
        {1, " \tx", -1, " \tx\r\n \t"},
        {1, wide + " x", -1, wide + " x\r\n"},  // a full-width space only in mode 2
        {2, wide + " x", -1, wide + " x\r\n" + wide + " "},
        {4, "  x", -1, "  x\r\n" + wide},
        {1, "    x", 2, "  \r\n  " + std::string("  x")},  // the blanks up to the caret
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HVIEW v = line_view(c.line, 0, c.mode, c.at);
        vcmd_newline(v, VCMD_LF);
        EXPECT_EQ(text_of(v->text), c.after);
    }
}

TEST_F(NewlineTest, ParaInsertsTheIndentedLineAbove) {
    HVIEW v = line_view("  abc\r\nnext", 0, 1, 4);
    vcmd_newline(v, VCMD_PARA);
    EXPECT_EQ(text_of(v->text), "  \r\n  abc\r\nnext");
    EXPECT_EQ(caret_offset(v), 2);
    // Only LF and LFF tell the view's window of the new line.
    auto posted = [&] {
        events.clear();
        mac_drain_queue();
        return std::find(events.begin(), events.end(), Event{VIEWOP_NEWLINE, 0}) != events.end();
    };
    EXPECT_FALSE(posted());
    vcmd_newline(v, VCMD_LF);
    EXPECT_TRUE(posted());
}

TEST_F(NewlineTest, LffIsAPlainCrInListViews) {
    HVIEW v = line_view("1. a", 1, 1);
    vcmd_newline(v, VCMD_LFF);
    EXPECT_EQ(text_of(v->text), "1. a\r");
    // Without those settings LFF is a new line with the indent.
    HVIEW w = line_view(" 1. a", 0, 1);
    vcmd_newline(w, VCMD_LFF);
    EXPECT_EQ(text_of(w->text), " 1. a\r\n ");
}

TEST_F(NewlineTest, NothingInAReadOnlyViewOrAField) {
    HVIEW v = line_view("ab", 0, 0);
    v->kind = int32_t(VIEWKIND_FIELD);
    vcmd_newline(v, VCMD_LF);
    EXPECT_EQ(text_of(v->text), "ab");
    vcmd_newline(nullptr, VCMD_LF);
}

TEST_F(NewlineTest, SavedPositions) {
    HVIEW v = line_view("abc\r\ndef", 0, 0, 6);
    EXPECT_EQ(caret_save_pos(v), 6);
    EXPECT_EQ(v->vc.saved[0], 6);
    text_setcur(v->text, 1);
    caret_sync(v);
    caret_mark_jump(v);
    EXPECT_EQ(v->vc.saved[5], 1);
    EXPECT_EQ(v->vc.saved[0], 6);
    caret_mark_jump(nullptr);
    EXPECT_EQ(caret_save_pos(nullptr), -1);
    EXPECT_EQ(caret_skip_line_marks(v, 0), 0);  // no marks shown
}

TEST_F(NewlineTest, LineStepsWrapInListsUnlessTold) {
    HVIEW v = edit_view("a\r\nb\r\nc");
    static std::vector<uint64_t> sent, ops;
    sent.clear();
    ops.clear();
    auto hook = [](HWND, uint32_t msg, uint64_t wp, int64_t, void*) -> int64_t {
        if (msg == WM_DOCOMMAND) sent.push_back(wp);
        if (msg == WM_VIEWOP) ops.push_back(wp);
        return 0;
    };
    view_set_hook(v, hook, nullptr);
    v->wraplist = 1;
    text_setcur(v->text, 6);
    caret_sync(v);
    ASSERT_EQ(v->caretdisp, 3);
    vcmd_line_step(v, 206906, LS_DOWN | LS_NOWRAP);
    EXPECT_EQ(v->caretdisp, 3);
    EXPECT_TRUE(sent.empty());
    vcmd_line_step(v, 206906, LS_DOWN);
    EXPECT_EQ(sent, std::vector<uint64_t>{26476});  // TOP
    EXPECT_EQ(v->caretdisp, 1);                     // which took the caret round to the first line
    EXPECT_EQ(v->singlestep, 0);
    // At the first line END is sent, and the caret goes round to the last.
    sent.clear();
    vcmd_line_step(v, 772, 0);
    EXPECT_EQ(sent, std::vector<uint64_t>{6988});
    EXPECT_EQ(v->caretdisp, 3);
    // An ordinary step moves and sends nothing.
    sent.clear();
    vcmd_line_step(v, 772, 0);
    EXPECT_EQ(v->caretdisp, 2);
    EXPECT_TRUE(sent.empty());
    // Without the wrap bit a plain view does not wrap.
    v->wraplist = 0;
    sent.clear();
    vcmd_line_step(v, 772, 0);
    EXPECT_TRUE(sent.empty());
    // A field with a drop-down list opens it instead of moving.
    v->dropdown = 1;
    int64_t line = v->caretdisp;
    vcmd_line_step(v, 206906, LS_DOWN);
    EXPECT_EQ(v->caretdisp, line);
    ops.clear();
    mac_drain_queue();
    EXPECT_NE(std::find(ops.begin(), ops.end(), 272850314u), ops.end());  // the drop-down
    v->dropdown = 0;
}

TEST_F(NewlineTest, StepAccelerationNeedsARunOfTheSameCommand) {
    HVIEW v = edit_view("a\r\nb");
    vcmd_step_opts = {3, 2, 0};
    v->toprow = 4;
    EXPECT_EQ(vcmd_step_accel(v, 206906), 0);  // a run starts at top line 4
    EXPECT_EQ(v->steprunline, 4);
    v->cb.lastcmd = 206906;
    v->cb.lastcmdtime = GetTickCount();
    struct Case {
        uint32_t command;
        int32_t top;
        int accel;
    } cases[] = {
        {206906, 4, 0},   // the top line has not moved
        {206906, 6, 0},   // two lines: not more than the threshold
        {206906, 7, 1},   // three lines down
        {7448635, 7, 0},  // another command starts a new run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        v->steprunline = 4;
        v->toprow = c.top;
        EXPECT_EQ(vcmd_step_accel(v, c.command), c.accel);
    }
    v->steprunline = 4;
    v->toprow = 7;
    EXPECT_EQ(vcmd_step_accel(v, 12345), 0);  // not a line step
    vcmd_step_opts = {1, 2, 0};
    EXPECT_EQ(vcmd_step_accel(v, 206906), 0);  // factor below 2
    vcmd_step_opts = {3, 2, 1};
    EXPECT_EQ(vcmd_step_accel(v, 206906), 0);  // turned off
    vcmd_step_opts = {};
}

TEST_F(NewlineTest, PartialWindowSteps) {
    const uint64_t MB = 1 << 20;
    struct Case {
        uint64_t offset, len, size;
        uint32_t mb;
        int forward;
        int moved;
        uint64_t start, newlen;
    } cases[] = {
        {3 * MB, 4 * MB, 100 * MB, 4, 0, 1, 0, 3 * MB},       // back from 3 MB: 0 with 3 MB
        {8 * MB, 4 * MB, 100 * MB, 4, 0, 1, 4 * MB, 4 * MB},  // back a whole window
        {0, 4 * MB, 100 * MB, 4, 0, 0, 0, 4 * MB},            // nothing before the start
        {0, 4 * MB, 10 * MB, 4, 1, 1, 4 * MB, 4 * MB},
        {8 * MB, 2 * MB, 10 * MB, 4, 1, 0, 8 * MB, 2 * MB},   // the window reaches the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset / MB << " " << c.forward);
        PARTWIN w{};
        w.offset = c.offset;
        w.len = c.len;
        w.filesize = c.size;
        w.mb = c.mb;
        uint64_t s = 99, n = 99;
        EXPECT_EQ(partial_window_step(&w, c.forward, &s, &n), c.moved);
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(n, c.newlen);
    }
    // Without a loaded window nothing happens, and no save is asked for.
    HVIEW v = edit_view("x");
    EXPECT_EQ(vcmd_partial_shift(v, PS_FORWARD | PS_ASK), 0);
}

TEST_F(NewlineTest, PixelStepsWalkThroughATallTopLine) {
    std::string s;
    for (int i = 0; i < 40; i++) s += "line\r\n";
    HVIEW v = edit_view(s);
    v->pixelstep = 20;
    DISPLINE* top = view_line(v, 1, 1);
    ASSERT_TRUE(top);
    top->height = 100;
    ASSERT_EQ(view_rest_fits(v, 0), 0);
    std::vector<int32_t> offsets;
    for (int i = 0; i < 4; i++) {
        vcmd_pixel_step(v, 206906, LS_DOWN);
        offsets.push_back(v->vc.toppx);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{20, 40, 60, 80}));
    EXPECT_EQ(v->toprow, 1);
    // Up with an offset takes the step back, not below 0.
    v->pixelstep = 50;
    vcmd_pixel_step(v, 772, 0);
    EXPECT_EQ(v->vc.toppx, 30);
    vcmd_pixel_step(v, 772, 0);
    EXPECT_EQ(v->vc.toppx, 0);
    v->pixelstep = 20;
    // At the bottom of the tall line the next line comes to the top.
    v->vc.toppx = 80;
    vcmd_pixel_step(v, 206906, LS_DOWN);
    EXPECT_EQ(v->vc.toppx, 0);
    EXPECT_EQ(v->pixnest, 0u);
}
