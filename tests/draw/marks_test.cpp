// The marks pass over hand-made segment records: clause ticks and separators, emphasis marks,
// ruby and word readings above the text, and the reading of the word at a position.
#include <cstring>
#include <vector>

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
