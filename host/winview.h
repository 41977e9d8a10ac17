// The native objects of emulated windows: WinView, the platform view that shows one view
// window, and Dialogwork, the delegate of a top-level window's platform window. Both turn
// platform callbacks into the emulated window's state and messages.
#pragma once
#include "host/wnd.h"
#include "platform/platform.h"

class WinView : public pf::View {
public:
    explicit WinView(HWND w) : hwnd(w) {}
    HWND hwnd;  // the window shown; never changes

    bool isFlipped() const override;
    bool isOpaque() const override { return true; }
    bool acceptsFirstResponder() override { return true; }
    bool acceptsFirstMouse() override { return true; }  // a click into an inactive window is delivered
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // The painting bridge (WM_PAINT, non-client parts, caret) is not built yet: nothing is drawn.
    void drawRect(pf::Graphics&, pf::Rect) override {}
};

class Dialogwork : public pf::WindowDelegate {
public:
    pf::Window* window = nullptr;
    HWND hwnd = nullptr;

    bool windowShouldClose(pf::Window&) override;
    void windowWillClose(pf::Window&) override {}
    void windowDidBecomeMain(pf::Window&) override;
    void windowDidResignMain(pf::Window&) override;
    void windowDidResize(pf::Window&) override;
};
