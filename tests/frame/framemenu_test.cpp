// The frame menu bar: the menu a frame gets by kind, mode and settings, its adaptations, the
// recent-files and window sections, the frame menu's check marks and the context-menu items.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <iterator>
#include <string>
#include <vector>

#include "frame/hist.h"
#include "tests/base/tmphome.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/viewinfo.h"
#include "frame/editframe.h"
#include "frame/framemenu.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "macro/mpexec.h"
#include "settings/cfg.h"
#include "settings/cfgres.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/save.h"
#include "text/tobj.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/hooks.h"
#include "ui/livefixture.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/viewwnd.h"

namespace {

namespace fs = std::filesystem;
using namespace uitest;

// The internal code of a UTF-8 string, and back.
std::string ic(const char* u8) { return cfg_u8(u8); }
std::string content(HTEXT t) {
    const char* s = t ? text_cstr(t) : nullptr;
    return s ? std::string(s, size_t(text_len(t))) : std::string();
}
// Without CR, for comparing with texts written by hand.
std::string lf(std::string s) {
    std::string o;
    for (char c : s)
        if (c != '\r') o += c;
    return o;
}
uint32_t letters(const char* s) {
    uint32_t m = 0;
    for (; *s; s++) m |= 1u << (*s - 'A');
    return m;
}

class FrameMenuTest : public LiveUiTest {
protected:
    fs::path root;
    std::vector<EDITFRAME*> records;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("framemenu");
        ASSERT_FALSE(root.empty());
        // The application's menu files are rewritten by the tests: each works on its own copy, so
        // tests run side by side never meet in (or leave their files in) the source tree.
        fs::copy(fs::path(VV_SOURCE_DIR) / "resources", root / "res", fs::copy_options::recursive);
        pf::headless()->setResources((root / "res").string());
        cfg_sys_reset();
        win_internet_reset(0);
    }
    void TearDown() override {
        for (EDITFRAME* f : records) {
            text_free(f->menu_text);
            mem_free(f);
        }
        win_internet_reset(-1);
        vm_debug = 0;
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    // A record of the test's own (not on the frame list), with a window or none.
    EDITFRAME* record(uint32_t kind, uint32_t flags = 0, HWND w = nullptr) {
        auto* f = static_cast<EDITFRAME*>(mem_zalloc(sizeof(EDITFRAME)));
        f->kind = kind;
        f->flags = flags;
        f->window = w;
        records.push_back(f);
        return f;
    }
    // Writes a file under a "qk://" or "qkcfg://" name (internal code, CR LF).
    void write(const char* name, const std::string& body) {
        char* native = text_nativepath(name);
        ASSERT_NE(native, nullptr);
        fs::path p(native);
        mem_free(native);
        fs::create_directories(p.parent_path());
        std::string crlf;
        for (size_t i = 0; i < body.size(); i++) {
            if (body[i] == '\n' && (i == 0 || body[i - 1] != '\r')) crlf += '\r';
            crlf += body[i];
        }
        std::ofstream(p, std::ios::binary) << crlf;
    }
    std::string built(EDITFRAME* f) {
        frame_menu_build(f);
        return lf(content(f->menu_text));
    }
};

TEST_F(FrameMenuTest, EnglishTitlesReplaceWholeTitlesOnly) {
    struct Case {
        const char* line;
        const char* want;
    } cases[] = {
        {"..ファイル(&F)", "..&File"},
        {"..ファイル(&F)\tx", "..&File\tx"},
        {"..ファイル(&F)x", "..ファイル(&F)x"},  // a letter follows
        {"..ファイル(&F)1", "..ファイル(&F)1"},
        {"..アウトライン(&O)", "..&Outline"},
        {"..見出(&O)", "..&Outline"},
        {"..ヘルプ(&H)", "..&Help"},
        {".ファイル(&F)", ".ファイル(&F)"},  // one dot: not a bar title
        {"...ファイル(&F)", "...ファイル(&F)"},
        {"..設定(&O)", "..設定(&O)"},  // not in the table
        {"ファイル(&F)", "ファイル(&F)"},
    };
    for (const Case& c : cases) {
        char buf[128];
        std::string in = ic(c.line);
        EXPECT_EQ(std::string(frame_menu_english(in.c_str(), buf, sizeof buf)), ic(c.want)) << c.line;
    }
}

TEST_F(FrameMenuTest, StandardBarIsNamedStdWithItsSectionsAndLetters) {
    EDITFRAME* f = record(FK_DOCUMENT, EF_DOCUMENT);
    std::string m = built(f);
    ASSERT_NE(f->menu_text, nullptr);
    EXPECT_STREQ(tobj_getstr(f->menu_text, TP_DATA), "std");
    EXPECT_EQ(m.rfind(".ze10\n", 0), 0u) << m.substr(0, 40);
    for (const char* line : {"\nSAVE(icon=7)\t", "\nSAVEAS(icon=6)\t", "\nFHIST\t", "\nCLOSE(icon=25)\t", "\nUNDO(icon=10)\t",
                             "\nREDO(icon=11)\t", "\nSELALL(icon=38)\t", "\nWLIST\t"})
        EXPECT_NE(m.find(line), std::string::npos) << line;
    // File, Edit, Search (the patched title), View, Settings, Window, Help.
    EXPECT_EQ(frame_menu_letters(f), letters("FESVOWH"));
    EXPECT_EQ(frame_menu_letters(nullptr), 0u);

    cfg_prefs.prmnb = FMS_ENGLISH;
    m = built(f);
    for (const char* t : {"\n..&File\n", "\n..&Edit\n", "\n..&Search\n", "\n..&View\n", "\n..&Window\n", "\n..&Help\n"})
        EXPECT_NE(m.find(t), std::string::npos) << t;
    EXPECT_NE(m.find(ic("\n..設定(&O)\n")), std::string::npos);
    EXPECT_EQ(frame_menu_letters(f), letters("FESVOWH"));
}

TEST_F(FrameMenuTest, SourceByKindModeAndSettings) {
    write("qkcfg://mymnu.mnu", ".my\n..Mine(&M)\nMINE\tmine\nMIME\tmime\n");
    write("qk://helpw.mnu", ".helpw\n..Help(&H)\nHELP\thelp\n");
    write("qk://msgedit.mnu", ".msg\n..Mail(&A)\nREPLY\tr\nSEND\ts\nRECV\tv\nKEEP\tk\n");
    const uint32_t all = FMS_ENGLISH | FMS_USERFILE | FMS_ALTBAR;
    struct Case {
        const char* name;
        uint32_t kind, flags, settings;
        const char* head;  // the built text begins so; null: no menu
    } cases[] = {
        {"standard", FK_DOCUMENT, EF_DOCUMENT, 0, ".ze10\n"},
        {"alternative", FK_DOCUMENT, EF_DOCUMENT, FMS_ALTBAR, ".ze10hm\n"},
        {"alternative over user", FK_DOCUMENT, 0, FMS_ALTBAR | FMS_USERFILE, ".ze10hm\n"},
        {"user file", FK_SINGLE, 0, FMS_USERFILE, ".my\n..Mine(&M)\nMINE\tmine\n"},
        {"help ignores every setting", FK_HELP, 0, all, ".helpw\n..Help(&H)\nHELP\thelp\n"},
        {"help before the viewer flag", FK_HELP, EF_VIEWER, all, ".helpw\n"},
        {"viewer: no menu", FK_VIEWER, EF_VIEWER, all, nullptr},
        {"mail: three items out", FK_MAIL, 0, all, ".msg\n..Mail(&A)\nKEEP\tk\n"},
        {"mail 2", FK_MAIL2, 0, 0, ".msg\n..Mail(&A)\nKEEP\tk\n"},
        // The mode menus are sections of the standard menu set; mode 3 counts as the search menu.
        {"search mode", FK_DOCUMENT, EF_DOCUMENT | (1u << EF_MENU_SET_SHIFT), FMS_USERFILE, "SEARCH\t"},
        {"replace mode", FK_MAIL, 2u << EF_MENU_SET_SHIFT, 0, "RPLACE\t"},
        {"mode 3", FK_DOCUMENT, 3u << EF_MENU_SET_SHIFT, 0, "SEARCH\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg_prefs.prmnb = c.settings;
        EDITFRAME* f = record(c.kind, c.flags);
        std::string m = built(f);
        if (!c.head) {
            EXPECT_EQ(f->menu_text, nullptr);
            EXPECT_EQ(f->menu_letters, 0u);
            continue;
        }
        ASSERT_NE(f->menu_text, nullptr);
        EXPECT_EQ(m.substr(0, std::strlen(c.head)), c.head);
        EXPECT_EQ(m.find("MIME"), std::string::npos);
    }
    // A missing menu file leaves an empty menu text.
    fs::remove_all(root / "support");
    path_cleanup();
    cfg_cleanup();
    cfg_prefs.prmnb = FMS_USERFILE;
    EDITFRAME* f = record(FK_DOCUMENT, EF_DOCUMENT);
    EXPECT_EQ(built(f), "");
    EXPECT_NE(f->menu_text, nullptr);
}

TEST_F(FrameMenuTest, InternetItemsGoFromTheBarsButNotFromTheMailMenu) {
    const char* items = "SCHWEB\ta\nBROPEN\tb\nOUTHFA\tc\nOUTHFU\td\nOUTHF1\te\n";
    write("qkcfg://mymnu.mnu", std::string(".my\n..Net(&N)\n") + items + "OTHER\tf\n");
    write("qk://msgedit.mnu", std::string(".msg\n") + items);
    struct Case {
        uint32_t kind;
        int blocked;
        const char* want;
    } cases[] = {
        {FK_DOCUMENT, 1, ".my\n..Net(&N)\nOTHER\tf\n"},
        {FK_DOCUMENT, 0, nullptr},  // unchanged
        {FK_MAIL, 1, nullptr},
    };
    for (const Case& c : cases) {
        cfg_prefs.prmnb = FMS_USERFILE;
        win_internet_reset(c.blocked);
        EDITFRAME* f = record(c.kind);
        std::string m = built(f);
        if (c.want) {
            EXPECT_EQ(m, c.want);
        } else {
            EXPECT_NE(m.find(items), std::string::npos) << m;
        }
    }
    // The standard and alternative bars hold none of them after the build either.
    win_internet_reset(1);
    for (uint32_t s : {0u, uint32_t(FMS_ALTBAR)}) {
        cfg_prefs.prmnb = s;
        std::string m = built(record(FK_DOCUMENT));
        for (const char* id : {"SCHWEB", "BROPEN", "OUTHFA", "OUTHFU", "OUTHF1"}) EXPECT_EQ(m.find(id), std::string::npos);
    }
}

TEST_F(FrameMenuTest, InternetSwitchIsReadOnceFromTheAdministratorRecord) {
    // The record as the settings store writes one.
    auto record = [](const char* field) {
        HTEXT r = rec_new();
        if (field) rec_settext(r, 18344, field);
        rec_setint(r, 1234, 1);
        std::string s = content(r);
        text_free(r);
        return s;
    };
    struct Case {
        const char* name;
        bool file;
        const char* field;  // null: not in the record
        int blocked;
    } cases[] = {{"no record", false, nullptr, 0}, {"permitted", true, "1", 0}, {"not permitted", true, "0", 1},
                 {"field missing", true, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char* path = text_nativepath("qk://REG.REG");
        std::remove(path);
        mem_free(path);
        if (c.file) write("qk://REG.REG", record(c.field));
        win_internet_reset(-1);
        win_internet_switch();
        EXPECT_EQ(win_internet_blocked(), c.blocked);
        // Read once: a later change of the record is not seen.
        write("qk://REG.REG", record(c.blocked ? "1" : "0"));
        win_internet_switch();
        EXPECT_EQ(win_internet_blocked(), c.blocked);
    }
}

TEST_F(FrameMenuTest, ProgramListBecomesToolLines) {
    EDITFRAME* f = record(FK_DOCUMENT);
    const std::string plain = built(f);
    HTEXT sys = cfg_sys_record();
    ASSERT_NE(sys, nullptr);
    rec_settext(sys, 1225203914, "PROGA");
    text_save(sys);
    text_free(sys);
    char tool[16], prog[16];
    id_name(34738324, tool);
    id_name(id_pack("PROGA"), prog);
    const std::string with = built(f);
    ASSERT_GT(with.size(), plain.size());
    for (char* c = tool; *c; c++) *c = char(tolower(uint8_t(*c)));
    for (char* c = prog; *c; c++) *c = char(tolower(uint8_t(*c)));
    EXPECT_EQ(with.substr(plain.size()), std::string("--\n") + tool + "\t" + prog + "\n")
        << with.substr(plain.size() > 40 ? plain.size() - 40 : 0);
}

// ---- Recent files and windows ----

struct SectionCase {
    const char* name;
    const char* menu;
    int64_t line;  // the position's line (from 0); -1 none
    uint32_t section;
    const char* want;  // null: unchanged, 0 answered
};

TEST_F(FrameMenuTest, SectionsFillTheirPlaceOnly) {
    for (const char* p : {"/tmp/c.txt", "/tmp/b.txt", "/tmp/a.txt"}) hist_add_by_id(HIST_RECENTFILES, p);
    cfg_prefs.fhist = 2;
    EDITFRAME* doc = record(FK_DOCUMENT, EF_DOCUMENT);
    const std::string a = "FHIST0\t&1 a.txt\a/tmp\t/tmp/a.txt\n", b = "FHIST1\t&2 b.txt\a/tmp\t/tmp/b.txt\n";
    const SectionCase cases[] = {
        {"at the title", "..F\nNEW\tn\nFHIST\tr\nEND\te\n", 0, FMENU_RECENT, nullptr},
        {"a plain line names none", "FHIST\tr\n", 0, FMENU_RECENT, nullptr},
        {"nested submenu passed over", "..F\n...S\nFHIST\tr\n..G\n", 0, FMENU_RECENT, nullptr},
        {"old entries replaced", "..F\nFHIST0\tx\nFHIST4\ty\n--\n", 0, FMENU_RECENT, nullptr},
        {"after an END title", ".F\n..S\nFHIST\tx\n..END\nFHIST\tr\n.G\nFHIST\tz\n", 0, FMENU_RECENT, nullptr},
        {"no position: the whole text", "NEW\tn\nFHIST\tr\n", -1, FMENU_RECENT, nullptr},
        {"no position: a submenu of a menu bar", ".ze\n..F\nNEW\tn\nFHIST\tr\n--\n..E\nFHIST\tx\n", -1, FMENU_RECENT, nullptr},
        {"no position, no section", ".ze\n..F\nNEW\tn\n", -1, FMENU_RECENT, nullptr},
        {"window section of a text frame", "..W\nA\ta\nWLIST\tw\nWLIST3\tq\n", 0, FMENU_WINDOWS, nullptr},
        {"unknown section", "..F\nFHIST\tr\n", 0, 12345, nullptr},
    };
    const std::string wants[] = {
        "..F\nNEW\tn\n" + a + b + "END\te\n",
        "FHIST\tr\n",
        "..F\n...S\nFHIST\tr\n..G\n",
        "..F\n" + a + b + "--\n",
        ".F\n..S\nFHIST\tx\n..END\n" + a + b + ".G\nFHIST\tz\n",
        "NEW\tn\n" + a + b,
        ".ze\n..F\nNEW\tn\n" + a + b + "--\n..E\nFHIST\tx\n",
        ".ze\n..F\nNEW\tn\n",
        ic("..W\nA\ta\nWLIST1\tMDI切換(&W)\nWLIST2\t閉じる(&C)\n"),
        "..F\nFHIST\tr\n",
    };
    const int answers[] = {1, 0, 0, 1, 1, 1, 1, 0, 1, 0};
    for (size_t i = 0; i < std::size(cases); i++) {
        const SectionCase& c = cases[i];
        SCOPED_TRACE(c.name);
        HTEXT m = text_newstr(c.menu);
        int64_t pos = 0;
        for (int64_t l = 0; l < c.line; l++) pos = int64_t(std::string(c.menu).find('\n', size_t(pos))) + 1;
        EXPECT_EQ(frame_menu_sections(c.line < 0 ? nullptr : &pos, m, c.section, doc), answers[i]);
        EXPECT_EQ(lf(content(m)), wants[i]);
        text_free(m);
    }
    // A frame without tabs gets no window items.
    HTEXT m = text_newstr("..W\nWLIST\tw\n");
    int64_t pos = 0;
    EXPECT_EQ(frame_menu_sections(&pos, m, FMENU_WINDOWS, record(FK_SINGLE)), 1);
    EXPECT_EQ(lf(content(m)), "..W\n");
    text_free(m);
}

TEST_F(FrameMenuTest, TwelveRecentFilesGetNineAccessDigits) {
    for (int i = 12; i >= 1; i--) hist_add_by_id(HIST_RECENTFILES, ("/tmp/f" + std::to_string(i) + ".txt").c_str());
    cfg_prefs.fhist = 12;
    HTEXT m = text_newstr("..F\n--\nFHIST\tr\n--\n");
    int64_t pos = 0;
    ASSERT_EQ(frame_menu_sections(&pos, m, FMENU_RECENT, nullptr), 1);
    std::string want = "..F\n--\n";
    char name[16];
    for (int i = 0; i < 12; i++)
        want += std::string(id_name(FMENU_RECENT_FIRST + uint32_t(i), name)) + "\t&" + char(i < 9 ? '1' + i : ' ') +
                " f" + std::to_string(i + 1) + ".txt\a/tmp\t/tmp/f" + std::to_string(i + 1) + ".txt\n";
    want += "--\n";
    EXPECT_EQ(lf(content(m)), want);
    text_free(m);

    // More than the section's twenty identifiers: twenty entries, none with another command's id.
    for (int i = 24; i >= 13; i--) hist_add_by_id(HIST_RECENTFILES, ("/tmp/f" + std::to_string(i) + ".txt").c_str());
    cfg_prefs.fhist = 30;
    m = text_newstr("FHIST\tr\n");
    ASSERT_EQ(frame_menu_sections(nullptr, m, FMENU_RECENT, nullptr), 1);
    std::string all = lf(content(m));
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 20);
    EXPECT_TRUE(all.ends_with(std::string(id_name(FMENU_RECENT_LAST, name)) + "\t&  f8.txt\a/tmp\t/tmp/f8.txt\n")) << all;
    text_free(m);

    // None to show: the two separators become one.
    cfg_prefs.fhist = 0;
    m = text_newstr("..F\nNEW\tn\n--\nFHIST\tr\n--\nQUIT\tq\n");
    ASSERT_EQ(frame_menu_sections(&pos, m, FMENU_RECENT, nullptr), 1);
    EXPECT_EQ(lf(content(m)), "..F\nNEW\tn\n--\nQUIT\tq\n");
    text_free(m);

    // The text-object message fills a popup of recent files the same way.
    cfg_prefs.fhist = 1;
    m = text_newstr("FHIST\tr\n");
    tobj_send(m, TM_COMMAND, TC_RECENTMENU, 0);
    EXPECT_EQ(lf(content(m)), "FHIST0\t&1 f13.txt\a/tmp\t/tmp/f13.txt\n");
    text_free(m);
}

TEST_F(FrameMenuTest, WebPageCaptionIsItsTitleCutAtWholeCharacters) {
    const fs::path dir = root / "home";
    struct Case {
        const char* file;
        std::string body;
        std::string want;
    } cases[] = {
        {"short.html", "Subject: Short page\r\n\r\nbody\r\n", "Short page"},
        {"long.html", "Subject: " + std::string(45, 'x') + "\r\n\r\n", std::string(40, 'x') + "..."},
        // 13 two-byte characters and one more byte: the 40th byte would split the 21st.
        {"kanji.html", "Subject: " + std::string(1, 'a') + ic("漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字") + "\r\n\r\n",
         "a" + ic("漢字漢字漢字漢字漢字漢字漢字漢字漢字漢") + "..."},
        {"none.html", "no header here\r\n", "none.html"},
    };
    for (const Case& c : cases) {
        std::ofstream((dir / c.file).string(), std::ios::binary) << c.body;
        HTEXT m = text_new();
        menu_web_caption(m, (dir / c.file).string().c_str());
        EXPECT_EQ(content(m), c.want) << c.file;
        text_free(m);
    }
}

TEST_F(FrameMenuTest, CachedWebPageInRecentFilesShowsItsTitle) {
    const fs::path page = root / "home" / "Documents" / "web" / "page.html";
    fs::create_directories(page.parent_path());
    std::ofstream(page.string(), std::ios::binary) << "Subject: The page\r\n\r\nbody\r\n";
    hist_add_by_id(HIST_RECENTFILES, page.string().c_str());
    cfg_prefs.fhist = 10;
    HTEXT m = text_newstr("FHIST\tr\n");
    ASSERT_EQ(frame_menu_sections(nullptr, m, FMENU_RECENT, nullptr), 1);
    EXPECT_EQ(lf(content(m)), "FHIST0\t&1 The page\t" + page.string() + "\n");
    text_free(m);
}

// ---- A real frame ----

TEST_F(FrameMenuTest, BarIsInstalledAsListViewAndRebuiltByMode) {
    EDITFRAME* f = frame_create(FK_DOCUMENT);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->window, nullptr);
    HWND bar = GetDlgItem(f->window, 30005);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->view, nullptr);
    ASSERT_NE(bar->nsview, nullptr);
    EXPECT_FALSE(bar->nsview->isHidden());
    ASSERT_NE(f->menu_text, nullptr);
    EXPECT_EQ(content(bar->view->text), content(f->menu_text));
    EXPECT_NE(content(f->menu_text).find("FHIST\t"), std::string::npos);

