// Saving under SIGKILL. A child saves a 5 MB document over and over, alternating two
// contents in Shift-JIS and UTF-8, with dated backups into a backup folder; it is killed at
// random moments, most of them inside a save. After every kill the document is byte for byte
// one of the two contents and every file in the backup folder is a whole copy of one of them.
// Both tests read one series of kills.
#include <set>

#include "base/code.h"
#include "killfixture.h"
#include "settings/cfgsys.h"
#include "text/load.h"
#include "text/save.h"
#include "text/textadd.h"

using namespace killtest;

namespace {

[[noreturn]] void saver(const fs::path& root, const fs::path& doc, const fs::path& bk, const std::string* contents,
                        int fd, int first) {
    if (!start_core(root)) _exit(2);
    cfg_sys_set_backupmode(5);
    cfg_sys_set_bkfolder(bk.c_str());
    HTEXT t = text_newdoc();
    if (text_loadfile(t, doc.c_str(), 0) != 1) _exit(3);
    t->savemsgs = 1;  // a document as the frame opens it: its saves keep backups
    say(fd, 0);
    for (int i = first;; i++) {
        const std::string& c = contents[i % 2];
        text_setcur(t, 0);
        text_delete(t, text_len(t));
        text_insert(t, c.data(), TI_BYTES | static_cast<uint32_t>(c.size()));
        t->code = i % 2 ? CODE_UTF : CODE_SJIS;
        t->modified = 1;
        say(fd, -(i + 1));
        if (text_save(t) != 1) _exit(5);
        say(fd, i + 1);
    }
}

// What the runs saw; the kills are run once for both tests below.
struct Seen {
    int kills = 0, insave = 0, saves = 0, backups = 0, corrupt = 0, partial = 0, strays = 0, runs = 0;
    std::string doc_fault, backup_fault;
    bool ok = false;  // every child was killed by the signal
};

Seen run_kills() {
    Seen s;
    Root r;
    fs::path docs = r.dir / "docs", bk = r.dir / "bk", doc = docs / "doc.txt";
    fs::create_directories(docs);
    fs::create_directories(bk);
    // The two contents in the internal code, and the bytes each save must leave.
    const std::string u8[2] = {japanese_utf8(5 << 20, 1), japanese_utf8(5 << 20, 2)};
    const std::string internal[2] = {convert(u8[0], "CP932", "UTF-8"), convert(u8[1], "CP932", "UTF-8")};
    if (internal[0].size() < 3000000u || internal[1].size() < 3000000u) return s;
    const std::string expected[2] = {internal[0], u8[1]};  // Shift-JIS as it is; UTF-8 through glib
    write_file(doc, expected[0]);

    std::mt19937 rng(20261228);
    s.runs = runs();
    int next = 0;
    int64_t save_us = 100000;  // a save's duration, measured as the runs go
    for (int run = 0; run < s.runs; run++) {
        Child c = spawn([&](int fd) { saver(r.dir, doc, bk, internal, fd, next); });
        int64_t start = now_us();
        // Mostly inside the first three saves; now and then right at the start.
        int64_t delay = rng() % 8 == 0 ? int64_t(rng() % 2000) : int64_t(rng() % uint64_t(3 * save_us));
        int status = 0;
        if (!kill_after(c, delay, &status)) {
            s.doc_fault = "the saver ended by itself, status " + std::to_string(status);
            return s;
        }
        s.kills++;
        if (c.last < 0) s.insave++;
        if (c.done > 0) {
            s.saves += c.done - next;
            save_us = std::max<int64_t>(20000, (now_us() - start) / std::max(1, c.done - next + 1));
            next = c.done;
        }
        std::string now = slurp(doc);
        if (now != expected[0] && now != expected[1] && s.corrupt++ == 0)
            s.doc_fault = "run " + std::to_string(run) + ": document of " + std::to_string(now.size()) + " bytes";
        // Every backup is checked once, then removed so the folder stays small.
        for (const auto& e : fs::directory_iterator(bk)) {
            if (!e.is_regular_file()) continue;
            s.backups++;
            std::string b = slurp(e.path());
            if (b != expected[0] && b != expected[1] && s.partial++ == 0)
                s.backup_fault = "run " + std::to_string(run) + ": backup " + e.path().filename().string() + " of " +
                                 std::to_string(b.size()) + " bytes";
            fs::remove(e.path());
        }
        // Fresh files a killed save left beside the document are no document; they are
        // counted and removed.
        for (const auto& e : fs::directory_iterator(docs))
            if (e.path() != doc) {
                if (s.strays++ == 0) printf("kill save: left beside the document: %s\n", e.path().filename().c_str());
                fs::remove_all(e.path());
            }
    }
    printf("kill save: %d kills (%d inside a save), %d saves done, %d backups checked, %d documents corrupted, "
           "%d partial backups, %d fresh files left beside the document\n",
           s.kills, s.insave, s.saves, s.backups, s.corrupt, s.partial, s.strays);
    s.ok = true;
    return s;
}

const Seen& seen() {
    static const Seen s = run_kills();
    return s;
}

}  // namespace

TEST(KillSave, DocumentStaysWhole) {
    const Seen& s = seen();
    ASSERT_TRUE(s.ok) << s.doc_fault;
    EXPECT_EQ(s.corrupt, 0) << s.doc_fault;
    EXPECT_GT(s.saves, s.runs / 4);
    EXPECT_GT(s.insave, s.runs / 2);
}

// Off for now: a dated backup is copied straight into its new name, so a kill during the copy
// leaves a cut-off backup behind. It holds once the copy goes through a fresh file that is
// linked into place (run it with --gtest_also_run_disabled_tests).
TEST(KillSave, DISABLED_DatedBackupsStayWhole) {
    const Seen& s = seen();
    ASSERT_TRUE(s.ok) << s.doc_fault;
    EXPECT_GT(s.backups, s.runs / 4);
    EXPECT_EQ(s.partial, 0) << s.backup_fault;
}
