// The "YXPANE" windows of a view on the headless backend: the view buttons (adding, retipping,
// removing, their layout as a column or a row, painting, hover tips and clicks), the edge drags
// with their three endings and the clamping of the share, and the side margins that centre a
// plain view's text.
#include "tests/edit/editfixture.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "draw/drawprim.h"
#include "edit/viewinfo.h"
#include "edit/viewstr.h"
#include "edit/yxpane.h"
#include "host/geom.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "tests/host/wndfixture.h"
#include "ui/framerec.h"
#include "ui/tip.h"
#include "ui/window.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"
#include "view/viewtimer.h"

using namespace edittest;

namespace {

constexpr uint32_t kClose = 5602046, kDown = 7374974, kHelp = 504634622, kResearch = 43113470, kMenu = 810558014;
constexpr int32_t kLine = layouttest::kPitch;

int64_t packed(int32_t x, int32_t y) { return int64_t(uint32_t(x)) | (int64_t(y) << 32); }

RECT placed_rect(HWND w) {
    RECT r{};
    win_get_rect_in_parent(w, &r);
    return r;
}

std::vector<uint32_t> ids(HVIEW v) {
    std::vector<uint32_t> out;
    for (VIEWBUTTON* b = v->buttons; b; b = b->next) out.push_back(b->id);
    return out;
}

class YxpaneTest : public EditTest {
protected:
    HVIEW sized(int32_t w, int32_t h) {
        HVIEW v = edit_view("abc\n");
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, w, h, SWP_NOZORDER);
        return v;
    }
    // The messages of the id the test frame received since the last call.
    std::vector<std::pair<uint64_t, int64_t>> frame_got(uint32_t msg) {
        std::vector<std::pair<uint64_t, int64_t>> out;
        for (const auto& r : wndtest::log().all)
            if (r.w == frame && r.msg == msg) out.push_back({r.wp, r.lp});
        wndtest::log().all.clear();
        return out;
    }
    void TearDown() override {
        // A drag a failed case left open must not reach the next test.
        vcmd_edge_drag_end(nullptr, 0);
        EditTest::TearDown();
    }
};

TEST_F(YxpaneTest, ButtonsAreAddedRetippedAndRemovedByTheirIds) {
    HVIEW v = sized(300, 200);
    const char* a = "first";
    const char* b = "second";
    struct Step {
        uint32_t id;
        const char* tip;
        int usetip;
        std::vector<uint32_t> after;
        const char* tipafter;  // of the id's button, when it has one
    };
    const Step steps[] = {
        {kClose, nullptr, 1, {}, nullptr},            // a new id without a tip: nothing
        {kClose, a, 1, {kClose}, a},                  // added with its tip
        {kClose, b, 1, {kClose}, b},                  // the same id again: one button, a new tip
        {kClose, a, 0, {kClose}, b},                  // without use tip the tip stays
        {kHelp, a, 0, {kClose, kHelp}, nullptr},      // appended; the default tip (checked below)
        {kDown, nullptr, 1, {kClose, kHelp}, nullptr},  // removing one that does not exist
        {kClose, nullptr, 0, {kHelp}, nullptr},       // removed
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(vcmd_button_set(v, s.id, s.tip, s.usetip), 1);
        EXPECT_EQ(ids(v), s.after);
        if (s.tipafter) EXPECT_EQ(vcmd_button_of(v, s.id)->tip, static_cast<const void*>(s.tipafter));
    }
    EXPECT_STREQ(static_cast<const char*>(vcmd_button_of(v, kHelp)->tip), sjis("ヘルプ").c_str());
    // Each button is a "YXPANE" child with the button id and style, holding the view.
    HWND w = vcmd_button_of(v, kHelp)->wnd;
    ASSERT_TRUE(w);
    EXPECT_EQ(GetParent(w), v->hwnd);
    EXPECT_EQ(w->id, YXPANE_BUTTON);
    EXPECT_TRUE(w->style & YXPANE_STYLE);
    EXPECT_EQ(yxpane_view(w), v);
    EXPECT_EQ(vcmd_button_find(v, w), vcmd_button_of(v, kHelp));
    EXPECT_EQ(yxpane_view(v->hwnd), nullptr);
    // A removed button's window goes.
    vcmd_button_set(v, kHelp, nullptr, 1);
    EXPECT_FALSE(IsWindow(w));

    // The integer and string properties of the ids reach the same list.
    EXPECT_EQ(view_get_info(v, kMenu), 0);
    EXPECT_EQ(view_set_info(v, kMenu, intptr_t(a)), 1);
    EXPECT_EQ(view_get_info(v, kMenu), 1);
    EXPECT_STREQ(static_cast<const char*>(vcmd_button_of(v, kMenu)->tip), sjis("操作メニュー").c_str());
    EXPECT_EQ(view_set_info_str(v, kMenu, b), 1);
    EXPECT_EQ(vcmd_button_of(v, kMenu)->tip, static_cast<const void*>(b));
    EXPECT_EQ(view_set_info(v, kMenu, 0), 1);
    EXPECT_EQ(view_get_info(v, kMenu), 0);
}

