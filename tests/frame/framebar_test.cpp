// The frame's bars under the mouse, through the headless backend's events as the GTK backend
// delivers them: a click on a tab hands the keys to that tab's document, and while a menu of the
// menu bar is open the pointer on another title opens that title's menu in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "draw/drawlist.h"
#include "frame/editframe.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/winview.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/cfgres.h"
#include "settings/cfgsys.h"
#include "tests/base/tmphome.h"
#include "text/text.h"
#include "ui/framewnd.h"
#include "ui/livefixture.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/framerec.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewnotify.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMenuBar = 30005;

class FrameBars : public uitest::LiveUiTest {
protected:
    fs::path root;
    EDITFRAME* f = nullptr;
    HWND tabs[2] = {};
    HVIEW docs[2] = {};

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("framebar");
        ASSERT_FALSE(root.empty());
        cfg_sys_reset();
        // A frame with its menu bar and two tabs, the second one current.
        f = frame_create(FK_DOCUMENT);
        ASSERT_TRUE(f && f->window);
        SetWindowPos(f->window, nullptr, 50, 50, 640, 400, SWP_NOZORDER);
        const char16_t* titles[] = {u"first.txt", u"second.txt"};
        for (int k = 0; k < 2; k++) {
            tabs[k] = tab_new(f->window);
            ASSERT_NE(tabs[k], nullptr);
            SetWindowText(tabs[k], reinterpret_cast<const uint16_t*>(titles[k]));
            HTEXT t = text_newdoc();
            text_setstr(t, k ? "second\n" : "first\n");
            docs[k] = frame_new_view(t, tabs[k], f, 0);
            text_free(t);
            ASSERT_NE(docs[k], nullptr);
            frame_view_opened(docs[k]);
            frame_view_ready(docs[k], f);
        }
        tab_op(GetDlgItem(f->window, ID_TABPANE), TABOP_REFRESH);
        ShowWindow(f->window, SW_SHOWNORMAL);
        h().activate(*f->window->nswindow);
        h().pump();
    }
    void TearDown() override {
        if (f && IsWindow(f->window)) DestroyWindow(f->window);
        h().pump();
        LiveUiTest::TearDown();
        cfg_cleanup();
        fs::remove_all(root);
    }

    // A client point of the window in its top-level window's base coordinates (y upward).
    static pf::Point inWindow(HWND w, POINT p) {
        POINT s = p;
        ClientToScreen(w, &s);
        RECT top{};
        GetWindowRect(win_get_toplevel(w), &top);
        return pf::Point{double(s.x - top.left), double(top.bottom - s.y)};
    }
    void click(HWND w, POINT p) {
        pf::Window& win = *win_get_toplevel(w)->nswindow;
        ASSERT_TRUE(h().mouseDown(win, inWindow(w, p)));
        h().pump();
        ASSERT_TRUE(h().mouseUp(win, inWindow(w, p)));
        h().pump();
    }
    // A move of the pointer without a button to the window's client point.
    void moveTo(HWND w, POINT p) {
        POINT s = p;
        ClientToScreen(w, &s);
        int sw = 0, sh = 0;
        mac_screen_size(&sw, &sh);
        h().mouseMovedTo(pf::Point{double(s.x), double(sh - s.y)}, win_get_toplevel(w)->nswindow);
        h().pump();
    }
};

// The display lines of the bar's titles and the middles of their cells.
struct Title {
    int64_t line;
    POINT mid;
};
std::vector<Title> titles(HVIEW bar) {
    std::vector<Title> out;
    for (int64_t n = 1; n < 400 && view_line(bar, n, 1); n++) {
        int32_t l = 0, t = 0, r = 0, b = 0;
        if (draw_list_item_rect(bar, n, &l, &t, &r, &b)) out.push_back({n, POINT{(l + r) / 2, (t + b) / 2}});
    }
    return out;
}

