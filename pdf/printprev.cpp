#include "pdf/printprev.h"

#include <algorithm>

#include "draw/drawpaint.h"
#include "draw/drawprim.h"
#include "draw/drawsheet.h"
#include "edit/caret.h"
#include "edit/caretdate.h"
#include "edit/caretscroll.h"
#include "edit/vcmd.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "settings/printset.h"
#include "pdf/pdfwrite.h"
#include "text/text.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/geom.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewtimer.h"

namespace {
constexpr uint32_t kOpTitle = 34038581;  // view operation: the frame renews its title
}  // namespace

namespace {

// The client's width and height as the view sees them (a vertical window answers them turned).
void client(HVIEW v, int32_t* w, int32_t* h) {
    RECT r{};
    if (v->hwnd) GetClientRect(v->hwnd, &r);
    *w = r.right - r.left;
    *h = r.bottom - r.top;
    if (v->hwnd && (v->hwnd->bits2 & WND2_VERTICAL)) std::swap(*w, *h);
}

bool visible(const DISPLINE* r) { return r && !(r->flags & DLF_HIDDEN); }

// Lines the page layout shows from the top line.
int64_t shown_lines(HVIEW v) { return std::max<int64_t>(draw_paint(v, PAINT_COUNT), 1); }

}  // namespace

int32_t print_default_zoom(HVIEW v) { return v && v->screenprinter ? 500 : 150; }

int32_t print_fit_zoom(HVIEW v, int mode) {
    if (!v) return 0;
    int32_t w = 0, h = 0;
    client(v, &w, &h);
    int32_t avail = mode == 0 ? w : mode == 1 ? h - draw_top_offset(v) : GetSystemMetrics(9);
    const int32_t page = mode == 0 ? pdf_page_width(v) : pdf_page_height(v);
    avail = std::max(avail - 10, 0);
    if (page <= 0) return 100;
    return std::max(int32_t(int64_t(avail) * 1000 / page), 3);
}

void print_set_zoom(HVIEW v, int32_t permille) {
    if (!v || !v->pagelayout) return;
    v->printzoom = std::max(permille, v->pdfout ? 1 : 3);
    if (v->hwnd) mac_set_window_option(v->hwnd, 841829, v->printzoom);
    RECT area{};
    view_text_area(v, &area);
    v->toprow = 1;
    v->scrollx = v->scrolly = 0;
    v->vc.toppx = 0;
    draw_page_tops(v);
    view_redraw(v);
    caret_sync(v);
    if (v->hwnd) mac_set_update_rect(v->hwnd, nullptr);
}

void print_zoom_fit(HVIEW v) {
    if (!v || !v->pagelayout) return;
    if (int32_t z = print_fit_zoom(v, 1)) print_set_zoom(v, z);
}

int32_t print_preview_zoom(HVIEW v) {
    const int32_t z = print_fit_zoom(v, 2);
    return z ? z : print_default_zoom(v);
}

