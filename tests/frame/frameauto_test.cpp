// The auto-save of a frame's tabs on the headless clock, with real frames opened from files and
// the frame's calls (a change of a tab's text, the periodic step, the close) made by the test;
// restoring a document from its stored copy through the chooser, answered by scripted keys.
#include "frame/frameauto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "frame/editframe.h"
#include "frame/framecmd.h"
#include "frame/framelist.h"
#include "mail/filer.h"
#include "mail/mbxline.h"
#include "frame/frameopen.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "tests/base/tmphome.h"
#include "tests/cp932.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/load.h"
#include "text/undo.h"
#include "ui/autosave.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

constexpr uint32_t kChange = 238808, kTick = 34029270, kClose = 5618849;

class FrameAutoTest : public LiveUiTest {
protected:
    fs::path root, box;
    std::vector<std::string> boxes;
    uint8_t oldinterval = 0;
    int oldsize = 0;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("fa");
        ASSERT_FALSE(root.empty());
        HTEXT c = cfg_folder_current();
        ASSERT_NE(c, nullptr);
        box = fs::path(std::string(text_cstr(c), size_t(text_len(c)))) / "autosave.mbx";
        text_free(c);
        frame_set_pending_placement(nullptr);
        msgbox_capture(&boxes);
        tab_settings.keep_window = 1;
        oldinterval = cfg_prefs.asave;
        cfg_prefs.asave = 1;  // 10 seconds
        oldsize = autosave_set_size_option(0);
        h().advance(1000);
    }
    void TearDown() override {
        autosave_set_size_option(oldsize);
        cfg_prefs.asave = oldinterval;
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
    // The current tab of a document frame.
    static HWND tab_of(EDITFRAME* f) {
        HWND bar = f ? GetDlgItem(f->window, ID_TABPANE) : nullptr;
        return bar ? reinterpret_cast<HWND>(tab_op(bar, TABOP_FIRST)) : nullptr;
    }
    static HVIEW view_of(HWND tab) {
        HWND w = tab ? GetDlgItem(tab, ID_MAINVIEW) : nullptr;
        return w ? view_of_window(w) : nullptr;
    }
    // The document goes without its undo log unless asked: without one it keeps no backup
    // generations, so its copies go to the auto-save mailbox these tests look at.
    static EDITFRAME* open(const std::string& path, HWND into = nullptr, bool undo = false) {
        HWND w = frame_open_text(path.c_str(), 0, into, nullptr);
        EXPECT_NE(w, nullptr) << path;
        EDITFRAME* f = w ? frame_find(w) : nullptr;
        if (HVIEW v = f ? view_of(tab_of(f)) : nullptr; v && !undo) undo_disable(v->text);
        return f;
    }
    static TABVIEWDATA* data_of(HWND tab) { return tabview_get_data(view_of(tab)); }
    static std::string content(HTEXT t) {
        std::string s;
        if (!t) return s;
        int64_t pc[4];
        int k = text_splitrange(t, 0, text_len(t), pc);
        for (int i = 0; i < k; i++) s.append(t->buf + pc[2 * i], size_t(pc[2 * i + 1] - pc[2 * i]));
        return s;
    }
    // Typing at the end of the tab's text, then the change the frame passes on.
    static int type(EDITFRAME* f, HWND tab, const std::string& s) {
        HTEXT t = view_of(tab)->text;
        text_setcur(t, text_len(t));
        text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
        return tab_autosave(f, tab, kChange);
    }
    std::vector<fs::path> messages() {
        std::vector<fs::path> v;
        if (fs::exists(box))
            for (const auto& e : fs::directory_iterator(box))
                if (e.path().extension() == ".mbf") v.push_back(e.path());
        std::sort(v.begin(), v.end());
        return v;
    }
    static std::string body_of(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t e = s.find("\r\n\r\n");
        return e == std::string::npos ? std::string() : s.substr(e + 4);
    }
    // Stores the tab's text as the periodic step does once the interval has passed.
    void store(EDITFRAME* f) {
        h().advance(11000);
        frame_autosave_tabs(f);
    }
};

