#include "edit/viewstr.h"

#include "settings/printset.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "edit/caretmove.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "draw/draw.h"
#include "edit/caret.h"
#include "markup/cond.h"
#include "frame/frametitle.h"
#include "edit/vpreview.h"
#include "edit/filter.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "frame/keytab.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "markup/synset.h"
#include "markup/textstyle.h"
#include "settings/cfgset.h"
#include "text/format.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/linetext.h"
#include "view/redraw.h"
#include "view/viewkind.h"
#include "view/viewpane.h"
#include "view/ovw.h"

namespace {

// The first field of a text or string as a new heap string; null for null.
char* field_copy(const void* s) { return s ? text_fielddup(s) : nullptr; }

void replace_str(char** slot, const void* s) {
    mem_free(*slot);
    *slot = field_copy(s);
}

uint8_t narrow_bit(uint32_t id) {
    switch (id) {
    case VSTR_NARROW_RAW: return NARROW_RAW;
    case VSTR_NARROW: return NARROW_WORDS;
    case VSTR_NARROW3: return NARROW_3;
    case VSTR_NARROW4: return NARROW_4;
    default: return 0;
    }
}

// A half-width or full-width space among the pattern's characters (stepping by characters, so a
// trail byte followed by "@" is not taken for the full-width space).
bool has_space(const char* p) {
    while (p && *p) {
        if (*p == ' ') return true;
        if (uint8_t(p[0]) == 0x81 && uint8_t(p[1]) == 0x40) return true;
        int n = code_charlen(p);
        p += n > 0 ? n : 1;
    }
    return false;
}

void free_narrow(HVIEW v) {
    mem_free(v->narrowstr);
    v->narrowstr = nullptr;
    if (v->narrowkind) {
        // The layout's line pattern is the narrowing's only while one is set.
        text_patfree(v->filterpat);
        v->filterpat = nullptr;
    }
    v->narrowkind = 0;
}

int64_t caret_or_cursor(HVIEW v) {
    int64_t off = caret_offset(v);
    return off >= 0 ? off : (v->text ? text_getcur(v->text) : 0);
}

// A settings record chosen by id or name, then its setter and the command-done event.
template <typename F> int with_record(HVIEW v, const void* s, uint32_t kind, F&& apply) {
    RECID id{};
    if (!vcmd_parse_recid(s, &id, kind)) return 0;
    apply(id);
    vcmd_send_event(v, VEV_COMMAND_DONE, 0);
    return 1;
}

void free_columns(HVIEW v) {
    VIEWCOLUMNS* c = v->columnlayout;
    if (!c) return;
    for (int i = 0; i < c->count; i++) mem_free(c->col[i].header);
    mem_free(c);
    v->columnlayout = nullptr;
}

// ---- Column definitions ----

struct ColDef {
    int32_t width = 0;
    uint8_t flags = 0;
    uint32_t kind = 0, id = 0;
    bool numeric = false;
    std::string header;
};

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

void parse_width(ColDef& d, std::string_view w) {
    if (!w.empty() && (w[0] == 'p' || w[0] == 'P')) {
        d.flags |= VCOL_PIXELS;
        w.remove_prefix(1);
    }
    d.width = int32_t(strtol(std::string(w).c_str(), nullptr, 10));
}

uint32_t parse_id(ColDef& d, std::string_view s) {
    if (all_digits(s)) {
        d.numeric = true;
        return uint32_t(strtoul(std::string(s).c_str(), nullptr, 10));
    }
    return id_pack(std::string(s).c_str());
}

// One "name<sep>value" item of a column.
void parse_item(ColDef& d, std::string_view item, char sep) {
    size_t k = item.find(sep);
    if (k == std::string_view::npos) {
        // A bare number is a width; "drpdwn" gives the column a drop-down; other bare words
        // ("sel0") are flags nobody reads here.
        if (all_digits(item) || (item.size() > 1 && item[0] == '-' && all_digits(item.substr(1)))) parse_width(d, item);
        else if (id_pack(std::string(item).c_str()) == VIEWOP_DROPDOWN) d.flags |= VCOL_DROPDOWN;
        return;
    }
    std::string_view name = item.substr(0, k), value = item.substr(k + 1);
    if (name == "w") parse_width(d, value);
    else if (name == "id") d.id = parse_id(d, value);
    else if (name == "k") d.kind = id_pack(std::string(value).c_str());
    else if (name == "h") d.header = std::string(value);
}

std::vector<ColDef> parse_columns(std::string_view s) {
    std::vector<ColDef> cols;
    bool lineform = s.substr(0, 2) == "w:" || (s.find('=') == std::string_view::npos && s.find(':') != std::string_view::npos);
    auto split = [](std::string_view all, char sep, auto&& each) {
        size_t a = 0;
        while (a <= all.size()) {
            size_t b = all.find(sep, a);
            if (b == std::string_view::npos) b = all.size();
            each(all.substr(a, b - a));
            a = b + 1;
        }
    };
    if (lineform) {
        split(s, '\n', [&](std::string_view line) {
            while (!line.empty() && (line.back() == '\r')) line.remove_suffix(1);
            if (line.empty()) return;
            ColDef d;
            split(line, '\t', [&](std::string_view item) {
                if (!item.empty()) parse_item(d, item, ':');
            });
            cols.push_back(std::move(d));
        });
        return cols;
    }
    split(s, ',', [&](std::string_view col) {
        while (!col.empty() && (col.back() == '\r' || col.back() == '\n')) col.remove_suffix(1);
        ColDef d;
        // The header is the column's last item and may hold blanks.
        size_t h = col.find("h=");
        if (h != std::string_view::npos && (h == 0 || col[h - 1] == ' ')) {
            d.header = std::string(col.substr(h + 2));
            col = col.substr(0, h);
        }
        split(col, ' ', [&](std::string_view item) {
            if (!item.empty()) parse_item(d, item, '=');
        });
        cols.push_back(std::move(d));
    });
    return cols;
}

// The width of column i in pixels; the last column takes what is left of the text area.
int64_t column_px(HVIEW v, const VIEWCOLUMNS* c, int i, int64_t cw) {
    auto own = [&](int k) -> int64_t {
        const VIEWCOLUMN& col = c->col[k];
        if (col.width < 0) return 0;
        return (col.flags & VCOL_PIXELS) ? col.width : int64_t(col.width) * cw;
    };
    if (i < c->count - 1) return own(i);
    int64_t area = 0;
    if (v->hwnd) {
        RECT r{};
        GetClientRect(v->hwnd, &r);
        area = int64_t(r.right) - r.left;
    }
    int64_t rest = area - v->rd.leftmargin - draw_left_gap(v);
    for (int k = 0; k < i; k++) rest -= own(k) + v->columngap;
    return rest;
}

void write_width(HTEXT t, int64_t w, int64_t cw) {
    if (w > 0 && cw > 0) {
        if (w % cw == 0) text_printf(t, "%d", int(w / cw));
        else text_printf(t, "p%d", int(w));
    } else {
        text_printf(t, "%d", int(w));
    }
}

int write_columns(HVIEW v, HTEXT t, bool lineform) {
    text_clear(t);
    const VIEWCOLUMNS* c = v->columnlayout;
    if (!c || c->count <= 0) return 0;
    int64_t cw = v->halfwidth;
    for (int i = 0; i < c->count; i++) {
        const VIEWCOLUMN& col = c->col[i];
        if (!lineform && i) text_printf(t, ",");
        text_printf(t, lineform ? "w:" : "w=");
        write_width(t, column_px(v, c, i, cw), cw);
        if (col.id) {
            text_printf(t, lineform ? "\tid:" : " id=");
            text_printf(t, c->numericids ? "%d" : "%id", int(col.id));
        }
        if (col.kind) text_printf(t, lineform ? "\tk:%id" : " k=%id", int(col.kind));
        if (col.header) text_printf(t, lineform ? "\th:%s" : " h=%s", col.header);
        if (col.flags & VCOL_DROPDOWN) text_printf(t, lineform ? "\tdrpdwn" : " drpdwn");
        if (lineform) text_addnl(t);
    }
    if (lineform) tobj_setint(t, TPROP_COLUMNDEF, 1);
    text_rewind(t);
    return 1;
}

// The cells of the caret's display line.
int write_caret_cells(HVIEW v, HTEXT t) {
    if (!text_ishandle(t) || !v->text) return 0;
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    if (!r || (r->flags & (DLF_HIDDEN | DLF_INFOLD))) return 0;
    text_clear(t);
    if (!vcmd_has_column_kind(v, COLKIND_IDXSTT) && !vcmd_has_column_kind(v, COLKIND_MARKUP_RIGHT)) {
        draw_line_as_text(v, v->caretdisp, r, t, DLT_PLAIN | DLT_SIGN);
        text_rewind(t);
        return 1;
    }
    HTEXT work = text_new();
    if (!work) return 0;
    draw_line_as_text(v, v->caretdisp, r, work, DLT_PLAIN | DLT_SIGN);
    std::string line(text_cstr(work), size_t(text_len(work)));
    text_free(work);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::vector<std::string_view> fields;
    for (size_t a = 0;;) {
        size_t b = line.find('\t', a);
        fields.push_back(std::string_view(line).substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) break;
        a = b + 1;
    }
    static constexpr int order[] = {8, 1, 2, 3, 4, 5, 6, 7, 9};
    std::string out;
    for (size_t i = 0; i < std::size(order); i++) {
        if (i) out += '\t';
        size_t f = size_t(order[i]) - 1;
        if (f < fields.size()) out += fields[f];
    }
    if (!out.empty()) text_insert(t, out.data(), TI_BYTES | uint32_t(out.size()));
    text_rewind(t);
    return 1;
}

// The owned name text of a settings record, with a new reference.
HTEXT name_of(HTEXT record) {
    HTEXT n = record ? rec_gethtext(record, RECTEXT_NAME) : nullptr;
    return n ? text_addref(n) : nullptr;
}

}  // namespace

