// Folder boxes: the listing a worker makes of a plain folder, a tree or a search, how a
// refresh sees changes only through write times, and when a pass may start.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/mail/mbxfixture.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "host/msg.h"
#include "host/timer.h"
#include "mail/mbx.h"
#include "mail/mbxlist.h"
#include "platform/headless.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

void put(const fs::path& p, const std::string& s, int64_t mtime = 0) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
    if (mtime) {
        struct timespec ts[2] = {{mtime, 0}, {mtime, 0}};
        utimensat(AT_FDCWD, p.c_str(), ts, 0);
    }
}

class MbxListTest : public MbxBoxTest {
protected:
    fs::path dir;
    void SetUp() override {
        MbxBoxTest::SetUp();
        dir = root / "plain";
        fs::create_directories(dir);
    }
    void TearDown() override {
        mbx_list_slow_hook(0);
        MbxBoxTest::TearDown();
    }
    HTEXT box(std::vector<std::pair<uint32_t, intptr_t>> props = {}, const fs::path& at = {}) {
        return open_box(at.empty() ? dir : at, props);
    }
    std::vector<std::string> lines(HTEXT m) {
        std::vector<std::string> v;
        for (int64_t i = 0, n = mbx_line_count(m); i < n; i++) v.push_back(mbx_line_at(m, i));
        return v;
    }
    std::vector<std::string> col(HTEXT m, int f) {
        std::vector<std::string> v;
        for (const std::string& l : lines(m)) v.push_back(mbx_field(l, f));
        return v;
    }
    void search(HTEXT m, const char* s) {
        HTEXT rec = text_new();
        rec_settext(rec, 292108, s);
        tobj_settext(m, 350116, rec);
        text_free(rec);
        EXPECT_EQ(mbx_wait_loaded(m), 1);
    }
    // One step of the host loop: 10 ms on the clock, due timers fired.
    static void step() {
        pf::headless()->advance(10);
        mac_tick();
    }
    // Runs one more pass at once, as the next due refresh would.
    void refresh(HTEXT m) {
        MAILBOX* b = mbx_of(m);
        b->lastrun = 0;
        mbx_refresh_all(m);
        EXPECT_EQ(mbx_wait_loaded(m), 1);
    }
};

constexpr uint32_t kSubdirs = 5526, kTitle = 159932, kTree = 388556550, kIcons = 788175558, kSort = 906572,
                   kFolderSort = 383164256;

// A flat list: folders first with "..", files with their sizes, dates and titles, sorted
// by name; never ".".
TEST_F(MbxListTest, FlatListShowsEntriesOnceFoldersFirst) {
    put(dir / "b.txt", "Second file\r\nbody\r\n", 1700000000);
    put(dir / "a.txt", "First title\r\n", 1700000100);
    put(dir / "c.dat", std::string(1000, 'x'));
    fs::create_directory(dir / "zsub");
    HTEXT m = box({{kSubdirs, 1}, {kTitle, 1}, {kSort, 17176}, {kFolderSort, 17176}});
    auto got = lines(m);
    ASSERT_EQ(got.size(), 5u) << text_cstr(m);
    EXPECT_EQ(col(m, 8), (std::vector<std::string>{"..", "zsub", "a.txt", "b.txt", "c.dat"}));
    EXPECT_EQ(col(m, 7), (std::vector<std::string>{"0", "0", "1", "1", "1"}));
    EXPECT_EQ(mbx_field(got[2], 3), "<0-a.txt>");
    EXPECT_EQ(mbx_field(got[4], 5), "rs");  // 1000 in base 36
    EXPECT_EQ(mbx_field(got[1], 5), "");
    EXPECT_EQ(mbx_field(got[2], 9), "First title");
    MBXENTRY e{};
    ASSERT_NE(mbx_entry_get(m, got[1].c_str(), &e), nullptr);
    EXPECT_EQ(e.flags, 2u);
    EXPECT_FALSE(e.infile);
    // The date is the write time in local time.
    time_t t = 1700000100;
    struct tm tm {};
    localtime_r(&t, &tm);
    char want[32];
    strftime(want, sizeof want, "%Y/%m/%d %H:%M:%S", &tm);
    EXPECT_EQ(mbx_field(got[2], 6), want);
}

