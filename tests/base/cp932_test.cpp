// The code page 932 tables checked against glibc iconv's CP932, run in-process, and
// against the code page's rule for characters that stand twice.
#include "base/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts all of in, or gives false.
    bool conv(const std::string& in, std::string& out)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[16];
        char* ip = const_cast<char*>(in.data());
        size_t il = in.size();
        char* op = buf;
        size_t ol = sizeof buf;
        if (iconv(cd_, &ip, &il, &op, &ol) == size_t(-1) || il != 0)
            return false;
        if (iconv(cd_, nullptr, nullptr, &op, &ol) == size_t(-1))
            return false;
        out.assign(buf, op);
        return true;
    }

private:
    iconv_t cd_;
};

// The unit iconv decodes the bytes to, or -1 when it refuses them.
int oracle_decode(Iconv& dec, const std::string& bytes)
{
    std::string out;
    if (!dec.conv(bytes, out) || out.size() != 2)
        return -1;
    return (unsigned char)out[0] | (unsigned char)out[1] << 8;
}

// The code iconv encodes the unit to, in the form of an encode entry, or 0.
uint16_t oracle_encode(Iconv& enc, uint16_t u)
{
    std::string out;
    if (!enc.conv(std::string{char(u & 0xFF), char(u >> 8)}, out))
        return 0;
    if (out.size() == 1)
        return (unsigned char)out[0];
    if (out.size() == 2)
        return CP932_DOUBLE | (unsigned char)out[0] << 8 | (unsigned char)out[1];
    return 0xFFFF;
}

bool is_lead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::string hex(unsigned v)
{
    char s[16];
    std::snprintf(s, sizeof s, "%04X", v);
    return s;
}

struct Mismatches {
    int count = 0;
    std::string first;
    void add(const std::string& what)
    {
        if (count++ < 8)
            first += what + " ";
    }
};

class Cp932Oracle : public ::testing::Test {
protected:
    Iconv dec{"UTF-16LE", "CP932"};
    Iconv enc{"CP932", "UTF-16LE"};
    void SetUp() override { ASSERT_TRUE(dec.ok() && enc.ok()) << "glibc iconv lacks CP932"; }
};

using Cp932Decode = Cp932Oracle;
using Cp932Encode = Cp932Oracle;

TEST_F(Cp932Decode, EveryDoubleByteCodeMatchesIconv)
{
    Mismatches bad;
    int defined = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; lead++) {
        if (!is_lead(lead))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; trail++) {
            int want = oracle_decode(dec, std::string{char(lead), char(trail)});
            if (trail == 0x7F)
                want = -1;  // never a trail byte, whatever iconv makes of it
            defined += want >= 0;
            unsigned expect = want >= 0 ? unsigned(want) : unsigned(CP932_NOCHAR);
            uint16_t got = cp932_towide(lead, trail);
            if (got != expect)
                bad.add(hex(lead << 8 | trail) + ":" + hex(got) + "!=" + hex(expect));
        }
    }
    EXPECT_EQ(bad.count, 0) << bad.first;
    EXPECT_EQ(defined, 9604);
}

