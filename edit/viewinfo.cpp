#include "edit/viewinfo.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

#include "base/mem.h"
#include "draw/draw.h"
#include "draw/drawframe.h"
#include "draw/drawline.h"
#include "draw/drawprim.h"
#include "draw/pagegeom.h"
#include "edit/caret.h"
#include "edit/carethit.h"
#include "edit/caretrect.h"
#include "edit/caretscroll.h"
#include "edit/vpage.h"
#include "edit/filter.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vcmdsearch.h"
#include "edit/vcmdunit.h"
#include "edit/vstatus.h"
#include "edit/yxpane.h"
#include "frame/keytab.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/timer.h"
#include "view/imeroads.h"
#include "host/wnd.h"
#include "view/ovw.h"
#include "settings/presetview.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/menudef.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/geom.h"
#include "view/keymap.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewpane.h"

namespace {

// a + b held at the ends of int64_t: values from outside come in at any size.
int64_t add_sat(int64_t a, int64_t b) {
    int64_t r;
    return __builtin_add_overflow(a, b, &r) ? (b > 0 ? INT64_MAX : INT64_MIN) : r;
}

int32_t to_int32(int64_t x) { return int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)); }

// ---- Rows that only store a bit field or an integer ----

enum : uint8_t { R = 1, W = 2, INV = 4 };

struct FieldRow {
    uint32_t id;
    uint8_t rw;
    int8_t word;   // VIW_ word, or -1 for an integer of VIEWINFO::n
    uint8_t shift; // word: first bit; integer: VII_ index
    uint8_t width;
};

constexpr FieldRow kFields[] = {
    {26929777, R | W, VIW_OPTS, 0, 1},        // PAGEM
    {1053059, R, VIW_OPTS, 4, 1},
    {15732851, R, VIW_OPTS, 3, 1},
    {2034, W, VIW_OPTS, 6, 2},
    {7026, W, VIW_OPTS, 12, 1},
    {13671660, W, VIW_OPTS, 5, 1},
    {37488296, W, VIW_OPTS, 3, 1},
    {37490726, W, VIW_OPTS, 2, 1},
    {627269227, R | W | INV, VIW_FLAGS, 2, 1},
    {25712715, R | W, VIW_FLAGS, 3, 1},
    {1979653, R | W, VIW_FLAGS, 6, 2},
    {515017, W, VIW_FLAGS, 4, 2},
    {41201796, R | W | INV, VIW_STATE, 11, 1},
    {2251667, W, VIW_LAYOUT, 23, 1},
    {1345635732, W, VIW_INSTATE, 4, 1},
    {25872240, R, VIW_INSTATE, 12, 2},
    {770592, W, VIW_MISC, 0, 1},
    {1293596372, R | W, VIW_MISC, 1, 1},
    {566283534, W, VIW_FLAGS2, 8, 1},
    {1225197376, W, VIW_KEYBITS, 5, 1},
    {680913348, R | W, VIW_BYTES, 0, 8},
    {525407, R, VIW_BYTES, 8, 8},
    {731526481, R | W, -1, VII_731526481, 0},
    {223539318, W, -1, VII_223539318, 0},
    {1890005, R, -1, VII_1890005, 0},
    {1124077, R, -1, VII_1124077, 0},
    {39581569, R, -1, VII_39581569, 0},
    {388159184, R, -1, VII_388159184, 0},
    {969979612, R, -1, VII_969979612, 0},
};

const FieldRow* field_row(uint32_t id) {
    for (const FieldRow& f : kFields)
        if (f.id == id) return &f;
    return nullptr;
}

uint32_t mask_of(int width) { return width >= 32 ? ~0u : (1u << width) - 1; }

uint32_t bits_get(HVIEW v, int word, int shift, int width) { return (v->vi.w[word] >> shift) & mask_of(width); }

void bits_set(HVIEW v, int word, int shift, int width, uint32_t value) {
    uint32_t m = mask_of(width) << shift;
    v->vi.w[word] = (v->vi.w[word] & ~m) | ((value << shift) & m);
}

int64_t field_get(HVIEW v, const FieldRow& f) {
    if (f.word < 0) return v->vi.n[f.shift];
    uint32_t x = bits_get(v, f.word, f.shift, f.width);
    return (f.rw & INV) ? !x : x;
}

