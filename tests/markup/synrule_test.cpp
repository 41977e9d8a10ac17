// Colour-rule lines: writing and reading them back, the keyword code, the compiled rule
// list with its region numbers and its highlight rule, the role colours, the dialog's
// record callback, and the factory sets of the colouring kind.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/id.h"
#include "text/recfield.h"
#include "markup/syntype.h"
#include "settings/cfgres.h"
#include "settings/cfgset.h"
#include "markup/synfixture.h"
#include "text/textadd.h"

using namespace syntest;

namespace {

class SynRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

std::string written(uint32_t colsty, uint32_t col, uint32_t op, const char* s1, const char* s2, uint32_t atr, uint32_t opts) {
    HTEXT t = text_new();
    syn_write_rule(t, colsty, col, op, s1, s2, atr, opts);
    std::string s = bytes_of(t);
    text_free(t);
    return s;
}

// The compiled list of the rule lines (view may be null).
COLORRULE* parse(HVIEW v, const std::string& lines) {
    HTEXT rec = rule_record(lines);
    COLORRULE* r = syn_parse_rules(v, rec);
    text_free(rec);
    return r;
}

std::vector<COLORRULE*> list(COLORRULE* head) {
    std::vector<COLORRULE*> out;
    for (; head; head = head->next) out.push_back(head);
    return out;
}

TEST_F(SynRuleTest, WritesTheRuleLine) {
    EXPECT_EQ(written(COLSTY_STRING, 0x80, RULE_QUOTED, "\"", "\"", 0, SYNW_INC | SYNW_ESCBS),
              "USE=\"1\" colsty=\"25362\" COL=\"128\" OP=\"areap\" ATR=\"0\" S1=1\"\"\" S2=1\"\"\" OPT=\"inc esc=\\ \"\r\n");
    EXPECT_EQ(written(0, 0xFF, RULE_URL, nullptr, nullptr, 2, 0), "USE=\"1\" colsty=\"0\" COL=\"255\" OP=\"url\" ATR=\"2\" \r\n");
    EXPECT_EQ(written(COLSTY_KEYWORD, 0, RULE_KEYWORDS, "a\"b\"c\"", nullptr, 3, 0),
              "USE=\"1\" colsty=\"24034\" COL=\"0\" OP=\"words\" ATR=\"3\" S1=3\"a\"b\"c\"\" \r\n");
    EXPECT_EQ(written(COLSTY_STRING, 0, 0, "x", nullptr, 0, 0), "");
    // "over" on the comment role is written as "inc"; on any other role as it stands.
    EXPECT_EQ(written(COLSTY_COMMENT, 0, RULE_C_COMMENT, nullptr, nullptr, 0, SYNW_OVER | SYNW_S1),
              "USE=\"1\" colsty=\"23521\" COL=\"0\" OP=\"remc\" ATR=\"0\" OPT=\"inc s1 \"\r\n");
    EXPECT_NE(written(COLSTY_STRING, 0, RULE_QUOTED, "'", "'", 0, SYNW_OVER).find("OPT=\"over \""), std::string::npos);
    for (const char* s : {"", "abc", "\"", "a\"\"b", "\"\"\"\"\""}) {
        int n = 0;
        for (const char* p = s; *p; p++) n += *p == '"';
        EXPECT_EQ(syn_count_quotes(s), n) << s;
    }
    EXPECT_EQ(syn_count_quotes(nullptr), 0);
}

// Every kind and option the reader keeps as written comes back from random strings with
// zero to five double quotes.
TEST_F(SynRuleTest, RoundTripsRandomStrings) {
    struct KIND {
        uint32_t op;
        bool s1, s2;
    };
    const KIND kinds[] = {{RULE_TO_EOL, true, false},    {RULE_REGION, true, true},   {RULE_QUOTED, true, true},
                          {RULE_URL, false, false},      {RULE_PREPROC, true, false}, {RULE_HIGHLIGHT, false, false},
                          {RULE_HTML_TAG, false, false}, {RULE_HTML_ATTR, false, false}, {RULE_MARKUP, false, false},
                          {RULE_TEX, false, false},      {RULE_EXTCHAR, false, false}, {RULE_C_COMMENT, false, false},
                          {RULE_FILE_LINK, false, false}, {RULE_TRIPLE_QUOTE, false, false}};
    std::mt19937 rng(19);
    const char pool[] = "ab Z09_$-=*/\\'`<>{}()#!,;:.\x82\xa0\x88\x9f\x83\x5c";
    auto random_string = [&] {
        int quotes = int(rng() % 6);
        std::string s;
        int len = int(rng() % 12);
        for (int i = 0; i < len; i++) {
            char c = pool[rng() % (sizeof pool - 1)];
            s += c;
            if (uint8_t(c) == 0x82 || uint8_t(c) == 0x88 || uint8_t(c) == 0x83) s += char(0x9f);  // whole characters
        }
        for (int q = 0; q < quotes; q++) s.insert(rng() % (s.size() + 1), 1, '"');
        return s;
    };
    const uint32_t optsets[] = {0, SYNW_INC, SYNW_OVER, SYNW_ICASE, SYNW_ESCBS, SYNW_ESCBQ, SYNW_S1 | SYNW_S2,
                                SYNW_NONULL | SYNW_INC, SYNW_INC | SYNW_ESCBS | SYNW_S2};
    for (int round = 0; round < 300; round++) {
        const KIND& k = kinds[round % (sizeof kinds / sizeof kinds[0])];
        std::string s1 = random_string(), s2 = random_string();
        if (k.op == RULE_QUOTED && s2.empty()) s2 = "\"";
        uint32_t opts = optsets[rng() % (sizeof optsets / sizeof optsets[0])];
        uint32_t col = rng() & 0xFFFFFF, atr = rng() & 7;
        HTEXT rec = text_of("Subject: x\r\n\r\n");
        text_gotoend(rec);
        syn_write_rule(rec, 0, col, k.op, k.s1 ? s1.c_str() : nullptr, k.s2 ? s2.c_str() : nullptr, atr, opts);
        SCOPED_TRACE(bytes_of(rec));
        COLORRULE* r = syn_parse_rules(nullptr, rec);
        text_free(rec);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->kind, k.op);
        EXPECT_EQ(r->colour, col);
        EXPECT_EQ(r->attr, atr | 8);
        if (k.s1) {
            EXPECT_EQ(std::string(r->s1 ? r->s1 : "<none>"), s1);
        }
        if (k.s2) {
            EXPECT_EQ(std::string(r->s2 ? r->s2 : "<none>"), s2);
        }
        EXPECT_EQ(bool(r->options & SYNO_INC), bool(opts & SYNW_INC));
        EXPECT_EQ(bool(r->options & SYNO_OVER), bool(opts & SYNW_OVER));
        EXPECT_EQ(bool(r->options & SYNO_S1), bool(opts & SYNW_S1));
        EXPECT_EQ(bool(r->options & SYNO_S2), bool(opts & SYNW_S2));
        EXPECT_EQ(r->srchflags, (opts & SYNW_ICASE) ? 0x100u : 0u);
        EXPECT_EQ(r->escape, (opts & SYNW_ESCBQ) ? '`' : (opts & SYNW_ESCBS) ? '\\' : 0);
        size_t minimum = (opts & SYNW_NONULL) ? std::min<size_t>(255, s1.size() + (r->s2 ? s2.size() : 0)) : 0;
        if (k.s1) {
            EXPECT_EQ(r->minimum, minimum);
        }
        syn_rules_free(r);
    }
}

