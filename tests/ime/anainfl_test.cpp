// Inflection endings on fixture entries: each case is a stem as the dictionary stores it (its
// reading after the stem cut, class and row, entry flags) and the reading bytes after the
// match, against the ending length and forms.
#include "ime/anainfl.h"

#include <gtest/gtest.h>

#include <string>

#include "cp932.h"
#include "ime/dic.h"

namespace {

using testcp932::from_utf8;

struct Case {
    const char* stem;  // the entry's reading (UTF-8 half-width katakana)
    uint32_t attr;
    uint8_t eflags;
    const char* after;  // the reading bytes after the match
    uint32_t want;
};

const Case kCases[] = {
    // 書く (か row): each column, the potential form and the end of the buffer.
    {"ｶ", 0x0205, 0, "ｶﾅｲ", 0x81000001},
    {"ｶ", 0x0205, 0, "ｷﾏｽ", 0x82000001},
    {"ｶ", 0x0205, 0, "ｲﾀ", 0x82000001},
    {"ｶ", 0x0205, 0, "ｸ", 0x8c000001},
    {"ｶ", 0x0205, 0, "ｹﾊﾞ", 0xb0000001},
    {"ｶ", 0x0205, 0, "ｹﾙ", 0x8c000002},
    {"ｶ", 0x0205, 0, "ｺｳ", 0xc0000001},
    {"ｶ", 0x0205, 0, "", 0},
    {"ｶ", 0x0205, 0, "ｶﾞ", 0},  // a voiced kana is not the plain row's
    // ｯ is refused for the readings ﾏ, ﾀ and ｳﾂ of the か row, and ﾀ of the わ row.
    {"ﾏ", 0x0205, 0, "ｯﾀ", 0},
    {"ｳﾂ", 0x0205, 0, "ｯﾀ", 0},
    {"ｲ", 0x0205, 0, "ｯﾀ", 0x82000001},
    {"ﾀ", 0x0105, 0, "ｯﾃ", 0},
    {"ﾀ", 0x0605, 0, "ｯﾃ", 0x82000001},  // the た row keeps it
    {"ｶ", 0x0105, 0, "ｳ", 0x8e000001},   // う of the わ/あ row is continuative as well
    // 泳ぐ (が row, voiced): two-byte endings, ｲ plain.
    {"ｵﾖ", 0x0305, 0, "ｲﾃﾞ", 0x82000001},
    {"ｵﾖ", 0x0305, 0, "ｸﾞ", 0x8c000002},
    {"ｵﾖ", 0x0305, 0, "ｶﾞﾅｲ", 0x81000002},
    {"ｵﾖ", 0x0305, 0, "ｸ", 0},
    {"ｱｿ", 0x0A05, 0, "ﾝﾀﾞ", 0x82000001},
    {"ｱｿ", 0x0505, 0, "ｽﾞ", 0},  // the ざ row has no endings
    {"ｱｿ", 0x0005, 0, "ｸ", 0},   // nor a verb without a row
    // 見る (one-kana stem): the stem kana is the reading, counted from one byte earlier.
    {"ﾐ", 0x0B06, DE_ONEKANA, "ﾙ", 0x8c000001},
    {"ﾐ", 0x0B06, DE_ONEKANA, "ﾅｲ", 0x83000000},
    {"ﾐ", 0x0B06, DE_ONEKANA, "ﾖ", 0xa0000001},
    {"ﾈ", 0x0807, DE_ONEKANA, "ﾚ", 0x92000001},  // e row, one kana: continuative too
    // 起きる, 信じる, 食べる: stem kana in the buffer.
    {"ｵ", 0x0206, 0, "ｷﾙ", 0x8c000002},
    {"ｵ", 0x0206, 0, "ｷﾅｲ", 0x83000001},
    {"ｵ", 0x0206, 0, "ｷﾚﾙ", 0x0c000003},  // potential: no inflected bit
    {"ｵ", 0x0206, 0, "ｷﾞﾙ", 0},
    {"ｼﾝ", 0x0506, 0, "ｼﾞﾙ", 0x8c000003},
    {"ｼﾝ", 0x0506, 0, "ｼﾙ", 0},
    {"ﾀ", 0x0A07, 0, "ﾍﾞﾚﾊﾞ", 0x90000003},
    {"ﾀ", 0x0A07, 0, "ﾍﾞﾚﾙ", 0x90000003},  // no potential form on the e row
    {"ﾀ", 0x0906, 0, "ﾋﾙ", 0},             // the i row has no ひ plain stem
    // 高い: adjective endings.
    {"ﾀｶ", 0x02, 0, "ｸﾃ", 0x82000001},
    {"ﾀｶ", 0x02, 0, "ｻ", 0x88000001},
    {"ﾀｶ", 0x02, 0, "ﾉ", 0x0e000000},
    {"ﾀｶ", 0x02, 0, "ｶｯﾀ", 0x82000002},
    {"ﾀｶ", 0x02, 0, "ｶﾞﾙ", 0x84000003},
    {"ﾀｶ", 0x02, 0, "ｹﾚﾊﾞ", 0x90000002},
    {"ﾀｶ", 0x02, 0, "ｲ", 0x8e000001},
    {"ｶｸ", 0x02, 0, "ｸ", 0x0e000000},  // not ｸ after the reading ｶｸ
    {"ｵｲ", 0x02, 0, "ｼ", 0x0e000000},  // not ｼ after ｲ
    {"ｵｵ", 0x02, 0, "ｼ", 0x8e000001},
    // 静か: adjectival noun endings.
    {"ｼｽﾞｶ", 0x03, 0, "ﾀﾞｯﾀ", 0x82000003},
    {"ｼｽﾞｶ", 0x03, 0, "ﾀﾞ", 0x84000002},
    {"ｼｽﾞｶ", 0x03, 0, "ﾅ", 0x88000001},
    {"ｼｽﾞｶ", 0x03, 0, "ﾅﾄﾞ", 0x86000003},
    {"ｼｽﾞｶ", 0x03, 0, "ﾃﾞｼｮｳ", 0xc0000004},
    {"ｼｽﾞｶ", 0x03, 0, "ﾃﾞｽ", 0x8c000003},
    {"ｼｽﾞｶ", 0x03, 0, "ﾃﾞﾊ", 0x0e000000},
    {"ｼｽﾞｶ", 0x03, 0, "ﾆ", 0x0e000000},
    // Classes without endings.
    {"ｽﾙ", 0x000A0008, 0, "ﾉ", 0x8a000000},  // forms from attr bits 16-23
    {"ﾁｮｯﾄ", 0x0A, 0, "ﾄ", 0x04000000},
    {"ﾔﾏ", 0x00, 0, "ﾆ", 0x0e000000},
    {"ﾊ", 0x09, 0, "", 0},
};

TEST(AnaInflection, EndingsByClassAndRow) {
    for (const Case& c : kCases) {
        std::string reading = from_utf8(c.stem);
        DICENTRY e{};
        e.reading = reading.c_str();
        e.readlen = uint8_t(reading.size());
        e.attr = c.attr;
        e.eflags = c.eflags;
        // The buffer holds the matched reading and what follows, NUL-terminated.
        std::string buf = reading + from_utf8(c.after);
        auto* p = reinterpret_cast<const uint8_t*>(buf.c_str()) + reading.size();
        EXPECT_EQ(ana_inflection(&e, p, 1), c.want) << c.stem << " + " << c.after;
        EXPECT_EQ(ana_inflection(&e, p, 3), c.want) << c.stem << " + " << c.after << " (written form)";
    }
}

TEST(AnaInflection, BareStem) {
    DICENTRY e{};
    e.attr = 0x0205;
    EXPECT_EQ(ana_bare_stem_ok(&e), 0);
    e.attr = 0x0206;
    EXPECT_EQ(ana_bare_stem_ok(&e), 0);
    e.eflags = DE_ONEKANA;
    EXPECT_EQ(ana_bare_stem_ok(&e), 1);
    e.attr = 0x03;
    e.eflags = 0;
    EXPECT_EQ(ana_bare_stem_ok(&e), 1);
    // A written-form match of 見 (the word holds the stem kana): a bare stem before ﾅｲ stands.
    std::string w = from_utf8("見ﾅｲ"), r = from_utf8("ﾐ");
    e = {};
    e.reading = r.c_str();
    e.readlen = 1;
    e.attr = 0x0B06;
    e.eflags = DE_ONEKANA;
    EXPECT_EQ(ana_inflection(&e, reinterpret_cast<const uint8_t*>(w.c_str()) + 2, 3), 0x83000000u);
}

}  // namespace
