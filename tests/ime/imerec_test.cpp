// Paragraph analysis records: analysis on demand, the limits, segment lookups, and blocks that
// stay true to their paragraphs through random edits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ime/ana.h"
#include "ime/ime.h"
#include "tests/markup/tagfixture.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "ui/window.h"

using namespace tagtest;

namespace {

class ImeRecTest : public TagTest {
protected:
    void SetUp() override {
        TagTest::SetUp();
        win_trace_clear();
    }
    // A text of the bytes with the analysis option on.
    HTEXT analysed(const std::string& bytes) {
        HTEXT t = text(bytes, 0, 0, 0, true);
        t->ltattr = 1;
        text_linetabinit(t);
        return t;
    }
    static LINEANA* block(HTEXT t, int64_t n) { return text_linerec_attr(t, text_linerec(t, n, 0)); }
    // The segments of a paragraph as "kind:text" (reading in brackets).
    static std::string segs(HTEXT t, int64_t n) {
        LINEREC* r = ime_para_analysis(t, n);
        if (!r) return "(null)";
        LINEANA* a = text_linerec_attr(t, r);
        std::string out;
        const char* p = text_cstr(t) + r->start;
        for (int i = 0; i < a->nsegs; i++) {
            const WORDSEG& w = a->segs[i];
            out += std::to_string(w.kind) + ":" + std::string(p + w.offset, w.len);
            if (w.reading) out += "[" + std::string(a->pool + w.reading) + "]";
            out += " ";
        }
        return out;
    }
};

TEST_F(ImeRecTest, SegmentsOnDemand) {
    HTEXT t = analysed(sj("ホテルに泊まる。\n\nabc アイ\n"));
    EXPECT_EQ(segs(t, 1), sj("3:ホテルに[ﾎﾃﾙ] 2:泊まる[ﾄﾏ] "));  // the particle rides on the word
    EXPECT_EQ(segs(t, 2), "");
    EXPECT_EQ(segs(t, 3), sj("1:abc 3:アイ[ｱｲ] "));
    EXPECT_EQ(segs(t, 5), "(null)");  // beyond the last paragraph
    LINEANA* a = block(t, 2);
    EXPECT_EQ(a->state & LINEANA_STATE, 1);
    EXPECT_EQ(a->segs, nullptr);
    a = block(t, 1);
    ASSERT_NE(a->segs, nullptr);
    EXPECT_EQ(a->segs[a->nsegs].len, 0);  // the terminator
    EXPECT_NE(a->marks, nullptr);         // the markup table comes with the analysis
    EXPECT_NE(a->stats, nullptr);

    // A segment's end belongs to the next one; line breaks and empty paragraphs have none.
    LINEREC* r = nullptr;
    WORDSEG* w = ime_segment_at(t, 8, &r);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->offset, 8);
    EXPECT_EQ(r, text_linerec(t, 1, 0));
    EXPECT_EQ(ime_segment_at(t, 7, nullptr)->offset, 0);
    EXPECT_EQ(ime_segment_at(t, 14, &r), nullptr);  // "。"
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(ime_segment_at(t, 17, nullptr), nullptr);  // the empty paragraph
    EXPECT_EQ(ime_composed_at(t, 0), nullptr);
    EXPECT_EQ(ime_first_composed(t, text_linerec(t, 1, 0)), nullptr);
    EXPECT_EQ(ime_para_in_composition(t, text_linerec(t, 1, 0)), 0);

    // Option off: nothing is analysed.
    HTEXT off = text(sj("あい\n"), 0, 0, 0, true);
    text_linetabinit(off);
    EXPECT_EQ(ime_para_analysis(off, 1), nullptr);
    EXPECT_EQ(ime_segment_at(off, 0, nullptr), nullptr);
}

