#include "host/winview.h"

#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "view/dizaro.h"

namespace {
bool gone(HWND w) { return !w || (w->bits2 & WND2_DESTROYED); }
}  // namespace

// ---------------- WinView ----------------

bool WinView::isFlipped() const { return hwnd && (hwnd->bits2 & WND2_VERTICAL); }

bool WinView::becomeFirstResponder() {
    if (gone(hwnd)) return false;
    if (hwnd->style & WND_STYLE_NOFOCUS) return false;
    if (hwnd->view && hwnd->view->nofocus) return false;
    PostMessage(hwnd, WM_SETFOCUS, 0, 0);
    if ((hwnd->style & WND_STYLE_FOCUSVIEW) && !(hwnd->style & WND_STYLE_POPUP)) mac_focus_window = hwnd;
    return true;
}

bool WinView::resignFirstResponder() {
    mac_modifier_flags = 0;
    if (!gone(hwnd)) PostMessage(hwnd, WM_KILLFOCUS, 0, 0);
    return true;
}

// ---------------- Dialogwork ----------------

bool Dialogwork::windowShouldClose(pf::Window&) {
    if (gone(hwnd)) return false;
    if (hwnd->caretbits & WNDC_INMODAL) {
        // Stopping the application's modal loop comes with the modal loops; nothing runs one yet.
        hwnd->caretbits &= uint8_t(~WNDC_INMODAL);
        mac_modal_cancelled++;
        return false;
    }
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    return false;  // the window procedure decides
}

void Dialogwork::windowDidBecomeMain(pf::Window&) {
    if (gone(hwnd)) return;
    if (IsWindow(hwnd)) {
        mac_list_unlink(hwnd);
        mac_list_push_head(hwnd);
    }
    SendMessage(hwnd, WM_ACTIVATE, 1, 0);
    SendMessage(hwnd, WM_SETFOCUS, 0, 0);
}

void Dialogwork::windowDidResignMain(pf::Window&) {
    if (gone(hwnd)) return;
    if (mac_focus_window) SendMessage(mac_focus_window, WM_KILLFOCUS, 0, 0);
    SendMessage(hwnd, WM_KILLFOCUS, 0, 0);
    SendMessage(hwnd, WM_ACTIVATE, 0, 0);
}

void Dialogwork::windowDidResize(pf::Window& nw) {
    if (gone(hwnd)) return;
    pf::Size s = nw.contentSize();
    hwnd->width = int32_t(s.w);
    hwnd->height = int32_t(s.h);
    hwnd->full = {0, 0, hwnd->width, hwnd->height};
    SendMessage(hwnd, WM_SIZE, 0, 0);
}
