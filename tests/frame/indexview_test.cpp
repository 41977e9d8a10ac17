// The index view: group characters, page lists, terms collected from the analysis of a real
// document (case-folded, one-kanji words left out), occurrences, the index text, replacing a
// term, and the book index grouped under kana rows.
#include "frame/indexview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/chr.h"
#include "text/recfield.h"
#include "frame/indexsearch.h"
#include "markup/styleview.h"
#include "markup/cond.h"
#include "settings/cfgres.h"
#include "tests/frame/tabviewfixture.h"
#include "text/linetab.h"
#include "edit/sel.h"
#include "ui/dlg.h"
#include "ui/tip.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "host/wnd.h"
#include "text/textstr.h"
#include "ui/outline.h"
#include "draw/drawpaint.h"
#include "host/winview.h"
#include "platform/headless.h"
#include "view/displine.h"
#include "view/viewwnd.h"

namespace {

using namespace tabviewtest;

std::string sj(const char* utf8) { return cfg_u8(utf8); }

class IndexGroup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { chr_init(); }
};

TEST_F(IndexGroup, CharactersAndPages) {
    struct Case {
        std::string term, want;
    } cases[] = {
        {"apple", "A"},
        {"Avocado", "A"},
        {"9lives", "0"},
        {sj("がっこう"), sj("か")},
        {sj("ぷりん"), sj("ふ")},
        {sj("ガム"), sj("カ")},
        {sj("ヴァイオリン"), sj("ウ")},
        {sj("亜鉛"), "\xB1"},         // 0x889F: the first kanji of the a row
        {sj("愛"), "\xB1"},           // 0x88A4: still a
        {sj("伊藤"), "\xB2"},         // 0x88C9 is past 0x88C8: i
        {sj("腕"), "\xDC"},           // 0x9872 is past 0x9860: wa
        {sj("弌"), sj("漢")},         // 0x989F: the second level
        {sj("＋"), sj("＋")},         // anything else is its own group
    };
    for (const Case& c : cases)
        EXPECT_EQ(index_group_char(c.term.data(), int64_t(c.term.size()), nullptr), c.want) << c.term;
    const int64_t pages[] = {3, 3, 5};
    EXPECT_EQ(index_page_list(pages, 3), "3,5");
    const int64_t one[] = {7};
    EXPECT_EQ(index_page_list(one, 1), "7");
    EXPECT_EQ(index_page_list(nullptr, 0), "");
}

TEST_F(IndexGroup, BookIndexRows) {
    HTEXT index = text_newstr(
        (std::string("Apple\t1\n") + sj("ソース\t2\n") + sj("ザル\t3\n") + sj("漢字\t4\n") + "1st\t8\n" + sj("茶\t6\n") +
         "C:drive\t7\n" + sj("あめ\t9\n"))
            .c_str());
    auto reading = [](const char* term, int64_t len) -> std::string {
        const std::string t(term, size_t(len));
        if (t == sj("漢字")) return sj("カンジ");
        if (t == sj("茶")) return sj("ャ");  // a small kana has no row
        return {};
    };
    book_index_group(nullptr, index, reading);
    // The colon of a term stays; only the reading prefix goes. A hiragana term without a
    // reading has no row: sorted first, it stays under the first heading.
    EXPECT_EQ(text_string(index), sj(".英数字\n1st\t8\nApple\t1\nC:drive\t7\nあめ\t9\n.カ行\n漢字\t4\n"
                                     ".サ行\nザル\t3\nソース\t2\n.その他\n茶\t6\n"));
    EXPECT_FALSE(index->modified);
    text_free(index);
}

