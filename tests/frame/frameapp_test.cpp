// The application commands of a frame: the split layouts and switching between one pane and two,
// tabs moved between split panes, into another frame and swapped, the toolbar, status strip and
// plain-mode toggles, the recent files, the reset questions, the border style and the linked
// views.
#include "frame/frameapp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/path.h"
#include "text/recfield.h"
#include "frame/editframe.h"
#include "frame/hist.h"
#include "frame/keytab.h"
#include "frame/toolbar.h"
#include "frame/framebars.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "frame/framestrip.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/cfgprefsdlg.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/tabmove.h"
#include "ui/textpane.h"
#include "ui/framewnd.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewwnd.h"
#include "tests/base/tmphome.h"
#include "tests/openlog.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

class FrameAppTest : public LiveUiTest {
protected:
    fs::path root;
    std::vector<std::string> boxes;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("fa");
        ASSERT_FALSE(root.empty());
        frame_set_pending_placement(nullptr);
        tab_settings.keep_window = 1;
        frame_link_word = 0;
        open_calls_clear();
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        frame_link_word = 0;
        for (int i = 0; editframe_list && i < 100; i++) DestroyWindow(editframe_list->window);
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    std::string file(const std::string& name) {
        const fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << name << "\r\n";
        return p.string();
    }
    // A document frame with a tab for each name, the last one current.
    EDITFRAME* frame_with(std::initializer_list<const char*> names, uint32_t flags = 0) {
        HWND w = nullptr;
        for (const char* n : names) w = frame_open_text(file(n).c_str(), w ? 0 : flags, w, nullptr);
        return w ? frame_find(w) : nullptr;
    }
    static HWND bar(HWND pane) { return pane ? GetDlgItem(pane, ID_TABBAR) : nullptr; }
    static HVIEW list(HWND pane) { return view_of_window(GetDlgItem(bar(pane), ID_TABLIST)); }
    static int tabs(HWND pane) { return int(tab_op(bar(pane), TABOP_COUNT)); }
    static HWND current(HWND pane) { return tabbar_info(bar(pane)) ? tabbar_info(bar(pane))->current : nullptr; }
    // The file name of the tab's text, or "".
    static std::string name_of(HWND tab) {
        HVIEW v = tab ? tab_view(tab) : nullptr;
        return v && v->text && v->text->filename ? fs::path(v->text->filename).filename().string() : "";
    }
    // The names of the pane's tabs in row order.
    static std::string rows(HWND pane) {
        std::string s;
        for (int n = 1; uint32_t id = tab_id_at(bar(pane), n); n++) s += (n > 1 ? "," : "") + name_of(tab_by_id(bar(pane), id));
        return s;
    }
    static FRAMEINFO* rec(EDITFRAME* f) { return win_get_framerec(f->window); }
    static void answer(const char* key) {
        pf::headless()->modalStep([key] { EXPECT_TRUE(pf::headless()->key(key)) << key; }, 20);
    }
};

TEST_F(FrameAppTest, SplitLayoutsKeepTheActivePaneInRange) {
    EDITFRAME* f = frame_with({"a.txt"});
    ASSERT_NE(f, nullptr);
    HWND w = f->window;
    frame_set_split_layout(f, SPLIT_FOUR);
    for (int id = ID_SPLIT0 + 1; id <= ID_SPLIT0 + 3; id++) {
        ASSERT_NE(GetDlgItem(w, id), nullptr) << id;
        EXPECT_NE(bar(GetDlgItem(w, id)), nullptr) << "an empty tab bar in " << id;
    }
    struct Case {
        uint32_t layout;
        uint8_t active, want;
    } cases[] = {
        {SPLIT_SIDE, 3, 1}, {SPLIT_STACKED, 2, 1}, {SPLIT_SIDE, 1, 1}, {SPLIT_FOUR, 3, 3},
        {SPLIT_SINGLE, 3, 0}, {SPLIT_SINGLE, 1, 0},
    };
    for (const Case& c : cases) {
        frame_set_split_layout(f, SPLIT_FOUR);
        rec(f)->active_pane = c.active;
        EXPECT_EQ(frame_app_cmd(f, c.layout, 0), 1);
        EXPECT_EQ(rec(f)->active_pane, c.want) << c.layout << " from " << int(c.active);
        EXPECT_EQ(frame_get(w, 32675096), c.layout);
    }
}

