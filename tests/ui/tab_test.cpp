// Tab bars, tabs and the tab list on the headless platform: real tab list views, tabs made
// with explicit ids, repaints counted on the platform's call records.
#include <string>
#include <vector>

#include "draw/drawlist.h"
#include "edit/caret.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/timer.h"
#include "text/text.h"
#include "ui/framelayout.h"
#include "ui/framewnd.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/textpane.h"
#include "ui/livefixture.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewpane.h"

namespace {

// Posted messages that the tests look for, taken by a hook before the window acts on them.
struct Seen {
    HWND w;
    uint32_t msg;
    uint64_t wp;
    int64_t lp;
};
std::vector<Seen> g_seen;

int64_t catch_hook(HWND w, uint32_t msg, uint64_t wp, int64_t lp, void*) {
    const bool wanted = msg == WM_CLOSE || (msg == WM_DOCOMMAND && (wp == 793202995 || wp == SPLIT_SINGLE)) ||
                        (msg == WM_ASYNCNOTIFY && wp == 388159170);
    if (!wanted) return 0;
    g_seen.push_back({w, msg, wp, lp});
    return 1;
}

// Delivers what is queued; 1 when the window was posted the message with these values.
bool delivered(HWND w, uint32_t msg, uint64_t wp, int64_t lp) {
    mac_drain_queue();
    for (const Seen& s : g_seen)
        if (s.w == w && s.msg == msg && s.wp == wp && s.lp == lp) return true;
    return false;
}

class Tabs : public uitest::LiveUiTest {
protected:
    HWND f = nullptr, tb = nullptr;

    void SetUp() override {
        LiveUiTest::SetUp();
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        f = frame();
        SetWindowPos(f, nullptr, 0, 0, 400, 300, SWP_NOZORDER);
        tb = win_create_child("texttabpane", f, 0x1010000, ID_TABBAR);
        SetWindowPos(tb, nullptr, 0, 0, 400, 300, SWP_NOZORDER);
        win_hook_add(f, catch_hook, nullptr);
        ShowWindow(f, SW_SHOW);
        g_seen.clear();
    }
    void TearDown() override {
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        tab_restore_target = nullptr;
        LiveUiTest::TearDown();
    }
    // A tab with the id and title and a focusable field inside, activated.
    HWND add(int id, const char16_t* title = nullptr) {
        HWND t = win_create_child("textpane", tb, 0x1010000, id);
        if (title) SetWindowText(t, reinterpret_cast<const uint16_t*>(title));
        views.add(t, ID_FIELD_FIRST, {}, "field", 16, 0x1000000);
        SendMessage(tb, WM_DOCOMMAND, TB_ACTIVATE, id);
        return t;
    }
    static HWND doc(HWND tab) { return GetDlgItem(tab, ID_FIELD_FIRST); }
    // The focus once the posted focus notices went round.
    HWND focus() {
        for (int i = 0; i < 4; i++) h().pump();
        return GetFocus();
    }
    static bool shown(HWND w) { return w && w->nsview && !w->nsview->isHidden(); }
    HVIEW list() const { return view_of_window(GetDlgItem(tb, ID_TABLIST)); }
    std::string list_text() const {
        HVIEW v = list();
        return v && v->text ? std::string(text_cstr(v->text), size_t(text_len(v->text))) : std::string();
    }
    std::vector<int> ids() const {
        std::vector<int> out;
        for (int n = 1; uint32_t id = tab_id_at(tb, n); n++) out.push_back(int(id));
        return out;
    }
    HWND current() const { return reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 0)); }
    // Repaints of the whole list asked for since the last call (a caret's strip is not one).
    int repaints() {
        h().pump();
        int n = 0;
        HVIEW v = list();
        RECT r{};
        if (v) win_get_rect_in_parent(v->hwnd, &r);
        for (const auto& c : h().calls())
            if (c.name == "setNeedsDisplayInRect" && v && c.view == v->hwnd->nsview && c.rect.w >= r.right - r.left &&
                c.rect.h >= r.bottom - r.top)
                n++;
        h().clearRecords();
        return n;
    }
};

