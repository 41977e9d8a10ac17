// Every road from a lower layer up to a higher one, set here at start-up: what base/, text/ and
// host/ reach above themselves goes through these registrations and nowhere else. Each binary
// that links the layers above compiles this file into itself, so the roads are set before main.
#include "base/recfield.h"
#include "base/services.h"
#include "base/trace.h"
#include "draw/draw.h"
#include "draw/pagegeom.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretrect.h"
#include "edit/sel.h"
#include "edit/statusfield.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "edit/vload.h"
#include "edit/yxpane.h"
#include "frame/AppDelegate.h"
#include "frame/apptarget.h"
#include "frame/frame.h"
#include "frame/hist.h"
#include "frame/keytab.h"
#include "frame/keytyped.h"
#include "frame/menuact.h"
#include "frame/textcode.h"
#include "frame/tobjcmd.h"
#include "frame/tobjkind.h"
#include "host/clip.h"
#include "host/cloud.h"
#include "host/msg.h"
#include "host/roads.h"
#include "host/shell.h"
#include "host/winmsg.h"
#include "html/zip.h"
#include "ime/ime.h"
#include "macro/mpexec.h"
#include "mail/ftpq.h"
#include "mail/mbxmsg.h"
#include "markdown/mdblock.h"
#include "markdown/mdinline.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "pdf/pdf.h"
#include "pdf/pdfsave.h"
#include "pdf/pdfstr.h"
#include "search/heading.h"
#include "search/headrule.h"
#include "search/re.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "smart/qin.h"
#include "text/roads.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/prefilter.h"
#include "ui/propdlg.h"
#include "ui/savecode.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/layout.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/ruler.h"
#include "view/view.h"
#include "view/viewkind.h"
#include "view/viewlist.h"
#include "view/viewwnd.h"

