#include "frame/framewnd.h"

#include "settings/printset.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "text/winfile.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/vcmdexec.h"
#include "frame/app.h"
#include "frame/apptarget.h"
#include "frame/editframe.h"
#include "frame/mailroads.h"
#include "frame/resume.h"
#include "frame/tabview.h"
#include "frame/frameapp.h"
#include "frame/framebars.h"
#include "frame/frameauto.h"
#include "frame/framelist.h"
#include "frame/framelookup.h"
#include "frame/framemenu.h"
#include "frame/framename.h"
#include "frame/frameopen.h"
#include "frame/framequit.h"
#include "frame/framesearch.h"
#include "frame/framestrcmd.h"
#include "frame/frametabcmd.h"
#include "frame/frametitle.h"
#include "frame/toolbar.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/rec.h"
#include "markup/styleview.h"
#include "markup/textstyle.h"
#include "edit/searchroads.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "view/viewkind.h"
#include "settings/cfg.h"
#include "view/pdfroads.h"
#include "frame/sidepane.h"
#include "settings/cfgsys.h"
#include "text/format.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/undo.h"
#include "ui/autosave.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "ui/outline.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewnotify.h"
#include "view/viewpane.h"
#include "edit/vctx.h"

namespace {

// Control ids of the frame's and the tab's windows.
enum : int {
    ID_FKEYBAR = 30010,
    ID_FRAME_EXPLORER = 30026,
    ID_COMPANION = 30199,
    ID_SIDELIST = 30202,
    ID_TAB_EXPLORER = 30203,
    ID_MAIL_FIRST = 30218,
    ID_MAIL_LAST = 30221,
    ID_MAIL_BODY = 30223,
};

// Keys, events and commands.
enum : uint32_t {
    kTitleRefresh = 34038581,
    kSettingsChanged = 191806999,
    kModifiedChanged = 238808,
    kFirstChange = 15318928,
    kStartAutosave = 211866917,
    kNewWindowNotice = 856023590,
    kRelayout = 899069,
    kActivateTab = 27595204,
    kRefreshCaptions = 10665476,
    kOk = 551,
    kOkCommand = 9077382,
    kNewWindow = 18347,
    kResumeNotice = 26506,
    kNameList = 378489728,
    kViewOpPass = 627245152,
    kMenuSearch = 943213586,
    kEditorKind = 309495726,
    kHelpKind = 380176,
    kResumeKey = 432615826,
    kQuitAsk = 155568,
    kPositionPath = 10732649,
    kPositionKind = 556,
    kPositionAt = 1458,
    kPosChanged = 10639026,
    kPosRelayout = 257888496,
    kExplorerSetting = 25769796,
    kSchedKey = 244484177,
    kSave = 888557,
};

constexpr char kDefaultResume[] = "qkcfg://resume.tpj";

HVIEW view_of(HWND w) { return w ? view_of_window(w) : nullptr; }

// The current tab window, and its main and current views.
HWND cur_tab(EDITFRAME* f) { return frame_viewwnd(f); }
HVIEW main_view(EDITFRAME* f) {
    HWND tab = cur_tab(f);
    if (!tab) return nullptr;
    if (HVIEW v = view_of(GetDlgItem(tab, ID_MAINVIEW))) return v;
    return view_of(tab);
}
HVIEW cur_view(EDITFRAME* f) {
    HWND tab = cur_tab(f);
    if (!tab) return nullptr;
    if (HVIEW v = tab_view(tab)) return v;
    return view_of(tab);
}

// The path of a query: a text or a string, in native form; empty when there is none.
std::string query_path(int64_t lparam) {
    const void* p = reinterpret_cast<const void*>(lparam);
    if (!p) return {};
    char* n = text_nativepath(p);
    std::string s = n ? n : "";
    std::free(n);
    return s;
}

// The view shows the file: names compare by bytes after normalising, since names on this
// platform differ by case.
bool view_has_path(HVIEW v, const std::string& path) {
    return v && v->text && v->text->hasfile && v->text->filename && !path.empty() && path == v->text->filename;
}

// The frame's own resume file, or null.
const char* own_resume(EDITFRAME* f) {
    if (!f->resume_path || std::strcmp(f->resume_path, kDefaultResume) == 0) return nullptr;
    return f->resume_path;
}

// ---- WM_DESTROY ----

void close_owned(EDITFRAME* f) {
    HTEXT own = f->owned_windows;
    if (own) {
        rec_setptr(own, kEditorKind, nullptr);
        const char* s = text_cstr(own);
        const std::string body = s ? std::string(s, size_t(text_len(own))) : std::string();
        size_t at = 0;
        while (at < body.size()) {
            size_t e = body.find('\n', at);
            if (e == std::string::npos) e = body.size();
            std::string line = body.substr(at, e - at);
            at = e + 1;
            const size_t tab = line.find('\t');
            const std::string value = tab == std::string::npos ? line : line.substr(tab + 1);
            HTEXT t = rec_parsehtext(value.c_str());
            if (!t || !text_ishandle(t)) continue;
            if (HWND w = static_cast<HWND>(rec_getptr(t, 829)); w && IsWindow(w)) PostMessage(w, WM_CLOSE, 0, 0);
        }
    }
    text_free(f->owned_windows);
    text_free(f->owned_windows_aux);
    f->owned_windows = f->owned_windows_aux = nullptr;
}

void destroy(EDITFRAME* f) {
    close_owned(f);
    if (!(f->flags & EF_PLACED_ONCE)) frame_kind_placement(f, 1);
    editframe_unlink(f);
    if (editframe_last_active == f) editframe_last_active = nullptr;
    text_free(f->menu_text);
    text_free(f->menu_states);
    text_free(f->name_list);
    std::free(f->resume_path);
    std::free(f);
    if (autosave_cleanup_due(kSchedKey)) text_road(mail_roads.trash_purge, 333581u);
}

// ---- WM_SETFOCUS ----

int64_t set_focus(HWND w, EDITFRAME* f) {
    HVIEW v = view_last_active(cur_tab(f), 0);
    if (!v) return 0;
    if (HVIEW ex = view_of(GetDlgItem(w, ID_FRAME_EXPLORER)))
        if (ex->pane.activetick && int32_t(ex->pane.activetick - v->pane.activetick) > 0) v = ex;
    SetFocus(v->hwnd);
    PostMessage(w, WM_CHILDNOTIFY, kTitleRefresh, 0);
    return 1;
}

// ---- WM_CLOSE ----

// Asks about every modified text of the frame as closing would, saving on yes, and closes
// nothing: 2 when each was agreed (saved or given up), 1 at a cancel or a failed save. The tabs
// stay, so none of closing's own steps is taken: each keeps its auto-save copy and record.
int64_t ask_only(EDITFRAME* f) {
    HWND w = f->window;
    std::vector<HWND> tabs;
    if (!(f->flags & EF_DOCUMENT)) {
        if (HWND t = frame_get_viewwnd(w)) tabs.push_back(t);
    } else {
        if (HWND cur = cur_tab(f)) tabs.push_back(cur);
        for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++) {
            HWND pane = frame_split_pane(w, id);
            HWND bar = pane ? GetDlgItem(pane, ID_TABBAR) : nullptr;
            for (HWND t = bar ? GetWindow(bar, GW_CHILD) : nullptr; t; t = GetWindow(t, GW_HWNDNEXT)) {
                const int cid = int(GetWindowLong(t, GWL_ID));
                if (cid >= 40000 && cid <= 49999 && std::find(tabs.begin(), tabs.end(), t) == tabs.end()) tabs.push_back(t);
            }
        }
    }
    frame_tabs_walk(f, WALK_CLEAR_ASKED, nullptr, 0);
    for (HWND tab : tabs) {
        // A question runs a modal loop: the frame or the tab may be gone after it.
        if (frame_find(w) != f) return 1;
        if (!IsWindow(tab)) continue;
        HVIEW v = tab_view(tab);
        if (!v) v = view_of(tab);
        HTEXT t = v ? v->text : nullptr;
        // Tool tabs are not asked: asking them would close them.
        if (!t || !t->modified || (t->b32 & TEXT_ASKED_ANY)) continue;
        // A document that stays open in another frame loses nothing here.
        if (!(f->flags & EF_DOCUMENT) && frame_doc_shown_elsewhere(f, tab)) continue;
        t->b32 |= TEXT_ASKED;
        int answer = 6;
        if (!(v->viewflags & 0x10)) {
            if (f->kind == FK_MODAL) continue;
            tab_autosave(f, tab, ASE_STORE);
            // "「%s」は変更されています。\n保存しますか？"
            const int r = msgbox(2,
                                 "\x81u%s\x81v\x82\xCD\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81"
                                 "B\n\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H",
                                 frame_text_name(t));
            answer = r == 556626173 ? 6 : r;
        }
        if (answer == 2) return 1;
        if (answer != 6) continue;
        if (frame_find(w) != f || !IsWindow(tab) || tab_view(tab) != v) return 1;
        text_addref(t);
        vcmd_exec(v, kSave);
        const bool left = t->modified != 0;
        text_free(t);
        if (left) return 1;  // the save failed or was cancelled
    }
    return frame_find(w) == f ? 2 : 1;
}

