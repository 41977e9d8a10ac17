#include "view/viewrefresh.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/fold.h"
#include "view/redraw.h"
#include "view/view.h"

namespace {

struct Kept {
    HVIEW view;
    HTEXT folds;  // owned
    int32_t row;  // -1: the row is not kept
};
std::vector<Kept> g_kept;

std::vector<Kept>::iterator find(HVIEW v) {
    return std::find_if(g_kept.begin(), g_kept.end(), [v](const Kept& k) { return k.view == v; });
}

}  // namespace

int view_refresh_layout(HVIEW v, int flags) {
    if (!v) return 0;
    if (flags & VRL_SAVE) {
        auto it = find(v);
        if (it != g_kept.end()) {
            text_free(it->folds);
            g_kept.erase(it);
        }
        g_kept.push_back({v, view_folds_save(v), (flags & VRL_KEEPROW) ? caret_row(v) : -1});
    }
    if (!(flags & VRL_APPLY)) return 1;
    auto it = find(v);
    if (it == g_kept.end()) return 0;
    const Kept k = *it;
    g_kept.erase(it);
    view_lock_redraw(v, VLR_BEGIN);
    view_layout_reset(v);
    if (k.folds) view_folds_restore(v, k.folds, 0);
    text_free(k.folds);
    caret_sync(v);
    if (k.row >= 0) caret_set_row(v, k.row);
    view_lock_redraw(v, VLR_END);
    view_redraw(v);
    return 1;
}