void field_set(HVIEW v, const FieldRow& f, int64_t value) {
    if (f.word < 0) {
        v->vi.n[f.shift] = value;
        return;
    }
    uint32_t x = f.width == 1 ? uint32_t(value != 0) : uint32_t(value);
    if (f.rw & INV) x = !x;
    bits_set(v, f.word, f.shift, f.width, x);
}

// ---- Helpers of the rows with a side ----

bool is_button(uint32_t id) {
    static constexpr uint32_t ids[] = {5602046,   7374974,   43113470,  36021758,  29070014,  94994942,
                                       201939536, 504634622, 568599998, 734275454, 788862974, 801833342,
                                       810464702, 810558014, 987804158, 988503998, 988597310, 1103837630};
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// The edge-bar rows: which record (0 horizontal, 1 vertical) and end (0 minimum, 1 maximum).
bool edge_row(uint32_t id, int* rec, int* end) {
    switch (id) {
    case VI_RANGE_X: case VI_RANGE_XFIRST: *rec = 0, *end = 0; return true;
    case VI_RANGE_XLAST: *rec = 0, *end = 1; return true;
    case VI_RANGE_Y: case VI_RANGE_YFIRST: *rec = 1, *end = 0; return true;
    case VI_RANGE_YLAST: *rec = 1, *end = 1; return true;
    }
    return false;
}

int set_edge(HVIEW v, uint32_t id, int rec, int end, int64_t value) {
    VIEDGE& e = v->vi.edge[rec];
    (end ? e.max : e.min) = int32_t(value);
    bool automatic = e.min == -1 && e.max == -1;
    bool drag = automatic || int64_t(e.max) > int64_t(e.min) + 50;
    e.bits = uint8_t((e.bits & VIE_MINSET) | (automatic ? VIE_AUTO : 0) | (drag ? VIE_DRAG : 0));
    if (id == VI_RANGE_XFIRST || id == VI_RANGE_YFIRST) e.bits |= VIE_MINSET;
    // The pane layout reads the same range for its splitter.
    view_pane_set_info(v, id, value);
    vcmd_edge_bars_update(v);
    return 1;
}

// How far a docked view's window has moved since its first saved-position slot was taken:
// its screen left (top when vertical) less that slot; 0 for other kinds.
int64_t edge_offset(HVIEW v, int vertical) {
    if (v->kind != 438 || !v->hwnd) return 0;
    RECT r{};
    GetWindowRect(v->hwnd, &r);
    return int64_t(vertical ? r.top : r.left) - v->vc.saved[0];
}

// The minima and maxima read back, moved with a docked view; 0 while the bar cannot be dragged.
int64_t get_edge(HVIEW v, uint32_t id) {
    int rec = 0, end = 0;
    if (id == VI_RANGE_XFIRST || id == VI_RANGE_YFIRST || !edge_row(id, &rec, &end)) return 0;
    const VIEDGE& e = v->vi.edge[rec];
    if (!(e.bits & VIE_DRAG)) return 0;
    return int64_t(end ? e.max : e.min) + edge_offset(v, rec);
}

DISPLINE* caret_rec(HVIEW v) { return v->caretdisp > 0 ? view_line(v, v->caretdisp, 1) : nullptr; }

bool hex_view(HVIEW v) { return v->hexbytes != 0; }

int64_t text_end(HVIEW v) { return v->text ? text_len(v->text) : 0; }

// The text cursor goes to the first character of the caret line whose right edge reaches x
// (device units from the row's text start, as the next x reads).
int caret_to_x(HVIEW v, int64_t x) {
    DISPLINE* rec = caret_rec(v);
    if (!rec || !v->text) return 0;
    HTEXT t = v->text;
    int64_t phys = text_physpos(t, int64_t(rec->pos));
    int64_t start = v->hexbytes ? -1 : text_linestart(t, phys);
    int64_t scale = v->unitscale > 0 ? v->unitscale : 1;
    int64_t saved = v->hitx;
    v->hitx = std::clamp<int64_t>(x, INT32_MIN, INT32_MAX) * scale;
    draw_get_dc(v);
    int64_t off = draw_line(v, phys, start, DRAWOP_FIRST_AT_X, v->caretdisp, rec, 0);
    draw_release_dc(v);
    v->hitx = saved;
    int64_t len = int64_t(rec->len);
    if (rec->flags & DLF_EOL) len = std::max<int64_t>(0, len - int64_t(text_nlbefore(t, int64_t(rec->pos + rec->len))));
    if (off < 0 || off > len) off = len;
    text_setcur(t, int64_t(rec->pos) + off);
    caret_sync(v);
    return 1;
}

// The no-caret bit of one display line; 0 when the line refuses (no line break at the text end).
int hide_line(HVIEW v, DISPLINE* rec, bool on) {
    if (on && !(rec->flags & DLF_EOL) && int64_t(rec->pos + rec->len) >= text_end(v)) return 0;
    rec->flags = on ? rec->flags | DLF_HIDDEN : rec->flags & ~DLF_HIDDEN;
    return 1;
}

int set_hidden(HVIEW v, uint32_t id, int64_t value) {
    if (hex_view(v)) return 0;
    DISPLINE* rec = caret_rec(v);
    if (!rec) return 0;
    bool on = value != 0;
    if (!hide_line(v, rec, on)) return 1;
    if (id == 739456324) {
        for (int64_t n = v->caretdisp; !(rec->flags & DLF_EOL);) {
            rec = view_line(v, ++n, 1);
            if (!rec || !hide_line(v, rec, on)) break;
        }
    }
    v->vi.w[VIW_MISC] |= VIM_HIDDEN;
    return 1;
}

// The size of a kind-438 view that belongs to its docking side.
int dock_size(HVIEW v) {
    int32_t side = v->pane.layout.side;
    return side == 566588 || side == 30662372 ? 0 : 1;
}

// The five sizes; the first two are the width and height of the view's pane layout record,
// which the pane lays the view out by.
int32_t* size_slot(HVIEW v, int i) {
    if (i == 0) return &v->pane.layout.width;
    if (i == 1) return &v->pane.layout.height;
    return &v->vi.size[i];
}

// The text width in characters of 39056984.
int64_t text_width_chars(HVIEW v) {
    // The number margin is measured in x units; the widths here are pixels.
    int64_t margin = draw_number_width(v) / (v->unitscale > 0 ? v->unitscale : 1);
    if (v->wrapwidth > 0) {
        int64_t d = v->halfwidth + 2 * int64_t(v->charspacing);
        return d > 0 ? 2 * (v->wrapwidth - margin) / d : 0;
    }
    if (v->halfwidth <= 0) return 0;
    if (!v->wrapmode) {
        RECT r{};
        if (v->hwnd) GetClientRect(v->hwnd, &r);
        return (r.right - r.left - margin) / v->halfwidth;
    }
    return (int64_t(v->wrapchars) * v->halfwidth - margin) / v->halfwidth;
}

void send_state(HVIEW v) { vcmd_send_event(v, VEV_STATE_CHANGED, 0); }

int become_viewer(HVIEW v) {
    v->vi.w[VIW_INPUT] |= VIN_VIEWER;
    v->vi.viewer = VI_VIEWER;
    bits_set(v, VIW_BYTES, 0, 8, 2);
    v->dispword |= 0x2;
    bits_set(v, VIW_BYTES2, 8, 8, 5);
    view_lock_redraw(v, VLR_BEGIN);
    preset_view_apply(v, 1);
    view_set_info(v, VI_IMMEDIATE, 0);
    view_set_info(v, VI_NOTATION, 1211348640);
    view_set_info(v, VI_READ, 1);
    view_reload(v);
    outline_unfold_all(v);
    view_lock_redraw(v, VLR_END);
    return 1;
}

// No preview lays out a fitting size yet: the preview zoom is kept as its percentage.
int64_t get_zoom(HVIEW v) {
    if (v->previewbits & 1) return v->vi.previewzoom > 0 ? v->vi.previewzoom : 100;
    return v->zoom ? v->zoom : 100;
}

int set_zoom(HVIEW v, int64_t value) {
    bits_set(v, VIW_OPTS, 14, 1, 0);
    if (v->previewbits & 1) {
        v->vi.previewzoom = int32_t(std::clamp<int64_t>(value, 1, INT32_MAX));
        return view_set_info(v, 5426588, value);
    }
    // The view's zoom is a percentage byte: what it cannot hold is refused.
    if (value < 0 || value > 255) return 0;
    if ((v->dispword >> 9) & 1) {
        v->zoom = uint8_t(value);  // temporary settings: 0 stands for 100 as well
        vcmd_store_zoom(v);
        return 1;
    }
    v->zoom = uint8_t(value == 100 ? 0 : value);
    return 1;
}

int set_hscroll(HVIEW v, int64_t value) {
    int32_t x = int32_t(std::clamp<int64_t>(value, INT32_MIN, 0));
    if (x != v->scrollx) {
        v->scrollx = x;
        view_redraw(v);
    }
    return 1;
}

int set_keyopt(HVIEW v, int64_t value) {
    bool on = value != 0, was = (v->vi.w[VIW_MISC] & VIM_KEYOPT) != 0;
    if (on == was) return 1;
    v->vi.w[VIW_MISC] ^= VIM_KEYOPT;
    KEYSTATE* ks = view_keymap(v);
    if (on && ks && ks->table) {
        // The KEY section (14461) of the board's menu set.
        HTEXT sec = menu_get_def(MENUSET_BOARD, 14461);
        if (sec) {
            text_rewind(ks->table);
            text_insert(ks->table, text_cstr(sec), uint32_t(text_len(sec)) | TI_BYTES);
            text_free(sec);
        }
    } else if (!on) {
        view_keymap_build(v);
    }
    return 1;
}

// Selection by id: 393124 freezes a running selection, 194905927 starts one extending.
int set_selmode(HVIEW v, int64_t value) {
    if (value == 393124) {
        if (!v->selmode) return 0;
        sel_normalise(v);
        v->sel.flags |= SELF_PROPFROZEN;
        return 1;
    }
    if (value == 194905927) {
        sel_begin(v, SELMODE_CHAR);
        v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | 1);
        return 1;
    }
    sel_begin(v, uint32_t(value));
    return 1;
}

