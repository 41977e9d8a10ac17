#include "text/str.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/textmem.h"
#include "text/text.h"

namespace {

struct StrTest : ::testing::Test {
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

// Three-byte form of a UTF-16 unit.
std::string ex(uint32_t u) {
    unsigned v = u & 0x7FFF;
    return std::string{char(u < 0x8000 ? 0x80 : 0xA0), char(0x40 + v / 188), char(0x40 + v % 188)};
}

const std::string A_HIRA = "\x82\xA0";   // あ
const std::string KATA_A = "\x83\x41";   // ア: its trail byte is "A"
const std::string HYO = "\x95\x5C";      // 表: its trail byte is "\"
const std::string HALF_A = "\xB1";       // ｱ
const std::string E_ACUTE = ex(0xE9);    // é in the three-byte form
const std::string PAIR = ex(0xD842) + ex(0xDF9F);  // U+20B9F as a surrogate pair

// A text holding content with its cursor at a logical position.
HTEXT text_of(const std::string& s, int64_t cur) {
    HTEXT t = text_new();
    text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    text_setcur(t, cur);
    return t;
}

// ---- Memory ----

TEST_F(StrTest, HeapBlocksAndNulls) {
    EXPECT_EQ(mem_dup(nullptr, 4), nullptr);
    mem_free(nullptr);
    auto* z = static_cast<unsigned char*>(mem_zalloc(16));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 16; i++) EXPECT_EQ(z[i], 0);
    auto* d = static_cast<char*>(mem_dup("abc", 4));
    EXPECT_STREQ(d, "abc");
    mem_free(d);
    mem_free(z);
    char buf[8] = "abcdef";
    EXPECT_EQ(mem_copy(nullptr, buf + 1, buf, 3), buf + 1);  // overlapping
    EXPECT_STREQ(buf, "aabcef");
    mem_putbyte(nullptr, buf, 'z');
    EXPECT_EQ(buf[0], 'z');
    void* empty = mem_new(0);  // a real block, not a failure
    EXPECT_NE(empty, nullptr);
    mem_free(empty);
}

TEST_F(StrTest, UnalignedLittleEndian) {
    unsigned char b[12] = {};
    mem_put16(b + 1, 0xBEEF);
    EXPECT_EQ(b[1], 0xEF);
    EXPECT_EQ(b[2], 0xBE);
    EXPECT_EQ(mem_getu16(b + 1), 0xBEEFu);
    EXPECT_EQ(mem_get16(b + 1), -16657);  // sign-extended
    mem_put32(b + 3, 0x80000001u);
    EXPECT_EQ(mem_getu32(b + 3), 0x80000001u);
    EXPECT_EQ(mem_get32(b + 3), INT32_MIN + 1);
    EXPECT_EQ(b[3], 0x01);
    mem_put64(b + 3, 0x0102030405060708ull);
    EXPECT_EQ(mem_get64(b + 3), 0x0102030405060708ull);
    EXPECT_EQ(b[3], 0x08);
    EXPECT_EQ(b[10], 0x01);
}

TEST_F(StrTest, RawByteSearches) {
    const char r[] = "abcabc";
    EXPECT_EQ(mem_find(r, 6, "ca", 2), r + 2);
    EXPECT_EQ(mem_find(r, 6, "cx", 2), nullptr);
    EXPECT_EQ(mem_find(r, 6, "", 0), nullptr);
    EXPECT_EQ(mem_find(nullptr, 6, "a", 1), nullptr);
    EXPECT_EQ(str_memrchr(r, 'b', 6), r + 4);
    EXPECT_EQ(str_memrchr(r, 'b', 1), nullptr);
    EXPECT_EQ(str_memrchr(nullptr, 'b', 6), nullptr);
    EXPECT_LT(mem_cmplen("ab", 2, "abc", 3), 0);
    EXPECT_GT(mem_cmplen("abc", 3, "ab", 2), 0);
    EXPECT_EQ(mem_cmplen("abX", 2, "abY", 2), 0);
    EXPECT_LT(mem_cmplen("abc", 3, "abd", 3), 0);
}

// ---- Copies never cut a character ----

struct CopyCase {
    size_t n;
    std::string want;
};

// Character starts of the mixed string: a | あ | ｱ | é | b.
const std::string MIXED = "a" + A_HIRA + HALF_A + E_ACUTE + "b";

TEST_F(StrTest, CopyKeepsWholeCharactersAtEverySize) {
    ASSERT_EQ(MIXED.size(), 8u);
    const std::vector<CopyCase> cases = {
        {0, ""},  // nothing written at all
        {1, ""},
        {2, "a"},
        {3, "a"},
        {4, "a" + A_HIRA},
        {5, "a" + A_HIRA + HALF_A},
        {6, "a" + A_HIRA + HALF_A},
        {7, "a" + A_HIRA + HALF_A},
        {8, "a" + A_HIRA + HALF_A + E_ACUTE},
        {9, MIXED},
    };
    HTEXT t = text_of("x\r\n" + MIXED + "\r\nz", 5);  // cursor inside the mixed line
    for (const auto& c : cases) {
        for (int how = 0; how < 4; how++) {
            char buf[16];
            memset(buf, '#', sizeof buf);
            char* r = nullptr;
            if (how == 0) r = str_copyn(buf, MIXED.c_str(), c.n);
            if (how == 1) r = str_copynlen(buf, MIXED.data(), MIXED.size(), c.n);
            if (how == 2) r = str_copyfield(buf, (MIXED + "\tmore").c_str(), c.n);
            if (how == 3) r = str_copyn(buf, t, c.n);  // line form of a text
            EXPECT_EQ(r, buf);
            if (c.n == 0) {
                EXPECT_EQ(buf[0], '#') << "size 0 writes nothing";
                continue;
            }
            EXPECT_EQ(std::string(buf), c.want) << "size " << c.n << " way " << how;
            for (size_t i = c.n; i < sizeof buf; i++) ASSERT_EQ(buf[i], '#') << "wrote past size " << c.n;
        }
    }
    text_free(t);
}

TEST_F(StrTest, CopyKeepsPairsCrLfAndBrokenBytes) {
    // x | surrogate pair (6) | CR LF (2) | y: a cut never leaves half of the pair or a
    // CR without its LF, and a broken byte earlier does not shorten the copy.
    const std::string s = "x" + PAIR + "\r\ny";
    const std::vector<CopyCase> cases = {
        {2, "x"}, {7, "x"}, {8, "x" + PAIR}, {9, "x" + PAIR}, {10, "x" + PAIR + "\r\n"}, {11, s},
    };
    for (const auto& c : cases) {
        char buf[16];
        EXPECT_EQ(std::string(str_copyn(buf, s.c_str(), c.n)), c.want) << c.n;
    }
    char buf[16];
    EXPECT_STREQ(str_copyn(buf, "ab\xFD" "cdefgh", 6), "ab\xFD" "cd");
    // The 12-byte string whose bytes 8 and 9 are one character.
    const std::string twelve = "01234567" + A_HIRA + "ab";
    EXPECT_EQ(std::string(str_copyn(buf, twelve.c_str(), 10)), "01234567");
    EXPECT_EQ(std::string(str_copyn(buf, twelve.c_str(), 11)), "01234567" + A_HIRA);
}

TEST_F(StrTest, DuplicatesAndExactCopies) {
    char buf[8];
    EXPECT_STREQ(str_copybytes(buf, "abcdef", 3), "abc");
    char* d = str_dupn("abcdef", 2);
    EXPECT_STREQ(d, "ab");
    mem_free(d);
    EXPECT_EQ(str_dup(nullptr), nullptr);
    d = str_dup("xyz");
    EXPECT_STREQ(d, "xyz");
    mem_free(d);
}

// ---- Comparisons ----

TEST_F(StrTest, ComparisonsFoldAsciiOnly) {
    EXPECT_EQ(str_nicmp("Abc", "aBC", 3), 0);
    EXPECT_NE(str_nicmp("\x82\x60", "\x82\x81", 2), 0);          // Ａ and ａ
    EXPECT_NE(str_nicmp(KATA_A.c_str(), "\x83\x61", 2), 0);       // trail bytes never fold
    EXPECT_EQ(str_nicmp("abX", "ABY", 2), 0);                      // the count ends it
    EXPECT_EQ(str_nicmp("\x82", "\x82", 5), 0);                    // equal NUL trails
    EXPECT_LT(str_nicmp("ab", "abc", 9), 0);
    EXPECT_EQ(str_icmp("Hello", "hELLO"), 0);
    EXPECT_GT(str_icmp("b", "A"), 0);
    EXPECT_EQ(str_pathncmp("dir\\File", "DIR/file", 8), 0);
    EXPECT_NE(str_pathncmp((HYO + "x").c_str(), "\x95/x", 3), 0);  // a trail "\" is no separator
    EXPECT_EQ(str_istartword("forward", "for"), 0u);
    EXPECT_EQ(str_istartword("for(", "FOR"), 3u);
    EXPECT_EQ(str_istartword("for", "FOR"), 3u);
    EXPECT_EQ(str_istartword("fo", "for"), 0u);
    EXPECT_EQ(str_istartwordn("if x", "ifdef", 2), 2u);
    EXPECT_EQ(str_startword("For x", "for"), 0u);
    EXPECT_EQ(str_startword("for x", "for"), 3u);
    EXPECT_EQ(str_icmptext("b", "aa"), -1);
    EXPECT_EQ(str_icmptext("ab", "AB"), 0);
    EXPECT_EQ(str_icmptext("ccc", "aa"), 1);
    EXPECT_EQ(str_ncmptext("abc", "abd", 2), 0);
    EXPECT_LT(str_ncmptext("abc", "abd", 3), 0);
    EXPECT_EQ(str_nicmptext("ABc", "abC", 3), 0);
}

TEST_F(StrTest, LeadingRuns) {
    EXPECT_EQ(str_identlen("a_1$-x"), 4u);
    EXPECT_EQ(str_identlen2("a_1$-x y"), 6u);
    EXPECT_EQ(str_digitlen("123x4"), 3u);
    EXPECT_EQ(str_blanklen(" \t \nx"), 3u);
    EXPECT_EQ(str_identlen(nullptr), 0u);
}

// ---- Searches never match inside a character ----

TEST_F(StrTest, SearchesSkipTrailBytes) {
    // ア (83 41) then a real "A": only the second "A" is a character.
    const std::string s = KATA_A + "A" + HYO + "\\";
    const char* p = s.c_str();
    const size_t n = s.size();
    EXPECT_EQ(str_memfind(p, "A", n, 1), p + 2);
    EXPECT_EQ(str_strfind(p, "A"), p + 2);
    EXPECT_EQ(str_nifindn(p, "a", n, 1), p + 2);
    EXPECT_EQ(str_istrfind(p, "a"), p + 2);
    EXPECT_EQ(str_chr(p, 'A'), p + 2);
    EXPECT_EQ(str_chrn(p, n, '\\'), p + 5);
    EXPECT_EQ(str_ichrn(p, n, 'a'), p + 2);
    EXPECT_EQ(str_findchr(p, 'A'), p + 2);
    EXPECT_EQ(str_findchr(p, '\\'), p + 5);
    EXPECT_EQ(str_findstr(p, "A"), p + 2);
    EXPECT_EQ(str_findistr(p, "a"), p + 2);
    EXPECT_EQ(str_findany(p, "\\A"), p + 2);
    EXPECT_EQ(str_pbrk(p, "/\\"), p + 5);
    EXPECT_EQ(str_nifindword(p, "a", n, 1), p + 2);
    // str_nifind looks at every byte, so it reports the trail byte.
    EXPECT_EQ(str_nifind(p, n, "a", 1), p + 1);
    // A double-byte code matches the whole character only.
    EXPECT_EQ(str_findchr(p, 0x955C), p + 3);
    EXPECT_EQ(str_chr(p, 0x8341), p);
    EXPECT_EQ(str_memfind(p, "\x41\x41", n, 2), nullptr);  // trail + "A" is not a match
}

TEST_F(StrTest, SearchResults) {
    const char* s = "The Cat concat cat";
    EXPECT_EQ(str_nifind(s, strlen(s), "CAT", 3), s + 4);
    EXPECT_EQ(str_nifind(s, 6, "CAT", 3), nullptr);  // too few bytes left
    EXPECT_EQ(str_nifind(s, strlen(s), "", 0), nullptr);
    EXPECT_EQ(str_nifindword(s, "cat", strlen(s), 3), s + 4);
    EXPECT_EQ(str_nifindword(s + 5, "cat", strlen(s + 5), 3), s + 15);  // not inside "concat"
    EXPECT_EQ(str_nifindword(s, "cat", 6, 3), nullptr);  // "Ca" at the range end is no word
    EXPECT_EQ(str_nifindword(s, "cat", 7, 3), s + 4);    // a match may end the range
    const char* abc = "abcdef";
    EXPECT_EQ(str_pbrk(abc, "fd"), abc + 3);
    EXPECT_EQ(str_pbrk("abcdef", "xyz"), nullptr);
    EXPECT_EQ(str_strfind("abc", ""), nullptr);
    // The field limits the field searches.
    const char* f = "abc\tdef";
    EXPECT_EQ(str_len(f), 3);
    EXPECT_EQ(str_findchr(f, 'd'), nullptr);
    EXPECT_EQ(str_findstr(f, "c\td"), f + 2);  // the substring is taken as a field too
    EXPECT_EQ(str_findstr(f, "de"), nullptr);
    const char* u = "http://example/path";
    int64_t len = -1;
    EXPECT_EQ(str_urlhost(u, &len), u + 7);
    EXPECT_EQ(len, 7);
    const char* h = "http://host\tx/y";
    EXPECT_EQ(str_urlhost(h, &len), h + 7);  // to the field's end
    EXPECT_EQ(len, 4);
    EXPECT_EQ(str_urlhost("mailto:x", &len), nullptr);
    EXPECT_EQ(len, 0);
}

// ---- Null main arguments ----

TEST_F(StrTest, NullArgumentsGiveNeutralResults) {
    char buf[4] = "xy";
    EXPECT_STREQ(str_copyn(buf, nullptr, 4), "");
    EXPECT_EQ(str_len(nullptr), 0);
    EXPECT_EQ(str_atoi(nullptr), 0);
    EXPECT_EQ(str_atol36n(nullptr, 5), 0);
    EXPECT_EQ(str_atofix10(nullptr), 0);
    EXPECT_EQ(str_hexbyte(nullptr), -1);
    EXPECT_EQ(str_memfind(nullptr, "a", 3, 1), nullptr);
    EXPECT_EQ(str_memfind("abc", nullptr, 3, 1), nullptr);
    EXPECT_EQ(str_strfind(nullptr, "a"), nullptr);
    EXPECT_EQ(str_nifindn(nullptr, "a", 3, 1), nullptr);
    EXPECT_EQ(str_istrfind(nullptr, "a"), nullptr);
    EXPECT_EQ(str_nifindword(nullptr, "a", 3, 1), nullptr);
    EXPECT_EQ(str_findchr(nullptr, 'a'), nullptr);
    EXPECT_EQ(str_urlhost(nullptr, nullptr), nullptr);
    EXPECT_EQ(str_pbrk(nullptr, "a"), nullptr);
    EXPECT_EQ(str_rangetitle(nullptr, 0, 1, 0), nullptr);
    EXPECT_EQ(str_nicmp(nullptr, nullptr, 3), 0);
    EXPECT_LT(str_icmp(nullptr, "a"), 0);
    EXPECT_EQ(str_lower(nullptr), nullptr);
    int32_t v = 7;
    EXPECT_EQ(str_atoi36n(nullptr, &v), 0);
    EXPECT_EQ(v, 0);
    double d = 5;
    EXPECT_FALSE(str_atof(nullptr, &d));
    EXPECT_EQ(d, 0);
    EXPECT_EQ(str_skipcomment(nullptr, "x", "x", "x" + 1, 0), 0);
    HTEXT out = text_new();
    EXPECT_EQ(str_skipcomment(out, nullptr, nullptr, nullptr, 0), 0);
    text_free(out);
}

// ---- Numbers ----

TEST_F(StrTest, DecimalParsersStopAtTheFirstNonDigit) {
    struct Case {
        const char* s;
        int64_t atoi, fix10, fix100;
    };
    const Case cases[] = {
        {"12", 12, 120, 1200},
        {" 12", 0, 0, 0},  // a leading blank gives 0
        {"\t5", 0, 0, 0},
        {"-12x", -12, -120, -1200},
        {"+12", 0, 120, 1200},  // str_atoi takes no "+"
        {"1.5", 1, 15, 150},
        {"-1.5", -1, -15, -150},
        {"+1.5", 0, 15, 150},
        {"2", 2, 20, 200},
        {"1.57", 1, 15, 157},
        {"1.579", 1, 15, 157},  // cut, not rounded
        {"-0.25", 0, -2, -25},
        {".5", 0, 5, 50},
        {"3.", 3, 30, 300},
        {"3.x7", 3, 30, 300},
        {"x", 0, 0, 0},
        {"", 0, 0, 0},
        {"-", 0, 0, 0},
        {"12345678901234", 12345678901234, 123456789012340, 1234567890123400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str_atoi(c.s), c.atoi) << c.s;
        EXPECT_EQ(str_atol(c.s), c.atoi) << c.s;
        EXPECT_EQ(str_atofix10(c.s), c.fix10) << c.s;
        EXPECT_EQ(str_atofix100(c.s), c.fix100) << c.s;
    }
    EXPECT_EQ(str_atoi2("42x"), 42);
    // Digits of an overflowing number wrap instead of failing.
    EXPECT_NO_FATAL_FAILURE(str_atoi("99999999999999999999999"));
}

TEST_F(StrTest, Base36AndHexParsers) {
    struct Case {
        const char* s;
        int32_t value;
        int read;
    };
    const Case cases[] = {
        {"1z!", 71, 2}, {"ZZ", 1295, 2}, {"", 0, 0}, {"-1", 0, 0}, {"a b", 10, 1}, {"09", 9, 2},
    };
    for (const auto& c : cases) {
        int32_t v = -1;
        EXPECT_EQ(str_atoi36n(c.s, &v), c.read) << c.s;
        EXPECT_EQ(v, c.value) << c.s;
    }
    EXPECT_EQ(str_atol36("zz"), 1295);
    EXPECT_EQ(str_atol36n("zzz", 2), 1295);
    EXPECT_EQ(str_atol36n("zzz", 0), 0);
    EXPECT_EQ(str_atol36("zzzzzzzz"), 2821109907455);  // beyond 32 bits
    EXPECT_EQ(str_hexbyte("4"), -1);
    EXPECT_EQ(str_hexbyte(""), -1);
    EXPECT_EQ(str_hexbyte("4G"), 64);
    EXPECT_EQ(str_hexbyte("fF"), 255);
    EXPECT_EQ(chr_hexval('a'), 10);
    EXPECT_EQ(chr_hexval('F'), 15);
    EXPECT_EQ(chr_hexval('g'), 0);
    EXPECT_EQ(chr_hexval(0x8260), 0);
}

TEST_F(StrTest, DecimalOutputAndFloatingPoint) {
    char buf[16];
    EXPECT_STREQ(str_itoa(0, buf, 10), "0");
    EXPECT_STREQ(str_itoa(-45, buf, 10), "-45");
    EXPECT_STREQ(str_itoa(INT32_MIN, buf, 16), "-2147483648");  // radix not consulted
    double d = -1;
    EXPECT_TRUE(str_atof("2.5e1x", &d));
    EXPECT_EQ(d, 25.0);
    EXPECT_FALSE(str_atof("0.0", &d));
    EXPECT_FALSE(str_atof(" 3", &d));
    EXPECT_EQ(d, 0);
    EXPECT_FALSE(str_atof("abc", &d));
    double v = -2.75, w = 0, f = 0;
    EXPECT_EQ(str_modf(&v, &w, &f), -0.75);
    EXPECT_EQ(w, -2.0);
    EXPECT_EQ(f, -0.75);
}

TEST_F(StrTest, FormattedPrint) {
    char buf[64];
    EXPECT_STREQ(str_sprintf(buf, "%d-%s-%02x", 7, "ab", 10), "7-ab-0a");
    strcpy(buf, "keep");
    EXPECT_EQ(str_sprintf(buf, nullptr), buf);
    EXPECT_STREQ(buf, "keep");
    str_sprintf(buf, "<%s>", buf);  // an argument inside the buffer itself
    EXPECT_STREQ(buf, "<keep>");
    // The system's own conversions, not the C library's.
    EXPECT_STREQ(str_sprintf(buf, "%id.acc", id_pack("Main")), "main.acc");
    EXPECT_STREQ(str_sprintf(buf, "%p %zd %ID", uint64_t{1234567890123}, 71, id_pack("ab")), "1234567890123 1z AB");
    EXPECT_STREQ(str_sprintf(buf, "a\nb"), "a\r\nb");
    HTEXT f = text_of("x=%d\r\nnext", 0);  // a text: its current line is the format
    EXPECT_STREQ(str_sprintf(buf, reinterpret_cast<const char*>(f), 5), "x=5");
    text_free(f);
    memset(buf, 'z', sizeof buf);
    EXPECT_STREQ(str_sprintf(buf, ""), "");
}

TEST_F(StrTest, CaseChangesLeaveTrailBytes) {
    std::string s = "\x83\x61" "aB" + HALF_A + "z";
    str_upper(s.data());
    EXPECT_EQ(s, "\x83\x61" "AB" + HALF_A + "Z");
    str_lower(s.data());
    EXPECT_EQ(s, "\x83\x61" "ab" + HALF_A + "z");
    std::string k = KATA_A + "Q";
    str_lower(k.data());
    EXPECT_EQ(k, KATA_A + "q");  // the trail "A" of ア stays
}

// ---- Texts stand in for strings ----

TEST_F(StrTest, TextsInLineAndFieldForm) {
    // Cursor on "4", inside the second field of the second line.
    HTEXT t = text_of("first\r\n12\t34x\t56\r\nlast", 11);
    // Line form: "12\t34x\t56".
    EXPECT_EQ(str_atoi(t), 12);
    EXPECT_EQ(str_atofix10(t), 120);
    EXPECT_EQ(str_digitlen(t), 2u);
    EXPECT_EQ(str_strfind(t, "56"), text_line(t, nullptr) + 7);
    EXPECT_EQ(str_strfind(t, "last"), nullptr);
    EXPECT_EQ(str_icmptext(t, "12\t34X\t56"), 0);
    EXPECT_EQ(str_icmp(t, "12\t34X\t56"), 0);
    EXPECT_EQ(str_nicmptext("12\t34X", t, 6), 0);
    EXPECT_EQ(str_istartword(t, "12"), 2u);
    char* d = str_dup(t);
    EXPECT_STREQ(d, "12\t34x\t56");
    mem_free(d);
    // Field form: "34x".
    EXPECT_EQ(str_len(t), 3);
    EXPECT_NE(str_findchr(t, 'x'), nullptr);
    EXPECT_EQ(str_findchr(t, '5'), nullptr);
    EXPECT_NE(str_findstr(t, "4x"), nullptr);
    EXPECT_EQ(str_findstr(t, "12"), nullptr);
    const char* set = "a4c\t5";
    EXPECT_EQ(str_findany(set, t), set + 1);  // the set as a field too
    EXPECT_EQ(str_findany("5\t4", t), nullptr);
    char buf[8];
    EXPECT_STREQ(str_copyfield(buf, t, sizeof buf), "34x");
    // A text as a counted range stands for its line's start.
    EXPECT_EQ(str_memfind(t, "34", 5, 2), text_line(t, nullptr) + 3);
    EXPECT_EQ(str_memfind(t, "56", 5, 2), nullptr);  // beyond the count
    text_free(t);
}

TEST_F(StrTest, TextFormsAreNeverReadPastTheirEnd) {
    // The line sits right before the gap, which holds garbage digits: nothing may see them.
    HTEXT t = text_of("123", 0);
    text_movegap(t, -1);
    memset(t->buf + t->gapstart, '9', t->buffsize - t->gapstart + 2);
    EXPECT_EQ(str_atoi(t), 123);
    EXPECT_EQ(str_atol36(t), 1371);
    EXPECT_EQ(str_digitlen(t), 3u);
    EXPECT_EQ(str_atofix100(t), 12300);
    char buf[16];
    EXPECT_STREQ(str_copyn(buf, t, sizeof buf), "123");
    EXPECT_EQ(str_icmp(t, "123"), 0);
    EXPECT_EQ(str_len(t), 3);
    EXPECT_EQ(str_strfind(t, "39"), nullptr);
    EXPECT_EQ(str_memfind(t, "39", 100, 2), nullptr);  // the count is clamped too
    double d;
    EXPECT_TRUE(str_atof(t, &d));
    EXPECT_EQ(d, 123.0);
    memset(t->buf + t->gapstart, 0, t->buffsize - t->gapstart + 2);
    text_free(t);
}

TEST_F(StrTest, CaseChangeOfATextLine) {
    HTEXT t = text_of("ab\r\ncd", 0);
    str_upper(t);
    EXPECT_STREQ(text_cstr(t), "AB\r\ncd");
    text_free(t);
}

// ---- Titles ----

std::string title_of(const std::string& s, int flags, int64_t start = 0, int64_t end = -1) {
    HTEXT t = text_of(s, 0);
    HTEXT r = str_rangetitle(t, start, end < 0 ? text_len(t) : end, flags);
    std::string out = r ? std::string(text_cstr(r), text_len(r)) : "(null)";
    text_free(r);
    text_free(t);
    return out;
}

TEST_F(StrTest, RangeTitles) {
    const std::string kanji12 = [] {
        std::string k;
        for (int i = 0; i < 12; i++) k += "\x8A\xBF";  // 漢
        return k;
    }();
    struct Case {
        std::string in;
        int flags;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"Hello, World!\r\nnext", RT_NAME, "Hello_World_next"},
        {"Hello, World!", RT_NAME, "Hello_World"},
        {kanji12 + "\r\nmore", RT_NAME | RT_LONGNAME, kanji12},
        {"  a\t\tb\r\nsecond", 0, "a b"},
        {"one\r\ntwo\r\n", RT_LINES, "one two"},
        {"\r\n   \r\nx", RT_LINES, "x"},
        {"$a.b", RT_NAME, "ab"},
        {"!!!", RT_NAME, "(null)"},
        {"   ", 0, "(null)"},
    };
    for (const auto& c : cases) EXPECT_EQ(title_of(c.in, c.flags), c.want) << c.in;
    // Name mode stops a line at width 20: ten kanji are 20.
    EXPECT_EQ(title_of(kanji12, RT_NAME), kanji12.substr(0, 20));
    // Lines that begin at or after the end are not read.
    EXPECT_EQ(title_of("one\r\ntwo", RT_LINES, 0, 4), "one");
    EXPECT_EQ(title_of("abc", 0, 2, 2), "(null)");
    EXPECT_EQ(title_of("abc", 0, 0, 9), "(null)");
}

