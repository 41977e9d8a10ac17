// A Markdown document drawn with a style sheet on the X server, in a horizontal and a vertical
// view. The X server's pixels (xwd) must equal the headless backend's rendering of the scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui.h"
#include "frame/AppDelegate.h"
#include "mdsheetscene.h"
#include "platform/gtk/gtk.h"
#include "platform/headless.h"
#include "selfrender.h"

using selfrender::Png;

// The scene rendered by the headless backend into a PNG, in a process of its own.
int renderHeadlessMdSheet(const char* path) {
    return selfrender::render_headless<mdsheetscene::Scene>(path, renderscene::kScreenW, renderscene::kScreenH);
}

TEST(GuiMdSheet, AMarkdownSheetPreviewOnTheXServerEqualsTheHeadlessRendering) {
    ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
    mac_msg_init();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    mdsheetscene::Scene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(gui::loopUntil([&] { return pf::gtk::xWindowId(*s.top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.5);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", pf::gtk::xWindowId(*s.top->nswindow));
    std::string x11 = selfrender::out_dir("h1") + "/mdsheet-x11.png",
                headless = selfrender::out_dir("h1") + "/mdsheet-headless.png";
    std::remove(x11.c_str());
    std::remove(headless.c_str());
    ASSERT_EQ(std::system((std::string("xwd -silent -id ") + id + " | /usr/bin/convert xwd:- png:" + x11).c_str()), 0);
    ASSERT_EQ(selfrender::run_self("--headless-mdsheet", headless), 0);

    Png a(x11), b(headless);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(a.w(), b.w());
    ASSERT_EQ(a.h(), b.h());
    // Both views show the quote's border and fill and the heading's rule.
    for (auto [x0, x1] : {std::pair{0, mdsheetscene::kAcrossW}, std::pair{mdsheetscene::kDownX, a.w()}}) {
        EXPECT_GT(selfrender::count_colour(a, 0xB0B0B0, x0, x1), 40) << "the quote's border in " << x0;
        EXPECT_GT(selfrender::count_colour(a, 0xF2F2F2, x0, x1), 200) << "the quote's fill in " << x0;
        EXPECT_GT(selfrender::count_colour(a, 0x48B748, x0, x1), 40) << "the heading's rule in " << x0;
    }
    const int differing = selfrender::differing(a, b);
    std::printf("mdsheet: %s vs %s, %d of %d pixels differ\n", x11.c_str(), headless.c_str(), differing, a.w() * a.h());
    EXPECT_EQ(differing, 0);

    s.free_all();
    pf::App::shared().runUntil(0.1);
    mac_msg_reset();
    pf::App::shared().setDelegate(nullptr);
}
