#include "frame/chooser.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/filter.h"
#include "edit/viewinfo.h"
#include "frame/apptarget.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framequery.h"
#include "frame/hist.h"
#include "frame/sidelist.h"
#include "frame/help.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "view/ovw.h"
#include "markup/styleview.h"
#include "edit/searchroads.h"
#include "markup/heading.h"
#include "settings/presetview.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/window.h"
#include "ui/winlist.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kActivate = 27595204;
constexpr uint32_t kModalProp = 899069;
constexpr int64_t kModalValue = 5370;
constexpr uint32_t kInputSource = 24226601;
constexpr uint32_t kColumns = 1211117743;
constexpr uint32_t kListFlags = 20979765, kWindowListFlags = 23371786, kHistoryFlags = 21233666;
constexpr int kListId = 30200;
constexpr uint32_t kParaChanged = 32161660;
constexpr int kHistoryTimer = 101;
enum : uint32_t {
    C_EXEC = 264567,
    C_RUN = 9077382,
    C_HIST = 385616,
    C_FOCUS = 10782199,
    C_OWNER = 27594590,
    C_FILTER = 378499590,
    C_SEARCH = 1157325544,
    C_HOME = 393161,
    C_NEXT = 1154288468,
    C_PREV = 1154290829,
    C_ESC = 7167,
    C_REFILL = 10665476,
    C_FOLDER = 1444,
};

// "コマンドの選択", "スマートコマンド", "スマート設定", "ウィンドウ一覧", "履歴"
const char kTitleCommand[] = "\x83R\x83}\x83\x93\x83h\x82\xCC\x91I\x91\xF0";
const char kTitleSmart[] = "\x83X\x83}\x81[\x83g\x83R\x83}\x83\x93\x83h";
const char kTitleSettings[] = "\x83X\x83}\x81[\x83g\x90\xDD\x92\xE8";
const char kTitleWindows[] = "\x83""E\x83""B\x83\x93\x83h\x83""E\x88\xEA\x97\x97";
const char kTitleHistory[] = "\x97\x9A\x97\xF0";
// "EXEC\t&OK\nSEARC1\t検索 &F\nSCHPRE\t検索↑&U\nSCHNXT\t検索↓&D\nFILTER\t絞込 &G\nHIST\t履歴 &H\n
// HOME\tホーム &Z\nCANCEL\t閉じる &C\n"
const char kButtons[] =
    "EXEC\t&OK\nSEARC1\t\x8C\x9F\x8D\xF5 &F\nSCHPRE\t\x8C\x9F\x8D\xF5\x81\xAA&U\nSCHNXT\t\x8C\x9F\x8D\xF5\x81\xAB&D\n"
    "FILTER\t\x8Di\x8D\x9E &G\nHIST\t\x97\x9A\x97\xF0 &H\nHOME\t\x83z\x81[\x83\x80 &Z\nCANCEL\t\x95\xC2\x82\xB6\x82\xE9 &C\n";
// "《`cmd:", "》", "〈#", "〉"
const char kCmdTag[] = "\x81s`cmd:";
const char kCmdTagEnd[] = "\x81t";
const char kSetTag[] = "\x81q#";
const char kSetTagEnd[] = "\x81r";

struct CHOOSER {
    HWND dialog = nullptr;
    HWND listwnd = nullptr;  // the list view's window (its record goes with it)
    HWND framewnd = nullptr;  // the owning frame's window (null for the modal chooser)
    uint32_t kind = 0;
    HWND popup = nullptr;
    std::string pending;  // the text to find once the list is filled again
};

// Never destroyed: the records of choosers still open stay reachable to the end.
std::vector<CHOOSER*>& choosers() {
    static auto* v = new std::vector<CHOOSER*>;
    return *v;
}

// Records of choosers whose windows are gone.
void prune() {
    auto& v = choosers();
    for (auto it = v.begin(); it != v.end();) {
        if (!IsWindow((*it)->dialog)) {
            delete *it;
            it = v.erase(it);
        } else {
            ++it;
        }
    }
}

const char* title_of(uint32_t kind) {
    switch (kind) {
    case CHOOSE_COMMAND: return kTitleCommand;
    case CHOOSE_SMARTCMD: return kTitleSmart;
    case CHOOSE_SETTINGS: return kTitleSettings;
    case CHOOSE_WINDOWS: return kTitleWindows;
    default: return nullptr;
    }
}

