// Opening documents into frames: the choice of the frame (".mem" files, the first document frame
// in window order, a single-document frame given, never reusing), a missing file, texts
// restored from auto-save images (good, wrong format, cut short, a header past the end), two
// names that differ in case only, the Open command's empty tab, the tab walk, the one-document
// frame and moving a text between frames.
#include "frame/frameopen.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/path.h"
#include "text/recfield.h"
#include "edit/vcmdfile.h"
#include "frame/appcmd.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/undo.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "tests/base/tmphome.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

class FrameOpenTest : public LiveUiTest {
protected:
    fs::path root;
    std::vector<std::string> boxes;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("fo");
        ASSERT_FALSE(root.empty());
        frame_set_pending_placement(nullptr);
        msgbox_capture(&boxes);
        tab_settings.keep_window = 1;
    }
    void TearDown() override {
        frame_set_open_running(0);
        msgbox_capture(nullptr);
        for (int i = 0; editframe_list && i < 100; i++) DestroyWindow(editframe_list->window);
        EXPECT_EQ(editframe_list, nullptr);
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static HWND tabbar(HWND frame) { return GetDlgItem(frame, ID_TABPANE); }
    static int tabs(HWND frame) { return int(tab_op(tabbar(frame), TABOP_COUNT)); }
    static HTEXT current_text(HWND frame) {
        HWND tab = reinterpret_cast<HWND>(tab_op(tabbar(frame), TABOP_FIRST));
        HVIEW v = tab ? tab_view(tab) : nullptr;
        return v ? v->text : nullptr;
    }
    static std::string content(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : ""; }
    // The main view anywhere below the window.
    static HVIEW main_view(HWND w) {
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (HVIEW v = view_of_window(c); v && v->ctrlid == ID_MAINVIEW) return v;
            if (HVIEW v = main_view(c)) return v;
        }
        return nullptr;
    }
    static int frames() {
        int n = 0;
        for (EDITFRAME* f = editframe_list; f; f = f->next) n++;
        return n;
    }
};

// An auto-save image block: the 64-bit length, then "n" CR LF, the header of n bytes and the
// content.
std::string image(const std::string& header, const std::string& content, int64_t n = -1) {
    std::string img = std::to_string(n < 0 ? int64_t(header.size()) : n) + "\r\n" + header + content;
    const uint64_t len = img.size();
    return std::string(reinterpret_cast<const char*>(&len), sizeof len) + img;
}

std::string header(int format, int undolen = 0) {
    HTEXT h = text_new();
    rec_setint(h, 28710, format);
    rec_setint(h, 238808, 1);
    rec_setint(h, 438, 2);
    rec_setint(h, 2239401728u, 7);
    rec_settext(h, 970050352, "memo");
    if (undolen) rec_setint(h, 998079, undolen);
    std::string s(text_cstr(h), size_t(text_len(h)));
    text_free(h);
    return s;
}

