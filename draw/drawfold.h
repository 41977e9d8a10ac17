// Fold marks and outline tree lines. The fold mark is the small triangle of a foldable heading in
// its fold column: pointing right while the heading is folded and down while it is open (down and
// left in vertical writing). Outline rows are joined by tree lines: per level a stem that runs
// down while more rows of that level follow, and an arm from the row's own level to its fold
// column; the last child of a level turns its stem into the arm (an elbow). Tree lines take the
// fixed grey chosen against the text colour.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// The tree settings of a view (tagDIZARO::tr).
struct VIEWTREE {
    uint32_t on : 1;      // tree lines and their fold columns are shown (off: no offsets)
    uint32_t linked : 1;  // the view has a linked list text: marks and stems only by the rules below
    uint32_t level1 : 1;  // level-1 headings get fold marks all the same
    uint32_t three : 1;   // the tree stops at level 3
    uint32_t whole : 1;   // stems are drawn with a linked list text too
    uint32_t from2 : 1;   // stems start at level 2
    uint32_t noprint : 1; // printing leaves the tree lines out
    uint8_t firstlevel;   // the first level with stems, 0 taken as 1
};

// px: 9 when the view's character width is below 10, else 11.
int32_t draw_fold_box_size(HVIEW v);
// px: the fold-mark size plus 4.
int32_t draw_fold_column_width(HVIEW v);
// px: the offset of level n's fold column end from the row's start, the fold column width plus n
// character widths (role 53 leaves the level step out); 0 when the tree is off.
int32_t draw_tree_level_x(HVIEW v, int level);
// 1 when display line n + 1 is hidden in a fold under line n.
int draw_next_line_hidden(HVIEW v, int64_t n);
// The next shown display line after n of the level, 0 when a shallower line or the end comes
// first, or line n itself is shallower.
int64_t draw_next_sibling(HVIEW v, int64_t n, int level);
// Draws the mark whose fold column ends at x (px); flags bit 0: folded. With a capture text the
// state goes into the capture's sign (folded + 1) instead. x - 3, the right edge of the mark.
int32_t draw_fold_mark(HVIEW v, int32_t x, uint32_t flags);
// The mark of display line n (record rec) with its folded state ORed into flags bit 0.
int32_t draw_fold_mark_of_line(HVIEW v, int32_t x, int64_t n, const DISPLINE* rec, uint32_t flags);
// The tree part in front of outline row n from the pen x (tagDIZARO::drawcurx, x units): its
// fold mark, arm and stems when drawing; the pen ends at the end of the row's own fold column.
void draw_outline_tree(HVIEW v, int64_t n, const DISPLINE* rec, int drawing);
