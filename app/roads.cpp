// Every road from a lower layer up to a higher one, set here at start-up: what base/, text/ and
// host/ reach above themselves goes through these registrations and nowhere else. Each binary
// that links the layers above compiles this file into itself, so the roads are set before main.
#include "text/recfield.h"
#include "base/datetime.h"
#include "text/services.h"
#include "base/trace.h"
#include "draw/draw.h"
#include "draw/pagegeom.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretrect.h"
#include "edit/searchroads.h"
#include "edit/sel.h"
#include "edit/statusfield.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vcmdsearch.h"
#include "edit/vcmdserve.h"
#include "edit/viewinfo.h"
#include "edit/newline.h"
#include "edit/vload.h"
#include "edit/yxpane.h"
#include "view/smartroads.h"
#include "frame/AppDelegate.h"
#include "frame/apptarget.h"
#include "frame/frame.h"
#include "frame/frametabcmd.h"
#include "frame/hist.h"
#include "frame/keytab.h"
#include "frame/progroads.h"
#include "frame/mailroads.h"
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
#include "host/sound.h"
#include "host/winmsg.h"
#include "markup/htmltag.h"
#include "markup/htmlroads.h"
#include "markup/mdroads.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "platform/platform.h"
#include "markup/heading.h"
#include "markup/headrule.h"
#include "markup/re.h"
#include "view/pdfroads.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/roads.h"
#include "text/tobj.h"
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
#include "view/imeroads.h"
#include "draw/drawmarks.h"
#ifdef VV_WITH_PDF
#include "pdf/pdf.h"
#include "pdf/pdfbook.h"
#include "pdf/pdfdev.h"
#include "pdf/pdfimg.h"
#include "pdf/pdfpage.h"
#include "pdf/pdfsave.h"
#include "pdf/pdfstr.h"
#include "pdf/pdfwrite.h"
#include "pdf/printjob.h"
#include "pdf/printprev.h"
#endif
#ifdef VV_WITH_SEARCH
#include "search/blkcmd.h"
#include "search/blkscan.h"
#include "search/compare.h"
#include "search/find.h"
#include "search/grep.h"
#include "search/grepobj.h"
#include "search/matchcount.h"
#include "search/olblock.h"
#include "search/olcmd.h"
#include "search/ovwcmd.h"
#include "search/replace.h"
#include "search/searchcmd.h"
#include "search/searchdlg.h"
#endif
#ifdef VV_WITH_HTML
#include "html/doctype.h"
#include "html/html.h"
#include "html/htmlcmd.h"
#include "html/htmlconv.h"
#include "html/htmlform.h"
#include "html/snip.h"
#include "html/webcache.h"
#include "html/xml.h"
#include "html/zip.h"
#include "html/zipdlg.h"
#endif
#ifdef VV_WITH_MAIL
#include "mail/addr.h"
#include "mail/addrbook.h"
#include "mail/filer.h"
#include "mail/ftpq.h"
#include "mail/mbx.h"
#include "mail/mbxmsg.h"
#include "mail/mbxstatus.h"
#include "mail/mime.h"
#include "mail/opendlg.h"
#include "mail/special.h"
#include "mail/webitem.h"
#endif
#ifdef VV_WITH_MARKDOWN
#include "markdown/css.h"
#include "markdown/mdblock.h"
#include "markdown/mdcmd.h"
#include "markdown/mdedit.h"
#include "markdown/mdinline.h"
#include "markdown/mdtable.h"
#endif
#ifdef VV_WITH_IME
#include "ime/comp.h"
#include "ime/ime.h"
#include "ime/imecmd.h"
#include "ime/imedic.h"
#include "ime/imefolder.h"
#include "ime/imeidle.h"
#include "ime/imekana.h"
#include "ime/imekeys.h"
#include "ime/imemarkup.h"
#include "ime/imepool.h"
#include "ime/imeruby.h"
#include "ime/imeseg.h"
#include "ime/qinroads.h"
#include "ime/roma.h"
#include "ime/spell.h"
#include "ime/wcache.h"
#include "ime/wordlist.h"
#endif
#ifdef VV_WITH_MACRO
#include "macro/mpexec.h"
#include "macro/prog.h"
#include "macro/progreg.h"
#include "macro/progrun.h"
#include "macro/rt.h"
#endif
#ifdef VV_WITH_SMART
#include "smart/ana.h"
#include "smart/qin.h"
#include "smart/qinfile.h"
#include "smart/qinreq.h"
#include "smart/qinshare.h"
#include "smart/qinsort.h"
#endif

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
#ifdef VV_WITH_PDF
const TEXTWATCHER pdf_watcher = {
    [](HTEXT t, int64_t phys, int64_t n, int phase) {
        if (t->pdf && phase != 1) pdf_track_edit(t, phys, n, phase);
    },
    nullptr,
    [](HTEXT t) {
        if (t->pdf) pdf_detach(t);
    }};
