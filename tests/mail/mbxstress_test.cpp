// Folder workers under load: a writer changes a folder of 2,000 files while the host loop
// runs, boxes are read line by line, reopened, searched anew, closed and freed while their
// workers list. After the writer stops and one more pass, each list equals a Python model.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/cfgfixture.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "host/msg.h"
#include "host/timer.h"
#include "mail/mbx.h"
#include "mail/mbxlist.h"
#include "platform/headless.h"
#include "tests/shell.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kTitle = 159932, kTree = 388556550, kSort = 906572, kFolderSort = 383164256, kSubdirs = 5526;
const std::string kNeedle = "needle";
const std::string kKanji = "\x93\xFA\x96\x7B";  // a two-character word in Shift-JIS

std::atomic<int64_t> g_second{1600000000};

void put(const fs::path& p, const std::string& s, bool append = false) {
    {
        std::ofstream f(p, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        f << s;
    }
    // Each change gets a second of its own: a listing sees changes only through the write time.
    int64_t t = g_second.fetch_add(1);
    struct timespec ts[2] = {{t, 0}, {t, 0}};
    utimensat(AT_FDCWD, p.c_str(), ts, 0);
}

std::string content(std::mt19937& r, int i) {
    std::string s = "Title " + std::to_string(i) + "\r\n";
    for (int k = static_cast<int>(r() % 5); k >= 0; k--) {
        switch (r() % 4) {
        case 0: s += "plain ascii line\r\n"; break;
        case 1: s += "a " + kNeedle + " here and " + kNeedle + "\r\n"; break;
        case 2: s += "\x82\xB1\x82\xEA\x82\xCD" + kKanji + "\x8C\xEA\r\n"; break;  // Shift-JIS
        default: s += "needleneedle\r\n"; break;
        }
    }
    return s;
}

std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string o;
    for (unsigned char c : s) o += std::string{d[c >> 4], d[c & 15]};
    return o;
}

class MbxStressTest : public TempConfigTest {
protected:
    static void step() {
        pf::headless()->advance(10);
        mac_tick();
    }
    static void set_search(HTEXT m, const std::string& s) {
        HTEXT rec = text_new();
        rec_settext(rec, 292108, s.c_str());
        tobj_settext(m, 350116, rec);
        text_free(rec);
    }
    static HTEXT open(const fs::path& p, std::vector<std::pair<uint32_t, intptr_t>> props, const std::string& search = "") {
        HTEXT m = mbx_new();
        for (auto& [id, v] : props) tobj_setint(m, id, v);
        mbx_open(m, p.c_str());
        if (!search.empty()) set_search(m, search);
        return m;
    }
    // Reads every line through its entry, as a list view does.
    static size_t read_all_lines(HTEXT m) {
        size_t n = 0;
        for (int64_t i = 0, k = mbx_line_count(m); i < k; i++) {
            std::string l = mbx_line_at(m, i);
            MBXENTRY e{};
            if (mbx_entry_get(m, l.c_str(), &e)) n++;
        }
        return n;
    }
    // One more whole pass of every box, flushed into its list. The workers are real threads: the
    // wait is bounded in real time, which a slow (sanitized, loaded) machine stretches.
    static void settle(HTEXT m) {
        MAILBOX* b = mbx_of(m);
        auto wait = [&](auto done) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
            while (!done() && std::chrono::steady_clock::now() < until) {
                step();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        // A pass that began while the writer ran ends first; then one more starts.
        wait([&] { return mbx_workers_settled(b); });
        b->lastrun = 0;
        mbx_refresh_all(m);
        wait([&] { return mbx_all_loaded(m) && mbx_workers_settled(b); });
        // The steps that flush the pass may start the next timed one: it too must end.
        for (int i = 0; i < 5; i++) step();
        wait([&] { return mbx_all_loaded(m) && mbx_workers_settled(b); });
        ASSERT_TRUE(mbx_all_loaded(m) && mbx_workers_settled(b));
    }
    static std::vector<std::string> split(const std::string& s) {
        std::vector<std::string> v;
        std::istringstream in(s);
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    }
};

TEST_F(MbxStressTest, WorkersListWhileAWriterChangesTheFolder) {
    const fs::path flat = root / "flat", tree = root / "tree";
    std::mt19937 rnd(74);
    fs::create_directories(flat / "sub1");
    fs::create_directories(flat / "sub2");
    for (int i = 0; i < 2000; i++) {
        char name[32];
        snprintf(name, sizeof name, "f%05d.txt", i);
        put(flat / name, content(rnd, i));
    }
    for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++)
            for (int c = 0; c < 2; c++) fs::create_directories(tree / ("a" + std::to_string(a)) / ("b" + std::to_string(b)) / ("c" + std::to_string(c)));

