#include "text/textstr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "text/str.h"
#include "textutil.h"

namespace {

struct TextStrTest : TextTest {};

HTEXT text_of(const std::string& s, int64_t cur) {
    HTEXT t = text_new();
    text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    text_setcur(t, cur);
    return t;
}

std::string field(const void* x) {
    int64_t n = -1;
    const char* p = text_fieldptr(x, &n);
    return p ? std::string(p, n) : "(null)";
}

std::string line(const void* x) {
    int64_t n = -1;
    const char* p = text_line(x, &n);
    return p ? std::string(p, n) : "(null)";
}

// The field at a position, found in the whole content.
std::string model_field(const std::string& all, size_t pos) {
    size_t s = pos;
    while (s > 0 && all[s - 1] != '\n' && all[s - 1] != '\t') s--;
    size_t e = s;
    while (e < all.size() && all[e] != '\n' && all[e] != '\t') e++;
    if (e < all.size() && all[e] == '\n' && e > s && all[e - 1] == '\r') e--;
    return all.substr(s, e - s);
}

// ---- Forms ----

TEST_F(TextStrTest, FieldAndLineForms) {
    struct Case {
        std::string content;
        int64_t cur;
        std::string field;
    };
    const std::vector<Case> cases = {
        {"a\tbc\td", 3, "bc"},          // on the "c"
        {"a\tbc\td", 2, "bc"},          // just after the first TAB
        {"a\tbc\td", 4, "bc"},          // on the TAB that ends it
        {"a\tbc\td", 0, "a"},
        {"a\tbc\td", 6, "d"},           // at the end
        {"a b\r\nnext", 1, "a b"},      // no TAB: the line without its break
        {"x\r\ny\tz\r\n", 5, "z"},
        {"p\tq\rr\ns", 3, "q\rr"},      // a lone CR does not end a text's field
        {"a\t\tb", 2, ""},              // an empty field
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        HTEXT t = text_of(c.content, c.cur);
        EXPECT_EQ(field(t), c.field) << c.content << " @" << c.cur;
        EXPECT_EQ(str_len(t), static_cast<int64_t>(c.field.size()));
        char* d = text_fielddup(t);
        EXPECT_EQ(std::string(d), c.field);
        mem_free(d);
        text_free(t);
    }
    EXPECT_EQ(field("x\ty"), "x");
    EXPECT_EQ(line("x\ty"), "x\ty");
    EXPECT_EQ(field("x\ry"), "x");
    EXPECT_STREQ(text_lineptr_cur("x\ty"), "x\ty");
}

TEST_F(TextStrTest, FieldsStayOnTheirSideOfTheGap) {
    // Insert a middle line: the gap then sits between the lines.
    HTEXT t = text_of("aa\tbb\r\ncc\tdd", 0);
    text_setcur(t, 7);
    text_insert(t, "xx\tyy\r\n", 0);
    ASSERT_EQ(tcontent(t), "aa\tbb\r\nxx\tyy\r\ncc\tdd");
    ASSERT_TRUE(gap_sound(t));
    ASSERT_LT(t->gapend, t->buffsize) << "the gap lies between lines";
    for (int64_t log = 0; log <= text_len(t); log++) {
        int64_t n = 0;
        const char* p = text_fieldat(t, text_physpos(t, log), &n);
        ASSERT_NE(p, nullptr);
        std::string got(p, n);
        EXPECT_EQ(got, model_field(tcontent(t), static_cast<size_t>(log))) << "at " << log;
    }
    int64_t n = 5;
    EXPECT_EQ(text_fieldat(nullptr, 0, &n), nullptr);
    EXPECT_EQ(n, 0);
    text_free(t);
}

TEST_F(TextStrTest, EachOperationTakesItsForm) {
    // The cursor stands on "d", inside the second field of the second line.
    const std::string all = "first\r\n\x82\xA0" "b\tcd\te\r\nlast";
    HTEXT t = text_of(all, 12);
    ASSERT_EQ(all[12], 'd');
    // Line form.
    EXPECT_EQ(std::string(text_lineptr_cur(t), 8), "\x82\xA0" "b\tcd\te");
    char* l = text_linedup(t);
    EXPECT_STREQ(l, "\x82\xA0" "b\tcd\te");
    mem_free(l);
    uint16_t* lw = text_linedupw(t);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(lw)), u"\u3042b\tcd\te");
    mem_free(lw);
    EXPECT_EQ(text_fieldmatch("x\tcd\te", t, 0), 0);  // b is taken whole
    EXPECT_EQ(text_fieldmatch("\x82\xA0" "b\tcd\te", t, 0), 0);
    // Field form.
    EXPECT_EQ(field(t), "cd");
    uint16_t* fw = text_fieldw(t);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(fw)), u"cd");
    mem_free(fw);
    EXPECT_EQ(text_cmp(t, "cd"), 0);
    EXPECT_EQ(text_fieldmatch(t, "CD", TCF_NOCASE), 1);
    EXPECT_EQ(text_fieldcol(t, 1), 1);
    EXPECT_EQ(text_fieldcol(t, 5), 2);
    // Whole form.
    EXPECT_EQ(text_anylen(t), static_cast<int64_t>(all.size()));
    char* w = text_dupbytes(t);
    EXPECT_EQ(std::string(w), all);
    mem_free(w);
    EXPECT_EQ(text_anylen("abc"), 3);
    EXPECT_EQ(text_anylen(nullptr), 0);
    text_free(t);
}

