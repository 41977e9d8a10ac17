#include "frame/framecmd.h"

#include <algorithm>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "text/winfile.h"
#include "edit/caret.h"
#include "edit/caretsearch.h"
#include "edit/clip.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/searchroads.h"
#include "edit/vcmdsearch.h"
#include "edit/vcmdserve.h"
#include "edit/viewinfo.h"
#include "frame/app.h"
#include "frame/editframe.h"
#include "frame/frameauto.h"
#include "frame/framecmdinfo.h"
#include "frame/framejump.h"
#include "frame/headsearch.h"
#include "frame/hist.h"
#include "frame/progroads.h"
#include "frame/mailroads.h"
#include "frame/textcode.h"
#include "host/clip.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/synhl.h"
#include "markup/cond.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "text/tobjlog.h"
#include "text/widthconv.h"
#include "ui/cliphist.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"

// The key set whose page keys step through a search's matches.
constexpr uint32_t kKeySetListSearch = 818;

FRAMECMDOPTS frame_cmd_opts;

void frame_cmd_opts_load() {
    frame_cmd_opts.listsearch = cfg_prefs.key == kKeySetListSearch ? 1 : 0;
    frame_cmd_opts.paneafter = uint8_t((cfg_prefs.schf >> 7) & 1);
    frame_cmd_opts.pasteafter = uint8_t(cfg_prefs.pascur & 1);
}

namespace {

constexpr uint32_t kTaskHeader = 41245895;
constexpr uint32_t kListHeadings = 379768;
constexpr uint32_t kSearchHistory = 1157325524;
constexpr uint32_t kPaneSearch = 1154289340;
constexpr uint32_t kStateChanged = 912440;
constexpr uint32_t kBoxInfo = 155860;
constexpr uint32_t kHelpKind = 380176;
constexpr uint32_t kRunNamed = 264567;
constexpr char kPluginList[] = "pluginlist@\\\\system\\yxmacro.c";

HWND frame_of(HVIEW v) { return v && v->hwnd ? win_get_toplevel(v->hwnd) : nullptr; }

// Page keys in a list mode step through headings or matches instead.
int list_page(HVIEW v, uint32_t heading_cmd, uint32_t search_cmd_id) {
    const uint32_t m = vcmd_jump_mode(v);
    HWND f = frame_of(v);
    if (!f) return 0;
    if (m == kListHeadings) SendMessage(f, WM_DOCOMMAND, heading_cmd, 0);
    else if (m == kSearchHistory) SendMessage(f, WM_DOCOMMAND, search_cmd_id, 0);
    else return 0;
    return 1;
}

std::string cond_find() {
    HTEXT c = search_get_cond();
    const char* s = c ? rec_gettext(c, SCF_FIND) : nullptr;
    return s ? s : "";
}

void search_row(HVIEW v, uint32_t id) {
    const bool again = id == VCMD_SEARCH_AGAIN;
    if (vcmd_served(v, again ? VCMD_SEARCH : id)) {
        if (!again) vcmd_set_jump_mode(v, frame_cmd_opts.listsearch ? kSearchHistory : 0);
        if (frame_cmd_opts.paneafter) vcmd_exec_send(v, kPaneSearch);
    } else {
        vcmd_set_jump_mode(v, 0);
    }
}

// All matches of the word at the caret.
void word_matches(HVIEW v) {
    HTEXT cond = search_get_cond();
    if (!cond) return;
    caret_mark_jump(v);
    if (!vcmd_search_from_caret(cond, v, CSEARCH_IMMEDIATE)) return;
    const std::string word = cond_find();
    hist_add_by_id(kSearchHistory, word.c_str());
    statmsg_printf("%s", word.c_str());
    syn_update_highlight(v, 1);
    text_road(search_roads.count_start, v, cond, nullptr, 2);
    if (frame_cmd_opts.listsearch) vcmd_set_jump_mode(v, kSearchHistory);
    vcmd_send_event(v, kStateChanged, 0);
}

void search_from_caret(HVIEW v) {
    HTEXT cond = search_get_cond();
    if (!cond || !vcmd_search_from_caret(cond, v, CSEARCH_LIST)) return;
    caret_mark_jump(v);
    const std::string line = cond_find() + "\t" + std::to_string(rec_getint(cond, SCF_FFIND));
    hist_add_by_id(kSearchHistory, line.c_str());
    text_road(search_roads.count_start, v, cond, nullptr, 1);
    if (frame_cmd_opts.paneafter) vcmd_exec_send(v, kPaneSearch);
}

// The next place: another split pane, else the tab bar's previous tab, else another frame.
int next_place(HVIEW v) {
    HWND f = frame_of(v);
    EDITFRAME* ef = f ? editframe_of(f) : nullptr;
    if (!ef) return 0;
    HWND active = frame_active_split(f);
    for (int id = 30020; id <= 30023; id++) {
        HWND p = GetDlgItem(f, id);
        if (p && p != active && IsWindowVisible(p)) {
            SetFocus(p);
            frame_cmd(f, 899069, 0);
            return 1;
        }
    }
    HWND bar = GetDlgItem(f, ID_TABPANE);
    if (bar) {
        if (int64_t prev = SendMessage(bar, WM_DOCOMMAND, 12017219, 0)) {
            frame_cmd(f, 27595204, prev);
            return 1;
        }
    }
    // The next text frame in window order after this one, wrapping round. A text frame answers
    // the kind query for editor frames and for the help kind too; a help frame only the latter.
    std::vector<HWND> all;
    size_t self = 0;
    for (HWND w = app_first_window(); w; w = app_next_window(w)) {
        if (w == f) self = all.size();
        all.push_back(w);
    }
    HWND other = nullptr;
    for (size_t k = 1; k < all.size() && !other; k++) {
        HWND w = all[(self + k) % all.size()];
        if (w != f && IsWindow(w) && SendMessage(w, WM_GETVAL, APPQ_ISKIND, int64_t(APPK_TEXT_ANY)) == 2 &&
            SendMessage(w, WM_GETVAL, APPQ_ISKIND, int64_t(kHelpKind)) == 2)
            other = w;
    }
    if (other) frame_cmd(other, 27595204, 0);
    return 1;
}

// The system macro lists its plug-ins.
void plugin_list() {
    HTEXT prog = prog_roads.new_object ? prog_roads.new_object() : nullptr;
    if (!prog) return;
    tobj_query(prog, kRunNamed, reinterpret_cast<intptr_t>(kPluginList));
    text_free(prog);
}

}  // namespace

