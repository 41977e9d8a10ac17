#include "base/datetime.h"
#include "text/textdate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/chr.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "text/text.h"

namespace {

int64_t count(const FILETIME& ft) {
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME ft_of(int64_t v) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<uint32_t>(static_cast<uint64_t>(v));
    ft.dwHighDateTime = static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32);
    return ft;
}

SYSTEMTIME st_of(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(y);
    st.wMonth = static_cast<uint16_t>(mo);
    st.wDay = static_cast<uint16_t>(d);
    st.wHour = static_cast<uint16_t>(h);
    st.wMinute = static_cast<uint16_t>(mi);
    st.wSecond = static_cast<uint16_t>(s);
    return st;
}

int64_t join(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    SYSTEMTIME st = st_of(y, mo, d, h, mi, s);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return count(ft);
}

std::string fields(const SYSTEMTIME& st) {
    char b[40];
    snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
             st.wSecond);
    return b;
}

std::string fields(int64_t v) {
    FILETIME ft = ft_of(v);
    SYSTEMTIME st{};
    FileTimeToSystemTime(&ft, &st);
    return fields(st);
}

// Runs with a fixed zone: the C library's TZ, restored afterwards.
class DateTest : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        const char* tz = getenv("TZ");
        hadtz_ = tz != nullptr;
        if (tz) oldtz_ = tz;
        zone("JST-9");
    }
    void TearDown() override {
        if (hadtz_)
            setenv("TZ", oldtz_.c_str(), 1);
        else
            unsetenv("TZ");
        time_init();
    }
    static void zone(const char* tz) {
        setenv("TZ", tz, 1);
        time_init();
    }

private:
    bool hadtz_ = false;
    std::string oldtz_;
};

TEST_F(DateTest, PackedValuesAtTheEdges) {
    struct Case {
        SYSTEMTIME st;
        uint32_t packed;
        const char* back;  // fields unpacked again; null: packs to 0
    } cases[] = {
        {st_of(2024, 3, 5, 13, 45, 58), 809790909, "2024-03-05 13:45:58"},
        {st_of(2024, 3, 5, 13, 45, 59), 809790909, "2024-03-05 13:45:58"},  // seconds in steps of two
        {st_of(2000, 1, 1, 0, 0, 0), 0, nullptr},  // the first instant is the same as no date
        {st_of(2000, 1, 1, 0, 0, 2), 1, "2000-01-01 00:00:02"},
        {st_of(1999, 12, 31, 23, 59, 59), 0, nullptr},
        {st_of(2000, 2, 29, 12, 0, 0), (1u << 21) | (28u << 16) | (12u << 11), "2000-02-29 12:00:00"},
        {st_of(2024, 2, 29, 23, 59, 59), 0x303CBF7Du, "2024-02-29 23:59:58"},
        {st_of(2127, 12, 31, 23, 59, 59), 0xFF7EBF7Du, "2127-12-31 23:59:58"},  // the last packable
        {st_of(2128, 1, 1, 0, 0, 0), 0, nullptr},  // would wrap to 2000
        {st_of(2024, 13, 1), 0, nullptr},  // a month outside its bits
        {st_of(2024, 0, 1), 0, nullptr},
        {st_of(2024, 1, 32), 0, nullptr},
        {st_of(2024, 1, 1, 24, 0, 0), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fields(c.st));
        EXPECT_EQ(time_pack(&c.st), c.packed);
        if (!c.back) continue;
        SYSTEMTIME u;
        memset(&u, 0x55, sizeof u);
        EXPECT_EQ(time_unpack(&u, c.packed), &u);
        EXPECT_EQ(fields(u), c.back);
        EXPECT_EQ(u.wDayOfWeek, 0);
        EXPECT_EQ(u.wMilliseconds, 0);
    }
    SYSTEMTIME z;
    memset(&z, 0x55, sizeof z);
    time_unpack(&z, 0);
    SYSTEMTIME zero{};
    EXPECT_EQ(memcmp(&z, &zero, sizeof z), 0);
    EXPECT_EQ(time_pack(nullptr), 0u);
    EXPECT_EQ(time_unpack(nullptr, 1), nullptr);

    FILETIME none = ft_of(0);
    EXPECT_EQ(time_packtime(&none), 0u);
    EXPECT_EQ(time_packtime(nullptr), 0u);
}

