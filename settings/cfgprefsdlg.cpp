#include "settings/cfgprefsdlg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/str.h"
#include "frame/progroads.h"
#include "host/key.h"
#include "text/textstr.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/uimetrics.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/viewinfo.h"
#include "frame/apptarget.h"
#include "frame/framemenu.h"
#include "frame/setup.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "settings/cfgitem.h"
#include "settings/cfgset.h"
#include "settings/cfgsys.h"
#include "settings/winpos.h"
#include "text/reload.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framenew.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "ui/propchoice.h"
#include "ui/propdlg.h"
#include "ui/proplist.h"
#include "view/dizaro.h"
#include "view/viewkind.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

constexpr char kTitle[] = "\x8A\xC2\x8B\xAB\x90\xDD\x92\xE8";  // 環境設定
// ".ダイヤルアップ接続" with its two items
constexpr char kDialup[] =
    ".\x83_\x83" "C\x83\x84\x83\x8B\x83" "A\x83" "b\x83v\x90\xDA\x91\xB1\n"
    "str\tRAS\t\x90\xDA\x91\xB1\x90\xE6(&R)\tstriid:RAS\n"
    "choice\tKILL\t\x91\x97\x8E\xF3\x90M\x8A\xAE\x97\xB9(&Q)\tlist:HOLD:\x90\xDA\x91\xB1\x82\xF0\x91\xB1\x82\xAF\x82\xE9,"
    "KILL:\x90\xD8\x92" "f\x82\xB7\x82\xE9,INQ:\x96\xE2\x82\xA2\x8D\x87\x82\xED\x82\xB9\x82\xE9\n";
// ".音声化" and "音声化(&S) （別ソフトウェアが必要）"
constexpr char kSpeech[] =
    ".\x89\xB9\x90\xBA\x89\xBB\n"
    "check\tSPEAK\t\x89\xB9\x90\xBA\x89\xBB(&S) \x81i\x95\xCA\x83\\\x83t\x83g\x83" "E\x83" "F\x83" "A\x82\xAA\x95K\x97v\x81j\n";
// "%id\t開く(&O) >>\n" formatted with the open command; the formatter would write CR LF
constexpr char kOpenLabel[] = "\t\x8AJ\x82\xAD(&O) >>\n";
// "KIND\t目次(&Z) :\t設定項目の目次へ移動\n" and the filter line
constexpr char kWideRow[] =
    "KIND\t\x96\xDA\x8E\x9F(&Z) :\t\x90\xDD\x92\xE8\x8D\x80\x96\xDA\x82\xCC\x96\xDA\x8E\x9F\x82\xD6\x88\xDA\x93\xAE\n"
    "--\nFILTER\t\x8Di\x82\xE8\x8D\x9E\x82\xDD(&9)...\t\x8D\x80\x96\xDA\x96\xBC\x82\xE2\x93\xE0\x97" "e\x82\xC5\x88\xEA"
    "\x97\x97\x82\xCC\x8Di\x82\xE8\x8D\x9E\x82\xDD/\x89\xF0\x8F\x9C\x82\xF0\x82\xA8\x82\xB1\x82\xC8\x82\xA2\x82\xDC\x82\xB7\n";
// 音声化の設定変更を有効にするには、すべてのQKを閉じる必要があります。
constexpr char kSpeechNote[] =
    "\x89\xB9\x90\xBA\x89\xBB\x82\xCC\x90\xDD\x92\xE8\x95\xCF\x8DX\x82\xF0\x97L\x8C\xF8\x82\xC9\x82\xB7\x82\xE9\x82\xC9"
    "\x82\xCD\x81" "A\x82\xB7\x82\xD7\x82\xC4\x82\xCCQK\x82\xF0\x95\xC2\x82\xB6\x82\xE9\x95K\x97v\x82\xAA\x82\xA0\x82\xE8"
    "\x82\xDC\x82\xB7\x81" "B";

