// Emulated windows on the X server: a top-level window with two child windows, moved and resized
// through SetWindowPos, must stand where their Windows-style rectangles say (xwininfo's answer,
// y downward from the top of the screen) and where GetWindowRect says.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/gtk/gtk.h"

namespace {

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

// Where the frame's procedure keeps its children, in client coordinates (top-down).
struct Place {
    HWND w = nullptr;
    RECT r{};
};
Place g_places[2];
HWND g_frame = nullptr;

int64_t frameProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    // As a frame does: on WM_SIZE its children are laid out again from the top left.
    if (msg == WM_SIZE && w == g_frame)
        for (const Place& p : g_places)
            if (p.w) SetWindowPos(p.w, HWND_TOP, p.r.left, p.r.top, p.r.right, p.r.bottom, SWP_NOZORDER);
    return DefWindowProc(w, msg, wp, lp);
}

struct Geometry {
    int x = -1, y = -1, w = -1, h = -1;
    bool operator==(const Geometry&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Geometry& g) {
    return o << "(" << g.x << ", " << g.y << ") " << g.w << " x " << g.h;
}

Geometry onScreen(unsigned long xid) {
    if (!xid) return {};
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", xid);
    std::string info = gui::capture(std::string("xwininfo -id ") + id + " 2>/dev/null");
    return {gui::field(info, "Absolute upper-left X"), gui::field(info, "Absolute upper-left Y"),
            gui::field(info, "Width"), gui::field(info, "Height")};
}

unsigned long xidOf(HWND w) {
    return w->nswindow ? pf::gtk::xWindowId(*w->nswindow) : pf::gtk::xWindowId(*w->nsview);
}

Geometry fromWindowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Waits until the X server shows every window at its place; reports the last answers otherwise.
void expectPlaced(const std::vector<std::pair<HWND, Geometry>>& want, const char* stage) {
    SCOPED_TRACE(stage);
    auto all = [&] {
        for (const auto& [w, g] : want)
            if (!(onScreen(xidOf(w)) == g)) return false;
        return true;
    };
    bool ok = gui::loopUntil(all, 10);
    for (const auto& [w, g] : want) {
        EXPECT_EQ(onScreen(xidOf(w)), g);
        EXPECT_EQ(fromWindowRect(w), g);  // the emulation's own answer agrees
    }
    EXPECT_TRUE(ok);
}

}  // namespace

TEST(GuiHostWindow, TopLevelWithTwoChildrenMovedAndResized) {
    ASSERT_TRUE(gui::startGtk()) << "needs an X display: run under xvfb-run";
    ASSERT_EQ(pf::mainScreen().frame, (pf::Rect{0, 0, 1280, 800})) << "Xvfb -screen 0 1280x800x24";
    mac_msg_init();
    WNDCLASSW wc{};
    wc.lpfnWndProc = frameProc;
    wc.lpszClassName = W(u"GuiFrame");
    ASSERT_NE(RegisterClass(&wc), nullptr);

    HWND f = CreateWindowEx(0, W(u"GuiFrame"), W(u"host windows"), WND_STYLE_TOPLEVEL, 0, 0, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->nswindow, nullptr);
    g_frame = f;
    HWND a = CreateWindowEx(0, W(u"GuiFrame"), nullptr, 0, 0, 0, 0, 0, f, 1, nullptr, nullptr);
    HWND b = CreateWindowEx(0, W(u"GuiFrame"), nullptr, WND_STYLE_BORDER, 0, 0, 0, 0, f, 2, nullptr, nullptr);
    ASSERT_TRUE(a && a->nsview && b && b->nsview);
    g_places[0] = {a, {10, 20, 200, 100}};
    g_places[1] = {b, {250, 150, 300, 200}};

    SetWindowPos(f, HWND_TOP, 100, 80, 600, 400, 0);  // lays the children out through WM_SIZE
    ShowWindow(f, SW_SHOWNORMAL);
    ASSERT_TRUE(gui::loopUntil([&] { return xidOf(a) && xidOf(b) && xidOf(f); }, 10));
    expectPlaced({{f, {100, 80, 600, 400}}, {a, {110, 100, 200, 100}}, {b, {350, 230, 300, 200}}}, "placed");

    // Moving and growing the frame: its procedure keeps the children at their client places.
    SetWindowPos(f, HWND_TOP, 200, 150, 700, 500, 0);
    expectPlaced({{f, {200, 150, 700, 500}}, {a, {210, 170, 200, 100}}, {b, {450, 300, 300, 200}}}, "frame moved");

    // Moving one child and resizing the other in place (its top-left corner stays).
    g_places[0].w = g_places[1].w = nullptr;
    SetWindowPos(a, HWND_TOP, 30, 40, 120, 60, SWP_NOZORDER);
    SetWindowPos(b, HWND_TOP, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER);
    expectPlaced({{f, {200, 150, 700, 500}}, {a, {230, 190, 120, 60}}, {b, {450, 300, 100, 80}}}, "children");

    // Shrinking the frame without a new layout: child views keep their distance from the bottom
    // edge, as unflipped views do, so they move up with it.
    SetWindowPos(f, HWND_TOP, 0, 0, 700, 480, SWP_NOMOVE | SWP_NOZORDER);
    expectPlaced({{f, {200, 150, 700, 480}}, {a, {230, 170, 120, 60}}, {b, {450, 280, 100, 80}}}, "frame shrunk");

    EXPECT_EQ(WindowFromPoint({240, 180}), a);
    EXPECT_EQ(WindowFromPoint({500, 300}), b);
    EXPECT_EQ(WindowFromPoint({600, 500}), f);
    EXPECT_EQ(WindowFromPoint({100, 100}), nullptr);

    g_frame = nullptr;
    DestroyWindow(f);
    EXPECT_EQ(IsWindow(a), 0);
    pf::App::shared().runUntil(0.1);
}
