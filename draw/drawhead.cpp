#include "draw/drawhead.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/code.h"
#include "base/id.h"
#include "draw/draw.h"
#include "draw/drawchar.h"
#include "draw/drawcss.h"
#include "draw/drawhelp.h"
#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "draw/drawstate.h"
#include "draw/drawtag.h"
#include "draw/headstyle.h"
#include "edit/viewutil.h"
#include "markup/styleview.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/textout.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/layout.h"
#include "view/menu.h"
#include "view/viewapply.h"

namespace {

constexpr char kGothic[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック
constexpr char kBoldGothic[] = "\x83\x53\x83\x56\x83\x62\x83\x4E,Helvetica-Bold";      // ゴシック,Helvetica-Bold
constexpr char kChecked[] = " \x83\x60\x83\x46\x83\x62\x83\x4E ";                      // " チェック "
constexpr char kUnchecked[] = " \x83\x6D\x81\x5B\x83\x60\x83\x46\x83\x62\x83\x4E ";     // " ノーチェック "
constexpr uint32_t kHeadAttrs = 8;
constexpr int kTransparent = 1;
constexpr uint32_t kEtchDark = 0x505050, kEtchLight = 0xC8C8C8;

int32_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
HDC dc_of(HVIEW v) { return v->paintdc ? v->paintdc : v->hwnd; }
bool page_layout(HVIEW v) { return v->printlayout || v->pagelayout; }
bool rendered(HVIEW v) { return v->markdown != 0; }
bool printing(HVIEW v) { return v->printdc || v->printjob; }
VIEWFONT* base_font(HVIEW v) { return v->curfont ? v->curfont : v->measurefont; }

// A solid brush in the view's window while it lives.
struct Brush {
    HVIEW v;
    HBRUSH b;
    HGDIOBJ old;
    Brush(HVIEW view, uint32_t color) : v(view), b(CreateSolidBrush(color)), old(b ? SelectObject(view->hwnd, b) : nullptr) {}
    ~Brush() {
        if (!b) return;
        draw_unselect(v->hwnd, old, b);
        DeleteObject(b);
    }
};

void fill(HVIEW v, uint32_t color, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t flags) {
    if (x2 <= x1 || y2 <= y1) return;
    Brush br(v, color);
    draw_fill_sparing_underline(v, x1, y1, x2, y2, v->rd.underline, flags);
}

// ---- The paint program ----
struct Reader {
    const char* p;
    const char* end;
    void blanks() {
        for (;;) {
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) p++;
            if (end - p >= 2 && p[0] == '/' && p[1] == '*') {
                const char* q = p + 2;
                while (q + 1 < end && !(q[0] == '*' && q[1] == '/')) q++;
                p = q + 1 < end ? q + 2 : end;
                continue;
            }
            return;
        }
    }
    bool at(char c) {
        blanks();
        if (p < end && *p == c) {
            p++;
            return true;
        }
        return false;
    }
    // A word of letters, digits and "_"; 0 when none stands here.
    uint32_t word() {
        blanks();
        const char* s = p;
        if (p >= end || !(std::isalpha(uint8_t(*p)) || *p == '_')) return 0;
        while (p < end && (std::isalnum(uint8_t(*p)) || *p == '_')) p++;
        return id_pack(std::string(s, size_t(p - s)).c_str());
    }
    bool number(int64_t* out) {
        blanks();
        const char* s = p;
        bool neg = p < end && *p == '-';
        if (neg) p++;
        int64_t n = 0;
        bool any = false;
        while (p < end && *p >= '0' && *p <= '9') {
            n = std::min<int64_t>(n * 10 + (*p++ - '0'), INT32_MAX);
            any = true;
        }
        if (!any) p = s;
        *out = neg ? -n : n;
        return any;
    }
};

int32_t points_to_px(HVIEW v, int64_t pt) {
    if (printing(v)) {
        int32_t d = draw_pt_to_dev(v, int32_t(std::clamp<int64_t>(pt, INT32_MIN / 8640, INT32_MAX / 8640)), nullptr);
        return d;
    }
    const int64_t dpi = v->logpixels > 0 ? v->logpixels : 72;
    return int32_t(std::clamp<int64_t>(pt * dpi / 72, INT32_MIN / 2, INT32_MAX / 2));
}

// ---- Menu lines ----
bool word_char(char c) { return std::isalnum(uint8_t(c)) != 0; }

}  // namespace

