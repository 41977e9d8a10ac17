#include "draw/drawmarks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/code.h"
#include "base/mem.h"
#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawprim.h"
#include "draw/drawrun.h"
#include "draw/drawstate.h"
#include "draw/drawtag.h"
#include "draw/drawwalk.h"
#include "draw/headstyle.h"
#include "host/gdi.h"
#include "host/ime.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "view/pdfroads.h"
#include "view/imeroads.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"

SEGSOURCE draw_segment_source = nullptr;

namespace {

constexpr uint32_t kSmallFontAttr = 0x100000;
constexpr uint32_t kRed = 255;
constexpr int kTransparent = 1, kOpaque = 2;

int32_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
HDC dc_of(HVIEW v) { return v->paintdc ? v->paintdc : v->hwnd; }
VIEWFONT* font_of(HVIEW v) { return v->measurefont ? v->measurefont : v->curfont; }
int32_t clampx(int64_t x) { return int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)); }

const uint8_t* raw(const WORDSEG* e) { return reinterpret_cast<const uint8_t*>(e); }
uint16_t seg_start(const WORDSEG* e) { return uint16_t(raw(e)[0] | raw(e)[1] << 8); }
uint16_t seg_flags(const WORDSEG* e) { return uint16_t(raw(e)[2] | raw(e)[3] << 8); }
uint8_t seg_kind(const WORDSEG* e) { return raw(e)[4] & 7; }
uint8_t seg_readlen(const WORDSEG* e) { return raw(e)[5]; }
uint8_t seg_len(const WORDSEG* e) { return raw(e)[6]; }

// The mark of an emphasis kind in the internal code, and its size in percent of the view font.
struct Emphasis {
    const char* mark;  // null: lines, no text
    int pct;
};
Emphasis emphasis_of(uint32_t kind) {
    switch (kind) {
    case EMPH_SESAME: return {"\xA0\x81\x45", 70};
    case EMPH_DOT: return {"\x81\x9C", 35};
    case EMPH_CIRCLE: return {"\x81\x9B", 35};
    case EMPH_COMMA: return {"\x81\x41", 80};
    case EMPH_DOTCIRCLE: return {"\x81\x9B", 35};
    case EMPH_DOUBLECIRCLE: return {"\x81\x9D", 35};
    case EMPH_TRIANGLE: return {"\x81\xA3", 35};
    case EMPH_WHITETRIANGLE: return {"\x81\xA2", 35};
    case EMPH_LINE:
    case EMPH_DOUBLELINE: return {nullptr, 35};
    default: return {"\x81\x45", 35};
    }
}

// Reading size in percent of the view font by the reading display bits.
int reading_percent(HVIEW v) {
    switch ((v->readings >> 2) & 3) {
    case 1: return 75;
    case 2: return 35;
    default: return 50;
    }
}

// len bytes of the view's text from logical position pos (never across its end).
std::string text_bytes(HTEXT t, int64_t pos, int64_t len) {
    return text_range_string(t, std::max<int64_t>(pos, 0), std::min(text_len(t), pos + len));
}

// An entry whose segment lies inside its paragraph; a word's reading inside the pool, a ruby
// reading inside the paragraph.
bool seg_valid(const SEGRECORD& r, const WORDSEG* e, bool mark) {
    const int64_t start = seg_start(e);
    if (start > r.len) return false;
    if (mark && seg_kind(e) == SEGK_EMPHASIS) return start < r.len;
    if (start + seg_len(e) > r.len) return false;
    if (!(seg_flags(e) & SEGF_READING) || !seg_reading_offset(e)) return true;
    const int64_t ro = seg_reading_offset(e), rl = seg_readlen(e);
    if (mark) return ro + rl <= r.len;
    return r.pool && ro + rl <= r.poollen;
}

// Draws an internal-code string at x (x units) on the line top y (px) with the selected font;
// its width (x units).
int32_t put_text(HVIEW v, HDC dc, int32_t x, int32_t y, const char* s, int64_t len) {
    if (len <= 0) return 0;
    uint16_t* w = code_mbtowdupn(s, len);
    if (!w) return 0;
    int n = 0;
    while (w[n]) n++;
    int32_t out = 0;
    draw_textout(v, dc, x, y, w, n, &out, 1);
    mem_free(w);
    return out;
}

// A font of pct percent of f's size with the small-font attribute.
VIEWFONT* small_font(HVIEW v, VIEWFONT* f, int pct, int32_t least) {
    if (!f) return nullptr;
    return font_select(v, f->face, std::max<int32_t>(f->size * pct / 100, least), 0, (f->flags & 0xFFFF00) | kSmallFontAttr);
}