#endif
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
#ifdef VV_WITH_PDF
    text_watch_add(&pdf_watcher);
#endif
    text_watch_add(&view_watcher);
    TEXTROADS& r = text_roads;
    r.can_edit_view = vcmd_can_edit_view;
    r.caret_sync = caret_sync;
    r.view_text = view_gettext;
#ifdef VV_WITH_PDF
    r.pdf_wstring = [](HTEXT t, const uint16_t* w, int bom) { pdf_write_wstring(t, w, -1, bom ? PDFW_BOM : 0); };
#endif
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
#ifdef VV_WITH_HTML
    r.archive_save = zip_save_entry;
#endif
#ifdef VV_WITH_PDF
    r.pdf_prepare_save = pdf_prepare_save;
    r.pdf_recode = pdf_range_recode;
#endif
#ifdef VV_WITH_HTML
    r.zip_open_backup = zip_open_backup;
    r.zip_member_list = zip_member_list;
    r.zip_entrylist = zip_entrylist;
    r.zip_extract_keepname = [](HTEXT zip, HTEXT out) { return zip_extract(zip, out, ZX_KEEPNAME); };
    r.zip_add_entry = zip_add_entry;
    r.zip_rename_member = zip_rename_member;
#endif
    r.load_newlines = frame_load_newlines;
    r.text_ext = vcmd_text_ext;
    r.open_file = [](const char* path) { app_open_file(path, nullptr); };
    r.clip_set = mac_clip_set;
    r.make_object = frame_make_object;
    r.object_command = frame_object_command;
    r.object_query = frame_object_query;
    r.view_kind = [](HVIEW v) -> uint32_t { return v->kind; };
    r.view_window = [](HVIEW v) -> HWND { return v->hwnd; };
    r.menu_check = menu_check;
    r.menu_checked = menu_checked;
#ifdef VV_WITH_HTML
    r.crc32 = crc32_update;
#endif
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
    r.regex_free = re_free;
    // The completion popup names its list's source text without holding a reference.
    r.text_gone = [](HTEXT t) {
        if (qin_pop.source == t) qin_pop.source = nullptr;
    };
    r.hist_close = hist_close;
    r.keylist_annotate = id_keylist_annotate;
}

// ---- macro: the compiler, machine and registry of macro programs ----
// Its frame commands on a program text's view, the program roads of the editor, the end of a
// sound its sound commands play, and the text core's macro calls.
#ifdef VV_WITH_MACRO
int prog_cmd(EDITFRAME*, HVIEW v, uint32_t cmd, int64_t) {
    switch (cmd) {
    case PROG_CMD_COMPILE:
        if (v->text) prog_compile_cmd(v->text);
        break;
    case PROG_CMD_LISTING:
        if (v->text) prog_show_listing(v->text);
        break;
    case PROG_CMD_REGISTER:
        if (v->text) prog_compile_check(v->text);
        break;
    case PROG_CMD_RUN:
        if (!v->text) break;
        if (v->text->modified) vcmd_send(v, VCMD_SAVE);
        if (!v->text->modified) prog_run_dialog(v->text);
        break;
    case PROG_CMD_DEBUG: prog_toggle_debug(); break;
    }
    return 1;
}

