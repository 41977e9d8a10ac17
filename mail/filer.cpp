// The filer window's hook on its frame: list events, timers, pane-edge drags, menu marks,
// the title, the path view and the freeing of the state.
#include "mail/filer.h"
#include "mail/fileritem.h"

#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/fileutil.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "edit/caret.h"
#include "edit/viewinfo.h"
#include "edit/viewstr.h"
#include "frame/keytab.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "mail/mbx.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "markup/cond.h"
#include "settings/cfg.h"
#include "settings/winpos.h"
#include "text/text.h"
#include "text/format.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewwnd.h"

namespace {

constexpr char kMailTitle[] = "VI ZIDADI ruv Uvi";
constexpr char kLowDisk[] = "\x8B\xF3\x82\xAB\x82\xAA" "2MB\x82\xF0\x90\xD8\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
constexpr char kNoBackup[] =
    "\x82\xB1\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8E\xA9\x93\xAE\x95\xDB\x91\xB6\x82\xCC\x83o\x83" "b\x83N\x83"
    "A\x83" "b\x83v\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
constexpr char kJumpHint[] = "[\x81\xA8]\x82\xC5\x8E\xF3\x90M\x8C\x8B\x89\xCA\x82\xD6\x83W\x83\x83\x83\x93\x83v";
constexpr char kOpenText[] = " - \x83" "e\x83L\x83X\x83g\x82\xF0\x8A" "J\x82\xAD";
constexpr char kFindFiles[] = " - \x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8C\x9F\x8D\xF5";
constexpr char kLoading[] = " (\x93\xC7\x8D\x9E\x92\x86)";
constexpr char kUntitled[] = "(\x96\xB3\x91\xE8)";

// Keys of the texts and records read here.
enum : uint32_t {
    kFolderKey = 10732649,   // a list's folder; a request's path
    kShownKey = 386375377,   // the folder a list shows
    kSearchKey = 350116,
    kFilterKey = 378499590,
    kPatternKey = 608519,
    kListKind = 2034,
    kQuiet = 1157827471,     // caret moves arm nothing
    kSelection = 750930341,
    kBatch = 579431,
    kReqKind = 328,
    kReqTitle = 34038581,
    kViewInfo = 26929777,
    kCondSearch = 292108,
};

std::atomic<uint32_t (*)(const void*, int)> g_disk_free{nullptr};

std::string str_of(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

std::string line_copy(const char* l) { return l ? std::string(l, strcspn(l, "\r\n")) : std::string(); }

bool editing(const FILERWND* fw) { return (fw->mode & FWM_EDITING) != 0; }

void free_str(char** s) {
    free(*s);
    *s = nullptr;
}

HVIEW view_of_text(HTEXT t) { return t ? t->view : nullptr; }

// Opens the filer settings record; its path when the caller saves it.
struct CFGREC {
    HTEXT rec = nullptr;
    std::string path;
};
CFGREC open_cfg(FILERWND* fw) {
    CFGREC c;
    HTEXT p = filer_base_cfg(fw);
    if (!p) return c;
    c.path = str_of(p);
    text_free(p);
    c.rec = text_new();
    text_loadfile(c.rec, c.path.c_str(), 0x3000);
    c.rec->modified = 0;
    return c;
}
bool close_cfg(CFGREC& c) {
    bool saved = false;
    if (c.rec && c.rec->modified) saved = text_saveas(c.rec, c.path.c_str()) != 0;
    text_free(c.rec);
    c.rec = nullptr;
    return saved;
}

int32_t split_ok(int32_t v, int32_t dflt) { return v < 5 || v > 95 ? dflt : v; }

void caret_follow(HTEXT t) {
    if (HVIEW v = view_of_text(t)) caret_from_text(v, 0);
}

// The auto-save box: the caret on the backup of the requested file, else at the top.
void find_backup(FILERWND* fw) {
    HTEXT l = fw->list;
    char* want = rec_getdup(fw->request, kFolderKey);
    const std::string path = want ? want : "";
    free(want);
    tobj_setint(l, kBatch, 1);
    bool found = false;
    const char* b = text_cstr(l);
    for (int64_t at = 0, len = text_len(l); at < len && !found;) {
        if (mbx_line_sender_is(b + at, path.c_str())) {
            text_setcur(l, at);
            found = true;
        }
        const char* nl = static_cast<const char*>(memchr(b + at, '\n', size_t(len - at)));
        at = nl ? nl - b + 1 : len;
    }
    if (!found) {
        text_rewind(l);
        statmsg_printf("%s", kNoBackup);
        Sleep(300);
    }
    caret_follow(l);
    tobj_setint(l, kBatch, 0);
}

void list_loaded(FILERWND* fw) {
    if (fw->selname) {
        mbx_select_path(fw->list, fw->selname);
        free_str(&fw->selname);
    }
    filer_update_pathview(fw, 0);
    fw->state |= FWS_LOADED;
    filer_set_title(fw);
    if (const int place = fw->mode & FWM_PLACE) {
        fw->mode &= uint16_t(~FWM_PLACE);
        if (place == 2) text_gotoend(fw->list);
        else text_rewind(fw->list);
        caret_follow(fw->list);
        filer_goto_new(fw, (fw->njdir & 1) | 0x20, nullptr);
    }
    if (fw->request && uint32_t(rec_getint(fw->request, kReqKind)) == FILER_REQ_ASAVE &&
        tobj_getint(fw->list, kListKind) == int32_t(MBXK_MAILBOX))
        find_backup(fw);
    filer_preview_update(fw, 0);
    if (text_len(fw->list) == 0) filer_focus_pane(fw, FILER_ID_FOLDERS);
    if (FRAMEINFO* r = win_get_framerec(fw->frame)) r->flags |= 0x40;
}

void folders_loaded(FILERWND* fw) {
    SetTimer(fw->frame, FILER_T_LOADER, 300);
    if (fw->selfolder) {
        mbx_select_path(fw->folders, fw->selfolder);
        free_str(&fw->selfolder);
    }
    filer_update_pathview(fw, 1);
    if (!(fw->state & FWS_FINDMAIL)) return;
    fw->state &= ~FWS_FINDMAIL;
    for (int64_t i = 0, n = mbx_line_count(fw->folders); i < n; i++) {
        HTEXT p = mbx_line_path(fw->folders, mbx_line_at(fw->folders, i).c_str());
        const bool hit = p && strcasecmp(path_filename(p), "mail.mbx") == 0;
        if (hit) filer_goto(fw, p);
        text_free(p);
        if (hit) break;
    }
}

void on_notify(FILERWND* fw, uint64_t event, HTEXT from) {
    if (!from) return;
    const bool fromlist = from == fw->list, fromfolders = from == fw->folders && !fromlist;
    switch (event) {
    case MBXN_CHANGED:
        if (!fromlist) return;
        if (fw->info) filer_folder_info_text(fw);
        if (fw->state & FWS_LOADED) {
            fw->state &= ~FWS_LOADED;
            filer_set_title(fw);
        }
        return;
    case MBXN_LOADED:
        if (fromfolders) folders_loaded(fw);
        else if (fromlist) list_loaded(fw);
        return;
    case MBXN_OPENED:
        if (fromlist) filer_set_title(fw);
        return;
    case MBXN_REBUILT:
        if (fromlist) filer_preview_update(fw, 1);
        return;
    default: return;
    }
}

void on_timer(FILERWND* fw, int32_t id) {
    HWND f = fw->frame;
    switch (id) {
    case FILER_T_PENDCMD:
        KillTimer(f, id);
        filer_command(fw, uint32_t(fw->pendcmd));
        return;
    case FILER_T_LAYOUT:
        KillTimer(f, id);
        filer_layout_panes(fw, 1);
        return;
    case FILER_T_READ:
        KillTimer(f, id);
        if (!(fw->mode & FWM_EDITING)) filer_mark_current_read(fw);
        return;
    case FILER_T_DISK: {
        auto q = g_disk_free.load();
        const char* folder = fw->list ? tobj_getstr(fw->list, kFolderKey) : nullptr;
        const uint32_t free_bytes = folder && *folder ? (q ? q : file_disk_free)(folder, 0) : 0;
        if (free_bytes >= 1 && free_bytes < 2048000) statmsg_printf("%s", kLowDisk);
        SetTimer(f, id, 10000);
        return;
    }
    case FILER_T_JUMPHINT: statmsg_printf("%s", kJumpHint); return;
    case FILER_T_JUMPEND: filer_jump_received(fw, 0); return;
    case FILER_T_STEPHINT:
        KillTimer(f, id);
        statmsg_printf(nullptr);
        return;
    case FILER_T_PREVIEW:
        if (filer_key_pending(0)) return;
        KillTimer(f, id);
        filer_preview_update(fw, 0);
        return;
    case FILER_T_PATHVIEW:
        if (filer_key_pending(0)) return;
        KillTimer(f, id);
        filer_update_pathview(fw, 1);
        return;
    case FILER_T_LOADER: filer_loader_timer(fw); return;
    default: return;
    }
}

// Closing while not editing: the placement, the options and the selections are kept.
void on_close(FILERWND* fw) {
    CFGREC c = open_cfg(fw);
    if (c.rec) {
        if (fw->kind == int32_t(FILER_KIND_FILES) && fw->folders) {
            HTEXT p = mbx_line_path(fw->folders, nullptr);
            if (p) rec_settext(c.rec, FKEY_LASTFOLDER, text_cstr(p));
            text_free(p);
        }
        cfg_save_winpos(c.rec, FKEY_PLACE, fw->frame);
        HVIEW pv = filer_pane_view(fw, FILER_ID_PREVIEW);
        const bool info = pv && view_get_info(pv, kViewInfo) != 0;
        fw->opts = info ? fw->opts | FWO_VIEWINFO : fw->opts & ~FWO_VIEWINFO;
        if (rec_getint(c.rec, FKEY_OPTS) != int32_t(fw->opts) || !rec_gettext(c.rec, FKEY_OPTS))
            rec_setint(c.rec, FKEY_OPTS, int32_t(fw->opts));
        close_cfg(c);
    }
    if (fw->list) tobj_setint(fw->list, kSelection, 0);
    if (fw->folders) tobj_setint(fw->folders, kSelection, 0);
}

void on_edge(FILERWND* fw, uint32_t msg, int64_t pos, HWND from) {
    HVIEW v = view_of_window(from);
    if (!v) return;
    const bool folderview = fw->folders && v->text == fw->folders;
    const bool previewview = v == filer_pane_view(fw, FILER_ID_PREVIEW);
    int edge = -1;
    uint32_t key = 0;
    if (msg == WM_EDGEDRAG2 && folderview && v->bars[0].shown) edge = 0, key = FKEY_SPLITF;
    else if (msg == WM_EDGEDRAG2 && previewview && v->bars[0].shown) edge = 0, key = FKEY_SPLITP;
    else if (msg == WM_EDGEDRAG1 && previewview && v->bars[1].shown) edge = 1, key = FKEY_SPLITP;
    if (edge < 0) return;
    const int64_t start = v->bars[edge].dragstart, len = int64_t(v->bars[edge].dragend) - start;
    // An empty range gives no percentage.
    if (len == 0) return;
    const int64_t off = pos - start;
    const int64_t pct = key == FKEY_SPLITF ? off * 100 / len : (len - off) * 100 / len;
    CFGREC c = open_cfg(fw);
    if (!c.rec) return;
    if (rec_getint(c.rec, key) != int32_t(pct) || !rec_gettext(c.rec, key)) rec_setint(c.rec, key, int32_t(pct));
    const bool changed = c.rec->modified;
    if (changed) {
        if (msg == WM_EDGEDRAG2) fw->splitf = split_ok(rec_getint(c.rec, FKEY_SPLITF), 50);
        fw->splitp = split_ok(rec_getint(c.rec, FKEY_SPLITP), 50);
    }
    close_cfg(c);
    if (changed) filer_relayout(fw);
}

int64_t on_childcmd(FILERWND* fw, uint32_t cmd, HWND child) {
    const int32_t id = child ? GetWindowLong(child, -5) : 0;
    if (id == FILER_ID_PARTS) {
        if (cmd == 438 || cmd == 9077382) SendMessage(child, WM_DOCOMMAND, FILER_CMENU, 0);
        else SendMessage(child, WM_DOCOMMAND, cmd, 0);
        return 1;
    }
    if (cmd == FILER_CMENU && id >= FILER_ID_FOLDERS) {
        filer_command(fw, FILER_CMENU);
        return 1;
    }
    if (editing(fw) && id == FILER_ID_PREVIEW) {
        filer_editor_command(fw, cmd);
        return 1;
    }
    if (editing(fw) && id >= 30218) return filer_focus_preview(fw, cmd, 1) ? 1 : 0;
    return 0;
}

void on_childnotify(FILERWND* fw, uint64_t event, int64_t lparam) {
    HWND f = fw->frame;
    switch (event) {
    case 494260:
        free(fw->jumpname);
        fw->jumpname = reinterpret_cast<char*>(lparam);
        SetTimer(f, FILER_T_JUMPEND, 5000);
        SetTimer(f, FILER_T_JUMPHINT, 500);
        return;
    case FILER_SIZE:
        if (lparam == 0) {
            filer_list_columns(fw, fw->list);
            view_lock_redraw(view_of_text(fw->list), VLR_END);
        } else if (lparam == 1) {
            view_lock_redraw(filer_pane_view(fw, FILER_ID_PREVIEW), VLR_END);
        }
        return;
    case 32161660: {
        const int32_t id = lparam ? GetWindowLong(reinterpret_cast<HWND>(lparam), -5) : 0;
        if (id == FILER_ID_FOLDERS && fw->folders && !tobj_getint(fw->folders, kQuiet))
            SetTimer(f, FILER_T_PATHVIEW, 10);
        else if ((id == FILER_ID_LIST1 || id == FILER_ID_LIST2) && fw->list && !tobj_getint(fw->list, kQuiet))
            SetTimer(f, FILER_T_PREVIEW, 10);
        return;
    }
    case 211866917:
        if (reinterpret_cast<HWND>(lparam) == f) SetTimer(f, FILER_T_FRAME, 5000);
        return;
    case 822224280: {
        const int32_t id = lparam ? GetWindowLong(reinterpret_cast<HWND>(lparam), -5) : 0;
        if (id == FILER_ID_LIST1 || id == FILER_ID_LIST2) filer_command(fw, FILER_OPEN);
        else if (id == FILER_ID_PARTS) SendMessage(reinterpret_cast<HWND>(lparam), WM_DOCOMMAND, FILER_OPEN, 0);
        return;
    }
    default: return;
    }
}

void on_strcmd(FILERWND* fw, uint64_t id, int64_t lparam) {
    const char* s = reinterpret_cast<const char*>(lparam);
    if (id == kSearchKey) {
        if (HTEXT cond = search_get_cond()) rec_settext(cond, kCondSearch, s ? s : "");
        PostMessage(fw->frame, WM_DOCOMMAND, 388159193, 0);
        PostMessage(fw->frame, WM_DOCOMMAND, kSearchKey, 0);
        fw->state |= FWS_SEARCH;
    } else if (id == MBXN_LOADED && s && fw->list) {
        HTEXT t = text_new();
        if (text_loadfile(t, s, 0) && text_len(t)) mbx_store_message(fw->list, t);
        text_free(t);
    }
}

}  // namespace

void filer_disk_free_standin(uint32_t (*query)(const void*, int)) { g_disk_free.store(query); }

int64_t filer_wndproc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    FILERWND* fw = static_cast<FILERWND*>(data);
    if (!fw) return 0;
    switch (msg) {
    case WM_DESTROY:
        if (fw->state & FWS_FRAMEVAL) frame_set(w, 15730106, 1);
        filer_free(fw);
        return 0;
    case WM_MOVE:
    case WM_SIZE:
        if (fw->frame) SetTimer(fw->frame, FILER_T_LAYOUT, 10);
        return 0;
    case WM_SETFOCUS:
        filer_focus_pane(fw, fw->focus ? fw->focus : FILER_ID_FOLDERS);
        return 1;
    case WM_CLOSE:
        if (editing(fw)) {
            filer_save_on_close(fw, 1);
            return 1;
        }
        on_close(fw);
        return 0;
    case WM_TIMER: on_timer(fw, int32_t(wparam)); return 0;
    case WM_MBXNOTIFY: on_notify(fw, wparam, reinterpret_cast<HTEXT>(lparam)); return 0;
    case WM_FILERLOADER:
        if (!(fw->state & FWS_CLOSING)) SetTimer(fw->frame, FILER_T_LOADER, int32_t(lparam));
        return 0;
    case WM_EDGEDRAG1:
    case WM_EDGEDRAG2: on_edge(fw, msg, int64_t(wparam), reinterpret_cast<HWND>(lparam)); return 0;
    case WM_INITMENUTEXT:
        if (!editing(fw)) filer_menu_state(fw, reinterpret_cast<HTEXT>(lparam));
        return 0;
    case WM_GETVAL:
        if (wparam == VAL_ISKIND) return lparam == fw->kind ? 2 : 0;
        if (wparam == VAL_APPKIND) return fw->kind;
        return 0;
    case WM_CHILDCMD: return on_childcmd(fw, uint32_t(wparam), reinterpret_cast<HWND>(lparam));
    case WM_CHILDNOTIFY: on_childnotify(fw, wparam, lparam); return 0;
    case WM_STRCMD: on_strcmd(fw, wparam, lparam); return 0;
    case WM_DOCOMMAND: {
        uint32_t cmd = uint32_t(wparam);
        if ((fw->state & FWS_MODELESS) && (cmd == DLG_OK || cmd == DLG_CANCEL)) {
            // A modeless box closes itself once OK found its answer.
            if (cmd == DLG_CANCEL || filer_confirm_locked(fw)) PostMessage(fw->frame, WM_CLOSE, 0, 0);
            return 1;
        }
        if (fw->state & FWS_TOOL) {
            if (cmd == DLG_OK) cmd = FILER_OPEN;
            else if (cmd == DLG_CANCEL) {
                PostMessage(fw->frame, WM_CLOSE, 0, 0);
                return 1;
            }
        }
        return filer_command(fw, cmd);
    }
    default: return 0;
    }
}

