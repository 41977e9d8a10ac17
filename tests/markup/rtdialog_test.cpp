// The table dialogs: the tables the insert dialog writes, the column and row insertion, the cell
// dialog's weights and its remembered target, and the insert dialog answered by script.
#include "markup/rtdialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/id.h"
#include "base/mem.h"
#include "edit/caret.h"
#include "host/focus.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "markup/rtcell.h"
#include "markup/rtweight.h"
#include "platform/headless.h"
#include "rtfixture.h"
#include "settings/cfgres.h"
#include "tests/edit/cmdfixture.h"
#include "text/textadd.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/livefixture.h"
#include "ui/menu.h"
#include "ui/mtimer.h"
#include "ui/prop.h"
#include "ui/proplist.h"
#include "view/viewlist.h"

namespace {

using rtfix::normal;
using rtfix::shown;

// The text shown with CR LF as LF.
std::string lf(std::string s) {
    for (size_t i; (i = s.find('\r')) != std::string::npos;) s.erase(i, 1);
    return s;
}

class RtableDialog : public rtfix::TableView {
protected:
    void SetUp() override {
        TableView::SetUp();
        rtable_dialog_reset();
    }
};

TEST_F(RtableDialog, TablesOfEveryStyle) {
    struct {
        int style, cols, rows;
        const char* table;  // the lines of the table
    } cases[] = {
        {1, 3, 2, "┌→┬→┬→┐\n├→┼→┼→┤\n└→┴→┴→┘\n"},
        {1, 2, 3, "┌→┬→┐\n├→┼→┤\n├→┼→┤\n└→┴→┘\n"},
        {2, 2, 3, "┏→┯→┓\n┠→┼→┨\n┠→┼→┨\n┗→┷→┛\n"},
        {3, 2, 3, "┏→┯→┓\n┣→┿→┫\n┠→┼→┨\n┗→┷→┛\n"},
        {4, 2, 3, "┏→┳→┓\n┠→╂→┨\n┠→╂→┨\n┗→┻→┛\n"},
        {5, 2, 3, "┏→┳→┓\n┣→╋→┫\n┠→╂→┨\n┗→┻→┛\n"},
        {6, 2, 3, "┏→┳→┓\n┣→╋→┫\n┣→╋→┫\n┗→┻→┛\n"},
        {6, 3, 2, "┏→┳→┳→┓\n┣→╋→╋→┫\n┗→┻→┻→┛\n"},
        {7, 2, 3, "─→─→─\n─→─→─\n─→─→─\n─→─→─\n"},
        {8, 2, 3, "━→━→━\n─→─→─\n─→─→─\n━→━→━\n"},
        {9, 2, 3, "━→━→━\n━→━→━\n─→─→─\n━→━→━\n"},
        {10, 2, 3, "━→━→━\n━→━→━\n━→━→━\n━→━→━\n"},
        {11, 2, 2, "━→━→━\n─→─→─\n━→━→━\n"},  // past 10 as 8
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", " << c.cols << " x " << c.rows);
        load("");
        rtable_write_table(v, c.style, c.cols, c.rows);
        // One empty line before, two after; the cursor in cell 1, past its frame.
        std::string want = normal("\n" + std::string(c.table) + "\n\n");
        const size_t at = want.find('\n') + 1;
        want.insert(at + 3, "@");  // past the first frame character
        EXPECT_EQ(lf(shown(t())), want);
    }
    // Above the caret's line, which moves down by the table and its empty lines.
    load("abc\nd@ef\n");
    rtable_write_table(v, 1, 2, 2);
    EXPECT_EQ(lf(shown(t())), normal("abc\n\n┌@→┬→┐\n├→┼→┤\n└→┴→┘\n\n\ndef\n"));
}

