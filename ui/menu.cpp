#include "ui/menu.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "edit/caret.h"
#include "edit/caretrect.h"
#include "frame/app.h"
#include "frame/keytab.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/cfgres.h"
#include "view/smartroads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/hooks.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/keymap.h"
#include "view/menu.h"
#include "view/viewkind.h"
#include "draw/drawlist.h"
#include "view/viewlist.h"
#include "view/viewnotify.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kKindPropList = 32292632;
constexpr uint32_t kCmdEsc = 7167, kCmdLeft = 566588, kCmdRight = 30662372, kCmdEnter = 9077382;
constexpr uint32_t kEvLineChanged = 32161660;
constexpr int kMouseActivate = 33, kEraseBackground = 20;
constexpr int kKeyEnter = 13, kKeyEsc = 27, kKeyLeft = 149, kKeyUp = 150, kKeyRight = 151, kKeyDown = 152;

int64_t g_result = 0;        // what the first menu_end stored
uint32_t g_open_time = 0;    // when the last menu opened (ms)
POINT g_open_mouse{};        // the mouse when a list-style menu opened
int g_nest = 0;              // raised while a list-style menu is being shown
int g_list_ok = 0;
std::map<HWND, RECT> g_placed;  // where each menu window was placed
bool g_pressed = false;      // a button went down inside the open menus

HWND list_window(HWND menu) { return menu && IsWindow(menu) ? GetDlgItem(menu, int(MENU_LIST_ID)) : nullptr; }

HVIEW list_view(HWND menu) {
    HWND l = list_window(menu);
    return l ? l->view : nullptr;
}

int char_width(HVIEW v) {
    if (!v) return 8;
    SIZE sz{};
    font_range_width(v, nullptr, "0", 1, &sz);
    int32_t scale = v->unitscale > 0 ? v->unitscale : 1;
    int w = int(sz.cx / scale);
    if (w <= 0) w = std::max(1, view_line_height(v) / 2);
    return w;
}

RECT work_area() {
    RECT work{};
    win_get_workarea(&work);
    // The first frame's status bar stays uncovered.
    if (HWND f = app_first_window())
        if (HWND s = GetDlgItem(f, 30009)) {
            RECT r{};
            GetWindowRect(s, &r);
            if (r.bottom > r.top) work.bottom -= std::min<int32_t>(r.bottom - r.top, work.bottom - work.top);
        }
    return work;
}

bool has_history_id(HTEXT t) { return t && (t->histkind != 0 || t->histlist); }

// The text the view shows: the menu itself, or for a history list a copy with the clear item.
HTEXT shown_text(HTEXT t, uint32_t flags) {
    if (!(flags & MENU_HISTORY) || !has_history_id(t)) return text_addref(t);
    HTEXT copy = text_new();
    if (!copy) return text_addref(t);
    copy->plain = 1;
    text_addtext(copy, t);
    int64_t n = text_len(copy);
    const char* s = text_cstr(copy);
    if (n > 0 && s && s[n - 1] != '\n') text_addtext(copy, "\n");
    text_addtext(copy, "--\n");
    text_addtext(copy, menu_history_clear_line());
    text_rewind(copy);
    return copy;
}

// A menu text's line by its number (from 1), and which of the equal lines before it it is.
struct EntryMark {
    std::string line;
    int nth = 0;
};

std::vector<std::string_view> text_lines(HTEXT t) {
    std::vector<std::string_view> out;
    const char* s = t ? text_cstr(t) : nullptr;
    const int64_t n = t ? text_len(t) : 0;
    if (!s) return out;
    for (int64_t a = 0; a < n;) {
        int64_t b = a;
        while (b < n && s[b] != '\n') b++;
        out.emplace_back(s + a, size_t(b - a));
        a = b + 1;
    }
    return out;
}

EntryMark entry_mark(HTEXT t, int32_t line) {
    EntryMark m;
    const std::vector<std::string_view> lines = text_lines(t);
    if (line < 1 || size_t(line) > lines.size()) return m;
    m.line = std::string(lines[size_t(line) - 1]);
    for (int32_t i = 1; i < line; i++)
        if (lines[size_t(i) - 1] == m.line) m.nth++;
    return m;
}

