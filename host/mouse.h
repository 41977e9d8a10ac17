// Mouse, wheel and touch input of the hosting views.
#pragma once
#include <cstdint>

#include "host/wnd.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Delivers a mouse message to the window (point relative to its window rectangle); the
// mouse bridge comes later, and until then nothing is delivered: 0.
int mac_mouse_event(HVIEW view, HWND w, const void* event, uint32_t msg, int flag, POINT pt);
