#include "ui/framecmd.h"

#include <algorithm>
#include <cstdlib>

#include "frame/frame.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/mtimer.h"
#include "ui/panelayout.h"
#include "ui/statmsg.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"

HWND frame_tool_target = nullptr;
uint8_t frame_tablist_moving = 0;
HWND frame_tablist_from = nullptr;

namespace {

constexpr uint32_t kCycle = 1423397144, kCycleFromTool = 1098296, kActivate = 27595204, kSelect = 993427363;
constexpr uint32_t kRelayout = 899069, kNextField = 10782199, kPrevField = 388159180, kRebuildList = 10665476;
// 分割ビューの状態で使用してください
const char kUseSplitView[] =
    "\x95\xAA\x8A\x84\x83r\x83\x85\x81[\x82\xCC\x8F\xF3\x91\xD4\x82\xC5\x8Eg\x97p\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
constexpr uint32_t kFreeTabId = 18347, kCurrentTab = 432615724, kPreviousTab = 12017219;

void relayout(HWND w) { SendMessage(w, WM_SIZE, 0, 0); }

HWND tabbar_of(HWND pane) { return pane ? GetDlgItem(pane, ID_TABBAR) : nullptr; }

HWND current_tab(HWND tabbar) {
    return tabbar ? reinterpret_cast<HWND>(SendMessage(tabbar, WM_DOCOMMAND, kCurrentTab, 0)) : nullptr;
}

bool client_empty(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return r.right <= r.left || r.bottom <= r.top;
}

int pane_number(HWND f, HWND w) {
    for (int n = 1; n <= 5; n++) {
        HWND p = GetDlgItem(f, ID_SPLIT0 + n);
        if (p && (p == w || IsChild(p, w))) return n;
    }
    return 0;
}

// Commands 1098316, 1098317, 39539434 and 1098319.
void split_mode_cmd(HWND w, uint32_t mode) {
    HWND f = win_get_toplevel(w);
    FRAMEINFO* r = win_get_framerec(f);
    if (!r) return;
    int n = r->active_pane;
    frame_set(f, 32675096, mode);
    for (int id = ID_SPLIT0 + 1; id <= ID_SPLIT0 + 5; id++) {
        HWND p = GetDlgItem(f, id);
        if (p && !GetDlgItem(p, ID_TEXTPANE) && !tabbar_of(p))
            if (HWND tab = tab_new(p)) DestroyWindow(tab);  // leaves an empty tab bar behind
    }
    if (mode == SPLIT_SINGLE) n = 0;
    else if (mode == SPLIT_SIDE || mode == SPLIT_STACKED) n = n > 1 ? 1 : n;
    else if (mode == SPLIT_FOUR) n = n > 3 ? 3 : n;
    HWND pane = frame_split_pane(f, ID_SPLIT0 + n);
    if (pane) frame_focus_pane(pane, 1);
    if (HWND vw = frame_get_viewwnd(f)) SetFocus(vw);
    if (!(r = win_get_framerec(f))) return;
    if (!(r->flags & FI_RESTORING)) r->flags &= ~FI_SPLIT_RESTORED;
    relayout(f);
}

void next_field(HWND w, bool next) {
    HWND focus = GetFocus();
    const int d = focus ? focus->id : 0;
    if (d == ID_TABLIST) return;
    const int wrap = d < ID_LABEL_FIRST ? ID_TEXTPANE : ID_LABEL_FIRST;
    if (next) {
        if (!win_focus_first_in(w, d ? d + 1 : ID_TEXTPANE, ID_FIELD_LAST) && d) win_focus_first_in(w, wrap, d - 1);
    } else {
        if (!win_focus_last_in(w, d ? d - 1 : ID_FIELD_LAST, wrap) && d) win_focus_last_in(w, ID_FIELD_LAST, d + 1);
    }
    HWND now = GetFocus();
    if (!now || now->id != ID_TABLIST) return;
    // Walking a tab list: the main timer makes the selected tab current a moment later.
    if (!frame_tablist_moving) {
        frame_tablist_from = current_tab(GetParent(now));
        frame_tablist_moving = 1;
    }
    mtimer_set(90, 50);
}

int32_t activate(HWND w, uint32_t cmd, intptr_t arg) {
    if (win_class_is(w, u"TEXTPANE")) {
        HWND parent = GetParent(w);
        if (!win_is_tabbar(parent)) return 0;
        SendMessage(parent, WM_DOCOMMAND, cmd, w->id);
        return 1;
    }
    if (view_of_window(w)) {
        frame_focus_pane0(w);
        return 1;
    }
    FRAMEINFO* r = win_get_framerec(w);
    if (arg == 1 && r && r->zoom_pane && r->zoom_pane != r->active_pane + 1) {
        r->zoom_pane = 0;
        relayout(w);
    }
    return SetForegroundWindow(w) ? 1 : 0;
}

void swap_tabs(HWND w) {
    HWND f = win_get_toplevel(w);
    HWND p1 = GetDlgItem(f, ID_SPLIT0 + 1);
    if (!p1) {
        statmsg_printf("%s", kUseSplitView);
        return;
    }
    HWND ta = tabbar_of(f), tb = tabbar_of(p1);
    HWND a = current_tab(ta), b = current_tab(tb);
    if (!a || !b) return;
    HWND focus = GetFocus();
    int ida = a->id, idb = b->id;
    SetParent(a, tb);
    SetParent(b, ta);
    SetWindowLong(a, GWL_ID, idb);
    SetWindowLong(b, GWL_ID, ida);
    // Each bar shows the tab it was given.
    SendMessage(ta, WM_DOCOMMAND, kSelect, ida);
    SendMessage(tb, WM_DOCOMMAND, kSelect, idb);
    SendMessage(ta, WM_DOCOMMAND, kRebuildList, 0);
    SendMessage(tb, WM_DOCOMMAND, kRebuildList, 0);
    if (focus && IsWindow(focus)) SetFocus(focus);
}

void move_tab(HWND w) {
    HWND f = win_get_toplevel(w);
    if (!win_get_framerec(f)) return;
    if (!GetDlgItem(f, ID_SPLIT0 + 1)) split_mode_cmd(f, SPLIT_SIDE);
    HWND s = frame_active_split(f);
    HWND from = tabbar_of(s);
    HWND tab = current_tab(from);
    HWND other = s == f ? GetDlgItem(f, ID_SPLIT0 + 1) : f;
    HWND to = tabbar_of(other);
    if (!tab || !to) return;
    int32_t id = int32_t(SendMessage(to, WM_GETVAL, kFreeTabId, 0));
    if (!id) return;
    SetParent(tab, to);
    SetWindowLong(tab, GWL_ID, id);
    SendMessage(to, WM_DOCOMMAND, kActivate, id);
    SendMessage(from, WM_DOCOMMAND, kRebuildList, 0);
    SendMessage(to, WM_DOCOMMAND, kRebuildList, 0);
}

int32_t cycle_layouts(HWND w, uint32_t a) {
    HWND f = win_get_toplevel(w);
    FRAMEINFO* r = win_get_framerec(f);
    if (!r) return 0;
    HWND s = frame_active_split(f);
    if (r->active_pane > 1) {
        r->active_pane = r->text_pane = 0;
        s = frame_active_split(f);
    }
    uint32_t d = (a == kCycleFromTool || a == SPLIT_SIDE) ? SPLIT_SINGLE : a == SPLIT_SINGLE ? 1 : r->split_mode;
    uint32_t next = (d == 0 || d == SPLIT_SINGLE) ? SPLIT_SIDE : d == SPLIT_SIDE ? SPLIT_STACKED : SPLIT_SINGLE;
    bool gaveback = false;
    HWND p1 = GetDlgItem(f, ID_SPLIT0 + 1);
    if (next == SPLIT_SINGLE && p1) {
        HWND from = tabbar_of(p1), to = tabbar_of(f);
        HWND tab = current_tab(from);
        int32_t id = to ? int32_t(SendMessage(to, WM_GETVAL, kFreeTabId, 0)) : 0;
        if (tab && id) {
            SetParent(tab, to);
            SetWindowLong(tab, GWL_ID, id);
            SendMessage(to, WM_DOCOMMAND, kActivate, id);
            gaveback = true;
        }
    }
    split_mode_cmd(f, next);
    if (!(r = win_get_framerec(f))) return 0;
    if (gaveback) {
        frame_focus_pane0(f);
        if (HWND vw = frame_get_viewwnd(f)) SetFocus(vw);
    } else {
        if (a == kCycleFromTool || s != f) return 1;
        p1 = GetDlgItem(f, ID_SPLIT0 + 1);
        HWND tb1 = tabbar_of(p1);
        if (!tb1) return 1;
        HWND h = current_tab(tb1);
        if (h && GetDlgItem(h, ID_FIELD_FIRST)) return 1;
        HWND ta = tabbar_of(f);
        HWND l = ta ? reinterpret_cast<HWND>(SendMessage(ta, WM_DOCOMMAND, kPreviousTab, 0)) : nullptr;
        if (l) {
            if (int32_t id = int32_t(SendMessage(tb1, WM_GETVAL, kFreeTabId, 0))) {
                SetParent(l, tb1);
                SetWindowLong(l, GWL_ID, id);
                // The bar shows the tab it was given, or switching back would find none to return.
                SendMessage(tb1, WM_DOCOMMAND, kSelect, id);
                SendMessage(ta, WM_DOCOMMAND, kRebuildList, 0);
            }
            return 1;
        }
        frame_cmd(p1, kActivate, 0);
    }
    relayout(f);
    return 1;
}

}  // namespace

