// The drawing side of draw_line: DRAW, OVERDRAW, MARKS and PREPASS over the units of one row.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/mem.h"
#include "draw/drawcss.h"
#include "draw/drawhtml.h"
#include "draw/drawimage.h"
#include "draw/drawline.h"
#include "draw/drawlist.h"
#include "draw/drawmarks.h"
#include "draw/drawprop.h"
#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "draw/drawtag.h"
#include "draw/drawwalk.h"
#include "edit/clip.h"
#include "edit/sel.h"
#include "draw/htmlview.h"
#include "host/gdi.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "markup/rtable.h"
#include "markup/syncolor.h"
#include "markup/synrule.h"
#include "markup/tagrec.h"
#include "view/ovw.h"
#include "view/pdfroads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/font.h"

namespace drawwalk {

namespace {

constexpr int kTransparent = 1, kOpaque = 2;

// The style a character is drawn in; font: a span's own font (null: the row's).
struct Look {
    uint32_t fg, bg;
    bool opaque, bold;
    VIEWFONT* font = nullptr;
    bool under = false;  // an HTML row's "<u>"
    bool operator==(const Look&) const = default;
};

// The colour runs of a row (offsets from the row's start), looked up in order. A row of a line
// that an open region (a comment carried from an earlier line) runs into starts in the region
// rule's style, over the line's own runs of that rule and of the rules after it, up to `inregion`.
struct Runs {
    const SYNRUN* first = nullptr;
    int64_t n = 0, i = 0;
    HVIEW v = nullptr;
    SYNRUN region{};
    int64_t inregion = 0;

    const SYNRUN* at(int64_t off) {
        if (off < inregion) return &region;
        while (i < n && int64_t(first[i].start + first[i].len) <= off) i++;
        if (i < n && int64_t(first[i].start) <= off) return &first[i];
        return nullptr;
    }
    bool highlight(const SYNRUN* r) const {
        for (const COLORRULE* c = v->currules; c; c = c->next)
            if (c->index == r->index) return c->kind == RULE_HIGHLIGHT;
        return false;
    }
};

// Where a run of a rule listed before the region's ends the region's reach on a row: its start,
// or -1 when none does.
int64_t region_stop(const SYNRUN& style, const DISPLINE* d) {
    const SYNRUN* first = nullptr;
    const int64_t n = syn_row_runs(d, &first);
    for (int64_t k = 0; k < n; k++)
        if (first[k].index < style.index) return int64_t(first[k].start);
    return -1;
}

// The reach of a region carried into the row's text line: from the row's start to the returned
// offset (0 none, INT64_MAX the whole row).
int64_t region_reach(HVIEW v, int64_t row, const DISPLINE* d, SYNRUN* style) {
    std::vector<const DISPLINE*> before;  // rows of the text line above this one
    const DISPLINE* head = d;
    for (int64_t h = row; head && !(head->flags & DLF_HEAD) && h > 1 && before.size() < 4096;) {
        head = view_line(v, --h, 0);
        if (head) before.push_back(head);
    }
    if (!head) return 0;
    const int st = syn_start_state(head);
    if (st < 1 || st > SYN_MAXREGION) return 0;
    syn_rule_style(v, st, style);
    if (!(style->attr & 8)) return 0;  // no rule owns the region
    if (style->flags & SYNSTYLE_OVER) return INT64_MAX;
    for (const DISPLINE* b : before)
        if (region_stop(*style, b) >= 0) return 0;
    const int64_t stop = region_stop(*style, d);
    return stop < 0 ? INT64_MAX : stop;
}

// The runs of the record's row, colouring the row first when it has none yet.
Runs row_runs(HVIEW v, int64_t row, const DISPLINE* rec) {
    Runs r;
    r.v = v;
    if (!rec) return r;
    const DISPLINE* d = rec;
    if (v->rules && !(rec->flags & DLF_RUNS) && row > 0 && syn_color_row(v, row)) {
        const DISPLINE* live = view_line(v, row, 0);
        if (live && live->pos == rec->pos) d = live;
    }
    r.n = syn_row_runs(d, &r.first);
    if (v->rules && row > 0) r.inregion = region_reach(v, row, d, &r.region);
    return r;
}

// The frame character's row state of a ruled table, when the view draws frames.
bool frame_row(HVIEW v, const Meter& ms, int64_t q) {
    if (!v->frameline || q >= ms.end) return false;
    DRAWSTATE probe{};
    char tmp[10];
    return rtable_box_len(ms.t, ms.bytes(q, tmp), &probe) > 0;
}

// The start of the text line after the row's, or -1 when the row does not end its line.
int64_t next_line(HVIEW v, const DISPLINE* rec, bool eol) {
    if (!rec || !eol) return -1;
    int64_t n = int64_t(rec->pos + rec->len);
    return n < text_len(v->text) ? n : -1;
}

// One row drawn through the host's text batch: pieces of adjacent characters of one look go out
// as one TextOut each, and a gap (a TAB, a cell, a reading wider than its base) flushes the batch,
// so that the next piece starts a platform line of its own at its own x. The host lays a line out
// at the font's own advances, so under letter spacing every character is a piece of its own.
struct Painter {
    HVIEW v;
    HDC dc;
    int32_t top;   // y of the text's top (px)
    int64_t base;  // x units where the row's text begins
    bool second;   // the overdraw pass: bold pieces again, one pixel on
    bool spaced;   // letter spacing: no two characters share a host line
    std::vector<uint16_t> piece;
    int64_t piecex = 0, nextx = -1;
    Look look{};
    bool any = false;