int64_t close_request(EDITFRAME* f, int64_t mode) {
    switch (mode) {
    case FCM_SILENT: return 0;
    case FCM_ASK: return frame_query_close(f, 0) ? 0 : 1;
    case FCM_NO_SESSION: return frame_query_close(f, FCLOSE_NOSESSION) ? 0 : 1;
    case FCM_ONLY_ASK: return ask_only(f);
    default: return frame_query_close(f, 0) ? 0 : 1;
    }
}

// ---- WM_TIMER ----

void scroll_caret(EDITFRAME* f, bool centre) {
    HVIEW v = main_view(f);
    if (!v) return;
    auto place = [centre](HVIEW view) {
        if (centre) caret_center(view);
        else caret_set_row(view, 0);
    };
    place(v);
    if (HVIEW pane = outline_find_pane(v)) {
        caret_sync(pane);
        place(pane);
    }
}

void on_timer(HWND w, EDITFRAME* f, uint64_t id) {
    switch (id) {
    case 101: frame_autosave_tabs(f); break;
    case 102:
        KillTimer(w, 102);
        PostMessage(w, WM_DOCOMMAND, kMenuSearch, 0);
        PostMessage(w, WM_DOCOMMAND, 846328, 0);
        break;
    case 103:
    case 104:
        KillTimer(w, int32_t(id));
        scroll_caret(f, id == 104);
        break;
    case 105: {
        HVIEW ex = view_of(GetDlgItem(w, ID_FRAME_EXPLORER));
        if (!ex) {
            KillTimer(w, 105);
        } else if (outline_sync_caret(ex)) {
            KillTimer(w, 105);
            SetTimer(w, 106, 200);
        }
        break;
    }
    case 106: {
        HVIEW ex = view_of(GetDlgItem(w, ID_FRAME_EXPLORER));
        if (!ex) KillTimer(w, 106);
        else if (!(ex->listflags & 0x2)) outline_sync_caret(ex);
        break;
    }
    case 107:
        KillTimer(w, 107);
        if (!app_any_modified() && msgbox_yesno("%s", FRAME_ASK_QUIT) == 6) PostMessage(w, WM_DOCOMMAND, kQuitAsk, FCM_SILENT);
        break;
    case 110:
        KillTimer(w, 110);
        frame_menu_keys(f, nullptr);
        break;
    default: break;
    }
}

