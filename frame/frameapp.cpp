#include "frame/frameapp.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/hist.h"
#include "frame/keytab.h"
#include "view/keymap.h"
#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "edit/caretmove.h"
#include "edit/vcmdinfo.h"
#include "edit/viewinfo.h"
#include "frame/app.h"
#include "frame/apptarget.h"
#include "frame/chooser.h"
#include "frame/editframe.h"
#include "frame/explorer.h"
#include "frame/helplink.h"
#include "frame/toolbar.h"
#include "frame/framebars.h"
#include "frame/framelist.h"
#include "frame/frameload.h"
#include "frame/framemenu.h"
#include "frame/frameopen.h"
#include "frame/framestrip.h"
#include "frame/setup.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/cfgprefsdlg.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/tabmove.h"
#include "ui/textpane.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

enum : uint32_t {
    kCloseTab = 793202995,
    kCloseAllKeep = 202279986,
    kRelayout = 899069,
    kRefreshTabs = 10665476,
    kBrowse = 846328,
    kBoardMode = 4061020,
    kResetKey = 32172676,
    kSetupVersion = 1339510647,
    kOpenMode = 395084957,
    kOpenKind = 309661408,
};
constexpr uint64_t kTextMoving = 0x2;  // second flag word: being moved between frames
constexpr uint32_t kTitleBorder = 0x800000;

// "移動先が見つかりません"
const char kNoTarget[] = "\x88\xDA\x93\xAE\x90\xE6\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// "すべての設定をクリアしてVO Revovoを初期化しますか。"
// "キー割り当てがありません"
const char kNoKeys[] = "\x83L\x81[\x8A\x84\x82\xE8\x93\x96\x82\xC4\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
const char kAskReset[] =
    "\x82\xB7\x82\xD7\x82\xC4\x82\xCC\x90\xDD\x92\xE8\x82\xF0\x83N\x83\x8A\x83" "A\x82\xB5\x82\xC4VO Revovo\x82\xF0"
    "\x8F\x89\x8A\xFA\x89\xBB\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81" "B";
// "VO Revovoを終了（Quit）してください。\n次回の起動で初期化を実行します。"
const char kResetLater[] =
    "VO Revovo\x82\xF0\x8FI\x97\xB9\x81iQuit\x81j\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n"
    "\x8E\x9F\x89\xF1\x82\xCC\x8BN\x93\xAE\x82\xC5\x8F\x89\x8A\xFA\x89\xBB\x82\xF0\x8E\xC0\x8Ds\x82\xB5\x82\xDC\x82\xB7\x81" "B";
// "内部セットアップ処理をおこないますか。\n（すべての設定は保たれます）"
const char kAskSetup[] =
    "\x93\xE0\x95\x94\x83Z\x83" "b\x83g\x83" "A\x83" "b\x83v\x8F\x88\x97\x9D\x82\xF0\x82\xA8\x82\xB1\x82\xC8\x82\xA2\x82\xDC"
    "\x82\xB7\x82\xA9\x81" "B\n\x81i\x82\xB7\x82\xD7\x82\xC4\x82\xCC\x90\xDD\x92\xE8\x82\xCD\x95\xDB\x82\xBD\x82\xEA\x82\xDC"
    "\x82\xB7\x81j";
// "VO Revovoを終了（Quit）してください。\n次回の起動でセットアップを実行します。"
const char kSetupLater[] =
    "VO Revovo\x82\xF0\x8FI\x97\xB9\x81iQuit\x81j\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n"
    "\x8E\x9F\x89\xF1\x82\xCC\x8BN\x93\xAE\x82\xC5\x83Z\x83" "b\x83g\x83" "A\x83" "b\x83v\x82\xF0\x8E\xC0\x8Ds\x82\xB5\x82\xDC"
    "\x82\xB7\x81" "B";
