// The first-run set-up: the level recorded, a fresh set-up that keeps one key and resets the
// settings files, the first-start steps, and the standard macro library's compile.
#include "frame/setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "text/recfield.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdunit.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "settings/settingsfixture.h"
#include "text/text.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x\n";
}

class Setup : public TempConfigTest {
protected:
    HTEXT rec = nullptr;
    std::vector<std::string> boxes;
    fs::path app;  // the application folder

    void SetUp() override {
        TempConfigTest::SetUp();
        cfg_program_flags &= ~CFG_PF_CACHEOFF;
        cfg_prefs = {};
        cfg_sys_reset();
        rec = cfg_sys_record();
        ASSERT_TRUE(rec);
        msgbox_capture(&boxes);
        win_trace_clear();
        HTEXT a = path_app_folder();
        ASSERT_TRUE(a);
        app = std::string(text_cstr(a), size_t(text_len(a)));
        text_free(a);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        text_free(rec);
        cfg_prefs = {};
        TempConfigTest::TearDown();
    }
};

TEST_F(Setup, ARecordWithoutLevelRunsTheSetUpOnce) {
    EXPECT_EQ(app_setup(SETUP_START), 1);
    EXPECT_EQ(rec_getint(rec, SETUP_LEVEL), APP_SETUP_LEVEL);
    EXPECT_EQ(rec_getint(rec, SETUP_VIEWLEVEL), APP_VIEWSET_LEVEL);
    EXPECT_NE(win_trace_contents().find("Setup OK.\n"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(app_setup_running, 0);
    // The level is current now: nothing runs again.
    win_trace_clear();
    EXPECT_EQ(app_setup(SETUP_START), 0);
    EXPECT_EQ(win_trace_contents().find("Setup"), std::string::npos);
    // An older level runs it again.
    rec_setint(rec, SETUP_LEVEL, 876);
    EXPECT_EQ(app_setup(SETUP_START), 1);
    EXPECT_EQ(rec_getint(rec, SETUP_LEVEL), APP_SETUP_LEVEL);
}

TEST_F(Setup, AFreshSetUpKeepsOneKeyAndResetsTheFiles) {
    const uint32_t other = 987654321;
    rec_setint(rec, SETUP_LEVEL, APP_SETUP_LEVEL);
    rec_setint(rec, SETUP_KEEP, 42);
    rec_setint(rec, other, 7);
    rec_setint(rec, SETUP_FIRSTOPTS, 1);  // would also delete the session file
    rec_setint(rec, SETUP_STATE, 2);
    std::vector<fs::path> gone;
    for (const char* const* f = app_setup_files; *f; f++) {
        const std::string name = std::string(*f).substr(8);
        gone.push_back(cfg / name);
        gone.push_back(app / name);
    }
    for (const fs::path& p : gone) touch(p);
    // Where the installation's resources hold a file, "qk://" names that one: it is never deleted,
    // and the application folder's copy is no twin.
    const fs::path res = root / "res";
    touch(res / "idview.cfg");
    pf::headless()->setResources(res.string());
    std::erase(gone, app / "idview.cfg");
    touch(cfg / "resume.tpj");
    touch(cfg / "kept.cfg");

    EXPECT_EQ(app_setup(SETUP_START), 1);
    EXPECT_EQ(rec_getint(rec, SETUP_KEEP), 42);
    EXPECT_FALSE(rec_has(rec, other));
    EXPECT_FALSE(rec_has(rec, SETUP_STATE));
    EXPECT_FALSE(rec_has(rec, SETUP_FIRSTOPTS));
    EXPECT_EQ(rec_getint(rec, SETUP_FIRSTDONE), 1);
    EXPECT_EQ(rec_getint(rec, SETUP_LEVEL), APP_SETUP_LEVEL);
    for (const fs::path& p : gone) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(cfg / "kept.cfg"));
    EXPECT_TRUE(fs::exists(res / "idview.cfg"));
    EXPECT_TRUE(fs::exists(app / "idview.cfg"));
    // The options of the fresh record are read: the session file stays.
    EXPECT_TRUE(fs::exists(cfg / "resume.tpj"));

    // Without a kept value the key does not come back.
    rec_delete(rec, SETUP_KEEP);
    rec_setint(rec, SETUP_STATE, 2);
    EXPECT_EQ(app_setup(SETUP_START), 1);
    EXPECT_FALSE(rec_has(rec, SETUP_KEEP));
}

TEST_F(Setup, FirstStartSteps) {
    rec_setint(rec, SETUP_LEVEL, APP_SETUP_LEVEL);
    rec_setint(rec, SETUP_STATE, 1);
    rec_setint(rec, SETUP_FIRSTOPTS, 1);
    touch(cfg / "resume.tpj");
    EXPECT_EQ(app_setup(SETUP_START), 1);
    EXPECT_FALSE(fs::exists(cfg / "resume.tpj"));
    EXPECT_EQ(app_delete_session, 1);
    EXPECT_FALSE(rec_has(rec, SETUP_STATE));
    EXPECT_EQ(rec_getint(rec, SETUP_FIRSTDONE), 1);
    // After a settings change the first-start steps do not run.
    rec_setint(rec, SETUP_STATE, 1);
    EXPECT_EQ(app_setup(SETUP_CHANGED), 0);
    EXPECT_TRUE(rec_has(rec, SETUP_STATE));
    app_delete_session = 0;
}

TEST_F(Setup, TheStandardLibraryCompilesWhatIsPresent) {
    // The sources come from the application bundle: none there, nothing to register.
    const fs::path res = root / "res";
    fs::create_directories(res);
    pf::headless()->setResources(res.string());
    touch(app / "quorc" / "system" / "yxlib.c");  // a source outside the bundle is not read
    EXPECT_EQ(app_compile_stdlib(rec), 1);
    EXPECT_TRUE(boxes.empty());
    // A bundled source that does not compile.
    std::ofstream(res / "yxtool.c.txt") << "int f( {\n";
    EXPECT_EQ(app_compile_stdlib(rec), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{*convert("標準マクロの登録エラー", "CP932", "UTF-8")});
    boxes.clear();
    win_trace_clear();
    EXPECT_EQ(app_setup(SETUP_START), 1);  // the set-up still counts as run
    EXPECT_NE(win_trace_contents().find("Setup fail.\n"), std::string::npos);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(app_true(nullptr), 1);
}

TEST_F(Setup, TheEditingPreferencesAreReadWithTheSettings) {
    // Vertical cursor keys, the Shift-move style and the delete-selection option; the executor
    // reads only what the set-up loaded, so the values must arrive there, each within its bits.
    rec_setint(rec, SETUP_LEVEL, APP_SETUP_LEVEL);
    rec_setint(rec, 214180441, 3);
    rec_setint(rec, 214175856, 6);
    rec_setint(rec, 250847472, 0xC);
    vcmd_exec_opts = {};
    vcmd_unit_opts = {};
    app_setup(SETUP_CHANGED);
    EXPECT_EQ(vcmd_exec_opts.vertkeys, 1);
    EXPECT_EQ(vcmd_exec_opts.shiftstyle, 2);
    EXPECT_EQ(vcmd_unit_opts.delsel, 4);
    // Cleared in the settings, cleared in the executor.
    rec_delete(rec, 214180441);
    rec_delete(rec, 214175856);
    rec_delete(rec, 250847472);
    app_setup(SETUP_CHANGED);
    EXPECT_EQ(vcmd_exec_opts.vertkeys, 0);
    EXPECT_EQ(vcmd_exec_opts.shiftstyle, 0);
    EXPECT_EQ(vcmd_unit_opts.delsel, 0);
}

}  // namespace
