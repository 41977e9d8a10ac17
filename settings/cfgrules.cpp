#include "settings/cfgrules.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "edit/filter.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "frame/indexsearch.h"
#include "settings/cfgprefsdlg.h"
#include "markup/styleview.h"
#include "markup/synrule.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "ui/proplist.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

std::string contents(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

// A heading line of a property list: fewer than three fields and a leading ".".
bool heading_line(const std::string& s, size_t at, size_t end) {
    if (at >= end || s[at] != '.') return false;
    return std::count(s.begin() + long(at), s.begin() + long(end), '\t') < 2;
}

// The starts of the heading lines.
std::vector<int64_t> headings(HTEXT t) {
    const std::string s = contents(t);
    std::vector<int64_t> out;
    for (size_t at = 0; at < s.size();) {
        size_t end = s.find_first_of("\r\n", at);
        if (end == std::string::npos) end = s.size();
        if (heading_line(s, at, end)) out.push_back(int64_t(at));
        at = s.find('\n', end);
        if (at == std::string::npos) break;
        at++;
    }
    return out;
}

// Which rules run: every one (a fill), or those that name the changed key.
struct Pass {
    bool all = true;
    uint32_t key = 0;
    bool rule(std::initializer_list<uint32_t> keys) const {
        return all || (key && std::find(keys.begin(), keys.end(), key) != keys.end());
    }
};
typedef void (*RULES)(HVIEW v, HTEXT set, const Pass& p);

// The rules of every group of a grouped list, each with the finds in its group.
void every_group(HVIEW v, HTEXT set, RULES rules) {
    HTEXT t = v->text;
    const int64_t cur = text_getcur(t);
    for (size_t k = 0;; k++) {
        // The rules write into the lines: the headings move.
        const std::vector<int64_t> at = headings(t);
        if (k >= at.size()) break;
        text_setcur(t, at[k]);
        rules(v, set, Pass{});
    }
    text_setcur(t, std::min(cur, text_len(t)));
}

// Runs the rules for a notice: a change in the caret's group; a fill on the whole list. A
// sectioned record is laid out one group at a time, each added after the others with a fill
// notice of its own: that notice checks the newest group.
void run(HVIEW v, uint64_t notice, HTEXT set, RULES rules) {
    if (notice == PROPEV_CHANGED) {
        const uint32_t key = uint32_t(prop_cur_int(v, PROPK_ID));  // the text cursor follows the caret
        rules(v, set, Pass{false, key});
        return;
    }
    const std::vector<int64_t> at = (v->listmode & PLF_GROUPED) ? headings(v->text) : std::vector<int64_t>();
    if (at.empty()) {
        rules(v, set, Pass{});
        return;
    }
    if (!(set && tobj_getint(set, PROP_SET_SECTIONS))) {
        every_group(v, set, rules);
        return;
    }
    HTEXT t = v->text;
    const int64_t cur = text_getcur(t);
    text_setcur(t, at.back());
    rules(v, set, Pass{});
    text_setcur(t, std::min(cur, text_len(t)));
}

bool item_notice(uint32_t msg, uint64_t wparam) {
    return msg == WM_PROPCMD && (wparam == PROPEV_LOADED || wparam == PROPEV_CHANGED);
}

HVIEW list_of(HWND w) { return w && w->view && w->view->text ? w->view : nullptr; }

void able(HVIEW v, uint32_t key, bool on) { prop_set_able(v, key, on ? 1 : 0); }
void able_bit(HVIEW v, uint32_t key, int bit, bool on) { prop_set_bit_able(v, key, bit, on ? 1 : 0); }

// The value of a bit item; 0 when the list has none.
bool bit_value(HVIEW v, uint32_t key, int bit, int32_t* value) {
    HTEXT t = v->text;
    const int64_t cur = text_getcur(t);
    const bool found = prop_find_bit_item(v, key, bit);
    *value = found ? prop_item_int(v) : 0;
    text_setcur(t, cur);
    return found;
}

bool in(int32_t value, std::initializer_list<uint32_t> set) {
    return std::find(set.begin(), set.end(), uint32_t(value)) != set.end();
}

// The preview timer stands while the values keep changing; a list inside another has none.
void arm_timer(HWND w, HVIEW v) {
    if (!v->parentlist) SetTimer(w, CFGR_TIMER, CFGR_TIMER_MS);
}

HWND find_child(HWND root, int id) {
    for (HWND c = root ? GetWindow(root, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c->id == id) return c;
        if (HWND d = find_child(c, id)) return d;
    }
    return nullptr;
}

// The property list of a settings dialog: control 30200 of a pane 30000 (a filter bar has that id
// too, so the first pane is not always the one).
HWND find_list(HWND root) {
    for (HWND c = root ? GetWindow(root, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c->id == CFGR_PANE_ID)
            if (HWND l = GetDlgItem(c, CFGR_LIST_ID); l && l->view && l->view->text) return l;
        if (HWND l = find_list(c)) return l;
    }
    return nullptr;
}

// The dialog's preview view and the list show the values just set.
void redraw_preview(HWND w, HVIEW v) {
    if (HWND p = find_child(win_get_toplevel(w), CFGR_PREVIEW_ID); p && p->view) view_redraw(p->view);
    view_redraw(v);
}

// Keys of the view kind's rules.
enum : uint32_t {
    V_WRAPMODE = 1406051425,
    V_WRAPAT = 1175894827,
    V_WIDTH = 39056984,
    V_LINEDISP = 27729733,
    V_LINEDISP_ITEM = 749745400,
    V_NUMBERS = 540909,
    V_NUMBERS2 = 525394,
    V_NUMBERS_FREE = 680923778,
    V_MARK1 = 998183667,
    V_MARK1_ITEM = 207166300,
    V_MARK2 = 997763763,
    V_MARK2_ITEM = 207154636,
    V_MARK3 = 159846,
    V_MARK3_ITEM = 207155657,
    V_TEXT_FIRST = 1363081024,
    V_TEXT_LAST = 1363081027,
    V_TEXT_KEY = 188562241,
};

// Keys of the colour-rule and sorting kinds.
enum : uint32_t {
    C_USE = SYNK_USE,
    C_ROLE = SYNK_COLSTY,
    C_OP = SYNK_OP,
    C_OPT = SYNK_OPT,
    S_MODE = 626117,
    S_FIND = 10515896,
    S_BOX = 16944,
};

// Keys of the paragraph kind: six levels.
constexpr uint32_t P_MODE = 27733564, P_OUTLINE = 207172540;
constexpr int P_LEVELS = 6, P_OUTLINE_BIT = 4;

// A section of a sectioned record starts in use.
void new_section(HVIEW v) {
    prop_cur_int(v, PROPK_ID);  // the finds look in the caret's group
    prop_set_int(v, C_USE, 1);
}

// Shift-JIS texts of the dialogs.
constexpr char kFilterTitle[] = "\x8Di\x82\xE8\x8D\x9E\x82\xDD";                          // 絞り込み
constexpr char kFilterButtons[] = "OK(b)\tOK\nINDEX\t\x8D\xF5\x88\xF8(&I)>>\n";            // 索引(&I)>>
constexpr char kFilterLabel[] = "1\t\x8Di\x82\xE8\x8D\x9E\x82\xDD(&F):\n";                 // 絞り込み(&F):
constexpr char kNameTitle[] = "\x96\xBC\x91O";                                              // 名前
// --, LAP 項目メニュー(&X)... 「項目設定の共通化」を実行すると、カーソル項目の内容を全設定に適用します。
constexpr char kMenuItems[] =
    "--\nLAP\t\x8D\x80\x96\xDA\x83\x81\x83j\x83\x85\x81[(&X)...\t\x81u\x8D\x80\x96\xDA\x90\xDD\x92\xE8\x82\xCC"
    "\x8B\xA4\x92\xCA\x89\xBB\x81v\x82\xF0\x8E\xC0\x8Ds\x82\xB7\x82\xE9\x82\xC6\x81" "A\x83J\x81[\x83\\\x83\x8B"
    "\x8D\x80\x96\xDA\x82\xCC\x93\xE0\x97" "e\x82\xF0\x91S\x90\xDD\x92\xE8\x82\xC9\x93K\x97p\x82\xB5\x82\xDC"
    "\x82\xB7\x81" "B\n";
// OP クリア... 「見出しスタイル」などの指定項目をクリアします。
constexpr char kMenuClear[] =
    "OP\t\x83N\x83\x8A\x83" "A...\t\x81u\x8C\xA9\x8Fo\x82\xB5\x83X\x83^\x83" "C\x83\x8B\x81v\x82\xC8\x82\xC7\x82\xCC"
    "\x8Ew\x92\xE8\x8D\x80\x96\xDA\x82\xF0\x83N\x83\x8A\x83" "A\x82\xB5\x82\xDC\x82\xB7\x81" "B\n";

constexpr uint32_t kWhite = 0xFFFFFF, kOffWhite = 0xF8F8F8;

// The record's "Subject:" value up to its line's end.
std::string subject_of(HTEXT rec) {
    const char* p = rec_gethdrtext(rec, REC_HDR_SUBJECT);
    std::string s = p ? p : "";
    return s.substr(0, s.find_first_of("\r\n"));
}

}  // namespace

