// Frame layout and bar commands. The frame layout places a frame's parts on every WM_SIZE
// in a fixed order: title band, menu bar, bottom bands and status bar, button rows, side
// list, then either the output panel and the one content pane, or the tool pane and the
// split panes. The bar commands are the frame-level commands that panes and frames pass on
// when they do not take a command themselves.
#pragma once
#include <cstdint>

#include "base/inert.h"

struct BARSRESULT {
    int handled;    // 1 when the command was taken
    int64_t value;  // its answer, 0 unless the command gives one
};

void frame_layout(HWND frame);
BARSRESULT frame_bars_cmd(HWND w, uint32_t cmd, intptr_t arg);
// The bars menu of the window as a new menu text (lines with their states); null when the
// window has none.
struct tagTEXT;
typedef tagTEXT* HTEXT;
HTEXT frame_bars_menu(HWND w);
// What a command chosen in the bars menu of the window does (the menu's answer).
void frame_bars_choice(HWND w, uint32_t cmd);
// Child 30000, else 30001, else null.
HWND frame_content_child(HWND frame);
// For a tab or tool-body pane its inner pane or current tab, else the pane itself; any
// other window as it is.
HWND pane_view_window(HWND pane);
// The frame record bit 0x200000 of the frame holding the window.
int frame_tablist_off(HWND w);
HWND frame_find_tool0(uint32_t kind);
// The background brush of the frame classes (0xFFDBBF), made once.
void* win_frame_brush();
// Set when an output command found no panel: the main timer makes and shows it.
extern uint8_t frame_show_output_request;
