// A child process rewrites messages of a mail folder (longer and shorter) and deletes some,
// and is killed at random moments. After each kill the folder is listed afresh: every message
// not deleted is there and reads whole; one found twice holds its old and its new text.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/datetime.h"
#include "mail/mbx.h"
#include "mail/mbxmsg.h"
#include "text/text.h"
#include "text/textadd.h"

namespace fs = std::filesystem;

namespace {

std::string message(int id, int version, size_t len) {
    std::string body = "k" + std::to_string(id) + " v" + std::to_string(version) + " ";
    body += std::string(len, static_cast<char>('a' + (id + version) % 26)) + "\r\n";
    return "From: a@b\r\nSubject: k" + std::to_string(id) + "\r\nMessage-Id: <k" + std::to_string(id) +
           "@kill>\r\nDate: Tue, 5 Mar 2024 12:00:00 +0000\r\n\r\n" + body;
}

class MbxKillTest : public TempConfigTest {
protected:
    fs::path dir;
    void SetUp() override {
        TempConfigTest::SetUp();
        setenv("TZ", "UTC", 1);
        time_init();
        dir = root / "k.mbx";
        fs::create_directories(dir);
    }
    void TearDown() override {
        unsetenv("TZ");
        time_init();
        TempConfigTest::TearDown();
    }
    static HTEXT text(const std::string& s) {
        HTEXT t = text_new();
        text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        text_rewind(t);
        return t;
    }
    static std::string str(HTEXT t) { return std::string(text_cstr(t), static_cast<size_t>(text_len(t))); }
    // Subject -> (list line, whole text) of every listed message.
    static std::multimap<std::string, std::pair<std::string, std::string>> listing(HTEXT m) {
        std::multimap<std::string, std::pair<std::string, std::string>> r;
        for (int64_t i = 0, n = mbx_line_count(m); i < n; i++) {
            std::string l = mbx_line_at(m, i);
            HTEXT t = text_new();
            std::string whole = mbx_read_message(m, l.c_str(), t, 0) ? str(t) : std::string("<unreadable>");
            text_free(t);
            r.insert({mbx_field(l, 8), {l, whole}});
        }
        return r;
    }
    // The child: rewrites and deletes until it is killed; each step is journalled before
    // ("B id old new", new "-" for a delete) and after ("E").
    [[noreturn]] void child(int seed, const fs::path& journal) {
        std::mt19937 r(static_cast<unsigned>(seed));
        HTEXT m = mbx_new_windowless();
        if (!mbx_open(m, dir.c_str()) || !mbx_wait_loaded(m)) _exit(2);
        for (;;) {
            auto all = listing(m);
            if (all.empty()) _exit(0);
            auto it = all.begin();
            std::advance(it, static_cast<long>(r() % all.size()));
            const std::string old = it->second.second;
            int id = atoi(it->first.c_str() + 1);
            size_t v = old.find(" v", old.find("\r\n\r\n"));
            int version = v == std::string::npos ? 0 : atoi(old.c_str() + v + 2);
            const bool del = r() % 8 == 0;
            size_t len = 100 + r() % 3000;
            // Every step changes the size; the journal records the length used.
            if (message(id, version + 1, len).size() == old.size()) len++;
            std::string next = message(id, version + 1, len);
            {
                std::ofstream j(journal, std::ios::app);
                j << "B " << id << "\t" << old.size() << "\t" << (del ? std::string("-") : std::to_string(version + 1) + ":" + std::to_string(len)) << "\n";
            }
            sync();
            HTEXT e = text(next);
            int ok = del ? mbx_delete_message(m, it->second.first.c_str()) : mbx_rewrite_message(m, it->second.first.c_str(), e, 0);
            text_free(e);
            if (!ok) _exit(3);
            std::ofstream(journal, std::ios::app) << "E\n";
            mbx_wait_loaded(m);
        }
    }
};

TEST_F(MbxKillTest, KilledRewritesLoseNoMessage) {
    constexpr int kCount = 24;
    std::map<int, std::string> expect;  // id -> its text; deleted ones leave
    {
        HTEXT m = mbx_new_windowless();
        ASSERT_EQ(mbx_open(m, dir.c_str()), 1);
        for (int i = 0; i < kCount; i++) {
            expect[i] = message(i, 0, 200 + static_cast<size_t>(i) * 37);
            HTEXT t = text(expect[i]);
            ASSERT_EQ(mbx_store_message(m, t), 1);
            text_free(t);
        }
        text_free(m);
    }
    const fs::path journal = root / "journal";
    std::mt19937 r(2026);
    int twice = 0;
    for (int round = 0; round < 50; round++) {
        fs::remove(journal);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) child(round, journal);
        usleep(20000 + r() % 150000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        // Replay the journal: finished steps are known, the last one may have landed or not.
        std::ifstream j(journal);
        int pending = -1;
        std::string pendnew;
        for (std::string l; std::getline(j, l);) {
            if (l.rfind("B ", 0) == 0) {
                std::istringstream in(l.substr(2));
                std::string oldsize;
                in >> pending >> oldsize >> pendnew;
            } else if (l == "E" && pending >= 0) {
                if (pendnew == "-") expect.erase(pending);
                else expect[pending] = message(pending, atoi(pendnew.c_str()), static_cast<size_t>(atoi(pendnew.c_str() + pendnew.find(':') + 1)));
                pending = -1;
            }
        }
        std::string pendtext;
        if (pending >= 0 && pendnew != "-")
            pendtext = message(pending, atoi(pendnew.c_str()), static_cast<size_t>(atoi(pendnew.c_str() + pendnew.find(':') + 1)));

        HTEXT m = mbx_new_windowless();
        ASSERT_EQ(mbx_open(m, dir.c_str()), 1);
        ASSERT_EQ(mbx_wait_loaded(m), 1);
        auto all = listing(m);
        std::set<std::string> seen;
        for (auto& [subject, lt] : all) {
            int id = atoi(subject.c_str() + 1);
            ASSERT_NE(lt.second, "<unreadable>") << "round " << round << " " << lt.first;
            seen.insert(subject);
            size_t copies = all.count(subject);
            if (id == pending) {
                const bool isold = expect.count(id) && lt.second == expect[id];
                EXPECT_TRUE(isold || lt.second == pendtext) << "round " << round << " k" << id << " got " << lt.second.size() << " [" << lt.second.substr(0, 160) << "] old " << (expect.count(id) ? expect[id].size() : 0) << " new " << pendtext.size() << " " << pendnew;
                EXPECT_LE(copies, 2u);
            } else {
                ASSERT_TRUE(expect.count(id)) << "round " << round << ": deleted k" << id << " is back";
                EXPECT_EQ(lt.second, expect[id]) << "round " << round << " k" << id;
                EXPECT_EQ(copies, 1u) << "round " << round << " k" << id;
            }
        }
        for (auto& [id, t] : expect)
            if (id != pending) EXPECT_TRUE(seen.count("k" + std::to_string(id))) << "round " << round << ": k" << id << " lost";
        // The pending step: resolve it as the folder shows it, keeping one copy.
        if (pending >= 0) {
            const std::string subject = "k" + std::to_string(pending);
            auto range = all.equal_range(subject);
            std::vector<std::pair<std::string, std::string>> copies;
            for (auto i = range.first; i != range.second; ++i) copies.push_back(i->second);
            if (copies.empty()) {
                ASSERT_EQ(pendnew, "-") << "round " << round << ": k" << pending << " lost in its rewrite";
                expect.erase(pending);
            } else if (copies.size() == 2) {
                twice++;
                EXPECT_NE(copies[0].second, copies[1].second);
                for (auto& c : copies)
                    if (c.second != pendtext) ASSERT_EQ(mbx_delete_message(m, c.first.c_str()), 1);
                expect[pending] = pendtext;
            } else
                expect[pending] = copies[0].second;
        }
        text_free(m);
        if (expect.empty()) break;
    }
    RecordProperty("found_twice", twice);
}

}  // namespace