void filer_free(FILERWND* fw) {
    if (!fw) return;
    fw->state |= FWS_CLOSING;
    filer_stop_loader(fw);
    free_str(&fw->selname);
    free_str(&fw->jumpname);
    free_str(&fw->selfolder);
    free_str(&fw->editkey);
    free_str(&fw->itemkey);
    if (fw->keys) id_keystate_free(fw->keys);
    fw->keys = nullptr;
    for (HTEXT* t : {&fw->list1, &fw->list2, &fw->folders, &fw->preview, &fw->asave, &fw->wbrec, &fw->loadlist, &fw->ownreq}) {
        if (*t) {
            // A list tells the frame no more once the frame is gone.
            if (mbx_is_mailbox(*t)) tobj_setint(*t, 969985244, 0);
            text_free(*t);
        }
        *t = nullptr;
    }
    fw->list = nullptr;
    // A modeless box's record is owned by nothing else: it goes too.
    delete fw;
}

int filer_key_pending(int flag) {
    bool queued = false;
    thr_lock(&mac_msg_lock);
    for (MSGNODE* n = mac_msg_queue; n && !queued; n = n->next) queued = n->message == WM_KEYDOWN;
    thr_unlock(&mac_msg_lock);
    if (queued) return 1;
    if (flag == 1) return 0;
    return GetAsyncKeyState(152) < 0 || GetAsyncKeyState(150) < 0 ? 1 : 0;
}

