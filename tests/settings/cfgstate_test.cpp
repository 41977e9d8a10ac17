// Program states for macros: the table of answers, the tips switch kept in the system
// record, and the switches and actions of the setter.
#include <gtest/gtest.h>

#include <string>

#include "base/cfgfixture.h"
#include "text/recfield.h"
#include "host/clip.h"
#include "settings/cfg.h"
#include "settings/cfgstate.h"
#include "frame/setup.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textstr.h"

namespace {

class CfgStateTest : public TempConfigTest {
protected:
    void SetUp() override {
        TempConfigTest::SetUp();
        // Every request loads the system record afresh from its file, as after start-up.
        cfg_program_flags |= CFG_PF_CACHEOFF;
        cfg_prefs = {};
        qin_build_stopped = 0;
        app_apply_settings_clear();
    }
    void TearDown() override {
        cfg_program_flags &= ~CFG_PF_CACHEOFF;
        cfg_prefs = {};
        qin_build_stopped = 0;
        TempConfigTest::TearDown();
    }
    int32_t stored(uint32_t key) {
        HTEXT rec = cfg_sys_record();
        int32_t v = rec_getint(rec, key);
        text_free(rec);
        return v;
    }
};

TEST_F(CfgStateTest, AnswersTheTable) {
    HTEXT rec = cfg_sys_record();
    rec_setint(rec, 9171870, 42);
    ASSERT_TRUE(text_save(rec));
    text_free(rec);

    struct Case {
        uint32_t key;
        int64_t value;
    };
    const Case plain[] = {
        {5386, 0},       {14461, 30146},   {24777, 0},         {28710, 1536},      {1883426, 1},
        {9171870, 42},   {13875680, 0},    {27725852, 0},      {33986971, 1},      {35706301, 0},
        {201995183, 0},  {207216698, 1},   {997905872, 808443}, {1211098336, 1},   {12345, 0},
        {0, 0},
    };
    for (const Case& c : plain) EXPECT_EQ(cfg_get_state(c.key), c.value) << c.key;

    // The same keys answered from the runtime options.
    cfg_prefs.key = 818;
    cfg_prefs.opennewwindow2 = 1;
    cfg_prefs.winf = 0x8;
    cfg_prefs.tiphlp = 0x4;
    const Case set[] = {{14461, 818}, {24777, 1}, {27725852, 8}, {33986971, 0}};
    for (const Case& c : set) EXPECT_EQ(cfg_get_state(c.key), c.value) << c.key;

    // A copy made by the editor is on the clipboard.
    HTEXT t = text_new();
    text_setstr(t, "abc");
    ASSERT_EQ(mac_clip_set(t, 0, 3, 0, 0), 1);
    text_free(t);
    EXPECT_EQ(cfg_get_state(201995183), 1);

    EXPECT_EQ(cfg_const_query(5766428), 2);
    EXPECT_EQ(cfg_const_query(788594166), 1);
    EXPECT_EQ(cfg_const_query(14461), 0);
}

TEST_F(CfgStateTest, TipsSwitchTogglesAndSavesEachTime) {
    cfg_prefs.tiphlp = 0x21;  // other bits of the byte go along unchanged
    EXPECT_EQ(cfg_get_state(CFG_STATE_TIPS), 1);
    EXPECT_EQ(cfg_set_state(CFG_STATE_TIPS), 1);
    EXPECT_EQ(cfg_get_state(CFG_STATE_TIPS), 0);
    EXPECT_EQ(stored(CFG_STATE_OPTBYTE), 0x25) << "saved by the first call";
    EXPECT_EQ(cfg_set_state(CFG_STATE_TIPS), 1);
    EXPECT_EQ(cfg_get_state(CFG_STATE_TIPS), 1);
    EXPECT_EQ(stored(CFG_STATE_OPTBYTE), 0x21) << "saved by the second call";
    EXPECT_EQ(cfg_prefs.tiphlp, 0x21);

    // A later load of the preferences reads the same switch back.
    cfg_set_state(CFG_STATE_TIPS);
    cfg_prefs = {};
    HTEXT rec = cfg_sys_record();
    cfg_prefs_load(rec);
    text_free(rec);
    EXPECT_EQ(cfg_get_state(CFG_STATE_TIPS), 0);
}

TEST_F(CfgStateTest, SetterSwitchesAndActions) {
    EXPECT_EQ(cfg_set_state(14341), 0);
    EXPECT_EQ(qin_build_stopped, 1);
    EXPECT_EQ(cfg_set_state(669100684), 0);
    EXPECT_EQ(qin_build_stopped, 0);

    EXPECT_EQ(cfg_set_state(191806999), 1);
    EXPECT_EQ(app_apply_settings_count(), 1);
    // Re-applying ran the set-up, which recorded its level in the file.
    std::filesystem::remove(cfg / "idSYSTEM.sys");
    EXPECT_EQ(cfg_set_state(566272088), 1);

    // Keys that are no state change nothing, and save nothing.
    for (uint32_t key : {0u, 5386u, 14461u, 12345u}) EXPECT_EQ(cfg_set_state(key), 0) << key;
    EXPECT_EQ(app_apply_settings_count(), 1);
    EXPECT_FALSE(std::filesystem::exists(cfg / "idSYSTEM.sys"));
}

}  // namespace