TEST_F(YxpaneTest, SymbolsAndDefaultTipsOfTheIds) {
    struct Row {
        uint32_t id;
        char16_t symbol;
        const char* tip;
    };
    const Row rows[] = {
        {5602046, u'×', nullptr},   {7374974, u'↓', nullptr},  {43113470, u'Ｔ', "リサーチ入力 操作メニュー"},
        {36021758, u'↑', nullptr},  {29070014, u'Ｑ', "QK-IME 操作メニュー"}, {94994942, u'！', nullptr},
        {201939536, u'»', nullptr}, {504634622, u'？', "ヘルプ"}, {568599998, u'＝', nullptr},
        {734275454, u'←', nullptr}, {788862974, u'▲', nullptr},  {801833342, u'▼', nullptr},
        {810464702, u'－', nullptr}, {810558014, u'»', "操作メニュー"}, {987804158, u'・', nullptr},
        {988503998, u'＋', nullptr}, {988597310, u'±', nullptr},  {1103837630, u'→', nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_TRUE(vcmd_is_button_id(r.id));
        EXPECT_EQ(vcmd_button_symbol(r.id), uint16_t(r.symbol));
        if (r.tip) EXPECT_STREQ(vcmd_button_default_tip(r.id), sjis(r.tip).c_str());
        else EXPECT_EQ(vcmd_button_default_tip(r.id), nullptr);
    }
    EXPECT_FALSE(vcmd_is_button_id(12345));
    EXPECT_EQ(vcmd_button_symbol(12345), 0);
}

TEST_F(YxpaneTest, ButtonsStandInAColumnOrARow) {
    const int32_t s = 13 + 2;
    struct Case {
        const char* name;
        int32_t w, h;
        int fieldmode, left, vertical, ctrlid;
        std::vector<RECT> rects;  // of kClose, kDown, kHelp
    };
    const int32_t mid = (kLine - kLine) / 2;  // a one-line field: the line fills the client
    const Case cases[] = {
        // Taller than three lines: a column at the right edge, each a line high.
        {"tall", 300, 200, 0, 0, 0, 0, {{285, 1, 300, 1 + kLine}, {285, 21, 300, 41}, {285, 41, 300, 61}}},
        // Three lines high or less: a row from the right edge.
        {"three lines", 300, 3 * kLine, 0, 0, 0, 0, {{285, 1, 300, 16}, {270, 1, 285, 16}, {255, 1, 270, 16}}},
        // A one-line field: squares from the right edge, centred on the line.
        {"field", 200, kLine, 1, 0, 0, 0, {{185, mid, 200, mid + s}, {170, mid, 185, mid + s}, {155, mid, 170, mid + s}}},
        // From the left: a line high, s wide.
        {"left", 300, 200, 0, 1, 0, 0, {{0, 1, 15, 21}, {15, 1, 30, 21}, {30, 1, 45, 21}}},
        // The smart status bar keeps two characters free at the right.
        {"status", 300, 200, 0, 0, 0, 30027, {{253, 1, 268, 21}, {253, 21, 268, 41}, {253, 41, 268, 61}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = sized(c.w, c.h);
        v->fieldmode = c.fieldmode;
        v->buttonsleft = c.left;
        if (c.ctrlid) v->hwnd->id = c.ctrlid;
        for (uint32_t id : {kClose, kDown, kHelp}) vcmd_button_set(v, id, "t", 1);
        std::vector<RECT> got;
        for (VIEWBUTTON* b = v->buttons; b; b = b->next) got.push_back(placed_rect(b->wnd));
        EXPECT_EQ(got, c.rects);
        EXPECT_EQ(vcmd_buttons_width(v), 3 * s);
        EXPECT_EQ(vcmd_buttons_extent(v), 3 * s);
    }
    // A removed button leaves no gap; outline views measure their first button only.
    HVIEW v = sized(300, 3 * kLine);
    for (uint32_t id : {kClose, kDown, kHelp}) vcmd_button_set(v, id, "t", 1);
    vcmd_button_set(v, kClose, nullptr, 0);
    EXPECT_EQ(placed_rect(vcmd_button_of(v, kDown)->wnd), (RECT{285, 1, 300, 16}));
    VIEWBUTTON* last = nullptr;
    EXPECT_EQ(vcmd_buttons_width(v, &last), 2 * s);
    EXPECT_EQ(last, vcmd_button_of(v, kHelp));
    v->kind = int32_t(VIEWKIND_OUTLINE);
    EXPECT_EQ(vcmd_buttons_width(v, &last), s);
    EXPECT_EQ(last, vcmd_button_of(v, kDown));
    // The icon scale enlarges every button.
    v->kind = 0;
    v->iconscale = 2;
    EXPECT_EQ(vcmd_buttons_width(v), 2 * (26 + 2));
    // A size change lays them out again.
    v->iconscale = 0;
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 200, 200, SWP_NOZORDER);
    EXPECT_EQ(placed_rect(vcmd_button_of(v, kHelp)->wnd), (RECT{185, 21, 200, 41}));
}

TEST_F(YxpaneTest, PaintingAndMeasuring) {
    HVIEW v = sized(300, 200);
    vcmd_button_set(v, kHelp, "t", 1);
    VIEWBUTTON* b = vcmd_button_of(v, kHelp);
    HDC dc = GetDC(b->wnd);
    EXPECT_EQ(vcmd_button_paint(v, b, dc, VBP_MEASURE), 15);
    EXPECT_EQ(vcmd_button_paint(v, b, dc, 0), 15);
    EXPECT_EQ(vcmd_button_paint(v, b, dc, VBP_HOVER | VBP_PRESSED), 15);
    EXPECT_FALSE(v->buttondraw);
    // A view lower than one line paints nothing and measures 0.
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 300, kLine - 1, SWP_NOZORDER);
    EXPECT_EQ(vcmd_button_paint(v, b, dc, VBP_MEASURE), 0);
    EXPECT_EQ(vcmd_buttons_width(v), 0);
    ReleaseDC(b->wnd, dc);
    // So does a button without a window.
    VIEWBUTTON bare{};
    bare.id = kHelp;
    EXPECT_EQ(vcmd_button_paint(v, &bare, v->hwnd, VBP_MEASURE), 0);
    // A paint message reaches it through the procedure.
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 300, 200, SWP_NOZORDER);
    EXPECT_EQ(SendMessage(b->wnd, WM_PAINT, 0, 0), 0);
}

