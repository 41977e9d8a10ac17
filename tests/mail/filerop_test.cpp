// Copying, moving, trashing and deleting filer items: a random run against the Python model
// (files by os.walk and md5, messages read from the folders by Python), and the edge cases of
// the options record, the trash, the selection walk and the clipboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text/rec.h"
#include "text/recfield.h"
#include "host/shell.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/mbx.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "platform/headless.h"
#include "tests/mail/mbxfixture.h"
#include "tests/shell.h"
#include "text/load.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/filetree.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

const std::string kModel = VV_TEST_DATA "/../mail/filerop_model.py";

std::vector<std::string> g_status;
void keep_status(const char* s) { g_status.push_back(s); }

std::string utf8(const std::string& internal) { return mac_utf8_of(internal.data(), int64_t(internal.size())); }

class FilerOpTest : public MbxBoxTest {
protected:
    fs::path trash;
    void SetUp() override {
        MbxBoxTest::SetUp();
        g_status.clear();
        filer_status_standin(keep_status);
        HTEXT t = trash_open();
        ASSERT_NE(t, nullptr);
        text_free(t);
        trash = cfg / "trash.mbx";
        ASSERT_TRUE(fs::is_directory(trash));
    }
    void TearDown() override {
        filer_status_standin(nullptr);
        MbxBoxTest::TearDown();
    }
    static void write(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string message(const std::string& subject, const std::string& id) {
        return "From: a@example.com\r\nSubject: " + subject + "\r\nMessage-Id: " + id +
               "\r\nDate: Tue, 5 Mar 2024 12:00:00 +0000\r\n\r\nbody of " + subject + "\r\n";
    }
    std::string new_id() {
        RECID r{};
        rec_idnew(&r);
        char buf[REC_IDFORMLEN + 8] = "";
        return rec_idformat(&r, buf);
    }
    void store(const fs::path& folder, const std::string& bytes) {
        HTEXT m = open_box(folder);
        EXPECT_EQ(mbx_store_message(m, text(bytes)), 1);
    }
    // A list of the folder (a plain folder with its folders), loaded; freed with the test.
    HTEXT list(const fs::path& folder) {
        if (folder.extension() == ".mbx") return open_box(folder);
        return open_box(folder, {{5526, 1}});
    }
    // The list line of the item: a file or folder by name, a message by its title.
    std::string line_of(HTEXT l, const std::string& kind, const std::string& name) {
        for (int64_t i = 0, n = mbx_line_count(l); i < n; i++) {
            const std::string line = mbx_line_at(l, i);
            if (kind == "msg") {
                if (mbx_line_is_message(l, line.c_str()) && utf8(mbx_field(line, 8)) == name) return line;
                continue;
            }
            HTEXT p = mbx_line_path(l, line.c_str());
            const std::string path = p ? std::string(text_cstr(p), size_t(text_len(p))) : std::string();
            text_free(p);
            if (!path.empty() && utf8(path.substr(path.rfind('/') + 1)) == name) return line;
        }
        return "";
    }
    std::string disk_state() {
        return testshell::output("python3 '" + kModel + "' state '" + root.string() + "' '" + trash.string() + "'");
    }
    fs::path box_path(const std::string& box) {
        return box == "T" ? trash : box[0] == 'M' ? root / (box + ".mbx") : root / box;
    }
};

TEST_F(FilerOpTest, RandomRunMatchesThePythonModel) {
    const fs::path p1 = root / "P1", p2 = root / "P2";
    const std::string a = new_id(), b = new_id(), c = new_id();
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Each seed starts from the fixture the model knows.
        for (const char* d : {"P1", "P2", "M1.mbx", "M2.mbx"}) fs::remove_all(root / d);
        fs::remove_all(trash);
        text_free(trash_open());
        write(p1 / "あ.txt", "alpha\r\n");
        write(p1 / "バイナリ.bin", std::string("\x00\x01\x02" "bin\x00\xff", 8));
        write(p1 / "フォルダ" / "中.txt", "inner\r\n");
        write(p2 / "い.txt", "beta\r\n");
        write(p2 / "あ.txt", "other\r\n");
        make_mail_folder(root / "M1.mbx");
        make_mail_folder(root / "M2.mbx");
        store(root / "M1.mbx", message("m1", a));
        store(root / "M1.mbx", message("m2", b));
        store(root / "M2.mbx", message("m3", c));
        store(root / "M2.mbx", message("m1", a));
        std::istringstream plan(testshell::output("python3 '" + kModel + "' plan " + std::to_string(seed) + " 30"));
        std::string line;
        int steps = 0;
        while (std::getline(plan, line)) {
            if (line.rfind("op\t", 0) != 0) continue;
            std::vector<std::string> f;
            std::stringstream ss(line);
            for (std::string x; std::getline(ss, x, '\t');) f.push_back(x);
            ASSERT_EQ(f.size(), 6u) << line;
            const std::string kind = f[1], dst = f[3];
            const int answer = std::stoi(f[4]), asked = std::stoi(f[5]);
            const std::string skind = f[2].substr(0, f[2].find('/'));
            const std::string rest = f[2].substr(skind.size() + 1);
            const std::string sbox = rest.substr(0, rest.find('/')), name = rest.substr(sbox.size() + 1);
            std::string expected;
            while (std::getline(plan, line) && line != "end") expected += line + "\n";
            SCOPED_TRACE(testing::Message() << "step " << steps << ": " << f[1] << " " << f[2] << " " << dst);
            steps++;

            pf::headless()->reset();
            if (asked) pf::headless()->answerAlert({answer, false});
            HTEXT src = list(box_path(sbox));
            const std::string item = line_of(src, skind, name);
            ASSERT_FALSE(item.empty()) << name << "\n" << std::string(text_cstr(src), size_t(text_len(src)));
            HTEXT opts = rec_new();
            if (kind == "copy" || kind == "move") {
                filer_item_transfer(nullptr, src, list(box_path(dst)), item.c_str(), kind == "copy" ? 207372399 : 812288175, opts);
            } else if (kind == "trash") {
                HTEXT t = trash_open();
                filer_item_to_trash(nullptr, t, src, item.c_str(), opts);
                text_free(t);
            } else if (kind == "delete") {
                filer_delete_item(src, item.c_str(), opts);
            } else {
                FILERWND fw{};
                fw.list = src;
                fw.list1 = src;
                text_setcurptr(src, mbx_find_text(src, mbx_field(item, 3).c_str(), nullptr));
                filer_apply_to_selection(&fw, kind == "cutpaste" ? 4664 : 160009, nullptr);
                filer_paste(list(box_path(dst)));
            }
            text_free(opts);
            EXPECT_EQ(int(pf::headless()->alertsShown().size()), asked);
            ASSERT_EQ(disk_state(), expected);
        }
        EXPECT_EQ(steps, 30);
    }
}

