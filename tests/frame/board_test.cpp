// The board on a configuration folder of the test's own: the user's board path kept with
// ".mem" and made when missing, the default board, entries appended through a window that
// shows the board or into the file in the file's own code, one board frame only, the code
// guess without a dialog for an empty text, and board mode on a view.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/datetime.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "edit/viewinfo.h"
#include "frame/app.h"
#include "frame/board.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "settings/cfgsys.h"
#include "text/save.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "tests/cp932.h"
#include "tests/frame/framelistfixture.h"
#include "ui/hooks.h"
#include "ui/window.h"
#include "tests/openlog.h"

using namespace frametest;
using filetest::read_file;
using filetest::write_file;

namespace {

// A frame window that shows one path and keeps the string commands it is given.
struct Shows {
    std::string path;
    std::vector<std::pair<uint32_t, std::string>> strcmds;
};
int64_t shows_hook(HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) {
    auto* s = static_cast<Shows*>(data);
    if (msg == WM_STRCMD) {
        s->strcmds.emplace_back(uint32_t(wp), reinterpret_cast<const char*>(lp));
        return 1;
    }
    if (msg != WM_GETVAL) return 0;
    if (wp == APPQ_ISKIND) return lp == APPK_TEXT_ANY ? 2 : 0;
    if (wp == APPQ_SHOWS || wp == APPQ_SHOWS_SELECT) return s->path == reinterpret_cast<const char*>(lp) ? 2 : 0;
    return 0;
}

class Board : public FrameListTest {
protected:
    void SetUp() override {
        FrameListTest::SetUp();
        open_calls_clear();
        open_answer(nullptr);
        board_forget();
        win_trace_clear();
    }
    void TearDown() override {
        board_forget();
        open_calls_clear();
        FrameListTest::TearDown();
    }
    static void set_user_path(const std::string& p) {
        HTEXT r = cfg_sys_record();
        ASSERT_NE(r, nullptr);
        rec_settext(r, BOARD_KEY, p.c_str());
        text_saveifdirty(r);
        text_free(r);
        board_forget();
    }
    static std::string stored_path() {
        HTEXT r = cfg_sys_record();
        char* v = r ? rec_getdup(r, BOARD_KEY) : nullptr;
        std::string s = v ? v : "<none>";
        mem_free(v);
        text_free(r);
        return s;
    }
};

TEST_F(Board, UserPathKeepsMemExtensionAndIsMade) {
    const std::string ext_set = testcp932::from_utf8("標準のボードファイルの拡張子を.memにセットしました");
    const std::string fallback = testcp932::from_utf8("標準のボードファイルを使用します");
    struct Case {
        const char* what;
        std::string given, want, stored;
        bool ext_trace, fallback_trace;
    } cases[] = {
        {"a .txt path becomes .mem, made empty", dir + "/notes.txt", dir + "/notes.mem", dir + "/notes.mem", true, false},
        {"a missing .mem file is made", dir + "/b.mem", dir + "/b.mem", dir + "/b.mem", false, false},
        {"a folder that is missing: the default board", dir + "/no/such/c.mem", BOARD_DEFAULT_PATH,
         dir + "/no/such/c.mem", false, true},
    };
    for (const Case& c : cases) {
        win_trace_clear();
        set_user_path(c.given);
        EXPECT_EQ(std::string(board_path()), c.want) << c.what;
        EXPECT_EQ(stored_path(), c.stored) << c.what;
        if (c.want != BOARD_DEFAULT_PATH) {
            EXPECT_TRUE(std::filesystem::is_regular_file(c.want)) << c.what;
            EXPECT_EQ(read_file(c.want), "") << c.what;
        }
        const std::string tr = win_trace_contents();
        EXPECT_EQ(tr.find(ext_set) != std::string::npos, c.ext_trace) << c.what << ": " << tr;
        EXPECT_EQ(tr.find(fallback) != std::string::npos, c.fallback_trace) << c.what << ": " << tr;
    }
    // An existing board keeps its bytes; the path is cached until forgotten.
    write_file(dir + "/d.mem", "keep\r\n");
    set_user_path(dir + "/d.mem");
    EXPECT_EQ(std::string(board_path()), dir + "/d.mem");
    set_user_path(dir + "/e.mem");
    EXPECT_EQ(std::string(board_path()), dir + "/e.mem");
    EXPECT_EQ(read_file(dir + "/d.mem"), "keep\r\n");
}

TEST_F(Board, NoUserPathGivesTheDefaultBoard) {
    EXPECT_STREQ(board_path(), "qkcfg://qkmemo.mem");
    EXPECT_EQ(win_trace_contents(), "");
}

TEST_F(Board, AppendIntoTheFileKeepsItsCode) {
    const std::string path = dir + "/memo.mem";
    write_file(path, "\xE3\x83\xA1\xE3\x83\xA2\n");  // "メモ" in UTF-8 with LF
    set_user_path(path);
    const std::string entry = testcp932::from_utf8("件名\r\n本文\r\n.見出し");
    EXPECT_EQ(board_append(entry.c_str()), 1);
    // The first item brings "未整理" at the base level; the entry's heading lines are neutralised.
    // The board's type stamps the item with the creation and edit dates, two-digit years.
    SYSTEMTIME st{};
    GetLocalTime(&st);
    char d[16];
    std::snprintf(d, sizeof d, "%02u%02u%02u", unsigned(st.wYear % 100), unsigned(st.wMonth), unsigned(st.wDay));
    const std::string stamp = std::string(":") + d + ":" + d;
    EXPECT_EQ(read_file(path), "メモ\n..未整理\n...件名" + stamp + "\n本文\n .見出し\n");
    // The next one goes right under it.
    EXPECT_EQ(board_append(testcp932::from_utf8("次").c_str()), 1);
    EXPECT_EQ(read_file(path), "メモ\n..未整理\n...次" + stamp + "\n...件名" + stamp + "\n本文\n .見出し\n");
}

namespace {

HTEXT board_text(const std::string& utf8) {
    const std::string s = testcp932::from_utf8(utf8);
    HTEXT t = text_newdoc();
    text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    text_rewind(t);
    return t;
}
std::string board_utf8(HTEXT t) { return testcp932::to_utf8(std::string(text_cstr(t), size_t(text_len(t)))); }

}  // namespace

TEST_F(Board, ItemsGoUnderUnsortedAndToTheTrash) {
    // A stamped "未整理" is found as it stands.
    HTEXT t = board_text("..未整理:201230:201230\n...old\n..ごみ箱\n...gone\n");
    EXPECT_EQ(board_base_level(t), 2);
    EXPECT_EQ(board_append_item(t, testcp932::from_utf8("new").c_str()), 1);
    EXPECT_EQ(board_utf8(t), "..未整理:201230:201230\n...new\n...old\n..ごみ箱\n...gone\n");
    // Trashing an item moves it under "ごみ箱" at the item level.
    HVIEW v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->text = t;
    text_setcur(t, int64_t(testcp932::from_utf8("..未整理:201230:201230\n...new\n").size()));
    EXPECT_EQ(board_trash(v, nullptr), 1);
    EXPECT_EQ(board_utf8(t), "..未整理:201230:201230\n...new\n..ごみ箱\n...old\n...gone\n");
    EXPECT_GE(text_getcur(t), 0);
    EXPECT_LE(text_getcur(t), text_len(t));
    // One already in the trash is deleted for good.
    text_setcur(t, int64_t(testcp932::from_utf8("..未整理:201230:201230\n...new\n..ごみ箱\n...old\n").size()));
    EXPECT_EQ(board_trash(v, nullptr), 1);
    EXPECT_EQ(board_utf8(t), "..未整理:201230:201230\n...new\n..ごみ箱\n...old\n");
    // A trash above the block: the copy goes in first, the block then goes from further down.
    HTEXT up = board_text("..ごみ箱\n...gone\n..未整理\n...old\nbody\n...keep\n");
    v->text = up;
    text_setcur(up, int64_t(testcp932::from_utf8("..ごみ箱\n...gone\n..未整理\n").size()));
    EXPECT_EQ(board_trash(v, nullptr), 1);
    EXPECT_EQ(board_utf8(up), "..ごみ箱\n...old\nbody\n...gone\n..未整理\n...keep\n");
    EXPECT_EQ(text_getcur(up), int64_t(testcp932::from_utf8("..ごみ箱\n...old\nbody\n...gone\n..未整理\n").size()));
    text_free(up);
    // Outside any heading nothing goes.
    HTEXT plain = board_text("text\n");
    v->text = plain;
    text_rewind(plain);
    EXPECT_EQ(board_trash(v, nullptr), 0);
    EXPECT_EQ(board_utf8(plain), "text\n");
    mem_free(v);
    text_free(plain);
    text_free(t);
}

TEST_F(Board, MissingTopHeadingsAreAdded) {
    HTEXT t = board_text("first\nnote");
    EXPECT_EQ(board_find_or_add_top(t, testcp932::from_utf8("ごみ箱").c_str()), 1);
    EXPECT_EQ(board_utf8(t), "first\nnote\n..ごみ箱\n");
    EXPECT_EQ(text_getcur(t), text_len(t));
    // A title that only starts with the name is another heading.
    HTEXT u = board_text("..未整理メモ\n");
    board_find_or_add_top(u, testcp932::from_utf8("未整理").c_str());
    EXPECT_EQ(board_utf8(u), "..未整理メモ\n..未整理\n");
    text_free(u);
    text_free(t);
}

TEST_F(Board, AppendWithoutABoardFileFails) {
    set_user_path("");
    EXPECT_EQ(board_append("x"), 0);  // the default board was never made
}

TEST_F(Board, AppendGoesToTheWindowShowingTheBoard) {
    const std::string path = dir + "/memo.mem";
    write_file(path, "old\r\n");
    set_user_path(path);
    Shows s{path, {}};
    EDITFRAME* f = make_frame();
    win_hook_add(f->window, shows_hook, &s);
    EXPECT_EQ(board_append("new entry"), 1);
    pf::headless()->pump();
    ASSERT_EQ(s.strcmds.size(), 1u);
    EXPECT_EQ(s.strcmds[0].first, BOARD_APPEND_CMD);
    EXPECT_EQ(s.strcmds[0].second, "new entry");
    EXPECT_EQ(read_file(path), "old\r\n") << "the file is the window's matter";
}

TEST_F(Board, OpeningTheBoardTwiceMakesOneFrame) {
    const std::string path = dir + "/memo.mem";
    set_user_path(path);
    EDITFRAME* opened = make_frame();
    open_answer(opened->window);  // the opener's frame, without making one
    EXPECT_EQ(board_open(nullptr), opened->window);
    open_answer(nullptr);
    EXPECT_EQ(std::string(open_calls()), "frame_open_kind:" + path + ",12\n");
    // Now a window shows it: nothing more is opened.
    Shows s{path, {}};
    win_hook_add(opened->window, shows_hook, &s);
    open_calls_clear();
    EXPECT_EQ(board_open(nullptr), nullptr);
    EXPECT_EQ(board_open(path.c_str()), nullptr);
    EXPECT_EQ(std::string(open_calls()), "");
}

TEST_F(Board, CodeGuess) {
    HTEXT empty = text_new();
    EXPECT_EQ(text_code_guess(empty, TCG_ASK), 0u);  // an empty text never opens the dialog
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    text_free(empty);
    HTEXT utf8 = text_newstr("\xE3\x83\xA1\xE3\x83\xA2\xE3\x81\xA7\xE3\x81\x99");
    EXPECT_EQ(text_code_guess(utf8, 0), uint32_t(CODE_UTF));
    text_free(utf8);
    EXPECT_EQ(text_code_guess(nullptr, TCG_ASK), 0u);
}

TEST_F(Board, BoardModeOnTheView) {
    EDITFRAME* f = make_frame();
    HWND tab = add_tab(f, 0, dir + "/m.mem");
    HVIEW v = tab_view(tab);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(view_get_info(v, BOARD_KEY), 0);
    frame_board_set(f, v, 0);
    EXPECT_EQ(view_get_info(v, BOARD_KEY), 1);
}

}  // namespace
