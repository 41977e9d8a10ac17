#include "edit/reload.h"

#include <string>
#include <vector>

#include "text/rec.h"
#include "edit/caret.h"
#include "edit/typed.h"
#include "edit/vload.h"
#include "markup/textstyle.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/undo.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"

namespace {

// The content goes in as two records of one group, so that one undo brings the old one back.
bool replace_all(HTEXT t, HTEXT content) {
    if (!text_editable(t)) return false;
    const int64_t n = text_len(content);
    if (n > int64_t(TI_LENMASK)) return false;
    std::vector<std::pair<HVIEW, int64_t>> lines;
    for (HVIEW v = t->view; v; v = view_nextview(v)) {
        int64_t off = caret_offset(v);
        lines.emplace_back(v, text_linenum(t, off < 0 ? text_getcur(t) : off));
    }
    for (auto& [v, line] : lines) view_lock_redraw(v, VLR_BEGIN);
    undo_group(t, 0);
    text_rewind(t);
    text_delete(t, text_len(t));
    if (n > 0) text_insert(t, text_cstr(content), TI_BYTES | uint32_t(n));
    undo_group(t, 1);
    for (auto& [v, line] : lines) {
        text_rewind(t);
        text_gotoline(t, line);
        caret_set_textpos(v, text_getcur(t));
        view_lock_redraw(v, VLR_END);
    }
    if (lines.empty()) text_rewind(t);
    return true;
}

}  // namespace

int text_reload_content(HTEXT t, HTEXT content, uint32_t flags, const RECID* type) {
    if (!t) return 0;
    if (flags & TRC_CONTENT) {
        if (!content || !replace_all(t, content)) return 0;
    } else {
        if (!t->hasname || !t->filename) return 0;
        const std::string path = t->filename;
        if (!vcmd_load_file(t, path.c_str(), 0, type)) return 0;
    }
    if (type && t->view) style_set_text_type(t->view, type);
    else if (type) style_assign(t, type, nullptr);
    else style_reapply(t);
    for (HVIEW v = t->view; v; v = view_nextview(v)) view_reload(v);
    return 1;
}

int text_revert(HTEXT t) { return text_reload_content(t, nullptr, 0, nullptr); }
