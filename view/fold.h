// Outline folding: pure row-flag work on the display-line table. A folded heading carries
// DLF_FOLDED, the rows of its section DLF_INFOLD (not shown, the text untouched); the count of
// shown rows follows DLF_INFOLD. A view's folds can be written as a list text ("20,10,3": the
// 1-based text lines of folded headings, "10:0" for an unfolded one, descending) and applied again.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// Flags of view_fold.
enum : int {
    FOLD_ON = 1,      // fold (else unfold)
    FOLD_KEEPUP = 2,  // unfolding does not open the ancestors
};

// Folds or unfolds the heading on a row: non-zero on success, 0 for a missing, hidden or
// non-heading row. Redraws unless the redraw is locked.
int view_fold(HVIEW v, int64_t row, int flags);
// Sets the fold state of the heading on a row and of its section, without a redraw.
void view_fold_set(HVIEW v, int64_t row, int fold);
// The heading row that contains the row, 0 when none.
int64_t view_parent_heading(HVIEW v, int64_t row);
// Whether the heading on the row has deeper rows after it.
int view_has_children(HVIEW v, int64_t row);
// The next row after the given one without DLF_HIDDEN, 0 when none.
int64_t view_next_shown_row(HVIEW v, int64_t row);
int64_t view_next_unhidden(HVIEW v, int64_t row, int extend);
// 1 when an ancestor heading of the row is folded (outline views only, no line filter).
int view_in_folded_section(HVIEW v, int64_t row);
// The row exists and is neither hidden nor inside a fold.
int view_line_visible(HVIEW v, const DISPLINE* rec);
int view_lineno_visible(HVIEW v, int64_t row);

// The fold list of the headings from row first up to the first row that starts at or beyond limit
// (-1: no limit), their line numbers less offset; a new text.
HTEXT view_folds_list(HVIEW v, int64_t first, int64_t limit, int64_t offset);
HTEXT view_folds_save(HVIEW v);
// Applies a fold list (line numbers plus offset) with one redraw; the caret keeps its row unless
// keepcaret, which leaves the text cursor on the last entry's line.
void view_folds_apply(HVIEW v, const void* list, int keepcaret, int64_t offset);
void view_folds_restore(HVIEW v, const void* list, int keepcaret);

// 1 when the first heading after the line holding physical position pos is deeper than level
// (0: the level of that line's heading).
int outline_has_children(HTEXT t, int64_t pos, int level);
// The same for a display line: 0 for null or a row without a level.
int outline_line_has_children(const DISPLINE* line, HTEXT t);
