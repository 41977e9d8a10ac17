// The caret's rectangle: its x and width on a line of mixed characters (TAB, "," in alignment
// mode 2), the free caret past the line end snapped to cells (and a font without cells), the
// horizontal scroll at both edges and in a status bar, the shapes, the platform caret's place and
// kind, and the corner of a character in window and screen coordinates in both writing modes.
#include <gtest/gtest.h>

#include <algorithm>

#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawprim.h"
#include "edit/carethit.h"
#include "edit/caretrect.h"
#include "edit/sel.h"
#include "host/focus.h"
#include "tests/edit/editfixture.h"
#include "view/viewkind.h"

using namespace edittest;

class CaretRectTest : public EditTest {
protected:
    static void put_caret(HVIEW v, int64_t n, uint64_t col) {
        v->caretdisp = int32_t(n);
        v->vc.column = col;
        caret_measure_x(v);
    }
};

TEST_F(CaretRectTest, CaretXAndWidthFollowTheMeasurement) {
    std::string s = "a" + sjis("あ") + "\tb,c\n";
    HVIEW v = edit_view(s, 0, false);
    struct Case {
        uint64_t col;
        int32_t width;  // 0: the measured width
    };
    // A TAB is as wide as a standard character, not its extent; "," only in alignment mode 2.
    const Case cases[] = {{0, 0}, {1, 0}, {3, 8}, {4, 0}, {5, 0}};
    for (int mode : {0, 2}) {
        v->alignmode = uint32_t(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " col " << c.col);
            put_caret(v, 1, c.col);
            int32_t x = offset_x(v, 1, int64_t(c.col));
            EXPECT_EQ(v->vc.caretx, x);
            int32_t w = c.width ? c.width : v->measurew;
            if (mode == 2 && c.col == 5) w = 8;
            EXPECT_EQ(v->caretw, w);
            EXPECT_EQ(v->caretox, v->rd.leftmargin + x);
        }
    }
    // The narrow caret is a quarter character wide.
    v->seldisp |= 2;
    put_caret(v, 1, 1);
    EXPECT_EQ(v->caretw, 2);
}

TEST_F(CaretRectTest, FreeCaretPastTheLineEndSnapsToCells) {
    HVIEW v = edit_view("ab\ncd\n", 0, false);
    v->freecaretset = 1;
    v->vc.desiredx = 45;
    put_caret(v, 1, 2);
    EXPECT_EQ(v->vc.caretx, 40);  // cells of 8 px
    v->charspacing = 2;
    put_caret(v, 1, 2);
    EXPECT_EQ(v->vc.caretx, 40);  // cells of 10 px
    v->charspacing = 0;
    // Not at the line end, the narrow caret, no free caret: the measured x.
    put_caret(v, 1, 1);
    EXPECT_EQ(v->vc.caretx, 8);
    v->seldisp |= 2;
    put_caret(v, 1, 2);
    EXPECT_EQ(v->vc.caretx, 16);
    v->seldisp = 0;
    v->freecaretset = 0;
    put_caret(v, 1, 2);
    EXPECT_EQ(v->vc.caretx, 16);
    // A box selection frees the caret; drawing-state bits 25-26 hold it back.
    v->selmode = SELMODE_BOX;
    EXPECT_EQ(caret_past_eol(v), 1);
    v->drawbits = 1u << 25;
    EXPECT_EQ(caret_past_eol(v), 0);
    v->drawbits = 0;
    v->selmode = 0;
    // A font without metrics has no cells: the x stays, nothing divides by zero.
    v->freecaretset = 1;
    v->halfwidth = v->fullwidth = 0;
    put_caret(v, 1, 2);
    EXPECT_EQ(v->vc.caretx, 16);
}

