// The filer's panes and boxes (headless): the "new" and context menus' texts, the step hint,
// column-heading clicks, the pane keys, the first folder of a box and what OK does in one.
#include <gtest/gtest.h>

#include "text/recfield.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "mail/filer.h"
#include "mail/mbx.h"
#include "mail/mbxline.h"
#include "tests/mail/filerfixture.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/viewkind.h"
#include "view/viewpane.h"
#include "mail/fileritem.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"

using namespace filertest;

namespace {

// "↓を押すと次へ移ります"
const std::string kHintDown = "\x81\xAB\x82\xF0\x89\x9F\x82\xB7\x82\xC6\x8E\x9F\x82\xD6\x88\xDA\x82\xE8\x82\xDC\x82\xB7";
// "ベースフォルダではありません。"
const std::string kNotBase =
    "\x83x\x81[\x83X\x83t\x83H\x83\x8B\x83_\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B";

class FilerPane : public FilerFixture {};

std::string text_of(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

}  // namespace

TEST_F(FilerPane, NewMenuByKindAndRequest) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    HTEXT m = filer_new_menu(fw, 1);
    ASSERT_NE(m, nullptr);
    for (uint32_t id : {720770u, 934118612u, 934118518u, 27902028u, 770380u, 34295404u, 250829861u, 18347u})
        EXPECT_TRUE(menu_find(m, id)) << id;
    EXPECT_FALSE(menu_checked(m, 934118518));
    text_free(m);
    fw->state |= FWS_OPENPV;
    m = filer_new_menu(fw, 0);
    EXPECT_TRUE(menu_checked(m, 934118518)) << "OPENPV follows the state";
    text_free(m);
    fw->state &= ~FWS_OPENPV;
    HTEXT req = rec_new();
    fw->request = req;
    EXPECT_EQ(filer_new_menu(fw, 1), nullptr) << "a box has no new menu";
    fw->request = nullptr;
    text_free(req);

    FILERWND* mail = open_mail();
    ASSERT_NE(mail, nullptr);
    m = filer_new_menu(mail, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(menu_find(m, 566797196)) << "IMPORT without heading";
    EXPECT_TRUE(menu_find(m, 998446612));
    EXPECT_FALSE(menu_find(m, 720770));
    text_free(m);
}

// The step hint shows the key and the direction, and timer 92 clears it after 1,800 ms; a Down
// in the item view within 2,000 ms after the key went up steps to the next item, and at the
// last item says there is none.
TEST_F(FilerPane, StepHint) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    pf::headless()->advance(1600);  // the status line shows once the frame is ready
    mac_drain_queue();
    filer_next_hint(fw, 1);
    EXPECT_NE(fw->hinttime, 0u);
    EXPECT_FALSE(fw->mode & FWM_HINTBACK);
    EXPECT_EQ(status(), kHintDown);
    pf::headless()->advance(1850);
    mac_drain_queue();
    EXPECT_EQ(status(), "");
    filer_next_hint(fw, 0);
    EXPECT_TRUE(fw->mode & FWM_HINTBACK);

    // At the last line: Down after the key was released finds no next item.
    HVIEW iv = filer_item_view(fw);
    ASSERT_NE(iv, nullptr);
    text_gotoend(fw->list);
    filer_next_hint(fw, 1);
    SendMessage(iv->hwnd, WM_KEYUP, VK_DOWN, 0);
    EXPECT_TRUE(fw->mode & FWM_HINTUP);
    EXPECT_EQ(filer_list_cb(iv->hwnd, WM_KEYDOWN, VK_DOWN, 0, fw), 1);
    EXPECT_EQ(fw->hinttime, 0u);
    EXPECT_NE(status().find("\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"), std::string::npos) << status();
}

