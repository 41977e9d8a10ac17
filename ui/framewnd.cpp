#include "settings/cfgstyle.h"
#include "ui/framewnd.h"

#include <cstdlib>
#include <cstring>

#include "base/mem.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "frame/app.h"
#include "frame/appcmd.h"
#include "frame/frame.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/textout.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/mtimer.h"
#include "ui/textpane.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "markup/cond.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/view.h"
#include "view/viewpane.h"

int frame_count = 0;
uint32_t app_state = 0;
int32_t frame_panel_default = -1;

void frame_count_add(int n) { frame_count += n; }

namespace {

constexpr uint32_t kCreated = 211866917, kFullNotice = 1089996, kSettingsChanged = 191806999;
constexpr uint32_t kState = 1231926319, kCmdLine = 264567, kCmdLine2 = 9524440;
constexpr uint32_t kStateMax = 16908, kStateMax2 = 4041, kStateMulti = 22831065;
constexpr uint32_t kBorder = 0x800000;

WINFRAMEPROC g_frameforkind = nullptr;

uint32_t full_mode(const FRAMEINFO* r) { return (r->flags & FI_FULLMODE) >> FI_FULLMODE_SHIFT; }
uint32_t show_state(const FRAMEINFO* r) { return (r->flags & FI_SHOWSTATE) >> FI_SHOWSTATE_SHIFT; }
void set_full_mode(FRAMEINFO* r, uint32_t m) { r->flags = (r->flags & ~FI_FULLMODE) | ((m & 3) << FI_FULLMODE_SHIFT); }
void set_show_state(FRAMEINFO* r, uint32_t s) {
    r->flags = (r->flags & ~FI_SHOWSTATE) | ((s & 3) << FI_SHOWSTATE_SHIFT);
}

bool is_hook_msg(uint32_t msg) {
    return (msg >= WM_HOOKSETFLAG && msg <= WM_HOOKREMOVE) || (msg >= WM_HOOKDATA && msg <= WM_ALLOCID2) ||
           msg == WM_HOOKPCODE;
}

bool editor_frames_left() {
    for (HWND w = app_first_window(); w; w = app_next_window(w))
        if (frame_find(w)) return true;
    return false;
}

void hline(HDC dc, int y, int width, HPEN pen) {
    SelectObject(dc, pen);
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, width, y);
}

// The frame's own drawing into a device context of its client size. The border goes first:
// this platform's rectangles stand two rows higher than their top, and the separator lines
// must stay on top of the border band next to them.
void paint_parts(HWND w, FRAMEINFO* r, HDC dc) {
    RECT rc{};
    GetClientRect(w, &rc);
    if (r->flags & FI_SEPARATORS) {
        HWND c = frame_content_child(w);
        if (c) {
            SelectObject(dc, win_stock_pen());
            HBRUSH b = CreateSolidBrush(GetSysColor(4));
            HGDIOBJ old = SelectObject(dc, b);
            RECT cr{};
            win_get_rect_in_parent(c, &cr);
            const int t = 3 * win_ui_size_pt(), a = t / 2, e = t - a;
            Rectangle(dc, cr.left - a, cr.top - a, cr.right + e + 1, cr.top + 1);
            Rectangle(dc, cr.left - a, cr.bottom, cr.right + e + 1, cr.bottom + e + 1);
            Rectangle(dc, cr.left - a, cr.top - a, cr.left + 1, cr.bottom + e + 1);
            Rectangle(dc, cr.right, cr.top - a, cr.right + e + 1, cr.bottom + e + 1);
            win_select_back(dc, old, b);
            DeleteObject(b);
        }
    }
    if (r->sep_menu_y || r->sep_status_y) {
        HPEN p1 = CreatePen(0, 1, GetSysColor(1)), p2 = CreatePen(0, 1, GetSysColor(2)),
             p4 = CreatePen(0, 1, GetSysColor(4));
        if (r->sep_menu_y) {
            const bool body = dlg_get_panerec(frame_get_viewwnd(w)) != nullptr;
            hline(dc, r->sep_menu_y, rc.right, body ? p4 : p1);
            hline(dc, r->sep_menu_y + 1, rc.right, body ? p4 : p2);
        }
        if (r->sep_status_y) {
            hline(dc, r->sep_status_y, rc.right, p1);
            hline(dc, r->sep_status_y + 1, rc.right, p2);
        }
        SelectObject(dc, win_stock_pen());
        DeleteObject(p1);
        DeleteObject(p2);
        DeleteObject(p4);
    }
}

void paint(HWND w, FRAMEINFO* r) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    paint_parts(w, r, dc);
    EndPaint(w, &ps);
}