int32_t entry_find(HTEXT t, const EntryMark& m) {
    const std::vector<std::string_view> lines = text_lines(t);
    for (size_t i = 0, seen = 0; i < lines.size(); i++)
        if (lines[i] == m.line && int(seen++) == m.nth) return int32_t(i + 1);
    return 0;
}

void send_initmenu(HWND to, HVIEW v, HTEXT t) {
    if (!to || !IsWindow(to)) return;
    int32_t before = t->modcount;
    // The owner may set many states: the text is not redrawn meanwhile.
    if (t->freeze < 15) t->freeze++;
    SendMessage(to, WM_INITMENUTEXT, uint64_t(reinterpret_cast<uintptr_t>(v)), int64_t(reinterpret_cast<intptr_t>(t)));
    if (t->freeze > 0) t->freeze--;
    if (t->modcount != before)
        for (HVIEW u = v; u; u = u->parentmenu == u ? nullptr : u->parentmenu) view_list_command(u, LIST_CMD_REFRESH);
}

int64_t caret_line_number(HVIEW v) {
    if (!v || !v->text) return 0;
    int64_t at = view_list_current(v);
    return at < 0 ? 0 : text_linenum(v->text, at);
}

// The submenu the keys opened takes them, from its first entry.
void enter_sub(HVIEW v) {
    if (HWND sub = v->submenuwnd ? list_window(v->submenuwnd) : nullptr) {
        SetFocus(sub);
        view_list_enter(sub->view);
    }
}

// The menu chain's own keys and mouse: moving the highlight, submenus, choosing and cancelling.
int64_t list_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void*) {
    HVIEW v = w ? w->view : nullptr;
    if (!v || !v->text) return 0;
    HWND menu = GetParent(w);
    const bool list_style = (v->menurole & 0xFF) == 21;
    switch (msg) {
    case WM_KEYDOWN: {
        int key = int(wparam);
        if (key == 229) key = 0;
        v->menuflags |= MENUF_KEYMODE;
        switch (key) {
        case kKeyUp:
        case kKeyDown:
            if (v->submenuwnd) view_list_command(v, LIST_CMD_BACK);
            view_list_step(v, key == kKeyDown ? 1 : -1);
            return 1;
        case kKeyRight:
            if (view_list_key(v, LIST_KEY_RIGHT, 0)) enter_sub(v);
            return 1;
        case kKeyLeft:
        case kKeyEsc:
            if (HVIEW up = v->parentmenu) {
                menu_close_sub(up);
                view_list_set_row(up, up->caretdisp);
                if (up->hwnd) SetFocus(up->hwnd);
                return 1;
            }
            if (key == kKeyEsc || list_style) {
                if (win_popup) menu_end(0);
                else PostMessage(menu, WM_CLOSE, 0, 0);
            }
            return 1;
        case kKeyEnter:
            if (list_style) {
                menu_end(caret_line_number(v));
                return 1;
            }
            if (view_list_sub_item(v, v->caretdisp)) {
                wparam = kKeyRight;
                return list_hook(w, msg, wparam, lparam, nullptr);
            }
            view_list_key(v, LIST_KEY_CURRENT, 0);
            return 1;
        default:
            if (key > 0 && key < 256) {
                HWND open = v->submenuwnd;
                // The access letter of a group title opens its submenu at its first entry.
                if (view_list_key(v, key, 0) && v->submenuwnd != open) enter_sub(v);
            }
            return 1;
        }
    }
    case WM_CHAR:
    case WM_KEYUP: return 1;
    case WM_MOUSEMOVE: {
        int32_t x = int32_t(uint32_t(lparam)), y = int32_t(lparam >> 32);
        int64_t row = view_list_row_at(v, x, y, nullptr);
        int grey = 0;
        if (row > 0 && row != v->caretdisp && (view_list_row_id(v, row, &grey) || view_list_sub_item(v, row))) {
            view_list_set_row(v, row);
            win_hover_window = w;
            SetTimer(w, VIEW_TIMER_LISTTRACK, 300);
        }
        return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        g_pressed = true;
        return 1;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        if (!g_pressed) return 1;  // the release of the click that opened the menu
        g_pressed = false;
        int32_t x = int32_t(uint32_t(lparam)), y = int32_t(lparam >> 32);
        int64_t row = view_list_row_at(v, x, y, nullptr);
        if (row <= 0) return 1;
        view_list_set_row(v, row);
        if (list_style) {
            menu_end(caret_line_number(v));
            return 1;
        }
        view_list_command(v, LIST_CMD_CLICK);
        if (v->submenuwnd)
            if (HWND sub = list_window(v->submenuwnd)) SetFocus(sub);
        return 1;
    }
    default: return 0;
    }
}

