// The application's event entry and its process-wide state.
//
// Every event passes MyApplication::sendEvent first: the queue's wake-up drains the posted
// messages there, and presses outside the application's windows reach its open popups. The
// application delegate that starts and ends the application is the frame's
// (frame/AppDelegate.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/wnd.h"
#include "platform/platform.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The principal application class. Its state is the platform application's, so any
// instance stands for the one application.
class MyApplication : public pf::App {
public:
    static MyApplication& shared();
    // Every event passes here first; true when it was consumed.
    bool sendEvent(const pf::AppEvent& e);
};

// ---- Process-wide state ----
extern uint8_t mac_launch_done;
extern HWND mac_first_frame;
// Last mouse position, screen coordinates with y upward from the bottom of the main screen.
extern int32_t mac_cursor_x, mac_cursor_y;
// The previous event type seen by sendEvent (14 outside button, 5 mouse moved, 0 after a
// release) and the whole-second time and position of the last outside press.
extern int32_t mac_click_type;
extern int64_t mac_click_time;
extern double mac_click_x, mac_click_y;
// The function-key guide lives in the Touch Bar item's view, which this platform never
// asks for: these stay null and the guide is never made.
extern pf::View* mac_touchbar_view;
extern HWND mac_fkey_guide_frame;
extern HWND mac_fkey_guide_window;
extern uint8_t mac_fkey_guide_done;
// The start-up's 10 ms platform timer (0 until started).
extern pf::TimerId mac_tick_timer;
// Set at start-up: mouse moves without a window go to mac_mouse_moved as well.
extern uint8_t mac_mouse_monitoring;

// Tests and diagnostics: called with each start-up step's name just before it runs.
extern void (*mac_startup_trace)(const char* step);

// A new work text holding the UTF-8 bytes in the internal code; null when empty.
HTEXT mac_text_from_utf8(const std::string& utf8);
// Asks the application to terminate (the termination protocol decides).
void mac_terminate();
// The process arguments after the executable, joined by blanks (an argument holding a
// blank in double quotes), in the internal code; null when there are none.
HTEXT mac_command_line();
// Writes the joined command line as a trace line.
void mac_test_args();
pf::AppEvent mac_mouse_monitor(const pf::AppEvent& e);
void mac_mouse_moved(const pf::AppEvent& e);
// 1 when it created the function-key guide now; 0 without a Touch Bar view.
int mac_fkey_guide_create();
HWND mac_fkey_frame();