void macro_roads_set() {
    text_roads.call_macro = vm_call_native;
    for (uint32_t cmd : {PROG_CMD_COMPILE, PROG_CMD_LISTING, PROG_CMD_REGISTER, PROG_CMD_RUN, PROG_CMD_DEBUG})
        frame_tab_cmd_add(cmd, prog_cmd);
    PROGROADS& r = prog_roads;
    r.new_object = prog_new_object;
    r.app_exec = prog_app_exec;
    r.plugin_event = prog_plugin_event;
    r.menu_list = prog_menu_list;
    r.debug_flag = prog_debug_flag;
    r.register_source = prog_register;
    r.load_cfg = prog_load_cfg;
    r.speech_enabled = prog_speech_enabled;
    r.speech_setup = prog_speech_setup;
    r.tool_create = prog_tool_create;
    r.run_system = prog_run_system;
    r.find_command = prog_find_command;
    r.call3 = vm_call3;
    mac_sound_set_listener([](bool ok) { rt_audio_command(ok ? "finish OK" : "finish", nullptr, 0, nullptr); });
}
#endif

// ---- mail ----
// The mail store and the filer serve the editor's dialogs, boxes, lists and parts, and make
// their object kinds. Commands they take: the views' open commands (CMD_OPEN, also without a
// text, CMD_OPEN2, 25943892, 25960406, 25967540, 934831443), the open-text box (25947740, also
// a frame's) and the filer at the cursor's word (12604194); a frame's memo (1235131251), filer
// close and filer view, and the attachment of a chosen file; the history's open without a view;
// the menu's MA_OPENFILER; the application's memo box (613491) and trash (34434116); the
// filer and launcher tools. Besides: the save-as and folder prompts, a mailbox list's status
// column (VDO_COLOR), a message's parts, the auto-save box, the gene box's purge when a frame
// goes, and the upload queue's stop at exit; and the text core's uploads and mail file releases.
#ifdef VV_WITH_MAIL
void mail_roads_set() {
    text_roads.upload = ftp_queue_upload;
    text_roads.mail_release = mbx_own_file_release;
    MAILROADS& r = mail_roads;
    r.open_command = filer_open_command;
    r.open_text_box = filer_open_text_box;
    r.open_at = filer_open_at;
    r.open_dialog = filer_open_dialog;
    r.prompt_save_as = prompt_save_as;
    r.prompt_save_as_ex = prompt_save_as_ex;
    r.prompt_folder_name = prompt_folder_name;
    r.new_tool = filer_new_tool;
    r.memo_add_view = memo_add_view;
    r.memobox_show = memobox_show;
    r.trash_show = trash_show;
    r.trash_purge = trash_purge;
    r.status_labels = mbx_status_labels;
    r.status_colour = mbx_status_colour;
    r.is_mailbox = mbx_is_mailbox;
    r.find_boundary = mime_find_boundary;
    r.part_attachment = mime_part_attachment;
    r.attach_chosen = mime_attach_chosen;
    r.mbx_new = mbx_new;
    r.mbx_open = mbx_open;
    r.mbx_wait_loaded = mbx_wait_loaded;
    r.line_count = mbx_line_count;
    r.line_at = mbx_line_at;
    r.field = mbx_field;
    r.entry_file = mbx_entry_file;
    r.entry_length = [](HTEXT mbx, const char* line, int64_t* n) {
        MBXENTRY e{};
        if (!mbx_entry_get(mbx, line, &e)) return 0;
        *n = e.end - e.start;
        return 1;
    };
    r.add_message = mbx_add_message;
    r.delete_message = mbx_delete_message;
    r.file_delete = mbx_file_delete;
    r.idx_delete = mbx_idx_delete;
    r.upload_stop = ftp_upload_stop;
    frame_object_kind_add(TK_MAILBOX, mbx_new);
    frame_object_kind_add(TK_FILER, addr_obj_new);
    frame_object_kind_add(TK_ASAVEMBX, mbx_asave_create);
    frame_object_kind_add(TK_FILERTRASH, filer_obj_new);
    frame_object_kind_add(TK_FILER2, msgtext_obj_new);
    frame_object_kind_add(TK_TRASH, trash_open);
    frame_object_kind_add(TK_MIME, addrlist_new);
    frame_object_kind_add(TK_MAILBOX1, mbx_new_windowless);
    frame_object_kind_add(WEB_KIND, webitem_new);
}
#endif

