// Opening targets: a file in an editor window, a file in a window of a named kind, one path
// that came from outside, a link a view recognised (telephone number, web address, mail
// command, file path), and a URL or file handed to the platform's opener. Every open into the
// application's own windows is a launch command (frame/appcmd.h), so a file already open is
// found in its window instead of being opened twice. UI thread only.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;

// Target kinds of app_open_target (packed identifiers of the view's link recognisers).
enum : uint32_t {
    APPT_TEL = 26112,
    APPT_URL = 27876,
    APPT_MAIL = 9006240,
    APPT_FNAME = 10732649,
};

enum : uint32_t {
    APPK_VIEWER = 1038299,     // a frame of its own for a help or viewer text
    APPOP_JUMPAPP = 627245152, // WM_VIEWOP to the front frame before an open by kind
};

// A string whose leading word is "http" or "https" goes to the platform as a URL, any other
// as a file for the application the system associates with it. 1.
int app_shell_open(const void* s);
// Hands a link target on by its kind; 1 when handed on, 0 when not (an unknown kind, a
// program the user did not allow).
int app_open_target(const char* what, uint32_t kind);
// Opens the path in a window of the kind; that window or null.
HWND app_open_in_kind(const void* path, const void* args, uint32_t kind);
// Opens the path in a new viewer frame with its start-up commands; the frame or null.
HWND app_open_help_frame(const void* path);
// The road of a path that came from outside and of app_open_file: a window of its own when
// newwindow is set (or setting 24777 bit 1), else any text frame, reusing one that shows it.
// The window, or null.
HWND app_open_line(const void* path, const void* args, int newwindow);
// app_open_line(path, args, 0): null path opens a new untitled document.
HWND app_open_file(const void* path, const void* args);
