#include "ui/framelayout.h"

#include "text/recfield.h"
#include "frame/app.h"
#include "frame/filerec.h"
#include "frame/mailroads.h"
#include "frame/setup.h"
#include "settings/cfgprefsdlg.h"
#include "frame/frame.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/menudef.h"
#include "ui/mtimer.h"
#include "ui/msgbox.h"
#include "ui/panelayout.h"
#include "ui/textpane.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "ui/tabnav.h"
#include "ui/winlist.h"
#include "view/view.h"
#include "view/viewpane.h"

uint8_t frame_show_output_request = 0;

namespace {

constexpr uint32_t kLayoutDone = 1165193476, kRelayout = 899069;
constexpr uint32_t kTabNext = 1211115476, kTabPrev = 1211117837;  // "TABNXT", "TABPRE"

int width_of(const RECT& r) { return r.right - r.left; }
int height_of(const RECT& r) { return r.bottom - r.top; }

int fitted_height(HVIEW v, int width) {
    SIZE s{width, 0};
    view_fit_content(v, &s, 1);
    return s.cy;
}

POINT screen_point(HWND w, int x, int y) {
    POINT p{x, y};
    ClientToScreen(w, &p);
    return p;
}

int share_or(int pct, int fallback) { return pct >= 6 && pct <= 94 ? pct : fallback; }

int panel_share(const FRAMEINFO* r) {
    int pct = r->panel_pct;
    if (!pct) pct = frame_panel_default >= 0 ? frame_panel_default : cfg_prefs.cystat;
    return share_or(pct, 20);
}

void place_bottom_bands(HWND frame, FRAMEINFO* r, RECT* rc) {
    const bool full2 = ((r->flags & FI_FULLMODE) >> FI_FULLMODE_SHIFT) == 2;
    for (int id : {ID_BAND2, ID_STATUS, ID_BAND}) {
        HWND band = GetDlgItem(frame, id);
        if (!band) continue;
        HVIEW v = view_of_window(band);
        int h = 0;
        if (!full2 && v) h = id == ID_BAND2 ? fitted_height(v, width_of(*rc)) : view_line_height(v);
        RECT slot{rc->left, rc->bottom - h, rc->right, rc->bottom};
        frame_place_default(band, &slot);
        rc->bottom = slot.top;
        if (id != ID_BAND && (r->flags & FI_SEPARATORS)) {
            rc->bottom -= 2;
            r->sep_status_y = rc->bottom;
        }
    }
}

void place_split_panes(HWND frame, FRAMEINFO* r, RECT rc) {
    auto exists = [frame](int n) { return n == 0 || GetDlgItem(frame, ID_SPLIT0 + n); };
    if (r->zoom_pane) {
        for (int n = 0; n <= 3; n++) {
            if (!exists(n)) continue;
            RECT all = rc;
            frame_layout_split(frame, n, &all, 0, r->zoom_pane == n + 1 ? 100 : 0);
        }
        return;
    }
    RECT empty{rc.left, rc.top, rc.left, rc.top};
    if (r->split_mode == SPLIT_FOUR) {
        const int mx = rc.left + width_of(rc) / 2, my = rc.top + height_of(rc) / 2;
        RECT q[4] = {{rc.left, rc.top, mx, my}, {mx, rc.top, rc.right, my}, {rc.left, my, mx, rc.bottom},
                     {mx, my, rc.right, rc.bottom}};
        for (int n = 0; n <= 3; n++) frame_layout_split(frame, n, &q[n], 0, 100);
        return;
    }
    if (r->split_mode == SPLIT_SIDE || r->split_mode == SPLIT_STACKED) {
        frame_layout_split(frame, 1, &rc, r->split_mode == SPLIT_STACKED, 50);
    } else {
        RECT e = empty;
        frame_layout_split(frame, 1, &e, 0, 100);
    }
    for (int n = 2; n <= 3; n++) {
        RECT e = empty;
        frame_layout_split(frame, n, &e, 0, 100);
    }
    frame_layout_split(frame, 0, &rc, 0, 100);
}

void place_tool_pane(HWND frame, FRAMEINFO* r, RECT* rc) {
    HWND tool = GetDlgItem(frame, ID_TOOLPANE);
    if (!tool) return;
    RECT slot;
    if ((r->flags & FI_PANEL_FULL) || r->zoom_pane == 5) {
        slot = *rc;
        *rc = {rc->left, rc->bottom, rc->right, rc->bottom};
    } else if ((r->flags & FI_TOOLPANE_CLOSED) || frame_toolpane_empty(frame)) {
        slot = {rc->left, rc->bottom, rc->right, rc->bottom};
    } else {
        // At the bottom: the interface option that puts it at the side is not kept yet.
        const int pct = share_or(cfg_prefs.cystat, 30);
        const int h = height_of(*rc) * pct / 100;
        HVIEW v = view_of_window(tool);
        POINT a = screen_point(frame, rc->left, rc->top), b = screen_point(frame, rc->right, rc->bottom);
        view_pane_set_info(v, VI_RANGE_YFIRST, a.y);
        view_pane_set_info(v, VI_RANGE_YLAST, b.y);
        slot = {rc->left, rc->bottom - h, rc->right, rc->bottom};
        rc->bottom = slot.top;
    }
    frame_place_default(tool, &slot);
    if (HWND c = frame_content_child(tool)) {
        RECT inner{};
        GetClientRect(tool, &inner);
        frame_place_default(c, &inner);
    }
}

}  // namespace

