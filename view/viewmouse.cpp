#include "view/viewmouse.h"

#include <algorithm>
#include <string>

#include "base/inert.h"
#include "draw/draw.h"
#include "draw/drawlist.h"
#include "draw/drawpaint.h"
#include "edit/caret.h"
#include "edit/carethit.h"
#include "edit/caretmove.h"
#include "view/rowtext.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/viewop.h"
#include "host/focus.h"
#include "host/mouse.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewlist.h"
#include "view/viewnotify.h"
#include "view/viewtimer.h"

namespace {

bool held(int vk) { return GetKeyState(vk) < 0; }

int64_t event_point(int64_t lparam) {
    POINT p = mac_mouse_point(lparam);
    return view_event_point(p.x, p.y);
}

int list_mode(HVIEW v) { return v->listbits & 3; }

// The display line under the point and the text position nearest to it: a hit in the right part
// of a character goes after it, as a user expects of a click between two characters.
struct Hit {
    int64_t line = 0;
    int64_t pos = -1;
};

Hit hit_of(HVIEW v, POINT pt, bool round = true) {
    Hit h;
    POINT in{};
    int64_t n = view_hittest(v, &pt, &in, 0);
    if (n <= 0 && pt.y > 0) {
        // Below the text: its last line, as the pointer's x gives it.
        int64_t last = view_line_total(v);
        if (last >= v->toprow) {
            POINT q{pt.x, view_line_y(v, last - v->toprow) + 1};
            n = view_hittest(v, &q, &in, 0);
        }
    }
    if (n <= 0) return h;
    // The place is the row's text's.
    ROWTEXT lend(v, view_line(v, n, 0));
    int64_t phys = caret_hit_x(v, n, in.x, round ? CHX_ROUND : 0);
    if (phys < 0) return h;
    h.line = n;
    h.pos = text_logpos(v->text, phys);
    return h;
}

// The text cursor to the hit and the caret after it, on the hit's own display line when the
// position is the seam of a wrapped line.
void caret_to_hit(HVIEW v, const Hit& h) {
    if (v->ownlines) {
        v->vc.column = 0;
        caret_goto_line(v, h.line);
        return;
    }
    text_setcur(v->text, h.pos);
    int flags = vcmd_main_view(v) == v ? CFT_ABOVE : 0;
    if (const DISPLINE* r = view_line(v, h.line, 0))
        if (int64_t(r->pos + r->len) == h.pos && !(r->flags & DLF_EOL) && h.pos > int64_t(r->pos)) flags |= CFT_SEAM;
    caret_from_text(v, flags);
}

void set_extend(HVIEW v, uint16_t state) {
    v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | state);
}

// The highlight-keep counter of the command bracket, held while the button is down.
void hold_highlight(HVIEW v, bool on) {
    uint16_t n = uint16_t((v->cb.flags & CB_HLKEEP) / CB_HLKEEP1);
    if (on && n < 3) n++;
    else if (!on && n > 0) n--;
    v->cb.flags = uint16_t((v->cb.flags & ~CB_HLKEEP) | (n * CB_HLKEEP1));
}

// Sends the view event; false when its handling closed the view.
bool send(HWND w, HVIEW v, uint32_t id, int64_t value) {
    vcmd_send_event(v, id, value);
    return w->view == v;
}

bool in_margin(HVIEW v, int32_t x) {
    if (!v->numbers) return false;
    int64_t sc = v->unitscale > 0 ? v->unitscale : 1;
    return int64_t(x) * sc < int64_t(draw_number_width(v));
}

