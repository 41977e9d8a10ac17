// What the GUI tests that compare the X server's pixels with the headless backend's share: a PNG
// read back through Cairo, and the test binary run again in a process of its own (one backend per
// process) to render a scene headless into a PNG.
#pragma once
#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>

#include "guitmp.h"
#include "base/mem.h"
#include "draw/drawpaint.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "platform/headless.h"

extern char** environ;

namespace selfrender {

// A top-level window of a class registered here with the procedure, moved to (x, y) and sized so
// that its client area is w x h.
inline HWND sized_top(const char16_t* cls, const char16_t* title, WNDPROC proc, int x, int y, int w, int h) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = reinterpret_cast<const uint16_t*>(cls);
    RegisterClass(&wc);
    HWND top = CreateWindowEx(0, reinterpret_cast<const uint16_t*>(cls), reinterpret_cast<const uint16_t*>(title),
                              WND_STYLE_TOPLEVEL, x, y, w, h, nullptr, 0, nullptr, nullptr);
    if (!top) return nullptr;
    RECT r{};
    GetClientRect(top, &r);
    SetWindowPos(top, HWND_TOP, x, y, w + w - (r.right - r.left), h + h - (r.bottom - r.top), SWP_NOZORDER);
    return top;
}

// A window procedure that paints the window's view whole through draw_paint.
inline int64_t paint_view_proc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    if (msg == WM_PAINT && w->view) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(w, &ps);
        if (dc) {
            HVIEW v = w->view;
            v->paintdc = dc;
            draw_paint(v, PAINT_ALL);
            v->paintdc = nullptr;
        }
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProc(w, msg, wp, lp);
}

// A bare view record in a child window of the class at x of the parent, w x h, turned for vertical
// writing when asked, drawing and measuring in 16-point "YuMincho".
inline HVIEW bare_view(HWND parent, const char16_t* cls, int x, int w, int h, bool vertical) {
    HWND c = CreateWindowEx(0, reinterpret_cast<const uint16_t*>(cls), nullptr, 0, 0, 0, 10, 10, parent, 0, nullptr,
                            nullptr);
    SetWindowPos(c, HWND_TOP, x, 0, w, h, SWP_NOZORDER);
    if (vertical) {
        mac_set_window_option(c, 1033580, 1);
        mac_update_client_area(c, 0);
    }
    auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->hwnd = c;
    c->view = v;
    v->unitscale = 1000;
    v->vertical = vertical;
    v->curfont = v->measurefont = font_select(v, "YuMincho", 160, 0, FS_CURRENT);
    if (v->curfont) SelectObject(c, v->curfont->handle);
    v->lineheight = v->curfont ? v->curfont->lineheight : 20;
    return v;
}

struct Png {
    cairo_surface_t* s;
    explicit Png(const std::string& path) : s(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(s); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;
    bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int w() const { return cairo_image_surface_get_width(s); }
    int h() const { return cairo_image_surface_get_height(s); }
    // 0xRRGGBB; 0x1000000 outside the picture.
    uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w() || y >= h()) return 0x1000000;
        const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }
};

// Pixels of an exact colour (0xRRGGBB) in the columns [x0, x1).
inline int count_colour(const Png& p, uint32_t rgb, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < p.h(); y++)
        for (int x = x0; x < x1 && x < p.w(); x++) n += p.at(x, y) == rgb;
    return n;
}

// The pixels in which two pictures of one size differ.
inline int differing(const Png& a, const Png& b) {
    int n = 0;
    for (int y = 0; y < a.h(); y++)
        for (int x = 0; x < a.w(); x++) n += a.at(x, y) != b.at(x, y);
    return n;
}

// Runs this binary as `<self> <flag> <png>` and waits up to 60 s; its exit status, -1 on failure.
inline int run_self(const char* flag, const std::string& png) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = 0;
    std::string a0(self), a1(flag), a2(png);
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder for a test's pictures in the process's own folder.
inline std::string out_dir(const char* name) { return gui::procTmp(name); }

// Builds the scene (build(), top, free_all()) on the headless backend and writes its window's
// picture: 0, or 2 to 4 when the backend, the scene or the file fails.
template <class Scene>
int render_headless(const char* path, int screenw, int screenh) {
    if (!pf::init(pf::Backend::Headless)) return 2;
    pf::ScreenInfo screen{{0, 0, double(screenw), double(screenh)}, {0, 0, double(screenw), double(screenh)}, 1};
    pf::headless()->setScreen(screen);
    mac_msg_init();
    Scene s;
    if (!s.build()) return 3;
    pf::headless()->pump();
    int r = pf::headless()->screenshot(*s.top->nswindow, path) ? 0 : 4;
    s.free_all();
    mac_msg_reset();
    return r;
}

}  // namespace selfrender
