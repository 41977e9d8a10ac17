// Smart status bars: their rectangles along the four edges in the six alignments, the bars a
// view's display settings give, and the definition dialog run through its buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/mem.h"
#include "text/recfield.h"
#include "frame/statline.h"
#include "frame/statusbar.h"
#include "base/id.h"
#include "draw/drawtag.h"
#include "edit/viewop.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/styleview.h"
#include "platform/headless.h"
#include "tests/edit/editfixture.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/livefixture.h"
#include "view/layout.h"
#include "view/viewlist.h"
#include "view/viewwnd.h"

namespace {

using viewtest::sjis;

TEST(StatusBarRect, FourSidesSixAlignments) {
    // A 300 x 200 area, insets 4 across and 2 down, bars 20 pixels thick.
    struct Case {
        uint32_t side;
        int alignment;
        RECT r;
    };
    const Case cases[] = {
        {SBAR_TOP, 0, {4, 2, 296, 22}},     {SBAR_TOP, 1, {4, 2, 150, 22}},
        {SBAR_TOP, 2, {150, 2, 296, 22}},   {SBAR_TOP, 3, {4, 2, 101, 22}},
        {SBAR_TOP, 4, {101, 2, 198, 22}},   {SBAR_TOP, 5, {199, 2, 296, 22}},
        {SBAR_BOTTOM, 0, {4, 178, 296, 198}}, {SBAR_BOTTOM, 1, {4, 178, 150, 198}},
        {SBAR_BOTTOM, 2, {150, 178, 296, 198}}, {SBAR_BOTTOM, 3, {4, 178, 101, 198}},
        {SBAR_BOTTOM, 4, {101, 178, 198, 198}}, {SBAR_BOTTOM, 5, {199, 178, 296, 198}},
        {SBAR_LEFT, 0, {4, 2, 24, 198}},    {SBAR_LEFT, 1, {4, 2, 24, 100}},
        {SBAR_LEFT, 2, {4, 100, 24, 198}},  {SBAR_LEFT, 3, {4, 2, 24, 67}},  // the upper third
        {SBAR_LEFT, 4, {4, 67, 24, 132}},   {SBAR_LEFT, 5, {4, 133, 24, 198}},
        {SBAR_RIGHT, 0, {276, 2, 296, 198}}, {SBAR_RIGHT, 1, {276, 2, 296, 100}},
        {SBAR_RIGHT, 2, {276, 100, 296, 198}}, {SBAR_RIGHT, 3, {276, 2, 296, 67}},
        {SBAR_RIGHT, 4, {276, 67, 296, 132}}, {SBAR_RIGHT, 5, {276, 133, 296, 198}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.alignment));
        STATUSBAR b{};
        b.side = c.side;
        b.alignment = c.alignment;
        b.marginx = 4;
        b.marginy = 2;
        RECT r{};
        const RECT area{0, 0, 300, 200};
        statusbar_rect(&b, &area, 20, &r);
        EXPECT_EQ(r.left, c.r.left);
        EXPECT_EQ(r.top, c.r.top);
        EXPECT_EQ(r.right, c.r.right);
        EXPECT_EQ(r.bottom, c.r.bottom);
    }
}

class StatusBars : public edittest::EditTest {
protected:
    HVIEW doc() {
        HVIEW v = edit_view("abc\ndefgh\n");
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 300, 200, SWP_NOZORDER);
        v->smartbars = 1;
        return v;
    }
    static void set_bar(HVIEW v, int i, uint32_t side, int alignment, const char* def) {
        HTEXT s = style_view_settings(v);
        ASSERT_NE(s, nullptr);
        rec_setint(s, SBAR_SET_SIDE + uint32_t(i), int32_t(side));
        rec_setint(s, SBAR_SET_ALIGN + uint32_t(i), alignment);
        rec_settext(s, SBAR_SET_MARGINX + uint32_t(i), "3");
        rec_settext(s, SBAR_SET_DEF + uint32_t(i), def);
    }
    // The view's one bar on that side, built and rendered; null when none was built.
    static HVIEW rendered(HVIEW v, uint32_t side, const char* def) {
        set_bar(v, 0, side, 0, def);
        statusbar_build(v);
        HVIEW bar = v->statusbars ? v->statusbars->view : nullptr;
        if (bar) SendMessage(bar->hwnd, WM_TIMER, STATLINE_TIMER_REFRESH, 0);
        return bar;
    }
    static int count(HVIEW v) {
        int n = 0;
        for (STATUSBAR* b = v->statusbars; b; b = b->next) n++;
        return n;
    }
};

