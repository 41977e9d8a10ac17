#include "view/redraw.h"

#include <climits>

#include "text/recfield.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/timer.h"
#include "text/text.h"
#include "edit/caret.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "draw/drawpaint.h"
#include "edit/caretscroll.h"
#include "view/layout.h"
#include "view/viewkind.h"

namespace {
constexpr uint32_t kKindColorRules = 5754798;
}

void view_lock_redraw(HVIEW v, int flags) {
    if (!v) return;
    if (flags & VLR_BEGIN) {
        if (v->redrawlock == 0) {
            v->keepcaret = (flags & VLR_KEEPCARET) ? 1 : 0;
            if (v->keepcaret) {
                v->keptoffset = caret_offset(v);
                v->keptrow = caret_row(v);
            }
        }
        if (flags & VLR_IDLE) {
            if (!v->idlelock) {
                v->idlelock = 1;
                v->redrawlock = (v->redrawlock + 1) & 0xFF;
            }
            return;
        }
        v->redrawlock = (v->redrawlock + 1) & 0xFF;
        if (v->paintstate) v->paintstate = 2;
        return;
    }
    if (v->redrawlock <= 0) return;
    if (v->keepcaret && v->redrawlock == 1) {
        // The remembered offset may be gone with the text after it: the caret goes to the end.
        if (!text_setcur(v->text, v->keptoffset)) text_gotoend(v->text);
        caret_sync(v);
        caret_set_row(v, v->keptrow);
        v->keepcaret = 0;
    }
    if (--v->redrawlock == 0 && !(flags & VLR_NOREDRAW) && !v->noredrawunlock) view_redraw(v);
}

void view_lock_idle_tick(HVIEW v) {
    if (!v || !v->idlelock) return;
    v->idlelock = 0;
    view_lock_redraw(v, VLR_END);
}

void view_redraw(HVIEW v) {
    if (!v) return;
    v->repaintreq = 0;
    if (view_is_list_kind(v)) view_line(v, INT32_MAX, !v->freeze);
    if (uint32_t(v->kind) == kKindColorRules && v->hwnd && v->text) {
        uint32_t c = uint32_t(rec_getint(v->text, 23512) & 0xFF) | uint32_t(rec_getint(v->text, 12603794) & 0xFF) << 8 |
                     uint32_t(rec_getint(v->text, 117401) & 0xFF) << 16;
        if (rec_hasfield(v->text, 2260513, REC_IDKEY | REC_INT)) c |= uint32_t(rec_getint(v->text, 2260513) & 0xFF) << 24;
        mac_set_window_option(v->hwnd, 207155279, c);
        if (v->colorpreview) {
            mac_set_window_option(v->hwnd, 207157230, c);
            mac_set_window_option(v->hwnd, 217535454, 1);
        }
    }
    if (!v->printdc || v->forcescreen) {
        if (v->hwnd) InvalidateRect(v->hwnd, nullptr);
        caret_show(v);
    } else {
        draw_paint(v, 0);
    }
    if (!v->printjob && v->kind == 0 && layout_text_styled(v->text) && !v->deferoff) {
        v->deferpending = 1;
        if (v->hwnd) SetTimer(v->hwnd, VIEW_TIMER_DEFERPAINT, 1);
    }
}
