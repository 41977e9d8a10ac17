#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/chr.h"
#include "base/id.h"

class Id : public ::testing::Test {
protected:
    void SetUp() override { chr_init(); }
};

TEST_F(Id, PackTable) {
    struct Case { const char* name; uint32_t id; } cases[] = {
        {"A", 1}, {"Z", 26}, {"0", 27}, {"9", 36}, {"AA", 37},
        {"abc", id_pack("ABC")}, {"ID_abc", id_pack("ABC")}, {"id_ABC", id_pack("ABC")},
        {"999999", 2238976116u}, {"_", 2238976116u}, {"_A", 2238976117u},
        {"ABCDEFG", 0}, {"AB_C", 0}, {"ABC_", 0}, {"", 0}, {nullptr, 0},
        {"AB-C", id_pack("AB")}, {"AB$C", id_pack("AB")}, {"ABCDEF GH", id_pack("ABCDEF")},
        // Character-code identifiers.
        {"UTF", 27942}, {"EUC", 7239}, {"JIS", 13303}, {"UNI", 27729},
    };
    for (const auto& c : cases) EXPECT_EQ(id_pack(c.name), c.id) << (c.name ? c.name : "(null)");
}

TEST_F(Id, NamesBack) {
    char buf[16];
    EXPECT_STREQ(id_name(0, buf), "");
    EXPECT_STREQ(id_name(2238976116u, buf), "999999");
    EXPECT_STREQ(id_name(2238976117u, buf), "_A");
    EXPECT_STREQ(id_name(37, buf), "AA");
    // A "_" name above 2,055,991,179 wraps into the plain range and reads back plain.
    uint32_t wrapped = id_pack("_999999");
    EXPECT_LT(wrapped, ID_HIGHBASE);
    EXPECT_EQ(wrapped, 182984936u);  // 2 x 2,238,976,116 - 2^32
    EXPECT_NE(id_name(wrapped, buf)[0], '_');
}

TEST_F(Id, RandomRoundTrips) {
    std::mt19937 rng(7);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    char buf[16];
    for (int i = 0; i < 20000; i++) {
        std::string n;
        int len = 1 + rng() % 12;
        for (int k = 0; k < len; k++) n += alphabet[rng() % 36];
        if (len <= 6) {
            EXPECT_EQ(id_name(id_pack(n.c_str()), buf), n);
            if (id_pack(n.c_str()) <= 2055991179u) {
                std::string u = "_" + n;
                EXPECT_EQ(id_name(id_pack(u.c_str()), buf), u);
            }
        } else {
            EXPECT_EQ(id_pack(n.c_str()), 0u);
        }
        EXPECT_EQ(id_name64(id_pack64(n.c_str()), buf), n);
        // Past this the "_" range leaves the signed 64-bit values; no name goes there.
        if (id_pack64(n.c_str()) <= 4349608374581112715LL) {
            std::string u = "_" + n;
            EXPECT_EQ(id_name64(id_pack64(u.c_str()), buf), u);
        }
    }
    EXPECT_EQ(id_pack64("999999999999"), ID_HIGHBASE64);
    EXPECT_EQ(id_pack64("ABCDEFGHIJKLM"), 0);
}