// A popup window here takes the activation from the frame when it shows (borderless windows of
// the original platform never do); that deactivation must not close the menu it belongs to.
HWND g_guarded = nullptr;  // the frame whose deactivation is watched

int64_t activation_hook(HWND, uint32_t msg, uint64_t wparam, int64_t lparam, void*) {
    if (msg != WM_ACTIVATE || (wparam & 0xFFFF) != 0 || lparam != 0 || !win_popup) return 0;
    return GetTickCount() - g_open_time < 1000 ? 1 : 0;
}

void guard_frame(HWND owner) {
    HWND top = owner && IsWindow(owner) ? win_get_toplevel(owner) : nullptr;
    if (!top || top == g_guarded) return;
    if (g_guarded && IsWindow(g_guarded)) win_hook_remove(g_guarded, activation_hook);
    g_guarded = win_hook_add(top, activation_hook, nullptr) ? top : nullptr;
}

void unguard_frame() {
    if (g_guarded && IsWindow(g_guarded)) win_hook_remove(g_guarded, activation_hook);
    g_guarded = nullptr;
}

}  // namespace

const char* menu_history_clear_line() {
    static const std::string line = [] {
        char name[16];
        return std::string(id_name(MENU_HISTORY_CLEAR, name)) + "\t" + cfg_u8("履歴の消去") + "\n";
    }();
    return line.c_str();
}

RECT menu_place(const MENUPLACE& p, bool* scroll) {
    if (scroll) *scroll = false;
    const RECT& work = p.work;
    const int32_t workw = std::max<int32_t>(0, work.right - work.left), workh = std::max<int32_t>(0, work.bottom - work.top);
    int32_t w = std::max<int32_t>(0, p.size.cx), h = std::max<int32_t>(0, p.size.cy);
    const bool combo = p.flags & MENU_COMBO;
    if (combo) w = std::max(w, p.owner_width);
    int32_t x = combo ? p.owner_left : (p.submenu && !p.parent_is_menu) ? p.at.left : p.at.right;
    int32_t y = p.at.top;
    if (p.flags & MENU_ABOVE) y -= h;
    if (p.flags & MENU_BOTTOMRIGHT) {
        x = work.right - w;
        y = work.bottom - h;
    } else if (p.flags & MENU_BOTTOMLEFT) {
        x = work.left;
        y = work.bottom - h;
    } else if (p.flags & MENU_RIGHTEDGE) {
        x = p.at.right - w;
    } else if (p.submenu) {
        if (x + w > work.right) x = work.right - w;
        // Beside the parent on the left when it touches the right edge or would be overlapped.
        if (p.parent.right >= work.right || x < p.parent.right) x = std::max<int32_t>(0, p.parent.left - w);
    }
    if (p.submenu && p.parent_is_menu) x -= p.charw;
    if ((p.flags & MENU_HISTORY) && w > workw) {
        x = work.left;
        w = workw;
    }
    if (x + w > work.right) x = work.right - w;
    if (y + h > work.bottom) y = work.bottom - h;
    if ((p.flags & MENU_ABOVE) && y < work.top) y = work.top;
    if (x < work.left) x = work.left;
    if (h > workh) {
        y = work.top;
        h = workh;
        if (scroll) *scroll = true;
    }
    return RECT{x, y, x + w, y + h};
}

