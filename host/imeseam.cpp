#include "host/imeseam.h"

#include "base/chr.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/layoutseam.h"
#include "view/lineindentseam.h"

namespace {
int32_t g_split_pos = 0;
}

void vcmd_split_drag_pos(int32_t pos) { g_split_pos = pos; }
int32_t vcmd_split_drag_position() { return g_split_pos; }

int vcmd_split_drag_end(HVIEW v, int bar) {
    if (!v || bar < 0 || bar > 1 || !v->bars[bar].shown) return 0;
    return 1;
}

void ruler_draw_column(HVIEW, HWND, int, const RECT*) {}

int ime_typing_span(HVIEW, int) { return 0; }