uint32_t history_of(uint32_t kind) { return kind == CHOOSE_SETTINGS || kind == CHOOSE_WINDOWS ? kind : CHOOSE_SMARTCMD; }

// The view of a window that still exists; null once it is gone.
HVIEW view_if(HWND w) { return w && IsWindow(w) ? view_of_window(w) : nullptr; }

HVIEW list_of(const CHOOSER* c) { return view_if(c->listwnd); }

void drop_popup(CHOOSER* c) {
    if (c->popup && IsWindow(c->popup)) DestroyWindow(c->popup);
    c->popup = nullptr;
}

void cursor_to(HVIEW v, int64_t pos) {
    if (!v || !v->text || pos < 0) return;
    text_setcur(v->text, pos);
    caret_from_text(v, 0);
}

HVIEW last_text_view() { return editframe_last_active ? frame_view(editframe_last_active) : nullptr; }

// The line of the text holding pos: its start and end.
void line_bounds(const std::string& s, int64_t pos, size_t* a, size_t* b) {
    size_t p = size_t(std::clamp<int64_t>(pos, 0, int64_t(s.size())));
    size_t st = p;
    while (st > 0 && s[st - 1] != '\n') st--;
    size_t e = s.find('\n', p);
    if (e == std::string::npos) e = s.size();
    *a = st;
    *b = e;
}

// The name after the command tag in the line, empty when there is none.
std::string tag_name(const std::string& line) {
    const size_t at = line.find(kCmdTag);
    if (at == std::string::npos) return {};
    const size_t from = at + std::strlen(kCmdTag);
    const size_t end = line.find(kCmdTagEnd, from);
    return end == std::string::npos ? std::string() : line.substr(from, end - from);
}

void append_lines(HTEXT t, const std::string& got, const char* prefix, bool first_field) {
    std::string add;
    for (size_t at = 0; at < got.size();) {
        size_t e = got.find('\n', at);
        if (e == std::string::npos) e = got.size();
        std::string one = got.substr(at, e - at);
        at = e + 1;
        one.resize(std::strlen(one.c_str()));
        if (!one.empty() && one.back() == '\r') one.pop_back();
        if (first_field) one.resize(std::min(one.size(), one.find('\t')));
        if (one.empty()) continue;
        add += prefix + one + "\n";
    }
    text_gotoend(t);
    text_addtext(t, add.c_str());
}

void follow_history(CHOOSER* c, HVIEW hv) {
    HVIEW list = list_of(c);
    if (!hv || !hv->text || !list || c->kind == CHOOSE_WINDOWS) return;
    caret_to_text(hv);
    std::string line = text_lineptr_cur(hv->text) ? std::string(text_lineptr_cur(hv->text)) : std::string();
    line.resize(std::min(line.find('\n'), line.size()));
    const size_t blank = line.find(' ');
    if (blank == std::string::npos || blank == 0) return;
    if (c->kind != CHOOSE_WINDOWS && c->kind != CHOOSE_SETTINGS && c->kind != CHOOSE_SMARTCMD &&
        c->kind != CHOOSE_COMMAND)
        return;
    if (list->filtercond) vcmd_set_filter(list, nullptr, 0);
    const int64_t at = chooser_find_tag(list->text, chooser_history_tag(c->kind, line.substr(0, blank)));
    if (at >= 0) cursor_to(list, at);
}

