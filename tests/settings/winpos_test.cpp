// Window placement against real host windows of the frame class on the headless platform:
// saving only on a change, restoring the rectangle, the fitting into the work area and the
// state bits, with the frame's answers given by the test's frame procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/recfield.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/prefs.h"
#include "settings/settingsfixture.h"
#include "settings/winpos.h"
#include "ui/window.h"
#include "text/text.h"

namespace {

constexpr uint32_t KEY = 217535454;

// What the test frame answers and what it was told.
struct Frame {
    int64_t state = 0;   // answer to WM_GETVAL 1231926319
    int64_t iskind = 0;  // answer to WM_GETVAL 16004896 / 309495726
    std::vector<int64_t> events;  // lParams of WM_ASYNCNOTIFY 1231926319
};
Frame g_frame;

int64_t frameProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    if (msg == WM_GETVAL && wp == 1231926319) return g_frame.state;
    if (msg == WM_GETVAL && wp == 16004896 && lp == 309495726) return g_frame.iskind;
    if (msg == WM_ASYNCNOTIFY && wp == 1231926319) g_frame.events.push_back(lp);
    return DefWindowProc(w, msg, wp, lp);
}

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string str(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class WinposTest : public HeadlessTest {
protected:
    FRAMEINFO fi{};
    HWND frame = nullptr;
    HTEXT rec = nullptr;

    void SetUp() override {
        HeadlessTest::SetUp();
        mac_msg_init();
        mac_msg_reset();
        mac_windows_reset();
        g_frame = Frame{};
        cfg_prefs = {};
        WNDCLASSW wc{};
        wc.lpfnWndProc = frameProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = W(u"Vu64ZO10");
        ASSERT_TRUE(RegisterClass(&wc));
        frame = make(u"Vu64ZO10", {100, 120, 700, 520});
        ASSERT_TRUE(frame);
        SetWindowLongPtr(frame, 8, reinterpret_cast<intptr_t>(&fi));
        rec = rec_new();
        ASSERT_TRUE(rec);
    }
    void TearDown() override {
        text_free(rec);
        cfg_prefs = {};
        mac_windows_reset();
        mac_msg_reset();
        HeadlessTest::TearDown();
    }
    HWND make(const char16_t* cls, RECT r) {
        HWND w = CreateWindowEx(0, W(cls), W(u"f"), WND_STYLE_TOPLEVEL, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
        SetWindowPos(w, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
        return w;
    }
    RECT rect(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }
    std::string stored() {
        int64_t n = 0;
        const char* p = rec_getraw(rec, KEY, &n);
        return p ? std::string(p, size_t(n)) : "(none)";
    }
    void store(const char* v) { rec_setraw(rec, KEY, v); }
};

TEST_F(WinposTest, SavesOnlyWhenTheValueChanges) {
    cfg_save_winpos(rec, KEY, frame);
    EXPECT_EQ(stored(), "100,120,700,520,0");
    rec->modified = 0;
    cfg_save_winpos(rec, KEY, frame);
    EXPECT_EQ(rec->modified, 0u) << "an unmoved frame must leave the record untouched";

    SetWindowPos(frame, HWND_TOP, 10, 20, 300, 200, SWP_NOZORDER);
    cfg_save_winpos(rec, KEY, frame);
    EXPECT_EQ(stored(), "10,20,310,220,0");
    EXPECT_EQ(rec->modified, 1u);

    // In a special size state the normal rectangle is kept, with the frame's state bit.
    fi.flags = 1u << FI_SHOWSTATE_SHIFT;
    fi.restore_rect = {5, 6, 405, 306};
    g_frame.state = 16908;
    cfg_save_winpos(rec, KEY, frame);
    EXPECT_EQ(stored(), "5,6,405,306,4");
    g_frame.state = 4041;
    cfg_save_winpos(rec, KEY, frame);
    EXPECT_EQ(stored(), "5,6,405,306,8");
}

TEST_F(WinposTest, WindowsThatAreNotFramesAreLeftAlone) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = frameProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = W(u"Other");
    ASSERT_TRUE(RegisterClass(&wc));
    HWND other = make(u"Other", {0, 0, 50, 50});
    SetWindowLongPtr(other, 8, reinterpret_cast<intptr_t>(&fi));
    cfg_save_winpos(rec, KEY, other);
    EXPECT_EQ(stored(), "(none)");
    store("1,2,300,400,0");
    EXPECT_EQ(cfg_load_winpos(rec, KEY, other), 0);
    // A frame without its record is no frame to placement either.
    SetWindowLongPtr(frame, 8, 0);
    EXPECT_EQ(cfg_load_winpos(rec, KEY, frame), 0);
    EXPECT_FALSE(fi.flags & FI_PLACED);
    EXPECT_EQ(str(rect(other)), "0,0,50,50");
    EXPECT_EQ(str(rect(frame)), "100,120,700,520");
}

TEST_F(WinposTest, RestoresRectangleAndStateBits) {
    struct Case {
        const char* value;  // null: no value stored
        int64_t iskind;
        uint32_t tool;
        int result;
        bool placed;
        std::vector<int64_t> events;
        bool shown;  // maximised (the only way the window becomes visible here)
    };
    const Case cases[] = {
        {"30,40,630,440,0", 0, 0, 1, true, {}, false},
        {"30,40,630,440,4", 0, 0, 1, true, {}, false},  // a rectangle clears the 16908 state
        {"30,40,630,440,8", 0, 0, 1, true, {4041}, false},
        {"0,0,0,0,4", 0, 0, 0, false, {16908}, false},
        {"0,0,0,0,12", 0, 0, 0, false, {16908}, false},
        {"0,0,0,0,8", 0, 0, 0, false, {4041}, false},
        {"100,100,100,500,1", 2, 0, 1, false, {}, true},  // zero width: maximised
        {"100,100,100,500,1", 0, 0, 0, false, {}, false},  // the frame says no
        {"100,100,100,500,1", 2, 77, 0, false, {}, false},  // a tool frame is not maximised
        {"0,0,0,0,5", 2, 0, 0, false, {16908}, false},  // the state wins over maximising
        {"30,40", 0, 0, 0, false, {}, false},  // cut short: inverted, so empty
        {"630,440,30,40,8", 0, 0, 0, false, {4041}, false},
        {nullptr, 2, 0, 0, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        HWND w = make(u"Vu64ZO10", {100, 120, 700, 520});
        FRAMEINFO info{};
        info.tool_kind = c.tool;
        SetWindowLongPtr(w, 8, reinterpret_cast<intptr_t>(&info));
        rec_delete(rec, KEY);
        if (c.value) store(c.value);
        g_frame = Frame{};
        g_frame.iskind = c.iskind;
        EXPECT_EQ(cfg_apply_winpos(rec, KEY, w, 0), c.result);
        EXPECT_EQ(g_frame.events, c.events);
        EXPECT_EQ((info.flags & FI_PLACED) != 0, c.placed);
        if (c.placed) {
            EXPECT_EQ(str(rect(w)), "30,40,630,440");
        } else {
            EXPECT_EQ(str(rect(w)), "100,120,700,520");
        }
        EXPECT_EQ(IsWindowVisible(w), c.shown ? 1 : 0);
        DestroyWindow(w);
    }
}

TEST_F(WinposTest, FitsIntoTheWorkArea) {
    // 1440 x 900 with a 25-pixel menu bar on top and a 75-pixel dock below.
    pf::headless()->setScreen({{0, 0, 1440, 900}, {0, 75, 1440, 800}, 1});
    RECT area{};
    mac_work_area(&area);
    ASSERT_EQ(str(area), "0,25,1440,825");
    struct Case {
        const char* value;
        const char* fitted;
    };
    const Case cases[] = {
        {"-50,-40,2000,1200,0", "0,25,1440,825"},  // larger: the whole area
        {"1300,700,1700,900,0", "1040,625,1440,825"},  // over the right and bottom edges
        {"-300,0,100,300,0", "0,25,400,325"},  // over the left and top edges
        {"200,100,600,400,0", "200,100,600,400"},  // inside: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        store(c.value);
        fi.flags = 0;
        EXPECT_EQ(cfg_apply_winpos(rec, KEY, frame, WINPOS_FIT), 1);
        EXPECT_TRUE(fi.flags & FI_PLACED);
        EXPECT_EQ(str(rect(frame)), c.fitted);
    }
}

TEST_F(WinposTest, RefitsWhenTheFrameMovedItself) {
    pf::headless()->setScreen({{0, 0, 1440, 900}, {0, 0, 1440, 900}, 1});
    cfg_prefs.csrsel = 0x80000000u;
    store("1300,700,1700,1000,0");
    EXPECT_EQ(cfg_apply_winpos(rec, KEY, frame, 0), 1);
    // Fitted, it would be 1040,600,1440,900.
    EXPECT_EQ(str(rect(frame)), "1300,700,1700,1000") << "the frame kept its place: one plain move";

    // A frame whose own handling of the move changes its placement mark is fitted and placed again.
    fi.move_mark = 0;
    struct Mover {
        static int64_t proc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int posted) {
            if (msg == WM_SIZE) reinterpret_cast<FRAMEINFO*>(GetWindowLongPtr(w, 8))->move_mark++;
            return frameProc(w, msg, wp, lp, posted);
        }
    };
    SetWindowLongPtr(frame, GWL_WNDPROC, reinterpret_cast<intptr_t>(&Mover::proc));
    store("1200,650,1700,1000,0");  // a new size, so the frame handles a WM_SIZE
    EXPECT_EQ(cfg_apply_winpos(rec, KEY, frame, 0), 1);
    EXPECT_GT(fi.move_mark, 0u);
    // The plain move left it at 1200,650,1700,1000; the second placing fitted it.
    EXPECT_EQ(str(rect(frame)), "940,550,1440,900");
}

TEST_F(WinposTest, ReadsTheRectangle) {
    struct Case {
        const char* value;
        int result;
        const char* rect;
    };
    const Case cases[] = {
        {"1,2,3,4,5", 1, "1,2,3,4"}, {" 7, -8 ,9,10", 1, "7,-8,9,10"}, {"1,2,3", 0, "1,2,3,0"},
        {"x,2,,4", 1, "0,2,0,4"},    {nullptr, 0, "0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        rec_delete(rec, KEY);
        if (c.value) store(c.value);
        RECT r{9, 9, 9, 9};
        EXPECT_EQ(cfg_read_winrect(rec, KEY, &r), c.result);
        EXPECT_EQ(str(r), c.rect);
    }
}

TEST_F(WinposTest, SavedPlacementRestoresAnotherFrame) {
    SetWindowPos(frame, HWND_TOP, 64, 48, 512, 384, SWP_NOZORDER);
    cfg_save_winpos(rec, KEY, frame);
    HWND next = make(u"Vu64ZO10", {0, 0, 100, 100});
    FRAMEINFO info{};
    SetWindowLongPtr(next, 8, reinterpret_cast<intptr_t>(&info));
    EXPECT_EQ(cfg_load_winpos(rec, KEY, next), 1);
    EXPECT_TRUE(rect(next) == rect(frame));
}

}  // namespace

namespace {

// Values at the ends of the int range are placed on the screen, neither wrapped nor empty.
TEST_F(WinposTest, ExtremeValuesLandOnTheScreen) {
    pf::headless()->setScreen({{0, 0, 1440, 900}, {0, 75, 1440, 800}, 1});
    const char* values[] = {"-2000000000,-2000000000,2000000000,2000000000,0",
                            "-2147483648,-2147483648,2147483647,2147483647,0",
                            "99999999999,5,99999999999999,600,0", "2000000000,2000000000,2000000100,2000000100,0"};
    for (const char* v : values)
        for (int flags : {0, int(WINPOS_FIT)}) {
            SCOPED_TRACE(std::string(v) + " flags " + std::to_string(flags));
            store(v);
            cfg_apply_winpos(rec, KEY, frame, flags);
            RECT r = rect(frame);
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, 1440);
            EXPECT_LE(r.bottom, 900);
            EXPECT_GT(r.right - r.left, 0) << str(r);
            EXPECT_GT(r.bottom - r.top, 0) << str(r);
        }
}

}  // namespace
