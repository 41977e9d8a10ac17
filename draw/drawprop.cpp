#include "draw/drawprop.h"

#include "settings/printset.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "draw/draw.h"
#include "draw/drawhead.h"
#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "draw/drawrun.h"
#include "draw/drawstate.h"
#include "draw/drawtab.h"
#include "draw/drawtag.h"
#include "edit/sel.h"
#include "edit/viewutil.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "markup/cond.h"
#include "settings/cfg.h"
#include "settings/cfgset.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/tobj.h"
#include "ui/proplist.h"
#include "ui/propchoice.h"
#include "ui/propstyle.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewkind.h"
#include "view/viewutil.h"

namespace {

constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kLink = 0xCC0000;  // 0x00BBGGRR: a dark blue
constexpr uint32_t kSubject = 34038581;
constexpr uint32_t kSetStandard = 25348;
constexpr const char* kGreyedOut = "\x83\x4F\x83\x8C\x83\x43\x83\x41\x83\x45\x83\x67";  // グレイアウト

int32_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
int32_t char_width(HVIEW v) { return (v->halfwidth > 0 ? v->halfwidth : 8) * scale_of(v); }
int32_t base_height(HVIEW v) { return v->lineheight > 0 ? v->lineheight : 16; }
bool drawing(HVIEW v) { return v->rd.drawing && !v->rd.capture; }
HDC dc_of(HVIEW v) { return v->paintdc ? v->paintdc : v->hwnd; }
uint32_t grey_colour(HVIEW v) { return v->rd.greycolor ? v->rd.greycolor : kGrey; }
uint32_t link_colour(HVIEW v) {
    if (v->rd.linkcolor) return v->rd.linkcolor;
    return v->colors[0] ? v->colors[0] : kLink;
}

bool field_byte(char c) { return c && c != '\t' && c != '\r' && c != '\n'; }
int64_t field_len(const char* s) {
    int64_t n = 0;
    if (s)
        while (field_byte(s[n])) n++;
    return n;
}
std::string field(const char* s) { return s ? std::string(s, size_t(field_len(s))) : std::string(); }

// The packed identifier of the word at s (letters, digits, '_'), 0 for none or a word too long.
uint32_t pack_word(const char* s, int64_t n, int64_t* used = nullptr) {
    int64_t k = 0;
    while (k < n && (std::isalnum(static_cast<unsigned char>(s[k])) || s[k] == '_')) k++;
    if (used) *used = k;
    if (!k || k > 16) return 0;
    return id_pack(std::string(s, size_t(k)).c_str());
}

const char* opt(const PROPLINE* pl, uint32_t key) { return pl && pl->line ? prop_line_option(pl->line, key) : nullptr; }

// The option's value when it is present and not empty.
const char* opt_value(const PROPLINE* pl, uint32_t key) {
    const char* s = opt(pl, key);
    return s && field_len(s) ? s : nullptr;
}

bool check_kind(uint32_t k) { return k == PROPKIND_CHECK || k == PROPKIND_CHKINV || k == PROPKIND_CHECKTEXT; }
bool edit_kind(uint32_t k) {
    return k == PROPKIND_INT || k == PROPKIND_STR || k == PROPKIND_FONTH || k == PROPKIND_STRPW || k == PROPKIND_PASSWORD;
}
bool display_kind(uint32_t k) {
    return k == PROPKIND_MBX || k == PROPKIND_MESSAGE || k == PROPKIND_RGB || k == PROPKIND_FINDH || k == PROPKIND_CHOICE ||
           k == PROPKIND_MSGSEL || k == PROPKIND_RGBHTM;
}
bool dropfield_kind(uint32_t k) { return k == PROPKIND_FONT || k == PROPKIND_DROPFIELD1 || k == PROPKIND_DROPFIELD2; }

// The check state of a value; chkinv shows the opposite.
int check_state(uint32_t kind, const char* value) {
    int st = 0;
    std::string s = field(value);
    prop_check_state(s.c_str(), kind == PROPKIND_CHECKTEXT ? kind : PROPKIND_CHECK, &st);
    st = st ? 1 : 0;
    return kind == PROPKIND_CHKINV ? !st : st;
}

void capture(HVIEW v, const char* s) {
    if (!v->rd.capture || !s || !*s) return;
    text_gotoend(v->rd.capture);
    text_insert(v->rd.capture, s, TI_BYTES | uint32_t(std::strlen(s)));
    text_gotoend(v->rd.capture);
}

void flush(HVIEW v) {
    if (HDC dc = dc_of(v))
        if (dc->bits2 & WND2_BATCH) mac_textout_batch(dc, TOB_FLUSH);
}

int32_t text(HVIEW v, int32_t x, const std::string& s) { return s.empty() ? x : draw_text(v, x, s.c_str(), int64_t(s.size())); }

// The text colour the item's text takes: grey for a disabled item, else the view's.
uint32_t item_colour(HVIEW v) { return v->rd.grey ? grey_colour(v) : v->textfg; }

// The hover position lies in [from, to) of the line (offsets), in the view's own text.
bool hovered(HVIEW v, const PROPLINE* pl, int64_t from, int64_t to) {
    if (!drawing(v) || !v->hoverpos || pl->prop != v->text || pl->pos < 0) return false;
    const int64_t at = v->hoverpos - 1 - pl->pos;
    return at >= from && at < to;
}

// The settings level of the label: bold when the item is set for the document, underlined when
// a non-standard display-settings record sets it.
void label_level(HVIEW v, const PROPLINE* pl) {
    if (pl->pos < 0 || pl->prop != v->text) return;
    HTEXT obj = prop_item_record(v, pl->pos);
    if (!obj || !text_islive(obj)) return;
    const char* f2 = std::strchr(pl->line, '\t');
    if (!f2) return;
    const uint32_t item = pack_word(f2 + 1, field_len(f2 + 1));
    if (!item) return;
    const uint32_t kind = uint32_t(tobj_getint(obj, CFGSET_KIND));
    HTEXT perfile = rec_gethtext(obj, PROP_SET_PERFILE);
    auto in = [&](HTEXT t) { return t && rec_has(t, item); };
    if (kind == PROPSET_VIEW) {
        const bool standard = tobj_getint(obj, kSetStandard) != 0;
        if (!standard && !rec_gethtext(obj, PROP_SET_COMMON)) return;
        if (in(perfile)) {
            v->rd.bold = 1;
        } else if (!standard && in(rec_gethtext(obj, PROP_SET_CURRENT))) {
            v->rd.underl = 1;
        }
    } else if (kind == PROPSET_TEXTTYPE) {
        if (in(perfile)) v->rd.bold = 1;
    } else if (kind == PROPSET_PRINT) {
        // The view's print option word is not kept yet: a print record of a view counts as one
        // whose per-document part is shown.
        HVIEW target = static_cast<HVIEW>(tobj_getptr(obj, CFGSET_VIEW));
        if (target && in(perfile)) v->rd.bold = 1;
    }
}

bool histid_button(const PROPLINE* pl) {
    const char* h = opt_value(pl, PROPOPT_HISTID);
    if (!h) return false;
    const uint32_t id = pack_word(h, field_len(h));
    static const uint32_t ids[] = {27876, 29866, 95297, 10732649, 15724625, 388556550};
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// The focused list's current item: its label in a dotted frame, as a dialog marks the control
// that has the keys.
void focus_frame(HVIEW v, int32_t x1, int32_t x2) {
    HDC dc = dc_of(v);
    if (!dc || x2 <= x1 || v->drawheight <= 0) return;
    const int32_t u = scale_of(v), top = v->drawtop, bottom = v->drawtop + v->drawheight - 1;
    HBRUSH br = CreateSolidBrush(v->textfg);
    if (!br) return;
    HGDIOBJ old = SelectObject(dc, br);
    for (int32_t px = x1 / u; px < x2 / u; px += 2) {
        draw_view_rect(v, px * u, top, (px + 1) * u, top + 1, 0);
        draw_view_rect(v, px * u, bottom, (px + 1) * u, bottom + 1, 0);
    }
    for (int32_t y = top; y <= bottom; y += 2) {
        draw_view_rect(v, x1, y, x1 + u, y + 1, 0);
        draw_view_rect(v, x2 - u, y, x2, y + 1, 0);
    }
    draw_unselect(dc, old, br);
    DeleteObject(br);
}

}  // namespace

int32_t draw_prop_label(HVIEW v, const PROPLINE* pl, int64_t valueoff, const char* value, int32_t x, DRAWSTATE* ds) {
    if (!v || !pl || !ds) return x;
    const uint32_t kind = ds->control_kind;
    if (check_kind(kind)) {
        ds->control_bits |= PCB_CHECK;
        int st = 0;
        if (v->rd.drawing || v->rd.capture) {
            st = check_state(kind, value);
            if (hovered(v, pl, 0, valueoff)) v->rd.hoverctl = 1;
        }
        v->drawcurx = x;
        x = draw_check_cell(v, st, CHECK_BOX, v->rd.drawing || v->rd.capture);
        v->rd.hoverctl = 0;
    }
    if (const char* able = opt(pl, PROPOPT_ENABLED); able && able[0] == '0' && !field_byte(able[1])) {
        if (drawing(v)) {
            v->rd.grey = 1;
            draw_set_text_color(v, grey_colour(v));
        }
        capture(v, kGreyedOut);
    }
    if (kind == PROPKIND_CMD) {
        v->rd.link = 1;
        if (drawing(v)) draw_set_text_color(v, link_colour(v));
    }
    label_level(v, pl);
    return x;
}

int32_t draw_prop_value_begin(HVIEW v, const PROPLINE* pl, const char* value, int32_t x, DRAWSTATE* ds, int32_t column,
                              int measuring, int64_t target, int64_t row) {
    if (!v || !pl || !ds) return x;
    const uint32_t kind = ds->control_kind;
    const int64_t vlen = field_len(value);
    if (ds->control_bits & PCB_CHECK) {
        ds->control_resume += vlen;
        return x;
    }
    if (edit_kind(kind)) {
        x = draw_run(v, x, nullptr, CELL_OPEN);
        int64_t w = kind == PROPKIND_FONTH ? 4 : kind == PROPKIND_STR ? 15 : 8;
        if (const char* wo = opt_value(pl, PROPOPT_WIDTH)) {
            const long n = std::strtol(wo, nullptr, 10);
            if (n > 0) w = std::min<long>(n, 1024);
        }
        v->rd.fieldright = int32_t(std::min<int64_t>(int64_t(x) + w * char_width(v), INT32_MAX));
        v->rd.boxlines = 1;
        if (!vlen && row != v->caretline)
            if (const char* et = opt_value(pl, PROPOPT_EMPTYTEXT)) {
                const uint32_t keep = drawing(v) ? draw_set_text_color(v, grey_colour(v)) : 0;
                x = text(v, x, field(et));
                if (drawing(v)) draw_set_text_color(v, keep);
            }
        if (kind == PROPKIND_STRPW || kind == PROPKIND_PASSWORD) v->rd.password = 1;
    } else if (display_kind(kind)) {
        const int32_t shown = draw_prop_value(v, x, kind, value, pl, 0);
        const int64_t valueoff = value - pl->line;
        if (!v->rd.propfield && measuring && target >= valueoff && target <= valueoff + vlen) {
            // The caret stands after the shown form's first character cell.
            ds->control_resume = target;
            ds->cell_index = column;
            const int32_t at = x + char_width(v);
            ds->fill_x = (shown - at) / scale_of(v);
            ds->control_bits |= PCB_HIT;
            ds->hit_x = at / scale_of(v);
            return ds->hit_x;
        }
        ds->control_resume += vlen;
        x = shown;
    } else if (dropfield_kind(kind)) {
        v->rd.boxlines = 2;
        x = draw_run(v, x, nullptr, CELL_OPEN);
    }
    return x;
}

int32_t draw_prop_value_end(HVIEW v, const PROPLINE* pl, const char* cur, int32_t x, DRAWSTATE* ds, int drawvalue) {
    if (!v || !pl || !ds) return x;
    if (!(ds->control_bits & PCB_CHECK) && v->rd.boxlines) {
        if (drawvalue && !display_kind(ds->control_kind)) {
            const char* f = pl->line;
            for (int i = 0; i < 3 && f; i++)
                if ((f = std::strchr(f, '\t'))) f++;
            if (f) x = text(v, x, field(f));
        }
        if (v->rd.boxlines == 2) {
            x = draw_text(v, x, " ", 1);
            const char* f4 = pl->line;
            for (int i = 0; i < 3 && f4; i++)
                if ((f4 = std::strchr(f4, '\t'))) f4++;
            if (f4 && cur && hovered(v, pl, f4 - pl->line, cur - pl->line + 1)) v->rd.hoverctl = 1;
            x = draw_run(v, x, nullptr, CELL_DROPDOWN);
            x = draw_run(v, x, nullptr, CELL_CLOSE, 0);
            v->rd.hoverctl = 0;
        } else {
            x = draw_run(v, x, nullptr, CELL_CLOSE, x < v->rd.fieldright ? v->rd.fieldright - x : 0);
        }
    }
    v->rd.underl = 0;
    v->rd.boxlines = 0;
    v->rd.password = 0;
    return x;
}

int32_t draw_prop_after_value(HVIEW v, const PROPLINE* pl, int32_t x, DRAWSTATE* ds) {
    if (!v || !pl || !ds) return x;
    flush(v);
    const uint32_t kind = ds->control_kind;
    bool mark = kind == PROPKIND_FONTH || kind == PROPKIND_MBX;
    if (!mark && kind != PROPKIND_CHECK && kind != PROPKIND_CHOICE && kind != PROPKIND_RGBHTM)
        mark = opt(pl, PROPOPT_LIST) || opt(pl, PROPOPT_DROPDOWN) || opt(pl, PROPOPT_HISTID) || opt(pl, PROPOPT_STRIID);
    if (mark) {
        x = draw_run(v, x, nullptr, CELL_HALF);
        x = draw_run(v, x, nullptr, CELL_DROPDOWN);
        x = draw_run(v, x, nullptr, CELL_HALF);
    } else {
        x = draw_run(v, x, nullptr, CELL_GAP);
    }
    flush(v);
    return x;
}

int32_t draw_prop_button(HVIEW v, const PROPLINE* pl, int64_t, int32_t x, int colorstate, DRAWSTATE* ds) {
    if (!v || !pl || !ds) return x;
    const uint32_t kind = ds->control_kind;
    if (kind != PROPKIND_MESSAGE && kind != PROPKIND_FINDH && kind != PROPKIND_RGBHTM && !opt(pl, PROPOPT_REF) &&
        !histid_button(pl))
        return x;
    // A button is never drawn selected.
    if (ds->saved_selection) {
        ds->saved_selection = -1;
        if (drawing(v)) draw_set_color_state(v, colorstate);
    }
    x = draw_run(v, x, nullptr, CELL_GAP);
    uint32_t keep = 0;
    if (drawing(v)) {
        v->rd.link = 1;
        keep = draw_set_text_color(v, link_colour(v));
    }
    x = draw_text(v, x, kind == PROPKIND_MESSAGE ? "\x90\xDD\x92\xE8" : "\x8E\x51\x8F\xC6", 4);  // 設定, 参照
    if (drawing(v)) {
        v->rd.link = 0;
        draw_set_text_color(v, keep);
    }
    return x;
}

int32_t draw_prop_value(HVIEW v, int32_t x, uint32_t kind, const char* value, const PROPLINE* pl, int ref) {
    if (!v || !pl) return x;
    const std::string val = field(value);
    const char* empty = opt_value(pl, PROPOPT_EMPTYTEXT);
    switch (kind) {
    case PROPKIND_MBX: {
        RECID id{};
        if (!val.empty()) rec_idparse(&id, val.c_str());
        if (!id.a && !id.b && !id.c && !id.d) return text(v, x, "\x96\xA2\x90\xDD\x92\xE8");  // 未設定
        HTEXT obj = pl->pos >= 0 ? prop_item_record(v, pl->pos) : nullptr;
        HTEXT base = cfg_base_folder(obj ? cfg_rec_boundpath(obj) : nullptr);
        HTEXT found = base ? cfg_resolve_folderref(base, val.c_str(), CFG_REF_NOSEARCH) : nullptr;
        if (base && !found && (found = cfg_resolve_folderref(base, val.c_str(), CFG_REF_NOPATH)))
            win_trace("\x88\xCA\x92\x75\x88\xDA\x93\xAE: %s\n", text_cstr(found));  // 位置移動
        std::string shown = "\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1";  // フォルダが存在しません
        if (found) {
            // Both as folders: the base itself is no step away.
            path_end_sep(base, 1);
            path_end_sep(found, 1);
            HTEXT rel = path_relative(base, found);
            shown = rel && text_len(rel) ? std::string(text_cstr(rel), size_t(text_len(rel)))
                                         : std::string("\x83\x78\x81\x5B\x83\x58\x83\x74\x83\x48\x83\x8B\x83\x5F");  // ベースフォルダ
            text_free(rel);
            text_free(found);
            while (shown.size() > 1 && (shown.back() == '/' || shown.back() == '\\')) shown.pop_back();
        }
        text_free(base);
        return text(v, x, shown);
    }
    case PROPKIND_MESSAGE: {
        v->rd.boxlines = 2;
        x = draw_run(v, x, nullptr, CELL_OPEN);
        v->rd.underl = 1;
        if (HTEXT set = prop_item_cfgset(v, pl->line)) {
            RECID id{};
            rec_idparse(&id, val.c_str());
            if (HTEXT r = cfg_rec_get(set, &id, 0)) {
                if (char* s = rec_gethdrdup(r, kSubject)) {
                    x = text(v, x, s);
                    mem_free(s);
                }
                text_free(r);
            }
            text_free(set);
        }
        v->rd.underl = 0;
        return x;
    }
    case PROPKIND_RGB:
    case PROPKIND_RGBHTM: {
        const std::string s = val.empty() && empty ? field(empty) : val;
        uint32_t c = 0;
        const char* end = color_value_parse(s.c_str(), kind == PROPKIND_RGB ? COLOR_DECIMAL : int(kind), &c);
        x = draw_run(v, x, nullptr, CELL_QUARTER);
        const int32_t right = int32_t(std::min<int64_t>(int64_t(x) + int64_t(base_height(v)) * scale_of(v), INT32_MAX));
        if (s.empty() || end == s.c_str()) return right;  // nothing to sample
        if (v->rd.drawing) {
            v->drawcurx = x;
            draw_color_swatch(v, right, c);
        }
        v->drawcurx = right;
        return right;
    }
    case PROPKIND_CHECK:
    case PROPKIND_CHKINV:
        v->drawcurx = x;
        return draw_check_cell(v, check_state(kind, value), CHECK_BOX, v->rd.drawing || v->rd.capture);
    case PROPKIND_FINDH: {
        HTEXT cond = text_new();
        if (!cond) return x;
        rec_settext(cond, PROPKIND_FINDH, val.c_str());
        if (HTEXT m = search_new_matcher(cond)) {
            if (const char* title = tobj_getstr(m, kSubject)) x = text(v, x, field(title));
            text_free(m);
        }
        text_free(cond);
        return x;
    }
    case PROPKIND_CHOICE: {
        if (!ref) {
            v->rd.boxlines = 2;
            x = draw_run(v, x, nullptr, CELL_OPEN);
        }
        if (empty) {
            x = text(v, x, field(empty));
        } else if (HTEXT list = prop_choice_list(v, pl->line)) {
            if (prop_list_select(v, list, pl->line))
                if (const char* e = str_field(list, 2)) x = text(v, x, field(e));
            text_free(list);
        }
        v->rd.underl = 0;
        return x;
    }
    case PROPKIND_MSGSEL: {
        // The handle comes from the line's text: only a live record is followed.
        const char* h = opt_value(pl, PROPOPT_RECORD);
        char* e = nullptr;
        const unsigned long long n = h ? std::strtoull(h, &e, 10) : 0;
        HTEXT r = n && e != h ? reinterpret_cast<HTEXT>(uintptr_t(n)) : nullptr;
        if (!r || !text_islive(r)) return x;
        v->rd.boxlines = 2;
        x = draw_run(v, x, nullptr, CELL_OPEN);
        v->rd.underl = 1;
        if (HTEXT cur = rec_gethtext(r, PROP_SET_CURRENT))
            if (const char* title = cfg_rec_title(cur)) x = text(v, x, field(title));
        v->rd.underl = 0;
        return x;
    }
    default:
        return text(v, x, val);
    }
}

int draw_color_swatch(HVIEW v, int32_t right, uint32_t colour) {
    if (!v || !v->hwnd) return 0;
    const int32_t left = v->drawcurx;
    if (right <= left) return 0;
    HDC dc = dc_of(v);
    const int32_t s = scale_of(v);
    const int32_t top = v->drawtop + v->rd.textofs;
    const int32_t bottom = v->drawtop + base_height(v) + v->rd.textofs - v->drawgap - (v->rd.hrule ? 1 : 0);
    if (drawing(v) && bottom > top) {
        HBRUSH b = CreateSolidBrush(colour);
        HGDIOBJ old = SelectObject(v->hwnd, b);
        // The option is the window's fill switch: it goes back to what it was, not to off.
        const int64_t keep = mac_get_window_option(v->hwnd, HEAD_DRAW_OPTION);
        mac_set_window_option(v->hwnd, HEAD_DRAW_OPTION, 1);
        draw_view_rect(v, left, top, right, bottom, 0);
        // The frame in the text colour, as fills of the same rectangle's edges.
        HBRUSH edge = CreateSolidBrush(dc ? GetTextColor(dc) : 0);
        SelectObject(v->hwnd, edge);
        draw_view_rect(v, left, top, right, top + 1, 0);
        draw_view_rect(v, left, bottom - 1, right, bottom, 0);
        draw_view_rect(v, left, top, left + s, bottom, 0);
        draw_view_rect(v, right - s, top, right, bottom, 0);
        SelectObject(v->hwnd, b);
        DeleteObject(edge);
        mac_set_window_option(v->hwnd, HEAD_DRAW_OPTION, keep);
        draw_unselect(v->hwnd, old, b);
        DeleteObject(b);
    }
    DRAWBRUSH back(v);
    return draw_fill_around_text(v, left, right);
}

namespace {

// The words of a reference: ".cfg.SET.ITEM.BIT" (cfg packing to 4111, or one of three
// four-letter words) or "#cfg-SET-ITEM-BIT" and "#SET-ITEM-BIT" for the four known sets.
bool parse_reference(const char* ref, uint32_t* set, uint32_t* item, int32_t* bit) {
    if (!ref) return false;
    const int64_t n = int64_t(std::strlen(ref));
    int64_t i = 1, k = 0;
    *bit = -1;
    auto word = [&](uint32_t* out) {
        *out = pack_word(ref + i, n - i, &k);
        i += k;
        return *out != 0;
    };
    auto sep = [&](char c) { return i < n && ref[i] == c ? (i++, true) : false; };
    auto number = [&]() {
        if (i >= n || !std::isdigit(static_cast<unsigned char>(ref[i]))) return;
        long b = std::strtol(ref + i, nullptr, 10);
        *bit = int32_t(std::min<long>(b, INT32_MAX));
    };
    uint32_t head = 0;
    if (ref[0] == '.') {
        if (!word(&head)) return false;
        if (head != 4111 && head != 147998 && head != 148000 && head != 148003) return false;
        if (!sep('.') || !word(set) || !sep('.') || !word(item)) return false;
        if (sep('.')) number();
        return true;
    }
    if (ref[0] == '#') {
        if (!word(&head)) return false;
        if (head == 4111) {
            if (!sep('-') || !word(set)) return false;
        } else if (head == PROPSET_TEXTTYPE || head == PROPSET_VIEW || head == PROPSET_PRINT || head == PROPSET_SYSTEM) {
            *set = head;
        } else {
            return false;
        }
        if (!sep('-') || !word(item)) return false;
        if (sep('-')) number();
        return true;
    }
    return false;
}

// The line of the set's property text whose field 2 packs to item and (bit >= 0) whose option
// "bit" reads bit: its offset, -1 when none.
int64_t find_item_line(HTEXT t, uint32_t item, int32_t bit, std::string* line) {
    if (!t || !text_islive(t)) return -1;
    const std::string s(text_cstr(t), size_t(text_len(t)));
    for (size_t a = 0; a < s.size();) {
        size_t e = s.find_first_of("\r\n", a);
        if (e == std::string::npos) e = s.size();
        const std::string l = s.substr(a, e - a);
        const size_t t1 = l.find('\t');
        if (t1 != std::string::npos && pack_word(l.c_str() + t1 + 1, int64_t(l.size() - t1 - 1)) == item) {
            const char* b = bit >= 0 ? prop_line_option(l.c_str(), PROPOPT_BIT) : nullptr;
            if (bit < 0 || (b && std::strtol(b, nullptr, 10) == bit && std::isdigit(static_cast<unsigned char>(*b)))) {
                *line = l;
                return int64_t(a);
            }
        }
        a = e;
        while (a < s.size() && (s[a] == '\r' || s[a] == '\n')) a++;
    }
    return -1;
}

// The value of the item whose line is item, drawn where another line names it: the display
// form without a choice's box, or the value in its box.
int32_t draw_prop_reference(HVIEW v, const PROPLINE* from, const std::string& item, int32_t x) {
    const PROPLINE pl{from->prop, item.c_str(), -1};
    DRAWSTATE ds{};
    ds.control_kind = draw_prop_line_kind(item.c_str(), int64_t(item.size()));
    const char* value = item.c_str();
    for (int i = 0; i < 3 && value; i++)
        if ((value = std::strchr(value, '\t'))) value++;
    if (!value) value = item.c_str() + item.size();
    const uint32_t kind = ds.control_kind;
    const uint32_t keepbox = v->rd.boxlines, keepunder = v->rd.underl;
    if (display_kind(kind) || kind == PROPKIND_CHECK || kind == PROPKIND_CHKINV) {
        x = draw_prop_value(v, x, kind, value, &pl, 1);
        x = draw_prop_value_end(v, &pl, nullptr, x, &ds, 1);
    } else {
        x = draw_prop_value_begin(v, &pl, value, x, &ds, 0, 0, -1, -1);
        if (v->rd.password) {
            // Never in the clear, here neither.
            for (const char* q = value; field_byte(*q); q += std::max<int64_t>(1, text_chrlen(q))) x = draw_text(v, x, "*", 1);
            x = draw_prop_value_end(v, &pl, nullptr, x, &ds, 0);
        } else if (!v->rd.boxlines) {
            x = text(v, x, field(value));  // a kind without a control: its value as it stands
        } else {
            x = draw_prop_value_end(v, &pl, nullptr, x, &ds, 1);
        }
    }
    v->rd.boxlines = keepbox;
    v->rd.underl = keepunder;
    return x;
}

}  // namespace

int prop_bind_reference(HVIEW v, const char* ref, HTEXT record, int flag, int64_t* second) {
    if (second) *second = -1;
    if (!v) return 0;
    uint32_t set = 0, item = 0;
    int32_t bit = -1;
    if (flag) {
        if (!record || !text_islive(record)) return 0;
        set = uint32_t(rec_getint(record, PROPOPT_RECORD));
        item = uint32_t(rec_getint(record, CFGSET_KIND));
        bit = rec_has(record, PROPOPT_BIT) ? rec_getint(record, PROPOPT_BIT) : -1;
    } else if (!parse_reference(ref, &set, &item, &bit)) {
        return 0;
    }
    if (!set || !item) return 0;
    HVIEW target = prop_target_view(v);
    HTEXT dialog = v->datarec && text_islive(v->datarec) ? v->datarec : nullptr;
    HTEXT settext = dialog ? rec_gethtext(dialog, set) : nullptr;
    std::string line;
    const int64_t at = find_item_line(settext, item, bit, &line);
    if (at < 0) return 0;
    HTEXT bound = text_new();
    if (!bound) return 0;
    text_insert(bound, line.data(), TI_BYTES | uint32_t(line.size()));
    text_rewind(bound);
    if (target) {
        HTEXT level = nullptr;
        bool release = false;
        switch (set) {
        case PROPSET_TEXTTYPE: level = style_text_type(target->text); break;
        case PROPSET_VIEW: level = style_view_settings(target); break;
        case PROPSET_PRINT: level = print_settings(target); break;
        case PROPSET_SYSTEM: level = cfg_sys_record(), release = true; break;
        default: break;
        }
        if (level) prop_apply_level(bound, level, settext, 1);
        if (release) text_free(level);
    }
    prop_unbind(v);
    v->rd.propfield = bound;
    if (!flag && record && text_islive(record)) {
        rec_setint(record, PROPOPT_RECORD, int32_t(set));
        rec_setint(record, CFGSET_KIND, int32_t(item));
        rec_setint(record, PROPOPT_BIT, bit);
    }
    if (second) *second = at;
    return 1;
}

void prop_unbind(HVIEW v) {
    if (!v || !v->rd.propfield) return;
    text_free(v->rd.propfield);
    v->rd.propfield = nullptr;
}

uint32_t draw_prop_line_kind(const char* line, int64_t n) {
    if (!line || n <= 0) return 0;
    int64_t k = 0;
    const uint32_t id = pack_word(line, n, &k);
    return id && k < n && line[k] == '\t' ? draw_prop_kind_of(id) : 0;
}

uint32_t draw_prop_kind_of(uint32_t word) { return word == PROPKIND_RECREF ? uint32_t(PROPKIND_MESSAGE) : word; }

int draw_prop_row_applies(HVIEW v, int64_t p, int64_t linestart) {
    if (!v || !v->text || !v->text->buf) return 0;
    if (v->kind != int32_t(VIEWKIND_PROPLIST)) return 0;
    if (linestart >= 0 && linestart != p) return 0;
    if (p < 0 || uint64_t(p) >= v->text->buffsize) return 0;
    const int64_t end = std::min<int64_t>(int64_t(v->text->buffsize), p + 64);
    const char* s = v->text->buf + p;
    if (draw_prop_line_kind(s, end - p)) return 1;
    // An item without a type: its ID is hidden as well, its label and value shown as text.
    return end - p > 1 && s[0] == '\t' && draw_prop_line_kind(s + 1, end - p - 1) ? 1 : 0;
}

namespace {

// The selection's part of the value [a, b) of the view's own line, as offsets in the line;
// false when nothing of it is selected or nothing is drawn.
bool sel_in_value(HVIEW v, const PROPLINE& pl, int64_t a, int64_t b, int64_t* sa, int64_t* sb) {
    if (!drawing(v) || !v->selmode || v->selhidden || pl.pos < 0 || pl.prop != v->text || v->selmode == SELMODE_BOX)
        return false;
    const int64_t s0 = sel_start(v) - pl.pos, s1 = sel_end(v) - pl.pos;
    *sa = std::max(a, s0);
    *sb = std::min(b, s1);
    return *sa < *sb;
}

}  // namespace

int32_t draw_prop_row(HVIEW v, int64_t pos, const char* bytes, int64_t n, int32_t x0, int64_t row, int32_t* xs) {
    if (!v || !bytes || n < 0) return x0;
    int64_t len = 0;
    while (len < n && bytes[len] != '\r' && bytes[len] != '\n') len++;
    const std::string line(bytes, size_t(len));
    // The line's own bytes as a string: every scan of it ends at its NUL.
    const PROPLINE pl{v->rd.propfield ? v->rd.propfield : v->text, line.c_str(), v->rd.propfield ? -1 : pos};
    const char* s = pl.line;
    DRAWSTATE ds{};
    ds.control_kind = draw_prop_line_kind(s, len);
    int64_t tabs[5];
    int nt = 0;
    for (int64_t i = 0; i < len && nt < 5; i++)
        if (s[i] == '\t') tabs[nt++] = i;
    auto field_start = [&](int f) { return f <= 1 ? int64_t(0) : f - 2 < nt ? tabs[f - 2] + 1 : len; };
    auto field_end = [&](int f) { return f - 1 < nt ? tabs[f - 1] : len; };
    int32_t x = x0;
    int64_t mark = 0;  // offsets below it have their x in xs
    auto note = [&](int64_t upto) {
        if (!xs) return;
        for (; mark <= std::min(upto, len); mark++) xs[mark] = x - x0;
    };
    auto plain = [&](int64_t a, int64_t b) {
        if (b <= a) return;
        if (!xs) {
            x = draw_text(v, x, s + a, b - a);
            return;
        }
        for (int64_t q = a; q < b;) {
            const int64_t cl = std::clamp<int64_t>(text_chrlen(s + q), 1, b - q);
            note(q);
            x = draw_text(v, x, s + q, cl);
            q += cl;
        }
    };
    // Text that may name another item of the list as "<ID>": the item's value is shown there.
    auto referring = [&](int64_t a, int64_t b) {
        int64_t from = a;
        for (int64_t q = a; q < b; q += std::clamp<int64_t>(text_chrlen(s + q), 1, b - q)) {
            if (s[q] != '<') continue;
            int64_t k = 0;
            const uint32_t id = pack_word(s + q + 1, b - q - 1, &k);
            if (!id || q + 1 + k >= b || s[q + 1 + k] != '>') continue;
            std::string item;
            if (find_item_line(pl.prop, id, -1, &item) < 0) continue;
            plain(from, q);
            note(q);
            x = draw_prop_reference(v, &pl, item, x);
            from = q + k + 2;
            note(from - 1);
        }
        plain(from, b);
    };
    const uint32_t keepcolour = drawing(v) ? draw_set_text_color(v, v->textfg) : 0;
    const int colorstate = v->rd.colorstate;
    // The painter filled the band: text goes over it without a background of its own.
    HDC dc = drawing(v) ? dc_of(v) : nullptr;
    const int keepmode = dc ? SetBkMode(dc, 1) : 0;
    const uint32_t keepbk = dc ? SetBkColor(dc, v->textbg) : 0;  // the cells fill around text with it

    // Field 1 and 2 are hidden; the kind's TAB leaves a gap.
    note(field_start(3) - 1);
    if (nt >= 1) x = draw_run(v, x, nullptr, CELL_GAP);
    const int64_t f3 = field_start(3), f4 = field_start(4);
    const char* value = s + f4;
    if (nt >= 2) {
        note(f3);
        x = draw_prop_label(v, &pl, f4, value, x, &ds);
        const int32_t label = x;
        referring(f3, field_end(3));
        note(field_end(3));
        if (drawing(v) && !v->rd.propfield && v->focusmark && row == v->caretdisp) focus_frame(v, label - char_width(v) / 4, x + char_width(v) / 4);
        v->rd.underl = 0;
        v->rd.bold = 0;
        v->rd.link = 0;
        if (drawing(v)) draw_set_text_color(v, item_colour(v));
        if (nt >= 3) {
            // The label's TAB is a tab stop: the values stand in one column.
            const int64_t tabw = int64_t(v->tabwidth ? v->tabwidth : 8) * char_width(v);
            const int32_t from = x;
            x = int32_t(std::min<int64_t>(x0 + ((x - x0) / tabw + 1) * tabw, INT32_MAX));
            if (v->rd.capture && v->capplain)
                capture(v, v->capsingle ? " " : "\t");
            else
                draw_capture_spaces(v, from, x);
        }
    }
    if (nt >= 3) {
        note(f4);
        ds.control_resume = f4;
        int32_t column = 0;
        for (int64_t q = 0; q < f4; q += std::max<int64_t>(1, text_chrlen(s + q))) column++;
        x = draw_prop_value_begin(v, &pl, value, x, &ds, column, 0, -1, row);
        const int64_t vend = field_end(4);
        int64_t sa = 0, sb = 0;
        if (ds.control_resume == f4) {
            // The value as text: a password shows one "*" per character.
            if (v->rd.password) {
                for (int64_t q = f4; q < vend;) {
                    note(q);
                    x = draw_text(v, x, "*", 1);
                    q += std::clamp<int64_t>(text_chrlen(s + q), 1, vend - q);
                }
            } else if (sel_in_value(v, pl, f4, vend, &sa, &sb)) {
                // A value typed in place shows its selection: arriving on an item selects it.
                plain(f4, sa);
                const uint32_t was = v->rd.drawing;
                v->rd.drawing = 0;
                const int32_t xe = draw_text(v, x, s + sa, sb - sa);
                v->rd.drawing = was;
                const int prev = v->rd.colorstate;
                draw_set_color_state(v, CS_SELECTED);
                HBRUSH br = CreateSolidBrush(GetBkColor(dc));
                HGDIOBJ old = SelectObject(v->hwnd, br);
                draw_view_rect(v, x, v->drawtop, xe, v->drawtop + v->drawheight, 0);
                draw_unselect(v->hwnd, old, br);
                DeleteObject(br);
                x = draw_text(v, x, s + sa, sb - sa);
                draw_set_color_state(v, prev);
                draw_set_text_color(v, item_colour(v));
                plain(sb, vend);
            } else {
                plain(f4, vend);
            }
        }
        note(vend);
        x = draw_prop_value_end(v, &pl, s + vend, x, &ds, 0);
        if (drawing(v)) draw_set_text_color(v, item_colour(v));
        // The unit after the value, then the button; a line without them still gets its mark.
        note(field_start(5));
        x = draw_prop_after_value(v, &pl, x, &ds);
        if (nt >= 4) referring(field_start(5), field_end(5));
        note(field_start(6));
        x = draw_prop_button(v, &pl, field_start(6), x, colorstate, &ds);
    } else if (nt == 2) {
        // No value field: the label is all there is.
    }
    note(len);
    v->rd.grey = 0;
    v->rd.underl = 0;
    v->rd.boxlines = 0;
    v->rd.password = 0;
    v->rd.link = 0;
    v->rd.bold = 0;
    if (drawing(v)) draw_set_text_color(v, keepcolour);
    if (dc) {
        SetBkMode(dc, keepmode);
        SetBkColor(dc, keepbk);
    }
    return x;
}
