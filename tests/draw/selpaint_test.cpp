// The selection as the paint walk draws it: the band of the selected cells in the selection
// colours, read from what the host filled and from the pixels of the view's surface, in both
// writing directions, for a stream, a box, a hidden selection and under zoom.
#include <gtest/gtest.h>

#include "draw/drawprim.h"
#include "edit/sel.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "tests/draw/drawfixture.h"
#include "tests/draw/paintfixture.h"

using namespace painttest;
using layouttest::kHalf;
using layouttest::kPitch;
using layouttest::sjis;
using drawtest::DrawTest;

namespace {

constexpr uint32_t kSelBg = 0x30C060, kSelFg = 0x0000C0;
constexpr uint32_t kSelBgPixel = 0xFF60C030;  // ARGB of kSelBg on the surface

void select(HVIEW v, uint32_t mode, int64_t anchor, int64_t moving) {
    v->selmode = mode;
    v->sel.anchor = uint64_t(anchor);
    v->sel.moving = uint64_t(moving);
    v->sel.flags = 1;  // extending
}

void colours(HVIEW v) {
    draw_setup_colors(v);
    v->selbg = kSelBg;
    v->selfg = kSelFg;
}

// The fills in the selection's background, in device pixels.
std::vector<pf::Rect> bands(const std::vector<pf::DrawRecord>& recs) {
    std::vector<pf::Rect> out;
    for (const auto& r : recs)
        if (r.kind == pf::DrawRecord::FillRect && r.color == gditest::rgb(kSelBg)) out.push_back(r.device);
    return out;
}

// The characters drawn in the selection's text colour (UTF-16 units, in drawing order).
std::u16string selected_text(const std::vector<pf::DrawRecord>& recs) {
    std::u16string out;
    for (const auto& r : recs) {
        if (r.kind != pf::DrawRecord::TextLine) continue;
        for (const auto& f : r.foregroundRuns)
            if (f.color == gditest::rgb(kSelFg)) out += r.text.substr(f.start, f.length);
    }
    return out;
}

class SelPaintTest : public PaintTest {
protected:
    // A grid-font view of 400 x 200 px (turned in vertical writing), in the selection colours.
    HVIEW doc(const std::string& bytes, bool vertical = false) {
        HVIEW v = make(bytes, 400, 200, vertical);
        if (vertical) {
            mac_set_window_option(v->hwnd, 1033580, 1);
            mac_update_client_area(v->hwnd, 0);
        }
        colours(v);
        return v;
    }
    std::vector<pf::DrawRecord> paint_all(HVIEW v) {
        win = v->hwnd;
        return paintWith([&](HWND) { draw_paint(v, PAINT_ALL); });
    }
    // Whether the surface shows the selection's background at (along, across) of the view's
    // client coordinates: along the line and across the lines.
    static bool banded(HVIEW v, int along, int across) {
        int x = along, y = across;
        if (v->vertical) x = 199 - across, y = along;  // columns run leftwards from the right edge
        return pf::headless()->pixel(*v->hwnd->nsview, x, y) == kSelBgPixel;
    }
    // The cells of line n (from 1) that show the band, as [first, last) pixel runs along it,
    // sampled one pixel into the line (above the glyphs).
    static std::vector<std::pair<int, int>> runs(HVIEW v, int n) {
        std::vector<std::pair<int, int>> out;
        const int across = (n - 1) * kPitch + 1;
        for (int a = 0; a < 120; a++) {
            if (!banded(v, a, across)) continue;
            if (!out.empty() && out.back().second == a) out.back().second++;
            else out.push_back({a, a + 1});
        }
        return out;
    }
};

using Runs = std::vector<std::pair<int, int>>;

}  // namespace

// "cdef" and the line break of line 1, "漢字" of line 2: exactly those cells, nothing of line 3;
// the break takes one half-width cell after the text.
TEST_F(SelPaintTest, AStreamOverTwoLinesPaintsExactlyTheSelectedCells) {
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        HVIEW v = doc(sjis("abcdef\n漢字かな\nxyz\n"), vertical);
        select(v, SELMODE_CHAR, 2, 11);
        auto recs = paint_all(v);
        EXPECT_EQ(runs(v, 1), (Runs{{2 * kHalf, 7 * kHalf}}));
        EXPECT_EQ(runs(v, 2), (Runs{{0, 4 * kHalf}}));
        EXPECT_EQ(runs(v, 3), Runs{});
        ASSERT_EQ(bands(recs).size(), 2u);
        EXPECT_EQ(selected_text(recs), u"cdef漢字");

        // The selection made backwards from the other end is the same.
        select(v, SELMODE_CHAR, 11, 2);
        paint_all(v);
        EXPECT_EQ(runs(v, 1), (Runs{{2 * kHalf, 7 * kHalf}}));
        EXPECT_EQ(runs(v, 2), (Runs{{0, 4 * kHalf}}));

        // A range that begins and ends inside double-byte characters takes both whole.
        select(v, SELMODE_CHAR, 8, 10);
        recs = paint_all(v);
        EXPECT_EQ(runs(v, 1), Runs{});
        EXPECT_EQ(runs(v, 2), (Runs{{0, 4 * kHalf}}));
        EXPECT_EQ(selected_text(recs), u"漢字");

        // An empty selection and a hidden one paint nothing; the text keeps its colour.
        select(v, SELMODE_CHAR, 3, 3);
        EXPECT_TRUE(bands(paint_all(v)).empty());
        select(v, SELMODE_CHAR, 2, 11);
        v->selhidden = 1;
        recs = paint_all(v);
        EXPECT_TRUE(bands(recs).empty());
        EXPECT_EQ(selected_text(recs), u"");
        for (int n = 1; n <= 3; n++) EXPECT_EQ(runs(v, n), Runs{}) << "line " << n;
    }
}

