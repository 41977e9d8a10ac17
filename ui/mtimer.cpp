#include "settings/cfgstyle.h"
#include "view/viewapply.h"
#include "edit/viewinfo.h"
#include "ui/mtimer.h"

#include <cstring>
#include <string_view>

#include "base/datetime.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "frame/app.h"
#include "frame/apptarget.h"
#include "frame/hist.h"
#include "host/app.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "view/imeroads.h"
#include "settings/cfg.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/prefilter.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "ui/uimetrics.h"
#include "edit/caret.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/redraw.h"
#include "view/viewnotify.h"
#include "view/view.h"
#include "view/viewwnd.h"

HOVERSTATE win_hover{-1, 0, 0, {0, 0}};
SYSTEMTIME mtimer_now{};
HTEXT mtimer_help_text = nullptr;
uint8_t mtimer_tab_handover = 0;

namespace {

MTOPENPROC g_opener = nullptr;

constexpr uint32_t kOpenLater = 720770, kLaunchDone = 425525;
constexpr uint32_t kFieldPath = 10732649, kFieldOption = 1951;
constexpr uint32_t kKindTrace = 27725852;
const char kRefMark[] = "\x81Q\x81" "a.ref.";  // ＿∥.ref.
constexpr uint32_t kCmdHelp = 380176, kCmdDialog = 257044003;

const uint16_t kClass[] = {'Y', 'X', 'M', 'A', 'I', 'N', 'T', 'I', 'M', 'E', 'R', 0};

void register_class() {
    if (mac_find_class(kClass)) return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = win_mtimer_proc;
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
}

// Where the marker stands in the whole text, -1 when it does not.
int64_t find_in(HTEXT t, const char* marker) {
    if (!t) return -1;
    std::string_view all(text_cstr(t), size_t(text_len(t)));
    size_t at = all.find(marker);
    return at == std::string_view::npos ? -1 : int64_t(at);
}

bool is_bar_kind(HVIEW v) { return v->kind == 613533 || v->kind == 22087196; }

void hover_step() {
    HWND w = win_hover_window;
    if (!w || !win_hover.tick) return;
    if (view_tick() - win_hover.tick < 200u) return;
    POINT at{};
    GetCursorPos(&at);
    win_hover.rest = at;
    win_hover.tick = 0;
    if (WindowFromPoint(at) == w) {
        HVIEW v = w->view;
        if (!v) return;
        POINT hp{int32_t(uint32_t(win_hover.point)), int32_t(uint32_t(win_hover.point >> 32))};
        ClientToScreen(w, &hp);
        if (!cursor_moved_beyond(hp, 2 * win_ui_size_pt())) PostMessage(w, WM_VIEWOP, 26260, 0);
        if (is_bar_kind(v) && win_hover.pos == -1) return;
        view_hover_arm(v, view_line_of_pos(v, win_hover.pos), 0);
        return;
    }
    HVIEW v = w->view;
    hover_end(1);
    if (v && (v->role == 23 || v->role == 33)) caret_goto_line(v, 0);
}

// Help for the pending text, on the menu's choice.
void help_run(uint32_t choice) {
    HTEXT help = mtimer_help_text;
    const char* kRef = kRefMark;
    const char kClose[] = "\x81" "a\x81Q";  // ∥＿
    if (choice == kCmdHelp) {
        HWND hw = app_open_help_frame("rc://help");
        int64_t at = hw ? find_in(help, kRef) : -1;
        if (at >= 0) {
            const char* p = text_cstr(help) + at + 9;
            const char* e = strstr(p, kClose);
            if (e) {
                HTEXT cmd = text_newstr("\x81Q\x81" "a.a.help.")  /* ＿∥.a.help. */;
                text_gotoend(cmd);
                text_addbytes(cmd, p, e - p + 4);
                SendMessage(hw, WM_STRCMD, 1157325524, reinterpret_cast<int64_t>(cmd));
                text_free(cmd);
            }
        }
    } else if (choice == kCmdDialog) {
        if (HWND fw = frame_open_window(help)) {
            HWND field = win_field_window(win_get_textpane(fw), ID_FIELD_FIRST);
            if (HVIEW v = field ? field->view : nullptr) {
                view_lock_redraw(v, 1);
                view_set_info(v, VI_READ, 1);
                SendMessage(field, WM_DOCOMMAND, 1211348640, 0);
                view_lock_redraw(v, 0);
            }
        }
    }
}

// Walking a tab list: once Control is up the selected tab becomes current and the one current
// at the first move goes behind it.
void tab_switch_step(HWND w, uint32_t id) {
    if (!frame_tablist_moving) {
        KillTimer(w, int32_t(id));
        return;
    }
    if (GetKeyState(17) < 0) {
        SetTimer(w, int32_t(id), 50);
        return;
    }
    KillTimer(w, int32_t(id));
    HWND focus = GetFocus();
    HWND parent = focus ? GetParent(focus) : nullptr;
    if (frame_tablist_from && parent)
        if (HWND now = reinterpret_cast<HWND>(SendMessage(parent, WM_DOCOMMAND, 432615724, 0)))
            frame_cmd(frame_tablist_from, 1985670, reinterpret_cast<intptr_t>(now));
    frame_tablist_from = nullptr;
    if (parent) SetFocus(parent);
    frame_tablist_moving = 0;
}

int64_t on_timer(HWND w, uint32_t id) {
    switch (id) {
    case MT_CLOCK:
        GetLocalTime(&mtimer_now);
        hooks_release_retired();
        break;
    case MT_FLUSH:
        statmsg_queue(SQ_FLUSH, nullptr);
        win_queue_line(WQ_FLUSH, nullptr);
        break;
    case MT_HOVER: hover_step(); break;
    case MT_SETTINGS: cfg_flush_changes(); break;
    case MT_IME_SAVE:
        text_road(ime_roads.save_changed);
        text_road(ime_roads.dic_refresh);
        break;
    case MT_GUIDE:
        KillTimer(w, int32_t(id));
        if (mac_fkey_guide_create()) frame_count_add(-1);
        break;
    case MT_INPUTSRC:
        KillTimer(w, int32_t(id));
        if (win_saved_input_source[0]) mac_select_input_source(win_saved_input_source);
        break;
    case MT_HELP_DIRECT:
    case MT_HELP_MENU:
        KillTimer(w, int32_t(id));
        help_menu_run(id == MT_HELP_DIRECT);
        break;
    case MT_HIST_CLEAR: hist_clear_tick(); break;  // it stops the timer once no popup is open
    case MT_STATMSG_CLOSE:
        KillTimer(w, int32_t(id));
        statmsg_hide();
        break;
    case MT_TRACE_SHOW:
        KillTimer(w, int32_t(id));
        trace_pane_show();
        break;
    case MT_TIP:
        KillTimer(w, int32_t(id));
        tip_build_pending();
        break;
    case MT_TABHAND:
        KillTimer(w, int32_t(id));
        mtimer_tab_handover = 0;
        break;
    case MT_TABSWITCH: tab_switch_step(w, id); break;
    case MT_MENUBAR:
        KillTimer(w, int32_t(id));
        if (HVIEW bar = mac_menu_view(GetFocus())) menubar_toggle(bar);
        break;
    default: break;
    }
    return 0;
}

}  // namespace

