#include "draw/drawcell.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/datetime.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/str.h"
#include "text/strfield.h"
#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "draw/drawrun.h"
#include "draw/drawstate.h"
#include "draw/drawtab.h"
#include "edit/viewstr.h"
#include "frame/mailroads.h"
#include "host/msg.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/viewutil.h"

namespace {

constexpr uint32_t kViewOp = 4981;
constexpr uint32_t kDocuments = 23007135, kDesktop = 193799, kRecentDocs = 10463312, kRecentFolders = 388556550;
constexpr uint32_t kIdxStt = 552059156, kMarkupRight = 790564628;

SYSTEMTIME g_today{};
bool g_todayfixed = false;

int64_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
int32_t clamp32(int64_t x) { return int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)); }
bool drawing(HVIEW v) { return v->rd.drawing || v->rd.capture; }
int64_t digit_width(HVIEW v) { return v->digitwidth > 0 ? v->digitwidth : 0; }

// The field's length: up to TAB, CR, LF or NUL.
int64_t field_len(const char* f, int64_t max) {
    int64_t n = 0;
    while (n < max && f[n] && f[n] != '\t' && f[n] != '\r' && f[n] != '\n') n++;
    return n;
}

// A list column's width (px), as draw_list_column_right reads it.
int64_t column_width(HVIEW v, int32_t column) {
    const VIEWCOLUMNS* c = v->columnlayout;
    if (!c || column < 1 || column > c->count) return 0;
    const VIEWCOLUMN& col = c->col[column - 1];
    if (col.width < 0) return -1;
    return (col.flags & VCOL_PIXELS) ? col.width : int64_t(col.width) * (v->halfwidth > 0 ? v->halfwidth : 8);
}

// Decimal number at the field's offset, 0 where the field is too short.
int num_at(const char* f, int64_t n, int64_t at) {
    if (at >= n) return 0;
    int64_t v = 0;
    for (int64_t i = at; i < n && f[i] >= '0' && f[i] <= '9' && v < 100000; i++) v = v * 10 + (f[i] - '0');
    return int(v);
}

// A base-36 field; -1 for "-1".
int64_t base36(const char* f, int64_t n) {
    if (n >= 2 && f[0] == '-' && f[1] == '1' && (n == 2 || !isalnum(uint8_t(f[2])))) return -1;
    int64_t v = 0;
    for (int64_t i = 0; i < n; i++) {
        char c = f[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : -1;
        if (d < 0) break;
        v = v * 36 + d;
        if (v > (int64_t(1) << 40)) break;
    }
    return v;
}

std::string grouped(const std::string& digits) {
    std::string out;
    HTEXT t = str_group_digits(digits.data(), int64_t(digits.size()));
    if (t) {
        out.assign(text_cstr(t), size_t(text_len(t)));
        text_free(t);
    }
    return out;
}

int32_t draw_str(HVIEW v, int32_t x, const std::string& s, int64_t code) {
    return draw_run(v, x, s.c_str(), code, int64_t(s.size()));
}

}  // namespace

void draw_list_set_today(const SYSTEMTIME* st) {
    g_todayfixed = st != nullptr;
    if (st) g_today = *st;
}

void draw_column_begin(HVIEW v, int32_t x, int32_t column) {
    if (!v || v->rd.capture) return;
    if (column_width(v, column) != 0) {
        v->rd.cellclip = CELLCLIP_TEXT;
        v->rd.clipright = clamp32(int64_t(draw_list_column_right(v, x, column, v->printdc ? 2 : 0)) -
                                  digit_width(v) * scale_of(v));
    } else {
        v->rd.cellclip = CELLCLIP_HIDDEN;
    }
}

