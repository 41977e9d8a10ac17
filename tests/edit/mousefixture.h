// The mouse over a view of the edit tests, through the headless backend's events and the host:
// places given as a display line (from 1) and a character count from its start, turned into the
// window's coordinates by the view's own measures (view_line_y, the renderer's x of an offset).
#pragma once
#include <gtest/gtest.h>

#include "draw/drawpaint.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/mouse.h"
#include "host/winview.h"
#include "platform/headless.h"
#include "tests/edit/editfixture.h"
#include "text/textchr.h"

namespace edittest {

class MouseTest : public EditTest {
public:  // table cases drive the mouse through the fixture
    // Client x and y of the place before character col of display line n (the middle of the row).
    static POINT place(HVIEW v, int64_t n, int col) {
        const DISPLINE* r = view_line(v, n, 0);
        EXPECT_TRUE(r) << "no display line " << n;
        if (!r) return POINT{};
        int64_t off = 0;
        for (int i = 0; i < col && off < int64_t(r->len); i++) {
            int k = text_chrlen(text_posptr(v->text, int64_t(r->pos) + off));
            off += k > 0 ? k : 1;
        }
        int32_t x = v->rd.leftmargin + offset_x(v, n, off);
        int32_t y = view_line_y(v, n - v->toprow) + v->linepitch / 2;
        return POINT{x, y};
    }
    // A client point of the view in its window's base coordinates (y upward).
    static pf::Point at(HVIEW v, POINT p) {
        pf::Rect f = v->hwnd->nsview->frame();
        return v->hwnd->nsview->convertToWindow(pf::Point{double(p.x), f.h - double(p.y)});
    }
    pf::Window& window(HVIEW v) { return *v->hwnd->nsview->window(); }

    // Modifiers are those held on the keyboard when the button goes down.
    void down(HVIEW v, POINT p, uint32_t mods = 0, int clicks = 1) {
        mac_set_key_state(mods, 0);
        EXPECT_TRUE(h().mouseDown(window(v), at(v, p), clicks, mods));
        h().pump();
    }
    void move(HVIEW v, POINT p) {
        EXPECT_TRUE(h().drag(window(v), at(v, p)));
        h().pump();
    }
    void up(HVIEW v, POINT p) {
        EXPECT_TRUE(h().mouseUp(window(v), at(v, p), mac_modifier_flags));
        mac_set_key_state(0, 0);
        h().pump();
    }
    void click(HVIEW v, POINT p, uint32_t mods = 0) {
        down(v, p, mods);
        up(v, p);
    }
    void dblclick(HVIEW v, POINT p) {
        down(v, p);
        up(v, p);
        down(v, p, 0, 2);
        up(v, p);
    }
    // A drag from one place to another; the pointer passes the middle on its way.
    void drag(HVIEW v, POINT a, POINT b, uint32_t mods = 0) {
        down(v, a, mods);
        move(v, POINT{(a.x + b.x) / 2, (a.y + b.y) / 2});
        move(v, b);
        up(v, b);
    }
};

// The mouse with the application's delegate in place and the frame's window active, as the
// real editor runs; no key is held at the end.
class DelegateMouseTest : public MouseTest {
protected:
    AppDelegate delegate;
    void SetUp() override {
        MouseTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
        h().activate(*frame->nswindow);
    }
    void TearDown() override {
        mac_set_key_state(0, 0);
        MouseTest::TearDown();
        pf::App::shared().setDelegate(nullptr);
    }
};

}  // namespace edittest