// "最大化表示中は、プレーンモードコマンドは実行できませんので、\n最大化を解除してから再度プレーンモード
// コマンドを実行してください。\n［参考］プレーンモードをONにしてから最大化することで、プレーンモードの
// 最大化表示に対応します。"
const char kPlainZoomed[] =
    "\x8D\xC5\x91\xE5\x89\xBB\x95\x5C\x8E\xA6\x92\x86\x82\xCD\x81" "A\x83v\x83\x8C\x81[\x83\x93\x83\x82\x81[\x83h\x83R\x83}"
    "\x83\x93\x83h\x82\xCD\x8E\xC0\x8Ds\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xCC\x82\xC5\x81" "A\n\x8D\xC5\x91\xE5\x89"
    "\xBB\x82\xF0\x89\xF0\x8F\x9C\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x8D\xC4\x93x\x83v\x83\x8C\x81[\x83\x93\x83\x82\x81[\x83h"
    "\x83R\x83}\x83\x93\x83h\x82\xF0\x8E\xC0\x8Ds\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n\x81m\x8EQ\x8Dl\x81n"
    "\x83v\x83\x8C\x81[\x83\x93\x83\x82\x81[\x83h\x82\xF0ON\x82\xC9\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x8D\xC5\x91\xE5\x89\xBB"
    "\x82\xB7\x82\xE9\x82\xB1\x82\xC6\x82\xC5\x81" "A\x83v\x83\x8C\x81[\x83\x93\x83\x82\x81[\x83h\x82\xCC\x8D\xC5\x91\xE5\x89"
    "\xBB\x95\x5C\x8E\xA6\x82\xC9\x91\xCE\x89\x9E\x82\xB5\x82\xDC\x82\xB7\x81" "B";
// "編集内容は失われます。\n再読み込みしますか？", the question of a reload by character code too
const char kAskReload[] =
    "\x95\xD2\x8FW\x93\xE0\x97" "e\x82\xCD\x8E\xB8\x82\xED\x82\xEA\x82\xDC\x82\xB7\x81" "B\n"
    "\x8D\xC4\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";

HWND tabbar_of(HWND pane) { return pane ? GetDlgItem(pane, ID_TABBAR) : nullptr; }
HWND current_tab(HWND tabbar) {
    return tabbar ? reinterpret_cast<HWND>(SendMessage(tabbar, WM_DOCOMMAND, TB_CURRENT, 0)) : nullptr;
}
HVIEW list_of(HWND tabbar) { return tabbar ? view_of_window(GetDlgItem(tabbar, ID_TABLIST)) : nullptr; }

HVIEW current_view(EDITFRAME* f) {
    HWND tab = frame_viewwnd(f);
    return tab ? tab_view(tab) : nullptr;
}

std::vector<std::string> lines_of(HTEXT t) {
    std::vector<std::string> out;
    const char* p = t ? text_cstr(t) : nullptr;
    const std::string_view all = p ? std::string_view(p, size_t(std::max<int64_t>(0, text_len(t)))) : std::string_view();
    for (size_t at = 0; at < all.size();) {
        size_t nl = all.find('\n', at);
        if (nl == std::string_view::npos) nl = all.size();
        std::string_view line = all.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.emplace_back(line);
        at = nl + 1;
    }
    return out;
}

