// The hosting view: the painting bridge (paint rectangle, background, WM_PAINT, caret), the colour
// cache, cursor rectangles and focus refusals, on the headless backend's recorded drawing.
#include "host/winview.h"

#include "host/gdi.h"
#include "host/textout.h"
#include "host/timer.h"
#include "queuefixture.h"
#include "view/dizaro.h"

namespace {

using namespace wndtest;

struct Seen {
    RECT paint{};
    bool whole = false;
    int state = -1;
    std::size_t drawsBefore = 0;
    int count = 0;
};

class WinViewTest : public queuetest::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        frame = top();
        ShowWindow(frame, SW_SHOWNORMAL);
        view = placed(frame, 0, 0, 100, 50);
        h().pump();
        ASSERT_EQ(view->width, 100);
        ASSERT_EQ(view->height, 50);
        ASSERT_EQ(view->insetl + view->insett, 0);
        log().hook = [this](HWND w, uint32_t msg, uint64_t, int64_t) {
            if (w != view || msg != WM_PAINT) return;
            seen.paint = w->paint;
            seen.whole = (w->bits1 & WND1_WHOLEPAINT) != 0;
            seen.state = mac_paint_state(w);
            seen.drawsBefore = h().drawCalls().size();
            seen.count++;
        };
        mac_caret_phase = 0;
    }
    void TearDown() override {
        if (view) view->view = nullptr;
        QueueTest::TearDown();
    }
    void withRecord() {
        rec = tagDIZARO{};
        rec.hwnd = view;
        view->view = &rec;
    }
    // Paints the dirty rectangle (view coordinates) and answers the drawing calls of the view.
    std::vector<pf::DrawRecord> paint(pf::Rect dirty) {
        h().pump();
        h().clearRecords();
        seen = Seen{};
        view->nsview->setNeedsDisplayInRect(dirty);
        h().pump();
        std::vector<pf::DrawRecord> out;
        for (const auto& d : h().drawCalls())
            if (d.view == view->nsview) out.push_back(d);
        return out;
    }
    void caret(int x, int y, int w, int hh, uint32_t color) {
        view->caretx = x, view->carety = y, view->caretw = w, view->careth = hh;
        view->caretcolor = color;
        view->caretbits |= WNDC_CARETSHOWN | WNDC_CARETON;
    }

    HWND frame = nullptr, view = nullptr;
    tagDIZARO rec{};
    Seen seen;
};

pf::Color rgba(double r, double g, double b, double a) { return {r, g, b, a}; }

TEST_F(WinViewTest, PaintRectangleAndWholePaintBit) {
    struct Case {
        const char* name;
        int insetl, insett;
        pf::Rect dirty;
        RECT expected;
        bool whole;
    };
    const Case cases[] = {
        {"whole view", 0, 0, {0, 0, 100, 50}, {0, 0, 100, 50}, true},
        {"left inset 1", 1, 0, {0, 0, 100, 50}, {-1, 0, 100, 50}, false},
        {"part, y upward", 0, 0, {10, 5, 20, 10}, {10, 35, 30, 45}, false},
        // Right and bottom keep the insets: the rectangle reaches past the dirty area.
        {"part with insets", 3, 4, {10, 5, 20, 10}, {7, 31, 30, 45}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->insetl = c.insetl, view->insett = c.insett;
        view->bits2 |= WND2_REPAINTQUEUED;
        paint(c.dirty);
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.paint, c.expected);
        EXPECT_EQ(view->paint, c.expected);
        EXPECT_EQ(seen.whole, c.whole);
        EXPECT_EQ(seen.state, 1);
        EXPECT_EQ(mac_paint_state(view), 0);
        EXPECT_FALSE(view->bits2 & WND2_REPAINTQUEUED);
        EXPECT_TRUE(view->bits2 & WND2_PAINTEDONCE);
    }
}

