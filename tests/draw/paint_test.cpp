// The paint walk measured against a model that stacks the visible rows into columns, and the scope
// of its paints: which lines it hands to draw_line.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "draw/pagegeom.h"
#include "frame/AppDelegate.h"
#include "host/geom.h"
#include "tests/draw/paintfixture.h"
#include "view/displine.h"
#include "view/redraw.h"

using namespace painttest;

namespace {

// What the window shows, stacked from the row heights without the walk: each visible row goes on
// at the bottom of its column; a row that reaches the column's height closes the column, and in
// the last column ends the page (counted when it fits exactly or stands alone).
struct Model {
    struct Placed {
        int64_t n;
        int col;
        int32_t y, h;
    };
    int cols = 1;
    int32_t H = 0;
    std::vector<int32_t> cx, cright;  // column x and text right edge; cx[cols] the text's end
    std::vector<Placed> placed;
    std::map<int64_t, int32_t> offset;  // every walked row: its offset from the first column's top
    int64_t top = 1, stop = 1;

    void stack(HVIEW v) {
        int64_t total = view_line_total(v);
        int col = 0;
        int32_t y = 0;
        for (int64_t n = top; n <= total; n++) {
            const DISPLINE* r = view_line(v, n, 0);
            offset[n] = col * H + y;
            if (r->flags & DLF_HIDDEN) continue;
            placed.push_back({n, col, y, r->height});
            y += r->height;
            if (y >= H) {
                if (col == cols - 1) {
                    stop = y == H || y == r->height ? n + 1 : n;
                    return;
                }
                col++;
                y = 0;
            }
        }
        stop = total + 1;
    }
    int64_t count() const { return stop - top; }
    int64_t count_full() const {
        int64_t k = 0;
        for (auto& p : placed) k += p.h > 0 && p.y + p.h <= H;
        return k;
    }
    int32_t line_y(int64_t k) const {
        auto it = offset.find(top + k);
        return it == offset.end() ? cols * H : it->second;
    }
    // The row under (along x, across y), and the point within it.
    int64_t hit(int32_t x, int32_t y, POINT* out) const {
        for (auto& p : placed) {
            int c = p.col;
            if ((c != 0 && x < cx[c]) || x >= cx[c + 1] || y >= p.y + p.h) continue;
            *out = {x - cx[c], x > cright[c] ? -1 : y - p.y};
            return p.n;
        }
        return 0;
    }
};

}  // namespace

TEST_F(PaintTest, MeasuresAsTheModelStacks) {
    std::mt19937 rng(2507);
    const int32_t heights[] = {20, 20, 20, 34, 28, 0, -1, 20, 13};  // -1: hidden
    for (int round = 0; round < 120; round++) {
        bool vertical = round % 2;
        int cols = 1 + (round / 2) % 2;
        int32_t H = std::uniform_int_distribution<int32_t>(25, 260)(rng);
        HVIEW v = make(lines(30), 400, H, vertical);
        v->columns = cols;
        v->columngap = 10;
        v->wrapwidth = 330;
        int64_t total = view_line_total(v);
        for (int64_t n = 1; n <= total; n++) {
            DISPLINE* r = view_line(v, n, 0);
            int32_t h = heights[std::uniform_int_distribution<int>(0, 8)(rng)];
            // Rounds of plain rows give exact fits and cut rows at every height.
            if (round % 5 == 0) h = 20;
            if (h < 0) r->flags |= DLF_HIDDEN;
            r->height = uint16_t(std::max(h, 0));
        }
        v->toprow = int32_t(std::uniform_int_distribution<int64_t>(1, total)(rng));

        Model m;
        m.cols = cols;
        m.H = H;
        m.top = v->toprow;
        int32_t cw = cols == 1 ? 330 : (330 - 10) / 2;
        for (int c = 0; c < cols; c++) {
            m.cx.push_back(c * (cw + 10));
            m.cright.push_back(c * (cw + 10) + cw);
        }
        m.cx.push_back(std::max(cols * cw + (cols - 1) * 10, 400));
        m.stack(v);
        SCOPED_TRACE(testing::Message() << "round " << round << " H " << H << " cols " << cols << " vertical "
                                        << vertical << " top " << v->toprow);

        EXPECT_EQ(draw_paint(v, PAINT_COUNT), m.count());
        EXPECT_EQ(draw_paint(v, PAINT_COUNT_FULL), m.count_full());
        for (int64_t k = 0; k <= total - v->toprow + 2; k++) {
            ASSERT_EQ(draw_paint(v, PAINT_LINE_Y, intptr_t(k)), m.line_y(k)) << "k " << k;
            EXPECT_EQ((v->rd.pflags & PF_NOTSHOWN) != 0, m.offset.count(m.top + k) == 0) << "k " << k;
        }
        const int32_t xs[] = {-3, 5, cw - 1, cw + 3, cw + 15, m.cx[cols] - 1, m.cx[cols] + 2, 340};
        for (int32_t x : xs)
            for (int32_t y = -4; y <= H + 4; y += 3) {
                POINT want{}, got{-7, -7};
                int64_t n = m.hit(x, y, &want);
                // A vertical view's client points are turned already: x down the column, y
                // leftwards from the right edge.
                ASSERT_EQ(draw_paint(v, PAINT_HIT_LINE, x, y, &got), n) << "x " << x << " y " << y;
                if (n) {
                    EXPECT_EQ(got.x, want.x) << "x " << x << " y " << y;
                    EXPECT_EQ(got.y, want.y) << "x " << x << " y " << y;
                }
            }
        EXPECT_TRUE(handed().empty());  // measuring draws nothing
    }
}

