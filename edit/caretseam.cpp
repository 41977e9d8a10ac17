#include "edit/caretseam.h"

#include "host/geom.h"
#include "host/wnd.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"

int32_t view_top_line_tall(HVIEW v) {
    if (!v || !v->hwnd) return 0;
    const DISPLINE* r = view_line(v, v->toprow > 0 ? v->toprow : 1, 0);
    if (!r || ((r->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT) != 1) return 0;
    RECT c{};
    if (!GetClientRect(v->hwnd, &c)) return 0;
    const int32_t client = v->vertical ? c.right - c.left : c.bottom - c.top;
    return r->height > client ? r->height : 0;
}