TEST_F(StatusBars, BuiltFromTheSettingsLaidOutRefreshedAndFreed) {
    HVIEW v = doc();
    set_bar(v, 0, SBAR_BOTTOM, 0, "\"L\" LINE");
    set_bar(v, 2, SBAR_LEFT, 3, "INSOVR");
    statusbar_build(v);
    ASSERT_EQ(count(v), 2);
    STATUSBAR* bottom = v->statusbars;
    STATUSBAR* left = bottom->next;
    EXPECT_EQ(left->prev, bottom);
    EXPECT_EQ(bottom->side, SBAR_BOTTOM);
    EXPECT_EQ(left->alignment, 3);
    EXPECT_EQ(bottom->marginx, 3);
    EXPECT_STREQ(bottom->definition, "\"L\" LINE");
    ASSERT_TRUE(bottom->view && left->view);
    EXPECT_EQ(uint32_t(bottom->view->kind), SBAR_VIEW_KIND);
    EXPECT_EQ(GetParent(bottom->view->hwnd), v->hwnd);
    EXPECT_EQ(left->view->vertical, 1u) << "left and right bars write vertically";
    // Along the bottom edge of the view's client area, the insets taken off its ends.
    RECT c{}, r{};
    GetClientRect(v->hwnd, &c);
    GetWindowRect(bottom->view->hwnd, &r);
    POINT o{0, 0};
    ClientToScreen(v->hwnd, &o);
    EXPECT_EQ(r.bottom - o.y, c.bottom);
    EXPECT_EQ(r.left - o.x, 3);
    EXPECT_EQ(r.right - o.x, c.right - 3);
    // The refresh posted to the bars renders them.
    frame_refresh_status(v);
    mac_drain_queue();
    EXPECT_EQ(text_string(bottom->view->text), "L1");
    EXPECT_EQ(text_string(left->view->text), sjis("挿入"));
    // Built again, the old bars go; a bar view destroyed on its own leaves the list.
    statusbar_build(v);
    ASSERT_EQ(count(v), 2);
    DestroyWindow(v->statusbars->view->hwnd);
    EXPECT_EQ(v->statusbars->view, nullptr);
    frame_refresh_status(v);
    statusbar_free(v);
    EXPECT_EQ(v->statusbars, nullptr);
}

TEST_F(StatusBars, TimersRenderAgainAndAClickGoesToTheParentView) {
    HVIEW v = doc();
    HVIEW bar = rendered(v, SBAR_TOP, "INSOVR");
    ASSERT_TRUE(bar);
    EXPECT_EQ(text_string(bar->text), sjis("挿入"));
    // A refresh marked pending waits for its timer, once for any number of marks.
    statline_mark_pending(v);
    statline_mark_pending(v);
    EXPECT_EQ(rec_getint(bar->datarec, STATLINE_KEY_PENDING), 1);
    v->overwrite = 1;
    SendMessage(bar->hwnd, WM_TIMER, STATLINE_TIMER_PENDING, 0);
    EXPECT_EQ(rec_getint(bar->datarec, STATLINE_KEY_PENDING), 0);
    EXPECT_EQ(text_string(bar->text), sjis("上書"));
    // A bar hands a value to its parent view as the run-command event, the parent focused.
    events.clear();
    statusbar_forward(bar, 4711);
    EXPECT_EQ(GetFocus(), v->hwnd);
    EXPECT_NE(std::find(events.begin(), events.end(), edittest::Event{SBAR_FORWARD_EVENT, 4711}), events.end());
    statusbar_free(v);
}

