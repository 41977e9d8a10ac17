#include "edit/viewutil.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "base/id.h"
#include "base/mem.h"
#include "draw/draw.h"
#include "draw/drawprim.h"
#include "edit/viewinfo.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/iconres.h"
#include "host/wnd.h"
#include "settings/colorname.h"
#include "markup/synlink.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/viewkind.h"

namespace {

ICONENTRY* g_icons = nullptr;

// Resource bitmaps of the built-in icons; the strips are shared resources.
struct ICONRES {
    int32_t id, res;
    bool strip;
};
const ICONRES kIconRes[] = {
    {21470, 30011, true}, {424346, 30010, false}, {1001715421, 30012, true},
    {4311537, 30016, false}, {157163882, 30014, false}, {1211112199, 30015, false},
};

bool shared_resource(int32_t id) { return id == 21470 || id == 424346 || id == 1001715421; }

// The shared strips are made once for each variant and outlive the cache's entries.
HBITMAP shared_bitmap(int32_t res, uint8_t variant) {
    static auto* made = new std::map<std::pair<int32_t, uint8_t>, HBITMAP>;
    HBITMAP& b = (*made)[{res, variant}];
    if (!b) b = mac_load_icon_resource(res, variant);
    return b;
}

bool hex_digit(char c, int* v) {
    if (c >= '0' && c <= '9') *v = c - '0';
    else if (c >= 'a' && c <= 'f') *v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') *v = c - 'A' + 10;
    else return false;
    return true;
}

bool name_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

}  // namespace

ICONENTRY* icon_cache_get(HVIEW v, int32_t id) {
    uint8_t variant = v ? uint8_t(v->appearance & ICF_VARIANT) : 0;
    for (ICONENTRY* e = g_icons; e; e = e->next)
        if (e->id == id && (e->flags & ICF_VARIANT) == variant) return e;
    auto* e = static_cast<ICONENTRY*>(mem_zalloc(sizeof(ICONENTRY)));
    if (!e) return nullptr;
    e->next = g_icons;
    if (g_icons) g_icons->prev = e;
    g_icons = e;
    const ICONRES* res = nullptr;
    for (const ICONRES& r : kIconRes)
        if (r.id == id) res = &r;
    if (res) {
        e->bitmap = shared_resource(id) ? shared_bitmap(res->res, variant) : mac_load_icon_resource(res->res, variant);
        if (res->strip) e->flags |= ICF_STRIP;
    } else {
        char name[16], path[40];
        id_name(uint32_t(id), name);
        for (char* c = name; *c; c++)
            if (*c >= 'A' && *c <= 'Z') *c = char(*c - 'A' + 'a');
        snprintf(path, sizeof path, "qk://%s.bmp", name);
        e->bitmap = mac_load_image_file(path);
    }
    e->id = id;
    e->flags = uint8_t((e->flags & ~ICF_VARIANT) | variant);
    if (e->bitmap && v) {
        draw_get_dc(v);
        draw_release_dc(v);
    }
    return e;
}

void icon_cache_free() {
    for (ICONENTRY* e = g_icons; e;) {
        ICONENTRY* next = e->next;
        if (e->second) DeleteObject(e->second);
        if (e->bitmap && !shared_resource(e->id)) DeleteObject(e->bitmap);
        mem_free(e);
        e = next;
    }
    g_icons = nullptr;
}

const char* color_value_parse(const char* s, int kind, uint32_t* out) {
    uint32_t c = 0;
    if (!s) {
        if (out) *out = 0;
        return s;
    }
    if (kind == COLOR_DECIMAL) {
        const char* p = s;
        while (*p >= '0' && *p <= '9') c = c * 10 + uint32_t(*p++ - '0');
        s = p;
    } else if (*s == '#') {
        const char* p = s + 1;
        int n = 0;
        while (name_byte(p[n])) n++;
        int d[6] = {0, 0, 0, 0, 0, 0};
        bool hex = true;
        for (int i = 0; i < n && i < 6; i++) hex = hex && hex_digit(p[i], &d[i]);
        if (hex && n >= 6)
            c = rgb(uint32_t(d[0] * 16 + d[1]), uint32_t(d[2] * 16 + d[3]), uint32_t(d[4] * 16 + d[5]));
        else if (hex && n == 3)
            c = rgb(uint32_t(d[0] * 17), uint32_t(d[1] * 17), uint32_t(d[2] * 17));
        s = p + n;
    } else {
        int64_t n = 0;
        while (name_byte(s[n])) n++;
        if (n) {
            html_color_name(s, n, &c);
            s += n;
        } else {
            html_color_name("none", 4, &c);
        }
    }
    if (out) *out = c;
    return s;
}

uint32_t draw_scale_rgb(uint32_t color, int percent) {
    uint32_t out = 0;
    for (int k = 0; k < 3; k++) {
        int64_t b = int64_t((color >> (8 * k)) & 0xFF) * percent / 100;
        if (b > 255) b = 255;
        if (b < 0) b = 0;
        out |= uint32_t(b) << (8 * k);
    }
    return out;
}

