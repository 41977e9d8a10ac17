// Proofreading: a hand-made rule list and document against the finding list written by hand,
// the matching rules as a table of small cases (case, width, word boundaries, conditions,
// ties, classes, conversions, sentence and clause cuts, length limits), the rule loader,
// and Escape stopping the check.
#include "ime/proof.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "cp932.h"
#include "host/focus.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "edit/sel.h"
#include "tests/ime/imedlgfixture.h"

namespace {

using testcp932::from_utf8;
using testcp932::to_utf8;

class ProofTest : public TempConfigTest {
protected:
    void TearDown() override {
        mac_set_key_state(0, 0);
        TempConfigTest::TearDown();
    }
    // The findings of the rules (UTF-8) over the document (UTF-8), as UTF-8 lines.
    std::vector<std::string> run(const std::string& rules, const std::string& doc) {
        HTEXT t = text_new();
        const std::string d = from_utf8(doc);
        text_addbytes(t, d.data(), int64_t(d.size()));
        text_setcur(t, 3 < text_len(t) ? 3 : 0);
        const int64_t cur = text_getcur(t);
        HTEXT r = text_newstr(from_utf8(rules).c_str());
        HTEXT out = proof_run(t, r);
        EXPECT_EQ(text_getcur(t), cur);  // the cursor comes back
        std::vector<std::string> v;
        if (!out) v.push_back("<null>");
        std::istringstream in(out ? to_utf8(text_string(out)) : std::string());
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            v.push_back(l);
        }
        text_free(out);
        text_free(r);
        text_free(t);
        return v;
    }
};

using Lines = std::vector<std::string>;

TEST_F(ProofTest, AHandMadeListGivesTheFindingsWrittenByHand) {
    const std::string rules =
        "// a comment\n"
        "#heading\n"
        ".#heading too\n"
        "JavaScript\n"
        "とき\t時|刻\n"
        "dog\tcat\n"
        "\\1さん\t(田中)君\t,,RE\n"
        "猫の文\tcat\t,,RE SENTENCE\n"
        "\t20\t,,LONG\n";
    const std::string doc =
        "javascript と JavaScript と ＪａｖａＳｃｒｉｐｔ\n"
        "その時、田中君はcatとconcatenateを見た。\n"
        "ときどき。\n";
    EXPECT_EQ(run(rules, doc), (Lines{
                                   "0\t49\t\t1\t\t<段落文字数 24>",
                                   "0\t10\t\t1\tjavascript\tJavaScript",
                                   "28\t20\t\t1\tＪａｖａＳｃｒｉｐｔ\tJavaScript",
                                   "49\t40\t\t2\t\t猫の文",
                                   "49\t41\t\t2\t\t<段落文字数 20>",
                                   "53\t2\t\t2\t時\tとき",
                                   "57\t6\t\t2\t田中君\t田中さん",
                                   "65\t3\t\t2\tcat\tdog",
                               }));
}

TEST_F(ProofTest, MatchingRules) {
    const std::string a199(199, 'a'), a198(198, 'a');
    struct Case {
        const char* what;
        std::string rules, doc;
        Lines want;
    } cases[] = {
        {"a correct form alone: any case, not itself", "JavaScript", "javascript JavaScript",
         {"0\t10\t\t1\tjavascript\tJavaScript"}},
        {"wrong forms, exact", "とき\t時|刻", "時と刻ととき", {"0\t2\t\t1\t時\tとき", "4\t2\t\t1\t刻\tとき"}},
        {"word boundaries", "dog\tcat", "concatenate cat", {"12\t3\t\t1\tcat\tdog"}},
        {"no word boundaries", "dog\tcat\t,,NOWORD", "concatenate", {"3\t3\t\t1\tcat\tdog"}},
        {"full width reads as ASCII", "JavaScript", "ＪａｖａＳｃｒｉｐｔ", {"0\t20\t\t1\tＪａｖａＳｃｒｉｐｔ\tJavaScript"}},
        {"exact width", "JavaScript\t\t,,ZENHAN", "ＪａｖａＳｃｒｉｐｔ", {}},
        {"the longer match wins", "Ｘ\tあい\nＹ\tあいう", "あいう", {"0\t6\t\t1\tあいう\tＹ"}},
        {"a tie goes to the first rule", "Ｘ\tあい\nＹ\tあい", "あい", {"0\t4\t\t1\tあい\tＸ"}},
        {"a full-width class member never matches", "X\t[Ａ]", "Ａ", {}},
        {"unless exact", "X\t[Ａ]\t,,ZENHAN", "Ａ", {"0\t2\t\t1\tＡ\tX"}},
        {"class escapes", "X\t[\\あ][\\ア][\\漢][\\d]", "かカ漢５", {"0\t8\t\t1\tかカ漢５\tX"}},
        {"a negated class", "X\tq[^u]\t,,NOWORD", "quqa", {"2\t2\t\t1\tqa\tX"}},
        {"before-condition", "X\tb\t[a],,NOWORD", "babb", {"2\t1\t\t1\tb\tX"}},
        {"after-condition", "X\tb\t,[c],NOWORD", "bcbd", {"0\t1\t\t1\tb\tX"}},
        {"a condition never takes the end", "X\tb\t,[c],NOWORD", "b", {}},
        {"narrowed", "半角\tＡＢＣ\t,,TOHAN", "ＡＢＣ", {"0\t6\t\t1\tＡＢＣ\tABC"}},
        {"widened", "全角\tabc\t,,TOZEN", "abc", {"0\t3\t\t1\tabc\tａｂｃ"}},
        {"groups in the replacement", "$2-\\1\t(a)(b)\t,,RE", "ab", {"0\t2\t\t1\tab\tb-a"}},
        {"a regular expression counts only at the position", "X\tb+\t,,RE", "abb", {"1\t2\t\t1\tbb\tX"}},
        {"one that does not compile finds nothing", "X\ta**\t,,RE", "aa", {}},
        {"sentences, the last with its line end", "文\tx\t,,RE SENTENCE", "x。y．xz\n",
         {"0\t3\t\t1\t\t文", "6\t3\t\t1\t\t文"}},
        {"clauses", "節\tx\t,,RE NODE", "ax、y，x\n", {"0\t4\t\t1\t\t節", "7\t2\t\t1\t\t節"}},
        {"a sentence rule needs the expression option", "文\tx\t,,SENTENCE", "x。", {}},
        {"a length limit at 200 bytes", "\t100\t,,LONG", a199 + "\n" + a198 + "\n",
         {"0\t200\t\t1\t\t<段落文字数 100>"}},
        {"line numbers", "dog\tcat", "a\nb\ncat\n", {"4\t3\t\t3\tcat\tdog"}},
        {"missing fields are empty", "X\tb\t", "b", {"0\t1\t\t1\tb\tX"}},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.rules, c.doc), c.want) << c.what;
}