// A click on a command button of a bar (its check-box icon included) runs the command in the
// parent view; a click beside the buttons runs nothing.
TEST_F(StatusBars, AClickOnACommandButtonRunsItInTheParentView) {
    HVIEW v = doc();
    HVIEW bar = rendered(v, SBAR_BOTTOM, "cmd://INSERT\"Ins\" \"|\" cmd://COPY LINE");
    ASSERT_TRUE(bar);
    const std::string s = text_string(bar->text);
    const size_t ins = s.find("\x1F" "cmd"), copy = s.find("\x1F" "cmd", ins + 1), bar_at = s.find('|');
    ASSERT_NE(copy, std::string::npos) << s;
    // A toggling command's check-box icon, when it has one, comes first and belongs to it.
    const size_t icon = s.find("\x1F" "g") < ins ? s.find("\x1F" "g") : ins;
    const uint32_t kInsert = id_pack("INSERT"), kCopy = id_pack("COPY");
    struct Case {
        size_t at;
        uint32_t cmd;
    };
    for (const Case& c : {Case{icon, kInsert}, Case{ins + 3, kInsert}, Case{s.find('\x1E', ins) + 1, kInsert},
                          Case{bar_at + 1, 0}, Case{copy + 5, kCopy}, Case{s.size(), 0}}) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(statusbar_button_at(bar, int64_t(c.at)), c.cmd);
        text_setcur(bar->text, int64_t(c.at));
        events.clear();
        SendMessage(bar->hwnd, WM_VIEWOP, VEV_MOUSE_CLICK, 0);
        const bool ran = std::find(events.begin(), events.end(), edittest::Event{SBAR_FORWARD_EVENT, c.cmd}) != events.end();
        EXPECT_EQ(ran, c.cmd != 0);
    }
    statusbar_free(v);
}

TEST_F(StatusBars, NoBarsWithoutTheFlagForPrintingOrWithoutASide) {
    HVIEW v = doc();
    set_bar(v, 1, SBAR_TOP, 0, "LINE");
    v->smartbars = 0;
    statusbar_build(v);
    EXPECT_EQ(count(v), 0);
    v->smartbars = 1;
    v->printjob = 1;
    statusbar_build(v);
    EXPECT_EQ(count(v), 0);
    v->printjob = 0;
    set_bar(v, 1, 12345, 0, "LINE");  // no side of the four
    statusbar_build(v);
    EXPECT_EQ(count(v), 0);
}

// ---- The definition dialog ----

constexpr uint32_t kOp1 = 20044, kOp3 = 20046, kUp = 969995860, kDown = 969995246, kTop = 970004716;

const char* const kDef = "\"ab c\" cmd://SAVE\"Keep it\" lf linep ";

TEST(StatusBarDialogList, TheDefinitionComesBackUnchanged) {
    HTEXT list = statusbar_dialog_list(kDef);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(statusbar_dialog_definition(list), kDef);
    // Marked lines first, in the definition's order; then the 22 other items, sorted.
    const std::string all = text_string(list);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3 + 23);
    EXPECT_EQ(all.substr(0, all.find('\n')).find("str("), 0u) << all;
    EXPECT_NE(all.find(sjis("コマンド:SAVE\"Keep it\"")), std::string::npos);
    // Up, down, top and a line break at the cursor.
    text_setcur(list, 0);
    EXPECT_EQ(statusbar_dialog_op(list, kDown), 1);
    EXPECT_EQ(statusbar_dialog_definition(list), "cmd://SAVE\"Keep it\" \"ab c\" lf linep ");
    EXPECT_EQ(statusbar_dialog_op(list, kUp), 1);
    EXPECT_EQ(statusbar_dialog_definition(list), kDef);
    text_setcur(list, int64_t(all.find("linep")));
    EXPECT_EQ(statusbar_dialog_op(list, kTop), 1);
    EXPECT_EQ(statusbar_dialog_definition(list), "linep \"ab c\" cmd://SAVE\"Keep it\" lf ");
    EXPECT_EQ(statusbar_dialog_op(list, kOp3), 1);
    EXPECT_EQ(statusbar_dialog_definition(list), "lf linep \"ab c\" cmd://SAVE\"Keep it\" lf ");
    EXPECT_EQ(statusbar_dialog_op(list, 12345), 0);
    text_free(list);
    // An empty definition marks nothing; an unknown word is dropped.
    list = statusbar_dialog_list("xyzzy");
    EXPECT_EQ(statusbar_dialog_definition(list), "");
    text_free(list);
}