void filer_show_path(FILERWND* fw, HTEXT title, HTEXT list) {
    if (!fw || !list) return;
    const char* folder = tobj_getstr(list, kFolderKey);
    const std::string path = folder ? folder : "";
    HVIEW field = filer_pane_view(fw, list == fw->list2 ? FILER_ID_PATH2 : FILER_ID_PATH1);
    if (field && field->text) {
        view_lock_redraw(field, VLR_BEGIN);
        text_setstr(field->text, path.c_str());
        view_lock_redraw(field, VLR_END);
    }
    if (!title || fw->request) return;
    text_gotoend(title);
    text_addstr(title, path.empty() ? kUntitled : path_filename(path.c_str()));
    if (const char* pat = tobj_getstr(list, kPatternKey)) {
        HTEXT s = text_newf("%/%s", pat);
        text_addstr(title, text_cstr(s));
        text_free(s);
    }
}

void filer_set_title(FILERWND* fw) {
    if (!fw || !fw->frame) return;
    HTEXT t = text_new();
    const bool two = fw->list2 && filer_pane_view(fw, FILER_ID_LIST2);
    if (fw->request) {
        if (const char* s = rec_gettext(fw->request, kReqTitle)) text_addstr(t, s);
        filer_show_path(fw, nullptr, fw->list1);
    } else if (fw->kind == int32_t(FILER_KIND_MAIL)) {
        text_addstr(t, kMailTitle);
        filer_show_path(fw, nullptr, fw->list1);
        if (two) filer_show_path(fw, nullptr, fw->list2);
    } else {
        filer_show_path(fw, t, fw->list1);
        if (two) {
            text_gotoend(t);
            text_addstr(t, " / ");
            filer_show_path(fw, t, fw->list2);
        }
        text_gotoend(t);
        text_addstr(t, fw->kind == int32_t(FILER_KIND_FILES) ? kOpenText : kFindFiles);
    }
    if (!fw->request && fw->list) {
        text_gotoend(t);
        const char* search = tobj_getstr(fw->list, kSearchKey);
        const char* filter = tobj_getstr(fw->list, kFilterKey);
        HTEXT s = search ? text_newf("(%s)", search) : filter ? text_newf(" (%s)", filter) : nullptr;
        if (s) text_addstr(t, text_cstr(s));
        text_free(s);
    }
    if (!(fw->state & FWS_LOADED)) {
        text_gotoend(t);
        text_addstr(t, kLoading);
    }
    dlg_set(fw->frame, DLG_TITLE, reinterpret_cast<intptr_t>(text_cstr(t)));
    text_free(t);
}

