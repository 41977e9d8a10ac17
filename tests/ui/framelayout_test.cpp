// The frame layout: the frame scene at three sizes against the table worked out by hand, its
// picture, and the rules for the output panel, the layout hold and the bar commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framescene.h"
#include "text/recfield.h"
#include "frame/filerec.h"
#include "livefixture.h"
#include "mail/filer.h"
#include "mail/opendlg.h"
#include "platform/headless.h"
#include "tests/base/tmphome.h"
#include "ui/framelayout.h"
#include "ui/propdlg.h"
#include "ui/proplist.h"
#include "ui/window.h"
#include "ui/winlist.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/dlg.h"
#include "ui/msgbox.h"
#include "view/menu.h"
#include "uifixture.h"

namespace {

using namespace uitest;

class FrameLayout : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        h().setScreen({{0, 0, 1280, 800}, {0, 0, 1280, 800}, 1});
    }
    static RECT screen(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }
    void expect_scene(const framescene::Scene& s, int w, int h) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        RECT f = screen(s.frame);
        ASSERT_EQ(f.right - f.left, w);
        ASSERT_EQ(f.bottom - f.top, h);
        for (const framescene::Place& p : framescene::expected(s, f.left, f.top, w, h))
            EXPECT_EQ(framescene::str(screen(p.w)), framescene::str(p.r)) << p.name;
        FRAMEINFO* r = win_get_framerec(s.frame);
        EXPECT_EQ(r->sep_menu_y, framescene::sep_menu_y());
        EXPECT_EQ(r->sep_status_y, framescene::sep_status_y(h));
    }
};

TEST_F(FrameLayout, SceneAtThreeSizes) {
    framescene::Scene s = framescene::build(views);
    ASSERT_TRUE(s.frame && s.pane && s.last);
    frame_show(s.frame, 0);
    h().pump();
    expect_scene(s, framescene::kShownW, framescene::kShownH);
    for (pf::Size size : {pf::Size{640, 480}, pf::Size{900, 560}}) {
        h().resize(*s.frame->nswindow, size);
        h().pump();
        expect_scene(s, int(size.w), int(size.h));
    }
    // The splitter knows its drag range: the split region's top and bottom on screen.
    HVIEW sv = view_of_window(s.splitter);
    RECT pane = screen(s.pane);
    EXPECT_EQ(view_pane_get_info(sv, VI_RANGE_YFIRST), pane.top + 20);
    EXPECT_EQ(view_pane_get_info(sv, VI_RANGE_YLAST), pane.bottom);
    EXPECT_EQ(sv->bars[1].dragstart, pane.top + 20);
    EXPECT_EQ(sv->pane.dragpos[1], screen(s.splitter).top);

    const std::string png = VV_BINARY_DIR "/ui-frame-headless.png";
    ASSERT_TRUE(h().screenshot(*s.frame->nswindow, png));
    EXPECT_EQ(framescene::check_picture(png, 900, 560), "");
}

int64_t layout_done_hook(HWND, uint32_t msg, uint64_t wp, int64_t, void* data) {
    if (msg == WM_CHILDNOTIFY && wp == 1165193476) ++*static_cast<int*>(data);
    return 0;
}

TEST_F(FrameLayout, HoldAndOutputPanelShares) {
    HWND f = frame();
    FRAMEINFO* r = win_get_framerec(f);
    HWND panel = views.add(f, ID_PANEL)->hwnd;
    HWND content = pane(f, 0, 0, 10, 10);
    int done = 0;
    win_hook_add(f, layout_done_hook, &done);
    SetWindowPos(f, nullptr, 0, 0, 400, 300, SWP_NOZORDER);
    done = 0;
    struct Case {
        int pct, dflt, prefs, height;
    };
    const Case cases[] = {
        {30, -1, 0, 90}, {3, -1, 0, 60}, {97, -1, 0, 60}, {0, -1, 50, 150}, {0, 40, 50, 120}, {0, 2, 0, 60},
    };
    for (const Case& c : cases) {
        r->panel_pct = c.pct;
        frame_panel_default = c.dflt;
        cfg_prefs.cystat = c.prefs;
        frame_layout(f);
        EXPECT_EQ(in_parent(panel), (RECT{0, 300 - c.height, 400, 300})) << c.pct << " " << c.dflt;
        EXPECT_EQ(in_parent(content), (RECT{0, 0, 400, 300 - c.height}));
    }
    EXPECT_EQ(done, int(std::size(cases)));
    r->flags |= FI_PANEL_HIDDEN;
    frame_layout(f);
    EXPECT_EQ(in_parent(content), (RECT{0, 0, 400, 300}));
    // While the layout is held, nothing is placed again.
    r->flags2 |= 0x08;
    r->flags &= ~FI_PANEL_HIDDEN;
    SetWindowPos(f, nullptr, 0, 0, 500, 400, SWP_NOZORDER);
    RECT kept = in_parent(content);
    EXPECT_EQ(kept.right - kept.left, 400);
    EXPECT_EQ(kept.bottom - kept.top, 300);
    EXPECT_EQ(done, int(std::size(cases)) + 1);
}

