// Auto-save under SIGKILL. A child process (the core on the headless platform, with its own
// configuration folder) edits a Shift-JIS document and stores it after each edit, reporting
// the start and end of each store through a pipe; the test kills it 150 times, mostly a
// few milliseconds into a store, often the one that adds the message. A second child
// opens the mailbox and writes out the copy under the document's title. After every kill
// that copy is the last version reported or the next one, every message file reads as a
// whole message (the Python reader), and the document's own file is unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/path.h"
#include "mail/mbx.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "tests/shell.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/autosave.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
}

// The core on the headless platform with the configuration folder under root.
bool start_core(const fs::path& root) {
    chr_init();
    text_poolinit();
    if (!pf::init(pf::Backend::Headless)) return false;
    pf::headless()->reset();
    pf::headless()->setHome((root / "home").string());
    pf::headless()->setSupport((root / "support").string());
    path_cleanup();
    cfg_cleanup();
    pf::headless()->advance(1000);
    return true;
}

std::string content(HTEXT t) {
    int64_t pc[4];
    std::string s;
    int k = text_splitrange(t, 0, text_len(t), pc);
    for (int i = 0; i < k; i++) s.append(t->buf + pc[2 * i], static_cast<size_t>(pc[2 * i + 1] - pc[2 * i]));
    return s;
}

// A line of random Japanese text in UTF-8, now and then with a character Shift-JIS lacks.
std::string random_line(std::mt19937& rng, size_t bytes) {
    static const char* kPieces[] = {"あ", "い", "う", "漢", "字", "試", "験", "ア", "ー", "、", "。", "a", "1"};
    static const char* kRare[] = {"𠮷", "é", "😀", "ẞ"};
    std::string s;
    while (s.size() < bytes) {
        if (rng() % 4000 == 0) s += kRare[rng() % 4];
        else s += kPieces[rng() % 13];
    }
    return s + "\r\n";
}

[[noreturn]] void editor_child(const fs::path& root, const fs::path& docpath, int fd, int base, unsigned seed) {
    if (!start_core(root)) _exit(2);
    cfg_prefs.asave = 1;
    HTEXT doc = text_newdoc();
    if (text_loadfile(doc, docpath.c_str(), 0) != 1) _exit(3);
    doc->code = CODE_SJIS;
    doc->modified = 0;
    int64_t original = text_len(doc);
    HTEXT rec = autosave_new(doc);
    std::mt19937 rng(seed);
    for (int v = base;; v++) {
        if (text_len(doc) > 3000000) {
            text_setcur(doc, original);
            text_delete(doc, text_len(doc) - original);
        }
        size_t n = rng() % 3 == 0 ? 1 + rng() % 2000000 : 1 + rng() % 60000;
        std::string u = random_line(rng, n);
        HTEXT line = text_newstr("");
        text_insert(line, u.data(), TI_BYTES | static_cast<uint32_t>(u.size()));
        if (!code_textdecode(line, CODE_UTF)) _exit(4);
        text_setcur(doc, text_len(doc));
        text_insert(doc, line, TI_WHOLE);
        text_free(line);
        doc->modified = 1;
        // What this version's copy must hold, written before its store begins.
        write_file(root / "exp" / std::to_string(v), content(doc));
        autosave_store(rec, doc, ASE_CHANGE);
        pf::headless()->advance(11000);
        // -v: the store of v begins; v: it is done.
        int begins = -v;
        if (write(fd, &begins, sizeof begins) != sizeof begins) _exit(6);
        if (autosave_store(rec, doc, ASE_TICK) != 1) _exit(5);
        if (write(fd, &v, sizeof v) != sizeof v) _exit(6);
    }
}

// Writes the body of the newest copy under the document's title to out ("none" file when
// there is none).
[[noreturn]] void reader_child(const fs::path& root, const fs::path& docpath, const fs::path& out) {
    if (!start_core(root)) _exit(2);
    HTEXT doc = text_newdoc();
    if (text_loadfile(doc, docpath.c_str(), 0) != 1) _exit(3);
    char *title = nullptr, *display = nullptr;
    autosave_titles(doc, &title, &display);
    HTEXT mbx = autosave_open_mbx();
    if (!mbx) _exit(4);
    for (int64_t i = 0; i < mbx_line_count(mbx); i++) {
        std::string line = mbx_line_at(mbx, i);
        if (mbx_field(line, 5) != title) continue;
        HTEXT p = mbx_entry_file(mbx, line.c_str());
        std::string s = slurp(std::string(text_cstr(p), static_cast<size_t>(text_len(p))));
        size_t e = s.find("\r\n\r\n");
        write_file(out, e == std::string::npos ? std::string("<no body>") : s.substr(e + 4));
        _exit(0);
    }
    write_file(out.string() + ".none", "");
    _exit(0);
}

