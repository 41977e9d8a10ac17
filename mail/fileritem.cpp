// One filer item per command, the message properties, new files and new messages, and the
// commands of the item view while it holds an item open for editing.
#include <cstring>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretdate.h"
#include "edit/vcmdexec.h"
#include "edit/viewinfo.h"
#include "text/winfile.h"
#include "host/winmsg.h"
#include "ui/dlg.h"
#include "ui/filetree.h"
#include "ui/statmsg.h"
#include "frame/apptarget.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/fileritemint.h"
#include "mail/mbx.h"
#include "mail/mbxint.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/msgbox.h"
#include "ui/propdlg.h"
#include "ui/window.h"
#include "view/dizaro.h"

using namespace mbxi;
using namespace fitem;

namespace {

enum : uint32_t {
    kNew = 18347, kReply = 30487561, kReplyFrom = 1115833333, kForward = 11152732, kNewCopy = 856002121,
    kCut = 4664, kCopyClip = 160009, kProp = 770380, kOpenShell = 934118612, kClearNew = 201618923,
    kToBoard = 34295404, kToMemo = 1235131251, kCollect = 207264224, kStrip = 250824692, kDelete = 250829861,
    kDeleteHard = 1097416013, kCopy = 207372399, kMove = 812288175, kRestore = 579352,
    kToggleTask = 935111, kToggleCheck = 5418695, kViewOpen = 934118572,
    kRead = 846328, kHide = 385061, kSystem = 1191760321,
    kHdrOldDate = 1476571109, kHdrFrom = 41018836,
    kHitSwitch = 627244722,
    kHdrXTask = 41245895, kHdrXCheck = 1456606919, kHdrSche = 41201429,
    kClose = 5618849,
};

// 編集できません: %s\n
constexpr char kNoEdit[] = "\x95\xD2\x8F\x57\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1: %s\n";
// %sは存在するので、書き戻さないで中止します。\n
constexpr char kExists[] =
    "%s\x82\xCD\x91\xB6\x8D\xDD\x82\xB7\x82\xE9\x82\xCC\x82\xC5\x81" "A\x8F\x91\x82\xAB\x96\xDF\x82\xB3\x82\xC8\x82\xA2"
    "\x82\xC5\x92\x86\x8E\x7E\x82\xB5\x82\xDC\x82\xB7\x81" "B\n";
// メッセージのプロパティ
constexpr char kPropTitle[] = "\x83\x81\x83\x62\x83Z\x81[\x83W\x82\xCC\x83v\x83\x8D\x83p\x83\x65\x83" "B";
// .件名\nTITLE:\t件名\tstr\nDATE:\t日付\tstr\n.状態\nXTASK:\tタスク/保留\tcheck\nXCHECK:\tマーク\tcheck\n
// XNEW:\t新着\tcheck\nXDONE:\t済\tcheck\nXSCHE:\tスケジュール\tcheck\n
constexpr char kPropItems[] =
    ".\x8C\x8F\x96\xBC\nTITLE:\t\x8C\x8F\x96\xBC\tstr\nDATE:\t\x93\xFA\x95t\tstr\n.\x8F\xF3\x91\xD4\nXTASK:\t"
    "\x83^\x83X\x83N/\x95\xDB\x97\xAF\tcheck\nXCHECK:\t\x83}\x81[\x83N\tcheck\nXNEW:\t\x90V\x92\x85\tcheck\nXDONE:\t"
    "\x8D\xCF\tcheck\nXSCHE:\t\x83X\x83P\x83W\x83\x85\x81[\x83\x8B\tcheck\n";
// 新規作成
constexpr char kNewTitle[] = "\x90V\x8BK\x8D\xEC\x90\xAC";
// ファイル名
constexpr char kFileName[] = "\x83t\x83@\x83" "C\x83\x8B\x96\xBC";
// 作成できません\n%s\n
constexpr char kNoCreate[] = "\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n%s\n";
// 保留状態ですが、送信しますか？
constexpr char kSendHeld[] =
    "\x95\xDB\x97\xAF\x8F\xF3\x91\xD4\x82\xC5\x82\xB7\x82\xAA\x81" "A\x91\x97\x90M\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// 編集内容は失われます。\n再読み込みしますか？
constexpr char kAskReload[] =
    "\x95\xD2\x8F\x57\x93\xE0\x97\x65\x82\xCD\x8E\xB8\x82\xED\x82\xEA\x82\xDC\x82\xB7\x81" "B\n\x8D\xC4\x93\xC7\x82\xDD"
    "\x8D\x9E\x82\xDD\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// Enterで入力 (送信)クリックで送信
constexpr char kFormHint[] =
    "Enter\x82\xC5\x93\xFC\x97\xCD (\x91\x97\x90M)\x83N\x83\x8A\x83\x62\x83N\x82\xC5\x91\x97\x90M";

// The folder of the box that holds the line's message.
std::string box_folder(HTEXT list, const std::string& l) {
    MBXENTRY e{};
    MAILBOX* b = mbx_of(list);
    if (b && mbx_entry_get(list, l.c_str(), &e))
        if (MAILBOX* box = mbx_box(b, int(e.box))) return box->folder;
    return list_folder(list);
}

std::string path_of(HTEXT list, const std::string& l) {
    HTEXT p = mbx_line_path(list, l.c_str());
    std::string s = p ? tstr(p) : std::string();
    text_free(p);
    return s;
}

std::string key_of(HTEXT list, const std::string& l) {
    char* k = mbx_line_key_dup(list, l.c_str());
    std::string s = k ? k : "";
    free(k);
    return s;
}

void add_line(HTEXT arg, const std::string& s) {
    text_gotoend(arg);
    text_addtext(arg, (s + "\r\n").c_str());
}

std::string hit_switch(int64_t pos) {
    char name[16];
    return std::string(" -") + id_name(kHitSwitch, name) + "(" + std::to_string(pos) + ")";
}

int open_item(FILERWND* fw, HTEXT list, const std::string& l, uint32_t cmd) {
    MBXENTRY e{};
    const bool entry = mbx_entry_get(list, l.c_str(), &e) != nullptr;
    const bool hit = entry && (e.flags & MBXF_HIT);
    if (mbx_line_is_message(list, l.c_str())) {
        HTEXT t = mbx_open_message_new(list, l.c_str());
        if (!t) return 0;
        const std::string args = hit ? hit_switch(e.body - e.start + e.hitpos) : std::string();
        if (t->filename) app_open_in_kind(t->filename, args.c_str(), 8602243);
        text_free(t);
        return 1;
    }
    std::string p = path_of(list, l);
    if (p.empty()) return 0;
    const std::string name = p.substr(p.find_last_of('/') + 1);
    if (name == ".") return 1;
    if (name == "..") {
        std::string up = p.substr(0, p.find_last_of('/'));    // the folder listed
        const std::string left = up;
        up = up.substr(0, up.find_last_of('/'));
        free(fw->selname);
        fw->selname = strdup(left.c_str());
        filer_goto(fw, up.c_str());
        return 1;
    }
    if (fstat_of(native(p)).dir) {
        filer_goto(fw, p.c_str());
        return 1;
    }
    std::string args;
    if (hit) args = hit_switch(e.hitpos) + " -center";
    if (cmd == kViewOpen) args += " -readon";
    app_open_file(p.c_str(), args.c_str());
    return 1;
}

int restore_item(HTEXT list, const std::string& l) {
    HTEXT rec = text_new();
    if (!rec || !mbx_read_message(list, l.c_str(), rec, 0)) {
        text_free(rec);
        return 0;
    }
    text_freenames(rec);
    FILETIME when{};
    bool dated = false;
    const std::string old = hdr(rec, kHdrOldDate);
    if (!old.empty()) {
        dated = time_parse(old.c_str(), &when, 0) != 0;
        rec_sethdrraw(rec, REC_HDR_DATE, old.c_str());
        rec_deletefield(rec, kHdrOldDate, REC_MAILNAME);
    }
    const std::string from = hdr(rec, kHdrFrom);
    int ok = 0;
    if (!from.empty()) {
        rec_deletefield(rec, kHdrFrom, REC_MAILNAME);
        if (path_kind(from.c_str()) == MBXK_MAILBOX) {
            HTEXT dest = mbx_new_windowless();
            HTEXT opts = rec_new();
            if (dest && mbx_open(dest, from.c_str()) && filer_put_record(dest, rec, opts) &&
                rec_getint(opts, FOP_DONE) > 0)
                ok = mbx_delete_message(list, l.c_str());
            text_free(opts);
            text_free(dest);
        } else if (fstat_of(native(from)).exists) {
            win_trace(kExists, from.c_str());
        } else {
            const size_t n = from.size();
            const bool own = n > 4 && strcasecmp(from.c_str() + n - 4, ".mbf") == 0;
            HTEXT out = own ? text_dup(rec) : rec_getbody(rec);
            if (out && text_saveas(out, from.c_str())) {
                if (dated) {
                    HANDLE h = file_open(from.c_str(), GENERIC_WRITE, 0, nullptr);
                    if (h != INVALID_HANDLE_VALUE) {
                        file_set_time(h, &when);
                        file_close(h);
                    }
                }
                ok = mbx_delete_message(list, l.c_str());
            }
            text_free(out);
        }
    }
    text_free(rec);
    return ok;
}

int prop_message(HTEXT list, const std::string& l, HTEXT arg) {
    HTEXT rec = text_new();
    int ok = 0;
    if (rec && mbx_read_message(list, l.c_str(), rec, 0)) {
        text_freenames(rec);
        if (arg) rec_merge(rec, arg, 0);
        bool xnew = false, status = false, other = false;
        const std::string a = arg ? tstr(arg) : std::string();
        for (const std::string& line : split_lines(a)) {
            if (line.empty()) break;
            auto starts = [&](const char* p) { return strncasecmp(line.c_str(), p, strlen(p)) == 0; };
            if (starts("x:new:")) xnew = true;
            else if (starts("x:task:") || starts("x:check:") || starts("x:done:")) status = true;
            else {
                other = true;
                break;
            }
        }
        if (other || a.empty()) rec_touch(rec);
        else if (!xnew && status) rec_stampmodified(rec);
        ok = mbx_rewrite_message(list, l.c_str(), rec, 0);
    }
    text_free(rec);
    return ok;
}

int prop_file(HTEXT list, const std::string& l, HTEXT arg) {
    const std::string p = path_of(list, l);
    if (p.empty() || !arg) return 0;
    FINDDATA fd{};
    if (!file_stat(p.c_str(), &fd)) return 0;
    uint32_t bits = fd.dwFileAttributes, was = bits;
    for (const std::string& line : split_lines(tstr(arg))) {
        const size_t c = line.find(':');
        if (line.empty() || c == std::string::npos) continue;
        const uint32_t id = id_pack(line.substr(0, c).c_str());
        const uint32_t bit = id == kRead ? 1 : id == kHide ? 2 : id == kSystem ? 4 : 0;
        if (!bit) continue;
        if (atoi(line.c_str() + c + 1)) bits |= bit;
        else bits &= ~bit;
    }
    if (bits != was && !file_set_attributes(p.c_str(), bits)) return 0;
    std::string title = field(arg, "TITLE:");
    if (title.empty()) title = hdr(arg, REC_HDR_SUBJECT);
    if (!title.empty()) {
        const std::string to = join(p.substr(0, p.find_last_of('/')), title);
        if (to != p && !file_move(p.c_str(), to.c_str())) return 0;
    }
    return 1;
}

int toggle(HTEXT list, const std::string& l, uint32_t h) {
    HTEXT rec = text_new();
    int ok = 0;
    if (rec && mbx_read_message(list, l.c_str(), rec, 0)) {
        text_freenames(rec);
        rec_sethdrint(rec, h, rec_gethdrint(rec, h) ? 0 : 1);
        rec_stampmodified(rec);
        ok = mbx_rewrite_message(list, l.c_str(), rec, 0);
    }
    text_free(rec);
    return ok;
}

}  // namespace