VIEWFONT* draw_head_font(HVIEW v, int, const HEADSTYLE* hs) {
    if (!v) return nullptr;
    VIEWFONT* base = base_font(v);
    const bool styled = rendered(v) || page_layout(v);
    if (!hs) {
        if (!styled) return nullptr;
        return font_select(v, kBoldGothic, base ? base->size : 110, 0, kHeadAttrs | VF_BOLD);
    }
    char face[33] = {};
    std::memcpy(face, hs->face, sizeof hs->face);
    face[32] = 0;
    if (!face[0]) {
        if (styled) {
            if (base) std::snprintf(face, sizeof face, "%s", base->face[0] == '@' ? base->face + 1 : base->face);
        } else if (char* s = style_view_str(v, VSET_FONT)) {
            std::snprintf(face, sizeof face, "%s", s);
            std::free(s);
        }
    }
    if (!face[0] || !std::strcmp(face, "FixedSys")) std::snprintf(face, sizeof face, "%s", kGothic);
    const int32_t basesize = base ? base->size : (v->basesize > 0 ? v->basesize : 110);
    int64_t size = hs->size;
    if (size == 0) {
        size = basesize;
    } else if (hs->flags & HSF_PERCENT) {
        const int64_t of = (hs->flags & HSF_OFBASE) && !styled && v->basesize > 0 ? v->basesize : basesize;
        size = of * hs->size / 100;
    }
    size = std::clamp<int64_t>(size, 10, 100000);
    uint32_t attrs = kHeadAttrs;
    if (hs->flags & HSF_BOLD) attrs |= VF_BOLD;
    if (hs->flags & HSF_UNDERLINE) attrs |= VF_UNDERLINE;
    if (hs->flags & HSF_ITALIC) attrs |= VF_ITALIC;
    return font_select(v, face, int32_t(size), 0, attrs);
}

int draw_head_level(HVIEW v, int64_t linestart) {
    // A hex dump's rows are no text lines.
    if (!v || !v->text || !v->headstyles || v->noheadstyles || v->hexbytes || linestart < 0) return 0;
    const int level = layout_heading_level(v->text, text_logpos(v->text, linestart));
    return level > 0 && draw_head_style(v, level) ? level : 0;
}

int draw_head_spacing(const HEADSTYLE* hs, int32_t* above, int32_t* below) {
    int32_t a = 0, b = 0;
    if (hs && !(hs->flags & HSF_NOFRAME)) {
        auto sum = [](const HEADSIDE& s) {
            int64_t n = int64_t(std::max(0, s.margin)) + std::max(0, s.band) + std::max(0, s.frame);
            return int32_t(std::min<int64_t>(n, 0x7FFF));
        };
        a = sum(hs->side[HSIDE_TOP]);
        b = sum(hs->side[HSIDE_BOTTOM]);
    }
    if (above) *above = a;
    if (below) *below = b;
    return a || b ? 1 : 0;
}

const HEADITEM* draw_find_join_item(const HEADSTYLE* hs, int32_t group, uint32_t side) {
    if (!hs) return nullptr;
    const int n = std::min<int>(hs->nitems, HEADITEMS_MAX);
    for (int i = 0; i < n; i++) {
        const HEADITEM& it = hs->items[i];
        if (it.style == HIS_BAND && it.group == group && it.side == side) return &it;
    }
    return nullptr;
}

void draw_item_brush(HVIEW v, HEADSTYLE* hs, const HEADITEM* item, int select) {
    if (!v || !hs || !v->hwnd) return;
    if (!select) {
        if (!hs->bandbrush) return;
        draw_unselect(v->hwnd, hs->keptbrush, hs->bandbrush);
        DeleteObject(hs->bandbrush);
        hs->bandbrush = hs->keptbrush = nullptr;
        return;
    }
    if (!item) return;
    HBRUSH b = CreateSolidBrush(item->color & 0xFFFFFF);
    if (!b) return;
    HGDIOBJ old = SelectObject(v->hwnd, b);
    if (hs->bandbrush) DeleteObject(hs->bandbrush);
    else hs->keptbrush = old;
    hs->bandbrush = b;
}

