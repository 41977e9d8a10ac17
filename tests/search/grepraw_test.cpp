#include "search/grepraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "text/search.h"

TEST(GrepRaw, DecodingKeepsAsciiOnlyForPlainOrWellFormedUtf8) {
    struct Case {
        std::string bytes;
        bool keeps;
    } cases[] = {
        {"", true},
        {"plain text\r\n\twith tabs and a long enough run of bytes", true},
        {"\xE6\x97\xA5\xE6\x9C\xAC and \xF0\x9F\x98\x80 and \xC3\xA9", true},
        {std::string("a\0b", 3), false},                // UTF-16
        {"x \x1B$B%F\x1B(B", false},                     // ISO-2022-JP
        {"Mozi\xFFlla", false},                          // a byte no character starts with
        {"abc\xE6\x97", false},                          // cut off at the end
        {"\xC0\xAF", false},                             // overlong
        {"\xED\xA0\x80", false},                         // surrogate
        {"\xF4\x90\x80\x80", false},                     // beyond U+10FFFF
        {"\x93\xFA\x96\x7B", false},                     // Shift-JIS
        {"12345678\x82\xA0 after eight plain bytes", false},
    };
    for (const Case& c : cases) EXPECT_EQ(grepraw_decode_keeps_ascii(c.bytes.data(), c.bytes.size()), c.keeps) << c.bytes;
}

TEST(GrepRaw, OnlyPlainLiteralsAreScreened) {
    struct Case {
        const char* pattern;
        uint32_t flags;
        bool literal;
    } cases[] = {
        {"Mozilla", 0, true},     {"the end.", 0, true},      {"mozilla", SRCH_NOCASE, false},
        {"Mo.illa", SRCH_REGEX, false}, {"a?b", 0, false},    {"C:\\x", 0, false},
        {"a~b", 0, false},        {"\x93\xFA", 0, false},     {"word", SRCH_NOWIDTH, false},
        {"word", SRCH_WORD, true},
    };
    for (const Case& c : cases) {
        SEARCHPAT* sp = text_patnew(nullptr, c.pattern, c.flags);
        ASSERT_TRUE(sp) << c.pattern;
        std::string lit;
        EXPECT_EQ(grepraw_literal(sp, &lit), c.literal) << c.pattern;
        if (c.literal) EXPECT_EQ(lit, c.pattern);
        text_patfree(sp);
    }
}

// The literal finder answers what memmem answers: over a two-letter alphabet (candidates at
// nearly every place, near misses in the middle), at every offset around the vector width
// and the end of the bytes.
TEST(GrepRaw, FindAnswersAsMemmem) {
    std::string hay;
    uint32_t seed = 12345;
    for (int i = 0; i < 200; i++) {
        seed = seed * 1103515245 + 12345;
        hay += (seed >> 16) & 1 ? 'a' : 'b';
    }
    const std::vector<std::string> lits = {"a", "ab", "ba", "aab", "abba", "bbbbbb", "abababab", "aaaaaaaaaaaaaaaaab",
                                           "babbabbabbabbabbab" + std::string(20, 'a')};
    for (const std::string& lit : lits)
        for (size_t from = 0; from < 40; from++)
            for (size_t n = 0; from + n <= hay.size(); n += n < 70 ? 1 : 13) {
                const char* p = hay.data() + from;
                EXPECT_EQ(grepraw_find(p, n, lit.data(), lit.size()), memmem(p, n, lit.data(), lit.size()))
                    << lit << " " << from << " " << n;
            }
    // Only the last place holds it, or the first byte matches and the last does not.
    const std::string tail = std::string(47, 'x') + "needle";
    EXPECT_EQ(grepraw_find(tail.data(), tail.size(), "needle", 6), tail.data() + 47);
    EXPECT_EQ(grepraw_find(tail.data(), tail.size() - 1, "needle", 6), nullptr);
}

TEST(GrepRaw, CountsLineFeeds) {
    std::string s;
    for (int i = 0; i < 100; i++) s += std::string(size_t(i % 19), 'x') + (i % 3 ? "\n" : "\r\n\n");
    for (size_t from = 0; from < 20; from++)
        for (size_t n = 0; from + n <= s.size(); n += 7)
            EXPECT_EQ(grepraw_count_lf(s.data() + from, n), size_t(std::count(s.begin() + long(from), s.begin() + long(from + n), '\n')));
    // Nothing but LFs, past the run of vectors a byte lane can count.
    const std::string lfs(10000, '\n');
    for (size_t n : {size_t(255 * 16), size_t(255 * 16 + 1), size_t(256 * 16), lfs.size()})
        EXPECT_EQ(grepraw_count_lf(lfs.data(), n), n);
}

// A byte that changes how a file decodes or loads is seen wherever it stands: in a vector's
// first or last place or in the bytes after the last whole vector.
TEST(GrepRaw, SpecialBytesSeenAtAnyOffset) {
    const std::string plain(45, 'p');
    EXPECT_TRUE(grepraw_decode_keeps_ascii(plain.data(), plain.size()));
    EXPECT_EQ(grepraw_lines(plain.data(), plain.size()), GREPRAW_ASCII);
    const std::string utf8 = plain + "\xC3\xA9";
    EXPECT_EQ(grepraw_lines(utf8.data(), utf8.size()), GREPRAW_UTF8);
    struct Case {
        std::string byte;
        bool keeps;  // decoding keeps ASCII where it stands
    } cases[] = {{std::string(1, '\0'), false}, {"\x1B", false}, {"\r", true}, {"\x1A", true}, {"\xFF", false}};
    for (const Case& c : cases)
        for (size_t at = 0; at < plain.size(); at++) {
            std::string s = plain;
            s[at] = c.byte[0];
            EXPECT_EQ(grepraw_decode_keeps_ascii(s.data(), s.size()), c.keeps) << int(c.byte[0]) << " at " << at;
            EXPECT_EQ(grepraw_lines(s.data(), s.size()), GREPRAW_OTHER) << int(c.byte[0]) << " at " << at;
        }
}
