#include "host/mouse.h"

#include <cmath>
#include <cstdlib>

#include "host/app.h"
#include "host/roads.h"
#include "host/winstate.h"
#include "host/focus.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/nonclient.h"
#include "host/winmsg.h"
#include "host/winview.h"
#include "host/viewhost.h"

namespace {

enum : uint32_t { FRAMECMD_NCCLICK = 27595204 };

bool gone(HWND w) { return !w || (w->bits2 & WND2_DESTROYED); }
bool vertical(HWND w) { return (w->bits2 & WND2_VERTICAL) != 0; }

// The event's location in the view's own coordinates.
void viewPoint(HWND w, const pf::MouseEvent* e, POINT pt, double* p) {
    if (e && w->nsview) {
        pf::Point q = w->nsview->convertFromWindow(e->locationInWindow);
        p[0] = q.x, p[1] = q.y;
    } else {
        p[0] = pt.x, p[1] = double(w->height) - pt.y;
    }
}

// Client coordinates of a view point: insets, the x scroll origin and an attached window.
void clientPoint(HWND w, const double* p, int32_t* x, int32_t* y) {
    double H = w->height;
    *x = int32_t(std::floor(p[0])) - w->xorigin - w->insetl;
    *y = vertical(w) ? int32_t(std::floor(p[1])) - w->insett : int32_t(std::floor(H - p[1])) - w->insett;
    if (w->view && view_host(w->view)->attached && !gone(view_host(w->view)->attached)) *y -= view_host(w->view)->attached->height;
}

void recordScreen(HWND w, const pf::MouseEvent& e) {
    if (!w->nsview || !w->nsview->window()) return;
    pf::Rect r = w->nsview->window()->convertRectToScreen({e.locationInWindow.x, e.locationInWindow.y, 0, 0});
    mac_cursor_x = int32_t(r.x);
    mac_cursor_y = int32_t(r.y);
}

HWND frameOf(HWND w) {
    for (HWND p = w; p; p = GetParent(p))
        if (text_road_or(0, host_roads.is_frame_class, p)) return p;
    return nullptr;
}

}  // namespace

int mac_unzoom_point(HWND w, double* p) {
    if (!w || !p || w->zoom == 0) return 0;
    double H = w->height, L = w->insetl, T = w->insett;
    double across = vertical(w) ? p[1] - T : H - p[1] - T;
    p[0] = std::floor(1000.0 * (p[0] - L) / w->zoom) - w->vpx;
    p[1] = std::floor(1000.0 * across / w->zoom) - w->vpy;
    return 1;
}

int mac_mouse_event(HVIEW, HWND w, const void* event, uint32_t msg, int flag, POINT pt) {
    if (gone(w)) return 0;
    const auto* e = (flag & 1) ? nullptr : static_cast<const pf::MouseEvent*>(event);
    uint64_t wp = msg == WM_LBUTTONDOWN ? 4 : (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP) ? 8 : 0;
    double p[2];
    viewPoint(w, e, pt, p);

    if (w->bits1 & WND1_NONCLIENT) {
        if (msg == WM_LBUTTONDOWN && (e || mac_split_state == 2)) {
            w->bits2 |= WND2_LBUTTON;
            mac_nc_set_drag_kind(w, NCDRAG_NONE);
            double q[2] = {p[0], p[1]};
            if (mac_draw_nonclient(w, NC_DOWN, q)) {
                if (text_road_or(nullptr, host_roads.completion_popup))
                    if (HWND f = frameOf(w)) text_road(host_roads.frame_cmd, f, FRAMECMD_NCCLICK, 0);
                return 1;
            }
        }
        if (msg == WM_LBUTTONUP && (e || mac_split_state == 2)) {
            double q[2] = {p[0], p[1]};
            int taken = mac_draw_nonclient(w, NC_UP, q);
            w->bits2 &= ~WND2_LBUTTON;
            mac_split_state = 0;
            text_road(host_roads.status_show, nullptr);
            if (taken) return 1;
        }
        if (msg == WM_MOUSEMOVE && !e) {
            double q[2] = {double(pt.x), double(w->height) - pt.y};
            if (mac_draw_nonclient(w, NC_HOVER, q)) return 1;
        }
        if (mac_split_state == 2) {
            text_road(host_roads.status_show, mac_msg_resizing);
            return 1;
        }
        if (mac_split_state == 1) {
            mac_split_state = 0;
            text_road(host_roads.status_show, nullptr);
        }
    }
    // While a composition is shown, the input method keeps the mouse (it wants none of it here).
    if (e && w->nsview && w->nsview->hasMarkedText()) return 0;

    if (e && msg == WM_LBUTTONDOWN && e->clickCount > 1) msg = WM_LBUTTONDBLCLK;
    if (!text_road_or(nullptr, host_roads.completion_popup) && win_popup) {
        int32_t x = int32_t(std::floor(p[0])), y = int32_t(std::floor(double(w->height) - p[1]));
        return mac_post_message(w, msg, wp, mac_mouse_lparam(x, y), 1);
    }
    if (mac_unzoom_point(w, p))
        return mac_post_message(w, msg, wp, mac_mouse_lparam(int32_t(p[0]) - w->xorigin, int32_t(p[1])), 1);
    int32_t x = 0, y = 0;
    clientPoint(w, p, &x, &y);
    return mac_post_message(w, msg, wp, mac_mouse_lparam(x, y), 1);
}

