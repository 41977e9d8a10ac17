// Windows to paint into on the headless platform: a visible top-level window holding one child
// view window whose WM_PAINT runs the test's drawing; the drawing calls made inside WM_PAINT are
// kept apart from the non-client parts and the caret that the view draws around them.
#pragma once
#include <functional>
#include <vector>

#include "base/chr.h"
#include "host/gdi.h"
#include "host/textout.h"
#include "tests/host/wndfixture.h"

namespace gditest {

using namespace wndtest;

inline pf::Color rgb(uint32_t c) { return *mac_nscolor(c); }

inline LOGFONT request(const char16_t* face, int32_t height, uint8_t flags = 0) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfFlags = flags;
    for (int i = 0; i < 31 && face[i]; i++) lf.lfFaceName[i] = uint16_t(face[i]);
    return lf;
}

class GdiTest : public WndTest {
protected:
    HWND frame = nullptr;
    HWND win = nullptr;
    std::function<void(HWND)> paint;
    std::vector<pf::DrawRecord> inPaint;  // what WM_PAINT drew, in order

    void SetUp() override {
        chr_init();  // measuring steps through internal-code characters
        WndTest::SetUp();
        frame = top();
        ShowWindow(frame, SW_SHOW);
        log().hook = [this](HWND w, uint32_t msg, uint64_t, int64_t) {
            if (msg != WM_PAINT || w != win || !paint) return;
            std::size_t before = h().drawCalls().size();
            paint(w);
            const auto& all = h().drawCalls();
            inPaint.assign(all.begin() + long(before), all.end());
        };
    }
    // A child view window at client (x, y, cx, cy) of the frame.
    HWND makeView(int x, int y, int cx, int cy, uint32_t style = 0) {
        win = placed(frame, x, y, cx, cy, style);
        return win;
    }
    // Paints the whole view once with the given drawing and answers what WM_PAINT drew.
    const std::vector<pf::DrawRecord>& paintWith(std::function<void(HWND)> draw) {
        paint = std::move(draw);
        inPaint.clear();
        win->nsview->setNeedsDisplay();
        h().pump();
        paint = nullptr;
        return inPaint;
    }
};

}  // namespace gditest