HWND frame_content_child(HWND frame) {
    if (!frame) return nullptr;
    if (HWND c = GetDlgItem(frame, ID_TEXTPANE)) return c;
    return GetDlgItem(frame, ID_TABBAR);
}

HWND pane_view_window(HWND pane) {
    FRAMEINFO* r = win_get_panerec(pane);
    if (!r || !r->body_kind) return pane;
    if (HWND c = GetDlgItem(pane, ID_TEXTPANE)) return c;
    if (HWND tb = GetDlgItem(pane, ID_TABBAR))
        if (auto cur = reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, 432615724, 0))) return cur;
    return pane;
}

int frame_tablist_off(HWND w) {
    FRAMEINFO* r = win_get_framerec(win_get_toplevel(w));
    return r && (r->flags & FI_TABLIST_OFF) ? 1 : 0;
}

HWND frame_find_tool0(uint32_t kind) { return frame_find_tool(kind, 0); }

void* win_frame_brush() {
    static HBRUSH brush = CreateSolidBrush(0xFFDBBF);
    return brush;
}

void frame_layout(HWND frame) {
    FRAMEINFO* r = win_get_framerec(frame);
    if (!r || (r->flags2 & FI2_LAYOUT_HOLD)) return;
    r->flags &= ~FI_LAYOUTDONE;
    r->sep_menu_y = r->sep_status_y = 0;
    RECT rc{};
    GetClientRect(frame, &rc);
    if (HWND back = GetDlgItem(frame, ID_BACKDROP)) {
        SetWindowPos(back, nullptr, 0, 0, rc.right, rc.bottom, SWP_NOZORDER);
        InvalidateRect(back, nullptr);
    }
    if (HWND title = GetDlgItem(frame, ID_TITLE)) {
        HVIEW v = view_of_window(title);
        int h = v ? fitted_height(v, width_of(rc)) : 0;
        RECT slot{rc.left, rc.top, rc.right, rc.top + h};
        frame_place_default(title, &slot);
        rc.top = slot.bottom;
    }
    pane_layout_menubar(frame, &rc);
    place_bottom_bands(frame, r, &rc);
    frame_place_rows(frame, &rc);
    if (HWND side = GetDlgItem(frame, ID_SIDELIST)) {
        const int w = width_of(rc) * frame_side_pane_percent(frame) / 100;
        RECT slot{rc.left, rc.top, rc.left + w, rc.bottom};
        frame_place_default(side, &slot);
        rc.left = slot.right;
    }
    if (!(r->flags & FI_TABBED)) {
        if (HWND panel = GetDlgItem(frame, ID_PANEL)) {
            int h = (r->flags & FI_PANEL_FULL) ? height_of(rc)
                    : (r->flags & FI_PANEL_HIDDEN) ? 0
                                                    : height_of(rc) * panel_share(r) / 100;
            HVIEW v = view_of_window(panel);
            POINT a = screen_point(frame, rc.left, rc.top), b = screen_point(frame, rc.right, rc.bottom);
            view_pane_set_info(v, VI_RANGE_YFIRST, a.y);
            view_pane_set_info(v, VI_RANGE_YLAST, b.y);
            RECT slot{rc.left, rc.bottom - h, rc.right, rc.bottom};
            frame_place_default(panel, &slot);
            rc.bottom = slot.top;
        }
        if (HWND c = frame_content_child(frame)) {
            if (r->flags & FI_SEPARATORS) {
                const int s = 3 * win_ui_size_pt() / 2;
                rc = {rc.left + s, rc.top + s, rc.right - s, rc.bottom - s};
            }
            frame_place_default(c, &rc);
        }
    } else {
        place_tool_pane(frame, r, &rc);
        place_split_panes(frame, r, rc);
    }
    SendMessage(frame, WM_CHILDNOTIFY, kLayoutDone, 0);
}

