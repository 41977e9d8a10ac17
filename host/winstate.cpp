#include "host/winstate.h"

HTEXT win_status_text = nullptr;
HTEXT win_trace_text = nullptr;
HWND win_popup = nullptr;
HWND win_popup_menu = nullptr;
HWND win_hover_window = nullptr;
HWND win_capture_window = nullptr;
