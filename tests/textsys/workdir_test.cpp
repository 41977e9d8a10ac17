#include "text/workdir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/cfgfixture.h"
#include "text/fileutil.h"
#include "text/path.h"
#include "text/rec.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

const char kBusyLine[] = "\x90\xea\x97\x70\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xaa" "Busy";  // 専用フォルダがBusy


std::string take(HTEXT t) {
    std::string s = t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>";
    text_free(t);
    return s;
}

// The configuration folder and every document live in a temporary folder of the test.
class WorkDir : public TempConfigTest {
protected:
    void SetUp() override {
        TempConfigTest::SetUp();
        if (HasFatalFailure()) return;
        win_trace_clear();
    }
    fs::path C(const std::string& name) const { return fs::path(cfg) / name; }
    // A document bound to a file name (the file need not exist).
    std::string folder_for(const std::string& filename) {
        HTEXT doc = text_newdoc();
        if (!filename.empty()) tobj_setstr(doc, TP_FILENAME, filename.c_str());
        std::string s = take(getworkfolder(doc, WORKDIR_ID, 0));
        text_free(doc);
        return s;
    }
    std::vector<std::string> list_lines() const {
        std::vector<std::string> v;
        std::string s = slurp(C("texts.lst"));
        for (size_t p = 0; p < s.size();) {
            size_t e = s.find("\r\n", p);
            if (e == std::string::npos) {
                v.push_back(s.substr(p) + "<no CR LF>");
                break;
            }
            v.push_back(s.substr(p, e - p));
            p = e + 2;
        }
        return v;
    }
    std::set<std::string> work_folders() const {
        std::set<std::string> s;
        for (const auto& e : fs::directory_iterator(C("texts"))) s.insert(e.path().filename().string());
        return s;
    }
};

TEST_F(WorkDir, OneFolderPerDocumentFolder) {
    std::string notes = (root / "docs" / "notes").string();
    std::string a = folder_for(notes + "/a.txt");
    // The first call makes the lock file, the root, the list and the folder.
    ASSERT_NE(a, "<null>");
    EXPECT_TRUE(fs::is_regular_file(C("texts.acc")));
    EXPECT_EQ(fs::file_size(C("texts.acc")), 0u);
    ASSERT_EQ(a.rfind(C("texts").string() + "/notes-", 0), 0u) << a;
    EXPECT_EQ(a.back(), '/');
    EXPECT_TRUE(fs::is_directory(a));
    std::string name = fs::path(a.substr(0, a.size() - 1)).filename().string();
    EXPECT_EQ(list_lines(), std::vector<std::string>{notes + "\t" + name});

    // Same folder, same work folder, no new line; ASCII case does not count.
    EXPECT_EQ(folder_for(notes + "/b.txt"), a);
    EXPECT_EQ(folder_for((root / "docs" / "NOTES").string() + "/c.txt"), a);
    EXPECT_EQ(list_lines().size(), 1u);

    // Another folder with the same last component: a second folder, listed first.
    std::string other = (root / "other" / "notes").string();
    std::string b = folder_for(other + "/a.txt");
    ASSERT_NE(b, "<null>");
    EXPECT_NE(b, a);
    EXPECT_EQ(b.rfind(C("texts").string() + "/notes-", 0), 0u) << b;
    auto lines = list_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, other.size() + 1), other + "\t");
    EXPECT_EQ(lines[1], notes + "\t" + name);
    EXPECT_EQ(work_folders().size(), 2u);

    // A document without a file name.
    EXPECT_EQ(folder_for(""), C("texts").string() + "/noname/");
    EXPECT_TRUE(fs::is_directory(C("texts/noname")));
    EXPECT_EQ(folder_for(""), C("texts").string() + "/noname/");

    // A folder named in the internal code: listed in that code, found again, made in UTF-8.
    std::string memo = (root / "docs").string() + "/\x83\x81\x83\x82";  // メモ
    std::string m = folder_for(memo + "/a.txt");
    ASSERT_EQ(m.rfind(C("texts").string() + "/\x83\x81\x83\x82-", 0), 0u) << m;
    EXPECT_EQ(folder_for(memo + "/b.txt"), m);
    EXPECT_EQ(list_lines()[0].substr(0, memo.size() + 1), memo + "\t");
    std::string utf8 = C("texts").string() + "/\xe3\x83\xa1\xe3\x83\xa2" + m.substr(C("texts").string().size() + 5);
    EXPECT_TRUE(fs::is_directory(utf8)) << utf8;

    // A folder deleted by hand stays mapped and is not made again.
    fs::remove(a.substr(0, a.size() - 1));
    EXPECT_EQ(folder_for(notes + "/d.txt"), a);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(win_trace_contents(), "");
}

