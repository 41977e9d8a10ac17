// The markup table of a paragraph: ruby bases and texts, emphasis marks per character, the
// empty table, the link a backquoted ruby makes, and the table the renderer reads.
#include "ime/imemarkup.h"

#include <string>
#include <vector>

#include "draw/drawmarks.h"
#include "ime/ime.h"
#include "markup/synlink.h"
#include "tests/markup/tagfixture.h"
#include "text/linetab.h"
#include "text/textchr.h"
#include "view/dizaro.h"

using namespace tagtest;

namespace {

struct REC {
    uint8_t kind;
    std::string base;  // UTF-8: the base, or the marked character
    uint16_t flags;
    std::string ruby;  // UTF-8 ruby text, or the mark identifier as a number
    bool operator==(const REC& o) const { return kind == o.kind && base == o.base && flags == o.flags && ruby == o.ruby; }
};
std::ostream& operator<<(std::ostream& o, const REC& r) {
    return o << "{" << int(r.kind) << " " << r.base << " " << r.flags << " " << r.ruby << "}";
}

std::string u8(const char* p, size_t n) {
    gsize m = 0;
    gchar* out = g_convert(p, gssize(n), "UTF-8", "CP932", nullptr, &m, nullptr);
    std::string s = out ? std::string(out, m) : std::string("(bad)");
    g_free(out);
    return s;
}

class ImeMarkupTest : public TagTest {
protected:
    HTEXT analysed(const std::string& utf8, const char* notation) {
        HTEXT t = text(sj(utf8), note(notation));
        t->notypeauto = 1;  // keep the fixture's style
        t->ltattr = 1;
        text_linetabinit(t);
        return t;
    }
    // The records of paragraph n, read back through the text.
    std::vector<REC> marks(HTEXT t, int64_t n = 1) {
        std::vector<REC> v;
        LINEREC* r = ime_para_markup(t, n);
        if (!r) return v;
        LINEANA* a = text_linerec_attr(t, r);
        EXPECT_NE(a->marks, nullptr);
        const char* p = text_cstr(t) + r->start;
        for (int i = 0; a->marks && i < a->nmarks; i++) {
            const WORDSEG& w = a->marks[i];
            if (w.kind == MARK_KIND_EMPHASIS) {
                v.push_back({w.kind, u8(p + w.offset, size_t(text_chrlen(p + w.offset))), w.flags,
                             std::to_string(ime_mark_id(&w))});
            } else {
                v.push_back({w.kind, u8(p + w.offset, w.len), w.flags, u8(p + w.reading, w.wordlen)});
            }
        }
        if (a->marks) {
            EXPECT_EQ(a->marks[a->nmarks].len, 0);  // the terminator
        }
        return v;
    }
};

TEST_F(ImeMarkupTest, RubyBasesAndEmphasisMarks) {
    const std::string bouten = std::to_string(MARK_BOUTEN);
    struct Case {
        const char* note;
        std::string text;
        std::vector<REC> want;
    } cases[] = {
        {"jtext", "漢字《かんじ》", {{2, "漢字", 0x20, "かんじ"}}},
        {"jtext", "｜東京都《とうきょうと》です", {{2, "東京都", 0x20, "とうきょうと"}}},
        {"jtext", "あいう漢字《かんじ》", {{2, "漢字", 0x20, "かんじ"}}},
        {"jtext", "カタカナー《かたかなー》", {{2, "カタカナー", 0x20, "かたかなー"}}},
        {"jtext", "今日々《きょうび》", {{2, "今日々", 0x20, "きょうび"}}},  // 々 counts as kanji
        {"jtext", "a漢《かん》と字《じ》", {{2, "漢", 0x20, "かん"}, {2, "字", 0x20, "じ"}}},
        {"jtext", "｜リンク《`x.txt》", {{2, "リンク", 0x4000, "`x.txt"}}},
        {"jtext", "漢字《`x.txt》", {}},  // a backquote without an explicit base is no ruby
        {"jtext", "漢字《かんじ", {}},     // no close on the line
        {"kakuyomu", "《《強調文》》の", {{5, "強", 0, bouten}, {5, "調", 0, bouten}, {5, "文", 0, bouten}}},
        {"parenruby", "漢字（かんじ）", {{2, "漢字", 0x20, "かんじ"}}},
        {"jtext", "ただの文です。", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.note) + ": " + c.text);
        HTEXT t = analysed(c.text + "\n", c.note);
        EXPECT_EQ(marks(t), c.want);
    }
}

