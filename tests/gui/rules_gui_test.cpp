// Ruled paper on the X server: dotted horizontal rules, a grid at the listed columns 4 and 8, the
// caret-line underline and two text columns, in a horizontal and a vertical-writing view painted
// by draw_paint through the host. The X server's pixels (xwd) must equal the headless backend's
// rendering, and probes find the rules where the view's geometry puts them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui.h"
#include "frame/AppDelegate.h"
#include "platform/gtk/gtk.h"
#include "platform/headless.h"
#include "rulesscene.h"
#include "selfrender.h"
#include "view/fontmetrics.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;  // 0xRRGGBB as the picture holds them

struct Png : selfrender::Png {
    using selfrender::Png::Png;
    bool dark(int x, int y) const {
        uint32_t c = at(x, y);
        return c < 0x1000000 && ((c >> 16) & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100;
    }
};

// A picture point of a view: along the line and across the lines from the view's origin;
// vertical writing turns them (along goes down, across leftwards from the right edge).
struct Map {
    int x0, width;
    bool vertical;
    void at(int along, int across, int* x, int* y) const {
        *x = vertical ? x0 + width - 1 - across : x0 + along;
        *y = vertical ? along : across;
    }
};

}  // namespace

// The scene rendered by the headless backend into a PNG, in a process of its own.
int renderHeadlessRules(const char* path) {
    return selfrender::render_headless<rulesscene::Scene>(path, rulesscene::kScreenW, rulesscene::kScreenH);
}

TEST(GuiRules, RuledPaperOnTheXServerEqualsTheHeadlessRendering) {
    ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
    mac_msg_init();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    rulesscene::Scene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(gui::loopUntil([&] { return pf::gtk::xWindowId(*s.top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.5);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", pf::gtk::xWindowId(*s.top->nswindow));
    std::string dir = selfrender::out_dir("h5");
    std::string x11 = dir + "/rules-x11.png", headless = dir + "/rules-headless.png";
    std::remove(x11.c_str());
    std::remove(headless.c_str());
    ASSERT_EQ(std::system((std::string("xwd -silent -id ") + id + " | /usr/bin/convert xwd:- png:" + x11).c_str()), 0);
    ASSERT_EQ(selfrender::run_self("--headless-rules", headless), 0);

    Png a(x11), b(headless);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(a.w(), b.w());
    ASSERT_EQ(a.h(), b.h());
    int differing = 0;
    for (int y = 0; y < a.h(); y++)
        for (int x = 0; x < a.w(); x++) differing += a.at(x, y) != b.at(x, y);
    std::printf("rules: %s vs %s, %d of %d pixels differ\n", x11.c_str(), headless.c_str(), differing, a.w() * a.h());
    EXPECT_EQ(differing, 0);

    const int colw = (rulesscene::kWrap - rulesscene::kGap) / 2, col1 = colw + rulesscene::kGap;
    for (Map m : {Map{0, rulesscene::kAcrossW, false},
                  Map{rulesscene::kDownX, rulesscene::kW - rulesscene::kDownX, true}}) {
        SCOPED_TRACE(m.vertical ? "vertical" : "horizontal");
        HVIEW v = m.vertical ? s.down : s.across;
        const int pitch = v->linepitch;
        const VIEWFONT* f = v->measurefont;
        const int half = f && f->metrics ? f->metrics->fullwidth / 1000 / 2 : 8;
        int x, y;
        // Dotted rules on the last row of each line: every other pixel along the column.
        for (int line : {1, 3, 5}) {
            int reds = 0, whites = 0;
            for (int along = 0; along <= colw; along++) {
                m.at(along, line * pitch - 1, &x, &y);
                reds += a.at(x, y) == kRed;
                whites += a.at(x, y) == 0xFFFFFF && (along & 1);
            }
            EXPECT_GE(reds, colw / 2 - 2) << "line " << line;
            EXPECT_GE(whites, colw / 2 - 10) << "line " << line;  // the gaps show the background
        }
        // The first line of a column also has its rule on its top row.
        m.at(2, 0, &x, &y);
        EXPECT_EQ(a.at(x, y), kRed);
        m.at(1, pitch / 2, &x, &y);
        EXPECT_NE(a.at(x, y), kRed);  // only the listed columns have grid lines
        // The grid at the listed columns 4 and 8 (half-width cells), in both text columns, from
        // the line's top to its rule.
        for (int cx : {0, col1})
            for (int cell : {4, 8}) {
                if (m.vertical && cx + cell * half >= rulesscene::kH) continue;
                int reds = 0;
                for (int across = 0; across < 3 * pitch; across++) {
                    m.at(cx + cell * half, across, &x, &y);
                    reds += a.at(x, y) == kRed;
                }
                // Text drawn after the rules covers parts of them.
                EXPECT_GE(reds, 3 * pitch / 2) << "column " << cx << " cell " << cell;
                m.at(cx + cell * half + 1, pitch / 2, &x, &y);
                EXPECT_NE(a.at(x, y), kRed) << "column " << cx << " cell " << cell;
            }
        // The caret line's underline: solid blue across the first column on its last row.
        int blues = 0;
        for (int along = 0; along < colw; along++) {
            m.at(along, rulesscene::kCaretLine * pitch - 1, &x, &y);
            blues += a.at(x, y) == kBlue;
        }
        EXPECT_EQ(blues, colw);
        // Text in the second column.
        int ink = 0;
        for (int along = col1; along < col1 + colw; along++)
            for (int across = 0; across < pitch; across++) {
                m.at(along, across, &x, &y);
                ink += a.dark(x, y);
            }
        if (!m.vertical || col1 + 40 < rulesscene::kH) {
            EXPECT_GT(ink, 20);
        }
    }

    s.free_all();
    pf::App::shared().runUntil(0.1);
    mac_msg_reset();
    pf::App::shared().setDelegate(nullptr);
}