TEST(Cp932DecodeCases, EdgesAndInvalidBytes)
{
    struct Case { unsigned lead, trail; uint16_t want; } cases[] = {
        {0x82, 0xA0, 0x3042},  {0xF0, 0x40, 0xE000},  {0xF9, 0xFC, 0xE757},  // user-defined rows
        {0x81, 0xAD, CP932_NOCHAR}, {0x82, 0x7F, CP932_NOCHAR}, {0x81, 0x3F, CP932_NOCHAR},
        {0x81, 0xFD, CP932_NOCHAR}, {0x81, 0x140, CP932_NOCHAR}, {0x80, 0x40, CP932_NOCHAR},
        {0xA0, 0x40, CP932_NOCHAR}, {0xDF, 0x80, CP932_NOCHAR}, {0xFD, 0x40, CP932_NOCHAR},
        {0xFF, 0xFC, CP932_NOCHAR}, {0x181, 0x40, CP932_NOCHAR}, {0x1E0, 0x40, CP932_NOCHAR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp932_towide(c.lead, c.trail), c.want) << hex(c.lead) << " " << hex(c.trail);
}

TEST_F(Cp932Decode, HalfWidthKatakana)
{
    for (unsigned b = 0; b <= 0xFF; b++) {
        uint16_t got = cp932_kanatowide((unsigned char)b);
        if (b >= 0xA1 && b <= 0xDF) {
            EXPECT_EQ(got, 0xFF61 + (b - 0xA1)) << hex(b);
            EXPECT_EQ(oracle_decode(dec, std::string(1, char(b))), got) << hex(b);
        } else {
            EXPECT_EQ(got, CP932_NOCHAR) << hex(b);
        }
    }
}

TEST(Cp932EncodeCases, NamedUnits)
{
    const uint16_t D = CP932_DOUBLE;
    struct Case { uint16_t unit, want; } cases[] = {
        {0x0041, 0},          // units 0-127 stand for themselves and carry no entry
        {0x0000, 0},
        {0x3042, D | 0x82A0},
        {0xFF5E, D | 0x8160},  // fullwidth tilde takes the code the wave dash decodes from
        {0x301C, 0},          // wave dash: only a one-way mapping
        {0x2225, D | 0x8161},
        {0x2016, 0},
        {0x2212, 0},
        {0x2014, 0},
        {0x00A5, 0},          // yen and overline map to 5C/7E one way only
        {0x203E, 0},
        {0x0080, 0},
        {0x00A2, 0},
        {0x00A3, 0},
        {0x00AC, 0},
        {0x2170, D | 0xFA40},  // IBM code, not the NEC-selected EEEF
        {0x2160, D | 0x8754},  // NEC row 13, not the IBM FA4A
        {0x2252, D | 0x81E0},  // JIS X 0208, not NEC row 13 8790
        {0x2235, D | 0x81E6},  // stands three times: 81E6, 879A, FA5B
        {0xFFE2, D | 0x81CA},  // stands three times: 81CA, EEF9, FA54
        {0x2116, D | 0x8782},
        {0xF86F, 0},          // a private-use fallback to 8782 in some tables
        {0xE000, D | 0xF040},
        {0xE757, D | 0xF9FC},
        {0xE758, 0},
        {0xFF61, 0xA1},
        {0xFF9F, 0xDF},
        {0xF8F0, 0xA0},
        {0xF8F1, 0xFD},
        {0xF8F2, 0xFE},
        {0xF8F3, 0xFF},
        {0xD800, 0},
        {0xFFFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp932_fromwide(c.unit), c.want) << "U+" << hex(c.unit);
}

// iconv's encoder makes the same choice as ours where a character stands twice, but
// adds one-way mappings (U+301C, U+00A5...): a code counts only when it decodes back.
TEST_F(Cp932Encode, EveryUnitMatchesIconvRoundTrip)
{
    Mismatches bad;
    int coded = 0;
    for (unsigned u = 0; u <= 0xFFFF; u++) {
        uint16_t want = 0;
        if (u >= 0xF8F0 && u <= 0xF8F3)
            want = cp932_fromwide(u);  // iconv lacks these; NamedUnits checks them
        else if (u >= 0x80 && (u < 0xD800 || u > 0xDFFF)) {
            uint16_t code = oracle_encode(enc, uint16_t(u));
            std::string bytes = code & CP932_DOUBLE ? std::string{char(code >> 8), char(code)}
                                                    : std::string(1, char(code));
            if (code && oracle_decode(dec, bytes) == int(u))
                want = code;
        }
        uint16_t got = cp932_fromwide(uint16_t(u));
        coded += got != 0;
        if (got != want)
            bad.add("U+" + hex(u) + ":" + hex(got) + "!=" + hex(want));
    }
    EXPECT_EQ(bad.count, 0) << bad.first;
    EXPECT_EQ(coded, 9273);
}

TEST(Cp932EncodeRoundTrip, EveryCodeDecodesToItsUnit)
{
    for (unsigned u = 0; u <= 0xFFFF; u++) {
        uint16_t e = cp932_fromwide(uint16_t(u));
        if (e & CP932_DOUBLE) {
            ASSERT_EQ(cp932_towide((e >> 8) & 0xFF, e & 0xFF), u) << "U+" << hex(u);
        } else if (e >= 0xA1 && e <= 0xDF) {
            ASSERT_EQ(cp932_kanatowide((unsigned char)e), u) << "U+" << hex(u);
        } else if (e) {  // only the private-use singles, whose bytes these tables do not decode
            ASSERT_TRUE(u >= 0xF8F0 && u <= 0xF8F3) << "U+" << hex(u);
        }
    }
}

// A character that stands twice in the code page gets one code, the first of:
//   0  JIS X 0208 (the code page's base),
//   1  NEC row 13 (lead 0x87), which repeats nine JIS X 0208 symbols: ≒ ≡ ∫ √ ⊥ ∠ ∵ ∩ ∪,
//   2  the IBM extensions (0xFA40-0xFC4B), which repeat the row-13 Ⅰ-Ⅹ № ℡ ㈱ and ¬ ∵,
//   3  NEC's copy of the IBM extensions in rows 0xED-0xEE (the "NEC-selected" rows),
//      which repeats all of those except Ⅰ-Ⅹ № ℡ ㈱ ∵.
// So encode(decode(c)) == c for every code except the 374 of rows 0xED-0xEE, the nine
// row-13 symbols and the 15 IBM codes of Ⅰ-Ⅹ № ℡ ㈱ ¬ ∵.
TEST_F(Cp932Encode, CodesStandingTwiceGetThePreferredCode)
{
    auto rank = [](unsigned code) {
        unsigned lead = code >> 8;
        return lead == 0x87 ? 1 : lead >= 0xFA ? 2 : lead == 0xED || lead == 0xEE ? 3 : 0;
    };
    std::map<int, std::vector<unsigned>> codes_of;
    for (unsigned lead = 0x81; lead <= 0xFC; lead++)
        for (unsigned trail = 0x40; trail <= 0xFC; trail++)
            if (is_lead(lead) && trail != 0x7F) {
                int u = oracle_decode(dec, std::string{char(lead), char(trail)});
                if (u >= 0)
                    codes_of[u].push_back(lead << 8 | trail);
            }
    Mismatches bad;
    int excepted = 0, excepted_nec_selected = 0;
    for (const auto& [u, codes] : codes_of) {
        unsigned best = codes[0];
        for (unsigned c : codes) {
            if (c != best && rank(c) == rank(best))
                bad.add("U+" + hex(u) + " twice at one rank");
            if (rank(c) < rank(best))
                best = c;
        }
        if (cp932_fromwide(uint16_t(u)) != (CP932_DOUBLE | best))
            bad.add("U+" + hex(u) + ":" + hex(cp932_fromwide(uint16_t(u))) + "!=" + hex(best));
        for (unsigned c : codes)
            if (c != best) {
                excepted++;
                excepted_nec_selected += rank(c) == 3;
            }
    }
    EXPECT_EQ(bad.count, 0) << bad.first;
    EXPECT_EQ(excepted, 398);
    EXPECT_EQ(excepted_nec_selected, 374);
}

}  // namespace