TEST_F(FrameOpenTest, WhereADocumentGoes) {
    const std::string a = file("a.txt", "a\r\n"), b = file("b.txt", "b\r\n"), c = file("c.txt", "c\r\n");
    // No frame at all: a new document frame with one tab.
    HWND w = frame_open_text(a.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EDITFRAME* f = frame_find(w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, FK_DOCUMENT);
    EXPECT_EQ(tabs(w), 1);
    EXPECT_EQ(content(current_text(w)), "a\r\n");

    // The active window is no document frame: the first document frame takes the tab, and is
    // marked as one whose start-up already ran.
    EDITFRAME* single = frame_create(FK_SINGLE);
    SetForegroundWindow(single->window);
    EXPECT_EQ(frame_open_text(b.c_str(), 0, nullptr, nullptr), w);
    EXPECT_EQ(tabs(w), 2);
    EXPECT_TRUE(win_get_framerec(w)->flags3 & FI3_OPENED_EARLY);

    // A single-document frame given: nothing opens.
    const int before = frames();
    EXPECT_EQ(frame_open_text(c.c_str(), 0, single->window, nullptr), nullptr);
    EXPECT_EQ(frames(), before);

    // Never reuse (0x200), and ".mem" files: a new frame each time.
    HWND n = frame_open_text(c.c_str(), FOT_NEW_FRAME, nullptr, nullptr);
    EXPECT_NE(n, nullptr);
    EXPECT_NE(n, w);
    EXPECT_EQ(current_text(n)->recform, 0u);
    // A record document.
    HWND r = frame_open_text(c.c_str(), FOT_RECORD | FOT_NEW_FRAME, nullptr, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(current_text(r)->recform, 1u);
    SetForegroundWindow(w);
    const std::string memo = file("board.MEM", "memo\r\n");
    HWND m = frame_open_text(memo.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m, w);
    EXPECT_EQ(frame_find(m)->kind, FK_DOCUMENT);
    EXPECT_EQ(frame_get(m, FRAME_PROP_SINGLE), 1);
    EXPECT_EQ(tabs(w), 2);
    // The board frame takes no tabs: given as the window, it opens nothing.
    EXPECT_EQ(frame_open_text(a.c_str(), 0, m, nullptr), nullptr);
}

TEST_F(FrameOpenTest, FailedLoadDestroysTheTabKeepsTheFrame) {
    const std::string a = file("a.txt", "a\r\n");
    HWND w = frame_open_text(a.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // A folder cannot be read as a file.
    fs::create_directories(root / "folder.txt");
    const std::string bad = (root / "folder.txt").string();
    EXPECT_EQ(frame_open_text(bad.c_str(), 0, w, nullptr), nullptr);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(tabs(w), 1);
    EXPECT_EQ(content(current_text(w)), "a\r\n");
    // A frame made for it stays, without the tab.
    const int before = frames();
    EXPECT_EQ(frame_open_text(bad.c_str(), FOT_NEW_FRAME, nullptr, nullptr), nullptr);
    EXPECT_EQ(frames(), before + 1);
    EXPECT_TRUE(IsWindow(editframe_list->window));
    EXPECT_EQ(tabs(editframe_list->window), 0);
    // 1 GB or more goes through the partial-load dialog before anything is read; a dialog
    // left unanswered cancels the opening.
    const std::string huge = (root / "huge.txt").string();
    std::ofstream(huge).close();
    fs::resize_file(huge, uintmax_t(1) << 30);
    boxes.clear();
    EXPECT_EQ(frame_open_text(huge.c_str(), 0, w, nullptr), nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(tabs(w), 1);
    // Without the check the name is only attached: nothing is read.
    EXPECT_EQ(frame_open_text(huge.c_str(), FOT_NOCHECK, w, nullptr), w);
    EXPECT_EQ(text_len(current_text(w)), 0);
    DestroyWindow(reinterpret_cast<HWND>(tab_op(tabbar(w), TABOP_FIRST)));
    tab_op(tabbar(w), TABOP_REFRESH);
    // A file that does not exist yet is a new empty document under its name.
    const std::string fresh = (root / "new.txt").string();
    EXPECT_EQ(frame_open_text(fresh.c_str(), 0, w, nullptr), w);
    EXPECT_EQ(tabs(w), 2);
    EXPECT_EQ(content(current_text(w)), "");
    EXPECT_STREQ(current_text(w)->filename, fresh.c_str());
}

TEST_F(FrameOpenTest, RestoreFromImages) {
    HWND w = frame_open_text(nullptr, 0, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // Good: the header's fields go to the text, the header and the undo tail are cut off.
    const std::string good = image(header(100, 4), "hello\r\nUNDO");
    EXPECT_EQ(frame_image_fits(good.data(), good.size()), 1);
    EXPECT_EQ(frame_image_fits(good.data(), good.size() - 1), 0);
    EXPECT_EQ(frame_open_text(nullptr, 0, w, good.data()), w);
    EXPECT_EQ(tabs(w), 2);
    HTEXT t = current_text(w);
    EXPECT_EQ(content(t), "hello\r\n");
    EXPECT_EQ(t->modified, 1u);
    EXPECT_EQ(t->newline, 2u);
    EXPECT_EQ(t->untitled, 7);
    // Field 970050352 is the document's password: kept as such, never shown as a name.
    ASSERT_NE(t->password, nullptr);
    EXPECT_STREQ(t->password, "memo");
    EXPECT_TRUE(t->namebuf == nullptr || std::string(t->namebuf).find("memo") == std::string::npos);

    struct Bad {
        const char* what;
        std::string img;
    } bad[] = {
        {"format not 100", image(header(99), "x")},
        {"no format at all", image("", "x")},
        {"header cut short", image(header(100).substr(0, 3), "x", int64_t(header(100).size()) + 50)},
        {"n past the end", image(header(100), "x", 1 << 20)},
        {"undo longer than the content", image(header(100, 40), "short")},
    };
    for (const Bad& c : bad) {
        EXPECT_EQ(frame_open_text(nullptr, 0, w, c.img.data()), nullptr) << c.what;
        EXPECT_EQ(tabs(w), 2) << c.what;
    }
}

// Every road into an editor frame gives the document an undo log: an edit is undone and redone
// by the view's commands, for a file in a tab, a file in a one-document frame, a new untitled
// text and a text restored from an auto-save image.
TEST_F(FrameOpenTest, OpenedDocumentsCanBeUndone) {
    const std::string a = file("a.txt", "a\r\n"), b = file("b.txt", "b\r\n");
    HWND w = frame_open_text(a.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    HVIEW in_tab = tab_view(reinterpret_cast<HWND>(tab_op(tabbar(w), TABOP_FIRST)));
    HVIEW single = main_view(frame_open_single(b.c_str(), 0));
    ASSERT_EQ(frame_open_text(nullptr, 0, w, nullptr), w);
    HVIEW untitled = tab_view(reinterpret_cast<HWND>(tab_op(tabbar(w), TABOP_FIRST)));
    const std::string img = image(header(100), "kept\r\n");
    ASSERT_EQ(frame_open_text(nullptr, 0, w, img.data()), w);
    HVIEW restored = tab_view(reinterpret_cast<HWND>(tab_op(tabbar(w), TABOP_FIRST)));
    struct Case {
        const char* what;
        HVIEW v;
        std::string before;
    } cases[] = {{"a file in a tab", in_tab, "a\r\n"},
                 {"a one-document frame", single, "b\r\n"},
                 {"an untitled text", untitled, ""},
                 {"an auto-save image", restored, "kept\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.v, nullptr);
        HTEXT t = c.v->text;
        ASSERT_NE(t->undo, nullptr);
        EXPECT_EQ(content(t), c.before);
        // The image's own content is where the document starts: it is no step to undo.
        EXPECT_EQ(undo_can(t, 0), 0);
        undo_group(t, 0);
        text_setcur(t, text_len(t));
        text_insert(t, "XY", TI_BYTES | 2);
        undo_group(t, 1);
        SendMessage(c.v->hwnd, WM_DOCOMMAND, VCMD_UNDO, 0);
        EXPECT_EQ(content(t), c.before);
        SendMessage(c.v->hwnd, WM_DOCOMMAND, VCMD_REDO, 0);
        EXPECT_EQ(content(t), c.before + "XY");
    }
}

TEST_F(FrameOpenTest, NamesDifferingInCaseAreTwoTabs) {
    fs::create_directories(root / "t");
    const std::string lower = file("t/Readme", "lower\r\n"), upper = file("t/README", "upper\r\n");
    HWND w = frame_open_text(lower.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(frame_open_text(upper.c_str(), 0, w, nullptr), w);
    EXPECT_EQ(tabs(w), 2);
    HTEXT found = nullptr;
    EXPECT_EQ(frame_tab_walk(w, FTW_TEXT, lower.c_str(), &found), 1);
    EXPECT_EQ(content(found), "lower\r\n");
    EXPECT_EQ(frame_tab_walk(w, FTW_TEXT, upper.c_str(), &found), 1);
    EXPECT_EQ(content(found), "upper\r\n");
    EXPECT_EQ(frame_tab_walk(w, FTW_TEXT, (root / "t/readme").c_str(), &found), 0);
    EXPECT_NE(frame_tab_walk(w, FTW_VIEWWND, upper.c_str(), nullptr), 0);
    EXPECT_EQ(frame_tab_walk(w, FTW_COUNT, nullptr, nullptr), 2);
    // Every text has a file: no untitled number.
    EXPECT_EQ(frame_tab_walk(w, FTW_MAX_UNTITLED, nullptr, nullptr), 0);
    HWND u = frame_open_text(nullptr, 0, w, nullptr);
    ASSERT_EQ(u, w);
    current_text(w)->untitled = 3;
    EXPECT_EQ(frame_tab_walk(w, FTW_MAX_UNTITLED, nullptr, nullptr), 3);
}

int64_t catch_close(HWND, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    if (msg != WM_CHILDCMD || wparam != 793202995) return 0;
    *static_cast<int64_t*>(data) = lparam;
    return 1;
}

TEST_F(FrameOpenTest, OpenCommandReplacesTheEmptyTab) {
    const std::string a = file("a.txt", "a\r\n"), b = file("b.txt", "b\r\n");
    HWND w = frame_open_text(nullptr, 0, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    SetForegroundWindow(w);
    HWND empty_view = tab_view(reinterpret_cast<HWND>(tab_op(tabbar(w), TABOP_FIRST)))->hwnd;
    int64_t closed = 0;
    win_hook_add(w, catch_close, &closed);

    // Not during the Open command, nor from a restore: the empty tab stays.
    EXPECT_EQ(frame_open_text(a.c_str(), 0, nullptr, nullptr), w);
    mac_drain_queue();
    EXPECT_EQ(closed, 0);
    frame_set_open_running(1);
    const std::string img = image(header(100), "x");
    EXPECT_EQ(frame_open_text(a.c_str(), FOT_NOCHECK, w, img.data()), w);
    mac_drain_queue();
    EXPECT_EQ(closed, 0);
    // A tab with text is no empty tab.
    EXPECT_EQ(frame_open_text(b.c_str(), 0, nullptr, nullptr), w);
    mac_drain_queue();
    EXPECT_EQ(closed, 0);
    // The Open command on the empty untitled tab: its close is requested.
    frame_activate_tab(w, GetParent(empty_view));
    EXPECT_EQ(frame_open_text(b.c_str(), 0, nullptr, nullptr), w);
    mac_drain_queue();
    EXPECT_EQ(closed, reinterpret_cast<int64_t>(empty_view));
}

TEST_F(FrameOpenTest, ALaunchLineOpeningAFileReplacesTheEmptyTab) {
    const std::string a = file("a.txt", "a\r\n");
    HWND w = frame_open_text(nullptr, 0, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    SetForegroundWindow(w);
    HWND empty_view = tab_view(reinterpret_cast<HWND>(tab_op(tabbar(w), TABOP_FIRST)))->hwnd;
    int64_t closed = 0;
    win_hook_add(w, catch_close, &closed);
    HTEXT line = text_newstr(("\"" + a + "\"").c_str());
    ASSERT_EQ(app_run_cmdline(line), 1);
    text_free(line);
    EXPECT_EQ(frame_open_running(), 0);  // only while the line ran
    mac_drain_queue();
    EXPECT_EQ(closed, reinterpret_cast<int64_t>(empty_view));
    EXPECT_EQ(frames(), 1);
}

TEST_F(FrameOpenTest, OneDocumentFrameAndShownTexts) {
    const std::string a = file("a.txt", "a\r\n");
    HWND s = frame_open_single(a.c_str(), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(frame_find(s)->kind, FK_SINGLE);
    EXPECT_FALSE(frame_find(s)->flags & EF_VIEWER_NO_START);
    HVIEW sv = main_view(s);
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(content(sv->text), "a\r\n");
    // A failed load closes the new frame again.
    const int before = frames();
    EXPECT_EQ(frame_open_single(root.c_str(), FK_SECONDARY), nullptr);
    EXPECT_EQ(frames(), before);

    // A loaded text in a new tab of a document frame, then moved into another frame.
    HWND d = frame_open_text(nullptr, 0, nullptr, nullptr);
    HTEXT t = text_newbigdoc();
    text_addbytes(t, "moved", 5);
    EXPECT_EQ(frame_show_text(t, d, 0, nullptr), d);
    text_free(t);
    EXPECT_EQ(tabs(d), 2);
    HWND other = frame_open_text(nullptr, FOT_NEW_FRAME, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(frame_merge_into(d, d), 0);
    EXPECT_EQ(frame_merge_into(d, other), 1);
    EXPECT_FALSE(IsWindow(d));
    EXPECT_EQ(tabs(other), 2);
    EXPECT_EQ(content(current_text(other)), "moved");
    EXPECT_FALSE(current_text(other)->b32 & 0x2);

    // The viewer and the secondary window: frames of their kinds around the text.
    HTEXT u = text_newbigdoc();
    HWND viewer = frame_open_viewer(u);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(frame_find(viewer)->kind, FK_VIEWER);
    EXPECT_TRUE(frame_find(viewer)->flags & EF_VIEWER_NO_START);
    HVIEW wv = nullptr;
    HWND second = frame_open_window(u, &wv);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(frame_find(second)->kind, FK_SECONDARY);
    ASSERT_NE(wv, nullptr);
    EXPECT_EQ(wv->text, u);
    text_free(u);
    EXPECT_EQ(frame_open_window(nullptr), nullptr);
}

}  // namespace
