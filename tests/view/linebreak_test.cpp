// Line-break classes, the view's prohibited sets and the moves of a wrap position, seen through
// the rows the layout makes with the line-rules bit (and, for the sets, without it).
#include <gtest/gtest.h>

#include "tests/view/layoutfixture.h"

using namespace layouttest;

class LinebreakTest : public LayoutTest {};

TEST_F(LinebreakTest, EveryCharacterHasItsClass) {
    struct Case {
        const char* ch;
        uint32_t cls;
    } cases[] = {
        {"a", LBC_WORD}, {"Z", LBC_WORD}, {"$", LBC_WORD}, {"_", LBC_WORD}, {"7", LBC_DIGIT},
        {"\n", LBC_EOL}, {"\r", LBC_EOL}, {"\f", LBC_EOL}, {"\x1a", LBC_EOL}, {"\r\n", LBC_WSYMBOL},
        {"\t", LBC_BLANK}, {" ", LBC_BLANK}, {"(", LBC_OPEN}, {"{", LBC_OPEN}, {">", LBC_CLOSE},
        {",", LBC_COMMASLASH}, {"/", LBC_COMMASLASH}, {".", LBC_POINT}, {"!", LBC_SYMBOL}, {"~", LBC_SYMBOL},
        {"ｱ", LBC_HALFKANA}, {"　", LBC_ZSPACE}, {"、", LBC_COMMA}, {"，", LBC_COMMA}, {"。", LBC_STOP},
        {"．", LBC_STOP}, {"・", LBC_MIDDOT}, {"：", LBC_MIDDOT}, {"？", LBC_QUESTION}, {"！", LBC_QUESTION},
        {"ヽ", LBC_KATA}, {"ー", LBC_KATA}, {"々", LBC_KATA}, {"ァ", LBC_KATA}, {"ヶ", LBC_KATA},
        {"ぁ", LBC_HIRA}, {"ん", LBC_HIRA}, {"０", LBC_WDIGIT}, {"Ａ", LBC_WLETTER}, {"ｚ", LBC_WLETTER},
        {"‐", LBC_HYPHEN}, {"―", LBC_DASH}, {"…", LBC_DASH}, {"‥", LBC_DASH}, {"‘", LBC_OPENQ},
        {"“", LBC_OPENQ}, {"’", LBC_CLOSEQ}, {"”", LBC_CLOSEQ}, {"（", LBC_OPENB}, {"「", LBC_OPENB},
        {"【", LBC_OPENB}, {"〝", LBC_OPENB}, {"）", LBC_CLOSEB}, {"」", LBC_CLOSEB}, {"〟", LBC_CLOSEB},
        {"※", LBC_WSYMBOL}, {"Ω", LBC_WSYMBOL}, {"亜", LBC_IDEO}, {"腕", LBC_IDEO},
        {"é", LBC_WORD},      // three-byte form, U+00E9
        {"©", LBC_SYMBOL},    // U+00A9
        {"丂", LBC_IDEO},     // U+4E02, not in the two-byte code
        {"😀", LBC_IDEO},     // a surrogate pair
    };
    for (const Case& c : cases) {
        std::string s = sjis(c.ch) + std::string(10, '\0');
        EXPECT_EQ(layout_char_class(text_chrcode(s.data())), c.cls) << c.ch;
    }
    EXPECT_EQ(layout_char_class(0), LBC_NONE);
    EXPECT_EQ(layout_char_class(0x80), LBC_NONE);
    EXPECT_EQ(layout_char_class(0xA1), LBC_HALFKANA);
    EXPECT_EQ(layout_char_class(0x1000000), LBC_NONE);

    EXPECT_EQ(layout_can_break(LBC_DIGIT, LBC_HIRA), 1);
    EXPECT_EQ(layout_can_break(LBC_IDEO, LBC_WORD), 1);
    EXPECT_EQ(layout_can_break(LBC_WORD, LBC_KATA), 1);
    EXPECT_EQ(layout_can_break(LBC_HIRA, LBC_KATA), 0);
    EXPECT_EQ(layout_can_break(LBC_WORD, LBC_DIGIT), 0);
    EXPECT_EQ(layout_is_punct_char(0x8142), 1);
    EXPECT_EQ(layout_is_punct_char('a'), 0);

    const uint16_t narrow[] = {0x41, 0x3B1, 0x1FFF}, wide[] = {0x41, 0x3042};
    EXPECT_EQ(chr_all_narrow(narrow, 3), 1);
    EXPECT_EQ(chr_all_narrow(wide, 2), 0);
    EXPECT_EQ(chr_all_narrow(wide, 0), 1);
}

