// The caret of a view.
#pragma once

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Places the view's caret at its text's cursor; null is ignored.
void caret_sync(HVIEW v);
