
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/mem.h"
#include "text/winfile.h"
#include "base/cfgfixture.h"
#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/listdlg.h"
#include "tests/ui/dlganswer.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace fs = std::filesystem;

namespace {

std::string body(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

std::string numbered(int n) {
    std::string s;
    for (int i = 1; i <= n; i++) s.append("e").append(std::to_string(i)).append("\r\n");
    return s;
}

// The configuration folder lives in a temporary folder of the test.
// Answers the next message box with the button of the access key (Y yes, N no) from inside its
// modal loop, and counts the messages of the boxes it answered.
std::vector<std::string> g_asked;
void answer_box(int key) {
    pf::headless()->modalStep([key] {
        HWND d = dlg_modal_owner();
        HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
        HWND m = pane ? GetDlgItem(pane, ID_FIELD_FIRST + 1) : nullptr;
        if (m && m->view && m->view->text) g_asked.emplace_back(text_cstr(m->view->text), size_t(text_len(m->view->text)));
        win_alt_accel(d, key);
    });
}
size_t asked(const std::string& message) {
    size_t n = 0;
    for (const std::string& s : g_asked) n += s.find(message) != std::string::npos;
    return n;
}
// 履歴を消去しますか？ and 履歴を消去しますか?
const std::string kAskClear = "\x97\x9A\x97\xF0\x82\xF0\x8F\xC1\x8B\x8E\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H",
                  kAskClearLater = "\x97\x9A\x97\xF0\x82\xF0\x8F\xC1\x8B\x8E\x82\xB5\x82\xDC\x82\xB7\x82\xA9?";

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
    put(HIST_RECENTFILES, "/x/one.txt\r\n/Docs/Notes.TXT\r\n/x/two.txt\r\n/w/page.text\tTitle\r\n");
    HTEXT l = hist_open(HIST_RECENTFILES, HO_CHANGE);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(hist_add(l, "\\docs\\notes.txt"), 1);
    EXPECT_EQ(body(l), "/Docs/Notes.TXT\r\n/x/one.txt\r\n/x/two.txt\r\n/w/page.text\tTitle\r\n");
    // A page's title is no part of its path.
    EXPECT_EQ(hist_find_default(l, "/W/page.text"), 41);
    EXPECT_EQ(hist_find(l, "/w/page.text", 1), -1);
    EXPECT_EQ(hist_add(l, "/w/page.text\tOther"), 1);
    EXPECT_EQ(body(l), "/w/page.text\tTitle\r\n/Docs/Notes.TXT\r\n/x/one.txt\r\n/x/two.txt\r\n");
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
TEST_F(Hist, ExitObeysTheSettingAndForgetsSearchHistory) {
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
        hist_exit();
        for (uint32_t id : erased) EXPECT_TRUE(fs::exists(file_of(id))) << id;
        EXPECT_TRUE(fs::exists(log));
        EXPECT_EQ(slurp(cond), before);
    }
    fill();
    setting(3);
    hist_exit();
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

// A cached page keeps its title in its "Subject:" header.
TEST_F(Hist, WebPagesAreListedWithTheirTitle) {
    const fs::path web = root / "home" / "Documents" / "web" / "example.com";
    fs::create_directories(web);
    const std::string page = (web / "index.html.text").string();
    std::ofstream(page, std::ios::binary) << "Subject: First\ttitle\r\nx: 1\r\n\r\nbody\r\n";
    const std::string bare = (web / "bare.text").string();
    std::ofstream(bare, std::ios::binary) << "no header here\r\n";
    hist_record_file(page.c_str());
    hist_record_file(bare.c_str());
    EXPECT_EQ(slurp(file_of(HIST_RECENTFILES)), bare + "\r\n" + page + "\tFirst title\r\n");
    // A later visit brings the title up to date and moves the page to the top.
    std::ofstream(page, std::ios::binary) << "Subject: Second\r\n\r\nbody\r\n";
    hist_record_file(page.c_str());
    EXPECT_EQ(slurp(file_of(HIST_RECENTFILES)), page + "\tSecond\r\n" + bare + "\r\n");
    // The folder itself and files beside it are no pages.
    const std::string beside = (root / "home" / "Documents" / "webnotes.txt").string();
    std::ofstream(beside) << "Subject: no\r\n\r\n";
    hist_record_file(beside.c_str());
    EXPECT_EQ(slurp(file_of(HIST_RECENTFILES)).substr(0, beside.size() + 2), beside + "\r\n");
}

// A title in the internal code, as UTF-8.
std::string utf8(const std::string& s) {
    uint16_t* w = code_mbtowdup(s.c_str());
    char* u = w ? file_wide_to_utf8(w, -1) : nullptr;
    std::string r = u ? u : "";
    mem_free(u);
    mem_free(w);
    return r;
}
const char kFiles[] = "最近開いたファイル";
const char kProjects[] = "最近開いたプロジェクト";
const char kFolders[] = "最近開いたフォルダ";

// What the open list dialog shows, read from its windows.
struct Seen {
    std::string title, shown, buttons;
    uint32_t style = 0, listflags = 0;
    int id = 0;
    int64_t recent = 0;  // the frame remembers the input source (property 24226601)
    bool ident = false;  // found by its identifier
};
std::string text_string(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : ""; }
void peek(Seen* s) {
    dlganswer::step([s] {
        HWND d = dlg_modal_owner();
        HWND f = GetFocus();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(f && f->view);
        for (const pf::WindowRecord& w : pf::headless()->windows())
            if (w.visible && w.order == 0) s->title = w.title;
        s->shown = text_string(f->view->text);
        s->style = f->view->createstyle;
        s->listflags = f->view->listflags;
        s->id = int(f->id);
        FRAMEINFO* rec = win_get_framerec(d);
        s->recent = rec && (rec->flags & FI_IME_SAVED) ? 1 : 0;
        s->ident = frame_find_by_id(HIST_DIALOG) == d;
        HWND pane = GetParent(f);
        HWND row = pane ? GetDlgItem(pane, DLG_ID_OKROW) : nullptr;
        if (row && row->view) s->buttons = text_string(row->view->text);
    });
}
// Ends the innermost dialog's loop with a command no button of it carries.
void command(int64_t code) {
    dlganswer::step([code] { dlg_end_modal(dlg_modal_owner(), code); });
}

// The history dialog is the real list dialog, answered through the headless modal steps.
class HistDialog : public Hist {
protected:
    static inline std::vector<std::pair<std::string, std::string>> opened;
    static HWND record_open(const void* path, const void* sw) {
        opened.emplace_back(path ? static_cast<const char*>(path) : "<null>",
                            sw ? static_cast<const char*>(sw) : "<null>");
        return nullptr;
    }
    HISTOPENPROC old = nullptr;
    std::optional<dlganswer::Live> live;
    void SetUp() override {
        Hist::SetUp();
        opened.clear();
        old = hist_setopener(record_open);
        live.emplace();
    }
    void TearDown() override {
        hist_setopener(old);
        live.reset();
        mac_msg_reset();
        Hist::TearDown();
    }
    std::string text_of(HTEXT t) {
        std::string s = body(t);
        text_free(t);
        return s;
    }
};

TEST_F(HistDialog, OkReturnsTheCaretLineAndMovesItToTheTop) {
    put(HIST_RECENTFILES, "/a/one.txt\r\n/a/two.txt\ttitle\r\n/a/three.txt\r\n");
    Seen seen;
    peek(&seen);
    dlganswer::list(2, DLG_OK);
    uint32_t button = 7;
    EXPECT_EQ(text_of(hist_dialog(HIST_RECENTFILES, "T", &button, 0)), "/a/two.txt\ttitle");
    EXPECT_EQ(button, 0u);
    EXPECT_EQ(slurp(file_of(HIST_RECENTFILES)), "/a/two.txt\ttitle\r\n/a/one.txt\r\n/a/three.txt\r\n");
    EXPECT_TRUE(seen.ident);
    EXPECT_EQ(seen.title, "T");
    EXPECT_EQ(seen.shown, "/a/one.txt\r\n/a/two.txt\ttitle\r\n/a/three.txt\r\n");
    EXPECT_EQ(seen.buttons.rfind("OK(b)\tOK\n", 0), 0u) << seen.buttons;
    EXPECT_NE(seen.buttons.find("OPEN\t"), std::string::npos);
    EXPECT_EQ(seen.buttons.find("CLEAR\t"), std::string::npos);
    EXPECT_EQ(listdlg_find(HIST_DIALOG), 0);  // closed again
    mac_drain_queue();
    EXPECT_EQ(frame_find_by_id(HIST_DIALOG), nullptr);
    // Escape, or no answer at all, chooses nothing; a double click chooses its line.
    dlganswer::list(3, DLG_CANCEL);
    EXPECT_EQ(hist_dialog_simple(HIST_RECENTFILES, "T"), nullptr);
    EXPECT_EQ(hist_dialog_simple(HIST_RECENTFILES, "T"), nullptr);
    EXPECT_EQ(slurp(file_of(HIST_RECENTFILES)), "/a/two.txt\ttitle\r\n/a/one.txt\r\n/a/three.txt\r\n");
    dlganswer::keys({"Down", "Down"});
    dlganswer::step([] { SendMessage(GetFocus(), WM_LBUTTONDBLCLK, 0, 0); });
    EXPECT_EQ(text_of(hist_dialog_simple(HIST_RECENTFILES, "T")), "/a/three.txt");
}

TEST_F(HistDialog, WhatEachListAsksOfTheDialog) {
    struct Case {
        uint32_t id;
        bool recent;  // property 24226601
        uint32_t flags;
    } cases[] = {
        {HIST_RECENTFILES, true, 0x80},
        {HIST_RECENTFOLDERS, true, 0},
        {1115826305, false, 3},
        {23582, false, 0},
        {HIST_STRINGS, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        put(c.id, "x\r\n");
        Seen seen;
        peek(&seen);
        dlganswer::keys({"Escape"});
        EXPECT_EQ(hist_dialog_opts(c.id, "t", HD_CLEAR), nullptr);
        // Offered to macros: no OPEN, EDIT or GC, but CLEAR on request.
        EXPECT_EQ(seen.buttons.find("OPEN\t"), std::string::npos);
        EXPECT_NE(seen.buttons.find("--\nCLEAR\t"), std::string::npos) << seen.buttons;
        EXPECT_EQ(seen.recent, c.recent ? 1 : 0);
        EXPECT_EQ(seen.listflags & c.flags, c.flags);
        EXPECT_EQ(seen.style, 0x1640002u);
        EXPECT_EQ(seen.id, 30200);
        mac_drain_queue();
    }
}

TEST_F(HistDialog, ShowStaysOpenClearAsksAndOnlyOneDialogAtATime) {
    put(77, "alpha\r\nbeta\r\n");
    std::vector<std::string> shown;
    msgbox_capture(&shown);
    HTEXT nested = reinterpret_cast<HTEXT>(1);
    dlganswer::keys({"Down"});
    dlganswer::step([&] {
        nested = hist_dialog_simple(77, "inner");
        dlg_end_modal(dlg_modal_owner(), HB_SHOW);
    });
    command(424242);  // any other result keeps the dialog open
    dlganswer::keys({"Up", "Return"});
    EXPECT_EQ(text_of(hist_dialog_simple(77, "outer")), "alpha");
    msgbox_capture(nullptr);
    EXPECT_EQ(nested, nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"beta\r\n\r\n"});

    // CLEAR: "no" keeps the list, "yes" empties it; the dialog closes either way.
    g_asked.clear();
    dlganswer::button(HB_CLEAR);
    answer_box('N');
    EXPECT_EQ(hist_dialog_opts(77, "t", HD_CLEAR), nullptr);
    EXPECT_EQ(listdlg_find(HIST_DIALOG), 0);
    EXPECT_EQ(slurp(file_of(77)), "alpha\r\nbeta\r\n");
    dlganswer::button(HB_CLEAR);
    answer_box('Y');
    EXPECT_EQ(hist_dialog_opts(77, "t", HD_CLEAR), nullptr);
    EXPECT_EQ(slurp(file_of(77)), "");
    EXPECT_EQ(asked(kAskClear), 2u);
}

// GC keeps the lines of the files that exist, in their order, and saves the list.
TEST_F(HistDialog, RecentGcDropsMissingFilesKeepingTheOrder) {
    std::string a = (root / "a.txt").string(), b = (root / "b.txt").string(), c = (root / "c.txt").string();
    for (auto& f : {a, b, c}) std::ofstream(f) << "x";
    std::string list = c + "\r\n" + (root / "gone1").string() + "\r\n" + a + "\tpage title\r\n\r\n" +
                       (root / "gone2.txt").string() + "\r\n" + b + "\r\n" + (root / "gone3").string();
    put(HIST_RECENTFILES, list);
    Seen seen;
    peek(&seen);
    dlganswer::button(HB_GC);
    hist_recent_files(nullptr);
    EXPECT_EQ(slurp(file_of(HIST_RECENTFILES)), c + "\r\n" + a + "\tpage title\r\n" + b + "\r\n");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(seen.title, kFiles);
    // Nothing to drop: the file is not written again.
    fs::last_write_time(file_of(HIST_RECENTFILES), fs::file_time_type::clock::now() - std::chrono::hours(1));
    auto when = fs::last_write_time(file_of(HIST_RECENTFILES));
    dlganswer::button(HB_GC);
    hist_recent_files(nullptr);
    EXPECT_EQ(fs::last_write_time(file_of(HIST_RECENTFILES)), when);
}

TEST_F(HistDialog, RecentOpenEditAndChosenEntries) {
    put(HIST_RECENTFILES, "/docs/x.txt\ttitle\r\n/docs/y.txt\r\n");
    put(HIST_RECENTPROJECTS, "/p/one.prj\r\n");
    tagWND w{};
    tagDIZARO v{};
    v.hwnd = &w;
    // OPEN posts the open command to the view's window.
    struct Case {
        uint32_t id;
        uint64_t command;
        const char* title;
    } cases[] = {{HIST_RECENTFILES, 720770, kFiles}, {HIST_RECENTPROJECTS, 998165072, kProjects}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        mac_drain_queue();
        mac_msg_reset();
        Seen seen;
        peek(&seen);
        dlganswer::button(HB_OPEN);
        hist_recent_dialog(&v, c.id);
        bool posted = false;
        for (auto* m = mac_msg_queue; m; m = m->next)
            if (m->window == &w) {
                EXPECT_FALSE(posted);
                posted = true;
                EXPECT_EQ(m->message, uint32_t(WM_DOCOMMAND));
                EXPECT_EQ(m->wParam, c.command);
            }
        EXPECT_TRUE(posted);
        EXPECT_EQ(seen.title, c.title);
        mac_msg_reset();
        // EDIT opens the list's own file in the internal code.
        dlganswer::button(HB_EDIT);
        hist_recent_dialog(&v, c.id);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].first, file_of(c.id).string());
        EXPECT_EQ(opened[0].second, "-sjisex");
        opened.clear();
    }
    mac_drain_queue();
    mac_msg_reset();
    // A chosen recent file is opened by its path, without switches; the list keeps it on top.
    dlganswer::list(2, DLG_OK);
    hist_recent_files(&v);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::pair<std::string, std::string>("/docs/y.txt", "<null>")));
    EXPECT_EQ(slurp(file_of(HIST_RECENTFILES)), "/docs/y.txt\r\n/docs/x.txt\ttitle\r\n");
    dlganswer::list(2, DLG_OK);
    hist_recent_files(&v);
    EXPECT_EQ(opened.back().first, "/docs/x.txt");  // the title is no part of the path
    // An empty line names nothing.
    opened.clear();
    put(HIST_RECENTFILES, "");
    dlganswer::list(1, DLG_OK);
    hist_recent_files(&v);
    EXPECT_TRUE(opened.empty());
    mac_drain_queue();

    put(HIST_RECENTFOLDERS, "/docs\r\n/p\r\n");
    Seen seen;
    peek(&seen);
    dlganswer::list(2, DLG_OK);
    hist_open_recent_folder();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, "/p");
    EXPECT_EQ(seen.title, kFolders);
    EXPECT_EQ(seen.buttons, "OK(b)\tOK\n--\nCANCEL\t\x83L\x83\x83\x83\x93\x83Z\x83\x8B\n--\n");
}