// ピリオドで始まる名前は指定できないので、変更してください。
extern const char cfg_name_noperiod[] =
    "\x83s\x83\x8A\x83I\x83h\x82\xC5\x8En\x82\xDC\x82\xE9\x96\xBC\x91O\x82\xCD\x8Ew\x92\xE8\x82\xC5\x82\xAB"
    "\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x81" "A\x95\xCF\x8DX\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";

// ---- Class callbacks ----

namespace {

void view_rules(HVIEW v, HTEXT set, const Pass& p) {
    if (p.rule({V_WRAPMODE})) able(v, V_WRAPAT, prop_get_int(v, V_WRAPMODE) == 1);
    if (p.rule({V_WIDTH})) {
        // A pasted record that sets a width but no wrap mode gets the mode "no wrapping", so
        // that the width it brings is not read under a mode it never chose.
        HTEXT clip = set ? rec_gethtext(set, PROP_SET_PERFILE) : nullptr;
        if (clip && rec_has(clip, V_WIDTH) && !rec_has(clip, V_WRAPMODE)) {
            rec_settext(clip, V_WRAPMODE, "");
            prop_set_int(v, V_WRAPMODE, 0);
        }
    }
    if (p.rule({V_LINEDISP})) able(v, V_LINEDISP_ITEM, prop_get_int(v, V_LINEDISP) != 0);
    if (p.rule({V_NUMBERS})) {
        int32_t d = 0;
        bit_value(v, V_NUMBERS, 0, &d);
        for (int bit : {4, 8, 12, 16}) able_bit(v, V_NUMBERS, bit, d != 0);
        for (int bit : {8, 12, 16, 20}) able_bit(v, V_NUMBERS2, bit, d != 0);
        able(v, V_NUMBERS2, d == 0);
        able(v, V_NUMBERS_FREE, d == 0);
    }
    if (p.rule({V_MARK1})) able(v, V_MARK1_ITEM, prop_get_int(v, V_MARK1) != 0);
    if (p.rule({V_MARK2})) able(v, V_MARK2_ITEM, prop_get_int(v, V_MARK2) != 0);
    int32_t mark3 = 0;
    if (p.rule({V_MARK3}) && bit_value(v, V_MARK3, 0, &mark3)) able(v, V_MARK3_ITEM, mark3 != 0);
}

void colour_rules(HVIEW v, HTEXT set, const Pass& p) {
    if (p.rule({C_USE, C_ROLE})) {
        const bool e = prop_get_int(v, C_USE) != 0;
        for (uint32_t k : {C_OP, C_ROLE, C_OPT}) able(v, k, e);
        const int32_t f = prop_get_int(v, C_ROLE);
        if (f) {
            // A rule drawn in a role's colours shows the role's colour and decoration.
            HVIEW bound = set ? static_cast<HVIEW>(tobj_getptr(set, CFGSET_VIEW)) : nullptr;
            uint8_t deco = 0;
            const uint32_t colour = syn_role_colour(bound, uint32_t(f), &deco);
            prop_set_int(v, SYNK_COL, int32_t(colour));
            prop_set_int(v, SYNK_BOLD, deco & 1);
            prop_set_int(v, SYNK_UNDER, (deco >> 1) & 1);
            prop_set_int(v, SYNK_ITALIC, 0);
        }
        for (uint32_t k : {uint32_t(SYNK_COL), uint32_t(SYNK_BOLD), uint32_t(SYNK_UNDER), uint32_t(SYNK_ITALIC)})
            able(v, k, f == 0 && e);
    }
    if (p.rule({C_USE, C_OP})) {
        const bool e = prop_get_int(v, C_USE) != 0;
        const int32_t g = prop_get_int(v, C_OP);
        const bool group1 = e && in(g, {653, 1096859885, 90934493});
        able(v, SYNK_GROUP1, group1);
        able(v, SYNK_GROUP2, group1 && in(g, {90934493, 2525956, 70165}));
        able(v, SYNK_S1, e && !in(g, {2034, 25963, 27876, 846759, 30483817, 1157325524, 1211356532, 27729}));
        able(v, SYNK_S2, e && in(g, {90934493, 2525956, 70165}));
    }
}

void sort_rules(HVIEW v, HTEXT, const Pass& p) {
    if (!p.rule({C_USE, S_MODE})) return;
    const bool d = prop_get_int(v, C_USE) != 0;
    able(v, S_FIND, d);
    able(v, S_MODE, d);
    able(v, S_BOX, d && prop_get_int(v, S_MODE) == 0);
}

void para_rules(HVIEW v, HTEXT, const Pass& p) {
    for (int k = 0; k < P_LEVELS; k++)
        if (p.rule({P_MODE + uint32_t(k)}))
            able(v, P_OUTLINE + uint32_t(k), (prop_get_int(v, P_MODE + uint32_t(k)) & P_OUTLINE_BIT) != 0);
}

}  // namespace

