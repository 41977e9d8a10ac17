#include "host/winview.h"

#include <algorithm>
#include <vector>

#include "host/focus.h"
#include "host/roads.h"
#include "host/geom.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/viewhost.h"

namespace {
bool gone(HWND w) { return !w || (w->bits2 & WND2_DESTROYED); }

int paint_depth = 0;
struct Painting {
    Painting() { paint_depth++; }
    ~Painting() { paint_depth--; }
};

struct Parked {
    std::vector<pf::View*> views;
    std::vector<pf::Window*> windows;
};
Parked& parked() {
    static auto* p = new Parked;
    return *p;
}
}  // namespace

// ---------------- WinView ----------------

bool WinView::isFlipped() const { return hwnd && (hwnd->bits2 & WND2_VERTICAL); }

bool WinView::becomeFirstResponder() {
    if (gone(hwnd)) return false;
    if (hwnd->style & WND_STYLE_NOFOCUS) return false;
    if (hwnd->view && view_host(hwnd->view)->nofocus) return false;
    PostMessage(hwnd, WM_SETFOCUS, 0, 0);
    if ((hwnd->style & WND_STYLE_FOCUSVIEW) && !(hwnd->style & WND_STYLE_POPUP)) mac_focus_window = hwnd;
    return true;
}

bool WinView::resignFirstResponder() {
    mac_modifier_flags = 0;
    mac_escape_down = 0;
    if (!gone(hwnd)) PostMessage(hwnd, WM_KILLFOCUS, 0, 0);
    return true;
}

// ---------------- the painting bridge ----------------

void WinView::drawRect(pf::Graphics& g, pf::Rect dirty) {
    Painting painting;
    HWND w = hwnd;  // the record outlives this paint even if WM_PAINT destroys the window
    if (!w || (w->bits2 & WND2_DESTROYED)) return;
    VIEWHOST* v = view_host(w->view);
    if (v && v->redrawlock != 0) return;
    w->bits2 &= ~WND2_REPAINTQUEUED;
    w->bits1 = (w->bits1 & ~WND1_PAINTSTATE) | (1u << WND1_PAINTSTATE_SHIFT);
    w->bits2 |= WND2_PAINTEDONCE;
    if (v) g.fillRect(dirty, *mac_nscolor(w->bkcolor));

    bool vert = (w->bits2 & WND2_VERTICAL) != 0;
    double H = w->height, L = w->insetl, T = w->insett;
    RECT p;
    p.left = int32_t(dirty.x - L);
    p.top = int32_t(vert ? dirty.y - T : H - (dirty.y + dirty.h) - T);
    p.right = int32_t(dirty.x + dirty.w);
    p.bottom = int32_t(vert ? dirty.y + dirty.h : H - dirty.y);
    w->bits1 &= ~WND1_WHOLEPAINT;
    RECT all = w->full;
    if (vert) all = {w->full.top, w->full.left, w->full.bottom, w->full.right};
    if (p.left == all.left && p.top == all.top && p.right == all.right && p.bottom == all.bottom)
        w->bits1 |= WND1_WHOLEPAINT;
    w->paint = p;

    SendMessage(w, WM_PAINT, 0, 0);
    if (w->bits2 & WND2_DESTROYED) {
        w->bits1 &= ~WND1_PAINTSTATE;
        return;
    }
    v = view_host(w->view);  // the procedure may have changed it
    if (w->bits1 & WND1_NONCLIENT) mac_draw_nonclient(w, NC_DRAW, nullptr);

    bool caretOn = (w->caretbits & (WNDC_CARETSHOWN | WNDC_CARETON)) == (WNDC_CARETSHOWN | WNDC_CARETON);
    bool whole = (w->bits2 & WND2_WHOLECARET) != 0;
    if ((!v || !v->nocaret) && mac_caret_phase == 0 && (caretOn || whole) &&
        int64_t(w->carety) + w->careth <= int64_t(w->height) - w->ncheight) {
        pf::Rect c;
        if (whole)
            c = {0, 0, double(w->width), double(w->height)};
        else if (vert)
            c = {double(w->caretx), double(w->carety + (int64_t(v ? v->caretshift : 0) * w->caretextent) / 6),
                 double(w->caretw), double(w->careth)};
        else
            c = {double(w->caretx), H - w->carety - w->careth, double(w->caretw), double(w->careth)};
        uint32_t cc = w->caretcolor;
        int alpha = std::clamp(int(cc >> 24), 128, 200);  // translucent, so the text under it shows
        g.blendRect(c, {(cc & 0xFF) / 255.0, ((cc >> 8) & 0xFF) / 255.0, ((cc >> 16) & 0xFF) / 255.0, alpha / 255.0});
    }
    w->bits1 &= ~WND1_PAINTSTATE;
}

int mac_painting() { return paint_depth; }

void mac_release_view(pf::View* v) {
    if (!v) return;
    v->removeFromSuperview();
    if (paint_depth)
        parked().views.push_back(v);
    else
        delete v;
}

void mac_release_window(pf::Window* w) {
    if (!w) return;
    if (paint_depth)
        parked().windows.push_back(w);
    else
        delete w;
}

