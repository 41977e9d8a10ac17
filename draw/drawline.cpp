#include "draw/drawcss.h"
#include "draw/drawline.h"
#include "draw/drawhtml.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "draw/draw.h"
#include "draw/drawframe.h"
#include "draw/drawhead.h"
#include "draw/drawlist.h"
#include "draw/drawmargin.h"
#include "draw/drawprim.h"
#include "draw/drawprop.h"
#include "draw/drawstate.h"
#include "draw/drawwalk.h"
#include "view/pdfroads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/fontmetrics.h"
#include "view/justify.h"
#include "view/layout.h"
#include "view/linebreak.h"
#include "view/viewkind.h"

using namespace drawwalk;

namespace {


// A row that shows pictures is tall enough to hold them: the tallest becomes its ascent, the
// descent and the line gap stay below it. A row of pictures alone is an image row.
void row_images(HVIEW v, const Meter& ms, int64_t p, int64_t ls, int64_t to) {
    int32_t tallest = 0;
    bool text = false;
    walk_row(ms, p, ls, v->curwidths, to, [&](int64_t, const Unit& u, int64_t) {
        tallest = std::max(tallest, u.image);
        if (!u.image && u.kind != U_TAG && u.kind != U_STYLE && u.w > 0) text = true;
    });
    if (!tallest) return;
    if (tallest > v->rowascent) {
        // The text keeps its baseline with the pictures' bottom: the growth goes above it.
        const int64_t below = std::max(0, v->rowheight - v->rowascent);
        const int32_t grown = std::min(tallest, int32_t(UINT16_MAX - below)) - v->rowascent;
        v->rowheight = int32_t(std::min<int64_t>(int64_t(v->rowascent) + grown + below, UINT16_MAX));
        v->rowascent += grown;
        v->rowtopgap = int32_t(std::min<int64_t>(int64_t(v->rowtopgap) + grown, UINT16_MAX));
    }
    if (!text) v->rstate |= RS_IMAGEROW;
}

int64_t wrap(HVIEW v, int64_t p, int64_t ls, HTEXT cells) {
    v->rstate &= RS_CARRY;
    v->pendingtag = 0;
    v->pendingp = v->pendingq = 0;
    set_metrics(v);
    Meter ms(v, p);
    if (p >= ms.end) return 0;
    const int64_t limit = row_limit(v, ms);
    Walk w(ms, p, ls, v->curwidths, true);
    std::vector<std::pair<int64_t, int64_t>> cellat;  // end of a cell mark, x there
    int64_t x = w.cells.lead, q = p, last = p, shown = p;
    bool overflow = false, images = false;
    while (q < ms.end) {
        Unit u = w.at(q, x);
        if (u.kind == U_BREAK) {
            q += u.len;
            v->rstate |= RS_BREAK;
            break;
        }
        if (u.kind == U_STYLE) {
            // A tag that changes the inline style makes a row of its own, so that every row
            // starts in one state: the row before it ends here, its own row holds only it.
            if (q > p) break;
            v->pendingtag = u.tagkind;
            v->pendingp = u.params[0];
            v->pendingq = u.params[1];
            q += u.len;
            if (q < ms.end && ms.linebreak(q)) {
                q += ms.linebreak(q);
                v->rstate |= RS_BREAK;
            }
            break;
        }
        if (u.kind == U_TAG && !u.w) {
            q += u.len;
            continue;
        }
        if (shown > p && (x + u.w > limit || q + u.len - p > kMaxRowBytes)) {
            overflow = true;
            break;
        }
        if (u.kind == U_GROUP && x + u.w > limit) {
            w.split_group();
            continue;
        }
        w.take(u, x);
        x += u.w;
        images = images || u.image;
        last = q;
        q += u.len;
        shown = q;
        if (u.kind == U_CELL) cellat.push_back({q, x});
    }
    // Hidden tags in front of what did not fit go with it to the next row.
    int64_t len = (overflow ? shown : q) - p;
    if (overflow) {
        if (v->linerules) {
            DRAWSTATE ws{};
            ws.prevbreak = last > p ? last - p : 0;
            ws.prevclass = ws.prevbreak ? layout_class_at(v, ms.buf + last) : 0;
            ws.room = int32_t(std::clamp<int64_t>((limit - x) / ms.scale, INT32_MIN, INT32_MAX));
            ws.width = v->wrapwidth;
            ws.headpos = -1;
            ws.segs = w.segs.empty() ? nullptr : w.segs.data();
            ws.nsegs = int32_t(w.segs.size());
            ws.notfirst = ls >= 0 && p != ls;
            int64_t n = layout_break_adjust(v, p, p, len, 0, &ws);
            if (n > 0) len = std::min(n, ms.end - p);
        } else if (v->wordwrap >= 1 && v->wordwrap <= 3) {
            int64_t r = draw_word_test(v, v->text, ms.buf + p, p + len, ls);
            if (r > 0 && r < len) len -= r;
        }
    }
    len = std::clamp<int64_t>(len, 1, std::min(ms.end - p, kMaxRowBytes));
    if (images) row_images(v, ms, p, ls, p + len);
    if (cells) {
        layout_cell_push(cells, 0);
        for (auto& c : cellat)
            if (c.first <= p + len) layout_cell_push(cells, clamp32(c.second));
        layout_cell_push(cells, clamp32(walk_row(ms, p, ls, v->curwidths, p + len, [](int64_t, const Unit&, int64_t) {})));
    }
    return len;
}

// The justified cell list of the record's row, or null when the row keeps its natural spacing.
HTEXT justified(HVIEW v, const Meter& ms, int64_t p, int64_t ls, const DISPLINE* rec) {
    if (!rec || !rec->len || (!v->printdc && !v->showspdf) || !view_is_plain_kind(v)) return nullptr;
    HTEXT cells = text_new();
    if (!cells) return nullptr;
    text_setrecsize(cells, 8);
    auto push = [&](int64_t off, int64_t x) {
        char r[8];
        mem_put32(r, uint32_t(off));
        mem_put32(r + 4, uint32_t(clamp32(x)));
        text_insert(cells, r, TI_BYTES | 8);
        text_gotoend(cells);
    };
    int64_t to = std::min(ms.end, p + int64_t(std::min<uint64_t>(rec->len, kMaxRowBytes)));
    int64_t endx = walk_row(ms, p, ls, record_widths(v, rec), to, [&](int64_t q, const Unit&, int64_t x) { push(q - p, x); });
    push(to - p, endx);
    DRAWSTATE ds{};
    ds.jcells = cells;
    ds.headpos = -1;
    ds.notfirst = ls >= 0 && p != ls;
    layout_justify(v, p, rec, &ds);
    return cells;
}

// x (view units) at byte offset off of the row, and the width of what stands there into *w. An
// offset inside a unit (a character, a tag) answers the unit's start.
int64_t offset_x(HVIEW v, int64_t p, int64_t ls, const DISPLINE* rec, int64_t off, int64_t* w) {
    Meter ms(v, p);
    const int64_t to = std::clamp<int64_t>(p + std::max<int64_t>(off, 0), p, ms.end);
    *w = 0;
    if (HTEXT cells = justified(v, ms, p, ls, rec)) {
        const char* c = text_cstr(cells);
        int64_t n = text_len(cells) / 8, x = 0;
        for (int64_t i = 0; i < n; i++) {
            if (mem_get32(c + i * 8) > to - p) break;
            x = int32_t(mem_get32(c + i * 8 + 4));
            *w = i + 1 < n ? int32_t(mem_get32(c + i * 8 + 12)) - x : 0;
        }
        text_free(cells);
        if (n) return x;
    }
    Walk wk(ms, p, ls, record_widths(v, rec), false);
    int64_t x = wk.cells.lead, q = p;
    while (q < ms.end) {
        Unit u = wk.at(q, x);
        if (u.kind == U_BREAK) break;
        if (q + u.len > to) {
            *w = u.w;
            break;
        }
        wk.take(u, x);
        x = std::min(x + u.w, kMaxX);
        q += u.len;
    }
    return x;
}

// The units of the row (to its end, or to its line break without a record) with their offsets
// from the row's start, x and advance (view units); the offset and x of the row's end into *endoff
// and *endx.
struct Placed {
    int64_t off, x, w;
};
std::vector<Placed> placed_units(HVIEW v, int64_t p, int64_t ls, const DISPLINE* rec, int64_t* endoff, int64_t* endx) {
    std::vector<Placed> out;
    Meter ms(v, p);
    const int64_t to = rec ? std::min(ms.end, p + int64_t(std::min<uint64_t>(rec->len, kMaxRowBytes))) : ms.end;
    Walk wk(ms, p, ls, record_widths(v, rec), false);
    int64_t x = wk.cells.lead, q = p;
    while (q < to) {
        Unit u = wk.at(q, x);
        if (u.kind == U_BREAK) break;
        out.push_back({q - p, x, u.w});
        wk.take(u, x);
        x = std::min(x + u.w, kMaxX);
        q += u.len;
    }
    *endoff = q - p;
    *endx = x;
    if (HTEXT cells = justified(v, ms, p, ls, rec)) {
        // Justified rows keep their units and take the spread x of each.
        const char* c = text_cstr(cells);
        int64_t n = text_len(cells) / 8;
        size_t k = 0;
        for (int64_t i = 0; i < n; i++) {
            int64_t off = mem_get32(c + i * 8), cx = int32_t(mem_get32(c + i * 8 + 4));
            while (k < out.size() && out[k].off < off) k++;
            if (k < out.size() && out[k].off == off) out[k].x = cx;
            if (off == *endoff) *endx = cx;
        }
        for (size_t i = 0; i < out.size(); i++) out[i].w = (i + 1 < out.size() ? out[i + 1].x : *endx) - out[i].x;
        text_free(cells);
    }
    return out;
}

// HIT (first false) and FIRST_AT_X (first true) at the view's hit x. HIT compares whole pixels,
// as OFFSET_X answers them: the unit under the x is the last one of non-zero width that starts in
// the x's pixel or before it.
int64_t hit(HVIEW v, int64_t p, int64_t ls, const DISPLINE* rec, bool first) {
    int64_t endoff = 0, endx = 0;
    std::vector<Placed> units = placed_units(v, p, ls, rec, &endoff, &endx);
    const int64_t hx = v->hitx;
    const int64_t scale = scale_of(v);
    if (first) {
        for (const Placed& u : units)
            if (u.w > 0 && u.x + u.w >= hx) return u.off;
        return -1;
    }
    const Placed* at = nullptr;
    const int64_t px = hx / scale;
    for (const Placed& u : units) {
        if (u.w <= 0) continue;
        if (hx < 0 || u.x / scale <= px) at = &u;
        if (hx < 0 || u.x / scale > px) break;
    }
    Placed end{endoff, endx, 0};
    if (!at || (hx >= 0 && px >= endx / scale && endx > at->x)) at = &end;
    v->hitx = at->x;
    v->measurew = int32_t(at->w / scale);
    return at->off;
}

int64_t row_cells(HVIEW v, int64_t p, int64_t ls, const DISPLINE* rec, HTEXT cells) {
    if (!cells || !rec) return 0;
    Meter ms(v, p);
    layout_cell_push(cells, 0);
    int64_t to = std::min(ms.end, p + int64_t(std::min<uint64_t>(rec->len, kMaxRowBytes)));
    int64_t x = walk_row(ms, p, ls, nullptr, to, [&](int64_t, const Unit& u, int64_t ux) {
        if (u.kind == U_CELL) layout_cell_push(cells, clamp32(ux + u.w));
    });
    layout_cell_push(cells, clamp32(x));
    return 1;
}

// A property line measures as its controls draw: the x (view units from the row's text start)
// of every byte offset of the line up to its break, measured with drawing off. A property line
// is one row whatever its width.
struct PropRow {
    std::vector<int32_t> xs;
    std::vector<int64_t> starts;  // character boundaries, the line's end last
    int64_t len = 0, brk = 0;     // bytes before the line break, and the break's own
};
PropRow prop_row(HVIEW v, int64_t p, int64_t row) {
    PropRow r;
    Meter ms(v, p);
    while (p + r.len < ms.end && !ms.linebreak(p + r.len)) r.len++;
    if (p + r.len < ms.end) r.brk = ms.linebreak(p + r.len);
    r.xs.assign(size_t(r.len + 1), 0);
    const uint32_t drawing = v->rd.drawing;
    HTEXT capture = v->rd.capture;
    v->rd.drawing = 0;
    v->rd.capture = nullptr;
    draw_prop_row(v, text_logpos(v->text, p), ms.buf + p, r.len, 0, row, r.xs.data());
    v->rd.drawing = drawing;
    v->rd.capture = capture;
    for (int64_t q = 0; q < r.len; q += ms.clen(p + q)) r.starts.push_back(q);
    r.starts.push_back(r.len);
    return r;
}

int64_t prop_wrap(HVIEW v, int64_t p, HTEXT cells) {
    v->rstate &= RS_CARRY;
    v->pendingtag = 0;
    v->pendingp = v->pendingq = 0;
    set_metrics(v);
    PropRow r = prop_row(v, p, -1);
    if (r.brk) v->rstate |= RS_BREAK;
    if (cells) {
        layout_cell_push(cells, 0);
        layout_cell_push(cells, clamp32(r.xs.back()));
    }
    return std::max<int64_t>(r.len + r.brk, 1);
}

// HIT (first false) and FIRST_AT_X (first true) over a property line's boundaries.
int64_t prop_hit(HVIEW v, int64_t p, int64_t row, bool first) {
    PropRow r = prop_row(v, p, row);
    const int64_t hx = v->hitx, scale = scale_of(v);
    auto right = [&](size_t i) { return i + 1 < r.starts.size() ? r.xs[size_t(r.starts[i + 1])] : r.xs.back(); };
    if (first) {
        for (size_t i = 0; i + 1 < r.starts.size(); i++)
            if (right(i) > r.xs[size_t(r.starts[i])] && right(i) >= hx) return r.starts[i];
        return -1;
    }
    size_t at = 0;
    for (size_t i = 0; i < r.starts.size(); i++)
        if (hx >= 0 && r.xs[size_t(r.starts[i])] / scale <= hx / scale) at = i;
    v->hitx = r.xs[size_t(r.starts[at])];
    v->measurew = int32_t((right(at) - r.xs[size_t(r.starts[at])]) / scale);
    return r.starts[at];
}

}  // namespace

