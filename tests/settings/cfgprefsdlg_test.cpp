// The preferences dialog on the headless backend with scripted steps, in a temporary
// configuration folder: what it shows, Cancel writing nothing, OK saving the copy and applying
// the settings, the dependent items of the list's hook, the editors it routes to, and the long
// text editor's round trip through the frame layer.
#include "settings/cfgprefsdlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "frame/framemenu.h"
#include "frame/setup.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/focus.h"
#include "host/key.h"
#include "host/wnd.h"
#include "text/textline.h"
#include "platform/headless.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "tests/base/cfgfixture.h"
#include "tests/base/tmphome.h"
#include "text/save.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "ui/prefilter.h"
#include "ui/livefixture.h"
#include "ui/propdlg.h"
#include "ui/proplist.h"
#include "view/dizaro.h"
#include "tests/openlog.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

HWND part(int id) {
    HWND d = dlg_modal_owner();
    HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
    return pane ? GetDlgItem(pane, id) : nullptr;
}
HVIEW list() {
    HWND l = part(PROPDLG_ID_LIST);
    return l ? l->view : nullptr;
}

// The line of the item key (its second field), without its line end; empty when none.
std::string item_line(HVIEW v, const char* key) {
    const std::string all = str(v ? v->text : nullptr);
    const std::string needle = std::string("\t") + key + "\t";
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        std::string line = all.substr(at, (e == std::string::npos ? all.size() : e) - at);
        if (line.find(needle) != std::string::npos && line[0] != '.') return line;
        at = e == std::string::npos ? all.size() : e + 1;
    }
    return {};
}
// Scripted steps inside the dialog's modal loop.
void step(std::function<void()> action) { pf::headless()->modalStep(std::move(action), 20); }
void key(const char* k) {
    step([k] { EXPECT_TRUE(pf::headless()->key(k)) << k; });
}
void button(uint32_t id) {
    step([id] { EXPECT_TRUE(dlg_end_modal(dlg_modal_owner(), id)); });
}

bool disabled(HVIEW v, const char* key) { return item_line(v, key).find("able:0") != std::string::npos; }

class PrefsDialogTest : public LiveUiTest {
protected:
    fs::path root;
    HWND main = nullptr;
    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("prefs");
        ASSERT_FALSE(root.empty());
        win_internet_reset(0);
        app_apply_settings_clear();
        main = frame();
        SetWindowPos(main, nullptr, 0, 0, 800, 600, SWP_NOZORDER);
        ShowWindow(main, 5);
    }
    void TearDown() override {
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        win_internet_reset(-1);
        win_prefilter_keyinput = 0;  // the scripted keys leave their mark on the key state
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    fs::path sysfile() {
        HTEXT sys = cfg_sys_record();
        fs::path p = sys && sys->filename ? fs::path(sys->filename) : fs::path();
        text_free(sys);
        return p;
    }
    // The system record with a field set and saved, as a previous session left it.
    // The "system" program settings, where dialogs keep their placement.
    std::string prog_settings() {
        for (auto& e : fs::recursive_directory_iterator(root))
            if (e.path().filename() == "idprop.cfg") return slurp(e.path());
        return "<none>";
    }
    void preset(uint32_t key, int32_t value) {
        HTEXT sys = cfg_sys_record();
        rec_setint(sys, key, value);
        text_save(sys);
        text_free(sys);
    }
};