    void send() {
        if (piece.empty()) return;
        if (draw_pdf_doc(v)) text_road(pdf_roads.fill_colour, v, look.fg);
        SetTextColor(dc, look.fg);
        SetBkMode(dc, look.opaque ? kOpaque : kTransparent);
        // A highlighted piece's background is its own: the cell fills after it take the row's.
        const uint32_t rowbg = GetBkColor(dc);
        if (look.opaque) SetBkColor(dc, look.bg);
        int64_t x = base + piecex + (second ? v->unitscale : 0);
        // The batch takes the font it is flushed in: what it holds goes out before the switch,
        // and the span's piece before the row's font comes back. The page writer reads the
        // measuring font.
        HGDIOBJ rowfont = nullptr;
        VIEWFONT* measure = v->measurefont;
        if (look.font) {
            mac_textout_batch(dc, TOB_FLUSH);
            if (look.font->handle) rowfont = SelectObject(dc, look.font->handle);
            v->measurefont = look.font;
        }
        draw_textout(v, dc, int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)), top, piece.data(), int(piece.size()), nullptr, 0);
        if (look.font) {
            mac_textout_batch(dc, TOB_FLUSH);
            if (rowfont) SelectObject(dc, rowfont);
            v->measurefont = measure;
        }
        if (look.under && !second) underline(x, base + nextx);
        if (look.opaque) SetBkColor(dc, rowbg);
        SetBkMode(dc, kTransparent);
        piece.clear();
        any = true;
    }
    // A line one pixel under the baseline from x0 to x1 (x units), in the piece's colour.
    void underline(int64_t x0, int64_t x1) {
        HBRUSH b = CreateSolidBrush(look.fg);
        HGDIOBJ old = SelectObject(v->hwnd, b);
        const int32_t y = top + v->ascent + 1;
        draw_view_rect(v, int32_t(std::clamp<int64_t>(x0, INT32_MIN, INT32_MAX)), y,
                       int32_t(std::clamp<int64_t>(x1, INT32_MIN, INT32_MAX)), y + 1, 0);
        draw_unselect(v->hwnd, old, b);
        DeleteObject(b);
    }
    void gap() {
        send();
        if (any) mac_textout_batch(dc, TOB_FLUSH);
        any = false;
        nextx = -1;
    }
    // An upright run in vertical writing, drawn with the view's rotation suspended: centred across
    // the column on the line the upright glyphs stand on (55 % of the line height from the text's
    // top) and along it in the cell the run takes (x, w: its measured advance).
    void rotated(const uint16_t* u, int n, int64_t x, int64_t w, const Look& l) {
        gap();
        if (HTEXT doc = draw_pdf_doc(v)) {
            // The page writer stands the group upright itself: it is told the group's cross
            // offset, which centres the group's width on the column.
            const VIEWFONT* f = v->measurefont ? v->measurefont : v->curfont;
            const int32_t em = (f && f->size > 0 ? f->size : 120) * 12;
            text_road(pdf_roads.text_out, v, 0, 0, u, n, PDFT_MEASURE);
            text_road(pdf_roads.fill_colour, v, l.fg);
            v->uprightgroup = 1;
            v->uprightofs = em / 2 + text_road_or(0, pdf_roads.run_end, doc) / 2;
            draw_textout(v, dc, int32_t(std::clamp<int64_t>(base + x, INT32_MIN, INT32_MAX)), top, u, n, nullptr, 0);
            v->uprightgroup = 0;
            v->uprightofs = 0;
            any = false;
            return;
        }
        const int64_t sc = v->unitscale > 0 ? v->unitscale : 1;
        const int32_t L = mac_line_height(dc);
        const int32_t wr = draw_wtext_width(v, dc, u, n, nullptr, 0);
        // The host puts the run's left edge 135 % of the line height left of the text's top, plus
        // half the band, and its baseline 40 % of the line height below x.
        const int64_t half = std::max<int64_t>(0, int64_t(L) * sc * 80 / 100 - wr / 2);
        dc->bandstart = 0;
        dc->bandend = int32_t(std::min<int64_t>(2 * half, INT32_MAX));
        dc->bits2 |= WND2_ROTATED;
        SetTextColor(dc, l.fg);
        // The glyphs' middle (ascent 3/4, descent 1/4 of the line height) at the cell's middle.
        int64_t at = base + x + w / 2 - int64_t(L) * sc * 15 / 100 + (second ? sc : 0);
        draw_textout(v, dc, int32_t(std::clamp<int64_t>(at, INT32_MIN, INT32_MAX)), top, u, n, nullptr, 0);
        mac_textout_batch(dc, TOB_ENDROTATED);
        any = false;
    }
    void add(const uint16_t* u, int64_t n, int64_t x, int64_t w, const Look& l) {
        // The row is measured in its own font: a span's characters stand each at its measured x
        // (the page writer places every character of a piece at its own x already).
        const bool own = (l.font || look.font) && !draw_pdf_doc(v);
        if (x != nextx || spaced || own || l.font != look.font) gap();
        if (!piece.empty() && !(l == look)) send();
        if (piece.empty()) piecex = x;
        look = l;
        piece.insert(piece.end(), u, u + n);
        nextx = x + w;
    }
};