// A refresh sees a change only through the write time: a new write time relists the file
// (its old hit lines go), a change of size alone keeps the line, a deleted file goes with
// its hit lines, and an unchanged folder counts as no change.
TEST_F(MbxListTest, RefreshFollowsWriteTimes) {
    put(dir / "a.txt", "needle\r\nneedle\r\n", 1700000000);
    put(dir / "b.txt", "no hit\r\n", 1700000000);
    put(dir / "c.txt", "one needle\r\n", 1700000000);
    HTEXT m = box({{kSort, 17176}});
    search(m, "needle");
    // Folders are never listed by a search; a file without hits has no line.
    auto ids = col(m, 3);
    ASSERT_EQ(ids.size(), 5u) << text_cstr(m);
    EXPECT_EQ(ids, (std::vector<std::string>{"<0-a.txt>", "<0-a.txt>", "<0-a.txt>", "<0-c.txt>", "<0-c.txt>"}));
    EXPECT_EQ(mbx_field(lines(m)[2], 6), "(8:6)");
    EXPECT_EQ(mbx_field(lines(m)[4], 6), "(4:6)");

    MAILBOX* b = mbx_of(m);
    HTEXT job = text_new();
    mbx_box_lines(b, job);
    EXPECT_EQ(mbx_run_job(b, job), 0) << "an unchanged folder";
    EXPECT_FALSE(mbx_flag(b, MBB_CHANGED));
    text_free(job);

    put(dir / "a.txt", "xx needle\r\n", 1700000000);  // same second: not seen
    put(dir / "c.txt", "needle needle\r\n", 1700000500);
    fs::remove(dir / "b.txt");
    refresh(m);
    EXPECT_EQ(col(m, 6), (std::vector<std::string>{col(m, 6)[0], "(0:6)", "(8:6)", col(m, 6)[3], "(0:6)", "(7:6)"}));
    EXPECT_EQ(col(m, 3)[3], "<0-c.txt>");
    fs::remove(dir / "c.txt");
    refresh(m);
    EXPECT_EQ(col(m, 3), (std::vector<std::string>{"<0-a.txt>", "<0-a.txt>", "<0-a.txt>"}));
}

// A multi-condition search lists each matching line as a hit: its start and its length
// without the line break.
TEST_F(MbxListTest, MatcherHitsAreWholeLines) {
    put(dir / "a.txt", "first\r\nsome needle here\r\nno\r\nneedle\r\n", 1700000000);
    put(dir / "b.txt", "nothing\r\n", 1700000000);
    HTEXT m = box({{kSort, 17176}});
    HTEXT rec2 = matcher_search("needle");
    EXPECT_EQ(tobj_settext(m, 350116, rec2), 1);
    text_free(rec2);
    ASSERT_NE(mbx_of(m)->matcher, nullptr);
    EXPECT_EQ(mbx_wait_loaded(m), 1);
    EXPECT_EQ(col(m, 6), (std::vector<std::string>{col(m, 6)[0], "(7:16)", "(29:6)"})) << text_cstr(m);
    EXPECT_EQ(col(m, 3), (std::vector<std::string>{"<0-a.txt>", "<0-a.txt>", "<0-a.txt>"}));
}

// Trees list folders only: full paths as identifiers (equal names apart), "/ (root)"-style
// names, icon tags with the mail-folder names, and mode 2 descends every level.
TEST_F(MbxListTest, TreeListsFolders) {
    fs::create_directories(dir / "x" / "same");
    fs::create_directories(dir / "y" / "same" / "deep");
    fs::create_directories(dir / "mail.mbx");
    put(dir / "file.txt", "not in a tree");
    HTEXT m = box({{kTree, 2}});
    auto got = lines(m);
    std::vector<std::string> ids = col(m, 3);
    std::sort(ids.begin(), ids.end());
    const std::string d = dir.string();
    std::vector<std::string> want{"<0-" + d + ">", "<0-" + d + "/mail.mbx>", "<0-" + d + "/x>", "<0-" + d + "/x/same>",
                                  "<0-" + d + "/y>", "<0-" + d + "/y/same>", "<0-" + d + "/y/same/deep>"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ids, want);
    for (const std::string& l : got) {
        EXPECT_EQ(mbx_field(l, 5), "*") << l;
        if (mbx_field(l, 3) == "<0-" + d + "/y/same/deep>") EXPECT_EQ(l.substr(0, 3), "04\t");
    }
    HTEXT icons = box({{kTree, 2}, {kIcons, 1}});
    bool found = false;
    for (const std::string& l : lines(icons))
        if (mbx_field(l, 3) == "<0-" + d + "/mail.mbx>") {
            EXPECT_EQ(mbx_field(l, 8), "\x1Fg\x1D=10\x1E\x83\x81\x81\x5B\x83\x8B");
            found = true;
        }
    EXPECT_TRUE(found);
    // A vanished folder is swept with the folders below it.
    fs::remove_all(dir / "y");
    refresh(m);
    EXPECT_EQ(lines(m).size(), 4u) << text_cstr(m);
}