TEST_F(Tabs, RecordAndListMadeOnCreate) {
    TABBARINFO* bi = tabbar_info(tb);
    ASSERT_NE(bi, nullptr);
    EXPECT_EQ(bi->current, nullptr);
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(tabbar_info(f), nullptr);
    EXPECT_EQ(tab_op(tb, TABOP_COUNT), 0);
    EXPECT_EQ(tab_op(tb, TABOP_FIRST), 0);
    EXPECT_EQ(tab_op(tb, TABOP_NEIGHBOUR), 0);
    EXPECT_EQ(tab_op(tb, 4711), 0);
    EXPECT_EQ(SendMessage(tb, WM_GETVAL, 4711, 0), 0);
    EXPECT_EQ(SendMessage(tb, WM_DOCOMMAND, 4711, 0), 0);
}

TEST_F(Tabs, IdsPositionsAndFreeId) {
    add(40000);
    add(40002);
    add(40005);
    EXPECT_EQ(SendMessage(tb, WM_GETVAL, TB_FREE_ID, 0), 40001);
    struct Case {
        int n;
        uint32_t id;
    } at[] = {{0, 0}, {1, 40000}, {2, 40002}, {3, 40005}, {4, 0}, {-1, 0}};
    for (const Case& c : at) EXPECT_EQ(tab_id_at(tb, c.n), c.id) << c.n;
    struct Pos {
        uint32_t id;
        int n;
    } pos[] = {{40005, 3}, {40002, 2}, {40001, 0}, {0, 0}, {49999, 0}};
    for (const Pos& p : pos) EXPECT_EQ(tab_index_of(tb, p.id), p.n) << p.id;
    EXPECT_EQ(tab_op(tb, TABOP_COUNT), 3);
}

TEST_F(Tabs, ChildOrderOperations) {
    HWND a = add(40000), b = add(40003), c = add(40007);
    // c activated last, b before it, a first of all.
    EXPECT_EQ(reinterpret_cast<HWND>(tab_op(tb, TABOP_FIRST)), c);
    EXPECT_EQ(reinterpret_cast<HWND>(tab_op(tb, TABOP_SECOND)), b);
    EXPECT_EQ(reinterpret_cast<HWND>(tab_op(tb, TABOP_LAST)), a);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TABOP_SECOND, 0)), b);
    // Neighbour of the highest id: the largest below it.
    EXPECT_EQ(reinterpret_cast<HWND>(tab_op(tb, TABOP_NEIGHBOUR)), b);
    SendMessage(tb, WM_DOCOMMAND, TB_ACTIVATE, 40000);
    EXPECT_EQ(reinterpret_cast<HWND>(tab_op(tb, TABOP_NEIGHBOUR)), b);  // the smallest above
    EXPECT_EQ(current(), a);
    EXPECT_TRUE(shown(a));
    EXPECT_FALSE(shown(c));
    EXPECT_FALSE(shown(b));
    EXPECT_TRUE(shown(GetDlgItem(tb, ID_TABLIST)));
}

// Next and previous: table of (tabs, current, command, expected current).
TEST_F(Tabs, NextAndPreviousWrap) {
    struct Case {
        std::vector<int> tabs;
        int from;
        uint32_t cmd;
        int to;
    } cases[] = {
        {{40000, 40002, 40009}, 40009, TB_NEXT, 40000},
        {{40000, 40002, 40009}, 40000, TB_NEXT, 40002},
        {{40000, 40002, 40009}, 40000, TB_PREV, 40009},
        {{40000, 40002, 40009}, 40009, TB_PREV, 40002},
        {{40004}, 40004, TB_NEXT, 40004},
        {{40004}, 40004, TB_PREV, 40004},
    };
    for (const Case& c : cases) {
        for (HWND w = GetWindow(tb, GW_CHILD); w;) {
            HWND next = GetWindow(w, GW_HWNDNEXT);
            if (w->id >= ID_TAB_FIRST) DestroyWindow(w);
            w = next;
        }
        for (int id : c.tabs) add(id);
        SendMessage(tb, WM_DOCOMMAND, TB_ACTIVATE, c.from);
        wndtest::log() = {};
        EXPECT_EQ(SendMessage(tb, WM_DOCOMMAND, c.cmd, 0), 1);
        ASSERT_NE(current(), nullptr);
        EXPECT_EQ(current()->id, c.to) << c.from << " " << c.cmd;
    }
}