TEST_F(RtableDialog, ColumnAndRowInsertion) {
    struct {
        const char* before;
        int op;  // 0 column, else a row of weight op - 1
        const char* after;
    } cases[] = {
        // In cell 1 of an unindented table: a new first column on every line; the line above the
        // table stays.
        {"x\n┌a→┬b→┐\n│@c→│d→│\n└→┴→┘\n", 0, "x\n┌→┬a→┬b→┐\n│@→│c→│d→│\n└→┴→┴→┘\n"},
        {"┌a→┬b→┐\n│c→│@d→│\n└→┴→┘\n", 0, "┌a→┬→┬b→┐\n│c→│@→│d→│\n└→┴→┴→┘\n"},
        {"┌a→┬b→┐\n│c→│d→│@\n└→┴→┘\n", 0, "┌a→┬b→┬→┐\n│c→│d→│@→│\n└→┴→┴→┘\n"},
        {"┏a→┯b→┓\n┠c→┼@d→┨\n┗→┷→┛\n\n┌→┐\n", 0, "┏a→┯→┯b→┓\n┠c→┼@→┼d→┨\n┗→┷→┷→┛\n\n┌→┐\n"},
        {"→┌a→┐\n→│@b→│\n→└→┘\n", 0, "→┌→┬a→┐\n→│@→│b→│\n→└→┴→┘\n"},
        // A row above a middle rule: without a weight it has no top rule.
        {"┌→┬→┬→┐\n├a→┼@b→┼c→┤\n└→┴→┴→┘\n", 1, "┌→┬→┬→┐\n│→│@→│→│\n├a→┼b→┼c→┤\n└→┴→┴→┘\n"},
        {"┌→┬→┐\n│@a→│b→│\n└→┴→┘\n", 2, "┌→┬→┐\n┼@→┼→┤\n│a→│b→│\n└→┴→┘\n"},
        {"┌→┬→┐\n│a→│@b→│\n└→┴→┘\n", 3, "┌→┬→┐\n┿→┿@→┥\n│a→│b→│\n└→┴→┘\n"},
        {"┏→┓\n┃a→┃@\n┗→┛\n", 2, "┏→┓\n╂→┨@\n┃a→┃\n┗→┛\n"},
        {"→┌→┐\n→┝@a→┥\n→└→┘\n", 1, "→┌→┐\n→│@→│\n→┝a→┥\n→└→┘\n"},
        {"┌→┬→┐\n@├a→┼b→┤\n└→┴→┘\n", 1, "┌→┬→┐\n│@→│→│\n├a→┼b→┤\n└→┴→┘\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.before);
        load(c.before);
        if (c.op == 0)
            rtable_insert_column(v);
        else
            rtable_insert_row(v, c.op - 1);
        EXPECT_EQ(shown(t()), normal(c.after));
    }
}

const uint32_t kVert = id_pack("VERT"), kH = id_pack("H"), kSingle = id_pack("SINGLE");

// The cell dialog runs for real on the headless window layer, answered by scripted steps in its
// loop: the caret put on an item, Space to pop its choices up, the entry picked in the popup's
// own loop, then Return, Escape or an extra button.
class RtableCellDialog : public uitest::LiveUiTest {
protected:
    HVIEW v = nullptr;
    std::vector<std::string> titles;  // of the dialogs that ran
    std::string items;                // the property list of the last one, as shown

    void SetUp() override {
        LiveUiTest::SetUp();
        HWND main = frame();
        SetWindowPos(main, nullptr, 0, 0, 600, 400, SWP_NOZORDER);
        ShowWindow(main, 5);
        rtable_dialog_reset();
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->unitscale = 1000;
        v->ruledtable = 1;
        v->boxframe = 1;
    }
    void TearDown() override {
        EXPECT_EQ(dlg_modal_owner(), nullptr);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u) << "answers left over";
        if (v->text) text_free(v->text);
        mem_free(v);
        win_mtimer_window = nullptr;
        LiveUiTest::TearDown();
    }
    void load(const std::string& u8) {
        if (v->text) text_free(v->text);
        int64_t at = 0;
        std::string b = rtfix::internal(u8, &at);
        v->text = text_newstr(b.c_str());
        text_setcur(v->text, at);
    }
    HTEXT t() const { return v->text; }
    static HVIEW list() {
        HWND d = dlg_modal_owner();
        HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
        HWND l = pane ? GetDlgItem(pane, PROPDLG_ID_LIST) : nullptr;
        return l ? l->view : nullptr;
    }
    // Notes the dialog's title and its list.
    void look() {
        pf::headless()->modalStep(
            [this] {
                std::string title = "<none>";
                for (const pf::WindowRecord& w : pf::headless()->windows())
                    if (w.visible && w.order == 0) title = w.title;
                titles.push_back(title);
                HVIEW l = list();
                ASSERT_NE(l, nullptr);
                items.assign(text_cstr(l->text), size_t(text_len(l->text)));
            },
            20);
    }
    // Picks entry n (from 0) of the item's choices.
    static void pick(uint32_t id, int n) {
        pf::headless()->modalStep(
            [id] {
                HVIEW l = list();
                ASSERT_NE(l, nullptr);
                const int64_t at = prop_find_item(l, id);
                ASSERT_GE(at, 0);
                text_setcur(l->text, at);
                caret_sync(l);
                EXPECT_TRUE(pf::headless()->key("space"));
            },
            20);
        pf::headless()->modalStep([n] { menu_end(n + 1); }, 20);
    }
    static void key(const char* k) {
        pf::headless()->modalStep([k] { EXPECT_TRUE(pf::headless()->key(k)) << k; }, 20);
    }
    // Chooses the button with the id in the dialog's button row.
    static void button(uint32_t id) {
        pf::headless()->modalStep(
            [id] {
                HWND pane = GetDlgItem(dlg_modal_owner(), ID_TEXTPANE);
                HWND row = pane ? GetDlgItem(pane, DLG_ID_OKROW) : nullptr;
                ASSERT_NE(row, nullptr);
                SendMessage(row, WM_VIEWOP, LIST_OP_PICK, int64_t(id));
            },
            20);
    }
};

