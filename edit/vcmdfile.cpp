#include "edit/vcmdfile.h"

#include "settings/printset.h"
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "text/fileutil.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/typed.h"
#include "frame/mailroads.h"
#include "edit/searchroads.h"
#include "edit/newline.h"
#include "edit/vcmd.h"
#include "edit/vcmdinfo.h"
#include "edit/vcmdserve.h"
#include "edit/vmenu.h"
#include "edit/vcmdunit.h"
#include "edit/viewinfo.h"
#include "edit/viewscroll.h"
#include "edit/vload.h"
#include "edit/vsave.h"
#include "edit/vstatus.h"
#include "frame/appcmd.h"
#include "frame/apptarget.h"
#include "frame/editframe.h"
#include "frame/hist.h"
#include "markup/htmlroads.h"
#include "edit/vcmdserve.h"
#include "frame/textcode.h"
#include "host/panel.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "settings/cfgres.h"
#include "frame/frameload.h"
#include "edit/searchroads.h"
#include "view/imeroads.h"
#include "markup/rtcell.h"
#include "settings/cfgstyle.h"
#include "text/bk.h"
#include "text/format.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "text/undo.h"
#include "ui/bkhist.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/framecmd.h"
#include "ui/prefilter.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/pdfroads.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewkind.h"

