#include "settings/winpos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/inert.h"
#include "text/recfield.h"
#include "text/str.h"
#include "text/strfield.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "settings/prefs.h"
#include "ui/window.h"

namespace {

// What the frame answers and takes about its special size states.
constexpr uint32_t FRAME_STATE = 1231926319;  // WM_GETVAL key and WM_ASYNCNOTIFY event
constexpr uint32_t FRAME_STATE1 = 16908;
constexpr uint32_t FRAME_STATE2 = 4041;
// The question whether the frame's body is of a kind, asked for an ordinary document frame.
constexpr uint32_t FRAME_ISKIND = 16004896;
constexpr uint32_t FRAME_DOCKIND = 309495726;
constexpr int SW_MAXIMISE = 3;
// Bit of the preference word 214175856: after a plain move, check whether the frame
// moved itself and fit it into the screen then.
constexpr uint32_t PREF_REFIT = 0x80000000u;

constexpr uint32_t BODYKEY = REC_IDKEY | REC_BODY;

// Shrinks the rectangle to the work area of the main screen and moves it inside.
void fit(RECT* r) {
    RECT a{};
    mac_work_area(&a);
    // Stored values span the whole int range: their differences need 64 bits.
    int64_t w = std::min<int64_t>(int64_t(r->right) - r->left, int64_t(a.right) - a.left);
    int64_t h = std::min<int64_t>(int64_t(r->bottom) - r->top, int64_t(a.bottom) - a.top);
    int64_t x = r->left, y = r->top;
    if (x < a.left) x = a.left;
    if (x + w > a.right) x = a.right - w;
    if (y < a.top) y = a.top;
    if (y + h > a.bottom) y = a.bottom - h;
    *r = {int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h)};
}

// Up to five comma-separated integers of the stored value; how many were present, -1
// when the key is missing.
int parse(HTEXT record, uint32_t key, int32_t v[5]) {
    std::fill(v, v + 5, 0);
    int64_t n = 0;
    const char* p = record ? rec_getraw(record, key, &n) : nullptr;
    if (!p) return -1;
    std::string s(p, size_t(n));
    size_t i = 0;
    int k = 0;
    while (k < 5) {
        int64_t n = str_atoi(str_skipblanks(s.c_str() + i));
        v[k++] = int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
        size_t comma = s.find(',', i);
        if (comma == std::string::npos) break;
        i = comma + 1;
    }
    return k;
}

}  // namespace

int rec_set_if_changed(HTEXT record, uintptr_t key, uint32_t flags, const void* data, int64_t length) {
    if (!record || !data || length < 0) return 0;
    int64_t n = 0;
    auto* old = reinterpret_cast<const char*>(rec_get(record, key, (flags & ~REC_FORMAT) | REC_RAW, &n));
    if (old && n == length && std::memcmp(old, data, size_t(n)) == 0) return 0;
    std::string value(static_cast<const char*>(data), size_t(length));
    return rec_set(record, key, flags, reinterpret_cast<intptr_t>(value.c_str())) ? 1 : 0;
}

int cfg_winpos_field(HTEXT record, uint32_t key, const RECT* r, uint32_t bits) {
    if (!r) return 0;
    char buf[64];
    int n = snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d", r->left, r->top, r->right, r->bottom, int32_t(bits));
    return rec_set_if_changed(record, key, BODYKEY | REC_RAW, buf, n);
}

void cfg_save_winpos(HTEXT record, uint32_t key, HWND w) {
    FRAMEINFO* fi = win_get_framerec(w);
    if (!fi) return;
    uint32_t bits = 0;
    if (IsIconic(w)) bits |= WINPOS_MAXIMISE;
    if (win_is_zoomed(w)) bits |= WINPOS_ZOOMED;
    int64_t state = SendMessage(w, WM_GETVAL, FRAME_STATE, 0);
    if (state == FRAME_STATE1) bits |= WINPOS_STATE1;
    else if (state == FRAME_STATE2) bits |= WINPOS_STATE2;
    RECT r{};
    if (fi->flags & FI_SHOWSTATE) {
        r = fi->restore_rect;
    } else {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        GetWindowPlacement(w, &wp);
        r = wp.rcWindow;
    }
    cfg_winpos_field(record, key, &r, bits);
}

int cfg_load_winpos(HTEXT record, uint32_t key, HWND w) { return cfg_apply_winpos(record, key, w, 0); }

int cfg_apply_winpos(HTEXT record, uint32_t key, HWND w, int flags) {
    FRAMEINFO* fi = win_get_framerec(w);
    int32_t v[5];
    if (!fi || parse(record, key, v) < 0) return 0;
    RECT r{v[0], v[1], v[2], v[3]};
    uint32_t bits = uint32_t(v[4]);
    int moved = 0;
    // An inverted rectangle (a value cut short) counts as empty: placing it would give the
    // frame a negative size.
    if (r.right > r.left && r.bottom > r.top) {
        bits &= ~WINPOS_STATE1;
        if (flags & WINPOS_FIT) {
            fit(&r);
            winpos_place(w, &r, 1);
        } else if (cfg_prefs.csrsel & PREF_REFIT) {
            uint32_t mark = fi->move_mark;
            winpos_place(w, &r, 0);
            if (fi->move_mark != mark) {
                fit(&r);
                winpos_place(w, &r, 1);
            }
        } else {
            winpos_place(w, &r, 0);
        }
        if ((fi = win_get_framerec(w))) fi->flags |= FI_PLACE_STORED;
        moved = 1;
    }
    if (bits & WINPOS_STATE1) {
        SendMessage(w, WM_ASYNCNOTIFY, FRAME_STATE, FRAME_STATE1);
    } else if (bits & WINPOS_STATE2) {
        SendMessage(w, WM_ASYNCNOTIFY, FRAME_STATE, FRAME_STATE2);
    } else if ((bits & WINPOS_MAXIMISE) && fi->tool_kind == 0 &&
               SendMessage(w, WM_GETVAL, FRAME_ISKIND, FRAME_DOCKIND) == 2) {
        ShowWindow(w, SW_MAXIMISE);
        moved = 1;
    }
    return moved;
}

int cfg_read_winrect(HTEXT record, uint32_t key, RECT* r) {
    int32_t v[5];
    int n = parse(record, key, v);
    if (r) *r = {v[0], v[1], v[2], v[3]};
    return n >= 4 ? 1 : 0;
}

int winpos_place(HWND frame, const RECT* r, int placed) {
    if (!win_get_framerec(frame) || !r) return 0;
    return placed ? frame_place(frame, r) : frame_set_rect(frame, r);
}
