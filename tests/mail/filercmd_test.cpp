// The filer's commands on a file manager and a mail client (headless): the questions before
// deleting, orders, two-list mode, folder move mode, opening on an empty list, option toggles
// and the typed-name rule of the box.
#include <gtest/gtest.h>

#include "text/recfield.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "mail/filer.h"
#include "mail/mbx.h"
#include "tests/mail/filerfixture.h"
#include "text/tobj.h"
#include "view/dizaro.h"
#include "tests/openlog.h"

using namespace filertest;

namespace {

// "ファイルを削除しますか？"
const std::string kAskDelete = "\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// "２ウィンドウで実行してください"
const std::string kTwoWindows =
    "\x82Q\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x82\xC5\x8E\xC0\x8Ds\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
// "移動モードを終えました"
const std::string kMoveEnded = "\x88\xDA\x93\xAE\x83\x82\x81[\x83h\x82\xF0\x8FI\x82\xA6\x82\xDC\x82\xB5\x82\xBD";

class FilerCmd : public FilerFixture {};

}  // namespace

TEST_F(FilerCmd, UnknownIdsPassAndTheQuestionsBeforeDeleting) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(filer_command(fw, 12345), 0) << "the frame handles what the filer does not know";
    EXPECT_EQ(filer_command(fw, 762109), 1);
    EXPECT_EQ(filer_command(fw, 940304), 1);
    // Outside the mail client DELETE and the full delete ask first; a cancelled box stops them.
    for (uint32_t cmd : {250829861u, 1097416013u}) {
        boxes.clear();
        EXPECT_EQ(filer_command(fw, cmd), 1);
        ASSERT_EQ(boxes.size(), 1u) << cmd;
        if (cmd == 250829861u) EXPECT_EQ(boxes[0].substr(0, kAskDelete.size()), kAskDelete);
    }
    EXPECT_TRUE(fs::exists(files / "a.txt"));

    FILERWND* mail = open_mail();
    ASSERT_NE(mail, nullptr);
    boxes.clear();
    EXPECT_EQ(filer_command(mail, 250829861), 1);
    EXPECT_TRUE(boxes.empty()) << "the mail client asks nothing";
}

TEST_F(FilerCmd, WindowCommandsRunTheirLaunchLines) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    struct Case {
        uint32_t id;
        const char* calls;
    } const cases[] = {
        {4061020, "frame_open_kind:qkcfg://qkmemo.mem,12\n"},
        {FILER_KIND_FILES, "filer_new_tool:,10513350\n"},
        {788175559, "filer_new_tool:,788175558\n"},
        {309495726, "frame_open_kind:,0\n"},  // any editor: a text frame
    };
    open_refuse(1);  // the requests are only recorded
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        open_calls_clear();
        EXPECT_EQ(filer_command(fw, c.id), 1);
        EXPECT_EQ(std::string(open_calls()), c.calls);
    }
    open_refuse(0);
}

// The file-list orders: each order id goes to the list and, outside the mail client, to the
// settings; 32636593 alternates newest-first and 32870530, anything else going to newest-first.
// The folder-list orders map to their list orders.
TEST_F(FilerCmd, ListAndFolderOrders) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    auto order = [&] { return uint32_t(tobj_getint(fw->list, 906572)); };
    ASSERT_EQ(filer_command(fw, 32848747), 1);
    EXPECT_EQ(order(), 32848747u);
    struct Step {
        uint32_t before, after;
    } steps[] = {{32848747, 32864171}, {32864171, 32870530}, {32870530, 32864171}};
    for (const Step& s : steps) {
        ASSERT_EQ(order(), s.before);
        filer_command(fw, 32636593);
        EXPECT_EQ(order(), s.after);
    }
    HTEXT rec = settings(fw);
    EXPECT_EQ(rec_getint(rec, FKEY_LISTORDER), 32864171);
    text_free(rec);

    struct Folder {
        uint32_t cmd, order;
    } folders[] = {{183645028, 5101250}, {1183110184, 32864171}, {1183165228, 32865700},
                   {1183339108, 32870530}, {1183357047, 1183357047}};
    for (const Folder& f : folders) {
        filer_command(fw, f.cmd);
        EXPECT_EQ(uint32_t(tobj_getint(fw->folders, 906572)), f.order) << f.cmd;
        HTEXT r = settings(fw);
        EXPECT_EQ(rec_getidval(r, FKEY_FOLDERORDER), f.order);
        text_free(r);
    }
}

