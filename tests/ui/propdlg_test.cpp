// The property dialog driver on the headless platform, answered by scripted keys: what
// Cancel, OK and an extra button leave in the data record, silent mode, reopening where the
// user left it, plain-string options and a dialog already open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "dlganswer.h"
#include "edit/caret.h"
#include "host/focus.h"
#include "host/wnd.h"
#include "livefixture.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/mtimer.h"
#include "ui/propdlg.h"
#include "ui/propchoice.h"
#include "ui/window.h"
#include "ui/proplist.h"
#include "platform/headless.h"
#include "draw/drawline.h"
#include "view/displine.h"
#include "view/dizaro.h"

namespace {

using namespace uitest;

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

// A record field's text up to its line's end, "<none>" when missing.
std::string field(HTEXT rec, uint32_t id) {
    const char* p = rec_gettext(rec, id);
    if (!p) return "<none>";
    return std::string(p, std::strcspn(p, "\r\n"));
}

// The property list of the innermost dialog.
HVIEW list_view() {
    HWND d = dlg_modal_owner();
    HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
    HWND l = pane ? GetDlgItem(pane, PROPDLG_ID_LIST) : nullptr;
    return l ? l->view : nullptr;
}

class PropDlgTest : public LiveUiTest {
protected:
    HWND main = nullptr;
    void SetUp() override {
        LiveUiTest::SetUp();
        main = frame();
        SetWindowPos(main, nullptr, 0, 0, 600, 400, SWP_NOZORDER);
        ShowWindow(main, 5);
    }
    void TearDown() override {
        win_mtimer_window = nullptr;  // silent mode's hidden window starts the main timer window
        LiveUiTest::TearDown();
    }
};

const uint32_t NAME = id_pack("NAME"), SIZE = id_pack("SIZE"), FLAG = id_pack("FLAG");
const char* const kDesc = "NAME\tName\tstr\r\nSIZE\tSize\tint;def=12\r\nFLAG\tFlag\tcheck\r\n";

// The title of the frontmost visible window (UTF-8).
std::string front_title() {
    for (const pf::WindowRecord& w : pf::headless()->windows())
        if (w.visible && w.order == 0) return w.title;
    return "<none>";
}

TEST_F(PropDlgTest, CancelLeavesTheRecordAndOkStoresEveryValue) {
    HTEXT rec = rec_new();
    rec_settext(rec, NAME, "old");
    const std::string before = str(rec);
    dlganswer::type("xy");
    dlganswer::keys({"Escape"});
    EXPECT_EQ(prop_dialog(rec, "T", kDesc, nullptr), 0);
    EXPECT_EQ(str(rec), before);
    // Typing goes to the end of the first item's value; the default of an empty item is stored.
    dlganswer::type("xy");
    dlganswer::keys({"Return"});
    EXPECT_EQ(prop_dialog(rec, "T", kDesc, nullptr), 1);
    EXPECT_EQ(field(rec, NAME), "oldxy");
    EXPECT_EQ(rec_getint(rec, SIZE), 12);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    text_free(rec);
}

TEST_F(PropDlgTest, ExtraButtonAnswersItsIdAndStores) {
    HTEXT rec = rec_new();
    std::string row;
    dlganswer::step([&] {
        HWND pane = GetDlgItem(dlg_modal_owner(), ID_TEXTPANE);
        HWND r = pane ? GetDlgItem(pane, DLG_ID_OKROW) : nullptr;
        row = r && r->view ? str(r->view->text) : "<none>";
    });
    dlganswer::type("n");
    dlganswer::button(id_pack("NEW"));
    EXPECT_EQ(prop_dialog_flags(rec, "T", kDesc, PDF_NEW), int(id_pack("NEW")));
    EXPECT_EQ(field(rec, NAME), "n");
    EXPECT_EQ(rec_getint(rec, SIZE), 12);
    // 新規作成(&N) after Cancel's gap; with 0x100 as well only RECV 接続(&V) is offered.
    EXPECT_EQ(row, "OK(b)\tOK\n--\nCANCEL\t\x83L\x83\x83\x83\x93\x83Z\x83\x8B\n--\nNEW\t\x90V\x8BK\x8D\xEC\x90\xAC(&N)\n");
    dlganswer::button(id_pack("NEW"));  // not a button of this dialog: the loop goes on
    dlganswer::button(id_pack("RECV"));
    EXPECT_EQ(prop_dialog_flags(rec, "T", kDesc, PDF_NEW | PDF_RECV), int(id_pack("RECV")));
    text_free(rec);
}

TEST_F(PropDlgTest, SilentModeStoresDefaultsWithoutAWindow) {
    HTEXT rec = rec_new();
    rec_settext(rec, NAME, "kept");
    const size_t windows = pf::headless()->windows().size();
    EXPECT_EQ(prop_dialog_flags(rec, nullptr, "NAME\tName\tstr;def=other\r\nSIZE\tSize\tint;def=7\r\n", PDF_SILENT), 1);
    EXPECT_EQ(field(rec, NAME), "kept");
    EXPECT_EQ(rec_getint(rec, SIZE), 7);
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    for (size_t i = windows; i < pf::headless()->windows().size(); i++) EXPECT_FALSE(pf::headless()->windows()[i].visible);
    text_free(rec);
}

TEST_F(PropDlgTest, SameOptionsReopenOnTheSameItemAndPlace) {
    HTEXT rec = rec_new();
    HTEXT opts = rec_new();
    RECT shown{}, moved{};
    // The views of this fixture have no key map: the caret is moved as a Down key would.
    dlganswer::step([&] {
        HVIEW v = list_view();
        text_setcur(v->text, prop_find_item(v, SIZE));
        caret_sync(v);
        HWND d = dlg_modal_owner();
        GetWindowRect(d, &shown);
        win_move_to(d, POINT{shown.left + 40, shown.top + 30});
        GetWindowRect(d, &moved);
    });
    dlganswer::keys({"Return"});
    EXPECT_EQ(prop_dialog(rec, "T", kDesc, opts), 1);
    EXPECT_EQ(uint32_t(rec_getint(opts, PDO_ITEM)), SIZE);
    EXPECT_EQ(rec_getint(opts, PDO_LINE), 1);
    EXPECT_TRUE(rec_gettext(opts, PDO_PLACE));
    RECT again{};
    int32_t item = 0;
    dlganswer::step([&] {
        GetWindowRect(dlg_modal_owner(), &again);
        item = prop_cur_int(list_view(), PROPK_ID);
    });
    dlganswer::keys({"Escape"});
    EXPECT_EQ(prop_dialog(rec, "T", kDesc, opts), 0);
    EXPECT_EQ(uint32_t(item), SIZE);
    // The user moved it away from where it was first placed; it reopens there.
    EXPECT_EQ(moved.left, shown.left + 40);
    EXPECT_EQ(again.left, moved.left);
    EXPECT_EQ(again.top, moved.top);
    text_free(opts);
    text_free(rec);
}

TEST_F(PropDlgTest, PlainStringOptionsAreTheTitle) {
    HTEXT rec = rec_new();
    HTEXT items = text_newstr("str\tNAME\tName\t\r\n");
    std::string title;
    dlganswer::step([&] { title = front_title(); });
    dlganswer::keys({"Return"});
    EXPECT_EQ(prop_run(rec, "Plain title", items), 1);
    EXPECT_EQ(title, "Plain title");
    text_free(items);
    text_free(rec);
}

TEST_F(PropDlgTest, ADialogOfTheSameIdentifierAnswersZero) {
    HTEXT rec = rec_new(), other = rec_new();
    HTEXT opts = rec_new();
    rec_setint(opts, PDO_IDENT, 4711);
    const std::string untouched = str(other);
    int inner = -1;
    size_t steps = 0;
    dlganswer::step([&] {
        steps = pf::headless()->modalStepsLeft();
        inner = prop_dialog(other, "Second", kDesc, opts);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), steps);  // no loop ran
    });
    dlganswer::keys({"Escape"});
    EXPECT_EQ(prop_dialog(rec, "First", kDesc, opts), 0);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(str(other), untouched);
    text_free(opts);
    text_free(other);
    text_free(rec);
}