// ---- Comments of declarations ----

std::string comment_of(const std::string& buf, size_t pos, int mode, int64_t* gained = nullptr) {
    HTEXT out = text_new();
    text_insert(out, "<>", 0);
    text_setcur(out, 1);  // appended between the marks
    int64_t n = str_skipcomment(out, buf.data() + pos, buf.data(), buf.data() + buf.size(), mode);
    if (gained) *gained = n;
    std::string r(text_cstr(out), text_len(out));
    int64_t cur = text_getcur(out);
    text_free(out);
    EXPECT_EQ(cur, 1 + n) << "the cursor stays after what was appended";
    return r;
}

TEST_F(StrTest, CommentsAfterADeclaration) {
    int64_t n = 0;
    EXPECT_EQ(comment_of(" // count  of items\r\nint x;", 0, 0, &n), "<//count of items>");
    EXPECT_EQ(n, 16);
    EXPECT_EQ(comment_of(" /* a\r\n   b */ int", 0, 0), "<//a\rb >");
    EXPECT_EQ(comment_of(" // one\r\n // two\r\n\r\n// three", 0, 0), "<//one\rtwo>");
    EXPECT_EQ(comment_of(" x = 1;", 0, 0, &n), "<>");
    EXPECT_EQ(n, 0);
    // A comment cut off by the end of the buffer still starts with "//".
    EXPECT_EQ(comment_of(" // tail", 0, 0), "<//tail>");
}