// A menu line's caption as the menu shows it: no access mark, no key written after a BEL.
std::string caption_of(std::string_view field) {
    field = field.substr(0, field.find('\x07'));
    std::string out;
    for (size_t i = 0; i < field.size(); i++) {
        if (field[i] == '(' && i + 3 < field.size() && field[i + 1] == '&' && field[i + 3] == ')') {
            i += 3;
            continue;
        }
        if (field[i] == '&' && i + 1 < field.size()) continue;
        out += field[i];
    }
    while (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

// Entry n (from 1) of the recent files, counted as the menu counts them: lines with a path.
void open_recent(int n) {
    HTEXT hist = hist_open(HIST_RECENTFILES, 0);
    if (!hist) return;
    const char* p = text_cstr(hist);
    const std::string body = p ? std::string(p, size_t(text_len(hist))) : std::string();
    text_free(hist);
    std::string path;
    int k = 0;
    for (size_t at = 0; at < body.size() && path.empty();) {
        size_t e = body.find('\n', at);
        if (e == std::string::npos) e = body.size();
        std::string line = body.substr(at, e - at);
        at = e + 1;
        line = line.substr(0, line.find('\t'));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && ++k == n) path = line;
    }
    if (!path.empty()) app_open_file(path.c_str(), nullptr);
}

// 24777 moves, 891985 copies the current tab into a frame of its own.
void tab_to_own_frame(EDITFRAME* f, uint32_t cmd, int64_t arg) {
    HWND w = f->window;
    HWND tab = current_tab(tabbar_of(frame_active_split(w)));
    if (!tab) return;
    if (dlg_get_panerec(tab)) {
        pane_float(tab);
        return;
    }
    if (!frame_takes_tabs(f)) {
        if (!frame_merge_target(f, tab)) statmsg_printf("%s", kNoTarget);
        return;
    }
    HVIEW v = tab_view(tab);
    HTEXT t = v ? v->text : nullptr;
    if (!t) return;
    if (FRAMEINFO* pr = win_get_panerec(tab)) pr->flags3 &= ~uint16_t(FI3_LOCKED);
    text_addref(t);
    // A text being moved is not asked about when its tab closes.
    t->b32 |= kTextMoving;
    if (cmd == FAPP_TAB_COPY_FRAME) {
        HWND nf = frame_show_text(t, nullptr, 0x4, nullptr);
        if (EDITFRAME* n = arg == kCloseAllKeep ? frame_find(nf) : nullptr) n->flags |= EF_CLOSE_REQUESTED;
    } else {
        const bool browse = view_get_info(v, kBrowse) != 0;
        SendMessage(w, WM_DOCOMMAND, kCloseTab, 0);
        frame_show_text(t, nullptr, FST_OWN_WINDOW | (browse ? FST_BROWSE : 0), nullptr);
    }
    t->b32 &= ~kTextMoving;
    text_free(t);
}

// The system record with one change, saved when it changed.
template <typename Fn>
void change_sys(Fn fn) {
    HTEXT rec = cfg_sys_record();
    if (!rec) return;
    fn(rec);
    text_saveifdirty(rec);
    text_free(rec);
}

void reset_all() {
    if (msgbox_yesno_no("%s", kAskReset) != 6) return;
    change_sys([](HTEXT rec) { rec_setint(rec, kResetKey, 2); });
    msgbox_ok("%s", kResetLater);
}

void setup_again() {
    if (msgbox_yesno("%s", kAskSetup) != 6) return;
    change_sys([](HTEXT rec) { rec_delete(rec, kSetupVersion); });
    msgbox_ok("%s", kSetupLater);
}

void toggle_menubar(EDITFRAME* f) {
    HWND w = f->window;
    FRAMEINFO* fi = win_get_framerec(w);
    if (!fi) return;
    fi->flags ^= FI_NOMENUBAR;
    if (HWND bar = GetDlgItem(w, ID_MENUBAR)) DestroyWindow(bar);
    frame_menu_build(f);
    frame_place_default(w, nullptr);
}

void toggle_status(EDITFRAME* f) {
    HWND w = f->window;
    // Either strip goes: the plain one too, or its toggle could never hide it.
    HWND strip = GetDlgItem(w, ID_BAND2);
    if (!strip) strip = GetDlgItem(w, ID_STATUS);
    if (strip) DestroyWindow(strip);
    else frame_status_strip(w);
    frame_place_default(w, nullptr);
}

void toggle_toolbar(EDITFRAME* f) {
    HWND w = f->window;
    HWND bar = GetDlgItem(w, ID_TOOLBAR);
    HVIEW v = current_view(f);
    const int mode = view_in_preview(v) ? 1 : v && view_get_info(v, kBoardMode) ? 2 : 0;
    if (mode) {
        if (HTEXT rec = toolbar_cfg_load()) {
            const int32_t bits = rec_getint(rec, FAPP_TOOLBAR);
            rec_setint(rec, FAPP_TOOLBAR, bar ? bits & ~mode : bits | mode);
            text_save(rec);
            text_free(rec);
        }
    } else {
        f->flags &= ~uint32_t(EF_TOOLBAR_HIDDEN | EF_TOOLBAR_SHOWN);
        f->flags |= bar ? EF_TOOLBAR_HIDDEN : EF_TOOLBAR_SHOWN;
    }
    if (bar) DestroyWindow(bar);
    frame_toolbar_update(f, nullptr, 0);
    frame_place_default(w, nullptr);
}

void toggle_plain(EDITFRAME* f) {
    HWND w = f->window;
    if (win_is_zoomed(w)) {
        msgbox_ok("%s", kPlainZoomed);
        return;
    }
    HVIEW v = current_view(f);
    HWND vw = v ? v->hwnd : nullptr;
    view_lock_redraw(v, VLR_BEGIN);
    f->flags ^= EF_BORDERLESS;
    const bool bare = (f->flags & EF_BORDERLESS) != 0;
    if (FRAMEINFO* fi = win_get_framerec(w)) {
        frame_layout_hold(fi, 1);
        if (bare) fi->flags |= FI_BARE;
        else fi->flags &= ~uint32_t(FI_BARE);
    }
    frame_menubar_flag(f);
    if (!cfg_prefs.prstb2) frame_status_strip(w);
    // A row laid out while the frame was bare shows no titles: the bar is made anew.
    if (HWND bar = GetDlgItem(w, ID_MENUBAR)) DestroyWindow(bar);
    frame_menu_build(f);
    frame_toolbar_update(f, nullptr, 0);
    if (FRAMEINFO* fi = win_get_framerec(w)) frame_layout_hold(fi, -1);
    frame_border_style(f, !bare);
    frame_cmd(w, kRelayout, 0);
    if (vw && IsWindow(vw) && view_of_window(vw) == v) view_lock_redraw(v, VLR_END);
}

// 812311468: the current tab to the other split pane, which is made when missing.
void tab_to_other_pane(EDITFRAME* f) {
    HWND w = f->window;
    if (!GetDlgItem(w, ID_SPLIT0 + 1)) frame_set_split_layout(f, SPLIT_SIDE);
    HWND active = frame_active_split(w);
    HWND from = tabbar_of(active);
    if (!current_tab(from)) return;
    HWND other = active == w ? GetDlgItem(w, ID_SPLIT0 + 1) : w;
    tab_move(list_of(from), list_of(tabbar_of(other)), 0);
}

void open_file(EDITFRAME* f) {
    HWND w = f->window;
    FRAMEINFO* fi = win_get_framerec(w);
    const uint8_t old = fi ? fi->text_pane : 0;
    if (fi) fi->text_pane = fi->active_pane;
    frame_open_text(nullptr, 32, w, nullptr);
    if ((fi = win_get_framerec(w))) fi->text_pane = old;
}

// The key assignments of the view in front, in a viewer of their own.
void show_key_list(EDITFRAME* f) {
    HVIEW v = current_view(f);
    KEYSTATE* keys = v ? view_keymap(v) : nullptr;
    if (!keys || !keys->table) {
        statmsg_printf("%s", kNoKeys);
        return;
    }
    HTEXT list = frame_key_list(keys->table, dlg_get_text(f->window, FMENU_STD));
    if (!list) return;
    if (HWND w = frame_open_viewer(list))
        if (HVIEW lv = current_view(frame_find(w))) view_set_info(lv, VI_READ, 1);
    text_free(list);
}

}  // namespace

