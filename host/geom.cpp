#include "host/geom.h"

#include <algorithm>

#include "host/drop.h"
#include "host/roads.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winview.h"
#include "host/viewhost.h"

int mac_modal_started = 0, mac_modal_cancelled = 0, mac_modal_ended = 0;
uint32_t mac_popup_show_time = 0;

namespace {

bool usable(HWND w) { return w && !(w->bits2 & WND2_DESTROYED); }
bool vertical(HWND w) { return (w->bits2 & WND2_VERTICAL) != 0; }
int bandKind(HWND w) { return int((w->bits1 & WND1_BANDKIND) >> WND1_BANDKIND_SHIFT); }

int screenHeight() {
    int sw = 0, sh = 0;
    mac_screen_size(&sw, &sh);
    return sh;
}

bool contains(const RECT& r, POINT p) { return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom; }

// The place of the window's view among its siblings' views, the last one drawn on top; -1
// without a view.
long stacking(HWND w) {
    pf::View* v = w->nsview;
    if (!v || !v->superview()) return -1;
    const std::vector<pf::View*>& subs = v->superview()->subviews();
    auto at = std::find(subs.begin(), subs.end(), v);
    return at == subs.end() ? -1 : long(at - subs.begin());
}

// Windows on the live list in order, for walks whose callbacks may change the list.
bool onLive(HWND w) { return IsWindow(w) != 0; }

}  // namespace

// ---------------- placing ----------------

int SetWindowPos(HWND w, HWND after, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    if (!usable(w)) return 0;
    bool nosize = flags & SWP_NOSIZE, nomove = flags & SWP_NOMOVE;
    if (!nosize) {
        int S = screenHeight();
        if (w->nswindow) {
            pf::Rect f;
            if (!nomove) {
                f = {double(x), double(S - (y + height)), double(width), double(height)};
            } else {
                RECT r{};
                GetWindowRect(w, &r);
                f = {double(r.left), double(S - (r.top + height)), double(width), double(height)};
            }
            w->reqx = f.x, w->reqy = f.y, w->reqw = f.w, w->reqh = f.h;
            w->nswindow->setFrame(f, true);
        } else if (w->nsview) {
            pf::Rect f;
            if (!nomove) {
                double vy = w->parent ? double(w->parent->height - y - height) : double(y);
                f = {double(x), vy, double(width), double(height)};
            } else {
                // A size change keeps the view's top-left corner where it is.
                pf::Rect old = w->nsview->frame();
                f = {old.x, old.y + old.h - height, double(width), double(height)};
            }
            w->reqx = f.x, w->reqy = f.y, w->reqw = f.w, w->reqh = f.h;
            w->nsview->setFrame(f);
            mac_update_client_area(w, 0);
        }
    }
    if (!(flags & SWP_NOZORDER) && onLive(w)) {
        if (after == HWND_TOP) {
            mac_list_unlink(w);
            mac_list_push_head(w);
        } else if (after == HWND_BOTTOM) {
            mac_list_unlink(w);
            mac_list_push_tail(w);
        } else {
            if (!onLive(after)) return 0;
            if (after != w) {
                mac_list_unlink(w);
                mac_list_insert_after(w, after);
            }
        }
    }
    return 1;
}

int ShowWindow(HWND w, int command) {
    if (!usable(w)) return 0;
    if (w->style & WND_STYLE_TOPLEVEL) {
        if (!w->nswindow) return 0;
        if (command == SW_SHOW && text_road_or(0, host_roads.is_frame_class, w)) command = SW_SHOWDEFAULT;
        if (w->style & WND_STYLE_POPUP) mac_popup_show_time = GetTickCount();
        switch (command) {
        case SW_HIDE: w->nswindow->orderOut(); break;
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT: w->nswindow->makeKeyAndOrderFront(); break;
        case SW_SHOWNOACTIVATE:
            w->nswindow->setLevel(1);  // the first always-on-top layer
            w->nswindow->orderFront();
            break;
        case SW_SHOWTOPMOST:
            w->nswindow->setLevel(2);  // the one above it
            w->nswindow->orderFront();
            break;
        default: w->nswindow->orderFront(); break;
        }
    } else if (w->nsview) {
        if (command == SW_HIDE) w->nsview->setHidden(true);
        if (command == SW_SHOWNORMAL) w->nsview->setHidden(false);
    }
    return 0;
}

