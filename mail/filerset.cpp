// The filer's own settings dialog, the folder settings with the rename they may cause, the item
// view's display style per folder, and new folders.
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/viewinfo.h"
#include "host/winmsg.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/mbx.h"
#include "mail/mbxfold.h"
#include "mail/mbxmsg.h"
#include "markup/styleview.h"
#include "text/format.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/framecmd.h"
#include "ui/propdlg.h"
#include "ui/proplist.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/viewapply.h"
#include "view/view.h"

namespace {

constexpr char kSettingsTitle[] = "\x8A\xC2\x8B\xAB\x90\xDD\x92\xE8";
constexpr char kSettingsDesc[] =
    ".\x83t\x83@\x83" "C\x83\x8B\x88\xEA\x97\x97\x82\xCC\x95\\\x8E\xA6\n"
    "LISTFR\t\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x88\xEA\x97\x97\x82\xF0\x89" "E\x91\xA4\x82\xC9\x95\\\x8E\xA6\tcheck\n"
    ".\x83" "E\x83" "B\x83\x93\x83h\x83" "E\n"
    "PVR\t\x83v\x83\x8C\x83r\x83\x85\x81[\x82\xF0\x89" "E\x91\xA4\x82\xC9\x95\\\x8E\xA6\tcheck\n";
constexpr char kClearButton[] = "CLEAR \x83N\x83\x8A\x83" "A(&C)\x07\x8A\xC2\x8B\xAB\x90\xDD\x92\xE8\x93\xE0\x97" "e\x82\xC6\x83t\x83@\x83" "C\x83\x8B\x88\xEA\x97\x97\x82\xCC\x8D\x80\x96\xDA\x95\x9D\x82\xF0\x8F\x89\x8A\xFA\x89\xBB\x82\xB5\x82\xDC\x82\xB7";
constexpr char kFolderDesc[] =
    ".\x8A\xEE\x96{\x90\xDD\x92\xE8\n"
    "TITLE\t\x83t\x83H\x83\x8B\x83_\x96\xBC\tstr\n"
    "NULL\n"
    "MONTH1\t\x82P\x83\x96\x8C\x8E\x91O\x82\xDC\x82\xC5\x95\\\x8E\xA6\tcheck\n"
    "NULL\n"
    "YEAR1\t \tint;def=3;str=1,2,3,4,5,6,7,8\t\x94N\x91O\x82\xDC\x82\xC5\x95\\\x8E\xA6\n"
    "YEAR2\t \tint;def=1;str=1,2,3,4,5,6,7,8\t\x94N\x8C\xE3\x82\xDC\x82\xC5\x95\\\x8E\xA6\n"
    "NULL\n"
    "DELAT\t\x8E\xA9\x93\xAE\x83\x8A\x83\x80\x81[\x83u\tcheck\n";
constexpr char kNewFolderDesc[] =
    "TITLE\t\x96\xBC\x91O\tstr\n"
    "NULL\n"
    "CHILD\t\x8Eq\x83t\x83H\x83\x8B\x83_\x82\xC6\x82\xB5\x82\xC4\x8D\xEC\x90\xAC\tcheck\n"
    "NULL\n"
    "PARENT\t\x8D\xEC\x90\xAC\x82\xB7\x82\xE9\x8F\xEA\x8F\x8A\n";
constexpr char kAccountTitle[] = "\x83" "A\x83J\x83" "E\x83\x93\x83g\x82\xCC\x90\xDD\x92\xE8 - %s";
constexpr char kFolderTitle[] = "\x83t\x83H\x83\x8B\x83_\x82\xCC\x90\xDD\x92\xE8 - %s";
constexpr char kCannotChange[] = "\x95\xCF\x8DX\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
constexpr char kNewFolderTitle[] = "\x83t\x83H\x83\x8B\x83_\x82\xCC\x8D\xEC\x90\xAC";

enum : uint32_t {
    kFolderKey = 10732649,
    kListKind = 2034,
    kBoxKindKey = 1888,
    kMailKind = 608160,
    kAccount = 998439807,
    kPrpFld = 998446612,
    kCurChanged = 238808,
    kAllItems = 438392,
    kNewPath = 23527,
    kOwnerKey = 10513350,
    kListFr = 741623274,
};

std::string line_of(const char* s) { return s ? std::string(s, strcspn(s, "\r\n")) : std::string(); }

std::string folder_of(HTEXT list) { return line_of(list ? tobj_getstr(list, kFolderKey) : nullptr); }

// The folder's name without its extension.
std::string bare_name(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    std::string n = p.substr(p.find_last_of('/') + 1);
    const size_t dot = n.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? n : n.substr(0, dot);
}

uint32_t id_of(const char* name) { return id_pack(name); }

}  // namespace

