// Injects a key press into a top-level window as an input method hands it back (IBus marks such
// keys forwarded). In its own file: GDK's X11 header brings Xlib's macros.
#pragma once

// False when the X window is not one of this process's GDK windows.
bool sendHandedBackKey(unsigned long xid, unsigned keyval, unsigned hardwareKeycode);
