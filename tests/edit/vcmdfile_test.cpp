// File, window and undo commands through the executor: undo and redo after typed edits give the
// text back byte for byte, reload and delete ask only when they must, the read-only and insert
// switches, and the launch line of a new window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "edit/typed.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdfile.h"
#include "frame/AppDelegate.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/edit/editfixture.h"
#include "text/load.h"
#include "text/undo.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "tests/openlog.h"

using namespace edittest;

namespace {

constexpr uint32_t RUN_COMMAND = 5651084;

// Answers the next message box with a key once its modal loop runs.
void answer(const std::string& key) {
    pf::headless()->modalStep([key] { EXPECT_TRUE(pf::headless()->key(key)) << key; }, 20);
}

class FileCmdTest : public EditTest {
protected:
    AppDelegate delegate;
    std::string dir;
    std::vector<std::string> shown;

    void SetUp() override {
        EditTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
        char tmpl[] = "/tmp/vcmdfileXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        vcmd_set_new_opener(nullptr);
        EditTest::TearDown();
        pf::App::shared().setDelegate(nullptr);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    HVIEW doc(const std::string& bytes) {
        HVIEW v = edit_view(bytes);
        v->ctrlid = 0;
        return v;
    }
    // A file with the bytes, bound to the view's text as its file.
    std::string bind_file(HVIEW v, const std::string& name, const std::string& bytes) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        v->text->filename = strdup(path.c_str());
        v->text->hasfile = v->text->hasname = 1;
        text_updfiletime(v->text);  // the file as it was loaded: no date question
        return path;
    }
    // Typing as the view window's character input does: one bracket per insertion.
    static void type(HVIEW v, const std::string& s) {
        vcmd_begin(v);
        vcmd_insert_typed(v, s.c_str(), 0);
        vcmd_end(v, int32_t(VIEWOP_INSERT_TYPED));
    }
    int requests(uint32_t cmd) const {
        int n = 0;
        for (const Event& e : events) n += e.id == RUN_COMMAND && e.value == int64_t(cmd);
        return n;
    }
    static std::string unix_ends(std::string s) {
        for (size_t i; (i = s.find("\r\n")) != std::string::npos;) s.erase(i, 1);
        return s;
    }
    static bool exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }
};

TEST_F(FileCmdTest, UndoAndRedoAfterTypedEditsRestoreTheTextByteForByte) {
    const std::string line1 = sjis("日本語の文"), rest = sjis("\n二行目\tタブ\n");
    HVIEW v = doc(line1 + rest);
    ASSERT_TRUE(undo_new(v->text));
    go(v, int64_t(line1.size()));
    auto with = [&](const std::string& mid) { return line1 + sjis(mid) + rest; };
    // Each insertion of more than one character is a record of its own; the single "z" joins
    // the insertion it follows.
    for (const char* s : {"ab", "かな", "ｶﾅ", "z"}) type(v, sjis(s));
    const std::vector<std::string> steps{with("abかなｶﾅz"), with("abかな"), with("ab"), with("")};
    ASSERT_EQ(text_of(v->text), steps[0]);
    for (size_t i = 1; i < steps.size(); i++) {
        EXPECT_EQ(vcmd_exec(v, VCMD_UNDO), VCMD_UNDO);
        EXPECT_EQ(text_of(v->text), steps[i]) << "undo " << i;
    }
    for (size_t i = steps.size() - 1; i-- > 0;) {
        EXPECT_EQ(vcmd_exec(v, VCMD_REDO), VCMD_REDO);
        EXPECT_EQ(text_of(v->text), steps[i]) << "redo to state " << i;
    }
    // Nothing left to redo: the text stays.
    vcmd_exec(v, VCMD_REDO);
    EXPECT_EQ(text_of(v->text), steps[0]);

    // An edit after an undo is a step of its own, and so is an edit after a redo.
    vcmd_exec(v, VCMD_UNDO);
    type(v, "x");
    ASSERT_EQ(text_of(v->text), with("abかなx"));
    vcmd_exec(v, VCMD_UNDO);
    EXPECT_EQ(text_of(v->text), with("abかな"));
    vcmd_exec(v, VCMD_REDO);
    ASSERT_EQ(text_of(v->text), with("abかなx"));
    type(v, "y");
    ASSERT_EQ(text_of(v->text), with("abかなxy"));
    vcmd_exec(v, VCMD_UNDO);
    EXPECT_EQ(text_of(v->text), with("abかなx"));
    vcmd_exec(v, VCMD_UNDO);
    EXPECT_EQ(text_of(v->text), with("abかな"));
}

