#include "edit/vsave.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "base/chr.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "edit/caretmove.h"
#include "frame/filerec.h"
#include "frame/mailroads.h"
#include "settings/prefs.h"
#include "frame/hist.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "edit/vload.h"
#include "host/geom.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styletype.h"
#include "markup/textstyle.h"
#include "markup/htmlroads.h"
#include "text/format.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "view/viewtimer.h"
#include "ui/msgbox.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewnotify.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

// Messages in the internal code.
const char kCantSave[] = "%s\n\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";  // 保存できません
const char kSaveAsTitle[] = "\x96\xBC\x91O\x82\xF0\x95t\x82\xAF\x82\xC4\x95\xDB\x91\xB6";  // 名前を付けて保存
// 選択範囲内を名前を付けて保存
const char kSaveSelTitle[] =
    "\x91I\x91\xF0\x94\xCD\x88\xCD\x93\xE0\x82\xF0\x96\xBC\x91O\x82\xF0\x95t\x82\xAF\x82\xC4\x95\xDB\x91\xB6";
// ファイルは存在します。 上書きしますか？
const char kExists[] =
    "%s\n\x83t\x83@\x83" "C\x83\x8B\x82\xCD\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\x81" "B\n"
    "\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
const char kDateTitle[] = "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x93\xFA\x95t";  // ファイルの日付
// OK 再読み込み(&R), IGNORE 無視(&N), CANCEL キャンセル
const char kDateButtons[] =
    "OK(b)\t\x8D\xC4\x93\xC7\x82\xDD\x8D\x9E\x82\xDD(&R)\nIGNORE\t\x96\xB3\x8E\x8B(&N)\n"
    "CANCEL\t\x83L\x83\x83\x83\x93\x83Z\x83\x8B";
// ファイルが他アプリで編集されています
const char kDateMessage[] =
    "\n\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xBC\x83" "A\x83v\x83\x8A\x82\xC5\x95\xD2\x8FW\x82\xB3\x82\xEA\x82\xC4"
    "\x82\xA2\x82\xDC\x82\xB7\n%cs\n";
// はリードオンリーファイルです。 強制的に保存しますか？
const char kReadOnly1[] =
    "%s\n\x82\xCD\x83\x8A\x81[\x83h\x83I\x83\x93\x83\x8A\x81[\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xB7\x81" "B\n"
    "\x8B\xAD\x90\xA7\x93I\x82\xC9\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// はリードオンリーファイルです。 本当に上書きしてよいですか？
const char kReadOnly2[] =
    "%s\n\x82\xCD\x83\x8A\x81[\x83h\x83I\x83\x93\x83\x8A\x81[\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xB7\x81" "B\n"
    "\x96{\x93\x96\x82\xC9\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xC4\x82\xE6\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81H";

// Fields of the save request and the name-template work record.
constexpr uint32_t kReqKind = 5418695, kReqText = 940484, kReqTitle = 34038581, kReqName = 10732649,
                   kReqTemplate = 394784367, kReqOwner = 1392705481;
constexpr uint32_t kWorkFolder = 5526, kWorkExt = 7364;
constexpr uint32_t kTemplateEvent = 394784381;
constexpr uint32_t kFrameCmdSave = 993427350, kFrameCmdOther = 27595204, kFindKey = 26938852;
constexpr uint32_t kTplDoc1 = 33857452, kTplDoc2 = 34038581;  // "%" names that give the document's name
// Header fields of record documents.
constexpr uint32_t kHdrCharset = 399, kHdrNewline = 23528, kHdrWebSaved = 31988056;
constexpr uint32_t kHdrId = REC_IDKEY;  // header fields by packed identifier
constexpr uint32_t kNlCrLf = 163734, kNlCr = 126, kNlLf = 438;
// Commands and answers of the file-date prompt.
constexpr uint32_t kReload = 1097510018;
constexpr int64_t kAnsOk = 551, kAnsIgnore = 556626173, kAnsCancel = 183735408;
constexpr uint32_t kOptRecordFormat = 1u << 25, kOptIgnoreChanged = 1u << 29;

std::string field_of(HTEXT t) {
    if (!t) return {};
    std::string s(text_cstr(t), size_t(text_len(t)));
    size_t e = s.find_first_of("\t\r\n");
    if (e != std::string::npos) s.resize(e);
    return s;
}