class StatusBarDialog : public uitest::LiveUiTest {
protected:
    static void pick(uint32_t id) {
        pf::headless()->modalStep(
            [id] {
                HWND d = dlg_modal_owner();
                ASSERT_NE(d, nullptr);
                pick_in(d, id);
            },
            20);
    }
    static void pick_in(HWND w, uint32_t id) {
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (c->view && c->view->kind == DLG_KIND_BAR) SendMessage(c, WM_VIEWOP, LIST_OP_PICK, int64_t(id));
            pick_in(c, id);
        }
    }
    static void keys(std::initializer_list<std::string> ks) {
        for (const std::string& k : ks)
            pf::headless()->modalStep([k] { EXPECT_TRUE(pf::headless()->key(k)) << k; }, 20);
    }
};

TEST_F(StatusBarDialog, ConfirmedUnchangedCancelledAndAStringWithAQuoteRefused) {
    HTEXT rec = rec_new();
    rec_settext(rec, SBAR_DLG_FIELD, kDef);
    pick(DLG_OK);
    EXPECT_EQ(statusbar_dialog(rec), 1);
    char* got = rec_getdup(rec, SBAR_DLG_FIELD);
    EXPECT_STREQ(got, kDef);
    mem_free(got);

    // Cancel leaves the record alone, also after a change in the list.
    pick(kOp3);
    pick(DLG_CANCEL);
    EXPECT_EQ(statusbar_dialog(rec), 0);
    got = rec_getdup(rec, SBAR_DLG_FIELD);
    EXPECT_STREQ(got, kDef);
    mem_free(got);

    // On the string line the string is edited; one with a double quote brings the message and
    // the input again.
    pick(kOp1);
    keys({"\"", "Return"});
    keys({"Return"});  // the message box
    keys({"Delete", "x", "Return"});
    pick(DLG_OK);
    EXPECT_EQ(statusbar_dialog(rec), 1);
    got = rec_getdup(rec, SBAR_DLG_FIELD);
    EXPECT_EQ(std::string(got), "\"xab c\" cmd://SAVE\"Keep it\" lf linep ");
    mem_free(got);
    text_free(rec);
}

TEST_F(StatusBarDialog, AViewWindowRunsItForItsEvent) {
    HWND top = dlg_new();
    HWND pane = dlg_new_pane(top);
    HVIEW v = view_create(nullptr, pane, 0, 1, 0);
    ASSERT_NE(v, nullptr);
    HTEXT rec = rec_new();
    rec_settext(rec, SBAR_DLG_FIELD, "LINE");
    pick(DLG_OK);
    EXPECT_EQ(SendMessage(v->hwnd, WM_ASYNCNOTIFY, SBAR_DLG_EVENT, int64_t(reinterpret_cast<intptr_t>(rec))), 2);
    pick(DLG_CANCEL);
    EXPECT_EQ(SendMessage(v->hwnd, WM_ASYNCNOTIFY, SBAR_DLG_EVENT, int64_t(reinterpret_cast<intptr_t>(rec))), 1);
    char* got = rec_getdup(rec, SBAR_DLG_FIELD);
    EXPECT_STREQ(got, "line ");
    mem_free(got);
    text_free(rec);
    DestroyWindow(top);
}

}  // namespace
// The bar's text reads its control tags as markup, so a button shows its caption in its room, not
// the tag's name and attributes.
TEST_F(StatusBars, ABarReadsItsButtonTagsAsMarkup) {
    HVIEW v = doc();
    HVIEW bar = rendered(v, SBAR_BOTTOM, "cmd://INSERT\"Ins\" LINE");
    ASSERT_TRUE(bar);
    int64_t n = 0;
    EXPECT_EQ(layout_tag_at(bar->text, text_cstr(bar->text), &n, nullptr), uint32_t(INLTAG_CMD));
    EXPECT_EQ(n, int64_t(text_string(bar->text).find('\x1E') + 1));
    EXPECT_TRUE(bar->markup);
    statusbar_free(v);
}
