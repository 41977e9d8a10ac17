// The filer's commands: every command id of the window ends here, after the editor had its turn.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caretmove.h"
#include "edit/sel.h"
#include "edit/filter.h"
#include "edit/viewinfo.h"
#include "frame/appcmd.h"
#include "frame/apptarget.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "html/htmlform.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/mbx.h"
#include "mail/mbxfold.h"
#include "mail/mbximport.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "mail/mime.h"
#include "pdf/printprev.h"
#include "markup/cond.h"
#include "settings/printset.h"
#include "search/searchdlg.h"
#include "settings/cfglist.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/menu.h"
#include "settings/cfg.h"
#include "edit/vload.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/view.h"
#include "view/redraw.h"
#include "view/viewwnd.h"

namespace {

enum : uint32_t {
    kNewMenu = 4360,
    kOpen = 720770,
    kMarkOpen = 238808,
    kOpenSh = 934118612,
    kCut = 4664,
    kCopy = 160009,
    kClanew = 201618923,
    kDelete = 250829861,
    kPurge = 1097416013,
    kToBoard = 34295404,
    kToMemo = 1235131251,
    kCopyOther = 207372399,
    kMoveOther = 812288175,
    kNew = 18347,
    kReply = 30487561,
    kRplFrm = 1115833333,
    kForward = 11152732,
    kNewCopy = 856002121,
    kWebOpen = 934118249,
    kRedecode = 159934,
    kProp = 770380,
    kPrpFld = 998446612,
    kAccount = 998439807,
    kNewFld = 856005844,
    kDelFld = 250830868,
    kClear = 5605254,
    kFolderInfo = 438279,
    kCompact = 207220160,
    kImport = 566797196,
    kSubdirs = 5526,
    kBinary = 136704049,
    kPlain = 790544790,
    kTitles = 159932,
    kPvr = 21546,
    kPvAll = 27902028,
    kOpenPv = 934118518,
    kRelevance = 1223606776,
    kNoPreview = 1345636102,
    kNoStatus = 155180502,
    kMovFld = 812289172,
    kOrderToggle = 32636593,
    kFilter = 378499590,
    kSearch = 350116,
    kFilterClear = 378499596,
    kTextFilter = 10522962,
    kSelectMsgs = 1157817036,
    kParentCmd = 969985244,
    kOwnerFolder = 940484,
    kRecent = 10463312,
    kFolderDlg = 494260,
    kFolderHist = 383150144,
    kReloadAll = 10665476,
    kTwoLists = 22873307,
    kFocusPath = 388159165,
    kFocusName = 388159166,
    kFocusFolders = 388159192,
    kFocusList = 388159193,
    kFocusPreview = 388159194,
    kFocusOther = 388159195,
    kNextNew = 627261611,
    kHelp = 380176,
    kMemoBox = 613491,
    kTrash = 34434116,
    kNameRec = 74607,
    kListExtra = 26945861,
    kRules = 5600719,
    kSettings = 207254059,
    kRefresh = 7167,
    kClose1 = 5618849,
    kClose2 = 25710782,
    kEditOk = 9077382,
    kBoxKind = 1888,
    kWebBox = 29990,
    kFolderKey = 10732649,
    kBatch = 579431,
    kOrderKey = 906572,
    kManual = 1183357047,
    kSizeCmd = 899069,
    kDock = 1985670,
    kListOrderCfg = 32636604,
    kMailKind = 16944,
    kItemKey = 202457923,
    kExt = 7364,
    kNameEvent = 394784367,
};

constexpr char kAskDelete[] = "\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
constexpr char kAskPurge[] =
    "\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8A\xAE\x91S\x82\xC9\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n\x82\xB2"
    "\x82\xDD\x94\xA0\x82\xC9\x82\xE0\x93\xFC\x82\xE7\x82\xB8\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xC8\x82\xAD\x82\xC8\x82\xE8"
    "\x82\xDC\x82\xB7\x82\xAA\x81" "A\x97\xC7\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81H";
constexpr char kTwoWindows[] =
    "\x82Q\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x82\xC5\x8E\xC0\x8Ds\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
constexpr char kTargetLoading[] =
    "\x83R\x83s\x81[\x88\xDA\x93\xAE\x90\xE6\x82\xCC\x93\xE0\x97" "e\x82\xF0\x83\x8D\x81[\x83h\x92\x86\x82\xC5\x82\xB7\x81"
    "B\x82\xB5\x82\xCE\x82\xE7\x82\xAD\x8Co\x82\xC1\x82\xC4\x82\xA9\x82\xE7\x8D\xC4\x93x\x8E\xC0\x8Ds\x82\xB5\x82\xC4\x82\xAD"
    "\x82\xBE\x82\xB3\x82\xA2";
constexpr char kAskClear[] = "\x83t\x83H\x83\x8B\x83_\x82\xF0\x8B\xF3\x82\xC9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n\n%s";
constexpr char kFilterTitle[] = "\x88\xEA\x97\x97\x82\xCC\x8Di\x8D\x9E\x82\xDD";
constexpr char kFilterLabel[] = "\x95\xB6\x8E\x9A\x97\xF1";
constexpr char kMoveEnded[] = "\x88\xDA\x93\xAE\x83\x82\x81[\x83h\x82\xF0\x8FI\x82\xA6\x82\xDC\x82\xB5\x82\xBD";
constexpr char kMoveMode[] =
    "\x83t\x83H\x83\x8B\x83_\x82\xCC\x88\xDA\x93\xAE\x83\x82\x81[\x83h\x82\xC9\x93\xFC\x82\xE8\x82\xDC\x82\xB7\x81" "B\n["
    "\x81\xAA][\x81\xAB][\x81\xA9][\x81\xA8]\x83L\x81[\x82\xC5\x83t\x83H\x83\x8B\x83_\x82\xF0\x88\xDA\x93\xAE\x82\xB5\x82\xDC"
    "\x82\xB7\x81" "B\n\x8FI\x82\xA6\x82\xE9\x82\xC9\x82\xCD\x82\xB1\x82\xCC\x83R\x83}\x83\x93\x83h\x82\xF0\x82\xE0\x82\xA4"
    "\x88\xEA\x93x\x8E\xC0\x8Ds\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n";
constexpr char kRecentTitle[] = "\x8D\xC5\x8B\xDF\x8A" "J\x82\xA2\x82\xBD\x83t\x83H\x83\x8B\x83_";
constexpr char kRecentList[] = "0:\\fhist";

std::string str_of(HTEXT t) { return t && text_cstr(t) ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }
std::string line_of(const std::string& s) { return s.substr(0, s.find_first_of("\r\n")); }

uint32_t req_kind(const FILERWND* fw) { return fw->request ? uint32_t(rec_getint(fw->request, 328)) : 0; }
bool editing(const FILERWND* fw) { return (fw->mode & FWM_EDITING) != 0; }
bool mail_client(const FILERWND* fw) { return fw->kind == int32_t(FILER_KIND_MAIL); }
HVIEW list_view(const FILERWND* fw) { return fw->list ? fw->list->view : nullptr; }

// Every display line of a message (not of a folder or file entry) gets its mark: the marks are
// the list's selection, and the commands over the selection walk the marked lines.
void filer_mark_messages(FILERWND* fw) {
    HVIEW v = list_view(fw);
    if (!v || !v->text) return;
    view_lock_redraw(v, VLR_BEGIN);
    sel_invalidate(v, 0, SELI_REBUILD);
    const char* b = text_cstr(v->text);
    const int64_t len = text_len(v->text);
    for (int64_t k = 1;; k++) {
        DISPLINE* r = view_line(v, k, 1);
        if (!r || int64_t(r->pos) >= len) break;
        MBXENTRY e{};
        const bool msg = b && mbx_entry_get(v->text, b + r->pos, &e) && !(e.flags & MBXF_OWNITEM);
        if (msg) r->flags |= DLF_MARKED;
        else r->flags &= ~DLF_MARKED;
        if (r->len == 0) break;
    }
    view_redraw(v);
    view_lock_redraw(v, VLR_END);
}

std::string folder_of(HTEXT list) {
    const char* s = list ? tobj_getstr(list, kFolderKey) : nullptr;
    return s ? line_of(s) : std::string();
}

// The current line of a list without its line end; empty when none.
std::string current_line(HTEXT list) {
    const char* l = list ? mbx_line(list, nullptr) : nullptr;
    return l ? std::string(l, strcspn(l, "\r\n")) : std::string();
}

std::string current_path(HTEXT list) {
    if (current_line(list).empty()) return {};
    HTEXT p = mbx_line_path(list, nullptr);
    std::string s = line_of(str_of(p));
    text_free(p);
    return s;
}

// The folder list's current folder: its current line, else what it shows.
std::string current_folder(const FILERWND* fw) {
    if (!fw->folders) return {};
    std::string p = current_path(fw->folders);
    return p.empty() ? folder_of(fw->folders) : p;
}

bool current_is_message(const FILERWND* fw) {
    const std::string l = current_line(fw->list);
    return !l.empty() && mbx_line_is_message(fw->list, l.c_str());
}

int selection(FILERWND* fw, uint32_t cmd) {
    filer_apply_to_selection(fw, cmd, nullptr);
    return 1;
}

void save_opts(FILERWND* fw) {
    HTEXT rec = filer_cfg_load(fw);
    if (!rec) return;
    rec_setint(rec, FKEY_OPTS, int32_t(fw->opts));
    filer_cfg_save(fw, rec);
}

void save_setting(FILERWND* fw, uint32_t key, int32_t value) {
    HTEXT rec = filer_cfg_load(fw);
    if (!rec) return;
    if (rec_getint(rec, key) != value || !rec_has(rec, key)) rec_setint(rec, key, value);
    filer_cfg_save(fw, rec);
}

void toggle_opt(FILERWND* fw, uint32_t bit, bool on) { fw->opts = on ? fw->opts | bit : fw->opts & ~bit; }

void layout(FILERWND* fw) { frame_cmd(fw->frame, kSizeCmd, 0); }

void list_order(FILERWND* fw, uint32_t order) {
    if (!fw->list) return;
    HVIEW v = list_view(fw);
    if (v) view_set_info(v, 8447765, 1);
    tobj_setint(fw->list, kOrderKey, intptr_t(order));
    if (!mail_client(fw)) save_setting(fw, kListOrderCfg, int32_t(order));
    filer_list_columns(fw, fw->list);
    if (v) view_set_info(v, 8447765, 0);
}

void folder_order(FILERWND* fw, uint32_t cmd) {
    uint32_t order = cmd;
    switch (cmd) {
    case 183645028: order = MBXVIEW_DIARY; break;
    case 1183110184: order = MBXSORT_NEWEST; break;
    case 1183165228: order = MBXSORT_DEFAULT; break;
    case 1183339108: order = 32870530; break;
    default: break;
    }
    if (fw->folders) tobj_setint(fw->folders, kOrderKey, intptr_t(order));
    HTEXT rec = filer_cfg_load(fw);
    if (!rec) return;
    rec_setidval(rec, FKEY_FOLDERORDER, order);
    filer_cfg_save(fw, rec);
}

void open_current(FILERWND* fw) {
    HTEXT l = fw->list;
    if (!l) return;
    if (tobj_gettext(l, kSearch)) {
        filer_mark_current_read(fw);
        selection(fw, kMarkOpen);
        return;
    }
    const std::string line = current_line(l);
    MBXENTRY e{};
    if (!line.empty() && mbx_entry_get(l, line.c_str(), &e)) {
        if (!mbx_line_is_message(l, line.c_str()) && !(fw->state & FWS_OPENPV)) {
            selection(fw, kMarkOpen);
            if (req_kind(fw) == FILER_REQ_ASAVE) PostMessage(fw->frame, WM_DOCOMMAND, kClose1, 0);
        } else {
            filer_show_list(fw, 1);
        }
        return;
    }
    if (uint32_t(tobj_getint(l, kOrderKey)) == MBXVIEW_DIARY) PostMessage(fw->frame, WM_DOCOMMAND, kNew, 0);
    else if (req_kind(fw) != FILER_REQ_ASAVE) PostMessage(fw->frame, WM_DOCOMMAND, kPrpFld, 0);
}

int copy_to_other(FILERWND* fw, uint32_t cmd) {
    if (!filer_has_list2(fw)) {
        msgbox_ok("%s", kTwoWindows);
        return 1;
    }
    HTEXT other = filer_other_list(fw);
    // Without an existing folder there nothing may be written.
    if (!other) return 1;
    if (!mbx_all_loaded(other)) {
        statmsg_printf("%s", kTargetLoading);
        return 1;
    }
    filer_apply_to_selection(fw, cmd, other);
    return 1;
}

void clear_folder(FILERWND* fw) {
    const std::string f = current_folder(fw);
    if (f.empty()) return;
    if (msgbox(MB_YESNOCANCEL | MB_DEFNO, kAskClear, f.c_str()) != IDYES) return;
    HTEXT cfg = mbx_cfg_load(f.c_str());
    const bool mail = cfg && text_len(cfg) > 0;
    text_free(cfg);
    if (mail) {
        if (HTEXT m = mbx_new()) {
            if (mbx_open(m, f.c_str())) tobj_command(m, kClear);
            text_free(m);
        }
        if (req_kind(fw) == FILER_REQ_TRASH) PostMessage(fw->frame, WM_CLOSE, 0, 0);
    } else {
        filer_delete_by_age(fw, 0, kClear);
    }
}

void search_filter(FILERWND* fw, uint32_t cmd) {
    HTEXT l = fw->list;
    if (!l) return;
    uint32_t mode = kFilterClear;
    if (cmd != kFilterClear) {
        HTEXT work = rec_new();
        if (!work) return;
        rec_setint(work, 190475910, 1);
        mode = search_dialog(cmd == kFilter ? 608160u : uint32_t(kSearch), opendlg_owner(fw->request), work,
                             search_get_cond());
        text_free(work);
        if (!mode) return;
        if (cmd == kSearch) mode = kSearch;
        else if (mode != kSearch) mode = kFilter;
    }
    free(fw->itemkey);
    fw->itemkey = nullptr;
    if (cmd == kSearch) fw->state |= FWS_SEARCH;
    if (HVIEW v = list_view(fw)) vcmd_clear_filter(v);
    if (mode == kFilterClear) {
        if (tobj_gettext(l, kSearch)) tobj_setint(l, kTitles, (fw->state & FWS_SEARCHTITLE) ? 1 : 0);
        tobj_settext(l, kSearch, nullptr);
    } else {
        HTEXT copy = text_new();
        if (!copy) return;
        if (HTEXT cond = search_get_cond()) text_addbytes(copy, text_cstr(cond), text_len(cond));
        if (mode == kSearch) {
            fw->state = tobj_getint(l, kTitles) ? fw->state | FWS_SEARCHTITLE : fw->state & ~FWS_SEARCHTITLE;
            tobj_setint(l, kTitles, 1);
            if (const char* p = rec_gettext(copy, 608519)) tobj_setstr(l, 608519, line_of(p).c_str());
        }
        tobj_settext(l, mode, copy);
        text_free(copy);
    }
    filer_list_columns(fw, l);
}

void text_filter(FILERWND* fw) {
    HVIEW v = list_view(fw);
    if (!v) return;
    HTEXT t = text_new();
    if (!t) return;
    if (HTEXT cur = vcmd_filter(v)) text_addbytes(t, text_cstr(cur), text_len(cur));
    const int ok = dlg_input(kFilterTitle, kFilterLabel, t);
    const std::string s = ok ? line_of(str_of(t)) : std::string();
    text_free(t);
    if (!s.empty()) vcmd_set_filter(v, s.c_str(), 0x100);
    else vcmd_clear_filter(v);
}

void move_mode(FILERWND* fw) {
    if (fw->state & FWS_FOLDERMOVE) {
        fw->state &= ~FWS_FOLDERMOVE;
        statmsg_printf("%s", kMoveEnded);
        return;
    }
    folder_order(fw, kManual);
    filer_focus_pane(fw, FILER_ID_FOLDERS);
    fw->state |= FWS_FOLDERMOVE;
    msgbox_ok("%s", kMoveMode);
}

void fixed_folder(FILERWND* fw, uint32_t cmd) {
    if ((!fw->folders || mbx_all_loaded(fw->folders)) && fw->list && mbx_all_loaded(fw->list)) {
        HTEXT p = path_folder_by_id(cmd == 393161 ? uint32_t(PF_STOREDDOC) : cmd);
        const std::string s = line_of(str_of(p));
        text_free(p);
        if (!s.empty()) filer_goto(fw, s.c_str());
        return;
    }
    fw->pendcmd = int32_t(cmd);
    SetTimer(fw->frame, FILER_T_PENDCMD, 300);
}

void reload_all(FILERWND* fw) {
    const std::string f = current_folder(fw);
    const bool root = fw->folders && folder_of(fw->folders) == "/";
    for (HTEXT l : {fw->list1, fw->list2})
        if (l) mbx_reopen(mbx_of(l));
    if (root) {
        filer_show_roots(fw);
        filer_add_fixed_folders(fw, 1);
    } else if (fw->folders) {
        mbx_reopen(mbx_of(fw->folders));
    }
    if (!f.empty()) filer_goto_path(fw, f.c_str(), root ? 5 : 0);
}

void two_lists(FILERWND* fw) {
    if (filer_has_list2(fw)) {
        if (fw->list == fw->list2) {
            const std::string f = folder_of(fw->list2);
            fw->list = fw->list1;
            if (!f.empty()) filer_goto(fw, f.c_str());
        }
        fw->list = fw->list1;
        filer_focus_pane(fw, FILER_ID_LIST1);
        for (int id : {FILER_ID_LIST2, FILER_ID_PATH2})
            if (HVIEW v = filer_pane_view(fw, id)) view_destroy(v);
    } else {
        if (!fw->list2) {
            fw->list2 = mbx_new();
            if (!fw->list2) return;
            tobj_setint(fw->list2, 1302554396, 1);
            tobj_setint(fw->list2, kPlain, tobj_getint(fw->list1, kPlain));
            const std::string f = current_folder(fw);
            if (!f.empty()) mbx_open(fw->list2, f.c_str());
        }
        if (HVIEW v = filer_make_list_pane(fw, fw->panes, fw->list2, FILER_ID_LIST2)) {
            if (HVIEW v1 = filer_pane_view(fw, FILER_ID_LIST1)) frame_cmd(fw->panes, kDock, reinterpret_cast<intptr_t>(v1->hwnd));
            SetFocus(v->hwnd);
        }
    }
    filer_set_title(fw);
    layout(fw);
}

void refresh(FILERWND* fw) {
    for (int id = FILER_ID_FOLDERS; id <= FILER_ID_PATH2; id++)
        if (HVIEW v = filer_pane_view(fw, id)) SendMessage(v->hwnd, WM_DOCOMMAND, kRefresh, 0);
    if (fw->list && tobj_gettext(fw->list, kSearch)) PostMessage(fw->frame, WM_DOCOMMAND, kSearch, 0);
    else if (editing(fw)) open_current(fw);
}

void name_record(FILERWND* fw) {
    HVIEW f = filer_pane_view(fw, FILER_ID_NAME);
    if (!f || !f->text) return;
    rec_settext(f->text, kSubdirs, current_folder(fw).c_str());
    if (HTEXT owner = opendlg_owner(fw->request)) {
        rec_sethtext(f->text, kOwnerFolder, owner);
        if (const char* ext = vcmd_text_ext(owner)) rec_settext(f->text, kExt, ext);
    }
    SendMessage(f->hwnd, WM_ASYNCNOTIFY, kNameEvent, 0);
}

void sorting_rules(FILERWND* fw) {
    HTEXT set = cfg_set_open(kRules);
    if (!set) return;
    tobj_setstr(set, kFolderKey, folder_of(fw->list).c_str());
    filer_cfg_put_item(fw, set);
    HTEXT cfg = filer_cfg_load(fw);
    RECID id{};
    if (!cfg || !rec_getrecid(cfg, kRules, &id)) cfg_std_recid_kind(kRules, &id);
    const intptr_t r = cfg_list_dialog(set, &id, 3);
    if (r == MODAL_OK) {
        if (HTEXT rec = cfg_rec_get(set, &id, 0)) {
            filer_apply_record(fw, rec);
            text_free(rec);
        }
    }
    if (r && cfg) rec_setrecid(cfg, kRules, &id);
    if (cfg) filer_cfg_save(fw, cfg);
    text_free(set);
}

void focus_to(FILERWND* fw, int id) {
    if (HVIEW v = filer_pane_view(fw, id)) SetFocus(v->hwnd);
    fw->focus = filer_focus_id(fw);
}

int table(FILERWND* fw, uint32_t cmd) {
    HTEXT l = fw->list;
    switch (cmd) {
    case kNewMenu: {
        HTEXT m = filer_new_menu(fw, 0);
        const int64_t c = m ? menu_popup(m, fw->frame, 0) : 0;
        text_free(m);
        if (c) PostMessage(fw->frame, WM_DOCOMMAND, uint64_t(c), 0);
        return 1;
    }
    case kOpen: open_current(fw); return 1;
    case kMarkOpen:
    case 250824692:
    case kOpenSh:
        filer_mark_current_read(fw);
        return selection(fw, cmd);
    case kCut:
    case kCopy:
    case 935111:
    case 5418695:
    case kClanew:
    case 207264224:
    case 1481590320: return selection(fw, cmd);
    case kDelete:
        if (!mail_client(fw) && msgbox(MB_YESNOCANCEL, "%s", kAskDelete) != IDYES) return 1;
        return selection(fw, cmd);
    case kPurge:
        if (msgbox(MB_YESNOCANCEL, "%s", kAskPurge) != IDYES) return 1;
        return selection(fw, cmd);
    case kToBoard:
    case kToMemo: {
        const int32_t id = filer_focus_id(fw);
        if (id == FILER_ID_FOLDERS) {
            const std::string f = current_folder(fw);
            if (cmd == kToMemo) {
                memo_add(f.c_str(), 0);
            } else if (HTEXT t = text_newstr(f.c_str())) {
                filer_to_board(fw, t);
                text_free(t);
            }
        } else if (id == FILER_ID_LIST1) {
            selection(fw, cmd);
        } else if (HVIEW iv = filer_item_view(fw)) {
            if (cmd == kToMemo) {
                memo_add_view(iv);
            } else if (HTEXT t = view_pick_text(iv)) {
                filer_to_board(fw, t);
                text_free(t);
            }
        }
        return 1;
    }
    case kCopyOther:
    case kMoveOther: return copy_to_other(fw, cmd);
    case kNew: filer_new_file(fw); return 1;
    case kReply:
    case kRplFrm:
    case kForward:
        if (current_is_message(fw)) {
            filer_mark_current_read(fw);
            filer_new_message(fw, cmd, nullptr);
        }
        return 1;
    case kNewCopy:
        if (current_is_message(fw) && tobj_getint(l, kBoxKind) != int32_t(kWebBox)) filer_new_message(fw, cmd, nullptr);
        return 1;
    case kWebOpen:
        if (l && tobj_getint(l, kBoxKind) == int32_t(kWebBox) && current_is_message(fw)) {
            HTEXT msg = text_new();
            const std::string line = current_line(l);
            if (msg && mbx_read_message(l, line.c_str(), msg, 1))
                if (const char* url = rec_gettext(msg, 303817)) app_shell_open(line_of(url).c_str());
            text_free(msg);
        }
        return 1;
    case kRedecode:
        if (current_is_message(fw)) {
            const std::string line = current_line(l);
            HTEXT msg = text_new();
            if (msg && mbx_read_message(l, line.c_str(), msg, 0)) {
                mime_decode_message(msg, 0);
                tobj_setint(l, kBatch, 1);
                mbx_rewrite_message(l, line.c_str(), msg, 0);
                tobj_setint(l, kBatch, 0);
            }
            text_free(msg);
        }
        return 1;
    case kProp: filer_message_props(fw); return 1;
    case kPrpFld:
    case kAccount:
        if (filer_is_mailfolder(fw)) {
            if (filer_folder_settings(fw, cmd) == 1) {
                filer_load_settings(fw, 0);
                filer_apply_style(fw);
            }
        } else if (fw->folders) {
            const std::string f = current_folder(fw);
            if (!f.empty()) filer_file_props(fw, text_newstr(f.c_str()), 1);
        }
        return 1;
    case kNewFld: filer_new_folder(fw); return 1;
    case kDelFld:
        if (fw->folders)
            filer_delete_folder_full(fw, filer_focus_id(fw) == FILER_ID_LIST1 && !current_line(l).empty());
        return 1;
    case kClear: clear_folder(fw); return 1;
    case kFolderInfo: filer_folder_info(fw); return 1;
    case kCompact: filer_compact(fw); return 1;
    case kImport: {
        HTEXT p = prompt_file_name(opendlg_owner(fw->request));
        if (p && l) mbx_import_file(l, line_of(str_of(p)).c_str());
        text_free(p);
        return 1;
    }
    case kSubdirs:
    case kBinary:
    case kPlain: {
        if (!l) return 1;
        const bool on = !tobj_getint(l, cmd);
        tobj_setint(l, cmd, on ? 1 : 0);
        if (cmd != kPlain) {
            toggle_opt(fw, cmd == kSubdirs ? FWO_SUBDIRS : FWO_BINARY, on);
            save_opts(fw);
        }
        return 1;
    }
    case kTitles: {
        if (!l) return 1;
        const bool on = !tobj_getint(l, kTitles);
        tobj_setint(l, kTitles, on ? 1 : 0);
        filer_list_columns(fw, l);
        toggle_opt(fw, FWO_TITLES, on);
        save_opts(fw);
        return 1;
    }
    case kPvr:
        fw->opts ^= FWO_PVR;
        layout(fw);
        return 1;
    case kPvAll:
        fw->state ^= FWS_PVALL;
        filer_preview_update(fw, 1);
        return 1;
    case kOpenPv:
        fw->state ^= FWS_OPENPV;
        filer_show_list(fw, (fw->state & FWS_OPENPV) ? 1 : 0);
        return 1;
    case kRelevance:
        fw->state ^= FWS_RELEVANCE;
        if (l) tobj_setint(l, kRelevance, (fw->state & FWS_RELEVANCE) ? 1 : 0);
        return 1;
    case kNoPreview:
        fw->state ^= FWS_NOPREVIEW;
        save_setting(fw, FKEY_NOPREVIEW, (fw->state & FWS_NOPREVIEW) ? 1 : 0);
        filer_layout_panes(fw, 1);
        if (!(fw->state & FWS_NOPREVIEW)) filer_preview_update(fw, 0);
        return 1;
    case kNoStatus:
        fw->state ^= FWS_NOSTATUS;
        save_setting(fw, FKEY_NOSTATUS, (fw->state & FWS_NOSTATUS) ? 1 : 0);
        filer_set_menus(fw, 0);
        return 1;
    case kMovFld: move_mode(fw); return 1;
    case 32848747:
    case 32853188:
    case MBXSORT_NEWEST:
    case MBXSORT_DEFAULT:
    case 32870530:
    case 32870928:
    case MBXVIEW_DIARY:
    case 1183393805:
    case 1183587755: list_order(fw, cmd); return 1;
    case kOrderToggle:
        list_order(fw, l && uint32_t(tobj_getint(l, kOrderKey)) == MBXSORT_NEWEST ? 32870530u : uint32_t(MBXSORT_NEWEST));
        return 1;
    case 183645028:
    case 1183110184:
    case 1183165228:
    case 1183339108:
    case kManual: folder_order(fw, cmd); return 1;
    case kFilter:
    case kSearch:
    case kFilterClear: search_filter(fw, cmd); return 1;
    case kTextFilter: text_filter(fw); return 1;
    case 10499636: filer_status_filter(fw, 10499636); return 1;
    case 10501787: filer_status_filter(fw, 1456606919); return 1;
    case 10515947: filer_status_filter(fw, MBXC_NEW); return 1;
    case 378807052: filer_status_filter(fw, MBXC_SEND); return 1;
    case 378848711: filer_status_filter(fw, MBXC_TASK); return 1;
    case kSelectMsgs: filer_mark_messages(fw); return 1;
    case kParentCmd: {
        const std::string f = folder_of(l);
        if (f.empty()) return 1;
        free(fw->selname);
        fw->selname = strdup(f.c_str());
        HTEXT p = text_newstr(f.c_str());
        if (p && path_parent(p)) filer_goto(fw, line_of(str_of(p)).c_str());
        text_free(p);
        return 1;
    }
    case kOwnerFolder: {
        HTEXT owner = opendlg_owner(fw->request);
        if (owner && owner->filename && *owner->filename) {
            std::string f = owner->filename;
            f = f.substr(0, f.find_last_of('/') + 1);
            filer_goto(fw, f.c_str());
        } else {
            HTEXT doc = cfg_doc_folder();
            filer_goto_path(fw, line_of(str_of(doc)).c_str(), 0);
            text_free(doc);
        }
        return 1;
    }
    case 193799:
    case 393161:
    case 23007135: fixed_folder(fw, cmd); return 1;
    case kRecent: filer_goto(fw, kRecentList); return 1;
    case kFolderDlg: filer_open_folder_dialog(fw); return 1;
    case kFolderHist: {
        HTEXT chosen = hist_dialog_simple(388556550, kRecentTitle);
        const std::string s = line_of(str_of(chosen));
        text_free(chosen);
        if (!s.empty()) filer_goto(fw, s.c_str());
        return 1;
    }
    case kReloadAll: reload_all(fw); return 1;
    case kTwoLists: two_lists(fw); return 1;
    case kFocusPath: focus_to(fw, fw->list == fw->list1 ? FILER_ID_PATH1 : FILER_ID_PATH2); return 1;
    case kFocusName: focus_to(fw, FILER_ID_NAME); return 1;
    case kFocusFolders:
    case kFocusList:
        if (editing(fw)) filer_show_list(fw, 0);
        filer_focus_pane(fw, cmd == kFocusFolders ? FILER_ID_FOLDERS : FILER_ID_LIST1);
        return 1;
    case kFocusPreview: filer_focus_pane(fw, FILER_ID_PREVIEW); return 1;
    case kFocusOther:
        if (filer_has_list2(fw)) focus_to(fw, fw->list == fw->list1 ? FILER_ID_LIST2 : FILER_ID_LIST1);
        return 1;
    case 388159180:
    case 10782199: frame_cmd(fw->panes, cmd, 0); return 1;
    case kNextNew: filer_goto_new(fw, 0x90, nullptr); return 1;
    case kHelp: app_run_cmdline("@help qk://filer.yxz"); return 1;
    case 424346: app_run_cmdline("@icon"); return 1;
    case 4061020: app_run_cmdline("@board"); return 1;
    case FILER_KIND_FILES: app_run_cmdline("@filer"); return 1;
    case 788175559: app_run_cmdline("@mailes"); return 1;
    case 309495726: app_run_cmdline("@editor"); return 1;
    case kMemoBox: memobox_show(); return 1;
    case kTrash: trash_show(); return 1;
    case 26476:
        if (fw->folders && fw->folders->view) vcmd_send(fw->folders->view, 26476);
        return 1;
    case 1000636:
        if (HVIEW iv = filer_item_view(fw)) vcmd_send(iv, 1001095);
        return 1;
    case 1053059:
    case 15732851:
        if (HVIEW iv = filer_item_view(fw)) vcmd_send(iv, cmd);
        return 1;
    case 268150300:
        filer_mark_current_read(fw);
        if (HVIEW iv = filer_item_view(fw)) vcmd_send(iv, 268150759);
        return 1;
    case 15771:
        if (filer_focus_id(fw) == FILER_ID_PREVIEW)
            if (HVIEW iv = filer_item_view(fw)) html_form_op(iv, 15771, 0);
        return 1;
    case 30662188:
    case 734298172:
        if (HVIEW iv = filer_item_view(fw)) PostMessage(iv->hwnd, WM_HSCROLL, cmd == 30662188 ? 4 : 3, 0);
        return 1;
    case 26929777:
        if (HWND f = GetFocus(); f && view_of_window(f)) SendMessage(f, WM_DOCOMMAND, 26929777, 0);
        return 1;
    case 27644236:
        if (HVIEW v = filer_pane_view(fw, FILER_ID_LIST1)) print_page_setup(v);
        return 1;
    case 27725852:
        if (HVIEW v = filer_pane_view(fw, FILER_ID_LIST1)) vcmd_send(v, 27725852);
        return 1;
    case 998130694:
        if (HVIEW v = filer_pane_view(fw, FILER_ID_LIST1)) print_toggle_preview(v);
        return 1;
    case kNameRec: name_record(fw); return 1;
    case kListExtra: filer_list_extra(fw); return 1;
    case kRules: sorting_rules(fw); return 1;
    case kSettings: filer_settings_dialog(fw); return 1;
    case FILER_CMENU: filer_context_menu(fw); return 1;
    case kRefresh: refresh(fw); return 1;
    case kClose1:
    case kClose2: PostMessage(fw->frame, WM_CLOSE, 0, 0); return 1;
    case 762109:
    case 940304: return 1;
    default: return 0;
    }
}

}  // namespace

