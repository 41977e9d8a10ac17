#include "draw/drawlist.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "base/code.h"
#include "draw/draw.h"
#include "draw/drawhead.h"
#include "draw/drawhelp.h"
#include "draw/drawimage.h"
#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "text/textchr.h"
#include "draw/drawchar.h"
#include "draw/drawtag.h"
#include "draw/pagegeom.h"
#include "edit/viewutil.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/textout.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/dlg.h"
#include "ui/tab.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/menu.h"
#include "view/viewkind.h"
#include "view/viewlist.h"

namespace {

constexpr uint32_t kCurrentBit = 0x40000000;  // bit 30 of a menu line's drawn state
constexpr uint32_t kGreyText = 0x808080;
constexpr int kMenuBarRole = 23;

int32_t unit(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
int32_t pitch(HVIEW v) {
    if (dlg_is_button_row(v)) return dlg_button_pitch(v);
    return v->linepitch > 0 ? v->linepitch : v->lineheight > 0 ? v->lineheight : 16;
}
int32_t char_height(HVIEW v) { return v->lineheight > 0 ? v->lineheight : 16; }
int32_t char_width(HVIEW v) { return v->halfwidth > 0 ? v->halfwidth : 8; }

struct Item {
    int64_t line;
    int32_t x, w;
    int32_t band;
};

// The item table a paint walk holds while it runs (its routines ask for it line by line).
struct Held {
    HVIEW v = nullptr;
    int depth = 0;
    std::vector<Item> items;
};
thread_local Held g_held;

std::vector<Item> place_items(HVIEW v);

// The shown items from the view's top line, placed side by side.
const std::vector<Item>& items_of(HVIEW v) {
    if (g_held.depth > 0 && g_held.v == v) return g_held.items;
    thread_local std::vector<Item> fresh;
    fresh = place_items(v);
    return fresh;
}

std::vector<Item> place_items(HVIEW v) {
    std::vector<Item> out;
    const int32_t span = draw_list_band_width(v);
    int32_t x = 0, band = 0;
    for (int64_t n = std::max<int64_t>(v->toprow, 1); n < INT32_MAX; n++) {
        const DISPLINE* r = view_line(v, n, v->freeze ? 0 : 1);
        if (!r) break;
        if ((r->flags & (DLF_HIDDEN | DLF_INFOLD)) || r->height == 0) continue;
        const int32_t w = std::max<int32_t>(r->tabx, 1);
        if (x > 0 && x + w > span) {
            band++;
            x = 0;
        }
        out.push_back({n, int32_t(std::min<int64_t>(int64_t(band) * span + x, INT32_MAX / 2)), w, band});
        x += w;
    }
    return out;
}

// Whether another tab is shown after the row's: the line between tabs stands only where one does.
bool tab_follows(HVIEW v, int64_t row) {
    for (int64_t n = row + 1; n < INT32_MAX; n++) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!r) return false;
        if ((r->flags & (DLF_HIDDEN | DLF_INFOLD)) || r->height == 0) continue;
        return r->len > 0;
    }
    return false;
}

bool separator(const char* p, int64_t n) { return n > 0 && p[0] == '-' && !(n > 1 && p[1] >= '0' && p[1] <= '9'); }

bool alnum(char c) { return (c >= '0' && c <= '9') || ((c | 32) >= 'a' && (c | 32) <= 'z'); }

// The caption as drawn: its bytes without the access marks, and the byte offset of the access
// character in them (-1 none).
std::string shown_caption(const char* p, int64_t n, int64_t* access) {
    std::string s;
    *access = -1;
    for (int64_t i = 0; i < n;) {
        const int64_t k = std::clamp<int64_t>(text_chrlen(p + i), 1, n - i);
        if (p[i] == '&' && i + 1 < n) {
            if (p[i + 1] == '&') {
                s += '&';
                i += 2;
                continue;
            }
            if (alnum(p[i + 1])) {
                if (*access < 0) *access = int64_t(s.size());
                i++;
                continue;
            }
        }
        s.append(p + i, size_t(k));
        i += k;
    }
    return s;
}

int32_t width_px(HVIEW v, const char* p, int64_t n) {
    if (n <= 0) return 0;
    SIZE sz{};
    font_range_width(v, nullptr, p, n, &sz);
    return int32_t(sz.cx / unit(v));
}

