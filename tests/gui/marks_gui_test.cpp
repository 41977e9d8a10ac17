// Readings and emphasis marks on the X server: a horizontal and a vertical view of a text with ruby,
// emphasis marks and word ticks from hand-made segment records. The X server's pixels (xwd) must
// equal the headless backend's rendering of the scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui.h"
#include "frame/AppDelegate.h"
#include "marksscene.h"
#include "platform/gtk/gtk.h"
#include "platform/headless.h"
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

}  // namespace

int renderHeadlessMarks(const char* path) {
    return selfrender::render_headless<marksscene::Scene>(path, marksscene::kScreenW, marksscene::kScreenH);
}

TEST(GuiMarks, ReadingsAndEmphasisMarksOnTheXServerEqualTheHeadlessRendering) {
    ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
    mac_msg_init();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    marksscene::Scene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(gui::loopUntil([&] { return pf::gtk::xWindowId(*s.top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.5);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", pf::gtk::xWindowId(*s.top->nswindow));
    std::string x11 = selfrender::out_dir("h1") + "/marks-x11.png", headless = selfrender::out_dir("h1") + "/marks-headless.png";
    std::remove(x11.c_str());
    std::remove(headless.c_str());
    ASSERT_EQ(std::system((std::string("xwd -silent -id ") + id + " | /usr/bin/convert xwd:- png:" + x11).c_str()), 0);
    ASSERT_EQ(selfrender::run_self("--headless-marks", headless), 0);

    Png a(x11), b(headless);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(a.w(), b.w());
    ASSERT_EQ(a.h(), b.h());
    // Both views show their word ticks in the clause-mark colour.
    for (auto [x0, x1] : {std::pair{0, marksscene::kAcrossW}, std::pair{marksscene::kDownX, a.w()}})
        EXPECT_GT(count(a, 0x008000, x0, x1), 10) << "the ticks in " << x0;
    int differing = 0;
    for (int y = 0; y < a.h(); y++)
        for (int x = 0; x < a.w(); x++) differing += a.at(x, y) != b.at(x, y);
    std::printf("marks: %s vs %s, %d of %d pixels differ\n", x11.c_str(), headless.c_str(), differing, a.w() * a.h());
    EXPECT_EQ(differing, 0);

    s.free_all();
    pf::App::shared().runUntil(0.1);
    mac_msg_reset();
    pf::App::shared().setDelegate(nullptr);
}
