// The resume file's reader on frames of its own: a frame written and read back (tab order, the
// current tab, the caret), the layout-only flag, a missing document, the same file in both
// split panes, a document another frame shows, an unreadable file, the tab limit, the history
// of resume files and the per-kind placement entries.
#include "frame/resume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/id.h"
#include "edit/caret.h"
#include "edit/viewinfo.h"
#include "frame/editframe.h"
#include "frame/filerec.h"
#include "frame/frameopen.h"
#include "frame/hist.h"
#include "frame/sidepane.h"
#include "frame/framelist.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "tests/base/tmphome.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "tests/ui/dlganswer.h"
#include "ui/dlg.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

std::string word(uint32_t id) {
    char b[16] = {};
    return id_name(id, b);
}

class ResumeTest : public LiveUiTest {
protected:
    fs::path root;
    std::vector<std::string> boxes;
    ENVOPTS saved{};

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("res");
        ASSERT_FALSE(root.empty());
        saved = cfg_prefs;
        frame_set_pending_placement(nullptr);
        msgbox_capture(&boxes);
        tab_settings.keep_window = 1;
        win_trace_clear();
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        for (int i = 0; editframe_list && i < 100; i++) DestroyWindow(editframe_list->window);
        EXPECT_EQ(editframe_list, nullptr);
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        cfg_prefs = saved;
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
    static std::string lines(int n) {
        std::string s;
        for (int i = 1; i <= n; i++) s += "line " + std::to_string(i) + "\n";
        return s;
    }
    // The tabs of a pane's tab bar in id order: file name ("" untitled) of each main view.
    static std::vector<std::string> tab_files(HWND pane) {
        std::vector<std::string> out;
        HWND tb = pane ? GetDlgItem(pane, ID_TABPANE) : nullptr;
        for (int id = 40000; tb && id < 40100; id++)
            if (HWND tab = GetDlgItem(tb, id)) {
                HVIEW v = tab_view(tab);
                out.push_back(v && v->text && v->text->filename && v->text->hasname
                                  ? fs::path(v->text->filename).filename().string()
                                  : "");
            }
        return out;
    }
    static HTEXT current_text(HWND pane) {
        HWND tab = reinterpret_cast<HWND>(tab_op(GetDlgItem(pane, ID_TABPANE), TABOP_FIRST));
        HVIEW v = tab ? tab_view(tab) : nullptr;
        return v ? v->text : nullptr;
    }
    static int frames() {
        int n = 0;
        for (EDITFRAME* f = editframe_list; f; f = f->next) n++;
        return n;
    }
};

TEST_F(ResumeTest, AFrameWrittenAndReadBack) {
    const std::string a = file("a.txt", lines(50)), b = file("b.txt", lines(20));
    HWND w = frame_open_text(a.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(frame_open_text(b.c_str(), 0, w, nullptr), w);
    mac_drain_queue();
    HTEXT out = text_new();
    ASSERT_GT(resume_write_frame(out, frame_find(w), RESUME_LIMIT), 0);
    const std::string written(text_cstr(out), size_t(text_len(out)));
    text_free(out);
    EXPECT_NE(written.find("file\t" + a + "\t"), std::string::npos) << written;
    EXPECT_LT(written.find("file\t" + a + "\t"), written.find("file\t" + b + "\t"));
    const std::string res = file("s.tpj", written);
    DestroyWindow(w);
    ASSERT_EQ(frames(), 0);

    HWND r = resume_read(res.c_str(), 0);
    ASSERT_NE(r, nullptr);
    mac_drain_queue();
    EXPECT_EQ(tab_files(r), (std::vector<std::string>{"a.txt", "b.txt"}));
    HTEXT cur = current_text(r);
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(fs::path(cur->filename).filename(), "b.txt");
    {
        EDITFRAME* f = frame_find(r);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->resume_path, res.c_str());
        EXPECT_EQ(resume_restoring, 0);
    }
    // The history holds the file read; the default file's own name never goes there.
    HTEXT h = hist_open(HIST_RECENTPROJECTS, 0);
    const std::string hist = h ? std::string(text_cstr(h), size_t(text_len(h))) : "";
    text_free(h);
    EXPECT_NE(hist.find(res), std::string::npos) << hist;
    resume_add_history("qkcfg://resume.tpj");
    resume_add_history("");
    h = hist_open(HIST_RECENTPROJECTS, 0);
    const std::string hist2 = h ? std::string(text_cstr(h), size_t(text_len(h))) : "";
    text_free(h);
    EXPECT_EQ(hist2, hist);
}

