// The system caret on the X server: four views of one mixed line (ASCII, kanji, a TAB, half-width
// kana, kana, a comma of full width, digits), horizontal and vertical, at zoom 100 and 200, painted
// by draw_paint. With the caret on each character the caret measured and placed by the view must
// stand, in the screenshot, at the corner caret_char_rect gives for that character, as wide as the
// caret cell, and over the character's ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "draw/drawpaint.h"
#include "edit/caretrect.h"
#include "gui.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/timer.h"
#include "platform/gtk/gtk.h"
#include "selfrender.h"
#include "settings/prefs.h"
#include "tests/gui/rulesscene.h"
#include "text/textchr.h"

namespace {

constexpr int kX = 60, kY = 80, kW = 1160, kH = 360;  // the window's client area on the screen
constexpr uint32_t kCaretColour = 0xC800FF00;         // green (0x00BBGGRR), alpha 200

struct View {
    int x, w;
    bool vertical;
    int zoom;
    HVIEW v = nullptr;
};


// Caret pixels: the translucent green over white text paper or over ink.
bool caretish(uint32_t c) {
    int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return c < 0x1000000 && g > r + 80 && g > b + 80;
}
// Ink under the caret: darker than the caret over the paper.
bool inked(uint32_t c) { return caretish(c) && ((c >> 8) & 0xFF) < 235; }

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, ink = 0;
    bool empty() const { return x1 < 0; }
};

Box caret_box(const selfrender::Png& p, int x0, int x1) {
    Box b;
    for (int y = 0; y < p.h(); y++)
        for (int x = x0; x < x1 && x < p.w(); x++)
            if (caretish(p.at(x, y))) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
                b.ink += inked(p.at(x, y));
            }
    return b;
}

}  // namespace

TEST(GuiCaret, TheSystemCaretStandsWhereCaretCharRectPutsTheCharacter) {
    ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
    mac_msg_init();
    chr_init();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    cfg_prefs.caretblinkoff = 1;
    mac_caret_phase = 0;

    HWND top = selfrender::sized_top(u"VVCARET", u"vorevovo caret", selfrender::paint_view_proc, kX, kY, kW, kH);
    ASSERT_NE(top, nullptr);

    const std::string line = rulesscene::sjis("a漢\tBｶな、1x");
    std::vector<View> views = {{0, 330, false, 100}, {334, 520, false, 200}, {858, 120, true, 100}, {982, 178, true, 200}};
    for (View& d : views) {
        HVIEW v = selfrender::bare_view(top, u"VVCARET", d.x, d.w, kH, d.vertical);
        ASSERT_NE(v->curfont, nullptr);
        v->linepitch = v->lineheight + 6;
        v->fullwidth = v->curfont->fullwidthpx;
        v->zoom = uint8_t(d.zoom);
        v->rd.leftmargin = 10;
        v->rd.topmargin = 4;
        v->text = text_newbigdoc();
        std::string s = line + "\n" + rulesscene::sjis("二行目") + "\n";
        text_insert(v->text, s.data(), TI_BYTES | uint32_t(s.size()));
        text_cstr(v->text);
        text_rewind(v->text);
        draw_setup_colors(v);
        v->textbg = 0xFFFFFF;
        v->textfg = 0;
        view_layout_reset(v);
        v->toprow = v->caretdisp = 1;
        v->caretvisible = 1;
        mac_set_window_option(v->hwnd, 207157230, kCaretColour);
        d.v = v;
    }
    ShowWindow(top, SW_SHOW);
    ASSERT_TRUE(gui::loopUntil([&] { return pf::gtk::xWindowId(*top->nswindow) != 0; }, 10));
    pf::App::shared().runUntil(0.5);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", pf::gtk::xWindowId(*top->nswindow));
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    std::string dir = selfrender::out_dir("h10");

    // The character starts of the line, and its end.
    std::vector<int64_t> cols;
    for (int64_t k = 0; k < int64_t(line.size());) {
        cols.push_back(k);
        int n = text_chrlen(line.data() + k);
        k += n > 0 ? n : 1;
    }
    cols.push_back(int64_t(line.size()));
    int probed = 0;
    // A block as wide as the character under it, then a bar of a third of a character.
    for (int shape : {2, 1})
    for (size_t i = 0; i < cols.size(); i++) {
        int64_t col = cols[i];
        SCOPED_TRACE(testing::Message() << "shape " << shape << " column " << col);
        std::vector<POINT> want(views.size());
        for (size_t k = 0; k < views.size(); k++) {
            HVIEW v = views[k].v;
            v->shapeins = uint32_t(shape);
            v->vc.column = uint64_t(col);
            caret_measure_x(v);
            ASSERT_EQ(caret_place(v, nullptr), 1);
            ASSERT_EQ(caret_char_rect(v, col, &want[k], 1), 1);
            want[k].x -= origin.x;
            want[k].y -= origin.y;
            InvalidateRect(v->hwnd, nullptr);
        }
        pf::App::shared().runUntil(0.3);
        std::string png = dir + "/caret" + std::to_string(shape) + "-" + std::to_string(col) + ".png";
        ASSERT_EQ(std::system(("xwd -silent -id " + std::string(id) + " | /usr/bin/convert xwd:- png:" + png).c_str()), 0);
        selfrender::Png p(png);
        ASSERT_TRUE(p.ok());
        for (size_t k = 0; k < views.size(); k++) {
            const View& d = views[k];
            HWND w = d.v->hwnd;
            SCOPED_TRACE(testing::Message() << (d.vertical ? "vertical" : "horizontal") << " zoom " << d.zoom);
            // Positions the window does not reach show no caret.
            bool inside = d.vertical ? want[k].y + w->caretw <= kH : want[k].x + w->caretw <= d.x + d.w;
            Box b = caret_box(p, d.x, d.x + d.w);
            if (!inside) continue;
            ASSERT_FALSE(b.empty());
            probed++;
            // Horizontal: the box's top-left corner is the character's; vertical: its top-right.
            EXPECT_EQ(d.vertical ? b.x1 : b.x0, want[k].x);
            EXPECT_EQ(b.y0, want[k].y);
            EXPECT_EQ(d.vertical ? b.y1 - b.y0 : b.x1 - b.x0, w->caretw);
            EXPECT_EQ(d.vertical ? b.x1 - b.x0 : b.y1 - b.y0, w->careth);
            // Over a character with ink, the caret covers some of it (not the TAB, not the end).
            bool glyph = col < int64_t(line.size()) && line[size_t(col)] != '\t';
            if (glyph && shape == 2) {
                EXPECT_GT(b.ink, 3);
            }
        }
    }
    std::printf("caret screenshots in %s, %d carets probed\n", dir.c_str(), probed);
    EXPECT_GT(probed, int(cols.size()) * 6);

    for (View& d : views) {
        HVIEW v = d.v;
        layout_drop_lines(v, 1);
        text_free(v->text);
        font_free_all(v);
        if (v->hwnd) v->hwnd->view = nullptr;
        mem_free(v);
    }
    DestroyWindow(top);
    pf::App::shared().runUntil(0.1);
    cfg_prefs.caretblinkoff = 0;
    mac_msg_reset();
    pf::App::shared().setDelegate(nullptr);
}
