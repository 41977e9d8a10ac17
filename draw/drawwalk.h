// The walk of one row's units shared by the measuring and the drawing side of draw_line:
// the view's measuring font over the row's piece of text (Meter) and its units one by one
// (Walk): characters, TAB stops and cells, hidden tags, ruby groups and the line break.
#pragma once
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "draw/draw.h"
#include "draw/drawchar.h"
#include "draw/drawhtml.h"
#include "draw/drawimage.h"
#include "draw/drawline.h"
#include "draw/drawstate.h"
#include "draw/drawtab.h"
#include "draw/drawtag.h"
#include "markup/tagrec.h"
#include "text/text.h"
#include "text/textchr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/fontmetrics.h"
#include "view/layout.h"
#include "draw/drawpaint.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/caretrect.h"
#include "edit/statusfield.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vmail.h"
#include "edit/viewscroll.h"
#include "view/linebreak.h"
#include "view/viewkind.h"

namespace drawwalk {

constexpr int64_t kMaxRowBytes = INT32_MAX;  // a row's length fits the line record's 31 bits
constexpr int64_t kMaxX = INT32_MAX;         // and its x the cell lists' 32-bit fields
constexpr int64_t kMaxBase = 1024;           // farthest a ruby base looks for its reading
constexpr uint32_t kRubyBase = 650, kRuby = 668, kRubyClose = 2238976784u;
constexpr uint32_t kIterMark = 0x8158;       // 々 continues a kanji base

inline int64_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
inline int32_t pitch_of(HVIEW v) { return v->linepitch ? v->linepitch : v->lineheight ? v->lineheight : 16; }

inline void set_metrics(HVIEW v) {
    v->rowheight = pitch_of(v);
    v->rowascent = v->ascent;
    v->rowtopgap = 0;
}

// Reading size of the view's ruby in percent of the base font; 0 when readings take no room.
inline int ruby_percent(HVIEW v) {
    switch ((v->readings >> 2) & 3) {
    case 1: return 75;
    case 2: return 35;
    case 3: return 0;
    default: return 50;
    }
}

// What a row is measured with: its piece of the text (a row never crosses the text's gap), the
// view's measuring font and how it treats tags.
struct Meter {
    HVIEW v;
    HTEXT t;
    const char* buf;
    int64_t end;  // end of the piece (physical)
    FONTMETRICS* m;
    HDC dc;
    HFONT handle;
    int64_t scale, spacing, minadv, tabw;
    bool tags;    // the text's inline tags are looked at
    bool hidden;  // and take no room (the view interprets markup)
    bool images;  // an image tag shows its picture: in its place, or after it when tags show
    bool html;    // HTML tags are elements of the row (draw/drawhtml.h)
    int rubypct;

