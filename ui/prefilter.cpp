#include "ui/prefilter.h"

#include <vector>

#include "edit/caret.h"
#include "edit/vcmd.h"
#include "edit/carethit.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/mouse.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/imeroads.h"
#include "view/smartroads.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/menu.h"
#include "ui/mtimer.h"
#include "ui/tip.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewkind.h"
#include "view/viewlist.h"
#include "view/viewnotify.h"

uint8_t win_prefilter_keyinput = 0;
uint8_t win_option_alone = 0;
uint8_t win_hover_tip_shown = 0;
uint8_t win_option_cmdmenu = 0;
POINT win_menu_key_pos{-1, -1};

int win_last_input_key() { return win_prefilter_keyinput; }


namespace {

// The field of the shown guide tip (child 30200 of the tip window), or a window inside it. Its
// style bits say nothing: every visible view has the top style bit the field's style carries.
bool is_tip_field(HWND w) {
    HWND field = tip_window ? tip_field() : nullptr;
    return field && w && (w == field || IsChild(field, w));
}

enum : int { PF_ID_MENUBAR = 30005, PF_ID_MENU2 = 30011, PF_ID_MENULIST = 30017, PF_ID_TIPFIELD = 30200 };
enum : int32_t { KIND_MENU = 613533, KIND_LIST = 22087196, KIND_PROPLIST = 32292632 };
enum : uint32_t {
    KEYDOWN = 256, KEYUP = 257, SYSKEYDOWN = 260, SYSKEYUP = 261,
    MOVE = 512, LDOWN = 513, LUP = 514, LDBL = 515, RDOWN = 516, RUP = 517,
    VIEWOP_STATE = 912440, VIEWOP_CHOSEN = 15276436, FRAME_ACTIVATE = 27595204,
    VCMD_UP_ID = 772, VCMD_DOWN_ID = 206906, VCMD_LEFT_ID = 566588, VCMD_RIGHT_ID = 30662372,
};
enum : int { K_TAB = 9, K_ENTER = 13, K_OPTION = 18, K_ESC = 27, K_IME = 229, K_F4 = 163,
             K_LEFT = 149, K_UP = 150, K_RIGHT = 151, K_DOWN = 152 };
constexpr int64_t KEY_REPEAT = int64_t(1) << 30;
constexpr uint32_t kMenuGrace = 300;  // ms after a menu opened in which an outside click is ignored

HVIEW view_of(HWND w) { return w ? w->view : nullptr; }
bool in_window(HWND w, HWND root) { return w && root && (w == root || IsChild(root, w)); }
bool menubar_role(HVIEW v) { return v && (v->role == 23 || v->role == 33); }
// A menu bar by its menu flags, or by one of the two menu-bar roles.
bool is_menubar_view(HVIEW v) { return v && ((v->menuflags & 0x1800) || menubar_role(v)); }
bool keymode(HVIEW v) { return v && (v->menuflags & MENUF_KEYMODE); }
HVIEW list_of(HWND menu) { return view_of(menu ? GetDlgItem(menu, PF_ID_MENULIST) : nullptr); }
// The list view of a "TEXTMENUBASE" window.
bool is_popup_list(HWND w) { return w && w->id == PF_ID_MENULIST && w->view && win_is_menubase(GetParent(w)); }
// The menu window W lies in: its top-level window when that is a "TEXTMENUBASE" window.
HWND menu_window_of(HWND w) {
    HWND t = w ? win_get_toplevel(w) : nullptr;
    return t && win_is_menubase(t) ? t : nullptr;
}

// A move command to a menu or list: a list with its entries moves its highlight itself (over
// separators and hidden rows); any other view gets the command as other windows give it.
void view_command(HVIEW v, uint32_t id) {
    if (!v || !v->hwnd) return;
    if (view_is_list_mode(v) && v->text) {
        view_list_step(v, id == VCMD_UP_ID || id == VCMD_LEFT_ID ? -1 : 1);
        return;
    }
    SendMessage(v->hwnd, WM_DOCOMMAND, id, 0);
}

void close_tip() {
    if (tip_window) SendMessage(tip_window, WM_CLOSE, 0, 0);
}

// W lies in one of the submenu windows of the chain S belongs to.
bool in_open_submenu(HVIEW s, HWND w) {
    int guard = 0;
    for (HVIEW v = menu_chain_root(s); v && v->submenuwnd && guard < 64; v = list_of(v->submenuwnd), guard++)
        if (in_window(w, v->submenuwnd)) return true;
    return false;
}

// The hover record after a move to the window's client point.
void hover_note(HWND w, HVIEW v, int64_t l) {
    POINT pt = mac_mouse_point(l);
    int64_t pos = v && v->text ? dlg_pos_from_point(v, &pt) : -1;
    if (w == win_hover_window && pos == win_hover.pos && !cursor_moved_far(win_hover.rest)) return;
    hover_end(w != win_hover_window ? 1 : 0);
    win_hover_window = w;
    win_hover.pos = pos;
    win_hover.point = uint64_t(l);
    win_hover.tick = view_tick();
    if (!v) return;
    if (v->kind == KIND_MENU || v->kind == KIND_LIST) {
        if (pos < 0) {
            if (menubar_role(v) && !v->submenuwnd) caret_goto_line(v, 0);
        } else if (!menubar_role(v) && v->text) {
            int64_t cur = view_list_current(v);
            if (cur >= 0) view_redraw_logline(v, text_linenum(v->text, cur));
            view_redraw_logline(v, text_linenum(v->text, pos));
        }
    } else if (v->kind == KIND_PROPLIST && pos >= 0 && v->text) {
        view_redraw_logline(v, text_linenum(v->text, pos));
    }
}

bool on_first_line(HTEXT t) { return text_linenum(t, text_logpos(t, text_curphys(t))) <= 1; }

bool is_button(uint32_t m) { return m == LDOWN || m == LUP || m == RDOWN || m == RUP; }
bool is_key(uint32_t m) { return m == KEYDOWN || m == KEYUP || m == SYSKEYDOWN || m == SYSKEYUP; }

// The keys of a shown guide tip: 1 consumed, 0 go on.
int tip_keys(int key) {
    if (tip_state.result) {
        SetTimer(tip_window, TIP_TIMER_RESULT, 300);
        return 0;
    }
    if (tip_state.choice) {
        HWND field = GetDlgItem(tip_window, PF_ID_TIPFIELD);
        HVIEW fv = view_of(field);
        switch (key) {
        case K_ENTER:
            if (HWND f = GetFocus()) SendMessage(f, WM_VIEWOP, VIEWOP_CHOSEN, reinterpret_cast<int64_t>(fv));
            close_tip();
            return 1;
        case K_UP:
        case K_DOWN:
            if (key == K_UP && (!fv || !fv->text || on_first_line(fv->text)))
                close_tip();
            else
                view_command(fv, key == K_UP ? VCMD_UP_ID : VCMD_DOWN_ID);
            return 1;
        case K_ESC: close_tip(); return 1;
        default: close_tip(); return 0;
        }
    }
    if (key == K_ESC) {
        close_tip();
        return tip_state.keepesc ? 1 : 0;
    }
    if (key != 159) close_tip();
    return 0;
}

// A submenu opened from the keys starts at its first entry, so that Down goes on to the second.
void enter_submenu(HVIEW s) {
    if (s) view_list_enter(list_of(s->submenuwnd));
}

// Left or Right in a menu bar's open menu: the bar steps to the title beside it and that title's
// menu opens in its place, at its first entry.
void bar_step(HVIEW bar, int dir) {
    // The step starts at the open menu's title: the bar's own caret row may lie elsewhere.
    if (bar->submenuwnd && bar->submenuitem > 0) view_list_set_row(bar, bar->submenuitem);
    if (!view_list_step(bar, dir)) return;
    if (view_list_command(bar, LIST_CMD_TRACK)) enter_submenu(bar);
}

// A key while a menu window is open: it moves in the menu or is consumed.
int menu_keys(uint32_t m, int key) {
    HVIEW s = list_of(win_popup_menu);
    HVIEW d = menu_chain_root(s);
    GetCursorPos(&win_menu_key_pos);
    if ((m != KEYDOWN && m != SYSKEYDOWN) || !s) return 1;
    if (view_is_hover_list(s)) return 0;
    if (key == K_RIGHT && view_list_key(s, K_RIGHT, 0)) {
        enter_submenu(s);
        return 1;
    }
    if (key == K_LEFT && win_popup && !menu_deepest(d, 1)) key = K_ESC;
    switch (key) {
    case K_ESC:
        if (win_popup) menu_end(0);
        else menu_close_sub(d);
        if (HWND f = GetFocus(); f && f->view) PostMessage(f, WM_VIEWOP, VIEWOP_STATE, 0);
        break;
    case K_LEFT:
        if (submenu_close_deepest(d)) break;
        if (d && menubar_kind(d->hwnd)) bar_step(d, -1);
        else view_command(d, VCMD_LEFT_ID);
        break;
    case K_UP: view_command(s, VCMD_UP_ID); break;
    case K_DOWN: view_command(s, VCMD_DOWN_ID); break;
    case K_RIGHT:
        if (d && menubar_kind(d->hwnd)) bar_step(d, 1);
        else view_command(s, VCMD_RIGHT_ID);
        break;
    default: {
        HWND open = s->submenuwnd;
        view_list_key(s, key, 0);
        // The access letter of a group title opens its submenu.
        if (s->submenuwnd != open) enter_submenu(s);
        break;
    }
    }
    return 1;
}

// The menu bar of the key target: keyboard menu mode, Option alone, mnemonics.
int menubar_keys(HWND frame, HVIEW p, MSG* msg, uint32_t m, int key) {
    GetCursorPos(&win_menu_key_pos);
    int mods = win_shift_state();
    bool ctrl = mods & 2, opt = mods & 4;
    if (p->submenuwnd && ctrl && !opt) {
        if (HVIEW inner = menu_deepest(p, 0); inner && inner->hwnd) {
            msg->hwnd = inner->hwnd;
            msg->wParam = uint64_t(key);
        }
        return 0;
    }
    if (m == SYSKEYDOWN && key == K_OPTION && !ctrl) {
        if (!p->submenuwnd) return 0;
        menu_close_sub(p);
        p->menuflags |= MENUF_KEYMODE;
        return 1;
    }
    if (m == SYSKEYUP && key == K_OPTION && !ctrl) {
        if (win_popup_menu) return 0;
        if (!win_option_alone) return 1;
        win_option_alone = 0;  // one tap, one toggle
        if (win_option_cmdmenu) {
            if (HWND f = GetFocus()) PostMessage(f, WM_DOCOMMAND, PF_CMD_OPTION_MENU, 0);
        } else {
            menubar_toggle(p);
        }
        return 1;
    }
    if (m == SYSKEYDOWN && !p->submenuwnd) return menubar_alt_key(frame, p, key) ? 1 : 0;
    if (m == KEYDOWN && keymode(p) && ctrl && !opt) {
        // A command key: the bar gives the keys back and the key does what it always does.
        menubar_toggle(p);
        return 0;
    }
    if (m == KEYDOWN && keymode(p)) {
        switch (key) {
        case K_LEFT: view_command(p, VCMD_LEFT_ID); break;
        case K_UP:
        case K_DOWN: view_list_command(p, LIST_CMD_CLICK); break;
        case K_RIGHT: view_command(p, VCMD_RIGHT_ID); break;
        default: menubar_key(p, key); break;
        }
        return 1;
    }
    return -1;
}

}  // namespace

