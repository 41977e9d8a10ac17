// What only the GTK backend has: the X11 side of a window, for screenshots in GUI tests.
#pragma once
#include "platform/platform.h"

namespace pf::gtk {

// The X11 id of the window's top-level X window; 0 until it has been shown once.
unsigned long xWindowId(Window&);

}  // namespace pf::gtk