TEST_F(Tabs, ReturnTabAndActivationById) {
    add(40000, u"a");
    add(40001, u"b");
    HWND c = add(40002, u"c");
    TABBARINFO* bi = tabbar_info(tb);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 0)), c);
    bi->return_tab = 40001;
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 1)), GetDlgItem(tb, 40001));
    // The tab to return to is gone: the neighbouring tab.
    bi->return_tab = 40007;
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 1)), GetDlgItem(tb, 40001));
    // An id without a tab: 0, the current tab stays and the list only rebuilt (return_tab cleared).
    const std::string before = list_text();
    EXPECT_EQ(SendMessage(tb, WM_DOCOMMAND, TB_ACTIVATE, 40005), 0);
    EXPECT_EQ(SendMessage(tb, WM_DOCOMMAND, TB_SELECT, 0), 0);
    EXPECT_EQ(current(), c);
    EXPECT_EQ(list_text(), before);
    EXPECT_EQ(bi->return_tab, 0u);
    // Activation without focus leaves the focus where it is.
    SetFocus(doc(c));
    EXPECT_EQ(focus(), doc(c));
    EXPECT_EQ(SendMessage(tb, WM_DOCOMMAND, TB_SELECT, 40000), 1);
    EXPECT_EQ(current()->id, 40000);
    EXPECT_EQ(focus(), doc(c));
    EXPECT_EQ(SendMessage(tb, WM_DOCOMMAND, TB_ACTIVATE, 40001), 1);
    EXPECT_EQ(focus(), doc(GetDlgItem(tb, 40001)));
}

TEST_F(Tabs, ListLinesAndCursor) {
    HWND a = add(40000, u"one");
    add(40001, u"two");
    EXPECT_EQ(list_text(), "one\ntwo");
    EXPECT_EQ(text_getcur(list()->text), 4);  // the current tab's line
    // Marks: modified documents with the option on, read-only views.
    HVIEW doc = views.add(a, ID_TEXTPANE, {}, "x");
    doc->text->modified = 1;
    tab_op(tb, TABOP_REFRESH);
    EXPECT_EQ(list_text(), "one\ntwo");
    tab_settings.mark_modified = 1;
    tab_op(tb, TABOP_REFRESH);
    EXPECT_EQ(list_text(), "one\tb\ntwo");
    doc->text->modified = 0;
    doc->readonly = 1;
    tab_op(tb, TABOP_REFRESH);
    EXPECT_EQ(list_text(), "one\tr\ntwo");
}

TEST_F(Tabs, RenumberingOnlyInEditorFrames) {
    HWND a = add(40000), b = add(40003), c = add(40007);
    tab_op(tb, TABOP_REFRESH);
    EXPECT_EQ(ids(), (std::vector<int>{40000, 40003, 40007}));
    win_get_framerec(f)->flags |= FI_BY_KIND;
    tab_op(tb, TABOP_REBUILD);
    EXPECT_EQ(ids(), (std::vector<int>{40000, 40003, 40007}));
    win_get_framerec(f)->flags &= ~FI_BY_KIND;
    tab_op(tb, TABOP_REBUILD);
    EXPECT_EQ(ids(), (std::vector<int>{40000, 40001, 40002}));
    EXPECT_EQ(a->id, 40000);
    EXPECT_EQ(b->id, 40001);
    EXPECT_EQ(c->id, 40002);
}

TEST_F(Tabs, OneRebuildAfterABurst) {
    add(40000, u"a");
    h().advance(200);
    int reloads = 0;
    // Count the rebuilds by the list text changing under the timer only.
    for (int id = 40001; id <= 40003; id++) {
        HWND t = win_create_child("textpane", tb, 0x1010000, id);
        SetWindowText(t, reinterpret_cast<const uint16_t*>(u"n"));
        h().advance(40);
        reloads += list_text() != "a";
    }
    EXPECT_EQ(reloads, 0);  // still within 100 ms of the last change
    EXPECT_EQ(list_text(), "a");
    h().advance(120);
    EXPECT_EQ(list_text(), "a\nn\nn\nn");
    EXPECT_EQ(repaints() > 0, true);
    h().advance(300);
    EXPECT_EQ(repaints(), 0);  // timer 99 stopped after its one rebuild
}