int64_t press(HWND w, HVIEW v, int64_t lparam, bool dbl) {
    // The keys held at the press, before the focus moves (the view that loses it forgets them).
    const bool shift = held(16), alt = held(18);
    SetFocus(w);
    if (!v->text || w->view != v) return 0;
    POINT pt = mac_mouse_point(lparam);
    // A double click picks the word of the character under the pointer.
    Hit h = hit_of(v, pt, !dbl);
    if (v->role == 23 && view_is_list_mode(v)) {
        // A menu bar's title opens its menu at the press.
        if (h.line > 0) {
            view_list_set_row(v, h.line);
            view_list_command(v, LIST_CMD_CLICK);
        }
        return 0;
    }
    v->sel.flags &= uint16_t(~SELF_WHOLE);
    v->dragfrom = h.pos;
    v->dragline = int32_t(h.line);
    if (in_margin(v, pt.x)) {
        vcmd_begin(v);
        if (h.pos >= 0) {
            if (v->selmode) sel_begin(v, 0);
            caret_to_hit(v, h);
        }
        vcmd_end(v, 0);
        if (!send(w, v, VEV_MARGIN_CLICK, dbl ? 1 : 0)) return 0;
    } else if (h.pos >= 0) {
        vcmd_begin(v);
        if (shift) {
            // Shift: the selection runs from where the caret was to the press.
            if (!v->selmode) {
                caret_to_text(v);
                sel_begin(v, SELMODE_CHAR);
                set_extend(v, 1);
            }
            caret_to_hit(v, h);
            sel_follow_caret(v, 0);
        } else {
            if (v->selmode) sel_begin(v, 0);
            caret_to_hit(v, h);
            if (alt) {
                // Alt: a box from the caret's x at the press.
                sel_begin(v, SELMODE_BOX);
                set_extend(v, 1);
            }
        }
        vcmd_end(v, 0);
        if (w->view != v) return 0;
        if (list_mode(v) == 2 && h.line > 0 && h.line < 256) {
            v->pressedline = uint8_t(h.line);
            v->pressedbit = 1;
            view_invalidate_line(v, h.line);
        }
        if (dbl && !send(w, v, VEV_DBLCLK, event_point(lparam))) return 0;
    }
    SetCapture(w);
    // A press whose release went elsewhere holds the counter only once.
    if (!(v->hostflags & VHF_DRAG)) hold_highlight(v, true);
    v->hostflags = (v->hostflags & ~VHF_DRAG) | VHF_DRAG_TEXT;
    view_autoscroll_start(v);
    return 0;
}

int64_t drag(HVIEW v, int64_t lparam) {
    Hit h = hit_of(v, mac_mouse_point(lparam));
    if (h.pos < 0) return 0;
    if (!v->selmode && h.pos == v->dragfrom && h.line == v->dragline) return 0;  // still on the pressed place
    vcmd_begin(v);
    if (!v->selmode && v->dragfrom >= 0) {
        Hit from{v->dragline, v->dragfrom};
        caret_to_hit(v, from);
        sel_begin(v, SELMODE_CHAR);
        set_extend(v, 1);
    }
    caret_to_hit(v, h);
    if (h.line != v->dragline) v->sel.flags |= SELF_WHOLE;
    sel_follow_caret(v, 0);
    sel_auto_show(v);
    vcmd_end(v, 0);
    // Above or below the window the auto-scroll takes over from the last move.
    view_autoscroll_start(v);
    return 0;
}

int64_t release(HWND w, HVIEW v, int64_t lparam) {
    bool dragging = (v->hostflags & VHF_DRAG) != 0;
    v->hostflags &= ~VHF_DRAG;
    if (dragging) {
        ReleaseCapture();
        hold_highlight(v, false);
    }
    int64_t p = event_point(lparam);
    Hit h = dragging ? hit_of(v, mac_mouse_point(lparam)) : Hit{};
    bool click = dragging && h.pos == v->dragfrom && h.line == v->dragline;
    if (send(w, v, VEV_MOUSE_UP, p) && click) send(w, v, VEV_MOUSE_CLICK, p);
    return 0;
}

// While one of a menu bar's menus is open, the pointer on another title opens that title's menu
// in its place, as users expect of a menu bar.
void bar_follow(HVIEW v, POINT pt) {
    if (v->role != 23 || !view_is_list_mode(v) || !v->submenuwnd || !IsWindow(v->submenuwnd)) return;
    const Hit h = hit_of(v, pt);
    int32_t l = 0, t = 0, r = 0, b = 0;
    if (h.line <= 0 || h.line == v->submenuitem || !view_list_sub_item(v, h.line)) return;
    if (!draw_list_item_rect(v, h.line, &l, &t, &r, &b) || pt.x < l || pt.x >= r || pt.y < t || pt.y >= b) return;
    const int64_t open = v->submenuitem;
    view_list_set_row(v, h.line);
    // A greyed title opens nothing: the highlight stays with the menu that is open.
    if (!view_list_command(v, LIST_CMD_CLICK) && v->submenuwnd) view_list_set_row(v, open);
    view_redraw(v);  // the open entry is marked: the old one and the new one change
}