int frame_clip_cut_copy(HVIEW v, int flags) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    const bool box = uint32_t(view_get_info(v, kBoxInfo)) == SELMODE_BOX;
    const bool line_mode = v->selmode == 0;
    int64_t a = 0, b = 0;
    if (line_mode) {
        const int64_t cur = std::max<int64_t>(0, caret_offset(v));
        a = text_bol(t, cur);
        b = text_nextlinelog(t, cur);
        if (b < 0) b = text_len(t);
    } else {
        a = sel_start(v);
        b = sel_end(v);
    }
    if (b <= a && !box) return 0;
    // A cut of a text that cannot change stores nothing: the range would stay and be stored too.
    if ((flags & 1) && !vcmd_can_edit_view(v)) return 0;
    if (!clip_hist_add(t, v, a, b, box ? CHA_BOX : 0)) return 0;
    const uint32_t mode = line_mode ? SELMODE_PARA : SELMODE_CHAR;
    const bool system = !cfg_prefs.tsmode && !box && !(flags & 2);
    if (system) clip_copy(t, a, b, mode, 0);  // logs the copy too
    else if (HTEXT log = clip_copy_log()) tobj_log_append(log, t, a, b, mode);
    view_lock_redraw(v, VLR_BEGIN);
    const int64_t caret = caret_offset(v);
    const uint64_t column = v->vc.column;
    if (v->selmode) sel_clear(v);
    if (flags & 1) {
        if (box) {
            sel_box_op(v, BOX_DELETE, nullptr, nullptr);
        } else {
            text_setcur(t, a);
            text_delete(t, b - a);
        }
        text_setcur(t, a);
    } else if (caret >= 0) {
        text_setcur(t, caret);
    }
    caret_sync(v);
    if (line_mode) {
        v->vc.column = column;
        caret_to_text(v);
        caret_sync(v);
    }
    view_lock_redraw(v, VLR_END);
    return 1;
}