TEST_F(SynRuleTest, KeywordCodes) {
    EXPECT_EQ(syn_keyword_code("abc", 3, 1), syn_keyword_code("ABC", 3, 1));
    EXPECT_NE(syn_keyword_code("abc", 3, 0), syn_keyword_code("ABC", 3, 0));
    EXPECT_EQ(syn_keyword_code("AB", 2, 1), 1u * 38 + 2);
    EXPECT_EQ(syn_keyword_code("a_", 2, 0), 27u * 64 + 64);
    EXPECT_EQ(syn_keyword_code("$9", 2, 1), 37u * 38 + 36);
    EXPECT_EQ(syn_keyword_code("abcdefghijkl", 12, 1) != 0, true);
    EXPECT_EQ(syn_keyword_code("abcdefghijklm", 13, 1), 0u);
    EXPECT_NE(syn_keyword_code("abcdefghij", 10, 0), 0u);
    EXPECT_EQ(syn_keyword_code("abcdefghijk", 11, 0), 0u);
    EXPECT_EQ(syn_keyword_code("a-b", 3, 1), 0u);
    EXPECT_EQ(syn_keyword_code("", 0, 1), 0u);
    // Case-sensitive codes are bijective: words that differ only in a trailing "_" or "A"
    // get different codes.
    EXPECT_NE(syn_keyword_code("a_", 2, 0), syn_keyword_code("aA", 2, 0));
    EXPECT_NE(syn_keyword_code("_", 1, 0), syn_keyword_code("AA", 2, 0) % 64);
}