TEST_F(StrTest, CommentsAboveADeclaration) {
    const std::string two = "x\r\n// upper\r\n// lower\r\nint f;";
    size_t pos = two.find("int");
    EXPECT_EQ(comment_of(two, pos, 1), "<//upper\rlower>");
    const std::string gap = "// upper\r\n// lower\r\n\r\nint f;";
    EXPECT_EQ(comment_of(gap, gap.find("int"), 1), "<>");
    const std::string between = "// note\r\nint g;\r\nint f;";
    EXPECT_EQ(comment_of(between, between.find("int f"), 1), "<>");
    EXPECT_EQ(comment_of(between, between.find("int f"), 2), "<//note>");
    const std::string block = "/* block\r\n   text\t2 */\r\nint f;";
    EXPECT_EQ(comment_of(block, block.find("int"), 1), "<//block\rtext 2 >");
    const std::string one = "/*  one */\r\nint f;";
    EXPECT_EQ(comment_of(one, one.find("int"), 1), "<//one >");
    const std::string tag = "//##x\r\nint f;";
    EXPECT_EQ(comment_of(tag, tag.find("int"), 1), "<>");
    const std::string code = "a; // c\r\nint f;";
    EXPECT_EQ(comment_of(code, code.find("int"), 1), "<>");
    EXPECT_EQ(comment_of("int f;", 0, 1), "<>");  // no line above
}

}  // namespace
