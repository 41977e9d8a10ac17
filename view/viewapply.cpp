#include "view/viewapply.h"
#include "markup/mdroads.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "frame/keytab.h"
#include "edit/searchroads.h"
#include "view/ovw.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawprim.h"
#include "edit/caret.h"
#include "edit/vcmd.h"
#include "edit/yxpane.h"
#include "host/geom.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "markup/fnote.h"
#include "settings/printset.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "markup/synrule.h"
#include "markup/synset.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/headstyles.h"
#include "view/linebreak.h"
#include "view/redraw.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"
#include "frame/statusbar.h"

namespace {

constexpr uint32_t kZoomOption = 841829;  // window option: zoom per mille, 0 none
constexpr uint32_t kVerticalOption = 1033580;  // window option: vertical writing
// Views of these kinds always keep the line rules: lists and menus.
constexpr uint32_t kRuleKinds[] = {572240, 613533, 0x151061C, 0x1ECBF18, 0x38384C12};

std::map<HVIEW, int>& reloads() {
    static std::map<HVIEW, int> m;
    return m;
}

int32_t setting_or(HVIEW v, uint32_t key, int32_t def) {
    HTEXT s = style_view_settings(v);
    if ((v->stylechoice && rec_has(v->stylechoice, key)) || (s && rec_has(s, key))) return view_setting_int(v, key);
    return def;
}

// A string setting into an owned field (null when the settings have none).
void take_string(char** field, HVIEW v, uint32_t key) {
    mem_free(*field);
    *field = style_view_str(v, key);
}

void apply_device(HVIEW v) {
    v->unitscale = v->printdc ? 1 : 1000;
    if (!v->logpixels) v->logpixels = 72;
    if (v->hwnd) {
        v->hwnd->posscale = v->unitscale;
        mac_set_window_option(v->hwnd, kZoomOption, draw_zoom_permille(v));
    }
}

void apply_display(HVIEW v) {
    if (!(v->dispflags & 0x2000)) v->vertical = view_setting_int(v, VSET_VERTICAL) & 1;
    // The host turns the window's coordinates for vertical writing; keep it in step.
    if (v->hwnd && mac_get_window_option(v->hwnd, kVerticalOption) != v->vertical) {
        mac_set_window_option(v->hwnd, kVerticalOption, v->vertical);
        mac_update_client_area(v->hwnd, 0);
    }
    v->wrapmode = uint8_t(std::clamp(view_setting_int(v, VSET_WRAPMODE), 0, 2));
    // Ruled-table mode: box-drawing characters are cells' frames, drawn as rules, and the table
    // commands act on them.
    const uint32_t table = view_setting_int(v, VSET_RULEDTABLE) & 1;
    v->ruledtable = v->boxframe = v->frameline = table;
    // List heads: a change makes the cached line heads of the text stale.
    const uint32_t heads = uint32_t(view_setting_int(v, VSET_LISTHEADS)) & (LHR_BULLETS | LHR_NUMBERS);
    if (heads != v->listheadrec && v->text) text_road(md_roads.lineheads_forget, v->text);
    v->listheadrec = heads;
    // The tab- and comma-separated types line their cells up in columns.
    const int32_t columns = v->text ? style_type_int(v->text, VEV_COLUMN_ALIGN) : 0;
    v->alignmode = columns == 13 ? 1 : columns == 14 ? 2 : 0;
    v->wrapchars = std::max(0, view_setting_int(v, VSET_WRAPCHARS));
    v->tabwidth = uint8_t(std::clamp(view_setting_int(v, VSET_TAB), 0, 255));
    const uint32_t large = v->text && text_len(v->text) > VIEW_LARGEDOC_BYTES ? 1 : 0;
    // The mode sizes the rows' records: a table built in the other mode goes before it changes,
    // or its records would be read and freed at the other size.
    if (large != v->largedoc && !v->outlinelist) layout_drop_lines(v, 0);
    v->largedoc = large;
    v->coloring = 1;
}

// The line-number margin: the numbers setting (0 none, 1 display lines, 2 text lines, 4 the ruler,
// 8 numbers counted from the heading list's heading) and the margin's colours when the settings
// give them.
void apply_margin(HVIEW v) {
    static const uint32_t kNumbers = id_pack("PRHEAD"), kNumFg = id_pack("COLSEL"), kNumBg = id_pack("COLBKS");
    // Document views number their lines; lists, menus, bars and fields never do.
    const int32_t mode = view_is_plain_kind(v) && !view_is_field_kind(v) ? view_setting_int(v, kNumbers) & 0xF : 0;
    v->numbers = (mode & 3) ? 1 : 0;
    if (!v->numbers) return;
    v->mg.numbering = (mode & 1) ? 2 : 0;
    v->mg.sectionrel = (mode & 8) ? 1 : 0;
    if (!v->numdigits) v->numdigits = v->hexbytes == 1 ? 8 : 5;
    HTEXT s = style_view_settings(v);
    auto has = [&](uint32_t key) { return (v->stylechoice && rec_has(v->stylechoice, key)) || (s && rec_has(s, key)); };
    v->mg.hascolors = has(kNumFg) && has(kNumBg) ? 1 : 0;
    if (v->mg.hascolors) {
        v->mg.numcolor = uint32_t(view_setting_int(v, kNumFg)) & 0xFFFFFF;
        v->mg.numbg = uint32_t(view_setting_int(v, kNumBg)) & 0xFFFFFF;
    }
}

void apply_fonts(HVIEW v) {
    char* face = style_view_str(v, VSET_FONT);
    int32_t size = style_view_fixed(v, VSET_FONTSIZE);
    VIEWFONT* f = font_select(v, face, size > 0 ? size : 110, 0, FS_CURRENT);
    free(face);
    if (!f) return;
    view_set_measure_font(v, f);
    v->basesize = f->size;
    v->linepitch = v->lineheight + std::max(0, style_view_measure(v, VSET_SPACING) / 10);
}

// The line-break sets and options of the line-breaking rules.
void apply_breaking(HVIEW v) {
    bool rulekind = false;
    for (uint32_t k : kRuleKinds) rulekind = rulekind || uint32_t(v->kind) == k;
    bool printing = v->printdc || v->pagelayout || v->pdfout;
    if (v->plainmode) v->linerules = 0;
    else if (rulekind) v->linerules = 1;
    else v->linerules = v->kind == 0 && printing ? view_setting_int(v, VSET_RULES) & 1 : 0;

    take_string(&v->nostart, v, VSET_NOSTART);
    take_string(&v->noend, v, VSET_NOEND);
    take_string(&v->hanging, v, VSET_HANGING);
    int32_t word = setting_or(v, VSET_BREAK, 1);
    v->breakopts &= 0x1Fu | 0x7800u;  // the bits other modules keep
    if (v->printlayout || v->linerules) {
        layout_strip_punct(v->nostart);
        layout_strip_punct(v->noend);
        v->hangmode = 0;
        uint32_t w = uint32_t(word), punct = (w >> 20) & 15;
        if (!(w & 0x100)) v->breakopts |= LBO_HANGCLOSE;
        if (!(w & 0x10000)) v->breakopts |= LBO_KEEPOPEN;
        if (punct <= 1) v->breakopts |= LBO_PUNCTIN;
        if (punct == 1) v->breakopts |= LBO_HANGPUNCT;
        if (!(w & 0x1000)) v->breakopts |= LBO_KEEPRUNS;
    } else {
        v->hangmode = uint8_t(std::min<uint32_t>(uint32_t(word) & 0xFF, 3));
    }
}

void apply_colouring(HVIEW v) {
    syn_build_rules(v);
    if (!v->owntheme) v->owntheme = static_cast<SYNTHEME*>(mem_zalloc(sizeof(SYNTHEME)));
    syn_view_colours(v, style_view_settings(v), v->owntheme);
}

}  // namespace