HWND SetForegroundWindow(HWND w) {
    if (!usable(w) || !w->nswindow) return nullptr;
    w->nswindow->makeKeyAndOrderFront();
    return w;
}

int IsWindowVisible(HWND w) { return usable(w) && w->nswindow && w->nswindow->isVisible() ? 1 : 0; }

// ---------------- rectangles ----------------

int GetClientRect(HWND w, RECT* r) {
    if (!usable(w) || !r || (w->style & WND_STYLE_LIGHT)) return 0;
    if (w->style & WND_STYLE_TOPLEVEL) {
        if (!w->nswindow) return 0;
        pf::Size s = w->nswindow->contentSize();
        *r = {0, 0, int32_t(s.w), int32_t(s.h)};
        if (w->style & WND_STYLE_SMALLCLIENT) r->right--, r->bottom--;
        return 1;
    }
    *r = w->full;
    if (w->bits1 & WND1_NONCLIENT) {
        r->left += w->insetl;
        r->top += w->insett;
        r->right -= w->insetr;
        r->bottom -= w->insetb;
    }
    return 1;
}

void mac_screen_size(int* width, int* height) {
    pf::ScreenInfo s = pf::mainScreen();
    if (width) *width = int(s.frame.w);
    if (height) *height = int(s.frame.h);
}

int GetWindowRect(HWND w, RECT* r) {
    if (!w || !r) return 0;
    if (w == GetDesktopWindow()) {
        *r = {0, 0, w->width, w->height};
        return 0;
    }
    if (!usable(w)) return 0;
    int S = screenHeight();
    if (w->nswindow) {
        pf::Rect f = w->nswindow->frame();
        r->left = int32_t(f.x);
        r->right = int32_t(f.x + f.w);
        r->bottom = int32_t(S - f.y);
        r->top = int32_t(r->bottom - f.h);
        return 1;
    }
    if (w->nsview) {
        pf::Rect f = w->nsview->frame();
        double x = f.x, y = f.y;
        for (HWND p = w->parent; p; p = p->parent) {
            if (p->nswindow) {
                pf::Rect pf = p->nswindow->frame();
                x += pf.x;
                y += pf.y;
                break;
            }
            x += p->reqx;
            y += p->reqy;
        }
        r->left = int32_t(x);
        r->right = int32_t(x + f.w);
        r->bottom = int32_t(S - y);
        r->top = int32_t(r->bottom - f.h);
        return 1;
    }
    return 0;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, int count) {
    if (!from || to || (count > 0 && !points)) return 0;
    RECT r{};
    GetWindowRect(from, &r);
    for (int i = 0; i < count; i++) {
        points[i].x += r.left + from->insetl;
        points[i].y += r.top + from->insett;
    }
    return 1;
}

int ClientToScreen(HWND w, POINT* p) { return MapWindowPoints(w, nullptr, p, 1); }

int ScreenToClient(HWND w, POINT* p) {
    if (!w || !p) return 0;
    RECT r{};
    GetWindowRect(w, &r);
    p->x -= r.left;
    p->y -= r.top;
    return 1;
}

HWND ChildWindowFromPoint(HWND w, POINT p) {
    if (!usable(w)) return nullptr;
    HWND c = GetWindow(w, GW_CHILD);
    if (!c) return w;
    // Of the children under the point, the one whose view is drawn on top (a frame's backdrop
    // lies under all the others); among windows without a view the first in sibling order.
    HWND best = nullptr;
    long rank = -2;
    for (; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c->nsview && c->nsview->isHidden()) continue;
        RECT r{};
        if (!GetWindowRect(c, &r) || !contains(r, p)) continue;
        const long k = stacking(c);
        if (k > rank) best = c, rank = k;
    }
    if (!best) return nullptr;
    HWND deeper = ChildWindowFromPoint(best, p);
    return deeper ? deeper : best;
}