namespace {

constexpr uint32_t CMD_TOO_BIG_FOR_BACKUPS = 122766964;
constexpr uint32_t CMD_OPEN = 720770;
constexpr uint32_t CMD_OPEN2 = 934118154;
constexpr uint32_t CMD_PRINT_CLOSE = 5618849;
constexpr uint32_t MSG_COMPARE = 5080;
constexpr uint32_t KEY_NEIGHBOUR = 1211852216;
constexpr uint32_t KIND_COMPARE = 4372;
constexpr uint32_t HDR_SAVED_LOCALLY = 31988056;
constexpr uint32_t HDR_FROM = 303817;
constexpr uint32_t KEY_OUTPUT_KIND = 943219208;
constexpr uint32_t KEY_PRINT_PREVIEW = 20886;

// 編集内容は失われます。 再読み込みしますか？
const char* const kReloadAsk =
    "\x95\xD2\x8F\x57\x93\xE0\x97\x65\x82\xCD\x8E\xB8\x82\xED\x82\xEA\x82\xDC\x82\xB7\x81\x42\n\x8D\xC4\x93\xC7"
    "\x82\xDD\x8D\x9E\x82\xDD\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";
// 以前に上書き保存しています。 WEBから再受信しますか？
const char* const kWebAsk =
    "\x88\xC8\x91\x4F\x82\xC9\x8F\xE3\x8F\x91\x82\xAB\x95\xDB\x91\xB6\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7"
    "\x81\x42\nWEB\x82\xA9\x82\xE7\x8D\xC4\x8E\xF3\x90\x4D\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";
// ファイルを削除しますか？
const char* const kDeleteAsk =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";
// ファイルが削除できませんでした。
const char* const kDeleteFailed =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8D\xED\x8F\x9C\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5"
    "\x82\xB5\x82\xBD\x81\x42";
// 文字コードまたは改行コードを自動判別しているためバイナリ編集するには再読込みが必要です。
// 編集内容は失われます。続行しますか？
const char* const kHexAsk =
    "\x95\xB6\x8E\x9A\x83\x52\x81\x5B\x83\x68\x82\xDC\x82\xBD\x82\xCD\x89\xFC\x8D\x73\x83\x52\x81\x5B\x83\x68"
    "\x82\xF0\x8E\xA9\x93\xAE\x94\xBB\x95\xCA\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x82\xBD\x82\xDF\x83\x6F\x83\x43"
    "\x83\x69\x83\x8A\x95\xD2\x8F\x57\x82\xB7\x82\xE9\x82\xC9\x82\xCD\x8D\xC4\x93\xC7\x8D\x9E\x82\xDD\x82\xAA"
    "\x95\x4B\x97\x76\x82\xC5\x82\xB7\x81\x42\x95\xD2\x8F\x57\x93\xE0\x97\x65\x82\xCD\x8E\xB8\x82\xED\x82\xEA"
    "\x82\xDC\x82\xB7\x81\x42\x91\xB1\x8D\x73\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";
// 専用メニューは、「PDF・QK標準テキスト・TeX・BIB・日本語辞書」ファイルに用意されています。
const char* const kMetaTip =
    "\x90\xEA\x97\x70\x83\x81\x83\x6A\x83\x85\x81\x5B\x82\xCD\x81\x41\x81\x75PDF\x81\x45QK\x95\x57\x8F\x80\x83\x65"
    "\x83\x4C\x83\x58\x83\x67\x81\x45TeX\x81\x45" "BIB\x81\x45\x93\xFA\x96\x7B\x8C\xEA\x8E\xAB\x8F\x91\x81\x76"
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x97\x70\x88\xD3\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7"
    "\x81\x42";

bool pdf_text_or_name(HTEXT t) {
    if (!t) return false;
    if (t->pdf) return true;
    const char* name = t->filename;
    size_t n = name ? strlen(name) : 0;
    return n >= 4 && strcasecmp(name + n - 4, ".pdf") == 0;
}

HWND default_new(const char* line, int special) {
    // The launch line carries the new document's settings, not a path: the document is untitled.
    return app_open_line(nullptr, line, special);
}
VCMDNEWPROC g_new_opener = default_new;

bool has_path(HTEXT t) { return t && t->hasfile && t->filename && *t->filename; }

// A request to the frame that shows the view.
void ask_frame(HVIEW v, uint32_t cmd) { vcmd_send_event(v, VIEWOP_RUN_COMMAND, cmd); }

void state_events(HVIEW v) {
    vcmd_send_event(v, VEV_STATE_CHANGED, 0);
    vcmd_send_event(v, VEV_MODIFIED_CHANGED, 0);
}

void undo(HVIEW v) {
    // An open popup menu only ends; nothing is undone.
    if (menu_end(0)) return;
    if (v->imestate) {
        // Pending conversion text goes first; the next undo undoes.
        text_road(ime_roads.on_command, v, 0);
        return;
    }
    if (rtable_command(v, VCMD_UNDO)) return;
    bool committed = text_road_or(0, ime_roads.after_commit, v);
    text_road(ime_roads.on_command, v, 0);
    if (undo_step(v, nullptr, 0)) caret_sync(v);
    // The conversion just committed comes back as a converted composition of its reading.
    if (committed && v->hwnd && text_road_or(0, ime_roads.commit_undone, v))
        PostMessage(v->hwnd, WM_ASYNCNOTIFY, IMECMD_TOGGLE, IMECMD_UNDO);
}

void redo(HVIEW v) {
    if (undo_redo(v, nullptr, 0)) caret_sync(v);
}

void reload(HVIEW v) {
    HTEXT t = v->text;
    if (t->modified && msgbox_yesno("%s", kReloadAsk) != 6) return;
    if (text_road_or(0, html_roads.is_web, t, 0)) {
        bool again = true;
        if (rec_hasfield(t, HDR_SAVED_LOCALLY, 0)) again = msgbox_yesno("%s", kWebAsk) == 6;
        if (again) {
            char* url = rec_getdup(t, HDR_FROM);
            int opened = url && text_road_or(0, html_roads.open_cached, url, 1);
            free(url);
            if (opened) ask_frame(v, VCMD_CLOSE_WINDOW);
            return;
        }
    }
    vcmd_open_file(t, t->hasfile ? t->filename : nullptr, 0);
}

void delete_file(HVIEW v) {
    HTEXT t = v->text;
    // A web page never saved locally has no file of its own; neither has an untitled text.
    if (!has_path(t) || (text_road_or(0, html_roads.is_web, t, 0) && !rec_hasfield(t, HDR_SAVED_LOCALLY, 0))) return;
    if (msgbox(0x101, "%s", kDeleteAsk) != 6) return;
    if (!file_delete(t->filename)) {
        msgbox_ok("%s", kDeleteFailed);
        return;
    }
    if (HTEXT list = hist_open(HIST_RECENTFILES, HO_CHANGE)) {
        int64_t at = hist_find(list, t->filename, 1);
        if (at >= 0) {
            text_setcur(list, at);
            int64_t e = text_eolpos(list, at);
            int64_t end = e < 0 ? text_len(list) : e;
            const char* p = text_posptr(list, end);
            if (p && *p == '\r') end++, p++;
            if (p && *p == '\n') end++;
            text_delete(list, end - at);
            hist_save(list);
        }
        text_free(list);
    }
    ask_frame(v, VCMD_CLOSE_WINDOW);
}

void set_readonly(HVIEW v, bool toggle) {
    if (uint32_t(v->kind) == VIEWKIND_OUTLINE) {
        text_road_or(0, search_roads.outline_command, v, toggle ? VCMD_READ : VCMD_READONLY_ON);
        return;
    }
    v->readonly = toggle ? !v->readonly : 1;
    if (v->caretuse) view_caret_visible(v, !(v->readonly && v->rohidecaret));
    state_events(v);
}

void toggle_insert(HVIEW v) {
    v->overwrite = !v->overwrite;
    caret_show(v);
    vcmd_send_event(v, VEV_STATE_CHANGED, 0);
}

void toggle_hex(HVIEW v) {
    HTEXT t = v->text;
    if (!v->hexbytes && (t->code || t->newline)) {
        // Hex editing shows the file's own bytes: a converted text is loaded again raw.
        if (t->modified && msgbox(0x101, "%s", kHexAsk) != 6) return;
        if (has_path(t)) vcmd_open_file(t, t->filename, 1);
    }
    bool leaving = v->hexbytes != 0;
    v->hexbytes = leaving ? 0 : 1;
    if (leaving) frame_decode_loaded(t, -1);
    view_lock_redraw(v, VLR_BEGIN);
    view_reload(v);
    view_lock_redraw(v, VLR_END);
}

// A file the user picks goes in at the caret on lines of its own, decoded like a loaded file;
// the cursor stays before it.
void insert_file(HVIEW v) {
    HTEXT t = v->text;
    if (!view_is_editor_view(v) || !vcmd_can_edit_view(v)) return;
    HTEXT path = mac_open_panel(t, cfg_u8("ファイルの挿入").c_str());
    if (!path) return;
    HTEXT w = text_new();
    bool loaded = w && text_load(w, text_cstr(path)) == 1;
    text_free(path);
    if (!loaded) {
        text_free(w);
        return;
    }
    uint32_t code = code_detect(w);
    if (!code) {
        // 文字コードが判別できませんでした。
        win_trace_show("%s", "\x95\xB6\x8E\x9A\x83\x52\x81\x5B\x83\x68\x82\xAA\x94\xBB\x95\xCA\x82\xC5"
                             "\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42\n");
        text_free(w);
        return;
    }
    uint32_t eol = text_detect_eol(w);
    if (eol == EOL_CR || eol == EOL_LF) {
        if (HTEXT c = frame_load_newlines(w, eol)) {
            text_free(w);
            w = c;
        }
    }
    if (code != CODE_SJIS && code != CODE_SJISEX) code_textdecode(w, code);
    std::string bytes(text_cstr(w), size_t(text_len(w)));
    text_free(w);
    caret_to_text(v);
    int64_t at = text_getcur(t);
    // Lines of its own: the text's line break before and after it where none stands.
    if (at > 0 && at > text_bol(t, at)) bytes.insert(0, "\r\n");
    if (bytes.empty() || bytes.back() != '\n') bytes += "\r\n";
    text_setcur(t, at);
    text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
    text_setcur(t, at);
    caret_sync(v);
}

void new_window(HVIEW v) {
    HTEXT line = vcmd_new_launch_line(v);
    g_new_opener(line ? text_cstr(line) : nullptr, 0);
    text_free(line);
}

void compare(HVIEW v) {
    if (v->cmpobj) {
        app_broadcast(MSG_COMPARE, 0, 0);
        return;
    }
    HWND other = v->hwnd ? win_find(v->hwnd, KEY_NEIGHBOUR) : nullptr;
    HVIEW n = view_of_window(other);
    if (!n || !n->text) return;
    app_broadcast(MSG_COMPARE, uint64_t(reinterpret_cast<uintptr_t>(v->hwnd)),
                  int64_t(reinterpret_cast<intptr_t>(other)));
    vcmd_begin(n);
    HTEXT cmp = tobj_create(KIND_COMPARE);
    if (cmp) {
        tobj_settext(cmp, CMP_TEXT1, v->text);
        tobj_settext(cmp, CMP_TEXT2, n->text);
        if (tobj_command(cmp, CMP_RUN)) {
            // 一致しました
            statmsg_printf("%s", "\x88\xEA\x92v\x82\xB5\x82\xDC\x82\xB5\x82\xBD");
        } else {
            const int agreeing = int(tobj_getint(cmp, CMP_AGREEING)), differing = int(tobj_getint(cmp, CMP_DIFFERING));
            tobj_command(cmp, CMP_MARK);
            if (agreeing) {
                text_road(search_roads.similar_line, v, n, 0);
                // %dブロック一致 %dブロック不一致
                statmsg_printf("%d\x83u\x83\x8D\x83""b\x83N\x88\xEA\x92v %d\x83u\x83\x8D\x83""b\x83N\x95s\x88\xEA\x92v",
                               agreeing, differing);
            } else {
                // 一致部分が全くありませんでした
                statmsg_printf("%s", "\x88\xEA\x92v\x95\x94\x95\xAA\x82\xAA\x91S\x82\xAD\x82\xA0\x82\xE8\x82\xDC"
                                     "\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD");
            }
        }
        // Each view holds its own reference, released with the view.
        text_free(v->cmpobj);
        text_free(n->cmpobj);
        v->cmpobj = cmp;
        n->cmpobj = text_addref(cmp);
    }
    vcmd_end(n, 0);
}

void compare_sync(HVIEW v) {
    // カーソル位置を同期しました / カーソル位置を同期できませんでした
    HVIEW n = view_of_window(v->hwnd ? win_find(v->hwnd, KEY_NEIGHBOUR) : nullptr);
    statmsg_printf("%s", text_road_or(0, search_roads.similar_line, v, n, 1)
                             ? "\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x88\xCA\x92\x75\x82\xF0\x93\xAF\x8A\xFA\x82\xB5"
                               "\x82\xDC\x82\xB5\x82\xBD"
                             : "\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x88\xCA\x92\x75\x82\xF0\x93\xAF\x8A\xFA\x82\xC5"
                               "\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD");
}

void output_kind(HVIEW v, uint32_t id) {
    view_set_setting(v, KEY_OUTPUT_KIND, id);
    // The HTML+FTP kinds are the text's upload mode: saves and written pages go up by it.
    if (HTEXT t = v->text) {
        const uint16_t mode = id == 943208281 ? 1 : id == 943208301 ? 2 : id == 943208308 ? 4 : 0;
        t->lineflags[3] = uint16_t((t->lineflags[3] & ~TLF3_FTPKIND) | mode);
    }
    view_set_setting(v, KEY_PRINT_PREVIEW, 0);
    if (v->pagelayout) {
        text_road(pdf_roads.toggle_preview, v);
        vcmd_send_event(v, VEV_MODIFIED_CHANGED, 0);
    }
}

// The output settings: the PDF output's or the transfer's item of the settings dialog; the
// HTML and EPUB outputs keep their own preview.
void output_settings(HVIEW v) {
    const uint32_t k = v->stylechoice ? uint32_t(rec_getint(v->stylechoice, KEY_OUTPUT_KIND)) : 0;
    const std::string label = vcmd_output_label(k);
    if (label == "HTML" || label == "EPUB") {
        text_road(pdf_roads.preview_command, v, 943201807);
        return;
    }
    vcmd_settings_open(v, {{748049, 9}, {4662, label == "PDF" ? 517944858 : 8512}}, 1);
}

void focus_move(HVIEW v, uint32_t id) {
    HWND frame = v->hwnd ? win_get_frame(v->hwnd) : nullptr;
    HWND target = frame ? win_key_target(frame) : nullptr;
    if (target) PostMessage(target, WM_ASYNCNOTIFY, id, 0);
}

bool is_board_file(HTEXT t) {
    const char* e = path_ext(t->filename);
    return e && strcmp(e, ".mem") == 0;
}

}  // namespace

