#include "base/wstr.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/mem.h"

namespace {

using W = std::u16string;

const uint16_t* w(const W& s) { return reinterpret_cast<const uint16_t*>(s.c_str()); }
uint16_t* w(W& s) { return reinterpret_cast<uint16_t*>(s.data()); }
W str(const uint16_t* p) { return p ? W(reinterpret_cast<const char16_t*>(p)) : W(u"(null)"); }

struct WstrTest : ::testing::Test {
    void SetUp() override { chr_init(); }
};

TEST_F(WstrTest, BoundedCopies) {
    struct Case {
        size_t count, size;
        W want;
    };
    const W src = u"abcdef";
    const std::vector<Case> cases = {
        {3, 8, u"abc"}, {6, 6, u"abcde"}, {6, 1, u""}, {9, 4, u"abc"},
    };
    for (const auto& c : cases) {
        uint16_t buf[10];
        std::fill(buf, buf + 10, 0x7777);
        EXPECT_EQ(wstr_ncpy(buf, w(src), std::min(c.count, src.size()), c.size), buf);
        EXPECT_EQ(str(buf), c.want) << c.count << "/" << c.size;
        for (size_t i = c.size; i < 10; i++) ASSERT_EQ(buf[i], 0x7777) << "wrote past size";
    }
    uint16_t buf[10] = {0x7777};
    wstr_ncpy(buf, w(src), 3, 0);
    EXPECT_EQ(buf[0], 0x7777) << "size 0 writes nothing";
    EXPECT_EQ(str(wstr_cpyn(buf, w(src), 4)), u"abc");
    EXPECT_EQ(str(wstr_copyn(buf, w(src), 2)), u"ab");
    EXPECT_EQ(str(wstr_cpy(buf, w(src))), u"abcdef");
    W a = u"ab";
    uint16_t cat[10];
    wstr_cpy(cat, w(a));
    EXPECT_EQ(str(wstr_cat(cat, w(W(u"cd")))), u"abcd");
    uint16_t* d = wstr_dup(w(src));
    EXPECT_EQ(str(d), src);
    mem_free(d);
    EXPECT_EQ(wstr_dup(nullptr), nullptr);
}

TEST_F(WstrTest, ComparisonsAndSearches) {
    EXPECT_LT(wstr_ncmp(w(W(u"abc")), w(W(u"abd")), 3), 0);
    EXPECT_EQ(wstr_ncmp(w(W(u"abc")), w(W(u"abd")), 2), 0);
    EXPECT_EQ(wstr_ncmp(w(W(u"ab")), w(W(u"ab")), 99), 0);  // stops after the 0 unit
    EXPECT_EQ(wstr_icmp(w(W(u"Hello")), w(W(u"hELLO"))), 0);
    EXPECT_NE(wstr_icmp(w(W(u"\u00E9")), w(W(u"\u00C9"))), 0);  // only a-z fold
    EXPECT_NE(wstr_icmp(w(W(u"\uFF41")), w(W(u"\uFF21"))), 0);  // full-width letters do not
    EXPECT_EQ(wstr_nicmp(w(W(u"ABx")), w(W(u"aby")), 2), 0);
    const W s = u"Some Text";
    EXPECT_EQ(wstr_chr(w(s), u'T'), w(s) + 5);
    EXPECT_EQ(wstr_chr(w(s), 0), w(s) + s.size());
    EXPECT_EQ(wstr_chr(w(s), u'z'), nullptr);
    EXPECT_EQ(wstr_str(w(s), w(W(u"Te"))), w(s) + 5);
    EXPECT_EQ(wstr_str(w(s), w(W(u"te"))), nullptr);
    EXPECT_EQ(wstr_istr(w(s), w(W(u"te"))), w(s) + 5);
    EXPECT_EQ(wstr_str(w(s), w(W(u""))), w(s));
    EXPECT_EQ(wstr_str(nullptr, w(W(u"a"))), nullptr);
    EXPECT_EQ(wstr_chr(nullptr, u'a'), nullptr);
}

// ---- Internal code and UTF-16 against iconv's code page 932 ----

// One character of code page 932 decoded by iconv; 0 when iconv does not know it.
uint16_t iconv_decode(iconv_t cd, const std::string& bytes) {
    char in[4];
    memcpy(in, bytes.data(), bytes.size());
    char out[8];
    char* ip = in;
    char* op = out;
    size_t il = bytes.size(), ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || op - out != 2) return 0;
    return static_cast<uint16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
}

