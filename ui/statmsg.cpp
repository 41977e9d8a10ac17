#include "ui/statmsg.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "base/mem.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "settings/prefs.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/mtimer.h"
#include "ui/tip.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kClose = 5618849;
constexpr int32_t kTimerLife = 101, kTimerWatch = 102;
constexpr uint32_t kKindTrace = 27725852;
const uint16_t kClass[] = {'Y', 'X', 'S', 'T', 'A', 'T', 'M', 'S', 'G', 0};

std::recursive_mutex g_queue_mutex;
std::string g_queue;
bool g_queued = false;

HWND g_popup = nullptr;

bool on_ui_thread() { return !mac_ui_thread || pthread_equal(mac_ui_thread, thr_self()); }

STATMSGINFO* info_of(HWND w) { return w ? reinterpret_cast<STATMSGINFO*>(GetWindowLongPtr(w, 0)) : nullptr; }

// The covered rectangle: the status window's, moved up into the work area and clipped to it.
RECT covered(HWND status) {
    RECT r{}, wa{};
    GetWindowRect(status, &r);
    win_get_workarea(&wa);
    if (r.bottom > wa.bottom) {
        int d = r.bottom - wa.bottom;
        r.top -= d;
        r.bottom -= d;
    }
    if (r.left < wa.left) r.left = wa.left;
    if (r.right > wa.right) r.right = wa.right;
    return r;
}

int64_t popup_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    switch (msg) {
    case WM_CREATE:
        SetWindowLongPtr(w, 0, reinterpret_cast<int64_t>(mem_zalloc(sizeof(STATMSGINFO))));
        return 0;
    case WM_DESTROY:
        mem_free(info_of(w));
        SetWindowLongPtr(w, 0, 0);
        if (g_popup == w) g_popup = nullptr;
        return 0;
    case WM_TIMER: {
        STATMSGINFO* in = info_of(w);
        if (!in) break;
        if (wparam == uint64_t(kTimerLife)) {
            // The user-interface state can hold the popup open past its time.
            if (!(app_ui_state() & (0x20 | 0x40))) PostMessage(w, WM_DOCOMMAND, kClose, 0);
        } else if (wparam == uint64_t(kTimerWatch)) {
            RECT r = covered(in->status);
            if (GetFocus() != in->focus || r.top != in->rect[1] || r.left != in->rect[0])
                PostMessage(w, WM_DOCOMMAND, kClose, 0);
        }
        return 0;
    }
    case WM_DOCOMMAND:
        if (wparam == kClose) {
            STATMSGINFO* in = info_of(w);
            if (in && !(in->flags & 1)) {
                in->flags |= 1;
                mtimer_set(MT_STATMSG_CLOSE, 100);
            }
            return 1;
        }
        break;
    default: break;
    }
    return DefWindowProc(w, msg, wparam, lparam);
}

void register_popup() {
    if (mac_find_class(kClass)) return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = popup_proc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
}

void show_string(const char* s) {
    if (!s || !*s) {
        statmsg_hide();
        return;
    }
    HWND w = statmsg_find_window(0);
    if (!w) {
        // Without a status window the message is a tip shown at once.
        tip_state.shownow = 1;
        tip_printf("%s", s);
        return;
    }
    if (g_popup && info_of(g_popup) && info_of(g_popup)->status != w) statmsg_hide();
    if (!g_popup) {
        register_popup();
        HWND p = win_create("YXSTATMSG", w, 0, 0x10020000, 0, nullptr, nullptr);
        if (!p) return;
        HVIEW v = view_create(nullptr, p, 32812, ID_FIELD_FIRST, 0);
        if (!v) {
            DestroyWindow(p);
            return;
        }
        g_popup = p;
        STATMSGINFO* in = info_of(p);
        in->status = w;
        in->focus = GetFocus();
    }
    HWND vw = GetDlgItem(g_popup, ID_FIELD_FIRST);
    HVIEW v = vw ? vw->view : nullptr;
    if (v && v->text) {
        text_clear(v->text);
        text_addtext(v->text, s);
    }
    SetTimer(g_popup, kTimerLife, 3000);
    SetTimer(g_popup, kTimerWatch, 50);
    STATMSGINFO* in = info_of(g_popup);
    in->flags &= uint8_t(~1u);
    RECT r = covered(w);
    in->rect[0] = r.left, in->rect[1] = r.top, in->rect[2] = r.right, in->rect[3] = r.bottom;
    // One line tall at the status window's bottom edge, in its client coordinates.
    int line = v ? view_line_height(v) : 0;
    int width = r.right - r.left, height = r.bottom - r.top;
    if (height <= line || height >= 2 * line) height = line;
    SIZE fit{};
    if (v) view_fit_content(v, &fit, 0);
    int cw = std::max(1, line / 2);  // one character width of the view
    if (fit.cx + cw + 2 < width) width = fit.cx + cw + 2;
    RECT sr{};
    GetWindowRect(w, &sr);
    SetWindowPos(g_popup, nullptr, r.left - sr.left, (r.bottom - sr.top) - height, width, height, SWP_NOZORDER);
    if (vw) SetWindowPos(vw, nullptr, 0, 0, std::max(0, width - 2), height, SWP_NOZORDER);
    ShowWindow(g_popup, 4);
}

}  // namespace