// Typing within the interval stores nothing; the first step after a quiet interval stores the
// whole text once; later steps without a change store nothing more.
TEST_F(FrameAutoTest, CopyOnlyAfterAQuietInterval) {
    EDITFRAME* f = open(file("a.txt", "line one\r\n"));
    ASSERT_NE(f, nullptr);
    HWND tab = tab_of(f);
    ASSERT_NE(data_of(tab), nullptr);
    for (int i = 0; i < 8; i++) {
        type(f, tab, "x");
        h().advance(4000);
        frame_autosave_tabs(f);
    }
    EXPECT_TRUE(messages().empty()) << "stored while typing";
    ASSERT_NE(data_of(tab)->autosave, nullptr);
    store(f);
    auto m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(body_of(m[0]), "line one\r\nxxxxxxxx");
    fs::file_time_type stamp = fs::last_write_time(m[0]);
    store(f);
    EXPECT_EQ(messages(), m);
    EXPECT_EQ(fs::last_write_time(m[0]), stamp);
    // The file itself is untouched.
    std::ifstream in(root / "a.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "line one\r\n");
}

// The periodic step reaches every tab of the frame, and the single text pane of a frame without
// tabs.
TEST_F(FrameAutoTest, StepReachesEveryTab) {
    EDITFRAME* f = open(file("a.txt", "a\r\n"));
    ASSERT_NE(f, nullptr);
    HWND ta = tab_of(f);
    ASSERT_EQ(open(file("b.txt", "b\r\n"), f->window), f);
    HWND tb = tab_of(f);
    ASSERT_NE(ta, tb);
    type(f, ta, "1");
    type(f, tb, "2");
    store(f);
    auto m = messages();
    ASSERT_EQ(m.size(), 2u);
    std::vector<std::string> bodies{body_of(m[0]), body_of(m[1])};
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (std::vector<std::string>{"a\r\n1", "b\r\n2"}));

    HWND sw = frame_open_single(file("s.txt", "s\r\n").c_str(), 0);
    EDITFRAME* s = frame_find(sw);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s, f);
    HWND pane = GetDlgItem(s->window, ID_TEXTPANE);
    ASSERT_NE(pane, nullptr);
    undo_disable(view_of(pane)->text);
    type(s, pane, "3");
    store(s);
    ASSERT_EQ(messages().size(), 3u);
    frame_autosave_tabs(nullptr);
}

// The size limit: a text above it gets no auto-save record and no copy, and its size in MiB is
// the answer; 0 in the options gives 5, a negative limit turns the test off; a window onto part
// of a file is never copied.
TEST_F(FrameAutoTest, SizeLimitAndPartialWindows) {
    struct Case {
        int option, limit;
    };
    for (Case c : {Case{0, 5}, Case{3, 3}, Case{-1, -1}, Case{12, 12}}) {
        autosave_set_size_option(c.option);
        EXPECT_EQ(autosave_limit_mb(), c.limit) << c.option;
    }
    autosave_set_size_option(0);
    std::string line(62, 'x');
    line += "\r\n";
    std::string six;
    while (six.size() < 6u * 1048576) six += line;
    const int32_t threshold = cfg_prefs.chkbig;
    cfg_prefs.chkbig = 8;  // loads whole, without the partial-load dialog
    EDITFRAME* f = open(file("big.txt", six));
    cfg_prefs.chkbig = threshold;
    ASSERT_NE(f, nullptr);
    HWND tab = tab_of(f);
    ASSERT_NE(data_of(tab), nullptr);
    EXPECT_EQ(type(f, tab, "y"), 6);
    store(f);
    EXPECT_TRUE(messages().empty());
    // 6 MiB and a few bytes is not above a limit of 6.
    autosave_set_size_option(6);
    EXPECT_EQ(type(f, tab, "y"), 0);
    EXPECT_NE(data_of(tab)->autosave, nullptr);
    store(f);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(tab_autosave(f, tab, kClose), 0);  // modified, stored since: nothing more
    EXPECT_EQ(data_of(tab)->autosave, nullptr);
    // No limit at all.
    autosave_set_size_option(-1);
    EXPECT_EQ(type(f, tab, "z"), 0);
    EXPECT_NE(data_of(tab)->autosave, nullptr);

    // A partial window, whatever its size.
    EDITFRAME* g = open(file("part.txt", "p\r\n"));
    HWND pt = tab_of(g);
    HTEXT t = view_of(pt)->text;
    ASSERT_EQ(t->partwin, nullptr);
    t->partwin = static_cast<PARTWIN*>(std::calloc(1, sizeof(PARTWIN)));
    EXPECT_EQ(type(g, pt, "q"), 0);
    store(g);
    EXPECT_EQ(messages().size(), 1u);
    std::free(t->partwin);
    t->partwin = nullptr;
    // Without a tab view record nothing happens.
    EXPECT_EQ(tab_autosave(g, nullptr, kChange), 0);
    EXPECT_EQ(tab_autosave(g, g->window, kChange), 0);
}

