// Two processes on one mail folder: storing at once, and storing while the other deletes.
// The month files are then read on their own terms (records after marker lines, deletion
// marks), not through the store's index: every stored message is there once and whole,
// every deleted one is gone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mail/mbx.h"
#include "mail/mbxmsg.h"
#include "tests/mail/mbxfixture.h"
#include "text/text.h"
#include "text/textadd.h"

namespace fs = std::filesystem;

namespace {

std::string msg(const std::string& id) {
    // Bodies of differing lengths, so that a torn or overwritten record shows.
    std::string body;
    for (size_t i = 0; i < 3 + id.size() % 5; i++) body += "line " + std::to_string(i) + " of " + id + "\r\n";
    return "From: a@b\r\nSubject: " + id + "\r\nMessage-Id: <" + id + "@x>\r\nDate: Tue, 5 Mar 2024 12:00:00 +0000\r\n\r\n" +
           body;
}

// The live records of every month file: Subject to the record's message text, and how often
// each Subject appears (a record with no Subject counts under "").
struct Found {
    std::map<std::string, std::string> text;
    std::map<std::string, int> count;
};

Found read_folder(const fs::path& dir) {
    Found f;
    for (const auto& de : fs::directory_iterator(dir)) {
        if (de.path().extension() != ".mbx") continue;
        std::ifstream in(de.path(), std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = 0;
        while (at < all.size()) {
            EXPECT_EQ(all.compare(at, 5, "\x08<mh>"), 0) << de.path() << " at " << at;
            if (all.compare(at, 5, "\x08<mh>") != 0) break;
            size_t next = all.find("\n\x08<mh>", at);
            next = next == std::string::npos ? all.size() : next + 1;
            size_t body = at + 5 + (all.compare(at + 5, 2, "\r\n") == 0 ? 2 : 1);
            const std::string rec = all.substr(body, next - body);
            at = next;
            if (rec.compare(0, 8, "x:deled:") == 0) continue;
            const size_t s = rec.find("Subject: ");
            const std::string subj = s == std::string::npos ? "" : rec.substr(s + 9, rec.find("\r\n", s) - s - 9);
            f.count[subj]++;
            f.text[subj] = rec;
        }
    }
    return f;
}

class MbxLockTest : public MailFolderTest {
protected:
    // Runs each job in a process of its own, all started together; the ones that failed.
    std::vector<std::string> in_processes(const std::vector<std::function<bool()>>& jobs) {
        int go[2];
        EXPECT_EQ(pipe(go), 0);
        std::vector<pid_t> kids;
        for (const auto& job : jobs) {
            pid_t pid = fork();
            if (pid == 0) {
                close(go[1]);
                char b;
                if (read(go[0], &b, 1) != 0) _exit(2);  // starts when the parent closes its end
                _exit(job() ? 0 : 1);
            }
            kids.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        std::vector<std::string> failed;
        for (size_t k = 0; k < kids.size(); k++) {
            int status = 0;
            if (kids[k] < 0 || waitpid(kids[k], &status, 0) != kids[k] || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                failed.push_back("process " + std::to_string(k) + " status " + std::to_string(status));
        }
        return failed;
    }
    // Stores the messages "<prefix><i>" into the folder through a box of its own.
    bool store(const std::string& prefix, int n) {
        HTEXT m = mbx_new_windowless();
        bool ok = mbx_open(m, dir.c_str()) == 1;
        for (int i = 0; ok && i < n; i++) {
            HTEXT t = text_new();
            const std::string s = msg(prefix + std::to_string(i));
            text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
            ok = mbx_store(m, t, nullptr, 0) == 1;
            text_free(t);
        }
        text_free(m);
        return ok;
    }
    void clear() {
        for (const auto& de : fs::directory_iterator(dir))
            if (de.path().filename() != "mbx.cfg") fs::remove_all(de.path());
    }
};

TEST_F(MbxLockTest, TwoStoringProcessesLoseNothing) {
    constexpr int kEach = 1500;
    for (int run = 0; run < 3; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        clear();
        EXPECT_TRUE(in_processes({[&] { return store("a", kEach); }, [&] { return store("b", kEach); }}).empty());
        const Found f = read_folder(dir);
        int bad = 0;
        for (const char* p : {"a", "b"})
            for (int i = 0; i < kEach; i++) {
                const std::string id = p + std::to_string(i);
                auto c = f.count.find(id);
                if (c == f.count.end() || c->second != 1 || f.text.at(id) != msg(id)) bad++;
            }
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(f.count.size(), size_t(2 * kEach));
    }
}

TEST_F(MbxLockTest, StoringWhileAnotherProcessDeletes) {
    constexpr int kStore = 1500, kOld = 400;
    std::vector<int> doomed;
    for (int i = 0; i < kOld; i += 3) doomed.push_back(i);  // 134 of them
    for (int run = 0; run < 3; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        clear();
        std::string month;
        for (int i = 0; i < kOld; i++) month += "\x08<mh>\r\n" + msg("old" + std::to_string(i));
        std::ofstream(dir / "0o3000.mbx", std::ios::binary) << month;
        auto del = [&] {
            HTEXT m = mbx_new_windowless();
            bool ok = mbx_open(m, dir.c_str()) == 1 && mbx_wait_loaded(m) == 1;
            for (int i : doomed) {
                if (!ok) break;
                const std::string want = "old" + std::to_string(i);
                std::string line;
                std::istringstream all(std::string(text_cstr(m), size_t(text_len(m))));
                for (std::string l; line.empty() && std::getline(all, l);)
                    if (mbx_field(l, 8) == want) line = l;
                ok = !line.empty() && mbx_delete_message(m, line.c_str()) == 1;
            }
            text_free(m);
            return ok;
        };
        EXPECT_TRUE(in_processes({[&] { return store("new", kStore); }, del}).empty());
        const Found f = read_folder(dir);
        int bad = 0;
        for (int i = 0; i < kStore; i++) {
            const std::string id = "new" + std::to_string(i);
            auto c = f.count.find(id);
            if (c == f.count.end() || c->second != 1 || f.text.at(id) != msg(id)) bad++;
        }
        EXPECT_EQ(bad, 0) << "stored messages missing, twice or torn";
        int live = 0, gone = 0;
        for (int i = 0; i < kOld; i++) {
            const std::string id = "old" + std::to_string(i);
            const bool deleted = i % 3 == 0;
            auto c = f.count.find(id);
            if (deleted && c != f.count.end()) live++;
            if (!deleted && (c == f.count.end() || c->second != 1 || f.text.at(id) != msg(id))) gone++;
        }
        EXPECT_EQ(live, 0) << "deleted messages alive again";
        EXPECT_EQ(gone, 0) << "kept messages missing, twice or torn";
    }
}

}  // namespace
