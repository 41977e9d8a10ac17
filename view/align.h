// Column alignment: consecutive table rows of a view form a block, every column of the block is
// as wide as its widest cell, and each row is laid out again with those widths. A row keeps its
// natural widths in cellw and the widths it was laid out with in extra (DLF_CELLS 1); a row that
// waits for alignment has DLF_CELLS 2. The visible area is aligned at once, the rest block by
// block on the view's timer 104.
// A block reaches only over the rows built so far, so that aligning the visible area never waits
// for the layout of the rest of the text; aligning the whole view lays the text out first.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;
struct DRAWSTATE;

// Flags of view_align_block and view_align_range.
enum : int {
    VAB_EXTEND = 1,   // the row itself may be laid out first
    VAB_REMEASURE = 2,  // waiting rows are measured again first
    VAB_KEEPCARET = 4,  // the caret is not hidden
    VAB_FORCE = 8,    // rows that carry applied widths are aligned again
};

// What view_align_block tells its caller.
struct ALIGNBLOCK {
    uint32_t flags;  // ALB_MOVED: rows were laid out again
    int64_t first;   // the block's first row
};
enum : uint32_t { ALB_MOVED = 0x1 };

// Aligns the block around row n; the block's last row, n itself for a row that is aligned
// already (unless forced) or has no cells (outside single-block mode), 0 when row n does not exist.
int64_t view_align_block(HVIEW v, int64_t n, int flags, ALIGNBLOCK* out);
// Aligns the blocks from row first until one reaches row last; the row where the last block
// began, to continue from. Keeps the top row's text and the caret where they were and redraws
// once when a change showed.
int64_t view_align_range(HVIEW v, int64_t first, int64_t last, int flags);
// Stops timer 104 and aligns every row, forced.
void view_align_columns(HVIEW v);
// Aligns from the progress row to the window's bottom.
void view_align_visible(HVIEW v);
// Timer 104 of the view: the whole view in single-block mode, else up to five waiting blocks;
// arms itself again while more wait.
void view_align_tick(HVIEW v);
// Marks the rows first..last that carry cells, and the table rows just outside them, as waiting,
// and arms timer 104 (100 ms).
void view_mark_align(HVIEW v, int64_t first, int64_t last);
// The head row of the text line after (dir 0) or before (dir 1) row n when it carries cells; 0.
int64_t view_align_neighbour(HVIEW v, int64_t n, int dir);
// Measures the cells of row n again and stores them as its natural widths.
void layout_remeasure_cells(HVIEW v, int64_t n, DISPLINE* rec);
// 1 when the text line of rec has another line head (indent, list head, separator kind) than
// the analysed one.
int view_block_boundary(HVIEW v, const DISPLINE* rec, const DRAWSTATE* head);

// Timer of the catch-up, and its period.
enum : uint32_t { VIEW_ALIGN_MS = 100, VIEW_ALIGN_BLOCKS = 5 };
