// Text measuring, batched text output and shapes on the headless platform: what a paint records.
#include <cmath>
#include <cstring>
#include <string>

#include "base/code.h"
#include "host/timer.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "tests/host/gdifixture.h"

using namespace gditest;

namespace {

std::string internal(const char16_t* s) {
    std::u16string u(s);
    std::string out(u.size() * 3 + 1, '\0');
    int64_t n = code_wtomb(reinterpret_cast<const uint16_t*>(u.data()), int64_t(u.size()), out.data(), int64_t(out.size()));
    out.resize(size_t(n));
    return out;
}

int32_t units(const pf::Font& f, char16_t c, int32_t scale = 1000) {
    return int32_t(f.measure(std::u16string(1, c)).w * scale);
}

class TextOutTest : public GdiTest {
protected:
    HFONT font12() {
        LOGFONT rq = request(u"YuGothic", 12);
        return CreateFontIndirect(&rq);
    }
    const pf::DrawRecord* onlyText(const std::vector<pf::DrawRecord>& recs) {
        const pf::DrawRecord* t = nullptr;
        int n = 0;
        for (const auto& r : recs)
            if (r.kind == pf::DrawRecord::TextLine) t = &r, n++;
        EXPECT_EQ(n, 1);
        return t;
    }
};

// Widths are thousandths of a pixel, one truncated platform measure per character, cached per font.
TEST_F(TextOutTest, WidthsArePerCharacterInThousandths) {
    HWND w = makeView(0, 0, 300, 100);
    HFONT f = font12();
    SelectObject(w, f);
    const pf::Font& pfont = *f->font;

    struct Case {
        const char16_t* text;
    } cases[] = {{u"ab"}, {u"Wij"}, {u"\u65E5\u672C\u8A9E"}, {u"a\uFF76\u30AB"}, {u"\u00E9t\u00E9"}, {u"x\u3099y"}};
    for (const Case& c : cases) {
        std::string s = internal(c.text);
        SIZE sz{-1, -1};
        ASSERT_EQ(GetTextExtentPoint(w, s.data(), int(s.size()), &sz), 1);
        int64_t want = 0;
        std::u16string u(c.text);
        for (char16_t ch : u)
            if (ch != 0x3099 && ch != 0x309A) want += units(pfont, ch);
        EXPECT_EQ(sz.cx, want) << s;
        EXPECT_EQ(sz.cy, mac_line_height(w));
        // Against the platform's measure of the whole string: only truncation (under one unit per
        // character) and kerning between characters (none in these fonts at kern 0) may differ.
        std::u16string visible;
        for (char16_t ch : u)
            if (ch != 0x3099) visible += ch;
        double whole = pfont.measure(visible).w * 1000;
        EXPECT_NEAR(double(sz.cx), whole, double(visible.size())) << s;
    }
    EXPECT_EQ(f->bytewidths['a'], units(pfont, u'a'));
    EXPECT_EQ(f->widewidths[0x65E5], units(pfont, u'\u65E5'));
    EXPECT_EQ(f->widewidths[0x3099], 0);  // never measured

    // A cached width is used as it stands, even a wrong one.
    f->bytewidths['a'] = 7200;
    SIZE sz;
    GetTextExtentPoint(w, "ab", 2, &sz);
    EXPECT_EQ(sz.cx, 7200 + units(pfont, u'b'));
    f->bytewidths['a'] = 0;

    // A length that ends inside a double-byte character counts only the whole ones.
    std::string jp = internal(u"\u65E5\u672C");
    GetTextExtentPoint(w, jp.data(), 3, &sz);
    EXPECT_EQ(sz.cx, units(pfont, u'\u65E5'));
    EXPECT_EQ(GetTextExtentPoint(w, "a", 1, nullptr), 0);

    // A character beyond the BMP is two three-byte forms, one per surrogate half: it is measured
    // as the pair, never as two lone halves.
    for (const char16_t* pair : {u"\U0001F600", u"\U00020B9F"}) {
        std::string ps = internal(pair);
        ASSERT_EQ(ps.size(), 6u);
        GetTextExtentPoint(w, ps.data(), int(ps.size()), &sz);
        EXPECT_EQ(sz.cx, int32_t(pfont.measure(std::u16string(pair)).w * 1000)) << ps;
        // A lone half keeps the single-unit measure, and a cut pair counts only its first half.
        GetTextExtentPoint(w, ps.data(), 3, &sz);
        EXPECT_EQ(sz.cx, units(pfont, pair[0]));
    }
}

TEST_F(TextOutTest, MetricsAndTheDefaultFont) {
    HWND w = makeView(0, 0, 300, 100);
    ASSERT_NE(w->font, nullptr);
    int32_t L = mac_font_height(*w->font);
    TEXTMETRIC tm;
    ASSERT_EQ(GetTextMetrics(w, &tm), 1);
    EXPECT_EQ(tm.tmHeight, L);
    EXPECT_EQ(tm.tmAscent, L * 3 / 4);
    EXPECT_EQ(tm.tmDescent, L - L * 3 / 4);
    EXPECT_EQ(w->lineheight, L);
    EXPECT_EQ(mac_baseline(w), L * 55 / 100);
    EXPECT_EQ(GetTextMetrics(w, nullptr), 0);
    EXPECT_EQ(mac_selected_nsfont(w), w->font);
    SIZE sz;
    GetTextExtentPoint(w, "M", 1, &sz);
    EXPECT_EQ(sz.cx, units(*w->font, u'M'));
    HFONT f = font12();
    SelectObject(w, f);
    EXPECT_EQ(mac_line_height(w), mac_font_height(*f->font));
    EXPECT_EQ(f->lineheight, mac_line_height(w));
    EXPECT_EQ(mac_selected_nsfont(w), f->font);
}

// One font selected into windows of different position scales: each measures in its own units,
// whichever measured the character first.
TEST_F(TextOutTest, SharedWidthCacheAnswersInEachWindowsScale) {
    HWND child = makeView(0, 0, 300, 100);
    LOGFONT rq = request(u"HiraKakuProN-W6", 15);
    HFONT f = CreateFontIndirect(&rq);
    ASSERT_TRUE(f && f->font);
    SelectObject(frame, f);
    SelectObject(child, f);
    const pf::Font& pfont = *f->font;
    struct Case {
        const char16_t* text;
        bool frameFirst;
    } cases[] = {{u"a", true}, {u"a", false}, {u"\u65E5\uFF76", true}, {u"\u65E5\uFF76", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (&c - cases));
        std::memset(f->bytewidths, 0, 256 * sizeof(int32_t));
        std::memset(f->widewidths, 0, 65536 * sizeof(int32_t));
        std::string s = internal(c.text);
        int64_t pixels = 0, thousandths = 0;
        for (char16_t ch : std::u16string(c.text)) pixels += units(pfont, ch, 1), thousandths += units(pfont, ch);
        ASSERT_NE(pixels * 1000, thousandths);  // the scales must tell apart
        SIZE inFrame{}, inChild{};
        for (int k = 0; k < 2; k++) {
            if (c.frameFirst == (k == 0))
                GetTextExtentPoint(frame, s.data(), int(s.size()), &inFrame);
            else
                GetTextExtentPoint(child, s.data(), int(s.size()), &inChild);
        }
        EXPECT_EQ(inFrame.cx, pixels);
        EXPECT_EQ(inChild.cx, thousandths);
    }
}

// Scenes: what a paint records, horizontal and vertical.
struct Scene {
    const char* name;
    bool vertical;
    bool border;
    int vpx, vpy;
};

TEST_F(TextOutTest, BatchedRunsDrawOneLinePerDisplayLine) {
    const Scene scenes[] = {{"plain", false, false, 0, 0}, {"border+viewport", false, true, 3, 4}, {"vertical", true, false, 0, 0},
                            {"vertical+border", true, true, 2, 0}};
    for (const Scene& sc : scenes) {
        SCOPED_TRACE(sc.name);
        HWND w = makeView(10, 10, 200, 120, sc.border ? uint32_t(WND_STYLE_BORDER) : 0u);
        if (sc.vertical) {
            mac_set_window_option(w, 1033580, 1);
            mac_update_client_area(w, 0);
        }
        HFONT f = font12();
        w->bkcolor = 0x00FFFFFF;
        auto recs = paintWith([&](HWND dc) {
            SetViewportOrgEx(dc, sc.vpx, sc.vpy, nullptr);
            SelectObject(dc, f);
            mac_textout_batch(dc, TOB_OPEN);
            SetTextColor(dc, 0x0000FF);
            EXPECT_EQ(TextOut(dc, 5000, 20, 0, nullptr, W(u"abc"), 3), 1);
            SetTextColor(dc, 0xFF0000);
            SetBkMode(dc, 2);
            SetBkColor(dc, 0x00FFFF);
            EXPECT_EQ(TextOut(dc, 30000, 20, 0, nullptr, W(u"\u65E5\u672C\u8A9E\u3002"), 4), 1);
            SetBkMode(dc, 1);
            mac_textout_batch(dc, TOB_FLUSH);  // one display line
            SetTextColor(dc, 0);
            TextOut(dc, 5000, 40, 0, nullptr, W(u"x"), 1);
            mac_textout_batch(dc, TOB_END);
            SetViewportOrgEx(dc, 0, 0, nullptr);
        });
        ASSERT_EQ(recs.size(), 2u);
        int32_t L = mac_line_height(w);
        const pf::DrawRecord& a = recs[0];
        EXPECT_EQ(a.kind, pf::DrawRecord::TextLine);
        EXPECT_EQ(a.text, u"abc\u65E5\u672C\u8A9E\u3002");
        EXPECT_EQ(a.face, "YuGothic");
        EXPECT_EQ(a.size, 12);
        EXPECT_EQ(a.color, rgb(0xFF0000));  // the text colour when the batch was flushed
        ASSERT_EQ(a.foregroundRuns.size(), 2u);
        EXPECT_EQ(a.foregroundRuns[0].start, 0u);
        EXPECT_EQ(a.foregroundRuns[0].length, 3u);
        EXPECT_EQ(a.foregroundRuns[0].color, rgb(0x0000FF));
        EXPECT_EQ(a.foregroundRuns[1].start, 3u);
        EXPECT_EQ(a.foregroundRuns[1].length, 4u);
        EXPECT_EQ(a.foregroundRuns[1].color, rgb(0xFF0000));
        ASSERT_EQ(a.backgroundRuns.size(), 1u);
        EXPECT_EQ(a.backgroundRuns[0].start, 3u);
        EXPECT_EQ(a.backgroundRuns[0].length, 4u);
        EXPECT_EQ(a.backgroundRuns[0].color, rgb(0x00FFFF));

        // The batch origin is the first run's; position units become pixels at the flush.
        double x = (5000 + (w->insetl + sc.vpx) * 1000) / 1000.0;
        double y = 20 + w->insett + sc.vpy;
        if (sc.vertical) {
            EXPECT_EQ(a.mode, pf::TextMode::VerticalUpright);
            EXPECT_EQ(a.position, (pf::Point{x, L * 55 / 100 + y}));
        } else {
            EXPECT_EQ(a.mode, pf::TextMode::Horizontal);
            EXPECT_EQ(a.position, (pf::Point{x, w->height - y - L * 4.0 / 5}));
        }
        const pf::DrawRecord& b = recs[1];
        EXPECT_EQ(b.text, u"x");
        ASSERT_EQ(b.foregroundRuns.size(), 1u);
        EXPECT_TRUE(b.backgroundRuns.empty());
        EXPECT_EQ(w->batchtext, nullptr);
        EXPECT_FALSE(w->bits2 & WND2_BATCH);
        DestroyWindow(w);
    }
}

TEST_F(TextOutTest, OpaqueFirstRunFillsTheRestWithTheWindowBackground) {
    HWND w = makeView(0, 0, 200, 60);
    w->bkcolor = 0x00EEEEEE;
    auto recs = paintWith([&](HWND dc) {
        mac_textout_batch(dc, TOB_OPEN);
        SetBkMode(dc, 2);
        SetBkColor(dc, 0x000000FF);
        TextOut(dc, 0, 0, 0, nullptr, W(u"ab"), 2);
        SetBkColor(dc, 0x00EEEEEE);  // the window's own: no background run
        TextOut(dc, 0, 0, 0, nullptr, W(u"cd"), 2);
        SetBkColor(dc, 0x0000FF00);
        TextOut(dc, 0, 0, 0, nullptr, W(u"e"), 1);
        mac_textout_batch(dc, TOB_END);
    });
    const pf::DrawRecord* t = onlyText(recs);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->backgroundRuns.size(), 3u);
    EXPECT_EQ(t->backgroundRuns[0].start, 0u);
    EXPECT_EQ(t->backgroundRuns[0].color, rgb(0xFF));
    EXPECT_EQ(t->backgroundRuns[1].start, 2u);
    EXPECT_EQ(t->backgroundRuns[1].length, 3u);
    EXPECT_EQ(t->backgroundRuns[1].color, rgb(0xEEEEEE));
    EXPECT_EQ(t->backgroundRuns[2].start, 4u);
    EXPECT_EQ(t->backgroundRuns[2].color, rgb(0xFF00));
}

