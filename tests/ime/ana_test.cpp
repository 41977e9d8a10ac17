// The reading buffer and its maps, the engine's small helpers and the paragraph pool.
#include "ime/ana.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/chr.h"
#include "cp932.h"
#include "ime/imepool.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace {

std::string sj(const std::string& u8) { return testcp932::from_utf8(u8); }

// Buffer bytes written the way a test reads them: kana and kanji as CP932 of the UTF-8 given
// ("ﾆ" is one byte), separators as \1 \2 \3.
struct Ctx {
    std::unique_ptr<ANACTX, decltype(&free)> c{static_cast<ANACTX*>(calloc(1, sizeof(ANACTX))), &free};
    std::string src;
    void run(const std::string& u8, int cand = 0) {
        src = sj(u8);
        ana_normalise(c.get(), nullptr, src.data(), src.data() + src.size(), cand);
    }
    std::string buf() const { return std::string(reinterpret_cast<const char*>(c->rbuf), size_t(c->rend - c->rbuf)); }
    // Source offsets of the map entries, the end included.
    std::vector<int> srcs() const {
        std::vector<int> v;
        for (int i = 0; i < c->npieces; i++) v.push_back(int(c->srcmap[i] - src.data()));
        return v;
    }
    std::vector<int> bufs() const {
        std::vector<int> v;
        for (int i = 0; i < c->npieces; i++) v.push_back(int(c->bufmap[i] - c->rbuf));
        return v;
    }
};

class AnaTest : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        win_trace_clear();
    }
};

TEST_F(AnaTest, BufferAndMaps) {
    struct Case {
        const char* text;
        int cand;
        std::string buf;  // CP932 of this UTF-8, separators as bytes
        std::vector<int> srcs, bufs;
    } cases[] = {
        // The katakana run is one word byte; 泊 stays two bytes.
        {"ホテルに泊まる", 0, "\1ﾆ泊ﾏﾙ", {0, 6, 8, 10, 12, 14}, {0, 1, 2, 4, 5, 6}},
        {"ははは", 0, "\1", {0, 6}, {0, 1}},
        {"はは", 0, "ﾊﾊ", {0, 2, 4}, {0, 1, 2}},
        {"三百二十", 0, "\1", {0, 8}, {0, 1}},
        {"三", 0, "三", {0, 2}, {0, 2}},
        {"らーめん", 0, "ﾗｰﾒﾝ", {0, 2, 4, 6, 8}, {0, 1, 2, 3, 4}},
        {"メール", 0, "\1", {0, 6}, {0, 1}},
        {"がを見", 0, "ｶﾞｦ\2見", {0, 2, 4, 6}, {0, 2, 4, 6}},
        {"がを見", 1, "ｶﾞｦ見", {0, 2, 4, 6}, {0, 2, 3, 5}},
        {"\xef\xbd\xa6x", 0, "ｦ\2\1", {0, 1, 2}, {0, 2, 3}},  // ｦ then an ASCII word
        {"「あ」、い", 0, "\2ｱ\2ｲ", {0, 2, 4, 8, 10}, {0, 1, 2, 3, 4}},
        {"abc12 x", 0, "\1\2\1", {0, 5, 6, 7}, {0, 1, 2, 3}},
        {"a123", 0, "\1", {0, 4}, {0, 1}},  // a word of letters goes on over its digits
        {"123abc", 0, "\1\1", {0, 3, 6}, {0, 1, 2}},  // a number stops at a letter
        {"ヶ月", 0, "ヶ月", {0, 2, 4}, {0, 2, 4}},
        {"人々", 0, "人々", {0, 2, 4}, {0, 2, 4}},
        {"ゎあ", 0, "\2ｱ", {0, 2, 4}, {0, 1, 2}},  // no half-width form: a boundary, not a NUL
        {"", 0, "", {0}, {0}},
    };
    for (const Case& k : cases) {
        Ctx x;
        x.run(k.text, k.cand);
        EXPECT_EQ(x.buf(), sj(k.buf)) << k.text;
        EXPECT_EQ(x.srcs(), k.srcs) << k.text;
        EXPECT_EQ(x.bufs(), k.bufs) << k.text;
        EXPECT_EQ(*x.c->rend, 0);
        EXPECT_EQ(x.c->stop, x.src.data() + x.src.size()) << k.text;
    }
}

