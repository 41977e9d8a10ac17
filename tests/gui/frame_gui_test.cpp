// A frame on the X server: shown, then resized twice by xdotool as a user would. After each size
// the X server's geometry of the frame and of every child must be the emulation's and the one
// worked out by hand (the same table the headless scene test uses), and its picture must show
// the separators and the inset border.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui.h"
#include "frame/AppDelegate.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "ui/framescene.h"

namespace {

struct Geometry {
    int x = -1, y = -1, w = -1, h = -1;
    bool operator==(const Geometry&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Geometry& g) {
    return o << "(" << g.x << ", " << g.y << ") " << g.w << " x " << g.h;
}

std::string hex(unsigned long xid) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", xid);
    return id;
}

unsigned long xidOf(HWND w) {
    return w->nswindow ? pf::gtk::xWindowId(*w->nswindow) : pf::gtk::xWindowId(*w->nsview);
}

Geometry onScreen(HWND w) {
    unsigned long xid = xidOf(w);
    if (!xid) return {};
    std::string info = gui::capture("xwininfo -id " + hex(xid) + " 2>/dev/null");
    return {gui::field(info, "Absolute upper-left X"), gui::field(info, "Absolute upper-left Y"),
            gui::field(info, "Width"), gui::field(info, "Height")};
}

Geometry of(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

Geometry windowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return of(r);
}

// Waits until the frame has the size and the X server shows every child where the table says;
// then reports each difference.
void expectScene(const framescene::Scene& s, int w, int h, const char* stage) {
    SCOPED_TRACE(stage);
    auto table = [&] {
        Geometry f = windowRect(s.frame);
        return framescene::expected(s, f.x, f.y, w, h);
    };
    auto settled = [&] {
        Geometry f = windowRect(s.frame);
        if (f.w != w || f.h != h || !(onScreen(s.frame) == f)) return false;
        for (const framescene::Place& p : table())
            if (!(onScreen(p.w) == of(p.r))) return false;
        return true;
    };
    bool ok = gui::loopUntil(settled, 10);
    Geometry f = windowRect(s.frame);
    EXPECT_EQ(f.w, w);
    EXPECT_EQ(f.h, h);
    EXPECT_EQ(onScreen(s.frame), f);
    for (const framescene::Place& p : table()) {
        EXPECT_EQ(onScreen(p.w), of(p.r)) << p.name << " on the X server";
        EXPECT_EQ(windowRect(p.w), of(p.r)) << p.name;
    }
    ASSERT_TRUE(ok);
    pf::App::shared().runUntil(0.3);  // the last paints reach the X server
    std::string png = std::string(VV_BINARY_DIR "/gui-frame-") + std::to_string(w) + "x" + std::to_string(h) + ".png";
    std::remove(png.c_str());
    ASSERT_EQ(std::system(("import -window " + hex(xidOf(s.frame)) + " " + png).c_str()), 0);
    EXPECT_EQ(framescene::check_picture(png, w, h), "");
}

}  // namespace

TEST(GuiFrame, LaidOutAgainAfterEachResize) {
    ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
    ASSERT_EQ(pf::mainScreen().frame, (pf::Rect{0, 0, 1280, 800})) << "Xvfb -screen 0 1280x800x24";
    mac_msg_init();
    AppDelegate delegate;  // drains the posted messages
    pf::App::shared().setDelegate(&delegate);
    uitest::layer_setup();
    uitest::Views views;
    framescene::Scene s = framescene::build(views);
    ASSERT_TRUE(s.frame && s.pane && s.last);

    frame_show(s.frame, 0);
    ASSERT_TRUE(gui::loopUntil([&] { return xidOf(s.frame) != 0; }, 10));
    // It opens at the bottom left of the screen (a new frame's own place); moved up, as a user
    // would, the larger sizes stay on the screen.
    const std::string xid = hex(xidOf(s.frame));
    ASSERT_EQ(std::system(("xdotool windowmove " + xid + " 100 60").c_str()), 0);
    ASSERT_TRUE(gui::loopUntil([&] { return windowRect(s.frame).y == 60; }, 10));
    expectScene(s, framescene::kShownW, framescene::kShownH, "shown");
    for (auto [w, h] : {std::pair{640, 480}, std::pair{900, 560}}) {
        std::string size = std::to_string(w) + " " + std::to_string(h);
        ASSERT_EQ(std::system(("xdotool windowsize " + xid + " " + size).c_str()), 0);
        expectScene(s, w, h, size.c_str());
    }

    DestroyWindow(s.frame);
    pf::App::shared().runUntil(0.1);
    views.free_all();
    uitest::layer_teardown();
    mac_msg_reset();
    pf::App::shared().setDelegate(nullptr);
}