// ---------------- WinView ----------------

void WinView::mouseDown(const pf::MouseEvent& e) {
    HWND w = hwnd;
    if (gone(w)) return;
    text_road(host_roads.tip_show, nullptr);
    // A click while Option is down (a box drag) makes its release no lone tap of Option.
    mac_option_time = 0;
    // The click carries the keys held now: a release that reached another window (the frame,
    // while a dialog's loop ran) must not make this a Control-click.
    mac_modifier_flags = e.modifierFlags;
    bool control = mac_modifier_flags & pf::kControl;
    win_capture_window = w;  // the platform sends the drags and the release here
    mac_mouse_event(w->view, w, &e, control ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, POINT{0, 0});
}

void WinView::mouseUp(const pf::MouseEvent& e) {
    HWND w = hwnd;
    if (gone(w)) return;
    mac_left_button_down = 0;
    if (win_capture_window == w) win_capture_window = nullptr;
    recordScreen(w, e);
    mac_modifier_flags = e.modifierFlags;
    bool control = mac_modifier_flags & pf::kControl;
    mac_mouse_event(w->view, w, &e, control ? WM_RBUTTONUP : WM_LBUTTONUP, 0, POINT{0, 0});
}

void WinView::rightMouseDown(const pf::MouseEvent& e) {
    if (gone(hwnd)) return;
    win_capture_window = hwnd;
    mac_mouse_event(hwnd->view, hwnd, &e, WM_RBUTTONDOWN, 0, POINT{0, 0});
}

void WinView::rightMouseUp(const pf::MouseEvent& e) {
    if (gone(hwnd)) return;
    if (win_capture_window == hwnd) win_capture_window = nullptr;
    mac_mouse_event(hwnd->view, hwnd, &e, WM_RBUTTONUP, 0, POINT{0, 0});
}

void WinView::mouseDragged(const pf::MouseEvent& e) {
    HWND w = hwnd;
    if (gone(w)) return;
    double p[2];
    viewPoint(w, &e, POINT{0, 0}, p);
    if (w->bits2 & WND2_LBUTTON) {
        double q[2] = {p[0], p[1]};
        if (mac_draw_nonclient(w, NC_DRAG, q)) return;
    }
    if (hasMarkedText()) return;
    mac_left_button_down = 1;
    recordScreen(w, e);
    if (mac_unzoom_point(w, p)) {
        mac_post_message(w, WM_MOUSEMOVE, 4, mac_mouse_lparam(int32_t(p[0]) - w->xorigin, int32_t(p[1])), 1);
        return;
    }
    if (!vertical(w) && p[1] <= w->insetb) return;
    int32_t x = 0, y = 0;
    clientPoint(w, p, &x, &y);
    int32_t ch = w->height - w->insett - w->insetb;
    // Above or below the client area the view scrolls from its own timer.
    if (y >= 0 && y < ch - 1) mac_post_message(w, WM_MOUSEMOVE, 4, mac_mouse_lparam(x, y), 1);
}

void WinView::scrollWheel(const pf::ScrollEvent& e) {
    HWND w = hwnd;
    if (gone(w)) return;
    int64_t dy = int64_t(e.deltaY * 100), dx = int64_t(e.deltaX * 100);
    if (std::llabs(dy) * 10 >= std::llabs(dx))
        PostMessage(w, WM_VWHEEL, uint64_t(dy), 0);
    else
        PostMessage(w, WM_HWHEEL, uint64_t(dx), 0);
}

void WinView::magnify(double magnification) {
    HWND w = hwnd;
    if (gone(w) || !w->view) return;
    int m = int((magnification + 1) * 100);
    if (m != 100) text_road(host_roads.send_event, w->view, VIEWEVENT_PINCH, m > 100 ? PINCH_SPREAD : PINCH_CLOSE);
}

// Touches come only from the function-key guide, which this platform has not.
void WinView::touchesBegan(const std::vector<pf::Point>& points) {
    HWND w = hwnd;
    if (gone(w) || w != mac_fkey_guide_window) return;
    for (const pf::Point& p : points)
        PostMessage(w, WM_LBUTTONDOWN, 4, mac_mouse_lparam(int32_t(p.x), int32_t(p.y)));
}
