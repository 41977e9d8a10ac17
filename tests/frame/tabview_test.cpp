// The tab views' hook on real frames: the back stack, the kept caret line, the caret kept around
// inserted blanks, the deleted-text log, Space in read-only views, the tab lines of a pane and
// the switch between the text windows of several frames.
#include "frame/tabview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/recfield.h"
#include "edit/viewinfo.h"
#include "host/geom.h"
#include "markup/styleview.h"
#include "host/focus.h"
#include "host/key.h"
#include "tests/frame/tabviewfixture.h"
#include "text/textline.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "text/textadd.h"
#include "view/menu.h"
#include "view/viewpane.h"

namespace {

using namespace tabviewtest;

class TabViewTest : public FrameTest {
protected:
    void TearDown() override {
        tabview_log_free();
        FrameTest::TearDown();
    }
    static std::vector<std::string> lines(const std::string& s) {
        std::vector<std::string> out;
        for (size_t p = 0; p < s.size();) {
            size_t e = s.find('\n', p);
            if (e == std::string::npos) e = s.size();
            out.push_back(s.substr(p, e - p));
            p = e + 1;
        }
        return out;
    }
};

TEST_F(TabViewTest, TheBackStackKeepsTheTenNewestPositions) {
    std::string body;
    for (int i = 0; i < 20; i++) body += "line " + std::to_string(i) + "\n";
    EDITFRAME* f = open(file("a.txt", body));
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    for (int i = 1; i <= 11; i++) {
        text_setcur(v->text, i * 7);
        op(v, TV_OP_PUSH);
    }
    EXPECT_EQ(f->back_count, 10);
    for (int i = 0; i < 10; i++) EXPECT_EQ(f->back_stack[i], uint64_t((i + 2) * 7)) << i;  // the first went
}

TEST_F(TabViewTest, TheCaretLineIsKeptUpToItsLimit) {
    const std::string fits(TV_LINE_MAX, 'a'), over(TV_LINE_MAX + 1, 'b');
    EDITFRAME* f = open(file("a.txt", "short\n" + fits + "\n" + over + "\nend"));
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    TABVIEWDATA* d = tabview_get_data(v);
    ASSERT_NE(d, nullptr);

    ASSERT_TRUE(text_gotoline(v->text, 2));
    EXPECT_EQ(op(v, TV_OP_PARA), reinterpret_cast<int64_t>(d));
    EXPECT_EQ(d->line_len, TV_LINE_MAX);
    EXPECT_EQ(d->line_no, 2);
    ASSERT_NE(d->line_buf, nullptr);
    EXPECT_EQ(std::string(d->line_buf, TV_LINE_MAX), fits);

    // One byte more: the copy is marked invalid and the old bytes stay.
    ASSERT_TRUE(text_gotoline(v->text, 3));
    EXPECT_EQ(op(v, TV_OP_PARA), 0);
    EXPECT_EQ(d->line_len, -1);
    EXPECT_EQ(std::string(d->line_buf, TV_LINE_MAX), fits);

    // A line break of CR LF is not part of the line.
    f = open(file("b.txt", "one\r\ntwo\r\n"));
    v = main_of(f);
    d = tabview_get_data(v);
    text_setcur(v->text, 1);
    op(v, TV_OP_PARA);
    EXPECT_EQ(std::string(d->line_buf, size_t(d->line_len)), "one");
}

TEST_F(TabViewTest, TheCaretKeepsItsNonBlankCharacterWhenBlanksAreInserted) {
    EDITFRAME* f = open(file("a.txt", "first line\nab cd\tef\nlast\n"));
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    HTEXT t = v->text;
    const int64_t e = content(t).find("ef");
    text_setcur(t, e);
    op(v, TV_OP_KEEPCARET, 1);
    // Blanks before the caret on its line, and a line above it changed.
    for (int64_t at : {e - 1, int64_t(content(t).find("cd")), int64_t(content(t).find("ab"))}) {
        text_setcur(t, at);
        text_insert(t, "  ", TI_BYTES | 2);
    }
    text_setcur(t, 0);
    text_insert(t, "x", TI_BYTES | 1);
    text_gotoend(t);
    op(v, TV_OP_KEEPCARET, 0);
    const std::string now = content(t);
    EXPECT_EQ(text_getcur(t), int64_t(now.find("ef")));
}

TEST_F(TabViewTest, DeletedTextIsLoggedNewestFirst) {
    EDITFRAME* f = open(file("a.txt", "alpha beta\r\ngamma\n"));
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(tabview_delete_log(), nullptr);
    struct Case {
        int64_t at, len;
        std::string text;
        int crossing;  // flag 2
    } cases[] = {
        {0, 5, "alpha", 0},
        {6, 6, "beta", 2},   // "beta\r\n": the CR before the LF is dropped
        {6, 9, "beta", 2},   // through the next line: only the part up to the break
        {12, 3, "gam", 0},
    };
    for (const Case& c : cases) {
        text_setcur(v->text, c.at);
        op(v, TV_OP_DELETE, c.len);
    }
    ASSERT_NE(tabview_delete_log(), nullptr);
    const auto got = lines(content(tabview_delete_log()));
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); i++) {
        const Case& c = cases[std::size(cases) - 1 - i];
        const size_t blank = got[i].find(' ');
        ASSERT_NE(blank, std::string::npos) << got[i];
        EXPECT_EQ(std::stoi(got[i].substr(0, blank)) & 2, c.crossing) << got[i];
        EXPECT_EQ(got[i].substr(blank + 1), c.text);
    }
}