int64_t cfg_view_dlg_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    HVIEW v = list_of(w);
    if (!v) return 0;
    HTEXT set = static_cast<HTEXT>(data);
    if (msg == WM_TIMER && wparam == CFGR_TIMER) {
        KillTimer(w, CFGR_TIMER);
        return 1;
    }
    if (msg == WM_PROPCMD && wparam == PROPEV_REFERENCE) {
        const uint32_t key = uint32_t(prop_cur_int(v, PROPK_ID));
        if (key >= V_TEXT_FIRST && key <= V_TEXT_LAST) cfg_env_edit_text(V_TEXT_KEY, w, v);
        return 0;
    }
    if (!item_notice(msg, wparam)) return 0;
    run(v, wparam, set, view_rules);
    arm_timer(w, v);
    return 1;
}

int64_t cfg_color_dlg_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    HVIEW v = list_of(w);
    if (!v) return 0;
    HTEXT set = static_cast<HTEXT>(data);
    if (msg == WM_PROPCMD && wparam == CFGR_NEWRECORD) {
        new_section(v);
        return 0;
    }
    if (!item_notice(msg, wparam)) return 0;
    run(v, wparam, set, colour_rules);
    redraw_preview(w, v);
    return 1;
}

int64_t cfg_search_dlg_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    HVIEW v = list_of(w);
    if (!v || !item_notice(msg, wparam)) return 0;
    redraw_preview(w, v);
    return 1;
}

