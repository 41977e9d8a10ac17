// A mail folder's own files: the lock, folder identities, the virtual folder, the sub-folder
// order of "mbxsort.cfg" and when the monthly auto-remove is due.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/mail/mbxfixture.h"
#include "base/code.h"
#include "base/datetime.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "mail/mbx.h"
#include "mail/mbxfold.h"
#include "mail/mbxlist.h"
#include "mail/mbxage.h"
#include "settings/cfg.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

void put(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
}

std::string idform(const RECID& id) {
    char buf[REC_IDFORMLEN + 8];
    return rec_idformat(&id, buf);
}

// A mail folder with its "mbx.cfg" carrying a fresh identifier.
RECID make_folder(const fs::path& p, const std::string& more = "") {
    RECID id{};
    rec_idnew(&id);
    put(p / "mbx.cfg", "Message-Id: " + idform(id) + "\r\n" + more + "\r\n");
    return id;
}

class MbxFoldTest : public MbxBoxTest {
protected:
    void TearDown() override {
        mbx_set_today(nullptr);
        MbxBoxTest::TearDown();
    }
    HTEXT box(const fs::path& p, std::vector<std::pair<uint32_t, intptr_t>> props = {}) { return open_box(p, props); }
};

// Two locks on one folder are both had (shared); against an exclusive holder in another
// process the lock fails.
TEST_F(MbxFoldTest, LockIsSharedAndFailsAgainstAnExclusiveHolder) {
    const fs::path f = root / "a.mbx";
    make_folder(f);
    HTEXT m = box(f);
    HTEXT one = mbx_lock(m);
    ASSERT_NE(one, nullptr);
    char name[16];
    std::string lname = id_name(65652175, name);
    for (char& c : lname) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    const fs::path lockfile = f / (lname + ".loc");
    EXPECT_TRUE(fs::exists(lockfile)) << lockfile;
    HTEXT two = mbx_lock(m);
    EXPECT_NE(two, nullptr);
    text_free(two);
    text_free(one);

    const fs::path ready = root / "ready";
    std::string cmd = "python3 -c \"import fcntl,sys,time\nf=open(sys.argv[1],'r+')\nfcntl.flock(f,fcntl.LOCK_EX)\n"
                      "open(sys.argv[2],'w').close()\ntime.sleep(30)\" '" +
                      lockfile.string() + "' '" + ready.string() + "' & echo $!";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    int pid = 0;
    ASSERT_EQ(fscanf(p, "%d", &pid), 1);
    pclose(p);
    for (int i = 0; i < 500 && !fs::exists(ready); i++) usleep(10000);
    ASSERT_TRUE(fs::exists(ready));
    EXPECT_EQ(mbx_lock(m), nullptr);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    HTEXT three = nullptr;
    for (int i = 0; i < 200 && !three; i++) {
        three = mbx_lock(m);
        if (!three) usleep(10000);
    }
    EXPECT_NE(three, nullptr);
    text_free(three);
}

// The folder search goes depth first through ".mbx" folders only and never through a link.
TEST_F(MbxFoldTest, FindFolderById) {
    const fs::path base = root / "base";
    make_folder(base / "one.mbx");
    RECID deep = make_folder(base / "one.mbx" / "two.mbx");
    RECID hidden = make_folder(base / "plain" / "x.mbx");
    fs::create_directory_symlink(base, base / "one.mbx" / "loop.mbx");
    HTEXT hit = mbx_find_folder_by_id(base.c_str(), &deep);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(std::string(text_cstr(hit)), (base / "one.mbx" / "two.mbx").string());
    text_free(hit);
    EXPECT_EQ(mbx_find_folder_by_id(base.c_str(), &hidden), nullptr);
    EXPECT_EQ(mbx_folder_has_id((base / "plain" / "x.mbx").c_str(), &hidden), 1);
    RECID none{};
    EXPECT_EQ(mbx_folder_has_id((base / "plain").c_str(), &none), 0);
}