TEST_F(TabViewTest, ALongLogKeepsOnlyTheLinesBeginningInItsFirstPart) {
    const std::string word(99, 'w');  // "0 " + 99 + LF: 102 bytes an entry
    EDITFRAME* f = open(file("a.txt", word + "\n"));
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    auto add = [&] {
        text_setcur(v->text, 0);
        op(v, TV_OP_DELETE, 99);
    };
    while (!tabview_delete_log() || text_len(tabview_delete_log()) <= TV_LOG_LIMIT) add();
    const int64_t before = text_len(tabview_delete_log());
    add();
    const int64_t kept = (TV_LOG_KEEP + 101) / 102 * 102;  // whole entries that begin within the limit
    EXPECT_GT(before, TV_LOG_LIMIT);
    EXPECT_EQ(text_len(tabview_delete_log()), kept + 102);
    for (const std::string& l : lines(content(tabview_delete_log())))
        EXPECT_EQ(l.substr(l.find(' ')), " " + word);
}

TEST_F(TabViewTest, SpacePagesOnlyUnfilteredReadOnlyViews) {
    std::string body;
    for (int i = 0; i < 300; i++) body += "line " + std::to_string(i) + "\n";
    EDITFRAME* f = open(file("a.txt", body));
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    struct Case {
        bool readonly, filtered;
        int handled;
    } cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 0}};
    for (const Case& c : cases) {
        view_set_info(v, VI_READ, c.readonly ? 1 : 0);
        HTEXT cond = c.filtered ? text_newstr("line") : nullptr;
        v->filtercond = cond;
        text_setcur(v->text, 0);
        EXPECT_EQ(tabview_browse_space(f, VK_SPACE), c.handled) << c.readonly << c.filtered;
        EXPECT_EQ(SendMessage(v->hwnd, WM_GETVAL, 15781865, VK_SPACE), c.handled ? 2 : 0);
        v->filtercond = nullptr;
        text_free(cond);
    }
    EXPECT_EQ(tabview_browse_space(f, VK_RETURN), 0);
}

