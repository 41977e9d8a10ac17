// The caret of a view.
#pragma once

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Places the view's caret at its text's cursor; null is ignored.
void caret_sync(HVIEW v);
// Redraws a pending display line and shows the caret again. Nothing is pending until
// views draw.
void caret_flush(HVIEW v, int show);
