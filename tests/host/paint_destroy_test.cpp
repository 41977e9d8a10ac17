// Windows destroyed from inside WM_PAINT: the platform still uses the view it draws, and the tree it
// walks, after drawRect returns, so the native objects wait until no paint runs. Run under the
// address sanitizer, a view deleted too early fails these tests.
#include <string>

#include "tests/host/gdifixture.h"

using namespace gditest;

namespace {

class PaintDestroyTest : public GdiTest {
protected:
    // Runs `during` inside the first WM_PAINT of `painted`, with what the release answers there.
    void onPaint(HWND painted, std::function<void()> during) {
        log().hook = [this, painted, during](HWND w, uint32_t msg, uint64_t, int64_t) {
            if (msg != WM_PAINT || w != painted || ran) return;
            ran = true;
            during();
            parkedInPaint = mac_release_parked();
            freedInPaint = mac_free_destroyed(GetTickCount() + WND_FREE_DELAY + 1);
        };
    }
    bool ran = false;
    int parkedInPaint = -1, freedInPaint = -1;
};

enum Target { Self, Frame, LaterSibling, EarlierSibling };
struct Case {
    const char* name;
    Target target;
    int parked;   // native objects left to delete after the paint
    int records;  // destroyed window records
};
const Case kCases[] = {
    {"Self", Self, 1, 1},
    {"Frame", Frame, 4, 4},  // three views and the platform window
    // Drawn after it in the same pass: the walk holds that view already.
    {"LaterSibling", LaterSibling, 1, 1},
    {"EarlierSibling", EarlierSibling, 1, 1},
};

void PrintTo(const Case& c, std::ostream* o) { *o << c.name; }

class PaintDestroyCase : public PaintDestroyTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PaintDestroyCase, NativeObjectsWaitForThePaintToReturn) {
    const Case& c = GetParam();
    HWND before = placed(frame, 0, 0, 50, 50);
    HWND painted = makeView(0, 60, 50, 50);
    HWND after = placed(frame, 0, 120, 50, 50);
    h().pump();  // the first paints of all three
    HWND target = c.target == Self ? painted : c.target == Frame ? frame : c.target == LaterSibling ? after : before;
    onPaint(painted, [target] { EXPECT_EQ(DestroyWindow(target), 1); });
    for (HWND w : {before, painted, after}) w->nsview->setNeedsDisplay();
    h().pump();
    ASSERT_TRUE(ran);
    EXPECT_EQ(parkedInPaint, 0);  // nothing is deleted while the paint runs
    EXPECT_EQ(freedInPaint, 0);
    EXPECT_FALSE(IsWindow(target));
    EXPECT_EQ(target->nsview, nullptr);
    EXPECT_EQ(target->nswindow, nullptr);
    EXPECT_EQ(painted->bits1 & WND1_PAINTSTATE, 0u);

    // Painting goes on with the windows that are left; then what waited is deleted, once.
    log().hook = nullptr;
    for (HWND w : {before, painted, after})
        if (IsWindow(w)) w->nsview->setNeedsDisplay();
    h().pump();
    EXPECT_EQ(mac_release_parked(), c.parked);
    EXPECT_EQ(mac_release_parked(), 0);
    EXPECT_EQ(mac_free_destroyed(GetTickCount() + WND_FREE_DELAY + 1), c.records);
}

INSTANTIATE_TEST_SUITE_P(Destroyed, PaintDestroyCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Outside a paint, teardown deletes at once, and the tick's freeing of destroyed windows deletes
// what a paint left without waiting for the records' delay.
TEST_F(PaintDestroyTest, OutsideAPaintNothingWaits) {
    HWND v = makeView(0, 0, 50, 50);
    h().pump();
    EXPECT_EQ(DestroyWindow(v), 1);
    EXPECT_EQ(mac_release_parked(), 0);

    HWND w = makeView(0, 0, 50, 50);
    h().pump();
    onPaint(w, [w] { DestroyWindow(w); });
    w->nsview->setNeedsDisplay();
    h().pump();
    ASSERT_TRUE(ran);
    EXPECT_EQ(mac_free_destroyed(GetTickCount()), 0);  // the record is kept
    EXPECT_EQ(mac_release_parked(), 0);                // the view is gone
}

}  // namespace
