// The marks pass over hand-made segment records: clause ticks and separators, emphasis marks,
// ruby and word readings above the text, and the reading of the word at a position.
#include <cstring>
#include <vector>

#include "base/code.h"
#include "draw/drawmarks.h"
#include "host/ime.h"
#include "ime/ime.h"
#include "text/linetab.h"
#include "tests/draw/drawfixture.h"

using namespace drawtest;

namespace {

// The record the source hands out, and the paragraph it stands for.
struct Source {
    std::vector<WORDSEG> words, marks;
    std::string pool;
    int64_t para = 1;
    static Source* cur;
    static int give(HVIEW, int64_t para, int64_t start, SEGRECORD* out) {
        if (!cur || para != cur->para) return 0;
        *out = SEGRECORD{cur->words.data(), int32_t(cur->words.size()), cur->marks.data(), int32_t(cur->marks.size()),
                         cur->pool.data(), int32_t(cur->pool.size()), start, 0};
        return 1;
    }
};
Source* Source::cur = nullptr;

WORDSEG seg(uint16_t start, uint16_t flags, uint8_t kind, uint8_t readlen, uint32_t arg, uint16_t readofs = 0) {
    WORDSEG e;
    seg_set(&e, start, flags, kind, readlen, arg, readofs);
    return e;
}

class MarksTest : public DrawTest {
protected:
    Source src;
    SEGSOURCE keep = nullptr;
    void SetUp() override {
        DrawTest::SetUp();
        keep = draw_segment_source;
        draw_segment_source = Source::give;
        Source::cur = &src;
    }
    void TearDown() override {
        draw_segment_source = keep;
        Source::cur = nullptr;
        DrawTest::TearDown();
    }
    HVIEW marked(const std::string& bytes, bool vertical = false) {
        HVIEW v = doc(bytes, 0, vertical);
        text_linetabinit(v->text);
        rows(v);
        v->mk.clausecolor = 0x00FF00;
        draw_setup_colors(v);
        return v;
    }
    // The marks of row n drawn with the text's top at y 40.
    std::vector<pf::DrawRecord> marks(HVIEW v, int64_t n = 1, int32_t x = 10000) {
        win = v->hwnd;
        return paintWith([&](HWND dc) {
            v->paintdc = dc;
            v->drawtop = 40;
            v->drawheight = v->linepitch;
            op(v, n, DRAWOP_MARKS, x);
            v->paintdc = nullptr;
        });
    }
};

std::vector<pf::DrawRecord> fills(const std::vector<pf::DrawRecord>& recs) {
    std::vector<pf::DrawRecord> out;
    for (const auto& r : recs)
        if (r.kind == pf::DrawRecord::FillRect) out.push_back(r);
    return out;
}

// The corner ticks of a row: x of each vertical stroke, and whether its horizontal stroke runs
// right from it (an opening tick) or ends at it (a closing one).
struct Tick {
    int x;
    bool opening;
    bool operator==(const Tick&) const = default;
};
std::vector<Tick> ticks(const std::vector<pf::DrawRecord>& recs) {
    std::vector<Tick> out;
    auto f = fills(recs);
    for (const auto& r : f) {
        if (r.device.w != 1 || r.device.h < 2) continue;
        for (const auto& h : f)
            if (h.device.h == 1 && h.device.y == r.device.y && (h.device.x == r.device.x || h.device.x + h.device.w == r.device.x) && &h != &r) {
                out.push_back({int(r.device.x), h.device.x == r.device.x});
                break;
            }
    }
    return out;
}

}  // namespace

TEST_F(MarksTest, OpeningTicksWhereEntriesStartAndAClosingTickOnlyAfterTheLastCharacter) {
    // Two words over five characters 12 px wide from x 10: the first ends inside the row.
    for (int style : {1, 2}) {
        SCOPED_TRACE(style);
        HVIEW v = marked(sjis("あいうえお"));
        v->readings = 1;
        v->mk.clausestyle = style;
        src.words = {seg(0, 0, SEGK_WORD, 0, 4), seg(4, 0, SEGK_WORD, 0, 6)};
        auto recs = marks(v);
        EXPECT_TRUE(texts(recs).empty());
        const int close = style == 1 ? 70 - 3 : 70;  // style 1 stands back by the spacing (at least 1) + 2
        EXPECT_EQ(ticks(recs), (std::vector<Tick>{{10, true}, {34, true}, {close, false}}));
        for (const auto& r : fills(recs)) EXPECT_EQ(r.color.g, 1.0);  // the clause-mark colour
    }
}

