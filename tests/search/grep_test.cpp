#include "search/grep.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "text/recfield.h"
#include "text/workdir.h"
#include "edit/viewinfo.h"
#include "host/focus.h"
#include "host/msg.h"
#include "markup/cond.h"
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

// More files than one batch, with and without the word, plain, UTF-8, Shift-JIS and with
// headings: any number of screening threads gives the same hits in the same order, and the
// hits are those of the files that hold the word.
TEST_F(GrepTest, SameHitsInTheSameOrderWithAndWithoutThreads) {
    std::vector<std::string> want;
    for (int i = 0; i < 150; i++) {
        const std::string name = "f" + std::to_string(1000 + i) + ".md";
        std::string body = i % 3 == 0 ? "nothing\n" : i % 3 == 1 ? "# word\nsome word\n" : "x\n\xE6\x97\xA5 word\n";
        if (i % 10 == 7) body = "\x93\xFA\x96\x7B word\r\n";
        write(name, body);
        if (i % 3 != 0 || i % 10 == 7) want.push_back(path(name));
    }
    open_doc("f1000.md");
    find("word");
    std::vector<std::string> first;
    for (int workers : {1, 4, 3, 1}) {
        grep_set_workers(workers);
        grep_start(view.get(), 0);
        Posted p = collect();
        EXPECT_EQ(p.end, GREP_END);
        if (first.empty()) first = p.hits;
        EXPECT_EQ(p.hits, first) << workers;
    }
    grep_set_workers(0);
    std::vector<std::string> files;
    for (const std::string& h : first)
        if (h.rfind("q:head", 0) != 0) files.push_back(h);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, want);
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

namespace {

// Lines of a text without their CR LF.
std::vector<std::string> lines_of(HTEXT t) {
    std::vector<std::string> out;
    std::istringstream in(text_string(t));
    for (std::string l; std::getline(in, l);) out.push_back(l.substr(0, l.find('\r')));
    return out;
}

// A popup holding the result list, and a folder of files to search.
class GrepFlowTest : public GrepListTest {
protected:
    fs::path dir;
    HVIEW list = nullptr;
    void SetUp() override {
        GrepListTest::SetUp();
        text_poolinit();  // the worker takes texts from the pool too: as the editor, with its lock
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-grep-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
        HWND popup = placed(frame, 0, 0, 300, 200);
        list = view_create(nullptr, popup, 0, 30200, 0);
        ASSERT_TRUE(list && list->text);
        windows.push_back(list->hwnd);
        qin_pop.popup = popup;
    }
    void TearDown() override {
        grep_stop(1);
        mac_msg_reset();
        text_free(list->datarec);
        list->datarec = nullptr;
        search_cond_free();
        GrepListTest::TearDown();
        fs::remove_all(dir);
    }
    std::string file(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    // A view of a document of the folder.
    HVIEW doc_view(const std::string& name) {
        HVIEW v = edit_view("");
        text_loadfile(v->text, (dir / name).c_str(), TL_NOOPEN);
        return v;
    }
    static void find(const char* word) {
        rec_setraw(search_get_cond(), SCF_FIND, word);
        rec_setint(search_get_cond(), SCF_FFIND, 0);
    }
    // A references list of its own conditions record.
    void make_refs(const char* word, int32_t flags) {
        list->kind = int32_t(GREP_REFS_LIST);
        list->datarec = text_new();
        rec_setraw(list->datarec, SCF_FIND, word);
        rec_setint(list->datarec, SCF_FFIND, flags);
    }
    // Runs the view's messages until its search ended (at most 10 s), then once more.
    void run_search(HVIEW v, int flags) {
        PostMessage(v->hwnd, WM_ASYNCNOTIFY, GREP_EVENT, flags);
        mac_drain_queue();
        for (int i = 0; i < 1000 && (v->searchflags & 0x200); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            mac_drain_queue();
        }
        EXPECT_FALSE(v->searchflags & 0x200);
        mac_drain_queue();
    }
    // A search over 300 files that hold the word, running with some hits queued for its view.
    HVIEW long_search(const std::string& bytes) {
        for (int i = 0; i < 300; i++) file("f" + std::to_string(i) + ".txt", bytes);
        HVIEW v = doc_view("f0.txt");
        find("word");
        PostMessage(v->hwnd, WM_ASYNCNOTIFY, GREP_EVENT, 0);
        mac_drain_queue();
        for (int i = 0; i < 200 && mac_msg_count(v->hwnd) < 20; i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return v;
    }
    void hit(HVIEW v, const std::string& s) {
        HTEXT t = text_newstr(s.c_str());
        grep_add_results(v, t);
        text_free(t);
    }
};

}  // namespace

// The whole way from the view's start message: the worker's hits reach the popup's list through
// the requesting view's window.
TEST_F(GrepFlowTest, HitsOfTheOtherFilesReachTheList) {
    file("c.c", "int stat_count(void) { return 0; }\n");
    file("a.c", "#include \"b.h\"\nint main(void) { return stat_count(); }\n");
    file("b.h", "int stat_count(void);\n");
    file("d.c", "int other;\n");
    HVIEW v = doc_view("c.c");
    find("stat_count");
    run_search(v, 0);
    // c.c's definition is a heading titled with the word, at the list's start.
    std::vector<std::string> l = lines_of(list->text), names;
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].substr(0, l[0].find(" fn:")), "q:head adr:0 para:1");
    for (size_t i = 1; i < l.size(); i++) names.push_back(l[i].substr(l[i].find('\t') + 1));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.c", "b.h", "c.c"}));
}

