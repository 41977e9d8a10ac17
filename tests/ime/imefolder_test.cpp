// The folder text and the user dictionary file: whole documents and passages added as blocks,
// the whole-document block replaced, a damaged block left alone, ruby marks normalised, the
// messages of missing files, and a word registered through the view window's dialog that
// converts at once.
#include "ime/imefolder.h"

#include <gtest/gtest.h>

#include "edit/caret.h"
#include "edit/sel.h"
#include "ime/imecand.h"
#include "markup/textstyle.h"
#include "tests/ime/imedlgfixture.h"
#include "tests/ui/dlganswer.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "ui/tip.h"

namespace {

using namespace imedlg;
namespace fs = std::filesystem;

class FolderTest : public ImeDialogTest {
protected:
    // A document view of UTF-8 text saved under docs/ (name empty: no path).
    HVIEW document(const std::string& text, const std::string& name) {
        HVIEW v = doc(sj(text));
        if (!name.empty()) tobj_setstr(v->text, TP_FILENAME, (root / "docs" / name).string().c_str());
        return v;
    }
    std::string folder_text() { return u8(slurp_file(root / "docs" / "qk~text.txt")); }
    static void select(HVIEW v, int64_t a, int64_t b) {
        go(v, a);
        sel_begin(v, SELMODE_CHAR);
        go(v, b);
    }
    // Adds to the folder text; the status message it showed (as a tip: the tests have no
    // status view, and a tip needs a frame that keeps the application).
    static std::string add(HVIEW v) {
        frame_count = 1;
        ime_folder_command(v, IMEF_ADD_FOLDERTEXT);
        HWND w = tip_field();
        std::string s = w && w->view && w->view->text ? u8(text_string(w->view->text)) : "";
        if (tip_window) DestroyWindow(tip_window);
        tip_reset();
        frame_count = 0;
        return s;
    }
};

TEST_F(FolderTest, AWholeDocumentKeepsOneBlockAtTheTopAndPassagesAccumulate) {
    const std::string a = (root / "docs" / "a.txt").string(), b = (root / "docs" / "b.txt").string();
    HVIEW va = document("one\ntwo", "a.txt");
    HVIEW vb = document("third\n", "b.txt");
    EXPECT_EQ(add(va), "フォルダテキストのファイルを更新しました");
    // The body without a final line break gets one after it.
    const std::string blockA = "file: " + a + "\r\nline: all\r\nlen: 7\r\n\r\none\ntwo\r\n";
    EXPECT_EQ(folder_text(), blockA);
    add(vb);
    const std::string blockB = "file: " + b + "\r\nline: all\r\nlen: 6\r\n\r\nthird\n";
    EXPECT_EQ(folder_text(), blockB + blockA);
    // Again: the old block goes, the new one is on top.
    text_gotoend(va->text);
    text_addbytes(va->text, "!", 1);
    add(va);
    const std::string blockA2 = "file: " + a + "\r\nline: all\r\nlen: 8\r\n\r\none\ntwo!\r\n";
    EXPECT_EQ(folder_text(), blockA2 + blockB);
    // Passages accumulate, with the line of their start.
    select(vb, 1, 3);
    EXPECT_EQ(add(vb), "フォルダテキストに、選択部分を追加しました");
    select(vb, 1, 3);
    add(vb);
    const std::string passage = "file: " + b + "\r\nline: 1\r\nlen: 2\r\n\r\nhi\r\n";
    EXPECT_EQ(folder_text(), passage + passage + blockA2 + blockB);
}

TEST_F(FolderTest, APassageMaySpanLines) {
    HVIEW v = document("one\ntwo\n", "c.txt");
    select(v, 1, 6);
    EXPECT_EQ(add(v), "フォルダテキストに、選択部分を追加しました");
    EXPECT_EQ(folder_text(), "file: " + (root / "docs" / "c.txt").string() + "\r\nline: 1\r\nlen: 5\r\n\r\nne\ntw\r\n");
}

TEST_F(FolderTest, ADocumentWithoutPathGoesToTheDocumentFolder) {
    HTEXT docs = cfg_doc_folder();
    ASSERT_NE(docs, nullptr);
    const fs::path folder = std::string(text_cstr(docs), size_t(text_len(docs)));
    text_free(docs);
    HVIEW v = document("x\n", "");
    HTEXT p = ime_folder_text_path(v->text);
    EXPECT_EQ(fs::path(text_string(p)), folder / "qk~text.txt");
    text_free(p);
    EXPECT_EQ(add(v), "フォルダテキストに、ファイルを追加しました");
    add(v);
    const std::string block = "file: \r\nline: all\r\nlen: 2\r\n\r\nx\n";
    EXPECT_EQ(u8(slurp_file(folder / "qk~text.txt")), block + block);
}

TEST_F(FolderTest, RemovingLeavesOtherBlocksAndADamagedOne) {
    struct Case {
        const char* what;
        std::string text, want;
        int removed;
    } cases[] = {
        {"the whole block with its added break", "file: /d/a\r\nline: all\r\nlen: 3\r\n\r\nabc\r\nfile: /d/b\r\n",
         "file: /d/b\r\n", 1},
        {"a body that ends with its break", "file: /d/a\r\nline: all\r\nlen: 4\r\n\r\nab\r\nrest", "rest", 1},
        {"passages and other files stay",
         "file: /d/ab\r\nline: all\r\nlen: 1\r\n\r\nx\r\nfile: /d/a\r\nline: 3\r\nlen: 1\r\n\r\ny\r\n"
         "file: /d/a\r\nline: all\r\nlen: 1\r\n\r\nz\r\n",
         "file: /d/ab\r\nline: all\r\nlen: 1\r\n\r\nx\r\nfile: /d/a\r\nline: 3\r\nlen: 1\r\n\r\ny\r\n", 1},
        {"a length past the end", "x\r\nfile: /d/a\r\nline: all\r\nlen: 99\r\n\r\nabc\r\n",
         "x\r\nfile: /d/a\r\nline: all\r\nlen: 99\r\n\r\nabc\r\n", 0},
        {"a zero length", "file: /d/a\r\nline: all\r\nlen: 0\r\n\r\n", "file: /d/a\r\nline: all\r\nlen: 0\r\n\r\n", 0},
        {"no empty line", "file: /d/a\r\nline: all\r\nlen: 1\r\nq\r\n", "file: /d/a\r\nline: all\r\nlen: 1\r\nq\r\n", 0},
        {"not at a line start", "xfile: /d/a\r\nline: all\r\nlen: 1\r\n\r\nq\r\n",
         "xfile: /d/a\r\nline: all\r\nlen: 1\r\n\r\nq\r\n", 0},
    };
    for (const Case& c : cases) {
        HTEXT t = text_new();
        text_addbytes(t, c.text.data(), int64_t(c.text.size()));
        text_rewind(t);
        EXPECT_EQ(ime_folder_remove_file(t, "/d/a"), c.removed) << c.what;
        EXPECT_EQ(text_string(t), c.want) << c.what;
        text_free(t);
    }
}

TEST_F(FolderTest, BracketRubyIsStoredWithTheBaseMark) {
    HVIEW v = document("漢字《かんじ》と｜仮名《かな》。\n", "r.txt");
    TEXTSTYLE s{};
    s.notation = 86893561;  // bracket notation: annotations, their tags and ruby marks
    s.flags = STYLEF_ANNOTATIONS | STYLEF_ANNOTTAGS | STYLEF_RUBY;
    v->text->style = style_copy(&s);
    HTEXT n = ime_ruby_normalise(v->text, 0, text_len(v->text));
    EXPECT_EQ(u8(text_string(n)), "｜漢字《かんじ》と｜仮名《かな》。\r\n");
    text_free(n);
    add(v);
    const std::string body = "｜漢字《かんじ》と｜仮名《かな》。\r\n";
    EXPECT_EQ(folder_text(), "file: " + (root / "docs" / "r.txt").string() + "\r\nline: all\r\nlen: " +
                                 std::to_string(sj(body).size()) + "\r\n\r\n" + body);
}

TEST_F(FolderTest, MissingFilesAreNamedInAMessage) {
    HVIEW v = document("x\n", "a.txt");
    std::vector<std::string> shown;
    for (int i = 0; i < 2; i++) {
        dlganswer::step([&] {
            HWND m = dialog_part(30201);
            std::string s = m && m->view ? u8(text_string(m->view->text)) : "<none>";
            std::erase(s, '\r');
            shown.push_back(s.substr(s.find_first_not_of('\n')));
        });
        dlganswer::keys({"Return"});
    }
    ime_folder_command(v, IMEF_OPEN_USERDIC);
    ime_folder_command(v, IMEF_OPEN_FOLDERTEXT);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "ユーザ辞書は存在しません。\n" + (cfg / "qk~dic.ime").string() + "\n");
    EXPECT_EQ(shown[1], "フォルダテキストは存在しません。\n" + (root / "docs" / "qk~text.txt").string() + "\n");
    EXPECT_EQ(ime_folder_command(v, 4242), 1);
}