// The row's bytes from phys, at most n, never into the gap.
int64_t row_bytes(HTEXT t, int64_t phys, int64_t n, const char** p) {
    *p = nullptr;
    if (!t || !t->buf || phys < 0 || uint64_t(phys) >= t->buffsize) return 0;
    int64_t end = int64_t(t->buffsize);
    if (uint64_t(phys) < t->gapstart) end = int64_t(t->gapstart);
    *p = t->buf + phys;
    return std::clamp<int64_t>(n, 0, end - phys);
}

// UTF-16 of the internal-code bytes.
std::vector<uint16_t> wide(const std::string& s, std::vector<int64_t>* at) {
    std::vector<uint16_t> w;
    for (size_t i = 0; i < s.size();) {
        const int64_t k = std::clamp<int64_t>(text_chrlen(s.data() + i), 1, int64_t(s.size() - i));
        uint16_t u[2];
        const int64_t m = code_mbtow(s.data() + i, k, u, 2);
        if (at) at->push_back(int64_t(w.size()));
        for (int64_t j = 0; j < m; j++) w.push_back(u[j]);
        i += size_t(k);
    }
    return w;
}

// Fills [l, r) x [t, b) (x units, px) in the colour.
void fill(HVIEW v, uint32_t colour, int32_t l, int32_t t, int32_t r, int32_t b) {
    if (r <= l || b <= t) return;
    HBRUSH br = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(v->hwnd, br);
    draw_view_rect(v, l, t, r, b, 0);
    draw_unselect(v->hwnd, old, br);
    DeleteObject(br);
}

// A frame of the width in the colour around white.
void framed(HVIEW v, uint32_t colour, int32_t l, int32_t t, int32_t r, int32_t b, int32_t border) {
    const int32_t u = unit(v);
    fill(v, colour, l, t, r, b);
    fill(v, 0xFFFFFF, l + border * u, t + border, r - border * u, b - border);
}

constexpr uint32_t kFace = DLG_FACE_COLOUR, kFrame = 0x808080;

