// What window placement uses of the window layer: the second size-state test, which is not
// built yet, and placing, recorded so that tests can see what was asked of the frame.
#pragma once
#include <cstdint>
#include <vector>

#include "host/wnd.h"

// The frame record and placing are the window layer's; placement goes through
// winpos_place, which records each call for the tests.
#include "ui/framecmd.h"
#include "ui/framerec.h"

// frame_place (placed 1) or frame_set_rect (0).
int winpos_place(HWND frame, const RECT* r, int placed);
// The second size-state test: always 0 on this platform.
int win_is_zoomed(HWND w);

// Tests: the placing calls since the last clear, oldest first.
struct FRAMEPLACECALL {
    HWND frame;
    RECT rect;
    int placed;  // 1 frame_place, 0 frame_set_rect
};
const std::vector<FRAMEPLACECALL>& frame_place_calls();
void frame_place_calls_clear();