TEST_F(AnaTest, SourcePositionsThroughTheMaps) {
    Ctx x;
    x.run("ホテルに泊まる");
    const char* b = reinterpret_cast<const char*>(x.c->rbuf);
    EXPECT_EQ(ana_source_pos(x.c.get(), b), x.src.data());
    EXPECT_EQ(ana_source_pos(x.c.get(), b + 3), x.src.data() + 10);  // the trail byte of 泊: next map entry
    EXPECT_EQ(ana_source_pos(x.c.get(), b + 6), x.src.data() + 14);  // the end
    EXPECT_EQ(ana_source_pos(x.c.get(), b + 7), nullptr);
    EXPECT_EQ(ana_source_skip_tags(x.c.get(), x.c->rbuf + 4, x.src.data() + 8), x.src.data() + 10);
    EXPECT_EQ(ana_source_skip_tags(x.c.get(), x.c->rbuf + 7, x.src.data()), nullptr);
}

TEST_F(AnaTest, NodesAreZeroedAndLongParagraphsStop) {
    Ctx x;
    memset(x.c->nodes, 0xAB, sizeof(ANANODE) * 8);
    x.run("あい");
    for (int i = 0; i < 3; i++) EXPECT_EQ(x.c->nodes[i].maxlen, 0);
    // Over 4,096 map entries: traced with the length in KB rounded up, the maps end in bounds.
    std::string u8;
    for (int i = 0; i < 4500; i++) u8 += "あ、";  // 2 map entries each
    x.run(u8);
    EXPECT_LE(x.c->npieces, ANA_MAPSIZE);
    EXPECT_NE(win_trace_contents().find("(18KB)"), std::string::npos) << win_trace_contents();
}

TEST_F(AnaTest, Numerals) {
    struct Case {
        const char* ch;
        int want;
    } cases[] = {{"〇", 512}, {"０", 256}, {"９", 265}, {"一", 513}, {"五", 517}, {"九", 521},
                 {"十", 1025}, {"百", 1026}, {"千", 1027}, {"万", 1028}, {"億", 1032}, {"兆", 0}, {"a", 0}};
    for (const Case& k : cases) {
        std::string b = sj(k.ch);
        uint32_t code = b.size() == 2 ? uint32_t(uint8_t(b[0])) << 8 | uint8_t(b[1]) : uint8_t(b[0]);
        EXPECT_EQ(ana_numeral(code), k.want) << k.ch;
    }
}

TEST_F(AnaTest, PrefixesAndSpecialReadings) {
    struct Case {
        const char* buf;
        int want;
    } cases[] = {{"ｺﾞﾖｳ", 2}, {"ｵﾁｬ", 1}, {"ﾋｼﾞｮｳ", 1}, {"ﾌｱﾝ", 1}, {"ﾋｳﾆ", 0}, {"ﾌｳﾆ", 0},
                 {"ｵｯﾄ", 0}, {"ｵｬ", 0}, {"ｶﾞ", 0}, {"ｵ", 1}, {"", 0}};
    for (const Case& k : cases) {
        std::string b = sj(k.buf);
        EXPECT_EQ(ana_prefix_len(reinterpret_cast<const uint8_t*>(b.c_str())), k.want) << k.buf;
    }
    for (const char* r : {"ｼﾅｲ", "ｿｳｽﾙ", "ｿｳｼﾅｲ", "ﾄﾞｳｽﾙ"}) {
        std::string b = sj(r);
        EXPECT_EQ(ana_special_reading(nullptr, reinterpret_cast<const uint8_t*>(b.data()), int(b.size())), 1) << r;
    }
    for (const char* r : {"ｿｳｽﾙﾉ", "ｿｳｽ", "ソウスル", ""}) {
        std::string b = sj(r);
        EXPECT_EQ(ana_special_reading(nullptr, reinterpret_cast<const uint8_t*>(b.data()), int(b.size())), 0) << r;
    }
    DICENTRY e{};
    std::string s = sj("ｼﾅｲ");
    EXPECT_EQ(ana_special_reading(&e, reinterpret_cast<const uint8_t*>(s.data()), 3), 0);
    // Written-form prefixes.
    HTEXT t = text_new();
    for (const char* p : {"ﾋ", "ﾌ", "ｵ", "ｺﾞ"}) {
        std::string b = sj(p);
        ana_prefix_text(t, reinterpret_cast<const uint8_t*>(b.data()), int(b.size()));
    }
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), sj("非不おご"));
    text_free(t);
}