HTEXT frame_key_list(HTEXT table, HTEXT menu) {
    HTEXT out = text_new();
    if (!out) return nullptr;
    std::vector<std::pair<uint32_t, std::string>> captions;
    for (const std::string& m : lines_of(menu)) {
        const size_t tab = m.find('\t');
        if (tab == std::string::npos || m[0] == '.' || m[0] == '-') continue;
        if (const uint32_t id = id_ofcommand(m.substr(0, tab).c_str()))
            captions.push_back({id, caption_of(std::string_view(m).substr(tab + 1))});
    }
    std::vector<std::string> seen;
    std::string body;
    for (const std::string& line : lines_of(table)) {
        // Comments bind nothing; a key bound again further down never fires.
        if (line.empty() || line[0] == '/') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string spec = line.substr(0, tab);
        KEYSPEC ks{};
        if (id_keyspec_parse(spec.c_str(), &ks) <= 0) continue;
        char canon[KEYSPEC_MAXLEN] = {};
        if (!id_keyspec_print(&ks, canon)) continue;
        if (std::find(seen.begin(), seen.end(), canon) != seen.end()) continue;
        seen.emplace_back(canon);
        const size_t cmd = line.find_first_not_of('\t', tab);
        if (cmd == std::string::npos) continue;
        const std::string command = line.substr(cmd);
        HTEXT key = text_new();
        if (!key) break;
        id_keyspec_format(key, spec.c_str());
        body += std::string(text_cstr(key), size_t(text_len(key)));
        text_free(key);
        body += "\t" + command;
        const uint32_t id = id_ofcommand(command.c_str());
        for (const auto& [cid, caption] : captions)
            if (id && cid == id && !caption.empty()) {
                body += "\t" + caption;
                break;
            }
        body += "\n";
    }
    text_addbytes(out, body.data(), int64_t(body.size()));
    text_rewind(out);
    out->modified = 0;
    return out;
}