// A cell of a dialog's button row over [x0, x1) x [top, top + h): a framed button with its
// caption (and icon) in the middle, or a check box or radio button with its caption after it;
// greyed ones in grey, the focused one with a dark frame inside.
void draw_button_cell(HVIEW v, HDC dc, const DLGBUTTONLOOK& b, int32_t x0, int32_t x1, int32_t top, int32_t h) {
    const int32_t u = unit(v), lh = char_height(v);
    fill(v, kFace, x0, top, x1, top + h);
    if (b.gap) return;
    RECT cr{};
    GetClientRect(v->hwnd, &cr);
    const bool across = dlg_button_row_across(v) != 0;
    // A bar as low as a line keeps its buttons inside it.
    const int32_t in = DLG_BUTTON_INSET;
    const int32_t bt = top + in, bh = across ? std::max(4, std::min(h - 2 * in, int32_t(cr.bottom) - 2 * in)) : h - 2 * in;
    const int32_t bl = x0 + in * u, br = std::max(bl + u, x1 - in * u);
    std::vector<int64_t> at;
    const std::vector<uint16_t> w = wide(b.caption, &at);
    const int32_t tw = w.empty() ? 0 : draw_wtext_width(v, dc, w.data(), int(w.size()), nullptr, 0);
    // The icon stays inside the button's frame: a bar as low as a line draws it smaller.
    const int32_t isz = b.icon ? std::max(4, std::min(lh, bh - 2 * (b.isdefault ? 2 : 1))) : 0;
    const int32_t iw = b.icon ? (isz + 2) * u : 0;
    int32_t tx, ty;
    if (b.checkbox) {
        const int32_t boxtop = bt + std::max(0, (bh - lh) / 2);
        framed(v, kFrame, bl, boxtop, bl + lh * u, boxtop + lh, 1);
        // A radio button's mark is a dot, a check box's fills its box.
        const int32_t inset = b.radio ? lh / 3 : 3;
        if (b.checked) fill(v, b.greyed ? kFrame : 0x000000, bl + inset * u, boxtop + inset, bl + (lh - inset) * u, boxtop + lh - inset);
        tx = bl + (lh + 4) * u;
        ty = boxtop;
    } else {
        framed(v, kFrame, bl, bt, br, bt + bh, b.isdefault ? 2 : 1);
        tx = bl + std::max(0, (br - bl - tw - iw) / 2);
        ty = bt + (bh - lh) / 2;
    }
    if (b.focused) {
        DRAWPEN pen(v, 0x404040);
        const int32_t l = (b.checkbox ? tx - 2 * u : bl + 3 * u), r = b.checkbox ? tx + tw + 2 * u : br - 3 * u;
        const int32_t t = b.checkbox ? ty - 1 : bt + 3, bo = b.checkbox ? ty + lh : bt + bh - 4;
        draw_view_segment(v, l, t, r, t);
        draw_view_segment(v, r, t, r, bo);
        draw_view_segment(v, r, bo, l, bo);
        draw_view_segment(v, l, bo, l, t);
    }
    if (b.icon) {
        // The icon's line is the icon itself: the blit paints no background over the frame.
        const int32_t keep = v->drawcurx, keeptop = v->drawtop, keepheight = v->drawheight;
        const int32_t keepofs = v->rd.textofs, keepabove = v->rd.spaceabove;
        const uint32_t drawing = v->rd.drawing;
        v->drawcurx = tx;
        v->drawtop = bt + (bh - isz) / 2;
        v->drawheight = isz;
        v->rd.textofs = v->rd.spaceabove = 0;
        v->rd.drawing = 1;
        draw_icon(v, icon_cache_get(v, ICONSTRIP_FIRST), isz, isz, 0, b.greyed ? uint32_t(16 | IMGBLIT_GREYED) : 16u, b.icon);
        v->rd.drawing = drawing;
        v->drawcurx = keep;
        v->drawtop = keeptop;
        v->drawheight = keepheight;
        v->rd.textofs = keepofs;
        v->rd.spaceabove = keepabove;
        tx += iw;
    }
    if (w.empty()) return;
    const uint32_t fg = SetTextColor(dc, b.greyed ? kGreyText : 0x000000);
    const int mode = SetBkMode(dc, 1);
    draw_wtext(v, tx, ty, w.data(), int(w.size()), nullptr);
    if (dc->bits2 & WND2_BATCH) mac_textout_batch(dc, TOB_FLUSH);
    if (b.access >= 0) {
        int64_t k = 0;
        for (size_t i = 0, bytes = 0; i < at.size(); i++) {
            if (int64_t(bytes) == b.access) {
                k = at[i];
                break;
            }
            bytes += size_t(std::clamp<int64_t>(text_chrlen(b.caption.data() + bytes), 1, int64_t(b.caption.size() - bytes)));
        }
        const int32_t ux = tx + (k ? draw_wtext_width(v, dc, w.data(), int(k), nullptr, 0) : 0);
        const int32_t uw = draw_wtext_width(v, dc, w.data() + k, 1, nullptr, 0);
        const int32_t uy = ty + (v->rd.ascent ? v->rd.ascent : lh * 4 / 5) + 1;
        DRAWPEN pen(v, b.greyed ? kGreyText : 0x000000);
        draw_view_segment(v, ux, uy, ux + uw, uy);
    }
    SetBkMode(dc, mode);
    SetTextColor(dc, fg);
}

// Whether the row is its menu's current entry.
bool current_entry(HVIEW v, int64_t row, uint32_t state) {
    if (state & kCurrentBit) return true;
    if (v->submenuwnd && v->submenuitem == row) return true;  // the bar entry whose menu is open
    if (row != v->caretdisp || row <= 0) return false;
    // A menu bar marks its caret entry only in keyboard mode; menus and lists always.
    return v->role != kMenuBarRole || v->menuactive;
}

}  // namespace

void draw_list_hold(HVIEW v, int on) {
    if (!v) return;
    if (on) {
        if (g_held.depth > 0 && g_held.v != v) return;  // another view's walk holds it
        if (g_held.depth++ == 0) {
            g_held.v = v;
            g_held.items = place_items(v);
        }
    } else if (g_held.v == v && g_held.depth > 0 && --g_held.depth == 0) {
        g_held.v = nullptr;
        g_held.items.clear();
    }
}

int draw_list_side_by_side(HVIEW v) {
    if (!v || v->vertical || !view_is_list_kind(v)) return 0;
    if (uint32_t(v->kind) == VIEWKIND_LIST && (v->tablistside & TLS_VERTICAL)) return 0;
    return 1;
}

int draw_list_marks_caret_row(HVIEW v) {
    if (!v || v->printdc || v->pdfdc || v->printjob || v->rd.printpreview) return 0;
    return uint32_t(v->kind) == VIEWKIND_LIST && (v->tablistside & TLS_VERTICAL) ? 1 : 0;
}

