// Tab cells and column stops: every cell boundary of a display line (a TAB, a CSV comma, a user
// separator, a '|' of a bar table, a virtual table-cell boundary) goes through draw_next_column,
// which finds where the next cell starts, draws the gap's mark, fill and borders, writes the gap
// into the capture text and opens the next list column. The measuring walk of draw_line asks the
// same stop routine, so that the layout, the caret and the hit test see the stops that are drawn.
// x values are in x units.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw/drawstate.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// Bits of DRAWSTATE::cell_bits and row_bits in a row of a Markdown table drawn as a table.
enum : uint8_t {
    MDT_ROW = 0x1,     // cell_bits: the line is a table row
    MDT_RULE = 0x4,    // cell_bits: the table's rule row, drawn as a rule instead of its dashes
    MDT_FIXED = 0x8,   // cell_bits: the cells' right edges are fixed by the table's columns
    MDR_CELL = 0x4,    // row_bits, bits 1-2 = 2: a cell's frame stands at cell_end_x
    MDR_RULE = 0x10,   // row_bits: from cell_bits' rule bit
    MDR_HEAD = 0x8,    // row_bits: a head row, its text in bold
    MDR_TOP = 0x20,    // row_bits: the table's first row, with a line along its top
    MDR_OPEN = 0x40,   // row_bits: no line under the row (the rule row follows it)
    MDR_FRAMED = 0x80, // row_bits: frame_x holds the row's last frame line
};

// The cell boundaries of one row's bytes: its '|' not escaped by a backslash; in a line of an
// HTML table the tags that open a cell ("<td", "<th") and close the row ("</tr").
struct MDTABLEROW {
    std::vector<int64_t> bars;   // byte offsets from the row's start
    bool lead = false;           // the row's first byte after blanks is a bar (HTML: always)
    bool rule = false;           // a rule row: bars, dashes, colons and blanks, one dash at least
    bool head = false;           // an HTML row of "<th" cells
    std::vector<uint8_t> align;  // a rule row's columns: 0 left, 1 centre, 2 right
    std::vector<int64_t> tags, taglens;  // HTML: every tag of the line, none shown
};
// The view's settings of tab cells (tagDIZARO::tabs).
struct VIEWTABS {
    uint8_t markmode;      // tab mark: 0 none, 1 the tab symbol, 2 a vertical line
    uint8_t symbolwidth;   // px of the tab symbol
    uint8_t alignfirst;    // only the first n tabs are aligned (2 bits), 0 all
    uint8_t onespace : 1;  // every tab advances by one space
    uint8_t spread : 1;    // columns are spread evenly over the window's text width
    uint8_t tablerows : 1; // boundaries of a line that starts with a TAB are table-row boundaries
                           // (clear: the view's no-table-rows flag, the leading TABs indent)
    uint8_t borderask : 1; // border_bits bit 4 takes the boundary's bottom-border flag
    const int32_t* colx;   // the view's own column-x table: count, then x offsets; not owned
    uint32_t linecolor;    // colour of tab mark mode 2
    int32_t origin;        // x units where the row being walked begins its text
    int32_t cellcolor;     // the colour a status cell left for the line, -1 none
};

// Flags of draw_next_column.
enum : uint32_t {
    NC_VIRTUAL = 0x1,   // an HTML table cell, not a typed TAB: no mark, the aligned path
    NC_LEFT = 0x2,      // draw the cell's left border
    NC_BOTTOM = 0x4,    // the cell has a bottom border
    NC_CSV = 0x8,       // a CSV comma
    NC_USERSEP = 0x10,  // a user-defined separator
    NC_BAR = 0x20,      // a '|' of a bar table
};


// The x where the next cell starts (x units), left in the pen x. dlstart and lstart are the
// physical offsets of the display line's and the logical line's starts, index the boundary's byte
// index within the display line.
int32_t draw_next_column(HVIEW v, int64_t dlstart, int64_t lstart, const DISPLINE* rec, int64_t index, int32_t x,
                         int32_t limit, DRAWSTATE* ds, uint32_t flags);
// Drops what the view's rows remember of the Markdown table they measured last (the view or its
// sheet goes).
void draw_table_forget(HVIEW v);
// Appends (to - from) / space width spaces to the capture text; nothing for a gap below one
// space or without a space width.
void draw_capture_spaces(HVIEW v, int32_t from, int32_t to);
// A one-pixel vertical line in the tab-line colour at x - half the symbol width, over the line.
void draw_tab_line(HVIEW v, int32_t x);
// Right edge (x units) of list column `column` (from 1) that starts at x: its width plus the
// column gap; x itself for a width of 0; the text area's right end for the last column or a
// negative width, and with flags bit 0 that end alone.
int32_t draw_list_column_right(HVIEW v, int32_t x, int32_t column, uint32_t flags);

