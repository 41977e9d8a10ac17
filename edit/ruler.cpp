#include "edit/ruler.h"

#include <string>
#include <vector>

#include "draw/drawprim.h"
#include "draw/pagegeom.h"
#include "edit/caret.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/menu.h"
#include "view/dizaro.h"

namespace {

int list_popup(HVIEW v, HTEXT list) { return int(menu_list_popup(list, v->hwnd, 0)); }

FIELDCHOICEPOPUP g_popup = list_popup;

int32_t mark_count(HVIEW v) {
    const int32_t* m = v->vi.colmarks;
    return m && m[0] > 0 ? m[0] : 0;
}

void set_measuring(HVIEW v, uint32_t state) {
    uint32_t& w = v->vi.w[VIW_LAYOUT];
    w = (w & ~VIL_MEASURE) | ((state << VIL_MEASURE_SHIFT) & VIL_MEASURE);
}

bool meets(int64_t markx, int64_t x, int request, int64_t cw) {
    switch (request) {
    case RULER_NEAR: return markx - cw <= x && x <= markx + cw;
    case RULER_NEAR2: return markx - 2 * cw <= x && x <= markx + 2 * cw;
    case RULER_AT_OR_RIGHT: return markx >= x;
    }
    return false;
}

int32_t find_mark(HVIEW v, int32_t x, int request) {
    int32_t count = mark_count(v);
    if (!count) return 0;
    const int32_t* marks = v->vi.colmarks;
    int passes = (v->vi.w[VIW_LAYOUT] & VIL_DOUBLECOL) ? 2 : 1;
    int columns = v->columns > 1 ? v->columns : 1;
    int64_t cw = v->halfwidth > 0 ? v->halfwidth : 0;
    for (int pass = 0; pass < passes; pass++) {
        for (int c = 0; c < columns; c++) {
            int64_t colx = int64_t(draw_column_x(v, c)) + v->scrollx;
            int64_t half = pass ? (int64_t(draw_column_right(v, c)) - draw_column_x(v, c)) / 2 : 0;
            for (int32_t k = 1; k <= count; k++)
                if (meets(colx + half + marks[k], x, request, cw)) return k;
        }
    }
    return 0;
}

// The tab field holding the logical offset: [start, end) within its line.
void field_range(HTEXT t, int64_t cur, int64_t* start, int64_t* end) {
    int64_t bol = text_bol(t, cur), eol = text_eolpos(t, cur);
    if (bol < 0 || eol < bol) bol = eol = cur;
    const char* p = text_contigptr(t, bol);
    int64_t s = cur, e = cur;
    while (s > bol && p[s - 1 - bol] != '\t') s--;
    while (e < eol && p[e - bol] != '\t') e++;
    *start = s;
    *end = e;
}

std::vector<std::string> split_bars(const std::string& field) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t bar = field.find('|', from);
        parts.push_back(field.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return parts;
}

}  // namespace

int ruler_in_band(HVIEW v, int32_t y) {
    if (!v || !mark_count(v)) return 0;
    int64_t uy = draw_unzoom(v, y);
    int64_t b = int64_t(draw_top_offset(v)) + v->vi.ruleroffset;
    int64_t h = v->lineheight / 4 + v->drawgap;
    return b - h <= uy && uy < b;
}

int32_t ruler_mark_at(HVIEW v, int32_t x, int request) {
    if (!v) return 0;
    set_measuring(v, 1);
    int32_t k = find_mark(v, x, request);
    set_measuring(v, 0);
    return k;
}

int32_t ruler_mark_hit(HVIEW v, int32_t x, int32_t y, int request) {
    if (!v || !ruler_in_band(v, y)) return 0;
    int32_t ux = draw_unzoom(v, x);
    int32_t k = ruler_mark_at(v, ux, request == RULER_NEAR2 ? RULER_NEAR2 : RULER_NEAR);
    if (k || request != RULER_NEAR) return k;
    k = ruler_mark_at(v, ux, RULER_AT_OR_RIGHT);
    return k ? -k : -mark_count(v);
}

void vcmd_field_choice(HVIEW v) {
    if (!v || !v->text || !view_edit_permit(v, 1)) return;
    HTEXT t = v->text;
    int64_t start = 0, end = 0;
    field_range(t, text_getcur(t), &start, &end);
    const char* p = text_contigptr(t, start);
    if (!p) return;
    std::vector<std::string> alts = split_bars(std::string(p, size_t(end - start)));
    if (alts.size() < 2) return;

    std::string lines;
    for (const std::string& a : alts) lines += a + "\n";
    HTEXT list = text_newstr(lines.c_str());
    if (!list) return;
    int chosen = g_popup(v, list);
    text_free(list);
    if (chosen < 1 || size_t(chosen) > alts.size() || chosen == 1) return;  // 1: already first

    std::string field = alts[size_t(chosen - 1)];
    for (size_t i = 0; i < alts.size(); i++)
        if (i != size_t(chosen - 1)) field += "|" + alts[i];

    vcmd_begin(v);
    v->vi.propedits++;
    text_setcur(t, start);
    text_delete(t, end - start);
    text_insert(t, field.data(), TI_BYTES | uint32_t(field.size()));
    text_setcur(t, start);
    caret_sync(v);
    v->vi.propedits--;
    vcmd_end(v, 0);
}

void vcmd_field_choice_set_popup(FIELDCHOICEPOPUP popup) { g_popup = popup ? popup : list_popup; }