constexpr uint32_t kListStyle = 0x164002F, kTocStyle = 23330819;
constexpr uint32_t kSide = 27435137, kBackground = 207155279, kTocCommand = 25762347;
constexpr uint32_t kTocFocus = 525388;  // "KIND"; "FILTER" is 378499590
constexpr uint32_t kProgSettings = 770380;  // the settings text of the program "system"
constexpr char kAuthorSystem[] = "system";

// Keys of the hook's rules.
enum : uint32_t {
    K_KEYSET = 14461,
    K_ADDKEY = 25311,
    K_ADDKEYBITS = 911202,
    K_SFONT = 32212604,
    K_FONT = 299900,
    K_FONTH = 10796408,
    K_SFONLS = 1159653475,
    K_FONLS = 10796131,
    K_FONLSH = 388660724,
    K_BACKUP = 122766964,
    K_BAKDIR = 123130710,
    K_WINF = 436938,
    K_WINF24A = 15729783,
    K_WINF24B = 15729776,
    K_WINF6 = 859717,
    K_TABF = 865230,
    K_TABF8A = 31148295,
    K_TABF8B = 31148288,
    K_FIND = 67385725,
    K_FIND1 = 25755556,
    K_WINFKEYS = 29078825,
    K_SEARCH = 27731018,
    K_SAVE = 27740018,
    K_SEARCHBIT = 23018781,
    K_SAVEBIT = 23004734,
    K_PLAIN = 22463,
};
constexpr uint32_t kTabf10[] = {1120450831, 1120457390, 1120458827, 1120464841, 1120469803, 1120451952};
constexpr uint32_t kLongTexts[] = {PREFS_EDIT_TEXT, 1225203914, 1225211906, 1225212914};

std::string contents(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

void rules(HVIEW v, uint32_t changed) {
    auto is = [&](uint32_t key) { return changed == 0 || changed == key; };
    if (is(K_ADDKEY)) {
        const int on = prop_get_int(v, K_ADDKEY) != 0;
        prop_set_bit_able(v, K_ADDKEYBITS, 0, on);
        prop_set_bit_able(v, K_ADDKEYBITS, 1, on);
    }
    if (is(K_SFONT)) {
        const int on = prop_get_int(v, K_SFONT) != 0;
        prop_set_able(v, K_FONT, on);
        prop_set_able(v, K_FONTH, on);
    }
    if (is(K_SFONLS)) {
        const int on = prop_get_int(v, K_SFONLS) != 0;
        prop_set_able(v, K_FONLS, on);
        prop_set_able(v, K_FONLSH, on);
    }
    if (is(K_BACKUP)) prop_set_able(v, K_BAKDIR, prop_get_int(v, K_BACKUP) & 1);
    if (is(K_WINF)) {
        if (prop_find_bit_item(v, K_WINF, 24)) {
            const int on = prop_item_int(v) != 0;
            prop_set_able(v, K_WINF24A, on);
            prop_set_able(v, K_WINF24B, on);
        }
        if (prop_find_bit_item(v, K_WINF, 6)) {
            const int32_t value = prop_item_int(v);
            prop_set_bit_able(v, K_WINF, 2, value == 0);
            prop_set_bit_able(v, K_WINF, 4, value != 2);
            prop_set_bit_able(v, K_WINF, 9, value == 1 || value == 2);
            prop_set_able(v, K_WINF6, value != 0);
        }
    }
    if (changed != 0 && changed != K_TABF) return;
    if (prop_find_bit_item(v, K_TABF, 8)) {
        const int on = prop_item_int(v) != 0;
        prop_set_able(v, K_TABF8A, on);
        prop_set_able(v, K_TABF8B, on);
    }
    if (prop_find_bit_item(v, K_TABF, 10)) {
        const int on = prop_item_int(v) != 0;
        for (uint32_t k : kTabf10) prop_set_able(v, k, on);
    }
}

void route_editor(HWND w, HVIEW v) {
    const int32_t d = prop_cur_int(v, PROPK_VALUE);
    const uint32_t k = uint32_t(prop_cur_int(v, PROPK_ID));
    switch (k) {
    case K_KEYSET: PostMessage(w, WM_ASYNCNOTIFY, PREFS_NOTE_KEYS, d); return;
    case K_WINF: PostMessage(w, WM_ASYNCNOTIFY, PREFS_NOTE_KEYS, K_WINFKEYS); return;
    case K_FIND:
        PostMessage(w, WM_ASYNCNOTIFY, PREFS_NOTE_KEYS, prop_cur_int(v, PROPK_BIT) == 1 ? K_FIND1 : K_FIND);
        return;
    case K_SEARCH: PostMessage(w, WM_ASYNCNOTIFY, PREFS_NOTE_FIND, (d & 4) ? K_SEARCHBIT : K_PLAIN); return;
    case K_SAVE: PostMessage(w, WM_ASYNCNOTIFY, PREFS_NOTE_SAVE, (d & 4) ? K_SAVEBIT : K_PLAIN); return;
    default: break;
    }
    for (uint32_t t : kLongTexts)
        if (k == t) cfg_env_edit_text(k, w, v);
}


// The headings of the item text, one a line, for the table of contents.
HTEXT headings_of(HTEXT items) {
    std::string out;
    const std::string all = contents(items);
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        const std::string line = all.substr(at, e == std::string::npos ? std::string::npos : e - at);
        if (!line.empty() && line[0] == '.') out += line + "\n";
        at = e == std::string::npos ? all.size() : e + 1;
    }
    return text_newstr(out.c_str());
}

