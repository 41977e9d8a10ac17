#include "ui/window.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>

// Until the trace text and its tool window exist, lines are kept here and echoed to
// stderr; any thread may write, so one mutex guards the buffer.
namespace {
std::mutex g_trace_mutex;
std::string g_trace;

void trace_v(const char* fmt, va_list ap) {
    char small[512];
    va_list copy;
    va_copy(copy, ap);
    int n = vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return;
    std::string line;
    if (static_cast<size_t>(n) < sizeof small) {
        line.assign(small, n);
    } else {
        line.resize(n + 1);
        vsnprintf(line.data(), line.size(), fmt, ap);
        line.resize(n);
    }
    std::lock_guard lock(g_trace_mutex);
    g_trace += line;
    fputs(line.c_str(), stderr);
}
}  // namespace

void win_trace(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    trace_v(fmt, ap);
    va_end(ap);
}

void win_trace_off(const char*, ...) {}

void win_trace_show(const char* fmt, ...) {
    // The status tool window that shows the trace comes with the window layer.
    va_list ap;
    va_start(ap, fmt);
    trace_v(fmt, ap);
    va_end(ap);
}

std::string win_trace_contents() {
    std::lock_guard lock(g_trace_mutex);
    return g_trace;
}

void win_trace_clear() {
    std::lock_guard lock(g_trace_mutex);
    g_trace.clear();
}

// ---- What the window-system emulation uses of the window layer ----
#include "host/AppDelegate.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/wnd.h"

HTEXT win_status_text = nullptr;
HTEXT win_trace_text = nullptr;
HWND win_popup = nullptr;
HWND win_popup_menu = nullptr;
HWND win_hover_window = nullptr;
HWND win_mtimer_window = nullptr;
int win_frame_count = 0;

int win_ui_size() { return 110; }

// No popup menus, tips or accelerators exist yet.
int win_prefilter(MSG*) { return 0; }

int win_shift_state() {
    return (GetKeyState(16) ? 1 : 0) + (GetKeyState(17) ? 2 : 0) + (GetKeyState(18) ? 4 : 0);
}

HWND win_get_frame(HWND w) {
    if (!w) return nullptr;
    while (w->parent) w = w->parent;
    return w;
}

namespace {

const char16_t kFrameClass[] = u"Vu64ZO10";

const uint16_t* wide(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

// Frames are not built yet: the least frame is a plain top-level window, and when the last
// one is destroyed the application quits, as closing the last frame does.
int64_t first_frame_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    if (msg == WM_DESTROY) {
        bool others = false;
        for (HWND l = mac_window_list; l && !others; l = l->next)
            others = l != w && !(l->bits2 & WND2_DESTROYED) && win_is_frame_class(l);
        if (!others) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(w, msg, wparam, lparam);
}

}  // namespace

int win_is_frame_class(HWND w) {
    if (!w || !w->cls || !w->cls->lpszClassName || w == mac_fkey_frame()) return 0;
    const uint16_t* n = w->cls->lpszClassName;
    const uint16_t* f = wide(kFrameClass);
    while (*f && *n == *f) n++, f++;
    return !*f && (*n == 0 || *n == ':') ? 1 : 0;
}

int win_show_placed(HWND w, const void*) {
    if (!w) return 0;
    ShowWindow(w, 5);
    return 1;
}

HWND win_open_first_frame() {
    if (!mac_find_class(wide(kFrameClass))) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = first_frame_proc;
        wc.lpszClassName = wide(kFrameClass);
        if (!RegisterClass(&wc)) return nullptr;
    }
    const int32_t width = 800, height = 600;
    HWND w = CreateWindowEx(0, wide(kFrameClass), wide(u"vorevovo"), 0x24020000, 0, 0, width, height, nullptr, 0,
                            nullptr, nullptr);
    if (!w) return nullptr;
    win_frame_count++;
    HWND desktop = GetDesktopWindow();
    int32_t x = desktop ? (desktop->width - width) / 2 : 0;
    int32_t y = desktop ? (desktop->height - height) / 2 : 0;
    SetWindowPos(w, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, width, height, SWP_NOZORDER);
    SetTimer(w, 5, 100);
    return w;
}

// ---- Message hooks of windows ----
#include "macro/mpexec.h"
#include "text/text.h"

