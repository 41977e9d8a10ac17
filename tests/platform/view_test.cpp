#include <cairo.h>

#include "fixture.h"
#include "platform/backend.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

struct Closing : pf::WindowDelegate {
    bool allow = true;
    int asked = 0, willClose = 0, resized = 0, becameMain = 0, resignedMain = 0;
    bool windowShouldClose(pf::Window&) override {
        asked++;
        return allow;
    }
    void windowWillClose(pf::Window&) override { willClose++; }
    void windowDidResize(pf::Window&) override { resized++; }
    void windowDidBecomeMain(pf::Window&) override { becameMain++; }
    void windowDidResignMain(pf::Window&) override { resignedMain++; }
};

std::unique_ptr<pf::Window> shownWindow(pf::Rect content) {
    auto w = pf::Window::create(content, {});
    w->orderFront();
    return w;
}

int count(const std::vector<pf::CallRecord>& calls, const char* name) {
    int n = 0;
    for (const auto& c : calls) n += c.name == name;
    return n;
}

}  // namespace

using PlatformGeometry = PlatformTest;

TEST_F(PlatformGeometry, ScreenConversionToAndFromTopDown) {
    struct Case {
        pf::Rect main, bottomUp, topDown;
    } cases[] = {
        {{0, 0, 1440, 900}, {100, 550, 400, 300}, {100, 50, 400, 300}},  // SetWindowPos(100, 50, 400, 300)
        {{0, 0, 1440, 900}, {0, 0, 1440, 900}, {0, 0, 1440, 900}},
        {{0, 0, 1280, 800}, {0, 0, 10, 10}, {0, 790, 10, 10}},           // bottom left corner
        {{0, 0, 1280, 800}, {-50, 900, 200, 100}, {-50, -200, 200, 100}},  // partly off screen
        {{1920, 0, 1280, 800}, {0, 0, 100, 100}, {1920, 700, 100, 100}},   // main monitor to the right
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pf::detail::screenToTopDown(c.bottomUp, c.main), c.topDown);
        EXPECT_EQ(pf::detail::screenFromTopDown(c.topDown, c.main), c.bottomUp);
    }
}

TEST_F(PlatformGeometry, WindowKeepsItsBottomUpFrameAndResizesItsContent) {
    Closing d;
    auto w = pf::Window::create({100, 550, 400, 300}, {pf::kTitled | pf::kClosable});
    ASSERT_TRUE(w);
    w->setDelegate(&d);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->frame(), (pf::Rect{100, 550, 400, 300}));
    EXPECT_EQ(w->contentSize(), (pf::Size{400, 300}));
    EXPECT_EQ(w->contentView().bounds(), (pf::Rect{0, 0, 400, 300}));

    w->setFrame({120, 500, 400, 300}, true);  // a move only
    EXPECT_EQ(d.resized, 0);
    w->setFrame({120, 500, 640, 480}, true);
    EXPECT_EQ(d.resized, 1);
    EXPECT_EQ(w->contentView().bounds(), (pf::Rect{0, 0, 640, 480}));
    EXPECT_EQ(count(h().calls(), "setFrame"), 2);

    // The user drags the bottom right corner: the top left corner stays.
    h().resize(*w, {500, 200});
    EXPECT_EQ(w->frame(), (pf::Rect{120, 780, 500, 200}));
    EXPECT_EQ(d.resized, 2);
    EXPECT_EQ(w->convertRectToScreen({10, 20, 5, 5}), (pf::Rect{130, 800, 5, 5}));
}

TEST_F(PlatformGeometry, VisibilityOrderAndMainWindow) {
    Closing da, db;
    auto a = pf::Window::create({0, 0, 100, 100}, {});
    auto b = pf::Window::create({50, 50, 100, 100}, {});
    a->setDelegate(&da);
    b->setDelegate(&db);
    a->setTitle("a");
    b->setTitle("b");
    a->makeKeyAndOrderFront();
    b->orderFront();
    auto ws = h().windows();
    ASSERT_EQ(ws.size(), 2u);
    EXPECT_EQ(ws[0].title, "a");
    EXPECT_EQ(ws[0].order, 1);
    EXPECT_EQ(ws[1].order, 0);  // b came to the front without becoming main
    EXPECT_TRUE(ws[0].main);
    EXPECT_EQ(da.becameMain, 1);
    h().activate(*b);
    EXPECT_EQ(da.resignedMain, 1);
    EXPECT_EQ(db.becameMain, 1);
    b->orderOut();
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(db.resignedMain, 1);
    EXPECT_EQ(h().windows()[1].order, -1);
}

