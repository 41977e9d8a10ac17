#include "edit/vmenu.h"

#include <cstdlib>
#include <string>

#include "text/recfield.h"
#include "text/strfield.h"
#include "edit/filter.h"
#include "edit/paramode.h"
#include "edit/viewinfo.h"
#include "host/clip.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "markup/tagnote.h"
#include "settings/cfgres.h"
#include "markup/cond.h"
#include "frame/sidepane.h"
#include "text/text.h"
#include "text/undo.h"
#include "ui/framewnd.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewkind.h"

uint32_t app_view_options = 0;
uint8_t app_flag_byte = 0;

namespace {

constexpr uint32_t KIND_FIELD = 943219208;  // the output kind, and the output item
constexpr uint32_t K_FTP = 943206208, K_HTML = 943208797, K_EPUB = 943219190, K_PDF = 943218582;
constexpr uint32_t K_HTMLFTP[3] = {943208281, 943208301, 943208308};
constexpr uint32_t PREVIEW_ITEM = 26200534;
constexpr uint32_t HEAD_NAME1 = 2434888;  // the text type's heading names, levels 1 to 6

bool is_htmlftp(uint32_t k) { return k == K_HTMLFTP[0] || k == K_HTMLFTP[1] || k == K_HTMLFTP[2]; }

// A setting the view's style-choice record may override: its field when it has one, else the
// display settings'.
int32_t choice_int(HVIEW v, uint32_t key) {
    if (v->stylechoice && rec_has(v->stylechoice, key)) return rec_getint(v->stylechoice, key);
    return style_view_int(v, key);
}

uint32_t output_kind(HVIEW v) {
    uint32_t k = v->stylechoice ? uint32_t(rec_getint(v->stylechoice, KIND_FIELD)) : 0;
    if ((app_state & APPS_NOINTERNET) && is_htmlftp(k)) k = K_HTML;
    return k;
}

// Where the states go: the lines of a menu, or the check state of the one queried command
// (the last rule for it wins, as on a menu line).
struct Sink {
    HTEXT menu = nullptr;
    uint32_t query = 0;
    int state = 0;        // 0 no rule, 1 off, 2 on
    bool paste = false;   // the clipboard holds something to paste (asked before the walk)
};

void E(Sink& m, uint32_t id, bool on) {
    if (m.menu) menu_enable(m.menu, id, on ? 1 : 0);
}
void C(Sink& m, uint32_t id, bool on) {
    if (m.query == id) m.state = on ? 2 : 1;
    if (m.menu) menu_check(m.menu, id, on ? 1 : 0);
}

// The line's caption up to its first BEL, a BEL, then what follows it now.
void bel_caption(HTEXT m, uint32_t id, const std::string& tail) {
    const char* f = str_field(m, 2);
    std::string cap = f ? std::string(f, size_t(str_fieldend(f) - f)) : std::string();
    size_t bel = cap.find('\x07');
    if (bel != std::string::npos) cap.resize(bel);
    cap += '\x07';
    cap += tail;
    menu_set_caption(m, id, cap.c_str());
}

}  // namespace

int vcmd_menu_check(HVIEW v, uint32_t id) {
    if (!v) return 0;
    bool on;
    const uint16_t d = v->dispword;
    switch (id) {
    case 846328: on = v->itemmode != 0; break;
    case 934690: on = !(d & 0x60); break;
    case 194906110: on = (d & 0x10) != 0; break;
    case 970004344: on = v->text && v->text->markstart != v->text->markend; break;
    case 974477432: on = (v->redrawbyte & 0x20) != 0; break;
    case 998130694: on = v->previewbyte != 0; break;
    default: return 0;
    }
    return on ? 2 : 1;
}

const char* vcmd_output_label(uint32_t kind) {
    if (kind == K_FTP) return "FTP";
    if (is_htmlftp(kind)) return "HTML+FTP";
    if (kind == K_HTML) return "HTML";
    if (kind == K_EPUB) return "EPUB";
    return "PDF";
}

