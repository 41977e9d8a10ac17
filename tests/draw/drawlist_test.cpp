// Lists side by side and the look of menu rows, on the headless host with the grid font (8 px
// half-width, 20 px pitch): where the paint walk puts each item, which item a point hits, what a
// menu bar shows of a menu file, and what a menu row draws (its caption without the access mark,
// the underline, grey, the check and radio marks, the separator line, the current entry).
#include <gtest/gtest.h>

#include "draw/drawlist.h"
#include "draw/drawprim.h"
#include "draw/pagegeom.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "tests/draw/drawfixture.h"
#include "tests/draw/paintfixture.h"
#include "view/viewkind.h"
#include "view/viewlist.h"

using namespace painttest;
using layouttest::kHalf;
using layouttest::kPitch;
using layouttest::sjis;

namespace {

constexpr uint32_t kSelBg = 0x30C060, kSelFg = 0x0000C0;

class ListPaint : public PaintTest {
protected:
    // A view of the kind and role over the bytes in a window of w x h px, laid out whole.
    HVIEW list(uint32_t kind, int role, const std::string& bytes, int w, int h) {
        HVIEW v = view();
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, w, h, SWP_NOZORDER);
        v->measurefont = &grid.f;
        v->lineheight = v->linepitch = kPitch;
        v->ascent = 15;
        v->halfwidth = kHalf;
        v->fullwidth = layouttest::kFull;
        v->kind = int32_t(kind);
        v->role = uint8_t(role);
        v->text = text_newbigdoc();
        text_insert(v->text, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        text_rewind(v->text);
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        v->toprow = 1;
        owned.push_back(v);
        draw_setup_colors(v);
        v->selbg = kSelBg;
        v->selfg = kSelFg;
        return v;
    }
    std::vector<pf::DrawRecord> paint_all(HVIEW v) {
        win = v->hwnd;
        return paintWith([&](HWND) { draw_paint(v, PAINT_ALL); });
    }
    // The captions of the shown rows, in order.
    static std::vector<std::string> shown(HVIEW v) {
        std::vector<std::string> out;
        for (int64_t n = 1; const DISPLINE* r = view_line(v, n, 1); n++) {
            if ((r->flags & DLF_HIDDEN) || !r->height) continue;
            const int64_t p = text_physpos(v->text, int64_t(r->pos));
            std::string s(text_physptr(v->text, p), size_t(r->len));
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
            out.push_back(s);
        }
        return out;
    }
    static std::u16string drawn(const std::vector<pf::DrawRecord>& recs) {
        std::u16string out;
        for (const auto& r : recs)
            if (r.kind == pf::DrawRecord::TextLine) out += r.text + u"|";
        return out;
    }
};

}  // namespace

// Captions of 3, 5, 3, 8 and 2 characters in a 200 px list: each item a character wider on
// both sides; the fourth passes the band's width and starts the next band a pitch lower.
TEST_F(ListPaint, ItemsStandSideBySideAndWrapIntoBands) {
    HVIEW v = list(VIEWKIND_LIST, 0, "abc\nabcde\nxyz\nabcdefgh\nzz", 200, 60);
    ASSERT_TRUE(draw_list_side_by_side(v));
    EXPECT_EQ(draw_list_item_x(v, INT32_MAX, 4), 5);
    const int32_t w[] = {5 * kHalf, 7 * kHalf, 5 * kHalf, 10 * kHalf, 4 * kHalf};
    const int32_t x[] = {0, w[0], w[0] + w[1], 200, 200 + w[3]};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(draw_list_item_x(v, i, 0), x[i]) << i;
        EXPECT_EQ(draw_column_right(v, i), x[i] + w[i]) << i;
    }
    EXPECT_EQ(draw_list_item_x(v, 5, 0), 400);  // the end of the last band
    EXPECT_EQ(draw_list_bands(v, 200), 2);
    EXPECT_EQ(draw_list_bands(v, 100), 4);
    EXPECT_EQ(draw_list_bands(v, 1000), 1);
    SIZE fit{200, 0};
    view_fit_content(v, &fit, 1);
    EXPECT_EQ(fit.cy, 2 * kPitch);

    paint_all(v);
    EXPECT_EQ(handed(), (std::vector<Handed>{{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, kPitch}, {5, 4, kPitch}}));

    // A point picks the item under it: its x range in its band, not the band below or above;
    // right of the last item of a band the item answers with no place in it.
    struct {
        int x, y;
        int64_t line;
        bool past;
    } hits[] = {{5, 5, 1, false},          {w[0] + 3, 10, 2, false},      {x[2] + 1, 19, 3, false},
                {3, kPitch + 2, 4, false}, {w[3] + 2, kPitch + 5, 5, false}, {w[3] + w[4] + 5, kPitch + 5, 5, true},
                {x[2] + w[2] + 4, 5, 3, true}, {5, 3 * kPitch, 0, false}};
    for (const auto& h : hits) {
        POINT pt{h.x, h.y}, out{};
        EXPECT_EQ(view_hittest(v, &pt, &out, 0), h.line) << h.x << "," << h.y;
        if (h.line) EXPECT_EQ(out.y == -1, h.past) << h.x << "," << h.y;
    }
    // A vertical tab list keeps an item a row.
    v->tablistside = 1;
    EXPECT_FALSE(draw_list_side_by_side(v));
}