TEST_F(FrameBars, AClickOnATabHandsTheKeysToItsDocument) {
    HWND tb = GetDlgItem(f->window, ID_TABPANE);
    HWND list = GetDlgItem(tb, ID_TABLIST);
    ASSERT_TRUE(list && list->view);
    ASSERT_EQ(tab_op(tb, TABOP_COUNT), 2);
    // The first tab's cell: the tab list's first display line, at its left end.
    int32_t l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(draw_list_item_rect(list->view, 1, &l, &t, &r, &b));
    click(list, POINT{(l + r) / 2, (t + b) / 2});
    HWND current = reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 0));
    EXPECT_EQ(current, tabs[0]);
    EXPECT_EQ(GetFocus(), docs[0]->hwnd) << "the keys stay in the tab list";
    EXPECT_TRUE(h().key("X"));
    h().pump();
    EXPECT_EQ(std::string(text_cstr(docs[0]->text), size_t(text_len(docs[0]->text))), "Xfirst\n");
}

TEST_F(FrameBars, AnOpenMenuOfTheBarFollowsThePointerAcrossTheTitles) {
    HWND bar = GetDlgItem(f->window, kMenuBar);
    ASSERT_TRUE(bar && bar->view);
    HVIEW bv = bar->view;
    const std::vector<Title> all = titles(bv);
    ASSERT_EQ(all.size(), 7u);
    // Without an open menu a move over a title opens nothing.
    moveTo(bar, all[1].mid);
    EXPECT_EQ(bv->submenuwnd, nullptr);
    // A click on 編集(E) opens its menu below the title.
    click(bar, all[1].mid);
    ASSERT_NE(bv->submenuwnd, nullptr);
    EXPECT_EQ(bv->submenuitem, all[1].line);
    HWND edit = bv->submenuwnd;
    // The pointer across 検索 to 表示(V): each title's menu in turn, one open at a time.
    for (int k : {2, 3}) {
        SCOPED_TRACE(k);
        moveTo(bar, all[size_t(k)].mid);
        ASSERT_NE(bv->submenuwnd, nullptr);
        EXPECT_EQ(bv->submenuitem, all[size_t(k)].line);
        RECT menu{};
        GetWindowRect(bv->submenuwnd, &menu);
        int32_t l = 0, t = 0, r = 0, b = 0;
        ASSERT_TRUE(draw_list_item_rect(bv, all[size_t(k)].line, &l, &t, &r, &b));
        POINT lt{l, b};
        ClientToScreen(bar, &lt);
        EXPECT_EQ(menu.left, lt.x) << "below its title";
        EXPECT_EQ(menu.top, lt.y);
    }
    EXPECT_FALSE(IsWindow(edit)) << "the first menu is gone";
    // Off the titles (the bar's empty right end) the open menu stays.
    const HWND shown = bv->submenuwnd;
    RECT c{};
    GetClientRect(bar, &c);
    moveTo(bar, POINT{c.right - 5, all[0].mid.y});
    EXPECT_EQ(bv->submenuwnd, shown);
}

TEST_F(FrameBars, AnEntryOfTheBarRepaintsItsOwnCell) {
    HWND bar = GetDlgItem(f->window, kMenuBar);
    ASSERT_TRUE(bar && bar->view);
    const std::vector<Title> all = titles(bar->view);
    ASSERT_EQ(all.size(), 7u);
    int32_t l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(draw_list_item_rect(bar->view, all[3].line, &l, &t, &r, &b));
    h().pump();
    h().clearRecords();
    view_invalidate_line(bar->view, all[3].line);
    h().pump();
    std::vector<pf::Rect> got;
    for (const auto& c : h().calls())
        if (c.name == "setNeedsDisplayInRect" && c.view == bar->nsview) got.push_back(c.rect);
    ASSERT_EQ(got.size(), 1u);
    // Its cell and a pixel or two around it, not a row across the bar.
    EXPECT_LE(got[0].x, l);
    EXPECT_GE(got[0].x + got[0].w, r);
    EXPECT_LE(got[0].w, r - l + 4);
    EXPECT_GT(got[0].h, 0);
}

}  // namespace
