// Frame lookups on hand-made frames: marked tabs by every mode over split panes, the tab of a
// file by exact name, the reusable empty tab, the notice to every frame, and the big-file
// dialog's dependent items on a real property-list view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/id.h"
#include "frame/framelookup.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "tests/frame/framelistfixture.h"
#include "text/textadd.h"
#include "ui/hooks.h"
#include "ui/menu.h"
#include "ui/proplist.h"
#include "view/viewwnd.h"

using namespace frametest;

namespace {

class FrameLookup : public FrameListTest {
protected:
    static void mark(HWND tab, bool on = true) {
        HTEXT t = text_of(tab);
        if (on) t->b32 |= TEXT_TAB_MARK;
        else t->b32 &= ~TEXT_TAB_MARK;
    }
    static void activate(EDITFRAME* f, HWND tab) {
        HWND tb = GetDlgItem(f->window, ID_TABBAR);
        SendMessage(tb, WM_DOCOMMAND, TB_ACTIVATE, uint32_t(GetWindowLong(tab, GWL_ID)));
    }
};

TEST_F(FrameLookup, MarkedTabsByMode) {
    EDITFRAME* f = make_frame();
    std::vector<HWND> t;
    for (int i = 0; i < 4; i++) t.push_back(add_tab(f, 0, dir + "/m" + std::to_string(i) + ".txt"));
    HWND side = add_tab(f, 1, dir + "/side.txt");  // split pane 30021 comes after the frame's own tabs

    for (uint32_t mode : {MARKED_FIRST, MARKED_LAST, MARKED_FROM_ACTIVE, MARKED_BEFORE_ACTIVE})
        EXPECT_EQ(frame_find_marked_tab(f, mode), nullptr) << "nothing marked, mode " << mode;

    mark(t[0]);
    mark(t[2]);
    struct Case {
        int active;
        uint32_t mode;
        HWND want;
    } cases[] = {
        {2, MARKED_FIRST, t[0]},         {2, MARKED_LAST, t[2]},
        {2, MARKED_FROM_ACTIVE, t[2]},   // the active tab itself counts
        {2, MARKED_BEFORE_ACTIVE, t[0]}, {3, MARKED_FROM_ACTIVE, nullptr},
        {3, MARKED_BEFORE_ACTIVE, t[2]}, {0, MARKED_BEFORE_ACTIVE, nullptr},
        {1, MARKED_FROM_ACTIVE, t[2]},   {2, 12345, nullptr},
    };
    for (const Case& c : cases) {
        activate(f, t[size_t(c.active)]);
        EXPECT_EQ(frame_find_marked_tab(f, c.mode), c.want) << "active " << c.active << " mode " << c.mode;
    }
    mark(side);
    EXPECT_EQ(frame_find_marked_tab(f, MARKED_LAST), side);
    activate(f, t[3]);
    EXPECT_EQ(frame_find_marked_tab(f, MARKED_FROM_ACTIVE), side);
    EXPECT_EQ(frame_find_marked_tab(nullptr, MARKED_FIRST), nullptr);
}

TEST_F(FrameLookup, PathTextComparesNamesExactly) {
    EDITFRAME* f = make_frame();
    const std::string lower = dir + "/Readme", upper = dir + "/README";
    HWND a = add_tab(f, 0, lower, nullptr, "a\r\n");
    HWND b = add_tab(f, 1, upper, nullptr, "b\r\n");
    add_tab(f, 0, "");  // untitled
    EXPECT_EQ(frame_find_path_text(f, lower.c_str()), text_of(a));
    EXPECT_EQ(frame_find_path_text(f, upper.c_str()), text_of(b));
    EXPECT_EQ(frame_find_path_text(f, (dir + "/readme").c_str()), nullptr);
    EXPECT_EQ(frame_find_path_text(f, ""), nullptr);
    EXPECT_EQ(frame_find_path_text(f, nullptr), nullptr);
    // A path given as a text.
    HTEXT p = text_newstr(upper.c_str());
    EXPECT_EQ(frame_find_path_text(f, p), text_of(b));
    text_free(p);
}

TEST_F(FrameLookup, ReusableTabOnlyForAnEmptyUntitledText) {
    struct Case {
        const char* what;
        std::string file;
        const char* bytes;
        bool modify;
        uint32_t flags;
        bool reusable;
    } cases[] = {
        {"empty untitled", "", "", false, EF_DOCUMENT, true},
        {"frame keeps no empty tab", "", "", false, EF_DOCUMENT | EF_NO_EMPTY_TAB, false},
        {"an empty file", dir + "/empty.txt", "", false, EF_DOCUMENT, false},
        {"modified", "", "", true, EF_DOCUMENT, false},
    };
    for (const Case& c : cases) {
        EDITFRAME* f = make_frame(c.flags);
        HWND tab = add_tab(f, 0, c.file, nullptr, c.bytes);
        if (c.modify) text_of(tab)->modified = 1;
        EXPECT_EQ(frame_reusable_tab(f), c.reusable ? tab : nullptr) << c.what;
    }
    EDITFRAME* g = make_frame();
    HWND typed = add_tab(g, 0, "");
    text_insert(text_of(typed), "x", TI_BYTES | 1);
    EXPECT_EQ(frame_reusable_tab(g), nullptr) << "an untitled text with bytes";
    EXPECT_EQ(frame_reusable_tab(nullptr), nullptr);
}

int g_notices = 0;
int64_t count_notice(HWND, uint32_t msg, uint64_t wparam, int64_t lparam, void*) {
    if (msg == WM_ASYNCNOTIFY && wparam == FRAME_CLEAR_CLOSE && lparam == 0) g_notices++;
    return 0;
}

TEST_F(FrameLookup, ClearCloseFlagReachesEveryFrame) {
    EDITFRAME* a = make_frame();
    EDITFRAME* b = make_frame();
    win_hook_add(a->window, count_notice, nullptr);
    win_hook_add(b->window, count_notice, nullptr);
    g_notices = 0;
    frames_clear_close_flag();
    EXPECT_EQ(g_notices, 2);
}

TEST_F(FrameLookup, BigFileDialogItemsFollowTheMode) {
    char mode[8], partial[8], whole[8], other[8];
    id_name(626117, mode);
    id_name(1096949308, partial);
    id_name(438, whole);
    id_name(id_pack("OTHER"), other);
    auto item = [](const char* id, const char* value) { return std::string("int\t") + id + "\tx\t" + value + "\t\r\n"; };
    EDITFRAME* f = make_frame();
    const std::string lines = item(mode, "2") + item(partial, "0") + item(whole, "0") + item(other, "0");
    HTEXT t = text_newstr(lines.c_str());
    HVIEW v = view_create(t, f->window, 0, 30300, 0);
    text_free(t);
    ASSERT_NE(v, nullptr);
    v->listmode |= PLF_LOADED;
    auto line = [&](const char* id) {
        std::string s(text_cstr(v->text), size_t(text_len(v->text)));
        size_t at = s.find(std::string("\t") + id + "\t");
        at = s.rfind('\n', at);
        at = at == std::string::npos ? 0 : at + 1;
        return s.substr(at, s.find("\r\n", at) - at);
    };

    EXPECT_EQ(bigfile_dialog_hook(v->hwnd, WM_PROPCMD, PROPEV_LOADED, 0, nullptr), 1);
    EXPECT_NE(line(partial).find("able:1"), std::string::npos) << line(partial);
    EXPECT_NE(line(whole).find("able:0"), std::string::npos) << line(whole);

    // The mode changes to 0 while the caret is on it: the partial item greys, the whole one wakes.
    ASSERT_EQ(prop_set_int(v, 626117, 0), 1);
    prop_goto_item(v, 626117);
    EXPECT_EQ(bigfile_dialog_hook(v->hwnd, WM_PROPCMD, PROPEV_CHANGED, 0, nullptr), 1);
    EXPECT_NE(line(partial).find("able:0"), std::string::npos) << line(partial);
    EXPECT_NE(line(whole).find("able:1"), std::string::npos) << line(whole);

    // A change of another item leaves them; other messages are not handled.
    ASSERT_EQ(prop_set_int(v, 626117, 2), 1);
    prop_goto_item(v, id_pack("OTHER"));
    EXPECT_EQ(bigfile_dialog_hook(v->hwnd, WM_PROPCMD, PROPEV_CHANGED, 0, nullptr), 1);
    EXPECT_NE(line(partial).find("able:0"), std::string::npos) << line(partial);
    EXPECT_EQ(bigfile_dialog_hook(v->hwnd, WM_PROPCMD, 30474342, 0, nullptr), 0);
    EXPECT_EQ(bigfile_dialog_hook(v->hwnd, WM_KEYDOWN, 0, 0, nullptr), 0);
}

TEST_F(FrameLookup, StatusMenuPostsTheChosenCommandToTheTopWindow) {
    EDITFRAME* f = make_frame();
    HWND tab = add_tab(f, 0, "");
    HWND bar = GetDlgItem(tab, ID_MAINVIEW);
    EXPECT_EQ(statusbar_menu_hook(bar, WM_VIEWOP, 12345, 0, nullptr), 0);
    EXPECT_EQ(statusbar_menu_hook(bar, WM_KEYDOWN, 810558014, 0, nullptr), 0);

    const uint32_t chosen = id_pack("CHOSEN");
    struct Case {
        int64_t end;  // what the user picks; 0 cancels
        bool posted;
    } cases[] = {{int64_t(chosen), true}, {0, false}};
    for (const Case& c : cases) {
        mac_drain_queue();
        pf::headless()->modalStep([&] { menu_end(c.end); });
        EXPECT_EQ(statusbar_menu_hook(bar, WM_VIEWOP, 810558014, 0, nullptr), 1);
        bool seen = false;
        for (const MSGNODE* n = mac_msg_queue; n; n = n->next)
            if (n->window == f->window && n->message == WM_DOCOMMAND && n->wParam == chosen) seen = true;
        EXPECT_EQ(seen, c.posted) << c.end;
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    }
}

}  // namespace
