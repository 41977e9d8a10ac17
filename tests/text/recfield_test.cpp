#include "text/recfield.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "base/datetime.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/linetab.h"
#include "text/text.h"

namespace {

const std::string M(REC_MARKER, REC_MARKERLEN);

std::string content(HTEXT t) { return std::string(text_cstr(t), static_cast<size_t>(text_len(t))); }

HTEXT make(const std::string& s) {
    HTEXT t = text_new();
    text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    text_rewind(t);
    return t;
}

std::string value(const char* p) {  // a value read as a pointer runs to its line end
    if (!p) return "(null)";
    return std::string(p, strcspn(p, "\r\n"));
}

class RecField : public ::testing::Test {
protected:
    void SetUp() override { chr_init(); }
};

const uint32_t PATH = id_pack("PATH");

TEST_F(RecField, Names) {
    char b[REC_NAMEBUF];
    EXPECT_STREQ(rec_fieldname(b, PATH, REC_IDKEY), "PATH:");
    EXPECT_STREQ(rec_fieldname(b, PATH, REC_IDKEY | REC_TABSEP), "PATH\t");
    EXPECT_STREQ(rec_fieldname(b, static_cast<uintptr_t>(id_pack64("LONGERNAME12")), REC_ID64), "LONGERNAME12:");
    EXPECT_STREQ(rec_fieldname(b, 0, REC_MAILNAME), ":");
    EXPECT_STREQ(rec_fieldname(b, REC_HDR_MSGID, REC_MAILNAME), "Message-Id:");
    EXPECT_STREQ(rec_fieldname(b, 190454224, REC_MAILNAME), "Content-Transfer-Encoding:");
    EXPECT_STREQ(rec_fieldname(b, REC_HDR_DATE, REC_MAILNAME), "Date:");
    EXPECT_STREQ(rec_fieldname(b, id_pack("XCOUNT"), REC_MAILNAME), "x:count:");
    EXPECT_STREQ(rec_fieldname(b, id_pack("FROM"), REC_MAILNAME), "From:");
    EXPECT_STREQ(rec_fieldname(b, reinterpret_cast<uintptr_t>("Subject:"), 0), "Subject:");
    std::string longkey(100, 'k');
    longkey += "\tnext";
    EXPECT_EQ(strlen(rec_fieldname(b, reinterpret_cast<uintptr_t>(longkey.c_str()), REC_TEXTKEY)), 79u);
    EXPECT_STREQ(rec_fieldname(b, reinterpret_cast<uintptr_t>("key\tvalue"), REC_TEXTKEY), "key");
    const char* lines[][2] = {{"A: 1", "2"}, {"x:count: 1", "8"}, {"Name-x:1", "7"}, {"no name", "0"}, {"", "0"}};
    for (auto& l : lines) EXPECT_EQ(rec_fieldnamelen(l[0]), atoi(l[1])) << l[0];
    EXPECT_EQ(rec_isxfield("X:a: 1"), 1);
    EXPECT_EQ(rec_isxfield("Xa: 1"), 0);
}

TEST_F(RecField, TypedValuesRoundTrip) {
    HTEXT r = make("Subject: s\r\n\r\n");
    uint32_t k = id_pack("K");
    for (int32_t v : {0, -5, 1, INT_MAX, INT_MIN}) {
        ASSERT_EQ(rec_setint(r, k, v), 1);
        EXPECT_EQ(rec_getint(r, k), v);
    }
    struct Fix {
        int32_t v;
        const char* ten;
        const char* hundred;
    } fixes[] = {{125, "12.5", "1.25"}, {-5, "-0.5", "-0.05"}, {7, "0.7", "0.07"}, {-1234, "-123.4", "-12.34"}};
    for (const Fix& f : fixes) {
        ASSERT_EQ(rec_setfix10(r, k, f.v), 1);
        EXPECT_EQ(value(rec_gettext(r, k)), f.ten);
        EXPECT_EQ(rec_getfix10(r, k), f.v);
        ASSERT_EQ(rec_setfix100(r, k, f.v), 1);
        EXPECT_EQ(value(rec_gettext(r, k)), f.hundred);
        EXPECT_EQ(rec_getfix100(r, k), f.v);
    }
    for (uint32_t v : {id_pack("ABC"), id_pack("Z9Z9Z9"), 1u}) {
        ASSERT_EQ(rec_setidval(r, k, v), 1);
        EXPECT_EQ(rec_getidval(r, k), v);
    }
    RECID id = {2024123456u, 1, 0, 4294967295u}, out;
    ASSERT_EQ(rec_setrecid(r, k, &id), 1);
    ASSERT_EQ(rec_getrecid(r, k, &out), &out);
    EXPECT_EQ(rec_idcmp(&id, &out), 0);
    int local = 0;
    ASSERT_EQ(rec_setptr(r, k, &local), 1);
    EXPECT_EQ(rec_getptr(r, k), &local);
    EXPECT_EQ(value(rec_gettext(r, k)).compare(0, 3, "lp:"), 0);
    ASSERT_EQ(rec_settext(r, k, "first\tsecond"), 1);
    EXPECT_EQ(value(rec_gettext(r, k)), "first");
    ASSERT_EQ(rec_setraw(r, k, " lead\tand tab"), 1);
    int64_t n = 0;
    const char* raw = rec_getraw(r, k, &n);
    EXPECT_EQ(std::string(raw, static_cast<size_t>(n)), " lead\tand tab");
    EXPECT_NE(content(r).find("K:\t lead"), std::string::npos);  // a TAB keeps the leading space
    char* dup = rec_getdup(r, k);
    EXPECT_STREQ(dup, " lead\tand tab");
    mem_free(dup);
    // UTF-16 through the internal code: "日本" and a character outside code page 932.
    const uint16_t w[] = {0x65E5, 0x672C, 0x00E9, 0x4E02, 0};
    ASSERT_EQ(rec_setwstr(r, k, w), 1);
    uint16_t* back = rec_getwstr(r, k);
    ASSERT_TRUE(back);
    EXPECT_EQ(memcmp(back, w, sizeof w), 0);
    mem_free(back);
    HTEXT nt = rec_getnewtext(r, k);
    ASSERT_TRUE(nt);
    EXPECT_EQ(nt->modified, 0u);
    text_free(nt);
    // Every field above lived in the body, as one line that was replaced each time.
    EXPECT_EQ(content(r).find("K:"), content(r).rfind("K:"));
    EXPECT_GT(content(r).find("K:"), content(r).find("\r\n\r\n"));
    text_free(r);
}

TEST_F(RecField, ReadingRules) {
    HTEXT r =
        make("\r\nA: ABC\r\nB: -0.5\r\nC: 1.5\r\nD: 1.05\r\nE: 12abc\r\nF: lpx\r\nG: \r\nH: 5%\r\nI: %\r\nJ: 5%x\r\n");
    EXPECT_EQ(rec_getint(r, id_pack("A")), static_cast<int32_t>(id_pack("ABC")));
    EXPECT_EQ(rec_getfix10(r, id_pack("B")), -5);
    EXPECT_EQ(rec_getfix100(r, id_pack("C")), 150);
    EXPECT_EQ(rec_getfix100(r, id_pack("D")), 105);
    EXPECT_EQ(rec_getint(r, id_pack("E")), 12);
    EXPECT_EQ(rec_getptr(r, id_pack("F")), nullptr);
    EXPECT_EQ(rec_gettext(r, id_pack("G")), nullptr);  // empty
    int64_t n = 7;
    EXPECT_NE(rec_getraw(r, id_pack("G"), &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(rec_getraw(r, id_pack("Q"), &n), nullptr);
    EXPECT_EQ(rec_ispercent(r, id_pack("H")), 1);
    EXPECT_EQ(rec_ispercent(r, id_pack("I")), 1);
    EXPECT_EQ(rec_ispercent(r, id_pack("J")), 0);
    EXPECT_EQ(rec_ispercent(r, id_pack("A")), 0);
    RECID id = {9, 9, 9, 9};
    EXPECT_EQ(rec_getrecid(r, id_pack("G"), &id), nullptr);
    EXPECT_EQ(rec_idisnull(&id), 1);  // zeroed first
    text_free(r);
}

TEST_F(RecField, SetAndDeleteRules) {
    HTEXT r = make("Subject: s\r\n\r\n");
    uint32_t k = id_pack("K");
    ASSERT_EQ(rec_setint(r, k, 1), 1);
    EXPECT_EQ(rec_setintnew(r, k, 2), 0);
    EXPECT_EQ(rec_getint(r, k), 1);
    EXPECT_EQ(rec_setintnew(r, id_pack("NEW"), 3), 1);
    EXPECT_EQ(rec_getint(r, id_pack("NEW")), 3);
    EXPECT_EQ(rec_settext(r, k, nullptr), 0);  // deletes, and says 0
    EXPECT_EQ(rec_has(r, k), 0);
    EXPECT_EQ(rec_setraw(r, id_pack("NEW"), nullptr), 0);  // other formats change nothing
    EXPECT_EQ(rec_has(r, id_pack("NEW")), 1);
    EXPECT_EQ(rec_delete(r, id_pack("NEW")), 1);
    EXPECT_EQ(rec_delete(r, id_pack("NEW")), 0);
    EXPECT_EQ(content(r), "Subject: s\r\n\r\n");
    // A value with a line break cannot open lines of its own.
    ASSERT_EQ(rec_setrawbyname(r, "Subject:", ("a\r\n" + M + "b").c_str()), 1);
    EXPECT_EQ(content(r), "Subject: a\r\n\r\n");
    ASSERT_EQ(rec_settextbyname(r, "X-Other:", "v"), 1);
    EXPECT_EQ(content(r), "Subject: a\r\nX-Other: v\r\n\r\n");
    EXPECT_EQ(value(rec_gettextbyname(r, "x-other:")), "v");

    // A header without an empty line, followed by another record: the marker line stays below.
    HTEXT two = make("A: 1\r\n" + M + "A: 2\r\n");
    ASSERT_EQ(rec_setintbyname(two, "B:", 7), 1);
    EXPECT_EQ(content(two), "A: 1\r\nB: 7\r\n" + M + "A: 2\r\n");
    ASSERT_EQ(rec_setintbyname(two, "A:", 3), 1);
    EXPECT_EQ(content(two), "A: 3\r\nB: 7\r\n" + M + "A: 2\r\n");  // in place
    text_free(two);

    // An open last line is closed before a field is added.
    HTEXT open = make("A: 1");
    ASSERT_EQ(rec_setintbyname(open, "B:", 2), 1);
    EXPECT_EQ(content(open), "A: 1\r\nB: 2\r\n");
    ASSERT_EQ(rec_setint(open, k, 5), 1);
    EXPECT_EQ(content(open), "A: 1\r\nB: 2\r\n\r\nK: 5\r\n");
    text_free(open);

    // Folded lines go with REC_FOLD; new-text reads join them.
    HTEXT fold = make("A: one\r\n   two\r\n\tthree\r\nB: 2\r\n");
    HTEXT joined =
        reinterpret_cast<HTEXT>(rec_get(fold, reinterpret_cast<uintptr_t>("A:"), REC_NEWTEXT | REC_FOLD, nullptr));
    ASSERT_TRUE(joined);
    EXPECT_EQ(content(joined), "one two three");
    text_free(joined);
    HTEXT single = rec_getnewtextbyname(fold, "A:");
    EXPECT_EQ(content(single), "one");
    text_free(single);
    ASSERT_EQ(rec_deletefield(fold, reinterpret_cast<uintptr_t>("A:"), REC_FOLD), 1);
    EXPECT_EQ(content(fold), "B: 2\r\n");
    text_free(fold);

    HTEXT ro = make("A: 1\r\n");
    ro->rdonly = 1;
    EXPECT_EQ(rec_setintbyname(ro, "A:", 2), 0);
    EXPECT_EQ(rec_deletebyname(ro, "A:"), 0);
    ro->rdonly = 0;
    text_free(ro);
    text_free(r);
}

TEST_F(RecField, PrivateFields) {
    uint32_t count = id_pack("XCOUNT");
    HTEXT r = make("Subject: s\r\n\r\nXPOS: 1\r\nKEEP: 2\r\nxa: 3\r\n");
    ASSERT_EQ(rec_sethdrint(r, count, 5), 1);
    EXPECT_EQ(content(r), "Subject: s\r\nx:count: 5\r\n\r\nXPOS: 1\r\nKEEP: 2\r\nxa: 3\r\n");
    EXPECT_EQ(rec_gethdrint(r, count), 5);
    ASSERT_EQ(rec_deleteprivate(r, REC_MAILNAME), 1);
    EXPECT_EQ(content(r), "Subject: s\r\n\r\nXPOS: 1\r\nKEEP: 2\r\nxa: 3\r\n");
    ASSERT_EQ(rec_deleteprivate(r, 0), 1);
    EXPECT_EQ(content(r), "Subject: s\r\n\r\nKEEP: 2\r\n");

    // A header walk stops at the next record; folded lines of a private field go with it.
    HTEXT two = make("x:a: 1\r\n  more\r\nB: 2\r\n" + M + "x:b: 3\r\n");
    ASSERT_EQ(rec_deleteprivate(two, REC_MAILNAME), 1);
    EXPECT_EQ(content(two), "B: 2\r\n" + M + "x:b: 3\r\n");
    text_free(two);
    text_free(r);
}

TEST_F(RecField, CopyMergeCompare) {
    HTEXT a = make("A: 1\r\nB: 2\r\nx:c: 3\r\n\r\n");
    HTEXT b = make("A: 1\r\nB: old\r\n\r\n");
    int32_t before = b->modcount;
    ASSERT_EQ(rec_copyfield(b, reinterpret_cast<uintptr_t>("A:"), a, REC_IFCHANGED), 1);
    EXPECT_EQ(b->modcount, before);  // equal: untouched
    ASSERT_EQ(rec_copyfield(b, reinterpret_cast<uintptr_t>("Z:"), a, REC_EMPTYIFNONE), 1);
    EXPECT_EQ(content(b), "A: 1\r\nB: old\r\nZ: \r\n\r\n");
    ASSERT_EQ(rec_copyfield(b, reinterpret_cast<uintptr_t>("Z:"), a, 0), 1);
    EXPECT_EQ(content(b), "A: 1\r\nB: old\r\n\r\n");
    ASSERT_EQ(rec_merge(b, a, REC_EXISTING), 1);
    EXPECT_EQ(content(b), "A: 1\r\nB: 2\r\n\r\n");
    ASSERT_EQ(rec_merge(b, a, 0), 1);
    EXPECT_EQ(content(b), "A: 1\r\nB: 2\r\nx:c: 3\r\n\r\n");
    EXPECT_EQ(rec_cmpfield(b, reinterpret_cast<uintptr_t>("B:"), 0, "2", 0), 1);
    EXPECT_EQ(rec_cmpfield(b, reinterpret_cast<uintptr_t>("B:"), 0, "3", 0), 0);
    EXPECT_EQ(rec_cmphdr(b, REC_HDR_SUBJECT, "", 0), 1);  // a missing field reads as empty

    HTEXT body = make("H: 1\r\n\r\nP: 1\r\nQ: 2\r\n");
    HTEXT dst = make("H: 9\r\n\r\nP: 0\r\n");
    ASSERT_EQ(rec_mergebody(dst, body, 0), 1);
    EXPECT_EQ(content(dst), "H: 9\r\n\r\nP: 1\r\nQ: 2\r\n");
    ASSERT_EQ(rec_copy(dst, id_pack("P"), a), 1);  // missing in a: deleted
    EXPECT_EQ(content(dst), "H: 9\r\n\r\nQ: 2\r\n");
    text_free(body);
    text_free(dst);
    text_free(a);
    text_free(b);
}

TEST_F(RecField, OneLineItems) {
    HTEXT r = make("a: 1\t\tb: 2\tc:3\r\nnext\r\n");
    uintptr_t B = reinterpret_cast<uintptr_t>("b:");
    uintptr_t C = reinterpret_cast<uintptr_t>("c:");
    EXPECT_EQ(value(reinterpret_cast<const char*>(rec_get(r, B, REC_ONELINE | REC_TEXT, nullptr))), "2\tc:3");
    EXPECT_EQ(rec_get(r, C, REC_ONELINE | REC_INT, nullptr), 3);
    ASSERT_EQ(rec_set(r, B, REC_ONELINE | REC_TEXT, reinterpret_cast<intptr_t>("22")), 1);
    EXPECT_EQ(content(r), "a: 1\t\tb: 22\tc:3\r\nnext\r\n");
    ASSERT_EQ(rec_set(r, reinterpret_cast<uintptr_t>("d:"), REC_ONELINE | REC_INT, 4), 1);
    EXPECT_EQ(content(r), "a: 1\t\tb: 22\tc:3\td: 4\r\nnext\r\n");
    ASSERT_EQ(rec_deletefield(r, B, REC_ONELINE), 1);
    EXPECT_EQ(content(r), "a: 1\t\tc:3\td: 4\r\nnext\r\n");
    EXPECT_EQ(rec_deletefield(r, B, REC_ONELINE), 0);
    text_free(r);
}

TEST_F(RecField, TabKeyMode) {
    // Shift-JIS: 名前 (name), 名, 山田, 短い (its trail byte is "Z"), 住所, 東京; ア and ヂ differ only in
    // a trail byte that folds like "A" and "a".
    const std::string namae = "\x96\xbc\x91\x4f", na = "\x96\xbc", yamada = "\x8e\x52\x93\x63",
                      mijikai = "\x92\x5a\x82\xa2", jusho = "\x8f\x5a\x8f\x8a", tokyo = "\x93\x8c\x8b\x9e",
                      a = "\x83\x41", dzi = "\x83\x61";
    HTEXT r = make(namae + "\t" + yamada + "\r\n" + na + "\t" + mijikai + "\r\n" + dzi + "\t1\r\n");
    r->lineflags[0] |= 0x80;
    EXPECT_EQ(value(rec_gettextbyname(r, na.c_str())), mijikai);  // 名前 has no TAB after 名
    EXPECT_EQ(rec_gettextbyname(r, a.c_str()), nullptr);
    ASSERT_EQ(rec_settextbyname(r, jusho.c_str(), (" " + tokyo).c_str()), 1);
    EXPECT_EQ(content(r), namae + "\t" + yamada + "\r\n" + na + "\t" + mijikai + "\r\n" + dzi + "\t1\r\n" + jusho +
                              "\t " + tokyo + "\r\n");
    EXPECT_EQ(value(rec_gettextbyname(r, jusho.c_str())), " " + tokyo);
    ASSERT_EQ(rec_setintbyname(r, na.c_str(), 3), 1);
    EXPECT_EQ(rec_getintbyname(r, na.c_str()), 3);
    EXPECT_EQ(rec_deletebyname(r, na.c_str()), 1);
    EXPECT_EQ(content(r), namae + "\t" + yamada + "\r\n" + dzi + "\t1\r\n" + jusho + "\t " + tokyo + "\r\n");
    text_free(r);
}

TEST_F(RecField, OwnedTexts) {
    HTEXT rec = make("\r\n");
    HTEXT a = text_new();
    HTEXT b = text_new();
    uint32_t k = id_pack("DOC");
    ASSERT_EQ(rec_sethtext(rec, k, a), 1);
    EXPECT_EQ(a->refcount, 2);
    EXPECT_EQ(rec_gethtext(rec, k), a);
    ASSERT_EQ(rec_sethtext(rec, k, b), 1);  // the old one is released
    EXPECT_EQ(a->refcount, 1);
    EXPECT_EQ(b->refcount, 2);
    EXPECT_EQ(rec_gethtext(rec, k), b);
    EXPECT_EQ(rec_parsehtext("htext:12345"), nullptr);  // a number that names no text
    EXPECT_EQ(rec_parsehtext("lp:1"), nullptr);
    EXPECT_EQ(rec_unownhtext(rec, a), 0);
    HTEXT c = text_new();
    ASSERT_EQ(rec_sethtext(rec, id_pack("C"), c), 1);
    text_free(c);                                      // the record's reference is the only one now
    ASSERT_EQ(rec_sethtext(rec, id_pack("C"), c), 1);  // the same text again survives the swap
    EXPECT_EQ(c->refcount, 1);
    EXPECT_EQ(rec_gethtext(rec, id_pack("C")), c);
    ASSERT_EQ(rec_sethtextbyname(rec, "Doc:", a), 1);
    EXPECT_EQ(a->refcount, 2);
    text_free(rec);  // releases what it owns
    EXPECT_EQ(a->refcount, 1);
    EXPECT_EQ(b->refcount, 1);
    text_free(a);
    text_free(b);
}

TEST_F(RecField, HexDefaults64BitKeys) {
    HTEXT r = make("\r\n");
    uint32_t k = id_pack("H");
    const unsigned char bytes[] = {0x00, 0xAB, 0x10, 0xFF};
    ASSERT_EQ(rec_sethex(r, k, bytes, 4), 1);
    EXPECT_EQ(value(rec_gettext(r, k)), "00AB10FF");
    unsigned char out[6];
    EXPECT_EQ(rec_gethex(r, k, out, 6), 4);
    EXPECT_EQ(memcmp(out, bytes, 4), 0);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(rec_gethex(r, k, out, 2), 2);
    ASSERT_EQ(rec_sethex(r, k, nullptr, 0), 1);
    EXPECT_EQ(rec_has(r, k), 0);
    ASSERT_EQ(rec_setbytes(r, k, "ab", 2), 1);
    EXPECT_EQ(value(rec_gettext(r, k)), "ab");

    EXPECT_EQ(rec_getintdef(r, id_pack("DEF"), 42), 42);
    EXPECT_EQ(rec_getint(r, id_pack("DEF")), 42);  // written
    EXPECT_EQ(rec_getintdef(r, id_pack("DEF"), 7), 42);
    EXPECT_STREQ(rec_gettextdef(r, id_pack("TDEF"), "dflt"), "dflt");
    EXPECT_EQ(value(rec_gettext(r, id_pack("TDEF"))), "dflt");

    int64_t small = id_pack64("ABC"), big = id_pack64("ABCDEFGHIJ");
    ASSERT_EQ(rec_setint64key(r, small, 1), 1);
    ASSERT_EQ(rec_setint64key(r, big, 2), 1);
    EXPECT_EQ(rec_getint64key(r, small), 1);
    EXPECT_EQ(rec_getint64key(r, big), 2);
    EXPECT_EQ(rec_getint(r, id_pack("ABC")), 1);  // a short key is the 32-bit field
    ASSERT_EQ(rec_settext64key(r, big, "t"), 1);
    EXPECT_EQ(value(rec_gettext64key(r, big)), "t");
    EXPECT_NE(content(r).find("ABCDEFGHIJ: t"), std::string::npos);
    text_free(r);
}

TEST_F(RecField, UnfoldAndStamps) {
    HTEXT r = make("Subject: one\r\n  two\r\n\t three\r\nA:\tx\r\n\r\nbody\t\r\n");
    ASSERT_EQ(rec_unfold(r), 1);
    EXPECT_EQ(content(r), "Subject: one two three\r\nA: x\r\n\r\nbody\t\r\n");
    EXPECT_EQ(text_getcur(r), 0);

    // A reference stamp in the future: the modification stamp is one minute after it.
    SYSTEMTIME st = {};
    st.wYear = 2120;
    st.wMonth = 12;
    st.wDay = 31;
    st.wHour = 23;
    st.wMinute = 59;
    uint32_t ref = time_pack(&st);
    ASSERT_EQ(rec_sethdrint(r, REC_HDR_REFERENCE, static_cast<int32_t>(ref)), 1);
    ASSERT_EQ(rec_stampmodified(r), 1);
    SYSTEMTIME got;
    time_unpack(&got, static_cast<uint32_t>(rec_gethdrint(r, REC_HDR_MODIFIED)));
    EXPECT_EQ(got.wYear, 2121);
    EXPECT_EQ(got.wMonth, 1);
    EXPECT_EQ(got.wDay, 1);
    EXPECT_EQ(got.wHour, 0);
    EXPECT_EQ(got.wMinute, 0);
    ASSERT_EQ(rec_sethdrint(r, REC_HDR_REFERENCE, 0), 1);
    ASSERT_EQ(rec_stampmodified(r), 1);
    uint32_t now = time_nowpacked();
    EXPECT_LE(now - static_cast<uint32_t>(rec_gethdrint(r, REC_HDR_MODIFIED)), 4u);
    text_free(r);
}

TEST_F(RecField, NewRecordHeader) {
    uint32_t before = time_nowpacked();
    HTEXT r = rec_new();
    uint32_t after = time_nowpacked();
    ASSERT_TRUE(r);
    std::string s = content(r);
    const char* names[] = {"Message-Id: <",
                           "Date: ",
                           "x:cdate: ",
                           "x:edate: 0000000000\r\n",
                           "x:ydate: 0000000000\r\n",
                           "Subject: \r\n",
                           "Content-Type: text/plain;charset=\"Divor-ERAra\"\r\n",
                           "\r\n"};
    size_t at = 0;
    for (const char* n : names) {
        size_t f = s.find(n, at);
        ASSERT_EQ(f, at) << n << " in " << s;
        at = s.find('\n', f) + 1;
    }
    EXPECT_EQ(at, s.size());
    EXPECT_EQ(r->textheader, 1u);
    EXPECT_EQ(text_getcur(r), text_len(r));
    RECID id;
    ASSERT_TRUE(rec_getmsgid(r, nullptr, &id));
    EXPECT_GE(id.a, 2000000000u);
    // The creation stamp is the packed UTC time of the call, in ten digits.
    std::string cdate = value(s.c_str() + s.find("x:cdate: ") + 9);
    ASSERT_EQ(cdate.size(), 10u) << cdate;
    uint32_t created = static_cast<uint32_t>(std::stoul(cdate));
    EXPECT_EQ(static_cast<uint32_t>(rec_gethdrint(r, REC_HDR_CREATED)), created);
    EXPECT_GE(created, before);
    EXPECT_LE(created, after);
    text_free(r);
}

// Settings texts with heading ids in their line table find fields by one word per line.
TEST_F(RecField, IndexedSearchAgreesWithScan) {
    std::string s = "Subject: s\r\nPATH: head\r\n\r\nSIZE: 1\r\nPATH: body\r\n" + M + "PATH: next\r\n";
    HTEXT plain = make(s);
    HTEXT indexed = make(s);
    indexed->ltheadids = 1;
    if (!text_linetabinit(indexed) || !text_linerec(indexed, 1, 1)) GTEST_SKIP() << "no line table";
    for (HTEXT t : {plain, indexed}) {
        EXPECT_EQ(value(rec_gettext(t, PATH)), "body");
        EXPECT_EQ(value(reinterpret_cast<const char*>(rec_get(t, PATH, REC_IDKEY | REC_TEXT, nullptr))), "head");
        EXPECT_EQ(rec_getint(t, id_pack("SIZE")), 1);
        EXPECT_EQ(rec_has(t, id_pack("NONE")), 0);
    }
    ASSERT_EQ(rec_setint(indexed, id_pack("NEW"), 5), 1);
    EXPECT_EQ(content(indexed),
              "Subject: s\r\nPATH: head\r\n\r\nSIZE: 1\r\nPATH: body\r\nNEW: 5\r\n" + M + "PATH: next\r\n");
    text_free(plain);
    text_free(indexed);
}

}  // namespace
