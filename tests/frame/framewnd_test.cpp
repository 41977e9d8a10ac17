// The frame procedure on real frames: the close modes with scripted answers to the save
// questions (asking only leaves every tab as it was; a frame gone during its question), closing
// the current tab (also for a file handed over to a frame with only an empty tab), the close
// and save chain over two frames through real saves, the tab counts and untitled numbers,
// whole 64-bit handles (also asked inside another message), the file queries as app_find_window
// asks them (and 1 while a resume file replaces the frame), the position notice, divider drags,
// the OK command, storing the settings into the document, the name list, arguments of the wrong
// kind, and the timers 105, 106 and 107.
#include "frame/framewnd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "frame/app.h"
#include "frame/appcmd.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framelookup.h"
#include "frame/frameopen.h"
#include "frame/framequit.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "tests/base/tmphome.h"
#include "tests/edit/fixtures/filefixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/undo.h"
#include "ui/autosave.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/livefixture.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/view.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;
using filetest::answer_no;
using filetest::answer_yes;
using filetest::note_message;

class FrameWndTest : public LiveUiTest {
protected:
    fs::path root;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("fw");
        ASSERT_FALSE(root.empty());
        frame_set_pending_placement(nullptr);
        tab_settings.keep_window = 1;
        cfg_prefs.resume = 0;
    }
    void TearDown() override {
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        for (EDITFRAME* f = editframe_list; f; f = f->next) f->flags &= ~EF_RESTORING;
        mac_drain_queue();
        for (int i = 0; editframe_list && i < 100; i++) close_now(editframe_list->window, FCM_SILENT);
        mac_drain_queue();
        EXPECT_EQ(editframe_list, nullptr);
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    std::string file(const std::string& name, const std::string& bytes = "x\r\n") {
        const fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A document frame with the file in its tab (a new frame unless into is given).
    HWND open(const std::string& path, HWND into = nullptr) {
        HWND w = frame_open_text(path.empty() ? nullptr : path.c_str(), into ? 0u : uint32_t(FOT_NEW_FRAME), into, nullptr);
        mac_drain_queue();
        EXPECT_NE(w, nullptr) << path;
        return w;
    }
    static EDITFRAME* rec(HWND w) { return editframe_of(w); }
    static HVIEW view(HWND w) {
        HWND tab = frame_viewwnd(rec(w));
        return tab ? tab_view(tab) : nullptr;
    }
    static HTEXT text(HWND w) {
        HVIEW v = view(w);
        return v ? v->text : nullptr;
    }
    // A change made to the frame's current text as typing would leave it.
    static void change(HWND w, const char* s = "!") {
        HTEXT t = text(w);
        text_gotoend(t);
        text_insert(t, s, TI_BYTES | uint32_t(std::strlen(s)));
        t->modified = 1;
    }
    // WM_CLOSE through the window's procedure: a sent WM_CLOSE is always posted and answers 1.
    static int64_t close_now(HWND w, int64_t mode) { return CallWindowProc(w, WM_CLOSE, 0, mode, 0); }
    static int64_t val(HWND w, uint32_t key, int64_t lp = 0) { return SendMessage(w, WM_GETVAL, key, lp); }
    static bool has_timer(HWND w, int32_t id) {
        for (TIMERNODE* n = mac_timer_list; n; n = n->next)
            if (n->window == w && n->id == id) return true;
        return false;
    }
};

// What reaches a view window as WM_DOCOMMAND.
struct Seen {
    std::vector<std::pair<uint64_t, int64_t>> cmds;
    int64_t answer = 5;
};
int64_t record_hook(HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) {
    if (msg != WM_DOCOMMAND) return 0;
    auto* s = static_cast<Seen*>(data);
    s->cmds.emplace_back(wp, lp);
    return s->answer;
}

// ---- Closing ----

TEST_F(FrameWndTest, CloseModes) {
    enum Answer { NONE, YES, NO, CANCEL };
    struct Case {
        const char* name;
        int64_t mode;
        bool modified;
        Answer answer;
        int64_t result;
        bool stays;
        bool saved;
    };
    const Case cases[] = {
        {"0, nothing modified", FCM_ASK, false, NONE, 0, false, false},
        {"0, cancelled", FCM_ASK, true, CANCEL, 1, true, false},
        {"0, saved", FCM_ASK, true, YES, 0, false, true},
        {"0, not saved", FCM_ASK, true, NO, 0, false, false},
        {"6988 asks nothing", FCM_SILENT, true, NONE, 0, false, false},
        {"264728, cancelled", FCM_NO_SESSION, true, CANCEL, 1, true, false},
        {"264728, saved", FCM_NO_SESSION, true, YES, 0, false, true},
        {"680844 never closes", FCM_ONLY_ASK, false, NONE, 2, true, false},
        {"680844, cancelled", FCM_ONLY_ASK, true, CANCEL, 1, true, false},
        {"680844, saved, still open", FCM_ONLY_ASK, true, YES, 2, true, true},
        {"another mode (1), cancelled", 1, true, CANCEL, 1, true, false},
        {"another mode (1), saved", 1, true, YES, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file("c.txt", "c\r\n");
        HWND w = open(p);
        if (c.modified) change(w);
        std::string asked;
        if (c.answer != NONE) note_message(&asked);
        if (c.answer == YES) answer_yes();
        if (c.answer == NO) answer_no();
        std::vector<std::string> captured;
        if (c.answer == NONE) msgbox_capture(&captured);
        EXPECT_EQ(close_now(w, c.mode), c.result);
        msgbox_capture(nullptr);
        mac_drain_queue();
        EXPECT_TRUE(captured.empty());
        EXPECT_EQ(c.answer != NONE, asked.find("c.txt") != std::string::npos) << asked;
        EXPECT_EQ(IsWindow(w) != 0, c.stays);
        EXPECT_EQ(read(p), c.saved ? "c\r\n!" : "c\r\n");
        if (IsWindow(w)) close_now(w, FCM_SILENT);
        mac_drain_queue();
        EXPECT_EQ(editframe_list, nullptr);
    }
}

// 793202995 closes the current tab and the next one becomes current; the last unmodified tab
// takes its frame along; a cancelled question keeps tab and frame; 793204183 asks whether to
// discard and keeps the file as it is.
TEST_F(FrameWndTest, ClosingTheCurrentTab) {
    const std::string pa = file("a.txt", "a\r\n"), pb = file("b.txt", "b\r\n");
    HWND w = open(pa);
    open(pb, w);
    HWND tb = GetDlgItem(w, ID_TABPANE);
    HWND tb_tab = frame_viewwnd(rec(w));
    ASSERT_NE(tb_tab, nullptr);
    ASSERT_STREQ(text(w)->filename, pb.c_str());
    EXPECT_EQ(SendMessage(w, WM_DOCOMMAND, 793202995, 0), 1);
    mac_drain_queue();
    EXPECT_FALSE(IsWindow(tb_tab));
    ASSERT_TRUE(IsWindow(w));
    ASSERT_NE(text(w), nullptr);
    EXPECT_STREQ(text(w)->filename, pa.c_str());
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 0)), frame_viewwnd(rec(w)));
    EXPECT_EQ(tab_id_at(tb, 2), 0u);  // one tab left
    EXPECT_EQ(SendMessage(w, WM_DOCOMMAND, 793202995, 0), 1);
    mac_drain_queue();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(editframe_list, nullptr);

    // A cancelled question: the tab and its frame stay (22540080 answers 1 at once).
    w = open(pa);
    change(w);
    HWND tab = frame_viewwnd(rec(w));
    std::string asked;
    note_message(&asked);
    EXPECT_EQ(SendMessage(w, WM_DOCOMMAND, 793202995, 22540080), 1);
    mac_drain_queue();
    EXPECT_NE(asked.find("a.txt"), std::string::npos) << asked;
    EXPECT_TRUE(IsWindow(w));
    EXPECT_TRUE(IsWindow(tab));
    EXPECT_EQ(frame_viewwnd(rec(w)), tab);

    // Discarding: asked, closed with its frame, the file untouched.
    asked.clear();
    note_message(&asked);
    answer_yes();
    EXPECT_EQ(SendMessage(w, WM_DOCOMMAND, 793204183, 22540080), 2);
    mac_drain_queue();
    EXPECT_NE(asked.find("a.txt"), std::string::npos) << asked;
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(read(pa), "a\r\n");
}