void activate(HWND w, FRAMEINFO* r, uint64_t wparam, int64_t lparam) {
    const uint32_t how = uint32_t(wparam & 0xFFFF);
    HWND other = reinterpret_cast<HWND>(lparam);
    if (how) {
        r->activated_tick = GetTickCount();
        if (how == 2) win_prefilter_keyinput = 0;
        else if (!win_is_frame_class(other)) win_prefilter_keyinput = 1;
        if (HWND band = GetDlgItem(w, ID_BAND)) PostMessage(band, WM_ASYNCNOTIFY, 520602, 0);
        app_state = how == 2 ? (app_state | 0x20) : (app_state & ~0x20u);
    } else {
        if (tip_window) SetTimer(tip_window, 99, 100);
        if (!(app_state & 0x200) && !win_class_is(other, u"TEXTMENUBASE")) menu_close_any(0);
    }
}

void state_request(HWND w, FRAMEINFO* r, uint32_t state) {
    if (full_mode(r)) {
        uint32_t style = uint32_t(GetWindowLong(w, GWL_STYLE));
        set_full_mode(r, 0);
        SendMessage(w, WM_CHILDNOTIFY, kFullNotice, 0);
        if (!(r = win_get_framerec(w))) return;
        if (!(r->flags & FI_BARE)) SetWindowLong(w, GWL_STYLE, int32_t(style | kBorder));
    }
    switch (state) {
    case kStateMulti: r->flags |= FI_CLOSE_ON_RESTORE; break;
    case kStateMax:
    case kStateMax2:
        set_full_mode(r, state == kStateMax ? 1 : 2);
        SendMessage(w, WM_CHILDNOTIFY, kFullNotice, 1);
        if (!(r = win_get_framerec(w))) return;
        frame_save_restore_rect(w, r);
        set_show_state(r, 1);
        SetWindowLong(w, GWL_STYLE, int32_t(uint32_t(GetWindowLong(w, GWL_STYLE)) & ~kBorder));
        ShowWindow(w, 3);
        frame_cmd(w, 899069, 0);
        break;
    case 0:
        if (r->flags & FI_CLOSE_ON_RESTORE) {
            PostMessage(w, WM_CLOSE, 0, 0);
        } else if (show_state(r)) {
            set_show_state(r, 0);
            RECT back = r->restore_rect;
            frame_place(w, &back);
        }
        break;
    default:
        if (!show_state(r)) frame_save_restore_rect(w, r);
        set_show_state(r, state & 3);
        break;
    }
}

int64_t state_answer(const FRAMEINFO* r) {
    uint32_t m = full_mode(r);
    if (m == 1) return kStateMax;
    if (m == 2) return kStateMax2;
    return show_state(r) + 1;
}

void splitter_drag(HWND w, FRAMEINFO* r, uint32_t msg, int32_t pos, HWND splitter) {
    if (!splitter) return;
    HVIEW v = view_of_window(splitter);
    int32_t first = 0, last = 0, pct;
    if (splitter == GetDlgItem(w, ID_TOOLPANE)) {
        view_pane_drag_range(v, msg == WM_EDGEDRAG1, &first, &last);
        const int32_t d = last - first;
        if (!d) return;
        int32_t p = pos - first;
        if (msg == WM_EDGEDRAG1) p = d - p;
        pct = int32_t(int64_t(p) * 100 / d);
    } else if (splitter == GetDlgItem(w, ID_PANEL)) {
        view_pane_drag_range(v, 1, &first, &last);
        if (last == first) return;
        pct = int32_t(int64_t(last - pos) * 100 / (last - first));
    } else {
        return;
    }
    HTEXT rec = cfg_sys_record();
    if (rec) {
        rec_setint(rec, 224301368, pct);
        text_save(rec);
        text_free(rec);
    }
    cfg_prefs.cystat = pct;
    r->panel_pct = pct;
    frame_panel_default = pct;
    frame_cmd(w, 899069, 0);
}

// A NUL-terminated copy of the UTF-16 string of the record; it ends at its byte count.
uint16_t* copy_wide(const COPYDATA* cd) {
    const auto* s = static_cast<const uint16_t*>(cd->data);
    size_t max = s ? cd->size / 2 : 0, n = 0;
    while (n < max && s[n]) n++;
    auto* out = static_cast<uint16_t*>(mem_new(uint32_t((n + 1) * 2)));
    if (!out) return nullptr;
    if (n) std::memcpy(out, s, n * 2);
    out[n] = 0;
    return out;
}