// The part of a row drawn selected: offsets [from, to) from the row's start.
struct RowSel {
    int64_t from = 0, to = 0;
    bool any() const { return to > from; }
    // A unit at off of len bytes is drawn selected when any of its bytes is: a character is
    // never drawn half selected.
    bool has(int64_t off, int64_t len) const { return off < to && off + std::max<int64_t>(len, 1) > from; }
};

// The selection's part of the record's row (row: its display line): the normalised range of a
// stream, the box's piece of the row, or the whole row of a marked line. Nothing when the
// selection is hidden, and nothing on paper or its preview.
RowSel row_selection(HVIEW v, int64_t row, const DISPLINE* rec) {
    RowSel rs;
    // A list's current item reads as selected: its text takes the selection's colours.
    if (row == v->caretdisp && rec->len > 0 && draw_list_marks_caret_row(v)) return RowSel{0, int64_t(rec->len)};
    if (!v->selmode || v->selhidden || v->printdc || v->pdfdc || v->printjob || v->rd.printpreview) return rs;
    const int64_t start = int64_t(rec->pos), end = start + int64_t(rec->len);
    int64_t a = 0, b = 0;
    if (v->selmode == SELMODE_MARKED) {
        if (!(rec->flags & DLF_MARKED)) return rs;
        a = start;
        b = end;
    } else if (v->selmode == SELMODE_BOX) {
        sel_normalise(v);
        // The box's measuring runs its own style pass: the row's pass stays the row's.
        HTEXT keep = v->styleruns;
        v->styleruns = nullptr;
        BOXPIECE pc{0, 0};
        const int in = sel_box_piece(v, row, &pc);
        if (v->styleruns) text_free(v->styleruns);
        v->styleruns = keep;
        if (!in || !pc.len) return rs;
        a = int64_t(pc.pos);
        b = int64_t(pc.pos + pc.len);
    } else {
        a = sel_start(v);
        b = sel_end(v);
    }
    a = std::max(a, start);
    b = std::min(b, end);
    if (a < b) rs = {a - start, b - start};
    return rs;
}

// The found range of the last search (the highlight style) in the record's row; nothing on paper.
RowSel row_found(HVIEW v, const DISPLINE* rec) {
    RowSel rs;
    if (!v->cb.hllen || v->printdc || v->pdfdc || v->printjob || v->rd.printpreview) return rs;
    const int64_t start = int64_t(rec->pos), end = start + int64_t(rec->len);
    const int64_t a = std::max(v->cb.hlpos, start), b = std::min(v->cb.hlpos + int64_t(v->cb.hllen), end);
    if (a < b) rs = {a - start, b - start};
    return rs;
}

// Fills the band of the row's selected units in colour state 1: from the first selected unit to
// the end of the last, and a space's width after the text for a selected line break.
void fill_selection(HVIEW v, HDC dc, const Meter& ms, int64_t p, int64_t ls, const DISPLINE* rec, int64_t to,
                    const RowSel& sel, int64_t arg, int32_t top, int32_t height) {
    Walk w(ms, p, ls, record_widths(v, rec), false);
    int64_t x = w.cells.lead, x0 = -1, x1 = -1;
    for (int64_t q = p; q < to;) {
        Unit u = w.at(q, x);
        if (u.kind == U_BREAK) {
            if (sel.has(q - p, u.len)) {
                if (x0 < 0) x0 = x;
                x1 = std::min(x + ms.minadv, kMaxX);
            }
            break;
        }
        if (u.w > 0 && sel.has(q - p, u.len)) {
            if (x0 < 0) x0 = x;
            x1 = std::min(x + u.w, kMaxX);
        }
        w.take(u, x);
        x = std::min(x + u.w, kMaxX);
        q += u.len;
    }
    if (x0 < 0 || x1 <= x0) return;
    const int prev = v->rd.colorstate;
    draw_set_color_state(v, CS_SELECTED);
    HBRUSH b = CreateSolidBrush(GetBkColor(dc));
    HGDIOBJ old = SelectObject(v->hwnd, b);
    auto at = [&](int64_t ux) { return int32_t(std::clamp<int64_t>(arg + ux, INT32_MIN, INT32_MAX)); };
    draw_view_rect(v, at(x0), top, at(x1), top + height, 0);
    draw_unselect(v->hwnd, old, b);
    DeleteObject(b);
    draw_set_color_state(v, prev);
}

