#include "edit/caretseam.h"

#include "host/wnd.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"

void caret_update(HVIEW, int) {}

void caret_refresh(HVIEW v) { caret_update(v, 0); }

int caret_place_row(HVIEW, int32_t, int) { return 0; }

void caret_measure_x(HVIEW) {}

void caret_show(HVIEW) {}

void caret_client_point(HVIEW, POINT* out) {
    if (out) out->x = out->y = 0;
}

void caret_scroll_offset_step(HVIEW, int) {}

int32_t view_top_line_tall(HVIEW) { return 0; }

int view_edit_permit(HVIEW, int) { return 1; }

int vcmd_can_type_here(HVIEW v) {
    if (!v) return 0;
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    return r && view_line_visible(v, r) ? 1 : 0;
}

void caret_follow_views(HVIEW, int64_t, int) {}

int32_t vcmd_page_number(HVIEW) { return 0; }

int mail_part_at_caret(HVIEW, int64_t*, uint32_t) { return 0; }

void draw_repaint_top(HVIEW) {}
