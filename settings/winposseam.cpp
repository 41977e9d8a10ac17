#include "settings/winposseam.h"

#include "host/geom.h"
#include "ui/window.h"

namespace {

std::vector<FRAMEPLACECALL>& calls() {
    static std::vector<FRAMEPLACECALL> v;
    return v;
}

int place(HWND frame, const RECT* r, int placed) {
    FRAMEINFO* fi = win_get_framerec(frame);
    if (!fi || !r) return 0;
    calls().push_back({frame, *r, placed});
    SetWindowPos(frame, HWND_TOP, r->left, r->top, r->right - r->left, r->bottom - r->top, SWP_NOZORDER);
    fi->flags |= FI_PLACED;
    return 1;
}

}  // namespace

FRAMEINFO* win_get_framerec(HWND w) {
    if (!win_is_frame_class(w)) return nullptr;
    return reinterpret_cast<FRAMEINFO*>(GetWindowLongPtr(w, 8));
}

int frame_set_rect(HWND frame, const RECT* r, int) { return place(frame, r, 0); }

int frame_place(HWND frame, const RECT* r) { return place(frame, r, 1); }

int win_is_zoomed(HWND) { return 0; }

const std::vector<FRAMEPLACECALL>& frame_place_calls() { return calls(); }

void frame_place_calls_clear() { calls().clear(); }