TEST_F(ImeRecTest, LongParagraphsAndAFullRoom) {
    for (int64_t len : {65536, 65537}) {
        std::string s(size_t(len - 1), 'a');
        s += '\n';
        HTEXT t = analysed(s);
        LINEREC* r = ime_para_analysis(t, 1);
        ASSERT_NE(r, nullptr);
        LINEANA* a = text_linerec_attr(t, r);
        EXPECT_EQ(a->state & LINEANA_STATE, 1) << len;
        EXPECT_EQ(a->nsegs != 0, len == 65536) << len;
    }
    EXPECT_EQ(win_trace_contents(), "");

    // The engine stops at the room's limit; a full room is kept whole with its one trace.
    auto* w = static_cast<ANAWORK*>(calloc(1, sizeof(ANAWORK)));
    LINEANA a{};
    std::string src(3 * 255, 'x');
    w->block = &a;
    w->para = src.data();
    w->cur = w->room;
    w->limit = w->room + 2;
    EXPECT_EQ(ana_plain_segment(nullptr, w, src.data(), src.data() + src.size(), 0), 1);
    EXPECT_EQ(w->cur - w->room, 2);  // a stretch over 255 bytes is split; the third finds no room
    EXPECT_EQ(w->room[1].offset, 255);
    EXPECT_EQ(w->room[1].len, 255);
    EXPECT_EQ(w->room[1].flags, WSF_NOMATCH);
    EXPECT_EQ(ana_plain_segment(nullptr, w, src.data(), src.data() + 1, 0), 0);
    w->limit = w->room + ANA_MAXSEGS;
    w->cur = w->room + ANA_MAXSEGS;
    for (int i = 0; i < ANA_MAXSEGS; i++) w->room[i].len = 1, w->room[i].offset = uint16_t(i);
    ime_keep_segments(&a, w);
    EXPECT_EQ(a.nsegs, ANA_MAXSEGS);
    EXPECT_EQ(a.segs[ANA_MAXSEGS - 1].offset, ANA_MAXSEGS - 1);
    EXPECT_EQ(a.segs[ANA_MAXSEGS].len, 0);
    EXPECT_EQ(win_trace_contents(), sj("段落の単語数が10000を越えました\n"));
    text_linerec_freeattr(&a);
    free(w);
}

TEST_F(ImeRecTest, RubyReadingsAreLeftOut) {
    HTEXT t = text(sj("漢字《かんじ》です\n"), note("jtext"));
    t->notypeauto = 1;
    auto* c = static_cast<ANACTX*>(calloc(1, sizeof(ANACTX)));
    const char* p = text_cstr(t);
    ana_normalise(c, t, p, p + text_len(t), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(c->rbuf)), sj("漢字ﾃﾞｽ\2"));
    free(c);
}

// Random edits on 200 analysed paragraphs: a block is either cleared or what a fresh
// analysis of its paragraph gives, and the paragraphs before an edit keep theirs.
TEST_F(ImeRecTest, BlocksFollowRandomEdits) {
    const char* words[] = {"ホテルに泊まる", "abc ", "三百二十円", "はははと笑う", "「引用」", "を", "カタカナ語", "ー", "x1"};
    std::mt19937 rng(68);
    std::string body;
    for (int i = 0; i < 200; i++) {
        int n = 1 + int(rng() % 5);
        for (int k = 0; k < n; k++) body += sj(words[rng() % 9]);
        body += "\n";
    }
    HTEXT t = analysed(body);
    std::map<std::string, std::string> known;  // paragraph bytes to their fresh analysis
    auto fresh = [&](LINEREC* r) {
        std::string para(text_cstr(t) + r->start, linerec_len(r));
        auto it = known.find(para);
        if (it != known.end()) return it->second;
        HTEXT one = analysed(para);
        std::string s = segs(one, 1);
        texts.pop_back();
        text_free(one);
        return known[para] = s;
    };
    auto analyse_all = [&] {
        for (int64_t n = 1; ime_para_analysis(t, n); n++) {}
    };
    analyse_all();
    const char* inserts[] = {"\n", "あ", "ア", "漢", "《", "9", "ん\nを"};
    for (int step = 0; step < 150; step++) {
        int64_t lines = text_linetabcount(t);
        int64_t n = 1 + int64_t(rng() % uint32_t(lines));
        LINEREC* r = text_linerec(t, n, 0);
        ASSERT_NE(r, nullptr);
        // A character boundary inside the paragraph.
        int64_t at = r->start, end = linerec_end(r);
        for (int k = int(rng() % 8); k > 0 && at < end; k--) at += text_chrlen(text_cstr(t) + at);
        text_setcur(t, at);
        if (rng() % 2 && at < text_len(t)) text_delete(t, text_chrlen(text_cstr(t) + at));
        else text_insert(t, sj(inserts[rng() % 7]).c_str(), 0);
        for (int64_t m = 1;; m++) {
            LINEREC* q = text_linerec(t, m, 0);
            if (!q) break;
            LINEANA* a = text_linerec_attr(t, q);
            if (m < n) ASSERT_NE(a->state & LINEANA_STATE, 0) << "step " << step << " line " << m;
            if (!(a->state & LINEANA_STATE)) {
                ASSERT_EQ(a->segs, nullptr);
                ASSERT_EQ(a->nsegs, 0);
                continue;
            }
            ASSERT_EQ(segs(t, m), fresh(q)) << "step " << step << " line " << m;
        }
        analyse_all();
    }
}

}  // namespace
