// Heading search over files: matching one text, the result list's once-only lines, the folder
// walk of the worker against a model in Python, and the dialog's restart and stop on the
// headless clock.
#include "frame/headsearch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "text/recfield.h"
#include "host/msg.h"
#include "markup/cond.h"
#include "text/winfile.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "tests/frame/tabviewfixture.h"
#include "text/load.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/proplist.h"
#include "ui/window.h"

namespace {

using namespace tabviewtest;

class HeadSearchTest : public FrameTest {
protected:
    struct Search {
        HEADSEARCH s;
        Search() { s.results = text_new(); }
        ~Search() {
            headsearch_stop(&s, 0);
            text_free(s.results);
        }
        std::string lines() const { return text_string(s.results); }
    };
    HTEXT load(const std::string& path) {
        HTEXT t = text_new();
        EXPECT_TRUE(text_load(t, path.c_str()));
        return t;
    }
    static std::string run(const std::string& cmd) {
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
            pclose(p);
        }
        return out;
    }
};

TEST_F(HeadSearchTest, MatchesTitlesOfOneText) {
    // "ア" is 0x83 0x41: its trail byte is an "A" that a partial "a" must not find.
    const std::string bytes = ".Alpha\nbody .alpha\n..ALPHA\n.Alphabet\n.\x83\x41x\n";
    const std::string path = file("one.txt", bytes);
    HTEXT t = load(path);
    struct Case {
        uint32_t partial;
        const char* word;
        std::string want;
    } cases[] = {
        {0, "alpha", "\tone.txt\t1\t" + path + "\n\tone.txt\t3\t" + path + "\n"},
        {0, "alph", ""},
        {1, "alph", "Alpha\tone.txt\t1\t" + path + "\nALPHA\tone.txt\t3\t" + path + "\nAlphabet\tone.txt\t4\t" + path + "\n"},
        {1, "a", "Alpha\tone.txt\t1\t" + path + "\nALPHA\tone.txt\t3\t" + path + "\nAlphabet\tone.txt\t4\t" + path + "\n"},
        {1, "\x83\x41", "\x83\x41x\tone.txt\t5\t" + path + "\n"},
    };
    for (const Case& c : cases) {
        Search s;
        s.s.partial = c.partial;
        heading_search_text(&s.s, t, c.word);
        EXPECT_EQ(s.lines(), c.want) << c.word << " partial " << c.partial;
    }
    // A second pass adds nothing: each line is there once.
    Search s;
    heading_search_text(&s.s, t, "alpha");
    heading_search_text(&s.s, t, "alpha");
    EXPECT_EQ(s.lines(), cases[0].want);
    EXPECT_EQ(list_add_once(&s.s, ("\tone.txt\t3\t" + path).c_str()), int64_t(("\tone.txt\t1\t" + path + "\n").size()));
    text_free(t);

    // A text without a file gives nothing.
    HTEXT untitled = text_newstr(".alpha\n");
    heading_search_text(&s.s, untitled, "alpha");
    EXPECT_EQ(s.lines(), cases[0].want);
    text_free(untitled);
}

TEST_F(HeadSearchTest, FolderWalkAgreesWithModel) {
    const fs::path dir = root / "docs";
    fs::create_directories(dir / "sub.txt");
    auto put = [&](const char* name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; };
    put("main.txt", ".Intro\ntext\n.Usage\n");
    put("b.txt", "x\n.usage\n..USAGE\n");
    put("c.memo", ".Usage\r\nline\r\n");
    put("d.log", "plain\n.usagE\n");
    put("e.txt", std::string(".Usage\n\0binary\n", 15));
    put("f.TXT", ".Usage\n");
    std::ofstream(dir / "sub.txt" / "g.txt", std::ios::binary) << ".Usage\n";
    const std::string doc = (dir / "main.txt").string();

    Search s;
    s.s.pattern = (dir / "").string() + "*.*";
    s.s.restart = 1;
    s.s.ext = ".txt";
    s.s.word = "Usage";
    ASSERT_TRUE(headsearch_start(&s.s));
    // Drained as the dialog's timer drains it, so the worker need not wait for the list.
    for (int i = 0; i < 1000 && s.s.worker.load(); i++) {
        headsearch_queue(HSQ_MOVE, &s.s, nullptr);
        Sleep(10);
    }
    ASSERT_EQ(s.s.worker.load(), nullptr);
    headsearch_queue(HSQ_MOVE, &s.s, nullptr);
    EXPECT_FALSE(headsearch_queue(HSQ_WAITING, &s.s, nullptr));

    const std::string want =
        run("python3 '" + std::string(VV_SOURCE_DIR) + "/tests/frame/headsearch_oracle.py' '" + dir.string() + "' .txt Usage");
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(s.lines(), want);
    EXPECT_EQ(s.lines().find("e.txt"), std::string::npos);
    EXPECT_EQ(s.lines().find("g.txt"), std::string::npos);
}

