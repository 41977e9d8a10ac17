#include "host/mouse.h"

int mac_mouse_event(HVIEW, HWND, const void*, uint32_t, int, POINT) { return 0; }
