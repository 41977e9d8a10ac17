#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/strfield.h"
#include "text/text.h"

namespace {

class StrField : public ::testing::Test {
protected:
    void SetUp() override { chr_init(); }
    void TearDown() override {
        for (HTEXT t : texts_) text_free(t);
    }
    // A text holding s with its cursor at logical position cur.
    HTEXT text(const char* s, int64_t cur = 0) {
        HTEXT t = text_newstr(s);
        EXPECT_NE(t, nullptr);
        text_setcur(t, cur);
        texts_.push_back(t);
        return t;
    }
    static std::string all(HTEXT t) { return std::string(text_cstr(t), static_cast<size_t>(text_len(t))); }
    static std::string or_null(const char* p) { return p ? std::string(p) : std::string("(null)"); }

private:
    std::vector<HTEXT> texts_;
};

TEST_F(StrField, WordsAndFieldEnds) {
    EXPECT_EQ(str_skipblanks(nullptr), nullptr);
    EXPECT_STREQ(str_skipblanks(" \t x y"), "x y");
    EXPECT_EQ(str_wordlen(nullptr), 0);
    EXPECT_EQ(str_wordlen("ab\tc"), 2);
    EXPECT_EQ(str_wordlen("\x82\xa0x y"), 3);
    EXPECT_STREQ(str_nextword("ab  \tcd ef"), "cd ef");
    EXPECT_STREQ(str_nextword("ab"), "");
    EXPECT_EQ(str_fieldend(nullptr), nullptr);
    const char* s = "ab\tc";
    EXPECT_EQ(str_fieldend(s), s + 2);
    EXPECT_EQ(str_fieldend(s + 3), s + 4);
    const char* r = "ab\r\nc";
    EXPECT_EQ(str_fieldend(r), r + 2);
    EXPECT_EQ(str_fieldlen(nullptr), 0);
    EXPECT_EQ(str_fieldlen("abc\tde"), 3);
    EXPECT_EQ(str_fieldlenword("ab cd\tx"), 2);
    EXPECT_EQ(str_fieldlenword("abcd"), 4);
    // A text measures from its cursor, inside the cursor's line only.
    HTEXT t = text("xx\r\nabc\tde\r\nfg", 5);
    EXPECT_EQ(str_fieldlen(t), 2);  // "bc"
    text_setcur(t, 8);
    EXPECT_EQ(str_fieldlen(t), 2);  // "de", not the next line
    HTEXT w = text("v1 v2\tz", 1);
    EXPECT_EQ(str_fieldlenword(w), 2);  // the whole field under the cursor, up to the space
}

TEST_F(StrField, FieldsOfStrings) {
    const char* abc = "a\tb\tc";
    EXPECT_EQ(str_field(abc, 3), abc + 4);
    EXPECT_EQ(str_field(abc, 1), abc);
    EXPECT_EQ(str_field(abc, 4), nullptr);
    EXPECT_EQ(str_field(abc, 0), nullptr);
    EXPECT_EQ(str_field(abc, -1), nullptr);
    EXPECT_EQ(str_field(nullptr, 1), nullptr);
    const char* empty = "";
    EXPECT_EQ(str_field(empty, 1), empty);
    EXPECT_EQ(str_field(empty, 2), nullptr);
    // Only the first line counts.
    EXPECT_EQ(str_field("a\r\nb\tc", 2), nullptr);
    EXPECT_EQ(str_field("a\nb", 2), nullptr);
    // A TAB inside a double-byte character cannot occur, but a trail byte equal to "\"
    // is no separator either; the fields still step by whole characters.
    const char* sj = "\x95\x5c\tx";
    EXPECT_EQ(str_field(sj, 2), sj + 3);

    char* d = str_fielddup(abc, 2);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d, "b");
    mem_free(d);
    EXPECT_EQ(str_fielddup(abc, 4), nullptr);