TEST_F(HistDialog, ClearRequestWaitsForPopupsAndAsksOnce) {
    put(55, "a\r\nb\r\n");
    put(66, "c\r\n");
    EXPECT_EQ(hist_clear_request(55), 1);
    EXPECT_EQ(hist_clear_request(55), 1);
    EXPECT_EQ(hist_clear_request(66), 0);
    EXPECT_EQ(hist_clear_pending(), 55u);
    tagWND popup{};
    win_popup = &popup;
    hist_clear_tick();
    win_popup = nullptr;
    EXPECT_EQ(hist_clear_pending(), 55u);
    g_asked.clear();
    answer_box('Y');
    hist_clear_tick();
    EXPECT_EQ(hist_clear_pending(), 0u);
    EXPECT_EQ(slurp(file_of(55)), "");
    EXPECT_EQ(asked(kAskClearLater), 1u);
    // "No" forgets the request too; a tick with none pending asks nothing.
    EXPECT_EQ(hist_clear_request(66), 1);
    answer_box('N');
    hist_clear_tick();
    hist_clear_tick();
    EXPECT_EQ(asked(kAskClearLater), 2u);
    EXPECT_EQ(slurp(file_of(66)), "c\r\n");
    // Exit drops a pending request.
    EXPECT_EQ(hist_clear_request(66), 1);
    hist_exit();
    EXPECT_EQ(hist_clear_pending(), 0u);
}

}  // namespace
