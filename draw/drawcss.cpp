// The line renderer's style-sheet path. The paragraph's record gives the space its elements take
// on the left and right (text inset and narrower wrap) and the items drawn in the row's band:
// left and right fills and borders run down the band, markers stand before the first row's
// text, a rule crosses the column in the middle of the band. Everything goes through the
// view's rectangle primitive, so printing and PDF output draw it too.
#include "draw/drawcss.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "draw/drawstate.h"
#include "draw/drawtab.h"
#include "draw/drawwalk.h"
#include "draw/headstyle.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "markup/mdroads.h"
#include "markup/tagrec.h"
#include "markup/linerule.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"

using drawwalk::scale_of;

namespace {

// The fixed-width face of code where the sheet names none (the face table maps it to an installed one).
constexpr char kFixedFace[] = "Andale Mono";

// What the last paragraph asked for takes, while the text and the sheet stay the same.
struct InsetCache {
    HVIEW v = nullptr;
    HTEXT sheet = nullptr;
    int64_t line = 0;
    int32_t modcount = -1;
    int32_t left = 0, right = 0, above = 0, below = 0;
    HEADSTYLE font{};  // face, size and the bold, italic and underline bits
};
thread_local InsetCache g_insets;

int32_t c32(int64_t x) { return int32_t(std::clamp<int64_t>(x, INT32_MIN / 2, INT32_MAX / 2)); }

void fill(HVIEW v, uint32_t color, int64_t x1, int32_t y1, int64_t x2, int32_t y2) {
    if (x2 <= x1 || y2 <= y1) return;
    HBRUSH b = CreateSolidBrush(color & 0xFFFFFF);
    if (!b) return;
    HGDIOBJ old = SelectObject(v->hwnd, b);
    draw_view_rect(v, c32(x1), y1, c32(x2), y2, DVR_PRINTJOB);
    draw_unselect(v->hwnd, old, b);
    DeleteObject(b);
}

bool active(HVIEW v) { return v && v->cssdraw && v->text && !v->rd.capture; }

// The number of the text line at the logical position; a text whose line table went (a copy for
// output, a kind changed for the preview) gets it back first.
int64_t line_of(HTEXT t, int64_t pos) {
    if (!t->linetab) text_linetabinit(t);
    return text_linenumof(t, pos);
}

// The record of text line n; a tagged line is walked from its line head, which the renderer
// hands over in a draw state.
HEADSTYLE* parse_line(HVIEW v, int64_t n, uint32_t flags) {
    if (!md_roads.sheet_parse) return nullptr;
    if (v->text->dockind == 14) return md_roads.sheet_parse(v, n, flags, nullptr);
    LINEREC* lr = text_linerec(v->text, n, 1);
    if (!lr) return nullptr;
    DRAWSTATE ds{};
    text_road(md_roads.linehead, v, lr, &ds);
    return md_roads.sheet_parse(v, n, flags, &ds);
}

// A fenced block of a kind-21 text whose word has no identifier of its own.
constexpr uint32_t FENCE_WORD = 971397479;
constexpr int STYLE_FENCE = 7;

}  // namespace

// A tagged line's paragraph style is the text type's line-style rule it matches; the part the
// rule marks gives the two positions (from the line start).
int para_style_of_line(HVIEW v, const char* p, DRAWSTATE* ds) {
    if (ds) ds->md_pos[0] = ds->md_pos[1] = -1;
    if (!v || !v->text || !p) return 0;
    HTEXT t = v->text;
    const int64_t phys = text_ptrphys(t, p);
    if (phys < 0) return 0;
    HEADMATCH m{};
    int style = outline_view_heading(v, phys, &m);
    if (!style && t->dockind == 21 && outline_line_rules_ready(v)) {
        if (outline_fence_rule(t, phys, &m) == FENCE_WORD) style = STYLE_FENCE;
        else m = HEADMATCH{};
    }
    if (style && ds && m.kind) {
        ds->md_pos[0] = int64_t(std::min<uint64_t>(m.start, INT64_MAX / 2));
        ds->md_pos[1] = ds->md_pos[0] + int64_t(std::min<uint64_t>(m.len, INT64_MAX / 2));
    }
    return style;
}

