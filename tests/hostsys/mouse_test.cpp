// Mouse, wheel and pinch input on the headless backend: platform events become the system's
// mouse messages in client coordinates, lParam = x | y << 32.
#include "docfixture.h"
#include "ui/window.h"

namespace {

using namespace doctest;

class MouseTest : public DocTest {
protected:
    std::vector<Msg> mouse(HWND w) {
        return got(w, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE,
                       WM_VWHEEL, WM_HWHEEL});
    }
    static int64_t lp(int32_t x, int32_t y) { return mac_mouse_lparam(x, y); }
};

TEST_F(MouseTest, ButtonsBecomeMessagesInClientCoordinates) {
    // A border and a ruler band: the client area starts at (1, 13) of the view.
    HWND w = docView(0, 0, 200, 100, WND_STYLE_BORDER);
    mac_set_window_option(w, 31228614, 1);
    ASSERT_EQ(w->insetl, 1);
    ASSERT_EQ(w->insett, 13);
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<Msg> posts;
    } cases[] = {
        {"click at the client's top left corner",
         [&] {
             h().mouseDown(win(), device(w, 1, 13));
             h().mouseUp(win(), device(w, 1, 13));
         },
         {{WM_LBUTTONDOWN, 4, lp(0, 0)}, {WM_LBUTTONUP, 0, lp(0, 0)}}},
        {"double click",
         [&] {
             h().mouseDown(win(), device(w, 11, 23), 1);
             h().mouseUp(win(), device(w, 11, 23));
             h().mouseDown(win(), device(w, 11, 23), 2);
             h().mouseUp(win(), device(w, 11, 23));
         },
         {{WM_LBUTTONDOWN, 4, lp(10, 10)},
          {WM_LBUTTONUP, 0, lp(10, 10)},
          {WM_LBUTTONDBLCLK, 4, lp(10, 10)},
          {WM_LBUTTONUP, 0, lp(10, 10)}}},
        {"control click",
         [&] {
             h().mouseDown(win(), device(w, 21, 33), 1, pf::kControl);
             h().mouseUp(win(), device(w, 21, 33), pf::kControl);
         },
         {{WM_RBUTTONDOWN, 8, lp(20, 20)}, {WM_RBUTTONUP, 8, lp(20, 20)}}},
        {"right button",
         [&] {
             h().rightMouseDown(win(), device(w, 6, 18));
             h().rightMouseUp(win(), device(w, 6, 18));
         },
         {{WM_RBUTTONDOWN, 8, lp(5, 5)}, {WM_RBUTTONUP, 8, lp(5, 5)}}},
        {"drag inside, then above and below the client area",
         [&] {
             h().mouseDown(win(), device(w, 11, 23));
             h().drag(win(), device(w, 31, 43));
             h().drag(win(), device(w, 31, 5));
             h().drag(win(), device(w, 31, 99));
             h().mouseUp(win(), device(w, 31, 43));
         },
         {{WM_LBUTTONDOWN, 4, lp(10, 10)}, {WM_MOUSEMOVE, 4, lp(30, 30)}, {WM_LBUTTONUP, 0, lp(30, 30)}}},
    };
    for (const Case& c : cases) {
        mouse(w);
        c.act();
        EXPECT_EQ(mouse(w), c.posts) << c.what;
    }
    EXPECT_EQ(mac_left_button_down, 0);  // the release ended the drag
}

TEST_F(MouseTest, ThePressedViewHoldsTheCaptureUntilItsRelease) {
    HWND w = docView(0, 0, 200, 100);
    HWND other = docView(0, 120, 100, 40);
    ASSERT_EQ(win_get_capture(), nullptr);
    h().mouseDown(win(), device(w, 10, 10));
    EXPECT_EQ(win_get_capture(), w);
    // The drag goes on outside the view: the pointer stays with it.
    h().drag(win(), device(other, 10, 10));
    EXPECT_EQ(win_get_capture(), w);
    h().mouseUp(win(), device(other, 10, 10));
    EXPECT_EQ(win_get_capture(), nullptr);
    h().rightMouseDown(win(), device(other, 5, 5));
    EXPECT_EQ(win_get_capture(), other);
    h().rightMouseUp(win(), device(other, 5, 5));
    EXPECT_EQ(win_get_capture(), nullptr);
    // Given up by the program, or gone with its window.
    h().mouseDown(win(), device(w, 10, 10));
    win_release_capture();
    EXPECT_EQ(win_get_capture(), nullptr);
    h().mouseUp(win(), device(w, 10, 10));
    h().mouseDown(win(), device(other, 10, 10));
    ASSERT_EQ(win_get_capture(), other);
    DestroyWindow(other);
    EXPECT_EQ(win_get_capture(), nullptr);
    EXPECT_EQ(win_capture_window, nullptr);
}

