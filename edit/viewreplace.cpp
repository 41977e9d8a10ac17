#include "edit/viewreplace.h"

#include <algorithm>

#include "edit/caret.h"
#include "edit/sel.h"
#include "edit/viewinfo.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/redraw.h"

int view_replace_selection(HVIEW v, HTEXT text) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || !text || !text_editable(t)) return 0;
    const int64_t n = text_len(text);
    if (n > int64_t(TI_LENMASK)) return 0;
    const char* bytes = text_cstr(text);
    view_lock_redraw(v, VLR_BEGIN);
    if (sel_mode(v) && sel_start(v) < sel_end(v)) {
        const int64_t s = sel_start(v), e = sel_end(v);
        sel_begin(v, 0);
        text_setcur(t, s);
        text_delete(t, e - s);
        if (n > 0) text_insert(t, bytes, TI_BYTES | uint32_t(n));
        text_setcur(t, s);
        view_set_info(v, VI_SELMODE, SELMODE_CHAR);
        view_set_info(v, 201995047, 1);
        text_setcur(t, s + n);
        caret_sync(v);
    } else {
        sel_begin(v, 0);
        const int64_t line = text_linenum(t, text_getcur(t));
        // Only the shown part: a narrowed text or one with a header keeps the rest.
        const int64_t a = text_viewstart(t), b = std::max(a, text_viewend(t));
        const bool narrowed = t->markstart != t->markend;
        text_setcur(t, a);
        text_delete(t, b - a);
        if (n > 0) text_insert(t, bytes, TI_BYTES | uint32_t(n));
        if (narrowed) {
            // The deletion folded the region to a point: it is the new bytes now.
            t->markstart = uint64_t(a);
            t->markend = uint64_t(a + n);
        }
        if (!text_gotoline(t, line)) text_setcur(t, a + n);
        caret_sync(v);
    }
    view_lock_redraw(v, VLR_END);
    return 1;
}
