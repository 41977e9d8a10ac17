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

#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/viewinfo.h"
#include "frame/sidepane.h"
#include "settings/presetview.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framename.h"
#include "frame/frameopen.h"
#include "frame/framewnd.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "macro/progrun.h"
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
    // The last tab closed as the user closes it, which writes the file's state.
    static void close_tab(HWND w) {
        EXPECT_EQ(cmd(w, FTC_CLOSE_TAB, FTC_CLOSE_ASKED), 2);
        for (int i = 0; i < 3; i++) mac_drain_queue();
        EXPECT_FALSE(IsWindow(w));
    }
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

namespace {

// ---- The rows of the table ----

// Every row is taken by the frame on a plain text (boxes and dialogs answered cancel), except
// those whose condition fails on it: browse mode without a companion view, a mail text's show
// command, the whole-file reopen of a text that is no partial window. 2489805977, releasing a
// reference of the view's text, is no command of the frame: the view would be left on a text
// that another owner may free.
TEST_F(TabCmdTest, EveryRowReachesItsCode) {
    struct Row {
        uint32_t cmd;
        int64_t arg;
        int64_t taken;
    };
    const Row rows[] = {
        {155568, 0, 1},     {343087536, 0, 1},   {1150692528, 0, 1},  {1151569920, 0, 1},  {820712, 0, 1},
        {202278565, 0, 1},  {29545638, 0, 1},    {202278583, 0, 1},   {202279986, 0, 1},   {264728, 0, 1},
        {5618849, 0, 1},    {25710782, 0, 1},    {22873307, 0, 1},    {916762, 0, 1},      {821922604, 0, 1},
        {22831065, 0, 1},   {22831065, 1, 1},    {111, 0, 1},         {735, 0, 1},         {4025, 0, 1},
        {25382, 0, 1},      {26489, 0, 1},       {1889651, 0, 1},     {552, 0, 1},         {19899, 0, 1},
        {25793284, 0, 1},   {30492840, 0, 1},    {33648600, 0, 1},    {927386840, 0, 1},   {927918399, 0, 1},
        {943213586, 0, 1},  {716099, 0, 1},      {388159192, 0, 1},   {388159193, 0, 1},   {388159194, 0, 1},
        {94727, 0, 1},      {846328, 1, 1},      {846328, 0, 0},      {751918, 0, 1},      {20905999, 0, 1},
        {998130694, 0, 1},  {897395, 0, 0},      {32306248, 0, 1},    {32847788, 0, 1},    {25771153, 0, 1},
        {309495726, 0, 1},  {34316900, 0, 1},    {393161, 0, 1},      {715876, 0, 1},      {715909, 0, 1},
        {25759488, 0, 1},   {32063307, 0, 1},    {10463312, 0, 1},    {15775116, 0, 1},    {567904182, 0, 1},
        {122766964, 0, 1},  {618665, 0, 1},      {491305219, 0, 1},   {17736644, 0, 1},    {5617632, 0, 1},
        {1097510018, 0, 0}, {856000876, 0, 1},   {934118040, 0, 1},   {934118572, 0, 1},   {1411322716, 0, 1},
        {1411322717, 0, 1}, {2618035423u, 0, 1}, {214324, 0, 1},      {33857427, 0, 1},    {1097149107, 0, 1},
        {1552112501, 0, 1}, {6955099, 0, 1},     {6955099, 0, 1},     {2489805977u, 0, 0},
    };
    const std::string p = file("t.txt", "t\r\n");
    std::vector<std::string> captured;
    msgbox_capture(&captured);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.cmd << " with " << r.arg);
        HWND w = open(p);
        HVIEW v = view(w);
        ASSERT_NE(v, nullptr);
        HTEXT t = v->text;
        const int32_t refs = t->refcount;
        EXPECT_EQ(frame_view_cmd(editframe_of(w), v, r.cmd, r.arg), r.taken);
        if (r.cmd == 2489805977u) EXPECT_EQ(t->refcount, refs);
        for (int i = 0; i < 3; i++) mac_drain_queue();
        for (int i = 0; editframe_list && i < 100; i++) CallWindowProc(editframe_list->window, WM_CLOSE, 0, FCM_SILENT, 0);
        mac_drain_queue();
    }
    msgbox_capture(nullptr);
}

