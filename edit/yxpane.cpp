#include "edit/yxpane.h"

#include <algorithm>
#include <climits>

#include "draw/draw.h"
#include "draw/drawprim.h"
#include "edit/filter.h"
#include "edit/viewinfo.h"
#include "edit/viewutil.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/textout.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/viewkind.h"
#include "view/viewpane.h"
#include "view/viewtimer.h"
#include "draw/pagegeom.h"

namespace {

const uint16_t kClass[] = {'Y', 'X', 'P', 'A', 'N', 'E', 0};

struct ButtonRow {
    uint32_t id;
    uint16_t symbol;
    const char* tip;  // internal code
};
// "リサーチ入力 操作メニュー", "QK-IME 操作メニュー", "ヘルプ", "操作メニュー".
constexpr const char kTipResearch[] =
    "\x83\x8a\x83\x54\x81\x5b\x83\x60\x93\xfc\x97\xcd \x91\x80\x8d\xec\x83\x81\x83\x6a\x83\x85\x81\x5b";
constexpr const char kTipQk[] = "QK-IME \x91\x80\x8d\xec\x83\x81\x83\x6a\x83\x85\x81\x5b";
constexpr const char kTipHelp[] = "\x83\x77\x83\x8b\x83\x76";
constexpr const char kTipMenu[] = "\x91\x80\x8d\xec\x83\x81\x83\x6a\x83\x85\x81\x5b";
constexpr ButtonRow kButtons[] = {
    {5602046, 0x00D7, nullptr},     {7374974, 0x2193, nullptr},    {43113470, 0xFF34, kTipResearch},
    {36021758, 0x2191, nullptr},    {29070014, 0xFF31, kTipQk},    {94994942, 0xFF01, nullptr},
    {201939536, 0x00BB, nullptr},   {504634622, 0xFF1F, kTipHelp}, {568599998, 0xFF1D, nullptr},
    {734275454, 0x2190, nullptr},   {788862974, 0x25B2, nullptr},  {801833342, 0x25BC, nullptr},
    {810464702, 0xFF0D, nullptr},   {810558014, 0x00BB, kTipMenu}, {987804158, 0x30FB, nullptr},
    {988503998, 0xFF0B, nullptr},   {988597310, 0x00B1, nullptr},  {1103837630, 0x2192, nullptr},
};

constexpr int32_t kIconUnit = 13;
constexpr int32_t kSmartStatus = 30027;  // the smart status bar leaves two characters at the right
constexpr int32_t kBitmapButton = 157163882;
constexpr int kStockPen = 1001, kStockBackground = 1011;
constexpr uint32_t kFrameSize = 899069;
constexpr int32_t kDockBottom = 147086185, kDockRight = 30662372;
constexpr uint32_t kMsgEdgeY = 4983, kMsgEdgeX = 4984;
constexpr int32_t kPercentMark = 4352;
constexpr int32_t kPaneFirst = 30020;
constexpr int32_t kNoCoordinate = INT32_MAX;
// Display settings of the side margins, in tenths of pixels.
constexpr uint32_t kTopScreen = 1175897644, kTopPrint = 1175897650, kBottom = 1175874320;
constexpr uint32_t kLeftScreen = 1175886906, kLeftPrint = 1175886922, kRight = 1175894827;
constexpr int32_t kPanesDelay = 100;

// One drag at a time in the process: the mouse has one button.
bool g_dragging = false;
int32_t g_last = kNoCoordinate;

const ButtonRow* row_of(uint32_t id) {
    for (const ButtonRow& r : kButtons)
        if (r.id == id) return &r;
    return nullptr;
}

int32_t line_height(HVIEW v) { return std::max(1, v->lineheight > 0 ? v->lineheight : view_line_height(v)); }

RECT client_of(HWND w) {
    RECT r{};
    if (w) GetClientRect(w, &r);
    return r;
}

const char* tip_string(const void* tip) {
    if (!tip) return nullptr;
    if (text_ishandle(tip)) return text_cstr(static_cast<HTEXT>(const_cast<void*>(tip)));
    return static_cast<const char*>(tip);
}

void unlink(HVIEW v, VIEWBUTTON* b) {
    if (b->prev) b->prev->next = b->next;
    else v->buttons = b->next;
    if (b->next) b->next->prev = b->prev;
    b->prev = b->next = nullptr;
}

void close_window(HWND w) {
    if (!w) return;
    win_set_view(w, nullptr);  // nothing reaches the node once it is gone
    dlg_close(w);
}

int64_t clamp64(int64_t x, int64_t lo, int64_t hi) { return std::min(std::max(x, lo), hi); }

// The share (percent) of a coordinate in a range, kept within 0 to 100: a pointer let go beyond
// the range's end gives the end's share.
int32_t share(int64_t coordinate, int64_t from, int64_t range, bool reversed) {
    int64_t d = reversed ? from + range - coordinate : coordinate - from;
    return int32_t(clamp64(d * 100 / range, 0, 100));
}

// The edge record's range; a host-tracked bar keeps its own when the record has none.
bool drag_range(HVIEW v, int vertical, int64_t* lo, int64_t* hi) {
    const VIEDGE& e = v->vi.edge[vertical];
    *lo = e.min;
    *hi = e.max;
    if (*hi <= *lo && v->bars[vertical].dragend > v->bars[vertical].dragstart) {
        *lo = v->bars[vertical].dragstart;
        *hi = v->bars[vertical].dragend;
    }
    return *hi > *lo;
}

void show_tip(HVIEW v, const VIEWBUTTON* b) {
    const char* s = tip_string(b->tip);
    if (!s) return;
    if (v->tipsinstatus) statmsg_printf("%s", s);
    else tip_printf("%s", s);
}

void button_mouse_move(HVIEW v, HWND w, uint64_t wparam, int64_t lparam) {
    VIEWBUTTON* b = vcmd_button_find(v, w);
    if (!b) return;
    const bool inside = view_point_in_client(w, lparam) != 0;
    if (inside) {
        b->state |= VBS_CAPTURED;
        HDC dc = GetDC(w);
        vcmd_button_paint(v, b, dc, VBP_HOVER | ((wparam & 4) ? VBP_PRESSED : 0));
        ReleaseDC(w, dc);
    } else if (b->state & VBS_CAPTURED) {
        b->state &= uint8_t(~VBS_CAPTURED);
        HDC dc = GetDC(w);
        vcmd_button_paint(v, b, dc, 0);
        ReleaseDC(w, dc);
    }
    if (inside && b->tip && !(b->state & VBS_TIPSHOWN)) show_tip(v, b);
    if (inside) b->state |= VBS_TIPSHOWN;
    else b->state &= uint8_t(~VBS_TIPSHOWN);
}

// The pointer's screen coordinate across the bar from a packed window point.
int32_t screen_coordinate(HWND w, int64_t lparam, int vertical) {
    POINT p{int32_t(uint32_t(uint64_t(lparam))), int32_t(uint64_t(lparam) >> 32)};
    ClientToScreen(w, &p);
    return vertical ? p.y : p.x;
}

void forget_window(HVIEW v, HWND w) {
    if (!v) return;
    if (v->filterbar == w) v->filterbar = nullptr;
    for (HWND& e : v->edgebar)
        if (e == w) e = nullptr;
    for (VIEWBUTTON* b = v->buttons; b; b = b->next)
        if (b->wnd == w) b->wnd = nullptr;
}

}  // namespace