    Meter(HVIEW view, int64_t phys) : v(view), t(view->text) {
        char* b = t->buf;
        buf = b;
        end = layout_piece_end(t, phys);
        // Scans that run to a line end stop at the byte after the piece: the gap's first byte or
        // the buffer's spare terminator.
        if (b[end]) b[end] = 0;
        VIEWFONT* f = v->measurefont ? v->measurefont : v->curfont;
        m = font_metrics_get(v, f, 1);
        dc = v->paintdc ? v->paintdc : v->hwnd;
        handle = f ? f->handle : nullptr;
        scale = scale_of(v);
        spacing = int64_t(v->charspacing) * scale;
        tags = layout_text_styled(t) && !v->largedoc;
        hidden = tags && v->markup;
        images = tags && view_is_plain_kind(v) && !v->hexbytes;
        rubypct = ruby_percent(v);
        html = draw_html_row(v, phys) != 0;
        char sp[10] = " ";
        minadv = std::max<int64_t>(chr_width(sp, m, dc, handle) + spacing, 1);
        tabw = int64_t(v->tabwidth ? v->tabwidth : 8) * minadv;
    }
    const char* bytes(int64_t q, char* tmp) const { return end - q >= 9 ? buf + q : layout_char_bytes(buf + q, end - q, tmp); }
    int64_t clen(int64_t q) const {
        char tmp[10];
        return std::clamp<int64_t>(text_chrlen(bytes(q, tmp)), 1, end - q);
    }
    uint32_t code(int64_t q) const {
        char tmp[10];
        return q < end ? text_chrcode(bytes(q, tmp)) : 0;
    }
    int64_t width(int64_t q) const {
        char tmp[10];
        return chr_width(bytes(q, tmp), m, dc, handle) + spacing;
    }
    // Length of the inline tag at q (0 none), its kind and parameters.
    int64_t tag(int64_t q, uint32_t* kind, uint8_t* params) const {
        *kind = 0;
        if (q >= end) return 0;
        int64_t n = 0;
        if (composed_tag(q)) {
            *kind = tag_control_at(buf + q, &n);
            if (params) params[0] = params[1] = 0;
        } else if (tags) {
            *kind = layout_tag_at(t, buf + q, &n, params);
        }
        if (!*kind || n <= 0) return *kind = 0, 0;
        return std::min(n, end - q);
    }
    // The input method's unconfirmed text may carry control tags: they act wherever they stand.
    bool composed_tag(int64_t q) const { return buf[q] == 0x1F && view_in_composition(v, buf + q); }
    int64_t linebreak(int64_t q) const {
        if (buf[q] == '\n') return 1;
        if (buf[q] == '\r') return q + 1 < end && buf[q + 1] == '\n' ? 2 : 1;
        return 0;
    }
    bool kanji(int64_t q) const {
        uint32_t c = code(q);
        return c == kIterMark || layout_char_class(c) == LBC_IDEO;
    }
    // Width of [from, to) with hidden tags taking no room and TABs as their own width.
    int64_t plain_width(int64_t from, int64_t to) const {
        int64_t w = 0;
        for (int64_t q = from; q < to;) {
            uint32_t k;
            uint8_t pr[2];
            if (int64_t tl = hidden ? tag(q, &k, pr) : 0) {
                q += tl;
                continue;
            }
            w += width(q);
            q += clen(q);
        }
        return w;
    }
};

// A ruby group: base [start, reading tag) with its reading up to and with its close tag.
struct Group {
    int64_t start = -1, base = 0, rtag = 0, read = 0, close = 0, end = 0;
    int64_t basew = 0, wider = 0;
};

enum UnitKind : uint8_t { U_BREAK, U_STYLE, U_TAG, U_GROUP, U_CELL, U_CHAR, U_HTML };

struct Unit {
    UnitKind kind;
    int64_t len, w;
    uint32_t tagkind;
    uint8_t params[2];
    // The picture of an image tag: px across the line (0 none), where its tag starts and how far
    // into the unit it begins (x units: after the character that ends a shown tag).
    int32_t image = 0;
    int64_t imagetag = 0, imagex = 0;
    uint8_t linkout = 0;  // an HTML tag: the link state after it
};

// Walks the units of one row from its start: characters, TAB stops and cells, hidden tags, ruby
// groups and the line break, each with its advance at the x reached.
struct Walk {
    const Meter& ms;
    int64_t from;
    const int32_t* widths;  // applied column widths: count, then widths; or null
    bool atomic;            // a ruby group is one unit (wrapping); else its parts one by one
    drawtab::RowCells cells;  // the row's tab stops and cells
    int64_t runstart = -1, runend = -1;  // the kanji run looked at last
    Group g;                 // the group being walked in parts
    Group found;             // the group answered last as one unit
    std::vector<WRAPSEG> segs;
    // A shown image tag whose picture follows its last character.
    int64_t imgtag = -1, imgend = -1, imgw = 0;
    int32_t imgacross = 0;
    uint8_t htmllink = 0;    // HTML rows: inside a link at the unit being walked

    Walk(const Meter& m, int64_t p, int64_t ls, const int32_t* w, bool atom)
        : ms(m), from(p), widths(w), atomic(atom) {
        cells.start(m.v, m.buf, m.end, p, ls, w, m.minadv - m.spacing);
        if (ms.images && !ms.hidden && ls >= 0 && ls < p && p - ls <= kMaxBase && layout_piece_end(ms.t, ls) == ms.end)
            shown_tag_before(ls, p);
        if (ms.html) {
            const bool line = ls >= 0 && ls < p && layout_piece_end(ms.t, ls) == ms.end;
            htmllink = uint8_t(draw_html_link_at(ms.buf + (line ? ls : p), ms.buf + p));
        }
    }