TEST_F(Tabs, SameTextMovesOnlyTheCaret) {
    ShowWindow(f, SW_SHOW);
    add(40000, u"a");
    add(40001, u"b");
    h().advance(200);
    repaints();
    text_setcur(list()->text, 0);
    caret_sync(list());
    ASSERT_EQ(caret_offset(list()), 0);
    tab_op(tb, TABOP_REFRESH);
    EXPECT_EQ(text_getcur(list()->text), 2);
    EXPECT_EQ(caret_offset(list()), 2);
    repaints();  // what the caret's move asked for
    tab_op(tb, TABOP_REFRESH);
    tab_op(tb, TABOP_REBUILD);
    EXPECT_EQ(repaints(), 0);
    EXPECT_EQ(caret_offset(list()), 2);
    // A changed text repaints once.
    SetWindowText(GetDlgItem(tb, 40000), reinterpret_cast<const uint16_t*>(u"c"));
    tab_op(tb, TABOP_REFRESH);
    EXPECT_EQ(list_text(), "c\nb");
    EXPECT_GE(repaints(), 1);
}

TEST_F(Tabs, FullTabBarMakesNoTab) {
    for (int id = ID_TAB_FIRST; id <= ID_TAB_LAST; id++) win_create_child("textpane", tb, 0x1010000, id);
    EXPECT_EQ(SendMessage(tb, WM_GETVAL, TB_FREE_ID, 0), 0);
    const int windows = mac_window_count();
    EXPECT_EQ(tab_new_ex(f, 0), nullptr);
    EXPECT_EQ(tab_new_ex(f, 1), nullptr);
    EXPECT_EQ(mac_window_count(), windows);
}

// What the last tab's going closes: (where the tab bar stands, setting, what follows).
TEST_F(Tabs, LastTabRules) {
    // A frame without split panes is closed with lParam 6988, unless the setting keeps it.
    for (int keep : {0, 1}) {
        tab_settings.keep_window = uint8_t(keep);
        HWND t = add(40000, u"a");
        mac_msg_reset();
        g_seen.clear();
        DestroyWindow(t);
        tab_op(tb, TABOP_REBUILD);
        EXPECT_EQ(delivered(f, WM_CLOSE, 0, 6988), keep == 0) << keep;
        EXPECT_TRUE(IsWindow(tb));
    }
    tab_settings.keep_window = 0;
    // The tool pane collapses and is destroyed with its tab bar.
    HWND tool = frame_split_create(f, ID_TOOLPANE);
    ASSERT_NE(tool, nullptr);
    FRAMEINFO* r = win_get_framerec(f);
    r->flags &= ~FI_TOOLPANE_CLOSED;
    HWND tt = tab_new(tool);
    ASSERT_NE(tt, nullptr);
    SetWindowText(tt, reinterpret_cast<const uint16_t*>(u"tool"));
    HWND ttb = GetParent(tt);
    tab_op(ttb, TABOP_REFRESH);
    DestroyWindow(tt);
    tab_op(ttb, TABOP_REBUILD);
    EXPECT_TRUE(win_get_framerec(f)->flags & FI_TOOLPANE_CLOSED);
    EXPECT_FALSE(IsWindow(tool));
    // Split pane 30021 in side-by-side mode: back to one pane, and the pane goes.
    r = win_get_framerec(f);
    r->split_mode = SPLIT_SIDE;
    HWND p1 = frame_split_create(f, ID_SPLIT0 + 1);
    HWND st = tab_new(p1);
    ASSERT_NE(st, nullptr);
    SetWindowText(st, reinterpret_cast<const uint16_t*>(u"doc"));
    HWND stb = GetParent(st);
    tab_op(stb, TABOP_REFRESH);
    mac_msg_reset();
    g_seen.clear();
    DestroyWindow(st);
    tab_op(stb, TABOP_REBUILD);
    EXPECT_TRUE(delivered(f, WM_DOCOMMAND, SPLIT_SINGLE, 0));
    EXPECT_FALSE(IsWindow(p1));
    // An untitled placeholder tab made and destroyed again leaves an empty tab bar in its pane.
    HWND p2 = frame_split_create(f, ID_SPLIT0 + 2);
    if (HWND ph = tab_new(p2)) DestroyWindow(ph);
    h().advance(200);
    EXPECT_TRUE(IsWindow(p2));
    EXPECT_NE(GetDlgItem(p2, ID_TABBAR), nullptr);
}