// ---- WM_ASYNCNOTIFY ----

// One step of the close and save chain. The frame may be gone when this returns.
int64_t chain_step(HWND w, EDITFRAME* f, uint32_t event) {
    f->flags |= EF_CLOSE_REQUESTED;
    bool ok = true;
    switch (event) {
    case FCHAIN_CLOSE: ok = frame_query_close(f, 0) != 0; break;
    case FCHAIN_CLOSE_NOSESSION: ok = frame_query_close(f, FCLOSE_NOSESSION) != 0; break;
    case FCHAIN_SAVE_CLOSE:
        // A save may run a modal loop in which the frame goes: then it is not asked.
        ok = frame_save_modified(f) && frame_find(w) == f && frame_query_close(f, 0);
        break;
    case FCHAIN_SAVE: ok = frame_save_modified(f) != 0; break;
    default: break;
    }
    if (!ok) return 1;  // the chain stops at this frame
    Sleep(50);
    for (HWND o = app_first_window(); o; o = app_next_window(o)) {
        if (o == w || SendMessage(o, WM_GETVAL, FRAME_CLEAR_CLOSE, 0) != 1) continue;
        PostMessage(o, WM_ASYNCNOTIFY, event, 0);
        break;
    }
    if (event != FCHAIN_SAVE) SendMessage(w, WM_CLOSE, 0, FCM_SILENT);
    return 1;
}