TEST_F(MarksTest, WhichEntriesQualifyForClauseMarks) {
    // Separator style: one short vertical stroke per mark, at the ascent's bottom half.
    struct Case {
        uint8_t readings;
        bool composing;
        std::vector<int> xs;
    } cases[] = {
        {1, false, {10, 34, 46, 70}},  // every word, and the last one's end
        {2, false, {34}},          // readings shown: only what is not a plain word (the clause at 4)
        {0, false, {}},            // readings off: nothing while not composing
        {0, true, {34}},           // ... the input method's clause while composing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.readings) * 10 + c.composing);
        HVIEW v = marked(sjis("あいうえお"));
        v->readings = c.readings;
        src.words = {seg(0, 0, SEGK_WORD, 0, 4), seg(4, 0, SEGK_CLAUSE, 0, 2), seg(6, 0, SEGK_WORD, 0, 4)};
        if (c.composing) {
            v->sysimebits = SYSIME_SHOWN;
            v->sysimestart = 4;
            v->sysimelen = 2;
        }
        std::vector<int> xs;
        for (const auto& r : fills(marks(v)))
            if (r.device.w == 1 && r.device.h > 1) xs.push_back(int(r.device.x));
        // The clause at 4 ends at 6 inside the row: no mark there.
        EXPECT_EQ(xs, c.xs);
    }
}

namespace {
double mid(const pf::DrawRecord& r) { return r.device.x + r.device.w / 2; }
}  // namespace

TEST_F(MarksTest, EmphasisMarksStandCentredAboveTheirCharacters) {
    struct Case {
        uint32_t kind;
        std::u16string mark;  // empty: lines
        int lines;
    } cases[] = {
        {EMPH_DOT, u"●", 0},        {EMPH_CIRCLE, u"○", 0},          {EMPH_DOUBLECIRCLE, u"◎", 0},
        {EMPH_TRIANGLE, u"▲", 0},   {EMPH_WHITETRIANGLE, u"△", 0},   {12345, u"・", 0},
        {EMPH_LINE, u"", 1},        {EMPH_DOUBLELINE, u"", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HVIEW v = marked(sjis("あいう"));
        src.marks = {seg(2, 0, SEGK_EMPHASIS, 0, c.kind)};  // over い: x 22 to 34
        auto recs = marks(v);
        auto t = texts(recs);
        if (c.mark.empty()) {
            EXPECT_TRUE(t.empty());
            auto f = fills(recs);
            ASSERT_EQ(f.size(), size_t(c.lines));
            for (const auto& r : f) {
                EXPECT_EQ(r.device.x, 22);
                EXPECT_EQ(r.device.w, 12);
                EXPECT_EQ(r.device.h, 1);
                EXPECT_LT(r.device.y, 40);
            }
            if (c.lines == 2) EXPECT_NE(f[0].device.y, f[1].device.y);
            continue;
        }
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].text, c.mark);
        EXPECT_NEAR(t[0].size, 12 * 0.35, 0.6);
        EXPECT_NEAR(mid(t[0]), 28, 1);
        EXPECT_LT(t[0].device.y + t[0].device.h, 41);  // above the text's top
    }
}

TEST_F(MarksTest, TheDotInTheCircleIsCentredInIt) {
    HVIEW v = marked(sjis("あいう"));
    src.marks = {seg(0, 0, SEGK_EMPHASIS, 0, EMPH_DOTCIRCLE), seg(4, 0, SEGK_EMPHASIS, 0, EMPH_SESAME)};
    auto t = texts(marks(v));
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].text, u"○");
    EXPECT_EQ(t[1].text, u"●");
    EXPECT_LT(t[1].size, t[0].size / 2);
    EXPECT_NEAR(mid(t[1]), mid(t[0]), 1);
    EXPECT_NEAR(t[1].device.y + t[1].device.h / 2, t[0].device.y + t[0].device.h / 2, 1.5);
    // The three-byte mark, by its bytes, larger and raised.
    uint16_t u[2] = {};
    ASSERT_EQ(code_mbtow("\xA0\x81\x45", 3, u, 2), 1);
    EXPECT_EQ(t[2].text, std::u16string(1, char16_t(u[0])));
    EXPECT_NEAR(t[2].size, 12 * 0.7, 0.6);
}

