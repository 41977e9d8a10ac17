// Detection of the code of loaded bytes: a table of fixtures in every code, with and
// without marks, short and long, ASCII, mixed, broken and junk.
#include "text/codedetect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/text.h"

namespace {

using std::string;

string slurp(const string& path) {
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f) << path;
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

string take(HTEXT t) {
    if (!t) return "(null)";
    string s(text_cstr(t), static_cast<size_t>(text_len(t)));
    text_free(t);
    return s;
}

string enc(const string& s, uint32_t code, uint32_t opt = 0) {
    return take(code_encode(s.data(), int64_t(s.size()), code, opt));
}

HTEXT text_of(const string& s) {
    HTEXT t = text_newdoc();
    text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    text_rewind(t);
    return t;
}

uint32_t detect(const string& s) {
    HTEXT t = text_of(s);
    uint32_t id = code_detect(t);
    text_free(t);
    return id;
}

class CodeDetect : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

const string DATA = string(VV_TEST_DATA) + "/code/";

TEST_F(CodeDetect, Fixtures) {
    const string u8 = slurp(DATA + "cp932.txt");
    HTEXT d = code_decode(u8.data(), int64_t(u8.size()), CODE_UTF);
    const string sjis = take(d);
    const string line = "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81\xE4\xB8\x96\xE7\x95\x8C\n";
    const string sline = take(code_decode(line.data(), int64_t(line.size()), CODE_UTF));  // こんにちは、世界
    string ascii;
    for (int i = 0; i < 200; i++) ascii += "plain ASCII text, line " + std::to_string(i) + "\r\n";

    struct Case {
        const char* name;
        string bytes;
        uint32_t want;
    } cases[] = {
        {"empty", "", 0},
        // Byte-order marks and the LF-NUL pattern.
        {"utf16le mark", string("\xFF\xFE" "A\0", 4), CODE_UNI},
        {"utf16le no mark", string("A\0\n\0B\0", 6), CODE_UNIB},
        {"utf16be mark", string("\xFE\xFF\0A", 4), CODE_UNIBE},
        // The mark decides whatever the length.
        {"utf16le mark, odd length", "\xFF\xFE" "A", CODE_UNI},
        {"utf16le mark alone", "\xFF\xFE", CODE_UNI},
        {"utf16be mark, odd length", string("\xFE\xFF\0A\0", 5), CODE_UNIBE},
        {"no mark, odd length", string("A\0\n\0B", 5), CODE_ASCII},  // the NUL test wants whole units
        {"utf8 mark", "\xEF\xBB\xBF" "A", CODE_UTFB},
        {"utf8 mark alone", "\xEF\xBB\xBF", CODE_UTFB},
        {"utf16le long", enc(sjis, CODE_UNI), CODE_UNI},
        {"utf16le long no mark", enc("Title\n" + sjis, CODE_UNIB), CODE_UNIB},
        // The first 0x0A byte is half of 上 (U+4E0A), not a line end: no UTF-16 then.
        {"utf16le no mark, 0x0A in a unit", enc(sjis, CODE_UNIB), CODE_SJIS},
        {"utf16be long", enc(sjis, CODE_UNIBE), CODE_UNIBE},
        {"utf8 long mark", enc(sjis, CODE_UTFB), CODE_UTFB},
        // Byte patterns.
        {"ascii", "plain", CODE_ASCII},
        {"ascii long", ascii, CODE_ASCII},
        {"sjis", "\x82\xA0", CODE_SJIS},
        {"sjis short", sline, CODE_SJIS},
        {"sjis long", sjis, CODE_SJIS},
        {"sjis kana pair", "\xB1\xB2", 0},     // kana or EUC-JP: undecided
        {"sjis kana three", "\xB1\xB2\xB3", CODE_SJIS},
        {"sjis kana then ascii", "\xB1" "a", CODE_SJIS},
        {"euc pair", "\xA4\xA2", 0},
        {"euc short", enc(sline, CODE_EUC), CODE_EUC},
        {"euc long", enc(sjis, CODE_EUC), CODE_EUC},
        {"euc level 2 kanji", "\xA4\xA2\xF0\xA1", CODE_EUC},
        {"jis short", enc(sline, CODE_JIS), CODE_JIS},
        {"jis long", enc(sjis, CODE_JIS), CODE_JIS},
        {"jis old escape", "a\x1B$@\x24\x22", CODE_JIS},
        {"utf8", "\xE3\x81\x82", CODE_UTF},
        {"utf8 short", line, CODE_UTF},
        {"utf8 long", u8, CODE_UTF},
        {"utf8 two-byte", "caf\xC3\xA9", CODE_UTF},
        // Valid UTF-8 throughout is UTF-8, whatever its first non-ASCII character.
        {"utf8 four-byte first", "\xF0\x9F\x98\x80 ok", CODE_UTF},
        {"utf8 four-byte then two-byte", slurp(DATA + "utf8_emoji.txt"), CODE_UTF},
        {"utf8 stray byte after many three-byte", slurp(DATA + "utf8_stray.txt"), CODE_UTF},
        {"latin", "caf\xE9", CODE_EURO},
        {"latin long", "\xC6r\xF8sk\xF8" "bing, caf\xE9, na\xEFve", CODE_EURO},
        {"latin with 0xA3", "\xA3" "5 caf\xE9", CODE_SJIS},  // a 10xxxxxx first byte: no 8-bit Latin
        // Mixed.
        {"ascii then sjis", ascii + "\x82\xA0", CODE_SJIS},
        {"ascii then utf8", ascii + "\xE3\x81\x82", CODE_UTF},
        {"ascii then euc", ascii + enc(sline, CODE_EUC), CODE_EUC},
        // Broken input.
        {"jis cut escape", "abc\x1B$", CODE_ASCII},
        {"jis escape at end", "abc\x1B$B", CODE_JIS},
        {"jis cut pair", "\x1B$B\x24", CODE_JIS},
        {"utf8 cut", "\xE3\x81", CODE_EURO},
        {"utf8 cut two-byte", "caf\xC3", CODE_EURO},
        {"utf8 cut four-byte", "\xF0\x9F\x98", CODE_EUC},
        {"utf8 lead beyond U+10FFFF", "\xF5\x80\x80\x80", CODE_EUC},
        {"utf8 invalid", "\xE3\x81\x82\xFF\xE3\x81\x82", CODE_SJIS},
        {"ctrl-z ends the text", "abc\x1A\x82\xA0", CODE_ASCII},
        // Binary junk.
        {"junk low", string("\0\x01\x02\x03\xFF\x10", 6), CODE_EURO},
        {"png header", string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), CODE_SJIS},
    };
    for (const Case& c : cases) EXPECT_EQ(detect(c.bytes), c.want) << c.name;
}