int64_t marks_read(HVIEW v) {
    if (v->selmode) sel_invalidate(v, v->caretdisp, SELI_REBUILD);
    DISPLINE* rec = caret_rec(v);
    return rec ? (rec->flags & DLF_MARKED) != 0 : 0;
}

int64_t edge_range(HVIEW v, int first) {
    int64_t all[2];
    sel_all_range(v, all);
    int64_t s = 0, e = 0;
    view_edit_range(v, &s, &e);
    return first ? std::max(s, all[0]) : std::min(e + 1, all[1]);
}

int64_t notation(HVIEW v) {
    if (v->dispword & 0x40) return 1211348640;
    if (v->dispword & 0x20) return 33648718;
    return 1211356532;
}

int set_notation(HVIEW v, int64_t value) {
    // The per-line marks of the text are reset first; no text keeps such marks yet.
    uint32_t low;
    switch (value) {
    case 33648718: low = 1; break;
    case 1211348640: low = 2; break;
    case 1211356532: low = 0; break;
    default: return 0;
    }
    v->vi.styleval = (v->vi.styleval & ~0xFFu) | low;
    return 1;
}

int set_sizes(HVIEW v, uint32_t id, int64_t value) {
    static constexpr uint32_t ids[] = {171120, 172416, 6175778, 6222434, 841829};
    int i = int(std::find(std::begin(ids), std::end(ids), id) - std::begin(ids));
    *size_slot(v, i) = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    if (id == 171120 || id == 172416 || id == 841829) v->vi.sizeset |= uint8_t(1u << i);
    return 1;
}