int64_t async_notice(HWND w, EDITFRAME* f, uint64_t event, int64_t lparam) {
    switch (event) {
    case kResumeNotice:
        frame_write_session(f, nullptr, 0);
        return 1;
    case 264728: PostMessage(w, WM_CLOSE, 0, 0); return 0;
    case FRAME_CLEAR_CLOSE:
        if (lparam & 1) f->flags |= EF_CLOSE_REQUESTED;
        else f->flags &= ~EF_CLOSE_REQUESTED;
        return 0;
    case kSettingsChanged:
        if (HVIEW g = view_of(GetDlgItem(w, ID_FKEYBAR))) {
            if (cfg_sys_int(997999563) == 2) g->createstyle |= 0x4;
            else g->createstyle &= ~0x4u;
            vcmd_fkey_bar(g, 1);
        }
        return 0;
    case kNameList: {
        auto* t = reinterpret_cast<HTEXT>(lparam);
        if (!t || !text_ishandle(t)) return 0;
        text_clear(t);
        HTEXT old = f->name_list;
        f->name_list = t;
        const int64_t listed = frame_tabs_walk(f, WALK_LIST_PATHS, nullptr, 16).result;
        f->name_list = old;
        return listed > 0 ? 2 : 0;
    }
    case FCHAIN_CLOSE:
    case FCHAIN_CLOSE_NOSESSION:
    case FCHAIN_SAVE_CLOSE:
    case FCHAIN_SAVE: return chain_step(w, f, uint32_t(event));
    default: return 0;
    }
}

// ---- Divider drags ----

void sash_move(HWND w, EDITFRAME* f, uint32_t msg, uint64_t wparam, int64_t lparam) {
    HWND dragged = reinterpret_cast<HWND>(lparam);
    HVIEW dv = dragged && IsWindow(dragged) ? view_of(dragged) : nullptr;
    if (!dv) return;
    const int axis = msg == WM_SASHMOVEH ? 0 : 1;
    const VIEWBAR& rec = dv->bars[axis];
    int64_t first = rec.dragstart, last = rec.dragend;
    if (!(rec.trackparent & 1)) {
        // A drag of the view's own edge bar: the range its record took at the press.
        const VIEDGE& e = dv->vi.edge[axis];
        if (!(e.bits & VIE_DRAG)) return;
        first = e.min, last = e.max;
    }
    if (last == first) return;
    const int64_t pos = int32_t(uint32_t(wparam));
    HWND tab = cur_tab(f);
    HVIEW mv = main_view(f);
    TABVIEWDATA* d = mv ? tabview_get_data(mv) : nullptr;
    if (tab && dragged == GetDlgItem(tab, ID_SIDELIST)) {
        const int32_t pct = frame_drag_percent(frame_pane_placement(f, mv, dv), pos, first, last);
        if (d) d->pane_percent = pct;
        pane_set_percent(f, dv, pct);
    } else if (tab && dragged == GetDlgItem(tab, ID_TAB_EXPLORER)) {
        const int32_t pct = frame_drag_percent(26476, pos, first, last);
        if (d) d->explorer_percent = pct;
        pane_set_percent(f, dv, pct);
    } else if (dragged == GetDlgItem(w, ID_FRAME_EXPLORER)) {
        const int32_t pct = frame_drag_percent(26476, pos, first, last);
        if (HTEXT rec = cfg_sys_record()) {
            if (!rec_has(rec, kExplorerSetting) || rec_getint(rec, kExplorerSetting) != pct) {
                rec_setint(rec, kExplorerSetting, pct);
                text_saveifdirty(rec);
            }
            text_free(rec);
        }
    } else {
        return;
    }
    frame_cmd(w, kRelayout, 0);
}

// ---- WM_MENUSTATE ----

bool g_in_menustate = false;

