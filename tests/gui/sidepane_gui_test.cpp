// The outline side pane on the X server: a document of dot headings in a frame, the outline
// command shows the pane with the headings beside the text, the same command again takes it
// away and the text has the whole tab back. The pictures stay under /tmp/vv_sidepane_gui.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "guitmp.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "frame/sidepane.h"
#include "gui.h"
#include "guilayer.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "text/recfield.h"
#include "platform/gtk/gtk.h"
#include "settings/prefs.h"
#include "ui/framerec.h"
#include "view/dizaro.h"
#include "view/geom.h"
#include "view/ruler.h"
#include "view/view.h"
#include "view/viewapply.h"

namespace fs = std::filesystem;

namespace {

const std::string kDir = gui::procTmp("vv_sidepane_gui");

struct GuiSidePane : GuiLayer {
    void SetUp() override {
        layer_up(kDir);
        if (HasFatalFailure()) return;
        DestroyWindow(main);
        main = nullptr;
    }
    void TearDown() override { layer_down(); }

    static HWND top_of(HWND w) {
        while (w && !w->nswindow && GetParent(w)) w = GetParent(w);
        return w;
    }
    static void shot(HWND top, const std::string& png) {
        pf::App::shared().runUntil(0.5);
        const std::string id = std::to_string(pf::gtk::xWindowId(*top->nswindow));
        ASSERT_EQ(std::system(("xwd -silent -id " + id + " | convert xwd:- png:" + png).c_str()), 0);
        std::printf("screenshot: %s\n", png.c_str());
    }
    static RECT rect_of(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }
};

TEST_F(GuiSidePane, TheOutlineCommandShowsAndRemovesThePane) {
    fs::create_directories(kDir + "/doc");
    const fs::path doc = fs::path(kDir) / "doc" / "chapters.txt";
    {
        std::ofstream out(doc, std::ios::binary);
        for (int i = 1; i <= 4; i++) {
            out << ".Chapter " << i << "\n";
            for (int k = 1; k <= 3; k++) out << "The body of chapter " << i << ", line " << k << ".\n";
            out << "..Section " << i << ".1\nMore text.\n";
        }
    }
    cfg_prefs.caretblinkoff = 1;
    HWND frame = frame_open_text(doc.c_str(), uint32_t(FOT_NEW_FRAME), nullptr, nullptr);
    mac_drain_queue();
    ASSERT_NE(frame, nullptr);
    if (FRAMEINFO* r = win_get_framerec(frame)) r->flags3 |= FI3_READY;
    EDITFRAME* f = editframe_of(frame);
    HWND tab = frame_viewwnd(f);
    ASSERT_NE(tab, nullptr);
    HVIEW v = view_of_window(GetDlgItem(tab, ID_MAINVIEW));
    ASSERT_NE(v, nullptr);
    HWND top = top_of(frame);
    SetWindowPos(top, HWND_TOP, 40, 40, 760, 480, SWP_NOZORDER);
    ShowWindow(top, SW_SHOWNORMAL);
    ASSERT_TRUE(gui::loopUntil([&] { return top->nswindow && pf::gtk::xWindowId(*top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.3);
    const RECT whole = rect_of(v->hwnd);

    frame_outline_pane(f, v, SP_OUTLINE, 0);
    HWND pw = GetDlgItem(tab, ID_SIDEPANE);
    ASSERT_NE(pw, nullptr);
    HVIEW pane = view_of_window(pw);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(view_line_count(pane), 8);  // four chapters, four sections
    shot(top, kDir + "/open.png");
    const RECT pr = rect_of(pw), vr = rect_of(v->hwnd);
    const RECT tr = rect_of(tab);
    EXPECT_TRUE(pr.left >= tr.left && pr.right <= tr.right && pr.top >= tr.top && pr.bottom <= tr.bottom);
    EXPECT_GT(pr.right - pr.left, 20);
    EXPECT_LE(vr.right, pr.left + 1);  // beside the text, not over it
    EXPECT_LT(vr.right - vr.left, whole.right - whole.left);

    frame_outline_pane(f, v, SP_OUTLINE, 0);
    EXPECT_EQ(GetDlgItem(tab, ID_SIDEPANE), nullptr);
    shot(top, kDir + "/closed.png");
    const RECT back = rect_of(v->hwnd);
    EXPECT_EQ(back.right - back.left, whole.right - whole.left);
    DestroyWindow(frame);
    pf::App::shared().runUntil(0.1);
}

TEST_F(GuiSidePane, TheRulerInBothDirections) {
    fs::create_directories(kDir + "/doc");
    for (int vertical = 0; vertical < 2; vertical++) {
        const fs::path doc = fs::path(kDir) / "doc" / (vertical ? "tate.txt" : "yoko.txt");
        {
            std::ofstream out(doc, std::ios::binary);
            for (int i = 0; i < 6; i++) out << "0123456789012345678901234567890123456789\n";
        }
        HWND frame = frame_open_text(doc.c_str(), uint32_t(FOT_NEW_FRAME), nullptr, nullptr);
        mac_drain_queue();
        ASSERT_NE(frame, nullptr);
        if (FRAMEINFO* r = win_get_framerec(frame)) r->flags3 |= FI3_READY;
        HVIEW v = view_of_window(GetDlgItem(frame_viewwnd(editframe_of(frame)), ID_MAINVIEW));
        ASSERT_NE(v, nullptr);
        rec_setint(v->stylechoice, VSET_WRAPMODE, 1);
        rec_setint(v->stylechoice, VSET_WRAPCHARS, 40);
        if (vertical) rec_setint(v->stylechoice, 1033580, 1);
        view_reload(v);
        rec_setint(style_view_settings(v), RULER_STYLE, 10 | RULER_MINOR);
        mac_set_window_option(v->hwnd, 31228614, 1);
        HWND top = top_of(frame);
        SetWindowPos(top, HWND_TOP, 40, 40, 560, 360, SWP_NOZORDER);
        ShowWindow(top, SW_SHOWNORMAL);
        ASSERT_TRUE(gui::loopUntil([&] { return top->nswindow && pf::gtk::xWindowId(*top->nswindow) != 0; }, 10));
        InvalidateRect(v->hwnd, nullptr);
        shot(top, kDir + (vertical ? "/ruler_vertical.png" : "/ruler_horizontal.png"));
        DestroyWindow(frame);
        pf::App::shared().runUntil(0.1);
    }
}

}  // namespace
