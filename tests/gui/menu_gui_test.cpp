// Popup menus as real windows under Xvfb: a frame with a document view opens a test menu (five
// items, a separator, a disabled item, a checked item, a radio pair and a group of three) at the
// mouse after a click and at the caret after a key; xdotool clicks an item, walks into the
// submenu with the keys, and clicks outside the menu right after it opened and again later.
// Screenshots of the open menu and submenu are left in /tmp/vv_menu_gui.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "guitmp.h"
#include "base/chr.h"
#include "base/id.h"
#include "gui.h"
#include "guilayer.h"
#include "edit/caretrect.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "ui/menu.h"
#include "ui/uifixture.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewlist.h"
#include "view/viewwnd.h"

namespace {

const std::string kDir = gui::procTmp("vv_menu_gui");

const char* kMenu =
    "ONE\tOne(&1)\n"
    ".Group(&G)\n"
    "SA\tSub A(&A)\n"
    "SB\tSub B(&B)\n"
    "SC\tSub C(&C)\n"
    ".END\n"
    "TWO\tTwo(&2)\n"
    "THREE\tThree(&3)\n"
    "--\n"
    "DIS(2)\tDisabled(&D)\n"
    "FOUR\tFour(&4)\n"
    "CHK(1)\tChecked(&K)\n"
    "RX(33)\tRadio X(&X)\n"
    "RY(32)\tRadio Y(&Y)\n";

HVIEW list_of(HWND w) {
    HWND l = w && IsWindow(w) ? GetDlgItem(w, int(MENU_LIST_ID)) : nullptr;
    return l ? l->view : nullptr;
}

// The screen point at the middle of a shown row of the menu window.
bool row_point(HWND menu, int64_t row, int* x, int* y) {
    HVIEW v = list_of(menu);
    if (!v) return false;
    int32_t top = view_list_row_top(v, row);
    DISPLINE* r = view_line(v, row, 1);
    if (top < 0 || !r) return false;
    POINT p{20, top + r->height / 2};
    ClientToScreen(v->hwnd, &p);
    *x = p.x;
    *y = p.y;
    return true;
}

// The row of the entry with the packed id, 0 when none.
int64_t row_of(HWND menu, uint32_t id) {
    HVIEW v = list_of(menu);
    for (int64_t n = 1; v && view_line(v, n, 1); n++)
        if (view_list_row_id(v, n, nullptr) == id) return n;
    return 0;
}

// Runs the function once, seconds from now, on the UI thread.
void after(double seconds, std::function<void()> f) {
    auto* id = new pf::TimerId(0);
    *id = pf::App::shared().addRepeatingTimer(seconds, [id, f] {
        pf::App::shared().removeTimer(*id);
        f();
        delete id;
    });
}

// The row of the n-th shown entry (from 1), 0 when none.
int64_t nth_shown(HWND menu, int n) {
    HVIEW v = list_of(menu);
    for (int64_t row = 1; v && view_line(v, row, 1); row++) {
        DISPLINE* r = view_line(v, row, 1);
        if (!(r->flags & DLF_HIDDEN) && --n == 0) return row;
    }
    return 0;
}

// A key as the host delivers it: WM_KEYDOWN posted to the window with the keyboard focus.
void key(int vk) {
    if (HWND f = GetFocus()) PostMessage(f, WM_KEYDOWN, uint64_t(vk), 0);
}

void shell(const std::string& c) { std::system(("(" + c + ") >/dev/null 2>&1 &").c_str()); }

// Once the popup is on the X server, runs the step (in the loop, on the UI thread) once.
struct OnOpen {
    std::function<void(HWND)> step;
    pf::TimerId timer = 0;
    bool done = false;
    explicit OnOpen(std::function<void(HWND)> f) : step(std::move(f)) {
        timer = pf::App::shared().addRepeatingTimer(0.05, [this] {
            HWND p = win_popup;
            if (done || !p || !p->nswindow || !pf::gtk::xWindowId(*p->nswindow)) return;
            done = true;
            pf::App::shared().removeTimer(timer);
            // A menu that does not react ends after a while, so that the test fails instead of hanging.
            after(8.0, [p] {
                if (win_popup == p) {
                    ADD_FAILURE() << "the menu did not end";
                    menu_end(-1);
                }
            });
            step(p);
        });
    }
    ~OnOpen() {
        if (!done) pf::App::shared().removeTimer(timer);
    }
};

struct GuiMenu : GuiLayer {
    HVIEW doc = nullptr;
    HTEXT menu = nullptr;
    int sw = 0, sh = 0;
    void SetUp() override {
        layer_up(kDir);
        if (HasFatalFailure()) return;
        mac_screen_size(&sw, &sh);
        // Narrow, at the screen's right edge: a menu at its caret has no room for a submenu on the right.
        SetWindowPos(main, nullptr, sw - 130, 100, 130, 400, SWP_NOZORDER);
        HTEXT body = text_newstr("first line of the document\nsecond line\nthird line\n");
        doc = view_create(body, main, 0x50000000, 30000, 0);
        text_free(body);
        ASSERT_NE(doc, nullptr);
        SetWindowPos(doc->hwnd, nullptr, 0, 0, 120, 360, SWP_NOZORDER);
        ShowWindow(main, SW_SHOWNORMAL);
        SetFocus(doc->hwnd);
        menu = text_newstr(kMenu);
        pf::App::shared().runUntil(0.4);
    }
    void TearDown() override {
        menu_close_any(0);
        text_free(menu);
        layer_down();
    }
};

TEST_F(GuiMenu, OpenedAfterAClickStandsAtTheMouseAndTakesAClick) {
    // The mouse rests over the document; the menu opens there.
    const int mx = sw - 100, my = 200;
    std::system(("xdotool mousemove --sync " + std::to_string(mx) + " " + std::to_string(my)).c_str());
    pf::App::shared().runUntil(0.2);
    win_prefilter_keyinput = 0;
    RECT at{};
    OnOpen o([&](HWND p) {
        GetWindowRect(p, &at);
        // The checked item and the radio pair give every item the check column.
        HVIEW lv = list_of(p);
        EXPECT_TRUE(lv && lv->menucheckcol);
        int x = 0, y = 0;
        // The third item of the menu: "Two".
        if (!row_point(p, nth_shown(p, 3), &x, &y)) {
            ADD_FAILURE() << "no third item";
            menu_end(0);
            return;
        }
        shell("sleep 0.5; xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
              "; sleep 0.3; import -window root " + kDir + "/menu_click.png; xdotool click 1");
    });
    int64_t r = menu_popup(menu, doc->hwnd, 0);
    pf::App::shared().runUntil(0.3);
    EXPECT_EQ(r, int64_t(id_pack("TWO")));
    // It stood at the mouse (moved left only where the screen's edge asked for it).
    EXPECT_LE(std::abs(at.top - my), 2) << at.top;
    EXPECT_TRUE(std::abs(at.left - mx) <= 2 || at.right == sw) << at.left;

    // A click on the disabled item chooses nothing: the menu stays until Escape.
    bool open_after = false;
    OnOpen d([&](HWND p) {
        int x = 0, y = 0;
        if (!row_point(p, row_of(p, id_pack("DIS")), &x, &y)) {
            ADD_FAILURE() << "no disabled item";
            menu_end(0);
            return;
        }
        shell("sleep 0.5; xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
              "; sleep 0.2; xdotool click 1");
        after(1.6, [] { key(27); });
        after(1.0, [&] { open_after = win_popup != nullptr; });
    });
    EXPECT_EQ(menu_popup(menu, doc->hwnd, 0), 0);
    pf::App::shared().runUntil(1.2);
    EXPECT_TRUE(open_after);
}

TEST_F(GuiMenu, OpenedAfterAKeyStandsAtTheCaretAndWalksIntoTheSubmenu) {
    std::system("xdotool mousemove --sync 5 5");
    win_prefilter_keyinput = 1;
    RECT at{}, parent{}, sub{};
    POINT caret{};
    caret_place(doc, &caret);
    ClientToScreen(doc->hwnd, &caret);
    OnOpen o([&](HWND p) {
        GetWindowRect(p, &at);
        after(0.5, [] { key(152); });
        after(0.7, [] { key(152); });
        after(0.9, [] { key(151); });
        after(1.3, [] { shell("import -window root " + kDir + "/menu_submenu.png"); });
        after(1.4, [&, p] {
            HVIEW v = list_of(p);
            if (v && v->submenuwnd) {
                GetWindowRect(p, &parent);
                GetWindowRect(v->submenuwnd, &sub);
            }
        });
        after(2.6, [] { key(13); });
    });
    int64_t r = menu_popup(menu, doc->hwnd, 0);
    pf::App::shared().runUntil(2.5);
    EXPECT_EQ(r, int64_t(id_pack("SA")));
    EXPECT_LE(std::abs(at.top - caret.y), 2) << at.top << " caret " << caret.y;
    // At the screen's right edge the submenu opens on the left of its parent.
    EXPECT_GT(sub.right, sub.left);
    EXPECT_LE(sub.right, parent.left + 1) << "submenu " << sub.left << "-" << sub.right << " parent " << parent.left
                                          << "-" << parent.right << " screen " << sw;
    std::printf("screenshots: %s/menu_click.png %s/menu_submenu.png\n", kDir.c_str(), kDir.c_str());

    OnOpen e([&](HWND) { after(0.5, [] { key(27); }); });
    EXPECT_EQ(menu_popup(menu, doc->hwnd, 0), 0);
}

TEST_F(GuiMenu, AnOutsideClickRightAfterOpeningKeepsItOpen) {
    std::system("xdotool mousemove --sync 300 300");
    win_prefilter_keyinput = 0;
    bool open_after_first = false;
    OnOpen o([&](HWND) {
        // The first click comes at once (within the grace), the second well after it.
        // Outside the menu, on the frame's document view.
        RECT d{};
        GetWindowRect(doc->hwnd, &d);
        const std::string corner = std::to_string(d.left + 60) + " " + std::to_string(d.bottom - 20);
        shell("xdotool mousemove " + corner + " click 1; sleep 0.8; xdotool mousemove " + corner + " click 1");
        after(0.6, [&] { open_after_first = win_popup != nullptr; });
    });
    EXPECT_EQ(menu_popup(menu, doc->hwnd, 0), 0);
    pf::App::shared().runUntil(0.8);
    EXPECT_TRUE(open_after_first);
}

}  // namespace