// The text's own flags that its object word has no bits for live in its property record.
uint32_t noask_key() {
    static const uint32_t k = id_pack("ROSAVE");
    return k;
}
uint32_t wprot_key() {
    static const uint32_t k = id_pack("WPROT");
    return k;
}
int get_flag(HTEXT t, uint32_t key) {
    HTEXT r = t ? tobj_props(t) : nullptr;
    return r && rec_getint(r, key) ? 1 : 0;
}
void set_flag(HTEXT t, uint32_t key, int on) {
    if (!t || (!on && !tobj_props(t))) return;
    if (!tobj_props(t)) tobj_propsetint(t, TP_PROPS, 1);
    if (HTEXT r = tobj_props(t)) rec_setint(r, key, on ? 1 : 0);
}

// An archive's entry is named by its archive and saves back into it.
bool untitled(HTEXT t) { return (!t->hasfile && !t->archive) || !t->filename || !*t->filename; }

// A record document: the system's own format, loaded whole.
bool record_doc(HTEXT t) { return t->formatmode == 1 && !t->partwin; }

// A template that builds the name from the document's own names is not used for a document
// that already has one.
bool template_names_doc(const char* tpl) {
    for (const char* p = tpl; *p;) {
        if (*p == '%') {
            uint32_t id = id_oftext(p + 1);
            if (id == kTplDoc1 || id == kTplDoc2) return true;
        }
        int k = chr_seqlen(p, 0);
        p += k < 1 ? 1 : k;
    }
    return false;
}

// The extension of the last path component: "" without one, "." for a lone point.
std::string ext_of(const std::string& p) {
    size_t slash = p.find_last_of('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = p.find_last_of('.');
    if (dot == std::string::npos || dot < start || dot == start) return {};
    return p.substr(dot);
}

// Releases the backup state's cached archive so that a write under another name starts fresh;
// the archive file stays.
void drop_backup_cache(HTEXT t) {
    if (t->undo && t->undo->archive) {
        text_free(t->undo->archive);
        t->undo->archive = nullptr;
    }
}

// The file-date question; the button chosen (or cancel when the dialog could not run).
int64_t ask_file_date(HVIEW v) {
    HTEXT t = v->text;
    HWND box = dlg_new();
    HWND pane = box ? dlg_new_pane(box) : nullptr;
    if (!pane) {
        if (box) DestroyWindow(box);
        return kAnsCancel;
    }
    dlg_set(box, DLG_TITLE, reinterpret_cast<intptr_t>(kDateTitle));
    frame_set(box, 190475910, 1);
    HTEXT bt = text_newstr(kDateButtons);
    HVIEW buttons = dlg_add_buttons(pane, bt, 0x1000014, 30200, SIDE_BOTTOM);
    text_free(bt);
    if (buttons) view_set_info(buttons, 27435137, 147086185);
    HTEXT msg = text_newf(kDateMessage, t->filename ? t->filename : "");
    HVIEW mv = msg ? view_create(msg, pane, 0x1000007, 30201, 0) : nullptr;
    if (msg) text_free(msg);
    msgbox_fit_message(mv, buttons);
    v->dateprompt = 1;
    dlg_show(box);
    int64_t r = kAnsCancel;
    for (;;) {
        int64_t a = dlg_run_once(box);
        if (a == kAnsOk || a == kAnsIgnore || a == kAnsCancel) {
            r = a;
            break;
        }
        // A loop that ran out (no answer to be had) counts as cancel: nothing is written.
        if (a == -1 || !IsWindow(box)) break;
    }
    if (IsWindow(box)) dlg_close(box);
    v->dateprompt = 0;
    return r;
}

// Saves with the file's read-only mode lifted for the write; the mode is put back.
int save_lifting_mode(HTEXT t) {
    std::string n = file_native_utf8(t->filename);
    struct stat st {};
    if (n.empty() || stat(n.c_str(), &st) != 0) return 0;
    if (chmod(n.c_str(), st.st_mode | S_IWUSR) != 0) return 0;
    int ok = text_save(t);
    // The save made a new file with the lifted mode; the old mode goes onto it.
    chmod(n.c_str(), st.st_mode & 07777);
    return ok;
}

// Re-binds a document saved as the system's own ".text" format to its new path.
void rebind_converted(HVIEW v, HTEXT t, const std::string& path) {
    int64_t caret = text_getcur(t), len = text_len(t);
    view_lock_redraw(v, VLR_BEGIN);
    caret_set_textpos(v, 0);
    style_detach(t);
    tobj_setstr(t, TP_FILENAME, path.c_str());
    style_assign(t, nullptr, v);
    vcmd_open_file(t, path.c_str(), 0);
    doc_record_prepare(t);
    vcmd_sync_header_fields(v, 1);
    text_save(t);
    undo_disable(t);
    undo_enable(t);
    view_reload(v);
    int64_t off = caret + (text_len(t) - len);
    caret_set_textpos(v, std::clamp<int64_t>(off, 0, text_len(t)));
    view_lock_redraw(v, VLR_END);
}

}  // namespace

