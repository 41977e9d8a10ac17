#include "draw/drawsheet.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <map>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "text/recfield.h"
#include "text/fileutil.h"
#include "base/mem.h"
#include "draw/draw.h"
#include "draw/drawpaint.h"
#include "draw/drawprim.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/textout.h"
#include "view/pdfroads.h"
#include "settings/printset.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"

namespace {

struct PAGETOPS {
    std::vector<int64_t> tops;
    int64_t stamp[7] = {};
};
std::map<HVIEW, PAGETOPS>& cache() {
    static std::map<HVIEW, PAGETOPS> m;
    return m;
}

void stamp_of(HVIEW v, int64_t* s) {
    s[0] = v->text ? v->text->modcount : 0;
    s[1] = v->rd.linesperpage;
    s[2] = v->linepitch;
    s[3] = v->wrapwidth;
    s[4] = v->rd.paperh;
    s[5] = v->columns * 2 + v->rd.twopages;
    s[6] = reinterpret_cast<intptr_t>(v->text);
}

bool fresh(HVIEW v, const PAGETOPS& p) {
    int64_t s[7];
    stamp_of(v, s);
    return std::equal(s, s + 7, p.stamp) && !p.tops.empty();
}


std::string date_of(int64_t t, bool time) {
    if (!t) return {};
    std::time_t tt = std::time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char b[32];
    if (time) std::snprintf(b, sizeof b, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    else std::snprintf(b, sizeof b, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return b;
}

std::string file_part(const std::string& path) {
    size_t s = path.find_last_of('/');
    return s == std::string::npos ? path : path.substr(s + 1);
}

std::string stem_of(const std::string& name) {
    size_t d = name.find_last_of('.');
    return d == std::string::npos || d == 0 ? name : name.substr(0, d);
}

std::string ext_of(const std::string& name) {
    size_t d = name.find_last_of('.');
    return d == std::string::npos || d == 0 ? std::string() : name.substr(d + 1);
}

// The text of a heading row: its first display row without line break and heading marks.
std::string heading_text(HVIEW v, const DISPLINE* r) {
    HTEXT t = v->text;
    std::string s;
    const int64_t end = std::min<int64_t>(int64_t(r->pos + r->len), text_len(t));
    for (int64_t i = int64_t(r->pos); i < end; i++) {
        const char c = t->buf[text_physpos(t, i)];
        if (c == '\r' || c == '\n') break;
        s += c;
    }
    size_t k = s.find_first_not_of("#.* \t");
    return k == std::string::npos ? std::string() : s.substr(k);
}

void titles_at(HVIEW v, int64_t top, std::string* titles) {
    // The headings in force at the page's first line: the last of each level before it.
    int64_t from = 1;
    for (int64_t n = top; n >= from; n--) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!r || !(r->flags & DLF_HEAD) || r->level < 1 || r->level > 3) continue;
        std::string& slot = titles[r->level - 1];
        if (slot.empty()) slot = heading_text(v, r);
        if (!titles[0].empty() && (!titles[1].empty() || r->level == 1)) break;
    }
}

int32_t unit(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }

int32_t along_page(HVIEW v) {
    int32_t w = v->vertical ? v->rd.paperh : v->rd.paperw / (v->rd.twopages ? 2 : 1);
    return std::max(w - v->rd.printleft - v->rd.printright, 1);
}

int32_t across_page(HVIEW v) {
    return v->vertical ? v->rd.paperw / (v->rd.twopages ? 2 : 1) : v->rd.paperh;
}

}  // namespace

std::string draw_headfoot_expand(const char* tpl, const HEADFOOT& f) {
    std::string out;
    if (!tpl) return out;
    const std::string name = file_part(f.path);
    for (const char* p = tpl; *p;) {
        if (*p == '|') {
            out += '\t';
            p++;
            continue;
        }
        if (*p == '\t') {
            out += ' ';
            p++;
            continue;
        }
        if (*p == '<') {
            const char* e = std::strchr(p, '>');
            if (e) {
                const std::string tag(p + 1, size_t(e - p - 1));
                std::string val;
                bool known = true;
                if (tag == "filename") val = stem_of(name);
                else if (tag == "fname") val = name;
                else if (tag == "fullname") val = f.path;
                else if (tag == "ext") val = ext_of(name);
                else if (tag == "date") val = date_of(f.printtime, false);
                else if (tag == "time") val = date_of(f.printtime, true);
                else if (tag == "filedate") val = date_of(f.filetime, false);
                else if (tag == "filetime") val = date_of(f.filetime, true);
                else if (tag == "page") val = std::to_string(f.page);
                else if (tag == "allpages") val = std::to_string(f.pages);
                else if (tag == "bl") val = "<";
                else if (tag == "br") val = ">";
                else if (tag == "sepa") val = "|";
                else if (tag == "title1") val = f.titles[0];
                else if (tag == "title2") val = f.titles[1];
                else if (tag == "title3") val = f.titles[2];
                else known = false;
                if (known) {
                    out += val;
                    p = e + 1;
                    continue;
                }
            }
        }
        // A double-byte character is copied whole: its trail byte may be "|" or "<".
        const int n = std::max(1, code_charlen(p));
        for (int i = 0; i < n && p[i]; i++) out += p[i];
        p += n;
    }
    return out;
}

