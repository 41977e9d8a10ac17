// The fold mark: the small triangle of a foldable heading, pointing right while the heading is
// folded and down while it is open (down and left in vertical writing), in its fold column.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// px: 9 when the view's character width is below 10, else 11.
int32_t draw_fold_box_size(HVIEW v);
// px: the fold-mark size plus 4.
int32_t draw_fold_column_width(HVIEW v);
// Draws the mark whose fold column ends at x (px); flags bit 0: folded. With a capture text the
// state goes into the capture's sign (folded + 1) instead. x - 3, the right edge of the mark.
int32_t draw_fold_mark(HVIEW v, int32_t x, uint32_t flags);