void filer_apply_style(FILERWND* fw) {
    HVIEW iv = fw ? filer_item_view(fw) : nullptr;
    if (!iv) return;
    if (fw->list && tobj_getint(fw->list, kListKind) == int32_t(MBXK_MAILBOX)) {
        const std::string f = folder_of(fw->list);
        style_view_reset_keep(iv, f.c_str());
    } else {
        style_view_reset(iv);
    }
    view_set_info(iv, 87622753, 1);
    view_reload(iv);
}

int filer_settings_dialog(FILERWND* fw) {
    if (!fw) return 0;
    HTEXT rec = rec_new();
    HTEXT opts = rec_new();
    if (!rec || !opts) {
        text_free(rec);
        text_free(opts);
        return 0;
    }
    rec_setintbyname(rec, "PVR", (fw->opts & FWO_PVR) ? 1 : 0);
    rec_setintbyname(rec, "LISTFR", (fw->opts & FWO_LISTFR) ? 1 : 0);
    rec_settext(opts, PDO_BUTTON1, kClearButton);
    const int r = prop_dialog(rec, kSettingsTitle, kSettingsDesc, opts);
    if (uint32_t(r) == MBX_CLEAR) {
        fw->opts &= ~(FWO_PVR | FWO_LISTFR);
        if (HTEXT cfg = filer_cfg_load(fw)) {
            rec_setint(cfg, FKEY_OPTS, int32_t(fw->opts));
            for (uint32_t k : {39286121u, 38819813u, 39530237u}) rec_delete(cfg, k);
            filer_cfg_save(fw, cfg);
        }
        filer_load_settings(fw, 1);
    } else if (r) {
        fw->opts = rec_getintbyname(rec, "PVR") ? fw->opts | FWO_PVR : fw->opts & ~FWO_PVR;
        fw->opts = rec_getintbyname(rec, "LISTFR") ? fw->opts | FWO_LISTFR : fw->opts & ~FWO_LISTFR;
    }
    if (r) {
        filer_relayout(fw);
        filer_list_columns(fw, fw->list);
    }
    text_free(rec);
    text_free(opts);
    return r ? 1 : 0;
}

int64_t filer_settings_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg != WM_PROPCMD || (wparam != kCurChanged && wparam != kAllItems)) return 0;
    HVIEW v = view_of_window(w);
    if (!v) return 0;
    const uint32_t month = id_of("MONTH1");
    if (wparam == kCurChanged && uint32_t(prop_cur_int(v, PROPK_ID)) != month) return 0;
    // The year range counts only while the month limit is off.
    int on = v->datarec ? rec_getintbyname(v->datarec, "MONTH1") : 0;
    if (uint32_t(prop_cur_int(v, PROPK_ID)) == month)
        if (const char* val = static_cast<const char*>(prop_cur_text(v, PROPK_VALUE))) on = atoi(val);
    prop_set_able(v, id_of("YEAR1"), on ? 0 : 1);
    return 1;
}

