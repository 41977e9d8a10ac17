// Stepping through the tabs of a frame's split panes with wrap-around, and handing the second
// pane's tab back to the frame's own pane, on a frame with real tab bars.
#include "ui/tabnav.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/editframe.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "text/text.h"
#include "ui/framerec.h"
#include "ui/livefixture.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

class TabNav : public uitest::LiveUiTest {
protected:
    HWND f = nullptr;

    void SetUp() override {
        LiveUiTest::SetUp();
        // The frame keeps its window when a pane's list empties: only the moves are looked at.
        tab_settings = TABSETTINGS{0, 1, 0, 0, SIDE_TOP, SIDE_TOP};
        f = frame();
        SetWindowPos(f, nullptr, 0, 0, 400, 300, SWP_NOZORDER);
        ShowWindow(f, SW_SHOW);
    }
    void TearDown() override {
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        LiveUiTest::TearDown();
    }
    // The tab bar of pane 30020 (the frame) or of a split pane made for it.
    HWND bar(int pane) {
        HWND p = pane == ID_SPLIT0 ? f : GetDlgItem(f, pane);
        if (!p) {
            p = win_create_child("textpane", f, 0x1010000, pane);
            SetWindowPos(p, nullptr, 0, 0, 200, 300, SWP_NOZORDER);
        }
        if (HWND tb = GetDlgItem(p, ID_TABBAR)) return tb;
        HWND tb = win_create_child("texttabpane", p, 0x1010000, ID_TABBAR);
        SetWindowPos(tb, nullptr, 0, 0, 200, 300, SWP_NOZORDER);
        return tb;
    }
    // A tab with a main view over the text ("" is an untitled, empty one), activated.
    HWND add(int pane, int id, const char* text = "x") {
        HWND tb = bar(pane);
        HWND t = win_create_child("textpane", tb, 0x1010000, id);
        views.add(t, ID_MAINVIEW, {}, text, 16, 0x1000000);
        SendMessage(tb, WM_DOCOMMAND, TB_ACTIVATE, id);
        return t;
    }
    static HWND current(HWND tb) { return reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 0)); }
    void set_active(int pane) { win_get_framerec(f)->active_pane = uint8_t(pane - ID_SPLIT0); }
};

// One pane with tabs 40000, 40003 and 40007: the steps skip the missing ids and wrap around.
TEST_F(TabNav, StepsWithinOnePaneWrapAround) {
    HWND a = add(ID_SPLIT0, 40000), b = add(ID_SPLIT0, 40003), c = add(ID_SPLIT0, 40007);
    HWND tb = bar(ID_SPLIT0);
    struct Case {
        HWND from;
        int backward;
        HWND to;
    } cases[] = {{c, 0, a}, {a, 1, c}, {a, 0, b}, {b, 0, c}, {c, 1, b}};
    for (const Case& k : cases) {
        SendMessage(tb, WM_DOCOMMAND, TB_ACTIVATE, GetWindowLong(k.from, GWL_ID));
        ASSERT_EQ(current(tb), k.from);
        EXPECT_EQ(frame_tab_step(f, k.backward), 1);
        EXPECT_EQ(current(tb), k.to) << GetWindowLong(k.from, GWL_ID) << (k.backward ? " back" : " on");
    }
    // Within a pane only: no tab after the last one.
    EXPECT_EQ(pane_tab_step(f, c, 0), 0);
    EXPECT_EQ(pane_tab_step(f, nullptr, 1), 1);
    EXPECT_EQ(current(tb), c);
}