class IndexViewTest : public FrameTest {
protected:
    HVIEW doc = nullptr, list = nullptr;
    void make(const std::string& bytes) {
        EDITFRAME* f = open(file("doc.txt", bytes));
        ASSERT_NE(f, nullptr);
        doc = main_of(f);
        ASSERT_NE(doc, nullptr);
        doc->text->ltattr = 1;  // the analysis is on
        text_linetabinit(doc->text);
        list = view_create(doc->text, tab_of(f), INDEX_STYLE, 30203, 0);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(uint32_t(list->kind), INDEX_KIND);
        view_line(list, 1, 1);
        index_refresh(list);
    }
    std::vector<std::string> terms() const {
        std::vector<std::string> out;
        for (int64_t n = 1; n <= view_line_total(list); n++)
            if (const DISPLINE* e = view_line(list, n, 0); e && e->level == 3) out.push_back(index_entry_text(list, e));
        return out;
    }
    int64_t row_of(const std::string& term) const {
        for (int64_t n = 1; n <= view_line_total(list); n++)
            if (const DISPLINE* e = view_line(list, n, 0); e && e->level == 3 && index_entry_text(list, e) == term) return n;
        return 0;
    }
};

TEST_F(IndexViewTest, TermsAreFoldedSortedAndOneKanjiWordsLeftOut) {
    // 乂 is in no dictionary: a lone kanji the analysis reads as no word.
    make(sj("Apple pie\napple 東京\n乂 banana\n"));
    const std::vector<std::string> t = terms();
    // apple is one term whatever its case; the single kanji 乂 is none; 東京 is.
    int apples = 0;
    for (const std::string& s : t) apples += (s == "Apple" || s == "apple");
    EXPECT_EQ(apples, 1);
    EXPECT_NE(std::find(t.begin(), t.end(), "banana"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), sj("東京")), t.end());
    EXPECT_EQ(std::find(t.begin(), t.end(), sj("乂")), t.end());
    for (size_t i = 1; i < t.size(); i++) {
        std::string a = t[i - 1], b = t[i];
        for (char& c : a) c = char(std::toupper(uint8_t(c)));
        for (char& c : b) c = char(std::toupper(uint8_t(c)));
        EXPECT_LT(a, b);
    }
    // Collecting again adds nothing.
    EXPECT_EQ(index_add_terms(list, doc->text, 1), 0);
}

TEST_F(IndexViewTest, AQuotedPhraseIsASecondaryTerm) {
    // A bracketed phrase with text after it is a term of its own; one that ends its line is not.
    make(sj("「東京の空」とは\n"
            "「大阪の川」\n"));
    const int64_t n = row_of(sj("東京の空"));
    ASSERT_NE(n, 0);
    EXPECT_NE(view_line(list, n, 0)->flags & IXF_SECONDARY, 0u);
    EXPECT_EQ(row_of(sj("大阪の川")), 0);
}

TEST_F(IndexViewTest, IndexTextGivesEachLineOnce) {
    // Without pages the line numbers stand in: banana on lines 3, 3 and 5.
    make("apple\nx\nbanana banana\ny\nbanana\n");
    HTEXT out = outline_index_build(list, doc);
    ASSERT_NE(out, nullptr);
    const std::string s = text_string(out);
    EXPECT_NE(s.find("banana\t3,5\n"), std::string::npos) << s;
    EXPECT_NE(s.find("apple\t1\n"), std::string::npos) << s;
    text_free(out);
}

