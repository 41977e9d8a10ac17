// The fast converters against the reference ones (tests/base/codeconv_ref.cpp), byte for
// byte and failure for failure: every code, both directions and every option, over real
// text, every UTF-16 unit, random and broken bytes, pieces cut anywhere (inside a
// character too), and inputs long enough to cross the writers' blocks and to take the
// large-buffer road.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "tests/text/codeconv_ref.h"
#include "text/text.h"

namespace {

using std::string;

const uint32_t CODES[] = {CODE_SJISEX, CODE_SJIS, CODE_EUC, CODE_JIS,  CODE_UTF,   CODE_UTFB,
                          CODE_UNI,    CODE_UNIB, CODE_UNIBE, CODE_EURO, CODE_ASCII, 0};

string take(HTEXT t) {
    if (!t) return "(null)";
    string s(text_cstr(t), static_cast<size_t>(text_len(t)));
    text_free(t);
    return s;
}

string hex(const string& s, size_t from, size_t count) {
    string h;
    char b[4];
    for (size_t i = from; i < s.size() && i < from + count; i++) {
        snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(s[i]));
        h += b;
    }
    return h;
}

// Empty when the two agree, else where they first differ.
string differ(const string& fast, const string& ref) {
    if (fast == ref) return "";
    size_t i = 0;
    while (i < fast.size() && i < ref.size() && fast[i] == ref[i]) i++;
    size_t from = i > 8 ? i - 8 : 0;
    return "sizes " + std::to_string(fast.size()) + "/" + std::to_string(ref.size()) + ", first difference at " +
           std::to_string(i) + ": fast " + hex(fast, from, 24) + "| reference " + hex(ref, from, 24);
}

// Every conversion of s by the fast and the reference converters; the first that
// differs, or empty. A heap copy of the exact length, so a read past it is caught.
string first_mismatch(const string& s) {
    std::vector<char> in(s.begin(), s.end());
    const char* p = in.empty() ? "" : in.data();
    auto n = static_cast<int64_t>(in.size());
    for (uint32_t code : CODES) {
        string d = differ(take(code_decode(p, n, code)), take(code_decode_ref(p, n, code)));
        if (!d.empty()) return "decode " + std::to_string(code) + ": " + d;
        for (uint32_t opt : {0u, uint32_t(CODE_NOBOM), uint32_t(CODE_ASIS), uint32_t(CODE_NOBOM | CODE_ASIS)}) {
            string e = differ(take(code_encode(p, n, code, opt)), take(code_encode_ref(p, n, code, opt)));
            if (!e.empty()) return "encode " + std::to_string(code) + " options " + std::to_string(opt) + ": " + e;
        }
    }
    return "";
}

#define EXPECT_AGREE(s) EXPECT_EQ(first_mismatch(s), "") << "input " << hex((s), 0, 48)

string slurp(const string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

string units_le(const std::vector<uint16_t>& w) { return string(reinterpret_cast<const char*>(w.data()), w.size() * 2); }

class CodeConvFast : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
    // Japanese text in the internal code: the code page's corpus and the vim tutor.
    string sample() {
        string u8 = slurp(string(VV_TEST_DATA) + "/code/cp932.txt");
        string s = take(code_decode(u8.data(), int64_t(u8.size()), CODE_UTF));
        s += slurp("/usr/share/vim/vim90/tutor/tutor.ja.sjis");
        return s;
    }
    // Every UTF-16 unit once, in order.
    static std::vector<uint16_t> every_unit() {
        std::vector<uint16_t> w(65536);
        for (uint32_t u = 0; u < 65536; u++) w[u] = static_cast<uint16_t>(u);
        return w;
    }
};

// Real text and every unit, each in every form a reader takes.
TEST_F(CodeConvFast, RealTextAndEveryUnitAgree) {
    string text = sample();
    std::vector<uint16_t> w = every_unit();
    string internal(3 * w.size(), '\0');
    internal.resize(size_t(code_wtomb(w.data(), int64_t(w.size()), internal.data(), int64_t(internal.size()))));
    string le = units_le(w), be;
    for (size_t i = 0; i < le.size(); i += 2) be += string{le[i + 1], le[i]};
    for (const string& s : {text, internal, take(code_encode(text.data(), int64_t(text.size()), CODE_UTF, 0)),
                            take(code_encode(internal.data(), int64_t(internal.size()), CODE_UTF, 0)),
                            take(code_encode(text.data(), int64_t(text.size()), CODE_EUC, 0)),
                            take(code_encode(text.data(), int64_t(text.size()), CODE_JIS, 0)), le, be,
                            "\xFF\xFE" + le, "\xFE\xFF" + be, "\xEF\xBB\xBF" + text})
        EXPECT_AGREE(s);
    // Every double-byte code, trail or not, and every single byte.
    string pairs;
    for (int a = 0x80; a < 0x100; a++)
        for (int b = 0; b < 0x100; b++) pairs += string{char(a), char(b)} + (b % 7 ? "" : "x");
    EXPECT_AGREE(pairs);
}

