// Line rendering and painting: what the window-system emulation asks of it.
#pragma once

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Thickness in pixels of the view's edge bars: 2 with the thin-bar flag, else the UI base size
// divided by 20.
int draw_bar_width(HVIEW v);
// 1 when the view shows a drop-down strip at its right edge, else 0 (also for null).
int draw_has_dropdown(HVIEW v);
