#include "host/timer.h"

#include <algorithm>
#include <functional>
#include <new>

#include "host/app.h"
#include "host/roads.h"
#include "host/focus.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/platform.h"
#include "host/viewhost.h"

TIMERNODE* mac_timer_list = nullptr;
uint8_t mac_caret_phase = 0;
uint32_t mac_caret_time = 0;

namespace {

constexpr uint32_t kCaretBlinkMs = 500;
constexpr uint32_t kImeToggleCommand = 29078825;
constexpr int32_t kRepaintTimer = -1;

void unlink(TIMERNODE* n) {
    if (n->previous) n->previous->next = n->next;
    else mac_timer_list = n->next;
    if (n->next) n->next->previous = n->previous;
}

// "now is at or after due", by the unsigned difference: a plain comparison would fire a
// timer whose due time wrapped past 2^32 on every tick until the clock wraps too.
bool is_due(uint32_t now, uint32_t due) { return now - due < 0x80000000u; }

void blink_caret(HWND f) {
    VIEWHOST* v = f ? view_host(f->view) : nullptr;
    if (!v || !v->caretuse) return;
    if (v->imestate && v->imemode && mac_ime_source_known() && !mac_ime_kana()) {
        // The system input source left the kana input: end the built-in composition.
        text_road(host_roads.ime_command, host_view(v), kImeToggleCommand);
        text_road(host_roads.caret_flush, host_view(v), 0);
    }
    text_road(host_roads.status_refresh, host_view(v), 1);
    if ((f->bits1 & WND1_BANDKIND) && mac_caret_phase == 1) {
        PostMessage(f, WM_REPAINT, 0, 0);
    } else if (v->linecaret) {
        text_road(host_roads.invalidate_lines, host_view(v), v->caretdisp, v->caretdisp);
    } else if (f->nsview) {
        double y;
        // The rectangle the paint draws the caret in: a sixth of the line more would leave a
        // strip of a vertical caret on the screen through the hidden half.
        if (f->bits2 & WND2_VERTICAL)
            y = f->carety + v->caretshift * f->caretextent / 6;
        else
            y = f->height - f->carety - f->careth;
        static_cast<pf::View*>(f->nsview)->setNeedsDisplayInRect({double(f->caretx), y, double(f->caretw), double(f->careth)});
    }
}

}  // namespace

int KillTimer(HWND w, int32_t id) {
    for (TIMERNODE* n = mac_timer_list; n;) {
        TIMERNODE* next = n->next;
        if (n->window == w && (id == 0 || n->id == id)) {
            unlink(n);
            delete n;
            if (id != 0) break;
        }
        n = next;
    }
    return 1;
}

int SetTimer(HWND w, int32_t id, int32_t interval) {
    if (!w) return 1;
    KillTimer(w, id);
    TIMERNODE* n = new (std::nothrow) TIMERNODE{};
    if (!n) return 0;
    n->window = w;
    n->id = id;
    n->interval = interval;
    n->due = GetTickCount() + static_cast<uint32_t>(interval);
    n->next = mac_timer_list;
    if (mac_timer_list) mac_timer_list->previous = n;
    mac_timer_list = n;
    mac_tick_hurry();
    return 1;
}

void mac_repaint_later(HWND w) { SetTimer(w, kRepaintTimer, 1000); }

// A tick with nothing due would only cost the idle editor a second pass of the run loop.
int mac_tick_wanted(uint32_t now) {
    if (text_road_or(nullptr, host_roads.completion_popup) || now - mac_caret_time > kCaretBlinkMs) return 1;
    thr_lock(&mac_msg_lock);
    const bool queued = mac_msg_queue != nullptr;
    thr_unlock(&mac_msg_lock);
    if (queued) return 1;
    for (TIMERNODE* n = mac_timer_list; n; n = n->next)
        if (is_due(now, n->due)) return 1;
    return 0;
}

void mac_post_tick() { PostMessage(nullptr, WM_TICK, 0, 0); }

namespace {

// The 10 ms timer runs while anything is due. A firing with nothing to do gives way to one
// firing at the next due time (a timer, the caret phase), so an idle editor wakes a few times a
// second instead of a hundred; an input event or a new timer brings the 10 ms timer back.
constexpr uint32_t kLongestSleepMs = 1000;
std::function<void()> g_tick_fire;
bool g_tick_sleeping = false;

void arm_tick(double seconds) {
    pf::App& app = pf::App::shared();
    if (mac_tick_timer) app.removeTimer(mac_tick_timer);
    mac_tick_timer = app.addRepeatingTimer(seconds, [] {
        if (g_tick_sleeping) {
            g_tick_sleeping = false;
            arm_tick(0.01);
        }
        if (g_tick_fire) g_tick_fire();
    });
}

void sleep_tick(uint32_t now) {
    uint32_t wait = kCaretBlinkMs + 1 - std::min<uint32_t>(now - mac_caret_time, kCaretBlinkMs);
    for (TIMERNODE* n = mac_timer_list; n; n = n->next) wait = std::min(wait, n->due - now);
    if (wait <= 10) return;
    g_tick_sleeping = true;
    arm_tick(std::min(wait, kLongestSleepMs) / 1000.0);
}

}  // namespace

void mac_tick_start(std::function<void()> fire) {
    g_tick_fire = std::move(fire);
    g_tick_sleeping = false;
    arm_tick(0.01);
}

void mac_tick_hurry() {
    if (!g_tick_sleeping) return;
    g_tick_sleeping = false;
    arm_tick(0.01);
}

void mac_tick_fired() {
    const uint32_t now = GetTickCount();
    if (mac_tick_wanted(now)) mac_post_tick();
    else if (g_tick_fire) sleep_tick(now);
}

void mac_tick() {
    uint32_t now = GetTickCount();

    // The completion popup stays above the frame that owns it.
    if (HWND popup = text_road_or(nullptr, host_roads.completion_popup); popup && popup->nswindow) {
        HWND focus = GetFocus();
        if (!focus || !IsChild(popup, focus)) popup->nswindow->orderFront();
    }

    mac_free_destroyed(now);

    if (now - mac_caret_time > kCaretBlinkMs) {
        mac_caret_time = now;
        if (!text_road_or(0, host_roads.pref, HOSTPREF_CARETBLINKOFF)) {
            mac_caret_phase ^= 1;
            blink_caret(GetFocus());
        }
    }

    // Each due timer fires once. A delivery may add or remove timers, so the walk starts
    // again at the head; the marks skip what this tick has considered already, and timers
    // added meanwhile carry no mark and wait for the next tick.
    for (TIMERNODE* n = mac_timer_list; n; n = n->next) n->mark = 1;
    TIMERNODE* n = mac_timer_list;
    while (n) {
        if (!n->mark) {
            n = n->next;
            continue;
        }
        n->mark = 0;
        if (!is_due(now, n->due)) {
            n = n->next;
            continue;
        }
        n->due = now + static_cast<uint32_t>(n->interval);
        HWND w = n->window;
        if (w->bits2 & WND2_DESTROYED) {
            n = n->next;
            continue;
        }
        if (n->id == kRepaintTimer) {
            PostMessage(w, WM_REPAINT, 0, 0);
            KillTimer(w, kRepaintTimer);
        } else {
            SendMessage(w, WM_TIMER, static_cast<uint64_t>(static_cast<uint32_t>(n->id)), 0);
        }
        n = mac_timer_list;
    }
}

int mac_timer_count(HWND w) {
    int c = 0;
    for (TIMERNODE* n = mac_timer_list; n; n = n->next)
        if (!w || n->window == w) c++;
    return c;
}
