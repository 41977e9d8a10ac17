#include "edit/caretrect.h"

#include <algorithm>
#include <climits>

#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawpaint.h"
#include "draw/drawprim.h"
#include "draw/drawstate.h"
#include "draw/pagegeom.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "edit/viewscroll.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textchr.h"
#include "text/textstr.h"
#include "ui/framerec.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/fold.h"
#include "view/font.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"
#include "markup/heading.h"
#include "view/rowtext.h"

namespace {

bool wide_keyset(uint32_t k) { return k == KEYSET_22262887 || k == KEYSET_39543606 || k == KEYSET_5743; }
bool block_keyset(uint32_t k) { return k == KEYSET_818 || wide_keyset(k); }

int32_t char_width(HVIEW v) {
    if (v->halfwidth > 0) return v->halfwidth;
    return v->fullwidth > 0 ? v->fullwidth / 2 : 0;
}
int32_t pitch(HVIEW v) { return v->linepitch > 0 ? v->linepitch : v->lineheight; }
bool composing(HVIEW v) { return v->sysimelen != 0 && v->imestate != 0; }
bool narrow(HVIEW v) { return (v->seldisp & 2) != 0; }

const DISPLINE* caret_rec(HVIEW v) { return v->caretdisp > 0 ? view_line(v, v->caretdisp, 0) : nullptr; }

// The row's physical start and its text line's start, as the renderer takes them.
void row_origin(HVIEW v, const DISPLINE* r, int64_t* q, int64_t* P) {
    *q = text_physpos(v->text, int64_t(r->pos));
    *P = v->hexbytes ? -1 : text_linestart(v->text, *q);
}

// The byte at the logical position, 0 past the end.
char byte_at(HVIEW v, int64_t log) {
    if (log < 0 || log >= text_len(v->text)) return 0;
    const char* p = text_posptr(v->text, log);
    return p ? *p : 0;
}

// The offset of display line n below the top line (columns counted one after the other); *at
// gets where the line stands in the window: the x where its column's text starts and its y in
// that column, as the walk that measured it left them.
int32_t line_y(HVIEW v, int64_t n, POINT* at) {
    // A walk that does not run (a bulk change, a busy layout) leaves the marks as set here.
    constexpr int32_t kNone = INT32_MIN;
    v->rd.foundy = kNone;
    v->rd.lastcol = 0;
    int32_t y = view_line_y(v, n - v->toprow);
    if ((v->rd.pflags & PF_NOTSHOWN) || v->rd.foundy == kNone) *at = POINT{0, y};
    else *at = POINT{view_dev_to_screen(v, draw_column_x(v, v->rd.lastcol)), v->rd.foundy};
    return y;
}

// The text width along the lines (the client width; a vertical window's frame is turned).
int32_t text_width(HVIEW v) {
    RECT cr{};
    if (v->hwnd) GetClientRect(v->hwnd, &cr);
    return draw_unzoom(v, cr.right - cr.left);
}

// The horizontal offset that keeps the caret in the text column (step 7 of the measurement).
int32_t hscroll_for(HVIEW v, const DISPLINE* r) {
    int32_t o = view_dev_to_screen(v, v->scrollx);
    int32_t X = view_dev_to_screen(v, v->caretox);
    int32_t W = text_width(v);
    int32_t q = W / 4, C = char_width(v);
    if (view_is_list_kind(v)) {
        int32_t lw = r ? r->leadw : 0, m = 3 * C;
        if (o + X + lw > W) o = std::max(W - (X + lw + m), -X);
        if (o + X < draw_left_gap(v)) o = std::min(lw + m - X, 0);
    } else {
        int32_t cw = view_dev_to_screen(v, v->caretw);
        if (o + X + std::min(cw, q) > W) o = W - (X + std::max(cw, q));
        else if (o + X <= draw_number_width(v) / std::max(v->unitscale, 1)) o = std::min(q - X, 0);  // px, as X
    }
    return view_screen_to_dev(v, o);
}

}  // namespace

int caret_shape(HVIEW v) { return v ? int(v->overwrite ? v->shapeovr : v->shapeins) : 0; }