// ---------------- String properties ----------------

int view_set_info_str(HVIEW v, uint32_t id, const void* s) {
    if (!v) return 0;
    switch (id) {
    case VSTR_OWNER: replace_str(&v->ownerstr, s); return 1;
    case VSTR_PLACEHOLDER: replace_str(&v->placeholder, s); return 1;
    case VSTR_PREVIEW: vcmd_file_preview(v, s); return 1;
    case VSTR_NARROW_RAW:
    case VSTR_NARROW:
    case VSTR_NARROW3:
    case VSTR_NARROW4: {
        HTEXT cond = search_get_cond();
        uint32_t flags = cond ? uint32_t(rec_getint(cond, VSTR_SEARCHFLAGS)) : 0;
        vcmd_set_narrow(v, id, s, flags & ~uint32_t(SRCH_BACKWARD | SRCH_ATSTART));
        return 1;
    }
    case VSTR_COLORSET:
        return with_record(v, s, 0, [&](const RECID& r) {
            syn_set_color_set(v, &r);
            view_redraw(v);
        });
    case VSTR_PRINTSET: return with_record(v, s, 0, [&](const RECID& r) { print_settings_apply(v, &r); });
    case VSTR_VIEWSTYLE:
        return with_record(v, s, KIND_VIEWSTYLE, [&](const RECID& r) {
            style_view_set(v, &r);
            if (v->hwnd) SendMessage(v->hwnd, WM_VIEWOP, KIND_VIEWSTYLE, 26404);
        });
    case VSTR_TEXTTYPE: return with_record(v, s, 0, [&](const RECID& r) { style_set_text_type(v, &r); });
    case VSTR_FILTER: {
        // An empty condition filters nothing: it removes the filter like a missing one.
        int64_t n = 0;
        if (s && text_fieldptr(s, &n) && n > 0) vcmd_set_filter(v, s, VFF_NOCASE);
        else vcmd_clear_filter(v);
        return 1;
    }
    default: break;
    }
    static constexpr uint32_t buttons[] = {5602046,   7374974,   43113470,  36021758,  29070014,  94994942,
                                           201939536, 504634622, 568599998, 734275454, 788862974, 801833342,
                                           810464702, 810558014, 987804158, 988503998, 988597310, 1103837630};
    for (uint32_t b : buttons)
        if (b == id) return vcmd_button_set(v, id, s, 1);
    return 0;
}

