// The application's event entry, its process-wide state and the command line.
#include "host/app.h"

#include <cmath>
#include <string>

#include "base/code.h"
#include "base/datetime.h"
#include "base/mem.h"
#include "base/trace.h"
#include "text/winfile.h"
#include "base/wstr.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/mouse.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winstate.h"
#include "text/text.h"

uint8_t mac_launch_done = 0;
HWND mac_first_frame = nullptr;
int32_t mac_cursor_x = 0, mac_cursor_y = 0;
int32_t mac_click_type = 0;
int64_t mac_click_time = 0;
double mac_click_x = 0, mac_click_y = 0;
pf::View* mac_touchbar_view = nullptr;
HWND mac_fkey_guide_frame = nullptr;
HWND mac_fkey_guide_window = nullptr;
uint8_t mac_fkey_guide_done = 0;
pf::TimerId mac_tick_timer = 0;
uint8_t mac_mouse_monitoring = 0;
void (*mac_startup_trace)(const char* step) = nullptr;

namespace {

constexpr uint32_t kPopupGraceMs = 500;
constexpr int kTypeOutsideButton = 14;  // the event types sendEvent remembers
constexpr int kTypeMouseMoved = 5;
constexpr int kTypeOther = -1;

bool is_menu_base(HWND w) {
    static const char16_t kMenuBase[] = u"TEXTMENUBASE";
    return w->owner && w->cls && w->cls->lpszClassName &&
           wstr_icmp(w->cls->lpszClassName, reinterpret_cast<const uint16_t*>(kMenuBase)) == 0;
}

bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A press or release outside the application's windows while a popup is open: the popup's
// lists see it, a click elsewhere closes the popup. True when consumed.
bool outside_click(uint32_t msg, pf::Point at) {
    int sw = 0, sh = 0;
    mac_screen_size(&sw, &sh);
    POINT pt{static_cast<int32_t>(at.x), static_cast<int32_t>(sh - at.y)};
    for (HWND w = mac_window_list; w; w = w->next) {
        if (w != win_popup && w != win_popup_menu && !is_menu_base(w)) continue;
        RECT r{};
        GetWindowRect(w, &r);
        if (!contains(r, pt)) continue;
        if (w == win_popup) return false;  // the event goes on normally
        HWND child = GetWindow(w, GW_CHILD);
        if (child && child->view) mac_mouse_event(child->view, child, nullptr, msg, 1, POINT{pt.x - r.left, pt.y - r.top});
        return true;
    }
    if (GetTickCount() - mac_popup_show_time > kPopupGraceMs) mac_post_message(win_popup, WM_CLOSEPOPUP, 0, 0, 1);
    return false;
}

}  // namespace

HTEXT mac_text_from_utf8(const std::string& utf8) {
    if (utf8.empty()) return nullptr;
    uint16_t* wide = file_utf8_to_wide(utf8.data(), static_cast<int64_t>(utf8.size()));
    if (!wide) return nullptr;
    int64_t units = 0;
    while (wide[units]) units++;
    std::string mb;
    int64_t need = code_wtomb(wide, units, nullptr, 0);
    if (need > 0) {
        mb.resize(static_cast<size_t>(need));
        code_wtomb(wide, units, mb.data(), need);
    }
    mem_free(wide);
    if (mb.empty()) return nullptr;
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (text_insert(t, mb.data(), TI_BYTES | static_cast<uint32_t>(mb.size())) != static_cast<int64_t>(mb.size())) {
        text_free(t);
        return nullptr;
    }
    text_rewind(t);
    return t;
}

HTEXT mac_command_line() {
    std::vector<pf::Utf8> args = MyApplication::shared().arguments();
    std::string line;
    for (size_t i = 1; i < args.size(); i++) {
        const std::string& a = args[i];
        if (!line.empty()) line += ' ';
        if (a.find_first_of(" \t") != std::string::npos) line += '"' + a + '"';
        else line += a;
    }
    return mac_text_from_utf8(line);
}

void mac_test_args() {
    HTEXT t = mac_command_line();
    win_trace("%s\n", t ? text_cstr(t) : "");
    if (t) text_free(t);
}

// ---------------- termination ----------------

void mac_terminate() { MyApplication::shared().terminate(); }

// ---------------- events ----------------

MyApplication& MyApplication::shared() {
    static MyApplication app;
    return app;
}

bool MyApplication::sendEvent(const pf::AppEvent& e) {
    if (e.kind == pf::AppEvent::Wake) {
        // Cleared before draining: whatever a message posts wakes the loop again.
        mac_wake_pending = 0;
        mac_drain_queue();
        return true;
    }
    mac_tick_hurry();  // what input starts may need the tick soon
    bool consumed = false;
    int type = kTypeOther;
    if (e.kind == pf::AppEvent::OutsideMouseButton) {
        type = kTypeOutsideButton;
        if (!GetKeyState(1)) {
            int64_t seconds = static_cast<int64_t>(std::floor(e.timestamp));
            uint32_t msg;
            if (mac_click_type == kTypeOutsideButton && seconds - mac_click_time <= 2 &&
                e.screenLocation.x == mac_click_x && e.screenLocation.y == mac_click_y) {
                msg = WM_LBUTTONUP;
                type = 0;
            } else {
                msg = WM_LBUTTONDOWN;
                mac_click_time = seconds;
                mac_click_x = e.screenLocation.x;
                mac_click_y = e.screenLocation.y;
            }
            if ((win_popup || win_popup_menu) && !e.window) consumed = outside_click(msg, e.screenLocation);
        }
    } else if (e.kind == pf::AppEvent::MouseMoved) {
        type = kTypeMouseMoved;
        if (e.window || mac_mouse_monitoring) mac_mouse_monitor(e);
    }
    mac_click_type = type;
    return consumed;
}

pf::AppEvent mac_mouse_monitor(const pf::AppEvent& e) {
    mac_mouse_moved(e);
    return e;
}

void mac_mouse_moved(const pf::AppEvent& e) {
    // The event's location is in screen coordinates already.
    mac_cursor_x = static_cast<int32_t>(e.screenLocation.x);
    mac_cursor_y = static_cast<int32_t>(e.screenLocation.y);
    POINT pt{};
    GetCursorPos(&pt);
    HWND w = WindowFromPoint(pt);
    if (!w) return;
    RECT r{};
    GetWindowRect(w, &r);
    mac_mouse_event(w->view, w, nullptr, WM_MOUSEMOVE, 1, POINT{pt.x - r.left, pt.y - r.top});
}

// ---------------- function-key guide ----------------

int mac_fkey_guide_create() {
    // Built inside the Touch Bar item's view, which only a Touch Bar asks for.
    if (!mac_touchbar_view || mac_fkey_guide_done) return 0;
    return 0;
}

HWND mac_fkey_frame() { return mac_fkey_guide_frame; }
