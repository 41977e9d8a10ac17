// Tables of a Markdown text in its rendered display: which lines are a table's rows, the cell
// boundaries of a row, and the frame drawn between the cells. The renderer places the cells
// (draw/drawtab.h); this module tells it where the bars are and draws the frame lines.
#pragma once
#include <cstdint>
#include <vector>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct DRAWSTATE;

// Bits of DRAWSTATE::cell_bits and row_bits in a table row.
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
// Scans [s, s + len) (one line, without its break); false when it holds no bar.
bool md_table_row_scan(const char* s, int64_t len, MDTABLEROW* out);
// The same for a line of an HTML table; false when it holds no tag.
bool md_table_html_scan(const char* s, int64_t len, MDTABLEROW* out);

// 1 when the view draws a Markdown or HTML text with a style sheet: its tables are drawn as tables.
int md_renders_tables(HVIEW v);
// The lines (1-based) of the table whose row text line n is; 0 when line n is no table row, 1 a
// row of a Markdown table (in a Markdown text), 2 a line of an HTML table (from its "<table" line
// to its "</table>").
int md_table_of_line(HTEXT t, int64_t n, int64_t* first, int64_t* last);

// The frame lines of the cell that a table boundary closed (mode 0), from the draw state's table
// fields: a vertical line in the middle of the gap after cell_end_x, and along the cell the
// table's top line, a rule row's rule and the line under the row. Nothing outside a table row.
void md_table_frame(HVIEW v, DRAWSTATE* ds, int mode);