TEST_F(MouseTest, ScrollOriginAttachedWindowZoomAndPopup) {
    HWND w = docView(0, 0, 200, 100, WND_STYLE_BORDER);
    HWND other = docView(0, 120, 100, 20);
    auto clickAt = [&](double x, double y) {
        h().mouseDown(win(), device(w, x, y));
        h().mouseUp(win(), device(w, x, y));
        auto m = mouse(w);
        return m.empty() ? Msg{} : m[0];
    };
    w->xorigin = 7;
    EXPECT_EQ(clickAt(21, 11), (Msg{WM_LBUTTONDOWN, 4, lp(13, 10)}));
    w->xorigin = 0;
    w->view->attached = other;  // 20 high, above the text
    EXPECT_EQ(clickAt(21, 41), (Msg{WM_LBUTTONDOWN, 4, lp(20, 20)}));
    w->view->attached = nullptr;
    w->zoom = 2000;
    w->vpx = 3;
    EXPECT_EQ(clickAt(41, 21), (Msg{WM_LBUTTONDOWN, 4, lp(20 - 3, 10)}));
    w->zoom = 0;
    w->vpx = 0;
    // With a popup open the view's own coordinates go out: no insets, no zoom.
    win_popup = other;
    w->zoom = 2000;
    EXPECT_EQ(clickAt(41, 21), (Msg{WM_LBUTTONDOWN, 4, lp(41, 21)}));
    win_popup = nullptr;
    w->zoom = 0;
}

TEST_F(MouseTest, NothingIsPostedWhileACompositionIsShown) {
    HWND w = docView(0, 0, 200, 100);
    h().imePreedit(*w->nsview, u"\u3042", {0, 1});
    ASSERT_TRUE(w->nsview->hasMarkedText());
    h().mouseDown(win(), device(w, 10, 10));
    h().drag(win(), device(w, 20, 20));
    h().mouseUp(win(), device(w, 20, 20));
    EXPECT_EQ(mouse(w), std::vector<Msg>{});
    h().imeCancel(*w->nsview);
}

TEST_F(MouseTest, WheelPicksItsAxisByTenTimesTheVerticalDelta) {
    HWND w = docView(0, 0, 200, 100);
    struct Case {
        double dx, dy;
        Msg post;
    } cases[] = {
        {0.6, 0.05, {WM_HWHEEL, 60, 0}},
        {0.5, 0.05, {WM_VWHEEL, 5, 0}},
        {0, -1, {WM_VWHEEL, uint64_t(int64_t(-100)), 0}},
        {-2.5, 0.1, {WM_HWHEEL, uint64_t(int64_t(-250)), 0}},
        {0, 0, {WM_VWHEEL, 0, 0}},
    };
    for (const Case& c : cases) {
        h().scroll(*w->nsview, c.dx, c.dy);
        EXPECT_EQ(mouse(w), std::vector<Msg>{c.post}) << c.dx << ", " << c.dy;
    }
}

TEST_F(MouseTest, PinchAndTouchesPostNoMouseMessages) {
    HWND w = docView(0, 0, 200, 100);
    h().magnify(*w->nsview, 0);
    h().magnify(*w->nsview, 0.2);
    h().magnify(*w->nsview, -0.2);
    h().touches(*w->nsview, {{5, 5}});  // only the function-key guide takes touches
    EXPECT_EQ(mouse(w), std::vector<Msg>{});
}

}  // namespace

// A click while Option is down (the start of a box drag) makes its release no lone tap of Option,
// which would open the frame's menu and take the next key.
TEST_F(MouseTest, AClickEndsTheLoneTapOfOption) {
    HWND w = docView(0, 0, 200, 100);
    h().activate(win());
    win().makeFirstResponder(w->nsview);  // the keys go to the view
    h().advance(30);
    pf::KeyEvent opt;
    opt.isModifierChange = true;
    opt.modifierFlags = pf::kOption;
    h().key(opt);
    ASSERT_NE(mac_option_time, 0u);
    h().mouseDown(win(), device(w, 10, 10));
    h().mouseUp(win(), device(w, 10, 10));
    EXPECT_EQ(mac_option_time, 0u);
}
