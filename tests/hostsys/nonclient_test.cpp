// Non-client parts of a view window on the headless backend: where the border, split bar, ruler
// band and scroll bars are drawn, and what clicks and drags on them post.
#include "docfixture.h"
#include "draw/draw.h"
#include "host/geom.h"
#include "edit/caretmove.h"
#include "edit/yxpane.h"

namespace {

using namespace doctest;

class NonClientTest : public DocTest {
protected:
    // The fills the view's last paint recorded, in device pixels, without the background.
    std::vector<pf::DrawRecord> fills(HWND w) {
        h().pump();
        h().clearRecords();
        w->nsview->setNeedsDisplay();
        h().pump();
        std::vector<pf::DrawRecord> out;
        for (const auto& r : h().drawCalls())
            if (r.view == w->nsview && r.kind == pf::DrawRecord::FillRect && !(r.color == *mac_nscolor(w->bkcolor)))
                out.push_back(r);
        return out;
    }
    static bool has(const std::vector<pf::DrawRecord>& fs, RECT r, uint32_t color) {
        pf::Rect d{double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)};
        for (const auto& f : fs)
            if (f.device == d && f.color == *mac_nscolor(color)) return true;
        return false;
    }
    void setScroll(HWND w, int kind, int page, int pos) {
        SCROLLSTATE st{16, 7, page, pos};
        mac_set_scroll_state(w, kind, &st, 0);
    }
    // Presses and releases the left button at a device point of the view.
    void click(HWND w, double x, double y) {
        h().mouseDown(win(), device(w, x, y));
        h().mouseUp(win(), device(w, x, y));
    }
    std::vector<Msg> scrolls(HWND w) { return got(w, {WM_VSCROLL, WM_HSCROLL}); }
    int s() { return GetSystemMetrics(21); }
};

TEST_F(NonClientTest, PartsAreDrawnWhereTheGeometryPutsThem) {
    HWND w = docView(10, 10, 200, 150, WND_STYLE_BORDER | WND_STYLE_SCROLLBARS);
    w->view->bars[0].shown = 1;  // at the right edge
    mac_set_window_option(w, 31228614, 1);
    setScroll(w, 1, 50, 0);    // the vertical bar's state
    setScroll(w, 2, 100, 100);  // the horizontal bar's
    int t = draw_bar_width(w->view), S = s();
    ASSERT_GT(t, 0);
    auto fs = fills(w);
    EXPECT_TRUE(has(fs, {0, 0, 200, 1}, 0x505050));
    EXPECT_TRUE(has(fs, {0, 149, 200, 150}, 0x505050));
    EXPECT_TRUE(has(fs, {0, 0, 1, 150}, 0x505050));
    EXPECT_TRUE(has(fs, {199, 0, 200, 150}, 0x505050));
    int right = 199 - t;  // the inside after the split bar
    EXPECT_TRUE(has(fs, {right, 1, 199, 149}, 0xCDCDCD));
    EXPECT_EQ(mac_nc_part(w, NC_RULER), (RECT{1, 1, right, 13}));
    RECT vbar{right - S, 13, right, 149 - S}, hbar{1, 149 - S, right - S, 149};
    EXPECT_TRUE(has(fs, vbar, 0xF0F0F0));
    EXPECT_TRUE(has(fs, hbar, 0xF0F0F0));
    int T = vbar.bottom - vbar.top;
    EXPECT_TRUE(has(fs, {vbar.left + 1, 13, vbar.right - 1, 13 + std::max(T / 2, S)}, 0xCDCDCD));
    // A page of 100: a square thumb at the far end.
    int H = hbar.right - hbar.left;
    EXPECT_TRUE(has(fs, {1 + H - (S - 2), hbar.top + 1, 1 + H, hbar.bottom - 1}, 0xCDCDCD));
    // The corner square belongs to neither bar.
    for (const auto& f : fs) {
        bool corner = f.device.x < right && f.device.x + f.device.w > right - S && f.device.y < 149 &&
                      f.device.y + f.device.h > 149 - S;
        bool border = f.color == *mac_nscolor(0x505050);
        EXPECT_FALSE(corner && !border) << f.device.x << "," << f.device.y << " " << f.device.w << "x" << f.device.h;
    }
    // The client insets leave the same space.
    EXPECT_EQ(w->insetl, 1);
    EXPECT_EQ(w->insett, 13);
    EXPECT_EQ(w->insetr, 1 + t + S);
    EXPECT_EQ(w->insetb, 1 + S);
}