    const char* line = "a\tbc";
    EXPECT_EQ(str_fieldindex(line, line), 1);
    EXPECT_EQ(str_fieldindex(line, line + 1), 1);  // on the TAB: the field it ends
    EXPECT_EQ(str_fieldindex(line, line + 3), 2);
    EXPECT_EQ(str_fieldindex(line, line + 4), 2);  // the line's end
    char buf[8] = "a\tbc";
    EXPECT_EQ(str_fieldindex(buf, buf + 5), 0);  // past the end
    EXPECT_EQ(str_fieldindex(buf + 1, buf), 0);
    const char* two = "a\tb\r\nc";
    EXPECT_EQ(str_fieldindex(two, two + 5), 0);  // on the next line
}

TEST_F(StrField, FieldsOfTexts) {
    HTEXT t = text("x\ty\r\na\tbb\tc\r\nlast\tline", 7);  // cursor on "bb"
    EXPECT_STREQ(std::string(str_field(t, 2), 2).c_str(), "bb");
    EXPECT_EQ(*str_textfield(t, 3), 'c');
    EXPECT_EQ(str_field(t, 4), nullptr);  // not the next line's fields
    char* d = str_fielddup(t, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d, "c");
    mem_free(d);
    // The last line has no terminator of its own; copies end with the line.
    text_setcur(t, text_len(t));
    d = str_fielddup(t, 2);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d, "line");
    mem_free(d);
    EXPECT_EQ(str_field(t, 3), nullptr);

    // Selectors from 100 up name tags; one-letter names pack below 100 and are field numbers.
    EXPECT_EQ(std::string(str_fieldorlabel("a\tNAME:5\tc", 3)), "c");
    EXPECT_EQ(std::string(str_fieldorlabel("a\tNAME:5\tc", id_pack("NAME"))), "5\tc");
    EXPECT_EQ(str_fieldorlabel("a\tN:5\tc", id_pack("N")), nullptr);  // field 14: none
    HTEXT g = text("top\r\na\tNAME:5\r\n", 6);
    EXPECT_EQ(std::string(str_fieldorlabel(g, 2), 6), "NAME:5");
    EXPECT_EQ(std::string(str_fieldorlabel(g, id_pack("NAME")), 1), "5");
    EXPECT_EQ(str_fieldorlabel(g, id_pack("TOP")), nullptr);  // another line's tag
}

TEST_F(StrField, TaggedWords) {
    struct Case {
        const char* line;
        const char* tag;  // null: identifier 0
        int flags;
        const char* value;  // the rest of the line from the value on; null when absent
    } cases[] = {
        // Word layout.
        {"..NAME:  12 x", "NAME", STRF_WORDS, "12 x"},
        {"A:1 B:2 C:3", "B", STRF_WORDS, "2 C:3"},
        {"X Y:5", "Y", STRF_WORDS, "5"},
        {"A:1 NAME:", "NAME", STRF_WORDS, ""},
        {"1NAME:3", "NAME", STRF_WORDS, nullptr},
        {". .NAME:3", "NAME", STRF_WORDS, nullptr},
        {"A:1 -B:2", "B", STRF_WORDS, nullptr},  // the search ends at "-"
        {"A:1\tB:2", "B", STRF_WORDS, nullptr},  // the first field only
        {"A:1 B:2\tC", nullptr, STRF_WORDS, "\tC"},  // identifier 0: the first field's end
        {"A:1 ID_B:2", "B", STRF_WORDS, "2"},
        // Field layout from field 6, and from field 4.
        {"1\t2\t3\t4\t5\tNAME:  12", "NAME", STRF_FIELDS, " 12"},
        {"1\t2\t3\t4\t5\tA:1\tB:2", "B", STRF_FIELDS, "2"},
        {"1\t2\t3\tNAME:x", "NAME", STRF_FIELDS, nullptr},
        {"1\t2\t3\tNAME:x", "NAME", STRF_FIELDS | STRF_FROM4, "x"},
        {"1\t2\t3\tNAME: x y", "NAME", STRF_FIELDS | STRF_FROM4, "x y"},
        {"1\t2\t3\t4\t5\tNAME:1", nullptr, STRF_FIELDS, nullptr},
        {"1\t2", "NAME", STRF_FIELDS | STRF_FROM4, nullptr},
        // Plain layout.
        {"A:1\tB\tC:3", nullptr, STRF_PLAIN, "B\tC:3"},
        {"A:1\tC:3", nullptr, STRF_PLAIN, nullptr},
        {"A:1\tB:2", "B", STRF_PLAIN, "2"},
        {"AB:1", "A", STRF_PLAIN, nullptr},
        {"NAME :5", "NAME", STRF_PLAIN, nullptr},
        {"A:1\r\nB:2", "B", STRF_PLAIN, nullptr},  // the first line only
    };
    for (const auto& c : cases) {
        uint32_t id = c.tag ? id_pack(c.tag) : 0;
        EXPECT_EQ(or_null(str_tagfield(c.line, id, c.flags)), or_null(c.value)) << c.line << " / " << (c.tag ? c.tag : "0");
    }
    EXPECT_EQ(str_tagfield(nullptr, id_pack("A"), 0), nullptr);
}