int frame_takes_tabs(EDITFRAME* f) {
    return f && f->window && (f->flags & EF_DOCUMENT) && !frame_get(f->window, FRAME_PROP_SINGLE) ? 1 : 0;
}

int frame_is_single(HWND w) { return frame_takes_tabs(frame_find(w)) ? 0 : 1; }

int frame_app_cmd(EDITFRAME* f, uint32_t cmd, int64_t arg) {
    if (!f || !f->window) return 0;
    HWND w = f->window;
    if (cmd >= FAPP_RECENT_FIRST && cmd <= FAPP_RECENT_LAST) {
        open_recent(int(cmd - FAPP_RECENT_FIRST + 1));
        return 1;
    }
    switch (cmd) {
    case FAPP_MENU_RESET:
        if (f->flags & EF_MENU_SET) {
            f->flags &= ~uint32_t(EF_MENU_SET);
            frame_menu_build(f);
        }
        return 0;
    case FAPP_TAB_OWN_FRAME:
    case FAPP_TAB_COPY_FRAME: tab_to_own_frame(f, cmd, arg); return 1;
    case 380176: app_open_help_frame("rc://help"); return 1;
    case 504664563: app_open_help_frame("qk://quorc8.txt.pdf"); return 1;
    case 504634540: help_open_link("id://board"); return 1;
    case FAPP_KEY_LIST: show_key_list(f); return 1;
    case 438752: reset_all(); return 1;
    case kResetKey: setup_again(); return 1;
    case 890575:
    case 890824:
    case 912422: cmd_chooser_open(f, cmd, 0); return 1;
    case 1090274: ShowWindow(w, 6); return 1;
    case FAPP_SPLIT_SWITCH: {
        if (frame_is_single(w)) return 0;
        FRAMEINFO* fi = win_get_framerec(w);
        const bool two = fi && fi->split_mode == SPLIT_SIDE;
        frame_cmd(w, FAPP_SPLIT_CYCLE, two ? SPLIT_SINGLE : SPLIT_SIDE);
        return 1;
    }
    case FAPP_SPLIT_CYCLE:
        if (frame_is_single(w)) return 0;
        frame_cmd(w, FAPP_SPLIT_CYCLE, 0);
        return 1;
    case SPLIT_SINGLE:
    case SPLIT_SIDE:
    case SPLIT_FOUR:
    case SPLIT_STACKED: frame_set_split_layout(f, cmd); return 1;
    case 1793144: dlg_about(); return 1;
    case 6035997: cfg_prefs_dialog(FAPP_MENUBAR); return 1;
    case 6021950: cfg_prefs_dialog(FAPP_TOOLBAR); return 1;
    case 6043970: cfg_prefs_dialog(FAPP_STATUS); return 1;
    case FAPP_MENUBAR: toggle_menubar(f); return 1;
    case FAPP_STATUS: toggle_status(f); return 1;
    case FAPP_TITLE_BORDER:
        frame_border_style(f, (uint32_t(GetWindowLong(w, GWL_STYLE)) & kTitleBorder) ? 0 : 1);
        return 1;
    case FAPP_TOOLBAR: toggle_toolbar(f); return 1;
    case FAPP_PLAIN: toggle_plain(f); return 1;
    case 191805463:
        if (HVIEW v = current_view(f)) vcmd_send(v, cmd);
        return 1;
    case 207254059:
        if (HVIEW v = current_view(f))
            vcmd_settings_open(v, {{494260, 1}, {21400, 33972521}, {4662, 14461}, {572045, 5}}, 0);
        return 1;
    case 795393336: frame_explorer_toggle(f, arg); return 1;
    case FAPP_TAB_OTHER_PANE: tab_to_other_pane(f); return 1;
    case FAPP_SWAP_TABS: frame_cmd(w, FAPP_SWAP_TABS, 0); return 1;
    case FAPP_OPEN:
        if (frame_takes_tabs(f)) {
            open_file(f);
            return 1;
        }
        app_open_in_kind(nullptr, nullptr, kOpenKind);
        return 0;
    case 856027778: app_open_in_kind(nullptr, nullptr, 854); return 1;
    case 1225203914:
    case 1225211906:
    case 1225212914:
        if (HVIEW v = current_view(f))
            if (cfg_env_edit_text(cmd, v->hwnd, nullptr)) app_apply_settings();
        return 1;
    case FAPP_ZOOM_PANE:
        if (FRAMEINFO* fi = win_get_framerec(w)) {
            fi->zoom_pane = fi->zoom_pane ? 0 : uint8_t(fi->active_pane + 1);
            frame_cmd(w, kRelayout, 0);
        }
        return 1;
    case FAPP_LINK_A:
        frame_link_word = (frame_link_word ^ LINK_MODE_A) & ~uint32_t(LINK_MODE_B);
        return 1;
    case FAPP_LINK_B:
        frame_link_word = (frame_link_word ^ LINK_MODE_B) & ~uint32_t(LINK_MODE_A);
        return 1;
    default: return 0;
    }
}

