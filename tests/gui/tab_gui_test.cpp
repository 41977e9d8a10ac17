// Tab cells and list columns on the X server: the X server's pixels (xwd) must equal the headless
// backend's rendering of the same scene, and probes find the tab marks where the rows measure
// their stops.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "draw/drawline.h"
#include "gui.h"
#include "frame/AppDelegate.h"
#include "platform/gtk/gtk.h"
#include "platform/headless.h"
#include "selfrender.h"
#include "tabscene.h"

int renderHeadlessTabs(const char* path) {
    return selfrender::render_headless<tabscene::Scene>(path, tabscene::kScreenW, tabscene::kScreenH);
}

TEST(GuiTabs, TabCellsOnTheXServerEqualTheHeadlessRendering) {
    ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
    mac_msg_init();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    tabscene::Scene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(gui::loopUntil([&] { return pf::gtk::xWindowId(*s.top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.5);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", pf::gtk::xWindowId(*s.top->nswindow));
    std::string dir = selfrender::out_dir("tabs");
    std::string x11 = dir + "/tabs-x11.png", headless = dir + "/tabs-headless.png";
    std::remove(x11.c_str());
    std::remove(headless.c_str());
    ASSERT_EQ(std::system((std::string("xwd -silent -id ") + id + " | /usr/bin/convert xwd:- png:" + x11).c_str()), 0);
    ASSERT_EQ(selfrender::run_self("--headless-tabs", headless), 0);

    selfrender::Png a(x11), b(headless);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(a.w(), b.w());
    ASSERT_EQ(a.h(), b.h());
    int differing = 0;
    for (int y = 0; y < a.h(); y++)
        for (int x = 0; x < a.w(); x++) differing += a.at(x, y) != b.at(x, y);
    std::printf("tabs: %s vs %s, %d of %d pixels differ\n", x11.c_str(), headless.c_str(), differing, a.w() * a.h());
    EXPECT_EQ(differing, 0);

    // Cells fill with the background: no black bar anywhere (text strokes are short).
    int bars = 0;
    for (int y = 0; y < a.h(); y++)
        for (int x = 0, run = 0; x < a.w(); x++) {
            run = a.at(x, y) == 0 ? run + 1 : 0;
            bars += run == 12;
        }
    EXPECT_EQ(bars, 0) << "black runs of 12 pixels";

    // Mode 2: a red line at every stop of the second document, half a symbol left of the stop.
    HVIEW v = s.mark2;
    const int y0 = tabscene::kListH + tabscene::kDocH;
    const int64_t stop = draw_line(v, text_physpos(v->text, 0), 0, DRAWOP_OFFSET_X, 1, view_line(v, 1, 1), 5);
    const int lx = int(stop) - tabscene::kSymbol / 2;
    int reds = 0;
    for (int y = y0; y < y0 + v->linepitch; y++) reds += a.at(lx, y) == 0xFF0000;
    EXPECT_GE(reds, v->linepitch - 1) << "the tab line of the first stop at x " << lx;
    EXPECT_NE(a.at(lx + 3, y0 + v->linepitch / 2), 0xFF0000u);

    s.free_all();
    pf::App::shared().runUntil(0.1);
    mac_msg_reset();
    pf::App::shared().setDelegate(nullptr);
}