TEST_F(FrameLayout, TabbedFramesToolPaneAndSplitPanes) {
    HWND f = frame();
    FRAMEINFO* r = win_get_framerec(f);
    r->flags |= FI_TABBED;
    HWND content = pane(f, 0, 0, 10, 10);
    HWND tool = frame_split_create(f, ID_TOOLPANE);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(r->flags & FI_TOOLPANE_CLOSED);
    SetWindowPos(f, nullptr, 0, 0, 400, 300, SWP_NOZORDER);
    // Collapsed, or without tabs, the tool pane gets no room.
    EXPECT_EQ(in_parent(content), (RECT{0, 0, 400, 300}));
    r->flags &= ~FI_TOOLPANE_CLOSED;
    frame_layout(f);
    EXPECT_EQ(in_parent(content), (RECT{0, 0, 400, 300}));
    // With a tab in its list it takes its share at the bottom: outside 6..94 the share is 30.
    HWND bar = win_create_child("texttabpane", tool, 0, ID_TABBAR);
    text_setstr(view_of_window(GetDlgItem(bar, ID_TABLIST))->text, "tab");
    for (auto [share, height] : {std::pair{3, 90}, std::pair{50, 150}}) {
        cfg_prefs.cystat = share;
        frame_layout(f);
        EXPECT_EQ(in_parent(tool), (RECT{0, 300 - height, 400, 300})) << share;
        EXPECT_EQ(in_parent(content), (RECT{0, 0, 400, 300 - height}));
    }
    // Two panes side by side: pane 1 takes the right half of what is left.
    frame_cmd(f, SPLIT_SIDE, 0);
    HWND p1 = GetDlgItem(f, 30021);
    ASSERT_NE(p1, nullptr);
    frame_layout(f);
    EXPECT_EQ(in_parent(p1), (RECT{200, 0, 400, 150}));
    EXPECT_EQ(in_parent(content), (RECT{0, 0, 200, 150}));
    EXPECT_EQ(r->split_dir[1], 0);
    frame_cmd(f, SPLIT_STACKED, 0);
    EXPECT_EQ(in_parent(p1), (RECT{0, 75, 400, 150}));
    EXPECT_EQ(in_parent(content), (RECT{0, 0, 400, 75}));
    EXPECT_EQ(r->split_dir[1], 1);
    // Zoomed, pane 1 alone fills the room; the frame's content collapses.
    r->zoom_pane = 2;
    frame_layout(f);
    EXPECT_EQ(in_parent(p1), (RECT{0, 0, 400, 150}));
    EXPECT_EQ(in_parent(content).bottom - in_parent(content).top, 0);
}

