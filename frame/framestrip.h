// The status strip along the bottom of an editor frame.
#pragma once

struct tagWND;
typedef tagWND* HWND;

// The plain strip: child 30009, a status bar view (style 32772) with statusbar_menu_hook. A frame
// whose record says it has no strip (bit 0 of the flag word's fourth byte) loses it instead.
void frame_status_strip(HWND frame);
