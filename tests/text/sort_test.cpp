// Line sorting: key kinds, stability, groups and trees, the written-back text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "text/sort.h"
#include "text/textadd.h"
#include "textutil.h"

namespace {

HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    text_insbytes(t, s.data(), static_cast<int64_t>(s.size()));
    return t;
}

std::string sorted(const std::string& s, uint32_t flags, uint32_t tag = 0, uint32_t tag2 = 0, bool crmode = false) {
    HTEXT t = text_of(s);
    if (crmode) t->lineflags[0] |= TLF0_CRMODE;
    text_sort(t, 0, -1, flags, tag, tag2);
    std::string r = tcontent(t);
    text_free(t);
    return r;
}

}  // namespace

using TextSort = TextTest;

TEST_F(TextSort, KeyKinds) {
    struct Case {
        const char* name;
        std::string in;
        uint32_t flags;
        std::string out;
        bool crmode = false;  // a lone CR ends a line too
    };
    // Shift-JIS: あ 82A0, ア 8341, 漢 8ABF, half-width ｱ B1: unsigned byte order.
    const std::string A = "\x82\xa0", KA = "\x83\x41", KAN = "\x8a\xbf", HA = "\xb1";
    const Case cases[] = {
        {"whole line, prefix first", "abc\nab\nb\na\n", 0, "a\nab\nabc\nb\n"},
        {"upper case first", "b\nB\na\nA\n", 0, "A\nB\na\nb\n"},
        {"nocase keeps order", "b\nB\na\nA\n", SORT_NOCASE, "a\nA\nb\nB\n"},
        {"descending stable", "1\tx\n2\ty\n1\tz\n", 1 | SORT_DESC, "2\ty\n1\tx\n1\tz\n"},
        {"tab field 2", "a\t3\nb\t1\nc\t2\n", 2, "b\t1\nc\t2\na\t3\n"},
        {"missing field first", "a\tz\nb\nc\ty\n", 2, "b\nc\ty\na\tz\n"},
        {"bytes: 10 before 9", "9\n10\n", 0, "10\n9\n"},
        {"number: 9 before 10", "9\n10\n-3\n", 1 | SORT_NUM, "-3\n9\n10\n"},
        {"base 36", "z\n10\n9\n", 1 | SORT_NUM36, "9\nz\n10\n"},
        // A line without the key field keeps the line itself as its key.
        {"number of a line without the field", "a\t3\n5\n2\t1\n", 2 | SORT_NUM, "2\t1\na\t3\n5\n"},
        {"base 36 of a line without the field", "a\t3\nz\n", 2 | SORT_NUM36, "a\t3\nz\n"},
        {"length", "ccc\t\na\t\nbb\t\n", 1 | SORT_LENGTH, "a\t\nbb\t\nccc\t\n"},
        {"second key descending", "1\ta\n2\tb\n1\tc\n", 1 | (2 << 8) | SORT_DESC2, "1\tc\n1\ta\n2\tb\n"},
        {"csv quoted comma", "x,\"b,a\",1\ny,a,2\nz,\"a\",3\n", 2 | SORT_CSV, "z,\"a\",3\nx,\"b,a\",1\ny,a,2\n"},
        {"extension then name", "b.txt\na.cpp\na.txt\nc\n", 1 | SORT_EXT | SORT_EXTNAME,
         "c\na.cpp\na.txt\nb.txt\n"},
        {"japanese byte order", KAN + "\n" + HA + "\n" + KA + "\n" + A + "\nz\n", 0,
         "z\n" + A + "\n" + KA + "\n" + KAN + "\n" + HA + "\n"},
        {"crlf kept", "b\r\na\r\n", 0, "a\r\nb\r\n"},
        {"last line without break stays", "c\nb\na", 0, "b\nc\na"},
        {"cr mode", "c\rb\ra\r", 0, "a\rb\rc\r", true},
        {"cr mode, all three ends", "c\r\nb\ra\n", 0, "a\nb\rc\r\n", true},
        {"cr mode, last line without break stays", "c\rb\ra", 0, "b\rc\ra", true},
        {"lone cr ends no line otherwise", "c\rb\na\n", 0, "a\nc\rb\n"},
        {"empty", "", 0, ""},
        {"one line", "x\n", 0, "x\n"},
        {"one line no break", "x", 0, "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(sorted(c.in, c.flags, 0, 0, c.crmode), c.out) << c.name;
}

TEST_F(TextSort, TaggedKey) {
    uint32_t id = id_pack("k");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(sorted("a\tk:2\nb\tk:1\nc\n", 0, id), "c\nb\tk:1\na\tk:2\n");
}

TEST_F(TextSort, CsvFields) {
    const char* line = "a,\"b,c\"x,,d\r\n";
    EXPECT_STREQ(str_csvfield(line, 1), line);
    EXPECT_EQ(str_csvfieldlen(str_csvfield(line, 2)), 6);  // "b,c"x
    EXPECT_EQ(str_csvfieldlen(str_csvfield(line, 3)), 0);
    EXPECT_EQ(str_csvfieldlen(str_csvfield(line, 4)), 1);
    EXPECT_EQ(str_csvfield(line, 5), nullptr);
    EXPECT_EQ(str_csvfield(line, 0), nullptr);
    EXPECT_EQ(str_csvfieldlen(nullptr), 0);
}

// The text against a stable sort of a model with the same key rule.
TEST_F(TextSort, MatchesStableSortModel) {
    std::mt19937 rng(7);
    struct Mode {
        uint32_t flags;
        int kind;  // 0 bytes, 1 nocase, 2 number
    };
    const Mode modes[] = {{2, 0}, {2 | SORT_DESC, 0}, {2 | SORT_NOCASE, 1}, {2 | SORT_NUM, 2}, {2 | SORT_NUM | SORT_DESC, 2}};
    for (const Mode& m : modes) {
        for (int round = 0; round < 60; ++round) {
            const bool cr = round % 2;  // CR mode, where a lone CR ends a line as well
            int n = static_cast<int>(rng() % 40);
            std::vector<std::string> lines;
            for (int i = 0; i < n; ++i) {
                std::string key;
                int kl = static_cast<int>(rng() % 3);
                if (m.kind == 2) key = std::to_string(static_cast<int>(rng() % 21) - 10);
                else {
                    static const char* const pieces[] = {"a", "A", "b", "B", "\x82\xa0"};  // whole characters
                    for (int j = 0; j < kl; ++j) key += pieces[rng() % 5];
                }
                static const char* const ends[] = {"\r\n", "\n", "\r"};
                lines.push_back(std::to_string(i) + "\t" + key + ends[rng() % (cr ? 3 : 2)]);
            }
            std::string in;
            for (auto& l : lines) in += l;
            auto keyof = [&](const std::string& l) {
                std::string k = l.substr(l.find('\t') + 1);
                k = k.substr(0, k.find_first_of("\r\n"));
                if (m.kind == 1) std::transform(k.begin(), k.end(), k.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
                return k;
            };
            int dir = (m.flags & SORT_DESC) ? -1 : 1;
            std::vector<std::string> model = lines;
            std::stable_sort(model.begin(), model.end(), [&](const std::string& a, const std::string& b) {
                std::string x = keyof(a), y = keyof(b);
                int r;
                if (m.kind == 2) r = std::stoi(x) < std::stoi(y) ? -1 : std::stoi(x) > std::stoi(y);
                else r = std::string_view(x).compare(y) < 0 ? -1 : x == y ? 0 : 1;
                return r * dir < 0;
            });
            std::string want;
            for (auto& l : model) want += l;
            ASSERT_EQ(sorted(in, m.flags, 0, 0, cr), want) << "flags " << std::hex << m.flags << " round " << round;
        }
    }
}

TEST_F(TextSort, LineRangeAndCursor) {
    HTEXT t = text_of("z\nc\nb\na\ny\n");
    text_setcur(t, 2);  // on "c"
    text_sort(t, 2, 4, 0, 0, 0);
    EXPECT_EQ(tcontent(t), "z\na\nb\nc\ny\n");
    EXPECT_EQ(text_getcur(t), 6);  // "c" went from line 2 to line 4
    EXPECT_TRUE(gap_sound(t));
    text_free(t);
}

TEST_F(TextSort, Groups) {
    const std::string in = "00lead\n01b\n02b1\n02b2\n01a\n02a1\n01c\n";
    EXPECT_EQ(sorted(in, SORT_GROUP), "00lead\n01a\n02a1\n01b\n02b1\n02b2\n01c\n");
    // Group-count mode: by number of members.
    EXPECT_EQ(sorted(in, SORT_GROUP | SORT_THREAD | SORT_DESC), "00lead\n01b\n02b1\n02b2\n01a\n02a1\n01c\n");
    EXPECT_EQ(sorted(in, SORT_GROUP | SORT_THREAD), "00lead\n01c\n01a\n02a1\n01b\n02b1\n02b2\n");
}

TEST_F(TextSort, TreeSortsSiblingsUnderParents) {
    const std::string in = "01b\n02y\n03q\n02x\n01a\n02z\n";
    EXPECT_EQ(sorted(in, SORT_TREE), "01a\n02z\n01b\n02x\n02y\n03q\n");
}

TEST_F(TextSort, LevelOneRewrite) {
    EXPECT_EQ(sorted("02b\n01c\n03a\n", SORT_LEVEL1), "01a\n01b\n01c\n");
}

// Replies go under what they answer, one level deeper per step, also by a later reference.
TEST_F(TextSort, ThreadingPlacesRepliesUnderTheirMessages) {
    const std::string in =
        "01\t<c>\t<b>\t0\n"
        "01\t<b>\t<a>\t1\n"
        "01\t<a>\t\t2\n"
        "01\t<d>\t\t3\n"
        "03\t<e>\t<zz> <a>\t4\n";
    EXPECT_EQ(sorted(in, SORT_THREAD | 2 | (4 << 8)),
              "01\t<a>\t\t2\n"
              "02\t<e>\t<zz> <a>\t4\n"
              "02\t<b>\t<a>\t1\n"
              "03\t<c>\t<b>\t0\n"
              "01\t<d>\t\t3\n");
    // Two messages naming each other: no endless moving.
    const std::string loop = "01\t<a>\t<b>\t1\n01\t<b>\t<a>\t2\n";
    std::string out = sorted(loop, SORT_THREAD | 2 | (4 << 8));
    EXPECT_EQ(out.size(), loop.size());
}

TEST_F(TextSort, RestrictedRangeSortsOnlyVisibleLines) {
    HTEXT t = text_of("z\nc\nb\na\ny\n");
    t->markstart = 2;
    t->markend = 8;  // "c\nb\na\n"
    t->restricted = 1;
    text_sort(t, 0, -1, 0, 0, 0);
    t->restricted = 0;
    EXPECT_EQ(tcontent(t), "z\na\nb\nc\ny\n");
    text_free(t);
}

TEST_F(TextSort, PropsRecord) {
    HTEXT props = text_new();
    rec_setint(props, 626117, static_cast<int32_t>(2 | SORT_NUM));
    HTEXT t = text_of("a\t10\nb\t9\nc\t-1\n");
    text_sortprops(t, props);
    EXPECT_EQ(tcontent(t), "c\t-1\nb\t9\na\t10\n");
    text_free(t);
    text_free(props);
}
