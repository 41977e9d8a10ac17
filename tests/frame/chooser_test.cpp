// The command chooser and the list tool windows: the command an entry stands for (upward through
// the headings), tag lookups, one tool window per kind and frame, the window list's digit keys,
// running a smart-command line, and the modal chooser's cancel.
#include "frame/chooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/id.h"
#include "text/path.h"
#include "edit/caret.h"
#include "edit/filter.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "frame/framequery.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framelayout.h"
#include "ui/hooks.h"
#include "ui/openframes.h"
#include "ui/window.h"
#include "ui/winlist.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewwnd.h"
#include "tests/base/tmphome.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

// "《`cmd:" and "》"
const std::string kOpen = "\x81s`cmd:", kClose = "\x81t";

std::string tag(const char* name) { return kOpen + name + kClose; }

int64_t offset_of_line(const std::string& s, int line) {
    size_t at = 0;
    for (int i = 0; i < line; i++) at = s.find('\n', at) + 1;
    return int64_t(at);
}

TEST(ChooserEntry, TheCommandOfAnEntryIsFoundUpwardThroughTheHeadings) {
    const std::string text = ".Cursor " + tag("LINE") + "\n" +  // 0
                             "plain text under it\n" +          // 1
                             "..Sub " + tag("LOCATE") + "\n" +  // 2
                             "more text\n" +                    // 3
                             "..Untagged sub\n" +               // 4
                             "body\n" +                         // 5
                             ".Other heading\n" +               // 6
                             "last\n";                          // 7
    HTEXT t = text_newstr(text.c_str());
    struct Case {
        int line;
        uint32_t want;
    } cases[] = {
        {0, id_pack("LINE")},   {1, id_pack("LINE")},   {2, id_pack("LOCATE")},
        {3, id_pack("LOCATE")}, {4, id_pack("LOCATE")}, {5, id_pack("LOCATE")},
        {6, 0},                 {7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooser_entry_command(t, offset_of_line(text, c.line)), c.want) << "line " << c.line;
    text_free(t);
    HTEXT none = text_newstr("no headings\nat all\n");
    EXPECT_EQ(chooser_entry_command(none, 7), 0u);
    text_free(none);
    EXPECT_EQ(chooser_entry_command(nullptr, 0), 0u);
}

TEST(ChooserEntry, TagsAndHistoryTags) {
    HTEXT t = text_newstr(("a\nb " + tag("SAVE") + "\nc\n").c_str());
    EXPECT_EQ(chooser_find_tag(t, tag("SAVE")), 2);
    EXPECT_EQ(chooser_find_tag(t, tag("NOPE")), -1);
    EXPECT_EQ(chooser_find_tag(t, ""), -1);
    text_free(t);
    EXPECT_EQ(chooser_history_tag(CHOOSE_COMMAND, "SAVE"), tag("SAVE"));
    EXPECT_EQ(chooser_history_tag(CHOOSE_SMARTCMD, "SAVE"), tag("SAVE"));
    EXPECT_EQ(chooser_history_tag(CHOOSE_SETTINGS, "wrap"), "\x81q#wrap\x81r");
    EXPECT_EQ(chooser_history_tag(4242, "x"), "{#x}");
}

class ChooserTest : public OpenFramesTest {
protected:
    const char* folder_tag() const override { return "ch"; }
    HWND frame_on(const char* name) { return open_in(nullptr, file(name)); }
    static HVIEW list_of(HWND tool) {
        HWND pane = tool ? GetDlgItem(tool, ID_TEXTPANE) : nullptr;
        return view_of_window(pane ? GetDlgItem(pane, 30200) : nullptr);
    }
};

TEST_F(ChooserTest, OneToolWindowPerKindAndFrame) {
    HWND w = frame_on("a.txt");
    ASSERT_NE(w, nullptr);
    EDITFRAME* f = frame_find(w);
    EXPECT_EQ(cmd_chooser_open(f, CHOOSE_SMARTCMD, 0), 0u);
    HWND first = frame_find_tool0(CHOOSE_SMARTCMD);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(list_of(first), nullptr);
    EXPECT_EQ(cmd_chooser_open(f, CHOOSE_SMARTCMD, 0), 0u);
    EXPECT_EQ(frame_find_tool0(CHOOSE_SMARTCMD), first) << "the second call only activates the first";
    EXPECT_EQ(cmd_chooser_open(f, 4242, 0), 0u);
    DestroyWindow(first);
}

TEST_F(ChooserTest, DigitsInTheWindowListJumpUnlessFiltered) {
    HWND w = frame_on("a.txt");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(cmd_chooser_open(frame_find(w), CHOOSE_WINDOWS, 0), 0u);
    HWND tool = frame_find_tool0(CHOOSE_WINDOWS);
    HVIEW lv = list_of(tool);
    ASSERT_NE(lv, nullptr);
    // Numbered the way the window list numbers its entries.
    text_setstr(lv->text, "01\t1001\tF\n02\t40000\tone\n02\t40001\ttwo\n02\t40002\tthree\n");
    win_list_number(lv->text, nullptr, nullptr, 0);
    const std::string text = text_string(lv->text);
    ASSERT_NE(text.find("\t3: three\n"), std::string::npos) << text;
    text_rewind(lv->text);
    caret_from_text(lv, 0);
    SendMessage(lv->hwnd, WM_CHAR, '3', 0);
    caret_to_text(lv);
    EXPECT_EQ(text_getcur(lv->text), offset_of_line(text, 3));
    SendMessage(lv->hwnd, WM_CHAR, '7', 0);  // no such number: the caret stays
    caret_to_text(lv);
    EXPECT_EQ(text_getcur(lv->text), offset_of_line(text, 3));

    vcmd_set_filter(lv, "o", 0);
    if (lv->filtercond) {
        text_rewind(lv->text);
        caret_from_text(lv, 0);
        caret_to_text(lv);
        const int64_t before = text_getcur(lv->text);
        SendMessage(lv->hwnd, WM_CHAR, '2', 0);
        caret_to_text(lv);
        EXPECT_EQ(text_getcur(lv->text), before) << "a filter turns the digit jump off";
    }
    DestroyWindow(tool);
}

TEST_F(ChooserTest, RunningASmartCommandLine) {
    HWND w = frame_on("a.txt");
    ASSERT_NE(w, nullptr);
    HVIEW target = frame_view(frame_find(w));
    ASSERT_NE(target, nullptr);
    HTEXT t = text_newstr(("plain\n.Heading " + tag("LINE") + "\n").c_str());
    HWND host = dlg_new();
    HVIEW list = view_create(t, host, 0, 30200, 0);
    text_free(t);
    ASSERT_NE(list, nullptr);
    caret_from_text(list, 0);  // the cursor on "plain": no tag there
    EXPECT_EQ(cmdlist_run_line(target, list, 0), 0);
    text_setcur(list->text, 6);
    caret_from_text(list, 0);
    EXPECT_EQ(cmdlist_run_line(target, list, 0), 1);
    HTEXT h = hist_open(CHOOSE_SMARTCMD, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(text_string(h).rfind("LINE ", 0), 0u) << text_string(h);
    text_free(h);
    DestroyWindow(host);
}

TEST_F(ChooserTest, TheModalChooserAnswersNothingOnCancel) {
    pf::headless()->modalStep([] {
        HWND d = dlg_modal_owner();
        ASSERT_NE(d, nullptr);
        EXPECT_NE(list_of(d), nullptr);
        dlg_end_modal(d, DLG_CANCEL);
    }, 20);
    EXPECT_EQ(cmd_chooser_open(nullptr, CHOOSE_COMMAND, id_pack("LINE")), 0u);
    // OK on a list without command tags answers 0 too.
    pf::headless()->modalStep([] { dlg_end_modal(dlg_modal_owner(), DLG_OK); }, 20);
    EXPECT_EQ(cmd_chooser_open(nullptr, CHOOSE_COMMAND, 0), 0u);
    EXPECT_EQ(dlg_modal_owner(), nullptr);
}

}  // namespace