int draw_css_active(HVIEW v) { return active(v) && v->csssheet ? 1 : 0; }

void draw_css_forget(HVIEW v) {
    if (g_insets.v == v) g_insets = InsetCache{};
    draw_table_forget(v);
}

// The cached answer for the text line at the logical position; null for a view without a sheet.
static const InsetCache* line_style(HVIEW v, int64_t linestart) {
    if (!active(v)) return nullptr;
    const int64_t n = line_of(v->text, linestart);
    if (n <= 0) return nullptr;
    InsetCache& c = g_insets;
    if (c.v == v && c.sheet == v->csssheet && c.line == n && c.modcount == v->text->modcount && v->csssheet) return &c;
    const int32_t keep = v->cssparano;
    v->cssparano = int32_t(std::min<int64_t>(n, INT32_MAX));
    const HEADSTYLE* hs = parse_line(v, n, 0);
    v->cssparano = keep;
    c = InsetCache{v, v->csssheet, n, v->text->modcount};
    if (hs) {
        c.left = std::max(0, hs->box[HSIDE_LEFT].margin + hs->box[HSIDE_LEFT].padding);
        c.right = std::max(0, hs->box[HSIDE_RIGHT].margin + hs->box[HSIDE_RIGHT].padding);
        c.above = std::clamp(hs->box[HSIDE_TOP].padding, 0, 0x3FFF);
        c.below = std::clamp(hs->box[HSIDE_BOTTOM].padding, 0, 0x3FFF);
        std::memcpy(c.font.face, hs->face, sizeof c.font.face);
        c.font.flags = uint16_t(hs->flags & (HSF_BOLD | HSF_ITALIC | HSF_UNDERLINE));
        if (hs->size > 0) {
            // A share of what 100 % gives, so that the size follows the view's own font on
            // screen and on paper alike.
            HEADSTYLE base{};
            base.basesize = v->csspage ? v->csspage->basesize : hs->basesize;
            const char* hundred = "100%";
            const int32_t b = text_road_or(0, md_roads.length, &hundred, &base, CSSL_FONT, v);
            if (b > 0) {
                c.font.size = int32_t(std::clamp<int64_t>(int64_t(hs->size) * 100 / b, 1, 10000));
                c.font.flags |= HSF_PERCENT;
            }
        }
    }
    return &c;
}

void draw_css_insets(HVIEW v, int64_t linestart, int32_t* left, int32_t* right) {
    const InsetCache* c = line_style(v, linestart);
    *left = c ? c->left : 0;
    *right = c ? c->right : 0;
}

int draw_css_space(HVIEW v, int64_t linestart, int32_t* above, int32_t* below) {
    const InsetCache* c = line_style(v, linestart);
    *above = c ? c->above : 0;
    *below = c ? c->below : 0;
    return c ? 1 : 0;
}

const HEADSTYLE* draw_css_font(HVIEW v, int64_t linestart) {
    const InsetCache* c = line_style(v, linestart);
    if (!c || (!c->font.face[0] && !c->font.size && !c->font.flags)) return nullptr;
    return &c->font;
}

int32_t draw_css_lead(HVIEW v, const DISPLINE* rec) {
    if (!active(v) || !rec) return 0;
    int32_t l = 0, r = 0;
    draw_css_insets(v, int64_t(rec->pos), &l, &r);
    return c32(int64_t(l) * scale_of(v));
}

