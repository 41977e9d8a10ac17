// Tag rules of a compiled style: matching literal rules, the paragraph markers, the jump from
// match to match, the dialogue split, and copies that outlive their original.
#include <cstring>
#include <string>

#include "markup/linerule.h"
#include "markup/textstyle.h"
#include "settings/stylefixture.h"

using namespace styletest;

namespace {

constexpr uint32_t BOLD = 2, ITALIC = 9, UNDERLINE = 21, REGION1 = 136;
constexpr uint32_t CLOSE_OF = 2238976116u;

struct KV {
    uint32_t key;
    std::string value;
};

// A style compiled from a type with the given strings and match flags.
TEXTSTYLE* compile(std::initializer_list<KV> fields, uint32_t match = 0) {
    HTEXT type = rec_new();
    for (const KV& f : fields) rec_settext(type, f.key, f.value.c_str());
    if (match) rec_setint(type, STYLE_MATCHKEY, int32_t(match));
    TEXTSTYLE* s = style_compile(nullptr, type);
    text_free(type);
    return s;
}

class StyleRuleTest : public StyleTest {};

TEST_F(StyleRuleTest, LiteralRulesAtAPosition) {
    const std::string a = sj("ア");  // its trail byte is "A"
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(a[1], 'A');
    struct CASE {
        const char* name;
        uint32_t key;
        std::string open, close;
        uint32_t match;
        std::string text;
        int at;
        int line;  // scan line start, -1 none
        uint32_t kind;
        int64_t len;
    };
    const CASE cases[] = {
        {"bold", BOLD, "ab", "", 0, "ab", 0, -1, 98, 2},
        {"italic", ITALIC, "ab", "", 0, "ab", 0, -1, 350, 2},
        {"underline", UNDERLINE, "ab", "", 0, "ab", 0, -1, 782, 2},
        {"region 1", REGION1, "ab", "", 0, "ab", 0, -1, 4852, 2},
        {"subscript keeps its key", 25382, "ab", "", 0, "ab", 0, -1, 25382, 2},
        {"case counts", BOLD, "AB", "", 0, "ab", 0, -1, 0, 0},
        {"case folded", BOLD, "AB", "", STYLEM_NOCASE, "ab", 0, -1, 98, 2},
        {"double-byte exact under folding", BOLD, sj("ＡB"), "", STYLEM_NOCASE, sj("ａb"), 0, -1, 0, 0},
        {"double-byte then folded", BOLD, sj("Ａb"), "", STYLEM_NOCASE, sj("ＡB"), 0, -1, 98, 3},
        {"word: letter after", BOLD, "ab", "", STYLEM_WORDS, "abc", 0, -1, 0, 0},
        {"word: digit after", BOLD, "ab", "", STYLEM_WORDS, "ab1", 0, -1, 0, 0},
        {"word: blank after", BOLD, "ab", "", STYLEM_WORDS, "ab c", 0, -1, 98, 2},
        {"word: letter before", BOLD, "ab", "", STYLEM_WORDS, "xab", 1, 0, 0, 0},
        {"word: no line start, no look back", BOLD, "ab", "", STYLEM_WORDS, "xab", 1, -1, 98, 2},
        {"word: line start at the position", BOLD, "ab", "", STYLEM_WORDS, "xab", 1, 1, 98, 2},
        {"word: after a trail byte that is a letter", BOLD, "ab", "", STYLEM_WORDS, a + "ab", 2, 0, 98, 2},
        {"word: non-letters ignore words", BOLD, "**", "", STYLEM_WORDS, "x**y", 1, 0, 98, 2},
        {"word and case", BOLD, "AB", "", STYLEM_WORDS | STYLEM_NOCASE, "ab.", 0, -1, 98, 2},
        {"close string", ITALIC, "<i>", "</i>", 0, "</i>", 0, -1, ITALIC + CLOSE_OF, 4},
        {"open of a closed rule", ITALIC, "<i>", "</i>", 0, "<i>", 0, -1, ITALIC, 3},
        {"open of a closed rule is exact", ITALIC, "<i>", "</i>", STYLEM_NOCASE, "<I>", 0, -1, 0, 0},
        {"equal strings answer the close", UNDERLINE, "__", "__", 0, "__", 0, -1, UNDERLINE + CLOSE_OF, 2},
        {"an expression that does not compile is literal", BOLD, "(a**)", "", 0, "(a**)", 0, -1, 98, 5},
        {"no expression without the closing parenthesis", BOLD, "(ab", "", 0, "(ab", 0, -1, 98, 3},
        {"no match", BOLD, "ab", "", 0, "ba", 0, -1, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        TEXTSTYLE* s = c.close.empty() ? compile({{c.key, c.open}}, c.match)
                                       : compile({{c.key, c.open}, {c.key + CLOSE_OF, c.close}}, c.match);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->nrules, 1u);
        EXPECT_TRUE(s->flags & STYLEF_RULETAGS);
        EXPECT_FALSE(s->flags & STYLEF_REGEXRULE);
        std::string text = c.text;  // NUL-terminated like a text's storage
        s->scanline = c.line < 0 ? nullptr : text.c_str() + c.line;
        int64_t len = -1;
        EXPECT_EQ(style_rule_at(s, text.c_str() + c.at, &len), c.kind);
        EXPECT_EQ(len, c.len);
        style_free(s);
    }
}

// A rule written in parentheses is an expression: anchored at the position and searched
// up to the scan limit, or anywhere up to a given limit (the markers).
TEST_F(StyleRuleTest, ExpressionRules) {
    struct CASE {
        const char* name;
        std::string open;
        uint32_t match;
        std::string text;
        int at;
        bool limit;  // the scan limit is set (at the text's end)
        uint32_t kind;
        int64_t len;
    };
    const CASE cases[] = {
        {"the longest match at the position", "(a+b|a)", 0, "aab c", 0, true, 98, 3},
        {"anchored at the position", "(a+b)", 0, "xaab", 0, true, 0, 0},
        {"no scan limit, nothing to search", "(a+b)", 0, "aab", 0, false, 0, 0},
        {"not the literal text", "(a+b)", 0, "(a+b)", 0, true, 0, 0},
        {"without case", "(A+B)", STYLEM_NOCASE, "aab", 0, true, 98, 3},
        {"with case", "(A+B)", 0, "aab", 0, true, 0, 0},
        {"a group and a class", sj("(【[^】]*】)"), 0, sj("【見出し】本文"), 0, true, 98, 10},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        TEXTSTYLE* s = compile({{BOLD, c.open}}, c.match);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->nrules, 1u);
        EXPECT_TRUE(s->flags & STYLEF_REGEXRULE);
        std::string text = c.text;
        s->scanlimit = c.limit ? text.c_str() + text.size() : nullptr;
        int64_t len = -1;
        EXPECT_EQ(style_rule_at(s, text.c_str() + c.at, &len), c.kind);
        EXPECT_EQ(len, c.len);
        // A copy compiles its own expression and matches alike.
        TEXTSTYLE* k = style_copy(s);
        ASSERT_TRUE(k);
        EXPECT_NE(k->rules[0].regex, s->rules[0].regex);
        style_free(s);
        k->scanlimit = c.limit ? text.c_str() + text.size() : nullptr;
        EXPECT_EQ(style_rule_at(k, text.c_str() + c.at, &len), c.kind);
        style_free(k);
    }
    // An expression marker stands anywhere in the rest of the line and answers no length;
    // the jump finds it.
    HTEXT t = text_newstr("a ## b\r\nx ### c");
    t->style = compile({{STYLE_MARKER_A, "(#+ )"}});
    HVIEW v = view(t);
    int64_t len = -1;
    EXPECT_EQ(tag_marker_at(v, t->buf + t->gapend, &len), STYLE_MARKER_A);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(tag_marker_at(v, t->buf + t->gapend + 5, &len), 0u);  // not on this line's rest
    text_setcur(t, 0);
    EXPECT_EQ(tag_goto_marker(v, 0), 1);
    EXPECT_EQ(text_getcur(t), 2);
    EXPECT_EQ(tag_goto_marker(v, 0), 1);
    EXPECT_EQ(text_getcur(t), 10);
    EXPECT_EQ(t->style->scanlimit, nullptr);
}

