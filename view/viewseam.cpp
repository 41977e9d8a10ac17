#include "view/viewseam.h"

#include "host/geom.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/proplist.h"
#include "view/dizaro.h"
#include "view/view_undo.h"

int view_insert_data(HVIEW v, const char* bytes, int64_t n, uint32_t, uint32_t) {
    if (!v || !v->text || !bytes || n < 0 || !text_editable(v->text)) return 0;
    if (n == 0) return 1;
    return text_addbytes(v->text, bytes, n) == n ? 1 : 0;
}

// ---- The editing view: what is not built yet handles nothing ----


// ---- View timers (view/viewtimer.h) ----

#define VT_SEAM __attribute__((weak))

VT_SEAM void view_caret_to_first_item(HVIEW v) {
    if (!v || !v->text) return;
    text_setcur(v->text, 0);
    prop_skip_heading(v);
}

VT_SEAM tagWND* win_get_capture() { return nullptr; }

VT_SEAM void win_release_capture() {}

VT_SEAM int text_lock_option(tagTEXT*) { return 0; }

VT_SEAM int text_lock_file(tagTEXT*, int) { return 0; }




