// The temporary dictionary of a text: adding and counting pairs, learning paragraphs with their
// compounds and ruby readings, and the dump of a small fixture written by hand.
#include "ime/tdic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cp932.h"
#include "tests/ime/parafixture.h"
#include "text/path.h"
#include "ime/dic.h"
#include "ime/imedic.h"
#include "ime/ime.h"
#include "ime/imemarkup.h"
#include "ime/imepool.h"
#include "tests/markup/tagfixture.h"
#include "text/linetab.h"
#include "text/text.h"
#include "platform/headless.h"
#include "ui/window.h"

using namespace tagtest;

namespace {

std::string sj(const std::string& u8) { return testcp932::from_utf8(u8); }

using Seg = imepara::SEGDEF;

// The main dictionary of the tests: one word with two readings.
constexpr const char kMain[] = "ﾏｴ\t前\t0\nｾﾞﾝ\t前\t0\n";

class TdicTest : public TagTest {
protected:
    void SetUp() override {
        TagTest::SetUp();
        std::filesystem::path res = root / "res";
        std::filesystem::create_directories(res);
        std::ofstream(res / "dic1a.ime", std::ios::binary) << sj(kMain);
        pf::headless()->setResources(res.string());
        path_cleanup();
        ime_module_init();
        ime_dic_set_clear();
        win_trace_clear();
    }
    void TearDown() override {
        ime_dic_set_clear();
        TagTest::TearDown();
    }
    // A text of one paragraph whose analysis is the given segments (state 1).
    HTEXT para(const std::string& u8, const std::vector<Seg>& segs, const std::vector<WORDSEG>& marks = {}) {
        HTEXT t = text(sj(u8), 0, 0, 0, true);
        LINEANA* a = imepara::para_segments(t, segs);
        if (!marks.empty()) {
            a->marks = static_cast<WORDSEG*>(calloc(marks.size(), sizeof(WORDSEG)));
            memcpy(a->marks, marks.data(), marks.size() * sizeof(WORDSEG));
            a->nmarks = uint16_t(marks.size());
        }
        return t;
    }
    static std::string dump(HTEXT t) {
        HTEXT d = tdic_dump_text(t);
        std::string s(text_cstr(d), size_t(text_len(d)));
        text_free(d);
        return s;
    }
    static uint8_t state(HTEXT t) { return text_linerec_attr(t, text_linerec(t, 1, 0))->state & LINEANA_STATE; }
};

TEST_F(TdicTest, AddRefusesAndCounts) {
    HTEXT t = text("", 0, 0, 0, true);
    ASSERT_EQ(tdic_ensure(t), 1);
    IMEDIC* d = tdic_of(t);
    struct Case {
        const char* r;
        const char* w;
        bool added;
    } cases[] = {
        {"ﾔﾏ", "山", true},      // one kanji
        {"ｱ", "あ", false},      // one kana
        {"ｱ", "a", false},       // one byte
        {"ｱｲ", "aい", false},    // begins with a one-byte character
        {"", "山川", false},     // no reading
        {"ｱｲ", "あい", true},    // two kana
        {"ｶﾅ", "カナ", true},
    };
    for (const Case& k : cases) {
        std::string r = sj(k.r), w = sj(k.w);
        EXPECT_EQ(tdic_add(d, r.data(), int(r.size()), w.data(), int(w.size()), 0, 0) != nullptr, k.added) << k.w;
    }
    std::string r = sj("ﾔﾏ"), w = sj("山");
    TDICENTRY* e = nullptr;
    for (int i = 0; i < 2; i++) e = tdic_add(d, r.data(), 2, w.data(), 2, 0, 0);
    EXPECT_EQ(e->hits, 2);  // learned three times
    for (int i = 0; i < 200; i++) tdic_add(d, r.data(), 2, w.data(), 2, 0, 0);
    EXPECT_EQ(e->hits, TDIC_MAXHITS);
    EXPECT_EQ(tdic_add(d, r.data(), 2, w.data(), 2, 0, TDIC_HISTORY), e);
    EXPECT_EQ(e->hits, 2);
    EXPECT_EQ(e->mode, TDIC_HISTORY);
    // Another attribute is another pair; bit 31 is kept as the one-kana flag, not compared.
    TDICENTRY* f = tdic_add(d, r.data(), 2, w.data(), 2, 0x80000006u, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f, e);
    EXPECT_EQ(f->attr, 6u);
    EXPECT_TRUE(f->eflags & DE_ONEKANA);
    EXPECT_EQ(tdic_add(d, r.data(), 2, w.data(), 2, 6, 0), f);
    EXPECT_EQ(tdic_of(t), d);
    // The dump shows hits plus one.
    EXPECT_NE(dump(t).find(sj("ﾔﾏ\t山 mode3=80\thit=3\tidx10831\n")), std::string::npos) << dump(t);
    EXPECT_NE(dump(t).find(sj("ﾔﾏ\t山\tmode=6 mode2=1\thit=2\tidx10831\n")), std::string::npos) << dump(t);
}

TEST_F(TdicTest, CompoundsOfAdjacentNounsAndTheDump) {
    // 東京 大学 病院 お茶 前, all nouns and adjacent: the run of three ends before お茶, and 前
    // does not join お茶, whose word 茶 ends before 前. 前 has another reading in the main
    // dictionary, which is learned too.
    HTEXT t = para("東京大学病院お茶前\n", {{0, 4, 4, WSF_NOUN, WS_KANJI, "ﾄｳｷｮｳ"},
                                            {4, 4, 4, WSF_NOUN, WS_KANJI, "ﾀﾞｲｶﾞｸ"},
                                            {8, 4, 4, WSF_NOUN, WS_KANJI, "ﾋﾞｮｳｲﾝ"},
                                            {12, 4, 2, uint16_t(WSF_NOUN | 2), WS_KANJI, "ﾁｬ"},
                                            {16, 2, 2, WSF_NOUN, WS_KANJI, "ﾏｴ"}});
    EXPECT_EQ(tdic_learn_para(t, t, text_linerec(t, 1, 0), 0), 1);
    EXPECT_EQ(state(t), 2);
    // Chains in bucket order, the newest first.
    const std::string want = sj(
        "dump\n"
        "ｾﾞﾝ\t前\thit=1\tidx8030\n"
        "ﾀﾞｲｶﾞｸ\t大学\thit=1\tidx8286\n"
        "ﾁｬ\t茶\thit=1\tidx8364\n"
        "ﾄｳｷｮｳﾀﾞｲｶﾞｸﾋﾞｮｳｲﾝ\t東京大学病院\thit=1\tidx8755\n"
        "ﾄｳｷｮｳﾀﾞｲｶﾞｸ\t東京大学\thit=1\tidx8755\n"
        "ﾄｳｷｮｳ\t東京\thit=1\tidx8755\n"
        "ﾋﾞｮｳｲﾝ\t病院\thit=1\tidx9694\n"
        "ﾏｴ\t前\thit=1\tidx10164\n"
        "dump-rev\n");
    EXPECT_EQ(dump(t), want);
    // Learned once per analysis: state 2 is not learned again.
    EXPECT_EQ(tdic_learn_para(t, t, text_linerec(t, 1, 0), 0), 0);
    // The rebuild learns every analysed paragraph again from an empty dictionary.
    mydic_reload(t);
    EXPECT_EQ(dump(t), want);
    EXPECT_EQ(win_trace_contents().rfind("mydic_reload: 1paras ", 0), 0u) << win_trace_contents();
}

TEST_F(TdicTest, RubyReadings) {
    struct Case {
        const char* text;  // base 漢字 at 0, the ruby text from offset 6
        int rubylen;
        const char* learned;  // the dump's ruby list, or "" when nothing is learned
    } cases[] = {
        {"漢字《かんじ》\n", 6, "漢字\tｶﾝｼﾞ\n"},
        {"漢字《カン・ジ》\n", 8, "漢字\tｶﾝｼﾞ\n"},
        {"漢字《kanji》\n", 5, ""},
        {"漢字《ｋａｎ》\n", 6, ""},
    };
    for (const Case& k : cases) {
        WORDSEG m{};
        m.offset = 0;
        m.len = 4;
        m.kind = MARK_KIND_RUBY;
        m.flags = MARK_RUBY;
        m.reading = 6;
        m.wordlen = uint8_t(k.rubylen);
        HTEXT t = para(k.text, {}, {m});
        tdic_learn_para(t, t, text_linerec(t, 1, 0), 1);
        EXPECT_EQ(state(t), 1) << k.text;  // kept
        std::string d = dump(t);
        std::string rev = d.substr(d.find("dump-rev\n") + 9);
        EXPECT_EQ(rev, sj(k.learned)) << k.text;
        if (*k.learned) {
            EXPECT_NE(d.find(sj("ｶﾝｼﾞ\t漢字\thit=1")), std::string::npos) << d;
        }
    }
}

}  // namespace