int win_prefilter(MSG* msg) {
    if (!msg) return 0;
    HWND f = win_first_frame();
    HWND w = msg->hwnd;
    const uint32_t m = msg->message;
    HVIEW v = view_of(w);

    // A click on a menu bar with a submenu open only closes the menus; fields of tips go
    // straight through.
    if (m == LDOWN && v) {
        if (is_menubar_view(v) && v->submenuwnd) {
            menu_close_any(0);
            return 1;
        }
        if (is_tip_field(w)) return 0;
        // A click in another view closes the completion popup at once.
        if (qin_pop.popup && !view_is_list_kind(v) && !in_window(w, qin_pop.popup) && !in_window(w, tip_window) &&
            !in_window(w, win_popup))
            text_road(ime_roads.popup_close, 1);
    }

    // Mouse moves feed the hover record.
    if (m == MOVE) {
        win_hover_tip_shown = 0;
        HWND parent = w ? GetParent(w) : nullptr;
        if (parent && win_class_is(parent, u"YXSTATMSG")) {
            hover_end(0);
        } else {
            if (w) hover_note(w, v, msg->lParam);
            if ((win_popup_menu || win_popup) && win_hover_window && !menu_window_of(win_hover_window) &&
                !in_window(win_hover_window, win_popup))
                hover_end(0);
            if (tip_window && !(tip_state.mousemoved)) {
                tip_state.mousemoved = 1;
                SetTimer(tip_window, TIP_TIMER_AWAY, 800);
            }
        }
    }

    // Buttons: the tip's field, then pending tips and the menu bar.
    if (is_button(m)) {
        win_hover_tip_shown = 0;
        HWND field = tip_window ? GetDlgItem(tip_window, PF_ID_TIPFIELD) : nullptr;
        if (field && w != field && IsChild(field, w)) return 0;
        if (field && w == field && v) {
            if (m == LUP || m == RUP) {
                if (tip_state.choice) {
                    POINT pt = mac_mouse_point(msg->lParam);
                    int64_t pos = v->text ? view_pos_from_point(v, &pt) : -1;
                    if (pos >= 0) text_setcurphys(v->text, text_physpos(v->text, pos));
                    caret_sync(v);
                } else {
                    close_tip();
                }
            }
            return 1;
        }
        tip_drop_pending();
        if (f) {
            HVIEW bar = view_of(GetDlgItem(win_key_target(f), PF_ID_MENUBAR));
            if (bar && !bar->submenuwnd) menu_close_sub(bar);
        }
    }

    // Moves inside the tip's field.
    if (m == MOVE && tip_window) {
        HWND field = GetDlgItem(tip_window, PF_ID_TIPFIELD);
        if (field && in_window(w, field)) return 0;
    }

    // An open menu window keeps the mouse and the hover-list keys.
    if (win_popup_menu) {
        HVIEW s = list_of(win_popup_menu);
        // Over the menu bar whose menu is open a move goes on to the bar: it switches menus.
        HVIEW root = menu_chain_root(s);
        const bool over_bar = m == MOVE && root && root->hwnd == w && menubar_kind(w);
        if ((m == MOVE || m == LDOWN || m == LDBL || m == RDOWN) && !over_bar && !in_open_submenu(s, w)) {
            // With a modal popup its window rectangle decides; a chain without one (a menu
            // bar's submenus) counts what lies in its menu windows.
            HWND box = win_popup ? win_popup : menu_window_of(w);
            bool inside = in_window(w, box);
            if (!inside && win_popup && w) {
                POINT pt = mac_mouse_point(msg->lParam);
                RECT r{};
                ClientToScreen(w, &pt);
                GetWindowRect(win_popup, &r);
                inside = pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
            }
            if (inside) {
                if (!(box && w != box && IsChild(box, w))) return 1;
            } else {
                if (m != MOVE && GetTickCount() - menu_open_time() > kMenuGrace) menu_end(0);
                if (m == LDOWN && v && v->kind == KIND_PROPLIST) return 1;
                if (m == MOVE) return 1;
            }
        }
        if (m == KEYDOWN && s && view_is_hover_list(s)) {
            if (msg->wParam == K_ESC) {
                menu_end(0);
                return 1;
            }
            HVIEW inner = menu_deepest(s, 0);
            if (inner && inner->hwnd && w != inner->hwnd) {
                uint64_t k = msg->wParam == uint64_t(K_TAB) ? uint64_t(K_ENTER) : msg->wParam;
                SendMessage(inner->hwnd, WM_KEYDOWN, k, msg->lParam);
                return 1;
            }
        }
    }

    if (m == LDOWN || m == RDOWN || m == PF_NCLBUTTONDOWN) {
        // A click: mouse input now, menus close, the frame becomes active.
        win_prefilter_keyinput = 0;
        win_menu_key_pos = POINT{-1, -1};
        win_option_alone = 0;
        bool list = is_popup_list(w);
        // The grace after a menu opened holds here too, or the outside click let pass above
        // would close the menu after all.
        bool grace = (win_popup_menu || win_popup) && GetTickCount() - menu_open_time() <= kMenuGrace;
        if (f && !list && !win_class_is(w, u"YXPANE") && !grace) menu_close_any(0);
        if (!list)
            for (HWND h = w; h; h = GetParent(h))
                if (win_is_frame_class(h)) {
                    frame_cmd(h, FRAME_ACTIVATE, 0);
                    // Activating the frame counts as a key input; this was a click.
                    win_prefilter_keyinput = 0;
                    break;
                }
    } else if (m == MOVE) {
        // A move over a menu or pick list.
        POINT cur{};
        GetCursorPos(&cur);
        HWND under = WindowFromPoint(cur);
        win_prefilter_keyinput = 0;
        // The place of the last menu key only stands for the move a key's menu change makes
        // there: once the pointer was seen elsewhere, a move back to it is the user's own.
        if (cur.x != win_menu_key_pos.x || cur.y != win_menu_key_pos.y) win_menu_key_pos = POINT{-1, -1};
        if (v && (menubar_kind(w) || view_is_pick_list(v) || is_popup_list(w))) {
            RECT cr{};
            POINT c = cur;
            GetClientRect(w, &cr);
            ScreenToClient(w, &c);
            if (c.x >= cr.right || c.y >= cr.bottom) under = nullptr;
            if (cur.x == win_menu_key_pos.x && cur.y == win_menu_key_pos.y) return 1;
            if (under == w) return 0;
            if (!v->submenuwnd && !v->menuhold) {
                menu_close_sub(v);
                return 1;
            }
        }
    } else if (f && is_key(m)) {
        // Keys: menus, tips and the menu bar first, then Option-letters for the fields.
        if (m == SYSKEYDOWN && msg->wParam == K_OPTION && !(msg->lParam & KEY_REPEAT)) win_option_alone = 1;
        else if ((m == KEYDOWN || m == SYSKEYDOWN) && msg->wParam != K_OPTION) win_option_alone = 0;
        win_hover_tip_shown = 0;
        win_prefilter_keyinput = 1;
        if (win_prefilter_keys(f, 0, msg)) return 1;
        // A key the platform input method processed is no letter.
        if (m == SYSKEYDOWN && win_alt_accel_fields(f, msg->wParam == K_IME ? 0 : int(msg->wParam))) return 1;
    }

    // The dialog part.
    return win_prefilter_alt(msg);
}

