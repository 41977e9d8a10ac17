#include "edit/viewinfo.h"
#include "ui/tabbar.h"

#include <vector>

#include "base/mem.h"
#include "edit/caret.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/textout.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/tab.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

constexpr int kRecordLong = 8;
constexpr uint32_t kListStyle = 16812043, kDropKey = 210508, kTabListKind = 25958, kNoRenumberFrame = 893684;

bool has_tabs(HWND tb) { return tab_op(tb, TABOP_COUNT) != 0; }

void paint_empty(HWND w) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    if (!has_tabs(w)) win_fill_face(w, dc);
    EndPaint(w, &ps);
}

void on_create(HWND w) {
    auto* bi = static_cast<TABBARINFO*>(mem_zalloc(sizeof(TABBARINFO)));
    SetWindowLongPtr(w, kRecordLong, reinterpret_cast<int64_t>(bi));
    HVIEW lv = view_create(nullptr, w, kListStyle | (w->style & 1), ID_TABLIST, 0);
    if (!lv) return;
    // A list view of the tabs' captions (each line's first field), side by side when horizontal.
    lv->kind = int32_t(kTabListKind);
    lv->listcolumn = 1;
    win_hook_add(lv->hwnd, tab_list_hook, nullptr);
    if (!frame_by_kind(win_get_toplevel(w))) {
        tab_list_orient(lv);
        if (lv->tablistside & TLS_VERTICAL) view_reload(lv);
    }
    if (view_in_editor_frame(lv)) view_set_info(lv, kDropKey, kTabListKind);
}

// Notifications from the children go on to the tool body's view window, else to the parent.
int64_t pass_on(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam) {
    HWND f = win_get_frame(w);
    FRAMEINFO* pr = win_get_panerec(f);
    HWND to = pr && pr->body_kind ? frame_get_viewwnd(f) : nullptr;
    if (!to || to == w || IsChild(w, to)) to = GetParent(w);  // never back into the tab bar
    // A split pane is a bare view that keeps what it is given: commands go on to its frame.
    if (msg == WM_CHILDCMD && to && to->id > ID_SPLIT0 && to->id <= ID_SPLIT0 + 5 && win_get_framerec(GetParent(to)))
        to = GetParent(to);
    if (to) SendMessage(to, msg, wparam, lparam);
    return 0;
}

// Next (660548) or previous (770026) tab by id, wrapping; the current tab again when alone.
void step(HWND w, bool next) {
    TABBARINFO* bi = tabbar_info(w);
    if (!bi) return;
    const int cur = bi->current ? bi->current->id : (next ? ID_TAB_FIRST - 1 : ID_TAB_LAST + 1);
    auto has = [&](int id) { return GetDlgItem(w, id) != nullptr; };
    int found = 0;
    if (next) {
        for (int id = cur + 1; id <= ID_TAB_LAST && !found; id++)
            if (has(id)) found = id;
        for (int id = ID_TAB_FIRST; id < cur && !found; id++)
            if (has(id)) found = id;
    } else {
        for (int id = cur - 1; id >= ID_TAB_FIRST && !found; id--)
            if (has(id)) found = id;
        for (int id = ID_TAB_LAST; id > cur && !found; id--)
            if (has(id)) found = id;
    }
    if (!found && bi->current && has(cur)) found = cur;
    if (found) SendMessage(w, WM_DOCOMMAND, TB_ACTIVATE, found);
}

int activate_by_id(HWND w, uint32_t cmd, uint32_t id) {
    tab_op(w, TABOP_REFRESH);
    const int n = tab_index_of(w, id);
    if (!n) return 0;
    if (HVIEW lv = view_of_window(GetDlgItem(w, ID_TABLIST)); lv && lv->text) {
        const char* p = text_cstr(lv->text);
        const int64_t len = text_len(lv->text);
        int64_t off = 0;
        for (int k = 1; k < n && off < len; off++)
            if (p[off] == '\n') k++;
        text_setcur(lv->text, off);
        caret_sync(lv);
    }
    if (cmd == TB_ACTIVATE) {
        tab_activate_id(w, id);
        if (HWND tab = tab_by_id(w, id)) SetFocus(tab);
        return 1;
    }
    TABBARINFO* bi = tabbar_info(w);
    if (!bi) return 1;
    bi->nesting++;
    tab_activate_id(w, id);
    tab_op(w, TABOP_REBUILD);
    if ((bi = tabbar_info(w))) bi->nesting--;
    return 1;
}

