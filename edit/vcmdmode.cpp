#include "edit/vcmdmode.h"

#include "base/recfield.h"
#include "edit/caret.h"
#include "edit/execseam.h"
#include "edit/vcmd.h"
#include "edit/vcmddo.h"
#include "edit/viewinfo.h"
#include "frame/setup.h"
#include "host/geom.h"
#include "host/key.h"
#include "markup/styleview.h"
#include "settings/cfgres.h"
#include "settings/cfgstate.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/save.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewnotify.h"
#include "view/viewwnd.h"

VCMDMODEOPTS vcmd_mode_opts{};

namespace {

constexpr uint32_t NOTE_DOC = 1211348640;
constexpr uint32_t NOTE_PLAIN = 1211356532;
constexpr uint32_t NOTE_TAGS = 33648718;
constexpr uint32_t KEY_VIEWOPTS = 821917634;
constexpr uint32_t KEY_FRAME_IME = 15730106;
constexpr uint32_t KEY_TEMPSET_BIT = 0x200;  // dispword: the view runs on temporary settings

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

void state_changed(HVIEW v) { vcmd_send_event(v, VEV_STATE_CHANGED, 0); }

// Makes the changed settings the document's own.
void mark_own(HVIEW v) { vcmd_do0(v, VDO_TITLE); }

bool temporary(HVIEW v) { return (v->dispword & KEY_TEMPSET_BIT) != 0; }

// Writes a key of the view's own settings record; a view without one has nothing to write to.
void set_own(HVIEW v, uint32_t key, int32_t value) {
    if (v->stylechoice) rec_setint(v->stylechoice, key, value);
}

void flip_setting_bit(HVIEW v, uint32_t key, int32_t bit) { set_own(v, key, view_setting_int(v, key) ^ bit); }

void flip_setting(HVIEW v, uint32_t key) { set_own(v, key, view_setting_int(v, key) ? 0 : 1); }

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

void set_notation(HVIEW v, uint32_t value) {
    if (view_set_info(v, VI_NOTATION, value)) {
        mark_own(v);
        view_reload(v);
    }
}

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
        v->zoomview ^= 1;
        state_changed(v);
        view_reload(v);
        return true;
    case 1053059:
        v->modeword = uint8_t((v->modeword | 0x20) ^ 0x10);
        view_reload(v);
        return true;
    case 15732851:
        v->modeword ^= 0x08;
        view_reload(v);
        return true;
    case 517944406:
        v->dispsetting = v->dispsetting == 0 ? 2 : 0;
        view_reload(v);
        return true;
    case 105628:
        v->stepfield = (v->stepfield + 1) & 3;
        view_reload(v);
        return true;
    case VCMD_CURSOR:
        v->rohidecaret ^= 1;
        view_redraw(v);
        return true;
    case VCMD_MOVEUNIT: {
        uint32_t& w = v->vi.w[VIW_BYTES];
        bool para = ((w >> 24) & 0xFF) == 255;
        w = (w & 0x00FFFFFFu) | (para ? 0u : 0xFF000000u);
        // The name of the unit now in force.
        statmsg_printf("%s", cfg_u8(para ? "表示行単位" : "段落単位").c_str());
        return true;
    }
    case 1979653:
        v->cmdfield ^= 1;
        return true;
    case 71261114:
        v->cmdfield = 1;
        return true;
    case 201617848: case 201617849: case 201617850: case 201617851:
        view_redraw(v);
        return true;
    case VCMD_VERT: case 770262: case 27720690: case 998270410:
        set_own(v, VKEY_VERT, vertical_now(v) ? 0 : 1);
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
    default: break;
    }
    for (const ColumnRule& c : kColumns)
        if (c.id == id) {
            set_own(v, VKEY_COLUMNRULE, c.rule);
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
    case 27729733: case 207155796: flip_setting(v, id); break;
    case 540909:
        set_own(v, id, v->stylechoice && rec_getint(v->stylechoice, id) ? 0 : 1);
        mark_own(v);
        break;
    case 37208888:
        set_own(v, id, view_setting_int(v, id) == 0 ? 3 : 0);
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
        if (HTEXT d = style_view_settings(v)) rec_setint(d, 13671654, rec_getint(d, 13671654) ^ 1);
        break;
    case VCMD_CHARRV:
        view_set_info(v, VCMD_CHARRV, view_get_info(v, VCMD_CHARRV) ? 0 : 1);
        mark_own(v);
        break;
    default: return false;
    }
    view_reload(v);
    return true;
}

bool preference(uint32_t id) {
    switch (id) {
    case VKEY_SYSFLAGS:
    case 1225197376:
        set_sys(VKEY_SYSFLAGS, cfg_sys_int(VKEY_SYSFLAGS) ^ (id == VKEY_SYSFLAGS ? 1 : 256));
        app_apply_settings();
        return true;
    case KEY_VIEWOPTS:
        vcmd_mode_opts.viewopts ^= 1u << 9;
        set_sys(KEY_VIEWOPTS, int32_t(vcmd_mode_opts.viewopts));
        return true;
    case 1154281272:
        vcmd_mode_opts.searchopts ^= 0x80;
        set_sys(VKEY_SEARCHOPTS, vcmd_mode_opts.searchopts);
        return true;
    case 33986971:
        cfg_set_state(33986971);
        return true;
    default: return false;
    }
}

uint32_t conversion(HVIEW v) { return v->vi.w[VIW_INPUT] & VIN_OWNIME; }

void set_conversion(HVIEW v, uint32_t state) { v->vi.w[VIW_INPUT] = (v->vi.w[VIW_INPUT] & ~VIN_OWNIME) | state; }

HWND frame_window(HVIEW v) { return v->hwnd ? win_get_frame(v->hwnd) : nullptr; }

// The built-in input method's switches: the frame value of key 15730106 and the view's
// conversion state.
bool input_method(HVIEW v, uint32_t id) {
    HWND f = frame_window(v);
    switch (id) {
    case 29078825:
        frame_set(f, KEY_FRAME_IME, 0);
        caret_flush(v, conversion(v) ? 0 : 1);
        return true;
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
