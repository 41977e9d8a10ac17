// The display-mode and view-setting commands: a table of toggles with the state each leaves
// after one and two runs and whether it reloads, the check mark each leaves on its menu item,
// the wrap-rule bits, the zoom steps, the notation cycles, the text-type switches, the scroll
// bars, the movement unit's popup and the program preferences in the system record.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/vcmdexec.h"
#include "edit/paramode.h"
#include "edit/vcmdmode.h"
#include "edit/vmenu.h"
#include "edit/vpage.h"
#include "edit/viewinfo.h"
#include "frame/setup.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "tests/base/tmphome.h"
#include "tests/edit/cmdfixture.h"
#include "text/text.h"
#include "ui/framerec.h"
#include "ui/window.h"
#include "view/view.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/menu.h"
#include "view/viewapply.h"

namespace {

using edittest::CommandTest;
using layouttest::sjis;

std::string bytes_of(HTEXT t) { return std::string(text_cstr(t) - text_rangestart(t), size_t(text_len(t))); }

// The status popup's text, or the tip's when no frame has a status view.
std::string popup_text() {
    std::string s;
    if (HWND p = statmsg_popup())
        if (HWND f = GetDlgItem(p, ID_FIELD_FIRST); f && f->view && f->view->text) s += bytes_of(f->view->text) + "|";
    if (HWND f = tip_field(); f && f->view && f->view->text) s += bytes_of(f->view->text) + "|";
    if (tip_state.pending) s += bytes_of(tip_state.pending);
    return s;
}

void close_messages() {
    statmsg_hide();
    tip_printf(nullptr);
    if (tip_window) DestroyWindow(tip_window);
}

class ModeCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        reset_globals();
        view_reload_clear();
    }
    void TearDown() override {
        close_messages();
        reset_globals();
        CommandTest::TearDown();
    }
    static void reset_globals() {
        app_view_options = 0;
        app_flag_byte = 0;
        vcmd_ime_state = 0;
    }
    int state_events() {
        int n = 0;
        for (const auto& e : events) n += e.id == 912440;
        return n;
    }
};

struct Toggle {
    const char* name;
    uint32_t id;
    std::function<int64_t(HVIEW)> read;
    int64_t once, twice;
    bool reloads, state;
};

TEST_F(ModeCommandTest, TogglesLeaveTheirStateAndReloadOrNot) {
    const Toggle cases[] = {
        {"PAGEM", VCMD_PAGEM, [](HVIEW v) { return v->vi.w[VIW_OPTS] & 1; }, 1, 0, false, true},
        {"delay", VCMD_DELAYMODE, [](HVIEW v) { return view_get_info(v, VI_IMMEDIATE) != 0; }, 1, 0, false, true},
        {"VIEWZM", VCMD_VIEWZM, [](HVIEW v) { return int64_t(v->vi.w[VIW_OPTS] >> 14 & 1); }, 1, 0, true, true},
        {"1053059", 1053059, [](HVIEW v) { return int64_t(v->options1 & 0x38); }, 0x30, 0x20, true, false},
        {"15732851", 15732851, [](HVIEW v) { return int64_t(v->options1 & 0x38); }, 0x08, 0, true, false},
        {"517944406", 517944406, [](HVIEW v) { return int64_t(v->listbits >> 2 & 3); }, 2, 0, true, false},
        {"105628", 105628, [](HVIEW v) { return int64_t(v->hostflags >> 14 & 3); }, 1, 2, true, false},
        {"CURSOR", VCMD_CURSOR, [](HVIEW v) { return int64_t(v->rohidecaret); }, 1, 0, false, false},
        {"MOVEUNIT", VCMD_MOVEUNIT, [](HVIEW v) { return int64_t(v->typingword & 0x80); }, 0x80, 0, false, false},
        {"1979653", 1979653, [](HVIEW v) { return int64_t(para_mode_active(v)); }, 1, 0, false, false},
        {"71261114", 71261114, [](HVIEW v) { return int64_t(para_mode_active(v)); }, 1, 1, false, false},
        {"CRCOM", VCMD_CRCOM, [](HVIEW v) { return int64_t(rec_getint(v->stylechoice, VKEY_WRAPRULE)); }, 1, 0,
         true, false},
        {"CRPER", VCMD_CRPER, [](HVIEW v) { return int64_t(rec_getint(v->stylechoice, VKEY_WRAPRULE)); }, 2, 0,
         true, false},
        {"VERT", VCMD_VERT, [](HVIEW v) { return int64_t(rec_getint(v->stylechoice, VKEY_VERT)); }, 1, 0, true,
         false},
        {"492324808", 492324808, [](HVIEW v) { return int64_t(rec_getint(style_view_settings(v), 13671654) & 1); },
         1, 0, true, false},
        {"37208888", 37208888, [](HVIEW v) { return int64_t(rec_getint(v->stylechoice, 37208888)); }, 3, 0, true,
         false},
    };
    for (const Toggle& c : cases) {
        HVIEW v = doc("abc\ndef\n");
        ASSERT_NE(v->stylechoice, nullptr);
        const int64_t want[] = {c.once, c.twice};
        for (int i = 0; i < 2; i++) {
            events.clear();
            view_reload_clear();
            EXPECT_EQ(vcmd_exec(v, c.id), c.id) << c.name;
            EXPECT_EQ(c.read(v), want[i]) << c.name << " run " << i + 1;
            EXPECT_EQ(view_reload_count(v), c.reloads ? 1 : 0) << c.name << " run " << i + 1;
            EXPECT_EQ(state_events(), c.state ? 1 : 0) << c.name << " run " << i + 1;
        }
    }
}