namespace {

// 併合するタブ付きのQKウィンドウが見つかりません
const char kNoTabbedWindow[] =
    "\x95\xB9\x8D\x87\x82\xB7\x82\xE9\x83^\x83u\x95t\x82\xAB\x82\xCCQK\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x82\xAA"
    "\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// The bars menu lines.
const char kMenuVertical[] =  // メニューバーを縦に表示(&M)
    "C1\t\x83\x81\x83j\x83\x85\x81[\x83o\x81[\x82\xF0\x8F" "c\x82\xC9\x95\\\x8E\xA6(&M)\n";
const char kToolVertical[] =  // ツールバーを縦に表示(&T)
    "C2\t\x83" "c\x81[\x83\x8B\x83o\x81[\x82\xF0\x8F" "c\x82\xC9\x95\\\x8E\xA6(&T)\n";
const char kMergeTool[] = "MDI\t\x83" "c\x81[\x83\x8B\x83r\x83\x85\x81[\x82\xC9\x95\xB9\x8D\x87(&S)\n";  // ツールビューに併合
const char kMergeTabs[] = "MDI\t\x83^\x83u\x82\xC9\x95\xB9\x8D\x87(&S)\n";  // タブに併合
const char kOnTop[] = "WTOP\t\x8D\xC5\x91O\x96\xCA\x82\xC9\x95\\\x8E\xA6(&O)\n";  // 最前面に表示
const char kStatusBar[] = "C3\t\x83X\x83" "e\x81[\x83^\x83X\x83o\x81[\x82\xF0\x95\\\x8E\xA6(&A)\n";  // ステータスバーを表示

constexpr uint32_t kC1 = 136, kC2 = 137, kC3 = 138, kMdi = 17001, kWtop = 1099564;

HWND top_of(HWND w) { return win_get_toplevel(w); }

void focus_split(HWND top, int k) {
    if (k > 0 && !GetDlgItem(top, ID_SPLIT0 + 1)) SendMessage(top, WM_DOCOMMAND, 1423397144, 0);
    HWND pane = frame_split_pane(top, ID_SPLIT0 + k);
    if (!pane) return;
    frame_focus_pane0(pane);
    if (HWND vw = frame_get_viewwnd(top)) SetFocus(vw);
}

void toggle_toolpane(HWND top) {
    FRAMEINFO* r = win_get_framerec(top);
    if (!r) return;
    HWND tool = GetDlgItem(top, ID_TOOLPANE);
    if (!tool) {
        if (!frame_find_tool0(27725852)) trace_pane_ensure(top);
        return;
    }
    if (r->active_pane == 4) {
        r->flags |= FI_TOOLPANE_CLOSED;
        frame_cmd(top, kRelayout, 0);
        frame_focus_pane0(top);
        if (HWND vw = frame_get_viewwnd(top)) SetFocus(vw);
    } else {
        r->flags &= ~FI_TOOLPANE_CLOSED;
        frame_cmd(top, kRelayout, 0);
        frame_focus_pane0(tool);
    }
}

void output_panel(HWND top, uint32_t cmd) {
    FRAMEINFO* r = win_get_framerec(top);
    if (!r) return;
    if (cmd == 1182523069) r->flags |= FI_PANEL_FULL;
    else r->flags &= ~FI_PANEL_FULL;
    if (r->flags & FI_TABBED) {
        if (cmd == 1182523096 && (r->flags & FI_TOOLPANE_CLOSED)) frame_show_toolpane(top);
        return;
    }
    if (GetDlgItem(top, ID_PANEL)) {
        if (cmd == 32847863) {
            r->flags ^= FI_PANEL_HIDDEN;
            frame_cmd(top, kRelayout, 0);
        } else if (r->flags & FI_PANEL_HIDDEN) {
            r->flags &= ~FI_PANEL_HIDDEN;
            frame_cmd(top, kRelayout, 0);
        }
        return;
    }
    win_trace("%s", "");
    frame_show_output_request = 1;
}

void toggle_bars_display(HWND top) {
    uint32_t byte = (cfg_prefs.tabf >> 6) & 0xC;  // bits 2-3 of the display option byte
    byte = byte ? 0 : 4;
    cfg_prefs.tabf = (cfg_prefs.tabf & ~0x300u) | (byte << 6);
    if (HTEXT rec = cfg_sys_record()) {
        uint32_t v = uint32_t(rec_getint(rec, 934494));
        rec_setint(rec, 934494, int32_t((v & ~0x300u) | (byte << 6)));
        text_save(rec);
        text_free(rec);
    }
    frame_cmd(top, kRelayout, 0);
}

}  // namespace

