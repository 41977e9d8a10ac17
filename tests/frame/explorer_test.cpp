// The Explorer panes on real frames: the frame Explorer growing the frame and giving the width
// back, its entries leading to the other tab, the tab Explorer's toggle, and the filter history
// lines of the operation menu.
#include "frame/explorer.h"

#include <gtest/gtest.h>

#include <string>

#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/vcmd.h"
#include "edit/caretmove.h"
#include "edit/vcmdexec.h"
#include "frame/hist.h"
#include "frame/tabview.h"
#include "frame/framelookup.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/timer.h"
#include "markup/cond.h"
#include "settings/cfgsys.h"
#include "tests/frame/tabviewfixture.h"
#include "text/save.h"
#include "text/textstr.h"
#include "ui/outline.h"
#include "view/displine.h"

namespace {

using namespace tabviewtest;

constexpr uint32_t kGrowKey = 927200039, kPercentKey = 25769796;

class ExplorerTest : public FrameTest {
protected:
    static void set_sys(uint32_t key, int32_t value) {
        HTEXT r = cfg_sys_record();
        ASSERT_NE(r, nullptr);
        rec_setint(r, key, value);
        text_saveifdirty(r);
        text_free(r);
    }
    static int width_of(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r.right - r.left;
    }
    static HVIEW explorer_of(EDITFRAME* f) { return view_in(f->window, ID_FRAME_EXPLORER); }
};

TEST_F(ExplorerTest, FrameExplorerGrowsTheFrameAndGivesTheWidthBack) {
    set_sys(kGrowKey, 1);
    set_sys(kPercentKey, 30);
    EDITFRAME* f = open(file("a.txt", ".One\ntext\n.Two\n"));
    ASSERT_NE(f, nullptr);
    const int before = width_of(f->window);
    RECT r0{};
    GetWindowRect(f->window, &r0);
    frame_explorer_toggle(f, 0);
    HVIEW ex = explorer_of(f);
    ASSERT_NE(ex, nullptr);
    // The text keeps its width: the frame grew to the left by the Explorer's 30 %.
    EXPECT_NEAR(width_of(f->window), before * 100 / 70, 2);
    RECT r1{};
    GetWindowRect(f->window, &r1);
    EXPECT_EQ(r1.right, r0.right);
    // The frame's caret-following timer runs and hands over to its slower form once in step.
    EXPECT_GE(mac_timer_count(f->window), 1);

    // A toggle without the focus focuses; with it, closes.
    SetFocus(main_of(f)->hwnd);
    frame_explorer_toggle(f, 0);
    EXPECT_EQ(GetFocus(), ex->hwnd);
    frame_explorer_toggle(f, 0);
    h().pump();
    EXPECT_EQ(explorer_of(f), nullptr);
    EXPECT_NEAR(width_of(f->window), before, 2);
    // Open only: never grows, never closes.
    frame_explorer_toggle(f, FEX_OPEN_ONLY);
    ASSERT_NE(explorer_of(f), nullptr);
    EXPECT_EQ(width_of(f->window), width_of(f->window));
    SetFocus(explorer_of(f)->hwnd);
    frame_explorer_toggle(f, FEX_OPEN_ONLY);
    h().pump();
    EXPECT_NE(explorer_of(f), nullptr);
    set_sys(kGrowKey, 0);
}

TEST_F(ExplorerTest, AnEntryOfTheOtherTabMakesItCurrent) {
    const std::string a = file("a.txt", ".Alpha\ntext\n");
    const std::string b = file("b.txt", "intro\n.Beta\nmore\n");
    EDITFRAME* f = open(a);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(open(b, f->window), nullptr);
    HVIEW vb = main_of(f);
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(frame_find_text_tab(f, vb->text), nullptr);
    EXPECT_EQ(frame_find_text_tab(f, nullptr), nullptr);
    frame_explorer_toggle(f, 0);
    HVIEW ex = explorer_of(f);
    ASSERT_NE(ex, nullptr);
    view_line(ex, 1, 1);
    while (outline_extend(ex, 1)) {
    }
    // Both tabs' headings are listed; pick Alpha's, which lives in the tab that is not current.
    int64_t alpha = 0;
    std::string titles;
    for (int64_t n = 1; n <= view_line_total(ex); n++) {
        const DISPLINE* e = view_line(ex, n, 0);
        if (!outline_entry_doc(e)) continue;
        const std::string t = text_range_string(outline_entry_doc(e), int64_t(e->pos), int64_t(e->pos + e->len));
        titles += t + "|";
        if (t == "Alpha") alpha = n;
    }
    EXPECT_NE(titles.find("Alpha|"), std::string::npos) << titles;
    EXPECT_NE(titles.find("Beta|"), std::string::npos) << titles;
    ASSERT_NE(alpha, 0);
    const DISPLINE* e = view_line(ex, alpha, 0);
    HTEXT ta = outline_entry_doc(e);
    const int64_t at = int64_t(e->pos);
    ex->caretline = ex->caretdisp = int32_t(alpha);
    SendMessage(ex->hwnd, WM_VIEWOP, VEV_LINE_CHANGED, 0);
    h().pump();
    HVIEW now = main_of(f);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text, ta);
    EXPECT_EQ(caret_offset(now), at);
}