TEST_F(ProofTest, TheLoaderSplitsFieldsAndOptions) {
    HTEXT src = text_newstr(from_utf8("// c\n#h\nA\tB|C\t[x],[y],zenhan noword TOHAN\n\\1\t(a)\t,,re\n\n"
                                      "M\tm\t,,node Sentence LONG\n")
                                .c_str());
    HTEXT rules = proof_load_rules(src);
    ASSERT_EQ(text_len(rules), int64_t(3 * sizeof(PROOFRULE)));
    const auto* r = reinterpret_cast<const PROOFRULE*>(text_cstr(rules));
    EXPECT_STREQ(r[0].a, "A");
    EXPECT_STREQ(r[0].b, "B|C");
    EXPECT_STREQ(r[0].before, "[x]");
    EXPECT_STREQ(r[0].after, "[y]");
    EXPECT_EQ(r[0].kind, PROOF_EXACT | PROOF_NOBOUND);
    EXPECT_EQ(r[0].conv, PROOF_NARROW);
    EXPECT_EQ(r[1].kind, PROOF_REGEX | PROOF_TAGS);
    EXPECT_NE(r[1].re, nullptr);
    EXPECT_EQ(r[2].kind, PROOF_CLAUSE | PROOF_SENTENCE);
    EXPECT_EQ(r[2].limit, 0);  // "m" is no number
    proof_free_rules(rules);
    text_free(src);
}

TEST_F(ProofTest, MatchOfConditionsAndBounds) {
    EXPECT_EQ(proof_match(nullptr, 'a', "[a-]", 0), 1);
    EXPECT_EQ(proof_match(nullptr, 0, "[a]", 0), 0);
    EXPECT_EQ(proof_match(nullptr, 'b', "b|c", 0), 1);
    EXPECT_EQ(proof_match(nullptr, 'c', "b|c", 0), 0);  // only the first element
    EXPECT_EQ(proof_match("abc", 0, "ab<c", PM_NOBOUND), 2);
    EXPECT_EQ(proof_match("ab", 0, "abc", 0), 0);  // the subject ends
    EXPECT_EQ(proof_match("ab", 'x', "ab", 0), 0);
    EXPECT_EQ(proof_match("ab", 'x', "ab", PM_NOBOUND), 2);
    EXPECT_EQ(proof_getc("\x82\x60", 0), uint32_t('A'));
    EXPECT_EQ(proof_getc("\x82\x60", 1), 0x8260u);
    EXPECT_EQ(proof_getc("\x82\x9A", 0), uint32_t('z'));
    EXPECT_EQ(proof_getc("\x82\x58", 0), uint32_t('9'));
}

TEST_F(ProofTest, EscapeHeldStopsWithNull) {
    mac_set_key_state(0, 1);
    EXPECT_EQ(run("dog\tcat", "cat\n"), Lines{"<null>"});
}

class ProofViewTest : public imedlg::ImeDialogTest {};

TEST_F(ProofViewTest, APartialSelectionIsCheckedAloneAndTheCaretComesBack) {
    HVIEW v = doc("cat\ncat cat cat\n");
    go(v, 8);
    sel_begin(v, SELMODE_CHAR);
    go(v, 11);
    HTEXT out = proof_run(v->text, "dog\tcat");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(imedlg::lines_u8(text_string(out)), Lines{"8\t3\t\t2\tcat\tdog"});
    EXPECT_EQ(text_getcur(v->text), 11);
    text_free(out);
    // Whole lines selected: the whole text.
    go(v, 4);
    sel_begin(v, SELMODE_CHAR);
    go(v, 16);
    out = proof_run(v->text, "dog\tcat");
    EXPECT_EQ(imedlg::lines_u8(text_string(out)).size(), 4u);
    text_free(out);
}

}  // namespace
