// The colour-rule set of a view (which views are coloured, which set applies, building and
// dropping the rules, code-block lists, print layout) and the search-match highlight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "text/recfield.h"
#include "markup/synfixture.h"
#include "markup/synhl.h"
#include "markup/syntype.h"
#include "settings/cfgres.h"
#include "settings/cfgstyle.h"
#include "settings/prefs.h"
#include "ui/window.h"

using namespace syntest;

namespace {

std::vector<uint32_t> kinds(COLORRULE* r) {
    std::vector<uint32_t> out;
    for (; r; r = r->next) out.push_back(r->kind);
    return out;
}

RECID type_id(uint32_t language) {
    RECID id;
    return *syn_type_id(&id, language);
}

class SynSetTest : public TempConfigTest {
protected:
    void SetUp() override {
        TempConfigTest::SetUp();
        cfg_prefs = {};
        win_trace_clear();
    }
    void TearDown() override {
        cfg_prefs = {};
        TempConfigTest::TearDown();
    }
    // A text named by the file name, with a text type whose colour-rule set is `set`.
    static void name(ColorView& cv, const char* file, const RECID* set) {
        cv.v->text->filename = strdup(file);
        RECID id{7, 7, 7, 7};
        HTEXT type = cfg_rec_make(&id, "type");
        if (set) rec_setrecid(type, CFGKIND_COLOR, set);
        cv.v->text->texttype = type;
        cv.v->text->notypeauto = 1;
        cv.v->stylechoice = text_new();
    }
    static void drop(ColorView& cv) {
        text_free(cv.v->stylechoice);
        cv.v->stylechoice = nullptr;
        text_free(cv.v->dispset);
        cv.v->dispset = nullptr;
    }
};

TEST_F(SynSetTest, WhichViewsAreColoured) {
    ColorView cv("x\n");
    HVIEW v = cv.v;
    struct CASE {
        const char* what;
        int32_t kind;
        uint16_t hex, layoutstate, colorflags;
        uint32_t listsrc, listflags, rsvf;
        int applies;
    };
    const CASE cases[] = {
        {"document", 0, 0, 0, 0, 0, 0, 0, 1},
        {"edit field", 238808, 0, 0, 0, 0, 0, 0, 1},
        {"hex", 0, 1, 0, 0, 0, 0, 0, 0},
        {"image", 0, 0, 0x08, 0, 0, 0, 0, 0},
        {"list source", 0, 0, 0, 0, 1, 0, 0, 0},
        {"hex with highlight", 0, 1, 0, 0x08, 0, 0, 0, 0},
        {"menu", 22087196, 0, 0, 0, 0, 0, 0, 0},
        {"menu with highlight", 22087196, 0, 0, 0x08, 0, 0, 0, 1},
        {"menu filtered", 22087196, 0, 0, 0x08 | SYNF_FILTER, 0, 0, 0, 0},
        {"list mode 2", 25958, 0, 0, 0, 0, 2, 0x200, 1},
        {"list mode 2 off", 25958, 0, 0, 0, 0, 2, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        v->kind = c.kind;
        v->hexbytes = c.hex;
        v->layoutstate = c.layoutstate;
        v->colorflags = c.colorflags;
        v->listsrc = c.listsrc;
        v->listflags = c.listflags;
        cfg_prefs.rsvf = c.rsvf;
        EXPECT_EQ(syn_applies(v), c.applies);
    }
    v->kind = 0, v->hexbytes = 0, v->layoutstate = 0, v->colorflags = 0, v->listsrc = 0, v->listflags = 0;
    // A hex view is never coloured, whatever its settings.
    v->hexbytes = 1;
    syn_build_rules(v);
    EXPECT_FALSE(v->rules);
    v->hexbytes = 0;
    v->coloring = 0;
    syn_build_rules(v);
    EXPECT_FALSE(v->rules);
}

TEST_F(SynSetTest, SetByTypeOrExtension) {
    RECID autoid, chosen = type_id(867121), std;
    syn_auto_id(&autoid);
    cfg_std_recid_kind(CFGKIND_COLOR, &std);
    struct CASE {
        const char* file;
        const RECID* set;
        RECID want;
    };
    const CASE cases[] = {
        {"/d/a.c", &autoid, type_id(3)},      {"/d/a.cpp", &autoid, type_id(3)},
        {"/d/a.h", &autoid, type_id(8)},      {"/d/a.pl", &autoid, type_id(753636)},
        {"/d/readme", &autoid, type_id(0)},   {"/d/a.qqq", &autoid, type_id(0)},
        {"/d/a.c", &chosen, chosen},          {"/d/a.c", &std, std},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.file);
        ColorView cv("int a;\n");
        name(cv, c.file, c.set);
        RECID got;
        syn_rule_set_id(cv.v, &got, nullptr);
        EXPECT_EQ(rec_idcmp(&got, &c.want), 0);
        drop(cv);
    }
    // A given extension: its text type's set; one the table does not name is itself the
    // language, so a code block tagged "python" finds that language's set.
    ColorView cv("x\n");
    RECID got;
    EXPECT_EQ(rec_idcmp(syn_rule_set_id(cv.v, &got, ".python"), &(std = type_id(1010393258))), 0);
    EXPECT_EQ(rec_idcmp(syn_rule_set_id(cv.v, &got, ".cpp"), &(std = type_id(3))), 0);
}

TEST_F(SynSetTest, LoadingSets) {
    ColorView cv("int a;\n");
    name(cv, "/d/a.h", nullptr);
    HVIEW v = cv.v;
    // Language 8 has no set of its own: the standard set.
    RECID id = type_id(8);
    syn_load_set(v, &id);
    EXPECT_EQ(kinds(v->rules), (std::vector<uint32_t>{RULE_HIGHLIGHT, RULE_URL, RULE_MARKUP}));
    EXPECT_EQ(v->currules, v->rules);
    ASSERT_TRUE(v->ruleset);
    HTEXT copy = syn_view_set_record(v);
    ASSERT_TRUE(copy);
    RECID a{}, b{};
    EXPECT_EQ(rec_idcmp(rec_getmsgid(copy, nullptr, &a), rec_getmsgid(v->ruleset, nullptr, &b)), 0);
    text_free(copy);
    // A set without a body leaves the view without rules and says so.
    RECID bare{9, 9, 9, 9};
    HTEXT rec = text_of("Message-Id: <9-9-9-9>\r\nSubject: bare\r\n");
    rec_setmsgid(rec, nullptr, &bare);
    HTEXT set = cfg_set_open(CFGKIND_COLOR);
    ASSERT_TRUE(cfg_set_add_record(set, rec));
    text_free(set);
    text_free(rec);
    syn_load_set(v, &bare);
    EXPECT_FALSE(v->rules);
    EXPECT_NE(win_trace_contents().find(cfg_u8("色分け設定が読み込めません")), std::string::npos);
    // Loading the C set twice compiles its preprocessor rule both times.
    id = type_id(3);
    syn_load_set(v, &id);
    syn_load_set(v, &id);
    EXPECT_NE(rule_index(v, RULE_PREPROC), -1);
    // Choosing a null set records it and clears the rows' states.
    cv.rules(v->ruleset);
    cv.color_all();
    EXPECT_TRUE(cv.row(1)->flags & DLF_RUNS);
    RECID none{};
    syn_set_color_set(v, &none);
    RECID stored{1, 1, 1, 1};
    EXPECT_TRUE(rec_idisnull(cfg_style_id(v, CFGKIND_COLOR, &stored)));
    EXPECT_FALSE(cv.row(1)->flags & DLF_RUNS);
    EXPECT_EQ(v->colorstart, 0);
    // The dialogs answer cancelled: nothing changes.
    COLORRULE* before = v->rules;
    EXPECT_EQ(syn_choose_set(v, 0), 0);
    EXPECT_EQ(syn_choose_set(v, 1), 0);
    EXPECT_EQ(v->rules, before);
    drop(cv);
}

TEST_F(SynSetTest, FixedRulesOfListAndPrintViews) {
    ColorView cv("x\n");
    name(cv, "/d/a.c", nullptr);
    HVIEW v = cv.v;
    v->kind = 25958;
    v->listflags = 2;
    cfg_prefs.rsvf = 0x200;
    syn_build_rules(v);
    EXPECT_EQ(kinds(v->rules), (std::vector<uint32_t>{RULE_QUOTED, RULE_KEYWORDS, RULE_TEX, RULE_HTML_TAG,
                                                       RULE_HTML_ATTR, RULE_REGEX, RULE_REGEX, RULE_HIGHLIGHT}));
    // Print layout: the rules come from the display settings, not from the text's set.
    v->kind = 0;
    v->listflags = 0;
    v->printlayout = 1;
    v->tagcolor = 0x112233;
    HTEXT disp = text_of("Subject: view\r\n\r\n");
    rec_setint(disp, 5754966, 1);
    rec_setint(disp, 27737178, 1);
    rec_settext(disp, 32870008, cfg_u8("「」 foo bar_1 $x").c_str());
    rec_settext(disp, 32870009, "a-b c");
    v->dispset = disp;
    syn_build_rules(v);
    // The quote lines by the fixed expression of mode 1 colour to the line end.
    EXPECT_EQ(kinds(v->rules), (std::vector<uint32_t>{RULE_HIGHLIGHT, RULE_MARKUP, RULE_URL, RULE_TO_EOL, RULE_QUOTED,
                                                       RULE_KEYWORDS, RULE_SYMBOLS}));
    std::vector<COLORRULE*> r;
    for (COLORRULE* x = v->rules; x; x = x->next) r.push_back(x);
    EXPECT_EQ(r[1]->colour, 0x112233u);
    ASSERT_TRUE(r[3]->startre);
    EXPECT_EQ(std::string(r[3]->s1), cfg_u8("^[>＞]"));
    EXPECT_EQ(std::string(r[4]->s1), cfg_u8("「"));
    EXPECT_EQ(std::string(r[4]->s2), cfg_u8("」"));
    ASSERT_EQ(r[5]->count, 3);
    EXPECT_STREQ(r[5]->entries[1].word, "bar_1");
    EXPECT_EQ(r[6]->count, 2);
    drop(cv);
}

TEST_F(SynSetTest, CodeBlockLists) {
    ColorView cv("x\n");
    HVIEW v = cv.v;
    v->stylechoice = text_new();
    COLORRULE* c = syn_fence_rules(v, ".c");
    ASSERT_TRUE(c);
    EXPECT_EQ(syn_fence_rules(v, ".c"), c);
    EXPECT_EQ(text_len(v->codeblocks), int64_t(sizeof(SYNFENCE)));
    COLORRULE* other = syn_fence_rules(v, ".zzz");  // no set of its own: the standard set
    ASSERT_TRUE(other);
    EXPECT_NE(other, c);
    EXPECT_EQ(text_len(v->codeblocks), int64_t(2 * sizeof(SYNFENCE)));
    // Per-line lists without a fenced block: the view's own list, made current.
    v->rules = v->currules = syn_parse_rules(v, nullptr);
    v->colorflags |= SYNF_PERLINE;
    v->markdown = 1;
    EXPECT_EQ(syn_line_rules(v, 0), v->rules);
    syn_reset(v);
    EXPECT_FALSE(v->codeblocks);
    EXPECT_FALSE(v->rules);
    EXPECT_FALSE(v->currules);
    drop(cv);
}

// A loaded ".md" file (kind 22) keeps no block records: its fenced blocks are found in its text,
// and found again after an edit.
TEST_F(SynSetTest, FencedBlocksOfAMarkdownFile) {
    ColorView cv("a 42\n```c\nint x;\n```\nb\n");
    HVIEW v = cv.v;
    v->stylechoice = text_new();
    v->text->dockind = 22;
    syn_load_set(v, nullptr);
    ASSERT_TRUE(v->colorflags & SYNF_PERLINE);
    v->rules = v->currules = syn_parse_rules(v, nullptr);
    COLORRULE* c = syn_fence_rules(v, ".C");  // the block's list, by its kind's name
    ASSERT_TRUE(c);
    auto at = [&](int64_t log) { return syn_line_rules(v, text_physpos(v->text, log)); };
    EXPECT_EQ(at(0), v->rules);
    EXPECT_EQ(at(5), c) << "the opening line";
    EXPECT_EQ(at(10), c);
    EXPECT_EQ(at(17), v->rules) << "the closing line";
    EXPECT_EQ(at(21), v->rules);
    text_setcur(v->text, 5);
    text_insert(v->text, "x", TI_BYTES | 1);  // "x```c" opens nothing
    EXPECT_EQ(at(11), v->rules);
    drop(cv);
}

// Loading a view's set turns per-line lists on for both Markdown kinds and J-texts only, and off
// again when the text is of another kind.
TEST_F(SynSetTest, PerLineListsFollowTheTextKind) {
    ColorView cv("x\n");
    HVIEW v = cv.v;
    const struct {
        uint8_t kind;
        bool perline;
    } cases[] = {{14, true}, {21, true}, {22, true}, {0, false}, {1, false}, {13, false}};
    for (const auto& c : cases) {
        v->text->dockind = c.kind;
        syn_load_set(v, nullptr);
        EXPECT_EQ((v->colorflags & SYNF_PERLINE) != 0, c.perline) << int(c.kind);
    }
    drop(cv);
}

// ---- The search-match highlight ----

class SynHighlightTest : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

int mode(HVIEW v) { return (v->colorflags & SYNF_HLMODE) >> SYNF_HLSHIFT; }

TEST_F(SynHighlightTest, ModesAndChanges) {
    ColorView cv("a find b\r\nfind\r\n");  // "\\n" in a search text stands for CR LF
    HVIEW v = cv.v;
    EXPECT_EQ(syn_set_highlight(v, "find", 0), 1);
    EXPECT_EQ(mode(v), 1);
    EXPECT_EQ(syn_set_highlight(v, "find", 0), 0);
    EXPECT_EQ(syn_set_highlight(v, "find", SYNHL_SAME), 0);
    EXPECT_EQ(syn_set_highlight(v, "a\\nf", 0), 1);
    EXPECT_EQ(mode(v), 1);
    EXPECT_EQ(syn_set_highlight(v, "a\\nf", SYNHL_LINEBREAKS), 1);
    EXPECT_EQ(mode(v), 2);
    // A view without rules got the highlight rule.
    EXPECT_EQ(kinds(v->rules), std::vector<uint32_t>{RULE_HIGHLIGHT});
    // Across the line end: "b\nf" from the end of line 1 into line 2.
    EXPECT_EQ(syn_set_highlight(v, "b\\nf", SYNHL_LINEBREAKS), 1);
    syn_color_row(v, 1);
    std::vector<RUN> r = runs_of(cv.row(1));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].start, 7);
    EXPECT_EQ(r[0].len, 1);
    // Off: the rules stay, nothing is highlighted.
    EXPECT_EQ(syn_set_highlight(v, nullptr, 0), 1);
    EXPECT_EQ(mode(v), 0);
    EXPECT_FALSE(v->hlpat);
    syn_color_row(v, 1);
    EXPECT_EQ(kinds(v->rules), std::vector<uint32_t>{RULE_HIGHLIGHT});
    EXPECT_TRUE(runs_of(cv.row(1)).empty());
    // A view kind that is never highlighted.
    v->kind = 15775116;
    EXPECT_EQ(syn_set_highlight(v, "x", 0), 0);
    v->kind = 0;
    // The search conditions are not there yet: the update switches the highlight off.
    EXPECT_EQ(syn_set_highlight(v, "find", 0), 1);
    syn_update_highlight(v, 1);
    EXPECT_EQ(mode(v), 0);
}

