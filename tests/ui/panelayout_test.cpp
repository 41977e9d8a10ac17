// Pane layout: the docking layout's rules as a table of panes, the preferred size against a
// brute-force search, and the menu bar and bar rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framescene.h"
#include "uifixture.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

using namespace uitest;

struct Child {
    PANELAYOUT pl;
    RECT want;  // pane client coordinates
    int inset = 0;
    uint8_t bits = 0;
};

struct DockCase {
    const char* name;
    int w, h;
    int strict;
    int result;
    std::vector<Child> kids;
    int uisize = 110;
};

constexpr int kSplit30 = PLM_SPLIT + 30;
const RECT kAny{-1, -1, -1, -1};  // not checked

class PaneLayout : public UiTest {};

TEST_F(PaneLayout, DockingRules) {
    const DockCase cases[] = {
        {"one filling view less its insets", 200, 100, 0, 1, {{layout(0, 0, 0), {3, 3, 197, 97}, 3}}},
        {"two top views 100 x 20 in 150, strict", 150, 50, 1, 0,
         {{layout(SIDE_TOP, 100, 20), {0, 0, 100, 20}}, {layout(SIDE_TOP, 100, 20), kAny}}},
        {"two top views 100 x 20 in 150", 150, 50, 0, 1,
         {{layout(SIDE_TOP, 100, 20), {0, 0, 100, 20}}, {layout(SIDE_TOP, 100, 20), {100, 0, 200, 20}}}},
        {"1 percent of 50 is raised to 1", 50, 40, 0, 1, {{layout(SIDE_LEFT, 1, 0, PL_PERCENT), {0, 0, 1, 40}}}},
        {"a splitter at 30 percent with a UI size of 220 twips", 100, 400, 0, 1,
         {{layout(0, 0, kSplit30, 0, SIDE_TOP), {0, 120, 100, 131}},
          {layout(0, 0, 0), {0, 0, 100, 120}},
          {layout(0, 0, PLM_END, 0, SIDE_TOP), kAny},
          {layout(0, 0, 0), {0, 131, 100, 400}}},
         220},
        {"three filling views", 100, 50, 0, 1,
         {{layout(0, 0, 0), {0, 0, 33, 50}}, {layout(0, 0, 0), {33, 0, 66, 50}}, {layout(0, 0, 0), {66, 0, 100, 50}}}},
        {"a hidden view among four filling views", 100, 50, 0, 1,
         {{layout(0, 0, 0), {0, 0, 33, 50}},
          {layout(0, 0, 0), kAny, 0, VP_HIDDEN},
          {layout(0, 0, 0), {33, 0, 66, 50}},
          {layout(0, 0, 0), {66, 0, 100, 50}}}},
        {"halves, then the free space after the bar", 100, 50, 0, 1,
         {{layout(0, PLM_HALVES, 0, 0, SIDE_LEFT), kAny},
          {layout(0, 0, 0), {0, 0, 52, 50}},
          {layout(0, PLM_END, 0, 0, SIDE_LEFT), kAny},
          {layout(0, 0, 0), {54, 0, 100, 50}}}},
        {"a gap of 5 before a new row", 100, 50, 0, 1,
         {{layout(SIDE_TOP, 0, 10), {0, 0, 100, 10}},
          {layout(0, 0, 5, 0, SIDE_TOP), kAny},
          {layout(SIDE_TOP, 0, 10), {0, 15, 100, 25}}}},
        {"right and bottom views with both sizes", 100, 50, 0, 1,
         {{layout(SIDE_RIGHT, 30, 20), {70, 0, 100, 20}},
          {layout(SIDE_BOTTOM, 40, 10), {0, 40, 40, 50}},
          {layout(0, 0, 0), {40, 20, 100, 50}}}},
        {"back to the region's edge", 100, 100, 0, 1,
         {{layout(0, 0, PLM_SPLIT + 50, 0, SIDE_TOP), {0, 50, 100, 55}},
          {layout(0, 0, 0), {0, 0, 100, 50}},
          {layout(0, 0, PLM_BACK, 0, SIDE_TOP), kAny},
          {layout(0, 0, 0), {0, 0, 100, 50}}}},
        {"a too narrow pane for a bar's least width, strict", 200, 100, 1, 0,
         {{layout(SIDE_TOP, 0, 20, 0, 0, 300), kAny}}},
        {"percentages of the whole pane", 200, 100, 0, 1,
         {{layout(SIDE_TOP, 0, 50, PL_PERCENT), {0, 0, 200, 50}},
          {layout(SIDE_TOP, 0, 50, PL_PERCENT | PL_WHOLE), {0, 50, 200, 100}}}},
    };
    for (const DockCase& c : cases) {
        SCOPED_TRACE(c.name);
        win_uiset.uisize = c.uisize;
        win_uiset.uisizeon = 1;
        HWND f = frame();
        HWND p = pane(f, 0, 0, c.w, c.h);
        std::vector<HVIEW> made;
        for (size_t i = 0; i < c.kids.size(); i++) {
            const Child& k = c.kids[i];
            HVIEW v = views.add(p, 30200 + int(i), k.pl);
            view_set_insets(v, k.inset, k.inset, k.inset, k.inset);
            v->pane.bits = k.bits;
            made.push_back(v);
        }
        RECT rc{0, 0, c.w, c.h};
        EXPECT_EQ(pane_layout_children(p, &rc, c.strict), c.result);
        for (size_t i = 0; i < c.kids.size(); i++) {
            RECT got = in_parent(made[i]->hwnd);
            if (c.kids[i].bits & VP_HIDDEN) EXPECT_LT(got.right, 1) << "a hidden view is moved out: " << i;
            if (c.kids[i].want.left != -1) EXPECT_EQ(got, c.kids[i].want) << "child " << i;
        }
        DestroyWindow(f);
    }
}