int32_t frame_cmd(HWND w, uint32_t cmd, intptr_t arg) {
    if (!w) return 0;
    switch (cmd) {
    case 385061: ShowWindow(w, SW_HIDE); return 1;
    case 446017: return GetDlgItem(w, int(arg)) ? 1 : 0;
    case 897395: {
        FRAMEINFO* r = win_get_framerec(w);
        if (r && (r->flags & FI_FULLMODE)) {
            ShowWindow(w, 3);
            return 1;
        }
        return ShowWindow(w, int(arg));
    }
    case kRelayout:
    case 32366490: relayout(w); return 1;
    case SPLIT_SINGLE:
    case SPLIT_SIDE:
    case SPLIT_STACKED:
    case SPLIT_FOUR: split_mode_cmd(w, cmd); return 0;
    case 1985670: SetWindowPos(w, reinterpret_cast<HWND>(arg), 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); return 1;
    case 9548332: swap_tabs(w); return 0;
    case kNextField:
    case kPrevField: next_field(w, cmd == kNextField); return 1;
    case kActivate:
    case kSelect: return activate(w, cmd, arg);
    case 993427350: return SetForegroundWindow(w) ? 1 : 0;
    case 812311468: move_tab(w); return 0;
    case kCycle: return cycle_layouts(w, uint32_t(arg));
    case 1423398156: {
        FRAMEINFO* r = win_get_framerec(w);
        if (!r) return 0;
        r->zoom_pane = r->zoom_pane ? 0 : uint8_t(r->active_pane + 1);
        relayout(w);
        return 0;
    }
    default: return 0;
    }
}