int32_t caret_shape_extent(HVIEW v, int32_t full) {
    if (!v) return full;
    int32_t C = char_width(v);
    if (composing(v)) return v->vertical ? C / 3 : full;
    int s = caret_shape(v);
    switch (s) {
    case 1: return v->vertical ? C / 3 : full;
    case 2: return full;
    case 3: return full / 2;
    case 4: return full / 4;
    case 5: return 1;
    default: {
        uint32_t k = v->keyset;
        if ((k == KEYSET_818 && v->overwrite) || (wide_keyset(k) && !v->overwrite)) return full / 2;
        if (v->vertical && k == KEYSET_30146) return C / 3;
        return full;
    }
    }
}

int32_t caret_shape_width(HVIEW v, int32_t a) {
    if (!v) return a;
    int32_t C = char_width(v);
    if (composing(v)) return C / 3;
    int s = caret_shape(v);
    if (s == 1) return C / 3;
    if (s != 0) return a;
    if (block_keyset(v->keyset)) return a ? a : C;
    // Markup display shows the tag at the caret whole.
    if ((v->dispword & 0x60) == 0x60 && byte_at(v, caret_offset(v)) == '<') return a;
    return C / 2;
}

int caret_past_eol(HVIEW v) {
    if (!v || !v->text) return 0;
    bool free = v->freecaretset != 0 || (v->drawbits & (3u << 27)) || v->selmode == SELMODE_BOX;
    if (!free || (v->drawbits & (3u << 25))) return 0;
    const DISPLINE* r = caret_rec(v);
    if (!r) return 0;
    uint64_t len = r->len;
    if (v->vc.column >= len) return 1;
    char c = byte_at(v, int64_t(r->pos + v->vc.column));
    return c == '\r' || c == '\n' ? 1 : 0;
}

void caret_measure_x(HVIEW v) {
    if (!v || !v->text || v->nomeasure) return;
    const DISPLINE* r = caret_rec(v);
    ROWTEXT lend(v, r);
    int32_t C = char_width(v);
    if (!r || !view_line_visible(v, r)) {
        v->scrollx = 0;
        v->careth = v->lineheight;
        v->caretw = C;
        v->carety = v->lineheight;
        v->vc.caretx = 0;
        v->caretox = v->rd.leftmargin;
        v->caretoy = r ? r->topgap : 0;
    } else {
        if (int64_t(r->pos) > text_len(v->text) || view_top_line_tall(v)) return;
        draw_get_dc(v);
        int64_t q, P;
        row_origin(v, r, &q, &P);
        int64_t n = v->caretdisp;
        bool prepass = v->rd.stylepass;
        if (prepass) draw_line(v, q, P, DRAWOP_PREPASS, n, r, 0);
        uint64_t col = std::min<uint64_t>(v->vc.column, r->len);
        int32_t x = int32_t(draw_line(v, q, P, DRAWOP_OFFSET_X, n, r, intptr_t(col)));
        int32_t w = v->measurew;
        if (prepass && v->styleruns) {
            text_free(v->styleruns);
            v->styleruns = nullptr;
        }
        if (caret_past_eol(v) && !narrow(v) && x < v->vc.desiredx) {
            int32_t cell = C + v->charspacing;
            // A font without metrics has no cells: the measured x stands.
            if (cell > 0) x = v->vc.desiredx / cell * cell;
        }
        int64_t at = int64_t(r->pos + col);
        char c = byte_at(v, at);
        v->nextx = x + w;
        bool std_w = c == '\t' || (c == ',' && v->alignmode == 2) ||
                     (at >= text_len(v->text) && (v->dispflags & 0x3000) &&
                      (v->kind == 0 || uint32_t(v->kind) == VIEWKIND_257044003));
        // A line end or a zero-width unit measures nothing: a caret there still needs a width.
        if (std_w || w <= 0) w = C;
        int32_t h = r->height ? r->height : v->lineheight;
        // The spacing below the font's line (the pitch's extra) is not part of the caret.
        int32_t lower = std::max(0, h - int32_t(r->topgap) - v->lineheight);
        v->careth = std::max(0, h - int32_t(r->topgap) - lower);
        v->caretw = narrow(v) ? C / 4 : w;
        v->vc.caretx = x;
        POINT where{};
        v->carety = line_y(v, n, &where);
        // The walk that found the row's place may have laid out more rows and moved the table.
        r = caret_rec(v);
        v->caretox = v->rd.leftmargin + where.x + x;
        v->caretoy = v->rd.topmargin + where.y + (r ? r->topgap : 0);
        if (!v->hplacing) {
            v->hplacing++;
            int32_t o = (v->noscrollx || v->measureonly) ? 0 : hscroll_for(v, r);
            if (v->measureonly || uint32_t(v->kind) == VIEWKIND_STATUSBAR || v->noscrollx) o = 0;
            if (o != v->scrollx) {
                v->scrollx = o;
                v->rd.hshift = o;  // the painter shifts the text by the same amount
            }
            v->hplacing--;
        }
        draw_release_dc(v);
    }
    if (v->hwnd) mac_set_window_option(v->hwnd, WOPT_HSCROLL, v->scrollx);
}