void menu_state(EDITFRAME* f, int64_t lparam) {
    auto* menu = reinterpret_cast<HTEXT>(lparam);
    if (!menu || !text_ishandle(menu) || g_in_menustate) return;
    // The states below notify the view, which may hand the notice up to this frame again.
    g_in_menustate = true;
    if (menu_find(menu, kMenuSearch)) {
        HVIEW v = cur_view(f);
        if (!v) menu_enable(menu, MENU_ALL, 0);
        else if (!menu_enabled(menu, kMenuSearch)) menu_enable(menu, MENU_ALL, 1);
    }
    frame_menu_sections(nullptr, menu, FMENU_RECENT, f);
    frame_menu_sections(nullptr, menu, FMENU_WINDOWS, f);
    frame_menu_states(f, menu);
    g_in_menustate = false;
}

// ---- WM_GETVAL ----

// The whole window handle as the message's result: a hook answers 32 bits.
int64_t answer_handle(HWND w, HWND h) {
    SendMessage(w, WM_HOOKSETFLAG, 0, reinterpret_cast<int64_t>(h));
    return 1;
}

int64_t send_block(HWND w, HWND to, uint32_t key, const void* bytes, uint32_t size) {
    COPYDATA cd{key, size, bytes};
    if (to && IsWindow(to)) win_send_ptr(to, WM_COPYDATA, reinterpret_cast<uint64_t>(w), &cd);
    return 2;
}

int64_t file_query(HWND w, EDITFRAME* f, uint32_t key, int64_t lparam) {
    if (f->flags & EF_RESTORING) return 1;
    const bool by_path = key == APPQ_SHOWS || key == APPQ_SHOWS_SELECT;
    std::string path;
    const void* data = reinterpret_cast<const void*>(lparam);
    if (by_path) {
        path = query_path(lparam);
        if (path.empty()) return 1;
        data = path.c_str();
    }
    if (f->flags & EF_DOCUMENT) {
        auto ask = [&](HWND pane) -> intptr_t { return pane ? frame_tab_walk(pane, key, data, nullptr) : 0; };
        if (by_path)
            if (intptr_t r = ask(frame_active_split(w))) return r == 1 ? 2 : r;
        int64_t sum = 0, top = 0;
        for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++) {
            const intptr_t r = ask(frame_split_pane(w, id));
            if (key == FTW_COUNT) sum += r;
            else if (key == FTW_MAX_UNTITLED) top = std::max<int64_t>(top, r);
            else if (r) return r == 1 ? 2 : r;
        }
        if (key == FTW_MAX_UNTITLED) return top ? top + 2 : 1;
        if (key == FTW_COUNT) return sum + 2;
        return 1;
    }
    if (key == FTW_MAX_UNTITLED) {
        const int a = frame_untitled_answer(f);
        return a > 2 ? a : 1;
    }
    if (key == FTW_COUNT) return 3;
    if (!by_path) return 1;
    if (!view_has_path(main_view(f), path)) return 1;
    if (key == APPQ_SHOWS_SELECT) SetForegroundWindow(w);
    return 2;
}

int64_t position_notice(HWND w, EDITFRAME* f, int64_t lparam) {
    if (f->flags & EF_RESTORING) return 1;
    auto* rec = reinterpret_cast<HTEXT>(lparam);
    if (!rec || !text_ishandle(rec)) return 1;
    const char* p = rec_gettext(rec, kPositionPath);
    const std::string path = p ? query_path(reinterpret_cast<int64_t>(p)) : std::string();
    if (path.empty()) return 1;
    HVIEW v = nullptr;
    if (f->flags & EF_DOCUMENT) {
        for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5 && !v; id++)
            if (HWND pane = frame_split_pane(w, id))
                v = view_of(reinterpret_cast<HWND>(frame_tab_walk(pane, FTW_VIEWWND, path.c_str(), nullptr)));
    } else if (HVIEW m = main_view(f); view_has_path(m, path)) {
        v = m;
    }
    if (!v || !v->text) return 1;
    const int64_t at = std::clamp<int64_t>(rec_getint(rec, kPositionAt), 0, text_len(v->text));
    switch (uint32_t(rec_getint(rec, kPositionKind))) {
    case kPosChanged: view_text_changed(v->text, text_physpos(v->text, at), 0, 0); break;
    case kPosRelayout: {
        // Only a line already laid out is cut; a later one is built when asked for anyway.
        const int64_t line = view_line_total(v) > 0 ? view_line_find(v, at, 1) : 0;
        if (line > 0) {
            view_layout_truncate(v, line);
            view_redraw(v);
        }
        break;
    }
    default: break;
    }
    return 2;
}