TEST_F(ImeMarkupTest, BracketAnnotationsPickTheirMarks) {
    struct Case {
        std::string text;
        std::vector<REC> want;
    } cases[] = {
        {"［＃白ゴマ傍点］文字［＃白ゴマ傍点終わり］",
         {{5, "文", 0, std::to_string(MARK_TAG3335)}, {5, "字", 0, std::to_string(MARK_TAG3335)}}},
        {"ある文字［＃「文字」に白丸傍点］",
         {{5, "文", 0, std::to_string(MARK_SHIROMARU)}, {5, "字", 0, std::to_string(MARK_SHIROMARU)}}},
        {"字［＃「文字」に傍点］", {}},        // fewer characters before the tag than quoted
        {"文字［＃「文字」に何か］", {}},      // a mark name the renderer does not know
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(marks(analysed(c.text + "\n", "bracket")), c.want);
    }
}

TEST_F(ImeMarkupTest, TableIsBuiltOnceAndOnlyWithTheAnalysisOption) {
    HTEXT t = analysed("漢字《かんじ》\n次\n", "jtext");
    LINEREC* r = ime_para_markup(t, 1);
    ASSERT_TRUE(r);
    WORDSEG* first = text_linerec_attr(t, r)->marks;
    EXPECT_EQ(text_linerec_attr(t, ime_para_markup(t, 1))->marks, first);  // kept
    LINEREC* r2 = ime_para_markup(t, 2);
    ASSERT_TRUE(r2);
    EXPECT_EQ(text_linerec_attr(t, r2)->nmarks, 0);
    EXPECT_NE(text_linerec_attr(t, r2)->marks, nullptr);  // an empty table, not scanned again
    EXPECT_EQ(ime_para_markup(t, 9), nullptr);
    EXPECT_EQ(ime_para_markup(t, 0), nullptr);
    HTEXT plain = text(sj("漢字《かんじ》\n"), note("jtext"));
    EXPECT_EQ(ime_para_markup(plain, 1), nullptr);
    // No style: only a heading could give a record.
    HTEXT bare = text(sj("漢字《かんじ》\n"), 0, 0, 0, true);
    bare->ltattr = 1;
    bare->notypeauto = 1;
    text_linetabinit(bare);
    EXPECT_EQ(marks(bare), std::vector<REC>{});
}

TEST_F(ImeMarkupTest, BackquotedRubyIsALinkAndRubiesReachTheRenderer) {
    HTEXT t = analysed("前｜資料《`doc.txt》後\n", "jtext");
    int64_t len = 0;
    uint32_t kind = 0;
    text_cstr(t);  // no gap: physical positions are logical ones
    const char* at = syn_find_link(t, int64_t(sj("前｜").size()), &len, &kind, 0);
    ASSERT_TRUE(at);
    EXPECT_EQ(std::string(at, size_t(len)), "doc.txt");
    EXPECT_EQ(syn_find_link(t, 0, &len, &kind, 0), nullptr);  // before the base

    tagDIZARO view{};
    HTEXT r = analysed("漢字《かんじ》\n", "jtext");
    view.text = r;
    SEGRECORD seg{};
    ASSERT_EQ(ime_para_segments(&view, 1, 0, &seg), 1);
    EXPECT_EQ(seg.nmarks, 1);
    EXPECT_EQ(seg.nwords, 0);
    int64_t n = 0;
    const char* reading = seg_reading_at(r, &seg, 1, &n);  // inside the base
    ASSERT_TRUE(reading);
    EXPECT_EQ(u8(reading, size_t(n)), "かんじ");
}

}  // namespace
