#include "base/chr.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ChrTest : ::testing::Test {
    void SetUp() override { chr_init(); }
};

// The three-byte form of one UTF-16 unit, written from the unit-value rule.
std::string ex(uint32_t unit) {
    unsigned lead = unit >= 0x8000 ? 0xA0 : 0x80;
    uint32_t v = unit >= 0x8000 ? unit - 0x8000 : unit;
    return std::string{char(lead), char(0x40 + v / 188), char(0x40 + v % 188)};
}

// An ideographic variation selector (U+E0100 + n) as two three-byte units.
std::string ivs(uint32_t n) {
    uint32_t cp = 0xE0100 + n - 0x10000;
    return ex(0xD800 + (cp >> 10)) + ex(0xDC00 + (cp & 0x3FF));
}

uint32_t expected_class(int c) {
    auto in = [c](int lo, int hi) { return c >= lo && c <= hi; };
    uint32_t e = 0;
    if (in(0x81, 0x9F) || in(0xE0, 0xFC)) e |= CHR_SJISLEAD;
    if (in(0x40, 0x7E) || in(0x80, 0xFC)) e |= CHR_SJISTRAIL;
    if (in(0xA1, 0xDF)) e |= CHR_KANA;
    if (c == 0x80 || c == 0xA0) e |= CHR_EXLEAD;
    if (in('0', '9')) e |= CHR_DIGIT;
    if (in('A', 'Z')) e |= CHR_UPPER;
    if (in('a', 'z')) e |= CHR_LOWER;
    if (c == ' ' || in(9, 13)) e |= CHR_BLANK;
    if (c == '$' || c == '_') e |= CHR_IDEXTRA;
    if (c == 13 || c == 10 || c == 0x1A || c == 0) e |= CHR_EOL;
    if (in(0x21, 0x7E) && c != 0x22 && c != 0x27 && c != 0x28 && c != 0x29 && c != 0x2C && c != 0x3C &&
        c != 0x3E && c != 0x5D)
        e |= CHR_URL;
    return e;
}

TEST_F(ChrTest, ClassTableMatchesRangesAndSecondInitKeepsIt) {
    for (int c = 0; c < 256; c++) EXPECT_EQ(chr_class[c], expected_class(c)) << "byte " << c;
    chr_init();
    for (int c = 0; c < 256; c++) EXPECT_EQ(chr_class[c], expected_class(c)) << "byte " << c;

    EXPECT_EQ(chr_class[0x80], CHR_EXLEAD | CHR_SJISTRAIL);
    // 0xA0 also stays a trail byte: it is the second byte of あ (0x82A0).
    EXPECT_EQ(chr_class[0xA0], CHR_EXLEAD | CHR_SJISTRAIL);
    EXPECT_EQ(chr_class[0xA1], CHR_KANA | CHR_SJISTRAIL);
    EXPECT_EQ(chr_class[0xFF], 0u);
    EXPECT_EQ(chr_class['['], CHR_URL | CHR_SJISTRAIL);
    EXPECT_EQ(chr_class[']'], uint32_t(CHR_SJISTRAIL));
    EXPECT_TRUE(chr_class['_'] & CHR_IDENT);
    EXPECT_FALSE(chr_class['-'] & CHR_IDENT);
    // A code held as an integer has a class only when it is a single byte.
    EXPECT_EQ(chr_classof(0x824F), 0u);
    EXPECT_EQ(chr_classof(0x41) & CHR_ALNUM, uint32_t(CHR_UPPER));
    EXPECT_EQ(chr_classof(0x800030), 0u);
}

TEST_F(ChrTest, FullwidthTableIsTheCp932OfItsCharacters) {
    const char* chars = reinterpret_cast<const char*>(
        u8"　。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
        u8"ハヒフヘホマミムメモヤユヨラリルレロワン゛゜"
        u8"ガギグゲゴザジズゼゾダヂヅデドパピプペポバビブベボヴ");
    iconv_t cd = iconv_open("CP932", "UTF-8");
    ASSERT_NE(cd, (iconv_t)-1);
    std::string in(chars);
    std::vector<char> out(512);
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1));
    iconv_close(cd);
    std::string sjis(out.data(), op);
    ASSERT_EQ(sjis.size(), 180u);
    EXPECT_EQ(std::memcmp(chr_fullwidth_table, sjis.data(), 180), 0);
    EXPECT_EQ(chr_fullwidth_table[180], 0);
}

struct LenCase {
    const char* name;
    std::string s;
    int strict, tolerant;
};