void frame_focus_pane(HWND w, int flags) {
    HWND f = win_get_toplevel(w);
    FRAMEINFO* r = win_get_framerec(f);
    if (!r || r->focus_lock) return;
    int n = pane_number(f, w);
    if (n == 0 && r->zoom_pane) {
        HVIEW v = view_of_window(w);
        if (v && (v->kind == 613533 || v->kind == 22087196) &&
            (w->id == ID_MENUBAR || w->id == ID_TOOLBAR || w->id == ID_ROW_UP || w->id == ID_ROW_DOWN))
            n = r->active_pane;
    }
    if (!(flags & 1) && r->active_pane == n) return;
    const int old = r->active_pane;
    if (n >= 4) {
        if (old <= 3) r->text_pane = uint8_t(old);
    } else {
        r->text_pane = uint8_t(n);
        r->zoom_pane = 0;
    }
    HWND olds = frame_active_split(f);
    frame_refresh_tablist(f);
    r->active_pane = uint8_t(n);
    frame_refresh_tablist(olds);
    HWND news = frame_active_split(f);
    frame_refresh_tablist(news);
    if (!(flags & 1) && client_empty(news)) {
        if (n <= 3) frame_cmd(f, n == 1 ? SPLIT_SIDE : SPLIT_FOUR, 0);
        else if ((r = win_get_framerec(f)) && (r->flags & FI_TOOLPANE_CLOSED)) frame_show_toolpane(f);
    }
    PostMessage(f, WM_CHILDNOTIFY, 34038581, 0);
    if (!(flags & 2))
        if (HWND vw = frame_get_viewwnd(f)) SetFocus(vw);
    frame_place_rows(f, nullptr);
}