// The virtual root is a folder without a look at the disk; below it a box lists the
// folders of the list file.
TEST_F(MbxFoldTest, VirtualFolderListsItsListFile) {
    char name[16];
    const std::string vroot = std::string("0:\\") + id_name(MBX_VIRTUAL_ROOT, name);
    FINDDATA fd{};
    EXPECT_EQ(mbx_path_stat(vroot.c_str(), &fd), 1);
    EXPECT_EQ(fd.dwFileAttributes, uint32_t(FILE_ATTRIBUTE_DIRECTORY));
    const fs::path a = root / "va", b = root / "vb";
    fs::create_directories(a);
    fs::create_directories(b);
    HTEXT lp = cfg_file_path(MBX_VIRTUAL_ROOT, 385616);
    ASSERT_NE(lp, nullptr);
    std::string listfile = text_cstr(lp);
    text_free(lp);
    put(listfile, a.string() + "\r\n" + b.string() + "\tsecond\r\n");
    HTEXT m = box(root);
    MAILBOX* bx = mbx_of(m);
    std::vector<std::string> got;
    HANDLE h = mbx_find_first(bx, (vroot + "\\*.*").c_str(), &fd);
    ASSERT_EQ(h, reinterpret_cast<HANDLE>(1));
    do {
        char* n = code_wtombdup(fd.cFileName);
        got.push_back(n);
        free(n);
        EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    } while (mbx_find_next(bx, h, &fd));
    EXPECT_EQ(mbx_find_close(bx, h), 1);
    EXPECT_EQ(got, (std::vector<std::string>{a.string(), b.string()}));
    EXPECT_EQ(bx->virtlist, nullptr);
    EXPECT_EQ(mbx_find_first(nullptr, (vroot + "\\*.*").c_str(), &fd), nullptr);
}

// Moves among siblings: the first up and the last down change nothing; any other move
// writes every sibling's line in the new order (also the one that had none), and the reopened list follows it with the
// caret on the moved folder.
TEST_F(MbxFoldTest, MovesRewriteTheFolderOrder) {
    const fs::path p = root / "top.mbx";
    make_folder(p);
    std::map<std::string, RECID> ids;
    for (const char* n : {"a", "b", "c"}) ids[n] = make_folder(p / (std::string(n) + ".mbx"));
    struct Row {
        const char* entry;
        uint32_t op;
        intptr_t result;
        const char* order;
    } rows[] = {
        {"a", MBXCFG_UP, 0, ""},         {"a", MBXCFG_TOP, 0, ""},      {"c", MBXCFG_DOWN, 0, ""},
        {"c", MBXCFG_BOTTOM, 0, ""},     {"b", MBXCFG_UP, 1, "bac"},    {"b", MBXCFG_DOWN, 1, "acb"},
        {"c", MBXCFG_TOP, 1, "cab"},     {"a", MBXCFG_BOTTOM, 1, "bca"},
    };
    for (const Row& r : rows) {
        // "c" has no line yet: it sorts last.
        const std::string before = idform(ids["a"]) + "\n" + idform(ids["b"]) + "\n";
        put(p / "mbxsort.cfg", before);
        HTEXT m = box(root, {{388556550, 2}, {906572, 1183357047}});
        // The caret on the entry's line.
        const std::string want = (p / (std::string(r.entry) + ".mbx")).string();
        int64_t n = mbx_line_count(m), at = -1;
        for (int64_t i = 0; i < n; i++)
            if (mbx_field(mbx_line_at(m, i), 3) == "<0-" + want + ">") at = i;
        ASSERT_GE(at, 0) << text_cstr(m);
        text_setcur(m, text_lineoffset(m, at + 1));
        const std::string listed = text_cstr(m);
        EXPECT_EQ(mbx_cfg(m, want.c_str(), r.op), r.result) << r.entry << r.op << "\n" << listed;
        if (!r.result) {
            EXPECT_EQ(slurp(p / "mbxsort.cfg"), before);
            continue;
        }
        std::string expect;
        for (const char* c = r.order; *c; c++) expect += idform(ids[std::string(1, *c)]) + "\n";
        EXPECT_EQ(slurp(p / "mbxsort.cfg"), expect) << r.entry << r.op;
        for (const char* c = r.order; *c; c++)
            EXPECT_EQ(mbx_cfg(nullptr, (p / (std::string(1, *c) + ".mbx")).c_str(), MBXCFG_LINE), c - r.order + 1);
        ASSERT_EQ(mbx_wait_loaded(m), 1);
        std::string shown;
        for (int64_t i = 0; i < mbx_line_count(m); i++) {
            std::string l = mbx_line_at(m, i);
            if (mbx_field(l, 3).find("/top.mbx/") != std::string::npos) shown += mbx_field(l, 8).substr(0, 1);
        }
        EXPECT_EQ(shown, r.order);
        EXPECT_EQ(mbx_field(mbx_line_at(m, text_linenum(m, text_getcur(m)) - 1), 3), "<0-" + want + ">");
    }
    // A folder whose parent has no "mbx.cfg" has no order.
    const fs::path lone = root / "plain" / "x.mbx";
    make_folder(lone);
    EXPECT_EQ(mbx_cfg(nullptr, lone.c_str(), MBXCFG_LINE), 0);
}

