// The context menu of a document view in an editor frame, as real windows under Xvfb: a right
// click (xdotool) on a selection opens the selection's menu at the pointer, and its COPY line
// puts the selection on the clipboard, which xclip reads. The open menu's picture is left in
// /tmp/vv_ctxmenu_gui.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "guitmp.h"
#include "base/id.h"
#include "edit/caretrect.h"
#include "edit/sel.h"
#include "frame/editframe.h"
#include "gui.h"
#include "guichild.h"
#include "guilayer.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "ui/menu.h"
#include "ui/menudef.h"
#include "ui/tab.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewlist.h"
#include "view/viewwnd.h"

namespace {

const std::string kDir = gui::procTmp("vv_ctxmenu_gui");

HVIEW list_of(HWND w) {
    HWND l = w && IsWindow(w) ? GetDlgItem(w, int(MENU_LIST_ID)) : nullptr;
    return l ? l->view : nullptr;
}

// The packed ids of the menu window's shown command rows, in order.
std::vector<uint32_t> shown_ids(HWND menu) {
    std::vector<uint32_t> out;
    HVIEW v = list_of(menu);
    for (int64_t n = 1; v && view_line(v, n, 1); n++) {
        DISPLINE* r = view_line(v, n, 1);
        uint32_t id = view_list_row_id(v, n, nullptr);
        if (!(r->flags & DLF_HIDDEN) && id) out.push_back(id);
    }
    return out;
}

// The screen point at the middle of the row of the command, false when the menu has none.
bool command_point(HWND menu, uint32_t id, int* x, int* y) {
    HVIEW v = list_of(menu);
    for (int64_t n = 1; v && view_line(v, n, 1); n++) {
        if (view_list_row_id(v, n, nullptr) != id) continue;
        int32_t top = view_list_row_top(v, n);
        DISPLINE* r = view_line(v, n, 1);
        if (top < 0 || !r) return false;
        POINT p{20, top + r->height / 2};
        ClientToScreen(v->hwnd, &p);
        *x = p.x;
        *y = p.y;
        return true;
    }
    return false;
}

void shell(const std::string& c) { std::system(("(" + c + ") >/dev/null 2>&1 &").c_str()); }

struct GuiCtxMenu : GuiLayer {
    EDITFRAME* f = nullptr;
    HVIEW v = nullptr;
    void SetUp() override {
        layer_up(kDir);
        if (HasFatalFailure()) return;
        if (std::system("command -v xclip >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xclip or xdotool missing";
        DestroyWindow(main);
        main = nullptr;
        f = frame_create(FK_DOCUMENT);
        ASSERT_TRUE(f && f->window);
        SetWindowPos(f->window, nullptr, 80, 80, 640, 400, SWP_NOZORDER);
        HWND tab = tab_new(f->window);
        ASSERT_NE(tab, nullptr);
        HTEXT t = text_newdoc();
        text_setstr(t, "copy this word please\nsecond line\n");
        v = frame_new_view(t, tab, f, 0);
        text_free(t);
        ASSERT_NE(v, nullptr);
        frame_view_opened(v);
        frame_view_ready(v, f);
        tab_op(GetDlgItem(f->window, ID_TABPANE), TABOP_REFRESH);
        ShowWindow(f->window, SW_SHOWNORMAL);
        HWND w = f->window;
        ASSERT_TRUE(gui::loopUntil([&] { return w->nswindow && pf::gtk::xWindowId(*w->nswindow) != 0; }, 10));
        pf::App::shared().runUntil(0.6);
        SetFocus(v->hwnd);
    }
    void TearDown() override {
        menu_close_any(0);
        if (f && f->window && IsWindow(f->window)) DestroyWindow(f->window);
        layer_down();
    }
};

TEST_F(GuiCtxMenu, RightClickOnASelectionOpensItsMenuAndCopyFillsTheClipboard) {
    ASSERT_TRUE(v->paneview) << "a tab's view is a pane view";
    // "this word" selected, the caret at its end.
    sel_set_range(v, 14, 5);
    pf::App::shared().runUntil(0.3);
    POINT c{};
    ASSERT_TRUE(caret_place(v, &c));
    ClientToScreen(v->hwnd, &c);
    const int mx = c.x - 12, my = c.y - 6;  // inside the selection, on its row
    win_prefilter_keyinput = 0;

    RECT at{};
    std::vector<uint32_t> ids;
    bool opened = false, clicked = false;
    pf::TimerId watch = pf::App::shared().addRepeatingTimer(0.05, [&] {
        HWND p = win_popup;
        if (opened || !p || !p->nswindow || !pf::gtk::xWindowId(*p->nswindow)) return;
        opened = true;
        GetWindowRect(p, &at);
        ids = shown_ids(p);
        int x = 0, y = 0;
        if (!command_point(p, id_pack("COPY"), &x, &y)) {
            menu_end(0);
            return;
        }
        clicked = true;
        shell("sleep 0.5; import -window root " + kDir + "/ctxmenu.png; xdotool mousemove --sync " +
              std::to_string(x) + " " + std::to_string(y) + "; sleep 0.3; xdotool click 1");
    });
    shell("xdotool mousemove --sync " + std::to_string(mx) + " " + std::to_string(my) + "; sleep 0.2; xdotool click 3");
    // The menu opens, its COPY is clicked, and the menu is gone again.
    EXPECT_TRUE(gui::loopUntil([&] { return opened && !win_popup; }, 15));
    pf::App::shared().removeTimer(watch);
    if (win_popup) menu_end(0);
    ASSERT_TRUE(opened) << "no popup menu after the right click";
    EXPECT_TRUE(clicked) << "the menu has no COPY line";

    // The selection's section of the standard menu, the frame's pane lines after it.
    HTEXT sec = menu_get_std(id_pack("CMSEL"));
    ASSERT_NE(sec, nullptr);
    const std::string body(text_cstr(sec), size_t(text_len(sec)));
    text_free(sec);
    std::vector<uint32_t> want;
    for (size_t p = 0; p < body.size();) {
        size_t e = body.find('\n', p);
        std::string line = body.substr(p, e == std::string::npos ? std::string::npos : e - p);
        p = e == std::string::npos ? body.size() : e + 1;
        if (!line.empty() && line[0] != '-' && line[0] != '\r')
            want.push_back(id_pack(line.substr(0, line.find_first_of("(\t")).c_str()));
    }
    ASSERT_EQ(want.size(), 6u) << body;
    ASSERT_GE(ids.size(), want.size());
    EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.begin() + long(want.size())), want);
    // At the pointer.
    EXPECT_LE(std::abs(at.left - mx), 2) << at.left << " pointer " << mx;
    EXPECT_LE(std::abs(at.top - my), 2) << at.top << " pointer " << my;

    pf::App::shared().runUntil(0.3);
    guichild::Child x = guichild::run({"xclip", "-selection", "clipboard", "-o"});
    ASSERT_TRUE(x.ran);
    EXPECT_EQ(x.out, "this word");
    std::printf("screenshot: %s/ctxmenu.png\n", kDir.c_str());
}

}  // namespace