TEST_F(IndexViewTest, TermsOnScreenShowTheirOccurrencesUnderGroupLines) {
    make("apple x\nbanana\napple y\nbanana\napple z\n");
    SetWindowPos(list->hwnd, HWND_TOP, 0, 0, 200, 400, SWP_NOZORDER);
    rec_setint(style_view_settings(list), INDEX_OPTIONS, IXO_GROUPS);
    list->toprow = 1;
    list->caretline = list->caretdisp = 1;
    index_expand_visible(list);
    std::string levels, own;
    std::vector<int64_t> pos;
    for (int64_t n = 1; n <= view_line_total(list); n++) {
        const DISPLINE* e = view_line(list, n, 0);
        ASSERT_TRUE(e);
        levels += std::to_string(e->level) + ((e->flags & DLF_HIDDEN) ? "h " : " ");
        own += index_entry_text(list, e) + "|";
        pos.push_back(int64_t(e->pos));
    }
    // First shown, the terms fold their further occurrences.
    EXPECT_EQ(levels, "2 3 4h 4h 2 3 4h ");
    EXPECT_EQ(own, "A|apple|apple|apple|B|banana|banana|");
    const std::string d = text_string(doc->text);
    EXPECT_EQ(pos[1], int64_t(d.find("apple")));
    EXPECT_EQ(pos[3], int64_t(d.rfind("apple")));
    EXPECT_EQ(pos[6], int64_t(d.rfind("banana")));
    // Again: nothing changes; without groups the group lines go.
    index_expand_visible(list);
    std::string again;
    for (int64_t n = 1; n <= view_line_total(list); n++) again += index_entry_text(list, view_line(list, n, 0)) + "|";
    EXPECT_EQ(again, own);
    rec_setint(style_view_settings(list), INDEX_OPTIONS, 0);
    index_expand_visible(list);
    levels.clear();
    for (int64_t n = 1; n <= view_line_total(list); n++) levels += std::to_string(view_line(list, n, 0)->level);
    EXPECT_EQ(levels, "34434");
}

TEST_F(IndexViewTest, SeparateOccurrenceLinesListTheFirstOneToo) {
    make("apple x\nbanana\napple y\nbanana\napple z\n");
    index_view_set_separate(list, 1);
    SetWindowPos(list->hwnd, HWND_TOP, 0, 0, 200, 400, SWP_NOZORDER);
    list->toprow = 1;
    list->caretline = list->caretdisp = 1;
    index_expand_visible(list);
    auto shape = [&] {
        std::string levels;
        for (int64_t n = 1; n <= view_line_total(list); n++) {
            const DISPLINE* e = view_line(list, n, 0);
            levels += std::to_string(e->level) + ((e->flags & DLF_HIDDEN) ? "h " : " ");
        }
        return levels;
    };
    // Every occurrence below its term, folded at first; the term line keeps the first one's place.
    EXPECT_EQ(shape(), "3 4h 4h 4h 3 4h 4h ");
    const std::string d = text_string(doc->text);
    EXPECT_EQ(view_line(list, 1, 0)->pos, d.find("apple"));
    EXPECT_EQ(view_line(list, 2, 0)->pos, d.find("apple"));
    EXPECT_EQ(view_line(list, 4, 0)->pos, d.rfind("apple"));
    // Again: as many as shown, nothing changes; the caret stays on the folded term.
    index_expand_visible(list);
    EXPECT_EQ(shape(), "3 4h 4h 4h 3 4h 4h ");
    EXPECT_EQ(list->caretdisp, 1);
}

TEST_F(IndexViewTest, GroupLinesShowTheirCharacter) {
    // A group line has no range in the document: its character is drawn from its own text.
    make("apple x\nbanana\n");
    ShowWindow(win_get_toplevel(list->hwnd), SW_SHOW);
    ShowWindow(list->hwnd, SW_SHOW);
    SetWindowPos(list->hwnd, HWND_TOP, 0, 0, 200, 400, SWP_NOZORDER);
    rec_setint(style_view_settings(list), INDEX_OPTIONS, IXO_GROUPS);
    list->toprow = 1;
    list->caretline = list->caretdisp = 2;
    index_expand_visible(list);
    // The group line of banana, B, on screen.
    int64_t k = row_of("banana") - 1;
    const DISPLINE* g = view_line(list, k, 0);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->level, 2u);
    ASSERT_EQ(g->len, 0u);
    ASSERT_GE(k, list->toprow);
    InvalidateRect(list->hwnd, nullptr);
    h().pump();
    const pf::View& nv = *list->hwnd->nsview;
    const int y0 = view_line_y(list, k - list->toprow), y1 = y0 + g->height;
    const uint32_t paper = h().pixel(nv, 100, 300);  // below the rows
    int ink = 0;
    for (int y = y0; y < y1; y++)
        for (int x = 1; x < 60; x++) ink += h().pixel(nv, x, y) != paper;  // after the border
    EXPECT_GT(ink, 10);
}

