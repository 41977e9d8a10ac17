// An editor frame with its menu bar and two tabs as a real window under Xvfb, and the same frame
// drawn by the headless backend in a child process of this binary (one backend per process):
// both pictures are written under /tmp/vv_framemenu_gui for a look, and must be pixel for pixel
// the same.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "guitmp.h"
#include "frame/editframe.h"
#include "frame/framemenu.h"
#include "gui.h"
#include "guilayer.h"
#include "headlesshalf.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "platform/headless.h"
#include "selfrender.h"
#include "settings/cfgres.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "ui/framewnd.h"
#include "ui/livefixture.h"
#include "frame/frameload.h"
#include "ui/tab.h"
#include "view/dizaro.h"

extern char** environ;

namespace {

const std::string kDir = gui::procTmp("vv_framemenu_gui");
const char kEnv[] = "VV_FRAMEMENU_HEADLESS";  // set in the child: the picture to write

// The frame: 640 x 400 at (50, 50), its menu bar, and two named tabs (the second one current).
EDITFRAME* build_frame() {
    EDITFRAME* f = frame_create(FK_DOCUMENT);
    if (!f || !f->window) return nullptr;
    SetWindowPos(f->window, nullptr, 50, 50, 640, 400, SWP_NOZORDER);
    const char16_t* titles[] = {u"first.txt", u"second.txt"};
    int k = 0;
    for (const char* body : {"first tab\nline two\n", "second tab: the current one\n"}) {
        HWND tab = tab_new(f->window);
        if (tab) SetWindowText(tab, reinterpret_cast<const uint16_t*>(titles[k++]));
        HTEXT t = text_newdoc();
        text_setstr(t, cfg_u8(body).c_str());
        // Named as its tab: the caption follows the text's name when the frame's title is refreshed.
        const std::string name = kDir + "/" + (k == 1 ? "first.txt" : "second.txt");
        frame_load_file(t, name.c_str(), FL_NAMEONLY | FL_KEEPCONTENT, nullptr);
        HVIEW v = tab ? frame_new_view(t, tab, f, 0) : nullptr;
        text_free(t);
        if (!v) return nullptr;
        frame_view_opened(v);
        frame_view_ready(v, f);
    }
    tab_op(GetDlgItem(f->window, ID_TABPANE), TABOP_REFRESH);
    ShowWindow(f->window, SW_SHOWNORMAL);
    return f;
}

// What both halves check of the frame before the picture.
void expect_bar(EDITFRAME* f) {
    HWND bar = GetDlgItem(f->window, 30005);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->nsview, nullptr);
    EXPECT_FALSE(bar->nsview->isHidden());
    RECT r{};
    GetClientRect(bar, &r);
    EXPECT_GT(r.bottom - r.top, 0);
    EXPECT_GT(r.right - r.left, 300);
    // Both tabs are there, under the bar.
    EXPECT_EQ(tab_op(GetDlgItem(f->window, ID_TABPANE), TABOP_COUNT), 2);
    EXPECT_EQ(frame_menu_letters(f) & (1u << ('F' - 'A')), 1u << ('F' - 'A'));
}

// Runs only in the child that the GTK test starts.
struct FrameMenuHeadless : gui::HeadlessHalf<kEnv> {};

TEST_F(FrameMenuHeadless, Render) {
    HTEXT prefs = text_new();
    cfg_prefs_load(prefs);
    text_free(prefs);
    EDITFRAME* f = build_frame();
    ASSERT_NE(f, nullptr);
    pf::headless()->pump();
    expect_bar(f);
    EXPECT_TRUE(pf::headless()->screenshot(*f->window->nswindow, getenv(kEnv)));
    DestroyWindow(f->window);
}

struct GuiFrameMenu : GuiLayer {
    void SetUp() override {
        layer_up(kDir);
        if (HasFatalFailure()) return;
        // The layer's own main frame is not needed here.
        DestroyWindow(main);
        main = nullptr;
    }
    void TearDown() override { layer_down(); }
};

TEST_F(GuiFrameMenu, GtkAgainstHeadless) {
    const std::string gtk = kDir + "/framemenu_gtk.png", headless = kDir + "/framemenu_headless.png";
    std::remove(gtk.c_str());
    std::remove(headless.c_str());
    EDITFRAME* f = build_frame();
    ASSERT_NE(f, nullptr);
    HWND w = f->window;
    ASSERT_TRUE(gui::loopUntil([&] { return w->nswindow && pf::gtk::xWindowId(*w->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.6);
    expect_bar(f);
    std::string id = std::to_string(pf::gtk::xWindowId(*w->nswindow));
    ASSERT_EQ(std::system(("import -window " + id + " " + gtk + " >/dev/null 2>&1").c_str()), 0);
    DestroyWindow(w);
    pf::App::shared().runUntil(0.1);

    ASSERT_EQ(gui::run_headless_half("FrameMenuHeadless.Render", kEnv, headless), 0);
    selfrender::Png a(gtk), b(headless);
    ASSERT_TRUE(a.ok()) << gtk;
    ASSERT_TRUE(b.ok()) << headless;
    ASSERT_EQ(a.w(), b.w());
    ASSERT_EQ(a.h(), b.h());
    // The bar's titles and the tabs side by side: the same pixels in both backends.
    int differing = 0;
    for (int y = 0; y < a.h(); y++)
        for (int x = 0; x < a.w(); x++) differing += a.at(x, y) != b.at(x, y);
    EXPECT_EQ(differing, 0);
    std::printf("screenshots: %s %s\n", gtk.c_str(), headless.c_str());
}

}  // namespace
