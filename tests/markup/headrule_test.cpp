// Heading rules of a text type: each case the six rules, a line, the level and the title the
// rules give it; the recognisers by name; compiling, freeing and macro rules.
#include "markup/headrule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "tests/cp932.h"
#include "base/chr.h"
#include "text/text.h"
#include "markup/heading.h"
#include "tests/macro/vmfixture.h"

using testcp932::from_utf8;

namespace {

// A text of the line (CR LF after it) whose type holds the rules (UTF-8, converted).
HTEXT typed(const std::vector<std::string>& rules, const std::string& line) {
    HTEXT t = text_newstr((line + "\r\n").c_str());
    t->notypeauto = 1;
    t->texttype = rec_new();
    for (size_t k = 0; k < rules.size() && k < 6; k++)
        if (!rules[k].empty()) rec_settext(t->texttype, HEADRULE_KEY1 + uint32_t(k), from_utf8(rules[k]).c_str());
    return t;
}

struct Case {
    std::vector<std::string> rules;
    std::string line;  // UTF-8
    int level;
    std::string title;  // UTF-8
    int kind;
};

class HeadRule : public ::testing::Test {
protected:
    void SetUp() override { chr_init(); }
};

}  // namespace

TEST_F(HeadRule, MatchingInLevelOrder) {
    const std::string a512(512, 'a'), a511(511, 'a');
    const Case cases[] = {
        // Literal rules collect: the longer one wins, counting the tabs before it.
        {{"■", "■■"}, "■■abc", 2, "abc", 1},
        {{"■", "■■"}, "\t■■abc", 1, "■abc", 1},
        {{"■■", "■"}, "■■abc", 1, "abc", 1},
        {{"■"}, "\t\t■x", 1, "x", 1},
        {{"["}, "[abc]def", 1, "abc", 1},
        {{"["}, "[abc", 1, "abc", 1},
        {{"【"}, "【abc】x", 1, "abc】x", 1},  // only four characters have a closing one
        {{"("}, "(a)", 1, "a", 1},
        {{"<"}, "<見出し>本文", 1, "見出し", 1},
        {{"{"}, "{x}", 1, "x", 1},
        {{"■"}, "x■", 0, "", 0},
        // Any other sort that matches later wins over a chosen literal.
        {{"#", "^#+ (.*)"}, "# Title", 2, "Title", 4},
        {{"^#+ (.*)", "#"}, "# Title", 1, "Title", 4},
        {{"#", "^=+$"}, "===", 2, "===", 3},
        {{"^a"}, a511, 1, a511, 3},
        {{"^a"}, a512, 0, "", 0},  // regex rules skip lines of 512 bytes and more
        {{"", "x"}, "xy", 2, "y", 1},
        {{"^a**"}, "aaa", 0, "", 0},  // does not compile: never matches
        {{"^C関数"}, "C関数x", 1, "C関数x", 3},  // no recogniser's name: an expression
        // Recognisers by name.
        {{"", "", "^C関数定義"}, "int main(void) {", 3, "main", 6},
        {{"^C#メャbド"}, "int main(void) {", 1, "main", 6},
        {{"^C#メソッド"}, "int main(void) {", 0, "", 0},
        {{"^ObjC関数定義"}, "- (void)setFoo:(int)x", 1, "setFoo", 6},
        {{"^ObjC関数定義"}, "- (void)setFoo :(int)x", 1, "setFoo", 6},
        {{"^ObjC関数定義"}, " -  (id) init2", 1, "init2", 6},
        {{"^ObjC関数定義"}, "- (id) 2x", 0, "", 0},
        {{"^C関数定義"}, "- (void)setFoo:(int)x", 0, "", 0},
        {{"^SwiftFunc"}, "  func name<T>(a: T)", 1, "name<T>", 6},
        {{"^SwiftFunc"}, "funcs name(", 0, "", 0},
        {{"^SwiftFunc"}, "func name", 0, "", 0},
        {{"^C#クラス"}, "struct S {", 1, "S", 6},
        {{"^PHPクラス"}, "class K", 1, "K", 6},
        {{"^PHP関数定義"}, "function f(", 1, "f", 6},
        {{"^PHP関数定義"}, "class K", 0, "", 0},
        {{"^JS関数定義"}, "x = function(", 1, "x", 6},
        {{"^Javaクラス"}, "public class J {", 1, "J", 1},
        {{"^Java関数定義"}, "void f() throws E {", 1, "f", 6},
        {{"^C関数定義"}, "void f() throws E {", 0, "", 0},
        {{"^シナリオ"}, "　　○場面", 1, "場面", 51},
        {{"^シナリオ"}, "▲終わり", 1, "終わり", 57},
        {{"^シナリオ"}, "×", 0, "", 0},
        {{"^msghdr"}, "\x08<mh>", 1, "\x08<mh>", 7},
        {{"^msghdr"}, "\x08<m", 0, "", 0},
    };
    for (const Case& c : cases) {
        std::string line = from_utf8(c.line);
        SCOPED_TRACE(c.line.size() > 40 ? c.line.substr(0, 40) + "..." : c.line);
        HTEXT t = typed(c.rules, line);
        HEADRANGE r{77, 77, 9, 9};
        ASSERT_EQ(outline_rule_level(t, 0, &r), c.level);
        if (c.level) {
            EXPECT_EQ(line.substr(size_t(r.start), size_t(r.len)), from_utf8(c.title));
            EXPECT_EQ(int(r.kind), c.kind);
            EXPECT_EQ(outline_rule_level(t, 0, nullptr), c.level);
        } else {
            EXPECT_EQ(r.start, 77u) << "no heading leaves the range alone";
        }
        text_free(t);
    }
}

