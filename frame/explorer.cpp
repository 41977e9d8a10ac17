#include "frame/explorer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/filter.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framelookup.h"
#include "frame/framename.h"
#include "frame/hist.h"
#include "frame/indexview.h"
#include "frame/sidepane.h"
#include "frame/tabview.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "edit/searchroads.h"
#include "markup/cond.h"
#include "settings/cfgres.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/framecmd.h"
#include "ui/hooks.h"
#include "ui/menu.h"
#include "ui/menudef.h"
#include "ui/outline.h"
#include "ui/statmsg.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/view.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kGrowKey = 927200039;
constexpr uint32_t kStyleButtons = 23364658, kStylePlain = 23364611, kStyleTab = INDEX_STYLE;
constexpr uint32_t kRelayout = 899069, kAttach = 1985670, kSelectTab = 993427363;
constexpr uint32_t kPropClose = 5602046, kPropMenu = 810558014, kPropPlace = 27435137, kPropShowAll = 515017;
constexpr uint32_t kMenuCmd = 5652381, kPaneEvent = 5651084, kCloseNote = 5618849, kOtherNote = 927293526;
constexpr uint32_t kSizeNote = 626765, kRefresh = 10665476, kOptionsCmd = 378477583;
constexpr uint32_t kNoJumpFlag = 0x20000;
constexpr uint32_t kNoWork = 385172;
constexpr int kNotesChild = 30206;
constexpr int kHistoryShown = 10;

bool grows() { return (cfg_sys_int(kGrowKey) & 1) != 0; }

HVIEW view_at(HWND w) { return w ? view_of_window(w) : nullptr; }
HVIEW child(HWND parent, int id) { return parent ? view_at(GetDlgItem(parent, id)) : nullptr; }

// The tab window of a view: its parent.
HWND tab_of_view(HVIEW v) { return v && v->hwnd ? GetParent(v->hwnd) : nullptr; }

// The frame's current text view: the active tab's main view.
HVIEW current_view(EDITFRAME* f) { return f ? child(frame_active_tab(f), ID_MAINVIEW) : nullptr; }

uint32_t options_of(HVIEW list) { return list ? uint32_t(style_view_int(list, INDEX_OPTIONS)) : 0; }
void set_options(HVIEW v, uint32_t w) {
    if (HTEXT rec = v ? style_view_settings(v) : nullptr) rec_setint(rec, INDEX_OPTIONS, int32_t(w));
}

// Places the frame after its left edge moved by delta (negative: to the left).
void move_left_edge(EDITFRAME* f, int32_t delta) {
    RECT r{};
    GetWindowRect(f->window, &r);
    r.left += delta;
    frame_place(f->window, &r);
}
int32_t frame_width(EDITFRAME* f) {
    RECT r{};
    GetWindowRect(f->window, &r);
    return r.right - r.left;
}

// The caret's row: the caret layer moves the display line.
const DISPLINE* caret_entry(HVIEW list) {
    return list && list->displines ? view_line(list, list->caretdisp, 0) : nullptr;
}

// The document view jumps to the entry: its cursor to the entry's offset, the caret after it.
void goto_entry(HVIEW doc, const DISPLINE* e) {
    if (!doc || !doc->text || !e) return;
    view_lock_redraw(doc, VLR_BEGIN);
    vcmd_begin(doc);
    text_setcur(doc->text, int64_t(e->pos));
    caret_sync(doc);
    caret_show(doc);
    vcmd_end(doc, 0);
    view_lock_redraw(doc, VLR_END);
}

std::string field0(const std::string& line) { return line.substr(0, line.find('\t')); }

std::string history_line(HTEXT hist, int k) {
    const std::string all = text_string(hist);
    size_t at = 0;
    for (int i = 0; i < k && at != std::string::npos; i++) {
        at = all.find('\n', at);
        if (at != std::string::npos) at++;
    }
    if (at == std::string::npos || at >= all.size()) return {};
    size_t end = all.find('\n', at);
    std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void filter_by(HVIEW list, const char* text, uint32_t flags) {
    if (text && *text) vcmd_set_filter(list, text, flags);
    else vcmd_clear_filter(list);
}

}  // namespace

// ---- The frame Explorer ----