TEST_F(TextOutTest, RotatedRunZoomAndImmediateFlush) {
    HWND w = makeView(0, 0, 200, 120);
    mac_set_window_option(w, 1033580, 1);
    mac_update_client_area(w, 0);
    HFONT f = font12();
    auto recs = paintWith([&](HWND dc) {
        SelectObject(dc, f);
        mac_textout_batch(dc, TOB_OPEN);
        dc->bits2 |= WND2_ROTATED;
        dc->bandstart = 0, dc->bandend = 40000;
        TextOut(dc, 8000, 30, 0, nullptr, W(u"12"), 2);
        mac_textout_batch(dc, TOB_ENDROTATED);
        EXPECT_FALSE(dc->bits2 & WND2_ROTATED);
        EXPECT_TRUE(dc->bits2 & WND2_BATCH);
        mac_textout_batch(dc, TOB_END);
    });
    const pf::DrawRecord* t = onlyText(recs);
    ASSERT_TRUE(t);
    int32_t L = mac_line_height(w);
    double x = 8 + w->insetl, y = 30 + w->insett;
    EXPECT_EQ(t->mode, pf::TextMode::RotatedRun);
    EXPECT_EQ(t->position, (pf::Point{20 - y - L * 135.0 / 100, x + L * 2.0 / 5}));

    // A zoom scales the origin and draws with the zoomed font; a view record with a vertical shift
    // flushes every run at once.
    HWND z = makeView(0, 0, 200, 120);
    z->zoom = 2000;
    tagDIZARO view{};
    view.caretshift = 1;
    recs = paintWith([&](HWND dc) {
        SelectObject(dc, f);
        mac_textout_batch(dc, TOB_OPEN);
        TextOut(dc, 1000, 10, 0, nullptr, W(u"a"), 1);
        dc->view = &view;
        TextOut(dc, 1000, 10, 0, nullptr, W(u"b"), 1);
        TextOut(dc, 3000, 30, 0, nullptr, W(u"c"), 1);
        dc->view = nullptr;
        mac_textout_batch(dc, TOB_END);
    });
    std::vector<std::u16string> texts;
    for (const auto& r : recs)
        if (r.kind == pf::DrawRecord::TextLine) texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"ab", u"c"}));
    const pf::DrawRecord* c = &recs.back();
    EXPECT_EQ(c->size, 24);
    EXPECT_EQ(c->position, (pf::Point{6, z->height - 60 - z->zoomedlineheight * 4.0 / 5}));
    z->zoom = 0;
}