    // A row that starts inside a shown image tag (the row before it broke in the tag's text) still
    // shows the tag's picture after its last character.
    void shown_tag_before(int64_t ls, int64_t p) {
        for (int64_t q = ls; q < p;) {
            uint32_t kind = 0;
            uint8_t pr[2];
            const int64_t tl = ms.tag(q, &kind, pr);
            if (tl && kind == IMG_LINK_KIND && q + tl > p) {
                int32_t along = 0, across = 0;
                if (draw_image_extent(ms.v, ms.buf + q, &along, &across)) {
                    imgtag = q;
                    imgend = q + tl;
                    imgw = std::min<int64_t>(int64_t(along) * ms.scale, kMaxX);
                    imgacross = std::max(across, 1);
                }
                return;
            }
            q += tl ? tl : ms.clen(q);
        }
    }

    // The ruby group whose base starts at q, when there is one.
    bool find_group(int64_t q, uint32_t kind, int64_t taglen, Group* out) {
        if (!ms.hidden) return false;
        int64_t b = q, e = q;
        const int64_t lim = std::min(ms.end, q + kMaxBase);
        if (kind == kRubyBase) {
            b = e = q + taglen;
            while (e < lim && !ms.linebreak(e) && ms.buf[e] != '\t') {
                uint32_t k;
                uint8_t pr[2];
                int64_t tl = ms.tag(e, &k, pr);
                if (k == kRuby) break;
                e += tl ? tl : ms.clen(e);
            }
        } else {
            if ((q > runstart && q < runend) || !ms.kanji(q)) return false;
            while (e < lim && ms.kanji(e)) e += ms.clen(e);
            runstart = q;
            runend = e;
        }
        uint32_t k;
        uint8_t pr[2];
        int64_t rl = e < ms.end ? ms.tag(e, &k, pr) : 0;
        if (!rl || k != kRuby || e == b) return false;
        int64_t c = e + rl;
        const int64_t clim = std::min(ms.end, c + kMaxBase);
        while (c < clim && !ms.linebreak(c)) {
            int64_t cl = ms.tag(c, &k, pr);
            if (k == kRubyClose) {
                Group r;
                r.start = q;
                r.base = b;
                r.rtag = e;
                r.read = e + rl;
                r.close = c;
                r.end = c + cl;
                r.basew = ms.plain_width(b, e);
                int64_t readw = ms.rubypct ? ms.plain_width(r.read, c) * ms.rubypct / 100 : 0;
                r.wider = std::max<int64_t>(readw - r.basew, 0);
                *out = r;
                return true;
            }
            c += cl ? cl : ms.clen(c);
        }
        return false;
    }

    void add_seg(const Group& r) {
        if (!segs.empty() && segs.back().base == r.start - from) return;
        segs.push_back({WSEG_RUBY, r.start - from, r.rtag - r.start, r.read - from, r.end - r.read});
    }