// Closing: an unmodified text's copy is deleted; a modified one stored since its last change
// keeps its copy; one changed since is stored; the record goes in every case.
TEST_F(FrameAutoTest, CloseDropsOrKeepsTheCopy) {
    struct Case {
        const char* name;
        bool saved, changed_after;
        int result;
        size_t left;
    };
    const Case cases[] = {
        {"unmodified", true, false, 1, 0},
        {"stored", false, false, 0, 1},
        {"changed", false, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& p : messages()) fs::remove(p);
        EDITFRAME* f = open(file(std::string(c.name) + ".txt", "c\r\n"));
        ASSERT_NE(f, nullptr);
        HWND tab = tab_of(f);
        type(f, tab, "1");
        store(f);
        ASSERT_EQ(messages().size(), 1u);
        const fs::path copy = messages()[0];
        if (c.saved) view_of(tab)->text->modified = 0;
        if (c.changed_after) type(f, tab, "2");
        EXPECT_EQ(tab_autosave(f, tab, kClose), c.result);
        EXPECT_EQ(data_of(tab)->autosave, nullptr);
        EXPECT_EQ(messages().size(), c.left);
        if (c.left) EXPECT_EQ(body_of(messages()[0]), c.changed_after ? "c\r\n12" : "c\r\n1");
        else EXPECT_FALSE(fs::exists(copy));
        // Later steps find no record and do nothing.
        EXPECT_EQ(tab_autosave(f, tab, kTick), 0);
        DestroyWindow(f->window);
    }
}

int64_t answer_hook(HWND, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    if (msg == WM_DOCOMMAND && wparam == 4242) {
        *static_cast<int64_t*>(data) = lparam;
        return 77;
    }
    return 0;
}

TEST_F(FrameAutoTest, SendViewCommand) {
    EDITFRAME* f = open(file("a.txt", "a\r\n"));
    ASSERT_NE(f, nullptr);
    HVIEW v = view_of(tab_of(f));
    EXPECT_EQ(frame_send_view_cmd(f, nullptr, 4242, 5), 0);
    int64_t seen = 0;
    ASSERT_TRUE(view_set_hook(v, answer_hook, &seen));
    EXPECT_EQ(frame_send_view_cmd(f, v, 4242, 5), 77);
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(frame_send_view_cmd(nullptr, v, 4242, 6), 77);
    EXPECT_EQ(seen, 6);
}