// What stands before a row's text: the margin, and the space of its style-sheet elements.
static int64_t row_lead(HVIEW v, const DISPLINE* rec) { return int64_t(draw_row_lead(v, rec)) + draw_css_lead(v, rec); }

namespace {

// A list item whose lead the layout capped ends its caption with "..." at the lead: its text is
// clipped like a cell's for the row.
struct LEADCLIP {
    HVIEW v;
    bool on = false;
    uint32_t clip = 0;
    int32_t right = 0;
    LEADCLIP(HVIEW view, const DISPLINE* rec, int64_t textx) : v(view) {
        const int32_t at = v->rd.cellclip == CELLCLIP_NONE ? draw_lead_clip_right(v, rec, textx) : 0;
        if (!at) return;
        on = true;
        clip = v->rd.cellclip;
        right = v->rd.clipright;
        v->rd.cellclip = CELLCLIP_TEXT;
        v->rd.clipright = at;
    }
    ~LEADCLIP() {
        if (!on) return;
        v->rd.cellclip = clip;
        v->rd.clipright = right;
    }
    LEADCLIP(const LEADCLIP&) = delete;
    LEADCLIP& operator=(const LEADCLIP&) = delete;
};

}  // namespace

int64_t draw_line(HVIEW v, int64_t phys, int64_t linestart, int op, int64_t row, const DISPLINE* rec, intptr_t arg) {
    if (!v || !v->text || !v->text->buf || phys < 0 || uint64_t(phys) > v->text->buffsize) return 0;
    if (linestart > phys) linestart = -1;
    const bool prop = op != DRAWOP_DRAW && op != DRAWOP_OVERDRAW && op != DRAWOP_MARKS && op != DRAWOP_PREPASS &&
                      draw_prop_row_applies(v, phys, linestart);
    if (prop) {
        switch (op) {
        case DRAWOP_WRAP: return prop_wrap(v, phys, reinterpret_cast<HTEXT>(arg));
        case DRAWOP_OFFSET_X: {
            PropRow r = prop_row(v, phys, row);
            const int64_t off = std::clamp<int64_t>(arg, 0, r.len);
            size_t i = 0;
            while (i + 1 < r.starts.size() && r.starts[i + 1] <= off) i++;
            const int64_t x = r.xs[size_t(r.starts[i])];
            const int64_t next = i + 1 < r.starts.size() ? r.xs[size_t(r.starts[i + 1])] : x;
            v->measurew = int32_t((next - x) / scale_of(v));
            return (x + row_lead(v, rec)) / scale_of(v);
        }
        case DRAWOP_LAYOUT_X: return rec ? prop_row(v, phys, row).xs.back() / scale_of(v) : 0;
        case DRAWOP_HIT:
        case DRAWOP_FIRST_AT_X: {
            const int64_t lead = row_lead(v, rec);
            v->hitx -= lead;
            const int64_t r = prop_hit(v, phys, row, op == DRAWOP_FIRST_AT_X);
            v->hitx += lead;
            return r;
        }
        default: break;
        }
    }
    switch (op) {
    case DRAWOP_WRAP: {
        HEADROWFONT head(v, phys, linestart, rec, false);
        // A line drawn with a sheet wraps inside the space its elements leave.
        const int32_t width = v->wrapwidth;
        int32_t l = 0, r = 0;
        draw_css_insets(v, text_logpos(v->text, linestart >= 0 ? linestart : text_linestart(v->text, phys)), &l, &r);
        if (width > 0 && l + r) v->wrapwidth = std::max(1, width - l - r);
        int64_t n = wrap(v, phys, linestart, reinterpret_cast<HTEXT>(arg));
        v->wrapwidth = width;
        head.metrics();
        return n;
    }
    case DRAWOP_OFFSET_X: {
        int64_t w = 0, x = 0;
        {
            HEADROWFONT head(v, phys, linestart, rec, false);
            x = offset_x(v, phys, linestart, rec, arg, &w);
        }
        v->measurew = int32_t(w / scale_of(v));
        return (x + row_lead(v, rec)) / scale_of(v);
    }
    case DRAWOP_CELLS: {
        HEADROWFONT head(v, phys, linestart, rec, false);
        return row_cells(v, phys, linestart, rec, reinterpret_cast<HTEXT>(arg));
    }
    case DRAWOP_LAYOUT_X: {
        if (!rec) return 0;
        int64_t w = 0;
        HEADROWFONT head(v, phys, linestart, rec, false);
        return offset_x(v, phys, linestart, rec, int64_t(std::min<uint64_t>(rec->len, kMaxRowBytes)), &w) / scale_of(v);
    }
    case DRAWOP_LINEINFO: {
        set_metrics(v);
        HEADROWFONT head(v, phys, linestart, rec, false);
        head.metrics();
        return 1;
    }
    case DRAWOP_HIT:
    case DRAWOP_FIRST_AT_X: {
        // Hit x counts from the margin's start, as OFFSET_X answers.
        const int64_t lead = row_lead(v, rec);
        v->hitx -= lead;
        int64_t r = 0;
        {
            HEADROWFONT head(v, phys, linestart, rec, false);
            r = hit(v, phys, linestart, rec, op == DRAWOP_FIRST_AT_X);
        }
        v->hitx += lead;
        return r;
    }
    case DRAWOP_DRAW:
    case DRAWOP_OVERDRAW:
    case DRAWOP_MARKS:
        // Menu rows and side-by-side list items have a look of their own.
        if (draw_is_menu_view(v) || draw_list_side_by_side(v)) {
            if (op != DRAWOP_DRAW) return 0;
            if (draw_list_row(v, phys, row, rec, arg)) return 0;
        }
        {
            int64_t textx = draw_row_start(v, phys, linestart, op, row, rec, arg);
            if (op == DRAWOP_DRAW) textx = draw_css_row(v, phys, linestart, rec, textx);
            else textx += draw_css_lead(v, rec);
            HEADROWFONT head(v, phys, linestart, rec, true);
            LEADCLIP lead(v, rec, textx);
            const int64_t r = draw_row(v, phys, linestart, op, row, rec, textx);
            if (op == DRAWOP_DRAW && !v->rd.overdraw && (draw_css_active(v) || draw_html_row(v, phys))) {
                // Bold runs of the colouring, and an HTML row's "<b>", are drawn once more, one
                // pixel on (a sheet's spans have fonts of their own).
                v->rd.overdraw = 1;
                draw_row(v, phys, linestart, DRAWOP_OVERDRAW, row, rec, textx);
                v->rd.overdraw = 0;
            }
            if (op == DRAWOP_DRAW) {
                draw_head_row_bands(v, phys, linestart, rec, textx);
                draw_line_surroundings(v, row, rec, arg, textx);
                // A text object never spans lines.
                if (HTEXT doc = draw_pdf_doc(v)) text_road(pdf_roads.begin_text, doc, 1);
            }
            return r;
        }
    case DRAWOP_PREPASS:
        return prepass_row(v, row, rec);
    default:
        return 0;
    }
}

