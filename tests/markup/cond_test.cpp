// The search conditions: the effective flags of a mode, the conditions file (what reaches it,
// what it keeps, when it is written), the reload a frame does on WM_SEARCHCOND, the count text,
// and the one-line form of multi-line lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

#include "text/recfield.h"
#include "frame/hist.h"
#include "frame/AppDelegate.h"
#include "host/winmsg.h"
#include "markup/cond.h"
#include "settings/cfgset.h"
#include "settings/cfgsys.h"
#include "tests/base/tmphome.h"
#include "tests/ui/uifixture.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/proplist.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A field's value; "<none>" when the field is missing.
std::string str(HTEXT r, uint32_t id) {
    char* v = rec_getdup(r, id);
    std::string s = v ? v : "<none>";
    free(v);
    return s;
}

std::string body(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

class Cond : public uitest::UiTest {
protected:
    fs::path root, file;

    void SetUp() override {
        UiTest::SetUp();
        search_cond_free();
        root = testhome::make("cond");
        ASSERT_FALSE(root.empty());
        HTEXT c = cfg_folder_current();
        ASSERT_NE(c, nullptr);
        file = fs::path(body(c)) / "idsearch.cfg";
        text_free(c);
        fs::create_directories(file.parent_path());
    }
    void TearDown() override {
        search_cond_free();
        search_count_pane_opened = false;
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
        UiTest::TearDown();
    }
    void put(const std::string& s) { std::ofstream(file, std::ios::binary) << s; }
};

TEST_F(Cond, FirstStartGivesTheDefaultsAndSavesOnlyWhatDiffers) {
    HTEXT c = search_get_cond();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(search_get_cond(), c);  // one global record
    EXPECT_EQ(rec_getint(c, SCF_FFIND), 4096);
    EXPECT_EQ(rec_getint(c, SCF_FTO), 1);
    EXPECT_EQ(search_mode_of_flags(search_cond_flags(c)), SMODE_BASIC);
    search_save_cond(1);
    EXPECT_EQ(slurp(file), "\r\nFFIND: 4096\r\nFTO: 1\r\n");
    // The record's other fields stay out of the file; the shared ones go in.
    rec_settext(c, SCF_REPLACE, "r");
    rec_setint(c, SCF_ADVANCED, 1);
    rec_settext(c, SCF_NFIND, "3/4");
    rec_settext(c, SCF_FIND, "\x93\xfa\x96\x7b");
    rec_setint(c, SCF_FINDWIDTH, 300);
    rec_setint(c, SCF_FFINDM, int32_t(SMODE_WORD));
    search_cond_normalise(c);
    search_save_cond(1);
    EXPECT_EQ(slurp(file), "\r\nFFIND: 4096\r\nFTO: 1\r\nFFINDM: 1093180\r\nFIND: \x93\xfa\x96\x7b\r\nCXFIND: 300\r\n");
    // A field gone from the record goes from the file.
    rec_delete(c, SCF_FINDWIDTH);
    search_save_cond(1);
    EXPECT_EQ(slurp(file), "\r\nFFIND: 4096\r\nFTO: 1\r\nFFINDM: 1093180\r\nFIND: \x93\xfa\x96\x7b\r\n");
}

TEST_F(Cond, EffectiveFlagsFollowTheMode) {
    struct Case {
        uint32_t mode;
        uint32_t stored;
        uint32_t want;
    };
    const Case cases[] = {
        {SMODE_WORD, 0x1000, 0x21000},
        {2, 0x1000, 0x21000},
        {SMODE_BASIC, 0x21000, 0x1000},
        {0, 0x21000, 0x1000},
        {12345, 0x1000, 0x1000},
        {SMODE_FUZZY, 0x1000, 0x1310},
        {1, 0, 0x310},
        {SMODE_RE, 0x800, 0x1000800},
        {3, 0x20000, 0x1000000},
        // The mode bits of a stored word never count; 0x100 is no mode bit.
        {SMODE_BASIC, 0x41020310, 0x100},
        {SMODE_BASIC, 0x30100000, 0x30100000},
    };
    HTEXT r = text_new();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.mode << " " << std::hex << k.stored);
        rec_setint(r, SCF_FFINDM, int32_t(k.mode));
        rec_setint(r, SCF_FFIND, int32_t(k.stored));
        EXPECT_EQ(search_cond_flags(r), k.want);
        EXPECT_EQ(search_cond_normalise(r), k.want);
        EXPECT_EQ(uint32_t(rec_getint(r, SCF_FFIND)), k.want);
    }
    // From FUZZY back to BASIC the case bit stays.
    rec_setint(r, SCF_FFINDM, int32_t(SMODE_FUZZY));
    rec_setint(r, SCF_FFIND, 0x1000);
    EXPECT_EQ(search_cond_normalise(r), 0x1310u);
    rec_setint(r, SCF_FFINDM, int32_t(SMODE_BASIC));
    EXPECT_EQ(search_cond_normalise(r), 0x1100u);
    // A mode spelled by name reads as its packed id.
    rec_setraw(r, SCF_FFINDM, "WORD");
    EXPECT_EQ(search_cond_flags(r), 0x21100u);
    text_free(r);
    EXPECT_EQ(search_cond_flags(nullptr), 0u);
    EXPECT_EQ(search_cond_normalise(nullptr), 0u);

    const std::pair<uint32_t, uint32_t> modes[] = {
        {0x1020310, SMODE_RE}, {0x20310, SMODE_WORD}, {0x310, SMODE_FUZZY}, {0x300, SMODE_BASIC}, {0x110, SMODE_BASIC},
        {0, SMODE_BASIC},
    };
    for (auto [flags, mode] : modes) EXPECT_EQ(search_mode_of_flags(flags), mode) << std::hex << flags;
}

