#include "draw/drawrun.h"

#include <algorithm>
#include <cstring>

#include "base/code.h"
#include "base/mem.h"
#include "draw/drawchar.h"
#include "draw/drawfold.h"
#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "draw/drawtag.h"
#include "host/gdi.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/viewkind.h"

namespace {

constexpr int32_t kEofKind = 257044003;

int32_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
HDC dc_of(HVIEW v) { return v->paintdc ? v->paintdc : v->hwnd; }
int32_t base_height(HVIEW v) { return v->lineheight > 0 ? v->lineheight : 16; }
int32_t char_width(HVIEW v) { return (v->halfwidth > 0 ? v->halfwidth : 8) * scale_of(v); }
int32_t top_of(HVIEW v) { return v->drawtop; }
int32_t text_top(HVIEW v) { return v->drawtop + v->rd.textofs; }

// Fills [x1, x2) over the line band with the background.
void fill(HVIEW v, int32_t x1, int32_t x2) {
    if (x2 <= x1) return;
    DRAWBRUSH back(v);
    draw_view_rect(v, x1, top_of(v), x2, top_of(v) + v->drawheight, DVR_INCLUSIVE);
}

// The band above and below the text over [x1, x2) in the background.
void fill_around(HVIEW v, int32_t x1, int32_t x2) {
    DRAWBRUSH back(v);
    draw_fill_around_text(v, x1, x2);
}

// Draws the pending text of the batch: what a cell writes next starts a line of its own at its
// own x instead of running on from the row's text before it.
void flush(HVIEW v) {
    if (HDC dc = dc_of(v))
        if (dc->bits2 & WND2_BATCH) mac_textout_batch(dc, TOB_FLUSH);
}

void append_capture(HVIEW v, const char* s) {
    text_gotoend(v->rd.capture);
    text_insert(v->rd.capture, s, TI_BYTES | uint32_t(std::strlen(s)));
    text_gotoend(v->rd.capture);
}


// A line between two pixels (px) of any slope, pixel by pixel.
void line_px(HVIEW v, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t s = scale_of(v);
    const int32_t n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int32_t i = 0; i <= n; i++) {
        int32_t x = x0 + (n ? (x1 - x0) * i / n : 0), y = y0 + (n ? (y1 - y0) * i / n : 0);
        draw_view_segment(v, x * s, y, (x + 1) * s, y);
    }
}

// The rows of the field box (px) the brackets and box lines run on.
int32_t bracket_top(HVIEW v) { return top_of(v) + (v->drawgap > 3) + v->rd.spaceabove + 1; }
int32_t bracket_bottom(HVIEW v) {
    return top_of(v) + v->drawheight - (v->drawgap > 1) - (v->drawgap > 3) - v->rd.spacebelow - 1;
}

void box_rows(HVIEW v, int32_t x1, int32_t x2) {
    if (x2 <= x1) return;
    DRAWPEN pen(v, v->rd.markcolor);
    draw_view_segment(v, x1, bracket_top(v), x2, bracket_top(v));
    draw_view_segment(v, x1, bracket_bottom(v), x2, bracket_bottom(v));
}

// 86 to 89: a square or diamond with or without its check mark.
void figure(HVIEW v, int32_t x, int64_t code) {
    HDC dc = dc_of(v);
    DRAWPEN pen(v, dc ? GetTextColor(dc) : 0);
    const bool diamond = code == CELL_DIAMOND || code == CELL_DIAMOND_CHECKED;
    int32_t s = base_height(v) - 2;
    if (diamond) s += s & 1;
    const int32_t l = x / scale_of(v) + 1, t = text_top(v) + 1;
    if (diamond) {
        const int32_t h = s / 2;
        line_px(v, l + h, t, l, t + h);
        line_px(v, l, t + h, l + h, t + s);
        line_px(v, l + h, t + s, l + s, t + h);
        line_px(v, l + s, t + h, l + h, t);
    } else {
        line_px(v, l, t, l + s, t);
        line_px(v, l + s, t, l + s, t + s);
        line_px(v, l + s, t + s, l, t + s);
        line_px(v, l, t + s, l, t);
    }
    if (code != CELL_BOX_CHECKED && code != CELL_DIAMOND_CHECKED) return;
    int32_t d = s / 2;
    const int32_t cx = l + d, cy = t + 2 + d;
    if (s > 8) d = 3;
    for (int i = -1; i <= 1; i++) {
        line_px(v, cx + d, cy + i - d, cx - d / 2, cy + d / 2 + i);
        line_px(v, cx - d / 2, cy + d / 2 + i, cx - d / 2 - 3, cy + d / 2 + i - 3);
    }
}