TEST_F(PaintTest, EdgesOfTheColumn) {
    // Five rows of 20 px fill 100 px exactly; at 110 the sixth is cut.
    HVIEW v = make(lines(9), 400, 100);
    EXPECT_EQ(draw_paint(v, PAINT_COUNT), 5);
    EXPECT_EQ(draw_paint(v, PAINT_COUNT_FULL), 5);
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 400, 110, SWP_NOZORDER);
    EXPECT_EQ(draw_paint(v, PAINT_COUNT), 5);
    EXPECT_EQ(draw_paint(v, PAINT_COUNT_FULL), 5);
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 5), 100);  // the cut row is shown
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 6), 110);  // below the window: columns x height
    EXPECT_TRUE(v->rd.pflags & PF_NOTSHOWN);
    // A row taller than the window stands alone and counts.
    view_line(v, 1, 0)->height = 300;
    EXPECT_EQ(draw_paint(v, PAINT_COUNT), 1);
    EXPECT_EQ(draw_paint(v, PAINT_COUNT_FULL), 0);
    view_line(v, 1, 0)->height = 20;
    // A hidden row answers the next walked one.
    view_line(v, 3, 0)->flags |= DLF_HIDDEN;
    view_line(v, 3, 0)->height = 0;
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 2), 40);
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 3), 40);
    // Above the first row: the first row, with a negative y; right of the text edge: y -1.
    v->wrapwidth = 200;
    POINT pt{};
    EXPECT_EQ(draw_paint(v, PAINT_HIT_LINE, 30, -6, &pt), 1);
    EXPECT_EQ(pt.x, 30);
    EXPECT_EQ(pt.y, -6);
    EXPECT_EQ(draw_paint(v, PAINT_HIT_LINE, 250, 45, &pt), 4);  // rows 1, 2, 4: 45 lies in row 4
    EXPECT_EQ(pt.y, -1);
    POINT wpt{250, 45};
    EXPECT_EQ(view_hittest(v, &wpt, &pt, 0), 4);
    EXPECT_EQ(view_line_y(v, 1), 20);
    EXPECT_EQ(view_month_linecount(v), draw_paint(v, PAINT_COUNT));
    EXPECT_EQ(draw_paint(v, PAINT_PRINT), draw_paint(v, PAINT_COUNT));
    EXPECT_TRUE(handed().empty());
}