VCMDNEWPROC vcmd_set_new_opener(VCMDNEWPROC proc) {
    VCMDNEWPROC old = g_new_opener;
    g_new_opener = proc ? proc : default_new;
    return old;
}

HTEXT vcmd_new_launch_line(HVIEW v) {
    HTEXT t = v ? v->text : nullptr;
    if (!has_path(t) || t->subtext1 || is_board_file(t)) return nullptr;
    HTEXT line = text_newf("-base.es(\"%es\")", t->filename);
    if (line && t->textheader) {
        text_gotoend(line);
        text_printf(line, " -jtext");
    }
    return line;
}

int vcmd_file_command(HVIEW v, uint32_t id) {
    if (!v) return 0;
    HTEXT t = v->text;
    if (!t) {
        // OPEN is the one command that works without a text.
        if (id != CMD_OPEN) return 0;
        text_road_or(0, mail_roads.open_command, v, id);
        return 1;
    }
    switch (id) {
    case VCMD_UNDO: undo(v); return 1;
    case VCMD_REDO: redo(v); return 1;
    case VCMD_BACKUPS:
        if (undo_fits(t)) bk_history(t, v, 0);
        else vcmd_send(v, CMD_TOO_BIG_FOR_BACKUPS);
        return 1;
    case VCMD_SAVE: vcmd_save(v); return 1;
    case VCMD_SAVE_CLOSE:
        if (vcmd_save(v)) ask_frame(v, VCMD_CLOSE_WINDOW);
        return 1;
    case VCMD_SAVEAS: vcmd_save_as(v, 0); return 1;
    case VCMD_SAVETO: vcmd_save_as(v, 2); return 1;
    case VCMD_SAVE_SELECTION: vcmd_save_as(v, 6); return 1;
    case VCMD_RELOAD: reload(v); return 1;
    case VCMD_SJISEX:
        if (t->code != CODE_SJIS && t->code != CODE_SJISEX) text_reload_code(t, CODE_SJISEX, RELOAD_FILE);
        return 1;
    case VCMD_DELETE_FILE: delete_file(v); return 1;
    case VCMD_READ: set_readonly(v, true); return 1;
    case VCMD_READONLY_ON: set_readonly(v, false); return 1;
    case VCMD_INSERT_MODE: toggle_insert(v); return 1;
    case VCMD_HEX: toggle_hex(v); return 1;
    case CMD_OPEN:
    case CMD_OPEN2:
    case 25943892:
    case 25960406:
    case 25967540:
    case 934831443: text_road_or(0, mail_roads.open_command, v, id); return 1;
    case 25947740:
        text_road_or<HWND>(nullptr, mail_roads.open_text_box, v ? v->text : nullptr, FILER_OPEN_KIND_TEXTBOX);
        return 1;
    case VCMD_NEW: new_window(v); return 1;
    case VCMD_INSERT_FILE: insert_file(v); return 1;
    case 12604194: text_road(mail_roads.open_at, t); return 1;
    case 424346: app_run_cmdline("@icon"); return 1;
    case 10513350: app_run_cmdline("@filer"); return 1;
    case 4061020: app_run_cmdline("@board"); return 1;
    case 788175558: app_run_cmdline("@mailer"); return 1;
    case 1151257730:
        if (t->modified) vcmd_save(v);
        if (has_path(t)) app_shell_open(t->filename);
        return 1;
    case 1163015042:
        if (has_path(t)) app_shell_open(t->filename);
        return 1;
    case 1047439067:
        if (has_path(t)) app_open_in_kind(t->filename, nullptr, APPK_VIEWER);
        return 1;
    case 292037: hist_recent_files(v); return 1;
    case 388556550: hist_open_recent_folder(); return 1;
    case 998169536: hist_recent_projects(v); return 1;
    case 257044003: frame_show_modal(t); return 1;
    case 627269227: tagjump_cursor(t); return 1;
    case 67372722:
    case 934118249:
    case 934118612:
    case 934118543: vcmd_open_link(v, id); return 1;
    case VCMD_FOCUS:
    case VCMD_FOCUSP: focus_move(v, id); return 1;
    case VCMD_COMPARE: compare(v); return 1;
    case VCMD_COMPARE_SYNC: compare_sync(v); return 1;
    case VCMD_POS_SAVE:
    case VCMD_POS_BACK: vcmd_position_slot(v, id); return 1;
    case VCMD_DIR: vcmd_open_folder(t); return 1;
    // Printing, PDF output and the page layout.
    case 27644236: print_page_setup(v); return 1;
    case 27643735: print_settings_choose(v, 8); return 1;
    case 27644387: print_settings_choose(v, 0); return 1;
    case 998130694:
    case 751918:
    case 27725852:
    case 998130696:
    case 20886:
    case 27068850:
    case 581058:
    case 581368:
    case 20909248:
    case 20910432:
    case 20925381: return vcmd_served(v, id);
    case 998130698:
        if (!vcmd_served(v, id)) return 0;
        ask_frame(v, CMD_PRINT_CLOSE);
        return 1;
    case 26200530:
    case 943206208:
    case 943208281:
    case 943208301:
    case 943208308:
    case 943208797:
    case 943218582:
    case 943219190: output_kind(v, id); return 1;
    case 943201807: output_settings(v); return 1;
    case 26200534:
    case 943219208:
    case 974477432: return vcmd_served(v, id);
    case 613729:
        if (!pdf_text_or_name(t) || !vcmd_served(v, id)) tip_printf("%s", kMetaTip);
        return 1;
    // The frame's window commands and its code and line-end choices for the text.
    case 22831065:
    case 1345635702:
        if (v->hwnd) frame_cmd(win_get_frame(v->hwnd), id, 0);
        return 1;
    case 194995013: frame_code_dialog(t, 1); return 1;
    case 735831365: frame_newline_dialog(t); return 1;
    case 969438469: return vcmd_served(v, id);
    default: return 0;
    }
}
