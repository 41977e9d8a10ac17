// Menu item states of a view: the check rules, the shipped menus under a table of view states,
// the output captions, the zoom group and the BEL captions of the tag items.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "tests/cp932.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vcmdfile.h"
#include "edit/vmenu.h"
#include "host/geom.h"
#include "host/winmsg.h"
#include "markup/styletype.h"
#include "markup/tagnote.h"
#include "tests/edit/cmdfixture.h"
#include "text/text.h"
#include "text/undo.h"
#include "ui/framewnd.h"
#include "view/dizaro.h"
#include "view/menu.h"

namespace {

using edittest::CommandTest;
using layouttest::sjis;

std::string name_of(uint32_t id) {
    char buf[16];
    return id_name(id, buf);
}

// A menu text of one line per id, each "NAME\tcaption".
HTEXT menu_of(std::initializer_list<uint32_t> ids, const char* caption = "x") {
    std::string s = ".m\n..M(&M)\n";
    for (uint32_t id : ids) s += name_of(id) + "\t" + caption + "\n";
    return text_newstr(s.c_str());
}

bool checked(HTEXT m, uint32_t id) { return menu_state(m, id) & MS_CHECKED; }
bool greyed(HTEXT m, uint32_t id) { return menu_state(m, id) & MS_GREYED; }

std::string caption(HTEXT m, uint32_t id) {
    if (!menu_find(m, id)) return "<none>";
    const char* f = str_field(m, 2);
    return f ? std::string(f, size_t(str_fieldend(f) - f)) : std::string();
}

// The view's style-choice record, made when the view has none yet.
HTEXT choice(HVIEW v) {
    if (!v->stylechoice) v->stylechoice = text_newstr("");
    return v->stylechoice;
}

class MenuState : public CommandTest {
protected:
    void TearDown() override {
        app_state = 0;
        app_view_options = 0;
        app_flag_byte = 0;
        CommandTest::TearDown();
    }
};

TEST_F(MenuState, CheckRules) {
    EXPECT_EQ(vcmd_menu_check(nullptr, 846328), 0);
    HVIEW v = doc("abc\n");
    EXPECT_EQ(vcmd_menu_check(v, 12345), 0);
    struct Case {
        const char* what;
        void (*set)(HVIEW);
        uint32_t id;
        int want;
    };
    const Case cases[] = {
        {"item mode off", [](HVIEW) {}, 846328, 1},
        {"item mode on", [](HVIEW v) { v->itemmode = 1; }, 846328, 2},
        {"no tag display", [](HVIEW) {}, 934690, 2},
        {"tags as tags", [](HVIEW v) { v->dispword = 0x20; }, 934690, 1},
        {"tags as marks", [](HVIEW v) { v->dispword = 0x40; }, 934690, 1},
        {"TeX commands", [](HVIEW v) { v->dispword = 0x10; }, 194906110, 2},
        {"no marks", [](HVIEW) {}, 970004344, 1},
        {"marks differ", [](HVIEW v) { v->text->markend = 2; }, 970004344, 2},
        {"redraw bit 5", [](HVIEW v) { v->redrawbyte = 0x20; }, 974477432, 2},
        {"redraw bit 4 only", [](HVIEW v) { v->redrawbyte = 0x10; }, 974477432, 1},
        {"preview", [](HVIEW v) { v->previewbyte = 1; }, 998130694, 2},
        {"no preview", [](HVIEW) {}, 998130694, 1},
    };
    for (const Case& c : cases) {
        HVIEW w = doc("abc\n");
        c.set(w);
        EXPECT_EQ(vcmd_menu_check(w, c.id), c.want) << c.what;
    }
}

// A status-bar button asks for the check state of one command: the menu's own answer, in both
// states, and 0 for a command no rule checks.
TEST_F(MenuState, ToggleStateIsTheMenusCheck) {
    EXPECT_EQ(vcmd_toggle_state(nullptr, 846328), 0);
    const uint32_t ids[] = {846328, 934690, 194906110, 1211358910, 1033580, 32988722, 1231014, 44313831,
                            998130694, 969377240, 1053059};
    struct Case {
        const char* what;
        void (*set)(HVIEW);
    };
    const Case cases[] = {
        {"as made", [](HVIEW) {}},
        {"items, tags, hex, zoom 33", [](HVIEW v) {
             v->itemmode = 1;
             v->dispword = 0x30;
             v->hexbytes = 16;
             v->zoom = 33;
         }},
        {"vertical, preview, typing bit", [](HVIEW v) {
             v->vertical = 1;
             v->previewbyte = 1;
             v->typingword = 0x10;
             v->options1 = 0x10;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = doc("abc\n");
        c.set(v);
        HTEXT m = menu_of({846328, 934690, 194906110, 1211358910, 1033580, 32988722, 1231014, 44313831,
                           998130694, 969377240, 1053059});
        m->propflags |= TPF_MENURADIO;
        vcmd_output_menu(v, m);
        for (uint32_t id : ids) EXPECT_EQ(vcmd_toggle_state(v, id), checked(m, id) ? 2 : 1) << name_of(id);
        text_free(m);
        EXPECT_EQ(vcmd_toggle_state(v, 12345), 0);
        EXPECT_EQ(vcmd_toggle_state(v, 0), 0);
    }
    HVIEW on = doc("abc\n");
    on->itemmode = 1;
    EXPECT_EQ(vcmd_toggle_state(on, 846328), 2);
    EXPECT_EQ(vcmd_toggle_state(doc("abc\n"), 846328), 1);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The sections of a shipped menu file: each ".NAME" line with the lines up to the next one.
std::vector<std::pair<std::string, std::string>> sections_of(const std::string& file) {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 1 && line[0] == '.' && line[1] != '.') out.push_back({line.substr(1), ".m\n..M(&M)\n"});
        else if (!out.empty()) out.back().second += line + "\n";
    }
    return out;
}

// Every section of the shipped menus, updated through the view window as a menu over it would
// be, under a table of view states: what each item with a rule shows, and the items without
// one left as they were.
TEST_F(MenuState, ShippedMenuSectionsUnderViewStates) {
    const uint32_t UNDO = id_pack("UNDO"), REDO = id_pack("REDO"), PASTE = id_pack("PASTE"),
                   PRINTV = id_pack("PRINTV"), OUTLIN = id_pack("OUTLIN");
    ASSERT_EQ(UNDO, 998079u);
    ASSERT_EQ(REDO, 846447u);
    ASSERT_EQ(PASTE, 26945861u);
    ASSERT_EQ(PRINTV, 998130694u);
    struct State {
        const char* what;
        const char* board;  // null: empty pasteboard
        uint8_t preview;
        int edits, undos;   // typed edits, then undone steps
        bool undo, redo, paste, printv;
    };
    const State states[] = {
        {"fresh, empty pasteboard", nullptr, 0, 0, 0, false, false, false, false},
        {"a plain string", "abc", 0, 0, 0, false, false, true, false},
        {"print preview", nullptr, 1, 0, 0, false, false, false, true},
        {"after an edit", nullptr, 0, 1, 0, true, false, false, false},
        {"after its undo", "x", 0, 1, 1, false, true, true, false},
    };
    int sections = 0, rules = 0;
    for (const char* file : {"ze10s.mnu", "ze10.mnu", "ze10hm.mnu", "board.mnu", "ime9.mnu"}) {
        const std::string bytes = read_file(std::string(VV_SOURCE_DIR) + "/resources/" + file);
        ASSERT_FALSE(bytes.empty()) << file;
        for (const auto& [name, lines] : sections_of(bytes)) {
            sections++;
            for (const State& c : states) {
                pf::headless()->setPasteboard({});
                if (c.board) pf::headless()->setPasteboard({{pf::Pasteboard::kString, c.board}});
                HVIEW v = doc("abc\n");
                ASSERT_TRUE(undo_new(v->text));
                for (int i = 0; i < c.edits; i++) {
                    vcmd_begin(v);
                    vcmd_insert_typed(v, "zz", 0);
                    vcmd_end(v, int32_t(VIEWOP_INSERT_TYPED));
                }
                for (int i = 0; i < c.undos; i++) vcmd_exec(v, VCMD_UNDO);
                v->previewbyte = c.preview;
                HTEXT m = text_newstr(lines.c_str());
                menu_check(m, OUTLIN, 1);  // no rule: stays as it was
                SendMessage(v->hwnd, WM_INITMENUTEXT, 0, reinterpret_cast<int64_t>(m));
                const std::string at = std::string(file) + " ." + name + ": " + c.what;
                auto expect = [&](uint32_t id, bool got, bool want) {
                    if (!menu_find(m, id)) return;
                    rules++;
                    EXPECT_EQ(got, want) << at << " " << name_of(id);
                };
                expect(UNDO, !greyed(m, UNDO), c.undo);
                expect(REDO, !greyed(m, REDO), c.redo);
                expect(PASTE, !greyed(m, PASTE), c.paste);
                expect(PRINTV, checked(m, PRINTV), c.printv);
                if (menu_find(m, OUTLIN)) EXPECT_TRUE(checked(m, OUTLIN)) << at;
                text_free(m);
            }
        }
    }
    EXPECT_GT(sections, 30);
    EXPECT_GT(rules, 0);
    // 4976 does the same as the menu-update message.
    HVIEW v = doc("abc\n");
    v->previewbyte = 1;
    HTEXT m = menu_of({PRINTV});
    SendMessage(v->hwnd, WM_INITMENUVIEW, 0, reinterpret_cast<int64_t>(m));
    EXPECT_TRUE(checked(m, PRINTV));
    text_free(m);
}

TEST_F(MenuState, OutputKindCaptions) {
    struct Case {
        const char* what;
        uint32_t kind;
        bool nonet;
        const char* label;
        uint32_t checkedid;
        bool previewon;
    };
    const Case cases[] = {
        {"none", 0, false, "PDF", 943218582, true},
        {"FTP", 943206208, false, "FTP", 943206208, true},
        {"HTML+FTP", 943208301, false, "HTML+FTP", 943208301, true},
        {"HTML+FTP, internet off", 943208301, true, "HTML", 943208797, true},
        {"HTML", 943208797, false, "HTML", 943208797, true},
        {"EPUB", 943219190, false, "EPUB", 943219190, false},
        {"unknown", 12345, false, "PDF", 0, true},
    };
    const uint32_t kinds[] = {943208797, 943208281, 943208301, 943208308, 943206208, 943219190, 943218582};
    for (const Case& c : cases) {
        app_state = c.nonet ? APPS_NOINTERNET : 0;
        HVIEW v = doc("abc\n");
        rec_setint(choice(v), 943219208, int32_t(c.kind));
        HTEXT m = menu_of({943219208, 943201807, 26200534, 943208797, 943208281, 943208301, 943208308,
                           943206208, 943219190, 943218582});
        vcmd_output_menu(v, m);
        const std::string l = c.label;
        EXPECT_EQ(caption(m, 943219208), "[" + l + "] " + testcp932::from_utf8("出力(&P)...")) << c.what;
        EXPECT_EQ(caption(m, 943201807), "[" + l + "] " + testcp932::from_utf8("出力の設定(&U)...")) << c.what;
        EXPECT_EQ(caption(m, 26200534), "[" + l + "] " + testcp932::from_utf8("出力のプレビュー(&V)")) << c.what;
        for (uint32_t k : kinds) EXPECT_EQ(checked(m, k), k == c.checkedid) << c.what << " " << k;
        EXPECT_EQ(!greyed(m, 26200534), c.previewon) << c.what;
        text_free(m);
    }
}

TEST_F(MenuState, ZoomItems) {
    const uint32_t all[] = {44313831, 1230939, 1230975, 1230980, 1231014, 1231083,
                            1231160, 44313903, 44314011, 44315127, 44315307, 1233049};
    struct Case {
        const char* what;
        uint8_t zoom;
        bool radio;
        uint32_t want;
        bool keptold;  // the pre-checked 100 % item stays checked
    };
    const Case cases[] = {
        {"90 without the radio flag", 90, false, 1233049, true},
        {"90 with the radio flag", 90, true, 1233049, false},
        {"0 counts as 100", 0, true, 44313831, true},
        {"33", 33, true, 1231014, false},
        {"250", 250, false, 44315307, true},
    };
    for (const Case& c : cases) {
        HVIEW v = doc("abc\n");
        v->zoom = c.zoom;
        HTEXT m = menu_of({44313831, 1230939, 1230975, 1230980, 1231014, 1231083, 1231160, 44313903,
                           44314011, 44315127, 44315307, 1233049});
        if (c.radio) m->propflags |= TPF_MENURADIO;
        menu_check(m, 44313831, 1);
        menu_check(m, 1233049, 1);  // never cleared by the radio flag
        vcmd_output_menu(v, m);
        for (uint32_t id : all) {
            bool want = id == c.want || (id == 44313831 && c.keptold) || id == 1233049;
            EXPECT_EQ(checked(m, id), want) << c.what << " " << id;
        }
        text_free(m);
    }
}

TEST_F(MenuState, TagNotationCaptions) {
    HVIEW v = doc("abc\n");
    HTEXT type = style_text_type(v->text);
    ASSERT_NE(type, nullptr);
    rec_settext(type, 2434888, sjis("■").c_str());
    rec_settext(type, 2434889, "");
    auto notation = [&](uint32_t id) {
        const char* o = tag_notation_of(v, id);
        const char* c = tag_notation_of(v, id + 2238976116u);
        return std::string("\x07") + (o ? o : "") + " " + (c ? c : "");
    };
    // Without 137 the first run stops at 136; the second run goes on to its own first gap.
    const std::string lines = ".m\n..M(&M)\n" + name_of(136) + "\tBold\x07old\n" + name_of(138) + "\tItalic\n" +
                              name_of(20800) + "\tH1\x07stale\n" + name_of(20801) + "\tH2\n" + name_of(20803) + "\tH4\n";
    HTEXT m = text_newstr(lines.c_str());
    vcmd_output_menu(v, m);
    EXPECT_EQ(caption(m, 136), "Bold" + notation(136));
    EXPECT_EQ(caption(m, 138), "Italic");
    // The heading items name the text type's headings of their level.
    EXPECT_EQ(caption(m, 20800), "H1\x07" + sjis("■"));
    EXPECT_EQ(caption(m, 20801), "H2\x07");
    EXPECT_EQ(caption(m, 20803), "H4");
    // Running twice gives the same captions.
    vcmd_output_menu(v, m);
    EXPECT_EQ(caption(m, 136), "Bold" + notation(136));
    text_free(m);
    vcmd_output_menu(nullptr, nullptr);
    vcmd_output_menu(v, nullptr);
}

TEST_F(MenuState, SwitchItems) {
    struct Case {
        const char* what;
        void (*set)(HVIEW);
        uint32_t id;
        bool check;
    };
    const Case cases[] = {
        {"tag display off", [](HVIEW) {}, 1211356532, true},
        {"tags shown", [](HVIEW v) { v->dispword = 0x20; }, 33648718, true},
        {"tags as marks", [](HVIEW v) { v->dispword = 0x60; }, 33648718, false},
        {"tags as marks checks 1211348640", [](HVIEW v) { v->dispword = 0x40; }, 1211348640, true},
        {"indent style 0", [](HVIEW) {}, 30351748, true},
        {"indent style 3", [](HVIEW v) { v->indentbits = 0x0C; }, 30337096, true},
        {"indent style 3 leaves style 0 alone", [](HVIEW v) { v->indentbits = 0x0C; }, 30351748, false},
        {"app bit 11", [](HVIEW) { app_view_options = 0x800; }, 1157816740, true},
        {"app flag byte", [](HVIEW) { app_flag_byte = 0x80; }, 1154281272, true},
        {"CR bits", [](HVIEW v) {
             rec_setint(choice(v), 4542, 2);
         }, 5899590, true},
        {"CR bits, bit 0 clear", [](HVIEW v) {
             rec_setint(choice(v), 4542, 2);
         }, 5883097, false},
        {"vertical by the window option", [](HVIEW v) { mac_set_window_option(v->hwnd, 1033580, 1); }, 1033580, true},
        {"horizontal", [](HVIEW) {}, 1033580, false},
        {"the view's own record first", [](HVIEW v) { rec_setint(choice(v), 37208888, 3); }, 37208888, true},
        {"the view's own bit 0", [](HVIEW v) { rec_setint(choice(v), 540909, 2); }, 540909, false},
        {"cursor line hidden", [](HVIEW v) { v->rohidecaret = 1; }, 217535454, true},
        {"tab mode from the style choice", [](HVIEW v) {
             rec_setint(choice(v), 437010, 3);
         }, 15733254, true},
    };
    for (const Case& c : cases) {
        HVIEW v = doc("abc\n");
        c.set(v);
        HTEXT m = menu_of({c.id});
        vcmd_output_menu(v, m);
        EXPECT_EQ(checked(m, c.id), c.check) << c.what;
        text_free(m);
        app_view_options = 0;
        app_flag_byte = 0;
    }
}

// The main menu bar names each command once: one command under two captions reads as two.
TEST_F(MenuState, ShippedMainMenuNamesEachCommandOnce) {
    std::istringstream in(read_file(std::string(VV_SOURCE_DIR) + "/resources/ze10.mnu"));
    std::set<std::string> seen;
    int entries = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '.' || line.rfind("--", 0) == 0) continue;
        const std::string name = line.substr(0, line.find_first_of("(\t\r"));
        entries++;
        EXPECT_TRUE(seen.insert(name).second) << name << " stands twice in the main menu";
    }
    EXPECT_GT(entries, 40);
}