namespace {

// Lines of a list environment searched back from an item; a longer list counts from there.
constexpr int kItemScanLines = 5000;

bool has_word(const std::string& s, const char* w) { return s.find(w) != std::string::npos; }

}  // namespace

int32_t draw_item_number(HVIEW v, int64_t line, const void*, DRAWSTATE*) {
    if (!v || !v->text || line < 0 || line > text_len(v->text)) return 0;
    HTEXT t = v->text;
    const int64_t bol = text_bol(t, line);
    if (!has_word(text_range_string(t, bol, text_eolpos(t, bol)), "\\item")) return 0;
    // Items of the same list before this one: nested lists are skipped, the list's \begin ends it.
    int32_t n = 1;
    int depth = 0;
    int64_t p = bol;
    for (int k = 0; k < kItemScanLines && p > 0; k++) {
        const int64_t prev = text_prevlinelog(t, p);
        if (prev < 0 || prev >= p) break;
        p = prev;
        const std::string s = text_range_string(t, p, text_eolpos(t, p));
        if (has_word(s, "\\end{")) depth++;
        if (has_word(s, "\\begin{")) {
            if (depth == 0) break;
            depth--;
        } else if (depth == 0 && has_word(s, "\\item")) {
            n++;
        }
    }
    return n;
}

int32_t draw_marker_number(HVIEW v, int64_t linestart) {
    if (!v || !v->text || linestart < 0 || linestart > text_len(v->text)) return 1;
    HTEXT t = v->text;
    const int64_t len = text_len(t);
    int64_t n = 0;
    bool digits = false;
    // Indent and the marker's digits; the number ends at the first other character after one.
    for (int64_t q = linestart; q < len && q - linestart < 64;) {
        const uint8_t c = uint8_t(t->buf[text_physpos(t, q)]);
        const uint8_t c2 = q + 1 < len ? uint8_t(t->buf[text_physpos(t, q + 1)]) : 0;
        int d = -1, w = 1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c == 0x82 && c2 >= 0x4F && c2 <= 0x58) d = c2 - 0x4F, w = 2;  // ０-９
        if (d >= 0) {
            n = std::min<int64_t>(n * 10 + d, INT32_MAX);
            digits = true;
        } else if (digits || c == '\n' || c == '\r') {
            break;
        } else if (c != ' ' && c != '\t' && !(c == 0x81 && c2 == 0x40)) {
            break;
        } else if (c == 0x81) {
            w = 2;
        }
        q += w;
    }
    return digits ? int32_t(n) : 1;
}

