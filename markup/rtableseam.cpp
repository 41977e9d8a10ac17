#include "markup/rtableseam.h"

#include "text/text.h"
#include "view/dizaro.h"

namespace {
std::vector<PDFLINE>& lines() {
    static std::vector<PDFLINE> l;
    return l;
}
int g_dialogs[2];
}  // namespace

void pdf_draw_line(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t flags) {
    if (v) lines().push_back({x1, y1, x2, y2, colour, flags});
}

const std::vector<PDFLINE>& pdf_seam_lines() { return lines(); }

void pdf_seam_clear() { lines().clear(); }

int rtable_insert_dialog(HVIEW v) {
    if (!v) return 0;
    g_dialogs[0]++;
    return 0;
}

int rtable_cell_dialog(HVIEW v) {
    if (!v) return 0;
    g_dialogs[1]++;
    return 0;
}

int rtable_seam_dialogs(int which) { return which == 0 || which == 1 ? g_dialogs[which] : 0; }

void rtable_seam_clear() { g_dialogs[0] = g_dialogs[1] = 0; }

int64_t view_last_edit(HVIEW v) { return v && v->text ? text_getcur(v->text) : 0; }