// Copying to the other list needs two-list mode; turning it off while the second list is active
// keeps that list's folder in the first.
TEST_F(FilerCmd, TwoListMode) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    boxes.clear();
    EXPECT_EQ(filer_command(fw, 207372399), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].substr(0, kTwoWindows.size()), kTwoWindows);
    EXPECT_EQ(filer_other_list(fw), nullptr);

    filer_command(fw, 22873307);
    ASSERT_EQ(filer_has_list2(fw), 1);
    ASSERT_NE(fw->list2, nullptr);
    run_until([&] { return mbx_all_loaded(fw->list2); });
    // The second list opens elsewhere and becomes the active one.
    ASSERT_NE(filer_pane_view(fw, FILER_ID_LIST2), nullptr);
    filer_focus_pane(fw, FILER_ID_LIST2);
    fw->list = fw->list2;
    filer_goto(fw, (files / "sub").c_str());
    run_until([&] { return mbx_all_loaded(fw->list2); });
    EXPECT_EQ(filer_other_list(fw), fw->list1) << "the first list shows an existing folder";
    filer_command(fw, 22873307);
    EXPECT_EQ(filer_has_list2(fw), 0);
    EXPECT_EQ(fw->list, fw->list1);
    EXPECT_EQ(fs::path(folder_of(fw->list1)).lexically_normal(), (files / "sub").lexically_normal());
    EXPECT_NE(fw->list2, nullptr) << "the second list is kept";
}

TEST_F(FilerCmd, FolderMoveModeOnAndOff) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    boxes.clear();
    filer_command(fw, 812289172);
    EXPECT_TRUE(fw->state & FWS_FOLDERMOVE);
    EXPECT_EQ(uint32_t(tobj_getint(fw->folders, 906572)), 1183357047u);
    EXPECT_EQ(boxes.size(), 1u) << "the OK box explains the keys";
    pf::headless()->advance(1600);  // the status line shows once the frame is ready
    mac_drain_queue();
    filer_command(fw, 812289172);
    EXPECT_FALSE(fw->state & FWS_FOLDERMOVE);
    EXPECT_EQ(status(), kMoveEnded);
    EXPECT_EQ(uint32_t(tobj_getint(fw->folders, 906572)), 1183357047u) << "the manual order stays";
}

// OPEN on an empty list: a new item in the month-calendar view, the folder settings otherwise.
TEST_F(FilerCmd, OpenOnAnEmptyList) {
    FILERWND* fw = open_mail();
    ASSERT_NE(fw, nullptr);
    ASSERT_EQ(mbx_line_count(fw->list), 0);
    mac_msg_reset();
    filer_command(fw, FILER_OPEN);
    EXPECT_TRUE(posted(fw->frame, 998446612));
    mac_msg_reset();
    tobj_setint(fw->list, 906572, 5101250);
    filer_command(fw, FILER_OPEN);
    EXPECT_TRUE(posted(fw->frame, 18347));
    mac_msg_reset();
}

// The option toggles keep their state in the list and in the saved options.
TEST_F(FilerCmd, OptionToggles) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    struct Case {
        uint32_t cmd, bit;
    } cases[] = {{5526, FWO_SUBDIRS}, {136704049, FWO_BINARY}, {159932, FWO_TITLES}};
    for (const Case& c : cases) {
        const bool was = tobj_getint(fw->list, c.cmd) != 0;
        filer_command(fw, c.cmd);
        EXPECT_EQ(tobj_getint(fw->list, c.cmd) != 0, !was) << c.cmd;
        HTEXT rec = settings(fw);
        EXPECT_EQ((uint32_t(rec_getint(rec, FKEY_OPTS)) & c.bit) != 0, !was) << c.cmd;
        text_free(rec);
    }
    const bool hidden = fw->state & FWS_NOPREVIEW;
    filer_command(fw, 1345636102);
    EXPECT_EQ((fw->state & FWS_NOPREVIEW) != 0, !hidden);
    HTEXT rec = settings(fw);
    EXPECT_EQ(rec_getint(rec, FKEY_NOPREVIEW) != 0, !hidden);
    text_free(rec);
}

// The box takes the typed name only in save mode, unless a file list with a current item was
// the last focus; closing the owner document leaves the option word as it was.
TEST_F(FilerCmd, TypedNameRuleAndTheOwnerDocument) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    ASSERT_GT(mbx_line_count(fw->list), 0);
    text_rewind(fw->list);
    HTEXT req = rec_new();
    fw->request = req;
    EXPECT_EQ(filer_use_typed_name(fw), 0) << "not in save mode";
    rec_setint(req, OPENDLG_SAVE, 1);
    fw->fieldfocus = FILER_ID_NAME;
    EXPECT_EQ(filer_use_typed_name(fw), 1);
    fw->fieldfocus = FILER_ID_LIST1;
    filer_focus_pane(fw, FILER_ID_LIST1);
    EXPECT_EQ(filer_use_typed_name(fw), 0);
    fw->request = nullptr;
    text_free(req);

    const uint32_t opt = app_option_word();
    HTEXT r2 = rec_new();
    filer_close_owner_doc(r2);
    EXPECT_EQ(app_option_word(), opt);
    text_free(r2);
    EXPECT_EQ(filer_folder_isbase(base.c_str()), 1);
    EXPECT_EQ(filer_folder_isbase(files.c_str()), 0);
}