    // A view of the frame asks for the search menu: the mode is kept in the flags.
    HWND p = pane(f->window, 0, 0, 300, 200);
    HTEXT t = text_newstr("text\n");
    HVIEW v = frame_new_view(t, p, f, 0);
    text_free(t);
    ASSERT_NE(v, nullptr);
    frame_menu_mode(v, 1);
    EXPECT_EQ((f->flags & EF_MENU_SET) >> EF_MENU_SET_SHIFT, 2u);
    ASSERT_NE(f->menu_text, nullptr);
    EXPECT_EQ(content(f->menu_text).rfind("RPLACE\t", 0), 0u);
    frame_menu_mode(v, 0);
    EXPECT_EQ((f->flags & EF_MENU_SET) >> EF_MENU_SET_SHIFT, 1u);
    EXPECT_EQ(content(f->menu_text).rfind("SEARCH\t", 0), 0u);
    // The bar's lines carry the view's key names after a BEL as well.
    std::string shown = content(GetDlgItem(f->window, 30005)->view->text);
    for (size_t at; (at = shown.find('\a')) != std::string::npos;) shown.erase(at, shown.find_first_of("\t\r\n", at) - at);
    EXPECT_EQ(shown, content(f->menu_text));
    EXPECT_NE(content(GetDlgItem(f->window, 30005)->view->text).find("\aF3\r\n"), std::string::npos);
    frame_menu_mode(nullptr, 1);

