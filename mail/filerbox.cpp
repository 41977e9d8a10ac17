// Making a filer: the frame and its hook, the lists and panes, the start, the settings file,
// going to a path and the focus between panes.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "text/fileutil.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/clip.h"
#include "edit/viewinfo.h"
#include "frame/apptarget.h"
#include "frame/hist.h"
#include "frame/keytab.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/mbx.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "text/rec.h"
#include "settings/cfg.h"
#include "settings/winpos.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/redraw.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

constexpr char kNoFolder[] = "\x83t\x83H\x83\x8B\x83_\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
constexpr char kNameLabel[] = "0\t\x83t\x83@\x83" "C\x83\x8B\x96\xBC(&O):\n";

enum : uint32_t {
    kFolderKey = 10732649,
    kPlainFolders = 790544790,
    kSlices = 1302554396,
    kTreeMode = 388556550,
    kIcons = 788175558,
    kCounts = 912440,
    kReqKind = 328,
    kSelection = 750930341,
};

uint32_t req_kind(const FILERWND* fw) { return fw->request ? uint32_t(rec_getint(fw->request, kReqKind)) : 0; }

bool is_box_kind(uint32_t k) {
    return k == FILER_REQ_GENE || k == FILER_REQ_MEMO || k == FILER_REQ_TRASH || k == FILER_REQ_ASAVE ||
           k == FILER_REQ_FOLDER;
}

std::string folder_of(HTEXT list) {
    const char* s = list ? tobj_getstr(list, kFolderKey) : nullptr;
    return s ? s : "";
}

HTEXT new_list() {
    HTEXT t = mbx_new();
    if (!t) return nullptr;
    HTEXT counts = text_new();
    tobj_settext(t, kCounts, counts);
    text_free(counts);
    tobj_setint(t, kSlices, 1);
    return t;
}

int32_t split_ok(int32_t v, int32_t dflt) { return v < 5 || v > 95 ? dflt : v; }

}  // namespace

FILERWND* filer_of(HWND frame) {
    const int64_t d = frame ? win_hook_find(frame, filer_wndproc) : 0;
    return d > 1 ? reinterpret_cast<FILERWND*>(d) : nullptr;
}

FILERWND* filer_open_box(int dialog, HTEXT request, uint32_t kind, uint32_t toolkind) {
    HWND tool = nullptr;
    if (toolkind) {
        if (HWND open = frame_find_tool0(toolkind)) {
            frame_cmd(open, 27595204, 0);
            if (toolkind == FILER_OPEN) SendMessage(open, WM_DOCOMMAND, 378499596, 0);
            else PostMessage(open, WM_DOCOMMAND, 350116, 0);
            return nullptr;
        }
        tool = frame_open_tool(toolkind);
    }
    HWND top = tool ? tool : dialog ? dlg_new() : win_open_first_frame();
    if (!top) return nullptr;
    FILERWND* fw = new FILERWND{};
    if (tool) {
        fw->state |= FWS_TOOL;
        frame_set(top, 257044003, 1);
    }
    win_hook_add(top, filer_wndproc, fw);
    if (frame_get(top, 566283534)) fw->state |= FWS_FRAMEVAL;
    fw->list = fw->list1 = new_list();
    if (!request || !rec_getint(request, FILER_REQ_NOFOLDERS)) fw->folders = new_list();
    fw->kind = int32_t(kind);
    fw->mode |= FWM_NEWINEDITOR;
    fw->request = request;
    if (req_kind(fw) == FILER_REQ_ASAVE) fw->state |= FWS_ASAVE;
    if (dialog) fw->state |= FWS_BOX;
    fw->frame = top;
    fw->panes = dlg_new_pane(top);
    fw->keys = id_keystate_new();
    // A missing key file leaves the table empty.
    if (fw->keys && fw->keys->table && !text_loadfile(fw->keys->table, "qk://filerp.key", 1024)) text_empty0(fw->keys->table);
    if (fw->keys && fw->keys->table) text_rewind(fw->keys->table);

    if (dialog && !tool && !is_box_kind(req_kind(fw)) && fw->panes) {
        dlg_add_label(fw->panes, kNameLabel, 0, SIDE_TOP);
        // The field's line is the name: a record field below it would stay out of sight.
        HTEXT name = text_new();
        if (HVIEW f = view_create(name, fw->panes, 17039390, FILER_ID_NAME, kFolderKey)) {
            f->historyid = int32_t(HIST_RECENTFILES);  // a path field: completion offers file names
            view_set_hook(f, filer_field_hook, fw);
            // One line along the top: without a side it would share the lists' room.
            PANELAYOUT pl = f->pane.layout;
            pl.side = SIDE_TOP;
            pl.height = view_line_height(f) + 6;
            view_set_layout(f, &pl);
        }
        text_free(name);
    }
    const bool mail = kind == FILER_KIND_MAIL;
    if (fw->folders) {
        tobj_setint(fw->folders, kTreeMode, mail ? 2 : 1);
        tobj_setint(fw->folders, kIcons, mail ? 2 : 0);
        filer_make_list_pane(fw, fw->panes, fw->folders, FILER_ID_FOLDERS);
    }
    // The preview and parts panes dock at the bottom, so they come before the file list, which
    // fills what is left.
    fw->preview = text_newbigdoc();
    if (HVIEW parts = view_create(fw->preview, fw->panes, 15, FILER_ID_PARTS, 0)) {
        // The parts pane lists the message's parts: one row per boundary line.
        parts->partlist = 1;
        view_set_hook(parts, filer_list_cb, fw);
    }
    if (HVIEW pv = view_create(fw->preview, fw->panes, (fw->state & FWS_ASAVE) ? 21233681 : 23330833, FILER_ID_PREVIEW, 0))
        view_set_hook(pv, filer_list_cb, fw);
    filer_make_list_pane(fw, fw->panes, fw->list, FILER_ID_LIST1);
    view_create(nullptr, top, 32772, FILER_ID_BAR, 0);
    return fw;
}

