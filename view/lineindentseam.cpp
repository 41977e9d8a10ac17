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

constexpr uint8_t kKindJText = 21, kKindNonText = 3;
constexpr uint32_t kHeadPattern1 = 2434888;
// Stands for the ordinary selection mode until the selection model names its modes.
constexpr uint32_t kSelPlain = 1;

FENCEKINDPROC g_fenceproc = nullptr;

std::map<HVIEW, std::pair<int64_t, int64_t>>& ranges() {
    static std::map<HVIEW, std::pair<int64_t, int64_t>> m;
    return m;
}

// The selection as ordered text offsets within the text; false without one.
bool sel_range(HVIEW v, int64_t* a, int64_t* b) {
    if (!v || !v->text || !v->selmode) return false;
    auto it = ranges().find(v);
    if (it == ranges().end()) return false;
    int64_t len = text_len(v->text);
    *a = std::clamp<int64_t>(std::min(it->second.first, it->second.second), 0, len);
    *b = std::clamp<int64_t>(std::max(it->second.first, it->second.second), 0, len);
    return true;
}

int64_t next_line(HTEXT t, int64_t pos) {
    int64_t n = text_nextlinelog(t, pos);
    return n < 0 ? text_len(t) : n;
}

}  // namespace

void md_set_fence_proc(FENCEKINDPROC proc) { g_fenceproc = proc; }

uint32_t md_fence_kind(HTEXT t, const LINEREC* r) { return g_fenceproc && t && r ? g_fenceproc(t, r) : 0; }

int outline_head_patterns(HVIEW v) {
    if (!v || !v->text || view_is_list_kind(v)) return 0;
    HTEXT t = v->text;
    if (t->dockind == kKindJText) return 1;
    if (t->dockind == kKindNonText) return 0;
    for (uint32_t k = 0; k < 6; k++) {
        char* p = style_type_str(t, kHeadPattern1 + k);
        bool any = p && *p;
        free(p);
        if (any) return 1;
    }
    return 0;
}

int sel_covers_line(HVIEW v) {
    int64_t a, b;
    if (!sel_range(v, &a, &b)) return 0;
    HTEXT t = v->text;
    int64_t cur = text_getcur(t), bol = text_bol(t, cur);
    if (bol < 0 || a != bol) return 0;
    int64_t eol = text_eolpos(t, cur);
    return b == next_line(t, cur) || (eol >= 0 && b == eol) ? 1 : 0;
}

void sel_set_range(HVIEW v, int64_t from, int64_t to) {
    if (!v || !v->text) return;
    ranges()[v] = {from, to};
    if (!v->selmode) v->selmode = kSelPlain;
    text_setcur(v->text, std::clamp<int64_t>(to, 0, text_len(v->text)));
}

int64_t sel_first_line_pos(HVIEW v) {
    int64_t a, b;
    if (!sel_range(v, &a, &b)) return v && v->text ? std::max<int64_t>(0, text_bol(v->text, text_getcur(v->text))) : 0;
    return std::max<int64_t>(0, text_bol(v->text, a));
}

int64_t sel_end_line_pos(HVIEW v) {
    int64_t a, b;
    if (!sel_range(v, &a, &b)) return v && v->text ? text_getcur(v->text) : 0;
    return text_isbolpos(v->text, b) ? b : next_line(v->text, b);
}

int64_t sel_start(HVIEW v) {
    int64_t a, b;
    return sel_range(v, &a, &b) ? a : v && v->text ? text_getcur(v->text) : 0;
}

int64_t sel_end(HVIEW v) {
    int64_t a, b;
    return sel_range(v, &a, &b) ? b : v && v->text ? text_getcur(v->text) : 0;
}

void view_clear_selection(HVIEW v, int) {
    if (!v) return;
    v->selmode = 0;
    ranges().erase(v);
}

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

void caret_update(HVIEW, int) {}

void caret_from_text(HVIEW, int) {}

void vcmd_send_event(HVIEW, uint32_t, intptr_t) {}