TEST_F(Tabs, ListRectOrientationAndLayout) {
    HWND a = add(40000, u"first tab");
    tab_op(tb, TABOP_REFRESH);
    struct Case {
        uint32_t side;
        uint8_t bits;
    } cases[] = {{SIDE_TOP, 0}, {SIDE_BOTTOM, TLS_FARSIDE}, {SIDE_LEFT, TLS_VERTICAL | TLS_FARSIDE},
                 {SIDE_RIGHT, TLS_VERTICAL}};
    for (const Case& c : cases) {
        tab_settings.side = c.side;
        tab_list_orient(list());
        EXPECT_EQ(list()->tablistside, c.bits) << c.side;
        RECT l{};
        ASSERT_EQ(tab_list_rect(tb, &l), 1);
        SendMessage(tb, WM_SIZE, 0, 0);
        const RECT placed = in_parent(GetDlgItem(tb, ID_TABLIST)), tab = in_parent(a);
        RECT cl{};
        GetClientRect(tb, &cl);
        EXPECT_EQ(placed, l) << c.side;
        // The current tab fills what the list leaves.
        if (c.side == SIDE_TOP) EXPECT_EQ(tab, (RECT{0, l.bottom, cl.right, cl.bottom}));
        if (c.side == SIDE_BOTTOM) EXPECT_EQ(tab, (RECT{0, 0, cl.right, l.top}));
        if (c.side == SIDE_LEFT) EXPECT_EQ(tab, (RECT{l.right, 0, cl.right, cl.bottom}));
        if (c.side == SIDE_RIGHT) EXPECT_EQ(tab, (RECT{0, 0, l.left, cl.bottom}));
        EXPECT_GT(c.bits & TLS_VERTICAL ? l.right - l.left : l.bottom - l.top, 0);
    }
    // Hidden list: no room outside the tool pane.
    tab_settings.side = SIDE_TOP;
    tab_list_orient(list());
    SendMessage(tb, WM_DOCOMMAND, TB_LIST_HIDE, 1);
    EXPECT_TRUE(tabbar_info(tb)->tb_flags & TB_LIST_HIDDEN);
    SendMessage(tb, WM_SIZE, 0, 0);
    RECT cl{};
    GetClientRect(tb, &cl);
    EXPECT_EQ(in_parent(a), cl);
    SendMessage(tb, WM_DOCOMMAND, TB_LIST_HIDE, 0);
    // The tab-strip setting cuts the list to metric 7 (setting 1) or to nothing, on its side;
    // not in the frame 893684.
    struct Strip {
        uint32_t side, setting, frame_id;
        int extent;
    } strips[] = {{SIDE_TOP, 1, 0, GetSystemMetrics(7)}, {SIDE_BOTTOM, 2, 0, 0}, {SIDE_LEFT, 1, 0, GetSystemMetrics(7)},
                  {SIDE_RIGHT, 3, 0, 0}};
    for (const Strip& c : strips) {
        tab_settings.side = c.side;
        tab_list_orient(list());
        cfg_prefs.tabf = c.setting << 8;
        win_get_framerec(f)->frame_id = c.frame_id;
        SendMessage(tb, WM_SIZE, 0, 0);
        RECT full{}, cl{};
        tab_list_rect(tb, &full);
        GetClientRect(tb, &cl);
        const RECT l = in_parent(GetDlgItem(tb, ID_TABLIST)), tab = in_parent(a);
        const bool vertical = c.side == SIDE_LEFT || c.side == SIDE_RIGHT;
        EXPECT_EQ(vertical ? l.right - l.left : l.bottom - l.top, c.extent) << c.side;
        if (c.side == SIDE_TOP) EXPECT_EQ(l.top, full.top);
        if (c.side == SIDE_BOTTOM) EXPECT_EQ(l.bottom, full.bottom);
        if (c.side == SIDE_LEFT) EXPECT_EQ(l.left, full.left);
        if (c.side == SIDE_RIGHT) EXPECT_EQ(l.right, full.right);
        EXPECT_EQ(vertical ? (tab.right - tab.left) : (tab.bottom - tab.top),
                  (vertical ? cl.right : cl.bottom) - c.extent);
    }
    tab_settings.side = SIDE_TOP;
    tab_list_orient(list());
    win_get_framerec(f)->frame_id = 893684;
    SendMessage(tb, WM_SIZE, 0, 0);
    RECT full{};
    tab_list_rect(tb, &full);
    EXPECT_EQ(in_parent(GetDlgItem(tb, ID_TABLIST)), full);  // that frame keeps the whole list
    cfg_prefs.tabf = 0;
    win_get_framerec(f)->frame_id = 0;
    // A bare frame gives the list nothing.
    win_get_framerec(f)->flags |= FI_BARE;
    RECT l{1, 1, 1, 1};
    EXPECT_EQ(tab_list_rect(tb, &l), 1);
    EXPECT_EQ(l, (RECT{0, 0, 0, 0}));
    win_get_framerec(f)->flags &= ~FI_BARE;
    // The close caption follows the tab-close setting.
    tab_settings.close_mode = 3;
    tab_list_orient(list());
    ASSERT_NE(list()->tabclosecap, nullptr);
    EXPECT_STREQ(list()->tabclosecap, "\x83^\x83u\x82\xf0\x82P\x96\x87\x95\xc2\x82\xb6\x82\xe9");
    tab_settings.close_mode = 0;
    tab_list_orient(list());
    EXPECT_EQ(list()->tabclosecap, nullptr);
    // Settings applied again take the side over too.
    tab_settings.side = SIDE_LEFT;
    win_apply_settings_all(f);
    EXPECT_EQ(list()->tablistside, TLS_VERTICAL | TLS_FARSIDE);
}