void draw_head_bands(HVIEW v, HEADSTYLE* hs, int32_t first_or_x, int32_t xend, uint32_t side, const DRAWSTATE* ds) {
    if (!v || !hs || !hs->nitems || !page_layout(v) || v->rd.capture) return;
    const int32_t u = scale_of(v);
    const int32_t ytop = v->drawtop, ybot = v->drawtop + v->drawheight;
    const int32_t grid = printing(v) ? 1 : u;
    const int32_t X = xend >= 0 ? xend / grid * grid : -((-xend + grid - 1) / grid) * grid;
    const bool above = ds && ds->space_above, below = ds && ds->space_below;
    const int64_t keep = v->hwnd ? mac_get_window_option(v->hwnd, HEAD_DRAW_OPTION) : 0;
    if (v->hwnd) mac_set_window_option(v->hwnd, HEAD_DRAW_OPTION, 1);
    const int n = std::min<int>(hs->nitems, HEADITEMS_MAX);
    const uint32_t pflag = 0;
    if (side == HISIDE_RULE) {
        const int32_t y = ytop + v->rd.ascent - 3;
        fill(v, kEtchDark, first_or_x, y, X, y + 1, DVR_PRINTJOB);
        fill(v, kEtchLight, first_or_x, y + 1, X, y + 2, DVR_PRINTJOB);
    }
    for (int i = 0; i < n && side != HISIDE_RULE; i++) {
        const HEADITEM& it = hs->items[i];
        const uint32_t s = it.side == 0 ? HISIDE_LEFT : it.side;
        if (s != side) continue;
        if (printing(v) && (it.color & 0xFFFFFF) == 0xFFFFFF) continue;
        const uint32_t flags = (it.flags & HIF_PRINT) ? DVR_PRINTJOB : pflag;
        const uint32_t color = it.color & 0xFFFFFF;
        if (s == HISIDE_TOP || s == HISIDE_BOTTOM) {
            const int32_t x1 = first_or_x + it.startinset * u, x2 = X - it.endinset * u;
            if (s == HISIDE_TOP) fill(v, color, x1, ytop + it.offset, x2, ytop + it.offset + it.width, flags);
            else fill(v, color, x1, ybot - it.offset - it.width, x2, ybot - it.offset, flags);
            continue;
        }
        const bool first = first_or_x != 0;
        int32_t x1, x2;
        if (s == HISIDE_LEFT) {
            x1 = X + it.offset * u;
            x2 = x1 + it.width * u;
        } else {
            x2 = X - it.offset * u;
            x1 = X - (it.offset + it.width) * u;
        }
        if (it.style == HIS_BULLET) {
            if (!first) continue;
            const int32_t bottom = ytop + v->rd.ascent - it.width / 2;
            fill(v, color, x1, bottom - it.width, x1 + it.width * u, bottom, flags);
            continue;
        }
        if (it.style == HIS_NUMBER) {
            if (!first) continue;
            int32_t k = rendered(v) ? draw_marker_number(v, ds ? ds->md_pos[0] : -1) : 0;
            if (!rendered(v)) {
                DRAWSTATE st{};
                k = draw_item_number(v, ds ? ds->md_pos[0] : 0, nullptr, &st);
                if (k <= 0) k = 1;
            }
            char num[16];
            const int len = std::snprintf(num, sizeof num, "%d.", k);
            uint16_t w[16];
            const int wn = int(code_mbtow(num, len, w, 16));
            HDC dc = dc_of(v);
            if (wn > 0 && dc) {
                const int32_t tw = draw_wtext_width(v, dc, w, wn, nullptr, 0);
                const uint32_t oldfg = draw_set_text_color(v, color);
                const int oldmode = SetBkMode(dc, kTransparent);
                draw_wtext(v, x1 - tw, ytop + v->rd.textofs, w, wn, nullptr);
                if (dc->bits2 & WND2_BATCH) mac_textout_batch(dc, TOB_FLUSH);
                SetBkMode(dc, oldmode);
                draw_set_text_color(v, oldfg);
            }
            continue;
        }
        const int32_t y1 = ytop + (first ? it.startinset : 0);
        const int32_t y2 = ybot - (below ? it.endinset : 0);
        fill(v, color, x1, y1, x2, y2, flags);
        if (it.style == HIS_BAND && (it.flags & HIF_JOIN)) {
            // Corner squares of the band's own width at its ends, on its outer side.
            const int32_t w = it.width * u;
            const int32_t cx1 = s == HISIDE_LEFT ? x1 - w : x2, cx2 = cx1 + w;
            if (above && draw_find_join_item(hs, it.group, HISIDE_TOP)) fill(v, hs->cornercolor & 0xFFFFFF, cx1, y1, cx2, y1 + it.width, flags);
            if (below && draw_find_join_item(hs, it.group, HISIDE_BOTTOM))
                fill(v, hs->cornercolor & 0xFFFFFF, cx1, y2 - it.width, cx2, y2, flags);
        }
    }
    if (v->hwnd) mac_set_window_option(v->hwnd, HEAD_DRAW_OPTION, keep);
}

