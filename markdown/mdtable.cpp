#include "markdown/mdtable.h"

#include <algorithm>
#include <string>

#include "draw/drawprim.h"
#include "draw/drawstate.h"
#include "host/gdi.h"
#include "markdown/mdblock.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textstr.h"
#include "view/dizaro.h"

namespace {

constexpr uint8_t kKindMarkdown = 14, kKindHtml = 1;
// How far a table reaches from the line asked about: a longer run of rows is cut into tables of
// this many lines each way, so that finding one stays cheap.
constexpr int64_t kMaxReach = 2000;

bool blank(char c) { return c == ' ' || c == '\t'; }

bool has_bar(HTEXT t, const LINEREC* r) {
    const int64_t len = linerec_len(r);
    if (len <= 0) return false;
    const std::string s = text_range_string(t, r->start, r->start + len);
    MDTABLEROW row;
    return md_table_row_scan(s.data(), int64_t(s.size()), &row);
}

bool is_row(HTEXT t, int64_t n) {
    const LINEREC* r = md_line_attrs(t, n);
    return r && md_line_in_table(r) && has_bar(t, r);
}

bool starts_with_nocase(const std::string& s, size_t at, const char* word) {
    for (size_t k = 0; word[k]; k++)
        if (at + k >= s.size() || (s[at + k] | 0x20) != word[k]) return false;
    return true;
}

// The line's bytes when its first byte after blanks is '<' outside code; else empty.
std::string tag_line(HTEXT t, int64_t n) {
    const LINEREC* r = md_line_attrs(t, n);
    if (!r || md_line_code_kind(r)) return {};
    // Its head first: most lines are no tag line, and a line may be long.
    const std::string head = text_range_string(t, r->start, std::min<int64_t>(linerec_end(r), r->start + 64));
    size_t i = 0;
    while (i < head.size() && blank(head[i])) i++;
    if (i >= head.size() || head[i] != '<') return {};
    return text_range_string(t, r->start, linerec_end(r));
}

bool opens_table(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && blank(s[i])) i++;
    return starts_with_nocase(s, i, "<table") && (i + 6 >= s.size() || s[i + 6] == '>' || blank(s[i + 6]));
}

bool closes_table(const std::string& s) {
    for (size_t i = 0; i + 1 < s.size(); i++)
        if (s[i] == '<' && starts_with_nocase(s, i + 1, "/table")) return true;
    return false;
}

// The HTML table around line n: from its "<table" line over lines of tags to the line that
// closes it.
int html_table_of_line(HTEXT t, int64_t n, int64_t* first, int64_t* last) {
    std::string s = tag_line(t, n);
    if (s.empty()) return 0;
    int64_t a = n;
    while (!opens_table(s)) {
        if (a <= 1 || n - a >= kMaxReach) return 0;
        s = tag_line(t, --a);
        if (s.empty() || closes_table(s)) return 0;
    }
    int64_t b = a;
    for (std::string e = s; !closes_table(e);) {
        if (b - a >= 2 * kMaxReach) return 0;
        e = tag_line(t, ++b);
        if (e.empty()) return 0;
    }
    if (b < n) return 0;
    *first = a;
    *last = b;
    return 2;
}

}  // namespace

bool md_table_row_scan(const char* s, int64_t len, MDTABLEROW* out) {
    *out = MDTABLEROW{};
    while (len > 0 && (s[len - 1] == '\r' || s[len - 1] == '\n')) len--;
    int64_t i = 0;
    while (i < len && blank(s[i])) i++;
    out->lead = i < len && s[i] == '|';
    bool dash = false, other = false;
    for (int64_t k = 0; k < len; k++) {
        const char c = s[k];
        if (c == '\\' && k + 1 < len) {
            other = true;
            k++;
            continue;
        }
        // A character's later bytes may be '|' or '\\' in the internal code.
        if (uint8_t(c) >= 0x80) {
            other = true;
            k += std::clamp<int64_t>(text_chrlen(s + k), 1, len - k) - 1;
            continue;
        }
        if (c == '|')
            out->bars.push_back(k);
        else if (c == '-')
            dash = true;
        else if (c != ':' && !blank(c))
            other = true;
    }
    if (out->bars.empty()) return false;
    out->rule = dash && !other;
    if (out->rule) {
        // The columns between the bars (and before the first one when the row has no lead).
        int64_t from = out->lead ? out->bars[0] + 1 : 0;
        for (size_t b = out->lead ? 1 : 0; b <= out->bars.size(); b++) {
            const int64_t to = b < out->bars.size() ? out->bars[b] : len;
            int64_t a = from, e = to;
            while (a < e && blank(s[a])) a++;
            while (e > a && blank(s[e - 1])) e--;
            if (a == e && b == out->bars.size()) break;  // nothing after the last bar
            const bool left = a < e && s[a] == ':', right = e > a && s[e - 1] == ':';
            out->align.push_back(left && right ? 1 : right ? 2 : 0);
            from = to + 1;
        }
    }
    return true;
}

