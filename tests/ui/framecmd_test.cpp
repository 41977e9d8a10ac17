// Frame commands: the command table, field stepping with and without a focus, split modes and
// their cycle, zoom, default placement by the width and height settings, and tool windows.
#include <gtest/gtest.h>

#include <string>

#include "text/recfield.h"
#include "settings/cfgsys.h"
#include "text/save.h"
#include "text/text.h"
#include "uifixture.h"

namespace {

using namespace uitest;

class FrameCmd : public UiTest {
protected:
    void TearDown() override {
        set_setting(171126, nullptr);
        set_setting(172422, nullptr);
        UiTest::TearDown();
    }
    static void set_setting(uint32_t key, const char* value) {
        HTEXT rec = cfg_sys_record();
        ASSERT_NE(rec, nullptr);
        if (value) rec_settext(rec, key, value);
        else rec_delete(rec, key);
        text_save(rec);
        text_free(rec);
    }
};

TEST_F(FrameCmd, StepsThroughFields) {
    HWND f = frame();
    HWND p = pane(f, 0, 0, 300, 200);
    HWND a = views.add(p, 30200, {}, nullptr, 16, WND_STYLE_FOCUSVIEW)->hwnd;
    HWND b = views.add(p, 30201, {}, nullptr, 16, WND_STYLE_FOCUSVIEW)->hwnd;
    views.add(p, 30203);  // no focus view
    HWND e = views.add(p, 30205, {}, nullptr, 16, WND_STYLE_FOCUSVIEW)->hwnd;
    HWND list = views.add(p, 30007, {}, nullptr, 16, WND_STYLE_FOCUSVIEW)->hwnd;
    struct Case {
        HWND from;
        uint32_t cmd;
        HWND to;
    };
    const uint32_t next = 10782199, prev = 388159180;
    const Case cases[] = {
        {b, next, e},
        {e, next, a},          // wraps from 30190 on
        {a, prev, e},          // wraps from 30292 down
        {e, prev, b},
        {nullptr, next, a},    // no focus: from 30000, no wrap
        {nullptr, prev, e},    // no focus: from 30292 down
        {list, next, list},    // the tab list keeps the focus
    };
    for (const Case& c : cases) {
        SetFocus(c.from);
        EXPECT_EQ(frame_cmd(p, c.cmd, 0), 1);
        EXPECT_EQ(GetFocus(), c.to) << (c.from ? c.from->id : 0) << (c.cmd == next ? " next" : " previous");
    }
}

TEST_F(FrameCmd, SplitModesCycleAndZoom) {
    HWND f = frame();
    FRAMEINFO* r = win_get_framerec(f);
    EXPECT_EQ(frame_cmd(f, SPLIT_FOUR, 0), 0);
    frame_focus_pane(GetDlgItem(f, 30023), 1);
    EXPECT_EQ(r->active_pane, 3);
    frame_cmd(f, SPLIT_FOUR, 0);
    EXPECT_EQ(r->active_pane, 3);  // kept
    frame_cmd(f, SPLIT_SIDE, 0);
    EXPECT_EQ(r->active_pane, 1);
    frame_cmd(f, SPLIT_SINGLE, 0);
    EXPECT_EQ(r->active_pane, 0);
    EXPECT_EQ(r->split_mode, 0u);  // the single pane is stored as no split
    EXPECT_EQ(frame_get(f, 32675096), SPLIT_SINGLE);

    HWND g = frame();
    FRAMEINFO* gr = win_get_framerec(g);
    for (uint32_t want : {SPLIT_SIDE, SPLIT_STACKED, SPLIT_SINGLE, SPLIT_SIDE}) {
        EXPECT_EQ(frame_cmd(g, 1423397144, 0), 1);
        EXPECT_EQ(frame_get(g, 32675096), want);
    }
    // Zoom toggles between the active pane alone and all panes.
    frame_focus_pane(GetDlgItem(g, 30021), 1);
    frame_cmd(g, 1423398156, 0);
    EXPECT_EQ(gr->zoom_pane, 2);
    frame_cmd(g, 1423398156, 0);
    EXPECT_EQ(gr->zoom_pane, 0);
    // Activation with argument 1 ends a zoom of another pane; a view makes its pane active.
    gr->zoom_pane = 1;
    frame_cmd(g, 27595204, 1);
    EXPECT_EQ(gr->zoom_pane, 0);
    HWND pane1 = GetDlgItem(g, 30021);
    frame_focus_pane(g, 1);
    EXPECT_EQ(gr->active_pane, 0);
    EXPECT_EQ(frame_cmd(pane1, 27595204, 0), 1);
    EXPECT_EQ(gr->active_pane, 1);
    // A text pane outside a tab bar is not activated.
    HWND p = pane(g, 0, 0, 10, 10);
    EXPECT_EQ(frame_cmd(p, 27595204, 0), 0);
}

TEST_F(FrameCmd, TableOfSmallCommands) {
    HWND f = frame();
    HWND c = views.add(f, 30200)->hwnd;
    EXPECT_EQ(frame_cmd(f, 446017, 30200), 1);
    EXPECT_EQ(frame_cmd(f, 446017, 30201), 0);
    EXPECT_EQ(frame_cmd(f, 899069, 0), 1);
    EXPECT_EQ(frame_cmd(f, 32366490, 0), 1);
    EXPECT_EQ(frame_cmd(f, 1985670, 0), 1);
    EXPECT_EQ(frame_cmd(f, 9548332, 0), 0);  // no pane 1: only a status message
    EXPECT_EQ(frame_cmd(f, 4711, 0), 0);
    EXPECT_EQ(frame_cmd(nullptr, 899069, 0), 0);
    ShowWindow(f, SW_SHOWNORMAL);
    EXPECT_EQ(frame_cmd(f, 385061, 0), 1);
    EXPECT_FALSE(IsWindowVisible(f));
    (void)c;
}

TEST_F(FrameCmd, DefaultPlacement) {
    // 1440 x 900 work area, UI base size 5 pixels; heights default to 80 percent.
    struct Case {
        const char* width;
        const char* height;
        int flags;
        RECT want;
    };
    const Case cases[] = {
        {"-600", nullptr, 0, {0, 90, 600, 810}},
        {"5", nullptr, 0, {0, 90, 864, 810}},    // outside 10..100: 60 percent
        {"50", nullptr, 0, {0, 90, 720, 810}},
        {"150", nullptr, 0, {0, 90, 864, 810}},
        {"-20", nullptr, 0, {0, 90, 50, 810}},   // at least ten UI base sizes
        {"50", "-300", 0, {0, 300, 720, 600}},
        {"50", "50", 1, {0, 270, 576, 630}},     // 80 percent of both settings
    };
    for (const Case& c : cases) {
        set_setting(171126, c.width);
        set_setting(172422, c.height);
        HWND f = frame();
        frame_place_default_size(f, c.flags);
        RECT r{};
        GetWindowRect(f, &r);
        EXPECT_EQ(r, c.want) << c.width << " " << (c.height ? c.height : "-") << " " << c.flags;
        EXPECT_TRUE(win_get_framerec(f)->flags & FI_PLACED);
        // The same through frame_set with 5370.
        EXPECT_EQ(frame_set(f, 899069, 5370), 1);
        DestroyWindow(f);
    }
}

TEST_F(FrameCmd, ToolWindows) {
    EXPECT_EQ(frame_open_tool(890575), nullptr);  // no frame to take it
    HWND main = frame();
    win_set_owner(main);
    for (uint32_t kind : {890575u, 1888u}) {  // always, and without a placement record, in a frame
        HWND t = frame_open_tool(kind);
        ASSERT_NE(t, nullptr) << kind;
        EXPECT_NE(t, main);
        EXPECT_EQ(win_get_framerec(t)->tool_kind, kind);
    }
    // Other tools go to a hidden tab of the collapsed tool pane.
    HWND tooltab = frame_open_tool(27725852);
    ASSERT_NE(tooltab, nullptr);
    ASSERT_NE(GetDlgItem(main, ID_TOOLPANE), nullptr);
    EXPECT_TRUE(IsChild(GetDlgItem(main, ID_TOOLPANE), tooltab));
    EXPECT_FALSE(IsWindowVisible(tooltab));
    EXPECT_TRUE(win_get_framerec(main)->flags & FI_TOOLPANE_CLOSED);
    // A frame made by kind that is no tool frame and no editor takes no tools (an owned one
    // would hand the tool to its owner).
    HWND byKind = frame_new(KIND_EDITOR1);
    win_set_owner(byKind);
    EXPECT_EQ(win_top_owner(), byKind);
    EXPECT_EQ(frame_open_tool(890575), nullptr);
}

}  // namespace