// A path (or for 801389419 a record id) asked about by another window. The block may come from
// another process: it is read only within its byte count, and the path the frame reads ends at
// a NUL of the copy's own.
int64_t copy_query(HWND w, const COPYDATA* cd) {
    if (!cd->data) return SendMessage(w, WM_GETVAL, cd->id, 0);
    if (cd->id == 801389419 && cd->size < sizeof(RECID)) return 1;
    auto* copy = static_cast<char*>(std::malloc(size_t(cd->size) + 1));
    if (!copy) return 1;
    if (cd->size) std::memcpy(copy, cd->data, cd->size);
    copy[cd->size] = 0;
    int64_t answer = SendMessage(w, WM_GETVAL, cd->id, reinterpret_cast<int64_t>(copy));
    std::free(copy);
    return answer;
}

int64_t copy_data(HWND w, const COPYDATA* cd) {
    if (!cd) return 1;
    switch (cd->id) {
    case 210508:
        // The image may come from another process: its own length must lie inside the block.
        if (!frame_image_fits(cd->data, cd->size)) return 1;
        return frame_open_text(nullptr, 0, w, cd->data) ? 2 : 1;
    case kCmdLine:
    case kCmdLine2:
        if (uint16_t* copy = copy_wide(cd)) PostMessage(w, WM_ASYNCNOTIFY, cd->id, reinterpret_cast<int64_t>(copy));
        return 2;
    case 16024402:
    case 546595970:
    case 576829058:
    case 801389419: return copy_query(w, cd);
    case 576829420: {
        HTEXT t = text_new();
        if (!t) return 0;
        if (cd->data && cd->size) text_addbytes(t, cd->data, cd->size);
        int64_t answer = SendMessage(w, WM_GETVAL, cd->id, reinterpret_cast<int64_t>(t));
        text_free(t);
        return answer;
    }
    default: return 1;
    }
}

void destroy(HWND w, FRAMEINFO* r) {
    const bool may_end = !((r->flags & FI_BY_KIND) && !(r->flags & FI_DOCFRAME));
    if ((r->flags & FI_IME_SAVED) && (r->flags & FI_IME_KANA)) mtimer_set(76, 100);
    win_hooks_free(r->hooks);
    std::free(r);
    win_set_framerec(w, nullptr);
    frame_count_add(-1);
    if (may_end && win_no_frames_left() && win_uiset.quitlast) PostQuitMessage(0);
}

void timer(HWND w, FRAMEINFO* r, uint64_t id) {
    switch (id) {
    case 12:
        KillTimer(w, 12);
        SetTimer(w, 13, 500);
        ShowWindow(w, SW_SHOW);
        break;
    case 13:
        if (r->tool_kind && !editor_frames_left()) {
            KillTimer(w, 13);
            PostMessage(w, WM_CLOSE, 0, 0);
        }
        break;
    case 14:
        KillTimer(w, 14);
        SendMessage(w, WM_SETFOCUS, 0, 0);
        break;
    default: break;
    }
}

}  // namespace

int64_t win_frame_back_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    if (msg != WM_PAINT) return DefWindowProc(w, msg, wparam, lparam);
    HWND frame = GetParent(w);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    RECT rc{};
    GetClientRect(w, &rc);
    HBRUSH b = CreateSolidBrush(0xFFDBBF);
    HGDIOBJ old = SelectObject(dc, b);
    Rectangle(dc, 0, 0, rc.right, rc.bottom);
    win_select_back(dc, old, b);
    DeleteObject(b);
    if (FRAMEINFO* r = win_get_framerec(frame)) paint_parts(frame, r, dc);
    EndPaint(w, &ps);
    return 0;
}

int64_t win_frame_proc_entry(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted) {
    return win_frame_proc(w, msg, wparam, lparam, posted);
}

