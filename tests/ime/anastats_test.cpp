#include "ime/anastats.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/mem.h"
#include "cp932.h"

namespace {

struct Freer {
    void operator()(PARASTATS* s) const { mem_free(s); }
};
using Stats = std::unique_ptr<PARASTATS, Freer>;

class AnaStatsTest : public ::testing::Test {
protected:
    void SetUp() override { chr_init(); }
    // The record of a UTF-8 paragraph, its bytes made by the C library's converter.
    static Stats of(const std::string& utf8) {
        std::string b = testcp932::from_utf8(utf8);
        return Stats(ana_para_stats(b.data(), int64_t(b.size())));
    }
    static uint32_t sjis(const std::string& utf8) {
        std::string b = testcp932::from_utf8(utf8);
        return b.size() == 2 ? uint32_t(uint8_t(b[0])) << 8 | uint8_t(b[1]) : uint32_t(uint8_t(b[0]));
    }
};

TEST_F(AnaStatsTest, NumeralRuns) {
    struct Case {
        const char* text;
        int runs[4];
    } cases[] = {
        {"123と４５", {1, 1, 0, 0}},
        {"三百", {0, 0, 0, 1}},
        {"百", {0, 0, 0, 1}},          // a run that starts with its multiplier counts once
        {"二千三百五", {0, 0, 0, 1}},  // one multiplier moves the run, later ones do not
        {"一、二", {0, 0, 2, 0}},
        {"〇七", {0, 0, 1, 0}},
        {"12３4", {2, 1, 0, 0}},       // every change of kind starts a run
        {"a1b2", {2, 0, 0, 0}},
        {"日本語の文", {0, 0, 0, 0}},  // kanji of the numerals' lead bytes that are no numerals
    };
    for (const Case& c : cases) {
        Stats s = of(c.text);
        if (!c.runs[0] && !c.runs[1] && !c.runs[2] && !c.runs[3]) {
            EXPECT_EQ(s, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(s, nullptr) << c.text;
        for (int i = 0; i < 4; i++) EXPECT_EQ(s->numruns[i], c.runs[i]) << c.text << " [" << i << "]";
    }
}

TEST_F(AnaStatsTest, SymbolCountersSaturate) {
    Stats s = of("、、、、、。!!~ \x7F" "abc");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ana_stats_symbol(s.get(), sjis("、")), 3);  // five times
    EXPECT_EQ(ana_stats_symbol(s.get(), sjis("。")), 1);
    EXPECT_EQ(ana_stats_symbol(s.get(), '!'), 2);
    EXPECT_EQ(ana_stats_symbol(s.get(), '~'), 1);
    EXPECT_EQ(ana_stats_symbol(s.get(), ' '), 1);
    EXPECT_EQ(ana_stats_symbol(s.get(), 0x7F), 1);
    EXPECT_EQ(ana_stats_symbol(s.get(), 'a'), 0);  // letters are no symbols
    EXPECT_EQ(ana_stats_symbol(s.get(), sjis("，")), 0);
    // The counters of one word stay apart: 、 and 。 are neighbours (0x8141, 0x8142).
    EXPECT_EQ(s->symcount[0], (3u << 2) | (1u << 4));
    EXPECT_EQ(ana_stats_symbol(s.get(), 0x8240), 0);  // outside both rows

    std::string many;
    for (int i = 0; i < 150; i++) many += "1a";
    Stats d = of(many);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->numruns[0], 99);
}

TEST_F(AnaStatsTest, AddingAndEmptyInput) {
    EXPECT_EQ(of("かなとカナとabc"), nullptr);
    EXPECT_EQ(ana_para_stats(nullptr, 4), nullptr);
    std::string a = testcp932::from_utf8("、1");
    PARASTATS* s = ana_stats_add(nullptr, a.data(), int64_t(a.size()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ana_stats_add(s, "xyz", 3), s);  // nothing counted: the record is kept
    EXPECT_EQ(ana_stats_add(s, a.data(), int64_t(a.size())), s);
    EXPECT_EQ(ana_stats_symbol(s, 0x8141), 2);
    EXPECT_EQ(s->numruns[0], 2);
    mem_free(s);

    // A lead byte at the end of the bytes is one character; nothing past the end is read.
    std::vector<char> cut = {'1', char(0x81)};
    Stats c(ana_para_stats(cut.data(), int64_t(cut.size())));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->numruns[0], 1);
    EXPECT_EQ(c->symcount[0], 0u);
}

}  // namespace
