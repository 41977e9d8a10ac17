#include "markup/rtable.h"

#include "draw/draw.h"
#include "draw/drawprim.h"
#include "host/gdi.h"
#include "host/wnd.h"
#include "view/pdfroads.h"
#include "text/textchr.h"
#include "view/dizaro.h"

namespace {

struct BOXARMS {
    uint32_t code;
    uint8_t down, right, left;
};

constexpr uint8_t N = ARM_NONE, L = ARM_LIGHT, H = ARM_HEAVY;

// The 32 Shift-JIS box characters, then the nine of the extended form.
constexpr BOXARMS kBoxes[] = {
    {0x849F, N, L, L}, {0x84A0, L, N, N}, {0x84A1, L, L, N}, {0x84A2, L, N, L},  // ─ │ ┌ ┐
    {0x84A3, N, N, L}, {0x84A4, N, L, N}, {0x84A5, L, L, N}, {0x84A6, L, L, L},  // ┘ └ ├ ┬
    {0x84A7, L, N, L}, {0x84A8, N, L, L}, {0x84A9, L, L, L}, {0x84AA, N, H, H},  // ┤ ┴ ┼ ━
    {0x84AB, H, N, N}, {0x84AC, H, H, N}, {0x84AD, H, N, H}, {0x84AE, N, N, H},  // ┃ ┏ ┓ ┛
    {0x84AF, N, H, N}, {0x84B0, H, H, N}, {0x84B1, H, H, H}, {0x84B2, H, N, H},  // ┗ ┣ ┳ ┫
    {0x84B3, N, H, H}, {0x84B4, H, H, H}, {0x84B5, H, L, N}, {0x84B6, L, H, H},  // ┻ ╋ ┠ ┯
    {0x84B7, H, N, L}, {0x84B8, N, H, H}, {0x84B9, L, H, H}, {0x84BA, L, H, N},  // ┨ ┷ ┿ ┝
    {0x84BB, H, L, L}, {0x84BC, L, N, H}, {0x84BD, N, L, L}, {0x84BE, H, L, L},  // ┰ ┥ ┸ ╂
    {0x807295, L, H, N}, {0x807296, H, L, N}, {0x807299, L, N, H},               // ┍ ┎ ┑
    {0x80729A, H, N, L}, {0x80729D, N, H, N}, {0x80729E, N, L, N},               // ┒ ┕ ┖
    {0x8072A1, N, N, H}, {0x8072A2, N, N, L}, {0x8072FB, N, N, N},               // ┙ ┚ ╳
};
static_assert(sizeof kBoxes / sizeof kBoxes[0] == 41);

const BOXARMS* box_of(uint32_t code) {
    if (code >= 0x849F && code <= 0x84BE) return &kBoxes[code - 0x849F];
    for (int i = 32; i < 41; i++)
        if (kBoxes[i].code == code) return &kBoxes[i];
    return nullptr;
}

void fill(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!v->nobgfill) draw_view_rect(v, x1, y1, x2, y2, DVR_INCLUSIVE);
}

}  // namespace

int rtable_box_class(uint32_t code, DRAWSTATE* ds) {
    if (!ds) return 0;
    ds->left = ARM_NONE;
    ds->spare = 0;
    const BOXARMS* b = box_of(code);
    if (!b) return 0;
    ds->left = b->left;
    if (b->down) ds->down = b->down;
    if (b->right) ds->right = b->right;
    return 1;
}

uint32_t rtable_chrcode(const char* p) { return text_chrcode(p); }

int rtable_box_len(HTEXT, const char* p, DRAWSTATE* ds) {
    if (!p || !ds) return 0;
    uint32_t code = rtable_chrcode(p);
    if (!rtable_box_class(code, ds)) return 0;
    ds->framecode = code;
    return text_chrlen(p);
}

int32_t rtable_rule_thickness(HVIEW v, int heavy) {
    // n in tenths of a point: print jobs draw heavy rules thinner than the screen's preview does.
    int32_t n = heavy ? (v && v->printjob ? 10 : 20) : 3;
    return view_points_to_dots(v, n, nullptr) / 10;
}

