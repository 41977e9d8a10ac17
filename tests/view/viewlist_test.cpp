// List-mode views: a menu shown in a "DIZARO" window, whose keys move the pick by access
// character and whose chosen entry reaches the outermost list view as the pick operation; the
// menu-line state decides which entries can be chosen. Also the list marks, the line filter test
// and the process-wide sending flag.
#include "tests/view/viewwndfixture.h"

#include <string>
#include <utility>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "text/search.h"
#include "text/textline.h"
#include "view/menu.h"
#include "view/viewkind.h"
#include "view/viewlist.h"

using namespace viewwndtest;

namespace {

// The picks a view's window received: (window, command id).
using Picks = std::vector<std::pair<HWND, uint32_t>>;

int64_t record_pick(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    if (msg == WM_VIEWOP && wparam == LIST_OP_PICK) static_cast<Picks*>(data)->emplace_back(w, uint32_t(lparam));
    return 0;
}

class ListView : public ViewWndTest {
protected:
    Picks picks;
    // A menu view over the lines (UTF-8, converted to the internal code).
    HVIEW menu(const std::string& u8lines) {
        HVIEW v = make(doc(sj(u8lines)));
        v->kind = VIEWKIND_MENU;
        view_layout_reset(v);
        v->caretdisp = 1;
        view_set_hook(v, record_pick, &picks);
        return v;
    }
    // The picks posted so far, once the queue has been run.
    Picks drained() {
        mac_drain_queue();
        Picks out;
        std::swap(out, picks);
        return out;
    }
    // The first word of the caret's entry.
    static std::string current(HVIEW v) {
        int64_t at = view_list_current(v);
        if (at < 0) return "";
        int64_t phys = text_physpos(v->text, at);
        const char* p = text_physptr(v->text, phys);
        std::string w;
        while (*p && *p != '\t' && *p != '(' && *p != '\r' && *p != '\n') w += *p++;
        return w;
    }
};

const char kMenu[] =
    "OPEN\t開く(&O)\n"
    "SAVE\t保存(&S)\n"
    "SAVEAS\t名前を付けて保存(&A)...\n"
    "-\n"
    "FIND\t検索(&S)\n"
    "PRINT(2)\t印刷(&P)\n"
    "AMP\tA&&B(&M)\n"
    "QUIT\t終了(&X)\n";

}  // namespace

TEST_F(ListView, KeysMoveThePickAndAChosenEntryPostsItsId) {
    HVIEW v = menu(kMenu);
    ASSERT_TRUE(v);
    HWND w = v->hwnd;
    EXPECT_EQ(current(v), "OPEN");

    // A key that one entry has chooses it: the caret goes there and the pick is posted.
    EXPECT_EQ(view_list_key(v, 'x', 0), 1);
    EXPECT_EQ(current(v), "QUIT");
    EXPECT_EQ(int(text_getcur(v->text)), view_list_current(v));
    EXPECT_EQ(drained(), (Picks{{w, id_pack("QUIT")}}));

    // A key that two entries have moves from one to the next, round the list, picking nothing.
    EXPECT_EQ(view_list_key(v, 'S', 0), 1);
    EXPECT_EQ(current(v), "SAVE");
    EXPECT_EQ(view_list_key(v, 's', 0), 1);
    EXPECT_EQ(current(v), "FIND");
    EXPECT_EQ(view_list_key(v, 'S', 0), 1);
    EXPECT_EQ(current(v), "SAVE");
    EXPECT_TRUE(drained().empty());

    // Enter chooses the caret's entry; the list command OK and a click do the same.
    EXPECT_EQ(view_list_key(v, LIST_KEY_CURRENT, 0), 1);
    EXPECT_EQ(view_list_command(v, LIST_CMD_OK), 1);
    EXPECT_EQ(view_list_command(v, LIST_CMD_CLICK), 1);
    EXPECT_EQ(drained(), (Picks{{w, id_pack("SAVE")}, {w, id_pack("SAVE")}, {w, id_pack("SAVE")}}));

    // A literal "&&" is no access character; the one after it is. Asking only moves nothing.
    EXPECT_EQ(view_list_key(v, 'B', 1), 0);
    EXPECT_EQ(view_list_key(v, 'M', 1), 1);
    EXPECT_EQ(current(v), "SAVE");
    // The greyed entry and a key no entry has choose nothing.
    EXPECT_EQ(view_list_key(v, 'P', 0), 0);
    EXPECT_EQ(view_list_key(v, 'Z', 0), 0);
    EXPECT_EQ(current(v), "SAVE");
    // A separator is no entry: the caret on it chooses nothing.
    int64_t sep = 0;
    for (int k = 0; k < 3; k++) sep = text_nextlinelog(v->text, sep);
    v->caretdisp = menu_row_of_line(v, sep);
    ASSERT_GT(v->caretdisp, 0);
    EXPECT_EQ(view_list_key(v, LIST_KEY_CURRENT, 0), 0);
    EXPECT_TRUE(drained().empty());
}