// Keys on the item under the caret: a blank toggles a check box, letters go into a typed value.
TEST_F(PropDlgTest, ABlankTogglesACheckBoxAndLettersAreTyped) {
    HTEXT rec = rec_new();
    rec_settext(rec, NAME, "old");
    dlganswer::step([] {
        HVIEW v = list_view();
        text_setcur(v->text, prop_find_item(v, FLAG));
        caret_sync(v);
    });
    dlganswer::type(" ");
    dlganswer::step([] {
        // At the end of the value ("str", TAB, "NAME", TAB, "Name", TAB, "old").
        HVIEW v = list_view();
        text_setcur(v->text, prop_find_item(v, NAME) + 17);
        caret_sync(v);
    });
    dlganswer::type(" ab");
    dlganswer::keys({"Return"});
    EXPECT_EQ(prop_dialog(rec, "T", kDesc, nullptr), 1);
    EXPECT_EQ(field(rec, FLAG), "1");
    EXPECT_EQ(field(rec, NAME), "old ab");
    text_free(rec);
}

// Arriving on an item selects its value, so that typing replaces it; editing keys stay
// inside the value and never reach the line's other fields.
TEST_F(PropDlgTest, TypingReplacesTheValueAndStaysInsideIt) {
    HTEXT rec = rec_new();
    rec_settext(rec, NAME, "old");
    rec_setint(rec, SIZE, 12);
    dlganswer::step([] {
        HVIEW v = list_view();
        text_setcur(v->text, prop_find_item(v, NAME));
        caret_sync(v);
    });
    dlganswer::keys({"Down"});
    dlganswer::type("34");
    dlganswer::keys({"Up", "BackSpace", "BackSpace", "Delete"});
    dlganswer::type("x");
    dlganswer::keys({"Down", "End", "Right", "BackSpace"});
    dlganswer::type("5");
    HVIEW seen = nullptr;
    std::string lines;
    dlganswer::step([&] {
        seen = list_view();
        lines = str(seen->text);
    });
    dlganswer::keys({"Return"});
    EXPECT_EQ(prop_dialog(rec, "T", kDesc, nullptr), 1);
    EXPECT_EQ(field(rec, NAME), "x");
    EXPECT_EQ(field(rec, SIZE), "35");
    // Every item line still has its kind, identifier and label.
    EXPECT_NE(lines.find("str\tNAME\tName\tx"), std::string::npos) << lines;
    EXPECT_NE(lines.find("int\tSIZE\tSize\t35"), std::string::npos) << lines;
    text_free(rec);
}

