// The expression engine's edge cases as one table: pattern, subject, search flags, the match
// (or none, or no compilation), the first tag, and the status message each one must raise.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "markup/re.h"
#include "markup/retest.h"

namespace {

constexpr int NOCOMP = -2, NONE = -1;

struct Row {
    const char* pat;
    uint32_t opt;     // RE_NOCASE
    uint32_t cflags;  // RE_BYTES
    const char* subj;
    uint32_t sflags;
    int start, len;
    const char* msg;   // message key, "" for none
    const char* tag0;  // null: not checked; "-": unset
};

const char* const kUnset = "-";

// clang-format off
const Row kRows[] = {
    // Bounded repetition.
    {"a{0,2}", 0, 0, "aaa", 0, 0, 2, "", nullptr},
    {"a{0,2}", 0, 0, "b", 0, NONE, 0, "", nullptr},
    {"a{0,2}", 0, 0, "ba", 0, 1, 1, "", nullptr},
    {"a{2}", 0, 0, "aaaa", 0, 0, 2, "", nullptr},
    {"a{2,}", 0, 0, "aaaa", 0, 0, 2, "", nullptr},
    {"a{3,1}", 0, 0, "aaaa", 0, 0, 3, "", nullptr},
    {"a{3,1}", 0, 0, "aa", 0, NONE, 0, "", nullptr},
    {"a{0}b", 0, 0, "ab", 0, 1, 1, "", nullptr},
    {"x{255}", 0, 0, "x", 0, NONE, 0, "", nullptr},
    {"x{256}", 0, 0, "x", 0, NOCOMP, 0, "complex", nullptr},
    {"x{1,300}", 0, 0, "x", 0, NOCOMP, 0, "complex", nullptr},
    {"a{2", 0, 0, "aa", 0, 0, 2, "brace", nullptr},
    {"a{1,2b", 0, 0, "aab", 0, 0, 3, "brace", nullptr},
    // Quantifiers where an atom is due; lazy forms.
    {"a**", 0, 0, "a", 0, NOCOMP, 0, "atom", nullptr},
    {"*a", 0, 0, "a", 0, NOCOMP, 0, "atom", nullptr},
    {"a??", 0, 0, "a", 0, NOCOMP, 0, "atom", nullptr},
    {"(?:ab)", 0, 0, "ab", 0, NOCOMP, 0, "atom", nullptr},
    {"a|+", 0, 0, "a", 0, NOCOMP, 0, "atom", nullptr},
    {"a*?", 0, 0, "aaa", 0, NONE, 0, "", nullptr},
    {"a+?", 0, 0, "aaa", 0, 0, 1, "", nullptr},
    {"a.*?b", 0, 0, "aXbYb", 0, 0, 3, "", nullptr},
    {"a.*b", 0, 0, "aXbYb", 0, 0, 5, "", nullptr},
    {"a|ab", 0, 0, "ab", 0, 0, 2, "", nullptr},
    {"a|abc*?", 0, 0, "abc", 0, 0, 1, "", nullptr},
    {"(a|ab)(c|bcd)", 0, 0, "abcd", 0, 0, 4, "", nullptr},
    // A round of a repetition that consumes nothing ends it (the first path stops empty).
    {"(\\d|(a)*?)+", 0, 0, "_ab1", 0, 3, 1, "", nullptr},
    {"(b*?)+", 0, 0, "1b", 0, NONE, 0, "", nullptr},
    {"(a|)*?b", 0, 0, "aab", 0, 0, 3, "", nullptr},
    // Syntax messages that leave a pattern.
    {"a)b", 0, 0, "ab", 0, 0, 1, "tree", nullptr},
    {"ab[c", 0, 0, "xabc", 0, 1, 2, "bracket", nullptr},
    {"(ab", 0, 0, "ab", 0, 0, 2, "paren", kUnset},
    {"(a)(b)(c)(d)(e)(f)(g)(h)", 0, 0, "abcdefgh", 0, 0, 8, "", "a"},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)", 0, 0, "abcdefghi", 0, NOCOMP, 0, "nest", nullptr},
    {"((((((((((a))))))))))", 0, 0, "a", 0, NOCOMP, 0, "nest", nullptr},
    // Classes.
    {"[]a]", 0, 0, "]", 0, 0, 1, "", nullptr},
    {"[]a]", 0, 0, "xa", 0, 1, 1, "", nullptr},
    {"[a-]", 0, 0, "x-", 0, 1, 1, "", nullptr},
    {"[a-c]+", 0, 0, "xabcd", 0, 1, 3, "", nullptr},
    {"[^a]", 0, 0, "a\nb", 0, 2, 1, "", nullptr},
    {"[^a]", 0, 0, "a\rb", 0, 1, 1, "", nullptr},  // a lone CR is no line end
    {"[^a]", 0, 0, "a\r\n", 0, NONE, 0, "", nullptr},  // CR LF is
    {"[\\d]+", 0, 0, "x123", 0, 1, 3, "", nullptr},
    {"[\\x41-\\x43]+", 0, 0, "xABCD", 0, 1, 3, "", nullptr},
    {"[\\]]", 0, 0, "x]", 0, 1, 1, "", nullptr},
    {"[\\D]", RE_NOCASE, 0, "5", 0, NONE, 0, "", nullptr},
    {"[a-c]", RE_NOCASE, 0, "B", 0, 0, 1, "", nullptr},
    {"[\\q]", RE_NOCASE, 0, "Q", 0, 0, 1, "", nullptr},
    // Under ignore case a class's hex codes and ranges take a letter in either case.
    {"[\\x61]", RE_NOCASE, 0, "xA", 0, 1, 1, "", nullptr},
    {"[\\x61]", RE_NOCASE, 0, "xa", 0, 1, 1, "", nullptr},
    {"[\\x41]", RE_NOCASE, 0, "xa", 0, 1, 1, "", nullptr},
    {"[\\x61-\\x63]+", RE_NOCASE, 0, "xaBcd", 0, 1, 3, "", nullptr},
    {"[\\x5b-\\x60]+", RE_NOCASE, 0, "a_^b", 0, 1, 2, "", nullptr},  // no letter between
    {"[^\\x61]", RE_NOCASE, 0, "Ab", 0, 1, 1, "", nullptr},
    {"[\\x61]", 0, 0, "Aa", 0, 1, 1, "", nullptr},
    {"[\x82\xA0-\x82\xF1]+", 0, 0, "x\x82\xA0\x82\xA2\x8C\xEA", 0, 1, 4, "", nullptr},  // [ぁ-ん]+ over あい語
    // Escapes.
    {"\\101", 0, 0, "A", 0, 0, 1, "", nullptr},
    {"\\x41", 0, 0, "A", 0, 0, 1, "", nullptr},
    {"\\xg1", 0, 0, "xg1", 0, 0, 3, "", nullptr},
    {"a\\x4", 0, 0, "ab", 0, 0, 1, "", nullptr},  // the pattern ends where \x runs out
    {"\\0", 0, 0, "0", 0, 0, 1, "", nullptr},
    {"\\q", RE_NOCASE, 0, "q", 0, 0, 1, "", nullptr},
    {"\\q", RE_NOCASE, 0, "Q", 0, 0, 1, "", nullptr},
    {"\\t", 0, 0, "a\tb", 0, 1, 1, "", nullptr},
    {"\\\x82\x63+", 0, 0, "a\x82\x50\x82\x51", 0, 1, 4, "", nullptr},  // \Ｄ+ over １２
    {"\\d", 0, 0, "\x82\x50", 0, NONE, 0, "", nullptr},
    {"abc", RE_NOCASE, 0, "xABC", 0, 1, 3, "", nullptr},
    {"ab\\", 0, 0, "ab", 0, 0, 2, "", nullptr},
    // Line ends, ".", "$", "^".
    {"$", 0, 0, "abc", 0, NONE, 0, "", nullptr},
    {"$", 0, 0, "abc\r\n", 0, 3, 0, "", nullptr},
    {"a$", 0, 0, "a\rb", 0, 0, 1, "", nullptr},
    {"a$", 0, 0, "a", RE_NOTEOL, NONE, 0, "", nullptr},
    {"a$", 0, 0, "a\x1a", 0, 0, 1, "", nullptr},
    {"a*", 0, 0, "bbb", 0, NONE, 0, "", nullptr},
    {"^a*", 0, 0, "bbb", 0, 0, 0, "", nullptr},
    {"^a", 0, 0, "a", RE_NOTBOL, NONE, 0, "", nullptr},
    {"^b", 0, 0, "a\nb", 0, 2, 1, "", nullptr},
    {"a.", 0, 0, "xa", 0, 1, 1, "", nullptr},
    {".", 0, 0, "\x1a", 0, NONE, 0, "", nullptr},
    {".", 0, 0, "\r\n", 0, NONE, 0, "", nullptr},
    {".", 0, 0, "\r", 0, 0, 1, "", nullptr},
    {"\\r\\n", 0, 0, "\r\n", 0, NONE, 0, "", nullptr},
    {"\\n", 0, 0, "\r\n", 0, 0, 2, "", nullptr},
    {"\\n", 0, RE_BYTES, "\r\n", 0, 0, 2, "", nullptr},
    {"\\s", 0, 0, "\x81\x40", 0, 0, 2, "", nullptr},
    {"\\s", 0, 0, "\r", 0, NONE, 0, "", nullptr},
    {"\\w+", 0, 0, "-$_a9-", 0, 1, 4, "", nullptr},
    {"\\w", 0, 0, "\x82\xA0", 0, NONE, 0, "", nullptr},
    // Word assertions.
    {"<ab", 0, 0, "cab ab", 0, 4, 2, "", nullptr},
    {"ab>", 0, 0, "abc ab", 0, 4, 2, "", nullptr},
    {" \\b ", 0, 0, "  ", 0, 0, 2, "", nullptr},
    {"a\\bb", 0, 0, "ab", 0, NONE, 0, "", nullptr},
    {"a\\Bb", 0, 0, "ab", 0, 0, 2, "", nullptr},
    {"\\ba", 0, 0, "a", 0, 0, 1, "", nullptr},
    {"\\ba", 0, 0, "a", RE_WORDBEFORE, NONE, 0, "", nullptr},
    {"<a", 0, 0, "a", RE_WORDBEFORE, NONE, 0, "", nullptr},
    // Back-references.
    {"(a)\\1", 0, 0, "aa", 0, 0, 2, "", "a"},
    {"(a)$1", 0, 0, "aa", 0, 0, 2, "", "a"},
    {"(a)\\1", 0, 0, "aA", 0, NONE, 0, "", nullptr},
    {"(a)\\1", RE_NOCASE, 0, "aA", 0, NONE, 0, "", nullptr},
    {"(a)\\1", RE_NOCASE, 0, "AA", 0, 0, 2, "", "A"},
    {"(a|b)x\\1", 0, 0, "axb bxb", 0, 4, 3, "", "b"},
    {"\\2(a)", 0, 0, "a", 0, NONE, 0, "", nullptr},
    {"(\x82\xA0)\\1", 0, 0, "\x82\xA0\x82\xA0", 0, 0, 4, "", "\x82\xA0"},
    // Tags.
    {"(ab)+", 0, 0, "abab", 0, 0, 4, "", "abab"},
    {"(ab)+", 0, 0, "ab", 0, 0, 2, "", kUnset},
    {"(ab)*", 0, 0, "abab", 0, 0, 4, "", "abab"},
    {"x(a*)y", 0, 0, "xy", 0, 0, 2, "", ""},
    {"(a)|b", 0, 0, "b", 0, 0, 1, "", kUnset},
    // Lookaround.
    {"(?<=a)b", 0, 0, "ab", 0, 1, 1, "", nullptr},
    {"(?<!a)b", 0, 0, "ab", 0, NONE, 0, "", nullptr},
    {"(?<!a)b", 0, 0, "ab cb", 0, 4, 1, "", nullptr},
    {"(?=ab)a", 0, 0, "acab", 0, 2, 1, "", nullptr},
    {"(?!ab)a", 0, 0, "abac", 0, 2, 1, "", nullptr},
    {"(?=x)(x)\\2", 0, 0, "xx", 0, 0, 2, "", nullptr},
    {"(?<=a.*)x", 0, 0, "abcx", 0, 3, 1, "", nullptr},
    {"(?<=a|ab)b", 0, 0, "ab", 0, 1, 1, "", nullptr},
    {"(?<=ab)c", 0, 0, "abc", 0, 2, 1, "", nullptr},
    {"(?<=b)c", 0, 0, "xbc", 0, 2, 1, "", nullptr},
    // What the rest after a failed look-behind reached is no match: its end, tags or settling.
    {"x(?<=q)z|x", 0, 0, "xz", 0, 0, 1, "", nullptr},
    {"(x)(?<=q)z|x(z)", 0, 0, "xz", 0, 0, 2, "", kUnset},
    {"x(?<=q)z*?|xz", 0, 0, "xz", 0, 0, 2, "", nullptr},
    // A CR LF is one character of a body, also in byte mode.
    {"(?<=b\\n)c", 0, 0, "ab\r\nc", 0, 4, 1, "", nullptr},
    {"(?<=b\\n)c", 0, RE_BYTES, "ab\r\nc", 0, 4, 1, "", nullptr},
    {"(a)(?=b)", 0, 0, "ab", 0, 0, 1, "", "a"},
    {"(a)\\B", 0, 0, "ab", 0, 0, 1, "", "a"},
    {"x((?=y))", 0, 0, "xy", 0, 0, 1, "", ""},  // a group around a lookaround ends where it stood
    // A lookaround last in a group: the group ends where the lookaround stood.
    {"(a(?=b))", 0, 0, "ab", 0, 0, 1, "", "a"},
    {"(b(?!x))", 0, 0, "b", 0, 0, 1, "", "b"},
    {"(b(?<=b))", 0, 0, "b", 0, 0, 1, "", "b"},
    // Each copy of a repeated lookaround goes on after itself.
    {"b((?=a)a){2}c", 0, 0, "baac", 0, 0, 4, "", "aa"},
    {"(a(?=a)){2}", 0, 0, "aaa", 0, 0, 2, "", "aa"},
    {"(b(?<=b)){2}c", 0, 0, "abbc", 0, 1, 3, "", "bb"},
    {"(?=a){2}a", 0, 0, "a", 0, 0, 1, "", nullptr},  // one entry, so the last end goes on
    {"(a)$", 0, 0, "ab", 0, NONE, 0, "", nullptr},
    // A quantifier repeats a lookaround's body as plain steps; a body never ends the match.
    {"b(?<=\\s[a-c])*?<", 0, 0, "x b", 0, NONE, 0, "", nullptr},
    {"(?<=\\s)*?<|\\s", 0, 0, "a b", 0, 1, 1, "", nullptr},
    {"(?=a)*b", 0, 0, "ab", 0, NONE, 0, "", nullptr},
    // A lookaround that fails leaves the other alternatives.
    {"(?=a)b|c", 0, 0, "xc", 0, 1, 1, "", nullptr},
    {"(?<=a)b|c", 0, 0, "bc", 0, 1, 1, "", nullptr},
    {"x(?!a)|xa", 0, 0, "xa", 0, 0, 2, "", nullptr},
    // Backward.
    {"a+", 0, 0, "aaa", RE_BACKWARD, 0, 3, "", nullptr},
    {"ab", 0, 0, "abab", RE_BACKWARD, 2, 2, "", nullptr},
    {"(b+)", 0, 0, "abbbc", RE_BACKWARD, 1, 3, "", "bbb"},
    {"a", 0, 0, "bbb", RE_BACKWARD, NONE, 0, "", nullptr},
    {"^a", 0, 0, "a\na", RE_BACKWARD, 2, 1, "", nullptr},
    {"\x8C\xEA", 0, 0, "\x93\xFA\x8C\xEA\x8C\xEA", RE_BACKWARD, 4, 2, "", nullptr},  // 語 in 日語語
    {"\x93\xFA", 0, 0, "\x8C\x93\xFA", RE_BACKWARD, NONE, 0, "", nullptr},  // 日 (93 FA) across a character boundary
    // Byte mode: every byte is a character.
    {"\x93", 0, RE_BYTES, "\x8C\x93\xFA", 0, 1, 1, "", nullptr},
    {"\x93", 0, 0, "\x8C\x93\xFA", 0, NONE, 0, "", nullptr},
    // Anchored (first position only).
    {"b", 0, 0, "ab", RE_ANCHORED, NONE, 0, "", nullptr},
    {"a", 0, 0, "ab", RE_ANCHORED, 0, 1, "", nullptr},
};
// clang-format on

