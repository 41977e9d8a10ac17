#include "view/viewseam.h"

#include "edit/clip.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "text/text.h"
#include "text/undo.h"
#include "view/dizaro.h"
#include "view/view_undo.h"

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
