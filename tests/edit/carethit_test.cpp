// Hit testing by x: every boundary of a mixed line found again at its own x, rounding by caret
// shape, the end of a wrapped row, left of the text, a missing line, the Markdown hard break, the
// point-to-position service and inline-tag attribute values.
#include <gtest/gtest.h>

#include <cstring>

#include "draw/draw.h"
#include "draw/drawline.h"
#include "edit/carethit.h"
#include "edit/caretrect.h"
#include "markdown/mdblock.h"
#include "tests/edit/editfixture.h"
#include "view/viewkind.h"

using namespace edittest;

class CaretHitTest : public EditTest {
protected:
    // The row offset under x (flags as given), from the physical answer.
    static int64_t hit(HVIEW v, int64_t n, int32_t x, int flags) {
        int64_t p = caret_hit_x(v, n, x, flags);
        if (p < 0 || (flags & CHX_LEFTOF)) return p;
        return text_logpos(v->text, p) - int64_t(view_line(v, n, 0)->pos);
    }
};

TEST_F(CaretHitTest, EveryBoundaryIsFoundAtItsX) {
    std::string s = "a" + sjis("あ") + "\tb" + sjis("ｶ") + "c\n";
    HVIEW v = edit_view(s, 0, false);
    const DISPLINE* r = view_line(v, 1, 0);
    for (int64_t k = 0; k < int64_t(r->len) - 1;) {
        SCOPED_TRACE(k);
        EXPECT_EQ(hit(v, 1, offset_x(v, 1, k), 0), k);
        k += code_charlen(text_posptr(v->text, k));
    }
    EXPECT_EQ(caret_hit_x(v, 99, 0, 0), -1);  // no such line
    EXPECT_EQ(caret_hit_x(v, 0, 0, 0), -1);
}

TEST_F(CaretHitTest, RoundingByCaretShape) {
    HVIEW v = edit_view("a" + sjis("あ") + "b\n", 0, false);
    // "あ" spans 8..24; a click at 20 is in its right part.
    struct Case {
        int shape;
        uint32_t keyset;
        int clickstart;
        int32_t x;
        int64_t expect;
    };
    const Case cases[] = {
        {1, 0, 0, 20, 3},            // bar: after it
        {0, 0, 0, 20, 3},            // shape 0 is a bar
        {0, KEYSET_818, 0, 20, 1},   // but a block with key set 818
        {2, 0, 0, 20, 1},            // block: before it
        {1, 0, 0, 12, 1},            // left part stays before
        {1, 0, 1, 20, 1},            // click-at-character-start option
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " x " << c.x);
        v->shapeins = uint32_t(c.shape);
        v->keyset = c.keyset;
        v->clickstart = uint32_t(c.clickstart);
        EXPECT_EQ(caret_is_bar(v), c.shape == 1 || (c.shape == 0 && !c.keyset));
        EXPECT_EQ(hit(v, 1, c.x, CHX_ROUND), c.expect);
    }
    // Letter spacing: a wide character counts two units of it, and the spacing after a character
    // is left out of its halves, so the midpoint moves left of the cell's middle.
    v->shapeins = 1;
    v->keyset = 0;
    v->clickstart = 0;
    v->charspacing = 4;
    int32_t x0 = offset_x(v, 1, 1), x1 = offset_x(v, 1, 3);
    int32_t mid = x0 + ((x1 - x0) - 2 * 4) / 2;  // the midpoint of the glyph without its spacing
    ASSERT_LT(mid, (x0 + x1) / 2);
    EXPECT_EQ(hit(v, 1, mid - 1, CHX_ROUND), 1);
    EXPECT_EQ(hit(v, 1, mid + 1, CHX_ROUND), 3);
    v->charspacing = 0;
}

TEST_F(CaretHitTest, WidthUnitsOfTheSixWideClasses) {
    struct Case {
        const char* utf8;
        int64_t units;
    };
    // Hiragana, katakana, full-width symbol, kanji, full-width letter, full-width space: 2 each.
    const Case cases[] = {{"あ", 2}, {"ア", 2}, {"、", 2}, {"漢", 2}, {"Ａ", 2}, {"　", 2},
                          {"ｶ", 1},  {"a", 1},  {" ", 1},  {"\t", 1}, {"-", 1}};
    std::string all;
    int64_t sum = 0;
    for (const Case& c : cases) {
        std::string b = sjis(c.utf8);
        EXPECT_EQ(caret_char_units(b.data(), int64_t(b.size())), c.units) << c.utf8;
        all += b;
        sum += c.units;
    }
    EXPECT_EQ(caret_char_units(all.data(), int64_t(all.size())), sum);
    // All but the last: the last is "-", one unit.
    EXPECT_EQ(caret_units_before_last(all.data(), int64_t(all.size())), sum - 1);
    EXPECT_EQ(caret_units_before_last("", 0), 0);
    EXPECT_EQ(caret_char_units(nullptr, 3), 0);
}

