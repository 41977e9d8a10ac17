#include "draw/drawtag.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/id.h"
#include "draw/drawimage.h"
#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "draw/drawrun.h"
#include "edit/carethit.h"
#include "edit/viewutil.h"
#include "host/gdi.h"
#include "host/iconres.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/viewkind.h"

namespace {

constexpr uint32_t kMarkFontAttr = 0x100000;

int32_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
HDC dc_of(HVIEW v) { return v->paintdc ? v->paintdc : v->hwnd; }

bool tag_end(char c) { return c == 0x1E || c == 0 || c == '\r' || c == '\n'; }
bool line_end(char c) { return c == 0 || c == '\r' || c == '\n'; }

// An ordinary base-36 number (0-9, then a-z or A-Z), -1 for none.
int64_t base36(const char* s, int64_t n) {
    if (!s || n <= 0) return -1;
    int64_t r = 0;
    for (int64_t i = 0; i < n; i++) {
        char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : -1;
        if (d < 0) return i ? r : -1;
        r = std::min<int64_t>(r * 36 + d, INT32_MAX);
    }
    return r;
}

int64_t decimal(const char* s, int64_t n) {
    int64_t r = 0, i = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; i++) r = std::min<int64_t>(r * 10 + (s[i] - '0'), INT32_MAX);
    return i ? r : -1;
}


// A horizontal line [x1, x2) (x units) at y in the pen style: 0 solid, 1 dashed, 2 dotted.
void hline(HVIEW v, int32_t x1, int32_t x2, int32_t y, int style) {
    if (x2 <= x1) return;
    if (!style) {
        draw_view_segment(v, x1, y, x2, y);
        return;
    }
    const int32_t s = scale_of(v), on = style == 1 ? 3 : 1, period = style == 1 ? 6 : 2;
    for (int32_t px = x1 / s; px < x2 / s; px += period) draw_view_segment(v, px * s, y, std::min(px + on, x2 / s) * s, y);
}

// Two points in device dots: the screen has 72 of them to the inch.
int32_t two_points(HVIEW v) { return v->printdc || v->pdfdc ? std::max(1, draw_pt_to_dev(v, 2, nullptr)) : 2; }

// The tag's value drawn underlined (underline kind 1).
void underlined(HVIEW v, const char* s, int64_t n) {
    const uint32_t keep = v->rd.underl;
    v->rd.underl = 1;
    draw_text(v, v->drawcurx, s, n);
    v->rd.underl = keep;
}

void icon(HVIEW v, int32_t strip, int64_t index) {
    // A view without an icon size of its own shows the strips' icons at their own size.
    const int32_t x = v->drawcurx, size = v->iconsize > 0 ? v->iconsize : mac_icon_side();
    const int32_t nx = x + size * scale_of(v);
    if (v->rd.drawing && index > 0) {
        ICONENTRY* e = icon_cache_get(v, strip);
        if (e && e->bitmap && !v->rd.capture) {
            DRAWBRUSH back(v);
            draw_view_rect(v, x, v->drawtop, nx, v->drawtop + v->drawheight, DVR_INCLUSIVE);
        }
        draw_icon(v, e, size, size, 0, 16, int(index));
    }
    v->drawcurx = nx;
}

}  // namespace

DRAWPEN::DRAWPEN(HVIEW v, uint32_t color) : dc(v ? dc_of(v) : nullptr), pen(nullptr), old(nullptr) {
    if (!dc) return;
    pen = CreatePen(0, 1, color);
    if (pen) old = SelectObject(dc, pen);
}

DRAWPEN::~DRAWPEN() {
    if (!pen) return;
    draw_unselect(dc, old, pen);
    DeleteObject(pen);
}

DRAWBRUSH::DRAWBRUSH(HVIEW v) : dc(v ? dc_of(v) : nullptr), brush(nullptr), old(nullptr) {
    if (!dc) return;
    brush = CreateSolidBrush(GetBkColor(dc));
    if (brush) old = SelectObject(dc, brush);
}

