// One frame, laid out by both backends: a frame of kind 0 with a title band, a menu-bar view,
// a status bar and the output panel at 30 percent; its content pane holds a top bar 20 pixels
// high, a left view of 25 percent (insets of 2), a split region (marker 26476 with 4352 + 40, a
// filling view, marker 4096) and a last filling view of at least 200 x 100. The expected
// rectangles are worked out by hand from the layout rules, for any client size.
#pragma once
#include <string>
#include <vector>

#include "ui/dlg.h"
#include "ui/uifixture.h"
#include "ui/window.h"

namespace framescene {

// Separator and border colours (0x00BBGGRR) given to system colours 1, 2 and 4.
constexpr uint32_t kShadow = 0x0000C0, kLight = 0x00C000, kFace = 0xC00000;

struct Scene {
    HWND frame = nullptr, title = nullptr, menu = nullptr, status = nullptr, panel = nullptr, pane = nullptr;
    HWND top = nullptr, left = nullptr, splitter = nullptr, region = nullptr, endmark = nullptr, last = nullptr;
};

inline Scene build(uitest::Views& views) {
    using uitest::layout;
    cfg_prefs.syscolor[0] = kShadow;
    cfg_prefs.syscolor[1] = kLight;
    cfg_prefs.syscolor[2] = kFace;
    Scene s;
    s.frame = frame_new(0);
    if (!s.frame) return s;
    SetWindowText(s.frame, reinterpret_cast<const uint16_t*>(u"frames"));
    win_get_framerec(s.frame)->panel_pct = 30;
    s.title = views.add(s.frame, ID_TITLE, {}, "title")->hwnd;
    HVIEW menu = views.add(s.frame, ID_MENUBAR, {}, "File  Edit  View");
    menu->kind = 22087196;
    s.menu = menu->hwnd;
    s.status = views.add(s.frame, ID_STATUS, {}, "ready")->hwnd;
    s.panel = views.add(s.frame, ID_PANEL, {}, "output")->hwnd;
    s.pane = dlg_new_pane(s.frame);
    s.top = views.add(s.pane, 30201, layout(SIDE_TOP, 0, 20))->hwnd;
    HVIEW left = views.add(s.pane, 30202, layout(SIDE_LEFT, 25, 0, PL_PERCENT));
    view_set_insets(left, 2, 2, 2, 2);
    s.left = left->hwnd;
    s.splitter = views.add(s.pane, 30203, layout(0, 0, PLM_SPLIT + 40, 0, SIDE_TOP))->hwnd;
    s.region = views.add(s.pane, 30204)->hwnd;
    s.endmark = views.add(s.pane, 30205, layout(0, 0, PLM_END, 0, SIDE_TOP))->hwnd;
    s.last = views.add(s.pane, 30206, layout(0, 0, 0, 0, 0, 200, 100))->hwnd;
    return s;
}

struct Place {
    const char* name;
    HWND w;
    RECT r;  // screen, y downward
};

// The frame's size after frame_show: the pane's preferred size (300 wide, the narrowest try;
// 194 high, the lowest at which the last view keeps 100 rows below the 40 percent region),
// 3 points of separators, a menu line, a status line and a title line.
constexpr int kShownW = 300 + 15, kShownH = 194 + 15 + 16 + 16 + 16;

// Every child's place when the frame's client area of w x h stands at (x, y) on screen.
inline std::vector<Place> expected(const Scene& s, int x, int y, int w, int h) {
    auto at = [&](int l, int t, int r, int b) { return RECT{x + l, y + t, x + r, y + b}; };
    std::vector<Place> p;
    p.push_back({"title", s.title, at(0, 0, w, 16)});
    p.push_back({"menu", s.menu, at(0, 16, w, 32)});  // separator at 32, the rest from 34
    p.push_back({"status", s.status, at(0, h - 16, w, h)});  // 2 pixels above it: separator at h - 18
    const int ph = (h - 18 - 34) * 30 / 100;
    p.push_back({"panel", s.panel, at(0, h - 18 - ph, w, h - 18)});
    const int il = 7, it = 34 + 7, ir = w - 7, ib = h - 18 - ph - 7;  // inset by 1.5 points
    p.push_back({"pane", s.pane, at(il, it, ir, ib)});
    const int pw = ir - il, pht = ib - it;
    auto in = [&](int l, int t, int r, int b) { return at(il + l, it + t, il + r, it + b); };
    p.push_back({"top", s.top, in(0, 0, pw, 20)});
    const int lw = pw * 25 / 100;  // the slot is lw plus the insets
    p.push_back({"left", s.left, in(2, 22, lw + 2, pht - 2)});
    const int fl = lw + 4, sp = (pht - 20) * 40 / 100;
    p.push_back({"splitter", s.splitter, in(fl, 20 + sp, pw, 20 + sp + 5)});
    p.push_back({"region", s.region, in(fl, 20, pw, 20 + sp)});
    p.push_back({"last", s.last, in(fl, 20 + sp + 5, pw, pht)});
    return p;
}

inline int sep_menu_y() { return 32; }
inline int sep_status_y(int h) { return h - 18; }

inline std::string str(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

}  // namespace framescene

#include <cairo.h>

namespace framescene {

// What a picture of the frame's client area shows wrong at the separators and the inset
// border of a client area of w x h; empty when all is as painted.
inline std::string check_picture(const std::string& path, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    std::string bad;
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return "cannot read " + path;
    }
    auto rgb = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
            return 0xFFFFFFFF;
        auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    };
    auto want = [&](const char* what, int x, int y, uint32_t bgr) {
        uint32_t want_rgb = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
        uint32_t got = rgb(x, y);
        if (got != want_rgb) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s at (%d, %d): %06X, not %06X\n", what, x, y, got, want_rgb);
            bad += buf;
        }
    };
    if (cairo_image_surface_get_width(s) != w || cairo_image_surface_get_height(s) != h) bad += "size differs\n";
    const int ph = (h - 18 - 34) * 30 / 100, ib = h - 18 - ph - 7;
    for (int x : {2, w / 2, w - 3}) {
        want("menu separator", x, sep_menu_y(), kShadow);
        want("menu separator, second line", x, sep_menu_y() + 1, kLight);
        want("status separator", x, sep_status_y(h), kShadow);
        want("status separator, second line", x, sep_status_y(h) + 1, kLight);
        want("border above the pane", x, 37, kFace);
        want("border below the pane", x, ib + 3, kFace);
    }
    for (int y : {50, (41 + ib) / 2, ib - 3}) {
        want("border left of the pane", 3, y, kFace);
        want("border right of the pane", w - 3, y, kFace);
    }
    cairo_surface_destroy(s);
    return bad;
}

}  // namespace framescene