TEST_F(WinViewTest, VerticalWritingTakesYDownward) {
    view->bits2 |= WND2_VERTICAL;
    mac_apply_writing_mode(view);
    mac_update_client_area(view, 0);
    ASSERT_EQ(view->width, 50);  // the logical size turns with the view
    ASSERT_EQ(view->height, 100);
    paint({10, 5, 20, 10});
    EXPECT_EQ(seen.paint, (RECT{10, 5, 30, 15}));
    withRecord();
    rec.caretshift = 3;
    view->caretextent = 10;
    caret(4, 20, 12, 2, 0x00FF0000);
    auto d = paint({0, 0, 50, 100});
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.back().kind, pf::DrawRecord::BlendRect);
    EXPECT_EQ(d.back().rect, (pf::Rect{4, 25, 12, 2}));  // y + 3 sixths of the extent 10
}

TEST_F(WinViewTest, BackgroundOnlyForViewWindowsThenPaintThenCaret) {
    caret(5, 10, 2, 12, 0x000000FF);
    auto d = paint({0, 0, 100, 50});
    // No view record: WM_PAINT covers the area itself, no fill before it.
    EXPECT_EQ(seen.drawsBefore, 0u);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].kind, pf::DrawRecord::BlendRect);

    withRecord();
    view->bkcolor = 0x00336699;
    d = paint({0, 0, 100, 50});
    EXPECT_EQ(seen.drawsBefore, 1u);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].kind, pf::DrawRecord::FillRect);
    EXPECT_EQ(d[0].rect, (pf::Rect{0, 0, 100, 50}));
    EXPECT_EQ(d[0].color, rgba(0x99 / 255.0, 0x66 / 255.0, 0x33 / 255.0, 1));
    EXPECT_EQ(d[1].kind, pf::DrawRecord::BlendRect);
    // Horizontal writing: y upward from the view's bottom.
    EXPECT_EQ(d[1].rect, (pf::Rect{5, 50 - 10 - 12, 2, 12}));
    EXPECT_EQ(d[1].color, rgba(1, 0, 0, 128 / 255.0));
    // The blend leaves the background visible under the caret: red over blue, both halves show.
    std::uint32_t px = h().pixel(*view->nsview, 5, 15);
    // Red at 128/255 over 0x99, 0x66, 0x33: about 204, 51 and 25.
    EXPECT_NEAR(double((px >> 16) & 0xFF), 204, 2);
    EXPECT_NEAR(double((px >> 8) & 0xFF), 51, 2);
    EXPECT_NEAR(double(px & 0xFF), 25, 2);
}

// A window procedure paints through BeginPaint and TextOut inside the bridge: the background
// first, then its text, then the caret over it.
TEST_F(WinViewTest, PaintWithTextOutBetweenBackgroundAndCaret) {
    withRecord();
    view->bkcolor = 0x00FFFFFF;
    caret(1, 2, 2, 14, 0x00FF0000);
    RECT got{};
    int erase = -1;
    log().hook = [&](HWND w, uint32_t msg, uint64_t, int64_t) {
        if (w != view || msg != WM_PAINT) return;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        got = ps.rcPaint;
        erase = ps.fErase;
        mac_textout_batch(dc, TOB_OPEN);
        TextOut(dc, 0, 0, 0, nullptr, reinterpret_cast<const uint16_t*>(u"ab"), 2);
        mac_textout_batch(dc, TOB_END);
        EndPaint(w, &ps);
    };
    auto d = paint({0, 0, 100, 50});
    EXPECT_EQ(got, (RECT{0, 0, 100, 50}));
    EXPECT_EQ(erase, 1);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].kind, pf::DrawRecord::FillRect);
    EXPECT_EQ(d[0].color, rgba(1, 1, 1, 1));
    EXPECT_EQ(d[1].kind, pf::DrawRecord::TextLine);
    EXPECT_EQ(d[1].text, u"ab");
    EXPECT_EQ(d[2].kind, pf::DrawRecord::BlendRect);
    EXPECT_EQ(d[2].rect, (pf::Rect{1, 50 - 2 - 14, 2, 14}));
    EXPECT_EQ(d[2].color, rgba(0, 0, 1, 128 / 255.0));
}