TEST_F(NonClientTest, ThumbLengthFollowsThePage) {
    HWND w = docView(0, 0, 100, 300, WND_STYLE_VSCROLL);
    int S = s();
    struct Case {
        int page;
        int length;  // 0: no thumb
    } cases[] = {{1, S}, {50, 150}, {99, 297}, {100, S - 2}, {0, S - 2}, {-3, S - 2}, {101, 0}};
    for (const Case& c : cases) {
        setScroll(w, 1, c.page, 0);
        RECT r = mac_nc_part(w, NC_VTHUMB);
        EXPECT_EQ(r.bottom - r.top, c.length) << "page " << c.page;
        auto fs = fills(w);
        EXPECT_EQ(has(fs, {100 - S + 1, 0, 99, c.length}, 0xCDCDCD), c.length > 0) << "page " << c.page;
    }
}

TEST_F(NonClientTest, ClicksOnTheVerticalBarPostItsCodes) {
    HWND w = docView(0, 0, 100, 300, WND_STYLE_VSCROLL);
    int S = s();
    setScroll(w, 1, 20, 50);  // thumb of 60 at 120
    ASSERT_EQ(mac_nc_part(w, NC_VTHUMB), (RECT{100 - S + 1, 120, 99, 180}));
    double x = 100 - S / 2.0;
    struct Case {
        double y;
        std::vector<Msg> posts;
    } cases[] = {
        {2, {{WM_VSCROLL, 1, 0}}},         {298, {{WM_VSCROLL, 2, 0}}},   {S + 3.0, {{WM_VSCROLL, 3, 0}}},
        {119, {{WM_VSCROLL, 3, 0}}},       {150, {}},                     {120, {}},
        {180, {}},                         {181, {{WM_VSCROLL, 4, 0}}},
    };
    for (const Case& c : cases) {
        got(w, {});
        click(w, x, c.y);
        EXPECT_EQ(scrolls(w), c.posts) << "y " << c.y;
    }
    // No client message for a click taken by the bar.
    click(w, x, 2);
    EXPECT_EQ(got(w, {WM_LBUTTONDOWN, WM_LBUTTONUP}), std::vector<Msg>{});
    // A window without a view record has its bars all the same.
    HWND bare = placed(frame, 200, 0, 60, 200, WND_STYLE_VSCROLL);
    setScroll(bare, 1, 20, 0);
    click(bare, 60 - S / 2.0, 197);
    EXPECT_EQ(scrolls(bare), (std::vector<Msg>{{WM_VSCROLL, 2, 0}}));
    // A bar shorter than both end zones: the bottom one wins.
    HWND small = docView(120, 0, 60, S + 4, WND_STYLE_VSCROLL);
    click(small, 60 - S / 2.0, S - 1);  // in both zones
    EXPECT_EQ(scrolls(small), (std::vector<Msg>{{WM_VSCROLL, 2, 0}}));
}

