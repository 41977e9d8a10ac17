// The drawing primitives on the headless host: UTF-16 runs measured, fitted, clipped and cut by the
// cell clip state; rectangles and their suppression; colour states; the line-head test of ruled
// tables.
#include "draw/draw.h"
#include "host/textout.h"
#include "tests/draw/drawfixture.h"

using namespace drawtest;

namespace {

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

}  // namespace

TEST(DrawPrim, BrightColoursAndStyleRunTexts) {
    struct {
        uint32_t c;
        int bright;
    } cases[] = {{0, 0}, {0xFFFFFF, 1}, {0x808080, 0}, {0xFF00FF, 0}, {0x02FFFF, 1}, {0xFFFFFFFF, 1}};
    for (auto& c : cases) EXPECT_EQ(draw_is_bright(c.c, 0), c.bright) << std::hex << c.c;
    HTEXT t = draw_style_runs_new();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->recsize, 12u);
    text_free(t);
}

TEST_F(DrawTest, RunsAreMeasuredFittedAndClippedLikeTheHost) {
    HVIEW v = doc("x");
    SelectObject(v->hwnd, v->measurefont->handle);
    const char16_t* run = u"漢字abc";
    int32_t w = 0;
    EXPECT_EQ(draw_wtext_width(v, v->hwnd, W(run), 5, &w, 0), w);
    SIZE sz{};
    std::string mb = sjis("漢字abc");
    GetTextExtentPoint(v->hwnd, mb.data(), int(mb.size()), &sz);
    EXPECT_EQ(w, sz.cx);
    EXPECT_EQ(draw_wtext_width(v, v->hwnd, W(run), 5, nullptr, 100), w + 500);  // spacing per character
    int32_t two = draw_wtext_width(v, v->hwnd, W(run), 2, nullptr, 0);
    EXPECT_EQ(draw_wtext_fit(v, v->hwnd, W(run), 5, two), 2);
    EXPECT_EQ(draw_wtext_fit(v, v->hwnd, W(run), 5, two - 1), 1);
    EXPECT_EQ(draw_wtext_fit(v, v->hwnd, W(u"\U0001F600a"), 3, 1), 0);  // a pair is never split

    win = v->hwnd;
    // Clipped at the clip right: what fits, then the ellipsis.
    auto recs = texts(paintWith([&](HWND dc) {
        v->paintdc = dc;
        int32_t ew = draw_wtext_width(v, dc, W(u"\u2026"), 1, nullptr, 0);
        v->rd.clipright = two + ew;
        int32_t end = draw_wtext_clipped(v, dc, 0, 0, W(run), 5, nullptr, 0);
        EXPECT_EQ(end, two + ew);
        v->rd.clipright = 0;
        // The cell clip state cuts the run, hides it, and a capture text draws nothing.
        v->rd.cellclip = CELLCLIP_TEXT;
        v->rd.clipright = two;
        EXPECT_EQ(draw_textout(v, dc, 0, 20, W(run), 5, &end, 0), 1);
        EXPECT_EQ(end, two);
        v->rd.cellclip = CELLCLIP_HIDDEN;
        EXPECT_EQ(draw_textout(v, dc, 0, 40, W(run), 5, nullptr, 0), 0);
        v->rd.cellclip = CELLCLIP_NONE;
        v->rd.capture = text_new();
        EXPECT_EQ(draw_textout(v, dc, 0, 60, W(run), 5, nullptr, 0), 0);
        text_free(v->rd.capture);
        v->rd.capture = nullptr;
        v->paintdc = nullptr;
    }));
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].text, u"漢字");
    EXPECT_EQ(recs[1].text, u"\u2026");
    EXPECT_EQ(recs[2].text, u"漢字");
}