std::string show(const Row& r) {
    return std::string("/") + r.pat + "/ over \"" + r.subj + "\" flags " + std::to_string(r.sflags);
}

class ReTable : public ReMessages {};

TEST_F(ReTable, EveryEdgeCase) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(show(r));
        msgs.clear();
        REGEX* re = re_new(r.pat, r.opt, r.cflags, 0);
        std::string want = retest_message(r.msg);
        if (want.empty()) {
            EXPECT_TRUE(msgs.empty()) << msgs.front();
        } else {
            EXPECT_EQ(msgs, std::vector<std::string>{want});
        }
        if (r.start == NOCOMP) {
            EXPECT_EQ(re, nullptr);
            re_free(re);
            continue;
        }
        ASSERT_NE(re, nullptr);
        int64_t ml = -7;
        size_t n = strlen(r.subj);
        const char* m = re_search(re, r.subj, int64_t(n), r.sflags, &ml);
        if (r.start == NONE) {
            EXPECT_EQ(m, nullptr) << "at " << (m - r.subj) << " len " << ml;
        } else {
            EXPECT_EQ(m ? m - r.subj : -1, r.start);
            EXPECT_EQ(ml, r.len);
            if (r.tag0) {
                int64_t tl = -1;
                const char* t = re_get_tag(re, 0, &tl, 0);
                if (r.tag0 == kUnset) {
                    EXPECT_EQ(t, nullptr);
                } else {
                    EXPECT_NE(t, nullptr);
                    if (t) {
                        EXPECT_EQ(std::string(t), r.tag0);
                    }
                }
            }
        }
        EXPECT_FALSE(re_last_guarded(re));
        re_free(re);
    }
}

}  // namespace