int mac_release_parked() {
    if (paint_depth) return 0;
    Parked& p = parked();
    std::vector<pf::View*> views;
    std::vector<pf::Window*> windows;
    views.swap(p.views);
    windows.swap(p.windows);
    for (pf::View* v : views) delete v;
    for (pf::Window* w : windows) delete w;
    return int(views.size() + windows.size());
}

// ---------------- colours ----------------

namespace {
// Nodes are never freed, so the colours they hand out stay valid for the life of the process.
struct COLORNODE {
    uint32_t value;
    pf::Color color;
    COLORNODE* previous;
    COLORNODE* next;
};
COLORNODE* color_list = nullptr;
int color_count = 0;

const pf::Color kBlack{0, 0, 0, 1}, kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};
}  // namespace

const pf::Color* mac_nscolor(uint32_t color) {
    switch (color) {
    case 0: return &kBlack;
    case 0xFF: return &kRed;
    case 0xFF00: return &kGreen;
    case 0xFF0000: return &kBlue;
    case 0xFFFFFF: return &kWhite;
    default: break;
    }
    for (COLORNODE* n = color_list; n; n = n->next)
        if (n->value == color) return &n->color;
    auto* n = new COLORNODE;
    n->value = color;
    uint32_t a = color >> 24;
    n->color = {(color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0,
                a ? a / 255.0 : 1.0};
    n->previous = nullptr;
    n->next = color_list;
    if (color_list) color_list->previous = n;
    color_list = n;
    color_count++;
    return &n->color;
}

int mac_nscolor_count() { return color_count; }

// ---------------- cursor rectangles ----------------

void mac_update_cursor_rects(HWND w) {
    if (!w || !w->nsview || !w->view) return;
    WinView* nv = w->nsview;
    VIEWHOST* v = view_host(w->view);
    nv->discardCursorRects();
    pf::CursorKind k = v->arrowcursor               ? pf::CursorKind::Arrow
                       : (w->bits2 & WND2_VERTICAL) ? pf::CursorKind::IBeamVertical
                                                    : pf::CursorKind::IBeam;
    nv->addCursorRect({0, 0, double(w->width), double(w->height)}, k);
    if (v->arrowcursor) return;
    for (int n = 0; n < v->columns; n++)
        nv->addCursorRect({double(text_road_or(0, host_roads.column_x, host_view(v), n)), 0, double(text_road_or(0, host_roads.number_width, host_view(v)) / (v->unitscale > 0 ? v->unitscale : 1)), double(w->height)},
                          pf::CursorKind::Arrow);
}

// ---------------- Dialogwork ----------------

bool Dialogwork::windowShouldClose(pf::Window&) {
    if (gone(hwnd)) return false;
    if (hwnd->caretbits & WNDC_INMODAL) {
        // A window below the innermost loop takes no close click: the stop would end that loop.
        if (mac_modal_innermost() != hwnd) return false;
        hwnd->caretbits &= uint8_t(~WNDC_INMODAL);
        mac_modal_cancelled++;
        pf::App::shared().stopModal(int(MODAL_CLOSED));
        return false;
    }
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    return false;  // the window procedure decides
}

// A procedure may destroy its window on any of these messages (a popup that closes when it loses
// activation), and this delegate with it: the window is kept in a local, and IsWindow, which reads
// only the live list, tells when to stop.
void Dialogwork::windowDidBecomeMain(pf::Window&) {
    HWND w = hwnd;
    if (gone(w)) return;
    if (IsWindow(w)) {
        mac_list_unlink(w);
        mac_list_push_head(w);
    }
    SendMessage(w, WM_ACTIVATE, 1, 0);
    if (!IsWindow(w)) return;
    SendMessage(w, WM_SETFOCUS, 0, 0);
}

void Dialogwork::windowDidResignMain(pf::Window&) {
    HWND w = hwnd;
    if (gone(w)) return;
    if (mac_focus_window) {
        SendMessage(mac_focus_window, WM_KILLFOCUS, 0, 0);
        if (!IsWindow(w)) return;
    }
    SendMessage(w, WM_KILLFOCUS, 0, 0);
    if (!IsWindow(w)) return;
    SendMessage(w, WM_ACTIVATE, 0, 0);
}

void Dialogwork::windowDidResize(pf::Window& nw) {
    if (gone(hwnd)) return;
    pf::Size s = nw.contentSize();
    hwnd->width = int32_t(s.w);
    hwnd->height = int32_t(s.h);
    hwnd->full = {0, 0, hwnd->width, hwnd->height};
    SendMessage(hwnd, WM_SIZE, 0, 0);
}

void Dialogwork::dialogClose(int64_t code) {
    // A window torn down inside its loop still ends it, or the loop would never return.
    if (!hwnd || !(hwnd->caretbits & WNDC_INMODAL)) return;
    hwnd->caretbits &= uint8_t(~WNDC_INMODAL);
    if (code == MODAL_CANCEL)
        mac_modal_cancelled++;
    else
        mac_modal_ended++;
    pf::App::shared().stopModal(int(code));
}