// The list to the heading of the contents' caret line.
void toc_follow(HVIEW toc, HVIEW list) {
    if (!toc || !list || !toc->text || !list->text) return;
    caret_to_text(toc);
    int64_t n = 0;
    const char* p = text_line(toc->text, &n);
    if (!p || n <= 0) return;
    std::string head(p, size_t(n));
    while (!head.empty() && (head.back() == '\r' || head.back() == '\n')) head.pop_back();
    const std::string all = contents(list->text);
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        const size_t len = (e == std::string::npos ? all.size() : e) - at;
        std::string line = all.substr(at, len);
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == head) {
            text_setcur(list->text, int64_t(at));
            caret_sync(list);
            prop_skip_heading(list);
            return;
        }
        at = e == std::string::npos ? all.size() : e + 1;
    }
}

// The contents' hook; the list is its sibling in the pane, found each time, so that a message
// arriving while the dialog closes finds nothing stale.
int64_t toc_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    HWND l = w->view ? GetDlgItem(GetParent(w), PROPDLG_ID_LIST) : nullptr;
    HVIEW list = l ? l->view : nullptr;
    if (!list) return 0;
    if (msg == WM_KEYDOWN && wparam == VK_RETURN) {
        toc_follow(w->view, list);
        SetFocus(l);
        return 1;
    }
    if (msg == WM_LBUTTONUP || (msg == WM_KEYUP && (wparam == VK_UP || wparam == VK_DOWN))) toc_follow(w->view, list);
    return 0;
}

// The dialog's placement in the "system" program settings: restored (1 when one was stored)
// or saved.
int placement(HWND dialog, bool save) {
    HTEXT cfg = prog_roads.load_cfg ? prog_roads.load_cfg(kProgSettings, kAuthorSystem) : nullptr;
    if (!cfg) return 0;
    int r = 1;
    if (save) {
        cfg_save_winpos(cfg, PREFS_PLACE, dialog);
        if (cfg->modified) text_save(cfg);
    } else {
        r = cfg_load_winpos(cfg, PREFS_PLACE, dialog);
    }
    text_free(cfg);
    return r;
}

// The record's text into the system record, whose file then gets it.
bool save_into_system(HTEXT copy, HTEXT sys) {
    if (!copy || !sys) return false;
    if (contents(copy) != contents(sys)) {
        text_erase(sys);
        text_rewind(sys);
        text_addtext(sys, copy);
        text_rewind(sys);
    }
    return text_save(sys) != 0;
}

}  // namespace