HWND WindowFromPoint(POINT p) {
    for (int pass = 0; pass < 2; pass++) {
        for (HWND w = mac_window_list; w; w = w->next) {
            if (!w->nswindow || (w->bits2 & WND2_DESTROYED)) continue;
            if (bool(w->style & WND_STYLE_POPUP) != (pass == 0)) continue;
            // A hidden window is not under the point, and a window that has the point but none of
            // its children does is itself the answer: the windows below it are covered.
            if (!w->nswindow->isVisible()) continue;
            RECT r{};
            if (!GetWindowRect(w, &r) || !contains(r, p)) continue;
            HWND c = ChildWindowFromPoint(w, p);
            return c ? c : w;
        }
    }
    return nullptr;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case 2:
    case 3:
    case 21: return text_road_or(110, host_roads.ui_size) / 10 + 2;
    case 9: return screenHeight();
    case 12: return 16;
    case 36:
    case 37: return 3;
    case 46: return 1;
    default: return 0;
    }
}

void mac_work_area(RECT* r) {
    if (!r) return;
    pf::ScreenInfo s = pf::mainScreen();
    int S = int(s.frame.h);
    r->left = int32_t(s.visibleFrame.x);
    r->right = int32_t(r->left + s.visibleFrame.w);
    r->bottom = int32_t(S - s.visibleFrame.y);
    r->top = int32_t(r->bottom - s.visibleFrame.h);
}

int SystemParametersInfo(uint32_t action, uint32_t param, void* out) {
    if (action != 48 || param != 16 || !out) return 0;
    mac_work_area(static_cast<RECT*>(out));
    return 1;
}

// ---------------- native views ----------------

void mac_attach_view(HWND w, HWND parent) {
    if (!w || !w->nsview || !parent || (parent->caretbits & WNDC_NOATTACH)) return;
    if (parent->nswindow)
        parent->nswindow->contentView().addSubview(*w->nsview);
    else if (parent->nsview)
        parent->nsview->addSubview(*w->nsview);
}

int mac_recreate_view(HWND w) {
    if (!usable(w) || !w->nsview) return 0;
    pf::Rect frame = w->nsview->frame();
    mac_release_view(w->nsview);  // may be inside its own paint
    w->nsview = new WinView(w);
    mac_attach_view(w, w->parent);
    w->nsview->setFrame(frame);
    mac_update_client_area(w, 0);
    if (w == mac_focus_window) SetFocus(w);
    return 1;
}

void mac_apply_writing_mode(HWND w) {
    if (w && w->nsview) w->nsview->setVerticalWriting(vertical(w));
}

void mac_update_client_area(HWND w, int) {
    // Only a native view has a frame to measure; other windows keep their logical size.
    if (!usable(w) || !w->nsview) return;
    bool vert = vertical(w);
    pf::Rect frame = w->nsview->frame();
    int W0 = int(frame.w), H0 = int(frame.h);
    int x = 0, y = 0, cw = W0, ch = H0;

    if (w->style & WND_STYLE_BORDER) {
        x = 1, y = 1;
        cw -= 2, ch -= 2;
    }
    if (VIEWHOST* v = view_host(w->view)) {
        int t = text_road_or(0, host_roads.bar_width, host_view(v));
        if (v->margin == 2) {
            y += v->basesize / 4;
            ch -= v->basesize / 4;
        }
        if (v->bars[0].shown) {
            if (!v->bars[0].side)
                cw -= t;
            else if (vert)
                y += t, ch -= t;
            else
                x += t, cw -= t;
        }
        if (v->bars[1].shown) {
            if (!vert) {
                ch -= t;
                if (!v->bars[1].side) y += t;
            } else if (v->bars[1].side) {
                y += t, ch -= t;
            } else {
                cw -= t;
            }
        }
    }
    int s = GetSystemMetrics(21);
    if (w->style & WND_STYLE_VSCROLL) {
        if (vert)
            ch -= s;
        else
            cw -= s;
    }
    if (w->style & WND_STYLE_HSCROLL) {
        if (vert)
            x += s, cw -= s;
        else
            y += s, ch -= s;
    }
    // The drop-down strip is as wide as the non-client painter draws it: a line height (the base
    // size is a font size in tenths of a point, no width).
    if (w->view && text_road_or(0, host_roads.has_dropdown, w->view)) cw -= view_host(w->view)->lineheight;
    if (bandKind(w)) {
        if (vert)
            x += 12, cw -= 12;
        else
            ch -= 12;
    }

    if (w->bits1 & WND1_NONCLIENT) {
        w->ncwidth = W0 - cw;
        w->ncheight = H0 - ch;
        if (vert) {
            // The logical axes are the view's turned: left and right share the vertical total,
            // top and bottom the horizontal one.
            w->insetl = y;
            w->insett = x;
            w->insetr = w->ncheight - w->insetl;
            w->insetb = w->ncwidth - w->insett;
        } else {
            w->insetl = x;
            w->insett = w->ncheight - y;
            w->insetr = w->ncwidth - w->insetl;
            w->insetb = y;
        }
        w->width = vert ? H0 : W0;
        w->height = vert ? W0 : H0;
    } else {
        w->width = vert ? ch : cw;
        w->height = vert ? cw : ch;
    }
    w->full = {0, 0, w->width, w->height};
    mac_apply_writing_mode(w);
    SendMessage(w, WM_SIZE, 0, 0);
}

