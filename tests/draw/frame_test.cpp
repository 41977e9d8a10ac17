// What a display line gets around its text: the frame of a styled paragraph, the wrap guide, the
// group and page separators and the column frame with the clip it gives the painter; and the page
// a display line falls on.
#include <cstring>

#include "draw/drawframe.h"
#include "draw/drawstate.h"
#include "draw/headstyle.h"
#include "draw/pagegeom.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "tests/draw/drawfixture.h"

using namespace drawtest;

namespace {

constexpr uint32_t kGrey = 0x808080, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;
constexpr uint32_t px(uint32_t bgr) {
    return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

class FrameTest : public DrawTest {
protected:
    HVIEW v = nullptr;
    int32_t S = 1000;

    void SetUp() override {
        DrawTest::SetUp();
        v = doc("a\n");
        S = v->unitscale;
        v->colorsok = 1;
        v->textbg = 0xFFFFFF;
        v->textfg = 0;
        v->drawtop = 0;
        v->drawheight = 40;
        v->drawgap = 0;
        v->rd.underline = INT32_MAX;
        v->wrapwidth = 200;  // a 200 px column in the 300 px window
    }
    // Runs what draws inside a paint of the view on paper of the colour, the row origin at
    // (ox, oy) of the window.
    template <class F> void on(uint32_t paper, F&& what, int ox = 0, int oy = 0) {
        win = v->hwnd;
        paintWith([&](HWND dc) {
            v->paintdc = dc;
            HBRUSH b = CreateSolidBrush(paper);
            HGDIOBJ old = SelectObject(dc, b);
            Rectangle(dc, -5, -5, 1000, 800);
            SelectObject(dc, old);
            DeleteObject(b);
            SetViewportOrgEx(dc, ox, oy, nullptr);
            what();
            SetViewportOrgEx(dc, 0, 0, nullptr);
            v->paintdc = nullptr;
        });
    }
    uint32_t pixel(int x, int y) { return pf::headless()->pixel(*v->hwnd->nsview, x + v->hwnd->insetl, y + v->hwnd->insett); }
    // The colours of column x from y0 to y1 (exclusive), as a string of letters: w white, g grey,
    // r red, b blue, G green, . anything else.
    std::string column(int x, int y0, int y1) {
        std::string s;
        for (int y = y0; y < y1; y++) {
            uint32_t p = pixel(x, y);
            s += p == px(0xFFFFFF) ? 'w' : p == px(kGrey) ? 'g' : p == px(kRed) ? 'r' : p == px(kBlue) ? 'b' : p == px(kGreen) ? 'G' : '.';
        }
        return s;
    }
};

HEADSTYLE style_of(uint16_t flags) {
    HEADSTYLE hs{};
    hs.flags = flags;
    hs.bandcolor = kRed;
    hs.rulecolor = kBlue;
    hs.side[2].margin = 6;  // space above
    hs.side[2].band = 2;    // top band
    hs.side[3].margin = 5;  // space below
    return hs;
}

TEST_F(FrameTest, ParagraphSpacingBandsAndRule) {
    struct Case {
        const char* what;
        uint16_t flags;
        bool above, below, noframes;
        int32_t under;
        const char* rows;  // rows 0 to 39 at x 10
    };
    const Case cases[] = {
        // The host fills a rectangle from the row above its top; its inclusive fills end at their
        // bottom row: the 6 rows of spacing show as 5 under the band's 3.
        {"first line: 6 px of background above the 2 px band", 0, true, false, false, INT32_MAX,
         "wwwwwrrrgggggggggggggggggggggggggggggggg"},
        {"a later line of the paragraph", 0, false, false, false, INT32_MAX, "gggggggggggggggggggggggggggggggggggggggg"},
        {"last line: space below, the rule on its top row", HSF_RULE, false, true, false, INT32_MAX,
         "ggggggggggggggggggggggggggggggggggwbwwww"},
        {"no-frame style", HSF_NOFRAME, true, true, false, INT32_MAX, "gggggggggggggggggggggggggggggggggggggggg"},
        {"frames suppressed in the view", 0, true, true, true, INT32_MAX, "gggggggggggggggggggggggggggggggggggggggg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HEADSTYLE hs = style_of(c.flags);
        DRAWSTATE ds{};
        ds.space_above = c.above ? 8 : 0;
        ds.space_below = c.below ? 5 : 0;
        v->rd.noframes = c.noframes;
        on(kGrey, [&] { draw_paragraph_frame(v, &hs, &ds, 0, 300 * S, 0, c.under, c.above); });
        EXPECT_EQ(column(10, 0, 40), c.rows);
        EXPECT_EQ(hs.bandbrush, nullptr) << "the brushes are given back";
    }
    v->rd.noframes = 0;
    // The right band runs down the right end of the column, inside the spacing.
    HEADSTYLE hs = style_of(0);
    hs.side[1].band = 4;
    DRAWSTATE ds{};
    ds.space_above = 8;
    const int32_t R = draw_column_right(v, 0);
    // The window's fills are turned on for the frame and left as they were.
    on(kGrey, [&] {
        mac_set_window_option(v->hwnd, 846416, 0);
        draw_paragraph_frame(v, &hs, &ds, 0, 300 * S, 0, INT32_MAX, 1);
    });
    EXPECT_EQ(column(R - 1, 0, 12), "wwwwwrrrrrrr");
    EXPECT_EQ(column(R - 5, 0, 12), "wwwwwrrrgggg");
    EXPECT_EQ(mac_get_window_option(v->hwnd, 846416), 0);
    mac_set_window_option(v->hwnd, 846416, 1);
}

TEST_F(FrameTest, SeparatorRows) {
    struct Case {
        int32_t gap, under, y;
    };
    // y = line top + line height - 2, one lower below a gap of 2, one higher onto the underline row.
    const Case cases[] = {{1, INT32_MAX, 39}, {0, INT32_MAX, 39}, {2, INT32_MAX, 38}, {3, INT32_MAX, 38}, {1, 39, 38}, {2, 38, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " under " << c.under);
        v->drawgap = c.gap;
        on(0xFFFFFF, [&] { draw_line_separator(v, SEP_GROUP, 0, 200, 0, c.under); });
        std::string col = column(50, 0, 40);
        EXPECT_EQ(col.find_first_not_of('w'), size_t(c.y)) << col;
        EXPECT_EQ(col.find_last_not_of('w'), size_t(c.y)) << col;
    }
    // A page's end: across the column to a character past its right end, with a tick up there.
    v->drawgap = 1;
    v->rd.undercolor = kBlue;
    const int32_t e = draw_column_right(v, 0) + v->halfwidth;
    on(0xFFFFFF, [&] { draw_line_separator(v, SEP_PAGE, 0, 0, 0, INT32_MAX); });
    EXPECT_EQ(pixel(5, 39), px(kBlue));
    EXPECT_EQ(pixel(e - 1, 39), px(kBlue));
    EXPECT_EQ(pixel(e + 1, 39), px(0xFFFFFF));
    const int32_t lh = v->lineheight;
    EXPECT_EQ(column(e, 39 - lh / 2 - 1, 39), "w" + std::string(size_t(lh / 2), 'b'));
}

TEST_F(FrameTest, ColumnFrameAndTheClipItGivesThePainter) {
    v->rd.colframes = 1;
    RECT f{};
    ASSERT_EQ(view_column_frame(v, 0, &f, 0), 1);
    const int32_t lh = v->lineheight, cw = v->halfwidth;
    EXPECT_EQ(f.left, -cw);
    EXPECT_EQ(f.right, draw_column_right(v, 0) + cw);
    EXPECT_EQ(f.top, -(lh / 2 + 3));
    EXPECT_EQ(f.bottom, view_rows_extent(v) + lh / 2 + 3);
    // Code 0 draws the four sides in the text colour, or in the frame colour when set.
    v->textfg = kGreen;
    const int ox = 40, oy = 40;
    for (bool own : {false, true}) {
        v->rd.framecolored = own;
        v->rd.framecolor = kBlue;
        const uint32_t want = px(own ? kBlue : kGreen);
        on(0xFFFFFF, [&] { draw_column_frame_clip(v, CFC_FRAME); }, ox, oy);
        EXPECT_EQ(pixel(ox + f.left, oy + 10), want);
        EXPECT_EQ(pixel(ox + 10, oy + f.top), want);
        EXPECT_EQ(pixel(ox + 10, oy + 10), px(0xFFFFFF));
    }
    v->rd.framecolored = 0;
    // Code 2: the right side over the line band only.
    v->drawtop = 60;
    v->drawheight = 20;
    on(0xFFFFFF, [&] { draw_column_frame_clip(v, CFC_SIDES); }, ox, 0);
    const int rx = ox + f.right;
    EXPECT_EQ(column(rx, 58, 82), "ww" + std::string(20, 'G') + "ww");
    // The clip codes.
    draw_column_frame_clip(v, CFC_CLIPRIGHT);
    EXPECT_TRUE(v->rd.clipx);
    EXPECT_EQ(v->rd.frameclipx, f.right);
    draw_column_frame_clip(v, CFC_CLIPTOP);
    EXPECT_TRUE(v->rd.clipy);
    EXPECT_EQ(v->rd.frameclipy, f.top);
    v->rd.colframes = 0;  // 0x100 clears whatever was set, frames on or off
    draw_column_frame_clip(v, CFC_CLEAR);
    EXPECT_FALSE(v->rd.clipx || v->rd.clipy);
    draw_column_frame_clip(v, CFC_CLIPRIGHT);
    EXPECT_FALSE(v->rd.clipx) << "no frames, no clip";
    v->rd.colframes = 1;
    v->printjob = 1;  // a printing view takes no clip
    draw_column_frame_clip(v, CFC_CLIPRIGHT);
    EXPECT_FALSE(v->rd.clipx);
    v->printjob = 0;
}

TEST_F(FrameTest, TextStopsAtTheFrameClip) {
    const std::u16string s = u"abcdefghijklmnop";
    auto drawn = [&](bool clip) {
        v->rd.clipx = clip;
        v->rd.frameclipx = 30;
        std::u16string out;
        win = v->hwnd;
        for (const auto& r : paintWith([&](HWND dc) {
                 v->paintdc = dc;
                 draw_textout(v, dc, 0, 0, reinterpret_cast<const uint16_t*>(s.data()), int(s.size()), nullptr, 0);
                 v->paintdc = nullptr;
             }))
            if (r.kind == pf::DrawRecord::TextLine) out += r.text;
        v->rd.clipx = 0;
        return out;
    };
    EXPECT_EQ(drawn(false), s);
    const std::u16string cut = drawn(true);
    EXPECT_FALSE(cut.empty());
    EXPECT_LT(cut.size(), s.size());
    EXPECT_EQ(s.compare(0, cut.size(), cut), 0);
}

TEST_F(FrameTest, WrapGuideAtTheWrapColumn) {
    v->rd.wrapguide = 1;
    v->rd.auxcolor = kRed;
    v->wrapchars = 10;
    v->charspacing = 1;
    const int32_t full = v->fullwidth;
    const int32_t x = 20 + (full + 2) * 10 / 2;
    on(0xFFFFFF, [&] { draw_wrap_guide(v, 20 * S, 0); });
    EXPECT_EQ(column(x, 0, 40), std::string(40, 'r'));
    EXPECT_EQ(column(x - 1, 0, 40), std::string(40, 'w'));
    v->wrapchars = 0;  // no wrap column: no guide
    on(0xFFFFFF, [&] { draw_wrap_guide(v, 20 * S, 0); });
    EXPECT_EQ(column(x, 0, 40), std::string(40, 'w'));
}

TEST_F(FrameTest, PagesOfDisplayLines) {
    std::string ten;
    for (int i = 0; i < 10; i++) ten += "x\n";
    HVIEW d = doc(ten);
    rows(d);
    struct Case {
        int32_t lpp, base;
        int breakat;  // display line with the forced page break, 0 none
        int64_t n, page, line;
    };
    const Case cases[] = {
        {3, 0, 0, 1, 1, 1},  {3, 0, 0, 3, 1, 3}, {3, 0, 0, 4, 2, 1}, {3, 0, 0, 10, 4, 1},
        {3, 0, 5, 4, 2, 1},  {3, 0, 5, 5, 3, 1}, {3, 0, 5, 7, 3, 3}, {3, 0, 5, 8, 4, 1},  // a forced break
        {3, 2, 0, 3, 1, 1},  {3, 2, 0, 6, 2, 1}, {3, 2, 0, 2, 1, 0},                      // counted from line 3
        {0, 0, 0, 9, 1, 9},  {0, 0, 5, 9, 1, 9},                                           // no page length
        {-4, 0, 0, 5, 2, 1}, {-4, 0, 0, 4, 1, 4}, {-4, 2, 0, 7, 2, 1},                    // frames of 4 lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lpp " << c.lpp << " base " << c.base << " break " << c.breakat << " n " << c.n);
        // A negative count stands for page frames of that many lines (and 3 lines per page beside).
        d->pageframes = c.lpp < 0;
        d->framelines = c.lpp < 0 ? -c.lpp : 0;
        d->rd.linesperpage = c.lpp < 0 ? 3 : c.lpp;
        d->mg.dispbase = c.base;
        for (int k = 1; k <= 10; k++) {
            DISPLINE* r = view_line(d, k, 0);
            r->flags = k == c.breakat ? r->flags | 0x40 : r->flags & ~0x40u;
        }
        int64_t line = -1;
        EXPECT_EQ(view_page_of_line(d, c.n, &line), c.page);
        EXPECT_EQ(line, c.line);
    }
    // The drawing's page service keeps the renderer's place.
    for (int k = 1; k <= 10; k++) view_line(d, k, 0)->flags &= ~0x40u;
    d->pageframes = 0;
    d->rd.linesperpage = 3;
    d->mg.dispbase = 0;
    d->rd.colindex = 0;
    d->drawcolx = 12345;
    d->drawtop = 77;
    d->rd.spread = 1;
    int64_t line = 0;
    EXPECT_EQ(draw_page_of_line(d, 7, &line), 3);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(d->drawtop, 77);
    EXPECT_EQ(d->rd.spread, 1);
    EXPECT_EQ(d->drawcolx, draw_column_x(d, 0));
    EXPECT_EQ(d->rd.layoutbusy, 0u);
}

}  // namespace
