// The character-code field against python3's codecs over every JIS X 0208 character, the
// special forms (line ends, TeX, the three-byte form, surrogate pairs, variation selectors),
// and bracket matching: the bracket lists of a line and the search over lines in a view.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/mem.h"
#include "edit/viewinfo.h"
#include "markup/synchar.h"
#include "tests/cp932.h"
#include "tests/edit/editfixture.h"
#include "tests/shell.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "view/dizaro.h"

namespace {

std::string internal(const std::u16string& u) {
    std::string s;
    char b[4];
    for (char16_t c : u) s.append(b, size_t(code_wtomb1(uint16_t(c), b)));
    return s;
}

// A bare view record on a text, enough for the code field.
struct CodeView {
    HVIEW v;
    CodeView() {
        chr_init();
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->text = text_new();
    }
    ~CodeView() {
        text_free(v->text);
        mem_free(v);
    }
    std::string code(const std::string& bytes, uint32_t charset) {
        text_clear(v->text);
        text_addbytes(v->text, bytes.data(), int64_t(bytes.size()));
        tobj_setint(v->text, TP_CODE, intptr_t(charset));
        HTEXT out = text_new();
        text_addbytes(out, "[", 1);
        int64_t n = syn_char_code(out, v, text_cstr(v->text));
        std::string s(text_cstr(out) + 1, size_t(text_len(out) - 1));
        EXPECT_EQ(n, int64_t(s.size()));
        text_free(out);
        return s;
    }
};

TEST(SynCharCodeTest, EveryJisX0208CharacterAgainstPythonCodecs) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    std::istringstream in(testshell::output("python3 " VV_SOURCE_DIR "/tests/markup/jis0208_codes.py"));
    CodeView cv;
    int n = 0;
    for (std::string sjis, jis, cp; in >> sjis >> jis >> cp; n++) {
        std::string bytes{char(std::stoi(sjis.substr(0, 2), nullptr, 16)), char(std::stoi(sjis.substr(2, 2), nullptr, 16))};
        ASSERT_EQ(cv.code(bytes, CODE_SJISEX), sjis);
        ASSERT_EQ(cv.code(bytes, CODE_SJIS), sjis);
        ASSERT_EQ(cv.code(bytes, CODE_JIS), jis) << sjis;
        ASSERT_EQ(cv.code(bytes, CODE_UTF), "U+" + cp) << sjis;
    }
    EXPECT_EQ(n, 6879);
}

TEST(SynCharCodeTest, FormsByCodeAndCharacter) {
    CodeView cv;
    const std::string a = testcp932::from_utf8("あ");
    EXPECT_EQ(cv.code("A", CODE_SJISEX), "41");
    EXPECT_EQ(cv.code("A", CODE_UTF), "41");
    EXPECT_EQ(cv.code(a, CODE_NONE), "82a0");
    EXPECT_EQ(cv.code(a, CODE_JIS), "2422");
    EXPECT_EQ(cv.code(a, CODE_UTF), "U+3042");
    EXPECT_EQ(cv.code("\xB1", CODE_SJISEX), "b1");  // half-width kana
    EXPECT_EQ(cv.code("\xB1", CODE_JIS), "b1");
    EXPECT_EQ(cv.code("\xB1", CODE_UTF), "U+FF71");
    // The three-byte form, both leads, and a surrogate pair.
    EXPECT_EQ(cv.code(internal(u"\u2264"), CODE_UTF), "U+2264");
    EXPECT_EQ(cv.code(internal(u"\u2264"), CODE_SJISEX), "U+2264");
    EXPECT_EQ(cv.code(internal(u"\uE000"), CODE_UTF), "U+E000");
    EXPECT_EQ(cv.code(internal(u"\U00020B9F"), CODE_UTF), "U+20B9F");
    // A character with an ideographic variation selector.
    const std::string kuzu = testcp932::from_utf8("葛");
    EXPECT_EQ(cv.code(kuzu + internal(u"\U000E0100"), CODE_UTF), "845B[0]");
    EXPECT_EQ(cv.code(kuzu + internal(u"\U000E01EF"), CODE_UTF), "845B[239]");
    EXPECT_EQ(cv.code(kuzu + internal(u"\uFE00"), CODE_UTF), "U+845B");
    // CR LF by the line-end code.
    struct {
        intptr_t nl;
        const char* want;
    } ends[] = {{126, "0d"}, {438, "0a"}, {163734, "0d0a"}};
    for (auto e : ends) {
        tobj_setint(cv.v->text, TP_NEWLINE, e.nl);
        EXPECT_EQ(cv.code("\r\n", CODE_SJISEX), e.want) << e.nl;
    }
    EXPECT_EQ(cv.code("\n", CODE_SJISEX), "0a");
    HTEXT out = text_new();
    EXPECT_EQ(syn_char_code(out, cv.v, nullptr), 0);
    EXPECT_EQ(text_len(out), 0);
    text_free(out);
}

