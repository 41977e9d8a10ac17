#include "frame/editframeseam.h"

#include <cstdlib>

#include "frame/editframe.h"
#include "host/geom.h"
#include "host/winmsg.h"
#include "frame/textcode.h"
#include "text/text.h"
#include "view/dizaro.h"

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

int frame_linked_cmd(EDITFRAME*, uint32_t, int64_t) { return 0; }
int frame_app_cmd(EDITFRAME*, uint32_t, int64_t) { return 0; }
int frame_view_cmd(EDITFRAME*, HVIEW, uint32_t, int64_t) { return 0; }
void frame_outline_pane(EDITFRAME*, HVIEW, uint32_t, int) {}
uint32_t outline_state_cmd(uint32_t state) { return state; }
uint32_t frame_pane_placement(EDITFRAME*, HVIEW, HVIEW) { return 0; }
void pane_set_percent(EDITFRAME*, HVIEW, int32_t) {}
void frame_search_next_tab(EDITFRAME*, uint32_t) {}
void frame_mark_other_tabs(EDITFRAME*) {}
void frame_title_update(EDITFRAME*) {}
void frame_bars_rebuild(EDITFRAME*) {}
void frame_list_tabs(HWND, int, HTEXT, uint32_t) {}
void mbx_special_cleanup(const char*, uint32_t) {}

int view_reload_file(HVIEW view, int64_t code, int64_t) {
    if (!view || !view->text || code < 0) return 0;
    return text_reload_code(view->text, uint32_t(code), 3);
}

void print_preview_refresh(HVIEW) {}
