#include "markup/rtableseam.h"

#include "text/text.h"
#include "view/dizaro.h"

namespace {
std::vector<PDFLINE>& lines() {
    static std::vector<PDFLINE> l;
    return l;
}
}  // namespace

void pdf_draw_line(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t flags) {
    if (v) lines().push_back({x1, y1, x2, y2, colour, flags});
}

const std::vector<PDFLINE>& pdf_seam_lines() { return lines(); }

void pdf_seam_clear() { lines().clear(); }

int64_t view_last_edit(HVIEW v) { return v && v->text ? text_getcur(v->text) : 0; }
