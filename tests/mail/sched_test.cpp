// Update schedules: word kinds, the due test on a clock of the test's own under
// TZ=Asia/Tokyo, and the stamping after a fetch.
#include "mail/sched.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "base/chr.h"
#include "base/datetime.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "text/text.h"

namespace {

int64_t g_now;  // UTC seconds

void test_clock(FILETIME* out) {
    out->dwLowDateTime = uint32_t(uint64_t(g_now));
    out->dwHighDateTime = uint32_t(uint64_t(g_now) >> 32);
}

// UTC seconds of a wall-clock time in Tokyo.
int64_t tokyo(int y, int mo, int d, int h, int mi) {
    SYSTEMTIME st{uint16_t(y), uint16_t(mo), 0, uint16_t(d), uint16_t(h), uint16_t(mi), 0, 0};
    FILETIME local{}, utc{};
    SystemTimeToFileTime(&st, &local);
    LocalFileTimeToFileTime(&local, &utc);
    return int64_t((uint64_t(utc.dwHighDateTime) << 32) | utc.dwLowDateTime);
}

class SchedTest : public ::testing::Test {
protected:
    std::string oldtz;
    bool hadtz = false;
    void SetUp() override {
        chr_init();
        text_poolinit();
        if (const char* tz = getenv("TZ")) oldtz = tz, hadtz = true;
        setenv("TZ", "Asia/Tokyo", 1);
        tzset();
        time_init();
        sched_set_clock(test_clock);
    }
    void TearDown() override {
        sched_set_clock(nullptr);
        if (hadtz) setenv("TZ", oldtz.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        time_init();
    }
    // A web item with the schedule, the last update (0: none) and the URL.
    static HTEXT item(const char* words, int64_t last, const char* url = "https://example.com/") {
        HTEXT t = text_newstr("Subject: x\r\n\r\nbody\r\n");
        rec_sethdrtext(t, SCHED_WORDS, words);
        rec_sethdrtext(t, SCHED_URL, url);
        if (last) {
            FILETIME ft{uint32_t(uint64_t(last)), uint32_t(uint64_t(last) >> 32)};
            rec_sethdrf(t, SCHED_LAST, "%t", &ft);
        }
        return t;
    }
};

TEST_F(SchedTest, WordKinds) {
    const struct {
        const char* word;
        int kind;
    } cases[] = {
        {"none", SCHW_NONE}, {"NONE", SCHW_NONE}, {"None", SCHW_NONE}, {"\x82\xC8\x82\xB5", SCHW_NONE},
        {"0", SCHW_NONE}, {"00", SCHW_OTHER}, {"nones", SCHW_OTHER},
        {"\x96\x88\x89\xF1", SCHW_EVERY},                       // 毎回
        {"\x96\x88\x93\xFA", SCHW_DAILY},                       // 毎日
        {"\x96\x88\x8FT", SCHW_WEEKLY},                         // 毎週
        {"once", SCHW_ONCE}, {"ONCE", SCHW_ONCE}, {"\x88\xEA\x89\xF1", SCHW_ONCE},  // 一回
        {"\x8C\x8E\x90\x85\x8B\xE0\x97j", SCHW_WEEKDAY},        // 月水金曜
        {"\x93\xFA\x97j", SCHW_WEEKDAY},                        // 日曜: the first 日 does not end the word
        {"3\x93\xFA\x96\x88", SCHW_NDAYS},                      // 3日毎
        {"1\x93\xFA" "15\x93\xFA", SCHW_MONTHDAY},              // 1日15日
        {"6\x8E\x9E\x8A\xD4\x96\x88", SCHW_NHOURS},             // 6時間毎
        {"9\x8E\x9E", SCHW_TIME},                               // 9時
        {"9\x8E\x9E" "18\x8E\x9E", SCHW_TIME},                  // 9時18時
        {"9:30,18:00", SCHW_TIME}, {":30", SCHW_OTHER}, {"x", SCHW_OTHER},
    };
    for (const auto& c : cases) EXPECT_EQ(sched_word_kind(c.word, int64_t(strlen(c.word))), c.kind) << c.word;
    EXPECT_EQ(sched_word_active("none", 4), 0);
    EXPECT_EQ(sched_word_active("x", 0), 0);
    EXPECT_EQ(sched_word_active("\x96\x88\x93\xFA", 4), 1);
    EXPECT_EQ(sched_weekday("\x90\x85", 2), 3);  // 水
    EXPECT_EQ(sched_weekday("\x97j", 2), -1);
}

TEST_F(SchedTest, DueTable) {
    // Monday 2024-03-04 in Tokyo unless a row says otherwise.
    const int64_t mon10 = tokyo(2024, 3, 4, 10, 0);
    const int64_t H = 3600, D = 86400;
    const struct {
        const char* words;
        int64_t now, last;  // last 0: never updated
        const char* url;
        int due;
    } cases[] = {
        {"once", mon10, 0, nullptr, 1},
        {"\x88\xEA\x89\xF1", mon10, mon10 - 60, nullptr, 1},
        {"none", mon10, 0, nullptr, 0},
        {"NONE \x96\x88\x89\xF1", mon10, 0, nullptr, 0},               // the first of kinds 0, 1, 4 decides
        {"\x96\x88\x89\xF1 none", mon10, 0, nullptr, 1},
        {"0", mon10, 0, nullptr, 0},
        {"00", mon10, tokyo(2024, 3, 3, 23, 0), nullptr, 1},             // kind -1: like daily
        {"00", mon10, tokyo(2024, 3, 4, 0, 30), nullptr, 0},
        // The 30-minute guard of "http://".
        {"\x96\x88\x89\xF1", mon10, mon10 - 10 * 60, "http://example.com/", 0},
        {"\x96\x88\x89\xF1", mon10, mon10 - 10 * 60, "HTTP://example.com/", 0},
        {"\x96\x88\x89\xF1", mon10, mon10 - 10 * 60, "https://example.com/", 1},
        {"\x96\x88\x89\xF1", mon10, mon10 - 30 * 60, "http://example.com/", 1},
        // Daily, alone and at 9:00.
        {"\x96\x88\x93\xFA", mon10, tokyo(2024, 3, 3, 23, 59), nullptr, 1},
        {"\x96\x88\x93\xFA", mon10, tokyo(2024, 3, 4, 0, 1), nullptr, 0},
        {"\x96\x88\x93\xFA 9\x8E\x9E", mon10, tokyo(2024, 3, 4, 8, 0), nullptr, 1},
        {"\x96\x88\x93\xFA 9\x8E\x9E", mon10, tokyo(2024, 3, 4, 9, 30), nullptr, 0},
        {"\x96\x88\x93\xFA 9\x8E\x9E", tokyo(2024, 3, 4, 8, 0), tokyo(2024, 3, 3, 8, 0), nullptr, 1},
        {"\x96\x88\x93\xFA 9\x8E\x9E", tokyo(2024, 3, 4, 8, 0), tokyo(2024, 3, 3, 10, 0), nullptr, 0},
        // Weekdays: 月水金曜 on Monday, not on Tuesday.
        {"\x8C\x8E\x90\x85\x8B\xE0\x97j", mon10, mon10 - D, nullptr, 1},
        {"\x8C\x8E\x90\x85\x8B\xE0\x97j", mon10 + D, mon10, nullptr, 0},
        {"\x8C\x8E\x90\x85\x8B\xE0\x97j", mon10, tokyo(2024, 3, 4, 0, 10), nullptr, 0},
        // Days of the month: 1日15日.
        {"1\x93\xFA" "15\x93\xFA", tokyo(2024, 3, 1, 1, 0), tokyo(2024, 2, 29, 12, 0), nullptr, 1},
        {"1\x93\xFA" "15\x93\xFA", tokyo(2024, 3, 15, 1, 0), tokyo(2024, 3, 14, 12, 0), nullptr, 1},
        {"1\x93\xFA" "15\x93\xFA", tokyo(2024, 3, 2, 1, 0), tokyo(2024, 3, 1, 0, 30), nullptr, 0},
        // Times: 9:30,18時 is due after 9:30 and after 18:00.
        {"9:30,18\x8E\x9E", mon10, tokyo(2024, 3, 4, 9, 0), nullptr, 1},
        {"9:30,18\x8E\x9E", tokyo(2024, 3, 4, 18, 10), tokyo(2024, 3, 4, 10, 0), nullptr, 1},
        {"9:30,18\x8E\x9E", tokyo(2024, 3, 4, 17, 59), tokyo(2024, 3, 4, 10, 0), nullptr, 0},
        // 6時間毎 at 14:20: older than 09:00.
        {"6\x8E\x9E\x8A\xD4\x96\x88", tokyo(2024, 3, 4, 14, 20), tokyo(2024, 3, 4, 8, 59), nullptr, 1},
        {"6\x8E\x9E\x8A\xD4\x96\x88", tokyo(2024, 3, 4, 14, 20), tokyo(2024, 3, 4, 9, 1), nullptr, 0},
        {"0\x8E\x9E\x8A\xD4\x96\x88", tokyo(2024, 3, 4, 14, 20), tokyo(2024, 3, 4, 13, 59), nullptr, 1},
        {"0\x8E\x9E\x8A\xD4\x96\x88", tokyo(2024, 3, 4, 14, 20), tokyo(2024, 3, 4, 14, 1), nullptr, 0},
        // Weekly: older than today 00:00 minus 6 days; every 3 days: minus 2 days.
        {"\x96\x88\x8FT", mon10, tokyo(2024, 2, 26, 23, 59), nullptr, 1},
        {"\x96\x88\x8FT", mon10, tokyo(2024, 2, 27, 0, 1), nullptr, 0},
        {"3\x93\xFA\x96\x88", mon10, tokyo(2024, 3, 1, 23, 59), nullptr, 1},
        {"3\x93\xFA\x96\x88", mon10, tokyo(2024, 3, 2, 0, 1), nullptr, 0},
        // With a time word: after that time on a day not updated since, or after the longer gap.
        {"\x96\x88\x8FT 9\x8E\x9E", mon10, tokyo(2024, 3, 4, 8, 0), nullptr, 1},
        {"\x96\x88\x8FT 9\x8E\x9E", tokyo(2024, 3, 4, 8, 0), tokyo(2024, 3, 1, 8, 0), nullptr, 0},
        {"\x96\x88\x8FT 9\x8E\x9E", tokyo(2024, 3, 4, 8, 0), tokyo(2024, 2, 26, 8, 0), nullptr, 1},
        // A last update in the future (the clock was set back).
        {"\x96\x88\x8FT", mon10, mon10 + D, nullptr, 1},
        {"3\x93\xFA\x96\x88", mon10, mon10 + H, nullptr, 1},
        {"\x96\x88\x93\xFA", mon10, mon10 + H, nullptr, 0},
        {"", mon10, 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        g_now = c.now;
        HTEXT t = item(c.words, c.last, c.url ? c.url : "https://example.com/");
        EXPECT_EQ(sched_is_due(t), c.due) << c.words << " now " << c.now << " last " << c.last;
        text_free(t);
    }
}

TEST_F(SchedTest, ForcedStateAndStamping) {
    g_now = tokyo(2024, 3, 4, 10, 0);
    HTEXT t = item("\x96\x88\x89\xF1", 0);
    rec_sethdrint(t, SCHED_FORCED, 2);
    EXPECT_EQ(sched_is_due(t), 0);
    rec_sethdrint(t, SCHED_RECV, 1);
    EXPECT_EQ(sched_after_fetch(t), 1);
    EXPECT_FALSE(rec_hashdr(t, SCHED_FORCED));
    EXPECT_EQ(rec_gethdrint(t, SCHED_NEW), 1);
    EXPECT_EQ(rec_gethdrint(t, SCHED_FETCHED), 1);
    char* last = rec_gethdrdup(t, SCHED_LAST);
    ASSERT_TRUE(last);
    FILETIME lf{};
    EXPECT_TRUE(time_parse(last, &lf, time_bias()) & TMP_DATE);
    mem_free(last);
    SYSTEMTIME st{};
    FileTimeToSystemTime(&lf, &st);
    EXPECT_EQ(st.wDay, 4);
    EXPECT_EQ(st.wHour, 10);  // local time, as the due test reads it
    EXPECT_EQ(sched_is_due(t), 1);  // the forced state is gone; "毎回" without the "http://" guard
    text_free(t);

    // A one-time schedule goes whole after its fetch.
    for (const char* words : {"once", "\x88\xEA\x89\xF1"}) {
        HTEXT o = item(words, 0);
        rec_sethdrint(o, SCHED_RECV, 1);
        EXPECT_EQ(sched_is_due(o), 1);
        EXPECT_EQ(sched_after_fetch(o), 0);
        for (uint32_t id : {SCHED_WORDS, SCHED_FORCED, SCHED_LAST, SCHED_RECV}) EXPECT_FALSE(rec_hashdr(o, id)) << id;
        EXPECT_EQ(sched_is_due(o), 0);
        text_free(o);
    }
    HTEXT n = item("none", 0);
    rec_sethdrint(n, SCHED_FORCED, 1);
    EXPECT_EQ(sched_is_due(n), 1);
    EXPECT_EQ(sched_after_fetch(n), 1);  // a forced fetch keeps the schedule
    EXPECT_TRUE(rec_hashdr(n, SCHED_WORDS));
    text_free(n);
}

}  // namespace
