#include "view/viewutil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "text/recfield.h"
#include "host/geom.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/menu.h"

// ---- Numbers as text ----

char* size_to_text(char* buf, int64_t count, int unitword) {
    if (!buf) return buf;
    const int64_t n = std::max<int64_t>(count, 0);
    const char* unit;
    if (n <= 1024) {
        unit = unitword ? " Bytes" : "b";
        snprintf(buf, 32, "%lld%s", static_cast<long long>(n), unit);
    } else if (n <= 0x100000) {
        unit = unitword ? " KB" : "k";
        snprintf(buf, 32, "%lld%s", static_cast<long long>(n / 1024), unit);
    } else {
        unit = unitword ? " MB" : "m";
        long long m = static_cast<long long>(n >> 20);
        long long t = static_cast<long long>(((n / 1024) % 1024) * 1000 / 1024);
        if (n <= 0x9FFFFF) snprintf(buf, 32, "%lld.%02lld%s", m, t / 10, unit);
        else if (n > 0x63FFFFF) snprintf(buf, 32, "%lld%s", m, unit);
        else snprintf(buf, 32, "%lld.%lld%s", m, t / 100, unit);
    }
    return buf;
}

char* str_format_size(char* buf, int64_t count, int unitword) { return size_to_text(buf, count, unitword); }

HTEXT str_group_digits(const char* p, int64_t n) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (!p || n <= 0) return t;
    const char* e = p + n;
    const char* d = p;
    while (d < e && (*d == '-' || *d == '+')) d++;
    const char* de = d;
    while (de < e && *de >= '0' && *de <= '9') de++;
    std::string out(p, d);
    for (const char* c = d; c < de; c++) {
        if (c > d && (de - c) % 3 == 0) out += ',';
        out += *c;
    }
    out.append(de, e);
    text_addbytes(t, out.data(), int64_t(out.size()));
    return t;
}

HTEXT number_group_digits(const char* p, int64_t n) { return str_group_digits(p, n); }

// ---- Calendar ----

namespace {

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int month_days(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// 0 Sunday .. 6 Saturday.
int weekday(int y, int m, int d) {
    static const int k[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y--;
    return (y + y / 4 - y / 100 + y / 400 + k[m - 1] + d) % 7;
}

bool valid(int y, int m, int d) { return y >= 1 && y <= 65535 && m >= 1 && m <= 12 && d >= 1 && d <= month_days(y, m); }

int read_num(const char*& p, const char* e) {
    int v = 0, k = 0;
    while (p < e && *p >= '0' && *p <= '9' && k < 6) v = v * 10 + (*p++ - '0'), k++;
    return k ? v : -1;
}

// Whether the holiday line of a year ("2009: 1/1,12,2/11,...") names month m, day d.
bool line_has(const char* p, const char* e, int m, int d) {
    int month = 0;
    while (p < e) {
        while (p < e && (*p == ' ' || *p == ',' || *p == '\t')) p++;
        int a = read_num(p, e);
        if (a < 0) return false;
        int day = a;
        if (p < e && *p == '/') {
            p++;
            month = a;
            day = read_num(p, e);
            if (day < 0) return false;
        }
        if (month == m && day == d) return true;
    }
    return false;
}

}  // namespace

uint32_t cal_pack_date(int year, int month, int day) {
    if (!valid(year, month, day)) return 0;
    return uint32_t(year) * 65536 + uint32_t(month) * 256 + uint32_t(weekday(year, month, day)) * 32 + uint32_t(day);
}

int cal_is_holiday_in(HTEXT list, uint32_t date) {
    const int y = int(date >> 16), m = int((date >> 8) & 0xFF), d = int(date & 31);
    if (!valid(y, m, d)) return 0;
    int wd = weekday(y, m, d);
    if (wd == 0 || wd == 6) return 1;
    if (!list) return 0;
    char year[8];
    int ylen = snprintf(year, sizeof year, "%d:", y);
    for (int64_t log = 0, len = text_len(list); log < len;) {
        int64_t phys = text_physpos(list, log);
        int64_t end = text_lineend(list, phys);
        const char* p = text_physptr(list, phys);
        if (p && end - phys > ylen && memcmp(p, year, size_t(ylen)) == 0)
            return line_has(p + ylen, p + (end - phys), m, d) ? 1 : 0;
        int64_t next = text_nextlinelog(list, log);
        if (next <= log) break;
        log = next;
    }
    return 0;
}

int cal_is_holiday(uint32_t date) {
    HTEXT set = cfg_set_open(CFGKIND_HOLIDAY);
    HTEXT list = set ? cfg_set_records(set, 0) : nullptr;
    int r = cal_is_holiday_in(list, date);
    text_free(set);
    return r;
}

// ---- Characters ----

uint32_t chr_hira_to_kata(uint32_t code) {
    if (code < 0x829F || code > 0x82F1) return code;
    uint32_t k = code + 0xA1;
    return k >= 0x837F ? k + 1 : k;
}

// ---- Image views ----

int view_has_image_zoom(HVIEW v) { return v && (v->imagezoom || (v->zoom >= 1 && v->zoom <= 99)) ? 1 : 0; }

int view_image_fit_percent(HVIEW v, int32_t w, int32_t h) {
    if (!v || !v->hwnd || w <= 0 || h <= 0) return 100;
    RECT rc{};
    GetClientRect(v->hwnd, &rc);
    const int64_t cw = rc.right - rc.left, ch = rc.bottom - rc.top;
    const int64_t byw = 100 * cw / w, byh = 100 * ch / h;
    switch (v->imagefit) {
    case 2: return int(byw);
    case 3: return int(byh);
    case 4: return int(std::min(byw, byh));
    default: return 100;
    }
}

void view_image_zoom_record(HVIEW v, HTEXT rec) {
    if (!v || !rec) return;
    int32_t pct = rec_getint(rec, IMAGE_ZOOM_FIELD);
    if (!pct) {
        switch (v->imagezoom) {
        case 1: pct = 50; break;
        case 3: pct = 33; break;
        case 4: pct = 25; break;
        default: break;
        }
    }
    if (v->zoom >= 1 && v->zoom < 100) pct = (pct ? pct : 100) * v->zoom / 100;
    if (pct) rec_setint(rec, IMAGE_ZOOM_FIELD, pct);
}

// ---- Item and property lines ----

void item_lines_refresh(HTEXT t) {
    if (!t) return;
    for (int64_t log = 0, len = text_len(t); log < len; len = text_len(t)) {
        if (menu_line_prefix(t, log, nullptr)) menu_line_options(t, log, MO_READ | MO_STORE, nullptr);
        int64_t next = text_nextlinelog(t, log);
        if (next <= log) break;
        log = next;
    }
}

const char* prop_check_state(const char* value, uint32_t kind, int* state) {
    int s = 0;
    const char* p = value;
    if (p) {
        if (kind == 5418695 || kind == 195360862) {
            while (*p >= '0' && *p <= '9' && s < 100000000) s = s * 10 + (*p++ - '0');
        } else if (*p && uint8_t(*p) > ' ') {
            s = 1;
            p += std::max(1, text_chrlen(p));
        }
    }
    if (state) *state = s;
    return p;
}