void frame_explorer_toggle(EDITFRAME* f, int64_t flags) {
    if (!f || !f->window) return;
    if (HWND ex = GetDlgItem(f->window, ID_FRAME_EXPLORER)) {
        if ((flags & FEX_OPEN_ONLY) || GetFocus() != ex) SetFocus(ex);
        else PostMessage(ex, WM_CLOSE, 0, 0);
        return;
    }
    HVIEW ex = view_create(nullptr, f->window, (flags & FEX_BUTTONS) ? kStyleButtons : kStylePlain, ID_FRAME_EXPLORER, 0);
    if (!ex) return;
    SetTimer(f->window, FEX_TIMER, FEX_TIMER_MS);
    if (flags & FEX_BUTTONS) {
        view_set_info(ex, kPropClose, 1);
        view_set_info(ex, kPropMenu, 1);
    }
    frame_explorer_setup(f);
    if (grows() && !(flags & FEX_OPEN_ONLY)) {
        const int32_t p = frame_side_pane_percent(f->window);
        move_left_edge(f, -(frame_width(f) * p / (100 - p)));
    } else {
        frame_cmd(f->window, kRelayout, 0);
    }
    view_reload(ex);
    outline_docs_refresh(ex, 1);
}

void frame_explorer_setup(EDITFRAME* f) {
    HVIEW ex = f ? child(f->window, ID_FRAME_EXPLORER) : nullptr;
    if (!ex) return;
    frame_cmd(f->window, kRelayout, 0);
    view_set_info(ex, VI_RANGE_X, -1);
    view_set_info(ex, VI_RANGE_XLAST, -1);
    view_set_info(ex, kPropPlace, SPP_LEFT);
    view_set_info(ex, kPropClose, 1);
    // The operation menu's button beside it: the mouse reaches the menu that no key opens here.
    view_set_info(ex, kPropMenu, 1);
    if (!win_hook_find(ex->hwnd, frame_explorer_hook)) win_hook_add(ex->hwnd, frame_explorer_hook, f);
}

int64_t frame_explorer_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    EDITFRAME* f = static_cast<EDITFRAME*>(data);
    HVIEW list = view_at(w);
    if (!f || !list) return 0;
    switch (msg) {
    case WM_SIZE:
        if (HWND notes = GetDlgItem(f->window, kNotesChild)) PostMessage(notes, WM_ASYNCNOTIFY, kSizeNote, 1);
        return 0;
    case WM_CLOSE: {
        if (HWND notes = GetDlgItem(f->window, kNotesChild)) PostMessage(notes, WM_CLOSE, 0, 0);
        // Renumbered first, so that a new Explorer can open at once.
        w->id = 0;
        if (grows()) move_left_edge(f, frame_width(f) * frame_side_pane_percent(f->window) / 100);
        else frame_cmd(f->window, kRelayout, 0);
        return 0;
    }
    case WM_KEYDOWN:
        if (wparam != 13) return 0;
        if (HVIEW v = current_view(f)) SetFocus(v->hwnd);
        return 1;
    case WM_ASYNCNOTIFY:
        if (uint32_t(wparam) == kCloseNote) {
            PostMessage(w, WM_CLOSE, 0, 0);
            return 1;
        }
        return uint32_t(wparam) == kRefresh ? 1 : 0;
    case WM_DOCOMMAND:
        if (uint32_t(wparam) != kMenuCmd || uint32_t(list->kind) != EXPLORER_KIND) return 0;
        explorer_menu(list, current_view(f));
        return 1;
    case WM_VIEWOP:
        switch (uint32_t(wparam)) {
        case kPropClose: PostMessage(w, WM_ASYNCNOTIFY, kCloseNote, 0); return 1;
        case kPaneEvent:
            if (uint32_t(lparam) == kCloseNote) PostMessage(w, WM_ASYNCNOTIFY, kCloseNote, 0);
            else if (uint32_t(lparam) == kOtherNote) SendMessage(w, WM_ASYNCNOTIFY, kOtherNote, 0);
            else return 0;
            return 1;
        case kPropMenu: explorer_menu(list, current_view(f)); return 1;
        case VEV_LINE_CHANGED: {
            const DISPLINE* e = caret_entry(list);
            HTEXT doc = outline_entry_doc(e);
            if (!e || !doc) return 0;
            HVIEW v = current_view(f);
            if (!v || v->text != doc) {
                if (HWND tab = frame_find_text_tab(f, doc)) {
                    frame_focus_pane(tab, 2);
                    frame_cmd(tab, kSelectTab, 0);
                    v = child(tab, ID_MAINVIEW);
                }
            }
            if (v && v->text == doc) goto_entry(v, e);
            return 0;
        }
        default: return 0;
        }
    default: return 0;
    }
}