TEST_F(ChrTest, SeqlenTakesWholeCharacters) {
    const std::string kan = "\x8A\xBF";  // 漢
    const LenCase cases[] = {
        {"ascii", "a", 1, 1},
        {"cr lf", "\r\n", 2, 2},
        {"lone cr", "\rb", 1, 1},
        {"lf", "\n", 1, 1},
        {"ctrl-z", "\x1A", 1, 1},
        {"double-byte", "\x82\xA0", 2, 2},
        {"lead then nul", "\x82", 0, 1},
        {"lead then non-trail", "\x82\x30", 0, 1},
        {"byte 0xFD", "\xFD\x41", 0, 1},
        {"half-width kana", "\xB1\xB2", 1, 1},
        {"0xA0 alone", "\xA0", 0, 1},
        {"extended form", ex(0x3000), 3, 3},
        {"extended form at buffer end", "\x80\x41", 0, 1},
        {"extended form with low byte", "\x80\x3F\x41", 0, 1},
        {"surrogate pair", ex(0xD842) + ex(0xDFB7), 6, 6},
        {"high surrogate then non-low", ex(0xD842) + ex(0x3000), 3, 3},
        {"high surrogate then cut low", ex(0xD842) + "\xA0\x41", 3, 3},
        {"low then high", ex(0xDFB7) + ex(0xD842), 3, 3},
        {"double-byte + first selector", kan + ivs(0), 8, 8},
        {"double-byte + last selector", kan + ivs(0xEF), 8, 8},
        {"double-byte + past last selector", kan + ivs(0xF0), 2, 2},
        {"double-byte + before first selector", kan + ivs(0).substr(0, 5) + "\xB7", 2, 2},
        {"double-byte + cut selector", kan + ivs(0).substr(0, 5), 2, 2},
        {"extended form + selector", ex(0x3000) + ivs(0x10), 9, 9},
        {"surrogate pair + selector", ex(0xD842) + ex(0xDFB7) + ivs(0), 6, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chr_seqlen(c.s.c_str(), 1), c.strict) << c.name;
        EXPECT_EQ(chr_seqlen(c.s.c_str(), 0), c.tolerant) << c.name;
    }
    EXPECT_EQ(ivs(0), "\xA0\xBC\x70\xA0\xBE\xB8");
    EXPECT_EQ(ivs(0xEF), "\xA0\xBC\x70\xA0\xBF\xEB");
}

