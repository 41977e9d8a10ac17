// The dialog "文字コード・改行コード" as a real window under Xvfb, and the same dialog drawn by
// the headless backend in a child process of this binary (one backend per process): both
// pictures are written under /tmp/vv_codedlg_gui for a look, and must show a dialog of one size.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "guitmp.h"
#include "base/code.h"
#include "frame/textcode.h"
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

extern char** environ;

namespace {

const std::string kDir = gui::procTmp("vv_codedlg_gui");
const char kEnv[] = "VV_CODEDLG_HEADLESS";  // set in the child: the picture to write

HTEXT sample_text() {
    HTEXT t = text_newdoc();
    t->code = CODE_EUC;
    t->newline = 2;
    return t;
}

// Runs only in the child that the GTK test starts.
struct CodeDlgHeadless : gui::HeadlessHalf<kEnv> {};

TEST_F(CodeDlgHeadless, Render) {
    const char* png = getenv(kEnv);
    HTEXT prefs = text_new();
    cfg_prefs_load(prefs);
    text_free(prefs);
    HWND main = frame();
    SetWindowPos(main, nullptr, 50, 50, 700, 500, SWP_NOZORDER);
    ShowWindow(main, 5);
    bool shot = false;
    pf::headless()->modalStep(
        [&] {
            HWND d = dlg_modal_owner();
            shot = d && d->nswindow && pf::headless()->screenshot(*d->nswindow, png);
        },
        30);
    pf::headless()->modalStep([] { dlg_end_modal(dlg_modal_owner(), DLG_CANCEL); }, 5);
    HTEXT t = sample_text();
    EXPECT_EQ(frame_code_newline_dialog(t), 0);
    EXPECT_TRUE(shot);
    text_free(t);
    DestroyWindow(main);
}

struct GuiCodeDialog : GuiLayer {
    void SetUp() override {
        layer_up(kDir);
        if (HasFatalFailure()) return;
        SetWindowPos(main, nullptr, 50, 50, 700, 500, SWP_NOZORDER);
        ShowWindow(main, SW_SHOWNORMAL);
        pf::App::shared().runUntil(0.3);
    }
    void TearDown() override { layer_down(); }
};

TEST_F(GuiCodeDialog, GtkAgainstHeadless) {
    const std::string gtk = kDir + "/codedlg_gtk.png", headless = kDir + "/codedlg_headless.png";
    std::remove(gtk.c_str());
    std::remove(headless.c_str());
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
    HTEXT t = sample_text();
    EXPECT_EQ(frame_code_newline_dialog(t), 0);  // Escape cancels
    EXPECT_EQ(t->code, uint32_t(CODE_EUC));
    text_free(t);

    ASSERT_EQ(gui::run_headless_half("CodeDlgHeadless.Render", kEnv, headless), 0);
    selfrender::Png a(gtk), b(headless);
    ASSERT_TRUE(a.ok()) << gtk;
    ASSERT_TRUE(b.ok()) << headless;
    EXPECT_EQ(a.w(), b.w());
    EXPECT_EQ(a.h(), b.h());
    std::printf("screenshots: %s %s\n", gtk.c_str(), headless.c_str());
}

}  // namespace