TEST_F(LinebreakTest, SetsLosePunctuationButKeepDashes) {
    std::string set = sjis("]}):;,.-?!ﾞﾟ｣･~・：；？！゛゜‐’”）〕］｝〉》」』】―");
    std::vector<char> buf(set.begin(), set.end());
    buf.push_back(0);
    layout_strip_punct(buf.data());
    EXPECT_EQ(std::string(buf.data()), sjis(":;-?!ﾞﾟ｣･~゛゜―"));
    layout_strip_punct(nullptr);

    HVIEW v = view("");
    set_string(&v->nostart, sjis("ぁ）"));
    set_string(&v->noend, sjis("ぁ「"));
    std::string a = sjis("ぁ") + std::string(4, '\0'), b = sjis("「") + std::string(4, '\0');
    EXPECT_EQ(layout_class_at(v, a.data()), LBC_CLOSEQ);  // the line-start set is tested first
    EXPECT_EQ(layout_class_at(v, b.data()), LBC_OPENQ);
    std::string stop = sjis("。") + std::string(4, '\0');
    EXPECT_EQ(layout_class_at(v, stop.data()), LBC_STOP);
    v->breakopts = LBO_HANGPUNCT;
    EXPECT_EQ(layout_class_at(v, stop.data()), LBC_HANGING);
}

TEST_F(LinebreakTest, TheWrapPositionMovesByTheRules) {
    const uint32_t usual = LBO_HANGCLOSE | LBO_KEEPOPEN | LBO_PUNCTIN | LBO_KEEPRUNS;
    struct Case {
        const char* what;
        const char* text;
        int32_t wrap;
        uint32_t opts;
        std::vector<const char*> rows;
    } cases[] = {
        {"an opening run moves down", "あい「（えお", 4 * kFull, usual, {"あい", "「（えお"}},
        {"without keep-open it stays", "あい「（えお", 4 * kFull, LBO_PUNCTIN, {"あい「（", "えお"}},
        {"a full stop joins the line", "あいうえ。お", 4 * kFull, usual, {"あいうえ。", "お"}},
        {"hanging punctuation goes down with a character", "あいうえ。お", 4 * kFull, usual | LBO_HANGPUNCT,
         {"あいう", "え。お"}},
        {"a closing bracket without room", "あいうえ」お", 4 * kFull, usual, {"あいう", "え」お"}},
        {"a closing bracket squeezed in", "あいうえ」お", 4 * kFull + kHalf, usual, {"あいうえ」", "お"}},
        {"a closing bracket that may not hang", "あいうえ」お", 4 * kFull + kHalf, usual & ~LBO_HANGCLOSE,
         {"あいう", "え」お"}},
        {"a number moves whole", "あいう3.14%です", 3 * kFull + kHalf, usual, {"あいう", "3.14%で", "す"}},
        {"cut at its point", "あいう3.14%です", 3 * kFull + 2 * kHalf, usual, {"あいう", "3.14%で", "す"}},
        {"without keep-runs it splits", "あいう3.14%です", 3 * kFull + 2 * kHalf, usual & ~LBO_KEEPRUNS,
         {"あいう3.", "14%です"}},
        {"a dash run moves whole", "あいう――えお", 4 * kFull, usual, {"あいう", "――えお"}},
        {"a stop before a bracket takes a character down", "あいうえ。」お", 4 * kFull, usual, {"あいう", "え。」お"}},
        {"spaces stay on the line", "abcd  ef", 4 * kHalf, usual, {"abcd  ", "ef"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = view(sjis(c.text), c.wrap);
        line_rules(v, c.opts);
        std::vector<std::string> want;
        for (const char* r : c.rows) want.push_back(sjis(r));
        EXPECT_EQ(rows(v), want);
    }
}

TEST_F(LinebreakTest, AnEditedLineStartSetIsKeptWithAndWithoutLineRules) {
    for (bool rules : {true, false}) {
        SCOPED_TRACE(rules);
        HVIEW v = view(sjis("あいうぁえお"), 3 * kFull);
        set_string(&v->nostart, sjis("ぁ"));
        if (rules) line_rules(v);
        else v->hangmode = 1;
        std::vector<std::string> want = {sjis("あい"), sjis("うぁえ"), sjis("お")};
        EXPECT_EQ(rows(v), want);
    }
}

TEST_F(LinebreakTest, LatinWordsStayWholeInWordWrapModes) {
    HVIEW v = view("one three fives", 8 * kHalf);
    EXPECT_EQ(rows(v), (std::vector<std::string>{"one thre", "e fives"}));
    HVIEW w = view("one three fives", 8 * kHalf);
    w->wordwrap = 1;
    EXPECT_EQ(rows(w), (std::vector<std::string>{"one ", "three ", "fives"}));
    HVIEW x = view("abcdefghijkl", 8 * kHalf);
    x->wordwrap = 1;  // a word longer than the row breaks where it must
    EXPECT_EQ(rows(x), (std::vector<std::string>{"abcdefgh", "ijkl"}));
}