// A box from column 2 of line 1 to column 5 of line 3: the same three cells on each of its rows,
// one rectangle; a full-width character the box's edge cuts is taken whole; nothing outside.
TEST_F(SelPaintTest, ABoxPaintsItsPieceOfEachRow) {
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        HVIEW v = doc(sjis("abcdefgh\nijklmnop\nqrstuvwx\n漢字かな\n"), vertical);
        select(v, SELMODE_BOX, 2, 18 + 5);
        v->sel.boxx = 2 * kHalf;
        v->vc.caretx = 5 * kHalf;
        auto recs = paint_all(v);
        for (int n = 1; n <= 3; n++) EXPECT_EQ(runs(v, n), (Runs{{2 * kHalf, 5 * kHalf}})) << "line " << n;
        EXPECT_EQ(runs(v, 4), Runs{});
        std::vector<pf::Rect> b = bands(recs);
        ASSERT_EQ(b.size(), 3u);
        for (size_t i = 1; i < b.size(); i++) {
            // Rows of the same extent along the lines, each beginning where the one before ended.
            if (vertical) {
                EXPECT_EQ(b[i].y, b[0].y);
                EXPECT_EQ(b[i].h, b[0].h);
                EXPECT_EQ(b[i].x + b[i].w, b[i - 1].x);
            } else {
                EXPECT_EQ(b[i].x, b[0].x);
                EXPECT_EQ(b[i].w, b[0].w);
                EXPECT_EQ(b[i].y, b[i - 1].y + b[i - 1].h);
            }
        }
        EXPECT_EQ(selected_text(recs), u"cdeklmstu");

        // Made from the other corner: the same box.
        select(v, SELMODE_BOX, 18 + 5, 2);
        v->sel.boxx = 5 * kHalf;
        v->vc.caretx = 2 * kHalf;
        paint_all(v);
        for (int n = 1; n <= 3; n++) EXPECT_EQ(runs(v, n), (Runs{{2 * kHalf, 5 * kHalf}})) << "line " << n;
        EXPECT_EQ(runs(v, 4), Runs{});
        v->sel.boxx = 2 * kHalf;
        v->vc.caretx = 5 * kHalf;

        // Down to line 4: 字 (16-32) and か (32-48) meet the box's columns 16-40.
        select(v, SELMODE_BOX, 2, 27 + 4);
        paint_all(v);
        EXPECT_EQ(runs(v, 3), (Runs{{2 * kHalf, 5 * kHalf}}));
        EXPECT_EQ(runs(v, 4), (Runs{{2 * kHalf, 6 * kHalf}}));
    }
}

// The caret line's underline stays over a selected line, and the selection's band does not
// leave the colour state behind for the fills after it.
TEST_F(SelPaintTest, TheCaretUnderlineStaysOverTheBand) {
    HVIEW v = doc(sjis("abcdef\nghijkl\n"));
    select(v, SELMODE_CHAR, 1, 4);
    v->rd.caretunder = 1;
    v->rd.undercolor = 0x0000FF;
    v->caretdisp = 1;
    paint_all(v);
    EXPECT_EQ(runs(v, 1), (Runs{{kHalf, 4 * kHalf}}));
    int red = 0;
    for (int y = 0; y < kPitch; y++) red += pf::headless()->pixel(*v->hwnd->nsview, 2 * kHalf + 2, y) == 0xFFFF0000;
    EXPECT_EQ(red, 1) << "the underline's row inside the band";
    EXPECT_EQ(v->rd.colorstate, 0);
}

// Under zoom the band grows with the text: it begins where the row's text is drawn and is as long
// as the row measures the selected characters, zoomed.
TEST_F(DrawTest, TheSelectionBandIsZoomedWithItsText) {
    for (uint8_t zoom : {0, 200}) {
        SCOPED_TRACE(testing::Message() << "zoom " << int(zoom));
        HVIEW v = doc(sjis("漢字かなabc\n"), 0, false, zoom);
        colours(v);
        select(v, SELMODE_CHAR, 0, 6);
        auto recs = draw_rows(v, 1, 1, 0);
        std::vector<pf::Rect> b = bands(recs);
        auto lines = texts(recs);
        ASSERT_EQ(b.size(), 1u);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(selected_text(recs), u"漢字か");
        const double zf = zoom ? zoom / 100.0 : 1.0;
        EXPECT_NEAR(b[0].x, lines[0].device.x, 1.0);
        EXPECT_NEAR(b[0].w, op(v, 1, DRAWOP_OFFSET_X, 6) * zf, 1.0);
        EXPECT_NEAR(b[0].h, v->linepitch * zf, 1.0);
    }
}
