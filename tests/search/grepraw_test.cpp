#include "search/grepraw.h"

#include <gtest/gtest.h>

#include <string>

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
