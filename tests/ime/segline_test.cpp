// Word segment lines: the plain form with the endings by class and row, the one-kana-stem bit,
// a prefix's reading, the verbose form with its trailing bytes, flags and words, and the dump
// of a paragraph with the stretches between its segments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cp932.h"
#include "ime/ime.h"
#include "ime/imeseg.h"
#include "tests/ime/parafixture.h"
#include "tests/markup/tagfixture.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textstr.h"

using namespace tagtest;

namespace {

std::string sjs(const std::string& u8) { return testcp932::from_utf8(u8); }
std::string u8s(const std::string& s) { return testcp932::to_utf8(s); }

using Seg = imepara::SEGDEF;

// The packed attribute of a class and row.
constexpr uint8_t packed(int cls, int row) { return uint8_t(row * 16 | (cls + 1)); }

class SegLineTest : public TagTest {
protected:
    HTEXT para(const std::string& u8, const std::vector<Seg>& segs) {
        HTEXT t = text(sjs(u8), 0, 0, 0, true);
        imepara::para_segments(t, segs);
        return t;
    }
    std::string line(HTEXT t, int seg, int mode) {
        LINEREC* r = text_linerec(t, 1, 0);
        HTEXT out = text_new();
        ime_segment_line(out, t, r, &text_linerec_attr(t, r)->segs[seg], mode);
        std::string s = u8s(text_string(out));
        text_free(out);
        return s;
    }
};

TEST_F(SegLineTest, PlainAndVerboseLines) {
    struct Case {
        const char* what;
        const char* para;
        Seg seg;
        int mode;
        const char* want;
    } cases[] = {
        {"class 5, row 2", "書く", {0, 4, 2, 0, WS_KANJI, "ｶ", packed(5, 2), 0}, 2, "書く\tｶｸ\t517"},
        {"class 5, row 3", "泳ぐ", {0, 4, 2, 0, WS_KANJI, "ｵﾖ", packed(5, 3), 0}, 2, "泳ぐ\tｵﾖｸﾞ\t773"},
        {"no ending without mode bit 1", "泳ぐ", {0, 4, 2, 0, WS_KANJI, "ｵﾖ", packed(5, 3), 0}, 0, "泳\tｵﾖ\t773"},
        {"class 7 with its ru", "食べる", {0, 6, 2, 0, WS_KANJI, "ﾀ", packed(7, 10), 0}, 2, "食べる\tﾀﾍﾞﾙ\t2567"},
        {"an adjective", "高い", {0, 4, 2, 0, WS_KANJI, "ﾀｶ", packed(2, 0), 0}, 2, "高い\tﾀｶｲ\t2"},
        {"attribute 0: two fields", "山", {0, 2, 2, 0, WS_KANJI, "ﾔﾏ", 0, 0}, 0, "山\tﾔﾏ"},
        {"the okurigana mark", "山", {0, 2, 2, 0, WS_KANJI, "ﾔﾏ", packed(1, 0), 1}, 0, "山\tﾔﾏ\t16385"},
        {"a one-kana stem", "見る", {0, 4, 2, 0, WS_KANJI, "ﾐ", packed(6, 11), 2}, 0, "見\tﾐ\t-2147480826"},
        {"its ending alone", "見る", {0, 4, 2, 0, WS_KANJI, "ﾐ", packed(6, 11), 2}, 2, "見る\tﾐﾙ\t-2147480826"},
        {"the prefix o", "お茶", {0, 4, 2, 2, WS_KANJI, "ﾁｬ", 0, 0}, 0, "お茶\tｵﾁｬ"},
        {"the prefix go", "ご飯", {0, 4, 2, 2, WS_KANJI, "ﾊﾝ", 0, 0}, 0, "ご飯\tｺﾞﾊﾝ"},
        {"no reading", "。", {0, 2, 0, 0, WS_PLAIN, nullptr, 0, 0}, 0, "。\t"},
        {"verbose", "書いた", {0, 6, 2, WSF_NOUN | WSF_OKURI, WS_KANJI, "ｶ", packed(5, 2), 0}, 3,
         "書[く]:いた\r\tｶ[ｸ]\t(14)(2) 名詞 送り かな漢字 0x205 "},
        {"verbose words", "お茶", {0, 4, 2, 2 | WSF_PARTICLE | WSF_ADDED, WS_KANA, "ﾁｬ", 0, 0}, 1,
         "お茶\r\tｵﾁｬ\t(302)(6) 接頭 格助詞 W_ADD "},
    };
    for (const Case& c : cases) {
        HTEXT t = para(c.para, {c.seg});
        EXPECT_EQ(line(t, 0, c.mode), c.want) << c.what;
    }
}

TEST_F(SegLineTest, TheDumpListsStretchesAndSegments) {
    HTEXT t = para("今日は晴れ。です\n", {
                                           {0, 4, 4, WSF_NOUN, WS_KANJI, "ｷｮｳ", 0, 0},
                                           {6, 4, 2, 0, WS_KANJI, "ﾊ", 0, 0},
                                           {10, 2, 0, 0, WS_PLAIN, nullptr, 0, 0},
                                       });
    HTEXT d = ime_dump_text(t, text_linerec(t, 1, 0));
    ASSERT_NE(d, nullptr);
    std::string s = u8s(text_string(d));
    std::erase(s, '\r');
    // Adjacent segments have no line between them; the rest up to the line end closes it.
    EXPECT_EQ(s, "今日は晴れ。です\n"
                 "今日\tｷｮｳ\t(4)(2) 名詞 かな漢字 \n"
                 "は\n"
                 "晴:れ\tﾊ\t(0)(2) かな漢字 \n"
                 "。\t\t(0)(0) \n"
                 "です\n");
    text_free(d);
    // A paragraph without a line break gets one; a record without analysis gives nothing.
    HTEXT u = para("山", {{0, 2, 2, 0, WS_KANJI, "ﾔﾏ", 0, 0}});
    d = ime_dump_text(u, text_linerec(u, 1, 0));
    s = u8s(text_string(d));
    std::erase(s, '\r');
    EXPECT_EQ(s, "山\n山\tﾔﾏ\t(0)(2) かな漢字 \n");
    text_free(d);
    EXPECT_EQ(ime_dump_text(u, nullptr), nullptr);
}

}  // namespace