// Which menu lines a key can choose, by the state bits of their prefix: greyed (2) lines never;
// a radio member (32) or a numeric line (64) is no greyed line.
TEST_F(ListView, TheMenuStateBitsDecideWhatCanBeChosen) {
    struct Case {
        const char* line;
        uint32_t state;
        bool chosen;
    } cases[] = {
        {"ITEM\t項目(&K)", 0, true},
        {"ITEM(1)\t項目(&K)", MS_CHECKED, true},
        {"ITEM(2)\t項目(&K)", MS_GREYED, false},
        {"ITEM(3)\t項目(&K)", MS_CHECKED | MS_GREYED, false},
        {"ITEM(B)\t項目(&K)", MS_OPT2, true},
        {"ITEM(32)\t項目(&K)", MS_RADIO, true},
        {"ITEM(RB)\t項目(&K)", MS_RADIO, true},
        {"ITEM(34)\t項目(&K)", MS_RADIO | MS_GREYED, false},
        {"ITEM(2 RB)\t項目(&K)", MS_GREYED, false},
        {"ITEM(CK)\t項目(&K)", MS_CHECKED, true},
        {"ITEM(64)\t項目(&K)", MS_NUMERIC, true},
        {"1ITEM\t項目(&K)", MS_NUMERIC, true},
        {"ITEM(ICON)\t項目(&K)", 128, true},
        {"ITEM(CFG)\t項目(&K)", MS_KIND1, true},
        {"ITEM(CMD)\t項目(&K)", MS_KIND2, true},
    };
    for (const Case& c : cases) {
        HVIEW v = menu(std::string("TOP\t先頭\n") + c.line + "\n");
        ASSERT_TRUE(v);
        int64_t second = text_nextlinelog(v->text, 0);
        EXPECT_EQ(menu_line_state(v->text, second), c.state) << c.line;
        EXPECT_EQ(view_list_key(v, 'k', 1), c.chosen ? 1 : 0) << c.line;
        EXPECT_EQ(view_list_key(v, 'k', 0), c.chosen ? 1 : 0) << c.line;
        EXPECT_EQ(current(v), c.chosen ? (c.line[0] == '1' ? "1ITEM" : "ITEM") : "TOP") << c.line;
        std::string name = c.line[0] == '1' ? "1ITEM" : "ITEM";
        Picks want;
        if (c.chosen) want.emplace_back(v->hwnd, id_pack(name.c_str()));
        EXPECT_EQ(drained(), want) << c.line;
        // Enter on the line chooses it exactly when a key does.
        v->caretdisp = menu_row_of_line(v, second);
        EXPECT_EQ(view_list_key(v, LIST_KEY_CURRENT, 0), c.chosen ? 1 : 0) << c.line;
        drained();
        view_destroy(v);
    }
}

TEST_F(ListView, APickGoesToTheOutermostListView) {
    HVIEW top = menu("FILE\tファイル(&F)\n");
    HVIEW sub = menu("NEW\t新規(&N)\n");
    sub->parentmenu = top;
    EXPECT_EQ(view_list_key(sub, 'n', 0), 1);
    EXPECT_EQ(drained(), (Picks{{top->hwnd, id_pack("NEW")}}));
    EXPECT_EQ(list_pick(sub, 12345, 0), 1);
    EXPECT_EQ(drained(), (Picks{{top->hwnd, 12345u}}));
    EXPECT_EQ(list_pick(nullptr, 1, 0), 0);
    sub->parentmenu = nullptr;
}

