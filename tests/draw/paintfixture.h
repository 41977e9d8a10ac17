// Views for the paint walk: a grid-font view (8 px half-width, 16 px full-width, 20 px pitch) in a
// plain child window of a headless frame, its text laid out whole, so that a test can give its
// rows any height and ask the walk what it shows. The lines the walk hands to draw_line are
// recorded through the walk's test hook.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/drawpaint.h"
#include "tests/view/layoutfixture.h"
#include "tests/view/viewfixture.h"
#include "host/gdi.h"
#include "host/textout.h"
#include "view/layout.h"

namespace painttest {

struct Handed {
    int64_t n;
    int32_t column, y;
    bool operator==(const Handed&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Handed& h) {
    return o << "{" << h.n << " col " << h.column << " y " << h.y << "}";
}

inline std::vector<Handed>& handed() {
    static std::vector<Handed> list;
    return list;
}
inline void record_line(HVIEW, int64_t n, int32_t column, int32_t y) { handed().push_back({n, column, y}); }

class PaintTest : public viewtest::ViewTest {
protected:
    layouttest::GridFont grid;
    std::vector<HVIEW> owned;

    void SetUp() override {
        ViewTest::SetUp();
        handed().clear();
        draw_paint_set_hook(record_line);
    }
    void TearDown() override {
        draw_paint_set_hook(nullptr);
        layout_set_heading_proc(nullptr);
        for (HVIEW v : owned) {
            layout_drop_lines(v, 1);
            text_free(v->text);
            v->text = nullptr;
        }
        owned.clear();
        ViewTest::TearDown();
        for (auto& b : brushes) DeleteObject(b.second);
        brushes.clear();
    }
    // Fills a rectangle of the window with a colour, in a paint; the brush stays selected (and
    // lives until the test ends).
    std::vector<std::pair<uint32_t, HBRUSH>> brushes;
    void paint_color(HWND w, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t color) {
        HBRUSH br = nullptr;
        for (auto& [c, h] : brushes)
            if (c == color) br = h;
        if (!br) brushes.push_back({color, br = CreateSolidBrush(color)});
        SelectObject(w, br);
        Rectangle(w, l, t, r, b);
    }
    // A view of the bytes in a window of w x h px (turned in vertical writing: the window is h
    // wide and w high), laid out whole.
    HVIEW make(const std::string& bytes, int w, int h, bool vertical = false) {
        HVIEW v = view();
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, vertical ? h : w, vertical ? w : h, SWP_NOZORDER);
        v->measurefont = &grid.f;
        v->lineheight = v->linepitch = layouttest::kPitch;
        v->ascent = 15;
        v->fullwidth = layouttest::kFull;
        v->vertical = vertical;
        v->text = text_newbigdoc();
        if (!bytes.empty()) text_insert(v->text, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        text_cstr(v->text);
        text_rewind(v->text);
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        v->toprow = 1;
        owned.push_back(v);
        return v;
    }
    // n lines "line k".
    static std::string lines(int n) {
        std::string s;
        for (int k = 1; k <= n; k++) s += "line " + std::to_string(k) + "\n";
        return s;
    }
};

}  // namespace painttest