TEST_F(Cond, WhatReachesTheFileAndWhatItKeeps) {
    // An older file: fields of its own, its own spelling, a mode the record will keep.
    const char kOld[] = "Subject: old\r\n\r\nOLDFIELD: keep me\r\nFFINDM: 2\r\nFFIND: 0x0\r\nBDVF: 5\r\nx:private: 1\r\n";
    put(kOld);
    HTEXT c = search_get_cond();
    EXPECT_EQ(rec_getint(c, SCF_FTO), 0);  // a file without FTO leaves the record's default out
    EXPECT_EQ(search_cond_flags(c), 0x20000u);
    EXPECT_EQ(rec_getint(c, SCF_BDVF), 5);
    // Nothing changed: the file is not written, even where its spelling differs.
    search_save_cond(1);
    EXPECT_EQ(slurp(file), kOld);

    rec_setint(c, SCF_FFINDM, int32_t(SMODE_BASIC));
    rec_setint(c, SCF_FFIND, 0x10 | 0x100 | 0x400 | 0x800 | 0x100000 | 0x10000000);
    search_cond_normalise(c);
    rec_setint(c, SCF_FTO, 7);
    search_save_cond(1);
    EXPECT_EQ(slurp(file), "Subject: old\r\n\r\nOLDFIELD: keep me\r\nFFINDM: 3430839\r\nFFIND: 268438784\r\n"
                           "BDVF: 5\r\nx:private: 1\r\nFTO: 1\r\n");
    EXPECT_EQ(0x100u | 0x400u | 0x800u | 0x10000000u, 268438784u);

    // Mode 2 leaves only the mode and the flags.
    rec_settext(c, SCF_FIND, "secret");
    search_save_cond(2);
    EXPECT_EQ(slurp(file), "\r\nFFINDM: 3430839\r\nFFIND: 268438784\r\n");
    // So does erasing the histories at exit (when the setting asks for it), after writing what
    // the record holds.
    rec_settext(c, SCF_FIND, "secret");
    rec_setint(c, SCF_FFINDM, 3);
    put("\r\nFIND: old\r\nFTO: 1\r\n");
    HTEXT sys = cfg_sys_record();
    ASSERT_NE(sys, nullptr);
    rec_setint(sys, 201939536, 0);
    text_free(sys);
    hist_erase_all();
    EXPECT_EQ(slurp(file), "\r\nFIND: old\r\nFTO: 1\r\n");  // the setting is off
    sys = cfg_sys_record();
    rec_setint(sys, 201939536, 1);
    text_free(sys);
    hist_erase_all();
    EXPECT_EQ(slurp(file), "\r\nFFINDM: 3\r\nFFIND: 268438784\r\n");
    // And with no record loaded.
    search_cond_free();
    put("\r\nFIND: secret\r\nFFIND: 4096\r\nFTO: 1\r\nFFINDM: 2\r\n");
    search_cond_forget();
    EXPECT_EQ(slurp(file), "\r\nFFINDM: 2\r\nFFIND: 4096\r\n");
    EXPECT_EQ(search_get_cond() != nullptr, true);
    search_cond_free();
    // Without the file and without a record, mode 2 writes nothing.
    fs::remove(file);
    search_save_cond(2);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(Cond, TheApplicationsEndWritesTheConditionsAndThenErasesTheHistories) {
    HTEXT c = search_get_cond();
    rec_settext(c, SCF_FIND, "secret");
    rec_setint(c, SCF_FFINDM, 2);
    HTEXT sys = cfg_sys_record();
    ASSERT_NE(sys, nullptr);
    rec_setint(sys, 201939536, 1);
    text_free(sys);
    // In a child: the termination save runs once per process.
    EXPECT_EXIT(
        {
            AppDelegate app;
            app.willTerminate();
            // The mode reached the file, the searched-for string did not survive the erasing.
            _exit(slurp(file) == "\r\nFFINDM: 2\r\nFFIND: 4096\r\n" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(Cond, LoadKeepsWhatTheFileLacksAndTheTerminationSaveRunsOnce) {
    HTEXT c = search_get_cond();
    rec_settext(c, SCF_FIND, "abc");
    rec_setint(c, SCF_REPLWIDTH, 240);
    rec_settext(c, SCF_REPLACE, "xyz");
    search_save_cond(1);
    put("\r\nFFINDM: 653\r\nFIND: def\r\n");
    search_load_cond();
    EXPECT_EQ(str(c, SCF_FIND), "def");
    EXPECT_EQ(rec_getint(c, SCF_REPLWIDTH), 240);  // missing in the file: left as it was
    EXPECT_EQ(str(c, SCF_REPLACE), "xyz");
    EXPECT_EQ(search_cond_flags(c), 0x1001000u);
    EXPECT_EQ(uint32_t(rec_getint(c, SCF_FFIND)), 0x1001000u);  // normalised on load

    // Termination: saved and released, once.
    search_save_cond(0);
    EXPECT_EQ(slurp(file), "\r\nFFINDM: 653\r\nFIND: def\r\nFFIND: 4096\r\nFTO: 1\r\nCXRPLA: 240\r\n");
    HTEXT again = search_get_cond();
    ASSERT_NE(again, nullptr);
    rec_settext(again, SCF_FIND, "later");
    search_save_cond(0);
    EXPECT_EQ(slurp(file), "\r\nFFINDM: 653\r\nFIND: def\r\nFFIND: 4096\r\nFTO: 1\r\nCXRPLA: 240\r\n");
    // Bits of a single search call never come from the file.
    search_cond_free();
    put("\r\nFFIND: 41947136\r\n");
    EXPECT_EQ(search_cond_flags(search_get_cond()), 0x1000u);
    // Reload does nothing while no record exists.
    search_cond_free();
    search_cond_reload();
    search_load_cond();
}

TEST_F(Cond, AFrameReloadsOnSearchCond) {
    HWND f = frame();
    ASSERT_NE(f, nullptr);
    SendMessage(f, WM_SEARCHCOND, 0, 0);  // no record yet: none is made
    HTEXT c = search_get_cond();
    EXPECT_EQ(str(c, SCF_FIND), "<none>");
    put("\r\nFIND: behind\r\nFFINDM: 1\r\n");
    SendMessage(f, WM_SEARCHCOND, 0, 0);
    EXPECT_EQ(search_get_cond(), c);
    EXPECT_EQ(str(c, SCF_FIND), "behind");
    EXPECT_EQ(search_cond_flags(c), 0x1310u);
    DestroyWindow(f);
}

TEST_F(Cond, CountText) {
    HTEXT c = search_get_cond();
    search_show_count(2, 5);
    EXPECT_EQ(rec_has(c, SCF_NFIND), 0);  // no count pane opened yet
    search_count_pane_opened = true;
    const struct {
        int before, after;
        const char* want;
    } cases[] = {{-1, 7, "7"}, {2, 5, "2/7"}, {0, 0, "0"}, {0, 3, "0/3"}, {-1, 0, "0"}};
    for (auto& k : cases) {
        search_show_count(k.before, k.after);
        EXPECT_EQ(str(c, SCF_NFIND), k.want) << k.before << " " << k.after;
    }
}

TEST_F(Cond, TheSettingsSetNormalisesTheRecordsItStores) {
    HTEXT set = cfg_set_open(CFGKIND_SEARCH);
    ASSERT_NE(set, nullptr);
    auto conv = reinterpret_cast<PROPCONVERTPROC>(tobj_getptr(set, PROP_SET_CONVERTER));
    ASSERT_EQ(conv, &search_cond_record_cb);
    HTEXT r = text_new();
    rec_setint(r, SCF_FFINDM, 2);
    rec_setint(r, SCF_FFIND, 0x310);
    conv(set, PROP_CONVERT_LOAD, r);
    EXPECT_EQ(rec_getint(r, SCF_FFIND), 0x310);
    conv(set, PROP_CONVERT_STORE, r);
    EXPECT_EQ(rec_getint(r, SCF_FFIND), 0x20100);
    text_free(r);
    text_free(set);
}

// ---- The one-line form ----

std::string split(const std::string& form) {
    HTEXT t = search_split_lines(form.data(), int64_t(form.size()));
    std::string s = t ? body(t) : "<null>";
    text_free(t);
    return s;
}

std::string join(const std::string& list) {
    HTEXT t = search_join_lines(list.data(), int64_t(list.size()));
    std::string s = body(t);
    text_free(t);
    return s;
}

TEST(CondLines, TheFormsOfTheExampleAndTheMalformedOnes) {
    EXPECT_EQ(join("ab\ncd\r\nef"), "[2,4c]ab cd  ef");
    EXPECT_EQ(split("[2,4c]ab cd  ef"), "ab\ncd\r\nef");
    EXPECT_EQ(join("no breaks"), "no breaks");
    EXPECT_EQ(join(""), "");
    EXPECT_EQ(join("\n"), "[0] ");
    EXPECT_EQ(join("\r\n\r\n"), "[1c,2c]    ");
    EXPECT_EQ(join("a\rb\n"), "[3]a\rb ");  // a lone CR is no line break
    EXPECT_EQ(split("[0] "), "\n");
    EXPECT_EQ(split("[1c,2c]    "), "\r\n\r\n");
    const char* bad[] = {
        "2,4c]ab cd  ef",   // no opening bracket
        "[5]abc",           // an offset at the end or beyond
        "[3]abc",
        "[1,2]abc",         // the sum reaches the end
        "[2x]abc",          // a letter other than c
        "[2c3]abcdef",
        "[0c]abc",          // no byte before the first
        "[2",               // no closing bracket
        "[]abc",            // no number
        "[1,]abc",
        "[,1]abc",
        "[",
        "",
        "[99999999999999999999999]a",
    };
    for (const char* b : bad) EXPECT_EQ(split(b), "<null>") << b;
    EXPECT_EQ(search_split_lines(nullptr, 4), nullptr);
    // The length bounds the form: a bracket past it does not count.
    EXPECT_EQ(search_split_lines("[1]ab", 2), nullptr);
}

TEST(CondLines, RandomListsRoundTrip) {
    std::mt19937 rng(55);
    const char alphabet[] = {'a', ' ', '\t', '\n', '\r', '[', ']', ',', 'c', '1', char(0x93), char(0xfa)};
    for (int n = 0; n < 2000; n++) {
        std::string list;
        int len = int(rng() % 40);
        for (int i = 0; i < len; i++) {
            char ch = alphabet[rng() % sizeof alphabet];
            if (ch == '\r') {
                list += "\r\n";  // line breaks are LF or CR LF
                continue;
            }
            list += ch;
        }
        std::string form = join(list);
        EXPECT_EQ(form.find('\n'), std::string::npos);
        if (list.find('\n') == std::string::npos) {
            EXPECT_EQ(form, list);
            continue;
        }
        EXPECT_EQ(split(form), list) << form;
    }
}

}  // namespace