HWND menu_show(HVIEW parent, const RECT* at, int64_t value, uint32_t flags, HTEXT menu, HWND owner) {
    if (!menu || !at) return nullptr;
    RECT start{at->left, at->top, at->right, at->top};
    g_open_time = GetTickCount();
    const bool flag40 = (menu->propflags & 0x40) != 0;
    if (!((flags & MENU_FULL) && flag40)) menu->plain = 1;
    // One chain at a time: only a submenu of the innermost menu may open.
    if (win_popup_menu && IsWindow(win_popup_menu)) {
        HWND inner = list_window(win_popup_menu);
        if (!parent || !inner || parent->hwnd != inner) return nullptr;
    }
    HWND w = win_create("TEXTMENUBASE", owner, 8, 0x8060000, 0, nullptr, &start);
    if (!w) return nullptr;
    const int64_t cursor = text_getcur(menu);
    text_rewind(menu);

    HVIEW ov = owner ? owner->view : nullptr;
    uint32_t role = 22;
    uint64_t create = 0;
    if (flags & MENU_CANDIDATE) {
        role = 21 | ((ov && ov->vertical) ? 0x240000u : 0x440000u);
    } else if (flags & MENU_COMBO) {
        role = (ov ? ov->role : 0) + 0x42000u;
    } else if (flags & MENU_FULL) {
        role = flag40 ? 2 : 37;
    } else if (flags & MENU_LIST) {
        role = 21;
    }
    if (!(flags & MENU_CANDIDATE)) role |= 0x40000;
    if (flags & MENU_LIST) create = ((flags & MENU_NONOTICE8) ? 1 : 0) | ((flags & MENU_MARK) ? 2 : 0);
    else create = ((flags & MENU_BIT30) ? (1ull << 30) : 0) | uint64_t(value & 0xFFFF);

    HTEXT shown = shown_text(menu, flags);
    HVIEW v = view_create(shown, w, 0x50000000, int(MENU_LIST_ID), create);
    text_free(shown);
    if (!v) {
        text_setcur(menu, cursor);
        DestroyWindow(w);
        return nullptr;
    }
    v->kind = int32_t(VIEWKIND_MENU);
    v->menurole = role;
    v->role = uint8_t(role & 0xFF);
    v->menufirst = parent ? int32_t(std::clamp<int64_t>(value, 0, INT32_MAX)) : 0;
    v->submenu = parent ? 1 : 0;
    v->caretdisp = 0;
    if (flags & MENU_COMBO) {
        v->parentmenu = ov;
        v->menuflags |= MENUF_COMBO;
    } else if (!(flags & MENU_CANDIDATE)) {
        v->parentmenu = parent;
    }
    view_set_hook(v, list_hook, nullptr);
    view_layout_reset(v);

    // The owner sets the items' states.
    if (!(flags & MENU_NONOTICE) && !(v->menuflags & MENUF_NONOTICE) && !(flags & MENU_CANDIDATE)) {
        HWND to = nullptr;
        if (parent) {
            HVIEW root = menu_root_view();
            // The first drop-down of a menu bar opens before any menu window exists: the chain
            // starts at its parent.
            HVIEW up = parent;
            for (int guard = 0; !root && up && guard < 64; guard++, up = up->parentmenu)
                if (!up->parentmenu || up->parentmenu == up) root = up;
            if (win_popup) {
                to = GetParent(win_popup);
            } else if (root && root->hwnd) {
                // A menu window's list sits in its popup; a bar sits in its frame itself.
                to = GetParent(GetParent(root->hwnd));
                if (!to) to = GetParent(root->hwnd);
            }
        } else if (!(flags & (MENU_COMBO | MENU_NONOTICE8))) {
            to = owner;
        }
        // The owner may rewrite the text (a section filled in above the entry): the submenu
        // follows its parent entry to the line it stands on afterwards.
        const int32_t before = v->text ? v->text->modcount : 0;
        const EntryMark mark = v->submenu ? entry_mark(v->text, v->menufirst) : EntryMark{};
        send_initmenu(to, v, v->text);
        if (v->text && v->text->modcount != before && !mark.line.empty())
            if (int32_t at = entry_find(v->text, mark); at > 0) v->menufirst = at;
    }

    // Size and place.
    RECT work = work_area();
    const int cw = char_width(v);
    MENUPLACE pl;
    pl.at = start;
    pl.flags = flags;
    pl.work = work;
    pl.charw = cw;
    if (flags & MENU_FULL) {
        pl.size = SIZE{(work.right - work.left) / 3, (work.bottom - work.top) / 4};
    } else {
        int32_t cx = 0, cy = 0;
        menu_content_size(v, &cx, &cy);
        pl.size = SIZE{cx + 3 * cw, cy + cw};
    }
    {
        // The window's frame around its client area counts too.
        RECT wr{}, cr{};
        GetWindowRect(w, &wr);
        GetClientRect(w, &cr);
        pl.size.cx += std::max<int32_t>(0, (wr.right - wr.left) - (cr.right - cr.left));
        pl.size.cy += std::max<int32_t>(0, (wr.bottom - wr.top) - (cr.bottom - cr.top));
    }
    if ((flags & MENU_COMBO) && owner) {
        RECT o{};
        GetWindowRect(owner, &o);
        pl.owner_left = o.left;
        pl.owner_width = o.right - o.left;
    }
    pl.submenu = (parent && parent->parentmenu) || parent || win_popup;
    // A menu bar's menu hangs below its entry, not beside the bar.
    if (parent && draw_list_side_by_side(parent) && !win_popup) pl.submenu = false;
    pl.parent_is_menu = parent && uint32_t(parent->kind) == VIEWKIND_MENU;
    if (parent && parent->hwnd) GetWindowRect(GetParent(parent->hwnd), &pl.parent);
    bool scroll = false;
    RECT rc = menu_place(pl, &scroll);
    // The input method's candidates stand beside its word segment, as the completion popup does.
    if ((flags & MENU_CANDIDATE) && ov && ov->text)
        text_road(smart_roads.place_popup, w, &rc, pl.size.cx, pl.size.cy, ov, int(ov->vertical),
                  QPP_NEW | QPP_SEGMENT);
    if (scroll) v->menuflags |= MENUF_SCROLL;
    frame_place(w, &rc);
    {
        // The window may come out larger than asked (a smallest window size): placed again with
        // the size it has, so that it still keeps clear of its parent and of the edges.
        RECT got{};
        GetWindowRect(w, &got);
        const int32_t gw = got.right - got.left, gh = got.bottom - got.top;
        if (gw > rc.right - rc.left || gh > rc.bottom - rc.top) {
            pl.size = SIZE{std::max<int32_t>(gw, pl.size.cx), std::max<int32_t>(gh, pl.size.cy)};
            rc = menu_place(pl, &scroll);
            if ((flags & MENU_CANDIDATE) && ov && ov->text)
                text_road(smart_roads.place_popup, w, &rc, pl.size.cx, pl.size.cy, ov, int(ov->vertical),
                          QPP_NEW | QPP_SEGMENT);
            frame_place(w, &rc);
        }
    }
    g_placed[w] = rc;
    SendMessage(w, WM_SIZE, 0, 0);
    if (scroll) frame_cmd(v->hwnd, LIST_CMD_REFRESH, 0);

    text_setcur(menu, cursor);
    // A list opens on its current line; a history list's copy holds the same lines.
    if ((flags & MENU_LIST) && cursor > 0) {
        text_setcur(v->text, std::min(cursor, text_len(v->text)));
        caret_sync(v);
    }

    // Show.
    if (flags & MENU_LIST) {
        g_nest++;
        ShowWindow(w, 4);
        if (KEYSTATE* ks = view_keymap(v))
            if (ks->table) {
                text_rewind(ks->table);
                static const char keys[] = "{Enter}\tENTER\n{Esc}\tESC\n";
                text_insert(ks->table, keys, uint32_t(sizeof keys - 1) | TI_BYTES);
            }
        GetCursorPos(&g_open_mouse);
        g_open_time = GetTickCount();
        g_nest--;
    } else {
        g_open_time = GetTickCount();
        ShowWindow(w, 4);
    }
    g_pressed = false;
    if (!(flags & MENU_CANDIDATE) && v->hwnd) SetFocus(v->hwnd);
    if (v->hwnd) SendMessage(v->hwnd, WM_VIEWOP, kEvLineChanged, 0);
    if (tip_window && IsWindow(tip_window)) PostMessage(tip_window, WM_CLOSE, 0, 0);
    return w;
}

