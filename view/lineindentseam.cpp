#include "view/lineindentseam.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "markup/styletype.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewkind.h"

namespace {

int64_t next_line(HTEXT t, int64_t pos) {
    int64_t n = text_nextlinelog(t, pos);
    return n < 0 ? text_len(t) : n;
}

}  // namespace

int64_t sel_first_line_pos(HVIEW v) {
    if (!v || !v->text) return 0;
    if (!v->selmode) return std::max<int64_t>(0, text_bol(v->text, text_getcur(v->text)));
    return std::max<int64_t>(0, text_bol(v->text, sel_start(v)));
}

int64_t sel_end_line_pos(HVIEW v) {
    if (!v || !v->text) return 0;
    if (!v->selmode) return text_getcur(v->text);
    int64_t b = sel_end(v);
    return text_isbolpos(v->text, b) ? b : next_line(v->text, b);
}

void view_clear_selection(HVIEW v, int) { sel_clear(v); }

int caret_at_row_end(HVIEW v) {
    if (!v || !v->text) return 0;
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    if (!r) return 0;
    int64_t end = int64_t(r->pos + r->len);
    if ((r->flags & DLF_EOL) && r->len) {
        HTEXT t = v->text;
        end--;
        if (end > int64_t(r->pos)) {
            const char* p = text_posptr(t, end - 1);
            if (p && *p == '\r') end--;
        }
    }
    return text_getcur(v->text) == end ? 1 : 0;
}