int64_t get_value(HWND w, EDITFRAME* f, uint64_t key, int64_t lparam) {
    switch (uint32_t(key)) {
    case kModifiedChanged:
        frame_tabs_walk(f, WALK_CLEAR_ASKED, nullptr, 0);
        return frame_tabs_walk(f, WALK_ALL_SAVED, nullptr, 0).result ? 1 : 2;
    case 748301: return answer_handle(w, cur_tab(f));
    case 1038299: {
        HVIEW v = cur_view(f);
        return answer_handle(w, v ? v->hwnd : nullptr);
    }
    case FRAME_CLEAR_CLOSE: return (f->flags & EF_CLOSE_REQUESTED) ? 2 : 1;
    case 8601705: return frame_is_tabbed(f) ? 2 : 0;
    case APPQ_ISKIND: {
        const uint32_t kind = uint32_t(lparam);
        if (f->kind == kHelpKind) return kind == kHelpKind ? 2 : 1;
        if (kind == kEditorKind || (kind == kHelpKind && (f->flags & EF_DOCUMENT))) return 2;
        return 1;
    }
    case APPQ_SESSION: {
        const std::string want = query_path(lparam);
        const std::string own = f->resume_path ? query_path(reinterpret_cast<int64_t>(f->resume_path)) : std::string();
        return !own.empty() && own == want ? 2 : 1;
    }
    case 188556772: return 1;
    case VAL_APPKIND: return kEditorKind;
    case kResumeKey: {
        const char* p = own_resume(f);
        return send_block(w, reinterpret_cast<HWND>(lparam), kResumeKey, p, p ? uint32_t(std::strlen(p) + 1) : 0);
    }
    case 998183146: {
        auto* rec = reinterpret_cast<HTEXT>(lparam);
        if (rec && text_ishandle(rec)) {
            const char* p = own_resume(f);
            rec_settext(rec, kResumeKey, p ? p : "");
        }
        return 2;
    }
    case 912422:
    case 123155644:
    case 1406497523: {
        HTEXT t = text_new();
        if (!t) return 2;
        for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++) pane_tab_list(w, id, t, uint32_t(key));
        send_block(w, reinterpret_cast<HWND>(lparam), uint32_t(key), text_cstr(t), uint32_t(text_len(t)));
        text_free(t);
        return 2;
    }
    case FTW_COUNT:
    case APPQ_SHOWS_SELECT:
    case APPQ_SHOWS:
    case FTW_BY_STYLE:
    case FTW_MAX_UNTITLED: return file_query(w, f, uint32_t(key), lparam);
    case APPQ_CONTENT: return position_notice(w, f, lparam);
    default: return 0;
    }
}

// ---- WM_CHILDCMD ----

int64_t child_command(HWND w, EDITFRAME* f, uint32_t cmd, int64_t lparam) {
    HWND sender = reinterpret_cast<HWND>(lparam);
    if (sender && !IsWindow(sender)) sender = nullptr;
    HVIEW sv = view_of(sender);
    switch (cmd) {
    case 19894:
    case 716494:
    case 25760758:
    case 927995062:
    case 928082722: frame_outline_pane(f, sv, outline_state_cmd(cmd), 1); return 1;
    case FRAMECMD_NEXT_TAB:
    case FRAMECMD_PREV_TAB:
    case FRAMECMD_REPLACED_TAB: frame_search_next_tab(f, cmd); return 1;
    case FRAMECMD_ALLTABS_START: frame_mark_other_tabs(f); return 1;
    case 24777:
    case 793202995:
        if (sv) {
            frame_cmd(GetParent(sv->hwnd), kActivateTab, 0);
            if (HWND fw = win_get_frame(sv->hwnd)) SendMessage(fw, WM_DOCOMMAND, cmd, 0);
            return 1;
        }
        break;
    default: break;
    }
    const int id = sender ? int(GetWindowLong(sender, GWL_ID)) : 0;
    if (id >= ID_MAIL_FIRST && id <= ID_MAIL_LAST && cmd == kOkCommand && sv) {
        SetFocus(sv->hwnd);
        return 1;
    }
    if (id == ID_MAIL_BODY) {
        SendMessage(sender, WM_DOCOMMAND, cmd == 438 || cmd == kOkCommand ? 5652381 : cmd, 0);
        return 1;
    }
    if (frame_linked_cmd(f, cmd, lparam) || frame_app_cmd(f, cmd, 0) || frame_view_cmd(f, cur_view(f), cmd, lparam))
        return 1;
    return 0;
}