TEST_F(HeadSearchTest, StopEndsTheWorkerFirst) {
    // Many files: the worker is still walking when the stop comes.
    const fs::path dir = root / "many";
    fs::create_directories(dir);
    std::string body;
    for (int i = 0; i < 2000; i++) body += ".Head " + std::to_string(i) + "\ntext\n";
    for (int i = 0; i < 200; i++) std::ofstream(dir / ("f" + std::to_string(i) + ".txt"), std::ios::binary) << body;
    auto s = std::make_unique<HEADSEARCH>();
    s->results = text_new();
    s->pattern = (dir / "").string() + "*.*";
    s->restart = 1;
    s->ext = ".txt";
    s->word = "head 1999";
    ASSERT_TRUE(headsearch_start(s.get()));
    Sleep(20);
    headsearch_stop(s.get(), 0);
    EXPECT_EQ(s->worker.load(), nullptr);
    EXPECT_EQ(s->listing, nullptr);
    EXPECT_TRUE(s->pattern.empty());
    EXPECT_FALSE(headsearch_queue(HSQ_WAITING, s.get(), nullptr));
    text_free(s->results);
    s.reset();  // freed at once: a worker still running would touch freed memory under ASan
    Sleep(50);
}

TEST_F(HeadSearchTest, DialogRestartsOnceAfterQuickTyping) {
    const std::string a = file("a.txt", ".Alpha\n.Beta\n");
    file("b.txt", ".alpha\n");
    EDITFRAME* f = open(a);
    ASSERT_NE(f, nullptr);
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    int searches = 0;
    std::string seen;
    auto count = [](HWND, uint32_t msg, uint64_t wparam, int64_t, void* data) -> int64_t {
        if (msg == WM_DOCOMMAND && uint32_t(wparam) == HSQ_MOVE) ++*static_cast<int*>(data);
        return 0;
    };
    // The first search ran as the dialog opened; the spy counts the searches after it.
    h().modalStep([&] {
        HWND d = frame_find_by_id(HEADSEARCH_ID);
        ASSERT_NE(d, nullptr);
        win_hook_add(d, count, &searches);
    }, 400);
    h().modalStep([&] {
        HWND d = frame_find_by_id(HEADSEARCH_ID);
        HWND pane = GetDlgItem(d, ID_TEXTPANE);
        HWND field = GetDlgItem(pane, HS_ID_WORD);
        EXPECT_EQ(searches, 0);
        seen = text_string(GetDlgItem(pane, HS_ID_LIST)->view->text);
        text_setstr(field->view->text, "beta");
        for (int i = 0; i < 3; i++) {
            SendMessage(pane, WM_CHILDNOTIFY, PROPEV_CHANGED, int64_t(intptr_t(field)));
            h().advance(30);
        }
        EXPECT_EQ(searches, 0);
    });
    h().modalStep([] {}, 600);
    h().modalStep([&] {
        HWND d = frame_find_by_id(HEADSEARCH_ID);
        HWND pane = GetDlgItem(d, ID_TEXTPANE);
        EXPECT_EQ(searches, 1);
        EXPECT_EQ(text_string(GetDlgItem(pane, HS_ID_LIST)->view->text), "\ta.txt\t2\t" + a + "\n");
        dlg_end_modal(d, DLG_CANCEL);
    });
    rec_settext(search_get_cond(), SCF_LEVEL, "alpha");
    text_gotoend(v->text);  // no word at the cursor: the field starts with the saved word
    EXPECT_EQ(headsearch_dialog(v->text), 0);
    EXPECT_EQ(seen, "\ta.txt\t1\t" + a + "\n\tb.txt\t1\t" + root.string() + "/b.txt\n");
    EXPECT_EQ(frame_find_by_id(HEADSEARCH_ID), nullptr);
}

}  // namespace
