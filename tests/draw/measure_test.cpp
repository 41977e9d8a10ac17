// The renderer's measuring through real fonts of the headless host: mixed widths add up to the
// host's own character widths, and offsets only grow along a row in horizontal and vertical
// writing, whatever the zoom.
#include <random>

#include "draw/drawline.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "tests/draw/drawfixture.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textstr.h"
#include "view/displine.h"
#include "view/geom.h"
#include "view/layout.h"

using namespace drawtest;

namespace {

// Views that measure with the fixture's proportional face; the text is styled, and hidden tags
// take room only where a test turns the view's markup off.
class MeasureTest : public drawtest::DrawTest {
protected:
    HVIEW doc(const std::string& bytes, int32_t wrap, bool vertical = false, uint8_t zoom = 0) {
        HVIEW v = DrawTest::doc(bytes, wrap, vertical, zoom);
        v->markup = 0;
        return v;
    }
};

}  // namespace

TEST_F(MeasureTest, HalfAndFullWidthMixesAddUpToTheHostsWidths) {
    std::string line = sjis("Wide iiii ＡＢＣ あいう アイウ ｱｲｳ 漢字 123 ,.;");
    HVIEW v = doc(line, 0);
    ASSERT_EQ(rows(v), 1);
    SelectObject(v->hwnd, v->measurefont->handle);
    int64_t want = 0;
    std::string pad = line + std::string(4, '\0');
    for (size_t i = 0; i < line.size();) {
        int n = std::max(1, text_chrlen(pad.data() + i));
        SIZE sz{};
        GetTextExtentPoint(v->hwnd, pad.data() + i, n, &sz);
        want += sz.cx;
        i += size_t(n);
    }
    HTEXT cells = layout_new_cell_list();
    v->alignmode = 1;  // the end of a cell list is the row's width in view units
    op(v, 1, DRAWOP_CELLS, reinterpret_cast<intptr_t>(cells));
    ASSERT_EQ(text_len(cells), 8);
    EXPECT_EQ(int32_t(mem_get32(text_cstr(cells) + 4)), want);
    text_free(cells);
    EXPECT_EQ(op(v, 1, DRAWOP_OFFSET_X, int64_t(line.size())), want / 1000);
}

TEST_F(MeasureTest, OffsetsGrowAlongEveryRowAtAnyZoomAndDirection) {
    const std::vector<std::string> pieces = {"word ", "iW", sjis("漢字"), sjis("ひらがな"), sjis("ｶﾀｶﾅ"), sjis("｜漢字《かんじ》"),
                                             sjis("山《やま》"), "\t", sjis("、"), sjis("」"), "\n"};
    std::mt19937 rng(9);
    for (int round = 0; round < 12; round++) {
        std::string text;
        for (int i = 0, n = 30 + int(rng() % 40); i < n; i++) text += pieces[rng() % pieces.size()];
        int32_t wrap = int32_t(40 + rng() % 300);
        std::vector<int64_t> first;
        for (bool vertical : {false, true}) {
            for (uint8_t zoom : {50, 200}) {
                SCOPED_TRACE("round " + std::to_string(round) + (vertical ? " vertical" : " horizontal") + " zoom " +
                             std::to_string(zoom));
                HVIEW v = doc(text, wrap, vertical, zoom);
                v->markup = 1;
                ASSERT_EQ(v->measurefont->face[0] == '@', vertical);
                std::vector<int64_t> xs;
                for (int64_t n = 1, total = rows(v); n <= total; n++) {
                    DISPLINE* r = view_line(v, n, 0);
                    std::string s = text.substr(size_t(r->pos), size_t(r->len)) + std::string(4, '\0');
                    int64_t prev = 0;
                    for (int64_t k = 0; k <= int64_t(r->len); k += k < int64_t(r->len) ? std::max(1, text_chrlen(s.data() + k)) : 1) {
                        int64_t x = op(v, n, DRAWOP_OFFSET_X, k);
                        ASSERT_GE(x, prev) << "row " << n << " offset " << k;
                        prev = x;
                    }
                    EXPECT_EQ(prev, op(v, n, DRAWOP_LAYOUT_X)) << "row " << n;
                    xs.push_back(int64_t(r->len));
                    xs.push_back(prev);
                }
                // The zoom scales the output, not the layout.
                if (zoom == 50) {
                    first = xs;
                } else {
                    EXPECT_EQ(xs, first);
                }
            }
        }
    }
}