// ---- markdown: the Markdown notation, its commands and the style-sheet engine ----
#ifdef VV_WITH_MARKDOWN
void markdown_roads_set() {
    // The text's line table and its one line of inline attributes.
    text_roads.line_edited = md_note_edit;
    text_roads.paraattr_free = md_paraattr_free;
    // The commands of the Markdown menus, toolbars and keys. The executor and the views decide
    // when a command goes to the feature (a Markdown text or view, the footnote settings); these
    // are all the ids they hand it, md_command's own and the table cell swaps it leaves alone.
    vcmd_serve({2, 9, 21, 438, 4591, 15771, 15774, 18347, 25958, 25963, 159557, 281936, 438354, 572051, 612310,
                770380, 867121, 912550, 10751045, MDC_HTML, MDC_HTML_ALL, MDC_HTML_CHANGED, MDC_HTML_CARET,
                15724625, 29553413, 90844976, 90858145, 206782427, 250554893, 30485281, 33642005, 35710187,
                151886210, 506285186, 207206300, 386805940, 386972228, 387081706, 387037644, 387170401,
                439324022, 970051013, 1235129910, 1235482422, 5288160, 5288166, 190374100, 190373486},
               md_command);
    MDROADS& m = md_roads;
    m.para_attrs = md_para_attrs;
    m.link_record = md_link_record;
    m.formula_record = md_formula_record;
    m.line_attrs = md_line_attrs;
    m.fence_kind = md_fence_kind;
    m.fence_kind_at = md_fence_kind_at;
    m.fence_blocks = md_fence_blocks;
    m.heading_level = md_heading_level;
    m.break_spaces = md_strip_break_spaces;
    m.convert_breaks = md_convert_breaks;
    m.typed_text = md_typed_text;
    m.link_at = md_link_at;
    m.make_tip_text = md_make_tip_text;
    m.sheet_settings = css_view_settings;
    m.sheet_free = view_css_free;
    m.lineheads_forget = linehead_forget;
    m.sheet_goto = md_css_goto;
    m.sheet_parse = md_css_parse;
    m.linehead = linehead_cached;
    m.length = css_length;
    m.inline_element = css_inline_element;
    m.inline_style = css_inline_style;
    m.renders_tables = md_renders_tables;
    m.table_of_line = md_table_of_line;
    m.table_row_scan = md_table_row_scan;
    m.table_html_scan = md_table_html_scan;
    m.table_frame = md_table_frame;
}
#endif

