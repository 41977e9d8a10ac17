// Word lists: the dictionary lists by class with their endings, sorted by reading, the chain
// without the text's own words, the English list, the dialog that inserts the chosen word or
// nothing on cancel, and the half-width folding.
#include "ime/wordlist.h"

#include <gtest/gtest.h>

#include "edit/caret.h"
#include "ime/dic.h"
#include "ime/tdic.h"
#include "tests/ime/imedlgfixture.h"
#include "tests/ui/dlganswer.h"
#include "text/textadd.h"

namespace {

using namespace imedlg;

constexpr const char kMain[] =
    "ｵﾖｸﾞ\t泳ぐ\t0x0305\n"
    "ﾐﾙ\t見る\t0x0B06\n"
    "ﾀﾍﾞﾙ\t食べる\t0x0A07\n"
    "ｱﾙｸ\t歩く\t0x0205\n"
    "ｳﾂｸｼｲ\t美しい\t2\n"
    "ｼｽﾞｶ\t静か\t3\n"
    "ｽﾙ\t為る\t0x40008\n"
    "ｶﾞﾝﾊﾞﾙ\t頑張\t8\n"
    "ﾃｽﾄ\tテスト\t0\n"
    "ﾃｽﾄ\tﾃｽﾄ\t0\n"
    "ﾔﾏ\t山\t0\n";

class WordListTest : public ImeDialogTest {
protected:
    std::vector<std::string> list(HTEXT t, uint32_t command) {
        HTEXT l = ime_word_list(t, command);
        auto v = lines_u8(text_string(l));
        text_free(l);
        return v;
    }
};

using Lines = std::vector<std::string>;

TEST_F(WordListTest, DictionaryListsByClassWithTheirEndingsSortedByReading) {
    main_dic(kMain);
    user_dic("ｵﾖｸﾞ\t泳ぐ\t0x0305\n");
    HVIEW v = doc(sj("text\n"));
    // The text's own words stay out.
    ASSERT_TRUE(tdic_ensure(v->text));
    const std::string r = sj("ｱｿﾌﾞ"), w = sj("遊");
    ASSERT_NE(tdic_add(tdic_of(v->text), r.data(), int(r.size()), w.data(), int(w.size()), 0x0A05, 0), nullptr);
    EXPECT_EQ(list(v->text, WL_VERBS), (Lines{"歩く\tｱﾙｸ", "泳ぐ\tｵﾖｸﾞ", "泳ぐ\tｵﾖｸﾞ", "為る\tｽﾙ", "食べる\tﾀﾍﾞﾙ", "見る\tﾐﾙ"}));
    EXPECT_EQ(list(v->text, WL_ADJECTIVES), (Lines{"美しい\tｳﾂｸｼｲ", "静か\tｼｽﾞｶ"}));
    EXPECT_EQ(list(v->text, WL_KATAKANA), (Lines{"テスト\tﾃｽﾄ"}));
    EXPECT_EQ(list(v->text, 12345), (Lines{"テスト\tﾃｽﾄ"}));
    EXPECT_EQ(list(nullptr, WL_VERBS), Lines{});
}

TEST_F(WordListTest, TheEnglishListIsTheSpellingListAsItIs) {
    EXPECT_EQ(list(nullptr, WL_ENGLISH), Lines{});  // missing: empty
    std::ofstream(res / "spell.dic", std::ios::binary) << "zeta\nalpha\n";
    EXPECT_EQ(list(nullptr, WL_ENGLISH), (Lines{"zeta", "alpha"}));
}

TEST_F(WordListTest, TheDialogInsertsTheChosenWordAndCancelLeavesTheDocument) {
    main_dic(kMain);
    HVIEW v = doc(sj("ab\n"));
    text_setcur(v->text, 1);
    caret_sync(v);
    std::string title;
    dlganswer::step([&] {
        title = front_title();
        HWND l = dialog_part(30200);
        ASSERT_NE(l, nullptr);
        text_gotoline(l->view->text, 2);
        caret_sync(l->view);
    });
    dlganswer::button(DLG_OK);
    EXPECT_EQ(ime_word_list_dialog(v, WL_VERBS), 1);
    EXPECT_EQ(title, "動詞の一覧");
    EXPECT_EQ(u8(text_string(v->text)), "a泳ぐb\n");
    EXPECT_EQ(text_getcur(v->text), 1 + 4);

    dlganswer::keys({"Escape"});
    EXPECT_EQ(ime_word_list_dialog(v, WL_ADJECTIVES), 0);
    EXPECT_EQ(u8(text_string(v->text)), "a泳ぐb\n");
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    EXPECT_EQ(dlg_any_open(), 0);
}

TEST_F(WordListTest, HalfWidthFolding) {
    struct Case {
        const char* in;
        int first;         // ime_half_char's answer
        const char* half;  // ime_half_text of the whole string
    } cases[] = {
        {"が", 1, "ｶﾞ"}, {"パン", 1, "ﾊﾟﾝ"}, {"Ａｂ１", 1, "Ab1"}, {"漢字", 0, "漢字"},
        {"abc", 0, "abc"}, {"", 0, ""},      {"ヴぁ", 1, "ｳﾞｧ"},
    };
    for (const Case& c : cases) {
        HTEXT a = text_new(), b = text_new();
        const std::string s = sj(c.in);
        EXPECT_EQ(ime_half_char(a, s.c_str()), c.first) << c.in;
        ime_half_text(b, s.data(), int64_t(s.size()));
        EXPECT_EQ(u8(text_string(b)), c.half) << c.in;
        if (!c.first) EXPECT_EQ(text_len(a), 0) << c.in;
        text_free(a);
        text_free(b);
    }
}

}  // namespace