// A file opened by a launch while the active frame holds only an empty untitled tab takes that
// tab's place.
TEST_F(FrameWndTest, AHandedOverFileReplacesTheEmptyTab) {
    const std::string pa = file("a.txt", "a\r\n");
    HWND w = frame_open_text(nullptr, 0, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    mac_drain_queue();
    SetForegroundWindow(w);
    HWND empty = frame_viewwnd(rec(w));
    frame_set_open_running(1);
    EXPECT_EQ(frame_open_text(pa.c_str(), 0, nullptr, nullptr), w);
    frame_set_open_running(0);
    mac_drain_queue();
    mac_drain_queue();  // the close request, then the tab's own WM_CLOSE
    EXPECT_FALSE(IsWindow(empty));
    ASSERT_TRUE(IsWindow(w));
    HWND tb = GetDlgItem(w, ID_TABPANE);
    EXPECT_NE(tab_id_at(tb, 1), 0u);
    EXPECT_EQ(tab_id_at(tb, 2), 0u);
    ASSERT_NE(text(w), nullptr);
    EXPECT_STREQ(text(w)->filename, pa.c_str());
}

// Only asking closes no tab halfway: each keeps its auto-save copy, the current tab is asked
// first, and a cancel on a later tab keeps what was saved before it.
TEST_F(FrameWndTest, OnlyAskingLeavesTheTabsAsTheyWere) {
    const std::string pa = file("a.txt", "a\r\n"), pb = file("b.txt", "b\r\n");
    HWND w = open(pa);
    open(pb, w);
    change(w);  // b, the current tab
    HVIEW vb = view(w);
    TABVIEWDATA* db = tabview_get_data(vb);
    ASSERT_NE(db, nullptr);
    if (!db->autosave) db->autosave = autosave_new(vb->text);
    HTEXT copy_b = db->autosave;
    const int64_t tab_b = GetWindowLong(frame_viewwnd(rec(w)), GWL_ID);
    SendMessage(GetDlgItem(w, ID_TABPANE), WM_DOCOMMAND, TB_ACTIVATE, tab_id_at(GetDlgItem(w, ID_TABPANE), 1));
    change(w);  // a
    HTEXT ta = text(w);
    ASSERT_NE(ta, vb->text);
    SendMessage(GetDlgItem(w, ID_TABPANE), WM_DOCOMMAND, TB_ACTIVATE, tab_b);
    ASSERT_EQ(view(w), vb);

    std::string first, second;
    note_message(&first);
    answer_no();
    note_message(&second);
    answer_yes();
    EXPECT_EQ(close_now(w, FCM_ONLY_ASK), 2);
    EXPECT_NE(first.find("b.txt"), std::string::npos) << first;
    EXPECT_NE(second.find("a.txt"), std::string::npos) << second;
    EXPECT_EQ(db->autosave, copy_b);  // not given up as at a close
    EXPECT_TRUE(vb->text->modified);
    EXPECT_EQ(read(pa), "a\r\n!");
    EXPECT_EQ(val(w, 5766428), 4);  // both tabs stay

    // Asked again from the start: saved on yes, then cancelled at the second.
    note_message(&first);
    answer_yes();
    text_gotoend(ta);
    text_insert(ta, "?", TI_BYTES | 1u);
    ta->modified = 1;
    EXPECT_EQ(close_now(w, FCM_ONLY_ASK), 1);  // the second question is not answered
    EXPECT_TRUE(ta->modified);
    EXPECT_EQ(read(pb), "b\r\n!");
    EXPECT_EQ(db->autosave, copy_b);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(val(w, 5766428), 4);

    // A frame without tabs asks about its one text.
    const std::string ps = file("s.txt", "s\r\n");
    HWND single = frame_open_single(ps.c_str(), 0);
    mac_drain_queue();
    ASSERT_NE(single, nullptr);
    change(single);
    answer_yes();
    EXPECT_EQ(close_now(single, FCM_ONLY_ASK), 2);
    EXPECT_EQ(read(ps), "s\r\n!");
    EXPECT_TRUE(IsWindow(single));
}


// A frame that goes while its save question is up answers 1 (nothing agreed); nothing of it is
// touched afterwards (the sanitizer sees to that).
TEST_F(FrameWndTest, FrameGoneDuringItsQuestion) {
    for (int64_t mode : {int64_t(FCM_ASK), int64_t(FCM_ONLY_ASK), int64_t(FCM_NO_SESSION)}) {
        SCOPED_TRACE(mode);
        HWND w = open(file("z.txt", "z\r\n"));
        open(file("y.txt", "y\r\n"), w);
        change(w);
        HTEXT t = text(w);
        SendMessage(GetDlgItem(w, ID_TABPANE), WM_DOCOMMAND, TB_ACTIVATE, tab_id_at(GetDlgItem(w, ID_TABPANE), 1));
        ASSERT_NE(text(w), t);
        change(w);
        pf::headless()->modalStep([w] { DestroyWindow(w); });
        EXPECT_EQ(close_now(w, mode), 1);
        EXPECT_FALSE(IsWindow(w));
        mac_drain_queue();
    }
}

// ---- The close and save chain ----

TEST_F(FrameWndTest, ChainCancelAtTheFirstFrameLeavesBothOpen) {
    const std::string pa = file("a.txt", "a\r\n"), pb = file("b.txt", "b\r\n");
    HWND a = open(pa), b = open(pb);
    change(a);
    change(b);
    frames_clear_close_flag();
    std::string first;
    note_message(&first);  // no answer: the question is cancelled
    EXPECT_EQ(SendMessage(a, WM_ASYNCNOTIFY, FCHAIN_CLOSE, 0), 1);
    mac_drain_queue();
    EXPECT_NE(first.find("a.txt"), std::string::npos) << first;
    EXPECT_TRUE(IsWindow(a));
    EXPECT_TRUE(IsWindow(b));
    EXPECT_EQ(val(a, FRAME_CLEAR_CLOSE), 2);  // visited
    EXPECT_EQ(val(b, FRAME_CLEAR_CLOSE), 1);  // never asked
    EXPECT_EQ(read(pa), "a\r\n");
    EXPECT_EQ(read(pb), "b\r\n");
}

TEST_F(FrameWndTest, ChainAnsweredClosesTheFirstAndAsksTheSecond) {
    const std::string pa = file("a.txt", "a\r\n"), pb = file("b.txt", "b\r\n");
    HWND a = open(pa), b = open(pb);
    change(a);
    change(b);
    frames_clear_close_flag();
    std::string first, second;
    note_message(&first);
    answer_yes();
    note_message(&second);
    answer_yes();
    EXPECT_EQ(SendMessage(a, WM_ASYNCNOTIFY, FCHAIN_CLOSE, 0), 1);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 2u);  // the second frame asks once the event arrives
    mac_drain_queue();
    EXPECT_FALSE(IsWindow(a));
    EXPECT_NE(first.find("a.txt"), std::string::npos) << first;
    EXPECT_NE(second.find("b.txt"), std::string::npos) << second;
    mac_drain_queue();  // the second frame's own close, posted by its step
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(read(pa), "a\r\n!");
    EXPECT_EQ(read(pb), "b\r\n!");
}

