// The redraw lock counted on the headless recorder, the full redraw, and the view-kind
// predicates.
#include <gtest/gtest.h>

#include "frame/AppDelegate.h"
#include "host/timer.h"
#include "tests/view/layoutfixture.h"
#include "tests/view/viewfixture.h"
#include "view/redraw.h"
#include "view/viewkind.h"

using namespace viewtest;

class RedrawTest : public ViewTest {
protected:
    AppDelegate delegate;  // the queue's wake-ups drain it
    void SetUp() override {
        ViewTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
    }
    HVIEW shown(const std::string& text) {
        HVIEW v = view();
        v->text = text_newbigdoc();
        text_insert(v->text, text.data(), TI_BYTES | uint32_t(text.size()));
        v->linepitch = 20;
        view_layout_reset(v);
        return v;
    }
    void TearDown() override {
        for (HVIEW v : views) {
            layout_drop_lines(v, 1);
            free(v->text ? v->text->style : nullptr);
            if (v->text) v->text->style = nullptr;
            text_free(v->text);
            v->text = nullptr;
        }
        pf::App::shared().setDelegate(nullptr);
        ViewTest::TearDown();
        mac_msg_reset();
    }
    // Full redraws of the view so far: the repaints its window was asked for.
    int redraws(HVIEW v) {
        h().pump();
        int n = 0;
        for (const auto& c : h().calls()) n += c.name == "setNeedsDisplayInRect" && c.view == v->hwnd->nsview;
        return n;
    }
};

TEST_F(RedrawTest, NestedLocksRedrawOnceAtTheOutermostEnd) {
    HVIEW v = shown("text\n");
    h().clearRecords();
    view_lock_redraw(v, VLR_BEGIN);
    view_lock_redraw(v, VLR_BEGIN);
    view_lock_redraw(v, VLR_END);
    EXPECT_EQ(redraws(v), 0);
    EXPECT_EQ(v->redrawlock, 1);
    view_lock_redraw(v, VLR_END);
    EXPECT_EQ(redraws(v), 1);
    view_lock_redraw(v, VLR_END);  // not held: nothing
    EXPECT_EQ(redraws(v), 1);
    EXPECT_EQ(v->redrawlock, 0);

    view_lock_redraw(v, VLR_BEGIN);
    view_lock_redraw(v, VLR_BEGIN);
    view_lock_redraw(v, VLR_END);
    view_lock_redraw(v, VLR_NOREDRAW);
    EXPECT_EQ(redraws(v), 1);
    v->noredrawunlock = 1;
    view_lock_redraw(v, VLR_BEGIN);
    view_lock_redraw(v, VLR_END);
    EXPECT_EQ(redraws(v), 1);
    view_lock_redraw(nullptr, VLR_BEGIN);
}

TEST_F(RedrawTest, ALockUntilIdleIsTakenOnceAndEndsAtTheTick) {
    HVIEW v = shown("text\n");
    view_lock_redraw(v, VLR_BEGIN | VLR_IDLE);
    view_lock_redraw(v, VLR_BEGIN | VLR_IDLE);
    EXPECT_EQ(v->redrawlock, 1);
    view_lock_redraw(v, VLR_BEGIN);
    EXPECT_EQ(v->redrawlock, 2);
    h().clearRecords();
    view_lock_idle_tick(v);
    EXPECT_EQ(v->redrawlock, 1);
    view_lock_idle_tick(v);
    EXPECT_EQ(v->redrawlock, 1);
    view_lock_redraw(v, VLR_END);
    EXPECT_EQ(redraws(v), 1);
}

TEST_F(RedrawTest, AKeepCaretLockSurvivesADeletionPastTheCaret) {
    HVIEW v = shown("abcdef");
    text_setcur(v->text, 5);
    caret_sync(v);  // the caret the lock keeps
    view_lock_redraw(v, VLR_BEGIN | VLR_KEEPCARET);
    view_lock_redraw(v, VLR_BEGIN);
    text_setcur(v->text, 2);
    text_delete(v->text, 4);
    view_lock_redraw(v, VLR_END);
    EXPECT_EQ(text_getcur(v->text), 2);  // the inner end keeps the text cursor where it was
    view_lock_redraw(v, VLR_END);
    EXPECT_EQ(text_getcur(v->text), text_len(v->text));
    EXPECT_FALSE(v->keepcaret);

    view_lock_redraw(v, VLR_BEGIN | VLR_KEEPCARET);
    text_setcur(v->text, 0);
    view_lock_redraw(v, VLR_END);
    EXPECT_EQ(text_getcur(v->text), 2);
}