TEST(SynCharCodeTest, TexTextsShowDollarAndBackslash) {
    CodeView cv;
    ASSERT_TRUE(tobj_setint(cv.v->text, TP_DOCKIND, 26124));
    EXPECT_EQ(cv.code("$", CODE_SJISEX), "24");  // the view shows no commands
    cv.v->dispword |= 0x10;
    ASSERT_TRUE(tobj_setint(cv.v->text, TP_DOCKIND, 26124));
    EXPECT_EQ(cv.code("$", CODE_SJISEX), "$");
    EXPECT_EQ(cv.code("\\", CODE_SJISEX), "\\...");
    EXPECT_EQ(cv.code("a", CODE_SJISEX), "61");
}

// ---- Bracket lists ----

std::string list_of(const std::string& line, uint32_t b, uint32_t p, int brace, int64_t from = 0, int64_t to = -1,
                    int backward = 0, int64_t check = -1) {
    HTEXT t = text_new();
    text_addbytes(t, line.data(), int64_t(line.size()));
    text_rewind(t);
    HTEXT l = syn_bracket_list(t, b, p, from, to, backward, check, brace);
    std::string s = l ? std::string(text_cstr(l), size_t(text_len(l))) : "null";
    text_free(l);
    text_free(t);
    return s;
}

TEST(SynBracketListTest, CommentsLiteralsAndEscapes) {
    chr_init();
    struct Case {
        std::string line;
        int brace;
        std::string want;
    } cases[] = {
        {"{ /* { */ }", 1, "{\t0\n}\t10\n"},
        {"{ /* { */ }", 0, "{\t0\n{\t5\n}\t10\n"},
        {"{ // {", 1, "{\t0\n"},
        {"{ // {", 0, "{\t0\n{\t5\n"},
        {"{ \"{\" }", 1, "{\t0\n}\t6\n"},
        {"{ '}' }", 1, "{\t0\n}\t6\n"},
        {"{ \"\\\"{\" }", 1, "{\t0\n}\t8\n"},  // an escaped quote keeps the literal open
        {"\\{ {", 0, "{\t3\n"},                // an escaped brace in every mode
        {"\\{ {", 1, "{\t3\n"},
        {"/* } */ {\r\n}", 1, "{\t8\n"},       // only the cursor's line
        {"{ /* }", 1, "{\t0\n"},               // a comment left open
    };
    for (const Case& c : cases) EXPECT_EQ(list_of(c.line, '{', '}', c.brace), c.want) << c.line;
    EXPECT_EQ(list_of("a{b}c{", '{', '}', 0, 2, -1), "}\t3\n{\t5\n");
    EXPECT_EQ(list_of("a{b}c{", '{', '}', 0, 0, 3, 1), "}\t3\n{\t1\n");  // backward: nearest first
    EXPECT_EQ(list_of("\"a{\"", '{', '}', 1, 0, -1, 0, 2), "null");
    EXPECT_EQ(list_of("\"a{\"", '{', '}', 0, 0, -1, 0, 2), "{\t2\n");  // literals only in brace mode
    EXPECT_EQ(list_of("x \"ab\" {", '{', '}', 1, 0, -1, 0, 0), "{\t7\n");
    // The first 1,000 characters, counted as characters.
    EXPECT_EQ(list_of(std::string(999, 'x') + "{", '{', '}', 0), "{\t999\n");
    EXPECT_EQ(list_of(std::string(1000, 'x') + "{", '{', '}', 0), "");
    const std::string kanji = testcp932::from_utf8("漢");
    std::string wide;
    for (int i = 0; i < 999; i++) wide += kanji;
    EXPECT_EQ(list_of(wide + "{", '{', '}', 0), "{\t1998\n");
    EXPECT_EQ(list_of(wide + kanji + "{", '{', '}', 0), "");
}

