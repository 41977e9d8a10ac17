// Scrolling after caret moves: where the top line goes (margins, placement options, tall rows
// with smooth scrolling, page layout, the centring option), the operations that place the caret
// at a row, and the window's pixels after scrolling against a fresh full paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "draw/drawpaint.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/viewscroll.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "platform/headless.h"
#include "tests/edit/editfixture.h"
#include "view/redraw.h"

using namespace edittest;

extern uint8_t mac_left_button_down;

namespace {

// 20 px rows in a 300 x 200 window: ten rows fit.
constexpr int kRow = layouttest::kPitch;

std::string numbered(int n) {
    std::string s;
    for (int k = 1; k <= n; k++) s += "line " + std::to_string(k) + "\n";
    return s;
}

}  // namespace

class CaretScrollTest : public EditTest {
protected:
    AppDelegate delegate;
    void SetUp() override {
        EditTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
        caret_scroll_set_options(nullptr);
        view_set_scroll_step(0);
        view_scroll_log_enable(1);
        mac_left_button_down = 0;
    }
    void TearDown() override {
        view_scroll_log_enable(0);
        caret_scroll_set_options(nullptr);
        mac_left_button_down = 0;
        pf::App::shared().setDelegate(nullptr);
        EditTest::TearDown();
    }
    HVIEW lines(int n) { return edit_view(numbered(n), 0, true); }
    // Puts the caret on display line n (its start) and runs the scroll decision.
    static void caret_to(HVIEW v, int64_t n, int flags = 0) {
        const DISPLINE* r = view_line(v, n, 1);
        ASSERT_TRUE(r);
        text_setcur(v->text, int64_t(r->pos));
        v->caretdisp = int32_t(n);
        v->vc.column = 0;
        caret_update(v, flags);
    }
    static void set_height(HVIEW v, int64_t n, int h) { view_line(v, n, 1)->height = uint16_t(h); }
    static int kinds(int kind) {
        int k = 0;
        for (auto& e : view_scroll_log()) k += e.kind == kind;
        return k;
    }
    static int32_t scrolled() {
        int32_t d = 0;
        for (auto& e : view_scroll_log())
            if (e.kind == VSL_SCROLL) d += e.dy - e.dx;
        return d;
    }
};

