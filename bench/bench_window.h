// Headless windows for the view benchmarks: a frame class whose procedure does the default, the
// UTF-16 names the window calls take, and a view hook that counts the paints of its window.
#pragma once
#include <cstdint>

#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"

inline const uint16_t* bench_w16(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

inline int64_t bench_frame_proc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    return DefWindowProc(w, msg, wp, lp);
}

// Paints of the view's window; the hook sees WM_PAINT before the view paints, so a paint has
// ended once the pump that delivered it has returned.
inline int64_t bench_count_paints(HWND, uint32_t msg, uint64_t, int64_t, void* data) {
    if (msg == WM_PAINT) ++*static_cast<int*>(data);
    return 0;
}

inline void bench_register_frame_class(const char16_t* name) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = bench_frame_proc;
    wc.lpszClassName = bench_w16(name);
    RegisterClass(&wc);
}