HWND menu_show_sub(HVIEW v, const RECT* at, int64_t item, uint32_t flags) {
    if (!v || !v->hwnd || !v->text) return nullptr;
    return menu_show(v, at, item, flags, v->text, GetParent(v->hwnd));
}

int64_t menu_popup(HTEXT menu, HWND owner, uint32_t flags) {
    if (win_popup && IsWindow(win_popup)) return 0;
    if (!menu || text_len(menu) <= 0) return 0;
    if (!owner) owner = GetFocus();
    POINT pt{};
    GetCursorPos(&pt);
    HVIEW ov = owner && IsWindow(owner) ? owner->view : nullptr;
    if (ov && !(flags & MENU_CANDIDATE) && (win_prefilter_keyinput || (flags & MENU_HISTORY))) {
        const int lh = std::max(1, view_line_height(ov));
        RECT wr{};
        GetWindowRect(owner, &wr);
        POINT c{};
        if (uint32_t(ov->kind) == kKindPropList && caret_place(ov, &c)) {
            ClientToScreen(owner, &c);
            pt = c;
        } else if (wr.bottom - wr.top > 4 * lh && caret_place(ov, &c)) {
            ClientToScreen(owner, &c);
            pt = c;
        } else {
            pt = POINT{wr.left, wr.bottom};
            if ((owner->style & 0x30000) == 0x20000) pt.y -= lh / 4;
        }
    }
    RECT r{pt.x, pt.y, pt.x, pt.y};
    g_result = 0;
    guard_frame(owner);
    HWND w = menu_show(nullptr, &r, 0, flags, menu, owner);
    if (!w) {
        unguard_frame();
        return 0;
    }
    win_popup = w;
    if (flags & (MENU_CANDIDATE | MENU_MODELESS)) return int64_t(reinterpret_cast<intptr_t>(w));
    return menu_loop();
}