int filer_item_command(FILERWND* fw, const char* line, uint32_t cmd, HTEXT arg) {
    if (!fw || !line || !fw->list) return 0;
    HTEXT list = fw->list;
    const std::string l = line_of(line);
    if (l.empty()) return 0;
    const bool msg = mbx_line_is_message(list, l.c_str());
    switch (cmd) {
    case kCut:
    case kCopyClip:
        if (!arg) return 0;
        if (msg) add_line(arg, join(box_folder(list, l), key_of(list, l)));
        else add_line(arg, path_of(list, l));
        return 1;
    case 238808:
    case FILER_OPEN:
    case kViewOpen: return open_item(fw, list, l, cmd);
    case kOpenShell: {
        const std::string p = path_of(list, l);
        return !p.empty() && app_shell_open(p.c_str());
    }
    case kProp:
    case kToggleTask:
    case kToggleCheck: {
        int ok = 0;
        if (cmd == kProp && arg && rec_gethdrint(arg, MBXK_FILE)) ok = msg ? 0 : prop_file(list, l, arg);
        else if (msg) ok = cmd == kProp ? prop_message(list, l, arg) : toggle(list, l, cmd == kToggleTask ? kHdrXTask : kHdrXCheck);
        if (!ok) win_trace(kNoEdit, mbx_field(l, 8).c_str());
        return ok;
    }
    case kClearNew: {
        MBXENTRY e{};
        if (!msg || !mbx_entry_get(list, l.c_str(), &e) || !(e.flags & MBXF_NEW)) return 0;
        return mbx_clear_new_mark(list, l.c_str());
    }
    case kToBoard:
    case kToMemo:
        if (!arg) return 0;
        add_line(arg, msg ? mbx_field(l, 5) + "\t" + mbx_field(l, 8) : path_of(list, l));
        return 1;
    case kCollect: {
        if (!arg || !msg) return 0;
        HTEXT body = text_new();
        int ok = body && mbx_read_message(list, l.c_str(), body, 2);
        if (ok) {
            text_gotoend(arg);
            text_addtext(arg, body);
            rec_ensureeol(arg);
            HTEXT opts = rec_new();
            ok = filer_delete_item(list, l.c_str(), opts);
            text_free(opts);
        }
        text_free(body);
        return ok;
    }
    case kStrip: return msg ? msg_strip_attachments(list, l.c_str()) : 0;
    case kDelete: {
        HTEXT trash = trash_open();
        const int ok = trash ? filer_item_to_trash(fw, trash, list, l.c_str(), arg) : 0;
        text_free(trash);
        return ok;
    }
    case kDeleteHard: return filer_delete_item(list, l.c_str(), arg);
    case kCopy:
    case kMove: {
        HTEXT other = filer_other_list(fw);
        return other ? filer_item_transfer(fw, list, other, l.c_str(), cmd, arg) : 0;
    }
    case kRestore: return msg ? restore_item(list, l) : 0;
    default: return 0;
    }
}