int set_margins(HVIEW v, uint32_t id, int64_t value) {
    int32_t x = int32_t(value);
    int32_t* m = v->vi.margin;
    switch (id) {
    case 788589122: m[0] = m[1] = m[2] = m[3] = x; break;
    case 21905124: m[0] = m[2] = x; break;
    case 21905125: m[1] = m[3] = x; break;
    case 788582864: m[0] = x; break;
    case 788595450: m[1] = x; break;
    case 788603371: m[2] = x; break;
    case 788606188: m[3] = x; break;
    }
    return 1;
}

int set_search_hit(HVIEW v, uint32_t id, int64_t value) {
    if (value <= 0) {
        v->cb.hllen = 0;
        return 1;
    }
    int64_t cur = v->text ? text_getcur(v->text) : 0;
    v->cb.hlpos = cur;
    v->cb.hllen = uint16_t(std::min<int64_t>(value - 1, UINT16_MAX));
    if (id == 1154281573 && v->text) text_setcur(v->text, add_sat(cur, value - 1));
    return 1;
}

}  // namespace

int view_in_preview(HVIEW v) { return v && (v->previewbyte != 0 || (v->previewbits & 1) != 0) ? 1 : 0; }

namespace {

// The pages of the laid-out lines: the page of the last line in page layout (two a spread),
// else by the lines per page counted from the first numbered line; 0 without pages.
int64_t page_count(HVIEW v) {
    const int64_t last = view_line_total(v);
    if ((v->rd.pagemodes || v->pageframes) && v->kind == 0) {
        const int64_t page = last > 0 ? view_page_of_line(v, last, nullptr) : 0;
        return v->spread ? page * 2 : page;
    }
    if (v->rd.linesperpage > 0 && (v->mg.numbering & 3)) return (last - v->mg.dispbase - 1) / v->rd.linesperpage + 1;
    return 0;
}

}  // namespace