TEST_F(IndexViewTest, ReplaceChangesEveryOccurrenceAndTheOldTermGoes) {
    make("cherry one\ncherry two\ncherry three\n");
    const int64_t r = row_of("cherry");
    ASSERT_NE(r, 0);
    list->caretline = int32_t(r);
    HTEXT cond = rec_new();
    rec_settext(cond, SCF_FIND, "plum");
    rec_settext(cond, SCF_REPLACE, "peach");
    EXPECT_EQ(index_replace(list, doc, cond), 0);  // not the caret line's term
    rec_settext(cond, SCF_FIND, "cherry");
    rec_settext(cond, SCF_REPLACE, "grape");
    EXPECT_EQ(index_replace(list, doc, cond), 3);
    EXPECT_EQ(text_string(doc->text), "grape one\r\ngrape two\r\ngrape three\r\n");
    text_free(cond);
    // The old term has no occurrences left: the next refresh removes it.
    index_refresh(list);
    EXPECT_EQ(row_of("cherry"), 0);
    EXPECT_NE(row_of("grape"), 0);
}

}  // namespace

namespace {

std::string status_shown() {
    std::string s;
    if (HWND p = statmsg_popup())
        if (HWND f = GetDlgItem(p, ID_FIELD_FIRST); f && f->view && f->view->text) s += text_string(f->view->text);
    if (HWND f = tip_field(); f && f->view && f->view->text) s += text_string(f->view->text);
    if (tip_state.pending) s += text_string(tip_state.pending);
    return s;
}

TEST_F(IndexViewTest, SearchDialogJumpsByKindAndTakesTheTerm) {
    EDITFRAME* f = open(file("k.txt", sj("東京 大阪\n東京\n")));
    ASSERT_NE(f, nullptr);
    HVIEW v = main_of(f);
    v->text->ltattr = 1;
    text_linetabinit(v->text);
    HTEXT cond = rec_new();
    int32_t before = -1, after_alpha = -2, after_kanji = -3;
    std::string said;
    auto list = [] {
        HWND d = dlg_modal_owner();
        HWND w = d ? GetDlgItem(GetDlgItem(d, ID_TEXTPANE), 30200) : nullptr;
        return w ? w->view : nullptr;
    };
    h().modalStep([&] {
        ASSERT_NE(list(), nullptr);
        list()->caretline = 0;
        before = list()->caretline;
        dlg_end_modal(dlg_modal_owner(), IXS_ALPHA);
    });
    h().modalStep([&] {
        after_alpha = list()->caretline;
        said = status_shown();
        dlg_end_modal(dlg_modal_owner(), IXS_KANJI);
    });
    h().modalStep([&] {
        after_kanji = list()->caretline;
        dlg_end_modal(dlg_modal_owner(), IXS_OK);
    });
    EXPECT_EQ(index_search_dialog(f, v, cond), 1);
    EXPECT_EQ(after_alpha, before);  // no Latin term: the caret stays
    EXPECT_NE(said.find(sj("見つかりません")), std::string::npos) << said;
    EXPECT_GT(after_kanji, 0);
    EXPECT_EQ(rec_getstring(cond, SCF_FIND), sj("大阪"));
    EXPECT_EQ(std::string(f->index_word), sj("大阪"));
    // The term's first occurrence is selected in the document.
    EXPECT_EQ(sel_start(v), int64_t(sj("東京 ").size()));
    EXPECT_EQ(sel_end(v), int64_t(sj("東京 大阪").size()));
    text_free(cond);
}

}  // namespace
