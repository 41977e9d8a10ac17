#include "ui/tabmove.h"

#include <algorithm>
#include <vector>

#include "edit/caret.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "ui/framerec.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

HWND bar_of(HVIEW list) {
    HWND tb = list && list->hwnd ? GetParent(list->hwnd) : nullptr;
    return win_is_tabbar(tb) && GetDlgItem(tb, ID_TABLIST) == list->hwnd ? tb : nullptr;
}

// The bar's current tab (the list's caret follows it), else the tab on the caret's line.
HWND caret_tab(HWND tb, HVIEW list) {
    TABBARINFO* bi = tabbar_info(tb);
    if (bi && bi->current && IsWindow(bi->current) && GetParent(bi->current) == tb) return bi->current;
    int line = 0;
    if (list->text) {
        int64_t at = caret_offset(list);
        if (at < 0) at = text_getcur(list->text);
        const char* p = text_cstr(list->text);
        const int64_t len = text_len(list->text);
        for (int64_t i = 0; p && i < at && i < len; i++) line += p[i] == '\n';
    }
    return tab_by_id(tb, tab_id_at(tb, line + 1));
}

std::vector<HWND> tabs_by_id(HWND tb) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(tb, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c->id >= ID_TAB_FIRST && c->id <= ID_TAB_LAST) out.push_back(c);
    std::sort(out.begin(), out.end(), [](HWND a, HWND b) { return a->id < b->id; });
    return out;
}

}  // namespace

int tab_move(HVIEW from, HVIEW to, int row) {
    HWND src = bar_of(from), dst = bar_of(to);
    if (!src || !dst || src == dst) return 0;
    HWND tab = caret_tab(src, from);
    if (!tab || GetParent(tab) != src) return 0;
    std::vector<HWND> order = tabs_by_id(dst);
    if (order.size() >= size_t(ID_TAB_LAST - ID_TAB_FIRST + 1)) return 0;
    const size_t at = row < 0 ? 0 : std::min(size_t(row), order.size());
    order.insert(order.begin() + std::ptrdiff_t(at), tab);
    SetParent(tab, dst);
    // Ids in the new order: the tab gets the id of its row.
    int32_t id = ID_TAB_FIRST;
    for (HWND t : order) SetWindowLong(t, GWL_ID, id++);
    SendMessage(dst, WM_DOCOMMAND, TB_ACTIVATE, tab->id);
    SendMessage(src, WM_DOCOMMAND, TABOP_REBUILD, 0);
    if (IsWindow(dst)) SendMessage(dst, WM_DOCOMMAND, TABOP_REBUILD, 0);
    return 1;
}