TEST_F(HeadRule, CompiledOnceFreedWithTheType) {
    HTEXT t = typed({"^C関数定義", "", "", "", "", "//##"}, "//## x");
    EXPECT_EQ(outline_headrule_form(t, 0), nullptr) << "not compiled yet";
    EXPECT_EQ(outline_rule_level(t, 0, nullptr), 6);
    ASSERT_TRUE(t->headpatok);
    const auto* rules = static_cast<const HEADRULE*>(t->headpat);
    EXPECT_EQ(rules[0].flags, HR_C);
    EXPECT_EQ(rules[0].sort, HRS_NAMED);
    EXPECT_EQ(rules[1].text, nullptr);
    EXPECT_EQ(rules[5].len, 4u);
    EXPECT_STREQ(outline_headrule_form(t, 5), "//##");
    EXPECT_EQ(outline_headrule_form(t, 6), nullptr);

    // A rule changed in the type counts only after the rules are freed.
    rec_settext(t->texttype, HEADRULE_KEY1 + 5, "//");
    EXPECT_EQ(outline_rule_level(t, 0, nullptr), 6);
    HEADRANGE r{};
    t->headpatmode = 1;
    outline_free_patterns(t);
    EXPECT_FALSE(t->headpat);
    EXPECT_FALSE(t->headpatok);
    EXPECT_FALSE(t->headpatmode);
    EXPECT_EQ(outline_rule_level(t, 0, &r), 6);
    EXPECT_EQ(r.start, 2u);
    EXPECT_EQ(outline_rule_level(t, -1, &r), 0);
    text_free(t);  // frees the rules again through the type's release
}

TEST_F(HeadRule, ATextWithoutRules) {
    HTEXT t = typed({}, "abc");
    EXPECT_EQ(outline_rule_level(t, 0, nullptr), 0);
    EXPECT_TRUE(t->headpatok) << "six empty rules are not compiled again";
    EXPECT_EQ(outline_rule_level(nullptr, 0, nullptr), 0);
    text_free(t);
}

// ---- Macro rules: functions of an assembled program "\\mine\t.yxc" ----

namespace {

// head: a heading when the paragraph starts with "@"; the range it writes runs past the line.
// far: always a heading, with a title start past the line. two: two parameters only.
const char* const kProgram =
    "func pad 1\nentry 0 8\nk16 0\n;\nretc\n"  // no function is found at offset 0
    "func head 3\nentry 0 8\n"
    "base 32\n8[*]\nk16 2\n8=\n;\n"
    "base 32\n8[*]\nk16 8\n+\nk16 100\n8=\n;\n"
    "base 32\n8[*]\nk16 17\n+\nk16 6\n1=\n;\n"
    "base 24\n8[*]\n1[*]\nk16 '@'\n==\n;\nretc\n"
    "func far 3\nentry 0 8\n"
    "base 32\n8[*]\nk16 1000\n8=\n;\n"
    "base 32\n8[*]\nk16 8\n+\nk16 3\n8=\n;\n"
    "k16 1\n;\nretc\n"
    "func two 2\nentry 0 8\nk16 1\n;\nretc\n";

class HeadRuleMacro : public MacroTest {
protected:
    void SetUp() override {
        MacroTest::SetUp();
        HTEXT app = path_app_folder();
        std::filesystem::path mine = std::filesystem::path(text_cstr(app)) / "quorc" / "mine";
        text_free(app);
        std::filesystem::create_directories(mine);
        std::string err;
        ASSERT_TRUE(pcasm_save(kProgram, (mine / "t.yxp").string(), &err)) << err;
    }
};

}  // namespace

TEST_F(HeadRuleMacro, AFunctionOfThreeArgumentsDecides) {
    const std::string head = "head@\\\\mine\\t.yxc";
    struct {
        std::vector<std::string> rules;
        std::string line;
        int level;
        int64_t start, len;
        int kind;
    } cases[] = {
        {{"@", head}, "@abc", 2, 2, 2, 6},  // wins over the literal; the length cut at the line end
        {{"@", head}, "x@bc", 0, 0, 0, 0},
        {{"@x", head}, "@xbc", 2, 2, 2, 6},
        {{head, "x"}, "xbc", 2, 1, 2, 1},  // the function answered 0: the next rule
        {{"far@\\\\mine\\t.yxc"}, "abcd", 1, 4, 0, 0},  // a start past the line: at its end
        {{"/" + head}, "@ab", 1, 2, 1, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        HTEXT t = typed(c.rules, c.line);
        HEADRANGE r{77, 77, 9, 9};
        ASSERT_EQ(outline_rule_level(t, 0, &r), c.level);
        if (c.level) {
            EXPECT_EQ(r.start, uint64_t(c.start));
            EXPECT_EQ(r.len, uint64_t(c.len));
            EXPECT_EQ(int(r.kind), c.kind) << "the function writes its own kind";
        } else {
            EXPECT_EQ(r.start, 77u);
        }
        text_free(t);
    }
    EXPECT_EQ(trace(), "");
}

TEST_F(HeadRuleMacro, AMissingFunctionIsTraced) {
    HTEXT t = typed({"nothere@\\\\mine\\t.yxc", "two@\\\\mine\\t.yxc", "/nothere@\\\\mine\\t.yxc", "@"}, "@x");
    EXPECT_EQ(outline_rule_level(t, 0, nullptr), 4);
    EXPECT_EQ(trace(), "nothere@\\\\mine\\t.yxcが見つからないか、引数の個数が違います。\n"
                       "two@\\\\mine\\t.yxcが見つからないか、引数の個数が違います。\n")
        << "a rule that begins with \"/\" is quiet";
    const auto* rules = static_cast<const HEADRULE*>(t->headpat);
    for (int k = 0; k < 3; k++) EXPECT_EQ(rules[k].module, nullptr);
    text_free(t);
}
