#include "view/viewtimer.h"

#include "text/fileutil.h"
#include "draw/draw.h"
#include "draw/drawpaint.h"
#include "draw/drawprim.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/caretstop.h"
#include "edit/carethit.h"
#include "edit/scrollbar.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/viewop.h"
#include "edit/vsave.h"
#include "edit/vstatus.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "view/imeroads.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/syncolor.h"
#include "view/smartroads.h"
#include "settings/cfgsys.h"
#include "view/ovw.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/outline.h"
#include "ui/proplist.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/align.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewlist.h"
#include "view/viewnotify.h"
#include "frame/indexview.h"
#include "frame/statusbar.h"
#include "markup/heading.h"

VIEWTIMERAPP view_timer_app = {};

namespace {

constexpr uint32_t kKindPropList = 32292632;
constexpr uint32_t kSettingLockMode = 395084957;
constexpr uint32_t kLockShare1 = 846328, kLockShare2 = 671;
constexpr uint32_t kSearchWordTip = 822236098;
constexpr int kQinWordTip = 113;
constexpr uint32_t kRunFkey = 4111, kRunNarrow = 32063592;
constexpr uint32_t kStatusNotify = 10665476;
constexpr int kTextKindTruncTop = 14;

bool free_id(int32_t id) {
    if (id < VT_FIRST || id > VT_LAST) return true;
    switch (id) {
    case 102: case 106: case 113: case 117: case 118: case 121: case 123: case 124: case 129:
    case 130: case 138: case 139: case 142: case 143: case 145: case 149: case 152: case 154:
        return true;
    default: return false;
    }
}

void stop(HVIEW v, int32_t id) {
    if (v->hwnd) KillTimer(v->hwnd, id);
}

void arm(HVIEW v, int32_t id, int32_t ms) {
    if (v->hwnd && !v->notimers) SetTimer(v->hwnd, id, ms);
}

// The pointer in the view window's client coordinates.
POINT pointer_in(HVIEW v) {
    POINT p{};
    GetCursorPos(&p);
    if (v->hwnd) ScreenToClient(v->hwnd, &p);
    return p;
}

// ---- Timer 100 ----

void empty_watch(HVIEW v) {
    if (!v->partnerview || !v->emptywatch) return;
    bool empty = true;
    for (int64_t n = 1; n <= 100; n++) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!r) break;
        if (r->len) {
            empty = false;
            break;
        }
    }
    if (bool(v->rd.overdraw) != empty) {
        v->rd.overdraw = empty ? 1 : 0;
        view_redraw(v);
    }
}

void thin_caret_line(HVIEW v) {
    if (!v->skipthin || !v->text) return;
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    if (!r || r->height != 1) return;
    HTEXT t = v->text;
    int64_t next = text_nextlinelog(t, int64_t(r->pos));
    if (next < 0) return;
    text_setcur(t, next);
    if (!outline_heading_level(t, text_physpos(t, next), nullptr)) caret_sync(v);
}

void idle_tick(HVIEW v) {
    if (v->arrowrepeat || v->busybyte) return;
    HWND w = v->hwnd;
    if (!v->viewready) {
        v->viewready = 1;
        vcmd_send_event(v, VEV_VIEW_READY, 0);
        // A hook may have destroyed the window with the view.
        if (w && w->view != v) return;
        arm(v, VT_TICK, 100);
        if (uint32_t(v->kind) == kKindPropList) view_caret_to_first_item(v);
        frame_refresh_status(v);
        vcmd_send_event(v, VEV_MODIFIED_CHANGED, 0);
        if (w && w->view != v) return;
    }
    if (v->toprow != v->ticktop) {
        v->ticktop = v->toprow;
        vcmd_send_event(v, VEV_TOP_LINE_CHANGED, 0);
        if (w && w->view != v) return;
    }
    if (v->startstate == 1) {
        v->startstate = 2;
        vcmd_send_event(v, VEV_STARTED, 0);
        if (w && w->view != v) return;
    }
    vcmd_send_event(v, VEV_TICK, 0);
    if (w && w->view != v) return;
    if (!v->bglayout && v->text) {
        v->bglayout = 1;
        int64_t laid = layout_extend(v, 0);
        v->bglayout = 0;
        if (laid > 0) view_update_scrollbars(v, 0);
    }
    view_lock_idle_tick(v);
    thin_caret_line(v);
    empty_watch(v);
}

// ---- Timer 101 ----

