// Word edges by character kind, by sentence and by the input method's segments; the
// word at the cursor.
#include <cstdlib>
#include <cstring>
#include <string>

#include "ime/ime.h"
#include "text/linetab.h"
#include "text/textadd.h"
#include "text/word.h"
#include "text/textutil.h"

namespace {

HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    text_insbytes(t, s.data(), static_cast<int64_t>(s.size()));
    return t;
}

// Word edges as logical positions, whatever the gap.
int64_t edge(HTEXT t, int64_t log, uint32_t flags) {
    return text_logpos(t, text_wordedge(t, text_physpos(t, log), flags));
}

std::string word_at(HTEXT t, int64_t cur, uint32_t flags) {
    text_setcur(t, cur);
    intptr_t r = text_getwordx(t, flags);
    if (!r) return "<none>";
    HTEXT w = reinterpret_cast<HTEXT>(r);
    std::string s = tcontent(w);
    text_free(w);
    return s;
}

class WordTest : public TextTest {};

TEST_F(WordTest, EdgesByKind) {
    struct Case {
        const char* text;
        int64_t from;
        uint32_t flags;
        int64_t want;
    } cases[] = {
        {"abc def", 0, 0, 3},
        {"abc def", 0, WE_NOBLANKS, 4},
        {"a,,b", 0, 0, 1},
        {"a,,b", 1, 0, 2},  // symbols stand alone
        {"a,,b", 1, WE_NOSYMS, 3},
        {"\x8A\xBF\x8E\x9A\x82\xA9\x82\xC8", 0, 0, 4},  // kanji kanji | hiragana
        {"ab\r\ncd", 0, 0, 2},
        {"ab\r\ncd", 2, 0, 4},  // a line end stands alone
        {"abc", 3, 0, 3},       // the end of the text
        {"abc", 1, WE_BACK, 0},
        {"ab\r\ncd", 4, WE_BACK, 2},  // at a line start: the line break before it
        {"ab\r\ncd", 4, WE_BACK | WE_SELF, 4},
        {"ab cd", 3, WE_BACK, 2},
        {"ab cd", 3, WE_BACK | WE_SELF, 3},
        {"ab cd", 5, WE_BACK, 3},
        {"ab, cd", 4, WE_BACK | WE_NOBLANKS | WE_NOSYMS, 0},
        // Sentence mode: a sentence keeps its closing full stop, the comma ends a part.
        {"\x95\xB6\x81\x41\x8E\x9F\x81\x42", 0, WE_SENTENCE, 4},
        {"\x95\xB6\x81\x41\x8E\x9F\x81\x42", 4, WE_SENTENCE, 8},
    };
    for (auto& c : cases) {
        HTEXT t = text_of(c.text);
        EXPECT_EQ(edge(t, c.from, c.flags), c.want) << c.text << " from " << c.from << " flags " << c.flags;
        text_free(t);
    }
}

TEST_F(WordTest, WordAtTheCursor) {
    HTEXT t = text_of("abc def  x \x82\xA0\x82\xA2 \x8A\xBF");
    EXPECT_EQ(word_at(t, 3, 0), "abc");  // right after the word
    EXPECT_EQ(word_at(t, 1, 0), "abc");
    EXPECT_EQ(word_at(t, 4, 0), "def");
    EXPECT_EQ(word_at(t, 8, 0), "<none>");  // a space between spaces
    EXPECT_EQ(word_at(t, 11, 0), "<none>");  // hiragana
    EXPECT_EQ(word_at(t, 11, GW_JAPANESE), "\x82\xA0\x82\xA2");
    EXPECT_EQ(word_at(t, 16, GW_JAPANESE), "\x8A\xBF");
    text_setcur(t, 5);
    EXPECT_EQ(text_gotowordstart(t), 1);
    EXPECT_EQ(text_getcur(t), 4);
    EXPECT_EQ(text_gotowordend(t), 1);
    EXPECT_EQ(text_getcur(t), 7);
    // No word: the cursor stays and text_wordat answers where it was.
    text_setcur(t, 2);
    EXPECT_EQ(text_logpos(t, text_wordat(t, text_physpos(t, 8))), 2);
    EXPECT_EQ(text_logpos(t, text_wordat(t, text_physpos(t, 6))), 4);
    EXPECT_EQ(text_getcur(t), 2);
    text_free(t);
}

TEST_F(WordTest, CursorCommands) {
    HTEXT t = text_of("one two");
    text_setcur(t, 0);
    text_wordnext(t);
    EXPECT_EQ(text_getcur(t), 3);
    text_gotowordedge(t);
    EXPECT_EQ(text_getcur(t), 0);
    text_setcur(t, 3);
    text_delword(t);
    EXPECT_EQ(tcontent(t), "onetwo");
    text_free(t);
}

// A paragraph analysed into segments: "ab" | "cdef" (reading part "cd") | "g".
class SegmentTest : public WordTest {
protected:
    HTEXT t = nullptr;
    void SetUp() override {
        WordTest::SetUp();
        t = text_new();
        t->ltattr = 1;
        text_insert(t, "abcdefg", 0);
        text_linetabinit(t);
        LINEREC* r = text_linerec(t, 1, 1);
        LINEANA* a = text_linerec_attr(t, r);
        auto* w = static_cast<WORDSEG*>(calloc(3, sizeof(WORDSEG)));
        w[0].offset = 0, w[0].len = 2;
        w[1].offset = 2, w[1].len = 4, w[1].wordlen = 2;
        w[2].offset = 6, w[2].len = 1;
        a->segs = w;
        a->nsegs = 3;
        a->state = 1;  // stored: not analysed again
    }
    void TearDown() override { text_free(t); }
};

TEST_F(SegmentTest, EdgesFollowTheSegments) {
    struct Case {
        int64_t from;
        uint32_t flags;
        int64_t want;
    } cases[] = {
        {0, WE_SEGMENTS, 2},
        {3, WE_SEGMENTS, 6},
        {3, WE_SEGMENTS | WE_SEGPART, 4},  // the first part ends at the reading
        {5, WE_SEGMENTS | WE_SEGPART, 6},
        {3, WE_SEGMENTS | WE_NOSYMS, 6},
        {0, 0, 7},  // without the flag: one run of letters
        {5, WE_SEGMENTS | WE_BACK, 2},
        {5, WE_SEGMENTS | WE_BACK | WE_SEGPART, 4},
        {4, WE_SEGMENTS | WE_BACK | WE_SELF, 4},
        {2, WE_SEGMENTS | WE_BACK | WE_NOSYMS, 0},
        {2, WE_SEGMENTS | WE_BACK | WE_SELF, 2},
    };
    for (auto& c : cases) EXPECT_EQ(edge(t, c.from, c.flags), c.want) << c.from << " flags " << c.flags;
    LINEREC* r = nullptr;
    WORDSEG* w = ime_segment_at(t, 5, &r);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->offset, 2);
    EXPECT_EQ(ime_segment_at(t, 7, &r), nullptr);
}

TEST_F(SegmentTest, WordAtTheCursorIsASegmentPart) {
    EXPECT_EQ(word_at(t, 1, GW_SEGMENTS), "ab");
    EXPECT_EQ(word_at(t, 3, GW_SEGMENTS), "cd");
    EXPECT_EQ(word_at(t, 5, GW_SEGMENTS), "ef");
    EXPECT_EQ(word_at(t, 7, GW_SEGMENTS), "g");  // the character before the cursor
    EXPECT_EQ(word_at(t, 3, 0), "abcdefg");
}

}  // namespace