void frame_set_split_layout(EDITFRAME* f, uint32_t layout) {
    // The window layer's layout commands take exactly these steps.
    if (f && f->window) frame_cmd(f->window, layout, 0);
}

int frame_merge_target(EDITFRAME* f, HWND tab) {
    if (!f || !tab) return 0;
    HWND bar = GetParent(tab);
    HVIEW from = win_is_tabbar(bar) ? list_of(bar) : nullptr;
    if (!from || !(from->createstyle & 0x18)) return 0;
    HVIEW moved = tab_view(tab);
    for (HWND o = app_first_window(); o; o = app_next_window(o)) {
        if (o == f->window) continue;
        EDITFRAME* target = frame_find(o);
        if (!frame_takes_tabs(target)) continue;
        HVIEW to = list_of(tabbar_of(frame_active_split(o)));
        if (!to || !to->text) continue;
        if (!tab_move(from, to, int(tab_op(tabbar_of(frame_active_split(o)), TABOP_COUNT)))) continue;
        if (TABVIEWDATA* d = moved ? tabview_get_data(moved) : nullptr) d->frame = target;
        return 1;
    }
    return 0;
}

int view_reload_file(HVIEW v, int64_t code, int64_t mode) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || !t->filename || !*t->filename || !(t->hasfile || t->hasname)) return 0;
    // Reading the file again would lose the edits.
    if (t->modified && msgbox(1, "%s", kAskReload) != 6) return 0;
    const std::string path = t->filename;
    const uint32_t flags = t->hasfile ? 0 : FL_NAMEONLY;
    const int32_t c = code < 0 ? int32_t(t->code) : int32_t(code);
    const int32_t m = mode < 0 ? int32_t(cfg_sys_int(kOpenMode)) : int32_t(mode);
    if (!frame_load_text(t, path.c_str(), flags, c, m, nullptr)) return 0;
    t->modified = 0;
    view_reload(v);
    return 1;
}