void auto_scroll(HVIEW v) {
    HWND capture = win_get_capture();
    bool down = GetAsyncKeyState(1) < 0 || GetAsyncKeyState(2) < 0;
    if (!down || !(v->sel.flags & SELF_EXTEND) || view_timer_app.scrollstop ||
        (capture && capture != v->hwnd && !IsChild(capture, v->hwnd))) {
        stop(v, VT_AUTOSCROLL);
        return;
    }
    POINT p = pointer_in(v);
    if (v->vertical) p = POINT{p.y, draw_flip_x(v, p.x)};
    int64_t step = view_timer_app.scrollspeed < 9 ? 2 : 4;
    RECT rc{};
    if (v->hwnd) GetClientRect(v->hwnd, &rc);
    // Across lines the extent is the client height, along lines its width (turned in vertical writing).
    int32_t across = v->vertical ? rc.right - rc.left : rc.bottom - rc.top;
    int32_t along = v->vertical ? rc.bottom - rc.top : rc.right - rc.left;
    vcmd_begin(v);
    v->autoscrolling = 1;
    if (p.y < 0) {
        caret_move_lines(v, -step, 0);
    } else if (p.y > across) {
        caret_move_lines(v, step, 0);
    } else if ((v->numbers && int64_t(p.x) * std::max(v->unitscale, 1) < draw_number_width(v)) || p.x < 0) {
        // The margin's width is in x units, the pointer in pixels.
        caret_step_left(v, CSTEP_INLINE);
        caret_step_left(v, CSTEP_INLINE);
    } else if (p.x > along) {
        caret_step_right(v, CSTEP_INLINE);
        caret_step_right(v, CSTEP_INLINE);
    }
    v->autoscrolling = 0;
    vcmd_end(v, 0);
}

// ---- The other ids ----

void pointer_mark(HVIEW v) {
    stop(v, VT_POINTERMARK);
    if (v->tipwnd || v->role == 36 || v->role == 54) return;
    v->pointermark = 0;
    view_invalidate_line(v, v->caretdisp);
    caret_goto_line(v, 0);
    statmsg_printf(nullptr);
}

void tip_check(HVIEW v) {
    stop(v, VT_TIPCHECK);
    v->tippending = 0;
    if (!v->tipwnd) return;
    POINT p = pointer_in(v);
    if (!view_point_in_client(v->hwnd, int64_t(uint32_t(p.x)) | (int64_t(p.y) << 32))) return;
    if (view_hittest(v, &p, nullptr, 0) != v->caretdisp) {
        DestroyWindow(v->tipwnd);
        v->tipwnd = nullptr;
    }
}

void file_date(HVIEW v) {
    stop(v, VT_FILEDATE);
    if (view_timer_app.modalbusy) {
        arm(v, VT_FILEDATE, 100);
        return;
    }
    win_release_capture();
    vcmd_check_file_date(v, VFD_ACTIVATE);
}

void panes(HVIEW v, int32_t id) {
    stop(v, id);
    if (!view_panes_changed(v, id == VT_PANES1)) return;
    v->panesreload = 1;
    view_reload(v);
    v->panesreload = 0;
}

void file_lock(HVIEW v) {
    stop(v, VT_FILELOCK);
    HTEXT t = v->text;
    if (!t || !text_lock_option(t)) return;
    uint32_t m = uint32_t(cfg_sys_int(kSettingLockMode));
    int mode = m == kLockShare1 ? 1 : m == kLockShare2 ? 2 : 0;
    FINDDATA fd{};
    if (t->filename && file_stat(t->filename, &fd)) text_lock_file(t, mode);
}

void history(HVIEW v) {
    stop(v, VT_HISTORY);
    HTEXT t = v->text;
    // A history list records no history of itself.
    if (t && !t->histlist && t->filename) hist_record_file(t->filename);
}

void word_tip(HVIEW v) {
    stop(v, VT_WORDTIP);
    const VIEWTIMERAPP& a = view_timer_app;
    if (!a.tipenable || a.popupup[0] || a.popupup[1] || v->notip || !view_is_editor_view(v) || !v->text) return;
    POINT p = pointer_in(v);
    int64_t pos = view_pos_from_point(v, &p);
    if (pos == -1 || pos + 1 != v->hoverpos) return;
    HTEXT cond = text_new();
    if (!cond) return;
    text_setcur(v->text, pos);
    if (vcmd_search_from_caret(cond, v, kSearchWordTip)) text_road(smart_roads.build, v, kQinWordTip);
    text_free(cond);
}

