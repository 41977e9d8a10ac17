// Packed dates, the date field of diary lines, the dates of diary headings and weeks, and page
// numbers of a view.
#include <gtest/gtest.h>

#include "base/datetime.h"
#include "draw/drawpaint.h"
#include "edit/caretdate.h"
#include "tests/edit/editfixture.h"
#include "view/viewkind.h"

using namespace edittest;

namespace {

uint32_t packed(int y, int m, int wd, int d) { return uint32_t(y) << 16 | uint32_t(m) << 8 | uint32_t(wd) << 5 | uint32_t(d); }

}  // namespace

TEST(CaretDateTest, ParseTable) {
    struct Case {
        const char* s;
        int y, m, d;
        int64_t rest;  // offset of the result, -1 null
    } cases[] = {
        {"2023/5", 2023, 5, 1, 6}, {"2023/5/9x", 2023, 5, 9, -1}, {"2024", 2024, 1, 1, 4},
        {"1999/12/31", 2000, 1, 1, -1}, {"1999/12", 2000, 1, 1, 7}, {"x", 2000, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        SYSTEMTIME st;
        memset(&st, 0x55, sizeof st);
        const char* r = time_parse_date(c.s, &st);
        EXPECT_EQ(st.wYear, c.y);
        EXPECT_EQ(st.wMonth, c.m);
        EXPECT_EQ(st.wDay, c.d);
        EXPECT_EQ(st.wHour, 0);
        EXPECT_EQ(r ? r - c.s : -1, c.rest);
    }
}

TEST(CaretDateTest, PackedDates) {
    SYSTEMTIME st{2024, 3, 4, 7, 10, 0, 0, 0};
    uint32_t p = time_pack_date(&st);
    EXPECT_EQ(p, packed(2024, 3, 4, 7));
    SYSTEMTIME back;
    time_unpack_date(p, &back);
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 3);
    EXPECT_EQ(back.wDayOfWeek, 4);
    EXPECT_EQ(back.wDay, 7);
    EXPECT_EQ(back.wHour, 0);
    EXPECT_EQ(time_date_day(p), 7);
    EXPECT_EQ(time_same_month(p, packed(2024, 3, 0, 31)), 1);
    EXPECT_EQ(time_same_month(p, packed(2024, 4, 0, 7)), 0);
}

class DiaryTest : public EditTest {
protected:
    // A diary view of the lines; rows listed in heads become day headings carrying their date.
    HVIEW diary(const std::string& text, std::vector<std::pair<int64_t, uint32_t>> heads = {}) {
        HVIEW v = edit_view(text, 0, false);
        v->kind = int32_t(VIEWKIND_DIARY);
        v->datefield = 1;
        for (auto [n, date] : heads) {
            DISPLINE* r = view_line(v, n, 0);
            r->flags |= DLF_DAY;
            r->extra = date;
        }
        return v;
    }
};

TEST_F(DiaryTest, TheDateFieldOfALine) {
    HVIEW v = diary("2024/3/7\ta\n2024/13/1\tb\n2024/2/30\tc\n2024/2/29\td\n\n");
    EXPECT_EQ(caret_diary_line_date(v, 1), packed(2024, 3, 4, 7));
    EXPECT_EQ(caret_diary_line_date(v, 2), 0u);  // month 13: no date
    EXPECT_EQ(caret_diary_line_date(v, 3), 0u);  // 30 February: no date
    EXPECT_EQ(caret_diary_line_date(v, 4), packed(2024, 2, 4, 29));
    v->datefield = 3;
    EXPECT_EQ(caret_diary_line_date(v, 1), 0u);  // no such field
    EXPECT_EQ(caret_diary_line_date(v, 9), 0u);
}

TEST_F(DiaryTest, DatesOfHeadingsAndDayLines) {
    const uint32_t d1 = packed(2024, 3, 5, 1), d2 = packed(2024, 3, 6, 2), d3 = packed(2024, 3, 0, 3);
    HVIEW v = diary("h\n2024/3/1\ta\nh\n2024/3/2\tb\n2024/3/2\tc\nh\n", {{1, d1}, {3, d2}, {6, d3}});
    struct Case {
        int64_t line;
        int flags;
        uint32_t want;
    } cases[] = {
        {2, CDD_SINGLE, d1},  {1, CDD_SINGLE, d1},  {4, CDD_SINGLE, 0},     {2, 0, d1},
        {2, CDD_HEADONLY, 0}, {1, 0, d1},           {1, CDD_NOHEAD, 0},     {3, CDD_NEXT, 1},
        {1, CDD_NEXT, 1},     {9, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(caret_diary_date(v, c.line, c.flags), c.want) << c.line << " " << c.flags;
    v->kind = 0;
    EXPECT_EQ(caret_diary_date(v, 1, 0), 0u);
}

TEST_F(DiaryTest, WeeksStepOverSevenHeadings) {
    // One heading a day from Sunday 25 February 2024 to 15 March.
    std::string text;
    std::vector<std::pair<int64_t, uint32_t>> heads;
    for (int i = 0; i < 20; i++) {
        text += "h\n";
        int day = 25 + i, month = 2;
        if (day > 29) day -= 29, month = 3;
        heads.push_back({i + 1, packed(2024, month, i % 7, day)});
    }
    HVIEW v = diary(text, heads);
    EXPECT_EQ(diary_week_step(v, 3, 1), 10);
    EXPECT_EQ(diary_week_step(v, 10, -1), 3);
    EXPECT_EQ(diary_week_step(v, 3, -1), 3);  // no week before
    EXPECT_EQ(caret_week_start(v, 13), 6);     // 8 March: back to the 1st
    EXPECT_EQ(caret_week_start(v, 18), 4);     // 13 March: 6 March, then 28 February of the row before
    EXPECT_EQ(caret_week_start(v, 6), 6);
}

TEST_F(DiaryTest, PageNumbers) {
    std::string text;
    for (int i = 0; i < 25; i++) text += "line\n";
    HVIEW v = edit_view(text, 0, false);
    v->toprow = 1;
    int64_t per = view_month_linecount(v);
    ASSERT_GT(per, 0);
    EXPECT_EQ(caret_page_number(v, 1), 1);
    EXPECT_EQ(caret_page_top(v, 1 + per, 0), 1 + per);
    EXPECT_EQ(caret_page_number(v, 1 + per), 2);
    EXPECT_EQ(caret_page_number(v, per), 1);
    EXPECT_EQ(v->toprow, 1);  // the top line is left as it was
    v->spread = 1;
    EXPECT_EQ(caret_page_top(v, 1 + per, CPT_NUMBER | CPT_INPAGE), 3);
    EXPECT_EQ(v->pageline, 1);
    v->rightpage = 1;
    EXPECT_EQ(caret_page_top(v, 1 + per, CPT_NUMBER | CPT_INPAGE), 4);
    v->spread = v->rightpage = 0;
    caret_page_top(v, 1 + per, CPT_NUMBER | CPT_REMEMBER);
    EXPECT_EQ(v->pagetop, 1 + per);
    EXPECT_EQ(v->pagenum, 2);
    EXPECT_EQ(caret_goto_page(v, 0), 0);  // not in print preview
    v->pagelayout = 1;
    EXPECT_EQ(caret_goto_page(v, 2), 1);
    EXPECT_EQ(v->caretdisp, 1 + per);
    EXPECT_EQ(text_getcur(v->text), 5 * per);
}