TEST_F(FileCmdTest, UndoWhileAPopupMenuIsOpenOnlyEndsTheMenu) {
    HVIEW v = doc("abc");
    ASSERT_TRUE(undo_new(v->text));
    go(v, 0);
    type(v, "x");
    std::string during;
    pf::headless()->modalStep(
        [&] {
            vcmd_exec(v, VCMD_UNDO);
            during = text_of(v->text);
        },
        20);
    HTEXT menu = text_newstr("A\tfirst\nB\tsecond\n");
    EXPECT_EQ(menu_popup(menu, v->hwnd, 0), 0);
    text_free(menu);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);  // the step ran inside the menu's loop
    EXPECT_EQ(during, "xabc");
    EXPECT_EQ(menu_popup_window(), nullptr);
    vcmd_exec(v, VCMD_UNDO);
    EXPECT_EQ(text_of(v->text), "abc");
}

TEST_F(FileCmdTest, ReloadAsksOnlyWhenTheTextWasChanged) {
    HVIEW v = doc("disk\n");
    bind_file(v, "a.txt", "disk\n");
    msgbox_capture(&shown);
    EXPECT_EQ(vcmd_exec(v, VCMD_RELOAD), VCMD_RELOAD);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(text_of(v->text), "disk\n");
    // A changed text asks; the captured box counts as "no", and the text stays as it is.
    go(v, 0);
    type(v, "x");
    ASSERT_TRUE(v->text->modified);
    vcmd_exec(v, VCMD_RELOAD);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(unix_ends(shown[0]), sjis("編集内容は失われます。\n再読み込みしますか？"));
    EXPECT_EQ(text_of(v->text), "xdisk\n");
    // Yes (the default) loads the file again.
    msgbox_capture(nullptr);
    answer("Return");
    vcmd_exec(v, VCMD_RELOAD);
    EXPECT_EQ(text_of(v->text), "disk\n");
    EXPECT_FALSE(v->text->modified);
}

TEST_F(FileCmdTest, ReadTogglesAndTheReadOnlyCommandSets) {
    struct Case {
        uint8_t before;
        uint32_t id;
        uint8_t after;
    };
    const Case cases[] = {
        {0, VCMD_READ, 1}, {1, VCMD_READ, 0}, {0, VCMD_READONLY_ON, 1}, {1, VCMD_READONLY_ON, 1},
    };
    HVIEW v = doc("abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.before) << " " << c.id);
        v->readonly = c.before;
        events.clear();
        EXPECT_EQ(vcmd_exec(v, c.id), c.id);
        EXPECT_EQ(v->readonly, c.after);
        // The menus and the title hear of it.
        int state = 0, title = 0;
        for (const Event& e : events) state += e.id == VEV_STATE_CHANGED, title += e.id == VEV_MODIFIED_CHANGED;
        EXPECT_GE(state, 1);
        EXPECT_GE(title, 1);
    }
    // A read-only view takes no typing.
    v->readonly = 1;
    type(v, "x");
    EXPECT_EQ(text_of(v->text), "abc");
}

TEST_F(FileCmdTest, InsertTogglesOverwrite) {
    HVIEW v = doc("abc");
    EXPECT_EQ(vcmd_exec(v, VCMD_INSERT_MODE), VCMD_INSERT_MODE);
    EXPECT_EQ(v->overwrite, 1u);
    vcmd_exec(v, VCMD_INSERT_MODE);
    EXPECT_EQ(v->overwrite, 0u);
}

TEST_F(FileCmdTest, DeleteAsksWithNoTheDefaultAndClosesTheWindowOnSuccess) {
    HVIEW v = doc("abc");
    // A text that never had a file (a web page never saved locally) asks nothing.
    msgbox_capture(&shown);
    vcmd_exec(v, VCMD_DELETE_FILE);
    EXPECT_TRUE(shown.empty());
    msgbox_capture(nullptr);

    std::string path = bind_file(v, "gone.txt", "abc");
    answer("Return");  // the default is no
    vcmd_exec(v, VCMD_DELETE_FILE);
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(requests(VCMD_CLOSE_WINDOW), 0);

    answer("y");
    vcmd_exec(v, VCMD_DELETE_FILE);
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(requests(VCMD_CLOSE_WINDOW), 1);
}

TEST_F(FileCmdTest, NewOpensAPlainWindowOrALaunchLineForTheFile) {
    static std::vector<std::string> opened;
    opened.clear();
    vcmd_set_new_opener([](const char* line, int) -> HWND {
        opened.push_back(line ? line : "<plain>");
        return nullptr;
    });
    HVIEW v = doc("abc");
    vcmd_exec(v, VCMD_NEW);  // untitled
    bind_file(v, "memo.mem", "abc");
    vcmd_exec(v, VCMD_NEW);  // a board file
    free(v->text->filename);
    v->text->filename = strdup("/tmp/a b.txt");
    vcmd_exec(v, VCMD_NEW);
    v->text->textheader = 1;
    vcmd_exec(v, VCMD_NEW);
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], "<plain>");
    EXPECT_EQ(opened[1], "<plain>");
    // The path goes in escaped, as the launch-line reader takes it.
    EXPECT_EQ(opened[2], "-base.es(\"\\2Ftmp\\2Fa\\20b\\2Etxt\")");
    EXPECT_EQ(opened[3], "-base.es(\"\\2Ftmp\\2Fa\\20b\\2Etxt\") -jtext");
}

