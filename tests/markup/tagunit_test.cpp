// Tag units under the bracket markup and the JIS pair notation, the ruby-base test of the pair
// notation, and full-width numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "edit/vcmdunit.h"
#include "markup/tagbytes.h"
#include "markup/tagrec.h"
#include "markup/tagunit.h"
#include "tests/markup/tagfixture.h"
#include "text/textadd.h"
#include "view/dizaro.h"

using namespace tagtest;

namespace {

struct UnitCase {
    std::string text;
    int64_t at;
    int64_t len;
};

class TagUnitTest : public TagTest {
protected:
    std::vector<HVIEW> views;
    void TearDown() override {
        for (HVIEW v : views) mem_free(v);
        TagTest::TearDown();
    }
    HVIEW view_of(HTEXT t) {
        HVIEW v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->text = t;
        views.push_back(v);
        return v;
    }
    void check_units(const NOTE& n, const std::vector<UnitCase>& cases) {
        for (const UnitCase& c : cases) {
            HVIEW v = view_of(text(c.text + "\r\n", n));
            const char* p = text_cstr(v->text) + c.at;
            EXPECT_EQ(tag_unit_length(v, p, 1), c.len) << n.name << " at " << c.at << ": " << c.text;
        }
    }
};

TEST_F(TagUnitTest, BracketMarkup) {
    const std::string base = sj("｜漢字");
    const std::string reading = sj("《かんじ》");
    check_units(note("bracket"), {
        {base + reading, 0, 2},              // the bar is a unit of its own
        {base + reading, 6, 10},             // a reading up to and including its close
        {sj("漢字") + reading, 4, 10},
        {sj("《かんじ"), 0, 8},              // hidden content without a close: to the line end
        {sj("［＃改ページ］"), 0, 0},        // a line kind
        {sj("あ") + reading, 0, 0},
        {"", 0, 0},
    });
}

TEST_F(TagUnitTest, JisPairNotation) {
    const std::string ruby = sj("＿＾漢字（かんじ）＾＿");
    check_units(note("jis"), {
        {ruby, 0, 4},                          // the base start alone
        {ruby, 8, 10},                         // a reading inside a base
        {sj("（かっこ）"), 0, 0},              // outside a base parentheses are no reading
        {sj("＿＾漢（かん＾＿"), 6, 6},        // the base's close ends an open reading
        {sj("＿∥abc∥＿"), 0, 11},             // content up to the close
        {sj("＿∥") + ".menu.open.x", 0, 15},  // the menu form and one more "."
        {sj("＿∥") + ".menu.open", 0, 14},
        {sj("＿∥") + ".mens.open.", 0, 15},    // no menu form: content to the line end
    });
}

TEST_F(TagUnitTest, RubyBaseOnlyInThePairNotation) {
    const std::string s = sj("＿＾漢字＾＿字");
    HVIEW v = view_of(text(s + "\r\n", note("jis")));
    const char* p = text_cstr(v->text);
    struct {
        int64_t at;
        int want;
    } cases[] = {{0, 1}, {2, 1}, {4, 1}, {6, 1}, {8, 0}, {12, 0}, {14, 0}};
    for (auto c : cases) EXPECT_EQ(style_in_ruby_base(v, p + c.at), c.want) << c.at;
    // The renderer's switch turns the look-up off.
    v->pairing = 1;
    EXPECT_EQ(style_in_ruby_base(v, p + 4), 0);
    HVIEW b = view_of(text(sj("｜漢字《かんじ》\r\n"), note("bracket")));
    EXPECT_EQ(style_in_ruby_base(b, text_cstr(b->text) + 2), 0);
    EXPECT_EQ(style_in_ruby_base(nullptr, p), 0);
}

// Rule tags of a type: a link mark runs over its options to its close, a tag that hides its
// content over the content.
TEST_F(TagUnitTest, RuleTagsWithOptionsAndHiddenContent) {
    auto ruled = [&](const std::string& line) {
        HTEXT t = text(line + "\r\n", 0, F11);
        TEXTSTYLE* s = t->style;
        s->rules[0] = STYLERULE{TAG_LINKMARK, tag_close(TAG_LINKMARK), nullptr, strdup("[["), strdup("]]"), 2, 2, 0};
        s->rules[1] = STYLERULE{13, tag_close(13), nullptr, strdup("<<"), strdup(">>"), 2, 2, 0};
        s->nrules = 2;
        return view_of(t);
    };
    struct {
        const char* line;
        int64_t at, len;
    } cases[] = {
        {"[[-w(3) name]]x", 0, 14},
        {"[[-w(3) name", 0, 2},  // no close in the line: the mark alone
        {"<<hidden>>x", 0, 10},
        {"<<hidden", 0, 8},
        {"a<<b>>", 0, 0},
    };
    for (auto c : cases) {
        HVIEW v = ruled(c.line);
        EXPECT_EQ(tag_unit_length(v, text_cstr(v->text) + c.at, 1), c.len) << c.line;
    }
}

// The caret's editing unit takes a whole reading where the view groups markup.
TEST_F(TagUnitTest, CaretUnitsUseThem) {
    HVIEW v = view_of(text(sj("漢字《かんじ》です\r\n"), note("bracket")));
    const char* p = text_cstr(v->text);
    v->markupopts = MKU_GROUP;
    EXPECT_EQ(vcmd_unit_len(v, p + 4, 0), 10);
    EXPECT_EQ(vcmd_unit_len(v, p, 0), 2);
    v->markupopts = 0;
    EXPECT_EQ(vcmd_unit_len(v, p + 4, 0), 2);
}

// Random lines of the notations' marks: from every character a unit ends inside its line.
TEST_F(TagUnitTest, RandomLinesEndInsideTheLine) {
    const std::vector<std::string> parts = {sj("｜"), sj("《"), sj("》"), sj("＿＾"), sj("＾＿"), sj("（"), sj("）"),
                                            sj("＿∥"), sj("∥＿"), sj("［＃改ページ］"), sj("漢"), "a", ".menu.x."};
    uint32_t seed = 7;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (const char* name : {"bracket", "jis"}) {
        for (int i = 0; i < 300; i++) {
            std::string line;
            for (uint32_t n = rnd(12); n; n--) line += parts[rnd(uint32_t(parts.size()))];
            HVIEW v = view_of(text(line + "\r\n", note(name)));
            const char* p = text_cstr(v->text);
            for (size_t at = 0; at < line.size(); at += size_t(tagb::step(p + at)))
                EXPECT_LE(size_t(at + size_t(tag_unit_length(v, p + at, 1))), line.size()) << name << " " << at;
        }
    }
}

TEST_F(TagUnitTest, MenuWordIsItsPackedIdentifier) { EXPECT_EQ(tagb::packn("menu", 4), 613533u); }

TEST(TagFwNumberTest, FullWidthDigits) {
    struct {
        int64_t n;
        int pad;
        const char* want;
    } cases[] = {
        {7, 1, "０７"}, {12, 1, "１２"}, {7, 0, "７"}, {0, 1, "００"}, {0, 0, "０"}, {105, 1, "１０５"}, {10, 1, "１０"},
    };
    for (auto c : cases) {
        HTEXT t = text_new();
        text_addbytes(t, "x", 1);
        int64_t n = tag_put_fw_number(t, c.n, c.pad);
        std::string got(text_cstr(t), size_t(text_len(t)));
        EXPECT_EQ(got, "x" + sj(c.want)) << c.n;
        EXPECT_EQ(n, int64_t(sj(c.want).size()));
        text_free(t);
    }
}

}  // namespace
