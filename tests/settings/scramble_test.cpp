// Scrambled setting values: the pinned stored forms (the key material must never change),
// round trips, keying by the record, and that a stored form never shows the plain value.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/recfield.h"
#include "settings/scramble.h"
#include "settings/settingsfixture.h"
#include "text/text.h"

namespace {

class ScrambleTest : public HeadlessTest {
protected:
    HTEXT withId(RECID id) {
        HTEXT r = rec_new();
        rec_setmsgid(r, nullptr, &id);
        return r;
    }
    std::string run(HTEXT rec, const std::string& value, int flags) {
        HTEXT t = cfg_scramble(rec, value.c_str(), flags);
        EXPECT_TRUE(t);
        std::string s = bytes(t);
        text_free(t);
        return s;
    }
    std::string field(HTEXT rec, uint32_t key) {
        int64_t n = 0;
        const char* p = rec_getraw(rec, key, &n);
        return p ? std::string(p, size_t(n)) : "(none)";
    }
};

const RECID kId{0x12345679, 0x0BADF00D, 0x2468ACE0, 0x13579BDF};

// Computed from the scheme by an independent model with the program's key words: a change of
// these strings means every stored secret of every user would stop reading back.
TEST_F(ScrambleTest, StoredFormsArePinned) {
    HTEXT rec = withId(kId);
    HTEXT none = text_new();  // a record without "Message-Id:"
    struct Case {
        HTEXT rec;
        std::string plain, stored;
    };
    const Case cases[] = {
        {rec, "password", "18ng7o1-1al8vyf"}, {rec, "x", "62x75c"}, {rec, sj("パス1"), "144jkxs-5lk4fk"},
        {none, "password", "a2mum1-achson"},  {none, "x", "pbvmoo"}, {nullptr, "x", "pbvmoo"},
        {rec, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(run(c.rec, c.plain, 1), c.stored);
        EXPECT_EQ(run(c.rec, c.stored, 0), c.plain);
    }
    text_free(rec);
    text_free(none);
}

TEST_F(ScrambleTest, RoundTripsEveryLengthAndRandomValues) {
    HTEXT rec = withId(kId);
    HTEXT none = text_new();
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> byte(1, 255);
    for (HTEXT r : {rec, none}) {
        for (int len = 0; len <= 64; len++) {
            std::string plain;
            for (int i = 0; i < len; i++) plain += char(byte(rng));
            std::string stored = run(r, plain, 1);
            ASSERT_EQ(run(r, stored, 0), plain) << "length " << len;
            ASSERT_EQ(stored.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz-"), std::string::npos);
        }
    }
    text_free(rec);
    text_free(none);
}

TEST_F(ScrambleTest, KeyedByTheHoldingRecord) {
    HTEXT a = withId(kId);
    HTEXT b = withId({kId.a, kId.b, kId.c, kId.d + 2});
    const std::string plain = "s3cret-pass";
    std::string sa = run(a, plain, 1);
    EXPECT_NE(sa, run(b, plain, 1));
    EXPECT_NE(run(b, sa, 0), plain) << "a value copied into another record must not read back there";
    text_free(a);
    text_free(b);
}

TEST_F(ScrambleTest, StoredFormNeverShowsThePlainValue) {
    // Letters and digits are what a stored form is made of, so they are the values to try.
    const std::string alnum = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 rng(99);
    std::uniform_int_distribution<size_t> pick(0, alnum.size() - 1);
    std::uniform_int_distribution<int> length(4, 24);
    for (int n = 0; n < 3000; n++) {
        RECID id{uint32_t(rng()), uint32_t(rng()), uint32_t(rng()), uint32_t(rng())};
        HTEXT rec = withId(id);
        std::string plain;
        for (int i = length(rng); i > 0; i--) plain += alnum[pick(rng)];
        std::string stored = run(rec, plain, 1);
        text_free(rec);
        ASSERT_EQ(stored.find(plain), std::string::npos) << plain << " in " << stored;
    }
}

TEST_F(ScrambleTest, GarbageUnscramblesWithoutFailing) {
    HTEXT rec = withId(kId);
    for (const char* junk : {"-", "--", "!!", "zzzzzzzzzzzzzzzz", "12-!x-", "\x82\xa0-9"}) {
        SCOPED_TRACE(junk);
        HTEXT t = cfg_scramble(rec, junk, 0);
        EXPECT_TRUE(t);
        text_free(t);
    }
    EXPECT_EQ(run(rec, "", 0), "");
    text_free(rec);
}

TEST_F(ScrambleTest, FieldsAreReplacedInPlace) {
    HTEXT rec = withId(kId);
    rec_setraw(rec, CFG_NET_SECRET, "hunter2!");
    rec_setraw(rec, CFG_WEB_POSTDATA, "");
    cfg_scramble_field(rec, CFG_NET_SECRET);
    cfg_scramble_field(rec, CFG_WEB_POSTDATA);
    cfg_scramble_field(rec, 12345);  // missing: stays missing
    EXPECT_EQ(field(rec, CFG_NET_SECRET), run(rec, "hunter2!", 1));
    EXPECT_EQ(bytes(rec).find("hunter2"), std::string::npos);
    EXPECT_EQ(field(rec, CFG_WEB_POSTDATA), "");
    EXPECT_EQ(field(rec, 12345), "(none)");
    cfg_unscramble_field(rec, CFG_NET_SECRET);
    EXPECT_EQ(field(rec, CFG_NET_SECRET), "hunter2!");
    text_free(rec);
}

}  // namespace