TEST_F(FrameLayout, BarsMenuAndMerging) {
    HWND f = frame();
    HWND p = pane(f, 0, 0, 200, 100);
    HTEXT menu = frame_bars_menu(p);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu_find(menu, 136), 1);
    EXPECT_EQ(menu_find(menu, 137), 1);
    EXPECT_EQ(menu_find(menu, 17001), 0);  // only the two vertical-bar items
    EXPECT_EQ(menu_enabled(menu, 136), 0);  // no menu bar: greyed
    EXPECT_EQ(menu_enabled(menu, 137), 0);
    text_free(menu);
    views.add(p, ID_MENUBAR, {}, "File");
    win_get_panerec(p)->flags3 |= FI3_MENU_VERTICAL;
    menu = frame_bars_menu(p);
    EXPECT_EQ(menu_enabled(menu, 136), 1);
    EXPECT_NE(menu_checked(menu, 136), 0);
    text_free(menu);
    frame_bars_choice(p, 136);
    EXPECT_FALSE(win_get_panerec(p)->flags3 & FI3_MENU_VERTICAL);

    // A frame of its own offers merging; with no other tabbed window it only says so.
    HWND g = frame();
    HWND gp = dlg_new_pane(g);
    ASSERT_NE(gp, nullptr);
    menu = frame_bars_menu(g);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu_find(menu, 17001), 1);
    EXPECT_EQ(menu_find(menu, 1099564), 1);
    text_free(menu);
    std::vector<std::string> shown;
    msgbox_capture(&shown);
    frame_bars_choice(g, 17001);
    msgbox_capture(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "\x95\xB9\x8D\x87\x82\xB7\x82\xE9\x83^\x83u\x95t\x82\xAB\x82\xCCQK\x83" "E\x83"
                        "B\x83\x93\x83h\x83" "E\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1");
    EXPECT_EQ(GetParent(g), nullptr);
    EXPECT_NE(win_get_framerec(g), nullptr);
    EXPECT_EQ(frame_bars_cmd(g, 4711, 0).handled, 0);
}

// The rows of the bar commands that hand over to another part: each reaches its action and
// reports the command handled.
class FrameBarsRows : public LiveUiTest {
protected:
    std::filesystem::path root;
    static std::vector<uint32_t>& filer_kinds() {
        static std::vector<uint32_t> kinds;
        return kinds;
    }
    static int capture(HTEXT request, int) {
        filer_kinds().push_back(uint32_t(rec_getint(request, 328)));
        return 0;
    }
    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("bars");
        ASSERT_FALSE(root.empty());
        filer_kinds().clear();
        filer_set_dialog(capture);
    }
    void TearDown() override {
        filer_set_dialog(nullptr);
        EXPECT_EQ(h().modalStepsLeft(), 0u);
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        std::filesystem::remove_all(root);
    }
};

TEST_F(FrameBarsRows, EachRowReachesItsAction) {
    HWND f = frame();
    ASSERT_NE(f, nullptr);
    win_get_framerec(f)->tool_kind = 27725852;  // a tool window: its placement has a list entry
    SetWindowPos(f, HWND_TOP, 40, 60, 320, 200, SWP_NOZORDER);
    ShowWindow(f, 5);
    RECT placed{};
    GetWindowRect(f, &placed);
    uint32_t page = 0;
    bool winlist = false;
    auto step = [](std::function<void()> a) { pf::headless()->modalStep(std::move(a), 20); };
    const struct {
        const char* name;
        uint32_t cmd;
        std::function<void()> before, check;
    } rows[] = {
        {"memo box", 613491, nullptr, [] { EXPECT_EQ(filer_kinds(), std::vector<uint32_t>{FILER_REQ_MEMO}); }},
        {"trash", 34434116, nullptr, [] { EXPECT_EQ(filer_kinds().back(), uint32_t(FILER_REQ_TRASH)); }},
        {"version page", 660511, nullptr,
         [] { ASSERT_FALSE(pf::headless()->opened().empty()); EXPECT_EQ(pf::headless()->opened().back(), DLG_VERUP_PAGE); }},
        {"preferences", 1211100559,
         [&] {
             step([&] {
                 HWND d = dlg_modal_owner();
                 HWND l = d ? GetDlgItem(GetDlgItem(d, ID_TEXTPANE), PROPDLG_ID_LIST) : nullptr;
                 ASSERT_TRUE(l && l->view);
                 page = uint32_t(prop_cur_int(l->view, PROPK_ID));
                 dlg_end_modal(d, DLG_CANCEL);
             });
         },
         [&] { EXPECT_EQ(page, 1211117743u); }},
        {"save the placement", 1406513165, nullptr,
         [&] { SetWindowPos(f, HWND_TOP, 300, 300, 100, 100, SWP_NOZORDER); }},
        {"restore the placement", 1406510804, nullptr, [&] {
             RECT r{};
             GetWindowRect(f, &r);
             EXPECT_EQ(framescene::str(r), framescene::str(placed));
         }},
        {"window list of a frame that is no editor", 912422,
         [&] { step([&] { winlist = frame_find_by_id(WINLIST_ID) != nullptr; }); },
         [&] { EXPECT_TRUE(winlist); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.before) r.before();
        EXPECT_EQ(frame_bars_cmd(f, r.cmd, 0).handled, 1);
        r.check();
    }
}

}  // namespace