void rtable_draw_rule(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int heavy) {
    if (!v) return;
    if (v->pdfdc) {
        text_road(pdf_roads.draw_line, v, x1, y1, x2, y2, 0, heavy ? 1 : 0);
        return;
    }
    HBRUSH brush = CreateSolidBrush(v->rulecolor);
    HGDIOBJ old = SelectObject(v->hwnd, brush);
    int32_t t = rtable_rule_thickness(v, heavy);
    const uint32_t flags = DVR_INCLUSIVE | DVR_PRINTJOB | DVR_ALWAYS;
    if (y1 == y2)
        draw_view_rect(v, x1, y1, x2, y1 + t, flags);
    else
        draw_view_rect(v, x1, y1, x1 + t * v->unitscale, y2, flags);
    // A window that had no brush gets none back rather than keep the one freed here.
    if (old)
        SelectObject(v->hwnd, old);
    else if (v->hwnd && v->hwnd->selbrush == brush)
        v->hwnd->selbrush = nullptr;
    DeleteObject(brush);
}

void rtable_draw_cell(HVIEW v, DRAWSTATE* s, int mode) {
    if (!v || !s || !v->frameline) return;
    const int32_t X = s->cellx, W = s->cellw, T = v->drawtop, Ht = v->drawheight, G = v->drawgap;
    const int32_t u = v->unitscale;
    const int32_t ytop = (s->lastrow ? T : T - G / 2) + s->topinset;
    if (s->right || s->down) {
        int32_t xm = X + W / 2;
        int32_t yb = T + Ht - s->bottominset;
        if (mode == RTD_WRAPEND) {
            int32_t c = s->colwidth ? s->colwidth : view_column_width(v);
            int32_t xr = (v->drawcolx + c) * u + W / 2;
            if (s->right) rtable_draw_rule(v, xm, ytop, xr, ytop, 0);
            rtable_draw_rule(v, xr, ytop, xr, yb, 0);
            if (s->wrapother || s->wraptab || (s->blockmode && s->firstpart && s->items == 0)) {
                int32_t off = s->tabofs[0] ? s->tabofs[0] : s->tabofs[1];
                if (off) {
                    int32_t x = s->textx + off + W / 2;
                    rtable_draw_rule(v, x, ytop, x, yb, 0);
                }
            }
            if (s->lineend && view_line_unaligned(v, s->nextline, 0))
                rtable_draw_rule(v, s->firstcellx + W / 2, yb - 1, xr, yb - 1, 0);
        } else {
            if (s->savedright)
                fill(v, xm, T, xm + W / 2, T + Ht);
            else
                fill(v, X, T, X + W, T + Ht);
            s->savedright = s->right;
            if (s->right) {
                int32_t xs = mode == RTD_CELL ? v->drawcurx : xm;
                int32_t xe = xs + W / 2;
                fill(v, xe - W / 2, T, xe, T + Ht);
                rtable_draw_rule(v, xm, ytop, xe, ytop, s->right == ARM_HEAVY);
                s->right = ARM_NONE;
            }
        }
        if (s->down) {
            rtable_draw_rule(v, xm, ytop, xm, yb, s->down == ARM_HEAVY);
            s->down = ARM_NONE;
        }
    }
    if (mode == RTD_CELL || !s->tablerow) return;
    int up;
    switch (s->framecode) {
    case BOX_UL:
    case BOX_ULLH: up = 0; break;
    case BOX_UHL:
    case BOX_UHLL: up = 1; break;
    default: return;
    }
    // A row closed by an up-and-left corner: the rule from the left ends at the corner's centre
    // and the rule from above at the row's top. The cell is cleared without the rule's end, and
    // the joint, in the left rule's weight, runs on the rules' line over the width of the rule
    // from above.
    const int32_t x = X + W / 2;
    fill(v, s->savedright ? x : X, T, X + W, T + Ht);
    rtable_draw_rule(v, x, ytop, x + rtable_rule_thickness(v, up) * u, ytop, s->left == ARM_HEAVY);
}