TEST_F(YxpaneTest, TheTipShowsOncePerEntryAndAClickSendsTheId) {
    HVIEW v = sized(300, 200);
    vcmd_button_set(v, kResearch, nullptr, 0);
    EXPECT_TRUE(ids(v).empty());
    vcmd_button_set(v, kResearch, "x", 0);  // the default tip
    vcmd_button_set(v, kDown, "", 1);        // an empty tip is still a tip
    VIEWBUTTON* b = vcmd_button_of(v, kResearch);
    HWND w = b->wnd;
    struct Move {
        int32_t x, y;
        uint64_t keys;
        bool shown;  // a tip was shown by this move
        uint8_t state;
    };
    const Move moves[] = {
        {5, 5, 0, true, VBS_TIPSHOWN | VBS_CAPTURED},   // entering
        {6, 6, 4, false, VBS_TIPSHOWN | VBS_CAPTURED},  // inside, button held: no second tip
        {15, 5, 0, false, 0},                           // the right edge is outside
        {-1, 5, 0, false, 0},
        {0, 0, 0, true, VBS_TIPSHOWN | VBS_CAPTURED},   // entering again
        {5, kLine, 0, false, 0},                        // the bottom edge (a line down) is outside
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << m.x << "," << m.y);
        const int before = tip_printf_calls();
        SendMessage(w, WM_MOUSEMOVE, m.keys, packed(m.x, m.y));
        EXPECT_EQ(tip_printf_calls() - before, m.shown ? 1 : 0);
        EXPECT_EQ(b->state, m.state);
    }
    events.clear();
    SendMessage(w, WM_LBUTTONDOWN, 1, packed(5, 5));
    SendMessage(vcmd_button_of(v, kDown)->wnd, WM_LBUTTONDBLCLK, 1, packed(5, 5));
    EXPECT_EQ(events, (std::vector<Event>{{kResearch, 0}, {kDown, 0}}));
    // The view goes with its window; its buttons must not be reached afterwards.
    HWND vw = v->hwnd;
    windows.erase(std::find(windows.begin(), windows.end(), vw));
    DestroyWindow(vw);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(YxpaneTest, PointsInTheClientLeaveOutTheRightAndBottomEdges) {
    HVIEW v = sized(40, 30);
    struct P {
        int32_t x, y;
        int in;
    };
    for (const P& p : {P{0, 0, 1}, P{39, 29, 1}, P{40, 0, 0}, P{0, 30, 0}, P{-1, 5, 0}, P{5, -1, 0}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(view_point_in_client(v->hwnd, packed(p.x, p.y)), p.in);
    }
    EXPECT_EQ(view_point_in_client(nullptr, 0), 0);
    // Below a header band of 12 px.
    EXPECT_EQ(view_point_below_header(v, packed(0, 20)), 0);
    v->headerh = 12;
    EXPECT_EQ(view_point_below_header(v, packed(0, 12)), 0);
    EXPECT_EQ(view_point_below_header(v, packed(0, 13)), 1);
}

// ---- Edge drags ----

TEST_F(YxpaneTest, ADockedViewTakesTheShareOfItsRange) {
    HVIEW v = sized(300, 200);
    v->kind = 438;
    RECT wr{};
    GetWindowRect(v->hwnd, &wr);
    v->vc.saved[0] = wr.left;  // the window has not moved since: no offset
    view_set_info(v, VI_RANGE_XFIRST, 100);
    view_set_info(v, VI_RANGE_XLAST, 300);
    struct Case {
        int32_t side;
        int32_t at;
        int32_t width;  // the pane layout's width afterwards
    };
    const Case cases[] = {
        {566588, 150, 4352 + 25},
        {566588, 300, 4352 + 100},
        {566588, 400, 4352 + 100},  // beyond the range: clamped
        {566588, 20, 4352 + 0},
        {30662372, 150, 4352 + 75},  // docked right: measured from the far end
        {30662372, 500, 4352 + 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.at);
        v->pane.layout.side = c.side;
        v->pane.layout.width = 0;
        vcmd_edge_drag_pos(c.at);
        EXPECT_EQ(vcmd_edge_drag_end(v, 0), 1);
        EXPECT_EQ(v->pane.layout.width, c.width);
    }
    // An empty range changes nothing.
    view_set_info(v, VI_RANGE_XLAST, 100);
    v->pane.layout.width = 7;
    vcmd_edge_drag_pos(150);
    EXPECT_EQ(vcmd_edge_drag_end(v, 0), 1);
    EXPECT_EQ(v->pane.layout.width, 7);
    // The vertical record sets the height, docked at the bottom from the far end.
    view_set_info(v, VI_RANGE_YFIRST, 0);
    view_set_info(v, VI_RANGE_YLAST, 400);
    v->vc.saved[0] = wr.top;
    v->pane.layout.side = 147086185;
    vcmd_edge_drag_pos(100);
    EXPECT_EQ(vcmd_edge_drag_end(v, 1), 1);
    EXPECT_EQ(v->pane.layout.height, 4352 + 75);
    EXPECT_EQ(view_edge_offset(v, 1), 0);
}

TEST_F(YxpaneTest, AnUnpanedViewTellsItsParentAndAPaneSetsItsFrameShare) {
    HVIEW v = sized(300, 200);
    frame_got(0);
    // No drag active: the release is not consumed.
    EXPECT_EQ(vcmd_edge_drag_end(v, 0), 0);
    // A drag without a coordinate ends and does nothing else.
    vcmd_edge_drag_start(v, 1);
    EXPECT_TRUE(vcmd_edge_drag_active());
    vcmd_edge_drag_start(v, 0);  // one drag at a time
    EXPECT_EQ(vcmd_edge_drag_end(v, 1), 1);
    EXPECT_FALSE(vcmd_edge_drag_active());
    EXPECT_TRUE(frame_got(4983).empty());
    // Not a pane: the parent gets 4983 (vertical) or 4984 with the coordinate and the window.
    vcmd_edge_drag_pos(77);
    vcmd_edge_drag_end(v, 1);
    EXPECT_EQ(frame_got(4983), (std::vector<std::pair<uint64_t, int64_t>>{{77, intptr_t(v->hwnd)}}));
    vcmd_edge_drag_pos(-5);
    vcmd_edge_drag_end(v, 0);
    EXPECT_EQ(frame_got(4984), (std::vector<std::pair<uint64_t, int64_t>>{{uint64_t(int64_t(-5)), intptr_t(v->hwnd)}}));

    // A frame pane: the share byte of its pane becomes 100 less the share of the coordinate.
    win_register_classes();
    HWND f = win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
    ASSERT_TRUE(f);
    FRAMEINFO* rec = win_get_framerec(f);
    ASSERT_TRUE(rec);
    HVIEW p = view_create(v->text, f, 0, 30022, 0);
    ASSERT_TRUE(p);
    p->paneview = 1;
    view_set_info(p, VI_RANGE_YFIRST, 100);
    view_set_info(p, VI_RANGE_YLAST, 300);
    struct Case {
        int32_t at;
        int pct;
    };
    for (const Case& c : {Case{150, 75}, Case{300, 0}, Case{1000, 0}, Case{-1000, 100}, Case{100, 100}}) {
        SCOPED_TRACE(c.at);
        rec->split_pct[2] = 55;
        vcmd_edge_drag_pos(c.at);
        EXPECT_EQ(vcmd_edge_drag_end(p, 1), 1);
        EXPECT_EQ(rec->split_pct[2], c.pct);
    }
    // An empty range, or a window id that names no pane, changes no share.
    view_set_info(p, VI_RANGE_YLAST, 100);
    rec->split_pct[2] = 55;
    vcmd_edge_drag_pos(150);
    vcmd_edge_drag_end(p, 1);
    EXPECT_EQ(rec->split_pct[2], 55);
    view_set_info(p, VI_RANGE_YLAST, 300);
    p->hwnd->id = 30040;
    vcmd_edge_drag_pos(150);
    EXPECT_EQ(vcmd_edge_drag_end(p, 1), 1);
    const uint8_t shares[6] = {0, 0, 55, 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(shares), std::end(shares), rec->split_pct));
    DestroyWindow(f);
}

