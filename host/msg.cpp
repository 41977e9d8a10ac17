#include "host/msg.h"

#include <vector>

#include "base/chr.h"
#include "host/app.h"
#include "host/roads.h"
#include "host/winstate.h"
#include "host/focus.h"
#include "host/modal.h"
#include "host/timer.h"
#include "host/winview.h"
#include "platform/platform.h"
#include "text/format.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "host/viewhost.h"

MSGNODE* mac_msg_queue = nullptr;
// Usable (as a plain mutex) even before mac_msg_init makes it recursive.
THRMUTEX mac_msg_lock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<uint8_t> mac_wake_pending{0};
std::atomic<uint32_t> mac_wake_time{0};
std::atomic<uint8_t> mac_sync_delivery{0};

namespace {

// The queue keeps its tail, so appending stays cheap when many threads post at once.
MSGNODE* g_tail = nullptr;
bool g_lock_ready = false;

constexpr uint32_t kWakeRepostMs = 300;
constexpr uint64_t kQinMoveCommand = 10782199;
constexpr int64_t kPopupCancel = 183735408;

bool is_destroyed(HWND w) { return (w->bits2 & WND2_DESTROYED) != 0; }

// The whole queue, unhooked under the lock; the caller owns the nodes.
MSGNODE* take_queue() {
    thr_lock(&mac_msg_lock);
    MSGNODE* all = mac_msg_queue;
    mac_msg_queue = nullptr;
    g_tail = nullptr;
    thr_unlock(&mac_msg_lock);
    return all;
}

// The keys the completion popup may take: Backspace, Tab, Return, Shift, Escape, 28, 29,
// Space, the digits, Page Up and Down, the arrows, F1 to F12.
bool qin_key(int32_t k) {
    switch (k) {
    case 8: case 9: case 13: case 16: case 27: case 28: case 29: case 32: case 145: case 146:
        return true;
    default:
        return (k >= 48 && k <= 57) || (k >= 149 && k <= 152) || (k >= 160 && k <= 171);
    }
}

void trace_message(const MSGNODE* n) {
    static const char16_t kNoClass[] = u"nl";
    HWND w = n->window;
    const uint16_t* cls = (w && w->cls && w->cls->lpszClassName) ? w->cls->lpszClassName
                                                                 : reinterpret_cast<const uint16_t*>(kNoClass);
    text_printf(win_trace_text, "%ws m=%X w=%xp l=%xp\n", cls, static_cast<unsigned>(n->message), n->wParam,
                static_cast<uint64_t>(n->lParam));
    text_save(win_trace_text);  // a failed save is ignored
}

void run_command_lines(HTEXT t) {
    int newwindow = text_road_or(0, host_roads.pref, HOSTPREF_OPENNEWWINDOW) ? 1 : 0;
    text_rewind(t);
    while (!text_iseof(t)) {
        text_road(host_roads.open_line, t, nullptr, newwindow);
        if (!text_linedown(t)) break;
    }
    text_free(t);  // the poster's reference
}

// The completion popup sees keys first: 1 when it consumed the message.
bool qin_filter(const MSGNODE* n) {
    HWND popup = text_road_or(nullptr, host_roads.completion_popup);
    if (!popup) return false;
    bool digitchar = n->message == WM_CHAR && (n->wParam & 0xFFFF00) == 0 && (chr_class[n->wParam & 0xFF] & CHR_DIGIT);
    if (n->message != WM_KEYDOWN && !digitchar) return false;
    int32_t key = static_cast<int32_t>(n->wParam);
    if (qin_key(key)) return CallWindowProc(popup, WM_KEYDOWN, static_cast<uint64_t>(key), n->lParam, 1) != 0;
    if (!text_road_or(0, host_roads.completion_owns_keys) && text_road_or(0, host_roads.pref, HOSTPREF_QINCTRLPN) && (key == 'P' || key == 'N') && win_shift_state() == 2) {
        PostMessage(popup, WM_DOCOMMAND, kQinMoveCommand, 0);
        return true;
    }
    return false;
}

}  // namespace

