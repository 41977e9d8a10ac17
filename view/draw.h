// Line rendering and painting: what the window-system emulation asks of it.
#pragma once

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Thickness in pixels of the view's edge bars: 2 with the thin-bar flag, else the UI base size
// divided by 20.
int draw_bar_width(HVIEW v);
// 1 when the view shows a drop-down strip at its right edge, else 0 (also for null).
int draw_has_dropdown(HVIEW v);

// ---- cursor rectangles of the hosting view ----
// The x of text column n in the view and the width of the line-number margin. Until the line
// renderer exists a view lays out one column at 0 and shows no line numbers: 0 for both.
int draw_column_x(HVIEW v, int n);
int draw_number_width(HVIEW v);