void statmsg_show_va(const char* fmt, va_list ap) {
    if (!fmt) {
        if (on_ui_thread()) statmsg_hide();
        else statmsg_queue(SQ_SET, nullptr);
        return;
    }
    HTEXT t = text_vformatf(fmt, ap);
    if (!t) return;
    if (on_ui_thread()) statmsg_show(t);
    else statmsg_queue(SQ_SET, t);
    text_free(t);
}

void statmsg_printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    statmsg_show_va(fmt, ap);
    va_end(ap);
}

void statmsg_queue(uint32_t op, const void* text) {
    std::lock_guard lock(g_queue_mutex);
    switch (op) {
    case SQ_SET: {
        int64_t n = 0;
        const char* p = text ? (text_ishandle(text) ? text_cstr(HTEXT(text)) : static_cast<const char*>(text)) : "";
        n = text && text_ishandle(text) ? text_len(HTEXT(text)) : int64_t(strlen(p));
        g_queue.assign(p, size_t(n));
        g_queued = true;
        break;
    }
    case SQ_FLUSH:
        if (g_queued) {
            std::string s;
            s.swap(g_queue);
            g_queued = false;
            show_string(s.c_str());
        }
        break;
    case SQ_FREE:
        std::string().swap(g_queue);
        g_queued = false;
        break;
    default: break;
    }
}

void win_queue_free_all() {
    statmsg_queue(SQ_FREE, nullptr);
    win_queue_line(WQ_FREE, nullptr);
}

void statmsg_show(const void* text) {
    if (!text) {
        statmsg_hide();
        return;
    }
    if (text_ishandle(text)) {
        std::string s(text_cstr(HTEXT(text)), size_t(text_len(HTEXT(text))));
        show_string(s.c_str());
    } else {
        show_string(static_cast<const char*>(text));
    }
}

void statmsg_hide() {
    if (HWND p = g_popup) {
        g_popup = nullptr;
        DestroyWindow(p);
    }
}

HWND statmsg_popup() { return g_popup; }

HWND statmsg_find_window(int flags) {
    HWND w = win_first_frame();
    if (!w) w = frame_of_thread(nullptr);
    for (int guard = 0; w && guard < 64; guard++) {
        FRAMEINFO* r = win_get_framerec(w);
        if (!r || (r->flags3 & FI3_READY) || GetTickCount() - r->created_tick >= 1500) {
            if (HWND s = GetDlgItem(w, ID_STATUS)) return s;
            if (!(flags & 1))
                if (HWND b = GetDlgItem(w, ID_BAND2)) return b;
        }
        HWND next = GetWindow(w, GW_OWNER);
        if (!next && r) next = r->owner_frame;
        w = next;
    }
    return nullptr;
}

HTEXT statmsg_bar_text(HWND) {
    HWND s = statmsg_find_window(1);
    return s && s->view ? s->view->text : nullptr;
}

// ---- The trace tool window ----

namespace {
int64_t tool_hook(HWND, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    HWND pane = static_cast<HWND>(data);
    switch (msg) {
    case WM_GETVAL: return wparam == VAL_APPKIND ? kKindTrace : 0;
    case WM_CHILDCMD: {
        HWND child = reinterpret_cast<HWND>(lparam);
        return child ? SendMessage(child, WM_DOCOMMAND, wparam, 0) : 1;
    }
    case WM_DOCOMMAND:
        if (HWND v = pane ? GetDlgItem(pane, ID_FIELD_FIRST) : nullptr) return SendMessage(v, WM_DOCOMMAND, wparam, lparam);
        return 0;
    default: return 0;
    }
}
}  // namespace

int64_t trace_view_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg != WM_VIEWOP || wparam != 5602046) return 0;
    HWND frame = win_get_frame(w);
    FRAMEINFO* top = win_get_framerec(win_get_toplevel(w));
    if (top && (top->flags & FI_TABBED))
        PostMessage(frame, WM_DOCOMMAND, 793202995, 0);
    else
        frame_bars_cmd(frame, 32847863, 0);
    return 0;
}

HWND trace_open_tool() {
    HWND tool = frame_open_tool(kKindTrace);
    if (!tool || !win_trace_text) return tool;
    HWND pane = dlg_new_pane(tool);
    HVIEW v = pane ? view_create(win_trace_text, pane, 21233677, ID_FIELD_FIRST, 0) : nullptr;
    // ステータス
    dlg_set(tool, DLG_TITLE, reinterpret_cast<intptr_t>("\x83X\x83" "e\x81[\x83^\x83X"));
    win_hook_add(tool, tool_hook, pane);
    if (v) {
        view_set_hook(v, trace_view_hook, nullptr);
        view_reload(v);
    }
    dlg_show(tool);
    return tool;
}
