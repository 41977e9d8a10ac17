// The filer's settings (headless): new folders inside or beside the place, the "環境設定" dialog
// whose CLEAR forgets the options and the column widths, and the folder settings dialog.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/chr.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/recfield.h"
#include "host/modal.h"
#include "mail/filer.h"
#include "tests/mail/filerfixture.h"
#include "ui/dlg.h"

using namespace filertest;

namespace {

class FilerSet : public FilerFixture {};

}  // namespace

TEST(FilerCreateFolder, InsideBesideAndRefused) {
    // Run alone, the test sets up the character tables that field names are matched with.
    chr_init();
    text_poolinit();
    char tmpl[] = "/tmp/vv-mkfolder-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;
    fs::create_directories(root / "place");
    struct Case {
        const char* name;
        int child;
        int made;
        const char* where;  // relative to root
    } cases[] = {{"in", 1, 1, "place/in"},   {"beside", 0, 1, "beside"}, {"in", 1, 0, nullptr},
                 {"a/b", 1, 0, nullptr},     {"..", 1, 0, nullptr},      {"", 1, 0, nullptr},
                 {"\x93\xFA\x96{", 1, 1, "place/\x93\xFA\x96{"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXT rec = rec_new();
        rec_settextbyname(rec, "TITLE", c.name);
        rec_setintbyname(rec, "CHILD", c.child);
        EXPECT_EQ(filer_create_folder((root / "place").c_str(), rec), c.made);
        const char* got = rec_gettext(rec, 23527);
        if (c.made) {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(fs::path(std::string(got, strcspn(got, "\r\n"))), root / c.where);
            EXPECT_EQ(file_is_dir(got), 1) << "the name goes to the disk in its own code";
        } else {
            EXPECT_EQ(got, nullptr);
        }
        text_free(rec);
    }
    fs::remove_all(root);
}

// CLEAR turns the two layout options off and drops the stored column widths; any other OK keeps
// them in memory only.
TEST_F(FilerSet, SettingsDialogClear) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    HTEXT rec = filer_cfg_load(fw);
    ASSERT_NE(rec, nullptr);
    for (uint32_t k : {39286121u, 38819813u, 39530237u}) rec_setint(rec, k, 25);
    rec_setint(rec, FKEY_OPTS, int32_t(FWO_PVR | FWO_LISTFR | FWO_SUBDIRS));
    filer_cfg_save(fw, rec);
    filer_load_settings(fw, 1);
    ASSERT_EQ(fw->opts & (FWO_PVR | FWO_LISTFR), FWO_PVR | FWO_LISTFR);
    pf::headless()->modalStep([] { dlg_end_modal(dlg_modal_owner(), 5605254); }, 20);
    EXPECT_EQ(filer_settings_dialog(fw), 1);
    EXPECT_EQ(fw->opts & (FWO_PVR | FWO_LISTFR), 0u);
    EXPECT_TRUE(fw->opts & FWO_SUBDIRS) << "other options stay";
    HTEXT after = settings(fw);
    for (uint32_t k : {39286121u, 38819813u, 39530237u}) EXPECT_FALSE(rec_has(after, k)) << k;
    EXPECT_EQ(uint32_t(rec_getint(after, FKEY_OPTS)), uint32_t(FWO_SUBDIRS));
    text_free(after);
    // Cancelled: nothing changes.
    fw->opts |= FWO_PVR;
    pf::headless()->modalStep([] { dlg_end_modal(dlg_modal_owner(), MODAL_CANCEL); }, 20);
    EXPECT_EQ(filer_settings_dialog(fw), 0);
    EXPECT_TRUE(fw->opts & FWO_PVR);
}

// The folder settings open only for a folder with a box kind, and not as account settings for a
// folder that is no account.
TEST_F(FilerSet, FolderSettingsNeedABoxKind) {
    FILERWND* fw = open_mail();
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(filer_folder_settings(fw, 998439807), 0);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    FILERWND* files_fw = open_files();
    ASSERT_NE(files_fw, nullptr);
    EXPECT_EQ(filer_folder_settings(files_fw, 998446612), 0) << "a plain folder has no box kind";
}