TEST_F(DateTest, PackedDatesMoveByDays) {
    SYSTEMTIME st = st_of(2024, 2, 28, 10, 30, 0);
    uint32_t v = time_pack(&st);
    SYSTEMTIME u;
    EXPECT_EQ(fields(*time_unpack(&u, time_packedadddays(v, 1))), "2024-02-29 10:30:00");
    EXPECT_EQ(fields(*time_unpack(&u, time_packedadddays(v, 2))), "2024-03-01 10:30:00");
    EXPECT_EQ(fields(*time_unpack(&u, time_packedadddays(v, 366))), "2025-02-28 10:30:00");
    st = st_of(2023, 2, 28, 10, 30, 0);
    EXPECT_EQ(fields(*time_unpack(&u, time_packedadddays(time_pack(&st), 1))), "2023-03-01 10:30:00");
    st = st_of(2000, 1, 2, 0, 0, 0);
    EXPECT_EQ(time_packedadddays(time_pack(&st), -2), 0u);  // before 2000
    EXPECT_EQ(time_packedadddays(0, 5), 0u);
}

// Instants, zones and printed forms made by an independent clock (see the file's head).
TEST_F(DateTest, AgreesWithAnIndependentClock) {
    std::ifstream in(VV_TEST_DATA "/datetime_instants.tsv");
    ASSERT_TRUE(in.good());
    std::string line;
    int n = 0;
    std::vector<std::pair<int64_t, uint32_t>> packed;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> col;
        std::stringstream ss(line);
        std::string c;
        while (std::getline(ss, c, '\t')) col.push_back(c);
        ASSERT_EQ(col.size(), 7u) << line;
        SCOPED_TRACE(line);
        int64_t utc = std::stoll(col[0]);
        FILETIME ft = ft_of(utc), out;

        // Parsing, in Japan and five hours west: the local file time of the instant.
        for (int32_t bias : {-540, 300}) {
            int64_t local = utc - bias * 60;
            for (const std::string& s : {col[2], col[3], col[4]}) {
                out = ft_of(-1);
                EXPECT_EQ(time_parse(s.c_str(), &out, bias), TMP_DATE | TMP_TIME) << s;
                EXPECT_EQ(count(out), local) << s << " bias " << bias;
            }
        }

        // Printing.
        char buf[64];
        EXPECT_STREQ(time_format(buf, &ft, TMF_GMTDAY), col[4].c_str());
        EXPECT_STREQ(time_format(buf, &ft, TMF_GMT), col[4].substr(5).c_str());
        EXPECT_STREQ(time_format(buf, &ft, TMF_NUMERIC | TMF_GMT), (col[6] + " GMT").c_str());
        // The local mail form names its zone, so it reads back to the same instant.
        time_format(buf, &ft, 0);
        EXPECT_EQ(time_parse(buf, &out, -540), TMP_DATE | TMP_TIME);
        EXPECT_EQ(count(out), utc + 9 * 3600) << buf;

        // Packing: the independent packed value, and unpacking back to the even second.
        uint32_t p = static_cast<uint32_t>(std::stoul(col[5]));
        EXPECT_EQ(time_packtime(&ft), p);
        if (p) {
            SYSTEMTIME st;
            time_unpack(&st, p);
            FILETIME back;
            SystemTimeToFileTime(&st, &back);
            EXPECT_EQ(count(back), utc - utc % 2);
            packed.push_back({utc, p});
        }
        n++;
    }
    EXPECT_GE(n, 300);
    // Packed values order like the instants they hold (even seconds apart or more).
    for (size_t i = 1; i < packed.size(); i++) {
        auto [a, pa] = packed[i - 1];
        auto [b, pb] = packed[i];
        if (a / 2 != b / 2) {
            EXPECT_EQ(a < b, pa < pb) << a << " " << b;
        }
    }
}

