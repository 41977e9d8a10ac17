// Rows of diaries and whole-line list kinds. A diary (view kind 5101250) is a list whose lines
// carry a date in one TAB field: in front of each line's rows stands a synthesised day row for
// every day since the previous line's date (length 0, DLF_HEAD | DLF_DAY, the packed date in
// extra), and at the text's end the days up to the next Monday (or the months ahead) are filled
// in. Dates run from 2000/1/1 to 9999/12/31; anything else counts as 2000/1/1.
#pragma once
#include <cstdint>
#include <vector>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;
struct SYSTEMTIME;

// Diary fill modes (the view's diarylayout).
enum : uint32_t {
    DIARY_NOFILL = 188645,
    DIARY_WEEKS = 1079759,
    DIARY_WEEKS2 = 38871353,
    DIARY_MONTHS = 22553720,
};

// year x 65,536 + month x 256 + weekday (0 Sunday) x 32 + day.
uint32_t diary_pack(int year, int month, int day);
// A diary date: year, month and day separated by "/", missing parts 1. 0 for an empty field,
// 1 for a date (2000/1/1 for one that cannot be read).
int diary_parse(const char* p, int64_t n, int* year, int* month, int* day);

// The clocks the diary reads (local time for the first day, UTC for the fill); null restores
// the system's. For tests.
void layout_diary_clock(int (*local)(SYSTEMTIME*), int (*utc)(SYSTEMTIME*));

// The rows of the diary line at the physical position (len bytes with its line break): its day
// rows, then the rows of the shown field (view/viewlist.h layout_list_rows). Appended to rows.
void layout_diary_rows(HVIEW v, int64_t phys, int64_t len, std::vector<DISPLINE>* rows);
// The day rows after the text's last line (none in mode DIARY_NOFILL), at the text's end.
void layout_diary_fill(HVIEW v, std::vector<DISPLINE>* rows);

// View kinds whose text lines are one row each while column alignment is off.
int layout_is_wholeline_kind(HVIEW v);
// The row of such a text line: the whole line, the line pitch high; kind 20600648 takes the
// line's width as tabx.
DISPLINE layout_wholeline_row(HVIEW v, int64_t phys, int64_t len);

// ---- Submenu children of menu rows ----
// The child view of a submenu entry (a line whose first name after its dots is TXTIP; the
// submenu's name is its second field): the one parked under that name in the view's spare
// children (taken out), else one the menu registry makes; marked as a submenu. Null when
// neither exists or the line is no submenu entry.
HVIEW menu_child_for(HVIEW v, const char* line, int64_t n, int dots);
// Parks the child of a released menu row in the spare children, by its name.
void menu_child_park(HVIEW v, DISPLINE* rec);
// Destroys the children still parked and frees the spare-children text.
void menu_spare_destroy(HVIEW v);
