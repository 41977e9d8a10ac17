// The search and replace dialog and the search commands on a frame of a real file: what each kind
// shows (a table), the dialog answered by script (typed text, buttons, check boxes), one dialog at
// a time, replace again without a dialog, the from-the-start bit of replace all, the replace
// history that "PRE" reads back, the overview question on cancel and the search from the top.
#include "search/searchdlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "frame/editframe.h"
#include "frame/framelookup.h"
#include "frame/frameopen.h"
#include "frame/framelist.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "markup/cond.h"
#include "search/matchcount.h"
#include "view/ovw.h"
#include "search/searchcmd.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "tests/base/tmphome.h"
#include "tests/ui/dlganswer.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "ui/tip.h"
#include "ui/tabbar.h"
#include "view/dizaro.h"

namespace fs = std::filesystem;

namespace {

std::string u(const char* sjis) { return sjis; }

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace

class SearchDialogTest : public uitest::LiveUiTest {
protected:
    fs::path root;
    ENVOPTS saved{};

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("sdlg");
        ASSERT_FALSE(root.empty());
        saved = cfg_prefs;
        frame_set_pending_placement(nullptr);
        tab_settings.keep_window = 1;
        cfg_prefs.resume = 0;
        cfg_prefs.schget = 0;
        cfg_prefs.schmat = 3;
        search_cond_free();
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        mac_drain_queue();
        for (int i = 0; editframe_list && i < 100; i++) CallWindowProc(editframe_list->window, WM_CLOSE, 0, 6988, 0);
        mac_drain_queue();
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        search_cond_free();
        cfg_prefs = saved;
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    HVIEW open(const std::string& bytes) {
        const fs::path p = root / "a.txt";
        std::ofstream(p, std::ios::binary) << bytes;
        HWND w = frame_open_text(p.string().c_str(), FOT_NEW_FRAME, nullptr, nullptr);
        mac_drain_queue();
        EXPECT_NE(w, nullptr);
        if (FRAMEINFO* r = w ? win_get_framerec(w) : nullptr) r->flags3 |= FI3_READY;
        HWND tab = w ? frame_viewwnd(editframe_of(w)) : nullptr;
        return tab ? tab_view(tab) : nullptr;
    }
    static std::string raw(uint32_t id) {
        int64_t n = 0;
        const char* p = rec_getraw(search_get_cond(), id, &n);
        return p && n > 0 ? std::string(p, size_t(n)) : std::string();
    }
    static void cond(const std::string& find, const std::string& to = "") {
        HTEXT c = search_get_cond();
        rec_setraw(c, SCF_FIND, find.c_str());
        rec_setraw(c, SCF_REPLACE, to.c_str());
        rec_setint(c, SCF_FFIND, int32_t(SRCH_ESCAPES));
        rec_setint(c, SCF_FFINDM, int32_t(SMODE_BASIC));
        rec_setint(c, SCF_FTO, 0);
        rec_setint(c, SCF_ADVANCED, 0);
        search_cond_normalise(c);
    }
    // A control of the open dialog.
    static HVIEW part(int id) {
        HWND d = search_dialog_window();
        HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
        HWND w = pane ? GetDlgItem(pane, id) : nullptr;
        return w ? w->view : nullptr;
    }
    static void field(int id, const std::string& s) {
        dlganswer::step([id, s] {
            HVIEW f = part(id);
            ASSERT_NE(f, nullptr) << id;
            text_setstr(f->text, s.c_str());
        });
    }
};

TEST_F(SearchDialogTest, WhatEachKindShows) {
    HVIEW v = open("abc\n");
    ASSERT_NE(v, nullptr);
    struct Case {
        uint32_t kind;
        bool onview;
        const char* title;
        std::vector<std::string> in, out;  // in the buttons, options and second row, or not
        bool find, repl, mask, modes;
    } cases[] = {
        {SDLG_SEARCH, true, "\x8C\x9F\x8D\xF5", {"SCHALL\t", "SCHBDV\t", "WGET\t", "CASE(cb)", "PREV(cb)", "ALLTXT(cb)", "AND(cb)\t"},
         {"HIGH\t", "CONF(cb)"}, true, false, false, true},
        {SDLG_SEARCH, false, "\x8C\x9F\x8D\xF5", {"HIGH\t", "PRE\t"}, {"SCHALL\t", "SCHBDV\t"}, true, false, false, true},
        {SDLG_REPLACE, true, "\x92u\x8A\xB7", {"ALL\t", "HIST\t", "RPLSCR\t", "CONF(cb)", "AREA(cb)", "ALLTXT(cb)"},
         {"PREV(cb)", "HIGH\t", "SCHALL\t"}, true, true, false, true},
        {SDLG_BATCH, true, "\x88\xEA\x8A\x87\x92u\x8A\xB7", {}, {"CASE(cb)", "PRE\t", "ALL\t"}, false, true, false, false},
        {SDLG_IDENT_REPLACE, true, "\x8E\xAF\x95\xCA\x8Eq\x82\xCC\x92u\x8A\xB7", {"CASE(cb)", "CONF(cb)"},
         {"YEN(cb)", "ALL\t", "PRE\t", "ALLTXT(cb)"}, true, true, false, false},
        {SDLG_GREP, true, "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8C\x9F\x8D\xF5", {"FGREP(cb)", "HIGH\t"}, {"PREV(cb)", "FILTER\t"},
         true, false, true, true},
        {SDLG_SEARC1, true, "\x8C\x9F\x8D\xF5", {"HIGH\t"}, {"PRE\t", "CASE(cb)"}, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const SDLGPARTS p = search_dialog_parts(c.kind, c.onview ? v : nullptr, nullptr, search_get_cond());
        EXPECT_EQ(p.title, c.title);
        const std::string all = p.buttons + p.options + p.row2;
        for (const std::string& s : c.in) EXPECT_TRUE(has(all, s)) << s;
        for (const std::string& s : c.out) EXPECT_FALSE(has(all, s)) << s;
        EXPECT_EQ(p.findfield, c.find);
        EXPECT_EQ(p.replfield, c.repl);
        EXPECT_EQ(p.maskfield, c.mask);
        EXPECT_EQ(p.modes, c.modes);
    }
    // The OK label of replace-all kinds.
    EXPECT_EQ(search_dialog_parts(SDLG_BATCH, v, nullptr, nullptr).oklabel, "\x91S\x92u\x8A\xB7");
    EXPECT_EQ(search_dialog_parts(SDLG_REPLACE_ALL, v, nullptr, nullptr).oklabel, "\x91S\x92u\x8A\xB7");
}

// The record form the Explorer's filter and replace use: the dialog edits the record it is given.
TEST_F(SearchDialogTest, TheRecordFormEditsItsRecordAndAnswersByAcceptance) {
    HTEXT work = rec_new();
    ASSERT_NE(work, nullptr);
    rec_settext(work, SCF_FIND, "old");
    rec_settext(work, SCF_REPLACE, "old");
    field(SDC_FIND, "term");
    field(SDC_REPLACE, "new");
    dlganswer::button(SDB_OK);
    HTEXT r = search_dialog(work, SDLG_REPLACE);
    ASSERT_NE(r, nullptr);
    text_free(r);
    EXPECT_EQ(rec_getstring(work, SCF_FIND), "term");
    EXPECT_EQ(rec_getstring(work, SCF_REPLACE), "new");
    // Cancelled: null, the record as it was.
    field(SDC_FIND, "other");
    dlganswer::keys({"Escape"});
    EXPECT_EQ(search_dialog(work, SDLG_FILTER), nullptr);
    EXPECT_EQ(rec_getstring(work, SCF_FIND), "term");
    // The advanced patterns have their own dialog: nothing opens here.
    EXPECT_EQ(search_dialog(work, 10515896u), nullptr);
    text_free(work);
}

TEST_F(SearchDialogTest, AcceptingTakesTheFieldsIntoTheConditions) {
    HVIEW v = open("one key two\n");
    ASSERT_NE(v, nullptr);
    cond("");
    rec_setint(search_get_cond(), SCF_FFIND, int32_t(SRCH_ESCAPES | 0x100));
    field(SDC_FIND, "key");
    dlganswer::step([] {
        // Only one such dialog at a time.
        EXPECT_EQ(search_dialog_proc(SDLG_SEARCH, nullptr, nullptr, search_get_cond()), 0u);
        HVIEW opts = part(SDC_OPTIONS);
        ASSERT_NE(opts, nullptr);
        dlg_button_set_checked(opts, id_pack("CASE"), 1);  // case matters: 0x100 off
    });
    dlganswer::button(SDB_OK);
    EXPECT_EQ(search_dialog(SDLG_SEARCH, v->text, nullptr, nullptr), uint32_t(SDLG_SEARCH));
    EXPECT_EQ(raw(SCF_FIND), "key");
    EXPECT_FALSE(rec_getint(search_get_cond(), SCF_FFIND) & 0x100);
    HTEXT h = hist_open(SDLG_HIST_SEARCH, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(text_cstr(h)).rfind("key", 0), 0u);
    hist_close(h);
    // Cancelled: nothing, the conditions unchanged.
    field(SDC_FIND, "other");
    dlganswer::keys({"Escape"});
    EXPECT_EQ(search_dialog(SDLG_SEARCH, v->text, nullptr, nullptr), 0u);
    EXPECT_EQ(raw(SCF_FIND), "key");
}

TEST_F(SearchDialogTest, ReplaceAgainAndTheFromTheStartBit) {
    HVIEW v = open("aXa\n");
    ASSERT_NE(v, nullptr);
    cond("a", "b");
    EXPECT_EQ(search_dialog(SDLG_REPLACE_AGAIN, v->text, nullptr, nullptr), uint32_t(SDLG_REPLACE_AGAIN));
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    struct Case {
        bool area;
        bool fromstart;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        cond("a", "b");
        dlganswer::step([c] {
            HVIEW opts = part(SDC_OPTIONS);
            ASSERT_NE(opts, nullptr);
            dlg_button_set_checked(opts, id_pack("AREA"), c.area);
        });
        dlganswer::button(SDB_ALL);
        EXPECT_EQ(search_dialog(SDLG_REPLACE, v->text, nullptr, nullptr), uint32_t(SDLG_REPLACE));
        EXPECT_EQ(bool(rec_getint(search_get_cond(), SCF_FTO) & 2), c.fromstart) << c.area;
    }
}

TEST_F(SearchDialogTest, ReplaceRecordsWhatPreviousRestores) {
    HVIEW v = open("cat cat\n");
    ASSERT_NE(v, nullptr);
    cond("");
    field(SDC_FIND, "cat");
    field(SDC_REPLACE, "dog");
    dlganswer::button(SDB_ALL);
    EXPECT_EQ(search_cmd(v, SDLG_REPLACE, nullptr), int(SDLG_REPLACE));
    EXPECT_EQ(std::string(text_cstr(v->text), size_t(text_len(v->text))).substr(0, 7), "dog dog");
    // The next replace dialog: "PRE" fills both fields again.
    cond("x", "y");
    dlganswer::button(SDB_PRE);
    dlganswer::step([] {
        EXPECT_EQ(std::string(text_cstr(part(SDC_FIND)->text)), "cat");
        EXPECT_EQ(std::string(text_cstr(part(SDC_REPLACE)->text)), "dog");
    });
    dlganswer::keys({"Escape"});
    EXPECT_EQ(search_dialog(SDLG_REPLACE, v->text, nullptr, nullptr), 0u);
}

TEST_F(SearchDialogTest, CancelOnAnOverviewAsksToCloseIt) {
    HVIEW v = open("abc\n");
    ASSERT_NE(v, nullptr);
    v->ovw = ovw_new(v);
    std::vector<std::string> shown;
    msgbox_capture(&shown);
    dlganswer::keys({"Escape"});
    EXPECT_EQ(search_cmd(v, SDLG_SEARCH, nullptr), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(has(shown[0], "\x98\xEB\xE1\xD5\x82\xF0\x89\xF0\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48"));
    msgbox_capture(nullptr);
    ovw_release(v);
}

TEST_F(SearchDialogTest, SearchFromTheTopFindsTheFirstByte) {
    HVIEW v = open("key one key\n");
    ASSERT_NE(v, nullptr);
    text_setcur(v->text, 5);
    cond("");
    field(SDC_FIND, "key");
    dlganswer::button(SDB_SCHALL);
    EXPECT_EQ(search_cmd(v, SDLG_SEARCH, nullptr), int(SDB_SCHALL));
    EXPECT_EQ(text_getcur(v->text), 0);
}

// The search and replace kinds with the menu bar: found in a document, the frame's menu bar
// becomes the search one (next and previous match); the replace kind makes it the replace one,
// except for a replace within the selection, which runs at once; nothing found leaves the bar.
TEST_F(SearchDialogTest, TheMenuKindsSwitchTheFramesMenuBar) {
    struct Case {
        const char* name;
        uint32_t kind;
        const char* find;
        bool in_selection;
        uint32_t mode;  // the frame's menu mode after: 0 its own bar, 1 search, 2 replace
    };
    const Case cases[] = {
        {"search, found", SDLG_SEARCH_MENU, "key", false, 1},
        {"search, not found", SDLG_SEARCH_MENU, "absent", false, 0},
        {"replace", SDLG_REPLACE_MENU, "key", false, 2},
        {"replace within the selection", SDLG_REPLACE_MENU, "key", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = open("one key two key\n");
        ASSERT_NE(v, nullptr);
        EDITFRAME* f = editframe_of(win_get_toplevel(v->hwnd));
        ASSERT_NE(f, nullptr);
        cond("");
        field(SDC_FIND, c.find);
        if (c.kind == SDLG_REPLACE_MENU) field(SDC_REPLACE, "KEY");
        rec_setint(search_get_cond(), SCF_FTO, c.in_selection ? REPL_INSEL : 0);
        std::vector<std::string> boxes;
        msgbox_capture(&boxes);
        dlganswer::keys({"Return"});
        EXPECT_EQ(search_cmd(v, c.kind, nullptr), int(c.kind));
        mac_drain_queue();
        msgbox_capture(nullptr);
        EXPECT_EQ((f->flags & EF_MENU_SET) >> EF_MENU_SET_SHIFT, c.mode);
        if (c.mode) {
            ASSERT_NE(f->menu_text, nullptr);
            EXPECT_NE(text_string(f->menu_text).find("SCHNXT"), std::string::npos);
        }
        for (int i = 0; editframe_list && i < 100; i++) CallWindowProc(editframe_list->window, WM_CLOSE, 0, 6988, 0);
        mac_drain_queue();
    }
}

namespace {

// Chooses the row's button whose line begins with the name, as Space on it does.
void choose_line(HVIEW row, const std::string& name) {
    ASSERT_NE(row, nullptr);
    const std::string all = text_string(row->text);
    for (size_t at = 0; at < all.size(); at = all.find('\n', at) + 1) {
        if (all.compare(at, name.size() + 1, name + "(") == 0) {
            text_setcur(row->text, int64_t(at));
            dlg_button_choose(row);
            return;
        }
        if (all.find('\n', at) == std::string::npos) break;
    }
    FAIL() << name;
}

}  // namespace

// The mode group is a radio group, and the options that mean nothing in the chosen mode are
// greyed out once the dialog's timer has seen the mode; a width the user gives the dialog is the
// next one's.
TEST_F(SearchDialogTest, ModeRadiosGreyOptionsAndTheWidthIsKept) {
    HVIEW v = open("one key two\n");
    ASSERT_NE(v, nullptr);
    cond("key");
    dlganswer::step([] {
        HVIEW modes = part(SDC_MODE), opts = part(SDC_OPTIONS);
        ASSERT_TRUE(modes && opts);
        auto seen = [] { SendMessage(search_dialog_window(), WM_TIMER, 101, 0); };
        struct Case {
            const char* mode;
            bool yen, skip, and_, nocase;
        } cases[] = {{"RE", false, false, false, true}, {"FUZZY", true, true, true, false}, {"BASIC", true, true, true, true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode);
            choose_line(modes, c.mode);
            for (const char* m : {"BASIC", "FUZZY", "WORD", "RE"})
                EXPECT_EQ(dlg_button_checked(modes, id_pack(m)), std::string(m) == c.mode) << m;
            seen();
            EXPECT_EQ(dlg_button_enabled(opts, id_pack("YEN")), c.yen);
            EXPECT_EQ(dlg_button_enabled(opts, id_pack("SKIPSP")), c.skip);
            EXPECT_EQ(dlg_button_enabled(opts, id_pack("AND")), c.and_);
            EXPECT_EQ(dlg_button_enabled(opts, id_pack("CASE")), c.nocase);
        }
        // A greyed box keeps its state when chosen.
        choose_line(modes, "RE");
        seen();
        const int was = dlg_button_checked(opts, id_pack("AND"));
        choose_line(opts, "AND");
        EXPECT_EQ(dlg_button_checked(opts, id_pack("AND")), was);
        RECT r{};
        GetWindowRect(search_dialog_window(), &r);
        SetWindowPos(search_dialog_window(), nullptr, r.left, r.top, 555, r.bottom - r.top, SWP_NOZORDER);
    });
    dlganswer::button(SDB_OK);
    EXPECT_EQ(search_dialog(SDLG_SEARCH, v->text, nullptr, nullptr), uint32_t(SDLG_SEARCH));
    EXPECT_EQ(uint32_t(rec_getint(search_get_cond(), SCF_FFINDM)), uint32_t(SMODE_RE));
    EXPECT_EQ(rec_getint(search_get_cond(), SCF_FINDWIDTH), 555);
    dlganswer::step([] {
        RECT r{};
        GetWindowRect(search_dialog_window(), &r);
        EXPECT_EQ(r.right - r.left, 555);
    });
    dlganswer::keys({"Escape"});
    EXPECT_EQ(search_dialog(SDLG_SEARCH, v->text, nullptr, nullptr), 0u);
}

// The search field keeps the search-string history: OK puts the text with the flags it was
// searched with on top; in the next dialog Down opens the list and the entry picked brings its
// text back and sets the mode and the boxes by its flags.
TEST_F(SearchDialogTest, TheSearchFieldsHistoryBringsBackTextAndFlags) {
    HVIEW v = open("one key two\n");
    ASSERT_NE(v, nullptr);
    cond("");
    field(SDC_FIND, "k.y");
    dlganswer::step([] {
        HVIEW f = part(SDC_FIND), r = part(SDC_MODE), opts = part(SDC_OPTIONS);
        ASSERT_TRUE(f && r && opts);
        EXPECT_EQ(uint32_t(f->historyid), SDLG_HIST_SEARCH);
        choose_line(r, "RE");
        dlg_button_set_checked(opts, id_pack("CASE"), 1);
    });
    dlganswer::button(SDB_OK);
    EXPECT_EQ(search_dialog(SDLG_SEARCH, v->text, nullptr, nullptr), uint32_t(SDLG_SEARCH));
    const uint32_t flags = search_cond_flags(search_get_cond());
    ASSERT_EQ(search_mode_of_flags(flags), uint32_t(SMODE_RE));
    HTEXT h = hist_open(SDLG_HIST_SEARCH, 0);
    ASSERT_NE(h, nullptr);
    const std::string first = text_string(h).substr(0, text_string(h).find_first_of("\r\n"));
    hist_close(h);
    EXPECT_EQ(first, "k.y\t" + std::to_string(flags & ~uint32_t(SRCH_BACKWARD)));

    cond("other");
    dlganswer::keys({"Down"});
    dlganswer::keys({"Return"});  // the list opens on the newest entry
    dlganswer::step([] {
        EXPECT_EQ(text_string(part(SDC_FIND)->text), "k.y");
        HVIEW r = part(SDC_MODE), opts = part(SDC_OPTIONS);
        EXPECT_TRUE(dlg_button_checked(r, id_pack("RE")));
        EXPECT_FALSE(dlg_button_checked(r, id_pack("BASIC")));
        EXPECT_TRUE(dlg_button_checked(opts, id_pack("CASE")));
    });
    dlganswer::button(SDB_OK);
    EXPECT_EQ(search_dialog(SDLG_SEARCH, v->text, nullptr, nullptr), uint32_t(SDLG_SEARCH));
    EXPECT_EQ(raw(SCF_FIND), "k.y");
    EXPECT_EQ(search_mode_of_flags(search_cond_flags(search_get_cond())), uint32_t(SMODE_RE));
}

// While the user types, the frontmost dialog's count comes with the result list and its tip
// stands on the dialog's top edge, clear of the fields and buttons: "a / b" with the matches up to
// the caret and their total. The focus stays in a field the user went on to.
TEST_F(SearchDialogTest, TheCountTipStandsAboveTheDialog) {
    HVIEW v = open("key one key two key\n");
    ASSERT_NE(v, nullptr);
    text_setcur(v->text, 4);
    cond("");
    tip_reset();
    struct Case {
        const char* find;
        const char* shown;
    } cases[] = {{"key", "1 / 3"}, {"zzz", "0"}};
    for (const Case& c : cases) {
        field(SDC_FIND, c.find);
        dlganswer::step([c] {
            SCOPED_TRACE(c.find);
            HWND d = search_dialog_window();
            ASSERT_EQ(GetActiveWindow(), d);
            HVIEW find = part(SDC_FIND), other = part(SDC_OPTIONS);
            ASSERT_TRUE(find && other && other->hwnd);
            SetFocus(other->hwnd);
            SendMessage(d, WM_TIMER, 101, 0);
            for (int i = 0; i < 2000 && search_count_busy(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            mac_drain_queue();
            tip_build_pending();
            ASSERT_NE(tip_window, nullptr);
            HWND tf = tip_field();
            ASSERT_TRUE(tf && tf->view);
            EXPECT_EQ(text_string(tf->view->text), c.shown);
            RECT t{}, r{};
            GetWindowRect(tip_window, &t);
            GetWindowRect(d, &r);
            EXPECT_EQ(t.bottom, r.top);
            EXPECT_EQ(GetFocus(), other->hwnd);
            tip_printf(nullptr);
        });
    }
    dlganswer::keys({"Escape"});
    EXPECT_EQ(search_dialog(SDLG_SEARCH, v->text, nullptr, nullptr), 0u);
}
