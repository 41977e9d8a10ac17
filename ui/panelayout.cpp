#include "ui/panelayout.h"

#include <algorithm>
#include <vector>

#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"

namespace {

FRAMEINFO* pane_rec(HWND pane) {
    FRAMEINFO* r = win_get_framerec(pane);
    return r ? r : win_get_panerec(pane);
}

bool hidden(HVIEW v) { return v->pane.bits & VP_HIDDEN; }

int width_of(const RECT& r) { return r.right - r.left; }
int height_of(const RECT& r) { return r.bottom - r.top; }

POINT to_screen(HWND w, int x, int y) {
    POINT p{x, y};
    ClientToScreen(w, &p);
    return p;
}

void park(HWND c) {
    RECT r{};
    GetWindowRect(c, &r);
    RECT slot{-width_of(r), -height_of(r), 0, 0};
    frame_place(c, &slot);
}

// The splitter of a draggable split region: its slot, its drag range (the region's start and
// end on screen) and its drag position.
void place_splitter(HWND pane, HVIEW v, const RECT& slot, const RECT& region, bool vertical) {
    pane_place_view(v, &slot);
    POINT a = to_screen(pane, region.left, region.top), b = to_screen(pane, region.right, region.bottom);
    if (vertical) {
        view_pane_set_info(v, VI_RANGE_Y, a.y);
        view_pane_set_info(v, VI_RANGE_YLAST, b.y);
        view_pane_take_range(v, VI_RANGE_Y);
    } else {
        view_pane_set_info(v, VI_RANGE_X, a.x);
        view_pane_set_info(v, VI_RANGE_XLAST, b.x);
        view_pane_take_range(v, VI_RANGE_X);
    }
    RECT r{};
    GetWindowRect(v->hwnd, &r);
    v->pane.dragpos[0] = r.left;
    v->pane.dragpos[1] = r.top;
}

struct Dock {
    RECT F, E, S;
    bool region = false;
    int bar = 0;
};

// Edges along one axis of a rectangle: start and end.
int& start_of(RECT& r, bool vertical) { return vertical ? r.top : r.left; }
int& end_of(RECT& r, bool vertical) { return vertical ? r.bottom : r.right; }

// A splitter or layout marker; false when the view is to be skipped.
void do_marker(HWND pane, HVIEW v, const PANELAYOUT& pl, Dock& d) {
    bool vertical;
    bool near;
    switch (uint32_t(pl.marker)) {
    case SIDE_TOP: vertical = true, near = true; break;
    case SIDE_BOTTOM: vertical = true, near = false; break;
    case SIDE_LEFT: vertical = false, near = true; break;
    case SIDE_RIGHT: vertical = false, near = false; break;
    default: return;
    }
    const int code = vertical ? pl.height : pl.width;
    RECT& F = d.F;
    if (code == PLM_HALVES) {
        int e = (end_of(F, vertical) - start_of(F, vertical)) / 2 + 2;
        d.S = F;
        d.bar = 2;
        d.region = true;
        if (near) end_of(F, vertical) = start_of(F, vertical) + e;
        else start_of(F, vertical) = end_of(F, vertical) - e;
    } else if (code >= PLM_SPLIT) {
        int p = code - PLM_SPLIT;
        int s = (end_of(F, vertical) - start_of(F, vertical)) * p / 100;
        int t = win_ui_size() / 20;
        d.S = F;
        d.bar = t;
        d.region = true;
        int at;
        if (near) {
            end_of(F, vertical) = start_of(F, vertical) + s;
            at = end_of(F, vertical);
        } else {
            start_of(F, vertical) = end_of(F, vertical) - s;
            at = start_of(F, vertical) - t;
        }
        RECT slot = F;
        start_of(slot, vertical) = at;
        end_of(slot, vertical) = at + t;
        place_splitter(pane, v, slot, d.S, vertical);
    } else if (code == PLM_END) {
        RECT old = F;
        F = d.S;
        if (near) {
            start_of(F, vertical) = end_of(old, vertical) + d.bar;
            start_of(d.E, vertical) = start_of(F, vertical);
        } else {
            end_of(F, vertical) = start_of(old, vertical) - d.bar;
            end_of(d.E, vertical) = end_of(F, vertical);
        }
        d.region = false;
    } else if (code == PLM_BACK) {
        if (near) start_of(F, vertical) = start_of(d.S, vertical);
        else end_of(F, vertical) = end_of(d.S, vertical);
    } else {
        // A row or column break of g pixels.
        const int g = code;
        RECT& E = d.E;
        if (vertical) {
            F.left = E.left;
            if (near) E.top += g, F.top = E.top;
            else E.bottom -= g, F.bottom = E.bottom;
        } else {
            F.top = E.top;
            if (near) E.left += g, F.left = E.left;
            else E.right -= g, F.right = E.right;
        }
    }
}

// A view docked to a side; false when strict and it did not fit.
bool do_side(HVIEW v, const PANELAYOUT& pl, int width, int height, Dock& d, bool strict) {
    const int xw = v->pane.inset[0] + v->pane.inset[2], xh = v->pane.inset[1] + v->pane.inset[3];
    RECT& F = d.F;
    RECT& E = d.E;
    RECT D = F;
    const uint32_t side = uint32_t(pl.side);
    const bool topleft = side == SIDE_TOP || side == SIDE_LEFT;
    if (width && height) {
        switch (side) {
        case SIDE_TOP:
            D.right = F.left + width + xw, D.bottom = F.top + height + xh;
            E.top = std::max(E.top, D.bottom);
            F.left = D.right;
            if (strict && (F.right < D.right || F.bottom < D.bottom)) return false;
            break;
        case SIDE_LEFT:
            D.right = F.left + width + xw, D.bottom = F.top + height + xh;
            E.left = std::max(E.left, D.right);
            F.top = D.bottom;
            if (strict && (F.right < D.right || F.bottom < D.bottom)) return false;
            break;
        case SIDE_RIGHT:
            D.left = F.right - width - xw, D.bottom = F.top + height + xh;
            E.right = std::min(E.right, D.left);
            F.top = D.bottom;
            if (strict && (D.left < F.left || F.bottom < D.bottom)) return false;
            break;
        default:  // bottom
            D.right = F.left + width + xw, D.top = F.bottom - height - xh;
            E.bottom = std::min(E.bottom, D.top);
            F.left = D.right;
            if (strict && (F.right < D.right || D.top < F.top)) return false;
            break;
        }
    } else if (width) {
        if (topleft) {
            D.right = F.left + width + xw;
            F.left = E.left = D.right;
        } else {
            D.left = F.right - width - xw;
            F.right = E.right = D.left;
        }
        if (strict && F.right < F.left) return false;
    } else if (height) {
        if (topleft) {
            D.bottom = F.top + height + xh;
            F.top = E.top = D.bottom;
        } else {
            D.top = F.bottom - height - xh;
            F.bottom = E.bottom = D.top;
        }
        if (strict) {
            const int m = pl.min_width ? pl.min_width : 20 * win_ui_size_pt();
            if (F.right < F.left + m) return false;
            D.right = F.left + m;
        }
    }
    if (strict) {
        if (pl.min_width && width_of(D) < pl.min_width + xw) return false;
        if (pl.min_height && height_of(D) < pl.min_height + xh) return false;
        // The overlap test with earlier docked views asks IntersectRect, which reports no
        // intersection on this platform; it never fails.
    }
    pane_place_view(v, &D);
    return true;
}

int scaled(int value, int whole) {
    if (!value) return 0;
    int r = whole * value / 100;
    return r ? r : 1;
}

PANELAYOUT ask_layout(HWND c) {
    PANELAYOUT pl{};
    SendMessage(c, WM_GETLAYOUT, 0, reinterpret_cast<int64_t>(&pl));
    return pl;
}

// This child and every child after it share the free space from left to right.
bool share_rest(HWND first, Dock& d, bool strict) {
    std::vector<HWND> kids;
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
        HVIEW v = view_of_window(c);
        if (v && hidden(v)) {
            SendMessage(c, WM_VIEWOP, WM_VIEWOP_MOVE, 0);
            continue;
        }
        kids.push_back(c);
    }
    RECT& F = d.F;
    const int n = int(kids.size());
    if (!n) return true;
    const int share = width_of(F) / n;
    for (int k = 1; k <= n; k++) {
        HVIEW v = view_of_window(kids[k - 1]);
        if (!v) continue;
        RECT slot{F.left, F.top, k == n ? F.right : F.left + share, F.bottom};
        if (strict) {
            PANELAYOUT pl = ask_layout(kids[k - 1]);
            if (pl.min_width && pl.min_width > width_of(slot)) return false;
            if (pl.min_height && pl.min_height > height_of(slot)) return false;
        }
        pane_place_view(v, &slot);
        F.left += share;
    }
    return true;
}

}  // namespace