HTEXT frame_bars_menu(HWND w) {
    HTEXT menu = nullptr;
    FRAMEINFO* pr = win_get_panerec(w);
    FRAMEINFO* fr = win_get_framerec(w);
    if (pr) {
        menu = text_new();
        if (!menu) return nullptr;
        text_addtext(menu, kMenuVertical);
        text_addtext(menu, kToolVertical);
        menu_check(menu, kC1, (pr->flags3 & FI3_MENU_VERTICAL) != 0);
        menu_check(menu, kC2, (pr->flags3 & FI3_TOOLBAR_VERTICAL) != 0);
        menu_enable(menu, kC1, GetDlgItem(w, ID_MENUBAR) != nullptr);
        menu_enable(menu, kC2, GetDlgItem(w, ID_TOOLBAR) != nullptr);
    } else if (SendMessage(w, WM_GETVAL, VAL_ISKIND, KIND_DOCUMENT) == 2) {
        menu = menu_get_def(0, 1225375830);
        if (!menu) return nullptr;
        HWND top = top_of(w);
        menu_enable(menu, kMdi, GetDlgItem(w, ID_TEXTPANE) && fr && !(fr->flags & FI_BY_KIND));
        menu_enable(menu, 27739928, GetDlgItem(top, ID_TABBAR) != nullptr);
        menu_enable(menu, 33642260, GetDlgItem(top, ID_TABBAR) != nullptr);
        menu_check(menu, 27731018, fr && !(fr->flags & FI_NOMENUBAR));
        menu_check(menu, 27740018, GetDlgItem(w, ID_TOOLBAR) != nullptr);
        menu_check(menu, 27739928, (w->style & 0x800000) != 0);
        menu_check(menu, 27739010, GetDlgItem(w, ID_BAND2) != nullptr);
        if (SendMessage(w, WM_GETVAL, VAL_ISKIND, 1038299) == 2)
            for (uint32_t id : {27731018u, 27740018u, 6035997u, 6021950u}) menu_enable(menu, id, 0);
    } else if (fr && GetDlgItem(w, ID_TEXTPANE) && !(fr->flags & FI_BY_KIND)) {
        menu = text_new();
        if (!menu) return nullptr;
        text_addtext(menu, fr->tool_kind ? kMergeTool : kMergeTabs);
        text_addtext(menu, kOnTop);
        text_addtext(menu, kStatusBar);
        menu_check(menu, kC3, GetDlgItem(w, ID_STATUS) != nullptr);
    }
    if (menu) menu_check(menu, kWtop, (GetWindowLong(w, -3) & 8) != 0);
    return menu;
}

