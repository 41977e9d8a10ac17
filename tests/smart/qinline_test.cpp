// Candidate list lines: finding a candidate with and without a line table (field offsets cached
// in the line records), hit counts, and the tag writers for numbers and identifiers.
#include "smart/qinline.h"

#include <gtest/gtest.h>

#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"

namespace {

HTEXT list_of(const std::string& s, bool table) {
    HTEXT t = text_new();
    text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    if (table) text_linetabinit(t);
    text_rewind(t);
    return t;
}

std::string cur_line(HTEXT t) {
    int64_t bol = text_bol(t, text_getcur(t));
    return text_range_string(t, bol, text_eolpos(t, bol));
}

class QinLineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { chr_init(); }
};

TEST_F(QinLineTest, FindsTheCandidateWithAndWithoutALineTable) {
    const std::string body =
        "q:org t:0\tfoo\r\n"
        "\tfoobar\r\n"          // no tags: field 2 right after the TAB
        "hit:2\tfoo\textra\r\n"  // an extra field: not an exact field 2 without the table
        "hit:1\tbar\r\n";
    struct Case {
        const char* word;
        int64_t from;
        uint32_t kind;
        int line;  // 0 none
    } cases[] = {
        {"foo", 1, 0, 1}, {"foobar", 1, 0, 2}, {"bar", 1, 0, 4}, {"fo", 1, 0, 0}, {"foo", 2, 0, 0},
        {"foo", 2, QIN_KIND_WORDLIST, 1},  // word lists search from line 1
        {"foo", 3, QIN_KIND_HISTWORD, 1}, {"baz", 1, 0, 0},
    };
    for (bool table : {false, true}) {
        for (const Case& c : cases) {
            HTEXT t = list_of(body, table);
            SCOPED_TRACE(testing::Message() << table << " " << c.word << " from " << c.from);
            const char* p = qin_find_word_line(t, c.word, int64_t(strlen(c.word)), c.kind, c.from);
            if (!c.line) {
                EXPECT_EQ(p, nullptr);
            } else {
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(text_curline(t), c.line);
                EXPECT_EQ(p, text_posptr(t, text_getcur(t)));
            }
            if (table) {
                // Field offsets are cached: line 4 "hit:1\tbar" holds field 2 at 6, 3 bytes long.
                qin_find_word_line(t, "zz", 2, 0, 1);
                LINEREC* r = text_linerec(t, 4, 0);
                ASSERT_NE(r, nullptr);
                EXPECT_EQ(r->statea, 6u);
                EXPECT_EQ(r->stateb, 3u);
            }
            text_free(t);
        }
    }
}

TEST_F(QinLineTest, ARewrittenLineIsFoundAgainWithItsNewOffsets) {
    HTEXT t = list_of("\tab\r\nhit:1\tcd\r\n", true);
    ASSERT_NE(qin_find_word_line(t, "cd", 2, 0, 1), nullptr);
    ASSERT_EQ(qin_set_tag_int(t, id_pack("hit"), 12345), 1);  // the line grows by 4 bytes
    EXPECT_EQ(cur_line(t), "hit:12345\tcd");
    ASSERT_NE(qin_find_word_line(t, "cd", 2, 0, 1), nullptr);
    EXPECT_EQ(text_curline(t), 2);
    text_free(t);
}

TEST_F(QinLineTest, HitCountRaisesOrAppends) {
    HTEXT t = list_of("hit:3\tone\r\n\ttwo\r\n", true);
    int64_t end = qin_hit_count(t, "one", 3);
    EXPECT_EQ(end, text_len(t));
    qin_hit_count(t, "two", 3);
    qin_hit_count(t, "three", 5);
    qin_hit_count(t, "three", 5);
    EXPECT_EQ(text_string(t), "hit:4\tone\r\nhit:1 \ttwo\r\nhit:2\tthree\r\n");
    text_free(t);
}

TEST_F(QinLineTest, TagWriters) {
    const uint32_t hit = id_pack("hit"), q = id_pack("q");
    struct Case {
        const char* line;
        bool ident;
        uint32_t name;
        int64_t value;
        const char* after;
        int result;
    } cases[] = {
        {"hit:5 t:1\tw", false, hit, 7, "hit:7 t:1\tw", 1},
        {"hit:-5\tw", false, hit, 12, "hit:12\tw", 1},
        {"t:1\tw", false, hit, 0, "t:1\tw", 0},  // no "hit:0" inserted
        {"t:1\tw", false, hit, 3, "hit:3 t:1\tw", 1},
        {"\tw", false, hit, 1, "hit:1 \tw", 1},
        {"q:org t:0\tw", true, q, int64_t(id_pack("imeja")), "q:imeja t:0\tw", 1},
        {"t:0\tw", true, q, int64_t(id_pack("head")), "q:head t:0\tw", 1},
        {"t:0\tw", true, q, 0, "t:0\tw", 0},
    };
    for (const Case& c : cases) {
        HTEXT t = list_of(std::string("\tfirst\r\n") + c.line + "\r\nlast\r\n", false);
        text_linedown(t);
        int r = c.ident ? qin_set_tag_id(t, c.name, uint32_t(c.value)) : qin_set_tag_int(t, c.name, c.value);
        EXPECT_EQ(r, c.result) << c.line;
        EXPECT_EQ(cur_line(t), c.after) << c.line;
        EXPECT_EQ(text_string(t), std::string("\tfirst\r\n") + c.after + "\r\nlast\r\n");
        text_free(t);
    }
}

TEST_F(QinLineTest, FileTagNamesALineOfAnotherText) {
    HTEXT names = list_of("a.c\r\nb.h\r\nc.txt\r\n", false);
    char line[96];
    snprintf(line, sizeof line, "q:grep fn:%lld,2\tmatch\r\n", static_cast<long long>(reinterpret_cast<intptr_t>(names)));
    HTEXT l = list_of(line, false);
    const char* f = qin_cand_file(l);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::string(f, 3), "b.h");
    HTEXT none = list_of("q:grep\tmatch\r\n", false);
    EXPECT_EQ(qin_cand_file(none), nullptr);
    // A handle that is no live text gives nothing.
    HTEXT stale = list_of("fn:12345\tx\r\n", false);
    EXPECT_EQ(qin_cand_file(stale), nullptr);
    for (HTEXT t : {names, l, none, stale}) text_free(t);
}

}  // namespace
