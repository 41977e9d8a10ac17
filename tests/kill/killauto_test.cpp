// The auto-save store under SIGKILL. A child keeps a 5 MB document modified, alternating two
// contents, and stores its copy into the auto-save mailbox after each change; it is killed at
// random moments, most of them inside a store. After every kill each message file of the
// mailbox is a whole message (headers, an empty line, the body) whose body is one of the two
// contents, the next opening of the mailbox leaves no other file in it, and the document's own
// file is untouched.
#include "base/code.h"
#include "killfixture.h"
#include "settings/prefs.h"
#include "text/load.h"
#include "text/textadd.h"
#include "ui/autosave.h"

#include <vector>

using namespace killtest;

namespace {

[[noreturn]] void storer(const fs::path& root, const fs::path& doc, const std::string* contents, int fd, int first) {
    if (!start_core(root)) _exit(2);
    cfg_prefs.asave = 1;
    HTEXT t = text_newdoc();
    if (text_loadfile(t, doc.c_str(), 0) != 1) _exit(3);
    t->code = CODE_SJIS;
    t->modified = 0;
    HTEXT rec = autosave_new(t);
    say(fd, 0);
    for (int i = first;; i++) {
        const std::string& c = contents[i % 2];
        text_setcur(t, 0);
        text_delete(t, text_len(t));
        text_insert(t, c.data(), TI_BYTES | static_cast<uint32_t>(c.size()));
        t->modified = 1;
        autosave_store(rec, t, ASE_CHANGE);
        pf::headless()->advance(11000);
        say(fd, -(i + 1));
        if (autosave_store(rec, t, ASE_TICK) != 1) _exit(5);
        say(fd, i + 1);
    }
}

}  // namespace

TEST(KillAutosave, MessagesStayWhole) {
    Root r;
    fs::path docs = r.dir / "docs", doc = docs / "doc.txt";
    fs::create_directories(docs);
    const std::string internal[2] = {convert(japanese_utf8(5 << 20, 3), "CP932", "UTF-8"),
                                     convert(japanese_utf8(5 << 20, 4), "CP932", "UTF-8")};
    ASSERT_GT(internal[0].size(), 3000000u);
    const std::string original = "\x93\xFA\x96\x7B\x8C\xEA\r\n";  // 日本語
    write_file(doc, original);
    const fs::path box = r.dir / "support" / "vorevovo.config" / "autosave.mbx";

    std::mt19937 rng(20261229);
    const int kRuns = runs();
    int kills = 0, instore = 0, stores = 0, messages = 0, broken = 0, strays = 0, next = 0;
    int64_t store_us = 100000;
    std::string first_fault, stray;
    for (int run = 0; run < kRuns; run++) {
        Child c = spawn([&](int fd) { storer(r.dir, doc, internal, fd, next); });
        int64_t start = now_us();
        int64_t delay = rng() % 8 == 0 ? int64_t(rng() % 2000) : int64_t(rng() % uint64_t(3 * store_us));
        int status = 0;
        ASSERT_TRUE(kill_after(c, delay, &status)) << "the storer ended by itself, status " << status;
        kills++;
        if (c.last < 0) instore++;
        if (c.done > 0) {
            stores += c.done - next;
            store_us = std::max<int64_t>(20000, (now_us() - start) / std::max(1, c.done - next + 1));
            next = c.done;
        } else if (delay >= store_us) {
            // No store ended in the time one should take: stores are slower here, so the
            // kills move later.
            store_us = std::min<int64_t>(store_us * 3 / 2, 20000000);
        }
        // The next start opens the mailbox, which removes the work files a killed writer left.
        pid_t opener = fork();
        ASSERT_GE(opener, 0);
        if (opener == 0) {
            if (!start_core(r.dir)) _exit(2);
            HTEXT m = autosave_open_mbx();
            _exit(m ? 0 : 3);
        }
        ASSERT_EQ(waitpid(opener, &status, 0), opener);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "opening the mailbox: status " << status;
        // Each message file is checked once, then removed with its index file.
        if (fs::exists(box))
            for (const auto& e : fs::directory_iterator(box)) {
                if (!e.is_regular_file()) continue;
                std::string name = e.path().filename().string();
                if (e.path().extension() == ".mbf" && name[0] != '.') {
                    messages++;
                    std::string m = slurp(e.path());
                    size_t body = m.find("\r\n\r\n");
                    std::string b = body == std::string::npos ? std::string() : m.substr(body + 4);
                    if (body == std::string::npos || (b != internal[0] && b != internal[1])) {
                        broken++;
                        if (first_fault.empty())
                            first_fault = "run " + std::to_string(run) + ": " + name + " of " + std::to_string(m.size()) + " bytes";
                    }
                } else if (e.path().extension() != ".idx" && name != "mbx.cfg" && name != "mbx.dir" &&
                           name != "mbx.log" && name != "access.loc") {
                    // Indexes, the folder's settings, its change marker, its maintenance log and lock
                    // belong to the folder.
                    if (strays++ == 0) stray = "run " + std::to_string(run) + ": " + name;
                }
                fs::remove(e.path());
            }
        EXPECT_EQ(slurp(doc), original);
    }
    printf("kill auto-save: %d kills (%d inside a store), %d stores done, %d messages checked, %d broken, "
           "%d other files left in the mailbox after it opened\n",
           kills, instore, stores, messages, broken, strays);
    EXPECT_EQ(broken, 0) << first_fault;
    EXPECT_EQ(strays, 0) << stray;
    EXPECT_GT(stores, kRuns / 4);
    EXPECT_GT(instore, kRuns / 2);
}

// The work files of writers that no longer run go when the mailbox opens; those of a
// running writer and other hidden files stay.
TEST(KillAutosave, OpeningDropsFilesOfDeadWriters) {
    Root r;
    auto open_box = [&] {
        pid_t p = fork();
        if (p == 0) {
            if (!start_core(r.dir)) _exit(2);
            _exit(autosave_open_mbx() ? 0 : 3);
        }
        int status = 0;
        waitpid(p, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    ASSERT_TRUE(open_box());
    const fs::path box = r.dir / "support" / "vorevovo.config" / "autosave.mbx";
    ASSERT_TRUE(fs::is_directory(box));
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string d = std::to_string(dead), live = std::to_string(getpid());
    const std::vector<std::string> gone = {".mbxnew-" + d + "-a1B2c3", ".0qc000f.mbf." + d + "-1~"};
    const std::vector<std::string> kept = {".mbxnew-" + live + "-x9Y8z7", ".0qc000f.mbf." + live + "-2~",
                                           ".mbxnew-abc", ".0qc000f.mbf.12x-1~", ".hidden"};
    for (const auto& n : gone) write_file(box / n, "partial");
    for (const auto& n : kept) write_file(box / n, "partial");
    ASSERT_TRUE(open_box());
    for (const auto& n : gone) EXPECT_FALSE(fs::exists(box / n)) << n;
    for (const auto& n : kept) EXPECT_TRUE(fs::exists(box / n)) << n;
}