void filer_box_start(FILERWND* fw) {
    if (!fw) return;
    filer_load_settings(fw, 1);
    filer_set_menus(fw, 0);
    filer_set_title(fw);
    filer_preview_update(fw, 0);
    if (fw->kind == int32_t(FILER_KIND_MAIL)) SetTimer(fw->frame, FILER_T_DISK, 2000);
}

HWND filer_new_tool(uint32_t kind, const void* path) {
    // Like the frame openers, the request goes to their hook first.
    if (HWND w = nullptr; frame_open_hooked("filer_new_tool", path, kind, &w)) return w;
    std::string p;
    if (path) {
        // A folder named on the command line may be relative to the current folder.
        HTEXT f = text_newfield(path);
        HTEXT full = f && text_len(f) ? path_full(f) : nullptr;
        p = full ? text_cstr(full) : "";
        text_free(full);
        text_free(f);
    }
    if (!p.empty()) {
        HTEXT cfg = mbx_cfg_load(p.c_str());
        if (rec_getint(cfg, CFG_KEY_BASE)) kind = FILER_KIND_MAIL;
        text_free(cfg);
    }
    FILERWND* fw = filer_open_box(0, nullptr, kind, 0);
    if (!fw) return nullptr;
    filer_focus_pane(fw, FILER_ID_LIST1);
    if (fw->folders) tobj_setint(fw->folders, kPlainFolders, 1);
    // "folder/pattern": the tree shows the folder, the list the files of the pattern.
    const bool pattern = !p.empty() && path_kind(p.c_str()) == PK_PATTERN;
    const std::string tree = pattern ? p.substr(0, p.find_last_of('/') == 0 ? 1 : p.find_last_of('/')) : p;
    if (!p.empty()) {
        // The mail client's folder list opens on the base folder too.
        if (fw->folders) mbx_open(fw->folders, tree.c_str());
        if (kind != FILER_KIND_MAIL && !tobj_getint(fw->list, MBXK_MAILBOX)) tobj_setint(fw->list, kPlainFolders, 1);
    } else {
        filer_show_roots(fw);
        if (kind == FILER_KIND_FILES) {
            HTEXT cp = filer_base_cfg(fw);
            HTEXT cfg = text_new();
            if (cp) text_loadfile(cfg, cp, 0x3000);
            char* last = rec_getdup(cfg, FKEY_LASTFOLDER);
            if (last) filer_goto_path(fw, last, 0);
            free(last);
            text_free(cfg);
            text_free(cp);
        }
    }
    const std::string shown = fw->folders && !pattern ? folder_of(fw->folders) : p;
    if (!shown.empty()) filer_open_path(fw, shown.c_str(), 0);
    fw->kind = int32_t(kind);
    filer_box_start(fw);
    dlg_show(fw->frame);
    filer_focus_pane(fw, FILER_ID_LIST1);
    return fw->frame;
}

