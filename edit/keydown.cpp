#include "edit/keydown.h"

#include "base/id.h"
#include "text/textid.h"
#include "frame/keytab.h"
#include "markup/htmlroads.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/filter.h"
#include "ui/olpane.h"
#include "ui/propchoice.h"
#include "edit/ruler.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "edit/viewstr.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "edit/searchroads.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/uimetrics.h"
#include "view/dizaro.h"
#include "view/keymap.h"
#include "view/viewkind.h"
#include "view/viewlist.h"

namespace {

constexpr uint32_t CMD_DOWN = 206906;
constexpr uint32_t CMD_PROP_RIGHT = 30474342;
constexpr uint32_t CMD_SPACE = 32660609;
constexpr uint32_t CMD_ESCAPE_BLOCK = 7167;
constexpr uint32_t FORM1 = 890575;
constexpr uint32_t FORM2 = 890824;
constexpr uint32_t FORM3 = 32917302;
constexpr uint32_t KIND_TURNED = 20600648;
constexpr uint32_t SYS_PROP_ALTDOWN = 520602;
constexpr uint32_t VERT_OPTION = 1033580;

bool is_form(HVIEW v) { return v->formkind == FORM1 || v->formkind == FORM2 || v->formkind == FORM3; }

// Up lowers the number and Down raises it; with Shift alone both snap to multiples of 8.
int32_t spin_value(int32_t old, bool up, bool snap) {
    int32_t r;
    if (snap) {
        int32_t base = old / 8 * 8;
        if (up) {
            r = base == old ? base - 8 : base;
        } else {
            r = base + 8;
            if (r > 255) r = old == 255 ? 0 : 255;
        }
    } else {
        r = up ? old - 1 : old + 1;
    }
    if (r < 0) return 255;
    if (r > 255) return 0;
    return r;
}

// Step 3: a dialog item's Up and Down.
bool dialog_item(HVIEW v, int key, bool alt) {
    if (!v->ctrlid || (key != KD_UP && key != KD_DOWN) || (view_is_editor_view(v) && !alt)) return false;
    if (uint32_t(v->ctrlid) == CTLID_BYTE && v->updownnotify && !alt && v->text) {
        int32_t old = rec_gethdrint(v->text, v->ctlfield);
        rec_sethdrint(v->text, v->ctlfield, spin_value(old, key == KD_UP, win_shift_state() == 1));
        return true;
    }
    // Every view has its window's id: only one with a drop-down or a history list to offer is a
    // dialog item here, so that lists and property lists in dialogs keep their arrows.
    return vcmd_notify_control(v) == 1;
}

// Step 5: the built-in keys of the view kinds. 1 consumed, 0 go on with Escape.
bool kind_keys(HVIEW v, int key, bool alt, bool altdown) {
    uint32_t kind = uint32_t(v->kind);
    if (kind == VIEWKIND_PROPLIST && altdown) return prop_edit_item(v, CMD_DOWN) == 1;
    if (kind == VIEWKIND_PROPLIST && key == KD_RIGHT) {
        if (alt || !prop_is_typed(v, nullptr)) return prop_edit_item(v, CMD_PROP_RIGHT) == 1;
        return false;
    }
    if (is_form(v) && altdown) return dlgctl_command(v, CMD_DOWN) == 1;
    if (is_form(v) && key == KD_SPACE) return dlgctl_command(v, CMD_SPACE) == 1;
    if (key == KD_ENTER && kind == VIEWKIND_MENUBAR && (v->listbits & 0xC)) {
        view_list_key(v, 13, 0);
        if (v->hwnd) SetFocus(GetParent(v->hwnd));
        return true;
    }
    if (view_is_pick_list(v) && key == KD_SPACE) {
        HTEXT t = v->text;
        const char* p = t ? text_posptr(t, text_bol(t, text_getcur(t))) : nullptr;
        if (uint32_t id = p ? id_oftext(p) : 0) list_pick(v, id, 0);
        return true;
    }
    if (altdown && vcmd_col_choice(v)) {
        vcmd_field_choice(v);
        return true;
    }
    if (altdown && vcmd_col_dropdown(v)) return true;
    return false;
}

// Step 6: Escape ends a filter, else a narrowing, else goes to the overview's blocks.
bool escape(HVIEW v) {
    if (vcmd_filter(v)) {
        ovw_clear_filter(v->text, 1);
        return true;
    }
    if (vcmd_narrowed(v)) {
        view_set_info_str(v, VSTR_NARROW, nullptr);
        return true;
    }
    return text_road_or(0, search_roads.block_command, v, CMD_ESCAPE_BLOCK) == 1;
}

// Vertical writing of the view, or of its window alone: the arrows turn a quarter.
bool turned(HVIEW v) { return v->vertical || (v->hwnd && mac_get_window_option(v->hwnd, VERT_OPTION)); }

// Whether the view still lives in the window it had when the key came (a command may close it).

// Step 7: a bare arrow ends a selection made by Shift at its own end. 1 returns 0 at once.
bool collapse(HVIEW v, int key, bool alt) {
    bool selecting = (v->sel.flags & (SELF_EXTEND | SELF_MOVED)) != 0;
    bool keep = (v->vi.w[VIW_MISC] & VIM_KEEPSEL) || v->keepsel2;
    if (alt || !sel_mode(v) || !selecting || keep || win_shift_state() != 0) return false;
    bool back = key == KD_LEFT || key == KD_UP;
    if (!back && key != KD_RIGHT && key != KD_DOWN) return false;
    bool prop = uint32_t(v->kind) == VIEWKIND_PROPLIST;
    bool vert = turned(v);
    vcmd_begin(v);
    if (!(prop && key == (back ? KD_UP : KD_DOWN))) {
        int64_t a = sel_start(v), b = sel_end(v);
        int64_t at = back ? ((vert && key == KD_LEFT) ? b : a) : ((vert && key == KD_RIGHT) ? a : b);
        text_setcur(v->text, at);
        if (back) caret_from_text(v, CFT_ABOVE);
        else caret_sync(v);
    }
    sel_set_by_id(v, SEL_CMD_CLEAR);
    vcmd_end(v, 0);
    return !prop;
}

}  // namespace