TEST_F(TextOutTest, NothingOutsidePaintingOrBatching) {
    HWND w = makeView(0, 0, 100, 50);
    mac_textout_batch(w, TOB_OPEN);
    EXPECT_EQ(TextOut(w, 0, 0, 0, nullptr, W(u"abc"), 3), 0);
    EXPECT_EQ(text_len(w->batchtext), 0);
    MoveToEx(w, 0, 0, nullptr);
    EXPECT_EQ(LineTo(w, 0, 10), 0);
    EXPECT_EQ(Rectangle(w, 0, 0, 10, 10), 0);
    mac_textout_batch(w, TOB_END);
    auto recs = paintWith([&](HWND dc) { EXPECT_EQ(TextOut(dc, 0, 0, 0, nullptr, W(u"abc"), 3), 0); });
    EXPECT_TRUE(recs.empty());
}

TEST_F(TextOutTest, LinesAndRectanglesAreFills) {
    const Scene scenes[] = {{"horizontal", false, true, 0, 0}, {"vertical", true, true, 0, 0}};
    for (const Scene& sc : scenes) {
        SCOPED_TRACE(sc.name);
        HWND w = makeView(0, 0, 200, 100, WND_STYLE_BORDER);
        if (sc.vertical) {
            mac_set_window_option(w, 1033580, 1);
            mac_update_client_area(w, 0);
        }
        HPEN pen = CreatePen(0, 1, 0x0000FF), thin = CreatePen(0, 0, 0);
        HBRUSH brush = CreateSolidBrush(0x00FF00);
        POINT after{};
        auto recs = paintWith([&](HWND dc) {
            SelectObject(dc, pen);
            MoveToEx(dc, 10, 5, nullptr);
            EXPECT_EQ(LineTo(dc, 10, 40), 1);
            EXPECT_EQ(LineTo(dc, 20, 45), 0);  // slanted: nothing, the pen stays
            after = {dc->penx, dc->peny};
            EXPECT_EQ(LineTo(dc, 30, 40), 1);
            SelectObject(dc, brush);
            EXPECT_EQ(Rectangle(dc, 5, 5, 5, 20), 0);
            EXPECT_EQ(Rectangle(dc, 5, 5, 25, 20), 1);
            SelectObject(dc, thin);
            EXPECT_EQ(Rectangle(dc, 5, 5, 25, 20), 1);
            mac_set_window_option(dc, 846416, 0);  // filling off
            EXPECT_EQ(Rectangle(dc, 5, 5, 25, 20), 0);
            mac_set_window_option(dc, 846416, 1);
            HGDIOBJ hollow = GetStockObject(1012);
            SelectObject(dc, hollow);
            EXPECT_EQ(Rectangle(dc, 5, 5, 25, 20), 0);  // fills nothing
            SelectObject(dc, brush);
            DeleteObject(hollow);
            dc->selpen = nullptr;
            dc->selbrush = nullptr;
        });
        EXPECT_EQ(after.x, 10);
        EXPECT_EQ(after.y, 40);
        ASSERT_EQ(recs.size(), 4u);
        double H = w->height, l = w->insetl, t = w->insett;
        EXPECT_EQ(recs[0].rect, (pf::Rect{10 + l, sc.vertical ? 5 + t : H - 40 - t, 1, 35}));
        EXPECT_EQ(recs[0].color, rgb(0xFF));
        EXPECT_EQ(recs[1].rect, (pf::Rect{10 + l, sc.vertical ? 40 + t : H - 40 - 1 - t, 20, 1}));
        EXPECT_EQ(recs[2].rect, (pf::Rect{5 + l, sc.vertical ? 20 + t - 1 : H - 20 - t + 1, 20, 15}));
        EXPECT_EQ(recs[2].color, rgb(0xFF00));
        EXPECT_EQ(recs[3].rect, (pf::Rect{5 + 1 + l, sc.vertical ? 20 + t - 2 : H - 20 - t + 2, 20, 15}));
        DeleteObject(pen);
        DeleteObject(thin);
        DeleteObject(brush);
        DestroyWindow(w);
    }
}

