// The expansion of replacement texts: escapes, the running number, references to the match
// and its groups and to the rest of the line, a macro's group record clipped to the source;
// and replacement scripts run through a TK_SEARCHCOND object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/chr.h"
#include "markup/re.h"
#include "search/replace.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"

namespace {

HTEXT bytes_text(const std::string& s) {
    HTEXT t = text_new();
    if (!s.empty()) text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    text_rewind(t);
    return t;
}

std::string contents(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }

class ExpandTest : public ::testing::Test {
protected:
    void SetUp() override { chr_init(); }
};

// One expansion of rep for the first match of pattern (regular expression; null: none) in subject.
std::string expand(const std::string& subject, const char* pattern, const std::string& rep, int lfmode = 0) {
    HTEXT src = bytes_text(subject);
    SEARCHPAT* sp = pattern ? text_patnew(src, pattern, SRCH_REGEX) : nullptr;
    int64_t mlen = 0, at = 0;
    if (sp) at = text_find(src, 0, text_len(src), sp, SRCH_REGEX | SRCH_COMPILED | SRCH_ATSTART, &mlen);
    EXPECT_GE(at, 0) << subject;
    HTEXT dst = text_new();
    dst->lfmode = uint32_t(lfmode);
    int64_t n = search_expand_replace(dst, src, sp, rep.c_str(), text_physpos(src, at), mlen, EXPAND_PATTERN);
    std::string out = contents(dst);
    EXPECT_EQ(n, int64_t(out.size())) << rep;
    text_patfree(sp);
    text_free(dst);
    text_free(src);
    return out;
}

TEST_F(ExpandTest, EscapesAndReferencesAsATable) {
    struct Case {
        const char* subject;
        const char* pattern;
        std::string rep;
        std::string want;
        int lfmode;
    };
    const Case cases[] = {
        {"abc", "abc", "\\t", "\t", 0},
        {"abc", "abc", "\\xx41424", "AB", 0},  // the odd last digit is dropped
        {"abc", "abc", "\\x41", "A", 0},
        {"abc", "abc", "\\x4z", "4z", 0},      // not two digits: nothing for the escape
        {"abc", "abc", "\\\\", "\\", 0},
        {"abc", "abc", "\\q", "q", 0},
        {"abc", "abc", "a\\nb", "a\r\nb", 0},
        {"abc", "abc", "a\\nb", "a\nb", 2},    // a text that keeps LF
        {"abc", "abc", "tail\\", "tail", 0},   // a lone backslash at the end
        {"abc", "(ab)(c)", "\\2\\1", "cab", 0},
        {"abc", "(ab)(c)", "\\&", "abc", 0},
        {"abc", "(ab)(c)", "\\0", "abc", 0},
        {"abc", "(ab)(c)", "\\+", "c", 0},
        {"abc", "(ab)(c)", "[\\3]", "[]", 0},  // a missing group adds nothing
        {"abc", "(x)?abc", "[\\1]", "[]", 0},  // a group that took no part
        {"xabcy\r\nz", "abc", "<\\`|\\'>", "<x|y>", 0},
        {"xabc\r\nz", "abc", "<\\'>", "<>", 0},  // the match reaches the line end
        {"p\r\nxabcy", "abc", "<\\`>", "<x>", 0},
        // 日(本)語 → [\1]
        {"\x93\xFA\x96{\x8C\xEA", "\x93\xFA(\x96{)\x8C\xEA", "[\\1]", "[\x96{]", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(expand(c.subject, c.pattern, c.rep, c.lfmode), c.want) << c.rep;
}

TEST_F(ExpandTest, TheSourceItselfResolvesNoReference) {
    HTEXT t = bytes_text("abc");
    SEARCHPAT* sp = text_patnew(t, "(ab)(c)", SRCH_REGEX);
    int64_t mlen = 0;
    ASSERT_EQ(text_find(t, 0, 3, sp, SRCH_REGEX | SRCH_COMPILED | SRCH_ATSTART, &mlen), 0);
    text_gotoend(t);
    EXPECT_EQ(search_expand_replace(t, t, sp, "\\1\\&\\t", 0, mlen, EXPAND_PATTERN), 3);
    EXPECT_EQ(contents(t), "abc1&\t");
    text_patfree(sp);
    text_free(t);
}

TEST_F(ExpandTest, NumberingFollowsItsSpecAndRestarts) {
    HTEXT src = bytes_text("abc");
    REGEX* re = re_new("b", 0, 0, 0);
    ASSERT_NE(re, nullptr);
    std::vector<std::string> got;
    for (int round = 0; round < 2; round++) {
        re_number_reset(re);
        HTEXT dst = text_new();
        for (int i = 0; i < 3; i++) {
            search_expand_replace(dst, src, re, "<\\i{I=10,D=5}>", 1, 1, EXPAND_REGEX);
        }
        got.push_back(contents(dst));
        text_free(dst);
    }
    EXPECT_EQ(got[0], "<10><15><20>");
    EXPECT_EQ(got[1], got[0]);
    // Without an expression "\i" gives nothing and a spec stays as text.
    HTEXT dst = text_new();
    search_expand_replace(dst, src, nullptr, "<\\i{I=3}>", 1, 1, EXPAND_REGEX);
    EXPECT_EQ(contents(dst), "<{I=3}>");
    text_free(dst);
    re_free(re);
    text_free(src);
}

TEST_F(ExpandTest, AGroupRecordIsClippedToTheSource) {
    HTEXT src = bytes_text("0123456789");
    struct Case {
        std::vector<int64_t> start, len;
        std::string rep, want;
    };
    const Case cases[] = {
        {{1, 4}, {2, 3}, "\\1-\\2-\\+-\\0", "12-456-456-2345"},
        {{8}, {50}, "[\\1]", "[89]"},       // a length beyond the source is clipped
        {{10}, {1}, "[\\1]", "[]"},         // a start at the end adds nothing
        {{99}, {1}, "[\\1]", "[]"},         // outside: nothing
        {{-5}, {3}, "[\\1]", "[]"},
        {{2}, {-1}, "[\\1]", "[]"},
        {{2}, {1}, "[\\2]", "[]"},          // beyond the record
        {{}, {}, "[\\1\\+]", "[]"},
    };
    for (const Case& c : cases) {
        SEARCHGROUPS g{int32_t(c.start.size()), c.start.data(), c.len.data()};
        HTEXT dst = text_new();
        search_expand_replace(dst, src, &g, c.rep.c_str(), 2, 4, EXPAND_GROUPS);
        EXPECT_EQ(contents(dst), c.want) << c.rep;
        text_free(dst);
    }
    text_free(src);
}

}  // namespace