// The inline tags of a row as they act on its text: their bold and colour, drawn nowhere (a
// tag takes no room in a row), and the renderer's state put back when the row is done. In a view
// that draws with a sheet the marks open and close inline elements, nested: the innermost
// colour and background win, bold and italic add up and give the characters a font of their own.
struct Tags {
    HVIEW v;
    HDC dc;
    const Meter& ms;
    int64_t base;
    int64_t fg = -1;  // the colour a "c" tag set, -1 none
    int64_t bg = -1;  // the background a sheet's span sets, -1 none
    uint32_t bold = v->rd.bold, drawing = v->rd.drawing, hide = v->hidedraw;
    uint32_t italic = v->rd.italic, underl = v->rd.underl, boxlines = v->rd.boxlines;
    int32_t pen = v->drawcurx;
    int64_t boxfrom = -1;  // the x where an open box began, -1 none
    struct Open {
        uint32_t kind;
        CSSSPAN look;
    };
    std::vector<Open> spans{};
    VIEWFONT* font = nullptr;  // the open spans' font, null the row's

    // paint: the row's first pass, which draws what the tags frame. An icon or a command button
    // is drawn in its room on that pass.
    void apply(int64_t q, int64_t len, int64_t x, bool paint, bool room) {
        v->rd.drawing = 1;
        const int32_t at = int32_t(std::clamp<int64_t>(base + x, INT32_MIN, INT32_MAX));
        v->drawcurx = at;
        if (room) {
            SetTextColor(dc, ink());
            if (paint && !hide) draw_inline_tag(v, ms.buf + q + 1, v->rd.colorstate == CS_SELECTED, v->rd.colorstate, 0, ms.buf + q + len);
            return;
        }
        v->hidedraw = 1;
        const uint32_t before = fg >= 0 ? uint32_t(fg) : v->textfg;
        const uint32_t boxed = v->rd.boxlines;
        SetTextColor(dc, before);
        draw_inline_tag(v, ms.buf + q + 1, v->rd.colorstate == CS_SELECTED, v->rd.colorstate, 1, ms.buf + q + len);
        const uint32_t after = GetTextColor(dc);
        if (after != before) fg = after == v->textfg ? -1 : int64_t(after);
        v->hidedraw = hide;
        // A box takes no room either: its frame is drawn around what stands between its tags.
        if (!boxed && v->rd.boxlines) boxfrom = at;
        else if (boxed && !v->rd.boxlines && boxfrom >= 0) {
            if (paint && !hide && !v->rd.capture) frame(int32_t(boxfrom), at);
            boxfrom = -1;
        }
    }
    // One pixel off the ink on either side, as a box of a drawn field stands.
    void frame(int32_t x0, int32_t x1) {
        if (x1 <= x0) return;
        const int32_t s = v->unitscale > 0 ? v->unitscale : 1;
        x0 -= s, x1 += s;
        DRAWPEN line(v, v->rd.markcolor ? v->rd.markcolor : ink());
        const int32_t y0 = draw_box_row_y(v, 0), y1 = draw_box_row_y(v, 1);
        draw_view_segment(v, x0, y0, x1, y0);
        draw_view_segment(v, x0, y1, x1, y1);
        draw_view_segment(v, x0, y0, x0, y1 + 1);
        draw_view_segment(v, x1, y0, x1, y1 + 1);
    }
    uint32_t ink() const { return fg >= 0 ? uint32_t(fg) : v->textfg; }
    // The inline element of a mark, in a view that draws with a sheet.
    void css(uint32_t kind) {
        CSSSPAN look;
        const int r = draw_css_inline(v, kind, &look);
        if (!r) return;
        if (r == 1) {
            if (spans.size() < 64) spans.push_back({kind, look});
        } else {
            // A close without its open (the row began inside it, or the marks cross) closes nothing.
            for (size_t i = spans.size(); i-- > 0;)
                if (spans[i].kind == kind - TAG_CLOSEBASE) {
                    spans.erase(spans.begin() + int64_t(i));
                    break;
                }
        }
        fg = bg = -1;
        bool b = false, it = false;
        CSSSPAN shape;  // the innermost face and size in force
        for (const Open& o : spans) {
            if (o.look.color >= 0) fg = o.look.color;
            if (o.look.back >= 0) bg = o.look.back;
            b = b || o.look.bold;
            it = it || o.look.italic;
            if (o.look.face[0]) std::memcpy(shape.face, o.look.face, sizeof shape.face);
            if (o.look.size || o.look.percent) shape.size = o.look.size, shape.percent = o.look.percent;
        }
        VIEWFONT* row = v->measurefont ? v->measurefont : v->curfont;
        const bool shaped = shape.face[0] || shape.size || shape.percent;
        font = b || it || shaped ? draw_css_span_font(v, row, b, it, &shape) : nullptr;
        if (font == row) font = nullptr;
    }
    // The spans a row that starts inside its line carries in from the rows before it.
    void carry(int64_t ls, int64_t p) {
        if (ls < 0 || ls >= p || p - ls > (int64_t(1) << 20) || !draw_css_active(v) || !ms.tags) return;
        for (int64_t q = ls; q < p && q < ms.end;) {
            uint32_t kind = 0;
            uint8_t pr[2];
            const int64_t tl = ms.tag(q, &kind, pr);
            if (tl) css(kind);
            q += tl && ms.hidden ? tl : ms.clen(q);
        }
    }
    // A selected character keeps the selection's colour.
    void look(Look& l, bool selected) const {
        if (fg >= 0 && !l.opaque && !selected) l.fg = uint32_t(fg);
        if (bg >= 0 && !l.opaque && !selected) {
            l.opaque = true;
            l.bg = uint32_t(bg);
        }
        l.bold = l.bold || v->rd.bold;
        l.font = font;
    }
    void done() {
        v->rd.boxlines = boxlines;
        v->rd.bold = bold;
        v->rd.italic = italic;
        v->rd.underl = underl;
        v->rd.drawing = drawing;
        v->hidedraw = hide;
        v->drawcurx = pen;
    }
};