// A feature's command runs inside the view's bracket with the view and the argument; a command
// is served once (the program commands are served from start-up); one nobody serves is not taken.
TEST_F(TabCmdTest, FeatureCommandsAreServedOnce) {
    static HVIEW seen_view;
    static int64_t seen_arg;
    constexpr uint32_t kCmd = 987654321;
    const FRAMETABCMDPROC proc = [](EDITFRAME*, HVIEW v, uint32_t cmd, int64_t arg) {
        seen_view = v;
        seen_arg = arg;
        return cmd == kCmd ? 1 : 0;
    };
    const std::string p = file("t.txt", "t\r\n");
    HWND w = open(p);
    HVIEW v = view(w);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(frame_view_cmd(editframe_of(w), v, kCmd, 7), 0);
    EXPECT_EQ(frame_tab_cmd_add(kCmd, nullptr), 0);
    EXPECT_EQ(frame_tab_cmd_add(kCmd, proc), 1);
    EXPECT_EQ(frame_tab_cmd_add(kCmd, proc), 0);
    for (uint32_t cmd : {PROG_CMD_COMPILE, PROG_CMD_LISTING, PROG_CMD_REGISTER, PROG_CMD_RUN, PROG_CMD_DEBUG})
        EXPECT_EQ(frame_tab_cmd_add(cmd, proc), 0) << cmd;
    EXPECT_EQ(frame_view_cmd(editframe_of(w), v, kCmd, 7), 1);
    EXPECT_EQ(seen_view, v);
    EXPECT_EQ(seen_arg, 7);
}

// Browse mode on by argument 1 stays on; a toggle without a companion view is the view's own.
// The print preview toggles; the PDF preview shows the PDF kind and, again, turns it off; the
// preview with the print settings after it shows the PDF kind too.
TEST_F(TabCmdTest, BrowseModeAndPreviews) {
    HWND w = open(file("b.txt", "one\r\ntwo\r\n"));
    EDITFRAME* f = editframe_of(w);
    HVIEW v = view(w);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(frame_view_cmd(f, v, 846328, 1), 1);
        EXPECT_EQ(view_get_info(v, 846328), 1);
    }
    EXPECT_EQ(frame_view_cmd(f, v, 846328, 0), 0);
    vcmd_send(v, 846328);
    EXPECT_EQ(view_get_info(v, 846328), 0);

    struct Step {
        uint32_t cmd;
        bool shown, pdf;
    };
    const Step steps[] = {
        {998130694, true, false}, {998130694, false, false}, {751918, true, true}, {751918, false, false},
        {998130694, true, false}, {751918, true, true},      {998130694, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.cmd);
        EXPECT_EQ(frame_view_cmd(f, v, s.cmd, 0), 1);
        mac_drain_queue();
        EXPECT_EQ(view_in_preview(v) != 0, s.shown);
        EXPECT_EQ(s.shown && v->pdfpreview, s.pdf);
    }
    EXPECT_EQ(frame_view_cmd(f, v, 20905999, 0), 1);
    mac_drain_queue();
    EXPECT_TRUE(view_in_preview(v));
    EXPECT_TRUE(v->pdfpreview);
}

