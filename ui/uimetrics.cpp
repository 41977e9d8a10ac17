#include "ui/uimetrics.h"

#include "host/gdi.h"
#include "host/wnd.h"
#include "ui/window.h"

int win_ui_size_px(int* tenths) {
    int size = win_ui_size();
    HWND desktop = GetDesktopWindow();
    if (!desktop) {
        if (tenths) *tenths = size / 2 % 10;
        return size / 20;
    }
    int r = GetDeviceCaps(desktop, 88);  // LOGPIXELSX
    if (tenths) *tenths = r * size / 144 % 10;
    return r * size / 1440;
}