HWND win_mtimer_window = nullptr;

void mtimer_start() {
    if (win_mtimer_window) return;
    register_class();
    win_mtimer_window = CreateWindowEx(0, kClass, nullptr, 0x40000000, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr);
    if (!win_mtimer_window) return;
    GetLocalTime(&mtimer_now);
    SetTimer(win_mtimer_window, MT_CLOCK, 1000);
    SetTimer(win_mtimer_window, MT_FLUSH, 1000);
    SetTimer(win_mtimer_window, MT_HOVER, 300);
    SetTimer(win_mtimer_window, MT_SETTINGS, 200);
    SetTimer(win_mtimer_window, MT_IME_SAVE, 10000);
    SetTimer(win_mtimer_window, MT_GUIDE, 100);
}

HWND win_new_hidden() {
    mtimer_start();
    return win_create("YXMAINTIMER", nullptr, 0, 0x40020000, 0, nullptr, nullptr);
}

int mtimer_set(uint32_t id, uint32_t ms) {
    if (!win_mtimer_window) return 0;
    return ms ? SetTimer(win_mtimer_window, int32_t(id), int32_t(ms)) : KillTimer(win_mtimer_window, int32_t(id));
}

void mtimer_arm89() { mtimer_set(MT_TABHAND, 300); }

void mtimer_open_later(const void* path, const char* option) {
    HTEXT rec = rec_new();
    if (!rec) return;
    rec_settext(rec, kFieldPath, path);
    rec_settext(rec, kFieldOption, option ? option : "");
    if (!win_mtimer_window || !PostMessage(win_mtimer_window, WM_ASYNCNOTIFY, kOpenLater, reinterpret_cast<int64_t>(rec)))
        text_free(rec);
}

MTOPENPROC mtimer_setopener(MTOPENPROC proc) {
    MTOPENPROC old = g_opener;
    g_opener = proc;
    return old;
}

void mtimer_launch_done() { PostMessage(win_mtimer_window, WM_VIEWOP, kLaunchDone, 0); }

