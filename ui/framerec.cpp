#include "ui/framerec.h"

#include <cstring>

#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/shell.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/textpane.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/view.h"

char win_saved_input_source[80] = "";

WNDPROC win_proc_of(HWND w) {
    if (!w) return nullptr;
    return w->proc ? w->proc : w->cls ? w->cls->lpfnWndProc : nullptr;
}

FRAMEINFO* win_framerec_of(HWND w) { return reinterpret_cast<FRAMEINFO*>(GetWindowLongPtr(w, 8)); }

void win_set_framerec(HWND w, FRAMEINFO* rec) { SetWindowLongPtr(w, 8, reinterpret_cast<int64_t>(rec)); }

FRAMEINFO* win_get_framerec(HWND w) {
    if (!w) return nullptr;
    if (win_proc_of(w) != win_frame_proc_entry && !win_is_frame_class(w)) return nullptr;
    return win_framerec_of(w);
}

FRAMEINFO* win_get_panerec(HWND w) {
    if (!w) return nullptr;
    WNDPROC p = win_proc_of(w);
    if (p == win_textpane_proc || (p != win_frame_proc_entry && win_class_is(w, u"TEXTPANE")))
        return win_framerec_of(w);
    return nullptr;
}

namespace {

FRAMEINFO* any_rec(HWND w) {
    FRAMEINFO* r = win_get_framerec(w);
    return r ? r : win_get_panerec(w);
}

void set_bit(uint32_t* word, uint32_t bit, bool on) { *word = on ? (*word | bit) : (*word & ~bit); }

void set_style_bit(HWND w, uint32_t bit, bool on) {
    uint32_t s = uint32_t(GetWindowLong(w, GWL_STYLE));
    SetWindowLong(w, GWL_STYLE, int32_t(on ? s | bit : s & ~bit));
}

// The split mode of key 32675096 (frame commands make its panes through it too).
void set_split_mode(HWND w, FRAMEINFO* r, uint32_t mode) {
    int count = 1;
    if (mode == SPLIT_SIDE || mode == SPLIT_STACKED) count = 2;
    else if (mode == SPLIT_FOUR) count = 4;
    else mode = 0;
    uint32_t old = r->split_mode;
    r->split_mode = mode;
    if (!(r->flags & FI_SPLIT_RESTORED)) std::memset(r->split_pct, 0, sizeof r->split_pct);
    for (int n = 1; n < count; n++) frame_split_create(w, ID_SPLIT0 + n);
    // The panes may have been made through the frame procedure: take the record again.
    if (!(r = win_framerec_of(w))) return;
    uint8_t active = mode == 0 ? 0 : (mode == SPLIT_FOUR && old) ? 2 : 1;
    r->active_pane = r->text_pane = active;
    r->zoom_pane = 0;
}

void remember_ime(FRAMEINFO* r, int64_t value) {
    if (!value) return;
    r->flags |= FI_IME_SAVED;
    if (mac_ime_kana()) {
        r->flags |= FI_IME_KANA;
        win_saved_input_source[0] = 0;
        if (HTEXT id = mac_input_source()) {
            std::strncpy(win_saved_input_source, text_cstr(id), 79);
            win_saved_input_source[79] = 0;
            text_free(id);
        }
        mac_select_input_source(cfg_prefs.imeen);
    } else {
        r->flags &= ~FI_IME_KANA;
    }
}

}  // namespace

int64_t frame_get(HWND w, uint32_t key) {
    if (!w) return 0;
    FRAMEINFO* r = any_rec(w);
    switch (key) {
    case 22: return reinterpret_cast<int64_t>(view_of_window(w));
    case 1888:
        return win_get_framerec(w) || dlg_get_panerec(w) ? SendMessage(w, WM_GETVAL, VAL_APPKIND, 0) : 0;
    case 171237: return win_ui_size_px();
    case 385061: {
        RECT rc{};
        GetWindowRect(w, &rc);
        return rc.right == rc.left || rc.right <= 0 ? 1 : 0;
    }
    case 15730106: return mac_ime_kana();
    case 27739010: return reinterpret_cast<int64_t>(GetDlgItem(w, ID_STATUS));
    default: break;
    }
    if (!r) return 0;
    switch (key) {
    case 23891: return r->split_mode;
    case 24777: return (r->flags2 & FI2_FLOATING) ? 1 : 0;
    case 626117: return r->body_kind;
    case 27731018: return (r->flags & FI_NOMENUBAR) ? 0 : 1;
    case 32675096: return r->split_mode ? r->split_mode : SPLIT_SINGLE;
    case 32847863: return GetDlgItem(w, ID_PANEL) && !(r->flags & FI_PANEL_HIDDEN) ? 1 : 0;
    case 257044003:
        if (win_get_panerec(w)) return (r->flags & FI_SELFCMD) ? 1 : 0;
        return r->frame_id;
    default: return 0;
    }
}

int frame_set(HWND w, uint32_t key, int64_t value) {
    if (!w) return 0;
    FRAMEINFO* r = any_rec(w);
    if (!r) return 0;
    const bool on = value != 0;
    switch (key) {
    case 24777:
        r->flags2 = on ? (r->flags2 | FI2_FLOATING) : (r->flags2 & ~FI2_FLOATING);
        return 1;
    case 626117: r->body_kind = uint32_t(value); return 1;
    case 899069:
        if (value != 5370) return 0;
        frame_place_default_size(w, 1);
        return 1;
    case 5286589: set_bit(&r->flags, FI_NONAV, !on); return 1;
    case 10782199: set_bit(&r->flags, FI_NOFOCUS, !on); return 1;
    case 14156622: return int(SendMessage(w, WM_HOOKSETFLAG, 0, value));
    case 15730106: mac_select_input_source(on ? cfg_prefs.imeja : cfg_prefs.imeen); return 1;
    case 24226601: remember_ime(r, value); return 1;
    case 27731018: set_bit(&r->flags, FI_NOMENUBAR, !on); return 1;
    case 27739010:
        if (on) {
            if (!GetDlgItem(w, ID_STATUS)) view_create(nullptr, w, 32772, ID_STATUS, 0);
        } else if (HWND s = GetDlgItem(w, ID_STATUS)) {
            DestroyWindow(s);
        }
        return 1;
    case 32675096: set_split_mode(w, r, uint32_t(value)); return 1;
    case 81467984:
        r->flags3 = (value & 1) ? (r->flags3 | FI3_FITSIZE) : (r->flags3 & ~FI3_FITSIZE);
        return 1;
    case 190475910:
        r->flags |= FI_DIALOGSTYLE;
        set_style_bit(w, 0x40000, true);
        return 1;
    case 217535454: r->place_cmd = uint32_t(value); return 1;
    case 257044003:
        if (win_get_panerec(w)) {
            set_bit(&r->flags, FI_SELFCMD, on);
            return on;
        }
        r->frame_id = uint32_t(value);
        return 1;
    case 1152609938: set_style_bit(w, WND_STYLE_HSCROLL, on); return 1;
    case 1153250156: set_style_bit(w, WND_STYLE_VSCROLL, on); return 1;
    default: return 0;
    }
}