const char* view_get_info_str(HVIEW v, uint32_t id) {
    if (!v) return nullptr;
    switch (id) {
    case VSTR_OWNER: return v->ownerstr;
    case VSTR_PLACEHOLDER: return v->placeholder;
    case VSTR_OWNER2: return v->ownerstr2;
    case VSTR_NARROW_RAW: return (v->narrowkind & NARROW_RAW) ? v->narrowstr : nullptr;
    case VSTR_NARROW: return (v->narrowkind & NARROW_WORDS) ? v->narrowstr : nullptr;
    case VSTR_VIEWSTYLE: {
        HTEXT set = style_view_settings(v);
        return set ? rec_gettext(set, VSTR_STYLENAME) : nullptr;
    }
    case VSTR_FILTER: {
        HTEXT f = vcmd_filter(v);
        return f ? text_cstr(f) : nullptr;
    }
    case VSTR_KEYPREFIX: return (v->keys && v->keys->prefix[0]) ? v->keys->prefix : nullptr;
    case VSTR_OVERVIEW1: return v->ovw ? v->ovw->ruby_first : nullptr;
    case VSTR_OVERVIEW2: return v->ovw ? v->ovw->pattern_str : nullptr;
    default: return nullptr;
    }
}

void vcmd_set_narrow(HVIEW v, uint32_t id, const void* pattern, uint32_t flags) {
    if (!v || !v->text) return;
    uint8_t bit = narrow_bit(id);
    char* field = field_copy(pattern);
    if (field && !*field) {
        mem_free(field);
        field = nullptr;
    }
    if (!field && !v->narrowkind) return;
    uint32_t cflags = flags;
    bool words = bit == NARROW_WORDS && field && has_space(field);
    if (words) cflags |= SRCH_AND;
    if (field && v->narrowkind == bit && v->filterpat && v->narrowstr && text_patflags(v->filterpat) == cflags &&
        strcmp(v->narrowstr, field) == 0) {
        mem_free(field);
        return;
    }
    int64_t off = caret_or_cursor(v);
    free_narrow(v);
    if (field && bit) {
        SEARCHPAT* sp = text_patnew(v->text, field, cflags);
        if (sp) {
            if (bit == NARROW_WORDS) {
                text_patopt(sp, SPO_ANDRANGE, 1);
                // The words are alternatives: a line that holds any of them is shown.
                if (words) text_patopt(sp, SPO_INORDER, 1);
            }
            v->narrowkind = bit;
            v->narrowstr = field;
            field = nullptr;
            v->filterpat = sp;
        }
    }
    mem_free(field);
    view_lock_redraw(v, VLR_BEGIN);
    if (v->outlinelist) layout_drop_lines(v, 1);
    view_layout_reset(v);
    text_setcur(v->text, off);
    caret_sync(v);
    view_lock_redraw(v, VLR_END);
    filterbar_destroy(v);
    filterbar_refresh(v);
}

