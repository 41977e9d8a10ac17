#include "host/nonclient.h"

#include <algorithm>

#include "host/app.h"
#include "host/roads.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/viewhost.h"

int mac_split_state = 0;
int32_t mac_thumb_grab[2] = {0, 0};

const char mac_msg_resizable[] = "\x83\x8A\x83\x54\x83\x43\x83\x59\x89\xC2\x94\x5C";  // リサイズ可能
const char mac_msg_resizing[] = "\x83\x8A\x83\x54\x83\x43\x83\x59\x92\x86";           // リサイズ中

namespace {

// Rectangles here are in device orientation: x rightwards, y downwards from the view's top left.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool in(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// A scroll bar. Its track runs down the screen, rightwards, or leftwards (the bar across the
// lines of vertical writing, whose start is at the right); along-positions count from its start.
struct Bar {
    Box bar, thumb;
    bool shown = false, screenVertical = false, fromRight = false;
    int track = 0, thumbLen = 0, thumbOff = 0;
    int state = 0;          // index into the window's scroll states
    bool reversed = false;  // posts codes exchanged and percentages from the other end
    uint32_t msg = 0;
    // The track position of a device point, and its position across the bar.
    double along(double x, double y) const {
        return screenVertical ? y - bar.y : fromRight ? bar.x + bar.w - x : x - bar.x;
    }
    double across(double x, double y) const { return screenVertical ? x - bar.x : y - bar.y; }
};

struct Geometry {
    int W = 0, H = 0;  // device size of the view
    bool vert = false;
    Box band, border, split[2], ruler, dropdown;
    Bar bar[2];  // [0] the bar that posts WM_VSCROLL, [1] WM_HSCROLL
    int s = 0;
};

bool vertical(HWND w) { return (w->bits2 & WND2_VERTICAL) && (w->bits1 & WND1_NONCLIENT); }

void thumbOf(HWND w, Bar& b, int s) {
    b.track = b.screenVertical ? b.bar.h : b.bar.w;
    int32_t pair[2] = {s - 2, b.track};
    // A reversed bar counts its record's position from the other end, as its thumb drag does.
    mac_split_percent(w, &w->scroll[b.state], b.reversed, pair);
    b.thumbLen = pair[1];
    b.thumbOff = pair[0];
    if (b.thumbLen <= 0) return;
    if (b.screenVertical)
        b.thumb = {b.bar.x + 1, b.bar.y + b.thumbOff, s - 2, b.thumbLen};
    else if (b.fromRight)
        b.thumb = {b.bar.x + b.bar.w - b.thumbOff - b.thumbLen, b.bar.y + 1, b.thumbLen, s - 2};
    else
        b.thumb = {b.bar.x + b.thumbOff, b.bar.y + 1, b.thumbLen, s - 2};
}

// Cuts a strip off one side of R: 0 top, 1 bottom, 2 left, 3 right.
Box cut(Box& R, int side, int n) {
    Box b;
    switch (side) {
    case 0: b = {R.x, R.y, R.w, n}; R.y += n, R.h -= n; break;
    case 1: b = {R.x, R.y + R.h - n, R.w, n}; R.h -= n; break;
    case 2: b = {R.x, R.y, n, R.h}; R.x += n, R.w -= n; break;
    default: b = {R.x + R.w - n, R.y, n, R.h}; R.w -= n; break;
    }
    return b;
}

// The parts from the outside in, in device orientation. Vertical writing turns them the way the
// client insets have it: the band and near-side split bars along the top, far-side split bars
// and the drop-down on the left, the ruler band on the right, the bar across the lines along the
// bottom and the other one down the right.
Geometry geometry(HWND w) {
    Geometry g;
    pf::Rect f = w->nsview ? w->nsview->frame() : pf::Rect{0, 0, double(w->width), double(w->height)};
    g.W = int(f.w), g.H = int(f.h);
    g.vert = vertical(w);
    bool vt = g.vert;
    Box R{0, 0, g.W, g.H};
    VIEWHOST* v = view_host(w->view);
    if (v && v->margin == 2) g.band = cut(R, vt ? 0 : 1, v->lineheight / 4);
    if (w->style & WND_STYLE_BORDER) {
        g.border = R;
        R = {R.x + 1, R.y + 1, R.w - 2, R.h - 2};
    }
    if (v) {
        int t = text_road_or(0, host_roads.bar_width, host_view(v));
        if (v->bars[0].shown) g.split[0] = cut(R, vt ? (v->bars[0].side ? 0 : 2) : (v->bars[0].side ? 2 : 3), t);
        if (v->bars[1].shown) g.split[1] = cut(R, vt ? (v->bars[1].side ? 0 : 2) : (v->bars[1].side ? 0 : 1), t);
    }
    if (w->bits1 & WND1_BANDKIND) g.ruler = cut(R, vt ? 3 : 0, 12);
    g.s = GetSystemMetrics(21);
    int s = g.s;
    bool vs = w->style & WND_STYLE_VSCROLL, hs = w->style & WND_STYLE_HSCROLL;
    Bar& vb = g.bar[0];
    Bar& hb = g.bar[1];
    vb.shown = vs, hb.shown = hs;
    vb.msg = WM_VSCROLL, hb.msg = WM_HSCROLL;
    if (!vt) {
        vb.screenVertical = true;
        vb.state = 1, hb.state = 0;
        if (vs) vb.bar = {R.x + R.w - s, R.y, s, R.h - (hs ? s : 0)};
        if (hs) hb.bar = {R.x, R.y + R.h - s, R.w - (vs ? s : 0), s};
    } else {
        hb.screenVertical = true;
        vb.fromRight = true;
        vb.reversed = true;
        vb.state = 0, hb.state = 1;
        if (vs) vb.bar = {R.x, R.y + R.h - s, R.w - (hs ? s : 0), s};
        if (hs) hb.bar = {R.x + R.w - s, R.y, s, R.h - (vs ? s : 0)};
    }
    if (vs) thumbOf(w, vb, s);
    if (hs) thumbOf(w, hb, s);
    if (vs) cut(R, vt ? 1 : 3, s);
    if (hs) cut(R, vt ? 3 : 1, s);
    if (v && text_road_or(0, host_roads.has_dropdown, host_view(v))) g.dropdown = cut(R, vt ? 2 : 3, v->lineheight);
    return g;
}

// Device box to the view's own coordinates.
pf::Rect toView(const Geometry& g, const Box& b) {
    if (g.vert) return {double(b.y), double(g.W - b.x - b.w), double(b.h), double(b.w)};
    return {double(b.x), double(g.H - b.y - b.h), double(b.w), double(b.h)};
}

// A point of the view to device orientation and back.
void toDevice(const Geometry& g, const double* p, double* dx, double* dy) {
    if (g.vert) {
        *dx = g.W - p[1];
        *dy = p[0];
    } else {
        *dx = p[0];
        *dy = g.H - p[1];
    }
}
void fromDevice(const Geometry& g, double dx, double dy, double* p) {
    if (g.vert) {
        p[0] = dy;
        p[1] = g.W - dx;
    } else {
        p[0] = dx;
        p[1] = g.H - dy;
    }
}

void fill(pf::Graphics& gr, const Geometry& g, const Box& b, uint32_t color) {
    if (!b.empty()) gr.fillRect(toView(g, b), *mac_nscolor(color));
}

void drawAll(HWND w, const Geometry& g) {
    pf::Graphics* gr = pf::Graphics::current();
    if (!gr) return;
    VIEWHOST* v = view_host(w->view);
    fill(*gr, g, g.band, GetSysColor(4));
    if (!g.border.empty()) {
        const Box& b = g.border;
        fill(*gr, g, {b.x, b.y, b.w, 1}, 0x505050);
        fill(*gr, g, {b.x, b.y + b.h - 1, b.w, 1}, 0x505050);
        fill(*gr, g, {b.x, b.y, 1, b.h}, 0x505050);
        fill(*gr, g, {b.x + b.w - 1, b.y, 1, b.h}, 0x505050);
    }
    fill(*gr, g, g.split[0], 0xCDCDCD);
    fill(*gr, g, g.split[1], 0xCDCDCD);
    if (!g.ruler.empty() && v) {
        RECT r;
        if (g.vert) {
            pf::Rect b = toView(g, g.ruler);
            r.left = int32_t(b.x) - w->insetl;
            r.top = int32_t(b.y) - w->insett;
            r.right = int32_t(b.x + b.w) - w->insetl;
        } else {
            r.left = g.ruler.x - w->insetl;
            r.top = g.ruler.y - w->insett;
            r.right = g.ruler.x + g.ruler.w - w->insetl;
        }
        // While the band is drawn every y is taken 12 less (MoveToEx, LineTo and the symbols),
        // so the band is handed over as if it lay where the client begins.
        r.top += 12;
        r.bottom = r.top + 12 - 2;
        w->bits1 |= WND1_BANDDRAW;
        for (int c = 0; c < std::max(1, v->columns); c++) text_road(host_roads.ruler_draw, host_view(v), w, c, &r);
        w->bits1 &= ~WND1_BANDDRAW;
    }
    for (const Bar& b : g.bar) {
        if (!b.shown) continue;
        fill(*gr, g, b.bar, 0xF0F0F0);
        fill(*gr, g, b.thumb, 0xCDCDCD);
    }
    if (!g.dropdown.empty()) {
        fill(*gr, g, g.dropdown, GetSysColor(4));
        int m = g.dropdown.w;
        pf::TextLine line;
        line.text = u"\u25BC";
        line.font = pf::Font::boldSystem(pf::Font::systemFontSize() / 2);
        uint32_t c = GetSysColor(9);
        line.foreground = {(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0, 1};
        pf::Size sz = line.measure();
        pf::Rect strip = toView(g, g.dropdown);
        if (!g.vert) {
            pf::Point at{strip.x + (m - sz.w) / 2, strip.y + (m - sz.h) / 2 + sz.h / 3};
            gr->drawTextLine(line, at, pf::TextMode::Horizontal);
        }
    }
}

// The vertical bar of vertical writing counts from the other end: its codes are exchanged.
void post(HWND w, const Bar& b, uint64_t code) {
    if (b.reversed && code >= 1 && code <= 4) code = (code & 1) ? code + 1 : code - 1;
    PostMessage(w, b.msg, code, 0);
}

void postPercent(HWND w, const Bar& b, int64_t pct) {
    if (b.reversed) pct = 100 - pct;
    PostMessage(w, b.msg, uint64_t(pct) * 65536 + 5, 0);
}

bool acrossBar(const Box& b, double x, double y) {  // both ends included
    return x >= b.x && x <= b.x + b.w && y >= b.y && y <= b.y + b.h;
}

int splitBars(HWND w, const Geometry& g, uint32_t op, double x, double y) {
    VIEWHOST* v = view_host(w->view);
    if (!v) return -1;  // no split bars without a view record
    for (int i = 0; i < 2; i++) {
        if (g.split[i].empty()) continue;
        int kind = i == 0 ? NCDRAG_VSPLIT : NCDRAG_HSPLIT;
        if (op == NC_UP && mac_nc_drag_kind(w) == kind) {
            POINT c{};
            GetCursorPos(&c);
            text_road(host_roads.edge_drag_pos, i == 0 ? c.x : c.y);
            text_road(host_roads.edge_drag_end, host_view(v), i);
            mac_split_state = 0;
            text_road(host_roads.status_show, nullptr);
            continue;
        }
        if ((op == NC_DOWN || op == NC_HOVER) && acrossBar(g.split[i], x, y)) {
            if (op == NC_HOVER) {
                text_road(host_roads.status_show, mac_msg_resizable);
                mac_split_state = 1;
                return 1;
            }
            mac_nc_set_drag_kind(w, kind);
            mac_split_state = 2;
            text_road(host_roads.status_show, mac_msg_resizing);
            if (v->bars[i].trackparent) {
                RECT r{};
                if (GetWindowRect(GetParent(w), &r)) {
                    v->bars[i].dragstart = i == 0 ? r.left : r.top;
                    v->bars[i].dragend = i == 0 ? r.right : r.bottom;
                }
            }
            return 1;
        }
    }
    return -1;  // not taken: go on
}

int scrollBars(HWND w, const Geometry& g, uint32_t op, double* x, double* y) {
    for (int i = 0; i < 2; i++) {
        const Bar& b = g.bar[i];
        if (!b.shown || b.bar.empty()) continue;
        int dragKind = i == 0 ? NCDRAG_VTHUMB : NCDRAG_HTHUMB;
        bool dragging = mac_nc_drag_kind(w) == dragKind;
        int s = g.s, T = b.track;
        // During a drag of this thumb the pointer may leave the bar sideways.
        if (op == NC_DRAG && dragging) {
            if (b.screenVertical)
                *x = b.bar.x + s / 2.0;
            else
                *y = b.bar.y + s / 2.0;
        }
        double c = b.across(*x, *y), a = b.along(*x, *y);
        if (c < 1 || c >= s - 1) continue;
        bool alongIn = a >= 0 && a < T;
        int th0 = b.thumbOff, th1 = th0 + b.thumbLen;
        if (op == NC_UP) return 1;
        if (op == NC_DRAG) {
            if (dragging) {
                int span = T - b.thumbLen;
                int64_t pct = span > 0 ? int64_t((a - mac_thumb_grab[i]) * 100 / span) : 0;
                postPercent(w, b, std::clamp<int64_t>(pct, 0, 100));
                return 1;
            }
            if (!alongIn) continue;
            if (b.thumbLen > 0 && a >= th0 && a < th1) {
                mac_nc_set_drag_kind(w, dragKind);
                mac_thumb_grab[i] = int32_t(a - th0);
            }
            return 1;
        }
        if (op != NC_DOWN || !alongIn) continue;
        bool startZone = a < s, endZone = a >= T - s;
        // Where both zones overlap, the one tested first wins: the bottom of a bar down the screen,
        // the left of one across it.
        bool endFirst = b.screenVertical || b.fromRight;
        uint64_t code = 0;
        if (endFirst ? endZone : startZone)
            code = endFirst ? 2 : 1;
        else if (endFirst ? startZone : endZone)
            code = endFirst ? 1 : 2;
        else if (a < th0)
            code = 3;
        else if (a > th1)
            code = 4;
        if (code) post(w, b, code);
        return 1;
    }
    return -1;
}

}  // namespace

int mac_draw_nonclient(HWND w, uint32_t op, double* point) {
    if (!w || (w->bits2 & WND2_DESTROYED)) return 0;
    Geometry g = geometry(w);
    if (op == NC_DRAW) {
        drawAll(w, g);
        return 0;
    }
    if (!point) return 0;
    double x = 0, y = 0;
    toDevice(g, point, &x, &y);
    int r = splitBars(w, g, op, x, y);
    if (r >= 0) return r;
    if (mac_split_state == 2) return 1;
    if (op == NC_HOVER) return 0;
    r = scrollBars(w, g, op, &x, &y);
    if (r >= 0) {
        if (op == NC_DRAG) fromDevice(g, x, y, point);
        return r;
    }
    if (op == NC_DOWN && !g.dropdown.empty() && g.dropdown.in(x, y) && w->view) {
        text_road(host_roads.notify_control, w->view);
        return 1;
    }
    return 0;
}

int mac_nc_drag_kind(HWND w) { return w ? int((w->bits2 & WND2_NCDRAG) >> WND2_NCDRAG_SHIFT) : 0; }

void mac_nc_set_drag_kind(HWND w, int kind) {
    if (w) w->bits2 = (w->bits2 & ~WND2_NCDRAG) | ((uint32_t(kind) << WND2_NCDRAG_SHIFT) & WND2_NCDRAG);
}

void mac_nc_reset() {
    mac_split_state = 0;
    mac_thumb_grab[0] = mac_thumb_grab[1] = 0;
}

RECT mac_nc_part(HWND w, NCPART part) {
    RECT r{0, 0, 0, 0};
    if (!w) return r;
    Geometry g = geometry(w);
    Box b;
    switch (part) {
    case NC_BAND: b = g.band; break;
    case NC_VSPLIT: b = g.split[0]; break;
    case NC_HSPLIT: b = g.split[1]; break;
    case NC_RULER: b = g.ruler; break;
    case NC_VBAR: b = g.bar[0].bar; break;
    case NC_HBAR: b = g.bar[1].bar; break;
    case NC_VTHUMB: b = g.bar[0].thumb; break;
    case NC_HTHUMB: b = g.bar[1].thumb; break;
    case NC_DROPDOWN: b = g.dropdown; break;
    }
    if (b.empty()) return r;
    return {b.x, b.y, b.x + b.w, b.y + b.h};
}