void filer_update_pathview(FILERWND* fw, int open) {
    if (!fw || !fw->folders) return;
    HTEXT sel = mbx_line_path(fw->folders, nullptr);
    const char* c = fw->list ? tobj_getstr(fw->list, kShownKey) : nullptr;
    const std::string cur = c ? c : "";
    const bool same = sel && !cur.empty() && strcasecmp(text_cstr(sel), cur.c_str()) == 0;
    if (!(same && !fw->pathview)) {
        HVIEW fv = view_of_text(fw->folders);
        if (open) {
            if (sel) filer_goto(fw, sel);
        } else if (!cur.empty() && (file_is_dir(cur.c_str()) || file_is_file(cur.c_str())) && fv) {
            HWND fpane = fv->hwnd;
            if (same || mbx_find_fileref(fw->folders, cur.c_str())) {
                if (fw->pathview) view_destroy(fw->pathview);
                fw->pathview = nullptr;
                SetWindowLong(fpane, -2, GetWindowLong(fpane, -2) | 0x1000000);
            } else if (sel) {
                if (!fw->pathview) {
                    fw->pathview = view_create(nullptr, fpane, 21004290, FILER_ID_PATHVIEW, 0);
                    if (fw->pathview) {
                        vcmd_set_columns(fw->pathview, "w=-1 k=fname");
                        view_set_hook(fw->pathview, filer_list_cb, fw);
                        RECT r{};
                        GetClientRect(fpane, &r);
                        view_set_fixed_rect(fw->pathview, r.left, r.top, r.right, r.bottom);
                    }
                }
                SetWindowLong(fpane, -2, GetWindowLong(fpane, -2) & ~0x1000000);
                if (fw->pathview && fw->pathview->text) text_setstr(fw->pathview->text, cur.c_str());
            }
        }
    }
    text_free(sel);
}