const char* vcmd_narrow_text(HVIEW v, uint8_t* kind) {
    if (kind) *kind = v ? v->narrowkind : 0;
    return v && v->narrowkind ? v->narrowstr : nullptr;
}

int vcmd_parse_recid(const void* s, RECID* out, uint32_t kind) {
    if (!s || !out) return 0;
    char* f = text_fielddup(s);
    if (!f) return 0;
    int ok = 0;
    if (f[0] == '<') ok = rec_idparse(out, f) != nullptr;
    else if (kind) ok = cfg_rec_find_id(kind, f, out);
    mem_free(f);
    return ok;
}

void view_str_free(HVIEW v) {
    if (!v) return;
    free_narrow(v);
    mem_free(v->ownerstr);
    mem_free(v->ownerstr2);
    mem_free(v->placeholder);
    v->ownerstr = v->ownerstr2 = v->placeholder = nullptr;
    free_columns(v);
}

// ---------------- Column layout ----------------

int view_column_titles(HVIEW v) {
    const VIEWCOLUMNS* c = v ? v->columnlayout : nullptr;
    if (!c) return 0;
    for (int i = 0; i < c->count; i++)
        if (c->col[i].header && *c->col[i].header && c->col[i].width) return 1;
    return 0;
}

namespace {

// A list whose columns have titles keeps a band of one line above its rows for them.
int set_columns(HVIEW v, const void* definition);

}  // namespace