TEST_F(CaretScrollTest, ContinuousPlacementTable) {
    struct Case {
        const char* name;
        int32_t above, below, placement;
        int64_t top, caret;
        int64_t want_top;
        int32_t want_scroll;  // px the content moved down (negative: up); 0 none
        bool redraw;
    };
    const Case cases[] = {
        {"caret in view: nothing moves", 2, 2, 0, 11, 15, 11, 0, false},
        {"one line above the top, margin 2: two lines above the caret", 2, 0, 0, 21, 20, 18, 3 * kRow, false},
        {"near the start: the top stops at line 1", 2, 0, 0, 3, 2, 1, 2 * kRow, false},
        {"inside the upper margin", 2, 0, 0, 21, 22, 20, kRow, false},
        {"a jump beyond 2/3 of the window redraws", 0, 0, 0, 41, 20, 20, 0, true},
        {"one below the window, option 0, margin 1: ends one line above the bottom", 0, 1, 0, 11, 21, 13,
         -2 * kRow, false},
        {"just below, option 0, no margin", 0, 0, 0, 11, 21, 12, -kRow, false},
        {"option 1: the caret line at half the window", 0, 0, 1, 11, 21, 16, -5 * kRow, false},
        {"option 2: the window less the upper margin", 1, 0, 2, 11, 21, 20, 0, true},
        {"far below: a redraw", 0, 0, 0, 1, 60, 51, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = lines(80);
        v->marginabove = c.above;
        v->marginbelow = c.below;
        CARETSCROLLOPTS o{0, c.placement, 0};
        caret_scroll_set_options(&o);
        v->toprow = int32_t(c.top);
        view_scroll_log_enable(1);
        caret_to(v, c.caret);
        EXPECT_EQ(v->toprow, c.want_top);
        EXPECT_EQ(scrolled(), c.want_scroll);
        EXPECT_EQ(kinds(VSL_REDRAW) > 0, c.redraw);
    }
}

TEST_F(CaretScrollTest, SetRowAndItsRefusals) {
    HVIEW v = lines(80);
    caret_to(v, 30);
    int64_t top = v->toprow;
    EXPECT_EQ(caret_set_row(v, 3), 1);
    EXPECT_EQ(v->toprow, 27);
    EXPECT_EQ(caret_row(v), 3);
    EXPECT_EQ(caret_set_row(v, CARET_ROW_CENTER), 1);
    EXPECT_EQ(v->toprow, 25) << "the caret line at half the window: 100 px, five rows below the top";
    top = v->toprow;
    v->pagelayout = 1;
    EXPECT_EQ(caret_set_row(v, 0), 0);
    v->pagelayout = 0;
    v->cb.flags |= CB_CARETFREEZE;
    EXPECT_EQ(caret_set_row(v, 0), 0);
    v->cb.flags &= ~CB_CARETFREEZE;
    EXPECT_EQ(v->toprow, top);
    EXPECT_EQ(caret_set_row(nullptr, 1), 0);
    caret_set_top(v, 0);
    EXPECT_EQ(v->toprow, top) << "line 0 is no top";
    caret_set_top(v, 40);
    EXPECT_EQ(caret_top_line(v), 40);
}

TEST_F(CaretScrollTest, VisibleCountsSkipHiddenRows) {
    HVIEW v = lines(20);
    view_line(v, 5, 1)->flags |= DLF_INFOLD;
    view_line(v, 6, 1)->flags |= DLF_INFOLD;
    EXPECT_EQ(caret_visible_count(v, 10, 0), 8);
    EXPECT_EQ(caret_visible_count(v, 5, 1), 7);
    EXPECT_EQ(caret_visible_count(v, 500, 1), view_line_total(v));
    EXPECT_EQ(caret_visible_count(v, 0, 1), 0);
    EXPECT_EQ(caret_visible_count(v, 7, 2), 7);
    v->toprow = 3;
    EXPECT_EQ(caret_rows_to(v, 8), 3);
}

TEST_F(CaretScrollTest, TallRowWithSmoothScrolling) {
    struct Case {
        const char* name;
        int role;
        bool partial;
    };
    for (const Case& c : {Case{"smooth scrolling keeps a pixel offset", 0, true},
                          Case{"role 53 never shows a partial top", 53, false}}) {
        SCOPED_TRACE(c.name);
        HVIEW v = lines(40);
        v->scrollunit = 1;
        v->role = c.role;
        v->marginabove = 2;
        set_height(v, 10, 500);
        v->toprow = 12;
        caret_to(v, 11);
        if (c.partial) {
            EXPECT_EQ(v->toprow, 10);
            EXPECT_EQ(v->vc.toppx, 500 - 2 * kRow);
        } else {
            EXPECT_EQ(v->toprow, 10);
            EXPECT_EQ(v->vc.toppx, 0);
        }
    }
}

// A tall top line scrolled partly away: a caret in it or just below gets the hidden part back; a
// caret above it is brought into view, whatever the offset.
TEST_F(CaretScrollTest, SmoothScrollingAroundAPartialTopLine) {
    struct Case {
        const char* name;
        int32_t above;
        int64_t caret;
        int64_t want_top;
        int32_t want_px;
    };
    const Case cases[] = {
        {"caret below the tall top, margin 2: 40 px uncovered", 2, 11, 10, 160},
        {"caret above the tall top, margin 2", 2, 5, 3, 0},
        {"caret above the tall top, no margin", 0, 7, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = lines(40);
        v->scrollunit = 1;
        v->marginabove = c.above;
        set_height(v, 10, 500);
        v->toprow = 10;
        v->vc.toppx = 200;
        caret_to(v, c.caret);
        EXPECT_EQ(v->toprow, c.want_top);
        EXPECT_EQ(v->vc.toppx, c.want_px) << "the painter reads this offset";
    }
}

TEST_F(CaretScrollTest, PageLayoutAdvancesByPages) {
    HVIEW v = lines(80);
    v->pagelayout = 1;
    caret_to(v, 5);
    EXPECT_EQ(v->toprow, 1);
    caret_to(v, 12);
    EXPECT_GT(v->toprow, 1);
    EXPECT_LE(v->toprow, 12);
    EXPECT_GE(kinds(VSL_REDRAW), 1);
}

TEST_F(CaretScrollTest, CentringYieldsToAHeldMouseButton) {
    HVIEW v = lines(80);
    CARETSCROLLOPTS o{1, 0, 0};
    caret_scroll_set_options(&o);
    caret_to(v, 40);
    EXPECT_EQ(v->toprow, 35);
    mac_left_button_down = 1;
    caret_to(v, 60);
    EXPECT_EQ(v->toprow, 51) << "scrolled just enough";
    mac_left_button_down = 0;
    caret_to(v, 30);
    EXPECT_EQ(v->toprow, 25);
}

TEST_F(CaretScrollTest, DeferredScrollRepaintsFromTheTimer) {
    HVIEW v = lines(80);
    v->scrolldefer = 1;
    v->toprow = 11;
    caret_to(v, 21);
    EXPECT_EQ(kinds(VSL_DEFER), 1);
    EXPECT_EQ(kinds(VSL_SCROLL), 0);
    pf::headless()->advance(20);
    EXPECT_EQ(v->toprow, 12);
}

TEST_F(CaretScrollTest, AnimatedWindowScrollTakesSteps) {
    HVIEW v = lines(80);
    v->scrollstep = 7;
    v->toprow = 11;
    caret_to(v, 22);
    ASSERT_EQ(kinds(VSL_SCROLL), 1);
    EXPECT_EQ(view_scroll_log()[0].dy, -2 * kRow);
    EXPECT_EQ(view_scroll_log()[0].steps, 6);
    v->scrollstep = 0;
    view_set_scroll_step(100);
    view_scroll_log_enable(1);
    caret_to(v, 23);
    ASSERT_EQ(kinds(VSL_SCROLL), 1);
    EXPECT_EQ(view_scroll_log()[0].steps, 1);
}

TEST_F(CaretScrollTest, FoldViewKeepsTheHeadingAboveTheCaret) {
    HVIEW v = lines(80);
    v->foldlevel = 1;
    view_line(v, 29, 1)->level = 1;
    v->marginabove = 3;
    v->toprow = 40;
    caret_to(v, 30);
    EXPECT_EQ(v->toprow, 29) << "not above the heading at line 29";
    EXPECT_EQ(kinds(VSL_REDRAW), 1);
    EXPECT_EQ(caret_top_for_offset(v, 35, 200), 29) << "the walk stops at the heading";
    EXPECT_EQ(caret_set_row(v, 2), 0);
    EXPECT_EQ(v->toprow, 29);
}

TEST_F(CaretScrollTest, NoRedrawMovesTheTopOnly) {
    HVIEW v = lines(80);
    v->toprow = 11;
    caret_to(v, 25, CU_NOREDRAW);
    EXPECT_EQ(v->toprow, 16);
    EXPECT_EQ(kinds(VSL_SCROLL) + kinds(VSL_DEFER), 0);
    EXPECT_EQ(v->redrawlock, 0) << "the freeze taken is released";
    caret_to(v, 5, CU_NOREDRAW);
    EXPECT_EQ(v->toprow, 5);
    EXPECT_EQ(kinds(VSL_SCROLL), 0);
}

TEST_F(CaretScrollTest, BottomPlacementAndScrollRectangles) {
    HVIEW v = lines(80);
    caret_to(v, 30);
    caret_to_bottom(v);
    EXPECT_EQ(v->toprow, 22) << "the caret line 160 px below the top, one row left under it";
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 300, 205, SWP_NOZORDER);
    struct Case {
        const char* name;
        int32_t topmargin;
        uint8_t dirmode;
        bool vertical;
        RECT want;
    };
    const Case cases[] = {
        {"the client area", 0, 0, false, {0, 0, 300, 205}},
        {"below the header band", 10, 0, false, {0, 10, 300, 205}},
        {"direction mode 1: up to the last full line", 0, 1, false, {0, 0, 300, 200}},
        {"vertical writing: the band at the right edge", 10, 0, true, {0, 0, 290, 205}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v->rd.topmargin = c.topmargin;
        v->dirmode = c.dirmode;
        v->vertical = c.vertical;
        RECT r{};
        caret_scroll_rect(v, &r, 0);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
}

TEST_F(CaretScrollTest, AWindowWithNoHeightPutsTheCaretOnTop) {
    HVIEW v = lines(40);
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 300, 0, SWP_NOZORDER);
    v->marginbelow = 2;
    caret_to(v, 12);
    EXPECT_EQ(v->toprow, 12);
    caret_to(v, 3);
    EXPECT_EQ(v->toprow, 3);
    caret_center(v);
    EXPECT_GE(v->toprow, 1);
}

// After random caret moves and scroll requests the backing surface equals a fresh full paint at
// the same top line and offsets, in both writing directions; a small move reaches the platform as
// one moved rectangle and the strip it uncovered, a large one as a redraw of the whole view.
TEST_F(CaretScrollTest, ScrollingIsPixelExact) {
    std::string text;
    for (int k = 1; k <= 90; k++) {
        text += "line " + std::to_string(k);
        if (k % 7 == 3) text += " " + sjis("日本語の文章、かな");
        if (k % 11 == 5) text += "\t\xB1\xB2\xB3";  // half-width kana after a TAB
        text += k % 13 == 0 ? "\r\n" : "\n";
    }
    for (int vertical = 0; vertical < 2; vertical++) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        HVIEW v = edit_view(text, 0, true);
        if (vertical) {
            v->vertical = 1;
            v->hwnd->bits2 |= WND2_VERTICAL;
            mac_apply_writing_mode(v->hwnd);
        }
        v->marginabove = v->marginbelow = 1;
        set_height(v, 40, 330);  // taller than the window
        pf::View& nv = *v->hwnd->nsview;
        pf::Headless* h = pf::headless();
        const pf::Rect b = nv.bounds();
        const int W = int(std::max(b.w, b.h)), H = W;
        auto snapshot = [&] {
            std::vector<uint32_t> px(size_t(W) * size_t(H));
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++) px[size_t(y) * size_t(W) + size_t(x)] = h->pixel(nv, x, y);
            return px;
        };
        InvalidateRect(v->hwnd, nullptr);
        h->pump();
        std::mt19937 rng(1234u + unsigned(vertical));
        int scrolls = 0, redraws = 0, partial = 0;
        for (int step = 0; step < 160; step++) {
            int op = int(rng() % 9);
            v->scrollunit = (step / 40) % 2;  // stretches with smooth scrolling inside tall rows
            v->scrollstep = (step / 20) % 3 == 2 ? 7 : 0;  // and with animated window scrolls
            int64_t total = view_line_total(v);
            h->clearRecords();
            view_scroll_log_enable(1);
            switch (op) {
            case 0:
            case 1: caret_to(v, std::clamp<int64_t>(v->caretdisp + int64_t(rng() % 7) - 3, 1, total)); break;
            case 2: caret_to(v, 1 + int64_t(rng() % uint64_t(total))); break;
            case 3: caret_scrollbar(v, rng() % 2 ? SBR_LINEUP : SBR_LINEDOWN, 0, 0); break;
            case 4: caret_scrollbar(v, rng() % 2 ? SBR_PAGEUP : SBR_PAGEDOWN, 0, 0); break;
            case 5: caret_scrollbar(v, uint64_t(rng() % 100) << 16 | SBR_THUMB, 0, 0); break;
            case 6: caret_set_top(v, 1 + int64_t(rng() % uint64_t(total))); break;
            case 7: caret_move_lines(v, rng() % 2 ? 1 : -1, CML_PAGE); break;
            case 8: caret_set_row(v, int32_t(rng() % 9)); break;
            }
            SCOPED_TRACE(testing::Message() << "step " << step << " op " << op << " top " << v->toprow << " px "
                                            << v->vc.toppx << " caret " << v->caretdisp);
            h->pump();
            const auto& log = view_scroll_log();
            bool logscroll = false, logredraw = false;
            int32_t dist = 0;
            for (const VIEWSCROLLLOG& e : log) {
                if (e.kind == VSL_SCROLL) logscroll = true, dist += e.dy;
                if (e.kind == VSL_REDRAW) logredraw = true;
            }
            bool moved = false, strip = false, full = false;
            for (const pf::CallRecord& c : h->calls()) {
                if (c.view != &nv) continue;
                if (c.name == "scrollRect") moved = true;
                if (c.name != "setNeedsDisplayInRect") continue;
                if (c.rect.w >= b.w && c.rect.h >= b.h) full = true;
                if (c.rect.w >= b.w && c.rect.h >= std::abs(dist) && c.rect.h < b.h) strip = true;
            }
            // The bars' own requests are judged by their pixels only.
            const bool own = op <= 2 || op == 6 || op == 8;
            if (own && logscroll && !logredraw && !vertical) {
                // One rectangle moved and the strip it uncovered painted, nothing more.
                EXPECT_TRUE(moved);
                EXPECT_TRUE(strip);
                EXPECT_FALSE(full);
                scrolls++;
            }
            if (own && logredraw) {
                EXPECT_FALSE(moved);
                EXPECT_TRUE(full);
                redraws++;
            }
            partial += v->vc.toppx != 0;
            std::vector<uint32_t> shown = snapshot();
            InvalidateRect(v->hwnd, nullptr);
            h->pump();
            std::vector<uint32_t> fresh = snapshot();
            size_t bad = 0, first = 0;
            for (size_t i = 0; i < shown.size(); i++)
                if (shown[i] != fresh[i] && !bad++) first = i;
            ASSERT_EQ(bad, 0u) << "first differing pixel at x " << first % size_t(W) << " y " << first / size_t(W);
        }
        EXPECT_GT(partial, 0) << "a tall row stood partly above the top";
        if (!vertical) EXPECT_GT(scrolls, 10);
        EXPECT_GT(redraws, 10);
    }
}