TEST_F(WorkDir, BusyWhileLockedAndBadPlaces) {
    ASSERT_NE(folder_for(""), "<null>");
    HANDLE held = file_open(C("texts.acc").c_str(), GENERIC_READ, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(folder_for((root / "x" / "y.txt").string()), "<null>");
    EXPECT_NE(win_trace_contents().find(kBusyLine), std::string::npos);
    EXPECT_FALSE(fs::exists(C("texts.lst"))) << "nothing done while busy";
    file_close(held);
    EXPECT_NE(folder_for((root / "x" / "y.txt").string()), "<null>");

    // A list line naming a folder outside the root is not followed.
    std::string z = (root / "z").string();
    {
        std::string old = slurp(C("texts.lst"));
        std::ofstream(C("texts.lst"), std::ios::binary) << z + "\t../../escape\r\n" + old;
    }
    std::string got = folder_for(z + "/f.txt");
    ASSERT_EQ(got.rfind(C("texts").string() + "/z-", 0), 0u) << got;
    EXPECT_EQ(list_lines().size(), 3u);

    // A file where the root must be: no folder, and the lock is released.
    fs::remove_all(C("texts"));
    std::ofstream(C("texts")) << "in the way";
    EXPECT_EQ(folder_for(z + "/f.txt"), "<null>");
    HANDLE again = file_open(C("texts.acc").c_str(), GENERIC_READ, 0, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    file_close(again);
}

// Several processes asking at once for the same folder's work folder: each gets the folder or
// is told the look-up is busy, and they all agree on one folder and one list line.
TEST_F(WorkDir, ProcessesAtOnceShareOneFolder) {
    const int kRounds = 12, kChildren = 4;
    std::string doc = (root / "docs" / "shared" / "a.txt").string();
    int busy_seen = 0;
    for (int round = 0; round < kRounds; round++) {
        fs::remove_all(cfg);
        fs::create_directories(cfg);
        int go[2], out[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(out), 0);
        std::vector<pid_t> kids;
        fflush(nullptr);
        for (int i = 0; i < kChildren; i++) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(go[1]);
                close(out[0]);
                // Real processes differ in their record identifiers; forked ones start alike.
                RECID r;
                for (int j = 0; j <= i; j++) rec_idnew(&r);
                char c;
                if (read(go[0], &c, 1) != 0) _exit(2);  // wait for the start: all at once
                std::string first, got;
                for (int tries = 0; tries < 2000 && got.empty(); tries++) {
                    std::string s = folder_for(doc);
                    if (s != "<null>") {
                        got = s;
                    } else {
                        first = "busy";
                        usleep(2000);
                    }
                }
                std::string line = (first.empty() ? "free\t" : "busy\t") + got + "\n";
                if (write(out[1], line.data(), line.size()) != ssize_t(line.size())) _exit(3);
                _exit(got.empty() ? 1 : 0);
            }
            kids.push_back(pid);
        }
        close(go[0]);
        close(out[1]);
        close(go[1]);  // every child starts now
        std::string all;
        char buf[512];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) all.append(buf, size_t(n));
        close(out[0]);
        for (pid_t pid : kids) {
            int st = 0;
            waitpid(pid, &st, 0);
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "round " << round;
        }
        std::set<std::string> folders;
        std::istringstream in(all);
        for (std::string l; std::getline(in, l);) {
            busy_seen += l.rfind("busy", 0) == 0;
            folders.insert(l.substr(5));
        }
        ASSERT_EQ(folders.size(), 1u) << all;
        EXPECT_TRUE(fs::is_directory(*folders.begin()));
        EXPECT_EQ(list_lines().size(), 1u) << "round " << round;
        EXPECT_EQ(work_folders().size(), 1u) << "round " << round;
    }
    RecordProperty("busy", busy_seen);
}

}  // namespace