// Restoring after a crash: the copies of two documents are in the mailbox and the frames went
// without closing their tabs; the reopened document's box starts on its own copy.
TEST_F(FrameAutoTest, RestoreChooser) {
    const std::string pa = file("a.txt", "line one\r\n"), pb = file("b.txt", "bee\r\n");
    EDITFRAME* f = open(pa);
    ASSERT_NE(f, nullptr);
    type(f, tab_of(f), "abc");
    store(f);
    ASSERT_EQ(open(pb, f->window), f);
    type(f, tab_of(f), "xyz");
    store(f);
    ASSERT_EQ(messages().size(), 2u);
    DestroyWindow(f->window);
    ASSERT_EQ(messages().size(), 2u);

    EDITFRAME* g = open(pa, nullptr, true);
    ASSERT_NE(g, nullptr);
    HVIEW va = view_of(tab_of(g));
    h().advance(100);  // the opened tab takes the focus first
    ASSERT_EQ(content(va->text), "line one\r\n");
    // Another command is not the frame's.
    EXPECT_EQ(frame_command(va, 12345), 0);
    EXPECT_EQ(frame_command(nullptr, FCMD_RESTORE_AUTOSAVE), 0);

    // The chooser is the auto-save box as a filer box, its caret on this document's copy; its
    // button "load" (Option+L) takes it.
    std::string title, current, row;
    bool filer = false;
    auto look = [&] {
        HWND d = dlg_modal_owner();
        ASSERT_NE(d, nullptr);
        char* t = win_text_dup(d);
        title = t ? t : "";
        std::free(t);
        FILERWND* fw = filer_of(d);
        filer = fw != nullptr;
        ASSERT_TRUE(fw && fw->list);
        const char* l = mbx_line(fw->list, nullptr);
        current = l ? std::string(l, std::strcspn(l, "\r\n")) : std::string();
        HWND r = GetDlgItem(d, 30006);
        ASSERT_TRUE(r && r->view);
        row = content(r->view->text);
    };
    auto load = [] { EXPECT_TRUE(pf::headless()->key("option+l")); };
    h().modalStep(nullptr, 500);  // the box loads its list
    h().modalStep(look, 20);
    h().modalStep(load, 20);
    // Sent to the view as a command, as the frame passes it on; the executor hands it to the frame.
    frame_send_view_cmd(g, va, FCMD_RESTORE_AUTOSAVE, 0);
    EXPECT_EQ(h().modalStepsLeft(), 0u);
    EXPECT_TRUE(filer);
    EXPECT_NE(title.find(testcp932::from_utf8("バックアップ")), std::string::npos) << title;
    EXPECT_NE(current.find("a.txt"), std::string::npos) << current;
    EXPECT_EQ(row.rfind("LOAD(b)\t", 0), 0u) << row;
    EXPECT_EQ(content(va->text), "line one\r\nabc");
    EXPECT_TRUE(va->text->modified);
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    EXPECT_EQ(messages().size(), 2u) << "the copy stays in the box";
    // One undo step brings the document's own content back, one redo the copy again.
    ASSERT_NE(va->text->undo, nullptr);
    EXPECT_EQ(undo_step(va, nullptr, 0), 1);
    EXPECT_EQ(content(va->text), "line one\r\n");
    EXPECT_EQ(undo_redo(va, nullptr, 0), 1);
    EXPECT_EQ(content(va->text), "line one\r\nabc");

    // Cancel changes nothing.
    ASSERT_EQ(open(pb, g->window), g);
    HVIEW vb = view_of(tab_of(g));
    ASSERT_NE(vb, va);
    h().advance(100);
    h().modalStep([] { dlg_end_modal(dlg_modal_owner(), MODAL_CANCEL); }, 20);
    EXPECT_EQ(frame_command(vb, FCMD_RESTORE_AUTOSAVE), 1);
    EXPECT_EQ(content(vb->text), "bee\r\n");
    EXPECT_FALSE(vb->text->modified);
    // A script that runs out is a cancel too.
    EXPECT_EQ(frame_restore_autosave(vb), 0);
    EXPECT_EQ(content(vb->text), "bee\r\n");

    // b.txt's box starts on its own copy.
    h().modalStep(nullptr, 500);
    h().modalStep(look, 20);
    h().modalStep(load, 20);
    EXPECT_EQ(frame_restore_autosave(vb), 1);
    EXPECT_NE(current.find("b.txt"), std::string::npos) << current;
    EXPECT_EQ(content(vb->text), "bee\r\nxyz");
}

// With no copy in the store no chooser opens.
TEST_F(FrameAutoTest, RestoreWithoutCopies) {
    EDITFRAME* f = open(file("a.txt", "a\r\n"));
    ASSERT_NE(f, nullptr);
    HVIEW v = view_of(tab_of(f));
    EXPECT_EQ(frame_restore_autosave(v), 0);
    EXPECT_EQ(frame_command(v, FCMD_RESTORE_AUTOSAVE), 1);
    EXPECT_EQ(content(v->text), "a\r\n");
    EXPECT_EQ(frame_restore_autosave(nullptr), 0);
}


// The frame goes while the chooser is open: nothing is restored and nothing that went is
// touched.
TEST_F(FrameAutoTest, RestoreWhileTheFrameGoes) {
    EDITFRAME* f = open(file("a.txt", "a\r\n"));
    ASSERT_NE(f, nullptr);
    type(f, tab_of(f), "1");
    store(f);
    ASSERT_EQ(messages().size(), 1u);
    HVIEW v = view_of(tab_of(f));
    HWND fw = f->window;
    h().advance(100);
    h().modalStep([fw] { DestroyWindow(fw); }, 500);
    h().modalStep([] { dlg_end_modal(dlg_modal_owner(), 579352); }, 20);
    EXPECT_EQ(frame_restore_autosave(v), 0);
    EXPECT_FALSE(IsWindow(fw));
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    EXPECT_EQ(messages().size(), 1u) << "the copy that could not go in stays stored";
}

}  // namespace
