#include "search/grepidx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/cfgfixture.h"
#include "text/workdir.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

int32_t triple(const char* s) {
    auto c = [](char b) { return b <= '9' ? b - '0' + 1 : (b | 0x20) - 'a' + 11; };
    return ((c(s[0]) * 36 + c(s[1]) - 37) * 36) + c(s[2]) - 1;
}
int32_t pair(const char* s) {
    auto c = [](char b) { return b <= '9' ? b - '0' + 1 : (b | 0x20) - 'a' + 11; };
    return c(s[0]) * 36 + c(s[1]) - 37;
}

std::vector<int32_t> query(const char* s, int regex) {
    int32_t t[GIDX_TESTS];
    grepidx_query(s, t, regex);
    std::vector<int32_t> out;
    for (int32_t v : t) {
        if (!v) break;
        out.push_back(v);
    }
    return out;
}

class GrepIdxTest : public TempConfigTest {
protected:
    fs::path docs;
    HTEXT idx = nullptr;
    void SetUp() override {
        TempConfigTest::SetUp();
        docs = root / "docs";
        fs::create_directories(docs);
        idx = grepidx_new();
        ASSERT_TRUE(idx);
    }
    void TearDown() override {
        text_free(idx);
        TempConfigTest::TearDown();
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path p = docs / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // The index file of a document, found in the work folder the index object uses.
    fs::path index_of(const fs::path& p) {
        HTEXT doc = text_new();
        text_loadfile(doc, p.c_str(), TL_NOOPEN);
        HTEXT f = getworkfolder(doc, WORKDIR_ID, 0);
        std::string s = text_string(f);
        text_free(f);
        text_free(doc);
        return fs::path(s) / (p.filename().string() + ".idx");
    }
    int test(const char* s, const fs::path& p, int regex = 0) {
        SEARCHPAT* sp = text_patnew(nullptr, s, regex ? SRCH_REGEX : 0);
        grepidx_setquery(idx, sp);
        text_patfree(sp);
        return grepidx_test(idx, p.c_str());
    }
};

}  // namespace

TEST(GrepIdxQuery, Tests) {
    // Three letters: the triple, the pair of the last two, the last single; case folds.
    EXPECT_EQ(query("abc", 0), (std::vector<int32_t>{triple("abc"), pair("bc"), 'c' - 'a' + 10}));
    EXPECT_EQ(query("ABC", 0), query("abc", 0));
    // A value of 0 ends the tests: "000" is all zero, "x0" ends after the pair.
    EXPECT_TRUE(query("000abc", 0).empty());
    EXPECT_EQ(query("x0", 0), (std::vector<int32_t>{pair("x0")}));
    // Symbols, a double-byte character, the first extended character of each lead.
    EXPECT_EQ(query(" %", 0), (std::vector<int32_t>{0x10000, 0x10005}));
    EXPECT_EQ(query("\x82\xA0\xE0\x80", 0), (std::vector<int32_t>{0x20000 + 1 * 256 + 0x5F, 0x20000 + 31 * 256 + 0x3F}));
    EXPECT_EQ(query("\x80\x40\x41\x80\x40\x42\xA0\x40\x41", 0), (std::vector<int32_t>{0x80000, 0x40000}));
    // Half-width katakana and control bytes test nothing.
    EXPECT_TRUE(query("\xB1\t", 0).empty());
}