TEST_F(NonClientTest, DraggingTheThumbPostsPercentagesAndKeepsGoingSideways) {
    HWND w = docView(0, 0, 100, 300, WND_STYLE_VSCROLL);
    int S = s();
    setScroll(w, 1, 20, 50);  // thumb of 60 at 120, 240 pixels free
    double x = 100 - S / 2.0;
    h().mouseDown(win(), device(w, x, 150));
    h().drag(win(), device(w, x, 150));  // takes the thumb 30 pixels down its length
    EXPECT_EQ(scrolls(w), std::vector<Msg>{});
    h().drag(win(), device(w, x, -50));
    h().drag(win(), device(w, x, 400));
    h().drag(win(), device(w, 10, 150));  // far out of the bar sideways
    h().drag(win(), device(w, x, 30 + 60));
    EXPECT_EQ(scrolls(w), (std::vector<Msg>{{WM_VSCROLL, 5, 0},
                                            {WM_VSCROLL, 100 * 65536 + 5, 0},
                                            {WM_VSCROLL, 50 * 65536 + 5, 0},
                                            {WM_VSCROLL, 25 * 65536 + 5, 0}}));
    EXPECT_EQ(got(w, {WM_MOUSEMOVE}), std::vector<Msg>{});
    h().mouseUp(win(), device(w, x, 90));
    EXPECT_EQ(scrolls(w), std::vector<Msg>{});  // nothing at release
    // The next press ends the drag.
    h().mouseDown(win(), device(w, 10, 10));
    EXPECT_EQ(mac_nc_drag_kind(w), 0);
    h().mouseUp(win(), device(w, 10, 10));

    // A thumb that fills its track leaves no span to divide: 0.
    setScroll(w, 1, 100, 0);
    HWND tiny = docView(120, 0, 60, S - 2, WND_STYLE_VSCROLL);
    setScroll(tiny, 1, 100, 0);
    h().mouseDown(win(), device(tiny, 60 - S / 2.0, 1));
    h().drag(win(), device(tiny, 60 - S / 2.0, 1));
    h().drag(win(), device(tiny, 60 - S / 2.0, 200));
    h().mouseUp(win(), device(tiny, 60 - S / 2.0, 200));
    auto posts = scrolls(tiny);
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.back(), (Msg{WM_VSCROLL, 5, 0}));
}

TEST_F(NonClientTest, TheHorizontalBarAndTheCornerSquare) {
    HWND w = docView(0, 0, 300, 100, WND_STYLE_SCROLLBARS);
    int S = s();
    setScroll(w, 2, 20, 0);  // thumb at the left
    double y = 100 - S / 2.0;
    click(w, 2, y);
    click(w, 300 - S - 3, y);
    click(w, 200, y);
    EXPECT_EQ(scrolls(w), (std::vector<Msg>{{WM_HSCROLL, 1, 0}, {WM_HSCROLL, 2, 0}, {WM_HSCROLL, 4, 0}}));
    click(w, 300 - S / 2.0, y);  // the corner
    EXPECT_EQ(scrolls(w), std::vector<Msg>{});
}

TEST_F(NonClientTest, VerticalWritingExchangesTheCodesOfTheBarAcrossTheLines) {
    HWND w = docView(0, 0, 300, 200, WND_STYLE_SCROLLBARS);
    mac_set_window_option(w, 1033580, 1);
    mac_update_client_area(w, 0);
    int S = s();
    // The first state: the bar across the lines; its position counts from the far end (the left),
    // as its thumb percentage does, so 100 puts the thumb at its start (right).
    setScroll(w, 2, 20, 0);
    setScroll(w, 1, 20, 0);
    RECT vb = mac_nc_part(w, NC_VBAR), hb = mac_nc_part(w, NC_HBAR);
    EXPECT_EQ(vb, (RECT{0, 200 - S, 300 - S, 200}));
    EXPECT_EQ(hb, (RECT{300 - S, 0, 300, 200 - S}));
    RECT th = mac_nc_part(w, NC_VTHUMB);
    EXPECT_EQ(th.left, 0);
    setScroll(w, 2, 20, 100);
    th = mac_nc_part(w, NC_VTHUMB);
    EXPECT_EQ(th.right, 300 - S);
    // Device points of a vertical view: view x runs down, view y leftwards from the right.
    auto at = [&](double dx, double dy) { return inWindow(w, dy, 300 - dx); };
    auto press = [&](double dx, double dy) {
        h().mouseDown(win(), at(dx, dy));
        h().mouseUp(win(), at(dx, dy));
    };
    double y = 200 - S / 2.0;
    press(300 - S - 2, y);  // its start, at the right
    press(2, y);            // its end
    press(100, y);          // past the thumb
    press(300 - S + S / 2.0, 3);  // the other bar keeps its codes: its top zone
    EXPECT_EQ(scrolls(w), (std::vector<Msg>{{WM_VSCROLL, 2, 0}, {WM_VSCROLL, 1, 0}, {WM_VSCROLL, 3, 0},
                                            {WM_HSCROLL, 1, 0}}));
    // Its thumb percentage counts from the other end.
    setScroll(w, 2, 20, 50);
    th = mac_nc_part(w, NC_VTHUMB);
    double mid = (th.left + th.right) / 2.0;
    h().mouseDown(win(), at(mid, y));
    h().drag(win(), at(mid, y));
    h().drag(win(), at(-100, y));
    EXPECT_EQ(scrolls(w), (std::vector<Msg>{{WM_VSCROLL, 0 * 65536 + 5, 0}}));
    h().mouseUp(win(), at(-100, y));
    // The fills land on the same places.
    auto fs = fills(w);
    bool found = false;
    for (const auto& f : fs)
        found |= f.device == pf::Rect{0, double(200 - S), double(300 - S), double(S)} &&
                 f.color == *mac_nscolor(0xF0F0F0);
    EXPECT_TRUE(found);
}

