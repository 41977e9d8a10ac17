// The line renderer on the X server: a horizontal and a vertical view of the same Japanese text
// with a colour rule, a search-match highlight and a ruled table, drawn by draw_line through the
// host. The X server's pixels (xwd) must equal the headless backend's rendering of the scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui.h"
#include "frame/AppDelegate.h"
#include "platform/gtk/gtk.h"
#include "platform/headless.h"
#include "renderscene.h"
#include "selfrender.h"

namespace {

using selfrender::Png;

// Pixels of an exact colour (0xRRGGBB) in the columns [x0, x1).
int count(const Png& p, uint32_t rgb, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < p.h(); y++)
        for (int x = x0; x < x1 && x < p.w(); x++) n += p.at(x, y) == rgb;
    return n;
}

// Reddish text pixels: red well above green and blue.
int reddish(const Png& p, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < p.h(); y++)
        for (int x = x0; x < x1 && x < p.w(); x++) {
            uint32_t c = p.at(x, y);
            int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            n += r > 150 && g < 90 && b < 90;
        }
    return n;
}

}  // namespace

// The scene rendered by the headless backend into a PNG, in a process of its own.
int renderHeadlessRows(const char* path) {
    return selfrender::render_headless<renderscene::Scene>(path, renderscene::kScreenW, renderscene::kScreenH);
}

TEST(GuiRender, TheRenderersRowsOnTheXServerEqualTheHeadlessRendering) {
    ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
    ASSERT_EQ(pf::mainScreen().frame, (pf::Rect{0, 0, renderscene::kScreenW, renderscene::kScreenH}));
    mac_msg_init();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    renderscene::Scene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(gui::loopUntil([&] { return pf::gtk::xWindowId(*s.top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.5);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", pf::gtk::xWindowId(*s.top->nswindow));
    std::string x11 = selfrender::out_dir("h1") + "/render-x11.png",
                headless = selfrender::out_dir("h1") + "/render-headless.png";
    std::remove(x11.c_str());
    std::remove(headless.c_str());
    ASSERT_EQ(std::system((std::string("xwd -silent -id ") + id + " | /usr/bin/convert xwd:- png:" + x11).c_str()), 0);
    ASSERT_EQ(selfrender::run_self("--headless-render", headless), 0);

    Png a(x11), b(headless);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(a.w(), b.w());
    ASSERT_EQ(a.h(), b.h());
    // Both views show their colour runs, their highlight and their table rules.
    const int split = renderscene::kDownX;
    for (auto [x0, x1] : {std::pair{0, renderscene::kAcrossW}, std::pair{split, a.w()}}) {
        EXPECT_GT(reddish(a, x0, x1), 20) << "the rule's colour in " << x0;
        EXPECT_GT(count(a, 0xFFFF80, x0, x1), 200) << "the highlight in " << x0;
        EXPECT_GT(count(a, 0x404040, x0, x1), 100) << "the table's rules in " << x0;
    }
    int differing = 0;
    for (int y = 0; y < a.h(); y++)
        for (int x = 0; x < a.w(); x++) differing += a.at(x, y) != b.at(x, y);
    std::printf("render: %s vs %s, %d of %d pixels differ\n", x11.c_str(), headless.c_str(), differing, a.w() * a.h());
    EXPECT_EQ(differing, 0);

    s.free_all();
    pf::App::shared().runUntil(0.1);
    mac_msg_reset();
    pf::App::shared().setDelegate(nullptr);
}
