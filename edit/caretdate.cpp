#include "edit/caretdate.h"

#include "base/datetime.h"
#include "text/strfield.h"
#include "draw/draw.h"
#include "draw/drawpaint.h"
#include "edit/caret.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/viewkind.h"

namespace {

bool is_diary(HVIEW v) { return v && uint32_t(v->kind) == VIEWKIND_DIARY; }
bool month_layout(HVIEW v) { return is_diary(v) && v->diarylayout == DIARY_MONTH; }

bool is_heading(const DISPLINE* r) { return r && (r->flags & DLF_DAY); }
// A row that only continues its line: hidden, or a wrapped part after the first.
bool continuation(const DISPLINE* r) { return (r->flags & DLF_HIDDEN) || !(r->flags & (DLF_HEAD | DLF_DAY)); }

// The next row after n that is no continuation, 0 when none.
int64_t next_line(HVIEW v, int64_t n, int extend) {
    for (int64_t k = n + 1;; k++) {
        DISPLINE* r = view_line(v, k, extend);
        if (!r) return 0;
        if (!continuation(r)) return k;
    }
}

const char* read_number(const char* s, int* out) {
    int n = 0;
    bool any = false;
    while (*s >= '0' && *s <= '9') {
        if (n < 100000) n = n * 10 + (*s - '0');
        s++;
        any = true;
    }
    *out = any ? n : 0;
    return s;
}

}  // namespace

uint32_t time_pack_date(const SYSTEMTIME* st) {
    if (!st) return 0;
    return uint32_t(st->wYear) << 16 | uint32_t(st->wMonth & 0xF) << 8 | uint32_t(st->wDayOfWeek & 7) << 5 |
           uint32_t(st->wDay & 0x1F);
}

SYSTEMTIME* time_unpack_date(uint32_t p, SYSTEMTIME* st) {
    if (!st) return st;
    *st = SYSTEMTIME{};
    st->wYear = uint16_t(p >> 16);
    st->wMonth = uint16_t((p >> 8) & 0xF);
    st->wDayOfWeek = uint16_t((p >> 5) & 7);
    st->wDay = uint16_t(p & 0x1F);
    return st;
}

int time_same_month(uint32_t a, uint32_t b) { return ((a >> 8) & 0xF) == ((b >> 8) & 0xF) ? 1 : 0; }

int time_date_day(uint32_t p) { return int(p & 0x1F); }

const char* time_parse_date(const char* s, SYSTEMTIME* st) {
    if (!st) return s;
    *st = SYSTEMTIME{};
    if (!s) return s;
    int y = 0, m = 1, d = 1;
    const char* p = read_number(s, &y);
    const char* result = p;
    if (*p == '/') {
        p = read_number(p + 1, &m);
        result = p;
        if (*p == '/') {
            p = read_number(p + 1, &d);
            result = nullptr;
        }
    }
    if (y < 2000) y = 2000, m = 1, d = 1;
    st->wYear = uint16_t(y);
    st->wMonth = uint16_t(m);
    st->wDay = uint16_t(d);
    return result;
}

uint32_t caret_diary_line_date(HVIEW v, int64_t line) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    const DISPLINE* r = view_line(v, line, 0);
    if (!r) return 0;
    int64_t keep = text_getcur(t);
    text_setcur(t, text_bol(t, int64_t(r->pos)));
    const char* f = str_field(t, int(v->datefield ? v->datefield : 1));
    text_setcur(t, keep);
    if (!f) return 0;
    SYSTEMTIME st, back;
    time_parse_date(f, &st);
    FILETIME ft;
    // The conversion carries an overflowing field over; such a date is no date.
    if (!SystemTimeToFileTime(&st, &ft) || !FileTimeToSystemTime(&ft, &back)) return 0;
    if (back.wYear != st.wYear || back.wMonth != st.wMonth || back.wDay != st.wDay) return 0;
    return time_pack_date(&back);
}

uint32_t caret_diary_date(HVIEW v, int64_t n, int flags) {
    if (!is_diary(v)) return 0;
    int ext = (flags & CDD_EXTEND) ? 1 : 0;
    DISPLINE* r = view_line(v, n, ext);
    if (!r) return 0;
    if (flags & CDD_SINGLE) {
        while (n >= 1 && !is_heading(view_line(v, n, ext))) n--;
        if (n < 1) return 0;
        int64_t q = next_line(v, n, ext);
        if (!q || is_heading(view_line(v, q, ext))) return 0;
        uint32_t d = caret_diary_line_date(v, q);
        int64_t k = next_line(v, q, ext);
        if (k && !is_heading(view_line(v, k, ext))) return 0;
        return d;
    }
    if (!is_heading(r)) return (flags & CDD_HEADONLY) ? 0 : caret_diary_line_date(v, n);
    if (flags & CDD_NEXT) {
        DISPLINE* q = view_line(v, n + 1, ext);
        if (!q || is_heading(q)) return 0;
        return uint32_t(q->extra) ? uint32_t(q->extra) : 1;
    }
    if (flags & CDD_NOHEAD) return 0;
    return uint32_t(r->extra);
}