TEST_F(YxpaneTest, AnEdgeBarWindowDragsWithinItsRange) {
    HVIEW v = sized(300, 200);
    // An automatic range is the parent window's at the press.
    view_set_info(v, VI_RANGE_YFIRST, -1);
    view_set_info(v, VI_RANGE_YLAST, -1);
    HWND bar = v->edgebar[1];
    ASSERT_TRUE(bar);
    RECT sr{};
    GetWindowRect(bar, &sr);
    RECT pr{};
    GetWindowRect(frame, &pr);
    SendMessage(bar, WM_LBUTTONDOWN, 1, packed(0, 0));
    EXPECT_TRUE(vcmd_edge_drag_active());
    EXPECT_EQ(v->vi.edge[1].min, pr.top);
    EXPECT_EQ(v->vi.edge[1].max, pr.bottom);
    // Moves inside the range are taken; one outside keeps the last.
    SendMessage(bar, WM_MOUSEMOVE, 1, packed(0, 40));
    SendMessage(bar, WM_MOUSEMOVE, 1, packed(0, 100000));
    SendMessage(bar, WM_LBUTTONUP, 0, packed(0, 100000));
    EXPECT_FALSE(vcmd_edge_drag_active());
    EXPECT_EQ(frame_got(4983), (std::vector<std::pair<uint64_t, int64_t>>{{uint64_t(sr.top + 40), intptr_t(v->hwnd)}}));
    EXPECT_EQ(SendMessage(bar, WM_PAINT, 0, 0), 0);
    // The bar's window going is forgotten.
    DestroyWindow(bar);
    EXPECT_EQ(v->edgebar[1], nullptr);
}