// The pool of one analysis block, outside any text.
class PoolTest : public AnaTest {
protected:
    LINEANA a{};
    void TearDown() override { text_linerec_freeattr(&a); }
    std::string at(const WORDSEG& s) const { return s.reading ? std::string(a.pool + s.reading) : "(none)"; }
};

TEST_F(PoolTest, StoreFoldsKanaAndGrows) {
    WORDSEG s[3]{};
    std::string t = sj("ホテルに泊まる");
    ASSERT_EQ(ime_pool_store(&a, &s[0], t.data(), int(t.size())), 1);
    EXPECT_EQ(s[0].reading, 1);
    EXPECT_EQ(at(s[0]), sj("ﾎﾃﾙﾆ泊ﾏﾙ"));
    EXPECT_EQ(a.poolsize, 256);
    std::string v = sj("ヴァ、ゐる");  // ゐ has no half-width form: the copy ends there
    ASSERT_EQ(ime_pool_store(&a, &s[1], v.data(), int(v.size())), 1);
    EXPECT_EQ(at(s[1]), sj("ｳﾞｧ、"));
    std::string big(300, 'x');
    ASSERT_EQ(ime_pool_store(&a, &s[2], big.data(), int(big.size())), 1);
    EXPECT_EQ(a.poolsize, 256 + 300 + 133);
    EXPECT_EQ(at(s[2]), big);
    EXPECT_EQ(a.poolused, 1 + 9 + 6 + 301);
}

TEST_F(PoolTest, CapAndRemoval) {
    std::vector<WORDSEG> segs(400);
    std::string s(200, 'a');
    int stored = 0;
    for (auto& g : segs) stored += ime_pool_store(&a, &g, s.data(), int(s.size()));
    EXPECT_LE(a.poolsize, IME_POOLMAX);
    EXPECT_LT(stored, 400);
    EXPECT_GT(stored, 250);
    WORDSEG over{};
    EXPECT_EQ(ime_pool_store(&a, &over, s.data(), int(s.size())), 0);
    EXPECT_EQ(over.reading, 0);
    text_linerec_freeattr(&a);

    // Removal moves the later strings down and the readings behind with them.
    HTEXT t = text_new();
    t->ltattr = 1;
    text_insert(t, "x\n", 0);
    text_linetabinit(t);
    LINEREC* r = text_linerec(t, 1, 1);
    LINEANA* b = text_linerec_attr(t, r);
    b->segs = static_cast<WORDSEG*>(calloc(4, sizeof(WORDSEG)));
    b->nsegs = 3;
    ime_pool_store(b, &b->segs[0], "one", 3);
    ime_pool_store(b, &b->segs[1], "two", 3);
    ime_pool_store(b, &b->segs[2], "three", 5);
    EXPECT_EQ(ime_pool_remove(t, r, &b->segs[1]), 1);
    EXPECT_EQ(b->segs[1].reading, 0);
    EXPECT_STREQ(b->pool + b->segs[0].reading, "one");
    EXPECT_STREQ(b->pool + b->segs[2].reading, "three");
    EXPECT_EQ(b->poolused, 1 + 4 + 6);
    EXPECT_EQ(ime_pool_remove(t, r, &b->segs[1]), 1);  // nothing left to remove
    text_free(t);
}

TEST_F(AnaTest, ListTextIsOfTheListKind) {
    HTEXT t = ime_new_listtext();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dockind, 102);
    EXPECT_EQ(t->initsize, 1000000u);
    EXPECT_EQ(t->growstep, 500000u);
    text_free(t);
}

}  // namespace