int vsave_noask(HTEXT t) { return get_flag(t, noask_key()); }
void vsave_set_noask(HTEXT t, int on) { set_flag(t, noask_key(), on); }
int vsave_write_protected(HTEXT t) { return get_flag(t, wprot_key()); }
void vsave_set_write_protected(HTEXT t, int on) { set_flag(t, wprot_key(), on); }

int vsave_file_readonly(const void* path) {
    std::string n = path ? file_native_utf8(path) : std::string();
    struct stat st {};
    if (n.empty() || stat(n.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return (st.st_mode & S_IWUSR) ? 0 : 1;
}

int vcmd_save_readonly(HTEXT t) {
    if (!t) return 0;
    const char* name = t->filename;
    // A file with the read-only attribute is never written over without consent, whatever the
    // process may do.
    bool ro = name && vsave_file_readonly(name);
    if (!ro && text_save(t)) return 1;
    if (vsave_noask(t) || !name || !file_stat(name, nullptr)) return 0;
    if (!ro) return 0;
    if (msgbox_yesno_no(kReadOnly1, name) != IDYES) {
        vsave_set_noask(t, 1);
        return 0;
    }
    if (msgbox_yesno_no(kReadOnly2, name) != IDYES) return 0;
    return save_lifting_mode(t);
}

int vcmd_save(HVIEW v) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return 0;
    if (untitled(t)) return vcmd_save_as(v, 0);
    if (t->recform) rec_touch(t);
    if (!vcmd_check_file_date(v, VFD_SAVE)) return 0;
    vcmd_send_event(v, VEV_BEFORE_SAVE, 0);
    vcmd_sync_header_fields(v, 0);
    if (!vcmd_save_readonly(t)) {
        if (!vsave_noask(t)) msgbox_ok(kCantSave, t->filename);
        return 0;
    }
    t->modified = 0;
    view_redraw(v);
    vcmd_send_event(v, VEV_SAVED, 0);
    view_file_lock_later(v);
    return 1;
}

int vcmd_save_as(HVIEW v, int flags) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return 0;
    bool selflag = flags & VSA_SELECTION;
    bool keep = flags & VSA_KEEPNAME;
    bool hassel = selflag && sel_mode(v) && sel_end(v) > sel_start(v);
    bool noname = untitled(t);

    // The type's name template.
    char* tpl = style_type_str(t, kReqTemplate);
    bool usetpl = tpl && *tpl && (noname || !template_names_doc(tpl));

    // The path: from the panel on the own name, else from the dialog of a request.
    HTEXT chosen = nullptr;
    if (!noname && !selflag && !usetpl) {
        chosen = text_road_or<HTEXT>(nullptr, mail_roads.prompt_save_as, t);
    } else if (HTEXT req = rec_new()) {
        rec_setint(req, kReqKind, 0);
        rec_sethtext(req, kReqText, t);
        if (v->hwnd) {
            frame_cmd(win_get_frame(v->hwnd), kFrameCmdSave, 0);
            if (HWND w = win_find(v->hwnd, kFindKey)) frame_cmd(w, kFrameCmdOther, 0);
        }
        rec_settext(req, kReqTitle, hassel ? kSaveSelTitle : kSaveAsTitle);
        if (usetpl) {
            if (HTEXT work = rec_new()) {
                if (t->filename) {
                    HTEXT folder = text_newstr(t->filename);
                    if (folder) {
                        path_join(folder, nullptr);
                        rec_settext(work, kWorkFolder, text_cstr(folder));
                        text_free(folder);
                    }
                }
                rec_sethtext(work, kReqText, t);
                rec_settext(work, kWorkExt, vcmd_text_ext(t));
                rec_settext(work, kReqTemplate, tpl);
                if (v->hwnd) SendMessage(v->hwnd, WM_ASYNCNOTIFY, kTemplateEvent, reinterpret_cast<intptr_t>(work));
                if (const char* n = rec_gettext(work, kReqName)) {
                    std::string name = n;
                    rec_settext(req, kReqName, name.c_str());
                    rec_settext(req, kReqTemplate, name.c_str());
                }
                text_free(work);
            }
        }
        if (v->hwnd) rec_setptr(req, kReqOwner, v->hwnd);
        chosen = text_road_or<HTEXT>(nullptr, mail_roads.prompt_save_as_ex, req);
        text_free(req);
    }
    mem_free(tpl);
    std::string path = field_of(chosen);
    text_free(chosen);
    if (path.empty()) return 0;

    // The extension.
    std::string ext = ext_of(path);
    if (ext.empty()) path += vcmd_text_ext(t);
    else if (ext == ".") path.pop_back();

    // An existing file is written over only when the user agrees; this holds for a selection
    // save without a selection too, which writes the whole text.
    bool same = false;
    if (file_stat(path.c_str(), nullptr)) {
        if (selflag && !hassel && t->filename && path_compare(path.c_str(), t->filename) == 0) {
            same = true;
        } else {
            if (selflag && !hassel) keep = false;
            if (msgbox_yesno(kExists, path.c_str()) != IDYES) return 0;
        }
    }

    drop_backup_cache(t);
    if (same) return vcmd_save(v);

    int ok = 0;
    bool convert = false;
    if (hassel) {
        // Only the selection, in the text's code and line ends.
        if (HTEXT w = text_new()) {
            text_addpart(w, t, sel_start(v), sel_end(v));
            w->code = t->code;
            w->newline = t->newline;
            ok = text_saveas(w, path.c_str());
            text_free(w);
        }
    } else {
        if (app_option_word() & kOptRecordFormat) {
            doc_record_prepare(t);
            vcmd_sync_header_fields(v, 0);
        } else if (ext_of(path) == ".text") {
            convert = true;
        }
        ok = text_saveas(t, path.c_str());
    }

    if (!ok) {
        if (!vsave_noask(t)) msgbox_ok(kCantSave, path.c_str());
        return 0;
    }
    if (!t->recform) hist_record_file(path.c_str());
    // A selection never re-binds the document to a file that holds only a part of it.
    if (keep || hassel) return 1;
    if (convert) rebind_converted(v, t, path);
    else vcmd_open_file(t, path.c_str(), noname ? 0u : uint32_t(VLF_APPLYALL));
    return 1;
}