int draw_list_cell_form(HVIEW v, uint32_t kind, const char* f, int64_t n, char* out, int64_t* used) {
    *used = 0;
    out[0] = 0;
    if (!v || !f) return 0;
    switch (kind) {
    case COLKIND_DATE: {
        const VIEWCOLUMNS* c = v->columnlayout;
        if (n < 1 || f[0] < '0' || f[0] > '9' || !c || c->count <= 5) return 0;
        const int64_t dw = digit_width(v), w6 = column_width(v, 6);
        if (dw <= 0 || w6 <= 0) return 0;
        const int64_t digits = w6 / dw;
        if (digits >= 21) return 0;
        const int y = num_at(f, n, 0), mo = num_at(f, n, 5), d = num_at(f, n, 8), h = num_at(f, n, 11), mi = num_at(f, n, 14);
        SYSTEMTIME now{};
        if (g_todayfixed)
            now = g_today;
        else
            GetLocalTime(&now);
        const bool today = y == now.wYear && mo == now.wMonth && d == now.wDay;
        if (digits >= 14)
            snprintf(out, 64, "%02d/%02d/%02d %02d:%02d", y % 100, mo, d, h, mi);
        else if (digits >= 12)
            snprintf(out, 64, "%02d%02d%02d %02d:%02d", y % 100, mo, d, h, mi);
        else if (today)
            snprintf(out, 64, "  %02d:%02d", h, mi);
        else if (digits < 9)
            snprintf(out, 64, "%02d%02d%02d", y % 100, mo, d);
        else
            snprintf(out, 64, "%02d%02d%02d,%02d", y % 100, mo, d, h);
        *used = n;
        return 1;
    }
    case COLKIND_DATETIME:
        if (n < 1 || f[0] < '0' || f[0] > '9') return 0;
        snprintf(out, 64, "%4d/%02d/%02d %02d:%02d", num_at(f, n, 0), num_at(f, n, 5), num_at(f, n, 8), num_at(f, n, 11),
                 num_at(f, n, 14));
        *used = n;
        return 1;
    case COLKIND_FILESIZE:
    case COLKIND_BYTES: {
        *used = n;
        if (n <= 0) return 1;
        const int64_t b = base36(f, n);
        if (b == -1) {
            strcpy(out, "4g over");
        } else if (kind == COLKIND_FILESIZE) {
            char buf[64];
            str_format_size(buf, b, 0);
            buf[19] = 0;
            strcpy(out, buf);
        } else {
            std::string g = grouped(std::to_string(uint32_t(b))).substr(0, 19);
            strcpy(out, g.c_str());
        }
        return 1;
    }
    case COLKIND_NUMBER: {
        std::string g = grouped(std::string(f, size_t(std::min<int64_t>(n, 40))));
        snprintf(out, 64, "%s", g.c_str());
        *used = n;
        return 1;
    }
    case COLKIND_SUBJECT: {
        if (n < 1 || f[0] != '[') return 0;
        const char* e = static_cast<const char*>(memchr(f, ']', size_t(n)));
        if (!e || e == f + 1 || e[-1] < '0' || e[-1] > '9') return 0;
        int64_t k = e - f + 1;
        if (k < n && f[k] == ' ') k++;
        *used = k;
        return 1;
    }
    case COLKIND_FNAME: {
        // A drive-lettered or absolute path whose folder is a well-known place.
        if (n < 2 || !((isalpha(uint8_t(f[0])) && f[1] == ':') || f[0] == '/')) return 0;
        std::string path(f, size_t(n));
        int len = 0;
        const char* name = nullptr;
        switch (path_classify(path.c_str(), &len)) {
        case kDocuments: name = "\x83\x68\x83\x4C\x83\x85\x83\x81\x83\x93\x83\x67"; break;   // ドキュメント
        case kDesktop: name = "\x83\x66\x83\x58\x83\x4E\x83\x67\x83\x62\x83\x76"; break;     // デスクトップ
        default: break;
        }
        if (!name) {
            len = 0;
            switch (path_virtual_id(path.c_str(), &len)) {
            case kRecentDocs: name = "\x8D\xC5\x8B\xDF\x8A\x4A\x82\xA2\x82\xBD\x95\xB6\x8F\x91"; break;  // 最近開いた文書
            case kRecentFolders:
                name = "\x8D\xC5\x8B\xDF\x8A\x4A\x82\xA2\x82\xBD\x83\x74\x83\x48\x83\x8B\x83\x5F";  // 最近開いたフォルダ
                break;
            default: break;
            }
        }
        if (!name || len <= 0) return 0;
        snprintf(out, 64, "%s", name);
        *used = std::min<int64_t>(len, n);
        return 1;
    }
    default:
        return 0;
    }
}

