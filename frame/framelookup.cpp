#include "frame/framelookup.h"

#include <cstring>
#include <string>
#include <vector>

#include "frame/app.h"
#include "frame/frameopen.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/framerec.h"
#include "ui/menu.h"
#include "ui/menudef.h"
#include "ui/proplist.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace {

constexpr uint32_t kStatusMenuButton = 810558014;
constexpr uint32_t kStatusMenuSection = 204145976;
// Items of the big-file dialog: the loading mode and the items that depend on it.
constexpr uint32_t kBigMode = 626117, kBigPartial = 1096949308, kBigWhole = 438;
constexpr uint32_t kTabIdFirst = 40000, kTabIdLast = 49999;

// The tabs in search order: split panes 30020 to 30025, tab ids 40000 to 49999.
std::vector<HWND> search_tabs(EDITFRAME* f) {
    std::vector<HWND> out;
    if (!f || !f->window) return out;
    for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++) {
        HWND pane = frame_split_pane(f->window, id);
        HWND tb = pane ? GetDlgItem(pane, ID_TABBAR) : nullptr;
        if (!tb) continue;
        for (int n = 1;; n++) {
            const uint32_t tid = tab_id_at(tb, n);
            if (!tid) break;
            if (tid < kTabIdFirst || tid > kTabIdLast) continue;
            if (HWND t = tab_by_id(tb, tid)) out.push_back(t);
        }
    }
    return out;
}

HTEXT tab_text(HWND tab) {
    HVIEW v = tab ? view_of_window(GetDlgItem(tab, ID_MAINVIEW)) : nullptr;
    return v ? v->text : nullptr;
}

bool marked(HWND tab) {
    HTEXT t = tab_text(tab);
    return t && (t->b32 & TEXT_TAB_MARK);
}

// The frame's active tab: the current tab of its active split pane.
HWND active_tab(EDITFRAME* f) {
    if (!f || !f->window) return nullptr;
    HWND pane = frame_active_pane(f->window, 0);
    HWND tb = pane ? GetDlgItem(pane, ID_TABBAR) : nullptr;
    return tb ? reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 0)) : nullptr;
}

bool has_file(HTEXT t) { return t->hasfile || t->hasname || (t->filename && *t->filename); }

}  // namespace

int frame_search_tabs(EDITFRAME* f, HWND* out, int max) {
    const std::vector<HWND> tabs = search_tabs(f);
    for (size_t i = 0; out && i < tabs.size() && int(i) < max; i++) out[i] = tabs[i];
    return int(tabs.size());
}

HWND frame_active_tab(EDITFRAME* f) { return active_tab(f); }

HTEXT frame_tab_text(HWND tab) { return tab_text(tab); }

void frames_clear_close_flag() {
    // Sent synchronously in this process: no window can hang the sender.
    for (HWND w = app_first_window(); w; w = app_next_window(w)) SendMessage(w, WM_ASYNCNOTIFY, FRAME_CLEAR_CLOSE, 0);
}

HWND frame_find_marked_tab(EDITFRAME* f, uint32_t mode) {
    if (mode != MARKED_FIRST && mode != MARKED_LAST && mode != MARKED_FROM_ACTIVE && mode != MARKED_BEFORE_ACTIVE)
        return nullptr;
    const std::vector<HWND> tabs = search_tabs(f);
    size_t act = tabs.size();  // without an active tab: nothing lies at or after it, all before it
    if (mode == MARKED_FROM_ACTIVE || mode == MARKED_BEFORE_ACTIVE) {
        HWND a = active_tab(f);
        for (size_t i = 0; i < tabs.size(); i++)
            if (tabs[i] == a) act = i;
    }
    switch (mode) {
    case MARKED_FIRST:
        for (HWND t : tabs)
            if (marked(t)) return t;
        return nullptr;
    case MARKED_LAST:
        for (size_t i = tabs.size(); i-- > 0;)
            if (marked(tabs[i])) return tabs[i];
        return nullptr;
    case MARKED_FROM_ACTIVE:
        for (size_t i = act; i < tabs.size(); i++)
            if (marked(tabs[i])) return tabs[i];
        return nullptr;
    default:
        for (size_t i = act; i-- > 0;)
            if (marked(tabs[i])) return tabs[i];
        return nullptr;
    }
}

HTEXT frame_find_path_text(EDITFRAME* f, const void* path) {
    if (!f || !f->window) return nullptr;
    HTEXT want = frame_path_text(path);
    if (!want) return nullptr;
    // The walk compares names byte for byte: "README" and "Readme" are two files here.
    HTEXT found = nullptr;
    for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5 && !found; id++)
        if (HWND pane = frame_split_pane(f->window, id)) frame_tab_walk(pane, FTW_TEXT, want, &found);
    text_free(want);
    return found;
}

int text_is_empty_untitled(HTEXT t) {
    return t && !has_file(t) && text_len(t) == 0 && !t->modified ? 1 : 0;
}

HWND frame_reusable_tab(EDITFRAME* f) {
    if (!f || (f->flags & EF_NO_EMPTY_TAB)) return nullptr;
    HWND tab = active_tab(f);
    return tab && text_is_empty_untitled(tab_text(tab)) ? tab : nullptr;
}

int64_t statusbar_menu_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg != WM_VIEWOP || wparam != kStatusMenuButton) return 0;
    HTEXT menu = menu_get_std(kStatusMenuSection);
    const int64_t cmd = menu ? menu_popup(menu, w, MENU_ABOVE) : 0;
    if (menu) text_free(menu);
    HWND top = win_root(w);
    if (cmd && top) PostMessage(top, WM_DOCOMMAND, uint64_t(cmd), 0);
    return 1;
}

int64_t bigfile_dialog_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg != WM_PROPCMD || (wparam != PROPEV_CHANGED && wparam != PROPEV_LOADED)) return 0;
    HVIEW v = view_of_window(w);
    if (!v) return 1;
    if (wparam == PROPEV_CHANGED) {
        const uint32_t cur = uint32_t(prop_cur_int(v, PROPK_ID));
        if (cur != 0 && cur != kBigMode) return 1;
    }
    const int32_t mode = prop_get_int(v, kBigMode);
    prop_set_able(v, kBigPartial, mode == 2);
    prop_set_able(v, kBigWhole, mode == 0);
    return 1;
}
