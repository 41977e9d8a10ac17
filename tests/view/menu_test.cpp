// Menu texts: the state prefixes of command lines, radio groups, bound check marks and menu paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "settings/cfgres.h"
#include "settings/settingsfixture.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "view/menu.h"

namespace {

class Menu : public HeadlessTest {
protected:
    HTEXT t = nullptr;
    void TearDown() override {
        text_free(t);
        HeadlessTest::TearDown();
    }
    void load(const std::string& u8lines) {
        text_free(t);
        t = text_of_bytes(sj(u8lines));
    }
    // The text in UTF-8 with LF line ends.
    std::string text() {
        std::string s = u8(bytes(t)), out;
        for (char c : s)
            if (c != '\r') out += c;
        return out;
    }
};

uint32_t id(const char* name) { return id_pack(name); }

// "&x" as a decimal handle for an option word.
std::string handle(HTEXT r) { return std::to_string(reinterpret_cast<uintptr_t>(r)); }

TEST_F(Menu, CheckAndGreyWriteTheStateIntoThePrefix) {
    struct Case {
        const char* before;
        int check, enable;  // -1: not called
        const char* after;
        uint32_t state;
    } cases[] = {
        {"NEW\t新規\n", 1, -1, "NEW(1)\t新規\n", 1},
        {"NEW\t新規\n", 1, 0, "NEW(3)\t新規\n", 3},
        {"NEW(3)\t新規\n", -1, 1, "NEW(1)\t新規\n", 1},
        {"NEW(1)\t新規\n", 1, -1, "NEW(1)\t新規\n", 1},  // the same value twice
        {"NEW\t新規\n", 0, 1, "NEW\t新規\n", 0},         // nothing to change
        // A stored number changes alone; the option words stay.
        {"WIDTH(5 cb)\t幅\n", 0, -1, "WIDTH(4 cb)\t幅\n", 4},
        {"WIDTH(cb 5)\t幅\n", -1, 0, "WIDTH(cb 7)\t幅\n", 7},
        // Option words without a number: the number goes in front of them.
        {"WIDTH(cb)\t幅\n", 1, -1, "WIDTH(17 cb)\t幅\n", 17},
        {"WIDTH()\t幅\n", -1, 0, "WIDTH(2)\t幅\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        load(c.before);
        uint32_t cmd = id_oftext(t);
        if (c.check >= 0) EXPECT_EQ(menu_check(t, cmd, c.check), 1);
        if (c.enable >= 0) EXPECT_EQ(menu_enable(t, cmd, c.enable), 1);
        EXPECT_EQ(text(), c.after);
        EXPECT_EQ(menu_state(t, cmd), c.state);
        EXPECT_EQ(menu_checked(t, cmd), intptr_t(c.state & 1));
        EXPECT_EQ(menu_enabled(t, cmd), (c.state & 2) ? 0 : 1);
    }
}

TEST_F(Menu, LinesAndTheirStates) {
    load(".top\n..(2)sub\nNEW\ta\nOPEN(ck)\tb\nSAVE(ck=0 b)\tc\n12\td\n7(cfg)\te\n"
         "SEL(cmd bmp)\tf\nNAME\"x\"\tg\nPRINT(\"x\")\th\n--\nEXIT");
    struct Case {
        int line;
        bool prefix;
        uint32_t state;
    } cases[] = {
        {1, false, 0}, {2, true, 2}, {3, true, 0}, {4, true, 1}, {5, true, 4}, {6, true, 64},
        {7, true, 0x10000 | 64}, {8, true, 0x20000 | 0x200}, {9, false, 0}, {10, false, 0}, {11, false, 0}, {12, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int64_t pos = text_lineoffset(t, c.line);
        int numeric = -1;
        EXPECT_EQ(menu_line_prefix(t, pos, &numeric) != nullptr, c.prefix);
        EXPECT_EQ(numeric, c.prefix && (c.state & 64) ? 1 : 0);
        EXPECT_EQ(menu_line_state(t, pos), c.state);
    }
    EXPECT_EQ(menu_line_kind(t, text_lineoffset(t, 7)), 4111u);
    EXPECT_EQ(menu_line_kind(t, text_lineoffset(t, 8)), 4360u);
    EXPECT_EQ(menu_line_prefix(t, -1, nullptr), nullptr);
    EXPECT_EQ(menu_find(t, id("SAVE")), 1);
    EXPECT_EQ(text_curline(t), 5);
    EXPECT_EQ(menu_find(t, id("NONE")), 0);
    EXPECT_EQ(menu_find(nullptr, id("SAVE")), 0);
    EXPECT_EQ(menu_find(t, 0), 0);
    // A missing command reads as enabled and unchecked, and nothing is written for it.
    EXPECT_EQ(menu_state(t, id("NONE")), 0u);
    EXPECT_EQ(menu_enabled(t, id("NONE")), 1);
    std::string before = text();
    EXPECT_EQ(menu_check(t, id("NONE"), 1), 0);
    EXPECT_EQ(menu_enable(t, id("NONE"), 0), 1);
    EXPECT_EQ(text(), before);
}

TEST_F(Menu, ARadioGroupKeepsOneCheckedLineAndItsBoundField) {
    HTEXT rec = text_of_bytes("Subject: s\r\n\r\n");
    std::string bind = "(rb id=MODE text=" + handle(rec) + ")";
    load(".top\nA1" + bind + "\tone\nA2" + bind + "\ttwo\nA3(rb)\tthree\nOTHER\tx\n");
    EXPECT_EQ(menu_checked(t, id("A2")), 0);  // none checked yet
    EXPECT_EQ(menu_check(t, id("A2"), 1), 1);
    EXPECT_EQ(rec_getint(rec, id("MODE")), int32_t(id("A2")));
    EXPECT_EQ(menu_check(t, id("A3"), 1), 1);
    EXPECT_EQ(rec_getint(rec, id("MODE")), int32_t(id("A3")));
    EXPECT_EQ(text(), ".top\nA1" + bind + "\tone\nA2(32 " + bind.substr(1) + "\ttwo\nA3(33 rb)\tthree\nOTHER\tx\n");
    for (const char* member : {"A1", "A2", "A3"}) EXPECT_EQ(menu_checked(t, id(member)), intptr_t(id("A3")));
    EXPECT_EQ(menu_find(t, id("A1")), 1);
    EXPECT_EQ(menu_group_state(t, MG_CAPTION), 1);
    EXPECT_EQ(text_curline(t), 4);
    int64_t len = 0;
    const char* cap = text_line(t, &len);
    EXPECT_EQ(std::string(cap, size_t(len)).substr(size_t(text_getcur(t) - text_bol(t, text_getcur(t)))), "three");
    text_free(rec);
}

TEST_F(Menu, ABoundCheckMarkFollowsTheSettingsValue) {
    HTEXT rec = text_of_bytes("Subject: s\r\n\r\n");
    std::string h = handle(rec);
    load("WRAP(cb id=FLAGS mask=4 text=" + h + ")\tw\nNOWRAP(cb id=FLAGS mask=4294967291 text=" + h +
         ")\tn\nBAD(cb id=FLAGS text=12345)\tb\n");
    rec_setint(rec, id("FLAGS"), 5);
    EXPECT_EQ(menu_state(t, id("WRAP")), 17u);
    EXPECT_EQ(menu_state(t, id("NOWRAP")), 16u);  // the complement reads the other way round
    rec_setint(rec, id("FLAGS"), 1);
    EXPECT_EQ(menu_state(t, id("WRAP")), 16u);
    EXPECT_EQ(menu_state(t, id("NOWRAP")), 17u);
    HTEXT bound = nullptr;
    EXPECT_EQ(menu_line_options(t, 0, MO_BINDING, &bound), id("FLAGS"));
    EXPECT_EQ(bound, rec);
    // A number that names no text binds nothing.
    EXPECT_EQ(menu_find(t, id("BAD")), 1);
    EXPECT_EQ(menu_line_options(t, text_getcur(t), MO_BINDING, &bound), 0u);
    EXPECT_EQ(menu_cur_state(t), 16u);

    // Checking writes the mask bit; then the stored number wins over the value.
    EXPECT_EQ(menu_check(t, id("WRAP"), 1), 1);
    EXPECT_EQ(rec_getint(rec, id("FLAGS")), 5);
    rec_setint(rec, id("FLAGS"), 0);
    EXPECT_EQ(menu_state(t, id("WRAP")), 17u);
    rec_setint(rec, id("FLAGS"), 4);
    EXPECT_EQ(menu_state(t, id("NOWRAP")), 16u);
    EXPECT_EQ(menu_check(t, id("NOWRAP"), 1), 1);  // the complement clears the bit
    EXPECT_EQ(rec_getint(rec, id("FLAGS")), 0);

    // A computed state is written into the line on request.
    load("SHOW(ck cb)\ts\n");
    EXPECT_EQ(menu_line_options(t, 0, MO_READ | MO_STORE, nullptr), 17u);
    EXPECT_EQ(text(), "SHOW(17 ck cb)\ts\n");
    text_free(rec);
}

TEST_F(Menu, GreyingEveryCommandSparesTheReservedOnes) {
    char reserved[8], last[8];
    id_name(376679259, reserved);
    id_name(376679278, last);
    load(std::string(".top\nNEW\ta\n") + reserved + "\tr\nOPEN(1)\tb\n" + last + "(cb)\tr\n--\n12\tn\n\n");
    EXPECT_EQ(menu_enable(t, MENU_ALL, 0), 1);
    EXPECT_EQ(text(), std::string(".top\nNEW(2)\ta\n") + reserved + "\tr\nOPEN(3)\tb\n" + last +
                          "(cb)\tr\n--\n12(66)\tn\n\n");
    EXPECT_EQ(menu_enable(t, MENU_ALL, 1), 1);
    EXPECT_EQ(menu_state(t, id("NEW")), 0u);
    EXPECT_EQ(menu_state(t, id("OPEN")), 1u);
    EXPECT_EQ(menu_enable(nullptr, MENU_ALL, 0), 0);
}

TEST_F(Menu, CaptionsStateListsAndClearing) {
    load("NEW(17 cb)\t新規\nOPEN(3)\t開く\nSAVE(cb)\t保存\n");
    EXPECT_EQ(menu_set_caption(t, id("OPEN"), sj("開く(&O)").c_str()), 1);
    EXPECT_EQ(menu_set_caption(t, id("NONE"), "x"), 0);
    menu_clear_states(t);
    EXPECT_EQ(text(), "NEW(cb)\t新規\nOPEN()\t開く(&O)\nSAVE(cb)\t保存\n");

    // A state list collects every change as a new first line.
    load("");
    t->propflags |= TPF_STATELIST;
    EXPECT_EQ(menu_set_state(t, id("PRINT"), 3), 0);
    EXPECT_EQ(menu_enable(t, id("QUIT"), 0), 1);
    EXPECT_EQ(text(), "quit(2)\t\nprint(3)\t\n");
}

TEST_F(Menu, TheShippedMenuFindsEveryCommandLine) {
    t = text_new();
    ASSERT_EQ(cfg_load_resource(t, CFGRES_MENU), 1);
    int commands = 0;
    for (int64_t n = 1; n <= text_linecount(t); n++) {
        int64_t pos = text_lineoffset(t, n);
        text_setcur(t, pos);
        uint32_t cmd = id_oftext(t);
        if (!cmd) continue;
        commands++;
        SCOPED_TRACE(n);
        ASSERT_NE(menu_line_prefix(t, pos, nullptr), nullptr);
        ASSERT_EQ(menu_find(t, cmd), 1);
        int64_t found = text_curline(t);
        EXPECT_TRUE(found == n || id_oftext(t) == cmd);  // a command listed twice is found first
    }
    EXPECT_GT(commands, 20);
    EXPECT_EQ(menu_state(t, id("WIDTH")), 16u);  // "(cb)": a check mark with no value bound
}

TEST_F(Menu, PathsOfTheMainMenu) {
    HTEXT p = menu_path_of(nullptr, id("NEW"), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(u8(bytes(p)), "[ファイル]メニューの[新規作成]");
    text_free(p);
    p = menu_path_of(nullptr, id("OPEN"), 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(u8(bytes(p)), "[ファイル]メニュー[開く]");  // the dots after the accelerator go too
    text_free(p);
    EXPECT_EQ(menu_path_of(nullptr, id("NONE"), 0), nullptr);
}

// The command help takes its paths from the help menu, read afresh on each call.
TEST_F(Menu, PathsThroughSubmenus) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vvmenu" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ze10hm.mnu", std::ios::binary)
        << sj(".ze10hm\n..表示(&V)\nVIEWS\t表示設定\n...拡大(&Z)\nZOOMIN\t&(admin)拡大(&I)\n..編集(&E)\nUNDO\t元に戻す(&U)\n");
    pf::headless()->setResources(dir.string());
    HTEXT doc = text_new();
    doc->filename = strdup("/some/where/CMDQK10.TEXT");
    struct Case {
        const char* cmd;
        int flag;
        const char* path;
    } cases[] = {
        {"ZOOMIN", 0, "[表示]メニューの[拡大]メニュー[拡大]"},
        {"ZOOMIN", 1, "[表示]メニュー[拡大]メニュー[拡大]"},
        {"VIEWS", 0, "[表示]メニューの[表示設定]"},
        {"UNDO", 0, "[編集]メニューの[元に戻す]"},
    };
    for (const Case& c : cases) {
        HTEXT p = menu_path_of(doc, id(c.cmd), c.flag);
        ASSERT_NE(p, nullptr) << c.cmd;
        EXPECT_EQ(u8(bytes(p)), c.path);
        text_free(p);
    }
    text_free(doc);
    pf::headless()->setResources("");
    std::filesystem::remove_all(dir);
}

}  // namespace
