#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/mem.h"
#include "text/lz.h"
#include "tests/html/sjis_tutor.h"
#include "tests/html/allocwatch.h"
#include "text/text.h"

namespace {

std::string random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

std::string repeated(const std::string& piece, size_t n) {
    std::string s;
    while (s.size() < n) s += piece;
    return s;
}

std::string pack(const std::string& in, const uint32_t* keys) {
    int64_t n = -1;
    char* b = lz_pack(in.data(), static_cast<int64_t>(in.size()), &n, keys);
    std::string s = b ? std::string(b, static_cast<size_t>(n)) : std::string();
    mem_free(b);
    return s;
}

// Unpacks from a heap copy of exactly the bytes given, so an overread is caught.
bool unpack(const std::string& block, const uint32_t* keys, std::string* out) {
    std::vector<char> copy(block.begin(), block.end());
    int64_t n = -1;
    char* u = lz_unpack(copy.empty() ? nullptr : copy.data(), static_cast<int64_t>(copy.size()), &n, keys);
    if (!u) {
        EXPECT_EQ(n, 0);
        return false;
    }
    EXPECT_EQ(static_cast<uint32_t>(n), get_u32_le(block.data() + 6));
    out->assign(u, static_cast<size_t>(n));
    mem_free(u);
    return true;
}

// The tokens of an unscrambled block: length 0 for a literal.
struct Token {
    int len, dist;
};
std::vector<Token> tokens(const std::string& block) {
    std::vector<Token> t;
    size_t nbits = (block.size() - LZ_HEADSIZE) * 8, pos = 0;
    auto bits = [&](int n) {
        int v = 0;
        for (int i = 0; i < n; i++, pos++) v = v << 1 | (block[LZ_HEADSIZE + pos / 8] >> (7 - pos % 8) & 1);
        return v;
    };
    while (nbits - pos >= 9) {
        if (!bits(1)) {
            bits(8);
            t.push_back({0, 0});
        } else {
            int len = bits(4) + 3;
            t.push_back({len, bits(12) + 3});
        }
    }
    return t;
}

const uint32_t kKeys[2] = {0x9E3779B9u, 0x7F4A7C15u};

class LzTest : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

TEST_F(LzTest, RoundTripsWithAndWithoutKeys) {
    std::string ja = sjis_tutor();
    std::string back4098 = random_bytes(4098, 1);
    back4098 += back4098 + back4098.substr(0, 1000);
    struct Case {
        const char* name;
        std::string in;
    } cases[] = {
        {"empty", ""},
        {"one byte", "a"},
        {"two bytes", "\xff\x00"},
        {"three bytes", "abc"},
        {"run of 100", std::string(100, 'x')},
        {"4,098 back", back4098},
        {"random", random_bytes(200000, 2)},
        {"1 MB of zeros", std::string(1 << 20, '\0')},
        {"Japanese", ja},
        {"Japanese, 3 MB", ja.empty() ? "" : repeated(ja, 3 << 20)},
    };
    if (ja.empty()) std::printf("the Japanese vim tutor is not installed: Japanese cases are empty\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string plain = pack(c.in, nullptr), scrambled = pack(c.in, kKeys), out;
        ASSERT_GE(plain.size(), size_t{LZ_HEADSIZE});
        EXPECT_EQ(get_u16_le(plain.data()), LZ_MAGIC);
        EXPECT_EQ(get_u32_le(plain.data() + 2), plain.size() + 1);
        EXPECT_EQ(get_u32_le(plain.data() + 6), c.in.size());
        ASSERT_TRUE(unpack(plain, nullptr, &out));
        EXPECT_TRUE(out == c.in);
        ASSERT_TRUE(unpack(scrambled, kKeys, &out));
        EXPECT_TRUE(out == c.in);
        // Scrambling changes the tokens' bits, never their number.
        EXPECT_EQ(scrambled.size(), plain.size());
        if (c.in.size() > 3) {
            EXPECT_NE(scrambled, plain);
        }
    }
}

TEST_F(LzTest, TokensFollowTheWindowRules) {
    // Empty: the head alone.
    std::string b = pack("", nullptr);
    EXPECT_EQ(b.size(), size_t{LZ_HEADSIZE});
    EXPECT_EQ(get_u32_le(b.data() + 2), 11u);

    // A run: three literals, then matches as long as their distance allows, at most 18.
    std::vector<Token> t = tokens(pack(std::string(100, 'x'), nullptr));
    std::vector<std::pair<int, int>> got, want = {{0, 0},   {0, 0},   {0, 0},   {3, 3},   {6, 6},   {12, 12},
                                                  {18, 24}, {18, 42}, {18, 60}, {18, 78}, {4, 96}};
    for (const Token& k : t) got.push_back({k.len, k.dist});
    EXPECT_EQ(got, want);

    // Among equal lengths the oldest candidate wins.
    t = tokens(pack("abc1abc2abc3", nullptr));
    ASSERT_EQ(t.size(), 8u);
    EXPECT_TRUE(t[4].len == 3 && t[4].dist == 4 && t[6].len == 3 && t[6].dist == 8);

    // The search gives up after 257 candidates: a longer match further on is not found.
    std::string units;
    for (int i = 0; i < 300; i++)
        units += i == 280 ? std::string("abcZZ") : "abc" + std::string{char(0x80 + i / 128), char(0x80 + i % 128)};
    t = tokens(pack(units + "\x01" "abcZZ", nullptr));
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[t.size() - 3].len, 3);
    EXPECT_EQ(t[t.size() - 3].dist, 1501);