    // Back to no mode; a board view then takes the board menu and the board flag.
    f->flags &= ~uint32_t(EF_MENU_SET);
    view_set_info(v, 4061020, 1);
    ASSERT_TRUE(view_get_info(v, 4061020));
    frame_menu_build(f);
    EXPECT_TRUE(f->flags & EF_OWN_MENU);
    ASSERT_NE(f->menu_text, nullptr);
    EXPECT_NE(content(f->menu_text).find("\nBNEW\t"), std::string::npos);
    view_set_info(v, 4061020, 0);
    frame_menu_build(f);
    EXPECT_FALSE(f->flags & EF_OWN_MENU);
    EXPECT_EQ(content(f->menu_text).rfind(".ze10", 0), 0u);
    DestroyWindow(f->window);
}

TEST_F(FrameMenuTest, ContextMenuGetsTheDictionaryAndTheBar) {
    EDITFRAME* f = frame_create(FK_DOCUMENT);
    ASSERT_NE(f, nullptr);
    HWND p = pane(f->window, 0, 0, 300, 200);
    HTEXT t = text_newstr("text\n");
    HVIEW v = frame_new_view(t, p, f, 0);
    HVIEW loose = view_create(t, p, 0x50000000, 30300, 0);
    text_free(t);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(loose, nullptr);
    const std::string dic = ic("DIC\t辞書で調べる(&B)\n--\n");

    HTEXT m = text_newstr("CUT\tc\n");
    frame_menu_context(v, m);
    EXPECT_EQ(lf(content(m)), "CUT\tc\n" + dic);
    text_free(m);

    cfg_prefs.cmenuf = 0x100;
    m = text_newstr("CUT\tc\n");
    frame_menu_context(v, m);
    std::string s = lf(content(m));
    EXPECT_EQ(s.rfind("CUT\tc\n" + ic(".メニューバー\n..ファイル(&F)\n"), 0), 0u) << s.substr(0, 60);
    EXPECT_NE(s.find("\n.end\n" + dic), std::string::npos);
    text_free(m);

    // A view without a pane state gets nothing.
    m = text_newstr("CUT\tc\n");
    frame_menu_context(loose, m);
    EXPECT_EQ(lf(content(m)), "CUT\tc\n");
    text_free(m);
    DestroyWindow(f->window);
}

