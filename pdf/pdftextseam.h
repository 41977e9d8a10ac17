// What the renderer calls of page-description output before text objects exist there.
#pragma once

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Ends the view's open text object of its page-description output and begins a new one (after a
// font change inside a line). No text objects are written yet: nothing.
void pdf_begin_text(HVIEW v);