TEST_F(MarksTest, RubySpreadTable) {
    struct Case {
        int64_t s;
        int n;
        int ok;
        int64_t start;
        std::vector<int64_t> gaps;
    } cases[] = {
        {-12, 3, 1, 2, {4, 4}},  // 12 units narrower: 2 in, gaps of 4
        {-13, 3, 1, 2, {5, 4}},  // the rest's remainder widens the first gaps
        {-14, 4, 1, 1, {4, 4, 4}},
        {-10, 1, 1, 5, {}},
        {-7, 2, 1, 1, {5}},
        {0, 3, 0, 0, {}},        // as wide as its base: not spread
        {6, 3, 0, 0, {}},
        {-6, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s * 10 + c.n);
        int64_t a = -1;
        std::vector<int64_t> g(size_t(std::max(c.n - 1, 0)), -1);
        EXPECT_EQ(draw_ruby_spread(c.s, c.n, &a, g.data()), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(a, c.start);
        EXPECT_EQ(g, c.gaps);
    }
}

TEST_F(MarksTest, RubyReadingsOverTheirBase) {
    // 漢字 (x 10 to 34) with its reading かんじ at 50 %: 18 px over 24.
    const std::string text = sjis("漢字かんじ");
    for (bool spread : {false, true}) {
        SCOPED_TRACE(spread);
        HVIEW v = marked(text);
        v->mk.linerules = spread;
        v->mk.rubyspread = spread;
        src.marks = {seg(0, SEGF_READING, SEGK_WORD, 6, 4, 4)};
        auto t = texts(marks(v));
        if (!spread) {
            ASSERT_EQ(t.size(), 1u);
            EXPECT_EQ(t[0].text, u"かんじ");
            EXPECT_EQ(t[0].device.x, 10);
            EXPECT_NEAR(t[0].size, 6, 0.3);
            EXPECT_LT(t[0].device.y + t[0].device.h, 41);
            continue;
        }
        ASSERT_EQ(t.size(), 3u);
        EXPECT_EQ(t[0].text, u"か");
        EXPECT_EQ(t[2].text, u"じ");
        // Spread over the base with equal room at both ends and between the characters.
        const double left = t[0].device.x - 10, right = 34 - (t[2].device.x + t[2].device.w);
        EXPECT_NEAR(left, right, 1);
        EXPECT_GT(left, 0);
        const double g1 = t[1].device.x - (t[0].device.x + t[0].device.w), g2 = t[2].device.x - (t[1].device.x + t[1].device.w);
        EXPECT_NEAR(g1, 2 * left, 1);
        EXPECT_NEAR(g1, g2, 1);
    }
}

TEST_F(MarksTest, ReadingSizeThreeHidesRubyButKeepsEmphasis) {
    const std::string text = sjis("漢字かんじ");
    for (int size : {0, 1, 2, 3}) {
        SCOPED_TRACE(size);
        HVIEW v = marked(text);
        v->readings = uint8_t(size << 2);
        src.marks = {seg(0, SEGF_READING, SEGK_WORD, 6, 4, 4), seg(4, 0, SEGK_EMPHASIS, 0, EMPH_DOT)};
        auto t = texts(marks(v));
        const double pct[] = {50, 75, 35};
        ASSERT_EQ(t.size(), size == 3 ? 1u : 2u);
        EXPECT_EQ(t.back().text, u"●");
        if (size != 3) EXPECT_NEAR(t[0].size, 12 * pct[size] / 100, 0.6);
    }
}

TEST_F(MarksTest, WordReadingsFromThePoolWithAStarForMarkedWords) {
    const std::string text = sjis("今日は");
    // Offset 0 means no reading: the pool's first one starts after a NUL.
    src.pool = std::string("\0", 1) + sjis("きょう") + '\0';
    struct Case {
        uint16_t flags;
        uint8_t kind;
        std::u16string shown;
        bool red;
    } cases[] = {
        {SEGF_READING, SEGK_WORD, u"きょう", false},
        {SEGF_READING | SEGF_MARKED, SEGK_WORD, u"＊きょう", true},
        {SEGF_READING | SEGF_MARKED, SEGK_CLAUSE, u"きょう", true},  // a clause gets no star
        {SEGF_MARKED, SEGK_WORD, u"＊", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags * 10 + c.kind);
        HVIEW v = marked(text);
        v->readings = 3;
        src.words = {seg(0, c.flags, c.kind, 6, 4, 1)};
        auto t = texts(marks(v));
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].text, c.shown);
        EXPECT_EQ(t[0].device.x, 10);
        EXPECT_EQ(t[0].color.r == 1.0 && t[0].color.g == 0.0, c.red);
    }
}