TEST_F(TabViewTest, ThePaneListsItsTabsInEachFormat) {
    const std::string a = file("a.txt", "alpha\n"), b = file("b.txt", "beta\n");
    EDITFRAME* f = open(a, nullptr, 0);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(open(b, f->window), f);
    HWND bar = GetDlgItem(f->window, ID_TABPANE);
    ASSERT_NE(bar, nullptr);
    HVIEW va = view_in(tab_by_id(bar, tab_id_at(bar, 1))), vb = view_in(tab_by_id(bar, tab_id_at(bar, 2)));
    ASSERT_TRUE(va && vb);
    text_setcur(vb->text, 0);
    text_insert(vb->text, "x", TI_BYTES | 1);
    ASSERT_TRUE(vb->text->modified);

    HTEXT out = text_new();
    pane_tab_list(f->window, 30020, out, PTL_FILES);
    EXPECT_EQ(content(out), a + "\n" + b + "\n");

    text_empty(out, 0);
    pane_tab_list(f->window, 30020, out, PTL_SIDELIST);
    const auto side = lines(content(out));
    ASSERT_EQ(side.size(), 2u);
    EXPECT_EQ(side[0].substr(0, 6), std::to_string(tab_id_at(bar, 1)) + "\t");
    EXPECT_EQ(side[0].substr(side[0].rfind('\t') + 1), a);
    // " (変更)" marks the modified text.
    EXPECT_NE(side[1].find(" (\x95\xCF\x8DX)\t"), std::string::npos) << side[1];
    EXPECT_EQ(side[0].find(" (\x95\xCF\x8DX)"), std::string::npos);

    text_empty(out, 0);
    va->pane.activetick = 0xABC;
    pane_tab_list(f->window, 30020, out, PTL_SWITCH);
    const auto sw = lines(content(out));
    ASSERT_EQ(sw.size(), 2u);
    EXPECT_EQ(sw[0], "00000ABC\t2748\t" + std::to_string(reinterpret_cast<intptr_t>(f->window)) + "\t" +
                         std::to_string(reinterpret_cast<intptr_t>(va->hwnd)) + "\t" +
                         std::to_string(tab_id_at(bar, 1)) + "\t");

    // The display format: the modified name in bold.
    text_empty(out, 0);
    pane_tab_list(f->window, 30020, out, 0);
    const auto disp = lines(content(out));
    ASSERT_EQ(disp.size(), 2u);
    EXPECT_EQ(disp[1].find("\x1F" "b\x1F"), disp[1].find('\t') + 1) << disp[1];
    EXPECT_EQ(disp[0].find("\x1F" "b\x1F"), std::string::npos);

    // A pane that does not exist lists nothing.
    text_empty(out, 0);
    pane_tab_list(f->window, 30023, out, PTL_FILES);
    EXPECT_EQ(text_len(out), 0);
    text_free(out);
}

TEST_F(TabViewTest, TheSwitchWalksTheTextWindowsInActivationOrder) {
    EDITFRAME* fs3[3];
    HVIEW vs[3];
    for (int i = 0; i < 3; i++) {
        fs3[i] = open(file(std::string(1, char('a' + i)) + ".txt", "text\n"));
        ASSERT_NE(fs3[i], nullptr);
        vs[i] = main_of(fs3[i]);
        ASSERT_NE(vs[i], nullptr);
    }
    ASSERT_TRUE(fs3[0] != fs3[1] && fs3[1] != fs3[2]);
    // Activated a, then b, then c.
    auto order = [&] {
        for (int i = 0; i < 3; i++) vs[i]->pane.activetick = 1000u + 100u * i;
    };
    auto focused = [&]() -> int {
        HWND w = GetFocus();
        for (int i = 0; i < 3; i++)
            if (w && (w == fs3[i]->window || IsChild(fs3[i]->window, w))) return i;
        return -1;
    };
    struct Case {
        int from;
        int descending;
        int to;
    } cases[] = {
        {2, 1, 1},  // back to the one activated before
        {1, 1, 0},
        {0, 1, 2},  // past the oldest: round to the newest
        {0, 0, 1},  // ascending
        {2, 0, 0},
    };
    for (const Case& c : cases) {
        order();
        frame_switch_window(vs[c.from], c.descending);
        h().pump();
        EXPECT_EQ(focused(), c.to) << c.from << " " << c.descending;
        EXPECT_EQ(app_state & 0x20000, 0u);  // the ticks run again
    }
    // The hook takes the two commands.
    order();
    EXPECT_EQ(SendMessage(vs[2]->hwnd, WM_DOCOMMAND, TV_SWITCH_DOWN, 0), 1);
    h().pump();
    EXPECT_EQ(focused(), 1);
}