// ---- Buttons ----

uint16_t vcmd_button_symbol(uint32_t id) {
    const ButtonRow* r = row_of(id);
    return r ? r->symbol : 0;
}

const char* vcmd_button_default_tip(uint32_t id) {
    const ButtonRow* r = row_of(id);
    return r ? r->tip : nullptr;
}

int vcmd_is_button_id(uint32_t id) { return row_of(id) ? 1 : 0; }

VIEWBUTTON* vcmd_button_of(HVIEW v, uint32_t id) {
    for (VIEWBUTTON* b = v ? v->buttons : nullptr; b; b = b->next)
        if (b->id == id) return b;
    return nullptr;
}

VIEWBUTTON* vcmd_button_find(HVIEW v, HWND w) {
    if (!w) return nullptr;
    for (VIEWBUTTON* b = v ? v->buttons : nullptr; b; b = b->next)
        if (b->wnd == w) return b;
    return nullptr;
}

int vcmd_button_set(HVIEW v, uint32_t id, const void* tip, int usetip) {
    if (!v) return 1;
    if (VIEWBUTTON* b = vcmd_button_of(v, id)) {
        if (!tip) {
            unlink(v, b);
            close_window(b->wnd);
            delete b;
            // The others close up the room it took.
            vcmd_buttons_layout(v);
        } else if (usetip) {
            b->tip = tip;
        }
        return 1;
    }
    if (!tip) return 1;
    VIEWBUTTON* b = new VIEWBUTTON{};
    b->id = id;
    b->tip = usetip ? tip : vcmd_button_default_tip(id);
    VIEWBUTTON** at = &v->buttons;
    VIEWBUTTON* prev = nullptr;
    while (*at) {
        prev = *at;
        at = &(*at)->next;
    }
    b->prev = prev;
    *at = b;
    if (v->hwnd && yxpane_register()) {
        b->wnd = CreateWindowEx(0, kClass, nullptr, YXPANE_STYLE, 0, 0, 1, 1, v->hwnd, uint64_t(YXPANE_BUTTON), nullptr,
                                nullptr);
        if (b->wnd) win_set_view(b->wnd, v);
    }
    vcmd_buttons_layout(v);
    return 1;
}