void pane_place_view(HVIEW v, const RECT* slot) {
    if (!v || !v->hwnd || !slot) return;
    RECT r{slot->left + v->pane.inset[0], slot->top + v->pane.inset[1], slot->right - v->pane.inset[2],
           slot->bottom - v->pane.inset[3]};
    frame_place(v->hwnd, &r);
}

int pane_layout_children(HWND pane, const RECT* rect, int strict) {
    if (!pane || !rect) return 0;
    FRAMEINFO* pr = pane_rec(pane);
    if (pr && (pr->flags3 & FI3_FITSIZE)) {
        for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            HVIEW v = view_of_window(c);
            if (!v || !(v->pane.bits & VP_FIXED)) continue;
            RECT own{v->pane.fixed[0], v->pane.fixed[1], v->pane.fixed[2], v->pane.fixed[3]};
            frame_place(c, &own);
        }
        return 1;
    }
    Dock d{*rect, *rect, {}};
    for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        HVIEW v = view_of_window(c);
        if (!v) continue;
        if (hidden(v)) {
            SendMessage(c, WM_VIEWOP, WM_VIEWOP_MOVE, 0);
            continue;
        }
        PANELAYOUT pl = ask_layout(c);
        int width = pl.width, height = pl.height;
        if (!(v->pane.bits & VP_ABSOLUTE) && (pl.flags & PL_PERCENT)) {
            const RECT& base = (pl.flags & PL_WHOLE) ? *rect : d.F;
            width = scaled(width, width_of(base));
            height = scaled(height, height_of(base));
        }
        const uint32_t side = uint32_t(pl.side);
        if (side == SIDE_PARKED) {
            park(c);
        } else if (side) {
            if (!do_side(v, pl, width, height, d, strict)) return 0;
        } else if (pl.marker) {
            do_marker(pane, v, pl, d);
        } else if (d.region) {
            const int xw = v->pane.inset[0] + v->pane.inset[2], xh = v->pane.inset[1] + v->pane.inset[3];
            if (strict && ((pl.min_width && pl.min_width + xw > width_of(d.F)) ||
                           (pl.min_height && pl.min_height + xh > height_of(d.F))))
                return 0;
            pane_place_view(v, &d.F);
        } else {
            return share_rest(c, d, strict) ? 1 : 0;
        }
    }
    return 1;
}