TEST_F(Tabs, NewTabsAndFrameQueries) {
    HWND g = frame();
    HWND t1 = tab_new(g);
    ASSERT_NE(t1, nullptr);
    HWND gtb = GetDlgItem(g, ID_TABBAR);
    ASSERT_NE(gtb, nullptr);
    EXPECT_EQ(GetParent(t1), gtb);
    EXPECT_EQ(t1->id, 40000);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(gtb, WM_DOCOMMAND, TB_CURRENT, 0)), t1);
    HWND t2 = tab_new_ex(g, 1);  // added, and current all the same without moving the focus
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->id, 40001);
    // Tool tabs are hidden and ask for the focus unless flag 1.
    mac_msg_reset();
    HWND tool = tab_new_tool(g, 0);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(frame_get(tool, 626117), KIND_TOOL);
    EXPECT_FALSE(IsWindowVisible(tool));
    g_seen.clear();
    win_hook_add(tool, catch_hook, nullptr);
    EXPECT_TRUE(delivered(tool, WM_ASYNCNOTIFY, 388159170, 0));
    // The restore target takes new tabs.
    HWND p = pane(f, 0, 0, 10, 10, 30030);
    tab_restore_target = p;
    HWND r = tab_new(g);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(GetParent(GetParent(r)), p);
    tab_restore_target = nullptr;
    // frame_activate_tab goes by the tab's id in the active split's tab bar.
    EXPECT_EQ(frame_activate_tab(g, t1), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(gtb, WM_DOCOMMAND, TB_CURRENT, 0)), t1);
    EXPECT_EQ(frame_activate_tab(nullptr, t1), 0);
    EXPECT_EQ(frame_activate_tab(g, nullptr), 0);
    EXPECT_EQ(frame_activate_tab(frame(), t1), 0);
    EXPECT_EQ(frame_by_kind(g), 0);
    win_get_framerec(g)->flags |= FI_BY_KIND;
    EXPECT_EQ(frame_by_kind(g), 1);
    EXPECT_EQ(view_in_editor_frame(view_of_window(GetDlgItem(gtb, ID_TABLIST))), 0);
    EXPECT_EQ(view_in_editor_frame(list()), 1);
    EXPECT_EQ(frame_by_kind(t1), 0);
    EXPECT_EQ(view_in_editor_frame(nullptr), 0);
}