int64_t win_frame_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    if (msg == WM_ENTERSIZEMOVE) app_state |= 0x80000;
    else if (msg == WM_EXITSIZEMOVE) app_state &= ~0x80000u;
    FRAMEINFO* r = win_framerec_of(w);
    int64_t result = 0;
    if (r && r->hooks && win_hooks_run(r->hooks, w, msg, wparam, lparam, &result)) return result;
    r = win_framerec_of(w);  // a hook may have destroyed the window
    if (msg == WM_CREATE) {
        auto* rec = static_cast<FRAMEINFO*>(std::calloc(1, sizeof(FRAMEINFO)));
        if (rec) {
            win_set_framerec(w, rec);
            frame_count_add(1);
            rec->hwnd = w;
            rec->created_tick = GetTickCount();
            PostMessage(w, WM_CHILDNOTIFY, kCreated, reinterpret_cast<int64_t>(w));
            SetTimer(w, 13, 500);
            // A top-level window gets no paint of its own on this platform: its backdrop,
            // below every other child, paints the frame's separators and border.
            if (w->nswindow)
                win_create_child("YXFRAMEBACK", w, WND_STYLE_NOFOCUS, ID_BACKDROP);
        }
        return DefWindowProc(w, msg, wparam, lparam);
    }
    if (!r) return DefWindowProc(w, msg, wparam, lparam);
    switch (msg) {
    case WM_DESTROY: destroy(w, r); break;
    case WM_SIZE: frame_layout(w); break;
    case WM_ACTIVATE: activate(w, r, wparam, lparam); return 0;
    case WM_SETFOCUS:
        if (HWND vw = frame_get_viewwnd(w)) SendMessage(vw, WM_SETFOCUS, 0, 0);
        return 1;
    case WM_PAINT: paint(w, r); return 0;
    case WM_CLOSE:
        if (menu_or_popup_open()) return 1;
        frame_placement(w, 1);
        break;
    case WM_ERASEBKGND: return 1;
    case WM_COPYDATA: return copy_data(w, reinterpret_cast<const COPYDATA*>(lparam));
    case WM_NCRBUTTONDOWN:
        if (frame_bars_cmd(w, 1225375830, 0).handled) return 0;
        break;
    case WM_TIMER: timer(w, r, wparam); break;
    case WM_ASYNCNOTIFY:
        if (wparam == kCmdLine || wparam == kCmdLine2) {
            auto* line = reinterpret_cast<uint16_t*>(lparam);
            const int flags = (wparam == kCmdLine2 || win_uiset.cmdline7) ? 7 : 3;
            app_run_process_cmdline(line, 5, flags);
            mem_free(line);
            return 1;
        }
        if (wparam == kState) state_request(w, r, uint32_t(lparam));
        return 0;
    case WM_FRAMECMD: return frame_cmd(w, uint32_t(wparam), intptr_t(lparam));
    case 4913:
        app_state = (lparam & 1) ? (app_state | 0x20000) : (app_state & ~0x20000u);
        return app_state & 0x20000;
    case WM_EDGEDRAG1:
    case WM_EDGEDRAG2: splitter_drag(w, r, msg, int32_t(wparam), reinterpret_cast<HWND>(lparam)); break;
    case WM_INITMENUTEXT:
        if (text_ishandle(reinterpret_cast<void*>(lparam)))
            menu_check(reinterpret_cast<HTEXT>(lparam), 32847863, int(frame_get(w, 32847863)));
        break;
    case WM_STRCHUNK2:
    case WM_STRCHUNK: win_strchunk(w, msg, wparam, lparam); break;
    case WM_GETVAL:
        switch (uint32_t(wparam)) {
        case 66468685: return r->activated_tick;
        case 998603320: return GetCurrentProcessId();
        case kState: return state_answer(r);
        default: return 0;
        }
    case WM_CHILDCMD:
    case WM_DOCOMMAND:
        pane_route_cmd(w, msg, uint32_t(wparam), reinterpret_cast<HWND>(lparam));
        return 0;
    case WM_CHILDNOTIFY:
        if (wparam == kSettingsChanged) {
            win_apply_settings_all(w);
            PostMessage(w, WM_SIZE, 0, 0);
        }
        break;
    case 5080:
    case 5085:
    case 5086: cfg_frame_notify(w, msg, wparam, lparam); break;
    case WM_SEARCHCOND: search_cond_reload(); break;
    default:
        if (is_hook_msg(msg)) {
            if (!r->hooks) r->hooks = win_hooks_new();
            return win_hooks_msg(r->hooks, msg, wparam, lparam);
        }
        break;
    }
    return DefWindowProc(w, msg, wparam, lparam);
}

HWND win_frame_create(const void* cls) {
    HWND w = win_create(cls, nullptr, 0, 0x24020000, 0, nullptr, nullptr);
    if (w) frame_place_default_size(w, 0);
    return w;
}

HWND win_frame_for_kind(uint32_t kind) {
    if (g_frameforkind) return g_frameforkind(kind);
    if (!kind) return win_open_first_frame();
    HTEXT cls = frame_new_class(kind);
    if (!cls) return nullptr;
    HWND w = win_frame_create(cls);
    text_free(cls);
    return w;
}

WINFRAMEPROC win_setframeforkind(WINFRAMEPROC proc) {
    WINFRAMEPROC old = g_frameforkind;
    g_frameforkind = proc;
    return old;
}

void frame_save_restore_rect(HWND w, FRAMEINFO* rec) {
    if (!rec) return;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(w, &wp);
    rec->restore_rect = wp.rcWindow;
}

int win_no_frames_left() { return frame_count > 0 ? 0 : 1; }