TEST(GrepIdxQuery, RegexLiteralsOnly) {
    struct Case {
        const char* re;
        std::vector<int32_t> want;
    } cases[] = {
        {"[ab]*", {}},
        {"[\x83\x5D]+", {}},  // a double-byte character whose trail is "]" stays inside
        {"\\d\\x41\\101q", {'q' - 'a' + 11 - 1}},
        {"$1a.b", {'a' - 'a' + 10, 'b' - 'a' + 10}},
        // Optional atoms and alternatives must not rule a matching file out.
        {"abc?", {pair("ab"), 'b' - 'a' + 10}},
        {"ab*c", {'a' - 'a' + 10, 'c' - 'a' + 10}},
        {"ab{0,2}", {'a' - 'a' + 10}},
        {"foo|bar", {}},
        {"(ab)?c", {}},
        {"(ab)+c", {pair("ab"), 'b' - 'a' + 10, 'c' - 'a' + 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(query(c.re, 1), c.want) << c.re;
}

TEST_F(GrepIdxTest, NeverRulesOutAPresentString) {
    std::mt19937 rng(7);
    const char* jp[] = {"\x93\xFA", "\x96\x7B", "\x8C\xEA", "\x82\xA0", "\x83\x5D", "\x81\x40", "\x88\x9F", "\xE0\x40"};
    const std::string ascii = "abcXYZ019 _-.;{}()";
    int ruled_out = 0;
    for (int f = 0; f < 6; f++) {
        std::string body;
        for (int i = 0; i < 400; i++) {
            if (rng() % 3 == 0) body += jp[rng() % 8];
            else body += ascii[rng() % ascii.size()];
            if (rng() % 40 == 0) body += f % 2 ? "\n" : "\r\n";
        }
        fs::path p = write("f" + std::to_string(f) + ".txt", body);
        for (int k = 0; k < 60; k++) {
            // A substring of 1 to 6 whole characters.
            size_t at = rng() % body.size();
            while (at && (static_cast<unsigned char>(body[at - 1]) & 0x80)) at--;  // start after a single byte
            std::string sub;
            for (size_t i = at, n = 1 + rng() % 6; i < body.size() && n; n--) {
                size_t len = (static_cast<unsigned char>(body[i]) & 0x80) ? 2 : 1;
                sub += body.substr(i, len);
                i += len;
            }
            if (sub.find_first_of("\r\n") != std::string::npos) continue;
            EXPECT_NE(test(sub.c_str(), p), 0) << sub;
        }
        ruled_out += test("\x8A\xBF", p) == 0;  // a character no file holds
        ruled_out += test("qqq", p) == 0;
    }
    EXPECT_EQ(ruled_out, 12);
}

TEST_F(GrepIdxTest, RebuildsStaleTruncatedAndForeignIndexes) {
    fs::path p = write("a.txt", "alpha beta\r\n");
    ASSERT_EQ(test("beta", p), 1);
    fs::path ip = index_of(p);
    ASSERT_TRUE(fs::exists(ip));
    EXPECT_EQ(fs::file_size(ip), size_t(GIDX_WRITTEN));
    EXPECT_EQ(test("gamma", p), 0);

    // Same size, new content and time: the next test sees the new content.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    write("a.txt", "gamma beta\r\n");
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
    EXPECT_EQ(test("gamma", p), 1);

    // A truncated index, one whose length disagrees with its count, a foreign file.
    std::string good;
    {
        std::ifstream in(ip, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // With every bit set, a valid index lets any string through: it is read, not rebuilt.
    auto all_bits = [](std::string b) {
        for (size_t i = 20; i < std::min<size_t>(b.size(), 7304); i++) b[i] = '\xFF';
        return b;
    };
    std::ofstream(ip, std::ios::binary) << all_bits(good);
    EXPECT_EQ(test("zzz", p), 1);
    // A truncated index, one longer than its count says, a foreign size field, a stale time:
    // each is rebuilt, and the rebuilt one rules "zzz" out.
    std::string longer = all_bits(good) + std::string(24, 'x');
    std::string foreign = all_bits(good);
    foreign[0] = 'X';
    std::string stale = all_bits(good);
    stale[4] ^= 1;
    for (const std::string& bad : {all_bits(good).substr(0, 100), longer, foreign, stale}) {
        std::ofstream(ip, std::ios::binary) << bad;
        EXPECT_EQ(test("zzz", p), 0) << bad.size();
        std::ifstream in(ip, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good);
    }
}

TEST_F(GrepIdxTest, HeadingsAtTheirConvertedPositions) {
    // LF line ends: the positions are those of the text made CR LF, as the searches see it.
    fs::path p = write("a.md", "# Alpha\nbody\n## Beta\n");
    ASSERT_EQ(grepidx_load(idx, p.c_str()), 1);
    int n = 0;
    const GREPIDXHEAD* h = grepidx_headings(idx, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(h[0].para, 1);
    EXPECT_EQ(h[0].pos, 0);
    EXPECT_EQ(h[1].para, 3);
    EXPECT_EQ(h[1].pos, 15);
    EXPECT_EQ(std::string("## Beta").substr(h[1].start, h[1].len), "Beta");
    EXPECT_EQ(fs::file_size(index_of(p)), size_t(GIDX_WRITTEN + 48));
    // Reloaded from the file: the same records.
    ASSERT_EQ(grepidx_load(idx, p.c_str()), 1);
    EXPECT_EQ(grepidx_headings(idx, &n)[1].pos, 15);

    // A NUL early: an index without headings.
    fs::path b = write("b.md", std::string("# Alpha\n\0x\n## Beta\n", 20));
    ASSERT_EQ(grepidx_load(idx, b.c_str()), 1);
    EXPECT_EQ(grepidx_headings(idx, &n), nullptr);
    EXPECT_EQ(n, 0);
    // A missing file, an empty query.
    EXPECT_EQ(grepidx_load(idx, (docs / "none.txt").c_str()), 0);
    EXPECT_EQ(test("[a]", p, 1), -1);
}

// Building an index reads and decodes the file once: the text it was built from goes to the
// search that follows, as a fresh load and decode gives it; a valid index hands nothing over.
TEST_F(GrepIdxTest, BuiltTextGoesToTheSearch) {
    const fs::path p = write("doc.txt", "line one\nsecond \x82\xA0 line\n");
    EXPECT_EQ(test("second", p), 1);
    HTEXT built = grepidx_take_text(idx, p.c_str());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(grepidx_take_text(idx, p.c_str()), nullptr);  // taken once
    HTEXT fresh = text_newdoc();
    ASSERT_TRUE(text_loadfile(fresh, p.c_str(), 0));
    tobj_command(fresh, TC_DECODE);
    tobj_command(fresh, TC_EOLREPAIR);
    EXPECT_EQ(text_string(built), text_string(fresh));
    text_free(built);
    text_free(fresh);
    EXPECT_EQ(test("second", p), 1);
    EXPECT_EQ(grepidx_take_text(idx, p.c_str()), nullptr);  // read from the index file
    const fs::path q = write("other.txt", "nothing here\n");
    EXPECT_EQ(test("second", q), 0);
    EXPECT_EQ(grepidx_take_text(idx, p.c_str()), nullptr);  // another file's build
    HTEXT other = grepidx_take_text(idx, q.c_str());
    EXPECT_NE(other, nullptr);
    text_free(other);
}

// The index is written byte for byte. These letters alone set the bits that make the
// header's letter bytes A0 BE 42, the form of an extended character, which a text save of
// the header writes in a shorter form: that index would never be valid and be built again
// on every search.
TEST_F(GrepIdxTest, HeaderBytesAreWrittenAsTheyStand) {
    const fs::path p = write("letters.txt", "d f h i j k l n p u\n");
    for (int round = 0; round < 3; round++) {
        EXPECT_EQ(test("d", p), 1);
        EXPECT_EQ(fs::file_size(index_of(p)), uintmax_t(GIDX_WRITTEN)) << "round " << round;
        HTEXT built = grepidx_take_text(idx, p.c_str());
        EXPECT_EQ(built != nullptr, round == 0) << "round " << round;  // built once, then read
        text_free(built);
    }
    std::ifstream f(index_of(p), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(21, 3), "\xA0\xBE\x42");
}