uint32_t menu_popup_simple(const void* menu) {
    return uint32_t(menu_popup(static_cast<HTEXT>(const_cast<void*>(menu)), nullptr, 0));
}

int64_t menu_list_popup(HTEXT menu, HWND owner, uint32_t flags) { return menu_popup(menu, owner, flags | MENU_LIST); }
int64_t menu_popup_sel(HTEXT menu, HWND owner) { return menu_list_popup(menu, owner, 0); }

int64_t menu_loop() {
    HWND w = win_popup;
    if (!w) return g_result;
    int64_t code = mac_run_modal(w);
    if (code == MODAL_OK) code = caret_line_number(list_view(w));
    else if (code == MODAL_CANCEL) code = 0;
    menu_end(code);
    unguard_frame();
    if (HWND o = dlg_modal_owner()) {
        ShowWindow(o, 5);
        frame_cmd(o, 27595204, 0);
    }
    return g_result;
}

int menu_end(int64_t result) {
    HWND w = win_popup;
    if (!w) return 0;
    g_result = result;
    win_popup = nullptr;
    win_popup_menu = nullptr;
    mac_end_modal(w, 0);
    if (IsWindow(w)) PostMessage(w, WM_CLOSE, 0, 0);
    return 1;
}

int64_t menu_result() { return g_result; }

void menu_close_sub(HVIEW v) {
    if (!v) return;
    v->menuflags &= ~MENUF_KEYMODE;
    if (v->submenuwnd) {
        if (IsWindow(v->submenuwnd)) PostMessage(v->submenuwnd, WM_CLOSE, 0, 0);
        v->submenuwnd = nullptr;
        v->submenuitem = 0;
    }
    if (v->role != 36 && v->role != 54) view_list_set_row(v, 0);
    view_list_command(v, LIST_CMD_BACK);
}

HVIEW menu_root_view() {
    HVIEW v = list_view(win_popup_menu);
    for (int guard = 0; v && v->parentmenu && v->parentmenu != v && guard < 64; guard++) v = v->parentmenu;
    return v;
}

int menu_close_any(int flag) {
    if (win_popup) {
        menu_end(0);
    } else if (win_popup_menu) {
        menu_close_sub(menu_root_view());
    } else {
        return 0;
    }
    return flag ? 1 : 0;
}