TEST_F(DateTest, FormatsByFlags) {
    // 2024-01-02 03:04:05 in Japan.
    SYSTEMTIME local = st_of(2024, 1, 2, 3, 4, 5);
    FILETIME lft, utc;
    SystemTimeToFileTime(&local, &lft);
    LocalFileTimeToFileTime(&lft, &utc);
    EXPECT_EQ(count(utc), join(2024, 1, 1, 18, 4, 5));
    struct Case {
        uint32_t flags;
        const char* want;
    } cases[] = {
        {0, "Tue, 02 Jan 2024 03:04:05 +0900"},
        {TMF_NUMERIC, "2024/01/02 03:04:05 +0900"},
        {TMF_NUMERIC | TMF_DATEONLY, "2024/01/02"},
        {TMF_DATEONLY, "Tue, 02 Jan 2024"},
        {TMF_GMTDAY, "Mon, 01 Jan 2024 18:04:05 GMT"},
        {TMF_GMT, "01 Jan 2024 18:04:05 GMT"},
        {TMF_MIDNIGHT, "Tue, 02 Jan 2024 00:00:00 +0900"},
        {TMF_LOCAL, "Mon, 01 Jan 2024 18:04:05 +0900"},  // taken as already local
    };
    char buf[64];
    for (const Case& c : cases) {
        EXPECT_STREQ(time_format(buf, &utc, c.flags), c.want) << c.flags;
    }
    // A SYSTEMTIME argument: joined, then converted, unless it is local or universal.
    SYSTEMTIME u = st_of(2024, 1, 1, 18, 4, 5);
    EXPECT_STREQ(time_format(buf, &u, TMF_SYSTIME), "Tue, 02 Jan 2024 03:04:05 +0900");
    EXPECT_STREQ(time_format(buf, &local, TMF_SYSTIME | TMF_LOCAL | TMF_NUMERIC), "2024/01/02 03:04:05 +0900");
    EXPECT_STREQ(time_format(buf, &u, TMF_SYSTIME | TMF_GMTDAY), "Mon, 01 Jan 2024 18:04:05 GMT");
    // The weekday comes from the date, not from a field left 0 by unpacking.
    SYSTEMTIME unpacked;
    time_unpack(&unpacked, time_pack(&u));
    EXPECT_STREQ(time_format(buf, &unpacked, TMF_SYSTIME | TMF_GMTDAY), "Mon, 01 Jan 2024 18:04:04 GMT");

    // Zones west and at half hours.
    zone("EST5");
    EXPECT_EQ(time_bias(), 300);
    EXPECT_STREQ(time_format(buf, &utc, 0), "Mon, 01 Jan 2024 13:04:05 -0500");
    zone("IST-5:30");
    EXPECT_EQ(time_bias(), -330);
    EXPECT_STREQ(time_format(buf, &utc, TMF_NUMERIC), "2024/01/01 23:34:05 +0530");
    zone("UTC0");
    EXPECT_STREQ(time_format(buf, &utc, 0), "Mon, 01 Jan 2024 18:04:05 +0000");
    zone("JST-9");
    EXPECT_EQ(time_bias(), -540);

    // Nothing to print.
    memcpy(buf, "junk", 5);
    EXPECT_STREQ(time_format(buf, nullptr, 0), "");
    SYSTEMTIME nodate{};
    memcpy(buf, "junk", 5);
    EXPECT_STREQ(time_format(buf, &nodate, TMF_SYSTIME | TMF_LOCAL), "");  // no month to name
    EXPECT_EQ(time_format(nullptr, &utc, 0), nullptr);
}