void draw_head_paint(HVIEW v, const HEADSTYLE* hs) {
    if (!v || !hs || !v->hwnd || v->rd.capture) return;
    const int32_t u = scale_of(v);
    const int64_t left = int64_t(v->drawcolx) + draw_number_width(v);
    const int64_t right = int64_t(draw_text_column_right(v)) * u;
    const int32_t top = v->drawtop, bottom = v->drawtop + v->drawheight;
    const char* prog = hs->paint;
    Reader r{prog, prog + strnlen(prog, std::min<size_t>(sizeof hs->paint, HEADPAINT_MAX))};
    HBRUSH first = CreateSolidBrush(v->rulecolor & 0xFFFFFF);
    HGDIOBJ before = first ? SelectObject(v->hwnd, first) : nullptr;
    HBRUSH cur = first;
    for (;;) {
        const uint32_t w = r.word();
        if (!w) break;
        if (w == PAINTOP_COLOR) {
            if (!r.at('(')) break;
            int64_t c[3] = {0, 0, 0};
            int k = 0;
            while (k < 3 && r.number(&c[k])) {
                k++;
                if (!r.at(',')) break;
            }
            if (!r.at(')') || !k) break;
            for (int64_t& x : c) x = std::clamp<int64_t>(x, 0, 255);
            if (k == 1) c[1] = c[2] = c[0];
            if (k == 3 && v->printdc && !v->pdfout) c[0] = c[1] = c[2] = (c[0] + c[1] + c[2]) / 3;
            HBRUSH nb = CreateSolidBrush(uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16);
            if (!nb) break;
            SelectObject(v->hwnd, nb);
            if (cur) DeleteObject(cur);
            cur = nb;
        } else if (w == PAINTOP_RECT) {
            if (!r.at('(')) break;
            int64_t val[4];
            int k = 0;
            bool ok = true;
            for (; k < 4 && ok; k++) {
                const char* save = r.p;
                uint32_t from = r.word();
                bool paren = from && r.at('(');
                if (from && !paren) {
                    r.p = save;
                    from = 0;
                }
                int64_t n = 0;
                if (!r.number(&n) || (paren && !r.at(')'))) ok = false;
                const bool x = k % 2 == 0;
                const int64_t px = points_to_px(v, n);
                if (x) val[k] = from == PAINTOP_FROM_RIGHT ? right - px * u : left + px * u;
                else val[k] = from == PAINTOP_FROM_BOTTOM ? bottom - view_dev_to_screen(v, int32_t(px)) : top + view_dev_to_screen(v, int32_t(px));
                if (ok && k < 3 && !r.at(',')) ok = false;
            }
            if (!ok || !r.at(')')) break;
            int64_t x1 = std::min(val[0], val[2]), x2 = std::max(val[0], val[2]);
            int64_t y1 = std::min(val[1], val[3]), y2 = std::max(val[1], val[3]);
            auto c32 = [](int64_t a) { return int32_t(std::clamp<int64_t>(a, INT32_MIN / 2, INT32_MAX / 2)); };
            draw_view_rect(v, c32(x1), c32(y1), c32(x2), c32(y2), DVR_PRINTJOB);
        } else {
            break;
        }
    }
    if (cur) {
        draw_unselect(v->hwnd, before, cur);
        DeleteObject(cur);
    }
}

int32_t draw_check_width(HVIEW v) {
    if (!v) return 0;
    return (v->lineheight > 0 ? v->lineheight : 16) * scale_of(v);
}

int32_t draw_check_cell(HVIEW v, int checked, int kind, int drawing) {
    if (!v) return 0;
    const int32_t x = v->drawcurx, end = x + draw_check_width(v);
    if (v->rd.capture) {
        if (kind != CHECK_MARK || checked) {
            const char* s = checked ? kChecked : kUnchecked;
            text_gotoend(v->rd.capture);
            text_insert(v->rd.capture, s, TI_BYTES | uint32_t(std::strlen(s)));
            text_gotoend(v->rd.capture);
        }
    } else if (drawing) {
        uint16_t g = 0;
        if (kind & CHECK_RADIO) g = checked ? 0x25CF : 0x25CB;      // ● ○
        else if (kind) g = checked ? 0x25A0 : 0x25A1;               // ■ □
        else if (checked) g = 0x2713;                               // ✓
        HDC dc = dc_of(v);
        int32_t gx = x;
        if (g && dc) {
            if (!v->colorsok) draw_setup_colors(v);
            const uint32_t oldfg = draw_set_text_color(v, checked ? CHECK_COLOR : v->rd.markcolor);
            const int oldmode = SetBkMode(dc, kTransparent);
            draw_wtext(v, x, v->drawtop + v->rd.textofs, &g, 1, nullptr);
            if (dc->bits2 & WND2_BATCH) mac_textout_batch(dc, TOB_FLUSH);
            SetBkMode(dc, oldmode);
            draw_set_text_color(v, oldfg);
            gx = x + std::min(draw_wtext_width(v, dc, &g, 1, nullptr, 0), end - x);
        }
        // The cell's rest is the row's background, whatever brush an earlier run left selected.
        HBRUSH back = dc ? CreateSolidBrush(GetBkColor(dc)) : nullptr;
        HGDIOBJ old = back && v->hwnd ? SelectObject(v->hwnd, back) : nullptr;
        if (gx < end) draw_view_rect(v, gx, v->drawtop, end, v->drawtop + v->drawheight, 0);
        draw_fill_around_text(v, x, end);
        if (back) {
            if (v->hwnd) draw_unselect(v->hwnd, old, back);
            DeleteObject(back);
        }
    }
    v->drawcurx = end;
    return end;
}

