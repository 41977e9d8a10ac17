// Window geometry: client, window and screen rectangles of top-level and child windows in both
// directions, client areas inside native views (also in vertical writing), the window under a
// point, showing, scroll bars and window options. Screens are 1440 x 900 unless a test says so.
#include <tuple>

#include "view/dizaro.h"
#include "host/wndfixture.h"

using namespace wndtest;

namespace {

RECT windowRect(HWND w) {
    RECT r{-1, -1, -1, -1};
    GetWindowRect(w, &r);
    return r;
}
RECT clientRect(HWND w) {
    RECT r{-1, -1, -1, -1};
    GetClientRect(w, &r);
    return r;
}
struct Insets {
    int l, t, r, b;
    bool operator==(const Insets&) const = default;
};
Insets insets(HWND w) { return {w->insetl, w->insett, w->insetr, w->insetb}; }
std::ostream& operator<<(std::ostream& o, const Insets& i) {
    return o << "{" << i.l << ", " << i.t << ", " << i.r << ", " << i.b << "}";
}

}  // namespace

TEST_F(WndTest, TopLevelFramesAreBottomUpAndSetWindowPosRaises) {
    HWND other = top();
    HWND w = top();
    EXPECT_EQ(mac_window_list, other);
    EXPECT_EQ(SetWindowPos(w, HWND_TOP, 100, 50, 400, 300, 0), 1);
    EXPECT_EQ(w->nswindow->frame(), (pf::Rect{100, 550, 400, 300}));
    EXPECT_EQ(w->reqx, 100);
    EXPECT_EQ(w->reqy, 550);
    EXPECT_EQ(mac_window_list, w);
    EXPECT_EQ(windowRect(w), (RECT{100, 50, 500, 350}));
    EXPECT_EQ(clientRect(w), (RECT{0, 0, 400, 300}));

    // Size only: the top-left corner stays.
    SetWindowPos(w, HWND_TOP, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(windowRect(w), (RECT{100, 50, 300, 150}));
    EXPECT_EQ(w->nswindow->frame(), (pf::Rect{100, 750, 200, 100}));
    // With no size nothing moves, whatever the other flags.
    SetWindowPos(w, HWND_TOP, 5, 5, 5, 5, SWP_NOSIZE);
    SetWindowPos(w, HWND_TOP, 5, 5, 5, 5, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_EQ(windowRect(w), (RECT{100, 50, 300, 150}));

    // The small-client style takes one pixel off the right and the bottom.
    HWND s = top(WND_STYLE_SMALLCLIENT);
    SetWindowPos(s, HWND_TOP, 0, 0, 50, 40, 0);
    EXPECT_EQ(clientRect(s), (RECT{0, 0, 49, 39}));
}

TEST_F(WndTest, SetWindowPosOrdersTheLiveList) {
    HWND a = top(), b = top(), c = top();
    auto order = [] {
        std::vector<HWND> v;
        for (HWND p = mac_window_list; p; p = p->next) v.push_back(p);
        return v;
    };
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{b, c, a}));
    EXPECT_EQ(mac_window_tail, a);
    SetWindowPos(b, c, 0, 0, 0, 0, SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));
    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOSIZE);  // behind the tail: the tail follows
    EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
    EXPECT_EQ(mac_window_tail, c);
    SetWindowPos(b, b, 0, 0, 0, 0, SWP_NOSIZE);  // behind itself: stays
    EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));

    // An insert-after window off the list: the geometry changes, the order does not, result 0.
    HWND gone = top();
    DestroyWindow(gone);
    EXPECT_EQ(SetWindowPos(c, gone, 10, 10, 20, 20, 0), 0);
    EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
    EXPECT_EQ(windowRect(c), (RECT{10, 10, 30, 30}));
    EXPECT_EQ(SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER), 1);
    EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
}