HWND frame_find_text_tab(EDITFRAME* f, HTEXT text) {
    if (!f || !text) return nullptr;
    HWND tabs[256];
    const int n = frame_search_tabs(f, tabs, 256);
    for (int i = 0; i < n && i < 256; i++)
        if (HVIEW v = child(tabs[i], ID_MAINVIEW); v && v->text == text) return tabs[i];
    return nullptr;
}

// ---- The tab Explorer ----

HVIEW tab_explorer_toggle(EDITFRAME* f, HVIEW view, int flags) {
    if (!f) return nullptr;
    HWND tab = (flags & 1) ? tab_of_view(view) : frame_active_tab(f);
    HVIEW doc = child(tab, ID_MAINVIEW);
    TABVIEWDATA* d = doc ? tabview_get_data(doc) : nullptr;
    if (!doc || !doc->text) return nullptr;
    if (HVIEW ex = child(tab, ID_TAB_EXPLORER)) {
        if (GetFocus() != ex->hwnd) {
            SetFocus(ex->hwnd);
            return ex;
        }
        if (d) {
            std::free(d->explorer_entry);
            d->explorer_entry = nullptr;
            if (const DISPLINE* e = caret_entry(ex)) d->explorer_entry = strdup(index_entry_text(ex, e).c_str());
        }
        DestroyWindow(ex->hwnd);
        sel_begin(doc, 0);
        frame_cmd(tab, kRelayout, 0);
        SetFocus(doc->hwnd);
        return nullptr;
    }
    HVIEW ex = view_create(doc->text, tab, kStyleTab, ID_TAB_EXPLORER, 2);
    if (!ex) return nullptr;
    frame_cmd(tab, kAttach, reinterpret_cast<intptr_t>(ex->hwnd));
    view_set_info(ex, kPropClose, 1);
    view_set_info(ex, kPropMenu, 1);
    view_set_info(ex, kPropPlace, SPP_LEFT);
    view_set_info(ex, VI_RANGE_X, -1);
    view_set_info(ex, VI_RANGE_XLAST, -1);
    pane_set_percent(f, ex, d && d->explorer_percent ? d->explorer_percent : 20);
    const uint32_t opts = options_of(doc);
    set_options(ex, opts);
    ex->listflags |= kNoJumpFlag;
    view_set_info(ex, kPropShowAll, (opts & 0x40) ? 0 : 1);
    frame_cmd(tab, kRelayout, 0);
    win_hook_add(ex->hwnd, tab_explorer_hook, tab);
    view_reload(ex);
    if (d && d->explorer_entry) index_select_term(ex, doc->text, d->explorer_entry);
    // The document view stays the text's first view.
    HTEXT t = doc->text;
    if (t->view != doc) {
        for (HVIEW* p = &t->view; *p; p = &(*p)->nextview)
            if (*p == doc) {
                *p = doc->nextview;
                doc->nextview = t->view;
                t->view = doc;
                break;
            }
    }
    return ex;
}

int64_t tab_explorer_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    HWND tab = static_cast<HWND>(data);
    HVIEW list = view_at(w);
    HVIEW doc = child(tab, ID_MAINVIEW);
    if (!list) return 0;
    switch (msg) {
    case WM_KEYDOWN:
        if (wparam != 13) return 0;
        if (doc) SetFocus(doc->hwnd);
        return 1;
    case WM_DOCOMMAND:
        if (uint32_t(wparam) != kMenuCmd) return 0;
        explorer_menu(list, doc);
        return 1;
    case WM_VIEWOP:
        switch (uint32_t(wparam)) {
        case kPropClose:
            SetFocus(w);
            SendMessage(w, WM_VIEWOP, kPaneEvent, int64_t(EXPLORER_KIND));
            return 1;
        case VEV_LINE_CHANGED:
            if (const DISPLINE* e = caret_entry(list); e && doc) {
                // Terms (level 3) of a list that does not jump stay where they are.
                if (!((list->listflags & kNoJumpFlag) && e->level == 3)) goto_entry(doc, e);
            }
            return 0;
        case EXM_FILTER:
            if (doc) sel_begin(doc, 0);
            return 0;
        case kPropMenu: explorer_menu(list, doc); return 1;
        default: return 0;
        }
    default: return 0;
    }
}