// The name of a month file: year and month digits in base 36, then a sequence number.
std::string month_file(int y, int m) {
    const char* d = "0123456789abcdefghijklmnopqrstuvwxyz";
    return std::string{d[(y - 2000) / 36], d[(y - 2000) % 36], d[m]} + "00.mbx";
}

SYSTEMTIME day(int y, int m, int d) {
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(y);
    st.wMonth = static_cast<uint16_t>(m);
    st.wDay = static_cast<uint16_t>(d);
    st.wHour = 12;
    return st;
}

// When the monthly auto-remove is due, around month ends, and what it logs.
TEST_F(MbxFoldTest, AutoRemoveOncePerMonth) {
    setenv("TZ", "UTC", 1);
    time_init();
    const fs::path f = root / "m.mbx";
    struct Row {
        const char* what;
        SYSTEMTIME today;
        SYSTEMTIME last, seen, kept;
        bool noseen;  // "mbx.cfg" key 872640075 set
        bool runs;
    } rows[] = {
        {"done this month", day(2024, 3, 31), day(2024, 3, 1), day(2024, 3, 2), day(2024, 3, 2), false, false},
        {"last month", day(2024, 3, 1), day(2024, 2, 29), day(2024, 3, 1), day(2024, 3, 1), false, true},
        {"over the year end", day(2025, 1, 1), day(2024, 12, 31), day(2025, 1, 1), day(2025, 1, 1), false, true},
        {"seen date of last month", day(2024, 3, 5), day(2024, 1, 5), day(2024, 2, 28), day(2024, 3, 1), false, false},
        {"seen date not needed", day(2024, 3, 5), day(2024, 1, 5), SYSTEMTIME{}, day(2024, 3, 1), true, true},
        {"maintenance of last month runs first", day(2024, 3, 5), day(2024, 1, 5), day(2024, 3, 1), day(2024, 2, 1), false, true},
        {"never ran", day(2024, 3, 5), SYSTEMTIME{}, day(2024, 3, 1), day(2024, 3, 1), false, true},
    };
    for (const Row& r : rows) {
        fs::remove_all(f);
        make_folder(f);
        if (r.noseen) {
            HTEXT cfg = mbx_cfg_load(f.c_str());
            rec_setint(cfg, 872640075, 1);
            text_saveas(cfg, (f / "mbx.cfg").c_str());
            text_free(cfg);
        }
        HTEXT m = box(f);
        HTEXT log = text_new();
        rec_setint(log, 6967352, static_cast<int32_t>(time_pack(&r.last)));
        rec_setint(log, 919371, static_cast<int32_t>(time_pack(&r.seen)));
        rec_setint(log, 788594740, static_cast<int32_t>(time_pack(&r.kept)));
        ASSERT_EQ(mbx_log_save(m, log), 1);
        text_free(log);
        mbx_set_today(&r.today);
        // An empty file of two months back: the auto-remove deletes it when it runs.
        const int back = r.today.wYear * 12 + r.today.wMonth - 1 - 2;
        const fs::path old = f / month_file(back / 12, back % 12 + 1);
        put(old, "");
        EXPECT_EQ(mbx_auto_remove(mbx_of(m)), r.runs ? 1 : 0) << r.what;
        EXPECT_EQ(fs::exists(old), !r.runs) << r.what;
        HTEXT after = mbx_log_load(m);
        const uint32_t logged = static_cast<uint32_t>(rec_getint(after, 6967352));
        text_free(after);
        if (r.runs) EXPECT_EQ(logged, time_pack(&r.today)) << r.what;
        else EXPECT_EQ(logged, time_pack(&r.last)) << r.what;
        // A second time in the same month it does not run.
        if (r.runs) EXPECT_EQ(mbx_auto_remove(mbx_of(m)), 0) << r.what;
    }
    unsetenv("TZ");
    time_init();
}

}  // namespace
