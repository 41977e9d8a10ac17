// Tables of a Markdown text in its rendered display: which lines are a table's rows, the cell
// boundaries of a row, and the frame drawn between the cells. The renderer places the cells
// (draw/drawtab.h); this module tells it where the bars are and draws the frame lines.
#pragma once
#include <cstdint>
#include <vector>

#include "draw/drawtab.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct DRAWSTATE;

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