#ifdef VV_WITH_SEARCH
// ---- search commands: the search and replace commands and dialogs, the match count, program
// blocks, comparison and the multi-file search ----
// Commands it takes from the executor and the frame: the search dialogs (1157325524, also as
// 1157325530 "again", 378499590, 1157325532, 1157325544, 32063244, 32063337, 35716580,
// 1154294264), the replace dialogs (30995340, 35715756, 1115826301, 1115826303, 1115826305,
// 1115826309, 1115826317) and the replace with the conditions (30986933). Besides: a search
// dialog with an options record (a list's filter and condition), find next and previous and
// the all-tabs replace, dialogs beside the caret and on a record, the match count, the block
// and overview commands, comparison, the multi-file search's view events; the object kinds of
// comparison (TK_COMPARE), file search (TK_GREP) and replacement scripts (TK_SEARCHCOND).
void search_roads_set() {
    vcmd_serve({1157325524, 378499590, 1157325532, 1157325544, 32063244, 32063337, 35716580, 1154294264, 30995340,
                35715756, 1115826301, 1115826303, 1115826305, 1115826309, 1115826317},
               [](HVIEW v, uint32_t id) { return search_cmd(v, id, nullptr); });
    vcmd_serve({30986933}, [](HVIEW v, uint32_t) { return search_replace_cmd(v, 256); });
    SEARCHROADS& r = search_roads;
    r.command = search_cmd;
    r.find = search_find;
    r.replace_cmd = search_replace_cmd;
    r.replaced_total = [] { return search_replace_total; };
    r.place_dialog = search_place_dialog;
    r.record_dialog = [](HTEXT record, uint32_t mode) { return search_dialog(record, mode); };
    r.count_start = search_list_start;
    r.count_show = search_count_show;
    r.count_busy = search_count_busy;
    r.block_command = ovw_block_command;
    r.block_word = blk_word_of_language;
    r.caret_opens_block = [](HVIEW v) -> int {
        return blk_kind(v->text->blockword) && blk_is_opener(v->text, blk_caret_line(v));
    };
    r.fold_if0_all = blk_fold_if0_all;
    r.similar_line = cmp_similar_line;
    r.grep_start = grep_start;
    r.grep_find_refs = grep_find_refs;
    r.grep_escape_stop = grep_escape_stop;
    r.grep_add_results = grep_add_results;
    r.grep_take_collected = grep_take_collected;
    r.grep_view_gone = grep_view_gone;
    frame_object_kind_add(TK_COMPARE, cmp_new);
    frame_object_kind_add(TK_GREP, grep_obj_new);
    frame_object_kind_add(TK_SEARCHCOND, search_script_new);
#ifdef VV_WITH_IME
    // The match count's result list is a list text of the input method's kind.
    search_list_text_new = ime_new_listtext;
#endif
}
#endif

#ifdef VV_WITH_PDF
// ---- pdf: the heading reader's notation of PDF sources ----
// The editor's heading reader (markup/heading) finds a PDF source's headings by PDF's object heads.
void heading_roads_set() {
    heading_roads.pdf_obj = pdf_match_obj;
}
#endif

#ifdef VV_WITH_SEARCH
// ---- search, overview and outline: the overview's bulk edit, the outline pane's commands ----
// Commands they take: every command an outline list (the outline pane, its variants, the heading
// bar, the index) or a document view hands the pane's router: the fold levels, the heading
// commands OLH_*, the heading level and insert dialogs, the ruby of a pane line, the name
// filter, the context menu, and the caret-line commands edited through the document. Besides:
// the pane's ruby notice to its document, the overview's part of every text change and of
// typing inside an identical match, a row's block opener for the fold marks, and the heading
// blocks of board mode.
void search_outline_roads_set() {
    SEARCHROADS& r = search_roads;
    r.outline_command = outline_command;
    r.ruby_notify = outline_ruby_notify;
    r.overview_text_change = [](HVIEW v, int64_t phys, int64_t len, int phase) {
        ovw_on_text_change(v, phys, len, ovw_change_kind(phase));
    };
    r.overview_bulk_edit = ovw_bulk_edit;
    r.row_opens_block = [](HTEXT t, int64_t pos) -> int {
        return blk_kind(t->blockword) && blk_is_opener(t, (text_cstr(t), t->buf + text_physpos(t, pos)));
    };
    r.block_bounds = outline_block_bounds;
    r.next_heading = outline_next_heading;
    r.shift_levels = outline_text_shift_levels;
}
#endif

