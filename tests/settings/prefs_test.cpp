// The runtime options loaded from the system record: the defaults stored into the
// record, the transforms of the stored values, the completion popup's key map, measures,
// and the clearing of the environment items.
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/id.h"
#include "text/recfield.h"
#include "frame/app.h"
#include "host/gdi.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "settings/settingsfixture.h"
#include "text/text.h"
#include "ui/uimetrics.h"

namespace {

std::string field(const char* p) { return p ? std::string(p, strcspn(p, "\t\r\n")) : std::string("(null)"); }

class PrefsTest : public TempConfigTest {
protected:
    HTEXT rec = nullptr;
    void SetUp() override {
        TempConfigTest::SetUp();
        cfg_program_flags &= ~CFG_PF_CACHEOFF;
        cfg_prefs = {};
        cfg_sys_reset();
        rec = cfg_sys_record();
        ASSERT_TRUE(rec);
    }
    void TearDown() override {
        text_free(rec);
        cfg_prefs = {};
        TempConfigTest::TearDown();
    }
    // A fresh empty system record holding the given fields, loaded.
    void load(const std::vector<std::pair<uint32_t, std::string>>& fields) {
        text_free(rec);
        cfg_sys_reset();
        rec = cfg_sys_record();
        for (const auto& [key, value] : fields) rec_settext(rec, key, value.c_str());
        cfg_prefs_load(rec);
    }
    std::vector<std::string> keymap() {
        std::vector<std::string> lines;
        std::istringstream in(bytes(cfg_qin_keymap()));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

struct Default {
    uint32_t key;
    bool text;
    std::string value;  // UTF-8 as the table writes it; integers in decimal or hexadecimal
};

std::vector<Default> defaults_table() {
    std::vector<Default> rows;
    std::istringstream in(fixture_file("prefs_defaults.tsv"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string key, form, value;
        std::getline(f, key, '\t');
        std::getline(f, form, '\t');
        std::getline(f, value);
        rows.push_back({uint32_t(std::stoul(key)), form == "text", value});
    }
    return rows;
}

TEST_F(PrefsTest, AnEmptySystemRecordGetsEveryDefaultStored) {
    const std::vector<Default> rows = defaults_table();
    ASSERT_EQ(rows.size(), 69u);
    cfg_prefs_load(rec);
    for (const Default& d : rows) {
        SCOPED_TRACE(d.key);
        ASSERT_TRUE(rec_has(rec, d.key));
        if (d.text) EXPECT_EQ(field(rec_gettext(rec, d.key)), sj(d.value));
        else EXPECT_EQ(uint32_t(rec_getint(rec, d.key)), uint32_t(std::stoul(d.value, nullptr, 0)));
    }
    // Nothing else: keys without a default stay missing.
    for (uint32_t key : {67385725u, 1121355528u, 195351595u, 4061020u, 165246u, 1085262u, 24777u})
        EXPECT_FALSE(rec_has(rec, key)) << key;
    // A second load finds every key and writes nothing.
    const std::string once = bytes(rec);
    cfg_prefs_load(rec);
    EXPECT_EQ(bytes(rec), once);

    // What the defaults give the running system.
    EXPECT_EQ(cfg_prefs.key, 30146u);
    EXPECT_EQ(cfg_prefs.fonth, 90);
    EXPECT_EQ(cfg_prefs.fonlsh, 90);
    EXPECT_EQ(std::string(cfg_prefs.fonls), sj("ＭＳ ゴシック"));
    EXPECT_EQ(std::string(cfg_prefs.imeja), "com.apple.inputmethod.Kotoeri.Japanese");
    EXPECT_EQ(cfg_prefs.dpi, 96u);
    EXPECT_EQ(cfg_prefs.rsvsp, 30 * 8 * win_ui_size_px());
    EXPECT_EQ(cfg_prefs.rsvspx, 0);
    EXPECT_EQ(cfg_prefs.chkbig, 0);
    EXPECT_EQ(cfg_prefs.tabf, 1u);       // an inverted bit of 0 is on
    EXPECT_EQ(cfg_prefs.rsvf, 0x10090u);  // and bit 4 is always on
    EXPECT_TRUE(cfg_prefs.optflags & ENVOPT_SUBMENUS);
    EXPECT_FALSE(cfg_prefs.optflags & ENVOPT_BOARD);
    EXPECT_EQ(GetSysColor(1), 0xA0A0A0u);
    EXPECT_EQ(GetSysColor(2), 0xFFFFFFu);
    EXPECT_EQ(GetSysColor(4), 0xF0F0F0u);
    EXPECT_EQ(GetSysColor(9), 0u);
}

TEST_F(PrefsTest, StoredValuesAreTransformed) {
    using Get = std::function<int64_t()>;
    struct Case {
        std::vector<std::pair<uint32_t, std::string>> fields;
        Get got;
        int64_t want;
    } cases[] = {
        // Fallbacks of small values.
        {{{31148196, "4"}}, [] { return cfg_prefs.rsvcx; }, 50},
        {{{31148196, "5"}}, [] { return cfg_prefs.rsvcx; }, 5},
        {{{1406027094, "9"}}, [] { return cfg_prefs.widapf; }, 60},
        {{{1406027094, "10"}}, [] { return cfg_prefs.widapf; }, 10},
        {{{31148197, "0"}}, [] { return cfg_prefs.rsvcy; }, 12},
        {{{15729685, "0"}}, [] { return cfg_prefs.imecy; }, 12},
        {{{15729685, "7"}}, [] { return cfg_prefs.imecy; }, 7},
        {{{10796408, "0"}}, [] { return cfg_prefs.fonth; }, 90},
        {{{10796408, "10.5"}}, [] { return cfg_prefs.fonth; }, 105},
        {{{388660724, "0"}}, [] { return cfg_prefs.fonlsh; }, 90},
        {{{388660724, "12"}}, [] { return cfg_prefs.fonlsh; }, 120},
        {{{14461, "0"}}, [] { return cfg_prefs.key; }, 30146},
        {{{812259509, "261"}}, [] { return cfg_prefs.mouspe; }, 5},  // the low byte
        // The big-file threshold.
        {{}, [] { return cfg_prefs.chkbig; }, 0},
        {{{195351595, "0"}}, [] { return cfg_prefs.chkbig; }, -1},
        {{{195351595, "25"}}, [] { return cfg_prefs.chkbig; }, 25},
        // 1 is stored as 2, the rest as they are; bit 8 goes along.
        {{{1154749444, "1"}}, [] { return cfg_prefs.scrjmp; }, 2},
        {{{1154749444, "2"}}, [] { return cfg_prefs.scrjmp; }, 2},
        {{{1154749444, "7"}}, [] { return cfg_prefs.scrjmp; }, 7},
        {{{1154749444, "265"}}, [] { return cfg_prefs.scrjmp; }, 0x102},
        // Kept bits, inverted bits.
        {{{19878, "65543"}}, [] { return cfg_prefs.olf; }, 0x3},
        {{{19878, "0"}}, [] { return cfg_prefs.olf; }, 0x10004},
        {{{25947726, "4383"}}, [] { return cfg_prefs.openf; }, 0x1102},
        {{{504648669, "0"}}, [] { return cfg_prefs.hlpmnu; }, 0x101},
        {{{1097076318, "2"}}, [] { return cfg_prefs.referf; }, 0},
        {{{1552402122, "16"}}, [] { return cfg_prefs.yximef; }, 0x20},
        {{{31134039, "196623"}}, [] { return cfg_prefs.rskfo; }, 0x2000E},
        {{{865230, "4095"}}, [] { return cfg_prefs.rsvf; }, 0x1071F},
        {{{436938, "512"}}, [] { return cfg_prefs.imef; }, 0xE0000},  // bit 9 only with 6 or 7
        {{{436938, "576"}}, [] { return cfg_prefs.imef; }, 0xE0240},
        {{{934494, "1023"}}, [] { return cfg_prefs.tabf; }, 0x33E},
        {{{1085262, "2097151"}}, [] { return cfg_prefs.winf; }, 0x71E7F},
        {{{890646, "131073"}}, [] { return cfg_prefs.schf; }, 1},
        {{{34312054, "VERT"}}, [] { return cfg_prefs.toolv; }, 1},
        {{{34312054, "5"}}, [] { return cfg_prefs.toolv; }, 0},
        {{{27739010, "2"}}, [] { return cfg_prefs.prstb1 * 10 + cfg_prefs.prstb2; }, 1},
        {{}, [] { return cfg_prefs.prstb1 * 10 + cfg_prefs.prstb2; }, 10},
        {{{566278333, "4"}}, [] { return cfg_prefs.imekey; }, 1},
        // Converted copies into the document folder.
        {{{PREF_DERIVED_IN_DOCS, "3"}}, [] { return app_derived_in_doc_folder(); }, 1},
        {{}, [] { return app_derived_in_doc_folder(); }, 0},
        // The input options: the delay (a negative one is none) and the immediate bits 0, 2 and 3.
        {{{PREF_INPUT_DELAY, "300"}}, [] { return cfg_prefs.inputapp.delayms; }, 300},
        {{{PREF_INPUT_DELAY, "-5"}}, [] { return cfg_prefs.inputapp.delayms; }, 0},
        {{{PREF_INPUT_IMMEDIATE, "13"}},
         [] { return cfg_prefs.inputapp.allimmediate * 100 + cfg_prefs.inputapp.nonpaneimmediate * 10 + cfg_prefs.inputapp.modeimmediate; },
         111},
        {{{PREF_INPUT_IMMEDIATE, "2"}},
         [] { return cfg_prefs.inputapp.allimmediate * 100 + cfg_prefs.inputapp.nonpaneimmediate * 10 + cfg_prefs.inputapp.modeimmediate; },
         0},
        // What the host reads.
        {{{1085262, "8"}}, [] { return cfg_prefs.msgtrace; }, 1},
        {{{1085262, "247"}}, [] { return cfg_prefs.msgtrace; }, 0},
        {{{24777, "1"}}, [] { return cfg_prefs.opennewwindow * 10 + cfg_prefs.opennewwindow2; }, 10},
        {{{24777, "2"}}, [] { return cfg_prefs.opennewwindow * 10 + cfg_prefs.opennewwindow2; }, 1},
        {{{31134039, "8"}}, [] { return cfg_prefs.qinctrlpn; }, 1},
        {{{31134039, "65527"}}, [] { return cfg_prefs.qinctrlpn; }, 0},
        {{{165246, "2"}}, [] { return cfg_prefs.caretblinkoff; }, 1},
        {{{207155954, "255"}}, [] { return GetSysColor(4); }, 255},
        // The completion popup's state bytes, and the fonts read only with their bit.
        {{}, [] { return cfg_prefs.qin_automax * 1000 + cfg_prefs.qin_wordmax; }, 255255},
        {{{865230, "2048"}}, [] { return cfg_prefs.qin_automax * 1000 + cfg_prefs.qin_wordmax; }, 255},
        {{{865230, "256"}, {31148288, "300"}}, [] { return cfg_prefs.rsvfh; }, 44},
        {{{865230, "0"}, {31148288, "300"}}, [] { return cfg_prefs.rsvfh; }, 0},
        {{{436938, "16777216"}, {15729776, "14"}}, [] { return cfg_prefs.imefh; }, 14},
        {{{4061020, "/tmp/board"}}, [] { return cfg_prefs.optflags & ENVOPT_BOARD; }, ENVOPT_BOARD},
        // Measures.
        {{{31148764, "1.5L"}}, [] { return cfg_prefs.rsvsp; }, 15 * 8 * win_ui_size_px()},
        {{{31148764, "3"}}, [] { return cfg_prefs.rsvsp; }, 30},
        {{{1121355528, "2c"}}, [] { return cfg_prefs.rsvspx; }, 20 * 4 * win_ui_size_px()},
        {{{15730252, "2C"}}, [] { return cfg_prefs.imesp; }, (20 * 4 * win_ui_size_px()) & 0xFF},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        cfg_prefs = {};
        load(c.fields);
        EXPECT_EQ(c.got(), c.want);
    }
}

TEST_F(PrefsTest, TextPreferencesKeepTheirFirstFieldCutAtACharacter) {
    std::string kanji = sj("漢字");                      // two characters of two bytes
    std::string name;
    for (int i = 0; i < 16; i++) name += kanji;           // 64 bytes
    load({{10796131, "Osaka\tmore"}, {38829591, "a" + name}, {1047055721, ""}});
    EXPECT_EQ(std::string(cfg_prefs.fonls), "Osaka");
    EXPECT_EQ(std::string(cfg_prefs.wdic0), "a" + name.substr(0, 62));  // 63 bytes would split one
    EXPECT_EQ(std::string(cfg_prefs.qkname), "");
    // Each load overwrites: what a font bit no longer selects is gone.
    load({{865230, "256"}, {31148295, "Osaka"}});
    EXPECT_EQ(std::string(cfg_prefs.rsvfo), "Osaka");
    load({});
    EXPECT_EQ(std::string(cfg_prefs.rsvfo), "");

    char buf[8] = "x";
    EXPECT_EQ(std::string(str_copyfield0(buf, nullptr, sizeof buf)), "");
    EXPECT_EQ(std::string(str_copyfield0(buf, "abc\tdef", sizeof buf)), "abc");
    EXPECT_EQ(std::string(str_copyfield0(buf, "abcdefghij", sizeof buf)), "abcdefg");
}

TEST_F(PrefsTest, MeasuresScaleByTheirUnit) {
    const int px = win_ui_size_px();
    ASSERT_GT(px, 0);
    struct Case {
        const char* text;
        int32_t want;
    } cases[] = {
        {nullptr, 0}, {"3", 30}, {"1.5L", 15 * 8 * px}, {"1.5l", 15 * 8 * px}, {"2c", 20 * 4 * px},
        {"0.25C", 2 * 4 * px}, {"-1L", -10 * 8 * px}, {"4.5\tL", 45}, {"L", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cfg_measure_px(c.text), c.want) << (c.text ? c.text : "null");
}

TEST_F(PrefsTest, TheDefaultPopupKeysGiveTheirKeyMap) {
    cfg_prefs_load(rec);
    EXPECT_EQ(keymap(), (std::vector<std::string>{
                            "{DOWN}\tDNIME\r", "+{DOWN}\tDOWNH\r", "{UP}\tUPIME\r", "+{UP}\tUPH\r", "{Tab}\tDNIME\r",
                            "+{Tab}\tUPIME\r", "{Space}\tDNIME\r", "+{Space}\tUPIME\r", "{Conv}\tDNIME\r",
                            "{NoConv}\tDNIME\r", "{Enter}\tENTER\r", "+{Enter}\tRUBY\r"}));
    // A later load replaces the map.
    HTEXT first = cfg_qin_keymap();
    load({{31133966, "0"}});
    EXPECT_NE(cfg_qin_keymap(), first);
    EXPECT_EQ(keymap().front(), "{UP}\tUPIME\r");
}

TEST_F(PrefsTest, EveryCodeOfAPopupKeyMapsByItsRule) {
    // The action of a stroke for each 4-bit code; "" writes no line.
    const char* other[16] = {"",      "DNIME", "UPIME", "DOWNH", "UPH",   "", "", "ENTER",
                             "",      "DNIME", "UPIME", "DOWNH", "UPH",   "", "EXIT", "ENTER"};
    const char* enter[16] = {"NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "RUBY", "ENTER",
                             "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "RUBY", "ENTER"};
    const char* strokes[] = {"{DOWN}",   "+{DOWN}",  "{UP}",     "+{UP}",     "{Tab}",     "+{Tab}",    "{Space}",
                             "+{Space}", "%{Space}", "{Conv}",   "+{Conv}",   "^{Conv}",   "%{Conv}",   "{NoConv}",
                             "+{NoConv}", "^{NoConv}", "%{NoConv}"};
    for (int code = 0; code < 16; code++) {
        SCOPED_TRACE(code);
        std::string all = std::to_string(code * 0x1111);
        load({{31133966, all}, {31134580, all}, {1120843046, all}, {1120840616, all}, {1120842291, all},
              {31133938, all}, {31134315, all}});
        std::vector<std::string> want;
        if (*other[code])
            for (const char* s : strokes) want.push_back(std::string(s) + "\t" + other[code] + "\r");
        want.push_back(std::string("{Enter}\t") + enter[code] + "\r");
        want.push_back(std::string("+{Enter}\t") + enter[code] + "\r");
        EXPECT_EQ(keymap(), want);
    }
}

TEST_F(PrefsTest, ClearingTheEnvironmentItemsDropsOnlyTheirKeys) {
    rec_setint(rec, 14461, 1033580);
    rec_setint(rec, 24777, 2);
    rec_setint(rec, 1085262, 8);
    const uint32_t other = id_pack("XQZW");  // no item of the environment
    rec_settext(rec, other, "kept");
    cfg_env_clear_items(rec);
    EXPECT_FALSE(rec_has(rec, 14461));
    EXPECT_FALSE(rec_has(rec, 24777));
    EXPECT_FALSE(rec_has(rec, 1085262));
    EXPECT_EQ(field(rec_gettext(rec, other)), "kept");
    // The next load falls back to the defaults.
    cfg_prefs_load(rec);
    EXPECT_EQ(rec_getint(rec, 14461), 30146);
    EXPECT_EQ(cfg_prefs.opennewwindow2, 0);
}

TEST_F(PrefsTest, TheStartUpSetUpLoadsTheSystemRecord) {
    rec_setint(rec, 1085262, 8);
    EXPECT_EQ(app_setup(1), 1);  // a record without a set-up level runs the set-up
    EXPECT_EQ(cfg_prefs.msgtrace, 1);
    EXPECT_EQ(rec_getint(rec, 14461), 30146);  // the shared record got its defaults
    EXPECT_NE(cfg_qin_keymap(), nullptr);
}

}  // namespace