// A collecting search writes nothing into the list while it runs; its lines arrive all at once
// at its end, after what the list held, with path texts that outlive the buffer.
TEST_F(GrepFlowTest, CollectModeDeliversAtTheEnd) {
    file("a.md", "word\n");
    file("b.md", "# word\n");
    HVIEW v = doc_view("a.md");
    find("word");
    text_addstr(list->text, "q:local\tword\r\n");
    list->viewflags |= GREP_LIST_COLLECTS;
    PostMessage(v->hwnd, WM_ASYNCNOTIFY, GREP_EVENT, GREP_COLLECT);
    mac_drain_queue();
    for (int i = 0; i < 1000 && (v->searchflags & 0x200); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (mac_msg_count(list->hwnd) == 0 && (v->searchflags & 0x200))
            EXPECT_EQ(lines_of(list->text).size(), 1u);  // nothing yet in the list itself
        mac_drain_queue();
    }
    mac_drain_queue();
    std::vector<std::string> l = lines_of(list->text);
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "q:local\tword");
    EXPECT_EQ(l[1].substr(0, l[1].find(" fn:")), "q:head adr:0 para:1");  // headings first
    std::vector<std::string> files{l[2].substr(l[2].find('\t') + 1), l[3].substr(l[3].find('\t') + 1)};
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.md", "b.md"}));
    const size_t at = l[2].find("fn:") + 3;
    EXPECT_EQ(text_string(reinterpret_cast<HTEXT>(uintptr_t(std::stoull(l[2].substr(at))))).substr(0, dir.string().size()),
              dir.string());

    // Without the list's flag the same request writes straight into the list.
    list->viewflags &= uint8_t(~GREP_LIST_COLLECTS);
    text_clear(list->text);
    run_search(v, GREP_COLLECT);
    EXPECT_EQ(lines_of(list->text).size(), 3u);
}