// Expression mode: every match of the expression on a line is highlighted, with or without
// case; an expression that does not compile highlights nothing, never its literal text.
TEST_F(SynHighlightTest, ExpressionMode) {
    ColorView cv("a find fond F[o]ND\r\nfnd\r\n");
    HVIEW v = cv.v;
    struct CASE {
        const char* pattern;
        uint32_t flags;
        std::vector<std::pair<int64_t, int64_t>> line1, line2;  // (start, length)
    };
    const CASE cases[] = {
        {"f[io]nd", SYNHL_REGEX, {{2, 4}, {7, 4}}, {}},
        {"f[io]?nd", SYNHL_REGEX, {{2, 4}, {7, 4}}, {{0, 3}}},
        {"F\\[?O\\]?ND", SYNHL_REGEX | SYNHL_NOCASE, {{7, 4}, {12, 6}}, {}},
        {"^f", SYNHL_REGEX, {}, {{0, 1}}},
        {"f[o", SYNHL_REGEX, {{2, 1}, {7, 1}}, {{0, 1}}},  // cut before the "[" without "]"
        {"f**", SYNHL_REGEX, {}, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pattern);
        ASSERT_EQ(syn_set_highlight(v, c.pattern, c.flags), 1);
        EXPECT_EQ(mode(v), 1);
        for (int row = 1; row <= 2; row++) {
            syn_color_row(v, row);
            std::vector<std::pair<int64_t, int64_t>> got;
            for (const RUN& r : runs_of(cv.row(row))) got.push_back({r.start, r.len});
            EXPECT_EQ(got, row == 1 ? c.line1 : c.line2) << "row " << row;
        }
    }
    syn_set_highlight(v, nullptr, 0);
}

}  // namespace