void mac_msg_init() {
    if (g_lock_ready) return;
    g_lock_ready = thr_mutex_init(&mac_msg_lock) == 1;
}

int32_t mac_post_message(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int input) {
    if (msg == WM_REPAINT) {
        // One queued repaint per window does for all.
        if (!w || (w->bits2 & WND2_REPAINTQUEUED)) return 0;
        w->bits2 |= WND2_REPAINTQUEUED;
    } else if (mac_sync_delivery.load() && !(msg == WM_TICK && !w)) {
        return static_cast<int32_t>(CallWindowProc(w, msg, wparam, lparam, 0));
    }
    MSGNODE* node = new MSGNODE{};
    node->window = w;
    node->message = msg;
    node->wParam = wparam;
    node->lParam = lparam;
    node->input = input ? 1 : 0;
    node->mods = input ? mac_modifier_flags : 0;  // input is posted on the UI thread

    thr_lock(&mac_msg_lock);
    if (!mac_msg_queue) {
        mac_msg_queue = node;
    } else {
        node->previous = g_tail;
        g_tail->next = node;
    }
    g_tail = node;
    thr_unlock(&mac_msg_lock);

    uint32_t now = GetTickCount();
    if (mac_wake_pending.load() && now - mac_wake_time.load() <= kWakeRepostMs) return 1;
    mac_wake_pending = 1;
    mac_wake_time = now;
    pf::App::shared().postWake();
    return 1;
}

int32_t PostMessage(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam) {
    return mac_post_message(w, msg, wparam, lparam, 0);
}

int64_t SendMessage(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (msg != WM_CLOSE) return CallWindowProc(w, msg, wparam, lparam, 0);
    // Closing always happens later, from the queue.
    if (w && !is_destroyed(w)) PostMessage(w, WM_CLOSE, wparam, lparam);
    return 1;
}

int64_t CallWindowProc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted) {
    if (!w || !w->cls || is_destroyed(w)) return 0;
    WNDPROC proc = w->proc ? w->proc : w->cls->lpfnWndProc;
    return proc ? proc(w, msg, wparam, lparam, posted) : 0;
}

int64_t DefWindowProc(HWND w, uint32_t msg, uint64_t, int64_t) {
    if (msg != WM_CLOSE || !w || is_destroyed(w)) return 0;
    if (w->nswindow) {
        w->nswindow->close();
        w->bits2 |= WND2_CLOSED;
    }
    DestroyWindow(w);
    return 0;
}

void PostQuitMessage(int) { PostMessage(nullptr, WM_QUITAPP, 0, 0); }

int IsWindow(HWND w) {
    if (!w) return 0;
    for (HWND l = mac_window_list; l; l = l->next)
        if (l == w) return 1;
    return 0;
}


void mac_drain_queue() {
    MSGNODE* batch = take_queue();
    while (batch) {
        MSGNODE* n = batch;
        batch = n->next;
        bool deliver;
        if (n->window) {
            // A window destroyed by an earlier message of this batch loses the rest.
            deliver = IsWindow(n->window);
        } else {
            deliver = n->message == WM_RUNCMDLINES || n->message == WM_TICK || n->message == WM_QUITAPP;
        }
        if (deliver) mac_dispatch_message(n);
        delete n;
    }
}

