// MD5 and HMAC-MD5 against RFC vectors, openssl and Python's hmac.
#include "mail/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/shell.h"

namespace fs = std::filesystem;

namespace {

std::string hex(const uint8_t* d, size_t n = 16) {
    static const char h[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) s += std::string{h[d[i] >> 4], h[d[i] & 15]};
    return s;
}
std::string md5(const std::string& s) {
    MD5CTX c;
    uint8_t d[16];
    md5_init(&c);
    md5_update(&c, s.data(), uint32_t(s.size()));
    md5_final(d, &c);
    return hex(d);
}
std::string hmac(const std::string& m, const std::string& k) {
    uint8_t d[16];
    hmac_md5(m.data(), uint32_t(m.size()), k.data(), uint32_t(k.size()), d);
    return hex(d);
}
std::string tmpfile_with(const std::string& s) {
    fs::path p = fs::path(::testing::TempDir()) / ("vv-md5-" + std::to_string(::getpid()));
    std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
    return p.string();
}
// The digest field of an openssl dgst line.
std::string field_of(const std::string& line) {
    size_t eq = line.rfind("= ");
    std::string s = eq == std::string::npos ? line : line.substr(eq + 2);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

TEST(Md5, Rfc1321Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto& [in, want] : cases) {
        EXPECT_EQ(md5(in), want) << in;
        char out[33];
        EXPECT_EQ(md5_string(in, out), out);
        EXPECT_STREQ(out, want);
    }
}

TEST(Md5, FinalClearsContextAndChunksAddUp) {
    MD5CTX c;
    md5_init(&c);
    md5_update(&c, "abc", 3);
    uint8_t d[16];
    md5_final(d, &c);
    const MD5CTX zero{};
    EXPECT_EQ(std::memcmp(&c, &zero, sizeof c), 0);
    // Uneven chunks across block edges give the one-shot digest.
    std::string s(300, 0);
    for (size_t i = 0; i < s.size(); i++) s[i] = char(i * 7 + 3);
    for (size_t cut : {1u, 55u, 56u, 63u, 64u, 65u, 119u, 200u}) {
        md5_init(&c);
        md5_update(&c, s.data(), uint32_t(cut));
        md5_update(&c, s.data() + cut, uint32_t(s.size() - cut));
        md5_final(d, &c);
        EXPECT_EQ(hex(d), md5(s)) << cut;
    }
}

TEST(Md5, RandomInputsAgainstOpenssl) {
    std::mt19937 rng(88);
    std::vector<size_t> sizes = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 300};
    for (int i = 0; i < 20; i++) sizes.push_back(rng() % 301);
    for (size_t n : sizes) {
        std::string s(n, 0);
        for (char& c : s) c = char(rng());
        const std::string path = tmpfile_with(s);
        EXPECT_EQ(md5(s), field_of(testshell::output("openssl dgst -md5 '" + path + "'"))) << n;
        fs::remove(path);
    }
}

TEST(Md5, HundredMegabytesAgainstOpenssl) {
    std::string block(1 << 20, 0);
    std::mt19937 rng(7);
    for (char& c : block) c = char(rng());
    const fs::path p = fs::path(::testing::TempDir()) / ("vv-md5big-" + std::to_string(::getpid()));
    MD5CTX c;
    md5_init(&c);
    {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 100; i++) {
            block[0] = char(i);
            out.write(block.data(), std::streamsize(block.size()));
            md5_update(&c, block.data(), uint32_t(block.size()));
        }
    }
    uint8_t d[16];
    md5_final(d, &c);
    EXPECT_EQ(hex(d), field_of(testshell::output("openssl dgst -md5 '" + p.string() + "'")));
    fs::remove(p);
}

TEST(Md5, HmacRfc2202) {
    struct Case {
        std::string key, data, want;
    };
    const Case cases[] = {
        {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
        {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
        {std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17"
                     "\x18\x19", 25),
         std::string(50, '\xcd'), "697eaf0aca3a3aea3a75164746ffaa79"},
        {std::string(16, '\x0c'), "Test With Truncation", "56461ef2342edc00f9bab995690efd4c"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "6f630fad67cda0ee1fb1f562db3aa53e"},
    };
    for (const Case& c : cases) EXPECT_EQ(hmac(c.data, c.key), c.want) << c.data;
}

TEST(Md5, HmacKeysAgainstOpensslAndPython) {
    std::mt19937 rng(546);
    std::string msg(100, 0);
    for (char& c : msg) c = char(rng());
    const std::string path = tmpfile_with(msg);
    for (size_t n : {1u, 63u, 64u, 65u, 200u}) {
        std::string key(n, 0);
        for (char& c : key) c = char(rng());
        const std::string want = field_of(
            testshell::output("openssl dgst -md5 -mac HMAC -macopt hexkey:" + hex(reinterpret_cast<const uint8_t*>(key.data()), n) +
                              " '" + path + "'"));
        EXPECT_EQ(hmac(msg, key), want) << n;
    }
    const std::string py = testshell::output(
        "python3 -c \"import hmac,hashlib,sys;print(hmac.new(b'',open(sys.argv[1],'rb').read(),hashlib.md5).hexdigest())\" '" +
        path + "'");
    EXPECT_EQ(hmac(msg, ""), field_of(py));
    fs::remove(path);
}

}  // namespace