int64_t cfg_sort_dlg_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    HVIEW v = list_of(w);
    if (!v) return 0;
    HTEXT set = static_cast<HTEXT>(data);
    if (msg == WM_PROPCMD && wparam == CFGR_NEWRECORD) {
        new_section(v);
        return 0;
    }
    if (!item_notice(msg, wparam)) return 0;
    run(v, wparam, set, sort_rules);
    return 1;
}

int64_t cfg_para_dlg_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    HVIEW v = list_of(w);
    if (!v) return 0;
    HTEXT set = static_cast<HTEXT>(data);
    if (msg == WM_TIMER && wparam == CFGR_TIMER) {
        KillTimer(w, CFGR_TIMER);
        return 1;
    }
    if (msg == WM_SIZE) {
        arm_timer(w, v);
        return 0;
    }
    if (!item_notice(msg, wparam)) return 0;
    run(v, wparam, set, para_rules);
    arm_timer(w, v);
    return 1;
}

// ---- The filter dialog ----

int64_t cfg_filter_hook(HWND, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    if (msg != WM_CHILDNOTIFY || wparam != PROPEV_CHANGED) return 0;
    HWND from = reinterpret_cast<HWND>(lparam);
    HVIEW list = static_cast<HVIEW>(data);
    if (!from || !IsWindow(from) || from->id != CFGR_LIST_ID || !from->view || !list) return 0;
    HTEXT field = from->view->text;
    if (field && text_len(field) > 0) vcmd_set_filter(list, field, VFF_NOCASE);
    else vcmd_clear_filter(list);
    return 1;
}

