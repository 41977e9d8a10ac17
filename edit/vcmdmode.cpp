#include "edit/vcmdmode.h"
#include "edit/vctx.h"

#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/paramode.h"
#include "edit/vmenu.h"
#include "edit/vpage.h"
#include "edit/vcmd.h"
#include "edit/vcmddo.h"
#include "edit/viewinfo.h"
#include "frame/setup.h"
#include "host/geom.h"
#include "host/key.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "markup/textstyle.h"
#include "settings/cfgres.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/cfgstate.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/save.h"
#include "text/text.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewnotify.h"
#include "view/viewwnd.h"

uint8_t vcmd_ime_state = 0;

namespace {

constexpr uint32_t NOTE_DOC = 1211348640;
constexpr uint32_t NOTE_PLAIN = 1211356532;
constexpr uint32_t NOTE_TAGS = 33648718;
constexpr uint32_t KEY_VIEWOPTS = 821917634;
constexpr uint32_t KEY_FRAME_IME = 15730106;
constexpr uint32_t KEY_TEMPSET_BIT = 0x200;  // dispword: the view runs on temporary settings
constexpr uint32_t KEY_DISP08 = 13671654;   // display settings: bit 0 shown as display bit 0x08
constexpr uint32_t KEY_EXTRA5 = 207155796;
constexpr uint16_t DISP_08 = 0x08, DISP_TEX = 0x10, DISP_TAGS = 0x20, DISP_MARKS = 0x40;
constexpr uint8_t EXTRA_BIT5 = 0x20;

struct ZoomStep {
    uint32_t id;
    uint8_t percent;
};
const ZoomStep kZoom[] = {
    {1230939, 10},  {1230975, 20},  {1230980, 25},   {1231014, 33},   {1231083, 50},   {1231160, 75},
    {44313831, 100}, {44313903, 120}, {44314011, 150}, {44315127, 200}, {44315307, 250},
};

struct ColumnRule {
    uint32_t id;
    int32_t rule;
};
const ColumnRule kColumns[] = {{566394471, 0}, {15733323, 1}, {437031, 2}, {15733254, 3}, {15733220, 4}};

// The keys of the text type that the type switches flip.
const uint32_t kTypeSwitches[] = {87645926, 87622753, 87621915, 1211577968, 214159469};

void state_changed(HVIEW v) { vcmd_send_event(v, VEV_STATE_CHANGED, 0); }

// Makes the changed settings the document's own.
void mark_own(HVIEW v) { vcmd_do0(v, VDO_TITLE); }

bool temporary(HVIEW v) { return (v->dispword & KEY_TEMPSET_BIT) != 0; }

void flip_setting_bit(HVIEW v, uint32_t key, int32_t bit) { view_set_setting(v, key, view_setting_int(v, key) ^ bit); }

void flip_setting(HVIEW v, uint32_t key) { view_set_setting(v, key, view_setting_int(v, key) ? 0 : 1); }

template <typename W>
void set_bits(W& w, uint32_t mask, bool on) {
    w = W(on ? w | mask : w & ~mask);
}

template <typename W>
uint32_t get_field(W w, int shift) { return (uint32_t(w) >> shift) & 3; }

template <typename W>
void set_field(W& w, int shift, uint32_t value) {
    w = W((uint32_t(w) & ~(3u << shift)) | ((value & 3) << shift));
}

int32_t with_bit(int32_t word, uint32_t bit, bool on) { return int32_t(on ? uint32_t(word) | bit : uint32_t(word) & ~bit); }

void save_sys() {
    if (HTEXT r = cfg_sys_record()) text_saveifdirty(r);
}

void set_sys(uint32_t key, int32_t value) {
    if (HTEXT r = cfg_sys_record()) {
        rec_setint(r, key, value);
        save_sys();
    }
}

bool vertical_now(HVIEW v) { return v->vertical || (v->hwnd && mac_get_window_option(v->hwnd, VCMD_VERT)); }

void set_zoom(HVIEW v, uint8_t percent) {
    v->zoom = percent;
    vcmd_store_zoom(v);  // records it in the view's own settings under temporary settings
    view_reload(v);
}

// The tag display the notation property names, in the display bits the menu and the
// renderer read.
void show_notation(HVIEW v, uint32_t value) {
    uint16_t bits = value == NOTE_DOC ? DISP_MARKS : value == NOTE_TAGS ? DISP_TAGS : 0;
    v->dispword = uint16_t((v->dispword & ~(DISP_TAGS | DISP_MARKS)) | bits);
}

void set_notation(HVIEW v, uint32_t value) {
    if (view_set_info(v, VI_NOTATION, value)) {
        show_notation(v, value);
        mark_own(v);
        view_reload(v);
    }
}

// The text type's key flipped in the document's own copy of the type, which is then stored with
// the document and compiled again for every view of the text.
void flip_type_key(HVIEW v, uint32_t key) {
    HTEXT type = vcmd_own_text_type(v);
    if (!type) return;
    rec_setint(type, key, style_type_int(v->text, key) ? 0 : 1);
    vcmd_style_embed_save(v);
}

bool html_text(HVIEW v) { return (v->layoutstate & LS_HTMLFILE) != 0; }

bool view_flag(HVIEW v, uint32_t id) {
    switch (id) {
    case VCMD_PAGEM:
        v->vi.w[VIW_OPTS] ^= 1;
        state_changed(v);
        return true;
    case VCMD_DELAYMODE:
        v->vi.w[VIW_INPUT] ^= VIN_IMMEDIATE;
        if (v->vi.w[VIW_INPUT] & VIN_IMMEDIATE) view_input_timer(v, 1);
        state_changed(v);
        return true;
    case VCMD_VIEWZM:
        v->vi.w[VIW_OPTS] ^= VMODE_VIEWZOOM;
        state_changed(v);
        view_reload(v);
        return true;
    case 1053059:
        v->options1 = (v->options1 | 0x20) ^ 0x10;
        view_reload(v);
        return true;
    case 15732851:
        v->options1 ^= 0x08;
        view_reload(v);
        return true;
    case 517944406:
        set_field(v->listbits, VMODE_LIST_SHIFT, get_field(v->listbits, VMODE_LIST_SHIFT) == 0 ? 2 : 0);
        view_reload(v);
        return true;
    case 105628:
        set_field(v->hostflags, VMODE_STEP_SHIFT, get_field(v->hostflags, VMODE_STEP_SHIFT) + 1);
        view_reload(v);
        return true;
    case VCMD_HEADDATE:
        // Only an HTML text file shows the date line bit; other texts leave it as it is.
        if (html_text(v)) {
            v->statusdate ^= 1;
            view_reload(v);
        }
        return true;
    case VCMD_CURSOR:
        v->rohidecaret ^= 1;
        view_redraw(v);
        return true;
    case VCMD_MOVEUNIT: {
        v->typingword ^= VMODE_BYPARA;
        // The name of the unit now in force.
        statmsg_printf("%s", cfg_u8(v->typingword & VMODE_BYPARA ? "段落単位" : "表示行単位").c_str());
        return true;
    }
    // AFORM and AFOMON: the paragraph mode the view reports, on in the mode the system setting
    // lets act (AFORM: or off again).
    case 1979653: view_set_info(v, PARA_MODE, para_mode_active(v) ? 0 : para_mode_on()); return true;
    case 71261114: view_set_info(v, PARA_MODE, para_mode_on()); return true;
    case 201617848: case 201617849: case 201617850: case 201617851:
        view_redraw(v);
        return true;
    case VCMD_VERT: case 770262: case 27720690: case 998270410:
        view_set_setting(v, VKEY_VERT, vertical_now(v) ? 0 : 1);
        view_reload(v);
        return true;
    case VCMD_CRCOM:
        flip_setting_bit(v, VKEY_WRAPRULE, 1);
        view_reload(v);
        return true;
    case VCMD_CRPER:
        flip_setting_bit(v, VKEY_WRAPRULE, 2);
        view_reload(v);
        return true;
    case VCMD_SBHORZ:
        vcmd_toggle_display_key(v, VKEY_HSCROLL);
        return true;
    case VCMD_SBVERT:
        vcmd_toggle_display_key(v, VKEY_VSCROLL);
        return true;
    default: break;
    }
    for (const ColumnRule& c : kColumns)
        if (c.id == id) {
            view_set_setting(v, VKEY_COLUMNRULE, c.rule);
            view_reload(v);
            return true;
        }
    for (const ZoomStep& z : kZoom)
        if (z.id == id) {
            set_zoom(v, z.percent);
            return true;
        }
    return false;
}

bool style_setting(HVIEW v, uint32_t id) {
    switch (id) {
    case 10795920: flip_setting_bit(v, 10796406, 0x200); break;
    case 27729733:
    case VSET_RULEDTABLE: flip_setting(v, id); break;
    case KEY_EXTRA5:
        flip_setting(v, id);
        set_bits(v->extradisp, EXTRA_BIT5, view_setting_int(v, id) != 0);
        break;
    case 540909:
        view_set_setting(v, id, v->stylechoice && rec_getint(v->stylechoice, id) ? 0 : 1);
        mark_own(v);
        break;
    case 37208888:
        view_set_setting(v, id, view_setting_int(v, id) == 0 ? 3 : 0);
        mark_own(v);
        break;
    case VI_NOTATION:
        set_notation(v, view_get_info(v, VI_NOTATION) == NOTE_PLAIN ? NOTE_DOC : NOTE_PLAIN);
        return true;
    case 1211358910:
        set_notation(v, view_get_info(v, VI_NOTATION) == NOTE_DOC ? NOTE_TAGS : NOTE_DOC);
        return true;
    case NOTE_TAGS: case NOTE_DOC: case NOTE_PLAIN:
        set_notation(v, id);
        return true;
    case 492324808:
        if (HTEXT d = style_view_settings(v)) {
            const int32_t now = rec_getint(d, KEY_DISP08) ^ 1;
            rec_setint(d, KEY_DISP08, now);
            set_bits(v->dispword, DISP_08, now & 1);
        }
        break;
    case VCMD_CHARRV: {
        const bool on = !view_get_info(v, VCMD_CHARRV);
        view_set_info(v, VCMD_CHARRV, on);
        set_bits(v->dispword, DISP_TEX, on);  // what the property reads back
        mark_own(v);
        break;
    }
    default:
        for (uint32_t key : kTypeSwitches)
            if (key == id) {
                // The second switch belongs to the shared settings: a view on temporary ones
                // leaves it alone.
                if (!(id == 87622753 && temporary(v))) flip_type_key(v, id);
                return true;
            }
        return false;
    }
    view_reload(v);
    return true;
}

// The program's view option word keeps the two switches of system key 504648669 where the
// menu reads them.
void show_sysflags(int32_t flags) {
    set_bits(app_view_options, 0x20, flags & 1);
    set_bits(app_view_options, 0x40, flags & 256);
}

bool preference(uint32_t id) {
    switch (id) {
    case VKEY_SYSFLAGS:
    case 1225197376: {
        const int32_t flags = cfg_sys_int(VKEY_SYSFLAGS) ^ (id == VKEY_SYSFLAGS ? 1 : 256);
        set_sys(VKEY_SYSFLAGS, flags);
        show_sysflags(flags);
        app_apply_settings();
        return true;
    }
    // The stored words keep their other bits: the program's copies are not loaded from them.
    case KEY_VIEWOPTS:
        app_view_options ^= 1u << 9;
        set_sys(KEY_VIEWOPTS, with_bit(cfg_sys_int(KEY_VIEWOPTS), 1u << 9, app_view_options & (1u << 9)));
        return true;
    case 1154281272:
        app_flag_byte ^= 0x80;
        set_sys(VKEY_SEARCHOPTS, with_bit(cfg_sys_int(VKEY_SEARCHOPTS), 0x80, app_flag_byte & 0x80));
        return true;
    case 33986971:
        cfg_set_state(33986971);
        return true;
    default: return false;
    }
}

uint32_t conversion(HVIEW v) { return v->vi.w[VIW_INPUT] & VIN_OWNIME; }

// The typing path reads the view's mode: the switches change both, or they change nothing typed.
void set_conversion(HVIEW v, uint32_t state) {
    v->vi.w[VIW_INPUT] = (v->vi.w[VIW_INPUT] & ~VIN_OWNIME) | state;
    v->imemode = state;
}

HWND frame_window(HVIEW v) { return v->hwnd ? win_get_frame(v->hwnd) : nullptr; }

// The built-in input method's switches: the frame value of key 15730106 and the view's
// conversion state.
bool input_method(HVIEW v, uint32_t id) {
    HWND f = frame_window(v);
    switch (id) {
    case VCMD_QKIME: {
        frame_set(f, KEY_FRAME_IME, 0);
        const uint32_t on = conversion(v) ? 0 : 1;
        set_conversion(v, on);  // the property follows, so the next toggle turns it off
        caret_flush(v, int(on));
        vcmd_ime_state &= uint8_t(~1u);
        return true;
    }
    case 15730259:
        if (conversion(v)) {
            set_conversion(v, 0);
            frame_set(f, KEY_FRAME_IME, 0);
        } else {
            frame_set(f, KEY_FRAME_IME, !frame_get(f, KEY_FRAME_IME));
        }
        state_changed(v);
        return true;
    case 15730175:
        if (!conversion(v)) {
            frame_set(f, KEY_FRAME_IME, 0);
            set_conversion(v, 1);
        }
        state_changed(v);
        view_invalidate_line(v, v->caretdisp);
        return true;
    case 566283534:
    case 15729913:
        set_conversion(v, 0);
        mac_select_input_source(id == 566283534 ? cfg_prefs.imeen : cfg_prefs.imeja);
        view_invalidate_line(v, v->caretdisp);
        return true;
    default: return false;
    }
}

}  // namespace

int vcmd_mode_command(HVIEW v, uint32_t id) {
    if (!v) return 0;
    return view_flag(v, id) || style_setting(v, id) || preference(id) || input_method(v, id);
}
