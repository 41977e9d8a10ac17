#include "draw/drawpaint.h"

#include <algorithm>

#include "draw/draw.h"
#include "draw/drawframe.h"
#include "draw/drawline.h"
#include "draw/drawlist.h"
#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "draw/drawsheet.h"
#include "draw/pagegeom.h"
#include "edit/caret.h"
#include "edit/vcmd.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/textout.h"
#include "markup/syncolor.h"
#include "markup/synset.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "edit/caretrect.h"
#include "edit/viewscroll.h"
#include "view/layout.h"
#include "view/rowtext.h"

namespace {
constexpr int32_t kDiaryKind = 5101250;
constexpr int32_t kNoColTopKind = 15775116;

PAINTLINEHOOK g_hook = nullptr;

bool full_paint(int c) { return c == PAINT_ALL || c == PAINT_RECT; }
bool line_paint(int c) { return c == PAINT_LINES || c == PAINT_TAIL; }
bool painting(int c) { return full_paint(c) || line_paint(c); }
bool header_code(int c) { return c == PAINT_ALL || c == PAINT_RECT || c == PAINT_TAIL; }

int32_t unit(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
int32_t pitch(HVIEW v) { return v->linepitch ? v->linepitch : v->lineheight ? v->lineheight : 16; }
bool hidden(const DISPLINE* r) { return (r->flags & (DLF_HIDDEN | DLF_INFOLD)) != 0; }

struct Walk {
    HVIEW v = nullptr;
    HDC dc = nullptr;
    int code = 0;
    intptr_t a = 0, b = 0;
    void* p = nullptr;
    int64_t top = 1, n = 1;
    int64_t visible = 0;
    int64_t fullcount = 0;
    bool endreached = false;
    bool found = false;
    bool fills = false;
    bool prefilled = false;  // a full paint cleared its area before the lines
    bool foldview = false;
    int32_t lasttop = 0;  // top of the last line walked in the column
    int count = 1;       // columns in force
    int32_t H = 0, B = 0, Y = 0;
    int32_t y = 0, offs = 0;
    int64_t colfirst = 1;
    int64_t result = 0;
    DISPLINE phantom{};
    // The update rectangle or the hit point in the current row's coordinates.
    int32_t rl = 0, rt = 0, rr = 0, rb = 0;
    int32_t hx = 0, hy = 0;
    RECT rect{};

    int32_t limit() const { return H + v->rd.inlinescroll; }
    bool last_column() const { return v->rd.colindex + 1 >= count; }
};

// A page shown on screen: its sheet is painted whole before the lines, and a line's own fill
// stays on the page's text area.
bool screen_page(HVIEW v) { return v->pagelayout && !v->printjob && !v->pdfdc && v->hwnd; }

// Row origin: margins, scroll shifts and the row's offset. In vertical writing the window's
// vertical mode turns client coordinates, so the origin is given in the same along/across terms.
void set_origin(Walk& w) {
    HVIEW v = w.v;
    int32_t along = v->rd.leftmargin + (v->rd.fixedorigin ? 0 : v->rd.hshift);
    int32_t across = v->rd.topmargin + v->rd.vshift + w.Y - v->rd.inlinescroll;
    if (v->rd.twopages && w.v->rd.spread) {
        if (v->vertical) across += view_lineheight_n(v, v->rd.spread);
        else along += view_lineheight_n(v, v->rd.spread);
    }
    // A page on screen is zoomed whole, its margins with it; the window zooms what is drawn
    // about the origin but not the origin itself.
    if (v->pagelayout && !v->printjob && !v->pdfdc) {
        along = draw_zoom(v, along);
        across = draw_zoom(v, across);
    }
    if (v->vertical) across += draw_topbar_height(v);
    else across += draw_top_offset(v);
    along = view_dev_to_screen(v, along);
    v->rd.rowx0 = along;
    v->rd.rowy0 = across;
    if (w.dc && (painting(w.code))) SetViewportOrgEx(w.dc, along, across, nullptr);
}

// Window point or rectangle edge into the row's along (x) and across (y) coordinates. A vertical
// view's client coordinates are already turned (x down the column, y leftwards from the right
// edge), as its mouse points and update rectangles come.
void to_row(const Walk& w, int32_t wx, int32_t wy, int32_t* x, int32_t* y) {
    *x = wx - w.v->rd.rowx0;
    *y = wy - w.v->rd.rowy0;
}

void convert_inputs(Walk& w) {
    if (w.code == PAINT_RECT) {
        int32_t x0, y0, x1, y1;
        to_row(w, w.rect.left, w.rect.top, &x0, &y0);
        to_row(w, w.rect.right, w.rect.bottom, &x1, &y1);
        w.rl = std::min(x0, x1), w.rr = std::max(x0, x1);
        w.rt = std::min(y0, y1), w.rb = std::max(y0, y1);
    } else if (w.code == PAINT_HIT_LINE) {
        // A zoomed window gives its points divided by the zoom, while the page's row origin is
        // zoomed on screen: it is taken back to the window's terms first.
        if (screen_page(w.v)) {
            w.hx = int32_t(w.a) - draw_unzoom(w.v, w.v->rd.rowx0);
            w.hy = int32_t(w.b) - draw_unzoom(w.v, w.v->rd.rowy0);
        } else {
            to_row(w, int32_t(w.a), int32_t(w.b), &w.hx, &w.hy);
        }
    }
}

void fill_state0(Walk& w, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool columns) {
    HVIEW v = w.v;
    if (screen_page(v)) {
        x1 = std::min(x1, draw_sheet_text_along(v));
        y1 = std::min(y1, w.H);
    }
    if (!w.fills || x1 <= x0 || y1 <= y0) return;
    draw_set_color_state(v, 0);
    int32_t u = unit(v);
    if (columns) draw_fill_columns(v, x0 * u, y0, x1 * u, y1, 5);
    else draw_fill_frames(v, x0 * u, y0, x1 * u, y1, 1);
}

// The rest of the current column below y.
void fill_rest(Walk& w) {
    HVIEW v = w.v;
    if (w.prefilled) return;
    int c = v->rd.colindex;
    fill_state0(w, c == 0 ? 0 : draw_column_x(v, c), w.y, draw_column_x(v, c + 1), std::max(w.B, w.H), true);
}

void next_column(Walk& w) {
    HVIEW v = w.v;
    v->rd.colindex++;
    draw_column_enter(v, painting(w.code));
    w.y = v->drawtop;
    w.offs = v->rd.listpaging ? w.y : view_column_y(v, v->rd.colindex);
    w.colfirst = w.n;
    v->rd.pflags |= PF_COLTOP;
}

bool in_range(const Walk& w, int64_t n) {
    return uint64_t(n) >= uint64_t(w.a) && uint64_t(n) <= uint64_t(w.b);
}

void draw_one(Walk& w, const DISPLINE* rec, bool isphantom) {
    HVIEW v = w.v;
    int c = v->rd.colindex;
    int32_t h = rec->height;
    int32_t cx = draw_column_x(v, c), nx = draw_column_x(v, c + 1);
    view_column_span(v, &cx, &nx);
    if (w.code == PAINT_RECT) {
        int32_t x0 = cx, x1 = nx;
        view_column_span(v, &x0, &x1);
        bool lastpaged = v->rd.listpaging && w.last_column();
        if (!lastpaged && (x1 <= w.rl || x0 >= w.rr || w.y + h <= w.rt || w.y >= w.rb)) return;
    }
    if (!isphantom && v->rd.heldline && v->rd.heldline == w.n) return;
    if (v->printlayout && v->printjob && h == 0) return;
    ROWTEXT lend(v, rec);
    OWNROW words(v, rec);
    rec = words.row();
    HTEXT t = v->text;
    int64_t q = text_physpos(t, int64_t(rec->pos));
    int64_t P = v->hexbytes || v->kind == kNoColTopKind ? -1 : text_linestart(t, q);
    v->drawheight = h;
    v->rd.ascent = rec->ascent ? rec->ascent : v->ascent;
    v->rd.descent = rec->descent;
    v->drawtop = w.y;
    // Printing builds the colouring of every line before the page is drawn; painting leaves it
    // to the renderer, which colours a text line once for all its rows.
    if (w.code == PAINT_PRINT && v->rules && !(rec->flags & DLF_RUNS) && syn_applies(v)) syn_color_row(v, w.n);
    if (h == 0 || w.code == PAINT_PRINT) return;
    if (v->rd.headskip && v->printdc && rec->level) return;
    // The renderer draws only text: a line paint clears the line's band first (a full paint
    // cleared its whole area), since the view keeps what it drew last.
    if (!w.prefilled) fill_state0(w, c == 0 ? 0 : cx, w.y, nx, w.y + h, false);
    if (w.fills && w.n == v->caretdisp && draw_list_marks_caret_row(v)) {
        draw_set_color_state(v, CS_SELECTED);
        draw_fill_frames(v, (c == 0 ? 0 : cx) * unit(v), w.y, nx * unit(v), w.y + h, 1);
        draw_set_color_state(v, 0);
    }
    bool lastfit = int64_t(w.y) + h + pitch(v) > w.limit() ||
                   (int64_t(rec->pos + rec->len) >= text_len(t) && !(rec->flags & DLF_EOL));
    if (lastfit) v->rd.pflags |= PF_LASTFIT;
    else v->rd.pflags &= ~PF_LASTFIT;
    // The page writer takes x from the paper's edge: a PDF job's text stands after the margin.
    intptr_t arg = intptr_t(cx + (v->printjob && v->pdfdc ? v->rd.printleft : 0)) * unit(v);
    // Ruled lines go over the background and under the text; the caret's line gets its
    // underline across the column.
    v->rd.underline = draw_underline_y(v);
    draw_rule_lines(v, cx, -1, -1, -1);
    if (v->rd.caretunder && w.n == v->caretdisp)
        draw_caret_underline(v, draw_column_right(v, c) * unit(v), -1, -1, v->rd.underline);
    draw_column_frame_clip(v, CFC_CLIPRIGHT);
    if (v->rd.stylepass) draw_line(v, q, P, DRAWOP_PREPASS, w.n, rec, arg);
    if (!v->rd.nolinetext) {
        if (g_hook) g_hook(v, w.n, c, w.y);
        draw_line(v, q, P, DRAWOP_DRAW, w.n, rec, arg);
        if (v->rd.overdraw) draw_line(v, q, P, DRAWOP_OVERDRAW, w.n, rec, arg);
    }
    v->rd.colorarg = 0;
    bool styled = layout_text_styled(t) != 0;
    if (!v->hexbytes && !v->largedoc && (styled || (v->rd.markmode && v->rd.markcount)))
        draw_line(v, q, P, DRAWOP_MARKS, w.n, rec, arg);
    if (v->styleruns) {
        text_free(v->styleruns);
        v->styleruns = nullptr;
    }
    draw_column_frame_clip(v, CFC_CLEAR);
    v->rd.daystyle = 0;
}

// The hit test of one walked line; true when it answered.
bool hit_line(Walk& w, const DISPLINE* rec) {
    HVIEW v = w.v;
    int c = v->rd.colindex;
    const int32_t vx = draw_column_x(v, c);
    int32_t x0 = vx, x1 = draw_column_x(v, c + 1);
    view_column_span(v, &x0, &x1);
    const int32_t right = draw_column_right(v, c) - (vx - x0);
    x0 = view_dev_to_screen(v, x0);
    x1 = view_dev_to_screen(v, x1);
    if ((c != 0 && w.hx < x0) || w.hx >= x1) return false;
    if (w.hy >= w.y + rec->height) return false;
    // Items side by side: a band lower holds none of the points above it.
    if (v->rd.listpaging && w.hy < w.y) return false;
    auto* out = static_cast<POINT*>(w.p);
    if (out) {
        out->x = w.hx - x0;
        out->y = w.hy - w.y;
        if (w.hx > view_dev_to_screen(v, right)) out->y = -1;
    }
    w.result = w.n;
    w.found = true;
    return true;
}

// The row ends with no further column for the line at n.
void no_further_column(Walk& w, bool lastrow) {
    HVIEW v = w.v;
    if (w.code == PAINT_HIT_LINE) {
        int c = v->rd.colindex;
        bool within = (c == 0 || w.hx >= draw_column_x(v, c)) && w.hx < draw_column_x(v, c + 1);
        if (within && v->kind != kDiaryKind && !v->rd.printpreview && !(v->rd.twopages && v->pagelayout) && lastrow &&
            w.n > w.colfirst) {
            w.result = w.n - 1;
            w.found = true;
            if (auto* out = static_cast<POINT*>(w.p)) *out = {w.hx - draw_column_x(v, c), w.hy - w.lasttop};
        }
        return;
    }
    w.y = w.B;
}

// Column break of the cut check: the line at n goes to the next column. false: the row ended.
bool column_break(Walk& w, bool lastrow) {
    HVIEW v = w.v;
    if (v->rd.colindex == 0) v->rd.col0end = w.y;
    if (w.fills) {
        fill_rest(w);
        draw_column_frame(v);
    }
    if (w.last_column()) {
        no_further_column(w, lastrow);
        return false;
    }
    next_column(w);
    return true;
}

const DISPLINE* fetch(Walk& w) {
    HVIEW v = w.v;
    if (v->rd.pflags & PF_PHANTOM) return &w.phantom;
    const DISPLINE* r = view_line(v, w.n, v->freeze ? 0 : 1);
    if (r) return r;
    if (v->rd.filltobottom && painting(w.code)) {
        const DISPLINE* last = view_line(v, view_line_total(v), 0);
        if (last) w.phantom = *last;
        // The phantom is an empty line at the text's end: backgrounds and rules, no text.
        w.phantom.pos = uint64_t(text_len(v->text));
        w.phantom.len = 0;
        w.phantom.height = uint16_t(std::max(pitch(v), 1));
        w.phantom.flags &= ~(DLF_HIDDEN | DLF_INFOLD);
        w.phantom.runs = nullptr;
        w.phantom.cellw = nullptr;
        w.phantom.extra = 0;
        v->rd.pflags |= PF_PHANTOM;
        return &w.phantom;
    }
    return nullptr;
}

// The line loop of one row.
void line_loop(Walk& w, bool lastrow) {
    HVIEW v = w.v;
    bool pagemode = v->rd.pagemodes || v->rd.fixedlines;
    int visible_in_row = 0;
    for (;;) {
        const DISPLINE* rec = fetch(w);
        if (!rec) {
            w.endreached = true;
            v->rd.pflags |= PF_EOT;
            v->rd.endshown = 1;
            if (v->rd.colindex == 0) v->rd.col0end = w.y;
            if (w.fills) draw_column_frames(v);
            return;
        }
        bool isphantom = rec == &w.phantom;
        bool breakafter = false, forced = false;
        if (pagemode && !isphantom && (layout_text_styled(v->text) || v->headmarks)) {
            int extend = v->freeze ? 0 : 1;
            const DISPLINE* n1 = view_line(v, w.n + 1, extend);
            if (n1) {
                breakafter = (n1->kindbits & DLK_BREAKBEFORE) != 0;
                forced = v->printlayout && hidden(n1) && (n1->kindbits & DLK_PAGEBREAK);
                // A heading is not left alone at the bottom of a column.
                if (v->rd.keepheads && w.y && (n1->flags & DLF_HEAD) && !breakafter && !forced) {
                    int64_t pos1 = int64_t(n1->pos), h1 = n1->height;
                    const DISPLINE* n2 = view_line(v, w.n + 2, extend);
                    int64_t h2 = n2 ? n2->height : 0;
                    const DISPLINE* r0 = view_line(v, w.n, 0);
                    if (n2 && r0 && layout_heading_level(v->text, pos1) &&
                        w.limit() < int64_t(w.y) + r0->height + h1 + h2)
                        breakafter = true;
                }
            }
            // The look-ahead may have moved the table.
            rec = view_line(v, w.n, 0);
            if (!rec) continue;
        }
        if (hidden(rec)) {
            if (w.code == PAINT_LINE_Y && w.n - w.top >= w.a) {
                w.found = true;
                return;
            }
            w.n++;
            continue;
        }
        if (v->rd.singleline && ++visible_in_row > 1) {
            w.endreached = true;
            return;
        }
        w.visible++;
        v->rd.spreadlines++;
        DISPLINE* own = isphantom ? nullptr : const_cast<DISPLINE*>(rec);
        if (own && v->kind != kDiaryKind && v->kind != kNoColTopKind) {
            if (w.y == 0) own->kindbits |= DLK_COLTOP;
            else own->kindbits &= ~DLK_COLTOP;
        }
        int32_t h = rec->height;
        bool cutcheck = !v->rd.listpaging && (pagemode || (v->rd.keepwhole && (h <= 3 * pitch(v) || w.count >= 2) && !caret_pixel_scroll_on(v)));
        if (cutcheck && w.y != 0 && ((v->kind != kDiaryKind && int64_t(w.y) + h > w.limit()) ||
                                     (own && (own->kindbits & DLK_COLTOP) && v->kind == kDiaryKind))) {
            if (!column_break(w, lastrow)) return;
            continue;
        }
        // A fold view shows one heading's section: the next visible heading ends it.
        if (w.foldview && (w.y >= 1 || v->rd.colindex) && (rec->flags & DLF_HEAD) && rec->level) {
            w.endreached = true;
            v->rd.pflags |= PF_EOT;
            if (w.fills) draw_column_frame(v);
            return;
        }
        if (w.code == PAINT_LINE_Y && w.n - w.top == w.a) {
            w.found = true;
            return;
        }
        if (full_paint(w.code) || w.code == PAINT_PRINT || isphantom || (line_paint(w.code) && in_range(w, w.n))) {
            draw_one(w, rec, isphantom);
            // Drawing may have moved the table.
            if (!isphantom) {
                own = view_line(v, w.n, 0);
                if (!own) return;
                rec = own;
            }
        }
        if (w.code == PAINT_HIT_LINE && hit_line(w, rec)) return;
        w.lasttop = w.y;
        w.y += h;
        w.offs += h;
        if (w.code == PAINT_COUNT_FULL && h && w.y <= w.limit()) w.fullcount++;
        if (v->rd.listpaging) {
            // Every item has a column of its own; the last one ends the walk.
            w.n++;
            if (!w.last_column()) {
                next_column(w);
                if (w.y < w.limit()) continue;
                return;  // the next band lies below the window
            }
            w.endreached = true;
            v->rd.pflags |= PF_EOT;
            v->rd.endshown = 1;
            if (w.fills) draw_column_frames(v);
            return;
        }
        if (pagemode && ((own && (own->kindbits & DLK_PAGEBREAK)) || forced)) {
            w.endreached = true;
            w.n++;
            if (w.fills) draw_column_frames(v);
            return;
        }
        if (v->kind != kDiaryKind && (w.y >= w.limit() || breakafter)) {
            if (w.last_column()) {
                if (w.fills) draw_column_frame(v);
                if (w.y == w.limit() || breakafter || w.y == h) w.n++;
                if (breakafter) w.endreached = true;
                return;
            }
            if (v->rd.colindex == 0) v->rd.col0end = w.y;
            fill_rest(w);
            w.n++;
            next_column(w);
            continue;
        }
        v->rd.pflags &= ~PF_COLTOP;
        w.n++;
    }
}

// Column height and row bottom of the spread page.
void page_extent(Walk& w) {
    HVIEW v = w.v;
    w.H = v->rd.rowheight > 0 ? v->rd.rowheight : view_usable_extent(v);
    if (v->rd.fixedlines) {
        w.H = w.B = v->rd.linesperpage * pitch(v);
        return;
    }
    w.B = view_text_extent(v) - v->rd.vshift;
    if (v->printdc && !v->pagelayout && v->rd.paperh) w.B = std::max(v->vertical ? v->rd.paperw : v->rd.paperh, w.B);
}

void tail(Walk& w) {
    HVIEW v = w.v;
    if (w.prefilled) {
        draw_column_frames(v);
        return;
    }
    int c = v->rd.colindex;
    int32_t end = view_text_extent(v) - v->rd.vshift + v->rd.smoothscroll;
    fill_state0(w, c == 0 ? 0 : draw_column_x(v, c), w.y + v->rd.smoothscroll, draw_column_x(v, c + 1), end, false);
    fill_state0(w, draw_column_x(v, c + 1), 0, draw_column_x(v, w.count), end, false);
    draw_column_frames(v);
}

int64_t walk(HVIEW v, HDC dc, int code, intptr_t a, intptr_t b, void* p) {
    Walk w;
    w.v = v;
    w.dc = dc;
    w.code = code;
    w.a = a;
    w.b = b;
    w.p = p;
    if (code == PAINT_RECT && a) w.rect = *reinterpret_cast<const RECT*>(a);
    w.fills = painting(code) && !v->printjob;
    v->rd.listpaging = draw_list_side_by_side(v) ? 1 : 0;
    if (v->rd.listpaging) draw_list_hold(v, 1);
    w.top = std::max<int64_t>(v->toprow, 1);
    w.n = w.top;
    // A list side by side has a column per item.
    w.count = v->rd.listpaging ? std::max(draw_list_item_x(v, INT32_MAX, 4), 1) : view_column_count(v);
    w.colfirst = w.n;
    v->rd.spreadlines = 0;
    view_diary_weeks(v, code == PAINT_COUNT_DIARY);
    w.foldview = vcmd_is_fold_view(v, nullptr) != 0;
    bool forcetail = full_paint(code) && (v->rd.pagemodes || w.foldview || view_top_line_tall(v));
    bool skip = line_paint(code) && code != PAINT_TAIL && uint64_t(b) < uint64_t(w.top);
    int spreads = v->rd.twopages ? 2 : 1;
    for (int sp = 0; sp < spreads && !skip && !w.found; sp++) {
        v->rd.spread = uint8_t(sp);
        if (sp == 1) v->rd.page2first = w.n;
        page_extent(w);
        int rows = std::max(v->rd.rows, 1);
        for (int r = 0; r < rows && !w.found; r++) {
            v->rd.colindex = 0;
            draw_column_enter(v, 0);
            // The caret's record holds the pixels of the top line scrolled away; every scroll
            // path writes it there.
            w.y = -v->vc.toppx;
            w.offs = w.y;
            w.colfirst = w.n;
            v->rd.pflags |= PF_COLTOP;
            w.Y = 0;
            if (rows >= 2) {
                w.Y = view_row_y(v, r);
                int32_t bottom = view_row_y(v, r + 1);
                if (r + 1 == rows) bottom = std::max(bottom, view_text_extent(v));
                w.B = std::max(bottom - w.Y, 0);
                w.H = std::min(w.H, w.B);
            }
            set_origin(w);
            convert_inputs(w);
            if (r == 0 && sp == 0 && w.fills && full_paint(code) && screen_page(v)) draw_sheet_under(v);
            else if (r == 0 && sp == 0 && code != PAINT_HIT_LINE && (full_paint(code) || (line_paint(code) && layout_text_styled(v->text))))
                draw_top_area(v);
            if (w.fills && v->rd.leftmargin && !v->rd.printpreview) {
                POINT old{};
                SetViewportOrgEx(w.dc, v->rd.rowx0 - v->rd.leftmargin - (v->rd.fixedorigin ? 0 : v->rd.hshift), v->rd.rowy0, &old);
                fill_state0(w, 0, 0, v->rd.leftmargin + v->rd.hshift, view_text_extent(v), false);
                SetViewportOrgEx(w.dc, old.x, old.y, nullptr);
            }
            // A full paint clears the row's area (or the update rectangle's part of it) once, so
            // that the rules a line draws on its last row stay when the next line is drawn.
            if (w.fills && full_paint(code) && screen_page(v)) {
                w.prefilled = true;
            } else if (w.fills && full_paint(code)) {
                int32_t x0 = 0, y0 = 0, x1 = draw_column_x(v, w.count), y1 = std::max(w.B, w.H);
                if (v->rd.listpaging) x1 = draw_list_band_width(v);  // the bands' x are virtual
                if (code == PAINT_RECT) {
                    x0 = std::max(x0, w.rl), x1 = std::min(x1, w.rr);
                    y0 = std::max(y0, w.rt), y1 = std::min(y1, w.rb);
                }
                fill_state0(w, x0, y0, x1, y1, false);
                w.prefilled = true;
            }
            line_loop(w, r + 1 == rows);
            if (w.found || w.endreached) break;
        }
        if (sp == 0 && spreads == 2 && !w.found) {
            if (w.fills && (w.endreached || code == PAINT_TAIL || forcetail)) tail(w);
            if (header_code(code)) draw_header_footer(v, w.n);
        }
        if (w.endreached && !v->rd.twopages) break;
    }
    // Results.
    switch (code) {
    case PAINT_COUNT_FULL: w.result = w.fullcount; break;
    case PAINT_LINE_Y:
        if (w.found) {
            w.result = w.offs;
            v->rd.pflags &= ~PF_NOTSHOWN;
            v->rd.foundy = w.Y + w.y;
            if (v->rd.twopages && v->rd.spread) v->rd.foundy += view_lineheight_n(v, v->rd.spread);
            v->rd.pflags = (v->rd.pflags & ~PF_PARITY) | ((w.y & 1) ? uint32_t(PF_PARITY) : 0u);
            v->rd.foundspread = v->rd.spread;
            v->rd.foundcount = v->rd.spreadlines;
            v->rd.foundcolfirst = w.colfirst;
        } else {
            w.result = view_column_y(v, w.count);
            v->rd.pflags |= PF_NOTSHOWN;
            v->rd.foundy = view_text_extent(v);
            v->rd.pflags = (v->rd.pflags & ~PF_PARITY) | ((v->rd.foundy & 1) ? uint32_t(PF_PARITY) : 0u);
            v->rd.foundspread = v->rd.foundcount = 0;
        }
        break;
    case PAINT_HIT_LINE:
        if (!w.found) w.result = 0;
        break;
    default: w.result = skip ? 0 : w.n - w.top; break;
    }
    // After the walk.
    v->rd.override = 0;
    v->rd.pflags &= ~PF_BEFOREFIRST;
    if (w.fills && !skip) {
        if (w.endreached || code == PAINT_TAIL || forcetail) tail(w);
        else if (code == PAINT_ALL) draw_column_frames(v);
    }
    if (painting(code) && w.visible == 0) v->drawheight = v->lineheight;
    if (v->printdc && header_code(code)) draw_header_footer(v, w.n);
    if (v->pagelayout && full_paint(code)) draw_sheet(v);
    if (w.dc && painting(code)) SetViewportOrgEx(w.dc, 0, 0, nullptr);
    v->rd.lastcolx = v->rd.leftmargin + v->drawcolx;
    v->rd.lastcol = uint8_t(v->rd.colindex);
    v->drawcolx = 0;
    v->rd.colindex = 0;
    v->rd.pflags &= ~PF_PHANTOM;
    v->rd.spread = 0;
    v->rd.spreadlines = 0;
    if (painting(code) && v->rd.caretguide && w.dc) {
        POINT pt{};
        caret_client_point(v, &pt);
        HPEN pen = CreatePen(0, 1, v->rd.guidecolor);
        HGDIOBJ old = SelectObject(w.dc, pen);
        MoveToEx(w.dc, pt.x, 0, nullptr);
        LineTo(w.dc, pt.x, view_text_extent(v));
        draw_unselect(w.dc, old, pen);
        DeleteObject(pen);
    }
    if (v->rd.listpaging) draw_list_hold(v, 0);
    return w.result;
}

// The hovered line, recomputed from the mouse pointer: the caret line, when the pointer is on
// it beyond its lead.
void hover(HVIEW v) {
    v->rd.hover = 0;
    POINT pt{};
    RECT wr{};
    if (v->hwnd && GetCursorPos(&pt)) {
        GetWindowRect(v->hwnd, &wr);
        bool inside = pt.x >= wr.left && pt.x < wr.right && pt.y >= wr.top && pt.y < wr.bottom;
        if (inside || WindowFromPoint(pt) == v->hwnd) {
            POINT c{pt.x - wr.left, pt.y - wr.top}, in{};
            if (v->vertical) c = {c.y, wr.right - wr.left - 1 - c.x};  // the view's turned coordinates
            int64_t m = view_hittest(v, &c, &in, 0);
            const DISPLINE* r = m ? view_line(v, m, 0) : nullptr;
            int32_t along = c.x;
            if (r && m == v->caretdisp &&
                along >= v->rd.lastcolx + v->columngap / 2 + r->leadw - v->rd.hoverinset)
                v->rd.hover = uint8_t(m & 0xFF);
        }
    }
    if (!v->rd.hover) v->rd.hovershown = 0;
}
}  // namespace

int64_t draw_paint(HVIEW v, int code, intptr_t a, intptr_t b, void* p) {
    if (!v || !v->text || v->text->bulk) return 0;
    if (v->rd.layoutbusy || v->layingout) return 0;
    if (v->rd.suppress) return 0;
    if (painting(code) && (v->redrawlock || v->text->freeze || v->rd.pblock)) {
        v->repaintreq = 1;
        return 0;
    }
    // The routines the walk calls move the text's cursor.
    int64_t cur = text_getcur(v->text);
    v->rd.depth++;
    HDC dc = draw_get_dc(v);
    bool caret = painting(code) && v->hwnd && v->caretuse && v->focusmark;
    if (caret) HideCaret(v->hwnd);
    v->rd.pflags &= ~PF_EOT;
    if (code == PAINT_HIT_LINE) v->rd.hitbits = 0;
    if (painting(code)) {
        if (v->rd.pagemodes || v->printdc) vcmd_page_number(v);
        draw_set_color_state(v, 0);
        if (v->rd.hovermode == 2) hover(v);
    }
    int64_t r = walk(v, dc, code, a, b, p);
    if (painting(code)) draw_list_frame(v);
    draw_release_dc(v);
    v->rd.depth--;
    if (caret) ShowCaret(v->hwnd);
    text_setcur(v->text, cur);
    return r;
}

int32_t view_line_y(HVIEW v, int64_t k) { return v ? int32_t(draw_paint(v, PAINT_LINE_Y, intptr_t(k))) : 0; }

int64_t view_hittest(HVIEW v, const POINT* pt, POINT* out, int) {
    if (!v || !pt) return 0;
    return draw_paint(v, PAINT_HIT_LINE, pt->x, pt->y, out);
}

int64_t view_month_linecount(HVIEW v) { return v ? draw_paint(v, PAINT_COUNT_DIARY) : 0; }

void draw_paint_set_hook(PAINTLINEHOOK hook) { g_hook = hook; }