enum Case { NONE, WORD, EMPH, RUBY };

}  // namespace

uint32_t seg_emphasis(const WORDSEG* e) {
    uint32_t k;
    memcpy(&k, raw(e) + 6, 4);
    return k;
}

uint16_t seg_reading_offset(const WORDSEG* e) { return uint16_t(raw(e)[10] | raw(e)[11] << 8); }

void seg_set(WORDSEG* e, uint16_t start, uint16_t flags, uint8_t kind, uint8_t readlen, uint32_t arg, uint16_t readofs) {
    uint8_t* b = reinterpret_cast<uint8_t*>(e);
    memset(b, 0, 14);
    b[0] = uint8_t(start), b[1] = uint8_t(start >> 8);
    b[2] = uint8_t(flags), b[3] = uint8_t(flags >> 8);
    b[4] = kind;
    b[5] = readlen;
    if (kind == SEGK_EMPHASIS)
        memcpy(b + 6, &arg, 4);
    else
        b[6] = uint8_t(arg);
    b[10] = uint8_t(readofs), b[11] = uint8_t(readofs >> 8);
}

int draw_ruby_spread(int64_t s, int n, int64_t* start, int64_t* gaps) {
    if (s >= 0 || n < 1) return 0;
    const int64_t a = -s / (2 * int64_t(n));
    const int64_t r = -s - 2 * a;
    const int64_t g = n < 2 ? 0 : r / (n - 1);
    const int64_t wider = n < 2 ? 0 : r - g * (n - 1);
    if (start) *start = a;
    if (gaps)
        for (int i = 0; i + 1 < n; i++) gaps[i] = g + (i < wider ? 1 : 0);
    return 1;
}

namespace {

// The ruby reading covering logical position pos: its logical start and length in the text.
bool reading_span(HTEXT t, const SEGRECORD& r, int64_t pos, int64_t* at, int64_t* len) {
    if (!t || !r.marks || !t->buf) return false;
    const int64_t off = pos - r.start;
    for (int32_t i = 0; i < r.nmarks; i++) {
        const WORDSEG* e = &r.marks[i];
        if (!(seg_flags(e) & SEGF_READING) || !seg_reading_offset(e) || !seg_valid(r, e, true)) continue;
        if (off < seg_start(e) || off >= seg_start(e) + seg_len(e)) continue;
        *at = r.start + seg_reading_offset(e);
        *len = seg_readlen(e);
        return true;
    }
    return false;
}

// The segment record of the paragraph holding logical position pos.
bool record_at(HVIEW v, HTEXT t, int64_t pos, SEGRECORD* r) {
    if (!t || pos < 0 || !draw_segment_source) return false;
    const int64_t para = text_linenumof(t, pos);
    LINEREC* lr = para ? text_linerec(t, para, 1) : nullptr;
    if (!lr) return false;
    *r = SEGRECORD{};
    if (!draw_segment_source(v, para, lr->start, r)) return false;
    r->start = lr->start;
    r->len = std::min<int64_t>(r->len > 0 ? r->len : linerec_len(lr), linerec_len(lr));
    return true;
}

}  // namespace

const char* seg_reading_at(HTEXT t, const SEGRECORD* r, int64_t pos, int64_t* len) {
    if (len) *len = 0;
    int64_t at = 0, n = 0;
    if (!r || !reading_span(t, *r, pos, &at, &n)) return nullptr;
    const char* p = text_posptr(t, at);
    if (p && len) *len = n;
    return p;
}

const char* text_reading_at(HTEXT t, int64_t pos, int64_t* len) {
    if (len) *len = 0;
    SEGRECORD r{};
    return record_at(nullptr, t, pos, &r) ? seg_reading_at(t, &r, pos, len) : nullptr;
}

int32_t draw_reading_suffix(HVIEW v, int32_t x, int64_t pos) {
    SEGRECORD r{};
    int64_t at = 0, len = 0;
    if (!v || !record_at(v, v->text, pos, &r) || !reading_span(v->text, r, pos, &at, &len) || len <= 0) return x;
    const std::string s = "(" + text_bytes(v->text, at, len) + ")";
    const uint32_t old = v->rd.drawing ? draw_set_text_color(v, v->rd.auxcolor) : 0;
    const int32_t end = draw_text(v, x, s.data(), int64_t(s.size()));
    if (v->rd.drawing) draw_set_text_color(v, old);
    return end;
}