void vcmd_sync_header_fields(HVIEW v, int keep_caret) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || !record_doc(t)) return;
    int64_t caret = text_getcur(t), len = text_len(t);
    // The header is read from the top, whatever the cursor.
    auto top = [t] { text_rewind(t); return t; };
    auto getid = [&](uint32_t key) { return uint32_t(rec_get(top(), key, kHdrId | REC_IDNAME, nullptr)); };
    auto setid = [&](uint32_t key, uint32_t value) { rec_set(top(), key, kHdrId | REC_IDNAME, intptr_t(value)); };
    if (text_road_or(0, html_roads.is_web, t, 1) && rec_get(top(), kHdrWebSaved, kHdrId | REC_INT, nullptr) == 0)
        rec_set(top(), kHdrWebSaved, kHdrId | REC_INT, 1);
    if (t->code && getid(kHdrCharset) != t->code) setid(kHdrCharset, t->code);
    uint32_t nl = t->newline == 1 ? kNlCr : t->newline == 2 ? kNlLf : kNlCrLf;
    if (getid(kHdrNewline) != nl) setid(kHdrNewline, nl);
    int64_t moved = keep_caret ? 0 : text_len(t) - len;
    text_setcur(t, std::clamp<int64_t>(caret, 0, text_len(t)));
    if (moved) caret_set_textpos(v, std::clamp<int64_t>(caret + moved, 0, text_len(t)));
}

int text_file_changed(HTEXT t) {
    if (!t || untitled(t) || !t->trackfiletime) return 0;
    uint32_t ft[2] = {0, 0};
    if (!text_statfiletime(t, ft)) return 0;
    return ft[0] != t->filetime[0] || ft[1] != t->filetime[1] ? 1 : 0;
}

int vcmd_check_file_date(HVIEW v, uint32_t reason) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || v->dateprompt) return 1;
    if (v->kind != 0 && !v->datecheck) return 1;
    if (!text_file_changed(t)) return 1;
    int64_t answer;
    // A record of a store follows its file at once (the reload still asks before dropping edits).
    if (t->recform) answer = kAnsOk;
    else if (app_option_word() & kOptIgnoreChanged) answer = kAnsIgnore;
    else answer = ask_file_date(v);
    if (answer == kAnsOk) {
        vcmd_send(v, kReload);
        return 0;
    }
    // Ignored on activation: the new time is taken, so the question waits for the next change.
    if (answer == kAnsIgnore && reason == VFD_ACTIVATE) text_updfiletime(t);
    return answer == kAnsCancel ? 0 : 1;
}
