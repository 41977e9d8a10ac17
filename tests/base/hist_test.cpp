#include "base/hist.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/chr.h"
#include "cfgfixture.h"
#include "base/id.h"
#include "base/path.h"
#include "base/recfield.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "text/textline.h"

namespace fs = std::filesystem;

namespace {

std::string body(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

std::string numbered(int n) {
    std::string s;
    for (int i = 1; i <= n; i++) s += "e" + std::to_string(i) + "\r\n";
    return s;
}

// The configuration folder lives in a temporary folder of the test.
class Hist : public TempConfigTest {
protected:
    void SetUp() override {
        TempConfigTest::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(cfg);
    }
    fs::path file_of(uint32_t id) const {
        char name[16] = {};
        id_name(id, name);
        return cfg / (std::string("id") + name + ".hst");
    }
    void put(uint32_t id, const std::string& s) {
        std::ofstream out(file_of(id), std::ios::binary);
        out << s;
    }
};

TEST_F(Hist, FileNameAndMissingFileGivesEmptyReadOnlyList) {
    char name[16] = {};
    id_name(HIST_RECENTFILES, name);
    EXPECT_EQ(file_of(HIST_RECENTFILES).filename().string(), std::string("id") + name + ".hst");
    HTEXT l = hist_open(HIST_RECENTFILES, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(text_len(l), 0);
    EXPECT_EQ(l->histlist, 1u);
    EXPECT_EQ(l->histkind, int32_t(HIST_RECENTFILES));
    EXPECT_EQ(l->rdonly, 1u);
    // A read-only list refuses changes and writes nothing on release.
    EXPECT_EQ(hist_add(l, "/a/b.txt"), 0);
    text_free(l);
    EXPECT_FALSE(fs::exists(file_of(HIST_RECENTFILES)));
}

TEST_F(Hist, AddMovesExistingLineToTopAndWritesOnRelease) {
    const uint32_t id = 1234567;
    put(id, "one\r\ntwo\r\nthree\tx\r\nfour\r\n");
    HTEXT l = hist_open(id, HO_CHANGE);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->rdonly, 0u);
    EXPECT_EQ(hist_find_default(l, "THREE"), 10);  // other lists ignore ASCII case
    EXPECT_EQ(hist_find(l, "three", 1), -1);       // the whole line holds a second field
    EXPECT_EQ(hist_find(l, "three\tx", 1), 10);
    EXPECT_EQ(hist_find_default(l, "fiv"), -1);
    // The entry names the first field; the existing line keeps its further fields.
    EXPECT_EQ(hist_add(l, "three"), 1);
    EXPECT_EQ(body(l), "three\tx\r\none\r\ntwo\r\nfour\r\n");
    EXPECT_EQ(hist_add(l, "five"), 1);
    EXPECT_EQ(body(l), "five\r\nthree\tx\r\none\r\ntwo\r\nfour\r\n");
    // Whole-line look-up of a line with a field: found, and the list keeps its length.
    EXPECT_EQ(hist_add_ex(l, "three\tx", HA_WHOLE), 1);
    EXPECT_EQ(body(l), "three\tx\r\nfive\r\none\r\ntwo\r\nfour\r\n");
    // With the field look-up the entry itself replaces the old line.
    EXPECT_EQ(hist_add_ex(l, "one\tfresh", HA_FIELD), 1);
    EXPECT_EQ(body(l), "one\tfresh\r\nthree\tx\r\nfive\r\ntwo\r\nfour\r\n");
    EXPECT_EQ(hist_add(l, ""), 0);
    EXPECT_EQ(hist_add(nullptr, "x"), 0);
    EXPECT_EQ(slurp(file_of(id)), "one\r\ntwo\r\nthree\tx\r\nfour\r\n");
    text_free(l);
    EXPECT_EQ(slurp(file_of(id)), "one\tfresh\r\nthree\tx\r\nfive\r\ntwo\r\nfour\r\n");
}

TEST_F(Hist, EntryFromTextIsItsCurrentLine) {
    HTEXT l = hist_open(777, HO_CHANGE);
    ASSERT_NE(l, nullptr);
    HTEXT e = text_newstr("first\r\nsecond\r\n");
    text_gotoline(e, 2);
    EXPECT_EQ(hist_add(l, e), 1);
    EXPECT_EQ(body(l), "second\r\n");
    text_free(e);
    text_free(l);
}

TEST_F(Hist, RecentFilesComparePathsAndStringListsCompareCase) {
    put(HIST_RECENTFILES, "/x/one.txt\r\n/Docs/Notes.TXT\r\n/x/two.txt\r\n");
    HTEXT l = hist_open(HIST_RECENTFILES, HO_CHANGE);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(hist_add(l, "\\docs\\notes.txt"), 1);
    EXPECT_EQ(body(l), "/Docs/Notes.TXT\r\n/x/one.txt\r\n/x/two.txt\r\n");
    text_free(l);

    HTEXT s = hist_open(HIST_STRINGS, HO_CHANGE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(hist_is_string_list(s), 1);
    hist_add(s, "Word");
    hist_add(s, "word");
    EXPECT_EQ(body(s), "word\r\nWord\r\n");
    text_free(s);
    HTEXT o = hist_open(42, 0);
    EXPECT_EQ(hist_is_string_list(o), 0);
    text_free(o);
}

TEST_F(Hist, OnlyAsciiLettersFoldAndCharactersCompareWhole) {
    // Bytes after a lead byte belong to its character and never fold: "ア" is 83 41 and
    // "ヂ" 83 61; 80 6E 5F and 80 4E 5F are three-byte characters (lead 0x80 or 0xA0).
    struct Case {
        const char* line;
        const char* entry;
        int64_t found;
    } cases[] = {
        {"\x83\x41", "\x83\x61", -1},
        {"\x83\x41", "\x83\x41", 0},
        {"x\x80\x6E\x5F", "x\x80\x4E\x5F", -1},
        {"x\x80\x6E\x5F", "X\x80\x6E\x5F", 0},
        {"\xA0\x6E\x61", "\xA0\x4E\x41", -1},
        {"\x80\x6E\x5F" "ab", "\x80\x6E\x5F" "AB", 0},  // letters after the character still fold
        {"\xB1" "a", "\xB1" "A", 0},                    // a half-width kana is one byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        put(55, std::string(c.line) + "\r\n");
        HTEXT l = hist_open(55, 0);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(hist_find_default(l, c.entry), c.found);
        text_free(l);
    }
}

TEST_F(Hist, SearchStringsAlsoGoToUsedStrings) {
    HTEXT l = hist_open(HIST_SEARCH, HO_CHANGE);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(hist_add(l, "needle\tflags"), 1);
    text_free(l);
    EXPECT_EQ(slurp(file_of(HIST_SEARCH)), "needle\tflags\r\n");
    EXPECT_EQ(slurp(file_of(HIST_STRINGS)), "needle\r\n");
}

TEST_F(Hist, SaveCutsToTheListLimit) {
    struct Case {
        uint32_t id;
        int lines, kept;
    } cases[] = {
        {HIST_RECENTFILES, 3000, 2999}, {HIST_RECENTFILES, 2999, 2999}, {99, 300, 299},
        {99, 299, 299},                 {HIST_SHORT, 50, 49},           {HIST_SHORT, 60, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.lines));
        put(c.id, numbered(c.lines - 1));
        HTEXT l = hist_open(c.id, HO_CHANGE);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(hist_add(l, "e0"), 1);  // now c.lines lines
        text_free(l);
        std::string want = "e0\r\n" + numbered(c.kept - 1);
        EXPECT_EQ(slurp(file_of(c.id)), want);
    }
}

TEST_F(Hist, UnchangedListIsNotRewritten) {
    put(99, numbered(400));
    HTEXT l = hist_open(99, HO_CHANGE);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(hist_save(l), 1);
    text_free(l);
    EXPECT_EQ(slurp(file_of(99)), numbered(400));
}

TEST_F(Hist, NoLoadGivesAnEmptyListThatStillWrites) {
    put(88, "old\r\n");
    HTEXT l = hist_open(88, HO_NOLOAD);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(text_len(l), 0);
    EXPECT_EQ(hist_add(l, "new"), 1);
    text_free(l);
    EXPECT_EQ(slurp(file_of(88)), "new\r\n");
}

TEST_F(Hist, FileFiltersDefault) {
    HTEXT l = hist_open(HIST_FILTERS, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(body(l), "*.txt\r\n*.c\r\n*.c;*.cpp;*.h\r\n");
    text_free(l);
    EXPECT_FALSE(fs::exists(file_of(HIST_FILTERS)));
}

TEST_F(Hist, AddByIdUsesFirstField) {
    EXPECT_EQ(hist_add_by_id(321, ""), 0);
    EXPECT_EQ(hist_add_by_id(321, "a\tb"), 1);
    EXPECT_EQ(slurp(file_of(321)), "a\r\n");
}

TEST_F(Hist, RecordFile) {
    hist_record_file(nullptr);
    hist_record_file("/docs/idABC.hst");
    hist_record_file("/docs/IDx.HST");
    EXPECT_FALSE(fs::exists(file_of(HIST_RECENTFILES)));
    hist_record_file("/docs/notes.hst");
    hist_record_file("/docs/sub/a.txt\textra");
    EXPECT_EQ(slurp(file_of(HIST_RECENTFILES)), "/docs/sub/a.txt\r\n/docs/notes.hst\r\n");
    EXPECT_EQ(slurp(file_of(HIST_RECENTFOLDERS)), "/docs/sub\r\n/docs\r\n");
}

// The histories go at exit only when the user asked for it (bit 0 of the setting).
TEST_F(Hist, EraseAllObeysTheSettingAndForgetsSearchHistory) {
    const uint32_t erased[] = {HIST_SEARCH, HIST_STRINGS, HIST_RECENTFILES, HIST_RECENTFOLDERS,
                               998399856,   627245903,    95297,            21886215};
    char name[16] = {};
    const fs::path log = cfg / (std::string("id") + id_name(155860, name) + ".log");
    const fs::path cond = cfg / "idsearch.cfg";
    const uint32_t FFINDM = 373312957, FFIND = 10369804, FIND = 292108;
    auto fill = [&] {
        for (uint32_t id : erased) put(id, "a\r\n");
        put(HIST_FILTERS, "c\r\n");
        std::ofstream(log, std::ios::binary) << "clip\r\n";
        HTEXT r = text_new();
        rec_setint(r, FFINDM, 2);
        rec_setint(r, FFIND, 4096);
        rec_settext(r, FIND, "secret");
        std::ofstream(cond, std::ios::binary) << body(r);
        text_free(r);
    };
    auto setting = [](int32_t v) {
        HTEXT rec = cfg_sys_record();
        ASSERT_NE(rec, nullptr);
        rec_setint(rec, 201939536, v);
        text_free(rec);
    };
    for (int32_t v : {0, 2}) {
        SCOPED_TRACE(v);
        fill();
        std::string before = slurp(cond);
        setting(v);
        hist_erase_all();
        for (uint32_t id : erased) EXPECT_TRUE(fs::exists(file_of(id))) << id;
        EXPECT_TRUE(fs::exists(log));
        EXPECT_EQ(slurp(cond), before);
    }
    fill();
    setting(3);
    hist_erase_all();
    for (uint32_t id : erased) EXPECT_FALSE(fs::exists(file_of(id))) << id;
    EXPECT_FALSE(fs::exists(log));
    EXPECT_TRUE(fs::exists(file_of(HIST_FILTERS)));
    // The search conditions keep their mode and flags; their history is gone.
    HTEXT r = text_newstr(slurp(cond).c_str());
    EXPECT_EQ(rec_getint(r, FFINDM), 2);
    EXPECT_EQ(rec_getint(r, FFIND), 4096);
    EXPECT_EQ(rec_has(r, FIND), 0) << body(r);
    text_free(r);
    // Nothing left to erase is no fault.
    hist_erase_all();
    EXPECT_FALSE(fs::exists(log));
    cfg_sys_reset();
}

}  // namespace