// ---- WM_DOCOMMAND ----

int64_t do_command(HWND w, EDITFRAME* f, uint32_t cmd, int64_t arg) {
    if (cmd == kOk) cmd = kOkCommand;
    if (frame_linked_cmd(f, cmd, arg)) return 0;  // the window's own procedure still sees it
    if (frame_app_cmd(f, cmd, arg)) return 1;
    HVIEW v = cur_view(f);
    if (!v) {
        switch (cmd) {
        case kNewWindow: app_open_file(nullptr, nullptr); return 1;
        case 264728:
        case 5618849:
        case 202278583: PostMessage(w, WM_CLOSE, 0, 0); return 1;
        case 11073481:
        case 1406497523: frame_bars_cmd(w, cmd, 0); return 1;
        case 12604194: {
            HTEXT folder = cfg_doc_folder();
            HTEXT sw = text_new();
            if (sw) text_printf(sw, "-%id.es", 350116);
            if (folder) app_open_in_kind(folder, sw, 10513350);
            text_free(sw);
            text_free(folder);
            return 1;
        }
        case 25947740:
            text_road_or<HWND>(nullptr, mail_roads.open_text_box, nullptr, FILER_OPEN_KIND_TEXTBOX);
            return 1;
        default: return 0;
        }
    }
    HTEXT t = v->text;
    switch (cmd) {
    case 399: view_reload_file(v, arg, -1); return 1;
    case 395084957: view_reload_file(v, -1, arg); return 1;
    case kPosChanged:
        if (t) view_text_changed(t, text_physpos(t, std::clamp<int64_t>(arg, 0, text_len(t))), 0, 0);
        return 1;
    case 551848735: {
        // The text type named in the view's settings record, by name or record id.
        HTEXT sc = v->stylechoice;
        const char* name = sc ? rec_gettext(sc, 551848735) : nullptr;
        const char* alt = sc ? rec_gettext(sc, 192410911) : nullptr;
        if (t && ((name && *name) || (alt && *alt))) {
            RECID id{};
            if (name && *name && !cfg_rec_find_id(CFGKIND_FILE, name, &id)) rec_idparse(&id, name);
            if (view_text_kind(t) == 1) style_set_text_type(v, &id);
            else style_assign(t, &id, v);
        }
        return 1;
    }
    case 551952347:
        style_view_reset(v);
        view_apply_settings(v, 0);
        return 1;
    case 15324572:
        print_settings_reset(v);
        print_relayout(v);
        return 1;
    case 974460359:
        if (t && t->undo) {
            undo_disable(t);
            // Each style the document does not embed yet is embedded as chosen now.
            for (uint32_t kind : {CFGKIND_FILE, CFGKIND_VIEW, CFGKIND_PRINT, CFGKIND_PARA, CFGKIND_COLOR}) {
                const uint32_t key = cfg_style_key(v, kind, 1, CFG_STYLE_RECIDKEY);
                if (key && v->stylechoice && !rec_has(v->stylechoice, key))
                    cfg_embed_current(v, kind, CFG_STYLE_RECIDKEY, key, v->stylechoice);
            }
            text_road(pdf_roads.save_settings, v, t);
            t->modified = 0;
            undo_enable(t);
        }
        break;
    default: break;
    }
    if (int64_t r = frame_view_cmd(f, v, cmd, arg)) return r;
    HVIEW target = v;
    HVIEW focus = win_focus_view();
    if (focus && focus != v) {
        const bool list_cmd = cmd == 1154290829 || cmd == 1154288468 || cmd == 1157325524 || cmd == 1115826305;
        if (focus->kind == 40 && list_cmd) target = focus;
        else SetFocus(v->hwnd);
    } else if (!focus) {
        SetFocus(v->hwnd);
    }
    return frame_send_view_cmd(f, target, cmd, arg);
}