int filer_folder_settings(FILERWND* fw, uint32_t cmd) {
    if (!fw || !fw->list) return 0;
    const std::string folder = folder_of(fw->list);
    if (folder.empty()) return 0;
    HTEXT cfg = mbx_cfg_of(fw->list);
    if (!cfg) return 0;
    mbx_log_load_fields(fw->list, cfg);
    const uint32_t kind = uint32_t(rec_getint(cfg, kBoxKindKey));
    // The account's items come with its settings set; only the folder dialog has items here.
    if (!kind || cmd == kAccount || cmd != kPrpFld) {
        text_free(cfg);
        return 0;
    }
    const std::string oldname = bare_name(folder);
    if (file_is_dir(folder.c_str())) rec_settextbyname(cfg, "TITLE", oldname.c_str());
    HTEXT title = text_newf(kFolderTitle, folder.c_str());
    HTEXT opts = rec_new();
    if (opts) rec_setptr(opts, PDO_HOOK, reinterpret_cast<const void*>(&filer_settings_hook));
    const int r = prop_dialog(cfg, title ? text_cstr(title) : "", kFolderDesc, opts);
    text_free(opts);
    text_free(title);
    if (r == 1 && folder_of(fw->list) == folder) {
        mbx_log_save_fields(fw->list, cfg);
        const std::string name = line_of(rec_gettextbyname(cfg, "TITLE"));
        rec_deletebyname(cfg, "TITLE");
        text_saveas(cfg, (folder + (folder.back() == '/' ? "" : "/") + "mbx.cfg").c_str());
        if (!name.empty() && name != oldname) {
            std::string base = folder;
            while (base.size() > 1 && base.back() == '/') base.pop_back();
            const std::string to = base.substr(0, base.find_last_of('/') + 1) + name + ".mbx";
            if (name.find('/') == std::string::npos && file_move(base.c_str(), to.c_str())) {
                filer_goto_path(fw, to.c_str(), 2);
                if (fw->folders) mbx_reopen(mbx_of(fw->folders));
            } else {
                statmsg_printf("%s", kCannotChange);
            }
        }
    }
    text_free(cfg);
    return r == 1 ? 1 : 0;
}

int filer_create_folder(const void* path, HTEXT record) {
    if (!path || !record) return 0;
    HTEXT p = text_newfield(path);
    std::string place = line_of(p ? text_cstr(p) : nullptr);
    text_free(p);
    const std::string name = line_of(rec_gettextbyname(record, "TITLE"));
    // One level, inside or beside the place: no separators or steps in the name.
    if (place.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return 0;
    while (place.size() > 1 && place.back() == '/') place.pop_back();
    // A sibling replaces the place's last part.
    if (!rec_getintbyname(record, "CHILD")) place = place.substr(0, place.find_last_of('/') + 1);
    const std::string made = (place.empty() || place.back() == '/' ? place : place + "/") + name;
    if (!file_mkdir(made.c_str())) return 0;
    rec_settext(record, kNewPath, made.c_str());
    return 1;
}

int filer_new_folder(FILERWND* fw) {
    if (!fw || fw->kind == int32_t(FILER_KIND_MAIL) || !fw->folders) return 1;
    if (fw->list && tobj_getint(fw->list, MBXK_MAILBOX)) return 1;
    HTEXT cur = mbx_line_path(fw->folders, nullptr);
    std::string place = cur ? line_of(text_cstr(cur)) : folder_of(fw->folders);
    text_free(cur);
    if (place.empty()) return 1;
    HTEXT rec = rec_new();
    if (!rec) return 1;
    rec_settextbyname(rec, "TITLE", "");
    rec_setintbyname(rec, "CHILD", 1);
    rec_settextbyname(rec, "PARENT", place.c_str());
    if (prop_dialog(rec, kNewFolderTitle, kNewFolderDesc, nullptr) == 1) {
        rec_setptr(rec, kOwnerKey, fw);
        if (filer_create_folder(place.c_str(), rec)) {
            mbx_refresh_soon(fw->folders);
            filer_goto_path(fw, rec_gettext(rec, kNewPath), 2);
        }
    }
    text_free(rec);
    return 1;
}
