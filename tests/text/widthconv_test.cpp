// Width and kana conversion of a whole text: the rules as a table, then whole ranges of the
// code against Python's Unicode normalisation and nkf.
#include "text/widthconv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "text/recfield.h"
#include "text/textadd.h"
#include "textutil.h"

namespace {

using Opts = std::vector<std::pair<uint32_t, int32_t>>;

std::string convert(const std::string& in, uint32_t code, const Opts& opts = {}) {
    HTEXT t = text_new();
    text_insbytes(t, in.data(), int64_t(in.size()));
    HTEXT o = nullptr;
    if (!opts.empty()) {
        o = rec_new();
        for (auto [k, v] : opts) rec_setint(o, k, v);
    }
    EXPECT_EQ(text_convert_width(t, o, code), t);
    std::string out = tcontent(t);
    text_free(o);
    text_free(t);
    return out;
}

// Runs a shell filter over the bytes; empty with ok false when the tool is missing.
std::string filter(const std::string& cmd, const std::string& in, bool* ok) {
    char tmpl[] = "/tmp/widthconvXXXXXX";
    int fd = mkstemp(tmpl);
    *ok = fd >= 0 && write(fd, in.data(), in.size()) == ssize_t(in.size());
    if (fd >= 0) close(fd);
    std::string out;
    FILE* p = *ok ? popen((cmd + " < " + tmpl + " 2>/dev/null").c_str(), "r") : nullptr;
    if (p) {
        char buf[4096];
        size_t k;
        while ((k = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, k);
        *ok = pclose(p) == 0;
    } else {
        *ok = false;
    }
    unlink(tmpl);
    return out;
}

std::string sj(uint32_t code) { return code > 0xFF ? std::string{char(code >> 8), char(code & 0xFF)} : std::string(1, char(code)); }

}  // namespace

using WidthConv = TextTest;

TEST_F(WidthConv, RulesByCodeAndOptions) {
    struct Case {
        const char* name;
        std::string in;
        uint32_t code;
        Opts opts;
        std::string out;
    };
    const std::string ABC = "\x82\x60\x82\x61\x82\x62", n123 = "\x82\x50\x82\x51\x82\x52", plus = "\x81\x7B";
    const Case cases[] = {
        {"letters and digits narrow", ABC + n123, 0x0011, {}, "ABC123"},
        {"letters only", ABC + n123, 0x0001, {}, "ABC" + n123},
        {"letters widen", "abc1", 0x0002, {}, "\x82\x81\x82\x82\x82\x83" "1"},
        {"plus stays (letters)", plus, 0x0001, {}, plus},
        {"plus stays (both)", plus, 0x0011, {}, plus},
        {"full stop after a digit", "\x82\x50\x81\x44\x82\x54", 0x0010, {}, "1.5"},
        {"marks after a digit", "1\x81\x45" "2\x81\x5B" "3\x81\x81" "4\x81\x96" "5\x81\x42", 0x0010, {}, "1/2-3=4*5."},
        {"run after a digit narrows its letters", "1\x82\x8B\x82\x8D", 0x0010, {}, "1km"},
        {"mark not after a digit stays", "a\x81\x44", 0x0010, {}, "a\x81\x44"},
        {"after-digit rule needs a code", "1\x81\x44", 0, {{WCV_DIGITS, 1}}, "1\x81\x44"},
        {"digits widen", "7x", 0x0020, {}, "\x82\x56x"},
        {"punctuation narrows, marks left", "\x81\x69\x81\x41\x81\x6A", 0x0100, {}, "(\x81\x41)"},
        {"punctuation mode 3 takes the marks", "\x81\x41\x81\x42\x81\x75\x81\x76", 0x0300, {}, "\xA4\xA1\xA2\xA3"},
        {"punctuation widens, $ and _ and kana marks too", "#$_\xA1", 0x0200, {}, "\x81\x94\x81\x90\x81\x51\x81\x42"},
        {"letters mode leaves $ and _", "$_", 0x0002, {}, "$_"},
        {"blank to space", "a\x81\x40" "b", 0x1000, {}, "a b"},
        {"space to blank", "a b", 0x2000, {}, "a\x81\x40" "b"},
        {"hiragana to katakana", "\x82\xA9\x82\xF1", 0, {{WCV_HIRAGANA, 2}}, "\x83\x4A\x83\x93"},
        {"hiragana to half-width, voiced as two bytes", "\x82\xAA", 0, {{WCV_HIRAGANA, 1}}, "\xB6\xDE"},
        {"hiragana iteration mark", "\x82\xA0\x81\x54\x81\x55", 0, {{WCV_HIRAGANA, 2}}, "\x83\x41\x81\x52\x81\x53"},
        {"katakana iteration mark", "\x81\x52\x81\x53", 0, {{WCV_KATAKANA, 3}}, "\x81\x54\x81\x55"},
        {"katakana to half width", "\x83\x4B\x81\x5B", 0, {{WCV_KATAKANA, 1}}, "\xB6\xDE\xB0"},
        {"half-width kana and mark to hiragana", "\xB6\xDE", 0, {{WCV_KATAKANA, 3}}, "\x82\xAA"},
        {"half-width semi-voiced to katakana", "\xCA\xDF", 0, {{WCV_KATAKANA, 2}}, "\x83\x70"},
        {"half-width vu to katakana", "\xB3\xDE", 0, {{WCV_KATAKANA, 2}}, "\x83\x94"},
        {"vu stays in mode 3", "\x83\x94\xB3\xDE", 0, {{WCV_KATAKANA, 3}}, "\x83\x94\x83\x94"},
        {"small ka and ke stay in mode 3", "\x83\x95\x83\x96\x83\x80", 0, {{WCV_KATAKANA, 3}}, "\x83\x95\x83\x96\x82\xDE"},
        {"mark after a kana that takes none is kept", "\xB1\xDE", 0, {{WCV_KATAKANA, 2}}, "\x83\x41\x81\x4A"},
        {"kana modes ignored with a code", "\xB1\x82\xA0", 0x0011, {}, "\xB1\x82\xA0"},
        {"kanji and line ends untouched", "\x88\x9F\r\n\x82\x60", 0x0001, {}, "\x88\x9F\r\nA"},
        {"empty text", "", 0x0011, {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(convert(c.in, c.code, c.opts), c.out) << c.name;
}

TEST_F(WidthConv, NarrowLettersAndDigitsMatchNfkc) {
    std::string in;
    for (uint32_t c = 0x824F; c <= 0x8258; c++) in += sj(c) + "\n";
    for (uint32_t c = 0x8260; c <= 0x8279; c++) in += sj(c) + "\n";
    for (uint32_t c = 0x8281; c <= 0x829A; c++) in += sj(c) + "\n";
    bool ok = false;
    const std::string want = filter(
        "python3 -c \"import sys,unicodedata; d=sys.stdin.buffer.read().decode('cp932'); "
        "sys.stdout.buffer.write(unicodedata.normalize('NFKC', d).encode('cp932'))\"",
        in, &ok);
    if (!ok) GTEST_SKIP() << "python3 is not available";
    ASSERT_EQ(want.size(), in.size() / 3 * 2);
    EXPECT_EQ(convert(in, 0x0011), want);
}

TEST_F(WidthConv, HalfWidthKanaMatchNkf) {
    // Every half-width kana alone and before each voiced mark, one per line.
    std::string in;
    for (int b = 0xA6; b <= 0xDF; b++) {
        in += std::string(1, char(b)) + "\n";
        in += std::string(1, char(b)) + "\xDE\n";
        in += std::string(1, char(b)) + "\xDF\n";
    }
    bool ok = false;
    const std::string want = filter("nkf -S -s -X", in, &ok);
    if (!ok) GTEST_SKIP() << "nkf is not installed";
    EXPECT_EQ(convert(in, 0, {{WCV_KATAKANA, 2}}), want);
}

TEST_F(WidthConv, KanaRowsMatchUnicodeShift) {
    // ぁ to ん up to katakana and ァ to ン down to hiragana; Python shifts the Unicode forms.
    std::string hira, kata;
    for (uint32_t c = 0x829F; c <= 0x82F1; c++) hira += sj(c);
    for (uint32_t c = 0x8340; c <= 0x8396; c++)
        if (c != 0x837F) kata += sj(c);
    bool ok = false;
    const std::string want_kata = filter(
        "python3 -c \"import sys; d=sys.stdin.buffer.read().decode('cp932'); "
        "sys.stdout.buffer.write(''.join(chr(ord(c)+0x60) for c in d).encode('cp932'))\"",
        hira, &ok);
    if (!ok) GTEST_SKIP() << "python3 is not available";
    const std::string want_hira = filter(
        "python3 -c \"import sys; d=sys.stdin.buffer.read().decode('cp932'); "
        "sys.stdout.buffer.write(''.join(c if c in '\\u30f4\\u30f5\\u30f6' else chr(ord(c)-0x60) for c in d).encode('cp932'))\"",
        kata, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(convert(hira, 0, {{WCV_HIRAGANA, 2}}), want_kata);
    EXPECT_EQ(convert(kata, 0, {{WCV_KATAKANA, 3}}), want_hira);
}

TEST_F(WidthConv, WholeLine) {
    HTEXT t = text_new();
    const std::string s = "ab\ncd\r\nef";
    text_insbytes(t, s.data(), int64_t(s.size()));
    struct Case {
        int64_t a, b;
        int want;
    } cases[] = {{0, 3, 1}, {3, 7, 1}, {0, 7, 0}, {1, 3, 0}, {0, 2, 0}, {7, 9, 0}, {3, 3, 0}, {-1, 3, 0}, {0, 99, 0}};
    for (const Case& c : cases) EXPECT_EQ(text_is_whole_line(t, c.a, c.b), c.want) << c.a << "-" << c.b;
    text_free(t);
}