TEST_F(CaretRectTest, HorizontalScrollKeepsTheCaretInTheColumn) {
    std::string line(100, 'x');
    HVIEW v = edit_view(line + "\n", 0);
    RECT cr{};
    GetClientRect(v->hwnd, &cr);
    int32_t W = cr.right - cr.left;  // the text width along the lines
    ASSERT_GT(W, 100);
    put_caret(v, 1, 99);
    // Past the right edge: at least a quarter of the text width beyond the caret.
    int32_t X = v->rd.leftmargin + 99 * 8;
    EXPECT_EQ(v->scrollx, W - (X + W / 4));
    EXPECT_LE(v->caretox + v->scrollx + 8, W);
    // Back into the margin: scrolled back to 0 when possible.
    put_caret(v, 1, 0);
    EXPECT_EQ(v->scrollx, 0);
    // A list keeps three characters beyond the caret, but never scrolls the row's start past
    // the left edge; back at the start it scrolls to 0.
    v->kind = int32_t(VIEWKIND_MENUBAR);
    v->halfwidth = 8;
    v->scrollx = 0;
    put_caret(v, 1, 99);
    EXPECT_EQ(v->scrollx, std::max(W - (X + 3 * 8), -X));
    put_caret(v, 1, 0);
    EXPECT_EQ(v->scrollx, 0);
    // A status bar never keeps an offset.
    v->kind = int32_t(VIEWKIND_STATUSBAR);
    put_caret(v, 1, 99);
    EXPECT_EQ(v->scrollx, 0);
}

TEST_F(CaretRectTest, ShapesByTheSettingsAndTheKeySet) {
    HVIEW v = edit_view("ab\n", 0, false);
    struct Case {
        int shape, overwrite;
        uint32_t keyset;
        int vertical;
        int32_t extent, width;  // for a full size of 20 and a measured width of 8 (C = 8)
    };
    const Case cases[] = {
        {0, 0, 0, 0, 20, 4},           {0, 1, KEYSET_818, 0, 10, 8},      {0, 0, KEYSET_818, 0, 20, 8},
        {0, 0, KEYSET_5743, 0, 10, 8}, {0, 1, KEYSET_5743, 0, 20, 8},     {0, 0, KEYSET_30146, 1, 2, 4},
        {1, 0, 0, 0, 20, 2},           {1, 0, 0, 1, 2, 2},                 {2, 0, 0, 0, 20, 8},
        {3, 0, 0, 0, 10, 8},           {4, 0, 0, 0, 5, 8},                 {5, 0, 0, 0, 1, 8},
        {6, 1, KEYSET_818, 0, 10, 8},  {7, 0, 0, 0, 20, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " keyset " << c.keyset);
        v->overwrite = uint32_t(c.overwrite);
        v->shapeins = v->shapeovr = 0;
        (c.overwrite ? v->shapeovr : v->shapeins) = uint32_t(c.shape);
        v->keyset = c.keyset;
        v->vertical = uint32_t(c.vertical);
        EXPECT_EQ(caret_shape(v), c.shape);
        EXPECT_EQ(caret_shape_extent(v, 20), c.extent);
        EXPECT_EQ(caret_shape_width(v, 8), c.width);
    }
    // Composing: a third of a character wide, whatever the shape.
    v->vertical = 0;
    v->shapeins = 4;
    v->overwrite = 0;
    v->sysimelen = 3;
    v->imestate = 1;
    EXPECT_EQ(caret_shape_width(v, 8), 2);
    EXPECT_EQ(caret_shape_extent(v, 20), 20);
}

TEST_F(CaretRectTest, PlaceMovesTheSystemCaretAndCharRectFindsTheCorner) {
    std::string s = "ab" + sjis("あい") + "c\nline2\n";
    HVIEW v = edit_view(s, 0);
    v->caretvisible = 1;
    v->shapeins = 2;  // a block as wide as the character
    for (uint64_t col = 0; col <= 7; col++) {
        if (col == 3 || col == 5) continue;  // inside a double-byte character
        SCOPED_TRACE(col);
        put_caret(v, 1, col);
        POINT out{};
        ASSERT_EQ(caret_place(v, &out), 1);
        POINT pt{};
        caret_client_point(v, &pt);
        POINT c{-5, -5};
        ASSERT_EQ(caret_char_rect(v, int64_t(col), &c, 0), 1);
        EXPECT_EQ(c.x, pt.x);
        EXPECT_EQ(c.x, v->rd.leftmargin + offset_x(v, 1, int64_t(col)));
        EXPECT_EQ(out.x, c.x);
        EXPECT_EQ(out.y, c.y + v->careth);
        HWND w = v->hwnd;
        EXPECT_EQ(w->caretx - w->insetl, c.x);
        EXPECT_EQ(w->carety - w->insett, c.y);
        EXPECT_EQ(w->caretw, v->caretw);
        EXPECT_TRUE(w->caretbits & WNDC_CARETSHOWN);
    }
    // Shape 5: a one-pixel line under the character.
    v->shapeins = 5;
    put_caret(v, 1, 2);
    caret_place(v, nullptr);
    POINT c5{};
    caret_char_rect(v, 2, &c5, 0);
    EXPECT_EQ(v->hwnd->careth, 1);
    EXPECT_EQ(v->hwnd->carety - v->hwnd->insett, c5.y + v->careth - 1);
    EXPECT_EQ(v->hwnd->caretw, v->caretw);
    v->shapeins = 2;
    // Screen coordinates: the window's origin added.
    POINT c{}, sc{};
    caret_char_rect(v, 2, &c, 0);
    caret_char_rect(v, 2, &sc, 1);
    POINT o{0, 0};
    ClientToScreen(v->hwnd, &o);
    EXPECT_EQ(sc.x, c.x + o.x);
    EXPECT_EQ(sc.y, c.y + o.y);
    // The second line; a position above the top line answers 0 and leaves the point.
    POINT l2{};
    EXPECT_EQ(caret_char_rect(v, 9, &l2, 0), 2);
    EXPECT_EQ(l2.y, c.y + layouttest::kPitch);
    v->toprow = 2;
    POINT keep{-7, -9};
    EXPECT_EQ(caret_char_rect(v, 2, &keep, 0), 0);
    EXPECT_EQ(keep.x, -7);
    EXPECT_EQ(keep.y, -9);
}

