// The tab commands on real frames with scripted answers: what closing the last tab does by the
// last-tab option (frame closed, question, new untitled tab), the keep-open bit, the quit
// questions and timer 107, closing every frame with the session written first, taking over a
// lone untitled tab's number, and commands that are not the frame's reaching the view.
#include "frame/frametabcmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/recfield.h"
#include "edit/caret.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framename.h"
#include "frame/frameopen.h"
#include "frame/framewnd.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "tests/base/tmphome.h"
#include "tests/edit/fixtures/filefixture.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/framerec.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace fs = std::filesystem;

namespace {

using filetest::answer_button;
using filetest::answer_no;
using filetest::answer_yes;
using filetest::note_message;

// "終了しますか?", "修正テキストを破棄しますか？", "修正テキストを保存しますか？"
const std::string kEnd = "\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9?";
const std::string kDiscard = "\x94\x6A\x8A\xFC";
const std::string kSaveFirst = "\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";

class TabCmdTest : public uitest::LiveUiTest {
protected:
    fs::path root;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("tc");
        ASSERT_FALSE(root.empty());
        frame_set_pending_placement(nullptr);
        // As the editor runs: a frame goes with its last tab.
        tab_settings.keep_window = 0;
        cfg_prefs.resume = 0;
    }
    void TearDown() override {
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        mac_drain_queue();
        for (int i = 0; editframe_list && i < 100; i++) CallWindowProc(editframe_list->window, WM_CLOSE, 0, FCM_SILENT, 0);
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
    HWND open(const std::string& path, HWND into = nullptr) {
        HWND w = frame_open_text(path.empty() ? nullptr : path.c_str(), into ? 0u : uint32_t(FOT_NEW_FRAME), into, nullptr);
        mac_drain_queue();
        EXPECT_NE(w, nullptr) << path;
        return w;
    }
    static HVIEW view(HWND w) {
        HWND tab = frame_viewwnd(editframe_of(w));
        return tab ? tab_view(tab) : nullptr;
    }
    static HTEXT text(HWND w) {
        HVIEW v = view(w);
        return v ? v->text : nullptr;
    }
    static void change(HWND w) {
        HTEXT t = text(w);
        text_gotoend(t);
        text_insert(t, "!", TI_BYTES | 1);
        t->modified = 1;
    }
    static void set_last_tab(int option) {
        HTEXT rec = cfg_sys_record();
        rec_setint(rec, FTC_LAST_TAB_KEY, option);
        text_saveifdirty(rec);
        text_free(rec);
    }
    static int tabs(HWND w) {
        int n = 0;
        while (tab_id_at(GetDlgItem(w, ID_TABPANE), n + 1)) n++;
        return n;
    }
    static int frames() {
        int n = 0;
        for (EDITFRAME* f = editframe_list; f; f = f->next) n++;
        return n;
    }
    static int64_t cmd(HWND w, uint32_t c, int64_t arg = 0) { return SendMessage(w, WM_DOCOMMAND, c, arg); }
};

// ---- Closing the last tab ----

TEST_F(TabCmdTest, LastTabOption) {
    enum Answer { NONE, YES, NO };
    struct Case {
        const char* name;
        int option;
        Answer answer;
        bool frame_stays;  // with a new untitled tab
    };
    const Case cases[] = {
        {"0 closes the frame", LASTTAB_CLOSE, NONE, false},
        {"1, yes closes", LASTTAB_ASK, YES, false},
        {"1, no opens an untitled tab", LASTTAB_ASK, NO, true},
        {"2 opens an untitled tab", LASTTAB_NEW, NONE, true},
        {"3, yes closes", LASTTAB_ASK2, YES, false},
        {"3, no opens an untitled tab", LASTTAB_ASK2, NO, true},
    };
    const std::string pa = file("a.txt", "a\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_last_tab(c.option);
        HWND w = open(pa);
        HWND first = frame_viewwnd(editframe_of(w));
        std::string asked;
        std::vector<std::string> captured;
        if (c.answer == NONE) {
            msgbox_capture(&captured);
        } else {
            note_message(&asked);
            if (c.answer == YES) answer_yes();
            else answer_no();
        }
        EXPECT_EQ(cmd(w, FTC_CLOSE_TAB, FTC_CLOSE_ASKED), 2);
        for (int i = 0; i < 3; i++) mac_drain_queue();
        // The list's own rebuild after the tab went.
        pf::headless()->advance(300);
        mac_drain_queue();
        msgbox_capture(nullptr);
        EXPECT_TRUE(captured.empty());
        EXPECT_EQ(asked.find(kEnd) != std::string::npos, c.answer != NONE) << asked;
        EXPECT_FALSE(IsWindow(first));
        ASSERT_EQ(IsWindow(w) != 0, c.frame_stays);
        if (c.frame_stays) {
            EXPECT_EQ(frames(), 1);
            EXPECT_EQ(tabs(w), 1);
            ASSERT_NE(text(w), nullptr);
            EXPECT_FALSE(text(w)->hasfile) << text(w)->filename;
            EXPECT_GT(text(w)->untitled, 0);
            CallWindowProc(w, WM_CLOSE, 0, FCM_SILENT, 0);
            mac_drain_queue();
        }
        EXPECT_EQ(editframe_list, nullptr);
    }
}

// A tab with the keep-open bit stays, asks nothing and the command is still taken; a tab shown
// by another frame too goes without a question.
TEST_F(TabCmdTest, KeepOpenAndSharedTabs) {
    const std::string pa = file("a.txt"), pb = file("b.txt");
    HWND w = open(pa);
    open(pb, w);
    change(w);
    HWND tab = frame_viewwnd(editframe_of(w));
    win_get_panerec(tab)->flags3 |= FI3_LOCKED;
    std::vector<std::string> captured;
    msgbox_capture(&captured);
    EXPECT_EQ(cmd(w, FTC_CLOSE_TAB, FTC_CLOSE_ASKED), 1);
    mac_drain_queue();
    EXPECT_TRUE(captured.empty());
    EXPECT_TRUE(IsWindow(tab));
    EXPECT_EQ(tabs(w), 2);
    win_get_panerec(tab)->flags3 &= ~FI3_LOCKED;

    // The same modified text in a second frame: this tab goes at once, the text stays there.
    HWND other = frame_show_text(text(w), nullptr, FST_DOCUMENT, nullptr);
    mac_drain_queue();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(cmd(w, FTC_CLOSE_TAB, FTC_CLOSE_ASKED), 2);
    mac_drain_queue();
    msgbox_capture(nullptr);
    EXPECT_TRUE(captured.empty());
    EXPECT_FALSE(IsWindow(tab));
    EXPECT_EQ(tabs(w), 1);
    ASSERT_NE(text(other), nullptr);
    EXPECT_TRUE(text(other)->modified);
}

// ---- Quitting ----

TEST_F(TabCmdTest, QuitQuestions) {
    enum A { Y = 6, N = 7, C = 2 };
    struct Case {
        const char* name;
        uint32_t command;
        bool modified;
        std::vector<int> answers;
        std::vector<std::string> asked;  // some words of each question, in order
        bool closes;
        bool saved;
        bool timer;  // timer 107 waits for the save
    };
    const std::string quit = "\x83G\x83\x66\x83\x42\x83^";  // "エディタ"
    const Case cases[] = {
        {"discarding, nothing modified: only the quit question", FTC_QUIT_DISCARD, false, {Y}, {quit}, true, false, false},
        {"discarding, quit refused", FTC_QUIT_DISCARD, false, {N}, {quit}, false, false, false},
        {"discarding, both yes", FTC_QUIT_DISCARD, true, {Y, Y}, {kDiscard, quit}, true, false, false},
        {"discarding refused", FTC_QUIT_DISCARD, true, {N}, {kDiscard}, false, false, false},
        {"saving, no: straight to the quit question", FTC_QUIT_SAVE, true, {N, Y}, {kSaveFirst, quit}, true, false, false},
        {"saving cancelled", FTC_QUIT_SAVE, true, {C}, {kSaveFirst}, false, false, false},
        {"saving, yes: saved, the quit question waits", FTC_QUIT_SAVE, true, {Y}, {kSaveFirst}, false, true, true},
        {"saving, nothing modified", FTC_QUIT_SAVE, false, {Y}, {quit}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file("q.txt", "q\r\n");
        HWND w = open(p);
        if (c.modified) change(w);
        std::vector<std::string> asked(c.answers.size());
        for (size_t i = 0; i < c.answers.size(); i++) {
            note_message(&asked[i]);
            answer_button(c.answers[i] == Y ? DLG_OK : c.answers[i] == N ? DLG_NO : DLG_CANCEL);
        }
        EXPECT_EQ(cmd(w, c.command), 1);
        for (int i = 0; i < 3; i++) mac_drain_queue();
        for (size_t i = 0; i < c.asked.size(); i++) EXPECT_NE(asked[i].find(c.asked[i]), std::string::npos) << i << ": " << asked[i];
        EXPECT_EQ(IsWindow(w) == 0, c.closes);
        EXPECT_EQ(read(p), c.saved ? "q\r\n!" : "q\r\n");
        if (IsWindow(w)) {
            bool has107 = false;
            for (TIMERNODE* n = mac_timer_list; n; n = n->next) has107 |= n->window == w && n->id == 107;
            EXPECT_EQ(has107, c.timer);
            if (c.timer) {
                // 1.5 s later nothing is modified any more: the quit question, and yes closes.
                std::string later;
                note_message(&later);
                answer_yes();
                pf::headless()->advance(1600);
                for (int i = 0; i < 3; i++) mac_drain_queue();
                EXPECT_NE(later.find(quit), std::string::npos) << later;
                EXPECT_FALSE(IsWindow(w));
            }
        }
        if (IsWindow(w)) CallWindowProc(w, WM_CLOSE, 0, FCM_SILENT, 0);
        mac_drain_queue();
        EXPECT_EQ(editframe_list, nullptr);
    }
}

// Closing every frame without questions writes the session first: the next start finds both
// tabs in it, and the modified text is left as it is on disk.
TEST_F(TabCmdTest, QuitNowWritesTheSessionFirst) {
    cfg_prefs.resume = 1;
    const std::string pa = file("a.txt", "a\r\n"), pb = file("b.txt", "b\r\n");
    HWND w = open(pa);
    open(pb, w);
    HWND w2 = open(file("c.txt"));
    change(w);
    std::vector<std::string> captured;
    msgbox_capture(&captured);
    EXPECT_EQ(cmd(w, FTC_QUIT_NOW), 1);
    mac_drain_queue();
    msgbox_capture(nullptr);
    EXPECT_TRUE(captured.empty());
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(w2));
    HTEXT c = cfg_folder_current();
    ASSERT_NE(c, nullptr);
    std::string session = read(std::string(text_cstr(c), size_t(text_len(c))) + "/resume.tpj");
    text_free(c);
    EXPECT_NE(session.find("a.txt"), std::string::npos) << session;
    EXPECT_NE(session.find("b.txt"), std::string::npos) << session;
    EXPECT_EQ(read(pb), "b\r\n");
}

// ---- Frame rows and the jump-back stack ----

TEST_F(TabCmdTest, CloseRowsCloseTheFrame) {
    for (uint32_t c : {5618849u, 25710782u, 264728u, 202278583u, 155568u}) {
        SCOPED_TRACE(c);
        HWND w = open(file("r.txt"));
        std::vector<std::string> captured;
        msgbox_capture(&captured);
        EXPECT_EQ(cmd(w, c), 1);
        for (int i = 0; i < 3; i++) mac_drain_queue();
        msgbox_capture(nullptr);
        EXPECT_TRUE(captured.empty());
        EXPECT_FALSE(IsWindow(w));
    }
}

TEST_F(TabCmdTest, JumpBackAndWorkingFlag) {
    HWND w = open(file("j.txt", "0123456789\r\nabcdefghij\r\n"));
    EDITFRAME* f = editframe_of(w);
    HVIEW v = view(w);
    f->back_stack[0] = 3;
    f->back_stack[1] = 14;
    f->back_count = 2;
    EXPECT_EQ(cmd(w, 94727), 1);
    EXPECT_EQ(f->back_count, 1);
    EXPECT_EQ(text_getcur(v->text), 14);
    EXPECT_EQ(cmd(w, 94727), 1);
    EXPECT_EQ(text_getcur(v->text), 3);
    EXPECT_EQ(cmd(w, 94727), 1);  // an empty stack: nothing moves
    EXPECT_EQ(f->back_count, 0);
    EXPECT_EQ(text_getcur(v->text), 3);
    EXPECT_EQ(cmd(w, 32847788, 1), 1);
    EXPECT_TRUE(f->flags & EF_NO_EMPTY_TAB);
    EXPECT_EQ(cmd(w, 32847788, 0), 1);
    EXPECT_FALSE(f->flags & EF_NO_EMPTY_TAB);
}

// ---- A lone untitled tab ----

TEST_F(TabCmdTest, TakingOverALoneUntitledTab) {
    struct Case {
        const char* name;
        int others;     // untitled tabs besides the view's own
        bool modified;  // the other tab's text
        bool taken;
    };
    const Case cases[] = {
        {"one unmodified untitled tab", 1, false, true},
        {"one modified", 1, true, false},
        {"two others", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = open("");
        HTEXT lone = text(w);
        ASSERT_NE(lone, nullptr);
        frame_text_name(lone);  // numbered when first named
        const int32_t number = lone->untitled;
        ASSERT_GT(number, 0);
        if (c.modified) change(w);
        for (int i = 1; i < c.others; i++) open("", w);
        HWND own_frame = open(file("own.txt"), w);
        ASSERT_EQ(own_frame, w);
        HTEXT own = text(w);
        EXPECT_EQ(cmd(w, 5617632), 1);
        for (int i = 0; i < 3; i++) mac_drain_queue();
        EXPECT_EQ(own->untitled == number, c.taken);
        EXPECT_EQ(tabs(w), c.taken ? 1 : c.others + 1);
        if (IsWindow(w)) CallWindowProc(w, WM_CLOSE, 0, FCM_SILENT, 0);
        mac_drain_queue();
    }
}

}  // namespace

namespace {

// ---- Splitting a tab ----

HVIEW tab_child(HWND tab, int id) {
    HWND w = GetDlgItem(tab, id);
    return w ? view_of_window(w) : nullptr;
}

RECT place_of(HVIEW v) {
    RECT r{};
    GetWindowRect(v->hwnd, &r);
    return r;
}

// The split puts a second view of the same text under the main one, with the divider between;
// what is typed in one shows in the other; 916762 moves the focus between the two and the
// commands then reach the focused one; the split again leaves the main view alone, focused.
TEST_F(TabCmdTest, SplitTabIntoTwoViews) {
    HWND w = open(file("s.txt", "line one\r\nline two\r\n"));
    EDITFRAME* f = editframe_of(w);
    HWND tab = frame_viewwnd(f);
    HVIEW mv = tab_child(tab, ID_MAINVIEW);
    ASSERT_NE(mv, nullptr);
    text_setcur(mv->text, 5);
    caret_sync(mv);
    EXPECT_EQ(cmd(w, 916762), 1);  // unsplit: it splits
    mac_drain_queue();
    HVIEW sv = tab_child(tab, ID_SECONDVIEW);
    ASSERT_NE(sv, nullptr);
    ASSERT_NE(tab_child(tab, 30198), nullptr);
    ASSERT_NE(tab_child(tab, 30197), nullptr);
    EXPECT_EQ(sv->text, mv->text);
    EXPECT_EQ(win_focus_view(), sv);
    EXPECT_EQ(tab_view(tab), sv);
    EXPECT_EQ(caret_offset(sv), 5);
    // One above the other, each about half of the tab, the divider between.
    const RECT a = place_of(mv), b = place_of(sv), d = place_of(tab_child(tab, 30198));
    EXPECT_GT(a.bottom - a.top, 20);
    EXPECT_GT(b.bottom - b.top, 20);
    EXPECT_LE(a.bottom, d.top + 1);
    EXPECT_LE(d.bottom, b.top + 1);
    EXPECT_EQ(a.left, b.left);
    EXPECT_LE(std::abs((a.bottom - a.top) - (b.bottom - b.top)), 12);

    text_setcur(sv->text, 0);
    text_insert(sv->text, "X", TI_BYTES | 1);
    EXPECT_EQ(std::string(text_cstr(mv->text), 3), "Xli");

    EXPECT_EQ(cmd(w, 916762), 1);
    EXPECT_EQ(win_focus_view(), mv);
    EXPECT_EQ(tab_view(tab), mv);
    EXPECT_EQ(cmd(w, 916762), 1);
    EXPECT_EQ(win_focus_view(), sv);

    // From either view the split command joins the two again.
    EXPECT_EQ(cmd(w, 916762), 1);
    EXPECT_EQ(cmd(w, 22873307), 1);
    mac_drain_queue();
    EXPECT_EQ(GetDlgItem(tab, ID_SECONDVIEW), nullptr);
    EXPECT_EQ(GetDlgItem(tab, 30198), nullptr);
    EXPECT_EQ(GetDlgItem(tab, 30197), nullptr);
    EXPECT_EQ(win_focus_view(), mv);
    EXPECT_EQ(tab_view(tab), mv);
    EXPECT_EQ(std::string(text_cstr(mv->text), 3), "Xli");
    const RECT whole = place_of(mv);
    EXPECT_GT(whole.bottom - whole.top, (a.bottom - a.top) * 3 / 2);
}

}  // namespace