namespace {

// One list for every window's chain, newest first. Runs may nest (a hook sends a message
// that runs another chain) and may add or take out hooks, so a taken-out hook is only
// marked and the list is swept once no run is going on. UI thread only.
struct WINHOOK {
    HWND w;
    WINHOOKPROC proc;
    void* data;
    uint64_t macro;  // nonzero: a macro function called through the macro engine
    bool dead;
    WINHOOK* next;
};
WINHOOK* g_hooks = nullptr;
int g_hookruns = 0;

void hooks_sweep() {
    for (WINHOOK** p = &g_hooks; *p;) {
        WINHOOK* h = *p;
        if (h->dead) {
            *p = h->next;
            delete h;
        } else {
            p = &h->next;
        }
    }
}

int hook_push(HWND w, WINHOOKPROC proc, void* data, uint64_t macro) {
    auto* h = new (std::nothrow) WINHOOK{w, proc, data, macro, false, g_hooks};
    if (!h) return 0;
    g_hooks = h;
    return 1;
}

}  // namespace

int win_hook_add(HWND w, WINHOOKPROC proc, void* data) {
    if (!w || !proc) return 0;
    return hook_push(w, proc, data, 0);
}

int win_hook_remove(HWND w, WINHOOKPROC proc, void* data) {
    for (WINHOOK* h = g_hooks; h; h = h->next) {
        if (!h->dead && h->w == w && h->proc == proc && h->data == data) {
            h->dead = true;
            if (!g_hookruns) hooks_sweep();
            return 1;
        }
    }
    return 0;
}

int64_t win_hooks_run(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (!w) return 0;
    int64_t r = 0;
    g_hookruns++;
    for (WINHOOK* h = g_hooks; h && !r; h = h->next) {
        if (h->dead || h->w != w) continue;
        if (h->macro) {
            // The machine reads its arguments downwards from the first.
            intptr_t args[5] = {reinterpret_cast<intptr_t>(h->data), intptr_t(lparam), intptr_t(wparam), intptr_t(msg),
                                reinterpret_cast<intptr_t>(w)};
            r = vm_call_native(h->macro, 5, args + 4);
        } else {
            r = h->proc(w, msg, wparam, lparam, h->data);
        }
    }
    g_hookruns--;
    if (msg == WM_DESTROY)
        for (WINHOOK* h = g_hooks; h; h = h->next)
            if (h->w == w) h->dead = true;
    if (!g_hookruns) hooks_sweep();
    return r;
}

int64_t win_hooks_msg(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (msg != WM_ADDMACROHOOK || !w || !lparam) return 0;
    return hook_push(w, nullptr, reinterpret_cast<void*>(wparam), uint64_t(lparam));
}

// ---- Frames, tabs and tool windows of the window layer ----

namespace {
WINFRAMEPROC g_frameforkind = nullptr;
}

HWND win_frame_for_kind(uint32_t kind) { return g_frameforkind ? g_frameforkind(kind) : nullptr; }

WINFRAMEPROC win_setframeforkind(WINFRAMEPROC proc) {
    WINFRAMEPROC old = g_frameforkind;
    g_frameforkind = proc;
    return old;
}

HWND frame_open_tool(uint32_t) { return nullptr; }

HWND frame_tool_tab(uint32_t) { return nullptr; }

HWND tab_new(HWND) { return nullptr; }

int64_t frame_cmd(HWND, uint32_t, intptr_t) { return 0; }

int frame_show(HWND w, int flags) {
    if (!w) return 0;
    if (!(flags & 1)) ShowWindow(w, 5);
    return 1;
}

// ---- Texts the window layer looks at ----

uint32_t text_detect_eol(HTEXT t) {
    if (!t) return 0;
    TextLocked lk(t);
    int64_t len = text_len(t);
    int64_t n = len < 8192 ? len : 8192;
    auto at = [t](int64_t log) {
        uint64_t p = text_physpos(t, log);
        return t->buf[p];
    };
    for (int64_t i = 0; i < n; i++) {
        char c = at(i);
        if (c == '\n') return 438;
        if (c == '\r') return i + 1 < len && at(i + 1) == '\n' ? 163734 : 126;
    }
    return t->newline == 1 ? 126 : t->newline == 2 ? 438 : 163734;
}

int tagjump_cursor(HTEXT) { return 0; }

HTEXT edtools_new() { return nullptr; }