int64_t draw_list_cell(HVIEW v, DRAWSTATE* ds, const char* line, int64_t offset, int64_t lineend, int selstate,
                       int colorstate) {
    if (!v || !ds || !line) return offset;
    const VIEWCOLUMNS* c = v->columnlayout;
    const int64_t start = offset + ((ds->pass_bits & 0x4) ? 1 : 0);
    const char* cell = line + std::min(start, lineend);
    const uint32_t kind = c && ds->tab_count < c->count ? c->col[ds->tab_count].kind : 0;
    int32_t x = v->drawcurx;
    int64_t resume = offset;

    // Columns carry no colours of their own: the cell keeps the line's.

    // Fields picked by id.
    bool ids = false;
    if (c)
        for (int i = 0; i < c->count && !ids; i++) ids = c->col[i].id != 0;
    std::string picked;
    const char* f = cell;
    int64_t n = field_len(cell, std::max<int64_t>(lineend - std::min(start, lineend), 0));
    if (ids) {
        if (ds->tab_count + 1 > c->count) return (ds->pass_bits & 0x4) ? lineend - 1 : lineend;
        const uint32_t id = c->col[ds->tab_count].id;
        std::string whole(line, size_t(std::max<int64_t>(lineend, 0)));
        const char* got = nullptr;
        if (c->numericids)
            got = id ? str_field(whole.c_str(), int(id)) : nullptr;
        else
            got = id ? str_tagfield(whole.c_str(), id, STRF_PLAIN) : nullptr;
        if (got) picked.assign(got, size_t(field_len(got, int64_t(whole.c_str() + whole.size() - got))));
        f = picked.c_str();
        n = int64_t(picked.size());
    }

    char form[64];
    int64_t used = 0;
    int64_t consumed = 0;
    switch (kind) {
    case COLKIND_DATE:
    case COLKIND_DATETIME:
        if (draw_list_cell_form(v, kind, f, n, form, &used) && drawing(v)) {
            x = draw_text(v, x, form, int64_t(strlen(form)));
            consumed = used;
        }
        break;
    case COLKIND_OWNERDRAW: {
        if (drawing(v)) {
            HDC dc = v->paintdc ? v->paintdc : v->hwnd;
            if (dc) mac_textout_batch(dc, TOB_FLUSH);
            OWNERCELL rec{};
            std::string text(f, size_t(n));
            rec.cell = ds->tab_count + 1;
            rec.text = text.c_str();
            rec.line = line;
            rec.dc = dc;
            rec.x = x;
            rec.top = v->drawtop;
            rec.clipright = v->rd.clipright;
            rec.bottom = v->drawtop + v->drawheight;
            HWND to = v->printdc && v->hwnd ? GetParent(v->hwnd) : v->hwnd;
            if (to) SendMessage(to, kViewOp, COLKIND_OWNERDRAW, reinterpret_cast<int64_t>(&rec));
            if (rec.out)
                x = draw_text(v, x, rec.out, -1);
            else
                x = v->rd.clipright;
            if (dc) mac_textout_batch(dc, TOB_FLUSH);
        }
        consumed = n;
        break;
    }
    case COLKIND_HIDDEN:
        consumed = n;
        break;
    case COLKIND_FNAME:
        if (n > 0 && memchr(f, 0x1F, size_t(n))) {
            // A name led by an icon tag (the mail folders): the tag draws its icon, never its text.
            x = draw_tagged_text(v, x, f, n, colorstate, selstate, 0);
            consumed = n;
        } else if (draw_list_cell_form(v, kind, f, n, form, &used)) {
            v->rd.cellclip = CELLCLIP_NONE;
            if (drawing(v)) {
                v->rd.colright = v->rd.clipright;
                x = draw_text(v, x, form, int64_t(strlen(form)));
                v->rd.colright = 0;
            }
            consumed = used;
        }
        break;
    case COLKIND_NUMBER:
        if (drawing(v) && draw_list_cell_form(v, kind, f, n, form, &used)) {
            int32_t right = clamp32(int64_t(draw_list_column_right(v, ds->cellx, ds->cell_index + 1, 2)) -
                                    digit_width(v) * scale_of(v));
            if (right < v->rd.clipright) v->rd.clipright = right;
            v->rd.colright = v->rd.clipright;
            x = draw_str(v, x, form, CELL_TEXT_RIGHT);
            v->rd.colright = 0;
        }
        consumed = n;
        break;
    case COLKIND_FILESIZE:
    case COLKIND_BYTES:
        if (kind == COLKIND_FILESIZE) v->rd.cellclip = CELLCLIP_NONE;
        if (drawing(v) && draw_list_cell_form(v, kind, f, n, form, &used) && form[0]) {
            v->rd.colright = v->rd.clipright;
            x = draw_str(v, x, form, kind == COLKIND_FILESIZE ? CELL_TEXT_CENTRE : CELL_TEXT_RIGHT);
            v->rd.colright = 0;
        }
        consumed = n;
        break;
    case COLKIND_SUBJECT:
        if (draw_list_cell_form(v, kind, f, n, form, &used)) consumed = used;
        break;
    case COLKIND_DROPDOWN:
        ds->pass_bits |= 0x2;
        break;
    case kIdxStt: {
        uint32_t color = 0;
        HTEXT st = text_road_or<HTEXT>(nullptr, mail_roads.status_labels, v, std::string(f, size_t(n)).c_str(), &color);
        if (selstate == 0) draw_set_text_color(v, color);
        v->tabs.cellcolor = int32_t(color);
        if (st && text_len(st)) x = draw_tagged_text(v, x, text_cstr(st), -1, colorstate, selstate, 0);
        text_free(st);
        consumed = n;
        v->rd.cellclip = CELLCLIP_NONE;
        break;
    }
    case kMarkupRight:
        if (n > 0 && drawing(v)) {
            const uint32_t was = v->rd.drawing;
            v->rd.drawing = 0;
            int32_t w = draw_tagged_text(v, 0, f, n, colorstate, selstate, 0);
            v->rd.drawing = was;
            x = draw_tagged_text(v, v->rd.clipright - w, f, n, colorstate, selstate, 0);
        }
        consumed = n;
        break;
    default:
        if (ids && n > 0 && drawing(v)) x = draw_text(v, x, f, n);
        break;
    }

    if (ids)
        resume = (ds->pass_bits & 0x4) ? offset - 1 : offset + field_len(line + offset, lineend - offset);
    else if (consumed)
        resume = start + consumed;
    v->drawcurx = x;
    if (v->text && v->text->buf && line >= v->text->buf && line < v->text->buf + v->text->buffsize)
        draw_flush_run(v, x, (line - v->text->buf) + resume, 0);
    return resume;
}