TEST_F(MarksTest, AReadingFlagWithoutAReadingShowsNoText) {
    HVIEW v = marked(sjis("今日は"));
    v->readings = 3;
    src.words = {seg(0, SEGF_READING, SEGK_WORD, 9, 4, 0)};  // no pool at all
    auto recs = marks(v);
    EXPECT_TRUE(texts(recs).empty());
    EXPECT_FALSE(fills(recs).empty());  // the word's separator all the same
}

TEST_F(MarksTest, BrokenEntriesAreSkipped) {
    const std::string text = sjis("あいう");  // 6 bytes
    src.pool = std::string("\0", 1) + sjis("あ") + '\0';
    struct Case {
        const char* what;
        std::vector<WORDSEG> words, marks;
    } cases[] = {
        {"start past the paragraph", {seg(40, 0, SEGK_WORD, 0, 2)}, {seg(40, 0, SEGK_EMPHASIS, 0, EMPH_DOT)}},
        {"longer than the paragraph", {seg(0, 0, SEGK_WORD, 0, 200)}, {}},
        {"reading outside the pool", {seg(0, SEGF_READING, SEGK_CLAUSE, 9, 2, 30)}, {}},
        {"ruby reading outside the paragraph", {}, {seg(0, SEGF_READING, SEGK_WORD, 6, 2, 5)}},
        {"ruby reading of length 0", {}, {seg(0, SEGF_READING, SEGK_WORD, 0, 2, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = marked(text);
        v->readings = 3;
        src.words = c.words;
        src.marks = c.marks;
        EXPECT_TRUE(marks(v).empty());
    }
}

TEST_F(MarksTest, NoSegmentRecordDrawsNothing) {
    HVIEW v = marked(sjis("あいう"));
    v->readings = 3;
    draw_segment_source = keep;
    EXPECT_TRUE(marks(v).empty());
}

TEST_F(MarksTest, TheReadingAtAPosition) {
    HVIEW v = marked(sjis("漢字かんじと"));
    src.marks = {seg(0, SEGF_READING, SEGK_WORD, 6, 4, 4), seg(10, 0, SEGK_EMPHASIS, 0, EMPH_DOT)};
    for (int64_t pos : {0, 2, 3}) {
        int64_t len = -1;
        const char* r = text_reading_at(v->text, pos, &len);
        ASSERT_NE(r, nullptr) << pos;
        EXPECT_EQ(std::string(r, size_t(len)), sjis("かんじ"));
    }
    int64_t len = -1;
    for (int64_t pos : {4, 10, 12}) EXPECT_EQ(text_reading_at(v->text, pos, &len), nullptr) << pos;
    EXPECT_EQ(len, 0);
}

TEST_F(MarksTest, VerticalReadingsStandBesideTheirBase) {
    HVIEW v = marked(sjis("漢字かんじ"), true);
    src.marks = {seg(0, SEGF_READING, SEGK_WORD, 6, 4, 4)};
    auto all = marks(v);
    auto t = texts(all);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, u"かんじ");
    EXPECT_EQ(t[0].mode, pf::TextMode::VerticalUpright);
}

TEST_F(MarksTest, TheReadingInParenthesesAfterALine) {
    HVIEW v = marked(sjis("漢字かんじ"));
    src.marks = {seg(0, SEGF_READING, SEGK_WORD, 6, 4, 4)};
    v->rd.auxcolor = 0x0000FF;
    int32_t end = 0;
    win = v->hwnd;
    auto recs = texts(paintWith([&](HWND dc) {
        v->paintdc = dc;
        v->drawtop = 40;
        v->drawheight = v->linepitch;
        v->rd.drawing = 1;
        end = draw_reading_suffix(v, 70000, 2);
        EXPECT_EQ(draw_reading_suffix(v, 90000, 4), 90000);  // no reading there
        v->paintdc = nullptr;
    }));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].text, u"(かんじ)");
    EXPECT_EQ(recs[0].device.x, 70);
    EXPECT_EQ(recs[0].color.r, 1.0);
    EXPECT_GT(end, 70000 + 36000);
}
