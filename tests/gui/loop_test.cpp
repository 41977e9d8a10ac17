// The GTK backend's run loop and window geometry, against the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gui.h"
#include "platform/gtk/gtk.h"

namespace {

struct WakeCounter : pf::AppDelegate {
    int wakes = 0;
    std::thread::id thread;
    bool filterEvent(const pf::AppEvent& e) override {
        if (e.kind != pf::AppEvent::Wake) return false;
        wakes++;
        thread = std::this_thread::get_id();
        return true;
    }
};

struct Resized : pf::WindowDelegate {
    int resized = 0, becameMain = 0;
    void windowDidResize(pf::Window&) override { resized++; }
    void windowDidBecomeMain(pf::Window&) override { becameMain++; }
};

}  // namespace

TEST(GuiLoop, LateTimerIsNotCaughtUp) {
    ASSERT_TRUE(gui::startGtk());
    int ticks = 0, afterStall = -1;
    pf::TimerId id = pf::App::shared().addRepeatingTimer(0.01, [&] {
        if (++ticks == 3) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a busy UI thread
            afterStall = 0;
        } else if (afterStall >= 0) {
            afterStall++;
        }
    });
    pf::App::shared().runUntil(0.3);
    pf::App::shared().removeTimer(id);
    // The 20 periods missed during the stall are not fired in a burst: about 5 follow in 50 ms of
    // the remaining 100 ms, whatever the load.
    ASSERT_GE(afterStall, 0) << ticks;
    EXPECT_LE(afterStall, 12);
    int before = ticks;
    pf::App::shared().runUntil(0.05);
    EXPECT_EQ(ticks, before);  // removed
}

TEST(GuiLoop, WakeFromAWorkerArrivesInsideANestedLoop) {
    ASSERT_TRUE(gui::startGtk());
    WakeCounter d;
    pf::App::shared().setDelegate(&d);
    int seenInside = -1;
    pf::TimerId id = 0;
    id = pf::App::shared().addRepeatingTimer(0.01, [&] {
        pf::App::shared().removeTimer(id);
        std::thread([] { pf::App::shared().postWake(); }).join();
        // A nested loop, as a modal session runs one.
        gui::loopUntil([&] { return d.wakes > 0; }, 5);
        seenInside = d.wakes;
    });
    gui::loopUntil([&] { return seenInside >= 0; }, 10);
    pf::App::shared().setDelegate(nullptr);
    EXPECT_EQ(seenInside, 1);
    EXPECT_EQ(d.thread, std::this_thread::get_id());
}

TEST(GuiLoop, WakePostedOnTheUiThreadIsQueuedNotCalled) {
    ASSERT_TRUE(gui::startGtk());
    WakeCounter d;
    pf::App::shared().setDelegate(&d);
    pf::App::shared().postWake();
    EXPECT_EQ(d.wakes, 0);
    gui::loopUntil([&] { return d.wakes > 0; }, 5);
    pf::App::shared().setDelegate(nullptr);
    EXPECT_EQ(d.wakes, 1);
}

TEST(GuiWindow, FramesAreConvertedBothWays) {
    ASSERT_TRUE(gui::startGtk());
    Resized d;
    auto w = pf::Window::create({50, 400, 300, 200}, {});
    w->setDelegate(&d);
    w->setTitle("vorevovo frames");
    w->makeKeyAndOrderFront();
    ASSERT_TRUE(gui::loopUntil([&] { return pf::gtk::xWindowId(*w) != 0; }, 10));
    std::string id = std::to_string(pf::gtk::xWindowId(*w));
    auto geometry = [&] { return gui::capture("xwininfo -id " + id); };
    auto placed = [&](int x, int y, int width, int height) {
        return gui::loopUntil(
            [&] {
                std::string g = geometry();
                return gui::field(g, "Absolute upper-left X") == x && gui::field(g, "Absolute upper-left Y") == y &&
                       gui::field(g, "Width") == width && gui::field(g, "Height") == height;
            },
            5);
    };
    // 800 - 400 - 200: the top of the window is 200 rows below the top of the screen.
    EXPECT_TRUE(placed(50, 200, 300, 200)) << geometry();

    w->setFrame({60, 100, 320, 240}, true);
    EXPECT_TRUE(placed(60, 800 - 100 - 240, 320, 240)) << geometry();
    EXPECT_EQ(d.resized, 1);

    // Resized from outside: the top left corner stays, so the bottom-up origin moves.
    ASSERT_EQ(std::system(("xdotool windowsize " + id + " 200 100").c_str()), 0);
    ASSERT_TRUE(gui::loopUntil([&] { return w->frame().w == 200; }, 5));
    EXPECT_EQ(w->frame(), (pf::Rect{60, 800 - 460 - 100, 200, 100}));
    EXPECT_EQ(w->contentView().bounds(), (pf::Rect{0, 0, 200, 100}));
    EXPECT_EQ(d.resized, 2);

    // The X server gives it the focus (no window manager: the focus follows the pointer, which an
    // earlier test may have left anywhere): it became the main window.
    std::system(("xdotool mousemove --window " + id + " 10 10").c_str());
    EXPECT_TRUE(gui::loopUntil([&] { return d.becameMain == 1; }, 5)) << d.becameMain;
    w->orderOut();
    EXPECT_TRUE(gui::loopUntil([&] { return geometry().find("IsUnMapped") != std::string::npos; }, 5)) << geometry();
}