TEST_F(CaretHitTest, TheEndOfARow) {
    // Rows of three characters: "abc" wrapped, "def" ending its line, "gh" ending the text.
    HVIEW v = edit_view("abcdef\ngh", 24, false);
    ASSERT_EQ(row(v, 1), "abc");
    ASSERT_EQ(row(v, 2), "def\n");
    struct Case {
        int64_t line;
        int32_t x;
        int flags;
        int64_t expect;  // row offset
    };
    const Case cases[] = {
        {1, 200, CHX_CARET, 3},             // right of a wrapped row: after its last character
        {1, 200, CHX_ROUND, 3},             //
        {1, 200, 0, 3},                     //
        {2, 200, CHX_CARET, 3},             // before the line break
        {2, 200, CHX_CARET | CHX_ROUND, 3}, //
        {3, 200, CHX_CARET, 2},             // the text's end
        {1, 15, CHX_CARET, 2},              // the pixel before "c" (the hit point is one further)
        {1, 16, CHX_CARET, 2},              // "c" itself
        {1, 22, CHX_CARET, 2},              // its last pixel but one (the hit point is one further)
        {1, 22, CHX_CARET | CHX_ROUND, 3},  // with rounding: after it, still on the row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " x " << c.x << " flags " << c.flags);
        EXPECT_EQ(hit(v, c.line, c.x, c.flags), c.expect);
    }
    for (int32_t kind : {0, int32_t(VIEWKIND_OUTLINE)}) {
        v->kind = kind;
        EXPECT_EQ(hit(v, 1, 200, CHX_CARET), 3) << kind;
    }
    v->kind = 0;
    int64_t p = caret_hit_x(v, 1, 200, CHX_CARET);
    EXPECT_EQ(text_logpos(v->text, p), 3);
    EXPECT_EQ(v->vc.column, 3u);
    // The caret's desired x puts it at the same place.
    v->vc.desiredx = 200;
    EXPECT_EQ(text_logpos(v->text, caret_hit_desired_x(v, 1, 0)), 3);
    v->vc.desiredx = 9;
    EXPECT_EQ(text_logpos(v->text, caret_hit_desired_x(v, 2, 0)), 4);
    EXPECT_EQ(v->vc.column, 1u);
}

TEST_F(CaretHitTest, LeftOfTheTextAndTheVisibleArea) {
    HVIEW v = edit_view("abc\n", 0, false);
    EXPECT_EQ(caret_hit_x(v, 1, -3, CHX_LEFTOF), 1);
    EXPECT_EQ(caret_hit_x(v, 1, 3, CHX_LEFTOF), 0);
    EXPECT_EQ(caret_hit_x(v, 1, 12, CHX_LEFTOF), 0);
    // In a left margin (x below 0 from its edge) a click is left of the text; with the margin's
    // hit option it takes the text's start.
    v->rd.leftmargin = 10;
    EXPECT_EQ(caret_hit_x(v, 1, -3, CHX_LEFTOF), 1);
    EXPECT_EQ(caret_hit_x(v, 1, 2, CHX_LEFTOF), 0);
    v->marginhit = 1;
    EXPECT_EQ(caret_hit_x(v, 1, -3, CHX_LEFTOF), 1);
    v->marginhit = 0;
    v->rd.leftmargin = 0;
    // Scrolled by 10 px: a boundary left of the visible area steps right.
    v->scrollx = -10;
    EXPECT_EQ(hit(v, 1, 1, CHX_VISIBLE), 1);
    EXPECT_EQ(hit(v, 1, 1, 0), 0);
}

TEST_F(CaretHitTest, MarkdownHardBreak) {
    HVIEW v = edit_view("ab  \ncd\n", 0, false);
    v->text->dockind = 14;
    EXPECT_EQ(hit(v, 1, 300, 0), 2);
    EXPECT_EQ(hit(v, 1, 300, CHX_CARET), 2);
    v->text->dockind = 0;
    // The marker itself: at least two bytes, both spaces.
    struct Case {
        const char* line;
        int64_t expect;
    };
    const Case cases[] = {{"ab  ", 2}, {"  ", 0}, {" ", 1}, {"a ", 2}, {"ab\t ", 4}, {"", 0}};
    for (const Case& c : cases) {
        const char* e = c.line + std::strlen(c.line);
        EXPECT_EQ(md_strip_break_spaces(c.line, e) - c.line, c.expect) << c.line;
    }
    EXPECT_EQ(hit(v, 1, 300, 0), 4);
}

TEST_F(CaretHitTest, PositionFromAWindowPoint) {
    HVIEW v = edit_view("abc\ndef\n", 0);
    POINT c{};
    caret_char_rect(v, 5, &c, 0);
    POINT pt{c.x + 2, c.y + 5};
    EXPECT_EQ(view_pos_from_point(v, &pt), 5);
    POINT below{2, 5000};
    EXPECT_EQ(view_pos_from_point(v, &below) >= -1, true);
    EXPECT_EQ(view_pos_from_point(v, nullptr), -1);
}

TEST_F(CaretHitTest, TagAttributeValues) {
    const std::string tag = "img\x1D=pic.png\x1Dw=120\x1Dh=\x1D" "alt";
    const char* b = tag.data();
    const char* e = b + tag.size();
    struct Case {
        char letter;
        const char* value;  // null: absent
    };
    const Case cases[] = {{0, "pic.png"}, {'w', "120"}, {'h', ""}, {'x', nullptr}, {'a', nullptr}};
    for (const Case& c : cases) {
        int64_t len = -1;
        const char* v = tag_attr_value(b, e, c.letter, &len);
        if (!c.value) {
            EXPECT_EQ(v, nullptr) << c.letter;
            continue;
        }
        ASSERT_NE(v, nullptr) << c.letter;
        EXPECT_EQ(std::string(v, size_t(len)), c.value);
    }
    // No unnamed value when a named one comes first; the end bounds the scan.
    const std::string named = "a\x1Dw=1";
    EXPECT_EQ(tag_attr_value(named.data(), named.data() + named.size(), 0, nullptr), nullptr);
    EXPECT_EQ(tag_attr_value(b, b + 4, 0, nullptr), nullptr);
}
