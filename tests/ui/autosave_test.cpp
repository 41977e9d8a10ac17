// Auto-save records on the headless clock, making the frame's calls (change, tick, close)
// themselves, against a real configuration folder; message files are read back by the
// Python reader of the mail folder format.
#include "ui/autosave.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "mail/mbx.h"
#include "settings/prefs.h"
#include "tests/shell.h"
#include "text/bk.h"
#include "text/load.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "text/recfield.h"
#include "text/undo.h"

namespace fs = std::filesystem;

namespace {

class AutosaveTest : public TempConfigTest {
protected:
    fs::path docs, box;
    std::vector<HTEXT> texts;
    uint8_t oldinterval = 0;

    void SetUp() override {
        TempConfigTest::SetUp();
        if (HasFatalFailure()) return;
        docs = root / "docs";
        box = cfg / "autosave.mbx";
        fs::create_directories(docs);
        oldinterval = cfg_prefs.asave;
        cfg_prefs.asave = 1;
        pf::headless()->advance(1000);
    }
    void TearDown() override {
        for (HTEXT t : texts) text_free(t);
        cfg_prefs.asave = oldinterval;
        TempConfigTest::TearDown();
    }
    HTEXT keep(HTEXT t) {
        texts.push_back(t);
        return t;
    }
    HTEXT doc(const std::string& name, const std::string& content = "line one\r\n") {
        fs::path p = docs / name;
        std::ofstream(p, std::ios::binary) << content;
        HTEXT d = keep(text_newdoc());
        EXPECT_EQ(text_loadfile(d, p.c_str(), 0), 1);
        d->modified = 0;
        return d;
    }
    void type(HTEXT d, const std::string& s) {
        text_setcur(d, text_len(d));
        text_insert(d, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        d->modified = 1;
    }
    // What the frame sends for a change and, past the interval, for a tick.
    int changed_then_tick(HTEXT rec, HTEXT d) {
        autosave_store(rec, d, ASE_CHANGE);
        pf::headless()->advance(11000);
        return autosave_store(rec, d, ASE_TICK);
    }
    static std::string path_of(HTEXT rec) {
        char* p = rec_getdup(rec, ASF_PATH);
        std::string s = p ? p : "";
        free(p);
        return s;
    }
    std::vector<fs::path> messages() {
        std::vector<fs::path> v;
        if (fs::exists(box))
            for (const auto& e : fs::directory_iterator(box))
                if (e.path().extension() == ".mbf") v.push_back(e.path());
        std::sort(v.begin(), v.end());
        return v;
    }
    std::string reader() { return testshell::output("python3 " VV_TEST_DATA "/../mail/mbf_reader.py '" + box.string() + "'; echo rc=$?"); }
    std::string body_of(const fs::path& p) {
        std::string s = slurp(p);
        size_t e = s.find("\r\n\r\n");
        return e == std::string::npos ? std::string() : s.substr(e + 4);
    }
    std::string from_of(const fs::path& p) {
        std::string s = slurp(p);
        size_t e = s.find("\r\n");
        return s.rfind("From: ", 0) == 0 ? s.substr(6, e - 6) : std::string();
    }
};

// The store builds one whole message: From the path, the internal code marked, every
// character of the document kept, even one Shift-JIS cannot hold.
TEST_F(AutosaveTest, StoreWritesWholeMessage) {
    HTEXT d = doc("a.txt");
    HTEXT rec = keep(autosave_new(d));
    // A three-byte character of the internal code and a line without its break at the end.
    type(d, std::string("\x82\xA0\x80\x81\x82 end"));
    EXPECT_EQ(changed_then_tick(rec, d), 1);
    auto m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(from_of(m[0]), (docs / "a.txt").string());
    EXPECT_EQ(body_of(m[0]), std::string("line one\r\n\x82\xA0\x80\x81\x82 end"));
    EXPECT_NE(reader().find("\tok\t"), std::string::npos);
    EXPECT_NE(reader().find("rc=0"), std::string::npos) << reader();
    // A later store replaces the body of the same message.
    type(d, "+");
    EXPECT_EQ(changed_then_tick(rec, d), 1);
    auto m2 = messages();
    ASSERT_EQ(m2, m);
    EXPECT_EQ(body_of(m2[0]), std::string("line one\r\n\x82\xA0\x80\x81\x82 end+"));
    EXPECT_EQ(slurp(docs / "a.txt"), "line one\r\n");
}

// The edge cases of the events, one table row each.
TEST_F(AutosaveTest, EventTable) {
    // Typing continuously: each tick of kind 2568173 that sees a new change count moves
    // the last-change time, so nothing is stored until the typing stops.
    {
        HTEXT d = doc("typing.txt");
        HTEXT obj = keep(tobj_create(TK_EDTOOLS));
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(tobj_settext(obj, ASF_OBJDOC, d), 1);
        for (int i = 0; i < 20; i++) {
            type(d, "x");
            pf::headless()->advance(6000);
            tobj_command(obj, ASE_TICK);
        }
        EXPECT_TRUE(messages().empty()) << "typing stored";
        pf::headless()->advance(11000);
        EXPECT_EQ(tobj_command(obj, ASE_TICK), 1);
        EXPECT_EQ(messages().size(), 1u);
        // Closing after that store stores nothing.
        fs::file_time_type before = fs::last_write_time(messages()[0]);
        EXPECT_EQ(tobj_command(obj, ASE_CLOSE), 0);
        EXPECT_EQ(fs::last_write_time(messages()[0]), before);
        // Closing an unmodified document deletes its copy and the copy's index.
        fs::path copy = messages()[0];
        std::ofstream(fs::path(copy).replace_extension(".idx")) << "IDX118";
        d->modified = 0;
        EXPECT_EQ(tobj_command(obj, ASE_CLOSE), 1);
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_FALSE(fs::exists(fs::path(copy).replace_extension(".idx")));
    }
    // Storing switched off: the tick passes and nothing is written.
    {
        HTEXT d = doc("off.txt");
        HTEXT rec = keep(autosave_new(d));
        type(d, "y");
        int old = autosave_set_storeoff(1);
        EXPECT_EQ(changed_then_tick(rec, d), 0);
        autosave_set_storeoff(old);
        EXPECT_TRUE(messages().empty());
        // Interval 0 is off too.
        cfg_prefs.asave = 0;
        EXPECT_EQ(changed_then_tick(rec, d), 0);
        cfg_prefs.asave = 1;
        EXPECT_TRUE(messages().empty());
        // A tick without a change seen since the last store does nothing.
        EXPECT_EQ(changed_then_tick(rec, d), 1);
        pf::headless()->advance(20000);
        EXPECT_EQ(autosave_store(rec, d, ASE_TICK), 0);
        EXPECT_EQ(autosave_store(rec, nullptr, ASE_STORE), 0);
        EXPECT_EQ(autosave_store(nullptr, d, ASE_STORE), 0);
        autosave_store(rec, d, ASE_DROP);
        EXPECT_TRUE(messages().empty());
    }
}

// A rename stores into a new message and removes the messages carrying the new title; the
// old title's message stays.
TEST_F(AutosaveTest, RenameStoresAnew) {
    HTEXT a = doc("old.txt"), b = doc("new.txt");
    HTEXT ra = keep(autosave_new(a)), rb = keep(autosave_new(b));
    type(a, "a");
    type(b, "b");
    ASSERT_EQ(changed_then_tick(ra, a), 1);
    ASSERT_EQ(changed_then_tick(rb, b), 1);
    ASSERT_EQ(messages().size(), 2u);
    std::string oldpath = path_of(ra);
    // The document is saved under another name.
    free(a->filename);
    a->filename = strdup((docs / "new.txt").c_str());
    type(a, "c");
    ASSERT_EQ(changed_then_tick(ra, a), 1);
    std::string newpath = path_of(ra);
    EXPECT_NE(newpath, oldpath);
    auto m = messages();
    ASSERT_EQ(m.size(), 2u);
    std::vector<std::string> froms{from_of(m[0]), from_of(m[1])};
    std::sort(froms.begin(), froms.end());
    EXPECT_EQ(froms, (std::vector<std::string>{(docs / "new.txt").string(), (docs / "old.txt").string()}));
    EXPECT_TRUE(fs::exists(oldpath));
    EXPECT_EQ(body_of(newpath), "line one\r\nac");
    EXPECT_NE(reader().find("rc=0"), std::string::npos);
}

// The hourly clean-up: 30 copies of 200,000 bytes keep the newest 25; 10 copies keep all;
// a second clean-up in the same hour does nothing.
TEST_F(AutosaveTest, Cleanup) {
    auto fill = [&](int n) {
        HTEXT mbx = autosave_open_mbx();
        ASSERT_NE(mbx, nullptr);
        for (int i = 0; i < n; i++) {
            std::string head = "From: copy" + std::to_string(i) + "\r\nSubject: s\r\n\r\n";
            std::string m = head + std::string(200000 - head.size(), 'x');
            HTEXT msg = text_newstr("");
            text_insert(msg, m.data(), TI_BYTES | static_cast<uint32_t>(m.size()));
            ASSERT_EQ(mbx_add_message(mbx, msg, 0), 1);
            // Distinct write times give the list its order: copy0 the oldest.
            struct timespec ts[2] = {{1700000000 + i, 0}, {1700000000 + i, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, msg->filename, ts, 0), 0);
            text_free(msg);
        }
        text_free(mbx);
    };
    fill(30);
    ASSERT_EQ(autosave_cleanup_due(ASAVE_CLEANKEY), 1);
    EXPECT_EQ(autosave_cleanup(), 5);
    auto m = messages();
    ASSERT_EQ(m.size(), 25u);
    std::vector<std::string> froms;
    for (auto& p : m) froms.push_back(from_of(p));
    for (int i = 0; i < 5; i++) EXPECT_EQ(std::count(froms.begin(), froms.end(), "copy" + std::to_string(i)), 0) << i;
    EXPECT_EQ(std::count(froms.begin(), froms.end(), "copy5"), 1);
    // Within the hour the check is not due.
    EXPECT_EQ(autosave_cleanup_due(ASAVE_CLEANKEY), 0);
    for (auto& p : m) fs::remove(p);
    fill(10);
    EXPECT_EQ(autosave_cleanup(), 0);
    EXPECT_EQ(messages().size(), 10u);
}

// More than 50 copies: everything from the 50th line goes, whatever the sizes.
TEST_F(AutosaveTest, CleanupPastFifty) {
    HTEXT mbx = autosave_open_mbx();
    ASSERT_NE(mbx, nullptr);
    for (int i = 0; i < 53; i++) {
        HTEXT msg = text_newstr("From: t\r\nSubject: s\r\n\r\nbody");
        ASSERT_EQ(mbx_add_message(mbx, msg, 0), 1);
        text_free(msg);
    }
    text_free(mbx);
    EXPECT_EQ(autosave_cleanup(), 4);
    EXPECT_EQ(messages().size(), 49u);
}

// With an open backup generation the store goes into its "asave" member, and into the
// mailbox as well, where the restore after a crash finds it.
TEST_F(AutosaveTest, BackupTakesTheStore) {
    HTEXT d = doc("bk.txt");
    ASSERT_TRUE(undo_new(d));
    d->savemsgs = 1;
    bk_beginspan(d);
    bk_start(d);
    HTEXT rec = keep(autosave_new(d));
    ASSERT_TRUE(d->undo && d->undo->archive);
    for (int i = 0; i < 3; i++) {
        undo_group(d, 0);
        text_setcur(d, 0);
        text_insert(d, "z", TI_BYTES | 1);
        undo_group(d, 1);
    }
    d->modified = 1;
    EXPECT_EQ(changed_then_tick(rec, d), 1);
    EXPECT_EQ(messages().size(), 1u);
    HTEXT f = bk_folder(d, "bk.txt.bk");
    std::string arch(text_cstr(f), static_cast<size_t>(text_len(f)));
    text_free(f);
    EXPECT_NE(slurp(arch).find("asave"), std::string::npos);
    // Dropping leaves the backup alone and takes the mailbox's copy.
    autosave_store(rec, d, ASE_DROP);
    EXPECT_TRUE(fs::exists(arch));
    EXPECT_TRUE(messages().empty());
    bk_endspan(d);
}

// Own-file names and patterns of the mail folder.
TEST_F(AutosaveTest, MessageFileNames) {
    HTEXT mbx = keep(autosave_open_mbx());
    ASSERT_NE(mbx, nullptr);
    std::string f = mbx_folder(mbx) + "/";
    struct Row {
        int year, month, seq, type;
        const char* name;
    } rows[] = {
        {2024, 3, 0, 0, "0o3000.mbx"},  {2024, 3, 0, 1, "0o3000f.mbf"}, {2024, 12, 46655, 1, "0oczzzf.mbf"},
        {1999, 1, 1, 16, "001001d.mbx"}, {2024, 3, 0, 2, "0o3*.mb?"},   {2024, 3, 0, 4, "0o*.mb?"},
        {2024, 3, 0, 3, "*.mb?"},
    };
    for (const Row& r : rows) {
        HTEXT n = mbx_filename(mbx, r.year, r.month, r.seq, r.type);
        ASSERT_NE(n, nullptr) << r.name;
        EXPECT_EQ(std::string(text_cstr(n), static_cast<size_t>(text_len(n))), f + r.name);
        text_free(n);
    }
    EXPECT_EQ(mbx_filename(mbx, 2024, 3, 0, 5), nullptr);
    // Deleting: a missing file is 0; the first free sequence number is taken again.
    EXPECT_EQ(mbx_file_delete((f + "nothing.mbf").c_str()), 0);
    HTEXT m1 = text_newstr("From: a\r\n\r\n"), m2 = text_newstr("From: b\r\n\r\n");
    ASSERT_EQ(mbx_add_message(mbx, m1, 0), 1);
    ASSERT_EQ(mbx_add_message(mbx, m2, 0), 1);
    EXPECT_NE(std::string(m1->filename), std::string(m2->filename));
    EXPECT_EQ(mbx_line_count(mbx), 2);
    std::string first = m1->filename;
    EXPECT_EQ(mbx_file_delete(first.c_str()), 1);
    HTEXT m3 = text_newstr("From: c\r\n\r\n");
    ASSERT_EQ(mbx_add_message(mbx, m3, 0), 1);
    EXPECT_EQ(std::string(m3->filename), first);
    text_free(m1);
    text_free(m2);
    text_free(m3);
    // A fresh mailbox lists the files, newest first, with the title in field 5.
    HTEXT again = keep(autosave_open_mbx());
    EXPECT_EQ(mbx_line_count(again), 2);
    EXPECT_EQ(tobj_getint(again, MBXP_SORT), static_cast<intptr_t>(MBXSORT_NEWEST));
    // Index lines: level, eight base-36 words (header of 11 bytes, empty body), the From
    // value in field 5 and, without a subject, 無題 in field 8.
    std::string l(text_cstr(again), static_cast<size_t>(text_len(again)));
    std::string first_line = l.substr(0, l.find("\r\n"));
    EXPECT_TRUE(first_line == "01\t000 0001 0 0 b 0 0 0\t\t\tc\t\t1\t\x96\xB3\x91\xE8" ||
                first_line == "01\t000 0001 0 0 b 0 0 0\t\t\tb\t\t1\t\x96\xB3\x91\xE8")
        << first_line;
    EXPECT_EQ(mbx_field(mbx_line_at(again, 0), 5).size(), 1u);
}

}  // namespace