void caret_client_point(HVIEW v, POINT* out) {
    if (!out) return;
    if (!v) {
        out->x = out->y = 0;
        return;
    }
    out->x = v->caretox + v->scrollx;
    out->y = v->caretoy + v->headerh + draw_top_offset(v);
}

int caret_kind_flag(HVIEW v) {
    if (!v || !v->caretcolor) return 0;
    bool on = (v->hwnd && frame_get(v->hwnd, FRAMEPROP_CARETCOLOR) != 0) || v->imemode != 0;
    return on != (v->caretcolor == 2) ? 1 : 0;
}

int caret_create(HVIEW v, int32_t width, int32_t height) {
    if (!v || !v->hwnd) return 0;
    return CreateCaret(v->hwnd, reinterpret_cast<HBITMAP>(intptr_t(caret_kind_flag(v))), width, height);
}

namespace {

// Zoom of a window point: the window draws each row zoomed about the row's origin (the text
// column's left edge and top); the origin itself stays.
void zoom_point(HVIEW v, int32_t* x, int32_t* y) {
    if (v->pagelayout && !v->printjob && !v->pdfdc) {
        // A shown page is zoomed whole, its margins with it, from the top of the text area.
        const int32_t oy = draw_top_offset(v);
        *x = draw_zoom(v, *x);
        *y = oy + draw_zoom(v, *y - oy);
        return;
    }
    if (!v->zoom || v->zoom == 100) return;
    int32_t ox = v->rd.leftmargin + v->scrollx, oy = v->rd.topmargin + draw_top_offset(v) - v->rd.inlinescroll;
    *x = ox + draw_zoom(v, *x - ox);
    *y = oy + draw_zoom(v, *y - oy);
}

// A window point on the screen; a window in vertical mode has its frame rotated: client x runs
// down the screen, client y leftwards from the right edge.
void client_to_screen(HVIEW v, POINT* p) {
    if (!v->hwnd) return;
    if (mac_get_window_option(v->hwnd, WOPT_VERTICAL)) {
        RECT wr{}, cr{};
        GetWindowRect(v->hwnd, &wr);
        GetClientRect(v->hwnd, &cr);
        *p = POINT{wr.left + (cr.bottom - cr.top) - p->y, wr.top + p->x};
    } else {
        ClientToScreen(v->hwnd, p);
    }
}

}  // namespace