void filer_order_checks(HTEXT text, HTEXT menu, int folderlist) {
    if (!text || !menu) return;
    static constexpr uint32_t kOrders[] = {32864171, 32865700, 32870530, 32853188, 1183393805,
                                           1183587755, 5101250, 1183357047, 32848747, 32870928};
    const uint32_t cur = uint32_t(tobj_getint(text, FKEY_FOLDERORDER));
    for (uint32_t o : kOrders) {
        uint32_t item = 0;
        if (!folderlist) item = o == 1183357047 ? 0 : o;
        else if (o == 5101250) item = 183645028;
        else if (o == 32864171) item = 1183110184;
        else if (o == 32865700) item = 1183165228;
        else if (o == 32870530) item = 1183339108;
        if (item && menu_find(menu, item)) menu_check(menu, item, o == cur);
    }
}

void filer_menu_state(FILERWND* fw, HTEXT menu) {
    if (!fw || !menu) return;
    HTEXT l = fw->list;
    if (l) filer_order_checks(l, menu, 0);
    if (fw->folders) filer_order_checks(fw->folders, menu, 1);
    auto check = [&](uint32_t id, bool on) {
        if (menu_find(menu, id)) menu_check(menu, id, on);
    };
    HVIEW lv = view_of_text(l);
    for (uint32_t k : {5526u, 159932u, 136704049u}) check(k, l && tobj_getint(l, k) == 1);
    check(FKEY_NOPREVIEW, !(fw->state & FWS_NOPREVIEW));
    check(21546, (fw->opts & FWO_PVR) != 0);
    check(FKEY_NOSTATUS, !(fw->state & FWS_NOSTATUS));
    const uint32_t mark = lv ? lv->markkind : 0;
    check(10501787, mark == 1456606919);
    check(10515947, mark == 1138091);
    check(378807052, mark == 41204236);
    check(378848711, mark == 41245895);
    check(10499636, mark == 10499636);
    check(10522962, lv && lv->filtercond && mark == 0);
    const char* filter = l ? tobj_getstr(l, kFilterKey) : nullptr;
    const char* search = l ? tobj_getstr(l, kSearchKey) : nullptr;
    check(kFilterKey, filter && *filter);
    check(kSearchKey, search && *search);
    if (menu_find(menu, 159932)) menu_enable(menu, 159932, l && tobj_getint(l, kListKind) == int32_t(MBXK_FOLDER));
    if (menu_find(menu, 378499596))
        menu_enable(menu, 378499596, (filter && *filter) || (search && *search) || (lv && lv->filtercond));
}

