// The window list on the X server: two frames, one of them with two tabs; the dialog
// "ウィンドウ一覧" shows both frames as groups with numbered entries (its picture stays under
// /tmp/vv_winlist_gui), and typing "2" there activates the tab numbered 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "guitmp.h"
#include "base/mem.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "gui.h"
#include "guilayer.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/tabbar.h"
#include "ui/window.h"
#include "ui/winlist.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace fs = std::filesystem;

namespace {

// The number the list gives the line whose third field ends in the name ('?' when none).
inline char number_of(const std::string& shown, const std::string& name) {
    for (size_t at = 0; (at = shown.find(name + "\n", at)) != std::string::npos; at++) {
        const size_t tab = shown.rfind('\t', at);
        if (tab != std::string::npos && tab + 3 < shown.size() && shown[tab + 2] == ':') return shown[tab + 1];
    }
    return '?';
}

const std::string kDir = gui::procTmp("vv_winlist_gui");

struct GuiWinList : GuiLayer {
    void SetUp() override {
        layer_up(kDir);
        if (HasFatalFailure()) return;
        DestroyWindow(main);
        main = nullptr;
    }
    void TearDown() override {
        for (int i = 0; editframe_list && i < 100; i++) DestroyWindow(editframe_list->window);
        layer_down();
    }
    static HWND top_of(HWND w) {
        while (w && !w->nswindow && GetParent(w)) w = GetParent(w);
        return w;
    }
    static HWND open(const fs::path& p, HWND into) {
        std::ofstream(p, std::ios::binary) << p.filename().string() << "\n";
        HWND w = frame_open_text(p.c_str(), into ? 0 : uint32_t(FOT_NEW_FRAME), into, nullptr);
        mac_drain_queue();
        if (FRAMEINFO* r = win_get_framerec(w)) r->flags3 |= FI3_READY;
        return w;
    }
    static std::string title(HWND w) {
        char* t = win_text_dup(w);
        std::string s = t ? t : "";
        mem_free(t);
        return s;
    }
    static std::string current_name(HWND frame) {
        TABBARINFO* b = tabbar_info(GetDlgItem(frame, ID_TABBAR));
        HVIEW v = b && b->current ? view_of_window(GetDlgItem(b->current, 30200)) : nullptr;
        return v && v->text && v->text->filename ? fs::path(v->text->filename).filename().string() : "";
    }
};

TEST_F(GuiWinList, TheListShowsTheFramesAndADigitActivatesThatTab) {
    fs::create_directories(kDir + "/doc");
    HWND one = open(kDir + "/doc/one.txt", nullptr);
    HWND two = open(kDir + "/doc/first.txt", nullptr);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(open(kDir + "/doc/second.txt", two), two);
    int y = 40;
    for (HWND f : {one, two}) {
        HWND top = top_of(f);
        SetWindowPos(top, HWND_TOP, 40, y, 640, 360, SWP_NOZORDER);
        ShowWindow(top, SW_SHOWNORMAL);
        y += 60;
    }
    ASSERT_TRUE(gui::loopUntil([&] { return top_of(two)->nswindow && pf::gtk::xWindowId(*top_of(two)->nswindow); }, 10));
    pf::App::shared().runUntil(0.3);
    ASSERT_EQ(current_name(two), "second.txt");

    const std::string t1 = title(one), t2 = title(two);
    const std::string png = kDir + "/winlist.png";
    std::remove(png.c_str());
    std::string shown;
    bool started = false;
    pf::TimerId timer = pf::App::shared().addRepeatingTimer(0.1, [&] {
        HWND d = dlg_modal_owner();
        if (started || !d || !d->nswindow) return;
        const unsigned long xid = pf::gtk::xWindowId(*d->nswindow);
        if (!xid) return;
        started = true;
        HWND pane = GetDlgItem(d, ID_TEXTPANE);
        if (HVIEW lv = view_of_window(pane ? GetDlgItem(pane, 30200) : nullptr)) shown = text_string(lv->text);
        const std::string digit(1, number_of(shown, "first.txt"));
        const std::string id = std::to_string(xid);
        std::system(("(xdotool windowfocus --sync " + id + "; sleep 0.6; xwd -silent -id " + id + " | convert xwd:- png:" +
                     png + "; xdotool type --delay 80 " + digit + ") >/dev/null 2>&1 &")
                        .c_str());
    });
    EXPECT_EQ(win_list_dialog(), 1);
    pf::App::shared().removeTimer(timer);
    pf::App::shared().runUntil(0.3);
    mac_drain_queue();
    std::printf("screenshot: %s\n", png.c_str());
    EXPECT_EQ(std::system(("test -s " + png).c_str()), 0);

    const std::string h1 = std::to_string(reinterpret_cast<intptr_t>(one));
    const std::string h2 = std::to_string(reinterpret_cast<intptr_t>(two));
    // Both frames are groups; the one-tab frame is numbered with its entry, and the three entries
    // get 1 to 3 in list order.
    const size_t g1 = shown.find("01\t" + h1 + "\t"), g2 = shown.find("01\t" + h2 + "\t" + t2 + "\n");
    ASSERT_NE(g1, std::string::npos) << shown;
    ASSERT_NE(g2, std::string::npos) << shown;
    const bool one_first = g1 < g2;
    const std::string d1 = one_first ? "1" : "3";
    EXPECT_NE(shown.find("01\t" + h1 + "\t" + d1 + ": " + t1 + "\n"), std::string::npos) << shown;
    EXPECT_EQ(number_of(shown, "one.txt"), d1[0]) << shown;
    EXPECT_EQ(number_of(shown, "first.txt"), one_first ? '2' : '1') << shown;
    EXPECT_EQ(number_of(shown, "second.txt"), one_first ? '3' : '2') << shown;
    EXPECT_EQ(frame_find_by_id(WINLIST_ID), nullptr);
    EXPECT_EQ(current_name(two), "first.txt") << "typing the number of first.txt activates it";
}

}  // namespace