TEST_F(NonClientTest, SplitBarHintDragAndRelease) {
    HWND w = docView(0, 0, 200, 100);
    w->view->bars[0].shown = 1;
    w->view->bars[0].trackparent = 1;
    mac_update_client_area(w, 0);
    int t = draw_bar_width(w->view);
    RECT bar = mac_nc_part(w, NC_VSPLIT);
    ASSERT_EQ(bar, (RECT{200 - t, 0, 200, 100}));
    // Moves of the pointer reach the split bar through the application's mouse-moved monitor.
    RECT wr{};
    GetWindowRect(w, &wr);
    int S = 0, sw = 0;
    mac_screen_size(&sw, &S);
    h().mouseMovedTo({double(wr.left + 200 - t), double(S - (wr.top + 50))}, &win());
    EXPECT_EQ(mac_split_state, 1);
    // The monitor's moves in window coordinates from the top left, y downward.
    mac_mouse_event(w->view, w, nullptr, WM_MOUSEMOVE, 1, POINT{200 - t, 50});
    EXPECT_EQ(mac_split_state, 1);
    EXPECT_EQ(got(w, {WM_MOUSEMOVE}), std::vector<Msg>{});
    mac_mouse_event(w->view, w, nullptr, WM_MOUSEMOVE, 1, POINT{20, 50});
    EXPECT_EQ(mac_split_state, 0);
    EXPECT_EQ(got(w, {WM_MOUSEMOVE}).size(), 1u);

    h().mouseDown(win(), device(w, 200 - t / 2.0, 50));
    EXPECT_EQ(mac_split_state, 2);
    EXPECT_EQ(mac_nc_drag_kind(w), NCDRAG_VSPLIT);
    RECT pr{};
    GetWindowRect(frame, &pr);
    EXPECT_EQ(w->view->bars[0].dragstart, pr.left);
    EXPECT_EQ(w->view->bars[0].dragend, pr.right);
    // Everything else waits for the release.
    mac_mouse_event(w->view, w, nullptr, WM_MOUSEMOVE, 1, POINT{20, 50});
    h().drag(win(), device(w, 30, 50));
    EXPECT_EQ(got(w, {WM_MOUSEMOVE, WM_LBUTTONDOWN}), std::vector<Msg>{});
    EXPECT_EQ(mac_split_state, 2);
    got(frame, {});
    h().mouseUp(win(), device(w, 30, 50));
    EXPECT_EQ(mac_split_state, 0);
    // The view is no pane of a frame: its parent is told where the pointer was let go.
    EXPECT_EQ(got(frame, {4984}), (std::vector<Msg>{{4984, uint64_t(pr.left + 30), int64_t(intptr_t(w))}}));
    EXPECT_FALSE(vcmd_edge_drag_active());
}

TEST_F(NonClientTest, TheDropDownStripNotifiesTheOwner) {
    HWND w = docView(0, 0, 200, 30);
    w->view->dropdown = 1;
    w->view->basesize = 16;
    if (!draw_has_dropdown(w->view)) GTEST_SKIP() << "the view kind shows no strip";
    mac_update_client_area(w, 0);
    RECT d = mac_nc_part(w, NC_DROPDOWN);
    EXPECT_EQ(d, (RECT{200 - 16, 0, 200, 30}));
    click(w, 195, 15);
    EXPECT_EQ(got(w, {WM_VIEWOP, WM_LBUTTONDOWN}), (std::vector<Msg>{{WM_VIEWOP, VIEWOP_DROPDOWN, 0}}));
}

}  // namespace