bool menu_checked(HVIEW v, uint32_t item) {
    char name[16];
    const std::string lines = std::string(".m\n..M(&M)\n") + id_name(item, name) + "\tx\n";
    HTEXT m = text_newstr(lines.c_str());
    vcmd_output_menu(v, m);
    const bool on = menu_state(m, item) & MS_CHECKED;
    text_free(m);
    return on;
}

// Each command's menu item shows what the command left: a toggle turns the mark over and back,
// a setting command leaves it on.
TEST_F(ModeCommandTest, CheckMarksFollowTheirCommands) {
    struct Case {
        uint32_t cmd, item;
        bool sets;
    };
    const Case cases[] = {
        {1053059, 1053059, false},     {517944406, 517944406, false}, {105628, 105628, false},
        {VCMD_CURSOR, 217535454, false}, {VCMD_MOVEUNIT, 823637957, false}, {1979653, 1979653, false},
        {71261114, 1979653, true},     {VCMD_VERT, 1033580, false},   {VCMD_CRCOM, 5883097, false},
        {VCMD_CRPER, 5899590, false},  {10795920, 10795920, false},   {207155796, 207155796, false},
        {540909, 540909, false},       {37208888, 37208888, false},   {934690, 934690, false},
        {33648718, 33648718, true},    {1211348640, 1211348640, true}, {VCMD_CHARRV, 194906110, false},
        {492324808, 492324808, false}, {VCMD_DELAYMODE, 43122281, false}, {1154281272, 1154281272, false},
        {1231083, 1231083, true},      {87621915, 87621915, false},   {1211577968, 1211577968, false},
        {214159469, 214159469, false}, {87645926, 87645926, false},   {87622753, 87622753, false},
    };
    for (const Case& c : cases) {
        HVIEW v = doc("abc\n");
        const bool before = menu_checked(v, c.item);
        vcmd_exec(v, c.cmd);
        EXPECT_EQ(menu_checked(v, c.item), c.sets ? true : !before) << c.cmd << " once";
        vcmd_exec(v, c.cmd);
        EXPECT_EQ(menu_checked(v, c.item), c.sets ? true : before) << c.cmd << " twice";
        reset_globals();
    }
}