#ifdef VV_WITH_HTML
// ---- html: HTML pages and forms, the web-page cache, ZIP and EPUB archives, snippets ----
void html_roads_set() {
    // Its view commands: the snippet expansion (43817344) and tag commands (1577397295,
    // 1577418667, 1578165163), the markup commands of the HTML menus, the context menu's CSSPRP
    // (214219096), HTAGIN (517377794), HTAGAT (517377512), HTABLE (517371413), HENTER
    // (492806790), HSPLIT (516404504), HNCELL (507390924) and HDINFO (490886151), and the
    // paragraph join (969438469).
    vcmd_serve({43817344, 1577397295, 1577418667, 1578165163, 43815360, 43833505, 43834800, 1577633054, 1577633056,
                1577646774, 1577775475, 1578003823, 1578052814, 1578052816, 1578305131, 214219096, 517377794,
                517377512, 517371413, 492806790, 516404504, 507390924, 490886151, 969438469},
               html_command);
    HTMLROADS& r = html_roads;
    r.convert = html_convert;
    r.is_web = html_view_is_web;
    r.is_generated = html_is_generated;
    r.header_make = html_header_make;
    r.view_on = html_view_on;
    r.link_step = html_link_step;
    r.form_op = html_form_op;
    r.link_op = html_link_op;
    r.snip_tab_key = snip_tab_key;
    r.is_http = web_is_http;
    r.cache_file = web_cache_file;
    r.open_cached = web_open_cached;
    r.is_cache_path = web_is_cache_path;
    r.search = web_search;
    r.zip_open_file = zip_open_file;
    r.epub_open_first = epub_open_first;
    r.zip_reload_entry = zip_reload_entry;
    r.zip_open_dialog = zip_open_dialog;
    // The page converter's and the archive's objects.
    frame_object_kind_add(TK_HTML, html_obj_new);
    frame_object_kind_add(TK_ZIP, zip_new);
}
#endif

#ifdef VV_WITH_PDF
// ---- pdf: PDF reading and writing, the print dialog, print preview and jobs, books ----
// The view commands it takes: the page layout's switch (998130694) and the PDF dialog's preview
// of it (751918), the print dialogs (27725852, 998130696, 998130698, 20886, 27068850), the page
// layout's pages and zoom (581058, 581368, 20909248, 20910432, 20925381), the outputs' previews
// (26200534, 943219208, 974477432) and the book menu of a PDF text (613729). Besides: the PDF
// state of texts, the page writer of exporting views, and the PDF output device's object kind.
int pdf_cmd(HVIEW v, uint32_t id) {
    switch (id) {
    case 998130694: print_toggle_preview(v); break;
    case PRINT_BTN_PDFV:
        // The PDF dialog's preview: the page layout of PDF output.
        if (!v->pagelayout) {
            v->pdfout = 1;
            v->pdfpreview = 1;
            print_toggle_preview(v);
        }
        break;
    case 27725852: print_dialog(v, v->pagelayout ? 2 : 0); break;
    case 20886: print_dialog(v, 3); break;
    case 998130696:
    case 998130698:
    case 27068850: print_dialog(v, 2); break;
    case 613729: pdf_book_menu(v); break;
    default: print_preview_cmd(v, id); break;
    }
    return 1;
}

