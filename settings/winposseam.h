// What window placement uses of the window layer's frames, which are not built yet: the
// frame record, placing a frame, and the second size-state test. Each has the name its own
// module gives it; the window layer replaces them (and this record with its full one).
// Placing is recorded so that tests can see what was asked of the frame.
#pragma once
#include <cstdint>
#include <vector>

#include "host/wnd.h"

// Bits of FRAMEINFO::flags that placement reads and sets.
enum : uint32_t {
    FI_SIZESTATE = 0x3,  // a special size state: restore_rect holds the normal rectangle
    FI_PLACED = 0x40,    // the frame was given an explicit rectangle
};

// The record of a frame window, kept in its window long 8 (only the fields placement uses).
struct FRAMEINFO {
    uint32_t flags;
    RECT restore_rect;   // the normal rectangle while in a special size state
    uint32_t tool_kind;  // 0 for an ordinary text frame
    uint32_t move_mark;  // changed by the frame's own handling of a move
};

// The frame record of a frame-class window ("Vu64ZO10"), or null for any other window or
// one without a record.
FRAMEINFO* win_get_framerec(HWND w);
// Moves and sizes the frame (screen rectangle, y downward) and marks it placed; 1 when it
// was a frame.
int frame_set_rect(HWND frame, const RECT* r, int flags);
int frame_place(HWND frame, const RECT* r);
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
