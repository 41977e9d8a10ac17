// The status strip along the bottom of an editor frame.
#pragma once

struct tagWND;
typedef tagWND* HWND;

// Builds the frame's status strip of the kind the options choose: the smart strip (child 30027,
// a view of style 16779297 over the commands of the program list of system key 1225211906, with
// an operation menu) while the loaded status-strip option is "standard" (27739010 = 0), else the plain
// strip (child 30009, a status bar view of style 32772). Both get statusbar_menu_hook. A frame
// whose record says it has no strip loses that kind instead (the plain strip: bit 0 of the flag
// word's fourth byte; the smart one: that bit or 0x200000). An existing strip is kept.
void frame_status_strip(HWND frame);
