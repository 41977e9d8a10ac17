// Window timers and the periodic tick, on the headless manual clock.
#include "queuefixture.h"
#include "view/dizaro.h"

using namespace wndtest;

namespace {

class Timers : public queuetest::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        startTick();
    }
    // WM_TIMER deliveries of the id so far.
    int fired(HWND w, int id) const {
        int n = 0;
        for (const auto& r : log().all) n += r.w == w && r.msg == WM_TIMER && r.wp == uint64_t(id);
        return n;
    }
    int marks(const pf::View* v) {
        int n = 0;
        for (const auto& c : h().calls()) n += c.name == "setNeedsDisplayInRect" && c.view == v;
        return n;
    }
};

}  // namespace

TEST_F(Timers, FireOnScheduleFromTheTick) {
    HWND w = top();
    ASSERT_EQ(SetTimer(w, 7, 100), 1);
    ASSERT_EQ(SetTimer(w, 8, 250), 1);
    h().advance(990);
    EXPECT_EQ(fired(w, 7), 9);
    EXPECT_EQ(fired(w, 8), 3);  // 250, 500, 750
    h().advance(10);
    EXPECT_EQ(fired(w, 7), 10);
    const Received& r = log().all[log().index(WM_TIMER, w)];
    EXPECT_EQ(r.posted, 0);  // sent, not posted
    EXPECT_EQ(r.lp, 0);
    EXPECT_EQ(SetTimer(nullptr, 1, 10), 1);  // sets nothing
    EXPECT_EQ(mac_timer_count(nullptr), 2);
}

TEST_F(Timers, ABusyUiThreadGetsOneTickAndNoCatchUp) {
    HWND w = top();
    SetTimer(w, 1, 100);
    for (int i = 1; i <= 3; i++) {
        h().stall(350);
        EXPECT_EQ(fired(w, 1), i);
    }
    // The next one is due a full interval after the late tick.
    h().advance(90);
    EXPECT_EQ(fired(w, 1), 3);
    h().advance(10);
    EXPECT_EQ(fired(w, 1), 4);
}

TEST_F(Timers, SetAgainRestartsAndKillZeroRemovesAll) {
    HWND w = top(), other = top();
    SetTimer(w, 1, 100);
    SetTimer(other, 1, 100);
    h().advance(60);
    SetTimer(w, 1, 100);  // restarted, not doubled
    EXPECT_EQ(mac_timer_count(w), 1);
    h().advance(60);
    EXPECT_EQ(fired(w, 1), 0);
    EXPECT_EQ(fired(other, 1), 1);
    h().advance(40);
    EXPECT_EQ(fired(w, 1), 1);

    SetTimer(w, 2, 50);
    SetTimer(w, 3, 50);
    EXPECT_EQ(KillTimer(w, 2), 1);
    EXPECT_EQ(mac_timer_count(w), 2);
    SetTimer(w, 0, 50);  // kills every timer of w first
    EXPECT_EQ(mac_timer_count(w), 1);
    EXPECT_EQ(mac_timer_list->id, 0);
    EXPECT_EQ(KillTimer(w, 0), 1);
    EXPECT_EQ(mac_timer_count(w), 0);
    EXPECT_EQ(mac_timer_count(other), 1);
    DestroyWindow(other);  // teardown kills its timers
    EXPECT_EQ(mac_timer_count(nullptr), 0);
}

TEST_F(Timers, ProceduresThatChangeTimersDoNotDisturbTheWalk) {
    HWND w = top();
    log().hook = [&](HWND hw, uint32_t msg, uint64_t wp, int64_t) {
        if (msg != WM_TIMER) return;
        if (wp == 1) {
            KillTimer(hw, 1);      // its own
            SetTimer(hw, 3, 0);    // due at once, but only from the next tick
            SetTimer(hw, 2, 10);   // restarts a timer not yet considered: new node, no mark
        }
    };
    SetTimer(w, 2, 10);
    SetTimer(w, 4, 10);
    SetTimer(w, 1, 10);  // newest: delivered first
    h().advance(10);
    EXPECT_EQ(fired(w, 1), 1);
    EXPECT_EQ(fired(w, 2), 0);
    EXPECT_EQ(fired(w, 3), 0);
    EXPECT_EQ(fired(w, 4), 1);
    h().advance(10);
    EXPECT_EQ(fired(w, 1), 1);
    EXPECT_EQ(fired(w, 2), 1);
    EXPECT_EQ(fired(w, 3), 1);
    EXPECT_EQ(fired(w, 4), 2);
}

