// View buttons on the X server: the buttons × ↓ ？ of a tall view stand in a column at its right
// edge, those of a one-line field in a row from its right edge. The X server's geometry of each
// button window is the emulation's, and each button shows ink (its symbol) on its paper.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "edit/yxpane.h"
#include "gui.h"
#include "frame/AppDelegate.h"
#include "host/geom.h"
#include "platform/gtk/gtk.h"
#include "selfrender.h"
#include "settings/prefs.h"
#include "tests/gui/rulesscene.h"
#include "ui/window.h"
#include "view/font.h"
#include "view/layout.h"
#include "view/viewwnd.h"

namespace {

constexpr int kX = 60, kY = 80, kW = 520, kH = 260;
constexpr uint32_t kIds[] = {5602046, 7374974, 504634622};  // × ↓ ？

HVIEW make_view(HWND top, int x, int y, int w, int h, bool field, const std::string& bytes) {
    HTEXT t = text_newbigdoc();
    text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
    text_cstr(t);
    text_rewind(t);
    HVIEW v = view_create(t, top, 0, 1, 0);
    text_free(t);
    if (!v) return nullptr;
    if (!v->curfont) {
        v->curfont = v->measurefont = font_select(v, "YuMincho", 160, 0, FS_CURRENT);
        if (!v->curfont) return nullptr;
        SelectObject(v->hwnd, v->curfont->handle);
        v->lineheight = v->curfont->lineheight;
    }
    if (!v->linepitch) v->linepitch = v->lineheight + 4;
    if (field) {
        v->fieldmode = 1;
        h = v->lineheight;
    }
    SetWindowPos(v->hwnd, HWND_TOP, x, y, w, h, SWP_NOZORDER);
    v->textbg = 0xFFFFFF;
    v->textfg = 0;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    v->toprow = v->caretdisp = 1;
    for (uint32_t id : kIds) vcmd_button_set(v, id, "tip", 1);
    return v;
}

// Dark pixels inside a rectangle of the picture (window coordinates).
int ink(const selfrender::Png& p, const RECT& r) {
    int n = 0;
    for (int y = r.top + 2; y < r.bottom - 2 && y < p.h(); y++)
        for (int x = r.left + 2; x < r.right - 2 && x < p.w(); x++) {
            uint32_t c = p.at(x, y);
            n += ((c >> 16) & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && (c & 0xFF) < 128;
        }
    return n;
}

}  // namespace

TEST(GuiButtons, AColumnInATallViewAndARowInAOneLineField) {
    ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
    mac_msg_init();
    chr_init();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    cfg_prefs.caretblinkoff = 1;

    HWND top = selfrender::sized_top(
        u"VVBUTTONSTOP", u"vorevovo buttons",
        [](HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) { return DefWindowProc(w, msg, wp, lp); }, kX, kY, kW, kH);
    ASSERT_NE(top, nullptr);
    const std::string prose = rulesscene::sjis("吾輩は猫である。\n名前はまだ無い。\n");
    HVIEW tall = make_view(top, 0, 0, 300, kH, false, prose);
    ASSERT_NE(tall, nullptr);
    HVIEW field = make_view(top, 320, 40, 200, 0, true, rulesscene::sjis("検索語"));
    ASSERT_NE(field, nullptr);
    ShowWindow(top, SW_SHOW);
    ASSERT_TRUE(gui::loopUntil([&] { return pf::gtk::xWindowId(*top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.5);

    // Where the buttons stand, in the top window's client coordinates.
    auto rects = [&](HVIEW v) {
        std::vector<RECT> out;
        POINT o{0, 0};
        ClientToScreen(top, &o);
        for (VIEWBUTTON* b = v->buttons; b; b = b->next) {
            RECT r{};
            GetWindowRect(b->wnd, &r);
            out.push_back({r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y});
        }
        return out;
    };
    const std::vector<RECT> column = rects(tall), row = rects(field);
    ASSERT_EQ(column.size(), 3u);
    ASSERT_EQ(row.size(), 3u);
    const int s = vcmd_button_size(tall);
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        // The column: at the tall view's right edge, one under the other.
        EXPECT_EQ(column[i].right, 300);
        EXPECT_EQ(column[i].right - column[i].left, s);
        if (i) EXPECT_EQ(column[i].top, column[i - 1].bottom);
        // The row: on the field's line, each left of the one before.
        EXPECT_EQ(row[i].top, row[0].top);
        EXPECT_EQ(row[i].right - row[i].left, s);
        EXPECT_EQ(row[i].right, 320 + 200 - int(i) * s);
    }
    EXPECT_LT(column[2].bottom, kH / 2);

    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", pf::gtk::xWindowId(*top->nswindow));
    const std::string png = selfrender::out_dir("buttons") + "/buttons.png";
    std::remove(png.c_str());
    ASSERT_EQ(std::system(("xwd -silent -id " + std::string(id) + " | /usr/bin/convert xwd:- png:" + png).c_str()), 0);
    selfrender::Png p(png);
    ASSERT_TRUE(p.ok());
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_GT(ink(p, column[i]), 3) << "a symbol in the column's button";
        EXPECT_GT(ink(p, row[i]), 3) << "a symbol in the row's button";
    }
    std::printf("buttons: %s\n", png.c_str());

    DestroyWindow(tall->hwnd);
    DestroyWindow(field->hwnd);
    DestroyWindow(top);
    pf::App::shared().runUntil(0.1);
    cfg_prefs.caretblinkoff = 0;
    mac_msg_reset();
    pf::App::shared().setDelegate(nullptr);
}