TEST_F(SynRuleTest, ReadsKindsAndNeeds) {
    // Without OP a line is a case-sensitive keyword list; iwords ignores case.
    COLORRULE* r = parse(nullptr,
                         "USE=\"1\" colsty=\"0\" COL=\"5\" ATR=\"5\" S1=\"if  else\twhile\" \r\n"
                         "USE=\"1\" COL=\"5\" OP=\"iwords\" S1=\"Dim\" \r\n"
                         "USE=\"0\" OP=\"url\" \r\n"
                         "OP=\"url\" \r\n"
                         "USE=\"1\" OP=\"rear\" \r\n"
                         "USE=\"1\" OP=\"areap\" S1=\"'\" S2=\"\" \r\n"
                         "USE=\"1\" OP=\"re\" S1=\"[0-9]+\" \r\n"
                         "USE=\"1\" OP=\"words\" S1=\"   \" \r\n"
                         "USE=\"1\" OP=\"zzz\" \r\n"
                         "USE=\"1\" OP=\"h\" S1=\"-> =\" \r\n"
                         "USE=\"1\" OP=\"rear\" S1=\"unclosed \r\n");
    std::vector<COLORRULE*> v = list(r);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0]->kind, RULE_KEYWORDS);
    EXPECT_EQ(v[0]->icase, 0);
    EXPECT_EQ(v[0]->attr, 13u);  // italic, bold and coloured
    ASSERT_EQ(v[0]->count, 3);
    EXPECT_STREQ(v[0]->entries[0].word, "if");
    EXPECT_STREQ(v[0]->entries[1].word, "else");
    EXPECT_EQ(v[0]->entries[1].len, 4);
    EXPECT_EQ(v[0]->entries[1].first, 'e');
    EXPECT_EQ(v[0]->entries[1].code, syn_keyword_code("else", 4, 0));
    EXPECT_EQ(v[1]->kind, RULE_KEYWORDS);
    EXPECT_EQ(v[1]->icase, 1);
    EXPECT_EQ(v[2]->kind, RULE_REGEX);
    EXPECT_TRUE(v[2]->startre);
    EXPECT_EQ(v[3]->kind, RULE_SYMBOLS);  // the old number 8 ("h")
    EXPECT_EQ(v[4]->kind, RULE_TO_EOL);
    EXPECT_STREQ(v[4]->s1, "unclosed ");
    EXPECT_EQ(v[5]->kind, RULE_HIGHLIGHT);
    syn_rules_free(r);

    // Expression rules: only what compiles, a region only when both ends do; the groups of
    // ATR; the expression to the line end reads as a rule to the line end.
    HTEXT rec = text_of("Subject: x\r\n\r\n");
    text_gotoend(rec);
    syn_write_rule(rec, 0, 1, RULE_REGEX, "a**", nullptr, 0, 0);
    syn_write_rule(rec, 0, 2, RULE_REGEX, "(a)(b)", nullptr, 0x201, 0);
    syn_write_rule(rec, 0, 3, RULE_REGION_REGEX, "x", "*y", 0, 0);
    syn_write_rule(rec, 0, 4, RULE_REGION_REGEX, "<!--", "(-)(->)", 0x2100, 0);
    syn_write_rule(rec, 0, 5, RULE_REGEX_TO_EOL, "^#", nullptr, 0, SYNW_ICASE);
    r = syn_parse_rules(nullptr, rec);
    text_free(rec);
    v = list(r);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0]->kind, RULE_REGEX);
    EXPECT_EQ(v[0]->startgroup, 2);
    EXPECT_EQ(v[0]->attr, 9u);
    EXPECT_EQ(v[1]->kind, RULE_REGION);
    EXPECT_EQ(v[1]->region, 1);
    EXPECT_TRUE(v[1]->startre && v[1]->endre);
    EXPECT_EQ(v[1]->startgroup, 1);
    EXPECT_EQ(v[1]->endgroup, 2);
    EXPECT_EQ(v[2]->kind, RULE_TO_EOL);
    EXPECT_TRUE(v[2]->startre);
    EXPECT_EQ(v[2]->srchflags, 0x100u);
    EXPECT_EQ(v[3]->kind, RULE_HIGHLIGHT);
    syn_rules_free(r);
}