void vcmd_buttons_free(HVIEW v) {
    if (!v) return;
    while (VIEWBUTTON* b = v->buttons) {
        unlink(v, b);
        // The windows go with the view's window; they must not find the record afterwards.
        if (b->wnd) win_set_view(b->wnd, nullptr);
        delete b;
    }
    for (HWND& e : v->edgebar) {
        if (e) win_set_view(e, nullptr);
        e = nullptr;
    }
}

int32_t vcmd_button_size(HVIEW v) {
    const int32_t scale = v && v->iconscale ? v->iconscale : 1;
    return kIconUnit * scale + 2;
}

int32_t vcmd_button_paint(HVIEW v, VIEWBUTTON* b, HDC dc, int flags) {
    if (!v || !b || !b->wnd || !dc || !v->hwnd) return 0;
    RECT vc = client_of(v->hwnd);
    if (vc.bottom - vc.top < line_height(v)) return 0;
    const int32_t s = vcmd_button_size(v);
    v->buttondraw = 1;
    HGDIOBJ oldfont = v->hfont ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(v->hfont)) : nullptr;
    HGDIOBJ oldpen = SelectObject(dc, GetStockObject(kStockPen));
    if (!(flags & VBP_MEASURE)) {
        draw_apply_color_state(v, dc, 0, 0);
        RECT bc = client_of(b->wnd);
        HBRUSH bg = CreateSolidBrush(v->textbg ? v->textbg : 0xFFFFFF);
        HGDIOBJ oldbrush = SelectObject(dc, bg);
        Rectangle(dc, 0, 0, bc.right, bc.bottom);
        SelectObject(dc, oldbrush);
        DeleteObject(bg);
        // The symbol stands upright in vertical views too.
        const uint32_t vertical = v->vertical;
        v->vertical = 0;
        const int32_t icon = s - 2;
        const uint16_t sym = vcmd_button_symbol(b->id);
        // The symbol's baseline lands at the bottom of its box: lifted by about the descent, the
        // ink stands in the middle of the button.
        if (sym)
            mac_draw_symbol(v, dc, int32_t(0xFFFF0000u | sym), (bc.right - icon) / 2, (bc.bottom - icon) / 2 - icon / 4,
                            icon, icon, v->textfg);
        v->vertical = vertical;
        icon_cache_get(v, kBitmapButton);
        int f3d = (flags & VBP_PRESSED) ? F3D_BUTTON | F3D_SUNKEN : (flags & VBP_HOVER) ? F3D_BUTTON : F3D_SOFT;
        draw_frame_3d(dc, 1, 1, bc.right - 2, bc.bottom - 2, 0, f3d);
    }
    SelectObject(dc, oldpen);
    if (oldfont) SelectObject(dc, oldfont);
    v->buttondraw = 0;
    return s;
}

