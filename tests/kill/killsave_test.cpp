// Saving under SIGKILL. A child saves a 5 MB document over and over, alternating two
// contents in Shift-JIS and UTF-8, with dated backups into a backup folder; it is killed at
// random moments, most of them inside a save. After every kill the document is byte for byte
// one of the two contents and every file in the backup folder is a whole copy of one of them.
// The fresh files a killed save leaves (beside the document, and work files in the backup
// folder) are gone once a later save has run. The tests read one series of kills.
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

// What the runs saw; the kills are run once for the tests below.
struct Seen {
    int kills = 0, insave = 0, saves = 0, backups = 0, corrupt = 0, partial = 0, strays = 0, runs = 0;
    int stale = 0;      // fresh files of an earlier writer still there after a later save ran
    int remaining = 0;  // ... at the end, while the last saver runs
    std::string doc_fault, backup_fault, stale_fault;
    bool ok = false;  // every child was killed by the signal
};

// The writer's pid in a fresh file's name (".<name>.<pid>-<n>~"), or 0.
long writer_pid(const std::string& n) {
    if (n.size() < 5 || n[0] != '.' || n.back() != '~') return 0;
    size_t dash = n.rfind('-'), dot = n.rfind('.', dash);
    if (dash == std::string::npos || dot == std::string::npos || dot + 1 >= dash) return 0;
    return atol(n.c_str() + dot + 1);
}

// Checks the fresh files in the folder against the writer that ran last (pid). Once it has
// finished a save (saved), nothing of an earlier writer may be left; such a file is counted
// and removed. Returns the count of the last writer's own.
int check_fresh(const fs::path& dir, const fs::path& keep, pid_t pid, bool saved, const std::string& when,
                Seen* s, int* bad) {
    int own = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (e.path() == keep || n[0] != '.') continue;
        long w = writer_pid(n);
        if (w == long(pid)) {
            own++;
        } else if (saved) {
            if ((*bad)++ == 0 && s->stale_fault.empty()) s->stale_fault = when + ": " + n + " left";
            fs::remove_all(e.path());
        }
    }
    return own;
}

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
        const int first = next;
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
        } else if (delay >= save_us) {
            // No save ended in the time one should take: saves are slower here (a loaded
            // machine, a sanitizer build), so the kills move later.
            save_us = std::min<int64_t>(save_us * 3 / 2, 20000000);
        }
        std::string now = slurp(doc);
        if (now != expected[0] && now != expected[1] && s.corrupt++ == 0)
            s.doc_fault = "run " + std::to_string(run) + ": document of " + std::to_string(now.size()) + " bytes";
        // Every backup is checked once, then removed so the folder stays small; hidden work
        // files are checked below.
        for (const auto& e : fs::directory_iterator(bk)) {
            if (!e.is_regular_file() || e.path().filename().string()[0] == '.') continue;
            s.backups++;
            std::string b = slurp(e.path());
            if (b != expected[0] && b != expected[1] && s.partial++ == 0)
                s.backup_fault = "run " + std::to_string(run) + ": backup " + e.path().filename().string() + " of " +
                                 std::to_string(b.size()) + " bytes";
            fs::remove(e.path());
        }
        // Fresh files this saver left stay for the next one to remove; once a save of it ran,
        // none of an earlier saver may remain.
        std::string when = "run " + std::to_string(run);
        s.strays += check_fresh(docs, doc, c.pid, c.done > first, when, &s, &s.stale);
        s.strays += check_fresh(bk, {}, c.pid, c.done > first, when, &s, &s.stale);
    }
    // A last saver, left running until its first save is done: only its own files may remain.
    Child c = spawn([&](int fd) { saver(r.dir, doc, bk, internal, fd, next); });
    int64_t start = now_us();
    while (c.done <= next && now_us() - start < 60000000)
        if (!c.pump(10)) break;
    if (c.done > next) {
        check_fresh(docs, doc, c.pid, true, "at the end", &s, &s.remaining);
        check_fresh(bk, {}, c.pid, true, "at the end", &s, &s.remaining);
    } else {
        s.remaining = -1;
    }
    int status = 0;
    kill_after(c, 0, &status);
    printf("kill save: %d kills (%d inside a save), %d saves done, %d backups checked, %d documents corrupted, "
           "%d partial backups, %d fresh files left by killed saves, %d of them still there after a later save, "
           "%d at the end\n",
           s.kills, s.insave, s.saves, s.backups, s.corrupt, s.partial, s.strays, s.stale, s.remaining);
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

