// The lattice search over hand-made lattices, the scoring and the segment writer.
#include "ime/analattice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/chr.h"
#include "cp932.h"
#include "host/msg.h"
#include "ime/ime.h"
#include "ime/imepool.h"
#include "platform/headless.h"
#include "text/linetab.h"
#include "ui/window.h"

namespace {

std::string sj(const std::string& u8) { return testcp932::from_utf8(u8); }

struct Lattice {
    std::unique_ptr<ANACTX, decltype(&free)> c{static_cast<ANACTX*>(calloc(1, sizeof(ANACTX))), &free};
    std::unique_ptr<ANAWORK, decltype(&free)> w{static_cast<ANAWORK*>(calloc(1, sizeof(ANAWORK))), &free};
    LINEANA block{};
    std::string src;
    explicit Lattice(const std::string& u8) {
        src = sj(u8);
        ana_normalise(c.get(), nullptr, src.data(), src.data() + src.size(), 0);
        w->block = &block;
        w->para = src.data();
        w->cur = w->room;
        w->limit = w->room + ANA_MAXSEGS;
        w->line = 7;
    }
    ~Lattice() { text_linerec_freeattr(&block); }
    uint8_t* at(int i) { return c->rbuf + i; }
    void edge(int from, int len, uint16_t bits) {
        ANANODE* n = ana_node(c.get(), at(from));
        ana_edge(n, len) |= bits;
        ana_longest(n, len);
    }
    int rend() const { return int(c->rend - c->rbuf); }
    void run() { ana_run(c.get(), w.get(), c->rbuf, c->rend); }
    // The written segments as "offset+len" words.
    std::string segs() const {
        std::string s;
        for (const WORDSEG* g = w->room; g < w->cur; g++)
            s += (s.empty() ? "" : " ") + std::to_string(g->offset) + "+" + std::to_string(g->len);
        return s;
    }
    std::string pool(const WORDSEG& g) const { return g.reading ? std::string(block.pool + g.reading) : ""; }
};

constexpr uint16_t kWord = ANAE_WORDEND | ANAE_NOUN;

class LatticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        pf::headless()->reset();
        win_trace_clear();
    }
};

TEST_F(LatticeTest, FewestSegmentsThenScoreBonusPenaltyThenFirst) {
    // あいうえお: buffer ｱｲｳｴｵ; a split of 2 + 3 and one of 3 + 2 score 5 each when every edge
    // ends a word. Fronts are tried longest first, so 3 + 2 is found first.
    struct Case {
        const char* name;
        std::vector<std::vector<int>> edges;  // from, len, bits
        std::string want;                     // source offsets and lengths
    } cases[] = {
        {"one edge", {{0, 5, kWord}, {0, 2, kWord}, {2, 3, kWord}}, "0+10"},
        // 3 + 2 is found first, but its second edge ends no word: 3 against 5.
        {"score", {{0, 3, kWord}, {3, 2, ANAE_NOUN}, {0, 2, kWord}, {2, 3, kWord}}, "0+4 4+6"},
        {"bonus", {{0, 3, kWord}, {3, 2, kWord}, {0, 2, kWord | ANAE_SPECIAL}, {2, 3, kWord}}, "0+4 4+6"},
        {"penalty", {{0, 3, kWord | ANAE_SUFFIX}, {3, 2, kWord}, {0, 2, kWord}, {2, 3, kWord}}, "0+4 4+6"},
        {"tie", {{0, 3, kWord}, {3, 2, kWord}, {0, 2, kWord}, {2, 3, kWord}}, "0+6 6+4"},
    };
    for (const Case& k : cases) {
        Lattice x("あいうえお");
        for (const auto& e : k.edges) x.edge(e[0], e[1], uint16_t(e[2]));
        x.run();
        EXPECT_EQ(x.segs(), k.want) << k.name;
    }
}

