// List-line lookups: the current line, keys, senders, dates, searches from a position, paths
// in a folder tree (expanded level by level) and in a flat list, and the first file.
#include "mail/mbxline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/mail/mbxfixture.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "host/winmsg.h"
#include "mail/mbx.h"
#include "mail/mbxint.h"
#include "mail/mbxmsg.h"
#include "text/text.h"
#include "text/textadd.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kTree = 388556550, kSort = 906572, kFolderSort = 383164256, kSubdirs = 5526;

void put(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
}

std::string msg(const std::string& id, const std::string& from) {
    RECID r{};
    rec_idnew(&r);
    char buf[REC_IDFORMLEN + 8] = "";
    return "From: " + from + "\r\nSubject: " + id + "\r\nMessage-Id: " + rec_idformat(&r, buf) +
           "\r\nDate: Tue, 5 Mar 2024 12:00:00 +0000\r\n\r\nbody " + id + "\r\n";
}

// The file time (UTC seconds) of a date, worked out from the calendar rather than through the
// system.
uint64_t filetime_of(int y, int mo, int d, int h, int mi) {
    auto days_from_civil = [](int64_t yy, unsigned m, unsigned dd) {
        yy -= m <= 2;
        const int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
        const unsigned yoe = unsigned(yy - era * 400);
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + int64_t(doe) - 719468;
    };
    const int64_t secs = days_from_civil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60;
    return uint64_t(secs);
}

uint64_t ft64(const FILETIME& f) { return uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime; }

std::string line_str(const char* l) { return l ? std::string(l, strcspn(l, "\r\n")) : std::string("(null)"); }

class MbxLineTest : public MbxBoxTest {
protected:
    void SetUp() override {
        MbxBoxTest::SetUp();
        setenv("TZ", "UTC", 1);
        time_init();
    }
    void TearDown() override {
        unsetenv("TZ");
        time_init();
        MbxBoxTest::TearDown();
    }
    int64_t cur_line(HTEXT m) {
        const char* l = mbx_line(m, nullptr);
        if (!l) return -1;
        for (int64_t i = 0, n = mbx_line_count(m); i < n; i++)
            if (mbx_line_at(m, i) == line_str(l)) return i;
        return -2;
    }
};

}  // namespace

TEST_F(MbxLineTest, DatesOfField6) {
    struct Case {
        std::string f6;
        bool ok;
        uint64_t want;
    };
    const Case cases[] = {
        {"2024/03/05 14:07:59", true, filetime_of(2024, 3, 5, 14, 7)},
        {"2024/03/05 14:07", true, filetime_of(2024, 3, 5, 14, 7)},
        {"2024/03/05", true, filetime_of(2024, 3, 5, 0, 0)},
        {"2024/03/0", false, 0},   // shorter than a date
        {"", false, 0},
        {"(12:4)", false, 0},      // a hit line's position
        {"2024/xx/05", false, 0},
    };
    for (const Case& c : cases) {
        const std::string l = "01\t001 0000 0 0 0 0 0 0\tkey\t\tsender\t" + c.f6 + "\t1\tname\r\nnext";
        FILETIME ft{1, 1};
        FILETIME* r = mbx_line_date(nullptr, l.c_str(), &ft);
        EXPECT_EQ(r != nullptr, c.ok) << c.f6;
        EXPECT_EQ(ft64(ft), c.want) << c.f6;
    }
    FILETIME ft{1, 1};
    EXPECT_EQ(mbx_line_date(nullptr, "01\tx\tkey\t\tsender", &ft), nullptr) << "no field 6";
    EXPECT_EQ(ft64(ft), 0u);
}