TEST_F(CodeDetect, ScanClassesAndCursor) {
    HTEXT t = text_of("ab\x82\xA0" "cd");
    text_setcur(t, 3);
    EXPECT_EQ(code_scan(t), CODE_SCAN_SJIS);
    EXPECT_EQ(text_getcur(t), 3);  // put back
    EXPECT_EQ(code_scanbytes(t), CODE_SCAN_SJIS);
    EXPECT_FALSE(code_isutf8(t));
    text_free(t);

    t = text_of("\xA4\xA2");
    EXPECT_EQ(code_scan(t), CODE_SCAN_UNSURE);
    text_free(t);
    t = text_of("\xE3\x81\x82");
    EXPECT_EQ(code_scanbytes(t), CODE_SCAN_SJIS);
    EXPECT_EQ(code_scan(t), CODE_SCAN_UTF8);
    text_free(t);

    // More than 100 three-byte sequences decide at once, whatever follows.
    string s;
    for (int i = 0; i < 101; i++) s += "\xE3\x81\x82";
    t = text_of(s + "\xFF");
    EXPECT_TRUE(code_isutf8(t));
    text_free(t);
    t = text_of(s.substr(3) + "\xFF");
    EXPECT_FALSE(code_isutf8(t));
    text_free(t);

    EXPECT_EQ(code_detect(nullptr), 0u);
    EXPECT_EQ(code_scan(nullptr), CODE_SCAN_ASCII);
    EXPECT_FALSE(code_isutf8(nullptr));
}