namespace {

int regex_find(const char* pattern, int nocase, const char* s, int64_t n) {
    REGEX* re = re_new(pattern, nocase ? RE_NOCASE : 0, 0, 0);
    if (!re) return 0;
    int64_t len = 0;
    const bool hit = re_search(re, s, n, 0, &len) != nullptr;
    re_free(re);
    return hit ? 1 : 0;
}


// The watchers of every text's changes, in the order they are told: after the text's own undo
// log, change hooks, marks and line table come the heading patterns and the text type (when
// emptied), the PDF state, then the views.
const TEXTWATCHER outline_watcher = {nullptr, nullptr, [](HTEXT t) {
    if (t->headpat || t->headpat2 || t->headpatok || t->linerules) outline_free_patterns(t);
}};
const TEXTWATCHER style_watcher = {nullptr, nullptr, [](HTEXT t) {
    if (t->texttype || t->style) style_detach(t);
}};
const TEXTWATCHER pdf_watcher = {
    [](HTEXT t, int64_t phys, int64_t n, int phase) {
        if (t->pdf && phase != 1) pdf_track_edit(t, phys, n, phase);
    },
    nullptr,
    [](HTEXT t) {
        if (t->pdf) pdf_detach(t);
    }};
const TEXTWATCHER view_watcher = {
    [](HTEXT t, int64_t phys, int64_t n, int phase) {
        if (t->view) view_text_changed(t, phys, n, phase);
    },
    [](HTEXT t, int64_t phys) { view_text_changed(t, phys, 0, 0); },
    [](HTEXT t) {
        for (HVIEW v = t->view; v; v = view_nextview(v)) view_layout_reset(v);
    }};

void text_roads_set() {
    text_watch_add(&outline_watcher);
    text_watch_add(&style_watcher);
    text_watch_add(&pdf_watcher);
    text_watch_add(&view_watcher);
    TEXTROADS& r = text_roads;
    r.can_edit_view = vcmd_can_edit_view;
    r.caret_sync = caret_sync;
    r.view_text = view_gettext;
    r.pdf_wstring = [](HTEXT t, const uint16_t* w, int bom) { pdf_write_wstring(t, w, -1, bom ? PDFW_BOM : 0); };
    r.can_edit_text = vcmd_can_edit_text;
    r.view_redraw = view_redraw;
    r.view_markup = [](HVIEW v) -> int { return v->markup; };
    r.view_break = layout_simple_break;
    r.caret_offset = caret_offset;
    r.sel_mode = sel_mode;
    r.sel_start = sel_start;
    r.sel_end = sel_end;
    r.tag_at = [](HTEXT t, const char* p, int64_t* len, int* ruby) -> int {
        const uint32_t kind = tag_at(t, p, len);
        if (ruby) *ruby = kind == TAG_RUBY ? 1 : kind == tag_close(TAG_RUBY) ? -1 : 0;
        return kind != 0;
    };
    r.heading_level = [](HTEXT t, int64_t phys) { return outline_heading_level(t, phys, nullptr); };
    r.para_analysis = ime_para_analysis;
    r.segment_at = ime_segment_at;
    r.line_edited = md_note_edit;
    r.msgbox_va = msgbox_va;
    r.save_code_dialog = dlg_save_code;
    r.backup_mode = cfg_sys_backupmode;
    r.backup_folder = []() {
        std::string s;
        if (HTEXT rec = cfg_sys_record()) {
            if (const char* p = rec_gettext(rec, CFG_SYS_BKFOLDER)) s = p;
            text_free(rec);
        }
        return s;
    };
    r.show_save_result = cfg_sys_showresult;
    r.archive_save = zip_save_entry;
    r.upload = ftp_queue_upload;
    r.pdf_prepare_save = pdf_prepare_save;
    r.pdf_recode = pdf_range_recode;
    r.zip_open_backup = zip_open_backup;
    r.zip_member_list = zip_member_list;
    r.zip_entrylist = zip_entrylist;
    r.zip_extract_keepname = [](HTEXT zip, HTEXT out) { return zip_extract(zip, out, ZX_KEEPNAME); };
    r.zip_add_entry = zip_add_entry;
    r.zip_rename_member = zip_rename_member;
    r.load_newlines = frame_load_newlines;
    r.text_ext = vcmd_text_ext;
    r.open_file = [](const char* path) { app_open_file(path, nullptr); };
    r.clip_set = mac_clip_set;
    r.make_object = frame_make_object;
    r.object_command = frame_object_command;
    r.object_query = frame_object_query;
    r.call_macro = vm_call_native;
    r.view_kind = [](HVIEW v) -> uint32_t { return v->kind; };
    r.view_window = [](HVIEW v) -> HWND { return v->hwnd; };
    r.menu_check = menu_check;
    r.menu_checked = menu_checked;
    r.crc32 = crc32_update;
    r.passwords = frame_passwords;
    r.prop_dialog = prop_dialog;
    r.view_post_op = [](HVIEW v, uint32_t op) {
        if (v->hwnd) PostMessage(v->hwnd, WM_VIEWOP, op, 0);
    };
    r.content_kind = style_content_kind;
    r.view_info = view_get_info;
    r.log_path = [](uint32_t id) { return cfg_file_path(id, CFGFILE_LOG); };
    r.view_paste = [](HVIEW v, const char* bytes, int64_t n, uint32_t mode) {
        view_lock_redraw(v, 1);
        const int r = view_insert_data(v, bytes, n, mode, 0);
        view_lock_redraw(v, 0);
        return r;
    };
    r.re_new = re_new;
    r.re_update = re_update;
    r.re_search = re_search;
    r.re_tags_shift = re_tags_shift;
    r.mail_release = mbx_own_file_release;
    r.ime_detach = ime_text_detach;
    r.regex_free = re_free;
    // The completion popup names its list's source text without holding a reference.
    r.text_gone = [](HTEXT t) {
        if (qin_pop.source == t) qin_pop.source = nullptr;
    };
    r.paraattr_free = md_paraattr_free;
    r.hist_close = hist_close;
    r.keylist_annotate = id_keylist_annotate;
}

// ---- What the window-system emulation asks of the layers above it ----
void host_roads_set() {
    HOSTROADS& r = host_roads;
    r.pref = [](int which) -> int {
        switch (which) {
        case HOSTPREF_MSGTRACE: return cfg_prefs.msgtrace;
        case HOSTPREF_OPENNEWWINDOW: return cfg_prefs.opennewwindow || cfg_prefs.opennewwindow2;
        case HOSTPREF_QINCTRLPN: return cfg_prefs.qinctrlpn;
        case HOSTPREF_CARETBLINKOFF: return cfg_prefs.caretblinkoff;
        default: return 0;
        }
    };
    r.sys_color = [](int i) { return cfg_prefs.syscolor[i]; };
    r.ui_size = win_ui_size;
    r.status_show = [](const char* s) {
        if (s) statmsg_printf("%s", s);
        else statmsg_printf(nullptr);
    };
    r.tip_show = [](const char* s) {
        if (s) tip_printf("%s", s);
        else tip_printf(nullptr);
    };
    r.prefilter = win_prefilter;
    r.open_line = app_open_line;
    r.frame_of = win_get_frame;
    r.is_frame_class = win_is_frame_class;
    r.has_frame_record = [](HWND w) -> int { return win_get_framerec(w) != nullptr; };
    r.key_target = win_key_target;
    r.frame_cmd = frame_cmd;
    r.dialog_mnemonic = dlg_mnemonic;
    r.menu_action = mac_menu_action;
    r.perform_close = mac_perform_close;
    r.completion_popup = []() -> HWND { return qin_pop.popup; };
    r.completion_owns_keys = []() -> int { return (qin_pop.flags & QIN_OWNSKEYS) != 0; };
    r.menubar_key = menubar_key;
    r.menubar_toggle = menubar_toggle;
    r.menu_close_sub = menu_close_sub;
    r.menu_line_state = menu_line_state;
    r.view_is_list = view_is_list_mode;
    r.list_current = view_list_current;
    r.view_info = view_get_info;
    r.can_edit_text = vcmd_can_edit_text;
    r.send_event = vcmd_send_event;
    r.caret_offset = caret_offset;
    r.caret_to_text = caret_to_text;
    r.caret_sync = caret_sync;
    r.caret_place = caret_place;
    r.char_rect = caret_char_rect;
    r.caret_flush = caret_flush;
    r.sel_covers_line = sel_covers_line;
    r.sel_start = sel_start;
    r.sel_end = sel_end;
    r.sel_delete = sel_delete;
    r.input_timer_start = view_input_timer_start;
    r.is_field = view_is_field_kind;
    r.redraw = view_redraw;
    r.invalidate_lines = view_invalidate_lines;
    r.ime_command = ime_on_command;
    r.status_refresh = vcmd_status_refresh;
    r.commit_typed = key_commit_typed;
    r.notify_control = vcmd_notify_control;
    r.edge_drag_pos = vcmd_edge_drag_pos;
    r.edge_drag_end = vcmd_edge_drag_end;
    r.bar_width = draw_bar_width;
    r.has_dropdown = draw_has_dropdown;
    r.ruler_draw = ruler_draw;
    r.column_x = draw_column_x;
    r.number_width = draw_number_width;
    r.sound_finished = [](bool ok) {
        if (mac_app_delegate) mac_app_delegate->audioPlayerDidFinishPlaying(ok);
    };
}
// ---- end of the host's roads ----

struct Roads {
    Roads() {
        // The trace of every layer goes to the window layer's trace text.
        win_trace_set_proc(win_trace_proc);
        text_roads_set();
        host_roads_set();
        // The base layer's services: the host's cloud container and folders, the settings'
        // folders, the window layer's status line, the search's expressions, the PDF state.
        BASESERVICES s = {};
        s.is_cloud_path = mac_is_cloud_path;
        s.cloud_available = mac_cloud_available;
        s.cloud_folder = mac_cloud_folder;
        s.cloud_file_op = mac_cloud_file_op;
        s.cloud_files = icloudGetFiles;
        s.config_folder = cfg_folder_current;
        s.config_in_user_folder = [] { return (cfg_program_flags & CFG_PF_USERCFG) ? 1 : 0; };
        s.doc_folder = cfg_doc_folder;
        s.doc_folder_get = cfg_doc_folder_get;
        s.user_folder = mac_user_folder;
        s.bundle_path = mac_bundle_path;
        s.status_vprintf = statmsg_show_va;
        s.regex_find = regex_find;
        s.pdf_edit_region = pdf_edit_region;
        base_set_services(s);
    }
};
const Roads g_roads;
}  // namespace
