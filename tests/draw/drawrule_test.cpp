// Ruled lines, the column grid and the caret-line underline, probed in the headless backing
// surface of a grid-font view (full-width cells of 16 px).
#include <gtest/gtest.h>

#include "draw/drawrule.h"
#include "platform/headless.h"
#include "tests/draw/paintfixture.h"

using namespace painttest;

namespace {
constexpr uint32_t kRule = 0x0000FF;  // red, 0x00BBGGRR
constexpr uint32_t kRed = 0xFFFF0000;  // as the surface holds it

class RuleTest : public PaintTest {
protected:
    HVIEW v = nullptr;
    void SetUp() override {
        PaintTest::SetUp();
        v = make("x\n", 200, 100);
        v->wrapwidth = 160;
        v->rulecolor = kRule;
        v->rd.undercolor = kRule;
    }
    // Draws the line at top 20, 20 px high, with the rules the call makes, on white.
    void draw(const std::function<void()>& rules) {
        win = v->hwnd;
        paintWith([&](HWND w) {
            paint_color(w, -5, -5, 205, 105, 0xFFFFFF);
            v->drawtop = 20;
            v->drawheight = 20;
            rules();
        });
    }
    bool red(int x, int y) { return pf::headless()->pixel(*v->hwnd->nsview, x, y) == kRed; }
    // The x of the red pixels of row y, and the y of those of column x.
    std::vector<int> row(int y) {
        std::vector<int> xs;
        for (int x = 0; x < 200; x++)
            if (red(x, y)) xs.push_back(x);
        return xs;
    }
    std::vector<int> column(int x) {
        std::vector<int> ys;
        for (int y = 0; y < 100; y++)
            if (red(x, y)) ys.push_back(y);
        return ys;
    }
};

std::vector<int> range(int a, int b, int step = 1) {
    std::vector<int> r;
    for (int i = a; i < b; i += step) r.push_back(i);
    return r;
}
}  // namespace

TEST_F(RuleTest, HorizontalRules) {
    v->rd.hrule = 2;
    draw([&] { draw_rule_lines(v, 0, -1, -1, -1); });
    EXPECT_EQ(row(39), range(0, 160));  // the bottom row, from the text start to the column's end
    EXPECT_TRUE(row(20).empty());
    EXPECT_TRUE(column(5).size() == 1);
    // Dotted: every other pixel, the gaps keep the background.
    v->rd.hrule = 1;
    draw([&] { draw_rule_lines(v, 0, -1, -1, -1); });
    EXPECT_EQ(row(39), range(0, 160, 2));
    // The span being painted is left out on the underline row (a zero line gap puts it on the
    // bottom row).
    v->rd.hrule = 2;
    EXPECT_EQ(draw_underline_y(v), 39);
    draw([&] { draw_rule_lines(v, 0, -1, 48000, 96000); });
    std::vector<int> want = range(0, 48);
    for (int x : range(96, 160)) want.push_back(x);
    EXPECT_EQ(row(39), want);
}

TEST_F(RuleTest, GridAndListedColumns) {
    v->rd.vrule = 2;
    draw([&] { draw_rule_lines(v, 0, -1, -1, -1); });
    EXPECT_EQ(row(30), range(0, 161, 16));  // every full-width cell up to the column's end
    EXPECT_EQ(column(16), range(20, 40));   // from the text top to the line's bottom
    // Listed columns 4 and 8: half-width cells from the text start.
    v->rd.listedcols = 1;
    v->rd.cols = "4,8";
    draw([&] { draw_rule_lines(v, 0, -1, -1, -1); });
    EXPECT_EQ(row(30), (std::vector<int>{32, 64}));
    // Limits: only the listed columns within [from, to].
    draw([&] { draw_rule_lines(v, 0, -1, 40000, -1); });
    EXPECT_EQ(row(30), (std::vector<int>{64}));
    // With horizontal rules too the grid stops at the bottom row's rule; the first line of a
    // column also gets the rule at its text top.
    v->rd.hrule = 2;
    v->rd.pflags |= PF_COLTOP;
    draw([&] { draw_rule_lines(v, 0, -1, -1, -1); });
    EXPECT_EQ(column(32), range(20, 40));
    EXPECT_EQ(row(20).size(), 161u);
    EXPECT_EQ(row(39).size(), 161u);
    EXPECT_EQ(column(100), (std::vector<int>{20, 39}));
    v->rd.pflags = 0;
    // Nothing without rule styles, nor when printing outside the page layout.
    v->rd.hrule = v->rd.vrule = 0;
    draw([&] { draw_rule_lines(v, 0, -1, -1, -1); });
    EXPECT_TRUE(row(39).empty() && row(30).empty());
}

TEST_F(RuleTest, CaretUnderline) {
    draw([&] { draw_caret_underline(v, 100000, 30000, 50000, 39); });
    std::vector<int> want = range(0, 30);
    for (int x : range(50, 100)) want.push_back(x);
    EXPECT_EQ(row(39), want);
    // With a line gap, or no gap start, one piece.
    v->drawgap = 2;
    draw([&] { draw_caret_underline(v, 100000, 30000, 50000, 37); });
    EXPECT_EQ(row(37), range(0, 100));
    v->drawgap = 0;
    // Role 19: from 0, a second line one row higher.
    v->role = 19;
    v->drawcolx = 10;
    draw([&] { draw_caret_underline(v, 80000, -1, -1, 39); });
    EXPECT_EQ(row(39), range(0, 80));
    EXPECT_EQ(row(38), range(0, 80));
}

TEST(RuleList, NumbersInTheList) {
    tagDIZARO v{};
    v.rd.rulelines = "3, 12;\x88\x9f" "7 100";  // a double-byte character between numbers
    struct {
        int64_t n;
        int want;
    } cases[] = {{3, 1}, {12, 1}, {7, 1}, {100, 1}, {1, 0}, {10, 0}, {0, 0}};
    for (auto& c : cases) EXPECT_EQ(draw_line_in_rule_list(&v, c.n), c.want) << c.n;
    v.rd.rulelines = nullptr;
    EXPECT_EQ(draw_line_in_rule_list(&v, 3), 0);
    EXPECT_EQ(draw_line_in_rule_list(nullptr, 3), 0);
}

TEST(UnderlineRow, WhereTheUnderlineLies) {
    struct {
        int32_t top, height, gap, above, below, ofs;
        bool option, pdf;
        int32_t want;
    } cases[] = {
        {0, 20, 0, 0, 0, 0, false, false, 19},   // no gap, no spacing: the last row
        {0, 24, 4, 0, 0, 2, false, false, 22},   // 24 - 4 + 2
        {0, 21, 1, 0, 0, 0, false, false, 20},   // above the last row, gap 1 without the option
        {0, 21, 1, 0, 0, 0, true, false, 19},    // gap 1 and the option: one up
        {10, 30, 6, 4, 2, 3, false, false, 39},  // 10 + 30 + 4 - 6 - 2 + 3
        {0, 20, 0, 0, 0, 0, false, true, 140},   // page-description output: + 120
    };
    for (auto& c : cases) {
        tagDIZARO v{};
        v.drawtop = c.top;
        v.drawheight = c.height;
        v.drawgap = c.gap;
        v.rd.spaceabove = c.above;
        v.rd.spacebelow = c.below;
        v.rd.textofs = c.ofs;
        v.rd.caretunder = c.option;
        v.rd.pagedesc = c.pdf;
        EXPECT_EQ(draw_underline_y(&v), c.want) << c.height << " " << c.gap;
    }
}
