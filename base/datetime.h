// Dates and times in three forms: the broken-down SYSTEMTIME, the file time (one
// 64-bit count of seconds since 1970-01-01 00:00:00 held in two 32-bit words, low
// first; both words 0 mean no time) and the packed 32-bit date-time records keep.
//
// Packed date-time, most significant first: year - 2000 (7 bits), month - 1 (4),
// day - 1 (5), hour (5), minute (6), second / 2 (5). Packed values order like the
// dates they hold; 0 means no date. The value carries no zone.
//
// Nothing here keeps state but the standard offset of the file-time conversions; any
// thread may call these routines.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;  // 1-12
    uint16_t wDayOfWeek;  // 0 Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

struct FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

// ---- Windows-style time layer ----
// A file time of a file counts UTC seconds; a local file time counts the local
// wall-clock seconds. The conversions use the zone's offset in effect at the instant,
// daylight saving time included, as the C library's local clock shows it; of an hour the
// local clock shows twice the first is meant. The standard offset (the UTC count of the
// local date 1970-01-01 00:00:00 in standard time, -32400 at UTC+9) stands in where the
// C library cannot place an instant. All results are 1, or 0 for null arguments.

// Reads the C library's zone again and computes the standard offset (on every call, so a
// changed TZ takes effect); done on first use when nobody called it.
void time_init();
int GetLocalTime(SYSTEMTIME* st);   // milliseconds 0
// Milliseconds of the platform's real-time clock, kept in 32 bits (it wraps); compare
// two values by their unsigned difference. The platform sets its clock at start-up (the
// headless one is stepped by tests); until then the system's real-time clock.
uint32_t GetTickCount();
void base_set_clock(uint64_t (*realtime_ms)());
int GetSystemTime(SYSTEMTIME* st);  // UTC; milliseconds 0
// Splits the signed 64-bit count through the UTC calendar, day of the week filled;
// 0 when the year does not fit the field.
int FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
// Joins year, month, day, hour, minute, second as wall-clock seconds since 1970 without
// a zone; fields out of range carry over as in mktime (month 0 is December before).
int SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
int FileTimeToLocalFileTime(const FILETIME* ft, FILETIME* out);
int LocalFileTimeToFileTime(const FILETIME* ft, FILETIME* out);
// Compares the low words as signed 32-bit numbers: -1, 0 or 1.
int CompareFileTime(const FILETIME* a, const FILETIME* b);

// ---- Packed date-times ----

// 0 for null, a year outside 2000-2127 or a field out of range.
uint32_t time_pack(const SYSTEMTIME* st);
// Day of the week and milliseconds 0; the value 0 gives all fields 0. Returns st.
SYSTEMTIME* time_unpack(SYSTEMTIME* st, uint32_t packed);
uint32_t time_nowpacked();    // now, UTC
uint32_t time_todaypacked();  // today's local date at 00:00:00
uint32_t time_packtime(const FILETIME* ft);  // 0 for null or a zero time
uint32_t time_packedadddays(uint32_t packed, int32_t days);  // 0 stays 0
// A packed UTC value as local time; 0 gives all fields 0. Returns st.
SYSTEMTIME* time_unpacklocal(SYSTEMTIME* st, uint32_t packed);
// A UTC file time as the local broken-down time; 1, or 0 when a conversion fails.
int time_tolocaldate(const FILETIME* ft, SYSTEMTIME* st);

// ---- File-time arithmetic (the first argument is changed and returned) ----

FILETIME* time_add(FILETIME* a, const FILETIME* b);
FILETIME* time_sub(FILETIME* a, const FILETIME* b);
FILETIME* time_seconds(FILETIME* out, int64_t n);
FILETIME* time_minutes(FILETIME* out, int64_t n);
FILETIME* time_hours(FILETIME* out, int64_t n);
FILETIME* time_days(FILETIME* out, int64_t n);
FILETIME* time_addhour(FILETIME* ft);
FILETIME* time_addday(FILETIME* ft);
FILETIME* time_subday(FILETIME* ft);
FILETIME* time_adddays(FILETIME* ft, int64_t days);
int time_iszero(const FILETIME* ft);  // 1 when both words are 0; 0 for null
// Flags of time_startof.
enum : uint32_t {
    TMS_MONDAY = 1,  // weeks begin on Monday (otherwise Sunday)
    TMS_MONTHWEEK = 2,  // instead: day 1, 8, 15, 22 or 29 of the month
};
// Back to the start of the week (or block of seven days); the time of day stays.
FILETIME* time_startof(FILETIME* ft, uint32_t flags);

// ---- Text ----

// Flags of time_format.
enum : uint32_t {
    TMF_GMT = 0x01,      // universal time with "GMT", without the weekday
    TMF_SYSTIME = 0x02,  // the argument is a SYSTEMTIME (otherwise a file time)
    TMF_NUMERIC = 0x04,  // 2024/01/02 03:04:05 (otherwise Tue, 02 Jan 2024 03:04:05)
    TMF_LOCAL = 0x08,    // the time is already local: no conversion
    TMF_DATEONLY = 0x10,  // no time of day, no zone
    TMF_MIDNIGHT = 0x20,  // the time of day as 00:00:00
    TMF_GMTDAY = 0x40,   // universal time with "GMT", with the weekday
};
// Writes the date into buf (40 bytes hold every form) and returns buf; "" when the
// time cannot be converted or is null.
char* time_format(char* buf, const void* time, uint32_t flags);

// Results of time_parse.
enum : uint32_t {
    TMP_DATE = 1,  // a date was found and the output set
    TMP_TIME = 2,  // a time of day was found
};
// Reads the mail (RFC 822) and numeric notations into a local file time; bias is
// minutes west of UTC. A date with a zone is shifted to local time.
// Without a year the output is 0 and TMP_DATE is missing. Null gives 0 and leaves the
// output alone.
uint32_t time_parse(const char* s, FILETIME* out, int32_t bias);
uint32_t time_parsen(const char* p, int64_t n, FILETIME* out, int32_t bias);
int32_t time_fullyear(int32_t year);  // 69 -> 2069, 70 -> 1970, 100 -> 2000, 101 -> 101
int32_t time_bias();  // minutes west of UTC (-540 in Japan)
// The bias in effect at a UTC file time, daylight saving time included; time_bias for null.
int32_t time_biasat(const FILETIME* utc);

