// Mouse, wheel and touch input of the hosting views: platform clicks, drags, the wheel and the
// pinch become the system's mouse messages in client coordinates (lParam = x | y << 32), after
// the non-client parts have had their turn. Everything here runs on the UI thread.
#pragma once
#include <cstdint>

#include "host/wnd.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Pinch steps: the view event and its two commands.
enum : uint32_t { VIEWEVENT_PINCH = 5651084, PINCH_SPREAD = 1598031842, PINCH_CLOSE = 1598032064 };

// The dispatcher. event is the platform's pf::MouseEvent, or null; with flag bit 0 the point is
// synthetic (integers from the window's top left, y downward) and no platform event exists.
int mac_mouse_event(HVIEW view, HWND w, const void* event, uint32_t msg, int flag, POINT pt);
// With a zoom, converts a point of the view into zoomed client coordinates in place: 1; 0
// (point unchanged) without one.
int mac_unzoom_point(HWND w, double* point);
// The mouse message's lParam of a client point.
inline int64_t mac_mouse_lparam(int32_t x, int32_t y) { return int64_t(uint32_t(x)) | (int64_t(y) << 32); }
// The client point a mouse message's lParam carries.
inline POINT mac_mouse_point(int64_t lparam) {
    return POINT{int32_t(uint32_t(uint64_t(lparam))), int32_t(uint64_t(lparam) >> 32)};
}