void filer_message_props(FILERWND* fw) {
    if (!fw || !fw->list) return;
    HTEXT list = fw->list;
    tobj_setint(list, MBXP_BATCH, 1);
    const std::string l = line_of(mbx_line(list, nullptr));
    if (!l.empty() && !mbx_line_is_message(list, l.c_str())) {
        HTEXT p = mbx_line_path(list, l.c_str());
        if (p) filer_file_props(fw, p, fstat_of(native(tstr(p))).dir ? 1 : 0);
    } else if (!l.empty()) {
        HTEXT rec = text_new();
        if (rec && mbx_read_message(list, l.c_str(), rec, 1)) {
            text_freenames(rec);
            if (prop_dialog_flags(rec, kPropTitle, kPropItems, 9) == 1 && text_len(rec))
                filer_apply_to_selection(fw, kProp, rec);
        }
        text_free(rec);
    }
    tobj_setint(list, MBXP_BATCH, 0);
}

int filer_new_file(FILERWND* fw) {
    if (!fw || !fw->list) return 0;
    HTEXT list = fw->list;
    const char* cur = mbx_line(list, nullptr);
    const bool messages = (cur && mbx_line_is_message(list, line_of(cur).c_str())) ||
                          (is_mail_list(list) && mbx_line_count(list) == 0);
    if (messages) {
        if (tobj_getint(list, 1888) == 29990) return 0;
        return filer_new_message(fw, kNew, nullptr);
    }
    HTEXT name = text_new();
    int ok = 0;
    if (name && dlg_input(kNewTitle, kFileName, name) == 1 && text_len(name)) {
        const std::string p = join(list_folder(list), tstr(name));
        HANDLE h = file_create_new(p.c_str(), 0, 0);
        if (h == INVALID_HANDLE_VALUE) win_trace(kNoCreate, p.c_str());
        else {
            file_close(h);
            mbx_refresh_soon(list);
            ok = 1;
        }
    }
    text_free(name);
    return ok;
}