int64_t filer_field_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    FILERWND* fw = static_cast<FILERWND*>(data);
    if (!fw) return 0;
    if (msg == WM_SETFOCUS) {
        fw->fieldfocus = GetWindowLong(w, -5);
        return 0;
    }
    if (msg == WM_KEYDOWN && (wparam == 150 || wparam == 152)) {
        PostMessage(fw->frame, WM_DOCOMMAND, wparam == 150 ? 388159180 : 10782199, 0);
        return 1;
    }
    if (msg == WM_GETVAL && wparam == 748520 && lparam && text_ishandle(reinterpret_cast<void*>(lparam))) {
        HTEXT p = fw->folders ? mbx_line_path(fw->folders, nullptr) : nullptr;
        if (p) {
            HTEXT out = reinterpret_cast<HTEXT>(lparam);
            text_gotoend(out);
            text_addstr(out, text_cstr(p));
        }
        text_free(p);
        return 1;
    }
    return 0;
}

int64_t filer_openbox_folder_hook(HWND, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    HTEXT request = static_cast<HTEXT>(data);
    if (msg != WM_GETVAL || wparam != 748520 || !lparam || !text_ishandle(reinterpret_cast<void*>(lparam))) return 0;
    HTEXT owner = request ? opendlg_owner(request) : nullptr;
    HTEXT out = reinterpret_cast<HTEXT>(lparam);
    const int64_t before = text_len(out);
    if (owner && text_ishandle(owner) && owner->view && owner->view->hwnd) {
        const int64_t answer = SendMessage(owner->view->hwnd, msg, wparam, lparam);
        // A view that names no folder leaves the box where a typed name is looked for.
        if (text_len(out) != before) return answer;
    }
    HTEXT doc = cfg_doc_folder();
    if (doc) {
        text_gotoend(out);
        text_addstr(out, text_cstr(doc));
    }
    text_free(doc);
    return 1;
}