uint32_t draw_sys_color4() { return GetSysColor(4); }

void draw_grey_segment(HWND w, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!w) return;
    uint32_t grey = draw_is_bright(w->bkcolor, 0) ? 0xC8C8C8u : 0x3C3C3Cu;
    mac_set_window_option(w, 5754798, grey);
    draw_segment(w, x1, y1, x2, y2);
    mac_set_window_option(w, 5754798, -1);
}

void draw_cell_rule(HWND w, int32_t x1, int32_t y1, int32_t x2, int32_t y2) { draw_grey_segment(w, x1, y1, x2, y2); }

void draw_frame_3d(HWND w, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c, int flags) {
    if (!w) return;
    uint32_t light = c, dark = c;
    bool raised = !(flags & F3D_SUNKEN);
    if (flags & F3D_SYSCOLORS) {
        light = GetSysColor(2);
        dark = GetSysColor(1);
    }
    if (flags & F3D_BUTTON) {
        light = (flags & F3D_ALT) ? draw_scale_rgb(GetSysColor(4), 90) : GetSysColor(2);
        dark = draw_scale_rgb(GetSysColor(1), raised ? 60 : 100);
    } else if (flags & F3D_SOFT) {
        light = (flags & F3D_ALT) ? GetSysColor(2) : draw_scale_rgb(GetSysColor(4), 90);
        dark = draw_scale_rgb(GetSysColor(1), raised ? 100 : 60);
    }
    int32_t s = (flags & F3D_SHORT) ? 1 : 0;
    HPEN first = CreatePen(0, 1, raised ? light : dark), second = CreatePen(0, 1, raised ? dark : light);
    SelectObject(w, first);
    draw_segment(w, l, t, r, t);
    draw_segment(w, l, t, l, b);
    SelectObject(w, second);
    draw_segment(w, l + s, b, r, b);
    draw_segment(w, r, t + s, r, b + 1);
    HGDIOBJ stock = GetStockObject(1001);
    SelectObject(w, stock);
    DeleteObject(first);
    DeleteObject(second);
}

int view_links_off(HVIEW v) {
    if (!v) return 1;
    if (uint32_t(v->kind) == VIEWKIND_FIELD || v->nolinks) return 1;
    if (v->formkind) return 0;
    // The program's link option (bit 26 of its option word) is not among the preferences yet:
    // it reads as clear.
    return 1;
}

int view_link_at_caret(HVIEW v) {
    if (!v || !v->text || view_links_off(v)) return 0;
    int64_t len = 0;
    uint32_t kind = 0;
    return syn_find_link(v->text, text_curphys(v->text), &len, &kind, 0) ? 1 : 0;
}

void view_tree_line(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!v || !v->hwnd || (v->printdc && v->tr.noprint)) return;
    if (view_in_preview(v)) {
        x1 = draw_zoom(v, x1);
        x2 = draw_zoom(v, x2);
    }
    if (v->vertical)
        draw_grey_segment(v->hwnd, draw_flip_x(v, y1) - 1, x1, draw_flip_x(v, y2) - 1, x2);
    else
        draw_grey_segment(v->hwnd, x1, y1, x2, y2);
}

int view_line_info(HVIEW v, int64_t line, VIEWLINEINFO* out) {
    if (!v || !out) return 0;
    const DISPLINE* r = line > 0 ? view_line(v, line, !v->freeze) : nullptr;
    if (!r) return 0;
    memset(out, 0, sizeof *out);
    out->pos = int64_t(r->pos);
    out->len = int64_t(r->len);
    out->height = r->height;
    out->level = uint8_t(r->level);
    out->flags = uint8_t(((r->flags & DLF_HIDDEN) ? VLI_HIDDEN : 0) | ((r->flags & DLF_EOL) ? VLI_EOL : 0) |
                         ((r->flags & DLF_FOLDED) ? VLI_FOLDED : 0));
    if (uint32_t(v->kind) == 795393336 && view_line_size(v) > DISPLINE_SHORT) out->object = r->extra;
    return 1;
}

int view_may_hide_lines(HVIEW v) {
    if (!v) return 0;
    HTEXT t = v->text;
    if (v->filterpat || v->recfield || v->role == 40 || v->outlinemode || view_is_outline_kind(v)) return 1;
    switch (uint32_t(v->kind)) {
    case 25958: case 572240: case 613533: case 5101250: case 22087196: case 32292632: case 795393336:
        return 1;
    default:
        break;
    }
    if (view_is_doc_kind(v) && t && t->recform) return 1;
    // No text carries an attached range or document object, and the view flags that hide lines
    // are not kept yet: the line-hiding setting decides.
    return v->hidelines ? 1 : 0;
}
