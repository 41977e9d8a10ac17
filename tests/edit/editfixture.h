// Views for the caret and command-bracket tests: a view record in a child window of a headless
// frame, laid out with the grid font of the layout tests (half-width 8 px, full-width 16 px,
// rows 20 px), so that wrapping is exact; a window hook on the view's window records the view
// events it is sent.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "draw/draw.h"
#include "draw/drawline.h"
#include "edit/caret.h"
#include "edit/vcmd.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "tests/view/layoutfixture.h"
#include "tests/view/viewfixture.h"
#include "text/text.h"
#include "ui/hooks.h"
#include "view/displine.h"
#include "draw/drawpaint.h"
#include "edit/caretscroll.h"
#include "edit/caretrect.h"
#include "edit/statusfield.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vmail.h"
#include "edit/viewscroll.h"
#include "view/layout.h"
#include "view/viewwnd.h"
#include "host/geom.h"

namespace edittest {

using layouttest::sjis;

// Lines starting with "#" are headings of the level the marks count.
inline int heading_marks(HTEXT t, int64_t pos) {
    const char* p = text_posptr(t, pos);
    int n = 0;
    while (p && p[n] == '#') n++;
    return n;
}

struct Event {
    uint32_t id;
    int64_t value;
    bool operator==(const Event&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Event& e) { return o << "{" << e.id << ", " << e.value << "}"; }

class EditTest : public viewtest::ViewTest {
protected:
    layouttest::GridFont grid;
    std::vector<Event> events;
    std::vector<HWND> windows;  // view windows: destroying one frees its record

    static int64_t record(HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) {
        if (msg == WM_VIEWOP) static_cast<std::vector<Event>*>(data)->push_back({uint32_t(wp), lp});
        return 0;
    }
    void SetUp() override {
        ViewTest::SetUp();
        chr_init();
    }
    void TearDown() override {
        layout_set_heading_proc(nullptr);
        vcmd_set_today(nullptr);
        for (HWND w : windows) DestroyWindow(w);
        windows.clear();
        for (HVIEW v : views) {
            layout_drop_lines(v, 1);
            text_free(v->text);
            v->text = nullptr;
        }
        ViewTest::TearDown();
        mac_msg_reset();
    }
    // x (px) of the offset in display line n as the renderer measures it.
    static int32_t offset_x(HVIEW v, int64_t n, int64_t off) {
        const DISPLINE* r = view_line(v, n, 0);
        draw_get_dc(v);
        int64_t q = text_physpos(v->text, int64_t(r->pos));
        int32_t x = int32_t(draw_line(v, q, text_linestart(v->text, q), DRAWOP_OFFSET_X, n, r, intptr_t(off)));
        draw_release_dc(v);
        return x;
    }
    // A view of the internal-code bytes wrapped at wrap px (0: none), caret on line 1.
    HVIEW edit_view(const std::string& bytes, int32_t wrap = 0, bool hooked = true) {
        HTEXT t = text_newbigdoc();
        if (!bytes.empty()) text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        text_cstr(t);
        text_rewind(t);
        t->modified = 0;
        HVIEW v;
        if (hooked) {
            // A view window, whose procedure runs the hooks.
            v = view_create(t, frame, 0, 1, 0);
            text_free(t);
            EXPECT_NE(v, nullptr);
            SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 300, 200, SWP_NOZORDER);
            windows.push_back(v->hwnd);
        } else {
            v = view();
            v->text = t;
            t->view = v;
        }
        grid_layout(v, wrap);
        if (hooked) view_set_hook(v, record, &events);
        return v;
    }
    // A second view of a's text in a window of its own, laid out as edit_view lays out the first.
    HVIEW second_view(HVIEW a, int32_t wrap = 0) {
        HWND box = placed(frame, 0, 0, 300, 200);
        HVIEW b = view_create(a->text, box, 0, 2, 0);
        EXPECT_NE(b, nullptr);
        if (!b) return nullptr;
        windows.push_back(b->hwnd);
        grid_layout(b, wrap);
        return b;
    }
    // The grid font, rows wrapped at wrap px (0: none), all laid out, caret and top on row 1.
    void grid_layout(HVIEW v, int32_t wrap) {
        v->measurefont = &grid.f;
        v->lineheight = v->linepitch = layouttest::kPitch;
        v->ascent = 15;
        v->fullwidth = layouttest::kFull;
        v->wrapwidth = wrap;
        v->noheadstyles = 1;  // every row one pitch: the settings' heading styles would enlarge headings
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        v->toprow = v->caretdisp = 1;
    }
    // The bytes of row n.
    static std::string row(HVIEW v, int64_t n) {
        const DISPLINE* r = view_line(v, n, 0);
        if (!r) return "<none>";
        std::string s;
        for (uint64_t i = 0; i < r->len; i++) s += *text_posptr(v->text, int64_t(r->pos + i));
        return s;
    }
    // The text cursor to pos, and the caret after it.
    static void go(HVIEW v, int64_t pos) {
        text_setcur(v->text, pos);
        caret_sync(v);
    }
    // The command-done events recorded, in order.
    std::vector<int64_t> done() const { return event_values(VEV_COMMAND_DONE); }
    // The values of the recorded view events of the id, in order.
    std::vector<int64_t> event_values(uint32_t id) const {
        std::vector<int64_t> out;
        for (const Event& e : events)
            if (e.id == id) out.push_back(e.value);
        return out;
    }
    static std::string text_of(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }
    static void put(HTEXT t, int64_t at, const std::string& s) {
        text_setcur(t, at);
        text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    }
};

}  // namespace edittest