void below_caret(HVIEW v) {
    HTEXT t = v->text;
    if (t && t->dockind == kTextKindTruncTop) {
        view_layout_truncate(v, v->toprow);
    } else if (t) {
        const DISPLINE* r = view_line(v, v->caretdisp, 0);
        int64_t next = r ? text_nextlinelog(t, int64_t(r->pos)) : -1;
        if (next >= 0 && next < text_len(t)) {
            int64_t n = view_line_of_pos(v, next);
            if (n > 0) view_layout_truncate(v, n);
        }
    }
    view_redraw(v);
    stop(v, VT_BELOWCARET);
}

void hover_store(HVIEW v) {
    stop(v, VT_HOVER);
    POINT p{};
    GetCursorPos(&p);
    v->hoverptx = p.x;
    v->hoverpty = p.y;
    arm(v, VT_HOVERTIP, 300);
    view_timer_app.hoverarmed = 1;
}

void hover_tip(HVIEW v) {
    stop(v, VT_HOVERTIP);
    if (!v->hoverwatch || !view_timer_app.hoverarmed || !v->hwnd) return;
    POINT p{};
    GetCursorPos(&p);
    if (p.x == v->hoverptx && p.y == v->hoverpty) PostMessage(v->hwnd, WM_VIEWOP, VIEWOP_HOVER_TIP, 0);
}

void reload(HVIEW v) {
    if (!v->reloadreq) return;
    stop(v, VT_RELOAD);
    v->reloadreq = 0;
    v->reloadguard ^= 1;
    view_reload(v);
    v->reloadguard ^= 1;
}

void arrow_repeat(HVIEW v, int32_t id) {
    if (GetAsyncKeyState(1) >= 0) {
        v->arrowrepeat = 0;
        stop(v, id);
        return;
    }
    if (!v->arrowrepeat) {
        v->arrowrepeat = 2;
        return;
    }
    caret_scrollbar(v, id == VT_ARROWUP ? 1 : 2, 0, 4);
}

void lineless_paint(HVIEW v) {
    v->deferpending = 0;
    stop(v, VT_LINELESS);
    if (!v->hwnd) return;
    v->rd.nolinetext = 1;
    draw_paint(v, PAINT_ALL);
    v->rd.nolinetext = 0;
}