TEST_F(LatticeTest, RunLengthLimitAndTheClock) {
    std::string u8;
    for (int i = 0; i < 50; i++) u8 += "あい";
    {
        Lattice x(u8);
        ASSERT_EQ(x.rend(), 100);
        ana_run(x.c.get(), x.w.get(), x.at(0), x.at(99));  // searched: no edges, nothing traced
        EXPECT_EQ(win_trace_contents(), "");
        ana_run(x.c.get(), x.w.get(), x.at(0), x.at(100));
        EXPECT_EQ(win_trace_contents(), "7: (0) " + sj("長い文章の解析をスキップしました。\n"));
    }
    // A dense lattice: the clock is looked at on the 5,000th call and 500 ms have passed.
    win_trace_clear();
    Lattice x(u8);
    for (int i = 0; i < 90; i++)
        for (int l = 1; l <= 4; l++) x.edge(i, l, kWord);
    ANASEARCH st{};
    st.minseg = ANA_MAXPATH;
    st.runstart = x.at(0);
    st.starttick = GetTickCount();
    pf::headless()->clock().jump(501);
    ana_lattice_search(x.c.get(), x.at(0), x.at(90), nullptr, &st);
    EXPECT_TRUE(st.sflags & ANAS_ABORT);
    EXPECT_EQ(st.calls, ANA_CHECKCALLS);
    EXPECT_EQ(win_trace_contents(), "error[8893] VA-Zurarodo analyze too complex\n");
    for (ANARESULT* r = st.first; r;) {
        ANARESULT* n = r->next;
        free(r);
        r = n;
    }
    // A run whose every split needs more than 32 segments records none: one plain segment.
    win_trace_clear();
    Lattice y(u8);
    for (int i = 0; i < 66; i++) y.edge(i, 1, kWord);
    ana_run(y.c.get(), y.w.get(), y.at(0), y.at(66));
    EXPECT_EQ(y.segs(), "0+132");
    EXPECT_EQ(y.w->room[0].flags, WSF_NOMATCH);
    EXPECT_EQ(win_trace_contents(), "");
}

TEST_F(LatticeTest, OneMoraAndQuoteAndSuffixNouns) {
    {
        // ｶﾞ is one mora: no stem score, so ｱ+ｲｶﾞ loses to ｱｲ+ｶﾞ only by the stem of ｱｲ.
        Lattice x("あいが");
        x.edge(0, 1, kWord);
        x.edge(1, 3, kWord);
        x.edge(0, 2, kWord);
        x.edge(2, 2, kWord);
        x.run();
        EXPECT_EQ(x.segs(), "0+2 2+4");
    }
    {
        // Right after 」 the run start counts although it is one mora.
        Lattice x("」にあ");
        ASSERT_EQ(x.c->rbuf[0], ANA_SEP_BOUND);
        ANASEARCH st{};
        st.runstart = x.at(1);
        EXPECT_EQ(ana_after_quote(x.c.get(), x.at(1), &st), 1);
        EXPECT_EQ(ana_after_quote(x.c.get(), x.at(2), &st), 0);
        Lattice y("「にあ");
        st.runstart = y.at(1);
        EXPECT_EQ(ana_after_quote(y.c.get(), y.at(1), &st), 0);
    }
    for (const char* suffix : {"せい", "てき", "ちゅう"}) {
        // A noun followed by ｾｲ, ﾃｷ or ﾁｭｳ: bonus, and the suffix segment is marked.
        Lattice x(std::string("あい") + suffix);
        int sl = x.rend() - 2;
        x.edge(0, 2, kWord);
        x.edge(2, sl, kWord);
        x.run();
        ASSERT_EQ(x.w->cur - x.w->room, 2) << suffix;
        EXPECT_EQ(x.w->room[0].flags & WSF_ADDED, 0) << suffix;
        EXPECT_EQ(x.w->room[1].flags & WSF_ADDED, WSF_ADDED) << suffix;
    }
}

