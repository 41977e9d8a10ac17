// Guide tips: one small borderless "TEXTTIPBASE" popup at a time, showing a short formatted
// text near the mouse or the caret. A text may start with option words ("-cur", "-time(5)")
// that choose the placement, the look and the behaviour; they are removed before it shows.
// The tip's state is process-wide and kept under the tip mutex; the windows are made on the
// UI thread, either at once (show-now) or through the main timer's timer 94.
#pragma once
#include <cstdint>

#include "host/wnd.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Control id of the tip's field view, the tip window's only child.
constexpr int TIP_FIELD_ID = 30200;

// Timers of the tip window.
enum : int32_t {
    TIP_TIMER_CLOSE = 99,   // closes the tip (show-now tips after 5 s; a deactivated frame)
    TIP_TIMER_AWAY = 98,    // closes the tip once the mouse has gone away from it
    TIP_TIMER_RESULT = 96,  // closes a result tip (300 ms after the next key)
};

// The module-wide state of the tip. The pre-filter reads and sets the flags.
struct TIPSTATE {
    HTEXT pending;       // text waiting for timer 94 (a reference), null when none
    POINT point;         // the cursor when the tip was asked for (screen)
    uint8_t shownow;     // build the next tip at once; it closes after 5,000 ms
    uint8_t choice;      // the tip is a list to choose from (Up, Down, Enter work in it)
    uint8_t keepesc;     // the Esc that closes the tip is consumed
    uint8_t result;      // a result tip: closes 300 ms after the next key
    uint8_t mousemoved;  // timer 98 has been started on the current tip
    uint64_t lock;       // tip_tick64 until which no other tip replaces this one; 0 none
};
extern TIPSTATE tip_state;
// The current tip window; null when none (cleared when it is destroyed).
extern HWND tip_window;

// Formats the arguments into a new text and shows it as the tip; null closes the tip.
void tip_printf(const char* fmt, ...);
// Shows the text as the tip (it is referenced, not copied) or, for null, closes the tip.
// 1, showing nothing, when no frame is left and the application may quit; else 0.
int tip_show(HTEXT text);
// Builds or reuses the tip window for the text and returns it; null when the time lock of
// the shown tip refuses the text.
HWND tip_build(HTEXT text);
// Timer 94's work: builds the pending text, if any, and releases it.
void tip_build_pending();
// Drops a pending text that was not built yet (a mouse button went down before timer 94).
void tip_drop_pending();
// Brings the tip to the front of the window list without moving or sizing it.
void tip_raise();
// Whether the mouse has left the tip (timer 98).
int tip_mouse_away();
// The tip's field view window; null without a tip.
HWND tip_field();
int64_t win_tip_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
// The hook on the tip's field: its help links hand the text to the main timer's help.
int64_t tip_view_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// A 64-bit millisecond tick that follows the 32-bit GetTickCount across its wrap.
uint64_t tip_tick64();

// ---- Tests ----
// How many times tip_printf was called since the process started.
int tip_printf_calls();
// Forgets the tip state (not the window) and the tick's history.
void tip_reset();
