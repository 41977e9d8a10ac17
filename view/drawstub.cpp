// STAND-IN for the line renderer's measuring operations (see drawstub.h). Replaced whole by the
// line renderer.
#include "view/drawstub.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "text/text.h"
#include "text/textchr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/fontmetrics.h"
#include "view/layout.h"
#include "view/layoutseam.h"
#include "view/linebreak.h"

namespace {

// One row's measuring: the buffer piece the row lies in, the font and the tag handling.
struct Meter {
    HVIEW v;
    HTEXT t;
    const char* buf;
    int64_t end;  // end of the piece (physical)
    FONTMETRICS* m;
    HDC dc;
    HFONT handle;
    int64_t spacing;  // per character, view units
    bool tags;        // the text's inline tags are looked at
    bool hidden;      // and take no room (the view interprets markup)

    Meter(HVIEW view, int64_t phys) : v(view), t(view->text) {
        buf = t->buf;
        end = layout_piece_end(t, phys);
        VIEWFONT* f = v->measurefont ? v->measurefont : v->curfont;
        m = font_metrics_get(v, f, 1);
        dc = v->paintdc ? v->paintdc : v->hwnd;
        handle = f ? f->handle : nullptr;
        spacing = int64_t(v->charspacing) * (v->unitscale ? v->unitscale : 1);
        tags = layout_text_styled(t) && !v->largedoc;
        hidden = tags && v->markup;
    }
    const char* bytes(int64_t q, char* tmp) const { return layout_char_bytes(buf + q, end - q, tmp); }
    int64_t clen(int64_t q) const {
        char tmp[10];
        return std::clamp<int64_t>(text_chrlen(bytes(q, tmp)), 1, end - q);
    }
    int64_t width(int64_t q) const {
        char tmp[10];
        return chr_width(bytes(q, tmp), m, dc, handle) + spacing;
    }
    // Length of the inline tag at q (0 none), its kind and parameters.
    int64_t tag(int64_t q, uint32_t* kind, uint8_t* params) const {
        *kind = 0;
        if (!tags) return 0;
        int64_t n = 0;
        *kind = layout_tag_at(t, buf + q, &n, params);
        if (!*kind || n <= 0) return *kind = 0, 0;
        return std::min(n, end - q);
    }
    // A line break at q: its length, else 0.
    int64_t linebreak(int64_t q) const {
        if (buf[q] == '\n') return 1;
        if (buf[q] == '\r') return q + 1 < end && buf[q + 1] == '\n' ? 2 : 1;
        return 0;
    }
    bool cellmark(int64_t q) const { return buf[q] == '\t' || (v->alignmode == 4 && buf[q] == '|'); }

    // Width of [from, to) in view units, pushing cell starts into cells when given.
    int64_t span(int64_t from, int64_t to, HTEXT cells) const {
        int64_t x = 0;
        for (int64_t q = from; q < to;) {
            uint32_t k;
            uint8_t pr[2];
            int64_t tl = hidden ? tag(q, &k, pr) : 0;
            if (tl) {
                q += tl;
                continue;
            }
            if (linebreak(q)) break;
            x += width(q);
            bool cell = cellmark(q);
            q += clen(q);
            if (cell && cells) layout_cell_push(cells, int32_t(std::min<int64_t>(x, INT32_MAX)));
        }
        return x;
    }
};

int32_t pitch_of(HVIEW v) { return v->linepitch ? v->linepitch : v->lineheight ? v->lineheight : 16; }

void set_metrics(HVIEW v) {
    v->rowheight = pitch_of(v);
    v->rowascent = v->ascent;
    v->rowtopgap = 0;
}

int64_t wrap(HVIEW v, int64_t p, int64_t ls, HTEXT cells) {
    Meter ms(v, p);
    v->rstate &= RS_CARRY;
    v->pendingtag = 0;
    v->pendingp = v->pendingq = 0;
    set_metrics(v);
    if (p >= ms.end) return 0;
    const int64_t scale = v->unitscale ? v->unitscale : 1;
    const int64_t limit = v->wrapwidth > 0 ? int64_t(v->wrapwidth) * scale : INT64_MAX;
    if (cells) layout_cell_push(cells, 0);
    int64_t x = 0, q = p, last = p, shown = p;
    bool overflow = false;
    while (q < ms.end) {
        if (int64_t lb = ms.linebreak(q)) {
            q += lb;
            v->rstate |= RS_BREAK;
            break;
        }
        uint32_t kind;
        uint8_t params[2] = {0, 0};
        if (int64_t tl = ms.tag(q, &kind, params)) {
            if (layout_is_style_kind(kind)) {
                // A tag that changes the inline style makes a row of its own, so that every row
                // starts in one state: the rows before it end here, its own row holds only it.
                if (q > p) break;
                v->pendingtag = kind;
                v->pendingp = params[0];
                v->pendingq = params[1];
                q += tl;
                if (q < ms.end && ms.linebreak(q)) {
                    q += ms.linebreak(q);
                    v->rstate |= RS_BREAK;
                }
                break;
            }
            if (ms.hidden) {
                q += tl;
                continue;
            }
        }
        int64_t w = ms.width(q);
        if (x + w > limit && q > p) {
            overflow = true;
            break;
        }
        x += w;
        bool cell = ms.cellmark(q);
        last = q;
        q += ms.clen(q);
        shown = q;
        if (cell && cells) layout_cell_push(cells, int32_t(std::min<int64_t>(x, INT32_MAX)));
    }
    // Hidden tags in front of the character that did not fit go with it to the next row.
    int64_t len = (overflow ? shown : q) - p;
    if (overflow) {
        if (v->linerules) {
            WRAPSTATE ws{};
            ws.prevbreak = last > p ? last - p : 0;
            ws.prevclass = ws.prevbreak ? layout_class_at(v, ms.buf + last) : 0;
            ws.room = int32_t(std::min<int64_t>((limit - x) / scale, INT32_MAX));
            ws.width = v->wrapwidth;
            ws.headpos = -1;
            int64_t n = layout_break_adjust(v, p, p, len, 0, &ws);
            if (n > 0) len = std::min(n, ms.end - p);
        } else if (v->wordwrap >= 1 && v->wordwrap <= 3) {
            int64_t r = draw_word_test(v, v->text, ms.buf + p, q, ls);
            if (r > 0 && r < len) len -= r;
        }
    }
    if (cells) layout_cell_push(cells, int32_t(std::min<int64_t>(ms.span(p, p + len, nullptr), INT32_MAX)));
    return len;
}

}  // namespace

