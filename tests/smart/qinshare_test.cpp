// The small functions completion shares: quoted phrase lengths, blank skipping, kind
// priorities, offset shifting and the word-part dialog's one run at a time.
#include "smart/qinshare.h"
#include "smart/qinchoose.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "ime/ime.h"
#include "smart/qin.h"
#include "text/text.h"
#include "text/textstr.h"

namespace {

WORDSEG seg_at(uint16_t offset) {
    WORDSEG s{};
    s.offset = offset;
    return s;
}

TEST(QinShare, QuoteSpans) {
    struct Case {
        const char* what;
        std::string line;
        uint16_t word;
        int64_t span;
    } cases[] = {
        // 「漢字」 and more text: the span of the two kanji.
        {"corner brackets with text after", "\x81\x75\x8A\xBF\x8E\x9A\x81\x76\x82\xCC\x92\x86\r\n", 2, 4},
        {"corner brackets at the line end", "\x81\x75\x8A\xBF\x8E\x9A\x81\x76 \x81\x40\r\n", 2, 0},
        {"two closing double quotation marks", "\x81\x68\x8A\xBF\x8E\x9A\x81\x68x\r\n", 2, 4},
        {"ASCII double quotes", "say \"hello world\" now", 5, 11},
        {"no closing mark on the line", "\x81\x75\x8A\xBF\r\n\x81\x76", 2, 0},
        {"no opening mark", "plain words", 6, 0},
        // ａ then "u": the trail byte 0x81 and the "u" are no corner bracket.
        {"trail byte before ASCII", "\x82\x81u\x8A\xBF\x8E\x9A\x81\x76\x82\xCC", 3, 0},
        // ａ「漢字」の: lead-range bytes before the bracket still pair up.
        {"bracket after a double-byte letter", "\x82\x81\x81\x75\x8A\xBF\x8E\x9A\x81\x76\x82\xCC", 4, 4},
    };
    for (const Case& c : cases) {
        WORDSEG s = seg_at(c.word);
        EXPECT_EQ(qin_quote_span(c.line.c_str(), c.line.c_str() + c.line.size(), &s), c.span) << c.what;
    }
}

TEST(QinShare, BlanksPrioritiesAndOffsets) {
    const char* s = " \t\x81\x40x";
    EXPECT_EQ(qin_skip_blanks(s), s + 4);
    EXPECT_EQ(qin_kind_priority(id_pack("block"), 0), 30);      // counts as "lvar", the first
    EXPECT_EQ(qin_kind_priority(id_pack("func"), 1), 9 - 3 + 14);  // normal order, level 1
    EXPECT_EQ(qin_kind_priority(id_pack("struct"), 0x10), 9 + 21); // whole-text order's first
    EXPECT_EQ(qin_kind_priority(12345, 0), 2);
    int64_t t[] = {3, 5, 9};
    ime_shift_offsets(t, 3, 5, 10);
    EXPECT_EQ(t[0], 3);
    EXPECT_EQ(t[1], 5);
    EXPECT_EQ(t[2], 19);
}

TEST(QinShare, TheWordPartDialogRunsOnce) {
    qin_pop = {};
    qin_pop.smart_view = reinterpret_cast<HVIEW>(1);  // a dialog is open
    EXPECT_EQ(qin_cmd_wordpart(nullptr), 0);
    qin_pop = {};
}

}  // namespace

namespace {

TEST(QinChoose, CallEndsAndMatches) {
    chr_init();
    struct Case {
        const char* text;
        const char* rest;  // what follows the call's end
    } cases[] = {
        {"(a, b(c)) + 1", " + 1"},  // the ")" closing the first "("
        {"x; y", "; y"},
        {"a\tb", "\tb"},
        {"a) b", ") b"},            // a ")" that closes nothing
        {"(open\r\nnext", "\r\nnext"},
    };
    for (const Case& c : cases) {
        const char* end = c.text + std::strlen(c.text);
        EXPECT_STREQ(qin_call_end(c.text, end), c.rest) << c.text;
    }
    HTEXT t = text_newstr("x = count(a, b);\r\ny = count;\r\nrecount(z);\r\n");
    HTEXT list = text_new();
    qin_add_matches(list, t, "count");
    // Whole words only; each line from the match to the end of its call.
    EXPECT_EQ(text_string(list), "\tcount(a, b)\r\n\tcount\r\n");
    text_free(list);
    text_free(t);
}

}  // namespace