TEST_F(WinViewTest, CaretConditions) {
    withRecord();
    struct Case {
        const char* name;
        std::function<void()> set;
        bool drawn;
        pf::Rect rect;
        double alpha;
    };
    const pf::Rect plain{5, 28, 2, 12};
    const Case cases[] = {
        {"shown and on", [] {}, true, plain, 128 / 255.0},
        {"opacity 255", [this] { view->caretcolor = 0xFF0000FF; }, true, plain, 200 / 255.0},
        {"opacity 150", [this] { view->caretcolor = 0x960000FF; }, true, plain, 150 / 255.0},
        {"hidden blink phase", [] { mac_caret_phase = 1; }, false, {}, 0},
        {"caret off", [this] { view->caretbits &= uint8_t(~WNDC_CARETON); }, false, {}, 0},
        {"not shown", [this] { view->caretbits &= uint8_t(~WNDC_CARETSHOWN); }, false, {}, 0},
        {"whole-view caret", [this] {
             view->caretbits = 0;
             view->bits2 |= WND2_WHOLECARET;
         }, true, {0, 0, 100, 50}, 128 / 255.0},
        {"no-caret view", [this] { rec.nocaret = 1; }, false, {}, 0},
        {"bottom in the non-client band", [this] { view->ncheight = 29; }, false, {}, 0},
        {"bottom just above the band", [this] { view->ncheight = 28; }, true, plain, 128 / 255.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.nocaret = 0;
        view->ncheight = 0;
        view->bits2 &= ~WND2_WHOLECARET;
        mac_caret_phase = 0;
        caret(5, 10, 2, 12, 0x000000FF);
        c.set();
        auto d = paint({0, 0, 100, 50});
        ASSERT_FALSE(d.empty());
        bool blended = d.back().kind == pf::DrawRecord::BlendRect;
        EXPECT_EQ(blended, c.drawn);
        if (blended && c.drawn) {
            EXPECT_EQ(d.back().rect, c.rect);
            EXPECT_DOUBLE_EQ(d.back().color.a, c.alpha);
        }
    }
}

TEST_F(WinViewTest, NoPaintForDestroyedOrLockedViews) {
    withRecord();
    rec.redrawlock = 1;
    view->bits2 &= ~WND2_PAINTEDONCE;
    auto d = paint({0, 0, 100, 50});
    EXPECT_EQ(seen.count, 0);
    EXPECT_TRUE(d.empty());
    EXPECT_FALSE(view->bits2 & WND2_PAINTEDONCE);
    rec.redrawlock = 0;
    view->bits2 |= WND2_DESTROYED;
    d = paint({0, 0, 100, 50});
    EXPECT_EQ(seen.count, 0);
    view->bits2 &= ~WND2_DESTROYED;
}

TEST_F(WinViewTest, ColourCache) {
    int n = mac_nscolor_count();
    const pf::Color* red = mac_nscolor(0xFF);
    EXPECT_EQ(*red, rgba(1, 0, 0, 1));
    EXPECT_EQ(mac_nscolor(0xFF), red);
    EXPECT_EQ(*mac_nscolor(0), rgba(0, 0, 0, 1));
    EXPECT_EQ(*mac_nscolor(0xFFFFFF), rgba(1, 1, 1, 1));
    EXPECT_EQ(*mac_nscolor(0xFF00), rgba(0, 1, 0, 1));
    EXPECT_EQ(*mac_nscolor(0xFF0000), rgba(0, 0, 1, 1));
    EXPECT_EQ(mac_nscolor_count(), n);  // the named colours are not cached
    const pf::Color* half = mac_nscolor(0x800000FF);
    EXPECT_EQ(*half, rgba(1, 0, 0, 128 / 255.0));
    EXPECT_EQ(mac_nscolor_count(), n + 1);
    EXPECT_EQ(mac_nscolor(0x800000FF), half);
    EXPECT_EQ(*mac_nscolor(0x00102030), rgba(0x30 / 255.0, 0x20 / 255.0, 0x10 / 255.0, 1));
    EXPECT_EQ(mac_nscolor_count(), n + 2);
}

TEST_F(WinViewTest, CursorRects) {
    using K = pf::CursorKind;
    mac_update_cursor_rects(view);  // no view record: untouched
    EXPECT_TRUE(view->nsview->cursorRects().empty());
    withRecord();
    rec.columns = 2;
    mac_update_cursor_rects(view);
    const auto& r = view->nsview->cursorRects();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (pf::View::CursorRect{{0, 0, 100, 50}, K::IBeam}));
    EXPECT_EQ(r[1].kind, K::Arrow);
    EXPECT_EQ(r[1].rect.h, 50);
    rec.arrowcursor = 1;
    mac_update_cursor_rects(view);
    ASSERT_EQ(view->nsview->cursorRects().size(), 1u);
    EXPECT_EQ(view->nsview->cursorRects()[0].kind, K::Arrow);
    rec.arrowcursor = 0;
    rec.columns = 0;
    view->bits2 |= WND2_VERTICAL;
    mac_update_cursor_rects(view);
    ASSERT_EQ(view->nsview->cursorRects().size(), 1u);
    EXPECT_EQ(view->nsview->cursorRects()[0].kind, K::IBeamVertical);
}