// A references list gathers the hit files in its conditions record and shows them as links
// under a heading line at the end; cancelled, it is emptied; without hits it says so.
TEST_F(GrepFlowTest, ReferencesList) {
    HVIEW v = edit_view("doc\r\n");
    make_refs("stat_count", 2609);
    std::vector<std::string> paths;
    for (int i = 0; i < 11; i++) paths.push_back(file("f" + std::to_string(i) + ".c", "stat_count\n"));
    for (const std::string& p : paths) hit(v, p);
    hit(v, "q:head adr:0 para:1\tstat_count\t" + paths[3]);
    hit(v, "q:head adr:9 para:2\tstat_count\t" + paths[3]);
    hit(v, "q:head adr:4 para:1\tstat_count\t" + paths[5]);
    // Each file with its time words, in base 36.
    HTEXT listed = rec_gethtext(list->datarec, GREP_REFS_FILES);
    const std::string files = listed ? text_string(listed) : std::string();
    EXPECT_EQ(std::count(files.begin(), files.end(), '\n'), 11);
    EXPECT_NE(files.find(paths[0] + "\t"), std::string::npos);
    EXPECT_TRUE(view_get_info(list, 846328) == 0);
    grep_find_refs(v, 0);
    const std::vector<std::string> l = lines_of(list->text);
    // "## stat_count を参照しているファイル"
    const std::string heading = "## stat_count \x82\xF0\x8E\x51\x8F\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B";
    ASSERT_EQ(l.size(), 7u) << text_string(list->text);
    EXPECT_EQ(l[0], "stat_count");
    // Headings at the insertion point after the first line, the latest first; one table line per
    // file, so that both headings of one file name the same line.
    EXPECT_EQ(l[1].substr(0, l[1].find(" fn:")), "q:head adr:4 para:1");
    auto table_ref = [](const std::string& s) {
        const size_t at = s.find(" fn:") + 4;
        return s.substr(at, s.find('\t') - at);
    };
    EXPECT_EQ(table_ref(l[1]).substr(table_ref(l[1]).find(',')), ",1");
    EXPECT_EQ(table_ref(l[2]), table_ref(l[3]));
    EXPECT_EQ(table_ref(l[3]).substr(table_ref(l[3]).find(',')), ",0");
    HTEXT table = reinterpret_cast<HTEXT>(uintptr_t(std::stoull(table_ref(l[1]))));
    EXPECT_EQ(lines_of(table), (std::vector<std::string>{paths[3], paths[5]}));
    EXPECT_EQ(l[4], heading);
    // Ten links on a line, then a break; each names its file and searches the word again.
    const std::string sep = "\x1F";
    EXPECT_EQ(std::count(l[5].begin(), l[5].end(), '['), 10);
    EXPECT_EQ(std::count(l[6].begin(), l[6].end(), '['), 1);
    EXPECT_EQ(l[6].back(), ')');
    for (const std::string& p : paths) {
        const std::string link =
            "(" + sep + "\"" + p + "\" \"stat_count\":" + std::to_string(search_cond_flags(list->datarec)) + "\x1E)";
        EXPECT_NE(text_string(list->text).find("[" + p.substr(p.rfind('/') + 1) + "]" + link), std::string::npos) << p;
    }
    EXPECT_EQ(view_get_info(list, 846328), 1);

    // Cancelled: the list is emptied.
    hit(v, paths[0]);
    grep_find_refs(v, 1);
    EXPECT_EQ(text_len(list->text), 0);

    // No hits: the word and " 見つかりません".
    rec_delete(list->datarec, GREP_REFS_FILES);
    grep_find_refs(v, 0);
    EXPECT_EQ(text_string(list->text), "stat_count \x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1");
}

// A view that goes while its search runs: the search stops, and the hits already posted to it
// are freed (the leak checker of the sanitizer build sees any that are not).
TEST_F(GrepFlowTest, ViewGoneWhileItsSearchRuns) {
    HVIEW v = long_search("# word\nword\n");
    HWND w = v->hwnd;
    windows.erase(std::find(windows.begin(), windows.end(), w));
    DestroyWindow(w);
    EXPECT_EQ(grep_stop(1), 1);
    EXPECT_EQ(mac_msg_count(w), 0);
    EXPECT_EQ(grep_stop(2), 1);
}

// Escape held while the hits come in stops the search: the hits still queued are dropped (and
// freed), the view still gets the end of its search, and the list holds fewer than all files.
TEST_F(GrepFlowTest, EscapeHeldStopsTheSearch) {
    HVIEW v = long_search("word\n");
    ASSERT_TRUE(v->searchflags & 0x200);
    mac_set_key_state(0, 1);
    mac_drain_queue();
    mac_set_key_state(0, 0);
    EXPECT_EQ(grep_stop(1), 1);
    for (int i = 0; i < 100 && (v->searchflags & 0x200); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        mac_drain_queue();
    }
    EXPECT_FALSE(v->searchflags & 0x200);
    EXPECT_LT(lines_of(list->text).size(), 300u);
    EXPECT_EQ(mac_msg_count(v->hwnd), 0);
}
