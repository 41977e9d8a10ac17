// The side pane of a tab on real frames: opening, toggling, replacing, focusing and refreshing
// it, the question before a huge outline, its placement and share, and the frame growing and
// shrinking around it.
#include "frame/sidepane.h"
#include "settings/prefs.h"

#include <gtest/gtest.h>

#include <string>

#include "text/rec.h"
#include "text/recfield.h"
#include "host/focus.h"
#include "host/geom.h"
#include "markup/styleview.h"
#include "settings/cfgsys.h"
#include "text/save.h"
#include "ui/hooks.h"
#include "ui/framecmd.h"
#include "view/geom.h"
#include "tests/frame/tabviewfixture.h"
#include "view/displine.h"
#include "view/view.h"

namespace {

using namespace tabviewtest;

constexpr uint32_t kGrowKey = 25755556;

class SidePaneTest : public FrameTest {
protected:
    // Dot headings: one dot a level.
    std::string headed() {
        std::string s;
        for (int i = 1; i <= 5; i++) {
            s += ".Chapter " + std::to_string(i) + "\n";
            for (int k = 0; k < 4; k++) s += "text of chapter " + std::to_string(i) + "\n";
            s += "..Section " + std::to_string(i) + ".1\nmore text\n";
        }
        return s;
    }
    static HVIEW pane_of(EDITFRAME* f) { return view_in(tab_of(f), ID_SIDEPANE); }
    static void set_sys(uint32_t key, int32_t value) {
        HTEXT r = cfg_sys_record();
        ASSERT_NE(r, nullptr);
        rec_setint(r, key, value);
        text_saveifdirty(r);
        text_free(r);
        ASSERT_EQ(cfg_sys_int(key), value);
    }
    static int width_of(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r.right - r.left;
    }
};

TEST_F(SidePaneTest, TheSameCommandTogglesAndAnotherReplaces) {
    EDITFRAME* f = open(file("a.txt", headed()));
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    frame_outline_pane(f, v, SP_OUTLINE, 0);
    HVIEW p = pane_of(f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(uint32_t(p->kind), SP_OUTLINE);
    EXPECT_TRUE(p->readonly);
    EXPECT_EQ(outline_pane_state(p), 19894u);
    EXPECT_TRUE(f->state & 0x4);
    EXPECT_EQ(outline_find_pane(v), p);
    EXPECT_EQ(outline_find_pane(p), p);
    // The headings are its lines.
    EXPECT_EQ(view_line_count(p), 10);

    frame_outline_pane(f, v, SP_OUTLINE_EDIT, 0);  // another variant: replaced
    p = pane_of(f);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->readonly);
    EXPECT_EQ(outline_pane_state(p), 25760758u);
    frame_outline_pane(f, v, SP_OUTLINE_HEADS_FIRST, 0);
    p = pane_of(f);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(view_in(tab_of(f), ID_HEADLIST), nullptr);
    EXPECT_EQ(outline_pane_state(p), 927918399u);
    EXPECT_EQ(view_get_info(p, 27435137), SPP_LEFT);

    // A refresh keeps the variant, also the one after a change of settings; the same command
    // again closes.
    frame_outline_refresh(f);
    EXPECT_EQ(pane_of(f), p);
    EXPECT_EQ(outline_pane_state(p), 927918399u);
    tabview_get_data(v)->pane_percent = 44;
    op(v, 1038299, 238808);
    EXPECT_EQ(pane_of(f), p);
    EXPECT_EQ(outline_pane_state(p), 927918399u);
    EXPECT_EQ(tabview_get_data(v)->pane_percent, 0);
    frame_outline_pane(f, v, SP_OUTLINE_HEADS_FIRST, 0);
    EXPECT_EQ(pane_of(f), nullptr);
    EXPECT_EQ(view_in(tab_of(f), ID_HEADLIST), nullptr);
    EXPECT_FALSE(f->state & 0x4);
    EXPECT_EQ(outline_find_pane(v), nullptr);

    // The close command closes only.
    frame_outline_pane(f, v, SP_CLOSE, 0);
    EXPECT_EQ(pane_of(f), nullptr);
    frame_outline_pane(f, v, SP_LIST_B, 0);
    ASSERT_NE(pane_of(f), nullptr);
    EXPECT_EQ(outline_pane_state(pane_of(f)), 927995062u);
    frame_outline_pane(f, v, SP_CLOSE, 0);
    EXPECT_EQ(pane_of(f), nullptr);
}

TEST_F(SidePaneTest, FocusingMovesTheFocusFirstAndClosesSecond) {
    EDITFRAME* f = open(file("a.txt", headed()));
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    frame_outline_pane(f, v, SP_FOCUS, 0);  // none yet: opened and focused
    HVIEW p = pane_of(f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetFocus(), p->hwnd);
    SetFocus(v->hwnd);
    frame_outline_pane(f, v, SP_FOCUS, 0);  // open, not focused: only the focus moves
    EXPECT_EQ(pane_of(f), p);
    EXPECT_EQ(GetFocus(), p->hwnd);
    frame_outline_pane(f, v, SP_FOCUS, 0);  // focused: closed
    EXPECT_EQ(pane_of(f), nullptr);
}

TEST_F(SidePaneTest, AHugeTextAsksFirst) {
    struct Case {
        int64_t bytes;
        bool asked;
    } cases[] = {{SP_HUGE_TEXT, false}, {SP_HUGE_TEXT + 1, true}};
    for (const Case& c : cases) {
        // Lines of 100 bytes with CR LF, so that the text keeps the file's length.
        std::string body(size_t(c.bytes), 'a');
        for (size_t i = 99; i < body.size(); i += 100) body[i - 1] = '\r', body[i] = '\n';
        body.replace(0, 4, ".top");
        const int32_t threshold = cfg_prefs.chkbig;
        cfg_prefs.chkbig = 100;  // loads whole, without the partial-load dialog
        EDITFRAME* f = open(file("big.txt", body));
        cfg_prefs.chkbig = threshold;
        body.clear();
        body.shrink_to_fit();
        HVIEW v = main_of(f);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(text_len(v->text), c.bytes);
        boxes.clear();
        frame_outline_pane(f, v, SP_OUTLINE, 0);
        EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u) << c.bytes;
        // The captured box answers no: the pane stays closed.
        EXPECT_EQ(pane_of(f) != nullptr, !c.asked) << c.bytes;
        DestroyWindow(f->window);
        h().pump();
    }
}