TEST_F(TextOutTest, LinesTakeTheOwnLineColourAndTheBand) {
    HWND w = makeView(0, 0, 200, 100);
    mac_set_window_option(w, 5754798, 0x00ABCDEF);
    auto recs = paintWith([&](HWND dc) {
        SetTextColor(dc, 0x123456);
        MoveToEx(dc, 3, 0, nullptr);
        LineTo(dc, 3, 10);
        dc->bits1 |= WND1_BANDDRAW;
        MoveToEx(dc, 4, 20, nullptr);
        EXPECT_EQ(dc->peny, 8);
        LineTo(dc, 4, 30);
        dc->bits1 &= ~WND1_BANDDRAW;
    });
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].color, rgb(0xABCDEF));
    EXPECT_EQ(recs[1].color, rgb(0x123456));  // the band draws in the text colour
    EXPECT_EQ(recs[1].rect, (pf::Rect{4, w->height - 18.0, 1, 10}));
}

TEST_F(TextOutTest, ScrollWindowMovesPixelsAndMarksTheStrip) {
    HWND w = makeView(0, 0, 200, 100, WND_STYLE_BORDER);
    h().pump();
    h().clearRecords();
    EXPECT_EQ(ScrollWindow(w, 0, 20, nullptr, nullptr), 1);
    EXPECT_EQ(ScrollWindow(w, 0, -15, nullptr, nullptr), 1);
    std::vector<pf::CallRecord> calls;
    for (const auto& c : h().calls())
        if (c.view == w->nsview) calls.push_back(c);
    ASSERT_EQ(calls.size(), 4u);
    double cw = w->width - w->ncwidth, H = w->height;
    EXPECT_EQ(calls[0].name, "scrollRect");
    EXPECT_EQ(calls[0].rect, (pf::Rect{1, 1 + 20, cw, H - w->ncheight - 20}));
    EXPECT_EQ(calls[0].delta, (pf::Size{0, -20}));
    EXPECT_EQ(calls[1].name, "setNeedsDisplayInRect");
    EXPECT_EQ(calls[1].rect, (pf::Rect{1, H - 20 - 1, cw, 20}));  // the top strip of the client area
    EXPECT_EQ(calls[2].rect, (pf::Rect{1, 1, cw, H - w->ncheight - 15}));
    EXPECT_EQ(calls[2].delta, (pf::Size{0, 15}));
    EXPECT_EQ(calls[3].rect, (pf::Rect{1, 1, cw, 15}));

    // With a rectangle, or in vertical writing, the whole view is marked.
    h().clearRecords();
    RECT r{0, 0, 5, 5};
    ScrollWindow(w, 0, 5, &r, nullptr);
    ASSERT_FALSE(h().calls().empty());
    EXPECT_EQ(h().calls().back().name, "setNeedsDisplayInRect");
    EXPECT_EQ(h().calls().back().rect, w->nsview->bounds());
}