TEST_F(RtableCellDialog, SetsTheWeightsAndRemembersTheTarget) {
    // Not on a frame character: no dialog.
    load("┌a@b→┐\n└→┘\n");
    EXPECT_EQ(rtable_cell_dialog(v), 0);

    // Heavy verticals from the second line, one undo step that gives the table back.
    const char kTable[] = "┌a→┬b→┐\n@├d→┼e→┤\n└→┴→┘\n";
    load(kTable);
    ASSERT_EQ(undo_new(t()), 1);
    look();
    pick(kVert, 2);
    key("Return");
    EXPECT_EQ(rtable_cell_dialog(v), 1);
    EXPECT_EQ(shown(t()), normal("┎a→┬b→┐\n┠@d→┼e→┤\n┖→┴→┘\n"));
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "表のセルのプロパティ");
    EXPECT_EQ(undo_steptext(t(), nullptr, 0), 1);
    EXPECT_EQ(shown(t(), false), normal("┌a→┬b→┐\n├d→┼e→┤\n└→┴→┘\n"));
    EXPECT_FALSE(t()->restricted);

    // No horizontal along the run: the rule line loses its arms.
    load("┌→┬→┐\n@├a→┼b→┤\n└→┴→┘\n");
    pick(kH, 0);
    key("Return");
    EXPECT_EQ(rtable_cell_dialog(v), 1);
    EXPECT_EQ(shown(t()), normal("┌→┬→┐\n│@a→│b→│\n└→┴→┘\n"));

    // The target is read back and remembered; the unchanged weights rewrite nothing.
    load(kTable);
    pick(kSingle, 1);
    key("Return");
    EXPECT_EQ(rtable_cell_dialog(v), 1);
    EXPECT_EQ(rtable_dialog_target(), RTW_CELL);
    EXPECT_EQ(shown(t()), normal("┌a→┬b→┐\n├@d→┼e→┤\n└→┴→┘\n"));

    // Cancelled after a pick: nothing changes, not even the remembered target.
    load(kTable);
    pick(kSingle, 2);
    pick(kVert, 0);
    key("Escape");
    EXPECT_EQ(rtable_cell_dialog(v), 1);
    EXPECT_EQ(shown(t()), normal(kTable));
    EXPECT_EQ(rtable_dialog_target(), RTW_CELL);
}

TEST_F(RtableCellDialog, ShowsTwoGroupsAndInsertsCells) {
    // INSV in cell 1 of an unindented table: a new first column.
    load("x\n┌a→┬b→┐\n@│c→│d→│\n└→┴→┘\n");
    look();
    button(RTD_INSV);
    EXPECT_EQ(rtable_cell_dialog(v), 1);
    EXPECT_EQ(shown(t()), normal("x\n┌→┬a→┬b→┐\n│@→│c→│d→│\n└→┴→┴→┘\n"));
    // The items under their two headings, on the weights of │ (light down, none right) and the
    // initial target.
    EXPECT_EQ(items, cfg_u8(".プロパティ\r\n"
                            "choice\tVERT\t縦線(&V)\t1\t\tlist:なし,細線,太線\r\n"
                            "choice\tH\t横線(&H)\t0\t\tlist:なし,細線,太線\r\n"
                            ".プロパティの操作対象\r\n"
                            "choice\tSINGLE\t対象セル(&G)\t0\t\tlist:連続セル,単独セル,段落\r\n"));

    // INSH above ├┼┤ with the horizontal weight none: a row without a rule.
    load("┌→┬→┬→┐\n@├a→┼b→┼c→┤\n└→┴→┴→┘\n");
    pick(kH, 0);
    button(RTD_INSH);
    EXPECT_EQ(rtable_cell_dialog(v), 1);
    EXPECT_EQ(shown(t()), normal("┌→┬→┬→┐\n│@→│→│→│\n├a→┼b→┼c→┤\n└→┴→┴→┘\n"));
}