// In a zone with daylight saving time each instant is shown with the offset in effect
// then, as the C library's clock shows it.
TEST_F(DateTest, LocalTimesFollowDaylightSaving) {
    struct Case {
        SYSTEMTIME utc;
        const char* mail;
        int32_t bias;
    } cases[] = {
        {st_of(2024, 7, 1, 12), "Mon, 01 Jul 2024 08:00:00 -0400", 240},
        {st_of(2024, 1, 1, 12), "Mon, 01 Jan 2024 07:00:00 -0500", 300},
        {st_of(2024, 3, 10, 6, 59, 59), "Sun, 10 Mar 2024 01:59:59 -0500", 300},  // the last second of winter
        {st_of(2024, 3, 10, 7), "Sun, 10 Mar 2024 03:00:00 -0400", 240},
        {st_of(2024, 11, 3, 5, 59, 59), "Sun, 03 Nov 2024 01:59:59 -0400", 240},
        {st_of(2024, 11, 3, 6), "Sun, 03 Nov 2024 01:00:00 -0500", 300},  // the hour again
    };
    for (const char* tz : {"America/New_York", "EST5EDT,M3.2.0,M11.1.0"}) {
        SCOPED_TRACE(tz);
        if (tz[0] == 'A' && access("/usr/share/zoneinfo/America/New_York", R_OK) != 0) {
            GTEST_LOG_(INFO) << "no zone database here; the rule form stands in";
            continue;
        }
        zone(tz);
        char buf[64];
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mail);
            FILETIME ft, loc, back;
            SystemTimeToFileTime(&c.utc, &ft);
            EXPECT_STREQ(time_format(buf, &ft, 0), c.mail);
            EXPECT_STREQ(time_format(buf, &c.utc, TMF_SYSTIME), c.mail);
            EXPECT_EQ(time_biasat(&ft), c.bias);
            // The local date of the instant, printed as already local, names the same zone
            // and reads back to the instant; of an hour shown twice the first is meant.
            ASSERT_EQ(FileTimeToLocalFileTime(&ft, &loc), 1);
            EXPECT_EQ(count(loc), count(ft) - c.bias * 60);
            FILETIME parsed;
            EXPECT_EQ(time_parse(c.mail, &parsed, c.bias), TMP_DATE | TMP_TIME);
            EXPECT_EQ(count(parsed), count(loc));
            if (strstr(c.mail, "Nov 2024 01:00:00") == nullptr) {
                EXPECT_STREQ(time_format(buf, &loc, TMF_LOCAL), c.mail);
                ASSERT_EQ(LocalFileTimeToFileTime(&loc, &back), 1);
                EXPECT_EQ(count(back), count(ft));
            }
            // The formatter's date with its zone.
            HTEXT rec = text_new();
            rec_sethdrf(rec, 188645, "%t", &ft);
            const char* d = rec_gethdrtext(rec, 188645);
            EXPECT_EQ(std::string(d ? d : "", d ? strcspn(d, "\r\n") : 0), c.mail + 5);
            text_free(rec);
        }
        // Now, against the C library's clock.
        SYSTEMTIME now, lnow, conv;
        GetSystemTime(&now);
        GetLocalTime(&lnow);
        FILETIME nft, lft, cft;
        SystemTimeToFileTime(&now, &nft);
        SystemTimeToFileTime(&lnow, &lft);
        ASSERT_EQ(time_tolocaldate(&nft, &conv), 1);
        SystemTimeToFileTime(&conv, &cft);
        EXPECT_LE(std::llabs(count(cft) - count(lft)), 2);
    }
}