namespace drawtab {

// What one boundary leaves to its closing: the stop and whether it was aligned.
struct Stop {
    int32_t stop = 0;
    int32_t minend = 0;
    bool aligned = false;   // an aligned, eligible boundary: it completes a cell
    bool eligible = false;
    bool row = false;
};

// The next stop of the boundary with the applied cell widths (count, then widths; or null) in
// place of the record's; updates the counters of ds the stop rules own (tab_count, cell_index,
// line_bits, cell_bits) and nothing of the view.
Stop next_stop(HVIEW v, int64_t dlstart, int64_t lstart, const int32_t* widths, int64_t index, int32_t x, DRAWSTATE* ds,
               uint32_t flags);
// Drawing steps of the boundary from x to the stop (fills, marks, capture text, borders).
void draw_gap(HVIEW v, int64_t lstart, const DISPLINE* rec, int32_t x, const Stop& s, DRAWSTATE* ds, uint32_t flags);
// The closing: counts the cell, records its width and, with effects, opens the next list column
// (shift: what turns the x values of ds into the window's) or sets the overflow.
void close(HVIEW v, int64_t dlstart, int64_t index, int32_t limit, const Stop& s, DRAWSTATE* ds, uint32_t flags,
           int64_t shift, bool effects);
// 1 when the view has a column-position table (a list view's columns).
bool has_columns(HVIEW v);

constexpr uint32_t NC_MARK = 0x80000000u;  // a boundary byte (with the NC_ flags of its kind)

// The boundaries of one row as the measuring walk meets them, x from the row's text start: each
// stop comes from next_stop, whose counters the walk commits when it takes the unit (it may ask
// for a unit again before it takes it).
struct RowCells {
    HVIEW v = nullptr;
    int64_t p = 0, ls = -1;
    const int32_t* widths = nullptr;
    char sep = 0;           // the row's separator byte besides TAB ('|' or ','), 0 none
    uint32_t sepflags = 0;
    DRAWSTATE ds{};
    // The counters next_stop moves (the rest of ds it only reads): as they stand after the
    // boundary asked for last, committed by take().
    struct Counters {
        int32_t tab_count, cell_index;
        uint16_t line_bits;
        uint8_t cell_bits;
    } next{};
    Stop last;
    uint32_t lastflags = 0;
    int64_t lastq = -1;
    bool pending = false;
    bool effects = false;   // drawing: list columns are opened and hidden in the view
    int64_t shift = 0;      // and the row's text starts at this x of the window
    // A row of a Markdown table in the rendered display: its bars are the boundaries, and the
    // table's columns fix where each cell ends.
    bool table = false;
    std::vector<int64_t> bars;    // physical offsets of the row's bars
    std::vector<int32_t> edges;   // per cell: the right edge of its content (from the text start)
    std::vector<int32_t> offsets; // per cell: how far its content starts after the gap (alignment)
    size_t taken = 0;             // bars taken so far (those of the line's earlier rows too)
    size_t before = 0;            // bars of the line's earlier rows
    bool open = false;            // a Markdown row whose last cell has no closing bar
    int64_t lead = 0;             // where the row's text starts: a wrapped table line's later rows
                                  // start in the cell the row before them broke in
    bool html = false;            // a line of an HTML table: its tags take no room and show nothing
    std::vector<int64_t> tagat, taglen;  // physical offsets and lengths of its tags
    // The length of the HTML table line's tag at q, 0 none.
    int64_t tag_at(int64_t q) const;

    void start(HVIEW view, const char* buf, int64_t end, int64_t rowstart, int64_t linestart, const int32_t* w,
               int64_t space);
    uint32_t boundary(const char* buf, int64_t q) const {
        const char c = buf[q];
        if (c == '\t') return NC_MARK;
        if (table) return std::binary_search(bars.begin(), bars.end(), q) ? sepflags : 0;
        return c && c == sep ? sepflags : 0;
    }
    // The row's table when it is a row of a Markdown table the view draws as one (row start p,
    // line start ls, physical).
    void start_table(const char* buf, int64_t end, int64_t space);
    // The stop (from the row's text start) of the boundary at q reached at x.
    int64_t stop(int64_t q, int64_t x, uint32_t flags);
    void take();
    // The drawing steps of the boundary the walk asked for last, reached at x (the record gives
    // the row's place in its line).
    void draw(int64_t x, const DISPLINE* rec);
    // Drawing from the window's x origin: opens the row's first list column; end() clears the
    // cell clip state the row left.
    void begin(int64_t origin);
    void end();
    // At the end (q, reached at x) of the last row of a table row whose last cell is open: that
    // cell's gap and frame, as a closing bar would draw them.
    void close_open_cell(int64_t q, int64_t x, const DISPLINE* rec);
    // The frame of a wrapped table line's row: before its text, that of the cells the rows before
    // it closed; after its text (a row that does not end the line), the lines of the cells still
    // open going on down.
    void frame_before(const DISPLINE* rec);
    void frame_after(const DISPLINE* rec);
    void frame_cells(size_t from, size_t to, const DISPLINE* rec);
    // The list cell that starts at q (the row's start, or the boundary just taken) drawn by its
    // column's kind with the pen at x (from the row's text start); the physical offset where the
    // row goes on (q + 1 after a boundary when the cell consumed nothing), the pen x into *x.
    int64_t list_cell(const char* buf, int64_t end, int64_t q, bool first, int64_t* x);
    // At the '|' of a drop-down cell (q, reached at x): its mark is drawn and the rest of the cell
    // skipped; the physical offset where the row goes on (the cell's end), or q elsewhere.
    int64_t dropdown(const char* buf, int64_t end, int64_t q, int64_t x);
};

}  // namespace drawtab