TEST_F(StyleRuleTest, RulesCompileInTableOrderWithTheirIndexes) {
    TEXTSTYLE* s = compile({{STYLE_MARKER_B, "=="},
                            {STYLE_MARKER_A, "\\t>"},
                            {STYLE_COLBREAK, "|||"},
                            {BOLD, "**"},
                            {138, "[3]"},
                            {ITALIC, ""}});  // empty: no rule
    ASSERT_TRUE(s);
    ASSERT_EQ(s->nrules, 5u);
    const uint32_t kinds[] = {4854, 98, STYLE_COLBREAK, STYLE_MARKER_A, STYLE_MARKER_B};
    for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(s->rules[i].kind, kinds[i]) << i;
    EXPECT_EQ(s->colbreak, 3u);
    EXPECT_EQ(s->markera, 4u);
    EXPECT_EQ(s->markerb, 5u);
    EXPECT_EQ(s->regionflags, 1u);
    // The marker's "\t" became a TAB, one byte shorter.
    EXPECT_STREQ(s->rules[3].open, "\t>");
    EXPECT_EQ(s->rules[3].openlen, 2u);
    // The recogniser's rules leave the markers out.
    int64_t len = 0;
    EXPECT_EQ(style_rule_at(s, "== x", &len), STYLE_MARKER_B);
    EXPECT_EQ(style_rules_at(s, "== x", &len), 0u);
    EXPECT_EQ(style_rules_at(s, "|||", &len), STYLE_COLBREAK);
    EXPECT_EQ(len, 3);
    style_free(s);
    style_free(nullptr);
}

