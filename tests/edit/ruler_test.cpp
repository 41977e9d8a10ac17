// Ruler column marks: the band's edges, the three requests of ruler_mark_at over one and two
// passes, ruler_mark_hit's negative answers; the field alternatives rewritten with the chosen one
// first.
#include <gtest/gtest.h>

#include "draw/drawprim.h"
#include "draw/pagegeom.h"
#include "edit/ruler.h"
#include "tests/edit/editfixture.h"
#include "text/undo.h"

using namespace edittest;

namespace {

class RulerTest : public EditTest {
protected:
    int32_t marks[4] = {3, 40, 80, 120};  // count, then x from the column's x
    int32_t colx = 0;

    HVIEW ruler_view() {
        HVIEW v = edit_view("abc\r\n", 0, false);
        v->halfwidth = 8;
        v->vi.colmarks = marks;
        colx = draw_column_x(v, 0) + v->scrollx;
        return v;
    }
    static uint32_t measuring(HVIEW v) { return v->vi.w[VIW_LAYOUT] & VIL_MEASURE; }
};

TEST_F(RulerTest, MarkAtByRequest) {
    HVIEW v = ruler_view();
    struct Case {
        int32_t dx;  // from the column's x
        int request;
        int32_t expect;
    };
    const Case cases[] = {
        {40, 1, 1},  {48, 1, 1},  {32, 1, 1},   // within one character width either side
        {49, 1, 0},  {56, 1, 0},  {56, 2, 1},   // two widths right: only request 2
        {57, 2, 0},  {64, 2, 2},  {24, 2, 1},
        {0, 0, 1},   {40, 0, 1},  {41, 0, 2},   // the first at or right of x
        {120, 0, 3}, {121, 0, 0}, {-500, 1, 0},
        {40, 7, 0},                              // no such request
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " request " << c.request);
        EXPECT_EQ(ruler_mark_at(v, colx + c.dx, c.request), c.expect);
        EXPECT_EQ(measuring(v), 0u);
    }
    v->vi.colmarks = nullptr;
    EXPECT_EQ(ruler_mark_at(v, colx + 40, 1), 0);
    EXPECT_EQ(ruler_mark_at(nullptr, 0, 1), 0);
}

TEST_F(RulerTest, DoubleColumnSecondPassIsHalfAColumnFurther) {
    HVIEW v = ruler_view();
    int32_t half = (draw_column_right(v, 0) - draw_column_x(v, 0)) / 2;
    ASSERT_GT(half, 128);  // the second pass's marks lie right of the first pass's
    int32_t x = colx + half + 80;
    EXPECT_EQ(ruler_mark_at(v, x, 1), 0);
    v->vi.w[VIW_LAYOUT] |= VIL_DOUBLECOL;
    EXPECT_EQ(ruler_mark_at(v, x, 1), 2);
    EXPECT_EQ(ruler_mark_at(v, colx + 80, 1), 2);  // the first pass still comes first
    EXPECT_EQ(v->vi.w[VIW_LAYOUT], VIL_DOUBLECOL);
}

TEST_F(RulerTest, BandAboveTheText) {
    HVIEW v = ruler_view();
    v->lineheight = 20;
    v->drawgap = 2;
    v->vi.ruleroffset = 30;
    int32_t b = draw_top_offset(v) + 30;  // band: 20 / 4 + 2 = 7 px above b
    struct Case {
        int32_t y;
        int expect;
    };
    for (Case c : {Case{b - 7, 1}, Case{b - 1, 1}, Case{b - 8, 0}, Case{b, 0}}) {
        SCOPED_TRACE(c.y - b);
        EXPECT_EQ(ruler_in_band(v, c.y), c.expect);
    }
    v->zoom = 200;  // client y is zoomed: it is halved first
    EXPECT_EQ(ruler_in_band(v, 2 * (b - 1)), 1);
    EXPECT_EQ(ruler_in_band(v, b - 1), 0);
    v->zoom = 0;
    int32_t none[1] = {0};
    v->vi.colmarks = none;
    EXPECT_EQ(ruler_in_band(v, b - 1), 0);
    v->vi.colmarks = nullptr;
    EXPECT_EQ(ruler_in_band(v, b - 1), 0);
}