void run(HVIEW v, int32_t id) {
    HWND w = v->hwnd;
    switch (id) {
    case VT_FIRST: stop(v, id); break;
    case VT_TICK: idle_tick(v); break;
    case VT_AUTOSCROLL: auto_scroll(v); break;
    case VT_RELAYOUT:
        if (v->relayoutguard) break;
        v->relayoutguard = 1;
        view_layout_more(v, 0);
        // The shown rows line their cells up at once; the rest catches up on the alignment timer.
        view_align_visible(v);
        v->relayoutguard = 0;
        break;
    case VT_ALIGN: view_align_tick(v); break;
    case VT_COLOR: syn_color_step(v); break;
    case VT_POINTERMARK: pointer_mark(v); break;
    case VT_LISTTRACK:
        stop(v, id);
        view_list_command(v, LIST_CMD_TRACK);
        break;
    case VT_TIPCHECK: tip_check(v); break;
    case VT_LISTREFRESH: view_list_command(v, LIST_CMD_REFRESH); break;
    case VT_STATECHANGED:
        stop(v, id);
        vcmd_send_event(v, VEV_STATE_CHANGED, 0);
        break;
    case VT_FILEDATE: file_date(v); break;
    case VT_PANES1:
    case VT_PANES2: panes(v, id); break;
    case VT_SCROLLBARS: view_update_scrollbars(v, 0); break;
    case VT_FILELOCK: file_lock(v); break;
    case VT_HISTORY: history(v); break;
    case VT_PREANALYSE:
        // Resting means not composing: the composition's paragraph is the typing's to analyse.
        if (view_timer_app.preanalysis && !v->arrowrepeat && !v->busybyte && !v->hexbytes && !v->imestate &&
            !text_road_or(0, ime_roads.candwin_open))
            text_road(ime_roads.idle_analysis, v);
        break;
    case VT_OUTLINESYNC:
        view_redraw(v);
        outline_sync_caret(v);
        stop(v, id);
        break;
    case VT_OUTLINEREFRESH: outline_docs_refresh(v, 0); break;
    case VT_OUTLINEFOLLOW: index_refresh(v); break;
    case VT_IMEHELD:
        stop(v, id);
        text_road(ime_roads.repost_key, v);
        break;
    case VT_REDRAW: view_redraw(v); break;
    case VT_INPUT:
        stop(v, id);
        if (v->inputpending) {
            v->inputpending = 0;
            text_road(smart_roads.build, v, 0);
        }
        break;
    case VT_INPUTNOW:
        stop(v, id);
        text_road(smart_roads.build, v, 1);
        break;
    case VT_CHANGEFREEZE:
        stop(v, id);
        if (v->changefreeze) {
            v->changefreeze = 0;
            view_lock_redraw(v, VLR_END);
        }
        break;
    case VT_ARROWUP:
    case VT_ARROWDOWN: arrow_repeat(v, id); break;
    case VT_LINELESS: lineless_paint(v); break;
    case VT_OVWHIGHLIGHT:
        stop(v, id);
        if (ovw_bulk_arm(v)) vcmd_send_event(v, VEV_MODIFIED_CHANGED, 0);
        break;
    case VT_WORDTIP: word_tip(v); break;
    case VT_BELOWCARET: below_caret(v); break;
    case VT_HOVER: hover_store(v); break;
    case VT_HOVERTIP: hover_tip(v); break;
    case VT_RELOAD: reload(v); break;
    case VT_SETINFO: stop(v, id); break;
    case VT_STATUS:
        stop(v, id);
        if (w) PostMessage(w, WM_ASYNCNOTIFY, kStatusNotify, 0);
        break;
    case VT_FKEYBAR:
        stop(v, id);
        vcmd_fkey_bar(v, 0);
        break;
    case VT_DEFERREDSCROLL: caret_scroll_timer(v); break;
    case VT_RUN4111:
        stop(v, id);
        vcmd_send_event(v, VIEWOP_RUN_COMMAND, kRunFkey);
        break;
    case VT_IMEPARA:
        stop(v, id);
        text_road(ime_roads.learn_caret_para, v);
        break;
    case VT_RUNNARROW:
        stop(v, id);
        vcmd_send_event(v, VIEWOP_RUN_COMMAND, kRunNarrow);
        break;
    default: break;
    }
}

// A step of numbering the lines up to the caret, about 15 ms, so that keys and paints go on between
// the steps; once the caret's line has its number the status shows it.
void count_lines(HVIEW v) {
    const int64_t at = caret_offset(v);
    const int r = v->text && at >= 0 ? text_linetab_step(v->text, at, 15) : -1;
    if (r == 0) return;
    stop(v, VT_LINECOUNT);
    if (r > 0) vcmd_update_status(v);
}

// Ids whose work needs no window: a bare record aligns its columns directly.
bool needs_window(int32_t id) { return id != VT_ALIGN; }

}  // namespace

void view_md_refresh(tagTEXT* t) {
    if (!t) return;
    for (HVIEW v = t->view; v; v = v->nextview)
        if (v->markdown && !v->freeze && v->hwnd && !v->notimers) SetTimer(v->hwnd, VT_BELOWCARET, 100);
}

void view_timer(HVIEW v, int32_t id) {
    if (v && id == VT_LINECOUNT) {
        count_lines(v);
        return;
    }
    if (!v || free_id(id)) return;
    if (!v->hwnd && needs_window(id)) return;
    HWND w = v->hwnd;
    HTEXT t = v->text;
    // The text may go with the view while the job runs; a reference keeps the cursor's owner.
    if (t) text_addref(t);
    int64_t cur = t ? text_getcur(t) : 0;
    run(v, id);
    if (t) {
        bool alive = !w || w->view == v;
        if (!alive || v->text == t) text_setcur(t, cur);
        text_free(t);
    }
}

int32_t view_autoscroll_period() {
    int32_t s = view_timer_app.scrollspeed;
    return s > 9 ? 5 : (10 - s) * 5;
}

void view_autoscroll_start(HVIEW v) {
    if (!v || !v->hwnd || v->printjob || v->previewbyte || view_timer_app.scrollstop) return;
    arm(v, VT_AUTOSCROLL, view_autoscroll_period());
}

void view_reload_later(HVIEW v) {
    if (!v) return;
    v->reloadreq |= 1;
    arm(v, VT_RELOAD, 10);
}

void view_file_lock_later(HVIEW v) {
    if (!v || !v->text || v->text->hfile || !text_lock_option(v->text)) return;
    arm(v, VT_FILELOCK, 2000);
}
