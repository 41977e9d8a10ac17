// Frame benchmarks on the headless backend: the window layer set up as at start-up, the main
// view of a frame window, and whether a text line was drawn into a view since the draw records
// were cleared, and a frame shown until that line is drawn.
#pragma once
#include "frame/AppDelegate.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/timer.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "frame/editframe.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"

// The window layer with posted messages draining on the headless loop, as at start-up; the
// delegate must outlive the benchmark's frames.
inline void bench_frame_setup(AppDelegate& delegate) {
    cfg_sys_reset();
    mac_msg_init();
    mac_ui_thread = thr_self();
    view_register_class();
    win_register_classes();
    HTEXT prefs = text_new();
    cfg_prefs_load(prefs);
    text_free(prefs);
    pf::App::shared().setDelegate(&delegate);
    pf::App::shared().addRepeatingTimer(0.01, mac_post_tick);
}

inline HVIEW bench_main_view(HWND w) {
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (HVIEW v = view_of_window(c); v && v->ctrlid == ID_MAINVIEW) return v;
        if (HVIEW v = bench_main_view(c)) return v;
    }
    return nullptr;
}

inline bool bench_painted(HVIEW v) {
    if (!v || !v->hwnd || !v->hwnd->nsview) return false;
    const pf::View* nv = v->hwnd->nsview;
    for (const pf::DrawRecord& d : pf::headless()->drawCalls())
        if (d.kind == pf::DrawRecord::TextLine && d.view == nv) return true;
    return false;
}

// The frame window shown and the time stepped until its main view has drawn a text line; that
// view, or null when it never did.
inline HVIEW bench_show_until_painted(HWND w) {
    if (!IsWindowVisible(w)) ShowWindow(w, SW_SHOWNORMAL);
    HVIEW v = nullptr;
    for (int i = 0; i < 1000 && !bench_painted(v); i++) {
        pf::headless()->advance(10);
        if (!v) v = bench_main_view(w);
    }
    return bench_painted(v) ? v : nullptr;
}