int win_prefilter_keys(HWND frame, int which, MSG* msg) {
    if (!msg) return 0;
    HVIEW p = view_of(GetDlgItem(win_key_target(frame), which ? PF_ID_MENU2 : PF_ID_MENUBAR));
    const uint32_t m = msg->message;
    const int key = msg->wParam == K_IME ? 0 : int(msg->wParam);

    if (m == SYSKEYDOWN && (win_shift_state() & 1)) return 0;
    if (tip_window && m == KEYDOWN && tip_keys(key)) return 1;
    if (win_popup_menu && key != K_OPTION) return menu_keys(m, key);
    // The completion popup's active list takes the keys: arrows go to the popup, the rest to
    // the list view.
    if (qin_pop.popup && (qin_pop.flags & QIN_OWNSKEYS)) {
        HWND field = GetDlgItem(qin_pop.popup, int(QIN_LIST_ID));
        if (!field || !field->view) return 1;
        if (m == KEYDOWN && key >= K_LEFT && key <= K_DOWN) {
            SendMessage(qin_pop.popup, WM_KEYDOWN, uint64_t(key), msg->lParam);
            return 1;
        }
        msg->hwnd = field;
        return 0;
    }
    if (p) {
        int r = menubar_keys(frame, p, msg, m, key);
        if (r >= 0) return r;
    }
    if (m == KEYDOWN && key == K_F4 && win_shift_state() == 2) {
        PostMessage(win_key_target(frame), WM_DOCOMMAND, PF_CMD_CLOSE_PANE, 0);
        return 1;
    }
    return 0;
}