void pdf_roads_set() {
    vcmd_serve({998130694, PRINT_BTN_PDFV, 27725852, 998130696, 998130698, 20886, 27068850, PRINT_NEXT_PAGE,
                PRINT_PREV_PAGE, PRINT_ZOOM_IN, PRINT_ZOOM_FIT, PRINT_ZOOM_OUT, 26200534, 943219208, 974477432,
                613729},
               pdf_cmd);
    PDFROADS& r = pdf_roads;
    r.attach = pdf_attach;
    r.detach = pdf_detach;
    r.has_main_text = pdf_has_main_text;
    r.has_own_header = pdf_has_own_header;
    r.new_skeleton = pdf_new_skeleton;
    r.open_main_text = pdf_open_main_text;
    r.restrict_to_section = pdf_restrict_to_section;
    r.variant = pdf_variant;
    r.section_kind = [](HTEXT t) -> uint32_t { return t->pdf ? uint32_t(t->pdf->sectkind) : 0; };
    r.xref_entry_offset = pdf_xref_entry_offset;
    r.string_edit = pdf_string_edit;
    r.string_width = pdf_string_width;
    r.find_figure = pdf_find_figure;
    r.getbitmap = pdf_getbitmap;
    r.copy_figure = pdf_copy_figure;
    r.read_sys_stream = pdf_read_sys_stream;
    r.save_settings = pdf_save_settings;
    r.text_out = pdf_text_out;
    r.begin_text = pdf_begin_text;
    r.run_end = [](HTEXT doc) -> int32_t { return doc->pdf ? doc->pdf->runend : 0; };
    r.fill_colour = pdf_fill_colour;
    r.draw_line = pdf_draw_line;
    r.draw_box = pdf_draw_box;
    r.draw_image = pdf_draw_image;
    r.toggle_preview = print_toggle_preview;
    r.preview_command = print_preview_cmd;
    frame_object_kind_add(TK_PDF, pdf_device_create);
}
#endif

#ifdef VV_WITH_IME
// ---- ime: the input method (kana conversion, dictionaries, candidates, proofreading) ----
// The view's keys, messages and timers of a composition, the commands that end or restore it,
// the readings of analysed words and the dictionaries' upkeep; the word segments and the marks
// of a paragraph the text core and the renderer read; the spelling object. Commands it takes:
// the word lists (1080079, 39146401, 1398168261, 1409443683), reconversion (30478505), the
// folder text and user dictionary (991913, 383892932, 1234824500, 1235509673) and conversion
// (15729682). The host's caret blink ends a composition when the system's input source left
// kana.
void ime_roads_set() {
    text_roads.para_analysis = ime_para_analysis;
    text_roads.segment_at = ime_segment_at;
    text_roads.ime_detach = ime_text_detach;
    host_roads.ime_command = ime_on_command;
    draw_segment_source = ime_para_segments;
    frame_object_kind_add(TK_PROOF, proof_spell_new);
    vcmd_serve({1080079, 39146401, 1398168261, 1409443683}, ime_word_list_dialog);
    vcmd_serve({30478505}, [](HVIEW v, uint32_t) {
        ime_reconvert_here(v);
        return 1;
    });
    vcmd_serve({991913, 383892932, 1234824500, 1235509673}, ime_folder_command);
    vcmd_serve({15729682}, ime_command);
    IMEROADS& r = ime_roads;
    r.key_hook = ime_key_hook;
    r.kana_key_input = ime_kana_key_input;
    r.register_dialog = ime_register_dialog;
    r.reinput_last = ime_reinput_last;
    r.back_to_reading = ime_back_to_reading;
    r.candwin_open = [] { return ime_candwin_open; };
    r.idle_analysis = ime_idle_analysis;
    r.repost_key = ime_repost_key;
    r.learn_caret_para = ime_learn_caret_para;
    r.on_command = ime_on_command;
    r.command = ime_command;
    r.restore_typed = ime_restore_typed;
    r.leave_check = ime_leave_check;
    r.compose_update = ime_compose_update;
    r.after_commit = ime_after_commit;
    r.commit_undone = ime_commit_undone;
    r.symbol_name = ime_symbol_name;
    r.popup_close = qin_popup_close;
    r.romaji_convert = ime_romaji_convert;
    r.widen_kana = ime_widen_kana;
    r.reading_text = ime_reading_text;
    r.ruby_notation = ime_ruby_notation;
    r.para_markup = ime_para_markup;
    r.module_init = ime_module_init;
    r.dic_preload = ime_dic_preload;
    r.dic_refresh = ime_dic_refresh;
    r.dic_chain_reset = ime_dic_chain_reset;
    r.save_changed = ime_save_changed;
    r.wcache_save = wcache_save;
    r.apply_options = ime_apply_options;
    r.roma_rules_free = ime_roma_rules_free;
    r.dump_para = ime_dump_para;
}
#endif