TEST_F(ListView, ListCommandsAndTheirTimers) {
    HVIEW v = menu(kMenu);
    HVIEW doc_view = make(doc("text\n"));
    EXPECT_EQ(view_is_list_mode(v), 1);
    EXPECT_EQ(view_is_list_mode(doc_view), 0);
    EXPECT_EQ(view_list_command(doc_view, LIST_CMD_FOCUS), 0);
    // A document whose lines look like entries is still no list.
    text_insert(doc_view->text, "QUIT\t&x\n", TI_BYTES | 8u);
    EXPECT_EQ(view_list_key(doc_view, 'x', 1), 0);

    EXPECT_EQ(view_list_command(v, LIST_CMD_FOCUS), 1);
    EXPECT_EQ(v->menuactive, 1u);
    // Back ends the mode and closes the open submenu.
    HWND subwin = child(frame);
    v->submenuwnd = subwin;
    EXPECT_EQ(view_list_command(v, LIST_CMD_BACK), 1);
    EXPECT_EQ(v->menuactive, 0u);
    EXPECT_EQ(v->submenuwnd, nullptr);
    EXPECT_FALSE(IsWindow(subwin));
    EXPECT_EQ(view_list_command(v, 12345), 0);
    EXPECT_EQ(view_list_command(v, LIST_CMD_LEFT), 0);  // a top-level menu has no parent

    // The refresh timer lays the list out again after an edit and stops.
    int before = mac_timer_count(v->hwnd);
    SetTimer(v->hwnd, VIEW_TIMER_LISTREFRESH, 100);
    EXPECT_EQ(mac_timer_count(v->hwnd), before + 1);
    text_setcur(v->text, 0);
    std::string add = sj("NEW\t新規(&N)\n");
    text_insert(v->text, add.data(), TI_BYTES | uint32_t(add.size()));
    SendMessage(v->hwnd, WM_TIMER, VIEW_TIMER_LISTREFRESH, 0);
    EXPECT_EQ(mac_timer_count(v->hwnd), before);
    EXPECT_EQ(all_rows(v), fresh_rows(v));
    v->caretdisp = 1;
    EXPECT_EQ(current(v), "NEW");
    // The track timer is one-shot.
    SetTimer(v->hwnd, VIEW_TIMER_LISTTRACK, 300);
    SendMessage(v->hwnd, WM_TIMER, VIEW_TIMER_LISTTRACK, 0);
    EXPECT_EQ(mac_timer_count(v->hwnd), before);
    EXPECT_TRUE(drained().empty());
}

// List marks: the length of the mark and its number, or -1.
TEST(ListNumber, MarksAndTheirNumbers) {
    chr_init();
    struct Case {
        const char* u8;
        int flags;
        int len, number;
    } cases[] = {
        {"1. 項目", 0, 2, 1},
        {"12.項目", 0, 3, 12},
        {"3) 項目", 0, 2, 3},
        {"3) 項目", 1, -1, -1},
        {"(4) 項目", 0, 3, 4},
        {"(4) 項目", 2, -1, -1},
        {"（5）項目", 0, 5, 5},
        {"（５）項目", 0, 6, 5},
        {"a. 項目", 0, 2, 1},
        {"C) 項目", 0, 2, 3},
        {"a. 項目", 2, -1, -1},
        {"１２．項目", 0, 6, 12},
        {"１２．項目", 1, -1, -1},
        {"③項目", 0, 2, 3},
        {"⑳", 0, 2, 20},
        {"③項目", 1, -1, -1},
        {"3.5", 0, -1, -1},
        {"e.g.", 0, -1, -1},
        {"12", 0, -1, -1},
        {"項目", 0, -1, -1},
        {"1234567890. x", 0, -1, -1},
        {"", 0, -1, -1},
    };
    for (const Case& c : cases) {
        std::string s = sj(c.u8);
        int n = 99;
        EXPECT_EQ(list_number_read(s.data(), s.data() + s.size(), &n, c.flags), c.len) << c.u8 << " " << c.flags;
        EXPECT_EQ(n, c.number) << c.u8 << " " << c.flags;
    }
    // The end bounds the read: a mark cut short is none.
    std::string s = "12.";
    int n = 0;
    EXPECT_EQ(list_number_read(s.data(), s.data() + 2, &n, 0), -1);
    EXPECT_EQ(list_number_read(nullptr, nullptr, &n, 0), -1);
}