TEST_F(PaneLayout, ParkedAndFixedViews) {
    HWND f = frame();
    HWND p = pane(f, 0, 0, 200, 100);
    HVIEW parked = views.add(p, 30200, layout(SIDE_PARKED, 0, 0));
    SetWindowPos(parked->hwnd, nullptr, 10, 10, 30, 20, SWP_NOZORDER);
    pane_layout(p, nullptr);
    EXPECT_EQ(in_parent(parked->hwnd), (RECT{-30, -20, 0, 0}));

    // Under a fixed layout the views keep their own rectangles and the pane its own size.
    HVIEW fixed = views.add(p, 30201);
    view_set_bits(fixed, VP_FIXED, 1);
    view_set_fixed_rect(fixed, 5, 6, 50, 60);
    frame_set(p, 81467984, 1);
    pane_layout(p, nullptr);
    EXPECT_EQ(in_parent(fixed->hwnd), (RECT{5, 6, 50, 60}));
    SIZE s{};
    pane_layout(p, &s);
    EXPECT_EQ(s.cx, 720);  // half the 1440 x 900 work area
    EXPECT_EQ(s.cy, 450);
    SIZE placed{300, 200};
    win_show_placed(p, &placed);
    pane_layout(p, &s);
    EXPECT_EQ(s.cx, 300);
    EXPECT_EQ(s.cy, 200);
}

// The preferred size against trying every height from 8 points and then every width from 60
// points: the height is the first that fits, the width the first fine step at or after the
// narrowest that fits.
TEST_F(PaneLayout, PreferredSizeOfDialogLikePanes) {
    struct Pane {
        const char* name;
        std::vector<PANELAYOUT> kids;
    };
    const Pane panes[] = {
        {"label, field, buttons and a body",
         {layout(SIDE_TOP, 0, 16, 0, 0, 120), layout(SIDE_TOP, 0, 20, 0, 0, 200), layout(SIDE_BOTTOM, 150, 24),
          layout(0, 0, 0, 0, 0, 250, 80)}},
        {"a list beside two buttons",
         {layout(SIDE_LEFT, 100, 0, 0, 0, 0, 150), layout(SIDE_RIGHT, 80, 24), layout(SIDE_RIGHT, 80, 24),
          layout(0, 0, 0, 0, 0, 163)}},
        {"three bars in a row over a body",
         {layout(SIDE_TOP, 120, 20), layout(SIDE_TOP, 90, 20), layout(SIDE_TOP, 237, 20),
          layout(0, 0, 0, 0, 0, 0, 57)}},
    };
    RECT area{};
    win_get_workarea(&area);
    const int aw = area.right - area.left, ah = area.bottom - area.top, pt = win_ui_size_pt();
    for (const Pane& c : panes) {
        SCOPED_TRACE(c.name);
        HWND f = frame();
        HWND p = pane(f, 0, 0, 10, 10);
        for (size_t i = 0; i < c.kids.size(); i++) views.add(p, 30200 + int(i), c.kids[i]);
        auto fits = [&](int w, int h) {
            RECT r{0, 0, w, h};
            return pane_layout_children(p, &r, 1) == 1;
        };
        int hmin = 8 * pt;
        while (hmin < ah && !fits(aw, hmin)) hmin++;
        int wmin = 60 * pt;
        while (wmin < aw && !fits(wmin, hmin)) wmin++;
        ASSERT_LT(hmin, ah);
        ASSERT_LT(wmin, aw);
        SIZE s{};
        pane_layout(p, &s);
        EXPECT_EQ(s.cy, hmin);
        EXPECT_GE(s.cx, wmin);
        EXPECT_LT(s.cx, wmin + 2 * pt);
        EXPECT_TRUE(fits(s.cx, s.cy));
        DestroyWindow(f);
    }
    // A pane that never fits keeps half the work area.
    HWND f = frame();
    HWND p = pane(f, 0, 0, 10, 10);
    views.add(p, 30200, layout(0, 0, 0, 0, 0, 0, 5000));
    SIZE s{};
    pane_layout(p, &s);
    EXPECT_EQ(s.cx, aw / 2);
    EXPECT_EQ(s.cy, ah / 2);
}