// The insert dialog on the headless platform, answered inside its modal loop.
class RtableInsertDialog : public edittest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        rtable_dialog_reset();
    }
    void TearDown() override {
        EXPECT_EQ(dlg_modal_owner(), nullptr);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        CommandTest::TearDown();
    }
    static HVIEW item(int id) {
        HWND d = dlg_modal_owner();
        for (HWND w = mac_window_list; w && d; w = w->next)
            if (w->id == id && mac_root_window(w) == d && w->view) return w->view;
        return nullptr;
    }
    static std::string line_of(HVIEW f) {
        int64_t n = 0;
        const char* p = text_line(f->text, &n);
        return std::string(p, size_t(n));
    }
    // Chooses the style and the counts (0 leaves one) and ends the loop with the button.
    static void answer(int style, int cols, int rows, uint32_t button) {
        pf::headless()->modalStep(
            [=] {
                HVIEW pics = item(RTD_ID_STYLES), c = item(RTD_ID_COLUMNS), r = item(RTD_ID_ROWS);
                ASSERT_TRUE(pics && c && r);
                if (style) text_gotoline(pics->text, style), caret_sync(pics);
                if (cols) list_find_number(c->text, cols), caret_sync(c);
                if (rows) list_find_number(r->text, rows), caret_sync(r);
                dlg_end_modal(dlg_modal_owner(), button);
            },
            20);
    }
};

TEST_F(RtableInsertDialog, OffersTheStylesAndTheRememberedCounts) {
    HVIEW v = doc("x\r\n");
    pf::headless()->modalStep(
        [] {
            HWND d = dlg_modal_owner();
            ASSERT_NE(d, nullptr);
            HVIEW pics = item(RTD_ID_STYLES), c = item(RTD_ID_COLUMNS), r = item(RTD_ID_ROWS);
            ASSERT_TRUE(pics && c && r);
            // One picture a line (the strip is ten pictures wide), then the empty last line.
            EXPECT_EQ(text_linecount(pics->text), 11);
            EXPECT_EQ(text_curline(pics->text), 3);
            EXPECT_EQ(line_of(pics), "ICON(icon)\ti=3 f=tables");
            text_gotoline(pics->text, 10);
            EXPECT_EQ(line_of(pics), "ICON(icon)\ti=10 f=tables");
            text_gotoline(pics->text, 3);
            EXPECT_EQ(line_of(c), "5");
            EXPECT_EQ(line_of(r), "10");
            text_gotoline(c->text, 1);
            EXPECT_EQ(line_of(c), "2");
            text_gotoend(c->text);
            text_lineup(c->text);
            EXPECT_EQ(line_of(c), "30");
            text_gotoend(r->text);
            text_lineup(r->text);
            EXPECT_EQ(line_of(r), "100");
            dlg_end_modal(d, DLG_CANCEL);
        },
        20);
    EXPECT_EQ(rtable_insert_dialog(v), 0);
    EXPECT_EQ(lf(std::string(text_cstr(v->text), size_t(text_len(v->text)))), "x\n");
}

// What a control of the running dialog draws when it is painted now.
std::vector<pf::DrawRecord> painted(HWND w) {
    pf::headless()->clearRecords();
    InvalidateRect(w, nullptr);
    pf::headless()->pump();
    std::vector<pf::DrawRecord> out;
    for (const pf::DrawRecord& r : pf::headless()->drawCalls())
        if (r.view == w->nsview) out.push_back(r);
    return out;
}

bool shows_text(const std::vector<pf::DrawRecord>& recs, const std::u16string& want) {
    for (const pf::DrawRecord& r : recs)
        if (r.kind == pf::DrawRecord::TextLine && r.text.find(want) != std::u16string::npos) return true;
    return false;
}