void vcmd_buttons_layout(HVIEW v) {
    if (!v || !v->hwnd) return;
    const RECT cr = client_of(v->hwnd);
    const int32_t cw = cr.right - cr.left, ch = cr.bottom - cr.top, lh = line_height(v);
    int32_t right = cw;
    if (v->hwnd->id == kSmartStatus) right -= 2 * std::max(0, v->fullwidth);
    // The buttons stand left of an edge bar along the right edge.
    if (v->edgebar[0] && !vcmd_edge_bar_near(v, 0)) right -= draw_bar_width(v);
    const int32_t top = v->fieldmode ? (ch - lh) / 2
                                     : (v->bars[1].shown ? draw_bar_width(v) : 0) + draw_topbar_height(v);
    int32_t x = 0, y = top + 1;
    for (VIEWBUTTON* b = v->buttons; b; b = b->next) {
        if (!b->wnd) continue;
        const int32_t s = vcmd_button_size(v);
        RECT r{};
        if (v->buttonsleft) {
            r = RECT{x, top + 1, x + s, top + 1 + lh};
            x += s;
        } else if (v->fieldmode) {
            r = v->vertical ? RECT{top, right - s, top + lh, right} : RECT{right - s, top, right, top + s};
            right -= s;
        } else if (v->vertical) {
            r = RECT{top, right - s, top + lh, right};
            right -= s;
        } else if (ch > 3 * lh) {
            const int32_t h = std::max(s, lh);
            r = RECT{right - s, y, right, y + h};
            y += h;
        } else {
            r = RECT{right - s, y, right, y + s};
            right -= s;
        }
        frame_place(b->wnd, &r);
        InvalidateRect(b->wnd, nullptr);
    }
}

int32_t vcmd_buttons_width(HVIEW v, VIEWBUTTON** last) {
    if (last) *last = nullptr;
    int32_t sum = 0;
    const bool outline = v && view_is_outline_kind(v);
    for (VIEWBUTTON* b = v ? v->buttons : nullptr; b; b = b->next) {
        if (!b->wnd) continue;
        HDC dc = GetDC(b->wnd);
        sum += vcmd_button_paint(v, b, dc, VBP_MEASURE);
        ReleaseDC(b->wnd, dc);
        if (last) *last = b;
        if (outline) break;
    }
    return sum;
}

int32_t vcmd_buttons_extent(HVIEW v) {
    int32_t sum = 0;
    for (VIEWBUTTON* b = v ? v->buttons : nullptr; b; b = b->next) {
        if (!b->wnd) continue;
        RECT r{};
        win_get_rect_in_parent(b->wnd, &r);
        sum += r.right - r.left;
    }
    return sum;
}

// ---- The window class ----

int yxpane_register() {
    if (mac_find_class(kClass)) return 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = yxpane_wndproc;
    wc.cbWndExtra = 8;
    wc.hbrBackground = GetStockObject(kStockBackground);
    wc.lpszClassName = kClass;
    return RegisterClass(&wc) ? 1 : 0;
}

HVIEW yxpane_view(HWND w) {
    if (!w || !IsWindow(w)) return nullptr;
    bool ours = w->proc == yxpane_wndproc || (w->cls && w->cls->lpfnWndProc == yxpane_wndproc);
    if (!ours) {
        uint16_t name[80] = {};
        GetClassName(w, name, 80);
        ours = std::equal(std::begin(kClass), std::end(kClass), name);
    }
    return ours ? win_get_view(w) : nullptr;
}