TEST_F(DateTest, ParsesTheNotations) {
    struct Case {
        const char* s;
        uint32_t flags;
        const char* want;  // the local fields of the output
    } cases[] = {
        {"Tue, 02 Jan 2024 03:04:05 +0900", 3, "2024-01-02 03:04:05"},
        {"Tue, 02 Jan 2024 03:04:05 GMT", 3, "2024-01-02 12:04:05"},
        {"Tue, 02 Jan 2024 03:04:05 EST", 3, "2024-01-02 17:04:05"},
        {"Tue, 02 Jan 2024 03:04:05 est", 3, "2024-01-02 17:04:05"},
        {"Tue, 02 Jan 2024 03:04:05 -0000", 3, "2024-01-02 12:04:05"},
        {"Tue, 02 Jan 2024 03:04:05 +0530", 3, "2024-01-02 06:34:05"},  // the half hour counts
        {"Tue, 02 Jan 2024 03:04:05 +09:00", 3, "2024-01-02 03:04:05"},
        // The hours of a numeric zone are the number after the sign over 100.
        {"Tue, 02 Jan 2024 03:04:05 +09", 3, "2024-01-02 12:04:05"},
        {"Tue, 02 Jan 2024 03:04:05 -05", 3, "2024-01-02 12:04:05"},
        {"Tue, 02 Jan 2024 03:04:05 +123", 3, "2024-01-02 11:04:05"},
        {"2024-01-02T03:04:05+09", 3, "2024-01-02 12:04:05"},
        {"2024/01/02 03:04:05 +123", 3, "2024-01-02 11:04:05"},
        // The minute is the number after the next colon, wherever it stands.
        {"Tue, 02 Jan 2024 03 :04:05 GMT", 3, "2024-01-02 12:04:05"},
        {"Tue, 02 Jan 2024 03 GMT", 3, "2024-01-02 12:00:00"},
        {"Tue, 02 Jan 2024 03:04:05 (no zone)", 3, "2024-01-02 03:04:05"},
        {"Tue, 02 Jan 2024 03:04:05", 3, "2024-01-02 03:04:05"},
        {"Tue, 2 jan 24 03:04 GMT", 3, "2024-01-02 12:04:00"},
        {"Thu, 01 Jan 70 00:00:00 GMT", 3, "1970-01-01 09:00:00"},
        {"Sat, 01 Jan 69 00:00:00 +0900", 3, "2069-01-01 00:00:00"},
        {"02 Jan 2024 03:04:05 +0900", 3, "2024-01-02 03:04:05"},
        {"2 Jan 2024 03:04:05 +0900", 3, "2024-01-02 03:04:05"},
        {"Tue, Jan 02 03:04:05 2024 GMT", 3, "2024-01-02 12:04:05"},  // time before the year
        {"Tue, 02 Jan 2024", 1, "2024-01-02 00:00:00"},
        {"  \tTue, 29 Feb 2028 23:59:59 +0900", 3, "2028-02-29 23:59:59"},
        {"2024-01-02T03:04:05+09:00", 3, "2024-01-02 03:04:05"},
        {"2024-01-02T03:04:05-05:00", 3, "2024-01-02 17:04:05"},
        {"2024-01-02T03:04:05Z", 3, "2024-01-02 12:04:05"},
        {"2024-01-02T03:04:05.250+09:00", 3, "2024-01-02 03:04:05"},
        {"2024-01-02T03:04:05", 3, "2024-01-02 03:04:05"},
        {"2024-01-02", 1, "2024-01-02 00:00:00"},
        {"2024/01/02 03:04:05 +0900", 3, "2024-01-02 03:04:05"},
        {"2024/01/02 03:04:05 GMT", 3, "2024-01-02 12:04:05"},
        {"2024/01/02 03:04", 3, "2024-01-02 03:04:00"},
        {"2024/01/02", 1, "2024-01-02 00:00:00"},
        {"24/01/02 03:04", 3, "2024-01-02 03:04:00"},
        {"240102", 1, "2024-01-02 00:00:00"},
        {"991231", 1, "1999-12-31 00:00:00"},
        {"2 January 2024", 1, "2023-12-02 00:00:00"},  // no month: month 0 carries back
    };
    for (const Case& c : cases) {
        FILETIME out = ft_of(12345);
        EXPECT_EQ(time_parse(c.s, &out, -540), c.flags) << c.s;
        EXPECT_EQ(fields(count(out)), c.want) << c.s;
    }
    // No year: the output is 0.
    for (const char* s : {"hello", "hello, world", "", "Tue, 02 Jan", ",", "Tue,"}) {
        FILETIME out = ft_of(12345);
        EXPECT_EQ(time_parse(s, &out, -540) & TMP_DATE, 0u) << s;
        EXPECT_EQ(count(out), 0) << s;
    }
    FILETIME out = ft_of(12345);
    EXPECT_EQ(time_parse(nullptr, &out, -540), 0u);
    EXPECT_EQ(count(out), 12345);
    // Counted bytes need no terminator.
    EXPECT_EQ(time_parsen("240102 junk", 6, &out, -540), TMP_DATE);
    EXPECT_EQ(fields(count(out)), "2024-01-02 00:00:00");
    EXPECT_EQ(time_parsen(nullptr, 3, &out, -540), 0u);

    // The field form of a string or a text, with the current bias.
    EXPECT_EQ(time_parsetext("Tue, 02 Jan 2024 03:04:05 GMT\tmore", &out), TMP_DATE | TMP_TIME);
    EXPECT_EQ(fields(count(out)), "2024-01-02 12:04:05");
    HTEXT t = text_newstr("x\t2024/01/02 03:04:05 GMT\ty");
    text_setcur(t, 3);
    EXPECT_EQ(time_parsetext(t, &out), TMP_DATE | TMP_TIME);
    EXPECT_EQ(fields(count(out)), "2024-01-02 12:04:05");
    text_free(t);
    EXPECT_EQ(time_parsetext(nullptr, &out), 0u);
}