TEST_F(StyleRuleTest, TheLongerMarkerWinsAndATakesATie) {
    struct CASE {
        const char *a, *b, *line;
        uint32_t kind;
        int64_t len;
    };
    const CASE cases[] = {
        {"#", "##", "## x", STYLE_MARKER_B, 2},
        {"###", "##", "### x", STYLE_MARKER_A, 3},
        {"##", "##", "## x", STYLE_MARKER_A, 2},
        {"#", "##", "# x", STYLE_MARKER_A, 1},
        {"#", "##", "x #", 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.line);
        HTEXT t = text_newstr(c.line);
        t->style = compile({{STYLE_MARKER_A, c.a}, {STYLE_MARKER_B, c.b}});
        HVIEW v = view(t);
        int64_t len = -1;
        EXPECT_EQ(tag_marker_at(v, t->buf + t->gapend, &len), c.kind);
        EXPECT_EQ(len, c.len);
    }
}

// At a logical position, even where the gap cuts a long line inside the marker; out of
// range answers none.
TEST_F(StyleRuleTest, NearestMarkerAtALogicalPosition) {
    HTEXT t = text_newstr(("a\n>>>" + std::string(70000, 'b') + "\n").c_str());
    t->style = compile({{STYLE_MARKER_A, ">"}, {STYLE_MARKER_B, ">>>"}});
    HVIEW v = view(t);
    struct {
        int64_t to, gap;
    } const gaps[] = {{0, 0}, {2, 2}, {70000, 4}};  // the last splits the long line at a '>'
    for (auto g : gaps) {
        SCOPED_TRACE(g.to);
        ASSERT_TRUE(text_movegap(t, text_physpos(t, g.to)));
        ASSERT_EQ(int64_t(t->gapstart), g.gap);
        int64_t len = -1;
        EXPECT_EQ(tag_nearest_marker(v, 2, &len), STYLE_MARKER_B);
        EXPECT_EQ(len, 3);
        EXPECT_EQ(tag_nearest_marker(v, 0, &len), 0u);
        EXPECT_EQ(len, 0);
        EXPECT_EQ(int64_t(t->gapstart), g.gap);  // the gap is back where it was
    }
    int64_t len = -1;
    EXPECT_EQ(tag_nearest_marker(v, -1, &len), 0u);
    EXPECT_EQ(tag_nearest_marker(v, 1 << 20, &len), 0u);
    EXPECT_EQ(tag_nearest_marker(nullptr, 2, &len), 0u);
}

