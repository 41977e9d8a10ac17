#include "view/view.h"

#include "host/msg.h"
#include "host/wnd.h"
#include "view/dizaro.h"
#include "view/viewpane.h"

HVIEW view_nextview(HVIEW v) { return v ? v->nextview : nullptr; }

HTEXT view_gettext(HVIEW v) { return v ? v->text : nullptr; }

int view_sendmessage(HVIEW v, uint32_t msg, uint64_t wparam, intptr_t lparam, intptr_t* result) {
    if (result) *result = 0;
    if (!v || !v->hwnd) return 0;
    int64_t r = SendMessage(v->hwnd, msg, wparam, lparam);
    if (result) *result = intptr_t(r);
    return 1;
}

uint32_t view_tick() {
    uint32_t t = GetTickCount();
    return t ? t : 1;
}

HVIEW view_of_window(HWND w) { return w && !(w->bits2 & WND2_DESTROYED) ? w->view : nullptr; }

HTEXT view_text_of_window(HWND w) {
    HVIEW v = view_of_window(w);
    return v ? v->text : nullptr;
}