int32_t draw_list_band_pitch(HVIEW v) { return v ? pitch(v) : 16; }

int32_t draw_list_band_width(HVIEW v) {
    if (!v) return 1;
    RECT r{};
    if (v->hwnd) GetClientRect(v->hwnd, &r);
    const int32_t along = v->vertical ? r.bottom - r.top : r.right - r.left;
    return std::max<int32_t>(along - v->rd.leftmargin, 1);
}

int32_t draw_list_item_x(HVIEW v, int64_t n, int flags) {
    if (!v) return 0;
    const std::vector<Item>& it = items_of(v);
    if (n == INT32_MAX && (flags & 4)) return int32_t(it.size());
    if (n < 0) return 0;
    if (n < int64_t(it.size())) return it[size_t(n)].x;
    if (it.empty()) return 0;
    const int64_t end = int64_t(it.back().band + 1) * draw_list_band_width(v);
    return int32_t(std::min<int64_t>(end, INT32_MAX / 2));
}

int32_t draw_list_item_band(HVIEW v, int64_t n) {
    if (!v || n < 0) return 0;
    const std::vector<Item>& it = items_of(v);
    if (it.empty()) return 0;
    return n < int64_t(it.size()) ? it[size_t(n)].band : it.back().band + 1;
}

int32_t draw_list_item_right(HVIEW v, int64_t n) {
    if (!v || n < 0) return 0;
    const std::vector<Item>& it = items_of(v);
    if (n < int64_t(it.size())) return it[size_t(n)].x + it[size_t(n)].w;
    return draw_list_item_x(v, n, 0);
}

int draw_list_bands(HVIEW v, int32_t width) {
    if (!v) return 1;
    int bands = 1;
    int32_t x = 0;
    for (int64_t n = std::max<int64_t>(v->toprow, 1); n < INT32_MAX; n++) {
        const DISPLINE* r = view_line(v, n, v->freeze ? 0 : 1);
        if (!r) break;
        if ((r->flags & (DLF_HIDDEN | DLF_INFOLD)) || r->height == 0) continue;
        const int32_t w = std::max<int32_t>(r->tabx, 1);
        if (x > 0 && width > 0 && x + w > width) {
            bands++;
            x = 0;
        }
        x += w;
    }
    return bands;
}

int draw_list_item_rect(HVIEW v, int64_t n, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    if (!v || !draw_list_side_by_side(v)) return 0;
    const int32_t span = draw_list_band_width(v);
    for (const Item& i : items_of(v)) {
        if (i.line != n) continue;
        const DISPLINE* r = view_line(v, n, 0);
        const int32_t x = i.x - i.band * span + v->rd.leftmargin, y = i.band * pitch(v);
        if (left) *left = x;
        if (top) *top = y;
        if (right) *right = x + i.w;
        if (bottom) *bottom = y + (r ? r->height : pitch(v));
        return 1;
    }
    return 0;
}

int draw_is_menu_view(HVIEW v) {
    return v && (uint32_t(v->kind) == VIEWKIND_MENU || uint32_t(v->kind) == VIEWKIND_MENUBAR) ? 1 : 0;
}

int32_t draw_menu_caption_width(HVIEW v, const char* p, int64_t n) {
    if (!v || !p || n <= 0) return 0;
    int64_t access = -1;
    std::string s = shown_caption(p, n, &access);
    // A key after the BEL stands apart from the caption, two characters on.
    const size_t bel = s.find('\x07');
    if (bel == std::string::npos) return width_px(v, s.data(), int64_t(s.size()));
    const std::string key = s.substr(bel + 1);
    s.resize(bel);
    return width_px(v, s.data(), int64_t(s.size())) + (key.empty() ? 0 : 2 * char_width(v) + width_px(v, key.data(), int64_t(key.size())));
}

int32_t draw_menu_check_width(HVIEW v) {
    return v && v->menucheckcol && uint32_t(v->kind) == VIEWKIND_MENU ? char_height(v) : 0;
}