void draw_segment_marks(HVIEW v, int32_t x, int64_t parastart, int64_t pos, DRAWSTATE* ds, int atend, const HEADSTYLE* hs) {
    if (!v || !v->text || !ds || !ds->segments || v->rd.capture) return;
    const SEGRECORD& r = *static_cast<const SEGRECORD*>(ds->segments);
    HTEXT t = v->text;
    HDC dc = dc_of(v);
    if (!dc) return;
    const uint8_t rb = v->readings;
    const bool readings = (rb & 3) != 0, ruby = ((rb >> 2) & 3) != 3;
    const int64_t off = pos - parastart;
    const bool composing = (v->sysimebits & SYSIME_SHOWN) && v->sysimelen > 0;
    const bool inside = composing && pos >= v->sysimestart && pos <= v->sysimestart + v->sysimelen;

    const bool opened = !(dc->bits2 & WND2_BATCH);
    if (opened) mac_textout_batch(dc, TOB_OPEN);
    auto finish = [&] {
        if (opened)
            mac_textout_batch(dc, TOB_END);
        else
            mac_textout_batch(dc, TOB_FLUSH);
    };

    // The word list first: clauses and words that start here, or end here after the last character.
    Case which = NONE;
    const WORDSEG* e = nullptr;
    for (int32_t i = 0; r.words && i < r.nwords && !e; i++) {
        const WORDSEG* w = &r.words[i];
        if (!seg_valid(r, w, false)) continue;
        const uint8_t k = seg_kind(w);
        const bool qualifies = readings ? ((rb & 1) || k != SEGK_WORD) : (k == SEGK_CLAUSE && composing);
        if (!qualifies) continue;
        if (atend ? seg_start(w) + seg_len(w) == off : seg_start(w) == off) e = w, which = WORD;
    }
    if (!e && !atend) {
        for (int32_t i = 0; r.marks && i < r.nmarks; i++) {
            const WORDSEG* m = &r.marks[i];
            if (seg_start(m) != off || !seg_valid(r, m, true)) continue;
            if (seg_kind(m) == SEGK_EMPHASIS)
                e = m, which = EMPH;
            else if ((seg_flags(m) & SEGF_READING) && ruby && seg_readlen(m) && seg_reading_offset(m))
                e = m, which = RUBY;
            break;
        }
    }
    if (which == NONE) {
        finish();
        return;
    }
    const int32_t u = scale_of(v);
    const int32_t bx = std::max<int32_t>(x, clampx(int64_t(v->drawcolx) * u));
    const int32_t sp = v->charspacing;
    const uint16_t flags = seg_flags(e);

    if (which == WORD) {
        DRAWPEN pen(v, v->mk.clausecolor);
        const int32_t px = x / u;
        if (v->mk.clausestyle) {
            const int32_t tk = std::max(1, (v->lineheight > 0 ? v->lineheight : 16) / 3 * 3 / 8);
            const int32_t y = v->drawtop + v->mk.yshift + v->mk.uppershift;
            if (atend) {
                const int32_t s = v->mk.clausestyle == 1 ? std::max(1, sp) + 2 : 0;
                const int32_t c = px - s;
                draw_view_segment(v, (c - tk + 1) * u, y, c * u, y);
                draw_view_segment(v, c * u, y, c * u, y + tk);
            } else {
                const int32_t s = v->mk.clausestyle == 1 ? (sp >= 2 ? 2 : sp == 1 ? 1 : 0) : 0;
                const int32_t c = px - s;
                draw_view_segment(v, c * u, y, (c + tk) * u, y);
                draw_view_segment(v, c * u, y, c * u, y + tk);
            }
        } else {
            const int32_t c = px - (sp >= 1 ? sp / 2 + 1 : 0);
            const int32_t asc = v->rd.ascent > 0 ? v->rd.ascent : v->ascent;
            const int32_t height = v->drawheight ? v->drawheight : v->lineheight;
            const int32_t bottom = inside ? v->drawtop + v->mk.yshift + height : v->drawtop + v->mk.yshift + v->mk.uppershift + asc;
            draw_view_segment(v, c * u, bottom - asc / 2, c * u, bottom);
        }
        if (atend || !((rb & 2) || (flags & SEGF_MARKED))) {
            finish();
            return;
        }
    }

    // Above the text, in a small font.
    VIEWFONT* base = font_of(v);
    char cb[10] = {};
    {
        const std::string c = text_bytes(t, pos, 4);
        memcpy(cb, c.data(), c.size());
    }
    // The base's width is the view font's: the mark is centred over the character as drawn.
    const int32_t cw = which == EMPH ? draw_char_width(v, cb) : 0;
    const Emphasis em = which == EMPH ? emphasis_of(seg_emphasis(e)) : Emphasis{nullptr, 0};
    int32_t basew = 0;
    if (which == RUBY)
        for (int64_t q = pos; q < pos + seg_len(e) && q < text_len(t);) {
            const std::string c = text_bytes(t, q, 4);
            char tmp[10] = {};
            memcpy(tmp, c.data(), c.size());
            basew += draw_char_width(v, tmp);
            q += std::max<int64_t>(1, text_chrlen(tmp));
        }

    const int32_t keeptop = v->drawtop;
    v->drawtop = keeptop + v->mk.yshift;
    const bool red = (flags & SEGF_MARKED) != 0;
    const uint32_t oldcolor = red ? draw_set_text_color(v, kRed) : 0;
    const bool pdf = v->pdfdc != nullptr;
    const int pct = which != EMPH ? reading_percent(v) : pdf && seg_emphasis(e) == EMPH_SESAME ? 35 : em.pct;
    if (pdf) text_road(pdf_roads.begin_text, v->exportdoc, 0);
    VIEWFONT* f = small_font(v, base, pct, 10);
    if (pdf) text_road(pdf_roads.begin_text, v->exportdoc, 0);
    const uint32_t keepdrawing = v->rd.drawing, keepnest = v->rd.marginnest;
    v->rd.drawing = 1;
    const int keepmode = GetBkMode(dc);
    SetBkMode(dc, kTransparent);
    VIEWFONT* prev = nullptr;
    int32_t fh = 0;
    if (f) {
        fh = f->lineheight;
        if (hs && v->headstyles && !v->noheadstyles && ds->firstpart) {
            const HEADSIDE& top = hs->side[HSIDE_TOP];
            v->drawtop += top.margin + top.band + top.frame;
        }
        v->drawtop -= fh;
        if (hs && hs->vcenter) v->drawtop += ((v->drawheight ? v->drawheight : v->lineheight) - (base ? base->lineheight : fh)) / 2;
        if (!(v->vertical && v->mk.fixedmargin)) v->drawtop -= v->mk.rubyraise;
        prev = view_use_font(v, f);
    }
    v->rd.marginnest = (v->rd.marginnest + 1) & 3;
    const int32_t ty = v->drawtop + v->rd.textofs;

    if (which == EMPH) {
        SetBkMode(dc, kTransparent);
        const uint32_t kind = seg_emphasis(e);
        if (!em.mark) {
            DRAWPEN pen(v, GetTextColor(dc));
            const int32_t y = ty - fh / 10;
            draw_view_segment(v, x, y, x + cw, y);
            if (kind == EMPH_DOUBLELINE) draw_view_segment(v, x, y - fh / 6, x + cw, y - fh / 6);
        } else {
            const int64_t ml = int64_t(strlen(em.mark));
            int32_t ext[2];
            draw_text_width(v, em.mark, ml, ext);
            const int32_t mw = ext[0];
            int32_t c = (cw - mw) / 2, y = ty;
            if (kind == EMPH_SESAME) y -= fh / 4;
            if (kind == EMPH_COMMA) {
                c = (cw - mw / 2) / 2;
                if (v->vertical && v->rd.hrule) {
                    if (!v->mk.fixedmargin) c = -(fh * u) / 4;
                } else if (v->vertical) {
                    y += fh / 2;
                    c = (cw - fh * u / 2) / 2;
                }
            }
            put_text(v, dc, x + c, y, em.mark, ml);
            if (kind == EMPH_DOTCIRCLE && f) {
                VIEWFONT* dotf = small_font(v, f, 20, 1);
                if (dotf) {
                    VIEWFONT* keep = view_use_font(v, dotf);
                    int32_t dext[2];
                    draw_text_width(v, "\x81\x9C", 2, dext);
                    const int32_t dx = x + c + (mw - dext[0]) / 2;
                    const int32_t dy = pdf ? y : y + (fh - dotf->lineheight) / 2;
                    put_text(v, dc, dx, dy, "\x81\x9C", 2);
                    view_use_font(v, keep);
                }
            }
        }
        SetBkMode(dc, kOpaque);
    } else if (which == RUBY && v->mk.linerules && v->mk.rubyspread) {
        const std::string rd = text_bytes(t, parastart + seg_reading_offset(e), seg_readlen(e));
        int32_t ext[2];
        draw_text_width(v, rd.data(), int64_t(rd.size()), ext);
        std::vector<int64_t> chars;  // byte offsets of the reading's characters
        for (size_t q = 0; q < rd.size();) {
            chars.push_back(int64_t(q));
            q += size_t(std::clamp<int64_t>(text_chrlen(rd.data() + q), 1, int64_t(rd.size() - q)));
        }
        const int n = int(chars.size());
        int64_t a = 0;
        std::vector<int64_t> gaps(size_t(std::max(n - 1, 0)));
        if (draw_ruby_spread(int64_t(ext[0]) - basew, n, &a, gaps.data())) {
            int64_t px = int64_t(bx) + a;
            for (int i = 0; i < n; i++) {
                const int64_t cl = (i + 1 < n ? chars[size_t(i) + 1] : int64_t(rd.size())) - chars[size_t(i)];
                put_text(v, dc, clampx(px), ty, rd.data() + chars[size_t(i)], cl);
                px += font_char_width(dc, font_of(v), rd.data() + chars[size_t(i)], v) + int64_t(sp) * u;
                if (i + 1 < n) px += gaps[size_t(i)];
            }
        } else {
            put_text(v, dc, bx, ty, rd.data(), int64_t(rd.size()));
        }
    } else {
        HTEXT out = text_new();
        if (out) {
            if (which == RUBY) {
                const std::string rd = text_bytes(t, parastart + seg_reading_offset(e), seg_readlen(e));
                text_insert(out, rd.data(), TI_BYTES | uint32_t(rd.size()));
            } else {
                if ((flags & SEGF_MARKED) && seg_kind(e) != SEGK_CLAUSE) text_insert(out, "\x81\x96", TI_BYTES | 2);
                if ((rb & 2) && (flags & SEGF_READING) && seg_readlen(e) && seg_reading_offset(e) && r.pool)
                    text_road_or<int64_t>(0, ime_roads.widen_kana, out, r.pool + seg_reading_offset(e), seg_readlen(e),
                                          2);
            }
            const int64_t n = text_len(out);
            const std::string s = text_bytes(out, 0, n);
            put_text(v, dc, bx, ty, s.data(), int64_t(s.size()));
            text_free(out);
        }
    }

    if (pdf) text_road(pdf_roads.begin_text, v->exportdoc, 0);
    v->rd.marginnest = keepnest;
    if (f) view_use_font(v, prev);
    if (red) draw_set_text_color(v, oldcolor);
    // The mode the row was drawn in, which the marks may not change for what follows.
    SetBkMode(dc, keepmode);
    v->rd.drawing = keepdrawing;
    v->drawtop = keeptop;
    finish();
}