// Every prefix of every form, each in a block of its own size, so a read past the end
// is caught.
TEST_F(DateTest, TruncatedInputStaysInside) {
    const char* forms[] = {"Tue, 02 Jan 2024 03:04:05 +0900", "2024-01-02T03:04:05.5+09:00",
                           "2024/01/02 03:04:05 JST",          "24/01/02 03:04",
                           "Tue, Jan 02 03:04:05 2024 +09:00", "240102"};
    for (const char* f : forms) {
        size_t n = strlen(f);
        for (size_t k = 0; k <= n; k++) {
            char* s = static_cast<char*>(malloc(k + 1));
            memcpy(s, f, k);
            s[k] = 0;
            FILETIME out;
            time_parse(s, &out, -540);
            free(s);
        }
    }
}

TEST_F(DateTest, FullYears) {
    struct {
        int in, out;
    } cases[] = {{0, 2000}, {24, 2024}, {69, 2069}, {70, 1970}, {99, 1999}, {100, 2000}, {101, 101}, {2024, 2024}};
    for (auto c : cases) EXPECT_EQ(time_fullyear(c.in), c.out) << c.in;
}

TEST_F(DateTest, FileTimeArithmetic) {
    // Carry and borrow across the two words.
    FILETIME a = ft_of(0xFFFFFF00LL), b = ft_of(0x200);
    EXPECT_EQ(time_add(&a, &b), &a);
    EXPECT_EQ(a.dwHighDateTime, 1u);
    EXPECT_EQ(a.dwLowDateTime, 0x100u);
    time_sub(&a, &b);
    EXPECT_EQ(count(a), 0xFFFFFF00LL);
    EXPECT_EQ(a.dwHighDateTime, 0u);

    FILETIME s;
    EXPECT_EQ(count(*time_seconds(&s, 7)), 7);
    EXPECT_EQ(count(*time_minutes(&s, 7)), 420);
    EXPECT_EQ(count(*time_hours(&s, 7)), 25200);
    EXPECT_EQ(count(*time_days(&s, 50000)), 50000LL * 86400);  // past 32 bits

    FILETIME t = ft_of(join(2024, 2, 28, 10));
    EXPECT_EQ(fields(count(*time_addday(&t))), "2024-02-29 10:00:00");
    EXPECT_EQ(fields(count(*time_addhour(&t))), "2024-02-29 11:00:00");
    EXPECT_EQ(fields(count(*time_subday(&t))), "2024-02-28 11:00:00");
    EXPECT_EQ(fields(count(*time_adddays(&t, -365))), "2023-02-28 11:00:00");
    EXPECT_EQ(fields(count(*time_adddays(&t, 30000))), "2105-04-19 11:00:00");

    FILETIME z = ft_of(0), hi = ft_of(1LL << 32);
    EXPECT_TRUE(time_iszero(&z));
    EXPECT_FALSE(time_iszero(&hi));
    EXPECT_FALSE(time_iszero(nullptr));
    EXPECT_EQ(time_add(nullptr, &z), nullptr);

    // Comparison looks at the low words only, as signed numbers.
    FILETIME lo = ft_of(5), lo2 = ft_of((1LL << 32) + 5), neg = ft_of(0x80000000LL);
    EXPECT_EQ(CompareFileTime(&lo, &lo2), 0);
    EXPECT_EQ(CompareFileTime(&neg, &lo), -1);
    EXPECT_EQ(CompareFileTime(&lo, &neg), 1);
}

TEST_F(DateTest, StartOfWeekAndBlock) {
    FILETIME t = ft_of(join(2024, 1, 3, 10));  // a Wednesday
    EXPECT_EQ(fields(count(*time_startof(&t, 0))), "2023-12-31 10:00:00");
    t = ft_of(join(2024, 1, 3, 10));
    EXPECT_EQ(fields(count(*time_startof(&t, TMS_MONDAY))), "2024-01-01 10:00:00");
    t = ft_of(join(2024, 1, 7, 10));  // a Sunday
    EXPECT_EQ(fields(count(*time_startof(&t, 0))), "2024-01-07 10:00:00");
    EXPECT_EQ(fields(count(*time_startof(&t, TMS_MONDAY))), "2024-01-01 10:00:00");
    struct {
        int day, start;
    } blocks[] = {{1, 1}, {7, 1}, {8, 8}, {20, 15}, {22, 22}, {29, 29}, {31, 29}};
    for (auto b : blocks) {
        t = ft_of(join(2024, 3, b.day, 23, 59, 59));
        EXPECT_EQ(count(*time_startof(&t, TMS_MONTHWEEK)), join(2024, 3, b.start, 23, 59, 59)) << b.day;
    }
}