    // Repeated random bytes: every match reaches exactly 4,098 back, the oldest candidate.
    std::string r = random_bytes(4098, 3);
    t = tokens(pack(r + r + r, nullptr));
    size_t at = 0, far = 0;
    for (const Token& k : t) {
        if (at >= 4098) {
            EXPECT_EQ(k.dist, 4098) << "at " << at;
            far++;
        }
        at += k.len ? k.len : 1;
    }
    EXPECT_EQ(at, 3 * 4098u);
    EXPECT_EQ(far, (2 * 4098 + 17) / 18);
}

TEST_F(LzTest, IndependentDecoderReadsTheSameBytes) {
    if (system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    std::string ja = sjis_tutor(), r = random_bytes(4098, 4);
    std::string inputs[] = {"", "ab", std::string(100, 'x'), r + r, random_bytes(50000, 5), ja, repeated(ja, 300000)};
    char dir[] = "/tmp/lz_testXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string in = std::string(dir) + "/block", outp = std::string(dir) + "/out";
    for (const std::string& s : inputs) {
        SCOPED_TRACE(s.size());
        std::ofstream(in, std::ios::binary) << pack(s, nullptr);
        std::string cmd = "python3 " VV_SOURCE_DIR "/tests/html/lz_decode.py " + in + " " + outp;
        ASSERT_EQ(system(cmd.c_str()), 0);
        std::ifstream f(outp, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        EXPECT_TRUE(ss.str() == s);
        unlink(outp.c_str());
    }
    unlink(in.c_str());
    rmdir(dir);
}

TEST_F(LzTest, OtherKeysGiveOtherBytesOrNull) {
    std::string ja = sjis_tutor();
    std::string in = ja.empty() ? random_bytes(30000, 6) : ja;
    std::string block = pack(in, kKeys), out;
    const uint32_t others[][2] = {{kKeys[0] ^ 1, kKeys[1]}, {kKeys[1], kKeys[0]}, {0, 0}};
    for (const auto& k : others) {
        if (unpack(block, k, &out)) {
            EXPECT_NE(out, in);
        }
    }
    EXPECT_FALSE(unpack(block, nullptr, &out) && out == in);
}

TEST_F(LzTest, DamagedBlocksGiveNullOrBytes) {
    std::string ja = sjis_tutor();
    std::string in = ja.empty() ? random_bytes(3000, 7) : ja.substr(0, 3000);
    in += std::string(200, ' ') + in.substr(100, 500);
    std::mt19937 rng(8);
    int refused = 0, total = 0;
    for (const uint32_t* keys : {static_cast<const uint32_t*>(nullptr), kKeys}) {
        std::string good = pack(in, keys), out;
        for (int i = 0; i < 3000; i++, total++) {
            std::string b = good;
            int kind = i % 4;
            if (kind == 0) {
                b.resize(rng() % b.size());  // truncated: the stored size runs past the end
            } else if (kind == 1) {
                for (int k = 0, n = 1 + rng() % 4; k < n; k++) b[rng() % b.size()] ^= static_cast<char>(1 << rng() % 8);
            } else if (kind == 2) {
                put_u32_le(&b[2 + 4 * (rng() % 2)], rng() % (b.size() * 3));  // either size made up
            } else {
                for (size_t k = LZ_HEADSIZE; k < b.size(); k++)
                    if (rng() % 50 == 0) b[k] = static_cast<char>(rng());
            }
            bool ok = unpack(b, keys, &out);
            if (kind == 0) {
                EXPECT_FALSE(ok) << "truncated to " << b.size();
            }
            refused += !ok;
        }
    }
    EXPECT_GT(refused, total / 4);
}

TEST_F(LzTest, ClaimedSizesAreCheckedBeforeAllocating) {
    std::string good = pack(std::string(10000, 'x') + random_bytes(1000, 9), nullptr);
    // One byte more than 18 bytes per 17 bits of the tokens there, and about 4 GB.
    auto beyond = static_cast<uint32_t>((good.size() - LZ_HEADSIZE) * 8 * 18 / 17 + 1);
    ASSERT_TRUE(allocwatch::alloc_watch_begin());
    std::string out;
    for (uint32_t claim : {beyond, UINT32_MAX, 0xFFFFFFF0u}) {
        std::string b = good;
        put_u32_le(&b[6], claim);
        EXPECT_FALSE(unpack(b, nullptr, &out)) << claim;
    }
    // Packed size beyond the bytes there, or shorter than the head.
    for (uint32_t stored : {static_cast<uint32_t>(good.size()) + 2, UINT32_MAX, 10u, 0u}) {
        std::string b = good;
        put_u32_le(&b[2], stored);
        EXPECT_FALSE(unpack(b, nullptr, &out)) << stored;
    }
    size_t largest = allocwatch::alloc_watch_end();
    EXPECT_LT(largest, size_t{1} << 20);
    // Wrong magic, and fewer bytes than a head.
    std::string b = good;
    b[0] ^= 1;
    EXPECT_FALSE(unpack(b, nullptr, &out));
    EXPECT_FALSE(unpack(good.substr(0, 9), nullptr, &out));
    EXPECT_EQ(lz_unpack(nullptr, 100, nullptr, nullptr), nullptr);
    EXPECT_EQ(lz_pack("x", -1, nullptr, nullptr), nullptr);
}

TEST_F(LzTest, PasswordWords) {
    auto words = [](const void* pw, uint32_t* w) { return lz_password_words(pw, w) != nullptr; };
    uint32_t a[2], b[2];
    struct Case {
        const char* pw;
        bool usable;
    } cases[] = {
        {"abc", false},          {" a b\tc", false},        {"a b c d", true},    {"abcd", true},
        {"abcd\x82\xa0", false},  // a double-byte character
        {"\xb1\xb2\xb3\xb4", true},  // half-width kana are single bytes
        {"", false},             {nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(words(c.pw, a), c.usable) << (c.pw ? c.pw : "null");

    // Blanks are skipped; only the first field counts; characters beyond twelve are ignored.
    struct Same {
        const char* x;
        const char* y;
    } same[] = {{"a b c d", "abcd"}, {"secret\tother", "secret"}, {"abcdefghijklX", "abcdefghijklY"}};
    for (const Same& s : same) {
        ASSERT_TRUE(words(s.x, a) && words(s.y, b)) << s.x;
        EXPECT_TRUE(a[0] == b[0] && a[1] == b[1]) << s.x;
    }
    ASSERT_TRUE(words("abcdefghijk", a) && words("abcdefghijkl", b));
    EXPECT_NE(a[1], b[1]);
    // Characters that all fit the first word give two equal words; more fill the second.
    ASSERT_TRUE(words("sixchr", a));
    EXPECT_EQ(a[0], a[1]);
    ASSERT_TRUE(words("sixchr7", b));
    EXPECT_EQ(b[0], a[0]);
    EXPECT_NE(b[1], a[1]);

    // A text stands for the field at its cursor.
    HTEXT t = text_newstr("first\tpassw0rd\tlast");
    text_setcur(t, 7);
    ASSERT_TRUE(words(t, a) && words("passw0rd", b));
    EXPECT_TRUE(a[0] == b[0] && a[1] == b[1]);
    text_free(t);

    // The words unscramble what they scrambled.
    std::string in = "protected body\r\n\r\n" + random_bytes(5000, 10), out;
    ASSERT_TRUE(words("passw0rd", a));
    ASSERT_TRUE(unpack(pack(in, a), a, &out));
    EXPECT_TRUE(out == in);
}

// Protected files depend on the scrambler's constants: these bytes must never change.
TEST_F(LzTest, ScramblingStaysAsWritten) {
    uint32_t w[2];
    ASSERT_TRUE(lz_password_words("passw0rd", w));
    EXPECT_EQ(w[0], 0x4f2e3d5eu);
    EXPECT_EQ(w[1], 0x1f56u);
    std::string in = "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd abc abc abc";
    const char want[] =
        "\x0d\x3f\x1f\x00\x00\x00\x16\x00\x00\x00\x34\x23\x08\xa4\x90"
        "\xa8\xec\x38\x14\x3b\xbc\xc4\xe6\x13\x11\x8e\x20\x05\x10\x05";
    EXPECT_EQ(pack(in, w), std::string(want, sizeof want - 1));
}

TEST_F(LzTest, FieldHelpers) {
    char buf[6];
    EXPECT_EQ(put_u16_le(put_u32_le(buf, 0x11223344u), 0xA1B2), buf + 6);
    EXPECT_EQ(std::string(buf, 6), std::string("\x44\x33\x22\x11\xb2\xa1", 6));
    const char* c = buf;
    EXPECT_EQ(get_u32_le_next(&c), 0x11223344u);
    EXPECT_EQ(get_u16_le_next(&c), 0xA1B2);
    EXPECT_EQ(c, buf + 6);
    EXPECT_EQ(get_u32_le(buf + 1), 0xB2112233u);
    EXPECT_EQ(get_u16_le(buf + 4), 0xA1B2);
}

}  // namespace
