// The view operation message: where a run-command request goes, the wheel by modifiers and
// options, a double click that selects the word, a margin click, the hover timer, typed bytes,
// and ids without a row.
#include <gtest/gtest.h>

#include "edit/sel.h"
#include "edit/vcmdexec.h"
#include "edit/viewop.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/timer.h"
#include "view/menu.h"
#include "host/winmsg.h"
#include "platform/platform.h"
#include "tests/edit/editfixture.h"

using namespace edittest;

namespace {

class ViewOpTest : public EditTest {
protected:
    AppDelegate delegate;
    void SetUp() override {
        EditTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
        viewop_wheel = WHEELOPTS{};
        viewop_wheel.startup = 1;
    }
    void TearDown() override {
        mac_set_key_state(0, 0);
        viewop_wheel = WHEELOPTS{};
        EditTest::TearDown();
        pf::App::shared().setDelegate(nullptr);
    }
    HVIEW doc(const std::string& bytes) {
        HVIEW v = edit_view(bytes);
        v->ctrlid = 0;
        return v;
    }
    static std::string lines(int n) {
        std::string s;
        for (int i = 0; i < n; i++) s += "line" + std::to_string(i) + "\n";
        return s;
    }
};

}  // namespace

TEST_F(ViewOpTest, RunCommandGoesToTheViewOrItsParent) {
    HVIEW v = doc("abc");
    text_setcur(v->text, 0);
    caret_sync(v);
    // Without the own-commands bit the parent is asked (the frame records it).
    wndtest::log().all.clear();
    EXPECT_EQ(vcmd_viewop(v, VIEWOP_RUN_COMMAND, VCMD_RIGHT), 1);
    h().pump();
    int childcmd = 0;
    for (const auto& r : wndtest::log().all)
        childcmd += r.w == frame && r.msg == WM_CHILDCMD_ID && r.wp == VCMD_RIGHT && r.lp == int64_t(intptr_t(v->hwnd));
    EXPECT_EQ(childcmd, 1);
    EXPECT_EQ(caret_offset(v), 0);
    // With it, the command is posted to the view itself and runs there later.
    v->hostflags |= VHF_OWNCMDS;
    EXPECT_EQ(vcmd_viewop(v, VIEWOP_RUN_COMMAND, VCMD_RIGHT), 1);
    EXPECT_EQ(caret_offset(v), 0);
    h().pump();
    EXPECT_EQ(caret_offset(v), 1);
}