int64_t draw_word_test(HVIEW v, HTEXT t, const char* start, int64_t end, int64_t) {
    if (!v || !t || !t->buf || !start || v->wordwrap < 1 || v->wordwrap > 3) return 0;
    int64_t s = start - t->buf;
    if (s < 0 || end <= s || uint64_t(s) > t->buffsize) return 0;
    int64_t pe = layout_piece_end(t, s);
    if (end >= pe) return 0;
    Meter ms(v, s);
    auto word = [&](int64_t q) {
        uint32_t c = layout_char_class(ms.code(q));
        return c == LBC_WORD || c == LBC_DIGIT;
    };
    if (!word(end)) return 0;
    // Starts of the word characters that run up to end.
    int64_t run = -1;
    for (int64_t q = s; q < end; q += ms.clen(q)) run = word(q) ? (run < 0 ? q : run) : -1;
    return run < 0 ? 0 : end - run;
}

uint32_t draw_tag_at(HVIEW v, int64_t pos, int64_t* len, uint8_t* params, DRAWSTATE*, uint32_t) {
    int64_t n = 0;
    if (!len) len = &n;
    *len = 0;
    if (params) params[0] = params[1] = 0;
    if (!v || !v->text || !v->text->buf || pos < 0 || uint64_t(pos) >= v->text->buffsize) return 0;
    Meter ms(v, pos);
    uint32_t kind = 0;
    uint8_t pr[2] = {0, 0};
    *len = ms.tag(pos, &kind, params ? params : pr);
    return *len ? kind : 0;
}

