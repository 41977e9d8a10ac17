// Soft-broken paragraphs on laid-out views: which lines end with a soft break, the paragraph's
// first and last lines, joining it with the caret's place kept, and the editing operations on
// the joined line; the line heads of paragraph mode with their numbers counting on.
#include "edit/softpara.h"

#include <gtest/gtest.h>

#include <string>

#include "edit/paramode.h"
#include "tests/edit/editfixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/displine.h"

namespace {

using edittest::sjis;

std::string bytes(HTEXT t) { return t && text_len(t) ? std::string(text_cstr(t), size_t(text_len(t))) : ""; }

// The work text with its cursor shown as "|".
std::string shown(HTEXT t) {
    std::string s = bytes(t);
    s.insert(size_t(text_getcur(t)), "|");
    return s;
}

HTEXT work(const std::string& with_cursor) {
    std::string s = with_cursor;
    const size_t at = s.find('|');
    s.erase(at, 1);
    HTEXT t = text_new();
    text_addbytes(t, s.data(), int64_t(s.size()));
    text_setcur(t, int64_t(at));
    return t;
}

class SoftPara : public edittest::EditTest {};

TEST_F(SoftPara, SoftBreaksAndParagraphBounds) {
    HVIEW v = edit_view("one \r\ntwo \r\nend\r\n   \r\nx\r\n" + sjis("日本") + " \r\nlast\r\n");
    const bool want[] = {true, true, false, false, false, true, false};
    for (int n = 1; n <= 7; n++) {
        const DISPLINE* l = view_line(v, n, 1);
        ASSERT_NE(l, nullptr) << n;
        EXPECT_EQ(soft_break_pos(l, v->text) >= 0, want[n - 1]) << n;
    }
    EXPECT_EQ(soft_break_pos(view_line(v, 1, 1), v->text), 3);
    struct Case {
        int n, first, last;
    } cases[] = {{1, 1, 3}, {2, 1, 3}, {3, 1, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 7}, {7, 6, 7}, {0, 1, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(soft_para_first(v, c.n), c.first) << c.n;
        EXPECT_EQ(soft_para_last(v, c.n < 1 ? 1 : c.n), c.last) << c.n;
    }
    // Past the last row: that missing row's number.
    EXPECT_EQ(soft_para_last(v, 100), 100);
}

TEST_F(SoftPara, JoinCases) {
    struct Case {
        const char* name;
        std::string text;
        int first, last;
        int64_t caret;  // text offset
        std::string want;
    } cases[] = {
        {"letters get a blank", "abc \r\ndef\r\n", 1, 2, 0, "|abc def\r\n"},
        {"kanji join close", sjis("日本") + " \r\n" + sjis("語") + "\r\n", 1, 2, 0, "|" + sjis("日本語") + "\r\n"},
        {"the number's indentation goes", "1. one \r\n   two\r\n", 1, 2, 15, "1. one two|\r\n"},
        {"other indentation stays", "1. one \r\n  two\r\n", 1, 2, 9, "1. one|  two\r\n"},
        {"caret after the blank stays at the break", "ab \r\ncd\r\n", 1, 2, 3, "ab| cd\r\n"},
        {"caret line not joined", "ab \r\ncd\r\nzz\r\n", 1, 2, 10, "|ab cd\r\n"},
        {"empty gives a line break", "\r\n", 1, 1, 0, "|\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view(c.text);
        go(v, c.caret);
        HTEXT w = soft_para_join(v, c.first, c.last);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(shown(w), c.want);
        text_free(w);
    }
}

TEST_F(SoftPara, EditOperations) {
    struct Case {
        uint32_t op;
        const char* str;
        std::string before, after;
    } cases[] = {
        {SP_BACKSPACE, nullptr, "ab|c\r\n", "a|c\r\n"},
        {SP_BACKSPACE, nullptr, "|abc\r\n", "|abc\r\n"},
        {SP_BACKSPACE, nullptr, sjis("日本") + "|\r\n", sjis("日") + "|\r\n"},
        {SP_DELETE, nullptr, "a|bc\r\n", "a|c\r\n"},
        {SP_NEW_ITEM, nullptr, "1. one|\r\n", "1. one\r\n2. |\r\n"},
        {SP_NEW_ITEM, nullptr, "9. nine|\r\n", "9. nine\r\n10. |\r\n"},
        {SP_NEW_ITEM, nullptr, sjis("１．一") + "|\r\n", sjis("１．一") + "\r\n" + sjis("２．") + "|\r\n"},
        {SP_NEW_ITEM, nullptr, "1.| one\r\n", "|\r\n1. one\r\n"},
        {SP_NEW_ITEM, nullptr, "plain|text\r\n", "plain\r\n|text\r\n"},
        {SP_NEW_LINE, nullptr, "1. one|\r\n", "1. one\r\n   |\r\n"},
        {SP_INDENT, nullptr, "ab|\r\n", "  ab|\r\n"},
        {SP_UNINDENT, nullptr, "   ab|\r\n", " ab|\r\n"},
        {SP_UNINDENT, nullptr, " ab|\r\n", "ab|\r\n"},
        {SP_INSERT, "xy", "a|b\r\n", "axy|b\r\n"},
        {SP_NOTHING, nullptr, "a|b\r\n", "a|b\r\n"},
    };
    for (const Case& c : cases) {
        HTEXT t = work(c.before);
        soft_para_edit(t, c.op, c.str);
        EXPECT_EQ(shown(t), c.after) << c.op << " on " << c.before;
        text_free(t);
    }
}

TEST_F(SoftPara, HeadLengths) {
    struct Case {
        std::string line;
        int len;
        uint32_t kind;
    } cases[] = {
        {"1. item", 3, 0},
        {"12.item", 3, 0},
        {"12 no period", 0, 0},
        {"   indented", 3, 0},
        {std::string(40, ' '), 30, 0},
        {">> quoted", 3, PARA_QUOTE},
        {sjis("＞｜") + "x", 4, PARA_QUOTE},
        {sjis("・") + " bullet", 3, 0},
        {sjis("※") + "x", 2, 0},
        {sjis("１２．") + "x", 6, 0},
        {"plain", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t kind = 1;
        EXPECT_EQ(para_head_len(c.line.c_str(), nullptr, &kind), c.len) << c.line;
        EXPECT_EQ(kind, c.kind) << c.line;
    }
    // With a text the number counts on in its own digits.
    struct Next {
        std::string before, after;
        int len;
    } next[] = {
        {"1. a", "2. a", 3},
        {"9. a", "10. a", 4},
        {sjis("９．") + "a", sjis("１０．") + "a", 6},
        {"- a", "- a", 0},
    };
    for (const Next& c : next) {
        HTEXT t = work("|" + c.before);
        EXPECT_EQ(prefix_next_number(t), c.len) << c.before;
        EXPECT_EQ(bytes(t), c.after);
        text_free(t);
    }
}

}  // namespace