TEST_F(FrameWndTest, ChainSaveAllKeepsEveryFrame) {
    const std::string pa = file("a.txt", "a\r\n"), pb = file("b.txt", "b\r\n");
    HWND a = open(pa), b = open(pb);
    change(a);
    change(b);
    EXPECT_EQ(app_any_modified(), 1);
    frames_clear_close_flag();
    std::vector<std::string> captured;
    msgbox_capture(&captured);
    EXPECT_EQ(SendMessage(a, WM_ASYNCNOTIFY, FCHAIN_SAVE, 0), 1);
    mac_drain_queue();
    msgbox_capture(nullptr);
    EXPECT_TRUE(captured.empty());
    EXPECT_TRUE(IsWindow(a));
    EXPECT_TRUE(IsWindow(b));
    EXPECT_EQ(read(pa), "a\r\n!");
    EXPECT_EQ(read(pb), "b\r\n!");
    EXPECT_FALSE(text(a)->modified);
    EXPECT_FALSE(text(b)->modified);
    EXPECT_EQ(app_any_modified(), 0);
    EXPECT_EQ(val(b, FRAME_CLEAR_CLOSE), 2);
    // The clearing notice of the chain's start.
    SendMessage(b, WM_ASYNCNOTIFY, FRAME_CLEAR_CLOSE, 0);
    EXPECT_EQ(val(b, FRAME_CLEAR_CLOSE), 1);
}