void filer_show_roots(FILERWND* fw) {
    if (!fw || !fw->folders) return;
    // The platform lists no root folders of its own.
    mbx_open(fw->folders, "/");
    tobj_setint(fw->list, kPlainFolders, 1);
}

HTEXT filer_base_cfg(FILERWND* fw) {
    if (!fw) return nullptr;
    if (fw->kind == int32_t(FILER_KIND_MAIL)) {
        const std::string f = folder_of(fw->folders ? fw->folders : fw->list);
        HTEXT base = cfg_base_folder(f.empty() ? nullptr : f.c_str());
        if (!base) return nullptr;
        path_end_sep(base, 1);
        path_join(base, "base.cfg");
        return base;
    }
    const uint32_t k = req_kind(fw);
    const uint32_t id = fw->kind == int32_t(FILER_KIND_FILES) ? FILER_KIND_FILES
                        : k == FILER_REQ_FOLDER                ? FILER_REQ_FOLDER
                        : k == FILER_REQ_MEMO                  ? FILER_REQ_MEMO
                                                               : kFolderKey;
    return cfg_file_path(id, CFGFILE_CFG);
}

HTEXT filer_cfg_load(FILERWND* fw) {
    HTEXT p = filer_base_cfg(fw);
    if (!p) return nullptr;
    HTEXT rec = text_new();
    if (rec) {
        text_loadfile(rec, p, 0x3000);
        rec->modified = 0;
    }
    text_free(p);
    return rec;
}

void filer_cfg_save(FILERWND* fw, HTEXT rec) {
    if (!rec) return;
    if (rec->modified) {
        HTEXT p = filer_base_cfg(fw);
        if (p) text_saveas(rec, text_cstr(p));
        text_free(p);
    }
    text_free(rec);
}

void filer_goto_path(FILERWND* fw, const void* path, int flags) {
    if (!fw || !path) return;
    HTEXT pt = text_newfield(path);
    const std::string p = pt ? text_cstr(pt) : "";
    text_free(pt);
    if (p.empty()) return;
    if (!fw->folders) {
        filer_open_path(fw, p.c_str(), 0);
        return;
    }
    auto keep = [&] {
        free(fw->selfolder);
        fw->selfolder = strdup(p.c_str());
    };
    if ((flags & 2) || (!mbx_all_loaded(fw->folders) && !(flags & 1))) {
        keep();
    } else if (mbx_select_path(fw->folders, p.c_str())) {
        filer_goto(fw, p.c_str());
    } else if (flags & 4) {
        keep();
    } else if ((flags & 1) && (file_is_dir(p.c_str()) || file_is_file(p.c_str()))) {
        mbx_open(fw->folders, p.c_str());
    } else {
        statmsg_printf("%s", kNoFolder);
    }
}

int32_t filer_focus_id(FILERWND* fw) {
    if (!fw || !fw->panes) return 0;
    for (HWND w = GetFocus(); w; w = GetParent(w)) {
        if (GetParent(w) != fw->panes) continue;
        const int32_t id = GetWindowLong(w, -5);
        if (id < FILER_ID_NAME || id > 30206) return 0;
        return id == FILER_ID_LIST2 ? FILER_ID_LIST1 : id;
    }
    return 0;
}

int32_t filer_focus_pane(FILERWND* fw, int32_t id) {
    if (!fw) return 0;
    if (id == FILER_ID_FOLDERS) {
        HVIEW fv = filer_pane_view(fw, FILER_ID_FOLDERS);
        if (!fv || !(GetWindowLong(fv->hwnd, -2) & 0x1000000)) id = FILER_ID_LIST1;
    }
    if (id == FILER_ID_PREVIEW && (fw->state & FWS_NOPREVIEW) && !(fw->mode & FWM_EDITING)) id = FILER_ID_LIST1;
    if (id == FILER_ID_LIST1 && fw->list && fw->list == fw->list2) id = FILER_ID_LIST2;
    if (HVIEW v = filer_pane_view(fw, id)) SetFocus(v->hwnd);
    fw->focus = filer_focus_id(fw);
    return fw->focus;
}

