// The application shell: opening windows, launch lines and the first-run set-up.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;

// 1 when it ran the first-run set-up (compares the stored version with the built-in one;
// resets stale settings files and compiles the standard macro library). Either way it
// ends by loading the preferences of the system record into the runtime options. Until
// a version is stored and macros exist there is nothing else to set up: 0.
int app_setup(int flag);
// Converts the UTF-16 command line (or null) to the internal code, parses it into
// instruction lines and runs them; 1 when a window was opened. Until launch lines exist
// nothing is opened: 0.
int app_run_process_cmdline(const uint16_t* cmdline, int a, int b);
// Opens one path or launch line (a text or a string), in a new window when newwindow is
// set; the window, or null. Null until documents can be opened.
HWND app_open_line(const void* line, const void* switches, int newwindow);
// Opens the file (a new empty document for null) in a new or existing editor window;
// the window, or null. Null until documents can be opened.
HWND app_open_file(const void* path, const void* switches);
// Raises the plug-in start event of a new frame and posts its start commands. Nothing is
// raised until plug-ins and frame commands exist.
void app_frame_started(HWND frame, uint32_t kind);
// The top-level editor windows in live-list order: live, not destroyed windows with a
// native window whose class is the frame class. Null at the end.
HWND app_first_window();
HWND app_next_window(HWND w);

// ---- Pending key prefix (key tables) ----
// The window with a pending multi-stroke key prefix, for the frame's key loop; null when none.
extern HWND app_keyprefix_window;
// Flag 1 records the window as the one with a pending prefix, flag 0 forgets it. (The frame
// property the key loop turns off while a prefix is pending comes with frame records.)
void app_keyprefix_mark(HWND w, int flag);
