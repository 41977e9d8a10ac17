// The ruler band of a real view painted on the headless platform: where the ticks fall against
// the characters of the line below, which positions are numbered and how the digits sit, in both
// writing directions.
#include "view/ruler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edit/caretrect.h"
#include "host/geom.h"
#include "host/nonclient.h"
#include "host/winview.h"
#include "platform/headless.h"
#include "tests/view/viewwndfixture.h"

namespace {

using namespace viewwndtest;

class RulerTest : public ViewWndTest {
public:
    struct Tick {
        int x, len;  // device x (horizontal) or y (vertical) and the length across the band
        bool operator==(const Tick&) const = default;
    };
    struct Digit {
        std::string text;
        int x, y;
    };
    struct Band {
        std::vector<Tick> ticks;
        std::vector<Digit> digits;
        int outside = 0;  // strokes and digits that begin off the band's far side
    };

protected:
    HVIEW ruled(int32_t settings, int width = 600, bool vertical = false) {
        HTEXT t = doc(std::string(60, 'a') + "\n");
        HVIEW v = make(t, width, 200);
        text_free(t);
        if (!v) return nullptr;
        rec_setint(v->stylechoice, VSET_WRAPMODE, 1);
        if (vertical) rec_setint(v->stylechoice, 1033580, 1);
        own(v, VSET_WRAPCHARS, 40);
        // The ruler settings as the view's display settings carry them.
        rec_setint(style_view_settings(v), RULER_STYLE, settings);
        mac_set_window_option(v->hwnd, 31228614, 1);
        ShowWindow(frame, 1);
        return v;
    }
    // The band's strokes and digits of the view's next paint, in device pixels.
    Band paint(HVIEW v) {
        auto& h = *pf::headless();
        h.pump();
        h.clearRecords();
        v->hwnd->nsview->setNeedsDisplay();
        h.pump();
        const RECT band = mac_nc_part(v->hwnd, NC_RULER);
        const bool vert = v->vertical;
        Band out;
        for (const auto& r : h.drawCalls()) {
            if (r.view != v->hwnd->nsview) continue;
            const pf::Rect& d = r.device;
            // What begins in the band is the ruler's (a glyph's box may stick out a little).
            if (vert ? d.x < band.left - 2 : d.y >= band.bottom) continue;
            if (vert ? d.x >= band.right : d.y < band.top - 1) out.outside++;
            if (r.kind == pf::DrawRecord::FillRect) {
                if (!vert && d.w == 1) out.ticks.push_back({int(d.x), int(d.h)});
                if (vert && d.h == 1) out.ticks.push_back({int(d.y), int(d.w)});
                if (vert && d.h == 1 && d.w == 10) continue;
            } else if (r.kind == pf::DrawRecord::TextLine) {
                std::string s;
                for (char16_t c : r.text) s += c >= 0xFF10 && c <= 0xFF19 ? char('0' + (c - 0xFF10)) : char(c);
                out.digits.push_back({s, int(d.x), int(d.y)});
            }
        }
        return out;
    }
};

// The tick positions of the band, in order, with their lengths.
std::vector<int> at(const std::vector<RulerTest::Tick>& ticks, int len) {
    std::vector<int> out;
    for (const auto& t : ticks)
        if (t.len == len) out.push_back(t.x);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

TEST_F(RulerTest, TicksFallOnTheCharacterEdgesAndTheIntervalIsNumbered) {
    HVIEW v = ruled(10 | RULER_MINOR);
    ASSERT_NE(v, nullptr);
    const Band b = paint(v);
    EXPECT_EQ(b.outside, 0);
    // Every character edge of the line under the band is a tick. (The row itself wraps a few
    // characters early: its wrap width counts whole-pixel half widths.)
    std::vector<int> edges, majors;
    for (int n = 1; n < 36; n++) {
        POINT p{};
        ASSERT_TRUE(caret_char_rect(v, n, &p, 0)) << n;
        (n % 10 ? edges : majors).push_back(p.x);
    }
    majors.push_back(majors[2] + (majors[2] - majors[1]));  // the end of the 40th
    std::vector<int> minor = at(b.ticks, RULER_MINOR_LEN);
    ASSERT_GE(minor.size(), edges.size());
    EXPECT_EQ(std::vector<int>(minor.begin(), minor.begin() + long(edges.size())), edges);
    EXPECT_EQ(at(b.ticks, 10), majors);  // across the whole band (12 less the 2 the host takes)
    // 10, 20, 30, 40 in digits 5 px apart, starting 5 px past their tick; 0 is never numbered.
    std::vector<std::string> numbers;
    for (size_t i = 0; i < b.digits.size(); i++) {
        const Digit& d = b.digits[i];
        const int k = int(numbers.size());
        if (d.text == "0" && i > 0) continue;
        ASSERT_LT(k, 4) << d.text;
        EXPECT_EQ(d.text, std::to_string(k + 1));
        EXPECT_NEAR(d.x, majors[size_t(k)] + 5, 1);
        ASSERT_LT(i + 1, b.digits.size());
        EXPECT_EQ(b.digits[i + 1].text, "0");
        EXPECT_NEAR(b.digits[i + 1].x, d.x + 5, 1);
        numbers.push_back(d.text + "0");
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"10", "20", "30", "40"}));
}