int win_alt_accel_fields(HWND frame, int key) {
    if (!frame || key == 8 || key == K_DOWN || key == K_F4) return 0;
    HWND r = frame_get_viewwnd(frame);
    if (!r) return 0;
    std::vector<HWND> kids, claim;
    for (HWND c = GetWindow(r, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        kids.push_back(c);
        if (SendMessage(c, PF_FIELDACCEL, uint64_t(key), PFA_QUERY)) claim.push_back(c);
    }
    if (claim.empty()) return 0;
    if (claim.size() == 1) return SendMessage(claim[0], PF_FIELDACCEL, uint64_t(key), PFA_ACT) ? 1 : 0;
    // Turns: after the focus to the last child, then from the first up to the focus; from the
    // first child when the focus is none of them.
    HWND focus = GetFocus();
    size_t n = kids.size(), at = n;
    for (size_t i = 0; i < n; i++)
        if (kids[i] == focus) at = i;
    for (size_t j = 1; j <= n; j++) {
        size_t i = at == n ? j - 1 : (at + j) % n;
        if (i == at) break;
        if (SendMessage(kids[i], PF_FIELDACCEL, uint64_t(key), PFA_CYCLE)) return 1;
    }
    return 0;
}

void menubar_toggle(HVIEW v) {
    if (!v) return;
    v->menuflags ^= MENUF_KEYMODE;
    const bool on = keymode(v);
    if (!on) {
        caret_goto_line(v, 0);
    } else {
        int64_t n = 0;
        for (DISPLINE* dl; (dl = view_line(v, n, 0)) && !(dl->flags & DLF_HEAD); n++) {}
        caret_goto_line(v, n);
    }
    if (v->hwnd && is_tip_field(v->hwnd)) return;
    FRAMEINFO* rec = v->hwnd ? win_get_framerec(win_get_toplevel(v->hwnd)) : nullptr;
    if (rec) rec->focus_lock++;
    view_list_command(v, on ? LIST_CMD_FOCUS : LIST_CMD_BACK);
    if (rec) rec->focus_lock--;
}

void menubar_key(HVIEW v, int key) {
    if (!v) return;
    view_lock_redraw(v, VLR_BEGIN);
    view_list_key(v, key, 0);
    if (!v->submenuwnd && keymode(v)) menubar_toggle(v);
    view_lock_redraw(v, VLR_END);
}

int menubar_kind(HWND w) {
    if (!w || w->id != PF_ID_MENUBAR || !w->view) return 0;
    HWND parent = GetParent(w);
    if (win_is_frame_class(parent)) return 1;
    if (parent && dlg_get_panerec(parent)) return 2;
    return 0;
}

HWND win_key_target(HWND frame) {
    HWND r = frame_get_viewwnd(frame);
    return r && dlg_get_panerec(r) ? r : frame;
}

int win_is_dialog_frame(HWND w) {
    FRAMEINFO* r = win_get_framerec(w);
    return r && (r->flags & FI_BY_KIND) && !(r->flags & (FI_DOCFRAME | FI_KIND1888)) ? 1 : 0;
}

HVIEW menu_deepest(HVIEW v, int open_only) {
    if (open_only && (!v || !v->submenuwnd)) return nullptr;
    for (int guard = 0; v && v->submenuwnd && guard < 64; guard++) {
        HVIEW next = list_of(v->submenuwnd);
        if (!next || (open_only && !next->submenuwnd)) return open_only ? v : (next ? next : v);
        v = next;
    }
    return v;
}

int submenu_close_deepest(HVIEW v) {
    HVIEW d = menu_deepest(v, 1);
    if (!d || (d == v && !win_popup)) return 0;
    HWND sub = d->submenuwnd;
    d->submenuwnd = nullptr;
    DestroyWindow(sub);
    vcmd_send_event(d, PF_EVENT_SUBMENU, PF_EVENT_SUBMENU_VALUE);
    return 1;
}

HVIEW menu_chain_root(HVIEW v) {
    for (int guard = 0; v && v->parentmenu && guard < 64; guard++) v = v->parentmenu;
    return v;
}