HTEXT layout_new_cell_list() {
    HTEXT c = text_new();
    if (!c) return nullptr;
    text_setrecsize(c, 4);
    text_reset(c, 100, 200);
    return c;
}

int64_t draw_line(HVIEW v, int64_t phys, int64_t linestart, int op, int64_t, const DISPLINE* rec, intptr_t arg) {
    if (!v || !v->text || !v->text->buf || phys < 0) return 0;
    switch (op) {
    case DRAWOP_WRAP:
        return wrap(v, phys, linestart, reinterpret_cast<HTEXT>(arg));
    case DRAWOP_OFFSET_X: {
        Meter ms(v, phys);
        int64_t to = std::min<int64_t>(ms.end, phys + std::max<intptr_t>(arg, 0));
        return ms.span(phys, to, nullptr) / (v->unitscale ? v->unitscale : 1);
    }
    case DRAWOP_CELLS: {
        HTEXT cells = reinterpret_cast<HTEXT>(arg);
        if (!cells || !rec) return 0;
        Meter ms(v, phys);
        layout_cell_push(cells, 0);
        int64_t x = ms.span(phys, std::min<int64_t>(ms.end, phys + int64_t(rec->len)), cells);
        layout_cell_push(cells, int32_t(std::min<int64_t>(x, INT32_MAX)));
        return 1;
    }
    case DRAWOP_LAYOUT_X:
        return 0;
    case DRAWOP_LINEINFO:
        set_metrics(v);
        return 1;
    default:
        return 0;
    }
}

HDC draw_get_dc(HVIEW v) {
    if (!v) return nullptr;
    v->dcnest++;
    return v->paintdc ? v->paintdc : v->hwnd;
}

void draw_release_dc(HVIEW v) {
    if (v && v->dcnest > 0) v->dcnest--;
}

int64_t draw_word_test(HVIEW v, HTEXT t, const char* start, int64_t end, int64_t) {
    if (!v || !t || !t->buf || !start || v->wordwrap < 1 || v->wordwrap > 3) return 0;
    int64_t s = start - t->buf;
    if (s < 0 || end <= s) return 0;
    int64_t pe = layout_piece_end(t, s);
    if (end >= pe) return 0;
    Meter ms(v, s);
    auto word = [&](int64_t q) {
        char tmp[10];
        uint32_t c = layout_char_class(text_chrcode(ms.bytes(q, tmp)));
        return c == LBC_WORD || c == LBC_DIGIT;
    };
    if (!word(end)) return 0;
    // Starts of the word characters that run up to end.
    int64_t run = -1;
    for (int64_t q = s; q < end; q += ms.clen(q)) run = word(q) ? (run < 0 ? q : run) : -1;
    return run < 0 ? 0 : end - run;
}