TEST_F(ViewOpTest, WheelScrollsByModifiersAndOptions) {
    struct Case {
        const char* name;
        int32_t startup, mode;
        uint32_t mods;
        int64_t delta;
        bool down;        // the top line moved down the text
        bool page;        // by more than the delta's lines
        bool unmoved;     // the top line stays
    } cases[] = {
        {"three lines down", 1, 0, 0, -3, true, false, false},
        {"no delta", 1, 0, 0, 0, false, false, true},
        {"Control: a page", 1, 0, pf::kControl, -1, true, true, false},
        {"Shift: sideways", 1, 0, pf::kShift, -3, false, false, true},
        {"Shift with wheel mode 748049: a page", 1, 748049, pf::kShift, -1, true, true, false},
        {"before start-up with no options: pages", -1, 0, 0, -1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewop_wheel.startup = c.startup;
        viewop_wheel.mode = c.mode;
        HVIEW v = doc(lines(60));
        v->toprow = 5;
        v->caretdisp = 5;
        mac_set_key_state(c.mods, 0);
        EXPECT_EQ(vcmd_viewop(v, VIEWOP_WHEEL, c.delta), 1);
        mac_set_key_state(0, 0);
        EXPECT_EQ(v->inwheel, 0);
        if (c.unmoved) {
            EXPECT_EQ(v->toprow, 5);
        }
        if (c.down && !c.page) {
            EXPECT_EQ(v->toprow, 8);
        }
        if (c.page) {
            EXPECT_GT(v->toprow, 6);
        }
    }
}

TEST_F(ViewOpTest, DoubleClickSelectsTheWord) {
    HVIEW v = doc("abc def ghi");
    text_setcur(v->text, 5);
    caret_sync(v);
    events.clear();
    EXPECT_EQ(vcmd_viewop(v, VEV_DBLCLK, 0), 0);
    EXPECT_EQ(v->selmode, SELMODE_WORD);
    EXPECT_EQ(v->sel.flags & SELF_EXTEND, 1);
    EXPECT_EQ(sel_start(v), 4);
    EXPECT_EQ(sel_end(v), 7);
    std::vector<int64_t> cmds;
    for (const Event& e : events)
        if (e.id == VIEWOP_RUN_COMMAND) cmds.push_back(e.value);
    EXPECT_EQ(cmds, std::vector<int64_t>{22839869});
}

TEST_F(ViewOpTest, MarginClickStartsAWholeLineSelection) {
    HVIEW v = doc("abc\ndef\n");
    EXPECT_EQ(vcmd_viewop(v, VEV_MARGIN_CLICK, 0), 1);
    EXPECT_EQ(v->selmode, SELMODE_LINE_INCL);
    EXPECT_EQ(v->sel.flags & SELF_EXTEND, 1);
}

TEST_F(ViewOpTest, TypedBytesGoInAtTheCaret) {
    HVIEW v = doc("ac");
    text_setcur(v->text, 1);
    caret_sync(v);
    const char b[] = {'b'};
    EXPECT_EQ(vcmd_send_event(v, VIEWOP_INSERT_TYPED, b, 1), 1);
    EXPECT_EQ(text_of(v->text), "abc");
    EXPECT_EQ(caret_offset(v), 2);
    const std::string a = sjis("あ");
    EXPECT_EQ(vcmd_send_event(v, VIEWOP_INSERT_TYPED, a.data(), 2), 1);
    EXPECT_EQ(text_of(v->text), "ab" + a + "c");
    EXPECT_EQ(vcmd_send_event(v, VIEWOP_INSERT_TYPED, b, 0), 0);
    EXPECT_EQ(vcmd_send_event(v, VIEWOP_INSERT_TYPED, b, 4), 0);
}

TEST_F(ViewOpTest, HoverArmsTheTimerOncePerPosition) {
    HVIEW v = doc("abcdef");
    int before = mac_timer_count(v->hwnd);
    int64_t at = int64_t(20) | (int64_t(5) << 16);
    EXPECT_EQ(vcmd_viewop(v, VEV_HOVER, at), 0);
    EXPECT_GT(v->hoverpos, 0);
    EXPECT_EQ(mac_timer_count(v->hwnd), before + 1);
    int64_t pos = v->hoverpos;
    vcmd_viewop(v, VEV_HOVER, at);
    EXPECT_EQ(v->hoverpos, pos);
}

TEST_F(ViewOpTest, NothingForUnknownIdsOrNoText) {
    HVIEW v = doc("abc");
    EXPECT_EQ(vcmd_viewop(v, 12345, 0), 0);
    EXPECT_EQ(vcmd_viewop(nullptr, VIEWOP_WHEEL, 1), 0);
    HTEXT t = v->text;
    v->text = nullptr;
    EXPECT_EQ(vcmd_viewop(v, VIEWOP_WHEEL, 1), 0);
    v->text = t;
    EXPECT_EQ(vcmd_viewop(v, VIEWOP_HISTORY_CLEAR, 0), 1);
}

TEST_F(ViewOpTest, PickTogglesACheckAndStillDeliversTheCommand) {
    HVIEW v = doc("ABC(16)\tcaption\n94\tfield\n");
    text_setcur(v->text, 0);
    caret_sync(v);
    ASSERT_EQ(menu_line_state(v->text, 0), 16u);
    events.clear();
    wndtest::log().all.clear();
    EXPECT_EQ(vcmd_viewop(v, VIEWOP_PICK, 4242), 0);
    EXPECT_EQ(menu_line_state(v->text, 0), 17u);
    bool changed = false;
    for (const Event& e : events) changed |= e.id == VEV_TEXT_CHANGED;
    EXPECT_TRUE(changed);
    h().pump();
    auto delivered = [&](uint64_t cmd) {
        int n = 0;
        for (const auto& r : wndtest::log().all) n += r.w == frame && r.msg == WM_DOCOMMAND && r.wp == cmd;
        return n;
    };
    EXPECT_EQ(delivered(4242), 1);
    // A line naming a dialog control past the last one (94 + 30199) does nothing at all.
    int64_t second = 16;
    text_setcur(v->text, second);
    caret_sync(v);
    ASSERT_EQ(menu_line_state(v->text, second) & 0x40, 0x40u);
    wndtest::log().all.clear();
    EXPECT_EQ(vcmd_viewop(v, VIEWOP_PICK, 94), 0);
    h().pump();
    EXPECT_EQ(delivered(94), 0);
}

TEST_F(ViewOpTest, OperationsReachTheirTargets) {
    HVIEW v = doc("abc\n");
    const int64_t self = int64_t(intptr_t(v->hwnd));
    struct Case {
        const char* name;
        uint32_t op;
        int64_t result;
        uint32_t msg;     // what the frame receives, 0: nothing
        uint64_t wp;
        uint32_t selfop;  // what the view's own window receives, 0: nothing
    } cases[] = {
        {"modified: the parent is told", VEV_MODIFIED_CHANGED, 0, WM_CHILDNOTIFY, VEV_MODIFIED_CHANGED, 0},
        {"caret to the frame", VIEWOP_CARET_TO_FRAME, 1, WM_VIEWOP, VIEWOP_FRAME_CARET, 0},
        {"document paragraph: the view itself", VIEWOP_DOC_PARA_CHANGED, 1, 0, 0, VEV_PARA_CHANGED},
        {"scroll bars", VIEWOP_SCROLLBARS, 0, 0, 0, 0},
        {"pointer shape changes nothing", VEV_MOUSE_MOVE, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wndtest::log().all.clear();
        events.clear();
        EXPECT_EQ(vcmd_viewop(v, c.op, 0), c.result);
        int got = 0;
        for (const auto& r : wndtest::log().all) got += r.w == frame && r.msg == c.msg && r.wp == c.wp && r.lp == self;
        EXPECT_EQ(got, c.msg ? 1 : 0);
        int own = 0;
        for (const Event& e : events) own += e.id == c.selfop;
        EXPECT_EQ(own, c.selfop ? 1 : 0);
    }
}

TEST_F(ViewOpTest, SingleClickListRunsThePressedCaretLine) {
    struct Case {
        uint8_t listmode, clickmode, pressed;
        int runs;
    } cases[] = {
        {2, 0, 1, 1}, {2, 0, 0, 0}, {0, 0, 1, 0}, {2, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.listmode) << " " << int(c.clickmode) << " " << int(c.pressed));
        HVIEW v = doc("one\ntwo\n");
        v->listbits = c.listmode;
        viewop_click_mode = c.clickmode;
        v->pressedline = 1;
        v->pressedbit = c.pressed;
        events.clear();
        EXPECT_EQ(vcmd_viewop(v, VEV_MOUSE_UP, int64_t(5) | (int64_t(5) << 16)), 0);
        int runs = 0;
        for (const Event& e : events) runs += e.id == VIEWOP_RUN_COMMAND && e.value == 793202995;
        EXPECT_EQ(runs, c.runs);
        if (c.listmode == 2 && c.clickmode != 3) {
            EXPECT_EQ(v->pressedbit, 0);
        }
    }
    viewop_click_mode = 0;
}