int64_t yxpane_wndproc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    HVIEW v = w ? win_get_view(w) : nullptr;
    const int32_t id = w ? w->id : 0;
    const bool edge = id == YXPANE_EDGE_X || id == YXPANE_EDGE_Y;
    const int vertical = id == YXPANE_EDGE_Y ? 1 : 0;
    const bool button = id >= 30001 && id <= YXPANE_BUTTON;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(w, &ps);
        if (v) {
            if (id == YXPANE_BUTTON) vcmd_button_paint(v, vcmd_button_find(v, w), dc, 0);
            else if (edge) vcmd_edge_bar_paint(v, w, dc, vertical);
            else if (v->filterbar == w) filterbar_paint(v, dc, 0);
        }
        EndPaint(w, &ps);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (!v) return 0;
        if (edge) vcmd_edge_drag_move(v, vertical, screen_coordinate(w, lparam, vertical));
        else if (button) button_mouse_move(v, w, wparam, lparam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!v) return 0;
        if (edge) {
            vcmd_edge_drag_start(v, vertical);
        } else if (button) {
            VIEWBUTTON* b = vcmd_button_find(v, w);
            if (b && v->hwnd) {
                if (view_is_outline_kind(v)) SetFocus(v->hwnd);
                SendMessage(v->hwnd, WM_VIEWOP, b->id, 0);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (!v) return 0;
        // The release comes to the pressed bar wherever the pointer is; it may not have moved.
        if (edge) vcmd_edge_drag_move(v, vertical, screen_coordinate(w, lparam, vertical));
        if (!vcmd_edge_drag_end(v, id == YXPANE_EDGE_Y) && id == YXPANE_FILTERBAR) {
            if (v->hwnd) SetFocus(v->hwnd);
            filterbar_menu(v);
        }
        return 0;
    case WM_RBUTTONUP:
        if (id != YXPANE_FILTERBAR) break;
        if (v) filterbar_menu(v);
        return 1;
    case WM_DESTROY:
        forget_window(v, w);
        win_set_view(w, nullptr);
        return 0;
    default: break;
    }
    return DefWindowProc(w, msg, wparam, lparam);
}

// ---- Edge drags ----

void vcmd_edge_drag_start(HVIEW v, int vertical) {
    if (!v || g_dragging) return;
    vertical = vertical ? 1 : 0;
    g_dragging = true;
    g_last = kNoCoordinate;
    VIEDGE& e = v->vi.edge[vertical];
    HWND parent = v->hwnd ? GetParent(v->hwnd) : nullptr;
    RECT r{};
    if ((e.bits & VIE_AUTO) && parent && GetWindowRect(parent, &r)) {
        e.min = vertical ? r.top : r.left;
        e.max = vertical ? r.bottom : r.right;
    }
}

void vcmd_edge_drag_move(HVIEW v, int vertical, int32_t coordinate) {
    if (!v || !g_dragging) return;
    const VIEDGE& e = v->vi.edge[vertical ? 1 : 0];
    if (!(e.bits & VIE_DRAG)) return;
    if (coordinate >= e.min && coordinate <= e.max) g_last = coordinate;
}

void vcmd_edge_drag_pos(int32_t coordinate) {
    g_dragging = true;
    g_last = coordinate;
}

int vcmd_edge_drag_active() { return g_dragging ? 1 : 0; }