TEST_F(RulerTest, PositionZeroIsTickedOnlyByABit) {
    struct Case {
        int32_t settings;
        bool zero;
        bool minors;
    } cases[] = {
        {10, false, false},
        {10 | RULER_MINOR, true, true},
        {10 | RULER_TICK0, true, false},
    };
    for (const Case& c : cases) {
        HVIEW v = ruled(c.settings);
        ASSERT_NE(v, nullptr);
        // A left margin puts position 0 where it may be drawn (2 px or less is skipped).
        v->rd.leftmargin = 20;
        const Band b = paint(v);
        const std::vector<int> major = at(b.ticks, 10);
        ASSERT_FALSE(major.empty());
        EXPECT_EQ(major.front() == 20, c.zero) << c.settings;
        EXPECT_EQ(!at(b.ticks, RULER_MINOR_LEN).empty(), c.minors) << c.settings;
        for (const Digit& d : b.digits) EXPECT_GT(d.x, 20 + 5) << c.settings;  // no "0" at position 0
        DestroyWindow(v->hwnd);
    }
}

TEST_F(RulerTest, NothingWithoutAnIntervalOrPastTheViewsWidth) {
    HVIEW off = ruled(RULER_MINOR | RULER_TICK0);  // interval 0
    ASSERT_NE(off, nullptr);
    const Band none = paint(off);
    EXPECT_TRUE(none.ticks.empty());
    EXPECT_TRUE(none.digits.empty());
    DestroyWindow(off->hwnd);

    // 30 characters fit: "30" would pass the edge, so it is cut before its digits.
    POINT p{};
    HVIEW probe = ruled(10);
    ASSERT_TRUE(caret_char_rect(probe, 30, &p, 0));
    DestroyWindow(probe->hwnd);
    const int width = p.x + 12;
    HVIEW v = ruled(10, width);
    ASSERT_NE(v, nullptr);
    const Band b = paint(v);
    for (const Tick& t : b.ticks) EXPECT_LE(t.x, width);
    for (const Digit& d : b.digits) EXPECT_LE(d.x + RULER_DIGIT_W, width) << d.text;
    std::string shown;
    for (const Digit& d : b.digits) shown += d.text;
    EXPECT_EQ(shown, "10203");  // the 0 of 30 would pass the width
}

TEST_F(RulerTest, VerticalNumbersRunAcrossTheBand) {
    HVIEW v = ruled(5, 300, true);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->vertical);
    const Band b = paint(v);
    EXPECT_EQ(b.outside, 0);
    // Ticks across the band (horizontal strokes) every 5 characters down the line.
    std::vector<int> ticks = at(b.ticks, 10);
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_NEAR(ticks[1] - ticks[0], ticks[0], 1);
    ASSERT_GE(b.digits.size(), 3u);
    // "5", then "1" "0" read across: the one-digit number 3 px further in, 5 px past its tick.
    const Digit &five = b.digits[0], &one = b.digits[1], &zero = b.digits[2];
    EXPECT_EQ(five.text + one.text + zero.text, "510");
    EXPECT_NEAR(five.x - one.x, 3, 1);
    EXPECT_NEAR(zero.x - one.x, 5, 1);
    EXPECT_EQ(one.y, zero.y);
    EXPECT_NEAR(five.y, ticks[0] + 5, 1);
    EXPECT_NEAR(one.y, ticks[1] + 5, 1);
}

}  // namespace