TEST_F(PrefsDialogTest, ShowsItsPartsAndCancelWritesNothing) {
    preset(14461, 30146);
    const std::string before = slurp(sysfile());
    std::string title, okrow, widerow, toc, items;
    uint32_t current = 0;
    step([&] {
        for (const pf::WindowRecord& w : pf::headless()->windows())
            if (w.visible && w.order == 0) title = w.title;
        HWND r = part(DLG_ID_OKROW), wide = part(DLG_ID_OKROW_WIDE), t = part(PREFS_ID_TOC);
        okrow = r && r->view ? str(r->view->text) : "<none>";
        widerow = wide && wide->view ? str(wide->view->text) : "<none>";
        toc = t && t->view ? str(t->view->text) : "<none>";
        items = list() ? str(list()->text) : "<none>";
        current = list() ? uint32_t(prop_cur_int(list(), PROPK_ID)) : 0;
    });
    key("Escape");
    EXPECT_EQ(cfg_prefs_dialog(14461), 0);
    EXPECT_EQ(title, "環境設定");
    EXPECT_EQ(current, 14461u);
    EXPECT_NE(okrow.find("open\t\x8AJ\x82\xAD(&O) >>\n"), std::string::npos) << okrow;  // 開く(&O) >>
    EXPECT_EQ(okrow.rfind("OK(b)\tOK\n", 0), 0u) << okrow;
    EXPECT_NE(widerow.find("KIND\t"), std::string::npos) << widerow;
    EXPECT_NE(widerow.find("--\nFILTER\t"), std::string::npos) << widerow;
    // The headings of the list, the built-in sections last.
    EXPECT_NE(toc.find(".\x83L\x81[\x82\xC6\x83}\x83" "E\x83X\r\n"), std::string::npos) << toc;  // .キーとマウス
    EXPECT_NE(items.find(".\x83_\x83" "C\x83\x84\x83\x8B\x83" "A\x83" "b\x83v\x90\xDA\x91\xB1\n"), std::string::npos);
    EXPECT_NE(items.find("check\tSPEAK\t"), std::string::npos);
    EXPECT_EQ(slurp(sysfile()), before);
    EXPECT_EQ(app_apply_settings_count(), 0);
}

TEST_F(PrefsDialogTest, WithoutInternetFeaturesThereIsNoDialUpSection) {
    win_internet_reset(1);
    std::string items;
    step([&] { items = list() ? str(list()->text) : "<none>"; });
    key("Escape");
    EXPECT_EQ(cfg_prefs_dialog(0), 0);
    EXPECT_EQ(items.find("\tRAS\t"), std::string::npos);
    EXPECT_NE(items.find("check\tSPEAK\t"), std::string::npos);
}

TEST_F(PrefsDialogTest, OkSavesTheCopyAndAppliesEvenUnchanged) {
    preset(14461, 30146);
    step([] {
        HVIEW l = list();
        ASSERT_TRUE(l);
        ASSERT_TRUE(prop_goto_item(l, 14461));
        prop_cur_set(l, PROPK_VALUE, reinterpret_cast<intptr_t>("9006031"));  // as the choice stores Emacs
    });
    button(DLG_OK);
    EXPECT_EQ(cfg_prefs_dialog(14461), 1);
    EXPECT_EQ(app_apply_settings_count(), 1);
    EXPECT_EQ(cfg_prefs.key, 9006031u);  // the packed "emacs", read back by the applied settings
    cfg_cleanup();  // the file itself holds it
    EXPECT_EQ(cfg_sys_int(14461), 9006031);

    // OK on an unchanged list saves and applies again.
    const std::string before = slurp(sysfile());
    button(DLG_OK);
    EXPECT_EQ(cfg_prefs_dialog(14461), 1);
    EXPECT_EQ(app_apply_settings_count(), 2);
    EXPECT_EQ(cfg_sys_int(14461), 9006031);
    EXPECT_FALSE(before.empty());
}