namespace {

bool fits(HWND pane, int w, int h) {
    RECT r{0, 0, w, h};
    return pane_layout_children(pane, &r, 1) != 0;
}

}  // namespace

int pane_layout(HWND pane, SIZE* size) {
    if (!pane) return 0;
    if (!size) {
        RECT rc{};
        GetClientRect(pane, &rc);
        return pane_layout_children(pane, &rc, 0);
    }
    RECT area{};
    win_get_workarea(&area);
    const int aw = width_of(area), ah = height_of(area);
    *size = {aw / 2, ah / 2};
    FRAMEINFO* pr = pane_rec(pane);
    if (pr && (pr->flags3 & FI3_FITSIZE)) {
        if (pr->flags & FI_PLACED) *size = pr->placed_size;
        return 1;
    }
    const int pt = win_ui_size_pt();
    // Height: coarse steps of 6 pt, then back to the last failure by single pixels.
    int failed = 8 * pt, found = -1;
    for (int h = 8 * pt; h < ah; h += 6 * pt) {
        if (fits(pane, aw, h)) {
            found = h;
            break;
        }
        failed = h;
    }
    if (found < 0) return 1;
    int height = failed;
    while (height < found && !fits(pane, aw, height)) height++;
    // Width: coarse steps of a tenth of the work area, then 2 pt at a time.
    int wfailed = 60 * pt, w = 60 * pt;
    bool fit = false;
    for (; w < aw; w += aw / 10) {
        if (fits(pane, w, height)) {
            fit = true;
            break;
        }
        wfailed = w;
        if (aw / 10 <= 0) break;
    }
    if (fit) {
        w = wfailed;
        while (w < aw && !fits(pane, w, height)) w += 2 * pt;
    }
    *size = {w, height};
    return 1;
}

int pane_bar_mode(HVIEW v, const RECT*, int vertical_now, HWND pane, int which) {
    if (!v) return 0;
    int vertical = 0;
    if (FRAMEINFO* pr = win_get_panerec(pane)) {
        vertical = (pr->flags3 & (which ? FI3_TOOLBAR_VERTICAL : FI3_MENU_VERTICAL)) ? 1 : 0;
    } else if (vertical_now && v->hwnd) {
        SetWindowLong(v->hwnd, GWL_STYLE, int32_t(v->hwnd->style & ~WND_STYLE_VSCROLL));
    }
    if (vertical != (vertical_now ? 1 : 0)) {
        v->kind = vertical ? 613533 : 22087196;
        view_reload(v);
    }
    return vertical;
}