int64_t draw_css_row(HVIEW v, int64_t phys, int64_t linestart, const DISPLINE* rec, int64_t x) {
    if (!active(v) || !rec) return x;
    HTEXT t = v->text;
    const int64_t ls = text_logpos(t, linestart >= 0 ? linestart : text_linestart(t, phys));
    const int64_t n = line_of(t, ls);
    if (n <= 0) return x;
    const bool first = text_logpos(t, phys) == ls;
    // Rows past the text's end belong to no paragraph.
    if (text_logpos(t, phys) >= text_len(t)) return x;
    v->cssparano = int32_t(std::min<int64_t>(n, INT32_MAX));
    HEADSTYLE* hs = parse_line(v, n, first ? CSSP_FIRSTROW : 0);
    if (!hs) return x;
    const int64_t u = scale_of(v);
    const int32_t ytop = v->drawtop, ybot = v->drawtop + (v->drawheight ? v->drawheight : v->lineheight);
    // The column's far edge: the wrap width, else the window's.
    int64_t width = v->wrapwidth;
    if (width <= 0 && v->hwnd) {
        RECT cr{};
        GetClientRect(v->hwnd, &cr);
        width = std::max<int64_t>(0, (cr.right - cr.left) - x / u);
    }
    const int64_t right = x + width * u;
    const int32_t left = hs->box[HSIDE_LEFT].margin, rightin = hs->box[HSIDE_RIGHT].margin;
    const uint32_t pagebg = v->csspage ? v->csspage->bgcolor : v->textbg;
    const bool drawing = v->rd.drawing;
    v->rd.drawing = 1;
    // The first row stands lower by the space above, the last is taller by the space below; the
    // content's band lies between.
    const bool last = rec->flags & DLF_EOL;
    const int32_t above = first ? std::clamp(hs->box[HSIDE_TOP].padding, 0, 0x3FFF) : 0;
    const int32_t below = last ? std::clamp(hs->box[HSIDE_BOTTOM].padding, 0, 0x3FFF) : 0;
    const int32_t ctop = std::min(ybot, ytop + above), cbot = std::max(ctop, ybot - below);
    // The content's own background between the insets, its own padding included.
    if ((hs->bgcolor & 0xFFFFFF) != (pagebg & 0xFFFFFF)) {
        const int32_t pt = first ? std::clamp(hs->box[HSIDE_TOP].spare, 0, above) : 0;
        const int32_t pb = last ? std::clamp(hs->box[HSIDE_BOTTOM].spare, 0, below) : 0;
        fill(v, hs->bgcolor, x + left * u, ctop - pt, right - rightin * u, cbot + pb);
    }
    if (v->csspara && &v->csspara->hs == hs) {
        const CSSPARA* para = v->csspara;
        // A side item runs from its edge's distance on the first row to its distance on the last.
        auto y1of = [&](const STYLEBOX& b) { return first ? std::min(ybot, ytop + std::max(0, b.from)) : ytop; };
        auto y2of = [&](const STYLEBOX& b) { return last ? std::max(ytop, ybot - std::max(0, b.to)) : ybot; };
        for (int i = 0; i < para->nitems; ++i) {
            const STYLEBOX& b = para->items[i];
            switch (b.side) {
            case SBS_LEFT:
                if (b.kind == SBK_FILL) fill(v, b.color, x + b.pos * u, y1of(b), x + (int64_t(b.pos) + b.thick) * u, y2of(b));
                else if (first) {
                    // A marker: a square bullet, a wider bar for a number, on the first row's middle.
                    const int32_t s = std::max(2, b.thick);
                    const int32_t ym = (ctop + std::min(cbot, ctop + v->lineheight)) / 2;
                    const int64_t w = b.kind == SBK_NUMBER ? 2 * s : s;
                    fill(v, b.color, x + b.pos * u, ym - s / 2, x + b.pos * u + w * u, ym - s / 2 + s);
                }
                break;
            case SBS_RIGHT:
                if (b.kind == SBK_FILL)
                    fill(v, b.color, right - (int64_t(b.pos) + b.thick) * u, y1of(b), right - b.pos * u, y2of(b));
                break;
            case SBS_TOP:
                if (first && b.kind == SBK_FILL)
                    fill(v, b.color, x + b.from * u, ytop + b.pos, right - b.to * u, std::min(ctop, ytop + b.pos + b.thick));
                break;
            case SBS_BOTTOM:
                if (last && b.kind == SBK_FILL)
                    fill(v, b.color, x + b.from * u, std::max(cbot, ybot - b.pos - b.thick), right - b.to * u, ybot - b.pos);
                break;
            case SBS_RULE: {
                const int32_t ym = (ctop + cbot) / 2;
                fill(v, hs->textcolor, x + left * u, ym, right - rightin * u, ym + 1);
                break;
            }
            default: break;
            }
        }
    }
    v->rd.drawing = drawing;
    if (hs->textcolor != v->textfg) draw_set_text_color(v, hs->textcolor);
    return x + int64_t(left + std::max(0, hs->box[HSIDE_LEFT].padding)) * u;
}