// Random lines: every listed bracket stands at its position, in order, and brace mode only
// leaves brackets out.
TEST(SynBracketListTest, RandomLinesListWhatStandsThere) {
    chr_init();
    const std::string kanji = testcp932::from_utf8("漢");
    const std::vector<std::string> parts = {"{", "}", "\"", "'", "/", "*", "\\", "a", " ", kanji, "\x83\x7D"};
    uint32_t seed = 99;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto entries = [](const std::string& list) {
        std::vector<std::pair<char, int64_t>> out;
        std::istringstream in(list);
        for (std::string l; std::getline(in, l);) out.emplace_back(l[0], std::stoll(l.substr(2)));
        return out;
    };
    for (int i = 0; i < 3000; i++) {
        std::string line;
        for (uint32_t n = rnd(30); n; n--) line += parts[rnd(uint32_t(parts.size()))];
        const auto all = entries(list_of(line, '{', '}', 0));
        const auto braced = entries(list_of(line, '{', '}', 1));
        int64_t last = -1;
        for (auto [c, at] : all) {
            ASSERT_LT(size_t(at), line.size()) << line;
            EXPECT_EQ(line[size_t(at)], c) << line;
            EXPECT_GT(at, last) << line;
            last = at;
        }
        for (auto e : braced) EXPECT_NE(std::find(all.begin(), all.end(), e), all.end()) << line;
    }
}

// ---- Matching in a view ----

class SynMatchTest : public edittest::EditTest {
protected:
    // Whether a status message went out since the last clear: the popup's text over a status
    // view, or a tip where the frame has none (its text is then not kept to be read).
    int tips = 0;
    bool said_not_found() {
        HWND p = statmsg_popup();
        HWND w = p ? GetDlgItem(p, ID_FIELD_FIRST) : nullptr;
        if (w && w->view && w->view->text)
            return testcp932::to_utf8(std::string(text_cstr(w->view->text), size_t(text_len(w->view->text)))) ==
                   "対括弧が見つかりません";
        return tip_printf_calls() > tips;
    }
    void status_clear() {
        statmsg_hide();
        tip_printf(nullptr);
        tips = tip_printf_calls();
    }
    static std::vector<int64_t> marks(HVIEW v) {
        std::vector<int64_t> out;
        if (const int64_t* m = v->vi.marked)
            for (int64_t i = 1; i <= m[0]; i++) out.push_back(m[i]);
        return out;
    }
};

