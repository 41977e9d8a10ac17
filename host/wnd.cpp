#include "host/wnd.h"

HWND GetActiveWindow() { return nullptr; }
