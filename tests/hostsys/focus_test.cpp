// Focus and first responder, the caret, key state and repaint requests.
#include "frame/AppDelegate.h"
#include "view/dizaro.h"
#include "host/wndfixture.h"

using namespace wndtest;

namespace {

// Messages queued for a window, as (message, input) pairs; the queue keeps them until drained.
std::vector<std::pair<uint32_t, int>> queued(HWND w) {
    std::vector<std::pair<uint32_t, int>> v;
    thr_lock(&mac_msg_lock);
    for (MSGNODE* n = mac_msg_queue; n; n = n->next)
        if (n->window == w) v.push_back({n->message, int(n->input)});
    thr_unlock(&mac_msg_lock);
    return v;
}

using Q = std::vector<std::pair<uint32_t, int>>;

std::vector<pf::Rect> marked(const pf::View* v) {
    std::vector<pf::Rect> out;
    for (const auto& c : pf::headless()->calls())
        if (c.name == "setNeedsDisplayInRect" && c.view == v) out.push_back(c.rect);
    return out;
}

class FocusTest : public WndTest {
protected:
    void TearDown() override {
        mac_modifier_flags = 0;
        mac_left_button_down = 0;
        mac_cursor_x = mac_cursor_y = 0;
        WndTest::TearDown();
    }
};

}  // namespace

TEST_F(FocusTest, KeyStateComesFromTheRecordedModifiers) {
    mac_modifier_flags = pf::kShift | pf::kOption;
    mac_left_button_down = 1;
    for (auto [vk, down] : std::vector<std::pair<int, int>>{
             {1, -1}, {16, -1}, {17, 0}, {18, -1}, {19, 0}, {65, 0}, {0, 0}, {2, 0}}) {
        EXPECT_EQ(GetKeyState(vk), down) << vk;
        EXPECT_EQ(GetAsyncKeyState(vk), down) << vk;
    }
    mac_modifier_flags = pf::kControl | pf::kCommand;
    mac_left_button_down = 0;
    EXPECT_EQ(GetKeyState(1), 0);
    EXPECT_EQ(GetKeyState(16), 0);
    EXPECT_EQ(GetKeyState(17), -1);
    EXPECT_EQ(GetKeyState(19), -1);
}

TEST_F(FocusTest, CursorPositionIsYDownward) {
    mac_cursor_x = 100;
    mac_cursor_y = 200;
    POINT p{};
    EXPECT_EQ(GetCursorPos(&p), 1);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 700);  // 900 - 200
}