// The cells of a row drawn once: in the second pass their routines run for the row's x and
// offsets with output suppressed (a text cell draws its own bold in the first).
struct Quiet {
    HVIEW v;
    uint32_t keep;
    Quiet(HVIEW view, bool on) : v(view), keep(view->hidedraw) {
        if (on) v->hidedraw = 1;
    }
    ~Quiet() { v->hidedraw = keep; }
};

// The row written into the view's capture text: its characters without hidden tags, cells
// separated by a TAB, and the line break when the row holds one.
void capture_row(HVIEW v, const Meter& ms, int64_t p, int64_t ls, const DISPLINE* rec, int64_t to) {
    HTEXT out = v->rd.capture;
    std::string s;
    bool broke = false;
    Walk w(ms, p, ls, record_widths(v, rec), false);
    int64_t x = w.cells.lead;
    for (int64_t q = ls < 0 || p == ls ? w.cells.list_cell(ms.buf, to, p, true, &x) : p; q < to;) {
        Unit u = w.at(q, x);
        if (u.kind == U_BREAK) {
            broke = true;
            break;
        }
        if (u.kind == U_CELL || (u.kind == U_CHAR && (ms.buf[q] == '\t' || (w.cells.table && w.cells.pending)))) {
            // The boundary writes its own gap: a TAB, spaces or one space.
            text_gotoend(out);
            if (!s.empty()) text_insert(out, s.data(), TI_BYTES | uint32_t(s.size()));
            s.clear();
            w.cells.draw(x, rec);
        } else if (int64_t e = ms.buf[q] == '|' ? w.cells.dropdown(ms.buf, to, q, x) : q; e > q) {
            w.take(u, x);
            q = e;
            continue;
        } else if (u.kind == U_CHAR) {
            s.append(ms.buf + q, size_t(u.len));
        } else if (u.kind == U_HTML) {
            // What an HTML element shows goes into the capture as it is drawn.
            text_gotoend(out);
            if (!s.empty()) text_insert(out, s.data(), TI_BYTES | uint32_t(s.size()));
            s.clear();
            uint8_t link = w.htmllink;
            int64_t hw = 0;
            draw_html_unit(v, ms.buf + p, ms.buf + q, ms.buf + ms.end, x, 1, &link, &hw, 0);
        }
        w.take(u, x);
        x += u.w;
        q += u.len;
        if (u.kind == U_CELL) q = w.cells.list_cell(ms.buf, to, q - u.len, false, &x);
    }
    if (broke) s += "\r\n";
    text_gotoend(out);
    if (!s.empty()) text_insert(out, s.data(), TI_BYTES | uint32_t(s.size()));
    text_gotoend(out);
}

}  // namespace