// The dialog keeps its place in the "system" program settings once confirmed, and comes back
// there; cancelled, it stores none.
TEST_F(PrefsDialogTest, ThePlacementIsKeptAfterOk) {
    auto rect_now = [](RECT* r) {
        step([r] { ASSERT_TRUE(GetWindowRect(dlg_modal_owner(), r)); });
    };
    RECT first{}, moved{}, again{};
    rect_now(&first);
    step([] {
        RECT to{40, 30, 640, 450};
        frame_set_rect(dlg_modal_owner(), &to);
    });
    key("Escape");
    EXPECT_EQ(cfg_prefs_dialog(0), 0);
    EXPECT_EQ(prog_settings(), "<none>");

    step([] {
        RECT to{40, 30, 640, 450};
        frame_set_rect(dlg_modal_owner(), &to);
    });
    rect_now(&moved);
    button(DLG_OK);
    EXPECT_EQ(cfg_prefs_dialog(0), 1);
    char name[16];
    EXPECT_NE(prog_settings().find(std::string(id_name(PREFS_PLACE, name)) + ": "), std::string::npos)
        << prog_settings();

    rect_now(&again);
    key("Escape");
    EXPECT_EQ(cfg_prefs_dialog(0), 0);
    EXPECT_NE(first.left, moved.left);  // the move was a real one
    EXPECT_EQ(again.left, moved.left);
    EXPECT_EQ(again.top, moved.top);
    EXPECT_EQ(again.right, moved.right);
    EXPECT_EQ(again.bottom, moved.bottom);
}

// Return on a heading of the contents moves the list to that heading's first item.
TEST_F(PrefsDialogTest, TheContentsMoveTheList) {
    uint32_t current = 0;
    bool focused = false;
    step([&] {
        HWND t = part(PREFS_ID_TOC);
        ASSERT_TRUE(t && t->view);
        text_rewind(t->view->text);
        text_linedown(t->view->text);  // the second heading: ".カーソルとスクロール"
        caret_sync(t->view);
        SendMessage(t, WM_KEYDOWN, VK_RETURN, 0);
        current = uint32_t(prop_cur_int(list(), PROPK_ID));
        focused = GetFocus() == list()->hwnd;
    });
    key("Escape");
    EXPECT_EQ(cfg_prefs_dialog(14461), 0);
    EXPECT_EQ(current, id_pack("SCRLOW"));
    EXPECT_TRUE(focused);
}

// A changed speech switch is saved at once and told to take effect after every window closes.
TEST_F(PrefsDialogTest, ChangedSpeechIsSavedAndExplained) {
    std::vector<std::string> shown;
    msgbox_capture(&shown);
    step([] {
        HVIEW l = list();
        ASSERT_TRUE(l);
        ASSERT_TRUE(prop_set_int(l, PREFS_SPEECH, 1));
    });
    button(DLG_OK);
    EXPECT_EQ(cfg_prefs_dialog(0), 1);
    button(DLG_OK);  // unchanged now: no message
    EXPECT_EQ(cfg_prefs_dialog(0), 1);
    msgbox_capture(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("\x89\xB9\x90\xBA\x89\xBB\x82\xCC", 0), 0u);  // 音声化の...
    // The speech program is not registered: every opening starts from 0 again.
    EXPECT_EQ(cfg_sys_int(PREFS_SPEECH), 0);
}

// "開く" confirms, saves, then opens the saved file.
TEST_F(PrefsDialogTest, OpenSavesFirstThenOpensTheFile) {
    open_refuse(1);
    open_calls_clear();
    button(PREFS_OPEN);
    EXPECT_EQ(cfg_prefs_dialog(0), 1);
    open_refuse(0);
    const fs::path file = sysfile();
    EXPECT_TRUE(fs::exists(file));
    EXPECT_NE(std::string(open_calls()).find(file.filename().string()), std::string::npos) << open_calls();
    EXPECT_EQ(app_apply_settings_count(), 1);
}

// The dependent items follow their switch when the list is filled and when it changes.
TEST_F(PrefsDialogTest, DependentItemsFollowTheirSwitches) {
    preset(32212604, 0);     // SFONT off: the interface font greyed
    preset(1159653475, 1);   // SFONLS on
    preset(122766964, 2);    // BACKUP without bit 0: no backup folder
    struct SEEN {
        bool font, fonth, fonls, bakdir;
    } first{}, after{};
    auto look = [](SEEN* s) {
        HVIEW l = list();
        ASSERT_TRUE(l);
        *s = {disabled(l, "FONT"), disabled(l, "FONTH"), disabled(l, "FONLS"), disabled(l, "BAKDIR")};
    };
    step([&] { look(&first); });
    // The user ticks SFONT: the change notice names the current item.
    step([] {
        HVIEW l = list();
        ASSERT_TRUE(prop_goto_item(l, 32212604));
        prop_set_int(l, 32212604, 1);
        prop_post_cmd(l, PROPEV_CHANGED);
    });
    step([&] { look(&after); });
    key("Escape");
    EXPECT_EQ(cfg_prefs_dialog(0), 0);
    EXPECT_TRUE(first.font);
    EXPECT_TRUE(first.fonth);
    EXPECT_FALSE(first.fonls);
    EXPECT_TRUE(first.bakdir);
    EXPECT_FALSE(after.font);
    EXPECT_FALSE(after.fonth);
    EXPECT_TRUE(after.bakdir);  // only the changed key's rule ran
}