int32_t view_setting_int(HVIEW v, uint32_t key) {
    if (!v) return 0;
    if (v->stylechoice && rec_has(v->stylechoice, key)) return rec_getint(v->stylechoice, key);
    return style_view_type_int(v, key);
}

int view_set_setting(HVIEW v, uint32_t key, int64_t value) {
    if (!v || !v->stylechoice) return 0;
    rec_setint(v->stylechoice, key, int32_t(value));
    return 1;
}

int32_t view_wrap_width(HVIEW v) {
    if (!v) return 0;
    switch (v->wrapmode) {
    case 1: return int32_t(std::min<int64_t>(int64_t(v->wrapchars) * std::max(1, v->halfwidth), INT32_MAX));
    case 2: {
        RECT r{};
        if (!v->hwnd || !GetClientRect(v->hwnd, &r)) return 0;
        return view_edge_wrap_width(v, r.right - r.left);
    }
    default: return 0;
    }
}

int32_t view_edge_wrap_width(HVIEW v, int32_t clientw) {
    // The host has turned the client for vertical writing: its width runs down the column. The
    // layout measures unzoomed, so the zoom shrinks or stretches the room it has. The margin
    // before every row is not the text's.
    const int32_t margin = draw_number_width(v) / std::max(v->unitscale, 1);
    return std::max(1, draw_unzoom(v, clientw) - margin);
}