TEST_F(RulerTest, MarkHitAndItsNegativeAnswers) {
    HVIEW v = ruler_view();
    v->lineheight = 20;
    v->vi.ruleroffset = 30;
    int32_t y = draw_top_offset(v) + 29;
    struct Case {
        int32_t dx;
        int request;
        int32_t expect;
    };
    const Case cases[] = {
        {48, 1, 1},   {56, 1, -2},  {56, 2, 1},   // nothing near: minus the next mark
        {0, 1, -1},   {200, 1, -3},               // left of the first, right of the last
        {200, 2, 0},  {56, 0, 0},   {48, 0, 1},   // other requests: 0 when nothing is near
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " request " << c.request);
        EXPECT_EQ(ruler_mark_hit(v, colx + c.dx, y, c.request), c.expect);
    }
    EXPECT_EQ(ruler_mark_hit(v, colx + 40, y + 1, 1), 0);  // below the band
    EXPECT_EQ(ruler_mark_hit(nullptr, 0, 0, 1), 0);
}

// The popup stand-in: remembers the list and answers a fixed line.
struct Popup {
    static inline int answer = 0;
    static inline int calls = 0;
    static inline std::string list;
    static int choose(HVIEW, HTEXT l) {
        calls++;
        list.assign(text_cstr(l), size_t(text_len(l)));
        return answer;
    }
};

class FieldChoiceTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        Popup::answer = 0;
        Popup::calls = 0;
        Popup::list.clear();
        vcmd_field_choice_set_popup(Popup::choose);
    }
    void TearDown() override {
        vcmd_field_choice_set_popup(nullptr);
        EditTest::TearDown();
    }
};

TEST_F(FieldChoiceTest, ChosenAlternativeGoesFirst) {
    struct Case {
        const char* text;
        int64_t cursor;
        int answer;
        const char* after;
        int calls;
    };
    const Case cases[] = {
        {"x\ta|b|c\ty\r\n", 3, 3, "x\tc|a|b\ty\r\n", 1},
        {"x\ta|b|c\ty\r\n", 7, 2, "x\tb|a|c\ty\r\n", 1},  // at the field's end, before its TAB
        {"a|b|c\r\n", 0, 3, "c|a|b\r\n", 1},              // the line's only field
        {"k\tp|q", 5, 2, "k\tq|p", 1},                    // the last field, no line break
        {"x\ta||c\r\n", 2, 2, "x\t|a|c\r\n", 1},          // an empty alternative is one too
        {"x\ta|b|c\r\n", 3, 1, "x\ta|b|c\r\n", 1},        // the first: nothing to move
        {"x\ta|b|c\r\n", 3, 0, "x\ta|b|c\r\n", 1},        // cancelled
        {"x\ta|b|c\r\n", 3, 9, "x\ta|b|c\r\n", 1},        // no such line
        {"x\tabc\r\n", 3, 1, "x\tabc\r\n", 0},            // no "|": nothing offered
        {"a|b\tx\r\n", 4, 1, "a|b\tx\r\n", 0},            // the field at the cursor counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.cursor);
        HVIEW v = edit_view(c.text, 0, false);
        text_setcur(v->text, c.cursor);
        Popup::answer = c.answer;
        Popup::calls = 0;
        vcmd_field_choice(v);
        EXPECT_EQ(text_of(v->text), c.after);
        EXPECT_EQ(Popup::calls, c.calls);
        EXPECT_EQ(v->vi.propedits, 0);
        EXPECT_EQ(v->cb.nest, 0);
    }
}

TEST_F(FieldChoiceTest, OffersTheAlternativesOnePerLine) {
    HVIEW v = edit_view("x\ta|bb|c\r\n", 0, false);
    text_setcur(v->text, 2);
    vcmd_field_choice(v);
    EXPECT_EQ(Popup::list, "a\nbb\nc\n");
}

TEST_F(FieldChoiceTest, OneUndoStepRestoresTheField) {
    HVIEW v = edit_view("x\ta|b|c\r\n", 0, false);
    ASSERT_TRUE(undo_new(v->text));
    text_setcur(v->text, 3);
    Popup::answer = 3;
    vcmd_field_choice(v);
    ASSERT_EQ(text_of(v->text), "x\tc|a|b\r\n");
    EXPECT_EQ(undo_steptext(v->text, nullptr, 0), 1);
    EXPECT_EQ(text_of(v->text), "x\ta|b|c\r\n");
    EXPECT_EQ(undo_can(v->text, 0), 0);
}

TEST_F(FieldChoiceTest, ReadOnlyViewOffersNothing) {
    HVIEW v = edit_view("x\ta|b|c\r\n", 0, false);
    v->readonly = 1;
    text_setcur(v->text, 3);
    Popup::answer = 2;
    vcmd_field_choice(v);
    EXPECT_EQ(Popup::calls, 0);
    EXPECT_EQ(text_of(v->text), "x\ta|b|c\r\n");
    vcmd_field_choice(nullptr);
}

}  // namespace