int64_t view_get_info(HVIEW v, uint32_t id) {
    if (!v) return 0;
    if (const FieldRow* f = field_row(id)) return (f->rw & R) ? field_get(v, *f) : 0;
    {
        int rec, end;
        if (edge_row(id, &rec, &end)) return get_edge(v, id);
    }
    if (id == VI_PANEACTIVE) return view_pane_get_info(v, id);
    if (is_button(id)) return vcmd_button_of(v, id) ? 1 : 0;
    HTEXT t = v->text;
    DISPLINE* rec;
    switch (id) {
    // Window, kind and role
    case 23: return int64_t(intptr_t(v->hwnd));
    case VI_KIND: return v->kind;
    case 26767: return v->role;
    case 998399856: return 1;
    case VI_KEYPREFIX: {
        KEYSTATE* ks = v->keys;
        return ks && ks->prefix[0] ? int64_t(intptr_t(ks->prefix)) : 0;
    }
    // Caret and lines
    case 456: return v->nextx;
    case 457: return caret_row(v);
    case VI_LINE: return v->caretdisp;
    case 741390316: return v->toprow;
    case VI_TOP: return caret_top_line(v);
    case VI_PARA: return t ? text_linenum(t, text_getcur(t)) : 0;
    case 561330: return (rec = caret_rec(v)) ? int64_t(rec->pos) : 0;
    case 575618: return (rec = caret_rec(v)) ? int64_t(rec->len) : 0;
    case 1124406: case 1171062: {
        POINT p{};
        caret_client_point(v, &p);
        return id == 1124406 ? p.x : p.y;
    }
    case 40406081: return v->scrollx;
    case 20903441: return vcmd_page_number(v);
    case 741370368: return view_line_count(v);
    case 20593639: return view_page_lines(v);
    case 750840240: return (v->layoutstate & LS_END) != 0;
    case 21905415: case 21905416: case 21905417: case 21905418: case 21905419:
        return v->vc.saved[id - 21905415];
    // Selection
    case VI_SELMODE: return sel_mode(v);
    case 202000300: return sel_start(v);
    case 201980812: return sel_end(v);
    case 201999169: return int64_t(v->sel.anchor);
    case 201994898: return sel_covers_line(v);
    case 201978162: return sel_replaces_on_input(v);
    case 201984628: return (v->sel.flags & SELF_KEPT) != 0;
    case 201995047: return v->sel.flags & SELF_EXTEND;
    case 201998564: return (v->sel.flags & SELF_SEARCH) != 0;
    case 32665727: return (v->vi.w[VIW_MISC] & VIM_KEEPSEL) != 0;
    case VI_SELMARKS: return marks_read(v);
    case 304110796: return edge_range(v, 0);
    case 304130284: return edge_range(v, 1);
    // Caret-line flags
    case 20540453: case 739456324:
        return !hex_view(v) && (rec = caret_rec(v)) ? (rec->flags & DLF_HIDDEN) != 0 : 0;
    case 20826192: return (rec = caret_rec(v)) ? (rec->flags >> 13) & 1 : 0;
    case 749408548: return (rec = caret_rec(v)) ? (rec->flags >> 14) & 1 : 0;
    case 21000496: return !hex_view(v) && (rec = caret_rec(v)) ? (rec->flags & DLF_INFOLD) != 0 : 0;
    case 731348910: {
        if (!(rec = caret_rec(v))) return 0;
        static constexpr int64_t kinds[] = {0, 32287397, 385172, 1293354005};
        return kinds[(rec->kindbits & DLK_MARKKIND) >> DLK_MARKKIND_SHIFT];
    }
    // Input and editing
    case VI_READ: return v->readonly;
    case 8447765: return v->editoverride;
    case VI_INSERT: return !v->overwrite;
    case VI_QKIME: return v->vi.w[VIW_INPUT] & VIN_OWNIME;
    case VI_IMMEDIATE: return (v->vi.w[VIW_INPUT] & VIN_IMMEDIATE) ? int64_t(VI_IMMEDIATE) : 0;
    case 116:
        if (!(v->vi.w[VIW_INPUT] & VIN_OWNIME)) return 97;
        return (v->vi.w[VIW_INPUT] & VIN_KANA) ? 107 : 119;
    case 15724625: {
        static constexpr int64_t states[] = {0, 1, 292344, 292345, 10524409, 1, 1, 1};
        return states[bits_get(v, VIW_BYTES2, 16, 3)];
    }
    case VI_CURSOR: return !(v->vi.w[VIW_MISC] & VIM_CURSOROFF);
    // Display and layout
    case VI_VERT: return v->vertical ? 1 : mac_get_window_option(v->hwnd, VI_VERT);
    case VI_HEXBYTES: return v->hexbytes;
    case 19902: return v->outlinedisp;
    case 859692: return caret_scroll_mode(v);
    case 969477199: return v->layoutmode;
    case 87622753: return v->alignmode;
    case 20593624: return v->numbers & 3;
    case 4061020: return (v->vi.w[VIW_MISC] & VIM_KEYOPT) != 0;
    case VI_ZOOM: return get_zoom(v);
    case 491305219: return (v->vi.w[VIW_MISC] & VIM_STATUSDATE) != 0;
    case 223960973: return v->lineheight;
    case 221859702: return v->halfwidth;
    case 222747611: {
        RECT r{};
        if (v->hwnd) GetClientRect(v->hwnd, &r);
        return draw_unzoom(v, r.right - r.left);
    }
    case 223768696: return draw_top_offset(v);
    case 6162925: return draw_column_right(v, 0) - draw_column_x(v, 0);
    case 39056984: return text_width_chars(v);
    case 171205: {
        SIZE s{};
        view_fit_content(v, &s, 0);
        return (int64_t(uint16_t(s.cx)) << 16) | uint16_t(s.cy);
    }
    case 25958: return v->tabwidth ? v->tabwidth : 8;
    case 25963: return 0;  // no text type keeps a notation kind yet
    case 17736644: return t && t->dockind == 21;
    case 788594126: return t && t->dockind == 14;
    case 399648: return view_is_mail_message(v, 0);
    case 14387334: return view_is_mail_message(v, 1);
    case 844: return (v->dispword >> 9) & 1;
    case 1093875: return (v->dispword >> 10) & 1;
    case VI_CHARRV: return (v->dispword >> 4) & 1;
    case VI_NOTATION: return notation(v);
    case 207158596: {
        uint32_t b = bits_get(v, VIW_BYTES, 24, 8);
        return b == 255 ? VI_PARA : b;
    }
    case 517955060: return (v->vi.w[VIW_MISC] & VIM_CARETPLACE) != 0;
    case 551541965: return v->cb.lastcmd;
    case 171120: return v->pane.layout.width;
    case 172416: return v->pane.layout.height;
    case 6175778: return v->vi.size[2];
    case 6222434: return v->vi.size[3];
    case 841829: return v->vi.size[4];
    case 1091010822: return v->kind == 438 ? std::max<int64_t>(0, int64_t(*size_slot(v, dock_size(v))) - 4352) : 0;
    case 27435137: return v->pane.layout.side;
    // Counters and state
    case 1871617: return int64_t(intptr_t(v->vi.marked));
    case 25851784: return v->cb.nest;
    case 1293503308: return v->redrawlock;
    case VI_PRINTV: return v->previewbits & 1;
    case 378499868: return int64_t(intptr_t(v->filtermacro));
    case VCMD_JUMPMODE: return vcmd_jump_mode(v);
    case VI_FILTER: return int64_t(intptr_t(vcmd_filter(v)));
    case 378499840: return v->filtercond ? view_line_count(v) : 0;
    case 741370396: return v->mg.dispbase;  // the first numbered display line
    case 969471552: return page_count(v);
    case VIEWVAL_OVW_PATTERN: return int64_t(intptr_t(v->ovw ? v->ovw->pattern_str : nullptr));
    }
    // Rows that answer 0 today: 566276056.
    return 0;
}