TEST_F(PlatformGeometry, CloseButtonAsksTheDelegate) {
    Closing d;
    auto w = shownWindow({0, 0, 200, 100});
    w->setDelegate(&d);
    d.allow = false;
    h().closeButton(*w);
    EXPECT_EQ(d.asked, 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(d.willClose, 0);
    d.allow = true;
    w->performClose();
    EXPECT_EQ(d.asked, 2);
    EXPECT_EQ(d.willClose, 1);
    EXPECT_FALSE(w->isVisible());
    w->close();  // already closed
    EXPECT_EQ(d.willClose, 1);
}

TEST_F(PlatformGeometry, OwnerMayDestroyTheWindowInWillClose) {
    struct Destroyer : pf::WindowDelegate {
        std::unique_ptr<pf::Window> w;
        void windowWillClose(pf::Window&) override { w.reset(); }
    } d;
    d.w = shownWindow({0, 0, 200, 100});
    d.w->setDelegate(&d);
    d.w->performClose();
    EXPECT_FALSE(d.w);
    EXPECT_TRUE(h().windows().empty());
}

TEST_F(PlatformGeometry, FramesAndPointsThroughTheThreeModes) {
    auto w = shownWindow({0, 0, 400, 300});
    ProbeView up, flipped, vertical, inVertical;
    flipped.flipped = true;
    up.setFrame({10, 20, 100, 50});
    flipped.setFrame({200, 0, 100, 80});
    vertical.setFrame({100, 100, 300, 200});  // the content view is unflipped
    vertical.setVerticalWriting(true);
    inVertical.setFrame({10, 20, 100, 50});  // in the vertical view's coordinates
    w->contentView().addSubview(up);
    w->contentView().addSubview(flipped);
    w->contentView().addSubview(vertical);
    vertical.addSubview(inVertical);

    using pf::detail::IRect;
    EXPECT_EQ(pf::detail::deviceFrame(up), (IRect{10, 230, 100, 50}));
    EXPECT_EQ(pf::detail::deviceFrame(flipped), (IRect{200, 220, 100, 80}));
    EXPECT_EQ(pf::detail::deviceFrame(vertical), (IRect{100, 0, 300, 200}));
    // Client x runs down the column (200 long), client y leftwards from the right edge (300 long).
    EXPECT_EQ(vertical.bounds(), (pf::Rect{0, 0, 200, 300}));
    // x 10..110 runs down, y 20..70 runs leftwards from the right edge.
    EXPECT_EQ(pf::detail::deviceFrame(inVertical), (IRect{230, 10, 50, 100}));

    struct Case {
        const pf::View* view;
        pf::Point local, window;
    } cases[] = {
        {&up, {0, 0}, {10, 20}},
        {&up, {100, 50}, {110, 70}},
        {&flipped, {0, 0}, {200, 80}},     // top left of a frame whose top is at y 80
        {&flipped, {10, 30}, {210, 50}},
        {&vertical, {0, 0}, {400, 300}},   // the top right corner
        {&vertical, {50, 0}, {400, 250}},  // down the first column
        {&vertical, {0, 60}, {340, 300}},  // one line further left
        {&inVertical, {0, 0}, {330, 190}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.view->convertToWindow(c.local), c.window) << c.local.x << "," << c.local.y;
        EXPECT_EQ(c.view->convertFromWindow(c.window), c.local);
    }
    EXPECT_EQ(vertical.convertToWindow(pf::Rect{0, 0, 20, 10}), (pf::Rect{390, 280, 10, 20}));
}

TEST_F(PlatformGeometry, SubviewTreeAndCycles) {
    auto w = shownWindow({0, 0, 100, 100});
    ProbeView a, b;
    w->contentView().addSubview(a);
    a.addSubview(b);
    EXPECT_EQ(b.window(), w.get());
    b.addSubview(a);  // would make a cycle: refused
    EXPECT_EQ(a.superview(), &w->contentView());
    w->contentView().addSubview(b);  // moves it
    EXPECT_TRUE(a.subviews().empty());
    EXPECT_EQ(w->contentView().subviews().size(), 2u);
    b.removeFromSuperview();
    EXPECT_EQ(b.window(), nullptr);
    {
        ProbeView c;
        a.addSubview(c);
    }  // a view that dies leaves its superview
    EXPECT_TRUE(a.subviews().empty());
    w.reset();  // a window that dies leaves its views detached
    EXPECT_EQ(a.superview(), nullptr);
    EXPECT_EQ(a.window(), nullptr);
}

using PlatformSurface = PlatformTest;

TEST_F(PlatformSurface, DirtyAreaIsRepaintedAndTheRestKeepsItsPixels) {
    auto w = shownWindow({0, 0, 100, 100});
    ProbeView v;
    v.setFrame({0, 0, 100, 100});
    pf::Color color{1, 0, 0, 1};
    v.paint = [&](pf::Graphics& g, pf::Rect) { g.fillRect({0, 0, 100, 100}, color); };
    w->contentView().addSubview(v);
    h().pump();
    ASSERT_EQ(v.dirtyRects.size(), 1u);
    EXPECT_EQ(v.dirtyRects[0], (pf::Rect{0, 0, 100, 100}));
    EXPECT_EQ(h().pixel(v, 50, 50), kRed);

    color = {0, 0, 1, 1};
    v.setNeedsDisplayInRect({10, 10, 20, 5});  // y upward: device rows 85..89
    h().pump();
    ASSERT_EQ(v.dirtyRects.size(), 2u);
    EXPECT_EQ(v.dirtyRects[1], (pf::Rect{10, 10, 20, 5}));
    EXPECT_EQ(h().pixel(v, 15, 87), kBlue);
    EXPECT_EQ(h().pixel(v, 15, 80), kRed);  // painted over by drawRect, but outside the clip
    EXPECT_EQ(h().pixel(v, 50, 50), kRed);
    h().pump();
    EXPECT_EQ(v.dirtyRects.size(), 2u);  // nothing is dirty any more
}

TEST_F(PlatformSurface, NothingIsPaintedWhileHiddenOrOrderedOut) {
    auto w = pf::Window::create({0, 0, 100, 100}, {});
    ProbeView v;
    v.setFrame({0, 0, 10, 10});
    w->contentView().addSubview(v);
    h().pump();
    EXPECT_TRUE(v.dirtyRects.empty());  // the window is not shown yet
    w->orderFront();
    v.setHidden(true);
    h().pump();
    EXPECT_TRUE(v.dirtyRects.empty());
    v.setHidden(false);
    h().pump();
    EXPECT_EQ(v.dirtyRects.size(), 1u);  // the mark was kept
}

TEST_F(PlatformSurface, FillCopiesAndBlendComposites) {
    auto w = shownWindow({0, 0, 20, 10});
    ProbeView v;
    v.setFrame({0, 0, 20, 10});
    v.paint = [](pf::Graphics& g, pf::Rect) {
        g.fillRect({0, 0, 10, 10}, {0, 0, 1, 1});
        g.blendRect({0, 0, 10, 10}, {1, 0, 0, 0.5});
        g.fillRect({10, 0, 10, 10}, {0, 0, 1, 1});
        g.fillRect({10, 0, 10, 10}, {1, 0, 0, 0.5});  // replaces, alpha included
    };
    w->contentView().addSubview(v);
    h().pump();
    std::uint32_t blended = h().pixel(v, 5, 5), copied = h().pixel(v, 15, 5);
    EXPECT_EQ(blended >> 24, 0xFFu);
    EXPECT_NEAR(int((blended >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(int(blended & 0xFF), 127, 1);
    EXPECT_NEAR(int(copied >> 24), 128, 1);
    EXPECT_EQ(copied & 0xFF, 0u);

    ASSERT_EQ(h().drawCalls().size(), 4u);
    EXPECT_EQ(h().drawCalls()[1].kind, pf::DrawRecord::BlendRect);
    EXPECT_EQ(h().drawCalls()[2].device, (pf::Rect{10, 0, 10, 10}));
}

TEST_F(PlatformSurface, FillRectsTakesOneColourOrOneEach) {
    auto w = shownWindow({0, 0, 30, 10});
    ProbeView v;
    v.flipped = true;
    v.setFrame({0, 0, 30, 10});
    v.paint = [](pf::Graphics& g, pf::Rect) {
        pf::Rect rects[] = {{0, 0, 10, 10}, {10, 0, 10, 10}, {20, 0, 10, 10}};
        pf::Color one[] = {{0, 1, 0, 1}};
        g.fillRects(rects, one);
        pf::Color each[] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
        g.fillRects(rects, each);  // the third rectangle has no colour: left alone
    };
    w->contentView().addSubview(v);
    h().pump();
    EXPECT_EQ(h().pixel(v, 5, 5), kRed);
    EXPECT_EQ(h().pixel(v, 15, 5), kBlue);
    EXPECT_EQ(h().pixel(v, 25, 5), kGreen);
}

TEST_F(PlatformSurface, ScrollRectMovesPixelsInEachMode) {
    // A red block on green moves by the delta, read through the view's mode; the strip left behind
    // keeps its old pixels (green, not cleared) and nothing is painted.
    struct Case {
        bool flipped, vertical;
        pf::Rect block;  // client coordinates
        pf::Size delta;
        int fromX, fromY, toX, toY, stripX, stripY;  // device pixels
    } cases[] = {
        {false, false, {40, 6, 4, 4}, {10, 0}, 42, 12, 52, 12, 2, 12},  // rightwards
        {false, false, {40, 6, 4, 4}, {0, 4}, 42, 12, 42, 8, 42, 18},   // y upward: up on the device
        {true, false, {40, 6, 4, 4}, {0, 4}, 42, 8, 42, 12, 42, 1},     // flipped: down
        {false, true, {8, 40, 4, 4}, {3, 0}, 58, 8, 58, 13, 58, 1},     // vertical: x runs down
        {false, true, {8, 40, 4, 4}, {0, 10}, 58, 10, 48, 10, 97, 10},  // vertical: y runs leftwards
    };
    for (const auto& c : cases) {
        auto w = shownWindow({0, 0, 100, 20});
        ProbeView v;
        v.flipped = c.flipped;
        v.setFrame({0, 0, 100, 20});
        v.setVerticalWriting(c.vertical);
        v.paint = [&](pf::Graphics& g, pf::Rect) {
            g.fillRect(v.bounds(), {0, 1, 0, 1});
            g.fillRect(c.block, {1, 0, 0, 1});
        };
        w->contentView().addSubview(v);
        h().pump();
        ASSERT_EQ(h().pixel(v, c.fromX, c.fromY), kRed);
        v.scrollRect(v.bounds(), c.delta);
        h().pump();
        SCOPED_TRACE(testing::Message() << c.flipped << c.vertical << " " << c.delta.w << "," << c.delta.h);
        EXPECT_EQ(h().pixel(v, c.toX, c.toY), kRed);
        EXPECT_EQ(h().pixel(v, c.fromX, c.fromY), kGreen);
        EXPECT_EQ(h().pixel(v, c.stripX, c.stripY), kGreen);
        EXPECT_EQ(v.dirtyRects.size(), 1u);
    }
    EXPECT_EQ(count(h().calls(), "scrollRect"), 5);
}

TEST_F(PlatformSurface, ScreenshotComposesChildrenOverParents) {
    auto w = shownWindow({0, 0, 40, 20});
    ProbeView parent, child, hidden;
    parent.setFrame({0, 0, 40, 20});
    parent.paint = [](pf::Graphics& g, pf::Rect) { g.fillRect({0, 0, 40, 20}, {1, 0, 0, 1}); };
    child.setFrame({20, 0, 30, 10});  // sticks out of its parent at the right: clipped
    child.paint = [](pf::Graphics& g, pf::Rect) { g.fillRect({0, 0, 30, 10}, {0, 0, 1, 1}); };
    hidden.setFrame({0, 0, 10, 10});
    hidden.paint = [](pf::Graphics& g, pf::Rect) { g.fillRect({0, 0, 10, 10}, {0, 1, 0, 1}); };
    hidden.setHidden(true);
    w->contentView().addSubview(parent);
    parent.addSubview(child);
    parent.addSubview(hidden);
    std::string path = ::testing::TempDir() + "/platform-compose.png";
    ASSERT_TRUE(h().screenshot(*w, path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(png), 40);
    auto at = [&](int x, int y) {
        auto* row = cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
        return reinterpret_cast<std::uint32_t*>(row)[x] | 0xFF000000;
    };
    EXPECT_EQ(at(5, 5), kRed);     // the hidden child is not shown
    EXPECT_EQ(at(25, 15), kBlue);  // the child is at the bottom (y upward)
    EXPECT_EQ(at(25, 5), kRed);
    cairo_surface_destroy(png);
    EXPECT_FALSE(h().screenshot(*w, "/nonexistent/folder/x.png"));
}
