// Window geometry: Windows-style rectangles (screen y downward from the top of the main screen,
// client rectangles, z-order by the live list) against the platform's frames (y upward from the
// bottom of the main screen, unflipped views). The main screen's height converts.
//
// A view window's native view carries the non-client parts (border, edge bars, scroll bars, drop-
// down strip, ruler band) around its client area: mac_update_client_area measures the view and
// stores the client insets, which every conversion between client and view coordinates adds.
#pragma once
#include <cstdint>

#include "host/wnd.h"

#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))

enum : uint32_t { SWP_NOSIZE = 1, SWP_NOMOVE = 2, SWP_NOZORDER = 4 };
enum { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_SHOWDEFAULT = 10, SW_SHOWTOPMOST = 30 };

// Modal-loop counters, read through window options 579868, 183735408 and 1097703380.
extern int mac_modal_started, mac_modal_cancelled, mac_modal_ended;
// GetTickCount when a popup top-level window was last shown.
extern uint32_t mac_popup_show_time;

int SetWindowPos(HWND w, HWND after, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
int ShowWindow(HWND w, int command);
HWND SetForegroundWindow(HWND w);
int IsWindowVisible(HWND w);
int GetClientRect(HWND w, RECT* r);
// Screen coordinates, y downward. 0 for windows without a native object (and the desktop, whose
// rectangle is still filled in).
int GetWindowRect(HWND w, RECT* r);
// The main screen's frame, whole pixels.
void mac_screen_size(int* width, int* height);
// Client to screen only (to null): 1; anything else 0, points unchanged.
int MapWindowPoints(HWND from, HWND to, POINT* points, int count);
int ClientToScreen(HWND w, POINT* p);
// Subtracts the window rectangle's left and top; the client insets are not subtracted.
int ScreenToClient(HWND w, POINT* p);
HWND WindowFromPoint(POINT p);
HWND ChildWindowFromPoint(HWND w, POINT p);
int GetSystemMetrics(int index);
int SystemParametersInfo(uint32_t action, uint32_t param, void* out);
void mac_work_area(RECT* r);

void mac_attach_view(HWND w, HWND parent);
int mac_recreate_view(HWND w);
void mac_update_client_area(HWND w, int flag);
void mac_apply_writing_mode(HWND w);
// kind 2: the first scroll state, kind 1: the second.
int mac_set_scroll_state(HWND w, int kind, const SCROLLSTATE* st, int redraw);
// pair[1] is the track length on entry; the thumb length goes there and the thumb offset into
// pair[0], which is also the result.
int32_t mac_split_percent(HWND w, const SCROLLSTATE* st, int reversed, int32_t* pair);

int64_t mac_set_window_option(HWND w, uint32_t id, int64_t value);
int64_t mac_get_window_option(HWND w, uint32_t id);
