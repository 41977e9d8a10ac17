#include "ui/tabnav.h"

#include <cstdint>

#include "frame/editframe.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/menu.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace {

enum : int { kFirstTab = 40000, kLastTab = 49999 };
constexpr int kLastStepPane = int(ID_SPLIT0) + 3;
constexpr uint32_t kActivate = 27595204;

HWND tabbar_of(HWND pane) { return pane ? GetDlgItem(pane, ID_TABBAR) : nullptr; }

HWND current_of(HWND tabbar) { return reinterpret_cast<HWND>(SendMessage(tabbar, WM_DOCOMMAND, TB_CURRENT, 0)); }

int pane_id(HWND frame, HWND pane) { return pane == frame ? ID_SPLIT0 : int(GetWindowLong(pane, GWL_ID)); }

}  // namespace

int pane_tab_step(HWND pane, HWND current, int backward) {
    HWND tb = tabbar_of(pane);
    if (!tb) return 0;
    const int step = backward ? -1 : 1;
    int id = current ? int(GetWindowLong(current, GWL_ID)) + step : backward ? kLastTab : kFirstTab;
    for (; id >= kFirstTab && id <= kLastTab; id += step)
        if (HWND t = tab_by_id(tb, uint32_t(id))) {
            frame_cmd(t, kActivate, 0);
            return 1;
        }
    return 0;
}

int frame_tab_step(HWND frame, int backward) {
    if (!frame) return 0;
    HWND active = frame_active_split(frame);
    HWND cur = frame_get_viewwnd(frame);
    if (cur && GetParent(cur) != tabbar_of(active)) cur = nullptr;
    if (pane_tab_step(active, cur, backward)) return 1;
    const int step = backward ? -1 : 1;
    for (int id = pane_id(frame, active) + step; id >= ID_SPLIT0 && id <= kLastStepPane; id += step)
        if (pane_tab_step(frame_split_pane(frame, id), nullptr, backward)) return 1;
    for (int i = 0; i <= kLastStepPane - ID_SPLIT0; i++) {
        const int id = backward ? kLastStepPane - i : ID_SPLIT0 + i;
        if (pane_tab_step(frame_split_pane(frame, id), nullptr, backward)) return 1;
    }
    return 0;
}

int frame_give_back_tab(HWND frame, int force) {
    HWND tb1 = tabbar_of(frame_split_pane(frame, ID_SPLIT0 + 1));
    if (!tb1) return 0;
    HWND moved = current_of(tb1);
    if (moved && GetParent(moved) != tb1) moved = nullptr;  // moved away before its list followed
    if (!force) {
        HWND back = reinterpret_cast<HWND>(SendMessage(tb1, WM_DOCOMMAND, TB_CURRENT, 1));
        if (back && back != moved) return 0;
    }
    if (!moved || !IsWindow(moved)) return 0;
    if (tab_is_blank(moved)) {
        DestroyWindow(moved);
        return 1;
    }
    HWND tb0 = tabbar_of(frame);
    if (!tb0) return 0;
    HWND main_cur = current_of(tb0);
    const uint32_t id = uint32_t(SendMessage(tb0, WM_GETVAL, TB_FREE_ID, 0));
    if (!id) return 0;
    SetParent(moved, tb0);
    SetWindowLong(moved, GWL_ID, int32_t(id));
    SetWindowPos(moved, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    // Both lists follow the move at once: the second pane's current tab is gone from it.
    SendMessage(tb0, WM_DOCOMMAND, TABOP_REBUILD, 0);
    if (IsWindow(tb1)) SendMessage(tb1, WM_DOCOMMAND, TABOP_REBUILD, 0);
    FRAMEINFO* fi = win_get_framerec(frame);
    if (fi && fi->active_pane != 1 && main_cur && IsWindow(main_cur)) {
        ShowWindow(moved, SW_HIDE);
        frame_cmd(main_cur, kActivate, 0);
    } else {
        frame_cmd(moved, kActivate, 0);
    }
    return 1;
}

int tab_is_blank(HWND tab) {
    HVIEW v = tab ? view_of_window(GetDlgItem(tab, ID_MAINVIEW)) : nullptr;
    HTEXT t = v ? v->text : nullptr;
    if (!t || (t->filename && *t->filename) || text_len(t) != 0 || t->modified) return 0;
    return menu_any_open() ? 0 : 1;
}