TEST_F(PaneLayout, MenuBarAndBarRows) {
    HWND f = frame();
    FRAMEINFO* r = win_get_framerec(f);
    HVIEW menu = views.add(f, ID_MENUBAR, {}, "File\nEdit");  // two rows of 16
    RECT rc{0, 0, 400, 300};
    pane_layout_menubar(f, &rc);
    EXPECT_EQ(in_parent(menu->hwnd), (RECT{0, 0, 400, 32}));
    EXPECT_EQ(r->sep_menu_y, 32);
    EXPECT_EQ(rc.top, 34);
    // Without the menu bar: no height and no separator.
    r->flags |= FI_NOMENUBAR;
    r->sep_menu_y = 0;
    rc = {0, 0, 400, 300};
    pane_layout_menubar(f, &rc);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(r->sep_menu_y, 0);
    EXPECT_EQ(in_parent(menu->hwnd).bottom, 0);

    // A bar row of a frame in the second full-screen state gets no height.
    HVIEW row = views.add(f, ID_TOOLBAR, {}, "Open");
    r->flags |= 2u << FI_FULLMODE_SHIFT;
    rc = {0, 40, 400, 300};
    frame_place_rows(f, &rc);
    EXPECT_EQ(rc.top, 40);
    r->flags &= ~FI_FULLMODE;
    frame_place_rows(f, &rc);
    EXPECT_EQ(rc.top, 56);
    EXPECT_EQ(in_parent(row->hwnd), (RECT{0, 40, 400, 56}));
}

TEST_F(PaneLayout, BarModes) {
    // A frame's bars are never vertical: a vertical one turns horizontal and loses its
    // vertical scroll bar; the view is reloaded for the new kind.
    HWND f = frame();
    HVIEW fmenu = view_create("File", f, WND_STYLE_VSCROLL, ID_MENUBAR, 0);
    ASSERT_NE(fmenu, nullptr);
    fmenu->kind = 613533;
    view_reload_clear();
    RECT rc{0, 0, 400, 300};
    pane_layout_menubar(f, &rc);
    EXPECT_EQ(fmenu->kind, 22087196);
    EXPECT_FALSE(fmenu->hwnd->style & WND_STYLE_VSCROLL);
    EXPECT_EQ(view_reload_count(fmenu), 1);
    EXPECT_EQ(rc.top, view_line_height(fmenu) + 2);

    // A pane's bars follow its vertical bits: its menu turns vertical at the left.
    HWND p = pane(f, 0, 0, 300, 200);
    HVIEW pmenu = view_create("File", p, 0, ID_MENUBAR, 0);
    ASSERT_NE(pmenu, nullptr);
    pmenu->kind = 22087196;
    win_get_panerec(p)->flags3 |= FI3_MENU_VERTICAL;
    rc = {0, 0, 300, 200};
    pane_layout_menubar(p, &rc);
    EXPECT_EQ(pmenu->kind, 613533);
    EXPECT_GT(rc.left, 0);
    EXPECT_EQ(in_parent(pmenu->hwnd).right, rc.left);
    EXPECT_EQ(rc.top, 0);
}

}  // namespace