bool md_table_html_scan(const char* s, int64_t len, MDTABLEROW* out) {
    *out = MDTABLEROW{};
    out->lead = true;
    for (int64_t k = 0; k < len; k++) {
        if (s[k] != '<') continue;
        int64_t e = k + 1;
        while (e < len && s[e] != '>') e++;
        if (e >= len) break;  // an unclosed tag is text
        const std::string tag(s + k + 1, size_t(e - k - 1));
        const bool cell = starts_with_nocase(tag, 0, "td") || starts_with_nocase(tag, 0, "th");
        if ((cell && (tag.size() == 2 || blank(tag[2]))) || (starts_with_nocase(tag, 0, "/tr") && tag.size() == 3)) {
            out->bars.push_back(k);
            if (cell && (tag[1] | 0x20) == 'h') out->head = true;
        }
        out->tags.push_back(k);
        out->taglens.push_back(e + 1 - k);
        k = e;
    }
    // A row closed without cells has no boundary.
    if (out->bars.size() == 1 && (s[out->bars[0] + 1] == '/')) out->bars.clear();
    return !out->tags.empty();
}

int md_renders_tables(HVIEW v) {
    if (!v || !v->cssdraw || !v->text || v->largedoc) return 0;
    return v->text->dockind == kKindMarkdown || v->text->dockind == kKindHtml ? 1 : 0;
}

int md_table_of_line(HTEXT t, int64_t n, int64_t* first, int64_t* last) {
    if (!t || n <= 0) return 0;
    if (!t->linetab) text_linetabinit(t);
    int64_t a0 = 0, b0 = 0;
    if (html_table_of_line(t, n, &a0, &b0)) {
        if (first) *first = a0;
        if (last) *last = b0;
        return 2;
    }
    // Bars make table rows only in Markdown.
    if (t->dockind != kKindMarkdown || !is_row(t, n)) return 0;
    int64_t a = n, b = n;
    while (a > 1 && n - a < kMaxReach && is_row(t, a - 1)) a--;
    const int64_t count = text_linetabcount(t);
    while ((b < count || text_linerec(t, b + 1, 1)) && b - n < kMaxReach && is_row(t, b + 1)) b++;
    if (first) *first = a;
    if (last) *last = b;
    return 1;
}

void md_table_frame(HVIEW v, DRAWSTATE* ds, int mode) {
    if (!v || !ds || mode != 0 || !(ds->cell_bits & 0x3) || (ds->row_bits & 0x6) != MDR_CELL) return;
    HDC dc = v->paintdc ? v->paintdc : v->hwnd;
    if (!dc || v->rd.capture) return;
    HPEN pen = CreatePen(0, 1, v->rulecolor);
    HGDIOBJ old = SelectObject(dc, pen);
    const int32_t x = int32_t(std::min<int64_t>(int64_t(ds->cell_end_x) + ds->space_width / 2, INT32_MAX));
    const int32_t top = v->drawtop, bottom = v->drawtop + (v->drawheight ? v->drawheight : v->lineheight);
    draw_view_segment(v, x, top, x, bottom);
    if (ds->row_bits & MDR_FRAMED) {
        // Along the cell, from the frame before it.
        const int32_t from = ds->frame_x;
        if (ds->row_bits & MDR_RULE) {
            draw_view_segment(v, from, (top + bottom) / 2, x, (top + bottom) / 2);
        } else {
            if (ds->row_bits & MDR_TOP) draw_view_segment(v, from, top, x, top);
            if (!(ds->row_bits & MDR_OPEN)) draw_view_segment(v, from, bottom - 1, x, bottom - 1);
        }
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}