int64_t draw_marks_row(HVIEW v, int64_t p, int64_t ls, const DISPLINE* rec, intptr_t arg) {
    using namespace drawwalk;
    if (!v || !rec || !v->text || !v->text->buf || v->rd.capture || !draw_segment_source) return 0;
    HTEXT t = v->text;
    SEGRECORD sr{};
    if (!record_at(v, t, text_logpos(t, p), &sr)) return 0;
    const int64_t parastart = sr.start;
    HDC dc = draw_get_dc(v);
    if (!dc) {
        draw_release_dc(v);
        return 0;
    }
    if (!v->colorsok) draw_setup_colors(v);
    DRAWSTATE ds{};
    ds.segments = &sr;
    ds.firstpart = (rec->flags & DLF_HEAD) ? 1 : 0;
    const int32_t keepshift = v->mk.yshift;
    v->mk.yshift = rec->topgap;
    const uint32_t keephide = v->hidedraw;

    Meter ms(v, p);
    const int64_t to = std::min(ms.end, p + int64_t(std::min<uint64_t>(rec->len, kMaxRowBytes)));
    Walk w(ms, p, ls, record_widths(v, rec), false);
    int64_t x = w.cells.lead, q = p, endx = -1, endq = -1;
    if (ls < 0 || p == ls) {
        v->hidedraw = 1;
        q = w.cells.list_cell(ms.buf, to, q, true, &x);
        v->hidedraw = keephide;
    }
    while (q < to) {
        Unit un = w.at(q, x);
        if (un.kind == U_BREAK) break;
        if (un.kind == U_CHAR && uint8_t(ms.buf[q]) >= 0x20 && un.w > 0) {
            draw_segment_marks(v, clampx(int64_t(arg) + x), parastart, text_logpos(t, q), &ds, 0, nullptr);
            endx = x + un.w;
            endq = q + un.len;
        }
        w.take(un, x);
        x = std::min(x + un.w, kMaxX);
        q += un.len;
        if (un.kind == U_CELL) {
            v->hidedraw = 1;
            q = w.cells.list_cell(ms.buf, to, q - un.len, false, &x);
            v->hidedraw = keephide;
        }
    }
    if (endq >= 0) draw_segment_marks(v, clampx(int64_t(arg) + endx), parastart, text_logpos(t, endq), &ds, 1, nullptr);
    v->mk.yshift = keepshift;
    draw_release_dc(v);
    return 0;
}
