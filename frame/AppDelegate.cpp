// The application delegate: start-up, files from the system, reopen and termination.
#include "frame/AppDelegate.h"

#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "frame/hist.h"
#include "base/datetime.h"
#include "base/mem.h"
#include "text/winfile.h"
#include "frame/app.h"
#include "frame/appcmd.h"
#include "frame/apptarget.h"
#include "frame/frame.h"
#include "frame/mailroads.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/sound.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/timer.h"
#include "markup/cond.h"
#include "view/imeroads.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "view/smartroads.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/mtimer.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "ui/window.h"
#include "view/view.h"

AppDelegate* mac_app_delegate = nullptr;

namespace {

constexpr uint64_t kViewOpStartUp = 425525;
constexpr uint64_t kStartCommand = 1158216340;

void step(const char* name) {
    if (mac_startup_trace) mac_startup_trace(name);
}

}  // namespace

// ---------------- start-up ----------------

void AppDelegate::didFinishLaunching() {
    step("record delegate and UI thread");
    mac_app_delegate = this;
    mac_ui_thread = thr_self();

    step("queue lock");  // no message may be posted before this
    mac_msg_init();

    step("hide template window");
    if (window_) window_->orderOut();

    step("configuration location");
    cfg_program_flags |= CFG_PF_USERCFG;

    step("chr_init");
    chr_init();
    step("time_init");
    time_init();

    step("text_poolinit");
    text_poolinit();
    text_module_init();
    step("ime_module_init");
    text_road(ime_roads.module_init);
    step("view_register_class");
    view_register_class();

    step("status and trace texts");
    if (win_status_text) text_free(win_status_text);
    if (win_trace_text) text_free(win_trace_text);
    win_status_text = text_new();
    win_trace_text = text_new();
    tobj_setstr(win_trace_text, TP_FILENAME, "qkcfg://idREPORT.txt");

    step("app_setup");
    app_set_ui_state(uint16_t(app_ui_state() | 0x2));
    int firstRun = app_setup(1);

    step("mtimer_start");
    mtimer_start();

    step("tick timer");
    mac_tick_start([this] { timerPostMessage(); });

    step("command line");
    if (HTEXT cmd = mac_command_line()) {
        uint16_t* wide = code_mbtowdupn(text_cstr(cmd), -1);
        app_run_process_cmdline(wide, 1, 1);
        mem_free(wide);
        text_free(cmd);
    } else {
        app_run_process_cmdline(nullptr, 1, 1);
    }

    step("main timer start-up operation");
    PostMessage(win_mtimer_window, WM_VIEWOP, kViewOpStartUp, 0);
    // Until the main timer window handles it, the settings cache goes off here.
    if (!win_mtimer_window) cfg_cache_off();

    step("start command");
    if (firstRun) PostMessage(GetFocus(), WM_DOCOMMAND, kStartCommand, 0);

    step("mouse-moved monitor");
    mac_mouse_monitoring = 1;

    step("first frame");
    mac_first_frame = win_open_first_frame();
    if (mac_first_frame) {
        frame_count_add(-1);
        dlg_new_pane(mac_first_frame);
        SIZE empty{};
        win_show_placed(mac_first_frame, &empty);
        // Placed at no size the first frame would show nothing; a window system without empty
        // windows would map it whole, so its start-up commands leave it hidden.
        app_frame_started(mac_first_frame, APP_SHOW_KEEP);
    }

    step("launch done");
    mac_launch_done = 1;
}

void AppDelegate::timerPostMessage() { mac_tick_fired(); }

// ---------------- files from the system, reopen, resign ----------------

void AppDelegate::openFiles(const std::vector<pf::Utf8>& paths) {
    if (!mac_launch_done) {
        // The command line carries the launch's files already.
        if (HTEXT cmd = mac_command_line()) {
            text_free(cmd);
            return;
        }
    }
    std::string lines;
    for (const pf::Utf8& p : paths) lines += p + "\n";
    HTEXT t = mac_text_from_utf8(lines);
    if (!t) return;
    // The dispatcher opens each line and releases the receiver's reference.
    text_addref(t);
    mac_post_message(nullptr, WM_RUNCMDLINES, 0, reinterpret_cast<int64_t>(t), 1);
    text_free(t);
}

bool AppDelegate::shouldHandleReopen(bool hasVisibleWindows) {
    if (hasVisibleWindows) {
        bool framed = false;
        for (HWND w = app_first_window(); w && !framed; w = app_next_window(w)) framed = frame_find(w) != nullptr;
        if (framed) {
            for (HWND w = app_first_window(); w; w = app_next_window(w)) {
                if (w == mac_first_frame || w == mac_fkey_guide_frame) continue;
                ShowWindow(w, 5);
                break;
            }
            return true;
        }
    }
    app_open_file(nullptr, nullptr);
    return true;
}

void AppDelegate::willResignActive() {
    tip_printf(nullptr);
    statmsg_printf(nullptr);
}

void AppDelegate::audioPlayerDidFinishPlaying(bool successfully) {
    mac_sound_tell_finished(successfully);
}

// ---------------- termination ----------------

bool AppDelegate::shouldTerminate() {
    HWND frameOfFocus = nullptr;
    if (HWND focus = GetFocus()) {
        frameOfFocus = win_get_frame(focus);
        EDITFRAME* rec = frameOfFocus ? frame_find(frameOfFocus) : nullptr;
        if (rec && !frame_query_close(rec, 0)) return false;
    }
    // Closing one window may destroy others: take the list first. A save prompt may stay open
    // longer than destroyed records are kept, so the tick may free any of these meanwhile: they
    // are held as handles and read only while IsWindow, which walks the live list, finds them.
    std::vector<HWND> windows;
    for (HWND w = app_first_window(); w; w = app_next_window(w)) windows.push_back(w);
    for (HWND w : windows) {
        if (w == frameOfFocus || !IsWindow(w)) continue;
        EDITFRAME* rec = frame_find(w);
        if (rec && !frame_query_close(rec, 0)) return false;
    }
    for (HWND w : windows) {
        if (!IsWindow(w) || w == mac_fkey_guide_frame || frame_find(w)) continue;
        w->bits2 &= ~WND2_CLOSED;
        CallWindowProc(w, WM_CLOSE, 0, 0, 0);
        // A record freed inside its own WM_CLOSE belonged to a window that is gone: it closed.
        if (!IsWindow(w) && !mac_is_destroyed_record(w)) continue;
        if (!(w->bits2 & WND2_CLOSED)) return false;
    }
    return true;
}

void AppDelegate::willTerminate() {
    mac_sync_delivery = 1;
    // The conditions are written before the histories are erased for privacy, so the erasing
    // reduces what was just written.
    search_save_cond(0);
    hist_exit();
    // A collection still running is stopped first: the completion table is its too.
    text_road(smart_roads.quit);
    text_road(mail_roads.upload_stop);
}

// ---------------- events ----------------

bool AppDelegate::filterEvent(const pf::AppEvent& e) { return MyApplication::shared().sendEvent(e); }
