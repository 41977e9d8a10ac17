// Help links: "id://" and a name opens the manual in a viewer frame at the heading that carries
// the name's anchor; any other link opens as a path in a viewer frame.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;

// The viewer frame window, or null when it could not be opened. The kind callers pass is not
// looked at.
HWND help_open_link(const void* link, uint32_t kind = 0);