// Keys, senders and searches on the lines of a mail folder; the lookups leave the cursor alone.
TEST_F(MbxLineTest, MessageLines) {
    fs::path dir = root / "box.mbx";
    fs::create_directories(dir);
    HTEXT m = open_box(dir);
    for (int i = 0; i < 3; i++) ASSERT_EQ(mbx_store_message(m, text(msg("m" + std::to_string(i), "s" + std::to_string(i)))), 1);
    mbx_wait_loaded(m);
    ASSERT_EQ(mbx_line_count(m), 3);
    std::vector<std::string> keys;
    for (int64_t i = 0; i < 3; i++) keys.push_back(mbx_field(mbx_line_at(m, i), 3));

    text_rewind(m);
    const char* first = mbx_line(m, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(line_str(first), mbx_line_at(m, 0));
    EXPECT_EQ(mbx_line_is_message(m, nullptr), 1);
    char* k = mbx_line_key_dup(m, nullptr);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(std::string(k), keys[0]);
    free(k);
    const std::string sender = mbx_field(mbx_line_at(m, 0), 5);
    EXPECT_EQ(mbx_line_sender_is(first, sender.c_str()), 1);
    EXPECT_EQ(mbx_line_sender_is(first, (sender + "x").c_str()), 0);
    EXPECT_EQ(mbx_line_sender_is("a\tb\tc\td", sender.c_str()), 0) << "no field 5";
    text_gotoend(m);
    EXPECT_EQ(mbx_line(m, nullptr), nullptr) << "past the last line";

    // From a position: the match's line start, or nothing after the last match.
    text_setcur(m, 5);
    const char* second = mbx_find_text(m, keys[1].c_str(), nullptr);
    EXPECT_EQ(line_str(second), mbx_line_at(m, 1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mbx_find_text(m, keys[1].c_str(), second + 1), second) << "its key is still ahead";
    const char* after = strchr(second, '\n') + 1;
    EXPECT_EQ(mbx_find_text(m, keys[1].c_str(), after), nullptr);
    EXPECT_EQ(line_str(mbx_find_text(m, keys[2].c_str(), after)), mbx_line_at(m, 2));
    EXPECT_EQ(mbx_find_text(m, keys[1].substr(0, keys[1].size() - 1).c_str(), nullptr), nullptr) << "the whole key only";
    EXPECT_EQ(text_getcur(m), 5);

    // By the record's identifier, and after a line.
    HTEXT rec0 = text("Message-Id: " + keys[0] + "\r\n\r\n");
    HTEXT rec2 = text("Message-Id: " + keys[2] + "\r\n\r\n");
    const char* l0 = mbx_find_id(m, rec0);
    ASSERT_NE(l0, nullptr) << keys[0];
    EXPECT_EQ(line_str(l0), mbx_line_at(m, 0));
    EXPECT_EQ(mbx_find_id_after(m, rec0, l0), nullptr) << "nothing of its key after its own line";
    const char* l2 = mbx_find_id_after(m, rec2, l0);
    EXPECT_EQ(line_str(l2), mbx_line_at(m, 2));
    EXPECT_EQ(mbx_find_id_after(m, rec2, l2), nullptr) << "the last line";
    EXPECT_EQ(mbx_find_id_after(m, rec2, nullptr), nullptr);
    EXPECT_EQ(mbx_find_id(m, text("Subject: none\r\n\r\n")), nullptr);
}

// A tree four levels deep: selecting the deepest folder expands each level above it once; the
// tree hook's Right expands the current line, and a line expands only once.
TEST_F(MbxLineTest, TreePathsExpandLevelByLevel) {
    fs::path top = root / "tree";
    fs::create_directories(top / "a" / "b" / "c" / "d");
    fs::create_directories(top / "a" / "b2");
    fs::create_directories(top / "e" / "f");
    HTEXT m = open_box(top, {{kTree, 1}});
    const std::string t = top.string();
    auto count_of = [&](const std::string& key) {
        int n = 0;
        for (int64_t i = 0, k = mbx_line_count(m); i < k; i++) n += mbx_field(mbx_line_at(m, i), 3) == key;
        return n;
    };
    auto flags_of = [&](const std::string& path) -> uint32_t {
        for (int64_t i = 0, k = mbx_line_count(m); i < k; i++) {
            std::string l = mbx_line_at(m, i);
            MBXENTRY e{};
            if (mbx_field(l, 3).find("-" + path + ">") != std::string::npos && mbx_entry_get(m, l.c_str(), &e)) return e.flags;
        }
        return 0xFFFFFFFF;
    };
    ASSERT_EQ(count_of("<0-" + t + "/a/b>"), 0) << text_cstr(m);
    EXPECT_EQ(flags_of(t + "/a") & 0x180, 0x80u);

    ASSERT_EQ(mbx_select_path(m, (t + "/a/b/c/d").c_str()), 1) << text_cstr(m);
    EXPECT_EQ(line_str(mbx_line(m, nullptr)).find("-" + t + "/a/b/c/d>") != std::string::npos, true);
    for (const char* p : {"/a", "/a/b", "/a/b/c"}) {
        EXPECT_EQ(flags_of(t + p) & 0x180, 0x100u) << p;
        EXPECT_EQ(count_of("<0-" + t + p + ">"), 1) << p;
    }
    EXPECT_EQ(count_of("<0-" + t + "/a/b/c/d>"), 1);
    EXPECT_EQ(count_of("<0-" + t + "/a/b2>"), 1);
    EXPECT_EQ(flags_of(t + "/e") & 0x180, 0x80u) << "a folder off the path stays closed";
    const int64_t lines = mbx_line_count(m);
    // Selected again: found at once, nothing more expands.
    ASSERT_EQ(mbx_select_path(m, (t + "/a/b/c/d").c_str()), 1);
    EXPECT_EQ(mbx_line_count(m), lines);
    EXPECT_EQ(mbx_select_path(m, (t + "/a/nothing/x").c_str()), 0);
    EXPECT_EQ(mbx_select_path(m, "/elsewhere/entirely"), 0);

    // The hook: Right on "e" expands it, a second Right does nothing, other keys pass.
    ASSERT_EQ(mbx_find_fileref(m, (t + "/E").c_str()), 1) << "letters compared without case";
    EXPECT_EQ(mbx_tree_hook(nullptr, WM_KEYDOWN, 150, 0, m), 0);
    EXPECT_EQ(mbx_tree_hook(nullptr, WM_KEYDOWN, 151, 0, m), 1);
    EXPECT_EQ(count_of("<0-" + t + "/e/f>"), 1);
    EXPECT_EQ(mbx_tree_hook(nullptr, WM_KEYDOWN, 151, 0, m), 0);
    EXPECT_EQ(mbx_expand_folder(m, nullptr), 0);
    EXPECT_EQ(count_of("<0-" + t + "/e/f>"), 1);
    EXPECT_EQ(mbx_tree_hook(nullptr, WM_VIEWOP, 5651084, 566588, m), 0) << "another cursor move";
}

// A flat list: a path is found by its file name in the box of its folder; the first file skips
// ".." and folders, and is a caret target of its own.
TEST_F(MbxLineTest, FlatPathsAndFirstFile) {
    fs::path dir = root / "plain";
    fs::create_directories(dir / "sub");
    put(dir / "b.txt", "b");
    put(dir / "A.txt", "a");
    HTEXT m = open_box(dir, {{kSubdirs, 1}, {kSort, 17176}, {kFolderSort, 17176}});
    ASSERT_GE(mbx_line_count(m), 4) << text_cstr(m);
    text_rewind(m);
    ASSERT_EQ(mbx_goto_first_file(m), 1);
    EXPECT_EQ(mbx_field(line_str(mbx_line(m, nullptr)), 8), "A.txt");
    ASSERT_EQ(mbx_select_path(m, (dir / "b.txt").c_str()), 1);
    EXPECT_EQ(mbx_field(line_str(mbx_line(m, nullptr)), 8), "b.txt");
    ASSERT_EQ(mbx_select_path(m, (dir / "a.TXT").c_str()), 1);
    EXPECT_EQ(mbx_field(line_str(mbx_line(m, nullptr)), 8), "A.txt");
    EXPECT_EQ(mbx_select_path(m, (root / "other" / "b.txt").c_str()), 0) << "no box lists that folder";
    EXPECT_EQ(mbx_field(line_str(mbx_line(m, nullptr)), 8), "A.txt");
    EXPECT_EQ(mbx_line_is_message(m, nullptr), 0);

    text_rewind(m);
    mbx_set_target(mbx_of(m), "", 6);
    mbx_restore_caret(mbx_of(m), 1);
    EXPECT_EQ(mbx_field(line_str(mbx_line(m, nullptr)), 8), "A.txt");
}