int64_t draw_row(HVIEW v, int64_t p, int64_t ls, int op, int64_t row, const DISPLINE* rec, intptr_t arg) {
    if (!rec) return 0;
    // Finding the selection's rows may move the table: the row is drawn from a copy.
    const DISPLINE own = *rec;
    rec = &own;
    // Marks of the paragraph's segments: drawn over each character and after the last.
    if (op == DRAWOP_MARKS) return draw_marks_row(v, p, ls, rec, arg);
    if (op == DRAWOP_OVERDRAW && !v->rd.overdraw) return 0;
    Meter ms(v, p);
    const int64_t to = std::min(ms.end, p + int64_t(std::min<uint64_t>(rec->len, kMaxRowBytes)));
    // A property line is drawn as its control, in one pass.
    const bool propline = draw_prop_row_applies(v, p, ls);
    if (propline && op != DRAWOP_DRAW) return 0;
    if (v->rd.capture) {
        if (op == DRAWOP_DRAW && propline) {
            const uint32_t was = v->rd.drawing;
            v->rd.drawing = 0;
            draw_prop_row(v, int64_t(rec->pos), ms.buf + p, to - p, int32_t(arg), row, nullptr);
            v->rd.drawing = was;
            if (rec->flags & DLF_EOL) {
                text_gotoend(v->rd.capture);
                text_insert(v->rd.capture, "\r\n", TI_BYTES | 2);
                text_gotoend(v->rd.capture);
            }
        } else if (op == DRAWOP_DRAW) {
            capture_row(v, ms, p, ls, rec, to);
        }
        return 0;
    }
    if (!v->colorsok) draw_setup_colors(v);
    HDC dc = draw_get_dc(v);
    if (!dc) {
        draw_release_dc(v);
        return 0;
    }
    const int32_t height = v->drawheight ? v->drawheight : rec->height ? rec->height : pitch_of(v);
    Painter pt{v, dc, v->drawtop + v->rd.textofs + rec->topgap, int64_t(arg), op == DRAWOP_OVERDRAW, ms.spacing != 0, {}};
    Runs runs = row_runs(v, row, rec);
    const bool eol = (rec->flags & DLF_EOL) != 0;

    // Ruled tables: the frame characters are not drawn as text; their arms become rules.
    DRAWSTATE ds{};
    const int64_t head = ls >= 0 ? ls : p;
    const bool table = !propline && op == DRAWOP_DRAW && frame_row(v, Meter(v, head), head);
    HBRUSH back = nullptr;
    HGDIOBJ oldbrush = nullptr;
    if (table) {
        ds.tablerow = 1;
        ds.textx = int32_t(arg);
        ds.firstcellx = int32_t(arg);
        ds.firstpart = (rec->flags & DLF_HEAD) ? 1 : 0;
        int64_t nl = next_line(v, rec, eol);
        ds.nextline = nl;
        ds.lastrow = nl < 0 || !frame_row(v, Meter(v, text_physpos(v->text, nl)), text_physpos(v->text, nl)) ? 1 : 0;
        v->drawheight = height;
        back = CreateSolidBrush(v->textbg);
        oldbrush = SelectObject(v->hwnd, back);
    }
    // The selection's band goes under the text, before the batch draws it.
    RowSel sel, found;
    const bool bulk = op == DRAWOP_DRAW && v->ovw && v->ovw->kw_pos && v->ovw->kw_count > 0 && !v->printdc &&
                      !v->pdfdc && !v->printjob && !v->rd.printpreview;
    if (op == DRAWOP_DRAW) {
        found = row_found(v, rec);
        if (!propline) sel = row_selection(v, row, rec);
        if (sel.any()) fill_selection(v, dc, ms, p, ls, rec, to, sel, arg, v->drawtop, height);
    }
    // The margin before the text was drawn by draw_line: arg is where the text begins.
    bool opened = !(dc->bits2 & WND2_BATCH);
    if (opened) mac_textout_batch(dc, TOB_OPEN);
    if (propline) {
        const uint32_t was = v->rd.drawing;
        v->rd.drawing = 1;
        const int32_t end = draw_prop_row(v, int64_t(rec->pos), ms.buf + p, to - p, int32_t(arg), row, nullptr);
        v->rd.drawing = was;
        mac_textout_batch(dc, opened ? TOB_END : TOB_FLUSH);
        v->drawcurx = end;
        draw_release_dc(v);
        return 0;
    }

    Walk w(ms, p, ls, record_widths(v, rec), false);
    const uint32_t wasdrawing = v->rd.drawing;
    v->rd.drawing = 1;  // the cell routines draw, not only measure
    w.cells.begin(arg);
    if (w.cells.table) {
        Quiet quiet(v, pt.second);
        w.cells.frame_before(rec);
    }
    int64_t x = w.cells.lead, q = p;
    Tags tags{v, dc, ms, int64_t(arg)};
    tags.carry(ls, p);
    bool framed = false;     // a frame character is pending for the cell it opens
    bool cellstart = ls < 0 || p == ls;  // the next character opens a cell
    if (cellstart) {
        Quiet quiet(v, pt.second);
        q = w.cells.list_cell(ms.buf, to, q, true, &x);
    }
    // A group line of a property list: its dots mark the level and are not shown.
    if (uint32_t(v->kind) == VIEWKIND_PROPLIST && p == (ls >= 0 ? ls : p) && rec->level)
        while (q < to && ms.buf[q] == '.') q++;
    int64_t skip = 0;
    while (q < to) {
        Unit u = w.at(q, x);
        if (u.kind == U_BREAK) break;
        const bool opens = cellstart && u.kind == U_CHAR;
        if (u.tagkind) tags.css(u.tagkind);
        if (u.kind == U_CHAR || u.kind == U_CELL) cellstart = u.kind == U_CELL || ms.buf[q] == '\t';
        switch (u.kind) {
        case U_STYLE:
        case U_TAG:
            // Ruby readings have their call point here (none drawn yet). An inline tag takes no
            // room in the row: only its bold and colour act on the text after it.
            if (ms.buf[q] == 0x1F) {
                const bool room = u.w > 0 && draw_tag_takes_room(u.tagkind);
                if (room && !pt.second) pt.gap();
                tags.apply(q, u.len, x, !pt.second, room);
            }
            break;
        case U_HTML:
            if (!pt.second) {
                pt.gap();
                uint8_t link = w.htmllink;
                int64_t hw = 0;
                draw_html_unit(v, ms.buf + p, ms.buf + q, ms.buf + ms.end, int64_t(arg) + x, 1, &link, &hw,
                               sel.any() && sel.has(q - p, u.len));
            }
            // "<b>", "<i>", "<u>" and their closing tags act on the text after them in both passes
            // (the link state is the walk's).
            if (const char c = char(ms.buf[q + (ms.buf[q + 1] == '/' ? 2 : 1)] | 0x20); c == 'b' || c == 'i' || c == 'u')
                html_draw_inline_tag(v, ms.buf + q, 1);
            break;
        case U_CELL: {
            pt.send();  // under the clip of the cell it ends
            Quiet quiet(v, pt.second);
            w.cells.draw(x, rec);
            if (table && framed) {
                v->drawcurx = int32_t(arg + x + u.w);
                rtable_draw_cell(v, &ds, RTD_CELL);
            }
            break;
        }
        case U_CHAR: {
            if (w.cells.table && w.cells.pending) {
                // A bar of a Markdown table: the cell's gap and frame instead of the bar.
                pt.send();
                Quiet quiet(v, pt.second);
                w.cells.draw(x, rec);
                break;
            }
            // A rule row of a table shows as the rule its frame draws.
            if (w.cells.table && (w.cells.ds.cell_bits & MDT_RULE)) break;
            char tmp[10];
            const char* c = ms.bytes(q, tmp);
            if (table && opens) {
                DRAWSTATE probe = ds;
                if (rtable_box_len(ms.t, c, &probe) > 0) {
                    ds = probe;
                    ds.cellx = int32_t(arg + x);
                    ds.cellw = int32_t(u.w);
                    framed = true;
                    break;
                }
            }
            int64_t e = q;
            if (ms.buf[q] == '|') {
                Quiet quiet(v, pt.second);
                e = w.cells.dropdown(ms.buf, to, q, x);
            }
            if (e > q) {
                skip = e;  // a drop-down cell's mark stands for the rest of the cell
                break;
            }
            if (ms.buf[q] == '\t') {
                pt.send();
                Quiet quiet(v, pt.second);
                w.cells.draw(x, rec);
                if (table && framed) {
                    v->drawcurx = int32_t(arg + x + u.w);
                    rtable_draw_cell(v, &ds, RTD_CELL);
                }
                break;
            }
            if (uint8_t(ms.buf[q]) < 0x20) break;
            const SYNRUN* r = runs.at(q - p);
            Look l{v->textfg, v->textbg, false, false};
            const bool selected = sel.any() && sel.has(q - p, u.len);
            if (selected) {
                l.fg = v->selfg;
                l.bold = r && (r->attr & 1) != 0;
            } else if ((found.any() && found.has(q - p, u.len)) ||
                       (bulk && ovw_keyword_at(v, int64_t(rec->pos) + (q - p)))) {
                // The found match, and the occurrences a bulk edit changes together.
                l.opaque = true;
                l.bg = v->hlbg;
                l.bold = r && (r->attr & 1) != 0;
            } else if (r) {
                if (runs.highlight(r)) {
                    l.opaque = true;
                    l.bg = v->hlbg;
                } else {
                    l.fg = r->colour;
                }
                l.bold = (r->attr & 1) != 0;
            }
            tags.look(l, selected);
            if (w.cells.table && (w.cells.ds.row_bits & MDR_HEAD)) l.bold = true;  // a table's head row
            if (w.htmllink && !selected && !l.opaque && !r) l.fg = v->colors[0];  // a link's text
            if (ms.html) {
                // "<i>" draws in the slanted face of the row's font, "<u>" with a line under.
                l.under = v->rd.underl;
                if (v->rd.italic && !l.font) {
                    VIEWFONT* f = draw_css_span_font(v, v->curfont, false, true);
                    if (f != v->curfont) l.font = f;
                }
            }
            if (pt.second && !l.bold) break;
            if (int64_t k = v->vertical ? draw_tcy_length(v, ms.t, ms.buf + q, ms.buf + to, head) : 0) {
                // The run's characters are single bytes: take them as one unit.
                uint16_t run[2];
                int64_t rw = 0, rx = x;
                for (int64_t i = 0; i < k; i++) {
                    Unit c = i ? w.at(q, x) : u;
                    run[i] = uint16_t(uint8_t(ms.buf[q]));
                    rw += c.w;
                    if (i + 1 < k) {
                        w.take(c, x);
                        x += c.w;
                        q += c.len;
                    } else {
                        u = c;
                    }
                }
                pt.rotated(run, int(k), rx, rw, l);
                break;
            }
            uint16_t wc[2];
            char g[8];
            int64_t k = ms.hidden && draw_gaiji_at(ms.t, ms.buf + q, ms.buf + ms.end, g) ? code_mbtow(g, int64_t(strlen(g)), wc, 2)
                                                                                      : code_mbtow(c, u.len, wc, 2);
            if (k > 0) pt.add(wc, k, x, u.w, l);
            break;
        }
        default:
            break;
        }
        if (u.image && !pt.second) {
            // The picture of an image tag, in the tag's place or after its shown text.
            pt.gap();
            const int32_t keeph = v->drawheight;
            v->drawheight = height;
            v->drawcurx = int32_t(std::clamp<int64_t>(arg + x + u.imagex, INT32_MIN, INT32_MAX));
            DRAWSTATE st{};
            st.image_tag = ms.buf + u.imagetag;
            st.image_at = ms.buf + q + u.len;
            draw_image(v, &st);
            v->drawheight = keeph;
        }
        w.take(u, x);
        x = std::min(x + u.w, kMaxX);
        q += u.len;
        if (u.kind == U_CELL) {
            Quiet quiet(v, pt.second);
            q = w.cells.list_cell(ms.buf, to, q - u.len, false, &x);
        }
        if (skip > q) q = skip;
    }
    if (w.cells.table) {
        pt.send();
        Quiet quiet(v, pt.second);
        if (w.cells.open && (rec->flags & DLF_EOL)) w.cells.close_open_cell(q, x, rec);
        w.cells.frame_after(rec);
    }
    pt.send();
    w.cells.end();
    v->rd.drawing = wasdrawing;
    if (opened)
        mac_textout_batch(dc, TOB_END);
    else
        mac_textout_batch(dc, TOB_FLUSH);
    if (table) {
        ds.lineend = eol ? 1 : 0;
        if (framed) rtable_draw_cell(v, &ds, eol ? RTD_LINEEND : RTD_WRAPEND);
        if (oldbrush)
            SelectObject(v->hwnd, oldbrush);
        else if (v->hwnd->selbrush == back)
            v->hwnd->selbrush = nullptr;
        DeleteObject(back);
    }
    tags.done();
    v->drawcurx = int32_t(std::clamp<int64_t>(arg + x, INT32_MIN, INT32_MAX));
    draw_release_dc(v);
    return 0;
}

