#include "frame/app.h"

#include "host/wnd.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "ui/window.h"

// Of the set-up only the preferences stand yet: no version is stored and no macro library
// exists, so nothing is reset or compiled.
int app_setup(int) {
    HTEXT rec = cfg_sys_record();
    cfg_prefs_load(rec);
    text_free(rec);
    return 0;
}

int app_run_process_cmdline(const uint16_t*, int, int) { return 0; }

HWND app_open_line(const void*, const void*, int) { return nullptr; }

HWND app_open_file(const void*, const void*) { return nullptr; }

void app_frame_started(HWND, uint32_t) {}

namespace {
int is_editor_window(HWND w) {
    return (w->style & WND_STYLE_TOPLEVEL) && !(w->bits2 & WND2_DESTROYED) && w->nswindow && win_is_frame_class(w);
}
}  // namespace

HWND app_next_window(HWND w) {
    for (HWND n = w ? w->next : nullptr; n; n = n->next)
        if (is_editor_window(n)) return n;
    return nullptr;
}

HWND app_first_window() {
    HWND w = mac_window_list;
    if (w && is_editor_window(w)) return w;
    return app_next_window(w);
}

// ---- Pending key prefix (key tables) ----

HWND app_keyprefix_window = nullptr;

void app_keyprefix_mark(HWND w, int flag) {
    app_keyprefix_window = flag ? w : nullptr;
}