// The pieces a streaming writer would hand over, cut at any byte, inside a character too.
TEST_F(CodeConvFast, PiecesCutAnywhereAgree) {
    string text = sample();
    std::vector<uint16_t> w = every_unit();
    string forms[] = {text, take(code_encode(text.data(), int64_t(text.size()), CODE_UTF, 0)),
                      take(code_encode(text.data(), int64_t(text.size()), CODE_UNI, 0)),
                      take(code_encode(text.data(), int64_t(text.size()), CODE_UNIBE, 0)),
                      take(code_encode(text.data(), int64_t(text.size()), CODE_JIS, 0)), units_le(w)};
    std::mt19937 rng(39);
    for (const string& f : forms) {
        for (int round = 0; round < 60; round++) {
            size_t from = rng() % f.size(), len = rng() % 300;
            EXPECT_AGREE(f.substr(from, len));
        }
    }
}

// Random bytes, and random runs of the pieces characters are made of, whole or broken,
// at every length around the vector width.
TEST_F(CodeConvFast, RandomAndBrokenInputAgree) {
    const string pieces[] = {"\x1B", "\x1B$B", "\x1B(I", "\x1B(J", "\x0E", "\x0F", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF",
                             "\x8E", "\x8F", "\x82", "\x82\xA0", "\x88\x9F", "\xFA\x40", "\xED\x40", "\x80", "\xA0",
                             "\xA0\xB8", "\xA0\xB8\x62", "\xA0\xC2\x67", "\x80\x41\x6D", "\xA0\xE4\xC0", "\xE3\x81",
                             "\xE3\x81\x82", "\xF0\x9F\x98\x80", "\xF0\x9F", "\xC3\xA9", "\xC3", "\r\n", string(1, '\0'),
                             "A", "\xFD", "\xFE", "\xFF", "\xB1", "\xB6\xDE", "\xCA\xDF", "\xB3\xDE", "\x81\x0A",
                             "\xD8\x3D", "\x3D\xD8\x00\xDE", "\x00\xD8"};
    std::mt19937 rng(40);
    for (int round = 0; round < 1500; round++) {
        string s;
        int n = int(rng() % 40);
        for (int i = 0; i < n; i++) {
            switch (rng() % 4) {
            case 0: s += pieces[rng() % std::size(pieces)]; break;
            case 1: s += char(rng()); break;
            case 2: s += string(rng() % 40, char('a' + rng() % 26)); break;
            default: s += pieces[rng() % std::size(pieces)] + pieces[rng() % std::size(pieces)]; break;
            }
        }
        ASSERT_EQ(first_mismatch(s), "") << "round " << round << ": " << hex(s, 0, 64);
    }
}

// Inputs longer than the writers' blocks, with characters across the blocks' ends, and
// one large enough for the large-buffer road.
TEST_F(CodeConvFast, LongInputsAgree) {
    string text = sample();
    std::mt19937 rng(41);
    string mixed;
    const string pieces[] = {"\x82\xA0", "\xB1", "\xA0\xB8\x62\xA0\xC2\x67", "\x80\x41\x6D", "\xA0\xE4\xC0", "\xFF", "\x80"};
    while (mixed.size() < 70000) {
        mixed += string(rng() % 20, 'q');
        mixed += pieces[rng() % std::size(pieces)];
        mixed += char(rng());
    }
    EXPECT_AGREE(mixed);
    for (int shift = 0; shift < 7; shift++) EXPECT_AGREE(string(size_t(shift), 'a') + mixed.substr(0, 16384 * 2 + 5));
    string big;
    while (big.size() < (9u << 20)) big += text;
    for (uint32_t code : {CODE_UTF, CODE_UNIB, CODE_UNIBE, CODE_SJIS}) {
        string out = take(code_encode(big.data(), int64_t(big.size()), code, 0));
        EXPECT_EQ(out, take(code_encode_ref(big.data(), int64_t(big.size()), code, 0))) << code;
        EXPECT_EQ(take(code_decode(out.data(), int64_t(out.size()), code)),
                  take(code_decode_ref(out.data(), int64_t(out.size()), code)))
            << code;
    }
}

// A Shift-JIS text converted in place is looked through for the single bytes first:
// wherever one stands it is found, and a text without one is left alone.
TEST_F(CodeConvFast, ShiftJisTextsFindTheirSingleBytes) {
    for (char single : {'\xA0', '\xFD', '\xFE', '\xFF', 'a'}) {
        for (size_t at : {0, 5, 15, 16, 31, 40, 119}) {
            string s(120, 'a');
            s[at] = single;
            HTEXT t = text_newdoc();
            text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
            EXPECT_EQ(code_textdecode(t, CODE_SJIS), 1);
            EXPECT_EQ(string(text_cstr(t), size_t(text_len(t))), take(code_decode_ref(s.data(), int64_t(s.size()), CODE_SJIS)))
                << int(static_cast<unsigned char>(single)) << " at " << at;
            text_free(t);
        }
    }
}

}  // namespace