TEST_F(StrField, TagValuesByLayoutAndType) {
    // A string always reads the plain layout.
    EXPECT_EQ(or_null(str_tagvalue("N:7 M:8", id_pack("M"))), "(null)");
    EXPECT_EQ(or_null(str_tagvalue("x\tN:7", id_pack("N"))), "7");
    EXPECT_EQ(str_tagvalue(nullptr, id_pack("N")), nullptr);

    HTEXT f = text("top\r\n..N:7 M:8\tz\r\n", 6);
    f->dockind = 'f';
    EXPECT_EQ(std::string(str_tagvalue(f, id_pack("M")), 1), "8");
    EXPECT_EQ(str_tagint(f, id_pack("N")), 7);
    HTEXT g = text("1\t2\t3\tN:4\t5\tN:6");
    g->dockind = 'g';
    EXPECT_EQ(str_tagint(g, id_pack("N")), 6);
    g->dockind = 0;
    EXPECT_EQ(str_tagint(g, id_pack("N")), 4);

    struct Case { const char* line; int64_t i; uint32_t id; int64_t b36; } cases[] = {
        {"N:-42", -42, 0, 0},
        {"N:12ab", 12, id_pack("12AB"), 1 * 36 * 36 * 36 + 2 * 36 * 36 + 10 * 36 + 11},
        {"N:abc", 0, id_pack("ABC"), 10 * 36 * 36 + 11 * 36 + 12},
        {"N:z1", 0, id_pack("Z1"), 35 * 36 + 1},
        {"N: 5", 5, id_pack("5"), 5},  // one space after the colon is skipped
        {"N:  5", 0, 0, 0},            // the second stays in the value and starts no number
        {"M:1", 0, 0, 0},   // absent
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str_tagint(c.line, id_pack("N")), c.i) << c.line;
        EXPECT_EQ(str_tagid(c.line, id_pack("N")), c.id) << c.line;
        EXPECT_EQ(str_tagb36(c.line, id_pack("N")), c.b36) << c.line;
    }
    // A value on a text's last line ends with the line, whatever follows in the buffer.
    HTEXT t = text("x\r\nN:12");
    text_gotoend(t);
    EXPECT_EQ(str_tagint(t, id_pack("N")), 12);
}