int32_t draw_parse_bullet(const char* text, uint32_t* set) {
    if (set && *set == ICONSET_ADMIN) return 1;
    if (!text) return 0;
    const char* p = text;
    if (*p >= '0' && *p <= '9') {
        int64_t n = 0;
        while (*p >= '0' && *p <= '9') n = std::min<int64_t>(n * 10 + (*p++ - '0'), INT32_MAX);
        return int32_t(n);
    }
    int32_t result = 0;
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        if (!word_char(*p)) break;
        const char* w = p;
        while (word_char(*p)) p++;
        const uint32_t id = id_pack(std::string(w, size_t(p - w)).c_str());
        std::string value;
        if (*p == '=') {
            const char* s = ++p;
            while (*p && *p != ' ' && *p != '\t' && *p != ')' && *p != '\r' && *p != '\n') p++;
            value.assign(s, size_t(p - s));
        }
        if (id == MENUATTR_ICONSET && set) *set = id_pack(value.c_str());
        else if (id == MENUATTR_ICON) result = int32_t(std::min<long long>(std::strtoll(value.c_str(), nullptr, 10), INT32_MAX));
    }
    return result;
}

int draw_menu_icon(HVIEW v, const char* line, int64_t len, uint32_t state, int32_t x, int32_t side) {
    if (!v || !line || len <= 0 || !(state & 0x180)) return 0;
    const uint32_t want = (state & 0x80) ? uint32_t(ICONSTRIP_FIRST) : uint32_t(ICONSTRIP_SECOND);
    // The option word's value in the line's "(" prefix.
    std::string s(line, size_t(std::min<int64_t>(len, 4096)));
    size_t open = s.find('(');
    size_t tab = s.find('\t');
    if (open == std::string::npos || (tab != std::string::npos && tab < open)) return 0;
    const char* value = nullptr;
    for (size_t i = open + 1; i < s.size() && s[i] != ')' && s[i] != '\t';) {
        while (i < s.size() && (s[i] == ' ')) i++;
        size_t w = i;
        while (i < s.size() && word_char(s[i])) i++;
        if (i == w) break;
        if (i < s.size() && s[i] == '=' && id_pack(s.substr(w, i - w).c_str()) == want) {
            value = line + i + 1;
            break;
        }
        while (i < s.size() && s[i] != ' ' && s[i] != ')' && s[i] != '\t') i++;
    }
    if (!value) return 0;
    // The value runs to its blank or ")": give the parser a copy that ends there.
    const char* e = value;
    while (e < line + len && *e != ')' && *e != '\t' && *e != '\r' && *e != '\n') e++;
    std::string text(value, size_t(e - value));
    uint32_t set = want;
    const int32_t index = draw_parse_bullet(text.c_str(), &set);
    if (index <= 0 || side <= 0) return 1;
    const int32_t keep = v->drawcurx;
    const uint32_t drawing = v->rd.drawing;
    v->drawcurx = x;
    v->rd.drawing = 1;
    draw_icon(v, icon_cache_get(v, int32_t(set)), side, side, 0, 16, index);
    v->rd.drawing = drawing;
    v->drawcurx = keep;
    return 1;
}