void filer_load_settings(FILERWND* fw, int full) {
    if (!fw) return;
    HTEXT cp = filer_base_cfg(fw);
    HTEXT rec = text_new();
    if (cp) text_loadfile(rec, cp, 0x3000);
    text_free(cp);
    const uint32_t k = req_kind(fw);
    fw->splitf = split_ok(rec_getint(rec, FKEY_SPLITF), k == FILER_REQ_FOLDER ? 70 : 30);
    fw->splitp = split_ok(rec_getint(rec, FKEY_SPLITP), 50);
    const bool nopreview = rec_getintdef(rec, FKEY_NOPREVIEW, (fw->state & FWS_TOOL) ? 1 : 0) != 0;
    fw->state = nopreview ? fw->state | FWS_NOPREVIEW : fw->state & ~FWS_NOPREVIEW;
    const bool nostatus = fw->request || rec_getint(rec, FKEY_NOSTATUS);
    fw->state = nostatus ? fw->state | FWS_NOSTATUS : fw->state & ~FWS_NOSTATUS;
    const bool mail = fw->kind == int32_t(FILER_KIND_MAIL);
    if (full) {
        if (fw->frame) cfg_load_winpos(rec, FKEY_PLACE, fw->frame);
        if (fw->folders) {
            uint32_t order = 32865700;
            if (k != FILER_REQ_TRASH && k != FILER_REQ_MEMO) {
                order = rec_getidval(rec, FKEY_FOLDERORDER);
                if (!order) order = mail ? 1183357047 : 32870530;
            }
            tobj_setint(fw->folders, FKEY_FOLDERORDER, intptr_t(order));
            if (mail && !tobj_getint(fw->folders, kSelection)) fw->state |= FWS_FINDMAIL;
        }
        if (!mail && fw->list) {
            uint32_t order = rec_getidval(rec, FKEY_LISTORDER);
            if (!order) order = fw->kind == int32_t(FILER_KIND_FILES) ? 32870530 : 32864171;
            tobj_setint(fw->list, FKEY_FOLDERORDER, intptr_t(order));
        }
        fw->opts = uint32_t(rec_getint(rec, FKEY_OPTS));
        if (fw->list) {
            if (fw->opts & FWO_SUBDIRS) tobj_setint(fw->list, 5526, 1);
            if (fw->opts & FWO_TITLES) tobj_setint(fw->list, 159932, 1);
            if (fw->opts & FWO_BINARY) tobj_setint(fw->list, 136704049, 1);
        }
        if ((fw->opts & FWO_VIEWINFO))
            if (HVIEW pv = filer_pane_view(fw, FILER_ID_PREVIEW)) view_set_info(pv, 26929777, 1);
    } else if (fw->list) {
        mbx_reopen(mbx_of(fw->list));
    }
    text_free(rec);
}

// ---- First folder and confirmation ----

