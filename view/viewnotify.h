// What a text tells its views, and what the views do about it: the relayout of the edited text
// lines (and of nothing else), the shift of the view's remembered positions, the repaint of the
// rows that changed; the bulk change and the redraw freeze that span many edits; marking rows
// for repainting. A notice for a position outside the rows a view has laid out changes nothing
// in that view: the rows there are built later, from the text as it then is.
#pragma once
#include <cstdint>

#include "view/view.h"

struct tagWND;
typedef tagWND* HWND;

// Phases of view_text_changed.
enum : int {
    VTC_INSERTED = 0,  // after an insertion; with length 0 the line at the position is split again
    VTC_DELETING = 1,  // before a deletion
    VTC_DELETED = 3,   // after it
    VTC_WHOLE = 0x10,  // flag: the whole content was replaced
};

// view_text_changed (view/view.h) tells every view of the text.

// The logical position of the latest insert or delete in the view's text, as the text's first
// view keeps it (the text's cursor for a text no view shows); 0 for a null view or one without
// a text.
int64_t view_last_edit(HVIEW v);

// Begins (on 1) or ends (0) a bulk change of the text: a 4-bit nesting counter; while it is not 0
// the views are not laid out after each edit, and the last end lays every view out once. The
// counter after the call.
int view_text_bulk(HTEXT t, int on);
// Flag bit 0 raises the text's 4-bit redraw-freeze counter; otherwise a non-zero counter is
// lowered, and when it reaches 0 without flag bit 1 every view's caret is placed at the text's
// cursor and every view redrawn. The counter after the call.
int view_text_freeze(HTEXT t, int flags);

// The relayout of one view after an edit: the text lines that touch the physical range start..end
// of the text as it is now are laid out again in place. 0 for flags is the ordinary relayout; 8
// marks the alignment relayout (the view's alignment-relayout bit is then set by the caller).
// Answers the rows built.
int64_t layout_after_edit(HVIEW v, int64_t start, int64_t end, int flags);

// Marks display line n, or lines first..last, for repainting: a few rows exactly, a longer
// stretch as the whole view.
void view_invalidate_line(HVIEW v, int64_t n);
// The display lines of text line n (from 1).
void view_redraw_logline(HVIEW v, int64_t n);
// 1 remembers the text cursor's line and its row in the window; 0 puts it back on that row
// after an update.
void view_keep_line(HVIEW v, int on);
// Lays out the next 100 rows after those built (the idle relayout); the rows added. The view's
// idle-relayout timer stops once the text is laid out to its end.
int64_t view_layout_more(HVIEW v, int flags);
// Drops the rows from n on (built again when asked for) and records the time of the cut.
void view_layout_truncate(HVIEW v, int64_t n);
// Views whose rows carry texts of their own release them. No view kind of this build keeps
// such texts: 0.
int view_line_texts_release(HTEXT t, int64_t a, int64_t b, int flags);