TEST_F(ResumeTest, AChosenRecentProjectOpensItsFrameOnce) {
    const std::string a = file("a.txt", "alpha\n");
    const std::string res = file("p.tpj", "file\t" + a + "\t\n");
    ASSERT_EQ(hist_add_by_id(HIST_RECENTPROJECTS, (root / "other.tpj").c_str()), 1);
    ASSERT_EQ(hist_add_by_id(HIST_RECENTPROJECTS, res.c_str()), 1);
    auto choose = [](int line) {
        dlganswer::list(line, DLG_OK);
        hist_recent_projects(nullptr);
        mac_drain_queue();
    };
    choose(1);
    ASSERT_EQ(frames(), 1);
    EXPECT_EQ(tab_files(editframe_list->window), std::vector<std::string>{"a.txt"});
    EXPECT_STREQ(editframe_list->resume_path, res.c_str());
    // Chosen again while its frame shows it: no second frame.
    choose(1);
    EXPECT_EQ(frames(), 1);
    // A project file that cannot be read opens nothing.
    choose(2);
    EXPECT_EQ(frames(), 1);
}

TEST_F(ResumeTest, ReaderEdgeCases) {
    const std::string a = file("a.txt", "alpha\n"), b = file("b.txt", "beta\n");
    const std::string missing = (root / "gone.txt").string();
    const std::string F = "file\t", P = word(RK_PANE) + "\t";
    struct Case {
        const char* name;
        std::string content;
        int flags;
        std::vector<std::string> pane0, pane1;
    } cases[] = {
        {"missing document", F + missing + "\t\n", 0, {"gone.txt"}, {}},
        {"layout only", P + "0\n" + F + a + "\t\n" + P + "1\n" + F + b + "\t\n", RESUME_LAYOUT_ONLY, {""}, {}},
        {"nothing to open", word(RK_PLACE) + "\t10,10,400,300,0\n", 0, {""}, {}},
        {"same file twice", P + "0\n" + F + a + "\t\n" + P + "1\n" + F + a + "\t\n", 0, {"a.txt"}, {"a.txt"}},
        {"empty path and unknown keys", F + "\t\nzzzz\tq\n" + F + b + "\t\n", 0, {"b.txt"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string res = file("c.tpj", c.content);
        HWND r = resume_read(res.c_str(), c.flags);
        ASSERT_NE(r, nullptr);
        mac_drain_queue();
        EXPECT_EQ(tab_files(r), c.pane0);
        HWND p1 = GetDlgItem(r, ID_SPLIT0 + 1);
        EXPECT_EQ(p1 ? tab_files(p1) : std::vector<std::string>{}, c.pane1);
        if (!c.pane1.empty() && p1) {
            // One text shown twice.
            HTEXT t0 = current_text(r), t1 = current_text(p1);
            EXPECT_EQ(t0, t1);
        }
        DestroyWindow(r);
        mac_drain_queue();
    }
    EXPECT_EQ(resume_read((root / "none.tpj").c_str(), 0), nullptr);
    EXPECT_EQ(frames(), 0);
}

TEST_F(ResumeTest, ADocumentShownElsewhereOpensInBrowseMode) {
    const std::string a = file("a.txt", "alpha\n");
    HWND other = frame_open_single(a.c_str(), 0);
    ASSERT_NE(other, nullptr);
    const std::string res = file("s.tpj", "file\t" + a + "\t\n");
    HWND r = resume_read(res.c_str(), 0);
    ASSERT_NE(r, nullptr);
    mac_drain_queue();
    HWND tab = reinterpret_cast<HWND>(tab_op(GetDlgItem(r, ID_TABPANE), TABOP_FIRST));
    HVIEW v = tab ? tab_view(tab) : nullptr;
    ASSERT_NE(v, nullptr);
    EXPECT_NE(view_get_info(v, VI_READ), 0);
    const std::string trace = win_trace_contents();
    EXPECT_NE(trace.find(a), std::string::npos) << trace;
}

TEST_F(ResumeTest, KindPlacementIsKeptPerKind) {
    cfg_prefs.winf &= ~0x1u;
    EDITFRAME* f = frame_create(FK_DOCUMENT);
    ASSERT_NE(f, nullptr);
    SetWindowPos(f->window, nullptr, 33, 44, 420, 310, SWP_NOZORDER);
    EXPECT_EQ(frame_kind_placement(f, 1), 1);
    RECT saved{};
    GetWindowRect(f->window, &saved);
    SetWindowPos(f->window, nullptr, 0, 0, 200, 150, SWP_NOZORDER);
    EXPECT_EQ(frame_kind_placement(f, 0), 1);
    RECT now{};
    GetWindowRect(f->window, &now);
    EXPECT_EQ(now.left, saved.left);
    EXPECT_EQ(now.top, saved.top);
    EXPECT_EQ(now.right - now.left, saved.right - saved.left);

    // A frame restored from the default resume file leaves the entry as it was.
    std::free(f->resume_path);
    f->resume_path = strdup("qkcfg://resume.tpj");
    SetWindowPos(f->window, nullptr, 5, 6, 300, 200, SWP_NOZORDER);
    EXPECT_EQ(frame_kind_placement(f, 1), 1);
    EXPECT_EQ(frame_kind_placement(f, 0), 1);
    GetWindowRect(f->window, &now);
    EXPECT_EQ(now.left, saved.left);
    // Single-document frames keep no entry.
    EDITFRAME* s = frame_create(FK_SINGLE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(frame_kind_placement(s, 1), 0);
}

}  // namespace

namespace {

// With the limit at 3, a pane of 8 tabs writes 3 tab lines and the current tab; each tab line
// carries its view state on the same line.
TEST_F(ResumeTest, TheTabLimitKeepsTheCurrentTab) {
    cfg_prefs.resmax = 3;
    std::vector<std::string> paths;
    HWND w = nullptr;
    for (int i = 0; i < 8; i++) {
        paths.push_back(file("t" + std::to_string(i) + ".txt", lines(3)));
        HWND got = frame_open_text(paths.back().c_str(), 0, w, nullptr);
        ASSERT_NE(got, nullptr);
        w = got;
    }
    ASSERT_TRUE(frame_tab_walk(w, FTW_ACTIVATE, paths[5].c_str(), nullptr));
    mac_drain_queue();
    HTEXT out = text_new();
    ASSERT_GT(resume_write_frame(out, frame_find(w), RESUME_LIMIT), 0);
    const std::string s(text_cstr(out), size_t(text_len(out)));
    text_free(out);
    std::vector<std::string> written;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("file\t", 0) != 0) continue;
        const size_t t2 = line.find('\t', 5);
        written.push_back(fs::path(line.substr(5, t2 - 5)).filename().string());
        EXPECT_NE(line.find(word(TS_CARET) + ": "), std::string::npos) << line;
    }
    EXPECT_EQ(written, (std::vector<std::string>{"t0.txt", "t1.txt", "t5.txt"})) << s;
    // Without the flag every tab is written.
    out = text_new();
    resume_write_frame(out, frame_find(w), 0);
    const std::string all(text_cstr(out), size_t(text_len(out)));
    text_free(out);
    size_t n = 0;
    for (size_t at = 0; (at = all.find("\nfile\t", at)) != std::string::npos; at++) n++;
    EXPECT_EQ(n, 8u) << all;
}

// The side pane comes back from the resume file's tab line alone: the per-file record was
// written without a pane.
TEST_F(ResumeTest, TheSidePaneComesBackFromTheTabLine) {
    std::string headed;
    for (int i = 1; i <= 4; i++) headed += ".Chapter " + std::to_string(i) + "\ntext\n";
    const std::string a = file("a.txt", headed);
    HWND w = frame_open_text(a.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    mac_drain_queue();
    EDITFRAME* f = frame_find(w);
    ASSERT_NE(f, nullptr);
    HVIEW v = tab_view(reinterpret_cast<HWND>(tab_op(GetDlgItem(w, ID_TABPANE), TABOP_FIRST)));
    ASSERT_NE(v, nullptr);
    frame_outline_pane(f, v, SP_OUTLINE_EDIT, 0);
    ASSERT_NE(outline_find_pane(v), nullptr);
    HTEXT out = text_new();
    ASSERT_GT(resume_write_frame(out, f, RESUME_LIMIT), 0);
    const std::string written(text_cstr(out), size_t(text_len(out)));
    text_free(out);
    EXPECT_NE(written.find(word(943213586)), std::string::npos) << written;
    const std::string res = file("s.tpj", written);
    frame_outline_pane(f, v, SP_CLOSE, 0);
    ASSERT_EQ(outline_find_pane(v), nullptr);
    ASSERT_EQ(frame_close(f, FCLOSE_NOSESSION).result, 1);
    DestroyWindow(w);
    mac_drain_queue();
    ASSERT_EQ(frames(), 0);

    HWND r = resume_read(res.c_str(), 0);
    ASSERT_NE(r, nullptr);
    mac_drain_queue();
    HWND tab = reinterpret_cast<HWND>(tab_op(GetDlgItem(r, ID_TABPANE), TABOP_FIRST));
    HVIEW rv = tab ? tab_view(tab) : nullptr;
    ASSERT_NE(rv, nullptr);
    HVIEW pane = outline_find_pane(rv);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(outline_pane_state(pane), 25760758u);  // the editable variant
}

// A file another program rewrote while the editor was closed opens as it now is: the code the
// session recorded for the former 7-bit file is no evidence of what it holds now, and a large
// file taken through the big-file dialog survives the restore.
class ResumeChangedFile : public ResumeTest {
protected:
    // The session of a.txt and a 7-bit c.txt, written with the code a 7-bit file records.
    std::string session(const std::string& a, const std::string& c) {
        HWND w = frame_open_text(a.c_str(), 0, nullptr, nullptr);
        EXPECT_NE(w, nullptr);
        EXPECT_EQ(frame_open_text(c.c_str(), 0, w, nullptr), w);
        mac_drain_queue();
        if (HTEXT t = current_text(w)) t->code = CODE_UTF;
        HTEXT out = text_new();
        EXPECT_GT(resume_write_frame(out, frame_find(w), RESUME_LIMIT), 0);
        const std::string written(text_cstr(out), size_t(text_len(out)));
        text_free(out);
        EXPECT_NE(written.find(word(399) + ":"), std::string::npos) << written;
        EXPECT_EQ(frame_close(frame_find(w), FCLOSE_NOSESSION).result, 1);
        DestroyWindow(w);
        mac_drain_queue();
        return file("s.tpj", written);
    }
    // The restored current tab's text, Shift-JIS bytes as the file held them (CR LF made LF).
    std::string restored(const std::string& res) {
        HWND r = resume_read(res.c_str(), 0);
        EXPECT_NE(r, nullptr);
        mac_drain_queue();
        HTEXT t = r ? current_text(r) : nullptr;
        if (!t) return "<no text>";
        code = t->code;
        std::string s;
        for (int64_t i = 0; i < text_len(t); i++)
            if (char b = text_cstr(t)[i]; b != '\r') s += b;
        return s;
    }
    uint32_t code = 0;
};

TEST_F(ResumeChangedFile, AFormer7BitFileNowInShiftJisKeepsItsDetection) {
    const std::string a = file("a.txt", "alpha\n"), c = file("c.txt", "plain\n");
    const std::string res = session(a, c);
    const std::string sjis = "\x83" "e\x83L\x83X\x83g\n\x82\xA0\n";  // テキスト, あ
    file("c.txt", sjis);
    EXPECT_EQ(restored(res), sjis);
    EXPECT_NE(code, uint32_t(CODE_UTF));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ResumeChangedFile, AFormer7BitFileNowLargeOpensThroughTheDialog) {
    const std::string a = file("a.txt", "alpha\n"), c = file("c.txt", "plain\n");
    const std::string res = session(a, c);
    std::string line = "\x83" "e\x83L\x83X\x83g\x82\xCC\x8Ds\x82\xC5\x82\xB7\n";  // テキストの行です
    std::string big;
    while (big.size() < 7 * 1048576) big += line;
    file("c.txt", big);
    for (const char* key : {"Return", "Escape"}) {
        SCOPED_TRACE(key);
        pf::headless()->modalStep([key] { EXPECT_TRUE(pf::headless()->key(key)); }, 20);
        HWND r = resume_read(res.c_str(), 0);
        ASSERT_NE(r, nullptr);
        mac_drain_queue();
        HTEXT t = current_text(r);
        ASSERT_NE(t, nullptr);
        if (std::string(key) == "Return") {
            ASSERT_GT(text_len(t), 1048576);
            EXPECT_EQ(std::string(text_cstr(t), line.size() - 1), line.substr(0, line.size() - 1));
        }
        EXPECT_EQ(frame_close(frame_find(r), FCLOSE_NOSESSION).result, 1);
        DestroyWindow(r);
        mac_drain_queue();
    }
}

}  // namespace