TEST_F(ChrTest, CodeCharlen) {
    const struct {
        const char* s;
        int len;
    } cases[] = {
        {"a", 1}, {"\x82\xA0", 2}, {"\x82", 1}, {"\x82\x30", 1}, {"\x80\x41\x41", 3},
        {"\xA0\x30\x30", 3}, {"\x80\x41", 1}, {"\xB1", 1}, {"\r\n", 1}, {"", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(code_charlen(c.s), c.len) << c.s;
    EXPECT_EQ(code_charlen(nullptr), 0);
}

struct StrCase {
    const char* name;
    std::string s;
    size_t validlen;
    size_t last;  // offset of the last character
};

TEST_F(ChrTest, ValidlenAndLastcharStepByCharacters) {
    const StrCase cases[] = {
        {"empty", "", 0, 0},
        {"ascii", "abc", 3, 2},
        {"lone lead at end", "ab\x82", 2, 2},
        {"lead then non-trail", "\x82\x30", 0, 1},
        {"trail that is also a lead", "\x88\x9F\x82\xA0", 4, 2},
        {"extended form cut at end", "ab\x80\x41", 2, 3},
        {"extended form whole", "a\x80\x41\x41", 4, 1},
        {"cr lf is one character", "a\r\n", 3, 1},
        {"lone cr", "a\rb", 3, 2},
        {"ctrl-z", "a\x1A", 2, 1},
        {"invalid in the middle", "a\xFD" "bc", 1, 3},
        {"kana", "\xB1\xB2", 2, 1},
        {"surrogate pair", "x" + ex(0xD842) + ex(0xDFB7), 7, 1},
        {"selector", "x\x8A\xBF" + ivs(3), 9, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str_validlen(c.s.c_str()), c.validlen) << c.name;
        EXPECT_EQ(str_lastchar(c.s.c_str()) - c.s.c_str(), ptrdiff_t(c.last)) << c.name;
    }
    // NUL ends the string even inside what would be a longer character.
    const char nul[] = "a\x82\0\xA0";
    EXPECT_EQ(str_validlen(nul), 1u);
    EXPECT_EQ(str_lastchar(nul), nul + 1);
    EXPECT_EQ(str_validlen(nullptr), 0u);
    EXPECT_EQ(str_lastchar(nullptr), nullptr);
}

TEST_F(ChrTest, ToBytes) {
    const struct {
        uint32_t code;
        std::string bytes;  // including the terminating NUL
    } cases[] = {
        {0x0D0A, std::string("\r\n\0", 3)},
        {0x41, std::string("A\0", 2)},
        {0x8ABF, std::string("\x8A\xBF\0", 3)},
        {0x80AABB, std::string("\x80\xAA\xBB\0", 4)},
        {0x1234567, std::string("\x23\x45\x67\0", 4)},
        {0x10000, std::string("\x01\x00\x00\0", 4)},
        {0x0100, std::string("\x01\x00\0", 3)},
    };
    for (const auto& c : cases) {
        char out[4];
        std::memset(out, 0x55, sizeof out);
        EXPECT_EQ(chr_tobytes(c.code, out), out);
        EXPECT_EQ(std::string(out, c.bytes.size()), c.bytes) << std::hex << c.code;
    }
    EXPECT_EQ(chr_tobytes(0x41, nullptr), nullptr);
}

TEST_F(ChrTest, IsLineEnd) {
    EXPECT_FALSE(chr_islineend("\rb"));
    EXPECT_FALSE(chr_islineend("\r"));
    EXPECT_TRUE(chr_islineend("\r\n"));
    EXPECT_TRUE(chr_islineend("\n"));
    EXPECT_TRUE(chr_islineend(""));
    EXPECT_TRUE(chr_islineend("\x1A"));
    EXPECT_FALSE(chr_islineend("a"));
    EXPECT_FALSE(chr_islineend("\x0C"));
    EXPECT_FALSE(chr_islineend(nullptr));
}

TEST_F(ChrTest, BackwardLineScans) {
    // 0:a 1:b 2:LF 3:c 4:d 5:CR 6:LF 7:e 8:f 9:CR 10:g 11:h 12:NUL
    const char text[] = "ab\ncd\r\nef\rgh";
    // On the heap, so that a read before the base is caught.
    std::vector<char> buf(text, text + sizeof text);
    const char* b = buf.data();
    const struct {
        int64_t pos, max, linestart, lf, cr;
    } cases[] = {
        {4, 4, 3, 3, -1},
        {6, 6, 3, 3, 6},    // between CR and LF: the line goes on to the LF
        {7, 7, 7, 7, 6},
        {8, 8, 7, 7, 6},
        {10, 10, 10, 7, 10},  // after a lone CR
        {11, 11, 10, 7, 10},
        {12, 12, 10, 7, 10},
        {1, 1, -1, -1, -1},
        {1, 100, -1, -1, -1},  // never before the base
        {0, 5, -1, -1, -1},
        {4, 1, -1, -1, -1},   // only 'c' is looked at
        {4, 2, 3, 3, -1},
        {9, 3, 7, 7, -1},
        {9, 2, -1, -1, -1},
        {5, 0, -1, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str_linestartback(b, c.pos, c.max), c.linestart) << "pos " << c.pos << " max " << c.max;
        EXPECT_EQ(str_lfback(b, c.pos, c.max), c.lf) << "pos " << c.pos << " max " << c.max;
        EXPECT_EQ(str_crback(b, c.pos, c.max), c.cr) << "pos " << c.pos << " max " << c.max;
        EXPECT_EQ(str_linestart(b, c.pos, c.max, -7), c.linestart < 0 ? -7 : c.linestart);
        EXPECT_EQ(str_lfstart(b, c.pos, c.max, -7), c.lf < 0 ? -7 : c.lf);
    }
    EXPECT_EQ(str_linestartback(nullptr, 3, 3), -1);
    EXPECT_EQ(str_linestart(nullptr, 3, 3, 0), 0);
}

TEST_F(ChrTest, ForwardLineScans) {
    const struct {
        const char* name;
        std::string s;
        int64_t start, count, lineend, lf;
    } cases[] = {
        {"cr lf", "a\r\nb", 0, 4, 2, 2},
        {"lone cr", "a\rb", 0, 3, 1, -1},
        {"lf before cr", "a\n\rb", 0, 4, 1, 1},
        {"none", "abc", 0, 3, -1, -1},
        {"from an offset", "a\nb\r\nc", 2, 4, 4, 4},
        {"count bounds the search", "ab\n", 0, 2, -1, -1},
        {"cr lf cut by the count", "a\r\n", 0, 2, 1, -1},
        {"empty stretch", "a\n", 0, 0, -1, -1},
        {"cr then later lf", "a\rb\nc", 0, 5, 1, 3},
        {"cr lf across a search piece", std::string(4095, 'x') + "\r\n", 0, 4097, 4096, 4096},
        {"cr far on", std::string(10000, 'x') + "\r", 0, 10001, 10000, -1},
        {"lf before a far cr", std::string(5000, 'x') + "\n" + std::string(3000, 'y') + "\r", 0, 8002, 5000,
         5000},
        {"cr before a far lf", std::string(5000, 'x') + "\r" + std::string(3000, 'y') + "\n", 0, 8002, 5000,
         8001},
    };
    for (const auto& c : cases) {
        std::vector<char> buf(c.s.begin(), c.s.end());  // exactly the stretch, no terminator
        EXPECT_EQ(str_lineendpos(buf.data(), c.start, c.count), c.lineend) << c.name;
        EXPECT_EQ(str_lfpos(buf.data(), c.start, c.count), c.lf) << c.name;
    }
    EXPECT_EQ(str_lineendpos(nullptr, 0, 3), -1);
    EXPECT_EQ(str_lfpos(nullptr, 0, 3), -1);
}

TEST_F(ChrTest, FindSjisMatchesOnlyAtCharacterStarts) {
    EXPECT_EQ(chr_findsjis('b', "a\x82\xA0" "b"), 3);
    EXPECT_EQ(chr_findsjis(0x82A0, "a\x82\xA0" "b"), 1);
    EXPECT_EQ(chr_findsjis(0x9F82, "\x88\x9F\x82\xA0"), -1);  // would straddle 亜 and あ
    EXPECT_EQ(chr_findsjis(0x82A0, "\x88\x9F\x82\xA0"), 2);
    EXPECT_EQ(chr_findsjis('A', "\x83" "AA"), 2);  // the trail of ア is not a character
    EXPECT_EQ(chr_findsjis(0x82, "a\x82"), 1);    // a lead before NUL stands alone
    EXPECT_EQ(chr_findsjis('z', "abc"), -1);
    EXPECT_EQ(chr_findsjis('a', nullptr), -1);
}

TEST_F(ChrTest, ToHalfwidthCases) {
    const struct {
        const char* name;
        const char* s;
        uint16_t half;
    } cases[] = {
        {"ga", "\x83\x4B", 0xDEB6},
        {"hiragana pa", "\x82\xCF", 0xDFCA},
        {"vu", "\x83\x94", 0xDEB3},
        {"small ka", "\x83\x95", 0},
        {"small ke", "\x83\x96", 0},
        {"wi", "\x83\x90", 0},
        {"hiragana wi", "\x82\xEE", 0},
        {"small wa", "\x83\x8E", 0},
        {"open double quote", "\x81\x67", 0},
        {"close double quote", "\x81\x68", 0x22},
        {"long vowel", "\x81\x5B", 0xB0},
        {"full-width A", "\x82\x60", 0x41},
        {"full-width z", "\x82\x9A", 'z'},
        {"full-width 0", "\x82\x4F", '0'},
        {"full-width 9", "\x82\x58", '9'},
        {"kanji", "\x8A\xBF", 0},
        {"a", "\x83\x41", 0xB1},
        {"hiragana mu (skips 0x7F)", "\x82\xDE", 0xD1},
        {"hiragana mi", "\x82\xDD", 0xD0},
        {"hiragana n", "\x82\xF1", 0xDD},
        {"hiragana small a", "\x82\x9F", 0xA7},
        {"hiragana ba", "\x82\xCE", 0xDECA},
        {"ha", "\x83\x6E", 0xCA},
        {"po", "\x83\x7C", 0xDFCE},
        {"ascii", "A", 0},
        {"greek alpha", "\x83\x9F", 0},
        {"unassigned after hiragana", "\x82\xF2", 0},
        {"lead then NUL", "\x83", 0},
        {"yen", "\x81\x8F", 0x5C},
        {"0x8198 outside the symbol table", "\x81\x98", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(chr_tohalfwidth(c.s), c.half) << c.name;
    EXPECT_EQ(chr_tohalfwidth(nullptr), 0);
}

TEST_F(ChrTest, ToHalfwidthSymbols) {
    const struct {
        uint8_t trail, half;
    } table[] = {
        {0x40, 0x20}, {0x41, 0xA4}, {0x42, 0xA1}, {0x43, 0x2C}, {0x44, 0x2E}, {0x45, 0xA5}, {0x46, 0x3A},
        {0x47, 0x3B}, {0x48, 0x3F}, {0x49, 0x21}, {0x4A, 0xDE}, {0x4B, 0xDF}, {0x4D, 0x60}, {0x4F, 0x5E},
        {0x50, 0x7E}, {0x51, 0x5F}, {0x5B, 0xB0}, {0x5E, 0x2F}, {0x60, 0x7E}, {0x62, 0x7C}, {0x65, 0x60},
        {0x66, 0x27}, {0x68, 0x22}, {0x69, 0x28}, {0x6A, 0x29}, {0x6D, 0x5B}, {0x6E, 0x5D}, {0x6F, 0x7B},
        {0x70, 0x7D}, {0x75, 0xA2}, {0x76, 0xA3}, {0x7B, 0x2B}, {0x7C, 0x2D}, {0x81, 0x3D}, {0x83, 0x3C},
        {0x84, 0x3E}, {0x8F, 0x5C}, {0x90, 0x24}, {0x93, 0x25}, {0x94, 0x23}, {0x95, 0x26}, {0x96, 0x2A},
        {0x97, 0x40},
    };
    uint16_t want[256] = {};
    for (const auto& e : table) want[e.trail] = e.half;
    for (int t = 0x40; t <= 0xFC; t++) {
        const char s[3] = {'\x81', char(t), 0};
        EXPECT_EQ(chr_tohalfwidth(s), want[t]) << std::hex << "0x81" << t;
    }
}

// Every full-width entry folds back to the half-width form it stands for.
TEST_F(ChrTest, ToHalfwidthInvertsFullwidthTable) {
    for (int k = 0; k < 90; k++) {
        const char s[3] = {char(chr_fullwidth_table[2 * k]), char(chr_fullwidth_table[2 * k + 1]), 0};
        uint16_t want;
        if (k == 0) want = 0x20;  // the full-width space folds to the ASCII space
        else if (k < 64) want = uint16_t(0xA0 + k);
        else if (k <= 78) want = uint16_t(0xDE00 | (0xB6 + k - 64));
        else if (k <= 83) want = uint16_t(0xDF00 | (0xCA + k - 79));
        else if (k <= 88) want = uint16_t(0xDE00 | (0xCA + k - 84));
        else want = 0xDEB3;
        EXPECT_EQ(chr_tohalfwidth(s), want) << "entry " << k;
    }
}

TEST_F(ChrTest, NarrowAndFullwidthDigits) {
    EXPECT_TRUE(chr_isnarrow(0x41));
    EXPECT_TRUE(chr_isnarrow(0x00E9));
    EXPECT_TRUE(chr_isnarrow(0x1FFF));
    EXPECT_FALSE(chr_isnarrow(0x2000));
    EXPECT_FALSE(chr_isnarrow(0x3042));
    EXPECT_EQ(chr_fwdigit(0x824F), 1);
    EXPECT_EQ(chr_fwdigit(0x8258), 10);
    EXPECT_EQ(chr_fwdigit(0x8254), 6);
    EXPECT_EQ(chr_fwdigit('0'), 0);
    EXPECT_EQ(chr_fwdigit(0x824E), 0);
    EXPECT_EQ(chr_fwdigit(0x8259), 0);
}

}  // namespace

// Accented Latin letters (three-byte form: 0x80, 0x40 + u / 188, 0x40 + u % 188) fold to their
// upper-case base letter; other characters give their first byte, ASCII letters upper-cased.
TEST_F(ChrTest, FoldAccentGivesTheBaseLetter) {
    auto three = [](unsigned u) {
        std::string s;
        s += char(u < 0x8000 ? 0x80 : 0xA0);
        s += char(0x40 + (u & 0x7FFF) / 188);
        s += char(0x40 + (u & 0x7FFF) % 188);
        return s;
    };
    struct Case {
        std::string ch;
        unsigned folded;
    } cases[] = {
        {three(0xE9), 'E'}, {three(0xDF), 'Z'}, {three(0xD0), 'I'}, {three(0xF0), 'D'}, {three(0xC5), 'A'},
        {three(0x17F), 'Z'}, {three(0x142), 'L'}, {three(0xFF), 'Y'},
        {three(0x180), 0x80},  // outside the table: the lead byte
        {three(0xD7), 0x80},   // the multiplication sign is no letter
        {"b", 'B'}, {"Q", 'Q'}, {"1", '1'}, {"\x82\xA0", 0x82},
    };
    for (const Case& c : cases) EXPECT_EQ(chr_fold_accent(c.ch.c_str()), c.folded) << int(c.ch.size());
}