TEST_F(FrameAppTest, SwitchingPanesTwiceComesBack) {
    EDITFRAME* f = frame_with({"a.txt", "b.txt"});
    ASSERT_NE(f, nullptr);
    HWND w = f->window;
    EXPECT_EQ(frame_app_cmd(f, FAPP_SPLIT_SWITCH, 0), 1);
    EXPECT_EQ(rec(f)->split_mode, SPLIT_SIDE);
    ASSERT_NE(GetDlgItem(w, ID_SPLIT0 + 1), nullptr);
    EXPECT_EQ(frame_app_cmd(f, FAPP_SPLIT_SWITCH, 0), 1);
    EXPECT_EQ(frame_get(w, 32675096), SPLIT_SINGLE);
    EXPECT_EQ(tabs(w), 2);
    // A frame that takes tabs opens into itself.
    EXPECT_EQ(frame_app_cmd(f, FAPP_OPEN, 0), 1);
    EXPECT_EQ(tabs(w), 3);

    // A single-document frame leaves both commands to the next handler.
    HWND s = frame_open_single(file("s.txt").c_str(), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(frame_app_cmd(frame_find(s), FAPP_SPLIT_SWITCH, 0), 0);
    EXPECT_EQ(frame_app_cmd(frame_find(s), FAPP_SPLIT_CYCLE, 0), 0);
    EXPECT_EQ(frame_app_cmd(frame_find(s), FAPP_OPEN, 0), 0);
}

TEST_F(FrameAppTest, TabsMoveBetweenPanesAndSwap) {
    EDITFRAME* f = frame_with({"a.txt", "b.txt", "c.txt"});
    ASSERT_NE(f, nullptr);
    HWND w = f->window;
    // Swapping needs a split.
    msgbox_capture(&boxes);
    EXPECT_EQ(frame_app_cmd(f, FAPP_SWAP_TABS, 0), 1);
    EXPECT_EQ(rows(w), "a.txt,b.txt,c.txt");

    // The current tab goes to the other pane, which is made for it.
    EXPECT_EQ(name_of(current(w)), "c.txt");
    EXPECT_EQ(frame_app_cmd(f, FAPP_TAB_OTHER_PANE, 0), 1);
    HWND p1 = GetDlgItem(w, ID_SPLIT0 + 1);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(rows(w), "a.txt,b.txt");
    EXPECT_EQ(rows(p1), "c.txt");
    EXPECT_EQ(name_of(current(p1)), "c.txt");

    // From the second pane back to the first, at row 0.
    rec(f)->active_pane = 1;
    EXPECT_EQ(frame_app_cmd(f, FAPP_TAB_OTHER_PANE, 0), 1);
    EXPECT_EQ(rows(w), "c.txt,a.txt,b.txt");
    EXPECT_EQ(tabs(p1), 0);

    // Swap the current tabs of the two panes.
    rec(f)->active_pane = 0;
    tab_activate_id(bar(w), tab_id_at(bar(w), 2));  // a.txt
    ASSERT_TRUE(tab_move(list(w), list(p1), 0));
    EXPECT_EQ(rows(p1), "a.txt");
    tab_activate_id(bar(w), tab_id_at(bar(w), 1));  // c.txt
    EXPECT_EQ(frame_app_cmd(f, FAPP_SWAP_TABS, 0), 1);
    EXPECT_EQ(rows(w), "a.txt,b.txt");
    EXPECT_EQ(rows(p1), "c.txt");
    EXPECT_EQ(name_of(current(w)), "a.txt");
    EXPECT_EQ(name_of(current(p1)), "c.txt");
}

TEST_F(FrameAppTest, TabMoveRowsAndRefusals) {
    EDITFRAME* a = frame_with({"a1.txt", "a2.txt"});
    EDITFRAME* b = frame_with({"b1.txt", "b2.txt"}, FOT_NEW_FRAME);
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(tab_move(list(a->window), list(a->window), 0), 0);
    EXPECT_EQ(tab_move(nullptr, list(b->window), 0), 0);
    EXPECT_EQ(tab_move(list(a->window), list(b->window), 99), 1);  // past the end: appended
    EXPECT_EQ(rows(b->window), "b1.txt,b2.txt,a2.txt");
    EXPECT_EQ(tab_move(list(a->window), list(b->window), 1), 1);
    EXPECT_EQ(rows(b->window), "b1.txt,a1.txt,b2.txt,a2.txt");
    EXPECT_EQ(tabs(a->window), 0);
}

TEST_F(FrameAppTest, TabsMoveIntoAnotherFrame) {
    // A document in a frame of its own; with no other frame its tab stays.
    HWND s = frame_open_text(file("s.txt").c_str(), FOT_OWN_WINDOW, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    EDITFRAME* sf = frame_find(s);
    ASSERT_FALSE(frame_takes_tabs(sf));
    EXPECT_EQ(frame_app_cmd(sf, FAPP_TAB_OWN_FRAME, 0), 1);
    EXPECT_EQ(tabs(s), 1);

    EDITFRAME* d = frame_with({"d1.txt"}, FOT_NEW_FRAME);
    ASSERT_NE(d, nullptr);
    HWND tab = current(s);
    ASSERT_NE(tab, nullptr);
    HVIEW v = tab_view(tab);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(frame_app_cmd(sf, FAPP_TAB_OWN_FRAME, 0), 1);
    EXPECT_EQ(rows(d->window), "d1.txt,s.txt");
    EXPECT_EQ(tabview_get_data(v)->frame, d);
    EXPECT_EQ(tabs(s), 0);

    // From a frame that takes tabs the tab becomes a frame of its own; a copy leaves it.
    EDITFRAME* e = frame_with({"e1.txt", "e2.txt"}, FOT_NEW_FRAME);
    ASSERT_NE(e, nullptr);
    const int before = [] {
        int n = 0;
        for (EDITFRAME* x = editframe_list; x; x = x->next) n++;
        return n;
    }();
    EXPECT_EQ(frame_app_cmd(e, FAPP_TAB_COPY_FRAME, 202279986), 1);
    EXPECT_EQ(rows(e->window), "e1.txt,e2.txt");
    ASSERT_NE(editframe_list, e);
    EXPECT_TRUE(editframe_list->flags & EF_CLOSE_REQUESTED);
    EXPECT_EQ(name_of(frame_viewwnd(editframe_list)), "e2.txt");
    EXPECT_FALSE(tab_view(current(e->window))->text->b32 & 0x2);
    int now = 0;
    for (EDITFRAME* x = editframe_list; x; x = x->next) now++;
    EXPECT_EQ(now, before + 1);
}

// A dialog pane docked as a tab goes off into a frame of its own; the document tab stays.
TEST_F(FrameAppTest, ADialogPaneTabBecomesAFrameOfItsOwn) {
    EDITFRAME* f = frame_with({"a.txt"});
    ASSERT_NE(f, nullptr);
    HWND split = frame_active_split(f->window);
    HWND p = win_create_child("textpane", bar(split), 0x1010000, 40000);
    ASSERT_NE(p, nullptr);
    frame_set(p, 626117, 1888);
    pane_float(p);
    frame_dock_as_tab(p, f->window);
    ASSERT_EQ(current(split), p);
    ASSERT_NE(dlg_get_panerec(p), nullptr);
    const int frames = frame_count, before = tabs(split);
    EXPECT_EQ(frame_app_cmd(f, FAPP_TAB_OWN_FRAME, 0), 1);
    FRAMEINFO* r = win_get_framerec(p);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->flags2 & FI2_FLOATING);
    EXPECT_EQ(GetParent(p), nullptr);
    EXPECT_EQ(frame_count, frames + 1);
    EXPECT_EQ(tabs(split), before - 1);
    EXPECT_EQ(name_of(current(split)), "a.txt");
    DestroyWindow(p);
    EXPECT_EQ(frame_count, frames);
}

// The program lists are edited by the focus view's editor on a work record; a confirmed edit
// lands in the system record's file, anything else leaves it.
TEST_F(FrameAppTest, ProgramListsAreEditedThroughTheFocusView) {
    EDITFRAME* f = frame_with({"a.txt"});
    ASSERT_NE(f, nullptr);
    HVIEW v = tab_view(current(frame_active_split(f->window)));
    ASSERT_NE(v, nullptr);
    HTEXT sys = cfg_sys_record();
    rec_settext(sys, 1225203914, "PROGA");
    text_save(sys);
    text_free(sys);
    struct EDITOR {
        int64_t answer;
        std::string seen;
        uint64_t event = 0;
        int32_t key = 0;
    } ed{2};
    auto editor = [](HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) -> int64_t {
        auto* e = static_cast<EDITOR*>(data);
        if (msg != WM_ASYNCNOTIFY || wp != PREFS_EDIT_OTHER) return 0;
        HTEXT work = reinterpret_cast<HTEXT>(lp);
        const char* p = rec_gettext(work, PREFS_WORK_TEXT);
        e->seen = p ? std::string(p, strcspn(p, "\r\n")) : "<none>";
        e->key = rec_getint(work, PREFS_WORK_KEY);
        if (e->answer == 2) rec_settext(work, PREFS_WORK_TEXT, "PROGA PROGB");
        return e->answer;
    };
    win_hook_add(v->hwnd, editor, &ed);
    auto stored = [] {
        cfg_cleanup();
        HTEXT s = cfg_sys_record();
        const char* p = rec_gettext(s, 1225203914);
        std::string out = p ? std::string(p, strcspn(p, "\r\n")) : "<none>";
        text_free(s);
        return out;
    };
    EXPECT_EQ(frame_app_cmd(f, 1225203914, 0), 1);
    EXPECT_EQ(ed.seen, "PROGA");
    EXPECT_EQ(ed.key, 1225203914);
    EXPECT_EQ(stored(), "PROGA PROGB");
    ed.answer = 1;
    EXPECT_EQ(frame_app_cmd(f, 1225203914, 0), 1);
    EXPECT_EQ(ed.seen, "PROGA PROGB");
    EXPECT_EQ(stored(), "PROGA PROGB");
    win_hook_remove(v->hwnd, editor, &ed);
}

TEST_F(FrameAppTest, ToolbarToggleByMode) {
    EDITFRAME* f = frame_with({"a.txt"});
    ASSERT_NE(f, nullptr);
    HWND w = f->window;
    // Outside any mode only the frame's flags change: the row a new frame shows goes, then comes back.
    ASSERT_NE(GetDlgItem(w, ID_TOOLBAR), nullptr);
    EXPECT_EQ(frame_app_cmd(f, FAPP_TOOLBAR, 0), 1);
    EXPECT_EQ(f->flags & (EF_TOOLBAR_HIDDEN | EF_TOOLBAR_SHOWN), uint32_t(EF_TOOLBAR_HIDDEN));
    EXPECT_EQ(GetDlgItem(w, ID_TOOLBAR), nullptr);
    EXPECT_EQ(frame_app_cmd(f, FAPP_TOOLBAR, 0), 1);
    EXPECT_EQ(f->flags & (EF_TOOLBAR_HIDDEN | EF_TOOLBAR_SHOWN), uint32_t(EF_TOOLBAR_SHOWN));
    ASSERT_NE(GetDlgItem(w, ID_TOOLBAR), nullptr);
    EXPECT_EQ(frame_app_cmd(f, FAPP_TOOLBAR, 0), 1);
    EXPECT_EQ(GetDlgItem(w, ID_TOOLBAR), nullptr);

    // In a preview only the toolbar record changes: its bit 1 set while there is no row.
    HVIEW v = tab_view(frame_viewwnd(f));
    ASSERT_NE(v, nullptr);
    v->previewbits = 1;
    const uint32_t flags = f->flags;
    EXPECT_EQ(frame_app_cmd(f, FAPP_TOOLBAR, 0), 1);
    EXPECT_EQ(f->flags, flags);
    HTEXT r = toolbar_cfg_load();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(rec_getint(r, FAPP_TOOLBAR) & 3, 1);
    text_free(r);
    v->previewbits = 0;
}

TEST_F(FrameAppTest, StatusStripKindAndToggle) {
    EDITFRAME* f = frame_with({"a.txt"});
    ASSERT_NE(f, nullptr);
    HWND w = f->window;
    const ENVOPTS saved = cfg_prefs;
    struct Case {
        uint8_t fast;
        int present, absent;
    } cases[] = {{1, ID_STATUS, ID_BAND2}, {0, ID_BAND2, ID_STATUS}};
    cfg_prefs.dpi = ENVOPTS_DPI;  // the options are loaded
    for (const Case& c : cases) {
        cfg_prefs.prstb1 = c.fast;
        for (int id : {ID_STATUS, ID_BAND2})
            if (HWND s = GetDlgItem(w, id)) DestroyWindow(s);
        frame_status_strip(w);
        HWND s = GetDlgItem(w, c.present);
        ASSERT_NE(s, nullptr) << int(c.fast);
        EXPECT_EQ(GetDlgItem(w, c.absent), nullptr);
        // The toggle hides whichever strip there is, and builds it again.
        EXPECT_EQ(frame_app_cmd(f, FAPP_STATUS, 0), 1);
        EXPECT_EQ(GetDlgItem(w, c.present), nullptr);
        EXPECT_EQ(frame_app_cmd(f, FAPP_STATUS, 0), 1);
        EXPECT_NE(GetDlgItem(w, c.present), nullptr);
    }
    // A frame that has no strip of its own loses the smart one too.
    rec(f)->flags |= 0x200000;
    frame_status_strip(w);
    EXPECT_EQ(GetDlgItem(w, ID_BAND2), nullptr);
    rec(f)->flags &= ~0x200000u;
    // Options not loaded yet: their default, the plain strip.
    cfg_prefs = saved;
    cfg_prefs.dpi = 0, cfg_prefs.prstb1 = 0;
    frame_status_strip(w);
    EXPECT_NE(GetDlgItem(w, ID_STATUS), nullptr);
    EXPECT_EQ(GetDlgItem(w, ID_BAND2), nullptr);
    cfg_prefs = saved;
}

TEST_F(FrameAppTest, PlainModeAndBorders) {
    EDITFRAME* f = frame_with({"a.txt"});
    ASSERT_NE(f, nullptr);
    HWND w = f->window;
    auto style = [w] { return uint32_t(GetWindowLong(w, GWL_STYLE)); };
    EXPECT_EQ(frame_app_cmd(f, FAPP_PLAIN, 0), 1);
    EXPECT_TRUE(f->flags & EF_BORDERLESS);
    EXPECT_TRUE(rec(f)->flags & FI_BARE);
    EXPECT_TRUE(rec(f)->flags & FI_NOMENUBAR);
    EXPECT_EQ(style() & 0x840000u, 0u);
    EXPECT_EQ(rec(f)->flags2 & FI2_LAYOUT_HOLD, 0);
    EXPECT_EQ(frame_app_cmd(f, FAPP_PLAIN, 0), 1);
    EXPECT_FALSE(f->flags & EF_BORDERLESS);
    EXPECT_FALSE(rec(f)->flags & FI_BARE);
    EXPECT_EQ(style() & 0x840000u, 0x840000u);

    // The title border toggles; a frame window of a fixed kind keeps its style.
    EXPECT_EQ(frame_app_cmd(f, FAPP_TITLE_BORDER, 0), 1);
    EXPECT_EQ(style() & 0x800000u, 0u);
    EXPECT_EQ(frame_app_cmd(f, FAPP_TITLE_BORDER, 0), 1);
    EXPECT_EQ(style() & 0x800000u, 0x800000u);
    auto fixed = [](HWND, uint32_t msg, uint64_t wp, int64_t, void*) -> int64_t {
        return msg == WM_GETVAL && wp == 1231926319 ? 16908 : 0;
    };
    win_hook_add(w, fixed, nullptr);
    EXPECT_EQ(frame_border_style(f, 0), 0);
    EXPECT_EQ(style() & 0x800000u, 0x800000u);
    win_hook_remove(w, fixed);
}

TEST_F(FrameAppTest, RecentFilesByNumber) {
    EDITFRAME* f = frame_with({"a.txt"});
    ASSERT_NE(f, nullptr);
    for (int n = 20; n >= 1; n--) hist_add_by_id(HIST_RECENTFILES, file("r" + std::to_string(n) + ".txt").c_str());
    HWND w = f->window;
    EXPECT_EQ(frame_app_cmd(f, FAPP_RECENT_FIRST, 0), 1);
    EXPECT_EQ(name_of(current(w)), "r1.txt");
    EXPECT_EQ(frame_app_cmd(f, FAPP_RECENT_LAST, 0), 1);
    EXPECT_EQ(name_of(current(w)), "r20.txt");
    EXPECT_EQ(frame_app_cmd(f, FAPP_RECENT_FIRST - 1, 0), 0);
}

TEST_F(FrameAppTest, ResetAndSetupAskFirst) {
    EDITFRAME* f = frame_with({"a.txt"});
    ASSERT_NE(f, nullptr);
    auto key = [](uint32_t k) {
        HTEXT r = cfg_sys_record();
        const int v = r && rec_has(r, k) ? rec_getint(r, k) : -1;
        text_free(r);
        return v;
    };
    HTEXT r = cfg_sys_record();
    rec_setint(r, 1339510647, 7);
    text_save(r);
    text_free(r);
    answer("n");
    EXPECT_EQ(frame_app_cmd(f, 438752, 0), 1);
    EXPECT_EQ(key(32172676), -1);
    answer("y");
    answer("Return");
    EXPECT_EQ(frame_app_cmd(f, 438752, 0), 1);
    EXPECT_EQ(key(32172676), 2);
    answer("y");
    answer("Return");
    EXPECT_EQ(frame_app_cmd(f, 32172676, 0), 1);
    EXPECT_EQ(key(1339510647), -1);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

TEST_F(FrameAppTest, LinkedViewsRepeatNavigation) {
    EDITFRAME* f = frame_with({"a.txt", "b.txt"});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(frame_app_cmd(f, FAPP_TAB_OTHER_PANE, 0), 1);
    HWND p1 = GetDlgItem(f->window, ID_SPLIT0 + 1);
    HVIEW other = tab_view(current(p1));
    ASSERT_NE(other, nullptr);
    rec(f)->active_pane = 0;
    std::vector<uint64_t> seen;
    auto spy = [](HWND, uint32_t msg, uint64_t wp, int64_t, void* d) -> int64_t {
        if (msg == WM_DOCOMMAND) static_cast<std::vector<uint64_t>*>(d)->push_back(wp);
        return 0;
    };
    win_hook_add(other->hwnd, spy, &seen);
    EXPECT_EQ(frame_linked_view(f), nullptr);
    EXPECT_EQ(frame_linked_cmd(f, 772, 0), 0);
    EXPECT_TRUE(seen.empty());

    EXPECT_EQ(frame_app_cmd(f, FAPP_LINK_A, 0), 1);
    EXPECT_EQ(frame_link_word, uint32_t(LINK_MODE_A));
    EXPECT_EQ(frame_linked_view(f), other);
    EXPECT_EQ(frame_linked_cmd(f, 772, 0), 1);
    EXPECT_EQ(frame_linked_cmd(f, 4242, 0), 0);  // not a navigation command
    EXPECT_EQ(frame_app_cmd(f, FAPP_LINK_B, 0), 1);
    EXPECT_EQ(frame_link_word, uint32_t(LINK_MODE_B));
    EXPECT_EQ(frame_linked_cmd(f, 1154290829, 0), 0);  // mode B: the current view has it too
    EXPECT_EQ(seen, (std::vector<uint64_t>{772, 1154290829}));
    EXPECT_EQ(frame_app_cmd(f, FAPP_LINK_B, 0), 1);
    EXPECT_EQ(frame_link_word, 0u);
    win_hook_remove(other->hwnd, spy);
}

TEST_F(FrameAppTest, SeamsRecordTheirCommands) {
    EDITFRAME* f = frame_with({"a.txt"});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(frame_app_cmd(f, 504634540u, 0), 1);
    EXPECT_EQ(std::string(open_calls()), "frame_open_single:rc://help,1038299\n");
    EXPECT_EQ(frame_app_cmd(f, 4242, 0), 0);
    // A menu choice is cleared, and the command passes on.
    f->flags |= 1u << EF_MENU_SET_SHIFT;
    EXPECT_EQ(frame_app_cmd(f, FAPP_MENU_RESET, 0), 0);
    EXPECT_EQ(f->flags & EF_MENU_SET, 0u);
}

}  // namespace

namespace {

TEST_F(FrameAppTest, ReloadReadsTheFileAgainUnlessEditsWouldBeLost) {
    EDITFRAME* f = frame_with({"a.txt"});
    ASSERT_NE(f, nullptr);
    HVIEW v = tab_view(frame_viewwnd(f));
    ASSERT_TRUE(v && v->text);
    auto content = [v] { return std::string(text_cstr(v->text), size_t(text_len(v->text))); };
    std::ofstream(root / "a.txt", std::ios::binary) << "changed\r\n";
    EXPECT_EQ(view_reload_file(v, -1, -1), 1);
    EXPECT_EQ(content(), "changed\r\n");

    // Edits are kept unless the user agrees to lose them.
    text_setstr(v->text, "edited\n");
    v->text->modified = 1;
    answer("n");
    EXPECT_EQ(view_reload_file(v, -1, -1), 0);
    EXPECT_EQ(content(), "edited\n");
    answer("y");
    EXPECT_EQ(view_reload_file(v, -1, -1), 1);
    EXPECT_EQ(content(), "changed\r\n");
    EXPECT_FALSE(v->text->modified);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

}  // namespace

namespace {

std::string list_of_keys(const char* table, const char* menu) {
    auto make = [](const char* s) {
        HTEXT t = text_new();
        text_addbytes(t, s, int64_t(std::strlen(s)));
        return t;
    };
    HTEXT t = make(table), m = menu ? make(menu) : nullptr;
    HTEXT out = frame_key_list(t, m);
    std::string s = out && text_cstr(out) ? std::string(text_cstr(out), size_t(text_len(out))) : "<null>";
    EXPECT_TRUE(!out || !out->modified);
    text_free(out);
    text_free(m);
    text_free(t);
    return s;
}

}  // namespace

// The key list: keys in the menus' display form, the command and its menu caption; comments, lines
// that bind nothing and a key bound a second time are left out, as the lookup never reaches them.
TEST_F(FrameAppTest, KeyListShowsWhatTheKeysRun) {
    const char* table =
        "// comment\r\n"
        "^S\tSAVE\r\n"
        "/hidden\tQUIT\r\n"
        "{F3}\t\tSCHNXT\r\n"
        "^s\tQUIT\r\n"
        "{Nope}\tUNDO\r\n"
        "^Q\r\n"
        "+{Left}\tLEFTS\r\n";
    const char* menu = "..ファイル(&F)\nSAVE\t上書き保存(&S)\aCtrl+S\n--\nSCHNXT\t次を検索(&N)...\n";
    const std::string with = list_of_keys(table, menu);
    HTEXT k = text_new();
    id_keyspec_format(k, "^S");
    const std::string ctrl_s(text_cstr(k), size_t(text_len(k)));
    text_free(k);
    EXPECT_EQ(with.substr(0, with.find('\n')), ctrl_s + "\tSAVE\t上書き保存");
    EXPECT_NE(with.find("\tSCHNXT\t次を検索\n"), std::string::npos);
    EXPECT_NE(with.find("\tLEFTS\n"), std::string::npos);
    EXPECT_EQ(with.find("QUIT"), std::string::npos);
    EXPECT_EQ(with.find("UNDO"), std::string::npos);
    EXPECT_EQ(std::count(with.begin(), with.end(), '\n'), 3);
    // Without a menu the commands stand alone.
    EXPECT_EQ(list_of_keys("^S\tSAVE\n", nullptr), ctrl_s + "\tSAVE\n");
    EXPECT_EQ(list_of_keys("", nullptr), "");
}