TEST_F(CodeDetect, ReadingAcrossTheGap) {
    // Content on both sides of the gap: "ab\n" then "\x82\xA0\n".
    HTEXT t = text_of("\x82\xA0\n");
    text_setcur(t, 0);
    text_insert(t, "ab\n", TI_BYTES | 3);
    text_movegap(t, text_physpos(t, 3));
    ASSERT_TRUE(t->gapstart == 3 && t->gapend < t->buffsize);
    text_setcur(t, 0);
    string got;
    for (int c; (c = code_getbyte(t)) != 26;) got += char(c);
    EXPECT_EQ(got, "ab\n\x82\xA0\n");
    EXPECT_EQ(code_getbyte(t), 26);
    text_setcur(t, 2);
    EXPECT_EQ(code_peekbyte(t, 0), '\n');
    EXPECT_EQ(code_peekbyte(t, 1), 0x82);
    EXPECT_EQ(code_peekbyte(t, 4), 26);
    EXPECT_EQ(code_peekbyte(t, -3), 26);
    EXPECT_EQ(code_detect(t), CODE_SJIS);
    text_free(t);

    // The LF-NUL pattern is looked for on each side of the gap.
    const string le("\x41\0\x42\0\n\0\x43\0", 8);
    t = text_of(le);
    text_setcur(t, 0);
    text_insert(t, "xy", TI_BYTES | 2);
    text_movegap(t, text_physpos(t, 2));  // to the start of the line, before everything
    ASSERT_TRUE(t->gapstart == 0 && t->gapend > 0);
    EXPECT_EQ(code_detectutf16(t), CODE_UNIB);
    EXPECT_TRUE(code_nulafterlf(t, t->gapend, t->buffsize));
    text_free(t);

    // Stretches of content only: the gap's bytes are whatever the allocator left.
    t = text_of(string("a\n\0", 3));
    int64_t p = text_physpos(t, 0);  // buffer positions: the content lies behind the gap
    ASSERT_EQ(p + 3, int64_t(t->buffsize));
    EXPECT_TRUE(code_nulafterlf(t, p, p + 3));
    EXPECT_FALSE(code_nulafterlf(t, p, p + 2));  // the NUL lies outside the stretch
    EXPECT_FALSE(code_nulafterlf(t, p + 2, p + 3));
    EXPECT_TRUE(code_nulafterlf(t, p, 1 << 20));  // the end clamped to the buffer
    EXPECT_EQ(code_detectutf16(t), 0u);  // odd length
    text_movegap(t, -1);  // now the content is in front, the gap behind it
    ASSERT_EQ(t->gapstart, 3u);
    EXPECT_TRUE(code_nulafterlf(t, -5, 3));  // the start clamped to the buffer
    text_free(t);
}

// Junk of every kind: no crash, a known id, the same answer twice.
// Long plain stretches are passed over in bulk: the verdict stays what byte-by-byte reading
// gives wherever the gap stands, with the deciding bytes before, at and after it, and a
// Ctrl-Z (the readers' end) or an escape inside the plain run still seen.
TEST_F(CodeDetect, PlainStretchesAcrossTheGap) {
    string plain;  // lines, as the gap stands only at a line start
    for (int i = 0; i < 50; i++) plain += string(59, 'a') + "\n";
    const struct {
        string bytes;
        uint32_t want;
    } cases[] = {
        {plain + "\x82\xA0" + plain, CODE_SJIS},
        {plain + "\xE3\x81\x82" + plain, CODE_UTF},
        {plain + "\x1B$B" + plain, CODE_JIS},
        {plain + "\x1A\x82\xA0" + plain, CODE_ASCII},  // the scan ends at Ctrl-Z
        {plain + plain, CODE_ASCII},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detect(c.bytes), c.want) << c.bytes.substr(3000, 4);
        const int64_t after = int64_t(c.bytes.find('\n', 3000) + 1);
        for (int64_t at : {int64_t(60), int64_t(2940), int64_t(3000), after}) {
            // The gap after the first part, the second part behind it.
            HTEXT t = text_of(c.bytes.substr(size_t(at)));
            text_setcur(t, 0);
            text_insert(t, c.bytes.data(), TI_BYTES | uint32_t(at));
            text_movegap(t, text_physpos(t, at));
            ASSERT_TRUE(t->gapstart == uint64_t(at) && t->gapend < t->buffsize);
            EXPECT_EQ(code_detect(t), c.want) << "gap at " << at << " " << c.bytes.substr(3000, 4);
            text_free(t);
        }
    }
}

TEST_F(CodeDetect, JunkNeverCrashes) {
    const uint32_t ids[] = {0, CODE_UNI, CODE_UNIB, CODE_UNIBE, CODE_UTFB, CODE_ASCII,
                            CODE_JIS, CODE_SJIS, CODE_EUC, CODE_UTF, CODE_EURO};
    std::mt19937 rng(3);
    for (int round = 0; round < 2000; round++) {
        string s;
        int n = int(rng() % 300);
        for (int i = 0; i < n; i++) s += char(rng() % 3 ? rng() : "\x1B$B\x8E\xA1\xE3\x81\x0A\x00\x1A"[rng() % 10]);
        uint32_t id = detect(s);
        ASSERT_NE(std::find(std::begin(ids), std::end(ids), id), std::end(ids));
        ASSERT_EQ(detect(s), id);
    }
}

}  // namespace