int filer_new_message(FILERWND* fw, uint32_t cmd, HTEXT options) {
    if (!fw) return 0;
    HTEXT src = options ? static_cast<HTEXT>(rec_getptr(options, 16944)) : fw->list;
    if (!src) src = fw->list;
    if (!src) return 0;
    const std::string cur = line_of(mbx_line(src, nullptr));
    HTEXT dest = src;
    HTEXT rec = rec_new();
    if (!rec) return 0;
    bool ok = true;
    if (cmd == kReply || cmd == kReplyFrom) {
        HTEXT old = text_new();
        ok = !cur.empty() && mbx_read_message(src, cur.c_str(), old, 1);
        if (ok) {
            rec_link_reply(rec, old, 0);
            std::string subj = hdr(old, REC_HDR_SUBJECT);
            if (!subj.empty() && strncasecmp(subj.c_str(), "Re:", 3) != 0) subj = "Re: " + subj;
            rec_sethdrraw(rec, REC_HDR_SUBJECT, subj.c_str());
        }
        text_free(old);
    } else if (cmd == kNewCopy) {
        HTEXT old = text_new();
        ok = !cur.empty() && mbx_read_message(src, cur.c_str(), old, 0);
        if (ok) {
            text_freenames(old);
            for (uint32_t k : {uint32_t(REC_HDR_DATE), uint32_t(REC_HDR_CREATED), uint32_t(REC_HDR_MSGID)}) {
                const std::string v = hdr(rec, k);
                if (!v.empty()) rec_sethdrraw(old, k, v.c_str());
            }
            rec_deletefield(old, 41204252, REC_MAILNAME);
            rec_deletefield(old, 1481659276, REC_MAILNAME);
            text_free(rec);
            rec = old;
        } else {
            text_free(old);
        }
    } else if (cmd == kNew && !options) {
        if (tobj_getint(src, MBXP_SORT) == int32_t(MBXVIEW_DIARY) && src->view) {
            SYSTEMTIME st{};
            if (uint32_t d = caret_diary_date(src->view, -1, 0)) {
                time_unpack(&st, d);
                FILETIME ft{};
                SystemTimeToFileTime(&st, &ft);
                rec_sethdrf(rec, REC_HDR_DATE, "%t", &ft);
                rec_sethdrint(rec, kHdrSche, 1);
            }
        }
    } else if (cmd == kNew && options) {
        const std::string to = hdr(options, 735);
        if (!to.empty()) rec_sethdrraw(rec, 735, to.c_str());
    }
    if (!ok) {
        text_free(rec);
        return 0;
    }
    int stored = 0;
    if (!options && (fw->mode & FWM_NEWINEDITOR) && !(fw->mode & FWM_EDITING)) {
        fw->editpos = 0;
        if (tobj_getint(dest, MBXP_SORT) == int32_t(MBXVIEW_DIARY) && dest->view)
            fw->editpos = int32_t(caret_diary_date(dest->view, -1, 0));
        free(fw->editkey);
        fw->editkey = mbx_line_key_dup(dest, nullptr);
        fw->mode |= FWM_PLACING;
        filer_command(fw, 378499596);
        stored = mbx_add_message(dest, rec, 1);
        if (stored) filer_set_view_mode(fw, 3, rec);
        fw->mode &= uint16_t(~FWM_PLACING);
    } else {
        stored = mbx_add_message(dest, rec, cmd == kNew || cmd == kNewCopy ? 1 : 0);
        if (stored && rec->filename) {
            const int64_t body = rec_bodypos(rec);
            const std::string args = body > 0 && body < text_len(rec) ? hit_switch(body) : std::string();
            app_open_in_kind(rec->filename, args.c_str(), 309680762);
        }
    }
    text_free(rec);
    return stored;
}

