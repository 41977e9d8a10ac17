// HTML form controls on the X server: an HTML view of a form drawn by draw_line through the
// host. The X server's pixels (xwd) must equal the headless backend's rendering of the scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui.h"
#include "frame/AppDelegate.h"
#include "htmlscene.h"
#include "platform/gtk/gtk.h"
#include "platform/headless.h"
#include "selfrender.h"

namespace {

using selfrender::Png;

int count(const Png& p, uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < p.h(); y++)
        for (int x = 0; x < p.w(); x++) n += p.at(x, y) == rgb;
    return n;
}

// Bluish pixels: blue well above red and green (antialiased link text).
int bluish(const Png& p) {
    int n = 0;
    for (int y = 0; y < p.h(); y++)
        for (int x = 0; x < p.w(); x++) {
            uint32_t c = p.at(x, y);
            int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            n += b > 150 && r < 90 && g < 90;
        }
    return n;
}

}  // namespace

// The form rendered by the headless backend into a PNG, in a process of its own.
int renderHeadlessHtml(const char* path) {
    return selfrender::render_headless<htmlscene::Scene>(path, renderscene::kScreenW, renderscene::kScreenH);
}

TEST(GuiHtml, AFormsControlsOnTheXServerEqualTheHeadlessRendering) {
    ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
    mac_msg_init();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    htmlscene::Scene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(gui::loopUntil([&] { return pf::gtk::xWindowId(*s.top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.5);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", pf::gtk::xWindowId(*s.top->nswindow));
    std::string x11 = selfrender::out_dir("h1") + "/html-x11.png", headless = selfrender::out_dir("h1") + "/html-headless.png";
    std::remove(x11.c_str());
    std::remove(headless.c_str());
    ASSERT_EQ(std::system((std::string("xwd -silent -id ") + id + " | /usr/bin/convert xwd:- png:" + x11).c_str()), 0);
    ASSERT_EQ(selfrender::run_self("--headless-html", headless), 0);

    Png a(x11), b(headless);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(a.w(), b.w());
    ASSERT_EQ(a.h(), b.h());
    // The boxes' brackets and lines in the mark colour, the buttons' text in the link colour.
    EXPECT_GT(count(a, 0xC00000), 400) << "field boxes";
    EXPECT_GT(bluish(a), 40) << "buttons and link";
    int differing = 0;
    for (int y = 0; y < a.h(); y++)
        for (int x = 0; x < a.w(); x++) differing += a.at(x, y) != b.at(x, y);
    std::printf("html: %s vs %s, %d of %d pixels differ\n", x11.c_str(), headless.c_str(), differing, a.w() * a.h());
    EXPECT_EQ(differing, 0);

    s.free_all();
    pf::App::shared().runUntil(0.1);
    mac_msg_reset();
    pf::App::shared().setDelegate(nullptr);
}