void history_dialog(CHOOSER* c) {
    HVIEW list = list_of(c);
    if (!list) return;
    caret_to_text(list);
    const int64_t saved = text_getcur(list->text);
    HTEXT h = hist_open(history_of(c->kind), 0);
    if (!h) return;
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d) DestroyWindow(d);
        text_free(h);
        return;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(kTitleHistory));
    dlg_add_okcancel(pane);
    text_rewind(h);
    HVIEW hv = view_create(h, pane, kHistoryFlags, kListId, 0);
    HWND hw = hv ? hv->hwnd : nullptr;
    if (hw) {
        win_hook_add(hw, chooser_history_hook, c);
        SetTimer(hw, kHistoryTimer, 100);
    }
    const int ok = dlg_run(d);
    std::string chosen;
    hv = view_if(hw);
    if (ok && hv) {
        caret_to_text(hv);
        if (const char* p = text_lineptr_cur(hv->text)) chosen.assign(p, std::strcspn(p, "\r\n"));
    }
    if (IsWindow(d)) dlg_close(d);
    text_free(h);
    list = list_of(c);
    if (!list) return;
    if (!ok) {
        cursor_to(list, saved);
        return;
    }
    if (c->kind == CHOOSE_WINDOWS) {
        chosen.resize(std::min(chosen.find('\t'), chosen.size()));
        if (!chosen.empty()) {
            app_open_file(chosen.c_str(), nullptr);
            PostMessage(c->dialog, WM_CLOSE, 0, 0);
        }
        return;
    }
    const size_t blank = chosen.find(' ');
    if (blank == std::string::npos || blank == 0) return;
    const int64_t at = chooser_find_tag(list->text, chooser_history_tag(c->kind, chosen.substr(0, blank)));
    if (at >= 0) cursor_to(list, at);
}

// Asks for a condition on the list; the condition's first field, empty when none was given.
std::string ask_condition(HVIEW list, HTEXT cond) {
    if (!text_road_or(0, search_roads.command, list, C_SEARCH, cond)) return {};
    const char* p = text_cstr(cond);
    return p ? std::string(p, std::strcspn(p, "\t\r\n")) : std::string();
}

}  // namespace

uint32_t chooser_entry_command(HTEXT list, int64_t pos) {
    if (!list) return 0;
    const std::string s = text_string(list);
    if (s.empty()) return 0;
    size_t a, b;
    line_bounds(s, pos, &a, &b);
    int shallowest = INT_MAX;
    for (;;) {
        const int level = outline_heading_level(list, text_ptrphys(list, text_posptr(list, int64_t(a))), nullptr);
        if (level > 0) {
            if (level > shallowest) return 0;
            shallowest = level;
            const std::string name = tag_name(s.substr(a, b - a));
            if (!name.empty()) return id_pack(name.c_str());
        }
        if (a == 0) return 0;
        b = a - 1;
        a = b;
        while (a > 0 && s[a - 1] != '\n') a--;
    }
}

int64_t chooser_find_tag(HTEXT list, const std::string& tag) {
    if (!list || tag.empty()) return -1;
    const std::string s = text_string(list);
    const size_t at = s.find(tag);
    if (at == std::string::npos) return -1;
    size_t st = at;
    while (st > 0 && s[st - 1] != '\n') st--;
    return int64_t(st);
}

std::string chooser_history_tag(uint32_t kind, const std::string& name) {
    if (kind == CHOOSE_COMMAND || kind == CHOOSE_SMARTCMD) return kCmdTag + name + kCmdTagEnd;
    if (kind == CHOOSE_SETTINGS) return kSetTag + name + kSetTagEnd;
    return "{#" + name + "}";
}

int cmdlist_run_line(HVIEW target, HVIEW list, uint32_t) {
    if (!list || !list->text || !target || !target->hwnd) return 0;
    caret_to_text(list);
    const char* p = text_lineptr_cur(list->text);
    if (!p) return 0;
    const std::string name = tag_name(std::string(p, std::strcspn(p, "\r\n")));
    if (name.empty()) return 0;
    const uint32_t id = id_ofcommand(name.c_str());
    if (!id) return 0;
    HWND frame = win_get_toplevel(target->hwnd);
    if (!frame) return 0;
    PostMessage(frame, WM_CHILDCMD, id, reinterpret_cast<int64_t>(target->hwnd));
    hist_add_by_id(CHOOSE_SMARTCMD, (name + " ").c_str());
    return 1;
}

