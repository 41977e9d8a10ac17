#include "view/rowslist.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/datetime.h"
#include "base/id.h"
#include "frame/progroads.h"
#include "settings/prefs.h"
#include "draw/drawline.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewkind.h"
#include "view/viewlist.h"
#include "view/viewwnd.h"

namespace {

std::atomic<int (*)(SYSTEMTIME*)> g_local{nullptr}, g_utc{nullptr};

constexpr int kMinYear = 2000, kMaxYear = 9999;

// Days since 1970-01-01 of a civil date, and back.
int64_t day_number(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil(int64_t z, int* y, int* m, int* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yoe + era * 400 + (*m <= 2));
}

int weekday(int64_t z) { return int(((z + 4) % 7 + 7) % 7); }  // 1970-01-01 was a Thursday

uint32_t pack_day(int64_t z) {
    int y = 0, m = 0, d = 0;
    civil(z, &y, &m, &d);
    return uint32_t(y) * 65536 + uint32_t(m) * 256 + uint32_t(weekday(z)) * 32 + uint32_t(d);
}

int days_in_month(int y, int m) {
    static const int n[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : n[m - 1];
}

int64_t clock_day(bool utc) {
    SYSTEMTIME st{};
    int (*f)(SYSTEMTIME*) = utc ? g_utc.load() : g_local.load();
    if (!f) f = utc ? GetSystemTime : GetLocalTime;
    if (!f(&st) || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1) return day_number(kMinYear, 1, 1);
    return day_number(st.wYear, st.wMonth, st.wDay);
}

// The day moved back by the diary mode: to the Sunday of its week, or to the Sunday on or
// before the last day of the previous month.
int64_t move_back(HVIEW v, int64_t z) {
    switch (v->diarylayout) {
    case DIARY_WEEKS:
    case DIARY_WEEKS2: return z - weekday(z);
    case DIARY_MONTHS: {
        int y = 0, m = 0, d = 0;
        civil(z, &y, &m, &d);
        int64_t last = z - d;
        return last - weekday(last);
    }
    default: return z;
    }
}

// The date field of the text line at the logical position; false when the line has none.
bool line_date(HVIEW v, int64_t log, int64_t* day) {
    HTEXT t = v->text;
    if (!v->datefield || log < 0 || log >= text_len(t)) return false;
    int64_t phys = text_physpos(t, log);
    int64_t end = std::min(text_lineend(t, phys), layout_piece_end(t, phys));
    if (phys < 0 || end <= phys) return false;
    const char* p = t->buf + phys;
    const char* q = t->buf + end;
    for (uint32_t f = 1; f < v->datefield; f++) {
        const void* tab = memchr(p, '\t', size_t(q - p));
        if (!tab) return false;
        p = static_cast<const char*>(tab) + 1;
    }
    const char* e = p;
    while (e < q && *e != '\t' && *e != '\r' && *e != '\n') e++;
    int y = 0, m = 0, d = 0;
    if (!diary_parse(p, e - p, &y, &m, &d)) return false;
    *day = day_number(y, m, d);
    return true;
}

DISPLINE day_row(HVIEW v, int64_t z, uint16_t topgap) {
    DISPLINE r{};
    r.flags = DLF_HEAD | DLF_DAY;
    int32_t pitch = v->linepitch ? v->linepitch : v->lineheight;
    r.height = uint16_t(std::clamp(pitch > 0 ? pitch : 16, 1, 0xFFFF));
    r.topgap = topgap;
    r.extra = pack_day(z);
    return r;
}

}  // namespace

uint32_t diary_pack(int year, int month, int day) { return pack_day(day_number(year, month, day)); }

int diary_parse(const char* p, int64_t n, int* year, int* month, int* day) {
    if (!p || n <= 0) return 0;
    int64_t part[3] = {1, 1, 1};
    bool ok = true;
    int64_t at = 0;
    for (int k = 0; k < 3 && at < n; k++) {
        int64_t value = 0, digits = 0;
        while (at < n && p[at] >= '0' && p[at] <= '9') {
            if (digits++ < 9) value = value * 10 + (p[at] - '0');
            at++;
        }
        if (digits) part[k] = value;
        else ok = false;
        if (at < n && p[at] == '/') at++;
        else break;
    }
    // A year past 9999 would ask for millions of day rows of one line: it is no date either.
    if (!ok || part[0] < kMinYear || part[0] > kMaxYear || part[1] < 1 || part[1] > 12 || part[2] < 1 ||
        part[2] > days_in_month(int(part[0]), int(part[1])))
        part[0] = kMinYear, part[1] = 1, part[2] = 1;
    *year = int(part[0]);
    *month = int(part[1]);
    *day = int(part[2]);
    return 1;
}

void layout_diary_clock(int (*local)(SYSTEMTIME*), int (*utc)(SYSTEMTIME*)) {
    g_local.store(local);
    g_utc.store(utc);
}

void layout_diary_rows(HVIEW v, int64_t phys, int64_t len, std::vector<DISPLINE>* rows) {
    HTEXT t = v->text;
    const int64_t log = text_logpos(t, phys);
    int64_t day = 0;
    if (line_date(v, log, &day)) {
        int64_t prev = 0;
        int64_t from;
        if (log > 0 && line_date(v, text_bol(t, log - 1), &prev)) {
            from = prev;
        } else {
            from = move_back(v, std::min(clock_day(false) - 1, day - 1));
        }
        // A relayout of the line keeps its day rows: only the days missing in front of it are added.
        for (DISPLINE* q = view_row_before_cursor(v); q && (q->flags & DLF_DAY) && int64_t(q->pos) == log;
             q = layout_prev_rec(v, q)) {
            const uint64_t e = q->extra;
            from = std::max(from, day_number(int64_t(e >> 16), int((e >> 8) & 0xFF), int(e & 31)));
        }
        for (int64_t z = from + 1; z <= day; z++) rows->push_back(day_row(v, z, 0));
    }
    DISPLINE field[3];
    int n = layout_list_rows(v, phys, len, field);
    for (int i = 0; i < n; i++) {
        field[i].tabx = 0;  // only a list view measures its field
        rows->push_back(field[i]);
    }
}

void layout_diary_fill(HVIEW v, std::vector<DISPLINE>* rows) {
    if (!v || !v->text || v->diarylayout == DIARY_NOFILL) return;
    HTEXT t = v->text;
    const int64_t len = text_len(t);
    int64_t last = len;
    if (last > 0) {
        int64_t ph = text_physpos(t, last - 1);
        if (ph >= 0 && t->buf[ph] == '\n') last--;
    }
    int64_t day = 0;
    if (!(last > 0 && line_date(v, text_bol(t, last - 1), &day))) day = move_back(v, clock_day(true));
    const uint16_t topgap = uint16_t(std::clamp(v->rowtopgap, 0, 0xFFFF));
    if (v->diarylayout == DIARY_MONTHS) {
        int ty = 0, tm = 0, td = 0;
        civil(clock_day(true), &ty, &tm, &td);
        const int64_t limit = int64_t(ty + (v->diaryyears & 0xF)) * 12 + tm;
        for (int64_t z = day + 1;; z++) {
            int y = 0, m = 0, d = 0;
            civil(z, &y, &m, &d);
            if (int64_t(y) * 12 + m > limit) break;
            rows->push_back(day_row(v, z, topgap));
        }
    } else {
        for (int64_t z = day + 1; weekday(z) != 1; z++) rows->push_back(day_row(v, z, topgap));
    }
}

int layout_is_wholeline_kind(HVIEW v) {
    const uint32_t k = v ? uint32_t(v->kind) : 0;
    return (k == 572240 || k == 20600648) && !v->alignmode ? 1 : 0;
}

DISPLINE layout_wholeline_row(HVIEW v, int64_t phys, int64_t len) {
    DISPLINE r{};
    const char* p = v->text->buf + phys;
    r.flags = DLF_HEAD | (len > 0 && p[len - 1] == '\n' ? DLF_EOL : 0u);
    r.len = uint64_t(len);
    int32_t pitch = v->linepitch ? v->linepitch : v->lineheight;
    r.height = uint16_t(std::clamp(pitch > 0 ? pitch : 16, 1, 0xFFFF));
    r.ascent = uint16_t(std::clamp(v->rowascent > 0 ? v->rowascent : r.height * 4 / 5, 0, 0xFFFF));
    if (uint32_t(v->kind) == 20600648) {
        int64_t e = len;
        while (e > 0 && (p[e - 1] == '\n' || p[e - 1] == '\r')) e--;
        r.tabx = uint16_t(std::clamp<int64_t>(draw_line(v, phys, phys, DRAWOP_OFFSET_X, 0, nullptr, e), 0, 0xFFFF));
    }
    return r;
}

// ---- Submenu children ----

namespace {

constexpr uint32_t kSubmenuEntry = 34738324;  // TXTIP

uint32_t word_id(const char* p, const char* end) {
    char word[16] = {};
    for (int i = 0; i < 15 && p + i < end && p[i] != '\t' && p[i] != '(' && uint8_t(p[i]) > ' '; i++) word[i] = p[i];
    return id_pack(word);
}

// A parked child's line: "<name id>\t<pointer>\n".
struct SPARE {
    uint32_t id;
    HVIEW child;
    int64_t start, len;
};

bool read_spare(HTEXT t, int64_t log, SPARE* s) {
    int64_t next = text_nextlinelog(t, log);
    if (next <= log) next = text_len(t);
    std::string line(size_t(next - log), '\0');
    for (int64_t q = log; q < next; q++) line[size_t(q - log)] = t->buf[text_physpos(t, q)];
    unsigned long id = 0;
    void* p = nullptr;
    if (sscanf(line.c_str(), "%lu\t%p", &id, &p) != 2) return false;
    *s = SPARE{uint32_t(id), static_cast<HVIEW>(p), log, next - log};
    return true;
}

}  // namespace

HVIEW menu_child_for(HVIEW v, const char* line, int64_t n, int dots) {
    if (!v || !line || n <= dots || !(cfg_prefs.optflags & ENVOPT_SUBMENUS)) return nullptr;
    const char* end = line + n;
    if (word_id(line + dots, end) != kSubmenuEntry) return nullptr;
    const char* tab = static_cast<const char*>(memchr(line, '\t', size_t(n)));
    if (!tab) return nullptr;
    const uint32_t name = word_id(tab + 1, end);
    if (!name) return nullptr;
    HVIEW child = nullptr;
    if (HTEXT t = v->sparekids) {
        SPARE s{};
        for (int64_t log = 0; log < text_len(t); log += s.len) {
            if (!read_spare(t, log, &s) || s.len <= 0) break;
            if (s.id != name) continue;
            child = s.child;
            text_setcur(t, s.start);
            text_delete(t, s.len);
            break;
        }
    }
    if (!child && prog_roads.tool_create) child = prog_roads.tool_create(name, v);
    if (child) child->submenu = 1;
    return child;
}

void menu_child_park(HVIEW v, DISPLINE* rec) {
    if (!v || !rec || !rec->extra || (rec->flags & DLF_CELLS)) return;
    const uint32_t k = uint32_t(v->kind);
    if (k != VIEWKIND_MENU && k != VIEWKIND_MENUBAR) return;
    HVIEW child = reinterpret_cast<HVIEW>(uintptr_t(rec->extra));
    rec->extra = 0;
    if (!v->sparekids) v->sparekids = text_new();
    if (!v->sparekids) return;
    // The child's name is its entry's second field.
    uint32_t name = 0;
    if (v->text) {
        int64_t phys = text_physpos(v->text, text_bol(v->text, int64_t(rec->pos)));
        int64_t end = std::min(text_lineend(v->text, phys), layout_piece_end(v->text, phys));
        const char* p = v->text->buf + phys;
        const char* tab = end > phys ? static_cast<const char*>(memchr(p, '\t', size_t(end - phys))) : nullptr;
        if (tab) name = word_id(tab + 1, v->text->buf + end);
    }
    char buf[64];
    int len = snprintf(buf, sizeof buf, "%u\t%p\n", name, static_cast<void*>(child));
    text_setcur(v->sparekids, text_len(v->sparekids));
    text_addbytes(v->sparekids, buf, len);
}

void menu_spare_destroy(HVIEW v) {
    if (!v || !v->sparekids) return;
    HTEXT t = v->sparekids;
    v->sparekids = nullptr;
    SPARE s{};
    for (int64_t log = 0; log < text_len(t); log += s.len) {
        if (!read_spare(t, log, &s) || s.len <= 0) break;
        if (s.child) view_destroy(s.child);
    }
    text_free(t);
}