// The caret menu shows the page mode and the zoom flag the commands leave.
TEST_F(ModeCommandTest, CaretMenuFollowsPageModeAndZoomFlag) {
    HVIEW v = doc("abc\n");
    auto on = [v](const char* name) {
        HTEXT m = vcmd_jump_menu_text(v, 3);
        const bool c = menu_state(m, id_pack(name)) & MS_CHECKED;
        text_free(m);
        return c;
    };
    for (bool want : {true, false}) {
        vcmd_exec(v, VCMD_PAGEM);
        vcmd_exec(v, VCMD_VIEWZM);
        EXPECT_EQ(on("PAGEM"), want);
        EXPECT_EQ(on("VIEWZM"), want);
    }
    vcmd_exec(v, VCMD_VIEWZM);
    vcmd_exec(v, 44313831);  // a zoom step ends the zoom flag
    EXPECT_FALSE(on("VIEWZM"));
}

// The text type's switches change the document's own copy of the type; under temporary settings
// the second one stays.
TEST_F(ModeCommandTest, TextTypeSwitches) {
    for (uint32_t key : {87645926u, 87622753u, 87621915u, 1211577968u, 214159469u}) {
        HVIEW v = doc("abc\n");
        ASSERT_NE(style_text_type(v->text), nullptr);
        const bool before = style_type_int(v->text, key) != 0;
        view_reload_clear();
        EXPECT_EQ(vcmd_exec(v, key), key);
        EXPECT_EQ(style_type_int(v->text, key) != 0, !before) << key;
        EXPECT_GE(view_reload_count(v), 1) << key;
    }
    HVIEW v = doc("abc\n");
    v->dispword |= 0x200;
    const int32_t before = style_type_int(v->text, 87622753);
    EXPECT_EQ(vcmd_exec(v, 87622753), 87622753u);
    EXPECT_EQ(style_type_int(v->text, 87622753), before);
}

TEST_F(ModeCommandTest, ScrollBarsAndTheHeaderDateLine) {
    for (auto [cmd, key] : {std::pair{VCMD_SBHORZ, VKEY_HSCROLL}, std::pair{VCMD_SBVERT, VKEY_VSCROLL}}) {
        HVIEW v = doc("abc\n");
        const int32_t before = style_view_int(v, key);
        view_reload_clear();
        EXPECT_EQ(vcmd_exec(v, cmd), cmd);
        EXPECT_EQ(style_view_int(v, key), before ? 0 : 1) << cmd;
        EXPECT_GE(view_reload_count(v), 1) << cmd;
    }
    // The date line bit switches only in an HTML text file.
    HVIEW v = doc("abc\n");
    EXPECT_EQ(vcmd_exec(v, VCMD_HEADDATE), VCMD_HEADDATE);
    EXPECT_EQ(v->statusdate, 0u);
    for (uint32_t want : {1u, 0u}) {
        v->layoutstate |= LS_HTMLFILE;
        vcmd_exec(v, VCMD_HEADDATE);
        EXPECT_EQ(v->statusdate, want);
        EXPECT_EQ(menu_checked(v, VCMD_HEADDATE), want == 1);
    }
}

TEST_F(ModeCommandTest, StepFieldWrapsAndWrapRuleBitsAreIndependent) {
    HVIEW v = doc("abc\n");
    v->hostflags |= 1u << 13;  // the bits beside the field stay
    for (int i = 0; i < 4; i++) vcmd_exec(v, 105628);
    EXPECT_EQ(v->hostflags, 1u << 13);
    view_set_info(v, 1979653, 3);
    vcmd_exec(v, 71261114);  // sets the field, not a bit
    EXPECT_EQ(view_get_info(v, 1979653), para_mode_on());
    vcmd_exec(v, VCMD_CRCOM);
    vcmd_exec(v, VCMD_CRPER);
    EXPECT_EQ(rec_getint(v->stylechoice, VKEY_WRAPRULE), 3);
    vcmd_exec(v, VCMD_CRCOM);
    EXPECT_EQ(rec_getint(v->stylechoice, VKEY_WRAPRULE), 2);
    // A style setting flips from what the view sees, its own value or the style's.
    const int32_t before = view_setting_int(v, 27729733);
    vcmd_exec(v, 27729733);
    EXPECT_EQ(view_setting_int(v, 27729733), before ? 0 : 1);
    vcmd_exec(v, 27729733);
    EXPECT_EQ(view_setting_int(v, 27729733), before ? 1 : 0);
    // Ruled-table mode: the command flips the view's setting, the reload turns the table
    // switches with it, and the menu's check follows.
    const bool table = v->ruledtable;
    vcmd_exec(v, VSET_RULEDTABLE);
    EXPECT_EQ(v->ruledtable, table ? 0u : 1u);
    EXPECT_EQ(v->boxframe, v->ruledtable);
    EXPECT_EQ(v->frameline, v->ruledtable);
    EXPECT_EQ(vcmd_toggle_state(v, VSET_RULEDTABLE), v->ruledtable ? 2 : 1);
    vcmd_exec(v, VSET_RULEDTABLE);
    EXPECT_EQ(v->ruledtable, table ? 1u : 0u);
    EXPECT_EQ(vcmd_toggle_state(v, VSET_RULEDTABLE), v->ruledtable ? 2 : 1);
    // A view that writes vertically switches to horizontal.
    v->vertical = 1;
    vcmd_exec(v, 770262);
    EXPECT_EQ(rec_getint(v->stylechoice, VKEY_VERT), 0);
}

