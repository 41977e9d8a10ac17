#include "pdf/pdfwrite.h"

#include <algorithm>

#include "base/mem.h"
#include "draw/drawprim.h"
#include "pdf/pdf.h"
#include "pdf/pdfimg.h"
#include "pdf/pdfpage.h"
#include "pdf/pdfstr.h"
#include "text/format.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/fontmetrics.h"

namespace {

constexpr int32_t kUnitsPerPoint = 120;
constexpr int32_t kFontTimes = 0, kFontHelveticaLast = 8;
constexpr int32_t kGothic = 20, kMincho = 21, kGothicV = 22, kMinchoV = 23, kGothicS = 24, kMinchoS = 25;

PDFDOC* doc_of(HTEXT t) { return t ? t->pdf : nullptr; }

// A macro can ask for any size and any pen: sizes and places are held where the page arithmetic
// (a size times 12 times 100, a place plus an em) stays inside 32 bits. Both are far beyond any
// page a reader opens.
constexpr int64_t kMaxSize = 1 << 20;   // tenths of a point
constexpr int64_t kMaxPlace = 1 << 28;  // device units
int32_t run_size(int64_t tenths) { return int32_t(std::clamp<int64_t>(tenths, 1, kMaxSize)); }
int32_t place(int64_t units) { return int32_t(std::clamp<int64_t>(units, -kMaxPlace, kMaxPlace)); }

bool is_high(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

int32_t font_number(int32_t id) { return id - int32_t(PDF_FONT_BASE); }
int32_t font_id(int32_t n) { return int32_t(PDF_FONT_BASE) + n; }

// Appends formatted output at the end of the content text.
template <class... A>
void put(HTEXT t, const char* fmt, A... a) {
    text_setcur(t, text_len(t));
    text_printf(t, fmt, a...);
}

// Whether the content text stands at the start of a line: the next operator needs no blank.
bool at_line_start(HTEXT t) {
    int64_t n = text_len(t);
    if (n <= 0) return true;
    text_movegap(t, -1);
    return t->buf[n - 1] == '\n';
}

// Writes an operator of a run, one blank after the previous operator on the same line.
template <class... A>
void op(HTEXT t, const char* fmt, A... a) {
    if (!at_line_start(t)) put(t, " ");
    put(t, fmt, a...);
}

void clear(HTEXT t) {
    text_setcur(t, 0);
    if (int64_t n = text_len(t)) text_delete(t, n);
}

// The bytes of a text, appended to the end of another.
void append_text(HTEXT to, HTEXT from) {
    int64_t n = text_len(from);
    if (n <= 0) return;
    text_movegap(from, -1);
    text_setcur(to, text_len(to));
    text_insert(to, from->buf, TI_BYTES | uint32_t(n));
    text_skip(to, n);
}

// The identifier a view font gives a unit: of the two it carries, the first (Western) one below
// 128 and the second (Japanese) one, when it has one, for the rest, as the renderer measured them
// with its two metrics; Mincho without a usable identifier.
int32_t view_font_id(const VIEWFONT* f, uint16_t unit) {
    if (!f || !f->pdfids[0]) return font_id(kMincho);
    if (unit >= 128 && f->pdfids[1]) return int32_t(f->pdfids[1]);
    return int32_t(f->pdfids[0]);
}

// The em of a metrics object: the pixel size of PDF metrics, else the full width.
int32_t em_of(const FONTMETRICS* m) {
    if (!m) return 0;
    return m->pdfsize ? m->pdfsize : m->fullwidth;
}

// One character starting at i (a surrogate pair whole): its unit count.
int char_units(const uint16_t* w, int i, int n) { return (is_high(w[i]) && i + 1 < n && is_low(w[i + 1])) ? 2 : 1; }

// Writes units [a, b) of the pending run as one string operand into the scratch text.
void scratch_string(PDFDOC* d, int a, int b, bool single) {
    if (b <= a) return;
    text_setcur(d->scratch, text_len(d->scratch));
    pdf_write_wstring(d->scratch, d->rununits + a, b - a, single ? PDFW_BYTES : PDFW_HEX);
}

}  // namespace

FONTMETRICS* pdf_font_metrics(HTEXT doc, int32_t fontid, int32_t size) {
    PDFDOC* d = doc_of(doc);
    if (!d) return nullptr;
    const int32_t px = run_size(size) * 12;
    auto* head = static_cast<FONTMETRICS*>(d->fontmetrics);
    for (FONTMETRICS* m = head; m; m = m->next)
        if (m->pdfid == uint32_t(fontid) && m->pdfsize == px) return m;
    auto* m = static_cast<FONTMETRICS*>(mem_zalloc(sizeof(FONTMETRICS)));
    if (!m) return nullptr;
    font_metrics_pdf(m, uint32_t(fontid), px);
    m->next = head;
    if (head) head->prev = m;
    d->fontmetrics = m;
    return m;
}

void pdf_font_metrics_free(PDFDOC* d) {
    if (!d) return;
    for (auto* m = static_cast<FONTMETRICS*>(d->fontmetrics); m;) {
        FONTMETRICS* next = m->next;
        mem_free(m);
        m = next;
    }
    d->fontmetrics = nullptr;
}

int32_t pdf_page_width(HVIEW v) { return v ? v->rd.paperw : 0; }
int32_t pdf_page_height(HVIEW v) { return v ? v->rd.paperh : 0; }

int pdf_text_out(HVIEW v, int32_t x, int32_t y, const uint16_t* units, int count, int flags) {
    if (!v) return 0;
    HTEXT doc = v->exportdoc;
    PDFDOC* d = doc_of(doc);
    if (!d) return 0;
    const VIEWFONT* f = v->measurefont ? v->measurefont : v->curfont;
    const int32_t size = run_size(f && f->size > 0 ? f->size : 120);
    uint32_t rf = flags & PDFT_ABSOLUTE ? uint32_t(PDFR_ABSOLUTE) : 0u;
    if (f && (f->flags & VF_VERTICAL)) rf |= PDFR_VERTICAL;
    if (v->uprightgroup) rf |= PDFR_UPRIGHT;
    const bool measure = flags & PDFT_MEASURE;

    if (f && count == 1 && units && units[0] == 0x5C) {
        const int32_t yid = view_font_id(f, 0xFFE5);
        const int32_t adv = pdf_char_width(pdf_font_metrics(doc, yid, size), 0xFFE5);
        const uint16_t yen = 0xFFE5;
        if (!measure) pdf_run_add(doc, yid, size, place(int64_t(x) - adv / 5), y, &yen, rf | PDFR_YEN);
        d->runend = place(int64_t(x) + adv);
        return 1;
    }
    int64_t pen = place(x);
    for (int i = 0; units && i < count;) {
        const int k = char_units(units, i, count);
        const int32_t font = view_font_id(f, units[i]);
        if (!measure) {
            // The slots hold no bold or italic CID faces: the writer makes them of the plain ones.
            const uint32_t style = pdf_font_style_bits(uint32_t(font));
            uint32_t sf = rf;
            if (f && (f->flags & VF_BOLD) && !(style & VF_BOLD)) sf |= PDFR_BOLD;
            if (f && (f->flags & VF_ITALIC) && !(style & VF_ITALIC)) sf |= PDFR_ITALIC;
            // A pair is whole only inside the string: a lone high unit at its end stays alone.
            uint16_t one[2] = {units[i], k == 2 ? units[i + 1] : uint16_t(0)};
            pdf_run_add(doc, font, size, int32_t(pen), y, one, sf | (units[i] < 128 ? uint32_t(PDFR_SINGLE) : 0u));
        }
        pen = place(pen + pdf_char_width(pdf_font_metrics(doc, font, size), units[i]));
        i += k;
    }
    d->runend = int32_t(pen);
    return 1;
}

void pdf_run_add(HTEXT doc, int32_t font, int32_t size, int32_t x, int32_t y, const uint16_t* unit, uint32_t flags) {
    PDFDOC* d = doc_of(doc);
    if (!d || !unit) return;
    const bool pair = is_high(unit[0]) && is_low(unit[1]);
    size = run_size(size);
    x = place(x);
    y = place(y);
    if (!d->runcount || d->runfont != font || d->runsize != size || d->runy != y || d->runflags != flags ||
        d->runcount >= PDF_RUN_SPLIT) {
        if (d->runcount) pdf_begin_text(doc, 0);
        // A run nobody writes (no content text) is dropped rather than left to overflow.
        d->runcount = 0;
        d->runfont = font;
        d->runsize = size;
        d->runx = x;
        d->runy = y;
        d->runflags = flags;
    }
    d->runpos[d->runcount] = x;
    d->rununits[d->runcount++] = unit[0];
    if (pair) {
        d->runpos[d->runcount] = x;
        d->rununits[d->runcount++] = unit[1];
    }
}

void pdf_begin_text(HTEXT doc, int close) {
    PDFDOC* d = doc_of(doc);
    if (!d || !d->content) return;
    HTEXT c = d->content;
    if (d->runcount > 0) {
        HVIEW v = d->view;
        const uint32_t rf = d->runflags;
        const bool single = rf & PDFR_SINGLE, upright = rf & PDFR_UPRIGHT;
        const bool vertical = rf & (PDFR_VERTICAL | PDFR_UPRIGHT), yen = rf & PDFR_YEN;
        const bool absolute = rf & PDFR_ABSOLUTE;
        const bool rotglyph = vertical && (single || yen) && !upright;
        const bool rotated = d->rotation != 0;
        const bool bold = rf & PDFR_BOLD, italic = rf & PDFR_ITALIC;
        // A bold or slanted run is a text object of its own inside a saved state, which takes
        // back its stroke colour, line width and rendering mode.
        const bool styled = bold || italic;
        if (d->intext && (rotglyph || rotated || upright || styled)) {
            put(c, "ET\n");
            d->intext = 0;
        }
        if (styled) {
            put(c, "q\n");
            if (bold) {
                if (d->fillcolour >= 0) pdf_set_colour(v, uint32_t(d->fillcolour), 0);
                put(c, "%xd w\n", std::max(d->runsize * 12 * 3 / 100, 1));
            }
        }
        const FONTMETRICS* m = pdf_font_metrics(doc, d->runfont, d->runsize);
        const int32_t em = d->runsize * 12;
        const int32_t W = pdf_page_width(v), H = pdf_page_height(v);
        const int32_t topofs = v ? v->rd.topmargin : 0;
        const int32_t top = absolute ? 0 : topofs;
        int32_t n = font_number(d->runfont);
        int32_t x, y;
        const bool across = vertical && !rotglyph && !upright;  // vertical encodings
        if (!across) {
            if (upright) {
                x = draw_flip_x(v, d->runy + (v ? v->uprightofs : 0)) - topofs;
                y = H - (d->runx + em * 90 / 100);
            } else {
                x = d->runx;
                y = H - (top + d->runy + (rotglyph || rotated ? 0 : em));
            }
            if (single) {
                if (n == kMincho) n = kMinchoS;
                else if (n == kGothic) n = kGothicS;
            } else if (n != kGothic && n != kMincho) {
                n = kMincho;
            }
        } else {
            x = draw_flip_x(v, d->runy + em / 2) - top;
            y = H - d->runx;
            n = n == kMincho ? kMinchoV : kGothicV;
        }
        const int k = n >= kFontTimes && n <= kFontHelveticaLast ? 75 : 85;
        if (rotglyph || d->rotation == 90)
            put(c, "q 0 -1 1 0 %xd %xd cm\n", W - H - em * k / 100, H);
        else if (d->rotation == 270)
            put(c, "q 0 1 -1 0 %xd %xd cm\n", H + em * k / 100, 0);
        if (v && v->spread && v->rd.spread == 1 && !absolute) {
            if (vertical) {
                if (rotglyph) y -= W / 2;
                else x -= W / 2;
            } else {
                x += W / 2;
            }
        }
        if (!d->intext) {
            put(c, "BT\n");
            d->intext = 1;
            d->textfont = d->textsize = d->penx = d->peny = d->originx = 0;
        }
        const int32_t id = font_id(n);
        if (id != d->textfont || d->runsize != d->textsize) {
            d->textfont = id;
            d->textsize = d->runsize;
            if (d->flags & PDFM_NAMED) {
                op(c, "/F%dqk %.d Tf", n, d->runsize);
                if (n >= 0 && n < PDF_FONT_SLOTS) d->fontsused[n] = 1;
            } else {
                op(c, "/F%zd %.d Tf", n, d->runsize);
            }
        }
        const bool vfont = n == kGothicV || n == kMinchoV;
        if (bold) op(c, "2 Tr");
        if (italic) {
            // About 12 degrees. A vertical run slants along its column, which then stays straight.
            op(c, vfont ? "1 -0.21 0 1 %xd %xd Tm" : "1 0 0.21 1 %xd %xd Tm", x, y);
            d->originx = x;
            d->originy = y;
        } else if (!d->penx && !d->peny) {
            op(c, "%xd %xd Td", x, y);
            d->originx = x;
            d->originy = y;
        } else {
            const int32_t dx = (x - d->penx) / kUnitsPerPoint, dy = (y - d->peny) / kUnitsPerPoint;
            if (dx || dy) {
                if (vfont) op(c, "%d %xd Td", dx, y - d->originy);
                else op(c, "%xd %d Td", x - d->originx, dy);
                d->originx = x;
                d->originy = y;
            }
        }
        d->penx = x;
        d->peny = y;
        if (yen) op(c, "80 Tz");

        if (!d->scratch) d->scratch = pdf_buf_new_lf();
        if (d->scratch) {
            clear(d->scratch);
            const int32_t unitem = pdf_char_width(m, 0x3000);
            bool adjusted = false;
            int from = 0;
            for (int i = 0; i < d->runcount;) {
                const int ku = char_units(d->rununits, i, d->runcount);
                const int32_t w = pdf_char_width(m, d->rununits[i]);
                if (vfont) d->peny = y + w;
                else d->penx = d->runpos[i] + w;
                const int next = i + ku;
                if (next < d->runcount && unitem > 0) {
                    int32_t adj = int32_t(int64_t(w - (d->runpos[next] - d->runpos[i])) * 1000 / unitem);
                    if (adj) {
                        scratch_string(d, from, next, single);
                        from = next;
                        if (vertical && !single) adj = -adj;
                        text_setcur(d->scratch, text_len(d->scratch));
                        text_printf(d->scratch, "%d", adj);
                        adjusted = true;
                    }
                }
                i = next;
            }
            scratch_string(d, from, d->runcount, single);
            if (!at_line_start(c)) put(c, " ");
            if (adjusted) {
                put(c, "[");
                append_text(c, d->scratch);
                put(c, "]TJ\n");
            } else {
                append_text(c, d->scratch);
                put(c, "Tj\n");
            }
            clear(d->scratch);
        }
        if (yen) put(c, "100 Tz\n");
        if (rotglyph || rotated || upright || styled) {
            put(c, "ET\n");
            d->intext = 0;
            if (rotglyph || rotated) put(c, "Q\n");
        }
        if (styled) put(c, "Q\n");
        d->runcount = 0;
    }
    if (close == 1 && d->intext) {
        put(c, "ET\n");
        d->intext = 0;
    }
}