// Clicks on the date heading alternate newest-first and the default order; the sender heading
// alternates its two orders; the title heading gives 32870530.
TEST_F(FilerPane, HeadingClicks) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    HVIEW lv = filer_pane_view(fw, FILER_ID_LIST1);
    ASSERT_NE(lv, nullptr);
    struct Case {
        uint32_t current;
        int64_t field;
        uint32_t posted;
    } cases[] = {{32870530, 6, 32864171}, {32864171, 6, 32865700}, {0, 5, 32848747},
                 {32848747, 5, 32870928}, {0, 8, 32870530},        {0, 7, 0}};
    for (const Case& c : cases) {
        mac_msg_reset();
        tobj_setint(fw->list, 906572, c.current);
        filer_list_cb(lv->hwnd, WM_VIEWOP, 33968316, c.field, fw);
        const auto got = posted_commands(fw->frame);
        if (c.posted) {
            ASSERT_EQ(got.size(), 1u) << c.field;
            EXPECT_EQ(got[0], c.posted);
        } else {
            EXPECT_TRUE(got.empty());
        }
    }
    mac_msg_reset();
}

TEST_F(FilerPane, PaneKeys) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    HVIEW lv = filer_pane_view(fw, FILER_ID_LIST1), parts = filer_pane_view(fw, FILER_ID_PARTS);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(filer_pane_key(parts, FILER_ID_PARTS, WM_KEYDOWN, VK_DOWN, fw), 0) << "the parts pane takes only Up";
    EXPECT_EQ(filer_pane_key(parts, FILER_ID_PARTS, WM_KEYDOWN, VK_UP, fw), 1);
    // A key without a binding passes on; Escape refreshes.
    EXPECT_EQ(filer_pane_key(lv, FILER_ID_LIST1, WM_KEYDOWN, VK_F1 + 11, fw), 0);
    EXPECT_EQ(filer_pane_key(lv, FILER_ID_LIST1, WM_KEYDOWN, VK_ESCAPE, fw), 1);

}

// A box opened for an owner text inside a mailbox folder lists the folder that holds the mailbox
// folder; a folder request without a folder tree focuses the file list for the folder pane.
TEST_F(FilerPane, BoxFirstFolderAndFocus) {
    fs::create_directories(files / "inbox.mbx");
    HTEXT owner = text_new();
    tobj_setstr(owner, TP_NAME, (files / "inbox.mbx" / "m.txt").c_str());
    HTEXT req = rec_new();
    rec_setint(req, OPENDLG_KIND, OPENDLG_OPEN);
    rec_sethtext(req, OPENDLG_OWNER_TEXT, owner);
    FILERWND* fw = filer_open_box(1, req, 0, 0);
    ASSERT_NE(fw, nullptr);
    opened.push_back(fw->frame);
    filer_box_first_load(fw);
    run_until([&] { return mbx_all_loaded(fw->list); });
    EXPECT_EQ(fs::path(folder_of(fw->list)).lexically_normal(), files.lexically_normal());
    EXPECT_EQ(filer_is_file_dialog(fw), 1);
    EXPECT_EQ(filer_is_special_box(fw), 0);
    DestroyWindow(fw->frame);
    text_free(req);
    text_free(owner);

    HTEXT freq = rec_new();
    rec_setint(freq, OPENDLG_KIND, FILER_REQ_FOLDER);
    rec_setint(freq, FILER_REQ_NOFOLDERS, 1);
    rec_settext(freq, FILER_REQ_FOLDER, files.c_str());
    fw = filer_open_box(1, freq, 0, 0);
    ASSERT_NE(fw, nullptr);
    opened.push_back(fw->frame);
    EXPECT_EQ(fw->folders, nullptr);
    dlg_show(fw->frame);
    EXPECT_EQ(filer_focus_pane(fw, FILER_ID_FOLDERS), FILER_ID_LIST1);
    DestroyWindow(fw->frame);
    text_free(freq);
}