void mac_dispatch_message(MSGNODE* n) {
    if (!n) return;
    HWND w = n->window;
    uint32_t msg = n->message;
    if (text_road_or(0, host_roads.pref, HOSTPREF_MSGTRACE) && win_trace_text) trace_message(n);
    if (w && is_destroyed(w)) return;
    if (w && (w->bits2 & WND2_SWALLOWCHAR) && msg == WM_CHAR) {
        // The character that follows a key already handled as a command.
        w->bits2 &= ~WND2_SWALLOWCHAR;
        return;
    }

    if (!n->input) {
        switch (msg) {
        case WM_REPAINT:
            if (!w) return;
            w->bits2 &= ~WND2_REPAINTQUEUED;
            if (w->view && view_host(w->view)->noredraw) return;
            if (w->nsview) static_cast<pf::View*>(w->nsview)->setNeedsDisplay();
            return;
        case WM_TICK:
            if (w) break;
            mac_tick();
            return;
        case WM_SETFOCUS:
            if (w != GetFocus()) return;
            break;
        case WM_QUITAPP:
            mac_terminate();
            return;
        case WM_KILLFOCUS:
            if (w && w == GetFocus()) {
                w->bits1 |= WND1_FOCUSRESTORE;
                return;
            }
            break;
        default:
            break;
        }
        CallWindowProc(w, msg, n->wParam, n->lParam, 1);
        return;
    }

    if (msg == WM_RUNCMDLINES) {
        if (HTEXT t = reinterpret_cast<HTEXT>(n->lParam); t && text_ishandle(t)) run_command_lines(t);
        return;
    }
    if (msg == WM_CLOSEPOPUP) {
        if (win_popup) EndDialog(win_popup, win_popup, kPopupCancel);
        return;
    }
    // Keys are read with the modifiers held when they were typed, as the key state of the
    // message being handled; the platform may already have seen the release (a fast Control+A
    // is taken from the queue after Control went up). A modifier event during the call wins.
    const uint32_t live = mac_modifier_flags;
    mac_modifier_flags = n->mods;
    if (!qin_filter(n)) {
        MSG m{};
        m.hwnd = w;
        m.message = msg;
        m.wParam = n->wParam;
        m.lParam = n->lParam;
        if (!(text_road_or(0, host_roads.prefilter, &m) & 0xFF)) CallWindowProc(m.hwnd, m.message, m.wParam, m.lParam, 1);
    }
    if (mac_modifier_flags == n->mods) mac_modifier_flags = live;
}

// Takes a node out of the queue (under the queue's lock).
static void unlink_node(MSGNODE* n) {
    if (n->previous) n->previous->next = n->next;
    else mac_msg_queue = n->next;
    if (n->next) n->next->previous = n->previous;
    else g_tail = n->previous;
}

void mac_msg_remove_window(HWND w) {
    if (!w) return;
    thr_lock(&mac_msg_lock);
    for (MSGNODE* n = mac_msg_queue; n;) {
        MSGNODE* next = n->next;
        if (n->window == w) {
            unlink_node(n);
            delete n;
        }
        n = next;
    }
    thr_unlock(&mac_msg_lock);
}

void mac_msg_discard(HWND w, uint32_t msg, uint64_t wparam, void (*release)(int64_t lparam)) {
    if (!w) return;
    std::vector<int64_t> taken;
    thr_lock(&mac_msg_lock);
    for (MSGNODE* n = mac_msg_queue; n;) {
        MSGNODE* next = n->next;
        if (n->window == w && n->message == msg && n->wParam == wparam) {
            unlink_node(n);
            taken.push_back(n->lParam);
            delete n;
        }
        n = next;
    }
    thr_unlock(&mac_msg_lock);
    if (release)
        for (int64_t value : taken) release(value);
}

int mac_msg_count(HWND w) {
    int c = 0;
    thr_lock(&mac_msg_lock);
    for (MSGNODE* n = mac_msg_queue; n; n = n->next)
        if (!w || n->window == w) c++;
    thr_unlock(&mac_msg_lock);
    return c;
}

void mac_msg_reset() {
    MSGNODE* n = take_queue();
    while (n) {
        MSGNODE* next = n->next;
        delete n;
        n = next;
    }
    mac_wake_pending = 0;
    mac_wake_time = 0;
    mac_sync_delivery = 0;
}