    // The unit at q when the row has reached x.
    Unit at(int64_t q, int64_t x) {
        Unit u{U_CHAR, 0, 0, 0, {0, 0}};
        cells.pending = false;
        if (int64_t lb = ms.linebreak(q)) return u.kind = U_BREAK, u.len = lb, u;
        if (cells.html) {
            // A line of an HTML table: a cell's tag is its boundary, any other tag is not shown.
            if (int64_t n = cells.tag_at(q)) {
                u.len = n;
                if (uint32_t f = cells.boundary(ms.buf, q)) {
                    u.w = cells.stop(q, x, f) - x;
                    return u;
                }
                return u.kind = U_TAG, u;
            }
        }
        if (ms.html && ms.buf[q] == '<') {
            // An HTML tag is one unit, as wide as what it draws.
            uint8_t link = htmllink;
            int64_t hw = 0;
            if (int64_t n = draw_html_unit(ms.v, ms.buf + from, ms.buf + q, ms.buf + ms.end, x, 0, &link, &hw, 0)) {
                u.kind = U_HTML, u.len = n, u.w = std::min(hw, kMaxX), u.linkout = link;
                return u;
            }
        }
        if (g.start >= 0 && q >= g.end) g = Group{};
        uint32_t kind = 0;
        int64_t tl = ms.tag(q, &kind, u.params);
        if (tl) {
            u.tagkind = kind;
            if (layout_is_style_kind(kind)) return u.kind = U_STYLE, u.len = tl, u;
        }
        if (ms.hidden && g.start < 0 && (!tl || kind == kRubyBase)) {
            Group r;
            if (find_group(q, kind, tl, &r)) {
                add_seg(r);
                if (atomic) {
                    found = r;
                    return u.kind = U_GROUP, u.len = r.end - q, u.w = r.basew + r.wider, u;
                }
                g = r;
            }
        }
        if (tl && (ms.hidden || ms.composed_tag(q))) {
            // The reading tag carries what a reading wider than its base adds.
            u.kind = U_TAG, u.len = tl;
            if (g.start >= 0 && q == g.rtag) {
                u.w = g.wider;
            } else if (kind == IMG_LINK_KIND && ms.images) {
                int32_t along = 0, across = 0;
                if (draw_image_extent(ms.v, ms.buf + q, &along, &across)) {
                    u.w = std::min<int64_t>(int64_t(along) * ms.scale, kMaxX);
                    u.image = std::max(across, 1);
                    u.imagetag = q;
                }
            } else if (ms.hidden && ms.buf[q] == 0x1F && draw_tag_takes_room(kind)) {
                u.w = std::min(draw_inline_tag_width(ms.v, ms.buf + q + 1, ms.buf + q + tl), kMaxX);
            }
            return u;
        }
        if (tl && kind == IMG_LINK_KIND && ms.images && q >= imgend) {
            int32_t along = 0, across = 0;
            if (draw_image_extent(ms.v, ms.buf + q, &along, &across)) {
                imgtag = q;
                imgend = q + tl;
                imgw = std::min<int64_t>(int64_t(along) * ms.scale, kMaxX);
                imgacross = std::max(across, 1);
            }
        }
        if (g.start >= 0 && q >= g.read && q < g.close) return u.kind = U_TAG, u.len = ms.clen(q), u;
        if (uint32_t f = cells.boundary(ms.buf, q)) {
            u.len = 1;
            u.w = cells.stop(q, x, f) - x;
            if (cells.last.aligned) u.kind = U_CELL;
            return u;
        }
        char tmp[10];
        const char* c = ms.bytes(q, tmp);
        u.len = std::clamp<int64_t>(text_chrlen(c), 1, ms.end - q);
        u.w = chr_width(c, ms.m, ms.dc, ms.handle) + ms.spacing;
        // "※" before a gaiji note is as wide as the character the note names.
        char g[8];
        if (ms.hidden && c[0] == '\x81' && c[1] == '\xA6' && draw_gaiji_at(ms.t, ms.buf + q, ms.buf + ms.end, g))
            u.w = chr_width(g, ms.m, ms.dc, ms.handle) + ms.spacing;
        if (q + u.len == imgend) {
            // The picture of a shown image tag follows the tag's last character.
            u.image = imgacross;
            u.imagetag = imgtag;
            u.imagex = u.w;
            u.w = std::min<int64_t>(u.w + imgw, kMaxX);
        }
        return u;
    }
    // Walks the group answered last in its parts (a group wider than a whole row).
    void split_group() { g = found; }
    void take(const Unit& u, int64_t) {
        if (u.kind == U_HTML) htmllink = u.linkout;
        cells.take();
    }
};

inline int64_t row_limit(HVIEW v, const Meter& ms) {
    int32_t px = view_column_width(v);
    if (v->wrapwidth == 0) return kMaxX;
    return std::min<int64_t>(int64_t(px) * ms.scale, kMaxX);
}

// Applied column widths of a record.
inline const int32_t* record_widths(HVIEW v, const DISPLINE* rec) {
    if (!rec || v->largedoc || ((rec->flags & DLF_CELLS) >> DLF_CELLS_SHIFT) != 1) return nullptr;
    return reinterpret_cast<const int32_t*>(rec->extra);
}

inline int32_t clamp32(int64_t x) { return int32_t(std::clamp<int64_t>(x, 0, INT32_MAX)); }

// Calls fn(q, unit, x) for every unit of the row from p up to to (not past its line break) and
// answers the x reached.
template <class Fn>
int64_t walk_row(const Meter& ms, int64_t p, int64_t ls, const int32_t* widths, int64_t to, Fn fn) {
    Walk w(ms, p, ls, widths, false);
    int64_t x = w.cells.lead;
    for (int64_t q = p; q < to;) {
        Unit u = w.at(q, x);
        if (u.kind == U_BREAK) break;
        fn(q, u, x);
        w.take(u, x);
        x = std::min(x + u.w, kMaxX);
        q += u.len;
    }
    return x;
}

// The drawing operations of draw_line (draw/drawtext.cpp).
int64_t draw_row(HVIEW v, int64_t p, int64_t ls, int op, int64_t row, const DISPLINE* rec, intptr_t arg);
int64_t prepass_row(HVIEW v, int64_t row, const DISPLINE* rec);

}  // namespace drawwalk