TEST_F(FocusTest, SetFocusOnAViewMakesItFirstResponder) {
    HWND f = top();
    HWND a = placed(f, 0, 0, 100, 100), b = placed(f, 100, 0, 100, 100);
    mac_modifier_flags = pf::kShift;

    EXPECT_EQ(SetFocus(a), a);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(f->nswindow->firstResponder(), a->nsview);
    EXPECT_EQ(queued(a), (Q{{WM_SETFOCUS, 0}}));  // posted by the view itself

    EXPECT_EQ(SetFocus(b), b);
    EXPECT_EQ(f->nswindow->firstResponder(), b->nsview);
    EXPECT_EQ(queued(a), (Q{{WM_SETFOCUS, 0}, {WM_KILLFOCUS, 0}}));
    EXPECT_EQ(mac_modifier_flags, 0u);  // cleared when a view resigns

    // At dispatch, a's WM_SETFOCUS is dropped (no longer the focus window); b's arrives.
    mac_drain_queue();
    EXPECT_EQ(log().count(WM_SETFOCUS, a), 0);
    EXPECT_EQ(log().count(WM_KILLFOCUS, a), 1);
    EXPECT_EQ(log().count(WM_SETFOCUS, b), 1);

    // Already first responder: a view record that does not suppress focus events gets one
    // more, with the input flag; without a view record nothing is posted.
    EXPECT_EQ(SetFocus(b), b);
    EXPECT_TRUE(queued(b).empty());
    tagDIZARO v{};
    b->view = &v;
    SetFocus(b);
    EXPECT_EQ(queued(b), (Q{{WM_SETFOCUS, 1}}));
    v.focusquiet = 1;
    SetFocus(b);
    EXPECT_EQ(queued(b).size(), 1u);

    // A view record that refuses the focus leaves everything as it was.
    v.nofocus = 1;
    EXPECT_EQ(SetFocus(a), a);  // a has no record: it takes the focus
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(f->nswindow->firstResponder(), a->nsview);
    b->view = nullptr;

    EXPECT_EQ(SetFocus(nullptr), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(FocusTest, TabWindowsAndTopLevelWindowsKeepTheFocusWindow) {
    HWND f = top();
    HWND a = placed(f, 0, 0, 100, 100);
    SetFocus(a);
    mac_drain_queue();

    for (int id : {40000, 49999}) {
        HWND tab = CreateWindowEx(0, W(u"Probe"), nullptr, 0, 0, 0, 10, 10, f, uint64_t(id), nullptr, nullptr);
        EXPECT_EQ(SetFocus(tab), tab);
        EXPECT_EQ(GetFocus(), a);
        EXPECT_EQ(queued(tab), (Q{{WM_SETFOCUS, 1}}));
        EXPECT_EQ(f->nswindow->firstResponder(), a->nsview);
    }
    HWND notab = CreateWindowEx(0, W(u"Probe"), nullptr, 0, 0, 0, 10, 10, f, 50000, nullptr, nullptr);
    EXPECT_EQ(SetFocus(notab), notab);
    EXPECT_EQ(GetFocus(), notab);
    SetFocus(a);

    HWND other = top();
    EXPECT_EQ(SetFocus(other), other);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_TRUE(record(other).main);  // brought to the front as key window

    // A window without a native root is only recorded.
    HWND loose = child(nullptr);
    EXPECT_EQ(SetFocus(loose), loose);
    EXPECT_EQ(GetFocus(), loose);
    EXPECT_TRUE(queued(loose).empty());
}

TEST_F(FocusTest, BecomingFirstResponderFollowsTheStyle) {
    HWND f = top();
    HWND rec = placed(f, 0, 0, 10, 10, WND_STYLE_FOCUSVIEW);
    HWND quiet = placed(f, 0, 0, 10, 10, WND_STYLE_FOCUSVIEW | WND_STYLE_POPUP);
    HWND never = placed(f, 0, 0, 10, 10, WND_STYLE_NOFOCUS);
    pf::Window& nw = *f->nswindow;

    EXPECT_TRUE(nw.makeFirstResponder(rec->nsview));  // the platform, e.g. a click
    EXPECT_EQ(GetFocus(), rec);
    EXPECT_TRUE(nw.makeFirstResponder(quiet->nsview));
    EXPECT_EQ(GetFocus(), rec);  // not recorded
    EXPECT_EQ(queued(quiet), (Q{{WM_SETFOCUS, 0}}));
    EXPECT_FALSE(nw.makeFirstResponder(never->nsview));
    EXPECT_TRUE(queued(never).empty());

    tagDIZARO v{};
    v.nofocus = 1;
    rec->view = &v;
    mac_msg_reset();
    EXPECT_FALSE(nw.makeFirstResponder(rec->nsview));
    EXPECT_TRUE(queued(rec).empty());
    rec->view = nullptr;
}

TEST_F(FocusTest, TeardownClearsTheFocusAndTheFrameRestoresItLater) {
    HWND f = top();
    HWND pane = placed(f, 0, 0, 200, 200);
    HWND a = placed(pane, 0, 0, 100, 100);
    SetFocus(a);
    ASSERT_EQ(GetFocus(), a);
    DestroyWindow(pane);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(f->nswindow->firstResponder(), nullptr);
    ASSERT_EQ(mac_timer_count(f), 1);
    EXPECT_EQ(mac_timer_list->id, 14);
    EXPECT_EQ(mac_timer_list->interval, 300);
}

TEST_F(FocusTest, ClosingANativeWindowRefocusesTheViewThatLostTheFocus) {
    HWND f = top();
    HWND a = placed(f, 0, 0, 100, 100);
    tagDIZARO v{};
    a->view = &v;
    SetFocus(a);
    mac_drain_queue();
    // A popup takes the keys: the focus window's view is told it lost them.
    HWND popup = top(WND_STYLE_POPUP);
    PostMessage(a, WM_KILLFOCUS, 0, 0);
    mac_drain_queue();
    EXPECT_TRUE(a->bits1 & WND1_FOCUSRESTORE);
    EXPECT_EQ(log().count(WM_KILLFOCUS, a), 0);

    DestroyWindow(popup);
    EXPECT_FALSE(a->bits1 & WND1_FOCUSRESTORE);
    EXPECT_EQ(queued(a), (Q{{WM_SETFOCUS, 1}}));
    a->view = nullptr;
}

TEST_F(FocusTest, PostKeyToFocus) {
    mac_post_key_to_focus(65);  // no focus window: nothing
    EXPECT_EQ(mac_msg_count(nullptr), 0);
    HWND f = top();
    HWND a = placed(f, 0, 0, 100, 100);
    SetFocus(a);
    mac_msg_reset();
    mac_post_key_to_focus(0x1A5);
    mac_drain_queue();
    ASSERT_EQ(log().count(WM_KEYDOWN, a), 1);
    EXPECT_EQ(log().all.back().wp, 0xA5u);
    EXPECT_EQ(log().all.back().lp, 0);
}

TEST_F(FocusTest, CaretKeepsViewCoordinatesAndRestartsTheBlinkOnlyWhenMoved) {
    HWND f = top();
    HWND w = placed(f, 0, 0, 100, 60, WND_STYLE_BORDER);
    EXPECT_EQ(CreateCaret(w, nullptr, 2, 16), 1);
    EXPECT_EQ(w->caretw, 2);
    EXPECT_EQ(w->careth, 16);
    EXPECT_EQ(ShowCaret(w), 1);
    EXPECT_TRUE(w->caretbits & WNDC_CARETSHOWN);
    EXPECT_EQ(HideCaret(w), 1);
    EXPECT_FALSE(w->caretbits & WNDC_CARETSHOWN);

    h().clock().jump(1000);
    EXPECT_EQ(SetCaretPos(w, 10, 20, 1), 1);
    EXPECT_EQ(w->caretx, 11);  // plus the insets
    EXPECT_EQ(w->carety, 21);
    EXPECT_EQ(mac_caret_phase, 0);
    EXPECT_EQ(mac_caret_time, GetTickCount());
    EXPECT_TRUE(w->caretbits & WNDC_CARETON);

    mac_caret_phase = 1;  // the hidden half of a blink
    uint32_t t = mac_caret_time;
    h().clock().jump(300);
    SetCaretPos(w, 10, 20, 0);  // same place: the blink goes on
    EXPECT_EQ(mac_caret_phase, 1);
    EXPECT_EQ(mac_caret_time, t);
    EXPECT_FALSE(w->caretbits & WNDC_CARETON);
    SetCaretPos(w, 10, 21, 3);  // moved: shown at once
    EXPECT_EQ(mac_caret_phase, 0);
    EXPECT_EQ(mac_caret_time, GetTickCount());
    EXPECT_TRUE(w->caretbits & WNDC_CARETON);

    EXPECT_EQ(DestroyCaret(), 0);
    EXPECT_EQ(mac_stub_zero(), 0);
    EXPECT_EQ(CreateCaret(nullptr, nullptr, 1, 1), 0);
}

TEST_F(FocusTest, InvalidateRectMarksTheClippedViewRectangle) {
    HWND f = top();
    HWND w = placed(f, 0, 0, 100, 60, WND_STYLE_BORDER);  // insets 1; logical 100 x 60
    struct Case {
        RECT r;
        bool vertical;
        std::vector<pf::Rect> marked;  // bottom-up view coordinates
    } cases[] = {
        {{10, 10, 30, 20}, false, {{11, 37, 20, 12}}},          // 2 more at the bottom
        {{0, 50, 200, 100}, false, {{1, -1, 100, 10}}},         // clipped to the full rectangle
        {{0, 40, 100, 59}, false, {{1, -1, 100, 20}}},          // one above the bottom: widened, clipped
        {{-5, -5, 10, 10}, false, {{1, 47, 10, 12}}},
        {{200, 0, 300, 10}, false, {}},                         // nothing left
        {{10, 10, 30, 20}, true, {{11, 11, 20, 12}}},
    };
    for (const Case& c : cases) {
        if (c.vertical) w->bits2 |= WND2_VERTICAL;
        h().clearRecords();
        EXPECT_EQ(InvalidateRect(w, &c.r), 1);
        EXPECT_EQ(marked(w->nsview), c.marked) << c.r;
        w->bits2 &= ~WND2_VERTICAL;
    }
    EXPECT_EQ(mac_msg_count(w), 0);

    // A ruler band, or no rectangle: one coalesced WM_REPAINT of the whole window.
    w->bits1 |= 1u << WND1_BANDKIND_SHIFT;
    h().clearRecords();
    RECT r{0, 0, 10, 10};
    InvalidateRect(w, &r);
    EXPECT_TRUE(marked(w->nsview).empty());
    InvalidateRect(w, nullptr);
    InvalidateRect(w, nullptr);
    EXPECT_EQ(queued(w), (Q{{WM_REPAINT, 0}}));
    mac_drain_queue();
    InvalidateRect(w, nullptr);
    EXPECT_EQ(queued(w).size(), 1u);

    EXPECT_EQ(InvalidateRect(nullptr, &r), 0);
    w->bits1 |= 5u << WND1_PAINTSTATE_SHIFT;
    EXPECT_EQ(mac_paint_state(w), 5);
}