// ---------------- scroll bars ----------------

int mac_set_scroll_state(HWND w, int kind, const SCROLLSTATE* st, int redraw) {
    if (!usable(w) || !st || (kind != 1 && kind != 2)) return 0;
    SCROLLSTATE& dst = w->scroll[kind == 2 ? 0 : 1];
    if (dst.page == st->page && dst.pos == st->pos) return 1;
    dst = *st;
    if (redraw) mac_repaint_later(w);
    return 1;
}

int32_t mac_split_percent(HWND, const SCROLLSTATE* st, int reversed, int32_t* pair) {
    if (!st || !pair) return 0;
    int32_t a = pair[0], b = pair[1];
    int32_t p = st->page, len;
    if (p >= 1 && p <= 99)
        len = std::max(int32_t(int64_t(b) * p / 100), int32_t(GetSystemMetrics(21)));
    else if (p <= 0 || p == 100)
        len = a;
    else
        len = 0;
    pair[1] = len;
    int32_t d = std::clamp(reversed ? 100 - st->pos : st->pos, 0, 100);
    pair[0] = int32_t(int64_t(d) * (b - len) / 100);
    return pair[0];
}

// ---------------- window options ----------------

int64_t mac_set_window_option(HWND w, uint32_t id, int64_t value) {
    if (!usable(w)) return 0;
    switch (id) {
    case 150390: w->bits2 |= WND2_SWALLOWCHAR; return 0;
    case 210508: mac_drop_register(w); return 0;
    case 385061:
        if ((w->style & WND_STYLE_TOPLEVEL) || !w->nsview) return 0;
        w->nsview->setHidden(value != 0);
        return 1;
    case 841829: w->zoom = int32_t(value); return value;
    case 846416:
        if (value)
            w->bits2 &= ~WND2_NOFILL;
        else
            w->bits2 |= WND2_NOFILL;
        return 0;
    case 1033580:
        if (value & 1)
            w->bits2 |= WND2_VERTICAL;
        else
            w->bits2 &= ~WND2_VERTICAL;
        return 0;
    case 5754798:
        if (value == -1) {
            w->bits2 &= ~WND2_OWNLINECOLOR;
        } else {
            w->linecolor = uint32_t(value);
            w->bits2 |= WND2_OWNLINECOLOR;
        }
        return 0;
    case 10665476: mac_update_client_area(w, 0); return 0;
    case 31228614: {
        uint32_t k = uint32_t(value & 7);
        if (k != uint32_t(bandKind(w))) {
            w->bits1 = (w->bits1 & ~WND1_BANDKIND) | (k << WND1_BANDKIND_SHIFT);
            mac_update_client_area(w, 0);
        }
        return 0;
    }
    case 40406081:
        if (int32_t(value) != w->repaintval) {
            w->repaintval = int32_t(value);
            PostMessage(w, WM_REPAINT, 0, 0);
        }
        return w->repaintval;
    case 207155279: w->bkcolor = uint32_t(value); return 0;
    case 207157230: w->caretcolor = uint32_t(value); return 0;
    case 217535454:
        if (value & 1)
            w->bits2 |= WND2_WHOLECARET;
        else
            w->bits2 &= ~WND2_WHOLECARET;
        return 0;
    default: return 0;
    }
}

int64_t mac_get_window_option(HWND w, uint32_t id) {
    switch (id) {
    case 579868: return mac_modal_started;
    case 183735408: return mac_modal_cancelled;
    case 1097703380: return mac_modal_ended;
    default: break;
    }
    if (!usable(w)) return 0;
    switch (id) {
    case 846416: return (w->bits2 & WND2_NOFILL) ? 0 : 1;
    case 1033580: return (w->bits2 & WND2_VERTICAL) ? 1 : 0;
    default: return 0;
    }
}