TEST_F(FolderTest, ARegisteredWordConvertsAtOnce) {
    main_dic("ﾔﾏ\t山\t0\n");
    HVIEW v = document("漢字\n", "w.txt");
    select(v, 0, 4);
    std::string word;
    dlganswer::step([&] {
        HWND l = dialog_part(30200);
        word = l && l->view ? u8(text_string(l->view->text)) : "<none>";
    });
    dlganswer::keys({"か", "ん", "じ"});
    dlganswer::keys({"Return"});
    ime_folder_command(v, IMEF_REGISTER);
    EXPECT_NE(word.find("漢字"), std::string::npos) << word;
    EXPECT_EQ(u8(slurp_file(cfg / "qk~dic.ime")), "ｶﾝｼﾞ\t漢字\t0\r\n");
    HTEXT c = ime_candidates(v->text, sj("ｶﾝｼﾞ").c_str(), 1, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(u8(text_string(c)).find("漢字"), std::string::npos) << u8(text_string(c));
    text_free(c);
    // Cancel: nothing is added.
    dlganswer::keys({"Escape"});
    ime_folder_command(v, IMEF_REGISTER);
    EXPECT_EQ(u8(slurp_file(cfg / "qk~dic.ime")), "ｶﾝｼﾞ\t漢字\t0\r\n");
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

}  // namespace
