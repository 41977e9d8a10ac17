// List-view column cells: a list line's TAB fields (or the fields picked out of a record line by
// the columns' ids) placed in the view's columns, each shown by its column's kind: compact dates,
// sizes, numbers, place names of well-known folders, status marks, or what the view's owner
// draws. draw_column_begin sets the cell's clipping at every column, draw_list_cell draws the
// cell and tells the line loop where to go on.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DRAWSTATE;
struct SYSTEMTIME;

// Column kinds (packed identifiers).
enum : uint32_t {
    COLKIND_DATE = 188645,
    COLKIND_OWNERDRAW = 210011,
    COLKIND_HIDDEN = 680844,
    COLKIND_FNAME = 10732649,
    COLKIND_NUMBER = 27725441,
    COLKIND_FILESIZE = 32366510,
    COLKIND_SUBJECT = 34038581,
    COLKIND_DROPDOWN = 37909488,
    COLKIND_DATETIME = 244484221,
    COLKIND_BYTES = 1165194362,
};

// The record an owner-draw cell sends with WM_VIEWOP (wParam COLKIND_OWNERDRAW) to the view's
// window (a printing view's parent); the owner may leave a text to draw in `out`.
struct OWNERCELL {
    int32_t cell;        // tab_count + 1
    int32_t pad;
    const char* text;    // the cell's text
    const char* line;    // the line's start
    void* dc;
    int32_t x;           // pen x (x units)
    int32_t top;
    int32_t clipright;
    int32_t bottom;
    const char* out;
};
static_assert(sizeof(OWNERCELL) == 56, "the owner-draw record is 56 bytes");

// Opens list column `column` (from 1) at x: clips the cell's text one digit before the column's
// right edge, or hides the cell when the column's width is 0. Nothing while capturing.
void draw_column_begin(HVIEW v, int32_t x, int32_t column);
// Draws the cell at offset (the TAB before it, for every cell but the first) of the line by its
// column's kind, leaving the pen x after it; answers the offset (from the line's start) where the
// line loop goes on. selstate: non-zero inside the selection; colorstate: passed on to tags.
int64_t draw_list_cell(HVIEW v, DRAWSTATE* ds, const char* line, int64_t offset, int64_t lineend, int selstate,
                       int colorstate);
// The display form a kind gives the field (n bytes) into out (at least 64 bytes), with how many
// of its bytes the form stands for in *used; 0 when the kind leaves the field as it stands.
int draw_list_cell_form(HVIEW v, uint32_t kind, const char* field, int64_t n, char* out, int64_t* used);
// Fixes today's date for the `date` cells (null: the clock's).
void draw_list_set_today(const SYSTEMTIME* st);
