// Hit testing a row by x: HIT answers the character under every pixel of it, in both writing
// directions; FIRST_AT_X finds the character whose right edge reaches an x.
#include "tests/draw/drawfixture.h"

using namespace drawtest;

namespace {

// ASCII, kanji, half-width kana, a hidden tag, a TAB, punctuation and a ruby group.
const std::string kMixed = sjis("ab漢字ｶﾅ") + "\x1F" "b" "\x1E" + sjis("x\tyz、。「かな」｜山《やま》ok\n") + sjis("二行目 ABC\n");

}  // namespace

// HIT answers the character under every pixel of it: at its boundary and at the last pixel
// before the next one. The zoom never reaches the measure (the painting scales it, and
// EveryPaintedCharacterStandsWhereTheRowMeasuresIt checks that), so one zoom is enough here; the
// vertical pass measures with the turned face.
TEST_F(DrawTest, HitFindsTheCharacterUnderEveryPixelOfIt) {
    for (bool vertical : {false, true}) {
        for (int32_t wrap : {0, 90}) {
            SCOPED_TRACE(std::string(vertical ? "vertical" : "horizontal") + " wrap " + std::to_string(wrap));
            HVIEW v = doc(kMixed, wrap, vertical);
            ASSERT_EQ(v->measurefont->face[0] == '@', vertical);
            int tested = 0, inside = 0;
            for (int64_t n = 1, total = rows(v); n <= total; n++) {
                const DISPLINE* r = view_line(v, n, 0);
                std::string s = kMixed.substr(size_t(r->pos), size_t(r->len)) + std::string(4, '\0');
                std::vector<std::pair<int64_t, int64_t>> starts;  // offset, x of the characters that take room
                for (int64_t k = 0; k < int64_t(r->len); k += std::max(1, text_chrlen(s.data() + k))) {
                    if (s[size_t(k)] == '\n') break;
                    int64_t x = op(v, n, DRAWOP_OFFSET_X, k);
                    if (v->measurew == 0) continue;  // inside or at a hidden tag
                    starts.push_back({k, x});
                }
                for (size_t i = 0; i < starts.size(); i++) {
                    auto [k, x] = starts[i];
                    v->hitx = x * v->unitscale;
                    ASSERT_EQ(op(v, n, DRAWOP_HIT), k) << "row " << n << " offset " << k << " x " << x;
                    EXPECT_EQ(v->hitx / v->unitscale, x);
                    tested++;
                    // The last x unit before the next character's pixel still hits this one.
                    int64_t next = i + 1 < starts.size() ? starts[i + 1].second : op(v, n, DRAWOP_LAYOUT_X);
                    if (next <= x) continue;
                    v->hitx = next * v->unitscale - 1;
                    ASSERT_EQ(op(v, n, DRAWOP_HIT), k) << "row " << n << " offset " << k << " just before x " << next;
                    inside++;
                }
            }
            EXPECT_GT(tested, 20);
            EXPECT_GT(inside, 15);
        }
    }
}

TEST_F(DrawTest, HitFindsTheFifthCharacterAndHiddenTagsGiveTheBoundaryAfterThem) {
    HVIEW v = doc(kMixed);
    ASSERT_GE(rows(v), 2);
    // a b 漢 字 ｶ: the fifth character.
    std::string pad = kMixed + std::string(4, '\0');
    int64_t fifth = 0, fourth = 0;
    for (int i = 0; i < 4; i++) {
        fourth = fifth;
        fifth += text_chrlen(pad.data() + fifth);
    }
    const int64_t tag = int64_t(kMixed.find('\x1F')), after = tag + 3;
    int64_t x5 = op(v, 1, DRAWOP_OFFSET_X, fifth);
    int32_t w5 = v->measurew;
    ASSERT_GT(w5, 1);
    v->hitx = (x5 + w5 / 2) * v->unitscale;
    EXPECT_EQ(op(v, 1, DRAWOP_HIT), fifth);
    EXPECT_EQ(v->measurew, w5);

    // The tag takes no room: its x is that of the "x" after it, which HIT answers.
    int64_t xt = op(v, 1, DRAWOP_OFFSET_X, tag);
    EXPECT_EQ(v->measurew, 0);
    EXPECT_EQ(xt, op(v, 1, DRAWOP_OFFSET_X, after));
    v->hitx = xt * v->unitscale;
    EXPECT_EQ(op(v, 1, DRAWOP_HIT), after);

    // Left of the row its first boundary; right of it the row's end before the line break.
    const DISPLINE* r = view_line(v, 1, 0);
    v->hitx = -5000;
    EXPECT_EQ(op(v, 1, DRAWOP_HIT), 0);
    int64_t end = int64_t(r->len) - 1;
    v->hitx = (op(v, 1, DRAWOP_OFFSET_X, end) + 50) * v->unitscale;
    EXPECT_EQ(op(v, 1, DRAWOP_HIT), end);
    EXPECT_EQ(v->measurew, 0);

    // FIRST_AT_X: the character whose right edge reaches the x; none beyond the row.
    v->hitx = (x5 + 1) * v->unitscale;
    EXPECT_EQ(op(v, 1, DRAWOP_FIRST_AT_X), fifth);
    v->hitx = x5 * v->unitscale;
    EXPECT_EQ(op(v, 1, DRAWOP_FIRST_AT_X), fourth);  // 字 ends where ｶ begins
    v->hitx = (op(v, 1, DRAWOP_OFFSET_X, end) + 1) * v->unitscale;
    EXPECT_EQ(op(v, 1, DRAWOP_FIRST_AT_X), -1);
}