TEST_F(TextOutTest, SymbolsAreCentredInTheirCell) {
    HWND w = makeView(0, 0, 200, 100);
    auto recs = paintWith([&](HWND dc) {
        mac_draw_symbol(nullptr, dc, 680897, 10, 10, 20, 20, 0xFF);
        mac_draw_symbol(nullptr, dc, 25958, 10, 10, 20, 20, 0xFF);
        mac_draw_symbol(nullptr, dc, int32_t(0xFFFF0041), 10, 10, 20, 20, 0xFF);
        mac_draw_symbol(nullptr, dc, 1, 10, 10, 20, 20, 0xFF);
    });
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].text, u"2");
    EXPECT_EQ(recs[0].size, 7);
    EXPECT_EQ(recs[1].text, u"\u25B6");
    EXPECT_EQ(recs[1].size, 12);
    EXPECT_EQ(recs[2].text, u"A");
    EXPECT_EQ(recs[2].size, 10);
    EXPECT_EQ(recs[3].text, u"\u25BD");
    pf::TextLine probe;
    probe.text = u"2";
    probe.font = pf::Font::boldSystem(7);
    pf::Size s = probe.measure();
    EXPECT_DOUBLE_EQ(recs[0].position.x, 10 + (20 - s.w) / 2);
    EXPECT_DOUBLE_EQ(recs[0].position.y, w->height - (10 + 20 - (20 - s.h) / 2));
}

