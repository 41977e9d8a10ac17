#include "settings/winposseam.h"

#include "host/geom.h"
#include "ui/window.h"

namespace {

std::vector<FRAMEPLACECALL>& calls() {
    static std::vector<FRAMEPLACECALL> v;
    return v;
}

}  // namespace

int winpos_place(HWND frame, const RECT* r, int placed) {
    if (!win_get_framerec(frame) || !r) return 0;
    calls().push_back({frame, *r, placed});
    return placed ? frame_place(frame, r) : frame_set_rect(frame, r);
}

int win_is_zoomed(HWND) { return 0; }

const std::vector<FRAMEPLACECALL>& frame_place_calls() { return calls(); }

void frame_place_calls_clear() { calls().clear(); }