// ---- Check marks ----

struct Seen {
    std::vector<std::string> order;
    int64_t getval = 0;
};
int64_t frame_spy(HWND, uint32_t msg, uint64_t wp, int64_t, void* data) {
    auto* s = static_cast<Seen*>(data);
    if (msg == WM_VIEWOP && wp == 613533) s->order.push_back("frame");
    if (msg == WM_GETVAL && wp == 1231926319) return s->getval;
    return 0;
}
int64_t view_spy(HWND, uint32_t msg, uint64_t, int64_t, void* data) {
    if (msg == WM_INITMENUTEXT) static_cast<Seen*>(data)->order.push_back("view");
    return 0;
}

TEST_F(FrameMenuTest, StatesFollowTheFrame) {
    const std::vector<uint32_t> ids = {795393336, 1423398156, 1098317,  39539434, 1098319,   1098316,  1423406786,
                                       1423401416, 935111,    22873307, 25793284, 927918399, 943213586, 927386840,
                                       33648600,   30492840,  1089996,  43127052, 6955099};
    std::string lines;
    char name[16];
    for (uint32_t id : ids) lines += std::string(id_name(id, name)) + "(0)\tx\n";
    struct Env {
        HWND frame, pane;
        EDITFRAME* f;
        HVIEW main;
        Seen* seen;
    };
    struct Case {
        const char* name;
        std::function<HVIEW(Env&)> setup;  // may add a side view
        std::vector<uint32_t> checked;
    };
    auto child = [this](HWND parent, int id, int32_t kind = 0, uint32_t style = 0) {
        HVIEW v = views.add(parent, id, {}, "x\n");
        v->kind = kind;
        v->createstyle = style;
        return v;
    };
    const std::vector<Case> cases = {
        {"nothing set: one split", [](Env&) { return nullptr; }, {1098316}},
        {"split 1098317, zoomed", [](Env& e) {
             win_get_framerec(e.frame)->split_mode = 1098317;
             win_get_framerec(e.frame)->zoom_pane = 1;
             return nullptr;
         }, {1098317, 1423398156}},
        {"split 39539434", [](Env& e) { win_get_framerec(e.frame)->split_mode = 39539434; return nullptr; }, {39539434}},
        {"split 1098319", [](Env& e) { win_get_framerec(e.frame)->split_mode = 1098319; return nullptr; }, {1098319}},
        {"split 1098316", [](Env& e) { win_get_framerec(e.frame)->split_mode = 1098316; return nullptr; }, {1098316}},
        {"app state bits", [](Env&) { app_state = 0x6000; return nullptr; }, {1098316, 1423406786, 1423401416}},
        {"frame flags, debug trace, full window", [](Env& e) {
             e.f->flags |= EF_BORDERLESS;
             vm_debug = 1;
             e.seen->getval = 16908;
             return nullptr;
         }, {1098316, 43127052, 6955099, 1089996}},
        {"child 30026", [&](Env& e) { child(e.frame, 30026); return nullptr; }, {1098316, 795393336}},
        {"second view", [&](Env& e) { child(e.pane, 30201); return nullptr; }, {1098316, 22873307}},
        {"task header", [](Env& e) { rec_sethdrint(e.main->text, 41245895, 1); return nullptr; }, {1098316, 935111}},
        {"outline pane with label", [&](Env& e) {
             child(e.pane, 30199);
             return child(e.pane, 30202, 943213586);
         }, {1098316, 25793284}},
        {"multi-document outline with label", [&](Env& e) {
             child(e.pane, 30199);
             return child(e.pane, 30202, 943213586, 0x8000);
         }, {1098316, 927918399}},
        {"read-only outline", [&](Env& e) {
             HVIEW s = child(e.pane, 30202, 943213586);
             s->readonly = 1;
             return s;
         }, {1098316, 943213586}},
        {"editable outline", [&](Env& e) { return child(e.pane, 30202, 943213586); }, {1098316, 927386840}},
        {"tag outline", [&](Env& e) { return child(e.pane, 30202, 33648600); }, {1098316, 33648600}},
        {"return outline", [&](Env& e) { return child(e.pane, 30202, 30492840); }, {1098316, 30492840}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app_state = 0;
        vm_debug = 0;
        Seen seen;
        HWND fw = frame();
        ASSERT_NE(fw, nullptr);
        HWND p = pane(fw, 0, 0, 300, 200);
        // The main view on a pane window, whose hook chain shows the message it gets.
        HWND mw = win_create_child("TEXTPANE", p, 0, 30200);
        ASSERT_NE(mw, nullptr);
        auto* main = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        main->hwnd = mw;
        main->text = text_newstr("x\n");
        mw->view = main;
        views.all.push_back(main);
        win_hook_add(fw, frame_spy, &seen);
        ASSERT_TRUE(win_hook_add(mw, view_spy, &seen));
        Env e{fw, p, record(FK_DOCUMENT, EF_DOCUMENT, fw), main, &seen};
        c.setup(e);
        HTEXT m = text_newstr(lines.c_str());
        frame_menu_states(e.f, m);
        for (uint32_t id : ids) {
            bool want = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
            EXPECT_EQ((menu_state(m, id) & MS_CHECKED) != 0, want) << id_name(id, name);
        }
        text_free(m);
        EXPECT_EQ(seen.order, (std::vector<std::string>{"view", "frame"}));
        win_hook_remove(fw, frame_spy, &seen);
        DestroyWindow(fw);
    }
    frame_menu_states(nullptr, nullptr);
}

}  // namespace