    std::vector<std::pair<uint32_t, intptr_t>> byname{{kSort, 17176}, {kFolderSort, 17176}};
    auto flatprops = byname;
    flatprops.push_back({kTitle, 1});
    flatprops.push_back({kSubdirs, 1});
    HTEXT fl = open(flat, flatprops);
    HTEXT se = open(flat, byname, kNeedle);
    HTEXT tr = open(tree, {{kTree, 2}});

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::mt19937 r(7);
        int next = 2000;
        while (!stop.load()) {
            char name[32];
            int i = static_cast<int>(r() % static_cast<unsigned>(next));
            snprintf(name, sizeof name, "f%05d.txt", i);
            fs::path p = flat / name;
            std::error_code ec;
            switch (r() % 5) {
            case 0:
                snprintf(name, sizeof name, "f%05d.txt", next++);
                put(flat / name, content(r, next));
                break;
            case 1:
                if (fs::exists(p, ec)) put(p, "more " + kNeedle + "\r\n", true);
                break;
            case 2: {
                snprintf(name, sizeof name, "f%05d.txt", next++);
                fs::rename(p, flat / name, ec);
                if (!ec) put(flat / name, content(r, next), true);
                break;
            }
            case 3: fs::remove(p, ec); break;
            default: {
                fs::path d = tree / ("a" + std::to_string(r() % 4)) / ("n" + std::to_string(r() % 3));
                if (fs::exists(d, ec)) fs::remove_all(d, ec);
                else fs::create_directories(d, ec);
            }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    for (int k = 0; std::chrono::steady_clock::now() < until; k++) {
        step();
        if (k % 50 == 0) pf::headless()->clock().jump(61000);  // lets the tree pass again
        read_all_lines(fl);
        read_all_lines(se);
        read_all_lines(tr);
        if (k % 97 == 13) mbx_reopen_keep_search(se);
        if (k % 131 == 29) set_search(se, k % 2 ? kKanji : kNeedle);
        if (k % 173 == 41) {
            // Closed and freed while its worker lists.
            text_free(fl);
            fl = open(flat, flatprops);
        }
        if (k % 211 == 53) {
            text_free(tr);
            tr = open(tree, {{kTree, 2}});
        }
        Sleep(1);
    }
    stop = true;
    writer.join();
    set_search(se, kNeedle);
    pf::headless()->clock().jump(61000);
    settle(fl);
    settle(se);
    settle(tr);

    const std::string model = VV_TEST_DATA "/../mail/mbx_model.py";
    // The flat list: each entry once, folders first, by name.
    std::vector<std::string> want = split(testshell::output("python3 " + model + " flat '" + flat.string() + "'")), got;
    for (int64_t i = 0, n = mbx_line_count(fl); i < n; i++) {
        std::string l = mbx_line_at(fl, i);
        got.push_back((mbx_field(l, 7) == "0" ? "d " : "f ") + mbx_field(l, 8));
    }
    EXPECT_GT(want.size(), 1500u);
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "the flat list differs from the folder";
    // The search: every hit once, at the model's place.
    std::multiset<std::string> hits, model_hits;
    for (const std::string& l : split(testshell::output("python3 " + model + " search '" + flat.string() + "' " + hex(kNeedle))))
        model_hits.insert(l);
    for (int64_t i = 0, n = mbx_line_count(se); i < n; i++) {
        std::string l = mbx_line_at(se, i);
        MBXENTRY e{};
        ASSERT_NE(mbx_entry_get(se, l.c_str(), &e), nullptr) << l;
        if (e.flags & MBXF_HIT) hits.insert(mbx_field(l, 8) + " " + std::to_string(e.hitpos) + " " + std::to_string(e.hitlen));
    }
    EXPECT_GT(model_hits.size(), 1000u);
    EXPECT_EQ(hits.size(), model_hits.size());
    EXPECT_TRUE(hits == model_hits) << "the search hits differ from the model";
    // The tree: every folder once.
    std::vector<std::string> folders;
    for (int64_t i = 0, n = mbx_line_count(tr); i < n; i++) {
        std::string id = mbx_field(mbx_line_at(tr, i), 3);
        folders.push_back(id.substr(3, id.size() - 4));
    }
    std::sort(folders.begin(), folders.end());
    EXPECT_GT(folders.size(), 25u);
    EXPECT_EQ(folders, split(testshell::output("python3 " + model + " tree '" + tree.string() + "'")));
    text_free(fl);
    text_free(se);
    text_free(tr);
}

}  // namespace
