// The window layer on the headless platform: a clean window system, its classes, the UI size
// of 110 twips (5 points, 5 pixels at 72 dpi), quitting with the last frame switched off, and
// stand-ins for views: windows with view records of the test's own (a fixed line height, no
// settings applied) whose procedure answers as the view window does for the pane layout.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/chr.h"
#include "base/mem.h"
#include "settings/prefs.h"
#include "tests/host/wndfixture.h"
#include "text/text.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewpane.h"

namespace uitest {

using wndtest::W;

inline int64_t standin_proc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    HVIEW v = w->view;
    if (v && msg == WM_GETLAYOUT) return view_get_layout(v, reinterpret_cast<PANELAYOUT*>(lp));
    if (v && msg == WM_VIEWOP && wp == WM_VIEWOP_MOVE) return view_pane_move(v);
    if (v && msg == WM_SETFOCUS) view_pane_activated(v);
    return DefWindowProc(w, msg, wp, lp);
}

// Views made by a test, freed after their windows.
struct Views {
    std::vector<HVIEW> all;

    // A stand-in view child: layout record, text (one row a line) and line height.
    HVIEW add(HWND parent, int id, const PANELAYOUT& pl = {}, const char* text = nullptr, int lineheight = 16,
              uint32_t style = 0) {
        HWND w = win_create_child("TESTVIEW", parent, style, id);
        if (!w) return nullptr;
        auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->hwnd = w;
        v->unitscale = 1000;
        v->lineheight = lineheight;
        v->pane.layout = pl;
        if (text) v->text = text_newstr(text);
        w->view = v;
        all.push_back(v);
        return v;
    }
    void free_all() {
        for (HVIEW v : all) {
            text_free(v->text);
            mem_free(v);
        }
        all.clear();
    }
};

inline PANELAYOUT layout(int32_t side, int32_t width, int32_t height, uint8_t flags = 0, int32_t marker = 0,
                         int32_t minw = 0, int32_t minh = 0) {
    PANELAYOUT pl{};
    pl.flags = flags;
    pl.side = side;
    pl.marker = marker;
    pl.width = width;
    pl.height = height;
    pl.min_width = minw;
    pl.min_height = minh;
    return pl;
}

// Sets up the window layer in the process (either backend).
inline void layer_setup() {
    chr_init();
    text_poolinit();
    view_register_class();
    win_register_classes();
    if (!mac_find_class(W(u"TESTVIEW"))) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = standin_proc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = W(u"TESTVIEW");
        RegisterClass(&wc);
    }
    win_uiset = UISETTINGS{110, 0, 0, 0, 0, 0};
    frame_count = 0;
    app_state = 0;
    frame_panel_default = -1;
    win_set_owner(nullptr);
}

inline void layer_teardown() {
    win_set_owner(nullptr);
    hooks_release_retired();
    frame_count = 0;
}

class UiTest : public wndtest::WndTest {
protected:
    Views views;

    void SetUp() override {
        WndTest::SetUp();
        cfg_prefs = {};
        layer_setup();
    }
    void TearDown() override {
        mac_windows_reset();
        views.free_all();
        layer_teardown();
        cfg_prefs = {};
        WndTest::TearDown();
    }
    // A top-level frame of the frame class with its record.
    HWND frame() { return win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr); }
    // A plain text pane in the parent, placed at the client rectangle.
    HWND pane(HWND parent, int x, int y, int cx, int cy, int id = 30000) {
        HWND p = win_create_child("TEXTPANE", parent, 0, id);
        SetWindowPos(p, nullptr, x, y, cx, cy, SWP_NOZORDER);
        return p;
    }
    // A rectangle in the parent's client coordinates.
    static RECT in_parent(HWND w) {
        RECT r{};
        win_get_rect_in_parent(w, &r);
        return r;
    }
};

}  // namespace uitest