TEST_F(CaretRectTest, VerticalWritingUsesTheTurnedFrame) {
    HVIEW v = edit_view("ab" + sjis("あ") + "\n", 0);
    v->vertical = 1;
    v->halfwidth = 8;
    mac_set_window_option(v->hwnd, WOPT_VERTICAL, 1);
    // The window's frame is turned: x along the column, y across the lines from the right edge.
    POINT c{};
    ASSERT_EQ(caret_char_rect(v, 2, &c, 0), 1);
    int32_t along = v->rd.leftmargin + offset_x(v, 1, 2);
    int32_t across = v->rd.topmargin + draw_top_offset(v);
    EXPECT_EQ(c.x, along);
    EXPECT_EQ(c.y, across);
    POINT s{};
    caret_char_rect(v, 2, &s, 1);
    RECT wr{}, cr{};
    GetWindowRect(v->hwnd, &wr);
    GetClientRect(v->hwnd, &cr);
    EXPECT_EQ(s.x, wr.left + (cr.bottom - cr.top) - c.y);
    EXPECT_EQ(s.y, wr.top + c.x);
    // A point in that frame finds the character again.
    POINT in{c.x + 1, c.y + 1};
    EXPECT_EQ(view_pos_from_point(v, &in), 2);
    // The system caret: a bar a third of a character thick along the column, the line's height
    // across it, at the character's corner.
    v->caretvisible = 1;
    v->shapeins = 1;
    put_caret(v, 1, 2);
    POINT out{};
    caret_place(v, &out);
    HWND w = v->hwnd;
    EXPECT_EQ(w->caretw, 8 / 3);
    EXPECT_EQ(w->careth, v->careth);
    EXPECT_EQ(w->caretx - w->insetl, c.x);
    EXPECT_EQ(w->carety - w->insett, c.y);
    EXPECT_EQ(out.x, along + 8 / 3);
    EXPECT_EQ(out.y, across + v->careth);
}

TEST_F(CaretRectTest, ZoomScalesAboutTheRowOrigin) {
    std::string s = "ab" + sjis("あい") + "c\nline2\n";
    for (int vertical : {0, 1}) {
        SCOPED_TRACE(vertical);
        HVIEW v = edit_view(s, 0);
        v->vertical = uint32_t(vertical);
        mac_set_window_option(v->hwnd, WOPT_VERTICAL, vertical);
        v->caretvisible = 1;
        v->shapeins = 2;
        v->rd.leftmargin = 6;
        POINT c1[8], c2[8];
        for (int zoom : {100, 200}) {
            v->zoom = uint8_t(zoom);
            for (int col : {0, 2, 6}) {
                POINT& c = (zoom == 100 ? c1 : c2)[col];
                ASSERT_EQ(caret_char_rect(v, col, &c, 0), 1);
                put_caret(v, 1, uint64_t(col));
                caret_place(v, nullptr);
                HWND w = v->hwnd;
                EXPECT_EQ(w->caretx - w->insetl, c.x) << zoom << " " << col;
                EXPECT_EQ(w->carety - w->insett, c.y) << zoom << " " << col;
                // Both sizes zoomed: across the lines the line's height, along them the block's
                // width (capped at the line pitch in vertical writing).
                int32_t z = zoom / 100;
                EXPECT_EQ(w->careth, z * v->careth);
                EXPECT_EQ(w->caretw, z * (vertical ? std::min(v->caretw, v->linepitch) : v->caretw));
            }
        }
        // The origin stays; distances from it double.
        EXPECT_EQ(c2[0].x, c1[0].x);
        EXPECT_EQ(c2[0].y, c1[0].y);
        EXPECT_EQ(c2[6].x - c2[0].x, 2 * (c1[6].x - c1[0].x));
        // The second line starts twice as far across.
        POINT l1{}, l2{};
        caret_char_rect(v, 8, &l2, 0);
        v->zoom = 100;
        caret_char_rect(v, 8, &l1, 0);
        EXPECT_EQ(l2.y - c2[0].y, 2 * (l1.y - c1[0].y));
        v->zoom = 0;
    }
}