TEST_F(ModeCommandTest, ColumnRulesAndZoomStepsAlwaysStoreAndReload) {
    HVIEW v = doc("abc\n");
    const std::pair<uint32_t, int> columns[] = {{566394471, 0}, {15733323, 1}, {437031, 2}, {15733254, 3}, {15733220, 4}};
    for (auto [id, rule] : columns) {
        rec_setint(v->stylechoice, VKEY_COLUMNRULE, 9);
        vcmd_exec(v, id);
        EXPECT_EQ(rec_getint(v->stylechoice, VKEY_COLUMNRULE), rule) << id;
    }
    const std::pair<uint32_t, int> zooms[] = {
        {1230939, 10}, {1230975, 20},  {1230980, 25},  {1231014, 33},  {1231083, 50},   {1231160, 75},
        {44313831, 100}, {44313903, 120}, {44314011, 150}, {44315127, 200}, {44315307, 250},
    };
    for (auto [id, pct] : zooms) {
        for (int i = 0; i < 2; i++) {  // the second run sets the zoom it already has
            view_reload_clear();
            EXPECT_EQ(vcmd_exec(v, id), id);
            EXPECT_EQ(v->zoom, pct) << id;
            EXPECT_EQ(view_reload_count(v), 1) << id << " run " << i + 1;
        }
    }
    EXPECT_FALSE(rec_has(v->stylechoice, VKEY_ZOOM));  // only temporary settings keep it
    v->dispword |= 0x200;
    vcmd_exec(v, 1231083);
    EXPECT_EQ(rec_getint(v->stylechoice, VKEY_ZOOM), 50);
    rec_setint(v->stylechoice, VKEY_ZOOM, 77);
    vcmd_exec(v, 1231083);  // the zoom it has already is stored again
    EXPECT_EQ(rec_getint(v->stylechoice, VKEY_ZOOM), 50);
}

// The notation is read as the view shows it and written to the view's style value and to the
// display bits, so the property reads back what was set.
TEST_F(ModeCommandTest, NotationCyclesAndCharacterDisplay) {
    HVIEW v = doc("abc\n");
    struct Case {
        uint32_t cmd;
        int64_t from, to;
    };
    const Case cases[] = {
        {934690, 1211356532, 1211348640},   {934690, 1211348640, 1211356532},
        {934690, 33648718, 1211356532},     {1211358910, 1211348640, 33648718},
        {1211358910, 33648718, 1211348640}, {1211358910, 1211356532, 1211348640},
        {33648718, 1211356532, 33648718},   {1211348640, 33648718, 1211348640},
        {1211356532, 1211348640, 1211356532},
    };
    auto shown = [v](int64_t n) {
        v->dispword = uint16_t((v->dispword & ~0x60u) | (n == 1211348640 ? 0x40u : n == 33648718 ? 0x20u : 0u));
    };
    auto written = [v]() -> int64_t {
        uint32_t low = v->vi.styleval & 0xFF;
        return low == 2 ? 1211348640 : low == 1 ? 33648718 : 1211356532;
    };
    for (const Case& c : cases) {
        shown(c.from);
        view_reload_clear();
        vcmd_exec(v, c.cmd);
        EXPECT_EQ(written(), c.to) << c.cmd << " from " << c.from;
        EXPECT_EQ(view_get_info(v, VI_NOTATION), c.to) << c.cmd << " from " << c.from;
        EXPECT_EQ(view_reload_count(v), 1) << c.cmd;
    }
    v->dispword &= uint16_t(~0x10u);
    for (int run = 0; run < 2; run++) {
        view_reload_clear();
        vcmd_exec(v, VCMD_CHARRV);
        const bool on = run == 0;
        EXPECT_EQ((v->vi.styleval & 0x100) != 0, on) << run;
        EXPECT_EQ(view_get_info(v, VI_CHARRV), on ? 1 : 0) << run;
        EXPECT_EQ(view_reload_count(v), 1);
    }
}