int64_t diary_week_step(HVIEW v, int64_t a, int b) {
    if (!v || (b != 1 && b != -1)) return a;
    int heads = 0;
    for (int64_t k = a + b; k >= 1; k += b) {
        DISPLINE* r = view_line(v, k, 0);
        if (!r) break;
        if (is_heading(r) && ++heads == 7) return k;
    }
    return a;
}

int64_t caret_week_start(HVIEW v, int64_t a) {
    uint32_t d = caret_diary_date(v, a, 0);
    if (time_date_day(d) == 1) return a;
    int64_t k = a;
    while (true) {
        int64_t p = diary_week_step(v, k, -1);
        if (p == k) return 1;
        k = p;
        uint32_t e = caret_diary_date(v, k, 0);
        if (time_date_day(e) == 1 || !time_same_month(e, d)) return k;
    }
}

int64_t caret_page_top(HVIEW v, int64_t a, int flags) {
    if (!v) return 0;
    int32_t saved = v->toprow;
    int64_t start = saved > 0 ? saved : 1;
    if (!(flags & (CPT_FROMTOP | CPT_NUMBER)) && month_layout(v) && start > 1 && a >= start)
        start = caret_week_start(v, start);
    int64_t top, page;
    if (flags & CPT_CONTINUE) {
        top = v->pagetop > 0 ? v->pagetop : 1;
        page = v->spread ? ((v->pagenum - 1) >> 1) + 1 : v->pagenum;
    } else {
        page = 1;
        top = (flags & (CPT_FROMTOP | CPT_NUMBER)) || a < start ? 1 : start;
    }
    draw_get_dc(v);
    bool preview = v->previewbits & 1;
    if (preview) v->previewbits |= 2;
    while (true) {
        top = caret_snap_line(v, top, 0);
        if (a < top) break;
        v->toprow = int32_t(top);
        int64_t c = view_month_linecount(v);
        if (c <= 0) {
            page--;
            break;
        }
        if (a < top + c) break;
        if (month_layout(v) && a < top + view_page_lines(v)) {
            v->toprow = int32_t(top + c);
            if (view_month_linecount(v) <= 0) break;
        }
        top += c;
        page++;
    }
    if (preview) v->previewbits &= uint32_t(~2u) & 3;
    draw_release_dc(v);
    v->toprow = saved;
    if (flags & CPT_REMEMBER) {
        v->pagetop = int32_t(top);
        v->pagenum = int32_t(page);
    }
    if (!(flags & CPT_NUMBER)) return top;
    if (!(flags & CPT_INPAGE)) return page;
    v->pageline = uint16_t(a - top + 1);
    if (!v->spread) return page;
    if (v->rightpage) {
        if (v->rightfirst > 0) v->pageline = uint16_t(a - v->rightfirst + 1);
        return 2 * page;
    }
    return 2 * page - 1;
}

int64_t caret_page_number(HVIEW v, int64_t line) { return caret_page_top(v, line, CPT_NUMBER); }

int caret_goto_page(HVIEW v, int64_t n) {
    if (!v || !v->text) return 0;
    bool preview = (v->previewbits & 1) && v->pagecount;
    if (!preview && !((v->pagelayout || v->printlayout) && n != 0)) return 0;
    if (n < 1) return 0;
    int32_t saved = v->toprow;
    if (preview) v->previewbits |= 2;
    int64_t top = 1;
    bool found = true;
    for (int64_t p = 1; p < n; p++) {
        v->toprow = int32_t(top);
        int64_t c = view_month_linecount(v);
        if (c <= 0 || !view_line(v, top + c, 1)) {
            found = false;
            break;
        }
        top += c;
    }
    if (preview) v->previewbits &= 1;
    v->toprow = saved;
    if (!found) return 0;
    int64_t line = top;
    if (month_layout(v)) {
        while (time_date_day(caret_diary_date(v, line, 0)) != 1 && view_line(v, line + 1, 1)) line++;
    }
    v->caretdisp = int32_t(line);
    v->vc.column = 0;
    caret_to_text(v);
    return 1;
}
