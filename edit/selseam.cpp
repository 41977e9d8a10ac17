#include "edit/selseam.h"

#include <cstring>
#include <map>
#include <utility>

#include "text/text.h"
#include "text/textchr.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"

int64_t sel_fold_end_before(HVIEW v, int64_t n) {
    if (!v || n < 2) return -1;
    const DISPLINE* prev = view_line(v, n - 1, 0);
    if (!prev || view_line_visible(v, prev)) return -1;
    for (int64_t k = n - 2; k >= 1; k--) {
        const DISPLINE* r = view_line(v, k, 0);
        if (!r) return -1;
        if (view_line_visible(v, r)) return int64_t(r->pos + r->len);
    }
    return -1;
}

void vcmd_search_range_forget(HVIEW) {}

int64_t vcmd_unit_len(HVIEW v, const char* p, int) {
    if (!v || !v->text || !v->text->buf || !p) return 0;
    HTEXT t = v->text;
    int64_t log = text_logpos(t, p - t->buf);
    if (log < 0 || log >= text_len(t)) return 0;
    if (v->hexbytes) return 1;
    // A CR LF is one unit: the caret never stands between its two bytes.
    if (*p == '\r' && log + 1 < text_len(t) && *text_posptr(t, log + 1) == '\n') return 2;
    int n = text_chrlenat(t, p - t->buf);
    return n > 0 ? n : 1;
}

int html_tag_is(const char*, const char*) { return 0; }

namespace {
std::map<std::pair<HWND, int>, std::pair<int32_t[4], int>>& mark_rects() {
    static std::map<std::pair<HWND, int>, std::pair<int32_t[4], int>> m;
    return m;
}
}  // namespace

void mac_set_mark_rect(HWND w, int kind, const void* rec, int) {
    if (!w || !rec) return;
    auto& e = mark_rects()[{w, kind}];
    std::memcpy(e.first, rec, 16);
    e.second = 1;
}

int mac_get_mark_rect(HWND w, int kind, void* rec) {
    auto it = mark_rects().find({w, kind});
    if (it == mark_rects().end() || !rec) return 0;
    std::memcpy(rec, it->second.first, 16);
    return 1;
}

HVIEW outline_find_docview(HVIEW) { return nullptr; }