// The options record across a series: a failure or a cancel ends it; "no" skips and counts as
// done; a message file keeps its identity; a binary file moved or trashed into a mailbox fails
// and stays; deleting in the trash is for good.
TEST_F(FilerOpTest, SeriesTrashAndBinaryFiles) {
    make_mail_folder(root / "M.mbx");
    HTEXT m = list(root / "M.mbx");
    // A stored message file keeps its Message-Id; the second copy asks to overwrite.
    const std::string id = new_id();
    write(root / "P" / "x.mbf", message("kept", id));
    HTEXT opts = rec_new();
    EXPECT_EQ(filer_copy_into(m, (root / "P" / "x.mbf").c_str(), opts), 1);
    EXPECT_EQ(rec_getint(opts, FOP_DONE), 1);
    mbx_wait_loaded(m);
    HTEXT r = text(message("kept", id));
    EXPECT_NE(mbx_find_id(m, r), nullptr);
    pf::headless()->answerAlert({1, false});  // no: skipped, counted as handled
    EXPECT_EQ(filer_copy_into(m, (root / "P" / "x.mbf").c_str(), opts), 1);
    EXPECT_EQ(pf::headless()->alertsShown().size(), 1u);
    EXPECT_EQ(rec_getint(opts, FOP_DONE), 1);
    pf::headless()->answerAlert({3, false});  // cancel: the series ends
    EXPECT_EQ(filer_copy_into(m, (root / "P" / "x.mbf").c_str(), opts), 1);
    EXPECT_EQ(rec_getint(opts, FOP_CANCEL), 1);
    EXPECT_EQ(filer_put_record(m, r, opts), 1) << "after a cancel every step answers 1";
    EXPECT_EQ(mbx_line_count(m), 1);
    text_free(opts);

    // A binary file: copied as a message with only its title; never moved or trashed.
    write(root / "P" / "b.bin", std::string("\x00\x01\x02\x03", 4));
    HTEXT p = list(root / "P");
    const std::string bin = line_of(p, "file", "b.bin");
    opts = rec_new();
    win_trace_clear();
    EXPECT_EQ(filer_item_transfer(nullptr, p, m, bin.c_str(), 812288175, opts), 0);
    EXPECT_TRUE(fs::exists(root / "P" / "b.bin"));
    EXPECT_NE(win_trace_contents().find("\x83R\x83s\x81[\x8E\xB8\x94s"), std::string::npos);
    HTEXT t = trash_open();
    win_trace_clear();
    EXPECT_EQ(filer_item_to_trash(nullptr, t, p, bin.c_str(), opts), 0);
    EXPECT_TRUE(fs::exists(root / "P" / "b.bin"));
    EXPECT_NE(win_trace_contents().find("\x82\xB2\x82\xDD\x94\xA0\x82\xD6\x92\xC7\x89\xC1"), std::string::npos);
    EXPECT_EQ(filer_item_transfer(nullptr, p, m, bin.c_str(), 207372399, opts), 1);
    mbx_wait_loaded(m);
    EXPECT_EQ(mbx_line_count(m), 2);
    text_free(opts);

    // A text file to the trash: stamped with where it came from and its old date; deleting it in
    // the trash removes it for good.
    write(root / "P" / "t.txt", "text\r\n");
    p = list(root / "P");
    opts = rec_new();
    EXPECT_EQ(filer_item_to_trash(nullptr, t, p, line_of(p, "file", "t.txt").c_str(), opts), 1);
    EXPECT_FALSE(fs::exists(root / "P" / "t.txt"));
    mbx_wait_loaded(t);
    const std::string tl = line_of(t, "msg", "t.txt");
    ASSERT_FALSE(tl.empty());
    HTEXT h = text();
    ASSERT_EQ(mbx_read_message(t, tl.c_str(), h, 1), 1);
    EXPECT_NE(rec_gethdrtext(h, 1476571109), nullptr);
    char* from = rec_gethdrdup(h, 41018836);
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(utf8(from), (root / "P" / "t.txt").string());
    free(from);
    EXPECT_EQ(filer_item_to_trash(nullptr, t, t, tl.c_str(), opts), 1);
    mbx_wait_loaded(t);
    EXPECT_TRUE(line_of(t, "msg", "t.txt").empty());
    text_free(opts);
    text_free(t);
}

