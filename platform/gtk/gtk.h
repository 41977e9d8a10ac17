// What only the GTK backend has: the X11 side of a window, for screenshots in GUI tests.
#pragma once
#include "platform/platform.h"

namespace pf::gtk {

// The X11 id of the window's top-level X window; 0 until it has been shown once.
unsigned long xWindowId(Window&);
// The X11 id of the view's own X window, which from then on is a real child window of its parent's
// (GTK otherwise draws child views into their top-level X window); 0 until the view is realised.
unsigned long xWindowId(View&);

// What the view's drop handler does with a dropped text/uri-list selection (file URIs become local
// paths; performDrop, then concludeDrop), for tests that cannot drag with a pointer. The answer of
// performDrop.
bool dropUriList(View& v, const Utf8& uriList);

}  // namespace pf::gtk
