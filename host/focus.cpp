#include "host/focus.h"

#include <algorithm>

#include "host/app.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winview.h"
#include "platform/platform.h"
#include "host/viewhost.h"

HWND mac_focus_window = nullptr;
uint32_t mac_modifier_flags = 0;
uint8_t mac_left_button_down = 0;
uint8_t mac_escape_down = 0;

namespace {
bool usable(HWND w) { return w && !(w->bits2 & WND2_DESTROYED); }
}  // namespace

// ---------------- keys and mouse ----------------

namespace {
uint32_t g_arrow_held[2];  // tick of the last repeat of Up and of Down, 0 none
}

void mac_arrow_repeat(int vk, int repeat) {
    g_arrow_held[0] = g_arrow_held[1] = 0;
    if (repeat && (vk == 150 || vk == 152)) g_arrow_held[vk == 152] = GetTickCount() | 1;
}

int32_t GetKeyState(int vk) {
    bool down = false;
    switch (vk) {
    case 1: down = mac_left_button_down != 0; break;
    case 16: down = mac_modifier_flags & pf::kShift; break;
    case 17: down = mac_modifier_flags & pf::kControl; break;
    case 18: down = mac_modifier_flags & pf::kOption; break;
    case 19: down = mac_modifier_flags & pf::kCommand; break;
    case 150:
    case 152: {
        const uint32_t at = g_arrow_held[vk == 152];
        down = at && GetTickCount() - at < 100;
        break;
    }
    default: break;
    }
    return down ? -1 : 0;
}

int32_t GetAsyncKeyState(int vk) {
    if (vk == 0x1B) return mac_escape_down ? -1 : 0;
    return GetKeyState(vk);
}

void mac_set_key_state(uint32_t modifierFlags, int escape) {
    mac_modifier_flags = modifierFlags;
    mac_escape_down = escape ? 1 : 0;
}

void mac_post_key_to_focus(int vk) {
    if (mac_focus_window) PostMessage(mac_focus_window, WM_KEYDOWN, uint64_t(vk & 0xFF), 0);
}

int GetCursorPos(POINT* p) {
    if (!p) return 0;
    int sw = 0, sh = 0;
    mac_screen_size(&sw, &sh);
    p->x = mac_cursor_x;
    p->y = sh - mac_cursor_y;
    return 1;
}

// ---------------- focus ----------------

HWND GetFocus() { return mac_focus_window; }

HWND SetFocus(HWND w) {
    if (w) {
        if (!usable(w)) return mac_focus_window;
        if (w->view && view_host(w->view)->nofocus) return mac_focus_window;
        if (w->id >= 40000 && w->id <= 49999) {  // tab windows take it in their own procedure
            mac_post_message(w, WM_SETFOCUS, 0, 0, 1);
            return w;
        }
        if (w->nswindow) {
            SetForegroundWindow(w);
            return w;
        }
        HWND root = mac_root_window(w);
        if (root && root->nswindow) {
            pf::View* v = w->nsview;
            if (root->nswindow->firstResponder() != v)
                root->nswindow->makeFirstResponder(v);  // the view posts WM_SETFOCUS itself
            else if (w->view && !view_host(w->view)->focusquiet)
                mac_post_message(w, WM_SETFOCUS, 0, 0, 1);
        }
    }
    mac_focus_window = w;
    return w;
}

// ---------------- caret ----------------

int CreateCaret(HWND w, HBITMAP, int width, int height) {
    if (!usable(w)) return 0;
    w->caretw = width;
    w->careth = height;
    return 1;
}

int ShowCaret(HWND w) {
    if (!usable(w)) return 0;
    w->caretbits |= WNDC_CARETSHOWN;
    return 1;
}

int HideCaret(HWND w) {
    if (!usable(w)) return 0;
    w->caretbits &= uint8_t(~WNDC_CARETSHOWN);
    return 1;
}

int SetCaretPos(HWND w, int x, int y, int on) {
    if (!usable(w)) return 0;
    x += w->insetl;
    y += w->insett;
    if (x != w->caretx || y != w->carety) {
        w->caretx = x;
        w->carety = y;
        mac_caret_phase = 0;
        mac_caret_time = GetTickCount();
    }
    if (on & 1)
        w->caretbits |= WNDC_CARETON;
    else
        w->caretbits &= uint8_t(~WNDC_CARETON);
    return 1;
}

int DestroyCaret() { return 0; }
int mac_stub_zero() { return 0; }

// ---------------- repaint ----------------

int InvalidateRect(HWND w, const RECT* rect) {
    if (!usable(w)) return 0;
    if (!rect) {
        PostMessage(w, WM_REPAINT, 0, 0);
        return 1;
    }
    RECT r = *rect;
    r.bottom += 2;
    // A vertical window's rectangles come in its turned frame: x down the column, y across.
    RECT lim = w->full;
    if (w->bits2 & WND2_VERTICAL) lim = {w->full.top, w->full.left, w->full.bottom, w->full.right};
    r.left = std::max(r.left, lim.left);
    r.top = std::max(r.top, lim.top);
    r.right = std::min(r.right, lim.right);
    r.bottom = std::min(r.bottom, lim.bottom);
    double x, y;
    if (w->bits2 & WND2_VERTICAL) {
        x = r.left + w->insetl;
        y = r.top + w->insett;
    } else if (w->bits1 & WND1_BANDKIND) {
        PostMessage(w, WM_REPAINT, 0, 0);
        return 1;
    } else {
        x = r.left + w->insetl;
        y = w->height - r.bottom - w->insett;
    }
    // Nothing is left after clipping; a negative size would turn the rectangle around.
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    if (w->nsview) w->nsview->setNeedsDisplayInRect({x, y, double(r.right - r.left), double(r.bottom - r.top)});
    return 1;
}

int mac_paint_state(HWND w) {
    if (!w) return 0;
    return int((w->bits1 & WND1_PAINTSTATE) >> WND1_PAINTSTATE_SHIFT);
}

int win_shift_state() {
    return (GetKeyState(16) < 0 ? 1 : 0) | (GetKeyState(17) < 0 ? 2 : 0) | (GetKeyState(18) < 0 ? 4 : 0);
}

int win_shift_state_async() {
    return (GetAsyncKeyState(16) < 0 ? 1 : 0) | (GetAsyncKeyState(17) < 0 ? 2 : 0) |
           (GetAsyncKeyState(18) < 0 ? 4 : 0);
}
