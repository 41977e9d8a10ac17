// Column, row and spread geometry of a view, and where painting fills beside and below its lines.
#include <gtest/gtest.h>

#include "draw/pagegeom.h"
#include "host/geom.h"
#include "platform/headless.h"
#include "tests/draw/paintfixture.h"

using namespace painttest;

TEST_F(PaintTest, ColumnsRowsAndSpreads) {
    HVIEW v = make("x\n", 400, 200);
    v->wrapwidth = 320;
    EXPECT_EQ(draw_column_x(v, 0), 0);
    EXPECT_EQ(draw_column_x(v, 1), 400);  // at the count: the text's right edge, the window's
    EXPECT_EQ(draw_column_right(v, 0), 320);
    v->columns = 2;
    v->columngap = 20;
    EXPECT_EQ(draw_column_x(v, 1), 170);
    EXPECT_EQ(draw_column_right(v, 1), 320);
    EXPECT_EQ(draw_column_x(v, 2), 400);
    v->rd.override = 1;  // a block with its own count
    EXPECT_EQ(draw_column_x(v, 1), 400);
    v->rd.override = 0;
    EXPECT_EQ(view_column_y(v, 1), 200);
    v->rd.topmargin = 30;
    EXPECT_EQ(view_usable_extent(v), 170);
    EXPECT_EQ(view_column_y(v, 2), 340);
    v->rd.rows = 3;
    v->rd.rowheight = 50;
    v->rd.rowgap = 5;
    EXPECT_EQ(view_row_y(v, 1), 55);
    EXPECT_EQ(view_row_y(v, 9), 165);  // at most the row count
    EXPECT_EQ(view_rows_extent(v), 160);
    EXPECT_EQ(view_column_y(v, 1), 50);
    v->rd.spreadgap = 12;
    EXPECT_EQ(view_lineheight_n(v, 0), 0);
    EXPECT_EQ(view_lineheight_n(v, 1), 412);  // the last column's edge and the gap
    v->vertical = 1;
    EXPECT_EQ(view_lineheight_n(v, 2), 2 * (160 + 12));
    // Print layout and mirrored pages.
    EXPECT_EQ(view_is_print_layout(v), 0);
    v->rd.printpreview = 1;
    v->printlayout = 1;
    EXPECT_EQ(view_is_print_layout(v), 1);
    EXPECT_EQ(view_is_mirror_page(v), 0);
    v->rd.mirrored = 1;
    v->rd.pagebase = 2;
    EXPECT_EQ(view_is_mirror_page(v), 1);
    v->rd.pagebase = 3;
    EXPECT_EQ(view_is_mirror_page(v), 0);
    v->rd.twopages = 1;
    v->rd.spread = 1;
    EXPECT_EQ(view_is_mirror_page(v), 1);
    EXPECT_EQ(view_diary_weeks(v, 0), 3);
    EXPECT_EQ(draw_column_x(nullptr, 1), 0);
}

TEST_F(PaintTest, PaintAllFillsBelowTheText) {
    // Two rows of text in a 100 px window: the whole window below them takes the background,
    // also over what an earlier paint left there.
    HVIEW v = make("a\nb", 200, 100);
    v->textbg = 0xFFFFFF;
    v->colorsok = 1;
    win = v->hwnd;
    paintWith([&](HWND w) {
        paint_color(w, -5, -5, 205, 105, 0x0000FF);
        EXPECT_EQ(draw_paint(v, PAINT_ALL), 2);
    });
    auto* h = pf::headless();
    for (int y : {0, 25, 39, 40, 70, 99}) EXPECT_EQ(h->pixel(*v->hwnd->nsview, 150, y), 0xFFFFFFFFu) << y;
    EXPECT_EQ(handed().size(), 2u);
    EXPECT_EQ(v->drawcolx, 0);  // column x and index are 0 between walks
    EXPECT_EQ(v->rd.colindex, 0);
}

// A vertical window answers its client rectangle in its turned frame: the extent across the
// lines is still the screen width, along them the screen height, and a paint of the whole client
// fills up to the far (left) edge, also where no column stands.
TEST_F(PaintTest, AVerticalWindowsExtentsAreItsScreenSides) {
    HVIEW v = make("a\nb", 100, 100);
    mac_set_window_option(v->hwnd, 1033580, 1);
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 230, 100, SWP_NOZORDER);
    v->vertical = 1;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    EXPECT_EQ(view_text_extent(v), 230);
    EXPECT_EQ(draw_column_x(v, 1), 100);
    v->textbg = 0xFFFFFF;
    v->colorsok = 1;
    win = v->hwnd;
    RECT all{};
    GetClientRect(v->hwnd, &all);
    paintWith([&](HWND w) {
        paint_color(w, -5, -5, 235, 235, 0x0000FF);
        draw_paint(v, PAINT_RECT, reinterpret_cast<intptr_t>(&all));
    });
    auto* h = pf::headless();
    for (int x : {2, 20, 100, 180}) EXPECT_EQ(h->pixel(*v->hwnd->nsview, x, 90), 0xFFFFFFFFu) << x;
}