TEST_F(SidePaneTest, StatesPlacementsAndShares) {
    for (uint32_t s : {19894u, 25760758u, 716494u, 927918399u, 927995062u, 928082722u}) EXPECT_NE(outline_state_cmd(s), 0u);
    EXPECT_EQ(outline_state_cmd(716494), SP_OUTLINE_HEADS);
    EXPECT_EQ(outline_state_cmd(12345), 0u);

    EDITFRAME* f = open(file("a.txt", headed()));
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    HTEXT st = style_view_settings(v);
    ASSERT_NE(st, nullptr);
    struct Place {
        int32_t side, vertical;
        uint32_t want;
    } places[] = {
        {84, 0, SPP_LEFT},    {84, 1, SPP_BOTTOM}, {90, 0, SPP_RIGHT},         {90, 1, SPP_BOTTOM},
        {732, 0, SPP_LEFT},   {732, 1, SPP_TOP},   {738, 0, SPP_RIGHT},        {738, 1, SPP_TOP},
        {int32_t(SPP_TOP), 0, SPP_TOP},            {int32_t(SPP_LEFT), 1, SPP_LEFT},
        {7, 0, SPP_RIGHT},    {7, 1, SPP_BOTTOM},  {0, 0, SPP_RIGHT},
    };
    for (const Place& c : places) {
        rec_setint(st, 25775407, c.side);
        rec_setint(st, 928181612, c.vertical ? 1 : 2);
        EXPECT_EQ(frame_pane_placement(f, v, nullptr), c.want) << c.side << " " << c.vertical;
    }
    rec_setint(st, 25775407, 90);
    rec_setint(st, 928181612, 0);  // asks the writing direction: horizontal
    EXPECT_EQ(frame_pane_placement(f, v, nullptr), SPP_RIGHT);

    frame_outline_pane(f, v, SP_OUTLINE, 0);
    HVIEW p = pane_of(f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(view_get_info(p, 27435137), SPP_RIGHT);
    struct Share {
        int32_t given, kept;
    } shares[] = {{4, 30}, {96, 30}, {5, 5}, {95, 95}, {0, 30}, {-3, 30}, {50, 50}};
    for (const Share& c : shares) {
        pane_set_percent(f, p, c.given);
        EXPECT_EQ(view_get_info(p, 841829), c.kept) << c.given;
    }
    // The text view keeps the rest of the tab.
    pane_set_percent(f, p, 25);
    frame_cmd(tab_of(f), 899069, 0);
    RECT pr{}, vr{};
    GetWindowRect(p->hwnd, &pr);
    GetWindowRect(v->hwnd, &vr);
    EXPECT_LE(vr.right, pr.left + 1);
    EXPECT_NEAR(double(pr.right - pr.left), 0.25 * double(pr.right - vr.left), 4.0);
}

TEST_F(SidePaneTest, GrowingAndShrinkingGiveTheWidthBack) {
    set_sys(kGrowKey, 1);
    EDITFRAME* f = open(file("a.txt", headed()));
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(frame_outline_elsewhere(f), 0);
    HTEXT st = style_view_settings(v);
    rec_setint(st, 25775407, 90);
    rec_setint(st, 928181612, 2);
    const int before = width_of(f->window);
    TABVIEWDATA* d = tabview_get_data(v);
    ASSERT_NE(d, nullptr);
    d->pane_percent = 20;
    frame_outline_pane(f, v, SP_OUTLINE, 0);
    ASSERT_NE(pane_of(f), nullptr);
    EXPECT_NEAR(width_of(f->window), before * 100 / 80, 2);  // the text keeps its width
    frame_outline_pane(f, v, SP_OUTLINE, 0);
    EXPECT_EQ(pane_of(f), nullptr);
    EXPECT_NEAR(width_of(f->window), before, 2);
    set_sys(kGrowKey, 0);
}

TEST_F(SidePaneTest, WithoutTheGrowOptionTheRectanglesAreRemembered) {
    EDITFRAME* f = open(file("a.txt", headed()), nullptr, FOT_OWN_WINDOW);
    ASSERT_NE(f, nullptr);
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    TABVIEWDATA* d = tabview_get_data(v);
    ASSERT_NE(d, nullptr);
    RECT r0{};
    GetWindowRect(f->window, &r0);
    frame_outline_pane(f, v, SP_OUTLINE, 0);
    ASSERT_NE(pane_of(f), nullptr);
    EXPECT_EQ(d->rect_before[2] - d->rect_before[0], r0.right - r0.left);
    // The user widens the frame with the pane open; closing keeps that for the next opening and
    // gives the earlier rectangle back.
    RECT wide{r0.left, r0.top, r0.right + 120, r0.bottom};
    frame_place(f->window, &wide);
    frame_outline_pane(f, v, SP_CLOSE, 0);
    EXPECT_EQ(width_of(f->window), r0.right - r0.left);
    EXPECT_EQ(d->rect_after[2] - d->rect_after[0], wide.right - wide.left);
    frame_outline_pane(f, v, SP_OUTLINE, 0);
    EXPECT_EQ(width_of(f->window), wide.right - wide.left);
    // An empty rectangle is never put back.
    const int32_t empty[4] = {10, 10, 10, 300};
    EXPECT_EQ(frame_rect_restore(f, empty), 0);
}

TEST_F(SidePaneTest, ThePaneReturnsWhenTheFileIsOpenedAgain) {
    const std::string path = file("a.txt", headed());
    EDITFRAME* f = open(path);
    HVIEW v = main_of(f);
    ASSERT_NE(v, nullptr);
    frame_outline_pane(f, v, SP_OUTLINE_EDIT, 0);
    ASSERT_NE(pane_of(f), nullptr);
    pane_set_percent(f, pane_of(f), 40);
    ASSERT_EQ(frame_close(f, 0).result, 1);
    DestroyWindow(f->window);
    h().pump();
    ASSERT_EQ(editframe_list, nullptr);

    f = open(path);
    h().pump();
    HVIEW p = pane_of(f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(outline_pane_state(p), 25760758u);  // the editable variant again
    // And without a pane the next opening shows none.
    frame_outline_pane(f, main_of(f), SP_CLOSE, 0);
    ASSERT_EQ(frame_close(f, 0).result, 1);
    DestroyWindow(f->window);
    h().pump();
    f = open(path);
    h().pump();
    EXPECT_EQ(pane_of(f), nullptr);
}

// Finishing a view freezes the pane beside it with a document of pages, and gives it the viewer
// look in a help frame; a pane closed meanwhile is not touched again.
class ViewReadyPaneTest : public SidePaneTest {
protected:
    struct Seen {
        HVIEW pane = nullptr;
        int32_t lock = -1;
        bool close = false;
        EDITFRAME* frame = nullptr;
        HVIEW view = nullptr;
    };
    static int64_t watch(HWND, uint32_t msg, uint64_t wp, int64_t, void* data) {
        auto* s = static_cast<Seen*>(data);
        if (msg == WM_FRAMECMD && wp == 899069 && s->pane) {
            s->lock = s->pane->redrawlock;
            if (s->close) frame_outline_pane(s->frame, s->view, SP_CLOSE, 0);
        }
        return 0;
    }
};

TEST_F(ViewReadyPaneTest, PaneFrozenWithAPagedDocumentAndLookOfAHelpFrame) {
    constexpr int kPaged = 9;
    struct Case {
        int dockind;
        uint32_t kind;
        bool close;
        int32_t lock;  // the pane's lock while the frame is refreshed
        bool viewer;
    };
    const Case cases[] = {
        {0, FK_DOCUMENT, false, 0, false},
        {kPaged, FK_DOCUMENT, false, 1, false},
        {kPaged, FK_DOCUMENT, true, 1, false},  // the pane went away inside the freeze
        {0, FK_HELP, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dockind) + " " + std::to_string(c.kind) + (c.close ? " close" : ""));
        EDITFRAME* f = open(file("a.txt", headed()));
        HVIEW v = main_of(f);
        ASSERT_NE(v, nullptr);
        frame_outline_pane(f, v, SP_OUTLINE, 0);
        HVIEW p = pane_of(f);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->redrawlock, 0);
        Seen seen{p, -1, c.close, f, v};
        win_hook_add(f->window, watch, &seen);
        const int dockind = v->text->dockind;
        const uint32_t kind = f->kind;
        v->text->dockind = c.dockind;
        f->kind = c.kind;
        f->flags &= ~uint32_t(EF_FIRST_VIEW_DONE);
        frame_view_ready(v, f);
        v->text->dockind = dockind;
        f->kind = kind;
        EXPECT_EQ(seen.lock, c.lock);
        EXPECT_EQ(v->redrawlock, 0);
        if (c.close) {
            EXPECT_EQ(pane_of(f), nullptr);
        } else {
            ASSERT_EQ(pane_of(f), p);
            EXPECT_EQ(p->redrawlock, 0);
            EXPECT_EQ(p->dispmode == 2 && p->viewerdisp, c.viewer);
        }
        win_hook_remove(f->window, watch, &seen);
        ASSERT_EQ(frame_close(f, 0).result, 1);
        DestroyWindow(f->window);
        h().pump();
    }
}

}  // namespace