// The caret is blended over what WM_PAINT drew, after the text.
TEST_F(TextOutTest, CaretBlendComesAfterTheText) {
    HWND w = makeView(0, 0, 200, 100);
    w->caretbits |= WNDC_CARETSHOWN | WNDC_CARETON;
    w->caretx = 20, w->carety = 10, w->caretw = 2, w->careth = 14;
    w->caretcolor = 0x000000FF;
    mac_caret_phase = 0;
    paint = [](HWND dc) {
        mac_textout_batch(dc, TOB_OPEN);
        TextOut(dc, 0, 10, 0, nullptr, W(u"abc"), 3);
        mac_textout_batch(dc, TOB_END);
    };
    h().pump();
    h().clearRecords();
    w->nsview->setNeedsDisplay();
    h().pump();
    paint = nullptr;
    std::vector<pf::DrawRecord> mine;
    for (const auto& r : h().drawCalls())
        if (r.view == w->nsview && r.kind != pf::DrawRecord::FillRect) mine.push_back(r);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].kind, pf::DrawRecord::TextLine);
    EXPECT_EQ(mine[1].kind, pf::DrawRecord::BlendRect);
    EXPECT_EQ(mine[1].rect, (pf::Rect{20, w->height - 10.0 - 14, 2, 14}));
    EXPECT_EQ(mine[1].color.r, 1);
    EXPECT_LT(mine[1].color.a, 1);
    w->caretbits = 0;
}

}  // namespace