int vcmd_col_choice(HVIEW v) {
    const VIEWCOLUMNS* c = v ? v->columnlayout : nullptr;
    if (!c || !v->text) return 0;
    for (int32_t i = 0; i < c->count; i++) {
        if (c->col[i].kind != COLKIND_DROPDOWN) continue;
        caret_to_text(v);
        if (!str_gotofield(v->text, i + 1)) return 0;
        caret_sync(v);
        return 1;
    }
    return 0;
}

int vcmd_col_dropdown(HVIEW v) {
    const VIEWCOLUMNS* c = v ? v->columnlayout : nullptr;
    if (!c) return 0;
    for (int32_t i = 0; i < c->count; i++) {
        if (!(c->col[i].flags & VCOL_DROPDOWN)) continue;
        const uint32_t which = c->col[i].id ? c->col[i].id : uint32_t(i + 1);
        if (v->hwnd) PostMessage(v->hwnd, WM_VIEWOP, VIEWOP_DROPDOWN, int64_t(which));
        return 1;
    }
    return 0;
}

int vcmd_keydown(HVIEW v, uint32_t msg, uint64_t wparam, int64_t) {
    if (!v) return 0;
    int key = int(wparam);
    bool alt = msg == WM_SYSKEYDOWN || GetKeyState(18) < 0;
    bool prop = uint32_t(v->kind) == VIEWKIND_PROPLIST;
    bool altdown = key == KD_DOWN && (alt || (prop && (cfg_sys_int(SYS_PROP_ALTDOWN) & 1)));
    if (outline_fold_key(v, key)) return 1;
    if (text_road_or(0, html_roads.link_step, v, msg, key)) return 1;
    if (dialog_item(v, key, alt)) return 1;
    if (v->updownnotify && (key == KD_UP || key == KD_DOWN)) {
        vcmd_notify_control(v);
        return 1;
    }
    if (kind_keys(v, key, alt, altdown)) return 1;
    if (key == KD_ESCAPE && !alt && escape(v)) return 1;
    if (v->text && collapse(v, key, alt)) return 0;
    if (uint32_t(v->kind) == KIND_TURNED) {
        if (key == KD_LEFT) key = KD_UP;
        else if (key == KD_RIGHT) key = KD_DOWN;
    }
    if (turned(v) && !v->fieldmode) {
        switch (key) {
        case KD_LEFT: key = KD_DOWN; break;
        case KD_UP: key = KD_LEFT; break;
        case KD_RIGHT: key = KD_UP; break;
        case KD_DOWN: key = KD_RIGHT; break;
        default: break;
        }
    }
    bool atonce = uint32_t(v->kind) == VIEWKIND_MENU && (v->listbits & 0x10);
    KEYSTATE* st = view_keymap(v);
    HWND w = v->hwnd;
    uint32_t r = id_keyevent(st, w, msg, uint64_t(key), atonce ? uint32_t(KEY_QUERY) : 0u);
    if (!r) return 0;
    if (!vcmd_view_lives(v, w)) return 1;
    if (atonce) {
        vcmd_send(v, r);
        if (!vcmd_view_lives(v, w)) return 1;
    }
    vcmd_send_event(v, VEV_STATE_CHANGED, 0);
    return 1;
}
