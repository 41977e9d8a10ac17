#include "search/grep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/cfgfixture.h"
#include "smart/qin.h"
#include "tests/edit/editfixture.h"
#include "base/recfield.h"
#include "base/workdir.h"
#include "host/msg.h"
#include "search/cond.h"
#include "text/load.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/viewwnd.h"

namespace fs = std::filesystem;

namespace {

// What the worker posted to the requesting window: hit texts (as strings) and the end value.
struct Posted {
    std::vector<std::string> hits;
    int end = 0;
};

class GrepTest : public TempConfigTest {
protected:
    fs::path docs;
    std::unique_ptr<tagDIZARO> view;
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x5150));  // only an address to post to
    void SetUp() override {
        TempConfigTest::SetUp();
        mac_msg_init();  // the queue's recursive lock
        mac_msg_reset();
        docs = root / "docs";
        fs::create_directories(docs);
        view = std::make_unique<tagDIZARO>();
        view->hwnd = window;
    }
    void TearDown() override {
        // A worker still running ends before the folder goes; what it posted is freed.
        if (!grep_stop(2)) collect();
        if (view->text) text_free(view->text);
        search_cond_free();
        mac_msg_reset();
        TempConfigTest::TearDown();
    }
    void write(const std::string& name, const std::string& bytes) { std::ofstream(docs / name, std::ios::binary) << bytes; }
    void open_doc(const std::string& name) {
        view->text = text_newdoc();
        text_loadfile(view->text, (docs / name).c_str(), TL_NOOPEN);
        ASSERT_TRUE(view->text->hasname);
    }
    void find(const char* word, uint32_t flags = 0) {
        HTEXT c = search_get_cond();
        rec_setraw(c, SCF_FIND, word);
        rec_setint(c, SCF_FFIND, int32_t(flags));
    }
    // Takes the worker's messages off the queue until its end message (at most 10 s).
    Posted collect() {
        Posted p;
        for (int i = 0; i < 1000 && !p.end; i++) {
            // Read under the queue's lock, then emptied by the queue's own reset.
            thr_lock(&mac_msg_lock);
            for (MSGNODE* n = mac_msg_queue; n; n = n->next) {
                if (n->window != window || n->message != WM_ASYNCNOTIFY || n->wParam != GREP_EVENT) continue;
                if (n->lParam == GREP_END || n->lParam == GREP_END_CANCELLED) {
                    p.end = int(n->lParam);
                } else {
                    HTEXT t = reinterpret_cast<HTEXT>(n->lParam);
                    p.hits.push_back(text_string(t));
                    text_free(t);
                }
            }
            mac_msg_reset();
            thr_unlock(&mac_msg_lock);
            if (!p.end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return p;
    }
    std::string path(const std::string& name) { return (docs / name).string(); }
};

}  // namespace