TEST_F(StrField, EditingFields) {
    enum Op { SET, DEL, CLEAR, CUT, GOTO, GOTOEND };
    struct Case {
        Op op;
        const char* before;
        int n;
        const char* value;
        const char* after;
        int64_t result;
        int64_t cur;  // -1: not checked
    } cases[] = {
        {SET, "a\tb", 4, "X", "a\tb\t\tX", 1, 6},
        {SET, "a\tb\tc", 2, "XY\tignored", "a\tXY\tc", 1, 4},
        {SET, "a\tb\tc", 1, "", "\tb\tc", 1, 0},
        {SET, "", 1, "X", "X", 1, 1},
        {SET, "", 3, "X", "\t\tX", 1, 3},
        {SET, "a", 0, "X", "a", 0, -1},
        {DEL, "a\tb\tc", 2, nullptr, "a\tc", 2, 2},
        {DEL, "a\tb\tc", 3, nullptr, "a\tb\t", 1, 4},
        {DEL, "a\tb\tc", 1, nullptr, "b\tc", 2, 0},
        {DEL, "a\tb\t", 3, nullptr, "a\tb\t", 0, -1},  // nothing to delete
        {DEL, "a\tb\tc", 4, nullptr, "a\tb\tc", 0, -1},
        {CLEAR, "a\tbb\tc", 2, nullptr, "a\t\tc", 1, 2},
        {CLEAR, "a\t\tc", 2, nullptr, "a\t\tc", 1, 2},
        {CLEAR, "a\tb", 3, nullptr, "a\tb", 0, -1},
        {CUT, "a\tb\tc", 2, nullptr, "a", 4, 1},
        {CUT, "a\tb\tc", 1, nullptr, "", 5, 0},
        {CUT, "a\tb\tc", 3, nullptr, "a\tb", 2, 3},
        {CUT, "a\tb\tc", 4, nullptr, "a\tb\tc", 0, -1},
        {GOTO, "a\tbb\tc", 3, nullptr, "a\tbb\tc", 1, 5},
        {GOTO, "a\tbb\tc", 4, nullptr, "a\tbb\tc", 0, -1},
        {GOTOEND, "a\tbb\tc", 2, nullptr, "a\tbb\tc", 1, 4},
        {GOTOEND, "a\tbb\tc", 3, nullptr, "a\tbb\tc", 1, 6},
    };
    const char* names[] = {"set", "delete", "clear", "cut", "goto", "gotoend"};
    // Each case on the middle line of three: the other lines never change.
    for (const auto& c : cases) {
        std::string whole = std::string("x\ty\r\n") + c.before + "\r\nz\tw";
        HTEXT t = text(whole.c_str(), 5);
        int64_t r = 0;
        switch (c.op) {
            case SET: r = str_setfield(t, c.n, c.value); break;
            case DEL: r = str_deletefield(t, c.n); break;
            case CLEAR: r = str_clearfield(t, c.n); break;
            case CUT: r = str_cutfields(t, c.n); break;
            case GOTO: r = str_gotofield(t, c.n); break;
            case GOTOEND: r = str_gotofieldend(t, c.n); break;
        }
        std::string what = std::string(names[c.op]) + " " + c.before + " " + std::to_string(c.n);
        EXPECT_EQ(all(t), std::string("x\ty\r\n") + c.after + "\r\nz\tw") << what;
        EXPECT_EQ(r, c.result) << what;
        if (c.cur >= 0) {
            EXPECT_EQ(text_getcur(t), 5 + c.cur) << what;
        }
    }
}

TEST_F(StrField, EditingFieldsMore) {
    HTEXT t = text("a\tb\tc");
    EXPECT_EQ(str_setfieldint(t, 2, -15), 1);
    EXPECT_EQ(all(t), "a\t-15\tc");
    // The value may come from a text (its field under the cursor), even the same text.
    HTEXT src = text("p\tqq\tr", 3);
    EXPECT_EQ(str_setfield(t, 1, src), 1);
    EXPECT_EQ(all(t), "qq\t-15\tc");
    text_setcur(t, 4);
    EXPECT_EQ(str_setfield(t, 3, t), 1);
    EXPECT_EQ(all(t), "qq\t-15\t-15");

    HTEXT s = text("ab\tcd", 0);
    EXPECT_EQ(str_skipfield(s), 1);
    EXPECT_EQ(text_getcur(s), 2);
    EXPECT_EQ(str_skipfield(s), 1);  // already at the end of the field
    EXPECT_EQ(text_getcur(s), 2);
    text_setcur(s, 3);
    EXPECT_EQ(str_skipfield(s), 1);
    EXPECT_EQ(text_getcur(s), 5);

    // A text that refuses edits: nothing changes and the routines say so.
    HTEXT ro = text("a\tb");
    ro->rdonly = 1;
    EXPECT_EQ(str_setfield(ro, 2, "X"), 0);
    EXPECT_EQ(str_setfield(ro, 5, "X"), 0);
    EXPECT_EQ(str_clearfield(ro, 2), 0);
    EXPECT_EQ(str_deletefield(ro, 1), 0);
    EXPECT_EQ(str_replacetext(ro, "X"), nullptr);
    EXPECT_EQ(all(ro), "a\tb");
}