int frame_clip_paste(HVIEW v, int flags) {
    if (!v || !v->text || !vcmd_can_edit_view(v)) return 0;
    HTEXT t = v->text;
    caret_to_text(v);
    const int64_t at = text_getcur(t);
    if ((flags & 2) || cfg_prefs.tsmode || IsClipboardFormatAvailable(clip_fmt_own())) {
        HANDLE h = clip_hist_open();
        if (h == INVALID_HANDLE_VALUE) return 0;
        const int r = clip_hist_get(t, v, h, (flags & 1) ? CHG_POP : 0);
        CloseHandle(h);
        return r;
    }
    const int64_t n = clip_paste(v, nullptr, 0);
    if (n <= 0) return 0;
    if (flags & 1) clip_copy(t, at, at + n, SELMODE_CHAR, 0);
    const bool after = frame_cmd_opts.pasteafter && !text_is_whole_line(t, at, at + n);
    text_setcur(t, after ? at + n : at);
    caret_sync(v);
    return 1;
}

int frame_search_from_caret(HVIEW v) {
    if (!v) return 0;
    search_from_caret(v);
    return 1;
}

int frame_command(HVIEW v, uint32_t id) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    if (id >= 21905416 && id <= 21905419) {
        frame_mark_set(v, int(id - 21905415));
        return 1;
    }
    if (id >= 627260536 && id <= 627260539) {
        frame_mark_jump(v, int(id - 627260535));
        return 1;
    }
    switch (id) {
    case FCMD_CTRLCHAR: frame_ctrlchar_dialog(v); return 1;
    case FCMD_INFO: frame_info_dialog(v); return 1;
    case FCMD_JUMP: frame_jump_dialog(t); return 1;
    case 935111: rec_sethdrint(t, kTaskHeader, rec_gethdrint(t, kTaskHeader) ? 0 : 1); return 1;
    case 1001095: return list_page(v, 13676164, 1154290829);
    case 268150759: return list_page(v, 492320138, 1154288468);
    case 21905391: caret_save_pos(v); return 1;
    case 627260511: caret_jump_save(v, v->vc.saved[0]); return 1;
    case 32162243: frame_cycle_selmode(v); return 1;
    case 33015938: return next_place(v);
    case 34483122: clip_hist_clear(); return 1;
    case 34483448: case 1241660792: frame_clip_cut_copy(v, 1); return 1;
    case 1241396233: case 1241660617: frame_clip_cut_copy(v, 0); return 1;
    case 34500076: frame_clip_paste(v, 1); return 1;
    case 1241984720: frame_clip_paste(v, 0); return 1;
    case 1241676919: frame_clip_paste(v, 2); return 1;
    case 1241677420: frame_clip_paste(v, 3); return 1;
    case 35930496: frame_undelete(v); return 1;
    case FCMD_RESTORE_AUTOSAVE:
        // Taken even when nothing was restored: no other handler knows the command.
        frame_restore_autosave(v);
        return 1;
    case 194905878: frame_code_newline_dialog(t); return 1;
    case 627246507:
        // Off a bracket the command is the view's block command: the next handler takes it.
        if (!frame_on_bracket(v)) return 0;
        frame_match_bracket(v);
        return 1;
    case 627253816: headsearch_dialog(t); return 1;
    case 1154278712: word_matches(v); return 1;
    case 1154279344: search_from_caret(v); return 1;
    case 1154294264: case 1157325524: case 1157325530: case 1157325532: search_row(v, id); return 1;
    case 1294052761: frame_restore_line(v); return 1;
    case 988603394: plugin_list(); return 1;
    case 1235131251: text_road_or(0, mail_roads.memo_add_view, v); return 1;
    default: return 0;
    }
}

int vcmd_parent_command(HVIEW v, uint32_t id) {
    HVIEW pv = v && v->hwnd ? view_of_window(GetParent(v->hwnd)) : nullptr;
    if (!pv || !id) return 0;
    SetFocus(pv->hwnd);
    vcmd_send_event(pv, VIEWOP_RUN_COMMAND, id);
    return 1;
}