// A dated backup is copied into a hidden work file and linked into place whole.
TEST(KillSave, DatedBackupsStayWhole) {
    const Seen& s = seen();
    ASSERT_TRUE(s.ok) << s.doc_fault;
    EXPECT_GT(s.backups, s.runs / 4);
    EXPECT_EQ(s.partial, 0) << s.backup_fault;
}

// The next save removes what killed saves left; the kills did leave some.
TEST(KillSave, LeftoversGo) {
    const Seen& s = seen();
    ASSERT_TRUE(s.ok) << s.doc_fault;
    EXPECT_GT(s.strays, 0);
    EXPECT_EQ(s.stale, 0) << s.stale_fault;
    EXPECT_EQ(s.remaining, 0) << s.stale_fault;
}

namespace {

// A partially loaded document: its first MB is the window; the saver puts a "Z" at the
// window's start and takes it out again, saving after each, so the file grows and shrinks by
// a byte and all that follows the window moves.
[[noreturn]] void window_saver(const fs::path& root, const fs::path& doc, int fd, int first) {
    if (!start_core(root)) _exit(2);
    HTEXT t = text_newdoc();
    auto* w = static_cast<PARTWIN*>(calloc(1, sizeof(PARTWIN)));
    w->len = 1 << 20;
    w->wflags = PW_LINES;
    t->partwin = w;
    if (text_loadfile(t, doc.c_str(), 0) != 1 || !t->partwin) _exit(3);
    t->savemsgs = 1;
    // The file may hold either content: the window starts with the "Z" or it does not.
    const bool has = text_len(t) > 0 && text_cstr(t)[0] == 'Z';
    if (has != (first % 2 == 1)) _exit(4);
    say(fd, 0);
    for (int i = first;; i++) {
        text_setcur(t, 0);
        if (i % 2 == 0) text_insert(t, "Z", TI_BYTES | 1);
        else text_delete(t, 1);
        t->modified = 1;
        say(fd, -(i + 1));
        if (text_save(t) != 1) _exit(5);
        say(fd, i + 1);
    }
}

}  // namespace

// A kill at any moment of a save of a partially loaded document leaves the old file or the
// new one, whole.
TEST(KillSave, WindowSavesStayWhole) {
    Root r;
    fs::path doc = r.dir / "big.txt";
    std::string base;
    for (int i = 0; base.size() < (48u << 20); i++) base += "line " + std::to_string(i) + " of the big document\n";
    const std::string contents[2] = {base, "Z" + base};
    write_file(doc, base);
    std::mt19937 rng(20261231);
    const int n = std::max(20, runs() / 5);
    int next = 0, kills = 0, insave = 0, corrupt = 0;
    std::string fault;
    int64_t save_us = 200000;
    for (int run = 0; run < n; run++) {
        // A save killed midway may have finished: the file says which content it holds.
        next = slurp(doc).compare(0, 1, "Z") == 0 ? 1 : 0;
        Child c = spawn([&](int fd) { window_saver(r.dir, doc, fd, next); });
        int64_t start = now_us();
        int64_t delay = int64_t(rng() % uint64_t(2 * save_us));
        int status = 0;
        ASSERT_TRUE(kill_after(c, delay, &status)) << "the saver ended by itself, status " << status;
        kills++;
        if (c.last < 0) insave++;
        if (c.done > next) save_us = std::max<int64_t>(20000, (now_us() - start) / (c.done - next + 1));
        std::string now = slurp(doc);
        if (now != contents[0] && now != contents[1] && corrupt++ == 0)
            fault = "run " + std::to_string(run) + ": a file of " + std::to_string(now.size()) + " bytes";
    }
    printf("kill window save: %d kills (%d inside a save), %d files neither old nor new\n", kills, insave, corrupt);
    EXPECT_EQ(corrupt, 0) << fault;
    EXPECT_GT(insave, n / 3);
}
