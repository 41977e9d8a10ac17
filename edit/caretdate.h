// Page numbers of a view in page layout and the dates of a diary view, with the packed-date
// helpers the diary, the renderer and the calendar share.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct SYSTEMTIME;

// Packed date: year << 16 | month << 8 | weekday << 5 | day (weekday 0 = Sunday).
uint32_t time_pack_date(const SYSTEMTIME* st);
SYSTEMTIME* time_unpack_date(uint32_t packed, SYSTEMTIME* st);
int time_same_month(uint32_t a, uint32_t b);
int time_date_day(uint32_t packed);
// "y[/m[/d]]" into st (missing parts 1; a year below 2000 gives 2000-01-01): null when a full
// y/m/d was read, else a pointer after the last number read.
const char* time_parse_date(const char* s, SYSTEMTIME* st);

// Flags of caret_page_top.
enum : int {
    CPT_FROMTOP = 0x01,    // count from line 1
    CPT_NUMBER = 0x02,     // the page number instead of the top line
    CPT_CONTINUE = 0x08,   // from the remembered page top and number
    CPT_REMEMBER = 0x10,   // remember the page top found
    CPT_INPAGE = 0x20,     // the line within the page and, with the spread, the spread number
};
// The top line of the page that holds the line, or (CPT_NUMBER) its page number.
int64_t caret_page_top(HVIEW v, int64_t line, int flags);
int64_t caret_page_number(HVIEW v, int64_t line);
// 1 when page n (1-based) exists and the caret went to it.
int caret_goto_page(HVIEW v, int64_t n);

// Diary layout of a month grid.
enum : uint32_t { DIARY_MONTH = 22553720 };
// Flags of caret_diary_date.
enum : int {
    CDD_NOHEAD = 0x01,   // no date for a heading
    CDD_NEXT = 0x02,     // a heading: the date of the day line after it
    CDD_EXTEND = 0x04,   // the lookups may lay out further lines
    CDD_HEADONLY = 0x08, // no date for a non-heading line
    CDD_SINGLE = 0x10,   // the date of the single day line under the heading
};
uint32_t caret_diary_date(HVIEW v, int64_t line, int flags);
// The packed date in the date field of the text line that holds the display line; 0 when the
// field is missing or names no real date.
uint32_t caret_diary_line_date(HVIEW v, int64_t line);
// The heading line seven headings away (step +1 or -1), or line when there is none.
int64_t diary_week_step(HVIEW v, int64_t line, int step);
// The line at the same weekday position in the first week row of the line's month.
int64_t caret_week_start(HVIEW v, int64_t line);