int vcmd_set_columns(HVIEW v, const void* definition) {
    if (!v) return 0;
    const bool had = view_column_titles(v);
    const int n = set_columns(v, definition);
    if (view_column_titles(v)) v->rd.topmargin = (v->linepitch > 0 ? v->linepitch : v->lineheight) + 2;
    else if (had) v->rd.topmargin = 0;
    return n;
}

namespace {

int set_columns(HVIEW v, const void* definition) {
    free_columns(v);
    const char* p = nullptr;
    int64_t n = 0;
    if (text_ishandle(definition)) {
        p = text_cstr(static_cast<HTEXT>(const_cast<void*>(definition)));
        n = text_len(static_cast<HTEXT>(const_cast<void*>(definition)));
    } else if (definition) {
        p = static_cast<const char*>(definition);
        n = int64_t(strlen(p));
    }
    if (!p || n <= 0) return 0;
    std::vector<ColDef> cols = parse_columns(std::string_view(p, size_t(n)));
    if (cols.empty()) return 0;
    size_t size = sizeof(VIEWCOLUMNS) + (cols.size() - 1) * sizeof(VIEWCOLUMN);
    auto* c = static_cast<VIEWCOLUMNS*>(mem_zalloc(uint32_t(size)));
    if (!c) return 0;
    c->count = int32_t(cols.size());
    for (size_t i = 0; i < cols.size(); i++) {
        VIEWCOLUMN& col = c->col[i];
        col.width = cols[i].width;
        col.flags = cols[i].flags;
        col.kind = cols[i].kind;
        col.id = cols[i].id;
        if (cols[i].numeric) c->numericids = 1;
        if (!cols[i].header.empty()) col.header = static_cast<char*>(mem_dup(cols[i].header.c_str(), cols[i].header.size() + 1));
    }
    v->columnlayout = c;
    return c->count;
}

}  // namespace

int vcmd_has_column_kind(HVIEW v, uint32_t kind) {
    const VIEWCOLUMNS* c = v ? v->columnlayout : nullptr;
    if (!c || !kind) return 0;
    for (int i = 0; i < c->count; i++)
        if (c->col[i].kind == kind) return 1;
    return 0;
}

// ---------------- Information texts ----------------

int vcmd_info_text(HVIEW v, uint32_t id, HTEXT t) {
    if (!v || !t) return 0;
    switch (id) {
    case VINFO_COLUMNS: return write_columns(v, t, true);
    case VINFO_COLUMNS1: return write_columns(v, t, false);
    case VINFO_CARETCELLS: return write_caret_cells(v, t);
    case VINFO_POSITION: vcmd_status_position(v, t, 0); return 1;
    case VINFO_OVERWRITE:
        if (!text_ishandle(t)) return 0;
        vcmd_overwrite_str(v, text_cstr(t));
        return 1;
    default: return 0;
    }
}

HTEXT vcmd_setting_text(HVIEW v, uint32_t id) {
    if (!v) {
        if (id != VSET_PROP) return nullptr;
        HTEXT t = text_new();
        if (t) style_view_defaults(t);
        return t;
    }
    switch (id) {
    case VSET_COLORSET: {
        HTEXT rec = syn_view_set_record(v);
        HTEXT n = name_of(rec);
        text_free(rec);
        return n;
    }
    case VSET_PRINTSET: return name_of(print_settings(v));
    case VSET_TEXTTYPE: {
        HTEXT rec = v->text ? style_type_copy_for_view(v->text, v) : nullptr;
        HTEXT n = name_of(rec);
        text_free(rec);
        return n;
    }
    case VSET_VIEWSTYLE: return name_of(style_view_settings(v));
    case VSET_TITLE: return frame_view_title(v, 32);
    case VSET_STYLECHOICE: return v->stylechoice ? text_addref(v->stylechoice) : nullptr;
    default: return nullptr;
    }
}

// ---------------- Macro interface ----------------

int view_set_rect_api(HVIEW v, const int32_t* rect) {
    if (!v || !rect) return 0;
    view_set_fixed_rect(v, rect[0], rect[1], rect[2], rect[3]);
    view_set_bits(v, VP_FIXED, 1);
    return 1;
}

int64_t api_object_field(const void* object) {
    if (!object) return 0;
    int64_t slot;
    memcpy(&slot, static_cast<const char*>(object) + 3 * sizeof(int64_t), sizeof slot);
    return slot;
}
