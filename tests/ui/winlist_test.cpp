// The window list: numbering and folding marks, parsing list lines into window addresses, the
// dialog over real frames with its groups, its digit jump and its refusal of a second list.
#include "ui/winlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/editframe.h"
#include "frame/frameapp.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "openframes.h"
#include "tests/base/tmphome.h"

namespace fs = std::filesystem;

namespace {

// The number the list gives the line whose third field ends in the name ('?' when none).
inline char number_of(const std::string& shown, const std::string& name) {
    for (size_t at = 0; (at = shown.find(name + "\n", at)) != std::string::npos; at++) {
        const size_t tab = shown.rfind('\t', at);
        if (tab != std::string::npos && tab + 3 < shown.size() && shown[tab + 2] == ':') return shown[tab + 1];
    }
    return '?';
}

using namespace uitest;

std::string handle(HWND w) { return std::to_string(reinterpret_cast<intptr_t>(w)); }

TEST(WinListNumber, GroupsOfOneAreFoldedAndNumberedWithTheirEntry) {
    // Three frames with 1, 2 and 0 tabs, then a file group that ends the walk.
    HTEXT list = text_newstr(
        "01\t1001\tOne\n02\t40000\ta.txt\n"
        "01\t1002\tTwo\n02\t40000\tb.txt\n02\t30021:40001\tc.txt\n"
        "01\t1003\tThree\n"
        "01\t0\tfiles\n02\t0\t/x/y.txt\n");
    HTEXT marks = text_new();
    EXPECT_EQ(win_list_number(list, nullptr, marks, 0), 0);
    EXPECT_EQ(text_string(list),
              "01\t1001\t1: One\n02\t40000\t1: a.txt\n"
              "01\t1002\tTwo\n02\t40000\t2: b.txt\n02\t30021:40001\t3: c.txt\n"
              "01\t1003\t4: Three\n"
              "01\t0\tfiles\n02\t0\t/x/y.txt\n");
    EXPECT_EQ(text_string(marks), "1\n6\n");
    text_free(marks);
    text_free(list);
}

TEST(WinListNumber, TenDigitsAtMostThenZero) {
    std::string s = "01\t7\tF\n";
    for (int i = 0; i < 12; i++) s += "02\t" + std::to_string(40000 + i) + "\tt" + std::to_string(i) + "\n";
    HTEXT list = text_newstr(s.c_str());
    win_list_number(list, nullptr, nullptr, 0);
    const std::string got = text_string(list);
    for (const char* want : {"\t1: t0\n", "\t9: t8\n", "\t0: t9\n", "\tt10\n", "\tt11\n"})
        EXPECT_NE(got.find(want), std::string::npos) << want;
    // Flag 1 numbers no entries.
    text_setstr(list, s.c_str());
    win_list_number(list, nullptr, nullptr, WLN_FIND);
    EXPECT_EQ(text_string(list), s);
    text_free(list);
}

class WinListTest : public OpenFramesTest {
protected:
    const char* folder_tag() const override { return "wl"; }
    HWND frame_with(std::initializer_list<const char*> names) {
        HWND w = nullptr;
        for (const char* n : names) w = open_in(w, file(n));
        return w;
    }
    static HWND bar(HWND pane) { return pane ? GetDlgItem(pane, ID_TABBAR) : nullptr; }
    static HWND current(HWND pane) { return tabbar_info(bar(pane)) ? tabbar_info(bar(pane))->current : nullptr; }
    static std::string name_of(HWND tab) {
        HVIEW v = tab ? view_of_window(GetDlgItem(tab, 30200)) : nullptr;
        return v && v->text && v->text->filename ? fs::path(v->text->filename).filename().string() : "";
    }
    static std::string title(HWND w) {
        char* t = win_text_dup(w);
        std::string s = t ? t : "";
        mem_free(t);
        return s;
    }
    static HVIEW dialog_list() {
        HWND d = frame_find_by_id(WINLIST_ID);
        HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
        return view_of_window(pane ? GetDlgItem(pane, 30200) : nullptr);
    }
};

TEST_F(WinListTest, ParsingLinesIntoAddresses) {
    HWND f = frame_with({"a.txt"});
    ASSERT_NE(f, nullptr);
    frame_set_split_layout(frame_find(f), SPLIT_SIDE);
    HWND split = GetDlgItem(f, 30021);
    ASSERT_NE(split, nullptr);
    const std::string text = "01\t" + handle(f) + "\tF\n02\t30021:40003\tx\n02\t40001\ty\n01\t0\tfiles\n02\t0\t/p/q.txt\n";
    struct Case {
        std::string list;
        int line;  // from 0
        int ok;
        HWND frame, pane;
        uint32_t tab;
        int file;
    } cases[] = {
        {text, 0, 1, f, nullptr, 0, 0},
        {text, 1, 1, f, split, 40003, 0},
        {text, 2, 1, f, f, 40001, 0},
        {text, 4, 1, nullptr, nullptr, 0, 1},
        {"02\t40001\torphan\n", 0, 0, nullptr, nullptr, 0, 0},
        {"01\t0\tfiles\n", 0, 0, nullptr, nullptr, 0, 0},
        {"garbage\n", 0, 0, nullptr, nullptr, 0, 0},
        {"01\t" + handle(f) + "\tF\n02\t30023:40000\tno such pane\n", 1, 0, nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        HTEXT t = text_newstr(c.list.c_str());
        size_t at = 0;
        for (int i = 0; i < c.line; i++) at = c.list.find('\n', at) + 1;
        text_setcur(t, int64_t(at));
        WINADDR a{};
        EXPECT_EQ(win_list_parse(t, &a), c.ok) << c.list << " line " << c.line;
        if (c.ok) {
            EXPECT_EQ(a.frame, c.frame) << c.line;
            EXPECT_EQ(a.pane, c.pane) << c.line;
            EXPECT_EQ(a.tab, c.tab) << c.line;
            EXPECT_EQ(a.file, c.file) << c.line;
        }
        EXPECT_EQ(win_list_jump(t, WLG_SELECT), c.ok) << c.line;
        text_free(t);
    }
}

TEST_F(WinListTest, TheDialogListsFramesAndADigitJumpsToThatTab) {
    HWND one = frame_with({"one.txt"});
    HWND two = frame_with({"first.txt", "second.txt"});
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(one, two);
    const std::string t1 = title(one), t2 = title(two);
    ASSERT_FALSE(t1.empty());
    ASSERT_EQ(name_of(current(two)), "second.txt");

    std::string shown;
    int again = -1;
    pf::headless()->modalStep([&] {
        HVIEW lv = dialog_list();
        ASSERT_NE(lv, nullptr);
        shown = text_string(lv->text);
        again = win_list_dialog();
        SetFocus(lv->hwnd);
        EXPECT_TRUE(pf::headless()->key(std::string(1, number_of(shown, "first.txt"))));
    }, 20);
    EXPECT_EQ(win_list_dialog(), 1);
    EXPECT_EQ(again, 0) << "a second window list while one is open";
    EXPECT_EQ(frame_find_by_id(WINLIST_ID), nullptr);
    mac_drain_queue();

    // Both frames as groups, their tabs as entries numbered 1 to 3 in list order; the one-tab
    // frame's group line carries its entry's number.
    const size_t g1 = shown.find("01\t" + handle(one) + "\t"), g2 = shown.find("01\t" + handle(two) + "\t" + t2 + "\n");
    ASSERT_NE(g1, std::string::npos) << shown;
    ASSERT_NE(g2, std::string::npos) << shown;
    const bool one_first = g1 < g2;
    const std::string d1 = one_first ? "1" : "3";
    EXPECT_NE(shown.find("01\t" + handle(one) + "\t" + d1 + ": " + t1 + "\n"), std::string::npos) << shown;
    EXPECT_EQ(number_of(shown, "one.txt"), d1[0]) << shown;
    EXPECT_EQ(number_of(shown, "first.txt"), one_first ? '2' : '1') << shown;
    EXPECT_EQ(number_of(shown, "second.txt"), one_first ? '3' : '2') << shown;
    EXPECT_EQ(name_of(current(two)), "first.txt") << "typing its number activates first.txt";
}

TEST_F(WinListTest, CancelLeavesEveryTabAsItWas) {
    HWND two = frame_with({"first.txt", "second.txt"});
    ASSERT_NE(two, nullptr);
    pf::headless()->modalStep([] { EXPECT_NE(frame_find_by_id(WINLIST_ID), nullptr); }, 20);
    // The script runs out: a cancel.
    EXPECT_EQ(win_list_dialog(), 1);
    mac_drain_queue();
    EXPECT_EQ(name_of(current(two)), "second.txt");
    EXPECT_EQ(frame_find_by_id(WINLIST_ID), nullptr);
}

}  // namespace