TEST_F(GrepTest, DocumentExtensionFirstEachFileOnce) {
    write("a.txt", "one stat_count here\r\n");
    write("b.txt", "none\r\n");
    write("c.txt", "x stat_count\r\n");
    write("d.h", "int stat_count;\n");
    write("e.c", "stat_count();\n");
    write("big.txt", std::string(10000000, 'x') + "stat_count");
    fs::create_directories(docs / "sub.txt");
    open_doc("a.txt");
    find("stat_count");
    grep_start(view.get(), 0);
    Posted p = collect();
    EXPECT_EQ(p.end, GREP_END);
    ASSERT_EQ(p.hits.size(), 4u);
    // The two files of the document's extension come before the others, in any order.
    std::vector<std::string> first(p.hits.begin(), p.hits.begin() + 2), rest(p.hits.begin() + 2, p.hits.end());
    std::sort(first.begin(), first.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(first, (std::vector<std::string>{path("a.txt"), path("c.txt")}));
    EXPECT_EQ(rest, (std::vector<std::string>{path("d.h"), path("e.c")}));
    EXPECT_TRUE(grep_stop(2));
}

TEST_F(GrepTest, HeadingsMatchWholeTitlesInAnyCase) {
    // LF lines: heading positions are those of the text made CR LF, from the index or not.
    write("a.md", "intro\n# Word\ntext word\n## WORD\n# Wo\n");
    write("b.md", "no heading word\n");
    open_doc("b.md");
    find("word", SRCH_NOCASE);
    for (int round = 0; round < 2; round++) {  // builds the indexes, then reads them
        grep_start(view.get(), 0);
        Posted p = collect();
        std::vector<std::string> heads;
        for (const std::string& h : p.hits)
            if (h.rfind("q:head", 0) == 0) heads.push_back(h);
        ASSERT_EQ(heads.size(), 2u) << round;
        EXPECT_EQ(heads[0], "q:head adr:7 para:2\tWord\t" + path("a.md"));
        EXPECT_EQ(heads[1], "q:head adr:26 para:4\tWORD\t" + path("a.md"));
    }
}

TEST_F(GrepTest, RecordsOutsideTheTextArePassedOver) {
    write("a.md", "# word\n");
    open_doc("a.md");
    find("word");
    grep_start(view.get(), 0);
    ASSERT_EQ(collect().hits.size(), 2u);  // the file and its heading; the index now exists
    // The index's record pointing far beyond the text (size, time and length still valid).
    HTEXT f = getworkfolder(view->text, WORKDIR_ID, 0);
    const fs::path idx = fs::path(text_string(f)) / "a.md.idx";
    text_free(f);
    for (int64_t pos : {int64_t(1) << 62, int64_t(-8), int64_t(5)}) {
        std::fstream io(idx, std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(7312 + 8);
        io.write(reinterpret_cast<const char*>(&pos), 8);
        io.close();
        grep_start(view.get(), 0);
        Posted p = collect();
        ASSERT_EQ(p.hits.size(), 1u) << pos;
        EXPECT_EQ(p.hits[0], path("a.md"));
    }
}

TEST_F(GrepTest, NoPatternAndCancel) {
    write("a.txt", "w\r\n");
    open_doc("a.txt");
    find("w");
    grep_start(view.get(), GREP_NOPATTERN);
    Posted p = collect();
    EXPECT_EQ(p.end, GREP_END);
    EXPECT_TRUE(p.hits.empty());

    for (int i = 0; i < 400; i++) write("f" + std::to_string(i) + ".txt", std::string(2000, 'w') + "\r\n");
    grep_start(view.get(), 0);
    EXPECT_EQ(grep_stop(1), 1);
    p = collect();
    EXPECT_EQ(p.end, GREP_END_CANCELLED);
    EXPECT_LT(p.hits.size(), 401u);
}

TEST(GrepSeen, AppendsOnce) {
    chr_init();
    text_poolinit();
    HTEXT l = text_new();
    EXPECT_EQ(grep_seen(l, "/a/b.txt"), 0);
    EXPECT_EQ(grep_seen(l, "/a/b"), 0);  // a prefix of a known path is another path
    EXPECT_EQ(grep_seen(l, "/a/b.txt"), 1);
    EXPECT_EQ(grep_seen(l, "/a/b"), 1);
    text_free(l);
}

// The completion popup's list: a view of id 30200 in the popup window.
class GrepListTest : public edittest::EditTest {
protected:
    void TearDown() override {
        qin_pop.popup = nullptr;
        EditTest::TearDown();
    }
};

TEST_F(GrepListTest, HitsIntoThePopupList) {
    HWND popup = placed(frame, 0, 0, 300, 200);
    HVIEW list = view_create(nullptr, popup, 0, 30200, 0);
    ASSERT_TRUE(list && list->text);
    windows.push_back(list->hwnd);
    EXPECT_EQ(grep_result_view(), nullptr);  // no popup open
    qin_pop.popup = popup;
    ASSERT_EQ(grep_result_view(), list);
    HVIEW v = edit_view("doc\r\n");
    auto add = [&](const std::string& s) {
        HTEXT hit = text_newstr(s.c_str());
        grep_add_results(v, hit);
        text_free(hit);
    };
    add("/d/a.c");
    add("q:head adr:0 para:1\tone\t/d/a.c");
    add("/d/b.h");
    add("q:head adr:7 para:3\ttwo\t/d/b.h");
    // File hits at the end, headings at the insertion point (the list's start here), later
    // ones first; the hidden words name texts the list keeps.
    std::vector<std::string> lines;
    std::istringstream in(text_string(list->text));
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));
    ASSERT_EQ(lines.size(), 4u);
    auto named = [](const std::string& l, const char* word) {
        const size_t at = l.find(word);
        if (at == std::string::npos) return std::string("<none>");
        HTEXT t = reinterpret_cast<HTEXT>(uintptr_t(std::stoull(l.substr(at + strlen(word)))));
        return text_string(t);
    };
    EXPECT_EQ(lines[0].substr(0, lines[0].find(" fn:")), "q:head adr:7 para:3");
    EXPECT_EQ(lines[0].substr(lines[0].find('\t')), "\ttwo");
    EXPECT_EQ(named(lines[0], " fn:"), "/d/b.h");
    EXPECT_EQ(lines[1].substr(0, lines[1].find(" fn:")), "q:head adr:0 para:1");
    EXPECT_EQ(lines[2].substr(0, 10), "q:grep fn:");
    EXPECT_EQ(lines[2].substr(lines[2].find('\t')), "\ta.c");
    EXPECT_EQ(named(lines[2], "q:grep fn:"), "/d/a.c");
    EXPECT_EQ(lines[3].substr(lines[3].find('\t')), "\tb.h");
    grep_find_refs(v, 0);
}