TEST_F(ModeCommandTest, MovementUnitShowsTheNewUnit) {
    // A frame of its own, whose status view the popup stands over.
    HWND f = win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    HTEXT t = text_newbigdoc();
    HVIEW v = view_create(t, f, 0, 1, 0);
    text_free(t);
    ASSERT_NE(v, nullptr);
    view_reload_clear();
    vcmd_exec(v, VCMD_MOVEUNIT);
    EXPECT_EQ(v->typingword & VMODE_BYPARA, VMODE_BYPARA);
    EXPECT_NE(popup_text().find(sjis("段落単位")), std::string::npos) << popup_text();
    close_messages();
    vcmd_exec(v, VCMD_MOVEUNIT);
    EXPECT_EQ(v->typingword & VMODE_BYPARA, 0);
    EXPECT_NE(popup_text().find(sjis("表示行単位")), std::string::npos) << popup_text();
    EXPECT_EQ(view_reload_count(v), 0);
    close_messages();
    DestroyWindow(v->hwnd);
    DestroyWindow(f);
    pf::headless()->pump();  // a frame's windows go once the loop has run
}

TEST_F(ModeCommandTest, PreferencesGoToTheSystemRecord) {
    testhome::make("mode");
    HVIEW v = doc("abc\n");
    app_apply_settings_clear();
    vcmd_exec(v, 504648669);
    EXPECT_EQ(cfg_sys_int(VKEY_SYSFLAGS), 1);
    vcmd_exec(v, 1225197376);
    EXPECT_EQ(cfg_sys_int(VKEY_SYSFLAGS), 257);
    EXPECT_TRUE(menu_checked(v, 504648669));
    EXPECT_TRUE(menu_checked(v, 1225197376));
    vcmd_exec(v, 504648669);
    EXPECT_EQ(cfg_sys_int(VKEY_SYSFLAGS), 256);
    EXPECT_FALSE(menu_checked(v, 504648669));
    EXPECT_EQ(app_apply_settings_count(), 3);
    vcmd_exec(v, 821917634);
    EXPECT_EQ(cfg_sys_int(821917634), 512);
    vcmd_exec(v, 1154281272);
    EXPECT_EQ(cfg_sys_int(VKEY_SEARCHOPTS), 128);
    vcmd_exec(v, 1154281272);
    EXPECT_EQ(cfg_sys_int(VKEY_SEARCHOPTS), 0);
    cfg_cleanup();
}

TEST_F(ModeCommandTest, InputMethodSwitchesTheConversionState) {
    HVIEW v = doc("abc\n");
    auto conv = [v] { return v->vi.w[VIW_INPUT] & VIN_OWNIME; };
    vcmd_exec(v, 15730175);
    EXPECT_EQ(conv(), 1u);
    events.clear();
    vcmd_exec(v, 15730259);  // a view converting leaves it
    EXPECT_EQ(conv(), 0u);
    EXPECT_EQ(state_events(), 1);
    vcmd_exec(v, 15730175);
    vcmd_exec(v, 15729913);
    EXPECT_EQ(conv(), 0u);
    vcmd_ime_state = 3;
    EXPECT_EQ(vcmd_exec(v, 29078825), 29078825u);
    EXPECT_EQ(vcmd_ime_state, 2);  // the method is off; the other bits stay
    EXPECT_EQ(vcmd_exec(v, 566283534), 566283534u);
}

}  // namespace
