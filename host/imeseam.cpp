#include "host/imeseam.h"

#include "base/chr.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/layoutseam.h"
#include "view/lineindentseam.h"

namespace {
int32_t g_split_pos = 0;
}

void vcmd_split_drag_pos(int32_t pos) { g_split_pos = pos; }
int32_t vcmd_split_drag_position() { return g_split_pos; }

int vcmd_split_drag_end(HVIEW v, int bar) {
    if (!v || bar < 0 || bar > 1 || !v->bars[bar].shown) return 0;
    return 1;
}

int vcmd_notify_control(HVIEW v) {
    if (!v || !v->hwnd || !v->dropdown) return 0;
    PostMessage(v->hwnd, WM_VIEWOP, VIEWOP_DROPDOWN, 0);
    return 1;
}

void ruler_draw_column(HVIEW, HWND, int, const RECT*) {}

int caret_place(HVIEW v, void*) { return v && v->hwnd ? 1 : 0; }

int32_t caret_char_rect(HVIEW v, int64_t pos, RECT* r, int) {
    if (!v || !v->hwnd || !v->text || !r) return -1;
    HTEXT t = v->text;
    int64_t n = text_len(t);
    if (pos < 0 || pos > n) return -1;
    int64_t from = caret_offset(v);
    if (from < 0 || from > n) from = text_getcur(t);  // no display lines: the text cursor
    // Whole characters between the caret and the position.
    int64_t lo = from < pos ? from : pos, hi = from < pos ? pos : from, chars = 0;
    const char* s = text_cstr(t);
    for (int64_t p = lo; p < hi; chars++) p += code_charlen(s + p);
    if (pos < from) chars = -chars;
    HWND w = v->hwnd;
    r->left = int32_t(w->caretx - w->insetl + chars * v->advance);
    r->top = int32_t(w->carety - w->insett);
    r->right = r->left + v->advance;
    r->bottom = r->top + v->lineheight;
    return v->caretdisp;
}

int sel_delete(HVIEW v) {
    if (!v || !v->text || !v->selmode) return 0;
    int64_t a = sel_start(v), b = sel_end(v);
    view_clear_selection(v, 0);
    if (b <= a) return 0;
    text_setcur(v->text, a);
    text_delete(v->text, b - a);
    text_setcur(v->text, a);
    return 1;
}