// 90: three dots where text was cut.
void ellipsis(HVIEW v, int32_t x) {
    DRAWPEN pen(v, v->rd.markcolor);
    const int32_t y = text_top(v) + (2 * v->drawheight - 2 * v->drawgap) / 3;
    const int32_t s = scale_of(v);
    HBRUSH br = CreateSolidBrush(v->rd.markcolor);
    HDC dc = dc_of(v);
    HGDIOBJ old = dc && br ? SelectObject(dc, br) : nullptr;
    for (int k : {1, 3, 5}) draw_dot(v, x + draw_unzoom(v, k) * s, y);
    if (dc && br) draw_unselect(dc, old, br);
    if (br) DeleteObject(br);
}

// 91 and 92: the brackets of a field box.
void bracket(HVIEW v, int32_t x, int32_t r, bool close) {
    DRAWPEN pen(v, v->rd.markcolor);
    const int32_t s = scale_of(v), X = x / s, R = r / s, top = bracket_top(v), bottom = bracket_bottom(v);
    if (close) {
        draw_view_segment(v, X * s, top, (R - 2) * s, top);
        draw_view_segment(v, X * s, bottom, (R - 2) * s, bottom);
        draw_view_segment(v, (R - 2) * s, top, (R - 2) * s, bottom + 1);
    } else {
        draw_view_segment(v, (X + 2) * s, top, (R + 1) * s, top);
        draw_view_segment(v, (X + 2) * s, bottom, (R + 1) * s, bottom);
        draw_view_segment(v, (X + 1) * s, top, (X + 1) * s, bottom + 1);
    }
}

// 93, 94, 95 and 942: a gap; a space goes out with the pending run.
int32_t gap(HVIEW v, int32_t x, int32_t w) {
    if (v->rd.drawing && !v->rd.capture) {
        const uint16_t sp = ' ';
        draw_textout(v, nullptr, x, text_top(v), &sp, 1, nullptr, 1);
        if (v->rd.boxlines) box_rows(v, x - scale_of(v), x + w);
    }
    return x + w;
}

// 96: the drop-down mark.
int32_t dropdown(HVIEW v, int32_t x) {
    const int32_t w = base_height(v) * scale_of(v);
    if (v->rd.capture) append_capture(v, "\x81\xA5");  // ▼
    if (v->rd.drawing && !v->rd.capture) {
        flush(v);
        const uint32_t oldcolor = draw_set_text_color(v, v->rd.foldcolor);
        {
            MARKFONT mf(v, 80);
            const uint16_t mark = 0x25BC;
            draw_textout(v, nullptr, x + mf.height / 8 * scale_of(v), text_top(v), &mark, 1, nullptr, 1);
        }
        draw_set_text_color(v, oldcolor);
        if (v->rd.boxlines) box_rows(v, x, x + w);
    }
    return x + w;
}

