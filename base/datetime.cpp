#include "base/datetime.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>


namespace {

const char* const kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::atomic<int64_t> g_offset{0};
std::atomic<bool> g_offset_set{false};

int64_t local_offset() {
    if (!g_offset_set.load(std::memory_order_acquire)) time_init();
    return g_offset.load(std::memory_order_relaxed);
}

// Seconds east of UTC in effect at the UTC count v; the standard offset when the C
// library cannot place the instant.
int64_t offset_at(int64_t v) {
    int64_t standard = -local_offset();  // also makes sure the zone was read
    time_t tt = static_cast<time_t>(v);
    struct tm tm {};
    if (!localtime_r(&tt, &tm)) return standard;
    return static_cast<int64_t>(tm.tm_gmtoff);
}

// The UTC count of the local wall-clock count l. The offsets a day either side are the
// only candidates; of an hour the clock shows twice the first is meant, and a time the
// clock skips is read with the offset before the change.
int64_t utc_of_local(int64_t l) {
    int64_t before = offset_at(l - 86400), after = offset_at(l + 86400);
    int64_t a = l - before, b = l - after;
    bool aok = offset_at(a) == before, bok = offset_at(b) == after;
    if (aok && bok) return a < b ? a : b;
    return bok && !aok ? b : a;
}

int64_t count_of(const FILETIME* ft) {
    return static_cast<int64_t>((static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime);
}

void set_count(FILETIME* ft, int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    ft->dwLowDateTime = static_cast<uint32_t>(u);
    ft->dwHighDateTime = static_cast<uint32_t>(u >> 32);
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    int64_t era = floor_div(y, 400);
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
    z += 719468;
    int64_t era = floor_div(z, 146097);
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = yoe + era * 400 + (*m <= 2);
}

int weekday_of_days(int64_t days) { return static_cast<int>(((days % 7) + 11) % 7); }  // 1970-01-01 a Thursday

// Wall-clock seconds since 1970 of broken-down fields; months and days out of range
// carry over into the neighbouring ones.
int64_t join_fields(int64_t y, int64_t mon, int64_t d, int64_t h, int64_t mi, int64_t s) {
    y += floor_div(mon - 1, 12);
    mon = mon - 1 - floor_div(mon - 1, 12) * 12 + 1;
    int64_t days = days_from_civil(y, mon, 1) + d - 1;
    return days * 86400 + h * 3600 + mi * 60 + s;
}

bool split_count(int64_t v, SYSTEMTIME* st) {
    int64_t days = floor_div(v, 86400);
    int64_t rest = v - days * 86400;
    int64_t y, m, d;
    civil_from_days(days, &y, &m, &d);
    if (y < 0 || y > 0xFFFF) return false;
    st->wYear = static_cast<uint16_t>(y);
    st->wMonth = static_cast<uint16_t>(m);
    st->wDay = static_cast<uint16_t>(d);
    st->wDayOfWeek = static_cast<uint16_t>(weekday_of_days(days));
    st->wHour = static_cast<uint16_t>(rest / 3600);
    st->wMinute = static_cast<uint16_t>(rest / 60 % 60);
    st->wSecond = static_cast<uint16_t>(rest % 60);
    st->wMilliseconds = 0;
    return true;
}

void from_tm(const struct tm& tm, SYSTEMTIME* st) {
    st->wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    st->wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    st->wDay = static_cast<uint16_t>(tm.tm_mday);
    st->wHour = static_cast<uint16_t>(tm.tm_hour);
    st->wMinute = static_cast<uint16_t>(tm.tm_min);
    st->wSecond = static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    st->wMilliseconds = 0;
}

}  // namespace

// ---- Windows-style time layer ----

void time_init() {
    tzset();
    struct tm tm {};
    tm.tm_year = 70;
    tm.tm_mday = 1;
    tm.tm_isdst = 0;
    time_t t = mktime(&tm);
    // mktime answers -1 for an error, and also for 00:00:01 before the epoch; the zone's
    // standard offset stands in for both.
    g_offset.store(t == static_cast<time_t>(-1) ? static_cast<int64_t>(timezone) : static_cast<int64_t>(t),
                   std::memory_order_relaxed);
    g_offset_set.store(true, std::memory_order_release);
}

int GetLocalTime(SYSTEMTIME* st) {
    if (!st) return 0;
    time_t now = time(nullptr);
    struct tm tm {};
    if (!localtime_r(&now, &tm)) return 0;
    from_tm(tm, st);
    return 1;
}

int GetSystemTime(SYSTEMTIME* st) {
    if (!st) return 0;
    return split_count(static_cast<int64_t>(time(nullptr)), st) ? 1 : 0;
}

int FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
    if (!ft || !st) return 0;
    return split_count(count_of(ft), st) ? 1 : 0;
}

int SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
    if (!st || !ft) return 0;
    set_count(ft, join_fields(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond));
    return 1;
}

int FileTimeToLocalFileTime(const FILETIME* ft, FILETIME* out) {
    if (!ft || !out) return 0;
    int64_t v = count_of(ft);
    set_count(out, v + offset_at(v));
    return 1;
}

int LocalFileTimeToFileTime(const FILETIME* ft, FILETIME* out) {
    if (!ft || !out) return 0;
    set_count(out, utc_of_local(count_of(ft)));
    return 1;
}

int CompareFileTime(const FILETIME* a, const FILETIME* b) {
    if (!a || !b) return 0;
    int32_t x = static_cast<int32_t>(a->dwLowDateTime), y = static_cast<int32_t>(b->dwLowDateTime);
    return x < y ? -1 : x > y ? 1 : 0;
}

// ---- Packed date-times ----

uint32_t time_pack(const SYSTEMTIME* st) {
    if (!st || st->wYear < 2000 || st->wYear > 2127) return 0;
    // A field outside its bits would spill into its neighbour: such a date is no date.
    if (st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 || st->wHour > 23 ||
        st->wMinute > 59 || st->wSecond > 61)
        return 0;
    return static_cast<uint32_t>(st->wYear - 2000) << 25 | static_cast<uint32_t>(st->wMonth - 1) << 21 |
           static_cast<uint32_t>(st->wDay - 1) << 16 | static_cast<uint32_t>(st->wHour) << 11 |
           static_cast<uint32_t>(st->wMinute) << 5 | static_cast<uint32_t>(st->wSecond / 2);
}

SYSTEMTIME* time_unpack(SYSTEMTIME* st, uint32_t v) {
    if (!st) return nullptr;
    memset(st, 0, sizeof(*st));
    if (v == 0) return st;
    st->wYear = static_cast<uint16_t>((v >> 25) + 2000);
    st->wMonth = static_cast<uint16_t>((v >> 21 & 0xF) + 1);
    st->wDay = static_cast<uint16_t>((v >> 16 & 0x1F) + 1);
    st->wHour = static_cast<uint16_t>(v >> 11 & 0x1F);
    st->wMinute = static_cast<uint16_t>(v >> 5 & 0x3F);
    st->wSecond = static_cast<uint16_t>((v & 0x1F) * 2);
    return st;
}

uint32_t time_nowpacked() {
    SYSTEMTIME st;
    return GetSystemTime(&st) ? time_pack(&st) : 0;
}

uint32_t time_todaypacked() {
    SYSTEMTIME st;
    if (!GetLocalTime(&st)) return 0;
    st.wHour = st.wMinute = st.wSecond = 0;
    return time_pack(&st);
}

uint32_t time_packtime(const FILETIME* ft) {
    SYSTEMTIME st;
    if (!ft || time_iszero(ft) || !FileTimeToSystemTime(ft, &st)) return 0;
    return time_pack(&st);
}

uint32_t time_packedadddays(uint32_t v, int32_t days) {
    if (v == 0) return 0;
    SYSTEMTIME st;
    FILETIME ft;
    time_unpack(&st, v);
    SystemTimeToFileTime(&st, &ft);
    time_adddays(&ft, days);
    return time_packtime(&ft);
}

SYSTEMTIME* time_unpacklocal(SYSTEMTIME* st, uint32_t v) {
    if (!st) return nullptr;
    time_unpack(st, v);
    if (v == 0) return st;
    FILETIME ft, local;
    SystemTimeToFileTime(st, &ft);
    FileTimeToLocalFileTime(&ft, &local);
    if (!FileTimeToSystemTime(&local, st)) memset(st, 0, sizeof(*st));
    return st;
}

int time_tolocaldate(const FILETIME* ft, SYSTEMTIME* st) {
    FILETIME local;
    if (!ft || !st || !FileTimeToLocalFileTime(ft, &local)) return 0;
    return FileTimeToSystemTime(&local, st);
}

// ---- File-time arithmetic ----
// The count is held in two words; 64-bit arithmetic carries and borrows across them.

FILETIME* time_add(FILETIME* a, const FILETIME* b) {
    if (!a) return nullptr;
    if (b) set_count(a, static_cast<int64_t>(static_cast<uint64_t>(count_of(a)) + static_cast<uint64_t>(count_of(b))));
    return a;
}