int64_t chooser_frame_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    auto* c = static_cast<CHOOSER*>(data);
    if (!c || w != c->dialog) return 0;
    HVIEW list = list_of(c);
    if (msg == WM_ASYNCNOTIFY && wparam == C_FOLDER && c->kind == CHOOSE_WINDOWS) {
        auto* lines = reinterpret_cast<HTEXT>(lparam);
        if (lines) {
            if (list) {
                const int64_t keep = caret_offset(list);
                append_lines(list->text, text_string(lines), "02\t0\t", true);
                if (keep >= 0) cursor_to(list, keep);
            }
            text_free(lines);
        } else if (list && !c->pending.empty()) {
            const int64_t at = chooser_find_tag(list->text, c->pending);
            if (at >= 0) cursor_to(list, at);
        }
        return 1;
    }
    if (msg != WM_DOCOMMAND) return 0;
    const uint32_t cmd = uint32_t(wparam);
    // The modal chooser's loop ends on these itself.
    if (c->kind == CHOOSE_COMMAND && (cmd == C_EXEC || cmd == DLG_CANCEL || cmd == DLG_OK)) return 0;
    switch (cmd) {
    case C_EXEC:
        if (list) PostMessage(list->hwnd, WM_DOCOMMAND, C_RUN, 0);
        return 1;
    case C_HIST: history_dialog(c); return 1;
    case C_FOCUS:
        if (list) SetFocus(list->hwnd);
        return 1;
    case C_OWNER:
        if (c->framewnd && IsWindow(c->framewnd)) frame_cmd(c->framewnd, kActivate, 0);
        return 1;
    case DLG_CANCEL: PostMessage(w, WM_CLOSE, 0, 0); return 1;
    case C_FILTER: {
        drop_popup(c);
        if (!list) return 1;
        HTEXT cond = text_new();
        const std::string s = cond ? ask_condition(list, cond) : std::string();
        if (!s.empty()) vcmd_set_filter(list, s.c_str(), 0x10000800);
        else vcmd_set_filter(list, nullptr, 0);
        text_free(cond);
        return 1;
    }
    case C_SEARCH: {
        drop_popup(c);
        if (!list) return 1;
        HTEXT cond = text_new();
        if (cond && !ask_condition(list, cond).empty()) {
            cursor_to(list, 0);
            PostMessage(list->hwnd, WM_DOCOMMAND, C_NEXT, 0);
        }
        text_free(cond);
        return 1;
    }
    case C_HOME:
    case 128701988:
    case C_NEXT:
    case C_PREV:
    case 1157325524:
        drop_popup(c);
        if (list) PostMessage(list->hwnd, WM_DOCOMMAND, cmd, 0);
        return 1;
    default: return 0;
    }
}

int64_t chooser_list_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    auto* c = static_cast<CHOOSER*>(data);
    HVIEW v = view_of_window(w);
    if (!c || !v || w != c->listwnd) return 0;
    const bool windows = c->kind == CHOOSE_WINDOWS;
    switch (msg) {
    case WM_COPYDATA: {
        const auto* cd = reinterpret_cast<const COPYDATA*>(lparam);
        if (!cd || cd->id != CHOOSE_WINDOWS || !cd->data) return 0;
        append_lines(v->text, std::string(static_cast<const char*>(cd->data), cd->size), "02\t", false);
        return 1;
    }
    case WM_CHAR:
        // With a filter the digit is the list's own.
        if (!windows || wparam < '0' || wparam > '9' || v->filtercond) return 0;
        if (const int64_t at = chooser_find_tag(v->text, std::string("\t") + char(wparam) + WINLIST_DIGIT_SEP); at >= 0)
            cursor_to(v, at);
        return 1;
    case WM_ASYNCNOTIFY:
        if (!windows || wparam != C_REFILL) return 0;
        sidelist_build(v, sidelist_record(v), last_text_view(), 0);
        return 1;
    case WM_VIEWOP:
        if (wparam == C_FILTER && lparam) {
            SendMessage(w, WM_DOCOMMAND, 26476, 0);
            return 1;
        }
        return 0;
    case WM_DOCOMMAND:
        if (wparam == C_RUN) {
            if (c->popup && IsWindow(c->popup)) {
                SendMessage(c->popup, WM_ASYNCNOTIFY, C_RUN, 0);
                drop_popup(c);
            } else if (windows) {
                caret_to_text(v);
                win_list_jump(v->text, WLG_HISTORY);
                PostMessage(c->dialog, WM_CLOSE, 0, 0);
            } else if (HVIEW target = last_text_view()) {
                if (c->kind == CHOOSE_SMARTCMD) {
                    if (HWND f = win_get_toplevel(target->hwnd)) frame_cmd(f, kActivate, 0);
                    cmdlist_run_line(target, v, 0);
                }
                if (target->hwnd) SetFocus(target->hwnd);
            }
            return 1;
        }
        if (wparam == C_ESC) {
            if (c->popup && IsWindow(c->popup)) {
                drop_popup(c);
                return 1;
            }
            if (windows || c->kind == CHOOSE_COMMAND) PostMessage(c->dialog, WM_CLOSE, 0, 0);
            else PostMessage(c->dialog, WM_DOCOMMAND, C_OWNER, 0);
        }
        return 0;
    default: return 0;
    }
}