// The colour editor opens the shared panel and follows the item: the pane's timer writes the
// user's colour into the value while the caret stays there; the panel closes with the dialog.
TEST_F(PropDlgTest, ThePanelFollowerWritesTheChosenColour) {
    HTEXT rec = rec_new();
    const uint32_t COL = id_pack("COL");
    int edited = -1;
    uint32_t followed = 0;
    bool shown = false;
    dlganswer::step([&] {
        HVIEW v = list_view();
        text_setcur(v->text, prop_find_item(v, COL));
        caret_sync(v);
        edited = prop_edit_item(v, PCMD_SPACE);
        followed = prop_panel_followed();
        shown = pf::headless()->colorPanel().visible;
        pf::headless()->userPicksColor(pf::Color{0, 0, 1, 1});
    });
    dlganswer::step([] { pf::headless()->advance(150); });
    dlganswer::keys({"Return"});
    EXPECT_EQ(prop_dialog(rec, "T", "NAME\tName\tstr\r\nCOL\tColour\trgb\r\n", nullptr), 1);
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(followed, COL);
    EXPECT_TRUE(shown);
    EXPECT_EQ(field(rec, COL), "16711680");  // 0x00BBGGRR
    EXPECT_FALSE(pf::headless()->colorPanel().visible);
    EXPECT_EQ(prop_panel_followed(), 0u);
    text_free(rec);
}

// The dialog is as large as its list needs: every row in sight at once, the buttons beside the
// list, a group line no taller than an item line, however many groups and however long a line.
TEST_F(PropDlgTest, TheDialogShowsItsWholeList) {
    const std::string wide(70, 'w');
    const struct {
        const char* name;
        std::string desc;
    } cases[] = {
        {"groups", ".One\r\nNAME\tName\tstr\r\nSIZE\tSize\tint\r\n.Two\r\nFLAG\tFlag\tcheck\r\n"},
        {"headings", ".Caption\r\nNAME\tName\tstr\r\n.first note\r\n.second note\r\n.third note\r\n"},
        {"wide", ".A\r\nNAME\t" + wide + "\tstr\r\n." + wide + "\r\n"},
        {"nested", ".A\r\n..B\r\nNAME\tName\tstr\r\n...C\r\nSIZE\tSize\tint\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t rows = 0, total = 0, inside = -1, across = -1, widest = 0, headh = 0, itemh = 0;
        RECT list{}, buttons{};
        dlganswer::step([&] {
            HVIEW v = list_view();
            HWND pane = GetDlgItem(dlg_modal_owner(), ID_TEXTPANE);
            HWND b = pane ? GetDlgItem(pane, DLG_ID_OKROW) : nullptr;
            if (!v || !b) return;
            GetWindowRect(v->hwnd, &list);
            GetWindowRect(b, &buttons);
            RECT client{};
            GetClientRect(v->hwnd, &client);
            inside = client.bottom - client.top;
            across = client.right - client.left;
            for (int64_t n = 1;; n++) {
                const DISPLINE* r = view_line(v, n, 1);
                if (!r || !r->len) break;
                DISPLINE copy = *r;
                const int64_t phys = text_physpos(v->text, int64_t(copy.pos));
                widest = std::max(widest, draw_line(v, phys, text_linestart(v->text, phys), DRAWOP_LAYOUT_X, n, &copy, 0));
                rows++;
                total += r->height;
                int64_t& tallest = r->level ? headh : itemh;
                tallest = std::max<int64_t>(tallest, r->height);
            }
        });
        dlganswer::keys({"Escape"});
        HTEXT rec = rec_new();
        EXPECT_EQ(prop_dialog(rec, "T", c.desc.c_str(), nullptr), 0);
        text_free(rec);
        EXPECT_GT(rows, 0);
        EXPECT_LE(total, inside) << "rows out of sight";
        EXPECT_LE(widest, across) << "a row runs past the list's edge";
        EXPECT_LE(list.right, buttons.left);
        EXPECT_GT(itemh, 0);
        EXPECT_LE(headh, itemh);
    }
}

}  // namespace
