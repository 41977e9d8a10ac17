// Word segment lines: the plain form with the endings by class and row, the one-kana-stem bit,
// a prefix's reading, the verbose form with its trailing bytes, flags and words, and the dump
// of a paragraph with the stretches between its segments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cp932.h"
#include "ime/ime.h"
#include "ime/imepool.h"
#include "ime/imeseg.h"
#include "tests/markup/tagfixture.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textstr.h"

using namespace tagtest;

namespace {

std::string sjs(const std::string& u8) { return testcp932::from_utf8(u8); }
std::string u8s(const std::string& s) { return testcp932::to_utf8(s); }

struct Seg {
    int offset, len, wordlen;
    uint16_t flags;
    uint8_t kind, attr, dicflags;
    const char* reading;  // UTF-8 of the half-width reading, or null
};

// The packed attribute of a class and row.
constexpr uint8_t packed(int cls, int row) { return uint8_t(row * 16 | (cls + 1)); }

class SegLineTest : public TagTest {
protected:
    HTEXT para(const std::string& u8, const std::vector<Seg>& segs) {
        HTEXT t = text(sjs(u8), 0, 0, 0, true);
        t->ltattr = 1;
        text_linetabinit(t);
        LINEANA* a = text_linerec_attr(t, text_linerec(t, 1, 1));
        text_linerec_freeattr(a);
        a->segs = static_cast<WORDSEG*>(calloc(segs.size() + 1, sizeof(WORDSEG)));
        for (size_t i = 0; i < segs.size(); i++) {
            WORDSEG& g = a->segs[i];
            g.offset = uint16_t(segs[i].offset);
            g.len = uint8_t(segs[i].len);
            g.wordlen = uint8_t(segs[i].wordlen);
            g.flags = segs[i].flags;
            g.kind = segs[i].kind;
            g.attr = segs[i].attr;
            g.dicflags = segs[i].dicflags;
            if (segs[i].reading) {
                std::string r = sjs(segs[i].reading);
                ime_pool_store(a, &g, r.data(), int(r.size()));
            }
        }
        a->nsegs = uint16_t(segs.size());
        a->state = 1;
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
        {"class 5, row 2", "書く", {0, 4, 2, 0, WS_KANJI, packed(5, 2), 0, "ｶ"}, 2, "書く\tｶｸ\t517"},
        {"class 5, row 3", "泳ぐ", {0, 4, 2, 0, WS_KANJI, packed(5, 3), 0, "ｵﾖ"}, 2, "泳ぐ\tｵﾖｸﾞ\t773"},
        {"no ending without mode bit 1", "泳ぐ", {0, 4, 2, 0, WS_KANJI, packed(5, 3), 0, "ｵﾖ"}, 0, "泳\tｵﾖ\t773"},
        {"class 7 with its ru", "食べる", {0, 6, 2, 0, WS_KANJI, packed(7, 10), 0, "ﾀ"}, 2, "食べる\tﾀﾍﾞﾙ\t2567"},
        {"an adjective", "高い", {0, 4, 2, 0, WS_KANJI, packed(2, 0), 0, "ﾀｶ"}, 2, "高い\tﾀｶｲ\t2"},
        {"attribute 0: two fields", "山", {0, 2, 2, 0, WS_KANJI, 0, 0, "ﾔﾏ"}, 0, "山\tﾔﾏ"},
        {"the okurigana mark", "山", {0, 2, 2, 0, WS_KANJI, packed(1, 0), 1, "ﾔﾏ"}, 0, "山\tﾔﾏ\t16385"},
        {"a one-kana stem", "見る", {0, 4, 2, 0, WS_KANJI, packed(6, 11), 2, "ﾐ"}, 0, "見\tﾐ\t-2147480826"},
        {"its ending alone", "見る", {0, 4, 2, 0, WS_KANJI, packed(6, 11), 2, "ﾐ"}, 2, "見る\tﾐﾙ\t-2147480826"},
        {"the prefix o", "お茶", {0, 4, 2, 2, WS_KANJI, 0, 0, "ﾁｬ"}, 0, "お茶\tｵﾁｬ"},
        {"the prefix go", "ご飯", {0, 4, 2, 2, WS_KANJI, 0, 0, "ﾊﾝ"}, 0, "ご飯\tｺﾞﾊﾝ"},
        {"no reading", "。", {0, 2, 0, 0, WS_PLAIN, 0, 0, nullptr}, 0, "。\t"},
        {"verbose", "書いた", {0, 6, 2, WSF_NOUN | WSF_OKURI, WS_KANJI, packed(5, 2), 0, "ｶ"}, 3,
         "書[く]:いた\r\tｶ[ｸ]\t(14)(2) 名詞 送り かな漢字 0x205 "},
        {"verbose words", "お茶", {0, 4, 2, 2 | WSF_PARTICLE | WSF_ADDED, WS_KANA, 0, 0, "ﾁｬ"}, 1,
         "お茶\r\tｵﾁｬ\t(302)(6) 接頭 格助詞 W_ADD "},
    };
    for (const Case& c : cases) {
        HTEXT t = para(c.para, {c.seg});
        EXPECT_EQ(line(t, 0, c.mode), c.want) << c.what;
    }
}

TEST_F(SegLineTest, TheDumpListsStretchesAndSegments) {
    HTEXT t = para("今日は晴れ。です\n", {
                                           {0, 4, 4, WSF_NOUN, WS_KANJI, 0, 0, "ｷｮｳ"},
                                           {6, 4, 2, 0, WS_KANJI, 0, 0, "ﾊ"},
                                           {10, 2, 0, 0, WS_PLAIN, 0, 0, nullptr},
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
    HTEXT u = para("山", {{0, 2, 2, 0, WS_KANJI, 0, 0, "ﾔﾏ"}});
    d = ime_dump_text(u, text_linerec(u, 1, 0));
    s = u8s(text_string(d));
    std::erase(s, '\r');
    EXPECT_EQ(s, "山\n山\tﾔﾏ\t(0)(2) かな漢字 \n");
    text_free(d);
    EXPECT_EQ(ime_dump_text(u, nullptr), nullptr);
}

}  // namespace