DRAWBRUSH::~DRAWBRUSH() {
    if (!brush) return;
    draw_unselect(dc, old, brush);
    DeleteObject(brush);
}

MARKFONT::MARKFONT(HVIEW view, int pct) : v(view) {
    VIEWFONT* cur = v ? (v->measurefont ? v->measurefont : v->curfont) : nullptr;
    oldheight = height = cur && cur->lineheight ? cur->lineheight : v ? v->lineheight : 0;
    if (!cur) return;
    VIEWFONT* f = font_select(v, cur->face, std::max<int32_t>(cur->size * pct / 100, 10), 0, (cur->flags & 0xFFFF00) | kMarkFontAttr);
    if (!f || f == cur) return;
    prev = view_use_font(v, f);
    changed = true;
    height = f->lineheight;
}

MARKFONT::~MARKFONT() {
    if (changed) view_use_font(v, prev);
}

const char* draw_inline_tag(HVIEW v, const char* p, int selstate, int colorstate, int escapes_only, const char* end) {
    if (!p) return p;
    auto stop = [&](const char* q) { return (end && q >= end) || tag_end(*q); };
    const char* q = p;
    const bool closing = !stop(q) && *q == '/';
    if (closing) q++;
    const char* name = q;
    while (!stop(q) && ((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || (*q >= '0' && *q <= '9'))) q++;
    const std::string word(name, size_t(q - name));
    const uint32_t id = word.size() <= 12 ? id_pack(word.c_str()) : 0;
    const char* e = q;
    while (!stop(e)) e++;
    const char* after = (!end || e < end) && *e == 0x1E ? e + 1 : e;
    if (!v) return after;

    int64_t n = 0;
    auto attr = [&](char letter, int64_t* len) { return tag_attr_value(q, e, letter, len); };
    const char* unnamed = attr(0, &n);
    const int64_t unnamedlen = unnamed ? n : 0;

    if (id == INLTAG_REPLACELINE && !closing && unnamed && decimal(unnamed, unnamedlen) > 0) {
        int64_t dl = 0;
        if (const char* d = attr('d', &dl)) underlined(v, d, dl);
        const char* le = after;
        while (!(end && le >= end) && !line_end(*le)) le++;
        return le;
    }
    if (escapes_only && id != INLTAG_BOLD && id != INLTAG_COLOR && id != INLTAG_BOX && id != INLTAG_BOXEND) return after;

    const bool drawing = v->rd.drawing;
    switch (id) {
    case INLTAG_LINKTEXT: {
        int64_t dl = 0;
        if (const char* d = attr('d', &dl)) underlined(v, d, dl);
        break;
    }
    case INLTAG_BOLD:
        if (!v->rd.boldlock) v->rd.bold = closing ? 0 : 1;
        break;
    case INLTAG_COLOR:
        if (drawing && selstate == 0) {
            if (closing) {
                draw_set_color_state(v, colorstate);
            } else if (int64_t c = base36(unnamed, unnamedlen); c >= 0) {
                draw_set_text_color(v, uint32_t(c));
            }
        }
        break;
    case INLTAG_ICON:
        icon(v, ICONSTRIP_FIRST, base36(unnamed, unnamedlen));
        break;
    case INLTAG_ICON2:
        icon(v, ICONSTRIP_SECOND, base36(unnamed, unnamedlen));
        break;
    case INLTAG_THINSPACE:
        draw_run(v, v->drawcurx, nullptr, CELL_QUARTER);
        break;
    case INLTAG_PAREN: {
        const uint32_t old = drawing ? draw_set_text_color(v, v->rd.auxcolor) : 0;
        draw_text(v, v->drawcurx, closing ? ")" : "(", 1);
        if (drawing) draw_set_text_color(v, old);
        break;
    }
    case INLTAG_BAR: {
        const int32_t x = v->drawcurx, x2 = draw_run(v, x, nullptr, CELL_QUARTER);
        if (drawing) {
            HDC dc = dc_of(v);
            DRAWPEN pen(v, dc ? GetTextColor(dc) : 0);
            draw_view_segment(v, x + (x2 - x) / 2, v->drawtop, x + (x2 - x) / 2, v->drawtop + v->drawheight);
        }
        v->drawcurx = x2;
        break;
    }
    case INLTAG_BOX:
        if (closing) {
            v->rd.boxlines = 0;
            // The closing bracket of a box stands one pixel off the text.
            draw_run(v, v->drawcurx, nullptr, CELL_CLOSE, scale_of(v));
        } else {
            v->rd.boxlines = 1;
            draw_run(v, v->drawcurx, nullptr, CELL_OPEN);
        }
        break;
    case INLTAG_BOXEND:
        v->rd.boxlines = 0;
        draw_run(v, v->drawcurx, nullptr, CELL_CLOSE, 0);
        break;
    case INLTAG_PAGEBREAK: v->rd.breakreq = 2; break;
    case INLTAG_BREAK1: v->rd.breakreq = 1; break;
    case INLTAG_BREAK3: v->rd.breakreq = 3; break;
    case INLTAG_CMD: {
        int64_t dl = 0;
        const char* d = attr('d', &dl);
        if (!d) break;
        // "&(" word "." n: icon n of the first strip when the word names it.
        if (dl > 2 && d[0] == '&' && d[1] == '(') {
            const char* w = d + 2;
            const char* dot = static_cast<const char*>(std::memchr(w, '.', size_t(dl - 2)));
            if (dot && dot - w <= 12 && id_pack(std::string(w, size_t(dot - w)).c_str()) == uint32_t(ICONSTRIP_FIRST)) {
                icon(v, ICONSTRIP_FIRST, decimal(dot + 1, d + dl - (dot + 1)));
                break;
            }
        }
        underlined(v, d, dl);
        break;
    }
    case INLTAG_FOLD:
        draw_run(v, v->drawcurx, nullptr, CELL_FOLD);
        break;
    default:
        break;
    }
    return after;
}

bool draw_tag_takes_room(uint32_t kind) { return kind == INLTAG_ICON || kind == INLTAG_ICON2 || kind == INLTAG_CMD; }

int64_t draw_inline_tag_width(HVIEW v, const char* p, const char* end) {
    if (!v || !p) return 0;
    const int32_t pen = v->drawcurx;
    const uint32_t drawing = v->rd.drawing, underl = v->rd.underl;
    v->rd.drawing = 0;
    v->drawcurx = 0;
    draw_inline_tag(v, p, 0, v->rd.colorstate, 0, end);
    const int64_t w = std::max<int64_t>(v->drawcurx, 0);
    v->drawcurx = pen;
    v->rd.drawing = drawing;
    v->rd.underl = underl;
    return w;
}

void draw_run_rules(HVIEW v, int32_t x1, int32_t x2) {
    if (!v || x2 <= x1 || v->rd.capture) return;
    HDC dc = dc_of(v);
    if (!dc) return;
    // A printer draws underlines with its font; a PDF page gets them as lines.
    const bool printing = v->printdc && !v->pagelayout && !draw_pdf_doc(v);
    const bool hl = v->rd.hlunder && !v->rd.hlunderoff;
    const bool under = !hl && (v->rd.underl || v->rd.link) && !printing;
    const bool box = v->rd.boxlines != 0;
    if (hl || under || box) {
        const bool second = v->rd.hlsecond || (v->sysimebits & 1);
        int style = 0;
        uint32_t color = GetTextColor(dc);
        if (box || (v->kind == int32_t(VIEWKIND_PROPLIST) && v->rd.underl)) color = v->rd.markcolor;
        if (hl) {
            color = v->rd.hlcolor[second ? 1 : 0];
            style = (v->rd.hlsolid >> (second ? 1 : 0)) & 1 ? 0 : 2;
        }
        if (hl || under) {
            DRAWPEN pen(v, color);
            int32_t y = draw_underline_y(v);
            if (hl && v->rd.topunder) {
                y = v->drawtop;
            } else if (hl && (v->rd.underplace || v->headstyles)) {
                const int32_t r = v->drawtop + v->rd.textofs + v->rd.ascent + 3;
                y = r < y ? r : y - 1;
            }
            hline(v, x1, x2, y, style);
        }
        if (box) {
            DRAWPEN pen(v, v->rd.markcolor);
            hline(v, x1, x2, draw_box_row_y(v, 0), 0);
            hline(v, x1, x2, draw_box_row_y(v, 1), 0);
        }
        return;
    }
    const uint32_t st = v->rd.ulstyle;
    if (!st) return;
    const int style = st == 3 ? 1 : (st == 4 || st == 5) ? 2 : 0;
    DRAWPEN pen(v, GetTextColor(dc));
    if (v->vertical) {
        const int32_t y = v->drawtop + (v->rd.textofs > 0 ? v->rd.textofs - 1 : 0);
        hline(v, x1, x2, y, style);
        if (st == 2 || st == 4) hline(v, x1, x2, y - (v->pagelayout ? 2 : two_points(v)), style);
        return;
    }
    const int32_t y = draw_underline_y(v);
    hline(v, x1, x2, y, style);
    if (st == 2 || st == 4) hline(v, x1, x2, v->pagelayout ? y - 2 : y + two_points(v), style);
}

int32_t draw_icon(HVIEW v, ICONENTRY* e, int32_t width, int32_t height, int kind, uint32_t flags, int index) {
    if (!v) return 0;
    const int32_t x = v->drawcurx, s = scale_of(v);
    v->drawcurx = x + width * s;
    if (!v->rd.drawing || v->rd.capture || v->hidedraw || v->rd.cellclip == CELLCLIP_HIDDEN) return v->drawcurx;
    HDC dc = dc_of(v);
    if (!dc) return v->drawcurx;
    const int32_t top = v->drawtop + v->rd.textofs;
    if (kind == ICONKIND_TAB || kind == ICONKIND_EOF) {
        mac_draw_symbol(v, dc, kind == ICONKIND_TAB ? SYMBOL_TAB : SYMBOL_EOF, draw_zoom(v, x / s), draw_zoom(v, top),
                        draw_zoom(v, width), draw_zoom(v, height), GetTextColor(dc));
        return v->drawcurx;
    }
    if (!e || !e->bitmap || !e->bitmap->image) return v->drawcurx;
    tagBITMAP* b = e->bitmap;
    const int32_t keep = v->drawcurx;
    v->drawcurx = x;
    if ((e->flags & ICF_STRIP) || ((flags & IMGBLIT_STRIP) && index > 0)) {
        // Icons of a strip are squares of the strip's height, side by side; icon n (from 1) is the
        // nth square. A strip of another size is drawn from a copy at the size asked for.
        if (height > 0 && b->height > 0 && height != b->height) {
            if (!e->second || e->second->height != height) {
                if (e->second) DeleteObject(e->second);
                e->second = mac_bitmap_scaled(b, int(int64_t(b->width) * height / b->height), height);
            }
            if (e->second) b = e->second;
        }
        const int32_t side = b->height;
        if (side > 0 && index > 0 && int64_t(index) * side <= b->width)
            draw_image_blit(v, b, side, side, IMGBLIT_STRIP | IMGBLIT_CENTRE | (flags & IMGBLIT_GREYED), 1, 0, 0, index);
    } else if (flags & 16) {
        draw_image_blit(v, b, width, height, IMGBLIT_CENTRE, 1, b->width, b->height);
    } else {
        draw_image_blit(v, b, width, height, IMGBLIT_CENTRE, 1, 0, 0);
    }
    v->drawcurx = keep;
    return v->drawcurx;
}

int32_t draw_box_row_y(HVIEW v, int bottom) {
    if (!v) return 0;
    const int32_t gap = v->drawgap;
    if (!bottom) return v->drawtop + (gap > 3) + v->rd.spaceabove + 1;
    return v->drawtop + v->drawheight - (gap > 1) - (gap > 3) - v->rd.spacebelow - 1;
}

int32_t draw_base_size(HVIEW v) { return v ? v->basesize : 0; }