TEST_F(Tabs, ListHook) {
    add(40000, u"a");
    HWND b = add(40001, u"b");
    HWND lw = GetDlgItem(tb, ID_TABLIST);
    // Enter gives the focus to the tab bar, which hands it to the current tab.
    EXPECT_EQ(tab_list_hook(lw, WM_KEYDOWN, 13, 0, nullptr), 1);
    EXPECT_EQ(focus(), doc(b));
    EXPECT_EQ(tab_list_hook(lw, WM_KEYDOWN, 65, 0, nullptr), 0);
    // The caret moved to line 1: its tab becomes current.
    text_setcur(list()->text, 0);
    caret_sync(list());
    EXPECT_EQ(tab_list_hook(lw, WM_VIEWOP, 32161660, 0, nullptr), 0);
    EXPECT_EQ(current()->id, 40000);
    // Closing line 2 from the list: that tab is shown and told to close, the caret's tab noted.
    mac_msg_reset();
    g_seen.clear();
    EXPECT_EQ(tab_list_hook(lw, WM_ASYNCNOTIFY, 5618849, 2, nullptr), 1);
    EXPECT_EQ(current(), b);
    EXPECT_EQ(tabbar_info(tb)->return_tab, 40000u);
    EXPECT_TRUE(delivered(f, WM_DOCOMMAND, 793202995, 25958));  // the frame closes its current tab
    EXPECT_EQ(tab_list_hook(lw, WM_ASYNCNOTIFY, 5618849, 9, nullptr), 1);  // no such line: nothing
    EXPECT_EQ(tab_list_hook(lw, WM_VIEWOP, 4711, 0, nullptr), 0);
    EXPECT_EQ(tab_list_hook(f, WM_KEYDOWN, 13, 0, nullptr), 0);  // not a tab list
}

TEST_F(Tabs, FloatAndDockBackKeepsFrameCount) {
    HWND t = tab_new(f);
    ASSERT_NE(t, nullptr);
    tab_new(f);
    frame_set(t, 626117, KIND_TOOL);
    const int before = frame_count;
    SendMessage(t, WM_DOCOMMAND, 24777, 0);
    EXPECT_EQ(frame_count, before + 1);
    EXPECT_EQ(GetParent(t), nullptr);
    EXPECT_NE(win_get_framerec(t), nullptr);
    frame_dock_as_tab(t, f);
    EXPECT_EQ(frame_count, before);
    EXPECT_EQ(GetParent(t), tb);
    EXPECT_NE(tab_index_of(tb, uint32_t(t->id)), 0);
    EXPECT_EQ(current(), t);
}

TEST_F(Tabs, BarsMenuDockingWithoutTabbedWindow) {
    HWND g = frame();
    ASSERT_NE(dlg_new_pane(g), nullptr);
    DestroyWindow(tb);  // no window has a tab bar now
    HTEXT menu = frame_bars_menu(g);
    ASSERT_NE(menu, nullptr);
    text_free(menu);
    std::vector<std::string> shown;
    msgbox_capture(&shown);
    frame_bars_choice(g, 17001);
    msgbox_capture(nullptr);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(GetParent(g), nullptr);
}

}  // namespace

// The list is sized to hold its tabs (side by side, in the bands they need): with the caret on the
// last tab it must not scroll, or the first tab leaves the view. A modified first tab stays in
// view too.
TEST_F(Tabs, TheListShowsEveryTabTheFirstIncluded) {
    tab_settings.mark_modified = 1;
    const char16_t* titles[] = {u"a.txt", u"b.txt", u"c.txt", u"d.txt"};
    std::vector<HWND> tabs;
    for (int n = 0; n < 4; n++) {
        tabs.push_back(add(40000 + n, titles[n]));
        // Rows a pixel further apart than the font's line height, as the editor's list has them.
        list()->linepitch = view_line_height(list()) + 1;
        SendMessage(tb, WM_SIZE, 0, 0);
        h().pump();
        if (n < 2) continue;
        SCOPED_TRACE(testing::Message() << n + 1 << " tabs");
        HVIEW v = list();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->toprow, 1);
        EXPECT_EQ(v->caretdisp, n + 1);  // the caret stays on the current, last tab
        RECT r{};
        GetClientRect(v->hwnd, &r);
        EXPECT_GE(r.bottom - r.top, draw_list_bands(v, r.right - r.left) * v->linepitch);
        EXPECT_TRUE(draw_list_side_by_side(v));
    }
    HVIEW doc = views.add(tabs[0], ID_TEXTPANE, {}, "x");
    doc->text->modified = 1;
    tab_op(tb, TABOP_REFRESH);
    SendMessage(tb, WM_SIZE, 0, 0);
    h().pump();
    EXPECT_EQ(list_text(), "a.txt\tb\nb.txt\nc.txt\nd.txt");
    EXPECT_EQ(list()->toprow, 1);
    tab_settings.mark_modified = 0;
}
