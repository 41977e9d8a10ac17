#include "view/view.h"

// No view records exist yet: a text's view list is always empty, so there is
// nothing to tell and nothing to walk.
void view_text_changed(HTEXT, int64_t, int64_t, int) {}

HVIEW view_nextview(HVIEW) { return nullptr; }

HTEXT view_gettext(HVIEW) { return nullptr; }

int view_sendmessage(HVIEW, uint32_t, uint64_t, intptr_t, intptr_t* result) {
    if (result) *result = 0;
    return 0;
}

// ---- What the window-system emulation uses of views ----
#include "host/msg.h"
#include "host/wnd.h"

namespace {
int64_t view_defproc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    return DefWindowProc(w, msg, wparam, lparam);
}
}  // namespace

void view_register_class() {
    if (mac_find_class(reinterpret_cast<const uint16_t*>(u"DIZARO"))) return;
    WNDCLASSW wc{};
    wc.style = 1;
    wc.lpfnWndProc = view_defproc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = reinterpret_cast<const uint16_t*>(u"DIZARO");
    RegisterClass(&wc);
}

HVIEW view_of_window(HWND w) { return w ? w->view : nullptr; }

void view_invalidate_lines(HVIEW, int64_t, int64_t) {}


// ---- What the keyboard input of the host asks of views ----
intptr_t view_get_info(HVIEW, uint32_t) { return 0; }
