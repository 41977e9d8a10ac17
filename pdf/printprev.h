// Print preview: a view in page layout lays its text out on the printed pages of its print
// settings, with the printer's (or the screen printer's) metrics, and shows them scaled by a
// zoom in per mille (1000 = device size). UI thread only.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Commands of the page layout.
enum : uint32_t {
    PRINT_NEXT_PAGE = 581058,
    PRINT_PREV_PAGE = 581368,
    PRINT_ZOOM_IN = 20909248,
    PRINT_ZOOM_OUT = 20925381,
    PRINT_ZOOM_FIT = 20910432,
    PRINT_PREVIEW_EVENT = 912440,  // view event after the layout was switched
};

// 500 with the screen printer, else 150.
int32_t print_default_zoom(HVIEW v);
// Mode 0 the client width, 1 the client height below the bars, 2 the screen height, against
// the page width (0) or height (1, 2).
int32_t print_fit_zoom(HVIEW v, int mode);
void print_toggle_preview(HVIEW v);
void print_set_zoom(HVIEW v, int32_t permille);
void print_zoom_fit(HVIEW v);
int32_t print_preview_zoom(HVIEW v);
// 1 when handled; 0 when the view is not in page layout or the command is not one of them.
int print_preview_cmd(HVIEW v, uint32_t cmd);
void print_preview_goto(HVIEW v, int64_t line, int32_t hscroll);
// 1 when display line n is shown and starts a page.
int print_line_starts_page(HVIEW v, int64_t n);
