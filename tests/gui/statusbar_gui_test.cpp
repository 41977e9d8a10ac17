// A smart status bar on the X server: an editor frame on a.txt whose view style puts bar 0 along
// the bottom with "L" LINE " C" LOCATE " " NAME. The bar reads "L1 C1 a", then "L3 C6 a" after
// xdotool's Down, Down and End on the five letters of line 3; it lies along the view's bottom
// edge, and the window's title is "a.txt - QK Mac". The pictures stay under /tmp/vv_statusbar_gui.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/recfield.h"
#include "edit/caret.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "frame/statusbar.h"
#include "gui.h"
#include "guilayer.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "platform/gtk/gtk.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/framerec.h"
#include "ui/tab.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace fs = std::filesystem;

namespace {

const std::string kDir = "/tmp/vv_statusbar_gui";

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

std::string output_of(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

struct GuiStatusBar : GuiLayer {
    void SetUp() override {
        if (!run("command -v xdotool >/dev/null 2>&1")) GTEST_SKIP() << "xdotool missing";
        layer_up(kDir);
        if (HasFatalFailure()) return;
        DestroyWindow(main);
        main = nullptr;
    }
    void TearDown() override { layer_down(); }
};

TEST_F(GuiStatusBar, BarAlongTheBottomFollowsTheCaret) {
    fs::create_directories(kDir + "/doc");
    const std::string path = kDir + "/doc/a.txt";
    std::ofstream(path, std::ios::binary) << "abc\ndefgh\nijklm\n";
    cfg_prefs.caretblinkoff = 1;
    HWND frame = frame_open_text(path.c_str(), uint32_t(FOT_NEW_FRAME), nullptr, nullptr);
    mac_drain_queue();
    ASSERT_NE(frame, nullptr);
    if (FRAMEINFO* r = win_get_framerec(frame)) r->flags3 |= FI3_READY;
    HWND top = frame;
    while (top && !top->nswindow && GetParent(top)) top = GetParent(top);
    SetWindowPos(top, HWND_TOP, 40, 40, 640, 400, SWP_NOZORDER);
    ShowWindow(top, SW_SHOWNORMAL);
    HWND tab = frame_viewwnd(editframe_of(frame));
    HVIEW v = tab ? tab_view(tab) : nullptr;
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->smartbars, 1u);
    // The view style's bar 0: along the bottom, the whole edge.
    HTEXT set = style_view_settings(v);
    ASSERT_NE(set, nullptr);
    rec_setint(set, SBAR_SET_SIDE, int32_t(SBAR_BOTTOM));
    rec_settext(set, SBAR_SET_DEF, "\"L\" LINE \" C\" LOCATE \" \" NAME");
    statusbar_build(v);
    ASSERT_TRUE(v->statusbars && v->statusbars->view);
    HVIEW bar = v->statusbars->view;

    win_set_owner(frame);
    ASSERT_TRUE(gui::loopUntil([&] { return top->nswindow && pf::gtk::xWindowId(*top->nswindow) != 0; }, 10));
    const std::string xid = std::to_string(pf::gtk::xWindowId(*top->nswindow));
    ASSERT_TRUE(gui::loopUntil([&] { return text_string(bar->text) == "L1 C1 a"; }, 5)) << text_string(bar->text);
    const std::string first = kDir + "/first.png";
    ASSERT_TRUE(run("xwd -silent -id " + xid + " | convert xwd:- png:" + first));
    SetFocus(v->hwnd);
    ASSERT_TRUE(run("xdotool windowfocus --sync " + xid));
    pf::App::shared().runUntil(0.2);
    for (const char* key : {"Down", "Down", "End"}) {
        ASSERT_TRUE(run(std::string("xdotool key ") + key));
        pf::App::shared().runUntil(0.15);
    }
    ASSERT_TRUE(gui::loopUntil([&] { return text_string(bar->text) == "L3 C6 a"; }, 5)) << text_string(bar->text);

    // The bar's whole width along the bottom edge of the view's client area (its children are
    // placed in the coordinates of the view's window, where the client area sits inside a border).
    RECT client{}, r{}, w{};
    GetClientRect(v->hwnd, &client);
    GetWindowRect(v->hwnd, &w);
    GetWindowRect(bar->hwnd, &r);
    EXPECT_EQ(r.left - w.left, client.left);
    EXPECT_EQ(r.right - w.left, client.right);
    EXPECT_EQ(r.bottom - w.top, client.bottom);
    EXPECT_GT(r.bottom - r.top, 8);
    EXPECT_EQ(output_of("xdotool getwindowname " + xid), "a.txt - QK Mac");

    const std::string second = kDir + "/second.png";
    InvalidateRect(bar->hwnd, nullptr);
    pf::App::shared().runUntil(0.4);
    ASSERT_TRUE(run("xwd -silent -id " + xid + " | convert xwd:- png:" + second));
    std::printf("screenshots: %s %s\n", first.c_str(), second.c_str());
    win_set_owner(nullptr);
    DestroyWindow(frame);
}

}  // namespace