TEST_F(Timers, DeliveryOrderIsNewestFirst) {
    HWND w = top();
    for (int id = 1; id <= 3; id++) SetTimer(w, id, 10);
    h().advance(10);
    std::vector<uint64_t> order;
    for (const auto& r : log().all)
        if (r.msg == WM_TIMER) order.push_back(r.wp);
    EXPECT_EQ(order, (std::vector<uint64_t>{3, 2, 1}));
}

TEST_F(Timers, RepeatedRepaintRequestsGiveOneRepaintASecondAfterTheLast) {
    HWND parent = top();
    HWND v = placed(parent, 0, 0, 40, 30);
    for (int i = 0; i < 5; i++) {
        mac_repaint_later(v);
        h().advance(200);
    }
    h().clearRecords();
    h().advance(790);
    EXPECT_EQ(marks(v->nsview), 0);
    h().advance(10);  // 1,000 ms after the last request
    EXPECT_EQ(marks(v->nsview), 1);
    EXPECT_EQ(mac_timer_count(v), 0);  // one-shot
    h().advance(2000);
    EXPECT_EQ(marks(v->nsview), 1);
}

TEST_F(Timers, DueTimesAcrossTheClockWrap) {
    // Bring the 32-bit tick count to 50 ms before it wraps.
    h().clock().jump(double(uint32_t(0) - GetTickCount() - 50u));
    ASSERT_EQ(GetTickCount(), 0xFFFFFFCEu);
    HWND w = top();
    SetTimer(w, 1, 100);  // due after the wrap
    h().advance(90);
    EXPECT_EQ(fired(w, 1), 0);
    h().advance(10);
    EXPECT_EQ(fired(w, 1), 1);
    h().advance(90);
    EXPECT_EQ(fired(w, 1), 1);
}

TEST_F(Timers, DestroyedWindowsAreFreedAfterFiftySeconds) {
    HWND w = top();
    HWND c = child(w);
    SetTimer(w, 1, 10);
    DestroyWindow(w);
    EXPECT_EQ(mac_timer_count(nullptr), 0);
    h().advance(49000);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(mac_is_destroyed_record(w));
    EXPECT_TRUE(mac_is_destroyed_record(c));
    EXPECT_TRUE(w->bits2 & WND2_DESTROYED);
    h().advance(1000);  // exactly 50 s: kept
    EXPECT_TRUE(mac_is_destroyed_record(w));
    h().advance(10);
    EXPECT_FALSE(mac_is_destroyed_record(w));  // freed (AddressSanitizer would see a use after this)
    EXPECT_FALSE(mac_is_destroyed_record(c));
    EXPECT_EQ(mac_destroyed_list, nullptr);
}

TEST_F(Timers, TheCaretBlinksEvery500msUnlessSwitchedOff) {
    int flips = 0;
    uint8_t last = mac_caret_phase;
    for (int i = 0; i < 300; i++) {
        h().advance(10);
        if (mac_caret_phase != last) flips++, last = mac_caret_phase;
    }
    EXPECT_EQ(flips, 5);  // more than 500 ms between toggles: every 510 ms
    cfg_prefs.caretblinkoff = 1;
    uint32_t before = mac_caret_time;
    h().advance(3000);
    EXPECT_EQ(mac_caret_phase, last);
    EXPECT_NE(mac_caret_time, before);  // the period still restarts
}

