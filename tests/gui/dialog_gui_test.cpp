// Dialogs as real top-level windows under Xvfb: the one-line input dialog typed into with
// xdotool, confirmed with Return or cancelled with Escape, its picture, and a yes/no/cancel box
// answered with the key n. The keys come from a shell in the background once the dialog is on
// the X server, while the dialog's modal loop runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "guitmp.h"
#include "base/chr.h"
#include "gui.h"
#include "guilayer.h"
#include "frame/AppDelegate.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/msgbox.h"
#include "ui/uifixture.h"

namespace {

const std::string kDir = gui::procTmp("vv_dialog_gui");

std::string read_all(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Once the innermost dialog is on the X server, runs the shell commands (ID stands for its
// window id) in the background; the loop goes on meanwhile.
struct Script {
    std::string commands;
    pf::TimerId timer = 0;
    bool started = false;
    void arm(const std::string& cmds) {
        commands = cmds;
        started = false;
        timer = pf::App::shared().addRepeatingTimer(0.1, [this] {
            HWND d = dlg_modal_owner();
            if (started || !d || !d->nswindow) return;
            unsigned long xid = pf::gtk::xWindowId(*d->nswindow);
            if (!xid) return;
            started = true;
            std::string c = commands, id = std::to_string(xid);
            for (size_t at; (at = c.find("ID")) != std::string::npos;) c.replace(at, 2, id);
            std::system(("(" + c + ") >/dev/null 2>&1 &").c_str());
            pf::App::shared().removeTimer(timer);
        });
    }
};

struct GuiDialog : GuiLayer {
    void SetUp() override {
        layer_up(kDir);
        if (HasFatalFailure()) return;
        SetWindowPos(main, nullptr, 50, 50, 700, 500, SWP_NOZORDER);
        ShowWindow(main, SW_SHOWNORMAL);
        pf::App::shared().runUntil(0.3);
    }
    void TearDown() override { layer_down(); }
};

TEST_F(GuiDialog, InputDialogTypedConfirmedAndCancelled) {
    const std::string png = kDir + "/dlg_input.png", info = kDir + "/dlg_input.txt";
    std::remove(png.c_str());
    std::remove(info.c_str());
    Script s;
    s.arm("xdotool windowfocus --sync ID; sleep 0.4; xdotool type --delay 60 'hello world'; sleep 0.6; "
          "xwininfo -id ID > " + info + "; import -window ID " + png + "; xdotool key Return");
    HTEXT t = text_new();
    // 名前の入力, 名前
    int r = dlg_input("\x96\xBC\x91O\x82\xCC\x93\xFC\x97\xCD", "\x96\xBC\x91O", t);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), "hello world");
    std::string wi = read_all(info);
    EXPECT_NE(wi.find("IsViewable"), std::string::npos) << wi;
    EXPECT_NE(wi.find("\"名前の入力\""), std::string::npos) << wi;
    EXPECT_EQ(std::system(("test -s " + png).c_str()), 0);
    std::printf("screenshot: %s\n", png.c_str());
    text_free(t);

    Script e;
    e.arm("xdotool windowfocus --sync ID; sleep 0.4; xdotool type --delay 60 'abc'; sleep 0.3; xdotool key Escape");
    HTEXT u = text_new();
    EXPECT_EQ(dlg_input("\x96\xBC\x91O\x82\xCC\x93\xFC\x97\xCD", "\x96\xBC\x91O", u), 0);
    EXPECT_EQ(std::string(text_cstr(u), size_t(text_len(u))), "abc");
    text_free(u);
}

TEST_F(GuiDialog, YesNoCancelBoxAnsweredByN) {
    const std::string png = kDir + "/msgbox.png";
    Script s;
    s.arm("xdotool windowfocus --sync ID; sleep 0.4; import -window ID " + png + "; xdotool key n");
    EXPECT_EQ(msgbox(0x101, "%s", "save?"), 7);
    std::printf("screenshot: %s\n", png.c_str());
}

}  // namespace

namespace {

TEST_F(GuiDialog, AboutDialogShownAndCancelled) {
    const std::string png = kDir + "/about.png";
    Script s;
    s.arm("xdotool windowfocus --sync ID; sleep 0.4; import -window ID " + png + "; xdotool key Escape");
    EXPECT_EQ(dlg_about(), int64_t(DLG_CANCEL));
    EXPECT_EQ(std::system(("test -s " + png).c_str()), 0);
    std::printf("screenshot: %s\n", png.c_str());
}

}  // namespace

namespace {

// Runs the action once, the seconds from now, inside whichever loop runs then.
void after(double seconds, std::function<void()> action) {
    auto* id = new pf::TimerId(0);
    *id = pf::App::shared().addRepeatingTimer(seconds, [id, action] {
        pf::App::shared().removeTimer(*id);
        delete id;
        action();
    });
}

// A loop still running after 5 s is stopped, so a fault fails the test instead of hanging it.
struct Guard {
    bool fired = false;
    pf::TimerId timer = 0;
    Guard() {
        timer = pf::App::shared().addRepeatingTimer(5, [this] {
            fired = true;
            pf::App::shared().stopModal(int(DLG_CANCEL));
        });
    }
    ~Guard() { pf::App::shared().removeTimer(timer); }
};

TEST_F(GuiDialog, DialogsClosedInsideTheirRunsEndTheirLoops) {
    Guard g;
    HTEXT a = text_new(), b = text_new();
    HWND d = dlg_new_input("title", "name", a);
    after(0.3, [d] { dlg_close(d); });
    EXPECT_EQ(dlg_run(d), 0);
    EXPECT_FALSE(IsWindow(d));
    // The outer one closed while an inner one runs: both end.
    d = dlg_new_input("outer", "name", a);
    int inner_result = -5;
    after(0.3, [&] {
        HWND inner = dlg_new_input("inner", "name", b);
        after(0.3, [d] { dlg_close(d); });
        inner_result = dlg_run(inner);
    });
    EXPECT_EQ(dlg_run(d), 0);
    EXPECT_EQ(inner_result, 0);
    EXPECT_FALSE(g.fired);
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    EXPECT_EQ(dlg_any_open(), 0);
    text_free(a);
    text_free(b);
}

TEST_F(GuiDialog, ACloseOfTheOuterDialogLeavesTheInnerRunning) {
    Guard g;
    HTEXT a = text_new(), b = text_new();
    HWND d = dlg_new_input("outer", "name", a);
    int inner_result = -5;
    after(0.3, [&] {
        HWND inner = dlg_new_input("inner", "name", b);
        // What the close button's delete event does.
        after(0.3, [d] { d->nswindow->performClose(); });
        after(0.6, [inner] { EXPECT_EQ(dlg_modal_owner(), inner); dlg_end_modal(inner, DLG_CANCEL); });
        after(0.9, [d] { dlg_end_modal(d, DLG_OK); });
        inner_result = dlg_run(inner);
        if (IsWindow(inner)) dlg_close(inner);
    });
    EXPECT_EQ(dlg_run(d), 1);
    EXPECT_EQ(inner_result, 0);
    EXPECT_FALSE(g.fired);
    if (IsWindow(d)) dlg_close(d);
    text_free(a);
    text_free(b);
}

}  // namespace