int64_t chooser_history_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    auto* c = static_cast<CHOOSER*>(data);
    if (!c) return 0;
    if (msg == WM_TIMER && wparam == uint64_t(kHistoryTimer)) {
        KillTimer(w, kHistoryTimer);
        SendMessage(w, WM_VIEWOP, kParaChanged, 0);
        return 1;
    }
    if (msg == WM_VIEWOP && wparam == kParaChanged) follow_history(c, view_of_window(w));
    return 0;
}

uint32_t cmd_chooser_open(EDITFRAME* frame, uint32_t kind, uint32_t command) {
    const char* title = title_of(kind);
    if (!title) return 0;
    if (frame)
        if (HWND open = frame_find_tool0(kind)) {
            frame_cmd(open, kActivate, 0);
            return 0;
        }
    prune();
    HWND d = frame ? frame_open_tool(kind) : dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d && !frame) DestroyWindow(d);
        return 0;
    }
    if (!frame) {
        frame_set(d, kModalProp, kModalValue);
        // The list has no size of its own to ask the layout for: room for a screenful of lines.
        frame_set_centred(d, 560, 420);
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(title));
    if (HTEXT row = text_newstr(kButtons)) {
        dlg_set(d, DLG_ROW_TOOL, reinterpret_cast<intptr_t>(row));
        text_free(row);
    }
    auto* c = new CHOOSER;
    c->dialog = d;
    c->framewnd = frame ? frame->window : nullptr;
    c->kind = kind;
    choosers().push_back(c);
    win_hook_add(d, chooser_frame_hook, c);

    const bool windows = kind == CHOOSE_WINDOWS;
    HTEXT list = windows ? nullptr : help_text(kind == CHOOSE_SETTINGS ? CHOOSE_SETTINGS : CHOOSE_SMARTCMD);
    if (!list) list = text_new();
    HVIEW lv = list ? view_create(list, pane, windows ? kWindowListFlags : kListFlags, kListId, 0) : nullptr;
    text_free(list);
    if (!lv) {
        DestroyWindow(d);
        prune();
        return 0;
    }
    c->listwnd = lv->hwnd;
    if (HTEXT rec = sidelist_record_new(lv)) {
        rec_setptr(rec, SLR_FRAME, frame ? frame->window : nullptr);
        rec_setptr(rec, SLR_WINDOW, d);
    }
    if (windows) frame_set(d, kInputSource, 1);
    win_hook_add(lv->hwnd, chooser_list_hook, c);
    view_set_info(lv, 43122281, 0);
    view_set_info(lv, 934690, 1211348640);
    list_keys_add(lv);

    view_lock_redraw(lv, VLR_BEGIN);
    dlg_show(d);
    lv->readonly = 1;
    if (!windows) {
        preset_view_apply(lv, 0);
        view_reload(lv);
        outline_unfold_all(lv);
    } else {
        if (HTEXT rec = style_view_settings(lv)) rec_settext(rec, kColumns, "0,0,-1");
        view_reload(lv);
        sidelist_build(lv, sidelist_record(lv), last_text_view(), 0);
        caret_sync(lv);
    }
    if (kind == CHOOSE_COMMAND && command) {
        char name[16];
        id_name(command, name);
        const int64_t at = chooser_find_tag(lv->text, kCmdTag + std::string(name) + kCmdTagEnd);
        cursor_to(lv, at >= 0 ? at : 0);
    }
    view_lock_redraw(lv, VLR_END);
    SetFocus(lv->hwnd);
    if (kind != CHOOSE_COMMAND) return 0;

    uint32_t result = 0;
    for (;;) {
        const int64_t r = dlg_run_once(d);
        if (!IsWindow(d) || r == -1 || r == DLG_CANCEL) break;
        if (r == DLG_OK || r == C_EXEC) {
            if (HVIEW v = list_of(c)) {
                caret_to_text(v);
                result = chooser_entry_command(v->text, text_getcur(v->text));
            }
            break;
        }
    }
    if (IsWindow(d)) dlg_close(d);
    return result;
}