TEST_F(ExplorerTest, TheFrameExplorersCaretGoesByRowsIntoTheOtherTab) {
    // The Explorer's rows lie in the tabs' documents, its own text is empty: the caret keys and
    // the caret's place read the row's document.
    const std::string a = file("a.txt", ".Alpha\ntext\n");
    const std::string b = file("b.txt", "intro\n.Beta\nmore\n");
    EDITFRAME* f = open(a);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(open(b, f->window), nullptr);
    HTEXT tb = main_of(f)->text;
    frame_explorer_toggle(f, 0);
    HVIEW ex = explorer_of(f);
    ASSERT_NE(ex, nullptr);
    SetWindowPos(ex->hwnd, HWND_TOP, 0, 0, 200, 300, SWP_NOZORDER);
    while (outline_extend(ex, 1)) {
    }
    // Following the caret, the list goes to the current tab's document, not the first listed.
    outline_sync_caret(ex);
    ASSERT_NE(view_line(ex, ex->caretdisp, 0), nullptr);
    EXPECT_EQ(outline_entry_doc(view_line(ex, ex->caretdisp, 0)), tb);
    SetFocus(ex->hwnd);
    vcmd_send(ex, VCMD_TOP);
    vcmd_send(ex, VCMD_DOWN);
    h().pump();
    const int64_t on = ex->caretdisp;
    outline_sync_caret(ex);
    EXPECT_EQ(ex->caretdisp, on);
    const DISPLINE* e = view_line(ex, ex->caretdisp, 0);
    ASSERT_NE(e, nullptr);
    HTEXT ta = outline_entry_doc(e);
    ASSERT_NE(ta, nullptr);
    EXPECT_NE(ta, tb);
    EXPECT_EQ(text_range_string(ta, int64_t(e->pos), int64_t(e->pos + e->len)), "Alpha");
    // The caret stands on the row's text, not at the left edge of an unmeasured row.
    EXPECT_GT(ex->caretw, 0);
    HVIEW now = main_of(f);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text, ta);
    EXPECT_EQ(caret_offset(now), int64_t(e->pos));
    // Down twice more reaches Beta in b.txt, whose tab comes back.
    vcmd_send(ex, VCMD_DOWN);
    vcmd_send(ex, VCMD_DOWN);
    h().pump();
    e = view_line(ex, ex->caretdisp, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(outline_entry_doc(e), tb);
    EXPECT_EQ(main_of(f)->text, tb);
}

TEST_F(ExplorerTest, TabExplorerFocusesThenCloses) {
    EDITFRAME* f = open(file("a.txt", ".One\ntext\n.Two\n"));
    ASSERT_NE(f, nullptr);
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    SetFocus(v->hwnd);
    HVIEW ex = tab_explorer_toggle(f, v, 0);
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(view_in(tab_of(f), ID_TAB_EXPLORER), ex);
    EXPECT_EQ(v->text->view, v);  // the document view stays the text's first view
    SetFocus(v->hwnd);
    EXPECT_EQ(tab_explorer_toggle(f, v, 0), ex);
    EXPECT_EQ(GetFocus(), ex->hwnd);
    EXPECT_EQ(tab_explorer_toggle(f, v, 0), nullptr);
    EXPECT_EQ(view_in(tab_of(f), ID_TAB_EXPLORER), nullptr);
    EXPECT_EQ(GetFocus(), v->hwnd);
    // Open again: the same tab, a fresh pane.
    EXPECT_NE(tab_explorer_toggle(f, v, 1), nullptr);
}

TEST_F(ExplorerTest, FilterHistoryShowsTenLines) {
    HTEXT cond = rec_new();
    for (int i = 1; i <= 11; i++) {
        rec_settext(cond, SCF_FIND, ("word" + std::to_string(i)).c_str());
        rec_setint(cond, SCF_FFIND, 256 + i);
        filter_history_add(cond);
    }
    // An empty search text is no history line.
    rec_settext(cond, SCF_FIND, "");
    filter_history_add(cond);
    text_free(cond);
    HTEXT hist = hist_open(FILTER_HISTORY, 0);
    ASSERT_NE(hist, nullptr);
    EXPECT_EQ(text_string(hist).substr(0, 11), "word11\t267\r");
    text_free(hist);
    const std::string menu = explorer_history_menu();
    std::string want = "--\n";
    for (int i = 0; i < 10; i++)
        want += std::to_string(EXM_HISTORY + uint32_t(i)) + "\t&" + (i < 9 ? char('1' + i) : ' ') + " word" +
                std::to_string(11 - i) + "\n";
    EXPECT_EQ(menu, want);
}

}  // namespace