int vcmd_edge_drag_end(HVIEW v, int vertical) {
    if (!g_dragging) return 0;
    g_dragging = false;
    const int32_t c = g_last;
    g_last = kNoCoordinate;
    if (!v || c == kNoCoordinate) return 1;
    vertical = vertical ? 1 : 0;
    HWND parent = v->hwnd ? GetParent(v->hwnd) : nullptr;
    if (v->kind == 438) {
        const int64_t lo = view_get_info(v, vertical ? VI_RANGE_Y : VI_RANGE_X);
        const int64_t hi = view_get_info(v, vertical ? VI_RANGE_YLAST : VI_RANGE_XLAST);
        if (hi <= lo) return 1;
        const bool far = v->pane.layout.side == (vertical ? kDockBottom : kDockRight);
        const int32_t pct = share(c, lo, hi - lo, far);
        (vertical ? v->pane.layout.height : v->pane.layout.width) = pct + kPercentMark;
        if (parent) frame_cmd(parent, kFrameSize, 0);
        return 1;
    }
    if (!v->paneview) {
        if (parent) SendMessage(parent, vertical ? kMsgEdgeY : kMsgEdgeX, uint64_t(int64_t(c)), int64_t(intptr_t(v->hwnd)));
        return 1;
    }
    int64_t lo = 0, hi = 0;
    if (!drag_range(v, vertical, &lo, &hi)) return 1;
    const int32_t d = share(c, lo, hi - lo, false);
    HWND frame = v->hwnd ? win_get_frame(v->hwnd) : nullptr;
    FRAMEINFO* rec = frame ? win_get_framerec(frame) : nullptr;
    const int32_t pane = v->hwnd ? v->hwnd->id - kPaneFirst : -1;
    if (!rec || pane < 0 || pane >= int32_t(sizeof rec->split_pct)) return 1;
    rec->split_pct[pane] = uint8_t(100 - d);
    frame_cmd(frame, kFrameSize, 0);
    return 1;
}

void vcmd_edge_bar_paint(HVIEW v, HWND bar, HDC dc, int vertical) {
    if (!v || !bar || !dc) return;
    const RECT r = client_of(bar);
    if (vertical) {
        for (int32_t y = r.top; y < r.bottom; y++) draw_grey_segment(dc, r.left, y, r.right, y);
    } else {
        for (int32_t x = r.left; x < r.right; x++) draw_grey_segment(dc, x, r.top, x, r.bottom);
    }
}

void vcmd_edge_bars_update(HVIEW v) {
    if (!v || !v->hwnd) return;
    for (int i = 0; i < 2; i++) {
        HWND& bar = v->edgebar[i];
        if (bar && !IsWindow(bar)) bar = nullptr;
        const bool wanted = (v->vi.edge[i].bits & VIE_DRAG) && draw_bar_width(v) > 0;
        if (wanted && !bar && yxpane_register()) {
            bar = CreateWindowEx(0, kClass, nullptr, YXPANE_STYLE, 0, 0, 1, 1, v->hwnd,
                                 uint64_t(i ? YXPANE_EDGE_Y : YXPANE_EDGE_X), nullptr, nullptr);
            if (bar) win_set_view(bar, v);
        } else if (!wanted && bar) {
            HWND gone = bar;
            bar = nullptr;
            close_window(gone);
        }
    }
    vcmd_edge_bars_layout(v);
    vcmd_buttons_layout(v);
}

int vcmd_edge_bar_near(HVIEW v, int vertical) {
    // A pane whose range starts where it is placed (its minimum set on its own) stands after its
    // neighbour: the edge it is dragged by is its left or top one.
    return v && v->edgebar[vertical ? 1 : 0] && (v->vi.edge[vertical ? 1 : 0].bits & VIE_MINSET) ? 1 : 0;
}

void vcmd_edge_bars_layout(HVIEW v) {
    if (!v || !v->hwnd) return;
    const RECT cr = client_of(v->hwnd);
    const int32_t t = draw_bar_width(v);
    for (int i = 0; i < 2; i++) {
        HWND bar = v->edgebar[i];
        if (!bar) continue;
        RECT r = cr;
        const bool near = vcmd_edge_bar_near(v, i);
        if (i == 0) (near ? r.right : r.left) = near ? r.left + t : r.right - t;
        else (near ? r.bottom : r.top) = near ? r.top + t : r.bottom - t;
        frame_place(bar, &r);
        InvalidateRect(bar, nullptr);
    }
}

int64_t view_edge_offset(HVIEW v, int vertical) {
    if (!v || v->kind != 438 || !v->hwnd) return 0;
    RECT r{};
    GetWindowRect(v->hwnd, &r);
    return int64_t(vertical ? r.top : r.left) - v->vc.saved[0];
}

// ---- Points ----

