#include "view/layoutseam.h"

#include <algorithm>

#include "draw/drawhead.h"
#include "draw/drawhelp.h"
#include "markup/tagrec.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "search/heading.h"
#include "text/textline.h"

namespace {
LAYOUTTAGPROC g_tagproc = nullptr;
LAYOUTHEADPROC g_headproc = nullptr;
}  // namespace

// ---- Inline tags: the text's recogniser, or the procedure given ----

void layout_set_tag_proc(LAYOUTTAGPROC proc) { g_tagproc = proc; }

uint32_t layout_tag_at(HTEXT t, const char* p, int64_t* len, uint8_t* params) {
    int64_t n = 0;
    if (!len) len = &n;
    *len = 0;
    if (params) params[0] = params[1] = 0;
    if (!t || !p) return 0;
    if (g_tagproc) return g_tagproc(t, p, len, params);
    uint32_t kind = tag_at(t, p, len);
    if (kind && params && *len > 0) {
        // The amounts of a region tag are its full-width numbers; the second follows a separator.
        params[0] = uint8_t(std::min(tag_fw_number(p, *len, 0), 255));
        params[1] = uint8_t(std::min(tag_fw_number(p, *len, 1), 255));
    }
    return kind;
}

int layout_text_styled(HTEXT t) { return t && t->style ? 1 : 0; }

// ---- Headings: the detector of the text's type answers ----

void layout_set_heading_proc(LAYOUTHEADPROC proc) { g_headproc = proc; }

int layout_heading_level(HTEXT t, int64_t pos) {
    if (!t || pos < 0) return 0;
    if (g_headproc) return g_headproc(t, pos);
    return outline_heading_level(t, text_physpos(t, text_bol(t, pos)), nullptr);
}

int layout_head_spacing(HVIEW v, int level, int32_t* above, int32_t* below) {
    return draw_head_spacing(v && !v->hexbytes ? draw_head_style(v, level) : nullptr, above, below);
}