void filer_preview_update(FILERWND* fw, int flags) {
    if (!fw) return;
    if (fw->mode & FWM_REOPEN) {
        fw->mode &= uint16_t(~FWM_REOPEN);
        filer_show_list(fw, 33);
        return;
    }
    filer_preview(fw, uint32_t(flags), nullptr);
}

int filer_editor_command(FILERWND* fw, uint32_t cmd) {
    if (!fw || !filer_is_editing(fw)) return 0;
    HVIEW v = filer_pane_view(fw, FILER_ID_PREVIEW);
    HTEXT doc = fw->preview;
    if (!v || !doc) return 0;
    switch (cmd) {
    case 7167:
        if (v->text && tobj_getstr(v->text, 378499590)) view_set_info(v, 378499590, 0);
        else PostMessage(fw->frame, WM_DOCOMMAND, kClose, 0);
        return 1;
    case 282039: case 385616: case 846418: case FILER_KIND_FILES: case 30471076: case 32847863: case 309495726:
        return 0;
    case 300037:
        if (doc->dockind == 1) {
            caret_to_text(v);
            statmsg_printf("%s", kFormHint);
        }
        return 1;
    case 888557:
        doc->modified = 1;
        filer_save_item(fw);
        return 1;
    case 893452:
        if (rec_gethdrint(doc, kHdrXTask)) {
            if (msgbox(0x101, "%s", kSendHeld) != 6) return 1;
            rec_sethdrint(doc, kHdrXTask, 0);
        }
        doc->modified = 1;
        [[fallthrough]];
    case 551:
    case 264728:
    case kClose:
    case 25710782: {
        if (!filer_save_on_close(fw, cmd == 893452 || cmd == 25710782 ? 2 : 0)) return 1;
        if ((fw->mode & FWM_ITEMKIND) == FWM_ITEM2) {
            if (fw->editpos) {
                mbx_refresh_all(fw->list);
                mbx_wait_loaded(fw->list);
                char date[16];
                snprintf(date, sizeof date, "%d", fw->editpos);
                mbx_goto_date(fw->list, date);
                tobj_setstr(fw->list, 494260, "");
            } else if (fw->editkey) {
                if (const char* at = mbx_find_text(fw->list, fw->editkey, nullptr)) text_setcurptr(fw->list, at);
            }
        }
        if (cmd == 264728) {
            filer_show_list(fw, 0);
            PostMessage(fw->frame, WM_CLOSE, 0, 0);
        } else if (cmd != 893452) {
            filer_show_list(fw, 0);
        }
        return 1;
    }
    case 1979653:
        fw->mode ^= FWM_EDITMODE;
        if (fw->mode & FWM_EDITMODE) fw->opts &= ~FWO_NOEDITMODE;
        else fw->opts |= FWO_NOEDITMODE;
        return 1;
    case FILER_CMENU: filer_context_menu(fw); return 1;
    case 1097510018:
        if (doc->modified && msgbox(1, "%s", kAskReload) != 6) return 1;
        filer_preview_update(fw, 4);
        filer_layout_panes(fw, 1);
        return 1;
    case 1151569992:
        if (!doc->modified || filer_save_item(fw)) PostMessage(fw->frame, WM_DOCOMMAND, kClose, 0);
        return 1;
    case 525324: return 0;
    case kReply: filer_show_list(fw, 0); return 0;
    case 491305219: return int(vcmd_exec(v, cmd));
    default: SendMessage(v->hwnd, WM_DOCOMMAND, cmd, 0); return 1;
    }
}