// ---- The operation menu ----

std::string explorer_history_menu() {
    HTEXT hist = hist_open(FILTER_HISTORY, 0);
    if (!hist) return {};
    std::string out;
    for (int i = 0; i < kHistoryShown; i++) {
        const std::string line = history_line(hist, i);
        if (line.empty()) break;
        if (out.empty()) out = "--\n";
        char head[32];
        std::snprintf(head, sizeof head, "%u\t&%c ", unsigned(EXM_HISTORY + uint32_t(i)), i < 9 ? char('1' + i) : ' ');
        out += head + field0(line) + "\n";
    }
    text_free(hist);
    return out;
}

uint32_t explorer_menu(HVIEW list, HVIEW doc) {
    if (!list) return 0;
    HTEXT menu = menu_get_std(EXPLORER_KIND);
    if (!menu) return 0;
    text_gotoend(menu);
    text_addtext(menu, explorer_history_menu().c_str());
    uint32_t opts = options_of(list);
    menu_check(menu, EXM_OPT1, (opts & 0x1) != 0);
    menu_check(menu, EXM_OPT4, (opts & 0x4) != 0);
    menu_check(menu, EXM_OPT10, (opts & 0x10) != 0);
    menu_check(menu, EXM_OPT40, (opts & 0x40) == 0);
    const uint32_t cmd = menu_popup_simple(menu);
    text_free(menu);
    auto flip = [&](uint32_t bit) {
        opts ^= bit;
        set_options(list, opts);
        if (bit == 0x40) view_set_info(list, kPropShowAll, (opts & 0x40) ? 0 : 1);
        view_redraw(list);
        explorer_copy_options(doc, list);
    };
    switch (cmd) {
    case 0: return 0;
    case EXM_OPT10: flip(0x10); break;
    case EXM_OPT4: flip(0x4); break;
    case EXM_OPT1: flip(0x1); break;
    case EXM_OPT40: flip(0x40); break;
    case EXM_FILTER: {
        HTEXT cond = search_get_cond();
        if (!cond) break;
        rec_setint(cond, kNoWork, 0);
        if (HTEXT r = text_road_or(nullptr, search_roads.record_dialog, cond, EXM_FILTER)) {
            filter_by(list, rec_getstring(cond, SCF_FIND).c_str(), search_cond_flags(cond));
            text_free(r);
        }
        break;
    }
    case EXM_UNFILTER: vcmd_clear_filter(list); break;
    case EXM_COPY_INDEX:
        index_copy(list, doc);
        break;
    case EXM_REPLACE: {
        const DISPLINE* e = caret_entry(list);
        if (!e || !doc) break;
        HTEXT work = rec_new();
        if (!work) break;
        const std::string own = index_entry_text(list, e);
        rec_setint(work, kNoWork, 0);
        rec_setint(work, EXPLORER_KIND, 1);
        rec_settext(work, SCF_FIND, own.c_str());
        rec_settext(work, SCF_REPLACE, own.c_str());
        if (HTEXT r = text_road_or(nullptr, search_roads.record_dialog, work, EXM_REPLACE)) {
            index_replace(list, doc, work);
            text_free(r);
        }
        text_free(work);
        break;
    }
    default:
        if (cmd >= EXM_HISTORY && cmd < EXM_HISTORY + kHistoryShown) {
            if (HTEXT hist = hist_open(FILTER_HISTORY, 0)) {
                const std::string line = history_line(hist, int(cmd - EXM_HISTORY));
                text_free(hist);
                filter_by(list, field0(line).c_str(), 256);
            }
        } else {
            vcmd_send(list, cmd);
        }
        break;
    }
    return cmd;
}

void explorer_copy_options(HVIEW doc, HVIEW list) {
    if (!doc || !list) return;
    set_options(doc, options_of(list));
    vcmd_send(doc, kOptionsCmd);
}

void filter_history_add(HTEXT cond) {
    if (!cond) return;
    const std::string find = rec_getstring(cond, SCF_FIND);
    if (find.empty()) return;
    HTEXT hist = hist_open(FILTER_HISTORY, HO_CHANGE);
    if (!hist) return;
    const std::string line = find + "\t" + std::to_string(int32_t(rec_getint(cond, SCF_FFIND)));
    hist_add_ex(hist, line.c_str(), HA_FIELD);
    hist_save(hist);
    text_free(hist);
}
