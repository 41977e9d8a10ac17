// The archive open dialog: OK takes the selected entry into the text, which then names the
// entry inside its archive; Cancel leaves the text alone.
#include <gtest/gtest.h>

#include <string>

#include "edit/editfixture.h"
#include "html/zip.h"
#include "html/zipdlg.h"
#include "platform/headless.h"
#include "text/save.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/dlg.h"

namespace {

class ZipDialog : public edittest::EditTest {
protected:
    std::string path;
    void SetUp() override {
        EditTest::SetUp();
        path = std::string(::testing::TempDir()) + "/vv-zipdlg-" + std::to_string(getpid()) + ".zip";
        HTEXT zip = zip_new();
        zip_add_entry(zip, nullptr, "first entry\r\n", "a.txt", nullptr);
        zip_add_entry(zip, nullptr, "second\r\n", "sub/b.txt", nullptr);
        zip_write_directory(zip);
        ASSERT_TRUE(text_saveas(zip, path.c_str()));
        text_free(zip);
    }
    void TearDown() override {
        std::remove(path.c_str());
        EditTest::TearDown();
    }
    static void answer(int64_t code) {
        pf::headless()->modalStep([code] { dlg_end_modal(dlg_modal_owner(), code); }, 20);
    }
};

TEST_F(ZipDialog, OkOpensTheSelectedEntry) {
    HTEXT t = text_newdoc();
    tobj_setstr(t, TP_NAME, path.c_str());
    t->dockind = 10;
    answer(DLG_OK);
    EXPECT_EQ(zip_open_dialog(t), 1);
    EXPECT_EQ(text_string(t), "first entry\r\n");
    EXPECT_EQ(std::string(tobj_getstr(t, TP_NAME)), path + "/a.txt");
    EXPECT_EQ(t->modified, 0u);
    text_free(t);
}

TEST_F(ZipDialog, CancelLeavesTheText) {
    HTEXT t = text_newdoc();
    tobj_setstr(t, TP_NAME, path.c_str());
    t->dockind = 10;
    answer(DLG_CANCEL);
    EXPECT_EQ(zip_open_dialog(t), 0);
    EXPECT_EQ(text_len(t), 0);
    text_free(t);
}

}  // namespace