void draw_headfoot(HVIEW v, const std::string& text, int32_t y) {
    if (!v || text.empty()) return;
    HDC dc = draw_get_dc(v);
    const int32_t width = along_page(v);
    size_t start = 0;
    for (int part = 0; part < 3 && start <= text.size(); part++) {
        size_t e = text.find('\t', start);
        const std::string s = text.substr(start, e == std::string::npos ? std::string::npos : e - start);
        start = e == std::string::npos ? text.size() + 1 : e + 1;
        if (s.empty()) continue;
        uint16_t* w = code_mbtowdupn(s.data(), int64_t(s.size()));
        if (!w) continue;
        int n = 0;
        while (w[n]) n++;
        const int32_t tw = draw_wtext_width(v, dc, w, n, nullptr, 0) / unit(v);
        int32_t x = part == 0 ? 0 : part == 1 ? (width - tw) / 2 : width - tw;
        if (v->printjob && v->pdfdc) x += v->rd.printleft;
        draw_textout(v, dc, x * unit(v), y, w, n, nullptr, 1);
        mem_free(w);
    }
    if (HTEXT doc = draw_pdf_doc(v)) text_road(pdf_roads.begin_text, doc, 1);
    draw_release_dc(v);
}

void draw_page_tops(HVIEW v) {
    if (!v || !v->text || v->rd.depth) return;
    PAGETOPS& p = cache()[v];
    if (fresh(v, p)) return;
    p.tops.clear();
    const int32_t keep = v->toprow, keeppx = v->vc.toppx;
    v->vc.toppx = 0;
    int64_t top = 1;
    while (view_line(v, top, 1)) {
        p.tops.push_back(top);
        v->toprow = int32_t(top);
        const int64_t c = draw_paint(v, PAINT_COUNT);
        if (c <= 0) break;
        top += c;
    }
    v->toprow = keep;
    v->vc.toppx = keeppx;
    stamp_of(v, p.stamp);
}

void draw_page_tops_forget(HVIEW v) { cache().erase(v); }

int32_t draw_page_of_top(HVIEW v, int64_t top) {
    if (!v) return 0;
    auto it = cache().find(v);
    if (it != cache().end() && fresh(v, it->second)) {
        const auto& t = it->second.tops;
        return int32_t(std::upper_bound(t.begin(), t.end(), top) - t.begin());
    }
    // Without the page tops: fixed lines per sheet.
    const int64_t per = int64_t(std::max(v->rd.linesperpage, 1)) * std::max(v->columns, 1) * (v->rd.twopages ? 2 : 1);
    return int32_t((std::max<int64_t>(top, 1) - 1) / per + 1);
}

int32_t draw_page_count(HVIEW v) {
    auto it = v ? cache().find(v) : cache().end();
    return it != cache().end() && fresh(v, it->second) ? int32_t(it->second.tops.size()) : 0;
}

int64_t draw_page_top(HVIEW v, int32_t n) {
    auto it = v ? cache().find(v) : cache().end();
    if (it == cache().end() || n < 1 || size_t(n) > it->second.tops.size()) return 0;
    return it->second.tops[size_t(n - 1)];
}

namespace {

// The sheet's extent along and across the rows, before the zoom.
bool sheet_extent(HVIEW v, int32_t* along, int32_t* across) {
    *along = v->vertical ? v->rd.paperh : v->rd.paperw;
    *across = v->vertical ? v->rd.paperw : v->rd.paperh;
    return *along > 0 && *across > 0;
}

void solid_rect(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t color) {
    HBRUSH brush = CreateSolidBrush(color);
    HPEN none = CreatePen(5, 0, 0);
    HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, none);
    Rectangle(dc, l, t, r, b);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(brush);
    DeleteObject(none);
}

}  // namespace

int32_t draw_sheet_text_along(HVIEW v) {
    if (!v) return 0;
    // A page written from the paper's edge carries its margin in the column x.
    return along_page(v) + (v->rd.leftmargin ? 0 : v->rd.printleft);
}

