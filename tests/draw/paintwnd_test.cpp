// Painting through the view window: the window's paint message walks the view, and a paint
// refused under the redraw lock is made once when the lock ends.
#include <gtest/gtest.h>

#include "frame/AppDelegate.h"
#include "platform/headless.h"
#include "host/geom.h"
#include "tests/draw/paintfixture.h"
#include "tests/view/viewwndfixture.h"
#include "view/redraw.h"

using namespace viewwndtest;
using painttest::handed;

class PaintWndTest : public ShownViewWndTest {
protected:
    void SetUp() override {
        ShownViewWndTest::SetUp();
        handed().clear();
        draw_paint_set_hook(painttest::record_line);
    }
    void TearDown() override {
        draw_paint_set_hook(nullptr);
        ShownViewWndTest::TearDown();
    }
    static int times(int64_t n) {
        int k = 0;
        for (auto& h : handed()) k += h.n == n;
        return k;
    }
};

TEST_F(PaintWndTest, LockedPaintIsMadeOnceAtTheUnlock) {
    HVIEW v = make(doc("one\ntwo\nthree\n"), 300, 200);
    ASSERT_TRUE(v);
    pf::headless()->pump();
    EXPECT_GE(times(1), 1);  // the window's paint message walks the view
    handed().clear();

    view_lock_redraw(v, VLR_BEGIN);
    RECT rc{0, 0, 300, 200};
    EXPECT_EQ(draw_paint(v, PAINT_RECT, reinterpret_cast<intptr_t>(&rc)), 0);
    EXPECT_EQ(v->repaintreq, 1u);
    InvalidateRect(v->hwnd, nullptr);
    pf::headless()->pump();
    EXPECT_TRUE(handed().empty());
    view_lock_redraw(v, VLR_END);
    pf::headless()->pump();
    EXPECT_EQ(times(1), 1);
    EXPECT_EQ(times(3), 1);
    EXPECT_EQ(v->repaintreq, 0u);
}
