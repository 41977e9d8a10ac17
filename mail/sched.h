// Update schedules of web items: words that say when an item is fetched again ("none",
// "once", every time, daily, weekly, weekdays, days of the month, every N days, every N
// hours, times of day), the due test, and the stamping after a fetch.
//
// Times inside are local file-time counts (seconds), the last update parsed with the
// local bias, so "today at 00:00" and the hours of the words are the wall clock's.
#pragma once
#include <cstdint>
#include <string_view>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct FILETIME;

// Header fields of a web item.
enum : uint32_t {
    SCHED_WORDS = 41157202,    // the schedule, words separated by blanks
    SCHED_FORCED = 1481590320, // 1 due, 2 not due, else by the schedule; gone after a fetch
    SCHED_LAST = 1481589956,   // the last update, a date text
    SCHED_RECV = 1481590496,   // the mailbox receives the item's body
    SCHED_NEW = 1138091,
    SCHED_FETCHED = 1481659276,
    SCHED_URL = 303817,
};

// Word kinds.
enum : int {
    SCHW_OTHER = -1,
    SCHW_NONE = 0,
    SCHW_EVERY = 1,
    SCHW_DAILY = 2,
    SCHW_WEEKLY = 3,
    SCHW_ONCE = 4,
    SCHW_WEEKDAY = 6,
    SCHW_NDAYS = 7,
    SCHW_MONTHDAY = 8,
    SCHW_NHOURS = 9,
    SCHW_TIME = 10,
};

int sched_word_kind(const char* p, int64_t n);
// The weekday (0 Sunday .. 6 Saturday) of the weekday character at p (n bytes left), or -1.
int sched_weekday(const char* p, int64_t n);
// The time test over the schedule's words: day is today at 00:00, n a number of days;
// last and now as local counts.
int sched_match_time(std::string_view words, int64_t last, int64_t now, int64_t day, int n);
// 1 when the item is due now.
int sched_is_due(HTEXT item);
// Stamps the item after a fetch; removes its schedule when it does not recur. 1 when the
// schedule stays.
int sched_after_fetch(HTEXT item);
// Removes the schedule, the forced state, the last update and the receive mark.
void sched_clear(HTEXT item);
void sched_mark_fetched(HTEXT item);
// 1 for a non-empty word that is not of the kind "none".
int sched_word_active(const char* p, int64_t n);

// Where "now" comes from: the current UTC file time into out. Null restores the system
// clock (tests put their own clock here).
typedef void (*SCHEDCLOCK)(FILETIME* out);
void sched_set_clock(SCHEDCLOCK fn);
