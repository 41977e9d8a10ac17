// Scrolling on the X server: two view windows of the same text, horizontal and vertical. After
// small caret moves (the window's pixels moved, the uncovered strip painted) and large ones (a
// redraw), the screen shows what a fresh paint of the whole view shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "edit/caretscroll.h"
#include "edit/viewscroll.h"
#include "gui.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/geom.h"
#include "platform/gtk/gtk.h"
#include "selfrender.h"
#include "settings/prefs.h"
#include "tests/gui/rulesscene.h"
#include "draw/drawpaint.h"
#include "view/displine.h"
#include "view/layout.h"
#include "view/font.h"
#include "view/viewwnd.h"

namespace {

constexpr int kX = 60, kY = 80, kW = 700, kH = 300;
struct Pane {
    int x, w;
    bool vertical;
    HVIEW v = nullptr;
};

void caret_to(HVIEW v, int64_t n) {
    const DISPLINE* r = view_line(v, n, 1);
    if (!r) return;
    text_setcur(v->text, int64_t(r->pos));
    v->caretdisp = int32_t(n);
    v->vc.column = 0;
    caret_update(v, 0);
}

}  // namespace

TEST(GuiScroll, TheScreenAfterScrollingEqualsAFreshPaint) {
    ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
    mac_msg_init();
    chr_init();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    cfg_prefs.caretblinkoff = 1;

    HWND top = selfrender::sized_top(
        u"VVSCROLLTOP", u"vorevovo scroll",
        [](HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) { return DefWindowProc(w, msg, wp, lp); }, kX, kY, kW, kH);
    ASSERT_NE(top, nullptr);

    std::string text;
    for (int k = 1; k <= 80; k++) {
        text += "line " + std::to_string(k);
        if (k % 3 == 0) text += " " + rulesscene::sjis("日本語の文章、かな");
        text += "\n";
    }
    std::vector<Pane> panes = {{0, 420, false}, {430, 270, true}};
    for (Pane& p : panes) {
        HTEXT t = text_newbigdoc();
        text_insert(t, text.data(), TI_BYTES | uint32_t(text.size()));
        text_cstr(t);
        text_rewind(t);
        HVIEW v = view_create(t, top, 0, 1, 0);
        text_free(t);
        ASSERT_NE(v, nullptr);
        SetWindowPos(v->hwnd, HWND_TOP, p.x, 0, p.w, kH, SWP_NOZORDER);
        if (p.vertical) {
            mac_set_window_option(v->hwnd, 1033580, 1);
            mac_update_client_area(v->hwnd, 0);
            v->vertical = 1;
        }
        if (!v->curfont) {
            v->curfont = v->measurefont = font_select(v, "YuMincho", 160, 0, FS_CURRENT);
            ASSERT_NE(v->curfont, nullptr);
            SelectObject(v->hwnd, v->curfont->handle);
            v->lineheight = v->curfont->lineheight;
        }
        if (!v->linepitch) v->linepitch = v->lineheight + 4;
        v->textbg = 0xFFFFFF;
        v->textfg = 0;
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        v->toprow = v->caretdisp = 1;
        v->marginabove = v->marginbelow = 1;
        p.v = v;
    }
    ShowWindow(top, SW_SHOW);
    ASSERT_TRUE(gui::loopUntil([&] { return pf::gtk::xWindowId(*top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.5);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", pf::gtk::xWindowId(*top->nswindow));
    std::string dir = selfrender::out_dir("h9");
    auto shot = [&](const std::string& name) {
        std::string png = dir + "/" + name + ".png";
        EXPECT_EQ(std::system(("xwd -silent -id " + std::string(id) + " | /usr/bin/convert xwd:- png:" + png).c_str()), 0);
        return png;
    };

    // Steps just past the bottom and just above the top of the horizontal view, and jumps.
    const int steps[] = {1, 1, 1, -1, -1, -1, 0, 1, -1, 0, 1, 1};
    int scrolled = 0;
    std::mt19937 rng(7);
    for (size_t i = 0; i < std::size(steps); i++) {
        HVIEW h = panes[0].v;
        int64_t rows = std::max<int64_t>(view_page_lines(h), 1);
        int64_t to = steps[i] > 0   ? h->toprow + rows + 1
                     : steps[i] < 0 ? h->toprow - 2
                                    : 1 + int64_t(rng() % 70);
        to = std::clamp<int64_t>(to, 1, 80);
        view_scroll_log_enable(1);
        for (Pane& p : panes) caret_to(p.v, to);
        for (auto& e : view_scroll_log()) scrolled += e.kind == VSL_SCROLL;
        pf::App::shared().runUntil(0.3);
        std::string shown = shot("scroll-" + std::to_string(i));
        for (Pane& p : panes) InvalidateRect(p.v->hwnd, nullptr);
        pf::App::shared().runUntil(0.3);
        std::string fresh = shot("fresh-" + std::to_string(i));
        selfrender::Png a(shown), b(fresh);
        ASSERT_TRUE(a.ok() && b.ok());
        for (Pane& p : panes) {
            SCOPED_TRACE(testing::Message() << "move " << i << " to line " << to << (p.vertical ? " vertical" : " horizontal")
                                            << " top " << p.v->toprow);
            int bad = 0, fx = -1, fy = -1;
            for (int y = 0; y < kH; y++)
                for (int x = p.x; x < p.x + p.w; x++)
                    if (a.at(x, y) != b.at(x, y) && !bad++) fx = x, fy = y;
            EXPECT_EQ(bad, 0) << "first at " << fx << "," << fy << " (" << shown << ", " << fresh << ")";
        }
    }
    view_scroll_log_enable(0);
    EXPECT_GT(scrolled, 4) << "some moves scrolled the pixels";
    std::printf("scroll screenshots in %s\n", dir.c_str());

    for (Pane& p : panes) DestroyWindow(p.v->hwnd);
    DestroyWindow(top);
    pf::App::shared().runUntil(0.1);
    cfg_prefs.caretblinkoff = 0;
    mac_msg_reset();
    pf::App::shared().setDelegate(nullptr);
}