// The selection walk shows its progress before items 1, 21 and 41 of 45, then "完了"; the
// clipboard's cut of three files pastes them and removes the sources.
TEST_F(FilerOpTest, SelectionProgressAndCutPaste) {
    for (int i = 0; i < 45; i++) write(root / "S" / ("f" + std::to_string(100 + i) + ".txt"), "x\r\n");
    HTEXT s = list(root / "S");
    FILERWND fw{};
    fw.list = s;
    fw.list1 = s;
    // Walking every item (201618923) without a view: each line once.
    g_status.clear();
    filer_apply_to_selection(&fw, 201618923, nullptr);
    std::vector<std::string> want = {"\x8F\x88\x97\x9D\x92\x86(1)\n", "\x8F\x88\x97\x9D\x92\x86(21)\n",
                                     "\x8F\x88\x97\x9D\x92\x86(41)\n", "\x8A\xAE\x97\xB9"};
    ASSERT_GE(g_status.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(g_status.begin(), g_status.begin() + 4), want);

    for (int i = 0; i < 3; i++) write(root / "A" / ("c" + std::to_string(i) + ".txt"), "cut " + std::to_string(i));
    HTEXT from = list(root / "A");
    fs::create_directories(root / "B");
    HTEXT to = list(root / "B");
    // The clipboard as a cut of the three makes it: one path a line.
    HTEXT clip = rec_new();
    rec_sethdrraw(clip, REC_HDR_CTYPE, "text/filenames");
    rec_sethdrraw(clip, 556, "Cut");
    std::string body;
    for (int i = 0; i < 3; i++) body += (root / "A" / ("c" + std::to_string(i) + ".txt")).string() + "\r\n";
    rec_setbody(clip, text(body));
    pf::headless()->setPasteboard({{pf::Pasteboard::kString, std::string(text_cstr(clip), size_t(text_len(clip)))}});
    text_free(clip);
    (void)from;
    g_status.clear();
    EXPECT_EQ(filer_paste(to), 3);
    ASSERT_FALSE(g_status.empty());
    EXPECT_EQ(g_status.back(), "3\x8C\xC2\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x93\x5C\x82\xE8\x95t\x82\xAF\x82\xDC\x82\xB5\x82\xBD");
    for (int i = 0; i < 3; i++) {
        EXPECT_FALSE(fs::exists(root / "A" / ("c" + std::to_string(i) + ".txt")));
        EXPECT_EQ(slurp(root / "B" / ("c" + std::to_string(i) + ".txt")), "cut " + std::to_string(i));
    }
}

// Moving mail folders: the first line is never moved up; a plain folder is refused.
TEST_F(FilerOpTest, MoveFolderRefusals) {
    fs::create_directories(root / "plain");
    HTEXT l = list(root / "plain");
    g_status.clear();
    EXPECT_EQ(filer_move_folder(l, 0), 0);
    EXPECT_EQ(list_find_parent_line(l, nullptr), nullptr);
}

}  // namespace