// A list bound to its second field shows only that field: the first and the rest are hidden
// rows, and the field's row is as wide as the field.
TEST_F(ListPaint, AListShowsItsColumnField) {
    HVIEW l = list(VIEWKIND_LIST, 0, "", 400, 40);
    l->listcolumn = 2;
    const std::string body = "one\tTwo\tthree\nalone\nx\ty\n";
    text_insert(l->text, body.data(), TI_BYTES | uint32_t(body.size()));
    view_layout_reset(l);
    EXPECT_EQ(shown(l), (std::vector<std::string>{"Two", "y"}));
    std::vector<int> tabx;
    for (int64_t n = 1; const DISPLINE* r = view_line(l, n, 1); n++)
        if (!(r->flags & DLF_HIDDEN) && r->height) tabx.push_back(r->tabx);
    EXPECT_EQ(tabx, (std::vector<int>{5 * kHalf, 3 * kHalf}));
}

// The menu bar of a menu file headed by its one-dot line shows the titles of the next level; a
// title's submenu view shows that group's entries.
TEST_F(ListPaint, AMenuBarShowsItsTitlesAndATitleItsGroup) {
    const std::string menu =
        ".top\n..File(&F)\nNEW\tNew(&N)\n--\nQUIT\tQuit(&X)\n..Edit(&E)\nUNDO\tUndo(&U)\n..Help\nHELP\tHelp(&H)\n";
    HVIEW bar = list(VIEWKIND_MENUBAR, 23, menu, 400, 20);
    EXPECT_EQ(shown(bar), (std::vector<std::string>{"File(&F)", "Edit(&E)", "Help"}));
    // A bar entry is its drawn caption plus a character height wide.
    const DISPLINE* first = view_line(bar, menu_row_of_line(bar, 5), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tabx, 7 * kHalf + kPitch);
    EXPECT_EQ(view_list_sub_item(bar, menu_row_of_line(bar, 5)), 2);

    HVIEW sub = list(VIEWKIND_MENU, 22, "", 200, 100);
    sub->submenu = 1;
    sub->menufirst = 6;  // "..Edit(&E)"
    text_insert(sub->text, menu.data(), TI_BYTES | uint32_t(menu.size()));
    view_layout_reset(sub);
    EXPECT_EQ(shown(sub), (std::vector<std::string>{"Undo(&U)"}));
    sub->menufirst = 2;
    view_layout_reset(sub);
    EXPECT_EQ(shown(sub), (std::vector<std::string>{"New(&N)", "--", "Quit(&X)"}));
    // Without the menu-bar role the whole first level is a menu of its own.
    HVIEW plain = list(VIEWKIND_MENUBAR, 0, "ONE\tOne\n.Group\nA\tA\n.END\nTWO\tTwo\n", 400, 20);
    EXPECT_EQ(shown(plain), (std::vector<std::string>{"One", "Group", "Two"}));
}