TEST_F(SynRuleTest, RegionNumbersAndSingleRules) {
    std::string lines;
    for (int i = 0; i < 8; i++) lines += "USE=\"1\" OP=\"area\" S1=\"<\" S2=\">\" \r\n";
    COLORRULE* r = parse(nullptr, lines);
    std::vector<COLORRULE*> v = list(r);
    ASSERT_EQ(v.size(), 8u);  // seven regions and the highlight rule added at the end
    for (int i = 0; i < 7; i++) EXPECT_EQ(v[size_t(i)]->region, i + 1);
    EXPECT_EQ(v[7]->kind, RULE_HIGHLIGHT);
    syn_rules_free(r);

    lines.clear();
    for (int i = 0; i < 8; i++) lines += "USE=\"1\" OP=\"remc\" \r\n";
    lines += "USE=\"1\" OP=\"pp\" \r\nUSE=\"1\" OP=\"pp\" \r\nUSE=\"1\" OP=\"search\" \r\nUSE=\"1\" OP=\"f\" \r\n";
    v = list(r = parse(nullptr, lines));
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v[7]->kind, RULE_C_COMMENT);
    EXPECT_EQ(v[7]->region, 0);
    EXPECT_EQ(v[8]->kind, RULE_PREPROC);
    EXPECT_EQ(v[8]->region, SYN_PPREGION);
    EXPECT_EQ(v[9]->kind, RULE_HIGHLIGHT);
    for (size_t i = 0; i < v.size(); i++) EXPECT_EQ(v[i]->index, i);
    syn_rules_free(r);

    // Six regions taken: a triple-quote rule needs two numbers and keeps none.
    lines.clear();
    for (int i = 0; i < 6; i++) lines += "USE=\"1\" OP=\"remc\" \r\n";
    lines += "USE=\"1\" OP=\"rempy\" \r\n";
    v = list(r = parse(nullptr, lines));
    EXPECT_EQ(v[6]->kind, RULE_TRIPLE_QUOTE);
    EXPECT_EQ(v[6]->region, 0);
    syn_rules_free(r);
}

TEST_F(SynRuleTest, HighlightAndFileReferenceRules) {
    ColorView cv("x\n");
    HVIEW v = cv.v;
    // Filter mode: no highlight rule, not even the set's own.
    v->colorflags = SYNF_FILTER;
    COLORRULE* r = parse(v, "USE=\"1\" OP=\"search\" \r\nUSE=\"1\" OP=\"url\" \r\n");
    ASSERT_EQ(list(r).size(), 1u);
    EXPECT_EQ(r->kind, RULE_URL);
    syn_rules_free(r);
    // A view that shows file references gets the file-reference rule in front.
    v->colorflags = 0;
    v->listflags = SYNL_FILEREFS;
    r = parse(v, "USE=\"1\" OP=\"url\" \r\n");
    std::vector<COLORRULE*> l = list(r);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0]->kind, RULE_TAGJUMP);
    EXPECT_EQ(l[2]->kind, RULE_HIGHLIGHT);
    EXPECT_EQ(l[2]->colour, 0x0080FFu);
    EXPECT_EQ(l[2]->attr, 3u | 8u);
    EXPECT_EQ(l[0]->colour, l[2]->colour);
    EXPECT_EQ(v->colorflags, SYNF_HILITE);
    syn_rules_free(r);
    // No set at all still gives the highlight rule.
    v->listflags = 0;
    v->colorflags = 0;
    r = syn_parse_rules(v, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, RULE_HIGHLIGHT);
    EXPECT_FALSE(r->next);
    syn_rules_free(r);
}