TEST_F(StrField, ReplaceText) {
    struct Case { const char* before; int64_t cur; const char* value; const char* after; int64_t newcur; } cases[] = {
        {"a\tbb\tc", 3, "XYZ\tq", "a\tXYZ\tc", 2},
        {"a\tbb\tc", 4, "X", "a\tX\tc", 2},  // on the TAB: the field it ends
        {"a\tbb\tc", 0, "", "\tbb\tc", 0},
        {"a\tbb\tc", 6, "Q", "a\tbb\tQ", 5},
        {"x\r\na\tb\r\ny", 5, "Z", "x\r\na\tZ\r\ny", 5},
    };
    for (const auto& c : cases) {
        HTEXT t = text(c.before, c.cur);
        EXPECT_EQ(str_replacetext(t, c.value), t) << c.before << " @" << c.cur;
        EXPECT_EQ(all(t), c.after) << c.before << " @" << c.cur;
        EXPECT_EQ(text_getcur(t), c.newcur) << c.before << " @" << c.cur;
    }
    char notatext[] = "a\tb";
    EXPECT_EQ(str_replacetext(reinterpret_cast<HTEXT>(notatext), "X"), nullptr);
    EXPECT_STREQ(notatext, "a\tb");
    EXPECT_EQ(str_replacetext(nullptr, "X"), nullptr);
}

TEST_F(StrField, SplitAndJoin) {
    struct Case { const char* before; const char* sep; bool lf; const char* after; } split[] = {
        {"a;b;c", ";", false, "a\r\nb\r\nc\r\n"},
        {"", ";", false, ""},
        {"abc", ";", false, "abc\r\n"},
        {"a;;b;", ";", false, "a\r\n\r\nb\r\n\r\n"},
        {"x,y", ",", true, "x\ny\n"},
        // "表" ends in the byte of "\": only the real one splits.
        {"\x95\x5c\\x", "\\", false, "\x95\x5c\r\nx\r\n"},
        {"a\x81\x41" "b", "\x81\x41", false, "a\r\nb\r\n"},  // a double-byte separator
    };
    for (const auto& c : split) {
        HTEXT t = text(c.before);
        if (c.lf) t->lfmode = 2;
        str_splitlines(t, c.sep);
        EXPECT_EQ(all(t), c.after) << c.before;
    }
    HTEXT semi = text("1;2");
    str_splitsemi(semi);
    EXPECT_EQ(all(semi), "1\r\n2\r\n");
    HTEXT comma = text("1,2;3");
    str_splitcomma(comma);
    EXPECT_EQ(all(comma), "1\r\n2;3\r\n");

    struct Join { const char* before; const char* after; } join[] = {
        {"a\r\nb\r\n", "a;b"},
        {"a\nb\n", "a;b"},
        {"a\r\n\r\nb", "a;b"},
        {"a\r\nb\r\nc", "a;b;c"},
        {"a", "a"},
        {"", ""},
        {"\r\n", ""},
    };
    for (const auto& c : join) {
        HTEXT t = text(c.before);
        str_joinsemi(t);
        EXPECT_EQ(all(t), c.after) << c.before;
    }
    // Splitting then joining gives back the list.
    HTEXT r = text("one;two;three");
    str_splitsemi(r);
    str_joinsemi(r);
    EXPECT_EQ(all(r), "one;two;three");

    // A text that refuses the edits ends the walk instead of finding the same place again.
    HTEXT ro = text("a;b");
    ro->rdonly = 1;
    str_splitsemi(ro);
    str_joinsemi(ro);
    EXPECT_EQ(all(ro), "a;b");
}

}  // namespace