// Scheduling: a pass is due after 500 ms in a flat list and after 60 s in tree mode 2.
TEST_F(MbxListTest, PassesWaitForTheirDelay) {
    for (int tree : {0, 2}) {
        HTEXT m = box({{kTree, tree}});
        MAILBOX* b = mbx_of(m);
        const uint32_t delay = tree ? 60000 : 500;
        b->lastrun = GetTickCount();
        pf::headless()->clock().jump(delay);
        EXPECT_EQ(mbx_schedule(b), 0) << tree;
        pf::headless()->clock().jump(1);
        EXPECT_EQ(mbx_schedule(b), 1) << tree;
        EXPECT_EQ(mbx_wait_loaded(m), 1);
    }
}

// A pass whose whole result waits for the flush (the UI thread busy) holds the next pass
// back: a job built from the list without that result would drop it.
TEST_F(MbxListTest, AWaitingResultHoldsTheNextPassBack) {
    put(dir / "a.txt", "x", 1700000000);
    HTEXT m = box({{kSort, 17176}});
    MAILBOX* b = mbx_of(m);
    put(dir / "b.txt", "y", 1700000100);
    b->lastrun = 0;
    ASSERT_EQ(mbx_schedule(b), 1);
    auto waiting = [&] {
        std::lock_guard<std::recursive_mutex> g(*b->mutex);
        return !b->job && b->result && (b->state.load() & 2);
    };
    for (int i = 0; i < 2000 && !waiting(); i++) Sleep(2);
    ASSERT_TRUE(waiting());
    pf::headless()->clock().jump(600);
    EXPECT_EQ(mbx_schedule(b), 0);
    mbx_timer(b, 98);
    EXPECT_EQ(col(m, 8), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// The first listing hands its entries over while it runs, and its end replaces them by the
// sorted whole, each entry once.
TEST_F(MbxListTest, FirstEntriesShowBeforeTheListingEnds) {
    for (int i = 0; i < 30; i++) put(dir / ("f" + std::to_string(100 + i)), "x");
    mbx_list_slow_hook(20);
    HTEXT m = mbx_new();
    held.push_back(m);
    tobj_setint(m, kSort, 17176);
    ASSERT_EQ(mbx_open(m, dir.c_str()), 1);
    MAILBOX* b = mbx_of(m);
    size_t partial = 0;
    for (int i = 0; i < 2000 && !mbx_flag(b, MBB_LOADED); i++) {
        step();
        Sleep(5);
        if (!mbx_flag(b, MBB_LOADED)) partial = std::max<size_t>(partial, lines(m).size());
    }
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, 30u);
    mbx_list_slow_hook(0);
    EXPECT_EQ(mbx_wait_loaded(m), 1);
    for (int i = 0; i < 20; i++) step();
    auto names = col(m, 8);
    ASSERT_EQ(names.size(), 30u);
    for (int i = 0; i < 30; i++) EXPECT_EQ(names[static_cast<size_t>(i)], "f" + std::to_string(100 + i));
}

// Closing and freeing boxes while their workers list waits for the workers.
TEST_F(MbxListTest, CloseWhileListing) {
    for (int i = 0; i < 50; i++) put(dir / ("f" + std::to_string(i)), "needle");
    mbx_list_slow_hook(2);
    for (int k = 0; k < 5; k++) {
        SCOPED_TRACE(k);
        HTEXT m = mbx_new_windowless();
        ASSERT_EQ(mbx_open(m, dir.c_str()), 1);
        mbx_timer(mbx_of(m), 99);
        Sleep(static_cast<uint32_t>(k * 7));
        if (k % 2) {
            // Reopened while its worker lists: the old pass hands nothing over, the new one all.
            mbx_reopen(mbx_of(m));
            EXPECT_EQ(mbx_wait_loaded(m), 1);
            std::vector<std::string> names = col(m, 8);
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names.size(), 50u);
            EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "a file listed twice";
        }
        text_free(m);
    }
    // The freed boxes' workers leave nothing behind that a new box of the folder would see.
    mbx_list_slow_hook(0);
    EXPECT_EQ(lines(box()).size(), 50u);
}

}  // namespace