HWND menu_popup_window() { return win_popup; }

int menu_any_open() { return dlg_modal_owner() || win_popup_menu || win_popup ? 1 : 0; }

int menu_or_popup_open() { return win_popup_menu || win_popup ? 1 : 0; }

void menu_fit(HWND w, uint32_t flags) {
    HVIEW v = list_view(w);
    if (!v) return;
    int32_t cx = 0, cy = 0;
    menu_content_size(v, &cx, &cy);
    RECT wr{}, cr{};
    GetWindowRect(w, &wr);
    GetClientRect(w, &cr);
    const int cw = char_width(v);
    int32_t width = cx + (wr.right - wr.left - cr.right) + 3 * cw + ((flags & MENU_CANDIDATE) ? view_line_height(v) : 0);
    int32_t height = cy + (wr.bottom - wr.top - cr.bottom);
    RECT work = work_area();
    RECT rc{wr.left, wr.top, std::min<int32_t>(wr.left + width, work.right), std::min<int32_t>(wr.top + height, work.bottom)};
    frame_place(w, &rc);
    SendMessage(w, WM_SIZE, 0, 0);
}

int list_ok_seen() { return g_list_ok; }

void list_ok_set(int on) { g_list_ok = on ? 1 : 0; }

uint32_t menu_open_time() { return g_open_time; }

int64_t win_menubase_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    switch (msg) {
    case WM_CREATE: win_popup_menu = w; return 0;
    case WM_DESTROY: {
        g_placed.erase(w);
        HVIEW v = list_view(w);
        if (v && v->submenuwnd && IsWindow(v->submenuwnd)) DestroyWindow(v->submenuwnd);
        if (v && v->submenuwnd) v->submenuwnd = nullptr;
        // The parent menu view forgets this window.
        if (v && v->parentmenu && v->parentmenu->submenuwnd == w) {
            v->parentmenu->submenuwnd = nullptr;
            v->parentmenu->submenuitem = 0;
        }
        if (w == win_popup_menu) {
            HWND p = GetParent(w);
            win_popup_menu = p && IsWindow(p) && win_is_menubase(p) ? p : nullptr;
        }
        if (w == win_popup) win_popup = nullptr;
        if (!win_popup) unguard_frame();
        if (win_hover_window && GetParent(win_hover_window) == w) win_hover_window = nullptr;
        return 0;
    }
    case WM_SIZE: {
        // A window made wider than placed (a smallest size of the platform) keeps its placed
        // right edge, so that a menu opened on the left of its parent does not cover it.
        auto at = g_placed.find(w);
        RECT now{};
        GetWindowRect(w, &now);
        if (at != g_placed.end() && now.right - now.left > at->second.right - at->second.left && now.right > at->second.right) {
            const int32_t shift = std::min<int32_t>(now.right - at->second.right, now.left);
            if (shift > 0) SetWindowPos(w, nullptr, now.left - shift, now.top, now.right - now.left, now.bottom - now.top, 4);
        }
        RECT r{};
        GetClientRect(w, &r);
        if (HWND l = list_window(w)) SetWindowPos(l, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, 4);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_CHAR: {
        // Keys that reach the menu window itself go to the innermost menu of the chain.
        HWND l = list_window(win_popup_menu ? win_popup_menu : w);
        return l ? SendMessage(l, msg, wparam, lparam) : 0;
    }
    case kEraseBackground: return 1;
    case kMouseActivate: return 3;
    case WM_CHILDCMD: {
        HVIEW v = list_view(win_popup_menu);
        if (!v || v->role == 22) return DefWindowProc(w, msg, wparam, lparam);
        uint32_t cmd = uint32_t(wparam);
        if (cmd == kCmdEsc || cmd == kCmdLeft || cmd == kCmdRight) {
            menu_end(0);
            return 1;
        }
        if (cmd == kCmdEnter) {
            menu_end(caret_line_number(v));
            return 1;
        }
        if (HWND l = reinterpret_cast<HWND>(intptr_t(lparam))) return SendMessage(l, WM_DOCOMMAND, cmd, 0);
        return 0;
    }
    default: return DefWindowProc(w, msg, wparam, lparam);
    }
}