TEST(AutosaveKill, CopyIsLastOrNextVersion) {
    std::string tmpl = (fs::path(::testing::TempDir()) / "vv-kill-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    fs::path root = tmpl;
    fs::create_directories(root / "home");
    fs::create_directories(root / "exp");
    fs::create_directories(root / "docs");
    fs::path docpath = root / "docs" / "doc.txt";
    // 日本語の文書 in Shift-JIS, CR LF.
    const std::string original = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8F\x91\r\nline 2\r\n";
    write_file(docpath, original);
    std::mt19937 rng(20261228);
    int lastok = 0;  // the version the copy holds; 0 none yet
    int next = 1;    // the first version number of the next child
    int kills = 0, duringstore = 0;  // duringstore: kills between an edit and its report
    const int kRuns = 150;
    for (int run = 0; run < kRuns; run++) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            editor_child(root, docpath, fds[1], next, static_cast<unsigned>(rng()));
        }
        close(fds[1]);
        int reported = lastok;
        // Kill up to 8 ms into the first, second or third store of the run (often the
        // one that adds the message), or at a random moment when the child is slow.
        int target = rng() % 2 ? 1 : 2 + static_cast<int>(rng() % 2), begun = 0;
        int delay_us = static_cast<int>(rng() % 8000);
        for (int waited = 0; waited < 20000 && begun < target;) {
            struct pollfd p = {fds[0], POLLIN, 0};
            int r = poll(&p, 1, 10);
            waited += 10;
            if (r > 0 && (p.revents & POLLIN)) {
                int v;
                if (read(fds[0], &v, sizeof v) != sizeof v) break;
                if (v < 0) begun++;
                else reported = v;
            }
        }
        usleep(static_cast<useconds_t>(delay_us));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        int v;
        while (read(fds[0], &v, sizeof v) == sizeof v)
            if (v > 0) reported = v;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
        kills++;
        // The next version is the first one written after the last report, if any.
        int candidate = 0;
        for (const auto& e : fs::directory_iterator(root / "exp")) {
            int k = std::stoi(e.path().filename().string());
            if (k > reported && (!candidate || k < candidate)) candidate = k;
        }
        if (candidate) duringstore++;
        // The second start reads the copy.
        fs::path out = root / ("out" + std::to_string(run));
        pid_t rp = fork();
        ASSERT_GE(rp, 0);
        if (rp == 0) reader_child(root, docpath, out);
        waitpid(rp, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "reader status " << status;
        if (fs::exists(out.string() + ".none")) {
            EXPECT_EQ(reported, 0) << "no copy after version " << reported << " was reported";
        } else {
            std::string body = slurp(out);
            bool last = reported && body == slurp(root / "exp" / std::to_string(reported));
            bool nxt = candidate && body == slurp(root / "exp" / std::to_string(candidate));
            ASSERT_TRUE(last || nxt) << "run " << run << ": copy is neither version " << reported << " nor "
                                     << candidate << " (" << body.size() << " bytes)";
            lastok = nxt && !last ? candidate : reported;
            fs::remove(out);
        }
        // Every message file is whole.
        std::string rd = testshell::output("python3 " VV_TEST_DATA "/../mail/mbf_reader.py '" +
                                           (root / "support").string() + "/vorevovo.config/autosave.mbx'; echo rc=$?");
        ASSERT_NE(rd.find("rc=0"), std::string::npos) << rd;
        EXPECT_EQ(slurp(docpath), original);
        // Only the version held stays a valid answer; new children number on.
        int top = std::max(reported, candidate);
        std::vector<fs::path> written;
        for (const auto& e : fs::directory_iterator(root / "exp")) written.push_back(e.path());
        for (const fs::path& w : written) {
            int k = std::stoi(w.filename().string());
            top = std::max(top, k);
            if (k != lastok) fs::remove(w);
        }
        next = top + 1;
    }
    EXPECT_EQ(kills, kRuns);
    // Kills must land inside stores, or the test proves little.
    EXPECT_GT(duringstore, kRuns / 4);
    RecordProperty("kills_inside_a_version", duringstore);
    fs::remove_all(root);
}

}  // namespace
