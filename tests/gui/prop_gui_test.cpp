// Property lines as dialog controls on the X server: the X server's pixels (xwd) of a settings
// list must equal the headless backend's rendering, and the controls must be there: the red
// swatch, the grey of the disabled item, the link colour of the buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "gui.h"
#include "frame/AppDelegate.h"
#include "platform/gtk/gtk.h"
#include "platform/headless.h"
#include "propscene.h"
#include "selfrender.h"

namespace {

using selfrender::Png;

int count(const Png& p, const std::function<bool(int, int, int)>& is) {
    int n = 0;
    for (int y = 0; y < p.h(); y++)
        for (int x = 0; x < p.w(); x++) {
            const uint32_t c = p.at(x, y);
            n += is(int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF);
        }
    return n;
}

}  // namespace

int renderHeadlessProps(const char* path) {
    return selfrender::render_headless<propscene::Scene>(path, renderscene::kScreenW, renderscene::kScreenH);
}

TEST(GuiProps, ASettingsListOnTheXServerEqualsTheHeadlessRendering) {
    ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
    mac_msg_init();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    propscene::Scene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(gui::loopUntil([&] { return pf::gtk::xWindowId(*s.top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.5);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", pf::gtk::xWindowId(*s.top->nswindow));
    std::string x11 = selfrender::out_dir("props") + "/props-x11.png",
                headless = selfrender::out_dir("props") + "/props-headless.png";
    std::remove(x11.c_str());
    std::remove(headless.c_str());
    ASSERT_EQ(std::system((std::string("xwd -silent -id ") + id + " | /usr/bin/convert xwd:- png:" + x11).c_str()), 0);
    ASSERT_EQ(selfrender::run_self("--headless-props", headless), 0);

    Png a(x11), b(headless);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(a.w(), b.w());
    ASSERT_EQ(a.h(), b.h());
    EXPECT_GT(count(a, [](int r, int g, int b) { return r == 255 && g == 0 && b == 0; }), 150) << "the swatch";
    EXPECT_GT(count(a, [](int r, int g, int b) { return r == g && g == b && r >= 0x80 && r < 0xC0; }), 20) << "grey";
    EXPECT_GT(count(a, [](int r, int g, int b) { return b > 120 && r < 60 && g < 60; }), 20) << "the buttons";
    int differing = 0;
    for (int y = 0; y < a.h(); y++)
        for (int x = 0; x < a.w(); x++) differing += a.at(x, y) != b.at(x, y);
    std::printf("props: %s vs %s, %d of %d pixels differ\n", x11.c_str(), headless.c_str(), differing, a.w() * a.h());
    EXPECT_EQ(differing, 0);

    s.free_all();
    pf::App::shared().runUntil(0.1);
    mac_msg_reset();
    pf::App::shared().setDelegate(nullptr);
}