TEST_F(PaintTest, KeepWholeMovesACutLineToTheNextColumn) {
    // Two columns 50 px high: the third row would be cut at the bottom of the first.
    HVIEW v = make(lines(9), 400, 50);
    v->columns = 2;
    v->columngap = 20;
    v->wrapwidth = 320;  // columns of 150 px, the second at 170
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 2), 40);  // cut, it stays
    EXPECT_EQ(draw_paint(v, PAINT_COUNT), 5);       // rows 4 and 5 in the second column
    v->rd.keepwhole = 1;
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 2), 50);  // the second column's top
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 3), 70);
    EXPECT_EQ(draw_paint(v, PAINT_COUNT), 4);       // row 5 does not fit the second column
    EXPECT_EQ(draw_paint(v, PAINT_COUNT_FULL), 4);
    // Below the last row of the last column: that row answers.
    POINT pt{};
    EXPECT_EQ(draw_paint(v, PAINT_HIT_LINE, 200, 45, &pt), 4);
    EXPECT_EQ(pt.x, 30);
    EXPECT_EQ(pt.y, 25);
    EXPECT_EQ(draw_paint(v, PAINT_HIT_LINE, 100, 45, &pt), 0);  // below the first column's rows
}

TEST_F(PaintTest, ScopeOfPaints) {
    HVIEW v = make(lines(20), 400, 200);
    auto paint_rect = [&](RECT rc) {
        handed().clear();
        win = v->hwnd;
        paintWith([&](HWND) { draw_paint(v, PAINT_RECT, reinterpret_cast<intptr_t>(&rc)); });
        std::vector<int64_t> ns;
        for (auto& h : handed()) ns.push_back(h.n);
        return ns;
    };
    // Rows of 20 px: [45, 85) meets rows 3, 4 and 5; [40, 60) only row 3.
    EXPECT_EQ(paint_rect({0, 45, 400, 85}), (std::vector<int64_t>{3, 4, 5}));
    EXPECT_EQ(paint_rect({0, 40, 400, 60}), (std::vector<int64_t>{3}));
    EXPECT_EQ(paint_rect({0, 195, 10, 230}), (std::vector<int64_t>{10}));
    // Two columns of 150 px: a rectangle right of the first holds only second-column rows.
    v->columns = 2;
    v->columngap = 20;
    v->wrapwidth = 320;
    EXPECT_EQ(paint_rect({200, 0, 300, 30}), (std::vector<int64_t>{11, 12}));
    EXPECT_EQ(paint_rect({100, 0, 160, 30}), (std::vector<int64_t>{1, 2}));  // the gap is the first column's
    v->columns = 1;

    // A vertical view's update rectangle comes turned: along the column, then across.
    HVIEW down = make(lines(20), 400, 200, true);
    handed().clear();
    win = down->hwnd;
    RECT turned{0, 45, 400, 85};
    paintWith([&](HWND) { draw_paint(down, PAINT_RECT, reinterpret_cast<intptr_t>(&turned)); });
    ASSERT_EQ(handed().size(), 3u);
    EXPECT_EQ(handed()[0].n, 3);
    EXPECT_EQ(handed()[2].n, 5);

    // PAINT_LINES: to the end of the window with last -1; nothing with last above the top.
    handed().clear();
    EXPECT_EQ(draw_paint(v, PAINT_LINES, 7, -1), 10);
    std::vector<int64_t> ns;
    for (auto& h : handed()) ns.push_back(h.n);
    EXPECT_EQ(ns, (std::vector<int64_t>{7, 8, 9, 10}));
    v->toprow = 5;
    handed().clear();
    EXPECT_EQ(draw_paint(v, PAINT_LINES, 1, 4), 0);
    EXPECT_TRUE(handed().empty());
    EXPECT_EQ(draw_paint(v, PAINT_LINES, 1, 6), 10);
    EXPECT_EQ(handed().size(), 2u);
    v->toprow = 1;

    // The suppress bit: every code answers 0.
    v->rd.suppress = 1;
    for (int code : {PAINT_ALL, PAINT_COUNT, PAINT_LINE_Y, PAINT_LINES, PAINT_TAIL, PAINT_COUNT_FULL, PAINT_COUNT_DIARY,
                     PAINT_HIT_LINE, PAINT_RECT, PAINT_PRINT})
        EXPECT_EQ(draw_paint(v, code, 1, 2), 0) << code;
    v->rd.suppress = 0;
    // A locked paint answers 0 and leaves the repaint pending; measuring is not locked.
    v->redrawlock = 1;
    handed().clear();
    RECT rc{0, 0, 400, 200};
    EXPECT_EQ(draw_paint(v, PAINT_RECT, reinterpret_cast<intptr_t>(&rc)), 0);
    EXPECT_EQ(v->repaintreq, 1u);
    EXPECT_TRUE(handed().empty());
    EXPECT_EQ(draw_paint(v, PAINT_COUNT), 10);
    v->redrawlock = 0;
    // No view, no text, a bulk change: 0.
    EXPECT_EQ(draw_paint(nullptr, PAINT_COUNT), 0);
    v->text->bulk = 1;
    EXPECT_EQ(draw_paint(v, PAINT_COUNT), 0);
    v->text->bulk = 0;
}