// A draggable edge record gives the view its bar window along the edge the record names; the
// text starts below a bar along the top, and a record that is no longer draggable takes it away.
TEST_F(YxpaneTest, EdgeRecordsMakeAndPlaceTheirBars) {
    HVIEW v = sized(300, 200);
    const int32_t t = draw_bar_width(v);
    ASSERT_GT(t, 0);
    struct Case {
        const char* what;
        uint32_t first, last;
        int record;
        RECT at;
        int32_t topbar;
    };
    const Case cases[] = {
        {"a pane on the left: down its right edge", VI_RANGE_X, VI_RANGE_XLAST, 0, {300 - t, 0, 300, 200}, 0},
        {"on the right: down its left edge", VI_RANGE_XFIRST, VI_RANGE_XLAST, 0, {0, 0, t, 200}, 0},
        {"at the top: along its bottom", VI_RANGE_Y, VI_RANGE_YLAST, 1, {0, 200 - t, 300, 200}, 0},
        {"at the bottom: along its top", VI_RANGE_YFIRST, VI_RANGE_YLAST, 1, {0, 0, 300, t}, t},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        v->vi.edge[0] = v->vi.edge[1] = VIEDGE{};
        view_set_info(v, c.first, -1);
        view_set_info(v, c.last, -1);
        HWND bar = v->edgebar[c.record];
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->id, c.record ? YXPANE_EDGE_Y : YXPANE_EDGE_X);
        EXPECT_EQ(yxpane_view(bar), v);
        EXPECT_EQ(v->edgebar[1 - c.record], nullptr);
        const RECT r = placed_rect(bar);
        EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}),
                  std::vector<int32_t>({c.at.left, c.at.top, c.at.right, c.at.bottom}));
        EXPECT_EQ(draw_topbar_height(v), c.topbar);
        EXPECT_EQ(view_get_info(v, 223768696), c.topbar);  // where the text starts
        // A range of nothing cannot be dragged: the bar goes.
        view_set_info(v, c.first, 0);
        view_set_info(v, c.last, 0);
        EXPECT_EQ(v->edgebar[c.record], nullptr);
        EXPECT_FALSE(IsWindow(bar));
        EXPECT_EQ(draw_topbar_height(v), 0);
    }
    // The buttons stand left of a bar down the right edge.
    view_set_info(v, VI_RANGE_X, -1);
    view_set_info(v, VI_RANGE_XLAST, -1);
    vcmd_button_set(v, kClose, "x", 1);
    EXPECT_EQ(placed_rect(vcmd_button_of(v, kClose)->wnd).right, 300 - t);
    // A resized view takes its bar along.
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 400, 150, SWP_NOZORDER);
    EXPECT_EQ(placed_rect(v->edgebar[0]).left, 400 - t);
    EXPECT_EQ(placed_rect(v->edgebar[0]).bottom, 150);
}