// 97, 971 and 972: a text run, left-aligned, centred or right-aligned in the rest of the column.
int32_t text_run(HVIEW v, int32_t x, const char* text, int64_t code, int64_t len) {
    if (!text) text = "";
    if (len < 0) len = int64_t(std::strlen(text));
    uint16_t* w = code_mbtowdupn(text, len);
    if (!w) return x;
    int n = 0;
    while (w[n]) n++;
    HDC dc = dc_of(v);
    int32_t tw = draw_wtext_width(v, dc, w, n, nullptr, 0);
    const bool aligned = code == CELL_TEXT_CENTRE || code == CELL_TEXT_RIGHT;
    // A column narrower than the text leaves no pad: the run takes its own width.
    const int32_t avail = std::max<int32_t>(v->rd.colright - x, tw);
    VIEWFONT* keep = nullptr;
    bool variant = false;
    if (v->printdc && (v->rd.bold || v->rd.underl || v->rd.link || v->rd.italic)) {
        VIEWFONT* cur = v->measurefont ? v->measurefont : v->curfont;
        VIEWFONT* f = draw_font_variant(v);
        if (f && f != cur) {
            keep = view_use_font(v, f);
            variant = true;
        }
    }
    bool left = !aligned;
    int32_t pen = x;
    if (v->rd.drawing || v->rd.capture) {
        const bool clipped = v->rd.cellclip == CELLCLIP_TEXT;
        if (clipped && v->rd.colright - x < tw) left = true;
        if (!left) {
            pen = code == CELL_TEXT_CENTRE ? x + (avail - tw) / 2 : x + avail - tw;
            fill(v, x, pen);
        }
        v->drawcurx = pen;
        flush(v);
        const int32_t y = text_top(v);
        if (!clipped || v->rd.clipright - pen >= tw) {
            draw_wtext(v, pen, y, w, n, nullptr);
            flush(v);
            if (!v->printdc && v->rd.bold && !v->rd.capture) {
                // Simulated bold: the run once more, a pixel over, without its background.
                const int mode = dc ? GetBkMode(dc) : 1;
                if (dc) SetBkMode(dc, 1);
                v->rd.secondpass = 1;
                draw_wtext(v, pen - scale_of(v), y, w, n, nullptr);
                flush(v);
                v->rd.secondpass = 0;
                if (dc) SetBkMode(dc, mode);
            }
        } else {
            draw_wtext_clipped(v, dc, pen, y, w, n, nullptr, v->rd.bold ? 3 : 1);
            tw = std::max(0, v->rd.clipright - pen);
        }
        fill_around(v, pen, pen + tw);
        if ((v->rd.underl || v->rd.link) && (!v->printdc || draw_pdf_doc(v)) && !v->rd.capture) {
            DRAWPEN p(v, v->rd.boxlines ? v->rd.markcolor : dc ? GetTextColor(dc) : 0);
            const bool listy = v->kind == int32_t(VIEWKIND_MENU) || v->kind == int32_t(VIEWKIND_MENUBAR);
            const int32_t uy = listy ? y + v->rd.ascent + 1 : draw_underline_y(v);
            int32_t uw = tw;
            if (v->rd.underl == 2 && n > 0) uw = std::min(tw, draw_wtext_width(v, dc, w, (w[0] >= 0xD800 && w[0] < 0xDC00 && n > 1) ? 2 : 1, nullptr, 0));
            draw_view_segment(v, pen, uy, pen + uw, uy);
        }
        if (v->rd.boxlines) box_rows(v, pen - scale_of(v), pen + tw);
        if (code == CELL_TEXT_CENTRE && !left) fill(v, pen + tw, x + avail);
    }
    if (variant) view_use_font(v, keep);
    mem_free(w);
    return left ? pen + tw : x + avail;
}

// 99: the end-of-file mark.
int32_t eof_mark(HVIEW v) {
    int32_t x = v->drawcurx;
    if ((v->kind != 0 && v->kind != kEofKind) || !v->rd.eofmode || v->rd.capture) return x;
    if (v->rd.eofmode == 1) {
        // The renderer measures unzoomed; draw_icon zooms the symbol as it goes out.
        const int32_t w = std::max(0, v->rd.eofsymbolw);
        draw_icon(v, nullptr, w, base_height(v), ICONKIND_EOF, 0);
        return v->drawcurx = x + w * scale_of(v);
    }
    static const char kEof[] = "[EOF]";
    int32_t ext[2];
    draw_text_width(v, kEof, 5, ext);
    if (v->rd.drawing) {
        const bool colour = !v->pagelayout || v->rd.eofcolored;
        const uint32_t old = colour ? draw_set_text_color(v, v->rd.eofcolor) : 0;
        const uint16_t u[] = {'[', 'E', 'O', 'F', ']'};
        flush(v);
        draw_wtext(v, x, text_top(v), u, 5, nullptr);
        flush(v);
        if (colour) draw_set_text_color(v, old);
        fill_around(v, x, x + ext[0]);
    }
    return v->drawcurx = x + ext[0];
}

}  // namespace