// Client, window and screen rectangles of nested windows, both ways.
TEST_F(WndTest, RectanglesOfNestedWindowsConvertBothWays) {
    HWND f = top();
    SetWindowPos(f, HWND_TOP, 100, 50, 400, 300, 0);  // its logical size follows the native window
    HWND c = placed(f, 10, 20, 100, 50);
    HWND g = placed(c, 5, 5, 20, 10, WND_STYLE_BORDER);
    HWND s = placed(f, 200, 100, 150, 120, WND_STYLE_BORDER | WND_STYLE_VSCROLL | WND_STYLE_HSCROLL);

    // View frames are bottom-up in the parent: y = parent height - top - height.
    EXPECT_EQ(c->nsview->frame(), (pf::Rect{10, 230, 100, 50}));
    EXPECT_EQ(g->nsview->frame(), (pf::Rect{5, 35, 20, 10}));
    EXPECT_EQ(s->nsview->frame(), (pf::Rect{200, 80, 150, 120}));

    struct Case {
        const char* name;
        HWND w;
        RECT window, client;
        Insets in;
    } cases[] = {
        {"frame", f, {100, 50, 500, 350}, {0, 0, 400, 300}, {0, 0, 0, 0}},
        {"child", c, {110, 70, 210, 120}, {0, 0, 100, 50}, {0, 0, 0, 0}},
        {"grandchild", g, {115, 75, 135, 85}, {1, 1, 19, 9}, {1, 1, 1, 1}},
        {"scrolled", s, {300, 150, 450, 270}, {1, 1, 136, 106}, {1, 1, 14, 14}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(windowRect(k.w), k.window);
        EXPECT_EQ(clientRect(k.w), k.client);
        EXPECT_EQ(insets(k.w), k.in);

        // Client to screen adds the window's screen origin and the client insets.
        POINT p{3, 4};
        EXPECT_EQ(ClientToScreen(k.w, &p), 1);
        EXPECT_EQ(p.x, k.window.left + k.in.l + 3);
        EXPECT_EQ(p.y, k.window.top + k.in.t + 4);
        POINT q[2] = {{0, 0}, {-3, 7}};
        EXPECT_EQ(MapWindowPoints(k.w, nullptr, q, 2), 1);
        EXPECT_EQ(q[1].x, k.window.left + k.in.l - 3);
        EXPECT_EQ(q[1].y, k.window.top + k.in.t + 7);
        // Screen to client subtracts the window origin only: the insets stay in.
        EXPECT_EQ(ScreenToClient(k.w, &p), 1);
        EXPECT_EQ(p.x, k.in.l + 3);
        EXPECT_EQ(p.y, k.in.t + 4);
    }
    POINT p{1, 1};
    EXPECT_EQ(MapWindowPoints(c, f, &p, 1), 0);  // only towards the screen
    EXPECT_EQ(MapWindowPoints(nullptr, nullptr, &p, 1), 0);
    EXPECT_EQ(p.x, 1);

    // Moving the frame moves every child on the screen; their own frames stay.
    SetWindowPos(f, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
    SetWindowPos(f, HWND_TOP, 300, 200, 400, 300, 0);
    EXPECT_EQ(windowRect(g), (RECT{315, 225, 335, 235}));
    // Resizing a child keeps its top-left corner.
    SetWindowPos(c, HWND_TOP, 0, 0, 60, 30, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(windowRect(c), (RECT{310, 220, 370, 250}));
    EXPECT_EQ(c->nsview->frame(), (pf::Rect{10, 250, 60, 30}));
}

// Client areas inside native views: border, scroll bars, ruler band and the view's own
// non-client parts, in horizontal and vertical writing.
TEST_F(WndTest, ClientAreaInsetsOfViewWindows) {
    HWND f = top();
    SetWindowPos(f, HWND_TOP, 0, 0, 400, 300, 0);
    struct Case {
        const char* name;
        uint32_t style;
        bool vertical;
        int band;
        std::function<void(tagDIZARO&)> view;  // null: no view record
        Insets in;
        int width, height;  // logical size
    } cases[] = {
        {"plain", 0, false, 0, nullptr, {0, 0, 0, 0}, 100, 60},
        {"border", WND_STYLE_BORDER, false, 0, nullptr, {1, 1, 1, 1}, 100, 60},
        {"border+vscroll", WND_STYLE_BORDER | WND_STYLE_VSCROLL, false, 0, nullptr, {1, 1, 14, 1}, 100, 60},
        {"hscroll", WND_STYLE_HSCROLL, false, 0, nullptr, {0, 0, 0, 13}, 100, 60},
        {"band", 0, false, 2, nullptr, {0, 12, 0, 0}, 100, 60},
        {"vertical border+vscroll", WND_STYLE_BORDER | WND_STYLE_VSCROLL, true, 0, nullptr, {1, 1, 14, 1}, 60, 100},
        {"vertical hscroll", WND_STYLE_HSCROLL, true, 0, nullptr, {0, 13, 0, 0}, 60, 100},
        {"vertical band", 0, true, 1, nullptr, {0, 12, 0, 0}, 60, 100},
        {"top margin", 0, false, 0, [](tagDIZARO& v) { v.margin = 2, v.basesize = 16; }, {0, 0, 0, 4}, 100, 60},
        {"near bar", 0, false, 0, [](tagDIZARO& v) { v.bars[0] = {1, 1, 0, 0, 0}; }, {5, 0, 0, 0}, 100, 60},
        {"far bar", 0, false, 0, [](tagDIZARO& v) { v.bars[0] = {1, 0, 0, 0, 0}; }, {0, 0, 5, 0}, 100, 60},
        {"thin second bar", 0, false, 0, [](tagDIZARO& v) { v.thinbar = 1, v.bars[1] = {1, 0, 0, 0, 0}; },
         {0, 0, 0, 2}, 100, 60},
        {"second bar placed", 0, false, 0, [](tagDIZARO& v) { v.bars[1] = {1, 1, 0, 0, 0}; }, {0, 5, 0, 0}, 100, 60},
        {"vertical near bar", 0, true, 0, [](tagDIZARO& v) { v.bars[0] = {1, 1, 0, 0, 0}; }, {5, 0, 0, 0}, 60, 100},
        {"drop-down", WND_STYLE_BORDER, false, 0, [](tagDIZARO& v) { v.dropdown = 1, v.basesize = 110, v.lineheight = 10; },
         {1, 1, 11, 1}, 100, 60},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        HWND w = child(f, 0, k.style);
        tagDIZARO v{};
        if (k.view) {
            k.view(v);
            w->view = &v;
        }
        if (k.vertical) w->bits2 |= WND2_VERTICAL;
        w->bits1 |= uint32_t(k.band) << WND1_BANDKIND_SHIFT;
        log().all.clear();
        SetWindowPos(w, HWND_TOP, 0, 0, 100, 60, SWP_NOZORDER);
        EXPECT_EQ(log().count(WM_SIZE, w), 1);
        EXPECT_EQ(insets(w), k.in);
        // The insets of each logical axis add up to the non-client total across it.
        EXPECT_EQ(k.vertical ? w->ncheight : w->ncwidth, k.in.l + k.in.r);
        EXPECT_EQ(k.vertical ? w->ncwidth : w->ncheight, k.in.t + k.in.b);
        EXPECT_EQ(w->width, k.width);
        EXPECT_EQ(w->height, k.height);
        EXPECT_EQ(w->full, (RECT{0, 0, k.width, k.height}));
        EXPECT_EQ(w->nsview->isVerticalWriting(), k.vertical);
        w->view = nullptr;
        DestroyWindow(w);
    }
}

TEST_F(WndTest, ClientAreaFollowsStyleAndBandChanges) {
    HWND f = top();
    HWND w = placed(f, 0, 0, 100, 60, WND_STYLE_BORDER);
    EXPECT_EQ(clientRect(w), (RECT{1, 1, 99, 59}));

    log().all.clear();
    SetWindowLong(w, GWL_STYLE, int32_t(WND_STYLE_BORDER | WND_STYLE_VSCROLL));  // at once
    EXPECT_EQ(log().count(WM_SIZE, w), 1);
    EXPECT_EQ(clientRect(w), (RECT{1, 1, 86, 59}));
    SetWindowLong(w, GWL_STYLE, int32_t(WND_STYLE_BORDER | WND_STYLE_VSCROLL | WND_STYLE_FOCUSVIEW));  // no bar change
    EXPECT_EQ(log().count(WM_SIZE, w), 1);
    SetWindowLong(w, GWL_STYLE, int32_t(WND_STYLE_BORDER));

    log().all.clear();
    EXPECT_EQ(mac_set_window_option(w, 31228614, 2), 0);
    EXPECT_EQ(clientRect(w), (RECT{1, 13, 99, 59}));  // 12 shorter
    EXPECT_EQ(log().count(WM_SIZE, w), 1);
    mac_set_window_option(w, 31228614, 10);  // 10 & 7 == 2: no change
    EXPECT_EQ(log().count(WM_SIZE, w), 1);
    mac_set_window_option(w, 10665476, 0);
    EXPECT_EQ(log().count(WM_SIZE, w), 2);

    // Windows without a native view keep their size.
    HWND light = CreateWindowEx(0, W(u"Probe"), nullptr, WND_STYLE_LIGHT, 0, 0, 30, 20, f, 0, nullptr, nullptr);
    mac_update_client_area(light, 0);
    mac_update_client_area(f, 0);
    EXPECT_EQ(light->width, 30);
    EXPECT_EQ(f->width, 640);
}

TEST_F(WndTest, RecreatedViewKeepsFrameParentAndFocus) {
    HWND f = top();
    HWND w = placed(f, 10, 20, 100, 50, WND_STYLE_BORDER);
    SetFocus(w);
    ASSERT_EQ(f->nswindow->firstResponder(), w->nsview);
    WinView* old = w->nsview;
    pf::Rect frame = old->frame();
    w->bits2 |= WND2_VERTICAL;
    EXPECT_EQ(mac_recreate_view(w), 1);
    EXPECT_NE(w->nsview, nullptr);
    EXPECT_EQ(w->nsview->hwnd, w);
    EXPECT_EQ(w->nsview->frame(), frame);
    EXPECT_EQ(w->nsview->superview(), &f->nswindow->contentView());
    EXPECT_TRUE(w->nsview->isVerticalWriting());
    EXPECT_EQ(f->nswindow->firstResponder(), w->nsview);
    EXPECT_EQ(GetFocus(), w);
    HWND light = CreateWindowEx(0, W(u"Probe"), nullptr, WND_STYLE_LIGHT, 0, 0, 30, 20, f, 0, nullptr, nullptr);
    EXPECT_EQ(mac_recreate_view(light), 0);
}

TEST_F(WndTest, WindowFromPointFindsTheTopmostWindow) {
    HWND frame = top();
    SetWindowPos(frame, HWND_TOP, 100, 100, 600, 400, 0);
    HWND hidden = placed(frame, 0, 0, 600, 400);  // first in sibling order, over everything
    ShowWindow(hidden, SW_HIDE);
    HWND back = placed(frame, 0, 0, 520, 400);  // made before the others: drawn under them
    HWND left = placed(frame, 0, 0, 300, 400);
    HWND inner = placed(left, 150, 150, 100, 100);  // the screen's (250, 250) to (350, 350)
    HWND right = placed(frame, 300, 0, 200, 400);
    HWND popup = top(WND_STYLE_POPUP);
    SetWindowPos(popup, HWND_BOTTOM, 150, 150, 100, 100, 0);  // last on the list, yet first
    HWND below = top();
    SetWindowPos(below, HWND_BOTTOM, 0, 0, 1000, 800, 0);
    for (HWND w : {frame, popup, below}) ShowWindow(w, SW_SHOW);

    struct Case {
        POINT p;
        HWND expected;
    } cases[] = {
        {{160, 160}, popup},  // a popup over the frame wins
        {{260, 260}, inner},  // nested child
        {{149, 149}, left},   // just outside the popup
        {{250, 150}, left},   // the popup's right edge (150 + 100) is outside it
        {{450, 300}, right},
        {{610, 300}, back},   // the backdrop where no other child covers it
        {{650, 300}, frame},  // inside the frame, on no child: the frame covers what is below
        {{800, 300}, below},
        {{99, 99}, below},
        {{1100, 100}, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowFromPoint(c.p), c.expected) << c.p.x << "," << c.p.y;

    EXPECT_EQ(ChildWindowFromPoint(frame, {650, 300}), nullptr);  // no child there
    EXPECT_EQ(ChildWindowFromPoint(inner, {0, 0}), inner);       // no children: itself

    ShowWindow(popup, SW_HIDE);  // a hidden window is not under the point
    EXPECT_EQ(WindowFromPoint({160, 160}), left);
}

TEST_F(WndTest, ShowWindowCommands) {
    HWND w = top();
    struct Case {
        int command;
        bool visible, main;
        int level;
    } cases[] = {
        {SW_SHOWNOACTIVATE, true, false, 1}, {SW_HIDE, false, false, 1}, {SW_SHOWTOPMOST, true, false, 2},
        {SW_SHOW, true, false, 2},           {SW_SHOWNORMAL, true, true, 2}, {SW_SHOWDEFAULT, true, true, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowWindow(w, c.command), 0);
        pf::WindowRecord r = record(w);
        EXPECT_EQ(r.visible, c.visible) << c.command;
        EXPECT_EQ(r.main, c.main) << c.command;
        EXPECT_EQ(r.level, c.level) << c.command;
        EXPECT_EQ(IsWindowVisible(w), c.visible ? 1 : 0);
    }

    HWND popup = top(WND_STYLE_POPUP);
    h().clock().jump(1234);
    ShowWindow(popup, SW_SHOW);
    EXPECT_EQ(mac_popup_show_time, GetTickCount());

    HWND c = child(w);
    ShowWindow(c, SW_HIDE);
    EXPECT_TRUE(c->nsview->isHidden());
    ShowWindow(c, SW_SHOW);  // not a child command
    EXPECT_TRUE(c->nsview->isHidden());
    ShowWindow(c, SW_SHOWNORMAL);
    EXPECT_FALSE(c->nsview->isHidden());
    EXPECT_EQ(IsWindowVisible(c), 0);

    EXPECT_EQ(SetForegroundWindow(c), nullptr);
    ShowWindow(w, SW_HIDE);
    EXPECT_EQ(SetForegroundWindow(w), w);
    EXPECT_TRUE(record(w).visible);
}

TEST_F(WndTest, SystemMetricsAndWorkArea) {
    pf::ScreenInfo s{{0, 0, 1280, 800}, {0, 40, 1280, 735}, 1};  // a dock below, a menu bar above
    h().setScreen(s);
    for (auto [index, value] : std::vector<std::pair<int, int>>{
             {2, 13}, {3, 13}, {21, 13}, {9, 800}, {12, 16}, {36, 3}, {37, 3}, {46, 1}, {0, 0}, {1, 0}, {99, 0}})
        EXPECT_EQ(GetSystemMetrics(index), value) << index;
    RECT r{};
    EXPECT_EQ(SystemParametersInfo(48, 16, &r), 1);
    EXPECT_EQ(r, (RECT{0, 25, 1280, 760}));
    EXPECT_EQ(SystemParametersInfo(48, 8, &r), 0);
    EXPECT_EQ(SystemParametersInfo(47, 16, &r), 0);
    int sw = 0, sh = 0;
    mac_screen_size(&sw, &sh);
    EXPECT_EQ(sw, 1280);
    EXPECT_EQ(sh, 800);

    // The screen height converts: the same place on a shorter screen has a lower frame origin.
    HWND w = top();
    SetWindowPos(w, HWND_TOP, 100, 50, 400, 300, 0);
    EXPECT_EQ(w->nswindow->frame(), (pf::Rect{100, 450, 400, 300}));
}

TEST_F(WndTest, SplitPercentComputesTheThumb) {
    struct Case {
        int page, pos, reversed, a, b;
        int offset, length;
    } cases[] = {
        {25, 50, 0, 0, 200, 75, 50},  {25, 50, 1, 0, 200, 75, 50}, {25, 0, 1, 0, 200, 150, 50},
        {25, 0, 0, 0, 200, 0, 50},    {5, 100, 0, 0, 200, 187, 13},  // at least the scroll-bar size
        {0, 50, 0, 40, 200, 80, 40},  {100, 50, 0, 40, 200, 80, 40}, {150, 50, 0, 40, 200, 100, 0},
        {25, 120, 0, 0, 200, 150, 50}, {25, -5, 0, 0, 200, 0, 50},  // position clamped
    };
    for (const Case& c : cases) {
        SCROLLSTATE st{16, 7, c.page, c.pos};
        int32_t pair[2] = {c.a, c.b};
        EXPECT_EQ(mac_split_percent(nullptr, &st, c.reversed, pair), c.offset) << c.page << " " << c.pos;
        EXPECT_EQ(pair[0], c.offset);
        EXPECT_EQ(pair[1], c.length) << c.page << " " << c.pos;
    }
}

TEST_F(WndTest, ScrollStatesStoreAndRepaintLater) {
    HWND w = child(top());
    SCROLLSTATE v{16, 7, 30, 40};
    EXPECT_EQ(mac_set_scroll_state(w, 2, &v, 1), 1);
    EXPECT_EQ(w->scroll[0].page, 30);
    EXPECT_EQ(w->scroll[0].pos, 40);
    EXPECT_EQ(mac_timer_count(w), 1);  // the one-shot repaint
    SCROLLSTATE hz{16, 7, 50, 0};
    mac_set_scroll_state(w, 1, &hz, 0);
    EXPECT_EQ(w->scroll[1].page, 50);
    SCROLLSTATE same{0, 0, 30, 40};  // equal page and position: nothing stored
    mac_set_scroll_state(w, 2, &same, 1);
    EXPECT_EQ(w->scroll[0].size, 16);
    EXPECT_EQ(mac_set_scroll_state(w, 3, &v, 1), 0);
}

TEST_F(WndTest, WindowOptionsSetAndRead) {
    HWND f = top();
    HWND w = placed(f, 0, 0, 100, 60);
    EXPECT_EQ(mac_set_window_option(w, 150390, 1), 0);
    EXPECT_TRUE(w->bits2 & WND2_SWALLOWCHAR);
    EXPECT_EQ(mac_set_window_option(w, 841829, 1250), 1250);
    EXPECT_EQ(w->zoom, 1250);
    EXPECT_EQ(mac_get_window_option(w, 846416), 1);
    mac_set_window_option(w, 846416, 0);
    EXPECT_EQ(mac_get_window_option(w, 846416), 0);
    mac_set_window_option(w, 1033580, 3);
    EXPECT_EQ(mac_get_window_option(w, 1033580), 1);
    mac_set_window_option(w, 1033580, 2);
    EXPECT_EQ(mac_get_window_option(w, 1033580), 0);
    mac_set_window_option(w, 5754798, 0x123456);
    EXPECT_EQ(w->linecolor, 0x123456u);
    EXPECT_TRUE(w->bits2 & WND2_OWNLINECOLOR);
    mac_set_window_option(w, 5754798, -1);
    EXPECT_FALSE(w->bits2 & WND2_OWNLINECOLOR);
    mac_set_window_option(w, 207155279, 0xFF);
    mac_set_window_option(w, 207157230, 0x80FF0000);
    EXPECT_EQ(w->bkcolor, 0xFFu);
    EXPECT_EQ(w->caretcolor, 0x80FF0000u);
    mac_set_window_option(w, 217535454, 1);
    EXPECT_TRUE(w->bits2 & WND2_WHOLECARET);

    EXPECT_EQ(mac_set_window_option(w, 385061, 1), 1);
    EXPECT_TRUE(w->nsview->isHidden());
    EXPECT_EQ(mac_set_window_option(w, 385061, 0), 1);
    EXPECT_FALSE(w->nsview->isHidden());
    EXPECT_EQ(mac_set_window_option(f, 385061, 1), 0);

    EXPECT_EQ(mac_set_window_option(w, 40406081, 5), 5);
    EXPECT_EQ(mac_msg_count(w), 1);  // WM_REPAINT queued
    EXPECT_EQ(mac_set_window_option(w, 40406081, 5), 5);
    EXPECT_EQ(mac_msg_count(w), 1);
    EXPECT_EQ(mac_set_window_option(w, 99, 5), 0);
    EXPECT_EQ(mac_get_window_option(w, 99), 0);

    int cancelled = mac_modal_cancelled;
    EXPECT_EQ(mac_get_window_option(nullptr, 183735408), cancelled);
}