TEST_F(PaintTest, HoverFollowsThePointerOnTheCaretLine) {
    HVIEW v = make(lines(6), 300, 120);
    v->rd.hovermode = 2;
    v->caretdisp = 2;
    RECT wr{};
    GetWindowRect(v->hwnd, &wr);
    int sw = 0, sh = 0;
    mac_screen_size(&sw, &sh);
    auto point_at = [&](int x, int y) {
        mac_cursor_x = wr.left + x;
        mac_cursor_y = sh - (wr.top + y);
    };
    point_at(40, 25);  // line 2, the caret line
    draw_paint(v, PAINT_COUNT);
    EXPECT_EQ(v->rd.hover, 0);  // measuring leaves it
    draw_paint(v, PAINT_ALL);
    EXPECT_EQ(v->rd.hover, 2);
    point_at(40, 45);  // line 3
    v->rd.hovershown = 1;
    draw_paint(v, PAINT_ALL);
    EXPECT_EQ(v->rd.hover, 0);
    EXPECT_EQ(v->rd.hovershown, 0u);
    point_at(400, 25);  // outside the window
    draw_paint(v, PAINT_ALL);
    EXPECT_EQ(v->rd.hover, 0);
}

TEST_F(PaintTest, PageModeBreaks) {
    HVIEW v = make(lines(12), 400, 100);
    v->columns = 2;
    v->columngap = 20;
    v->wrapwidth = 320;
    v->rd.pagemodes = 1;
    v->headmarks = 1;  // breaks are looked ahead for in styled texts and with heading marks
    // A break before row 3 closes the first column after row 2.
    view_line(v, 3, 0)->kindbits |= DLK_BREAKBEFORE;
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 2), 100);  // the second column's top
    EXPECT_TRUE(view_line(v, 3, 0)->kindbits & DLK_COLTOP);
    EXPECT_FALSE(view_line(v, 2, 0)->kindbits & DLK_COLTOP);
    // A page-break row ends the page after it.
    view_line(v, 5, 0)->kindbits |= DLK_PAGEBREAK;
    EXPECT_EQ(draw_paint(v, PAINT_COUNT), 5);
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 5), 200);  // not shown: columns x height
    // Outside the page modes neither counts.
    v->rd.pagemodes = 0;
    EXPECT_EQ(draw_paint(v, PAINT_COUNT), 10);
}

namespace {
int heading_at_line5(HTEXT t, int64_t pos) {
    // "line 5" starts after four lines of 7 bytes.
    return pos == 28 && t ? 1 : 0;
}
}  // namespace

TEST_F(PaintTest, KeepHeadingsWithTheirText) {
    HVIEW v = make(lines(12), 400, 100);
    v->columns = 2;
    v->columngap = 20;
    v->wrapwidth = 320;
    v->rd.pagemodes = 1;
    v->headmarks = 1;
    layout_set_heading_proc(heading_at_line5);
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 4), 80);  // the heading row 5 at the column's foot
    v->rd.keepheads = 1;
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 4), 100);  // moved on with the rows after it
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 3), 60);
    layout_set_heading_proc(nullptr);
    EXPECT_EQ(draw_paint(v, PAINT_LINE_Y, 4), 80);
}