int32_t draw_run(HVIEW v, int32_t x, const char* text, int64_t code, int64_t arg) {
    if (!v) return x;
    if (v->rd.cellclip == CELLCLIP_HIDDEN) return v->drawcurx;
    if (code == CELL_EOF) return eof_mark(v);
    v->drawcurx = x;
    const int32_t s = scale_of(v);
    const bool drawing = v->rd.drawing && !v->rd.capture;
    int32_t end = x;
    switch (code) {
    case CELL_FOLD: {
        end = x + draw_fold_column_width(v) * s;
        if (drawing) fill(v, x, end);
        draw_fold_mark(v, end / s, 1);
        break;
    }
    case CELL_BOX:
    case CELL_BOX_CHECKED:
    case CELL_DIAMOND:
    case CELL_DIAMOND_CHECKED:
        end = x + (base_height(v) + 2) * s;
        if (drawing) {
            fill(v, x, end);
            figure(v, x, code);
        }
        break;
    case CELL_ELLIPSIS:
        end = x + draw_unzoom(v, 8) * s;
        if (drawing) {
            fill(v, x, end);
            ellipsis(v, x);
        }
        break;
    case CELL_OPEN:
    case CELL_CLOSE: {
        const bool close = code == CELL_CLOSE;
        end = x + (close ? std::max<int64_t>(arg, 0) : 0) + (close ? 4 : 5) * s;
        if (drawing) {
            fill(v, x, end);
            bracket(v, x, end, close);
        }
        break;
    }
    case CELL_QUARTER: end = gap(v, x, char_width(v) / 4); break;
    case CELL_HALF: end = gap(v, x, char_width(v) / 2); break;
    case CELL_FULL: end = gap(v, x, char_width(v)); break;
    case CELL_GAP: end = gap(v, x, 8 * s); break;
    case CELL_DROPDOWN: end = dropdown(v, x); break;
    case CELL_TEXT:
    case CELL_TEXT_CENTRE:
    case CELL_TEXT_RIGHT: end = text_run(v, x, text, code, arg); break;
    case CELL_SKIP:
        end = int32_t(std::clamp<int64_t>(arg, INT32_MIN, INT32_MAX));
        if (drawing) fill(v, x, end);
        break;
    default: break;
    }
    v->drawcurx = end;
    return end;
}

int32_t draw_text(HVIEW v, int32_t x, const char* text, int64_t length) {
    return draw_run(v, x, text, CELL_TEXT, length);
}

int32_t draw_tagged_text(HVIEW v, int32_t x, const char* text, int64_t length, int32_t colorarg, int32_t mode,
                         int escapes_only) {
    if (!v) return x;
    v->drawcurx = x;
    if (!text) return x;
    if (length < 0) length = int64_t(std::strlen(text));
    const char* p = text;
    const char* end = text + length;
    while (p < end) {
        const char* tag = static_cast<const char*>(std::memchr(p, 0x1F, size_t(end - p)));
        const char* stretch = tag ? tag : end;
        if (stretch > p && !escapes_only) draw_run(v, v->drawcurx, p, CELL_TEXT, stretch - p);
        if (!tag) break;
        p = draw_inline_tag(v, tag + 1, mode, colorarg, escapes_only, end);
        // A tag that hides the rest of the line ends the run there.
        if (p < end && (*p == 0 || *p == '\r' || *p == '\n')) break;
    }
    return v->drawcurx;
}