// Saving every frame stops at a frame whose untitled text's save panel is cancelled; given a
// name, the chain goes on to the next frame.
TEST_F(FrameWndTest, ChainSaveStopsAtACancelledPanel) {
    const std::string pb = file("b.txt", "b\r\n");
    HWND a = open(""), b = open(pb);
    change(a, "untitled");
    change(b);
    frames_clear_close_flag();
    pf::headless()->queueSavePanel(std::nullopt);
    EXPECT_EQ(SendMessage(a, WM_ASYNCNOTIFY, FCHAIN_SAVE, 0), 1);
    mac_drain_queue();
    EXPECT_TRUE(text(a)->modified);
    EXPECT_EQ(val(b, FRAME_CLEAR_CLOSE), 1);  // never reached
    EXPECT_EQ(read(pb), "b\r\n");

    frames_clear_close_flag();
    const std::string named = (root / "named.txt").string();
    pf::headless()->queueSavePanel(named);
    EXPECT_EQ(SendMessage(a, WM_ASYNCNOTIFY, FCHAIN_SAVE, 0), 1);
    mac_drain_queue();
    EXPECT_EQ(pf::headless()->unscriptedPanels(), 0);
    EXPECT_FALSE(text(a)->modified);
    EXPECT_NE(read(named).find("untitled"), std::string::npos);
    EXPECT_EQ(read(pb), "b\r\n!");
    EXPECT_TRUE(IsWindow(a));
    EXPECT_TRUE(IsWindow(b));
}

TEST_F(FrameWndTest, ChainSaveThenCloseAsksNothing) {
    const std::string pa = file("a.txt", "a\r\n"), pb = file("b.txt", "b\r\n");
    HWND a = open(pa), b = open(pb);
    change(a);
    change(b);
    frames_clear_close_flag();
    std::vector<std::string> captured;
    msgbox_capture(&captured);
    EXPECT_EQ(SendMessage(a, WM_ASYNCNOTIFY, FCHAIN_SAVE_CLOSE, 0), 1);
    for (int i = 0; i < 3; i++) mac_drain_queue();
    msgbox_capture(nullptr);
    EXPECT_TRUE(captured.empty());
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(read(pa), "a\r\n!");
    EXPECT_EQ(read(pb), "b\r\n!");
}