// OK in a box: a typed name resolves against the current item's folder (a folder opens and the
// box stays, a file is the answer); the base-folder request refuses a folder that is no base.
TEST_F(FilerPane, ConfirmTypedNamesAndBaseFolders) {
    fs::create_directories(root / "home" / "Desktop");
    HTEXT req = rec_new();
    rec_setint(req, OPENDLG_KIND, OPENDLG_CHOSEN);
    rec_setint(req, OPENDLG_SAVE, 1);
    rec_settext(req, OPENDLG_PROPOSED, (files / "a.txt").c_str());
    rec_setint(req, 1157821904, 1);
    FILERWND* fw = filer_open_box(1, req, 0, 0);
    ASSERT_NE(fw, nullptr);
    opened.push_back(fw->frame);
    filer_box_first_load(fw);
    // The list shows the fixed folders first (the Desktop among them once it exists): only the
    // proposed name's folder, loaded, is the one typed names resolve against.
    const auto in_files = [&] {
        std::string f = folder_of(fw->list);
        while (f.size() > 1 && f.back() == '/') f.pop_back();
        return fs::path(f).lexically_normal() == files.lexically_normal();
    };
    const auto listed = [&] { return in_files() && mbx_all_loaded(fw->list) && mbx_line_count(fw->list) > 0; };
    run_until(listed);
    ASSERT_TRUE(in_files()) << folder_of(fw->list);
    ASSERT_GT(mbx_line_count(fw->list), 0) << folder_of(fw->list);
    text_rewind(fw->list);
    HVIEW name = filer_pane_view(fw, FILER_ID_NAME);
    ASSERT_NE(name, nullptr);
    struct Case {
        const char* typed;
        int result;
        const char* chosen;  // the file answered, or null
    } cases[] = {{"new.txt", 1, "new.txt"}, {"b.txt", 1, "b.txt"}, {"sub", 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A loaded machine may still be loading the list again: names resolve against its lines.
        run_until(listed);
        text_empty0(name->text);
        text_addstr(name->text, c.typed);
        rec_delete(req, OPENDLG_CHOSEN);
        text_rewind(fw->list);
        fw->fieldfocus = FILER_ID_NAME;
        EXPECT_EQ(filer_confirm(fw), c.result);
        const char* got = rec_gettext(req, OPENDLG_CHOSEN);
        if (c.chosen) {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(fs::path(std::string(got, strcspn(got, "\r\n"))), files / c.chosen);
        } else {
            EXPECT_EQ(got, nullptr);
            run_until([&] { return mbx_all_loaded(fw->list); });
            EXPECT_EQ(fs::path(folder_of(fw->list)).lexically_normal(), (files / "sub").lexically_normal());
        }
    }
    DestroyWindow(fw->frame);
    text_free(req);

    HTEXT breq = rec_new();
    rec_setint(breq, OPENDLG_KIND, FILER_REQ_BASE);
    rec_settext(breq, FILER_REQ_FOLDER, files.c_str());
    fw = filer_open_box(1, breq, 0, 0);
    ASSERT_NE(fw, nullptr);
    opened.push_back(fw->frame);
    filer_box_first_load(fw);
    run_until([&] { return mbx_all_loaded(fw->folders); });
    boxes.clear();
    EXPECT_EQ(filer_confirm(fw), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].substr(0, kNotBase.size()), kNotBase);
    DestroyWindow(fw->frame);
    text_free(breq);
}

// The splitters' drag ranges: the item view's across the container with the preview on the
// right, else down it (only to its top in editing mode); the folder pane's across it.
TEST_F(FilerPane, LayoutRangesByPlacementAndMode) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    HVIEW item = filer_pane_view(fw, FILER_ID_PREVIEW), folders = filer_pane_view(fw, FILER_ID_FOLDERS);
    ASSERT_TRUE(item && folders);
    RECT rc{};
    GetWindowRect(fw->panes, &rc);
    ASSERT_LT(rc.top, rc.bottom);
    struct Case {
        bool right, edit;
        int32_t x0, x1, y0, y1;
    } cases[] = {{false, false, 0, 0, rc.top, rc.bottom},
                 {false, true, 0, 0, rc.top, rc.top},
                 {true, false, rc.left, rc.right, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << c.edit);
        fw->opts = c.right ? fw->opts | FWO_PVR : fw->opts & ~uint32_t(FWO_PVR);
        fw->mode = c.edit ? fw->mode | FWM_EDITING : fw->mode & uint16_t(~FWM_EDITING);
        filer_layout_panes(fw, 1);
        const int64_t got[] = {view_pane_get_info(item, VI_RANGE_XFIRST), view_pane_get_info(item, VI_RANGE_XLAST),
                               view_pane_get_info(item, VI_RANGE_YFIRST), view_pane_get_info(item, VI_RANGE_YLAST)};
        EXPECT_EQ(got[0], c.x0);
        EXPECT_EQ(got[1], c.x1);
        EXPECT_EQ(got[2], c.y0);
        EXPECT_EQ(got[3], c.y1);
        EXPECT_EQ(view_pane_get_info(folders, VI_RANGE_XFIRST), rc.left);
        EXPECT_EQ(view_pane_get_info(folders, VI_RANGE_XLAST), rc.right);
    }
    fw->mode &= uint16_t(~FWM_EDITING);
}

