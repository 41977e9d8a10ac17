// The long-text editor a view window runs for WM_ASYNCNOTIFY 1225210074: the value it shows and
// hands back, OK keeping an edit and Escape dropping it, and the preferences dialog, the
// application command and the bars menu reaching it for the program lists.
#include "frame/longtext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "base/mem.h"
#include "text/recfield.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameapp.h"
#include "frame/frameopen.h"
#include "frame/setup.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/cfgprefsdlg.h"
#include "settings/cfgsys.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framelayout.h"
#include "ui/framerec.h"
#include "ui/livefixture.h"
#include "ui/prefilter.h"
#include "ui/propdlg.h"
#include "ui/proplist.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"
#include "tests/base/tmphome.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

void step(std::function<void()> action) { pf::headless()->modalStep(std::move(action), 20); }
void keys(std::initializer_list<const char*> specs) {
    for (const char* k : specs) step([k] { EXPECT_TRUE(pf::headless()->key(k)) << k; });
}
void type(const std::string& chars) {
    for (char c : chars) {
        const std::string s = c == ' ' ? std::string("space") : std::string(1, c);
        step([s] { EXPECT_TRUE(pf::headless()->key(s)) << s; });
    }
}
// The editor's field in the innermost dialog, or null.
HVIEW field() {
    HWND d = dlg_modal_owner();
    HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
    HWND f = pane ? GetDlgItem(pane, LONGTEXT_ID_FIELD) : nullptr;
    return f ? f->view : nullptr;
}
std::string field_text(HTEXT rec) {
    const char* p = rec_gettext(rec, LONGTEXT_FIELD);
    return p ? std::string(p, strcspn(p, "\r\n")) : "<none>";
}

class LongTextTest : public LiveUiTest {
protected:
    fs::path root;
    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("longtext");
        ASSERT_FALSE(root.empty());
        app_apply_settings_clear();
    }
    void TearDown() override {
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        win_prefilter_keyinput = 0;
        for (int i = 0; editframe_list && i < 100; i++) DestroyWindow(editframe_list->window);
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    // A document frame on a file of the temporary folder; its current view.
    HVIEW document() {
        const fs::path p = root / "a.txt";
        FILE* f = fopen(p.c_str(), "wb");
        if (f) fclose(f);
        HWND w = frame_open_text(p.c_str(), 0, nullptr, nullptr);
        HWND bar = w ? GetDlgItem(frame_active_split(w), ID_TABBAR) : nullptr;
        HWND tab = bar && tabbar_info(bar) ? tabbar_info(bar)->current : nullptr;
        mac_drain_queue();  // the new tab takes the focus by a posted notice
        return tab ? tab_view(tab) : nullptr;
    }
    static void store(uint32_t key, const char* value) {
        HTEXT sys = cfg_sys_record();
        rec_settext(sys, key, value);
        text_save(sys);
        text_free(sys);
    }
    // The value as the system record's file holds it.
    static std::string stored(uint32_t key) {
        cfg_cleanup();
        HTEXT s = cfg_sys_record();
        const char* p = rec_gettext(s, key);
        std::string out = p ? std::string(p, strcspn(p, "\r\n")) : "<none>";
        text_free(s);
        return out;
    }
};

TEST(LongTextValue, LineBreaksBecomeBlanksAndNothingElseChanges) {
    const struct {
        const char* edited;
        const char* value;
    } cases[] = {
        {"icon fname ime", "icon fname ime"},
        {"", ""},
        {"a\nb", "a b"},
        {"a\r\nb", "a b"},
        {"a\rb\n", "a b "},
        {"a\n\nb", "a  b"},
        {"\x83\x5C\x95\\ \x82\xA0", "\x83\x5C\x95\\ \x82\xA0"},  // double-byte characters with a 0x5C second byte
    };
    for (const auto& c : cases) EXPECT_EQ(longtext_value(c.edited), c.value) << c.edited;
    EXPECT_NE(longtext_title(1225211906), longtext_title(1225203914));
    EXPECT_EQ(longtext_title(4711), longtext_title(4712));
}