namespace {

enum : uint32_t {
    kOwner = 940484,
    kFolderReq = 388556550,
    kGotoKey = 494260,
    kAlwaysBox = 16944,
    kBoxFilter = 1888,
    kBinaryKey = 136704049,
    kPatternKey = 608519,
    kNoStart = 1157821904,
    kReload = 388159193,
    kNameFocus = 388159166,
    kChosen = 9272,
    kExtKey = 7364,
    kCloseOpen = 934118040,
    kViewOnly = 934118572,
};

constexpr char kNotBase[] =
    "\x83x\x81[\x83X\x83t\x83H\x83\x8B\x83_\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\n%s";
constexpr char kNoDir[] =
    "\x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x81" "B\x91\xBC"
    "\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n";

std::string text_str(HTEXT t) { return t && text_cstr(t) ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

std::string line_of(const std::string& s) { return s.substr(0, s.find_first_of("\r\n")); }

std::string req_field(HTEXT rec, uint32_t key) {
    const char* s = rec ? rec_gettext(rec, key) : nullptr;
    return s ? line_of(s) : std::string();
}

std::string parent_folder(const std::string& p) {
    std::string s = p;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    const size_t at = s.find_last_of('/');
    return at == std::string::npos ? std::string() : at == 0 ? std::string("/") : s.substr(0, at);
}

bool is_mailbox_folder(const std::string& p) {
    return p.size() > 4 && strcasecmp(p.c_str() + p.size() - 4, ".mbx") == 0;
}

void post_reload(FILERWND* fw) { PostMessage(fw->frame, WM_DOCOMMAND, kReload, 0); }

// The path of the current line of a list; empty when none.
std::string current_path(HTEXT list) {
    if (!list || !mbx_line(list, nullptr)) return {};
    HTEXT p = mbx_line_path(list, nullptr);
    std::string s = line_of(text_str(p));
    text_free(p);
    return s;
}

HVIEW name_field(FILERWND* fw) { return filer_pane_view(fw, FILER_ID_NAME); }

std::string typed_name(FILERWND* fw) {
    HVIEW v = name_field(fw);
    if (!v || !v->text) return {};
    const std::string line = line_of(text_str(v->text));
    if (!line.empty()) return line;
    const char* s = rec_gettext(v->text, kFolderKey);
    return s ? line_of(s) : std::string();
}

std::string add_ext_to(const std::string& path, HTEXT request) {
    const std::string ext = req_field(request, kExtKey);
    const char* e = path_ext(path.c_str());
    if (ext.empty() || (e && *e)) return path;
    return path + (ext[0] == '.' ? ext : "." + ext);
}

}  // namespace

int filer_is_file_dialog(FILERWND* fw) {
    const uint32_t k = fw ? req_kind(fw) : 0;
    return k == 9272 || k == FILER_OPEN || k == kCloseOpen || k == kViewOnly;
}

int filer_is_special_box(FILERWND* fw) {
    const uint32_t k = fw ? req_kind(fw) : 0;
    return k == FILER_REQ_ASAVE || k == FILER_REQ_TRASH;
}

HVIEW filer_item_view(FILERWND* fw) { return filer_pane_view(fw, FILER_ID_PREVIEW); }

void filer_refresh_cmd(FILERWND* fw) {
    if (fw && fw->frame) SendMessage(fw->frame, WM_DOCOMMAND, 7167, 0);
}

void filer_box_first_load(FILERWND* fw) {
    if (!fw || !fw->list) return;
    HTEXT req = fw->request;
    const uint32_t k = req_kind(fw);
    HTEXT owner = opendlg_owner(req);
    if (fw->folders) tobj_setint(fw->folders, kPlainFolders, 1);
    const bool box = k == FILER_REQ_MEMO || k == FILER_REQ_TRASH || k == FILER_REQ_ASAVE || k == FILER_REQ_GENE;
    tobj_setint(fw->list, kPlainFolders, box ? 0 : 1);
    if (rec_getint(req, kBinaryKey)) tobj_setint(fw->list, kBinaryKey, 1);
    if (filer_is_file_dialog(fw)) {
        filer_show_roots(fw);
        filer_add_fixed_folders(fw, 1);
    }
    const std::string folder = req_field(req, kFolderReq), proposed = req_field(req, kFolderKey);
    auto open_here = [&](const std::string& where) {
        filer_open_path(fw, where.c_str(), 0);
        filer_goto_path(fw, where.c_str(), 0);
        post_reload(fw);
        if (k == 350116) PostMessage(fw->frame, WM_DOCOMMAND, 350116, 0);
    };
    if (box) {
        if (fw->folders && !folder.empty()) mbx_open(fw->folders, folder.c_str());
        if (!folder.empty()) filer_open_path(fw, folder.c_str(), 0);
        if (k == FILER_REQ_MEMO || k == FILER_REQ_GENE || k == FILER_REQ_TRASH) post_reload(fw);
    } else if (owner && owner->filename && *owner->filename) {
        std::string f = parent_folder(owner->filename);
        while (is_mailbox_folder(f)) f = parent_folder(f);
        open_here(f);
    } else if (k != kFolderReq && path_is_absolute(proposed.c_str()) && !proposed.empty()) {
        std::string f = parent_folder(proposed);
        while (is_mailbox_folder(f)) f = parent_folder(f);
        open_here(f);
    } else if (!folder.empty()) {
        if (rec_getint(req, kAlwaysBox)) tobj_setint(fw->list, kPlainFolders, 0);
        if (fw->folders) {
            tobj_setint(fw->folders, kBoxFilter, rec_getint(req, kBoxFilter));
            mbx_open(fw->folders, folder.c_str());
        } else {
            filer_open_path(fw, folder.c_str(), 0);
        }
        filer_add_fixed_folders(fw, 0);
        const std::string go = req_field(req, kGotoKey);
        if (!go.empty()) filer_goto_path(fw, go.c_str(), 0);
    } else if (k == 9272 || k == FILER_OPEN || k == kViewOnly) {
        HTEXT doc = cfg_doc_folder();
        const std::string d = line_of(text_str(doc));
        text_free(doc);
        if (!d.empty()) {
            filer_open_path(fw, d.c_str(), 0);
            filer_goto_path(fw, d.c_str(), 0);
        }
        post_reload(fw);
    } else {
        filer_show_roots(fw);
    }
    if (k == 9272) {
        std::string name = proposed;
        if (name.empty() && owner && owner->filename) name = owner->filename;
        if (HVIEW f = name_field(fw); f && f->text && !name.empty()) {
            const char* fn = path_filename(name.c_str());
            text_empty0(f->text);
            text_addstr(f->text, fn ? fn : name.c_str());
            view_reload(f);
        }
        if (!rec_getint(req, kNoStart)) PostMessage(fw->frame, WM_DOCOMMAND, kNameFocus, 0);
    }
    if (rec_getint(req, kBinaryKey)) tobj_setint(fw->list, kBinaryKey, 1);
    const std::string pattern = req_field(req, kPatternKey);
    if (!pattern.empty()) tobj_setstr(fw->list, kPatternKey, pattern.c_str());
}

int filer_confirm(FILERWND* fw) {
    if (!fw) return 0;
    HTEXT req = fw->request;
    const uint32_t k = req_kind(fw);
    if (filer_is_special_box(fw)) {
        filer_command(fw, FILER_OPEN);
        return 0;
    }
    if (k == FILER_REQ_MEMO) {
        HTEXT p = fw->preview;
        const int64_t body = p ? rec_bodypos(p) : -1;
        if (p) clip_copy(p, body < 0 ? 0 : body, text_len(p), 150390, 0);
        return 1;
    }
    if (k == kFolderReq) {
        std::string p = current_path(fw->folders);
        if (p.empty()) p = folder_of(fw->folders ? fw->folders : fw->list);
        rec_settext(req, kChosen, p.c_str());
        return 1;
    }
    if (k == FILER_REQ_BASE) {
        std::string p = current_path(fw->folders);
        if (p.empty()) p = folder_of(fw->folders ? fw->folders : fw->list);
        if (!p.empty() && filer_folder_isbase(p.c_str())) {
            rec_settext(req, kChosen, p.c_str());
            return 1;
        }
        msgbox_ok(kNotBase, p.c_str());
        return 0;
    }
    if (filer_focus_id(fw) == FILER_ID_NAME || filer_use_typed_name(fw)) {
        std::string name = typed_name(fw);
        std::string base = current_path(fw->list);
        std::string path;
        if (!base.empty()) {
            const size_t s = base.find_last_of('/');
            path = (s == std::string::npos ? std::string() : base.substr(0, s + 1));
        } else {
            base = current_path(fw->folders);
            if (base.empty()) base = folder_of(fw->folders);
            if (!base.empty()) path = base.back() == '/' ? base : base + "/";
        }
        if (base.empty()) {
            win_trace_show("%s", kNoDir);
            return 0;
        }
        if (!name.empty() && name.back() == ':') name += "\\";
        path = path_is_absolute(name.c_str()) ? name : path + name;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (path.empty() || name.empty()) {
            filer_show_roots(fw);
            post_reload(fw);
            return 0;
        }
        if (file_is_dir(path.c_str())) {
            if (fw->folders) mbx_open(fw->folders, path.c_str());
            filer_open_path(fw, path.c_str(), 0);
            post_reload(fw);
            return 0;
        }
        path = add_ext_to(path, req);
        if (k == kCloseOpen) filer_close_owner_doc(req);
        if (k == kViewOnly) app_open_file(path.c_str(), "-readon");
        else if (k == FILER_OPEN || k == kCloseOpen) app_open_file(path.c_str(), nullptr);
        else rec_settext(req, kChosen, path.c_str());
        return 1;
    }
    if (k == kCloseOpen) filer_close_owner_doc(req);
    if (k == kViewOnly) return filer_apply_to_selection(fw, kViewOnly, nullptr) > 0;
    if (k == FILER_OPEN || k == kCloseOpen) return filer_apply_to_selection(fw, FILER_OPEN, nullptr) > 0;
    const std::string cur = current_path(fw->list);
    if (!cur.empty() && file_is_file(cur.c_str())) {
        rec_settext(req, kChosen, cur.c_str());
        return 1;
    }
    if (!cur.empty() && k == 9272 && file_is_dir(cur.c_str())) filer_apply_to_selection(fw, FILER_OPEN, nullptr);
    return 0;
}

int filer_confirm_locked(FILERWND* fw) {
    HWND f = GetFocus();
    HVIEW v = f ? view_of_window(f) : nullptr;
    if (v) view_lock_redraw(v, VLR_BEGIN);
    const int r = filer_confirm(fw);
    // The view may have gone with the box.
    if (v && f && IsWindow(f) && view_of_window(f) == v) view_lock_redraw(v, r ? VLR_NOREDRAW : VLR_END);
    return r;
}