void frame_focus_pane0(HWND w) { frame_focus_pane(w, 0); }

HWND frame_split_create(HWND frame, int id) {
    if (id <= ID_SPLIT0 || id > ID_SPLIT0 + 5) return frame;
    if (HWND p = GetDlgItem(frame, id)) return p;
    HVIEW v = view_create(nullptr, frame, 41, id, 0);
    HWND p = v ? v->hwnd : nullptr;
    if (!p) {
        // Until views can be made the pane is a bare view window.
        view_register_class();
        p = win_create_child("DIZARO", frame, 41, id);
    }
    if (!p) return nullptr;
    if (HVIEW pv = view_of_window(p)) pv->kind = id < ID_TOOLPANE ? 1406497523 : 953112;
    if (id == ID_TOOLPANE)
        if (FRAMEINFO* r = win_get_framerec(frame)) r->flags |= FI_TOOLPANE_CLOSED;
    return p;
}

namespace {
HWND toolpane_list(HWND frame) {
    HWND tb = tabbar_of(GetDlgItem(frame, ID_TOOLPANE));
    return tb ? GetDlgItem(tb, ID_TABLIST) : nullptr;
}
}  // namespace

int frame_toolpane_empty(HWND frame) {
    HVIEW v = view_of_window(toolpane_list(frame));
    return !v || !v->text || text_len(v->text) == 0 ? 1 : 0;
}

int frame_show_toolpane(HWND frame) {
    FRAMEINFO* r = win_get_framerec(frame);
    if (!r || !(r->flags & FI_TOOLPANE_CLOSED) || frame_toolpane_empty(frame)) return 0;
    r->flags &= ~FI_TOOLPANE_CLOSED;
    relayout(frame);
    return 1;
}

void frame_refresh_tablist(HWND w) {
    if (!w) return;
    HWND tb = tabbar_of(w);
    if (!tb) tb = tabbar_of(GetDlgItem(w, ID_TEXTPANE));
    if (HVIEW v = view_of_window(tb ? GetDlgItem(tb, ID_TABLIST) : nullptr)) view_redraw(v);
}

void frame_place_rows(HWND frame, RECT* rect) {
    for (int id : {ID_TOOLBAR, ID_ROW_UP, ID_ROW_DOWN}) pane_layout_row(frame, id, rect);
}

int frame_set_rect(HWND w, const RECT* r) {
    if (!w || !r) return 0;
    if (FRAMEINFO* f = win_get_framerec(w)) f->flags |= FI_PLACED;
    // A stored rectangle may span the whole int range: sizes in 64 bits, and a top-level
    // frame no larger than the work area, one wholly off it brought back onto it.
    RECT a{};
    if (!GetParent(w)) win_get_workarea(&a);
    const int64_t aw = int64_t(a.right) - a.left, ah = int64_t(a.bottom) - a.top;
    const bool area = aw > 0 && ah > 0;
    int64_t x = r->left, y = r->top;
    int64_t cx = std::clamp<int64_t>(int64_t(r->right) - r->left, 0, area ? aw : INT32_MAX);
    int64_t cy = std::clamp<int64_t>(int64_t(r->bottom) - r->top, 0, area ? ah : INT32_MAX);
    if (area && (x + cx <= a.left || x >= a.right)) x = std::clamp<int64_t>(x, a.left, a.right - cx);
    if (area && (y + cy <= a.top || y >= a.bottom)) y = std::clamp<int64_t>(y, a.top, a.bottom - cy);
    return SetWindowPos(w, nullptr, int(x), int(y), int(cx), int(cy), 20);
}