int64_t cfg_filter_dialog(HWND window) {
    HWND lw = find_list(window);
    HVIEW list = lw ? lw->view : nullptr;
    if (!list) return 0;
    HTEXT cond = text_new();
    if (!cond) return 0;
    if (HTEXT now = vcmd_filter(list)) text_addtext(cond, now);
    text_rewind(cond);
    HWND d = dlg_new_input(kFilterTitle, kFilterTitle, cond);
    HWND dp = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
    if (!d || !dp) {
        if (d) DestroyWindow(d);
        text_free(cond);
        return 0;
    }
    // The input dialog's parts, with this dialog's buttons and label.
    if (HWND row = GetDlgItem(dp, DLG_ID_OKROW); row && row->view && row->view->text) {
        text_clear(row->view->text);
        text_addtext(row->view->text, kFilterButtons);
        text_rewind(row->view->text);
        dlg_fit_buttons(row->view);
    }
    if (HWND label = GetDlgItem(dp, DLG_ID_LABEL); label && label->view && label->view->text) {
        text_clear(label->view->text);
        text_addtext(label->view->text, kFilterLabel);
    }
    if (HVIEW spacer = view_create(nullptr, dp, 27, 0, 0)) {
        PANELAYOUT pl{};
        pl.side = SIDE_TOP;
        pl.height = win_ui_size_pt();
        view_set_layout(spacer, &pl);
    }
    win_hook_add(dp, cfg_filter_hook, list);

    // Placed just above the list, at its own left and width.
    frame_show(d, 1);
    RECT dr{}, lr{};
    GetWindowRect(d, &dr);
    GetWindowRect(lw, &lr);
    const int32_t h = dr.bottom - dr.top;
    const int32_t bottom = lr.top - view_line_height(list) / 2;
    RECT to{dr.left, bottom - h, dr.right, bottom};
    frame_place(d, &to);
    frame_show(d, 2);
    if (HWND f = GetDlgItem(dp, ID_FIELD_FIRST)) SetFocus(f);

    int64_t result = 0;
    for (;;) {
        const int64_t r = dlg_run_once(d);
        if (!IsWindow(d)) break;
        if (r == DLG_OK) {
            frame_cmd_views(d);
            result = 1;
            break;
        }
        if (r == CFGR_INDEX) {
            result = CFGR_INDEX;
            break;
        }
        // A close, or a script out of answers.
        if (r == DLG_CANCEL || r == -1) {
            vcmd_set_filter(list, nullptr, 0);
            break;
        }
    }
    if (IsWindow(d)) dlg_close(d);
    text_free(cond);
    if (!IsWindow(lw)) return result;
    if (result == CFGR_INDEX) {
        if (list->text) list->text->ltheadids = 1;
        if (HTEXT req = rec_new()) {
            rec_setint(req, CFGR_INDEX_REQUEST, int32_t(CFGR_INDEX_WHAT));
            if (index_search_dialog(nullptr, list, req)) {
                const char* chosen = rec_gettext(req, CFGR_INDEX_CHOICE);
                std::string s = chosen ? chosen : "";
                s = s.substr(0, s.find_first_of("\r\n"));
                vcmd_set_filter(list, s.c_str(), 0x20000);
            }
            text_free(req);
        }
    }
    if (result) SetFocus(lw);
    return result;
}

// ---- The record name ----

int cfg_name_dialog(HTEXT record) {
    if (!record) return 0;
    HTEXT name = text_newstr(subject_of(record).c_str());
    if (!name) return 0;
    int ok = 0;
    for (;;) {
        text_rewind(name);
        if (!dlg_input(kNameTitle, kNameTitle, name)) break;
        const std::string s = contents(name);
        if (!s.empty() && s[0] == '.') {
            msgbox_ok("%s", cfg_name_noperiod);
            continue;
        }
        const std::string one = s.substr(0, s.find_first_of("\r\n"));
        rec_sethdrtext(record, REC_HDR_SUBJECT, one.c_str());
        ok = 1;
        break;
    }
    text_free(name);
    return ok;
}

// ---- Parts of the settings dialogs ----

void cfg_dialog_bg_fix(HVIEW view) {
    HTEXT s = view ? style_view_settings(view) : nullptr;
    if (!s || !rec_has(s, CFGR_BACKGROUND) || uint32_t(rec_getint(s, CFGR_BACKGROUND)) != kWhite) return;
    rec_setint(s, CFGR_BACKGROUND, int32_t(kOffWhite));
    view_reload(view);
}

void cfg_list_menu_extra(HTEXT menu, HTEXT set) {
    if (!menu || !set) return;
    const uint32_t kind = uint32_t(tobj_getint(set, CFGSET_KIND));
    if (kind != CFGKIND_FILE && kind != CFGKIND_VIEW && kind != CFGKIND_PRINT) return;
    text_gotoend(menu);
    const int64_t n = text_len(menu);
    if (n > 0 && text_cstr(menu)[n - 1] != '\n') text_addtext(menu, "\n");
    text_addtext(menu, kMenuItems);
    text_addtext(menu, kMenuClear);
}