// The list asks for the editor of its current item: the key-assignment set's editor gets the
// set's value; a long text goes through the frame layer's editor.
TEST_F(PrefsDialogTest, ReferenceNoticesReachTheirEditors) {
    preset(14461, 9006031);
    std::vector<std::pair<uint64_t, int64_t>> posted;
    auto record = [](HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) -> int64_t {
        if (msg == WM_ASYNCNOTIFY) static_cast<std::vector<std::pair<uint64_t, int64_t>>*>(data)->emplace_back(wp, lp);
        return 0;
    };
    step([&] {
        HVIEW l = list();
        ASSERT_TRUE(l);
        win_hook_add(l->hwnd, record, &posted);
        ASSERT_TRUE(prop_goto_item(l, 14461));
        SendMessage(l->hwnd, WM_PROPCMD, PROPEV_REFERENCE, 0);
        ASSERT_TRUE(prop_goto_item(l, 436938));
        SendMessage(l->hwnd, WM_PROPCMD, PROPEV_REFERENCE, 0);
    });
    key("Escape");
    EXPECT_EQ(cfg_prefs_dialog(0), 0);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], std::make_pair(uint64_t(PREFS_NOTE_KEYS), int64_t(9006031)));
    EXPECT_EQ(posted[1], std::make_pair(uint64_t(PREFS_NOTE_KEYS), int64_t(29078825)));
}

TEST_F(PrefsDialogTest, LongTextRoundTripsThroughTheFrameEditor) {
    HTEXT sys = cfg_sys_record();
    rec_settext(sys, PREFS_EDIT_TEXT, "old");
    text_free(sys);
    struct EDITOR {
        int64_t answer;
        std::string seen, seenkey;
    } ed{2, {}, {}};
    auto editor = [](HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) -> int64_t {
        auto* e = static_cast<EDITOR*>(data);
        if (msg != WM_ASYNCNOTIFY || wp != PREFS_EDIT_TEXT) return 0;
        HTEXT work = reinterpret_cast<HTEXT>(lp);
        const char* p = rec_gettext(work, PREFS_WORK_TEXT);
        e->seen = p ? std::string(p, strcspn(p, "\r\n")) : "<none>";
        e->seenkey = std::to_string(rec_getint(work, PREFS_WORK_KEY));
        if (e->answer == 2) rec_settext(work, PREFS_WORK_TEXT, "new text");
        return e->answer;
    };
    win_hook_add(main, editor, &ed);
    // Without a list: the system record's field, saved to its file.
    EXPECT_EQ(cfg_env_edit_text(PREFS_EDIT_TEXT, main, nullptr), 1);
    EXPECT_EQ(ed.seen, "old");
    EXPECT_EQ(ed.seenkey, std::to_string(PREFS_EDIT_TEXT));
    cfg_cleanup();
    HTEXT again = cfg_sys_record();
    const char* v = rec_gettext(again, PREFS_EDIT_TEXT);
    EXPECT_EQ(v ? std::string(v, strcspn(v, "\r\n")) : "<none>", "new text");
    text_free(again);
    // Any other answer changes nothing.
    ed.answer = 1;
    EXPECT_EQ(cfg_env_edit_text(PREFS_EDIT_TEXT, main, nullptr), 0);
    EXPECT_EQ(ed.seen, "new text");
}

}  // namespace