void draw_sheet_under(HVIEW v) {
    int32_t along, across;
    if (!v || !v->pagelayout || !v->hwnd || v->printjob || !sheet_extent(v, &along, &across)) return;
    HDC dc = v->paintdc ? v->paintdc : v->hwnd;
    RECT c{};
    GetClientRect(v->hwnd, &c);
    POINT old{};
    SetViewportOrgEx(dc, 0, 0, &old);
    const int32_t big = std::max<int32_t>(c.right, c.bottom) + 1;
    solid_rect(dc, 0, 0, big, big, 0x909090);
    // Rectangles are not zoomed by the window, lines and text are: the sheet is sized here.
    const int32_t top = v->vertical ? 0 : draw_top_offset(v);
    SetViewportOrgEx(dc, 0, top, nullptr);
    const int32_t A = draw_zoom(v, along), C = draw_zoom(v, across), sh = std::max(2, A / 150);
    solid_rect(dc, sh, sh, A + sh, C + sh, 0x505050);
    solid_rect(dc, 0, 0, A, C, 0xFFFFFF);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

void draw_sheet(HVIEW v) {
    if (!v || !v->pagelayout || !v->hwnd || v->printjob) return;
    HDC dc = v->paintdc ? v->paintdc : v->hwnd;
    const int32_t top = v->vertical ? 0 : draw_top_offset(v);
    int32_t along, across;
    if (!sheet_extent(v, &along, &across)) return;
    POINT old{};
    SetViewportOrgEx(dc, 0, top, &old);
    const int32_t sh = std::max(2, along / 150);
    HGDIOBJ op;
    HPEN edge = CreatePen(0, 1, 0x000000);
    op = SelectObject(dc, edge);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, along - 1, 0);
    LineTo(dc, along - 1, across - 1);
    LineTo(dc, 0, across - 1);
    LineTo(dc, 0, 0);
    SelectObject(dc, op);
    DeleteObject(edge);
    // Margin guides, for each page of a spread.
    HPEN guide = CreatePen(2, 1, 0xC0C0C0);
    op = SelectObject(dc, guide);
    const int pages = v->rd.twopages ? 2 : 1;
    const int32_t step = across / pages;
    for (int k = 0; k < pages; k++) {
        const int32_t a0 = v->vertical ? k * step : 0;
        const int32_t l = v->rd.leftmargin, r = along - v->rd.printright;
        const int32_t t = (v->vertical ? a0 : 0) + v->rd.topmargin;
        const int32_t b = v->vertical ? a0 + step - v->rd.topmargin : across - v->rd.topmargin;
        MoveToEx(dc, l, t, nullptr);
        LineTo(dc, r, t);
        LineTo(dc, r, b);
        LineTo(dc, l, b);
        LineTo(dc, l, t);
        if (k > 0) {
            MoveToEx(dc, 0, a0, nullptr);
            LineTo(dc, along, a0);
        }
    }
    SelectObject(dc, op);
    DeleteObject(guide);
    // The page number under the sheet.
    const int32_t page = draw_page_of_top(v, v->toprow) + v->rd.pageoffset;
    const std::string label = "- " + std::to_string(page) + " -";
    uint16_t w[32];
    int n = 0;
    for (char c : label) w[n++] = uint16_t(uint8_t(c));
    const int32_t tw = draw_wtext_width(v, dc, w, n, nullptr, 0) / unit(v);
    draw_textout(v, dc, ((along - tw) / 2) * unit(v), across + sh + 2, w, n, nullptr, 1);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

void draw_header_footer_page(HVIEW v) {
    HTEXT r = print_settings(v);
    if (!r) return;
    const bool hdr = rec_getint(r, PS_HEADER) != 0, ftr = rec_getint(r, PS_FOOTER) != 0;
    if (!hdr && !ftr) return;
    const int32_t sheet = draw_page_of_top(v, v->toprow);
    int32_t page = v->rd.twopages ? sheet * 2 - 1 + v->rd.spread : sheet;
    if (v->printjob && v->rd.lastpage > 0 && (page < v->rd.firstpage || page > v->rd.lastpage)) return;
    HEADFOOT f;
    f.page = page + v->rd.pageoffset;
    const int32_t count = draw_page_count(v);
    f.pages = (v->rd.twopages ? count * 2 : count) + v->rd.pageoffset;
    f.printtime = v->printstart ? v->printstart : int64_t(std::time(nullptr));
    if (v->text && v->text->filename) {
        f.path = v->text->filename;
        struct stat st{};
        if (stat(file_native_utf8(f.path.c_str()).c_str(), &st) == 0) f.filetime = int64_t(st.st_mtime);
    }
    titles_at(v, v->toprow, f.titles);
    const int32_t second = rec_getint(r, PS_SECOND);
    const bool use2 = (second == 1 && page % 2 == 0) || (second == 2 && page > 1);
    const int32_t lh = std::max(v->lineheight, 1);
    const int32_t across = across_page(v);
    if (hdr) {
        // A field's bytes in the record end at its line, not at a NUL: the template is copied out.
        const std::string tpl = rec_getstring(r, use2 && rec_has(r, PS_HDR2) ? PS_HDR2 : PS_HDR1);
        draw_headfoot(v, draw_headfoot_expand(tpl.c_str(), f), print_get_px(v, PS_HDRDIST) - v->rd.topmargin);
    }
    if (ftr) {
        const std::string tpl = rec_getstring(r, use2 && rec_has(r, PS_FTR2) ? PS_FTR2 : PS_FTR1);
        draw_headfoot(v, draw_headfoot_expand(tpl.c_str(), f), across - print_get_px(v, PS_FTRDIST) - lh - v->rd.topmargin);
    }
}