int64_t on_command(HWND w, uint32_t cmd, int64_t lparam) {
    TABBARINFO* bi = tabbar_info(w);
    if (!bi) return 0;
    switch (cmd) {
    case TB_LIST_HIDE:
        bi->tb_flags = uint8_t((bi->tb_flags & ~TB_LIST_HIDDEN) | (lparam & 1 ? TB_LIST_HIDDEN : 0));
        return 0;
    case TB_NEXT: step(w, true); return 1;
    case TB_PREV: step(w, false); return 1;
    case TABOP_REBUILD: tab_op(w, TABOP_REBUILD); return 0;
    case TABOP_SECOND: return tab_op(w, TABOP_SECOND);
    case TB_FOCUS_LIST:
        if (HWND list = GetDlgItem(w, ID_TABLIST)) SetFocus(list);
        return 0;
    case TB_CURRENT:
        if (lparam == 1) {
            if (HWND back = bi->return_tab ? tab_by_id(w, bi->return_tab) : nullptr)
                return reinterpret_cast<int64_t>(back);
            return tab_op(w, TABOP_NEIGHBOUR);
        }
        return reinterpret_cast<int64_t>(bi->current);
    case TB_TO_TOP:
        if (HWND tab = tab_by_id(w, uint32_t(lparam))) SetWindowPos(tab, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return 1;
    case TB_ACTIVATE:
    case TB_SELECT: return activate_by_id(w, cmd, uint32_t(lparam));
    }
    return 0;
}

}  // namespace

TABBARINFO* tabbar_info(HWND w) {
    if (!win_is_tabbar(w)) return nullptr;
    return reinterpret_cast<TABBARINFO*>(GetWindowLongPtr(w, kRecordLong));
}

uint32_t tabbar_free_id(HWND w) {
    if (!w) return 0;
    std::vector<bool> taken(ID_TAB_LAST - ID_TAB_FIRST + 1);
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c->id >= ID_TAB_FIRST && c->id <= ID_TAB_LAST) taken[size_t(c->id - ID_TAB_FIRST)] = true;
    for (size_t i = 0; i < taken.size(); i++)
        if (!taken[i]) return uint32_t(ID_TAB_FIRST + int(i));
    return 0;
}

void tabbar_layout(HWND w) {
    TABBARINFO* bi = tabbar_info(w);
    if (!bi) return;
    RECT c{};
    GetClientRect(w, &c);
    RECT l{};
    HWND list = GetDlgItem(w, ID_TABLIST);
    HVIEW lv = view_of_window(list);
    if (list && tab_list_rect(w, &l)) {
        const bool vertical = lv && (lv->tablistside & TLS_VERTICAL);
        const bool far = lv && (lv->tablistside & TLS_FARSIDE);
        HWND parent = GetParent(w);
        FRAMEINFO* fr = win_get_framerec(win_get_toplevel(w));
        const uint32_t strip = (cfg_prefs.tabf >> 8) & 3;
        if (l.bottom > l.top) {
            if ((bi->tb_flags & TB_LIST_HIDDEN) && !(parent && parent->id == ID_TOOLPANE)) {
                l = RECT{l.left, l.top, l.left, l.top};
            } else if (strip && !(fr && fr->frame_id == kNoRenumberFrame)) {
                const int size = strip == 1 ? GetSystemMetrics(7) : 0;
                if (vertical) {
                    if (far) l.right = l.left + size;
                    else l.left = l.right - size;
                } else {
                    if (far) l.top = l.bottom - size;
                    else l.bottom = l.top + size;
                }
            }
        }
        SetWindowPos(list, nullptr, l.left, l.top, l.right - l.left, l.bottom - l.top, SWP_NOZORDER);
        tab_list_show_all(lv);
        if (vertical) {
            if (far) c.left += l.right - l.left;
            else c.right -= l.right - l.left;
        } else {
            if (far) c.bottom -= l.bottom - l.top;
            else c.top += l.bottom - l.top;
        }
    }
    if (bi->current && IsWindow(bi->current) && GetParent(bi->current) == w) {
        if (c.right < c.left) c.right = c.left;
        if (c.bottom < c.top) c.bottom = c.top;
        frame_place_default(bi->current, &c);
    }
}

int64_t win_tabbar_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    switch (msg) {
    case WM_CREATE: on_create(w); return 0;
    case WM_DESTROY:
        if (auto* bi = reinterpret_cast<TABBARINFO*>(GetWindowLongPtr(w, kRecordLong))) {
            SetWindowLongPtr(w, kRecordLong, 0);
            mem_free(bi);
        }
        return 0;
    case WM_SIZE: tabbar_layout(w); return 0;
    case WM_SETFOCUS:
        if (TABBARINFO* bi = tabbar_info(w); bi && bi->current) SetFocus(bi->current);
        return 0;
    case WM_PAINT: paint_empty(w); return 0;
    case WM_TIMER:
        if (wparam != TB_TIMER_REBUILD) break;
        KillTimer(w, TB_TIMER_REBUILD);
        tab_op(w, TABOP_REBUILD);
        return 0;
    case WM_LBUTTONDOWN:
        frame_focus_pane0(w);
        SetFocus(nullptr);
        return 0;
    case WM_CHILDNOTIFY:
        if (wparam == TB_CHANGED) {
            SetTimer(w, TB_TIMER_REBUILD, 100);
            return 1;
        }
        return pass_on(w, msg, wparam, lparam);
    case 4980:
    case 4983:
    case 4984:
    case WM_CHILDCMD: return pass_on(w, msg, wparam, lparam);
    case WM_GETVAL: return wparam == TB_FREE_ID ? int64_t(tabbar_free_id(w)) : 0;
    case WM_DOCOMMAND: return on_command(w, uint32_t(wparam), lparam);
    }
    return DefWindowProc(w, msg, wparam, lparam);
}