int view_set_info(HVIEW v, uint32_t id, int64_t value) {
    if (!v) return 0;
    if (const FieldRow* f = field_row(id)) {
        if (!(f->rw & W)) return 0;
        field_set(v, *f, value);
        return 1;
    }
    {
        int rec, end;
        if (edge_row(id, &rec, &end)) return set_edge(v, id, rec, end, value);
    }
    if (id == VI_PANEACTIVE) {
        view_pane_set_info(v, id, value);
        view_redraw(v);
        return 1;
    }
    if (is_button(id)) return vcmd_button_set(v, id, reinterpret_cast<const void*>(intptr_t(value)), 0);
    DISPLINE* rec;
    switch (id) {
    // Window, kind and role
    case VI_KIND: v->kind = int32_t(value); return 1;
    case 385616: vcmd_set_control_id(v, int32_t(value)); return 1;  // a plain dialog item
    case VI_VIEWER: return value ? become_viewer(v) : 1;
    case 998399856: return 1;
    case 499758988: vcmd_set_control(v, int32_t(value), 1); return 1;
    // Caret and lines
    case 456: return caret_to_x(v, value);
    case 457: caret_set_row(v, int32_t(value)); return 1;
    case VI_LINE: return caret_goto_line(v, value);
    case 20593629: v->caretdisp = int32_t(value); return 1;
    case 741390316:
        v->toprow = int32_t(value);
        caret_sync(v);
        return 1;
    case VI_TOP: caret_set_top(v, value); return 1;
    case 1124406:
        v->vc.desiredx = to_int32(add_sat(value, -int64_t(v->scrollx)));
        caret_hit_desired_x(v, v->caretdisp, 0);
        caret_refresh(v);
        return 1;
    case 40406081: return set_hscroll(v, value);
    case 21905415: case 21905416: case 21905417: case 21905418: case 21905419:
        v->vc.saved[id - 21905415] = value;
        if (v->hwnd) SetTimer(v->hwnd, 150, 100);
        return 1;
    // Selection
    case VI_SELMODE: return set_selmode(v, value);
    case 201984628:
        v->sel.flags = value ? v->sel.flags | SELF_KEPT : v->sel.flags & ~SELF_KEPT;
        return 1;
    case 201995047:
        v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | (value & SELF_EXTEND));
        return 1;
    case 32665727:
        v->vi.w[VIW_MISC] = (value & 1) ? v->vi.w[VIW_MISC] | VIM_KEEPSEL : v->vi.w[VIW_MISC] & ~VIM_KEEPSEL;
        return 1;
    case VI_SELMARKS: sel_invalidate(v, v->caretdisp, uint32_t(value)); return 1;
    // Caret-line flags
    case 20540453: case 739456324: return set_hidden(v, id, value);
    case 20826192: case 749408548: {
        if (!(rec = caret_rec(v))) return 0;
        uint32_t bit = id == 20826192 ? 1u << 13 : 1u << 14;
        rec->flags = value ? rec->flags | bit : rec->flags & ~bit;
        return 1;
    }
    case 731348910: {
        if (!(rec = caret_rec(v))) return 0;
        uint32_t k = value == 385172 ? 2 : value == 32287397 ? 1 : value == 1293354005 ? 3 : 0;
        rec->kindbits = (rec->kindbits & ~DLK_MARKKIND) | (k << DLK_MARKKIND_SHIFT);
        return 1;
    }
    // Input and editing
    case VI_READ:
        v->readonly = value ? (uint8_t(value) ? uint8_t(value) : 1) : 0;  // a non-zero value stays non-zero
        vcmd_send_event(v, VEV_MODIFIED_CHANGED, 0);
        return 0;  // the row answers 0 although it ran
    case 8447765:
        // The count stops at its ends instead of wrapping round to "overridden".
        if (value && v->editoverride < UINT8_MAX) v->editoverride++;
        else if (!value && v->editoverride) v->editoverride--;
        return 1;
    case 1345635702:
        v->inputflags = value ? v->inputflags | INF_LOCKED : v->inputflags & ~INF_LOCKED;
        return 1;
    case VI_QKIME:
        bits_set(v, VIW_INPUT, 0, 2, value ? 1 : 0);
        if (!value && v->imestate) text_road(ime_roads.on_command, v, 0);
        v->imemode = value ? 1 : 0;
        send_state(v);
        return 1;
    case VI_IMMEDIATE:
        bits_set(v, VIW_INPUT, 8, 1, value != 0);
        send_state(v);
        return 1;
    case 15724625: {
        uint32_t s = value == 292344 ? 2 : value == 292345 ? 3 : value == 10524409 ? 4 : value ? 1 : 0;
        bits_set(v, VIW_BYTES2, 16, 3, s);
        if (value && hex_view(v)) {
            layout_drop_lines(v, 1);
            v->hexbytes = 0;
        }
        return 1;
    }
    case VI_CURSOR:
        bits_set(v, VIW_MISC, 3, 1, value == 0);
        return 1;
    case 1154281573: case 1154286344: return set_search_hit(v, id, value);
    // Display and layout
    case VI_HEXBYTES:
        layout_drop_lines(v, 1);
        v->hexbytes = uint16_t(value);
        v->hexhalf = 0;
        if (value) bits_set(v, VIW_BYTES2, 16, 3, 0);
        return 1;
    case 859692: v->scrollmode = value ? 2 : 1; return 1;
    case 4061020: return set_keyopt(v, value);
    case VI_ZOOM: return set_zoom(v, value);
    case 5426588:
        bits_set(v, VIW_STATE, 9, 1, value != 0);
        if (value && v->text) text_updfiletime(v->text);
        return 1;
    case 491305219:
        if (bool(value) != bool(v->vi.w[VIW_MISC] & VIM_STATUSDATE)) {
            v->vi.w[VIW_MISC] ^= VIM_STATUSDATE;
            view_reload(v);
        }
        return 1;
    case VI_CHARRV:
        v->vi.styleval = value ? v->vi.styleval | 0x100 : v->vi.styleval & ~0x100u;
        return 1;
    case VI_NOTATION: return set_notation(v, value);
    case 207158596: bits_set(v, VIW_BYTES, 24, 8, value == VI_PARA ? 255 : uint32_t(value)); return 1;
    case 25767556:
        bits_set(v, VIW_BYTES2, 24, 2, value == 1 || value == VI_TOP ? 1 : 2);
        return 0;  // the row answers 0 although it ran
    case 517955060:
        if (bits_get(v, VIW_LAYOUT, 11, 1)) return 0;
        bits_set(v, VIW_MISC, 7, 1, value != 0);
        return 1;
    case 1154289476: bits_set(v, VIW_BYTES2, 0, 8, value ? 3 : 0); return 1;
    case 551541965: v->cb.lastcmd = int32_t(value); return 1;
    case 25311: v->scrollstep = uint8_t(value); return 1;
    case 27435137: v->pane.layout.side = int32_t(value); return 1;
    case 987664938: bits_set(v, VIW_MISC, 9, 1, value & 1); return 1;
    case 171120: case 172416: case 6175778: case 6222434: case 841829: return set_sizes(v, id, value);
    case 21905124: case 21905125: case 788582864: case 788589122: case 788595450: case 788603371:
    case 788606188:
        return set_margins(v, id, value);
    case 1091010822: {
        int i = dock_size(v);
        *size_slot(v, i) = to_int32(add_sat(value, 4352));
        v->vi.sizeset |= uint8_t(1u << i);
        return 1;
    }
    case 10920656: case 10943980:
        v->vi.vmode = value == 349981 ? 2 : value ? 1 : 0;
        bits_set(v, VIW_MISC, 11, 1, id == 10943980);
        v->vi.edge[1].bits &= uint8_t(~VIE_DRAG);
        return 1;
    // Counters and state
    case 1871617:
        mem_free(v->vi.marked);
        v->vi.marked = nullptr;
        return 1;
    case VI_FILTER:
        if (value) return 0;
        vcmd_clear_filter(v);
        return 1;
    case 378499868:
        vcmd_set_filter(v, reinterpret_cast<const void*>(intptr_t(value)), VFF_LISTMARK);
        return 1;
    case VCMD_JUMPMODE:
        if (!vcmd_set_jump_mode(v, uint32_t(value))) return 0;
        vcmd_update_status(v);
        return 1;
    }
    // Rows that cannot run today: 20903441 (no page layout).
    return 0;
}

void view_info_free(HVIEW v) {
    if (!v) return;
    mem_free(v->vi.marked);
    v->vi.marked = nullptr;
}