TEST_F(SynRuleTest, RoleColours) {
    ColorView cv("x");
    HVIEW v = cv.v;
    uint8_t deco = 9;
    EXPECT_EQ(syn_role_colour(nullptr, COLSTY_STRING, &deco), 0u);
    EXPECT_EQ(deco, 0);
    EXPECT_EQ(syn_role_colour(v, 12345, &deco), 0u);
    EXPECT_EQ(syn_role_colour(v, COLSTY_KEYWORD, &deco), 0x008000u);
    EXPECT_EQ(deco, 3);
    EXPECT_EQ(syn_role_colour(v, COLSTY_STRING, &deco), 0x000080u);
    EXPECT_EQ(deco, 0);
    // A view-style record's theme keys override the defaults.
    HTEXT rec = text_of("Subject: v\r\n\r\n");
    rec_setint(rec, 207178002, 0x123456);
    rec_setint(rec, 207178603, 0x654321);
    rec_setint(rec, 94924267, 4);
    SYNTHEME th{};
    syn_view_colours(v, rec, &th);
    text_free(rec);
    EXPECT_EQ(syn_role_colour(v, COLSTY_STRING, &deco), 0x123456u);
    EXPECT_EQ(syn_role_colour(v, COLSTY_TAG, &deco), 0x654321u);
    EXPECT_EQ(deco, 4);
    EXPECT_EQ(syn_role_colour(v, COLSTY_HIGHLIGHT, &deco), 0x0080FFu);
    // colsty set: ATR's decoration bits are not read.
    COLORRULE* r = parse(v, "USE=\"1\" colsty=\"25362\" COL=\"1\" OP=\"url\" ATR=\"7\" \r\n");
    EXPECT_EQ(r->colour, 0x123456u);
    EXPECT_EQ(r->attr, 8u);
    syn_rules_free(r);
    v->theme = nullptr;
}

TEST_F(SynRuleTest, RecordCallbackJoinsAndSplitsAtr) {
    HTEXT rec = text_of("Subject: r\r\n\r\n");
    rec_setint(rec, SYNK_ATR, 0x5305);
    syn_rule_record_cb(nullptr, 0, rec);
    EXPECT_FALSE(rec_has(rec, SYNK_ATR));
    EXPECT_EQ(rec_getint(rec, SYNK_BOLD), 1);
    EXPECT_EQ(rec_getint(rec, SYNK_UNDER), 0);
    EXPECT_EQ(rec_getint(rec, SYNK_ITALIC), 1);
    EXPECT_EQ(rec_getint(rec, SYNK_GROUP1), 3);
    EXPECT_EQ(rec_getint(rec, SYNK_GROUP2), 5);
    rec_setint(rec, SYNK_UNDER, 1);
    syn_rule_record_cb(nullptr, SYNCB_JOIN, rec);
    EXPECT_EQ(rec_getint(rec, SYNK_ATR), 0x5307);
    for (uint32_t k : {SYNK_BOLD, SYNK_UNDER, SYNK_ITALIC, SYNK_GROUP1, SYNK_GROUP2}) EXPECT_FALSE(rec_has(rec, k));
    text_free(rec);
}

// ---- Factory sets ----

class SynFactoryTest : public TempConfigTest {};

std::string title(HTEXT rec) {
    char* t = rec_gethdrdup(rec, REC_HDR_SUBJECT);
    std::string s = t ? t : "";
    free(t);
    return s;
}

std::vector<uint32_t> kinds(COLORRULE* r) {
    std::vector<uint32_t> out;
    for (; r; r = r->next) out.push_back(r->kind);
    return out;
}

TEST_F(SynFactoryTest, WritesTheFactoryRecords) {
    HTEXT set = cfg_set_open(CFGKIND_COLOR);
    HTEXT list = cfg_set_records(set, 0);
    ASSERT_TRUE(list);
    std::string all = bytes_of(list);
    EXPECT_EQ(all.find("OPT=\"over"), std::string::npos);
    EXPECT_EQ(all.find(" over "), std::string::npos);
    struct SET {
        uint32_t language;
        const char* name;
    };
    const SET sets[] = {{3, "Cプログラム"}, {1993, "ASMプログラム"}, {127, "C#プログラム"}, {18344, "メール"}, {1010393258, "PYTHONプログラム"}};
    for (const SET& s : sets) {
        RECID id;
        HTEXT rec = cfg_rec_get(set, syn_type_id(&id, s.language), CFGGET_NOSTD);
        ASSERT_TRUE(rec) << s.language;
        EXPECT_EQ(title(rec), cfg_u8(s.name));
        text_free(rec);
    }
    // The standard set: highlight, links, markup.
    HTEXT std = cfg_rec_get(set, nullptr, 0);
    ASSERT_TRUE(std);
    EXPECT_EQ(title(std), cfg_u8("標準"));
    COLORRULE* r = syn_parse_rules(nullptr, std);
    EXPECT_EQ(kinds(r), (std::vector<uint32_t>{RULE_HIGHLIGHT, RULE_URL, RULE_MARKUP}));
    syn_rules_free(r);
    text_free(std);
    // Twenty-nine records after the file header, each read back without a failing line
    // except the second preprocessor rule of C: every expression compiles.
    int records = 0;
    text_rewind(list);
    HTEXT rec;
    while ((rec = rec_readnext(list))) {
        RECID id{};
        if (rec_getmsgid(rec, nullptr, &id) && cfg_file_header_kind(&id) == 0) {
            records++;
            std::string body = bytes_of(rec);
            int lines = 0, pp = 0;
            for (size_t at = body.find("USE="); at != std::string::npos; at = body.find("USE=", at + 1)) {
                lines++;
                std::string op = body.substr(body.find("OP=\"", at) + 4, 8);
                if (op.rfind("pp\"", 0) == 0) pp++;
            }
            COLORRULE* rr = syn_parse_rules(nullptr, rec);
            EXPECT_EQ(int(kinds(rr).size()), lines - (pp > 1 ? pp - 1 : 0)) << title(rec);
            syn_rules_free(rr);
        }
        text_free(rec);
    }
    EXPECT_EQ(records, 29);
    text_free(set);
}