int caret_place(HVIEW v, POINT* out) {
    if (!v) return 0;
    if (composing(v)) view_invalidate_line(v, v->caretdisp);
    int32_t p = pitch(v);
    // The caret height leaves the line's lower spacing out already.
    int32_t h = v->careth;
    if (h > 2 * p) {
        const DISPLINE* r = caret_rec(v);
        HTEXT t = v->text;
        bool heading = r && outline_heading_level(t, text_physpos(t, text_bol(t, int64_t(r->pos))), nullptr) > 0;
        h = heading ? 2 * p : p;
    }
    bool own = v->caretvisible && v->hwnd;
    if (!own && !out) return 0;
    POINT pt{};
    caret_client_point(v, &pt);
    // The caret cell in the window's frame. A vertical window's frame comes turned (x down the
    // column, y leftwards from the right edge), so the same terms serve both directions: x along
    // the line, y across it; the line's top is its right edge.
    int32_t x = view_dev_to_screen(v, pt.x), y, cw, ch;
    if (!v->vertical) {
        ch = caret_shape_extent(v, h);
        cw = caret_shape_width(v, view_dev_to_screen(v, v->caretw));
        y = pt.y + v->careth - ch - v->rd.inlinescroll;
    } else {
        // A bar across the column at the character's start, as thick as the shape's extent.
        cw = caret_shape_extent(v, view_dev_to_screen(v, v->caretw));
        if (own) cw = std::min(cw, p);
        ch = h;
        y = pt.y + v->careth - h - v->rd.inlinescroll;
    }
    int32_t zx = x, zy = y, zw = draw_zoom(v, cw), zh = draw_zoom(v, ch);
    zoom_point(v, &zx, &zy);
    if (own) {
        if (v->showsbitmap) {
            view_caret_visible(v, 0);
            own = false;
        } else {
            caret_create(v, std::max(zw, 1), std::max(zh, 1));
            v->hwnd->caretextent = draw_zoom(v, v->lineheight);
            SetCaretPos(v->hwnd, zx, zy, 1);
            if (!v->inpaint) view_invalidate_line(v, v->caretdisp);
        }
    }
    if (own) ShowCaret(v->hwnd);
    // The point past the caret: below it across the lines, or after it along a vertical column.
    if (out) *out = v->vertical ? POINT{zx + zw, zy + zh} : POINT{zx, zy + zh};
    return 1;
}

int64_t caret_char_rect(HVIEW v, int64_t pos, POINT* out, int flags) {
    if (!v || !v->text || !out) return 0;
    int64_t n = view_line_of_pos(v, pos);
    if (n <= 0 || n < v->toprow) return 0;
    const DISPLINE* r = view_line(v, n, 0);
    if (!r || pos < int64_t(r->pos)) return 0;
    draw_get_dc(v);
    int64_t q, P;
    row_origin(v, r, &q, &P);
    int64_t off = std::min<int64_t>(pos - int64_t(r->pos), int64_t(r->len));
    POINT at{};
    line_y(v, n, &at);
    int32_t y = v->rd.topmargin + at.y;
    int32_t x = v->rd.leftmargin + at.x + int32_t(draw_line(v, q, P, DRAWOP_OFFSET_X, n, r, intptr_t(off)));
    x += v->scrollx;
    y += v->headerh + draw_top_offset(v) - v->rd.inlinescroll;
    x = view_dev_to_screen(v, x);
    // A vertical window's frame is turned already: x runs along the column, as the caret's.
    zoom_point(v, &x, &y);
    POINT p{x, y};
    if (flags & 1) client_to_screen(v, &p);
    draw_release_dc(v);
    *out = p;
    return n;
}

int caret_field_point(HVIEW v, POINT* out) {
    if (!v || !v->text || !out) return 0;
    const DISPLINE* r = caret_rec(v);
    if (!r || !view_line_visible(v, r)) return 0;
    // The fourth field begins after the line's third TAB; without one, the line's start.
    int64_t off = 0;
    int tabs = 0;
    for (int64_t k = 0; k < int64_t(r->len);) {
        const char* c = text_posptr(v->text, int64_t(r->pos) + k);
        if (!c || *c == '\r' || *c == '\n') break;
        int n = text_chrlen(c);
        k += n > 0 ? n : 1;
        if (*c == '\t' && ++tabs == 3) {
            off = k;
            break;
        }
    }
    draw_get_dc(v);
    int64_t q, P;
    row_origin(v, r, &q, &P);
    int64_t n = v->caretdisp;
    POINT at{};
    line_y(v, n, &at);
    int32_t y = v->rd.topmargin + at.y + (r->height ? r->height : v->lineheight);
    int32_t x = v->rd.leftmargin + at.x + int32_t(draw_line(v, q, P, DRAWOP_OFFSET_X, n, r, intptr_t(off)));
    x = view_dev_to_screen(v, x + v->scrollx);
    y += v->headerh + draw_top_offset(v) - v->rd.inlinescroll;
    zoom_point(v, &x, &y);
    POINT p{x, y};
    client_to_screen(v, &p);
    draw_release_dc(v);
    *out = p;
    return 1;
}