int view_point_in_client(HWND w, int64_t point) {
    if (!w) return 0;
    const int32_t x = int32_t(uint32_t(uint64_t(point))), y = int32_t(uint64_t(point) >> 32);
    RECT r{};
    GetClientRect(w, &r);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? 1 : 0;
}

int32_t view_bars_above(HVIEW v) { return v ? draw_topbar_height(v) : 0; }

int view_point_below_header(HVIEW v, int64_t point) {
    if (!v || v->headerh <= 0) return 0;
    const int32_t y = int32_t(uint64_t(point) >> 32);
    return y > v->headerh + draw_top_offset(v) ? 1 : 0;
}

// ---- Side margins ----

void view_panes_timer(HVIEW v, int force) {
    if (!v || !v->hwnd || v->notimers) return;
    if (v->setoverride || v->nomargins || v->ovwblock) return;
    const int32_t id = force ? VT_PANES1 : VT_PANES2;
    KillTimer(v->hwnd, id);
    SetTimer(v->hwnd, id, kPanesDelay);
}

int view_panes_changed(HVIEW v, int force) {
    if (!v || !v->hwnd) return 0;
    if (v->printframe && v->printdc) return 0;
    const RECT cr = client_of(v->hwnd);
    const int32_t cw = cr.right - cr.left, ch = cr.bottom - cr.top;
    if (!force && cw == v->panesw && ch == v->panesh) return 0;
    v->panesw = cw;
    v->panesh = ch;
    const bool printing = v->printdc != nullptr;
    uint32_t active = 0;
    bool set = false;
    int32_t* m = v->centremargin;  // top, bottom, left, right
    if (v->kind == 0 && v->centring && !(printing && !v->inpaint)) {
        if (v->picturew > 0 || v->pictureh > 0) {
            if (ch > v->pictureh && v->pictureh > 0) {
                m[0] = (ch - v->pictureh) / 2;
                m[1] = ch - v->pictureh - m[0];
                active |= CA_VERTICAL;
                set = true;
            }
            if (cw > v->picturew && v->picturew > 0) {
                m[2] = (cw - v->picturew) / 2;
                m[3] = cw - v->picturew - m[2];
                active |= CA_HORIZONTAL;
                set = true;
            }
        } else {
            const bool spread = v->rd.twopages || v->spread;
            if (v->vcentring) {
                int64_t extent = view_rows_extent(v);
                if (spread && v->vertical) extent = 2 * extent + v->rd.spreadgap;
                int64_t space = int64_t(ch) - extent;
                if (!v->vertical) space -= draw_top_offset(v);
                const int64_t top = style_view_measure(v, printing ? kTopPrint : kTopScreen) / 10;
                const int64_t bottom = printing ? 0 : style_view_measure(v, kBottom) / 10;
                if (top + bottom < space) {
                    m[0] = int32_t(space / 2);
                    m[1] = int32_t(space - space / 2);
                    active |= CA_VERTICAL;
                    set = true;
                }
            }
            if (!v->nohcentring && (printing || !v->columnmodes)) {
                // The wrap width is in x units; the margins are pixels.
                const int64_t scale = v->unitscale > 0 ? v->unitscale : 1;
                const int32_t wrapunits = draw_wrap_width(v);
                if (wrapunits != INT32_MAX) {
                    int64_t wrap = wrapunits / scale;
                    if (spread && !v->vertical) wrap = 2 * wrap + v->rd.spreadgap;
                    const int64_t space = int64_t(view_screen_to_dev(v, cw)) - wrap;
                    const int64_t left = style_view_measure(v, printing ? kLeftPrint : kLeftScreen) / 10;
                    const int64_t right = printing ? 0 : style_view_measure(v, kRight) / 10;
                    if (left + right < space) {
                        m[2] = int32_t(space / 2);
                        m[3] = int32_t(space - space / 2);
                        active |= CA_HORIZONTAL;
                        set = true;
                    }
                }
            }
        }
    }
    const bool changed = v->centreactive != active;
    if (changed) v->centreactive = active;
    return set || changed ? 1 : 0;
}