TEST_F(SynFactoryTest, KeywordListFromAFile) {
    std::ofstream(cfg / "kw.txt", std::ios::binary) << "alpha beta\r\ngamma\r\n";
    COLORRULE* r = parse(nullptr, "USE=\"1\" OP=\"words\" S1=\"qkcfg://kw.txt\" \r\nUSE=\"1\" OP=\"words\" S1=\"qkcfg://none.txt\" \r\n");
    ASSERT_EQ(kinds(r), (std::vector<uint32_t>{RULE_KEYWORDS, RULE_HIGHLIGHT}));
    ASSERT_EQ(r->count, 3);
    EXPECT_STREQ(r->entries[2].word, "gamma");
    syn_rules_free(r);
}

// The compiled factory sets of three languages; C's directive lines and numbers are
// expression rules.
TEST_F(SynFactoryTest, CompiledSets) {
    struct CASE {
        uint32_t language;
        std::vector<uint32_t> kinds;
    };
    const CASE cases[] = {
        {3, {RULE_HIGHLIGHT, RULE_URL, RULE_QUOTED, RULE_QUOTED, RULE_C_COMMENT, RULE_PREPROC, RULE_TO_EOL, RULE_SYMBOLS,
             RULE_SYMBOLS, RULE_SYMBOLS, RULE_TO_EOL, RULE_KEYWORDS, RULE_KEYWORDS, RULE_REGEX, RULE_REGEX}},
        {1010393258, {RULE_HIGHLIGHT, RULE_TRIPLE_QUOTE, RULE_QUOTED, RULE_QUOTED, RULE_TO_EOL, RULE_KEYWORDS}},
        {2648, {RULE_HIGHLIGHT, RULE_QUOTED, RULE_QUOTED, RULE_TO_EOL, RULE_TO_EOL, RULE_SYMBOLS, RULE_SYMBOLS,
                RULE_KEYWORDS, RULE_SYMBOLS}},
        {99999, {RULE_HIGHLIGHT}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.language);
        HTEXT rec = factory_record(c.language);
        COLORRULE* r = syn_parse_rules(nullptr, rec);
        EXPECT_EQ(kinds(r), c.kinds);
        if (c.language == 3) {
            // The first preprocessor rule is the one with the fixed colour; the keywords.
            COLORRULE* pp = r;
            while (pp && pp->kind != RULE_PREPROC) pp = pp->next;
            ASSERT_TRUE(pp);
            EXPECT_EQ(pp->colour, 0x008000u);
            EXPECT_EQ(pp->region, SYN_PPREGION);
            COLORRULE* q = r->next->next;
            EXPECT_STREQ(q->s1, "'");
            EXPECT_EQ(q->escape, '\\');
            EXPECT_TRUE(q->options & SYNO_INC);
            EXPECT_EQ(r->next->next->next->next->region, 1);
        }
        if (c.language == 2648) {
            COLORRULE* kw = r;
            while (kw && kw->kind != RULE_KEYWORDS) kw = kw->next;
            ASSERT_TRUE(kw);
            EXPECT_EQ(kw->icase, 1);
        }
        syn_rules_free(r);
        text_free(rec);
    }
}

}  // namespace