TEST_F(TabViewTest, AFrameWithoutTabsTakesTheSizeItsStyleFixes) {
    struct Case {
        int32_t columns, lines;
        int fitted;
    } cases[] = {{0, 0, 0}, {40, 0, 1}, {0, 12, 1}, {50, 20, 1}};
    for (const Case& c : cases) {
        EDITFRAME* f = open(file("a.txt", "text\n"), nullptr, FOT_OWN_WINDOW);
        ASSERT_NE(f, nullptr);
        HVIEW v = main_of(f);
        ASSERT_NE(v, nullptr);
        HTEXT st = style_view_settings(v);
        rec_setint(st, 1406507460, c.columns);
        rec_setint(st, 1406507461, c.lines);
        RECT before{}, after{};
        GetWindowRect(f->window, &before);
        f->flags &= ~EF_SIZED_TO_TEXT;
        EXPECT_EQ(frame_fit_to_view(f), c.fitted) << c.columns << "x" << c.lines;
        GetWindowRect(f->window, &after);
        EXPECT_EQ(after.right - after.left, c.columns ? v->halfwidth * c.columns : before.right - before.left);
        EXPECT_EQ(after.bottom - after.top, c.lines ? view_line_height(v) * c.lines : before.bottom - before.top);
        EXPECT_EQ((f->flags & EF_SIZED_TO_TEXT) != 0, c.fitted == 1);
        DestroyWindow(f->window);
    }
    // A frame that takes tabs keeps its size.
    EDITFRAME* g = open(file("b.txt", "text\n"), nullptr, 0);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->flags & EF_DOCUMENT);
    rec_setint(style_view_settings(main_of(g)), 1406507460, 40);
    EXPECT_EQ(frame_fit_to_view(g), 0);
}

TEST_F(TabViewTest, ASwitchWithOneWindowStaysThere) {
    EDITFRAME* f = open(file("a.txt", "text\n"));
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    v->pane.activetick = 500;
    SetFocus(v->hwnd);
    frame_switch_window(v, 1);
    h().pump();
    EXPECT_EQ(GetFocus(), v->hwnd);
    // A view whose tick is in no list switches nothing.
    v->pane.activetick = 0;
    frame_switch_window(v, 0);
    EXPECT_EQ(GetFocus(), v->hwnd);
}

}  // namespace

namespace {

// The toolbar's buttons follow the view: the back button is enabled exactly while the back
// stack holds a position, the undo button once there is something to undo.
TEST_F(TabViewTest, TheToolbarButtonsFollowTheViewAndTheBackStack) {
    EDITFRAME* f = open(file("j.txt", "one\ntwo\nthree\n"));
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    HWND row = GetDlgItem(f->window, 30006);
    HVIEW bar = row ? view_of_window(row) : nullptr;
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->text, nullptr);
    const uint32_t kBack = 94727, kUndo = 998079;  // "BACK", "UNDO"
    text_gotoend(bar->text);
    text_addbytes(bar->text, "BACK\tback\r\n", 11);
    f->back_count = 0;
    frame_update_jump_menu(f, nullptr);
    EXPECT_FALSE(menu_enabled(bar->text, kBack));
    EXPECT_FALSE(menu_enabled(bar->text, kUndo));
    text_setcur(v->text, 4);
    op(v, TV_OP_PUSH);
    EXPECT_TRUE(menu_enabled(bar->text, kBack));
    f->back_count = 0;
    frame_update_jump_menu(f, nullptr);
    EXPECT_FALSE(menu_enabled(bar->text, kBack));
    SendMessage(v->hwnd, WM_CHAR, 'x', 0);
    frame_update_jump_menu(f, v);
    EXPECT_TRUE(menu_enabled(bar->text, kUndo));
}

}  // namespace