// ---- Side margins ----

TEST_F(YxpaneTest, SideMarginsCentreAPlainView) {
    struct Case {
        const char* name;
        int32_t kind;
        int centring, vcentring, nohcentring, columnmodes;
        int32_t picw, pich;
        int32_t rowheight;
        int result;
        uint32_t active;
        int32_t m[4];  // top, bottom, left, right (checked when active in that direction)
    };
    const Case cases[] = {
        {"horizontal", 0, 1, 0, 0, 0, 0, 0, 0, 1, CA_HORIZONTAL, {0, 0, 100, 100}},
        {"both", 0, 1, 1, 0, 0, 0, 0, 121, 1, CA_VERTICAL | CA_HORIZONTAL, {39, 40, 100, 100}},
        {"no horizontal", 0, 1, 1, 1, 0, 0, 0, 120, 1, CA_VERTICAL, {40, 40, 0, 0}},
        {"column modes", 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, {}},
        {"picture", 0, 1, 0, 0, 0, 101, 50, 0, 1, CA_VERTICAL | CA_HORIZONTAL, {75, 75, 99, 100}},
        {"picture wider", 0, 1, 0, 0, 0, 400, 50, 0, 1, CA_VERTICAL, {75, 75, 0, 0}},
        {"no centring", 0, 0, 1, 0, 0, 0, 0, 120, 0, 0, {}},
        {"not plain", 238808, 1, 1, 0, 0, 0, 0, 120, 0, 0, {}},
        {"no room", 0, 1, 1, 0, 0, 0, 0, 200, 1, CA_HORIZONTAL, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = sized(300, 200);
        v->wrapwidth = 100;
        v->unitscale = 1000;
        v->kind = c.kind;
        v->centring = c.centring;
        v->vcentring = c.vcentring;
        v->nohcentring = c.nohcentring;
        v->columnmodes = c.columnmodes;
        v->picturew = c.picw;
        v->pictureh = c.pich;
        v->rd.rows = 1;
        v->rd.rowheight = c.rowheight;
        EXPECT_EQ(view_panes_changed(v, 1), c.result);
        EXPECT_EQ(v->centreactive, c.active);
        if (c.active & CA_VERTICAL) {
            EXPECT_EQ(v->centremargin[0], c.m[0]);
            EXPECT_EQ(v->centremargin[1], c.m[1]);
        }
        if (c.active & CA_HORIZONTAL) {
            EXPECT_EQ(v->centremargin[2], c.m[2]);
            EXPECT_EQ(v->centremargin[3], c.m[3]);
        }
        // The same size again: nothing to do; forced again: the same margins and no change of bits.
        EXPECT_EQ(view_panes_changed(v, 0), 0);
        EXPECT_EQ(view_panes_changed(v, 1), c.active ? 1 : 0);
    }
}

TEST_F(YxpaneTest, TheReloadTakesTheCentredMarginsAndTheTimersRecomputeThem) {
    HVIEW v = sized(300, 200);
    v->wrapwidth = 100;
    v->unitscale = 1000;
    v->centring = 1;
    ASSERT_EQ(view_panes_changed(v, 1), 1);
    view_apply_settings(v, 0);
    EXPECT_EQ(v->rd.leftmargin, 100);
    // Centring switched off: the bit clears, which alone asks for a reload.
    v->centring = 0;
    EXPECT_EQ(view_panes_changed(v, 1), 1);
    EXPECT_EQ(v->centreactive, 0u);
    // A view painting a printed page in its print frame is left alone.
    v->printframe = 1;
    v->printdc = v->hwnd;
    v->centring = 1;
    EXPECT_EQ(view_panes_changed(v, 1), 0);
    v->printframe = 0;
    v->printdc = nullptr;

    // The timer: 115 on a size change, which recomputes and reloads; none with an override.
    KillTimer(v->hwnd, VT_PANES1);
    KillTimer(v->hwnd, VT_PANES2);
    const int before = mac_timer_count(v->hwnd);
    view_panes_timer(v, 1);
    EXPECT_EQ(mac_timer_count(v->hwnd), before + 1);
    KillTimer(v->hwnd, VT_PANES1);
    v->nomargins = 1;
    view_panes_timer(v, 0);
    EXPECT_EQ(mac_timer_count(v->hwnd), before);
    v->nomargins = 0;
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 400, 200, SWP_NOZORDER);
    EXPECT_EQ(mac_timer_count(v->hwnd), before + 1);
    const int reloads = view_reload_count(v);
    v->wrapwidth = 100;  // the reload measured it again from the settings
    view_timer(v, VT_PANES2);
    EXPECT_EQ(view_reload_count(v), reloads + 1);
    EXPECT_EQ(v->centreactive, CA_HORIZONTAL);
    EXPECT_EQ(v->rd.leftmargin, 150);
}

}  // namespace