TEST_F(FileCmdTest, InsertFileDecodesItAndPutsItOnLinesOfItsOwn) {
    HVIEW v = doc("abcd");
    const std::string utf8 = "\xE3\x81\x82\n\xE3\x81\x84";  // "あ\nい" with an LF and no last break
    std::string path = dir + "/in.txt";
    std::ofstream(path, std::ios::binary) << utf8;
    go(v, 2);
    pf::headless()->queueOpenPanel(path);
    EXPECT_EQ(vcmd_exec(v, VCMD_INSERT_FILE), VCMD_INSERT_FILE);
    EXPECT_EQ(text_of(v->text), "ab\r\n" + sjis("あ\r\nい") + "\r\ncd");
    EXPECT_EQ(text_getcur(v->text), 2);
    ASSERT_FALSE(pf::headless()->panelsShown().empty());
    EXPECT_EQ(pf::headless()->panelsShown().back().title, std::optional<pf::Utf8>("ファイルの挿入"));
    // Cancelling the panel inserts nothing; a read-only view does not even ask.
    const std::string before = text_of(v->text);
    pf::headless()->queueOpenPanel(std::nullopt);
    vcmd_exec(v, VCMD_INSERT_FILE);
    v->readonly = 1;
    vcmd_exec(v, VCMD_INSERT_FILE);
    EXPECT_EQ(text_of(v->text), before);
    EXPECT_EQ(pf::headless()->unscriptedPanels(), 0u);
}

TEST_F(FileCmdTest, HexSwitchAsksBeforeDroppingChangesOfADecodedText) {
    HVIEW v = doc("abc");
    vcmd_exec(v, VCMD_HEX);
    EXPECT_EQ(v->hexbytes, 1);
    vcmd_exec(v, VCMD_HEX);
    EXPECT_EQ(v->hexbytes, 0);
    // A text that was decoded from a file code and then changed: "no" (the captured box) stops.
    v->text->code = 27942;
    go(v, 0);
    type(v, "x");
    msgbox_capture(&shown);
    vcmd_exec(v, VCMD_HEX);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(v->hexbytes, 0);
    EXPECT_EQ(text_of(v->text), "xabc");
}

TEST_F(FileCmdTest, SaveAndCloseAsksForTheCloseOnlyAfterASave) {
    HVIEW v = doc("abc");
    std::string path = bind_file(v, "s.txt", "old");
    go(v, 3);
    type(v, "d");
    EXPECT_EQ(vcmd_exec(v, VCMD_SAVE_CLOSE), VCMD_SAVE_CLOSE);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abcd");
    EXPECT_EQ(requests(VCMD_CLOSE_WINDOW), 1);
    // A file that cannot be written: no close request.
    free(v->text->filename);
    v->text->filename = strdup((dir + "/no/such/folder/s.txt").c_str());
    type(v, "e");
    msgbox_capture(&shown);
    vcmd_exec(v, VCMD_SAVE_CLOSE);
    EXPECT_EQ(requests(VCMD_CLOSE_WINDOW), 1);
    EXPECT_TRUE(v->text->modified);
}

TEST_F(FileCmdTest, WindowCommandsRunTheirLaunchLines) {
    HVIEW v = doc("abc");
    struct Case {
        uint32_t id;
        const char* calls;
    } const cases[] = {
        {10513350, "filer_new_tool:,10513350\n"},
        {4061020, "frame_open_kind:qkcfg://qkmemo.mem,12\n"},
        {788175558, "filer_new_tool:,788175558\n"},
    };
    open_refuse(1);  // the requests are only recorded
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        open_calls_clear();
        EXPECT_EQ(vcmd_file_command(v, c.id), 1);
        EXPECT_EQ(std::string(open_calls()), c.calls);
    }
    open_refuse(0);
    EXPECT_EQ(text_of(v->text), "abc");
}

TEST_F(FileCmdTest, GroupAnswersOnlyItsOwnIds) {
    HVIEW v = doc("abc");
    EXPECT_EQ(vcmd_file_command(nullptr, VCMD_UNDO), 0);
    EXPECT_EQ(vcmd_file_command(v, 12345), 0);
    EXPECT_EQ(vcmd_exec(v, 12345), 0u);
    // Printing and the comparison do nothing yet, but are commands of the view.
    for (uint32_t id : {27725852u, 998130694u, uint32_t(VCMD_COMPARE), uint32_t(VCMD_COMPARE_SYNC), 613729u})
        EXPECT_EQ(vcmd_exec(v, id), id);
    EXPECT_EQ(text_of(v->text), "abc");
}

}  // namespace
