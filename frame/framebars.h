// Small operations on an editor frame's bars and on the views of its current tab: the
// compact-menu-bar flag, the border style, the start-up hook, and the linked-view modes in which
// navigation commands are repeated in a second view. The status strip is frame/framestrip.h.
// UI thread only.
#pragma once
#include <cstdint>

struct EDITFRAME;
struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The linked-view word: at most one of its modes is on. Mode A takes the navigation commands
// into the linked view alone; mode B also lets the current view have them.
enum : uint32_t { LINK_MODE_A = 0x4000, LINK_MODE_B = 0x2000 };
extern uint32_t frame_link_word;

// A borderless frame, or any frame while the compact-menu-bar option is on, gets the
// compact-menu-bar flag of its frame record; others lose it.
void frame_menubar_flag(EDITFRAME* frame);
// The title border (on, unless borderless) and the sizing border (unless borderless) of the
// frame window; the frame is placed again when the style changed. A frame window that answers
// 16908 or 4041 to WM_GETVAL 1231926319 keeps its style. The frame's BORDERLESS bit as 1 or 0.
int frame_border_style(EDITFRAME* frame, int on);
// The frame's start-up hook, run when the function-key guide is on and has no row: nothing.
void frame_startup_hook(HWND frame);
// The view that repeats navigation while a linked-view mode is on: the text view of the other
// split pane, else the other view of a split tab; null otherwise.
HVIEW frame_linked_view(EDITFRAME* frame);
// A navigation command goes to the linked view too: 1 in mode A (the caller passes it on to
// the frame window's own procedure only), 0 otherwise.
int frame_linked_cmd(EDITFRAME* frame, uint32_t cmd, int64_t arg);
