#include "frame/frametabseam_e.h"

// temporary: built by frame/toolbar.cpp
// No toolbar line has a control view yet: null.
HVIEW toolbar_item_view(HTEXT) { return nullptr; }