FILETIME* time_sub(FILETIME* a, const FILETIME* b) {
    if (!a) return nullptr;
    if (b) set_count(a, static_cast<int64_t>(static_cast<uint64_t>(count_of(a)) - static_cast<uint64_t>(count_of(b))));
    return a;
}

namespace {

FILETIME* span(FILETIME* out, int64_t n, int64_t unit) {
    if (!out) return nullptr;
    set_count(out, static_cast<int64_t>(static_cast<uint64_t>(n) * static_cast<uint64_t>(unit)));
    return out;
}

}  // namespace

FILETIME* time_seconds(FILETIME* out, int64_t n) { return span(out, n, 1); }
FILETIME* time_minutes(FILETIME* out, int64_t n) { return span(out, n, 60); }
FILETIME* time_hours(FILETIME* out, int64_t n) { return span(out, n, 3600); }
FILETIME* time_days(FILETIME* out, int64_t n) { return span(out, n, 86400); }

FILETIME* time_adddays(FILETIME* ft, int64_t days) {
    FILETIME d;
    return time_add(ft, time_days(&d, days));
}

FILETIME* time_addhour(FILETIME* ft) {
    FILETIME d;
    return time_add(ft, time_hours(&d, 1));
}

FILETIME* time_addday(FILETIME* ft) { return time_adddays(ft, 1); }
FILETIME* time_subday(FILETIME* ft) { return time_adddays(ft, -1); }

int time_iszero(const FILETIME* ft) { return ft && ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0; }

FILETIME* time_startof(FILETIME* ft, uint32_t flags) {
    if (!ft) return nullptr;
    int64_t v = count_of(ft);
    int64_t days = floor_div(v, 86400);
    int64_t back;
    if (flags & TMS_MONTHWEEK) {
        int64_t y, m, d;
        civil_from_days(days, &y, &m, &d);
        back = (d - 1) % 7;
    } else {
        int wd = weekday_of_days(days);
        back = (flags & TMS_MONDAY) ? (wd + 6) % 7 : wd;
    }
    set_count(ft, v - back * 86400);
    return ft;
}

// ---- Text ----

