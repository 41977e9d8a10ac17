// Xlib stays in its own file: its macros and its Window type clash with the platform layer's names.
#pragma once

// Sends WM_DELETE_WINDOW, what a window manager's close button sends. False without a display.
bool sendDeleteWindow(unsigned long xid);

#include <string>

// Gives each character a keycode of its own in the display's keymap, for the rest of the X
// server's life, unless the keymap has it already. xdotool otherwise maps one spare key for each
// character in turn and takes it back when it ends, and a loaded client can read a key press after
// the mapping moved on: the wrong character, or none. Answers how many are still without a key
// (the spare keycodes may run out), -1 without a display.
int bindCharacters(const std::u32string& chars);