int64_t cfg_env_item_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg != WM_PROPCMD || !w) return 0;
    HVIEW v = w->view;
    const uint32_t event = uint32_t(wparam);
    if (event != PROPEV_CHANGED && event != PROPEV_LOADED && event != PROPEV_REFERENCE) return 0;
    if (!v) return 1;
    if (event == PROPEV_REFERENCE) {
        route_editor(w, v);
        return 1;
    }
    const uint32_t changed = event == PROPEV_CHANGED ? uint32_t(prop_cur_int(v, PROPK_ID)) : 0;
    // The finds move the text cursor; the caret's item stays the user's.
    const int64_t cur = text_getcur(v->text);
    rules(v, changed);
    text_setcur(v->text, cur);
    return 1;
}

int cfg_env_edit_text(uint32_t key, HWND window, HVIEW list) {
    HTEXT work = rec_new();
    if (!work) return 0;
    HTEXT sys = list ? nullptr : cfg_sys_record();
    std::string value;
    if (list) {
        if (const char* p = static_cast<const char*>(prop_cur_text(list, PROPK_VALUE))) {
            int64_t n = 0;
            const char* f = text_fieldptr(p, &n);
            if (f) value.assign(f, size_t(n));
        }
    } else if (const char* p = sys ? rec_gettext(sys, key) : nullptr) {
        value.assign(p, strcspn(p, "\r\n"));
    }
    rec_settext(work, PREFS_WORK_TEXT, value.c_str());
    rec_setint(work, PREFS_WORK_KEY, int32_t(key));
    const uint32_t editor = key == PREFS_EDIT_TEXT ? PREFS_EDIT_TEXT : PREFS_EDIT_OTHER;
    const int64_t answer = window ? SendMessage(window, WM_ASYNCNOTIFY, editor, reinterpret_cast<int64_t>(work)) : 0;
    int changed = 0;
    if (answer == 2) {
        text_rewind(work);
        const char* p = rec_gettext(work, PREFS_WORK_TEXT);
        const std::string now = p ? std::string(p, strcspn(p, "\r\n")) : std::string();
        if (list) {
            prop_cur_set(list, PROPK_VALUE, reinterpret_cast<intptr_t>(now.c_str()));
        } else if (sys) {
            rec_settext(sys, key, now.c_str());
            text_save(sys);
        }
        changed = 1;
    }
    text_free(sys);
    text_free(work);
    return changed;
}