TEST_F(Timers, TheBlinkRedrawsTheFocusViewsCaret) {
    HWND parent = top();
    HWND v = placed(parent, 0, 0, 200, 100);
    tagDIZARO view{};
    view.caretuse = 1;
    v->view = &view;
    mac_focus_window = v;
    v->caretx = 10;
    v->carety = 20;
    v->caretw = 2;
    v->careth = 15;
    v->caretextent = 30;
    struct Case {
        bool vertical;
        int shift;
        pf::Rect expect;
    } cases[] = {
        {false, 0, {10, 100 - 20 - 15, 2, 15}},   // y from the bottom of the logical height
        {true, 0, {10, 20, 2, 15}},               // where the paint draws it
        {true, 3, {10, 20 + 15, 2, 15}},          // + shift * extent / 6
    };
    for (const Case& c : cases) {
        if (c.vertical) v->bits2 |= WND2_VERTICAL;
        else v->bits2 &= ~WND2_VERTICAL;
        view.caretshift = c.shift;
        h().advance(500);
        h().clearRecords();
        h().advance(10);  // the toggle
        std::vector<pf::Rect> rects;
        for (const auto& r : h().calls())
            if (r.name == "setNeedsDisplayInRect" && r.view == v->nsview) rects.push_back(r.rect);
        ASSERT_EQ(rects.size(), 1u) << c.vertical << c.shift;
        EXPECT_EQ(rects[0], c.expect) << c.vertical << c.shift;
    }
    // A window with a ruler band repaints whole on the hidden half.
    v->bits2 &= ~WND2_VERTICAL;
    v->bits1 |= 1u << WND1_BANDKIND_SHIFT;
    int repaints = 0, blinks = 0;
    for (int i = 0; i < 4; i++) {
        h().advance(500);
        h().clearRecords();
        h().advance(10);
        blinks++;
        for (const auto& r : h().calls())
            if (r.view == v->nsview && r.rect == pf::Rect{0, 0, 200, 100}) repaints++;
    }
    EXPECT_EQ(blinks, 4);
    EXPECT_EQ(repaints, 2);
    // No caret in use: nothing.
    view.caretuse = 0;
    h().clearRecords();
    h().advance(1100);
    EXPECT_EQ(marks(v->nsview), 0);
    mac_focus_window = nullptr;
    v->view = nullptr;
}

TEST_F(Timers, TheCandidatePopupIsKeptInFront) {
    HWND frame = top(), popup = top(WND_STYLE_POPUP, u"QUICKINPUT");
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    ShowWindow(frame, SW_SHOW);
    qin_pop.popup = popup;
    h().advance(10);
    EXPECT_EQ(record(popup).order, 0);
    // The focus inside the popup: left where it is.
    HWND inside = placed(popup, 0, 0, 10, 10);
    mac_focus_window = inside;
    ShowWindow(frame, SW_SHOW);
    h().advance(10);
    EXPECT_EQ(record(frame).order, 0);
    mac_focus_window = nullptr;
}

namespace {

// The tick as the start-up makes it: the platform timer sleeps while nothing is due.
class IdleTick : public queuetest::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        mac_tick_start([this] {
            firings++;
            mac_tick_fired();
        });
    }
    void TearDown() override {
        pf::App::shared().removeTimer(mac_tick_timer);
        mac_tick_timer = 0;
        mac_tick_start(nullptr);
        pf::App::shared().removeTimer(mac_tick_timer);
        mac_tick_timer = 0;
        QueueTest::TearDown();
    }
    int fired(HWND w, int id) const {
        int n = 0;
        for (const auto& r : log().all) n += r.w == w && r.msg == WM_TIMER && r.wp == uint64_t(id);
        return n;
    }
    int firings = 0;
};

}  // namespace

TEST_F(IdleTick, SleepsBetweenDueTimesAndKeepsTheSchedule) {
    // Nothing but the caret phase: a few firings a second, not a hundred; the caret still blinks.
    uint8_t phase = mac_caret_phase;
    int flips = 0;
    for (int i = 0; i < 200; i++) {
        h().advance(10);
        if (mac_caret_phase != phase) flips++, phase = mac_caret_phase;
    }
    EXPECT_LE(firings, 12);
    EXPECT_EQ(flips, 3);
    // A new timer brings the tick back and fires on its schedule, as the 10 ms tick does.
    HWND w = top();
    ASSERT_EQ(SetTimer(w, 7, 100), 1);
    ASSERT_EQ(SetTimer(w, 8, 250), 1);
    firings = 0;
    h().advance(1000);
    EXPECT_EQ(fired(w, 7), 10);
    EXPECT_EQ(fired(w, 8), 4);
    EXPECT_LE(firings, 40);
    // An input event wakes it within one period.
    KillTimer(w, 0);
    h().advance(1000);
    h().advance(10);
    firings = 0;
    pf::AppEvent e;
    e.kind = pf::AppEvent::MouseMoved;
    MyApplication::shared().sendEvent(e);
    h().advance(10);
    EXPECT_EQ(firings, 1);
}