int64_t prepass_row(HVIEW v, int64_t row, const DISPLINE* rec) {
    if (!rec) return 0;
    if (!v->styleruns && !(v->styleruns = draw_style_runs_new())) return 0;
    Runs runs = row_runs(v, row, rec);
    auto put = [&](uint64_t start, uint64_t len, const SYNRUN& r) {
        STYLERUN s{uint32_t(start), uint32_t(len), (r.colour & 0xFFFFFF) | (uint32_t(r.attr) << 24)};
        text_gotoend(v->styleruns);
        text_insert(v->styleruns, reinterpret_cast<const char*>(&s), TI_BYTES | uint32_t(sizeof s));
    };
    const int64_t reach = std::min<int64_t>(runs.inregion, int64_t(rec->len));
    if (reach > 0) put(0, uint64_t(reach), runs.region);
    for (int64_t i = 0; i < runs.n; i++) {
        const SYNRUN& r = runs.first[i];
        if (int64_t(r.start + r.len) <= reach) continue;
        if (int64_t(r.start) < reach) {
            put(uint64_t(reach), r.start + r.len - uint64_t(reach), r);
            continue;
        }
        STYLERUN s{uint32_t(r.start), uint32_t(r.len), (r.colour & 0xFFFFFF) | (uint32_t(r.attr) << 24)};
        text_gotoend(v->styleruns);
        text_insert(v->styleruns, reinterpret_cast<const char*>(&s), TI_BYTES | uint32_t(sizeof s));
    }
    text_gotoend(v->styleruns);
    return runs.n;
}

}  // namespace drawwalk