TEST_F(SynMatchTest, JumpsForwardBackwardAndOverLines) {
    struct Case {
        const char* text;
        int64_t cursor;
        uint32_t b, p, flags;
        int found;
        int64_t at;
    } cases[] = {
        {"a{b{c}d}e", 1, '{', '}', SMB_JUMP, 1, 7},
        {"a{b{c}d}e", 3, '{', '}', SMB_JUMP, 1, 5},
        {"a{b{c}d}e", 7, '}', '{', SMB_JUMP | SMB_BACKWARD, 1, 1},
        {"a{b{c}d}e", 8, '}', '{', SMB_JUMP | SMB_BACKWARD | SMB_BEFORE, 1, 1},
        {"{\r\n{x}\r\n}", 0, '{', '}', SMB_JUMP, 1, 8},
        {"{\r\n{x}\r\n}", 8, '}', '{', SMB_JUMP | SMB_BACKWARD, 1, 0},
        {"{ /* } */ }", 0, '{', '}', SMB_JUMP | SMB_BRACE, 1, 10},
        {"{ /* } */ }", 0, '{', '}', SMB_JUMP, 1, 5},
        {"(a(b)", 0, '(', ')', SMB_JUMP | SMB_QUIET, 0, 0},
        // The enclosing brace and then its partner, as selecting a block does.
        {"{ {x} y }", 6, '}', '{', 0x11D, 1, 0},
        {"{ {x} y }", 0, '{', '}', 0x1C, 1, 8},
    };
    for (const Case& c : cases) {
        HVIEW v = edit_view(c.text);
        go(v, c.cursor);
        EXPECT_EQ(syn_match_bracket(v, c.b, c.p, c.flags), c.found) << c.text << " " << c.cursor;
        EXPECT_EQ(text_getcur(v->text), c.found ? c.at : c.cursor) << c.text << " " << c.cursor;
    }
}

TEST_F(SynMatchTest, MarksMessagesAndLimits) {
    HVIEW v = edit_view("a{b}c\r\n");
    go(v, 1);
    status_clear();
    EXPECT_EQ(syn_match_bracket(v, '{', '}', 0), 1);
    EXPECT_EQ(text_getcur(v->text), 1);
    EXPECT_EQ(marks(v), (std::vector<int64_t>{1, 3}));
    for (int i = 0; i < 5; i++) EXPECT_EQ(syn_match_bracket(v, '{', '}', SMB_QUIET), 1);
    EXPECT_EQ(marks(v).size(), 10u);  // further marks are dropped
    EXPECT_FALSE(said_not_found());

    // Without jumping only the start line is searched unless quiet; quiet goes 50 lines on.
    std::string text = "{\r\n";
    for (int i = 0; i < 50; i++) text += "x\r\n";
    HVIEW w = edit_view(text + "}\r\n");
    go(w, 0);
    EXPECT_EQ(syn_match_bracket(w, '{', '}', 0), 0);
    EXPECT_TRUE(said_not_found());
    status_clear();
    EXPECT_EQ(text_getcur(w->text), 0);
    EXPECT_EQ(syn_match_bracket(w, '{', '}', SMB_QUIET), 0);  // the brace is on the 51st line on
    EXPECT_FALSE(said_not_found());
    HVIEW w2 = edit_view(text.substr(3) + "{\r\n}\r\n");
    go(w2, text.size() - 3);
    EXPECT_EQ(syn_match_bracket(w2, '{', '}', SMB_QUIET), 1);
    EXPECT_EQ(text_getcur(w2->text), int64_t(text.size() - 3));

    // No message for angle brackets; a cursor in a literal fails at once in brace mode.
    HVIEW a = edit_view("<a\r\n\"{\" }");
    go(a, 0);
    EXPECT_EQ(syn_match_bracket(a, '<', '>', 0), 0);
    EXPECT_FALSE(said_not_found());
    go(a, 5);
    EXPECT_EQ(syn_match_bracket(a, '{', '}', SMB_JUMP | SMB_BRACE), 0);
    EXPECT_TRUE(said_not_found());
    status_clear();
    EXPECT_EQ(text_getcur(a->text), 5);
    EXPECT_EQ(syn_match_bracket(a, '{', '}', SMB_JUMP), 1);  // outside brace mode the literal counts
    EXPECT_EQ(text_getcur(a->text), 8);

    // A hex view matches nothing.
    go(v, 1);
    v->hexbytes = 1;
    EXPECT_EQ(syn_match_bracket(v, '{', '}', SMB_JUMP), 0);
}

}  // namespace