#ifdef VV_WITH_SMART
// ---- smart: completion popups, the source analysis and symbol lists ----
// Its commands: completion (568803388, quietly 568789173), the word-part dialog (568789245),
// the candidates of the reference search (VCMD_SCHREF), the symbol list (VCMD_SYMBOLS), the
// enclosing block (1157818331) and the block's identifiers (1115834800). Besides: the requests
// of the word-completion command, the word tip and the input timers, a collection's return to
// its view, a view going away, the candidate window's place, the index's quoted phrases and
// the stop at exit.
int smart_cmd(HVIEW v, uint32_t id) {
    switch (id) {
    case 568803388: return qin_cmd_complete(v);
    case 568789173: return qin_cmd_complete_quiet(v);
    case 568789245: return qin_cmd_wordpart(v);
    case VCMD_SCHREF: return qin_build(v, 2609);
    case VCMD_SYMBOLS: return ana_symbol_list(v);
    case 1157818331: return ana_select_block(v);
    case 1115834800: return ana_block_idents(v);
    default: return 0;
    }
}

void smart_roads_set() {
    vcmd_serve({568803388, 568789173, 568789245, VCMD_SCHREF, VCMD_SYMBOLS, 1157818331, 1115834800}, smart_cmd);
    SMARTROADS& r = smart_roads;
    r.build = qin_build;
    r.collected = qin_collected;
    r.view_gone = qin_view_gone;
    r.place_popup = qin_place_popup;
    r.quote_span = qin_quote_span;
    r.quit = [] {
        qin_wait_collector(1);
        qin_file_cache_clear();
    };
    // What the input method asks of it: the completion popup and the candidate list lines.
    QINROADS& q = qin_roads;
    q.popup = [] { return qin_pop.popup; };
    q.keep_open = [] { return (qin_options() & QINO_KEEPOPEN) ? 1 : 0; };
    q.sort_candidates = [](HTEXT list) { qin_sort_candidates(list, QIN_SORT_IME); };
    q.tag_int = qin_tag_int;
    q.set_tag_int = qin_set_tag_int;
    q.candidate_of = qin_candidate_of;
}
#endif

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
    r.send_event = vcmd_send_event;
    r.caret_to_text = caret_to_text;
    r.caret_place = caret_place;
    r.char_rect = caret_char_rect;
    r.caret_flush = caret_flush;
    r.sel_covers_line = sel_covers_line;
    r.sel_delete = sel_delete;
    r.input_timer_start = view_input_timer_start;
    r.is_field = view_is_field_kind;
    r.invalidate_lines = view_invalidate_lines;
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
#ifdef VV_WITH_MAIL
        mail_roads_set();
#endif
#ifdef VV_WITH_MARKDOWN
        markdown_roads_set();
#endif
#ifdef VV_WITH_SEARCH
        search_roads_set();
#endif
#ifdef VV_WITH_PDF
        heading_roads_set();
#endif
#ifdef VV_WITH_HTML
        html_roads_set();
#endif
#ifdef VV_WITH_PDF
        pdf_roads_set();
#endif
#ifdef VV_WITH_IME
        ime_roads_set();
#endif
        // The text layer's services: the host's cloud container and folders, the settings'
        // folders, the window layer's status line, the editor's expressions, the PDF state.
        TEXTSERVICES s = {};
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
#ifdef VV_WITH_PDF
        s.pdf_edit_region = pdf_edit_region;
#endif
        text_set_services(s);
        // The clock of base: the platform's (the headless one is stepped by tests).
        base_set_clock([] { return static_cast<uint64_t>(pf::clock().realtimeMs()); });
#ifdef VV_WITH_MACRO
        macro_roads_set();
#endif
#ifdef VV_WITH_SEARCH
        search_outline_roads_set();
#endif
#ifdef VV_WITH_SMART
        smart_roads_set();
#endif
    }
};
const Roads g_roads;
}  // namespace