TEST_F(DrawTest, RectanglesAreSuppressedWhereTheViewSaysAndColourStatesSetTheContext) {
    HVIEW v = doc("x");
    win = v->hwnd;
    HBRUSH b = CreateSolidBrush(0x00FF00);
    SelectObject(v->hwnd, b);
    int drawn = 0;
    auto recs = paintWith([&](HWND) {
        drawn += draw_view_rect(v, 1000, 2, 5000, 6, DVR_INCLUSIVE);  // 1..5 px, inclusive
        v->printjob = 1;
        drawn += draw_view_rect(v, 0, 0, 3000, 3, 0) * 10;
        drawn += draw_view_rect(v, 0, 0, 3000, 3, DVR_PRINTJOB) * 100;
        v->printjob = 0;
        v->rd.cellclip = CELLCLIP_HIDDEN;
        drawn += draw_view_rect(v, 0, 0, 3000, 3, 0) * 1000;
        drawn += draw_view_rect(v, 0, 0, 3000, 3, DVR_ALWAYS) * 10000;
        v->rd.cellclip = CELLCLIP_NONE;
    });
    EXPECT_EQ(drawn, 10101);
    std::vector<pf::DrawRecord> fills;
    for (auto& r : recs)
        if (r.kind == pf::DrawRecord::FillRect && r.color == gditest::rgb(0x00FF00)) fills.push_back(r);
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].rect.w, 5);
    EXPECT_EQ(fills[0].rect.h, 5);
    SelectObject(v->hwnd, GetStockObject(0));
    DeleteObject(b);

    draw_setup_colors(v);
    v->selfg = 0x111111;
    v->selbg = 0x222222;
    draw_apply_color_state(v, v->hwnd, CS_SELECTED, 7);
    EXPECT_EQ(GetTextColor(v->hwnd), 0x111111u);
    EXPECT_EQ(GetBkColor(v->hwnd), 0x222222u);
    EXPECT_EQ(v->rd.colorstate, CS_SELECTED);
    EXPECT_EQ(v->rd.colorarg, 7);
    draw_apply_color_state(v, v->hwnd, 3, 0);  // unknown states take the normal colours
    EXPECT_EQ(GetTextColor(v->hwnd), v->textfg);
    EXPECT_EQ(draw_set_text_color(v, 0x123456), v->textfg);
    EXPECT_EQ(GetTextColor(v->hwnd), 0x123456u);

    RECT r{};
    GetClientRect(v->hwnd, &r);
    EXPECT_EQ(draw_flip_x(v, 1000), (r.right - r.left) * 1000 - 1000);
}

TEST_F(DrawTest, ALineIsUnalignedWhenTheLineHeadAnalysisFindsNoSeparators) {
    HVIEW v = doc(sjis("plain\n├\tx\t\n\ta\n"));
    struct {
        int64_t pos;
        int mode, want;
    } cases[] = {{0, 1, 1}, {3, 1, 1}, {6, 1, 0}, {9, 1, 0}, {12, 1, 1}, {6, 2, 0}, {0, 2, 0}, {100, 1, 1}, {-1, 1, 1}};
    for (auto& c : cases) {
        v->alignmode = uint32_t(c.mode);
        EXPECT_EQ(view_line_unaligned(v, c.pos, 0), c.want) << c.pos << " mode " << c.mode;
    }
}

TEST_F(DrawTest, BandFillsSegmentsDotsAndTheRunBuffer) {
    HVIEW v = doc(sjis("漢字かな\n"));
    win = v->hwnd;
    HBRUSH b = CreateSolidBrush(0x0000FF);
    HPEN pen = CreatePen(0, 1, 0x00FF00);
    SelectObject(v->hwnd, b);
    SelectObject(v->hwnd, pen);
    const int32_t L = v->measurefont->lineheight;
    auto recs = paintWith([&](HWND dc) {
        v->paintdc = dc;
        v->drawtop = 10;
        v->drawheight = L;
        EXPECT_EQ(draw_fill_around_text(v, 0, 50000), 0);  // the text covers the band
        v->drawheight = L + 8;
        v->rd.textofs = 3;
        EXPECT_EQ(draw_fill_around_text(v, 0, 50000), 1);  // 3 px above, 5 below
        v->rd.textofs = 0;
        EXPECT_EQ(draw_view_segment(v, 2000, 40, 30000, 40), 1);
        v->zoom = 200;
        EXPECT_EQ(draw_dot(v, 5000, 50), 1);  // two pixels on a diagonal
        v->zoom = 0;
        // The pending run of the text drawn from its start to an offset.
        draw_flush_run(v, 7000, text_physpos(v->text, 0), 0);
        int32_t end = draw_flush_run(v, 0, text_physpos(v->text, 4), 1);
        EXPECT_GT(end, 7000);
        v->paintdc = nullptr;
    });
    std::vector<pf::Rect> blue, green;
    std::vector<std::u16string> text;
    for (const auto& r : recs) {
        if (r.kind == pf::DrawRecord::FillRect && r.color == gditest::rgb(0x0000FF)) blue.push_back(r.rect);
        if (r.kind == pf::DrawRecord::FillRect && r.color == gditest::rgb(0x00FF00)) green.push_back(r.rect);
        if (r.kind == pf::DrawRecord::TextLine) text.push_back(r.text);
    }
    ASSERT_EQ(blue.size(), 4u);
    EXPECT_EQ(blue[0].h, 3);
    EXPECT_EQ(blue[1].h, 5);
    EXPECT_EQ(blue[0].w, 50);
    EXPECT_EQ(blue[2].x + 1, blue[3].x);  // the dot's diagonal
    EXPECT_EQ(blue[2].y, blue[3].y + 1);   // (y upward on the unflipped view)
    ASSERT_EQ(green.size(), 1u);
    EXPECT_EQ(green[0].w, 28);
    EXPECT_EQ(text, std::vector<std::u16string>{u"漢字"});
    SelectObject(v->hwnd, GetStockObject(0));
    v->hwnd->selpen = nullptr;
    DeleteObject(b);
    DeleteObject(pen);
}