const WRAPSEG* draw_ruby_group(HVIEW v, int64_t base, int64_t linestart, int64_t len, const DRAWSTATE* ds, int64_t* wider) {
    if (wider) *wider = 0;
    if (!v || !v->text || !v->text->buf || !ds || !ds->segs || base < 0) return nullptr;
    for (int32_t i = 0; i < ds->nsegs; i++) {
        const WRAPSEG& g = ds->segs[i];
        if (!(g.flags & WSEG_RUBY) || base + g.ruby != linestart + len) continue;
        if (wider && uint64_t(base + g.base) < v->text->buffsize) {
            Meter ms(v, base + g.base);
            int64_t b = base + g.base, r = base + g.ruby, e = std::min(ms.end, r + g.rubylen);
            if (r <= ms.end) {
                int64_t basew = ms.plain_width(b, std::min(r, ms.end));
                int64_t readw = ms.plain_width(r, e) * ms.rubypct / 100;
                *wider = std::max<int64_t>(readw - basew, 0);
            }
        }
        return &g;
    }
    return nullptr;
}

uint32_t draw_list_head(HVIEW v, int64_t lineoff, int64_t* headlen, DRAWSTATE* rec) {
    if (headlen) *headlen = 0;
    if (!v || !v->text || !v->text->buf || lineoff < 0 || uint64_t(lineoff) >= v->text->buffsize) return 0;
    Meter ms(v, lineoff);
    auto blank = [&](int64_t q) {
        if (q >= ms.end) return int64_t(0);
        if (ms.buf[q] == ' ') return int64_t(1);
        return ms.code(q) == 0x8140 ? int64_t(2) : int64_t(0);  // "　"
    };
    uint32_t kind = 0;
    int64_t n = 0;
    const uint32_t c = ms.code(lineoff);
    static const uint32_t bullets[] = {0x8145, 0x819C, 0x819B, 0x81A1, 0x81A0, 0x819F, 0x819E, '-', '*', '+'};
    const bool bulleted = v->listheadrec & LHR_BULLETS;
    if (bulleted && std::find(std::begin(bullets), std::end(bullets), c) != std::end(bullets)) {
        int64_t cl = ms.clen(lineoff);
        if (int64_t b = blank(lineoff + cl)) kind = LISTHEAD_BULLET, n = cl + b;
    } else if (bulleted && (v->dispword & 0x10) && ms.end - lineoff >= 5 && !memcmp(ms.buf + lineoff, "\\item", 5)) {
        int64_t b = blank(lineoff + 5);
        if (b || lineoff + 5 == ms.end || ms.linebreak(lineoff + 5)) kind = LISTHEAD_ITEM, n = 5 + b;
    } else if ((v->listheadrec & LHR_NUMBERS) && c >= '0' && c <= '9') {
        // A number of up to nine digits, a full stop and a blank: "1. ".
        int64_t q = lineoff;
        while (q < ms.end && q - lineoff < 10 && ms.buf[q] >= '0' && ms.buf[q] <= '9') q++;
        if (q - lineoff < 10 && q < ms.end && ms.buf[q] == '.')
            if (int64_t b = blank(q + 1)) kind = LISTHEAD_NUMBER, n = q + 1 + b - lineoff;
    }
    if (headlen) *headlen = n;
    if (rec) rec->listhead = kind;
    return kind;
}