TEST_F(CaretRectTest, CaretHeightLeavesTheSpacingBelowOutAndTheLineEndHasAWidth) {
    HVIEW v = edit_view("ab\ncd\n", 0, false);
    v->linepitch = layouttest::kPitch + 6;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    put_caret(v, 1, 1);
    EXPECT_EQ(view_line(v, 1, 0)->height, layouttest::kPitch + 6);
    EXPECT_EQ(v->careth, v->lineheight);
    // At the line end the renderer measures no character: the caret takes a character's width.
    put_caret(v, 1, 2);
    EXPECT_EQ(v->caretw, 8);
}

TEST_F(CaretRectTest, TheSecondColumnsCornersHitTheirOwnLines) {
    std::string s;
    for (int k = 0; k < 30; k++) s += "l" + std::to_string(k) + "\tv\n";
    HVIEW v = edit_view(s, 0);
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 300, 100, SWP_NOZORDER);
    v->columns = 2;
    v->columngap = 20;
    v->wrapwidth = 280;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    // A line of the second column, found by a point in it.
    POINT in{150 + 5, 25};
    POINT rel{};
    int64_t n = view_hittest(v, &in, &rel, 0);
    ASSERT_GT(n, 1);
    int64_t pos = int64_t(view_line(v, n, 0)->pos) + 1;
    POINT c{};
    ASSERT_EQ(caret_char_rect(v, pos, &c, 0), n);
    EXPECT_GE(c.x, 150);
    POINT at{c.x + 1, c.y + 1};
    EXPECT_EQ(view_hittest(v, &at, nullptr, 0), n);
    EXPECT_EQ(view_pos_from_point(v, &at), pos);
    // The caret there has the same corner.
    put_caret(v, n, 1);
    POINT pt{};
    caret_client_point(v, &pt);
    EXPECT_EQ(pt.x, c.x);
    // The popup point: below the line, at its fourth TAB field or its start.
    POINT f{};
    ASSERT_EQ(caret_field_point(v, &f), 1);
    POINT o{0, 0};
    ClientToScreen(v->hwnd, &o);
    EXPECT_EQ(f.x - o.x, c.x - 8);
    EXPECT_EQ(f.y - o.y, c.y + layouttest::kPitch);
}

TEST_F(CaretRectTest, FieldPointStandsAtTheFourthField) {
    HVIEW v = edit_view("a\tbb\tc\tddd\te\n", 0);
    put_caret(v, 1, 0);
    POINT f{}, c{};
    ASSERT_EQ(caret_field_point(v, &f), 1);
    caret_char_rect(v, 7, &c, 1);  // "ddd"
    EXPECT_EQ(f.x, c.x);
    EXPECT_EQ(f.y, c.y + layouttest::kPitch);
}

TEST_F(CaretRectTest, CreateCaretKindFollowsTheColourMode) {
    HVIEW v = edit_view("a\n", 0);
    struct Case {
        uint32_t mode, ime;
        int expect;
    };
    const Case cases[] = {{0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {2, 0, 1}, {2, 1, 0}};
    for (const Case& c : cases) {
        v->caretcolor = c.mode;
        v->imemode = c.ime;
        EXPECT_EQ(caret_kind_flag(v), c.expect) << c.mode << " " << c.ime;
    }
    EXPECT_EQ(caret_create(v, 3, 4), 1);
    EXPECT_EQ(v->hwnd->caretw, 3);
}