TEST_F(TextStrTest, FieldColumnsAlignToCharacterStarts) {
    HTEXT t = text_of("z\ta\x82\xA0" "b\tq", 2);  // field "aあb"
    struct Case {
        int64_t n, want;
    };
    for (Case c : std::vector<Case>{{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 4}, {9, 4}, {-3, 0}})
        EXPECT_EQ(text_fieldcol(t, c.n), c.want) << c.n;
    EXPECT_EQ(text_fieldcol(nullptr, 3), 0);
    text_free(t);
}

TEST_F(TextStrTest, BufferPointers) {
    HTEXT t = text_of("line1\r\nline2\r\n", 0);
    text_setcur(t, 7);
    text_insert(t, "mid\r\n", 0);
    ASSERT_NE(t->gapend, t->buffsize);
    char* p = text_posptr(t, 12);
    EXPECT_EQ(std::string(p, 5), "line2");
    EXPECT_EQ(text_posptr(t, -1), nullptr);
    EXPECT_EQ(text_posptr(t, 99), nullptr);
    char* dup = text_dupbytes(t);
    EXPECT_STREQ(dup, "line1\r\nmid\r\nline2\r\n");
    mem_free(dup);
    int64_t rec[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(text_bufinfo(t, rec), 1);
    EXPECT_EQ(rec[0], -1);  // the macro API's own words stay
    EXPECT_EQ(rec[2], 0);
    EXPECT_EQ(rec[3], static_cast<int64_t>(t->gapstart));
    EXPECT_EQ(rec[4], static_cast<int64_t>(t->gapend));
    EXPECT_EQ(rec[5], static_cast<int64_t>(t->buffsize));
    EXPECT_EQ(text_bufinfo(nullptr, rec), 0);
    char* c = text_contigat(t, 7);
    EXPECT_EQ(t->gapend, t->buffsize);
    EXPECT_STREQ(c, "mid\r\nline2\r\n");
    EXPECT_EQ(text_topptr(t), t->buf);
    text_free(t);
}

TEST_F(TextStrTest, DupbytesIgnoresTheVisibleRangeAndRecordsGetNoNul) {
    HTEXT t = text_of("head\r\n\r\nbody", 6);
    text_restrict(t, 1 | 0x40);  // visible from the cursor
    ASSERT_EQ(text_rangestart(t), 6);
    char* d = text_dupbytes(t);
    EXPECT_STREQ(d, "head\r\n\r\nbody");
    mem_free(d);
    text_free(t);
    HTEXT r = text_new();
    text_setrecsize(r, 4);
    text_insert(r, "abcdefgh", TI_BYTES | 8);
    d = text_dupbytes(r);
    EXPECT_EQ(std::string(d, 8), "abcdefgh");
    mem_free(d);
    text_free(r);
    EXPECT_EQ(text_dupbytes(nullptr), nullptr);
}

// ---- Comparison and matching ----

TEST_F(TextStrTest, Comparisons) {
    EXPECT_LT(text_cmp("abc", "abd"), 0);
    EXPECT_EQ(text_cmp("ab", "abc"), -1);
    EXPECT_EQ(text_cmp("abc", "ab"), 1);
    EXPECT_EQ(text_cmp(nullptr, ""), 0);
    EXPECT_EQ(text_cmp(nullptr, nullptr), 0);
    EXPECT_EQ(text_cmp(nullptr, "a"), -1);
    EXPECT_EQ(text_cmp("a", nullptr), 1);
    EXPECT_EQ(text_cmp("ab\tz", "ab\ty"), 0);  // fields only
    EXPECT_EQ(text_cmpi("ABC", "abc"), 0);
    EXPECT_NE(text_cmp("ABC", "abc"), 0);
    EXPECT_EQ(text_cmpfieldsf("a\\b", "a/b", TCF_PATH), 0);
    EXPECT_EQ(text_cmpfieldsf("A\\b", "a/B", TCF_PATH), 0);
    EXPECT_NE(text_cmpfieldsf("a\\b", "a/b", TCF_NOCASE), 0);
    EXPECT_EQ(text_cmpfieldsf("Ab", "aB", TCF_NOCASE), 0);
    EXPECT_EQ(text_cmpfields("abcX", "abcY", 3, 0), 0);
    EXPECT_NE(text_cmpfields("abcX", "abcY", -1, 0), 0);
    EXPECT_EQ(text_cmpfields("ABCx", "abcy", 3, TCF_NOCASE), 0);
    // A text compares by its field at the cursor.
    HTEXT t = text_of("k\tValue\tz", 3);
    EXPECT_EQ(text_cmpi(t, "value"), 0);
    EXPECT_EQ(text_cmp("Value", t), 0);
    text_free(t);
}

TEST_F(TextStrTest, FieldMatching) {
    struct Case {
        const char* field;
        const char* b;
        uint32_t flags;
        int want;
    };
    const Case cases[] = {
        {"cat", "cat", 0, 1},
        {"cat", "CAT", 0, 0},
        {"cat", "CAT", TCF_NOCASE, 1},
        {"the cat sat", "cat", TCF_WORD, 1},
        {"concat", "cat", TCF_WORD, 0},
        {"cats", "cat", TCF_WORD, 0},
        {"a_cat", "cat", TCF_WORD, 0},
        {"The CAT", "cat", TCF_WORD | TCF_NOCASE, 1},
        {"the cat sat", "cat", 0, 0},          // without the word flag only equality
        {"cat\tother", "cat", 0, 1},           // the field of a
        {"x cat", "cat\tzz", TCF_WORD, 0},     // b in line form keeps its TAB
        {"\x83\x41" "cat", "cat", TCF_WORD, 1},  // after ア, whose trail byte is "A"
        {"", "", 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(text_fieldmatch(c.field, c.b, c.flags), c.want) << c.field << " / " << c.b;
    EXPECT_EQ(text_fieldmatch(nullptr, "a", 0), 0);
    HTEXT t = text_of("id\tthe cat", 4);
    EXPECT_EQ(text_fieldmatch(t, "cat", TCF_WORD), 1);
    text_free(t);
}

// ---- Reading back from the cursor ----

TEST_F(TextStrTest, PoppingBytesBackFromTheCursor) {
    HTEXT t = text_of(std::string("\x01\x02\x03\x04\xFF\xFE", 6), 4);
    EXPECT_EQ(text_popint32(t), 0x04030201u);
    EXPECT_EQ(text_getcur(t), 0);
    EXPECT_EQ(text_popbyte(t), 0);  // at the start: 0, cursor in place
    EXPECT_EQ(text_getcur(t), 0);
    text_setcur(t, 6);
    EXPECT_EQ(text_popword16(t), 0xFEFF);
    EXPECT_EQ(text_popbyte(t), 4);
    EXPECT_EQ(text_getcur(t), 3);
    EXPECT_EQ(text_popint32b(t), 0u);  // fewer than 4 before the cursor
    EXPECT_EQ(text_getcur(t), 3);
    EXPECT_EQ(text_popbyte(nullptr), 0);
    text_free(t);
}

// ---- Whole-text assignment ----

TEST_F(TextStrTest, AssignCopiesContentCursorAndFile) {
    HTEXT src = text_of("header\r\n\r\nbody text", 14);
    src->filename = strdup("/tmp/x.txt");
    src->hasname = 1;
    src->code = 27942;
    src->newline = 2;
    src->filetime[0] = 1234;
    HTEXT dst = text_of("old", 1);
    dst->filename = strdup("/tmp/old.txt");  // replaced without a leak
    EXPECT_EQ(text_assign(dst, src), 1);
    EXPECT_EQ(tcontent(dst), "header\r\n\r\nbody text");
    EXPECT_EQ(text_getcur(dst), 14);
    EXPECT_STREQ(dst->filename, "/tmp/x.txt");
    EXPECT_NE(dst->filename, src->filename);
    EXPECT_EQ(dst->hasname, 1u);
    EXPECT_EQ(dst->code, 27942u);
    EXPECT_EQ(dst->newline, 2u);
    EXPECT_EQ(dst->filetime[0], 1234u);

    // A restricted source gives its visible part, the cursor counted from there.
    text_setcur(src, 10);
    text_restrict(src, 1 | 0x40);
    text_setcur(src, 12);
    EXPECT_EQ(text_assign(dst, src), 1);
    EXPECT_EQ(tcontent(dst), "body text");
    EXPECT_EQ(text_getcur(dst), 2);

    // A target that may not change keeps its content.
    HTEXT ro = text_of("keep", 0);
    ro->rdonly = 1;
    EXPECT_EQ(text_assign(ro, src), 0);
    EXPECT_EQ(tcontent(ro), "keep");
    EXPECT_EQ(text_assign(dst, dst), 1);
    EXPECT_EQ(tcontent(dst), "body text");
    EXPECT_EQ(text_assign(nullptr, src), 0);
    EXPECT_EQ(text_assign(dst, nullptr), 0);
    EXPECT_EQ(text_assign(dst, "from a string"), 1);
    EXPECT_EQ(tcontent(dst), "from a string");
    text_free(ro);
    text_free(dst);
    text_free(src);
}

// ---- Pointer arrays ----

TEST_F(TextStrTest, PointerArrays) {
    HTEXT a = text_new();
    text_setrecsize(a, 8);
    int x[4];
    for (int& e : x) EXPECT_EQ(text_pushptr(a, &e), 8);
    EXPECT_EQ(text_getcur(a), 32);
    EXPECT_EQ(text_ptrrec(a, 1), &x[0]);
    EXPECT_EQ(text_ptrrec(a, 4), &x[3]);
    EXPECT_EQ(text_ptrrec(a, 5), nullptr);
    EXPECT_EQ(text_ptrrec(a, 0), nullptr);
    EXPECT_EQ(text_ptrfromend(a, 0), &x[3]);
    EXPECT_EQ(text_ptrfromend(a, 3), &x[0]);
    EXPECT_EQ(text_ptrfromend(a, 4), nullptr);
    EXPECT_EQ(text_unshiftptr(a, &x[3]), 8);
    EXPECT_EQ(text_ptrrec(a, 1), &x[3]);
    EXPECT_EQ(text_removeptr(a, &x[3]), 8);  // the first record holding it
    EXPECT_EQ(text_ptrrec(a, 1), &x[0]);
    EXPECT_EQ(text_ptrfromend(a, 0), &x[3]);
    EXPECT_EQ(text_removeptr(a, nullptr), 0);
    EXPECT_EQ(text_delptr(a, 2), 8);
    EXPECT_EQ(text_ptrrec(a, 2), &x[2]);
    EXPECT_EQ(text_delptr(a, 9), 0);
    EXPECT_EQ(text_popptr(a, 0), 8);
    EXPECT_EQ(text_ptrfromend(a, 0), &x[2]);
    EXPECT_EQ(text_popptr(a, 2), 0);
    EXPECT_EQ(text_len(a), 16);
    text_free(a);
}

TEST_F(TextStrTest, FreeingTheTextsOfAnArray) {
    HTEXT a = text_new();
    text_setrecsize(a, 8);
    HTEXT kept = text_new();
    text_addref(kept);  // one reference for us, one for the array
    HTEXT gone = text_new();
    text_pushptr(a, kept);
    text_pushptr(a, gone);
    EXPECT_EQ(text_freeptrs(a), 1);
    EXPECT_EQ(kept->refcount, 1);
    EXPECT_EQ(text_len(a), 16) << "the array itself stays";
    EXPECT_EQ(text_freeptrs(nullptr), 0);
    text_free(kept);
    text_free(a);
}

// ---- Null main arguments ----

TEST_F(TextStrTest, NullArguments) {
    int64_t n = 7;
    EXPECT_EQ(text_fieldptr(nullptr, &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(text_lineptr_cur(nullptr), nullptr);
    EXPECT_EQ(text_fielddup(nullptr), nullptr);
    EXPECT_EQ(text_linedupw(nullptr), nullptr);
    EXPECT_EQ(text_topptr(nullptr), nullptr);
    EXPECT_EQ(text_contigat(nullptr, 0), nullptr);
    EXPECT_EQ(text_posptr(nullptr, 0), nullptr);
    EXPECT_EQ(text_pushptr(nullptr, &n), 0);
    EXPECT_EQ(text_ptrrec(nullptr, 1), nullptr);
    EXPECT_EQ(text_ptrfromend(nullptr, 0), nullptr);
    EXPECT_EQ(text_delptr(nullptr, 1), 0);
    EXPECT_EQ(text_popptr(nullptr, 0), 0);
    EXPECT_EQ(text_removeptr(nullptr, &n), 0);
    EXPECT_EQ(text_popint32(nullptr), 0u);
    // A text without a buffer has empty forms.
    HTEXT t = text_alloc();
    EXPECT_EQ(text_fieldptr(t, &n), nullptr);
    EXPECT_EQ(text_linedup(t), nullptr);
    EXPECT_EQ(text_dupbytes(t), nullptr);
    EXPECT_EQ(text_topptr(t), nullptr);
    text_free(t);
}

}  // namespace
