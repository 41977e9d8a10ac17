#include "markup/headstep.h"

#include "markup/heading.h"
#include "text/text.h"
#include "text/textline.h"

int outline_step_heading(HTEXT t, int options) {
    if (!t || !t->buf) return 0;
    const int64_t len = text_len(t);
    int64_t ls = text_bol(t, text_getcur(t));
    if (ls < 0) ls = 0;
    if (options & HSTEP_BACK) {
        while (ls > 0) {
            ls = text_bol(t, ls - 1);
            if (ls < 0) break;
            if (outline_heading_level(t, text_physpos(t, ls), nullptr) > 0) {
                text_setcur(t, ls);
                return 1;
            }
        }
        text_setcur(t, 0);
        return 0;
    }
    for (;;) {
        int64_t next = text_nextlinelog(t, ls);
        // The last line has no next one: a position that does not move on ends the walk too.
        if (next < 0 || next <= ls || next >= len) break;
        ls = next;
        if (outline_heading_level(t, text_physpos(t, ls), nullptr) > 0) {
            text_setcur(t, ls);
            return 1;
        }
    }
    text_setcur(t, len);
    return 0;
}