// A view window answers the event with the editor: 2 and the edit after OK, 1 and the record
// untouched after Escape.
TEST_F(LongTextTest, AViewRunsTheEditorOnTheWorkRecord) {
    HVIEW v = document();
    ASSERT_NE(v, nullptr);
    HTEXT work = rec_new();
    rec_settext(work, LONGTEXT_FIELD, "icon fname ime prekey fedit insovr locate curch chcode lfcode pagevz viewsw");
    rec_setint(work, LONGTEXT_KEY, 1225211906);
    std::string title, shown;
    int wrap = -1, focused = 0;
    step([&] {
        HVIEW f = field();
        ASSERT_NE(f, nullptr);
        char* t = win_text_dup(dlg_modal_owner());
        title = t ? t : "";
        mem_free(t);
        shown = text_string(f->text);
        wrap = view_setting_int(f, VSET_WRAPMODE);
        focused = GetFocus() == f->hwnd;
    });
    type(" zoom");
    keys({"Return"});
    EXPECT_EQ(SendMessage(v->hwnd, WM_ASYNCNOTIFY, LONGTEXT_EVENT, reinterpret_cast<int64_t>(work)), 2);
    EXPECT_EQ(title, longtext_title(1225211906));
    EXPECT_EQ(shown, "icon fname ime prekey fedit insovr locate curch chcode lfcode pagevz viewsw");
    EXPECT_EQ(wrap, 2);
    EXPECT_TRUE(focused);
    EXPECT_EQ(field_text(work), "icon fname ime prekey fedit insovr locate curch chcode lfcode pagevz viewsw zoom");

    type("junk");
    keys({"Escape"});
    EXPECT_EQ(SendMessage(v->hwnd, WM_ASYNCNOTIFY, LONGTEXT_EVENT, reinterpret_cast<int64_t>(work)), 1);
    EXPECT_EQ(field_text(work), "icon fname ime prekey fedit insovr locate curch chcode lfcode pagevz viewsw zoom");
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    text_free(work);
}

// The application command and the bars menu edit the system record's value through the focus
// view; the settings are applied again except for the toolbar's program words.
TEST_F(LongTextTest, ProgramListsFromTheFrameCommandsAndTheBarsMenu) {
    HVIEW v = document();
    ASSERT_NE(v, nullptr);
    EDITFRAME* f = frame_find(win_get_toplevel(v->hwnd));
    ASSERT_NE(f, nullptr);
    SetFocus(v->hwnd);
    const struct {
        const char* name;
        uint32_t key;
        bool bars;
        bool ok;
        const char* after;
        int applied;
    } cases[] = {
        {"menu programs, command, OK", 1225203914, false, true, "PROGA X", 1},
        {"menu programs, command, cancel", 1225203914, false, false, "PROGA", 0},
        {"status items, bars menu, OK", 1225211906, true, true, "PROGA X", 1},
        {"toolbar words, bars menu, OK", 1225212914, true, true, "PROGA X", 0},
        {"toolbar words, bars menu, cancel", 1225212914, true, false, "PROGA", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.key, "PROGA");
        app_apply_settings_clear();
        type(" X");
        keys({c.ok ? "Return" : "Escape"});
        if (c.bars) frame_bars_choice(f->window, c.key);
        else EXPECT_EQ(frame_app_cmd(f, c.key, 0), 1);
        EXPECT_EQ(stored(c.key), c.after);
        EXPECT_EQ(app_apply_settings_count(), c.applied);
        SetFocus(v->hwnd);
    }
}

// In the preferences the status-line items open the editor from their item (Right); the edit
// reaches the system record only when both dialogs are confirmed.
TEST_F(LongTextTest, PreferencesKeepTheEditAfterOKAndDropItAfterCancel) {
    HWND main = frame();
    SetWindowPos(main, nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    ShowWindow(main, 5);
    store(1225211906, "icon fname");
    for (const char* outer : {"Escape", "Return"}) {
        SCOPED_TRACE(outer);
        step([] {
            HWND d = dlg_modal_owner();
            HWND l = d ? GetDlgItem(GetDlgItem(d, ID_TEXTPANE), PROPDLG_ID_LIST) : nullptr;
            ASSERT_TRUE(l && l->view);
            ASSERT_TRUE(prop_goto_item(l->view, 1225211906));
            SetFocus(l);
        });
        keys({"alt+Right"});  // a typed item opens its editor with Option; its loop takes the next steps
        type(" ime");
        keys({"Return"});
        keys({outer});
        cfg_prefs_dialog(1225211906);
        EXPECT_EQ(stored(1225211906), std::string(outer) == "Return" ? "icon fname ime" : "icon fname");
    }
}

}  // namespace