// The commands that only a menu or a key can reach: each stands in the main menu, a context
// menu of the editing view or the default key set as shipped.
TEST_F(MenuState, ShippedMenusAndKeysReachEveryCommand) {
    const char* names[] = {"WINDOW", "AFORM", "AFOMON", "HEDUP", "HEDDNS", "HEDDWN", "HEDUPS", "ADDRBY", "OPENIE",
                           "READ",   "VIEWAS", "VIEWSW", "TAGAS", "TAGSW", "TAGPRP", "COLOR", "COLSW"};
    const std::string res = std::string(VV_SOURCE_DIR) + "/resources/";
    std::vector<HTEXT> menus;
    for (const auto& [name, lines] : sections_of(read_file(res + "ze10.mnu")))
        menus.push_back(text_newstr(lines.c_str()));
    for (const auto& [name, lines] : sections_of(read_file(res + "ze10s.mnu")))
        if (name == "CM" || name == "CMSEL" || name == "CMURL") menus.push_back(text_newstr(lines.c_str()));
    ASSERT_GE(menus.size(), 4u);
    std::vector<uint32_t> keyed;
    std::istringstream keys(read_file(res + "win.key"));
    for (std::string line; std::getline(keys, line);) {
        const size_t tab = line.find('\t');
        if (line.rfind("//", 0) == 0 || tab == std::string::npos) continue;
        keyed.push_back(id_pack(line.substr(tab + 1, line.find_first_of("\t\r", tab + 1) - tab - 1).c_str()));
    }
    ASSERT_FALSE(keyed.empty());
    for (const char* name : names) {
        const uint32_t id = id_pack(name);
        ASSERT_NE(id, 0u) << name;
        bool found = std::find(keyed.begin(), keyed.end(), id) != keyed.end();
        for (HTEXT m : menus) found = found || menu_find(m, id);
        EXPECT_TRUE(found) << name << " is in no shipped menu and has no key";
    }
    for (HTEXT m : menus) text_free(m);
}

}  // namespace
