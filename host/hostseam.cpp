#include "host/hostseam.h"

#include "host/geom.h"
#include "host/wnd.h"

// No owner is set for dialogs yet: the first visible top-level window.
HWND win_first_frame() {
    for (HWND w = mac_window_list; w; w = w->next)
        if (!(w->bits2 & WND2_DESTROYED) && w->nswindow && !w->parent && IsWindowVisible(w)) return w;
    return nullptr;
}

int caret_to_text(HVIEW) { return 0; }

