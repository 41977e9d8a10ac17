#include "mail/sched.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <string>

#include "base/chr.h"
#include "base/datetime.h"
#include "base/mem.h"
#include "text/recfield.h"

namespace {

constexpr int64_t kHour = 3600, kDay = 86400;

// The endings that decide a word's kind, tried in this order at each double-byte character.
struct Ending {
    const char* bytes;
    int kind;
};
constexpr Ending kEndings[] = {
    {"\x97j", SCHW_WEEKDAY},                     // 曜
    {"\x93\xFA\x96\x88", SCHW_NDAYS},            // 日毎
    {"\x93\xFA", SCHW_MONTHDAY},                 // 日
    {"\x8E\x9E\x8A\xD4\x96\x88", SCHW_NHOURS},   // 時間毎
    {"\x8E\x9E", SCHW_TIME},                     // 時
};

std::atomic<SCHEDCLOCK> clock_fn{nullptr};

int64_t utc_now() {
    FILETIME ft{};
    if (SCHEDCLOCK fn = clock_fn.load()) fn(&ft);
    else {
        SYSTEMTIME st;
        GetSystemTime(&st);
        SystemTimeToFileTime(&st, &ft);
    }
    return int64_t((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME ft_of(int64_t v) { return FILETIME{uint32_t(uint64_t(v)), uint32_t(uint64_t(v) >> 32)}; }
int64_t count(const FILETIME& ft) { return int64_t((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime); }

int64_t local_of(int64_t utc) {
    FILETIME u = ft_of(utc), l{};
    FileTimeToLocalFileTime(&u, &l);
    return count(l);
}

bool blank(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// One character's length at p, never past the end.
int64_t charlen(const char* p, int64_t left) {
    int64_t n = chr_seqlen(p, 0);
    if (n < 1) n = 1;
    return n > left ? left : n;
}

bool double_byte(const char* p, int64_t left) { return left >= 2 && charlen(p, left) == 2; }

// Calls fn(word pointer, length) for each word of the schedule; stops when fn returns true.
template <typename F> bool each_word(std::string_view s, F fn) {
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && blank(s[i])) ++i;
        size_t j = i;
        while (j < s.size() && !blank(s[j])) ++j;
        if (j > i && fn(s.data() + i, int64_t(j - i))) return true;
        i = j;
    }
    return false;
}

// A decimal number at p[*i], advancing *i; -1 when no digit is there.
int64_t number(const char* p, int64_t n, int64_t* i) {
    if (*i >= n || !digit(p[*i])) return -1;
    int64_t v = 0;
    while (*i < n && digit(p[*i])) {
        if (v < 100000) v = v * 10 + (p[*i] - '0');
        ++*i;
    }
    return v;
}

// The numbers of a word, each followed by one separating character (1日15日, 9:30,18時);
// times give the hour and the minute, other words the number and 0.
template <typename F> bool each_number(const char* p, int64_t n, bool times, F fn) {
    int64_t i = 0;
    while (i < n && digit(p[i])) {
        int64_t a = number(p, n, &i), b = 0;
        if (times && i < n && p[i] == ':') {
            ++i;
            b = number(p, n, &i);
            if (b < 0) b = 0;
        }
        if (fn(a, b)) return true;
        if (i < n) i += charlen(p + i, n - i);
    }
    return false;
}

std::string hdr(HTEXT item, uint32_t id) {
    char* v = rec_gethdrdup(item, id);
    std::string s = v ? v : "";
    mem_free(v);
    return s;
}

bool ieq4(const char* p, const char* w) {
    for (int k = 0; k < 4; ++k)
        if ((p[k] | 0x20) != w[k]) return false;
    return true;
}

}  // namespace

int sched_word_kind(const char* p, int64_t n) {
    if (!p || n <= 0) return SCHW_OTHER;
    if (n == 4) {
        if (ieq4(p, "none") || memcmp(p, "\x82\xC8\x82\xB5", 4) == 0) return SCHW_NONE;  // なし
        if (ieq4(p, "once") || memcmp(p, "\x88\xEA\x89\xF1", 4) == 0) return SCHW_ONCE;  // 一回
        if (memcmp(p, "\x96\x88\x89\xF1", 4) == 0) return SCHW_EVERY;                    // 毎回
        if (memcmp(p, "\x96\x88\x93\xFA", 4) == 0) return SCHW_DAILY;                    // 毎日
        if (memcmp(p, "\x96\x88\x8FT", 4) == 0) return SCHW_WEEKLY;                      // 毎週
    }
    if (n == 1 && p[0] == '0') return SCHW_NONE;
    for (int64_t i = 0; i < n;) {
        if (p[i] == ':' && i > 0 && digit(p[i - 1])) return SCHW_TIME;
        if (double_byte(p + i, n - i))
            for (const Ending& e : kEndings) {
                int64_t len = int64_t(strlen(e.bytes));
                if (i + len == n && memcmp(p + i, e.bytes, size_t(len)) == 0) return e.kind;
            }
        i += charlen(p + i, n - i);
    }
    return SCHW_OTHER;
}

int sched_weekday(const char* p, int64_t n) {
    static const char kDays[] = "\x93\xFA\x8C\x8E\x89\xCE\x90\x85\x96\xD8\x8B\xE0\x93y";  // 日月火水木金土
    if (!p || n < 2) return -1;
    for (int d = 0; d < 7; ++d)
        if (p[0] == kDays[2 * d] && p[1] == kDays[2 * d + 1]) return d;
    return -1;
}

int sched_match_time(std::string_view words, int64_t last, int64_t now, int64_t day, int n) {
    bool any_time = false, match = false;
    int64_t hour_now = (now - day) / kHour;
    each_word(words, [&](const char* p, int64_t len) {
        int kind = sched_word_kind(p, len);
        if (kind == SCHW_NHOURS) {
            any_time = true;
            int64_t i = 0, hours = number(p, len, &i);
            if (hours <= 0) hours = 1;
            if (last < day + hour_now * kHour - (hours - 1) * kHour) match = true;
        } else if (kind == SCHW_TIME) {
            any_time = true;
            each_number(p, len, true, [&](int64_t h, int64_t m) {
                int64_t t = day + h * kHour + m * 60;
                // The longer gap counts once, at the first time of the schedule.
                if (n > 0) {
                    if (last < t - n * kDay) match = true;
                    n = 0;
                }
                if (last < t && now >= t) match = true;
                return match;
            });
        }
        return match;
    });
    if (match) return 1;
    if (any_time) return 0;
    int64_t t = n > 1 ? day - (n - 1) * kDay : day;
    return last < t ? 1 : 0;
}

int sched_is_due(HTEXT item) {
    if (!item) return 0;
    int32_t forced = rec_gethdrint(item, SCHED_FORCED);
    if (forced == 1) return 1;
    if (forced == 2) return 0;
    int64_t now = local_of(utc_now());
    int64_t last = INT64_MIN / 2;  // the earliest time
    std::string lt = hdr(item, SCHED_LAST);
    FILETIME lf{};
    if (!lt.empty() && (time_parse(lt.c_str(), &lf, time_bias()) & TMP_DATE)) last = count(lf);
    std::string words = hdr(item, SCHED_WORDS);
    bool any = false;
    each_word(words, [&](const char*, int64_t) { return any = true; });
    if (!any) return 0;
    std::string url = hdr(item, SCHED_URL);
    if (url.size() >= 7 && strncasecmp(url.c_str(), "http://", 7) == 0 && last + 30 * 60 > now) return 0;

    int first = -1;
    each_word(words, [&](const char* p, int64_t len) {
        int k = sched_word_kind(p, len);
        if (k == SCHW_NONE) first = 0;
        else if (k == SCHW_EVERY || k == SCHW_ONCE) first = 1;
        return first >= 0;
    });
    if (first >= 0) return first;

    FILETIME nf = ft_of(now);
    SYSTEMTIME st{};
    FileTimeToSystemTime(&nf, &st);
    int64_t day = now - (now % kDay + kDay) % kDay;
    bool all_nonday = true;
    bool due = each_word(words, [&](const char* p, int64_t len) {
        switch (sched_word_kind(p, len)) {
        case SCHW_DAILY: all_nonday = false; return sched_match_time(words, last, now, day, 1) != 0;
        case SCHW_WEEKLY:
        case SCHW_NDAYS: {
            all_nonday = false;
            int n = 7;
            if (sched_word_kind(p, len) == SCHW_NDAYS) {
                int64_t i = 0;
                n = int(number(p, len, &i));
            }
            return last > now || sched_match_time(words, last, now, day, n) != 0;
        }
        case SCHW_WEEKDAY:
            all_nonday = false;
            for (int64_t i = 0; i < len; i += charlen(p + i, len - i))
                if (sched_weekday(p + i, len - i) == st.wDayOfWeek && sched_match_time(words, last, now, day, 1))
                    return true;
            return false;
        case SCHW_MONTHDAY:
            all_nonday = false;
            return each_number(p, len, false, [&](int64_t d, int64_t) {
                return d == st.wDay && sched_match_time(words, last, now, day, 1) != 0;
            });
        default: return false;
        }
    });
    if (due) return 1;
    return all_nonday && sched_match_time(words, last, now, day, 1) ? 1 : 0;
}

int sched_after_fetch(HTEXT item) {
    if (!item) return 0;
    int32_t forced = rec_gethdrint(item, SCHED_FORCED);
    rec_sethdrint(item, SCHED_NEW, 1);
    sched_mark_fetched(item);
    rec_deletehdr(item, SCHED_FORCED);
    std::string words = hdr(item, SCHED_WORDS);
    bool any = false, stops = false;
    each_word(words, [&](const char* p, int64_t len) {
        any = true;
        int k = sched_word_kind(p, len);
        stops = stops || k == SCHW_NONE || k == SCHW_ONCE;
        return false;
    });
    bool recurs = forced != 0 || (any && !stops);
    if (!recurs) {
        sched_clear(item);
        return 0;
    }
    FILETIME now = ft_of(utc_now());
    rec_sethdrf(item, SCHED_LAST, "%t", &now);
    return 1;
}

void sched_clear(HTEXT item) {
    if (!item) return;
    for (uint32_t id : {SCHED_WORDS, SCHED_FORCED, SCHED_LAST, SCHED_RECV}) rec_deletehdr(item, id);
}

void sched_mark_fetched(HTEXT item) {
    if (item) rec_sethdrint(item, SCHED_FETCHED, 1);
}

int sched_word_active(const char* p, int64_t n) { return p && n > 0 && sched_word_kind(p, n) != SCHW_NONE ? 1 : 0; }

void sched_set_clock(SCHEDCLOCK fn) { clock_fn.store(fn); }