TEST_F(LatticeTest, StemExceptions) {
    for (const char* r : {"ｳｲ", "ﾄﾞ", "ｱｵﾑ", "ﾙｼﾞ", "ｶﾞｲｲ", "ｶﾞﾃﾞ", "ｲﾌﾞｶｸ", "ﾊﾁｶﾞｲ"}) {
        std::string b = sj(r);
        EXPECT_EQ(ana_stem_exception(reinterpret_cast<const uint8_t*>(b.data()), int(b.size())), 1) << r;
    }
    // A reading of the table read with another length, or an odd alignment, never matches.
    for (std::pair<const char*, int> r : {std::pair<const char*, int>{"ｳｲ", 1}, {"ｲｳ", 2}, {"ｲｳｹ", 2}, {"ｱｵﾑ", 2},
                                          {"ﾊﾁｶﾞｲ", 4}, {"ｲﾌﾞｶｸﾆ", 6}}) {
        std::string b = sj(r.first);
        EXPECT_EQ(ana_stem_exception(reinterpret_cast<const uint8_t*>(b.data()), r.second), 0) << r.first;
    }
}

TEST_F(LatticeTest, WordsOfSeparatorOne) {
    struct Case {
        const char* text;
        uint8_t kind;
        uint16_t flags;
        int wordlen;
        const char* pool;  // UTF-8, or null for none
    } cases[] = {
        {"三百二十", WS_KANJI, WSF_NOUN, 8, "320"},
        {"二千万", WS_KANJI, WSF_NOUN, 6, "20000000"},
        {"百二", WS_KANJI, WSF_NOUN, 4, "102"},
        {"一億二千万", WS_KANJI, WSF_NOUN, 10, "120000000"},  // 万 takes only what is below 億
        {"三億五万", WS_KANJI, WSF_NOUN, 8, "300050000"},
        {"十万", WS_KANJI, WSF_NOUN, 4, "100000"},
        {"一万億", WS_KANJI, WSF_NOUN, 6, "1000000000000"},
        {"〇〇", WS_KANJI, WSF_NOUN, 4, nullptr},  // value 0: no string
        {"*word*", WS_ASCII, WSF_NOUN | WSF_STARRED, 4, nullptr},
        {"*word", WS_ASCII, WSF_NOUN, 4, nullptr},
        {"word*", WS_ASCII, WSF_NOUN, 4, nullptr},
        {"*9*", WS_ASCII, WSF_NOUN, 1, nullptr},  // starts with a digit
        {"ホテル", WS_KATA, WSF_NOUN, 6, "ﾎﾃﾙ"},
    };
    for (const Case& k : cases) {
        Lattice x(k.text);
        int w0 = 0;
        while (x.c->rbuf[w0] != ANA_SEP_WORD) w0++;
        x.edge(w0, 1, kWord);
        ana_run(x.c.get(), x.w.get(), x.at(w0), x.at(w0 + 1));
        ASSERT_EQ(x.w->cur - x.w->room, 1) << k.text;
        const WORDSEG& g = x.w->room[0];
        EXPECT_EQ(g.kind, k.kind) << k.text;
        EXPECT_EQ(g.flags, k.flags) << k.text;
        EXPECT_EQ(g.wordlen, k.wordlen) << k.text;
        EXPECT_EQ(g.attr, 1) << k.text;
        EXPECT_EQ(x.pool(g), k.pool ? sj(k.pool) : "") << k.text;
    }
    // Numeral values in 64 bits; a run that does not fit has none.
    uint64_t v = 0;
    std::string big = sj("九千九百万億億");
    EXPECT_FALSE(ana_numeral_value(big.data(), int(big.size()), &v));
    std::string ok = sj("九千億");
    EXPECT_TRUE(ana_numeral_value(ok.data(), int(ok.size()), &v));
    EXPECT_EQ(v, 900000000000ull);
}

}  // namespace