// ---- WM_CHILDNOTIFY ----

void child_notice(HWND w, EDITFRAME* f, uint64_t event, int64_t lparam) {
    switch (uint32_t(event)) {
    case kTitleRefresh: frame_title_update(f); break;
    case kSettingsChanged: frame_bars_rebuild(f); break;
    case kModifiedChanged: {
        HWND tab = cur_tab(f);
        HVIEW mv = main_view(f);
        if (tab && mv && reinterpret_cast<HWND>(lparam) == mv->hwnd) tab_autosave(f, tab, kModifiedChanged);
        if (HWND bar = tab ? GetParent(tab) : nullptr; bar && win_is_tabbar(bar))
            PostMessage(bar, WM_DOCOMMAND, kRefreshCaptions, 0);
        break;
    }
    case kFirstChange: {
        HWND vw = reinterpret_cast<HWND>(lparam);
        HVIEW v = vw && IsWindow(vw) ? view_of(vw) : nullptr;
        TABVIEWDATA* d = v ? tabview_get_data(v) : nullptr;
        // A text past the auto-save limit is never copied: it gets no record either.
        const int limit = autosave_limit_mb();  // negative: no size limit
        if (d && !d->autosave && v->text && v->text->undo &&
            (limit < 0 || text_len(v->text) / (1024 * 1024) <= limit))
            d->autosave = autosave_new(v->text);
        break;
    }
    case kStartAutosave:
        if (reinterpret_cast<HWND>(lparam) == w) SetTimer(w, 101, 500);
        break;
    case kNewWindowNotice: PostMessage(w, WM_DOCOMMAND, kNewWindow, 0); break;
    default: break;
    }
}

}  // namespace

int32_t frame_drag_percent(uint32_t side, int64_t pos, int64_t first, int64_t last) {
    const int64_t range = last - first;
    if (range == 0) return 0;
    int64_t pct;
    switch (side) {
    case 26476:
    case 566588: pct = (pos - first) * 100 / range; break;
    case 30662372:
    case 147086185: pct = (range - (pos - first)) * 100 / range; break;
    default: return 0;
    }
    // A pointer past the divider's range ends gives the whole or none of the share.
    return int32_t(std::clamp<int64_t>(pct, 0, 100));
}

namespace {

int64_t dispatch(HWND w, EDITFRAME* f, uint32_t msg, uint64_t wparam, int64_t lparam) {
    switch (msg) {
    case WM_DESTROY:
        destroy(f);
        // The window's own teardown runs after the hooks.
        return 0;
    case WM_SETFOCUS: return set_focus(w, f);
    case WM_CLOSE: return close_request(f, lparam);
    case WM_TIMER: on_timer(w, f, wparam); return 0;
    case WM_ASYNCNOTIFY: return async_notice(w, f, wparam, lparam);
    case WM_VIEWOP:
        if (wparam == kViewOpPass)
            if (HVIEW v = cur_view(f)) SendMessage(v->hwnd, WM_VIEWOP, wparam, lparam);
        return 0;
    case WM_SASHMOVEV:
    case WM_SASHMOVEH: sash_move(w, f, msg, wparam, lparam); return 0;
    case WM_MENUSTATE: menu_state(f, lparam); return 0;
    case WM_GETVAL: return get_value(w, f, wparam, lparam);
    case WM_CHILDCMD: return child_command(w, f, uint32_t(wparam), lparam);
    case WM_CHILDNOTIFY: child_notice(w, f, wparam, lparam); return 0;
    case WM_STRCMD: return frame_strcmd(f, wparam, lparam);
    case WM_DOCOMMAND: return do_command(w, f, uint32_t(wparam), lparam);
    default: return 0;
    }
}

}  // namespace

int64_t frame_wndproc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    auto* f = static_cast<EDITFRAME*>(data);
    if (!f || f->window != w) return 0;
    const int64_t r = dispatch(w, f, msg, wparam, lparam);
    // A whole handle answered to a query nested in this message stays in the chain's result
    // value: the answer given here replaces it.
    const bool handle = msg == WM_GETVAL && (wparam == 748301 || wparam == 1038299);
    if (r && !handle && IsWindow(w)) SendMessage(w, WM_HOOKSETFLAG, 0, r);
    return r;
}
