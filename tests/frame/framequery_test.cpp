// Frame queries and document transfer: a document handed to another frame arrives whole (bytes,
// code, newline mode, modified flag, name and password), a refusing target leaves it as it was,
// the tab file listing skips image, binary and untitled tabs, and the list keys come first.
#include "frame/framequery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/code.h"
#include "edit/caret.h"
#include "frame/app.h"
#include "frame/keytab.h"
#include "text/path.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "frame/keytab.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "settings/cfg.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/framerec.h"
#include "ui/openframes.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/keymap.h"
#include "view/view.h"
#include "tests/base/tmphome.h"
#include "tests/openlog.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

class FrameQueryTest : public OpenFramesTest {
protected:
    const char* folder_tag() const override { return "fq"; }
    static HTEXT current_text(HWND frame) {
        HVIEW v = frame_view(frame_find(frame));
        return v ? v->text : nullptr;
    }
    static int tabs(HWND frame) { return int(tab_op(GetDlgItem(frame, ID_TABBAR), TABOP_COUNT)); }
};

TEST_F(FrameQueryTest, AHandedOverDocumentArrivesWhole) {
    // "日本語" and "かな" in Shift-JIS, LF line ends.
    const std::string bytes = "\x93\xFA\x96\x7B\x8C\xEA\nabc\n\x82\xA9\x82\xC8\n";
    const std::string path = file("sjis.txt", bytes);
    HWND a = open_in(nullptr, path);
    HWND b = open_in(nullptr, file("other.txt", "other\n"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    HTEXT t = current_text(a);
    ASSERT_NE(t, nullptr);
    t->modified = 1;
    t->password = strdup("s3cret");
    const std::string content = text_string(t);
    const uint32_t code = t->code;
    const uint64_t newline = t->newline;
    ASSERT_EQ(newline, 2u);
    const int before = tabs(b);

    EXPECT_EQ(frame_send_doc(a, b), 1);
    mac_drain_queue();
    EXPECT_EQ(tabs(b), before + 1);
    HTEXT got = current_text(b);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(text_string(got), content);
    EXPECT_EQ(got->code, code);
    EXPECT_EQ(got->newline, newline);
    EXPECT_EQ(got->modified, 1u);
    ASSERT_NE(got->filename, nullptr);
    EXPECT_EQ(std::string(got->filename), path);
    EXPECT_EQ(got->hasfile, 1u);
    ASSERT_NE(got->password, nullptr);
    EXPECT_STREQ(got->password, "s3cret");
    EXPECT_TRUE(got->namebuf == nullptr || std::string(got->namebuf).find("s3cret") == std::string::npos);
}

TEST_F(FrameQueryTest, ARefusingTargetLeavesTheDocumentAsItWas) {
    HWND a = open_in(nullptr, file("keep.txt", "one\ntwo\n"));
    ASSERT_NE(a, nullptr);
    HTEXT t = current_text(a);
    ASSERT_NE(t, nullptr);
    t->modified = 1;
    const std::string content = text_string(t);
    HWND other = win_create("TEXTPANE", nullptr, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(frame_send_doc(a, other), 0);
    EXPECT_EQ(frame_send_doc(a, nullptr), 0);
    EXPECT_EQ(frame_send_doc(a, a), 0);
    mac_drain_queue();
    ASSERT_EQ(current_text(a), t);
    EXPECT_EQ(text_string(t), content) << "no header left in the text";
    EXPECT_EQ(t->modified, 1u);
    EXPECT_EQ(t->hasfile, 1u);
    DestroyWindow(other);
}

TEST_F(FrameQueryTest, TransferBodyFollowsTheHeaderLength) {
    struct Case {
        const char* block;
        int64_t want;
    } cases[] = {
        {"5\nabcdeXYZ", 7}, {"5\r\nabcdeX", 8}, {"0\nZ", 2}, {"9\nabc", 0}, {"x\nabc", 0}, {"", 0}, {"12", 0},
    };
    for (const Case& c : cases) {
        HTEXT t = text_newstr(c.block);
        EXPECT_EQ(transfer_body(t), c.want) << c.block;
        text_free(t);
    }
    EXPECT_EQ(transfer_body(nullptr), 0);
}

TEST_F(FrameQueryTest, TabFilesSkipImageBinaryAndUntitledTabs) {
    const std::string a = file("a.txt", "a\n");
    HWND w = open_in(nullptr, a);
    ASSERT_NE(w, nullptr);
    open_in(w, file("pic.png", "x\n"));
    current_text(w)->dockind = 4;
    open_in(w, file("prog.exe", "x\n"));
    current_text(w)->dockind = 3;
    ASSERT_NE(frame_open_text(nullptr, 0, w, nullptr), nullptr);
    mac_drain_queue();
    ASSERT_EQ(tabs(w), 4);
    HTEXT files = frame_tab_files(frame_view(frame_find(w)));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(text_string(files), a + "\n");
    text_free(files);
    EXPECT_EQ(frame_tab_files(nullptr), nullptr);
}

TEST_F(FrameQueryTest, PasswordsOfTheOpenDocuments) {
    HWND w = open_in(nullptr, file("p1.txt", "1\n"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(open_doc_passwords(), nullptr);
    current_text(w)->password = strdup("first");
    open_in(w, file("p2.txt", "2\n"));
    open_in(w, file("p3.txt", "3\n"));
    current_text(w)->password = strdup("third");
    HTEXT pw = open_doc_passwords();
    ASSERT_NE(pw, nullptr);
    const std::string s = text_string(pw);
    EXPECT_NE(s.find("first\n"), std::string::npos) << s;
    EXPECT_NE(s.find("third\n"), std::string::npos) << s;
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 2);
    text_free(pw);
}

TEST_F(FrameQueryTest, ListKeysComeBeforeTheUsersKeys) {
    HWND w = open_in(nullptr, file("k.txt", "k\n"));
    HVIEW v = frame_view(frame_find(w));
    ASSERT_NE(v, nullptr);
    list_keys_add(v);
    KEYSTATE* ks = view_keymap(v);
    ASSERT_NE(ks, nullptr);
    const std::string table = text_string(ks->table);
    EXPECT_EQ(table.rfind("{Esc}\tESC\n+{Enter}\tLFF\n", 0), 0u) << table.substr(0, 80);
    EXPECT_NE(table.find("{Home}\tHOME\n{End}\tEND\n"), std::string::npos);
    // The first binding of a key wins: Escape is the list's now.
    EXPECT_EQ(id_keyfind(ks->table, "{Esc}", 0), 1);
}

TEST_F(FrameQueryTest, FrameQueriesOnFramesAndOthers) {
    EXPECT_EQ(frame_newest_window(), nullptr);
    EXPECT_EQ(frame_just_created(), 0);
    HWND w = open_in(nullptr, file("q.txt", "q\n"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(frame_newest_window(), w);
    EXPECT_EQ(frame_is_nomenu(w), 0);
    EXPECT_EQ(frame_is_nomenu(nullptr), 0);
    HVIEW v = frame_view(frame_find(w));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(pane_doc_view(w), v);
    EXPECT_EQ(pane_doc_view(nullptr), nullptr);
    // No field children: nothing to focus.
    for (uint32_t key : {111u, 4025u, 25382u, 26489u, 1889651u, 735u})
        EXPECT_EQ(frame_field_focus(w, key), 0) << key;
}

}  // namespace

namespace {

using namespace uitest;

class LinkJumpTest : public OpenFramesTest {
protected:
    const char* folder_tag() const override { return "lj"; }
};

TEST_F(LinkJumpTest, TheLinkOnTheCaretLineIsFollowed) {
    const std::string target = file("target.txt", "the target\n");
    const std::string doc = file("doc.txt", "no link here\nsee \x1F" + target + "\x1E now\n");
    HWND w = open_in(nullptr, doc);
    ASSERT_NE(w, nullptr);
    HVIEW v = frame_view(frame_find(w));
    ASSERT_NE(v, nullptr);
    open_calls_clear();
    text_rewind(v->text);
    caret_from_text(v, 0);
    EXPECT_EQ(view_link_jump(v), 0) << "the first line has no link";
    EXPECT_EQ(app_find_window(0, target.c_str(), 0), nullptr);
    text_setcur(v->text, int64_t(text_string(v->text).find("see")));  // before the second line's link
    caret_from_text(v, 0);
    view_link_jump(v);
    mac_drain_queue();
    // The link's file was asked for, whichever opener took it.
    EXPECT_NE(std::string(open_calls()).find("target.txt"), std::string::npos) << open_calls();
    EXPECT_EQ(view_link_jump(nullptr), 0);
}

}  // namespace

namespace {

// The object factory's frame object hands out the command reference, rewound, and releases it
// with its last reference.
TEST_F(FrameQueryTest, TheFrameObjectHandsOutTheCommandReference) {
    HTEXT obj = tobj_create(TK_FRAME);
    ASSERT_NE(obj, nullptr);
    auto* ref = reinterpret_cast<HTEXT>(tobj_send(obj, 432621236, 890824, 0));
    ASSERT_NE(ref, nullptr);
    EXPECT_GT(text_len(ref), 0);
    EXPECT_EQ(text_getcur(ref), 0);
    EXPECT_EQ(tobj_send(obj, 432621236, 12345, 0), 0);
    text_free(obj);
}

}  // namespace