// Laying the frame out sends it a size message, which arms the layout timer again: once the
// panes stand where they belong, an idle filer stops laying itself out.
static int64_t count_sizes(HWND, uint32_t msg, uint64_t, int64_t, void* data) {
    if (msg == WM_SIZE) ++*static_cast<int*>(data);
    return 0;
}

TEST_F(FilerPane, AnIdleFilerStopsLayingItselfOut) {
    FILERWND* fw = open_files();
    ASSERT_NE(fw, nullptr);
    int sizes = 0;
    ASSERT_TRUE(win_hook_add(fw->frame, count_sizes, &sizes));
    SendMessage(fw->frame, WM_SIZE, 0, 0);
    for (int i = 0; i < 50; i++) pf::headless()->advance(10), mac_drain_queue();
    const int settled = sizes;
    EXPECT_LE(settled, 3);
    for (int i = 0; i < 100; i++) pf::headless()->advance(10), mac_drain_queue();
    EXPECT_EQ(sizes, settled);
    win_hook_remove(fw->frame, count_sizes, &sizes);
}

// The special boxes answer through their own button rows: "load" in the auto-save box (the
// default) and the trash, OK in the memo box; a file dialog has none of theirs, and its menu
// shows the keys.
TEST_F(FilerPane, ButtonRowsOfTheBoxes) {
    struct Case {
        uint32_t kind;
        const char* first;  // the row's first button, null for no row
    } cases[] = {{FILER_REQ_ASAVE, "LOAD(b)\t"}, {FILER_REQ_TRASH, "LOAD\t"}, {FILER_REQ_MEMO, "OK(b)\t"},
                 {OPENDLG_OPEN, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HTEXT req = rec_new();
        rec_setint(req, OPENDLG_KIND, int32_t(c.kind));
        rec_settext(req, FILER_REQ_FOLDER, files.c_str());
        FILERWND* fw = filer_open_box(1, req, 0, 0);
        ASSERT_NE(fw, nullptr);
        opened.push_back(fw->frame);
        filer_box_first_load(fw);
        filer_box_start(fw);
        HWND row = GetDlgItem(fw->frame, 30006);
        if (!c.first) {
            EXPECT_EQ(row, nullptr);
            // The menu of a file dialog shows the key of each command beside it.
            const std::string menu = text_of(dlg_get_text(fw->frame, DLG_KEY_LIST));
            const size_t open = menu.find("OPEN\t");
            ASSERT_NE(open, std::string::npos) << menu;
            const std::string line = menu.substr(open, menu.find('\n', open) - open);
            EXPECT_NE(line.find('\x07'), std::string::npos) << line;
            // It is a menu bar of titles, as the frame's, not a view of its raw lines.
            HWND bar = GetDlgItem(fw->frame, ID_MENUBAR);
            ASSERT_TRUE(bar && bar->view);
            const uint32_t kind = uint32_t(bar->view->kind);  // the layout makes a menu the bar kind
            EXPECT_TRUE(kind == VIEWKIND_MENU || kind == VIEWKIND_MENUBAR) << kind;
            EXPECT_EQ(bar->view->role, 23);
            EXPECT_EQ(menu.rfind(".", 0), 0u) << menu;
            EXPECT_NE(menu.find("\nTRASH\t"), std::string::npos) << "the trash opens from the menu";
        } else {
            ASSERT_TRUE(row && row->view);
            EXPECT_EQ(text_of(row->view->text).rfind(c.first, 0), 0u) << text_of(row->view->text);
        }
        DestroyWindow(fw->frame);
        mac_drain_queue();
        text_free(req);
    }
}