int64_t win_mtimer_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_TIMER: on_timer(w, uint32_t(wparam)); break;
    case WM_ASYNCNOTIFY:
        if (wparam == kOpenLater) {
            HTEXT rec = reinterpret_cast<HTEXT>(lparam);
            if (rec && text_ishandle(rec)) {
                char* option = rec_getdup(rec, kFieldOption);
                char* path = rec_getdup(rec, kFieldPath);
                if (path) (g_opener ? g_opener : app_open_file)(path, option ? option : "");
                mem_free(path);
                mem_free(option);
                text_free(rec);
            }
        }
        break;
    case WM_VIEWOP:
        if (wparam == kLaunchDone) cfg_cache_off();
        break;
    default: break;
    }
    return DefWindowProc(w, msg, wparam, lparam);
}

void hover_end(int flag) {
    HWND w = win_hover_window;
    HVIEW v = w ? w->view : nullptr;
    if (v) {
        if (is_bar_kind(v)) {
            if (v->role != 23 && v->role != 33) {
                int64_t line = view_line_of_pos(v, win_hover.pos);
                win_hover.pos = -1;
                view_invalidate_line(v, line);
                win_hover_window = nullptr;
                view_invalidate_line(v, v->caretline);
            } else if (flag == 1) {
                win_hover_window = nullptr;
                caret_goto_line(v, 0);
            }
        } else if (v->kind == 32292632) {
            view_invalidate_line(v, view_line_of_pos(v, win_hover.pos));
            win_hover.pos = -1;
        }
    }
    win_hover_window = nullptr;
}

void hover_forget_view(HVIEW v) {
    if (v && win_hover_window && win_hover_window == v->hwnd) win_hover_window = nullptr;
}

int cursor_moved_beyond(POINT p, int d) {
    POINT c{};
    GetCursorPos(&c);
    int dx = c.x - p.x, dy = c.y - p.y;
    return (dx < 0 ? -dx : dx) > d || (dy < 0 ? -dy : dy) > d;
}

int cursor_moved_far(POINT p) { return cursor_moved_beyond(p, 2 * win_ui_size_pt()); }

void help_menu_run(int direct) {
    if (mtimer_help_text) {
        uint32_t choice = kCmdHelp;
        if (!direct) {
            // DIALOG\tダイアログでガイドヘルプを表示(&D) and HELP\tヘルプを表示(&H)
            HTEXT menu = text_newstr("DIALOG\t\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xC5\x83K\x83" "C\x83h\x83w\x83\x8B\x83v\x82\xF0\x95\\\x8E\xA6(&D)\n");
            if (find_in(mtimer_help_text, kRefMark) >= 0) {
                text_gotoend(menu);
                text_addtext(menu, "HELP\t\x83w\x83\x8B\x83v\x82\xF0\x95\\\x8E\xA6(&H)\n");
            }
            choice = menu_popup_simple(menu);
            text_free(menu);
        }
        help_run(choice);
    }
    text_free(mtimer_help_text);
    mtimer_help_text = nullptr;
}

void trace_pane_show() {
    HWND frame = win_top_owner();
    if (!frame) return;
    FRAMEINFO* r = win_get_framerec(frame);
    bool tabbed = r && (r->flags & FI_TABBED);
    if (!(tabbed && frame_find_tool0(kKindTrace))) trace_pane_ensure(frame);
    if (!frame_show_output_request) return;
    frame_show_output_request = 0;
    frame_bars_cmd(frame, 1182523096, 0);
    if (tabbed && win_trace_text)
        if (HVIEW v = win_trace_text->view) frame_cmd(win_get_frame(v->hwnd), 993427363, 0);
}

HWND trace_pane_ensure(HWND frame) {
    FRAMEINFO* r = win_get_framerec(frame);
    if (!frame) return nullptr;
    if (r && (r->flags & FI_TABBED)) {
        if (HWND tool = frame_find_tool0(kKindTrace)) return tool;
        return trace_open_tool();
    }
    if (HWND panel = GetDlgItem(frame, ID_PANEL)) return panel;
    if (!win_trace_text) return nullptr;
    HVIEW v = view_create(win_trace_text, frame, 17039373, ID_PANEL, 0);
    if (!v) return nullptr;
    view_set_hook(v, trace_view_hook, nullptr);
    view_set_setting(v, 27729733, 1);
    view_reload(v);
    if (r) {
        r->flags |= FI_PANEL_HIDDEN;
        if (!(r->flags & FI_PANEL_FULL)) view_set_info(v, 5602046, 1);
    }
    frame_cmd(frame, 899069, 0);
    return v->hwnd;
}