int filer_command(FILERWND* fw, uint32_t cmd) {
    if (!fw) return 0;
    if (filer_editor_command(fw, cmd)) return 1;
    return table(fw, cmd);
}

int filer_has_list2(FILERWND* fw) { return fw && fw->list2 && filer_pane_view(fw, FILER_ID_LIST2) ? 1 : 0; }

HTEXT filer_other_list(FILERWND* fw) {
    if (!filer_has_list2(fw)) return nullptr;
    HTEXT o = fw->list == fw->list1 ? fw->list2 : fw->list1;
    const std::string f = folder_of(o);
    return !f.empty() && file_is_dir(f.c_str()) ? o : nullptr;
}

int filer_is_mailfolder(FILERWND* fw) {
    if (!fw || !fw->list || tobj_getint(fw->list, kPlain)) return 0;
    const std::string f = folder_of(fw->list);
    if (f.empty()) return 0;
    HTEXT cfg = mbx_cfg_load(f.c_str());
    const int r = cfg && text_len(cfg) > 0;
    text_free(cfg);
    return r;
}

int filer_folder_isbase(const void* path) {
    if (!path) return 0;
    HTEXT cfg = mbx_cfg_load(path);
    const int r = cfg && rec_getint(cfg, CFG_KEY_BASE) ? 1 : 0;
    text_free(cfg);
    return r;
}