int draw_css_inline(HVIEW v, uint32_t kind, CSSSPAN* out) {
    if (!active(v) || !kind || !v->csssheet || !out) return 0;
    *out = CSSSPAN{};
    if (!md_roads.inline_element || !md_roads.inline_style) return 0;
    if (kind >= TAG_CLOSEBASE) return md_roads.inline_element(kind - TAG_CLOSEBASE) ? 2 : 0;
    if (!md_roads.inline_element(kind)) return 0;
    const HEADSTYLE* hs = md_roads.inline_style(v, kind);
    if (!hs) return 0;
    const uint32_t para = v->csspara ? v->csspara->hs.textcolor : v->textfg;
    const uint32_t parabg = v->csspara ? v->csspara->hs.bgcolor : v->textbg;
    if ((hs->textcolor & 0xFFFFFF) != (para & 0xFFFFFF)) out->color = int64_t(hs->textcolor & 0xFFFFFF);
    if ((hs->bgcolor & 0xFFFFFF) != (parabg & 0xFFFFFF) && (hs->bgcolor & 0xFFFFFF) != (v->textbg & 0xFFFFFF))
        out->back = int64_t(hs->bgcolor & 0xFFFFFF);
    out->bold = hs->flags & HSF_BOLD;
    out->italic = hs->flags & HSF_ITALIC;
    // A span's own face and size; code is set in a fixed-width face and sub- and superscripts at
    // half size where the sheet names none.
    const char* name = md_roads.inline_element(kind);
    const std::string element = name ? name : "";
    if (hs->face[0]) std::snprintf(out->face, sizeof out->face, "%s", hs->face);
    else if (element == "code" || element == "kbd" || element == "samp" || element == "tt")
        std::snprintf(out->face, sizeof out->face, "%s", kFixedFace);
    if (hs->size > 0 && (hs->flags & HSF_PERCENT)) out->percent = hs->size;
    else if (hs->size > 0) out->size = hs->size;
    else if (element == "sub" || element == "sup") out->percent = 50;
    return 1;
}

VIEWFONT* draw_css_span_font(HVIEW v, VIEWFONT* row, bool bold, bool italic, const CSSSPAN* span) {
    if (!v || !row) return row;
    uint32_t add = (bold ? VF_BOLD : 0u) | (italic ? VF_ITALIC : 0u);
    add &= ~row->flags;
    const char* face = span && span->face[0] ? span->face : row->face;
    int32_t size = row->size;
    if (span && span->size > 0) size = span->size;
    else if (span && span->percent > 0) size = std::max<int32_t>(10, int32_t(int64_t(row->size) * span->percent / 100));
    const bool sameface = std::strcmp(face, row->face) == 0;
    if (!add && sameface && size == row->size) return row;
    // The same face and size as the row's: font_select must not shrink a small view's size again.
    const uint32_t keep = row->flags & ~uint32_t(VF_PRINTER | VF_PDF | VF_VERTICAL) & 0xFFFF00u;
    const uint32_t dir = (row->flags & VF_VERTICAL) ? FS_VERTICAL : FS_HORIZONTAL;
    const uint32_t small = v->smalltext;
    v->smalltext = 0;
    // Making a font measures it selected into the window, which may keep it there: the row's
    // text still to come is drawn in the font the paint context had.
    HDC pdc = v->paintdc ? v->paintdc : v->hwnd;
    HFONT painting = pdc ? pdc->selfont : nullptr;
    VIEWFONT* f = font_select(v, face, size, 0, keep | add | dir);
    v->smalltext = small;
    if (pdc && painting) SelectObject(pdc, painting);
    return f ? f : row;
}