namespace {

void menu_states(HVIEW v, Sink& m) {
    HTEXT t = v->text;
    const uint16_t d = v->dispword;
    const bool preview = v->previewbyte != 0;
    const uint32_t alignmode = (v->layoutword & VLW_ALIGNMODE) >> 26;

    // 1-2: filter, partial loading, application and view switches
    E(m, 378499596, vcmd_filter(v) != nullptr);
    E(m, 378499591, uint32_t(v->filtersaved) != 0);
    E(m, 491305219, !t || !t->partwin);
    C(m, 504648669, app_view_options & 0x20);
    C(m, 1225197376, app_view_options & 0x40);
    C(m, 970004344, vcmd_menu_check(v, 970004344) == 2);
    C(m, 217535454, v->rohidecaret);

    // 3: the header and column items
    if (view_get_info(v, 788594126)) {
        E(m, 33642005, true);
    } else if (v->layoutword & VLW_COLALIGN) {
        E(m, 33642005, alignmode != 0);
        E(m, 90849784, v->layoutword & VLW_ALIGNCELLS);
    } else {
        E(m, 33642005, (v->headopts & 0x2) || view_is_mail_message(v, 0));
    }

    // 4-5: undo, redo, paste
    E(m, 998079, t && undo_avail(t, 0));
    E(m, 846447, t && undo_avail(t, 1));
    // Kinds 11 and 12 are never reported, so only a plain string enables pasting.
    E(m, 26945861, m.paste);

    // 6
    E(m, 492324808, !(v->optword & 0x800));
    C(m, 194906110, vcmd_menu_check(v, 194906110) == 2);
    C(m, 934690, vcmd_menu_check(v, 934690) == 2);
    C(m, 517944406, v->listbits & 0x0C);
    C(m, 1211358910, (d & 0x20) && !(d & 0x40));
    C(m, 105628, v->hostflags & 0x4000);

    // 7-8: output kind and the three captions
    const uint32_t kind = output_kind(v);
    for (uint32_t id : {K_HTML, K_HTMLFTP[0], K_HTMLFTP[1], K_HTMLFTP[2], K_FTP, K_EPUB}) C(m, id, kind == id);
    C(m, K_PDF, kind == K_PDF || kind == 0);
    C(m, PREVIEW_ITEM, preview || (kind == K_HTML && (v->listbits & 0x0C)));
    E(m, PREVIEW_ITEM, kind != K_EPUB);
    const std::string label = vcmd_output_label(kind);
    if (m.menu) {
        menu_set_caption(m.menu, KIND_FIELD, ("[" + label + "] " + cfg_u8("出力(&P)...")).c_str());
        menu_set_caption(m.menu, 943201807, ("[" + label + "] " + cfg_u8("出力の設定(&U)...")).c_str());
        menu_set_caption(m.menu, PREVIEW_ITEM, ("[" + label + "] " + cfg_u8("出力のプレビュー(&V)")).c_str());
    }

    // 9: tab mode
    const int32_t tab = choice_int(v, 437010);
    const uint32_t tabitems[5] = {566394471, 15733323, 437031, 15733254, 15733220};
    for (int i = 0; i < 5; i++) C(m, tabitems[i], tab == i);

    // 10
    C(m, 1211356532, !(d & 0x60));
    C(m, 33648718, (d & 0x20) && !(d & 0x40));
    C(m, 1211348640, d & 0x40);
    C(m, 1053059, v->options1 & 0x10);
    C(m, 491305219, v->statusdate);
    C(m, 846328, vcmd_menu_check(v, 846328) == 2);
    C(m, 1979653, para_mode_active(v));
    C(m, 32988722, v->hexbytes != 0);
    C(m, 492324808, d & 0x08);
    C(m, 207177380, v->hlword & 0x18);
    C(m, 974477432, vcmd_menu_check(v, 974477432) == 2);
    C(m, 969377240, v->typingword & 0x10);
    E(m, 33648755, !(v->options1 & 0x4000));
    C(m, 1157816740, app_view_options & 0x800);
    C(m, 203983067, v->secondpane);

    // 11
    C(m, 10795920, choice_int(v, 10796406) & 0x200);
    C(m, 207155796, v->extradisp & 0x20);
    C(m, 823637957, v->typingword & 0x80);
    C(m, 43122281, view_get_info(v, 43122281) == 43122281);
    C(m, 1154281272, app_flag_byte & 0x80);

    // 12: the text type's switches
    if (d & 0x200) {
        const int32_t f = style_type_int(t, 1211121817);
        C(m, 1211099233, f == 1);
        C(m, 1211122445, f == 3);
        C(m, 1211122406, f != 0 && f != 1 && f != 3);
        C(m, 1211121796, f == 0);
    } else {
        C(m, 87645926, style_type_int(t, 87645926) != 0);
        C(m, 87622753, style_type_int(t, 87622753) != 0);
    }
    C(m, 87621915, style_type_int(t, 87621915) != 0);
    C(m, 1211577968, style_type_int(t, 1211577968) != 0);
    C(m, 214159469, style_type_int(t, 214159469) != 0);

    // 13
    const uint32_t indentitems[4] = {30351748, 30329323, 30351504, 30337096};
    C(m, indentitems[(v->indentbits >> 2) & 3], true);

    // 14: display settings
    // The commands write these to the view's own record first, so it is read first.
    C(m, 540909, choice_int(v, 540909) & 1);
    C(m, 37208888, choice_int(v, 37208888) != 0);
    C(m, 1033580, v->vertical || (v->hwnd && mac_get_window_option(v->hwnd, 1033580)));
    C(m, 770262, choice_int(v, 770262) != 0);
    C(m, 27720690, choice_int(v, 27720690) != 0);

    // 15-16: heading marks
    const int32_t marks = choice_int(v, 25958);
    C(m, 33642569, marks == 2);
    C(m, 33642571, marks == 4);
    C(m, 33642575, marks == 8);
    C(m, 1211101042, marks == 1211101042 || alignmode == 2);
    C(m, 1211123074, marks == 1211123074 || alignmode == 1);
    C(m, 5616569, choice_int(v, 4333) == 2);
    const int32_t wrap = choice_int(v, 1406051425);
    C(m, 39056984, wrap == 0);
    C(m, VSET_RULEDTABLE, v->ruledtable);
    C(m, 1406033336, wrap == 1);
    C(m, 1084923, wrap != 0 && wrap != 1);

    // 17: search conditions
    const int32_t cond = rec_getint(search_get_cond(), 99294);
    C(m, 128687800, cond & 1);
    const uint32_t condkinds[4] = {128698038, 128693504, 128694152, 128694155};
    for (int i = 0; i < 4; i++) C(m, condkinds[i], ((cond >> 1) & 3) == i);

    // 18
    const int32_t crbits = v->stylechoice ? rec_getint(v->stylechoice, 4542) : 0;
    C(m, 5883097, crbits & 1);
    C(m, 5899590, crbits & 2);

    // 19
    const bool extra4 = (v->extradisp & 0x10) != 0;
    if (d & 0x200) {
        E(m, 1406051430, !preview);
        C(m, 1406051430, !preview && style_view_int(v, 1406051430) != 0);
    } else if (extra4) {
        E(m, 1406051430, true);
        C(m, 1406051430, style_view_int(v, 1406051425) != 0);
    } else {
        E(m, 1406051430, false);
        C(m, 1406051430, false);
    }
    C(m, 281936, extra4);
    E(m, 934690, !extra4);
    E(m, 1211358910, !extra4);

    // 20: zoom; other percentages fall to the free zoom item 1233049
    static const struct { uint8_t pct; uint32_t id; } zooms[] = {
        {100, 44313831}, {10, 1230939}, {20, 1230975}, {25, 1230980}, {33, 1231014}, {50, 1231083},
        {75, 1231160}, {120, 44313903}, {150, 44314011}, {200, 44315127}, {250, 44315307}};
    // A query takes the zoom items as the radio group they are.
    if (!m.menu || (m.menu->propflags & TPF_MENURADIO))
        for (const auto& z : zooms) C(m, z.id, false);
    uint32_t zid = 1233049;
    const uint8_t pct = v->zoom ? v->zoom : 100;
    for (const auto& z : zooms)
        if (z.pct == pct) zid = z.id;
    C(m, zid, true);

    // 21
    C(m, 998130694, vcmd_menu_check(v, 998130694) == 2);

    // 22: tag notations after a BEL in the captions; each run stops at its first missing line
    for (uint32_t id = 136; id <= 144 && m.menu && menu_find(m.menu, id); id++) {
        const char* open = tag_notation_of(v, id);
        const char* close = tag_notation_of(v, id + 2238976116u);
        bel_caption(m.menu, id, std::string(open ? open : "") + " " + (close ? close : ""));
    }
    for (uint32_t id = 20800; id <= 20805 && m.menu && menu_find(m.menu, id); id++) {
        char* name = t ? style_type_str(t, HEAD_NAME1 + (id - 20800)) : nullptr;
        bel_caption(m.menu, id, name ? name : "");
        free(name);
    }

    // 23
    HVIEW pane = outline_find_pane(v);
    C(m, 32063592, pane && pane->displines && (pane->listbits & 0x20));
}

}  // namespace

void vcmd_output_menu(HVIEW v, HTEXT menu) {
    if (!v || !menu) return;
    HWND w = v->hwnd;
    text_addref(menu);
    // Asking the clipboard may run the platform's loop, in which the view can go: it is asked
    // first, and the walk runs only on a view that is still there.
    Sink s;
    s.menu = menu;
    HTEXT t = v->text;
    const bool styled = t && t->style;
    s.paste = IsClipboardFormatAvailable(CLIPFMT_TEXT) || IsClipboardFormatAvailable(11) ||
              (styled && IsClipboardFormatAvailable(12));
    if (!w || (IsWindow(w) && view_of_window(w) == v)) menu_states(v, s);
    text_free(menu);
}

int vcmd_toggle_state(HVIEW v, uint32_t command) {
    if (!v || !command) return 0;
    Sink s;
    s.query = command;
    menu_states(v, s);
    return s.state;
}