// Board mode: the view, its outline pane and its heading list take it, the view the board
// style; leaving it takes it from all three and gives the file's own style back. A file left in
// board mode opens in it again, with its side pane; one taken out of it opens plain.
TEST_F(TabCmdTest, BoardModeOnAndOff) {
    const std::string p = file("m.txt", "first\r\nsecond\r\n");
    HWND w = open(p);
    EDITFRAME* f = editframe_of(w);
    HVIEW v = view(w);
    HWND tab = frame_viewwnd(f);
    auto style_is_board = [&] {
        RECID id{};
        return v->stylechoice && rec_getrecid(v->stylechoice, 551952347, &id) &&
               std::memcmp(&id, &preset_view_board_id, sizeof id) == 0;
    };
    EXPECT_EQ(frame_view_cmd(f, v, 25771153, 0), 1);
    mac_drain_queue();
    EXPECT_EQ(view_get_info(v, 4061020), 1);
    EXPECT_TRUE(style_is_board());
    HVIEW side = tab_child(tab, 30202), heads = tab_child(tab, 30199);
    ASSERT_NE(side, nullptr);
    ASSERT_NE(heads, nullptr);
    EXPECT_EQ(outline_pane_state(side), 716494u);
    EXPECT_EQ(view_get_info(side, 4061020), 1);
    EXPECT_EQ(view_get_info(heads, 4061020), 1);

    EXPECT_EQ(frame_view_cmd(f, v, 309495726, 0), 1);
    mac_drain_queue();
    EXPECT_EQ(view_get_info(v, 4061020), 0);
    EXPECT_FALSE(style_is_board());
    EXPECT_EQ(view_get_info(side, 4061020), 0);
    EXPECT_EQ(view_get_info(heads, 4061020), 0);
    close_tab(w);

    w = open(p);
    f = editframe_of(w);
    v = view(w);
    EXPECT_EQ(view_get_info(v, 4061020), 0);
    EXPECT_EQ(frame_view_cmd(f, v, 25771153, 0), 1);
    mac_drain_queue();
    close_tab(w);

    w = open(p);
    for (int i = 0; i < 3; i++) mac_drain_queue();
    v = view(w);
    EXPECT_EQ(view_get_info(v, 4061020), 1);
    EXPECT_TRUE(style_is_board());
    HVIEW again = tab_child(frame_viewwnd(editframe_of(w)), 30202);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(outline_pane_state(again), 716494u);
    EXPECT_EQ(read(p), "first\r\nsecond\r\n");
}

// An empty HTML text gets the page skeleton and a line end after it, with no undo step and
// still unmodified; a modified one stays modified; one that has its html tag is left alone.
// The work-text row makes the text a work text once.
TEST_F(TabCmdTest, HtmlHeaderAndWorkText) {
    struct Case {
        const char* name;
        std::string bytes;
        bool modified;
        bool made;
    };
    const Case cases[] = {
        {"empty", "", false, true},
        {"modified", "", true, true},
        {"has its html tag", "<html>\r\n</html>\r\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = open(file("h.htm", c.bytes));
        HVIEW v = view(w);
        HTEXT t = v->text;
        t->dockind = 1;
        if (c.modified) t->modified = 1;
        EXPECT_EQ(frame_view_cmd(editframe_of(w), v, 17736644, 0), 1);
        const std::string now(text_cstr(t), size_t(text_len(t)));
        if (c.made) {
            EXPECT_EQ(now.rfind("<html>", 0), 0u) << now;
            EXPECT_NE(now.find("</html>"), std::string::npos) << now;
            EXPECT_EQ(now.substr(now.size() - 2), "\r\n") << now;
        } else {
            EXPECT_EQ(now, c.bytes);
        }
        EXPECT_EQ(t->modified != 0, c.modified);
        CallWindowProc(w, WM_CLOSE, 0, FCM_SILENT, 0);
        mac_drain_queue();
    }
    HWND w = open(file("k.txt"));
    HVIEW v = view(w);
    EXPECT_EQ(tobj_propgetint(v->text, TP_WORK), 0);
    EXPECT_EQ(frame_view_cmd(editframe_of(w), v, 2618035423u, 0), 1);
    EXPECT_NE(tobj_propgetint(v->text, TP_WORK), 0);
}

}  // namespace