HEADROWFONT::HEADROWFONT(HVIEW view, int64_t phys, int64_t linestart, const DISPLINE* rec, bool drawing) : v(view), draw(drawing) {
    if (!v || !v->text || v->hexbytes) return;
    const int64_t ls = linestart >= 0 ? linestart : text_linestart(v->text, phys);
    int32_t above = 0, below = 0;
    if (draw_css_space(v, text_logpos(v->text, ls), &above, &below)) {
        // A sheet styles every line, headings too.
        if (draw) {
            spaced = true;
            keepabove = v->rd.spaceabove;
            keepbelow = v->rd.spacebelow;
            v->rd.spaceabove = rec && (rec->flags & DLF_HEAD) ? above : 0;
            v->rd.spacebelow = rec && (rec->flags & DLF_EOL) ? below : 0;
        }
        const HEADSTYLE* hs = draw_css_font(v, text_logpos(v->text, ls));
        font = hs ? draw_head_font(v, 0, hs) : nullptr;
    } else {
        if (!v->headstyles || v->noheadstyles) return;
        const int level = draw_head_level(v, ls);
        if (!level) return;
        const HEADSTYLE* hs = draw_head_style(v, level);
        font = draw_head_font(v, level, hs);
        if (draw) {
            draw_head_spacing(hs, &above, &below);
            spaced = true;
            keepabove = v->rd.spaceabove;
            keepbelow = v->rd.spacebelow;
            v->rd.spaceabove = rec && (rec->flags & DLF_HEAD) ? above : 0;
            v->rd.spacebelow = rec && (rec->flags & DLF_EOL) ? below : 0;
        }
    }
    if (!font) return;
    prev = v->measurefont;
    if (draw) view_use_font(v, font);
    else view_set_measure_font(v, font);
}

HEADROWFONT::~HEADROWFONT() {
    if (!v) return;
    if (spaced) {
        v->rd.spaceabove = keepabove;
        v->rd.spacebelow = keepbelow;
    }
    if (!font) return;
    if (draw) {
        // The font the view drew with goes back into the context.
        if (VIEWFONT* back = prev ? prev : v->curfont) view_use_font(v, back);
        v->measurefont = prev;
    } else {
        view_set_measure_font(v, prev);
    }
}

void HEADROWFONT::metrics() const {
    if (!v || !font) return;
    const int32_t pitch = v->linepitch ? v->linepitch : v->lineheight;
    const int32_t extra = std::max(0, pitch - v->lineheight);
    v->rowheight = (font->lineheight > 0 ? font->lineheight : pitch) + extra;
    v->rowascent = font->ascent;
}

void draw_head_row_bands(HVIEW v, int64_t phys, int64_t linestart, const DISPLINE* rec, int64_t x) {
    if (!v || !rec || !v->text || !page_layout(v) || v->rd.capture) return;
    const int64_t ls = linestart >= 0 ? linestart : text_linestart(v->text, phys);
    int32_t above = 0, below = 0;
    if (draw_css_space(v, text_logpos(v->text, ls), &above, &below)) return;  // the sheet's boxes instead
    const int level = draw_head_level(v, ls);
    HEADSTYLE* hs = const_cast<HEADSTYLE*>(level ? draw_head_style(v, level) : nullptr);
    if (!hs || !hs->nitems || (hs->flags & HSF_NOFRAME)) return;
    DRAWSTATE ds{};
    draw_head_spacing(hs, &ds.space_above, &ds.space_below);
    if (!(rec->flags & DLF_HEAD)) ds.space_above = 0;
    if (!(rec->flags & DLF_EOL)) ds.space_below = 0;
    ds.md_pos[0] = text_logpos(v->text, ls);
    const bool drawing = v->rd.drawing;
    v->rd.drawing = 1;
    draw_head_bands(v, hs, (rec->flags & DLF_HEAD) ? 1 : 0, int32_t(std::clamp<int64_t>(x, INT32_MIN / 2, INT32_MAX / 2)), HISIDE_LEFT, &ds);
    v->rd.drawing = drawing;
}