void print_toggle_preview(HVIEW v) {
    if (!v || !v->text) return;
    const int64_t offset = text_getcur(v->text);
    view_lock_redraw(v, VLR_BEGIN);
    text_rewind(v->text);
    caret_sync(v);
    const bool entering = !v->pagelayout;
    if (!entering) {
        print_dc_release(v);
        if (v->pdfpreview) v->pdfout = v->pdfpreview = 0;
        v->pagelayout = 0;
        v->rd.printpreview = 0;
        v->forcescreen = 0;
        v->previewbyte = 0;
        v->rd.fixedlines = 0;
        v->rd.twopages = 0;
        v->spread = 0;
        v->rd.leftmargin = v->rd.topmargin = 0;
        v->columns = 1;
        if (v->hwnd) mac_set_window_option(v->hwnd, 841829, draw_zoom_permille(v));
        view_apply_settings(v, 0);
    } else {
        print_dc_acquire(v);
        v->pagelayout = 1;
        v->rd.printpreview = 1;
        // The preview is drawn on screen through the window, though it holds a printer context.
        v->forcescreen = 1;
        v->previewbyte = 1;
        v->printzoom = print_default_zoom(v);
        view_apply_settings(v, 0);
        const int32_t fit = print_fit_zoom(v, 1);
        print_set_zoom(v, fit ? fit : print_default_zoom(v));
    }
    v->toprow = 1;
    v->scrollx = v->scrolly = 0;
    v->vc.toppx = 0;
    if (!text_setcur(v->text, offset)) text_gotoend(v->text);
    caret_sync(v);
    if (!entering) {
        caret_center(v);
        if (v->hwnd && !v->previewbyte) SetTimer(v->hwnd, VT_PANES1, 100);
    }
    view_lock_redraw(v, VLR_END);
    vcmd_send_event(v, PRINT_PREVIEW_EVENT, 0);
    // The frame's title and tool bar follow the mode (the preview has a bar of its own).
    if (v->hwnd) PostMessage(v->hwnd, WM_VIEWOP, kOpTitle, 0);
    if (entering && v->screenprinter && !v->pdfout) {
        if (print_settings_int(v, PS_SCREEN))
            statmsg_printf("%s", "\x89\xE6\x96\xCA\x83v\x83\x8A\x83\x93\x83^");
        else
            statmsg_printf("%s", "\x83v\x83\x8A\x83\x93\x83^\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1");
    }
}

int print_line_starts_page(HVIEW v, int64_t n) {
    if (!v || n < 1 || !visible(view_line(v, n, 1))) return 0;
    const int32_t top = v->toprow;
    const int64_t t = caret_page_top(v, n, CPT_FROMTOP);
    v->toprow = top;
    return t == n ? 1 : 0;
}

void print_preview_goto(HVIEW v, int64_t line, int32_t hscroll) {
    if (!v || line < 1) return;
    view_lock_redraw(v, VLR_BEGIN);
    v->caretdisp = int32_t(line);
    v->vc.column = 0;
    caret_to_text(v);
    v->scrollx = hscroll;
    // The page that holds the line is the one shown.
    const int64_t top = caret_page_top(v, line, CPT_FROMTOP);
    v->toprow = int32_t(std::max<int64_t>(top, 1));
    v->vc.toppx = 0;
    view_lock_redraw(v, VLR_END);
    view_redraw(v);
}

int print_preview_cmd(HVIEW v, uint32_t cmd) {
    if (!v || !v->pagelayout) return 0;
    const int32_t def = print_default_zoom(v);
    const int32_t z = v->printzoom ? v->printzoom : def;
    switch (cmd) {
    case PRINT_NEXT_PAGE: {
        const int64_t top = std::max<int32_t>(v->toprow, 1), end = top + shown_lines(v);
        int64_t to = top;
        for (int64_t n = std::max<int64_t>(v->caretdisp, 1) + 1; n <= end && view_line(v, n, 1); n++)
            if (print_line_starts_page(v, n)) {
                to = n;
                break;
            }
        print_preview_goto(v, to, 0);
        return 1;
    }
    case PRINT_PREV_PAGE: {
        for (int64_t n = int64_t(v->caretdisp) - 1; n >= 1; n--)
            if (print_line_starts_page(v, n)) {
                print_preview_goto(v, n, 0);
                break;
            }
        return 1;
    }
    case PRINT_ZOOM_IN: print_set_zoom(v, v->pdfout ? z + 1 : z + def / 10); return 1;
    case PRINT_ZOOM_OUT: print_set_zoom(v, v->pdfout ? std::max(z - 1, 1) : std::max(z - def / 10, 10)); return 1;
    case PRINT_ZOOM_FIT: {
        const int32_t w = print_fit_zoom(v, 0), h = print_fit_zoom(v, 1);
        const int32_t lo = std::min(w, h), hi = std::max(w, h);
        print_set_zoom(v, z == lo ? hi : lo);
        return 1;
    }
    default: return 0;
    }
}
