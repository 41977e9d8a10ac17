// Line-style rules: a J-text document with the factory rules "1:" to "6:", line by line; the
// dialogue rules with their speaker and form; "(...)" and "^" rules; long lines; the fenced
// blocks of a kind-21 text; views that never have rules.
#include "markup/linerule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/recfield.h"
#include "settings/presettext.h"
#include "tests/base/cfgfixture.h"
#include "tests/cp932.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/viewkind.h"

using testcp932::from_utf8;

namespace {

struct Want {
    const char* line;  // UTF-8
    int rule;
    const char* marked;  // UTF-8
    int kind, form;
};

class LineRule : public TempConfigTest {
protected:
    tagDIZARO view{};
    HTEXT t = nullptr;

    void TearDown() override {
        text_free(t);
        TempConfigTest::TearDown();
    }
    // The lines (CR LF each) in a text of the type; rules replace the type's line-style rules.
    void open(HTEXT type, const std::vector<const char*>& lines, const std::vector<std::string>& rules = {}) {
        std::string body;
        for (const char* l : lines) body += from_utf8(l) + "\r\n";
        t = text_newstr(body.c_str());
        t->notypeauto = 1;
        t->texttype = type;
        for (size_t k = 0; k < rules.size(); k++) rec_settext(type, LINERULE_KEY1 + uint32_t(k), from_utf8(rules[k]).c_str());
        view.text = t;
    }
    void check(const std::vector<Want>& want) {
        int64_t pos = 0;
        for (const Want& w : want) {
            SCOPED_TRACE(std::string(w.line).substr(0, 40));
            std::string line = from_utf8(w.line);
            int64_t phys = text_physpos(t, pos);
            HEADMATCH m{7, 7, 7, 7};
            EXPECT_EQ(outline_view_heading(&view, phys, &m), w.rule);
            EXPECT_EQ(line.substr(size_t(m.start), size_t(m.len)), from_utf8(w.marked));
            EXPECT_EQ(int(m.kind), w.kind);
            EXPECT_EQ(int(m.form), w.form);
            EXPECT_EQ(outline_view_heading(&view, phys, nullptr), w.rule);
            pos += int64_t(line.size()) + 2;
        }
    }
};

}  // namespace

TEST_F(LineRule, TheFactoryRulesOfJText) {
    open(preset_jtext_record(), {"1:見出し", "\t\t3:節", "本文", "6:", "7:x", " 2:y"});
    t->dockind = 21;
    EXPECT_TRUE(outline_line_rules_ready(&view));
    EXPECT_EQ(t->linerules, LRS_COMPILED);
    check({{"1:見出し", 1, "見出し", 1, 0},
           {"\t\t3:節", 3, "節", 1, 0},
           {"本文", 0, "", 0, 0},
           {"6:", 6, "", 1, 0},
           {"7:x", 0, "", 0, 0},
           {" 2:y", 0, "", 0, 0}});
    EXPECT_EQ(outline_view_heading(&view, -1, nullptr), 0);
}

TEST_F(LineRule, DialogueExpressionAndLiteralRules) {
    const std::string long4095 = "#" + std::string(4094, 'x'), long4096 = "#" + std::string(4095, 'x');
    open(rec_new(),
         {"太郎「こんにちは」", "花子　さようなら", "「台詞」", "(ab)", "#見出し", long4095.c_str(), long4096.c_str(),
          "→→x", "→x", "\t→→"},
         {"`TALK", "`TALK2", "(a+b)", "^#([^x]*)", "→", "→→"});
    check({{"太郎「こんにちは」", 1, "太郎", 4, 1},
           {"花子　さようなら", 2, "花子", 4, 2},
           {"「台詞」", 0, "", 0, 0},  // the opener must follow the first character
           {"(ab)", 3, "", 0, 0},     // a "(...)" rule marks nothing
           {"#見出し", 4, "見出し", 4, 0},
           {long4095.c_str(), 4, "", 4, 0},
           {long4096.c_str(), 0, "", 0, 0},  // too long for an expression
           {"→→x", 6, "x", 1, 0},
           {"→x", 5, "x", 1, 0},
           {"\t→→", 5, "→", 1, 0}});
}

TEST_F(LineRule, OtherQuotedWordsAreLiterals) {
    open(rec_new(), {"`TALKS a", "`talk", "太郎「x」"}, {"`TALKS", "`talk", "", "^a**"});
    EXPECT_TRUE(outline_line_rules_ready(&view));
    const auto* rules = static_cast<const LINERULE*>(t->headpat2);
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules[0].flags, 0);
    EXPECT_EQ(rules[1].flags, LR_TALK) << "the word packs without case";
    EXPECT_EQ(rules[3].regex, nullptr);
    check({{"`TALKS a", 1, " a", 1, 0}, {"`talk", 0, "", 0, 0}, {"太郎「x」", 2, "太郎", 4, 1}});
}

TEST_F(LineRule, NoRulesAndViewsWithout) {
    open(rec_new(), {"1:x"});
    EXPECT_FALSE(outline_line_rules_ready(&view));
    EXPECT_EQ(t->linerules, LRS_NONE) << "six empty rules";
    rec_settext(t->texttype, LINERULE_KEY1, "1:");
    EXPECT_FALSE(outline_line_rules_ready(&view)) << "not compiled again";
    t->linerules = LRS_UNSEEN;
    EXPECT_TRUE(outline_line_rules_ready(&view));

    // A menu never has rules, even on a text that has them.
    view.kind = VIEWKIND_MENU;
    EXPECT_FALSE(outline_line_rules_ready(&view));
    EXPECT_EQ(outline_view_heading(&view, 0, nullptr), 0);
    view.kind = 0;
    view.role = 46;
    EXPECT_EQ(outline_view_heading(&view, 0, nullptr), 0);
    view.role = 0;
    EXPECT_EQ(outline_view_heading(&view, 0, nullptr), 1);

    // Texts of the kinds without headings, and a menu's text, stay without rules.
    for (uint8_t kind : {3, 4, 100, 101}) {
        t->linerules = LRS_UNSEEN;
        t->dockind = kind;
        EXPECT_FALSE(outline_line_rules_ready(&view)) << int(kind);
        EXPECT_EQ(t->linerules, LRS_NONE);
    }
    t->dockind = 0;
    t->linerules = LRS_UNSEEN;
    view.kind = VIEWKIND_PROPLIST;
    EXPECT_FALSE(outline_line_rules_ready(&view));
    view.kind = 0;
    EXPECT_FALSE(outline_line_rules_ready(&view)) << "the text's state stays";
    EXPECT_FALSE(outline_line_rules_ready(nullptr));
}

TEST_F(LineRule, FencedBlocksOfAKind21Text) {
    // The word after the back quotes is the kind: "p2" the style of rule 2, "pre" one of its own.
    open(rec_new(), {"```p2", "inside", "```", "1:after", "```pre", "kept", "```"}, {"1:"});
    t->dockind = 21;
    text_linetabinit(t);
    text_cstr(t);
    check({{"```p2", 0, "", 0, 0},
           {"inside", 2, "inside", 3, 0},
           {"```", 0, "", 0, 0},
           {"1:after", 1, "after", 1, 0},  // the nearest fence above (a closing one) has no kind
           {"```pre", 0, "", 0, 0},
           {"kept", 0, "", 0, 0},
           {"```", 0, "", 0, 0}});
    // The block kind itself comes from the fence rule, never as a style number.
    int64_t kept = text_physpos(t, text_lineoffset(t, 6));
    EXPECT_EQ(outline_fence_rule(t, kept, nullptr), 21389u);
}
