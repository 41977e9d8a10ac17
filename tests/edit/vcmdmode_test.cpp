// The display-mode and view-setting commands: a table of toggles with the state each leaves
// after one and two runs and whether it reloads, the wrap-rule bits, the zoom steps, the
// notation cycles, the movement unit's popup and the program preferences in the system record.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/recfield.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdmode.h"
#include "edit/viewinfo.h"
#include "frame/setup.h"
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
        vcmd_mode_opts = {};
        view_reload_clear();
    }
    void TearDown() override {
        close_messages();
        vcmd_mode_opts = {};
        CommandTest::TearDown();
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
        {"VIEWZM", VCMD_VIEWZM, [](HVIEW v) { return int64_t(v->zoomview); }, 1, 0, true, true},
        {"1053059", 1053059, [](HVIEW v) { return int64_t(v->modeword); }, 0x30, 0x20, true, false},
        {"15732851", 15732851, [](HVIEW v) { return int64_t(v->modeword); }, 0x08, 0, true, false},
        {"517944406", 517944406, [](HVIEW v) { return int64_t(v->dispsetting); }, 2, 0, true, false},
        {"105628", 105628, [](HVIEW v) { return int64_t(v->stepfield); }, 1, 2, true, false},
        {"CURSOR", VCMD_CURSOR, [](HVIEW v) { return int64_t(v->rohidecaret); }, 1, 0, false, false},
        {"1979653", 1979653, [](HVIEW v) { return int64_t(v->cmdfield); }, 1, 0, false, false},
        {"71261114", 71261114, [](HVIEW v) { return int64_t(v->cmdfield); }, 1, 1, false, false},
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

TEST_F(ModeCommandTest, StepFieldWrapsAndWrapRuleBitsAreIndependent) {
    HVIEW v = doc("abc\n");
    for (int i = 0; i < 4; i++) vcmd_exec(v, 105628);
    EXPECT_EQ(v->stepfield, 0u);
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
}

// The notation is read as the view shows it and written to the view's style value.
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
        EXPECT_EQ(view_reload_count(v), 1) << c.cmd;
    }
    for (int on = 0; on < 2; on++) {
        v->dispword = uint16_t(on ? v->dispword | 0x10 : v->dispword & ~0x10u);
        view_reload_clear();
        vcmd_exec(v, VCMD_CHARRV);
        EXPECT_EQ((v->vi.styleval & 0x100) != 0, !on) << on;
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
    EXPECT_EQ(view_get_info(v, 207158596), int64_t(VI_PARA));
    EXPECT_NE(popup_text().find(sjis("段落単位")), std::string::npos) << popup_text();
    close_messages();
    vcmd_exec(v, VCMD_MOVEUNIT);
    EXPECT_EQ(view_get_info(v, 207158596), 0);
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
    vcmd_exec(v, 504648669);
    EXPECT_EQ(cfg_sys_int(VKEY_SYSFLAGS), 256);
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
    EXPECT_EQ(vcmd_exec(v, 29078825), 29078825u);
    EXPECT_EQ(vcmd_exec(v, 566283534), 566283534u);
}

}  // namespace