TEST_F(WinViewTest, FunctionKeyGuideRefusesFocus) {
    withRecord();
    rec.nofocus = 1;
    h().pump();
    EXPECT_FALSE(view->nsview->becomeFirstResponder());
    EXPECT_EQ(mac_msg_count(view), 0);
    rec.nofocus = 0;
    EXPECT_TRUE(view->nsview->becomeFirstResponder());
    EXPECT_EQ(mac_msg_count(view), 1);  // WM_SETFOCUS, posted
}

}  // namespace

// A top-level window whose procedure destroys it in the middle of an activation change (a popup that
// closes when it loses activation): the delegate goes with the window, and the change stops there.
namespace {

struct SelfDestroy {
    const char* name;
    bool inFocusChild;  // the recorded focus window, a child of the window, destroys it
    uint32_t msg;
    int wp;             // -1: any
    bool onActivation;  // while the window becomes main, else while it resigns
};
const SelfDestroy kSelfDestroy[] = {
    {"KillFocus", false, WM_KILLFOCUS, -1, false},
    {"FocusChildKillFocus", true, WM_KILLFOCUS, -1, false},
    {"Activate", false, WM_ACTIVATE, 1, true},
};
void PrintTo(const SelfDestroy& c, std::ostream* o) { *o << c.name; }

class SelfDestroyTest : public WndTest, public ::testing::WithParamInterface<SelfDestroy> {};

TEST_P(SelfDestroyTest, TheActivationChangeStopsAtTheDestroyedWindow) {
    const SelfDestroy& c = GetParam();
    HWND a = top(0, u"a");
    HWND b = top(0, u"b");
    HWND focus = c.inFocusChild ? placed(a, 0, 0, 50, 50, WND_STYLE_FOCUSVIEW) : nullptr;
    HWND trigger = focus ? focus : a;
    bool armed = !c.onActivation;
    std::size_t afterDestroy = 0;
    log().hook = [&](HWND w, uint32_t msg, uint64_t wp, int64_t) {
        if (!armed || w != trigger || msg != c.msg || (c.wp >= 0 && wp != uint64_t(c.wp))) return;
        armed = false;
        EXPECT_EQ(DestroyWindow(a), 1);
        afterDestroy = log().all.size();
    };
    if (c.onActivation) {
        ShowWindow(b, SW_SHOWNORMAL);
        armed = true;
        ShowWindow(a, SW_SHOWNORMAL);
    } else {
        ShowWindow(a, SW_SHOWNORMAL);
        if (focus) {
            SetFocus(focus);
            ASSERT_EQ(mac_focus_window, focus);
        }
        h().activate(*b->nswindow);
    }
    ASSERT_FALSE(armed);
    log().hook = nullptr;
    EXPECT_FALSE(IsWindow(a));
    for (std::size_t i = afterDestroy; i < log().all.size(); i++)
        EXPECT_NE(log().all[i].w, a) << "message " << log().all[i].msg << " after the window was destroyed";
    EXPECT_EQ(mac_focus_window, nullptr);

    // The other window goes on as usual.
    h().activate(*b->nswindow);
    EXPECT_TRUE(record(b).main);
    EXPECT_GE(log().count(WM_ACTIVATE, b), 1);
}

INSTANTIATE_TEST_SUITE_P(Delegate, SelfDestroyTest, ::testing::ValuesIn(kSelfDestroy),
                         [](const ::testing::TestParamInfo<SelfDestroy>& i) { return std::string(i.param.name); });

}  // namespace