int cfg_prefs_dialog(uint32_t item) {
    HTEXT set = cfg_set_open(CFGKIND_ENV);
    HTEXT items = cfg_item_defs(CFGKIND_ENV);
    HTEXT sys = cfg_sys_record();
    if (!set || !items || !sys) {
        text_free(set);
        text_free(items);
        text_free(sys);
        return 0;
    }
    win_internet_switch();
    text_gotoend(items);
    if (!win_internet_blocked()) text_addtext(items, kDialup);
    text_addtext(items, kSpeech);
    // Written only when it differs, so that a cancelled dialog leaves the record clean.
    if (const int32_t on = prog_roads.speech_enabled && prog_roads.speech_enabled() ? 1 : 0; rec_getint(sys, PREFS_SPEECH) != on) rec_setint(sys, PREFS_SPEECH, on);
    HTEXT copy = text_dup(sys);
    const int32_t speech = rec_getint(sys, PREFS_SPEECH);

    HWND dialog = dlg_new();
    HWND pane = dialog ? dlg_new_pane(dialog) : nullptr;
    if (!pane) {
        if (dialog) DestroyWindow(dialog);
        text_free(copy);
        text_free(items);
        text_free(sys);
        text_free(set);
        return 0;
    }
    dlg_set(dialog, DLG_TITLE, reinterpret_cast<intptr_t>(kTitle));

    if (HVIEW row = dlg_add_okcancel(pane); row && row->text) {
        text_gotoend(row->text);
        char name[64];
        const std::string line = std::string(str_sprintf(name, "%id", PREFS_OPEN)) + kOpenLabel;
        text_insert(row->text, line.data(), TI_BYTES | uint32_t(line.size()));
        dlg_fit_buttons(row);
    }
    if (HVIEW wide = dlg_add_okcancel_wide(pane); wide && wide->text) {
        text_erase(wide->text);
        text_insert(wide->text, kWideRow, TI_BYTES | uint32_t(strlen(kWideRow)));
        text_rewind(wide->text);
        dlg_fit_buttons(wide);
    }

    HTEXT heads = headings_of(items);
    HVIEW toc = heads ? view_create(heads, pane, kTocStyle, PREFS_ID_TOC, 0) : nullptr;
    text_free(heads);
    if (toc) {
        view_set_info(toc, kSide, SIDE_LEFT);
        if (HTEXT vs = style_view_settings(toc); vs && uint32_t(rec_getint(vs, kBackground)) == 0xFFFFFF)
            rec_setint(vs, kBackground, 16316664);
        SIZE sz{};
        view_fit_content(toc, &sz, 0);
        PANELAYOUT pl{};
        pl.side = SIDE_LEFT;
        pl.width = sz.cx + view_line_height(toc) * 2;
        view_set_layout(toc, &pl);
    }

    rec_sethtext(set, PROP_SET_CURRENT, copy);
    HVIEW list = view_create(items, pane, kListStyle, PROPDLG_ID_LIST, uint64_t(reinterpret_cast<uintptr_t>(set)));
    if (list) {
        list->kind = int32_t(VIEWKIND_PROPLIST);
        list->datarec = text_addref(set);
        view_set_hook(list, prop_dialog_list_hook, nullptr);
        view_set_hook(list, cfg_env_item_hook, copy);
        prop_load(list);
        text_rewind(list->text);
        caret_sync(list);
    }
    if (toc) view_set_hook(toc, toc_hook, nullptr);

    // Until a placement is stored the dialog opens at a size that shows the list beside its
    // contents, centred on the work area.
    frame_set_centred(dialog, 720, 520);
    frame_show(dialog, 1);
    placement(dialog, false);
    ShowWindow(dialog, SW_SHOWNORMAL);
    if (list) {
        if (item) prop_goto_item(list, item);
        SetFocus(list->hwnd);
    }
    if (toc) vcmd_send(toc, kTocCommand);

    int64_t code = 0;
    int result = 0;
    for (;;) {
        code = dlg_run_once(dialog);
        if (!IsWindow(dialog) || code == -1 || code == DLG_CANCEL) break;
        if (code == DLG_OK || code == PREFS_OPEN) {
            result = 1;
            break;
        }
        if (code == kTocFocus && toc) SetFocus(toc->hwnd);
        // "FILTER": the filter over the list belongs to the settings dialogs' rules; until
        // they are here the button leaves the loop running.
    }
    std::string path = sys->filename ? sys->filename : "";
    if (result && IsWindow(dialog)) {
        text_reload_flagged(copy);
        frame_cmd_views(dialog);
        save_into_system(copy, sys);
        placement(dialog, true);
        if (code == PREFS_OPEN && !path.empty()) app_open_file(path.c_str(), nullptr);
    }
    if (IsWindow(dialog)) dlg_close(dialog);
    if (result) {
        app_apply_settings();
        HTEXT now = cfg_sys_record();
        const int32_t after = now ? rec_getint(now, PREFS_SPEECH) : speech;
        text_free(now);
        if (after != speech) {
            if (prog_roads.speech_setup) prog_roads.speech_setup(after);
            msgbox_ok("%s", kSpeechNote);
        }
    }
    rec_sethtext(set, PROP_SET_CURRENT, nullptr);
    text_free(copy);
    text_free(items);
    text_free(sys);
    text_free(set);
    return result;
}