TEST_F(ListView, TheLineFilterByMarkBitsAndByPattern) {
    // Mail-list lines: the second field's third word is the mark bits in base 36.
    HTEXT t = doc("01\ta b 10 c\n02\ta b g\n03\tnone\n04\ta b 8\n");
    tagDIZARO v{};
    // The physical start of text line n (from 1).
    auto line = [&](int n) {
        int64_t l = 0;
        for (int i = 1; i < n; i++) l = text_nextlinelog(t, l);
        return text_physpos(t, l);
    };
    struct Case {
        uint32_t kind;
        int line;
        bool pass;
    } cases[] = {
        // "10" base 36 is 36 = 32 + 4; "g" is 16; "8" is 8.
        {1138091, 1, true},   {41204236, 1, false}, {41204236, 2, true}, {41245895, 2, false},
        {41245895, 4, true},  {10499636, 1, false}, {1456606919, 4, false}, {1138091, 3, false},
        {12345, 1, false},
    };
    for (const Case& c : cases) {
        v.markkind = c.kind;
        int64_t at = line(c.line);
        int64_t end = text_lineend(t, at);
        EXPECT_EQ(view_line_filter_match(&v, t, at, end), c.pass ? at : -1) << c.kind << " line " << c.line;
    }
    v.markkind = 0;
    EXPECT_EQ(view_line_filter_match(&v, t, 0, text_len(t)), -1);  // no filter
    v.filterpat = text_patnew(t, "none", 0);
    ASSERT_TRUE(v.filterpat);
    int64_t l3 = line(3);
    EXPECT_EQ(view_line_filter_match(&v, t, l3, text_lineend(t, l3)), l3 + 3);
    EXPECT_EQ(view_line_filter_match(&v, t, line(1), text_lineend(t, line(1))), -1);
    text_patfree(v.filterpat);
    text_free(t);
}

// Space on a property line turns a check box: the value's leading number becomes the other
// state; other kinds and other commands take nothing.
TEST_F(ListView, SpaceTurnsTheCheckBoxOfAPropertyLine) {
    HVIEW v = make(doc(sj("check\tOPT1\t行番号\t1\tunit\n"
                          "chkinv\tOPT2\t折り返し\t0\n"
                          "check\tOPT3\t空\t\n"
                          "str\tNAME\t名前\tabc\n"
                          "check\tOPT4\n")));
    ASSERT_TRUE(v);
    const uint32_t kSpace = 32660609;
    auto line = [&](int n) {
        int64_t l = 0;
        for (int i = 1; i < n; i++) l = text_nextlinelog(v->text, l);
        int64_t phys = text_physpos(v->text, l);
        return u8(std::string(text_physptr(v->text, phys), size_t(text_lineend(v->text, phys) - phys)));
    };
    struct Case {
        int row, taken;
        const char* after;
    } cases[] = {
        {1, 1, "check\tOPT1\t行番号\t0\tunit"}, {1, 1, "check\tOPT1\t行番号\t1\tunit"},
        {2, 1, "chkinv\tOPT2\t折り返し\t1"},   {3, 1, "check\tOPT3\t空\t1"},
        {4, 0, "str\tNAME\t名前\tabc"},         {5, 0, "check\tOPT4"},
    };
    for (const Case& c : cases) {
        v->caretdisp = c.row;
        EXPECT_EQ(dlgctl_command(v, kSpace), c.taken) << c.row;
        EXPECT_EQ(line(c.row), c.after) << c.row;
    }
    v->caretdisp = 1;
    EXPECT_EQ(dlgctl_command(v, 206906), 0);  // no drop-down to open
    EXPECT_EQ(line(1), "check\tOPT1\t行番号\t1\tunit");
    EXPECT_EQ(all_rows(v), fresh_rows(v));
    v->text->rdonly = 1;
    EXPECT_EQ(dlgctl_command(v, kSpace), 0);
    EXPECT_EQ(dlgctl_command(nullptr, kSpace), 0);
}

TEST(ViewMulti, TheSendingFlagIsProcessWide) {
    EXPECT_EQ(view_multi_run() & VIEW_MULTI_SENDING, 0u);
    view_multi_run_set(VIEW_MULTI_SENDING, 1);
    EXPECT_EQ(view_multi_run() & VIEW_MULTI_SENDING, VIEW_MULTI_SENDING);
    view_multi_run_set(VIEW_MULTI_SENDING, 0);
    EXPECT_EQ(view_multi_run(), 0u);
}
