// Saves convert and write large texts in pieces; the file must hold exactly the bytes of
// the whole-text conversion (text_encodedcopy), for every code and line break, wherever
// the pieces and the gap fall, and a failure part-way must leave the old file whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/fileutil.h"
#include "settings/cfgsys.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "text/textutil.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t MB = size_t{1} << 20;

const uint32_t CODES[] = {CODE_NONE, CODE_SJIS,  CODE_SJISEX, CODE_EUC,  CODE_JIS,   CODE_UTF,
                          CODE_UTFB, CODE_UNI,   CODE_UNIB,   CODE_UNIBE, CODE_EURO, CODE_ASCII};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Internal-code text of every kind the writers treat apart: the code page's characters,
// three-byte forms (é, a surrogate pair, the forms of Shift-JIS's single bytes), half-width
// kana with sound marks, CR LF, lone LF and lone CR.
std::string corpus_unit() {
    std::string utf8 = slurp(fs::path(VV_TEST_DATA) / "code" / "cp932.txt");
    HTEXT d = code_decode(utf8.data(), static_cast<int64_t>(utf8.size()), CODE_UTF);
    std::string s = tcontent(d);
    text_free(d);
    s += slurp(fs::path(VV_TEST_DATA) / "code" / "utf8_emoji_internal.txt");
    s += slurp(fs::path(VV_TEST_DATA) / "code" / "sjis_singles_internal.txt");
    s += "x\x80\x41\x6Dy \xB6\xDE\xCA\xDF\xB3\xDE\xB1\xDE\r\nlf only\nlone cr\r\r\r\n\x82\xA0\x82\xA2\r\n";
    return s;
}

// Bytes of any kind, the broken ones included, weighted so that the writers' special cases
// (leads before line breaks, three-byte forms, sound marks) come often.
std::string random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    const unsigned char picks[] = {'a', ' ', '\t', '\r', '\n', 0x41, 0x7E, 0x82, 0x81, 0x9F, 0xE0, 0xFC,
                                   0xA0, 0x80, 0xB6, 0xDE, 0xDF, 0xCA, 0xFD, 0xFF, 0x40, 0xA2, 0x00, 0x1B};
    std::string s(n, 0);
    for (size_t i = 0; i < n; i++) {
        uint32_t r = rng();
        s[i] = static_cast<char>((r & 3) ? picks[(r >> 2) % sizeof picks] : (r >> 8) & 0xFF);
    }
    return s;
}

class SavePiecesTest : public TextTest {
protected:
    fs::path root;
    HTEXT t = nullptr;
    size_t oldpiece = 0;

    void SetUp() override {
        TextTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-savepieces-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        cfg_sys_reset();
        t = text_newbigdoc();
        t->checkcodes = 0;
        oldpiece = text_savepiece(0);
    }
    void TearDown() override {
        text_savepiece(oldpiece);
        text_free(t);
        cfg_sys_reset();
        fs::remove_all(root);
    }
    fs::path P(const std::string& name) const { return root / name; }

    // The content, with the gap at the logical place gap (past the end: at the end).
    void fill(const std::string& s, size_t gap = SIZE_MAX) {
        text_rewind(t);
        text_delete(t, text_len(t));
        text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        if (gap < s.size()) {
            // The buffer laid out by hand: the gap exactly there.
            const size_t G = 4093;
            ASSERT_TRUE(text_initbuf(t, s.size() + G));
            memcpy(t->buf, s.data(), gap);
            memcpy(t->buf + gap + G, s.data() + gap, s.size() - gap);
            t->gapstart = gap;
            t->gapend = gap + G;
        }
        ASSERT_EQ(tcontent(t), s);
    }

    // The whole-text conversion as the file must hold it.
    std::string reference() {
        HTEXT c = text_encodedcopy(t, 0);
        std::string s = c ? tcontent(c) : tcontent(t);
        text_free(c);
        return s;
    }

    // Saves in every code and line break and compares with the whole-text conversion.
    void every_code(const std::string& what) {
        for (uint32_t code : CODES)
            for (uint32_t nl : {0u, 1u, 2u}) {
                SCOPED_TRACE(what + " code " + std::to_string(code) + " newline " + std::to_string(nl));
                t->code = code;
                t->newline = nl;
                std::string want = reference();
                fs::path out = P("out.txt");
                ASSERT_EQ(text_saveas(t, out.c_str()), 1);
                std::string got = slurp(out);
                ASSERT_EQ(got.size(), want.size());
                if (got != want) {
                    size_t i = 0;
                    while (got[i] == want[i]) i++;
                    FAIL() << "first difference at byte " << i;
                }
            }
    }
};

