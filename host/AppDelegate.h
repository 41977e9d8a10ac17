// The application: start-up, the event entry, files from the system and termination.
//
// The platform's run loop on the UI thread drives everything. When it has finished
// launching, the start-up brings up the base modules, the configuration, the main timer
// window, the 10 ms tick, the command line and the first frame, in a fixed order. Every
// event passes MyApplication::sendEvent first: the queue's wake-up drains the posted
// messages there. Termination asks every frame; one refusal cancels it, and once it
// goes ahead posting turns into immediate delivery.
#pragma once
#include <cstdint>
#include <vector>

#include "host/wnd.h"
#include "platform/platform.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

class AppDelegate : public pf::AppDelegate {
public:
    // The template window of the main interface (weak); this platform has none.
    pf::Window* window() const { return window_; }
    void setWindow(pf::Window* w) { window_ = w; }

    void didFinishLaunching() override;  // the start-up sequence
    void openFiles(const std::vector<pf::Utf8>& paths) override;
    void willResignActive() override;
    bool shouldTerminate() override;  // false cancels
    void willTerminate() override;
    bool shouldHandleReopen(bool hasVisibleWindows) override;
    bool filterEvent(const pf::AppEvent& e) override;  // MyApplication::sendEvent
    void audioPlayerDidFinishPlaying(bool successfully);
    void timerPostMessage();  // the 10 ms timer

private:
    pf::Window* window_ = nullptr;
};

// The principal application class. Its state is the platform application's, so any
// instance stands for the one application.
class MyApplication : public pf::App {
public:
    static MyApplication& shared();
    // Every event passes here first; true when it was consumed.
    bool sendEvent(const pf::AppEvent& e);
};

// ---- Process-wide state ----
extern AppDelegate* mac_app_delegate;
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
