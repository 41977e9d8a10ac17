// The partial-load dialog of a 6 MiB file as a real window under Xvfb, and the same dialog drawn
// by the headless backend in a child process of this binary: both pictures are written under
// /tmp/vv_bigfiledlg_gui for a look, and must show a dialog of one height and about one width.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "guitmp.h"
#include "frame/bigfile.h"
#include "frame/editframe.h"
#include "gui.h"
#include "guilayer.h"
#include "headlesshalf.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "platform/headless.h"
#include "selfrender.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/livefixture.h"

namespace {

const std::string kDir = gui::procTmp("vv_bigfiledlg_gui");
const char kEnv[] = "VV_BIGFILEDLG_HEADLESS";  // set in the child: the picture to write

// A 6 MiB file of text lines; the same name in both halves, so that both dialogs say the same.
std::string six_mib_file() {
    std::filesystem::create_directories(kDir);
    const std::string p = kDir + "/six.txt";
    std::string s;
    for (int i = 0; s.size() < (size_t(6) << 20); i++) s += "line of text " + std::to_string(i) + "\n";
    s.resize(size_t(6) << 20);
    std::ofstream(p, std::ios::binary) << s;
    return p;
}

// Runs only in the child that the GTK test starts.
struct BigFileDlgHeadless : gui::HeadlessHalf<kEnv> {};

TEST_F(BigFileDlgHeadless, Render) {
    const char* png = getenv(kEnv);
    HTEXT prefs = text_new();
    cfg_prefs_load(prefs);
    text_free(prefs);
    cfg_prefs.chkbig = 2;
    const std::string path = six_mib_file();
    HWND main = frame();
    SetWindowPos(main, nullptr, 50, 50, 700, 500, SWP_NOZORDER);
    ShowWindow(main, 5);
    bool shot = false;
    pf::headless()->modalStep({}, 500);  // the property list lays itself out on its timers
    pf::headless()->modalStep([&] {
        HWND d = dlg_modal_owner();
        shot = d && d->nswindow && pf::headless()->screenshot(*d->nswindow, png);
    });
    pf::headless()->modalStep([] { dlg_end_modal(dlg_modal_owner(), DLG_CANCEL); }, 5);
    LOADOPTS o{};
    EXPECT_EQ(frame_check_big_file(nullptr, path.c_str(), &o), 0);
    EXPECT_TRUE(shot);
    DestroyWindow(main);
}

struct GuiBigFileDialog : GuiLayer {
    void SetUp() override {
        layer_up(kDir);
        if (HasFatalFailure()) return;
        cfg_prefs.chkbig = 2;
        SetWindowPos(main, nullptr, 50, 50, 700, 500, SWP_NOZORDER);
        ShowWindow(main, SW_SHOWNORMAL);
        pf::App::shared().runUntil(0.3);
    }
    void TearDown() override { layer_down(); }
};

TEST_F(GuiBigFileDialog, GtkAgainstHeadless) {
    const std::string gtk = kDir + "/bigfiledlg_gtk.png", headless = kDir + "/bigfiledlg_headless.png";
    std::remove(gtk.c_str());
    std::remove(headless.c_str());
    const std::string path = six_mib_file();
    bool started = false;
    pf::TimerId timer = 0;
    timer = pf::App::shared().addRepeatingTimer(0.1, [&] {
        HWND d = dlg_modal_owner();
        if (started || !d || !d->nswindow) return;
        unsigned long xid = pf::gtk::xWindowId(*d->nswindow);
        if (!xid) return;
        started = true;
        std::string id = std::to_string(xid);
        std::system(("(xdotool windowfocus --sync " + id + "; sleep 0.5; import -window " + id + " " + gtk +
                     "; xdotool key Escape) >/dev/null 2>&1 &")
                        .c_str());
        pf::App::shared().removeTimer(timer);
    });
    LOADOPTS o{};
    EXPECT_EQ(frame_check_big_file(nullptr, path.c_str(), &o), 0);  // Escape cancels the opening

    ASSERT_EQ(gui::run_headless_half("BigFileDlgHeadless.Render", kEnv, headless), 0);
    selfrender::Png a(gtk), b(headless);
    ASSERT_TRUE(a.ok()) << gtk;
    ASSERT_TRUE(b.ok()) << headless;
    // The dialog is as wide as its longest (bold) line, which the two backends measure a few
    // pixels apart; the rows are the same.
    EXPECT_NEAR(a.w(), b.w(), 8);
    EXPECT_EQ(a.h(), b.h());
    std::printf("screenshots: %s %s\n", gtk.c_str(), headless.c_str());
}

}  // namespace