int frame_place(HWND w, const RECT* r) { return frame_set_rect(w, r); }

int frame_set_centred(HWND w, int width, int height) {
    RECT a{};
    if (!win_get_workarea(&a) || a.right <= a.left || a.bottom <= a.top) return 0;
    const int cx = std::min<int>(a.right - a.left, width), cy = std::min<int>(a.bottom - a.top, height);
    RECT r{a.left + (a.right - a.left - cx) / 2, a.top + (a.bottom - a.top - cy) / 2, 0, 0};
    r.right = r.left + cx;
    r.bottom = r.top + cy;
    return frame_set_rect(w, &r);
}

int frame_place_default(HWND w, const RECT* r) {
    if (r) return frame_place(w, r);
    return frame_cmd(w, kRelayout, 0);
}

void frame_place_default_size(HWND frame, int flags) {
    RECT a{};
    win_get_workarea(&a);
    HTEXT rec = cfg_sys_record();
    int64_t ws = frame_measure(rec, 171126), hs = frame_measure(rec, 172422);
    text_free(rec);
    if (flags & 1) ws = ws * 80 / 100, hs = hs * 80 / 100;
    const int aw = a.right - a.left, ah = a.bottom - a.top;
    const int px = win_ui_size_px();
    int width;
    if (ws < 0) {
        width = int(std::llabs(ws));
        if (width < 10 * px) width = 10 * px;
    } else {
        int pct = ws >= 10 && ws <= 100 ? int(ws) : 60;
        width = aw * pct / 100;
    }
    int height;
    if (hs < 0) {
        height = int(std::llabs(hs));
        if (height < 4 * px) height = 4 * px;
        height += GetSystemMetrics(4) + 4 * GetSystemMetrics(15);
    } else {
        int pct = hs >= 10 && hs <= 100 ? int(hs) : 80;
        height = ah * pct / 100;
    }
    // Centred in the height, keeping the height asked for.
    const int top = a.top + (ah - height) / 2;
    RECT r{a.left, top, a.left + width, top + height};
    win_clamp_rect(frame, &r, 0);
    frame_place(frame, &r);
}

HWND frame_open_tool(uint32_t kind) {
    bool own = kind == 890575 || kind == 890824 || kind == 912422 || kind == 927444080 ||
               (frame_has_placement(kind) ? placement_tool_window(kind) != 0 : kind == KIND_TOOL);
    HWND target = win_top_owner();
    FRAMEINFO* tr = win_get_framerec(target);
    if (!tr) return nullptr;
    if ((tr->flags & FI_BY_KIND) && !(tr->flags & FI_KIND1888) && !(tr->flags2 & FI2_EDITOR)) return nullptr;
    if (own) {
        HWND w = win_frame_for_kind(0);
        if (!w) return nullptr;
        if (FRAMEINFO* r = win_get_framerec(w)) r->tool_kind = kind;
        frame_placement(w, 0);
        return w;
    }
    HWND pane;
    if (kind == 517944406) pane = frame_split_create(target, ID_SPLIT0 + 1);
    else pane = frame_tool_target ? frame_tool_target : frame_split_create(target, ID_TOOLPANE);
    HWND tab = tab_new_tool(pane, 1);
    if (!tab) return nullptr;
    if (FRAMEINFO* r = win_get_panerec(tab)) r->tool_kind = kind;
    frame_placement(tab, 0);
    if (kind == 517944406) {
        frame_cmd(target, kCycle, kCycleFromTool);
        frame_bars_cmd(target, 30484, 0);
    } else if (pane && pane->id == ID_TOOLPANE && kind != 27725852 && (tr = win_get_framerec(target)) &&
               (tr->flags & FI_TOOLPANE_CLOSED)) {
        frame_show_toolpane(target);
    }
    return tab;
}
