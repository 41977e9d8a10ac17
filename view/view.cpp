#include "view/view.h"

#include "edit/clip.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/undo.h"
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

void view_clear_selection(HVIEW v, int) { sel_clear(v); }

int view_insert_data(HVIEW v, const char* bytes, int64_t n, uint32_t mode, uint32_t) {
    if (!v || !v->text || !bytes || n < 0 || !text_editable(v->text)) return 0;
    if (n == 0) return 1;
    HTEXT t = v->text;
    // One undo step, also for a box pasted line by line.
    undo_group(t, 0);
    vcmd_begin(v);
    const int64_t done = vcmd_paste_text(v, bytes, n, mode ? mode : uint32_t(SELMODE_CHAR), 0);
    vcmd_end(v, 0);
    undo_group(t, 1);
    return done > 0 ? 1 : 0;
}
