#include "ui/tab.h"
#include "ui/tabnav.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/mem.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/viewop.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/menu.h"
#include "ui/tabbar.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewpane.h"

TABSETTINGS tab_settings = {0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
HWND tab_restore_target = nullptr;

namespace {

constexpr uint32_t kRelayout = 899069, kClose = 793202995, kTabListKind = 25958, kTakeFocus = 388159170;
constexpr uint32_t kPaneChanged = 34038581, kAddTo = 5618849, kNextField = 10782199, kPrevField = 388159180;
constexpr uint32_t kCloseButton = 5602046, kCaretPar = 32161660, kPickList = 788862974, kZoomMenu = 801833342;

// タブを１枚閉じる
const char kCloseCaption[] = "\x83\x5e\x83\x75\x82\xf0\x82\x50\x96\x87\x95\xc2\x82\xb6\x82\xe9";
// MAX\t最大表示と通常表示の切替(&X)
const char kZoomItem[] =
    "MAX\t\x8d\xc5\x91\xe5\x95\x5c\x8e\xa6\x82\xc6\x92\xca\x8f\xed\x95\x5c\x8e\xa6\x82\xcc\x90\xd8\x91\xd6(&X)\n";

bool is_tab(HWND w) { return w && w->id >= ID_TAB_FIRST && w->id <= ID_TAB_LAST; }

// The tabs in child order (the live list's: the one activated last first).
std::vector<HWND> child_order(HWND tb) {
    std::vector<HWND> out;
    if (!tb) return out;
    for (HWND c = GetWindow(tb, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (is_tab(c)) out.push_back(c);
    return out;
}

std::vector<HWND> id_order(HWND tb) {
    std::vector<HWND> v = child_order(tb);
    std::sort(v.begin(), v.end(), [](HWND a, HWND b) { return a->id < b->id; });
    return v;
}

HVIEW list_of(HWND tb) { return tb ? view_of_window(GetDlgItem(tb, ID_TABLIST)) : nullptr; }

HWND tabbar_of_list(HWND list) {
    HWND tb = list ? GetParent(list) : nullptr;
    return win_is_tabbar(tb) ? tb : nullptr;
}

// The view that shows the tab's document, when there is one.
HVIEW doc_view(HWND tab) {
    HWND vw = pane_view_window(tab);
    HVIEW v = view_of_window(vw);
    if (!v && vw) v = view_of_window(GetDlgItem(vw, ID_TEXTPANE));
    return v;
}

std::string list_text(const std::vector<HWND>& tabs) {
    // Lines joined, not ended, by a newline: a lone untitled tab lists as an empty text, so a
    // placeholder tab made and destroyed again (an empty tab bar) does not close its pane.
    std::string s;
    for (HWND t : tabs) {
        if (!s.empty() || t != tabs.front()) s += '\n';
        if (char* title = win_text_dup(t)) {
            s += title;
            mem_free(title);
        }
        HVIEW v = doc_view(t);
        if (v && v->text && v->text->modified && tab_settings.mark_modified) s += "\tb";
        else if (v && v->readonly) s += "\tr";
    }
    return s;
}

// Byte offset of line n (from 0) of a list text.
int64_t line_offset(const char* p, int64_t len, int n) {
    int64_t off = 0;
    for (int k = 0; k < n && off < len; off++)
        if (p[off] == '\n') k++;
    return off;
}

// The line (from 0) of the list's caret.
int caret_line(HVIEW lv) {
    if (!lv || !lv->text) return 0;
    int64_t at = caret_offset(lv);
    if (at < 0) at = text_getcur(lv->text);
    const char* p = text_cstr(lv->text);
    const int64_t len = text_len(lv->text);
    int n = 0;
    for (int64_t i = 0; i < at && i < len; i++) n += p[i] == '\n';
    return n;
}

void list_cursor_to(HVIEW lv, int line) {
    if (!lv || !lv->text || line < 0) return;
    text_setcur(lv->text, line_offset(text_cstr(lv->text), text_len(lv->text), line));
    caret_sync(lv);
    tab_list_show_all(lv);
}

// Ids become contiguous from the first free one on, keeping their order.
void renumber(HWND tb) {
    std::vector<HWND> tabs = id_order(tb);
    uint32_t next = ID_TAB_FIRST;
    for (HWND t : tabs) {
        if (uint32_t(t->id) != next) SetWindowLong(t, GWL_ID, int32_t(next));
        next++;
    }
}

bool has_split_panes(HWND t) {
    for (int id = ID_SPLIT0 + 1; id <= ID_SPLIT0 + 5; id++)
        if (GetDlgItem(t, id)) return true;
    return false;
}

// The list became empty: the pane or frame that held the tabs goes. Answers 1 when the tab
// bar was destroyed with its pane.
int last_tab_gone(HWND tb) {
    HWND p = GetParent(tb);
    if (!p) return 0;
    HWND t = win_get_toplevel(p);
    FRAMEINFO* tr = win_get_framerec(t);
    if (tr) frame_focus_pane0(t);
    if (p->id == ID_TOOLPANE && tr && !(tr->flags & FI_TOOLPANE_CLOSED)) {
        tr->flags |= FI_TOOLPANE_CLOSED;
        frame_cmd(t, kRelayout, 0);
    } else if (p->id == ID_SPLIT0 + 1 && tr && (tr->split_mode == SPLIT_SIDE || tr->split_mode == SPLIT_STACKED)) {
        PostMessage(t, WM_DOCOMMAND, SPLIT_SINGLE, 0);
    }
    if (p == t) {
        if (!has_split_panes(t)) {
            PostMessage(t, WM_CLOSE, 0, TABOP_LAST);  // the frame closes with its last tab
        } else if (frame_give_back_tab(t, 1) == 1) {
            frame_focus_pane0(t);
            if (HWND vw = frame_get_viewwnd(t)) SetFocus(vw);
            frame_cmd(t, kRelayout, 0);
        } else {
            PostMessage(t, WM_CHILDNOTIFY, kPaneChanged, 0);
        }
        return 0;
    }
    DestroyWindow(p);
    return 1;
}

void rebuild(HWND tb, uint32_t op) {
    TABBARINFO* bi = tabbar_info(tb);
    if (!bi) return;
    bi->return_tab = 0;
    // A tab that was destroyed or moved away is no longer the current one.
    if (bi->current && (!IsWindow(bi->current) || GetParent(bi->current) != tb)) bi->current = nullptr;
    HVIEW lv = list_of(tb);
    if (op == TABOP_REBUILD && lv && view_in_editor_frame(lv)) renumber(tb);
    std::vector<HWND> tabs = id_order(tb);
    const std::string s = list_text(tabs);
    int cur = 0;
    for (size_t i = 0; i < tabs.size(); i++)
        if (tabs[i] == bi->current) cur = int(i);
    if (lv && lv->text) {
        const int64_t len = text_len(lv->text);
        const char* old = text_cstr(lv->text);
        if (len != int64_t(s.size()) || s.compare(0, s.size(), old, size_t(len)) != 0) {
            view_lock_redraw(lv, VLR_BEGIN);
            text_setstr(lv->text, s.c_str());
            view_layout_reset(lv);
            RECT want{}, now{};
            tab_list_rect(tb, &want);
            win_get_rect_in_parent(lv->hwnd, &now);
            if (want.right - want.left != now.right - now.left || want.bottom - want.top != now.bottom - now.top)
                frame_cmd(win_get_toplevel(tb), kRelayout, 0);
            // The caret goes to the current tab's line once the list has its new size: in the
            // old one a new last line would scroll the list and leave its first line unseen.
            list_cursor_to(lv, cur);
            if (s.empty() && !tab_settings.keep_window && last_tab_gone(tb)) return;
            view_lock_redraw(lv, VLR_END);
        } else if (caret_line(lv) != cur) {
            list_cursor_to(lv, cur);
        }
    }
    if (op != TABOP_REBUILD || !(bi = tabbar_info(tb)) || bi->nesting) return;
    HWND first = reinterpret_cast<HWND>(tab_op(tb, TABOP_FIRST));
    if (!first || bi->current == first) return;
    FRAMEINFO* fr = win_get_panerec(first);
    const bool body = fr && fr->body_kind;
    if (body) bi->nesting++;
    tab_activate(tb, first, nullptr);
    if (body && (bi = tabbar_info(tb))) bi->nesting--;
    if (!GetFocus()) SetFocus(first);
}

// The split pane (or frame) that holds the window becomes the active one.
void activate_holder(HWND w) { frame_focus_pane0(w); }

void pick_from_list(HWND list, HWND tb) {
    HVIEW lv = view_of_window(list);
    if (!lv || !lv->text) return;
    const int here = caret_line(lv);
    text_setcur(lv->text, line_offset(text_cstr(lv->text), text_len(lv->text), here));
    // One item a line, captioned by the line's first field, the current line checked.
    HTEXT menu = text_new();
    if (!menu) return;
    const std::string s = list_text(id_order(tb));
    const int count = int(id_order(tb).size());
    int lines = 0;
    for (size_t at = 0; lines < count; lines++) {
        size_t end = s.find('\n', at);
        if (end == std::string::npos) end = s.size();
        std::string line = s.substr(at, end - at);
        line = line.substr(0, line.find('\t'));
        const std::string name = "L" + std::to_string(lines);
        text_addtext(menu, (name + "\t" + line + "\n").c_str());
        if (lines == here) menu_check(menu, id_pack(name.c_str()), 1);
        at = end + 1;
    }
    const int64_t chosen = lines ? menu_list_popup(menu, list, 0) : 0;
    text_free(menu);
    if (chosen < 1 || chosen > lines) return;
    list_cursor_to(lv, int(chosen - 1));
    PostMessage(list, WM_VIEWOP, kCaretPar, 0);
}

void zoom_menu(HWND list) {
    HWND f = win_get_toplevel(list);
    FRAMEINFO* r = win_get_framerec(f);
    HTEXT menu = text_newstr(kZoomItem);
    if (!menu) return;
    const uint32_t max = id_pack("MAX");
    menu_check(menu, max, r && r->zoom_pane == r->text_pane + 1);
    const uint32_t chosen = uint32_t(menu_popup(menu, list, 0));
    text_free(menu);
    if (chosen != max || !(r = win_get_framerec(f))) return;
    activate_holder(list);
    if (!(r = win_get_framerec(f))) return;
    r->zoom_pane = r->zoom_pane ? 0 : uint8_t(r->text_pane + 1);
    frame_cmd(f, kRelayout, 0);
    if (HWND vw = frame_get_viewwnd(f)) SetFocus(vw);
}

}  // namespace

intptr_t tab_op(HWND tb, uint32_t op) {
    if (!win_is_tabbar(tb)) return 0;
    switch (op) {
    case TABOP_FIRST:
    case TABOP_SECOND:
    case TABOP_LAST: {
        std::vector<HWND> c = child_order(tb);
        size_t n = op == TABOP_FIRST ? 0 : op == TABOP_SECOND ? 1 : c.size() - 1;
        return c.empty() || n >= c.size() ? 0 : reinterpret_cast<intptr_t>(c[n]);
    }
    case TABOP_COUNT: return intptr_t(child_order(tb).size());
    case TABOP_NEIGHBOUR: {
        std::vector<HWND> c = child_order(tb);
        if (c.empty()) return 0;
        const int base = c[0]->id;
        HWND above = nullptr, below = nullptr;
        for (HWND t : c) {
            if (t->id > base && (!above || t->id < above->id)) above = t;
            if (t->id < base && (!below || t->id > below->id)) below = t;
        }
        return reinterpret_cast<intptr_t>(above ? above : below);
    }
    case TABOP_REBUILD:
    case TABOP_REFRESH: rebuild(tb, op); return 0;
    }
    return 0;
}

uint32_t tab_id_at(HWND tb, int n) {
    std::vector<HWND> t = id_order(tb);
    return n >= 1 && size_t(n) <= t.size() ? uint32_t(t[size_t(n - 1)]->id) : 0;
}

int tab_index_of(HWND tb, uint32_t id) {
    if (!id) return 0;
    std::vector<HWND> t = id_order(tb);
    for (size_t i = 0; i < t.size(); i++)
        if (uint32_t(t[i]->id) == id) return int(i + 1);
    return 0;
}

HWND tab_by_id(HWND tb, uint32_t id) {
    for (HWND t : child_order(tb))
        if (uint32_t(t->id) == id) return t;
    return nullptr;
}

void tab_activate(HWND tb, HWND tab, HWND previous) {
    TABBARINFO* bi = tabbar_info(tb);
    if (!bi || !tab) return;
    bi->current = tab;
    SetWindowPos(tab, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(tab, SW_SHOWNORMAL);  // a child view is shown again only by this one
    if (previous && previous != tab) ShowWindow(previous, SW_HIDE);
    frame_cmd(tb, kRelayout, 0);
    HWND parent = GetParent(tb);
    SendMessage(parent, WM_CHILDNOTIFY, kPaneChanged, 0);
    frame_cmd(win_get_toplevel(tb), kRelayout, 0);
    if (!(bi = tabbar_info(tb))) return;
    if (!bi->nesting && !tab_settings.keep_focus) {
        HWND focus = GetFocus();
        if (!(focus && focus->id == ID_TABLIST && view_of_window(focus))) SetFocus(tab);
    }
    SendMessage(parent, WM_CHILDNOTIFY, TB_CHANGED, 0);
}

void tab_activate_id(HWND tb, uint32_t id) {
    TABBARINFO* bi = tabbar_info(tb);
    HWND tab = tab_by_id(tb, id);
    if (bi && tab) tab_activate(tb, tab, bi->current);
}

int tab_list_rect(HWND tb, RECT* out) {
    if (!tb || !out) return 0;
    RECT c{};
    GetClientRect(tb, &c);
    FRAMEINFO* fr = win_get_framerec(win_get_toplevel(tb));
    if (fr && (fr->flags & FI_BARE)) {
        *out = RECT{c.left, c.top, c.left, c.top};
        return 1;
    }
    HVIEW lv = list_of(tb);
    if (!lv) return 0;
    const int cw = c.right - c.left, ch = c.bottom - c.top;
    const bool far = (lv->tablistside & TLS_FARSIDE) != 0;
    if (lv->tablistside & TLS_VERTICAL) {
        SIZE s{0, ch};
        view_fit_content(lv, &s, 0);
        const int w = std::clamp(int(s.cx), 0, std::max(cw, 0));
        *out = far ? RECT{c.left, c.top, c.left + w, c.bottom} : RECT{c.right - w, c.top, c.right, c.bottom};
    } else {
        SIZE s{cw, 0};
        view_fit_content(lv, &s, 1);
        const int h = std::clamp(int(s.cy), 0, std::max(ch, 0));
        *out = far ? RECT{c.left, c.bottom - h, c.right, c.bottom} : RECT{c.left, c.top, c.right, c.top + h};
    }
    return 1;
}

// A caret put on a new last line while the list was still a line short scrolled the list, and
// the list keeps that scroll when it grows; the first tab would stay out of view.
void tab_list_show_all(HVIEW lv) {
    if (!lv || !lv->hwnd || !lv->text || lv->toprow <= 1) return;
    RECT c{};
    GetClientRect(lv->hwnd, &c);
    const bool vertical = (lv->tablistside & TLS_VERTICAL) != 0;
    SIZE need{vertical ? 0 : c.right - c.left, vertical ? c.bottom - c.top : 0};
    view_fit_content(lv, &need, vertical ? 0 : 1);
    if (vertical ? c.right - c.left >= need.cx : c.bottom - c.top >= need.cy) caret_set_top(lv, 1);
}

void tab_list_orient(HVIEW lv) {
    if (!lv || !lv->hwnd) return;
    HWND tb = tabbar_of_list(lv->hwnd);
    HWND parent = tb ? GetParent(tb) : nullptr;
    const uint32_t side = parent && parent->id == ID_TOOLPANE ? tab_settings.side_tool : tab_settings.side;
    uint8_t bits = 0;
    if (side == SIDE_LEFT || side == SIDE_RIGHT) bits |= TLS_VERTICAL;
    if (side == SIDE_LEFT || side == SIDE_BOTTOM) bits |= TLS_FARSIDE;
    lv->tablistside = bits;
    if (view_in_editor_frame(lv)) lv->tabclosecap = tab_settings.close_mode == 3 ? kCloseCaption : nullptr;
}

int64_t tab_list_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void*) {
    HWND tb = tabbar_of_list(w);
    TABBARINFO* bi = tabbar_info(tb);
    if (!bi) return 0;
    switch (msg) {
    case WM_KEYDOWN:
        if (wparam != 13) return 0;
        if (tab_op(tb, TABOP_COUNT)) SetFocus(tb);
        return 1;
    case WM_ASYNCNOTIFY:
        if (wparam == kAddTo) {
            const uint32_t id = tab_id_at(tb, int(lparam));
            if (!id) return 1;
            bi->return_tab = 0;
            const int here = caret_line(view_of_window(w)) + 1;
            if (here != int(lparam)) bi->return_tab = tab_id_at(tb, here);
            activate_holder(w);
            tab_activate_id(tb, id);
            if (HWND tab = tab_by_id(tb, id)) PostMessage(win_get_frame(tab), WM_DOCOMMAND, kClose, kTabListKind);
            return 1;
        }
        if (wparam == kNextField || wparam == kPrevField) {
            SetFocus(tb);
            return 1;
        }
        return 0;
    case WM_VIEWOP:
        if (wparam == kCloseButton) {
            activate_holder(w);
            if ((bi = tabbar_info(tb)) && bi->current)
                PostMessage(win_get_frame(bi->current), WM_DOCOMMAND, kClose, kTabListKind);
        } else if (wparam == kCaretPar) {
            if (uint32_t id = tab_id_at(tb, caret_line(view_of_window(w)) + 1)) tab_activate_id(tb, id);
        } else if (wparam == kPickList) {
            pick_from_list(w, tb);
        } else if (wparam == kZoomMenu) {
            zoom_menu(w);
        } else if (wparam == VEV_MOUSE_UP && GetFocus() == w) {
            // The press took the focus into the list so that its caret could move; a click
            // picks a tab to work in, so the keys go to that tab's document.
            if ((bi = tabbar_info(tb)) && bi->current && IsWindow(bi->current)) SetFocus(bi->current);
        }
        return 0;
    }
    return 0;
}

HWND frame_active_pane(HWND w, int focus) {
    FRAMEINFO* r = win_get_framerec(w);
    if (!r) return w;
    HWND p = r->active_pane ? GetDlgItem(w, ID_SPLIT0 + r->active_pane) : w;
    if (!p) p = w;
    if (focus) frame_focus_pane0(p);
    return p;
}

HWND tab_new_ex(HWND pane, int flags) {
    HWND recv = tab_restore_target ? tab_restore_target : win_get_framerec(pane) ? frame_active_pane(pane, 1) : pane;
    if (!recv) return nullptr;
    HWND tb = GetDlgItem(recv, ID_TABBAR);
    if (!tb) tb = win_create_child("texttabpane", recv, 0x1010000, ID_TABBAR);
    if (!tb) return nullptr;
    const uint32_t id = uint32_t(SendMessage(tb, WM_GETVAL, TB_FREE_ID, 0));
    if (!id) return nullptr;
    HWND tab = win_create_child("textpane", tb, 0x1010000, int(id));
    if (!tab) return nullptr;
    SendMessage(tb, WM_DOCOMMAND, (flags & 1) ? TB_SELECT : TB_ACTIVATE, id);
    return tab;
}

HWND tab_new(HWND pane) { return tab_new_ex(pane, 0); }

HWND tab_new_tool(HWND pane, int flags) {
    HWND tab = tab_new_ex(pane, flags);
    if (!tab) return nullptr;
    frame_set(tab, 626117, KIND_TOOL);  // body_kind
    if (!tab_restore_target && !frame_tool_target) {  // outside a session restore
        ShowWindow(tab, SW_HIDE);
        if (!(flags & 1)) PostMessage(tab, WM_ASYNCNOTIFY, kTakeFocus, 0);
    }
    return tab;
}

int frame_activate_tab(HWND frame, HWND tab) {
    if (!frame || !tab) return 0;
    HWND tb = GetDlgItem(frame_active_split(frame), ID_TABBAR);
    if (!tb) return 0;
    SendMessage(tb, WM_DOCOMMAND, TB_ACTIVATE, tab->id);
    return 1;
}

int frame_select_tab(HWND frame, HWND tab) { return frame_activate_tab(frame, tab); }

int view_in_editor_frame(HVIEW v) {
    FRAMEINFO* r = v && v->hwnd ? win_get_framerec(win_get_toplevel(v->hwnd)) : nullptr;
    return r && !(r->flags & FI_BY_KIND) ? 1 : 0;
}

int frame_by_kind(HWND frame) {
    FRAMEINFO* r = win_get_framerec(frame);
    return r && (r->flags & FI_BY_KIND) ? 1 : 0;
}