void frame_bars_choice(HWND w, uint32_t cmd) {
    if (!w || !cmd) return;
    switch (cmd) {
    case kC1:
    case kC2: {
        FRAMEINFO* r = win_get_panerec(w);
        if (!r) r = win_get_framerec(w);
        if (!r) return;
        r->flags3 ^= cmd == kC1 ? FI3_MENU_VERTICAL : FI3_TOOLBAR_VERTICAL;
        frame_cmd(w, kRelayout, 0);
        return;
    }
    case kC3:
        if (HWND s = GetDlgItem(w, ID_STATUS)) DestroyWindow(s);
        else view_create(nullptr, w, 32772, ID_STATUS, 0);
        frame_cmd(w, kRelayout, 0);
        return;
    case kMdi: {
        for (HWND o = app_first_window(); o; o = app_next_window(o)) {
            if (o != w && GetDlgItem(o, ID_TABBAR)) {
                frame_dock_as_tab(w, o);
                return;
            }
        }
        msgbox_ok("%s", kNoTabbedWindow);
        return;
    }
    case kWtop:
        SetWindowPos(w, reinterpret_cast<HWND>(intptr_t(GetWindowLong(w, -3) & 8)), 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE);
        return;
    case 1225203914:
    case 1225211906:
    case 1225212914: {
        // The toolbar's program words take effect when the toolbar is next built.
        HVIEW v = win_focus_view();
        if (v && cfg_env_edit_text(cmd, v->hwnd, nullptr) && cmd != 1225212914) app_apply_settings();
        return;
    }
    default: PostMessage(w, WM_DOCOMMAND, cmd, 0); return;
    }
}

BARSRESULT frame_bars_cmd(HWND w, uint32_t cmd, intptr_t arg) {
    if (!w) return {0, 0};
    HWND top = top_of(w);
    switch (cmd) {
    case 30471:
        if (HWND side = GetDlgItem(top, ID_SIDELIST)) SetFocus(side);
        else SendMessage(top, WM_DOCOMMAND, 795393336, 0);
        return {1, 0};
    case 30484:
    case 30485:
    case 30486:
    case 30487: focus_split(top, int(cmd - 30484)); return {1, 0};
    case 30476: toggle_toolpane(top); return {1, 0};
    case 890575:
    case 890824:
    case 912422:
        if (frame_find(top)) {
            focus_split(top, 0);
            return {1, SendMessage(top, WM_DOCOMMAND, cmd, arg)};
        }
        if (cmd == 912422) win_list_dialog();
        return {1, 0};
    case 897395:
        if (arg) frame_cmd(top, 897395, arg);
        return {1, 0};
    case 5602046: ShowWindow(w, 6); return {1, 0};
    case 5618849: PostMessage(w, WM_CLOSE, 0, 0); return {1, 0};
    case 11073481: {
        RECT r{}, a{};
        GetWindowRect(top, &r);
        win_get_workarea(&a);
        RECT full{r.left, a.top, r.right, a.bottom};
        frame_place(top, &full);
        return {1, 0};
    }
    case 33642260: toggle_bars_display(top); return {1, 0};
    case 810557334: mtimer_set(91, 200); return {1, 0};
    case 1182523069:
    case 1182523096:
    case 32847863: output_panel(top, cmd); return {1, 0};
    case 1211112543: {
        HWND tb = GetDlgItem(frame_active_split(top), ID_TABBAR);
        HWND tab = tb ? reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, 432615724, 0)) : nullptr;
        FRAMEINFO* r = win_get_panerec(tab);
        if (!r) return {1, 0};
        r->flags3 ^= FI3_LOCKED;
        return {1, (r->flags3 & FI3_LOCKED) ? 1 : 0};
    }
    case 1225375830: {
        HTEXT menu = frame_bars_menu(w);
        if (!menu) return {0, 0};
        uint32_t chosen = menu_popup_simple(menu);
        text_free(menu);
        frame_bars_choice(w, chosen);
        return {1, 0};
    }
    case 1412995152:
        for (int i = 0; i < 100; i++) {
            HWND a = app_first_window();
            if (!a) break;
            ShowWindow(a, 6);
        }
        return {1, 0};
    case kTabNext:
    case kTabPrev: return {1, frame_tab_step(top, cmd == kTabPrev)};
    case WINLIST_ID: return {1, win_list_dialog()};
    case 613491: text_road(mail_roads.memobox_show); return {1, 0};
    case 34434116: text_road(mail_roads.trash_show); return {1, 0};
    case 660511: dlg_open_verup_page(); return {1, 0};
    case 1211100559: cfg_prefs_dialog(1211117743); return {1, 0};
    case 1406510804:
    case 1406513165: frame_placement(top, cmd == 1406513165 ? 1 : 0); return {1, 0};
    default: return {0, 0};
    }
}