// Two panes: stepping on from a pane's end goes to the next pane, and from the last pane's end
// around to the first pane.
TEST_F(TabNav, StepsAcrossPanes) {
    HWND a0 = add(ID_SPLIT0, 40000), a1 = add(ID_SPLIT0, 40001);
    HWND b0 = add(ID_SPLIT0 + 1, 40000), b2 = add(ID_SPLIT0 + 1, 40002);
    HWND tb0 = bar(ID_SPLIT0), tb1 = bar(ID_SPLIT0 + 1);
    set_active(ID_SPLIT0 + 1);
    SendMessage(tb1, WM_DOCOMMAND, TB_ACTIVATE, 40000);
    SendMessage(tb0, WM_DOCOMMAND, TB_ACTIVATE, 40000);
    ASSERT_EQ(frame_get_viewwnd(f), b0);
    EXPECT_EQ(frame_tab_step(f, 1), 1);
    EXPECT_EQ(current(tb0), a1);  // the last tab of the pane before

    set_active(ID_SPLIT0 + 1);
    SendMessage(tb1, WM_DOCOMMAND, TB_ACTIVATE, 40002);
    SendMessage(tb0, WM_DOCOMMAND, TB_ACTIVATE, 40001);
    ASSERT_EQ(frame_get_viewwnd(f), b2);
    EXPECT_EQ(frame_tab_step(f, 0), 1);
    EXPECT_EQ(current(tb0), a0);  // around to the first pane's first tab

    // From the frame's own pane forward into the second pane.
    set_active(ID_SPLIT0);
    SendMessage(tb0, WM_DOCOMMAND, TB_ACTIVATE, 40001);
    SendMessage(tb1, WM_DOCOMMAND, TB_ACTIVATE, 40002);
    EXPECT_EQ(frame_tab_step(f, 0), 1);
    EXPECT_EQ(current(tb1), b0);
}

TEST_F(TabNav, NoTabNoStep) {
    bar(ID_SPLIT0);
    EXPECT_EQ(frame_tab_step(f, 0), 0);
    EXPECT_EQ(frame_tab_step(f, 1), 0);
}

TEST_F(TabNav, GivingBackTheSecondPanesTab) {
    HWND main_tab = add(ID_SPLIT0, 40000);
    HWND tb0 = bar(ID_SPLIT0), tb1 = bar(ID_SPLIT0 + 1);
    // A blank tab is destroyed instead of moved.
    HWND blank = add(ID_SPLIT0 + 1, 40000, "");
    ASSERT_EQ(tab_is_blank(blank), 1);
    EXPECT_EQ(frame_give_back_tab(f, 0), 1);
    EXPECT_FALSE(IsWindow(blank));
    EXPECT_EQ(tab_by_id(tb0, 40001), nullptr);

    // While the pane has another tab to go back to, only force gives one back.
    HWND b = add(ID_SPLIT0 + 1, 40000, "b");
    add(ID_SPLIT0 + 1, 40001, "c");
    EXPECT_EQ(frame_give_back_tab(f, 0), 0);
    EXPECT_EQ(frame_give_back_tab(f, 1), 1);
    HWND moved = tab_by_id(tb0, 40001);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(GetParent(moved), tb0);
    EXPECT_EQ(tab_by_id(tb1, 40001), nullptr);
    // The second pane was not the active one: the main pane's tab stays current.
    EXPECT_EQ(current(tb0), main_tab);
    EXPECT_TRUE(IsWindow(b));

    // From the active second pane the moved tab becomes current.
    set_active(ID_SPLIT0 + 1);
    EXPECT_EQ(frame_give_back_tab(f, 0), 1);
    EXPECT_EQ(GetParent(b), tb0);
    EXPECT_EQ(current(tb0), b);
}

// A main pane without a free tab id keeps the second pane's tab where it is.
TEST_F(TabNav, NoFreeIdKeepsTheTab) {
    HWND tb0 = bar(ID_SPLIT0);
    for (int id = 40000; id <= 49999; id++) win_create_child("textpane", tb0, 0, id);
    HWND b = add(ID_SPLIT0 + 1, 40000, "b");
    EXPECT_EQ(frame_give_back_tab(f, 1), 0);
    EXPECT_EQ(GetParent(b), bar(ID_SPLIT0 + 1));
}

TEST_F(TabNav, BlankTabs) {
    struct Case {
        const char* name;
        const char* text;
        bool modified, named, blank;
    } cases[] = {
        {"untitled and empty", "", false, false, true},
        {"with text", "x", false, false, false},
        {"modified", "", true, false, false},
        {"named", "", false, true, false},
    };
    int id = 40000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND t = add(ID_SPLIT0, id++, c.text);
        HTEXT x = views.all.back()->text;
        x->modified = c.modified;
        if (c.named) x->filename = strdup("/tmp/n.txt");
        EXPECT_EQ(tab_is_blank(t), c.blank ? 1 : 0);
        if (c.named) {
            free(x->filename);
            x->filename = nullptr;
        }
    }
    EXPECT_EQ(tab_is_blank(nullptr), 0);
}

}  // namespace