std::string mb(const uint16_t* u, int64_t n) {
    int64_t k = code_wtomb(u, n, nullptr, 0);
    std::string s(static_cast<size_t>(k), '\0');
    EXPECT_EQ(code_wtomb(u, n, s.data(), k), k);
    return s;
}

// The ordinary characters: ASCII, half-width katakana and the JIS X 0208 rows of
// code page 932 (leads 0x81-0x84 and 0x88-0x9F, 0xE0-0xEA).
std::vector<std::string> ordinary_codes() {
    std::vector<std::string> v;
    for (int c = 0x20; c < 0x7F; c++) v.push_back(std::string(1, char(c)));
    for (int c = 0xA1; c <= 0xDF; c++) v.push_back(std::string(1, char(c)));
    for (int lead = 0x81; lead <= 0xEA; lead++) {
        if ((lead >= 0x85 && lead <= 0x87) || (lead >= 0xA0 && lead < 0xE0)) continue;
        for (int trail = 0x40; trail <= 0xFC; trail++)
            if (trail != 0x7F) v.push_back(std::string{char(lead), char(trail)});
    }
    return v;
}

TEST_F(WstrTest, ConversionsAgreeWithIconv) {
    iconv_t dec = iconv_open("UTF-16LE", "CP932");
    ASSERT_NE(dec, reinterpret_cast<iconv_t>(-1));
    int checked = 0;
    for (const std::string& code : ordinary_codes()) {
        uint16_t want = iconv_decode(dec, code);
        if (!want) continue;  // a code the code page leaves undefined
        uint16_t got[4] = {};
        ASSERT_EQ(code_mbtow(code.data(), static_cast<int64_t>(code.size()), got, 4), 1) << std::hex << code;
        EXPECT_EQ(got[0], want) << "decode of " << std::hex << int(uint8_t(code[0])) << int(uint8_t(code.back()));
        // And back: the same bytes.
        EXPECT_EQ(mb(&want, 1), code) << "encode of U+" << std::hex << want;
        checked++;
    }
    iconv_close(dec);
    EXPECT_GT(checked, 7000);
}

TEST_F(WstrTest, ThreeByteFormAndCounting) {
    // U+00E9 and U+20B9F have no code in the code page: they take the three-byte form.
    const uint16_t units[] = {0x3042, 0x00E9, 0xD842, 0xDF9F, 0xFF61, 'A', 0};
    const std::string want = "\x82\xA0\x80\x41\x6D\xA0\xB8\x62\xA0\xC2\x67\xA1" "A";
    EXPECT_EQ(mb(units, 6), want);
    EXPECT_EQ(code_wtomb(units, -1, nullptr, 0), static_cast<int64_t>(want.size()) + 1);  // the 0 unit too
    char small[4];
    EXPECT_EQ(code_wtomb(units, 6, small, sizeof small), 0) << "out of room";
    uint16_t back[8] = {};
    EXPECT_EQ(code_mbtow(want.c_str(), -1, back, 8), 7);
    for (int i = 0; i < 7; i++) EXPECT_EQ(back[i], units[i]) << i;
    EXPECT_EQ(code_mbtow(want.c_str(), -1, nullptr, 0), 7);
    EXPECT_EQ(code_mbtow(want.c_str(), -1, back, 6), 0) << "no room for the terminator";
}

TEST_F(WstrTest, BrokenBytesAreDroppedButNeverTheTerminator) {
    uint16_t out[8];
    EXPECT_EQ(code_mbtow("\x82\x7F", 2, out, 8), 0);     // lead without a trail
    EXPECT_EQ(code_mbtow("\x81\xAD", 2, out, 8), 1);     // undefined code
    EXPECT_EQ(out[0], 0x30FB);
    EXPECT_EQ(code_mbtow("\xF0\x40", 2, out, 8), 1);     // user-defined row
    EXPECT_EQ(out[0], 0xE000);
    EXPECT_EQ(code_mbtow("a\x82", 2, out, 8), 1);         // lone lead at the end of the count
    EXPECT_EQ(code_mbtow("a\x82", -1, out, 8), 2);        // and before the NUL: the NUL stays
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(code_mbtow("\x80\x41", -1, out, 8), 1);     // cut three-byte form
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(code_mbtow("\xFD" "b", 2, out, 8), 1);
    EXPECT_EQ(out[0], 'b');
    uint16_t* d = code_mbtowdupn("x\x82\xA0yz", 4);
    EXPECT_EQ(str(d), u"x\u3042y");
    mem_free(d);
    EXPECT_EQ(code_mbtowdupn(nullptr, 3), nullptr);
}

}  // namespace