TEST_F(StyleRuleTest, JumpSkipsTheMatchUnderTheCaret) {
    HTEXT t = text_newstr("a ## b ## c");
    t->style = compile({{STYLE_MARKER_A, "##"}});
    HVIEW v = view(t);
    text_setcur(t, 0);
    EXPECT_EQ(tag_goto_marker(v, 0), 1);
    EXPECT_EQ(text_getcur(t), 2);
    EXPECT_EQ(tag_goto_marker(v, 0), 1);  // started on a match: the next one
    EXPECT_EQ(text_getcur(t), 7);
    EXPECT_EQ(tag_goto_marker(v, 0), 0);  // the last match: nothing further, the cursor stays
    EXPECT_EQ(text_getcur(t), 7);
    EXPECT_EQ(tag_goto_marker(v, 1u << 20), 1);
    EXPECT_EQ(text_getcur(t), 2);
    EXPECT_EQ(tag_goto_marker(v, 1u << 20), 0);
    EXPECT_EQ(text_getcur(t), 2);
}

TEST_F(StyleRuleTest, DialogueSplitNeedsAForm) {
    const std::string line = sj("太郎「おはよう」\nx");
    HTEXT t = text_newstr(line.c_str());
    t->style = compile({{BOLD, "**"}});
    HVIEW v = view(t);
    const char* p = t->buf + t->gapend;
    const char* end = nullptr;
    EXPECT_EQ(style_dialogue_split(v, p, &end, nullptr), nullptr);  // the style's own form is 0
    HEADMATCH form1{0, 0, 0, 1};
    EXPECT_EQ(style_dialogue_split(v, p, &end, &form1), p + 4);
    EXPECT_EQ(end, p + 14);
    const std::string spoken = sj("太郎　おはよう");
    HTEXT t2 = text_newstr(spoken.c_str());
    HVIEW v2 = view(t2);
    HEADMATCH form2{0, 0, 0, 2};
    const char* p2 = t2->buf + t2->gapend;
    EXPECT_EQ(style_dialogue_split(v2, p2, &end, &form2), p2 + 4);
    EXPECT_EQ(end, p2 + spoken.size());
    EXPECT_EQ(style_dialogue_split(v2, p2, &end, &form1), nullptr);  // no closing bracket
}

TEST_F(StyleRuleTest, ACopyOutlivesItsOriginal) {
    TEXTSTYLE* s = compile({{ITALIC, "<i>"}, {ITALIC + CLOSE_OF, "</i>"}, {STYLE_MARKER_A, "#"}});
    s->scanline = "x";
    TEXTSTYLE* c = style_copy(s);
    ASSERT_TRUE(c);
    EXPECT_NE(c->rules[0].open, s->rules[0].open);
    style_free(s);
    EXPECT_EQ(c->scanline, nullptr);
    int64_t len = 0;
    EXPECT_EQ(style_rule_at(c, "</i>", &len), ITALIC + CLOSE_OF);
    EXPECT_EQ(style_rule_at(c, "# h", &len), STYLE_MARKER_A);
    EXPECT_EQ(c->markera, 2u);
    style_free(c);
    EXPECT_EQ(style_copy(nullptr), nullptr);
}

}  // namespace