TEST_F(DateTest, SystemTimeConversions) {
    SYSTEMTIME st = st_of(1970, 1, 1);
    FILETIME ft = ft_of(99);
    EXPECT_EQ(SystemTimeToFileTime(&st, &ft), 1);
    EXPECT_EQ(count(ft), 0);
    ft = ft_of(86400);
    EXPECT_EQ(FileTimeToSystemTime(&ft, &st), 1);
    EXPECT_EQ(fields(st), "1970-01-02 00:00:00");
    EXPECT_EQ(st.wDayOfWeek, 5);
    ft = ft_of(-1);  // before 1970
    FileTimeToSystemTime(&ft, &st);
    EXPECT_EQ(fields(st), "1969-12-31 23:59:59");
    EXPECT_EQ(st.wDayOfWeek, 3);

    // Local file times: the wall clock of the zone in standard time.
    FILETIME loc;
    ft = ft_of(1000);
    FileTimeToLocalFileTime(&ft, &loc);
    EXPECT_EQ(count(loc), 1000 + 32400);
    LocalFileTimeToFileTime(&loc, &ft);
    EXPECT_EQ(count(ft), 1000);
    zone("EST5EDT,M3.2.0,M11.1.0");  // the offset in effect at the instant
    ft = ft_of(join(2024, 7, 1, 12));
    FileTimeToLocalFileTime(&ft, &loc);
    EXPECT_EQ(count(loc), count(ft) - 4 * 3600);
    ft = ft_of(join(2024, 1, 1, 12));
    FileTimeToLocalFileTime(&ft, &loc);
    EXPECT_EQ(count(loc), count(ft) - 5 * 3600);
    zone("JST-9");

    // A packed UTC value seen locally.
    uint32_t p = time_pack(&(st = st_of(2024, 1, 1, 18, 4, 5)));
    SYSTEMTIME l;
    EXPECT_EQ(fields(*time_unpacklocal(&l, p)), "2024-01-02 03:04:04");
    memset(&l, 0x55, sizeof l);
    time_unpacklocal(&l, 0);
    EXPECT_EQ(l.wYear + l.wMonth + l.wDay + l.wHour, 0);
    ft = ft_of(join(2024, 1, 1, 18, 4, 5));
    EXPECT_EQ(time_tolocaldate(&ft, &l), 1);
    EXPECT_EQ(fields(l), "2024-01-02 03:04:05");
    EXPECT_EQ(time_tolocaldate(nullptr, &l), 0);

    // The clock now, against the C library's.
    time_t before = time(nullptr);
    SYSTEMTIME now, lnow;
    GetSystemTime(&now);
    GetLocalTime(&lnow);
    FILETIME nft, lft;
    SystemTimeToFileTime(&now, &nft);
    SystemTimeToFileTime(&lnow, &lft);
    EXPECT_LE(std::llabs(count(nft) - before), 2);
    EXPECT_LE(std::llabs(count(lft) - before - 32400), 2);
    SYSTEMTIME u;
    time_unpack(&u, time_nowpacked());
    SystemTimeToFileTime(&u, &nft);
    EXPECT_LE(std::llabs(count(nft) - before), 3);
    time_unpack(&u, time_todaypacked());
    EXPECT_EQ(u.wDay, lnow.wDay);
    EXPECT_EQ(u.wHour + u.wMinute + u.wSecond, 0);
}

TEST_F(DateTest, RecordDateHeader) {
    HTEXT rec = text_new();
    ASSERT_NE(rec, nullptr);
    time_t before = time(nullptr);
    EXPECT_EQ(rec_setdate(rec), 1);
    char* buf = rec_gethdrdup(rec, 188645);
    ASSERT_NE(buf, nullptr) << text_cstr(rec);
    FILETIME ft;
    EXPECT_EQ(time_parse(buf, &ft, -540), TMP_DATE | TMP_TIME) << buf;
    EXPECT_LE(std::llabs(count(ft) - 32400 - before), 3) << buf;
    EXPECT_NE(strstr(buf, "+0900"), nullptr) << buf;
    mem_free(buf);
    text_free(rec);
    EXPECT_EQ(rec_setdate(nullptr), 0);
}

}  // namespace