char* time_format(char* buf, const void* time, uint32_t flags) {
    if (!buf) return nullptr;
    buf[0] = 0;
    if (!time) return buf;
    bool utc = flags & (TMF_GMT | TMF_GMTDAY);
    SYSTEMTIME st;
    FILETIME ft;  // the instant, for the zone in effect then
    if (flags & TMF_SYSTIME)
        SystemTimeToFileTime(static_cast<const SYSTEMTIME*>(time), &ft);
    else
        ft = *static_cast<const FILETIME*>(time);
    if (utc || (flags & TMF_LOCAL)) {
        if (flags & TMF_SYSTIME)
            st = *static_cast<const SYSTEMTIME*>(time);
        else if (!FileTimeToSystemTime(&ft, &st))
            return buf;
        if (!utc) LocalFileTimeToFileTime(&ft, &ft);
    } else if (!time_tolocaldate(&ft, &st)) {
        return buf;
    }
    int32_t bias = utc ? 0 : time_biasat(&ft);
    if (flags & TMF_MIDNIGHT) st.wHour = st.wMinute = st.wSecond = 0;

    char* p = buf;
    if (flags & TMF_NUMERIC) {
        if (flags & TMF_DATEONLY)
            p += sprintf(p, "%04d/%02d/%02d", st.wYear, st.wMonth, st.wDay);
        else
            p += sprintf(p, "%04d/%02d/%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                         st.wSecond);
    } else {
        // A caller's SYSTEMTIME may carry any month; the names are read only for real ones.
        if (st.wMonth < 1 || st.wMonth > 12) return buf;
        if (!(flags & TMF_GMT)) {
            // The weekday comes from the date: a SYSTEMTIME from time_unpack carries 0 there.
            int wd = weekday_of_days(days_from_civil(st.wYear, st.wMonth, st.wDay));
            p += sprintf(p, "%s, ", kWeekdays[wd]);
        }
        if (flags & TMF_DATEONLY)
            p += sprintf(p, "%02d %s %04d", st.wDay, kMonths[st.wMonth - 1], st.wYear);
        else
            p += sprintf(p, "%02d %s %04d %02d:%02d:%02d", st.wDay, kMonths[st.wMonth - 1], st.wYear, st.wHour,
                         st.wMinute, st.wSecond);
    }
    if (!(flags & TMF_DATEONLY)) {
        if (utc) {
            strcpy(p, " GMT");
        } else {
            int32_t a = bias < 0 ? -bias : bias;
            sprintf(p, " %c%02d%02d", bias <= 0 ? '+' : '-', a / 60 % 100, a % 60);
        }
    }
    return buf;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const char* skip_blanks(const char* p) {
    while (is_blank(*p)) p++;
    return p;
}

// The blank-separated word at p passed, and the blanks after it.
const char* next_word(const char* p) {
    while (*p && !is_blank(*p)) p++;
    return skip_blanks(p);
}

// Leading decimal digits at p (at most nine, so the value stays small); *end after them.
int32_t read_num(const char* p, const char** end = nullptr, int maxdigits = 9) {
    int32_t v = 0;
    int n = 0;
    while (n < maxdigits && is_digit(p[n])) v = v * 10 + (p[n++] - '0');
    if (end) *end = p + n;
    return v;
}

struct Zone {
    const char* name;
    int hours;  // east of UTC
};
const Zone kZones[] = {{"GMT", 0},  {"JST", 9},  {"EDT", -4}, {"EST", -5},
                       {"CDT", -5}, {"CST", -6}, {"MDT", -6}, {"MST", -7}};

// A zone at p, in minutes east of UTC: a sign and at least two digits, or a name of the
// table. The hours are the number after the sign over 100 ("+0900" and "+123" give 9 and
// 1, "+09" gives 0), or the two digits before a ":" ("+09:00"). The minutes of the two
// full forms, "+hhmm" and "+hh:mm", count as well: dropped, a zone of half hours would
// misplace the instant by thirty minutes.
bool read_zone(const char* p, int* minutes) {
    if ((*p == '+' || *p == '-') && is_digit(p[1]) && is_digit(p[2])) {
        int h, m = 0;
        if (p[3] == ':') {
            h = read_num(p + 1, nullptr, 2);
            if (is_digit(p[4]) && is_digit(p[5])) m = read_num(p + 4, nullptr, 2);
        } else {
            const char* end;
            int32_t n = read_num(p + 1, &end);
            h = n / 100;
            if (end - p == 5) m = n % 100;
        }
        int v = h * 60 + m;
        *minutes = *p == '-' ? -v : v;
        return true;
    }
    size_t n = 0;
    while (is_alpha(p[n])) n++;
    for (const Zone& z : kZones) {
        if (n == strlen(z.name) && strncasecmp(p, z.name, n) == 0) {
            *minutes = z.hours * 60;
            return true;
        }
    }
    return false;
}

struct Parsed {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool hasyear = false, hastime = false, haszone = false;
    int zoneminutes = 0;  // east of UTC
};

// The zone in the word after the next space from p, when there is one.
void zone_after_space(Parsed& r, const char* p) {
    const char* sp = strchr(p, ' ');
    if (sp) r.haszone = read_zone(skip_blanks(sp), &r.zoneminutes);
}

void parse_mail(Parsed& r, const char* p) {
    bool hasday = false;
    p = skip_blanks(p);
    if (is_digit(*p)) {
        r.day = read_num(p);
        hasday = true;
        p = next_word(p);
    }
    size_t wl = 0;
    while (is_alpha(p[wl])) wl++;
    if (wl > 0) {
        for (int m = 0; m < 12; m++) {
            if (wl <= 3 && strncasecmp(p, kMonths[m], wl) == 0) {
                r.month = m + 1;
                break;
            }
        }
    }
    p = next_word(p);
    if (!hasday && is_digit(*p)) {
        r.day = read_num(p);
        p = next_word(p);
    }
    bool timefirst = strlen(p) > 3 && p[2] == ':';
    if (!timefirst) {
        if (is_digit(*p)) {
            r.year = time_fullyear(read_num(p));
            r.hasyear = true;
        }
        p = next_word(p);
    }
    if (!is_digit(*p)) return;
    r.hour = read_num(p, &p);
    // The minute follows the next colon, wherever it stands ("03 :04:05"); the second
    // follows a colon right after the minute.
    if (const char* colon = strchr(p, ':')) {
        r.minute = read_num(colon + 1, &p);
        if (*p == ':' && is_digit(p[1])) r.second = read_num(p + 1, &p);
    }
    r.hastime = true;
    const char* sp = strchr(p, ' ');
    if (!sp) return;
    p = skip_blanks(sp);
    if (timefirst) {
        if (is_digit(*p)) {
            r.year = time_fullyear(read_num(p));
            r.hasyear = true;
        }
        p = next_word(p);
    }
    r.haszone = read_zone(p, &r.zoneminutes);
}

void parse_numeric_or_mail(Parsed& r, const char* p) {
    size_t n = strlen(p);
    bool two = is_digit(p[0]) && is_digit(p[1]);
    if (two && p[2] == '/' && n >= 14) {  // YY/MM/DD hh:mm
        r.year = time_fullyear(read_num(p));
        r.month = read_num(p + 3);
        r.day = read_num(p + 6);
        r.hasyear = true;
        const char* q = skip_blanks(p + 8);
        r.hour = read_num(q);
        if (strlen(q) >= 3) r.minute = read_num(q + 3);
        r.hastime = true;
    } else if (two && n >= 10 && p[4] == '-') {  // YYYY-MM-DD, "T" hh:mm:ss and a zone
        r.year = read_num(p);
        r.month = read_num(p + 5);
        r.day = read_num(p + 8);
        r.hasyear = true;
        const char* t = p + 10;
        if (*t == 'T' && is_digit(t[1]) && strlen(t + 1) >= 8) {
            t++;
            r.hour = read_num(t);
            r.minute = read_num(t + 3);
            r.second = read_num(t + 6);
            r.hastime = true;
            const char* z = t + 8;
            if (*z == '.')  // fractions of a second
                for (z++; is_digit(*z); z++) {}
            if (*z == 'Z') {  // the usual mark of UTC in these stamps
                r.haszone = true;
                r.zoneminutes = 0;
            } else if (*z == '+' || *z == '-') {
                r.haszone = read_zone(z, &r.zoneminutes);
            }
        }
    } else if (two && n >= 10 && p[4] == '/') {  // YYYY/MM/DD hh:mm[:ss] zone
        r.year = read_num(p);
        r.month = read_num(p + 5);
        r.day = read_num(p + 8);
        r.hasyear = true;
        const char* q = skip_blanks(p + 10);
        if (is_digit(*q) && strlen(q) >= 5) {
            r.hour = read_num(q);
            r.minute = read_num(q + 3);
            r.hastime = true;
            q += 5;
            if (*q == ':' && strlen(q) >= 3) {
                r.second = read_num(q + 1);
                q += 3;
            }
            zone_after_space(r, q);
        }
    } else if (two && is_digit(p[2]) && n >= 6) {  // YYMMDD
        r.year = time_fullyear(read_num(p, nullptr, 2));
        r.month = read_num(p + 2, nullptr, 2);
        r.day = read_num(p + 4, nullptr, 2);
        r.hasyear = true;
    } else {
        parse_mail(r, p);
    }
}

}  // namespace

uint32_t time_parse(const char* s, FILETIME* out, int32_t bias) {
    if (!s || !out) return 0;
    Parsed r;
    const char* p = skip_blanks(s);
    if (is_digit(*p)) {
        parse_numeric_or_mail(r, p);
    } else if (const char* comma = strchr(p, ',')) {
        parse_mail(r, comma + 1);
    }
    uint32_t flags = r.hastime ? static_cast<uint32_t>(TMP_TIME) : 0u;
    if (!r.hasyear) {
        set_count(out, 0);
        return flags;
    }
    int64_t v = join_fields(r.year, r.month, r.day, r.hour, r.minute, r.second);
    // A zone moves the instant to local time; the bias is minutes west of UTC.
    if (r.haszone) v += static_cast<int64_t>(-bias - r.zoneminutes) * 60;
    set_count(out, v);
    return flags | TMP_DATE;
}

uint32_t time_parsen(const char* p, int64_t n, FILETIME* out, int32_t bias) {
    if (!p || n < 0) return 0;
    std::string copy(p, static_cast<size_t>(n));
    return time_parse(copy.c_str(), out, bias);
}

int32_t time_fullyear(int32_t y) {
    if (y > 100) return y;
    return y >= 70 ? y + 1900 : y + 2000;
}

int32_t time_bias() {
    tzset();
    return static_cast<int32_t>(timezone / 60);
}

int32_t time_biasat(const FILETIME* utc) {
    if (!utc) return time_bias();
    return static_cast<int32_t>(-offset_at(count_of(utc)) / 60);
}

namespace {
uint64_t (*g_realtime_ms)() = nullptr;
}  // namespace

void base_set_clock(uint64_t (*realtime_ms)()) { g_realtime_ms = realtime_ms; }

uint32_t GetTickCount() {
    if (g_realtime_ms) return static_cast<uint32_t>(g_realtime_ms());
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}
