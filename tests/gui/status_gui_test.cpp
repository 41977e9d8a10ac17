// The status bars of an editor frame on the X server: a Shift-JIS CR LF document, the caret moved
// by xdotool's Right four times and Down. The frame's status text must then read the caret's
// fields, and the picture must show one bar along the frame's bottom. Besides, a smart status
// bar of the view follows the caret. The pictures stay under /tmp/vv_status_gui for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "guitmp.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/statusfield.h"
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
#include "tests/cp932.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/framerec.h"
#include "ui/tab.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewkind.h"

namespace fs = std::filesystem;

namespace {

const std::string kDir = gui::procTmp("vv_status_gui");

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

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> f;
    size_t a = 0;
    for (size_t b; (b = line.find('\t', a)) != std::string::npos; a = b + 1) f.push_back(line.substr(a, b - a));
    return f;
}

struct GuiStatus : GuiLayer {
    void SetUp() override {
        if (!run("command -v xdotool >/dev/null 2>&1")) GTEST_SKIP() << "xdotool missing";
        layer_up(kDir);
        if (HasFatalFailure()) return;
        DestroyWindow(main);
        main = nullptr;
    }
    void TearDown() override { layer_down(); }
};

TEST_F(GuiStatus, EditorFrameShowsTheCaretLineAlongItsBottom) {
    using testcp932::from_utf8;
    fs::create_directories(kDir + "/doc");
    const std::string path = kDir + "/doc/status.txt";
    {
        std::ofstream f(path, std::ios::binary);
        f << from_utf8("あいうえおかきくけこ\r\n漢字のテキストです\r\n三行目\r\n");
    }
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
    HWND strip = GetDlgItem(frame, ID_STATUS);
    ASSERT_NE(strip, nullptr) << "the frame has no status bar";
    HVIEW bar = view_of_window(strip);
    ASSERT_NE(bar, nullptr);
    win_set_owner(frame);
    ASSERT_TRUE(gui::loopUntil([&] { return top->nswindow && pf::gtk::xWindowId(*top->nswindow) != 0; }, 10));
    const std::string xid = std::to_string(pf::gtk::xWindowId(*top->nswindow));
    pf::App::shared().runUntil(0.4);
    SetFocus(v->hwnd);
    ASSERT_TRUE(run("xdotool windowfocus --sync " + xid));
    pf::App::shared().runUntil(0.2);
    for (const char* key : {"Right", "Right", "Right", "Right", "Down"}) {
        ASSERT_TRUE(run(std::string("xdotool key ") + key));
        pf::App::shared().runUntil(0.15);
    }
    ASSERT_TRUE(gui::loopUntil([&] { return caret_offset(v) == 22 + 4 * 2; }, 5)) << caret_offset(v);
    vcmd_status_refresh(v, 1);
    pf::App::shared().runUntil(0.4);

    const std::string line(text_cstr(bar->text), size_t(text_len(bar->text)));
    const std::vector<std::string> f = fields(line);
    ASSERT_EQ(f.size(), 9u) << line;
    EXPECT_EQ(f[2], from_utf8("編集"));
    EXPECT_EQ(f[3], from_utf8("挿入"));
    EXPECT_EQ(f[4], from_utf8(" 5桁2行"));
    EXPECT_EQ(f[5], "834c");  // キ
    EXPECT_EQ(f[6], "SJIS");
    EXPECT_EQ(f[7], "CR+LF");

    // One bar, the full width of the frame's client area, at its bottom.
    RECT client{}, r{};
    GetClientRect(frame, &client);
    GetWindowRect(strip, &r);
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    EXPECT_EQ(r.left - origin.x, client.left);
    EXPECT_EQ(r.right - origin.x, client.right);
    EXPECT_EQ(r.bottom - origin.y, client.bottom);
    EXPECT_GT(r.bottom - r.top, 8);
    int strips = 0;
    for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        HVIEW cv = view_of_window(c);
        strips += cv && uint32_t(cv->kind) == VIEWKIND_STATUSBAR;
    }
    EXPECT_EQ(strips, 1);

    const std::string png = kDir + "/status_gtk.png";
    std::remove(png.c_str());
    InvalidateRect(strip, nullptr);
    pf::App::shared().runUntil(0.4);
    ASSERT_TRUE(run("xwd -silent -id " + xid + " | convert xwd:- png:" + png));
    std::printf("screenshot: %s\n", png.c_str());
    win_set_owner(nullptr);
    DestroyWindow(frame);
}

// A smart status bar: the view style puts bar 0 along the bottom with "L" LINE " C" LOCATE " "
// NAME. On a.txt the bar reads "L1 C1 a", then "L3 C6 a" after Down, Down and End on the five
// letters of line 3; it lies along the view's bottom edge, and the window's title is
// "a.txt - QK Mac".
TEST_F(GuiStatus, SmartBarAlongTheViewBottomFollowsTheCaret) {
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
    const std::string first = kDir + "/smartbar_first.png";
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

    const std::string second = kDir + "/smartbar_second.png";
    InvalidateRect(bar->hwnd, nullptr);
    pf::App::shared().runUntil(0.4);
    ASSERT_TRUE(run("xwd -silent -id " + xid + " | convert xwd:- png:" + second));
    std::printf("screenshots: %s %s\n", first.c_str(), second.c_str());
    win_set_owner(nullptr);
    DestroyWindow(frame);
}

}  // namespace
