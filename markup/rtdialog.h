// The table dialogs of ruled tables: the insert-table dialog, which writes a new table of frame
// characters at the caret in one of ten styles, and the cell-property dialog, which sets the
// weights of the lines at the cell of the caret or inserts a column or a row there. The column
// count, the row count and the cell dialog's target are remembered for the process (not saved).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Buttons of the cell-property dialog beside OK.
enum : uint32_t { RTD_INSV = 438754, RTD_INSH = 438740 };
// Control ids of the insert-table dialog: the style pictures and the two count lists.
enum : int { RTD_ID_STYLES = 30200, RTD_ID_COLUMNS = 30201, RTD_ID_ROWS = 30202 };
// The icon strip of the table styles (pictures 32 pixels wide).
constexpr uint32_t RTD_ICON_STYLES = 1211112199;

// Runs the insert-table dialog; on OK writes the table at the caret: 1, else 0.
int rtable_insert_dialog(HVIEW v);
// Runs the cell-property dialog for the frame character at the caret: 1 when there is one,
// whatever the dialog answered, else 0.
int rtable_cell_dialog(HVIEW v);

// ---- What the dialogs do, callable alone ----
// Writes a table of cols cells and rows rows (rows + 1 lines) in style 1 to 10 above the caret's
// line, one empty line before it and two after; the cursor and the caret end in cell 1.
void rtable_write_table(HVIEW v, int style, int cols, int rows);
// Inserts an empty column before the cursor's cell, down the table.
void rtable_insert_column(HVIEW v);
// Inserts a rule row above the cursor's line, its frame characters made from the line's for the
// horizontal weight (0 none, 1 light, 2 heavy).
void rtable_insert_row(HVIEW v, int weight);

// The remembered values: columns (initially 5), rows (10), the cell dialog's target (0).
int rtable_dialog_columns();
int rtable_dialog_rows();
int rtable_dialog_target();
// Back to the initial values.
void rtable_dialog_reset();