TEST_F(ListPaint, ACaptionIsMeasuredWithoutItsAccessMark) {
    HVIEW v = list(VIEWKIND_MENU, 22, "X\tx\n", 200, 100);
    struct {
        const char* caption;
        int chars;
    } cases[] = {{"&File", 4}, {"A&&B", 3}, {"Save(&S)...", 10}, {"&", 1}, {"R&&&D", 3}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(draw_menu_caption_width(v, c.caption, int64_t(strlen(c.caption))), c.chars * kHalf) << c.caption;
}

// A command's key after the BEL: measured two characters on from the caption, drawn as its own
// run flush with the window's right edge, never as a glyph of its own; a submenu's arrow likewise.
TEST_F(ListPaint, AMenuRowsKeyStandsAtTheRightEdge) {
    HVIEW v = list(VIEWKIND_MENU, 22, "NEW\tNew(&N)\x07^N\nOPEN\tOpen\n", 200, 60);
    EXPECT_EQ(draw_menu_caption_width(v, "New(&N)\x07^N", 10), (6 + 2 + 2) * kHalf);
    EXPECT_EQ(draw_menu_caption_width(v, "Open\x07", 5), 4 * kHalf);
    auto recs = paint_all(v);
    EXPECT_EQ(drawn(recs), u"New(N)|^N|Open|");
    bool key = false;
    for (const auto& r : recs)
        if (r.kind == pf::DrawRecord::TextLine && r.text == u"^N") {
            key = true;
            EXPECT_LE(r.rect.x + 2 * kHalf, 200 - kHalf + 1);
            EXPECT_GE(r.rect.x, 200 - kHalf - 2 * kHalf - 1);
        }
    EXPECT_TRUE(key);
    // A group title has an arrow there instead.
    HVIEW sub = list(VIEWKIND_MENU, 22, "ONE\tOne\n.Group\nA\tA\n.END\n", 200, 60);
    EXPECT_EQ(drawn(paint_all(sub)), u"One|Group|\u25B6|");
}

// A popup menu with a checked entry, a radio pair, a greyed entry and a separator: the marks in
// a column every entry keeps, the caption without "&", grey text, a line for the separator, the
// current entry on the selection's background.
TEST_F(ListPaint, AMenuRowDrawsItsMarksGreyItsSeparatorAndTheCurrentEntry) {
    HVIEW v = list(VIEWKIND_MENU, 22, "CHK(1)\tChecked(&K)\nRX(33)\tRadio X\nRY(32)\tRadio Y\nDIS(2)\tGrey(&G)\n--\nOK\tA&&B\n", 200, 140);
    ASSERT_TRUE(v->menucheckcol);
    EXPECT_EQ(draw_menu_check_width(v), kPitch);
    int32_t cw = 0, ch = 0;
    menu_content_size(v, &cw, &ch);
    EXPECT_EQ(cw, 10 * kHalf + kPitch);  // "Checked(K)" and the check column
    v->caretdisp = int32_t(menu_row_of_line(v, text_len(v->text) - 5));  // "A&&B"
    auto recs = paint_all(v);
    EXPECT_EQ(drawn(recs), u"\u2713|Checked(K)|\u25CF|Radio X|\u25CB|Radio Y|Grey(G)|A&B|");
    for (const auto& r : recs) {
        if (r.kind != pf::DrawRecord::TextLine) continue;
        if (r.text == u"Grey(G)") EXPECT_EQ(r.color, gditest::rgb(0x808080));
        if (r.text == u"A&B") EXPECT_EQ(r.color, gditest::rgb(kSelFg));
        if (r.text == u"Checked(K)") EXPECT_GE(r.rect.x, kPitch);  // after the check column
    }
    pf::View& surface = *v->hwnd->nsview;
    // The separator row (row 5, 10 px high: half a pitch) has a line across its middle.
    const int sep = 4 * kPitch + kPitch / 4;
    int grey = 0;
    for (int x = 0; x < 200; x++) grey += pf::headless()->pixel(surface, x, sep) != 0xFFFFFFFF;
    EXPECT_GT(grey, 150);
    // The access character is underlined: a short black run below the glyphs of row 1.
    int longest = 0;
    for (int y = 16; y < kPitch; y++)
        for (int x = kPitch, run = 0; x < 200; x++) {
            run = pf::headless()->pixel(surface, x, y) == 0xFF000000 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    EXPECT_GE(longest, 5);
    EXPECT_LT(longest, 2 * kHalf);  // one character, not the caption
    // The current entry's row is on the selection's background from edge to edge.
    const int cur = 4 * kPitch + kPitch / 2 + 2;
    EXPECT_EQ(pf::headless()->pixel(surface, 1, cur), 0xFF60C030);
    EXPECT_EQ(pf::headless()->pixel(surface, 198, cur), 0xFF60C030);
}