TEST_F(FrameWndTest, SaveModifiedReportsAFailedSave) {
    filetest::ModesObeyed modes;
    fs::create_directories(root / "ro");
    const std::string pa = file("ro/a.txt", "a\r\n"), pb = file("b.txt", "b\r\n");
    HWND w = open(pa);
    open(pb, w);
    change(w);  // b, the current tab
    SendMessage(GetDlgItem(w, ID_TABPANE), WM_DOCOMMAND, TB_ACTIVATE, tab_id_at(GetDlgItem(w, ID_TABPANE), 1));
    change(w);  // a
    fs::permissions(root / "ro/a.txt", fs::perms::owner_read);
    fs::permissions(root / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<std::string> captured;
    msgbox_capture(&captured);
    EXPECT_EQ(frame_save_modified(rec(w)), 0);
    msgbox_capture(nullptr);
    fs::permissions(root / "ro", fs::perms::owner_all);
    EXPECT_EQ(read(pb), "b\r\n!");  // the failure does not stop the others
    EXPECT_EQ(read(pa), "a\r\n");
    EXPECT_EQ(val(w, 238808), 2);
    EXPECT_EQ(app_any_modified(), 1);
}

// ---- Counts, untitled numbers and handles ----

TEST_F(FrameWndTest, TabCountsAndUntitledNumbers) {
    HWND doc = open(file("1.txt"));
    for (const char* n : {"2.txt", "3.txt", "4.txt"}) open(file(n), doc);
    EXPECT_EQ(val(doc, 5766428), 6);
    EXPECT_EQ(val(doc, 856004276), 1);
    EDITFRAME* empty = frame_create(FK_DOCUMENT);
    EXPECT_EQ(val(empty->window, 5766428), 2);
    EXPECT_EQ(val(empty->window, 856004276), 1);
    HWND single = frame_open_single(file("s.txt").c_str(), 0);
    mac_drain_queue();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(val(single, 5766428), 3);
    EXPECT_EQ(val(single, 856004276), 1);

    HWND u = open("");
    open("", u);
    ASSERT_NE(text(u), nullptr);
    text(u)->untitled = 5;
    SendMessage(GetDlgItem(u, ID_TABPANE), WM_DOCOMMAND, TB_ACTIVATE, tab_id_at(GetDlgItem(u, ID_TABPANE), 1));
    text(u)->untitled = 2;
    EXPECT_EQ(val(u, 856004276), 7);
    EXPECT_EQ(val(u, 5766428), 4);
    // While a resume file replaces the frame every file query answers 1.
    rec(u)->flags |= EF_RESTORING;
    for (uint32_t key : {5766428u, 856004276u, 576829058u, 546595970u, 801389419u}) EXPECT_EQ(val(u, key), 1) << key;
}

TEST_F(FrameWndTest, WholeHandlesAndKinds) {
    HWND w = open(file("h.txt"));
    HWND tab = frame_viewwnd(rec(w));
    ASSERT_NE(tab, nullptr);
    const int64_t got = val(w, 748301);
    EXPECT_EQ(got, reinterpret_cast<int64_t>(tab));
    EXPECT_NE(uint64_t(got) >> 32, 0u) << "the handle fits 32 bits: the test shows nothing";
    EXPECT_EQ(val(w, 1038299), reinterpret_cast<int64_t>(view(w)->hwnd));
    EXPECT_EQ(val(w, VAL_APPKIND), 309495726);
    EXPECT_EQ(val(w, 188556772), 1);
    EXPECT_EQ(val(w, 8601705), 2);
    EXPECT_EQ(val(w, APPQ_ISKIND, 309495726), 2);
    EXPECT_EQ(val(w, APPQ_ISKIND, 380176), 2);
    EXPECT_EQ(val(w, APPQ_ISKIND, 4711), 1);
    EDITFRAME* single = frame_create(FK_SINGLE);
    EXPECT_EQ(val(single->window, APPQ_ISKIND, 380176), 1);
    EXPECT_EQ(val(single->window, 8601705), 0);  // passes on
    EXPECT_EQ(val(single->window, 1038299), 0);  // no view
    EDITFRAME* help = frame_create(FK_HELP);
    EXPECT_EQ(val(help->window, APPQ_ISKIND, 380176), 2);
    EXPECT_EQ(val(help->window, APPQ_ISKIND, 309495726), 1);
}

// ---- File queries ----

TEST_F(FrameWndTest, FileQueriesFromAppFindWindow) {
    const std::string pa = file("Readme", "a\r\n"), pb = file("second.txt", "b\r\n");
    HWND w = open(pa);
    open(pb, w);  // the current tab
    HWND second_tab = frame_viewwnd(rec(w));
    // The path as a string and as a text; the WM_GETVAL form answers alike.
    EXPECT_EQ(app_find_window(APPK_TEXT_ANY, pa.c_str(), 0), w);
    HTEXT pt = text_new();
    text_addstr(pt, pa.c_str());
    EXPECT_EQ(app_find_window(APPK_TEXT_ANY, pt, 0), w);
    EXPECT_EQ(val(w, APPQ_SHOWS, reinterpret_cast<int64_t>(pt)), 2);
    EXPECT_EQ(val(w, APPQ_SHOWS, reinterpret_cast<int64_t>(pa.c_str())), 2);
    text_free(pt);
    EXPECT_EQ(frame_viewwnd(rec(w)), second_tab);  // a plain query selects nothing
    // Names differ by case here; a missing file is nowhere.
    EXPECT_EQ(app_find_window(APPK_TEXT_ANY, (root / "README").c_str(), 0), nullptr);
    EXPECT_EQ(app_find_window(APPK_TEXT_ANY, (root / "none.txt").c_str(), 0), nullptr);
    EXPECT_EQ(val(w, APPQ_SHOWS, 0), 1);
    // The selecting form activates the tab.
    EXPECT_EQ(app_find_window(APPK_TEXT_ANY, pa.c_str(), AFW_FRONT), w);
    EXPECT_NE(frame_viewwnd(rec(w)), second_tab);
    EXPECT_EQ(text(w)->filename, pa);
    // A frame without tabs answers for its own view.
    HWND single = frame_open_single(pb.c_str(), 0);
    mac_drain_queue();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(val(single, APPQ_SHOWS, reinterpret_cast<int64_t>(pb.c_str())), 2);
    EXPECT_EQ(val(single, APPQ_SHOWS, reinterpret_cast<int64_t>(pa.c_str())), 1);
    // While RESTORING the frame answers 1, so the search goes past it.
    rec(w)->flags |= EF_RESTORING;
    EXPECT_EQ(app_find_window(APPK_TEXT_ANY, pa.c_str(), 0), nullptr);
    EXPECT_EQ(app_find_window(APPK_TEXT_ANY, pb.c_str(), 0), single);
    rec(w)->flags &= ~EF_RESTORING;
    // The session form compares the frame's resume path.
    rec(w)->resume_path = strdup((root / "s.tpj").c_str());
    EXPECT_EQ(app_find_window(APPK_TEXT_ANY, (root / "s.tpj").c_str(), AFW_SESSION), w);
    EXPECT_EQ(app_find_window(APPK_TEXT_ANY, (root / "S.tpj").c_str(), AFW_SESSION), nullptr);
}

// A file opens once, whatever form its name takes: the first launch's relative name, then the
// names handed over from another folder (absolute, with "." and ".." steps) bring its tab to the
// front and keep its changes. The text, the recent files and the auto-save title hold the full
// path.
TEST_F(FrameWndTest, AFileOpensOnceUnderEveryFormOfItsName) {
    fs::create_directories(root / "docs");
    fs::create_directories(root / "other");
    file("docs/a.txt", "a\r\n");
    file("docs/b.txt", "b\r\n");
    // The current folder is the physical one.
    const fs::path top = fs::canonical(root);
    const std::string pa = (top / "docs/a.txt").string(), pb = (top / "docs/b.txt").string();
    char was[4096];
    ASSERT_NE(getcwd(was, sizeof was), nullptr);
    struct Back {
        const char* to;
        ~Back() { EXPECT_EQ(chdir(to), 0); }
    } back{was};
    ASSERT_EQ(chdir((root / "docs").c_str()), 0);
    // The first launch: names as typed in the launch folder.
    const std::u16string first = u"a.txt b.txt";
    app_run_process_cmdline(reinterpret_cast<const uint16_t*>(first.c_str()), 1, 1);
    mac_drain_queue();
    HWND w = app_first_window();
    ASSERT_NE(w, nullptr);
    HWND tb = GetDlgItem(w, ID_TABPANE);
    ASSERT_EQ(tab_op(tb, TABOP_COUNT), 2);
    HTEXT a = nullptr, b = nullptr;
    ASSERT_EQ(frame_tab_walk(w, FTW_TEXT, pa.c_str(), &a), 1);
    ASSERT_EQ(frame_tab_walk(w, FTW_TEXT, pb.c_str(), &b), 1);
    EXPECT_STREQ(a->filename, pa.c_str());
    text_gotoend(a);
    text_insert(a, "typed", TI_BYTES | 5);
    a->modified = 1;
    char* title = nullptr;
    autosave_titles(a, &title, nullptr);
    EXPECT_STREQ(title, pa.c_str());
    std::free(title);
    HTEXT recent = hist_open(HIST_RECENTFILES, 0);
    ASSERT_NE(recent, nullptr);
    EXPECT_GE(hist_find(recent, pa.c_str(), 1), 0);
    EXPECT_EQ(hist_find(recent, "a.txt", 1), -1);
    text_free(recent);

    // Hand-overs from another folder: the program, then the name.
    ASSERT_EQ(chdir((root / "other").c_str()), 0);
    app_instance_launched();
    const std::string other = (top / "other").string();
    for (const std::string& name : {pa, other + "/../docs/a.txt", (top / "docs/./a.txt").string(), other + "/../docs/b.txt",
                                    other + "/../docs//b.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(app_instance_line(("/usr/bin/vorevovo " + name).c_str()), 1);
        mac_drain_queue();
        EXPECT_EQ(tab_op(tb, TABOP_COUNT), 2);
    }
    app_instance_reset();
    HTEXT again = nullptr;
    ASSERT_EQ(frame_tab_walk(w, FTW_TEXT, pa.c_str(), &again), 1);
    EXPECT_EQ(again, a);
    EXPECT_EQ(std::string(text_cstr(a), size_t(text_len(a))), "a\r\ntyped");
    EXPECT_EQ(text(w), b);  // the last one handed over is in front
}

TEST_F(FrameWndTest, PositionNotice) {
    const std::string p = file("pos.txt", "line one\r\nline two\r\n");
    HWND w = open(p);
    auto notice = [&](const std::string& path, uint32_t kind, int32_t at) {
        HTEXT r = text_new();
        rec_settext(r, 10732649, path.c_str());
        rec_setint(r, 556, int32_t(kind));
        rec_setint(r, 1458, at);
        std::string bytes(text_cstr(r), size_t(text_len(r)));
        const int64_t direct = val(w, APPQ_CONTENT, reinterpret_cast<int64_t>(r));
        text_free(r);
        HWND found = app_find_window(APPK_TEXT_ANY, bytes.c_str(), AFW_CONTENT);
        EXPECT_EQ(found == w, direct == 2);
        return direct;
    };
    EXPECT_EQ(notice(p, 10639026, 4), 2);
    EXPECT_EQ(notice(p, 257888496, 12), 2);
    EXPECT_EQ(notice(p, 257888496, 1 << 30), 2);  // past the end: nothing is cut
    EXPECT_EQ(notice(p + "x", 10639026, 4), 1);
    rec(w)->flags |= EF_RESTORING;
    EXPECT_EQ(notice(p, 10639026, 4), 1);
}

// ---- Divider drags ----

TEST_F(FrameWndTest, DragPercentages) {
    struct Case {
        uint32_t side;
        int64_t pos, first, last;
        int32_t pct;
    };
    const Case cases[] = {
        {30662372, 100, 100, 300, 100}, {30662372, 300, 100, 300, 0},  {147086185, 150, 100, 300, 75},
        {26476, 100, 100, 300, 0},      {26476, 300, 100, 300, 100},   {566588, 150, 100, 300, 25},
        {26476, 199, 100, 300, 49},     {4711, 150, 100, 300, 0},      {26476, 150, 100, 100, 0},
        {26476, 50, 100, 300, 0},       {26476, 900, 100, 300, 100},   {26476, 3000000000, 0, 4000000000, 75},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame_drag_percent(c.side, c.pos, c.first, c.last), c.pct) << c.side << " " << c.pos;
}

TEST_F(FrameWndTest, ExplorerPaneDrag) {
    HWND w = open(file("d.txt"));
    HVIEW ex = view_create(nullptr, w, 0, 30026, 0);
    ASSERT_NE(ex, nullptr);
    auto stored = [] {
        HTEXT r = cfg_sys_record();
        const int32_t v = rec_has(r, 25769796) ? rec_getint(r, 25769796) : -1;
        text_free(r);
        return v;
    };
    const int32_t before = stored();
    struct Case {
        const char* name;
        uint8_t flag;
        int32_t first, last;
        uint32_t msg;
        int32_t expect;
    };
    const Case cases[] = {
        {"no drag under way", 0, 100, 300, WM_SASHMOVEH, before},
        {"empty range", 1, 200, 200, WM_SASHMOVEH, before},
        {"across x", 1, 100, 300, WM_SASHMOVEH, 25},
        {"across y uses the other record", 1, 100, 500, WM_SASHMOVEV, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ex->bars[0] = VIEWBAR{};
        ex->bars[1] = VIEWBAR{};
        VIEWBAR& bar = ex->bars[c.msg == WM_SASHMOVEH ? 0 : 1];
        bar.trackparent = c.flag;
        bar.dragstart = c.first;
        bar.dragend = c.last;
        EXPECT_EQ(SendMessage(w, c.msg, 150, reinterpret_cast<int64_t>(ex->hwnd)), 0);
        EXPECT_EQ(stored(), c.expect);
    }
}

// ---- Commands ----

TEST_F(FrameWndTest, OkIsTheOkCommand) {
    HWND w = open(file("ok.txt"));
    HVIEW v = view(w);
    ASSERT_NE(v, nullptr);
    // A command nobody takes reaches the view and ends there.
    EXPECT_EQ(SendMessage(w, WM_DOCOMMAND, 4711, 0), 0);
    Seen seen;
    ASSERT_TRUE(view_set_hook(v, record_hook, &seen));
    EXPECT_EQ(SendMessage(w, WM_DOCOMMAND, 551, 7), 5);
    EXPECT_EQ(SendMessage(w, WM_DOCOMMAND, 9077382, 7), 5);
    ASSERT_EQ(seen.cmds.size(), 2u);
    EXPECT_EQ(seen.cmds[0], seen.cmds[1]);
    EXPECT_EQ(seen.cmds[0].first, 9077382u);
    // A child command nobody takes passes on.
    EXPECT_EQ(SendMessage(w, WM_CHILDCMD, 4711, reinterpret_cast<int64_t>(v->hwnd)), 0);
    // Operation 627245152 goes on to the view, and passes on.
    EXPECT_EQ(SendMessage(w, WM_VIEWOP, 627245152, 0), 0);
}

// Storing the settings into the document embeds each style it lacks and leaves it unmodified
// with a fresh undo state.
TEST_F(FrameWndTest, StoringSettingsEmbedsTheStyles) {
    HWND w = open(file("e.txt"));
    HVIEW v = view(w);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->stylechoice, nullptr);
    if (!v->text->undo) undo_enable(v->text);
    ASSERT_NE(v->text->undo, nullptr);
    change(w);
    const uint32_t kinds[] = {CFGKIND_FILE, CFGKIND_VIEW, CFGKIND_PRINT, CFGKIND_PARA, CFGKIND_COLOR};
    for (uint32_t kind : kinds) EXPECT_FALSE(rec_has(v->stylechoice, cfg_style_key(v, kind, 1, CFG_STYLE_RECIDKEY))) << kind;
    SendMessage(w, WM_DOCOMMAND, 974460359, 0);
    for (uint32_t kind : kinds) EXPECT_TRUE(rec_has(v->stylechoice, cfg_style_key(v, kind, 1, CFG_STYLE_RECIDKEY))) << kind;
    EXPECT_FALSE(v->text->modified);
    EXPECT_NE(v->text->undo, nullptr);
}

// The name list: one path a line, 2 when there was one, 0 (passes on) without a tab.
TEST_F(FrameWndTest, NameListOfTheTabs) {
    const std::string pa = file("a.txt"), pb = file("b.txt");
    HWND w = open(pa);
    open(pb, w);
    HTEXT list = text_newstr("old\n");
    EXPECT_EQ(SendMessage(w, WM_ASYNCNOTIFY, 378489728, reinterpret_cast<int64_t>(list)), 2);
    const std::string got(text_cstr(list), size_t(text_len(list)));
    EXPECT_NE(got.find(pa), std::string::npos) << got;
    EXPECT_NE(got.find(pb), std::string::npos) << got;
    EXPECT_EQ(got.find("old"), std::string::npos) << got;
    EXPECT_EQ(rec(w)->name_list, nullptr);
    EDITFRAME* empty = frame_create(FK_DOCUMENT);
    EXPECT_EQ(SendMessage(empty->window, WM_ASYNCNOTIFY, 378489728, reinterpret_cast<int64_t>(list)), 0);
    EXPECT_EQ(text_len(list), 0);
    text_free(list);
}


// A view that asks its frame for the current tab while it runs a command of the frame.
int64_t ask_tab_hook(HWND, uint32_t msg, uint64_t, int64_t, void* data) {
    if (msg != WM_DOCOMMAND) return 0;
    SendMessage(static_cast<HWND>(data), WM_GETVAL, 748301, 0);
    return 5;
}

// The whole handle of a query asked inside another message is not that message's answer.
TEST_F(FrameWndTest, NestedHandleQueryKeepsTheOuterAnswer) {
    HWND w = open(file("n.txt"));
    ASSERT_TRUE(view_set_hook(view(w), ask_tab_hook, w));
    EXPECT_EQ(SendMessage(w, WM_DOCOMMAND, 4711, 0), 5);
    EXPECT_EQ(val(w, 748301), reinterpret_cast<int64_t>(frame_viewwnd(rec(w))));
}

// Arguments of the wrong kind (a text for a window, a window for a text, a window that is gone)
// are answered as for none; a hook call without the frame's record passes everything on.
TEST_F(FrameWndTest, WrongArgumentsAreNotFollowed) {
    HWND w = open(file("x.txt"));
    HVIEW gone = view_create(nullptr, w, 0, 30026, 0);
    ASSERT_NE(gone, nullptr);
    HWND dead = gone->hwnd;
    gone->bars[0].trackparent = 1;
    gone->bars[0].dragend = 100;
    DestroyWindow(dead);
    HTEXT t = text_new();
    const int64_t as_text = reinterpret_cast<int64_t>(w), as_window = reinterpret_cast<int64_t>(t);
    struct Case {
        uint32_t msg;
        uint64_t wp;
        int64_t lp;
        int64_t answer;
    };
    const Case cases[] = {
        {WM_SASHMOVEH, 50, as_window, 0},
        {WM_SASHMOVEV, 50, reinterpret_cast<int64_t>(dead), 0},
        {WM_CHILDCMD, 4711, reinterpret_cast<int64_t>(dead), 0},
        {WM_CHILDNOTIFY, 15318928, reinterpret_cast<int64_t>(dead), 0},
        {WM_MENUSTATE, 0, as_text, 0},
        {WM_ASYNCNOTIFY, 378489728, as_text, 0},
        {WM_GETVAL, 432615826, as_window, 2},
        {WM_GETVAL, 912422, reinterpret_cast<int64_t>(dead), 2},
        {WM_GETVAL, 998183146, as_text, 2},
        {WM_GETVAL, APPQ_CONTENT, as_text, 1},
        {WM_GETVAL, APPQ_CONTENT, 0, 1},
        {WM_GETVAL, APPQ_SESSION, 0, 1},
        {WM_GETVAL, APPQ_SHOWS_SELECT, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(SendMessage(w, c.msg, c.wp, c.lp), c.answer) << c.msg << " " << c.wp;
    EXPECT_EQ(text_len(t), 0);
    text_free(t);
    for (uint32_t msg : {uint32_t(WM_CLOSE), uint32_t(WM_GETVAL), uint32_t(WM_DOCOMMAND), uint32_t(WM_DESTROY)}) {
        EXPECT_EQ(frame_wndproc(w, msg, 1074827, 0, nullptr), 0);
        EXPECT_EQ(frame_wndproc(dead, msg, 1074827, 0, rec(w)), 0);  // the record of another window
    }
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(val(w, 1074827), 1);
}

// ---- Timers ----

TEST_F(FrameWndTest, ExplorerTimers) {
    HWND w = open(file("t.txt"));
    SetTimer(w, 105, 1000);
    SendMessage(w, WM_TIMER, 105, 0);
    EXPECT_FALSE(has_timer(w, 105));  // no frame Explorer pane
    HVIEW ex = view_create(nullptr, w, 0, 30026, 0);
    ASSERT_NE(ex, nullptr);
    SetTimer(w, 105, 1000);
    SendMessage(w, WM_TIMER, 105, 0);
    EXPECT_TRUE(has_timer(w, 105));  // it cannot show the caret's heading yet
    EXPECT_FALSE(has_timer(w, 106));
    SetTimer(w, 106, 200);
    SendMessage(w, WM_TIMER, 106, 0);
    EXPECT_TRUE(has_timer(w, 106));
    DestroyWindow(ex->hwnd);
    SendMessage(w, WM_TIMER, 106, 0);
    EXPECT_FALSE(has_timer(w, 106));
    KillTimer(w, 105);
}

TEST_F(FrameWndTest, QuitQuestionOnlyWithoutModifiedTexts) {
    HWND w = open(file("q.txt"));
    change(w);
    std::vector<std::string> captured;
    msgbox_capture(&captured);
    SetTimer(w, 107, 1500);
    SendMessage(w, WM_TIMER, 107, 0);
    msgbox_capture(nullptr);
    EXPECT_TRUE(captured.empty());
    EXPECT_FALSE(has_timer(w, 107));
    text(w)->modified = 0;
    std::string asked;
    note_message(&asked);
    answer_yes();
    SendMessage(w, WM_TIMER, 107, 0);
    mac_drain_queue();
    EXPECT_NE(asked.find("\x8F\x49\x97\xB9"), std::string::npos) << asked;  // "終了"
    // Yes starts the close chain, which finds nothing to ask about.
    for (int i = 0; i < 3; i++) mac_drain_queue();
    EXPECT_FALSE(IsWindow(w));
}

}  // namespace

namespace {

// ---- Menus and focus ----

TEST_F(FrameWndTest, MenuStatesFollowTheView) {
    char a[16], b[16];
    const std::string lines = std::string(id_name(943213586, a)) + "\tsearch\n" + id_name(32847863, b) + "\tpanel\n";
    EDITFRAME* empty = frame_create(FK_DOCUMENT);
    HTEXT menu = text_newstr(lines.c_str());
    EXPECT_EQ(SendMessage(empty->window, WM_MENUSTATE, 0, reinterpret_cast<int64_t>(menu)), 0);
    EXPECT_EQ(menu_enabled(menu, 943213586), 0);  // no view: every item greyed
    EXPECT_EQ(menu_enabled(menu, 32847863), 0);
    HWND w = open(file("m.txt"));
    SendMessage(w, WM_MENUSTATE, 0, reinterpret_cast<int64_t>(menu));
    EXPECT_EQ(menu_enabled(menu, 943213586), 1);  // a view again: enabled
    EXPECT_EQ(menu_enabled(menu, 32847863), 1);
    text_free(menu);
    // A menu without the search item is left as it is.
    HTEXT other = text_newstr((std::string(id_name(32847863, b)) + "\tpanel\n").c_str());
    menu_enable(other, 32847863, 0);
    SendMessage(empty->window, WM_MENUSTATE, 0, reinterpret_cast<int64_t>(other));
    SendMessage(w, WM_MENUSTATE, 0, reinterpret_cast<int64_t>(other));
    EXPECT_EQ(menu_enabled(other, 32847863), 0);
    text_free(other);
}

TEST_F(FrameWndTest, FocusGoesToTheLastActiveView) {
    EDITFRAME* empty = frame_create(FK_DOCUMENT);
    EXPECT_EQ(frame_wndproc(empty->window, WM_SETFOCUS, 0, 0, empty), 0);  // no view: passes on
    HWND w = open(file("f.txt"));
    HVIEW v = view(w);
    SetFocus(v->hwnd);
    view_pane_activated(v);
    SetFocus(nullptr);
    EXPECT_EQ(frame_wndproc(w, WM_SETFOCUS, 0, 0, rec(w)), 1);
    EXPECT_EQ(GetFocus(), v->hwnd);
}

// ---- Notices ----

TEST_F(FrameWndTest, NoticesFromChildren) {
    HWND w = open(file("n.txt"));
    Seen seen;
    ASSERT_TRUE(view_set_hook(view(w), record_hook, &seen));
    // The frame started its auto-save timer by the notice it posts itself when it is made;
    // only the frame itself starts it.
    EXPECT_TRUE(has_timer(w, 101));
    KillTimer(w, 101);
    SendMessage(w, WM_CHILDNOTIFY, 211866917, reinterpret_cast<int64_t>(view(w)->hwnd));
    EXPECT_FALSE(has_timer(w, 101));
    EXPECT_EQ(SendMessage(w, WM_CHILDNOTIFY, 211866917, reinterpret_cast<int64_t>(w)), 0);
    EXPECT_TRUE(has_timer(w, 101));
    SendMessage(w, WM_TIMER, 101, 0);
    EXPECT_TRUE(has_timer(w, 101));  // it keeps running
    KillTimer(w, 101);
    // The new-window notice becomes the command 18347, which the view gets while it has one.
    SendMessage(w, WM_CHILDNOTIFY, 856023590, 0);
    mac_drain_queue();
    ASSERT_FALSE(seen.cmds.empty());
    EXPECT_EQ(seen.cmds.back().first, 18347u);
}

}  // namespace
