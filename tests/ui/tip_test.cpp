// Guide tips on the headless backend and clock: the option words and the text shown, the
// tip's rectangle at the mouse or the caret and inside the work area, the time lock (also
// past the 32-bit range of milliseconds), show-now tips, closing by the tip's timers, and
// the help link of the field.
#include <gtest/gtest.h>

#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/viewutil.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "livefixture.h"
#include "text/text.h"
#include "ui/framewnd.h"
#include "ui/mtimer.h"
#include "ui/tip.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"
#include "tests/openlog.h"

namespace {

using namespace uitest;

class TipTest : public LiveUiTest {
protected:
    HWND owner = nullptr;
    void SetUp() override {
        LiveUiTest::SetUp();
        tip_reset();
        win_mtimer_window = nullptr;
        mtimer_start();
        owner = frame();
        SetWindowPos(owner, nullptr, 100, 100, 600, 400, SWP_NOZORDER);
        frame_count = 1;
        cursor(300, 300);
    }
    void TearDown() override {
        tip_drop_pending();
        text_free(mtimer_help_text);
        mtimer_help_text = nullptr;
        win_mtimer_window = nullptr;
        LiveUiTest::TearDown();
        tip_reset();
    }
    // Puts the cursor at the screen point (y downward, as GetCursorPos answers).
    static void cursor(int x, int y) {
        int sw = 0, sh = 0;
        mac_screen_size(&sw, &sh);
        mac_cursor_x = x;
        mac_cursor_y = sh - y;
    }
    // Shows the text through tip_printf and lets timer 94 build it.
    void show(const char* s) {
        tip_printf("%s", s);
        h().advance(20);
    }
    static HVIEW field() {
        HWND f = tip_field();
        return f ? f->view : nullptr;
    }
    static std::string shown() {
        HVIEW v = field();
        if (!v || !v->text) return "<none>";
        return std::string(text_cstr(v->text), size_t(text_len(v->text)));
    }
    static RECT rect() {
        RECT r{};
        if (tip_window) GetWindowRect(tip_window, &r);
        return r;
    }
    static int cw(HVIEW v) { return v->halfwidth > 0 ? v->halfwidth : std::max(1, view_line_height(v) / 2); }
    static SIZE fit() {
        SIZE s{};
        view_fit_content(field(), &s, 0);
        return s;
    }
};

TEST_F(TipTest, OptionNamesAreThePackedIds) {
    EXPECT_EQ(id_pack("md"), 472u);
    EXPECT_EQ(id_pack("big"), 2923u);
    EXPECT_EQ(id_pack("cur"), 4662u);
    EXPECT_EQ(id_pack("res"), 23527u);
    EXPECT_EQ(id_pack("jtext"), 17736644u);
    EXPECT_EQ(id_pack("refer"), 30474342u);
    EXPECT_EQ(id_pack("tagnul"), 1211348640u);
    EXPECT_EQ(id_pack("bottom"), 147086185u);
}

// The option words go; what follows is shown as it stands.
TEST_F(TipTest, OptionWordsAreRemovedAndTheRestShown) {
    struct Case {
        const char* in;
        const char* out;
        int keepesc, choice, result;
    } cases[] = {
        {"-cur -big word", "word", 1, 0, 0},
        {"- word", "- word", 0, 0, 0},         // "-" and a blank: no option word
        {"-.x y", "-.x y", 0, 0, 0},           // "-" and a non-letter
        {"-zzz  hello there", "hello there", 0, 0, 0},  // unknown words go without effect
        {"-left(3) -top(9) -940484(1) x", "x", 0, 0, 0},
        {"-res done", "done", 0, 0, 1},
        {"-refer a\nb\n", "a\r\nb\r\n", 0, 1, 0},  // formatting makes CR LF lines
        {"-time(x) t", "(x) t", 0, 0, 0},      // a number that is no number ends the word
        {"plain -cur", "plain -cur", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        show(c.in);
        ASSERT_NE(tip_window, nullptr);
        EXPECT_EQ(shown(), c.out);
        EXPECT_EQ(tip_state.keepesc, c.keepesc);
        EXPECT_EQ(tip_state.choice, c.choice);
        EXPECT_EQ(tip_state.result, c.result);
    }
}

TEST_F(TipTest, TipWindowFieldAndLook) {
    show("-big hello");
    HWND tip = tip_window;
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(win_class_is(tip, u"TEXTTIPBASE"));
    EXPECT_EQ(uint32_t(GetWindowLong(tip, GWL_STYLE)) & 0x10020000u, 0x10020000u);
    EXPECT_EQ(tip->exstyle & 8u, 8u);
    HVIEW v = field();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(rec_getint(v->stylechoice, 32212604), 1);
    EXPECT_EQ(rec_getint(v->stylechoice, 10796408), 30);
    EXPECT_EQ(rec_getint(v->stylechoice, 39056984), 80);
    EXPECT_EQ(uint32_t(rec_getint(v->stylechoice, 207155279)), draw_scale_rgb(16313818, 98));
    // A mouse tip stands 12 px right of and 15 px below the cursor.
    RECT r = rect();
    EXPECT_EQ(r.left, 312);
    EXPECT_EQ(r.top, 315);
    // A click does not activate it; a new text reuses the window and its field.
    EXPECT_EQ(SendMessage(tip, 33, 0, 0), 3);
    HWND fw = tip_field();
    show("second");
    EXPECT_EQ(tip_window, tip);
    EXPECT_EQ(tip_field(), fw);
    EXPECT_EQ(shown(), "second");
}

TEST_F(TipTest, CaretTipStandsAtTheFocusViewsCaret) {
    HVIEW doc = view_create(text_newstr("abc\ndef\n"), owner, 0, 30000, 0);
    ASSERT_NE(doc, nullptr);
    SetWindowPos(doc->hwnd, nullptr, 0, 0, 400, 300, SWP_NOZORDER);
    SetFocus(doc->hwnd);
    ASSERT_EQ(win_focus_view(), doc);
    POINT at{int32_t(view_get_info(doc, 1124406)), int32_t(view_get_info(doc, 1171062))};
    ClientToScreen(doc->hwnd, &at);
    show("-cur -big word");
    ASSERT_NE(tip_window, nullptr);
    EXPECT_EQ(shown(), "word");
    HVIEW v = field();
    RECT r = rect();
    EXPECT_EQ(r.left, at.x + cw(v));
    EXPECT_EQ(r.top, at.y + view_line_height(v));
    // A result tip takes three characters and one and a half lines.
    show("-res word");
    v = field();
    r = rect();
    EXPECT_EQ(r.left, at.x + 3 * cw(v));
    EXPECT_EQ(r.top, at.y + view_line_height(v) * 3 / 2);
}

TEST_F(TipTest, SeveralLinesGetThreeCharactersMore) {
    show("one line");
    SIZE one = fit();
    EXPECT_EQ(rect().right - rect().left, one.cx);
    show("first\nsecond line\n");
    SIZE two = fit();
    EXPECT_EQ(rect().right - rect().left, two.cx + 3 * cw(field()));
    EXPECT_EQ(rect().bottom - rect().top, two.cy);
}

// Markdown and J-text tips are at least 80 characters wide; Markdown shows plain for now.
TEST_F(TipTest, MarkdownAndJtextTipsAreWide) {
    show("-md **b**");
    EXPECT_EQ(shown(), "**b**");
    EXPECT_EQ(rec_getint(field()->stylechoice, 472), 1);
    EXPECT_GE(rect().right - rect().left, 80 * cw(field()));
    show("short");
    EXPECT_LT(rect().right - rect().left, 80 * cw(field()));
}

// A choice list wider than a quarter of the work area keeps that width and scrolls.
TEST_F(TipTest, WideChoiceListScrollsSideways) {
    RECT wa{};
    win_get_workarea(&wa);
    std::string wide = "-refer " + std::string(400, 'w');
    show(wide.c_str());
    EXPECT_EQ(rect().right - rect().left, (wa.right - wa.left) / 4);
    EXPECT_NE(uint32_t(GetWindowLong(tip_field(), GWL_STYLE)) & 0x200000u, 0u);
    show("-refer narrow");  // the reused field drops the bar
    EXPECT_EQ(uint32_t(GetWindowLong(tip_field(), GWL_STYLE)) & 0x200000u, 0u);
}

TEST_F(TipTest, PlacedInsideTheWorkArea) {
    RECT wa{};
    win_get_workarea(&wa);
    // Near the bottom: above the anchor, its bottom half the offset above the cursor.
    cursor(300, wa.bottom - 5);
    show("low");
    RECT r = rect();
    EXPECT_EQ(r.bottom, wa.bottom - 5 - 7);
    EXPECT_LT(r.top, wa.bottom - 5);
    // Near the right edge: moved left to end at the edge.
    cursor(wa.right - 3, 200);
    show("right");
    r = rect();
    EXPECT_EQ(r.right, wa.right);
    EXPECT_EQ(r.top, 215);
    // The bottom option puts the bottom edge at its screen y.
    cursor(300, 300);
    show("-bottom(500) placed");
    r = rect();
    EXPECT_EQ(r.bottom, 500);
    // Taller than the work area: top at its top, bottom at its bottom, a vertical scroll bar.
    std::string tall;
    for (int i = 0; i < 400; i++) tall += "line\n";
    show(tall.c_str());
    r = rect();
    EXPECT_EQ(r.top, wa.top);
    EXPECT_EQ(r.bottom, wa.bottom);
    EXPECT_NE(uint32_t(GetWindowLong(tip_field(), GWL_STYLE)) & 0x400000u, 0u);
}

TEST_F(TipTest, TimeLockKeepsTheTipForItsSeconds) {
    show("-time(5) locked");
    EXPECT_EQ(shown(), "locked");
    show("other");
    EXPECT_EQ(shown(), "locked");
    h().advance(4900);
    show("other");
    EXPECT_EQ(shown(), "locked");
    h().advance(200);
    show("other");
    EXPECT_EQ(shown(), "other");
    EXPECT_EQ(tip_state.lock, 0u);
}

// 4,294,968 s is 672 ms past 2^32 ms: on a 32-bit sum it would end at once.
TEST_F(TipTest, LongTimeLockDoesNotWrap) {
    show("-time(4294968) long");
    h().advance(2000);
    show("other");
    EXPECT_EQ(shown(), "long");
    // A number of any length saturates: still a lock far ahead, not one that is over.
    tip_printf(nullptr);
    show("-time(99999999999999999999999) longer");
    h().advance(2000);
    show("other");
    EXPECT_EQ(shown(), "longer");
}

// A lock taken just before the 32-bit tick wraps still lasts its 5 seconds.
TEST_F(TipTest, TimeLockAcrossTheTickWrap) {
    h().clock().jump(4294967296.0 - 1000 - GetTickCount());
    h().advance(10);
    show("-time(5) locked");
    h().advance(2000);
    ASSERT_LT(GetTickCount(), 5000u);  // the tick has wrapped
    show("other");
    EXPECT_EQ(shown(), "locked");
    h().advance(3100);
    show("other");
    EXPECT_EQ(shown(), "other");
}

TEST_F(TipTest, NothingShownWhenNoFrameIsLeft) {
    frame_count = 0;
    int before = tip_printf_calls();
    tip_printf("%s", "alone");
    EXPECT_EQ(tip_printf_calls(), before + 1);
    HTEXT t = text_newstr("x");
    EXPECT_EQ(tip_show(t), 1);
    text_free(t);
    h().advance(50);
    EXPECT_EQ(tip_window, nullptr);
    EXPECT_EQ(tip_state.pending, nullptr);
}

TEST_F(TipTest, ShowNowBuildsAtOnceAndClosesAfterFiveSeconds) {
    show("first");
    HWND old = tip_window;
    tip_state.shownow = 1;
    tip_printf("%s", "now");
    ASSERT_NE(tip_window, nullptr);
    EXPECT_NE(tip_window, old);
    EXPECT_EQ(shown(), "now");
    EXPECT_EQ(tip_state.shownow, 0);
    h().advance(100);  // the old tip closes without taking the new one with it
    EXPECT_FALSE(IsWindow(old));
    ASSERT_NE(tip_window, nullptr);
    h().advance(4800);
    EXPECT_NE(tip_window, nullptr);
    h().advance(300);
    EXPECT_EQ(tip_window, nullptr);
}

TEST_F(TipTest, NullClosesAndPendingTextCanBeDropped) {
    show("shown");
    ASSERT_NE(tip_window, nullptr);
    tip_printf(nullptr);
    EXPECT_EQ(tip_window, nullptr);
    tip_printf("%s", "pending");
    EXPECT_NE(tip_state.pending, nullptr);
    tip_drop_pending();
    h().advance(50);
    EXPECT_EQ(tip_window, nullptr);
}

TEST_F(TipTest, TimersCloseTheTip) {
    // 98 closes only once the mouse has gone far from the tip point and is not over the tip.
    show("mouse");
    HWND tip = tip_window;
    SetTimer(tip, TIP_TIMER_AWAY, 800);
    h().advance(900);
    EXPECT_TRUE(IsWindow(tip));
    RECT r = rect();
    cursor(r.left + 1, r.top + 1);  // over the tip
    h().advance(900);
    EXPECT_TRUE(IsWindow(tip));
    cursor(900, 700);
    h().advance(900);
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(tip_window, nullptr);
    // 96 and 99 close it.
    for (int32_t id : {TIP_TIMER_RESULT, TIP_TIMER_CLOSE}) {
        show("timed");
        tip = tip_window;
        SetTimer(tip, id, 300);
        h().advance(400);
        EXPECT_FALSE(IsWindow(tip)) << id;
    }
}

TEST_F(TipTest, MouseAwayWithoutTipFollowsModifiers) {
    tip_state.point = POINT{300, 300};
    cursor(350, 350);
    EXPECT_EQ(tip_mouse_away(), 1);
    cursor(303, 303);
    EXPECT_EQ(tip_mouse_away(), 0);
}

TEST_F(TipTest, HelpLinkHandsTheTextToTheMainTimer) {
    open_calls_clear();
    char name[16];
    std::string text = std::string("-") + id_name(12748901, name) + " see \x81Q\x81" "a.ref.x\x81" "a\x81Q";
    show(text.c_str());
    HWND tip = tip_window;
    HVIEW v = field();
    ASSERT_NE(v, nullptr);
    SendMessage(v->hwnd, WM_VIEWOP, 504634622, 0);
    EXPECT_EQ(mtimer_help_text, v->text);
    h().advance(200);
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(mtimer_help_text, nullptr);  // timer 80 ran the help and released it
    EXPECT_NE(std::string(open_calls()).find("frame_open_single:rc://help,"), std::string::npos);
}

TEST_F(TipTest, RaiseKeepsThePlace) {
    show("raised");
    RECT before = rect();
    tip_raise();
    RECT after = rect();
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
    EXPECT_EQ(before.right, after.right);
}

}  // namespace