void view_apply_settings(HVIEW v, int) {
    if (!v) return;
    ovw_release(v);
    apply_device(v);
    // The text's type first: the view style of an editor view falls back to it.
    if (v->text && style_view_uses_type(v)) style_text_type(v->text);
    apply_display(v);
    apply_margin(v);
    // While the side margins centre the text, their computed margins stand in for the settings'.
    if (v->centreactive & CA_VERTICAL) v->rd.topmargin = v->centremargin[0];
    if (v->centreactive & CA_HORIZONTAL) v->rd.leftmargin = v->centremargin[2];
    apply_fonts(v);
    view_head_styles_apply(v);  // measured in the base font's lines
    fnote_settings_apply(v);
    text_road(md_roads.sheet_settings, v);
    // Character and paragraph styles and the
    // column layout are built here once their modules exist; the text's
    // language class and line-record flag likewise, once a text carries them.
    if (v->text && v->text->texttype) v->text->blockword = text_road_or(uint16_t(0), search_roads.block_word, uint32_t(style_type_int(v->text, TYPE_LANGUAGE)));
    apply_breaking(v);
    v->wrapwidth = view_wrap_width(v);
    // A view laid out on pages takes the page's font, measures and lines from its print settings.
    print_apply_page(v);
    id_keystate_free(v->keys);  // built again from the program's map on the next key
    v->keys = nullptr;
    view_layout_reset(v);
    apply_colouring(v);
    if (v->hwnd && v->kind == 0) mac_update_cursor_rects(v->hwnd);
    statusbar_build(v);
}

void view_reload(HVIEW v) {
    if (!v) return;
    reloads()[v]++;
    if (!view_has_window(v)) return;
    int64_t offset = v->text ? text_getcur(v->text) : 0;
    int32_t top = v->toprow;
    view_apply_settings(v, 0);
    if (v->text && !text_setcur(v->text, offset)) text_gotoend(v->text);
    caret_sync(v);
    v->toprow = std::max(1, top);
    view_redraw(v);
    // A reload the side margins asked for does not ask them again.
    if (!v->panesreload) view_panes_timer(v, 0);
}

int view_reload_count(HVIEW v) {
    auto it = reloads().find(v);
    return it == reloads().end() ? 0 : it->second;
}

void view_reload_clear() { reloads().clear(); }