void filer_status_filter(FILERWND* fw, uint32_t status) {
    HVIEW v = fw ? list_view(fw) : nullptr;
    if (!v) return;
    if (v->filtercond && v->markkind == status) vcmd_clear_filter(v);
    else vcmd_set_filter(v, reinterpret_cast<const void*>(uintptr_t(status)), VFF_LISTMARK);
}

int filer_use_typed_name(FILERWND* fw) {
    if (!fw || !rec_getint(fw->request, OPENDLG_SAVE)) return 0;
    if (fw->fieldfocus != FILER_ID_LIST1) return 1;
    if (current_line(fw->list).empty()) return 1;
    return filer_focus_id(fw) == FILER_ID_FOLDERS ? 1 : 0;
}

void filer_close_owner_doc(HTEXT request) {
    HTEXT owner = opendlg_owner(request);
    HVIEW v = owner ? owner->view : nullptr;
    if (!v || !v->hwnd) return;
    HWND parent = GetParent(v->hwnd);
    if (!parent) return;
    // The owner's frame stays open when it loses its last document.
    app_set_option_word(app_option_word() ^ 0x2000);
    SendMessage(parent, WM_CHILDCMD, 793202995, reinterpret_cast<intptr_t>(v->hwnd));
    app_set_option_word(app_option_word() ^ 0x2000);
}

void filer_cfg_put_item(FILERWND* fw, HTEXT set) {
    if (!fw || !set || !fw->list) return;
    const std::string line = current_line(fw->list);
    if (line.empty()) return;
    HTEXT item = text_new();
    if (item && mbx_read_message(fw->list, line.c_str(), item, 1)) tobj_settext(set, kItemKey, item);
    text_free(item);
}

void filer_apply_record(FILERWND* fw, HTEXT record) {
    if (fw && fw->list && record) filer_apply_rules(fw->list, record, fw);
}

void filer_list_extra(FILERWND* fw) {
    if (fw && fw->list) filer_paste(fw->list);
}

int filer_focus_preview(FILERWND* fw, uint32_t cmd, int flag) {
    if (!fw || cmd != kEditOk || !flag) return 0;
    filer_focus_pane(fw, FILER_ID_PREVIEW);
    return 1;
}