TEST_F(RedrawTest, AFullRedrawLaysOutListsAndDefersStyledDocuments) {
    std::string lines;
    for (int i = 0; i < 300; i++) lines += "entry\n";
    HVIEW list = shown(lines);
    list->kind = 25958;
    view_line(list, 1, 1);
    EXPECT_EQ(view_line_total(list), 50);
    view_redraw(list);
    EXPECT_EQ(view_line_total(list), 301);
    EXPECT_FALSE(list->deferpending);

    HVIEW doc = shown("text\n");
    doc->text->style = static_cast<TEXTSTYLE*>(calloc(1, sizeof(TEXTSTYLE)));
    int timers = mac_timer_count(doc->hwnd);
    h().clearRecords();
    view_redraw(doc);
    EXPECT_EQ(redraws(doc), 1);
    EXPECT_TRUE(doc->deferpending);
    EXPECT_EQ(mac_timer_count(doc->hwnd), timers + 1);
    view_redraw(nullptr);
}

TEST_F(RedrawTest, KindPredicates) {
    struct Case {
        int32_t kind;
        int outline, list, html, plain;
    } cases[] = {
        {0, 0, 0, 1, 1},         {15775116, 1, 0, 0, 0}, {30492840, 1, 0, 0, 0}, {33648600, 1, 0, 0, 0},
        {741623592, 1, 0, 0, 0}, {943213586, 1, 0, 0, 0}, {25958, 0, 1, 0, 0},   {22087196, 0, 1, 0, 0},
        {20600648, 0, 1, 0, 0},  {238808, 0, 0, 1, 1},   {309495726, 0, 0, 1, 1}, {1345636102, 0, 0, 1, 1},
        {47601293, 0, 0, 0, 1},  {613533, 0, 0, 0, 0},
    };
    HVIEW v = view(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        v->kind = c.kind;
        EXPECT_EQ(view_is_outline_kind(v), c.outline);
        EXPECT_EQ(view_is_list_kind(v), c.list);
        EXPECT_EQ(view_allows_html(v), c.html);
        EXPECT_EQ(view_is_doc_kind(v), c.html);
        EXPECT_EQ(view_is_plain_kind(v), c.plain);
    }
    EXPECT_EQ(view_is_hover_list(nullptr), 0);
    EXPECT_EQ(view_is_hover_list(v), 0);
    v->role = 21;
    EXPECT_EQ(view_is_hover_list(v), 1);
    v->role = 0;
    v->hoverlist = 1;
    EXPECT_EQ(view_is_hover_list(v), 1);
    EXPECT_EQ(view_platform_feature(), 0);
    v->role = 53;
    EXPECT_EQ(view_is_plain_role53(v), 0);
    v->options1 = 0x80000000u;
    EXPECT_EQ(view_is_plain_role53(v), 1);
}

TEST_F(RedrawTest, TheCaretOnDiaryDays) {
    HVIEW v = shown("entry\n");
    v->kind = 5101250;
    v->freeze = 1;  // the rows are the test's own
    DISPLINE day{}, entry{};
    day.flags = DLF_DAY;
    entry.flags = DLF_HEAD | DLF_EOL;
    entry.len = 6;
    view_line_append(v, &day, 0);
    view_line_append(v, &entry, 0);
    view_line_append(v, &day, 6);
    view_line_append(v, &day, 6);
    struct Case {
        int32_t caret;
        int empty, entry;
    } cases[] = {{1, 0, 1}, {2, 0, 1}, {3, 1, 0}, {4, 1, 0}, {5, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        v->caretdisp = c.caret;
        EXPECT_EQ(view_caret_on_empty_day(v), c.empty);
        EXPECT_EQ(view_caret_on_entry(v), c.entry);
    }
    view_line(v, 2, 0)->flags |= DLF_INFOLD;
    v->caretdisp = 2;
    EXPECT_EQ(view_caret_on_entry(v), 0);
}

TEST_F(RedrawTest, TheCaretSwitch) {
    HVIEW v = shown("text\n");
    view_caret_enable(v, 1);
    EXPECT_TRUE(v->caretuse);
    EXPECT_TRUE(v->hwnd->caretbits & WNDC_CARETON);
    view_caret_enable(v, 0);
    EXPECT_FALSE(v->caretuse);
    EXPECT_FALSE(v->hwnd->caretbits & WNDC_CARETON);
    view_caret_enable(nullptr, 1);
}

TEST_F(RedrawTest, TheWindowsRowsAndTheIdleRelayoutTimer) {
    HVIEW v = shown("text\n");
    EXPECT_EQ(view_page_lines(v), 10);  // 200 px at a pitch of 20
    int timers = mac_timer_count(v->hwnd);
    v->alignmode = 2;
    view_layout_reset(v);
    EXPECT_EQ(mac_timer_count(v->hwnd), timers + 1);
    v->alignmode = 0;
    view_layout_reset(v);
    EXPECT_EQ(mac_timer_count(v->hwnd), timers);
}