// Several megabytes in pieces of 1 MiB: a piece end falls inside a double-byte character,
// inside CR LF, inside a three-byte form and between a kana and its sound mark, and so
// does the gap.
TEST_F(SavePiecesTest, LargeTextsEqualTheWholeTextConversion) {
    text_savepiece(MB);
    std::string unit = corpus_unit();
    std::string s;
    while (s.size() < 5 * MB + 4096) s += unit;
    // Each patch starts with a byte below 0x40, so what follows it starts a character.
    auto patch = [&](size_t at, const std::string& bytes) { s.replace(at, bytes.size(), bytes); };
    patch(MB - 2, "\t\x82\xA0");            // あ across the first piece end
    patch(2 * MB - 1, "\r\n");              // CR LF across the second
    patch(3 * MB - 3, "\t\x80\x41\x6D");   // é's three-byte form across the third
    patch(4 * MB - 2, "\t\xB6\xDE");        // ｶﾞ across the fourth, widened to ガ in ISO-2022-JP
    patch(4 * MB + 1000, "\t\x82\xA2");     // い across the gap below
    // A high surrogate waits in UTF-8 over a lead byte that takes the LF: the piece end
    // after that LF would part it from its low surrogate.
    char high[4] = {}, low[4] = {};
    code_wtomb1(0xD83D, high);
    code_wtomb1(0xDE00, low);
    patch(5 * MB - 6, "\t" + std::string(high, 3) + "\x82\n" + std::string(low, 3));
    every_code("gap at the end");
    fill(s, 4 * MB + 1002);
    every_code("gap inside a character");
}

// Broken bytes of every kind, cut into pieces of many sizes, some tiny.
TEST_F(SavePiecesTest, RandomBytesInPiecesOfAnySize) {
    struct Case {
        size_t bytes, piece;
    } cases[] = {{3000, 1}, {3000, 2}, {5000, 3}, {20000, 7}, {200000, 997}, {3 * MB, 65536}};
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE("piece " + std::to_string(c.piece));
        text_savepiece(c.piece);
        std::string s = random_bytes(c.bytes, seed++);
        fill(s, c.bytes / 3);
        every_code("random");
    }
}

// Where no piece can end (no ASCII at all) the text goes in one piece; an empty text and
// texts of a lone CR or lead byte keep their whole-text form (a byte-order mark alone, the
// CR remade, the conversion failing alike).
TEST_F(SavePiecesTest, TextsWithoutRestingPlacesAndTinyTexts) {
    text_savepiece(4096);
    std::string kanji;
    while (kanji.size() < 300000) kanji += "\x8A\xBF\x8E\x9A\x82\xA9\x82\xC8\xB6\xDE";
    fill(kanji, 150001);
    every_code("no ASCII");
    for (std::string tiny : {std::string(), std::string("\r"), std::string("a\r"), std::string("\n\r\n")}) {
        fill(tiny);
        every_code("tiny");
    }
    fill("abc\x82");
    for (uint32_t code : {CODE_EUC, CODE_JIS}) {
        t->code = code;
        EXPECT_EQ(text_encodedcopy(t, 0), nullptr);
        EXPECT_EQ(text_saveas(t, P("lead.txt").c_str()), 0);
        EXPECT_FALSE(fs::exists(P("lead.txt")));
    }
}

// A conversion or a write that fails after pieces were written leaves the old file and
// nothing else behind, and the save answers 0. Pieces of the usual size.
TEST_F(SavePiecesTest, AFailurePartWayKeepsTheOldFile) {
    std::string s;
    std::string unit = corpus_unit();
    while (s.size() < 2 * text_savepiece(0) + MB) s += unit;
    fs::path path = P("doc.txt");
    std::ofstream(path, std::ios::binary) << "old content";
    tobj_setstr(t, TP_FILENAME, path.c_str());
    t->hasname = 1;

    // The last piece ends in a lone lead byte, which EUC-JP cannot write.
    fill(s + "\x82");
    t->code = CODE_EUC;
    t->modified = 1;
    EXPECT_EQ(text_save(t), 0);
    EXPECT_EQ(slurp(path), "old content");
    EXPECT_EQ(std::set<fs::path>(fs::directory_iterator(root), {}), std::set<fs::path>{path});

    // No room after the first megabyte.
    fill(s);
    t->code = CODE_UTF;
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = {MB, old.rlim_max};
    sighandler_t oldsig = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int r = text_save(t);
    int fresh = text_saveas(t, P("fresh.txt").c_str());
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldsig);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(fresh, 0);
    EXPECT_EQ(slurp(path), "old content");
    EXPECT_EQ(std::set<fs::path>(fs::directory_iterator(root), {}), std::set<fs::path>{path});

    // Into a handle of the caller: a failed conversion marks a replacing handle failed.
    fill(s + "\x82");
    t->code = CODE_JIS;
    HANDLE h = file_open_ex(path.c_str(), GENERIC_WRITE, 0, nullptr, 1);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(text_writecoded(t, h), 0);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(slurp(path), "old content");

    // And the same text saves once it can, as the whole-text conversion gives it.
    fill(s);
    for (uint32_t nl : {0u, 2u}) {
        t->newline = nl;
        EXPECT_EQ(text_save(t), 1);
        EXPECT_TRUE(slurp(path) == reference());
    }
}

}  // namespace
