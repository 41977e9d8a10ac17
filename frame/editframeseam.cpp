#include "frame/editframeseam.h"

#include <cstdlib>

#include "frame/editframe.h"
#include "host/geom.h"
#include "host/winmsg.h"
#include "text/text.h"

int frame_kind_placement(EDITFRAME*, int) { return 0; }

void frame_menubar_flag(EDITFRAME*) {}

int frame_border_style(EDITFRAME* frame, int) { return frame && (frame->flags & EF_BORDERLESS) ? 1 : 0; }

void frame_status_strip(HWND) {}

void frame_startup_hook(HWND) {}

int frame_toolbar_update(EDITFRAME*, HTEXT, int) { return 0; }

int64_t tabview_hook(HWND, uint32_t msg, uint64_t, int64_t, void* data) {
    if (msg == WM_DESTROY && data) {
        auto* d = static_cast<TABVIEWDATA*>(data);
        text_free(d->autosave);
        std::free(d->line_buf);
        std::free(d->explorer_entry);
        std::free(d);
    }
    return 0;
}

int frame_fit_to_view(EDITFRAME*) { return 0; }

void outline_focus_headlist(HVIEW) {}

void frame_rect_save(EDITFRAME* frame, int32_t* rect) {
    RECT r{};
    if (!frame || !rect || !GetWindowRect(frame->window, &r)) return;
    rect[0] = r.left, rect[1] = r.top, rect[2] = r.right, rect[3] = r.bottom;
}