namespace {

// Fits a bar's content: its slot at the left (vertical) or top of the rectangle, which
// gives up the room.
RECT take_bar(HVIEW v, RECT* rc, bool vertical, bool zero) {
    RECT slot = *rc;
    if (zero) {
        slot.bottom = slot.top;
        return slot;
    }
    SIZE s{vertical ? 0 : width_of(*rc), 0};
    view_fit_content(v, &s, vertical ? 0 : 1);
    if (vertical) {
        slot.right = slot.left + s.cx;
        rc->left = slot.right;
        frame_set(v->hwnd, 1153250156, s.cy > height_of(*rc));
    } else {
        slot.bottom = slot.top + s.cy;
        rc->top = slot.bottom;
    }
    return slot;
}

}  // namespace

void pane_layout_menubar(HWND pane, RECT* rc) {
    HVIEW v = view_of_window(GetDlgItem(pane, ID_MENUBAR));
    if (!v || !rc) return;
    view_lock_redraw(v, VLR_BEGIN);
    FRAMEINFO* fr = win_get_framerec(pane);
    const bool nomenu = fr && (fr->flags & FI_NOMENUBAR);
    const bool vertical = pane_bar_mode(v, rc, v->kind == 613533, pane, 0);
    RECT slot = take_bar(v, rc, vertical, nomenu);
    if (fr && !nomenu) {
        fr->sep_menu_y = rc->top;
        rc->top += 2;
    }
    frame_place_default(v->hwnd, &slot);
    view_lock_redraw(v, VLR_END);
}

void pane_layout_row(HWND pane, int id, RECT* rc) {
    HVIEW v = view_of_window(GetDlgItem(pane, id));
    if (!v) return;
    HVIEW active = win_focus_view();
    view_pane_set_info(v, VI_PANEACTIVE, active && active->hwnd && win_get_frame(active->hwnd) == pane);
    if (!rc) return;
    FRAMEINFO* fr = win_get_framerec(pane);
    const bool zero = fr && ((fr->flags & FI_FULLMODE) >> FI_FULLMODE_SHIFT) == 2;
    view_lock_redraw(v, VLR_BEGIN);
    const bool vertical = pane_bar_mode(v, rc, v->kind == 613533, pane, 1);
    RECT slot = take_bar(v, rc, vertical, zero);
    frame_place_default(v->hwnd, &slot);
    view_lock_redraw(v, VLR_END);
    mac_set_update_rect(pane, nullptr);
}

void frame_layout_split(HWND frame, int n, RECT* rc, int vertical, int percent) {
    FRAMEINFO* fr = win_get_framerec(frame);
    if (!fr || !rc || n < 0 || n > 5) return;
    HWND split = n ? GetDlgItem(frame, ID_SPLIT0 + n) : frame;
    if (!split) return;
    RECT slot = *rc;
    if (n) {
        HVIEW sv = view_of_window(split);
        for (uint32_t id : {VI_RANGE_XFIRST, VI_RANGE_XLAST, VI_RANGE_YFIRST, VI_RANGE_YLAST})
            view_pane_set_info(sv, id, 0);
        if (percent == 0) {
            RECT r{};
            GetWindowRect(split, &r);
            SetWindowPos(split, nullptr, 0, 0, width_of(r), 0, SWP_NOMOVE | SWP_NOZORDER);
            return;
        }
        if (percent != 100) {
            const int t = fr->split_pct[n] ? fr->split_pct[n] : percent;
            fr->split_dir[n] = vertical ? 1 : 0;
            POINT a = to_screen(frame, rc->left, rc->top), b = to_screen(frame, rc->right, rc->bottom);
            if (vertical) {
                view_pane_set_info(sv, VI_RANGE_YFIRST, a.y);
                view_pane_set_info(sv, VI_RANGE_YLAST, b.y);
                slot.top = rc->top + height_of(*rc) * (100 - t) / 100;
                rc->bottom = slot.top;
            } else {
                view_pane_set_info(sv, VI_RANGE_XFIRST, a.x);
                view_pane_set_info(sv, VI_RANGE_XLAST, b.x);
                slot.left = rc->left + width_of(*rc) * (100 - t) / 100;
                rc->right = slot.left;
            }
        }
        frame_place(split, &slot);
        GetClientRect(split, &slot);
    }
    HWND content = GetDlgItem(split, ID_TEXTPANE);
    if (!content) content = GetDlgItem(split, ID_TABBAR);
    if (!content) return;
    if (n == 0 && percent == 0) {
        RECT r{};
        GetWindowRect(content, &r);
        SetWindowPos(content, nullptr, 0, 0, width_of(r), 0, SWP_NOMOVE | SWP_NOZORDER);
        return;
    }
    if (n == 0 && (fr->flags & FI_SEPARATORS)) {
        const int s = 3 * win_ui_size_pt() / 2;
        slot = {slot.left + s, slot.top + s, slot.right - s, slot.bottom - s};
    }
    frame_place_default(content, &slot);
}