int64_t move(HWND w, HVIEW v, uint64_t wparam, int64_t lparam) {
    if ((wparam & 4) && (v->hostflags & VHF_DRAG)) return drag(v, lparam);
    if (v->hostflags & VHF_DRAG) return 0;
    bar_follow(v, mac_mouse_point(lparam));
    if (w->view != v) return 0;
    int64_t p = event_point(lparam);
    if (send(w, v, VEV_MOUSE_MOVE, p)) send(w, v, VEV_HOVER, p);
    return 0;
}

// The wheel's hundredths of a step: three lines a step, the rest kept for the next turn.
int64_t wheel_lines(HVIEW v, int64_t hundredths) {
    if ((hundredths > 0) != (v->wheelrest > 0)) v->wheelrest = 0;
    int64_t sum = v->wheelrest + hundredths * 3;
    int64_t lines = sum / 100;
    v->wheelrest = int32_t(sum - lines * 100);
    return lines;
}

int64_t wheel(HVIEW v, uint32_t msg, uint64_t wparam) {
    int64_t d = int64_t(wparam);
    // The wheel across the lines is the vertical one, the horizontal one in vertical writing.
    bool across = (msg == WM_VWHEEL) != bool(v->vertical);
    if (!across) {
        if (d) caret_hscroll(v, d > 0 ? SBR_LINEUP : SBR_LINEDOWN, 0);
        return 0;
    }
    int64_t lines = wheel_lines(v, d);
    if (lines) SendMessage(v->hwnd, WM_VIEWOP, VIEWOP_WHEEL, lines);
    return 0;
}

// Each path of the dropped list (lines ended by CR LF) to the view's drop operations: with
// Control held the one that offers a choice.
int64_t drop(HWND w, HVIEW v, uint64_t wparam) {
    auto* list = reinterpret_cast<HTEXT>(wparam);
    if (!text_ishandle(list)) return 0;
    uint32_t op = held(17) ? VIEWOP_DROP_CHOICE : VIEWOP_DROP_OPEN;
    std::string all(text_cstr(list), size_t(text_len(list)));
    for (size_t at = 0; at < all.size() && w->view == v;) {
        size_t e = all.find_first_of("\r\n", at);
        if (e == std::string::npos) e = all.size();
        std::string path = all.substr(at, e - at);
        at = e;
        while (at < all.size() && (all[at] == '\r' || all[at] == '\n')) at++;
        if (!path.empty()) SendMessage(w, WM_VIEWOP, op, int64_t(intptr_t(path.c_str())));
    }
    return 1;
}

}  // namespace

int64_t view_event_point(int32_t x, int32_t y) {
    auto s16 = [](int32_t a) { return uint16_t(int16_t(std::clamp<int32_t>(a, INT16_MIN, INT16_MAX))); };
    return int64_t(s16(x)) | (int64_t(s16(y)) << 16);
}

int64_t view_mouse(HVIEW v, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (!v || !v->hwnd) return 0;
    HWND w = v->hwnd;
    switch (msg) {
    case WM_LBUTTONDOWN: return press(w, v, lparam, false);
    case WM_LBUTTONDBLCLK: return press(w, v, lparam, true);
    case WM_MOUSEMOVE: return v->text ? move(w, v, wparam, lparam) : 0;
    case WM_LBUTTONUP: return v->text ? release(w, v, lparam) : 0;
    case WM_RBUTTONUP: PostMessage(w, WM_ASYNCNOTIFY, VIEW_CMENU, lparam); return 0;
    case WM_VWHEEL:
    case WM_HWHEEL: return v->text ? wheel(v, msg, wparam) : 0;
    case WM_DROPPATHS: return v->text ? drop(w, v, wparam) : 0;
    default: return 0;
    }
}