// The controls as they show: the labels' captions, the counts in their fields, the ten pictures
// with the chosen one framed, chosen by keys and clicks.
TEST_F(RtableInsertDialog, ControlsShowTheirCaptionsCountsAndPictures) {
    HVIEW v = doc("x\r\n");
    pf::headless()->modalStep(
        [] {
            HWND d = dlg_modal_owner();
            ASSERT_NE(d, nullptr);
            HVIEW pics = item(RTD_ID_STYLES), c = item(RTD_ID_COLUMNS), r = item(RTD_ID_ROWS);
            ASSERT_TRUE(pics && c && r);
            std::vector<HVIEW> labels;
            for (HWND w = mac_window_list; w; w = w->next)
                if (mac_root_window(w) == d && w->view && w->style == DLG_STYLE_LABEL) labels.push_back(w->view);
            ASSERT_EQ(labels.size(), 2u);
            EXPECT_TRUE(shows_text(painted(labels[0]->hwnd), u"桁数(X):"));
            EXPECT_TRUE(shows_text(painted(labels[1]->hwnd), u"行数(Y):"));
            for (HVIEW f : {c, r}) {
                RECT cr{};
                GetClientRect(f->hwnd, &cr);
                EXPECT_GE(cr.right, 3 * view_line_height(f)) << "room for the number beside the strip";
            }
            // A label's access key focuses the count list after it.
            EXPECT_EQ(win_alt_accel(d, 'Y'), 1);
            EXPECT_EQ(GetFocus(), r->hwnd);
            EXPECT_EQ(win_alt_accel(d, 'x'), 1);
            EXPECT_EQ(GetFocus(), c->hwnd);
            EXPECT_TRUE(shows_text(painted(c->hwnd), u"5"));
            EXPECT_TRUE(shows_text(painted(r->hwnd), u"10"));

            auto images = [&] {
                std::vector<pf::Rect> at;
                for (const pf::DrawRecord& rec : painted(pics->hwnd))
                    if (rec.kind == pf::DrawRecord::DrawImage) at.push_back(rec.rect);
                return at;
            };
            const std::vector<pf::Rect> shown = images();
            ASSERT_EQ(shown.size(), 10u);
            for (size_t i = 1; i < shown.size(); i++) {
                EXPECT_EQ(shown[i].w, 32);
                EXPECT_GT(shown[i].x, shown[i - 1].x + 32);  // side by side, apart
            }
            RECT pr{};
            GetClientRect(pics->hwnd, &pr);
            EXPECT_GE(pr.bottom, 32);
            // Right and Left step through the pictures, End goes to the last; a click chooses.
            struct {
                uint32_t key;
                int64_t line;
            } keys[] = {{VK_RIGHT, 4}, {VK_DOWN, 5}, {VK_LEFT, 4}, {VK_UP, 3}, {VK_END, 10}, {VK_RIGHT, 10}, {VK_HOME, 1}, {VK_LEFT, 1}};
            for (auto& k : keys) {
                SendMessage(pics->hwnd, WM_KEYDOWN, k.key, 0);
                EXPECT_EQ(text_curline(pics->text), k.line) << k.key;
            }
            const int x = int(shown[6].x) + 10;
            SendMessage(pics->hwnd, WM_LBUTTONDOWN, 0, int64_t(uint32_t(x) | (10u << 16)));
            EXPECT_EQ(text_curline(pics->text), 7);
            EXPECT_EQ(images().size(), 10u);
            dlg_end_modal(d, DLG_OK);
        },
        20);
    v->ruledtable = v->boxframe = 1;
    EXPECT_EQ(rtable_insert_dialog(v), 1);
    // Style 7: rules without verticals.
    EXPECT_NE(lf(shown(v->text)).find(normal("─→─→─→─→─→─\n")), std::string::npos) << shown(v->text);
}

TEST_F(RtableInsertDialog, OkWritesTheTableAndRemembersTheCounts) {
    HVIEW v = doc("");
    v->ruledtable = v->boxframe = 1;
    answer(1, 3, 2, DLG_OK);
    EXPECT_EQ(rtable_command(v, RTC_INSERT), 1);
    EXPECT_EQ(lf(shown(v->text)), normal("\n┌@→┬→┬→┐\n├→┼→┼→┤\n└→┴→┴→┘\n\n\n"));
    EXPECT_EQ(rtable_dialog_columns(), 3);
    EXPECT_EQ(rtable_dialog_rows(), 2);

    // The next dialog opens on them; a cancelled one keeps them and writes nothing.
    pf::headless()->modalStep(
        [] {
            HVIEW c = item(RTD_ID_COLUMNS), r = item(RTD_ID_ROWS);
            ASSERT_TRUE(c && r);
            EXPECT_EQ(line_of(c), "3");
            EXPECT_EQ(line_of(r), "2");
            list_find_number(c->text, 7), caret_sync(c);
            dlg_end_modal(dlg_modal_owner(), DLG_CANCEL);
        },
        20);
    const std::string before = shown(v->text);
    EXPECT_EQ(rtable_insert_dialog(v), 0);
    EXPECT_EQ(shown(v->text), before);
    EXPECT_EQ(rtable_dialog_columns(), 3);
}

}  // namespace