int draw_list_row(HVIEW v, int64_t phys, int64_t row, const DISPLINE* rec, intptr_t x) {
    if (!v || !rec || !v->text) return 0;
    const bool menu = draw_is_menu_view(v) != 0;
    const bool side = draw_list_side_by_side(v) != 0;
    const bool tabs = !menu && side && uint32_t(v->kind) == VIEWKIND_LIST;
    if (!menu && !tabs) return 0;
    if (tabs && rec->len == 0) return 1;  // an empty list shows no tab
    if (v->rd.capture) return 0;  // a capture takes the row's text as it stands
    HTEXT t = v->text;
    const char* p = nullptr;
    int64_t n = row_bytes(t, phys, int64_t(std::min<uint64_t>(rec->len, 4096)), &p);
    while (n > 0 && (p[n - 1] == '\n' || p[n - 1] == '\r')) n--;
    if (tabs)
        for (int64_t i = 0; i < n; i++)
            if (p[i] == '\t') n = i;  // the caption ends at its field
    HDC dc = draw_get_dc(v);
    if (!dc) {
        draw_release_dc(v);
        return 1;
    }
    const int32_t u = unit(v);
    const int32_t top = v->drawtop;
    const int32_t h = v->drawheight ? v->drawheight : rec->height ? rec->height : pitch(v);
    // The row's band: a bar cell or list item is its tabx wide; a menu row runs to the column's end.
    const int32_t x0 = int32_t(x);
    const int32_t x1 = side ? x0 + std::max<int32_t>(rec->tabx, 1) * u
                            : std::max<int32_t>(x0 + u, (x0 / u + draw_column_right(v, v->rd.colindex) - draw_column_x(v, v->rd.colindex)) * u);
    if (dlg_is_button_row(v)) {
        DLGBUTTONLOOK b;
        if (dlg_button_look(v, text_bol(t, int64_t(rec->pos)), &b)) draw_button_cell(v, dc, b, x0, x1, top, pitch(v));
        if (dc->bits2 & WND2_BATCH) mac_textout_batch(dc, TOB_FLUSH);
        draw_release_dc(v);
        return 1;
    }
    const uint32_t state = menu ? draw_menu_line_state(v, text_bol(t, int64_t(rec->pos)), row) : 0;
    // A label's lines are captions: none of them is current.
    const bool cur = !dlg_is_label(v) && current_entry(v, row, state);
    const bool greyed = menu && (state & MS_GREYED);
    const int keep = v->rd.colorstate;
    draw_set_color_state(v, cur ? 1 : 0);
    draw_fill_frames(v, x0, top, x1, top + h, 1);
    const int32_t px0 = x0 / u, px1 = x1 / u;
    if (menu && separator(p, n)) {
        // One grey line across the menu, or down the middle of a bar cell.
        if (side) view_tree_line(v, (px0 + px1) / 2, top + 2, (px0 + px1) / 2, top + h - 2);
        else view_tree_line(v, px0 + 2, top + h / 2, px1 - 2, top + h / 2);
    } else {
        const uint32_t fg = GetTextColor(dc);
        if (greyed) SetTextColor(dc, kGreyText);
        int64_t access = -1;
        std::string s = menu ? shown_caption(p, n, &access) : std::string(p ? p : "", size_t(std::max<int64_t>(n, 0)));
        // What follows a BEL (the command's key) is drawn flush right in a drop-down, never as a glyph.
        std::string key;
        if (const size_t bel = menu ? s.find('\x07') : std::string::npos; bel != std::string::npos) {
            key = s.substr(bel + 1);
            s.resize(bel);
            if (access >= int64_t(bel)) access = -1;
            if (side && !key.empty()) s += ' ' + key, key.clear();
        }
        std::vector<int64_t> at;
        const std::vector<uint16_t> w = wide(s, &at);
        const int32_t checkw = menu && !side ? draw_menu_check_width(v) : 0;
        const int32_t lead = side ? (menu ? char_height(v) / 2 : char_width(v)) : checkw ? checkw : char_width(v) / 2;
        const int32_t y = top + v->rd.textofs;
        if (checkw && (state & (MS_CHECKED | MS_BOUND | MS_RADIO))) {
            uint16_t mark = 0;
            if (state & MS_RADIO) mark = (state & MS_CHECKED) ? 0x25CF : 0x25CB;  // ● ○
            else if (state & MS_CHECKED) mark = 0x2713;                            // ✓
            if (mark) {
                const int32_t mw = draw_wtext_width(v, dc, &mark, 1, nullptr, 0);
                draw_wtext(v, x0 + std::max<int32_t>(0, checkw * u - mw) / 2, y, &mark, 1, nullptr);
                if (dc->bits2 & WND2_BATCH) mac_textout_batch(dc, TOB_FLUSH);  // the caption is a run of its own
            }
        } else if (checkw && (state & 0x180)) {
            // The icon is named in the line's prefix, which a row of its own before the caption holds.
            const int64_t bol = text_bol(t, int64_t(rec->pos));
            const char* lp = nullptr;
            const int64_t ln = row_bytes(t, text_physpos(t, bol), int64_t(rec->pos) - bol + n, &lp);
            draw_menu_icon(v, lp, ln, state, x0, std::min(checkw, v->iconsize > 0 ? v->iconsize : checkw));
        }
        const int32_t tx = x0 + lead * u;
        if (const int32_t cut = side ? draw_lead_clip_right(v, rec, tx) : 0; cut && !w.empty()) {
            const int32_t keep = v->rd.clipright;
            v->rd.clipright = cut;
            draw_wtext_clipped(v, dc, tx, y, w.data(), int(w.size()), nullptr, 1);
            v->rd.clipright = keep;
        } else if (!w.empty()) {
            draw_wtext(v, tx, y, w.data(), int(w.size()), nullptr);
        }
        // A group title shows that it opens a submenu: an arrow where a key would stand.
        const bool sub = menu && !side && key.empty() && view_list_sub_item(v, row);
        if (!key.empty() || sub) {
            const std::vector<uint16_t> kw = sub ? std::vector<uint16_t>{0x25B6} : wide(key, nullptr);
            const int32_t capw = w.empty() ? 0 : draw_wtext_width(v, dc, w.data(), int(w.size()), nullptr, 0);
            const int32_t keyw = draw_wtext_width(v, dc, kw.data(), int(kw.size()), nullptr, 0);
            // The row may run on past the window: the key goes to the window's right edge.
            RECT rc{};
            int32_t right = x1;
            if (v->hwnd && GetClientRect(v->hwnd, &rc) && rc.right > 0) right = std::min(right, int32_t(rc.right) * u);
            const int32_t kx = std::max(tx + capw + 2 * char_width(v) * u, right - char_width(v) * u - keyw);
            if (dc->bits2 & WND2_BATCH) mac_textout_batch(dc, TOB_FLUSH);
            draw_wtext(v, kx, y, kw.data(), int(kw.size()), nullptr);
        }
        if (access >= 0 && !w.empty()) {
            // The access character's index among the wide units.
            int64_t k = 0;
            for (size_t i = 0, b = 0; i < at.size(); i++) {
                const int64_t len = std::clamp<int64_t>(text_chrlen(s.data() + b), 1, int64_t(s.size() - b));
                if (int64_t(b) == access) {
                    k = at[i];
                    break;
                }
                b += size_t(len);
            }
            const int32_t ux = tx + (k ? draw_wtext_width(v, dc, w.data(), int(k), nullptr, 0) : 0);
            const int units = k + 1 < int64_t(w.size()) && w[size_t(k)] >= 0xD800 && w[size_t(k)] < 0xDC00 ? 2 : 1;
            const int32_t uw = draw_wtext_width(v, dc, w.data() + k, units, nullptr, 0);
            const int32_t uy = y + (v->rd.ascent ? v->rd.ascent : rec->ascent) + 1;
            DRAWPEN pen(v, GetTextColor(dc));
            draw_view_segment(v, ux, std::min(uy, top + h - 1), ux + uw, std::min(uy, top + h - 1));
        }
        if (greyed) SetTextColor(dc, fg);
    }
    if (tabs && tab_follows(v, row)) view_tree_line(v, px1 - 1, top + 2, px1 - 1, top + h - 2);  // parts neighbouring tabs
    if (dc->bits2 & WND2_BATCH) mac_textout_batch(dc, TOB_FLUSH);
    draw_set_color_state(v, keep);
    draw_release_dc(v);
    return 1;
}

void draw_list_frame(HVIEW v) {
    if (!v || !v->hwnd || uint32_t(v->kind) != VIEWKIND_MENU) return;
    HWND up = GetParent(v->hwnd);
    if (!up || !win_is_menubase(up)) return;
    RECT r{};
    GetClientRect(v->hwnd, &r);
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
    HDC dc = draw_get_dc(v);
    if (dc) {
        HPEN pen = CreatePen(0, 1, kGreyText);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right - 1, r.top);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left, r.bottom - 1);
        LineTo(dc, r.left, r.top);
        draw_unselect(dc, old, pen);
        DeleteObject(pen);
    }
    draw_release_dc(v);
}
